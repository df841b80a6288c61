// The account kinds over the test peer: an option account and a stock account log in through the
// exports, keep their queries fresh, tell a subscribed window of every order and fill, log in again by
// themselves after the peer dropped the link, and the option account's stock part polls as a server of
// its own over the option server's link. A failed kept query asks again at its own pace and its window
// hears of the failure once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AccountPeerFixture.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

class KindsPeerTest : public AccountPeerTest {};

TEST_F(KindsPeerTest, AnOptionAccountTellsItsWindowOfOrdersAndFillsAndItsStockPartPollsOverItsLink) {
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140303, 140306, 140304, 140302, 140301};
  EXPECT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 5));

  // The stock part became a server of its own, listed with the stock kind and its own rows.
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, 0));
  ASSERT_EQ(2, count);
  EXPECT_EQ(KRZIVERAV_OPTION, info[0].nKind);
  EXPECT_EQ(KRZIVERAV_STOCK, info[1].nKind);
  ASSERT_EQ(1, info[1].nLoginCount);
  EXPECT_EQ(std::string("10000013"), std::string(info[1].pLoginRows + 24));
  EXPECT_EQ(2, info[1].nHolderCount);
  const int stockId = info[1].nServerId;
  // Freed and nulled: the listing below frees the array it is handed, so a freed pointer must not reach it.
  KR_ZIVeravFreeAccountInfo(info, count);

  // A window asking for orders and fills is subscribed, not answered, and hears of the rows at once.
  EXPECT_EQ(0, Send(id, 140303));
  EXPECT_EQ(0, Send(id, 140306));
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(140303) > 0 && w.CountOf(140306) > 0; }, 10000));
  EXPECT_EQ(0, RowCount(id, 140303));
  // The option queries poll by themselves; the contracts are in.
  EXPECT_TRUE(peer.WaitCount(140302, 1, 10000));
  EXPECT_TRUE(peer.WaitCount(140301, 1, 10000));
  EXPECT_TRUE(peer.WaitCount(140122, 1, 10000));

  // An order through the server: the orders are asked again within 250 ms (not after 15 s) and the
  // window hears of the new row.
  const std::string block = LoginBlock(id);
  ASSERT_EQ(220u, block.size());
  CKROptionReqFun0200 order;
  std::memset(&order, 0, sizeof order);
  std::memcpy(order.Common, block.data(), 220);
  order.nMarket = 12;
  std::strcpy(order.szContractCode, "10000009");
  order.nTradeType = 1;
  order.cOpenClose = '0';
  order.cCovered = '0';
  order.nPriceType = 1;
  order.llQuantity = 10;
  KR_PeerQuote quote;
  ASSERT_TRUE(peer.Quote("10000009", &quote));
  order.llPrice = quote.lower;  // rests in the book until the test fills it
  const int noticesBefore = w.CountOf(140303);
  ASSERT_GT(Send(id, 140200, &order, sizeof order), 0);
  ASSERT_TRUE(PumpUntil([&] { return RowCount(id, 140303) == 1 && w.CountOf(140303) > noticesBefore; }, 5000));

  // A fill on the peer reaches the fill rows and the order row, and the window hears of both. The order row
  // changes with the orders' next regular poll (15 s after the last): the test brings the polls closer.
  KR_SetPollCeilingMs(1000);
  const std::string orderNo = FirstOrderNo("10000003");
  ASSERT_FALSE(orderNo.empty());
  const int fillNotices = w.CountOf(140306);
  const int orderNotices = w.CountOf(140303);
  ASSERT_EQ(0, peer.FillPart("10000003", orderNo.c_str(), 4));
  ASSERT_TRUE(PumpUntil([&] { return RowCount(id, 140306) >= 1 && w.CountOf(140306) > fillNotices; }, 5000));
  EXPECT_EQ(4, Field64(id, 140306, offsetof(CKROptionAnsFun0306, llFilledQty)));
  ASSERT_TRUE(PumpUntil([&] { return Field64(id, 140303, offsetof(CKROptionAnsFun0303, llFilledQty)) == 4; }, 20000));
  // The rows change before the notice is posted: the window hears of it when it has handled its messages.
  EXPECT_TRUE(PumpUntil([&] { return w.CountOf(140303) > orderNotices; }, 5000));
  KR_SetPollCeilingMs(0);

  // The stock part polls its five queries over the option server's one connection.
  for (int f : {110306, 110304, 110302, 110303, 110301}) EXPECT_TRUE(peer.WaitCount(f, 1, 10000)) << f;
  EXPECT_TRUE(WaitUntil([&] { return RowCount(stockId, 110301) > 0; }, 10000));
  EXPECT_EQ(1, peer.ClientCount(KR_PEER_TRADE));

  // The peer drops the link: the option server logs in again by itself and the queries go on.
  const long logins = peer.CountOf(110100);
  ASSERT_GE(peer.DropConnections(KR_PEER_TRADE), 1);
  ASSERT_TRUE(peer.WaitCount(110100, logins + 1, 30000));
  const long fills = peer.CountOf(140306);
  const long stockFills = peer.CountOf(110306);
  EXPECT_TRUE(peer.WaitCount(140306, fills + 4, 10000));
  EXPECT_TRUE(peer.WaitCount(110306, stockFills + 4, 10000));
  ASSERT_EQ(0, peer.FillPart("10000003", orderNo.c_str(), 2));
  EXPECT_TRUE(PumpUntil([&] { return RowCount(id, 140306) >= 2; }, 10000)) << "fills after the reconnect arrive";

  // Ending the option server ends its stock part with it; the next login of the account makes a new one.
  ASSERT_EQ(0, KR_ZIVeravEndServer(id));
  CKRZIVeravServerInfo entry{};
  EXPECT_EQ(-1, KR_ZIVeravGetLinkServer(stockId, entry)) << "the stock part outlived its option server";
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, 0));
  EXPECT_EQ(0, count);
  KR_ZIVeravFreeAccountInfo(info, count);
  const int again = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(again, 0);
  int stockAgain = 0;
  ASSERT_TRUE(WaitUntil([&] {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int n = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == 0)
      for (int i = 0; i < n; ++i)
        if (list[i].nKind == KRZIVERAV_STOCK) stockAgain = list[i].nServerId;
    KR_ZIVeravFreeAccountInfo(list, n);
    return stockAgain != 0;
  }, 10000)) << "the second login made no stock part";
  EXPECT_NE(stockId, stockAgain);
  const long stockOrders = peer.CountOf(110303);
  EXPECT_TRUE(peer.WaitCount(110303, stockOrders + 1, 10000)) << "the new stock part polls over the new link";
}

TEST_F(KindsPeerTest, AFailedFillQueryWaitsItsIntervalAndItsWindowHearsOfTheFailureOnce) {
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140306};
  EXPECT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 1));
  EXPECT_EQ(0, Send(id, 140306));
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(140306) > 0; }, 10000));
  ASSERT_TRUE(peer.WaitCount(140306, peer.CountOf(140306) + 2, 10000));
  auto failures = [&](int code) {
    int n = 0;
    for (const auto& h : w.heads) n += h.nFunNo == 140306 && h.nResult == code;
    return n;
  };
  ASSERT_EQ(0, failures(-9));

  // One failed answer: the query asks again at its own pace, not at once, and the window hears of the
  // failure with the server's text, once.
  const long before = peer.CountOf(140306);
  peer.FailNext(140306, -9, "成交查询失败");
  ASSERT_TRUE(peer.WaitCount(140306, before + 1, 10000));
  const ULONGLONG t0 = GetTickCount64();
  const long failed = peer.CountOf(140306);
  ASSERT_TRUE(PumpUntil([&] { return failures(-9) > 0 && peer.CountOf(140306) >= failed + 4; }, 10000))
      << "the window was not told of the failed fill query";
  const ULONGLONG elapsed = GetTickCount64() - t0;
  EXPECT_LE(peer.CountOf(140306) - failed, static_cast<long>(elapsed / 250) + 2) << "asked again faster than 250 ms";
  EXPECT_EQ(1, failures(-9));
  const __KR_AnsHead_Normal* told = nullptr;
  for (const auto& h : w.heads)
    if (h.nFunNo == 140306 && h.nResult == -9) told = &h;
  ASSERT_NE(nullptr, told);
  EXPECT_EQ(std::string("成交查询失败"), std::string(told->szResult, strnlen(told->szResult, sizeof told->szResult)));

  // After good answers a new failure is told again, once.
  const long again = peer.CountOf(140306);
  peer.FailNext(140306, -10, "柜台忙");
  ASSERT_TRUE(PumpUntil([&] { return failures(-10) > 0 && peer.CountOf(140306) >= again + 4; }, 10000));
  EXPECT_EQ(1, failures(-10));
  EXPECT_EQ(1, failures(-9));
}

TEST_F(KindsPeerTest, AStockAccountPollsItsQueriesAndTellsItsWindowOfOrdersAndFills) {
  int funs[] = {110303, 110306};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, funs, 2);
  const int id = LogIn(KRZIVERAV_STOCK, "10000001");
  ASSERT_GT(id, 0);
  for (int f : {110306, 110304, 110302, 110303, 110301}) EXPECT_TRUE(peer.WaitCount(f, 1, 10000)) << f;
  // The holdings are asked less and less often.
  KR_ServeRef server = KR_FindServer(id);
  ASSERT_NE(nullptr, server);
  ASSERT_NE(nullptr, server->Query(110302));
  EXPECT_TRUE(WaitUntil([&] { return server->Query(110302)->PollInterval() >= 1000; }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return RowCount(id, 110301) > 0 && RowCount(id, 110302) > 0; }, 10000));

  EXPECT_EQ(0, Send(id, 110303));
  EXPECT_EQ(0, Send(id, 110306));
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(110303) > 0 && w.CountOf(110306) > 0; }, 10000));
  const std::string block = LoginBlock(id);
  ASSERT_EQ(220u, block.size());
  CKRStockReqFun0200 order;
  std::memset(&order, 0, sizeof order);
  std::memcpy(order.Common, block.data(), 220);
  order.nMarket = 2;  // 沪A: Shanghai's 600000
  std::strcpy(order.szSecCode, "600000");
  std::strcpy(order.szBatchNo, "B1");
  order.nTradeType = 1;
  order.nPriceType = 1;
  order.llQuantity = 1000;
  order.llPrice = 95000;
  const int noticesBefore = w.CountOf(110303);
  ASSERT_GT(Send(id, 110200, &order, sizeof order), 0);
  ASSERT_TRUE(PumpUntil([&] { return RowCount(id, 110303) == 1 && w.CountOf(110303) > noticesBefore; }, 5000));
  const std::string orderNo = FirstOrderNo("10000001");
  ASSERT_FALSE(orderNo.empty());
  const int fillNotices = w.CountOf(110306);
  ASSERT_EQ(0, peer.FillPart("10000001", orderNo.c_str(), 300));
  ASSERT_TRUE(PumpUntil([&] { return RowCount(id, 110306) >= 1 && w.CountOf(110306) > fillNotices; }, 5000));
  EXPECT_EQ(300, Field64(id, 110306, offsetof(CKRStockAnsFun0306, llFillQty)));
}

// The option login names only the option queries; its stock part keeps its five of its own. A window asking the
// stock part for its cancellable orders is answered as before, and from then on hears of an order that comes and
// goes without asking again.
TEST_F(KindsPeerTest, AnOptionAccountsStockPartTellsTheWindowThatAskedOfEachChangeOfItsKeptQueries) {
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140303, 140306, 140304, 140302, 140301};
  ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 5));
  int stockId = 0;
  ASSERT_TRUE(WaitUntil([&] {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int n = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == 0)
      for (int i = 0; i < n; ++i)
        if (list[i].nKind == KRZIVERAV_STOCK && list[i].nLoginCount > 0) stockId = list[i].nServerId;
    KR_ZIVeravFreeAccountInfo(list, n);
    return stockId != 0;
  }, 10000));
  ASSERT_TRUE(peer.WaitCount(110304, 1, 10000)) << "the stock part polls its cancellable orders";

  const long asked = peer.CountOf(110304);
  EXPECT_GT(Send(stockId, 110304), 0) << "sent";
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(110304) > 0; }, 10000)) << "answered";
  EXPECT_GT(peer.CountOf(110304), asked);
  EXPECT_EQ(0, RowCount(stockId, 110304));

  // A buy order below the market rests: the window hears of the new row without asking again.
  const std::string block = LoginBlock(stockId);
  ASSERT_EQ(220u, block.size());
  KR_PeerQuote quote;
  ASSERT_TRUE(peer.Quote("600000", &quote));
  CKRStockReqFun0200 order;
  std::memset(&order, 0, sizeof order);
  std::memcpy(order.Common, block.data(), 220);
  order.nMarket = 2;
  std::strcpy(order.szSecCode, "600000");
  order.nTradeType = 1;
  order.nPriceType = 1;
  order.llQuantity = 100;
  order.llPrice = quote.lower;
  const int before = w.CountOf(110304);
  ASSERT_GT(Send(stockId, 110200, &order, sizeof order), 0);
  ASSERT_TRUE(PumpUntil([&] { return RowCount(stockId, 110304) == 1 && w.CountOf(110304) > before; }, 5000));
  // Filled in full, the order leaves the list: the window hears of that too.
  const std::string orderNo = FirstOrderNo("10000013");
  ASSERT_FALSE(orderNo.empty());
  const int listed = w.CountOf(110304);
  ASSERT_EQ(0, peer.FillPart("10000013", orderNo.c_str(), 100));
  EXPECT_TRUE(PumpUntil([&] { return RowCount(stockId, 110304) == 0 && w.CountOf(110304) > listed; }, 5000));
}

}  // namespace
