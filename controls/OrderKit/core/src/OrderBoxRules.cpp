// The order boxes' rules (KrOrderBoxRules.h).
#include "KrOrderBoxRules.h"
#include "KrQueryKitCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// KrIsPriceName and KrButtonPrices recognize these names by comparing the whole text, so the
// entries shown in a price box must match them exactly.
const char kKrPriceOther[] = "对手价";
const char kKrPriceLast[] = "最新价";
const char kKrPriceUp[] = "涨停价";
const char kKrPriceDown[] = "跌停价";

namespace {

// The list for market 6. A text found in both lists must keep the same code in both, because
// KrPriceTypeCode looks a text up without knowing the market.
const KrPriceTypeEntry kShanghai[] = {
    {"限价", KR_OPT_PRICE_LIMIT},           {"限价FOK", KR_OPT_PRICE_LIMIT_FOK}, {"市价FAK", KR_OPT_PRICE_MARKET_FAK},
    {"市价FOK", KR_OPT_PRICE_MARKET_FOK}, {"市价GFD", KR_OPT_PRICE_MARKET_DAY},
};
const KrPriceTypeEntry kShenzhen[] = {
    {"限价", KR_OPT_PRICE_LIMIT},           {"限价FOK", KR_OPT_PRICE_LIMIT_FOK}, {"市价FAK", KR_OPT_PRICE_MARKET_FAK},
    {"市价FOK", KR_OPT_PRICE_MARKET_FOK}, {"本方最优", KR_OPT_PRICE_BEST_OWN},  {"对方最优", KR_OPT_PRICE_BEST_OTHER},
    {"五档FAK", KR_OPT_PRICE_FIVE_FAK},
};

// Text of a fixed-width field, up to its first zero byte.
std::string Field(const char* p, size_t n) {
  if (!p) return std::string();
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

// A null matches nothing, not even another null.
bool Same(const char* a, const char* b) {
  return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

int KrMarketToTradeMarket(int mdMarket) { return krquery::TradeMarketOf(mdMarket); }

// 0 is a real result here (market 7), so test for a negative value, not for zero.
int KrOptionToStockMarket(int mdMarket) {
  return mdMarket == 6 ? 1 : mdMarket == 7 ? 0 : -1;
}

bool KrFourDecimals(const char* kindText4) { return krquery::FourDecimalKind(kindText4); }

int KrPriceDecimals(const char* kindText4) {
  return KrFourDecimals(kindText4) ? 4 : 3;
}

std::string KrPriceText(long long value, int decimals) {
  char text[64];
  // The small addend lifts a value lying on a half, which binary fractions may hold slightly too
  // low: 12345 with three decimals prints as 1.235. It is too small to alter other values. Any
  // decimals but 4 print three.
  std::snprintf(text, sizeof text, decimals == 4 ? "%.4f" : "%.3f", double(value) / 10000.0 + 0.0000005);
  return text;
}

// No sign, blank or second point is accepted. ".5" and "5." pass, while "" and "." fail for want
// of a digit. The limit of 15 digits is also what KrSignedDecimal needs for its exact arithmetic
// and table index.
bool KrIsPriceNumber(const char* text) {
  if (!text) return false;
  int digits = 0, points = 0;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9')
      ++digits;
    else if (*p == '.' && ++points <= 1)
      continue;
    else
      return false;
  }
  return digits > 0 && digits <= 15;
}

namespace {
// A plain price number read digit by digit in 1/10000 yuan, the decimals past the fourth cut off; 0 for a text
// that is no plain price number or has more than kKrOrderPriceWholeDigits digits before the point. *fraction
// gets the number of decimals the text has.
long long PriceDigits(const char* text, int* fraction) {
  *fraction = 0;
  if (!KrIsPriceNumber(text)) return 0;
  const char* point = std::strchr(text, '.');
  const int whole = point ? static_cast<int>(point - text) : static_cast<int>(std::strlen(text));
  *fraction = point ? static_cast<int>(std::strlen(point + 1)) : 0;
  // Tested before any digit is added up: fifteen whole digits times 10000 would exceed the range
  // of long long, so the digit limit of KrIsPriceNumber is not enough here.
  if (whole > kKrOrderPriceWholeDigits) return 0;
  long long value = 0;
  for (int i = 0; i < whole; ++i) value = value * 10 + (text[i] - '0');
  long long tenThousandths = 0;
  // Always four rounds, with missing decimals read as 0: "1.5" gives 5000 and so 15000 in all,
  // "1.23456" gives 2345 and so 12345.
  for (int i = 0; i < 4; ++i) tenThousandths = tenThousandths * 10 + (i < *fraction ? point[1 + i] - '0' : 0);
  return value * 10000 + tenThousandths;
}
}  // namespace

// Drops decimals past the fourth without complaint, where KrOrderPrice refuses the text. 0 stands
// for an unusable text as well as for a typed zero.
long long KrTypedPrice(const char* text) {
  int fraction = 0;
  return PriceDigits(text, &fraction);
}

long long KrOrderPrice(const char* text, int decimals) {
  // The number shown is the number taken: no rounding on the way, and no decimal the contract has not.
  int fraction = 0;
  const long long value = PriceDigits(text, &fraction);
  // Decimals are counted as typed, trailing zeros included: with three decimals allowed, "1.200"
  // gives 12000 but "1.2000" gives 0.
  return fraction > decimals || fraction > 4 ? 0 : value;
}

// An empty text gives 0, not -1, so callers that need a quantity must also test for zero. Eighteen
// digits always fit in a long long; a nineteenth is refused before it is added.
long long KrOrderQuantity(const char* text) {
  if (!text) return -1;
  long long q = 0;
  int digits = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || ++digits > 18) return -1;
    q = q * 10 + (*p - '0');
  }
  return q;
}

// *value is written on success only. A leading minus is taken off before the number test, so "-"
// alone and "+1" both fail. "-1.25" becomes 125 with two decimals, then -1.25.
bool KrSignedDecimal(const char* text, double* value) {
  if (!text || !value) return false;
  const bool negative = *text == '-';
  const char* p = negative ? text + 1 : text;
  if (!KrIsPriceNumber(p)) return false;
  // At most 15 digits: the digits are an exact double, and so is ten to the power of the decimals, so the one
  // division rounds the typed number once, to the nearest double.
  long long digits = 0;
  int fraction = 0;
  bool point = false;
  for (; *p; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + (*p - '0');
    if (point) ++fraction;
  }
  // fraction can't exceed 15, because the text has at most 15 digits, so the index stays inside
  // the table.
  static const double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double v = static_cast<double>(digits) / kTens[fraction];
  *value = negative ? -v : v;
  return true;
}

// The list handed out is static and must not be freed. Markets other than 6 and 7 give 0 and a
// null list.
int KrPriceTypes(int mdMarket, const KrPriceTypeEntry** list) {
  const KrPriceTypeEntry* t = nullptr;
  int n = 0;
  if (mdMarket == 6) {
    t = kShanghai;
    n = int(sizeof kShanghai / sizeof kShanghai[0]);
  } else if (mdMarket == 7) {
    t = kShenzhen;
    n = int(sizeof kShenzhen / sizeof kShenzhen[0]);
  }
  if (list) *list = t;
  return n;
}

int KrPriceTypeCode(const char* text) {
  for (const KrPriceTypeEntry& e : kShenzhen)
    if (Same(e.text, text)) return e.code;
  for (const KrPriceTypeEntry& e : kShanghai)
    if (Same(e.text, text)) return e.code;
  return -1;
}

bool KrPriceTypeNeedsPrice(int code) {
  return code == KR_OPT_PRICE_LIMIT || code == KR_OPT_PRICE_LIMIT_FOK;
}

bool KrIsPriceName(const char* text) {
  return Same(text, kKrPriceOther) || Same(text, kKrPriceLast) || Same(text, kKrPriceUp) || Same(text, kKrPriceDown);
}

// The two sides differ only for the opposite price, where selling takes the first level of side 1
// and buying that of side 2. A text that is neither a name nor a plain number gives 0 for both.
void KrButtonPrices(const char* priceText, const KRMD_struOptionSnapshot& snap, uint32_t limitUp, uint32_t limitDown,
                    long long* sell, long long* buy) {
  long long s = 0, b = 0;
  if (Same(priceText, kKrPriceOther)) {
    s = snap.arrnSide1Price[0];
    b = snap.arrnSide2Price[0];
  } else if (Same(priceText, kKrPriceLast)) {
    s = b = snap.nLastPrice;
  } else if (Same(priceText, kKrPriceUp)) {
    s = b = limitUp;
  } else if (Same(priceText, kKrPriceDown)) {
    s = b = limitDown;
  } else if (KrIsPriceNumber(priceText)) {
    s = b = KrTypedPrice(priceText);
  }
  if (sell) *sell = s;
  if (buy) *buy = b;
}

// The two markets use different letters: 'C' is the closing auction in market 7 but the opening
// one in market 6. Only market 7 looks at suspended, and does so before the phase; only market 6
// looks at restrictOpen.
std::string KrPhaseText(int mdMarket, char phase, char suspended, bool restrictOpen) {
  if (mdMarket == 7) {
    if (suspended == '1') return "全天停牌";
    if (suspended != '0') return std::string();
    switch (phase) {
      case '0': return "集合竞价";
      case 'A': return "盘后交易";
      case 'B': return "休市";
      case 'C': return "收盘集合竞价";
      case 'E': return "闭市";
      case 'H': return "临时停牌";
      case 'S': return "开市前";
      case 'T': return "连续交易";
      default: return std::string();
    }
  }
  if (mdMarket != 6) return std::string();
  // The prefix stays even when the phase letter is unknown, so the text may end in its dash.
  std::string text = restrictOpen ? "限开仓-" : "";
  switch (phase) {
    case 'B': return text + "休市";
    case 'C': return text + "集合竞价";
    case 'E': return text + "闭市";
    case 'P': return text + "临时停牌";
    case 'S': return text + "开市前";
    case 'T': return text + "连续交易";
    case 'U': return text + "收盘集合竞价";
    case 'V': return text + "波动性中断";
    default: return text;
  }
}

// A negative delta steps up, a positive one down. True tells the caller that *out differs from the
// shown text; *out may have been written when the result is false.
bool KrPriceSpin(const char* text, int delta, int decimals, bool hasSnapshot, long long last, std::string* out) {
  if (delta == 0 || !out) return false;
  const std::string now = text ? text : "";
  // 0.0001 for four-decimal contracts, 0.001 for the rest.
  const long long step = decimals == 4 ? 1 : 10;  // 1/10000 yuan
  const bool up = delta < 0;
  long long base = 0;
  if (now.empty()) {
    if (!up) return false;
    *out = "0.001";
    return true;
  }
  if (KrIsPriceNumber(now.c_str())) {
    base = KrTypedPrice(now.c_str());
  } else if (KrIsPriceName(now.c_str())) {
    // A price name has no number of its own and steps from the last price, which needs a snapshot.
    if (!hasSnapshot) return false;
    base = last;
  } else {
    return false;
  }
  long long value = up ? base + step : base - step;
  // Keeps a downward step from reaching zero or below: 0.001 with three decimals gives 10 - 10 =
  // 0, is put back to 10, and the unchanged text makes the result false.
  if (!up && value <= 1) value = step;  // 0.0001 or less
  *out = KrPriceText(value, decimals == 4 ? 4 : 3);
  return *out != now;
}

// Works within 1 to 999, with delta signed as in KrPriceSpin. "5000" stepped up becomes "999", "0"
// stepped down becomes "1", and an empty text can only step up.
bool KrQuantitySpin(const char* text, int delta, std::string* out) {
  if (delta == 0 || !out) return false;
  const std::string now = text ? text : "";
  if (now.empty()) {
    if (delta > 0) return false;
    *out = "1";
    return true;
  }
  const long long v = KrOrderQuantity(now.c_str());
  if (v < 0) return false;  // no whole number: left for the trader to mend, never stepped from a cut value
  long long next;
  if (delta < 0)
    next = v + 1 > 999 ? 999 : v + 1;
  else
    next = v >= 2 ? v - 1 : 1;
  *out = std::to_string(next);
  return *out != now;
}

// Both index outputs are set to -1 first, so they are defined on every return. With
// KR_ROW0202_NO_HOLDER the row is already partly filled but has no holder account, seat or batch
// number and must not be used as complete.
int KrFill0202Row(const KrRow0202Input& in, CKROptionReqFun0202* row, int* tradeMarket, int* holderIndex) {
  if (tradeMarket) *tradeMarket = -1;
  if (holderIndex) *holderIndex = -1;
  if (!row) return KR_ROW0202_BAD_MARKET;
  const int market = KrMarketToTradeMarket(in.mdMarket);
  if (tradeMarket) *tradeMarket = market;
  if (in.mdMarket < 0 || market < 0) return KR_ROW0202_BAD_MARKET;
  // Zeroing comes before the text copies: they bring no terminator, and the contract is held to
  // one byte less than its field so that a zero always follows it.
  std::memset(row, 0, sizeof *row);
  const std::string contract = Field(in.contract, sizeof row->szContractCode - 1);
  std::memcpy(row->szContractCode, contract.data(), contract.size());
  row->nMarket = market;
  row->nTradeType = in.side;
  row->nPriceType = in.priceType;
  row->cCovered = in.covered;
  row->llPrice = in.price;
  row->cOpenClose = in.openClose;
  if (in.loginBlock) std::memcpy(row->Common, in.loginBlock, sizeof row->Common);
  // Holder rows are read as raw bytes of 119 each. That odd size puts the market number of row 1
  // at byte 159, hence memcpy rather than an int pointer.
  enum { kHolderSize = 119, kHolderMarketAt = 40, kHolderAccountAt = 44, kHolderSeatAt = 84 };
  for (int i = 0; in.holderRows && i < in.holderCount; ++i) {
    const char* h = in.holderRows + static_cast<size_t>(i) * kHolderSize;
    int32_t m = 0;
    std::memcpy(&m, h + kHolderMarketAt, sizeof m);
    // The first holder row of the market wins. Rows are compared by trade market, not by the
    // market data number in the input.
    if (m != market) continue;
    if (holderIndex) *holderIndex = i;
    std::memcpy(row->szHolderAccount, h + kHolderAccountAt, sizeof row->szHolderAccount);
    std::memcpy(row->szSeat, h + kHolderSeatAt, sizeof row->szSeat);
    const std::string tag = Field(in.tag, sizeof row->szBatchNo - 1);
    std::memcpy(row->szBatchNo, tag.data(), tag.size());
    return KR_ROW0202_OK;
  }
  return KR_ROW0202_NO_HOLDER;
}

// Gives the first row that agrees in market, side and contract. Negative markets are refused up
// front, so the failure value of KrMarketToTradeMarket can be passed in unchecked.
int KrPick0202Answer(const CKROptionAnsFun0202* rows, int count, const char* contract, int tradeMarket, int side) {
  if (!rows || !contract || tradeMarket < 0) return -1;
  const std::string want = Field(contract, 16);
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0202& r = rows[i];
    if (r.nMarket == tradeMarket && r.nTradeType == side && Field(r.szContractCode, sizeof r.szContractCode) == want)
      return i;
  }
  return -1;
}

// Same row layout and first-match rule as KrFill0202Row, so both find the same index for the same
// rows and trade market.
int KrFindShareholderRow(const char* holderRows, int holderCount, int tradeMarket) {
  enum { kHolderSize = 119, kHolderMarketAt = 40 };
  for (int i = 0; holderRows && i < holderCount; ++i) {
    int32_t m = 0;
    std::memcpy(&m, holderRows + static_cast<size_t>(i) * kHolderSize + kHolderMarketAt, sizeof m);
    if (m == tradeMarket) return i;
  }
  return -1;
}
