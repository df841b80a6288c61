// A fixture for engine tests against the test peer's trade server (header-only: the test links PeerCore,
// TradePipe, AccountStore and KrAfxTestKit): the peer on free ports, a quick reconnect, one trade server of
// the given kind connected, and the login as the login dialog makes it, through the trade pipe.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
    interval_ = KR_CLTREQDATA_SetReconnectInterval(kQuickReconnectMs);
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ConfigurePeer(cfg);
    ASSERT_EQ(0, peer_.Start(cfg));
    id_ = CreateServer();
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

  // The first stock or credit server of the trade data layer with a logged-in account, as the stock windows
  // pick it (with an option account logged in, the server of its stock part): its id and the account
  // of its login row. False when there is none.
  static bool FirstStockServer(int* server, std::string* account = nullptr) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    bool found = false;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == 0)
      for (int i = 0; i < count && !found; ++i)
        if ((list[i].nKind == KRZIVERAV_STOCK || list[i].nKind == KRZIVERAV_CREDIT) && list[i].nLoginCount > 0) {
          found = true;
          if (server) *server = list[i].nServerId;
          if (account) *account = std::string(list[i].pLoginRows + 24, strnlen(list[i].pLoginRows + 24, 16));
        }
    KR_ZIVeravFreeAccountInfo(list, count);
    return found;
  }

  // A trade server of the fixture's kind over the peer's trade listener: its id, or -1.
  int CreateServer() {
    CKRZIVeravServerInfo site = {};
    std::strcpy(site.szAddress, "127.0.0.1");
    site.nPort = peer_.Port(KR_PEER_TRADE);
    return KR_ZIVeravCreateServer(kind_, &site, 1, 0);
  }

  // The trade link lost: the peer drops its trade connections and the server logs in again by itself (that
  // login's answer comes to the window whose heads are given); with newServer the server is then ended and a
  // new one made, as the login dialog does. Whether the server (id_) is linked again at the end.
  bool LoseTheTradeLink(bool newServer, const std::vector<__KR_AnsHead_Normal>& heads) {
    const long logins = peer_.CountOf(110100);
    const size_t answers = heads.size();
    if (peer_.DropConnections(KR_PEER_TRADE) < 1) return false;
    if (!peer_.WaitCount(110100, logins + 1, 30000)) return false;
    if (!PumpUntil([&] { return heads.size() > answers; }, 15000)) return false;
    if (newServer) {
      KR_ZIVeravEndServer(id_);
      id_ = CreateServer();
      if (id_ <= 0) return false;
    }
    return PumpUntil(
        [&] {
          int state = -1;
          return KR_ZIVeravGetServerState(id_, state) == 1;
        },
        15000);
  }

  // The trade link dropped and kept down: the transport reconnects only after ten minutes from now on, and the
  // peer drops its trade connections again whenever server is linked, until it has stayed unlinked for three of
  // the fixture's quick reconnect intervals (at least 500 ms): the reconnect thread may still be in a wait of
  // the quick interval and bring the link back once. Whether it stayed down within 20 s. ReconnectQuickly()
  // lets the link come back.
  bool KeepTheTradeLinkDown(int server) {
    KR_CLTREQDATA_SetReconnectInterval(600000);
    peer_.DropConnections(KR_PEER_TRADE);
    const ULONGLONG settle = kQuickReconnectMs * 3 > 500 ? kQuickReconnectMs * 3 : 500;
    ULONGLONG downSince = 0;
    return PumpUntil(
        [&] {
          int state = -1;
          if (KR_ZIVeravGetServerState(server, state) == -1 || state == 1) {
            peer_.DropConnections(KR_PEER_TRADE);
            downSince = 0;
            return false;
          }
          if (!downSince) downSince = ::GetTickCount64();
          return ::GetTickCount64() - downSince >= settle;
        },
        20000);
  }
  static void ReconnectQuickly() { KR_CLTREQDATA_SetReconnectInterval(kQuickReconnectMs); }

  // The peer's config before it starts (accounts, positions, underlyings): a derived fixture changes what it needs.
  virtual void ConfigurePeer(KR_PeerConfig& cfg) { (void)cfg; }

  // The kit's table with its trade calls on the real trade data layer.
  static KR_EngineCalls KitOnTradeLayer() {
    KR_EngineCalls c = KR_Kit();
    KR_SetTradeLayerCalls(c);
    return c;
  }

  static constexpr int kQuickReconnectMs = 100;
  CKR_TestPeer peer_;
  int id_ = -1;
  int interval_ = 5000;

 private:
  int kind_;
};
