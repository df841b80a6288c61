// RiskGateRules: the pre-order risk rules and the contract warnings as plain functions over their inputs
// (portable, no Windows header). RiskGate.dll only gathers the inputs: the contract's 220-byte basic
// record, the order, the ten risk-control records of the trade settings, the option account's funds,
// positions and orders of the day, the underlying price and today's date.
//
// Results of the checks: 1 pass (empty text), 0 refused (text), -2 refused for a margin opening only
// (text; a covered sell goes on), -8 no basic information for the contract (empty text).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "FeedRows.h"
#include "SettingsVault.h"
#include "TradeRecOptionQuery.h"

enum {
  KR_RISK_PASS = 1,
  KR_RISK_REFUSED = 0,
  KR_RISK_MARGIN_ONLY = -2,
  KR_RISK_NO_CONTRACT = -8,
};

// Bits of the contract warnings.
enum {
  KR_CONTRACT_DEEP_OUT = 1,  // out of the money beyond the thresholds of kind 8
  KR_CONTRACT_ADJUSTED = 2,  // adjusted for an ex-right or ex-dividend lately
  KR_CONTRACT_NEAR_END = 4,  // few trading days left
  KR_CONTRACT_ALL = 7,       // the remind word of a contract nobody silenced
};

// The risk-control limits by kind; a limit counts only while it is switched on.
struct KR_RiskLimits {
  struct Limit {
    bool on = false;
    bool present = false;
    int64_t value1 = 0;
    int value2 = 0;
  } kind[10];
  // Records looked up by kind; unknown kinds and repeated kinds after the first are ignored.
  static KR_RiskLimits From(const KR_struWindContTrade* records, int count);
  bool On(int k) const { return kind[k].on; }
  bool AnyOrderRuleOn() const;  // kinds 0 to 7, the ones the order check applies
};

// Where the rules read what they need; every list is asked for only when a switched-on rule needs it.
class KR_RiskSource {
 public:
  virtual ~KR_RiskSource() = default;
  // The full basic record of a contract number (16 characters at most), or null when unknown.
  virtual const KRMD_struOptionBasicInfo* FindBasic(const char* code) = 0;
  // False without a logged-in option account: the account rules are skipped.
  virtual bool HasAccount() = 0;
  virtual void Funds(const CKROptionAnsFun0301*& rows, int& count) = 0;
  virtual void Positions(const CKROptionAnsFun0302*& rows, int& count) = 0;
  virtual void Orders(const CKROptionAnsFun0303*& rows, int& count) = 0;
};

// The order check (quantity, side 1 buy / 2 sell; the contract unit is taken but no rule needs it).
int KR_RiskCheckOrder(const char* basic, int quantity, int side, int64_t unit, const KR_RiskLimits& limits,
                      KR_RiskSource& source, std::string& text);
// The price check: kind 8 against the underlying's price (x 10000).
int KR_RiskCheckPrice(const char* basic, int64_t underlyingPrice, const KR_RiskLimits& limits, KR_RiskSource& source,
                      std::string& text);
// The contract warnings: 0 with the bits in kinds, -1 (kinds 0) for a record that cannot be used.
// today is YYYYMMDD.
int KR_RiskContractKinds(const char* basic, int64_t underlyingPrice, const KR_RiskLimits& limits, int today,
                         KR_RiskSource& source, int& kinds);

// Monday-to-Friday days after `today` up to and including `last` (both YYYYMMDD); 0 when last is not
// after today; -1 when either date is not a calendar date.
int KR_RiskWeekdaysLeft(int today, int last);
// True when the bytes after the 16-byte code are all zero (callers that hold only a code).
bool KR_RiskCodeOnly(const char* basic);
// Writes text NUL-terminated into message: at most size - 1 bytes, cut before a split GBK character.
// Nothing is written for a null message or a size of 0 or less.
void KR_RiskPutText(const std::string& text, char* message, int size);

// The remind words the user stored per contract: KR_CONTRACT_ALL until one is stored. Thread-safe.
class CKR_RiskReminds {
 public:
  int Get(const char* code) const;
  void Set(const char* code, int word);

 private:
  mutable std::mutex mx_;
  std::map<std::string, int> words_;
};
