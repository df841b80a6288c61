// The kept queries on a recording transport with the clock in the test's hand: poll rules, request
// rows, answers, change tests and copy-out; and the account kinds: the companion stock server, the
// change of the login text and the login again after a reconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccountTestKit.h"
#include "KrAnsPack.h"
#include "KrReqDataApi.h"
#include "ToolBox.h"
#include "TradeQueries.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// Milliseconds handed to the queries through the tick hook. Time passes only when a test adds to
// it, which lets a test stand exactly one millisecond before a poll is due.
ULONGLONG g_queryNow = 0;
ULONGLONG QueryFakeTick() { return g_queryNow; }
// Day of the month in the fake date; changing it is how a test begins a new trading day for the
// fill queries.
WORD g_day = 13;
void FakeClock(SYSTEMTIME* t) {
  std::memset(t, 0, sizeof *t);
  t->wYear = 2026;
  t->wMonth = 12;
  t->wDay = g_day;
  t->wHour = 10;
}

// A login record with one row whose account block is recognisable.
struct Login {
  KR_struTradeLoginInfo info = {};
  std::vector<char> row = std::vector<char>(244, 0);
  Login() {
    // The first 220 bytes are the account block that requests copy. The letters repeat every 26
    // bytes, so byte 26 is 'A' again, and a block copied from a shifted offset would not compare
    // equal. The last 24 bytes stay zero.
    for (int i = 0; i < 220; ++i) row[i] = static_cast<char>('A' + i % 26);
    // Points into this object's own row. A copied Login would still point at the rows of the first
    // one, so the fixture keeps a single Login for all its queries.
    info.pLoginRows = row.data();
    info.nLoginCount = 1;
  }
};

// An answer as the transport would deliver it, with one item group. The pack holds pointers to the
// head and rows of this same object, so it has to stay alive and in place while OnAnswer reads it.
struct Answer {
  __KR_AnsHead_Normal head = {};
  std::vector<char> rows;
  KR_struAnsPack pack = {};
  Answer(int funNo, __int64 packId, int result, int n, int rowSize, const std::vector<char>& data = {}) {
    head.nHeadSize = 205;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = funNo;
    head.nPackId = packId;
    head.nResult = result;
    head.nItemGroups = 1;
    head.nItemCount[0] = n;
    head.nItemSize[0] = rowSize;
    // Without data the rows are n blocks of zeros: n = 2 with a row size of 98 gives 196 bytes.
    // With n = 0 nothing is stored and the item pointer becomes null.
    rows = data.empty() ? std::vector<char>(static_cast<size_t>(n) * rowSize, 0) : data;
    pack.pHead = &head;
    pack.pItems[0] = rows.empty() ? nullptr : rows.data();
  }
};

class TradeQueriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // High enough that a test can turn the clock back by 100,000 ms without going below zero.
    g_queryNow = 1000000;
    g_day = 13;
    prevTick_ = KRComBaseTool_SetTickHook(&QueryFakeTick);
    prevClock_ = KRComBaseTool_SetClockHook(&FakeClock);
    // The fast poll flag and the contract table are shared by all queries, not owned by one, so
    // what another test left there would change the intervals and names seen here.
    KR_SetFastPollFlag(0);
    KR_ContractTableClear();
  }
  void TearDown() override {
    KRComBaseTool_SetTickHook(prevTick_);
    KRComBaseTool_SetClockHook(prevClock_);
    KR_SetFastPollFlag(0);
    KR_SetSelfCalcSwitch(KRZIVERAV_OPTION, 0);
    KR_SetSelfCalcSwitch(KRZIVERAV_STOCK, 0);
    // Runs after the hooks and switches are back to normal and drops the servers that the tests of
    // the account kinds registered.
    KR_ResetAccountStore();
    KR_ContractTableClear();
  }
  // A query bound to the recording link.
  std::unique_ptr<CKR_DCTMQuery> Make(int funNo) {
    std::unique_ptr<CKR_DCTMQuery> q(static_cast<CKR_DCTMQuery*>(KR_NewTradeQuery(funNo)));
    // The id comes back as nAnsMsg in the heads of the requests, where RequestRowsAndHeads looks
    // for 7.
    q->SetServerId(7);
    q->Bind(&login_.info, &login_.info, &link_);
    return q;
  }
  // Polls once; true when a request went out.
  bool Poll(CKR_DCTMQuery* q, int mode = 0) {
    // Counts what was handed to the link, so a send that the link refuses also makes this return
    // true.
    const size_t before = link_.Sent().size();
    q->OnPoll(mode);
    return link_.Sent().size() > before;
  }
  // Id of the request sent last. An answer has to carry it to be matched with the pending request,
  // so it is read after the poll and before the next one.
  __int64 PackId(CKR_DCTMQuery* q) { return q->ReqHead().nPackId; }

  Login login_;
  RecordingLink link_;
  KR_TickHookFun prevTick_ = nullptr;
  KR_ClockHookFun prevClock_ = nullptr;
};

struct RuleCase {
  int funNo;
  int start;
  std::vector<int> after;  // the interval after each successive send
  int selfCalcKind;        // 0, or the kind switched on for this case
};

// Checks the interval before the first send and after each further one. The first poll of a new
// query goes out without waiting; each later one must be refused one millisecond early and
// accepted on time.
TEST_F(TradeQueriesTest, EachQueryPollsByItsRule) {
  // Most intervals are fixed from the first send on, while some grow. 140302 starts at 3000 and
  // gains 250 with each send until the eighth reaches 5000, where it stays. With its
  // self-calculation switch on, the same query goes straight to 300000.
  const RuleCase cases[] = {
      {140306, 250, {250, 250, 250}, 0},
      {140304, 250, {250, 250, 250}, 0},
      {140303, 250, {15000, 15000}, 0},
      {140122, 250, {250}, 0},
      {140505, 250, {15000}, 0},
      {140302, 3000, {3250, 3500, 3750, 4000, 4250, 4500, 4750, 5000, 5000}, 0},
      {140302, 3000, {300000, 300000}, KRZIVERAV_OPTION},
      {140301, 250, {5000, 5000}, 0},
      {110306, 250, {250, 250}, 0},
      {110304, 250, {250, 250}, 0},
      {110303, 15000, {15000, 15000}, 0},
      {110303, 15000, {300000}, KRZIVERAV_STOCK},
      {110302, 250, {500, 750, 1000}, 0},
      {110302, 250, {300000}, KRZIVERAV_STOCK},
      {110301, 5000, {5000, 5000}, 0},
      {120301, 250, {10000, 10000}, 0},
      {120302, 6000, {15000, 15000}, 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.funNo);
    if (c.selfCalcKind) KR_SetSelfCalcSwitch(c.selfCalcKind, 1);
    auto q = Make(c.funNo);
    EXPECT_EQ(c.start, q->PollInterval());
    for (size_t i = 0; i < c.after.size(); ++i) {
      SCOPED_TRACE(i);
      // Read before the poll, because the send itself moves the interval on to the next value.
      const int interval = q->PollInterval();
      if (i > 0) {
        // For the second send of 140302 the clock moves 3249 ms, which is too early, and then 1 ms
        // more, which makes the 3250 due.
        g_queryNow += interval - 1;
        EXPECT_FALSE(Poll(q.get())) << "one millisecond early";
        g_queryNow += 1;
      }
      ASSERT_TRUE(Poll(q.get()));
      EXPECT_EQ(c.after[i], q->PollInterval());
      // A good answer with one row clears the pending request.
      Answer a(c.funNo, PackId(q.get()), 0, 1, q->Desc().rowSize);
      q->OnAnswer(&a.pack);
      EXPECT_EQ(0, q->PendingCount());
    }
    // The answers to the fill queries set the fast poll flag, and a flag or switch left on would
    // shorten or stretch the intervals of the next case.
    KR_SetSelfCalcSwitch(KRZIVERAV_OPTION, 0);
    KR_SetSelfCalcSwitch(KRZIVERAV_STOCK, 0);
    KR_SetFastPollFlag(0);
    KR_ContractTableClear();
  }
}

TEST_F(TradeQueriesTest, PendingRequestsSubscriptionsAndTheClock) {
  // Nothing is sent before the query is bound.
  std::unique_ptr<CKR_DCTMQuery> unbound(static_cast<CKR_DCTMQuery*>(KR_NewTradeQuery(140304)));
  unbound->AddWindow(reinterpret_cast<HWND>(0x1234));
  EXPECT_TRUE(link_.Sent().empty());
  EXPECT_EQ(0, unbound->Notices()) << "a window subscribed before the login only waits";

  auto q = Make(140304);
  ASSERT_TRUE(Poll(q.get()));
  // The interval of 250 ms is long past here, so only the pending request can be holding the poll
  // back.
  g_queryNow += 9999;
  EXPECT_FALSE(Poll(q.get())) << "a request is pending";
  g_queryNow += 1;
  EXPECT_TRUE(Poll(q.get())) << "10 s after the send the pending request is forgotten";

  // A clock that went back is not due.
  const ULONGLONG last = g_queryNow;
  auto back = Make(140304);
  ASSERT_TRUE(Poll(back.get()));
  Answer a(140304, PackId(back.get()), 0, 0, 464);
  back->OnAnswer(&a.pack);
  // The send time now lies in the future. An unsigned difference would wrap to a huge elapsed time
  // and look due, which is why this case has its own check.
  g_queryNow = last - 100000;
  EXPECT_FALSE(Poll(back.get()));
  g_queryNow = last;

  // A subscription to the orders sends at once, pending or not; the cancellable orders wait.
  auto orders = Make(140303);
  ASSERT_TRUE(Poll(orders.get()));
  const size_t sent = link_.Sent().size();
  // The clock has not moved and the first request is still open, so neither the interval nor the
  // pending check could have let these two sends through.
  orders->AddWindow(reinterpret_cast<HWND>(0x1234));
  orders->AddWindow(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(sent + 2, link_.Sent().size());
  EXPECT_EQ(2, orders->Notices()) << "each subscription tells the windows";
  EXPECT_TRUE(orders->Windows().empty()) << "a handle that is no window is dropped when told";
  auto cancels = Make(140304);
  ASSERT_TRUE(Poll(cancels.get()));
  cancels->AddWindow(reinterpret_cast<HWND>(0x1234));
  // Of the three sends, two belong to the subscriptions above and the third is the first poll of
  // the cancellable orders; their AddWindow adds none.
  EXPECT_EQ(sent + 3, link_.Sent().size());

  // Settle: asked again while no rows came, due or not; once rows are held only when due.
  auto settle = Make(110301);
  ASSERT_TRUE(Poll(settle.get()));
  Answer refused(110301, PackId(settle.get()), -3, 0, 98);
  settle->OnAnswer(&refused.pack);
  EXPECT_TRUE(Poll(settle.get())) << "no rows yet";
  Answer rows(110301, PackId(settle.get()), 0, 1, 98);
  settle->OnAnswer(&rows.pack);
  // The refused answer and this one both came without the clock moving. The held row alone makes
  // the difference between asking again and waiting.
  EXPECT_FALSE(Poll(settle.get()));

  // A send the transport refuses changes nothing; the next poll tries again.
  auto funds = Make(110301);
  link_.sendResult = -1;
  EXPECT_TRUE(Poll(funds.get()));
  EXPECT_EQ(5000, funds->PollInterval());
  // The refused request must not stay pending, or the query would be blocked for the 10 s that an
  // unanswered request is waited for.
  EXPECT_EQ(0, funds->PendingCount());
  link_.sendResult = 0x100000007;
}

// With the flag set, a query that looks at it falls back to 250 even on a poll that sends nothing.
// A query that ignores it keeps the 9999 given below.
TEST_F(TradeQueriesTest, TheFastPollFlagPerQuery) {
  struct Case {
    int funNo;
    int expect;  // interval after a poll that is not due with the flag set (9999 when not looked at)
  } cases[] = {{140306, 250}, {140304, 250}, {140303, 9999}, {140302, 250}, {140301, 9999},
               {110306, 250}, {110304, 250}, {110303, 9999}, {110302, 250}, {110301, 9999},
               {120301, 250}, {120302, 9999}, {140505, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funNo);
    auto q = Make(c.funNo);
    ASSERT_TRUE(Poll(q.get()));
    Answer a(c.funNo, PackId(q.get()), 0, 1, q->Desc().rowSize);
    q->OnAnswer(&a.pack);
    // An interval no case uses, and far from due because the clock stands still. A 250 afterwards
    // can then only come from the flag.
    q->SetPollInterval(9999);
    // Set after the answer and again for each case, since a fill query clears it during its poll
    // and the other queries leave it on.
    KR_SetFastPollFlag(1);
    EXPECT_FALSE(Poll(q.get()));
    EXPECT_EQ(c.expect, q->PollInterval());
    const bool fills = c.funNo == 140306 || c.funNo == 110306;
    // The last expectation of a case also tells who uses the flag up: after 140306 or 110306 it
    // reads 0, after any other query still 1.
    EXPECT_EQ(fills ? 0 : 1, KR_GetFastPollFlag()) << "only the fill queries clear the flag";
  }
}

TEST_F(TradeQueriesTest, EveryTradeActionBringsEveryQueryOfTheServerTo250) {
  // The last number, 140100, is the counterexample: it goes through the same send path but must
  // leave both the intervals and the flag alone.
  const int funs[] = {110200, 110201, 120200, 120202, 130200, 130201, 140200, 140201, 140100};
  for (int funNo : funs) {
    SCOPED_TRACE(funNo);
    auto link = new RecordingLink();
    auto server = std::make_shared<CTradeServeOption>(KR_NextServerId(), link);
    CKRZIVeravServerInfo site = Entry("127.0.0.1", 1);
    ASSERT_EQ(0, server->OnConnectServer(KRZIVERAV_OPTION, &site, 1, 1));
    for (int f : {140306, 140304, 140302, 140303, 140301, 140122}) {
      ASSERT_NE(nullptr, server->Query(f));
      // Marks each query with a value its own rule would not give, so that a reset to 250 is
      // visible for all six.
      server->Query(f)->SetPollInterval(9999);
    }
    // The previous round left the flag at 1; without this the check for 140100 would fail because
    // of the action before it.
    KR_SetFastPollFlag(0);
    __KR_ReqHead_Normal head = {};
    head.nHeadSize = 101;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = funNo;
    char body[400] = {};
    SendTradeRequest(server.get(), reinterpret_cast<char*>(&head), body);
    const bool action = funNo != 140100;
    for (int f : {140306, 140304, 140302, 140303, 140301, 140122}) EXPECT_EQ(action ? 250 : 9999, server->Query(f)->PollInterval());
    EXPECT_EQ(action ? 1 : 0, KR_GetFastPollFlag());
  }
}

TEST_F(TradeQueriesTest, EachKindMakesItsQueries) {
  struct Case {
    int kind;
    int selfCalc;
    std::vector<int> funs;
  } cases[] = {
      {KRZIVERAV_STOCK, 0, {110301, 110302, 110303, 110304, 110306}},
      {KRZIVERAV_CREDIT, 0, {110301, 110302, 110303, 110304, 110306, 120301, 120302}},
      {KRZIVERAV_OPTION, 0, {140122, 140301, 140302, 140303, 140304, 140306}},
      {KRZIVERAV_OPTION, 1, {140122, 140301, 140302, 140303, 140304, 140306, 140505}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.selfCalc);
    // Must be set before OnConnectServer makes the queries: 140505 exists only when the option
    // switch is on at that moment.
    KR_SetSelfCalcSwitch(c.kind, c.selfCalc);
    std::shared_ptr<CKR_ZIVeravServe> s;
    if (c.kind == KRZIVERAV_STOCK) s = std::make_shared<CTradeServeStock>(1, new RecordingLink());
    if (c.kind == KRZIVERAV_CREDIT) s = std::make_shared<CTradeServeCredit>(1, new RecordingLink());
    if (c.kind == KRZIVERAV_OPTION) s = std::make_shared<CTradeServeOption>(1, new RecordingLink());
    CKRZIVeravServerInfo site = Entry("127.0.0.1", 1);
    EXPECT_EQ(-1, s->OnConnectServer(c.kind, nullptr, 0, 0)) << "no list to connect to";
    ASSERT_EQ(0, s->OnConnectServer(c.kind, &site, 1, 1));
    std::vector<int> made;
    // Tries the whole range in rising order, so the found numbers come out sorted like the
    // expected list, and a query made by mistake would show up as an extra number.
    for (int f = 110000; f < 150000; ++f)
      if (s->Query(f)) made.push_back(f);
    EXPECT_EQ(c.funs, made);
    // The order matters here and is not numerical: the fills and the cancellable orders stand in
    // front, the funds at the end.
    const std::vector<int> own = c.kind == KRZIVERAV_STOCK ? std::vector<int>{110306, 110304, 110302, 110303, 110301}
                                                           : std::vector<int>{};
    EXPECT_EQ(own, s->AutoList()) << "only the stock kind keeps a list of its own";
    KR_SetSelfCalcSwitch(c.kind, 0);
  }
}

struct RowCase {
  int funNo;
  int size;
  int at;      // a marker byte
  char value;
  int intAt;   // an int32 field (-1 none)
  int intValue;
};

// Each request row is the 220-byte account block followed by the fields of the function. For
// 140301 these are an int32 of 5 at 220 to 223 and the marker at 224, which makes 225 bytes.
TEST_F(TradeQueriesTest, RequestRowsAndHeads) {
  const RowCase cases[] = {
      {140306, 353, 308, '1', -1, 0}, {140304, 353, 308, '0', -1, 0}, {140303, 353, 308, '0', -1, 0},
      {140122, 314, 269, '0', -1, 0}, {140505, 306, 261, '0', -1, 0}, {140302, 306, 261, '0', -1, 0},
      {140301, 225, 224, '0', 220, 5}, {110306, 337, 292, '1', -1, 0}, {110304, 337, 292, '0', -1, 0},
      {110303, 337, 292, '0', -1, 0}, {110302, 313, 268, '0', -1, 0}, {110301, 225, 224, '0', 220, 5},
      {120301, 297, 252, '0', -1, 0}, {120302, 225, 224, '0', 220, 5},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.funNo);
    auto q = Make(c.funNo);
    ASSERT_TRUE(Poll(q.get()));
    const __KR_ReqHead_Normal& h = q->ReqHead();
    EXPECT_EQ(101, h.nHeadSize);
    EXPECT_EQ(KR_SERVICE_TRADE, h.nServiceType);
    EXPECT_EQ(c.funNo, h.nFunNo);
    EXPECT_EQ(1, h.nItemGroups);
    EXPECT_EQ(1, h.nItemCount[0]);
    EXPECT_EQ(c.size, h.nItemSize[0]);
    // The 7 is the server id given in Make. Together with the empty window handle it sends the
    // answer to the server and not to a window.
    EXPECT_EQ(7, h.nAnsMsg) << "answers come back to the server";
    EXPECT_EQ(0, h.nWnd);
    EXPECT_EQ(KR_SERVICE_TRADE, h.nReqClass);
    const std::vector<char>& row = q->ReqBody();
    ASSERT_EQ(static_cast<size_t>(c.size), row.size());
    EXPECT_EQ(0, std::memcmp(row.data(), login_.row.data(), 220)) << "the account block";
    EXPECT_EQ(c.value, row[c.at]);
    // A case without an int field reads at 220 instead and expects 0. No marker byte lies in 220
    // to 223, so that read cannot hit one.
    EXPECT_EQ(c.intAt < 0 ? 0 : c.intValue, KR_ReadInt32At(row.data(), c.intAt < 0 ? 220 : c.intAt));
    // Every other byte behind the block is zero.
    int nonZero = 0;
    // Skips the marker and the four bytes of the int field, which were checked above. Any other
    // byte set behind the block means a field written at a wrong offset.
    for (int i = 220; i < c.size; ++i)
      if (row[i] && i != c.at && (c.intAt < 0 || i < c.intAt || i >= c.intAt + 4)) ++nonZero;
    EXPECT_EQ(0, nonZero);
  }
}

// A fill row with a key and a position string.
std::vector<char> OptionFill(const char* fillNo, const char* position, long long qty = 1) {
  // Starting from zeros ends every string and makes two rows with the same arguments equal byte
  // for byte. The row is then copied out as raw bytes, the form in which an answer carries it.
  CKROptionAnsFun0306 r = {};
  std::strcpy(r.szContractCode, "10000009");
  r.nMarket = 12;
  std::strcpy(r.szOrderNo, "O1");
  std::strcpy(r.szFillNo, fillNo);
  std::strcpy(r.szPosition, position);
  r.llFilledQty = qty;
  const char* p = reinterpret_cast<const char*>(&r);
  return std::vector<char>(p, p + sizeof r);
}
std::vector<char> StockFill(const char* orderNo, const char* position) {
  CKRStockAnsFun0306 r = {};
  std::strcpy(r.szSecCode, "600000");
  r.nMarket = 1;
  std::strcpy(r.szOrderNo, orderNo);
  std::strcpy(r.szPosition, position);
  const char* p = reinterpret_cast<const char*>(&r);
  return std::vector<char>(p, p + sizeof r);
}
// Puts the rows one behind the other without gaps, so row i of an answer starts at i times the row
// size. The order counts, because the position string is taken from the last row.
std::vector<char> Join(std::initializer_list<std::vector<char>> parts) {
  std::vector<char> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Follows one fill query through five answers and a change of day. The row count tells what was
// appended, the notice count whether windows were told, and the position string where the next
// request continues.
TEST_F(TradeQueriesTest, FillsAppendDropRepeatsAndFollowThePositionString) {
  // The second answer repeats the first fill and ends with a row whose position begins with KRCD_.
  // From such a row the position is not taken over: the option query keeps "P1" and the stock
  // query goes back to an empty string.
  struct Case {
    int funNo;
    int rowSize;
    int posAt;  // in the request
    std::vector<char> first, second;
    std::string positionAfterLocal;  // after a last row made locally
  } cases[] = {
      {140306, 424, 313, Join({OptionFill("F1", "P1")}), Join({OptionFill("F1", "P1"), OptionFill("F2", "KRCD_1")}), "P1"},
      {110306, 342, 297, Join({StockFill("O1", "P1")}), Join({StockFill("O1", "P1"), StockFill("O2", "KRCD_1")}), ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.funNo);
    // The case before ended on the 14th. The query made below has to start on the 13th so that the
    // change of day at the end is a real change.
    g_day = 13;
    auto q = Make(c.funNo);
    CKR_DCTMFillQuery* f = static_cast<CKR_DCTMFillQuery*>(q.get());
    ASSERT_TRUE(Poll(q.get()));
    // An answer whose pack id is not pending is ignored, its head kept.
    Answer stray(c.funNo, 99, 0, 1, c.rowSize, c.first);
    q->OnAnswer(&stray.pack);
    EXPECT_EQ(0, q->RowCount());
    Answer a(c.funNo, PackId(q.get()), 0, 1, c.rowSize, c.first);
    q->OnAnswer(&a.pack);
    EXPECT_EQ(1, q->RowCount());
    EXPECT_EQ("P1", f->Position());
    EXPECT_EQ(1, q->Notices());
    EXPECT_EQ(1, KR_GetFastPollFlag());
    g_queryNow += 250;
    ASSERT_TRUE(Poll(q.get()));
    // The position learnt from the first answer goes out in the next request at the offset of the
    // case, 313 for options and 297 for stocks.
    EXPECT_EQ(std::string("P1"), std::string(q->ReqBody().data() + c.posAt));
    Answer b(c.funNo, PackId(q.get()), 0, 2, c.rowSize, c.second);
    q->OnAnswer(&b.pack);
    EXPECT_EQ(2, q->RowCount()) << "the repeated fill is dropped";
    EXPECT_EQ(c.positionAfterLocal, f->Position());
    // The same answer again: nothing new, no notice.
    g_queryNow += 250;
    ASSERT_TRUE(Poll(q.get()));
    Answer b2(c.funNo, PackId(q.get()), 0, 2, c.rowSize, c.second);
    q->OnAnswer(&b2.pack);
    EXPECT_EQ(2, q->RowCount());
    // The two notices are those of the first two answers; an answer made up of repeats adds none.
    EXPECT_EQ(2, q->Notices());
    // Twins inside one answer are both kept.
    g_queryNow += 250;
    ASSERT_TRUE(Poll(q.get()));
    std::vector<char> twins = c.funNo == 140306 ? Join({OptionFill("F9", "P9"), OptionFill("F9", "P9")})
                                                : Join({StockFill("O9", "P9"), StockFill("O9", "P9")});
    Answer t(c.funNo, PackId(q.get()), 0, 2, c.rowSize, twins);
    q->OnAnswer(&t.pack);
    // Rows are compared with those held before the answer, not with each other. F9 or O9 was not
    // held yet, so both twins are new and 2 becomes 4.
    EXPECT_EQ(4, q->RowCount());
    // A new day asks for every fill again.
    g_day = 14;
    g_queryNow += 250;
    ASSERT_TRUE(Poll(q.get()));
    // The empty position is what makes the request start from the beginning; the old one would
    // leave out the fills before it.
    EXPECT_EQ(std::string(), std::string(q->ReqBody().data() + c.posAt));
  }
}

// Tells whether a query takes rows only from an answer to its pending request. Where this is
// false, an answer with an unknown pack id replaces the rows as well.
struct AnswerCase {
  int funNo;
  bool pendingRequired;
};

TEST_F(TradeQueriesTest, ReplacedRowsByPendingIdAndResultCode) {
  const AnswerCase cases[] = {{140304, true},  {140303, true},  {140302, false}, {140301, false}, {110304, true},
                              {110303, false}, {110302, false}, {110301, true},  {120301, true},  {120302, true}};
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.funNo);
    auto q = Make(c.funNo);
    const int size = q->Desc().rowSize;
    ASSERT_TRUE(Poll(q.get()));
    // Three rows here and two in the good answer below, so the row count alone shows which answer
    // the query holds.
    Answer stray(c.funNo, 12345, 0, 3, size, std::vector<char>(3 * size, 1));
    q->OnAnswer(&stray.pack);
    EXPECT_EQ(c.pendingRequired ? 0 : 3, q->RowCount());
    __KR_AnsHead_Normal seen = {};
    char* buf = nullptr;
    int n = 0;
    // Length 0 says that buf has no usable room, so the same variable can be passed again later
    // and is freed once at the end of the case.
    q->GetAnsData(&seen, 0, buf, n, 0);
    EXPECT_EQ(12345, seen.nPackId) << "the head is kept either way";
    Answer good(c.funNo, PackId(q.get()), 0, 2, size, std::vector<char>(2 * size, 2));
    q->OnAnswer(&good.pack);
    EXPECT_EQ(2, q->RowCount());
    // As long as the longest interval in the rule table, so the poll below is due for each of
    // these queries.
    g_queryNow += 300000;
    ASSERT_TRUE(Poll(q.get()));
    Answer error(c.funNo, PackId(q.get()), -5, 0, size);
    q->OnAnswer(&error.pack);
    EXPECT_EQ(2, q->RowCount()) << "an error answer keeps the rows";
    q->GetAnsData(&seen, 0, buf, n, 0);
    EXPECT_EQ(-5, seen.nResult) << "the window sees the error";
    delete[] buf;
  }
}

// Two answers that differ in one field only: a second notice means that the query compares this
// field, none means that it ignores it. A new column that windows show needs a line here as well
// as in the comparison.
TEST_F(TradeQueriesTest, ChangeTestsLookAtTheirFields) {
  struct Case {
    int funNo;
    int offset;
    int size;
    bool announced;
    // Used by the last case. Bytes 4 to 19 are 'A' in both answers and the change lies in 20 to
    // 27, so a comparison that stopped after 16 bytes of the code would see no difference.
    int keepAt = 0, keepSize = 0;  // bytes set alike in both answers
  } cases[] = {
      // Every field a window shows is compared (the total and the market value of the holdings, the status,
      // cancelled quantity and remark of the orders among them); the position string, shown nowhere, is not.
      {140302, 255, 8, true},  {140302, 239, 8, true},  {140302, 343, 8, true},  {140302, 188, 8, false},
      {110302, 173, 8, true},  {110302, 213, 8, true},  {110302, 149, 8, true},  {110302, 108, 8, false},
      {110303, 253, 1, true},  {110303, 302, 8, true},  {110303, 140, 8, false}, {110304, 253, 1, true},
      {110304, 302, 8, true},  {110304, 294, 8, true},  {110304, 180, 8, true},  {140303, 333, 1, true},
      {140303, 384, 8, true},  {140304, 333, 1, true},  {140304, 384, 8, true},  {140303, 400, 8, true},
      {140303, 220, 8, false}, {140303, 368, 8, true},  {140301, 82, 8, true},   {140301, 100, 8, true},
      {120301, 92, 8, true},   {120301, 52, 8, false},  {120302, 129, 8, true},  {120302, 140, 8, true},
      {120301, 20, 8, true, 4, 16},  // codes alike in their first 16 bytes: the whole 24-byte code counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.funNo << " at " << c.offset);
    auto q = Make(c.funNo);
    const int size = q->Desc().rowSize;
    std::vector<char> rows(static_cast<size_t>(size), 0);
    std::memset(rows.data() + c.keepAt, 'A', static_cast<size_t>(c.keepSize));
    ASSERT_TRUE(Poll(q.get()));
    Answer a(c.funNo, PackId(q.get()), 0, 1, size, rows);
    q->OnAnswer(&a.pack);
    const long before = q->Notices();
    EXPECT_EQ(1, before) << "the first rows are news";
    // Overwrites only the tested field, which was zero in the first answer. The rest of the row
    // stays as it was, so a notice can have no other cause.
    std::memset(rows.data() + c.offset, 0x11, static_cast<size_t>(c.size));
    g_queryNow += 300000;
    ASSERT_TRUE(Poll(q.get()));
    Answer b(c.funNo, PackId(q.get()), 0, 1, size, rows);
    q->OnAnswer(&b.pack);
    EXPECT_EQ(c.announced ? before + 1 : before, q->Notices());
  }
}

// First the rule for replacing names on single rows, then the query that fills the table. A row is
// looked up by market and code, so the entry stored under 12 does not serve a row of market 11.
TEST_F(TradeQueriesTest, ContractNamesFromTheTable) {
  CKROptionAnsFun0122 c = {};
  c.nLeading = 12;
  std::strcpy(c.szContractCode, "10000001");
  std::strcpy(c.szContractName, "50ETF购3月2500");
  std::strcpy(c.szSecCode, "510050");
  KR_ContractTablePut(reinterpret_cast<const char*>(&c));
  // A name of up to five characters, such as ABCDE, is replaced in either mode. ABCDEF with its
  // six is replaced only if the underlying is empty and orUnderlyingEmpty is set. ABC would be
  // short enough, but its key is not in the table.
  struct Case {
    const char* what;
    int market;
    const char* name;
    const char* underlying;
    bool orUnderlyingEmpty;
    bool replaced;
  } cases[] = {
      {"short name", 12, "ABCDE", "X", false, true},
      {"short name, orders", 12, "ABCDE", "X", true, true},
      {"long name without underlying, cancellable orders", 12, "ABCDEF", "", false, false},
      {"long name without underlying, orders", 12, "ABCDEF", "", true, true},
      {"long name with underlying", 12, "ABCDEF", "X", true, false},
      {"Shenzhen key not in the table", 11, "ABC", "X", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CKROptionAnsFun0303 r = {};
    r.nMarket = k.market;
    std::strcpy(r.szContractCode, "10000001");
    std::strcpy(r.szContractName, k.name);
    std::strcpy(r.szSecCode, k.underlying);
    FillContractNames(reinterpret_cast<char*>(&r), 1, k.orUnderlyingEmpty);
    EXPECT_EQ(k.replaced ? std::string("50ETF购3月2500") : std::string(k.name), std::string(r.szContractName));
    EXPECT_EQ(k.replaced ? std::string("510050") : std::string(k.underlying), std::string(r.szSecCode));
  }
  // The contract query fills the table once and is then not asked again; a new one clears it.
  KR_ContractTableClear();
  auto q = Make(140122);
  ASSERT_TRUE(Poll(q.get()));
  // Both rows have the code "1" and differ only in the market, 12 and 11. Without the market in
  // the key the second would replace the first and the count would be 1.
  CKROptionAnsFun0122 rows[2] = {};
  rows[0].nLeading = 12;
  std::strcpy(rows[0].szContractCode, "1");
  rows[1].nLeading = 11;
  std::strcpy(rows[1].szContractCode, "1");
  const char* p = reinterpret_cast<const char*>(rows);
  Answer a(140122, PackId(q.get()), 0, 2, 285, std::vector<char>(p, p + sizeof rows));
  q->OnAnswer(&a.pack);
  EXPECT_EQ(2, KR_ContractTableCount()) << "SH1 and SZ1";
  // Far beyond the 250 ms of this query, so the poll is held back by the filled table and not by
  // the interval.
  g_queryNow += 100000;
  EXPECT_FALSE(Poll(q.get()));
  char* buf = nullptr;
  int n = 0;
  EXPECT_EQ(0, q->GetMaintainData(buf, n, 0));
  ASSERT_EQ(2, n);
  EXPECT_EQ(12, KR_ReadInt32At(buf, 0)) << "in key order: SH1, then SZ1";
  EXPECT_EQ(11, KR_ReadInt32At(buf, 285));
  delete[] buf;
  auto again = Make(140122);
  EXPECT_EQ(0, KR_ContractTableCount());
}

TEST_F(TradeQueriesTest, YesterdaysHoldingsAreAskedUntilOneGoodAnswer) {
  auto q = Make(140505);
  ASSERT_TRUE(Poll(q.get()));
  Answer bad(140505, PackId(q.get()), -1, 0, 311);
  q->OnAnswer(&bad.pack);
  g_queryNow += 15000;
  ASSERT_TRUE(Poll(q.get())) << "an error answer asks again";
  // Result 0 with no rows counts as a good answer: an account that held nothing yesterday must not
  // be asked about again and again.
  Answer good(140505, PackId(q.get()), 0, 0, 311);
  q->OnAnswer(&good.pack);
  g_queryNow += 1000000;
  EXPECT_FALSE(Poll(q.get()));
  char* buf = nullptr;
  // Not 0, so the check below proves that the call wrote the count. The return value is 0 too,
  // where a query that was never answered returns -1.
  int n = 5;
  EXPECT_EQ(0, q->GetMaintainData(buf, n, 0));
  EXPECT_EQ(0, n);
}

// Funds rows arrive with 98 bytes and are handed out with 138, the 40 added bytes being zero.
// Callers step through the buffer by 138, so the second row starts there and not at 98.
TEST_F(TradeQueriesTest, FundsRowsAndCopyOut) {
  auto q = Make(140301);
  ASSERT_TRUE(Poll(q.get()));
  Answer a(140301, PackId(q.get()), 0, 2, 98, std::vector<char>(2 * 98, 'x'));
  q->OnAnswer(&a.pack);
  char* buf = nullptr;
  int n = 0;
  ASSERT_EQ(0, q->GetMaintainData(buf, n, 0));
  ASSERT_EQ(2, n);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(std::string(98, 'x'), std::string(buf + r * 138, 98));
    EXPECT_EQ(std::string(40, '\0'), std::string(buf + r * 138 + 98, 40));
  }
  // A buffer large enough is reused and cleared behind the rows; a small one is replaced.
  char* held = buf;
  // Old content over the whole 276 bytes, so anything the next copy fails to overwrite or clear
  // would remain as 'z'.
  std::memset(held, 'z', 2 * 138);
  ASSERT_EQ(0, q->GetMaintainData(buf, n, 2 * 138));
  EXPECT_EQ(held, buf);
  EXPECT_EQ('x', buf[0]);
  // 100 bytes cannot hold the 276 needed, so the call replaces the buffer. From here on held must
  // not be used any more, only buf.
  ASSERT_EQ(0, q->GetMaintainData(buf, n, 100));
  ASSERT_EQ(2, n);
  EXPECT_EQ(std::string(98, 'x'), std::string(buf + 138, 98)) << "a new buffer (the small one freed)";
  delete[] buf;

  // Without rows: GetMaintainData says none; GetAnsData copies the head and leaves the count alone.
  auto empty = Make(110304);
  buf = nullptr;
  // The two calls treat the count differently when there are no rows, and the 9 makes that
  // visible: one sets it to 0, the other leaves it.
  n = 9;
  EXPECT_EQ(-1, empty->GetMaintainData(buf, n, 0));
  EXPECT_EQ(0, n);
  n = 9;
  __KR_AnsHead_Normal h = {};
  EXPECT_EQ(-1, empty->GetAnsData(&h, 0, buf, n, 0));
  EXPECT_EQ(9, n);
  EXPECT_EQ(205, h.nHeadSize);
  EXPECT_EQ(nullptr, buf);
}

// ---------------------------------------------------------------------------------------------
// Kinds
// ---------------------------------------------------------------------------------------------
// Serves crafted login answer groups to the kinds' bookkeeping.
template <class Kind>
class Crafted : public Kind {
public:
  Crafted(int id, RecordingLink* link) : Kind(id, link) {}
  // Answer rows by group number, with counts telling how many rows each block holds. A test may
  // change them, and result, between two fetches to play a later answer.
  std::vector<char> groups[3];
  int counts[3] = {0, 0, 0};
  int result = 0;

protected:
  // Takes the place of the real fetch, so the GetAnsData of the kind runs its own bookkeeping on
  // these rows. The answer head is the request's head with the chosen result put in.
  int FetchAns(char* head, int group, char*& buf, int& count, int, __KR_AnsHead_Normal& answered) override {
    if (group < 0 || group > 2) return -1;
    std::memcpy(&answered, head, sizeof answered);
    answered.nResult = result;
    delete[] buf;
    // A new zeroed block each time, whatever length the caller gave. The 10 spare bytes keep the
    // block from being empty when a group has no rows.
    buf = new char[groups[group].size() + 10]();
    std::memcpy(buf, groups[group].data(), groups[group].size());
    count = counts[group];
    return 0;
  }
};

// A login row of 244 bytes with just the fields the kinds read here: the account at 24, the text
// "old" at 40 and the flag byte at 216.
std::vector<char> LoginRow(const char* account, unsigned char flag) {
  std::vector<char> r(244, 0);
  std::strcpy(r.data() + 24, account);
  std::strcpy(r.data() + 40, "old");
  r[216] = static_cast<char>(flag);
  return r;
}
// A holder row of 119 bytes in which only the market at offset 40 is set. It is copied bytewise,
// so its alignment does not matter.
std::vector<char> HolderRow(int market) {
  std::vector<char> r(119, 0);
  std::memcpy(r.data() + 40, &market, 4);
  return r;
}

// Plays a window that fetches an answer. The rows are thrown away; what counts is what GetAnsData
// notes down in the server on the way, such as the login or the changed text.
template <class S>
void Fetch(S* s, int funNo, int group) {
  __KR_AnsHead_Normal h = {};
  h.nHeadSize = 205;
  h.nServiceType = KR_SERVICE_TRADE;
  h.nFunNo = funNo;
  char* buf = nullptr;
  int n = 0;
  s->GetAnsData(reinterpret_cast<char*>(&h), group, buf, n, 0);
  delete[] buf;
}

// A window's request of one row through the send path.
int SendRow(CKR_ZIVeravServe* server, int funNo, std::vector<char>& row) {
  __KR_ReqHead_Normal head = {};
  head.nHeadSize = 101;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nFunNo = funNo;
  head.nItemGroups = 1;
  head.nItemCount[0] = 1;
  head.nItemSize[0] = static_cast<int>(row.size());
  return SendTradeRequest(server, reinterpret_cast<char*>(&head), row.data());
}

TEST_F(TradeQueriesTest, AnOptionLoginWithAStockPartMakesOneCompanionOnItsLink) {
  KRComBaseTool_SetTickHook(prevTick_);  // the workers poll on the real clock here
  for (bool flagged : {true, false}) {
    SCOPED_TRACE(flagged);
    KR_ResetAccountStore();
    auto* link = new RecordingLink();
    const int id = KR_NextServerId();
    auto option = std::make_shared<Crafted<CTradeServeOption>>(id, link);
    ASSERT_TRUE(KR_RegisterServer(id, option));
    CKRZIVeravServerInfo site = Entry("127.0.0.1", 1);
    ASSERT_EQ(0, option->OnConnectServer(KRZIVERAV_OPTION, &site, 1, 1));
    // Of the three accounts only the one with flag 2 goes to the companion; flags 0 and 1 do not.
    // In the second round no row has a 2, so no companion may be made.
    option->groups[0] = Join({LoginRow("10000003", 0), LoginRow("10000013", flagged ? 2 : 0), LoginRow("x", 1)});
    option->counts[0] = 3;
    option->groups[1] = Join({HolderRow(1), HolderRow(2), HolderRow(5)});
    option->counts[1] = 3;
    Fetch(option.get(), 110100, 0);
    EXPECT_TRUE(option->LoggedIn());
    // The login rows come in group 0 and the holder rows in group 1. The companion is checked only
    // after both, as its entry shows data from each.
    Fetch(option.get(), 110100, 1);
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    // Id 0 asks for all servers, so the count also tells whether a companion was registered. A
    // server's own id, as used in the next test, gives just that one.
    ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, 0));
    if (!flagged) {
      EXPECT_EQ(1, count);
      EXPECT_EQ(0, option->CompanionId());
      delete[] info;
      continue;
    }
    ASSERT_EQ(2, count);
    EXPECT_EQ(id + 1, option->CompanionId()) << "the next id";
    EXPECT_EQ(KRZIVERAV_OPTION, info[0].nKind);
    EXPECT_EQ(3, info[0].nLoginCount);
    EXPECT_EQ(3, info[0].nHolderCount);
    EXPECT_EQ(KRZIVERAV_STOCK, info[1].nKind);
    ASSERT_EQ(1, info[1].nLoginCount);
    EXPECT_EQ(std::string("10000013"), std::string(info[1].pLoginRows + 24));
    EXPECT_EQ(2, info[1].nHolderCount);
    for (int i = 0; i < count; ++i) {
      // The caller owns the list and the blocks it points to. The blocks go first, because their
      // pointers are stored in the list.
      delete[] info[i].pLoginRows;
      delete[] info[i].pHolderRows;
      delete[] reinterpret_cast<char*>(info[i].pItems);
    }
    delete[] info;
    KR_ServeRef companion = KR_FindServer(option->CompanionId());
    ASSERT_NE(nullptr, companion);
    EXPECT_EQ(option->Link(), companion->Link()) << "one transport";
    EXPECT_EQ((std::vector<int>{110306, 110304, 110302, 110303, 110301}), companion->AutoList());
    // A second login answer updates the companion instead of making another.
    Fetch(option.get(), 110100, 0);
    Fetch(option.get(), 110100, 1);
    EXPECT_EQ(2u, KR_AllServers().size());
    // The companion polls over the shared link; it outlives the option server's end.
    ASSERT_TRUE(WaitUntil([&] {
      // The recorder lists the function numbers sent. The option server makes no 1103xx query of
      // its own, so finding 110301 and 110306 on this link proves that the companion is polling.
      auto s = link->Sent();
      return std::count(s.begin(), s.end(), 110301) > 0 && std::count(s.begin(), s.end(), 110306) > 0;
    }, 5000));
    EXPECT_EQ(0, KR_ZIVeravEndServer(id));
    // Gives up the test's own reference after the server has ended. The companion must keep the
    // shared link alive by itself, or the question below would go to a deleted object.
    option.reset();
    EXPECT_EQ(KR_LINKSTATE_NONE, companion->Link()->LinkState()) << "the link is still there to ask";
  }
}

TEST_F(TradeQueriesTest, AChangedLoginTextReachesTheAccountList) {
  auto* link = new RecordingLink();
  const int id = KR_NextServerId();
  auto stock = std::make_shared<Crafted<CTradeServeStock>>(id, link);
  ASSERT_TRUE(KR_RegisterServer(id, stock));
  CKRZIVeravServerInfo site = Entry("127.0.0.1", 1);
  ASSERT_EQ(0, stock->OnConnectServer(KRZIVERAV_STOCK, &site, 1, 1));
  // Two accounts, and the change is meant for the second, so an update that ignored the account
  // number would hit the wrong row.
  stock->groups[0] = Join({LoginRow("10000009", 0), LoginRow("10000001", 0)});
  stock->counts[0] = 2;
  Fetch(stock.get(), 110100, 0);
  // The change request is saved by the send path (only its rows are read).
  std::vector<char> change(317, 0);
  // The request has its own layout: the account stands at 24 as in a login row, but the new text
  // is at 220 and not at 40.
  std::strcpy(change.data() + 24, "10000001");
  std::strcpy(change.data() + 220, "新的名称");
  SendRow(stock.get(), 110104, change);
  stock->result = -1;
  Fetch(stock.get(), 110104, 0);
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, id));
  // The second login row starts at 244 and its text lies 40 bytes further on.
  EXPECT_EQ(std::string("old"), std::string(info[0].pLoginRows + 244 + 40)) << "an error answer changes nothing";
  delete[] info[0].pLoginRows;
  delete[] info;
  stock->result = 0;
  // Nothing is sent in between, so the change saved by the send path has to survive the error
  // answer and is applied by this good one.
  Fetch(stock.get(), 110104, 0);
  info = nullptr;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, id));
  EXPECT_EQ(std::string("old"), std::string(info[0].pLoginRows + 40));
  EXPECT_EQ(std::string("新的名称"), std::string(info[0].pLoginRows + 244 + 40));
  delete[] info[0].pLoginRows;
  delete[] info;
}

TEST_F(TradeQueriesTest, TheLoginIsSentAgainAfterAReconnectByTheKindsRule) {
  // The state the link had before decides. The stock kind logs in again from 5 and from 6, options
  // and credit only from 5, and from 0 the stock kind does not. Without an earlier login nothing
  // is sent again.
  struct Case {
    int kind;
    int oldState;
    bool loggedIn;
    bool again;
  } cases[] = {
      {KRZIVERAV_STOCK, 5, true, true},   {KRZIVERAV_STOCK, 6, true, true},   {KRZIVERAV_STOCK, 0, true, false},
      {KRZIVERAV_STOCK, 5, false, false}, {KRZIVERAV_OPTION, 5, true, true},  {KRZIVERAV_OPTION, 6, true, false},
      {KRZIVERAV_CREDIT, 5, true, true},  {KRZIVERAV_CREDIT, 6, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " from " << c.oldState << (c.loggedIn ? " logged in" : ""));
    KR_ResetAccountStore();
    auto* link = new RecordingLink();
    const int id = KR_NextServerId();
    // Each Crafted kind is a type of its own, and groups and counts exist only there. They are
    // filled through k before the pointer is reduced to the common base.
    std::shared_ptr<CTradeServeAccount> s;
    if (c.kind == KRZIVERAV_STOCK) {
      auto k = std::make_shared<Crafted<CTradeServeStock>>(id, link);
      k->groups[0] = LoginRow("1", 0);
      k->counts[0] = 1;
      s = k;
    } else if (c.kind == KRZIVERAV_OPTION) {
      auto k = std::make_shared<Crafted<CTradeServeOption>>(id, link);
      k->groups[0] = LoginRow("1", 0);
      k->counts[0] = 1;
      s = k;
    } else {
      auto k = std::make_shared<Crafted<CTradeServeCredit>>(id, link);
      k->groups[0] = LoginRow("1", 0);
      k->counts[0] = 1;
      s = k;
    }
    ASSERT_TRUE(KR_RegisterServer(id, s));
    CKRZIVeravServerInfo site = Entry("127.0.0.1", 1);
    ASSERT_EQ(0, s->OnConnectServer(c.kind, &site, 1, 1));
    std::vector<char> body(160, 0);
    std::strcpy(body.data() + 8, "1");
    // Sends the login once through the normal path, which gives the server the request it can
    // repeat. This accounts for the first 110100 in the count below.
    SendRow(s.get(), 110100, body);
    if (c.loggedIn) Fetch(s.get(), 110100, 0);
    EXPECT_EQ(c.loggedIn, s->LoggedIn());
    // Reports the reconnect by hand with the identity of this link, so the test chooses the old
    // state freely and needs no real connection.
    s->OnLinkStatus(link->Identity(), KR_LINKSTATE_READY, c.oldState);
    // The repeated login goes out from a queued job. Counting before the queue is empty could miss
    // it, or let a case that expects none pass too early.
    ASSERT_TRUE(KR_FlushLinkJobs(5000));
    auto sent = link->Sent();
    EXPECT_EQ(c.again ? 2 : 1, std::count(sent.begin(), sent.end(), 110100));
  }
}

}  // namespace
