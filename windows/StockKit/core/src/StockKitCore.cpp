// The stock windows' portable rules. See KrStockKitCore.h.
#include "KrStockKitCore.h"
#include "KrErrorLine.h"
#include "KrQueryKitCore.h"
#include "KrStockOrderLines.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace krstock {

namespace {

// Holds the stock windows' rules apart from any window: it builds order rows, turns entry text
// into numbers, checks limit prices, and derives default amounts, key prices, log lines and grid
// texts. Prices are integers in units of 1/10000, so 10.52 is 105200, and become floating point
// when a text is made. Server rows arrive as plain bytes and are copied out before use; their
// texts are read with a bounded length because a full field has no terminator. The functions keep
// no state between calls.
size_t TextLen(const char* p, size_t size) {
  const void* z = std::memchr(p, 0, size);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : size;
}

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, TextLen(field, N));
}

// Copies the text at src (at most srcSize bytes) into a field of dstSize bytes, terminated.
void PutText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  // At most dstSize - 1 bytes go over a zeroed field, so its last byte stays 0 and nothing old
  // remains behind the text.
  const size_t n = std::min(TextLen(src, srcSize), dstSize - 1);
  std::memset(dst, 0, dstSize);
  std::memcpy(dst, src, n);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  // A longer text is cut to 511 bytes and its terminator.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// ---- markets ------------------------------------------------------------------------------------------------

bool TradeMarketOf(int marketType, int* market) {
  const int trade = krquery::TradeMarketOf(marketType);
  // A refused type leaves the caller's market value untouched.
  if (trade < 0) return false;
  if (market) *market = trade;
  return true;
}

const char* MarketText(int market) {
  switch (market) {
    case 1: return "SZ";
    case 2: return "SH";
    case 3: return "SZB";
    case 4: return "SHB";
    default: return "";
  }
}

// The first row of the market wins; the result points into the caller's buffer, so it is good only
// as long as that buffer is.
const char* HolderRowOf(const char* holders, int count, int market) {
  for (int i = 0; holders && i < count; ++i) {
    const char* h = holders + static_cast<size_t>(i) * kHolderRowSize;
    int32_t m;
    // The buffer promises no alignment, so the field is copied out rather than read through a cast
    // pointer.
    std::memcpy(&m, h + offsetof(CKRStockAnsFun0300, nMarket), sizeof m);
    if (m == market) return h;
  }
  return nullptr;
}

// ---- the order row ------------------------------------------------------------------------------------------

bool FillOrderRow(const OrderFields& f, const char* login220, const char* holderRow, CKRStockReqFun0200* row) {
  if (!row) return false;
  // Cleared before the code is checked, so a refused row is all zeros rather than a leftover of an
  // earlier order.
  std::memset(row, 0, sizeof *row);
  if (f.code.empty()) return false;
  if (login220) {
    std::memcpy(row->Common, login220, kLoginBlockSize);
    // The batch number is the 16 bytes at offset 24 of the login block. The bound is needed
    // because the next field may follow with no zero between them.
    PutText(row->szBatchNo, sizeof row->szBatchNo, login220 + 24, 16);
  }
  row->nMarket = f.market;
  if (holderRow) {
    CKRStockAnsFun0300 h;
    std::memcpy(&h, holderRow, sizeof h);
    PutText(row->szHolderAccount, sizeof row->szHolderAccount, h.szHolderAccount, sizeof h.szHolderAccount);
    PutText(row->szSeat, sizeof row->szSeat, h.szSeat, sizeof h.szSeat);
  }
  PutText(row->szSecCode, sizeof row->szSecCode, f.code.c_str(), f.code.size());
  row->nTradeType = f.tradeType;
  row->nPriceType = f.priceType;
  row->llQuantity = f.quantity;
  row->llPrice = f.price;
  return true;
}

// ---- the order boxes' texts ---------------------------------------------------------------------------------

int64_t OrderPrice(const std::string& entry, int decimals) {
  // Four decimals are the most the 1/10000 unit can hold, whatever the caller asks for.
  const int most = decimals < 0 ? 0 : decimals > 4 ? 4 : decimals;
  // Blanks and line ends around the number (a cell copied from a sheet) are no part of it.
  const char* blanks = " \t\r\n";
  const size_t from = entry.find_first_not_of(blanks);
  if (from == std::string::npos) return 0;
  const std::string text = entry.substr(from, entry.find_last_not_of(blanks) - from + 1);
  int64_t whole = 0, fraction = 0;
  int wholeDigits = 0, fractionDigits = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A refused text gives 0, the same as an entered "0", so callers cannot tell the two apart.
    if (c < '0' || c > '9') return 0;
    if (point) {
      // Extra decimals refuse the whole entry instead of being dropped: "9.775" with two decimals
      // gives 0, not 9.77.
      if (++fractionDigits > most) return 0;
      fraction = fraction * 10 + (c - '0');
    } else {
      if (++wholeDigits > kOrderPriceWholeDigits) return 0;
      whole = whole * 10 + (c - '0');
    }
  }
  if (wholeDigits + fractionDigits == 0) return 0;
  // Scales the fraction to four digits: "9.7" has fraction 7 after one digit, becomes 7000, and
  // the price is 97000.
  for (int i = fractionDigits; i < 4; ++i) fraction *= 10;
  return whole * 10000 + fraction;
}

// Gives -1 for a refused entry and 0 for an empty one; an entry of blanks alone is refused.
int64_t OrderQuantity(const std::string& entry) {
  // Blanks and line ends around the number (a cell copied from a sheet) are no part of it.
  const char* blanks = " \t\r\n";
  const size_t from = entry.find_first_not_of(blanks);
  if (from == std::string::npos) return entry.empty() ? 0 : -1;
  const std::string text = entry.substr(from, entry.find_last_not_of(blanks) - from + 1);
  const bool grouped = text.find(',') != std::string::npos;
  // A grouped number starts with a digit that is not 0: "0,001" is no grouping of one.
  if (grouped && text[0] == '0') return -1;
  int64_t q = 0;
  int digits = 0, sinceComma = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In "12,345" the comma finds two digits before it and passes; in "1000,000" it finds four and
    // the entry is refused.
    if (c == ',') {
      // A comma closes a group: one to three digits before the first, exactly three before each later one.
      if (sinceComma == 0 || sinceComma > 3 || (digits > sinceComma && sinceComma != 3)) return -1;
      sinceComma = 0;
      continue;
    }
    // Fifteen digits at most keep q far from overflowing 64 bits.
    if (c < '0' || c > '9' || ++digits > 15) return -1;
    ++sinceComma;
    q = q * 10 + (c - '0');
  }
  if (grouped && sinceComma != 3) return -1;  // the last group holds three digits
  return q;
}

// A code shorter than the prefix simply compares unequal and gets two decimals.
int CodePriceDecimals(const std::string& code) {
  return code.compare(0, 2, "51") == 0 || code.compare(0, 3, "159") == 0 ? 3 : 2;
}

bool CodePasteText(const std::string& text, int selStart, int selEnd, const std::string& pasted, int limit,
                   std::string* taken) {
  const char* blanks = " \t\r\n";
  const size_t from = pasted.find_first_not_of(blanks);
  if (from == std::string::npos) return false;
  const std::string code = pasted.substr(from, pasted.find_last_not_of(blanks) - from + 1);
  for (unsigned char c : code)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  const int size = static_cast<int>(text.size());
  // The selection may come reversed or reach past the text, so both ends are ordered and clamped
  // before b - a is used as the length being replaced.
  const int a = std::max(0, std::min(std::min(selStart, selEnd), size));
  const int b = std::max(0, std::min(std::max(selStart, selEnd), size));
  // Selected text makes room: six characters all selected, with six pasted, give 6 - 6 + 6 = 6 and
  // fit a limit of 6. A limit of 0 or less means none.
  if (limit > 0 && size - (b - a) + static_cast<long long>(code.size()) > limit) return false;
  if (taken) *taken = code;
  return true;
}

// Direction 12 needs a round lot although its label is a sale; 2 and 14 do not.
bool NeedsRoundLot(int direction) { return direction == 1 || direction == 11 || direction == 12 || direction == 13; }

LimitResult CheckLimitPrice(const std::string& code, int64_t price, const CKRDCM_struStockMarketData* s,
                            std::string* text) {
  if (!s) return kLimitOk;
  const int64_t up = s->nUpperLimit, down = s->nLowerLimit;
  // A bound of 0 or less is missing data and is skipped; a price equal to the bound passes.
  if (up > 0 && price > up) {
    // The small addend makes a half round up at three decimals: 94995 shows as 9.500.
    if (text)
      *text = Format("证券代码:%s 委托价格[%.3f]大于涨停价[%.3f]", code.c_str(), price / 10000.0 + 0.000005,
                     up / 10000.0 + 0.000005);
    return kAboveLimitUp;
  }
  if (down > 0 && price < down) {
    if (text)
      *text = Format("证券代码:%s 委托价格[%.3f]小于跌停价[%.3f]", code.c_str(), price / 10000.0 + 0.000005,
                     down / 10000.0 + 0.000005);
    return kBelowLimitDown;
  }
  return kLimitOk;
}

// ---- log lines ----------------------------------------------------------------------------------------------

const char* MarketPriceName(int priceType) {
  static const char* const kNames[] = {"对方最优价格",   "本方最优价格",   "即时成交剩余撤销",
                                       "最优五档剩余撤销", "全额成交或撤销", "最优五档剩余转限价"};
  // The table starts at type 2, so the range test must come before the index.
  return priceType >= 2 && priceType <= 7 ? kNames[priceType - 2] : "";
}

std::string OrderSentLine(const CKRStockReqFun0200& row) {
  CKRStockReqFun0200 limit = row;  // the line with the price, whatever the row's type
  limit.nPriceType = 1;
  return OrderSentLineOfType(limit);
}

std::string OrderAnswerLine(const CKRStockAnsFun0200& r) {
  const std::string error = Text(r.szErrText), code = Text(r.szSecCode), number = Text(r.szOrderNo);
  const char* market = MarketText(r.nMarket);
  // A row is judged by its result code: servers put a text beside an accepted order too.
  if (r.nResult != 0) return Format("委托失败,代码:%s,市场:%s,%s ", code.c_str(), market, error.c_str());
  // Only 1 and 2 are named here; other trade types leave the side blank but still get a line.
  const char* side = r.nTradeType == 1 ? "买入" : r.nTradeType == 2 ? "卖出" : "";
  const long long qty = static_cast<long long>(r.llQuantity);
  // The two success lines differ in their comma and spaces, and the tests compare them byte for
  // byte.
  if (r.nPriceType == 1)
    return Format("股票委托成功，合同号:%s %s,代码:%s,市场:%s,数量:%lld,价格:%.4f ", number.c_str(), side, code.c_str(),
                  market, qty, r.llPrice / 10000.0);
  if (r.nPriceType >= 2 && r.nPriceType <= 7)  // the names of types 2 and 5 end with a space in this line
    return Format("股票委托成功,合同号:%s %s ,代码:%s,市场:%s,数量:%lld,市价:%s%s", number.c_str(), side, code.c_str(),
                  market, qty, MarketPriceName(r.nPriceType), r.nPriceType == 2 || r.nPriceType == 5 ? " " : "");
  return std::string();
}

std::string ErrorLine(const char* function, int line, const std::string& text) {
  return KrErrorLine(function, line, text);
}

// ---- the rapid pad's figures --------------------------------------------------------------------------------

const int kDirections[6] = {1, 2, 11, 12, 13, 14};

const char* DirectionLabel(int direction) {
  switch (direction) {
    case 1: return "普通买入";
    case 2: return "普通卖出";
    case 11: return "融资买入";
    case 12: return "融劵卖出";
    case 13: return "买劵还劵";
    case 14: return "卖劵还款";
    default: return "";
  }
}

// Picks which way DefaultAmount reads the position; 0 marks an unknown direction, which it
// refuses.
int AmountRule(int direction) {
  if (direction == 1 || direction == 11 || direction == 13) return 1;
  if (direction == 2 || direction == 12 || direction == 14) return 2;
  return 0;
}

HeldPosition PositionOf(const char* rows, int count, const std::string& code) {
  HeldPosition p;
  if (code.empty()) return p;
  for (int i = 0; rows && i < count; ++i) {
    CKRStockAnsFun0302 r;
    std::memcpy(&r, rows + static_cast<size_t>(i) * kPositionRowSize, sizeof r);
    // Only six characters count, so a row with "600000XX" answers for "600000".
    if (std::strncmp(r.szSecCode, code.c_str(), 6) == 0) {
      p.found = true;
      p.held = r.llShareBalance;
      p.sellable = r.llSellable;
      return p;
    }
  }
  return p;
}

bool DefaultAmount(int direction, const HeldPosition& pos, int64_t saved, int64_t* amount) {
  const int rule = AmountRule(direction);
  if (!rule || !amount) return false;
  // Server quantities: their difference wraps rather than overflow.
  const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(pos.held) - static_cast<uint64_t>(pos.sellable));
  if (rule == 1) {
    // Rule 1 applies when sellable exceeds held: a gap of 250 gives 200, and 37 is raised to 100.
    // INT64_MIN is left out because negating it would overflow.
    if (pos.found && d < 0 && d != INT64_MIN) {
      const int64_t m = -d;
      *amount = m % 100 == 0 ? m : m <= 100 ? 100 : m - m % 100;
    } else {
      *amount = saved;
    }
  } else {
    // Rule 2 takes held less sellable: 350 gives 300, while 37 is under a lot and falls back to
    // the saved amount. A gap of 0 divides evenly, so the amount is 0 and not the saved one.
    if (pos.found && d >= 0) {
      const int64_t m = d;
      *amount = m % 100 == 0 ? m : m <= 100 ? saved : m - m % 100;
    } else {
      *amount = saved;
    }
  }
  return true;
}

std::string AmountText(int64_t amount) { return Format("%lld", static_cast<long long>(amount)); }

int SnapshotDecimals(const CKRDCM_struStockMarketData& s) {
  // Missing decimals show as three, and more than six are cut to six.
  return s.nDecimals <= 0 ? 3 : std::min<int>(s.nDecimals, 6);
}

std::string PriceText(int64_t units, int decimals) { return Format("%.*f", decimals, units / 10000.0); }

int64_t BasePrice(const CKRDCM_struStockMarketData& s, int kind) {
  if (kind == 0) return s.nUpperLimit;
  // Kinds run down the price ladder: 1 reads the fifth ask (index 4) and 5 the first (index 0),
  // then 7 to 11 read bids from index 0 to 4.
  if (kind >= 1 && kind <= 5) return s.arrnAskPrice[5 - kind];
  if (kind == 6) return s.nLastPrice;
  if (kind >= 7 && kind <= 11) return s.arrnBidPrice[kind - 7];
  if (kind == 12) return s.nLowerLimit;
  return 0;
}

int OffsetTicks(int kind) {
  static const int kTicks[] = {20, 10, 5, 2, 1, 0, -1, -2, -5, -10, -20};
  // Index 5 is no offset, and a kind outside the table also moves the price by nothing.
  return kind >= 0 && kind <= 10 ? kTicks[kind] : 0;
}

std::string KeyPriceText(const CKRDCM_struStockMarketData& s, int baseKind, int offsetKind) {
  const int64_t base = BasePrice(s, baseKind);
  // From 105000, offset kind 3 (two ticks) gives 105200 with two decimals and 105020 otherwise.
  const int64_t units = base + OffsetTicks(offsetKind) * (s.nDecimals == 2 ? 100 : 10);  // 0.01 or 0.001 a tick
  // No price to start from (an empty level, or a snapshot zeroed by a market reset), or an offset that takes
  // the price to zero or below: the key has no price.
  if (base <= 0 || units <= 0) return std::string();
  // Half a unit is added so that a half rounds up: 105050 at two decimals shows as 10.51.
  return Format("%.*f", SnapshotDecimals(s), units / 10000.0 + 0.00005);
}

std::string ChangeText(int64_t last, int64_t preClose) {
  if (last == 0 || preClose == 0) return "-";
  const double x = (double)(last - preClose) * 100.0 / (double)preClose;
  // A change too small to matter shows as none: 1 unit on 100000000 is 0.000001 percent.
  if (x > -0.00001 && x < 0.00001) return "-";
  return Format("%.2f%%", x);
}

// ---- the stock grid -----------------------------------------------------------------------------------------

std::vector<GridMenuItem> StockGridMenu(int kind) {
  // Each kind has its own refresh id, so the id alone tells which grid asked.
  switch (kind) {
    case 1:
      return {{32500, "复制"}, {32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}, {32504, "追单"}, {32505, "全追"}};
    case 2: return {{32506, "刷新"}};
    case 3: return {{32507, "刷新"}};
    case 4: return {{32508, "刷新"}};
    default: return {};
  }
}

std::string StockGridCopyText(const std::vector<std::vector<std::string>>& rows, int fixedRows) {
  std::string s;
  if (rows.empty()) return s;
  for (const std::string& c : rows[0]) s += c + "\t";
  s += "\r\n";
  // The first row is always copied as the heading, so the data starts at row 1 at the earliest;
  // further fixed rows are left out.
  for (size_t r = static_cast<size_t>(std::max(fixedRows, 1)); r < rows.size(); ++r) {
    // The last cell gets a tab too, so an empty last column still shows in the copy.
    for (const std::string& c : rows[r]) s += c + "\t";
    s += "\r\n";
  }
  return s;
}

}  // namespace krstock
