// The orders of one side: the trade-kind table, the order row fillers and the side send with what it
// leaves behind (request mark, pending traces, log rows).
#include <cstdio>
#include <cstring>

#include "KrLegBookData.h"

namespace {

// One trade kind: the direction code that goes into nTradeType of an order row, and the text its
// log rows show.
struct KindRow {
  int direction;
  const char* text;
};

// Indexed by trade kind, so the order of the rows matters: kind 3 gives direction 12, kind 6 gives
// 1. Kinds share directions (0, 6 and 8 give 1; 1, 7 and 9 give 2), so a direction cannot be
// turned back into its kind.
const KindRow kKinds[10] = {
    {1, "普通买入"},  {2, "普通卖出"}, {11, "融资买入"}, {12, "融券卖出"}, {13, "买券还券"},
    {14, "卖钱还款"}, {1, "买入开仓"}, {2, "卖出开仓"},  {1, "买入平仓"},  {2, "卖出平仓"},
};

// The shareholder row of the account whose market code (int at byte 40) is `market`, or null.
const char* HolderRowOf(const KR_ArbAccount& account, int market) {
  // The rows lie back to back, and the code is copied out because a row need not be aligned for an
  // int. The first match wins; the pointer leads into account.holders and holds only while that
  // buffer is unchanged.
  for (int i = 0; i < account.HolderCount(); ++i) {
    const char* r = account.holders.data() + static_cast<size_t>(i) * KR_ARB_HOLDER_ROW;
    int m = 0;
    std::memcpy(&m, r + 40, 4);
    if (m == market) return r;
  }
  return nullptr;
}

// The common part of both fillers: login row part, market, shareholder fields. False without a
// shareholder row of the market.
bool FillAccountPart(char* row, int marketKind, const KR_ArbAccount& account) {
  // Without a login row the first 220 bytes stay as the caller had them, so the row has to come in
  // zeroed.
  if (account.LoginCount() > 0) std::memcpy(row, account.login.data(), 220);
  const int market = KR_MarketCodeOfLeg(marketKind);
  std::memcpy(row + 220, &market, 4);
  const char* holder = HolderRowOf(account, market);
  // The login part and the market are already written here, so a row that fails is half filled and
  // must be dropped, as SendSideOrders does.
  if (!holder) return false;
  std::memcpy(row + 224, holder + 44, 16);
  std::memcpy(row + 240, holder + 84, 32);
  return true;
}

}  // namespace

// A kind outside 0 to 9 gives 0. No table row has direction 0, so SendSideOrders and the re-order
// builders take it as an unknown kind and build nothing.
int KR_TradeKindDirection(int kind) {
  return kind >= 0 && kind <= 9 ? kKinds[kind].direction : 0;
}

const char* KR_TradeKindText(int kind) {
  return kind >= 0 && kind <= 9 ? kKinds[kind].text : "";
}

// Directions 2, 12 and 14 give 'S', the table's others (1, 11, 13) 'B': kind 5 is 'S', kind 4 is
// 'B'. An unknown kind gives the character 0, not 'B'.
char KR_TradeKindSide(int kind) {
  const int d = KR_TradeKindDirection(kind);
  if (d == 0) return 0;
  return d == 2 || d == 12 || d == 14 ? 'S' : 'B';
}

// Market 1 becomes 2, 6 becomes 12 and everything else 1, so a new market without its own case
// looks up the shareholder row of code 1 instead of failing.
int KR_MarketCodeOfLeg(int marketKind) {
  return marketKind == 1 ? 2 : (marketKind == 6 ? 12 : 1);
}

namespace {

// Quantity, price, price type and code from the leg ('0' opening, else closing), then the account part.
template <class Row>
int FillOrderRow(Row* row, char* codeField, const char* code, char openClose, const __KR_BasketStock* leg,
                 const KR_ArbAccount* account) {
  // The quantity is the leg's target, so the target must be set before the row is filled.
  const bool open = openClose == '0';
  row->llQuantity = open ? leg->nOpenTarget : leg->nCloseTarget;
  row->llPrice = open ? leg->nOpenPrice : leg->nClosePrice;
  row->nPriceType = 1;
  // At most 16 bytes and no terminator are copied; a shorter code ends properly only because the
  // row was zeroed before.
  std::memcpy(codeField, code, strnlen(code, 16));
  return FillAccountPart(reinterpret_cast<char*>(row), leg->nMarket, *account) ? 0 : -1;
}

}  // namespace

int KR_FillStockOrderRow(CKRStockReqFun0200* row, char openClose, const __KR_BasketStock* leg,
                         const KR_ArbAccount* account) {
  if (!row || !leg || !account) return -1;
  return FillOrderRow(row, row->szSecCode, leg->szCode, openClose, leg, account);
}

int KR_FillOptionOrderRow(CKROptionReqFun0200* row, char openClose, const __KR_BasketStock* leg,
                          const KR_ArbAccount* account) {
  if (!row || !leg || !account) return -1;
  return FillOrderRow(row, row->szContractCode, leg->szOptionCode, openClose, leg, account);
}

// Builds a row for each leg that passes the checks, sends them as one request and only then
// records it. Returns 1 when the request was accepted, else 0, so Run can add the results up. A
// leg that is left out does not stop the others.
int KR_ArbPositionData::SendSideOrders(int s, int openClose, const KR_ArbSendFun& send) {
  if (!ValidSide(s)) return 0;
  KR_ArbSide& d = side[s];
  const bool closing = openClose != 0;
  const int kind = closing ? d.close.nTradeKind : d.open.nTradeKind;
  const int direction = KR_TradeKindDirection(kind);
  const char* kindText = KR_TradeKindText(kind);
  char ref[24];
  KR_MakeOrderRef(ref, '0', s);
  const bool option = d.IsOption();
  const int function = option ? 140200 : 110200;
  const int size =
      option ? static_cast<int>(sizeof(CKROptionReqFun0200)) : static_cast<int>(sizeof(CKRStockReqFun0200));
  if (direction == 0) return 0;

  const double multiple = s == 0 ? head.dMultiple0 : head.dMultiple1;
  std::vector<char> rows;
  int taken = 0;
  char text[512];
  for (auto& leg : d.legs) {
    if (!closing) {
      if (leg.nUnitQty <= 0) continue;
      // The multiple comes first and is cut to a whole number, then a stock goes to the nearest
      // 100: 130 x 1.5 = 195 gives 200, while 40 x 1 gives 0 and is refused by the quantity check
      // below. An option keeps 195.
      int target = static_cast<int>(leg.nUnitQty * multiple);
      if (!option) target = (target + 50) / 100 * 100;
      leg.nOpenTarget = target;
    } else {
      if (leg.nOpenFilled <= 0) continue;
      int target = leg.nOpenFilled;
      // Rounded down, so no more is ordered than was filled: 250 gives 200, and 50 gives 0, which
      // the quantity check refuses. Kinds 1 and 5 keep the odd shares.
      if (!option && kind != 1 && kind != 5) target = target / 100 * 100;
      leg.nCloseTarget = target;
      if (!option && leg.nState == 3) {
        std::snprintf(text, sizeof text, "品种:%.32s停牌,无法委托", leg.szCode);
        AddLog(s, 0, text, "交易数据", '1');
        continue;
      }
    }
    std::vector<char> row(static_cast<size_t>(size), 0);
    const char oc = closing ? '1' : '0';
    const int filled =
        option ? KR_FillOptionOrderRow(reinterpret_cast<CKROptionReqFun0200*>(row.data()), oc, &leg, &d.account)
               : KR_FillStockOrderRow(reinterpret_cast<CKRStockReqFun0200*>(row.data()), oc, &leg, &d.account);
    if (filled != 0) {
      std::snprintf(text, sizeof text, "品种:%.32s未找到对应市场的交易账号,无法委托", leg.szCode);
      AddLog(s, 0, text, "交易数据", '1');
      continue;
    }
    const int64_t quantity = closing ? leg.nCloseTarget : leg.nOpenTarget;
    const int64_t price = closing ? leg.nClosePrice : leg.nOpenPrice;
    if (quantity <= 0 || price <= 0) {  // no order row leaves with quantity 0 or a price at or below 0
      std::snprintf(text, sizeof text, "品种:%.32s委托数量或价格无效(数量:%lld,价格:%.4f),无法委托", leg.szCode,
                    static_cast<long long>(quantity), static_cast<double>(price) / 10000);
      AddLog(s, 0, text, "交易数据", '1');
      continue;
    }
    // The same reference goes into each row, the request mark and the traces, which ties them
    // together.
    if (option) {
      CKROptionReqFun0200* r = reinterpret_cast<CKROptionReqFun0200*>(row.data());
      r->nTradeType = direction;
      r->nPriceType = 1;
      r->cOpenClose = oc;
      r->cCovered = '0';
      std::memcpy(r->szBatchNo, ref, 24);
    } else {
      CKRStockReqFun0200* r = reinterpret_cast<CKRStockReqFun0200*>(row.data());
      r->nTradeType = direction;
      r->nPriceType = 1;
      std::memcpy(r->szBatchNo, ref, 24);
    }
    rows.insert(rows.end(), row.begin(), row.end());
    ++taken;
  }
  if (taken == 0) {
    const char* none = !option ? (closing ? "没有有效的委托数据." : "没有委托数据.")
                               : (closing ? "没有委托有效的委托数据." : "没有有效的委托数据.");
    AddLog(s, 0, none, "发送交易数据", '1');
    return 0;
  }
  int64_t packId = 0;
  // On failure nothing is marked or traced, so a refused request leaves no pending entry behind.
  const int result = send.Send(d.account, function, taken, size, rows.data(), packId);
  if (result <= 0) return 0;

  MarkRequest(packId, d.account, ref);
  // The traces are made from the sent rows, not from the legs, as the two can differ: with three
  // legs and the second left out, i = 1 is the third leg.
  for (int i = 0; i < taken; ++i) {
    const char* row = rows.data() + static_cast<size_t>(i) * size;
    __KR_OrderTrace trace;
    KR_MakeOrderTrace(trace, option ? KR_TRACE_OPTION_ORDER : KR_TRACE_STOCK_ORDER, row, ref, '0');
    AddPending(s, trace);
    char head[64];
    std::snprintf(head, sizeof head, "%s%s", option ? (closing ? "期权平仓:" : "期权开仓:") : "", kindText);
    KR_OrderRowText(text, sizeof text, head, row, option);
    AddLog(s, 0, text, "发送交易数据", '0');
  }
  return 1;
}

// Prices are whole 1/10000 units, so 12345 prints as 1.2345. The precisions let a field that fills
// its width print without a terminator.
void KR_OrderRowText(char* out, size_t size, const char* head, const char* row, bool option) {
  if (option) {
    const CKROptionReqFun0200* r = reinterpret_cast<const CKROptionReqFun0200*>(row);
    std::snprintf(out, size, "%s:%.16s,%.16s,数量:%lld,价格:%.4f,%d ", head, r->szHolderAccount, r->szContractCode,
                  static_cast<long long>(r->llQuantity), static_cast<double>(r->llPrice) / 10000, r->nPriceType);
  } else {
    const CKRStockReqFun0200* r = reinterpret_cast<const CKRStockReqFun0200*>(row);
    std::snprintf(out, size, "%s:%.16s,%.24s,数量:%lld,价格:%.4f,%d ", head, r->szHolderAccount, r->szSecCode,
                  static_cast<long long>(r->llQuantity), static_cast<double>(r->llPrice) / 10000, r->nPriceType);
  }
}

// Keyed by pack id: a second mark with the same id replaces the first.
void KR_ArbPositionData::MarkRequest(int64_t packId, const KR_ArbAccount& account, const char* orderRef24) {
  __KR_RequestMark mark;
  std::memset(&mark, 0, sizeof mark);
  mark.nPackId = packId;
  const std::string text = account.LoginText();
  std::memcpy(mark.szAccount, text.data(), text.size());
  std::memcpy(mark.szOrderRef, orderRef24, 24);
  requests[packId] = mark;
}
