// The option calculator opened through the window hub against the test peer (QuoteStore's peer suite):
// the picker is run for real and a contract of the 510050 chain clicked, the page follows the peer's
// 510050 and shows the pricing model's numbers; tips are answered by their caption and their texts read.
// (These tests use the window kit, the peer suite and the picker's kit directly; they can move onto the
// trade-window fixture once it lands.)
#include <winsock2.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrPeerMarket.h"
#include "KrPricingCalc.h"
#include "KrPricingModel.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrSymbolPicker.h"
#include "KrTestPeer.h"
#include "KrWindowHub.h"
#include "KrWindowHubHost.h"
#include "PickerTestKit.h"
#include "PricingCalcRes.h"
#include "KrTestClock.h"
#include "ToolBox.h"

namespace {

SYSTEMTIME g_fixed;
void FixedClock(SYSTEMTIME* now) { *now = g_fixed; }

class PricingCalcPeerTest : public KrQuoteStorePeerSuite<PickerTest> {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    home_ = FreshTempFolder("KrPricingCalcPeerTest", {"config", "Data"});
    KR_SetHubHomeFolder(home_.c_str());
    // Tips and the picker are real dialogs: a tip is read and closed, the picker gets a contract clicked.
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this](CWnd* dlg) {
      char title[128] = {}, text[256] = {};
      ::GetWindowTextA(dlg->m_hWnd, title, sizeof title);
      if (std::string(title) == "期权计算器") {
        ::GetDlgItemTextA(dlg->m_hWnd, IDC_TIPTEXT, text, sizeof text);
        tips_.push_back(text);
        cancelShown_ = ::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDCANCEL)) != FALSE;
        ::PostMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
        return;
      }
      CKR_Com_VerifySelect* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
      ASSERT_NE(nullptr, pick) << title;
      ASSERT_TRUE(PumpUntil([&] { return !pick->GetStrikes().empty(); }, 30000)) << "the board fills";
      CKR_VerifyChoiceGridCtrl* grid = pick->GetGrid();
      PickUnderlying(*grid, "50ETF");
      ClickCell(*grid, RowOfStrike(*grid, pickStrike_), ColOfMonth(*grid, pickMonth_, pickCall_));
    });
  }
  void TearDown() override {
    KRComBaseTool_SetClockHook(nullptr);
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    PickerTest::TearDown();
  }

  // The market server of a kind, created once for the suite (or again by Renew).
  static int& Handle(int kind) {
    static std::map<int, int> handles;
    return handles[kind];
  }
  static int Server(int kind) {
    int& h = Handle(kind);
    if (h <= 0) h = CreateMarketServer(kind);
    return h;
  }
  // A switch of site or a new login: the server of a kind ends and a new one is made.
  static int Renew(int kind) {
    int& h = Handle(kind);
    if (h > 0) KR_RADorivuEndServer(h);
    h = CreateMarketServer(kind);
    return h;
  }
  // Both market servers up, linked and holding the code lists the page reads (the snapshot request names
  // 510050 by the stock list).
  static bool ServersReady() {
    const int option = Server(KRRADORIVU_OPTION), stock = Server(KRRADORIVU_STOCK);
    if (option <= 0 || stock <= 0) return false;
    return PumpUntil([&] {
      int state = 0;
      if (KR_RADorivuGetServerState(stock, state) != 1 || state != 1) return false;
      return Held(stock, 1010) && Held(option, 1012) && Held(option, 1032);
    }, 30000);
  }
  static bool Held(int server, int fun) {
    char* rows = nullptr;
    int count = 0;
    KR_RADorivuGetMaintianData(server, fun, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
    delete[] rows;
    return count > 0;
  }
  CDlgTheoPrice* Open() {
    EXPECT_EQ(0, KR_RegistInit());
    EXPECT_EQ(0, KR_Exit());
    if (KR_ActivaWnd(-1, 10000, 10002, CRect(0, 0, 800, 600)) != 0) return nullptr;
    CObject* obj = nullptr;
    if (KR_GetWnd(-1, 10000, 10002, obj) != 0) return nullptr;
    host_ = dynamic_cast<CTargetCalc*>(obj);
    return host_ ? &host_->m_page : nullptr;
  }
  static CString Field(CDlgTheoPrice* p, int id) { return TextOf(::GetDlgItem(p->m_hWnd, id)); }
  static void Type(CDlgTheoPrice* p, int id, const char* text) { ::SetDlgItemTextA(p->m_hWnd, id, text); }
  // Clicks a button and returns the tips it showed.
  std::vector<std::string> Press(CDlgTheoPrice* p, int id) {
    tips_.clear();
    ClickButton(::GetDlgItem(p->m_hWnd, id));
    return tips_;
  }
  void Pick(CDlgTheoPrice* p, const char* strike, const char* month, bool call) {
    pickStrike_ = strike;
    pickMonth_ = month;
    pickCall_ = call;
    ClickButton(::GetDlgItem(p->m_hWnd, IDC_PICK));
  }
  static std::string Price(long long v) {
    char t[32];
    std::snprintf(t, sizeof t, "%0.4f", v / 10000.0);
    return t;
  }
  // The six rows the model gives for the page's inputs now.
  static std::vector<std::string> ModelRows(int put, int expiry, double S, double K, const char* rate,
                                            const char* vol) {
    SYSTEMTIME st;
    KRComBaseTool_GetLocalTime(&st);
    const krpricing::KrClockReading now = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    const krpricing::KrPricingInputs in = {put, expiry, S, K};
    std::vector<std::string> rows;
    for (int r = 0; r < krpricing::KR_PRICING_ROWS; ++r) {
      char t[64];
      krpricing::KrPricingRowText(krpricing::PricingRowValue(r, in, now, rate, vol), t, sizeof t);
      rows.push_back(t);
    }
    return rows;
  }
  static std::vector<std::string> Rows(CDlgTheoPrice* p) {
    std::vector<std::string> rows;
    for (int r = 0; r < krpricing::KR_PRICING_ROWS; ++r) {
      char t[64] = {};
      p->m_list.GetItemText(r, 1, t, sizeof t);
      rows.push_back(t);
    }
    return rows;
  }
  static long long Last(const char* code) {
    KR_PeerQuote q;
    return peer_->Quote(code, &q) ? q.last : -1;
  }
  static KR_PeerQuote Quote(const char* code) {
    KR_PeerQuote q;
    std::memset(&q, 0, sizeof q);
    peer_->Quote(code, &q);
    return q;
  }

  // The clock stands at the tests' exchange time: the page and ModelRows read the same time to expiry.
  KrTestClock clock_{kKrTestTradingDay, kKrTestTimeOfDay, false};
  std::string home_;
  CTargetCalc* host_ = nullptr;
  std::vector<std::string> tips_;
  bool cancelShown_ = false;
  const char* pickStrike_ = "2.5000";
  const char* pickMonth_ = "2703";
  bool pickCall_ = true;
};

// Only the option market server is up (a stock server an earlier test made is ended first; the next test
// that needs one makes it again), so no snapshot request can go.
TEST_F(PricingCalcPeerTest, WithoutTheStockMarketNoSnapshotIsAsked) {
  int& stock = Handle(KRRADORIVU_STOCK);
  if (stock > 0) KR_RADorivuEndServer(stock);
  stock = 0;
  ASSERT_GT(Server(KRRADORIVU_OPTION), 0);
  const int before = KR_PeerMarketRequestCount(1101);
  CDlgTheoPrice* p = Open();
  ASSERT_NE(nullptr, p);
  Pick(p, "2.5000", "2703", true);
  ASSERT_TRUE(PumpUntil([&] { return Field(p, IDC_STRIKE) == "2.5000"; }, 30000));
  PumpFor(300);  // a request would have reached the peer by now
  EXPECT_EQ(before, KR_PeerMarketRequestCount(1101));
  EXPECT_EQ(CString("0.0000"), Field(p, IDC_FOLLOWPRICE)) << "the follow price stays as it was";
  host_->DestroyWindow();
}

TEST_F(PricingCalcPeerTest, PickFollowAndCalculate) {
  ASSERT_GT(Server(KRRADORIVU_OPTION), 0);
  const int stock = Server(KRRADORIVU_STOCK);
  ASSERT_GT(stock, 0);
  ASSERT_TRUE(PumpUntil([&] {
    int state = 0;
    return KR_RADorivuGetServerState(stock, state) == 1 && state == 1;
  }, 20000)) << "the stock market link is ready";
  ASSERT_TRUE(PumpUntil([&] { return Held(stock, 1010); }, 20000))
      << "and has its code list (the snapshot request names 510050 by it)";
  CDlgTheoPrice* p = Open();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(CString("<a>最新价</a>"), TextOf(p->m_link.m_hWnd));

  // Before any pick: 计算 and 自动计算 tip, 重置 does nothing.
  EXPECT_EQ(std::vector<std::string>{"请选择一个期权品种！"}, Press(p, IDC_CALC));
  EXPECT_FALSE(cancelShown_) << "only 确定";
  EXPECT_EQ(std::vector<std::string>{"请选择一个期权品种！"}, Press(p, IDC_AUTOCALC));
  EXPECT_TRUE(Press(p, IDC_RESET).empty());

  // The pick fills strike, expiry and underlying, empties rate and volatility; the snapshot comes.
  Pick(p, "2.5000", "2703", true);
  ASSERT_TRUE(PumpUntil([&] { return Field(p, IDC_STRIKE) == "2.5000"; }, 30000));
  EXPECT_EQ(CString("2027-03-24"), Field(p, IDC_EXPIRY));
  EXPECT_EQ(CString("50ETF"), Field(p, IDC_UNDERLYING));
  EXPECT_EQ(CString(""), Field(p, IDC_VOLATILITY));
  EXPECT_EQ(CString(""), Field(p, IDC_RATE));
  EXPECT_EQ(1, p->m_combo.GetCount());
  ASSERT_TRUE(PumpUntil([&] { return std::string(Field(p, IDC_FOLLOWPRICE)) == Price(Last("510050")); }, 20000))
      << "follows 510050's last price " << Price(Last("510050")) << ", shows " << Field(p, IDC_FOLLOWPRICE)
      << ", 1101 requests " << KR_PeerMarketRequestCount(1101) << ", stock server " << p->m_stockServer;
  EXPECT_GE(KR_PeerMarketRequestCount(1101), 1) << "the snapshot request reached the peer (as the layer's own)";

  // Rate and volatility empty: the volatility is named first, then the rate.
  EXPECT_EQ(std::vector<std::string>{"证券波动率为“空”！"}, Press(p, IDC_CALC));
  Type(p, IDC_VOLATILITY, "0.25");
  EXPECT_EQ(std::vector<std::string>{"无风险波动率为“空”！"}, Press(p, IDC_CALC));
  Type(p, IDC_RATE, "3");
  EXPECT_TRUE(Press(p, IDC_CALC).empty());
  const double S = Last("510050") / 10000.0;
  EXPECT_EQ(ModelRows(0, 20270324, S, 2.5, "3", "0.25"), Rows(p));
  EXPECT_NE(std::string("0.000000"), Rows(p)[0]);

  // Automatic calculation on the last price: every snapshot recalculates.
  EXPECT_TRUE(Press(p, IDC_AUTOCALC).empty());
  EXPECT_EQ(CString("停止计算"), Field(p, IDC_AUTOCALC));
  ASSERT_EQ(0, peer_->SetPrice("510050", Last("510050") + 30));
  peer_->Step(0);
  const double S2 = Last("510050") / 10000.0;
  ASSERT_TRUE(PumpUntil([&] { return std::string(Field(p, IDC_FOLLOWPRICE)) == Price(Last("510050")); }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return Rows(p) == ModelRows(0, 20270324, S2, 2.5, "3", "0.25"); }, 5000))
      << "recalculated at the new price";

  // The source 买1: the follow price is the first bid; snapshots refresh it but do not recalculate.
  AnswerMenu(6);
  NMHDR nm = {p->m_link.m_hWnd, UINT_PTR(IDC_PRICESOURCE), UINT(NM_CLICK)};
  p->SendMessage(WM_NOTIFY, IDC_PRICESOURCE, (LPARAM)&nm);
  EXPECT_EQ(CString("<a>买1</a>"), TextOf(p->m_link.m_hWnd));
  EXPECT_EQ(Price(Quote("510050").bid), std::string(Field(p, IDC_FOLLOWPRICE)));
  const std::vector<std::string> before = Rows(p);
  ASSERT_EQ(0, peer_->SetPrice("510050", Last("510050") + 40));
  peer_->Step(0);
  ASSERT_TRUE(PumpUntil([&] { return std::string(Field(p, IDC_FOLLOWPRICE)) == Price(Quote("510050").bid); }, 20000));
  PumpFor(200);  // time for a recalculation, which must not come
  EXPECT_EQ(before, Rows(p)) << "no recalculation on another source";
  // 卖1: the first ask.
  AnswerMenu(5);
  p->SendMessage(WM_NOTIFY, IDC_PRICESOURCE, (LPARAM)&nm);
  EXPECT_EQ(CString("<a>卖1</a>"), TextOf(p->m_link.m_hWnd));
  EXPECT_EQ(Price(Quote("510050").ask), std::string(Field(p, IDC_FOLLOWPRICE)));
  // A dismissed menu changes nothing.
  AnswerMenu(0);
  p->SendMessage(WM_NOTIFY, IDC_PRICESOURCE, (LPARAM)&nm);
  EXPECT_EQ(CString("<a>卖1</a>"), TextOf(p->m_link.m_hWnd));

  // 计算 switches automatic calculation off and uses the follow price the field shows.
  EXPECT_TRUE(Press(p, IDC_CALC).empty());
  EXPECT_EQ(CString("自动计算"), Field(p, IDC_AUTOCALC));
  EXPECT_EQ(ModelRows(0, 20270324, Quote("510050").ask / 10000.0, 2.5, "3", "0.25"), Rows(p));
  host_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  CreateDirectoryA("..\\screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host_->m_hWnd, "..\\screenshots\\PricingCalc-peer.png"));

  // A contract expiring today (the clock on its expiry date): every row "--".
  KRComBaseTool_GetLocalTime(&g_fixed);
  g_fixed.wYear = 2027;
  g_fixed.wMonth = 3;
  g_fixed.wDay = 24;
  KRComBaseTool_SetClockHook(&FixedClock);
  EXPECT_TRUE(Press(p, IDC_CALC).empty());
  EXPECT_EQ(std::vector<std::string>(6, "--"), Rows(p));
  KRComBaseTool_SetClockHook(nullptr);

  // A second pick (a put) is listed and current; choosing the first again brings its fields back.
  Pick(p, "2.4000", "2701", false);
  ASSERT_TRUE(PumpUntil([&] { return Field(p, IDC_STRIKE) == "2.4000"; }, 30000));
  EXPECT_EQ(2, p->m_combo.GetCount());
  EXPECT_EQ(1, p->m_put);
  p->m_combo.SetCurSel(0);
  p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONTRACT, CBN_SELCHANGE), (LPARAM)p->m_combo.m_hWnd);
  EXPECT_EQ(CString("2.5000"), Field(p, IDC_STRIKE));
  EXPECT_EQ(CString("2027-03-24"), Field(p, IDC_EXPIRY));
  EXPECT_EQ(0, p->m_put);

  // 重置 empties the fields and the rows and keeps the link's text.
  EXPECT_TRUE(Press(p, IDC_RESET).empty());
  for (int id : {IDC_STRIKE, IDC_EXPIRY, IDC_UNDERLYING, IDC_VOLATILITY, IDC_FOLLOWPRICE, IDC_RATE})
    EXPECT_EQ(CString(""), Field(p, id)) << id;
  EXPECT_EQ(std::vector<std::string>(6, "0.000000"), Rows(p));
  EXPECT_EQ(0, p->m_combo.GetCount());
  EXPECT_EQ(CString("<a>卖1</a>"), TextOf(p->m_link.m_hWnd));
  EXPECT_EQ(std::vector<std::string>{"请选择一个期权品种！"}, Press(p, IDC_CALC));
  host_->DestroyWindow();
}

// A switch of site or a new login ends both market servers and makes new ones: the next pick reads the
// option lists and asks the underlying's snapshot at the new servers, and a price moved at the peer reaches
// the page.
TEST_F(PricingCalcPeerTest, AfterNewMarketServersThePriceFollowsAgain) {
  ASSERT_TRUE(ServersReady());
  CDlgTheoPrice* p = Open();
  ASSERT_NE(nullptr, p);
  Pick(p, "2.5000", "2703", true);
  ASSERT_TRUE(PumpUntil([&] { return Field(p, IDC_STRIKE) == "2.5000"; }, 30000));
  ASSERT_TRUE(PumpUntil([&] { return std::string(Field(p, IDC_FOLLOWPRICE)) == Price(Last("510050")); }, 20000));

  const int oldStock = p->m_stockServer;
  Renew(KRRADORIVU_OPTION);
  ASSERT_GT(Renew(KRRADORIVU_STOCK), 0);
  ASSERT_NE(oldStock, Server(KRRADORIVU_STOCK));
  ASSERT_TRUE(ServersReady());
  const int asked = KR_PeerMarketRequestCount(1101);
  Pick(p, "2.4000", "2701", false);
  ASSERT_TRUE(PumpUntil([&] { return Field(p, IDC_STRIKE) == "2.4000"; }, 30000)) << "the new option server's lists";
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1101) > asked; }, 20000))
      << "the snapshot asked again, stock server held " << p->m_stockServer;
  EXPECT_EQ(Server(KRRADORIVU_STOCK), p->m_stockServer);
  EXPECT_EQ(Server(KRRADORIVU_OPTION), p->m_optionServer);
  ASSERT_EQ(0, peer_->SetPrice("510050", Last("510050") + 50));
  peer_->Step(0);
  EXPECT_TRUE(PumpUntil([&] { return std::string(Field(p, IDC_FOLLOWPRICE)) == Price(Last("510050")); }, 20000))
      << "follows 510050's moved price " << Price(Last("510050")) << ", shows " << Field(p, IDC_FOLLOWPRICE);
  host_->DestroyWindow();
}

// The rate and volatility fields: two digits before the point, four after it, the numeric edit family's
// test over a selection, tidied when the focus leaves.
TEST_F(PricingCalcPeerTest, NumberFieldsByTable) {
  CDlgTheoPrice* p = Open();
  ASSERT_NE(nullptr, p);
  struct Case {
    const char* text;
    int selStart, selEnd;
    char ch;
    const char* expect;
  } cases[] = {
      {"", 0, 0, '3', "3"},           {"12", 2, 2, '3', "12"},        // a third digit before the point
      {"12", 2, 2, '.', "12."},       {"1.5", 3, 3, '.', "1.5"},      // one point
      {"1.234", 5, 5, '5', "1.2345"}, {"1.2345", 6, 6, '6', "1.2345"},  // a fifth decimal
      {"12.5", 0, 0, '1', "12.5"},    {"1.5", 0, 0, '2', "21.5"},     // before the point
      {"", 0, 0, 'a', ""},            {"0.25", 0, 1, '9', "9.25"},    // over a selection: prefix empty
      {"12.5", 2, 4, '3', "12.5"},    {"1.25", 3, 4, '7', "1.27"},    // prefix "12" full; "1.2" leaves room
      {"12.34", 3, 4, '9', "12.34"},  // prefix "12." (the point at the limit)  {"3", 0, 1, '\b', ""},
  };
  for (int id : {IDC_VOLATILITY, IDC_RATE}) {
    HWND h = ::GetDlgItem(p->m_hWnd, id);
    for (const Case& c : cases) {
      ::SetWindowTextA(h, c.text);
      ::SendMessageA(h, EM_SETSEL, c.selStart, c.selEnd);
      ::SendMessageA(h, WM_CHAR, (WPARAM)(unsigned char)c.ch, 1);
      EXPECT_EQ(CString(c.expect), TextOf(h)) << id << " '" << c.text << "' + " << c.ch;
    }
    struct Tidy {
      const char *text, *expect;
    } tidy[] = {{"05", "5"}, {"00", "0"}, {".5", "0.5"}, {"12.", "12"}, {"1.500", "1.500"}, {"", ""}};
    for (const Tidy& t : tidy) {
      ::SetWindowTextA(h, t.text);
      ::SendMessageA(h, WM_KILLFOCUS, 0, 0);
      EXPECT_EQ(CString(t.expect), TextOf(h)) << t.text;
    }
  }
  EXPECT_TRUE(tips_.empty()) << "a refused digit shows no tip here";
  host_->DestroyWindow();
}

}  // namespace
