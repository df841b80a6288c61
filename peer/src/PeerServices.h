// The account services of the peer's broker beside orders and queries: combination-margin positions and
// orders, automatic exercise agreements, the two trading centres of the stock accounts and the linked
// banks of the option accounts with their transfer history. Guarded by the broker's lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KrTestPeer.h"

struct KR_PeerCore;

struct PeerComboPosition {
  std::string id, strategy;
  int market = 0;
  std::string legs[4];
  char sides[4] = {0, 0, 0, 0};
  int legCount = 0;
  long long quantity = 0;
  double margin = 0;  // yuan for the whole quantity
  int expireDate = 0;
};

struct PeerComboOrder {
  std::string tradeNo, strategy;
  int market = 0;
  char kind = 'H', covered = '0';
  std::string legs[4];
  char sides[4] = {0, 0, 0, 0};
  int date = 0, time = 0;
  long long quantity = 0;
  std::string reason;  // empty: done
};

struct PeerAgreement {
  std::string agreementNo, code, holder, seat;
  int market = 0, optionKind = 0, strategyType = 0;
  double strategyValue = 0;
  long long quantity = 0;
  int date = 0, time = 0;
};

struct PeerBank {
  std::string code, name, account;
  char currency = '0';
  int type = 0, side = 0;
  double balance = 0;
  std::string password;  // only here and while a request is checked
  int flags[3] = {0, 0, 0};
};

struct PeerTransfer {
  std::string serialNo, bankCode;
  int operation = 0, date = 0, time = 0, state = 0;
  double amount = 0, bankBalance = 0;
  std::string remark;
};

struct PeerAccountServices {
  std::vector<PeerComboPosition> combos;
  std::vector<PeerComboOrder> comboOrders;
  std::vector<PeerAgreement> agreements;
  // Funds of the centres by currency; the ordinary centre's renminbi are the account's available funds and
  // its positions the account's own, so [0][0] is unused.
  double centreFunds[2][3] = {{0, 0, 0}, {0, 0, 0}};
  std::map<std::string, long long> fastPositions;  // code -> quantity in the fast centre
  std::vector<PeerBank> banks;
  std::vector<PeerTransfer> transfers;
  std::string fundPassword;
  std::map<std::string, long long> coveredLocked;  // option accounts: code -> shares locked for covered calls
};

struct PeerServices {
  std::map<std::string, PeerAccountServices> byAccount;
  int nextCombo = 1, nextComboOrder = 1, nextAgreement = 1, nextSerial = 1;
  int nextCoveredLock = 1;
  PeerAccountServices& Of(const std::string& account) { return byAccount[account]; }
};

// The built-in bank of the default accounts.
void PeerDefaultBanks(KR_PeerConfig* cfg);
// Reads the services' sections of an ini file (KR_PeerLoadConfig). 0; -5 when a section is malformed.
int PeerLoadServiceConfig(const char* iniPath, KR_PeerConfig* cfg);
// Builds the services from the config (the broker's books built first; the caller holds the broker's lock).
void PeerServicesBuild(KR_PeerCore& c);
// A new trading day after the books' own (the caller holds the broker's lock): the day's combination
// orders are forgotten and the combination positions lock their legs' quantities again.
void PeerServicesNewDay(KR_PeerCore& c);
// Writes a zero byte over every byte of a secret, in a way the compiler keeps.
void PeerWipe(void* p, size_t n);
void PeerWipe(std::string& s);

struct PeerTradeRequest;
struct TradeAnswer;
struct PeerAccount;
// The account a service request names, logged in on its connection and of the kind given; null with the
// error answer made (malformed, not logged in, or another kind of account).
PeerAccount* PeerServiceAccount(KR_PeerCore& c, const PeerTradeRequest& q, int kind, TradeAnswer& a);
// Marks an answer refused with a reason (in its head; rows already added stay).
void PeerRefuse(TradeAnswer& a, const char* reason);
// Days from yyyymmdd `from` to yyyymmdd `to` (negative when to is earlier).
int PeerDaysBetween(int from, int to);
