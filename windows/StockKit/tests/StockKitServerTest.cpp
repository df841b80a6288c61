// The stock order road's server helpers against the test peer: which trade server the stock windows take, when
// a held one must be looked up again, and the stock code list of a market server.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "KrQueryKitLayers.h"
#include "KrStockKit.h"
#include "KrTradeWindowTest.h"

namespace {

class StockKitServerTest : public KrTradeWindowTest {
 public:
  struct Found {
    int id, index;
  };
  static Found Find(int kinds, bool loggedInOnly) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    Found f = {0, 0};
    f.id = KrStockFindTradeServer(list, count, &f.index, kinds, loggedInOnly);
    // The index names the server returned in the caller's list.
    if (f.index >= 0 && (f.index >= count || list[f.index].nServerId != f.id)) f = {-2, -2};
    KR_ZIVeravFreeAccountInfo(list, count);
    return f;
  }
  static std::string Kinds() {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    std::string s;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == 0)
      for (int i = 0; i < count; ++i)
        s += std::to_string(list[i].nServerId) + ":" + std::to_string(list[i].nKind) + "/" +
             std::to_string(list[i].nLoginCount) + " ";
    KR_ZIVeravFreeAccountInfo(list, count);
    return s;
  }
  // A trade server of a kind on the peer, linked and with no login.
  static int LinkedServer(int port, int kind) {
    CKRZIVeravServerInfo site = {};
    std::strcpy(site.szAddress, "127.0.0.1");
    site.nPort = port;
    const int id = KR_ZIVeravCreateServer(kind, &site, 1, 0);
    if (id > 0)
      PumpUntil(
          [&] {
            int state = -1;
            return KR_ZIVeravGetServerState(id, state) == 1;
          },
          15000);
    return id;
  }
};

// The stock windows' lookup on a layer with a credit server and a stock server of their own (no option
// account, whose stock part would be a stock server too).
class StockKitFindServerTest : public KrEnginePeerTest {
 protected:
  StockKitFindServerTest() : KrEnginePeerTest(KRZIVERAV_CREDIT) {}
  bool LogIn(int server, const char* account) {
    const int credit = id_;
    id_ = server;
    KrAnswerSink sink(1038);
    const bool in = sink.Create() && LoginThroughPipe(sink.m_hWnd, 1038, account, sink.heads);
    sink.DestroyWindow();
    id_ = credit;
    return in;
  }
};

// Stock servers only or credit too, logged-in only or not: neither server logged in, then the credit server's
// account, then the stock server's too.
TEST_F(StockKitFindServerTest, TakesTheKindAndLoginAsked) {
  const int credit = id_;
  const int stock = StockKitServerTest::LinkedServer(peer_.Port(KR_PEER_TRADE), KRZIVERAV_STOCK);
  ASSERT_GT(stock, 0);
  struct Case {
    int kinds;
    bool loggedInOnly;
    int id;
  };
  const auto check = [&](const char* when, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const StockKitServerTest::Found f = StockKitServerTest::Find(c.kinds, c.loggedInOnly);
      EXPECT_EQ(c.id, f.id) << when << ": " << c.kinds << "/" << c.loggedInOnly << " in "
                            << StockKitServerTest::Kinds();
      EXPECT_EQ(c.id == -1, f.index == -1) << when << ": " << c.kinds << "/" << c.loggedInOnly;
    }
  };
  check("no login", {
                        {kStockOrCreditServer, true, -1},     // a server without a login is not taken
                        {kStockServerOnly, false, stock},     // the stock server, logged in or not
                        {kStockOrCreditServer, false, credit},  // the first of either kind
                    });
  ASSERT_TRUE(LogIn(credit, "10000002")) << "the credit account's login";
  check("credit in", {
                         {kStockOrCreditServer, true, credit},
                         {kStockServerOnly, true, -1},  // a credit server is no stock server
                         {kStockServerOnly, false, stock},
                     });
  ASSERT_TRUE(LogIn(stock, "10000001")) << "the stock account's login";
  check("both in", {
                       {kStockServerOnly, true, stock},
                       {kStockOrCreditServer, true, credit},
                   });
  KR_ZIVeravEndServer(stock);
}

// A held stock server is looked up again when none is held, its account has no login, or the layer has ended
// it; a live one with its login is kept.
TEST_F(StockKitServerTest, TradeServerStaleWhenNoneNoLoginOrEnded) {
  const int ended = LinkedServer(peer_.Port(KR_PEER_TRADE), KRZIVERAV_STOCK);
  ASSERT_GT(ended, 0);
  KR_ZIVeravEndServer(ended);
  ASSERT_TRUE(LoginStockAccount());
  struct Case {
    int server;
    bool loggedIn;
    bool stale;
  };
  const Case cases[] = {
      {-1, true, true}, {0, true, true}, {stockTrade_, false, true}, {ended, true, true}, {stockTrade_, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.stale, KrStockTradeServerStale(c.server, c.loggedIn)) << c.server << "/" << c.loggedIn;
}

// A held stock market server is kept while the market data layer knows it; none held, or one ended, gives the
// stock market server found now (none when there is none).
TEST_F(StockKitServerTest, MarketServerHeldUntilEnded) {
  const int first = stockMarket_;
  EXPECT_EQ(first, KrStockHoldMarketServer(first)) << "a known server is kept";
  EXPECT_EQ(first, KrStockHoldMarketServer(-1)) << "none held: the one there is";
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  ASSERT_NE(first, stockMarket_);
  EXPECT_EQ(stockMarket_, KrStockHoldMarketServer(first)) << "an ended one: the new one";
  KR_RADorivuEndServer(stockMarket_);
  EXPECT_EQ(-1, KrStockHoldMarketServer(stockMarket_)) << "ended and none new";
  stockMarket_ = -1;
}

// The query kit's hold of a trade server of a kind (the option windows' rule, here on a stock server): not taken
// while its account has no login, newly held at the login, then kept; once ended, looked up again.
TEST_F(StockKitFindServerTest, QueryKitHoldsATradeServerOfAKindWhileItLivesLoggedIn) {
  const int stock = StockKitServerTest::LinkedServer(peer_.Port(KR_PEER_TRADE), KRZIVERAV_STOCK);
  ASSERT_GT(stock, 0);
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0, index = -1, server = -1;
  bool newlyHeld = true;
  const auto hold = [&] { return KrQueryKitHoldTradeServer(list, count, KRZIVERAV_STOCK, index, server, &newlyHeld); };
  struct Step {
    const char* when;
    bool held, newly;
    int server;
  };
  const auto check = [&](const Step& s) {
    EXPECT_EQ(s.held, hold()) << s.when;
    EXPECT_EQ(s.newly, newlyHeld) << s.when;
    EXPECT_EQ(s.server, server) << s.when;
    if (server >= 0) EXPECT_TRUE(index >= 0 && index < count && list[index].nServerId == server) << s.when;
  };
  check({"no login: found, not held", false, false, stock});
  check({"still no login", false, false, stock});
  ASSERT_TRUE(LogIn(stock, "10000001")) << "the stock account's login";
  check({"logged in: newly held", true, true, stock});
  check({"kept", true, false, stock});
  KR_ZIVeravEndServer(stock);
  check({"ended, none other", false, false, -1});
  EXPECT_EQ(-1, index);
  KR_ZIVeravFreeAccountInfo(list, count);
}

// The market server held with the code list read from it: a new server is reported once and its list read, an
// empty list is read again from the same server, and an ended server with none new keeps the list read before.
TEST_F(StockKitServerTest, MarketServerHeldWithItsCodeList) {
  int server = -1;
  std::vector<CKRDCM_struStockMarketCode> codes;
  EXPECT_TRUE(KrStockHoldMarket(server, codes)) << "none held: the one there is, new";
  EXPECT_EQ(stockMarket_, server);
  ASSERT_FALSE(codes.empty()) << "its code list read";
  const size_t listed = codes.size();
  EXPECT_FALSE(KrStockHoldMarket(server, codes)) << "a known server is kept";
  EXPECT_EQ(listed, codes.size());
  codes.clear();
  EXPECT_FALSE(KrStockHoldMarket(server, codes)) << "same server, no list: read again, no change";
  EXPECT_EQ(listed, codes.size());
  const int first = stockMarket_;
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  EXPECT_TRUE(KrStockHoldMarket(server, codes)) << "an ended one: the new one";
  EXPECT_EQ(stockMarket_, server);
  EXPECT_NE(first, server);
  EXPECT_FALSE(codes.empty());
  KR_RADorivuEndServer(stockMarket_);
  EXPECT_FALSE(KrStockHoldMarket(server, codes)) << "ended and none new";
  EXPECT_EQ(-1, server);
  EXPECT_FALSE(codes.empty()) << "the list read before is kept";
  stockMarket_ = -1;
}

// The stock code list of the stock market server holds the peer's stock codes; no server, or one that keeps
// no stock list, gives none.
TEST_F(StockKitServerTest, CodeListIsTheStockServersList) {
  const auto has = [](const std::vector<CKRDCM_struStockMarketCode>& codes, const char* code) {
    for (const auto& c : codes)
      if (std::strncmp(c.szCode, code, sizeof c.szCode) == 0) return true;
    return false;
  };
  struct Case {
    int server;
    bool any;
  };
  const Case cases[] = {{stockMarket_, true}, {-1, false}, {optionMarket_, false}};
  for (const Case& c : cases) {
    const auto codes = KrStockCodeList(c.server);
    EXPECT_EQ(c.any, !codes.empty()) << c.server;
    if (c.any) {
      EXPECT_TRUE(has(codes, "510050")) << "the peer's 50ETF in the stock list";
    }
  }
}

}  // namespace
