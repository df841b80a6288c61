// A fixture for engine tests against the test peer's trade server (header-only: the test links PeerCore,
// TradePipe, AccountStore and KrAfxTestKit): the peer on free ports, a quick reconnect, one trade server of
// the given kind connected, and the login as the login dialog makes it, through the trade pipe.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KrAccountStore.h"
#include "KrEngineKit.h"
#include "KrEngineKitLayers.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowTest.h"
#include "TradeRecStockOrder.h"

class KrEnginePeerTest : public KrWindowTest {
 protected:
  explicit KrEnginePeerTest(int serverKind) : kind_(serverKind) {}

  void SetUp() override {
    KrWindowTest::SetUp();
    interval_ = KR_CLTREQDATA_SetReconnectInterval(100);
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ConfigurePeer(cfg);
    ASSERT_EQ(0, peer_.Start(cfg));
    CKRZIVeravServerInfo site = {};
    std::strcpy(site.szAddress, "127.0.0.1");
    site.nPort = peer_.Port(KR_PEER_TRADE);
    id_ = KR_ZIVeravCreateServer(kind_, &site, 1, 0);
    ASSERT_GT(id_, 0);
    ASSERT_TRUE(PumpUntil(
        [&] {
          int state = -1;
          return KR_ZIVeravGetServerState(id_, state) == 1;
        },
        15000));
  }
  // Unbinds the kit, ends the server and stops the peer; a derived fixture tears its own parts down first.
  void TearDown() override {
    KR_BindEngineKit(KR_UnboundEngineCalls());
    if (id_ > 0) KR_ZIVeravEndServer(id_);
    peer_.Stop();
    KR_CLTREQDATA_SetReconnectInterval(interval_);
    KrWindowTest::TearDown();
  }

  // Logs the account in through the pipe; the answer head comes to wnd as msg and is kept in answers. Its
  // parts are fetched so the layer keeps them. Whether the login succeeded.
  bool LoginThroughPipe(HWND wnd, UINT msg, const char* account, const std::vector<__KR_AnsHead_Normal>& answers) {
    CKRStockReqFun0100 rec = {};
    rec.cLoginType = '0';
    std::strcpy(rec.szAccount, account);
    std::strcpy(rec.szPassword, "123456");
    const int packId = KR_SendRequest(wnd, 110100, msg, id_, reinterpret_cast<char*>(&rec), 1, nullptr, 0, nullptr, 0);
    if (packId <= 0 || !PumpUntil([&] { return !answers.empty(); }, 15000)) return false;
    if (answers[0].nResult != 0) return false;
    char* buf = nullptr;
    int count = 0;
    for (int part : {2, 1, 0})
      if (KR_GetAns(110100, id_, buf, count, count * 4, part, answers[0].nPackId) != 0) count = 0;
    delete[] buf;
    return count > 0;
  }

  // The peer's config before it starts (accounts, positions, underlyings): a derived fixture changes what it needs.
  virtual void ConfigurePeer(KR_PeerConfig& cfg) { (void)cfg; }

  // The kit's table with its trade calls on the real trade data layer.
  static KR_EngineCalls KitOnTradeLayer() {
    KR_EngineCalls c = KR_Kit();
    KR_SetTradeLayerCalls(c);
    return c;
  }

  CKR_TestPeer peer_;
  int id_ = -1;
  int interval_ = 5000;

 private:
  int kind_;
};
