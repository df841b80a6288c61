// The peer as a broker, driven through the client transport over loopback: every answer below was
// encoded by the peer with OrderCodec, framed and encrypted, and decoded again by the client side.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../transport/WireClient/tests/WireTestKit.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrPeerTrade.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "TradeInline.h"
#include "TradeRecCreditQuery.h"
#include "TradeRecCreditRepay.h"
#include "TradeRecFutureOrder.h"
#include "TradeRecFutureQuery.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecService.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"
#include "PeerTradeClient.h"

namespace {

// The trade market of a stock code: 1 Shenzhen ("0", "1", "2", "3" codes), 2 Shanghai.
int StockMarketOf(const char* code) { return code[0] >= '0' && code[0] <= '3' ? 1 : 2; }

// Builds one order row for function 110200. The first 220 bytes are the account block of a login
// on the same connection, so block must hold at least 220 bytes. Price counts ten-thousandths of a
// yuan (95000 is 9.5 yuan); price type 1 is a limit order, and the market types from 2 up go out
// with price 0. The market follows from the code, so a row that is to name the wrong exchange has
// to pass through OnMarket afterwards.
std::string StockOrder(const std::string& block, const char* code, int tradeType, int priceType, long long qty,
                       long long price) {
  auto r = Zero<CKRStockReqFun0200>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = StockMarketOf(code);
  std::strcpy(r.szSecCode, code);
  std::strcpy(r.szBatchNo, "B1");
  r.nTradeType = tradeType;
  r.nPriceType = priceType;
  r.llQuantity = qty;
  r.llPrice = price;
  return Bytes(r);
}

// The same row on another market.
std::string OnMarket(std::string row, int market) {
  // The row is already a byte string here, so the market is overwritten in place as four bytes and
  // the rest stays as StockOrder filled it.
  const int32_t m = market;
  std::memcpy(&row[offsetof(CKRStockReqFun0200, nMarket)], &m, sizeof m);
  return row;
}

// Builds one order row for function 140200. Trade type 1 buys, 2 sells and 31 exercises; oc is '0'
// to open and '1' to close; covered '1' asks for a covered order, which is backed by the
// underlying shares instead of by margin. The market is fixed at 12, where the options on 510050
// trade.
std::string OptionOrder(const std::string& block, const char* code, int tradeType, char oc, char covered, int priceType,
                        long long qty, long long price) {
  auto r = Zero<CKROptionReqFun0200>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szContractCode, code);
  r.nTradeType = tradeType;
  r.cOpenClose = oc;
  r.cCovered = covered;
  r.nPriceType = priceType;
  r.llQuantity = qty;
  r.llPrice = price;
  return Bytes(r);
}

// Builds one order row for function 130200, with the same trade type and open or close codes as
// OptionOrder. There is no covered argument, and the hedge flag is '0' in every row built here.
std::string FutureOrder(const std::string& block, const char* code, int tradeType, char oc, int priceType,
                        long long qty, long long price) {
  auto r = Zero<CKRFutureReqFun0200>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 5;
  std::strcpy(r.szContract, code);
  r.nTradeType = tradeType;
  r.cOpenClose = oc;
  r.cHedgeFlag = '0';
  r.nPriceType = priceType;
  r.llQuantity = qty;
  r.llPrice = price;
  return Bytes(r);
}

// Req picks the record, and with it the size of the row, so it must match the function the row is
// sent to: CKRStockReqFun0201 for 110201, CKROptionReqFun0201 for 140201. The order number is
// copied without a length check and has to fit szOrderNo with its terminator.
template <class Req>
std::string CancelRow(const std::string& block, const std::string& orderNo) {
  auto r = Zero<Req>();
  std::memcpy(r.Common, block.data(), 220);
  std::strcpy(r.szOrderNo, orderNo.c_str());
  return Bytes(r);
}

// ---------------------------------------------------------------------------------------------
// The fixture
// ---------------------------------------------------------------------------------------------

class PeerBrokerTest : public ::testing::Test {
 protected:
  // The clock hook goes in before the peer starts, so that whatever the peer dates from its first
  // moment on comes from FixedClock. The Recorder is one object for the whole process, and without
  // the reset it would still hold the answers of the test before.
  void SetUp() override {
    prevClock_ = KRComBaseTool_SetClockHook(&FixedClock);
    Recorder::Get().Reset();
    KR_PeerDefaultConfig(&cfg_);
    ASSERT_EQ(0, peer_.Start(cfg_));
  }
  void TearDown() override {
    // The peer is stopped first, so it never runs on the clock that is put back after it.
    peer_.Stop();
    KRComBaseTool_SetClockHook(prevClock_);
  }
  // Opens a new connection with each call. Logins belong to a connection, so a block obtained on
  // one cannot be used on another, and a test keeps the one it logged in on.
  std::unique_ptr<Conn> Trade() { return std::unique_ptr<Conn>(new Conn(peer_.Port(KR_PEER_TRADE))); }
  // Reads the account's books inside the process, past the wire. Tests use it to compare what the
  // peer holds with what its answers say, and to look at an account once the link is gone.
  KR_PeerBooks Books(const char* account) {
    KR_PeerBooks b;
    EXPECT_TRUE(peer_.ReadBooks(account, &b));
    return b;
  }
  // The quote is a copy of this moment. After SetPrice or Step it has to be read again before a
  // price is compared with it.
  KR_PeerQuote Q(const char* code) {
    KR_PeerQuote q{};
    EXPECT_TRUE(peer_.Quote(code, &q)) << code;
    return q;
  }

  // Kept as a member because several tests stop the peer and start it again with the same
  // configuration, which brings back the same accounts, seed and prices.
  KR_PeerConfig cfg_;
  CKR_TestPeer peer_;
  // The hook that SetUp displaced. TearDown puts it back, so FixedClock does not reach tests
  // outside this fixture.
  KR_ClockHookFun prevClock_ = nullptr;
};

// Query helpers: the rows of one query of the account whose block is given.
std::vector<CKROptionAnsFun0302> OptionHoldings(Conn& c, const std::string& block) {
  return RowsOf<CKROptionAnsFun0302>(c.One(140302, QueryRow(block, sizeof(CKROptionReqFun0302), 261)));
}
std::vector<CKRStockAnsFun0302> StockHoldings(Conn& c, const std::string& block) {
  return RowsOf<CKRStockAnsFun0302>(c.One(110302, QueryRow(block, sizeof(CKRStockReqFun0302), 268)));
}
std::vector<CKRFutureAnsFun0302> FutureHoldings(Conn& c, const std::string& block) {
  return RowsOf<CKRFutureAnsFun0302>(c.One(130302, QueryRow(block, sizeof(CKRFutureReqFun0302), 268)));
}
// The number can be switched to 140304, which takes the same request and answers the same record,
// but lists only the orders that can still be cancelled.
std::vector<CKROptionAnsFun0303> OptionOrders(Conn& c, const std::string& block, int fun = 140303) {
  return RowsOf<CKROptionAnsFun0303>(c.One(fun, QueryRow(block, sizeof(CKROptionReqFun0303), 308)));
}
std::vector<CKRStockAnsFun0303> StockOrders(Conn& c, const std::string& block, int fun = 110303) {
  return RowsOf<CKRStockAnsFun0303>(c.One(fun, QueryRow(block, sizeof(CKRStockReqFun0303), 292)));
}
// With after set to the position string of a fill already read, the peer answers only the records
// that follow it; null reads the stream from its start. The string is 40 bytes long and closes the
// request: 313 + 40 = 353, the size listed for 140306 in the table of all queries.
std::vector<CKROptionAnsFun0306> OptionFills(Conn& c, const std::string& block, const char* after = nullptr) {
  return RowsOf<CKROptionAnsFun0306>(c.One(140306, QueryRow(block, sizeof(CKROptionReqFun0303), 308, '1', after, 313)));
}
std::vector<CKRStockAnsFun0306> StockFills(Conn& c, const std::string& block, const char* after = nullptr) {
  return RowsOf<CKRStockAnsFun0306>(c.One(110306, QueryRow(block, sizeof(CKRStockReqFun0303), 292, '1', after, 297)));
}
// In an order answer the number begins at byte 100 of the first row. The size check wants the 24
// bytes up to 124 to be there, so an answer without a row, such as a failure, gives an empty
// string.
std::string OrderNoOf(const RecordedAnswer& a) {
  return a.rows[0].size() >= 124 ? std::string(a.rows[0].data() + 100) : std::string();
}

// The code alone does not name a position, because one contract can be held on several sides with
// a row for each: '0' is long, '1' short and '2' covered short. The result is null when no row
// matches both.
const CKROptionAnsFun0302* FindPos(const std::vector<CKROptionAnsFun0302>& rows, const char* code, char side) {
  for (auto& r : rows)
    if (std::strcmp(r.szContractCode, code) == 0 && r.cPositionSide == side) return &r;
  return nullptr;
}
const CKRStockAnsFun0302* FindHolding(const std::vector<CKRStockAnsFun0302>& rows, const char* code) {
  for (auto& r : rows)
    if (std::strcmp(r.szSecCode, code) == 0) return &r;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Logins
// ---------------------------------------------------------------------------------------------
TEST_F(PeerBrokerTest, LoginRowsOfEachKindAndTheOptionAccountsStockPart) {
  // The four accounts log in one after the other on a single connection, which carries several
  // logins side by side. Only the option account has two login rows: its own and that of the stock
  // account that belongs to it. Its shareholder rows list the option markets 12 and 11 before the
  // stock markets 1 and 2.
  auto c = Trade();
  const struct {
    const char* account;
    int loginRows, rowSize;
    std::vector<int> markets;
    std::vector<char> flags;
  } cases[] = {
      {"10000001", 1, 244, {1, 2}, {0}},
      {"10000002", 1, 244, {1, 2}, {1}},
      {"10000003", 2, 244, {12, 11, 1, 2}, {0, 2}},
      {"10000004", 1, 249, {5}, {0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.account);
    RecordedAnswer a = c->Login(k.account);
    ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
    ASSERT_EQ(3, a.head.nItemGroups);
    ASSERT_EQ(k.loginRows, a.head.nItemCount[0]);
    ASSERT_EQ(k.rowSize, a.head.nItemSize[0]);
    // Byte 216 tells the kinds apart: 0 for an ordinary account, 1 for the credit account and 2
    // for the stock part of an option account. It lies inside the 220 bytes that later requests
    // send back, so the mark travels with the block.
    for (int i = 0; i < k.loginRows; ++i) EXPECT_EQ(k.flags[i], a.rows[0][i * k.rowSize + 216]) << "row " << i;
    auto holders = RowsOf<CKRStockAnsFun0300>(a, 1);
    ASSERT_EQ(k.markets.size(), holders.size());
    for (size_t i = 0; i < holders.size(); ++i) EXPECT_EQ(k.markets[i], holders[i].nMarket);
    EXPECT_EQ(1, a.head.nItemCount[2]);
  }
  // The stock part answers its own account's queries on this connection; the option block asks for the
  // option account and is refused for a stock query.
  RecordedAnswer a = c->Login("10000003");
  // A login row is 244 bytes, of which the first 220 are the account block. The option account's
  // block therefore starts at 0 and that of its stock part at 244. The account number stands 24
  // bytes into either block.
  const std::string option = a.rows[0].substr(0, 220), part = a.rows[0].substr(244, 220);
  EXPECT_STREQ("10000003", option.data() + 24);
  EXPECT_STREQ("10000013", part.data() + 24);
  auto funds = RowsOf<CKRStockAnsFun0301>(c->One(110301, QueryRow(part, sizeof(CKRStockReqFun0301))));
  ASSERT_EQ(1u, funds.size());
  EXPECT_DOUBLE_EQ(200000.0, funds[0].dAvailable);
  auto holds = StockHoldings(*c, part);
  ASSERT_NE(nullptr, FindHolding(holds, "510050"));
  EXPECT_EQ(100000, FindHolding(holds, "510050")->llHolding);
  // Both accounts are logged in on this connection, so what decides is the block in the request:
  // the stock query is refused because the block names the option account.
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c->One(110301, QueryRow(option, sizeof(CKRStockReqFun0301))).head.nResult);
}

// Covers the ways a login fails (wrong password, unknown account, a futures account sent through
// 110100), the one-shot refusals set by command, and a text change that shows up in the next
// login.
TEST_F(PeerBrokerTest, LoginRefusalsAndTheChangedTextOfLaterLoginRows) {
  auto c = Trade();
  EXPECT_EQ(KR_PEER_ERR_LOGIN, c->Login("10000001", "bad").head.nResult);
  EXPECT_EQ(KR_PEER_ERR_LOGIN, c->Login("19999999").head.nResult);
  EXPECT_EQ(KR_PEER_ERR_LOGIN, c->One(110100, Bytes(LoginRow("10000004"))).head.nResult) << "futures via 110100";

  peer_.RefuseNextLogin();
  EXPECT_STREQ("登录被拒绝", c->Login("10000001").head.szResult);
  EXPECT_EQ(0, c->Login("10000001").head.nResult) << "only the next login is refused";
  // A refusal set for one account waits for that account. The login of 10000001 passes without
  // using it up, and the first login of 10000002 meets it.
  peer_.RefuseNextLogin("10000002");
  EXPECT_EQ(0, c->Login("10000001").head.nResult) << "another account logs in";
  EXPECT_EQ(KR_PEER_ERR_LOGIN, c->Login("10000002").head.nResult);
  EXPECT_EQ(0, c->Login("10000002").head.nResult);

  const std::string block = c->Block("10000001");
  auto change = Zero<CKRStockReqFun0104>();
  std::memcpy(change.Common, block.data(), 220);
  std::strcpy(change.szText1, "NEWTEXT");
  change.cFlag = 1;
  RecordedAnswer a = c->One(110104, Bytes(change));
  ASSERT_EQ(0, a.head.nResult);
  auto row = RowsOf<CKRStockAnsFun0104>(a);
  ASSERT_EQ(1u, row.size());
  // The row does not echo the flag that was sent: 1 goes in and 2 comes back.
  EXPECT_EQ(2, row[0].cFlag);
  EXPECT_EQ(0, row[0].nNumber);
  // Block logs in again, and the new login row carries the text at byte 40. The copy taken before
  // the change is not touched, so only a fresh login shows that the peer stored the text.
  EXPECT_STREQ("NEWTEXT", c->Block("10000001").data() + 40);
}

// ---------------------------------------------------------------------------------------------
// Scenarios: a script, then the query rows it must leave behind
// ---------------------------------------------------------------------------------------------
struct World {
  // References to the peer and the connection of the current scenario, so a World must not outlive
  // the loop turn that made it.
  CKR_TestPeer& peer;
  Conn& c;
  std::string block;  // of the scenario's account
  // In the order they were requested. Some scripts also push the answer of a query between two
  // orders, and a check that reads answers[1] counts those too.
  std::vector<RecordedAnswer> answers;
  // Sends one row, keeps the answer for the check and returns a copy. A reference would not do,
  // because the next push can move the elements of the vector while the script still uses the
  // first answer.
  RecordedAnswer Order(int fun, const std::string& row) {
    answers.push_back(c.One(fun, row));
    return answers.back();
  }
};

// The script acts and leaves its answers in the World; the check then reads those answers and
// queries the peer's state over the same connection and block. A state that a later step wipes out
// has to be captured by the script itself.
struct Scenario {
  const char* name;
  const char* account;
  // Handed to Block with the account to choose the login row; every scenario here uses 0, the
  // account's own row.
  int blockRow;
  std::function<void(World&)> script;
  std::function<void(World&)> check;
};

// The scenarios rely on the built-in holdings, funds and starting prices, so each one gets a
// freshly started peer. None depends on what an earlier entry did, and entries can be added or
// moved freely.
TEST_F(PeerBrokerTest, ScenarioTable) {
  const Scenario scenarios[] = {
      {"option buy to open at the ask", "10000003", 0,
       [](World& w) {
         KR_PeerQuote q{};
         w.peer.Quote("10000001", &q);
         // Two buys of 4 and 6 make the 10 that the check looks for. The second limit is 10 above
         // the ask, to show that the price paid comes from the market and not from the limit.
         w.Order(140200, OptionOrder(w.block, "10000001", 1, '0', '0', 1, 4, q.ask));
         w.Order(140200, OptionOrder(w.block, "10000001", 1, '0', '0', 1, 6, q.ask + 10));
       },
       [](World& w) {
         ASSERT_EQ(0, w.answers[0].head.nResult) << w.answers[0].head.szResult;
         auto pos = FindPos(OptionHoldings(w.c, w.block), "10000001", '0');
         ASSERT_NE(nullptr, pos);
         EXPECT_EQ(10, pos->llTotalPosition);
         EXPECT_EQ(10, pos->llAvailable);
         EXPECT_EQ(10, pos->llOpenedToday);
         KR_PeerQuote q{};
         w.peer.Quote("10000001", &q);
         EXPECT_EQ(q.ask, pos->llCostPrice) << "both fills at the ask";
         auto orders = OptionOrders(w.c, w.block);
         ASSERT_EQ(2u, orders.size());
         EXPECT_EQ(KR_ORDER_STATUS_FILLED, orders[1].cOrderStatus);
         EXPECT_EQ(q.ask, orders[1].llAvgPrice) << "a limit above the ask fills at the ask";
       }},
      {"option weighted cost, then sell to close", "10000003", 0,
       [](World& w) {
         // SetPrice sets the last price, and bid and ask follow one tick to either side. The
         // option tick is 1 here, so 1199 gives the ask of 1200 that the buy needs, and 1301
         // further down gives the bid of 1300 that the sale needs.
         w.peer.SetPrice("10000009", 1199);  // ask 1200
         w.Order(140200, OptionOrder(w.block, "10000009", 1, '0', '0', 1, 10, 1200));
         w.peer.SetPrice("10000009", 1301);  // bid 1300
         w.Order(140200, OptionOrder(w.block, "10000009", 2, '1', '0', 1, 5, 1300));
       },
       [](World& w) {
         auto pos = FindPos(OptionHoldings(w.c, w.block), "10000009", '0');
         ASSERT_NE(nullptr, pos);
         EXPECT_EQ(10, pos->llPrevPosition);
         // 10 from yesterday, plus 10 bought, less 5 sold. All 15 are available, because options
         // bought today can be sold the same day.
         EXPECT_EQ(15, pos->llTotalPosition);
         EXPECT_EQ(15, pos->llAvailable);
         EXPECT_EQ(10, pos->llOpenedToday);
         EXPECT_EQ(5, pos->llClosedToday);
         // (10 x 1000 + 10 x 1200) / 20 = 1100. The sale of 5 at 1300 reduces the quantity and
         // leaves the average cost as it was.
         EXPECT_EQ(1100, pos->llCostPrice) << "10 at 1000 and 10 at 1200";
       }},
      {"option covered sell to open locks the stock part's underlying", "10000003", 0,
       [](World& w) {
         // A covered contract locks 10000 shares of 510050 in the stock part, which holds 100000.
         // These two lock 20000 and leave 80000, so the nine that follow would need 90000 and are
         // refused.
         w.Order(140200, OptionOrder(w.block, "10000001", 2, '0', '1', 2, 2, 0));
         w.Order(140200, OptionOrder(w.block, "10000001", 2, '0', '1', 2, 9, 0));  // 90,000 more: short
       },
       [](World& w) {
         EXPECT_EQ(0, w.answers[0].head.nResult) << w.answers[0].head.szResult;
         EXPECT_EQ(KR_PEER_ERR_REFUSED, w.answers[1].head.nResult);
         auto pos = FindPos(OptionHoldings(w.c, w.block), "10000001", '2');
         ASSERT_NE(nullptr, pos);
         EXPECT_EQ(2, pos->llTotalPosition);
         // The underlying is booked in 10000013, the stock part, and not in the option account
         // that placed the order, so the freeze has to be looked up there.
         KR_PeerBooks part;
         w.peer.ReadBooks("10000013", &part);
         for (auto& p : part.positions)
           if (p.code == "510050") {
             EXPECT_EQ(80000, p.available);
             EXPECT_EQ(20000, p.frozen);
           }
       }},
      {"a partly filled close holds its whole quantity frozen until it is cancelled", "10000003", 0,
       [](World& w) {
         // A sell limit of 5000 is far above the market and rests. That leaves the order open for
         // FillPart to fill 4 of its 10 contracts.
         RecordedAnswer a = w.Order(140200, OptionOrder(w.block, "10000009", 2, '1', '0', 1, 10, 5000));
         EXPECT_EQ(0, w.peer.FillPart("10000003", OrderNoOf(a).c_str(), 4));
         // Queried between the fill and the cancel, since the cancel lifts the freeze and this
         // state is gone afterwards. It becomes answers[1]; the order is answers[0] and the cancel
         // answers[2].
         w.answers.push_back(w.c.One(140302, QueryRow(w.block, sizeof(CKROptionReqFun0302), 261)));
         w.Order(140201, CancelRow<CKROptionReqFun0201>(w.block, OrderNoOf(a)));
       },
       [](World& w) {
         auto during = FindPos(RowsOf<CKROptionAnsFun0302>(w.answers[1]), "10000009", '0');
         ASSERT_NE(nullptr, during);
         EXPECT_EQ(6, during->llTotalPosition);
         EXPECT_EQ(10, during->llQuantity5) << "frozen: the order's quantity";
         EXPECT_EQ(-4, during->llAvailable) << "10 - 10 frozen - 4 filled";
         EXPECT_EQ(4, during->llClosedToday);
         auto after = FindPos(OptionHoldings(w.c, w.block), "10000009", '0');
         EXPECT_EQ(0, after->llQuantity5);
         // With the order cancelled nothing is frozen, and available is again the same as the 6
         // contracts left after 4 of 10 were sold.
         EXPECT_EQ(6, after->llAvailable);
         EXPECT_EQ(6, after->llTotalPosition);
       }},
      {"exercise freezes the long and stays", "10000003", 0,
       [](World& w) { w.Order(140200, OptionOrder(w.block, "10000009", 31, '0', '0', 1, 3, 0)); },
       [](World& w) {
         ASSERT_EQ(0, w.answers[0].head.nResult) << w.answers[0].head.szResult;
         auto pos = FindPos(OptionHoldings(w.c, w.block), "10000009", '0');
         ASSERT_NE(nullptr, pos);
         // 10 held less 3 set aside for the exercise. The total stays at 10, because the order
         // only reserves the contracts and does not close them.
         EXPECT_EQ(7, pos->llAvailable);
         EXPECT_EQ(3, pos->llQuantity5);
         EXPECT_EQ(10, pos->llTotalPosition);
         // An exercise does not fill against the book. It stays reported and therefore appears
         // among the orders that can still be cancelled.
         auto cancellable = OptionOrders(w.c, w.block, 140304);
         ASSERT_EQ(1u, cancellable.size());
         EXPECT_EQ(KR_ORDER_STATUS_REPORTED, cancellable[0].cOrderStatus);
         EXPECT_EQ(31, cancellable[0].nTradeType);
       }},
      {"stock buy is sellable tomorrow, T+0 fund today", "10000001", 0,
       [](World& w) {
         // Both are market buys and fill at once. 600000 follows the rule that shares bought today
         // can be sold from the next day; 511880 is a fund that can be sold on the day it was
         // bought.
         w.Order(110200, StockOrder(w.block, "600000", 1, 2, 1000, 0));
         w.Order(110200, StockOrder(w.block, "511880", 1, 2, 500, 0));
       },
       [](World& w) {
         auto rows = StockHoldings(w.c, w.block);
         auto a = FindHolding(rows, "600000");
         auto t0 = FindHolding(rows, "511880");
         ASSERT_TRUE(a && t0);
         EXPECT_EQ(21000, a->llHolding);
         // The account held 20000 before, and the 1000 bought today count in the holding but not
         // yet in what can be sold. The figure in llCreateRedeem does include them.
         EXPECT_EQ(20000, a->llSellable);
         EXPECT_EQ(21000, a->llCreateRedeem);
         EXPECT_EQ(500, t0->llHolding);
         EXPECT_EQ(500, t0->llSellable);
         // The change of day releases today's purchase. The connection and its login stay usable
         // across it, so the same block is queried again.
         w.peer.NewDay();
         a = FindHolding(StockHoldings(w.c, w.block), "600000");
         EXPECT_EQ(21000, a->llSellable) << "sellable the next day";
       }},
      {"a partial fill, then a cancel", "10000001", 0,
       [](World& w) {
         // A buy limit of 9.5 yuan is below the ask and rests, which leaves 1000 shares open.
         // FillPart fills 400 of them, and the first cancel takes back the other 600.
         RecordedAnswer a = w.Order(110200, StockOrder(w.block, "600000", 1, 1, 1000, 95000));
         EXPECT_EQ(0, w.peer.FillPart("10000001", OrderNoOf(a).c_str(), 400));
         w.Order(110201, CancelRow<CKRStockReqFun0201>(w.block, OrderNoOf(a)));
         w.Order(110201, CancelRow<CKRStockReqFun0201>(w.block, OrderNoOf(a)));
       },
       [](World& w) {
         EXPECT_EQ(0, w.answers[1].head.nResult) << w.answers[1].head.szResult;
         EXPECT_EQ(KR_PEER_ERR_REFUSED, w.answers[2].head.nResult) << "a second cancel is refused";
         auto orders = StockOrders(w.c, w.block);
         ASSERT_EQ(1u, orders.size());
         EXPECT_EQ(KR_ORDER_STATUS_PART_CANCELLED, orders[0].cOrderStatus);
         EXPECT_EQ(400, orders[0].llFilledQty);
         EXPECT_EQ(600, orders[0].llCancelledQty);
         // 110304 lists only what can still be cancelled, so the order has to vanish from it while
         // 110303 goes on showing it.
         EXPECT_TRUE(StockOrders(w.c, w.block, 110304).empty());
         KR_PeerBooks b;
         w.peer.ReadBooks("10000001", &b);
         EXPECT_NEAR(0.0, b.frozen, 1e-6);
         // The order had 1000 x 9.5 = 9500 yuan frozen. Only the 400 filled shares cost money,
         // 3800 yuan, so 996200 are left; no fee is taken from the books.
         EXPECT_NEAR(1000000.0 - 400 * 9.5, b.available, 1e-6);
         auto fills = StockFills(w.c, w.block);
         // The cancel adds a record of its own to the fill stream, behind the partial fill and
         // with the cancelled quantity.
         ASSERT_EQ(2u, fills.size());
         EXPECT_EQ(KR_FILL_STATUS_CANCEL, fills[1].cFillStatus);
         EXPECT_EQ(600, fills[1].llCancelledQty);
       }},
      {"a limit order fills only once the price crosses it", "10000001", 0,
       [](World& w) {
         // The tick of this stock is 100, so the ask is 300100, above the limit of 299000, and the
         // order rests when it is placed.
         w.peer.SetPrice("600036", 300000);
         w.Order(110200, StockOrder(w.block, "600036", 1, 1, 100, 299000));
         w.peer.SetPrice("600036", 299200);  // ask 299300: still above
         // Taken while the ask is still above the limit; the next price change fills the order, so
         // the check could not see the reported status any more.
         w.answers.push_back(w.c.One(110303, QueryRow(w.block, sizeof(CKRStockReqFun0303), 292)));
         w.peer.SetPrice("600036", 298900);  // ask 299000
       },
       [](World& w) {
         auto before = RowsOf<CKRStockAnsFun0303>(w.answers[1]);
         ASSERT_EQ(1u, before.size());
         EXPECT_EQ(KR_ORDER_STATUS_REPORTED, before[0].cOrderStatus);
         auto orders = StockOrders(w.c, w.block);
         EXPECT_EQ(KR_ORDER_STATUS_FILLED, orders[0].cOrderStatus);
         // The last price change puts the ask at 298900 + 100 = 299000, exactly the limit.
         // Reaching the limit is enough, and the fill is booked at that ask.
         EXPECT_EQ(299000, orders[0].llAvgPrice);
         EXPECT_EQ(100, FindHolding(StockHoldings(w.c, w.block), "600036")->llHolding);
       }},
      {"futures open and close", "10000004", 0,
       [](World& w) {
         // All three are market orders. The first opens one long, the second closes two longs of
         // the same contract, and the third sells to open another contract, which makes a short.
         w.Order(130200, FutureOrder(w.block, "IF2703", 1, '0', 2, 1, 0));
         w.Order(130200, FutureOrder(w.block, "IF2703", 2, '1', 2, 2, 0));
         w.Order(130200, FutureOrder(w.block, "IH2703", 2, '0', 2, 1, 0));
       },
       [](World& w) {
         for (auto& a : w.answers) EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
         auto rows = FutureHoldings(w.c, w.block);
         ASSERT_EQ(2u, rows.size());
         EXPECT_STREQ("IF2703", rows[0].szContractCode);
         EXPECT_EQ('0', rows[0].cFlag2);
         EXPECT_EQ(1, rows[0].llLong1) << "2 of yesterday + 1 - 2";
         EXPECT_EQ(1, rows[0].llLong4);
         EXPECT_STREQ("IH2703", rows[1].szContractCode);
         EXPECT_EQ('1', rows[1].cFlag2) << "sold to open: short";
         auto fills = RowsOf<CKRFutureAnsFun0305>(w.c.One(130305, QueryRow(w.block, sizeof(CKRFutureReqFun0303), 292)));
         EXPECT_EQ(3u, fills.size());
       }},
      {"credit repay and transfer apply to positions", "10000002", 0,
       [](World& w) {
         // Function 120200 hands over shares the credit account holds: its 10000 of 600036 go down
         // by 1000, to the 9000 the check expects.
         auto repay = Zero<CKRCreditReqFun0200>();
         std::memcpy(repay.Common, w.block.data(), 220);
         std::strcpy(repay.szSecCode, "600036");
         repay.llQuantity = 1000;
         w.Order(120200, Bytes(repay));
         auto move = Zero<CKRCreditReqFun0202>();
         std::memcpy(move.Common, w.block.data(), 220);
         std::strcpy(move.szSecCode, "600000");
         // Trade type 1 moves shares into the credit account. It holds none of 600000 at the
         // start, so the 300 moved are the whole position afterwards.
         move.nTradeType = 1;
         move.llQuantity = 300;
         w.Order(120202, Bytes(move));
       },
       [](World& w) {
         for (auto& a : w.answers) EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
         auto rows = StockHoldings(w.c, w.block);
         EXPECT_EQ(9000, FindHolding(rows, "600036")->llHolding);
         EXPECT_EQ(300, FindHolding(rows, "600000")->llHolding);
       }},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    // SetUp has already started the peer, so the first turn has to stop it as well. The connection
    // is opened only after the new start, since no link or login of the stopped peer carries over.
    peer_.Stop();
    ASSERT_EQ(0, peer_.Start(cfg_));
    auto c = Trade();
    // Block logs the account in on this connection, which is what makes the block valid for the
    // orders and queries of the script.
    World w{peer_, *c, c->Block(s.account, s.blockRow), {}};
    s.script(w);
    s.check(w);
  }
}

// Goes through the reasons for which an order is refused and checks code and text, then what the
// refusals leave behind in the account's orders and fill stream.
TEST_F(PeerBrokerTest, EachRefusalAnswersWithItsCodeAndText) {
  auto c = Trade();
  const std::string stock = c->Block("10000001");
  const std::string option = c->Block("10000003");
  // The limit of the otherwise sound rows is the current ask, so that a row has only the one
  // defect its case is named after and cannot be refused for another reason.
  const long long ask = Q("600000").ask;
  // The sell of 20001 is one share more than the 20000 the account can sell, which puts that check
  // exactly on its boundary.
  const struct {
    const char* name;
    int fun;
    std::string row;
    int code;
    const char* text;
  } cases[] = {
      {"unknown code", 110200, StockOrder(stock, "999999", 1, 1, 100, 100000), KR_PEER_ERR_REFUSED, "证券代码不存在"},
      {"limit price zero", 110200, StockOrder(stock, "600000", 1, 1, 100, 0), KR_PEER_ERR_REFUSED, "委托价格必须大于0"},
      {"quantity zero", 110200, StockOrder(stock, "600000", 1, 1, 0, ask), KR_PEER_ERR_REFUSED, "委托数量必须大于0"},
      {"funds short", 110200, StockOrder(stock, "600000", 1, 1, 1000000, ask), KR_PEER_ERR_REFUSED, "可用资金不足"},
      {"position short", 110200, StockOrder(stock, "600000", 2, 1, 20001, ask), KR_PEER_ERR_REFUSED, "可卖股份不足"},
      // A code is traded on its own exchange only: Shanghai's 600000 on 深A (1), Shenzhen's 000001 on 沪A (2).
      {"Shanghai code on Shenzhen", 110200, OnMarket(StockOrder(stock, "600000", 1, 1, 100, ask), 1),
       KR_PEER_ERR_REFUSED, "证券代码与市场不符"},
      {"Shenzhen code on Shanghai", 110200, OnMarket(StockOrder(stock, "000001", 1, 1, 100, Q("000001").ask), 2),
       KR_PEER_ERR_REFUSED, "证券代码与市场不符"},
      {"close without a position", 140200, OptionOrder(option, "10000100", 2, '1', '0', 1, 1, 100), KR_PEER_ERR_REFUSED,
       "可平仓数量不足"},
      {"not logged in here", 110200, StockOrder(std::string(220, '\0'), "600000", 1, 1, 100, ask),
       KR_PEER_ERR_NOT_LOGGED, "账号未在本连接登录"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RecordedAnswer a = c->One(k.fun, k.row);
    EXPECT_EQ(k.code, a.head.nResult);
    EXPECT_STREQ(k.text, a.head.szResult);
  }
  // A market buy fills at once, so by the time the cancel arrives there is nothing left to take
  // back. The cancel after it names an order number the account never had.
  RecordedAnswer filled = c->One(110200, StockOrder(stock, "600000", 1, 2, 100, 0));
  RecordedAnswer late = c->One(110201, CancelRow<CKRStockReqFun0201>(stock, OrderNoOf(filled)));
  EXPECT_EQ(KR_PEER_ERR_REFUSED, late.head.nResult);
  EXPECT_STREQ("委托已成交，不能撤单", late.head.szResult);
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c->One(110201, CancelRow<CKRStockReqFun0201>(stock, "42")).head.nResult);

  // The refusals of a logged-in account are orders of status '9' with a rejection record each.
  auto orders = StockOrders(*c, stock);
  // Seven rows of the table were refused for the stock account, and the filled market buy makes
  // eight. The option row belongs to another account, the row that was not logged in creates no
  // order, and the two refused cancels add none.
  ASSERT_EQ(8u, orders.size());
  // Orders come in the order of entry, so the seven refusals are first and the filled order is
  // last.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(KR_ORDER_STATUS_INVALID, orders[i].cOrderStatus);
  auto fills = StockFills(*c, stock);
  ASSERT_EQ(8u, fills.size());
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(KR_FILL_STATUS_INVALID, fills[i].cFillStatus);
  // Another connection does not carry this connection's logins.
  auto other = Trade();
  // The block is the same and its account is logged in, but on the other connection. The login is
  // checked for the connection that asks.
  EXPECT_EQ(KR_PEER_ERR_NOT_LOGGED, other->One(110200, StockOrder(stock, "600000", 1, 1, 100, ask)).head.nResult);
}

// Sends each query with the account kind it is meant for and compares function number, row count
// and row size with the table. The sizes are those of the wire records, so a changed structure
// shows up here.
TEST_F(PeerBrokerTest, EveryQueryAnswersRowsOfItsRecordForItsAccountKind) {
  auto c = Trade();
  const std::string stock = c->Block("10000001"), credit = c->Block("10000002"), option = c->Block("10000003"),
                    future = c->Block("10000004");
  // One market order per account, filled at once. That fixes the counts in the table: one order
  // row, one fill row and nothing left to cancel for each account queried for them.
  ASSERT_EQ(0, c->One(110200, StockOrder(stock, "600000", 1, 2, 100, 0)).head.nResult);
  ASSERT_EQ(0, c->One(110200, StockOrder(credit, "600036", 2, 2, 100, 0)).head.nResult);
  ASSERT_EQ(0, c->One(140200, OptionOrder(option, "10000001", 1, '0', '0', 2, 1, 0)).head.nResult);
  ASSERT_EQ(0, c->One(130200, FutureOrder(future, "IH2703", 1, '0', 2, 1, 0)).head.nResult);
  // Holdings count what the configuration gives plus what was just bought. The option account
  // shows 3 in 140302 (two from the start and the new long) but 2 in 140505, which answers
  // yesterday's positions. The stock account stays at 2, because its purchase adds to a code it
  // already holds.
  const struct {
    const std::string* block;
    int fun, requestSize, rowSize, rows;
  } cases[] = {
      {&stock, 110301, 225, 98, 1},     {&stock, 110302, 313, 237, 2},  {&stock, 110303, 337, 318, 1},
      {&stock, 110304, 337, 318, 0},    {&stock, 110305, 337, 342, 1},  {&stock, 110306, 337, 342, 1},
      {&credit, 110301, 225, 98, 1},    {&credit, 120301, 297, 100, 6}, {&credit, 120302, 225, 169, 1},
      {&credit, 110302, 313, 237, 1},   {&credit, 110306, 337, 342, 1}, {&option, 140301, 225, 138, 1},
      {&option, 140302, 306, 359, 3},   {&option, 140303, 353, 464, 1}, {&option, 140304, 353, 464, 0},
      {&option, 140305, 353, 424, 1},   {&option, 140306, 353, 424, 1}, {&option, 140505, 306, 311, 2},
      {&option, 140122, 314, 285, 144}, {&option, 990000, 353, 464, 1}, {&option, 990001, 353, 424, 1},
      {&future, 130301, 225, 114, 1},   {&future, 130302, 313, 250, 2}, {&future, 130303, 337, 336, 1},
      {&future, 130304, 337, 336, 0},   {&future, 130305, 337, 360, 1}, {&future, 130306, 337, 360, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fun);
    RecordedAnswer a = c->One(k.fun, QueryRow(*k.block, k.requestSize));
    EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
    EXPECT_EQ(k.fun, a.head.nFunNo);
    EXPECT_EQ(k.rows, a.head.nItemCount[0]);
    // An answer without rows is checked for its count alone.
    if (k.rows) {
      EXPECT_EQ(k.rowSize, a.head.nItemSize[0]);
      ASSERT_EQ(static_cast<size_t>(k.rows * k.rowSize), a.rows[0].size());
      // The rows of these two functions do not open with the account texts, so the comparison at
      // byte 24 would not hold for them.
      if (k.fun != 120301 && k.fun != 140122) {
        EXPECT_STREQ(k.block->data() + 24, a.rows[0].data() + 24) << "rows open with the account texts";
      }
    }
  }
  // A query of another kind's account is refused.
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c->One(140301, QueryRow(stock, 225)).head.nResult);
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c->One(120302, QueryRow(stock, 225)).head.nResult);
}

TEST_F(PeerBrokerTest, AssignmentAndShortageRowsAreTheOptionAccountsOwnAsSet) {
  auto c = Trade();
  const std::string option = c->Block("10000003"), stock = c->Block("10000001");
  // None until set.
  EXPECT_EQ(0, c->One(140308, QueryRow(option, 306)).head.nItemCount[0]);
  EXPECT_EQ(0, c->One(140309, QueryRow(option, 313)).head.nItemCount[0]);

  // The first row leaves the shareholder code empty and the second brings its own. That separates
  // what the peer fills in from what it has to leave alone.
  CKROptionAnsFun0308 a[2] = {};
  std::strcpy(a[0].szContractCode, "10000009");
  a[0].nMarket = 12;
  a[0].llExerciseQty = 3;
  std::strcpy(a[1].szContractCode, "10000010");
  std::strcpy(a[1].szShareholderAccount, "OWN");
  ASSERT_TRUE(peer_.SetExerciseAssignments("10000003", a, 2));
  CKROptionAnsFun0309 s = {};
  std::strcpy(s.szSecurityCode, "510050");
  s.llShortfallQty = 7;
  ASSERT_TRUE(peer_.SetCoveredShortages("10000003", &s, 1));
  EXPECT_FALSE(peer_.SetCoveredShortages("19999999", &s, 1));

  RecordedAnswer r = c->One(140308, QueryRow(option, 306));
  ASSERT_EQ(0, r.head.nResult);
  ASSERT_EQ(2, r.head.nItemCount[0]);
  // Two rows of 291 bytes that follow each other without a gap, which is why they can be copied
  // straight into an array of the record.
  ASSERT_EQ(291 * 2u, r.rows[0].size());
  CKROptionAnsFun0308 back[2];
  std::memcpy(back, r.rows[0].data(), sizeof back);
  EXPECT_STREQ("10000009", back[0].szContractCode);
  EXPECT_EQ(3, back[0].llExerciseQty);
  EXPECT_STREQ("10000003", back[0].szAccountText2) << "stamped with the account";
  EXPECT_NE('\0', back[0].szShareholderAccount[0]) << "the account's shareholder code of the market";
  EXPECT_STREQ("OWN", back[1].szShareholderAccount) << "a code of its own is kept";
  r = c->One(140309, QueryRow(option, 313));
  ASSERT_EQ(1, r.head.nItemCount[0]);
  ASSERT_EQ(173u, r.rows[0].size());
  EXPECT_STREQ("510050", r.rows[0].data() + 60);

  // Errors through FailNext; another kind's account is refused; cleared rows answer none.
  peer_.FailNext(140308, -12, "指派查询失败");
  r = c->One(140308, QueryRow(option, 306));
  EXPECT_EQ(-12, r.head.nResult);
  EXPECT_STREQ("指派查询失败", r.head.szResult);
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c->One(140309, QueryRow(stock, 313)).head.nResult);
  // A null pointer with count 0 clears the rows set before, and this too reports success.
  ASSERT_TRUE(peer_.SetExerciseAssignments("10000003", nullptr, 0));
  EXPECT_EQ(0, c->One(140308, QueryRow(option, 306)).head.nItemCount[0]);
}

// ---------------------------------------------------------------------------------------------
// Option price types against the book's levels
// ---------------------------------------------------------------------------------------------
// Each order against a thin book (asks 5, 6, 7 and bids 3, 4 on the first levels): the fill records it
// leaves (kind, quantity and the level it took; a cancel record carries the cancelled quantity), its status
// in the books and what still rests. At the end every resting order is cancelled and the account holds
// nothing frozen.
TEST_F(PeerBrokerTest, OptionPriceTypesFillWhatTheLevelsHoldAndCancelOrRestTheRest) {
  // Every order buys or sells the same contract in the same account, so the fills pile up in one
  // stream and the resting orders stay in the book from one case to the next. The loop is written
  // to keep the records of the current order apart from those.
  auto c = Trade();
  const std::string block = c->Block("10000003");
  const char* code = "10000001";
  // Volumes per level, the best price first; a 0 is an empty level.
  const long long thinBid[5] = {3, 4, 0, 0, 0}, thinAsk[5] = {5, 6, 7, 0, 0};
  const long long noBid[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ(0, peer_.SetOptionBook(code, thinBid, thinAsk));
  // Read once and used to the end: SetOptionBook changes volumes, and nothing in this test moves
  // the price. Level i of the ask side costs ask + i x tick, and level i of the bid side pays bid
  // - i x tick.
  const KR_PeerQuote q = Q(code);
  struct Rec {
    char kind;
    long long qty;  // filled, or cancelled for a cancel record
    int level;      // of the side the order takes (-1: a cancel record)
  };
  // The fills list is the full set of records the order must leave. A market FAK buy of 20, for
  // instance, takes 5 + 6 + 7 = 18 from the three ask levels and adds a cancel record for the
  // other 2. A FOK order either takes its whole quantity or leaves a single cancel record.
  struct Case {
    const char* name;
    int tradeType;
    int priceType;
    long long qty;
    int limitLevel;  // limit FOK: the price of this level of the other side
    const long long* bid;  // the bid volumes for this order (null: the thin ones)
    std::vector<Rec> fills;
    char status;
    long long price;  // the order's price in the books afterwards (-1: not checked)
  } cases[] = {
      {"limit FOK the levels at the price hold", 1, 9, 11, 1, nullptr, {{'0', 5, 0}, {'0', 6, 1}}, KR_ORDER_STATUS_FILLED, -1},
      {"limit FOK the levels at the price lack one", 1, 9, 12, 1, nullptr, {{'1', 12, -1}}, KR_ORDER_STATUS_CANCELLED, -1},
      {"market FOK all levels", 1, 6, 18, 0, nullptr, {{'0', 5, 0}, {'0', 6, 1}, {'0', 7, 2}}, KR_ORDER_STATUS_FILLED, -1},
      {"market FOK one more than the book", 1, 6, 19, 0, nullptr, {{'1', 19, -1}}, KR_ORDER_STATUS_CANCELLED, -1},
      {"market FAK", 1, 4, 20, 0, nullptr, {{'0', 5, 0}, {'0', 6, 1}, {'0', 7, 2}, {'1', 2, -1}},
       KR_ORDER_STATUS_PART_CANCELLED, -1},
      {"five-level FAK sell", 2, 5, 9, 0, nullptr, {{'0', 3, 0}, {'0', 4, 1}, {'1', 2, -1}}, KR_ORDER_STATUS_PART_CANCELLED,
       -1},
      {"market FAK sell on an empty bid side", 2, 4, 2, 0, noBid, {{'1', 2, -1}}, KR_ORDER_STATUS_CANCELLED, -1},
      {"best other: the first level, the rest rests there", 1, 2, 8, 0, nullptr, {{'0', 5, 0}},
       KR_ORDER_STATUS_PART_FILLED, q.ask},
      {"best other sell on an empty bid side", 2, 2, 1, 0, noBid, {{'1', 1, -1}}, KR_ORDER_STATUS_CANCELLED, -1},
      {"best own sell rests at the ask", 2, 3, 2, 0, nullptr, {}, KR_ORDER_STATUS_REPORTED, q.ask},
      {"best own buy on an empty bid side", 1, 3, 1, 0, noBid, {{'1', 1, -1}}, KR_ORDER_STATUS_CANCELLED, -1},
      {"market GFD fills the book and rests", 1, 8, 20, 0, nullptr, {{'0', 5, 0}, {'0', 6, 1}, {'0', 7, 2}},
       KR_ORDER_STATUS_PART_FILLED, -1},
  };
  std::vector<std::string> resting;
  std::string gfd;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The orders before have taken volume from the book, so it is filled up again for each case.
    ASSERT_EQ(0, peer_.SetOptionBook(code, k.bid ? k.bid : thinBid, thinAsk));
    const bool buy = k.tradeType == 1;
    // Counted after the book is set, not before it. New volume can fill an order that still rests
    // from an earlier case, and those records must not be taken for the ones of this order.
    const size_t before = OptionFills(*c, block).size();
    // Level 1 makes the limit ask + 1 tick. The asks up to there hold 5 + 6 = 11, so a limit FOK
    // of 11 fills and one of 12 is cancelled whole. Level 0 sends the order with price 0.
    const long long limit = k.limitLevel ? q.ask + k.limitLevel * q.tick : 0;
    RecordedAnswer a = c->One(140200, OptionOrder(block, code, k.tradeType, '0', '0', k.priceType, k.qty, limit));
    ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
    const std::string no = OrderNoOf(a);
    const auto fills = OptionFills(*c, block);
    ASSERT_EQ(before + k.fills.size(), fills.size());
    for (size_t i = 0; i < k.fills.size(); ++i) {
      const CKROptionAnsFun0306& f = fills[before + i];
      const Rec& want = k.fills[i];
      EXPECT_EQ(want.kind, f.cFillStatus) << i;
      EXPECT_EQ(no, std::string(f.szOrderNo)) << i;
      if (want.level < 0) {
        EXPECT_EQ(want.qty, f.llCancelledQty) << i;
        EXPECT_EQ(0, f.llFilledQty) << i;
      } else {
        EXPECT_EQ(want.qty, f.llFilledQty) << i;
        // A buy climbs from the best ask and a sell goes down from the best bid, one tick for each
        // level.
        EXPECT_EQ(buy ? q.ask + want.level * q.tick : q.bid - want.level * q.tick, f.llAvgPrice) << i;
      }
    }
    // The books list all orders of the account, so the others are skipped. The status is read
    // before the next case sets the book again, which could change it for an order that rests.
    for (const KR_PeerOrderInfo& o : Books("10000003").orders) {
      if (o.orderNo != no) continue;
      EXPECT_EQ(k.status, o.status);
      // For best other and best own the peer itself chooses a price, and the rest of the order
      // stays at that price. Both resting cases end up at the ask.
      if (k.price >= 0) EXPECT_EQ(k.price, o.price);
      if (o.status == KR_ORDER_STATUS_REPORTED || o.status == KR_ORDER_STATUS_PART_FILLED) resting.push_back(no);
    }
    if (k.priceType == 8) gfd = no;
  }
  // The market GFD remainder takes the book once it holds volume again; nothing else moves with it.
  ASSERT_FALSE(gfd.empty());
  // The GFD buy of 20 found 18 and has 2 left. Once the book has volume again they fill in a
  // single record at the best ask, and that is the only record added.
  const size_t before = OptionFills(*c, block).size();
  ASSERT_EQ(0, peer_.SetOptionBook(code, nullptr, nullptr));
  const auto fills = OptionFills(*c, block);
  ASSERT_EQ(before + 1, fills.size());
  EXPECT_EQ(gfd, std::string(fills.back().szOrderNo));
  EXPECT_EQ(2, fills.back().llFilledQty);
  EXPECT_EQ(q.ask, fills.back().llAvgPrice);
  for (const KR_PeerOrderInfo& o : Books("10000003").orders)
    if (o.orderNo == gfd) EXPECT_EQ(KR_ORDER_STATUS_FILLED, o.status);
  // Two refusals of the command: a code that is not an option, and a negative volume on one of the
  // levels.
  EXPECT_EQ(-1, peer_.SetOptionBook("510050", nullptr, nullptr)) << "not an option";
  const long long negative[5] = {1, -1, 0, 0, 0};
  EXPECT_EQ(-1, peer_.SetOptionBook(code, negative, nullptr));

  // What still rests is cancelled (the best-other remainder at the ask took the book again when it was set).
  int open = 0;
  for (const KR_PeerOrderInfo& o : Books("10000003").orders)
    if (o.status == KR_ORDER_STATUS_REPORTED || o.status == KR_ORDER_STATUS_PART_FILLED) {
      ++open;
      // Not everything collected in the loop is still open, since later volume filled some of it.
      // The reverse must hold: an order open now was seen resting when it was placed.
      EXPECT_NE(resting.end(), std::find(resting.begin(), resting.end(), o.orderNo)) << o.orderNo;
      EXPECT_EQ(0, c->One(140201, CancelRow<CKROptionReqFun0201>(block, o.orderNo)).head.nResult) << o.orderNo;
    }
  EXPECT_GE(open, 1) << "the best own order at the ask still rests";
  const KR_PeerBooks books = Books("10000003");
  // By now each order is filled or cancelled, so money that is still frozen would mean that one of
  // those paths released too little.
  EXPECT_NEAR(0.0, books.frozen, 1e-6) << "every cancelled and filled order gave back what it froze";
  for (const KR_PeerPositionInfo& p : books.positions) EXPECT_EQ(0, p.frozen) << p.code << p.side;
}

// A market buy that walks up the book pays each level's price, and a remainder that rests keeps frozen what
// the last level would cost.
TEST_F(PeerBrokerTest, OptionMarketBuyPaysLevelByLevelAndFreezesItsRestAtTheLastLevel) {
  const char* code = "10000001";
  const long long ask[5] = {1, 1, 1, 1, 1000};
  ASSERT_EQ(0, peer_.SetOptionBook(code, nullptr, ask));
  const KR_PeerQuote q = Q(code);
  // Taken before the first order, as the base from which the amount paid is worked out.
  const double funds = Books("10000003").available;
  std::string no;
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", code, 1, '0', '0', 8, 6, 0, &no));
  KR_PeerBooks books = Books("10000003");
  double paid = 0;
  // A price counts ten-thousandths of a yuan and a contract covers 10000 units, so the price
  // number is at once the yuan paid for one contract. The six contracts take one from each of the
  // first four levels and two from the fifth.
  for (int i = 0; i < 4; ++i) paid += double(q.ask + i * q.tick);
  paid += 2.0 * double(q.ask + 4 * q.tick);
  EXPECT_NEAR(funds - paid, books.available, 1e-3) << "paid level by level, nothing left frozen";
  EXPECT_NEAR(0.0, books.frozen, 1e-6);

  // The fifth level is empty now. Of the five contracts four fill, one per level, and the last one
  // rests.
  const long long thin[5] = {1, 1, 1, 1, 0};
  ASSERT_EQ(0, peer_.SetOptionBook(code, nullptr, thin));
  const double left = books.available;
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", code, 1, '0', '0', 8, 5, 0, &no));
  books = Books("10000003");
  // A market order brings no price to freeze by, so the resting contract is reserved at the last
  // level that was reached, ask + 3 ticks.
  EXPECT_NEAR(double(q.ask + 3 * q.tick), books.frozen, 1e-3) << "one contract rests, frozen at the fourth level";
  paid = 0;
  for (int i = 0; i < 4; ++i) paid += double(q.ask + i * q.tick);
  // What is left is the money before the order, less the four contracts paid for and less the
  // amount frozen for the fifth.
  EXPECT_NEAR(left - paid - books.frozen, books.available, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Fill streams
// ---------------------------------------------------------------------------------------------
TEST_F(PeerBrokerTest, FillStreamAdvancesKeepsCancelAndRejectionRecordsAndRestartsEachDay) {
  // The position strings are what a client hands back to read on from where it stopped. The test
  // checks that they rise, that a query after one of them returns exactly the later records, and
  // that a new day begins the sequence afresh.
  auto c = Trade();
  const std::string block = c->Block("10000003");
  c->One(140200, OptionOrder(block, "10000001", 1, '0', '0', 2, 1, 0));                        // fills
  c->One(140200, OptionOrder(block, "10000001", 1, '0', '0', 1, 1, 0));                        // rejected: price 0
  RecordedAnswer rest = c->One(140200, OptionOrder(block, "10000003", 1, '0', '0', 1, 2, 1));  // rests
  c->One(140201, CancelRow<CKROptionReqFun0201>(block, OrderNoOf(rest)));

  auto all = OptionFills(*c, block);
  // A resting order has no record until it is cancelled, so the four requests leave three: a fill,
  // a rejection and a cancel.
  ASSERT_EQ(3u, all.size());
  const char kinds[] = {KR_FILL_STATUS_NORMAL, KR_FILL_STATUS_INVALID, KR_FILL_STATUS_CANCEL};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(kinds[i], all[i].cFillStatus) << i;
    if (i) {
      // The strings are compared over their full 40 bytes, and plain text order has to agree with
      // the order of the records.
      EXPECT_LT(std::string(all[i - 1].szPosition, 40), std::string(all[i].szPosition, 40));
    }
    EXPECT_NE(0, std::strncmp(all[i].szPosition, "KRCD_", 5));
  }
  EXPECT_EQ(2, all[2].llCancelledQty);
  auto after = OptionFills(*c, block, std::string(all[0].szPosition, 40).c_str());
  ASSERT_EQ(2u, after.size());
  // The record must be identical byte for byte whether it is read from the start or from a
  // position.
  EXPECT_EQ(0, std::memcmp(&after[0], &all[1], sizeof after[0]));
  EXPECT_TRUE(OptionFills(*c, block, std::string(all[2].szPosition, 40).c_str()).empty());
  auto full = RowsOf<CKROptionAnsFun0306>(
      c->One(140305, QueryRow(block, sizeof(CKROptionReqFun0303), 308, '1', all[2].szPosition, 313)));
  EXPECT_EQ(3u, full.size()) << "the full query ignores the position string";
  // The forced re-queries carry their own numbers and the 140303 / 140305 rows.
  RecordedAnswer f0 = c->One(990000, QueryRow(block, sizeof(CKROptionReqFun0303), 308));
  RecordedAnswer f1 = c->One(990001, QueryRow(block, sizeof(CKROptionReqFun0303), 308));
  EXPECT_EQ(990000, f0.head.nFunNo);
  EXPECT_EQ(3u, RowsOf<CKROptionAnsFun0303>(f0).size());
  EXPECT_EQ(990001, f1.head.nFunNo);
  EXPECT_EQ(3u, RowsOf<CKROptionAnsFun0306>(f1).size());

  // The new day empties the fill stream and turns today's closing positions into yesterday's.
  peer_.NewDay();
  EXPECT_TRUE(OptionFills(*c, block).empty());
  c->One(140200, OptionOrder(block, "10000001", 2, '1', '0', 2, 1, 0));
  auto fresh = OptionFills(*c, block);
  ASSERT_EQ(1u, fresh.size());
  // The first record of the new day carries the same position as the first one of the day before,
  // so a position only has a meaning within its own day.
  EXPECT_EQ(0, std::memcmp(fresh[0].szPosition, all[0].szPosition, 40)) << "the stream starts again";
  auto yesterday = RowsOf<CKROptionAnsFun0505>(c->One(140505, QueryRow(block, sizeof(CKROptionReqFun0302), 261)));
  bool found = false;
  for (auto& y : yesterday)
    if (std::strcmp(y.szContractCode, "10000001") == 0 && y.cPositionSide == '0') {
      found = true;
      // The contract was sold again just above, yet this query still shows 1: it answers the
      // position as the day began and is not reduced by today's closing trades.
      EXPECT_EQ(1, y.llTotalPosition) << "yesterday's buy is today's yesterday";
    }
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------
// Determinism
// ---------------------------------------------------------------------------------------------
std::vector<std::string> RunScript(CKR_TestPeer& peer, const KR_PeerConfig& cfg) {
  // A restart with the same configuration puts seed, accounts and prices back to the beginning,
  // without which two runs could not be compared.
  peer.Stop();
  EXPECT_EQ(0, peer.Start(cfg));
  Conn c(peer.Port(KR_PEER_TRADE));
  const std::string option = c.Block("10000003");
  const std::string stock = c.Block("10000001");
  std::vector<std::string> out;
  // Joins head and rows of an answer into one string for a byte comparison. The pack id and the 8
  // bytes from nDate on are set to zero first, so that they do not count as a difference between
  // two runs.
  auto keep = [&](const RecordedAnswer& a) {
    __KR_AnsHead_Normal h = a.head;
    h.nPackId = 0;
    std::memset(&h.nDate, 0, 8);
    out.push_back(Bytes(h) + a.rows[0] + a.rows[1] + a.rows[2]);
  };
  // Prices move before the orders and again after them, so the comparison takes in the random walk
  // as well as fills and holdings.
  peer.Step(20);
  keep(c.One(140200, OptionOrder(option, "10000005", 1, '0', '0', 2, 3, 0)));
  keep(c.One(110200, StockOrder(stock, "600000", 1, 1, 100, 99000)));
  peer.Step(40);
  for (int fun : {140302, 140303, 140306})
    keep(c.One(fun, QueryRow(option, fun == 140302 ? sizeof(CKROptionReqFun0302) : sizeof(CKROptionReqFun0303))));
  for (int fun : {110301, 110302, 110303, 110306})
    keep(c.One(fun, QueryRow(stock, fun == 110301   ? sizeof(CKRStockReqFun0301)
                                    : fun == 110302 ? sizeof(CKRStockReqFun0302)
                                                    : sizeof(CKRStockReqFun0303))));
  // Has to stay the last answer that is kept: the test that calls this function takes the final
  // element for the contract list.
  keep(c.One(140122, QueryRow(option, sizeof(CKROptionReqFun0122))));
  return out;
}

TEST_F(PeerBrokerTest, OneSeedAndOneScriptGiveTheSameRowsAnotherSeedOtherPrices) {
  const std::vector<std::string> first = RunScript(peer_, cfg_);
  const std::vector<std::string> second = RunScript(peer_, cfg_);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "answer " << i;
  auto contracts = first.back();
  // 205 bytes of head and 144 rows of 285 bytes, 41040, make 41245. The other two groups of this
  // answer are empty and add nothing.
  EXPECT_EQ(static_cast<size_t>(205 + 144 * 285), contracts.size()) << "two chains of 4 x 9 x 2 contracts";

  // Works on a copy of the configuration, so the fixture keeps its own seed. It returns the last
  // prices of a fund, a stock, an option and a future after 30 steps.
  auto walk = [&](unsigned seed) {
    KR_PeerConfig cfg = cfg_;
    cfg.seed = seed;
    peer_.Stop();
    EXPECT_EQ(0, peer_.Start(cfg));
    peer_.Step(30);
    std::vector<long long> prices;
    for (const char* code : {"510050", "600000", "10000001", "IF2703"}) prices.push_back(Q(code).last);
    return prices;
  };
  EXPECT_EQ(walk(7), walk(7));
  // The four prices are compared as a whole, so one that differs is enough.
  EXPECT_NE(walk(7), walk(8));
}

TEST_F(PeerBrokerTest, WalkStaysWithinLimitsAndBidAskAreOneTickAround) {
  // A long walk, to give the prices the chance to run into their daily limits.
  peer_.Step(500);
  for (const char* code : {"510050", "511880", "000001", "10000001", "10000144", "IH2703"}) {
    SCOPED_TRACE(code);
    KR_PeerQuote q = Q(code);
    EXPECT_GE(q.last, q.lower);
    EXPECT_LE(q.last, q.upper);
    // At a limit the quote cannot go one tick further. When last equals lower the bid is lower
    // too, and the same holds for the ask at upper.
    EXPECT_EQ(q.bid, std::max(q.lower, q.last - q.tick));
    EXPECT_EQ(q.ask, std::min(q.upper, q.last + q.tick));
  }
  // A resting limit order fills at the step whose ask reaches it, at that ask.
  auto c = Trade();
  const std::string block = c->Block("10000001");
  // Three ticks of 100 below the last price. The ask starts one tick above last, so it has to fall
  // by 400 before the order can fill.
  const long long limit = Q("600000").last - 300;
  ASSERT_EQ(0, c->One(110200, StockOrder(block, "600000", 1, 1, 100, limit)).head.nResult);
  int steps = 0;
  // Goes one step at a time, so the loop stops at the very step that filled the order and the ask
  // of that step can still be read. The bound of 5000 keeps a walk that never gets there from
  // running forever.
  while (Books("10000001").orders.at(0).status != KR_ORDER_STATUS_FILLED && steps < 5000) {
    peer_.Step(1);
    ++steps;
    // As long as the order is open the ask must be above the limit. Otherwise the order would have
    // missed the step that should have filled it.
    if (Books("10000001").orders.at(0).status != KR_ORDER_STATUS_FILLED) EXPECT_GT(Q("600000").ask, limit);
  }
  ASSERT_LT(steps, 5000) << "the walk reaches the limit";
  auto fills = StockFills(*c, block);
  ASSERT_EQ(1u, fills.size());
  EXPECT_LE(fills[0].llFillPrice, limit);
  // No step has run since the fill, so the current ask is still the one it was made at.
  EXPECT_EQ(Q("600000").ask, fills[0].llFillPrice);

  EXPECT_EQ(-1, peer_.SetPrice("NOPE", 1));
  EXPECT_EQ(0, peer_.SetPrice("600000", 1));
  EXPECT_EQ(Q("600000").lower, Q("600000").last) << "a price below the limit stops at the limit";
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------
TEST_F(PeerBrokerTest, EachDropPointDropsThereAndThePeerServesTheNextClient) {
  // executed says whether the order reaches the books, answered whether the client receives its
  // answer. Dropping after execution but before the answer gives the case where an order exists
  // and the client was never told.
  const struct {
    int point;
    bool executed, answered;
  } cases[] = {
      {KR_PEER_DROP_BEFORE, false, false},
      {KR_PEER_DROP_AFTER_EXEC, true, false},
      {KR_PEER_DROP_AFTER_ANSWER, true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.point);
    peer_.Stop();
    ASSERT_EQ(0, peer_.Start(cfg_));
    Recorder::Get().Reset();
    // The client would otherwise connect again by itself, and the lost link could not be seen
    // reliably as the state KR_LINKSTATE_NONE.
    Recorder::Get().stopReconnect = 1;
    {
      Conn c(peer_.Port(KR_PEER_TRADE));
      const std::string block = c.Block("10000001");
      // Set after the login, and for 110200 only, so that the order is the request that meets the
      // drop.
      peer_.DropAt(110200, k.point);
      // Sent without waiting for the answer, because in two of the three cases none arrives.
      const __int64 id = c.Send(110200, StockOrder(block, "600000", 1, 2, 100, 0), 1, sizeof(CKRStockReqFun0200));
      EXPECT_TRUE(c.WaitState(KR_LINKSTATE_NONE)) << "the link drops";
      if (k.answered) {
        EXPECT_TRUE(Conn::Wait(id, 1));
      }
      EXPECT_EQ(k.answered ? 1u : 0u, Conn::AnswersOf(id).size());
      // Read in the process, since the link over which a query could be sent is gone.
      EXPECT_EQ(k.executed ? 1u : 0u, Books("10000001").orders.size());
    }
    Recorder::Get().stopReconnect = 0;
    Conn next(peer_.Port(KR_PEER_TRADE));
    const std::string block = next.Block("10000001");
    EXPECT_EQ(0, next.One(110200, StockOrder(block, "600000", 1, 2, 100, 0)).head.nResult) << "one drop only";
  }
}

// The commands are tried one after another on 110301 while 110303 stays normal. An answered 110303
// shows that the requests sent before it on the same link have been read.
TEST_F(PeerBrokerTest, MuteFailNextHoldAndCount) {
  auto c = Trade();
  const std::string block = c->Block("10000001");
  const std::string funds = QueryRow(block, sizeof(CKRStockReqFun0301));
  const std::string orders = QueryRow(block, sizeof(CKRStockReqFun0303), 292);

  // Fail-next: one answer with the code and text, then the real one.
  peer_.FailNext(110301, -77, "测试失败");
  RecordedAnswer failed = c->One(110301, funds);
  EXPECT_EQ(-77, failed.head.nResult);
  EXPECT_STREQ("测试失败", failed.head.szResult);
  EXPECT_EQ(0, c->One(110301, funds).head.nResult);

  // Mute: counted, never answered; a later request on the same link is answered, so the muted one was
  // read before it.
  peer_.Mute(110301);
  const __int64 muted = c->Send(110301, funds, 1, static_cast<int>(funds.size()));
  c->One(110303, orders);
  // The third request of this function: the failed one, the good one after it and the muted one.
  // The count covers requests that were read, answered or not.
  EXPECT_TRUE(peer_.WaitCount(110301, 3, 5000));
  EXPECT_TRUE(Conn::AnswersOf(muted).empty());
  peer_.Mute(110301, false);

  // Hold: answers wait for the release and then arrive in order.
  peer_.Hold(110301);
  const __int64 h1 = c->Send(110301, funds, 1, static_cast<int>(funds.size()));
  const __int64 h2 = c->Send(110301, funds, 1, static_cast<int>(funds.size()));
  // Answered while both held requests wait, so the hold applies to one function and does not block
  // the link behind it.
  c->One(110303, orders);
  EXPECT_TRUE(Conn::AnswersOf(h1).empty() && Conn::AnswersOf(h2).empty());
  // Returns how many answers were let go. The second call finds none waiting and returns 0.
  EXPECT_EQ(2, peer_.Release(110301));
  EXPECT_TRUE(Conn::Wait(h1, 1) && Conn::Wait(h2, 1));
  EXPECT_EQ(0, peer_.Release(110301));

  // One failed, one answered, one muted and two held requests make 5.
  EXPECT_EQ(5, peer_.CountOf(110301));
  EXPECT_EQ(2, peer_.CountOf(110303));
  EXPECT_EQ(0, peer_.CountOf(140301));
}

// A request of three orders whose second part fails: the first order is placed and answered, the failure is
// the last part, and neither the failed row nor the row after it is placed.
TEST_F(PeerBrokerTest, AFailedPartEndsARequestOfSeveralOrdersAndPlacesNothingAfterIt) {
  auto c = Trade();
  const std::string block = c->Block("10000001");
  const long long limit = Q("600000").last - 300;  // rests
  std::string rows;
  // The quantities differ so that the books can show which of the three rows was placed.
  for (long long qty : {100, 200, 300}) rows += StockOrder(block, "600000", 1, 1, qty, limit);
  const size_t before = Books("10000001").orders.size();
  // Part 2 is the second order of the request. The setting is used up by this one request, which
  // is why the same three rows go through further down.
  peer_.FailPartOfNext(110200, 2, -31, "委托处理中断");
  const __int64 id = c->Send(110200, rows, 3, sizeof(CKRStockReqFun0200));
  // Two answers and not three: one for the order that was placed and one for the failure that ends
  // the request.
  ASSERT_TRUE(Conn::Wait(id, 2));
  // The count goes up by one per request, no matter how many rows the request carries.
  ASSERT_TRUE(peer_.WaitCount(110200, 1, 5000));
  const std::vector<RecordedAnswer> got = Conn::AnswersOf(id);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(0, got[0].head.nResult);
  EXPECT_EQ(1, got[0].head.nItemCount[0]);
  EXPECT_EQ(-31, got[1].head.nResult);
  EXPECT_STREQ("委托处理中断", got[1].head.szResult);
  EXPECT_EQ(0, got[1].head.nItemCount[0]);
  const KR_PeerBooks books = Books("10000001");
  ASSERT_EQ(before + 1, books.orders.size()) << "the first row only";
  EXPECT_EQ(100, books.orders.back().quantity);
  // The next request of three is served whole.
  const __int64 next = c->Send(110200, rows, 3, sizeof(CKRStockReqFun0200));
  ASSERT_TRUE(Conn::Wait(next, 3));
  for (const RecordedAnswer& a : Conn::AnswersOf(next)) EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
  // One order from the broken request and three from the complete one.
  EXPECT_EQ(before + 4, Books("10000001").orders.size());
}

TEST_F(PeerBrokerTest, BalancerProbeAndContracts) {
  Conn balance(peer_.Port(KR_PEER_BALANCE));
  auto list = [&](int cls) {
    // The second number is the server type, 1 for trade and 2 for market, and the third is the
    // server kind asked for.
    CKRServiceReqFun9999 r{13, 1, cls};
    return balance.Call(999999, Bytes(r), 1, sizeof r, KR_SERVICE_BALANCE).at(0);
  };
  const struct {
    int cls, port;
  } cases[] = {
      {10001, peer_.Port(KR_PEER_TRADE)}, {10004, peer_.Port(KR_PEER_TRADE)}, {20002, peer_.Port(KR_PEER_MARKET)}};
  for (const auto& k : cases) {
    auto rows = RowsOf<CKRServiceAnsFun9999>(list(k.cls));
    ASSERT_EQ(1u, rows.size()) << k.cls;
    EXPECT_EQ(1, rows[0].nServerClass);
    EXPECT_EQ(k.cls, rows[0].nServerKind);
    EXPECT_EQ(k.port, rows[0].nPort);
  }
  // A market request (server type 2): rows of type 2, one per market kind, all on the market port.
  {
    // Kind 20003 is asked for, but the answer lists the market kinds 20001 to 20003. The reader
    // has to pick its row by nServerKind and not take the first.
    CKRServiceReqFun9999 r{13, 2, 20003};
    auto rows = RowsOf<CKRServiceAnsFun9999>(balance.Call(999999, Bytes(r), 1, sizeof r, KR_SERVICE_BALANCE).at(0));
    ASSERT_EQ(3u, rows.size());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(2, rows[i].nServerClass);
      EXPECT_EQ(20001 + i, rows[i].nServerKind);
      EXPECT_EQ(peer_.Port(KR_PEER_MARKET), rows[i].nPort);
    }
    int body[3] = {};
    ASSERT_TRUE(peer_.LastBalanceRequest(body));
    EXPECT_EQ(13, body[0]);
    EXPECT_EQ(2, body[1]);
    EXPECT_EQ(20003, body[2]);
  }
  // Rows set by command replace the peer's own whatever is asked for: the request below names
  // 10001 and still receives this row of kind 10002.
  KR_PeerBalanceRow custom{10002, "127.0.0.2", 4321};
  peer_.SetBalanceRows(&custom, 1);
  auto rows = RowsOf<CKRServiceAnsFun9999>(list(10001));
  ASSERT_EQ(1u, rows.size());
  EXPECT_STREQ("127.0.0.2", rows[0].szAddress);
  EXPECT_EQ(4321, rows[0].nPort);
  // From here on the error takes the place of the rows set before, and the answer carries none.
  peer_.SetBalanceError(-5, "无可用服务器");
  RecordedAnswer err = list(10001);
  EXPECT_EQ(-5, err.head.nResult);
  EXPECT_EQ(0, err.head.nItemCount[0]);

  auto c = Trade();
  CKRServiceReqFun9998 probe{0};
  auto p = RowsOf<CKRServiceAnsFun9998>(c->One(999998, Bytes(probe)));
  ASSERT_EQ(1u, p.size());
  EXPECT_STREQ("连接正常", p[0].szConnText);

  const std::string option = c->Block("10000003");
  auto one = Zero<CKROptionReqFun0122>();
  std::memcpy(one.Common, option.data(), 220);
  // The second chain is Shenzhen's: 159919's options trade on market 11 (510050's on 12).
  std::strcpy(one.szSecCode, "159919");
  auto chain = RowsOf<CKROptionAnsFun0122>(c->One(140122, Bytes(one)));
  // Half of the 144 contracts, since naming an underlying limits the answer to its own chain.
  ASSERT_EQ(72u, chain.size());
  for (auto& r : chain) {
    EXPECT_STREQ("159919", r.szSecCode);
    EXPECT_EQ(10000, r.nContractUnit);
    EXPECT_EQ(11, r.nLeading);
  }
  EXPECT_EQ(0, std::strncmp(chain[0].szTradeCode, "159919C", 7)) << chain[0].szTradeCode;
  std::strcpy(one.szSecCode, "510050");
  auto first = RowsOf<CKROptionAnsFun0122>(c->One(140122, Bytes(one)));
  ASSERT_EQ(72u, first.size());
  for (auto& r : first) EXPECT_EQ(12, r.nLeading);
  // The chain lists a call and then a put, '0' and '1', so the two types alternate at its start.
  EXPECT_EQ('0', chain[0].cCallPut);
  EXPECT_EQ('1', chain[1].cCallPut);
}

TEST_F(PeerBrokerTest, MalformedRequestsGetErrorAnswersAndThePeerGoesOn) {
  auto c = Trade();
  const std::string block = c->Block("10000001");
  // Cut to 200 bytes, shorter than the 220 of the account block, so the peer cannot even tell
  // whose order it is.
  const std::string shortRow = StockOrder(block, "600000", 1, 2, 100, 0).substr(0, 200);
  const struct {
    const char* name;
    int fun;
    std::string rows;
    int count, size, code;
  } cases[] = {
      {"short order row", 110200, shortRow, 1, 200, KR_PEER_ERR_MALFORMED},
      {"no rows", 110301, std::string(), 0, 0, KR_PEER_ERR_MALFORMED},
      {"unknown account block", 110301, QueryRow(std::string(220, 'x'), sizeof(CKRStockReqFun0301)), 1,
       sizeof(CKRStockReqFun0301), KR_PEER_ERR_NOT_LOGGED},
      {"unserved function", 110402, std::string(), 0, 0, KR_PEER_ERR_UNSERVED},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Uses Call because count and row size have to be given by hand here: two of the cases send no
    // row at all.
    auto a = c->Call(k.fun, k.rows, k.count, k.size);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(k.code, a[0].head.nResult) << a[0].head.szResult;
  }
  // The valid query runs on the same connection, so it shows that none of the malformed requests
  // cost the client its link or its login.
  EXPECT_EQ(0, c->One(110301, QueryRow(block, sizeof(CKRStockReqFun0301))).head.nResult);
}

// Raw frames that the client transport would never build: a head announcing more rows than follow, and
// bytes that do not decompress. Each gets an error answer under its pack id.
struct RawAnswers {
  // Guards got, which the receive callback fills while the test waits on cv for it to grow.
  std::mutex mx;
  std::condition_variable cv;
  struct Packet {
    __int64 packId;
    int compressed;
    std::string data;
  };
  std::vector<Packet> got;
  // The transport takes a plain function without a context pointer, so the callback finds its data
  // through this single object.
  static RawAnswers& Get() {
    static RawAnswers r;
    return r;
  }
  // Copies the bytes, because the test reads them long after the call has returned. The lock is
  // released before notify_all, so the woken test can take it at once.
  static int OnPacket(__int64, char* data, int len, int, __int64 packId, int compressed, int, int, int) {
    RawAnswers& r = Get();
    {
      std::lock_guard<std::mutex> lock(r.mx);
      r.got.push_back(Packet{packId, compressed, std::string(data, len)});
    }
    r.cv.notify_all();
    return 0;
  }
};

TEST_F(PeerBrokerTest, FramesWithBadCountsOrBadBytesGetErrorAnswers) {
  CKR_CltReqDataProcessIOCP raw;
  raw.KR_CltSetRecvDataCallBackFun(&RawAnswers::OnPacket);
  CString text;
  ASSERT_EQ(0, raw.ConnectServer(text, "127.0.0.1", peer_.Port(KR_PEER_TRADE)));
  KR_struTradeFrameHead h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = sizeof h;
  h.nFunNo = 110301;
  // Announces 5 rows of 225 bytes, 1125 in all, while only 10 bytes follow the head.
  h.nRecCount = 5;
  h.nRecSize = 225;
  std::string frame = Bytes(h) + std::string(10, '\0');
  // Balance service: neither encrypted nor compressed.
  const __int64 bad = raw.OnSendData_Ext(frame.data(), static_cast<int>(frame.size()), static_cast<int>(frame.size()),
                                         0, 0, KR_SERVICE_BALANCE);
  const std::string junk(64, '\x5a');
  // Sent as compressed, with 200 given as the length after unpacking, though the 64 equal bytes
  // are not a compressed stream.
  const __int64 junkId = raw.OnSendData_Ext(junk.data(), 64, 200, 0, 1, KR_SERVICE_BALANCE);
  ASSERT_GT(bad, 0);
  ASSERT_GT(junkId, 0);
  RawAnswers& r = RawAnswers::Get();
  std::unique_lock<std::mutex> lock(r.mx);
  // The predicate is tested before the first wait, so answers that came in before the lock was
  // taken are not missed.
  ASSERT_TRUE(r.cv.wait_for(lock, std::chrono::seconds(10), [&] { return r.got.size() >= 2; }));
  // Both refuse the request as a whole: a failure without rows that names no function.
  const std::pair<__int64, int> expected[] = {{bad, 0}, {junkId, 0}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(expected[i].first, r.got[i].packId);
    std::string head = r.got[i].data;
    // The answer may itself arrive compressed. In that case it is unpacked first, and otherwise
    // the bytes already begin with the answer head.
    if (r.got[i].compressed) {
      char* out = nullptr;
      int outLen = 0;
      const int dr = KRTrade_AnsData_Decompress(&out, &outLen, head.data(), static_cast<int>(head.size()));
      // Takes ownership of the buffer before the assertion below, which can leave the test early,
      // so the memory is released on that path as well.
      std::unique_ptr<char[]> keep(out);
      ASSERT_TRUE(dr >= 0 && out) << dr;
      head.assign(out, outLen);
    }
    KR_struTradeAnsFrameHead ah;
    ASSERT_GE(head.size(), sizeof ah);
    std::memcpy(&ah, head.data(), sizeof ah);
    EXPECT_EQ(expected[i].second, ah.funcNo);
    EXPECT_EQ(KR_PEER_ERR_MALFORMED, ah.resultCode);
  }
  lock.unlock();
  auto c = Trade();
  EXPECT_EQ(0, c->Login("10000001").head.nResult) << "the peer goes on";
}

TEST(PeerConfig, IniAccountsReplaceTheBuiltInOnesAndBadSectionsAreRefused) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "peer-test.ini";
  // Written in binary mode, so the line ends reach the file exactly as they stand in the text.
  auto write = [&](const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
  };
  // A holding is code, side, quantity and cost price joined by colons, with a semicolon between
  // holdings. The second one here reads as contract 10000002, side '1', 2 contracts at 800.
  write(
      "[Peer]\r\nSeed=42\r\nAccounts=1\r\n[Account1]\r\nAccount=777\r\nKind=option\r\nPassword=pw\r\n"
      "Funds=1234.5\r\nHoldings=10000001:0:3:900;10000002:1:2:800\r\n");
  KR_PeerConfig cfg;
  // The defaults are filled in first and the file is laid over them. One account in the file
  // replaces all five built-in ones.
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(0, KR_PeerLoadConfig(path.c_str(), &cfg));
  EXPECT_EQ(42u, cfg.seed);
  ASSERT_EQ(1, cfg.accountCount);
  EXPECT_STREQ("777", cfg.accounts[0].account);
  EXPECT_EQ(KR_PEER_OPTION, cfg.accounts[0].kind);
  EXPECT_DOUBLE_EQ(1234.5, cfg.accounts[0].funds);
  ASSERT_EQ(2, cfg.accounts[0].holdingCount);
  EXPECT_EQ('1', cfg.accounts[0].holdings[1].side);
  EXPECT_EQ(800, cfg.accounts[0].holdings[1].costPrice);

  // Three sections that must not pass: an unknown kind, a quantity that is not a number, and an
  // account count that is not accepted.
  for (const char* bad : {"[Peer]\r\nAccounts=1\r\n[Account1]\r\nAccount=1\r\nKind=bond\r\n",
                          "[Peer]\r\nAccounts=1\r\n[Account1]\r\nAccount=1\r\nKind=stock\r\nHoldings=600000:0:x:1\r\n",
                          "[Peer]\r\nAccounts=9\r\n"}) {
    write(bad);
    KR_PeerDefaultConfig(&cfg);
    // A refused file changes nothing, so the five default accounts are still there after the
    // error.
    EXPECT_EQ(-3, KR_PeerLoadConfig(path.c_str(), &cfg)) << bad;
    EXPECT_EQ(5, cfg.accountCount) << "the defaults stay";
  }
  DeleteFileA(path.c_str());
  // With the file deleted the result is -2, which keeps a missing file apart from a bad one (-3).
  EXPECT_EQ(-2, KR_PeerLoadConfig(path.c_str(), &cfg));
}

}  // namespace

// 140202: what each side can open from the funds, the margin or the covered underlying, or close from its
// position; every request is in the trade log with its rows, the login's password masked.
TEST_F(PeerBrokerTest, MaxQuantityOfEachSideAndTheTradeRequestLog) {
  auto c = Trade();
  const std::string block = c->Block("10000003");
  KR_PeerBooks books = Books("10000003");
  const KR_PeerQuote call = Q("10000009"), under = Q("510050");
  const double funds = books.available;
  // Asks over the wire for the largest quantity and checks that the row repeats the contract,
  // market, trade type and batch text of the request. Without exactly one row it returns -1, which
  // matches none of the expected quantities.
  auto ask = [&](const char* code, int tradeType, char oc, char covered, int priceType, long long price) {
    auto r = Zero<CKROptionReqFun0202>();
    std::memcpy(r.Common, block.data(), 220);
    r.nMarket = 12;
    std::strcpy(r.szContractCode, code);
    std::strcpy(r.szBatchNo, "TAG1");
    r.nTradeType = tradeType;
    r.cOpenClose = oc;
    r.cCovered = covered;
    r.nPriceType = priceType;
    r.llPrice = price;
    RecordedAnswer a = c->One(140202, Bytes(r));
    EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
    auto rows = RowsOf<CKROptionAnsFun0202>(a);
    if (rows.size() != 1u) return -1LL;
    EXPECT_STREQ(code, rows[0].szContractCode);
    EXPECT_EQ(12, static_cast<long long>(rows[0].nMarket));
    EXPECT_EQ(tradeType, static_cast<long long>(rows[0].nTradeType));
    EXPECT_STREQ("TAG1", rows[0].szBatchNo);
    return static_cast<long long>(rows[0].llMaxQuantity);
  };
  // Yesterday's close of the contract plus 12 percent of the underlying. With a close of 1000 and
  // an underlying at 30000, for example, that is 1000 + 3600 = 4600 yuan for each contract sold.
  const double margin = double(call.prevClose) + double(under.last) * 12 / 100;  // yuan per contract
  // The casts cut off the fraction, because only whole contracts can be opened: funds for 4.9
  // contracts allow 4. Closing is limited by the position and not by the money.
  const struct {
    int tradeType;
    char oc, covered;
    int priceType;
    long long price, want;
  } cases[] = {
      {1, '0', '0', 1, 2000, static_cast<long long>(funds / 2000.0)},        // 0.2 yuan x 10000 units
      {1, '0', '0', 4, 0, static_cast<long long>(funds / double(call.ask))},  // market: at the ask
      {2, '0', '0', 1, 2000, static_cast<long long>(funds / margin)},
      {2, '0', '1', 1, 2000, 100000 / 10000},  // the stock part's 510050
      {2, '1', '0', 1, 2000, 10},              // the long of the config
      {1, '1', '0', 1, 2000, 0},               // no short of this contract
      {1, '0', '1', 1, 2000, 0},               // no covered buy
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.tradeType) + k.oc + k.covered);
    EXPECT_EQ(k.want, ask("10000009", k.tradeType, k.oc, k.covered, k.priceType, k.price));
    // The command inside the process has to give the same number as the wire, though it leaves no
    // entry in the request log.
    EXPECT_EQ(k.want, peer_.MaxQuantity("10000003", "10000009", k.tradeType, k.oc, k.covered, k.priceType, k.price));
  }
  EXPECT_EQ(5, ask("10000012", 1, '1', '0', 1, 800)) << "buying closes the short of the config";
  EXPECT_EQ(-1, peer_.MaxQuantity("10000003", "600000", 1, '0', '0', 1, 1000)) << "not an option";

  // Seven table cases and the one after them, all sent over the wire.
  EXPECT_EQ(8, KR_PeerTradeRequestCount(140202));
  KR_PeerTradeRequest head;
  CKROptionReqFun0202 row;
  // Entries count from 0, so 1 is the second request, the market order of type 4 from the table.
  // The result is the number of bytes in the rows.
  ASSERT_EQ(int(sizeof row), KR_PeerGetTradeRequest(140202, 1, &head, reinterpret_cast<char*>(&row), sizeof row));
  EXPECT_EQ(1, head.rowCount);
  EXPECT_EQ(int(sizeof row), head.rowSize);
  EXPECT_EQ(4, static_cast<long long>(row.nPriceType));
  EXPECT_STREQ("10000009", row.szContractCode);
  // With eight requests the last index is 7, and 8 is already past the end.
  EXPECT_EQ(-1, KR_PeerGetTradeRequest(140202, 8, nullptr, nullptr, 0));
  ASSERT_GE(KR_PeerTradeRequestCount(110100), 1);
  CKRStockReqFun0100 login;
  ASSERT_EQ(int(sizeof login), KR_PeerGetTradeRequest(110100, 0, nullptr, reinterpret_cast<char*>(&login), sizeof login));
  EXPECT_STREQ("10000003", login.szAccount);
  EXPECT_STREQ("******", login.szPassword) << "no password in the log";
  EXPECT_TRUE(KR_PeerWaitTradeRequests(0, KR_PeerTradeRequestCount(0), 10));

  // An order put in by command is in the books as one from the wire is.
  std::string orderNo;
  // A sale at the upper price limit is above the bid and rests, which freezes 3 of the 10
  // contracts and leaves 7.
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", "10000009", 2, '1', '0', 1, 3, call.upper, &orderNo));
  EXPECT_FALSE(orderNo.empty());
  EXPECT_EQ(7, peer_.MaxQuantity("10000003", "10000009", 2, '1', '0', 1, 0)) << "3 of the long are frozen";
  // Eight is more than the 7 still free, which gives -2; an unknown account gives -1.
  EXPECT_EQ(-2, peer_.PlaceOptionOrder("10000003", "10000009", 2, '1', '0', 1, 8, call.upper));
  EXPECT_EQ(-1, peer_.PlaceOptionOrder("19999999", "10000009", 2, '1', '0', 1, 1, call.upper));
}

namespace {

// Stock market orders: every market price type, 7 included, is taken at price 0 and fills at once.
TEST_F(PeerBrokerTest, StockMarketPriceTypesTwoToSevenFillAtOnce) {
  auto c = Trade();
  const std::string block = c->Block("10000001");
  for (int type = 2; type <= 7; ++type) {
    SCOPED_TRACE(type);
    const RecordedAnswer a = c->One(110200, StockOrder(block, "600000", 1, type, 100, 0));
    EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
    EXPECT_EQ(KR_ORDER_STATUS_FILLED, Books("10000001").orders.back().status);
  }
  EXPECT_NE(0, c->One(110200, StockOrder(block, "600000", 1, 1, 100, 0)).head.nResult) << "a limit needs a price";
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// The clock: the peer dates its orders and fills by the one clock, in-process and as a program
// ---------------------------------------------------------------------------------------------

// The peer program, started with this process's environment (so KR_CLOCK as the test clock set it) in a folder
// of its own without a config (default accounts, free ports); ended through its input on destruction.
class PeerProgram {
 public:
  PeerProgram() {
    char exe[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    // The peer program is expected in the same folder as the running test program.
    path = path.substr(0, path.find_last_of("\\/") + 1) + "QuorvanePeer.exe";
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    folder_ = std::string(temp) + "kr_peer_clock_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    // Makes all pipe ends inheritable. The two calls below then take that back for the ends the
    // test keeps, so the child receives only its own input and output.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE outWrite = nullptr, inRead = nullptr;
    // On this early return started_ stays false. TradePort then gives 0 and the destructor has no
    // process to end.
    if (!::CreatePipe(&outRead_, &outWrite, &sa, 0) || !::CreatePipe(&inRead, &inWrite_, &sa, 0)) return;
    ::SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    // Quoted because the path may contain spaces, and kept in a string of its own because
    // CreateProcessA takes a command line it may write to.
    std::string line = "\"" + path + "\"";
    // Handles must be inherited for the redirected input and output to work. The test's copies of
    // the child's ends are closed right after; if outWrite stayed open here, the read in TradePort
    // would not notice that the program has ended.
    started_ = ::CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                folder_.c_str(), &si, &pi_) != 0;
    ::CloseHandle(outWrite);
    ::CloseHandle(inRead);
  }
  ~PeerProgram() {
    if (started_) {
      DWORD n = 0;
      ::WriteFile(inWrite_, "\n", 1, &n, nullptr);  // Enter ends the run
      // Waits up to 15 seconds for the program to leave by itself and ends it by force after that,
      // so that no process is left behind.
      if (::WaitForSingleObject(pi_.hProcess, 15000) != WAIT_OBJECT_0) ::TerminateProcess(pi_.hProcess, 1);
      ::CloseHandle(pi_.hProcess);
      ::CloseHandle(pi_.hThread);
    }
    if (outRead_) ::CloseHandle(outRead_);
    if (inWrite_) ::CloseHandle(inWrite_);
    ::RemoveDirectoryA(folder_.c_str());
  }
  // Reads what the program prints until it names its trade port (it listens by then); 0 when it ends first.
  int TradePort() {
    // Collects the output over several reads, since a line may arrive in pieces.
    std::string out;
    char buf[256];
    DWORD n = 0;
    while (started_ && ::ReadFile(outRead_, buf, sizeof buf, &n, nullptr) && n > 0) {
      out.append(buf, n);
      const size_t at = out.find("trade 127.0.0.1:");
      // The line end must be there too, or the port could be read with some of its digits missing.
      // 16 is the length of the text searched for, so the number starts right behind it.
      if (at != std::string::npos && out.find('\n', at) != std::string::npos) return std::atoi(out.c_str() + at + 16);
    }
    return 0;
  }

 private:
  std::string folder_;
  HANDLE outRead_ = nullptr, inWrite_ = nullptr;
  PROCESS_INFORMATION pi_ = {};
  bool started_ = false;
};

// Splits decimal numbers: 145959 / 10000 = 14, 145959 / 100 % 100 = 59 and 145959 % 100 = 59. A
// time before ten has one digit fewer, and 93000 gives 9, 30 and 0.
SYSTEMTIME LocalAt(int day, int hhmmss) {
  SYSTEMTIME st = {};
  st.wYear = WORD(day / 10000);
  st.wMonth = WORD(day / 100 % 100);
  st.wDay = WORD(day % 100);
  st.wHour = WORD(hhmmss / 10000);
  st.wMinute = WORD(hhmmss / 100 % 100);
  st.wSecond = WORD(hhmmss % 100);
  return st;
}

// A stock market order of 10000001 on the peer at this port, filled at once; its order row and its fill row.
void OrderAndFill(int port, CKRStockAnsFun0303* order, CKRStockAnsFun0306* fill) {
  // The assertions below leave only this function. The caller therefore has to ask for fatal
  // failures itself before it uses the two rows, which are written at the very end.
  Conn c(port);
  const std::string block = c.Block("10000001");
  const RecordedAnswer a = c.One(110200, StockOrder(block, "600000", 1, 2, 100, 0));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  const std::vector<CKRStockAnsFun0303> orders = StockOrders(c, block);
  const std::vector<CKRStockAnsFun0306> fills = StockFills(c, block);
  ASSERT_EQ(1u, orders.size());
  ASSERT_EQ(1u, fills.size());
  *order = orders[0];
  *fill = fills[0];
}

TEST(PeerClock, OrderAndFillTimesFollowTheTestClockInProcessAndInThePeerProgram) {
  // Setting null returns the hook that was in place, and it must have been null. A hook left over
  // from another test would give the time instead of the test clock.
  ASSERT_EQ(nullptr, KRComBaseTool_SetClockHook(nullptr)) << "no hook stands in front of the test clock";
  Recorder::Get().Reset();
  struct Case {
    const char* name;
    bool program;  // the peer as a program of its own, which reads KR_CLOCK
    bool running;
    int day, time;
  } cases[] = {
      {"in-process, running from just before the close", false, true, 20261216, 145959},
      {"in-process, standing on a day after the first expiry", false, false, 20270203, 93000},
      {"program, standing before the open", true, false, 20270105, 91500},
      {"program, running at night", true, true, 20261231, 221500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SYSTEMTIME at = LocalAt(c.day, c.time);
    // Must come before the peer starts. The program receives the setting through the environment
    // it inherits, and later changes here would not reach it.
    ASSERT_EQ(0, KRComBaseTool_SetTestClock(&at, c.running ? 1 : 0));
    const ULONGLONG t0 = ::GetTickCount64();
    CKRStockAnsFun0303 order{};
    CKRStockAnsFun0306 fill{};
    if (c.program) {
      // Lives only within this block, so the program is ended before the clock is taken back.
      PeerProgram program;
      const int port = program.TradePort();
      ASSERT_GT(port, 0) << "the peer program names its trade port";
      OrderAndFill(port, &order, &fill);
    } else {
      CKR_TestPeer peer;
      KR_PeerConfig cfg;
      KR_PeerDefaultConfig(&cfg);
      ASSERT_EQ(0, peer.Start(cfg));
      OrderAndFill(peer.Port(KR_PEER_TRADE), &order, &fill);
      peer.Stop();
    }
    // Taken back before the check for failures, so that a case that failed does not leave its
    // clock to the tests after it.
    KRComBaseTool_SetTestClock(nullptr, 0);
    if (HasFatalFailure()) return;
    // A running clock has moved on by at most the seconds the case took (the cases stay clear of midnight).
    const int spent = c.running ? int((::GetTickCount64() - t0) / 1000) + 1 : 0;
    for (const auto& got : {std::make_pair(order.nDate, order.nTime), std::make_pair(fill.nDate, fill.nTime)}) {
      EXPECT_EQ(c.day, got.first);
      // Compared in seconds of the day, because the written times do not subtract: from 145959 to
      // 150000 is 4041 in digits but one second in time, 53999 to 54000.
      const int s = got.second / 10000 * 3600 + got.second / 100 % 100 * 60 + got.second % 100;
      const int want = c.time / 10000 * 3600 + c.time / 100 % 100 * 60 + c.time % 100;
      EXPECT_GE(s, want) << got.second;
      EXPECT_LE(s, want + spent) << got.second;
    }
  }
}

}  // namespace
