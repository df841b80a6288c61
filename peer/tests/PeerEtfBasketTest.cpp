// The peer's ETF list from a basket file: the file named in the config (or the ini) replaces the built-in
// list, its funds and constituents join the market without moving the model's own prices, a bad or missing
// file leaves the built-in list with a note, the load command publishes another file; creation orders show
// their fund's market in the order and fill queries.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../transport/WireClient/tests/WireTestKit.h"
#include "KrPeerMarket.h"
#include "KrTestPeer.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"
#include "PeerTradeClient.h"

namespace {

std::string TempFile(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name + std::to_string(GetCurrentProcessId());
}

void Write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string Etf14() {
  char path[MAX_PATH];
  EXPECT_GT(KR_PeerDataFile("Etf14Baskets.txt", path, sizeof path), 0);
  return path;
}

std::string Note() {
  char text[512] = {};
  KR_PeerEtfBasketNote(text, sizeof text);
  return text;
}

class PeerEtfBasketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prevClock_ = KRComBaseTool_SetClockHook(&FixedClock);
    Recorder::Get().Reset();
    KR_PeerDefaultConfig(&cfg_);
  }
  void TearDown() override {
    peer_.Stop();
    KRComBaseTool_SetClockHook(prevClock_);
  }
  void Start(const std::string& baskets) {
    std::snprintf(cfg_.etfBasketFile, sizeof cfg_.etfBasketFile, "%s", baskets.c_str());
    ASSERT_EQ(0, peer_.Start(cfg_));
  }
  KR_PeerQuote Q(const char* code) {
    KR_PeerQuote q{};
    EXPECT_TRUE(peer_.Quote(code, &q)) << code;
    return q;
  }

  KR_PeerConfig cfg_;
  CKR_TestPeer peer_;
  KR_ClockHookFun prevClock_ = nullptr;
};

}  // namespace

TEST(PeerEtfBasketConfig, IniNamesTheFileBesideItUnlessAbsolute) {
  const std::string ini = TempFile("peer-baskets.ini");
  const struct {
    const char* value;
    std::string expected;
  } cases[] = {
      {"baskets.txt", ini.substr(0, ini.find_last_of('\\') + 1) + "baskets.txt"},
      {"C:\\data\\b.txt", "C:\\data\\b.txt"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Write(ini, std::string("[Peer]\r\nEtfBaskets=") + c.value + "\r\n");
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(0, KR_PeerLoadConfig(ini.c_str(), &cfg));
    EXPECT_EQ(c.expected, cfg.etfBasketFile) << c.value;
  }
  DeleteFileA(ini.c_str());
}

// The file's funds and constituents join the market at their prices; the model's own instruments walk as
// they do without the file.
TEST_F(PeerEtfBasketTest, FileSecuritiesJoinTheMarketAndTheModelWalksAsWithout) {
  ASSERT_NO_FATAL_FAILURE(Start(""));
  peer_.Step(20);
  const char* own[] = {"600000", "000001", "510050", "10000009"};
  std::vector<long long> without;
  for (const char* code : own) without.push_back(Q(code).last);
  EXPECT_EQ(0, KR_PeerEtfBasketNote(nullptr, 0)) << "the built-in list";
  peer_.Stop();

  ASSERT_NO_FATAL_FAILURE(Start(Etf14()));
  EXPECT_EQ(14, KR_PeerEtfBasketNote(nullptr, 0)) << Note();
  const struct {
    const char* code;
    int market;
    long long close, tick;
  } added[] = {
      {"601318", 2, 485000, 100},  // a Shanghai constituent (沪A, 2) at the file's close
      {"000858", 1, 1400000, 100}, // a Shenzhen one (深A, 1)
      {"510300", 2, 40000, 10},    // a Shanghai fund at its NAV
      {"159915", 1, 20000, 10},    // a Shenzhen fund
  };
  for (const auto& a : added) {
    const KR_PeerQuote q = Q(a.code);
    EXPECT_EQ(1, q.kind) << a.code;
    EXPECT_EQ(a.market, q.market) << a.code;
    EXPECT_EQ(a.close, q.prevClose) << a.code;
    EXPECT_EQ(a.tick, q.tick) << a.code;
    EXPECT_GT(q.upper, q.lower) << a.code;
  }
  peer_.Step(20);
  for (size_t i = 0; i < without.size(); ++i) EXPECT_EQ(without[i], Q(own[i]).last) << own[i];
  const KR_PeerQuote moved = Q("601318");
  EXPECT_TRUE(moved.last >= moved.lower && moved.last <= moved.upper);
}

// A file that cannot be read or is refused leaves the built-in list, with a note naming the line; the load
// command publishes another file (version + 1) with seeded prices for constituents without a close, and
// refuses a bad one keeping what is served.
TEST_F(PeerEtfBasketTest, BadFilesKeepTheListAndTheLoadCommandPublishes) {
  const std::string bad = TempFile("peer-bad-baskets.txt");
  ASSERT_NO_FATAL_FAILURE(Write(bad, "ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\r\nSTK|600000|A|x|1|0|0\r\n"));
  ASSERT_NO_FATAL_FAILURE(Start(bad));
  EXPECT_EQ(0, KR_PeerEtfBasketNote(nullptr, 0));
  EXPECT_NE(std::string::npos, Note().find("第2行")) << Note();
  KR_PeerQuote q{};
  EXPECT_FALSE(peer_.Quote("510300", &q)) << "nothing of a refused file joins";
  peer_.Stop();
  ASSERT_NO_FATAL_FAILURE(Start(bad + ".none"));
  EXPECT_EQ(0, KR_PeerEtfBasketNote(nullptr, 0));
  EXPECT_NE(std::string::npos, Note().find("无法读取")) << Note();

  const int v1 = KR_PeerLoadEtfBaskets(Etf14().c_str());
  EXPECT_GT(v1, 1);
  EXPECT_EQ(14, KR_PeerEtfBasketNote(nullptr, 0));
  const std::string other = TempFile("peer-other-baskets.txt");
  ASSERT_NO_FATAL_FAILURE(Write(other, "ETF|512660|JUNGONG|1|512661|1|1|1|0|0|100|0.5|0|0|100|1|0\nSTK|600893|HANGFA|10|1|0|0\n"));
  EXPECT_EQ(v1 + 1, KR_PeerLoadEtfBaskets(other.c_str()));
  EXPECT_EQ(1, KR_PeerEtfBasketNote(nullptr, 0));
  const KR_PeerQuote seeded = Q("600893");
  EXPECT_EQ(0, seeded.prevClose % 100);
  EXPECT_GE(seeded.prevClose, 50000);
  EXPECT_LE(seeded.prevClose, 500000);
  EXPECT_EQ(-3, KR_PeerLoadEtfBaskets(bad.c_str()));
  EXPECT_EQ(1, KR_PeerEtfBasketNote(nullptr, 0)) << "the list served stays";
  EXPECT_EQ(-2, KR_PeerLoadEtfBaskets((bad + ".none").c_str()));
  EXPECT_EQ(v1 + 2, KR_PeerLoadEtfBaskets(nullptr));
  EXPECT_EQ(0, KR_PeerEtfBasketNote(nullptr, 0)) << "back to the built-in list";
  EXPECT_EQ(-1, KR_PeerDataFile("..\\x.txt", nullptr, 0));
  DeleteFileA(bad.c_str());
  DeleteFileA(other.c_str());
}

// A creation under a Shanghai creation code (no instrument of its own) shows the fund's market and the
// account's Shanghai shareholder code in the order and fill rows; the constituents are those of the file.
TEST_F(PeerEtfBasketTest, CreationRowsShowTheFundsMarket) {
  KR_PeerAccountConfig& a = cfg_.accounts[0];  // 10000001
  ASSERT_STREQ("10000001", a.account);
  std::snprintf(a.holdings[a.holdingCount].code, sizeof a.holdings[0].code, "600036");
  a.holdings[a.holdingCount].side = '0';
  a.holdings[a.holdingCount].quantity = 5000;
  a.holdings[a.holdingCount++].costPrice = 290000;
  ASSERT_NO_FATAL_FAILURE(Start(Etf14()));
  Conn c(peer_.Port(KR_PEER_TRADE));
  const std::string block = c.Block("10000001");
  const struct {
    const char* code;
    int tradeType;
    int market;
    bool done;
  } cases[] = {
      {"510051", 3, 2, true},    // Shanghai's 510050 by its creation code (沪A)
      {"159919", 4, 1, false},   // Shenzhen's, its own code (no shares to redeem; 深A)
      {"999999", 3, 0, false},   // no ETF: no market
  };
  for (const auto& k : cases) {
    auto r = Zero<CKRStockReqFun0200>();
    std::memcpy(r.Common, block.data(), 220);
    r.nMarket = 2;
    std::strcpy(r.szSecCode, k.code);
    r.nTradeType = k.tradeType;
    r.llQuantity = 900000;
    const RecordedAnswer answer = c.One(110200, Bytes(r));
    EXPECT_EQ(k.done, answer.head.nResult == 0) << k.code << " " << answer.head.szResult;
    const std::vector<CKRStockAnsFun0303> orders =
        RowsOf<CKRStockAnsFun0303>(c.One(110303, QueryRow(block, sizeof(CKRStockReqFun0303), 292)));
    ASSERT_FALSE(orders.empty());
    const CKRStockAnsFun0303& o = orders.back();
    EXPECT_STREQ(k.code, o.szSecCode);
    EXPECT_EQ(k.market, +o.nMarket) << k.code;
    if (k.market) EXPECT_NE(0, o.szHolderAccount[0]) << k.code;
    const std::vector<CKRStockAnsFun0306> fills =
        RowsOf<CKRStockAnsFun0306>(c.One(110306, QueryRow(block, sizeof(CKRStockReqFun0303), 292, '1')));
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(k.market, +fills.back().nMarket) << k.code;
  }
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
  for (const KR_PeerPositionInfo& p : books.positions) {
    if (p.code == "600000") EXPECT_EQ(20000 - 1000, p.total);
    if (p.code == "600036") EXPECT_EQ(5000 - 2000, p.total);
    if (p.code == "510050") EXPECT_EQ(50000 + 900000, p.total);
  }
}
