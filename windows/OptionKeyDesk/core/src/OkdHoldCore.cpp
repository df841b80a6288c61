// The position pane's portable rules: profits, close rows, close prices and log lines. See KrOkdQueryCore.h.
#include <cmath>
#include <limits>
#include <cstring>

#include "KrOkdQueryCore.h"
#include "KrOptionOrderRules.h"
#include "KrOrderBoxRules.h"
#include "KrQueryRecord.h"

namespace okdq {

namespace {

// Works out a position's profits and the rows, prices and log lines that close it. CalcHoldProfit
// joins each position with its underlying, basic and option records by code, then hands the prices
// to ExerciseFigure and FloatProfit and writes the results into the row. The closing functions
// work from one position or one finished row and do not need the profits first. Codes are compared
// over at most 16 bytes, stopping at a terminator. Nothing is kept between calls, and prices are
// yuan x 10000 throughout.
bool SameCode(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }

// The fees (yuan per contract) of opening and closing a position of a kind on a market.
void FeesOf(char kind, int market, const int32_t* rate, int64_t& open, int64_t& close) {
  // Both fees start at 0, so a null rate or a covered position ('2') costs nothing.
  open = close = 0;
  if (!rate) return;
  // Market 12 reads the first seven ints and any other market the second seven; a short position
  // ('1') elsewhere therefore takes ints 9 and 10.
  const int base = market == 12 ? 0 : 7;
  if (kind == '0') {
    open = rate[base + 0], close = rate[base + 1];
  } else if (kind == '1') {
    open = rate[base + 2], close = rate[base + 3];
  }
}

}  // namespace

const char* ProfitTitle(const char* productName) {
  return productName && std::strcmp(productName, "PLREF") == 0 ? "参考盈亏" : "浮动盈亏";
}

// A call with u 31000, k 30000, p 400, unit 10000 and total 2 has a gap of 600, so 0.06 x 10000 x
// 2 = 1200 yuan.
double ExerciseProfit(bool call, int64_t u, int64_t k, int64_t p, int64_t unit, int64_t total) {
  // Prices come from the server as they are: subtract as doubles so no pair can overflow.
  const double gap = call ? (double)u - (double)k - (double)p : (double)k - (double)u - (double)p;
  const double v = gap / 10000.0 * (double)unit * (double)total;
  // Rounding residue, and a negative zero, become a plain 0.
  return std::fabs(v) <= 0.000001 ? 0.0 : v;
}

double ExerciseFigure(bool call, int64_t u, int64_t k, int64_t p, int64_t unit, int64_t total) {
  // A price that has not come is not a 0: the figure is not known.
  if (u == 0 || p == 0) return std::numeric_limits<double>::quiet_NaN();
  return ExerciseProfit(call, u, k, p, unit, total);
}

// A long position of 3 with cost 500, price 650, unit 10000 and fees of 2 + 2 gives 450 - 12 = 438
// yuan.
double FloatProfit(const CKROptionAnsFun0302& row, int64_t p, int64_t unit, const int32_t* rate) {
  const double total = (double)row.llTotalPosition;
  const double gap = row.cPositionSide == '0' ? (double)p - (double)row.llCostPrice : (double)row.llCostPrice - (double)p;
  int64_t open = 0, close = 0;
  FeesOf(row.cPositionSide, row.nMarket, rate, open, close);
  return total * (double)unit * gap / 10000.0 - total * (double)(open + close);
}

void CalcHoldProfit(CKROptionAnsFun0302* rows, int count, const HoldMarket& m) {
  // Leaving here keeps whatever profits the rows already hold.
  if (!rows || count <= 0 || !m.options || m.optionCount <= 0 || !m.basics || m.basicCount <= 0) return;
  for (int i = 0; i < count; ++i) {
    CKROptionAnsFun0302& row = rows[i];
    int64_t u = 0;
    for (int j = 0; m.underlyings && j < m.underlyingCount; ++j)
      if (SameCode(m.underlyings[j].szCode, row.szSecCode, 16)) {
        // An underlying that has not traded falls back to its previous close; u stays 0 when both
        // are 0 or no record matches.
        u = m.underlyings[j].nLastPrice != 0 ? m.underlyings[j].nLastPrice : m.underlyings[j].nPreClose;
        break;
      }
    // Without a basic record the unit stays 0, so the exercise profit comes out 0 and the floating
    // profit is not written.
    char cp = 0;
    int64_t k = 0, unit = 0;
    for (int j = 0; j < m.basicCount; ++j)
      if (SameCode(m.basics[j].szOptionCode, row.szContractCode, 16)) {
        cp = m.basics[j].cCallOrPut;
        k = m.basics[j].nExercisePrice, unit = m.basics[j].iContractUnit;
        break;
      }
    int64_t p = 0;
    // The scan runs from the end, so the last snapshot of a contract counts when there are
    // several.
    for (int j = m.optionCount - 1; j >= 0; --j)
      if (SameCode(m.options[j].szCode, row.szContractCode, 16)) {
        p = m.options[j].nLastPrice != 0 ? m.options[j].nLastPrice : m.options[j].nRefPrice;
        break;
      }
    // A contract without basic information keeps the old rule (no figure of its own to miss a price).
    row.dExerciseProfit = cp == 'C' || cp == 'P' ? ExerciseFigure(cp == 'C', u, k, p, unit, row.llTotalPosition)
                                                 : ExerciseProfit(false, u, k, p, unit, row.llTotalPosition);
    // Without the option's price the floating profit is not known either (never a whole loss from a 0).
    if (unit > 0) row.dFloatProfit = p == 0 ? std::numeric_limits<double>::quiet_NaN() : FloatProfit(row, p, unit, m.rate);
  }
}

void CloseRow(const CKROptionAnsFun0302& pos, int priceType, int64_t quantity, int64_t price, CKROptionReqFun0200& out) {
  // Zeroing first leaves the fields not set below at 0 rather than at leftover bytes.
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.szContractCode, pos.szContractCode, sizeof out.szContractCode);
  out.nMarket = pos.nMarket;
  out.cOpenClose = '1';
  // Closing takes the opposite side: a long position is sold, a short or covered one is bought
  // back.
  out.nTradeType = pos.cPositionSide == '0' ? 2 : 1;
  out.cCovered = pos.cPositionSide == '2' ? '1' : '0';
  out.nPriceType = priceType;
  out.llQuantity = quantity;
  out.llPrice = price;
}

char KindOfText(const char* text) {
  if (!text) return 0;
  if (std::strcmp(text, "权利仓") == 0) return '0';
  if (std::strcmp(text, "义务仓") == 0) return '1';
  if (std::strcmp(text, "备兑仓") == 0) return '2';
  // This is the byte 0, not the character '0' that stands for a long position.
  return 0;
}

int64_t CloseAllPrice(const CKROptionAnsFun0302& pos, const KRMD_struOptionSnapshot* snaps, int count) {
  for (int i = 0; snaps && i < count; ++i) {
    const KRMD_struOptionSnapshot& s = snaps[i];
    if (!SameCode(s.szCode, pos.szContractCode, 16)) continue;
    const bool buy = pos.cPositionSide != '0';
    // A buy takes the first ask and a sell the first bid; with bid 0, last 0 and previous close
    // 520, a sell is priced 520.
    int64_t price = buy ? s.arrnSide2Price[0] : s.arrnSide1Price[0];
    if (price == 0) price = s.nLastPrice;
    if (price == 0) price = s.nRefPrice;
    // The first matching snapshot decides even when all three prices are 0.
    return price;
  }
  return 0;
}

const char* CloseTradeText(int kind, char openClose, char covered) {
  return KrOptionTradeWayWord(kind, openClose, covered, KR_WAY_SIDE_WORD);
}

std::string CloseLine(const CKROptionReqFun0200& row, const char* name, int decimals) {
  using krquery::FormatText;
  const std::string code = krquery::FieldText(row.szContractCode, sizeof row.szContractCode);
  const char* trade = CloseTradeText(row.nTradeType, row.cOpenClose, row.cCovered);
  const char* n = name ? name : "";
  const long long qty = (long long)row.llQuantity;
  // Any decimals value other than 3 is shown with four.
  const std::string price = KrPriceText((long long)row.llPrice, decimals == 3 ? 3 : 4);
  // Types 4, 6 and 8 name the market method instead of a price.
  switch (row.nPriceType) {
    case 1: return FormatText("限价下单:  %s %s %s 委托数量:%lld张  委托价格:%s元", trade, code.c_str(), n, qty, price.c_str());
    case 9: return FormatText("限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%s元", trade, code.c_str(), n, qty, price.c_str());
    case 4: return FormatText("市价下单:  %s %s %s 委托数量:%lld张  委托方式:FAK", trade, code.c_str(), n, qty);
    case 6: return FormatText("市价下单:  %s %s %s 委托数量:%lld张  委托方式:FOK", trade, code.c_str(), n, qty);
    case 8: return FormatText("市价下单:  %s %s %s 委托数量:%lld张  委托方式:GFD", trade, code.c_str(), n, qty);
    default: return std::string();
  }
}

int CloseDecimals(const char* code16, const KRMD_struOptionBasicInfo* basics, int count) {
  for (int i = 0; code16 && basics && i < count; ++i)
    if (SameCode(basics[i].szOptionCode, code16, 16)) return KrPriceDecimals(basics[i].szUnderlyingType);
  // Four decimals are also the answer for a null code or null records.
  return 4;
}

}  // namespace okdq
