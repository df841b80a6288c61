// A fixture for tests of the trade data layer over the test peer: the peer on free ports, a window that
// receives answers, and the steps a window takes: a request, a login, the login block, kept rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AccountTestKit.h"
#include "AnswerProbe.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"
#include "TradeRecStockOrder.h"

class AccountPeerTest : public KrWindowTest {
protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    KR_ResetAccountStore();
    StartTradeAnsDispatchThreads();
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(0, peer.Start(cfg));
    ASSERT_TRUE(w.Create());
  }
  void TearDown() override {
    KR_SetPollCeilingMs(0);
    KR_ResetAccountStore();
    w.DestroyWindow();
    KR_PurgeTradeAnsStored();  // answers stored for the window (orders, logins) go with it
    EXPECT_EQ(0, KR_TradeAnsStoredCount());
    peer.Stop();
    KrWindowTest::TearDown();
  }

  // Sends a request of the window through a server: the head, and one row when given.
  int Send(int id, int funNo, const void* row = nullptr, int size = 0) {
    __KR_ReqHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 101;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = funNo;
    head.nItemGroups = 1;
    head.nItemCount[0] = row ? 1 : 0;
    head.nItemSize[0] = size;
    head.nAnsMsg = 1825;
    KR_SetHeadWnd(head, w.m_hWnd);
    return KR_ZIVeravSendReqData(id, reinterpret_cast<char*>(&head), static_cast<char*>(const_cast<void*>(row)));
  }

  // Creates a server of the kind on the peer, logs the account in and fetches the login answer as the
  // login window does. The server id; -1 when the login was not answered, failed or its rows were not held.
  int LogIn(int kind, const char* account) {
    CKRZIVeravServerInfo site = Entry("127.0.0.1", peer.Port(KR_PEER_TRADE));
    const int id = KR_ZIVeravCreateServer(kind, &site, 1, 0);
    int state = -1;
    if (id <= 0 || !WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == 1; }, 15000)) return -1;
    CKRStockReqFun0100 login;
    std::memset(&login, 0, sizeof login);
    login.cLoginType = '0';
    std::strcpy(login.szAccount, account);
    std::strcpy(login.szPassword, "123456");
    const size_t before = w.heads.size();
    const int sent = Send(id, 110100, &login, sizeof login);
    if (sent <= 0) return -1;
    // This login's own answer, known by its pack id: the window may first be handed the notices of an
    // earlier server's rows that changed just before it ended, or the answer of an earlier login.
    size_t at = 0;
    auto answered = [&] {
      for (size_t i = before; i < w.heads.size(); ++i)
        if (w.heads[i].nFunNo == 110100 && static_cast<int>(static_cast<uint32_t>(w.heads[i].nPackId)) == sent) {
          at = i;
          return true;
        }
      return false;
    };
    if (!PumpUntil(answered, 15000)) return -1;
    __KR_AnsHead_Normal ans = w.heads[at];
    if (ans.nResult != 0) return -1;
    char* buf = nullptr;
    int count = 0;
    int fetched = 0;
    for (int g = 0; g < 3; ++g) {
      const int r = KR_ZIVeravGetAnsData(id, reinterpret_cast<char*>(&ans), g, buf, count, 0);
      if (g == 0) fetched = r;
    }
    delete[] buf;
    return fetched == 0 ? id : -1;
  }

  // How many rows a server keeps for a function (copied out as a window does).
  int RowCount(int id, int funNo) {
    char* buf = nullptr;
    int n = 0;
    if (KR_ZIVeravGetMaintianData(id, funNo, buf, n, 0) != 0) n = 0;
    delete[] buf;
    return n;
  }
  // A 64-bit field of row 0.
  long long Field64(int id, int funNo, int offset) {
    char* buf = nullptr;
    int n = 0;
    long long v = -1;
    if (KR_ZIVeravGetMaintianData(id, funNo, buf, n, 0) == 0 && n > 0) std::memcpy(&v, buf + offset, 8);
    delete[] buf;
    return v;
  }
  std::string LoginBlock(int id) {
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    std::string block;
    if (KR_ZIVeravGetServerAccoutInfo(info, count, id) == 0 && info[0].nLoginCount > 0)
      block.assign(info[0].pLoginRows, 220);
    if (info) {
      delete[] info[0].pLoginRows;
      delete[] info[0].pHolderRows;
      delete[] reinterpret_cast<char*>(info[0].pItems);
    }
    delete[] info;
    return block;
  }
  std::string FirstOrderNo(const char* account) {
    KR_PeerBooks books;
    if (!peer.ReadBooks(account, &books) || books.orders.empty()) return std::string();
    return books.orders[0].orderNo;
  }

  CKR_TestPeer peer;
  CAnswerProbe w;
};

