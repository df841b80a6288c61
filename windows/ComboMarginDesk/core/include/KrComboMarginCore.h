// The combination-margin window's rules without windows: the candidates of the seven exchange combination
// strategies found among option positions (140302 rows) with their basic information (kind 1032), the
// look-ups of a position row and of a basic-information record, the strategy position look-up over 140510
// rows, the contract names of the option code table (kind 1012), and the cell texts of the strategy lists.
// Portable (no Windows header): tested natively, fuzzed and benchmarked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrQueryHoldCore.h"
#include "KrMarketCodes.h"
#include "TradeRecComboMargin.h"
#include "TradeRecOptionQuery.h"

namespace krcombo {

// One candidate: one or two legs and the quantity that can be combined. Natural alignment.
struct Ans0302Group {
  char szCode1[16];    // 0
  char szName1[40];    // 16
  int32_t nExchange1;  // 56
  char szCode2[16];    // 60
  char szName2[40];    // 76
  int32_t nExchange2;  // 116
  int64_t llQuantity;  // 120
  char cKind1;         // 128
  char cKind2;         // 129
};
static_assert(sizeof(Ans0302Group) == 136, "Ans0302Group size");
static_assert(offsetof(Ans0302Group, szName1) == 16, "");
static_assert(offsetof(Ans0302Group, nExchange1) == 56, "");
static_assert(offsetof(Ans0302Group, szCode2) == 60, "");
static_assert(offsetof(Ans0302Group, szName2) == 76, "");
static_assert(offsetof(Ans0302Group, nExchange2) == 116, "");
static_assert(offsetof(Ans0302Group, llQuantity) == 120, "");
static_assert(offsetof(Ans0302Group, cKind1) == 128, "");
static_assert(offsetof(Ans0302Group, cKind2) == 129, "");

// The seven strategies.
enum Strategy {
  kCallBullSpread = 0,  // "CNSJC"
  kCallBearSpread,      // "CXSJC"
  kPutBullSpread,       // "PNSJC"
  kPutBearSpread,       // "PXSJC"
  kShortStraddle,       // "KS"
  kShortStrangle,       // "KKS"
  kShortToCovered,      // "ZBD"
  kStrategyCount
};
const char* StrategyCode(Strategy s);
const char* StrategyName(Strategy s);

// What the position pane holds: its position rows (answer order) and basic-information records.
struct HoldView {
  const CKROptionAnsFun0302* rows = nullptr;
  int rowCount = 0;
  const KRMD_struOptionBasicInfo* basics = nullptr;
  int basicCount = 0;
};

// The first record whose contract code and underlying code equal the texts; null otherwise.
const KRMD_struOptionBasicInfo* FindBasicInfo(const HoldView& v, const std::string& contract,
                                              const std::string& underlying);
// The first row of the contract code and exchange code whose position kind is kind (any kind for ' ').
const CKROptionAnsFun0302* FindHoldRow(const HoldView& v, const std::string& contract, int exchange, char kind);

// Appends the candidates of a strategy, ordered by leg 1's row, then leg 2's. The basic information of every
// row is looked up once per call through a code index.
void FindCandidates(Strategy s, const HoldView& v, std::vector<Ans0302Group>& out);
// The same search looking the records up linearly for every pair (the reference the index is measured
// against; same candidates in the same order).
void FindCandidatesLinear(Strategy s, const HoldView& v, std::vector<Ans0302Group>& out);

inline void FindCallBullSpread(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kCallBullSpread, v, out); }
inline void FindCallBearSpread(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kCallBearSpread, v, out); }
inline void FindPutBullSpread(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kPutBullSpread, v, out); }
inline void FindPutBearSpread(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kPutBearSpread, v, out); }
inline void FindShortStraddle(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kShortStraddle, v, out); }
inline void FindShortStrangle(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kShortStrangle, v, out); }
inline void FindShortToCovered(const HoldView& v, std::vector<Ans0302Group>& out) { FindCandidates(kShortToCovered, v, out); }

// ---- valuation of the position pane ------------------------------------------------------------------------

// Values the position rows in place with the shared pane's row valuation (krhold::CalcHoldRow), this pane's
// way of finding each row's records: nothing without rows, basic records or either snapshot set; the
// underlying snapshot whose code agrees with the row's underlying over 8 characters (the first); the basic
// record of the row's contract code and underlying code (8 characters, the first); the option snapshot of the
// contract code and the row's market (6 for exchange 12, 7 for 11, else 0; the last). A row whose contract
// has no basic record keeps the server's values.
void CalcHoldProfit(krhold::HoldRow* rows, int count, const krhold::HoldMarket& market);

// ---- strategy positions and contract names ------------------------------------------------------------------

// The name (text at 40) of the code record with the contract code and the exchange's market-data market
// (krquery::MarketTypeOf: 1→0, 2→1, 12→6, 11→7); false when none, and at once for any other exchange.
bool LookupContractName(const CKRDCM_struOptionMarketCode* codes, int count, const std::string& contract,
                        int exchange, std::string& name);
// The index of the first 140510 row of the exchange whose legs 1..legCount have the codes and kinds ('0' → 0,
// '1' → 1, another character keeps the previous leg's kind, blank before the first); -1 when none.
// kinds is read up to legCount characters or its end, whichever comes first.
int FindStrategyPosition(const CKROptionAnsFun0510* rows, int count, const std::string* codes, const char* kinds,
                         int legCount, int exchange);

// ---- cell texts of the strategy lists ----------------------------------------------------------------------

struct CellText {
  std::string text;
  bool coloured = false;
  uint32_t colour = 0;  // COLORREF
};
// Codes 31219 (leg side: 0 "买" red, 1 "卖" green, else empty), 31220 ('F' "拆分", 'H' "合并", else the
// character) and 31221 (strategy code to name, else the code). False for another code or a short field.
bool CellTextOf(int code, const char* field, size_t size, CellText& out);

}  // namespace krcombo
