// The chooser window opened through the window hub, with stand-in quick-trade windows registered by the
// test under the quick-trade key.
#include <string.h>

#include <string>
#include <vector>

#include "KrLogCapture.h"
#include "KrPath.h"
#include "KrVerifyChoice.h"
#include "KrWindowHubHost.h"
#include "LayoutStore.h"
#include "PickerTestKit.h"
#include "PickerTestRes.h"
#include "ToolBox.h"

namespace {

struct Shown {
  HWND wnd;
  std::string code;
  CPoint at;
};
std::vector<Shown> g_shown;
std::vector<HWND> g_activated;  // each activation, in order

// Stands in for the quick-trade window: records what the chooser tells it and when it is activated.
class CQuickTradeStandIn : public CKR_DialogExt {
  DECLARE_DYNCREATE(CQuickTradeStandIn)
 public:
  CQuickTradeStandIn() : CKR_DialogExt(IDD_QUICKTRADE_STANDIN, nullptr) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) g_activated.push_back(m_hWnd);
    return CKR_DialogExt::WindowProc(message, wParam, lParam);
  }
  afx_msg LRESULT OnShowOption(WPARAM, LPARAM code) {
    CRect rc;
    GetWindowRect(&rc);
    g_shown.push_back({m_hWnd, code ? (const char*)code : "", rc.TopLeft()});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CQuickTradeStandIn, CKR_DialogExt)
BEGIN_MESSAGE_MAP(CQuickTradeStandIn, CKR_DialogExt)
ON_MESSAGE(WM_KR_SHOWOPTION, OnShowOption)
END_MESSAGE_MAP()

SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) {
  *now = g_now;
}

class VerifyChoiceTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    char tmp[MAX_PATH] = {};
    GetTempPathA(sizeof tmp, tmp);
    home_ = KrPathJoin(tmp, "KrPickerTest_" + std::to_string(GetCurrentProcessId()));
    CreateDirectoryA(home_.c_str(), nullptr);
    CreateDirectoryA(KrPathJoin(home_, "config").c_str(), nullptr);
    WriteIni("Amount=3");
    DeleteFileA(KrPathJoin(home_, "Data\\VerifyChoiceWnd\\UIData.data").c_str());
    KR_SetHubHomeFolder(home_.c_str());
    g_now = {2027, 3, 0, 15, 10, 30, 0, 0};
    KRComBaseTool_SetClockHook(FixedClock);
    KrLogCapture::Start(20001);
    g_shown.clear();
    g_activated.clear();
    FakeMarket::Install(FakeMarket::Chain(), true, true);
    ASSERT_EQ(0, KR_RegistInit());
    ASSERT_EQ(0, KR_RegistWndInfo(40000, 40001, KR_WNDKIND_MULTI, "极速交易", "极速交易", GetModuleHandleA(nullptr),
                                  RUNTIME_CLASS(CQuickTradeStandIn), nullptr));
  }
  void TearDown() override {
    KR_ResetHub();
    KrLogCapture::Stop();
    KRComBaseTool_SetClockHook(nullptr);
    KR_SetHubHomeFolder(nullptr);
    PickerTest::TearDown();
  }
  void WriteIni(const char* line) {
    FILE* f = fopen(KrPathJoin(home_, "config\\UserConfig.ini").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fprintf(f, "[QuicklyTradeAmount]\r\n%s\r\n", line);
    fclose(f);
  }
  void Close(CKR_VerifyChoice* wnd) {
    wnd->SendMessage(WM_CLOSE);
    EXPECT_TRUE(PumpUntil(
        [] {
          CObject* o = nullptr;
          KR_GetWnd(0, 20000, 20001, o);
          return o == nullptr;
        },
        3000));
  }
  CKR_VerifyChoice* Open() {
    EXPECT_EQ(0, KR_ActivaWnd(0, 20000, 20001, RECT{420, 60, 0, 0}));
    CObject* obj = nullptr;
    KR_GetWnd(0, 20000, 20001, obj);
    return obj ? DYNAMIC_DOWNCAST(CKR_VerifyChoice, obj) : nullptr;
  }
  std::string home_;
};

TEST_F(VerifyChoiceTest, ChoosesOpensCascadesTracksAndKeepsItsUnderlying) {
  CKR_VerifyChoice* wnd = Open();
  ASSERT_NE(nullptr, wnd);
  CKR_VerifyChoiceGridCtrl& grid = wnd->GetGrid();
  EXPECT_EQ(3, wnd->GetQuickTradeLimit());
  EXPECT_EQ(20270315L, wnd->GetToday());
  ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() == 11; }, 5000));
  EXPECT_EQ(CString("2.450A"), grid.GetItemText(RowOfStrike(grid, "2.450A"), 4));
  EXPECT_EQ(CString("50ETF"), TextOf(grid.GetCombo().m_hWnd));

  // A click marks a contract; a second contract takes the mark.
  std::pair<int, int> a = wnd->CellOfCode("510050C2704M02500"), b = wnd->CellOfCode("510050P2709M02800");
  ASSERT_GE(a.first, 1);
  ClickCell(grid, a.first, a.second);
  EXPECT_EQ((UINT)KR_BOARD_STATE_CHOSEN, grid.GetItemState(a.first, a.second) & KR_BOARD_STATE_CHOSEN);
  ClickCell(grid, b.first, b.second);
  EXPECT_EQ(0u, grid.GetItemState(a.first, a.second) & KR_BOARD_STATE_CHOSEN);
  EXPECT_EQ((UINT)KR_BOARD_STATE_CHOSEN, grid.GetItemState(b.first, b.second) & KR_BOARD_STATE_CHOSEN);
  EXPECT_EQ(b, std::make_pair(wnd->GetChosenRow(), wnd->GetChosenCol()));

  // Double clicks open quick-trade windows at the cascade point, which moves on and wraps.
  int screen = GetSystemMetrics(SM_CYSCREEN);
  CKR_VerifyChoice::SetCascadePoint({10, 150});
  const char* codes[] = {"510050C2703M02300", "510050P2703M02400", "510050C2706M02600", "510050C2709M02200"};
  std::pair<int, int> c0 = wnd->CellOfCode(codes[0]);
  ClickCell(grid, c0.first, c0.second, true);
  ASSERT_EQ(1u, g_shown.size());
  EXPECT_EQ(codes[0], g_shown[0].code);
  EXPECT_EQ(CPoint(10, 150), g_shown[0].at);
  EXPECT_EQ(CPoint(30, 180), CPoint(CKR_VerifyChoice::GetCascadePoint()));
  CKR_VerifyChoice::SetCascadePoint({70, screen - 400});  // its top is not above the line: back to the start
  std::pair<int, int> c1 = wnd->CellOfCode(codes[1]);
  ClickCell(grid, c1.first, c1.second, true);
  ASSERT_EQ(2u, g_shown.size());
  EXPECT_EQ(CPoint(70, screen - 400), g_shown[1].at);
  EXPECT_EQ(CPoint(10, 150), CPoint(CKR_VerifyChoice::GetCascadePoint()));
  std::pair<int, int> c2 = wnd->CellOfCode(codes[2]);
  ClickCell(grid, c2.first, c2.second, true);
  ASSERT_EQ(3u, g_shown.size());
  EXPECT_EQ(CPoint(10, 150), g_shown[2].at);

  // The fourth goes over the configured limit of 3.
  AnswerMessageBox("提示", IDOK);
  std::pair<int, int> c3 = wnd->CellOfCode(codes[3]);
  ClickCell(grid, c3.first, c3.second, true);
  EXPECT_EQ(3u, g_shown.size());
  ASSERT_EQ(1u, ModalLog().size());
  EXPECT_NE(std::string::npos, ModalLog()[0].text.find("[3]"));

  // Start reports mark cells open; a report for another underlying changes nothing.
  for (int i = 0; i < 3; ++i) wnd->SendMessage(WM_KR_QUICKTRADESTART, (WPARAM) "50ETF", (LPARAM)codes[i]);
  EXPECT_EQ((UINT)KR_BOARD_STATE_OPEN, grid.GetItemState(c0.first, c0.second));
  EXPECT_EQ((UINT)KR_BOARD_STATE_OPEN, grid.GetItemState(c2.first, c2.second));
  EXPECT_EQ(0, wnd->SendMessage(WM_KR_QUICKTRADESTART, (WPARAM) "300ETF", (LPARAM) "510300C2703M03600"));
  EXPECT_EQ(0, wnd->SendMessage(WM_KR_QUICKTRADESTART, (WPARAM) "50ETF", (LPARAM) "510050C2712M09900"));
  EXPECT_TRUE(KrLogCapture::Mentions("期权交易代码[510050C2712M09900]在基本信息中无法找到与之对应的相关信息"));
  EXPECT_FALSE(KrLogCapture::Mentions("510300C2703M03600"));
  EXPECT_TRUE(SaveScreenshot(wnd->m_hWnd, ShotPath("SymbolPicker-chooser.png").c_str()));
  // Only the marked cells in view are painted with GDI+ gradients; the others with plain GDI.
  int marked = 0;
  CCellRange view = grid.GetVisibleNonFixedCellRange();
  for (int r = view.GetMinRow(); r <= view.GetMaxRow(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      marked += (grid.GetItemState(r, c) & (KR_BOARD_STATE_CHOSEN | KR_BOARD_STATE_OPEN)) != 0;
  EXPECT_EQ(4, marked) << "one chosen, three open";
  long before = CKR_VerifyChoiceItemCell::GetGradientCount();
  grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(marked, CKR_VerifyChoiceItemCell::GetGradientCount() - before);

  // A double click on an open contract brings its own window forward instead of opening another: it is
  // activated and raised above the one in front. Both are read from this program's own windows (the
  // activation it was sent, their order), which another program taking the foreground meanwhile, as on a
  // display shared with other tests, leaves as they are.
  auto upper = [] {  // the first of the two in the z-order
    HWND w = ::GetTopWindow(nullptr);
    while (w && w != g_shown[0].wnd && w != g_shown[2].wnd) w = ::GetWindow(w, GW_HWNDNEXT);
    return w;
  };
  ::SetForegroundWindow(g_shown[2].wnd);
  ASSERT_EQ(g_shown[2].wnd, upper());
  g_activated.clear();
  ClickCell(grid, c0.first, c0.second, true);
  EXPECT_EQ(3u, g_shown.size());
  int open = 0;
  GetManageItemSize(open);
  EXPECT_EQ(4, open) << "three opened here and the 300ETF ladder that reported itself open";
  EXPECT_EQ(std::vector<HWND>{g_shown[0].wnd}, g_activated);
  EXPECT_EQ(g_shown[0].wnd, upper());

  // A quit report unmarks its cell.
  wnd->SendMessage(WM_KR_QUICKTRADEQUIT, (WPARAM) "50ETF", (LPARAM)codes[0]);
  EXPECT_EQ(0u, grid.GetItemState(c0.first, c0.second) & KR_BOARD_STATE_OPEN);
  EXPECT_EQ(KR_BOARD_BACK_CONTRACT, grid.GetItemBkColour(c0.first, c0.second));
  for (int i = 1; i < 3; ++i) wnd->SendMessage(WM_KR_QUICKTRADEQUIT, (WPARAM) "50ETF", (LPARAM)codes[i]);
  wnd->SendMessage(WM_KR_QUICKTRADEQUIT, (WPARAM) "300ETF", (LPARAM) "510300C2703M03600");
  GetManageItemSize(open);
  EXPECT_EQ(0, open) << "every window that reported its close gave its item back";

  // A new day reloads the list on the next day timer.
  int calls = FakeMarket::listCalls;
  wnd->PostMessage(WM_TIMER, KR_VERIFYCHOICE_DAYTIMER, 0);
  Drain(wnd->m_hWnd);
  EXPECT_EQ(calls, FakeMarket::listCalls) << "same day: nothing to do";
  g_now.wDay = 16;
  FakeMarket::list.pop_back();  // the adjusted contract has gone overnight
  wnd->PostMessage(WM_TIMER, KR_VERIFYCHOICE_DAYTIMER, 0);
  Drain(wnd->m_hWnd);
  EXPECT_GT(FakeMarket::listCalls, calls);
  EXPECT_EQ(20270316L, wnd->GetToday());
  EXPECT_EQ(10, grid.GetRowCount());

  // The underlying shown at closing is chosen again on reopening.
  PickUnderlying(grid, "300ETF");
  EXPECT_EQ(CString("3.600"), grid.GetItemText(1, 4));
  Close(wnd);
  CKR_VerifyChoice* again = Open();
  ASSERT_NE(nullptr, again);
  CString name;
  again->GetGrid().GetCurUnderlying(name);
  EXPECT_EQ(CString("300ETF"), name);
  EXPECT_EQ(CString("3.600"), again->GetGrid().GetItemText(1, 4));
}

TEST_F(VerifyChoiceTest, TheQuickTradeLimitComesFromUserConfigAndShortTradeCodesAreLoggedAndSkipped) {
  struct Case {
    const char* line;
    int limit;
  } cases[] = {{"Amount=5", 5}, {"Amount=0", 10}, {"Amount=-2", 10}, {"Other=4", 10}};
  std::vector<KRMD_struOptionBasicInfo> list = FakeMarket::Chain();
  list.push_back(FakeMarket::Record("50ETF", "510050C27", 23000, "残缺代码"));
  FakeMarket::Install(list, true, true);
  for (const Case& c : cases) {
    WriteIni(c.line);
    CKR_VerifyChoice* wnd = Open();
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ(c.limit, wnd->GetQuickTradeLimit()) << c.line;
    EXPECT_EQ(11, wnd->GetGrid().GetRowCount()) << "the short code adds no strike row";
    Close(wnd);
  }
  EXPECT_TRUE(KrLogCapture::Mentions("期权交易代码[510050C27]"));
}

}  // namespace
