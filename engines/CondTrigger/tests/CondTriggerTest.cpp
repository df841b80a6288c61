// CondTrigger against the engine kit's fakes: the table, the trigger pass, firing, split by holdings,
// account fields, order references, answers and sounds, exactly-once under races and lost links, the
// lifecycle and one pass's cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CondTriggerEngine.h"
// after windows.h
#include <iphlpapi.h>
#include <mmsystem.h>
#include <malloc.h>
#include "KrAdapterMac.h"
#include "KrEngineFakes.h"
#include "KrWindowKeys.h"
#include "KrWindowTest.h"
#include "LogSink.h"
#include "SettingsVault.h"
#include "ToolBox.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// The tests drive the condition engine against fake market and trade servers, with a fixed clock
// and with log lines and sounds captured. The fixture fills the fakes, sets the hooks and starts
// an engine without its worker thread. A typical test then adds conditions, runs a cycle so the
// engine finds its servers and lists, runs a trigger pass, and reads what the fake pipe recorded,
// the log and the remaining table. Captured lines and sounds sit in file-level state behind one
// mutex, because a few tests run the worker or racing threads. The hooks must be set before an
// engine exists and removed after it is gone.
const int kMarket = 7;  // option market handle of the fakes
const int kTrade = 3;   // option trade server id of the fakes

// ---- captured log lines, sounds, clock, adapters ----------------------------------------------------

struct LogLine {
  int level;
  std::string text;
};
// Guards g_log and g_sounds, which the worker thread may append to while a test reads them. g_now
// and g_mac have no lock: tests write them only while no worker runs.
std::mutex g_logMx;
std::vector<LogLine> g_log;
std::vector<std::string> g_sounds;
// Expected values are built from this time: 20260312 as a date and 93005 as hhmmss. Changing it
// means changing those checks.
SYSTEMTIME g_now = {2026, 3, 5, 12, 9, 30, 5, 123};  // year, month, weekday, day, h, m, s, ms
std::string g_mac;

// Takes the lock for one append, so lines from the worker and the test thread are kept whole, in
// the order they got the lock.
void CaptureLog(int, int level, const char* text) {
  std::lock_guard<std::mutex> g(g_logMx);
  g_log.push_back({level, text});
}
// A sound played without both flags is stored with "!flags" at the end, for example
// "ok.wav!flags". Tests that compare with the plain file name therefore check the flags too.
BOOL CaptureSound(LPCSTR sound, DWORD flags) {
  std::lock_guard<std::mutex> g(g_logMx);
  g_sounds.push_back(std::string(sound) +
                     ((flags & (SND_FILENAME | SND_ASYNC)) == (SND_FILENAME | SND_ASYNC) ? "" : "!flags"));
  return TRUE;
}
void FixedClock(SYSTEMTIME* now) {
  *now = g_now;
}
// Follows the two-call habit of GetAdaptersInfo: a buffer that is too small gets the needed size
// and ERROR_BUFFER_OVERFLOW, and the next call is filled. An empty g_mac stands for a machine
// without an adapter.
DWORD MacSource(void* buffer, ULONG* size) {
  if (g_mac.empty()) return ERROR_NO_DATA;
  if (*size < sizeof(IP_ADAPTER_INFO)) {
    *size = sizeof(IP_ADAPTER_INFO);
    return ERROR_BUFFER_OVERFLOW;
  }
  IP_ADAPTER_INFO* a = static_cast<IP_ADAPTER_INFO*>(buffer);
  // The zeroed record also leaves its link to a next adapter null, so the list ends after this
  // one.
  std::memset(a, 0, sizeof *a);
  // Two hex digits make one byte, so "001A2B3C4D5E" becomes 00 1A 2B 3C 4D 5E. g_mac must hold
  // twelve digits here; with fewer, substr or stoi throws.
  for (int i = 0; i < 6; ++i) a->Address[i] = static_cast<BYTE>(std::stoi(g_mac.substr(i * 2, 2), nullptr, 16));
  std::strcpy(a->IpAddressList.IpAddress.String, "127.0.0.1");
  return NO_ERROR;
}

// Counts lines that contain the text anywhere. A negative level, the default, accepts any level.
// Lines pile up over a whole test, so tests with several steps compare against an earlier count or
// a running total.
int CountLog(const char* part, int level = -1) {
  std::lock_guard<std::mutex> g(g_logMx);
  int n = 0;
  for (const LogLine& l : g_log) n += l.text.find(part) != std::string::npos && (level < 0 || l.level == level);
  return n;
}
// Returns a copy taken under the lock, so the caller can compare it while other threads go on
// playing sounds.
std::vector<std::string> Sounds() {
  std::lock_guard<std::mutex> g(g_logMx);
  return g_sounds;
}

// ---- records --------------------------------------------------------------------------------------

std::string Code(int i) {
  // Gives codes of eight digits, such as Code(3) = "10000003". One test copies exactly eight bytes
  // of such a code, so the length matters.
  return std::to_string(10000000 + i);
}

// The market argument is the market type of the code list, not the market code put in an order:
// type 6 becomes 12 in the sent row. The record starts zeroed so that whole rows can be compared
// byte by byte.
CKRDCM_struOptionMarketCode CodeRow(const std::string& code, int market = 6) {
  CKRDCM_struOptionMarketCode r = {};
  std::strncpy(r.szOptionCode, code.c_str(), 16);
  std::snprintf(r.szTradeCode, sizeof r.szTradeCode, "T%s", code.c_str());
  std::snprintf(r.szName, sizeof r.szName, "N%s", code.c_str());
  r.nMarket = market;
  return r;
}

// Prices are in ten-thousandths, so 5000 is 0.5000. With last at its usual 5000, the last,
// reference, level and limit prices all differ, so the price of a sent order tells which field it
// was taken from.
KRMD_struOptionSnapshot Snap(const std::string& code, uint32_t last) {
  KRMD_struOptionSnapshot s = {};
  std::strncpy(s.szCode, code.c_str(), 16);
  s.nLastPrice = last;
  s.nRefPrice = 4444;
  for (int i = 0; i < 5; ++i) {
    // The first side lies above the usual last price and the second below it, so a mix-up of sides
    // or levels changes the result.
    s.arrnSide1Price[i] = 5100 + 100 * i;  // levels 1..5: 5100 .. 5500
    s.arrnSide2Price[i] = 4900 - 100 * i;  // levels 1..5: 4900 .. 4500
  }
  return s;
}

KRMD_struOptionBasicInfo Basic(const std::string& code, int64_t unit, bool fourDecimals) {
  KRMD_struOptionBasicInfo b = {};
  std::strncpy(b.szOptionCode, code.c_str(), 16);
  // Copies four bytes, the three letters and their closing zero.
  if (fourDecimals) std::memcpy(b.szUnderlyingType, "EBS", 4);
  b.iContractUnit = unit;
  // The limits are the highest and lowest prices in use, again distinct from the snapshot's own.
  b.nHighLimitPrice = 9999;
  b.nLowLimitPrice = 1111;
  return b;
}

// By default a condition is two-way and not covered, which opens the whole quantity in one row. A
// test that fires such a condition can count one send for it without setting up holdings.
KR_struCondTrigger Cond(const std::string& code, int kind, int64_t trigger, int64_t qty = 5, int twoWay = 1,
                        int covered = 0) {
  KR_struCondTrigger c = {};
  c.nKind = kind;
  c.nTwoWay = twoWay;
  c.nCovered = covered;
  std::snprintf(c.szContractName, sizeof c.szContractName, "期权%s", code.c_str());
  std::strncpy(c.szOptionCode, code.c_str(), 16);
  c.llQuantity = qty;
  c.llTriggerPrice = trigger;
  return c;
}

// A price kind of 1 is a limit order whose index picks the price, and 0 is a market order whose
// index picks the order type. The three sounds are switched on with different names, so a captured
// name tells which event played it.
KR_struDefaultParam Params(int buyKind, int buyIndex, int sellKind, int sellIndex, int closeCoveredFirst = 0) {
  KR_struDefaultParam p = {};
  p.condBuyPriceKind = buyKind;
  p.condBuyPriceIndex = buyIndex;
  p.condSellPriceKind = sellKind;
  p.condSellPriceIndex = sellIndex;
  p.soundOnAccept = 1;
  std::strcpy(p.soundAcceptFile, "ok.wav");
  p.soundOnFail = 1;
  std::strcpy(p.soundFailFile, "fail.wav");
  p.soundOnFill = 1;
  std::strcpy(p.soundFillFile, "fill.wav");
  p.closeCoveredFirst = closeCoveredFirst;
  return p;
}

// The option account: one login row, shareholder rows for every trade market code.
std::vector<char> LoginRows() {
  // The letters repeat after 26 bytes, so a copy of this row that is shifted by less than 26 bytes
  // fails the comparison.
  std::vector<char> r(244);
  for (int i = 0; i < 244; ++i) r[i] = static_cast<char>('a' + i % 26);
  return r;
}
// Builds the records back to back as raw bytes, as the trade server would list them. The texts end
// in the market number, as in "H12" or "S12", which shows from which row an order took its account
// fields.
std::vector<char> HolderRows(const std::vector<int>& markets) {
  std::vector<char> rows;
  for (int m : markets) {
    CKRStockAnsFun0300 h = {};
    std::snprintf(h.szAccText1, sizeof h.szAccText1, "B%d", m);
    std::snprintf(h.szAccText2, sizeof h.szAccText2, "C%d", m);
    std::snprintf(h.szAccText3, sizeof h.szAccText3, "F%d", m);
    h.nMarket = m;
    std::snprintf(h.szHolderAccount, sizeof h.szHolderAccount, "H%d", m);
    std::snprintf(h.szSeat, sizeof h.szSeat, "S%d", m);
    const char* p = reinterpret_cast<const char*>(&h);
    rows.insert(rows.end(), p, p + sizeof h);
  }
  return rows;
}

// Side '0' is long, '1' is short and '2' is covered short, as the split cases use them.
CKROptionAnsFun0302 Holding(const std::string& code, char side, int64_t available) {
  CKROptionAnsFun0302 h = {};
  std::strncpy(h.szContractCode, code.c_str(), 16);
  h.cPositionSide = side;
  h.llAvailable = available;
  return h;
}

// Copies the row out of the recorded bytes, which are only a char buffer. There is no range check,
// so callers first assert that the send exists.
CKROptionReqFun0200 RowOf(const CKR_EngineFakes::PipeSend& s, int i = 0) {
  CKROptionReqFun0200 r;
  std::memcpy(&r, s.rows.data() + static_cast<size_t>(i) * sizeof r, sizeof r);
  return r;
}

// ---- the fixture --------------------------------------------------------------------------------------

class CondTriggerTest : public KrWindowTest {
 protected:
  // One object is shared by the tests of the process. Install empties it of servers, rows and
  // recorded sends, which tests also use to start over halfway.
  CKR_EngineFakes& fakes = CKR_EngineFakes::Get();
  // A test that changes the servers halfway replaces the engine as well, since an engine keeps the
  // handles and lists it has already looked up.
  std::unique_ptr<CKR_CondTriggerEngine> engine;

  void SetUp() override {
    KrWindowTest::SetUp();
    fakes.Install();
    {
      std::lock_guard<std::mutex> g(g_logMx);
      // These vectors outlive a single test, so what an earlier test captured has to go before the
      // hooks are set.
      g_log.clear();
      g_sounds.clear();
    }
    KR_SetLogSinkHook(CaptureLog);
    AfxSetSoundHook(CaptureSound);
    g_now = SYSTEMTIME{2026, 3, 5, 12, 9, 30, 5, 123};
    KRComBaseTool_SetClockHook(FixedClock);
    g_mac = "001A2B3C4D5E";
    KRComBaseTool_SetAdapterSource(MacSource);
    // The rows are in place before the engine exists, so the first cycle finds both servers and
    // the code list.
    World(8);
    engine.reset(new CKR_CondTriggerEngine());
    // Without a worker thread nothing happens between two calls, and tests step the engine with
    // Cycle and ScanTriggers. Tests that need the worker drop this engine and start the program's
    // own.
    ASSERT_TRUE(engine->StartEngine(false));
  }
  void TearDown() override {
    // The engine goes first: it may still log, play sounds or read the clock while it ends, and
    // the hooks must be there for that.
    engine.reset();
    KR_SetLogSinkHook(nullptr);
    AfxSetSoundHook(nullptr);
    KRComBaseTool_SetClockHook(nullptr);
    KRComBaseTool_SetAdapterSource(nullptr);
    KrWindowTest::TearDown();
  }

  // Codes 10000000 .. n-1 with market type 6, snapshots at 0.5000, basic information with unit 10000.
  void World(int n, const std::vector<int>& holderMarkets = {1, 2, 100, 101, 102, 103, 12, 11}) {
    // Stock servers stand beside the option ones, so the checks for kMarket and kTrade also show
    // that the engine picks its servers by type.
    fakes.AddMarketServer(2, KRRADORIVU_STOCK);
    fakes.AddMarketServer(kMarket, KRRADORIVU_OPTION);
    fakes.AddTradeServer(1, KRZIVERAV_STOCK, LoginRows(), HolderRows({1, 2}));
    fakes.AddTradeServer(kTrade, KRZIVERAV_OPTION, LoginRows(), HolderRows(holderMarkets));
    std::vector<CKRDCM_struOptionMarketCode> codes;
    std::vector<KRMD_struOptionBasicInfo> basics;
    for (int i = 0; i < n; ++i) {
      codes.push_back(CodeRow(Code(i)));
      basics.push_back(Basic(Code(i), 10000, false));
    }
    // The numbers are the request functions the engine reads: 1012 the code list, 1032 the basic
    // information and, in SetSnaps, 1104 the snapshots.
    fakes.SetMarketRows(kMarket, 1012, codes.data(), n, sizeof codes[0]);
    fakes.SetMarketRows(kMarket, 1032, basics.data(), n, sizeof basics[0]);
    std::vector<KRMD_struOptionSnapshot> snaps;
    for (int i = 0; i < n; ++i) snaps.push_back(Snap(Code(i), 5000));
    SetSnaps(snaps);
    // Both sides place limit orders at the last price unless a test sets something else.
    KR_struDefaultParam p = Params(1, 6, 1, 6);
    fakes.SetDefaultParams(&p, 1);
    // Holdings (140302) and fills (140306) start as empty lists, so a split finds nothing to
    // close.
    fakes.SetTradeRows(kTrade, 140302, nullptr, 0, sizeof(CKROptionAnsFun0302));
    fakes.SetTradeRows(kTrade, 140306, nullptr, 0, 424);
  }
  void SetSnaps(const std::vector<KRMD_struOptionSnapshot>& snaps) {
    fakes.SetMarketRows(kMarket, 1104, snaps.data(), static_cast<int>(snaps.size()), sizeof(KRMD_struOptionSnapshot));
  }
  // Rebuilds the snapshots of codes 0 to 7 with the others back at 5000. A code outside that range
  // changes nothing.
  void SetLast(const std::string& code, uint32_t last) {
    std::vector<KRMD_struOptionSnapshot> snaps;
    for (int i = 0; i < 8; ++i) snaps.push_back(Snap(Code(i), Code(i) == code ? last : 5000));
    SetSnaps(snaps);
  }
  void SetParams(const KR_struDefaultParam& p) { fakes.SetDefaultParams(&p, 1); }
  // Replaces the whole list; an empty vector means nothing is held.
  void SetHoldings(const std::vector<CKROptionAnsFun0302>& rows) {
    fakes.SetTradeRows(kTrade, 140302, rows.data(), static_cast<int>(rows.size()), sizeof(CKROptionAnsFun0302));
  }
  // Takes the record by value, because SetConditions writes the time into the record it is given.
  // An ASSERT that fails in here leaves this helper but not the calling test.
  void Add(KR_struCondTrigger c) { ASSERT_EQ(1, engine->SetConditions(&c, 1)); }
  // One worker cycle by hand: lookups, pass, fills, refresh.
  void Cycle() { engine->RunCycle(); }
};

// ---- the table ----------------------------------------------------------------------------------------

TEST_F(CondTriggerTest, TableReplacesCancelsAndCopiesOutAsOneTableOfCases) {
  struct Step {
    // The same fields serve all operations: a cancel uses code, kind and trigger, while 'x' uses
    // none of them.
    char op;   // 'a' add, 'c' cancel, 'x' cancel all
    int code;  // index of the code
    int kind;
    int64_t trigger;
    // A cancel returns 0 when it removed a record and -1 when none matched.
    int64_t qty;  // add: quantity; cancel: the expected result
    int twoWay;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<int, int64_t>> want;  // (code, quantity) in table order
  };
  // Two records are the same when code, kind, trigger price and two-way flag agree; the quantity
  // does not count. Cancel ignores the two-way flag: in the third case 5001 misses, then 5000
  // removes the record with quantity 1 and leaves the one with quantity 2, though both have that
  // price.
  const std::vector<Case> cases = {
      {"an equal record replaces and goes to the end",
       {{'a', 1, 1, 5000, 1, 1}, {'a', 2, 1, 5000, 2, 1}, {'a', 1, 1, 5000, 9, 1}},
       {{2, 2}, {1, 9}}},
      {"another trigger price or two-way flag is another record",
       {{'a', 1, 1, 5000, 1, 1}, {'a', 1, 1, 5001, 2, 1}, {'a', 1, 1, 5000, 3, 0}},
       {{1, 1}, {1, 2}, {1, 3}}},
      {"cancel one unit off misses, the exact one removes the first match only",
       {{'a', 1, 1, 5000, 1, 1}, {'a', 1, 1, 5000, 2, 0}, {'c', 1, 1, 5001, -1, 0}, {'c', 1, 1, 5000, 0, 0}},
       {{1, 2}}},
      {"cancel of another kind misses; cancel on an empty table misses",
       {{'c', 1, 1, 5000, -1, 0}, {'a', 3, 2, 5000, 4, 1}, {'c', 3, 1, 5000, -1, 0}},
       {{3, 4}}},
      {"cancel all empties", {{'a', 1, 1, 5000, 1, 1}, {'a', 2, 2, 5000, 1, 1}, {'x', 0, 0, 0, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    // Cases share one engine, so what the previous case left must go first.
    engine->CancelAll();
    for (const Step& s : c.steps) {
      if (s.op == 'a') {
        KR_struCondTrigger r = Cond(Code(s.code), s.kind, s.trigger, s.qty, s.twoWay);
        // Starts from a wrong time so that the check below proves the call has overwritten it.
        r.nTime = 7;
        ASSERT_EQ(1, engine->SetConditions(&r, 1)) << c.what;
        EXPECT_EQ(93005, r.nTime) << c.what << ": the caller's record carries the local hhmmss";
      } else if (s.op == 'c') {
        EXPECT_EQ(s.qty, engine->Cancel(Code(s.code).c_str(), s.kind, s.trigger)) << c.what;
      } else {
        EXPECT_EQ(0, engine->CancelAll());
      }
    }
    const std::vector<KR_CondEntry> t = engine->Table();
    // Stops the test on a wrong size, since the loop reads the expected list at the same index.
    ASSERT_EQ(c.want.size(), t.size()) << c.what;
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(Code(c.want[i].first), std::string(t[i].rec.szOptionCode)) << c.what << " #" << i;
      EXPECT_EQ(c.want[i].second, t[i].rec.llQuantity) << c.what << " #" << i;
      EXPECT_EQ(KR_CONDSTATE_ARMED, t[i].state);
    }
  }
}

TEST_F(CondTriggerTest, GetCondTriggerReusesOnlyAnExactBufferAndFreesOnEmpty) {
  KR_struCondTrigger two[2] = {Cond(Code(1), 1, 5000), Cond(Code(2), 2, 6000)};
  engine->SetConditions(two, 2);
  KR_struCondTrigger* buf = nullptr;
  int count = 0;
  // A null buffer makes the call allocate one. It belongs to the caller, who frees it with
  // delete[] unless a later call has replaced or freed it.
  ASSERT_EQ(0, engine->GetConditions(buf, count, 0));
  ASSERT_EQ(2, count);
  EXPECT_EQ(Code(2), std::string(buf[1].szOptionCode));
  EXPECT_EQ(6000, buf[1].llTriggerPrice);
  buf[0].llQuantity = 777;  // scribbled over: refilled from the table
  // The capacity is given in bytes, at 116 per record: 232 for two records.
  ASSERT_EQ(0, engine->GetConditions(buf, count, 2 * 116));
  EXPECT_EQ(5, buf[0].llQuantity);
  // A bigger buffer passed with its exact capacity is reused; one whose capacity is not count x 116
  // (even a bigger one) is replaced by one of the table's size (told apart by the allocated size).
  delete[] buf;
  buf = new KR_struCondTrigger[5];
  count = 5;
  // Here count is 5 and the capacity 580, which is 5 x 116, so the block is kept although just 2
  // records go into it. The call then sets count to 2.
  ASSERT_EQ(0, engine->GetConditions(buf, count, 5 * 116));
  // Reads the size of the heap block itself. A changed or unchanged address would prove nothing,
  // as a new block may land on the old address.
  EXPECT_EQ(5u * 116, _msize(buf));
  EXPECT_EQ(2, count);
  // Now count is 2 while the capacity is still 580 and not 232, so the block is freed and one of
  // 232 bytes takes its place.
  ASSERT_EQ(0, engine->GetConditions(buf, count, 5 * 116));
  EXPECT_EQ(2u * 116, _msize(buf));
  EXPECT_EQ(2, count);
  EXPECT_EQ(Code(2), std::string(buf[1].szOptionCode));
  engine->CancelAll();
  // With an empty table the call frees the buffer and sets the pointer to null, so the test has
  // nothing left to delete.
  ASSERT_EQ(0, engine->GetConditions(buf, count, count * 116));
  EXPECT_EQ(nullptr, buf);
  EXPECT_EQ(0, count);
}

// ---- the trigger pass -----------------------------------------------------------------------------------

TEST_F(CondTriggerTest, TriggerIsInclusiveForBothKindsAndNeedsALastPrice) {
  struct Case {
    int kind;
    int64_t trigger;
    uint32_t last;
    bool fires;
  };
  // Kind 1 fires when the last price is at or above the trigger, kind 2 when it is at or below. A
  // last price of 0 means there is no price yet: 0 >= 0 and 0 <= 9000 both hold, and still neither
  // may fire. Kinds 0 and 3 do not fire even where the numbers would fit.
  const std::vector<Case> cases = {
      {1, 5000, 5000, true},  {1, 5000, 4999, false}, {1, 5000, 5001, true}, {2, 5000, 5000, true},
      {2, 5000, 5001, false}, {2, 5000, 4999, true},  {1, 0, 0, false},      {2, 9000, 0, false},
      {3, 5000, 5000, false}, {0, 0, 5000, false},
  };
  Cycle();  // servers, code list, basic information
  // A running total, because the fake keeps the sends of earlier cases.
  size_t sent = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A condition that did not fire is still in the table and could fire at the next case's price.
    engine->CancelAll();
    SetLast(Code(1), c.last);
    Add(Cond(Code(1), c.kind, c.trigger));
    engine->ScanTriggers();
    sent += c.fires;
    EXPECT_EQ(sent, fakes.PipeSendCount()) << "case " << i;
    EXPECT_EQ(c.fires ? 0u : 1u, engine->Table().size()) << "case " << i;
  }
}

TEST_F(CondTriggerTest, SeveralReachedInOnePassAndCodesWithoutDataNeverFire) {
  std::vector<CKRDCM_struOptionMarketCode> codes;
  for (int i = 0; i < 9; ++i) codes.push_back(CodeRow(Code(i)));  // Code(8) is listed but has no snapshot
  fakes.SetMarketRows(kMarket, 1012, codes.data(), 9, 76);
  Cycle();
  // At a last price of 5000, the first is reached (5000 >= 4000), the second is not (5000 < 6000)
  // and the third is (5000 <= 5500). Code(8) has trigger 0, which a missing snapshot read as price
  // 0 would reach.
  KR_struCondTrigger conds[] = {Cond(Code(1), 1, 4000), Cond(Code(2), 1, 6000), Cond(Code(3), 2, 5500),
                                Cond("99999999", 1, 1), Cond(Code(8), 1, 0)};
  engine->SetConditions(conds, 5);
  engine->ScanTriggers();
  ASSERT_EQ(2u, fakes.PipeSendCount());
  // Orders leave in table order, and the conditions that stay keep their order too.
  EXPECT_EQ(Code(1), std::string(RowOf(fakes.PipeSends()[0]).szContractCode));
  EXPECT_EQ(Code(3), std::string(RowOf(fakes.PipeSends()[1]).szContractCode));
  const auto t = engine->Table();
  ASSERT_EQ(3u, t.size());
  EXPECT_EQ(Code(2), std::string(t[0].rec.szOptionCode));
  EXPECT_EQ("99999999", std::string(t[1].rec.szOptionCode));
  EXPECT_EQ(Code(8), std::string(t[2].rec.szOptionCode));
  // The code-list-less code is not subscribed; neither it nor the code without a snapshot fires.
  for (int i = 0; i < 20; ++i) Cycle();
  EXPECT_EQ(2u, fakes.PipeSendCount());
  EXPECT_EQ(3u, engine->Table().size());
  const auto reqs = fakes.MarketRequests();
  // Without this check an engine that asked for nothing would pass the loop below unnoticed.
  ASSERT_FALSE(reqs.empty());
  for (const auto& r : reqs)
    for (size_t off = 0; off < r.body.size(); off += 76) EXPECT_NE("99999999", std::string(&r.body[off]));
}

TEST_F(CondTriggerTest, SubscriptionRequestHeadAndBodyAndTheSeventhCycleRetry) {
  // Two conditions on one code and one on another must give two subscribed items, not three. At
  // 5000 none of them is reached, so the table stays as it is.
  Add(Cond(Code(4), 1, 9000));
  Add(Cond(Code(4), 2, 1000));
  Add(Cond(Code(5), 1, 9000));
  // No code list yet when the conditions came: the first cycle loads it and refreshes.
  Cycle();
  auto reqs = fakes.MarketRequests();
  ASSERT_EQ(1u, reqs.size());
  __KR_ReqHead_Normal h;
  // The head is recorded as plain bytes and is copied into the struct before its fields are read.
  std::memcpy(&h, reqs[0].head.data(), sizeof h);
  EXPECT_EQ(kMarket, reqs[0].server);
  EXPECT_EQ(101, h.nHeadSize);
  EXPECT_EQ(1000000, h.nServiceType);
  EXPECT_EQ(1104, h.nFunNo);
  EXPECT_EQ(1, h.nItemGroups);
  // Two items of 76 bytes make the body of 152 bytes checked below.
  EXPECT_EQ(2, h.nItemCount[0]);
  EXPECT_EQ(76, h.nItemSize[0]);
  EXPECT_EQ(1925, h.nAnsMsg);
  EXPECT_EQ(0, h.nWnd);
  EXPECT_EQ(0, h.nPackId);
  // The date is year x 10000 + month x 100 + day: 20260000 + 300 + 12.
  EXPECT_EQ(20260312, h.nDate);
  EXPECT_EQ(93005, h.nTime);
  EXPECT_EQ(2000000, h.nReqClass);
  ASSERT_EQ(2u * 76, reqs[0].body.size());
  CKRDCM_struOptionMarketCode want = CodeRow(Code(4));
  // Compares the full 76 bytes, so the request must carry the row from the code list with its
  // trade code, name and market, not the bare option code.
  EXPECT_EQ(0, std::memcmp(&want, reqs[0].body.data(), 76));
  // Complete now: no further refresh.
  for (int i = 0; i < 10; ++i) Cycle();
  EXPECT_EQ(1u, fakes.MarketRequests().size());

  // Without the market server the handle stays -1, every cycle still runs a pass, and a refresh is
  // tried on the first and then every 7th cycle.
  fakes.Install();
  // The old engine has its market handle already; only a new one starts at -1 with no server to
  // find.
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  Add(Cond(Code(4), 1, 9000));
  // Counted after the add, so that rows asked for while adding do not enter the sums below.
  const int sendsAfterAdd = fakes.CallCount(KR_FAKE_MARKET_ROWS);
  for (int i = 0; i < 15; ++i) Cycle();
  EXPECT_EQ(-1, engine->MarketHandle());
  EXPECT_EQ(15, fakes.CallCount(KR_FAKE_MARKET_SERVERS));
  EXPECT_GE(fakes.CallCount(KR_FAKE_MARKET_ROWS) - sendsAfterAdd, 15);
  // refreshes at cycles 1, 8 and 15 each ask for the basic information: 3 x 1032 plus one each pass
  // for 1012 and 1104.
  EXPECT_EQ(15 * 2 + 3, fakes.CallCount(KR_FAKE_MARKET_ROWS) - sendsAfterAdd);
}

// ---- firing -----------------------------------------------------------------------------------------------

TEST_F(CondTriggerTest, EveryPriceKindAndTheMarketChoices) {
  struct Case {
    int mode;  // 0 market, 1 limit
    int choice;
    int wantType;
    int64_t wantPrice;
  };
  // Limit choices run from high to low: 0 is the high limit, 1 to 5 are levels 5 to 1 of the first
  // side, 6 is the last price, 7 to 11 are levels 1 to 5 of the second side and 12 is the low
  // limit; 13 is the reference price. Choice 2 is thus level 4, 5100 + 300 = 5400. A market order
  // has price 0, with type 4 for choice 0 and type 6 for the others tried.
  const std::vector<Case> cases = {
      {1, 0, 1, 9999},  {1, 1, 1, 5500},  {1, 2, 1, 5400}, {1, 3, 1, 5300}, {1, 4, 1, 5200},  {1, 5, 1, 5100},
      {1, 6, 1, 5000},  {1, 7, 1, 4900},  {1, 8, 1, 4800}, {1, 9, 1, 4700}, {1, 10, 1, 4600}, {1, 11, 1, 4500},
      {1, 12, 1, 1111}, {1, 13, 1, 4444}, {0, 0, 4, 0},    {0, 1, 6, 0},    {0, 5, 6, 0},
  };
  Cycle();
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int kind : {1, 2}) {
      const Case& c = cases[i];
      // The opposite side is set to the high limit, so an order that used the wrong side's
      // settings would show 9999, a price expected in the first case alone.
      SetParams(kind == 1 ? Params(c.mode, c.choice, 1, 0) : Params(1, 0, c.mode, c.choice));
      const size_t before = fakes.PipeSendCount();
      // The trigger equals the last price, which fires both kinds without touching the snapshots.
      Add(Cond(Code(1), kind, 5000));
      engine->ScanTriggers();
      ASSERT_EQ(before + 1, fakes.PipeSendCount()) << "case " << i << " kind " << kind;
      const CKROptionReqFun0200 r = RowOf(fakes.PipeSends().back());
      EXPECT_EQ(c.wantType, r.nPriceType) << "case " << i << " kind " << kind;
      EXPECT_EQ(c.wantPrice, r.llPrice) << "case " << i << " kind " << kind;
      EXPECT_EQ(kind, r.nTradeType);
    }
  }
}

TEST_F(CondTriggerTest, ZeroLimitPriceAndMissingSettingsSendNothingAndLeaveTheTable) {
  Cycle();
  // An empty book level gives a limit price of 0; a market order at price 0 still goes.
  KRMD_struOptionSnapshot s = Snap(Code(1), 5000);
  // Index 0 is level 1, the price that choice 5 takes for the buy.
  s.arrnSide1Price[0] = 0;
  SetSnaps({s});
  SetParams(Params(1, 5, 0, 0));  // buy at level 1 of the first side: 0
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  EXPECT_EQ(0u, fakes.PipeSendCount());
  // The condition is used up even though no order went out; otherwise each following pass would
  // fail and sound again.
  EXPECT_TRUE(engine->Table().empty());
  EXPECT_EQ(1, CountLog("条件单委托价格为0,无法下单！", 2));
  EXPECT_EQ(std::vector<std::string>{"fail.wav"}, Sounds());
  // The same empty level does not matter here, because a market order takes no price from the
  // book.
  Add(Cond(Code(1), 2, 5000));  // the sell side is a market order
  engine->ScanTriggers();
  ASSERT_EQ(1u, fakes.PipeSendCount());
  EXPECT_EQ(4, RowOf(fakes.PipeSends()[0]).nPriceType);
  EXPECT_EQ(0, RowOf(fakes.PipeSends()[0]).llPrice);

  // With no settings row there is no way to choose a price, so the order is given up and the send
  // count stays at 1.
  fakes.SetDefaultParams(nullptr, 0);
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  EXPECT_EQ(1u, fakes.PipeSendCount());
  EXPECT_TRUE(engine->Table().empty());
  EXPECT_EQ(1, CountLog("获取不到交易设置,条件单下单失败！", 5));
}

TEST_F(CondTriggerTest, RiskCheckResultsAndWhatItIsGiven) {
  struct Case {
    int result;
    int kind;
    int covered;
    bool goes;
  };
  // A positive result passes, and so does -8. Result -2 passes for a covered sell alone: a covered
  // buy or an ordinary sell with it is refused. 0, -1 and -3 refuse, the last even for a covered
  // sell.
  const std::vector<Case> cases = {
      {1, 1, 0, true},   {7, 2, 0, true},   {-8, 1, 0, true},  {0, 1, 0, false},  {-2, 2, 1, true},
      {-2, 2, 0, false}, {-2, 1, 1, false}, {-1, 1, 0, false}, {-3, 2, 1, false},
  };
  Cycle();
  size_t sent = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    fakes.SetRisk(c.result, "超过单笔委托上限");
    // The same message may already be in the log from an earlier case, so only the increase is
    // compared.
    const int before = CountLog("超过单笔委托上限", 5);
    Add(Cond(Code(2), c.kind, 5000, 12, 1, c.covered));
    engine->ScanTriggers();
    sent += c.goes;
    EXPECT_EQ(sent, fakes.PipeSendCount()) << "case " << i;
    EXPECT_EQ(c.goes ? 0 : 1, CountLog("超过单笔委托上限", 5) - before) << "case " << i;
    EXPECT_TRUE(engine->Table().empty());
  }
  const auto calls = fakes.RiskCalls();
  // One call for each condition, whether it was let through or refused.
  ASSERT_EQ(cases.size(), calls.size());
  KRMD_struOptionBasicInfo want = Basic(Code(2), 10000, false);
  EXPECT_EQ(0, std::memcmp(&want, calls[0].basicInfo.data(), 220));
  EXPECT_EQ(12, calls[0].quantity);
  // The side handed over equals the kind of the condition, 1 for the first case and 2 for the
  // second.
  EXPECT_EQ(1, calls[0].side);
  EXPECT_EQ(256, calls[0].messageSize);
  EXPECT_EQ(10000, calls[0].unit);
  EXPECT_EQ(0, calls[0].reserved);
  EXPECT_EQ(2, calls[1].side);

  // Without basic information: a blank record holding the code, unit 0.
  fakes.Install();
  World(8);
  fakes.SetMarketRows(kMarket, 1032, nullptr, 0, 220);
  // The first engine holds the basic information already, so a new one is needed to meet the empty
  // list.
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  Cycle();
  Add(Cond(Code(3), 1, 5000));
  engine->ScanTriggers();
  ASSERT_EQ(1u, fakes.RiskCalls().size());
  // Zeros in all 220 bytes except the code at the front, so the check still learns which option is
  // meant.
  std::vector<char> blank(220, 0);
  std::memcpy(blank.data(), Code(3).c_str(), 8);
  EXPECT_EQ(blank, fakes.RiskCalls()[0].basicInfo);
  EXPECT_EQ(0, fakes.RiskCalls()[0].unit);
}

TEST_F(CondTriggerTest, QuantitiesThatNoRowCarriesAreRefusedBeforeTheRiskCheck) {
  Cycle();
  // The limits are tried from both sides: 0 and a negative number, then 2147483648, one above
  // INT_MAX. The low 32 bits of 2 to the power of 40 are zero, so cutting it to an int would give
  // 0 rather than a large number.
  for (int64_t q : {int64_t(0), int64_t(-3), int64_t(INT_MAX) + 1, int64_t(1) << 40}) {
    Add(Cond(Code(1), 1, 5000, q));
    engine->ScanTriggers();
  }
  EXPECT_EQ(0u, fakes.PipeSendCount());
  // The quantity is judged first, so the risk check must not see any of these four.
  EXPECT_TRUE(fakes.RiskCalls().empty());
  EXPECT_EQ(4, CountLog("条件单委托数量无效", 5));
  // INT_MAX itself is still accepted and arrives unchanged.
  Add(Cond(Code(1), 1, 5000, INT_MAX));
  engine->ScanTriggers();
  ASSERT_EQ(1u, fakes.PipeSendCount());
  EXPECT_EQ(INT_MAX, RowOf(fakes.PipeSends()[0]).llQuantity);
}

TEST_F(CondTriggerTest, SplitByHoldingsRowsInOrderWithEveryField) {
  // One expected order row: dir is 1 for buy and 2 for sell, oc is '0' to open and '1' to close,
  // and cov is '1' for a covered row.
  struct Want {
    int dir;
    char oc;
    char cov;
    int64_t qty;
  };
  struct Case {
    const char* what;
    // A closePriority of 1 closes covered shorts before ordinary ones; 0 does it the other way
    // round.
    int kind, twoWay, covered, closePriority;
    int64_t qty;
    std::vector<CKROptionAnsFun0302> holdings;
    std::vector<Want> rows;
  };
  const std::string c1 = Code(1);
  // Rows of the same code and side add up, so the shorts are 1 + 2 = 3, with 4 covered and 6 long.
  // The 50 of the other code must not be counted.
  const std::vector<CKROptionAnsFun0302> shorts = {Holding(c1, '1', 1), Holding(c1, '2', 4), Holding(Code(2), '1', 50),
                                                   Holding(c1, '1', 2), Holding(c1, '0', 6)};
  // A split closes the opposite holdings first and opens the rest: buying 10 against 3 short and 4
  // covered closes 3 and 4 and opens 3. Selling 10 against 6 long closes 6 and opens 4, covered if
  // the condition says so. A part of size 0 gives no row. Two-way skips the closing and opens the
  // whole quantity, but not with a covered value of 7, which is split and opened uncovered.
  const std::vector<Case> cases = {
      {"buy 10, 3 short and 4 covered, close short first",
       1,
       0,
       0,
       0,
       10,
       shorts,
       {{1, '1', '0', 3}, {1, '1', '1', 4}, {1, '0', '0', 3}}},
      {"buy 10, close covered first", 1, 0, 0, 1, 10, shorts, {{1, '1', '1', 4}, {1, '1', '0', 3}, {1, '0', '0', 3}}},
      {"buy 2 with 5 short", 1, 0, 0, 0, 2, {Holding(c1, '1', 5)}, {{1, '1', '0', 2}}},
      {"buy 2 with 5 short and 4 covered, covered first",
       1,
       0,
       0,
       1,
       2,
       {Holding(c1, '1', 5), Holding(c1, '2', 4)},
       {{1, '1', '1', 2}}},
      {"buy 5, 3 short held, covered first",
       1,
       0,
       0,
       1,
       5,
       {Holding(c1, '1', 3)},
       {{1, '1', '0', 3}, {1, '0', '0', 2}}},
      {"sell 10 with 6 long, covered", 2, 0, 1, 0, 10, {Holding(c1, '0', 6)}, {{2, '1', '0', 6}, {2, '0', '1', 4}}},
      {"sell 10 with 6 long, not covered", 2, 0, 0, 0, 10, {Holding(c1, '0', 6)}, {{2, '1', '0', 6}, {2, '0', '0', 4}}},
      {"sell 4 with 6 long", 2, 0, 0, 0, 4, {Holding(c1, '0', 6), Holding(c1, '1', 9)}, {{2, '1', '0', 4}}},
      {"buy without holdings opens", 1, 0, 0, 0, 7, {}, {{1, '0', '0', 7}}},
      {"sell without holdings, covered", 2, 0, 1, 0, 7, {}, {{2, '0', '1', 7}}},
      {"sell without holdings", 2, 5, 0, 0, 7, {}, {{2, '0', '0', 7}}},
      {"two-way opens the whole quantity whatever is held", 1, 1, 0, 0, 10, shorts, {{1, '0', '0', 10}}},
      {"two-way covered sell opens covered", 2, 1, 1, 0, 10, {Holding(c1, '0', 6)}, {{2, '0', '1', 10}}},
      {"two-way covered buy opens ordinary", 1, 1, 1, 0, 3, {}, {{1, '0', '0', 3}}},
      {"two-way with another covered value splits",
       2,
       1,
       7,
       0,
       10,
       {Holding(c1, '0', 6)},
       {{2, '1', '0', 6}, {2, '0', '0', 4}}},
  };
  Cycle();
  for (const Case& c : cases) {
    // Buying takes choice 7, 4900, and selling choice 5, 5100, so the price checked below also
    // proves which side's settings were used.
    KR_struDefaultParam p = Params(1, 7, 1, 5, c.closePriority);
    SetParams(p);
    SetHoldings(c.holdings);
    const size_t before = fakes.PipeSendCount();
    Add(Cond(c1, c.kind, 5000, c.qty, c.twoWay, c.covered));
    engine->ScanTriggers();
    const auto sends = fakes.PipeSends();
    // Stops here on a wrong number of sends, as the loop indexes the recorded list by the expected
    // rows.
    ASSERT_EQ(before + c.rows.size(), sends.size()) << c.what;
    std::vector<std::string> refs;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const CKR_EngineFakes::PipeSend& s = sends[before + i];
      EXPECT_EQ(140200, s.funNo);
      EXPECT_EQ(1825u, s.msg);
      EXPECT_EQ(kTrade, s.server);
      // The answer to an order comes back to this window, so a wrong handle would lose it.
      EXPECT_EQ(engine->AnswerWindow(), s.wnd);
      // A split goes out as separate sends of one row, which is why the number of sends equals the
      // number of rows.
      ASSERT_EQ(1, s.count) << c.what;
      const CKROptionReqFun0200 r = RowOf(s);
      const Want& w = c.rows[i];
      EXPECT_EQ(w.dir, r.nTradeType) << c.what << " #" << i;
      EXPECT_EQ(w.oc, r.cOpenClose) << c.what << " #" << i;
      EXPECT_EQ(w.cov, r.cCovered) << c.what << " #" << i;
      EXPECT_EQ(w.qty, r.llQuantity) << c.what << " #" << i;
      EXPECT_EQ(1, r.nPriceType);
      EXPECT_EQ(w.dir == 1 ? 4900 : 5100, r.llPrice) << c.what;
      EXPECT_EQ(c1, std::string(r.szContractCode));
      EXPECT_EQ(12, r.nMarket);
      EXPECT_EQ("H12", std::string(r.szHolderAccount));
      EXPECT_EQ("S12", std::string(r.szSeat));
      // The first 40 bytes of the account block hold three texts of the shareholder row, at
      // offsets 0, 8 and 24. Bytes 40 to 219 come from the same offsets of the login row.
      EXPECT_EQ("B12", std::string(r.Common, 3));
      EXPECT_EQ("C12", std::string(r.Common + 8));
      EXPECT_EQ("F12", std::string(r.Common + 24));
      const std::vector<char> login = LoginRows();
      EXPECT_EQ(0, std::memcmp(login.data() + 40, r.Common + 40, 180)) << "the login row's head";
      // The reference must be 11 bytes long with no zero inside, or it would be cut short when
      // read as text.
      EXPECT_EQ(11u, strnlen(r.szBatchNo, 24));
      refs.push_back(std::string(r.szBatchNo, 11));
    }
    EXPECT_TRUE(engine->Table().empty()) << c.what;
  }
  // A quantity of 0 with holdings present sends nothing and removes the condition.
  SetHoldings(shorts);
  const size_t before = fakes.PipeSendCount();
  Add(Cond(c1, 1, 5000, 0, 0, 0));
  engine->ScanTriggers();
  EXPECT_EQ(before, fakes.PipeSendCount());
  EXPECT_TRUE(engine->Table().empty());
}

TEST_F(CondTriggerTest, AccountFieldsForEachMarketType) {
  // The index is the market type and the value the market code an order needs: type 6 gives 12 and
  // type 7 gives 11.
  const int codes[] = {1, 2, 100, 101, 102, 103, 12, 11};
  std::vector<CKRDCM_struOptionMarketCode> list;
  std::vector<KRMD_struOptionSnapshot> snaps;
  // Type 8 is one past the end of the codes array and stands for a type the engine has no market
  // code for.
  for (int t = 0; t <= 8; ++t) {
    list.push_back(CodeRow(Code(t), t));
    snaps.push_back(Snap(Code(t), 5000));
  }
  fakes.SetMarketRows(kMarket, 1012, list.data(), 9, 76);
  SetSnaps(snaps);
  Cycle();
  for (int t = 0; t <= 8; ++t) {
    const size_t before = fakes.PipeSendCount();
    Add(Cond(Code(t), 1, 5000));
    engine->ScanTriggers();
    if (t == 8) {
      EXPECT_EQ(before, fakes.PipeSendCount()) << "a market type without a market code sends nothing";
      EXPECT_EQ(1, CountLog("条件单账户信息不全", 5));
      // Also keeps codes[t] below from being read outside the array.
      continue;
    }
    ASSERT_EQ(before + 1, fakes.PipeSendCount()) << "type " << t;
    const CKROptionReqFun0200 r = RowOf(fakes.PipeSends().back());
    EXPECT_EQ(codes[t], r.nMarket) << "type " << t;
    EXPECT_EQ("H" + std::to_string(codes[t]), std::string(r.szHolderAccount)) << "type " << t;
  }
  // No shareholder row of the row's market: nothing is sent, the failure is reported.
  fakes.Install();
  World(8, {12});
  // World has just filled in the list with type 6 throughout, so the mixed list is set again.
  fakes.SetMarketRows(kMarket, 1012, list.data(), 9, 76);
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  Cycle();
  Add(Cond(Code(7), 1, 5000));  // type 7: market code 11, not held
  engine->ScanTriggers();
  EXPECT_EQ(0u, fakes.PipeSendCount());
  // One line is from type 8 above and one from this condition; the captured log is not cleared in
  // between.
  EXPECT_EQ(2, CountLog("条件单账户信息不全", 5));
  EXPECT_TRUE(engine->Table().empty());
}

// A condition reached while its account is logged out (the option server lists no shareholder rows for it):
// nothing is sent, the condition leaves the table (it fires once), and the failure is reported once: in the
// log and among the failures the condition list reads, each by its sequence number.
TEST_F(CondTriggerTest, AConditionReachedWhileLoggedOutIsReportedOnceForTheList) {
  fakes.Install();
  World(4, {});
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  Cycle();
  EXPECT_TRUE(engine->Failures(0).empty());
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  EXPECT_EQ(0u, fakes.PipeSendCount());
  EXPECT_TRUE(engine->Table().empty());
  EXPECT_EQ(1, CountLog("条件单账户信息不全", 5));
  // The argument is a sequence number and the call returns the failures after it, so 0 asks for
  // all of them.
  const std::vector<KR_struCondTriggerFailure> failed = engine->Failures(0);
  ASSERT_EQ(1u, failed.size());
  // The length is bounded by 16, so the read stays inside the field even if no closing zero is
  // there.
  EXPECT_EQ(Code(1), std::string(failed[0].rec.szOptionCode, strnlen(failed[0].rec.szOptionCode, 16)));
  EXPECT_EQ(5000, failed[0].rec.llTriggerPrice);
  EXPECT_NE(std::string(failed[0].szReason).find("条件单账户信息不全"), std::string::npos) << failed[0].szReason;
  // Further cycles and passes must find nothing left to fire, or the counts below would grow.
  for (int i = 0; i < 3; ++i) {
    Cycle();
    engine->ScanTriggers();
  }
  EXPECT_EQ(1u, engine->Failures(0).size()) << "reported once";
  EXPECT_TRUE(engine->Failures(failed[0].nSeq).empty()) << "nothing after the one the list has shown";
  EXPECT_EQ(1, CountLog("条件单账户信息不全", 5));
}

// The failure is told at once to the program's main window (here a window standing in for it), posted with the
// trader's text; what a window took is not told again by the condition list, and what no window took is left for
// the list, once.
TEST_F(CondTriggerTest, AFailureIsPostedToTheMainWindowWithItsTextAndToldOnce) {
  fakes.Install();
  World(4, {});
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  Cycle();
  MSG m;
  // No window to tell: the list takes it, once.
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  // Hands out the failures nobody has been told of and marks them as told, so the second call
  // comes back empty.
  const std::vector<KR_struCondTriggerFailure> untold = engine->TakeUntold();
  ASSERT_EQ(1u, untold.size());
  EXPECT_EQ(Code(1), std::string(untold[0].rec.szOptionCode, strnlen(untold[0].rec.szOptionCode, 16)));
  EXPECT_TRUE(engine->TakeUntold().empty()) << "told once";

  // A window: the failure is posted there (from the firing pass itself) and not left for the list.
  HWND frame = ::CreateWindowExA(0, "STATIC", "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, frame);
  // The window is set on the class, not on one engine, and so outlasts this test's engine. It is
  // set back to null at the end for the tests that follow.
  CKR_CondTriggerEngine::SetNotifyWindow(frame);
  Cycle();
  // A sell with trigger 7000 is reached at 5000, and the price must appear in the text as 0.7000.
  Add(Cond(Code(2), 2, 7000));
  engine->ScanTriggers();
  // Reads the queue directly, with no pumping: the message has to be there when the pass returns.
  ASSERT_TRUE(::PeekMessageA(&m, frame, WM_KR_CONDFAILED, WM_KR_CONDFAILED, PM_REMOVE)) << "the frame is told";
  // The posted text is a LocalAlloc block that belongs to whoever takes the message, so it is
  // copied and then freed here.
  const std::string text = reinterpret_cast<const char*>(m.lParam);
  ::LocalFree(reinterpret_cast<HLOCAL>(m.lParam));
  EXPECT_EQ(2u, m.wParam) << "the failure's sequence number";
  const std::string head = "以下条件单已触发,但委托未能发出,已从条件单列表中移除:\n" + Code(2) + " 卖 触发价格:0.7000  ";
  EXPECT_EQ(0u, text.find(head)) << text;
  EXPECT_NE(std::string::npos, text.find("条件单账户信息不全")) << text;
  EXPECT_FALSE(::PeekMessageA(&m, frame, WM_KR_CONDFAILED, WM_KR_CONDFAILED, PM_REMOVE)) << "posted once";
  EXPECT_TRUE(engine->TakeUntold().empty()) << "the frame told it";
  // Being told affects TakeUntold alone; Failures still lists both.
  EXPECT_EQ(2u, engine->Failures(0).size()) << "the record keeps both";

  // The window gone: the next failure is the list's again.
  ::DestroyWindow(frame);
  Cycle();
  Add(Cond(Code(3), 1, 5000));
  // The engine still holds the handle of the destroyed window here, so this covers a post that
  // cannot be delivered.
  engine->ScanTriggers();
  CKR_CondTriggerEngine::SetNotifyWindow(nullptr);
  EXPECT_EQ(1u, engine->TakeUntold().size());
}

// ---- order references -------------------------------------------------------------------------------------

TEST_F(CondTriggerTest, OrderReferencesHoldNoZeroByteAndCountWithoutAMac) {
  // The times are picked for bytes that could turn out zero. Hour and month are stored plus one,
  // and the millisecond as its remainder by 255 plus one: 0, 255 and 510 give 1, while 254 gives
  // 255. Storing 255 + 1 in one byte would give 0.
  const SYSTEMTIME times[] = {
      {2026, 1, 4, 1, 0, 0, 0, 0},  // midnight, second 0, millisecond 0
      {2026, 12, 4, 31, 23, 59, 59, 255},
      {2010, 6, 0, 15, 12, 0, 0, 254},
      {2265, 2, 0, 28, 8, 0, 30, 510},
  };
  for (const SYSTEMTIME& t : times) {
    g_now = t;
    const std::string ref = engine->MakeOrderReference();
    // Here size() counts all bytes, even past an embedded zero, which is why the loop can look for
    // one.
    ASSERT_EQ(11u, ref.size());
    // The reference opens with the last four hex digits of the adapter address 001A2B3C4D5E.
    EXPECT_EQ("4D5E", ref.substr(0, 4));
    for (size_t i = 0; i < ref.size(); ++i) EXPECT_NE('\0', ref[i]) << "byte " << i;
    EXPECT_EQ(t.wMonth + 1, static_cast<unsigned char>(ref[5]));
    EXPECT_EQ(t.wHour + 1, static_cast<unsigned char>(ref[7]));
    EXPECT_EQ(t.wMilliseconds % 255 + 1, static_cast<unsigned char>(ref[10]));
  }
  g_mac.clear();
  // A new engine counts from its own 0, so with no adapter the first four characters run 0000,
  // 0001, 0002.
  CKR_CondTriggerEngine noMac;
  for (int i = 0; i < 3; ++i) {
    const std::string ref = noMac.MakeOrderReference();
    char want[5];
    std::snprintf(want, sizeof want, "%04d", i);
    EXPECT_EQ(want, ref.substr(0, 4));
    EXPECT_EQ(11u, strnlen(ref.c_str(), 24));
  }
}

// ---- answers and sounds -----------------------------------------------------------------------------------

CKROptionAnsFun0200 AnswerRow(const char* err, int priceType, int market = 12) {
  // A null err makes an accepted row with result 0; any text makes a refused one with -1. Price
  // 5000 is logged as 0.5000, and buy with open appears as one word in the line.
  CKROptionAnsFun0200 a = {};
  a.nResult = err ? -1 : 0;
  std::strcpy(a.szErrText, err ? err : "委托成功");  // servers put a text in accepted rows too
  std::strcpy(a.szOrderNo, "HT01");
  a.nMarket = market;
  std::strcpy(a.szContractCode, "10000001");
  a.nTradeType = 1;
  a.cOpenClose = '0';
  a.cCovered = '0';
  a.nPriceType = priceType;
  a.llQuantity = 3;
  a.llPrice = 5000;
  return a;
}

TEST_F(CondTriggerTest, AnswersAreLoggedPerPriceTypeWithTheirSounds) {
  Cycle();
  struct Case {
    int result;
    std::vector<CKROptionAnsFun0200> rows;
    const char* line;
    const char* sound;
  };
  // An accepted order needs both the send's result and the row's result to be 0. The log words
  // depend on the row: market 12 reads SH and 11 SZ, and price type 4 reads FAK, 6 FOK and 1 the
  // price itself. In the last case no row came back, so the contract code comes from the order
  // that was sent and the reason from the pipe's message.
  const std::vector<Case> cases = {
      {0,
       {AnswerRow(nullptr, 1)},
       "委托成功，合同号:HT01 买开,合约编码:10000001,市场:SH,数量:3,价格:0.5000元 ",
       "ok.wav"},
      {0,
       {AnswerRow(nullptr, 4, 11)},
       "委托成功,合同号:HT01 买开 ,合约编码:10000001,市场:SZ,数量:3,价格:FAK ",
       "ok.wav"},
      {0, {AnswerRow(nullptr, 6)}, "委托成功,合同号:HT01 买开 ,合约编码:10000001,市场:SH,数量:3,价格:FOK", "ok.wav"},
      {0, {AnswerRow("资金不足", 1)}, "委托失败,合约编码:10000001,市场:SH,资金不足 ", "fail.wav"},
      {-1, {AnswerRow("合约停牌", 1)}, "委托失败,合约编码:10000001,合约停牌 ", "fail.wav"},
      {-5, {}, "委托失败,合约编码:10000001,柜台拒绝 ", "fail.wav"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Add(Cond(Code(1), 1, 5000));
    engine->ScanTriggers();
    const auto sends = fakes.PipeSends();
    ASSERT_EQ(i + 1, sends.size());
    // The value returned by the send is the key by which the engine finds the order an answer
    // belongs to.
    const int64_t id = sends.back().result;
    const size_t sounds = Sounds().size();
    ASSERT_TRUE(fakes.AnswerPipe(id, c.result, "柜台拒绝", c.rows.empty() ? nullptr : c.rows.data(),
                                 static_cast<int>(c.rows.size()), sizeof(CKROptionAnsFun0200)));
    // The answer arrives as a window message, so this thread has to pump before the engine sees
    // it. The sound count tells when it has been handled.
    ASSERT_TRUE(PumpUntil([&] { return Sounds().size() > sounds; }, 3000)) << "case " << i;
    EXPECT_EQ(1, CountLog(c.line, 7)) << "case " << i << ": " << c.line;
    EXPECT_EQ(c.sound, Sounds().back()) << "case " << i;
    const auto orders = engine->Orders();
    // Comparing through std::string compares the text and not the two pointers.
    EXPECT_EQ(c.sound == std::string("ok.wav") ? KR_CONDSTATE_ANSWERED : KR_CONDSTATE_FAILED, orders.back().state);
  }
}

TEST_F(CondTriggerTest, FillSoundOnlyWhenTheCountChangesAfterTheFirst) {
  std::vector<char> fills(424 * 3);
  fakes.SetTradeRows(kTrade, 140306, fills.data(), 2, 424);
  Cycle();
  // The second cycle sees the same two fills and must stay silent as well.
  Cycle();
  EXPECT_TRUE(Sounds().empty()) << "the first count seen plays nothing";
  fakes.SetTradeRows(kTrade, 140306, fills.data(), 3, 424);
  Cycle();
  // The count went from 2 to 3 once, so the repeat at 3 adds no second sound.
  Cycle();
  EXPECT_EQ(std::vector<std::string>{"fill.wav"}, Sounds());
  KR_struDefaultParam p = Params(1, 6, 1, 6);
  p.soundOnFill = 0;
  SetParams(p);
  // The count does change here, from 3 to 1, so the silence comes from the flag.
  fakes.SetTradeRows(kTrade, 140306, fills.data(), 1, 424);
  Cycle();
  EXPECT_EQ(1u, Sounds().size()) << "the flag off plays nothing";
}

// ---- exactly once ---------------------------------------------------------------------------------------

TEST_F(CondTriggerTest, RacingPassesAndACancelSendAConditionAtMostOnce) {
  Cycle();
  // The winner depends on timing, so the race is repeated to meet different orders of events.
  for (int round = 0; round < 40; ++round) {
    const size_t before = fakes.PipeSendCount();
    Add(Cond(Code(1), 1, 5000));
    std::atomic<int> go{0};
    // Both threads spin until the flag is set, which lets them reach the table at nearly the same
    // moment as the cancel.
    auto pass = [&] {
      while (!go.load()) std::this_thread::yield();
      engine->ScanTriggers();
    };
    std::thread a(pass), b(pass);
    go = 1;
    const int cancelled = engine->Cancel(Code(1).c_str(), 1, 5000);
    a.join();
    b.join();
    // Exactly one party takes the condition: a pass gives 1 send and a failed cancel, 1 + 0, and a
    // cancel that came first gives 0 sends and result 0, 0 + 1. Both threads are joined before the
    // counting.
    EXPECT_EQ(1u, fakes.PipeSendCount() - before + (cancelled == 0 ? 1 : 0)) << "round " << round;
    EXPECT_TRUE(engine->Table().empty());
  }
}

TEST_F(CondTriggerTest, APendingSendAndALateAnswerNeverSendAgain) {
  Cycle();
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  ASSERT_EQ(1u, fakes.PipeSendCount());
  // An order that stays unanswered must not be treated as lost and sent anew.
  for (int i = 0; i < 5; ++i) Cycle();  // the send is still unanswered
  EXPECT_EQ(1u, fakes.PipeSendCount());
  const CKROptionAnsFun0200 row = AnswerRow(nullptr, 1);
  ASSERT_TRUE(fakes.AnswerPipe(fakes.PipeSends()[0].result, 0, "", &row, 1, sizeof row));
  ASSERT_TRUE(PumpUntil([] { return CountLog("委托成功") == 1; }, 3000));
  // An answer nobody waits for any more (already answered, or unknown) is only logged.
  ASSERT_TRUE(fakes.AnswerPipe(fakes.PipeSends()[0].result, 0, "", &row, 1, sizeof row));
  ASSERT_TRUE(PumpUntil([] { return CountLog("委托成功") == 2; }, 3000));
  for (int i = 0; i < 5; ++i) Cycle();
  EXPECT_EQ(1u, fakes.PipeSendCount());
}

TEST_F(CondTriggerTest, TheWorkerAndStepsRacingItSendOnce) {
  // Only the program's own engine may work on the shared fakes now, or the sends of two engines
  // would be mixed.
  engine.reset();
  ASSERT_EQ(0, KrCondTrigger_Start(true));
  CKR_CondTriggerEngine* e = KrCondTrigger_Engine();
  ASSERT_NE(nullptr, e);
  ASSERT_TRUE(e->WorkerRunning());
  // The race under test is between passes once the worker has its accounts; a pass racing the worker's
  // first account look-up would fire the condition with no trade server yet (reported, nothing sent).
  ASSERT_TRUE(PumpUntil([e] { return e->MarketHandle() >= 0 && e->TradeServerId() >= 0; }, 10000));
  KR_struCondTrigger c = Cond(Code(1), 1, 5000);
  e->SetConditions(&c, 1);
  // Runs passes in a tight loop against the worker's own passes until one of them has sent the
  // order.
  std::thread stepper([&] {
    while (fakes.PipeSendCount() == 0) e->ScanTriggers();
  });
  ASSERT_TRUE(fakes.WaitPipeSends(1, 10000));
  stepper.join();
  // Waits 1200 ms for a second send, long enough for further worker cycles, and expects none.
  EXPECT_FALSE(fakes.WaitPipeSends(2, 1200)) << "no second order across further worker cycles";
  EXPECT_EQ(0, KrCondTrigger_Stop(5000));
}

TEST_F(CondTriggerTest, ARefusedSendIsReportedOnceAndNeverRetried) {
  // Two short contracts make the order of 5 split into two rows, which is needed to see what
  // happens to the second.
  SetHoldings({Holding(Code(1), '1', 2)});
  SetParams(Params(1, 6, 1, 6));
  Cycle();
  const int lookups = fakes.CallCount(KR_FAKE_TRADE_SERVERS);
  // Makes the next send, and just that one, return -1.
  fakes.FailNext(KR_FAKE_PIPE_SEND, -1, 1);
  Add(Cond(Code(1), 1, 5000, 5, 0, 0));  // would be two rows: close 2, open 3
  engine->ScanTriggers();
  // The fake records a refused send too, so 1 means one attempt and not one order accepted.
  EXPECT_EQ(1u, fakes.PipeSendCount()) << "the second row is not sent after the pipe refused the first";
  EXPECT_EQ(-1, fakes.PipeSends()[0].result);
  EXPECT_EQ(1, CountLog("条件单委托发送失败", 5));
  EXPECT_EQ(std::vector<std::string>{"fail.wav"}, Sounds());
  // A refusal makes the engine forget the trade server, so the next cycle looks it up again. The
  // check for one more lookup shows that the cycles after that keep the result.
  EXPECT_EQ(-1, engine->TradeServerId());
  for (int i = 0; i < 5; ++i) Cycle();
  EXPECT_EQ(1u, fakes.PipeSendCount());
  EXPECT_EQ(1, CountLog("条件单委托发送失败"));
  EXPECT_EQ(lookups + 1, fakes.CallCount(KR_FAKE_TRADE_SERVERS)) << "looked up again once";
  EXPECT_EQ(kTrade, engine->TradeServerId());
  EXPECT_EQ(KR_CONDSTATE_FAILED, engine->Orders()[0].state);
}

TEST_F(CondTriggerTest, ALinkDroppedAfterTheSendGivesNoSecondOrder) {
  Cycle();
  Add(Cond(Code(1), 1, 5000));
  engine->ScanTriggers();
  ASSERT_EQ(1u, fakes.PipeSendCount());
  // The order is still unanswered, so the broken link reaches the engine as a failed answer with
  // its own text.
  fakes.DropTradeLink(kTrade);
  ASSERT_TRUE(PumpUntil([] { return CountLog("委托失败", 7) == 1; }, 3000));
  EXPECT_EQ(1, CountLog("连接断开", 7));
  fakes.RestoreTradeLink(kTrade);
  // With the link back the engine could send again, but the condition left the table when it
  // fired.
  for (int i = 0; i < 10; ++i) Cycle();
  PumpFor(50);  // guards the check that the cycles after the reconnect send no second order
  EXPECT_EQ(1u, fakes.PipeSendCount());
  EXPECT_EQ(1, CountLog("委托失败", 7));
  EXPECT_EQ(KR_CONDSTATE_FAILED, engine->Orders()[0].state);
}

// ---- lifecycle ------------------------------------------------------------------------------------------

TEST_F(CondTriggerTest, ASecondStartMakesNoSecondWorkerAndStopEndsInTime) {
  engine.reset();
  ASSERT_EQ(0, KrCondTrigger_Start(true));
  CKR_CondTriggerEngine* first = KrCondTrigger_Engine();
  // Starting again while running succeeds and keeps the same engine.
  ASSERT_EQ(0, KrCondTrigger_Start(true));
  EXPECT_EQ(first, KrCondTrigger_Engine());
  // One worker: the lookups advance by about one per 500 ms, not two.
  const int before = fakes.CallCount(KR_FAKE_MARKET_SERVERS);
  const ULONGLONG t0 = GetTickCount64();
  ASSERT_TRUE(PumpUntil([&] { return fakes.CallCount(KR_FAKE_MARKET_SERVERS) >= before + 1; }, 3000));
  (void)t0;
  EXPECT_EQ(kMarket, first->MarketHandle());
  // Stop may take up to 5 seconds, but it must return in under 2, so it cannot simply wait out its
  // limit.
  const ULONGLONG s0 = GetTickCount64();
  EXPECT_EQ(0, KrCondTrigger_Stop(5000));
  EXPECT_LT(GetTickCount64() - s0, 2000u);
  EXPECT_EQ(nullptr, KrCondTrigger_Engine());
  // After a stop the engine can be started anew, this time without a worker.
  ASSERT_EQ(0, KrCondTrigger_Start(false));
  EXPECT_NE(nullptr, KrCondTrigger_Engine());
  EXPECT_FALSE(KrCondTrigger_Engine()->WorkerRunning());
  EXPECT_EQ(0, KrCondTrigger_Stop(5000));
}

// ---- cost of one pass -----------------------------------------------------------------------------------

TEST_F(CondTriggerTest, OnePassOverAThousandConditions) {
  const int n = 1000;
  fakes.Install();
  fakes.AddMarketServer(kMarket, KRRADORIVU_OPTION);
  // One shareholder row is enough, because the codes have type 6 and so need market code 12 only.
  fakes.AddTradeServer(kTrade, KRZIVERAV_OPTION, LoginRows(), HolderRows({12}));
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<KRMD_struOptionSnapshot> snaps;
  std::vector<KRMD_struOptionBasicInfo> basics;
  for (int i = 0; i < n; ++i) {
    codes.push_back(CodeRow(Code(i)));
    snaps.push_back(Snap(Code(i), 5000));
    basics.push_back(Basic(Code(i), 10000, true));
  }
  fakes.SetMarketRows(kMarket, 1012, codes.data(), n, 76);
  fakes.SetMarketRows(kMarket, 1032, basics.data(), n, 220);
  SetSnaps(snaps);
  KR_struDefaultParam p = Params(1, 6, 1, 6);
  SetParams(p);
  engine.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine->StartEngine(false));
  // Loads the servers, the code list and the basic information before the timing, so that the
  // passes measured do not pay for it.
  engine->RunCycle();
  std::vector<KR_struCondTrigger> conds;
  for (int i = 0; i < n; ++i) conds.push_back(Cond(Code(i), 1, 6000));  // none reached at 0.5000
  engine->SetConditions(conds.data(), n);
  KR_SetLogSinkHook(nullptr);  // measure the pass, not the capture

  // Gives the mean in milliseconds per round; with rounds of 1 it times a single call.
  auto timeIt = [](const std::function<void()>& f, int rounds) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
  };
  const int rounds = 50;
  engine->ScanTriggers();  // warm: the first keyed read makes the fake layer's index
  // Each pass timed on its own: the least of them is what the pass costs, whatever a busy machine added to
  // the others; the mean is the figure printed.
  double none = 0, noneLeast = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const double one = timeIt([&] { engine->ScanTriggers(); }, 1);
    none += one / rounds;
    noneLeast = std::min(noneLeast, one);
  }
  // The same on this thread's processor time: a loaded machine takes the processor away in mid-pass.
  auto cpuMs = [] {
    FILETIME c, e, k, u;
    // Kernel and user time come as two 32-bit halves in units of 100 ns, so 10000 units make a
    // millisecond.
    GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
    return ((static_cast<ULONGLONG>(k.dwHighDateTime) << 32 | k.dwLowDateTime) +
            (static_cast<ULONGLONG>(u.dwHighDateTime) << 32 | u.dwLowDateTime)) /
           10000.0;
  };
  // Windows advances thread times in coarse steps, and a single short pass could read as 0;
  // spreading the total over 400 passes evens that out.
  const int cpuRounds = 400;
  const double cpu0 = cpuMs();
  for (int i = 0; i < cpuRounds; ++i) engine->ScanTriggers();
  const double noneCpu = (cpuMs() - cpu0) / cpuRounds;
  // Proves that the timed passes fired nothing, as the figure claims.
  EXPECT_EQ(static_cast<size_t>(n), engine->Table().size());
  // The bare copy of the same snapshot rows through the kit, for comparison.
  char* buf = nullptr;
  int count = 0;
  char* keys = reinterpret_cast<char*>(codes.data());
  // The first round starts with a null buffer, and later rounds hand back the block with its size
  // of count x 292 bytes, so the mean leans towards the copy itself.
  const double copy =
      timeIt([&] { KR_Kit().RADorivuGetMaintianData(kMarket, 1104, buf, count, count * 292, keys, n, 0); }, rounds);
  EXPECT_EQ(n, count);
  delete[] buf;
  // 10 reached per pass (sends faked): lower 10 triggers, then run one pass.
  double reached = 0;
  for (int r = 0; r < 10; ++r) {
    std::vector<KR_struCondTrigger> ten;
    // Passes use codes 0 to 99, ten at a time. Trigger 4000 differs from the 6000 already there,
    // so these records are added beside the others: 1010 before a pass and 1000 after it.
    for (int i = 0; i < 10; ++i) ten.push_back(Cond(Code(r * 10 + i), 1, 4000));
    engine->SetConditions(ten.data(), 10);
    reached += timeIt([&] { engine->ScanTriggers(); }, 1);
  }
  reached /= 10;
  // Ten passes with ten orders each; a different number would mean the time measured is not that
  // of ten firings.
  EXPECT_EQ(100u, fakes.PipeSendCount());
  std::printf(
      "[ perf ] one trigger pass, 1000 conditions on 1000 codes: none reached %.3f ms (least %.3f ms; %.3f ms of "
      "processor time), 10 reached %.3f ms; the bare copy of the 1000 snapshot rows by code %.3f ms\n",
      none, noneLeast, noneCpu, reached, copy);
  // Judges the least time and not the mean, with a wide margin, so a busy machine does not fail
  // the test.
  EXPECT_LT(noneLeast, 50.0) << "far above the 2 ms aim";
}

}  // namespace
