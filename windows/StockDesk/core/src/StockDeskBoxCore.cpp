// The stock trade window's frame and order box rules.
#include "KrStockDeskBoxCore.h"
#include "KrFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrStockDeskCore.h"
#include "KrStockTradeLines.h"
#include "KrStockKitCore.h"

namespace krstockdesk {

namespace {
// A source's label sits at 11 - source: sell level 5 is at 6, 最新 (source 0) at 11, buy level 5 at
// 16. The order is fixed by that formula, so an entry cannot move alone.
const char* const kSourceLabels[23] = {"涨停价", "卖10", "卖9", "卖8", "卖7", "卖6", "卖5", "卖4",
                                       "卖3",    "卖2",  "卖1", "最新", "买1", "买2", "买3", "买4",
                                       "买5",    "买6",  "买7", "买8",  "买9", "买10", "跌停价"};
}  // namespace

// Three columns side by side: for left 0 and right 1000 the board covers 5 to 225, the box 225 to
// 500 and the query part 500 to 993. Only the query part grows with the window. The fixed offsets
// depend on each other, so a wider board also moves the other two.
FrameLayout FrameLayoutOf(int left, int top, int right, int bottom) {
  FrameLayout f;
  const int height = bottom - top - 5;
  f.query = Place{left + 500, top, right - left - 507, height};
  f.board = Place{left + 5, top, 220, height};
  f.box = Place{left + 225, top, 275, height};
  return f;
}

const char* PriceSourceLabel(int source) {
  return source >= -11 && source <= 11 ? kSourceLabels[11 - source] : "";
}

// Maps a price source to the index PriceFromSnapshot reads: sell levels 1 to 10 become 0 to 9, buy
// levels -1 to -10 become 10 to 19, and the last and limit prices get 1002, 1000 and 1001. An
// unknown source gives -1, which PriceFromSnapshot turns into price 0.
int SnapshotIndexOfSource(int source) {
  if (source == kSourceLast) return 1002;
  if (source == kSourceLimitUp) return 1000;
  if (source == kSourceLimitDown) return 1001;
  if (source >= 1 && source <= 10) return source - 1;
  if (source >= -10 && source <= -1) return -source + 9;
  return -1;
}

// Two id ranges exist because the five-level and the ten-level menu are numbered apart. In the
// short one 32778 gives 5 (卖5), 32783 gives 0 and 32784 gives -1 (买1).
int PriceSourceOfCommand(unsigned id) {
  if (id >= 32777 && id <= 32789) {  // 涨停价, 卖5 .. 卖1, 最新, 买1 .. 买5, 跌停价
    const int off = static_cast<int>(id - 32777);
    return off == 0 ? kSourceLimitUp : off == 12 ? kSourceLimitDown : 6 - off;
  }
  // The long range follows the label table directly: 32807 gives 11 and 32829 gives -11.
  if (id >= 32807 && id <= 32829) return 11 - static_cast<int>(id - 32807);
  return kNoSource;
}

// Each caption is derived from the command's own source, so what an entry says and what
// PriceSourceOfCommand later returns for its id cannot drift apart.
std::vector<SourceItem> PriceSourceMenu(bool tenLevels) {
  std::vector<SourceItem> v;
  if (tenLevels) {
    for (unsigned id = 32807; id <= 32829; ++id) v.push_back({id, PriceSourceLabel(PriceSourceOfCommand(id))});
  } else {
    for (unsigned id = 32777; id <= 32789; ++id) v.push_back({id, PriceSourceLabel(PriceSourceOfCommand(id))});
  }
  return v;
}

int64_t PriceFromSnapshot(int index, const CKRDCM_struStockMarketData& s) {
  // Going through uint32_t before widening keeps a price with the top bit set positive. Without a
  // last price the previous close stands in.
  const int64_t last = s.nLastPrice != 0 ? static_cast<uint32_t>(s.nLastPrice) : static_cast<uint32_t>(s.nPreClose);
  int64_t p = 0;
  if (index >= 0 && index <= 9) {
    // An empty level falls back towards level 1: for index 4 with zeros at levels 4 and 3, the
    // price at level 2 is used. Only when all nearer levels are empty does the last price apply.
    for (int level = index; level >= 0 && p == 0; --level) p = s.arrnAskPrice[level];
    if (p == 0) p = last;
  } else if (index >= 10 && index <= 19) {
    for (int level = index - 10; level >= 0 && p == 0; --level) p = s.arrnBidPrice[level];
    if (p == 0) p = last;
  } else if (index == 1000) {
    p = s.nUpperLimit != 0 ? static_cast<uint32_t>(s.nUpperLimit) : static_cast<uint32_t>(s.nLastPrice);
  } else if (index == 1001) {
    p = s.nLowerLimit != 0 ? static_cast<uint32_t>(s.nLowerLimit) : static_cast<uint32_t>(s.nLastPrice);
  } else if (index == 1002) {
    p = static_cast<uint32_t>(s.nLastPrice);
  } else {
    return 0;
  }
  const int64_t up = static_cast<uint32_t>(s.nUpperLimit), down = static_cast<uint32_t>(s.nLowerLimit);
  // A limit of 0 means no limit is known and is skipped. Otherwise the result is held to the
  // limits: 105000 with an upper limit of 102000 gives 102000.
  if (up != 0 && p > up) return up;
  if (down != 0 && p < down) return down;
  return p;
}

std::string BoxPriceText(int64_t price, int decimals) {
  // Prices are whole units of 1/10000. The tiny addend lifts a half that binary floating point
  // stores slightly too low, so 123450 shows as 12.35 with two decimals; it is far below one unit
  // and changes nothing else.
  return KrFormat(decimals == 2 ? "%.2f" : "%.3f", price / 10000.0 + 0.00000005);
}

BoardClick BoardClickOf(int index, bool tenLevels) {
  BoardClick c;
  if (index < 0) return c;
  c.taken = true;
  c.index = index;
  if (index <= 9) {
    c.source = index + 1;
    // With five levels shown, a deeper click counts as level 5, and the index is then recomputed
    // from the source: index 7 becomes source 5 and index 4, index 16 becomes source -5 and index
    // 14.
    if (!tenLevels && c.source > 5) c.source = 5;
    c.index = c.source - 1;  // the price of the level the label names
    c.label = KrFormat("卖%d", c.source);
  } else if (index <= 19) {
    c.source = 9 - index;
    if (!tenLevels && c.source < -5) c.source = -5;
    c.index = -c.source + 9;
    c.label = KrFormat("买%d", -c.source);
  } else if (index == 1002) {
    c.source = kSourceLast;
    c.label = "最新价";
  }
  return c;
}

std::string SpinPrice(const std::string& text, int decimals, int delta) {
  // The text read exactly (to four decimals; anything else counts as no price), stepped in price units.
  const int64_t step = decimals == 3 ? 10 : 100;
  const int64_t units = krstock::OrderPrice(text, 4);
  // A positive delta lowers the price: "10.05" with two decimals and delta -1 is 100500 + 100,
  // shown as 10.06. The result never goes below one step.
  int64_t v = units - static_cast<int64_t>(delta) * step;
  if (v < step) v = step;
  return BoxPriceText(v, decimals == 3 ? 3 : 2);
}

int CodeDecimals(const std::string& code) { return krstock::CodePriceDecimals(code); }

int64_t BuyableQuantity(const char* rows, int count, int64_t price) {
  if (!rows || price == 0) return 0;
  for (int i = 0; i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * 98;
    // The first row with '0' at byte 40 decides alone; later rows are not added to it.
    if (r[40] != '0') continue;
    double funds;
    // The double starts at byte 42 of a packed row, so it is copied out instead of read through a
    // cast pointer.
    std::memcpy(&funds, r + 42, sizeof funds);
    // Written as a negation so that a NaN also ends here with 0.
    if (!(funds > 0)) return 0;
    // The price is in 1/10000, hence the factor: funds of 10000.00 at 125000 (12.50) buy 800. The
    // result is cut to a whole number, not to a lot size.
    const double q = funds * 10000.0 / static_cast<double>(price);
    // Converting a double beyond the int64_t range is undefined, so such a quotient is capped
    // before the cast.
    return q >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(q);
  }
  return 0;
}

std::vector<int64_t> SplitQuantity(int64_t quantity) {
  const int64_t kRow = kBoxRowQuantity;
  std::vector<int64_t> v;
  // An empty result means the quantity was refused; BoxOrderRows then returns no rows.
  if (!krstock::SplitWithinBound(quantity, kRow)) return v;
  if (quantity <= kRow) {
    v.push_back(quantity);
    return v;
  }
  // Full rows come first and the remainder last, so the parts add up to the quantity: two and a
  // half times kBoxRowQuantity gives two full rows and one half row.
  v.assign(static_cast<size_t>(quantity / kRow), kRow);
  if (quantity % kRow) v.push_back(quantity % kRow);
  return v;
}

const char* PriceTypeText(int type) {
  return type == 1 ? "限价" : krstock::MarketPriceName(type);
}

std::vector<std::string> MarketOrderList(int kind) {
  std::vector<std::string> v;
  if (kind == 0)
    for (int t = 2; t <= 6; ++t) v.push_back(PriceTypeText(t));
  if (kind == 1) v = {PriceTypeText(5), PriceTypeText(7)};
  return v;
}

// The inverse of MarketOrderList: an index must yield the type whose name stands at that place, so
// both change together. Kind 0 maps index 3 to type 5, kind 1 maps index 1 to type 7; 0 means no
// type.
int MarketOrderType(int kind, int index) {
  if (kind == 0 && index >= 0 && index <= 4) return index + 2;
  if (kind == 1 && (index == 0 || index == 1)) return index == 0 ? 5 : 7;
  return 0;
}

Confirmation ConfirmationOf(int side, bool limit, const std::string& code, int64_t quantity, int64_t price,
                            int decimals, int priceType) {
  // %lld expects a long long, while int64_t is plain long on some platforms.
  const long long q = (long long)quantity;
  Confirmation c;
  const bool buy = side == 1;
  if (limit) {
    c.title = buy ? "普通买入" : "普通卖出";
    c.text = KrFormat(decimals == 3 ? "%s:%s\r\n%s:%lld股\r\n委托价格:%.3f元\r\n\r\n确定是否下单?"
                                  : "%s:%s\r\n%s:%lld股\r\n委托价格:%.2f元\r\n\r\n确定是否下单?",
                    c.title.c_str(), code.c_str(), buy ? "买入数量" : "卖出数量", q, price / 10000.0 + 0.00000005);
  } else {
    c.title = buy ? "市价买入" : "市价卖出";
    c.text = KrFormat("%s:%s\r\n%s:%lld股\r\n市价方式:", c.title.c_str(), code.c_str(), buy ? "买入数量" : "卖出数量", q) +
             PriceTypeText(priceType) + "\r\n\r\n确定是否下单?";
  }
  return c;
}

Confirmation ConfirmationOfRows(const std::vector<CKRStockReqFun0200>& rows, int decimals) {
  if (rows.empty()) return Confirmation();
  const CKRStockReqFun0200& r = rows[0];
  int64_t quantity = 0;
  // The rows are parts of one order, so the user confirms their total, not the first part.
  for (const CKRStockReqFun0200& row : rows) quantity += row.llQuantity;
  const std::string code(r.szSecCode, strnlen(r.szSecCode, sizeof r.szSecCode));
  Confirmation c = ConfirmationOf(r.nTradeType, r.nPriceType == 1, code, quantity, r.llPrice, decimals, r.nPriceType);
  if (rows.size() > 1) {
    // The split note goes before the last blank line, directly above the question. ConfirmationOf
    // has to keep that blank line for the note to appear.
    const size_t question = c.text.rfind("\r\n\r\n");
    if (question != std::string::npos) c.text.insert(question, KrFormat("\r\n拆分为%d笔委托", int(rows.size())));
  }
  return c;
}

int64_t BoxPrice(const std::string& text, int decimals, std::string* refusal) {
  if (refusal) refusal->clear();
  // Empty text also gives 0 but leaves the refusal empty, which lets a caller tell "nothing
  // entered" from "wrong price".
  if (text.empty()) return 0;
  const int64_t price = krstock::OrderPrice(text, decimals);
  if (price > 0) return price;
  if (refusal) {
    // A plain number with more decimals than the code's is named as such; anything else is no price.
    const size_t point = text.find('.');
    const bool plain = text.find_first_not_of("0123456789.") == std::string::npos && point != std::string::npos &&
                       text.find('.', point + 1) == std::string::npos;
    // "12.345" for a two-decimal code has 6 - 2 - 1 = 3 decimals and gets the precision message.
    if (plain && int(text.size() - point - 1) > decimals)
      *refusal = KrFormat("委托价格[%s]超出该证券的价格精度(%d位小数),请重新输入", text.c_str(), decimals);
    else
      *refusal = "请输入正确的委托价格";
  }
  return 0;
}

std::string LimitRefusal(int64_t price, int64_t up, int64_t down, int decimals) {
  const char* f = decimals == 3 ? "%.3f" : "%.2f";
  auto text = [&](int64_t v) { return KrFormat(f, v / 10000.0 + 0.00005); };
  // A price equal to a limit passes, a limit of 0 or less is not checked, and an empty result
  // means no objection.
  if (up > 0 && price > up) return "委托价格[" + text(price) + "]大于涨停价[" + text(up) + "]";
  if (down > 0 && price < down) return "委托价格[" + text(price) + "]小于跌停价[" + text(down) + "]";
  return std::string();
}

std::vector<CKRStockReqFun0200> BoxOrderRows(const krstock::OrderFields& fields, const char* login220,
                                             const char* holderRow, const std::string& reference) {
  std::vector<CKRStockReqFun0200> rows;
  CKRStockReqFun0200 row;
  if (!holderRow || fields.quantity <= 0 || !krstock::FillOrderRow(fields, login220, holderRow, &row)) return rows;
  // Each text of the shareholder row up to its end, in the field of the login block at the same place.
  const size_t at[3][2] = {{0, 8}, {8, 16}, {24, 16}};
  for (const auto& f : at) {
    // Clearing the field first keeps the tail of a longer login text from surviving behind a
    // shorter one.
    std::memset(row.Common + f[0], 0, f[1]);
    std::memcpy(row.Common + f[0], holderRow + f[0], strnlen(holderRow + f[0], f[1]));
  }
  std::memset(row.szBatchNo, 0, sizeof row.szBatchNo);
  // One byte is held back so the reference, cut if need be, still ends with a zero.
  std::memcpy(row.szBatchNo, reference.data(), std::min(reference.size(), sizeof row.szBatchNo - 1));
  // The filled row serves as a template: the parts differ only in quantity and share one
  // reference.
  for (int64_t q : SplitQuantity(fields.quantity)) {
    row.llQuantity = q;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace krstockdesk
