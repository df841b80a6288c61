// The trade statistics: lines of the day's fills, their market keys, fees and floating profit.
#include "KrTradeStatistics.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "KrQueryKitCore.h"

namespace krquery {

namespace {

// Only status '0' counts as a trade. GroupFills and CalcDayProfit pass over all other rows, and
// CalcFillFee charges nothing for them.
bool NormalFill(const CKROptionAnsFun0306& f) { return f.cFillStatus == '0'; }

// 64-bit products and sums that wrap instead of overflowing (rows from a server may hold anything).
int64_t Mul(int64_t a, int64_t b) { return (int64_t)((uint64_t)a * (uint64_t)b); }
int64_t Add(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }
int64_t Sub(int64_t a, int64_t b) { return (int64_t)((uint64_t)a - (uint64_t)b); }

// A line's or a fill's key: the contract code (up to its first zero) and the covered flag.
std::string LineKey(const char* code, size_t n, char covered) {
  std::string k = FieldText(code, n);
  k.push_back('\x01');
  k.push_back(covered);
  return k;
}

// The lines that may take fills of a contract and covered flag, in line order.
class LineIndex {
 public:
  // Stores the line's position and not its address, because GroupFills keeps appending to its
  // vector, which may move the lines. The key is taken now, so the line's code and covered flag
  // must not change afterwards.
  void Add(const StatLine& line, int index) {
    map_[LineKey(line.szContractCode, sizeof line.szContractCode, line.cCovered)].push_back(index);
  }
  // The first line that takes the fill, or -1.
  int Find(const StatLine* lines, const CKROptionAnsFun0306& f) const {
    auto it = map_.find(LineKey(f.szContractCode, sizeof f.szContractCode, f.cCovered));
    if (it == map_.end()) return -1;
    // Positions were added in ascending order, so the first match here is the one a scan over all
    // the lines would give.
    for (int i : it->second)
      if (LineTakesFill(lines[i], f)) return i;
    return -1;
  }

 private:
  std::unordered_map<std::string, std::vector<int>> map_;
};

// The first record of each code (the code's field up to its first zero).
template <class T>
std::unordered_map<std::string, const T*> FirstByCode(const T* rows, int count, size_t codeOffset, size_t codeSize) {
  // The map points into rows, so the caller's array must stay in place as long as the map is used.
  std::unordered_map<std::string, const T*> m;
  // A null table gives an empty map: each look-up then misses, and the callers keep their
  // defaults.
  if (!rows) return m;
  // A negative count would turn into a huge size_t, so it reserves nothing.
  m.reserve((size_t)(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    // The byte offset lets one template serve record types whose code fields have different names.
    const char* p = reinterpret_cast<const char*>(&rows[i]) + codeOffset;
    m.emplace(FieldText(p, codeSize), &rows[i]);  // emplace keeps the first
  }
  return m;
}

// Folds a fill into the line's buy or sell half as a quantity-weighted average. With 2 held at
// 100, a fill of 3 at 200 gives (600 + 200) / 5 = 160. The division truncates: 1 at 100 and 2 at
// 101 give 302 / 3 = 100.
void Take(StatLine& line, const CKROptionAnsFun0306& f) {
  // LineTakesFill only compares sides for equality, so a fill of another trade type can match a
  // line; without this test it would be booked as a sale.
  if (f.nTradeType != 1 && f.nTradeType != 2) return;
  // The line is packed: its fields are read and written by value.
  const bool buy = f.nTradeType == 1;
  int64_t qty = buy ? line.llBuyQty : line.llSellQty;
  int64_t avg = buy ? line.llBuyAvg : line.llSellAvg;
  const int64_t total = Add(qty, f.llFilledQty);
  // A total of zero or below, possible with odd quantities or after wrapping, keeps the old
  // average and avoids a division by zero.
  if (total > 0) avg = Add(Mul(f.llAvgPrice, f.llFilledQty), Mul(avg, qty)) / total;
  qty = total;
  if (buy) {
    line.llBuyQty = qty;
    line.llBuyAvg = avg;
  } else {
    line.llSellQty = qty;
    line.llSellAvg = avg;
  }
}

// The destination is cleared before the source is read, so the two must not overlap. A text that
// fills the destination leaves no closing zero, so readers must bound their reads by the field
// size.
void CopyField(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  std::memset(dst, 0, dstSize);
  const std::string t = FieldText(src, srcSize);
  std::memcpy(dst, t.data(), t.size() < dstSize ? t.size() : dstSize);
}

}  // namespace

// The fee is a rate per contract times the filled quantity: a rate of 2 on 3 contracts gives 6.
// Missing rates, an exchange other than the two known ones, or an uncovered fill of unknown side
// cost 0.
int64_t CalcFillFee(const CKROptionAnsFun0306& fill, const StatRates* rates) {
  if (!NormalFill(fill) || !rates) return 0;
  const int32_t* group = fill.nMarket == kExchangeShanghai ? rates->shanghai
                         : fill.nMarket == kExchangeShenzhen ? rates->shenzhen
                                                             : nullptr;
  if (!group) return 0;
  const bool open = fill.cOpenClose == '0';
  int which;
  // The covered flag is tested before the side, so a covered fill takes the covered rates whatever
  // its trade type. Any flag other than '0' counts as covered, and any open/close flag other than
  // '0' as a close.
  if (fill.cCovered != '0')
    which = open ? kRateCoveredOpen : kRateCoveredClose;
  else if (fill.nTradeType == 1)
    which = open ? kRateBuyOpen : kRateBuyClose;
  else if (fill.nTradeType == 2)
    which = open ? kRateSellOpen : kRateSellClose;
  else
    return 0;
  return Mul(group[which], fill.llFilledQty);
}

// A line takes fills of its own side and open/close flag, and those that differ in both. A line of
// side 1 and flag '0' takes (1, '0') and (2, '1'), but not (2, '0') or (1, '1').
bool LineTakesFill(const StatLine& line, const CKROptionAnsFun0306& fill) {
  if (line.cCovered != fill.cCovered) return false;
  if (std::strncmp(line.szContractCode, fill.szContractCode, sizeof line.szContractCode) != 0) return false;
  const bool sameSide = line.nSide == fill.nTradeType, sameOc = line.cOpenClose == fill.cOpenClose;
  return (sameSide && sameOc) || (!sameSide && !sameOc);
}

// Lines come out in the order of their first fills, and that first fill fixes the line's side and
// flags. Later fills only change quantities and averages.
std::vector<StatLine> GroupFills(const CKROptionAnsFun0306* fills, int count, const CKRDCM_struOptionMarketCode* codes,
                                 int codeCount) {
  std::vector<StatLine> lines;
  if (!fills || count <= 0) return lines;
  const auto table = FirstByCode(codes, codeCount, offsetof(CKRDCM_struOptionMarketCode, szOptionCode),
                                 sizeof codes->szOptionCode);
  LineIndex index;
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0306& f = fills[i];
    if (!NormalFill(f) || f.szContractCode[0] == 0) continue;
    // lines.data() is fetched anew for each fill because the push_back below may move the storage.
    const int at = index.Find(lines.data(), f);
    if (at >= 0) {
      Take(lines[(size_t)at], f);
      continue;
    }
    // Checked after the search, so a fill of unknown side neither starts a line nor, through Take,
    // changes one.
    if (f.nTradeType != 1 && f.nTradeType != 2) continue;
    StatLine l;
    // Zeroing matters beyond the strings: the half not traded yet, the multiplier, the last price
    // and the profit all start from 0.
    std::memset(&l, 0, sizeof l);
    CopyField(l.szTradeCode, sizeof l.szTradeCode, f.szTradeCode, sizeof f.szTradeCode);
    CopyField(l.szContractName, sizeof l.szContractName, f.szContractName, sizeof f.szContractName);
    CopyField(l.szContractCode, sizeof l.szContractCode, f.szContractCode, sizeof f.szContractCode);
    auto it = table.find(FieldText(f.szContractCode, sizeof f.szContractCode));
    // The code table's name wins over the fill's. The market comes from the table alone and stays
    // 0 without a row, since the fill's nMarket holds an exchange number, as CalcFillFee compares
    // it.
    if (it != table.end()) {
      CopyField(l.szContractName, sizeof l.szContractName, it->second->szName, sizeof it->second->szName);
      CopyField(l.szContractCode, sizeof l.szContractCode, it->second->szOptionCode, sizeof it->second->szOptionCode);
      l.nMarket = it->second->nMarket;
    }
    l.nSide = f.nTradeType;
    l.cOpenClose = f.cOpenClose;
    l.cCovered = f.cCovered;
    if (f.nTradeType == 1) {
      l.llBuyQty = f.llFilledQty;
      l.llBuyAvg = f.llAvgPrice;
    } else {
      l.llSellQty = f.llFilledQty;
      l.llSellAvg = f.llAvgPrice;
    }
    lines.push_back(l);
    // Added after push_back, so that size() - 1 is the new line's own position.
    index.Add(lines.back(), (int)lines.size() - 1);
  }
  return lines;
}

// Gives one key per contract code, in line order, however many lines differ only in side or
// covered flag.
std::vector<CKRDCM_struOptionMarketCode> LineMarketKeys(const StatLine* lines, int count) {
  std::vector<CKRDCM_struOptionMarketCode> keys;
  std::unordered_map<std::string, bool> seen;
  for (int i = 0; lines && i < count; ++i) {
    const StatLine& l = lines[i];
    if (!seen.emplace(FieldText(l.szContractCode, sizeof l.szContractCode), true).second) continue;
    CKRDCM_struOptionMarketCode k;
    std::memset(&k, 0, sizeof k);
    // Each copy takes the key field's full size, so the line's fields must be at least as long as
    // the key's.
    std::memcpy(k.szOptionCode, l.szContractCode, sizeof k.szOptionCode);
    std::memcpy(k.szTradeCode, l.szTradeCode, sizeof k.szTradeCode);
    std::memcpy(k.szName, l.szContractName, sizeof k.szName);
    k.nMarket = l.nMarket;
    keys.push_back(k);
  }
  return keys;
}

// The first pass refreshes the lines' multipliers and last prices and indexes them; the second
// values each fill at its own price, not at the line's rounded average.
void CalcDayProfit(StatLine* lines, int lineCount, const CKROptionAnsFun0306* fills, int fillCount,
                   const KRMD_struOptionBasicInfo* basics, int basicCount, const KRMD_struOptionSnapshot* snaps,
                   int snapCount, const StatRates* rates) {
  // Without basic records the lines stay as they are, earlier profits included.
  if (!lines || lineCount <= 0 || !basics || basicCount <= 0) return;
  const auto basic = FirstByCode(basics, basicCount, offsetof(KRMD_struOptionBasicInfo, szOptionCode),
                                 sizeof basics->szOptionCode);
  const auto snap =
      FirstByCode(snaps, snapCount, offsetof(KRMD_struOptionSnapshot, szCode), sizeof(KRMD_struOptionSnapshot::szCode));
  LineIndex index;
  for (int i = 0; i < lineCount; ++i) {
    StatLine& l = lines[i];
    const std::string code = FieldText(l.szContractCode, sizeof l.szContractCode);
    auto b = basic.find(code);
    // A contract without a record keeps the multiplier already in the line, and likewise its last
    // price without a snapshot.
    if (b != basic.end()) l.llMultiplier = b->second->iContractUnit;
    auto s = snap.find(code);
    if (s != snap.end()) l.llLastPrice = s->second->nLastPrice;
    // The reset lets the function run again over the whole day's fills without counting them
    // twice.
    l.dProfit = 0;
    index.Add(l, i);
  }
  for (int i = 0; fills && i < fillCount; ++i) {
    const CKROptionAnsFun0306& f = fills[i];
    // Cancel and rejection rows are no trades: they neither feed a line nor move its profit.
    if (!NormalFill(f)) continue;
    const int at = index.Find(lines, f);
    if (at < 0) continue;
    StatLine& l = lines[at];
    // Buying 2 at 1000 with a last price of 1200 and a multiplier of 10000 gives 200 * 2 * 10000 /
    // 10000 = 400; a sale has the opposite sign. The product is made in integers and only then
    // divided as a double.
    if (f.nTradeType == 1)
      l.dProfit += (double)Mul(Mul(Sub(l.llLastPrice, f.llAvgPrice), f.llFilledQty), l.llMultiplier) / 10000.0;
    else if (f.nTradeType == 2)
      l.dProfit += (double)Mul(Mul(Sub(f.llAvgPrice, l.llLastPrice), f.llFilledQty), l.llMultiplier) / 10000.0;
    // The fee is not divided by 10000, so the rates are in the profit's unit, not in that of the
    // prices.
    l.dProfit -= (double)CalcFillFee(f, rates);
  }
}

// Reads the profits CalcDayProfit left in the lines, so that must run first; null or empty lines
// sum to 0.
double SumProfit(const StatLine* lines, int count) {
  double sum = 0;
  for (int i = 0; lines && i < count; ++i) sum += lines[i].dProfit;
  return sum;
}

}  // namespace krquery
