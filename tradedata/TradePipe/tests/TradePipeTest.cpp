// The trade pipe over the trade data layer and the test peer: the login and orders of a stock account sent
// through KR_SendRequest reach the peer once and come back once, their rows are fetched with KR_GetAns, and
// with the peer dropping the link at every point of an order each request is either refused at once or
// answered exactly once, and the peer's books hold each executed order once.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AccountStoreCore.h"
#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowTest.h"
#include "ToolBox.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeInline.h"
#include "TradeRecStockOrder.h"

namespace {

const UINT kTradeMsg = 1825;
const UINT kLoginMsg = 1038;

// A window that copies the answer heads it receives, as the trade windows do.
class CPipeProbe : public CWnd {
 public:
  std::vector<__KR_AnsHead_Normal> heads;
  std::vector<UINT> msgs;
  afx_msg LRESULT OnTrade(WPARAM w, LPARAM) { return Keep(w, kTradeMsg); }
  afx_msg LRESULT OnLogin(WPARAM w, LPARAM) { return Keep(w, kLoginMsg); }
  bool Create() { return CreateEx(0, nullptr, "pipe", WS_OVERLAPPEDWINDOW, CRect(0, 0, 80, 60), nullptr, 0) != FALSE; }
  // Logins answered with success (the ones sent through the pipe and the layer's own after a reconnect).
  int Logins() const {
    int n = 0;
    for (size_t i = 0; i < heads.size(); ++i)
      n += msgs[i] == kLoginMsg && heads[i].nFunNo == 110100 && heads[i].nResult == 0 ? 1 : 0;
    return n;
  }
  // Answers received for a pack id.
  std::vector<__KR_AnsHead_Normal> For(__int64 packId) const {
    std::vector<__KR_AnsHead_Normal> v;
    for (const auto& h : heads)
      if (h.nPackId == packId) v.push_back(h);
    return v;
  }
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT Keep(WPARAM w, UINT msg) {
    __KR_AnsHead_Normal h;
    std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
    heads.push_back(h);
    msgs.push_back(msg);
    return 0;
  }
};
BEGIN_MESSAGE_MAP(CPipeProbe, CWnd)
ON_MESSAGE(1825, OnTrade)
ON_MESSAGE(1038, OnLogin)
END_MESSAGE_MAP()

CKRZIVeravServerInfo Site(int port) {
  CKRZIVeravServerInfo e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.szAddress, "127.0.0.1");
  e.nPort = port;
  std::strcpy(e.szName1, "site");
  return e;
}

bool LinkReady(int id) {
  int state = -1;
  return KR_ZIVeravGetServerState(id, state) == 1;
}

CKRStockReqFun0100 LoginRecord(const char* account) {
  CKRStockReqFun0100 r;
  std::memset(&r, 0, sizeof r);
  r.cLoginType = '0';
  std::strcpy(r.szAccount, account);
  std::strcpy(r.szPassword, "123456");
  return r;
}

CKRStockReqFun0200 StockOrder(const std::string& block, const std::string& batch) {
  CKRStockReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.Common, block.data(), sizeof r.Common);
  r.nMarket = 2;  // 沪A: Shanghai's 600000
  std::strcpy(r.szSecCode, "600000");
  std::strncpy(r.szBatchNo, batch.c_str(), sizeof r.szBatchNo - 1);
  r.nTradeType = 1;
  r.nPriceType = 2;  // at the market: executed at once
  r.llQuantity = 100;
  return r;
}

// An option order at the market on contract 10000001: buy to open, or sell to close.
CKROptionReqFun0200 OptionOrder(const std::string& block, const std::string& batch, bool close = false) {
  CKROptionReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.Common, block.data(), sizeof r.Common);
  r.nMarket = 12;
  std::strcpy(r.szContractCode, "10000001");
  std::strncpy(r.szBatchNo, batch.c_str(), sizeof r.szBatchNo - 1);
  r.nTradeType = close ? 2 : 1;
  r.cOpenClose = close ? '1' : '0';
  r.cCovered = '0';
  r.nPriceType = 2;  // at the market: executed at once
  r.llQuantity = 1;
  return r;
}

class TradePipeTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    m_interval = KR_CLTREQDATA_SetReconnectInterval(100);
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(0, m_peer.Start(cfg));
    UseKind(KRZIVERAV_STOCK);
    ASSERT_TRUE(m_wnd.Create());
  }
  // Ends the test's server and makes one of the kind in its place, linked to the peer.
  void UseKind(int kind) {
    if (m_id > 0) KR_ZIVeravEndServer(m_id);
    CKRZIVeravServerInfo site = Site(m_peer.Port(KR_PEER_TRADE));
    m_id = KR_ZIVeravCreateServer(kind, &site, 1, 0);
    ASSERT_GT(m_id, 0);
    ASSERT_TRUE(WaitReady(15000));
  }
  void TearDown() override {
    if (m_id > 0) KR_ZIVeravEndServer(m_id);
    KR_ResetAccountStore();  // the option account's stock part is a server of its own
    m_peer.Stop();
    if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
    KR_CLTREQDATA_SetReconnectInterval(m_interval);
    KrWindowTest::TearDown();
  }
  bool WaitReady(int ms) {
    return PumpUntil([&] { return LinkReady(m_id); }, ms);
  }
  // Waits for the answers of a pack id; the first one.
  bool Answer(__int64 packId, __KR_AnsHead_Normal& out, int ms = 15000) {
    if (!PumpUntil([&] { return !m_wnd.For(packId).empty(); }, ms)) return false;
    out = m_wnd.For(packId)[0];
    return true;
  }
  // Logs the account in through the pipe, fetches the login's parts 2, 1 and 0 as the login dialog does and
  // keeps the account's common block. The pack id.
  int Login(const char* account = "10000001") {
    CKRStockReqFun0100 rec = LoginRecord(account);
    const int packId =
        KR_SendRequest(m_wnd.m_hWnd, 110100, kLoginMsg, m_id, reinterpret_cast<char*>(&rec), 1, nullptr, 0, nullptr, 0);
    __KR_AnsHead_Normal ans;
    m_why = "login not sent";
    if (packId <= 0) return -1;
    m_why = "no login answer";
    if (!Answer(packId, ans)) return -1;
    m_why = "login answered " + std::to_string(ans.nResult) + " " + ans.szResult;
    if (ans.nResult != 0) return -1;
    m_why = "no login rows";
    char* buf = nullptr;
    int count = 0;
    for (int part : {2, 1, 0}) {
      if (KR_GetAns(110100, m_id, buf, count, count * 4, part, ans.nPackId) != 0) count = 0;
    }
    if (count > 0) m_block.assign(buf, 220);
    delete[] buf;
    return count > 0 ? packId : -1;
  }
  int SendOrder(const std::string& batch) {
    CKRStockReqFun0200 rec = StockOrder(m_block, batch);
    return KR_SendRequest(m_wnd.m_hWnd, 110200, kTradeMsg, m_id, reinterpret_cast<char*>(&rec), 1, nullptr, 0, nullptr,
                          0);
  }
  size_t BookOrders() {
    KR_PeerBooks books;
    EXPECT_TRUE(m_peer.ReadBooks("10000001", &books));
    return books.orders.size();
  }

  CKR_TestPeer m_peer;
  int m_id = -1;
  int m_interval = 5000;
  CPipeProbe m_wnd;
  std::string m_block;
  std::string m_why;  // why the last login did not succeed
};

// The rows the layer lists for the server's account: login rows, holder rows, items.
struct AccountRows {
  int logins = 0, holders = 0, items = 0;
  std::string firstLogin;  // the first login row
};
AccountRows ListedRows(int id) {
  AccountRows a;
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(info, count, id) == 0 && count == 1) {
    a.logins = info[0].nLoginCount;
    a.holders = info[0].nHolderCount;
    a.items = info[0].nItemCount;
    if (a.logins > 0) a.firstLogin.assign(info[0].pLoginRows, 244);
  }
  for (int i = 0; info && i < count; ++i) {
    delete[] info[i].pLoginRows;
    delete[] info[i].pHolderRows;
    delete[] reinterpret_cast<char*>(info[i].pItems);
  }
  delete[] info;
  return a;
}

TEST_F(TradePipeTest, TheLoginGoesThroughThePipeAndItsPartsAreFetchedOnce) {
  CKRStockReqFun0100 rec = LoginRecord("10000001");
  ASSERT_EQ(152u, sizeof rec);
  KR_PurgeTradeAnsStored();  // answers left for the windows of earlier tests
  const int storedBefore = KR_TradeAnsStoredCount();
  EXPECT_EQ(0, ListedRows(m_id).logins) << "nothing listed before the login";
  const int packId =
      KR_SendRequest(m_wnd.m_hWnd, 110100, kLoginMsg, m_id, reinterpret_cast<char*>(&rec), 1, nullptr, 0, nullptr, 0);
  ASSERT_GT(packId, 0);
  __KR_AnsHead_Normal ans;
  ASSERT_TRUE(Answer(packId, ans));
  EXPECT_EQ(1, m_peer.CountOf(110100));
  EXPECT_EQ(110100, ans.nFunNo);
  EXPECT_EQ(0, ans.nResult) << ans.szResult;
  EXPECT_EQ(kLoginMsg, m_wnd.msgs[0]);

  // Parts 2, 1, 0, each time handing back the buffer of the part before and claiming far more than it
  // holds: the pipe replaces a buffer that is too small for the rows whatever the claim.
  const int rowSize[3] = {244, 119, 4};
  char* buf = nullptr;
  int count = 0;
  for (int part : {2, 1, 0}) {
    SCOPED_TRACE(part);
    ASSERT_EQ(0, KR_GetAns(110100, m_id, buf, count, 1 << 20, part, ans.nPackId));
    ASSERT_GT(count, 0);
    const size_t need = static_cast<size_t>(count) * rowSize[part];
    EXPECT_EQ(need, static_cast<size_t>(ans.nItemCount[part]) * ans.nItemSize[part]);
    EXPECT_GE(_msize(buf), need);
  }
  EXPECT_STREQ("10000001", buf + 24);
  // The layer keeps what the login dialog fetched: the account's rows are listed for the server.
  const AccountRows listed = ListedRows(m_id);
  EXPECT_EQ(ans.nItemCount[0], listed.logins);
  EXPECT_EQ(ans.nItemCount[1], listed.holders);
  EXPECT_EQ(ans.nItemCount[2], listed.items);
  ASSERT_EQ(244u, listed.firstLogin.size());
  EXPECT_STREQ("10000001", listed.firstLogin.c_str() + 24);
  // Fetched in full: the stored answer is gone.
  EXPECT_EQ(storedBefore, KR_TradeAnsStoredCount());
  EXPECT_EQ(-1, KR_GetAns(110100, m_id, buf, count, 0, 0, ans.nPackId));
  EXPECT_EQ(0, count);
  delete[] buf;
}

// The layer keeps a changed account text only when the server's answer says the change went through:
// the result code is the stored answer's, not the one of the head the window fetches with.
TEST_F(TradePipeTest, AChangedAccountTextIsKeptOnlyWhenTheAnswerSaysItWentThrough) {
  ASSERT_GT(Login(), 0);
  const std::string before = ListedRows(m_id).firstLogin.substr(40, 32);
  struct Case {
    const char* name;
    int failCode;  // 0: the peer carries the change out
    const char* text;
    bool kept;
  } cases[] = {{"refused", -3001, "T-REFUSED", false}, {"done", 0, "T-DONE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failCode) m_peer.FailNext(110104, c.failCode, "不能修改");
    CKRStockReqFun0104 req;
    std::memset(&req, 0, sizeof req);
    std::memcpy(req.Common, m_block.data(), sizeof req.Common);
    std::strcpy(req.szText1, c.text);
    req.cFlag = 1;
    int one[1] = {1}, size[1] = {sizeof req};
    const int sent =
        KR_SendRequest(m_wnd.m_hWnd, 110104, kTradeMsg, m_id, reinterpret_cast<char*>(&req), 1, one, 1, size, 1);
    ASSERT_GT(sent, 0);
    __KR_AnsHead_Normal ans;
    ASSERT_TRUE(Answer(sent, ans));
    EXPECT_EQ(c.failCode, ans.nResult) << ans.szResult;
    char* buf = nullptr;
    int count = 0;
    KR_GetAns(110104, m_id, buf, count, 0, 0, sent);
    delete[] buf;
    const std::string text = ListedRows(m_id).firstLogin.substr(40, 32);
    if (c.kept) {
      EXPECT_STREQ(c.text, text.c_str());
    } else {
      EXPECT_EQ(before, text);
    }
  }
}

TEST_F(TradePipeTest, EveryArrayShapeIsSentOnceAndInvalidOnesAreNotSent) {
  ASSERT_GT(Login(), 0);
  CKRStockReqFun0200 order = StockOrder(m_block, "S");
  char* rows = reinterpret_cast<char*>(&order);
  int five[5] = {1, 0, 0, 0, 0}, fiveSizes[5] = {344, 0, 0, 0, 0};
  int one[1] = {1}, oneSize[1] = {344};
  int two[5] = {2, 0, 0, 0, 0}, split[5] = {1, 1, 0, 0, 0};
  int zeroSize[1] = {0}, negSize[1] = {-344};
  struct Case {
    const char* name;
    int funNo, server;
    char* rows;
    int count;
    int *counts, nCounts, *sizes, nSizes;
    bool sent;
  } cases[] = {
      {"table size", 110200, m_id, rows, 1, nullptr, 0, nullptr, 0, true},
      {"arrays of five", 110200, m_id, rows, 1, five, 5, fiveSizes, 5, true},
      {"arrays of one", 110200, m_id, rows, 1, one, 1, oneSize, 1, true},
      {"no rows", 110200, m_id, nullptr, 1, nullptr, 0, nullptr, 0, false},
      {"count 0", 110200, m_id, rows, 0, nullptr, 0, nullptr, 0, false},
      {"count -1", 110200, m_id, rows, -1, nullptr, 0, nullptr, 0, false},
      {"counts disagree", 110200, m_id, rows, 1, two, 5, fiveSizes, 5, false},
      {"rows outside group 0", 110200, m_id, rows, 1, split, 5, fiveSizes, 5, false},
      {"size 0", 110200, m_id, rows, 1, one, 1, zeroSize, 1, false},
      {"negative size", 110200, m_id, rows, 1, one, 1, negSize, 1, false},
      {"server -1", 110200, -1, rows, 1, nullptr, 0, nullptr, 0, false},
      {"unknown server", 110200, m_id + 77, rows, 1, nullptr, 0, nullptr, 0, false},
      {"no table size", 119999, m_id, rows, 1, nullptr, 0, nullptr, 0, false},
  };
  long expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int r = KR_SendRequest(m_wnd.m_hWnd, c.funNo, kTradeMsg, c.server, c.rows, c.count, c.counts, c.nCounts,
                                 c.sizes, c.nSizes);
    if (!c.sent) {
      EXPECT_EQ(-1, r);
      continue;
    }
    ASSERT_GT(r, 0);
    ++expected;
    __KR_AnsHead_Normal ans;
    ASSERT_TRUE(Answer(r, ans));
    EXPECT_EQ(110200, ans.nFunNo);
    EXPECT_EQ(0, ans.nResult) << ans.szResult;
    ASSERT_TRUE(m_peer.WaitCount(110200, expected, 5000));
  }
  EXPECT_EQ(expected, m_peer.CountOf(110200));
  EXPECT_EQ(static_cast<size_t>(expected), BookOrders());
}

TEST_F(TradePipeTest, AnOrderComesBackOnceWithItsRowAndUnknownPackIdsHaveNone) {
  ASSERT_GT(Login(), 0);
  const int packId = SendOrder("ONE");
  ASSERT_GT(packId, 0);
  __KR_AnsHead_Normal ans;
  ASSERT_TRUE(Answer(packId, ans));
  ASSERT_EQ(0, ans.nResult) << ans.szResult;

  // A buffer of exactly one row is reused; one byte less is replaced.
  for (int slack : {0, -1}) {
    SCOPED_TRACE(slack);
    const int sent = SendOrder("B" + std::to_string(slack));
    ASSERT_TRUE(Answer(sent, ans));
    char* mine = new char[216 + slack];
    char* buf = mine;
    int count = 0;
    ASSERT_EQ(0, KR_GetAns(110200, m_id, buf, count, 216 + slack, 0, ans.nPackId));
    ASSERT_EQ(1, count);
    if (slack == 0) {
      EXPECT_EQ(mine, buf);
    } else {
      EXPECT_EQ(216u, _msize(buf)) << "a buffer one byte short is replaced";
    }
    EXPECT_STREQ(("B" + std::to_string(slack)).c_str(), buf + 124);
    delete[] buf;
  }

  char* buf = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetAns(110200, m_id, buf, count, 0, 0, packId));
  ASSERT_EQ(1, count);
  const CKRStockAnsFun0200* row = reinterpret_cast<const CKRStockAnsFun0200*>(buf);
  EXPECT_EQ(0, row->nResult);
  EXPECT_STREQ("ONE", row->szBatchNo);
  EXPECT_STREQ("600000", row->szSecCode);
  delete[] buf;
  buf = nullptr;
  EXPECT_EQ(-1, KR_GetAns(110200, m_id, buf, count, 0, 0, packId)) << "fetched once";
  EXPECT_EQ(-1, KR_GetAns(110200, m_id, buf, count, 0, 0, 0x7FFF0001));
  EXPECT_EQ(0, count);
  EXPECT_EQ(nullptr, buf);
  EXPECT_EQ(-1, KR_GetAns(110200, m_id, buf, count, 0, 5, packId)) << "no such part";

  // Exactly one answer for each request, and one order in the books each.
  EXPECT_EQ(1u, m_wnd.For(packId).size());
  EXPECT_EQ(3, m_peer.CountOf(110200));
  EXPECT_EQ(3u, BookOrders());
}

TEST_F(TradePipeTest, ACallerOnAWorkerHoldingALockTheWindowThreadWaitsForReturnsAtOnce) {
  ASSERT_GT(Login(), 0);
  std::timed_mutex lock;
  std::atomic<int> result(0);
  std::atomic<bool> locked(false);
  std::thread worker([&] {
    std::lock_guard<std::timed_mutex> hold(lock);
    locked = true;
    result = SendOrder("W");
  });
  ASSERT_TRUE(PumpUntil([&] { return locked.load(); }, 5000));
  // The window thread blocks on the lock without pumping: a send that needed this thread would hang here.
  const bool got = lock.try_lock_for(std::chrono::seconds(10));
  worker.join();
  ASSERT_TRUE(got);
  lock.unlock();
  ASSERT_GT(result.load(), 0);
  __KR_AnsHead_Normal ans;
  EXPECT_TRUE(Answer(result.load(), ans));
}

// The clock the layer's queries poll by, held still while a test needs their rows to stay as they are.
std::atomic<ULONGLONG> g_heldTick(0);
ULONGLONG HeldTick() {
  return g_heldTick.load();
}

// The batch numbers of option order rows.
std::vector<std::string> Batches(const char* rows, int count) {
  std::vector<std::string> v;
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0303* r = reinterpret_cast<const CKROptionAnsFun0303*>(rows + i * sizeof(CKROptionAnsFun0303));
    v.emplace_back(r->szBatchNo, strnlen(r->szBatchNo, sizeof r->szBatchNo));
  }
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(TradePipeTest, AForcedReQueryReachesThePaneAsTheOrdersQueryAndFetchesItsOwnRows) {
  ASSERT_NO_FATAL_FAILURE(UseKind(KRZIVERAV_OPTION));
  ASSERT_GT(Login("10000003"), 0);
  int kept[] = {140303};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 1);
  auto order = [&](const char* batch) {
    CKROptionReqFun0200 r = OptionOrder(m_block, batch);
    int size[1] = {sizeof r}, one[1] = {1};
    const int sent =
        KR_SendRequest(m_wnd.m_hWnd, 140200, kTradeMsg, m_id, reinterpret_cast<char*>(&r), 1, one, 1, size, 1);
    __KR_AnsHead_Normal ans;
    return sent > 0 && Answer(sent, ans) && ans.nResult == 0;
  };
  CKROptionReqFun0303 query;
  std::memset(&query, 0, sizeof query);
  std::memcpy(query.Common, m_block.data(), sizeof query.Common);
  ASSERT_EQ(353u, sizeof query);
  int one[1] = {1}, querySize[1] = {353};
  auto keptRows = [&] {
    char* buf = nullptr;
    int count = 0;
    std::vector<std::string> v;
    if (KR_GetAns(140303, m_id, buf, count, 0, 0, 0) == 0) v = Batches(buf, count);
    delete[] buf;
    return v;
  };
  ASSERT_TRUE(order("OPT1"));

  // The queries' clock stands still from here: the pane's subscription asks once at once, then nothing is
  // due until the clock moves again.
  g_heldTick = KRComBaseTool_GetTickMs();
  KR_TickHookFun previous = KRComBaseTool_SetTickHook(&HeldTick);
  EXPECT_EQ(1, KR_SendRequest(m_wnd.m_hWnd, 140303, kTradeMsg, m_id, reinterpret_cast<char*>(&query), 1, one, 1,
                              querySize, 1));
  EXPECT_TRUE(PumpUntil([&] { return keptRows() == std::vector<std::string>{"OPT1"}; }, 10000));
  const long polls = m_peer.CountOf(140303);
  const bool second = order("OPT2");

  const int forced =
      KR_SendRequest(m_wnd.m_hWnd, 990000, kTradeMsg, m_id, reinterpret_cast<char*>(&query), 1, one, 1, querySize, 1);
  __KR_AnsHead_Normal ans;
  const bool answered = forced > 0 && Answer(forced, ans);
  const std::vector<std::string> keptWhileHeld = keptRows();
  const long pollsWhileHeld = m_peer.CountOf(140303);
  KRComBaseTool_SetTickHook(previous);
  ASSERT_TRUE(second);
  ASSERT_TRUE(answered);
  EXPECT_EQ(polls, pollsWhileHeld) << "the kept query did not ask while its clock stood still";
  EXPECT_EQ(std::vector<std::string>{"OPT1"}, keptWhileHeld) << "the kept rows do not have the new order yet";

  EXPECT_EQ(1u, m_wnd.For(forced).size());
  EXPECT_EQ(140303, ans.nFunNo) << "the pane knows it by the orders query";
  ASSERT_EQ(0, ans.nResult) << ans.szResult;
  ASSERT_EQ(2, ans.nItemCount[0]);
  ASSERT_EQ(static_cast<int>(sizeof(CKROptionAnsFun0303)), ans.nItemSize[0]);
  // The pane fetches by the number it knows and the pack id: the forced answer's own rows, with the order
  // the kept rows lack.
  char* buf = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetAns(140303, m_id, buf, count, 0, 0, ans.nPackId));
  ASSERT_EQ(2, count);
  EXPECT_EQ((std::vector<std::string>{"OPT1", "OPT2"}), Batches(buf, count));
  const CKROptionAnsFun0303* row = reinterpret_cast<const CKROptionAnsFun0303*>(buf);
  EXPECT_STREQ("10000001", row->szContractCode);
  delete[] buf;
  buf = nullptr;
  EXPECT_EQ(-1, KR_GetAns(140303, m_id, buf, count, 0, 0, ans.nPackId)) << "fetched once";
  EXPECT_EQ(1, m_peer.CountOf(990000));
  // With the clock going again the kept query catches up.
  EXPECT_TRUE(PumpUntil([&] { return keptRows() == std::vector<std::string>{"OPT1", "OPT2"}; }, 10000));
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, nullptr, 0);
}

// A query the server keeps: two fixed rows of the option orders query.
class KeptQuery : public CKR_TradeMaintian {
 public:
  KeptQuery() : CKR_TradeMaintian(140303) {}
  void BuildReqBody() override {}
  int GetMaintainData(char*& buf, int& n, int bufLen) override {
    const int bytes = 2 * 464;
    if (bufLen < bytes) {
      delete[] buf;
      buf = new char[bytes];
    }
    std::memset(buf, 'k', bytes);
    n = 2;
    return 0;
  }
};

TEST_F(TradePipeTest, AFunctionTheServerKeepsSubscribesTheWindowAndItsRowsComeWithoutAPackIdOfOurs) {
  ASSERT_GT(Login(), 0);
  KR_ServeRef server = KR_FindServer(m_id);
  ASSERT_TRUE(server != nullptr);
  KeptQuery* kept = new KeptQuery();
  server->AddQuery(kept);
  // The kind subscribes windows only to the functions listed for it.
  int keptFuns[] = {140303};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, keptFuns, 1);
  CKROptionReqFun0303 query;
  std::memset(&query, 0, sizeof query);
  std::memcpy(query.Common, m_block.data(), sizeof query.Common);
  int one[1] = {1}, size[1] = {353};
  EXPECT_EQ(1,
            KR_SendRequest(m_wnd.m_hWnd, 140303, kTradeMsg, m_id, reinterpret_cast<char*>(&query), 1, one, 1, size, 1));
  EXPECT_EQ(0, m_peer.CountOf(140303)) << "subscribed, not sent";
  ASSERT_EQ(1u, kept->Windows().size());
  EXPECT_EQ(m_wnd.m_hWnd, kept->Windows()[0]);

  // Pack id 0, and the pack id of a change notice's head that the pipe never sent: the kept rows.
  for (long long packId : {0LL, 0x7FFF0002LL}) {
    SCOPED_TRACE(packId);
    char* buf = nullptr;
    int count = 0;
    ASSERT_EQ(0, KR_GetAns(140303, m_id, buf, count, 0, 0, packId));
    EXPECT_EQ(2, count);
    EXPECT_EQ('k', buf[2 * 464 - 1]);
    delete[] buf;
  }
  char* buf = nullptr;
  int count = 5;
  EXPECT_EQ(-1, KR_GetAns(140306, m_id, buf, count, 0, 0, 0)) << "no query kept for it";
  EXPECT_EQ(0, count);
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, nullptr, 0);
}

// One order under a drop point: the outcome every order must have, whatever happened to the link.
struct Outcome {
  int sent = 0;     // KR_SendRequest's result
  int answers = 0;  // answer messages for it
  int result = 0;   // the answer's result code
  bool executed = false;
};

class TradePipeDropTest : public TradePipeTest {
 protected:
  // Sends one order with the drop point (0: none) and waits for its answer when it was sent. When the link
  // went, waits until the layer has logged the account in again by itself on the connection that came
  // back (the server's session is per connection); the test never sends that login.
  Outcome OrderWithDrop(int n, int point) {
    Outcome o;
    const int logins = m_wnd.Logins();
    const long before = m_peer.CountOf(110200);
    if (point) m_peer.DropAt(110200, point);
    o.sent = SendOrder("X" + std::to_string(n));
    if (o.sent > 0) {
      __KR_AnsHead_Normal ans;
      EXPECT_TRUE(Answer(o.sent, ans)) << n;
      o.result = ans.nResult;
      if (point == 0) {
        EXPECT_EQ(0, ans.nResult) << "an order on a link the layer logged in again goes through: " << ans.szResult;
      } else {
        EXPECT_TRUE(ans.nResult == 0 || ans.nResult == KR_ANSRESULT_LINKLOST) << ans.nResult << " " << ans.szResult;
      }
      if (ans.nResult == KR_ANSRESULT_LINKLOST) {
        EXPECT_STREQ("连接中断,请求结果未知,请查询当日委托", ans.szResult);
      }
      o.executed = ans.nResult == 0 || (ans.nResult == KR_ANSRESULT_LINKLOST && point != KR_PEER_DROP_BEFORE);
      EXPECT_EQ(before + 1, m_peer.CountOf(110200));
    } else {
      EXPECT_EQ(before, m_peer.CountOf(110200)) << "refused at once, never sent";
    }
    if (point) AwaitRelogin(logins);
    return o;
  }
  // Waits until the layer's own login after a reconnect (counted from logins) was answered.
  void AwaitRelogin(int logins) {
    if (!PumpUntil([&] { return m_wnd.Logins() > logins; }, 30000)) {
      ADD_FAILURE() << "the layer did not log in again; link " << LinkReady(m_id) << ", logins sent "
                    << m_peer.CountOf(110100);
    }
  }
  // Every order sent has exactly one answer, the peer saw each once, its books hold each executed one.
  void CheckExactlyOnce(const std::vector<Outcome>& outcomes) {
    // A last order whose answer comes after every earlier one the road still had.
    const int last = SendOrder("LAST");
    ASSERT_GT(last, 0);
    __KR_AnsHead_Normal ans;
    ASSERT_TRUE(Answer(last, ans));
    long sent = 1;
    size_t executed = ans.nResult == 0 ? 1 : 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const Outcome& o = outcomes[i];
      if (o.sent <= 0) continue;
      ++sent;
      executed += o.executed ? 1 : 0;
      EXPECT_EQ(1u, m_wnd.For(o.sent).size()) << "order " << i;
    }
    EXPECT_EQ(sent, m_peer.CountOf(110200));
    EXPECT_EQ(executed, BookOrders());
  }
};

TEST_F(TradePipeDropTest, EachDropPointAndASendWhileDownGiveOneAnswerOrANotSent) {
  ASSERT_GT(Login(), 0);
  std::vector<Outcome> outcomes;
  const int points[] = {KR_PEER_DROP_BEFORE, KR_PEER_DROP_AFTER_EXEC, KR_PEER_DROP_AFTER_ANSWER, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(points[i]);
    Outcome o = OrderWithDrop(i, points[i]);
    ASSERT_GT(o.sent, 0);
    if (points[i] == KR_PEER_DROP_BEFORE || points[i] == KR_PEER_DROP_AFTER_EXEC) {
      EXPECT_EQ(KR_ANSRESULT_LINKLOST, o.result);
    }
    if (points[i] == KR_PEER_DROP_AFTER_ANSWER) {
      EXPECT_TRUE(o.result == 0 || o.result == KR_ANSRESULT_LINKLOST) << o.result;
    }
    if (points[i] == 0) {
      EXPECT_EQ(0, o.result);
    }
    outcomes.push_back(o);
  }
  // The link is cut under the layer; an order sent before it is back is refused at once or answered once.
  // The transport's slower beat leaves the link down for a while; should it come back before the send,
  // the order goes out on a connection the account has not logged in on and is answered once all the same.
  KR_CLTREQDATA_SetReconnectInterval(1000);
  const int logins = m_wnd.Logins();
  ASSERT_GT(m_peer.DropConnections(KR_PEER_TRADE), 0);
  PumpUntil([&] { return !LinkReady(m_id); }, 10000);
  const long before = m_peer.CountOf(110200);
  Outcome down;
  down.sent = SendOrder("DOWN");
  if (down.sent > 0) {
    __KR_AnsHead_Normal ans;
    ASSERT_TRUE(Answer(down.sent, ans));
    down.result = ans.nResult;
    down.executed = ans.nResult == 0;
  } else {
    EXPECT_EQ(before, m_peer.CountOf(110200));
  }
  outcomes.push_back(down);
  KR_CLTREQDATA_SetReconnectInterval(100);
  AwaitRelogin(logins);
  // Orders after the layer's login go through again.
  Outcome after = OrderWithDrop(9, 0);
  EXPECT_EQ(0, after.result);
  outcomes.push_back(after);
  CheckExactlyOnce(outcomes);
}

TEST_F(TradePipeDropTest, ASeededRunOfOrdersWithRandomDropPointsKeepsEveryOrderExactlyOnce) {
  ASSERT_GT(Login(), 0);
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> pick(0, 29);
  std::vector<Outcome> outcomes;
  int drops = 0;
  for (int n = 0; n < 200; ++n) {
    const int r = pick(rng);
    const int point = r < 3 ? r + 1 : 0;  // each drop point one time in thirty
    drops += point ? 1 : 0;
    outcomes.push_back(OrderWithDrop(n, point));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(drops, 10);
  CheckExactlyOnce(outcomes);
}

// ---------------------------------------------------------------------------------------------
// The order round trip: through the pipe (send, posted answer, rows fetched) beside the transport's bare
// round trip (OnReqData to the receive callback) over the same peer in the same run.
// ---------------------------------------------------------------------------------------------
HANDLE g_bareAnswered = nullptr;
volatile int g_bareResult = 0;
int BareReceive(HWND, int, __KR_AnsHead_Normal* head, char*, char*, char*, char*, char*) {
  g_bareResult = head->nResult;
  SetEvent(g_bareAnswered);
  return 0;
}

double Micros(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// The option account: its server keeps no query by default, so nothing but the orders shares the link.
TEST_F(TradePipeTest, OrderRoundTripThroughThePipeBesideTheBareTransport) {
  const int kOrders = 2000;
  ASSERT_NO_FATAL_FAILURE(UseKind(KRZIVERAV_OPTION));
  ASSERT_GT(Login("10000003"), 0);
  g_bareAnswered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CKR_ReqDataApi bare;
  bare.KR_CLTREQDATA_SetRecvDataCallBackFun(&BareReceive);
  ASSERT_GE(bare.OnConnect("127.0.0.1", m_peer.Port(KR_PEER_TRADE), "", "", 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return bare.GetLinkStates() == 1; }, 15000));
  auto bareOne = [&](int funNo, const void* body, int size) {
    __KR_ReqHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 101;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = funNo;
    head.nItemGroups = 1;
    head.nItemCount[0] = 1;
    head.nItemSize[0] = size;
    if (bare.OnReqData(&head, static_cast<const char*>(body), 1) <= 0) return false;
    return WaitForSingleObject(g_bareAnswered, 15000) == WAIT_OBJECT_0;
  };
  CKRStockReqFun0100 login = LoginRecord("10000003");
  ASSERT_TRUE(bareOne(110100, &login, 84));
  ASSERT_EQ(0, g_bareResult);

  std::vector<double> pipe, wire;
  char* buf = nullptr;
  int count = 0, held = 0;
  int executed = 0;
  int one[1] = {1}, size[1] = {sizeof(CKROptionReqFun0200)};
  // The two paths take their orders in alternating blocks of 200, so a drift in the machine's speed weighs
  // on both alike while each block runs back to back as a busy order window does. Each side opens and
  // closes in turn, so the account never runs out of funds or positions.
  const int kBlock = 200;
  for (int first = 0; first < kOrders; first += kBlock) {
    for (int i = first; i < first + kBlock; ++i) {
      CKROptionReqFun0200 order = OptionOrder(m_block, "W" + std::to_string(i), i % 2 == 1);
      LARGE_INTEGER t0, t1;
      QueryPerformanceCounter(&t0);
      ASSERT_TRUE(bareOne(140200, &order, sizeof order)) << i;
      QueryPerformanceCounter(&t1);
      wire.push_back(Micros(t0, t1));
      ASSERT_EQ(0, g_bareResult) << i;
    }
    for (int i = first; i < first + kBlock; ++i) {
      CKROptionReqFun0200 order = OptionOrder(m_block, "P" + std::to_string(i), i % 2 == 1);
      LARGE_INTEGER t0, t1;
      QueryPerformanceCounter(&t0);
      const int packId = KR_SendRequest(m_wnd.m_hWnd, 140200, kTradeMsg, m_id, reinterpret_cast<char*>(&order), 1,
                                        one, 1, size, 1);
      ASSERT_GT(packId, 0) << i;
      ASSERT_TRUE(PumpUntil([&] { return !m_wnd.heads.empty() && m_wnd.heads.back().nPackId == packId; }, 15000))
          << i;
      ASSERT_EQ(0, KR_GetAns(140200, m_id, buf, count, held, 0, packId)) << i;
      QueryPerformanceCounter(&t1);
      held = count * m_wnd.heads.back().nItemSize[0];
      executed += m_wnd.heads.back().nResult == 0 ? 1 : 0;
      pipe.push_back(Micros(t0, t1));
    }
  }
  delete[] buf;
  CloseHandle(g_bareAnswered);
  EXPECT_EQ(2 * kOrders, m_peer.CountOf(140200));
  EXPECT_EQ(kOrders, executed);
  const double pipe50 = Percentile(pipe, 0.5), pipe99 = Percentile(pipe, 0.99);
  const double wire50 = Percentile(wire, 0.5), wire99 = Percentile(wire, 0.99);
  std::printf(
      "order round trip over %d orders: pipe p50 %.0f us p99 %.0f us; bare transport p50 %.0f us p99 %.0f us;"
      " added at the median %.0f us\n",
      kOrders, pipe50, pipe99, wire50, wire99, pipe50 - wire50);
  RecordProperty("pipe_p50_us", static_cast<int>(pipe50));
  RecordProperty("pipe_p99_us", static_cast<int>(pipe99));
  RecordProperty("wire_p50_us", static_cast<int>(wire50));
  RecordProperty("wire_p99_us", static_cast<int>(wire99));
}

}  // namespace
