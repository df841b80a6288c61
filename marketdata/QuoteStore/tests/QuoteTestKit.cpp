// The market data layer's test kit.
#include "QuoteTestKit.h"

#include "KrTestClock.h"

#include <cstdio>
#include <map>
#include <mutex>

// Runs the market data layer against a test peer in the same process, with the layer's tick count
// read from g_now instead of the system. The suite starts the peer and installs the tick hook; a
// test then links a server to the peer's port, sends a request and pumps window messages until an
// answer head is posted to its probe window, and that head is the key for fetching the rows.
// Nothing here lets g_now run by itself, so polls fall due when LogIn, PollUntil or a test adds to
// it.
std::atomic<unsigned long long> g_now{5000000};

namespace {
unsigned long long FakeTick() { return g_now.load(); }
}  // namespace

// w holds the address of an answer head; keeping a copy lets a test read it long after the handler
// has returned.
LRESULT CAnswerProbe::OnAnswer(WPARAM w, LPARAM) {
  __KR_AnsHead_Normal h;
  std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
  heads.push_back(h);
  return 0;
}
BEGIN_MESSAGE_MAP(CAnswerProbe, CWnd)
  ON_MESSAGE(1925, OnAnswer)
END_MESSAGE_MAP()

CKRRADorivuServerInfo Entry(int port, const char* text, int kind) {
  CKRRADorivuServerInfo e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.szAddress, "127.0.0.1");
  e.nPort = port;
  std::strcpy(e.szText1, text);
  e.nKind = kind;
  return e;
}

std::string EntryText(const CKRRADorivuServerInfo& e) { return std::string(e.szText1); }

__KR_ReqHead_Normal Request(int funNo, HWND wnd, char tag) {
  __KR_ReqHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 101;
  h.nServiceType = KR_SERVICE_MARKET;
  h.nFunNo = funNo;
  h.cTag = tag;
  h.nItemGroups = 1;
  // Must stay the number in CAnswerProbe's message map, or no head is collected and Ask runs into
  // its time limit.
  h.nAnsMsg = 1925;
  KR_SetHeadWnd(h, wnd);
  return h;
}

__KR_AnsHead_Normal AnsHead(int funNo) {
  __KR_AnsHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 205;
  h.nServiceType = KR_SERVICE_MARKET;
  h.nFunNo = funNo;
  return h;
}

KR_PeerMarketScript OnePart(int count, int size, int result, const char* text) {
  KR_PeerMarketScript s;
  std::memset(&s, 0, sizeof s);
  s.parts = 1;
  s.groups = 1;
  s.counts[0] = count;
  s.sizes[0] = size;
  s.result = result;
  std::snprintf(s.text, sizeof s.text, "%s", text);
  return s;
}

CKR_TestPeer* QuoteStoreTest::peer_ = nullptr;
int QuoteStoreTest::port_ = 0;

void QuoteStoreTest::SetUpTestSuite() {
  // The exchange's time of the peer's trading day, in its morning session, unless the run chose one (KR_CLOCK):
  // the peer's market and the layer's tick files follow the time of day (a run in the lunch break found the
  // futures' tick file unwritten).
  char clock[64] = {};
  if (KRComBaseTool_GetTestClockText(clock, sizeof clock) <= 0) {
    const SYSTEMTIME at = KrTestClockAt(kPeerTradingDate, kKrTestTimeOfDay);
    KRComBaseTool_SetTestClock(&at, 1);
  }
  KRComBaseTool_SetTickHook(&FakeTick);
  FreshPeer();
}

void QuoteStoreTest::FreshPeer() {
  delete peer_;
  peer_ = nullptr;
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  cfg.tradingDate = kPeerTradingDate;
  peer_ = new CKR_TestPeer();
  ASSERT_EQ(peer_->Start(cfg), 0);
  // Read back after every start, as a new peer may listen on another port; Linked builds its
  // server entry from it.
  port_ = peer_->Port(KR_PEER_MARKET);
}

void QuoteStoreTest::TearDownTestSuite() {
  // The layer ends while the peer it is linked to still exists, and the tick hook goes last so
  // that the layer keeps one clock to its end.
  KR_QuoteStoreTest_Exit();
  delete peer_;
  peer_ = nullptr;
  KRComBaseTool_SetTickHook(nullptr);
}

void QuoteStoreTest::SetUp() {
  KrWindowTest::SetUp();
  KR_PeerResetMarketControls();
  KR_QuoteStoreTest_ResetWords();  // every test starts as from a fresh load
}

void QuoteStoreTest::TearDown() {
  // EXPECT rather than ASSERT, so that a failed exit still lets the hook and the window fixture be
  // cleaned up.
  EXPECT_TRUE(KR_QuoteStoreTest_Exit()) << "every dispatch thread ended in time";
  KR_QuoteStoreTest_SetUpdateMarketHook(nullptr);
  KrWindowTest::TearDown();
}

bool QuoteStoreTest::WaitReady(int handle) {
  return PumpUntil(
      [&] {
        int state = -1;
        return KR_RADorivuGetServerState(handle, state) == 1;
      },
      20000);
}

int QuoteStoreTest::Linked(int type) {
  CKRRADorivuServerInfo e = Entry(port_, "A");
  const int h = KR_RADorivuCreateServer(type, &e, 1, 0);
  return h > 0 && WaitReady(h) ? h : -1;
}

int QuoteStoreTest::Ask(int handle, CAnswerProbe& w, __KR_ReqHead_Normal h, const char* body) {
  // Counted before the send, so an answer that arrives at once is still seen as new. Any further
  // head ends the wait, whatever its pack id: with 3 heads held, the 4th does.
  const size_t before = w.heads.size();
  int id = KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&h), const_cast<char*>(body), nullptr, nullptr,
                                  nullptr, nullptr);
  // A tick request taken by a maintainer returns 0 and so gives -1 here.
  if (id <= 0) return -1;
  if (!PumpUntil([&] { return w.heads.size() > before; }, 20000)) return -1;
  return id;
}

std::string QuoteStoreTest::Fetch(int handle, const __KR_AnsHead_Normal& h, int group, int* result, int* rows) {
  char* buf = nullptr;
  // Starts at -1 so that the check below fails if a fetch without rows leaves the count unset.
  int count = -1;
  __KR_AnsHead_Normal copy = h;
  *result = KR_RADorivuGetAnsData(handle, reinterpret_cast<char*>(&copy), group, buf, count);
  if (rows) *rows = count;
  std::string out;
  // The length comes from the caller's head: 3 rows of 148 bytes give 444.
  if (buf && count > 0) out.assign(buf, size_t(count) * size_t(int(h.nItemSize[group])));
  if (!buf) {
    EXPECT_EQ(count, 0) << "no rows, no count";
  }
  delete[] buf;
  return out;
}

namespace {
std::mutex g_hubMx;
std::map<int, int> g_hubCalls;
}  // namespace

void CountHubCall(int kind) {
  std::lock_guard<std::mutex> lock(g_hubMx);
  ++g_hubCalls[kind];
}

int HubCalls(int kind) {
  std::lock_guard<std::mutex> lock(g_hubMx);
  // The lookup inserts a zero for a kind not yet counted, so even this read changes the map and
  // needs the lock.
  return g_hubCalls[kind];
}

void ResetHubCalls() {
  std::lock_guard<std::mutex> lock(g_hubMx);
  g_hubCalls.clear();
}

KR_PeerMarketRequest LastMarketRequest(int funNo) {
  KR_PeerMarketRequest r;
  std::memset(&r, 0, sizeof r);
  KR_PeerGetMarketRequest(funNo, KR_PeerMarketRequestCount(funNo) - 1, &r);
  return r;
}

std::vector<int> RequestInts(const KR_PeerMarketRequest& r, int n) {
  if (n < 0) n = r.head.nItemCount[0];
  std::vector<int> out;
  // Whole ints only: with n = 5 and bodyLen = 10, the ints ending at bytes 4 and 8 are read and
  // the one ending at 12 stops the loop.
  for (int i = 0; i < n && (i + 1) * 4 <= r.bodyLen && (i + 1) * 4 <= int(sizeof r.body); ++i)
    out.push_back(KR_ReadInt32At(r.body, size_t(i) * 4));
  return out;
}

bool QuoteStoreTest::LogIn(int handle, int type) {
  auto done = [&] {
    KR_QuoteWordsView w;
    KR_QuoteStoreTest_GetWords(&w);
    return (type == KRRADORIVU_STOCK ? w.stockLoginDone : w.optionLoginDone) == 1;
  };
  for (int step = 0; step < 12 && !done(); ++step) {
    // The clock moves before the passes are awaited, so that they find the login poll due; the
    // pending request must then be gone before the next step.
    g_now += unsigned(KR_QuoteStoreTest_PollInterval(handle, 100));
    if (!KR_QuoteStoreTest_WaitPasses(handle, 2, 10000)) return false;
    if (!PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(handle, 100) == 0; }, 20000)) return false;
  }
  return done();
}

bool QuoteStoreTest::PollUntil(int handle, int kind, const std::function<bool()>& cond) {
  return PumpUntil(
      [&] {
        // Tested before the clock moves, so a condition that already holds costs no time. A pass
        // that times out is not an error here, only another round.
        if (cond()) return true;
        g_now += unsigned(KR_QuoteStoreTest_PollInterval(handle, kind));
        KR_QuoteStoreTest_WaitPasses(handle, 1, 5000);
        return cond();
      },
      30000);
}
