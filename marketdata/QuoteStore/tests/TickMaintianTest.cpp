// The tick maintainers against the stepping peer: a code's earlier ticks from its tick file at once and
// the code asked for from its last held tick, pushes merged and told to the windows, a finer period asked
// again, a market reset emptying the option stores, a login again sending the requests again, the stores
// written at exit and read back on the next first watch; stock, compact index and future ticks; and the
// time a window takes to read ten codes of 30,000 ticks on a notice, beside bare copies of the same bytes;
// and a day of each market's ticks handed out byte for byte as the record functions build them one by one.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "KrMarketCodes.h"
#include "KrPath.h"
#include "KrTickStore.h"
#include "QuoteTestKit.h"

namespace {

const int kPeriodAll = 0;

KR_QuoteWordsView TickWords() {
  KR_QuoteWordsView w;
  KR_QuoteStoreTest_GetWords(&w);
  return w;
}

bool TickLoginDone(int type) {
  const KR_QuoteWordsView w = TickWords();
  return (type == KRRADORIVU_STOCK    ? w.stockLoginDone
          : type == KRRADORIVU_FUTURE ? w.futureLoginDone
                                      : w.optionLoginDone) == 1;
}

// The code records of a list (1010 to 1012), 60 or 76 bytes each.
std::vector<char> Records(int handle, int kind, int size) {
  char* rows = nullptr;
  int count = 0;
  KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
  std::vector<char> out;
  if (rows && count > 0) out.assign(rows, rows + size_t(count) * size_t(size));
  delete[] rows;
  return out;
}

std::string Folder(const std::string& test) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string f = KrPathJoin(temp, "kr-ticks-" + test + "-" + std::to_string(GetCurrentProcessId()));
  CreateDirectoryA(f.c_str(), nullptr);
  for (const char* sub : {"Option", "stock", "future"}) {
    const std::string d = KrPathJoin(f, sub);
    CreateDirectoryA(d.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(KrPathJoin(d, "*.tick").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do DeleteFileA(KrPathJoin(d, fd.cFileName).c_str());
    while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  return f;
}

std::vector<char> ReadBytes(const std::string& path) {
  std::vector<char> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Option ticks of a contract at the times, volumes rising.
std::vector<char> OptionTicks(int contract, const std::vector<int32_t>& times) {
  std::vector<char> out;
  int64_t volume = 0;
  for (int32_t t : times) {
    KRMD_struOptionTick r;
    std::memset(&r, 0, sizeof r);
    r.nContractNo = contract;
    r.nTime = t;
    r.iTotalVolume = volume += 5;
    r.nLastPrice = 1234;
    out.insert(out.end(), reinterpret_cast<char*>(&r), reinterpret_cast<char*>(&r) + sizeof r);
  }
  return out;
}

// A tick file of the code with the rows.
std::vector<char> TickFile(const KRMD_struSecurityCode& code, int slot, const std::vector<char>& rows, int date) {
  CKR_TickStore s(slot);
  s.code = code;
  s.Assign(rows.data(), int(rows.size() / size_t(slot)));
  std::vector<char> bytes;
  KR_BuildTickFile(s, date, bytes);
  return bytes;
}

KRMD_struSecurityCode OptionCodeRow(const char* record76) {
  KRMD_struSecurityCode c;
  std::memset(&c, 0, sizeof c);
  const CKRDCM_struOptionMarketCode* r = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(record76);
  c.nContractNo = std::atoi(r->szOptionCode) * 100 + r->nMarket;
  std::memcpy(c.szCode, r->szOptionCode, sizeof c.szCode);
  std::memcpy(c.szSecurityCode, r->szTradeCode, sizeof c.szSecurityCode);
  std::memcpy(c.szName, r->szName, sizeof c.szName);
  return c;
}

KR_struOptionTickQuery OptionQuery(const char* record76, int since, int mode) {
  KR_struOptionTickQuery q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(&q, record76, 76);
  q.nFromTime = since;
  q.nMode = mode;
  return q;
}

struct Fetched {
  int result = -1;
  std::vector<int32_t> times;
};

// A window's fetch of the ticks its notice names.
Fetched FetchTicks(int handle, const __KR_AnsHead_Normal& head, int recordSize, int timeOffset) {
  Fetched f;
  char* rows = nullptr;
  int count = 0;
  __KR_AnsHead_Normal h = head;
  f.result = KR_RADorivuGetAnsData(handle, reinterpret_cast<char*>(&h), 0, rows, count);
  for (int i = 0; rows && i < count; ++i) {
    int32_t t;
    std::memcpy(&t, rows + size_t(i) * size_t(recordSize) + timeOffset, 4);
    f.times.push_back(t);
  }
  delete[] rows;
  return f;
}

// Waits until the maintainer holds the peer's last tick of the code (every push so far has arrived).
bool CaughtUp(int handle, int kind, int contract) {
  return KrWindowTest::PumpUntil(
      [&] {
        const int n = KR_QuoteStoreTest_TickCount(handle, kind, contract);
        return n > 0 && KR_QuoteStoreTest_TickLast(handle, kind, contract) == KR_PeerLastTickTime(contract);
      },
      20000);
}

bool Rising(const std::vector<int32_t>& t) {
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i] <= t[i - 1]) return false;
  return true;
}

class QuoteTickTest : public QuoteStoreTest {
 protected:
  void SetUp() override {
    // Each test reads the ticks of a market day from its start: a test before it may have stepped the shared
    // peer's day to its close.
    FreshPeer();
    QuoteStoreTest::SetUp();
    folder_ = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    KR_QuoteStoreTest_SetDataFolder(folder_.c_str());
  }
  void TearDown() override {
    QuoteStoreTest::TearDown();
    KR_QuoteStoreTest_SetDataFolder(nullptr);
  }
  // A server of the type, logged in, with its code list.
  static int Ready(int type, int listFun, int recordSize) {
    const int h = Linked(type);
    if (h <= 0) return -1;
    for (int step = 0; step < 80; ++step) {
      if (TickLoginDone(type) && !Records(h, listFun, recordSize).empty()) {
        // The server's polls see the words the list moved before a test watches a code.
        KR_QuoteStoreTest_WaitPasses(h, 3, 10000);
        return h;
      }
      g_now += 1000;
      KR_QuoteStoreTest_WaitPasses(h, 2, 10000);
      PumpUntil([] { return false; }, 20);
    }
    return -1;
  }
  // Sends a window's tick request (the maintainer takes it: 0) and gives back the pack id it wrote.
  static int64_t Watch(int handle, int funNo, HWND wnd, char tag, const void* rows, int count, int size) {
    __KR_ReqHead_Normal h = Request(funNo, wnd, tag);
    h.nItemCount[0] = count;
    h.nItemSize[0] = size;
    if (KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&h), static_cast<char*>(const_cast<void*>(rows)),
                               nullptr, nullptr, nullptr, nullptr) != 0)
      return -1;
    return h.nPackId;
  }
  // The n-th logged tick request of the function: its one row.
  static KRMD_struTickReq TickRequest(int funNo, int index, int* reqClass = nullptr) {
    KR_PeerMarketRequest r;
    KRMD_struTickReq row;
    std::memset(&row, 0, sizeof row);
    if (KR_PeerGetMarketRequest(funNo, index, &r) == 0 && r.bodyLen >= int(sizeof row)) {
      std::memcpy(&row, r.body, sizeof row);
      if (reqClass) *reqClass = r.head.nReqClass;
    }
    return row;
  }
  std::string folder_;
};

}  // namespace

// A code watched on a day whose file exists shows the file's ticks at once and is asked for from its last
// held tick; the peer's ticks and each step's new ticks follow; a finer period asked by a second window
// asks again and both windows get every tick; a login again asks again from the last held tick; at exit
// the store is written and the next first watch reads it back.
TEST_F(QuoteTickTest, OptionTicksFromFilePushesAndBackToFile) {
  const int h = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(h, 0);
  const std::vector<char> records = Records(h, 1012, 76);
  const char* rec = records.data();  // the first contract of the first chain
  const KRMD_struSecurityCode code = OptionCodeRow(rec);
  const std::string path = KrPathJoin(folder_, "Option", KR_TickFileName(KR_TICK_MARKET_OPTION, code) + ".tick");
  // 200 ticks 3 s apart from 09:00:00: more than the day will bring, so the rewrite at exit is shorter.
  std::vector<int32_t> early;
  for (int i = 0; i < 200; ++i) early.push_back(90000000 + (i * 3 / 60) * 100000 + (i * 3 % 60) * 1000);
  WriteBytes(path, TickFile(code, KR_TICK_SLOT, OptionTicks(code.nContractNo, early), kPeerTradingDate));

  CAnswerProbe w1, w2;
  ASSERT_TRUE(w1.CreateEx(0, nullptr, "ticks1", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(w2.CreateEx(0, nullptr, "ticks2", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int before = KR_PeerMarketRequestCount(1203);
  // The peer's answer waits until the file's ticks are checked: on a busy machine it could otherwise be in
  // the store before the first fetch.
  KR_PeerHoldMarket(1203, 1);
  const KR_struOptionTickQuery minute = OptionQuery(rec, 0, KR_TICKDATA_MINUTE);
  const int64_t id1 = Watch(h, 1203, w1.GetSafeHwnd(), 3, &minute, 1, sizeof minute);
  ASSERT_GT(id1, 0);
  // The file's ticks at once, one a minute.
  ASSERT_TRUE(PumpUntil([&] { return !w1.heads.empty(); }, 20000));
  EXPECT_EQ(w1.heads[0].nPackId, id1);
  EXPECT_EQ(w1.heads[0].cTag, 3);
  EXPECT_EQ(w1.heads[0].nFunNo, 1203);
  Fetched f = FetchTicks(h, w1.heads[0], 148, 76);
  EXPECT_EQ(f.result, 0);
  ASSERT_EQ(f.times.size(), 10u);
  EXPECT_EQ(f.times.front(), 90000000);
  EXPECT_EQ(f.times.back(), 90900000);
  // Asked for from the last held tick, at one a minute, as a standing request of its own.
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1203, before + 1, 20000));
  int reqClass = 0;
  KRMD_struTickReq row = TickRequest(1203, before, &reqClass);
  EXPECT_EQ(row.nContractNo, code.nContractNo);
  EXPECT_EQ(row.nFromTime, 90957000);
  EXPECT_EQ(row.nPeriod, 60);
  EXPECT_EQ(reqClass, 20);
  KR_PeerHoldMarket(1203, 0);
  ASSERT_EQ(KR_PeerReleaseMarket(1203), 1);
  // The peer's opening tick follows: a notice, two minutes now.
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_TickCount(h, 1203, code.nContractNo) >= 201; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return FetchTicks(h, w1.heads.back(), 148, 76).times.size() == 11; }, 20000));

  // A second window asks for every tick: the code is asked for again at period 0, both windows are told.
  const KR_struOptionTickQuery all = OptionQuery(rec, 0, KR_TICKDATA_ALL);
  const int64_t id2 = Watch(h, 1203, w2.GetSafeHwnd(), 1, &all, 1, sizeof all);
  ASSERT_GT(id2, id1);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1203, before + 2, 20000));
  row = TickRequest(1203, before + 1);
  EXPECT_EQ(row.nPeriod, kPeriodAll);
  ASSERT_TRUE(CaughtUp(h, 1203, code.nContractNo));
  const size_t n1 = w1.heads.size(), n2 = w2.heads.size();
  peer_->Step(20);
  ASSERT_TRUE(CaughtUp(h, 1203, code.nContractNo));
  ASSERT_TRUE(PumpUntil([&] { return w1.heads.size() > n1 && w2.heads.size() > n2; }, 20000));
  // Both windows get every tick of the day now, in time order, the same ones.
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(h, 1203, code.nContractNo), KR_PeerTickCount(code.nContractNo));
  const Fetched a = FetchTicks(h, w1.heads.back(), 148, 76), b = FetchTicks(h, w2.heads.back(), 148, 76);
  EXPECT_EQ(a.times, b.times);
  EXPECT_TRUE(Rising(b.times));
  EXPECT_GE(b.times.size(), 5u);
  EXPECT_GT(b.times.back(), 93000000);

  // A login again sends the request again, from the last held tick.
  const int held = KR_QuoteStoreTest_TickCount(h, 1203, code.nContractNo);
  const int32_t last = b.times.back();
  const int sent = KR_PeerMarketRequestCount(1203);
  ASSERT_EQ(KR_QuoteStoreTest_LinkStatus(h, 1, 5), 0);
  for (int step = 0; step < 60 && KR_PeerMarketRequestCount(1203) == sent; ++step) {
    g_now += 1000;
    KR_QuoteStoreTest_WaitPasses(h, 2, 10000);
    PumpUntil([] { return false; }, 20);
  }
  ASSERT_GT(KR_PeerMarketRequestCount(1203), sent);
  row = TickRequest(1203, sent);
  EXPECT_EQ(row.nFromTime, last);
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(h, 1203, code.nContractNo), held);

  // Exit: the store is written; read back it holds the same ticks.
  w1.DestroyWindow();
  w2.DestroyWindow();
  ASSERT_TRUE(KR_QuoteStoreTest_Exit());
  const std::vector<char> file = ReadBytes(path);
  EXPECT_EQ(file.size(), 116 + 181 + size_t(held) * 76) << "the longer file is cut to the new ticks";
  CKR_TickStore back;
  ASSERT_EQ(KR_ParseTickFile(file.data(), file.size(), KR_TICK_MARKET_OPTION, kPeerTradingDate, back), 1);
  EXPECT_EQ(back.code.nContractNo, code.nContractNo);
  std::vector<int32_t> times;
  for (int i = 0; i < back.Count(); ++i) times.push_back(back.Time(i));
  EXPECT_EQ(times.size(), size_t(held));
  EXPECT_EQ(times.back(), last);

  // The next first watch of the code shows them at once, before the peer answers.
  KR_QuoteStoreTest_ResetWords();
  KR_PeerMuteMarket(1203, 1);
  const int h2 = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(h2, 0);
  CAnswerProbe w3;
  ASSERT_TRUE(w3.CreateEx(0, nullptr, "ticks3", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_GT(Watch(h2, 1203, w3.GetSafeHwnd(), 2, &all, 1, sizeof all), 0);
  ASSERT_TRUE(PumpUntil([&] { return !w3.heads.empty(); }, 20000));
  EXPECT_EQ(FetchTicks(h2, w3.heads[0], 148, 76).times, times);
}

// A market reset empties the option stores; new ticks fill them again from their first row.
// A window asks for a contract's ticks after the option login but before the option code list: the request
// waits for the list and goes out, and the window is told, as soon as the list is there.
TEST_F(QuoteTickTest, TicksAskedBeforeTheCodeListArrives) {
  // The contract's code record as a window holds it from an earlier session of the layer.
  int h = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(h, 0);
  const std::vector<char> records = Records(h, 1012, 76);
  ASSERT_FALSE(records.empty());
  const KRMD_struSecurityCode code = OptionCodeRow(records.data());
  const KR_struOptionTickQuery all = OptionQuery(records.data(), 0, KR_TICKDATA_ALL);
  ASSERT_TRUE(KR_QuoteStoreTest_Exit());
  KR_PeerResetMarketControls();
  KR_QuoteStoreTest_ResetWords();

  KR_PeerHoldMarket(1012, 1);
  h = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(h, 0);
  ASSERT_TRUE(LogIn(h, KRRADORIVU_OPTION));
  ASSERT_TRUE(PollUntil(h, 1012, [] { return KR_PeerMarketRequestCount(1012) >= 1; }));
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "early ticks", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_GE(Watch(h, 1203, w.GetSafeHwnd(), 2, &all, 1, sizeof all), 0) << "the maintainer took it";
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1203), 0);

  ASSERT_EQ(KR_PeerReleaseMarket(1012), 1);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1203, 1, 20000)) << "the kept request goes out with the list";
  EXPECT_EQ(TickRequest(1203, 0).nContractNo, code.nContractNo);
  ASSERT_TRUE(PumpUntil(
      [&] { return !w.heads.empty() && w.heads.back().nFunNo == 1203 && w.heads.back().cTag == 2; }, 20000));
}

TEST_F(QuoteTickTest, MarketResetEmptiesOptionStores) {
  const int h = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(h, 0);
  const std::vector<char> records = Records(h, 1012, 76);
  const char* rec = records.data() + 76;
  const int contract = OptionCodeRow(rec).nContractNo;
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "reset", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  // The day's ticks so far come in the first answer; nothing else is on its way before the next step.
  peer_->Step(6);
  const KR_struOptionTickQuery all = OptionQuery(rec, 0, KR_TICKDATA_ALL);
  ASSERT_GT(Watch(h, 1203, w.GetSafeHwnd(), 1, &all, 1, sizeof all), 0);
  ASSERT_TRUE(CaughtUp(h, 1203, contract));
  // The store holds the ticks before the window's notice is taken off its queue.
  ASSERT_TRUE(PumpUntil([&] { return !w.heads.empty(); }, 20000));
  // A second group of the window gets a new pack id: the first group's head hands out nothing any more.
  ASSERT_FALSE(FetchTicks(h, w.heads.back(), 148, 76).times.empty());
  const __KR_AnsHead_Normal first = w.heads.back();
  ASSERT_GT(Watch(h, 1203, w.GetSafeHwnd(), 2, &all, 1, sizeof all), first.nPackId);
  EXPECT_TRUE(FetchTicks(h, first, 148, 76).times.empty());
  ASSERT_TRUE(PumpUntil([&] { return w.heads.back().nPackId != first.nPackId; }, 20000));
  const size_t told = w.heads.size();
  KR_PeerMuteMarket(1012, 1);  // the option list is not fetched again: nothing asks before the next step
  const int32_t reset[3] = {6, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_TickCount(h, 1203, contract) == 0; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() > told; }, 20000)) << "the window is told";
  EXPECT_TRUE(FetchTicks(h, w.heads.back(), 148, 76).times.empty()) << "nothing to hand out";
  peer_->Step(10);
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_TickCount(h, 1203, contract) > 0; }, 20000));
  ASSERT_TRUE(CaughtUp(h, 1203, contract));
  // The second group's latest head: a notice of the first group (its old pack id) may be the last one posted.
  __KR_AnsHead_Normal second = w.heads.back();
  for (auto it = w.heads.rbegin(); it != w.heads.rend(); ++it)
    if (it->cTag == 2) {
      second = *it;
      break;
    }
  ASSERT_EQ(2, second.cTag);
  const Fetched f = FetchTicks(h, second, 148, 76);
  EXPECT_EQ(int(f.times.size()), KR_QuoteStoreTest_TickCount(h, 1203, contract));
  EXPECT_TRUE(Rising(f.times));
}

// Stock ticks (1200), the compact index ticks (1201) and future ticks (1202): each code its own standing
// request, rows of each form handed out, the stock and future stores written at exit, the compact not.
TEST_F(QuoteTickTest, StockIndexAndFutureTicks) {
  const int stock = Ready(KRRADORIVU_STOCK, 1010, 60);
  ASSERT_GT(stock, 0);
  const int future = Ready(KRRADORIVU_FUTURE, 1011, 60);
  ASSERT_GT(future, 0);
  int shares = 0, index = 0, fut = 0;
  ASSERT_GT(KR_QuoteStoreTest_FindCode(0, "600000", &shares), 0);
  ASSERT_GT(KR_QuoteStoreTest_FindCode(0, "000300", &index), 0);
  ASSERT_GT(KR_QuoteStoreTest_FindCode(1, "IF2703", &fut), 0);

  CAnswerProbe w, wf;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "stocks", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(wf.CreateEx(0, nullptr, "futures", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  KR_struStockTickQuery q[2];
  std::memset(q, 0, sizeof q);
  std::strcpy(q[0].szCode, "600000");
  std::strcpy(q[1].szCode, "000300");
  // A request of 1201 from a window changes nothing.
  EXPECT_EQ(Watch(stock, 1201, w.GetSafeHwnd(), 1, q, 2, sizeof q[0]), 0);
  const int64_t id = Watch(stock, 1200, w.GetSafeHwnd(), 1, q, 2, sizeof q[0]);
  ASSERT_GT(id, 0);
  // A second group of the same window keeps the window's pack id.
  EXPECT_EQ(Watch(stock, 1200, w.GetSafeHwnd(), 2, q, 1, sizeof q[0]), id);
  KR_struFutureTickQuery fq;
  std::memset(&fq, 0, sizeof fq);
  std::strcpy(fq.szCode, "IF2703");
  ASSERT_GT(Watch(future, 1202, wf.GetSafeHwnd(), 1, &fq, 1, sizeof fq), 0);

  ASSERT_TRUE(KR_PeerWaitMarketRequests(1200, 1, 20000));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1201, 1, 20000));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1202, 1, 20000));
  int cls = 0;
  EXPECT_EQ(TickRequest(1200, KR_PeerMarketRequestCount(1200) - 1, &cls).nContractNo, shares);
  EXPECT_EQ(cls, 10);
  EXPECT_EQ(TickRequest(1201, KR_PeerMarketRequestCount(1201) - 1, &cls).nContractNo, index);
  EXPECT_EQ(cls, 10);
  EXPECT_EQ(TickRequest(1202, KR_PeerMarketRequestCount(1202) - 1, &cls).nContractNo, fut);
  EXPECT_EQ(cls, 30);
  peer_->Step(10);
  ASSERT_TRUE(CaughtUp(stock, 1200, shares));
  ASSERT_TRUE(CaughtUp(stock, 1200, index));
  ASSERT_TRUE(CaughtUp(future, 1202, fut));
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(stock, 1200, shares), KR_PeerTickCount(shares));
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(stock, 1200, index), KR_PeerTickCount(index));
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(future, 1202, fut), KR_PeerTickCount(fut));
  ASSERT_TRUE(PumpUntil([&] { return !w.heads.empty() && !wf.heads.empty(); }, 20000));
  // Group 1 lists both codes: 128-byte rows, the index's without the fields a compact tick lacks.
  char* rows = nullptr;
  int count = 0;
  __KR_AnsHead_Normal head = w.heads.back();
  head.cTag = 1;
  ASSERT_EQ(KR_RADorivuGetAnsData(stock, reinterpret_cast<char*>(&head), 0, rows, count), 0);
  const int expected =
      KR_QuoteStoreTest_TickCount(stock, 1200, shares) + KR_QuoteStoreTest_TickCount(stock, 1200, index);
  EXPECT_EQ(count, expected);
  std::set<std::string> names;
  for (int i = 0; rows && i < count; ++i) {
    const KR_struStockTickData* r = reinterpret_cast<const KR_struStockTickData*>(rows + size_t(i) * 128);
    names.insert(r->szCode);
    EXPECT_GT(r->nLastPrice, 0u);
    if (std::string(r->szCode) == "000300") {
      EXPECT_EQ(r->nValue64, 0);
      EXPECT_EQ(std::string(r->reserved104, 24), std::string(24, '\0'));
    }
  }
  delete[] rows;
  EXPECT_EQ(names, (std::set<std::string>{"600000", "000300"}));
  // The same through the maintained data, with the caller's buffer reused when it is large enough.
  std::vector<char> buf(size_t(expected + 5) * 128);
  char* mine = buf.data();
  char* p = mine;
  count = 0;
  ASSERT_EQ(KR_RADorivuGetMaintianData(stock, 1200, p, count, int(buf.size()), reinterpret_cast<char*>(q), 2,
                                       KR_TICKDATA_ALL),
            0);
  EXPECT_EQ(p, mine);
  EXPECT_EQ(count, expected);
  // A buffer too small for them is replaced (and freed) by one that holds them.
  char* small = new char[128];
  p = small;
  count = 0;
  ASSERT_EQ(KR_RADorivuGetMaintianData(stock, 1200, p, count, 128, reinterpret_cast<char*>(q), 2, KR_TICKDATA_ALL), 0);
  EXPECT_NE(p, small);
  EXPECT_EQ(count, expected);
  delete[] p;
  // Future rows.
  const Fetched f = FetchTicks(future, wf.heads.back(), 132, 60);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(int(f.times.size()), KR_QuoteStoreTest_TickCount(future, 1202, fut));
  EXPECT_TRUE(Rising(f.times));

  // A reset of the stock markets empties the stock stores; the compact ones keep their ticks.
  const int indexHeld = KR_QuoteStoreTest_TickCount(stock, 1200, index);
  const int32_t reset[3] = {1, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_TickCount(stock, 1200, shares) == 0; }, 20000));
  EXPECT_EQ(KR_QuoteStoreTest_TickCount(stock, 1200, index), indexHeld);
  peer_->Step(10);
  ASSERT_TRUE(CaughtUp(stock, 1200, shares));
  ASSERT_TRUE(CaughtUp(future, 1202, fut));
  const int futureHeld = KR_QuoteStoreTest_TickCount(future, 1202, fut);

  ASSERT_TRUE(KR_QuoteStoreTest_Exit());
  const int stockTicks = int(ReadBytes(KrPathJoin(folder_, "stock", "sh600000.tick")).size());
  EXPECT_GT(stockTicks, 116 + 181);
  EXPECT_EQ((stockTicks - 116 - 181) % 72, 0);
  EXPECT_TRUE(ReadBytes(KrPathJoin(folder_, "stock", "sh000300.tick")).empty()) << "compact ticks are not written";
  const std::vector<char> ff = ReadBytes(KrPathJoin(folder_, "future", "shIF2703.tick"));
  CKR_TickStore back;
  ASSERT_EQ(KR_ParseTickFile(ff.data(), ff.size(), KR_TICK_MARKET_FUTURE, kPeerTradingDate, back), 1);
  EXPECT_EQ(back.Count(), futureHeld);
}

// Ten codes of 30,000 ticks each, read by one window on a notice. Both hand-outs run in alternating blocks
// beside a bare copy of the same bytes into a kept buffer and an allocate-and-copy-and-free of them; the
// medians of the blocks are printed. What is checked: every record, from both hand-outs, in every block, and
// the hand-out's speed as a ratio to the allocate-and-copy measured beside it.
TEST_F(QuoteTickTest, TenCodesOfThirtyThousandTicksOnANotice) {
  const int h = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(h, 0);
  const std::vector<char> records = Records(h, 1012, 76);
  ASSERT_GE(records.size(), 10u * 76);
  const int kTicks = 30000;
  std::vector<int32_t> times;
  for (int i = 0, ms = 0; i < kTicks; ++i, ms += 700) {
    const int s = 9 * 3600 + ms / 1000;
    times.push_back(((s / 3600) * 10000 + (s / 60 % 60) * 100 + s % 60) * 1000 + ms % 1000);
  }
  std::vector<KR_struOptionTickQuery> queries;
  for (int k = 0; k < 10; ++k) {
    const char* rec = records.data() + size_t(k) * 76;
    const KRMD_struSecurityCode code = OptionCodeRow(rec);
    WriteBytes(KrPathJoin(folder_, "Option", KR_TickFileName(KR_TICK_MARKET_OPTION, code) + ".tick"),
               TickFile(code, KR_TICK_SLOT, OptionTicks(code.nContractNo, times), kPeerTradingDate));
    queries.push_back(OptionQuery(rec, 0, KR_TICKDATA_ALL));
  }
  KR_PeerMuteMarket(1203, 1);
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "ten", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_GT(Watch(h, 1203, w.GetSafeHwnd(), 1, queries.data(), 10, sizeof queries[0]), 0);
  const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(PumpUntil([&] { return !w.heads.empty(); }, 20000));
  const __KR_AnsHead_Normal notice = w.heads.back();

  const int kRecords = 10 * kTicks;
  const size_t bytes = size_t(kRecords) * 148;
  // The first hand-out is the reference of every later one and the source of both baselines.
  std::vector<char> expected;
  {
    char* rows = nullptr;
    int count = 0;
    __KR_AnsHead_Normal head = notice;
    ASSERT_EQ(KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&head), 0, rows, count), 0);
    ASSERT_EQ(count, kRecords);
    expected.assign(rows, rows + bytes);
    delete[] rows;
  }
  for (int k = 0; k < 10; ++k) {
    const CKRMD_struOptionTickData* first =
        reinterpret_cast<const CKRMD_struOptionTickData*>(expected.data()) + k * kTicks;
    EXPECT_EQ(std::string(first->szCode), std::string(queries[size_t(k)].szCode));
    EXPECT_EQ(first->nTime, times.front());
    EXPECT_EQ(first[kTicks - 1].nTime, times.back());
  }
  std::unique_ptr<char[]> kept(new char[bytes]);
  char* buf = nullptr;  // the maintained read's buffer, kept by the caller between calls
  int bufBytes = 0;
  volatile uintptr_t sink = 0;
  int mismatches = 0;

  enum { kBare, kAllocCopy, kMaintain, kAnswer, kPaths };
  auto run = [&](int path) {
    switch (path) {
      case kBare:
        std::memcpy(kept.get(), expected.data(), bytes);
        sink = uintptr_t(kept[bytes - 1]);
        break;
      case kAllocCopy: {
        char* p = new char[bytes];
        std::memcpy(p, expected.data(), bytes);
        sink = reinterpret_cast<uintptr_t>(p) + uintptr_t(p[bytes - 1]);
        delete[] p;
        break;
      }
      case kMaintain: {
        int count = 0;
        if (KR_RADorivuGetMaintianData(h, 1203, buf, count, bufBytes, reinterpret_cast<char*>(queries.data()), 10,
                                       KR_TICKDATA_ALL) != 0 ||
            count != kRecords)
          ++mismatches;
        bufBytes = count * 148;  // the caller keeps its buffer: later calls fill it in place
        if (buf && count == kRecords) sink = uintptr_t(buf[bytes - 1]);
        break;
      }
      case kAnswer: {
        char* rows = nullptr;
        int count = 0;
        __KR_AnsHead_Normal head = notice;
        if (KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&head), 0, rows, count) != 0 || count != kRecords)
          ++mismatches;
        if (rows && count == kRecords) sink = uintptr_t(rows[bytes - 1]);
        delete[] rows;  // the window frees it
        break;
      }
    }
  };
  // The records of both hand-outs are checked outside the timed blocks.
  auto check = [&] {
    int count = 0;
    char* rows = nullptr;
    __KR_AnsHead_Normal head = notice;
    EXPECT_EQ(KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&head), 0, rows, count), 0);
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(rows && std::memcmp(rows, expected.data(), bytes) == 0) << "the hand-out changed";
    delete[] rows;
    EXPECT_TRUE(buf && std::memcmp(buf, expected.data(), bytes) == 0) << "the maintained read changed";
  };
  for (int p = 0; p < kPaths; ++p) run(p);  // warm: the kept buffers exist and are touched
  const int kRounds = 7, kPerBlock = 3;
  std::vector<double> ms[kPaths];
  for (int r = 0; r < kRounds; ++r) {
    for (int i = 0; i < kPaths; ++i) {
      const int p = (r + i) % kPaths;  // each path takes every place in the order in turn
      const auto a = std::chrono::steady_clock::now();
      for (int b = 0; b < kPerBlock; ++b) run(p);
      ms[p].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count() /
                      kPerBlock);
    }
    check();
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(std::memcmp(kept.get(), expected.data(), bytes), 0);
  delete[] buf;
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double bare = median(ms[kBare]), alloc = median(ms[kAllocCopy]), maintain = median(ms[kMaintain]),
               answer = median(ms[kAnswer]);
  std::printf(
      "[ figures ] 10 codes x %d ticks = %d records of 148 bytes (%.1f MB) a notice; files read on first watch "
      "%.1f ms; medians of %d alternating blocks of %d calls:\n"
      "[ figures ]   bare copy into a kept buffer %.2f ms (%.2f GB/s); allocate, copy and free %.2f ms\n"
      "[ figures ]   KR_RADorivuGetMaintianData (buffer kept) %.2f ms = %.2f x the bare copy\n"
      "[ figures ]   KR_RADorivuGetAnsData (new array, freed) %.2f ms = %.2f x allocate-and-copy\n",
      kTicks, kRecords, double(bytes) / 1e6, loadMs, kRounds, kPerBlock, bare, double(bytes) / bare / 1e6, alloc,
      maintain, maintain / bare, answer, answer / alloc);
  // The hand-out allocates the array the window frees, so its baseline is the allocate-and-copy measured in
  // the same blocks: both slow down alike on a busy machine, and building the records on top of the copy
  // stays within a small multiple of it (about 1 when it is well done).
  EXPECT_LT(answer / alloc, 2.0) << "the hand-out against allocate-and-copy";
}

namespace {

// A store of the ticks a maintainer holds for a contract (empty when it holds none).
std::unique_ptr<CKR_TickStore> HeldStore(int handle, int kind, int contract) {
  int slot = 0;
  const int n = KR_QuoteStoreTest_TickRows(handle, kind, contract, nullptr, 0, &slot);
  std::unique_ptr<CKR_TickStore> s(new CKR_TickStore(slot > 0 ? slot : KR_TICK_SLOT));
  if (n <= 0) return s;
  std::vector<char> rows(size_t(n) * size_t(slot));
  KR_QuoteStoreTest_TickRows(handle, kind, contract, rows.data(), int(rows.size()), &slot);
  s->Assign(rows.data(), n);
  return s;
}

// The records as they were built before the hand-out went by blocks: every code's picks, then one record at a
// time by the record functions, over a zero-filled array or over the caller's bytes (fill).
std::vector<char> OldRecords(KR_TickRecordForm form, const std::vector<const KRMD_struSecurityCode*>& codes,
                             const std::vector<const CKR_TickStore*>& stores, const std::vector<int32_t>& since,
                             const KR_TickPickRule& rule, char fill) {
  const size_t size = size_t(KR_TickRecordSize(form));
  std::vector<char> out;
  for (size_t k = 0; k < stores.size(); ++k) {
    std::vector<int> picks;
    KR_PickTicks(*stores[k], since[k], rule, picks);
    for (int i : picks) {
      out.resize(out.size() + size, fill);
      char* r = &out[out.size() - size];
      const char* tick = stores[k]->Row(i);
      if (stores[k]->SlotSize() == KR_COMPACT_TICK_SLOT)
        KR_CompactTickData(codes[k], tick, reinterpret_cast<KR_struStockTickData*>(r));
      else if (form == KR_RECORD_FUTURE)
        KR_FutureTickData(codes[k], tick, reinterpret_cast<CKRMD_struFutureTickData*>(r));
      else if (form == KR_RECORD_OPTION)
        KR_OptionTickData(codes[k], tick, reinterpret_cast<CKRMD_struOptionTickData*>(r));
      else
        KR_StockTickData(codes[k], tick, reinterpret_cast<KR_struStockTickData*>(r));
    }
  }
  return out;
}

// Where two record arrays first differ, as a text ("" when they are the same).
std::string FirstDifference(const char* got, int count, const std::vector<char>& expected, size_t size) {
  if (size_t(count) * size != expected.size())
    return "count " + std::to_string(count) + ", expected " + std::to_string(expected.size() / size);
  for (size_t i = 0; i < expected.size(); ++i)
    if (got[i] != expected[i]) return "record " + std::to_string(i / size) + " byte " + std::to_string(i % size);
  return "";
}

}  // namespace

// A day of ticks of each market (options; stocks with a compact index; futures), handed out by both exports,
// is byte for byte what the records built the old way give: the notice's records in a new array, and the
// maintained read of every tick and of one a minute from 09:30 and from 11:00, into a new array and into the
// caller's array of other bytes.
TEST_F(QuoteTickTest, HandOutIsTheOldRecordsForADayOfEachMarket) {
  const int option = Ready(KRRADORIVU_OPTION, 1012, 76);
  ASSERT_GT(option, 0);
  const int stock = Ready(KRRADORIVU_STOCK, 1010, 60);
  ASSERT_GT(stock, 0);
  const int future = Ready(KRRADORIVU_FUTURE, 1011, 60);
  ASSERT_GT(future, 0);
  peer_->Step(6600);  // the whole day, 09:30:00 to 15:00:00, before anything is watched: one answer each

  const std::vector<char> optionRecords = Records(option, 1012, 76);
  const KRMD_struSecurityCode optionCode = OptionCodeRow(optionRecords.data());
  int shares = 0, index = 0, fut = 0;
  ASSERT_GT(KR_QuoteStoreTest_FindCode(0, "600000", &shares), 0);
  ASSERT_GT(KR_QuoteStoreTest_FindCode(0, "000300", &index), 0);
  ASSERT_GT(KR_QuoteStoreTest_FindCode(1, "IF2703", &fut), 0);
  KR_struStockTickQuery sq[2];
  std::memset(sq, 0, sizeof sq);
  std::strcpy(sq[0].szCode, "600000");
  std::strcpy(sq[1].szCode, "000300");
  KR_struFutureTickQuery fq;
  std::memset(&fq, 0, sizeof fq);
  std::strcpy(fq.szCode, "IF2703");
  KR_struOptionTickQuery oq = OptionQuery(optionRecords.data(), 0, KR_TICKDATA_ALL);

  struct Market {
    const char* name;
    int handle, kind, table;
    KR_TickRecordForm form;
    std::vector<int> contracts;
    char* queries;
    int stride, fromOffset;
    KR_TickPickRule every, minute;  // the maintained read's rules of KR_TICKDATA_ALL and KR_TICKDATA_MINUTE
  };
  Market markets[] = {
      {"option",
       option,
       1203,
       2,
       KR_RECORD_OPTION,
       {optionCode.nContractNo},
       reinterpret_cast<char*>(&oq),
       int(sizeof oq),
       int(offsetof(KR_struOptionTickQuery, nFromTime)),
       {KR_PICK_RISING_VOLUME, 0, int(offsetof(KRMD_struOptionTick, iTotalVolume))},
       {KR_PICK_LAST_PER_MINUTE, 0, 0}},
      {"stock and index",
       stock,
       1200,
       0,
       KR_RECORD_STOCK,
       {shares, index},
       reinterpret_cast<char*>(sq),
       int(sizeof sq[0]),
       int(offsetof(KR_struStockTickQuery, nFromTime)),
       {KR_PICK_ALL, 0, 0},
       {KR_PICK_LAST_PER_MINUTE, 0, 0}},
      {"future",
       future,
       1202,
       1,
       KR_RECORD_FUTURE,
       {fut},
       reinterpret_cast<char*>(&fq),
       int(sizeof fq),
       int(offsetof(KR_struFutureTickQuery, nFromTime)),
       {KR_PICK_ALL, 0, 0},
       {KR_PICK_FIRST_PER_PERIOD, 60, 0}},
  };
  for (Market& m : markets) {
    SCOPED_TRACE(m.name);
    CAnswerProbe w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, m.name, WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_GT(Watch(m.handle, m.kind, w.GetSafeHwnd(), 1, m.queries, int(m.contracts.size()), m.stride), 0);
    for (int c : m.contracts) {
      ASSERT_TRUE(CaughtUp(m.handle, m.kind, c));
      EXPECT_EQ(KR_QuoteStoreTest_TickCount(m.handle, m.kind, c), KR_PeerTickCount(c));
    }
    ASSERT_TRUE(PumpUntil([&] { return !w.heads.empty(); }, 20000));
    std::vector<std::unique_ptr<CKR_TickStore>> held;
    std::vector<KRMD_struSecurityCode> rows(m.contracts.size());
    std::vector<const KRMD_struSecurityCode*> codes;
    std::vector<const CKR_TickStore*> stores;
    for (size_t k = 0; k < m.contracts.size(); ++k) {
      held.push_back(HeldStore(m.handle, m.kind, m.contracts[k]));
      ASSERT_GT(held.back()->Count(), 1000) << "a day of ticks";
      ASSERT_TRUE(KR_QuoteStoreTest_CodeRow(m.table, m.contracts[k], reinterpret_cast<char*>(&rows[k])));
      codes.push_back(&rows[k]);
      stores.push_back(held.back().get());
    }
    if (m.form == KR_RECORD_STOCK) {
      EXPECT_EQ(stores[1]->SlotSize(), KR_COMPACT_TICK_SLOT) << "the index's ticks";
    }
    const size_t size = size_t(KR_TickRecordSize(m.form));

    // The notice: every tick after the window's since time, in a new array with ten zero bytes behind.
    char* got = nullptr;
    int count = 0;
    __KR_AnsHead_Normal head = w.heads.back();
    ASSERT_EQ(KR_RADorivuGetAnsData(m.handle, reinterpret_cast<char*>(&head), 0, got, count), 0);
    const std::vector<char> notice =
        OldRecords(m.form, codes, stores, std::vector<int32_t>(codes.size(), 0), {KR_PICK_ALL, 0, 0}, 0);
    EXPECT_EQ(FirstDifference(got, count, notice, size), "");
    if (got && size_t(count) * size == notice.size()) {
      EXPECT_EQ(std::string(got + notice.size(), 10), std::string(10, '\0')) << "the ten bytes behind";
    }
    delete[] got;

    // The maintained read.
    for (int32_t since : {0, 110000000}) {
      for (int c = 0; c < int(m.contracts.size()); ++c)
        std::memcpy(m.queries + size_t(c) * size_t(m.stride) + m.fromOffset, &since, 4);
      for (KR_ENUM_TICKDATA mode : {KR_TICKDATA_ALL, KR_TICKDATA_MINUTE}) {
        SCOPED_TRACE("since " + std::to_string(since) + " mode " + std::to_string(int(mode)));
        const KR_TickPickRule& rule = mode == KR_TICKDATA_ALL ? m.every : m.minute;
        const std::vector<int32_t> from(codes.size(), since);
        const std::vector<char> fresh = OldRecords(m.form, codes, stores, from, rule, 0);
        const std::vector<char> over = OldRecords(m.form, codes, stores, from, rule, 0x5A);
        ASSERT_FALSE(fresh.empty());
        // No array of the caller's: a new one.
        got = nullptr;
        count = 0;
        ASSERT_EQ(KR_RADorivuGetMaintianData(m.handle, m.kind, got, count, 0, m.queries, int(m.contracts.size()), mode),
                  0);
        EXPECT_EQ(FirstDifference(got, count, fresh, size), "");
        delete[] got;
        // The caller's array, large enough, of other bytes: filled in place.
        std::vector<char> mine(fresh.size() + 3 * size, 0x5A);
        got = mine.data();
        count = 0;
        ASSERT_EQ(KR_RADorivuGetMaintianData(m.handle, m.kind, got, count, int(mine.size()), m.queries,
                                             int(m.contracts.size()), mode),
                  0);
        ASSERT_EQ(got, mine.data());
        EXPECT_EQ(FirstDifference(got, count, over, size), "");
        EXPECT_EQ(std::string(mine.data() + over.size(), 3 * size), std::string(3 * size, 0x5A));
      }
    }
  }
}
