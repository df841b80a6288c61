// Creation and redemption of ETF shares by an ordinary stock account (110200 business types 3 and 5
// create, 4 and 6 redeem: 5 and 6 are the cross-market forms). The row names the ETF's creation/
// redemption code and a quantity of whole creation units; the ETF and its basket are those of the list the
// market-data centre serves now (1031).
//
// Creation takes units x quantity of each constituent flagged '0' or '1' from the quantity available for
// creation and redemption, charges the estimated cash component and the fixed amounts of the constituents
// flagged '2' to '5' for each unit, and credits the ETF shares, sellable the same day. Redemption gives the
// constituents back (sellable), credits the same cash and takes the ETF shares. Either is done at once:
// the order is kept as filled with one fill row, or refused and kept as a rejection.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "TradeRecOptionQuery.h"

namespace {

bool Constituent(char flag) { return flag == '0' || flag == '1'; }
bool FixedAmount(char flag) { return flag >= '2' && flag <= '5'; }
std::string RowText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The units and the cash of the order, or a refusal.
const char* CreateRedeemRefusal(PeerBroker& b, PeerAccount& acc, const PeerOrder& o, const KRMD_struETFInfo& etf,
                                const std::vector<KRMD_struETFBasket>& rows, long long& units, double& cash) {
  const bool create = o.tradeType == 3 || o.tradeType == 5;
  if (etf.nCreationUnit <= 0 || o.quantity <= 0 || o.quantity % etf.nCreationUnit != 0) return "申赎数量必须为整数个申赎单位";
  units = o.quantity / etf.nCreationUnit;
  cash = etf.dEstimatedCash * double(units);
  for (const KRMD_struETFBasket& r : rows)
    if (FixedAmount(r.cSubstituteFlag)) cash += r.dSubstituteCash * double(units);
  const std::string fund = RowText(etf.szETFCode, sizeof etf.szETFCode);
  if (create) {
    for (const KRMD_struETFBasket& r : rows) {
      if (!Constituent(r.cSubstituteFlag)) continue;
      PeerPosition* p = b.Position(acc, RowText(r.szStockCode, sizeof r.szStockCode), '0', false);
      if (!p || p->createRedeem < units * r.nQuantity || p->total < units * r.nQuantity) return "成分股可申赎数量不足";
    }
    if (cash > acc.available + 1e-6) return "可用资金不足";
  } else {
    PeerPosition* p = b.Position(acc, fund, '0', false);
    if (!p || p->createRedeem < o.quantity || p->total < o.quantity) return "ETF份额可赎回数量不足";
  }
  return nullptr;
}

void Take(PeerPosition& p, long long n) {
  p.total -= n;
  p.createRedeem = std::max(0LL, p.createRedeem - n);
  p.available = std::min(p.available, p.total);
}
void Give(PeerPosition& p, long long n) {
  p.total += n;
  p.available += n;
  p.createRedeem += n;
}

}  // namespace

const char* PeerPlaceCreateRedeem(KR_PeerCore& c, PeerAccount& acc, PeerOrder& o) {
  PeerBroker& b = c.broker;
  o.orderNo = std::to_string(100000 + b.nextOrder++);
  o.date = b.Today();
  o.time = b.NowHms();
  o.seq = static_cast<int>(acc.orders.size()) + 1;
  KRMD_struETFInfo etf;
  std::memset(&etf, 0, sizeof etf);
  std::vector<KRMD_struETFBasket> rows;
  long long units = 0;
  double cash = 0;
  const char* refusal = PeerEtfOfCreationCode(c, o.code, etf, rows)
                            ? CreateRedeemRefusal(b, acc, o, etf, rows, units, cash)
                            : "申赎代码不存在";
  // A creation/redemption code is no instrument of the market: the order shows the fund's market (Shanghai's
  // creation codes are not their funds' codes).
  if (etf.szETFCode[0]) o.tradeMarket = PeerTradeMarketOf(etf.nValue);
  acc.orderIndex[o.orderNo] = acc.orders.size();
  if (refusal) {
    o.status = KR_ORDER_STATUS_INVALID;
    acc.orders.push_back(o);
    b.AddFillRecord(acc, o, PeerFillEvent{KR_FILL_STATUS_INVALID, 0, 0, 0});
    return refusal;
  }
  const bool create = o.tradeType == 3 || o.tradeType == 5;
  const std::string fund = RowText(etf.szETFCode, sizeof etf.szETFCode);
  for (const KRMD_struETFBasket& r : rows) {
    if (!Constituent(r.cSubstituteFlag)) continue;
    PeerPosition* p = b.Position(acc, RowText(r.szStockCode, sizeof r.szStockCode), '0', true);
    if (create)
      Take(*p, units * r.nQuantity);
    else
      Give(*p, units * r.nQuantity);
  }
  PeerPosition* shares = b.Position(acc, fund, '0', true);
  if (create) {
    Give(*shares, o.quantity);
    acc.available -= cash;
  } else {
    Take(*shares, o.quantity);
    acc.available += cash;
  }
  o.status = KR_ORDER_STATUS_FILLED;
  o.filled = o.quantity;
  o.amount = cash;
  acc.orders.push_back(o);
  b.AddFillRecord(acc, o, PeerFillEvent{'0', o.quantity, 0, 0});
  return nullptr;
}
