// The peer's instrument universe: the default chains, configured underlyings and strikes (enough for a
// board of 400 options and more), the index, and the ini keys that choose them.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "KrPeerMarket.h"
#include "KrTestPeer.h"

namespace {

bool Has(const CKR_TestPeer& peer, const std::string& code, int* kind = nullptr) {
  KR_PeerQuote q;
  if (!peer.Quote(code.c_str(), &q)) return false;
  if (kind) *kind = q.kind;
  return true;
}

std::string Ini(const char* body) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  const std::string path = std::string(dir) + "kr_peer_market_test.ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(body, f);
  std::fclose(f);
  return path;
}

TEST(PeerMarketTest, ChainsFollowTheConfiguredUnderlyingsAndStrikes) {
  struct Case {
    const char* underlyings;
    int strikes;
    int options;  // contracts 10000001 .. 10000000 + options
  } cases[] = {
      {"", 0, 144},
      {"510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7;159922:500ETF:60000:1000:7", 17, 3 * 4 * 17 * 2},
      {"510500:500ETF:60000:1000:6", 3, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underlyings);
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", c.underlyings);
    cfg.strikes = c.strikes;
    CKR_TestPeer peer;
    ASSERT_EQ(peer.Start(cfg), 0);
    int kind = 0;
    EXPECT_TRUE(Has(peer, std::to_string(10000000 + c.options), &kind));
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(Has(peer, std::to_string(10000001 + c.options)));
    EXPECT_TRUE(Has(peer, "000300", &kind)) << "the index";
    EXPECT_EQ(kind, 4);
    EXPECT_TRUE(Has(peer, "IF2703", &kind));
    EXPECT_EQ(kind, 3);
  }
}

// The default chains: Shanghai's 510050 (沪A, trade market 2) with its options on trade market 12, Shenzhen's
// 159919 (深A, 1) with its options on trade market 11 (a "15" code is a Shenzhen fund, so its options are on
// market-data market 7).
TEST(PeerMarketTest, DefaultChainsTradeOnTheirUnderlyingsExchanges) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  CKR_TestPeer peer;
  ASSERT_EQ(peer.Start(cfg), 0);
  struct Case {
    const char* code;
    int kind, market;
  } cases[] = {{"510050", 1, 2}, {"159919", 1, 1},  {"10000001", 2, 12},
               {"10000072", 2, 12}, {"10000073", 2, 11}, {"10000144", 2, 11}};
  for (const Case& c : cases) {
    KR_PeerQuote q;
    ASSERT_TRUE(peer.Quote(c.code, &q)) << c.code;
    EXPECT_EQ(c.kind, q.kind) << c.code;
    EXPECT_EQ(c.market, q.market) << c.code;
  }
  EXPECT_FALSE(Has(peer, "510300")) << "the second underlying is Shenzhen's";
}

TEST(PeerMarketTest, IniKeysOfTheMarket) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(KR_PeerLoadConfig(Ini("[Peer]\r\nTradingDate=20270301\r\nStrikes=11\r\n"
                                  "Underlyings=510050:50ETF:25000:500:6\r\n").c_str(),
                              &cfg),
            0);
  EXPECT_EQ(cfg.tradingDate, 20270301);
  EXPECT_EQ(cfg.strikes, 11);
  EXPECT_STREQ(cfg.underlyings, "510050:50ETF:25000:500:6");
  const char* bad[] = {"510050:50ETF:25000:500:8", "510050:50ETF:0:500:6", "51005:50ETF:25000:500:6",
                       "510050:50ETF:25000:6", ";"};
  for (const char* u : bad) {
    SCOPED_TRACE(u);
    KR_PeerConfig d;
    KR_PeerDefaultConfig(&d);
    EXPECT_EQ(KR_PeerLoadConfig(Ini((std::string("[Peer]\r\nUnderlyings=") + u + "\r\n").c_str()).c_str(), &d), -4);
    EXPECT_STREQ(d.underlyings, "") << "the defaults stay";
  }
}

// An underlying's kind text and tick: an ordinary kind on a 0.001 tick moves its options' prices and limits
// in steps of 10; bad kinds or ticks are refused.
TEST(PeerMarketTest, AnUnderlyingsKindAndTickReachItsOptions) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s",
                "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10");
  CKR_TestPeer peer;
  ASSERT_EQ(peer.Start(cfg), 0);
  KR_PeerQuote q;
  ASSERT_TRUE(peer.Quote("10000073", &q));
  EXPECT_EQ(10, q.tick);
  peer.Step(20);
  for (const char* code : {"10000073", "10000100", "10000144"}) {
    ASSERT_TRUE(peer.Quote(code, &q)) << code;
    EXPECT_EQ(0, q.last % 10) << code;
    EXPECT_EQ(0, q.upper % 10) << code;
    EXPECT_EQ(0, q.lower % 10) << code;
  }
  ASSERT_TRUE(peer.Quote("10000001", &q));
  EXPECT_EQ(1, q.tick) << "the other chain keeps its tick";
  for (const char* u : {"159919:300ETF:40000:1000:7:A:0", "159919:300ETF:40000:1000:7:A:300",
                        "159919:300ETF:40000:1000:7::10"}) {
    SCOPED_TRACE(u);
    KR_PeerConfig d;
    KR_PeerDefaultConfig(&d);
    EXPECT_EQ(KR_PeerLoadConfig(Ini((std::string("[Peer]\r\nUnderlyings=") + u + "\r\n").c_str()).c_str(), &d), -4);
  }
}

}  // namespace

// Tick histories: an opening tick of every instrument at 09:30:00, one more 3 s later for each step that
// moved it, and a new day that starts them again.
TEST(PeerMarketTest, TickHistoriesFollowTheWalk) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  CKR_TestPeer peer;
  ASSERT_EQ(peer.Start(cfg), 0);
  struct Watched {
    const char* code;
    int contract;
  } watched[] = {{"600000", 60000001}, {"000001", 100}, {"10000001", 1000000106}, {"000300", 30001}};
  for (const Watched& w : watched) {
    EXPECT_EQ(KR_PeerTickCount(w.contract), 1) << w.code;
    EXPECT_EQ(KR_PeerLastTickTime(w.contract), 93000000) << w.code;
  }
  int moves[4] = {0, 0, 0, 0};
  for (int step = 1; step <= 30; ++step) {
    long long before[4];
    for (int i = 0; i < 4; ++i) {
      KR_PeerQuote q;
      ASSERT_TRUE(peer.Quote(watched[i].code, &q));
      before[i] = q.last;
    }
    peer.Step(1);
    for (int i = 0; i < 4; ++i) {
      KR_PeerQuote q;
      ASSERT_TRUE(peer.Quote(watched[i].code, &q));
      const bool moved = q.last != before[i];
      moves[i] += moved ? 1 : 0;
      EXPECT_EQ(KR_PeerTickCount(watched[i].contract), 1 + moves[i]) << watched[i].code << " step " << step;
      if (moved)
        EXPECT_EQ(KR_PeerLastTickTime(watched[i].contract),
                  93000000 + (step * 3 / 60) * 100000 + (step * 3 % 60) * 1000);
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_GT(moves[i], 10) << "the walk moves most steps";
  peer.NewDay();
  for (const Watched& w : watched) {
    EXPECT_EQ(KR_PeerTickCount(w.contract), 1) << w.code;
    EXPECT_EQ(KR_PeerLastTickTime(w.contract), 93000000) << w.code;
  }
}
