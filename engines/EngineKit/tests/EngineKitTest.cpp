// The engine kit: its unbound forms, the buffer contract helpers, and the fakes' contract (what later
// engines rely on when they test against them).
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <vector>

#include "KrAnswerSink.h"
#include "KrEngineFakes.h"
#include "KrEngineKit.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrWindowTest.h"

namespace {

// Drives the engine kit through the call table behind KR_Kit(): with nothing bound, with one call
// bound, and with the fakes installed. That binding is shared state, so the tests that call
// through it bind or install first, and TearDown puts the unbound table back for the next test.
// Row calls may replace the caller's buffer and set its count, and the test then releases the
// buffer with delete[]. Pipe requests take a longer path: a send returns an id, an answer head
// arrives as a window message, and the rows are fetched afterwards by that id.
class EngineKitTest : public KrWindowTest {
 protected:
  void TearDown() override {
    KR_BindEngineKit(KR_UnboundEngineCalls());
    KrWindowTest::TearDown();
  }
};

TEST_F(EngineKitTest, UnboundCallsFailWithoutTouchingBuffersAndTheRiskCheckRefuses) {
  KR_BindEngineKit(KR_UnboundEngineCalls());
  // A made-up address that must never be read, written or freed. Together with the count of 77 it
  // shows that a failing call leaves both arguments as they were.
  char* rows = reinterpret_cast<char*>(0x1234);
  int count = 77;
  EXPECT_EQ(-1, KR_Kit().RADorivuGetMaintianData(1, 1104, rows, count, 0, nullptr, 0, 0));
  EXPECT_EQ(-1, KR_Kit().ZIVeravGetMaintianData(1, 140302, rows, count, 0));
  EXPECT_EQ(-1, KR_Kit().GetAns(140200, 1, rows, count, 0, 0, 5));
  void* limits = rows;
  EXPECT_EQ(-1, KR_Kit().GetWindContTrade(limits, count, 0));
  EXPECT_EQ(static_cast<void*>(rows), limits);
  EXPECT_EQ(reinterpret_cast<char*>(0x1234), rows);
  EXPECT_EQ(77, count);
  char row[338] = {};
  EXPECT_EQ(-1, KR_Kit().SendRequest(nullptr, 140200, 1825, 1, row, 1, nullptr, 0, nullptr, 0));
  char basic[220] = {};
  char msg[256] = {};
  // Here 0 means refused, unlike the -1 of the other unbound calls, so an unbound risk check
  // cannot let an order through.
  EXPECT_EQ(0, KR_Kit().JudgeRiskControl(basic, 1, 1, msg, sizeof msg, 10000, 0));
  EXPECT_NE('\0', msg[0]) << "a refusal always says why";
  // Filled without a terminator, so the zero found in the last byte must have been written by the
  // call within the given size.
  char tiny[4] = {'x', 'x', 'x', 'x'};
  KR_Kit().JudgeRiskControl(basic, 1, 1, tiny, sizeof tiny, 0, 0);
  EXPECT_EQ('\0', tiny[3]);

  // A partial binding keeps the unbound forms of the rest.
  KR_EngineCalls c = {};
  c.GetDefaultParam = [](void*&, int& n, int) { return n = 3, 0; };
  KR_BindEngineKit(c);
  void* p = nullptr;
  int n = 0;
  EXPECT_EQ(0, KR_Kit().GetDefaultParam(p, n, 0));
  EXPECT_EQ(3, n);
  // This member is null in c, yet the call still answers -1 instead of jumping through a null
  // pointer.
  EXPECT_EQ(-1, KR_Kit().ZIVeravSendReqData(1, row, row));
}

TEST_F(EngineKitTest, CopyRowsReusesABufferThatHoldsTheRowsElseReplacesIt) {
  const char src[6] = {1, 2, 3, 4, 5, 6};
  char* buf = nullptr;
  int count = -1;
  KR_KitCopyRows(buf, count, 0, src, 3, 2);
  ASSERT_NE(nullptr, buf);
  EXPECT_EQ(3, count);
  EXPECT_EQ(0, std::memcmp(buf, src, 6));
  char* first = buf;
  // The third argument is bytes held, not rows: 2 rows of 2 need 4 of the 6 bytes. Copying starts
  // at src + 2, so the first byte becomes 3.
  KR_KitCopyRows(buf, count, 6, src + 2, 2, 2);
  EXPECT_EQ(first, buf) << "6 bytes held hold 2 rows of 2";
  EXPECT_EQ(2, count);
  EXPECT_EQ(3, buf[0]);
  // 2 bytes held do not hold 3 rows: a new buffer of 6 (told apart by its allocated size).
  delete[] buf;
  // The held size passed next must be the true size of this block, since a larger figure would let
  // the copy run past its end.
  buf = new char[2];
  KR_KitCopyRows(buf, count, 2, src, 3, 2);
  EXPECT_GE(_msize(buf), 6u);
  EXPECT_EQ(0, std::memcmp(buf, src, 6));
  KR_KitCopyRows(buf, count, 6, src, 0, 2);
  EXPECT_EQ(0, count);
  delete[] buf;
}

TEST_F(EngineKitTest, FakesHandOutRowsByKeyAndKeepTheLayersContract) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.Install();
  f.AddMarketServer(4, 10213);
  char rows[3][20] = {"10000001", "10000002", "10000003"};
  f.SetMarketRows(4, 1104, rows, 3, 20);
  char keys[2][76] = {};
  // The keys are in the reverse order of the rows, which shows that results follow the order of
  // the keys.
  std::strcpy(keys[0], "10000003");
  std::strcpy(keys[1], "10000001");
  char* buf = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_Kit().RADorivuGetMaintianData(4, 1104, buf, count, 0, keys[0], 2, 0));
  ASSERT_EQ(2, count);
  EXPECT_STREQ("10000003", buf);
  EXPECT_STREQ("10000001", buf + 20);
  char* held = buf;
  // 40 bytes are the two 20-byte rows from the call before, so one row fits and the buffer stays.
  ASSERT_EQ(0, KR_Kit().RADorivuGetMaintianData(4, 1104, buf, count, 40, keys[1], 1, 0));
  EXPECT_EQ(held, buf);
  EXPECT_EQ(1, count);
  f.FailNext(KR_FAKE_MARKET_ROWS, -1);
  EXPECT_EQ(-1, KR_Kit().RADorivuGetMaintianData(4, 1104, buf, count, 40, nullptr, 0, 0));
  EXPECT_EQ(held, buf);
  EXPECT_EQ(1, count);
  EXPECT_EQ(-1, KR_Kit().RADorivuGetMaintianData(5, 1104, buf, count, 40, nullptr, 0, 0));
  // Two successes, the forced failure and the unknown server 5 make 4: failed calls are counted
  // too.
  EXPECT_EQ(4, f.CallCount(KR_FAKE_MARKET_ROWS));
  delete[] buf;

  // A key gives every row it holds, in row order (indicator rows: several per option, named at 20).
  char ind[4][92] = {};
  const char* names[4] = {"10000001", "10000002", "10000001", "10000001"};
  for (int i = 0; i < 4; ++i) {
    std::strcpy(ind[i] + 20, names[i]);
    // The row's index serves as a marker, so the rows handed back can be told apart although three
    // share a name.
    ind[i][80] = static_cast<char>(i);
  }
  f.SetMarketRows(4, 1105, ind, 4, 92);
  f.SetMarketKey(1105, 20, 0, 16);
  buf = nullptr;
  // The key 10000001 matches rows 0, 2 and 3, so one key yields three rows and the markers 0, 2
  // and 3.
  ASSERT_EQ(0, KR_Kit().RADorivuGetMaintianData(4, 1105, buf, count, 0, keys[1], 1, 0));
  ASSERT_EQ(3, count);
  EXPECT_EQ(0, buf[80]);
  EXPECT_EQ(2, buf[92 + 80]);
  EXPECT_EQ(3, buf[184 + 80]);
  delete[] buf;

  // Trade servers come with their own copies of login and shareholder rows.
  f.AddTradeServer(3, 10114, std::vector<char>(244, 'L'), std::vector<char>(2 * 119, 'H'));
  CKRZIVeravServerAccountInfo* acc = nullptr;
  int n = 0;
  ASSERT_EQ(0, KR_Kit().ZIVeravGetServerAccoutInfo(acc, n, 0));
  ASSERT_EQ(1, n);
  EXPECT_EQ(3, acc[0].nServerId);
  EXPECT_EQ(1, acc[0].nLoginCount);
  EXPECT_EQ(2, acc[0].nHolderCount);
  // Index 237 is the last byte of two 119-byte rows, so both were copied in full.
  EXPECT_EQ('H', acc[0].pHolderRows[237]);
  EXPECT_EQ(-1, KR_Kit().ZIVeravGetServerAccoutInfo(acc, n, 9));
  KR_KitFreeTradeAccounts(acc, n);
  EXPECT_EQ(nullptr, acc);
  EXPECT_EQ(0, n);
}

TEST_F(EngineKitTest, FakePipeRecordsSendsPostsAnswersAndDropsALinkOnce) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.Install();
  f.AddTradeServer(3, 10114, {}, {});
  KrAnswerSink sink(1825);
  ASSERT_TRUE(sink.Create());
  char row[338];
  std::memset(row, 'r', sizeof row);
  // Two requests stay open at once, so that one can be answered and the other lost with the link.
  const int id1 = KR_Kit().SendRequest(sink.GetSafeHwnd(), 140200, 1825, 3, row, 1, nullptr, 0, nullptr, 0);
  const int id2 = KR_Kit().SendRequest(sink.GetSafeHwnd(), 140200, 1825, 3, row, 1, nullptr, 0, nullptr, 0);
  EXPECT_GT(id1, 0);
  EXPECT_GT(id2, id1);
  EXPECT_EQ(-1, KR_Kit().SendRequest(sink.GetSafeHwnd(), 140200, 1825, 8, row, 1, nullptr, 0, nullptr, 0))
      << "no such server";
  // The refused send to server 8 is recorded as well, which makes three.
  ASSERT_TRUE(f.WaitPipeSends(3, 100));
  const auto sends = f.PipeSends();
  EXPECT_EQ(std::vector<char>(row, row + 338), sends[0].rows);

  char ans[2][210] = {};
  std::strcpy(ans[1] + 4, "拒绝");
  ASSERT_TRUE(f.AnswerPipe(id1, 0, "", ans, 2, 210));
  // The answer is posted to the sink's window, so nothing arrives until the message loop runs.
  ASSERT_TRUE(PumpUntil([&] { return sink.heads.size() == 1; }, 3000));
  EXPECT_EQ(id1, sink.heads[0].nPackId);
  EXPECT_EQ(140200, sink.heads[0].nFunNo);
  char* buf = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_Kit().GetAns(140200, 3, buf, count, 0, 0, id1));
  EXPECT_EQ(2, count);
  EXPECT_STREQ("拒绝", buf + 210 + 4);
  delete[] buf;

  f.DropTradeLink(3);  // only id2 is open
  ASSERT_TRUE(PumpUntil([&] { return sink.heads.size() == 2; }, 3000));
  EXPECT_EQ(id2, sink.heads[1].nPackId);
  EXPECT_EQ(KR_ANSRESULT_LINKLOST, sink.heads[1].nResult);
  EXPECT_EQ(-1, KR_Kit().SendRequest(sink.GetSafeHwnd(), 140200, 1825, 3, row, 1, nullptr, 0, nullptr, 0));
  f.RestoreTradeLink(3);
  EXPECT_GT(KR_Kit().SendRequest(sink.GetSafeHwnd(), 140200, 1825, 3, row, 1, nullptr, 0, nullptr, 0), id2);
  PumpFor(30);  // guards the check that the restored link brings no further answer
  // The request sent after the restore is still unanswered, so the heads remain the answer to id1
  // and the link loss of id2.
  EXPECT_EQ(2u, sink.heads.size());
  sink.DestroyWindow();
}

}  // namespace
