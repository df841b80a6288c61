// The transport against the test peer over loopback sockets, and against a scripted server where the
// packets themselves are checked.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>

#include "CipherBox.h"
#include "FeedCodec.h"
#include "KrAfx.h"
#include "KrPartsWait.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "TradeRecService.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"
#include "WireScriptKit.h"

static_assert(!std::is_copy_constructible<CKR_ReqDataApi>::value, "a link is never copied");
static_assert(!std::is_copy_assignable<CKR_ReqDataApi>::value, "a link is never assigned");

namespace {

std::string Decrypt(const Captured& p) {
  std::string d = p.data;
  if (p.encrypted) {
    char key[33];
    KR_CLTREQDATA_BuildKeyText(p.service, p.keyDate, key);
    EXPECT_EQ(0, CipherBox().D3desDecrypt(key, 24, &d[0], &d[0], static_cast<int>(d.size()), 8));
  }
  return d;
}

// ---------------------------------------------------------------------------------------------
// Fixture: the peer on free loopback ports, the recorder reset.
// ---------------------------------------------------------------------------------------------
class WireClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    Recorder::Get().Reset();
    KR_PeerDefaultConfig(&cfg_);
    ASSERT_EQ(0, peer_.Start(cfg_));
  }
  void TearDown() override { peer_.Stop(); }

  // A transport object connected to one of the peer's listeners, ready.
  std::unique_ptr<CKR_ReqDataApi> Connect(int server) {
    std::unique_ptr<CKR_ReqDataApi> api(new CKR_ReqDataApi);
    api->KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
    api->KR_CltSetConnectStatusCallBackFun(&Recorder::OnStatus);
    EXPECT_GE(api->OnConnect("127.0.0.1", peer_.Port(server), "", "", 1), 0);
    CKR_ReqDataApi* raw = api.get();
    EXPECT_TRUE(Recorder::Get().WaitFor([&] {
      for (auto& s : Recorder::Get().statuses)
        if (s.api == raw && s.newState == KR_LINKSTATE_READY) return true;
      return false;
    })) << "the link becomes ready";
    return api;
  }
  // Waits for the answer of pack id.
  bool WaitAnswers(__int64 packId, size_t n, int ms = 10000) {
    return Recorder::Get().WaitFor(
        [&] {
          size_t k = 0;
          for (auto& a : Recorder::Get().answers) k += a.head.nPackId == packId;
          return k >= n;
        },
        ms);
  }
  std::vector<RecordedAnswer> AnswersOf(__int64 packId) {
    std::vector<RecordedAnswer> r;
    for (auto& a : Recorder::Get().Answers())
      if (a.head.nPackId == packId) r.push_back(a);
    return r;
  }

  KR_PeerConfig cfg_;
  CKR_TestPeer peer_;
};

CKRStockReqFun0100 LoginRow(const char* account, const char* password) {
  CKRStockReqFun0100 r;
  std::memset(&r, 0, sizeof r);
  r.cLoginType = '0';
  r.nMarket = 1;
  std::strcpy(r.szBranch, "0001");
  std::strcpy(r.szAccount, account);
  std::strcpy(r.szPassword, password);
  return r;
}

// A notice the market server sends by itself reaches the market clients only, and the client hands it to
// window 0 with its row intact.
TEST_F(WireClientTest, MarketNoticePushedByThePeerReachesWindowZero) {
  auto market = Connect(KR_PEER_MARKET);
  auto trade = Connect(KR_PEER_TRADE);
  ASSERT_TRUE(peer_.WaitClients(2, 5000));
  EXPECT_EQ(1, peer_.PushMarketNotice(3002, 77)) << "one market client; the trade client is not reached";
  ASSERT_TRUE(Recorder::Get().WaitFor([] {
    for (auto& a : Recorder::Get().answers)
      if (a.head.nFunNo == 3002) return true;
    return false;
  }));
  for (auto& a : Recorder::Get().Answers()) {
    if (a.head.nFunNo != 3002) continue;
    EXPECT_EQ(nullptr, a.wnd);
    EXPECT_EQ(KR_SERVICE_MARKET, a.head.nServiceType);
    ASSERT_EQ(1, a.head.nItemCount[0]);
    EXPECT_EQ(77, KR_ReadInt32At(a.rows[0].data(), 0));
  }
}

// ---------------------------------------------------------------------------------------------
TEST_F(WireClientTest, LoginRoundTripOfEveryServiceType) {
  auto market = Connect(KR_PEER_MARKET);
  auto trade = Connect(KR_PEER_TRADE);
  auto balance = Connect(KR_PEER_BALANCE);
  HWND wnd = reinterpret_cast<HWND>(0x1234);

  // Market login 100.
  KRMD_struLoginReq mreq{};
  std::strcpy(mreq.szClientTag, "KRTX");
  __KR_ReqHead_Normal mh = MakeHead(KR_SERVICE_MARKET, 100, 1, sizeof mreq, wnd, 1925, 'm');
  __int64 mid = market->OnReqData(&mh, reinterpret_cast<char*>(&mreq), 1);
  ASSERT_GT(mid, 0);
  EXPECT_EQ(mid, mh.nPackId) << "the pack id is written at +77";

  // Trade login 110100.
  CKRStockReqFun0100 login = LoginRow("10000001", "123456");
  __KR_ReqHead_Normal th = MakeHead(KR_SERVICE_TRADE, 110100, 1, sizeof login, wnd, 1825, 't');
  __int64 tid = trade->OnReqData(&th, reinterpret_cast<char*>(&login), 1);
  ASSERT_GT(tid, 0);

  // Management login 110100: the head itself travels, stamped with the date and time.
  SYSTEMTIME fixed{};
  static SYSTEMTIME s_fixed;
  s_fixed = {2024, 3, 5, 15, 9, 31, 7, 250};
  KR_ClockHookFun prev = KRComBaseTool_SetClockHook([](SYSTEMTIME* now) { *now = s_fixed; });
  __KR_ReqHead_Normal gh = MakeHead(KR_SERVICE_MANAGE, 110100, 1, sizeof login, wnd, 1825, 'g');
  __int64 gid = trade->OnReqData(&gh, reinterpret_cast<char*>(&login), 1);
  KRComBaseTool_SetClockHook(prev);
  (void)fixed;
  ASSERT_GT(gid, 0);
  EXPECT_EQ(20240315, KR_ReadInt32At(&gh, 85));
  EXPECT_EQ(93107250, KR_ReadInt32At(&gh, 89));

  // Balancer server list 999999.
  CKRServiceReqFun9999 sreq{1, 1, 0};
  __KR_ReqHead_Normal bh = MakeHead(KR_SERVICE_BALANCE, 999999, 1, sizeof sreq, wnd, 1825, 'b');
  __int64 bid = balance->OnReqData(&bh, reinterpret_cast<char*>(&sreq), 1);
  ASSERT_GT(bid, 0);

  ASSERT_TRUE(WaitAnswers(mid, 1) && WaitAnswers(tid, 1) && WaitAnswers(gid, 1) && WaitAnswers(bid, 1));

  RecordedAnswer m = AnswersOf(mid).at(0);
  EXPECT_EQ(wnd, m.wnd);
  EXPECT_EQ(1925, m.msg);
  EXPECT_EQ(205, m.head.nHeadSize);
  EXPECT_EQ(KR_SERVICE_MARKET, m.head.nServiceType);
  EXPECT_EQ(100, m.head.nFunNo);
  EXPECT_EQ('m', m.head.cTag);
  EXPECT_EQ(0, m.head.nResult);
  ASSERT_EQ(1, m.head.nItemCount[0]);
  ASSERT_EQ(static_cast<int>(sizeof(KRMD_struLoginAns)), m.head.nItemSize[0]);
  KRMD_struLoginAns la;
  std::memcpy(&la, m.rows[0].data(), sizeof la);
  EXPECT_EQ(5, la.nMarketCount) << "securities 0 and 1, futures 2, options 6 and 7";

  for (__int64 id : {tid, gid}) {
    RecordedAnswer t = AnswersOf(id).at(0);
    EXPECT_EQ(1825, t.msg);
    EXPECT_EQ(110100, t.head.nFunNo);
    EXPECT_EQ(0, t.head.nResult) << t.head.szResult;
    EXPECT_EQ(3, t.head.nItemGroups) << "three answer sets";
    EXPECT_EQ(1, t.head.nItemCount[0]);
    EXPECT_EQ(2, t.head.nItemCount[1]);
    EXPECT_EQ(1, t.head.nItemCount[2]);
    ASSERT_EQ(sizeof(CKRStockAnsFun0100), t.rows[0].size());
    EXPECT_STREQ("10000001", t.rows[0].data() + 8) << "the account in the common block";
    ASSERT_EQ(2 * sizeof(CKRStockAnsFun0300), t.rows[1].size());
    CKRStockAnsFun0300 holder;
    std::memcpy(&holder, t.rows[1].data() + sizeof holder, sizeof holder);
    EXPECT_EQ(2, holder.nMarket);
  }
  EXPECT_EQ('t', AnswersOf(tid).at(0).head.cTag);
  EXPECT_EQ(KR_SERVICE_MANAGE, AnswersOf(gid).at(0).head.nServiceType);

  RecordedAnswer b = AnswersOf(bid).at(0);
  EXPECT_EQ(KR_SERVICE_BALANCE, b.head.nServiceType);
  ASSERT_EQ(2, b.head.nItemCount[0]);
  CKRServiceAnsFun9999 e[2];
  ASSERT_EQ(sizeof e, b.rows[0].size());
  std::memcpy(e, b.rows[0].data(), sizeof e);
  EXPECT_EQ(peer_.Port(KR_PEER_TRADE), e[0].nPort);
  EXPECT_EQ(peer_.Port(KR_PEER_MARKET), e[1].nPort);
  EXPECT_STREQ("127.0.0.1", e[1].szAddress);
  EXPECT_EQ(0, KR_CLTREQDATA_GetPendingCount()) << "every answered request left the table";
}

TEST_F(WireClientTest, ErrorAnswersCarryTheCodeAndText) {
  auto market = Connect(KR_PEER_MARKET);
  auto trade = Connect(KR_PEER_TRADE);
  CKRStockReqFun0100 bad = LoginRow("10000001", "wrong");
  __KR_ReqHead_Normal th = MakeHead(KR_SERVICE_TRADE, 110100, 1, sizeof bad);
  __int64 tid = trade->OnReqData(&th, reinterpret_cast<char*>(&bad), 1);
  CKRServiceReqFun9999 sreq{1, 1, 0};
  __KR_ReqHead_Normal uh = MakeHead(KR_SERVICE_TRADE, 999999, 1, sizeof sreq);  // the balancer's, not the trade server's
  __int64 uid = trade->OnReqData(&uh, reinterpret_cast<char*>(&sreq), 1);
  KRMD_struReqParam p{1};
  // A function the market-data centre has no answer for.
  __KR_ReqHead_Normal mh = MakeHead(KR_SERVICE_MARKET, 7777, 1, sizeof p, nullptr, 1925);
  __int64 mid = market->OnReqData(&mh, reinterpret_cast<char*>(&p), 1);
  ASSERT_TRUE(WaitAnswers(tid, 1) && WaitAnswers(uid, 1) && WaitAnswers(mid, 1));
  EXPECT_EQ(KR_PEER_ERR_LOGIN, AnswersOf(tid)[0].head.nResult);
  EXPECT_STREQ("账号或密码错误", AnswersOf(tid)[0].head.szResult);
  EXPECT_EQ(KR_PEER_ERR_UNSERVED, AnswersOf(uid)[0].head.nResult);
  EXPECT_STREQ("暂不支持功能号999999", AnswersOf(uid)[0].head.szResult);
  EXPECT_EQ(0, AnswersOf(uid)[0].head.nItemCount[0]);
  EXPECT_EQ(KR_PEER_ERR_UNSERVED, AnswersOf(mid)[0].head.nResult);
  EXPECT_STREQ("行情服务暂不支持功能号7777", AnswersOf(mid)[0].head.szResult);
}

TEST_F(WireClientTest, ThreeRowRequestIsAnsweredByThreePacketsAndReleasedAfterTheThird) {
  auto trade = Connect(KR_PEER_TRADE);
  CKRStockReqFun0100 rows[3] = {LoginRow("10000001", "123456"), LoginRow("10000002", "123456"),
                                LoginRow("10000003", "123456")};
  __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 110100, 3, sizeof rows[0]);
  __int64 id = trade->OnReqData(&h, reinterpret_cast<char*>(rows), 3);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(WaitAnswers(id, 3));
  auto got = AnswersOf(id);
  ASSERT_EQ(3u, got.size());
  std::set<std::string> accounts;
  for (auto& a : got) accounts.insert(a.rows[0].data() + 8);
  EXPECT_EQ((std::set<std::string>{"10000001", "10000002", "10000003"}), accounts);
  EXPECT_EQ(0, KR_CLTREQDATA_GetPendingCount()) << "the record leaves the table with the third answer";
}

// The shapes in which a server answers a request of three rows: each part brings some group-0 rows, or fails
// without rows (-1). Every part reaches the requester once. A part without rows stands for one request row, so
// the record leaves the table with the last part; a record whose other parts never come is released once the
// parts wait has passed since its latest part, with one answer that says so, and nothing follows it: neither
// a part that comes late (logged and dropped) nor a lost-link answer when the connection goes.
TEST(WireClientPackets, EveryShapeOfTheAnswersToARequestOfSeveralRowsIsDeliveredOnceAndEnds) {
  Recorder::Get().Reset();
  const int before = KR_CLTREQDATA_GetPendingCount();
  KrPartsWait partsWait(300);  // the transport's parts wait for this test, set back however it ends
  LogCapture log(3102);
  Script script;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  HWND wnd = reinterpret_cast<HWND>(0x45);
  const struct Case {
    const char* what;
    std::vector<int> parts;
    bool whole;  // the parts account for every request row
  } cases[] = {
      {"one row per part", {1, 1, 1}, true},
      {"several rows in one packet", {3}, true},
      {"two rows in the first packet", {2, 1}, true},
      {"a failed part without rows between two", {1, -1, 1}, true},
      {"every part failed without rows", {-1, -1, -1}, true},
      {"the part after a failed one never comes", {1, -1}, false},
      {"the last part never comes", {2}, false},
  };
  static const char kFailed[] = "合约代码不存在";
  const CKRServiceReqFun9997 rows[3] = {};
  size_t sent = 0, answers = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 3, sizeof rows[0], wnd, 1825, 'p');
    const __int64 id = api.OnReqData(&h, reinterpret_cast<const char*>(rows), 3);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(script.WaitPackets(++sent));
    const __int64 conn = script.packets.back().connId;
    auto part = [&](int n) {
      KR_struTradeAnsFrameHead a;
      std::memset(&a, 0, sizeof a);
      a.headSize = static_cast<int32_t>(sizeof a);
      a.funcNo = 999997;
      a.setCount = 1;
      a.rowCount[0] = n < 0 ? 0 : n;
      a.rowSize[0] = 16;
      if (n < 0) {
        a.resultCode = -31;
        std::strcpy(a.resultText, kFailed);
      }
      const std::string sets[3] = {std::string(static_cast<size_t>(a.rowCount[0]) * a.rowSize[0], 'r'), "", ""};
      script.Send(conn, id, KR_SERVICE_TRADE, RawTradeAnswer(a, sets), 1);
    };
    for (int n : c.parts) part(n);
    answers += c.parts.size() + (c.whole ? 0 : 1);
    ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() >= answers; }))
        << Recorder::Get().AnswerCount() << " answers";
    EXPECT_TRUE(Recorder::Get().WaitFor([&] { return KR_CLTREQDATA_GetPendingCount() == before; }))
        << "the record leaves the table";
    const std::vector<RecordedAnswer> got = Recorder::Get().Answers();
    ASSERT_EQ(answers, got.size()) << "each part once, and one answer for the parts that never came";
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const RecordedAnswer& a = got[got.size() - c.parts.size() - (c.whole ? 0 : 1) + i];
      SCOPED_TRACE(i);
      EXPECT_EQ(id, a.head.nPackId);
      EXPECT_EQ(wnd, a.wnd);
      EXPECT_EQ(c.parts[i] < 0 ? -31 : 0, a.head.nResult);
      EXPECT_EQ(c.parts[i] < 0 ? 0 : c.parts[i], a.head.nItemCount[0]);
    }
    if (!c.whole) {
      const RecordedAnswer& a = got.back();
      EXPECT_EQ(id, a.head.nPackId);
      EXPECT_EQ(wnd, a.wnd);
      EXPECT_EQ(1825, a.msg);
      EXPECT_EQ('p', a.head.cTag);
      EXPECT_EQ(999997, a.head.nFunNo);
      EXPECT_EQ(KR_SERVICE_TRADE, a.head.nServiceType);
      EXPECT_EQ(KR_ANSRESULT_PARTSLOST, a.head.nResult);
      EXPECT_STREQ("部分委托未收到应答,请查询当日委托", a.head.szResult);
      EXPECT_EQ(0, a.head.nItemCount[0]);
      // The part that never came comes after all: the request is done with, so it is logged and dropped.
      part(1);
      EXPECT_TRUE(log.WaitWith({"无请求等待", std::to_string(id)})) << "a line for the late part";
      EXPECT_EQ(answers, Recorder::Get().AnswerCount());
    }
  }
  // The connection goes: no request is left to be told of a lost link.
  api.OnClose();
  EXPECT_EQ(answers, Recorder::Get().AnswerCount());
}

// What the window of a request of three rows receives, and when, for each shape its parts can take: answers at
// once as their parts come, the parts-lost answer once the parts wait has passed since the latest part, or the
// lost-link answer when the link drops first. Parts: a digit is a part with that many rows, 'f' a part that
// fails its row (it names the function, no rows), 'u' a part that cannot be read (its head announces more rows
// than the packet holds), 'x' the refusal of the whole request as the peer sends it for a request it cannot take
// apart (function number 0, no rows). Every row is answered exactly once; a record that is gone can tell nothing
// more (no parts-lost, no lost-link answer), so the pending count stands for "nothing follows".
TEST(WireClientPackets, EveryRowIsAnsweredOnceWhateverShapeTheParts) {
  Recorder::Get().Reset();
  const int before = KR_CLTREQDATA_GetPendingCount();
  KrPartsWait partsWait(60000);  // the transport's parts wait for this test, set back however it ends
  Script script;
  const HWND wnd = reinterpret_cast<HWND>(0x46);
  enum When { kAtOnce, kAfterPartsWait, kAtLinkDrop };
  enum Then { kNothing, kPartsWaitPasses, kLinkDrops };
  struct Want {
    int result;
    int rows;
    When when;
  };
  const int kUnreadable = KR_ANSRESULT_UNREADABLE, kPartsLost = KR_ANSRESULT_PARTSLOST,
            kLinkLost = KR_ANSRESULT_LINKLOST, kRefused = KR_PEER_ERR_MALFORMED;
  const struct Case {
    const char* what;
    const char* parts;
    Then then;
    std::vector<Want> want;
  } cases[] = {
      {"an unreadable middle part", "1u1", kNothing, {{0, 1, kAtOnce}, {kUnreadable, 0, kAtOnce}, {0, 1, kAtOnce}}},
      {"an unreadable first part", "u2", kNothing, {{kUnreadable, 0, kAtOnce}, {0, 2, kAtOnce}}},
      {"an unreadable middle part and a lost last part", "1u", kPartsWaitPasses,
       {{0, 1, kAtOnce}, {kUnreadable, 0, kAtOnce}, {kPartsLost, 0, kAfterPartsWait}}},
      {"one refusal of the whole request", "x", kNothing,
       {{kRefused, 0, kAtOnce}, {kRefused, 0, kAtOnce}, {kRefused, 0, kAtOnce}}},
      {"a refusal after the first row", "1x", kNothing, {{0, 1, kAtOnce}, {kRefused, 0, kAtOnce}, {kRefused, 0, kAtOnce}}},
      {"a failed middle row", "1f1", kNothing, {{0, 1, kAtOnce}, {-31, 0, kAtOnce}, {0, 1, kAtOnce}}},
      {"a lost part", "11", kPartsWaitPasses, {{0, 1, kAtOnce}, {0, 1, kAtOnce}, {kPartsLost, 0, kAfterPartsWait}}},
      {"a lost part, then the link dropped", "11", kLinkDrops,
       {{0, 1, kAtOnce}, {0, 1, kAtOnce}, {kLinkLost, 0, kAtLinkDrop}}},
  };
  const CKRServiceReqFun9997 rows[3] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder::Get().Reset();
    partsWait.Set(60000);
    CKR_ReqDataApi api;
    api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
    ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
    const size_t sent = script.packets.size();
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 3, sizeof rows[0], wnd, 1825, 'p');
    const __int64 id = api.OnReqData(&h, reinterpret_cast<const char*>(rows), 3);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(script.WaitPackets(sent + 1));
    const __int64 conn = script.packets.back().connId;
    for (const char* p = c.parts; *p; ++p) {
      KR_struTradeAnsFrameHead a;
      std::memset(&a, 0, sizeof a);
      a.headSize = static_cast<int32_t>(sizeof a);
      a.funcNo = 999997;
      a.setCount = 1;
      a.rowSize[0] = 16;
      std::string set0;
      if (*p >= '1' && *p <= '9') {
        a.rowCount[0] = *p - '0';
        set0.assign(static_cast<size_t>(a.rowCount[0]) * 16, 'r');
      } else if (*p == 'f') {
        a.resultCode = -31;
        std::strcpy(a.resultText, "合约代码不存在");
      } else if (*p == 'u') {
        a.rowCount[0] = 5;
        set0.assign(16, 'r');  // five rows announced, one in the packet
      } else if (*p == 'x') {
        a.funcNo = 0;
        a.setCount = 0;
        a.rowSize[0] = 0;
        a.resultCode = kRefused;
        std::strcpy(a.resultText, "请求格式错误");
      }
      const std::string sets[3] = {set0, "", ""};
      script.Send(conn, id, KR_SERVICE_TRADE, RawTradeAnswer(a, sets), 1);
    }
    size_t atOnce = 0;
    for (const Want& want : c.want) atOnce += want.when == kAtOnce;
    ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() >= atOnce; }))
        << Recorder::Get().AnswerCount() << " answers";
    if (c.then == kNothing) {
      EXPECT_EQ(before, KR_CLTREQDATA_GetPendingCount()) << "the request is done with: nothing can follow";
    } else {
      EXPECT_EQ(before + 1, KR_CLTREQDATA_GetPendingCount()) << "the request still waits for its last row";
      EXPECT_EQ(atOnce, Recorder::Get().AnswerCount()) << "nothing else before the parts wait or the link drop";
      if (c.then == kPartsWaitPasses) {
        partsWait.Set(50);  // the parts wait passes
      } else {
        EXPECT_EQ(0, script.server.CloseClient(conn));
      }
      ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() >= c.want.size(); }))
          << Recorder::Get().AnswerCount() << " answers";
      EXPECT_TRUE(Recorder::Get().WaitFor([&] { return KR_CLTREQDATA_GetPendingCount() == before; }))
          << "the request is done with: nothing can follow";
    }
    const std::vector<RecordedAnswer> got = Recorder::Get().Answers();
    ASSERT_EQ(c.want.size(), got.size()) << "one answer for each row";
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const RecordedAnswer& a = got[i];
      EXPECT_EQ(id, a.head.nPackId);
      EXPECT_EQ(wnd, a.wnd);
      EXPECT_EQ(1825, a.msg);
      EXPECT_EQ('p', a.head.cTag);
      EXPECT_EQ(999997, a.head.nFunNo) << "every answer names the request's function, the refusal's too";
      EXPECT_EQ(c.want[i].result, a.head.nResult) << a.head.szResult;
      EXPECT_EQ(c.want[i].rows, a.head.nItemCount[0]);
      EXPECT_EQ(static_cast<size_t>(c.want[i].rows) * 16, a.rows[0].size());
      if (c.want[i].result == kRefused) EXPECT_STREQ("请求格式错误", a.head.szResult);
    }
    api.OnClose();
    EXPECT_EQ(c.want.size(), Recorder::Get().AnswerCount()) << "closing the link tells nothing more";
  }
}

// The packets on the socket, checked at a scripted server.
TEST(WireClientPackets, FramingEncryptionAndFlagsByServiceType) {
  Recorder::Get().Reset();
  Script script;
  ASSERT_GT(script.port, 0);
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);

  CKRServiceReqFun9997 v{1, 2, 3, 4};
  __KR_ReqHead_Normal trade = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof v);
  std::strcpy(trade.szRoute, "R7");
  trade.nReqClass = 77;
  __KR_ReqHead_Normal balance = MakeHead(KR_SERVICE_BALANCE, 999997, 1, sizeof v);
  __KR_ReqHead_Normal manage = MakeHead(KR_SERVICE_MANAGE, 999997, 1, sizeof v);
  int raw[3] = {7, 8, 9};
  __KR_ReqHead_Normal market = MakeHead(KR_SERVICE_MARKET, 2250, 3, 4);  // no body coder: raw frame
  __KR_ReqHead_Normal other = MakeHead(4000000, 999997, 1, sizeof v);

  ASSERT_GT(api.OnReqData(&trade, reinterpret_cast<char*>(&v), 1), 0);
  ASSERT_GT(api.OnReqData(&balance, reinterpret_cast<char*>(&v), 1), 0);
  ASSERT_GT(api.OnReqData(&manage, reinterpret_cast<char*>(&v), 1), 0);
  ASSERT_GT(api.OnReqData(&market, reinterpret_cast<char*>(raw), 3), 0);
  EXPECT_EQ(-1, api.OnReqData(&other, reinterpret_cast<char*>(&v), 1)) << "an unknown service type";
  EXPECT_EQ(0, other.nPackId);
  ASSERT_TRUE(script.WaitPackets(4));

  struct Case {
    int service, compressed, encrypted, rawSize;
  } cases[] = {
      {KR_SERVICE_TRADE, 1, 1, 72 + 16},
      {KR_SERVICE_BALANCE, 1, 0, 72 + 16},
      {KR_SERVICE_MANAGE, 0, 1, 77 + 16},
      {KR_SERVICE_MARKET, 0, 1, 77 + 12},
  };
  std::lock_guard<std::mutex> lock(script.mx);
  for (size_t i = 0; i < 4; ++i) {
    const Captured& p = script.packets[i];
    SCOPED_TRACE(cases[i].service);
    EXPECT_EQ(cases[i].service, p.service);
    EXPECT_EQ(cases[i].compressed, p.compressed);
    EXPECT_EQ(cases[i].encrypted, p.encrypted);
    EXPECT_EQ(cases[i].rawSize, p.rawSize);
    if (p.encrypted) {
      EXPECT_EQ(0u, p.data.size() % 8) << "padded to whole cipher blocks";
    }
    std::string d = Decrypt(p);
    if (p.service == KR_SERVICE_TRADE || p.service == KR_SERVICE_BALANCE) {
      char* out = nullptr;
      int outLen = 0;
      ASSERT_EQ(0, KRTrade_ReqData_Decompress(&out, &outLen, d.data(), static_cast<int>(d.size())));
      std::unique_ptr<char[]> own(out);
      KR_struTradeFrameHead fh;
      std::memcpy(&fh, out, sizeof fh);
      EXPECT_EQ(999997, fh.nFunNo);
      EXPECT_EQ(1, fh.nRecCount);
      EXPECT_EQ(16, fh.nRecSize);
      if (p.service == KR_SERVICE_TRADE) {
        EXPECT_STREQ("R7", fh.szRoute);
        EXPECT_EQ(77, fh.nReqClass);
      }
      EXPECT_EQ(std::string(KR_CLTREQDATA_GetLocalMac()), std::string(fh.szMac));
      EXPECT_EQ(0, std::memcmp(out + fh.nHeadSize, &v, sizeof v));
    } else if (p.service == KR_SERVICE_MANAGE) {
      __KR_ReqHead_Normal h;
      std::memcpy(&h, d.data(), sizeof h);
      EXPECT_EQ(999997, h.nFunNo);
      EXPECT_EQ(manage.nDate, h.nDate);
      EXPECT_EQ(0, std::memcmp(d.data() + 101, &v, sizeof v));
    } else {
      KR_struMarketFrameHead mh;
      std::memcpy(&mh, d.data(), sizeof mh);
      EXPECT_EQ(77, mh.nHeadSize);
      EXPECT_EQ(2250, mh.nFunNo);
      EXPECT_EQ(3, mh.nItemCount[0]);
      EXPECT_EQ(0, std::memcmp(d.data() + 77, raw, sizeof raw)) << "the raw records follow the frame head";
    }
  }
}

// A balance packet travels without encryption: a wrong balance key does not matter, a wrong trade key does.
TEST(WireClientPackets, KeyTextsAreSettingsOfTheRightLength) {
  char key[33];
  KR_CLTREQDATA_BuildKeyText(KR_SERVICE_TRADE, 20240315, key);
  EXPECT_EQ(std::string("20240315"), std::string(key + 16, 8));
  KR_CLTREQDATA_BuildKeyText(KR_SERVICE_BALANCE, 20240315, key);
  EXPECT_EQ(std::string("202403"), std::string(key + 14, 6)) << "14 characters, then the date";
  EXPECT_EQ(0, key[24]);
  KR_CLTREQDATA_BuildKeyText(4000000, 20240315, key);
  EXPECT_TRUE(std::all_of(key, key + 33, [](char c) { return c == 0; }));
  EXPECT_EQ(-1, KR_CLTREQDATA_SetKeyText(KR_SERVICE_TRADE, "short"));
  EXPECT_EQ(-1, KR_CLTREQDATA_SetKeyText(KR_SERVICE_BALANCE, "sixteen chars!!!"));
  EXPECT_EQ(-1, KR_CLTREQDATA_SetKeyText(4000000, "0123456789abcdef"));
}

TEST(WireClientPackets, StandingRequestIsReplacedAndUnmatchedNoticesReachWindowZero) {
  Recorder::Get().Reset();
  Script script;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  const int before = KR_CLTREQDATA_GetPendingCount();
  KRMD_struReqParam p{5};
  HWND wnd = reinterpret_cast<HWND>(0x42);
  __KR_ReqHead_Normal a = MakeHead(KR_SERVICE_MARKET, 1104, 1, sizeof p, wnd, 1925, 's');
  a.nReqClass = 2000000;
  a.nStanding = 1;
  __KR_ReqHead_Normal b = a;
  __int64 ida = api.OnReqData(&a, reinterpret_cast<char*>(&p), 1);
  ASSERT_GT(ida, 0);
  ASSERT_TRUE(script.WaitPackets(1));
  __int64 conn = script.packets[0].connId;

  // A standing request keeps every answer under its pack id.
  script.SendMarket(conn, ida, 1104, 1);
  script.SendMarket(conn, ida, 1104, 2);
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().answers.size() >= 2; }));
  EXPECT_EQ(before + 1, KR_CLTREQDATA_GetPendingCount());

  // The second with the same key replaces it: answers under the old id are dropped from now on.
  __int64 idb = api.OnReqData(&b, reinterpret_cast<char*>(&p), 1);
  ASSERT_GT(idb, ida);
  EXPECT_EQ(before + 1, KR_CLTREQDATA_GetPendingCount());
  script.SendMarket(conn, ida, 1104, 3);       // dropped
  script.SendMarket(conn, 999999999, 3002, 4);  // no record: still delivered, to window 0
  script.SendMarket(conn, 999999998, 1101, 5);  // no record: dropped
  script.SendMarket(conn, idb, 1104, 6);
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().answers.size() >= 4; }));
  // Answers arrive in order on one connection: once the last is in, nothing else is on its way.
  auto got = Recorder::Get().Answers();
  ASSERT_EQ(4u, got.size());
  auto value = [](const RecordedAnswer& r) { return KR_ReadInt32At(r.rows[0].data(), 0); };
  EXPECT_EQ(1, value(got[0]));
  EXPECT_EQ(2, value(got[1]));
  EXPECT_EQ(4, value(got[2]));
  EXPECT_EQ(nullptr, got[2].wnd);
  EXPECT_EQ(0, got[2].msg);
  EXPECT_EQ(0, got[2].head.cTag);
  EXPECT_EQ(3002, got[2].head.nFunNo);
  EXPECT_EQ(6, value(got[3]));
  EXPECT_EQ(wnd, got[3].wnd);
  EXPECT_EQ('s', got[3].head.cTag);
}

TEST(WireClientPackets, LargeRequestsAndLargeAnswersCrossingDoNotStallTheLink) {
  // Each 256 KiB request is answered at once with 200 KB from the server's reader. The requests go out while
  // the answers come in: the client's reader must keep delivering while a send waits for the socket, or both
  // ends stop reading and the link breaks on the send time-out.
  Recorder::Get().Reset();
  Script script;
  script.answerRows = 50000;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  api.KR_CltSetConnectStatusCallBackFun(&Recorder::OnStatus);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  ASSERT_TRUE(Recorder::Get().WaitFor([&] { return api.GetLinkStates() == KR_LINKSTATE_READY; }));
  const int kRequests = 40;
  std::vector<char> body(256 << 10, 'r');
  HWND wnd = reinterpret_cast<HWND>(0x43);
  std::vector<__int64> ids;
  for (int i = 0; i < kRequests; ++i) {
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_MARKET, 1999, 1, static_cast<int>(body.size()), wnd, 1925, 'L');
    const __int64 id = api.OnReqData(&h, body.data(), 1);
    ASSERT_GT(id, 0) << "request " << i;
    ids.push_back(id);
  }
  ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() >= size_t(kRequests); }, 30000))
      << Recorder::Get().answers.size() << " answers";
  auto got = Recorder::Get().Answers();
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_EQ(ids[i], got[i].head.nPackId);
    ASSERT_EQ(50000u * 4, got[i].rows[0].size());
    EXPECT_EQ(49999, KR_ReadInt32At(got[i].rows[0].data(), 49999 * 4));
  }
  EXPECT_EQ(KR_LINKSTATE_READY, api.GetLinkStates()) << "the link was never lost";
  api.OnClose();
}

TEST(WireClientPackets, BadAnswersAreDroppedAndNeverRead) {
  Recorder::Get().Reset();
  Script script;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  CKRServiceReqFun9997 v{};
  __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_MANAGE, 999997, 1, sizeof v);
  __int64 id = api.OnReqData(&h, reinterpret_cast<char*>(&v), 1);
  ASSERT_TRUE(script.WaitPackets(1));
  __int64 conn = script.packets[0].connId;
  auto answer = [&](int count, int size, int rowBytes, int first) {
    __KR_AnsHead_Normal a;
    std::memset(&a, 0, sizeof a);
    a.nHeadSize = first;
    a.nServiceType = KR_SERVICE_MANAGE;
    a.nFunNo = 999997;
    a.nPackId = id;
    a.nItemGroups = 1;
    a.nItemCount[0] = count;
    a.nItemSize[0] = size;
    std::string body(reinterpret_cast<char*>(&a), 205);
    body.append(rowBytes, 'x');
    script.Send(conn, 0, KR_SERVICE_MANAGE, body, 1);
  };
  answer(1000, 100, 100, 205);  // rows past the packet
  answer(-1, 100, 100, 205);    // a negative count
  answer(1, 100, 100, 204);     // not an answer head
  answer(1, 100, 100, 205);     // good: matched by the pack id inside the head
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().answers.size() >= 1; }));
  auto got = Recorder::Get().Answers();
  ASSERT_EQ(1u, got.size()) << "the bad answers before the good one were dropped";
  EXPECT_EQ(id, got[0].head.nPackId);
  EXPECT_EQ(std::string(100, 'x'), got[0].rows[0]);
}

// Answers whose rows are as wide as the client's record, one byte wider or one byte narrower, uncompressed
// and compressed, on the trade and the market road: every request gets exactly one answer, with its rows at
// the width they were announced (the data layers cut them to their records), or, where the codec cannot
// read the frame, with KR_ANSRESULT_UNREADABLE and no rows; each of those is logged with the function
// number, the widths and the reason.
TEST(WireClientPackets, AnswersOfEveryRowWidthAreDeliveredOrAnsweredAsUnreadable) {
  using namespace widthcase;
  Recorder::Get().Reset();
  const int before = KR_CLTREQDATA_GetPendingCount();
  LogCapture log(3102);
  Script script;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  HWND wnd = reinterpret_cast<HWND>(0x44);
  struct Case {
    bool trade;
    int width;
    bool compressed;
    bool delivered;
  } cases[] = {
      {true, kHolderRecord, false, true},      {true, kHolderRecord + 1, false, true},
      {true, kHolderRecord - 1, false, true},  {true, kHolderRecord, true, true},
      {true, kHolderRecord + 1, true, true},   {true, kHolderRecord - 1, true, false},
      {false, kPriceRecord, false, true},      {false, kPriceRecord + 1, false, true},
      {false, kPriceRecord - 1, false, true},  {false, kPriceRecord, true, true},
      {false, kPriceRecord + 1, true, true},   {false, kPriceRecord - 1, true, false},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trade ? "trade" : "market") + (c.compressed ? " compressed " : " raw ") +
                 std::to_string(c.width));
    const int record = c.trade ? kHolderRecord : kPriceRecord;
    const int group = c.trade ? 1 : 0;
    CKRStockReqFun0100 login = LoginRow("10000001", "123456");
    KRMD_struReqParam param{1};
    __KR_ReqHead_Normal h = c.trade ? MakeHead(KR_SERVICE_TRADE, kLoginFun, 1, sizeof login, wnd, 1825, 'w')
                                    : MakeHead(KR_SERVICE_MARKET, kPriceFun, 1, sizeof param, wnd, 1925, 'w');
    const char* body = c.trade ? reinterpret_cast<const char*>(&login) : reinterpret_cast<const char*>(&param);
    const __int64 id = api.OnReqData(&h, body, 1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(script.WaitPackets(++sent));
    const std::string frame = c.trade ? LoginAnswer(c.width, c.compressed) : PriceAnswer(c.width, c.compressed);
    ASSERT_FALSE(frame.empty());
    script.Send(script.packets.back().connId, id, h.nServiceType, frame, 1, c.compressed ? 1 : 0);
    ASSERT_TRUE(Recorder::Get().WaitFor([&] {
      for (auto& a : Recorder::Get().answers)
        if (a.head.nPackId == id) return true;
      return false;
    })) << "answered";
    const RecordedAnswer a = Recorder::Get().Answers().back();
    EXPECT_EQ(id, a.head.nPackId);
    EXPECT_EQ(wnd, a.wnd);
    EXPECT_EQ('w', a.head.cTag);
    EXPECT_EQ(c.trade ? kLoginFun : kPriceFun, a.head.nFunNo);
    const std::string kept = KeptRows(c.trade ? &HolderRecord : &PriceRecord, c.width, record);
    if (c.delivered) {
      EXPECT_EQ(0, a.head.nResult);
      EXPECT_EQ(2, a.head.nItemCount[group]);
      EXPECT_EQ(c.width, a.head.nItemSize[group]) << "the rows as wide as announced";
      ASSERT_EQ(2u * c.width, a.rows[group].size());
      for (int r = 0; r < 2; ++r) {
        const std::string row = a.rows[group].substr(static_cast<size_t>(r) * c.width, static_cast<size_t>(c.width));
        const size_t common = static_cast<size_t>(c.width < record ? c.width : record);
        EXPECT_EQ(kept.substr(static_cast<size_t>(r) * record, common), row.substr(0, common)) << "row " << r;
        if (c.width > record)
          EXPECT_EQ(c.compressed ? '\0' : '+', row.back()) << "what the sender had behind the record";
      }
    } else {
      EXPECT_EQ(KR_ANSRESULT_UNREADABLE, a.head.nResult);
      EXPECT_NE(nullptr, std::strstr(a.head.szResult, std::to_string(c.width).c_str())) << a.head.szResult;
      for (int g = 0; g < 3; ++g) EXPECT_EQ(0, a.head.nItemCount[g]);
      EXPECT_TRUE(a.rows[0].empty() && a.rows[1].empty() && a.rows[2].empty());
      EXPECT_EQ(1u, log.With({std::to_string(c.trade ? kLoginFun : kPriceFun), std::to_string(c.width),
                              std::to_string(record), std::to_string(id)})
                        .size())
          << "one log line names the function number, both widths and the pack id";
    }
  }
  EXPECT_EQ(sizeof cases / sizeof cases[0], Recorder::Get().AnswerCount()) << "one answer per request";
  EXPECT_EQ(before, KR_CLTREQDATA_GetPendingCount()) << "no request is left waiting";
  api.OnClose();
}

TEST_F(WireClientTest, FailedSendLeavesThePackIdAlone) {
  __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof(CKRServiceReqFun9997));
  h.nPackId = 4242;
  CKRServiceReqFun9997 v{};
  CKR_ReqDataApi never;
  EXPECT_EQ(-1, never.OnReqData(&h, reinterpret_cast<char*>(&v), 1)) << "no connection";
  EXPECT_EQ(-1, never.OnReqData(nullptr, reinterpret_cast<char*>(&v), 1));
  EXPECT_EQ(-1, never.OnReqData(&h, nullptr, 1));
  __KR_ReqHead_Normal neg = h;
  neg.nItemCount[0] = -3;
  auto api = Connect(KR_PEER_TRADE);
  EXPECT_EQ(-1, api->OnReqData(&neg, reinterpret_cast<char*>(&v), 1)) << "a negative count";
  api->OnClose();
  EXPECT_EQ(-1, api->OnReqData(&h, reinterpret_cast<char*>(&v), 1)) << "closed";
  EXPECT_EQ(4242, h.nPackId);
  EXPECT_EQ(0, KR_CLTREQDATA_GetPendingCount()) << "no record was kept";
  EXPECT_EQ(-1, api->OnConnect("127.0.0.1", peer_.Port(KR_PEER_TRADE), "", "", 0));
  EXPECT_EQ(KR_LINKSTATE_NONE, api->GetLinkStates());
}

// A request still pending when its connection goes (lost, replaced by a new connect, closed) is answered
// once by the transport with the lost-link code when it names a window and is not standing; the others
// are forgotten. No second answer can follow: the record is gone.
TEST_F(WireClientTest, RequestsPendingOnAConnectionThatGoesAreAnsweredOnceAsUnknown) {
  enum { kLost, kReplaced, kClosed };
  for (int how : {kLost, kReplaced, kClosed}) {
    SCOPED_TRACE(how);
    Recorder::Get().Reset();
    peer_.Mute(999997);
    auto api = Connect(KR_PEER_TRADE);
    const long before = peer_.CountOf(999997);
    CKRServiceReqFun9997 v{};
    __KR_ReqHead_Normal windowed = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof v);
    windowed.nAnsMsg = 1825;
    windowed.nWnd = 0x1234;
    windowed.cTag = 'T';
    __KR_ReqHead_Normal own = windowed;
    own.nWnd = 0;
    __KR_ReqHead_Normal standing = windowed;
    standing.nStanding = 1;
    ASSERT_GT(api->OnReqData(&windowed, reinterpret_cast<char*>(&v), 1), 0);
    ASSERT_GT(api->OnReqData(&own, reinterpret_cast<char*>(&v), 1), 0);
    ASSERT_GT(api->OnReqData(&standing, reinterpret_cast<char*>(&v), 1), 0);
    ASSERT_TRUE(peer_.WaitCount(999997, before + 3, 10000));
    EXPECT_EQ(3, KR_CLTREQDATA_GetPendingCount());
    if (how == kLost) {
      ASSERT_EQ(1, peer_.DropConnections(KR_PEER_TRADE));
    }
    if (how == kReplaced) {
      ASSERT_GE(api->OnConnect("127.0.0.1", peer_.Port(KR_PEER_TRADE), "", "", 1), 0);
    }
    if (how == kClosed) api->OnClose();
    ASSERT_TRUE(WaitAnswers(windowed.nPackId, 1));
    EXPECT_TRUE(Recorder::Get().WaitFor([] { return KR_CLTREQDATA_GetPendingCount() == 0; }));
    auto a = AnswersOf(windowed.nPackId);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(reinterpret_cast<HWND>(0x1234), a[0].wnd);
    EXPECT_EQ(1825, a[0].msg);
    EXPECT_EQ(999997, a[0].head.nFunNo);
    EXPECT_EQ('T', a[0].head.cTag);
    EXPECT_EQ(KR_SERVICE_TRADE, a[0].head.nServiceType);
    EXPECT_EQ(KR_ANSRESULT_LINKLOST, a[0].head.nResult);
    EXPECT_STREQ("连接中断,请求结果未知,请查询当日委托", a[0].head.szResult);
    EXPECT_EQ(0, a[0].head.nItemCount[0]);
    EXPECT_TRUE(AnswersOf(own.nPackId).empty());
    EXPECT_TRUE(AnswersOf(standing.nPackId).empty());
    EXPECT_EQ(1u, Recorder::Get().Answers().size());
    peer_.Mute(999997, false);
  }
}

TEST_F(WireClientTest, StatusSequenceOnConnectLossAndReconnect) {
  auto api = Connect(KR_PEER_MARKET);
  EXPECT_EQ(KR_LINKSTATE_READY, api->GetLinkStates());
  ASSERT_TRUE(peer_.WaitClients(1, 5000));
  ASSERT_EQ(1, peer_.DropConnections(KR_PEER_MARKET));
  // The reconnect thread brings the link back within its 5-second beat.
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().statuses.size() >= 3; }, 15000));
  auto s = Recorder::Get().Statuses();
  ASSERT_EQ(3u, s.size());
  EXPECT_EQ(KR_LINKSTATE_READY, s[0].newState);
  EXPECT_EQ(KR_LINKSTATE_CONNECTED, s[0].oldState) << "ready after the socket connected";
  EXPECT_EQ(KR_LINKSTATE_NONE, s[1].newState);
  EXPECT_EQ(KR_LINKSTATE_READY, s[1].oldState);
  EXPECT_EQ(KR_LINKSTATE_READY, s[2].newState);
  EXPECT_EQ(KR_LINKSTATE_FAILED, s[2].oldState) << "after a reconnect the previous state reads 5";
  EXPECT_EQ(KR_LINKSTATE_READY, api->GetLinkStates());
}

TEST_F(WireClientTest, StatusCallbackCanRefuseTheReconnect) {
  auto api = Connect(KR_PEER_MARKET);
  {
    Recorder::Get().Reset();
    Recorder::Get().stopReconnect = 1;
  }
  ASSERT_TRUE(peer_.WaitClients(1, 5000));
  ASSERT_EQ(1, peer_.DropConnections(KR_PEER_MARKET));
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().statuses.size() >= 1; }));
  EXPECT_EQ(KR_LINKSTATE_NONE, Recorder::Get().Statuses()[0].newState);
  // Two reconnect beats pass without a new connection.
  EXPECT_FALSE(Recorder::Get().WaitFor([] { return Recorder::Get().statuses.size() >= 2; }, 11000));
  EXPECT_EQ(0, peer_.ClientCount(KR_PEER_MARKET));
}

TEST_F(WireClientTest, PeerKilledAndRestartedLinkComesBackByItself) {
  auto api = Connect(KR_PEER_TRADE);
  const int port = peer_.Port(KR_PEER_TRADE);
  peer_.Stop();
  // A stopped server closes its clients without a word: the client learns it from the socket.
  ASSERT_TRUE(Recorder::Get().WaitFor([] {
    for (auto& s : Recorder::Get().statuses)
      if (s.newState == KR_LINKSTATE_NONE) return true;
    return false;
  }));
  KR_PeerConfig cfg = cfg_;
  cfg.tradePort = port;
  ASSERT_EQ(0, peer_.Start(cfg));
  ASSERT_TRUE(Recorder::Get().WaitFor(
      [] {
        auto& s = Recorder::Get().statuses;
        return !s.empty() && s.back().newState == KR_LINKSTATE_READY && s.size() >= 3;
      },
      20000));
  CKRStockReqFun0100 login = LoginRow("10000001", "123456");
  __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 110100, 1, sizeof login);
  __int64 id = api->OnReqData(&h, reinterpret_cast<char*>(&login), 1);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(WaitAnswers(id, 1));
  EXPECT_EQ(0, AnswersOf(id)[0].head.nResult);
}

TEST_F(WireClientTest, ThousandRequestsFromEightThreadsAreAnsweredExactlyOnce) {
  auto market = Connect(KR_PEER_MARKET);
  auto trade = Connect(KR_PEER_TRADE);
  std::vector<std::vector<__int64>> ids(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 125; ++i) {
        __int64 id;
        if ((i + t) % 2) {
          __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_MARKET, 10, 0, 0, nullptr, 1925);
          id = market->OnReqData(&h, nullptr, 0);
        } else {
          CKRServiceReqFun9997 v{t, i, 0, 0};
          __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof v);
          id = trade->OnReqData(&h, reinterpret_cast<char*>(&v), 1);
        }
        ids[t].push_back(id);
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<__int64> sent;
  for (auto& v : ids)
    for (__int64 id : v) {
      EXPECT_GT(id, 0);
      sent.insert(id);
    }
  ASSERT_EQ(1000u, sent.size());
  ASSERT_TRUE(Recorder::Get().WaitFor([] { return Recorder::Get().answers.size() >= 1000; }, 60000));
  std::map<__int64, int> seen;
  for (auto& a : Recorder::Get().Answers()) ++seen[a.head.nPackId];
  EXPECT_EQ(1000u, seen.size());
  for (auto& s : seen) {
    EXPECT_TRUE(sent.count(s.first));
    EXPECT_EQ(1, s.second) << s.first;
  }
  EXPECT_EQ(0, KR_CLTREQDATA_GetPendingCount());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Measurement, written to the test log: a 1-row trade request through compress, encrypt, send, the
// peer, the answer, decrypt, decode and delivery; beside a bare SocketLink echo and a plain blocking
// Winsock ping-pong of 16 bytes (the floor of a loopback round trip under this system) in the same run.
// ---------------------------------------------------------------------------------------------
namespace {

struct Echo {
  static CKR_SrvReqDataProcessIOCP*& Server() {
    static CKR_SrvReqDataProcessIOCP* s = nullptr;
    return s;
  }
  static int OnServerPacket(__int64 connId, char* data, int len, int service, __int64 packId, int, int, int,
                            int rawSize) {
    if (Server()) Server()->OnSendData_To(connId, data, len, rawSize, 0, 0, service, packId);
    return 0;
  }
  static std::mutex& Mx() {
    static std::mutex m;
    return m;
  }
  static std::condition_variable& Cv() {
    static std::condition_variable c;
    return c;
  }
  static long& Count() {
    static long n = 0;
    return n;
  }
  static int OnClientPacket(__int64, char*, int, int, __int64, int, int, int, int) {
    {
      std::lock_guard<std::mutex> lock(Mx());
      ++Count();
    }
    Cv().notify_all();
    return 0;
  }
  static bool WaitCount(long n) {
    std::unique_lock<std::mutex> lock(Mx());
    return Cv().wait_for(lock, std::chrono::seconds(60), [&] { return Count() >= n; });
  }
};

// Receive callback of the measured requests: notes when the answer reached it on the reader thread, then
// records it as every test does.
std::atomic<LONGLONG>& DeliveredAt() {
  static std::atomic<LONGLONG> t{0};
  return t;
}
int TimedRecv(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3, char* r4) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  DeliveredAt() = now.QuadPart;
  return Recorder::OnRecv(wnd, msg, head, r0, r1, r2, r3, r4);
}

double Micros(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart;
}

struct Figures {
  double median, p99, perSecond;
};

Figures Summarise(std::vector<double> rtt, double pipelinedMicros, int pipelined) {
  std::sort(rtt.begin(), rtt.end());
  Figures f;
  f.median = rtt[rtt.size() / 2];
  f.p99 = rtt[std::min(rtt.size() - 1, rtt.size() * 99 / 100)];
  f.perSecond = pipelined > 0 ? pipelined * 1e6 / pipelinedMicros : 0;
  return f;
}

bool Exchange(SOCKET s, char* p, int n, bool out) {
  while (n > 0) {
    const int k = out ? send(s, p, n, 0) : recv(s, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= k;
  }
  return true;
}

// Round trips of 16 bytes over two plain blocking loopback sockets with Nagle off: the measuring thread
// sends and waits for the echo that a second thread sends back. Trips are taken one at a time, so the
// measurement can interleave them with the other paths' trips.
class PlainPingPong {
public:
  PlainPingPong() {
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    if (bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(ls, 1) != 0 ||
        getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      closesocket(ls);
      return;
    }
    echo_ = std::thread([ls] {
      SOCKET s = accept(ls, nullptr, nullptr);
      closesocket(ls);
      if (s == INVALID_SOCKET) return;
      const BOOL one = TRUE;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
      char buf[16];
      while (Exchange(s, buf, sizeof buf, false) && Exchange(s, buf, sizeof buf, true)) {
      }
      closesocket(s);
    });
    c_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connect(c_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const BOOL one = TRUE;
      setsockopt(c_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
      ok_ = true;
    }
  }
  ~PlainPingPong() {
    if (c_ != INVALID_SOCKET) {
      shutdown(c_, SD_BOTH);
      closesocket(c_);
    }
    if (echo_.joinable()) echo_.join();
  }
  // One round trip in microseconds, or a negative value when the sockets failed.
  double Trip() {
    if (!ok_) return -1;
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    if (!Exchange(c_, buf_, sizeof buf_, true) || !Exchange(c_, buf_, sizeof buf_, false)) return -1;
    QueryPerformanceCounter(&t1);
    return Micros(t0, t1);
  }

private:
  SOCKET c_ = INVALID_SOCKET;
  std::thread echo_;
  bool ok_ = false;
  char buf_[16] = "ping-pong 16 B.";
};

}  // namespace

TEST_F(WireClientTest, MeasurementOfOneRowTradeRequestBesideBareEcho) {
  const int sequential = 2000, pipelined = 2000;
  auto trade = Connect(KR_PEER_TRADE);
  trade->KR_CLTREQDATA_SetRecvDataCallBackFun(&TimedRecv);
  CKRServiceReqFun9997 v{1, 2, 3, 4};

  // The bare echo: the same 16 bytes through SocketLink alone.
  CKR_SrvReqDataProcessIOCP server;
  Echo::Server() = &server;
  server.KR_SrvSetRecvDataCallBackFun(&Echo::OnServerPacket);
  CString text;
  int port = server.StartServer(text, "127.0.0.1", 0);
  ASSERT_GT(port, 0);
  CKR_CltReqDataProcessIOCP client;
  client.KR_CltSetRecvDataCallBackFun(&Echo::OnClientPacket);
  ASSERT_EQ(0, client.ConnectServer(text, "127.0.0.1", port));
  PlainPingPong plainLink;

  // The three paths take their trips in alternating blocks, so a change in the machine's speed during the
  // run weighs on all of them alike while each block runs back to back as a busy link does. rtt: from the
  // request call until the answer is in the receive callback (on the connection's reader thread); woken:
  // until this thread, waiting on the recorder, has it.
  struct Trips {
    std::vector<double> rtt, woken, echo, plain;
  };
  // Each pass starts with untimed trips of every path (first calls, first allocations, threads that have
  // not run for a while), then takes the timed ones.
  auto takeTrips = [&](Trips* t) {
    const int blocks = 10, warmUp = 20;
    for (int block = -1; block < blocks; ++block) {
      const int trips = block < 0 ? warmUp : sequential / blocks;
      const bool timed = block >= 0;
      for (int i = 0; i < trips; ++i) {
        const size_t before = Recorder::Get().AnswerCount();
        __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof v);
        LARGE_INTEGER a, b, d;
        QueryPerformanceCounter(&a);
        ASSERT_GT(trade->OnReqData(&h, reinterpret_cast<char*>(&v), 1), 0);
        ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() > before; }));
        QueryPerformanceCounter(&b);
        d.QuadPart = DeliveredAt();
        if (!timed) continue;
        t->rtt.push_back(Micros(a, d));
        t->woken.push_back(Micros(a, b));
      }
      for (int i = 0; i < trips; ++i) {
        const long n = Echo::Count();
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ASSERT_GT(client.OnSendData_Ext(reinterpret_cast<char*>(&v), sizeof v, sizeof v, 0, 0, KR_SERVICE_TRADE),
                  0);
        ASSERT_TRUE(Echo::WaitCount(n + 1));
        QueryPerformanceCounter(&b);
        if (timed) t->echo.push_back(Micros(a, b));
      }
      for (int i = 0; i < trips; ++i) {
        const double plainTrip = plainLink.Trip();
        ASSERT_GE(plainTrip, 0) << "the plain ping-pong's sockets";
        if (timed) t->plain.push_back(plainTrip);
      }
    }
  };
  Trips trips;
  takeTrips(&trips);
  if (HasFatalFailure()) return;

  // The same trips with every thread of this process (the client, the peer and the ping-pong) kept on two
  // cores. On a virtual machine a thread woken on another core can wait for that core for milliseconds;
  // this pass shows the round trip without that cost, beside the ping-pong under the same condition.
  Trips kept;
  DWORD_PTR processMask = 0, systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
    DWORD_PTR two = 0;
    int bits = 0;
    for (int i = 0; i < 64 && bits < 2; ++i) {
      const DWORD_PTR bit = static_cast<DWORD_PTR>(1) << i;
      if (processMask & bit) {
        two |= bit;
        ++bits;
      }
    }
    if (bits == 2 && SetProcessAffinityMask(GetCurrentProcess(), two)) {
      takeTrips(&kept);
      SetProcessAffinityMask(GetCurrentProcess(), processMask);
      if (HasFatalFailure()) return;
    }
  }
  Figures wake = Summarise(trips.woken, 0, 0);

  size_t base = Recorder::Get().AnswerCount();
  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  for (int i = 0; i < pipelined; ++i) {
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, 999997, 1, sizeof v);
    ASSERT_GT(trade->OnReqData(&h, reinterpret_cast<char*>(&v), 1), 0);
  }
  ASSERT_TRUE(Recorder::Get().WaitFor([&] { return Recorder::Get().answers.size() >= base + pipelined; }, 60000));
  QueryPerformanceCounter(&b);
  Figures full = Summarise(trips.rtt, Micros(a, b), pipelined);

  const long n0 = Echo::Count();
  QueryPerformanceCounter(&a);
  for (int i = 0; i < pipelined; ++i)
    ASSERT_GT(client.OnSendData_Ext(reinterpret_cast<char*>(&v), sizeof v, sizeof v, 0, 0, KR_SERVICE_TRADE), 0);
  ASSERT_TRUE(Echo::WaitCount(n0 + pipelined));
  QueryPerformanceCounter(&b);
  Figures bare = Summarise(trips.echo, Micros(a, b), pipelined);
  server.StopServer();
  Echo::Server() = nullptr;
  Figures plain = Summarise(trips.plain, 0, 0);

  std::printf("measure: 1-row trade request, full path: median %.0f us, p99 %.0f us, %.0f requests/s pipelined\n",
              full.median, full.p99, full.perSecond);
  std::printf("measure:   the same, until the waiting thread has it: median %.0f us, p99 %.0f us\n", wake.median,
              wake.p99);
  std::printf("measure: bare SocketLink echo:            median %.0f us, p99 %.0f us, %.0f packets/s pipelined\n",
              bare.median, bare.p99, bare.perSecond);
  std::printf("measure: plain blocking Winsock ping-pong: median %.0f us, p99 %.0f us (16 bytes)\n", plain.median,
              plain.p99);
  std::printf("measure: full path / ping-pong median: %.2f\n", full.median / plain.median);
  if (!kept.rtt.empty()) {
    Figures keptFull = Summarise(kept.rtt, 0, 0), keptWake = Summarise(kept.woken, 0, 0),
            keptEcho = Summarise(kept.echo, 0, 0), keptPlain = Summarise(kept.plain, 0, 0);
    std::printf("measure: kept on two cores: full path median %.0f us, p99 %.0f us; until the waiting thread has it"
                " median %.0f us, p99 %.0f us\n",
                keptFull.median, keptFull.p99, keptWake.median, keptWake.p99);
    std::printf("measure: kept on two cores: bare SocketLink echo median %.0f us, p99 %.0f us; plain ping-pong median"
                " %.0f us, p99 %.0f us\n",
                keptEcho.median, keptEcho.p99, keptPlain.median, keptPlain.p99);
    std::printf("measure: kept on two cores: full path / ping-pong median: %.2f\n", keptFull.median / keptPlain.median);
    RecordProperty("kept_full_median_us", static_cast<int>(keptFull.median));
    RecordProperty("kept_full_p99_us", static_cast<int>(keptFull.p99));
    RecordProperty("kept_pingpong_median_us", static_cast<int>(keptPlain.median));
    RecordProperty("kept_pingpong_p99_us", static_cast<int>(keptPlain.p99));
  } else {
    std::printf("measure: kept on two cores: not taken (fewer than two cores for this process)\n");
  }
  RecordProperty("full_median_us", static_cast<int>(full.median));
  RecordProperty("full_p99_us", static_cast<int>(full.p99));
  RecordProperty("full_per_second", static_cast<int>(full.perSecond));
  RecordProperty("full_woken_median_us", static_cast<int>(wake.median));
  RecordProperty("full_woken_p99_us", static_cast<int>(wake.p99));
  RecordProperty("echo_median_us", static_cast<int>(bare.median));
  RecordProperty("echo_p99_us", static_cast<int>(bare.p99));
  RecordProperty("echo_per_second", static_cast<int>(bare.perSecond));
  RecordProperty("pingpong_median_us", static_cast<int>(plain.median));
  RecordProperty("pingpong_p99_us", static_cast<int>(plain.p99));
}
