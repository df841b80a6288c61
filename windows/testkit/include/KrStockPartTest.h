// The fixture of the stock windows' tests (header-only, on KrTradeWindowTest): the option account's stock part
// is the trade server of the window under test, as the stock windows pick it: its id in server_ and its account
// in account_, linked before the test starts, with the stock queries the login keeps (StockKeptQueries). The
// stock part outlives the option server, so it is ended after the test for the next test's login; a test that
// ends it itself sets server_ to -1, one that moves to another server sets server_ to it. Orders() reads the
// account's orders at the peer.
#pragma once

#include <string>
#include <vector>

#include "KrPeerBooksTest.h"
#include "KrTradeWindowTest.h"

class KrStockPartTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FirstStockServer(&server_, &account_)) << "the option account's stock part";
    ASSERT_TRUE(PumpUntil([&] {
      int state = -1;
      return KR_ZIVeravGetServerState(server_, state) == 1;
    }, 15000)) << "the stock part linked";
    std::vector<int> kept = StockKeptQueries();
    if (!kept.empty()) KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, kept.data(), int(kept.size()));
  }

  void TearDown() override {
    KrTradeWindowTest::TearDown();
    if (server_ > 0) KR_ZIVeravEndServer(server_);
    server_ = -1;
  }

  // The stock queries the login keeps, as the login dialog asks for them (a test of a window that asks for
  // one itself leaves it out; none: the stock part keeps what it keeps by itself).
  virtual std::vector<int> StockKeptQueries() { return {110306, 110304, 110302, 110303, 110301}; }

  // The orders of an account at the peer (the stock part's by default), in the books' order.
  std::vector<KR_PeerOrderInfo> Orders() const { return KrPeerOrdersOf(peer_, account_); }
  std::vector<KR_PeerOrderInfo> Orders(const std::string& account) const { return KrPeerOrdersOf(peer_, account); }

  int server_ = -1;
  std::string account_;
};
