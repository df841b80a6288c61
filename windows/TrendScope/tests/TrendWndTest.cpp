// The trend window, the compare container and the multi-chart dialog against the engine kit's fake
// market data layer: requests, answers, saved settings, the dialog's layouts and limit, the hand-over.
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrEngineFakes.h"
#include "KrLogCapture.h"
#include "KrMarketTrendWnd.h"
#include "KrPath.h"
#include "KrPostedHeads.h"
#include "KrSymbolPicker.h"
#include "KrTrendWndCore.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"
#include "LayoutStore.h"
#include "ToolBox.h"
#include "TrendTestRows.h"

namespace {

// Server handles the fake layer registers in Market::Install. The request tests compare a
// request's server field with them to see that option kinds went to one server and stock kinds to
// the other.
const int kOpt = 1, kStock = 2;
// Trade codes of the call and the put. The eight-digit option codes 10000001 and 10000002 belong
// to them in the same order, so a test can switch by one form and check the other.
const char kCall[] = "510050C2703M02950", kPut[] = "510050P2703M02950";

// The clock the code under test reads through FixedClock. SetUp sets it anew for each test; a test
// moves to another day by changing wDay and then firing the day timer itself.
SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) { *now = g_now; }

bool Shot(HWND h, const char* name) {
  // The result is ignored on purpose: the call fails harmlessly when the folder is already there,
  // and a folder that could not be made shows up as a failed save. The path is relative to the
  // working directory.
  CreateDirectoryA("..\\screenshots", nullptr);
  return KrWindowTest::SaveScreenshot(h, (std::string("..\\screenshots\\") + name).c_str());
}

template <class T>
T Zeroed() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// Hosts a trend window and records what the window tells its parent.
class CTrendParent : public CWnd {
 public:
  std::vector<std::pair<int, std::string>> active;  // WM_USER+734: index, text
  int tradeCode = 0;                                 // WM_USER+1010
 protected:
  // Records the two messages and ends them here with 1. The text is copied into a std::string
  // during the call, so the record does not depend on the sender's buffer; a null pointer is
  // recorded as "".
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KR_TRENDACTIVE) {
      active.push_back({(int)w, l ? (const char*)l : ""});
      return 1;
    }
    if (m == WM_KR_SETCONTRACTCODE) {
      ++tradeCode;
      return 1;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

// Stands in for the ordinary trade window (40000/40002): copies the texts it is handed when it handles them.
struct HandOver {
  UINT msg;
  std::string w, l;
};
std::vector<HandOver> g_handed;

class CTradeStandIn : public CKR_DialogExt {
  DECLARE_DYNCREATE(CTradeStandIn)
 public:
  // DECLARE_DYNCREATE needs a constructor without arguments, since the object is made from its
  // CRuntimeClass.
  CTradeStandIn() : CKR_DialogExt(7001, nullptr) {}
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KR_SETCONTRACTCODE || m == WM_KR_SHOWCONTRACT) {
      // A missing text is stored as "", so a test can expect "" for the parameter that the
      // contract-code message leaves empty.
      g_handed.push_back({m, w ? (const char*)w : "", l ? (const char*)l : ""});
      return 0;
    }
    return CKR_DialogExt::WindowProc(m, w, l);
  }
};
IMPLEMENT_DYNCREATE(CTradeStandIn, CKR_DialogExt)

// The market the fake layer serves: two options of 510050, two stocks, a day of ticks and minute rows.
struct Market {
  static CKRDCM_struOptionMarketCode Code(const char* code, const char* trade, const char* name) {
    auto r = Zeroed<CKRDCM_struOptionMarketCode>();
    strcpy(r.szOptionCode, code);
    strcpy(r.szTradeCode, trade);
    strcpy(r.szName, name);
    r.nMarket = 6;
    return r;
  }
  // Prices are whole numbers in ten-thousandths: the strike 29500 is 2.9500 and the reference
  // price 840 is 0.0840. The expiry date 20270322 lies seven days after the fixture's clock, which
  // the DaysToExpiry checks count on.
  static KRMD_struOptionBasicInfo Basic(const char* code, const char* trade, const char* name, char cp) {
    auto b = Zeroed<KRMD_struOptionBasicInfo>();
    strcpy(b.szOptionCode, code);
    strcpy(b.szTradeCode, trade);
    strcpy(b.szContractName, name);
    strcpy(b.szUnderlyingCode, "510050");
    strcpy(b.szUnderlyingName, "50ETF");
    // Four bytes: the three letters and the closing zero.
    memcpy(b.szUnderlyingType, "EBS", 4);
    b.cCallOrPut = cp;
    b.iContractUnit = 10000;
    b.nExercisePrice = 29500;
    b.nExpireDate = 20270322;
    b.nRefPrice = 840;
    b.iPreOpenInterest = 12000;
    b.nHighLimitPrice = 3840;
    b.nLowLimitPrice = 1;
    return b;
  }
  // Builds n ticks spread evenly over the four trading hours. The random numbers start from a
  // fixed seed, so two calls with the same arguments give the same day; the answer test builds the
  // day again to know its last time. n must be above 0 for rows to come out, and ticks are in
  // rising time order.
  static std::vector<CKRMD_struOptionTickData> Ticks(const char* code, const char* trade, int n) {
    std::vector<CKRMD_struOptionTickData> v;
    unsigned s = 7;
    int price = 850;
    int64_t cum = 0;
    for (int i = 0; i < n; ++i) {
      auto r = Zeroed<CKRMD_struOptionTickData>();
      strcpy(r.szCode, code);
      strcpy(r.szTradeCode, trade);
      strcpy(r.szName, "50ETF期权");
      // Seconds since midnight, with the 5400 s lunch break added once two hours are used up. With
      // n = 400 the step is 36 s: i = 199 gives 11:29:24, and i = 200 reaches 7200 and gives
      // 13:00:00.
      const int sec = 9 * 3600 + 30 * 60 + i * (4 * 3600) / n + (i * (4 * 3600) / n >= 7200 ? 5400 : 0);
      // Packs the time as HHMMSS followed by three digits of milliseconds, so 13:00:00 becomes
      // 130000000. Numeric order is time order, which the from-time comparison needs.
      r.nTime = (sec / 3600 * 10000 + sec / 60 % 60 * 100 + sec % 60) * 1000;
      // The unsigned product wraps by definition, so the sequence is the same on each run. Bits
      // from 16 up are used for the price step and from 20 up for the volume.
      s = s * 1103515245u + 12345u;
      // A step from -4 to +4, held at 600 or above so that a long walk cannot reach zero or a
      // negative price.
      price = std::max(600, price + (int)((s >> 16) % 9) - 4);
      // Each tick adds 10 to 39, so the running total always rises, as a day's total volume must.
      cum += 10 + (s >> 20) % 30;
      r.nLastPrice = price;
      r.nRefPrice = 840;
      r.nOpenPrice = 845;
      r.iTotalVolume = cum;
      r.iOpenInterest = 12000 + i % 50;
      r.dTotalAmount = cum * 850.0;
      v.push_back(r);
    }
    return v;
  }
  // One row a minute from 09:30, n up to 240 for a full day: row 119 is 11:29, row 120 is 13:00
  // and row 239 is 14:59.
  static std::vector<KRMD_struStockMinute> Minutes(int n) {
    std::vector<KRMD_struStockMinute> v;
    int price = 29500;
    for (int i = 0; i < n; ++i) {
      auto r = Zeroed<KRMD_struStockMinute>();
      strcpy(r.szCode, "510050");
      strcpy(r.szName, "50ETF");
      const int m = 9 * 60 + 30 + i + (i >= 120 ? 90 : 0);
      // The same HHMMSS-and-milliseconds form as the ticks, built from hours and minutes: 13:00
      // gives 1300 * 100000 = 130000000.
      r.nTime = (m / 60 * 100 + m % 60) * 100000;
      // Steps between -5 and +5. Over eleven rows each remainder comes once and the steps add up
      // to 0, so the price keeps coming back to 29500 and does not drift out of the chart's range.
      price += (i * 37 % 11) - 5;
      r.nRefPrice = 29400;
      r.nOpenPrice = 29450;
      r.nLastPrice = price;
      r.iTotalVolume = 100000LL * (i + 1);
      r.dTotalAmount = r.iTotalVolume * 2.95;
      v.push_back(r);
    }
    return v;
  }
  static KRMD_struOptionSnapshot Snap(const char* code) { return TrendTestSnapshot(code); }
  // Values are in ten-thousandths as well: the 5200 under 601 is read back by the answer test as a
  // delta of 0.52, and the 2210 under 608 as an implied volatility of 0.221.
  static KRMD_struOptionIndicator Ind(const char* code, int id, int64_t v) {
    auto r = Zeroed<KRMD_struOptionIndicator>();
    strcpy(r.szCode, code);
    r.nIndicatorId = id;
    r.iValue = v;
    return r;
  }
  // Sets up the servers first and the rows for them after that, then points the trend module at
  // the kit. ticks is the number of ticks per option; tests that expect a series of 400 rely on
  // the default.
  static void Install(int ticks = 400) {
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    f.Install();
    f.AddMarketServer(kOpt, KRRADORIVU_OPTION);
    f.AddMarketServer(kStock, KRRADORIVU_STOCK);
    const CKRDCM_struOptionMarketCode codes[] = {Code("10000001", kCall, "50ETF购3月2950"),
                                                 Code("10000002", kPut, "50ETF沽3月2950")};
    f.SetMarketRows(kOpt, 1012, codes, 2, sizeof codes[0]);
    const KRMD_struOptionBasicInfo basics[] = {Basic("10000001", kCall, "50ETF购3月2950", 'C'),
                                               Basic("10000002", kPut, "50ETF沽3月2950", 'P')};
    f.SetMarketRows(kOpt, 1032, basics, 2, sizeof basics[0]);
    CKRDCM_struStockMarketCode stocks[2] = {Zeroed<CKRDCM_struStockMarketCode>(), Zeroed<CKRDCM_struStockMarketCode>()};
    strcpy(stocks[0].szCode, "510050");
    strcpy(stocks[0].szName, "50ETF");
    stocks[0].nMarket = 6;
    strcpy(stocks[1].szCode, "600000");
    strcpy(stocks[1].szName, "浦发银行");
    stocks[1].nMarket = 1;
    f.SetMarketRows(kStock, 1010, stocks, 2, sizeof stocks[0]);
    const KRMD_struOptionSnapshot snaps[] = {Snap("10000001"), Snap("10000002")};
    f.SetMarketRows(kOpt, 1104, snaps, 2, sizeof snaps[0]);
    const KRMD_struOptionIndicator inds[] = {Ind("10000001", 601, 5200), Ind("10000001", 608, 2210),
                                             Ind("10000001", 618, 362), Ind("10000002", 601, -4800)};
    f.SetMarketRows(kOpt, 1105, inds, 4, sizeof inds[0]);
    f.SetMarketKey(1105, 20, 0, 16);
    f.SetMarketAnswer(0, 0, inds, 4, sizeof inds[0]);
    std::vector<CKRMD_struOptionTickData> t = Ticks("10000001", kCall, ticks),
                                          t2 = Ticks("10000002", kPut, ticks);
    // Both options share one row set under kind 1203, 800 rows by default. The window must end up
    // with the 400 of its own code, so the put's rows also prove that the read is limited to that
    // code.
    t.insert(t.end(), t2.begin(), t2.end());
    f.SetMarketRows(kOpt, 1203, t.data(), (int)t.size(), sizeof t[0]);
    std::vector<KRMD_struStockMinute> m = Minutes(240);
    f.SetMarketRows(kStock, 1200, m.data(), (int)m.size(), sizeof m[0]);
    CKRDCM_struStockMarketData ss[2] = {Zeroed<CKRDCM_struStockMarketData>(), Zeroed<CKRDCM_struStockMarketData>()};
    strcpy(ss[0].szCode, "510050");
    strcpy(ss[0].szName, "50ETF");
    ss[0].nDecimals = 3;
    // Stock prices are in ten-thousandths whatever nDecimals says: 29400 with three decimals is
    // 2.94, and 101000 with two decimals is 10.1. The last price 29510 is just above the options'
    // strike of 29500, which puts the call in the money.
    ss[0].nPreClose = 29400;
    ss[0].nLastPrice = 29510;
    strcpy(ss[1].szCode, "600000");
    strcpy(ss[1].szName, "浦发银行");
    ss[1].nDecimals = 2;
    ss[1].nPreClose = 101000;
    ss[1].nLastPrice = 102000;
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 10; ++k) {
        // Ten levels away from the last price. For 510050 the best bid is 29510, the last price
        // itself, and the best ask 29520; asks rise and bids fall by 10 a level, so the two sides
        // do not cross.
        ss[i].nAskPrice[k] = ss[i].nLastPrice + 10 * (k + 1);
        ss[i].nBidPrice[k] = ss[i].nLastPrice - 10 * k;
        ss[i].nAskVolume[k] = 1000 * (k + 1);
        ss[i].nBidVolume[k] = 900 * (k + 1);
      }
    f.SetMarketRows(kStock, 1101, ss, 2, sizeof ss[0]);
    // From here on the module's market calls go to the fakes. TearDown takes this back with a null
    // pointer.
    KR_TrendScopeUseMarketCalls(&KR_Kit());
  }
};

// One sent request with the head fields the tests look at already decoded, and its own copy of the
// body.
struct Req {
  int server, kind, count, size, wnd, date, time, msg;
  std::vector<char> body;
};

// Decodes the requests from position from to the end of the log. Tests take Sent() before an
// action and pass it here, which leaves just what that action sent. A from at or past the end
// gives an empty list.
std::vector<Req> Requests(size_t from = 0) {
  std::vector<Req> out;
  std::vector<CKR_EngineFakes::Request> all = CKR_EngineFakes::Get().MarketRequests();
  for (size_t i = from; i < all.size(); ++i) {
    const char* h = all[i].head.data();
    // The numbers are byte offsets in a packed head. Several, such as 17 and 37, are not multiples
    // of four, hence the read helper. The order follows the fields of Req and not the head: msg at
    // 69 lies before wnd at 73.
    out.push_back({all[i].server, KR_ReadInt32At(h, 8), KR_ReadInt32At(h, 17), KR_ReadInt32At(h, 37),
                   KR_ReadInt32At(h, 73), KR_ReadInt32At(h, 85), KR_ReadInt32At(h, 89), KR_ReadInt32At(h, 69),
                   all[i].body});
  }
  return out;
}

// Turns a request list into one comparable text, with a blank after each entry, the last one
// included. For the two row kinds it adds the selection found in the last four bytes of the body:
// 1203 with selection 5 gives "1203/5 ". Such a body must hold at least four bytes.
std::string Kinds(const std::vector<Req>& r) {
  std::string s;
  for (const Req& q : r) s += std::to_string(q.kind) + (q.kind == 1203 || q.kind == 1200 ? "/" + std::to_string(KR_ReadInt32At(q.body.data(), q.size - 4)) : "") + " ";
  return s;
}

class TrendWndTest : public KrWindowTest {
 protected:
  // The home folder, the clock, the log capture and the market must be in place before a trend
  // window is made: it looks for saved settings in the folder and for the market servers while it
  // opens.
  void SetUp() override {
    KrWindowTest::SetUp();
    home_ = FreshTempFolder("KrTrendWndTest", {"config"});
    KR_SetHubHomeFolder(home_.c_str());
    // SYSTEMTIME has the day of the week before the day: this is Monday 15 March 2027, 10:30:00.
    // Requests therefore carry 20270315 and 103000.
    g_now = {2027, 3, 1, 15, 10, 30, 0, 0};
    KRComBaseTool_SetClockHook(FixedClock);
    KrLogCapture::Start(KR_TREND_LOG_MODULE);
    Market::Install();
    g_handed.clear();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "走势宿主", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(0, 0, 1280, 720), nullptr, 0));
  }
  // Windows go first, while the fakes, the clock and the home folder still stand, because a
  // standalone window saves its settings when it is destroyed. The handle is checked since some
  // tests have already destroyed the window themselves.
  void TearDown() override {
    if (wnd_ && wnd_->m_hWnd) wnd_->DestroyWindow();
    delete wnd_;
    wnd_ = nullptr;
    host_.DestroyWindow();
    KR_ResetHub();
    KR_TrendScopeUseMarketCalls(nullptr);
    KrLogCapture::Stop();
    KRComBaseTool_SetClockHook(nullptr);
    KR_SetHubHomeFolder(nullptr);
    KrWindowTest::TearDown();
  }
  // Makes a new window in the host and returns when its lists are loaded. A window from an earlier
  // call is destroyed, and so saved, and then deleted: references from that call are dead
  // afterwards. The default index of -1 means a window on its own; another index with a path puts
  // it in the role of a container's child.
  CKR_MarketTrendWnd& Open(int index = -1, const CString& path = CString()) {
    if (wnd_) {
      wnd_->DestroyWindow();
      delete wnd_;
    }
    wnd_ = new CKR_MarketTrendWnd;
    // Must come before Create, so that the window already knows its index and settings path when
    // it opens.
    if (index != -1) wnd_->SetMultiWndPara(index, path);
    EXPECT_TRUE(wnd_->Create(nullptr, "T型", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 720), &host_, 50005));
    wnd_->SetWindowPos(nullptr, 0, 0, 1280, 720, SWP_NOZORDER | SWP_FRAMECHANGED);
    // The lists come with the load timer.
    CKR_MarketTrendWnd* w = wnd_;
    EXPECT_TRUE(PumpUntil([w] { return w->ListsLoaded(); }));
    return *wnd_;
  }
  // Posts an answer head of a kind through the posted-head registry and waits until the window handled it.
  static void Answer(HWND h, int kind, int result = 0, const char* text = "") {
    auto head = Zeroed<__KR_AnsHead_Normal>();
    head.nHeadSize = 205;
    head.nServiceType = 1000000;
    head.nFunNo = kind;
    head.nResult = result;
    // One byte less than the buffer, and the head was zeroed, so a text that is too long is cut
    // but still ends in a zero.
    strncpy(head.szResult, text, sizeof head.szResult - 1);
    ASSERT_TRUE(KR_PostAnsHead(h, WM_KR_MARKETANSWER_MSG, &head));
    ASSERT_TRUE(PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }));
  }
  static size_t Sent() { return CKR_EngineFakes::Get().MarketRequests().size(); }
  std::string home_;
  CTrendParent host_;
  CKR_MarketTrendWnd* wnd_ = nullptr;
};

TEST_F(TrendWndTest, OpenByTradeCodeSendsEachKindOnceWithItsHeadAndBody) {
  CKR_MarketTrendWnd& w = Open();
  const size_t start = Sent();
  // 1 means the option was found and shown. The same message gives 0 for the code already shown,
  // for an empty code and for an unknown one.
  ASSERT_EQ(1, w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, (LPARAM) "50ETF购3月2950"));
  std::vector<Req> r = Requests(start);
  // The order counts too: snapshot, minute ticks, the underlying's snapshot, its minute rows, then
  // the indicators. The failure test relies on the first two being 1104 and 1203.
  ASSERT_EQ("1104 1203/5 1101 1200/5 1105 ", Kinds(r));
  const struct {
    int server, size;
  } want[] = {{kOpt, 76}, {kOpt, 88}, {kStock, 60}, {kStock, 72}, {kOpt, 76}};
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(want[i].server, r[i].server) << i;
    EXPECT_EQ(1, r[i].count) << i;
    EXPECT_EQ(want[i].size, r[i].size) << i;
    EXPECT_EQ((int)r[i].body.size(), want[i].size) << i;
    EXPECT_EQ(HandleToLong(w.m_hWnd), r[i].wnd) << i;
    EXPECT_EQ(20270315, r[i].date) << i;
    EXPECT_EQ(103000, r[i].time) << i;
    EXPECT_EQ(1925, r[i].msg) << i;
  }
  // The snapshot request names the option by its trade code at offset 16, the tick request by its
  // option code at offset 0. The tick body then has the from-time at 80, where 0 asks for the
  // whole day, and the selection at 84.
  EXPECT_EQ(std::string(kCall), std::string(r[0].body.data() + 16));
  EXPECT_EQ("10000001", std::string(r[1].body.data()));
  EXPECT_EQ(0, KR_ReadInt32At(r[1].body.data(), 80));
  EXPECT_EQ("510050", std::string(r[2].body.data()));
  EXPECT_EQ(1, KR_ReadInt32At(r[2].body.data(), 56));  // key 6
  EXPECT_EQ(std::string(kCall), std::string(w.TradeCode()));
  // From 15 to 22 March by the fixed clock.
  EXPECT_EQ(7, w.DaysToExpiry());
  EXPECT_EQ("10000001", std::string(w.GetCurOptionID()));

  // The same code again reloads nothing; the Tick page asks for every tick once; back on 分时 nothing new.
  EXPECT_EQ(0, w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0));
  EXPECT_EQ(r.size(), Requests(start).size());
  const size_t before = Sent();
  // Page 0 is the Tick page and page 1 is 分时. The second click on page 0 must find the request
  // already made.
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  w.SendMessage(WM_KR_TABCLICK, 1, 0);
  EXPECT_EQ("1203/0 ", Kinds(Requests(before)));
  ASSERT_FALSE(host_.active.empty());
  // -1 is the index of a window outside a container or dialog; the text is the option code, not
  // the trade code.
  EXPECT_EQ(-1, host_.active.back().first);
  EXPECT_EQ("10000001", host_.active.back().second);

  // Empty code and an unknown code: logged, nothing changes.
  EXPECT_EQ(0, w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM) "", 0));
  EXPECT_EQ(0, w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM) "NOSUCHCODE", 0));
  EXPECT_TRUE(KrLogCapture::Mentions("激活走势传递参数交易代码为空"));
  EXPECT_TRUE(KrLogCapture::Mentions("[NOSUCHCODE]"));
  EXPECT_EQ(std::string(kCall), std::string(w.TradeCode()));
}

TEST_F(TrendWndTest, SearchEditWithOptionAndStockCodes) {
  CKR_MarketTrendWnd& w = Open();
  size_t start = Sent();
  // An option code with its exchange key: the switch and its requests.
  w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "10000002", 6);
  EXPECT_EQ(std::string(kPut), std::string(w.TradeCode()));
  EXPECT_EQ("1104 1203/5 1101 1200/5 1105 ", Kinds(Requests(start)));
  EXPECT_FALSE(w.IsStockView());
  // A stock code: stock view, the underlying's snapshot and minute rows.
  start = Sent();
  EXPECT_EQ(1, w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "600000", 0));
  std::vector<Req> r = Requests(start);
  ASSERT_EQ("1101 1200/5 ", Kinds(r));
  EXPECT_EQ("600000", std::string(r[0].body.data()));
  // 600000 is listed under market 1 and gets 0 here, while 510050 under market 6 gets 1 in the
  // test above.
  EXPECT_EQ(0, KR_ReadInt32At(r[0].body.data(), 56));
  EXPECT_TRUE(w.IsStockView());
  EXPECT_EQ("600000", std::string(w.UnderlyingCode()));
  // On the Tick page the stock's every-row minute request goes out once.
  start = Sent();
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  EXPECT_EQ("1200/0 ", Kinds(Requests(start)));
  // Seven characters and unknown six-character codes change nothing.
  start = Sent();
  EXPECT_EQ(0, w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "1000000", 6));
  EXPECT_EQ(0, w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "999999", 0));
  // Checked after both bad codes, so a request from either of them would show.
  EXPECT_EQ(0u, Requests(start).size());
  EXPECT_EQ("600000", std::string(w.UnderlyingCode()));
}

TEST_F(TrendWndTest, FailedSendsAreLoggedAndSentAgain) {
  CKR_MarketTrendWnd& w = Open();
  // The snapshot and the minute ticks fail: both logged; the minute request goes out again on the next page
  // change to 分时, the others do not repeat.
  CKR_EngineFakes::Get().FailNext(KR_FAKE_MARKET_SEND, -1, 2);
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  EXPECT_TRUE(KrLogCapture::Mentions("发送期权行情快照请求失败!"));
  EXPECT_TRUE(KrLogCapture::Mentions("发送走势图或TICK请求失败!"));
  const size_t start = Sent();
  w.SendMessage(WM_KR_TABCLICK, 1, 0);
  // The second click proves that the repeated request was marked as sent once it succeeded.
  w.SendMessage(WM_KR_TABCLICK, 1, 0);
  EXPECT_EQ("1203/5 ", Kinds(Requests(start)));
}

TEST_F(TrendWndTest, AnswersReachTheirChartsAndPanels) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  Answer(w.m_hWnd, 1104);
  EXPECT_EQ(862u, w.m_book.AskPrice(1));
  // The indicators are answered before the underlying's snapshot on purpose. The block must fill
  // what it can and leave the moneyness at 2 until answer 1101 brings the price to compare the
  // strike with.
  Answer(w.m_hWnd, 1105);
  EXPECT_DOUBLE_EQ(0.52, w.m_ind.m_block.dDelta);
  EXPECT_DOUBLE_EQ(0.221, w.m_ind.m_block.dImpliedVol);
  EXPECT_EQ(2, w.m_ind.m_block.nMoneyness) << "the underlying's price is not known yet";
  EXPECT_EQ(23456, w.m_ind.m_block.iVolume);
  Answer(w.m_hWnd, 1203);
  EXPECT_GT(w.m_page.m_chart.Day().lastSlot, 0);
  Answer(w.m_hWnd, 1101);
  // The call's strike 2.9500 below the underlying's last 2.9510: in the money (its own last, 0.0862, is a
  // premium and plays no part).
  EXPECT_EQ(1, w.m_ind.m_block.nMoneyness);
  Answer(w.m_hWnd, 1105);
  EXPECT_EQ(1, w.m_ind.m_block.nMoneyness);
  EXPECT_EQ("50ETF", std::string(w.UnderlyingName()));
  // 29400 in ten-thousandths.
  EXPECT_DOUBLE_EQ(2.94, w.m_page.m_chartBD.UnderRefPrice());
  Answer(w.m_hWnd, 1200);
  EXPECT_GT(w.m_page.m_chartBD.UnderDay().lastSlot, 0);
  EXPECT_EQ(4, w.Precision());

  // The Tick page: the whole day first, then only ticks after the last one held.
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  ASSERT_NE(nullptr, w.AllTickKey());
  EXPECT_EQ(0, w.AllTickKey()->nFromTime);
  Answer(w.m_hWnd, 1203);
  EXPECT_EQ(400, w.m_tick.Series().Size());
  // The from-time is taken from the ticks held when an answer is read, so it trails by one answer:
  // still 0 after the first, because nothing was held then. The second moves it to the last tick
  // of the day, 14:59:24 or 145924000.
  EXPECT_EQ(0, w.AllTickKey()->nFromTime);
  Answer(w.m_hWnd, 1203);
  const std::vector<CKRMD_struOptionTickData> day = Market::Ticks("10000001", kCall, 400);
  EXPECT_EQ(day.back().nTime, w.AllTickKey()->nFromTime);

  // Errors: logged only with a text.
  Answer(w.m_hWnd, 1104, -3, "");
  // Has to stand before the answer with a text, since the captured log keeps growing and would
  // contain the words afterwards.
  EXPECT_FALSE(KrLogCapture::Mentions("请求失败["));
  Answer(w.m_hWnd, 1104, -3, "行情服务忙");
  EXPECT_TRUE(KrLogCapture::Mentions("请求失败[行情服务忙]"));
  // A failed answer leaves the order book as it was.
  EXPECT_EQ(862u, w.m_book.AskPrice(1));

  // WM_USER+261 empties the charts; the flags stay, so nothing is requested again.
  const size_t start = Sent();
  EXPECT_EQ(1, w.SendMessage(WM_KR_TRENDREFRESH, 0, 0));
  EXPECT_EQ(0, w.m_tick.Series().Size());
  w.SendMessage(WM_KR_TABCLICK, 0, 0);
  EXPECT_EQ(0u, Requests(start).size());
}

TEST_F(TrendWndTest, AFailedMaintainedReadDropsItsCache) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  Answer(w.m_hWnd, 1104);
  // The snapshot read fails: its cache goes, the order book keeps what it shows, and the indicators, which
  // need a held snapshot, are not built from the dropped one.
  CKR_EngineFakes::Get().FailNext(KR_FAKE_MARKET_ROWS, -1, 1);
  Answer(w.m_hWnd, 1104);
  EXPECT_EQ(862u, w.m_book.AskPrice(1));
  Answer(w.m_hWnd, 1105);
  // No indicator answer came before the failed read, so 0 is the block's starting value and shows
  // that nothing was built.
  EXPECT_EQ(0.0, w.m_ind.m_block.dDelta);
  // The next snapshot comes back and with it the indicators.
  Answer(w.m_hWnd, 1104);
  Answer(w.m_hWnd, 1105);
  EXPECT_DOUBLE_EQ(0.52, w.m_ind.m_block.dDelta);
}

TEST_F(TrendWndTest, StockViewAnswersFillTheOrderBookAndTickView) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "600000", 0);
  Answer(w.m_hWnd, 1101);
  EXPECT_EQ("浦发银行", std::string(w.UnderlyingName()));
  // 101000 in ten-thousandths.
  EXPECT_DOUBLE_EQ(10.1, w.m_page.m_chartBD.UnderRefPrice());
  EXPECT_EQ(1, w.m_page.m_chartBD.GetShowMode());
  // A click on a chart in stock view hands nothing over.
  ASSERT_EQ(0, KR_RegistWndInfo(40000, 40002, 1, "普通交易", "普通交易", GetModuleHandleA(nullptr),
                                RUNTIME_CLASS(CTradeStandIn), nullptr));
  ASSERT_EQ(0, KR_ActivaWnd(-1, 40000, 40002, CRect(0, 0, 0, 0)));
  EXPECT_EQ(1, w.SendMessage(WM_KR_TRENDCLICK, 0, 0));
  w.SendMessage(WM_KR_SHOWCONTRACT, 0, 0);
  // A message that should not arrive cannot be waited for, so the queue is run for a fixed time.
  PumpFor(30);  // time for a hand-over, which must not come
  EXPECT_TRUE(g_handed.empty());
}

TEST_F(TrendWndTest, HandOverTextsOutliveTheNextSwitch) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  // No trade window open: the click changes nothing.
  EXPECT_EQ(0, w.SendMessage(WM_KR_TRENDCLICK, 0, 0));
  ASSERT_EQ(0, KR_RegistWndInfo(40000, 40002, 1, "普通交易", "普通交易", GetModuleHandleA(nullptr),
                                RUNTIME_CLASS(CTradeStandIn), nullptr));
  ASSERT_EQ(0, KR_ActivaWnd(-1, 40000, 40002, CRect(0, 0, 0, 0)));
  EXPECT_EQ(1, w.SendMessage(WM_KR_TRENDCLICK, 0, 0));
  w.SendMessage(WM_KR_SHOWCONTRACT, 0, 0);
  // The window moves on before the trade window reads its messages.
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kPut, 0);
  ASSERT_TRUE(PumpUntil([] { return g_handed.size() == 2; }));
  EXPECT_EQ(WM_KR_SETCONTRACTCODE, g_handed[0].msg);
  EXPECT_EQ(kCall, g_handed[0].w);
  EXPECT_EQ("", g_handed[0].l);
  EXPECT_EQ(WM_KR_SHOWCONTRACT, g_handed[1].msg);
  EXPECT_EQ(kCall, g_handed[1].w);
  EXPECT_EQ("50ETF购3月2950", g_handed[1].l);
  EXPECT_TRUE(PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }));
}

TEST_F(TrendWndTest, ChangeButtonTellsTheParentAlsoWhenCancelled) {
  CKR_MarketTrendWnd& w = Open();
  // The answer is prepared before the click: the modal dialog opens inside SendMessage, which does
  // not return until it is closed.
  AnswerDialog("", IDCANCEL);
  w.SendMessage(WM_COMMAND, MAKEWPARAM(5001, BN_CLICKED), (LPARAM)w.m_btn.m_hWnd);
  EXPECT_EQ(1, host_.tradeCode);
  EXPECT_TRUE(w.TradeCode().IsEmpty());
  // Chosen: the put is shown and requested; the parent is told again.
  AllowReal(AFX_MODAL_DIALOG);
  // Runs while the dialog is open and plays the user's choice. EndDialog is called directly, so
  // the dialog's own OK handler does not run and cannot replace the two texts. The cast holds
  // because this button opens that dialog class.
  OnModalShown([](CWnd* dlg) {
    CKR_Com_VerifySelect* v = static_cast<CKR_Com_VerifySelect*>(dlg);
    v->m_strContractCode = kPut;
    v->m_strContractName = "50ETF沽3月2950";
    v->EndDialog(IDOK);
  });
  const size_t start = Sent();
  w.SendMessage(WM_COMMAND, MAKEWPARAM(5001, BN_CLICKED), (LPARAM)w.m_btn.m_hWnd);
  EXPECT_EQ(2, host_.tradeCode);
  EXPECT_EQ(kPut, std::string(w.TradeCode()));
  EXPECT_EQ("10000002", std::string(w.GetCurOptionID()));
  EXPECT_EQ("1104 1203/5 1101 1200/5 1105 ", Kinds(Requests(start)));
}

TEST_F(TrendWndTest, SavedSettingsComeBackInOptionAndStockView) {
  // Search text and exchange key, the page to leave open, and the view and code expected after
  // reopening. The stock is tried with both pages, so the page is shown to be saved apart from the
  // view.
  struct Case {
    const char* search;
    int key;
    int page;
    bool stock;
    const char* code;
  } cases[] = {{"10000002", 6, 0, false, kPut}, {"600000", 0, 1, true, "600000"}, {"600000", 0, 0, true, "600000"}};
  for (const Case& c : cases) {
    CKR_MarketTrendWnd& w = Open();
    w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM)c.search, c.key);
    w.m_tabOuter.SetActivePage(c.page);
    w.DestroyWindow();
    // Open deletes the first window here, so w must not be used from this point on.
    CKR_MarketTrendWnd& again = Open();
    EXPECT_EQ(c.stock, again.IsStockView() != 0) << c.search;
    EXPECT_EQ(c.code, std::string(c.stock ? again.UnderlyingCode() : again.TradeCode())) << c.search;
    EXPECT_EQ(c.page, again.GetActivePage()) << c.search;
  }
  // A window inside a container does not save on destroy.
  const CString path = KrPathJoin(home_, "Data\\MarketTrendWnd\\Other.data").c_str();
  CKR_MarketTrendWnd& inner = Open(3, path);
  inner.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  inner.DestroyWindow();
  KR_MarketTrendSaveData* recs = nullptr;
  // Starts at -1 so that a 0 proves the call wrote the count. An array that comes back belongs to
  // the caller and is freed with delete[].
  int count = -1;
  CKR_DataSaveEx store;
  store.KR_GetMarketTrendUIData(recs, count, path, -1, 1);
  EXPECT_EQ(0, count);
  delete[] recs;
}

TEST_F(TrendWndTest, WithoutADataFolderTheWindowLogsAndWorks) {
  // The hub's home is a file: no Data folder can be made under it.
  const std::string file = KrPathJoin(home_, "blocked");
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fclose(f);
  // Replaces the folder set in SetUp, before the window looks for its data folder.
  KR_SetHubHomeFolder(file.c_str());
  CKR_MarketTrendWnd& w = Open();
  EXPECT_TRUE(KrLogCapture::Mentions("获取数据存放目录失败!"));
  EXPECT_TRUE(w.SettingsPath().IsEmpty());
  // The option can still be shown; just the saving is lost. Destroying the window afterwards must
  // also get by without a path.
  EXPECT_EQ(1, w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0));
  w.DestroyWindow();
}

TEST_F(TrendWndTest, ContainerRemembersBothHalves) {
  // The first round fills the container and destroys it; the second opens a new one on the same
  // home folder and must find both codes again. Each box is destroyed before it goes out of scope.
  for (int round = 0; round < 2; ++round) {
    CKR_MultiTrendWnd box;
    ASSERT_TRUE(box.Create(nullptr, "对比", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 720), &host_, 7));
    box.SetWindowPos(nullptr, 0, 0, 1280, 720, SWP_NOZORDER | SWP_FRAMECHANGED);
    PumpFor(0);
    if (round == 0) {
      EXPECT_TRUE(box.Child(0).TradeCode().IsEmpty());
      box.SetTrendPara(0, kPut, "50ETF沽3月2950");
      box.SetTrendPara(1, kCall, "50ETF购3月2950");
      box.SetTrendPara(1, "", "x");  // changes nothing
      // Up and Down go to the child reported last (the left one before any report).
      MSG up = {box.m_hWnd, WM_KEYDOWN, VK_UP, 0, 0, {0, 0}};
      const int shown = box.Child(0).m_tick.Shown();
      box.PreTranslateMessage(&up);
      EXPECT_NE(shown, box.Child(0).m_tick.Shown());
      box.Child(1).SendMessage(WM_KR_TABCLICK, 1, 0);
      // The container numbers its children 10 and 11, so 11 is the right one.
      EXPECT_EQ(11, box.ActiveIndex());
      box.PreTranslateMessage(&up);
      // Compares with the left child's count from before its zoom; this works because both
      // children start with the same number of shown ticks.
      EXPECT_NE(shown, box.Child(1).m_tick.Shown());
      EXPECT_EQ(10, box.Child(0).WindowIndex());
      CRect l, r;
      box.Child(0).GetWindowRect(&l);
      box.Child(1).GetWindowRect(&r);
      EXPECT_EQ(640, l.Width());
      // Half of 1280 for the left child, then a gap of one pixel before the right one.
      EXPECT_EQ(r.left, l.right + 1);
      for (int i = 0; i < 2; ++i)
        for (int k : {1104, 1105, 1203, 1101, 1200}) Answer(box.Child(i).m_hWnd, k);
      box.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      EXPECT_TRUE(Shot(box.m_hWnd, "TrendScope-compare.png"));
    } else {
      EXPECT_EQ(kPut, std::string(box.Child(0).TradeCode()));
      EXPECT_EQ(kCall, std::string(box.Child(1).TradeCode()));
    }
    box.DestroyWindow();
  }
}

TEST_F(TrendWndTest, TimerLoadAndDayChange) {
  // No market servers yet: the window opens empty and its load timer finds them later.
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  {
    // The record is written before the window exists, so it opens with a code it cannot look up
    // yet.
    KR_MarketTrendSaveData r = krtrend::TrendSaveRecord("50ETF购3月2950", kCall, 1);
    CString folder = KrPathJoin(home_, "Data\\MarketTrendWnd").c_str();
    // CreateDirectory makes one level at a time, so the parent folder comes first.
    CreateDirectoryA(KrPathJoin(home_, "Data").c_str(), nullptr);
    CreateDirectoryA(folder, nullptr);
    CKR_DataSaveEx store;
    ASSERT_EQ(0, store.KR_SetMarketTrendUIData(&r, 1, KrPathJoin(home_, "Data\\MarketTrendWnd\\UIData.data").c_str(), 0));
  }
  Market::Install();
  // Three server lookups fail, enough for the window to open without a handle and leave the work
  // to its load timer.
  f.FailNext(KR_FAKE_MARKET_SERVERS, -1, 3);
  // Not made through Open, which would wait for the lists and hide the empty state checked next.
  // Kept in wnd_ so that TearDown cleans it up.
  wnd_ = new CKR_MarketTrendWnd;
  ASSERT_TRUE(wnd_->Create(nullptr, "T型", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 720), &host_, 50005));
  CKR_MarketTrendWnd& w = *wnd_;
  EXPECT_EQ(-1, w.OptionHandle());
  EXPECT_EQ(std::string(kCall), std::string(w.TradeCode())) << "from the saved record";
  EXPECT_EQ(0u, Sent());
  ASSERT_TRUE(PumpUntil([&] { return w.ListsLoaded() && Sent() > 0; }));
  PumpFor(600);  // the timer is done: nothing more goes out
  EXPECT_EQ("1104 1203/5 1101 1200/5 1105 ", Kinds(Requests(0)));
  EXPECT_EQ("10000001", std::string(w.GetCurOptionID()));

  // Ten minutes later on the same day nothing happens; on the next day the option is loaded again.
  size_t start = Sent();
  // The day timer is fired by hand and the clock has not moved: the same date must send nothing.
  w.SendMessage(WM_TIMER, KR_TREND_TIMER_DAY, 0);
  EXPECT_EQ(0u, Requests(start).size());
  g_now.wDay = 16;
  w.SendMessage(WM_TIMER, KR_TREND_TIMER_DAY, 0);
  std::vector<Req> r = Requests(start);
  EXPECT_EQ("1104 1203/5 1101 1200/5 1105 ", Kinds(r));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(20270316, r[0].date);
  EXPECT_EQ(6, w.DaysToExpiry());
}

TEST_F(TrendWndTest, ReparentingDeletingAndTheSpareExports) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "新宿主", WS_POPUP | WS_VISIBLE, CRect(100, 100, 900, 700), nullptr, 0));
  HWND h = other.m_hWnd;
  // lParam is the address of the new parent's handle, not the handle itself.
  EXPECT_EQ(1, w.SendMessage(WM_KR_TRENDREPARENT, 0, (LPARAM)&h));
  EXPECT_EQ(h, ::GetParent(w.m_hWnd));
  CRect r;
  w.GetWindowRect(&r);
  other.ScreenToClient(&r);
  // The borderless parent is 800 by 600. The window takes its full width and leaves the top 50
  // pixels free.
  EXPECT_EQ(CRect(0, 50, 800, 600), r);
  EXPECT_EQ(0, w.GetStyle() & WS_BORDER);

  // The spare exports: a snapshot applied by hand reaches the order book.
  KRMD_struOptionSnapshot snap = Market::Snap("10000001");
  snap.arrnSide2Price[0] = 999;
  w.SetOptionSnapShot(&snap);
  EXPECT_EQ(999u, w.m_book.AskPrice(1));
  // The drawing calls have no result to compare; the test just runs each of them once against a
  // real device context.
  CClientDC dc(&w);
  w.DrawEntrustSell(&dc, CRect(0, 0, 200, 100));
  w.DrawEntrustBuy(&dc, CRect(0, 100, 200, 200));
  w.DrawIndecator(&dc, CRect(200, 0, 400, 200));
  w.DrawOptionState(&dc, CRect(400, 0, 600, 20));

  // DeleteData drops this window's record from its file.
  w.SaveData();
  KR_MarketTrendSaveData* recs = nullptr;
  int count = 0;
  CKR_DataSaveEx store;
  ASSERT_EQ(0, store.KR_GetMarketTrendUIData(recs, count, w.SettingsPath(), -1, 1));
  EXPECT_EQ(1, count);
  EXPECT_EQ(1, w.DeleteData());
  // The first array is freed before the pointer is used for the second read, which would otherwise
  // lose it.
  delete[] recs;
  recs = nullptr;
  count = -1;
  store.KR_GetMarketTrendUIData(recs, count, w.SettingsPath(), -1, 1);
  EXPECT_EQ(0, count);
  delete[] recs;
  // The window is now a child of other and goes first; destroying the parent would take the
  // child's handle with it.
  w.DestroyWindow();
  other.DestroyWindow();
}

// ---- the multi-chart dialog -----------------------------------------------------------------------------

class MultiTrendDlgTest : public TrendWndTest {
 protected:
  // Makes a dialog with its instance number, shown and settled, or returns null when it refused to
  // open. The number selects the settings file, so a test that wants a dialog's settings back uses
  // the same one again. Tests end the dialog with DestroyWindow and do not delete it.
  CKR_MultiTrendDlg* NewDialog(int instance) {
    CKR_MultiTrendDlg* d = new CKR_MultiTrendDlg;
    HINSTANCE old = AfxGetResourceHandle();
    // MFC looks for the template in the current resource module, and this one is in the DLL. The
    // old handle is put back before anything else happens, also when Create fails.
    AfxSetResourceHandle(GetModuleHandleA("TrendScope.dll"));
    const BOOL ok = d->Create(50001, nullptr);
    AfxSetResourceHandle(old);
    // The order of the test matters: after a failed Create the object is gone, and the short
    // circuit keeps m_hWnd from being read.
    if (!ok || !d->m_hWnd) return nullptr;  // deleted itself
    d->SendMessage(WM_KR_DLGINDEX, instance, 0);
    d->ShowWindow(SW_SHOW);
    PumpFor(0);
    return d;
  }
  // Must run before the first NewDialog whose limit it is to set. The file is opened in binary
  // mode, so the line ends stay as written.
  void WriteLimit(const char* line) {
    FILE* f = fopen(KrPathJoin(home_, "config\\UserConfig.ini").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fprintf(f, "[SYSTEM]\r\n%s\r\n", line);
    fclose(f);
  }
  // Sends the click notification alone, which does not change the button. A check mark seen
  // afterwards was set by the dialog itself.
  static void Radio(CKR_MultiTrendDlg* d, int id) {
    d->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, id));
    PumpFor(0);
  }
};

TEST_F(MultiTrendDlgTest, LayoutsRadiosComboAndOutline) {
  CKR_MultiTrendDlg* d = NewDialog(1);
  ASSERT_NE(nullptr, d);
  d->MoveWindow(0, 0, 1600, 900);
  PumpFor(0);
  EXPECT_EQ(1, CheckOf(::GetDlgItem(d->m_hWnd, 5005)));
  EXPECT_FALSE(IsVisible(::GetDlgItem(d->m_hWnd, 5011)));
  CComboBox* combo = &d->m_combo;
  ASSERT_EQ(2, combo->GetCount());
  CRect client;
  d->GetClientRect(&client);
  const struct {
    int id, count;
    // One chart comes last, so the loop ends with eight hidden children for the check that hidden
    // ones are reached too.
    const char* shot;
  } layouts[] = {{5006, 2, "TrendScope-dialog-two.png"},
                 {5007, 4, "TrendScope-dialog-four.png"},
                 {5008, 9, "TrendScope-dialog-nine.png"},
                 {5005, 1, "TrendScope-dialog-one.png"}};
  for (const auto& l : layouts) {
    Radio(d, l.id);
    EXPECT_EQ(l.count, d->ShownCount());
    EXPECT_EQ(1, CheckOf(::GetDlgItem(d->m_hWnd, l.id)));
    krtrend::Rect want[9];
    // The expected places come from the same core function for the client area, so this checks
    // that the dialog puts its children there, not the arithmetic of the layout.
    krtrend::ChildWndRects({client.left, client.top, client.right, client.bottom}, l.count, want);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(i < l.count, IsVisible(d->Child(i).m_hWnd)) << l.count << "/" << i;
      if (i >= l.count) continue;
      CRect r;
      d->Child(i).GetWindowRect(&r);
      d->ScreenToClient(&r);
      EXPECT_EQ(CRect(want[i].l, want[i].t, want[i].r, want[i].b), r) << l.count << "/" << i;
    }
    EXPECT_EQ(l.count == 9, IsVisible(d->m_combo.m_hWnd));
    EXPECT_EQ(l.count == 9, IsVisible(d->m_edit.m_hWnd));
    // In the nine-chart layout the children hide their own edit and the dialog's shared one is
    // shown; in the other layouts it is the other way round.
    EXPECT_EQ(l.count == 9, IsVisible(d->Child(0).m_edit.m_hWnd) == false);
    d->SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, (LPARAM) "50ETF购3月2950");
    PumpFor(0);
    Answer(d->Child(0).m_hWnd, 1203);
    d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(Shot(d->m_hWnd, l.shot));
  }
  // WM_USER+713 reached all nine children, the hidden ones too.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(kCall, std::string(d->Child(i).TradeCode())) << i;
    EXPECT_EQ("10000001", std::string(d->Child(i).GetCurOptionID())) << i;
  }
  // A child reports itself active: the edit follows, the combo follows its page.
  Radio(d, 5008);
  d->Child(4).m_tabOuter.SetActivePage(0);
  d->Child(4).SendMessage(WM_KR_TABCLICK, 0, 0);
  EXPECT_EQ(4, d->ActiveIndex());
  // The combo runs opposite to the pages: entry 1 is page 0, the Tick page, and entry 0 below
  // brings page 1.
  EXPECT_EQ(1, combo->GetCurSel());
  combo->SetCurSel(0);
  // SetCurSel does not notify the parent, so the change message is sent by hand.
  d->SendMessage(WM_COMMAND, MAKEWPARAM(5011, CBN_SELCHANGE), (LPARAM)combo->m_hWnd);
  EXPECT_TRUE(PumpUntil([&] { return d->Child(4).GetActivePage() == 1; }, 3000));
  EXPECT_EQ(1, d->Child(4).GetActivePage());
  // Enter and Escape do not close the dialog.
  PostKey(d->m_hWnd, VK_RETURN);
  PostKey(d->m_hWnd, VK_ESCAPE);
  PumpFor(30);  // both keys handled: the dialog must not close
  EXPECT_TRUE(::IsWindow(d->m_hWnd));
  // Up zooms the active child's tick view.
  const int shown = d->Child(4).m_tick.Shown();
  PostKey(d->m_hWnd, VK_UP);
  EXPECT_TRUE(PumpUntil([&] { return d->Child(4).m_tick.Shown() != shown; }, 3000));
  EXPECT_NE(shown, d->Child(4).m_tick.Shown());
  // The other children keep their zoom. The comparison works because child 0 started with the same
  // count as child 4.
  EXPECT_EQ(d->Child(0).m_tick.Shown(), shown);
  d->DestroyWindow();
}

TEST_F(MultiTrendDlgTest, OpenLimitFromTheConfiguration) {
  WriteLimit("MultiTrend=2");
  CKR_MultiTrendDlg* a = NewDialog(1);
  CKR_MultiTrendDlg* b = NewDialog(2);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Prepared before the third dialog, whose message box would otherwise block inside Create.
  AnswerMessageBox("提示", IDOK);
  EXPECT_EQ(nullptr, NewDialog(3));
  ASSERT_EQ(1u, ModalLog().size());
  EXPECT_EQ("激活走势窗口个数最多不能超过2个!", ModalLog()[0].text);
  // The refused dialog must not stay in the count, or closing one would not free a place.
  EXPECT_EQ(2, CKR_MultiTrendDlg::OpenCount());
  b->DestroyWindow();
  CKR_MultiTrendDlg* c = NewDialog(3);
  ASSERT_NE(nullptr, c);
  c->DestroyWindow();
  a->DestroyWindow();
  EXPECT_EQ(0, CKR_MultiTrendDlg::OpenCount());
}

TEST_F(MultiTrendDlgTest, ExitSavesEveryChildAndTheNextDialogRestoresThem) {
  CKR_MultiTrendDlg* d = NewDialog(5);
  ASSERT_NE(nullptr, d);
  Radio(d, 5008);  // the hidden children would load no lists
  EXPECT_TRUE(PumpUntil([d] { return d->Child(3).ListsLoaded(); }));
  // The three children get an option, a stock, and an option on the Tick page, so that a mix-up
  // between records would show after the restore.
  d->Child(0).SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  d->Child(3).SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "600000", 0);
  d->Child(7).SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kPut, 0);
  d->Child(7).m_tabOuter.SetActivePage(0);
  // lParam 1 saves the children's settings; 0, used at the end, removes the file.
  d->SendMessage(WM_KR_DLGEXIT, 0, 1);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(d->SettingsPath()));
  d->DestroyWindow();
  CKR_MultiTrendDlg* e = NewDialog(5);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(kCall, std::string(e->Child(0).TradeCode()));
  EXPECT_TRUE(e->Child(3).IsStockView());
  EXPECT_EQ("600000", std::string(e->Child(3).UnderlyingCode()));
  EXPECT_EQ(kPut, std::string(e->Child(7).TradeCode()));
  EXPECT_EQ(0, e->Child(7).GetActivePage());
  EXPECT_TRUE(e->Child(1).TradeCode().IsEmpty());
  // Exit without saving deletes the file.
  e->SendMessage(WM_KR_DLGEXIT, 0, 0);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(e->SettingsPath()));
  e->DestroyWindow();
}

TEST_F(TrendWndTest, StandaloneScreenshotsOfOptionAndStockView) {
  CKR_MarketTrendWnd& w = Open();
  w.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, 0);
  for (int k : {1104, 1105, 1203, 1101, 1200}) Answer(w.m_hWnd, k);
  w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(Shot(host_.m_hWnd, "TrendScope-window-option.png"));
  w.SendMessage(WM_KR_TRENDSEARCH, (WPARAM) "510050", 0);
  // The view is switched before the answers arrive, so the tick view is on show when the rows come
  // in. In stock view there are just the two underlying kinds to answer.
  w.SwitchTickView(1);
  PumpFor(0);
  for (int k : {1101, 1200}) Answer(w.m_hWnd, k);
  w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(Shot(host_.m_hWnd, "TrendScope-window-stock.png"));
}

}  // namespace

// ---- figures -------------------------------------------------------------------------------------------------

namespace figures {

// A day of ticks every 3 s for the shown option; the layer hands out every tick after the key's time
// (selection 0) or the last tick of each minute (selection 5), as the tick maintainer does.
std::vector<CKRMD_struOptionTickData> g_day;
int g_visible = 0;  // ticks of the day that have happened
// The kit's own calls, copied before the table is changed. Rows passes on to them what it does not
// serve itself.
KR_EngineCalls g_fakes;

// Stands in for the maintained-data read, for kind 1203 with a single key. It does not look at the
// code in the key, so it fits only while the windows show the option that g_day was built for.
int Rows(int handle, int kind, char*& rows, int& count, int bytes, char* codes, int codeCount, KR_ENUM_TICKDATA tick) {
  if (kind != 1203 || !codes || codeCount != 1)
    return g_fakes.RADorivuGetMaintianData(handle, kind, rows, count, bytes, codes, codeCount, tick);
  const int from = KR_ReadInt32At(codes, 80);
  std::vector<CKRMD_struOptionTickData> out;
  if (tick == krtrend::kTickPerMinute) {
    // Dividing by 100000 leaves hours and minutes: 93003000 becomes 930. A tick is taken when the
    // next one is in another minute or when it is the last visible one, so the running minute is
    // included. That second test comes first and keeps i + 1 inside the array.
    for (int i = 0; i < g_visible; ++i)
      if (i + 1 == g_visible || g_day[i].nTime / 100000 != g_day[i + 1].nTime / 100000) out.push_back(g_day[i]);
  } else {
    // Strictly later than the key's time, so the last tick a window holds is not handed out again;
    // a from-time of 0 gives the whole visible day.
    for (int i = 0; i < g_visible; ++i)
      if (g_day[i].nTime > from) out.push_back(g_day[i]);
  }
  return KR_KitCopyRows(rows, count, bytes, out.data(), (int)out.size(), (int)sizeof(CKRMD_struOptionTickData));
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // The factor 1000.0 makes the division a floating-point one; whole numbers would lose the part
  // below a millisecond.
  return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}
// Takes a copy because it sorts. With an even count it gives the upper of the two middle values:
// for 40 samples, the 21st smallest. No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace figures

TEST_F(MultiTrendDlgTest, NineChartFigures) {
  using namespace figures;
  g_day = Market::Ticks("10000001", kCall, 4800);  // 09:30 to 15:00 every 3 s
  // The first 4000 ticks reach 14:19:57 and leave 800 to be added during the measurement.
  g_visible = 4000;
  // Has to happen before Rows can be called, since Rows falls back on this copy.
  g_fakes = KR_Kit();
  KR_EngineCalls calls = g_fakes;
  calls.RADorivuGetMaintianData = &Rows;
  KR_TrendScopeUseMarketCalls(&calls);

  CKR_MultiTrendDlg* d = NewDialog(9);
  ASSERT_NE(nullptr, d);
  d->MoveWindow(0, 0, 1600, 900);
  Radio(d, 5008);
  d->SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)kCall, (LPARAM) "50ETF购3月2950");
  PumpFor(0);
  for (int i = 0; i < 9; ++i) {  // both tick selections requested: the Tick page, then 分时 again
    CKR_MarketTrendWnd& c = d->Child(i);
    c.m_tabOuter.SetActivePage(0);
    c.SendMessage(WM_KR_TABCLICK, 0, 0);
    c.m_tabOuter.SetActivePage(1);
    c.SendMessage(WM_KR_TABCLICK, 1, 0);
  }
  auto head = Zeroed<__KR_AnsHead_Normal>();
  head.nHeadSize = 205;
  head.nServiceType = 1000000;
  // Sends the answers straight to the children with SendMessage instead of posting them as Answer
  // does. The call returns when the child is done, so the clock readings around it cover the
  // handling and no queue.
  auto round = [&] {
    for (int i = 0; i < 9; ++i)
      for (int kind : {1104, 1203, 1200}) {
        head.nFunNo = kind;
        d->Child(i).SendMessage(WM_KR_TRENDMARKET, (WPARAM)&head, 0);
      }
  };
  // Not timed: the first load of 4000 ticks would distort figures meant for small additions.
  round();  // the whole day once
  for (int i = 0; i < 9; ++i) ASSERT_EQ(4000, d->Child(i).m_tick.Series().Size()) << i;
  const int N = 40;
  std::vector<double> answers, repaint;
  for (int k = 0; k < N; ++k) {
    // 40 rounds of five bring 4000 to 4200, which the size check below expects; the cap at 4800
    // keeps the index inside g_day if the numbers are changed.
    g_visible = std::min(4800, g_visible + 5);  // five new trades since the last round
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    round();
    QueryPerformanceCounter(&b);
    answers.push_back(Ms(a, b));
    QueryPerformanceCounter(&a);
    // RDW_UPDATENOW paints before the call returns, so the second reading comes after the drawing.
    d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    QueryPerformanceCounter(&b);
    repaint.push_back(Ms(a, b));
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(4200, d->Child(i).m_tick.Series().Size()) << i;
  // Tick 4200 is at 14:29:57, which is 120 morning minutes plus 89 full afternoon ones, so the
  // last child's minute chart must be past slot 200.
  EXPECT_GT(d->Child(8).m_page.m_chart.Day().lastSlot, 200);
  CRect client;
  d->GetClientRect(&client);
  // The times are printed and not checked against a limit, so a slow machine does not fail the
  // test.
  printf("[figures] nine-chart dialog %dx%d (client %dx%d), a full day in each of nine windows: one round of answers "
         "(1104, 1203 minute and every tick, 1200) for all nine median %.3f ms worst %.3f ms; full repaint median "
         "%.3f ms worst %.3f ms\n",
         1600, 900, client.Width(), client.Height(), Median(answers), Worst(answers), Median(repaint), Worst(repaint));
  EXPECT_TRUE(Shot(d->m_hWnd, "TrendScope-dialog-nine-full-day.png"));
  d->DestroyWindow();
}
