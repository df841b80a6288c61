// The strategy catalogue and the rules every computation shares.
#include <cstring>

#include "KrPlaybookCore.h"

namespace krpb {
namespace {

// The texts as GBK bytes (this file builds natively too, where literals stay UTF-8).
const char kBuyCall[] =
    "\xbf\xb4\xd5\xc7(\xc2\xf2"
    "call)";                                              // 看涨(买call)
const char kSellPut[] = "\xb2\xbb\xb5\xf8(\xc2\xf4put)";  // 不跌(卖put)
const char kBuyPut[] = "\xbf\xb4\xb5\xf8(\xc2\xf2put)";   // 看跌(买put)
// The literal is split before "call" because c and a are hex digits and would be read as part of
// the \xf4 escape. "put" needs no split, since p is not a hex digit.
const char kSellCall[] =
    "\xb2\xbb\xd5\xc7(\xc2\xf4"
    "call)";                                                                   // 不涨(卖call)
const char kSellStraddle[] = "\xc5\xcc\xd5\xfb(\xc2\xed\xb0\xb0\xca\xbd(S))";  // 盘整(马鞍式(S))
const char kSellStrangle[] = "\xc5\xcc\xd5\xfb(\xc0\xd5\xca\xf8\xca\xbd(S))";  // 盘整(勒束式(S))
const char kBuyStraddle[] = "\xcd\xbb\xc6\xc6(\xc2\xed\xb0\xb0\xca\xbd(B))";   // 突破(马鞍式(B))
const char kBuyStrangle[] = "\xcd\xbb\xc6\xc6(\xc0\xd5\xca\xf8\xca\xbd(B))";   // 突破(勒束式(B))
const char kParity[] = "\xc2\xf2\xc2\xf4\xc8\xa8\xcc\xd7\xc0\xfb";             // 买卖权套利
// 后市看涨交易策略 / 后市看跌交易策略
const char kBullish[] = "\xba\xf3\xca\xd0\xbf\xb4\xd5\xc7\xbd\xbb\xd2\xd7\xb2\xdf\xc2\xd4";
const char kBearish[] = "\xba\xf3\xca\xd0\xbf\xb4\xb5\xf8\xbd\xbb\xd2\xd7\xb2\xdf\xc2\xd4";
// 区间策略，标的价格\r\n    在区间内时盈利，\r\n    区间外亏损
const char kRangeIn[] =
    "\xc7\xf8\xbc\xe4\xb2\xdf\xc2\xd4\xa3\xac\xb1\xea\xb5\xc4\xbc\xdb\xb8\xf1\r\n    "
    "\xd4\xda\xc7\xf8\xbc\xe4\xc4\xda\xca\xb1\xd3\xaf\xc0\xfb\xa3\xac\r\n    "
    "\xc7\xf8\xbc\xe4\xcd\xe2\xbf\xf7\xcb\xf0";
// 区间策略，标的价格\r\n    到期在区间外时盈利，\r\n    区间内亏损权利金
const char kRangeOut[] =
    "\xc7\xf8\xbc\xe4\xb2\xdf\xc2\xd4\xa3\xac\xb1\xea\xb5\xc4\xbc\xdb\xb8\xf1\r\n    "
    "\xb5\xbd\xc6\xda\xd4\xda\xc7\xf8\xbc\xe4\xcd\xe2\xca\xb1\xd3\xaf\xc0\xfb\xa3\xac\r\n    "
    "\xc7\xf8\xbc\xe4\xc4\xda\xbf\xf7\xcb\xf0\xc8\xa8\xc0\xfb\xbd\xf0";
// 套利策略，期权\r\n  到期行权，获得套利收益
const char kArbitrage[] =
    "\xcc\xd7\xc0\xfb\xb2\xdf\xc2\xd4\xa3\xac\xc6\xda\xc8\xa8\r\n  "
    "\xb5\xbd\xc6\xda\xd0\xd0\xc8\xa8\xa3\xac\xbb\xf1\xb5\xc3\xcc\xd7\xc0\xfb\xca\xd5\xd2\xe6";
const char kLimitedUnlimited[] =
    "\xb7\xe7\xcf\xd5\xd3\xd0\xcf\xde\xa3\xac\xca\xd5\xd2\xe6\xce\xde\xcf\xde";  // 风险有限，收益无限
const char kLimitedLimited[] =
    "\xb7\xe7\xcf\xd5\xd3\xd0\xcf\xde\xa3\xac\xca\xd5\xd2\xe6\xd3\xd0\xcf\xde";  // 风险有限，收益有限
const char kUnlimitedLimited[] =
    "\xb7\xe7\xcf\xd5\xce\xde\xcf\xde\xa3\xac\xca\xd5\xd2\xe6\xd3\xd0\xcf\xde";  // 风险无限，收益有限

// Holds pointers to the literals above, so an entry owns nothing; the texts are copied into the
// records when the table is built.
struct Entry {
  const char* name;
  const char* outlook;
  const char* risk;
};
// The position is the id: row i describes strategy i + 1, the numbering that SideOfPolicy, the
// curves and the values switch on. A new row therefore goes at the matching place. A row left out
// would hold null pointers, which Put hands straight to strncpy.
const Entry kEntries[KR_POLICY_COUNT] = {
    {kBuyCall, kBullish, kLimitedUnlimited},
    {kSellPut, kBullish, kLimitedLimited},
    {kBuyPut, kBearish, kLimitedLimited},
    {kSellCall, kBearish, kUnlimitedLimited},
    {kSellStraddle, kRangeIn, kUnlimitedLimited},
    {kSellStrangle, kRangeIn, kUnlimitedLimited},
    {kBuyStraddle, kRangeOut, kLimitedUnlimited},
    {kBuyStrangle, kRangeOut, kLimitedUnlimited},
    {kParity, kArbitrage, ""},
};

// The field's size comes from its type, so a text can't overrun it. A longer text is cut at N - 1
// bytes, counted in bytes and not in two-byte GBK characters.
template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
  // strncpy writes no terminator when the text has N - 1 or more bytes, so the last byte is set
  // here.
  field[N - 1] = 0;
}

struct Table {
  KR_struPolicyInfo rows[KR_POLICY_COUNT];
  Table() {
    // Clears padding and unset fields too, so the records can be handed out as raw bytes.
    std::memset(rows, 0, sizeof rows);
    for (int i = 0; i < KR_POLICY_COUNT; ++i) {
      KR_struPolicyInfo& r = rows[i];
      r.iPolicyId = i + 1;
      // Ids 1 to 8 have a kind equal to their id; the last entry, the arbitrage, gets kind 0.
      r.nPolicyKind = i + 1 < KR_POLICY_COUNT ? i + 1 : 0;
      Put(r.szName, kEntries[i].name);
      Put(r.szOutlook, kEntries[i].outlook);
      Put(r.szRiskReturn, kEntries[i].risk);
    }
  }
};

}  // namespace

// The rows are static storage shared by all callers: the pointer must not be freed, and id's
// record is at index id - 1.
const KR_struPolicyInfo* Catalogue() {
  static const Table table;  // built once, on first use, under the language's once-guard
  return table.rows;
}

// Accepts the last id as well, while CatalogueCurve and BuildCandidates stop at 8.
bool InCatalogue(int64_t id) {
  return id >= 1 && id <= KR_POLICY_COUNT;
}

// The second character is read only after the first has matched, so an empty code is not read past
// its terminator. Null and empty codes give 7.
int MarketTypeOfCode(const char* code) {
  if (code && ((code[0] == '6' && code[1] == '0') || (code[0] == '5' && code[1] == '1'))) return 6;
  return 7;
}

// Tries the first price level, then the last price, then the fallback, which is returned
// unchecked. With a level of 0 and a last price of 1250 the result is 1250. A side other than 'B',
// including 0, reads side 1.
uint32_t PremiumOf(const KRMD_struOptionSnapshot& snap, char side, uint32_t fallback) {
  // Prices are unsigned on the wire; a value above INT32_MAX is a negative int to the readers.
  auto positive = [](uint32_t v) { return static_cast<int32_t>(v) > 0; };
  const uint32_t level1 = side == 'B' ? snap.arrnSide2Price[0] : snap.arrnSide1Price[0];
  if (positive(level1)) return level1;
  if (positive(snap.nLastPrice)) return snap.nLastPrice;
  return fallback;
}

// One side serves both legs of a pair. Ids outside 1 to 8 give 0, which is neither 'B' nor 'S'.
char SideOfPolicy(int64_t id) {
  switch (id) {
    case 1:
    case 3:
    case 7:
    case 8:
      return 'B';
    case 2:
    case 4:
    case 5:
    case 6:
      return 'S';
    default:
      return 0;
  }
}

}  // namespace krpb
