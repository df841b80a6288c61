// The market-data lookups of the strategy library, through the engine kit.
//
// One CKR_PlaybookMarket serves one exported call: it copies the basic-information list (kind 1032) and the
// option code list (kind 1012) at most once, on first need, asks for each contract's snapshot (kind 1104) at
// most once, and frees what it copied when the call ends. Nothing is kept between calls but the option
// market server handle, found once per process.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "KrEngineKit.h"
#include "KrMarketCodes.h"
#include "KrPlaybookCore.h"

// The option market server's handle (the first server of type 10213), looked up until found and then kept
// while the market data layer knows it (KrHeldServerStale: a switch of site or a new login ends it and makes
// a new one); -1 while there is none.
int KrPlaybook_FindOptionMarketHandle();
// Forgets the kept handle (tests that change the fake market servers).
void KrPlaybook_ForgetMarketHandle();

class CKR_PlaybookMarket {
 public:
  CKR_PlaybookMarket();
  ~CKR_PlaybookMarket();
  CKR_PlaybookMarket(const CKR_PlaybookMarket&) = delete;
  CKR_PlaybookMarket& operator=(const CKR_PlaybookMarket&) = delete;

  bool HasServer() const { return m_nHandle != -1; }
  // The basic information of a trading code (24 characters compared); zeroed and false when none.
  bool GetBasicInfoByTradeCode(const char* tradeCode, KRMD_struOptionBasicInfo& out);
  // The option code-list row of a trading code; zeroed and false when none.
  bool GetCodeRowByTradeCode(const char* tradeCode, CKRDCM_struOptionMarketCode& out);
  // The snapshot of a contract, keyed by its option code, trading code and name with the given market type.
  // False (out untouched) when there is none.
  bool GetSnapshotOfContract(const KRMD_struOptionBasicInfo& basic, int marketType, KRMD_struOptionSnapshot& out);
  // The snapshot of a trading code, keyed by its code-list row; zeroed when there is none.
  void GetSnapshotByTradeCode(const char* tradeCode, KRMD_struOptionSnapshot& out);
  // Fills the Greeks of both legs of the row from their indicator rows (kind 1105).
  void FillRowGreeks(KR_struPolicyCode& row);

 private:
  struct List {
    char* rows = nullptr;
    int count = 0;
    int recSize = 0;
    bool loaded = false;
    std::vector<int> slots;  // open addressing by trading code: row + 1, 0 empty; the first row of a code wins
  };
  const char* Find(List& list, int kind, int recSize, const char* tradeCode);

  int m_nHandle;
  List m_basic;
  List m_codes;
  std::unordered_map<std::string, KRMD_struOptionSnapshot> m_snapshots;  // option code + market type
  std::unordered_map<std::string, bool> m_missing;
  char* m_pRows;  // rows of keyed reads, reused
  int m_nRowBytes;
};
