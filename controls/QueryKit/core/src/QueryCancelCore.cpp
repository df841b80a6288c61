// The cancellable-order pane's rules without windows. See KrQueryCancelCore.h.
#include "KrQueryCancelCore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "KrQueryKitCore.h"

namespace krquery {

namespace {

// vsnprintf returns the length the whole text would need, so the result is cut to the 511 bytes
// that fit in buf. A format error gives an empty string.
std::string Printf(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return n <= 0 ? std::string() : std::string(buf, (size_t)std::min(n, (int)sizeof buf - 1));
}

// Text fields compared as texts (up to their first zero, within their size).
int CompareField(const char* a, size_t an, const char* b, size_t bn) {
  // A field may fill its whole size without a closing zero, hence strnlen. When the shared part is
  // equal the shorter text sorts first, so "12" comes before "123".
  const size_t la = strnlen(a, an), lb = strnlen(b, bn);
  const int c = std::memcmp(a, b, std::min(la, lb));
  if (c != 0) return c;
  return la < lb ? -1 : la > lb ? 1 : 0;
}

template <size_t N, size_t M>
bool SameField(const char (&a)[N], const char (&b)[M]) {
  return CompareField(a, N, b, M) == 0;
}

// Copies raw bytes and adds no closing zero, nor does it clear the rest of the target. The callers
// zero the target structure first.
template <size_t N>
void CopyField(char (&to)[N], const char* from, size_t n) {
  std::memcpy(to, from, std::min(N, n));
}

// The first level price above 0 from level (1-based) down to level 1; 0 when none.
int64_t LevelDown(const uint32_t (&prices)[5], int level) {
  // An empty level holds 0 and is skipped towards level 1: with prices {100, 101, 0, 0, 0}, level
  // 3 gives 101.
  for (int l = level; l >= 1; --l)
    if (prices[l - 1] > 0) return (int64_t)prices[l - 1];
  return 0;
}

// The result can still be 0 when neither price is set, so callers have to check it.
int64_t LastOrClose(const KRMD_struOptionSnapshot& s) {
  return s.nLastPrice > 0 ? (int64_t)s.nLastPrice : (int64_t)s.nRefPrice;
}

// Matches the snapshot's trade code against both the trade code and the option code of a basic
// record. The market must agree too; the record's market is worked out from its underlying by
// BasicInfoMarket, and the first match wins.
const KRMD_struOptionBasicInfo* BasicOfSnapshot(const KRMD_struOptionSnapshot& s, const KRMD_struOptionBasicInfo* basics,
                                                int count) {
  for (int i = 0; basics && i < count; ++i) {
    const KRMD_struOptionBasicInfo& b = basics[i];
    const bool code = SameField(b.szTradeCode, s.szTradeCode) || CompareField(b.szOptionCode, sizeof b.szOptionCode,
                                                                               s.szTradeCode, sizeof s.szTradeCode) == 0;
    if (code && BasicInfoMarket(b) == s.nExchange) return &b;
  }
  return nullptr;
}

}  // namespace

// ---- the strip --------------------------------------------------------------------------------------------

const std::vector<StripItem>& StripKinds() {
  // The position in this list is the item number that StripKindChanged receives, so reordering the
  // entries changes which price type an item selects.
  static const std::vector<StripItem> v = {{"限价", 1}, {"限价FOK", 9}, {"市价", 4}};
  return v;
}

const std::vector<StripItem>& StripLimitChoices() {
  // The codes are those PriceChoice reads: 0 to 4 for sell levels 1 to 5, 10 to 14 for buy levels
  // 1 to 5, 1000 and 1001 for the upper and lower limit, 1002 for the last price. A new code needs
  // a branch there as well.
  static const std::vector<StripItem> v = {{"涨停价", 1000}, {"卖5", 4},  {"卖4", 3},  {"卖3", 2},  {"卖2", 1},
                                           {"卖1", 0},       {"最新价", 1002}, {"买1", 10}, {"买2", 11}, {"买3", 12},
                                           {"买4", 13},      {"买5", 14}, {"跌停价", 1001}};
  return v;
}

const std::vector<StripItem>& StripMarketChoices() {
  static const std::vector<StripItem> v = {{"FAK", 4}, {"FOK", 6}, {"GFD", 8}};
  return v;
}

// market and select are set even for an item out of range; s is then left as it was.
void StripKindChanged(StripPrice& s, int kindItem, bool& market, int& select) {
  market = kindItem == kStripKindMarket;
  select = market ? 0 : kStripLimitChoiceAtStart;
  if (kindItem < 0 || kindItem >= (int)StripKinds().size()) return;
  if (market) {
    // The market kind starts at the first market choice, in step with select = 0.
    s.priceType = StripMarketChoices()[0].code;
  } else {
    s.priceType = StripKinds()[(size_t)kindItem].code;
    // Picking a limit kind puts the choice back to the last price, whatever was chosen before.
    s.choice = 1002;
  }
}

// Under the market kind the second list changes the price type and leaves the choice alone; under
// a limit kind it changes the choice and leaves the price type alone. An item out of range changes
// nothing.
void StripChoiceChanged(StripPrice& s, int kindItem, int choiceItem) {
  if (kindItem == kStripKindMarket) {
    if (choiceItem >= 0 && choiceItem < (int)StripMarketChoices().size())
      s.priceType = StripMarketChoices()[(size_t)choiceItem].code;
  } else if (choiceItem >= 0 && choiceItem < (int)StripLimitChoices().size()) {
    s.choice = StripLimitChoices()[(size_t)choiceItem].code;
  }
}

// ---- prices, codes and markets ------------------------------------------------------------------------------

int MarketOfExchange(int exchange) { return krquery::MarketTypeOf(exchange); }

int BasicInfoMarket(const KRMD_struOptionBasicInfo& b) {
  // The two results are quote markets, as in the option code table; whatever is not a Shanghai
  // underlying counts as 7.
  return krquery::ShanghaiUnderlying(b.szUnderlyingCode, sizeof b.szUnderlyingCode) ? 6 : 7;
}

const CKRDCM_struOptionMarketCode* FindOptionCode(const CKRDCM_struOptionMarketCode* codes, int count,
                                                  const char* contract, int market) {
  // contract is read up to its first zero or 16 characters, so both a zero-ended string and a full
  // 16-character field without a zero will do.
  if (!contract) return nullptr;
  for (int i = 0; codes && i < count; ++i)
    if (codes[i].nMarket == market && CompareField(codes[i].szOptionCode, sizeof codes[i].szOptionCode, contract, 16) == 0)
      return &codes[i];
  return nullptr;
}

// Searches by contract code alone, without the market, and returns a pointer into the caller's
// array, valid as long as that array is.
const KRMD_struOptionBasicInfo* FindBasicInfo(const KRMD_struOptionBasicInfo* basics, int count, const char* contract) {
  if (!contract) return nullptr;
  for (int i = 0; basics && i < count; ++i)
    if (CompareField(basics[i].szOptionCode, sizeof basics[i].szOptionCode, contract, 16) == 0) return &basics[i];
  return nullptr;
}

int PriceDecimals(const KRMD_struOptionBasicInfo* basic) {
  // Without basic information four decimals are assumed, so no digit of a price in 1/10000 yuan is
  // lost.
  if (!basic) return 4;
  return krquery::FourDecimalKind(basic->szUnderlyingType) ? 4 : 3;
}

int64_t PriceChoice(const KRMD_struOptionSnapshot& snap, int choice, const KRMD_struOptionBasicInfo* basics,
                    int basicCount) {
  int64_t price = 0;
  if (choice >= 0 && choice <= 4) {
    // Choices count from 0 and levels from 1: choice 2 starts at sell level 3 and moves towards
    // level 1 until it finds a price.
    price = LevelDown(snap.arrnSide2Price, choice + 1);
    if (price <= 0) price = LastOrClose(snap);
  } else if (choice >= 10 && choice <= 14) {
    // Choice 10 is buy level 1, so 12 - 9 starts at level 3.
    price = LevelDown(snap.arrnSide1Price, choice - 9);
    if (price <= 0) price = LastOrClose(snap);
  } else if (choice == 1000 || choice == 1001) {
    const KRMD_struOptionBasicInfo* b = BasicOfSnapshot(snap, basics, basicCount);
    // A missing basic record and a limit of 0 are treated alike: both fall back to the last price.
    const uint32_t limit = !b ? 0 : choice == 1000 ? b->nHighLimitPrice : b->nLowLimitPrice;
    price = limit > 0 ? (int64_t)limit : LastOrClose(snap);
  } else if (choice == 1002) {
    price = LastOrClose(snap);
  }
  // Last resort, also reached by a choice that no branch knows. It may be 0, which TakeCandidate
  // and PriceNow turn into a drop for limit kinds.
  return price > 0 ? price : (int64_t)snap.nRefPrice;
}

// ---- cancel rows --------------------------------------------------------------------------------------------

bool MakeCancelRow(const CKROptionAnsFun0304& order, const char* loginBlock220, const char* accounts, int accountCount,
                   CKROptionReqFun0201& out) {
  const char* acc = MatchAccount(accounts, accountCount, order.nMarket);
  // Fails before anything is written, so out keeps its content when no account fits the order's
  // market.
  if (!acc || !loginBlock220) return false;
  CKROptionReqFun0201& r = out;
  // The order of the copies matters: the login block fills the whole common part, then the first
  // 40 bytes are replaced by those of the account that matches the market. Swapped, the login's
  // own account would stay in the request.
  std::memcpy(r.Common, loginBlock220, sizeof r.Common);
  std::memcpy(r.Common + 0, acc + 0, 8);
  std::memcpy(r.Common + 8, acc + 8, 16);
  std::memcpy(r.Common + 24, acc + 24, 16);
  r.nMarket = order.nMarket;
  std::memcpy(r.szHolderAccount, order.szHolderAccount, sizeof r.szHolderAccount);
  // An order without a seat takes the one at offset 84 of the account record.
  std::memcpy(r.szSeat, order.szSeat[0] ? order.szSeat : acc + 84, sizeof r.szSeat);
  std::memcpy(r.szContractCode, order.szContractCode, sizeof r.szContractCode);
  std::memcpy(r.szOrderNo, order.szOrderNo, sizeof r.szOrderNo);
  std::memcpy(r.szDeclareNo, order.szDeclareNo, sizeof r.szDeclareNo);
  std::memcpy(r.szBatchNo, order.szBatchNo, sizeof r.szBatchNo);
  r.nTradeType = order.nTradeType;
  r.cOpenClose = order.cOpenClose;
  r.cCovered = order.cCovered;
  r.nPriceType = order.nPriceType;
  r.nOrderDate = order.nOrderDate;
  r.nOrderTime = order.nOrderTime;
  // This is the full ordered quantity, not the rest still open; the filled part travels beside it
  // and CancelLogLine takes the difference.
  r.llQuantity = order.llOrderQty;
  r.llPrice = order.llOrderPrice;
  r.llFilledQuantity = order.llFilledQty;
  return true;
}

std::string CancelLogLine(const CKROptionReqFun0201& row, int decimals) {
  const std::string no = FieldText(row.szOrderNo, sizeof row.szOrderNo);
  const std::string code = FieldText(row.szContractCode, sizeof row.szContractCode);
  // Quantities from a server may be anything: the difference wraps rather than overflows.
  const long long q = (long long)((uint64_t)row.llQuantity - (uint64_t)row.llFilledQuantity);
  // Prices are in 1/10000 yuan: 12345 becomes 1.2345.
  const double price = (double)row.llPrice / 10000.0;
  return Printf(decimals == 3 ? "撤单:  合同号: %s 合约编码: %s 撤单数量: %lld张  委托价格: %.3f元"
                              : "撤单:  合同号: %s 合约编码: %s 撤单数量: %lld张  委托价格: %.4f元",
                no.c_str(), code.c_str(), q, price);
}

namespace {

// Packs up to 24 characters into three 64-bit words with the first character in the highest byte,
// so comparing the words as numbers gives the same order as comparing the text byte by byte. "12"
// gives 0x3132000000000000 and two zero words.
CancelNumberKey MakeKey(const char* text, size_t n, int index) {
  size_t length = 0;  // the text ends at its first zero
  while (length < n && length < 24 && text[length]) ++length;
  CancelNumberKey k;
  k.index = index;
  for (size_t i = 0; i < 3; ++i) {
    uint64_t v = 0;
    // Places past the end of the text count as zero, so bytes left behind a field's first zero
    // cannot make two equal numbers differ.
    for (size_t b = i * 8; b < i * 8 + 8; ++b) v = (v << 8) | (b < length ? (unsigned char)text[b] : 0u);
    k.w[i] = v;
  }
  return k;
}

}  // namespace

// Sorts the chosen numbers and the orders' numbers, then walks both lists once side by side
// instead of searching all orders for each number. Returns the count of rows in the requests that
// send accepted; the first refusal ends the work. With batchMax 3 and 7 rows it sends 3, 3 and 1
// and returns 7; if the second send fails it returns 3.
int BuildCancelBatches(const CKROptionAnsFun0304* orders, int orderCount, const std::vector<std::string>& chosen,
                       const char* loginBlock220, const char* accounts, int accountCount, int batchMax,
                       const std::function<bool(const CKROptionReqFun0201* rows, int count)>& send,
                       CancelBatchBuffers* buffers) {
  if (batchMax <= 0 || !send) return 0;
  CancelBatchBuffers own;
  // Buffers given by the caller keep their allocated room from call to call; without them the
  // local ones are used. Either way the contents are cleared before use.
  CancelBatchBuffers& work = buffers ? *buffers : own;
  // The chosen numbers in ascending text order (a number longer than the field names no order).
  std::vector<CancelNumberKey>& numbers = work.numbers;
  numbers.clear();
  numbers.reserve(chosen.size());
  for (const std::string& no : chosen)
    if (no.size() <= 24 && no.find('\0') == std::string::npos) numbers.push_back(MakeKey(no.data(), no.size(), 0));
  std::sort(numbers.begin(), numbers.end());
  // The orders' numbers in ascending text order, the first of equal numbers first, walked beside them.
  std::vector<CancelNumberKey>& keys = work.keys;
  keys.clear();
  keys.reserve(orders && orderCount > 0 ? (size_t)orderCount : 0);
  // The index leads from the sorted key back to its order, whose position the sort would otherwise
  // lose.
  for (int i = 0; orders && i < orderCount; ++i) keys.push_back(MakeKey(orders[i].szOrderNo, 24, i));
  std::sort(keys.begin(), keys.end());
  // The rows of one request: grows geometrically, emptied (its room kept) after each send.
  std::vector<CKROptionReqFun0201>& batch = work.rows;
  batch.clear();
  batch.reserve(std::min<size_t>((size_t)batchMax, numbers.size()));
  int sent = 0;
  size_t at = 0;
  for (size_t n = 0; n < numbers.size(); ++n) {
    // Sorting puts equal numbers next to each other, so a look at the previous one is enough.
    if (n > 0 && numbers[n].Same(numbers[n - 1])) continue;  // each number once
    while (at < keys.size() && keys[at] < numbers[n] && !keys[at].Same(numbers[n])) ++at;  // index ties aside
    // The remaining chosen numbers are at least as large, so none of them can match once the
    // orders have run out.
    if (at >= keys.size()) break;
    // No order has this number. The position in keys stays, since that key may match the next
    // number.
    if (!keys[at].Same(numbers[n])) continue;
    batch.emplace_back();
    if (!MakeCancelRow(orders[keys[at].index], loginBlock220, accounts, accountCount, batch.back())) {
      // The row was added before it was known to be usable; without the removal a half-made row
      // would be sent.
      batch.pop_back();
      continue;
    }
    if ((int)batch.size() == batchMax) {
      if (!send(batch.data(), (int)batch.size())) return sent;
      sent += (int)batch.size();
      batch.clear();
    }
  }
  // The last rows, fewer than batchMax, have not been sent by the loop.
  if (!batch.empty()) {
    if (!send(batch.data(), (int)batch.size())) return sent;
    sent += (int)batch.size();
  }
  return sent;
}

// ---- the re-order step --------------------------------------------------------------------------------------

namespace {

// One candidate row of the step (a fill or an order of the day), by the fields the step reads.
struct Candidate {
  // Both pointers lead into the caller's fill or order row and need not end in a zero, so they are
  // read with their sizes. A candidate must not outlive that row.
  const char* orderNo;  // 24 characters
  const char* contract;  // 16 characters
  int exchange, side;
  char openClose, covered;
  int64_t cancelled;
};

// The limit price of a candidate now, without waiting (ReorderSource::priceWithoutWaiting): 0 with the
// price, or why there is none.
int PriceNow(const Candidate& c, int market, const CKRDCM_struOptionMarketCode* code, const ReorderSource& src,
             int64_t& price) {
  price = 0;
  if (market != 6 && market != 7) return kDropNoMarket;
  // A contract missing from the code table can still be asked for, through a key that holds just
  // its code and market.
  CKRDCM_struOptionMarketCode key;
  std::memset(&key, 0, sizeof key);
  CopyField(key.szOptionCode, c.contract, sizeof key.szOptionCode);
  key.nMarket = market;
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  // A snapshot with an empty code counts as no answer, even when the call returned true.
  if (src.snapshot && src.snapshot(code ? *code : key, snap) && snap.szCode[0]) {
    price = PriceChoice(snap, src.choice, src.basics, src.basicCount);
  } else if (src.choice == 1000 || src.choice == 1001) {
    // The upper and lower limit can be had without a snapshot, but the lookup needs the trade
    // code, which comes from the code table entry.
    if (!code) return kDropNoCode;
    // The basic information of the code's trade code, as a snapshot of that contract would find it.
    std::memset(&snap, 0, sizeof snap);
    CopyField(snap.szTradeCode, code->szTradeCode, std::min(sizeof snap.szTradeCode, sizeof code->szTradeCode));
    snap.nExchange = market;
    const KRMD_struOptionBasicInfo* b = BasicOfSnapshot(snap, src.basics, src.basicCount);
    price = !b ? 0 : src.choice == 1000 ? (int64_t)b->nHighLimitPrice : (int64_t)b->nLowLimitPrice;
  }
  return price > 0 ? 0 : kDropNoPrice;
}

// Tries one candidate; true when its entry left the pending set (a row or a drop).
bool TakeCandidate(const Candidate& c, std::map<std::string, bool>& pending, const ReorderSource& src,
                   ReorderPlan& plan) {
  const std::string no = FieldText(c.orderNo, 24);
  auto it = pending.find(no);
  // Not waited for, or already settled by an earlier row of this pass.
  if (it == pending.end()) return false;
  const int market = MarketOfExchange(c.exchange);
  const CKRDCM_struOptionMarketCode* code = FindOptionCode(src.codes, src.codeCount, c.contract, market);
  // 1 and 9 are the codes of 限价 and 限价FOK in StripKinds; with other price types a missing price is
  // no reason to drop.
  const bool limit = src.priceType == 1 || src.priceType == 9;
  int64_t price = 0;
  int drop = 0;
  if (src.priceWithoutWaiting) {
    if (limit) drop = PriceNow(c, market, code, src, price);
  } else if (code) {
    KRMD_struOptionSnapshot snap;
    std::memset(&snap, 0, sizeof snap);
    // Returning before the erase keeps the number in pending, so a later call can try it again
    // once the snapshot is there.
    if (!src.snapshot || !src.snapshot(*code, snap)) return false;  // waits for the snapshot
    price = PriceChoice(snap, src.choice, src.basics, src.basicCount);
  }
  // From here the number is settled as a row or a drop and cannot be ordered twice. The iterator
  // is dead after this line; the number lives on in no.
  pending.erase(it);
  const std::string contract = FieldText(c.contract, 16);
  // Checked ahead of the price, so a candidate lacking both is reported as having no quantity.
  if (c.cancelled <= 0) {
    plan.dropped.push_back(ReorderDropped{no, contract, kDropNoQuantity, market});
    return true;
  }
  // Covers the path that waits for snapshots, where drop is still 0: a contract without a code
  // table entry, or a price that came out as 0.
  if (drop == 0 && limit && price <= 0) drop = kDropNoPrice;
  if (drop != 0) {
    plan.dropped.push_back(ReorderDropped{no, contract, drop, market});
    return true;
  }
  ReorderRow r;
  std::memset(&r.row, 0, sizeof r.row);
  CopyField(r.row.szContractCode, c.contract, 16);
  // The new order carries the exchange number of the old one, while market, the quote market,
  // serves the lookups and the drop entries.
  r.row.nMarket = c.exchange;
  r.row.nTradeType = c.side;
  r.row.cOpenClose = c.openClose;
  r.row.cCovered = c.covered;
  r.row.nPriceType = src.priceType;
  // Just the cancelled part is ordered again: of 10 with 3 filled and 7 cancelled, 7.
  r.row.llQuantity = c.cancelled;
  r.row.llPrice = price;
  r.orderNo = no;
  r.name = code ? FieldText(code->szName, sizeof code->szName) : std::string();
  r.decimals = PriceDecimals(FindBasicInfo(src.basics, src.basicCount, contract.c_str()));
  plan.rows.push_back(r);
  return true;
}

}  // namespace

// Works in three passes, each from the last row to the first: cancel fills, then cancelled orders,
// then orders that are filled or rejected. Settled numbers leave pending; what stays there is for
// the caller's next call.
ReorderPlan PlanReorders(std::map<std::string, bool>& pending, const ReorderSource& src) {
  ReorderPlan plan;
  bool started = false;
  for (int i = src.fillCount - 1; src.fills && i >= 0 && !pending.empty(); --i) {
    const CKROptionAnsFun0306& f = src.fills[i];
    const char* kinds = src.cancelFillKinds ? src.cancelFillKinds : "";
    // The zero status is ruled out first because strchr also finds the closing zero of kinds and
    // would accept it.
    if (!f.cFillStatus || !std::strchr(kinds, f.cFillStatus)) continue;
    const Candidate c{f.szOrderNo, f.szContractCode, f.nMarket, f.nTradeType, f.cOpenClose, f.cCovered,
                      f.llCancelledQty};
    // The |= still calls TakeCandidate when started is already true, so the remaining fills get
    // their turn.
    started |= TakeCandidate(c, pending, src, plan);
  }
  // The orders are a second source for the same cancels: they are read when no fill settled a
  // number, or when the source asks for both.
  if (!started || src.ordersAfterFills) {
    for (int i = src.orderCount - 1; src.orders && i >= 0 && !pending.empty(); --i) {
      const CKROptionAnsFun0303& o = src.orders[i];
      if (o.cOrderStatus != '6' && o.cOrderStatus != '5') continue;
      const Candidate c{o.szOrderNo, o.szContractCode, o.nMarket, o.nTradeType, o.cOpenClose, o.cCovered,
                        o.llCancelledQty};
      TakeCandidate(c, pending, src, plan);
    }
  }
  // Orders that will never be cancelled: filled, or rejected.
  for (int i = src.orderCount - 1; src.orders && i >= 0 && !pending.empty(); --i) {
    const CKROptionAnsFun0303& o = src.orders[i];
    const char s = o.cOrderStatus;
    if (s != '8' && s != '9' && s != 'b') continue;
    auto it = pending.find(FieldText(o.szOrderNo, sizeof o.szOrderNo));
    if (it == pending.end()) continue;
    // The entry copies the number out of the map, so it has to be made before the erase.
    plan.dropped.push_back(ReorderDropped{it->first, FieldText(o.szContractCode, sizeof o.szContractCode),
                                          s == '8' ? kDropFilled : kDropRejected});
    pending.erase(it);
  }
  return plan;
}

std::string ReorderDropLine(const ReorderDropped& d) {
  // A reason not listed below leaves this empty, and the line then ends after the contract code.
  const char* why = "";
  switch (d.reason) {
    case kDropNoPrice: why = "重下价格无效,未发送"; break;
    case kDropNoQuantity: why = "撤单数量为0,未重下"; break;
    case kDropFilled: why = "委托已成交,不再重下"; break;
    case kDropRejected: why = "委托已废,不再重下"; break;
    case kDropNoMarket: why = "交易市场类型转行情市场类型失败,未重下"; break;
    case kDropNoCode: why = "在期权代码表中找不到该合约,未重下"; break;
    default: break;
  }
  return Printf("追单:  合同号: %s 合约编码: %s %s", d.orderNo.c_str(), d.code.c_str(), why);
}

// A request is keyed by its order number and an answer by its szText1. The two overloads must give
// the same text for a request and its answer to be paired, so change them together.
std::string WaitedCancelKeyOf::operator()(const CKROptionReqFun0201& row) const {
  return FieldText(row.szOrderNo, sizeof row.szOrderNo);
}

std::string WaitedCancelKeyOf::operator()(const CKROptionAnsFun0201& row) const {
  return FieldText(row.szText1, sizeof row.szText1);
}

std::string UnknownCancelsText(const std::vector<CKROptionReqFun0201>& rows) {
  if (rows.empty()) return std::string();
  // Each Printf is cut at 511 bytes on its own, so building the text row by row keeps a long list
  // whole.
  std::string text = Printf("%d笔撤单未收到应答,请在当日委托中查询:", int(rows.size()));
  for (const CKROptionReqFun0201& r : rows)
    text += Printf("\r\n合同号:%s 合约编码:%s", FieldText(r.szOrderNo, sizeof r.szOrderNo).c_str(),
                   FieldText(r.szContractCode, sizeof r.szContractCode).c_str());
  return text;
}

}  // namespace krquery
