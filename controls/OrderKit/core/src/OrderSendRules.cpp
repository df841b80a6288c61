// The option order rows' rules (KrOrderSendRules.h).
#include "KrOrderSendRules.h"
#include "KrOptionOrderRules.h"
#include "KrFormat.h"

#include "KrQueryKitCore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <utility>

namespace {

// The field needs no zero byte at its end; at most n bytes are read. Null gives an empty text.
std::string SendField(const char* p, size_t n) {
  if (!p) return std::string();
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

long long SendMin(long long a, long long b) { return a < b ? a : b; }

}  // namespace

// ---- planner --------------------------------------------------------------------------------------------

int KrPlanOrderRows(const KrPlanInput& in, KrPlannedRow out[3]) {
  // At most three rows come out, two closes and one open, which is what out must have room for;
  // entries past the returned count are left untouched. Buying 10 with 4 short and 3 covered
  // available gives close 4, close 3, open 3.
  if (in.quantity <= 0 || (in.side != KR_OPT_TRADE_BUY && in.side != KR_OPT_TRADE_SELL)) return 0;
  // The covered flag applies to opening sells alone; a buy ignores coveredCase.
  const char openCovered = in.coveredCase && in.side == KR_OPT_TRADE_SELL ? KR_OPT_COVERED : KR_OPT_NOT_COVERED;
  if (!in.held) {
    out[0] = {in.side, KR_OPT_OPEN, openCovered, in.quantity};
    return 1;
  }
  int n = 0;
  long long left = in.quantity;
  if (in.side == KR_OPT_TRADE_BUY) {
    struct Close {
      long long avail;
      char covered;
    } order[2] = {{in.shortAvail, KR_OPT_NOT_COVERED}, {in.coveredAvail, KR_OPT_COVERED}};
    // Uncovered shorts close first unless the priority is 1, which puts the covered ones in front.
    // The order matters when the quantity is too small for both.
    if (in.closePriority == 1) std::swap(order[0], order[1]);
    for (const Close& c : order) {
      // Skips empty or negative holdings, so no row is written with a quantity of zero or less.
      if (c.avail <= 0 || left <= 0) continue;
      const long long q = SendMin(c.avail, left);
      out[n++] = {KR_OPT_TRADE_BUY, KR_OPT_CLOSE, c.covered, q};
      left -= q;
    }
  } else if (in.longAvail > 0) {
    const long long q = SendMin(in.longAvail, left);
    out[n++] = {KR_OPT_TRADE_SELL, KR_OPT_CLOSE, KR_OPT_NOT_COVERED, q};
    left -= q;
  }
  if (left > 0) out[n++] = {in.side, KR_OPT_OPEN, openCovered, left};
  return n;
}

// ---- 140200 row -----------------------------------------------------------------------------------------

int KrFill0200Row(const KrRow0200Input& in, CKROptionReqFun0200* row, int* tradeMarket, int* holderIndex) {
  // The block copy below rests on this: everything before llPrice in the 0202 row must lie where
  // the 0200 row has everything before llQuantity. The assert checks where the shared part ends,
  // not the order of the fields inside it.
  static_assert(offsetof(CKROptionReqFun0202, llPrice) == offsetof(CKROptionReqFun0200, llQuantity),
                "the two rows share their first 322 bytes");
  if (!row) return KR_ROW0202_BAD_MARKET;
  // Not initialized here: KrFill0202Row zeroes it once the market is known, and the early return
  // keeps an unfilled head from being read.
  CKROptionReqFun0202 head;
  int holder = -1;
  // On failure the caller's row stays as it was, while tradeMarket and holderIndex are still
  // reported.
  const int r = KrFill0202Row(in.base, &head, tradeMarket, &holder);
  if (holderIndex) *holderIndex = holder;
  if (r != KR_ROW0202_OK) return r;
  std::memset(row, 0, sizeof *row);
  std::memcpy(row, &head, offsetof(CKROptionReqFun0200, llQuantity));
  row->llQuantity = in.quantity;
  // Set separately because the copied head ends before the price.
  row->llPrice = in.base.price;
  enum { kHolderSize = 119 };
  // Must follow the head copy: it replaces the login block that KrFill0202Row put into Common with
  // the first 40 bytes of the matched holder row. An OK result guarantees that holderRows is not
  // null and holder is a valid index.
  std::memcpy(row->Common, in.base.holderRows + static_cast<size_t>(holder) * kHolderSize, 40);
  return KR_ROW0202_OK;
}

// ---- texts ----------------------------------------------------------------------------------------------

const char* KrTradeWayWord(int side, char openClose, char covered) {
  // The exact form returns null for a combination without a word; KrSendLogLine relies on that to
  // reject such rows.
  return KrOptionTradeWayWord(side, openClose, covered, KR_WAY_EXACT);
}

std::string KrPriceTypeWord(int priceType) {
  // Both markets are searched because the caller gives none. Codes listed for both have the same
  // text in each, so the order doesn't affect the result.
  for (int market : {6, 7}) {
    const KrPriceTypeEntry* list = nullptr;
    const int n = KrPriceTypes(market, &list);
    for (int i = 0; i < n; ++i)
      if (list[i].code == priceType) return list[i].text;
  }
  return std::string();
}

// Price types that need a price get the price and amount lines; the others leave them out. An
// unknown type or a side other than buy or sell gives an empty text.
std::string KrOrderSummary(int side, int priceType, const char* contract, const char* name, long long quantity,
                           long long price, long long contractUnit, int decimals, int splitRows) {
  const char* kA = decimals == 3
                       ? "交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.3f元\r\n委托金额:%.2f元\r\n\r\n"
                         "---------------------"
                       : "交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.4f元\r\n委托金额:%.2f元\r\n\r\n"
                         "---------------------";
  const char* kB = "交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n\r\n---------------------";
  const char* way = nullptr;
  // 'A' and 'C' use the layout with the price, 'B' and 'D' the one without; 'C' and 'D' also start
  // with an empty line.
  char form = 0;
  switch (priceType) {
    case KR_OPT_PRICE_LIMIT: way = side == KR_OPT_TRADE_BUY ? "限价买入" : "限价卖出"; form = side == KR_OPT_TRADE_BUY ? 'A' : 'C'; break;
    case KR_OPT_PRICE_LIMIT_FOK: way = "限价FOK"; form = 'A'; break;
    case KR_OPT_PRICE_MARKET_FOK: way = "市价FOK"; form = side == KR_OPT_TRADE_BUY ? 'B' : 'D'; break;
    case KR_OPT_PRICE_MARKET_FAK: way = "市价FAK"; form = side == KR_OPT_TRADE_BUY ? 'B' : 'D'; break;
    case KR_OPT_PRICE_MARKET_DAY: way = "市价GFD"; form = 'B'; break;
    case KR_OPT_PRICE_BEST_OWN: way = "本方最优"; form = 'B'; break;
    case KR_OPT_PRICE_BEST_OTHER: way = "对方最优"; form = 'B'; break;
    case KR_OPT_PRICE_FIVE_FAK: way = "五档FAK"; form = 'B'; break;
    default: return std::string();
  }
  if (side != KR_OPT_TRADE_BUY && side != KR_OPT_TRADE_SELL) return std::string();
  const std::string c = SendField(contract, 16), n = SendField(name, 40);
  // The quantity line, with the number of orders the split makes of it when it was split.
  const std::string q = splitRows > 1 ? KrFormat("委托数量:%lld\r\n拆单笔数:%d", quantity, splitRows)
                                      : KrFormat("委托数量:%lld", quantity);
  // The product is formed in whole numbers, so no fraction arises before the division. Price 1234,
  // quantity 2 and unit 10000 give 24680000, shown as 2468.00. The addend lifts values lying on
  // half a cent.
  const double amount = double(price * quantity * contractUnit) / 10000 + 0.000000005;
  if (form == 'A' || form == 'C')
    return (form == 'C' ? "\r\n" : "") + KrFormat(kA, way, c.c_str(), n.c_str(), q.c_str(), price / 10000.0, amount);
  return (form == 'D' ? "\r\n" : "") + KrFormat(kB, way, c.c_str(), n.c_str(), q.c_str());
}

std::string KrContractWarning(int kinds, int remind) {
  // A warning appears only when the contract has the property and the user's reminder bit is set:
  // kinds 3 with remind 2 gives the adjustment text alone.
  const int bits = kinds & remind;
  std::string s;
  if (bits & 1) s += "严重价外合约;";
  if (bits & 2) s += "合约近期调整;";
  if (bits & 4) s += "合约临近到期日;";
  return s;
}

// A result of 0 or less blocks the order only when a message comes with it. The one exception is
// -2 for a covered sell, which goes through despite its message.
bool KrRiskCheckPasses(int result, const char* message, bool covered, int side) {
  if (result > 0 || !message || !*message) return true;
  return covered && side == KR_OPT_TRADE_SELL && result == -2;
}

std::string KrSendLogLine(const CKROptionReqFun0200& row, const char* name, bool fourDecimals) {
  // Without a valid side, open/close and covered combination there is no line, and the caller gets
  // an empty text.
  if (!KrTradeWayWord(row.nTradeType, row.cOpenClose, row.cCovered)) return std::string();
  return krquery::EntrustOrderLine(row, name, fourDecimals ? 4 : 3, krquery::kCloseOrderSet);
}

std::string KrAnswerFailureText(const CKROptionAnsFun0200& row) {
  const std::string err = SendField(row.szErrText, sizeof row.szErrText);
  const std::string c = SendField(row.szContractCode, sizeof row.szContractCode);
  const char* word = krquery::DirectionText(row.nTradeType, row.cOpenClose, row.cCovered);
  // Only the plain limit type shows the price, with four decimals for every contract; the others
  // take their type word from KrPriceTypeWord.
  if (row.nPriceType == KR_OPT_PRICE_LIMIT)
    return KrFormat("\r\n委托失败:%s\r\n价格类型:%s\r\n交易方式:%s\r\n合约编码:%s\r\n委托数量:%lld\r\n委托价格:%.4f元\n"
                  "-------------------------------\n",
                  err.c_str(), "限价", word, c.c_str(), static_cast<long long>(row.llQuantity), row.llPrice / 10000.0);
  return KrFormat("\r\n委托失败:%s\r\n价格类型:%s\r\n交易方式:%s\r\n合约编码:%s\r\n委托数量:%lld\r\n"
                "-------------------------------\n",
                err.c_str(), KrPriceTypeWord(row.nPriceType).c_str(), word, c.c_str(),
                static_cast<long long>(row.llQuantity));
}

// ---- positions ------------------------------------------------------------------------------------------

KrHeldQuantities KrMatchPositions(const CKROptionAnsFun0302* rows, int count, const char* tradeCode,
                                  const char* contractNo) {
  // Zero quantities alone don't tell "not held" from "held but nothing available"; matched does,
  // and it is set even for a row whose position side is unknown.
  KrHeldQuantities h = {false, 0, 0, 0};
  const std::string code = SendField(tradeCode, 24), contract = SendField(contractNo, 16);
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0302& r = rows[i];
    // An empty key is ruled out first; otherwise it would match each row whose own field is empty.
    // One of the two keys is enough for a match.
    const bool byCode = !code.empty() && SendField(r.szTradeCode, sizeof r.szTradeCode) == code;
    const bool byContract = !contract.empty() && SendField(r.szContractCode, sizeof r.szContractCode) == contract;
    if (!byCode && !byContract) continue;
    h.matched = true;
    switch (r.cPositionSide) {
      // Assigned, not added: when several rows match on one side, the last one counts.
      case '0': h.longAvail = r.llAvailable; break;
      case '1': h.shortAvail = r.llAvailable; break;
      case '2': h.coveredAvail = r.llAvailable; break;
      default: break;
    }
  }
  return h;
}

// Tells three outcomes apart: rows read, none held, and read failed. The outputs are cleared
// first, so they are defined in every case. On KR_HELD_ROWS the caller owns *rows and must release
// it with delete[].
int KrReadHeldPositions(KrKeptRowsReader read, int server, const char* tradeCode, const char* contractNo,
                        KrHeldQuantities* held, CKROptionAnsFun0302** rows, int* count) {
  if (held) *held = {false, 0, 0, 0};
  if (rows) *rows = nullptr;
  if (count) *count = 0;
  if (!read || server < 0) return KR_HELD_READ_FAILED;
  char* buf = nullptr;
  int n = 0;
  const int r = read(server, 140302, buf, n, 0);
  // Answer 1 is the reader's way of saying there are no positions. Answer 0 without rows counts as
  // a failure, so that it isn't mistaken for an empty account.
  if (r == 1 || (r == 0 && n <= 0)) {
    delete[] buf;
    return r == 1 ? KR_HELD_NONE : KR_HELD_READ_FAILED;
  }
  if (r != 0 || !buf) {
    delete[] buf;
    return KR_HELD_READ_FAILED;
  }
  // n counts rows, not bytes. The rows move into an array of their own type because the caller's
  // delete[] must match the type that was allocated; the char buffer is released here as char.
  CKROptionAnsFun0302* out = new CKROptionAnsFun0302[static_cast<size_t>(n)];
  std::memcpy(out, buf, static_cast<size_t>(n) * sizeof(CKROptionAnsFun0302));
  delete[] buf;
  if (held) *held = KrMatchPositions(out, n, tradeCode, contractNo);
  if (count) *count = n;
  if (rows) *rows = out;
  else delete[] out;
  return KR_HELD_ROWS;
}

// Returns 0 when the contract is held, 1 when it is not and -1 when the read failed. The
// quantities are written only with 0, so callers must set them beforehand or check the result.
int KrContractPositions(KrKeptRowsReader read, int server, const char* tradeCode, const char* contractNo,
                        long long* shortAvail, long long* coveredAvail, long long* longAvail) {
  KrHeldQuantities held;
  // Passing null for the rows makes KrReadHeldPositions free its copy itself, so nothing is left
  // to release here.
  const int r = KrReadHeldPositions(read, server, tradeCode, contractNo, &held, nullptr, nullptr);
  if (r == KR_HELD_READ_FAILED) return -1;
  if (r == KR_HELD_NONE || !held.matched) return 1;
  if (shortAvail) *shortAvail = held.shortAvail;
  if (coveredAvail) *coveredAvail = held.coveredAvail;
  if (longAvail) *longAvail = held.longAvail;
  return 0;
}
