// The asset window against the test peer: opened by its key through the hub, the panel shows the option
// account's funds (kept rows, or the answer to its own request when the layer keeps none), the short put's
// delivery estimate on the panel and the strip, the switch between the layouts, the strip's dragging, close
// button and hover, and the layout saved on close and restored on the next open; screenshots for people.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "AssetPanelRes.h"
#include "KrAssetPanel.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

const char kShortPut[] = "10000012";  // the option account's short put (5 of them) on 510050

// WM_SYSCOMMAND sent to the strip, recorded instead of entering the system's move loop.
struct SysCommands {
  static std::vector<std::pair<WPARAM, LPARAM>>& Seen() {
    static std::vector<std::pair<WPARAM, LPARAM>> v;
    return v;
  }
  static WNDPROC& Prev() {
    static WNDPROC p = nullptr;
    return p;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SYSCOMMAND) {
      Seen().push_back({wp, lp});
      return 0;
    }
    return ::CallWindowProcA(Prev(), h, msg, wp, lp);
  }
  static void Hook(HWND h) {
    Seen().clear();
    Prev() = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  static void Unhook(HWND h) {
    if (::IsWindow(h) && Prev()) ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Prev()));
    Prev() = nullptr;
  }
};

class AssetPanelTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "AssetPanel\n"; }

  CKRDialog_CallFundQuery* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {60, 60, 0, 0};
    if (KR_ActivaWnd(0, 50000, 50002, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 50000, 50002, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallFundQuery*>(w);
  }
  static std::string Text(CKRDialog_QueryFund& panel, int id) {
    return std::string((LPCSTR)TextOf(panel.GetDlgItem(id)->m_hWnd));
  }
  // The option account's kept funds row as the layer holds it.
  bool KeptFunds(CKROptionAnsFun0301& row) {
    char* rows = nullptr;
    int count = 0;
    const bool ok = KR_ZIVeravGetMaintianData(id_, 140301, rows, count, 0) == 0 && rows && count > 0;
    if (ok) std::memcpy(&row, rows, sizeof row);
    delete[] rows;
    return ok;
  }
  // The short put's basic record from the market layer.
  bool PutRecord(KRMD_struOptionBasicInfo& rec) {
    char* rows = nullptr;
    int count = 0;
    bool found = false;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0 && rows)
      for (int i = 0; i < count && !found; ++i) {
        std::memcpy(&rec, rows + size_t(i) * sizeof rec, sizeof rec);
        found = std::strncmp(rec.szOptionCode, kShortPut, sizeof rec.szOptionCode) == 0;
      }
    delete[] rows;
    return found;
  }
  static long FileSize(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    const long n = ftell(f);
    fclose(f);
    return n;
  }
  static std::string FileBytes(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[16];
    const size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    return std::string(buf, n);
  }
  // A screen point of the strip, from its top-left corner.
  static LPARAM ScreenAt(CWnd& w, int x, int y) {
    CRect rc;
    w.GetWindowRect(&rc);
    return MAKELPARAM(rc.left + x, rc.top + y);
  }
  // Hurries the 5-second estimate of the given layouts along (their timer messages) until done() holds or
  // ms pass; the pump runs between the ticks, so the timers' repaints do not keep it busy. A retry loop with
  // a bounded total: the ticks (and the asks they send) are at most 200 ms apart.
  static bool TickUntil(std::initializer_list<CWnd*> layouts, const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
      for (CWnd* w : layouts) w->SendMessage(WM_TIMER, 10000, 0);
      if (done()) return true;
      if (::GetTickCount64() >= end) return false;
      PumpUntil(done, 200);  // done as it comes, or the next tick 200 ms on: spaces the asks of the bounded wait
    }
  }
  int HeldLast(const char* code) {
    CKRDCM_struStockMarketCode item = {};
    std::strcpy(item.szCode, code);
    item.nMarket = 1;
    char* rows = nullptr;
    int count = 0, last = -1;
    if (KR_RADorivuGetMaintianData(stockMarket_, 1101, rows, count, 0, reinterpret_cast<char*>(&item), 1,
                                   KR_TICKDATA_ALL) == 0 && rows && count > 0)
      last = reinterpret_cast<CKRDCM_struStockMarketData*>(rows)->nLastPrice;
    delete[] rows;
    return last;
  }
  long long PeerLast(const char* code) {
    KR_PeerQuote q = {};
    return peer_.Quote(code, &q) ? q.last : -1;
  }
  static bool Topmost(CWnd& w) { return (::GetWindowLongA(w.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
};

TEST_F(AssetPanelTest, PanelShowsTheKeptFundsInTheirFormats) {
  CKROptionAnsFun0301 row;
  ASSERT_TRUE(PumpUntil([&] { return KeptFunds(row); }, 15000)) << "the login keeps 140301";
  CKRDialog_CallFundQuery* host = Open();
  ASSERT_NE(nullptr, host);
  CKRDialog_QueryFund& panel = host->m_panel;
  EXPECT_TRUE(IsVisible(host->m_hWnd));
  EXPECT_TRUE(IsVisible(panel.m_hWnd));
  EXPECT_FALSE(IsVisible(host->m_strip.m_hWnd));
  EXPECT_EQ("资产查询 ", std::string((LPCSTR)TextOf(host->m_hWnd)));

  ASSERT_TRUE(PumpUntil([&] { return !Text(panel, IDC_FUND_EQUITY).empty(); }, 5000));
  EXPECT_EQ(krasset::FormatAmount(row.dDynamicEquity), Text(panel, IDC_FUND_EQUITY));
  EXPECT_EQ(krasset::FormatAmount(row.dAvailable), Text(panel, IDC_FUND_AVAILABLE));
  EXPECT_EQ(krasset::FormatAmount(row.dMarginFrozen), Text(panel, IDC_FUND_MARGIN));
  EXPECT_EQ(krasset::FormatAmount(row.dOptionMarketValue), Text(panel, IDC_FUND_OPTION));
  EXPECT_EQ(krasset::PercentText(row.dRiskDegree1), Text(panel, IDC_FUND_RISK1));
  EXPECT_EQ(krasset::PercentText(row.dRiskDegree2), Text(panel, IDC_FUND_RISK2));
  EXPECT_NE(Text(panel, IDC_FUND_EQUITY), Text(panel, IDC_FUND_AVAILABLE)) << "distinct figures, so a swap shows";
  EXPECT_EQ("账号:10000003", std::string((LPCSTR)panel.m_strAccount));
  EXPECT_EQ(0, panel.RequestsSent()) << "kept rows need no request";
  EXPECT_FALSE(Text(panel, IDC_FUND_DELIVERY).empty());
  for (int id : {IDC_FUND_EQUITY, IDC_FUND_DELIVERY})
    EXPECT_TRUE(::GetWindowLongA(panel.GetDlgItem(id)->m_hWnd, GWL_STYLE) & ES_READONLY);
  panel.Invalidate();
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host->m_hWnd, ShotPath("assetpanel_panel.png").c_str());
}

// The trade link lost and kept down, then a new server and a new login as the login dialog makes them: the
// panel looks its server up again, and funds that change on the new login (an order freezes some) show.
TEST_F(AssetPanelTest, AfterANewLoginOnANewServerTheFundsComeBack) {
  CKROptionAnsFun0301 row;
  ASSERT_TRUE(PumpUntil([&] { return KeptFunds(row); }, 15000)) << "the login keeps 140301";
  CKRDialog_CallFundQuery* host = Open();
  ASSERT_NE(nullptr, host);
  CKRDialog_QueryFund& panel = host->m_panel;
  ASSERT_TRUE(PumpUntil([&] { return Text(panel, IDC_FUND_AVAILABLE) == krasset::FormatAmount(row.dAvailable); }, 5000));

  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ReconnectQuickly();
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_TRUE(PumpUntil([&] { return KeptFunds(row); }, 15000)) << "the new login keeps 140301";

  ASSERT_TRUE(PlaceRestingOptionOrder(kShortPut, 3));
  CKROptionAnsFun0301 after = row;
  ASSERT_TRUE(PumpUntil([&] { return KeptFunds(after) && after.dAvailable != row.dAvailable; }, 15000))
      << "the order freezes funds on the new login";
  EXPECT_TRUE(PumpUntil([&] { return Text(panel, IDC_FUND_AVAILABLE) == krasset::FormatAmount(after.dAvailable); },
                        10000))
      << Text(panel, IDC_FUND_AVAILABLE) << " want " << krasset::FormatAmount(after.dAvailable);
  EXPECT_EQ("账号:10000003", std::string((LPCSTR)panel.m_strAccount));
}

// The login keeps no funds query: the panel has no rows to read.
class AssetPanelUnkeptTest : public AssetPanelTest {
 protected:
  std::vector<int> KeptQueries() override { return {140303, 140306, 140304, 140302}; }
};

TEST_F(AssetPanelUnkeptTest, WithoutKeptRowsThePanelAsksTheServerAndShowsTheAnswer) {
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  const long before = peer_.CountOf(140301);
  CKRDialog_CallFundQuery* host = Open();
  ASSERT_NE(nullptr, host);
  CKRDialog_QueryFund& panel = host->m_panel;
  ASSERT_TRUE(peer_.WaitCount(140301, before + 1, 15000)) << "the request reaches the peer";
  ASSERT_TRUE(PumpUntil([&] { return Text(panel, IDC_FUND_AVAILABLE) == krasset::FormatAmount(books.available); },
                        15000))
      << Text(panel, IDC_FUND_AVAILABLE);
  EXPECT_GE(panel.RequestsSent(), 1);
  EXPECT_FALSE(Text(panel, IDC_FUND_RISK1).empty());

  // An answer with another result or function is passed over.
  __KR_AnsHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  panel.SetDlgItemText(IDC_FUND_AVAILABLE, "x");
  for (int fun : {140302, 140301}) {
    head.nFunNo = fun;
    head.nResult = fun == 140301 ? -1 : 0;
    EXPECT_EQ(1, panel.SendMessage(WM_KR_TRADEANSWER, reinterpret_cast<WPARAM>(&head), 0));
  }
  EXPECT_EQ("x", Text(panel, IDC_FUND_AVAILABLE));

  // A request the pipe refuses (its server is gone) is not counted as sent; it is logged, and the next tick
  // asks again.
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));
  id_ = -1;
  const int sent = panel.RequestsSent();
  ClearCaught();
  panel.SendMessage(WM_TIMER, CKRDialog_QueryFund::kTimerFunds, 0);
  panel.SendMessage(WM_TIMER, CKRDialog_QueryFund::kTimerFunds, 0);
  EXPECT_EQ(sent, panel.RequestsSent());
  int refused = 0;
  for (const std::string& t : LogTexts(50002)) refused += t.find("资金查询请求未发送") == 0;
  EXPECT_EQ(2, refused);
}

TEST_F(AssetPanelTest, ShortPutInTheMoneyGivesTheEstimateOnThePanelAndTheStrip) {
  KRMD_struOptionBasicInfo put;
  ASSERT_TRUE(PutRecord(put));
  ASSERT_EQ('P', put.cCallOrPut);
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  long long quantity = 0;
  for (const KR_PeerPositionInfo& p : books.positions)
    if (p.code == kShortPut && p.side == '1') quantity = p.total;
  ASSERT_GT(quantity, 0);
  ASSERT_EQ(0, peer_.SetPrice("510050", (long long)put.nExercisePrice - 500));  // below the strike

  CKRDialog_CallFundQuery* host = Open();
  ASSERT_NE(nullptr, host);
  CKRDialog_QueryFund& panel = host->m_panel;
  const double yuan = double(quantity * (long long)put.nExercisePrice * put.iContractUnit) / 10000.0;
  const std::string want = krasset::FormatAmount(yuan);
  // The 5-second estimate, hurried along.
  ASSERT_TRUE(TickUntil({&panel}, [&] { return Text(panel, IDC_FUND_DELIVERY) == want; }, 20000))
      << Text(panel, IDC_FUND_DELIVERY) << " want " << want;

  host->SendMessage(WM_COMMAND, ID_FUND_TO_STRIP, 0);
  CDialog_FundH& strip = host->m_strip;
  char plain[32];
  std::snprintf(plain, sizeof plain, "%.2f", yuan);
  ASSERT_TRUE(TickUntil({&strip}, [&] { return std::string((LPCSTR)strip.m_strEstimate) == plain; }, 10000))
      << (LPCSTR)strip.m_strEstimate;
  EXPECT_EQ("10000003", std::string((LPCSTR)strip.m_strAccount));
  ASSERT_TRUE(PumpUntil([&] { return !strip.m_strEquity.IsEmpty(); }, 8000));
  EXPECT_EQ(0, strip.m_strAvailable.Find("可用资金:"));
  strip.Invalidate();
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(strip.m_hWnd, ShotPath("assetpanel_strip.png").c_str());

  // Above the strike the put adds nothing.
  ASSERT_EQ(0, peer_.SetPrice("510050", (long long)put.nExercisePrice + 500));
  peer_.Step(0);  // the new price goes out to the subscribers
  ASSERT_TRUE(TickUntil({&strip, &panel},
                        [&] { return strip.m_strEstimate == "0.00" && Text(panel, IDC_FUND_DELIVERY) == "0.00"; },
                        20000))
      << (LPCSTR)strip.m_strEstimate << " snapshot " << HeldLast("510050") << " strike " << put.nExercisePrice
      << " peer " << PeerLast("510050");
}

TEST_F(AssetPanelTest, SwitchDragCloseAndTheLayoutKeptForTheNextOpen) {
  const std::string file = CKRDialog_CallFundQuery::LayoutFilePath();
  std::remove(file.c_str());
  CKRDialog_CallFundQuery* host = Open();
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(-1L, FileSize(file)) << "a missing file gives the panel and is not made by the read";
  EXPECT_EQ(krasset::kLayoutPanel, host->m_nFlag);
  CKRDialog_QueryFund& panel = host->m_panel;
  CDialog_FundH& strip = host->m_strip;
  HWND hostWnd = host->m_hWnd;

  // ">> 横版" on the panel: the host hides and the strip floats at its corner + 5, topmost.
  panel.Invalidate();
  ASSERT_TRUE(PumpUntil([&] { return !panel.m_rcSwitch.IsRectEmpty(); }, 5000)) << "painted";
  Click(panel.m_hWnd, panel.m_rcSwitch.left + 5, panel.m_rcSwitch.top + 10);
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(strip.m_hWnd) && !IsVisible(hostWnd); }, 5000));
  EXPECT_EQ(krasset::kLayoutStrip, host->m_nFlag);
  CRect hr, sr;
  host->GetWindowRect(&hr);
  strip.GetWindowRect(&sr);
  EXPECT_EQ(hr.left + 5, sr.left);
  EXPECT_EQ(hr.top + 5, sr.top);
  EXPECT_TRUE(Topmost(strip));
  EXPECT_EQ(host, strip.m_pOwner);

  // The client area drags: a hit there is the caption, and a press on it sends the move command.
  EXPECT_EQ(HTCAPTION, strip.SendMessage(WM_NCHITTEST, 0, ScreenAt(strip, 300, 30)));
  strip.Invalidate();
  ASSERT_TRUE(PumpUntil([&] { return !strip.m_rcClose.IsRectEmpty(); }, 5000)) << "painted";
  SysCommands::Hook(strip.m_hWnd);
  const LPARAM middle = ScreenAt(strip, 300, 30);
  strip.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, middle);
  ASSERT_EQ(1u, SysCommands::Seen().size());
  EXPECT_EQ(WPARAM(SC_MOVE | HTCAPTION), SysCommands::Seen()[0].first) << "the standard move, which Wine performs";
  EXPECT_EQ(middle, SysCommands::Seen()[0].second);
  // A press on the left edge sizes from it.
  strip.SendMessage(WM_NCLBUTTONDOWN, HTLEFT, ScreenAt(strip, 1, 30));
  ASSERT_EQ(2u, SysCommands::Seen().size());
  EXPECT_EQ(WPARAM(0xF001), SysCommands::Seen()[1].first);
  EXPECT_TRUE(IsVisible(strip.m_hWnd)) << "a press elsewhere neither closes nor switches";

  // The close image's hover frame while the pointer is over it.
  const CPoint closeAt = strip.m_rcClose.CenterPoint();
  strip.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, ScreenAt(strip, closeAt.x, closeAt.y));
  EXPECT_EQ(1, strip.m_nCloseFrame);
  PumpFor(50);  // the screenshot's settling
  SaveScreenshot(strip.m_hWnd, ShotPath("assetpanel_strip_hover.png").c_str(), false);
  strip.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, middle);
  EXPECT_EQ(0, strip.m_nCloseFrame);

  // ">> 竖版" brings the panel back.
  strip.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenAt(strip, 40, 60));
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(hostWnd) && !IsVisible(strip.m_hWnd); }, 5000));
  EXPECT_EQ(krasset::kLayoutPanel, host->m_nFlag);
  EXPECT_EQ(3u, SysCommands::Seen().size());

  // Back to the strip, then its close area closes the host, which saves the strip's flag.
  host->SendMessage(WM_COMMAND, ID_FUND_TO_STRIP, 0);
  ASSERT_TRUE(IsVisible(strip.m_hWnd));
  strip.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenAt(strip, closeAt.x, closeAt.y));
  const HWND stripWnd = strip.m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hostWnd); }, 5000)) << "the host closed";
  EXPECT_FALSE(::IsWindow(stripWnd));
  SysCommands::Unhook(stripWnd);
  EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), FileBytes(file));

  // The next open by key comes up as the strip, the host hidden at once.
  host = Open();
  ASSERT_NE(nullptr, host);
  hostWnd = host->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(host->m_strip.m_hWnd) && !IsVisible(hostWnd); }, 5000));
  EXPECT_EQ(krasset::kLayoutStrip, host->m_nFlag);
  host->SendMessage(WM_COMMAND, ID_FUND_TO_PANEL, 0);
  host->SendMessage(WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hostWnd); }, 5000));
  EXPECT_EQ(std::string("\x00\x00\x00\x00", 4), FileBytes(file));

  // Enter and Esc do not close the window.
  host = Open();
  ASSERT_NE(nullptr, host);
  hostWnd = host->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(hostWnd); }, 3000));
  PostKey(host->m_panel.m_hWnd, VK_ESCAPE);
  PostKey(host->m_panel.m_hWnd, VK_RETURN);
  PostKey(host->m_hWnd, VK_ESCAPE);
  PostKey(host->m_panel.GetDlgItem(IDC_FUND_EQUITY)->m_hWnd, VK_ESCAPE);
  PumpFor(200);  // time for the keys to close the window, which they must not
  EXPECT_TRUE(::IsWindow(hostWnd) && IsVisible(hostWnd));
}

}  // namespace
