// The combination-margin window's rules without windows.
#include "KrComboMarginCore.h"

#include <cstring>
#include <unordered_map>

#include "KrQueryKitCore.h"

namespace krcombo {

namespace {

// Finds which held option positions can form a combination strategy and answers the look-ups
// around them, on arrays that the caller owns. Both candidate searches run through one template,
// Search, driven by the rows of kRules; they differ in how a position row gets its
// basic-information record, from an index prepared beforehand or by a fresh scan at each request.
// Pointers and indexes handed back refer to the caller's arrays, so they last as long as those do.
// Nothing is kept between calls, and fixed-size text fields are read up to their first zero or
// their end.
std::string Text(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(p, n);
}

// Cuts without adding an end zero and leaves the bytes after a short text as they were, so the
// target has to be zeroed beforehand, as Leg1 does with the whole group.
void CopyText(char* to, size_t size, const char* from, size_t fromSize) {
  const std::string t = Text(from, fromSize);
  std::memcpy(to, t.data(), t.size() < size ? t.size() : size);
}

struct Rule {
  const char* code;
  const char* name;
  char put1, kind1;  // leg 1: 'C' or 'P', position kind
  char put2, kind2;  // leg 2 (0: single leg)
  int price;         // -1 A lower than B, 1 A higher, 0 equal
  bool needA, needB; // positive available quantity required
};

// Indexed by Strategy, so the rows have to stay in the enum's order. In the first row a call of
// kind '0' with the lower exercise price pairs with one of kind '1' at the higher price: 20000
// with 20500 fits, while 20500 with 20000 belongs to the second row.
const Rule kRules[kStrategyCount] = {
    {"CNSJC", "认购牛市价差策略", 'C', '0', 'C', '1', -1, true, true},
    {"CXSJC", "认购熊市价差策略", 'C', '0', 'C', '1', 1, true, true},
    {"PNSJC", "认沽牛市价差策略", 'P', '0', 'P', '1', -1, true, true},
    {"PXSJC", "认沽熊市价差策略", 'P', '0', 'P', '1', 1, true, true},
    {"KS", "跨市空头策略", 'C', '1', 'P', '1', 0, false, true},
    {"KKS", "宽跨市空头策略", 'C', '1', 'P', '1', 1, true, true},
    {"ZBD", "卖开转备兑策略", 'C', '1', 0, 0, 0, false, false},
};

// Compares rather than subtracts: the prices are unsigned, so 20000 - 20500 would wrap to a large
// positive number.
bool PriceFits(int rule, uint32_t a, uint32_t b) { return rule < 0 ? a < b : rule > 0 ? a > b : a == b; }

// Zeroing covers leg 2 and the padding at the end too: a single-leg candidate then shows an empty
// second code, and whole groups can be compared byte by byte, as the benchmark does with memcmp.
Ans0302Group Leg1(const CKROptionAnsFun0302& a) {
  Ans0302Group g;
  std::memset(&g, 0, sizeof g);
  CopyText(g.szCode1, sizeof g.szCode1, a.szContractCode, sizeof a.szContractCode);
  CopyText(g.szName1, sizeof g.szName1, a.szContractName, sizeof a.szContractName);
  g.nExchange1 = a.nMarket;
  g.cKind1 = a.cPositionSide;
  return g;
}

// The search over the rows with the record of row i given by basicOf(i).
template <typename BasicOf>
void Search(Strategy s, const HoldView& v, BasicOf basicOf, std::vector<Ans0302Group>& out) {
  // Checked before basicOf is first called, because the linear look-up reads v.rows[i] without a
  // test of its own.
  if (s < 0 || s >= kStrategyCount || !v.rows || v.rowCount <= 0) return;
  const Rule& r = kRules[s];
  for (int i = 0; i < v.rowCount; ++i) {
    const CKROptionAnsFun0302& a = v.rows[i];
    const KRMD_struOptionBasicInfo* ba = basicOf(i);
    if (!ba || ba->cCallOrPut != r.put1 || a.cPositionSide != r.kind1) continue;
    // put2 is 0 for a single-leg rule: each fitting row becomes a candidate by itself with its
    // whole available quantity, and the inner loop is skipped.
    if (!r.put2) {
      Ans0302Group g = Leg1(a);
      g.llQuantity = a.llAvailable;
      out.push_back(g);
      continue;
    }
    // Runs over all rows again rather than from i + 1, since the legs have different roles and leg
    // 2 may stand before leg 1 in the answer.
    for (int j = 0; j < v.rowCount; ++j) {
      if (j == i) continue;
      const CKROptionAnsFun0302& b = v.rows[j];
      const KRMD_struOptionBasicInfo* bb = basicOf(j);
      if (!bb || bb->cCallOrPut != r.put2) continue;
      if ((r.needA && a.llAvailable <= 0) || (r.needB && b.llAvailable <= 0) || b.cPositionSide != r.kind2) continue;
      if (Text(a.szSecCode, sizeof a.szSecCode) != Text(b.szSecCode, sizeof b.szSecCode)) continue;
      // Both legs must share the exercise date and the contract unit; the exercise price is then
      // the one term left to the rule.
      if (ba->nExerciseDate != bb->nExerciseDate || ba->iContractUnit != bb->iContractUnit) continue;
      if (!PriceFits(r.price, ba->nExercisePrice, bb->nExercisePrice)) continue;
      Ans0302Group g = Leg1(a);
      CopyText(g.szCode2, sizeof g.szCode2, b.szContractCode, sizeof b.szContractCode);
      CopyText(g.szName2, sizeof g.szName2, b.szContractName, sizeof b.szContractName);
      g.nExchange2 = b.nMarket;
      g.cKind2 = b.cPositionSide;
      // The smaller side limits the pair: 5 available against 3 gives 3. Nothing is deducted from
      // the rows, so a position that fits several partners appears in several candidates, each
      // with its own full minimum.
      g.llQuantity = a.llAvailable < b.llAvailable ? a.llAvailable : b.llAvailable;
      out.push_back(g);
    }
  }
}

}  // namespace

// Out of range gives an empty text, not null, so a std::string can be built from the result.
const char* StrategyCode(Strategy s) { return s >= 0 && s < kStrategyCount ? kRules[s].code : ""; }
const char* StrategyName(Strategy s) { return s >= 0 && s < kStrategyCount ? kRules[s].name : ""; }

const KRMD_struOptionBasicInfo* FindBasicInfo(const HoldView& v, const std::string& contract,
                                              const std::string& underlying) {
  for (int i = 0; v.basics && i < v.basicCount; ++i) {
    const KRMD_struOptionBasicInfo& b = v.basics[i];
    if (Text(b.szOptionCode, sizeof b.szOptionCode) == contract &&
        Text(b.szUnderlyingCode, sizeof b.szUnderlyingCode) == underlying)
      return &b;
  }
  return nullptr;
}

const CKROptionAnsFun0302* FindHoldRow(const HoldView& v, const std::string& contract, int exchange, char kind) {
  for (int i = 0; v.rows && i < v.rowCount; ++i) {
    const CKROptionAnsFun0302& r = v.rows[i];
    if (Text(r.szContractCode, sizeof r.szContractCode) == contract && r.nMarket == exchange &&
        (kind == ' ' || r.cPositionSide == kind))
      return &r;
  }
  return nullptr;
}

// Has to choose the same record for a row as FindBasicInfo would, or the two searches drift apart.
// Indexes are pushed in record order, so the first underlying match in a code's list is also the
// first in the array.
void FindCandidates(Strategy s, const HoldView& v, std::vector<Ans0302Group>& out) {
  // A negative row count would become a huge size for the vector below, so it is refused here as
  // well as in Search.
  if (!v.rows || v.rowCount <= 0) return;
  // Every row's record, found once: the records of each contract code in record order.
  std::unordered_map<std::string, std::vector<int>> byCode;
  byCode.reserve(static_cast<size_t>(v.basicCount > 0 ? v.basicCount : 0));
  for (int i = 0; v.basics && i < v.basicCount; ++i)
    byCode[Text(v.basics[i].szOptionCode, sizeof v.basics[i].szOptionCode)].push_back(i);
  std::vector<const KRMD_struOptionBasicInfo*> basicOfRow(static_cast<size_t>(v.rowCount), nullptr);
  for (int i = 0; i < v.rowCount; ++i) {
    const CKROptionAnsFun0302& r = v.rows[i];
    auto it = byCode.find(Text(r.szContractCode, sizeof r.szContractCode));
    if (it == byCode.end()) continue;
    const std::string under = Text(r.szSecCode, sizeof r.szSecCode);
    for (int at : it->second)
      if (Text(v.basics[at].szUnderlyingCode, sizeof v.basics[at].szUnderlyingCode) == under) {
        basicOfRow[i] = &v.basics[at];
        break;
      }
  }
  Search(s, v, [&](int i) { return basicOfRow[i]; }, out);
}

// Each basicOf call scans the records afresh: with 200 rows, one fitting leg 1 of a two-leg
// strategy sets off 199 more scans.
void FindCandidatesLinear(Strategy s, const HoldView& v, std::vector<Ans0302Group>& out) {
  Search(s, v,
         [&](int i) {
           const CKROptionAnsFun0302& r = v.rows[i];
           return FindBasicInfo(v, Text(r.szContractCode, sizeof r.szContractCode), Text(r.szSecCode, sizeof r.szSecCode));
         },
         out);
}

void CalcHoldProfit(krhold::HoldRow* rows, int count, const krhold::HoldMarket& m) {
  if (!rows || count <= 0 || !m.basics || m.basicCount <= 0) return;
  if (!m.options || m.optionCount <= 0 || !m.underlyings || m.underlyingCount <= 0) return;
  std::unordered_map<std::string, const krhold::BasicInfo*> basics;  // code | underlying (8)
  for (int i = 0; i < m.basicCount; ++i) {
    const krhold::BasicInfo& b = m.basics[i];
    // emplace keeps the entry already there, so of several records with one key the first counts;
    // the option map below assigns instead and ends with the last.
    basics.emplace(Text(b.szOptionCode, sizeof b.szOptionCode) + "|" + Text(b.szUnderlyingCode, 8), &b);
  }
  std::unordered_map<std::string, const krhold::OptionSnap*> options;  // code | market, the last counting
  for (int i = 0; i < m.optionCount; ++i) {
    const krhold::OptionSnap& o = m.options[i];
    options[Text(o.szCode, sizeof o.szCode) + "|" + std::to_string(o.nExchange)] = &o;
  }
  std::unordered_map<std::string, const krhold::StockSnap*> underlyings;  // first 8 characters
  for (int i = 0; i < m.underlyingCount; ++i)
    underlyings.emplace(Text(m.underlyings[i].szCode, 8), &m.underlyings[i]);
  for (int i = 0; i < count; ++i) {
    krhold::HoldRow& r = rows[i];
    const std::string code = Text(r.szContractCode, sizeof r.szContractCode);
    const std::string under = Text(r.szSecCode, 8);
    auto b = basics.find(code + "|" + under);
    // Left before any value is written. A missing snapshot, by contrast, does not stop the row: it
    // goes to CalcHoldRow as null.
    if (b == basics.end()) continue;
    auto o = options.find(code + "|" + std::to_string(krhold::SnapMarketOf(r.nMarket)));
    auto u = underlyings.find(under);
    krhold::CalcHoldRow(r, b->second, o == options.end() ? nullptr : o->second,
                        u == underlyings.end() ? nullptr : u->second, m.selfCalc, m.rates);
  }
}

bool LookupContractName(const CKRDCM_struOptionMarketCode* codes, int count, const std::string& contract,
                        int exchange, std::string& name) {
  const int market = krquery::MarketTypeOf(exchange);
  // Tested first so that a record with a negative market cannot match an exchange that has no
  // market number.
  if (market < 0) return false;
  for (int i = 0; codes && i < count; ++i)
    if (Text(codes[i].szOptionCode, sizeof codes[i].szOptionCode) == contract && codes[i].nMarket == market) {
      name = Text(codes[i].szName, sizeof codes[i].szName);
      return true;
    }
  return false;
}

int FindStrategyPosition(const CKROptionAnsFun0510* rows, int count, const std::string* codes, const char* kinds,
                         int legCount, int exchange) {
  // More than four legs are refused because wanted has four places.
  if (!rows || !codes || !kinds || legCount < 1 || legCount > 4) return -1;
  char wanted[4];
  char kind = ' ';
  bool ended = false;
  for (int l = 0; l < legCount; ++l) {
    // Once the end zero has been met, kinds is not read further, since the string may be shorter
    // than legCount. Later legs take the last kind: "1 0" gives 1, 1, 0 for three legs, and "1"
    // gives 1, 1 for two.
    const char c = ended ? 0 : kinds[l];
    if (!c) ended = true;
    if (c == '0') kind = 0;
    if (c == '1') kind = 1;
    wanted[l] = kind;
  }
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0510& r = rows[i];
    if (r.nMarket != exchange) continue;
    bool all = true;
    for (int l = 0; all && l < legCount; ++l)
      all = Text(r.szLegContract[l], sizeof r.szLegContract[l]) == codes[l] && r.cLegSide[l] == wanted[l];
    if (all) return i;
  }
  return -1;
}

bool CellTextOf(int code, const char* field, size_t size, CellText& out) {
  // Reset first, so after a false return out holds no text of an earlier cell.
  out = CellText();
  if (!field || size < 1) return false;
  switch (code) {
    case 31219:
      // The side is the number 0 or 1, not the character. A COLORREF keeps red in its lowest byte,
      // hence 0x0000FF.
      if (field[0] == 0) out = {"买", true, 0x0000FF};       // RGB(255, 0, 0)
      else if (field[0] == 1) out = {"卖", true, 0x008000};  // RGB(0, 128, 0)
      return true;
    case 31220:
      out.text = field[0] == 'F' ? "拆分" : field[0] == 'H' ? "合并" : std::string(1, field[0]);
      // A zero byte would otherwise stay as a text of one character.
      if (!field[0]) out.text.clear();
      return true;
    case 31221: {
      const std::string t = Text(field, size);
      out.text = t;
      // The code is already in out.text, so an unknown strategy still shows something.
      for (const Rule& r : kRules)
        if (t == r.code) out.text = r.name;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace krcombo
