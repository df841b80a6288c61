// The statistics window opened through the hub against the peer, whose 1310 answers types 0 to 4 over the
// options sent as their number, the calls, the puts, the sum of last prices and the sum of strikes: the
// default filters' row, the month list following the underlying, "查询" with "认沽" (the peer's log and the
// row), the five-second timer, answers of another kind or with an error, and the filters saved and restored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "KrBreadthView.h"
#include "KrPeerMarket.h"
#include "KrShowSetDlg.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"

namespace {

class BreadthViewTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "BreadthView\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    wnd_ = Open();
    ASSERT_NE(nullptr, wnd_);
  }
  void TearDown() override {
    CloseWindow();
    KrTradeWindowTest::TearDown();
  }
  void CloseWindow() {
    CObject* w = nullptr;
    if (KR_GetWnd(0, 30000, 30005, w) == 0 && w) static_cast<CWnd*>(w)->SendMessage(WM_CLOSE);
    PumpUntil([&] { CObject* o = nullptr; return KR_GetWnd(0, 30000, 30005, o) != 0; }, 5000);
    wnd_ = nullptr;
  }
  // Opens the window through the hub and waits for its first answer's row.
  CKR_MaketStatistic* Open() {
    if (KR_ActivaWnd(0, 30000, 30005, RECT{20, 20, 0, 0}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 30000, 30005, w) != 0) return nullptr;
    auto* s = dynamic_cast<CKR_MaketStatistic*>(w);
    if (!s) return nullptr;
    s->ShowWindow(SW_SHOW);
    if (!PumpUntil([&] { return s->Grid().GetRecordCount() == 1; }, 20000)) return nullptr;
    return s;
  }
  static std::vector<std::string> Items(CComboBox& cb) {
    std::vector<std::string> out;
    for (int i = 0; i < cb.GetCount(); ++i) {
      CString t;
      cb.GetLBText(i, t);
      out.push_back((LPCSTR)t);
    }
    return out;
  }
  static std::string Selected(CComboBox& cb) {
    const int sel = cb.GetCurSel();
    if (sel < 0) return "";
    CString t;
    cb.GetLBText(sel, t);
    return (LPCSTR)t;
  }
  void Choose(CComboBox& cb, UINT id, const char* text) {
    cb.SetCurSel(cb.FindStringExact(-1, text));
    wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb.m_hWnd);
  }
  // The options of the basic information QuoteStore holds, by underlying name and flag (0: both).
  int CountOf(const std::string& underlying, char flag) {
    int n = 0;
    for (const KRMD_struOptionBasicInfo& r : OptionBasics())
      if (krbreadth::Field(r.szUnderlyingName, 16) == underlying && (!flag || r.cCallOrPut == flag)) ++n;
    return n;
  }
  std::vector<std::string> MonthsOf(const std::string& underlying) {
    std::set<std::string> m;
    for (const KRMD_struOptionBasicInfo& r : OptionBasics())
      if (krbreadth::Field(r.szUnderlyingName, 16) == underlying) m.insert(krbreadth::MonthOf(r));
    std::vector<std::string> out(m.begin(), m.end());
    out.push_back("全部");
    return out;
  }
  bool RowIs(int64_t count, int64_t calls, int64_t puts) {
    const KR_MaketStatisticRow& r = wnd_->Row();
    return r.iBidVolume == count && r.iAskVolume == calls && r.iOpenInterest == puts;
  }
  static std::string DataFile() {
    CString path;
    if (!KrDataFilePath("MaketStatisticWnd", "MaketStatisticUIData.data", path)) return std::string();
    return (LPCSTR)path;
  }
  CKR_MaketStatistic* wnd_ = nullptr;
};

TEST_F(BreadthViewTest, DefaultFiltersQueryAndTimer) {
  // Names ascending by bytes then "全部", 50ETF chosen; its months; all sides.
  EXPECT_EQ((std::vector<std::string>{"300ETF", "50ETF", "全部"}), Items(wnd_->UnderlyingCombo()));
  EXPECT_EQ("50ETF", Selected(wnd_->UnderlyingCombo()));
  EXPECT_EQ(MonthsOf("50ETF"), Items(wnd_->MonthCombo()));
  EXPECT_EQ("全部", Selected(wnd_->MonthCombo()));
  EXPECT_EQ((std::vector<std::string>{"认购", "认沽", "全部"}), Items(wnd_->SideCombo()));
  EXPECT_EQ("全部", Selected(wnd_->SideCombo()));
  // The peer's figures for the 50ETF options: their number, the calls and the puts.
  const int n = CountOf("50ETF", 0), calls = CountOf("50ETF", 'C'), puts = CountOf("50ETF", 'P');
  ASSERT_GT(n, 0);
  EXPECT_TRUE(PumpUntil([&] { return RowIs(n, calls, puts); }, 10000));
  EXPECT_EQ("50ETF", krbreadth::Field(wnd_->Row().szUnderlying, 16));
  EXPECT_EQ(CString("50ETF"), wnd_->Grid().GetItemText(1, 1));
  EXPECT_EQ(CString(std::to_string(n).c_str()), wnd_->Grid().GetItemText(1, 4));
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(wnd_->m_hWnd, ShotPath("BreadthView.png").c_str()));

  // Another underlying refills the months, "全部" chosen; nothing is asked until the next request.
  const int asked = KR_PeerMarketRequestCount(1310);
  Choose(wnd_->UnderlyingCombo(), CKR_MaketStatistic::IDC_UNDERLYING, "300ETF");
  EXPECT_EQ(MonthsOf("300ETF"), Items(wnd_->MonthCombo()));
  EXPECT_EQ("全部", Selected(wnd_->MonthCombo()));
  // "查询" with "认沽": only the puts go out, and the row tells so.
  Choose(wnd_->SideCombo(), CKR_MaketStatistic::IDC_SIDE, "认沽");
  EXPECT_EQ(asked, KR_PeerMarketRequestCount(1310));
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_MaketStatistic::IDC_QUERY));
  const int p300 = CountOf("300ETF", 'P');
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1310, asked + 1, 10000));
  KR_PeerMarketRequest req;
  ASSERT_EQ(0, KR_PeerGetMarketRequest(1310, KR_PeerMarketRequestCount(1310) - 1, &req));
  EXPECT_EQ(p300, req.head.nItemCount[0]);
  EXPECT_EQ(5, req.head.nItemCount[1]);
  EXPECT_TRUE(PumpUntil([&] { return RowIs(p300, 0, p300); }, 10000));
  EXPECT_EQ("认沽", krbreadth::Field(wnd_->Row().szSide, 10));
  EXPECT_EQ(p300, wnd_->LastSentOptions());

  // A choice that keeps no option still asks, with no codes, and shows the peer's zeros.
  wnd_->MonthCombo().SetCurSel(wnd_->MonthCombo().AddString("9912"));
  const int sent = KR_PeerMarketRequestCount(1310);
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_MaketStatistic::IDC_QUERY));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1310, sent + 1, 10000));
  ASSERT_EQ(0, KR_PeerGetMarketRequest(1310, KR_PeerMarketRequestCount(1310) - 1, &req));
  EXPECT_EQ(0, req.head.nItemCount[0]);
  EXPECT_TRUE(PumpUntil([&] { return RowIs(0, 0, 0); }, 10000));
  EXPECT_EQ("9912", krbreadth::Field(wnd_->Row().szMonth, 4));

  // The timer asks again within its period.
  const int before = KR_PeerMarketRequestCount(1310);
  EXPECT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1310) > before; },
                        CKR_MaketStatistic::kTimerMs + 3000));
}

// The option market server ends, as on a switch of site, and a new one is made: "查询" asks the new one and its
// answer shows.
TEST_F(BreadthViewTest, AfterANewMarketServerTheQueryGoesToIt) {
  ASSERT_TRUE(PumpUntil([&] { return wnd_->Row().iBidVolume > 0; }, 10000));
  const int ended = wnd_->MarketHandle();
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_NE(ended, optionMarket_);
  Choose(wnd_->SideCombo(), CKR_MaketStatistic::IDC_SIDE, "认购");
  const int asked = KR_PeerMarketRequestCount(1310);
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_MaketStatistic::IDC_QUERY));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1310, asked + 1, 10000)) << "asked of server " << wnd_->MarketHandle();
  EXPECT_EQ(optionMarket_, wnd_->MarketHandle());
  const int calls = CountOf("50ETF", 'C');
  EXPECT_TRUE(PumpUntil([&] { return RowIs(calls, calls, 0); }, 10000));
}

TEST_F(BreadthViewTest, OtherAnswersChangeNothing) {
  ASSERT_TRUE(PumpUntil([&] { return wnd_->Row().iBidVolume > 0; }, 10000));
  const KR_MaketStatisticRow before = wnd_->Row();
  struct Case {
    int funNo, result;
  } cases[] = {{1104, 0}, {1310, -1}};
  for (const Case& c : cases) {
    __KR_AnsHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = sizeof head;
    head.nServiceType = 1000000;
    head.nFunNo = c.funNo;
    head.nResult = c.result;
    EXPECT_EQ(1, wnd_->SendMessage(WM_KR_MARKETANSWER, (WPARAM)&head, 0)) << c.funNo;
    EXPECT_EQ(0, std::memcmp(&before, &wnd_->Row(), sizeof before)) << c.funNo;
    EXPECT_EQ(1, wnd_->Grid().GetRecordCount());
  }
}

TEST_F(BreadthViewTest, FiltersSavedAndRestored) {
  Choose(wnd_->UnderlyingCombo(), CKR_MaketStatistic::IDC_UNDERLYING, "300ETF");
  const std::string month = Items(wnd_->MonthCombo()).front();
  Choose(wnd_->MonthCombo(), CKR_MaketStatistic::IDC_MONTH, month.c_str());
  Choose(wnd_->SideCombo(), CKR_MaketStatistic::IDC_SIDE, "认购");
  CloseWindow();
  {
    std::ifstream f(DataFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(36u, bytes.size());
    EXPECT_EQ("300ETF", std::string(bytes.c_str()));
    EXPECT_EQ(month, std::string(bytes.c_str() + 16));
    EXPECT_EQ("认购", std::string(bytes.c_str() + 26));
  }
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_EQ("300ETF", Selected(wnd_->UnderlyingCombo()));
  EXPECT_EQ(month, Selected(wnd_->MonthCombo()));
  EXPECT_EQ("认购", Selected(wnd_->SideCombo()));
  const int calls = CountOf("300ETF", 'C');
  int monthCalls = 0;
  for (const KRMD_struOptionBasicInfo& r : OptionBasics())
    if (krbreadth::Field(r.szUnderlyingName, 16) == "300ETF" && r.cCallOrPut == 'C' && krbreadth::MonthOf(r) == month)
      ++monthCalls;
  ASSERT_GT(calls, monthCalls);
  EXPECT_TRUE(PumpUntil([&] { return RowIs(monthCalls, monthCalls, 0); }, 10000)) << "the restored filters asked";

  // A saved month no longer listed leaves "全部"; a short file restores nothing.
  CloseWindow();
  const KR_MaketStatisticSaveData rec = krbreadth::SaveRecord("300ETF", "9912", "认沽");
  {
    std::ofstream f(DataFile(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_EQ("300ETF", Selected(wnd_->UnderlyingCombo()));
  EXPECT_EQ("全部", Selected(wnd_->MonthCombo()));
  EXPECT_EQ("认沽", Selected(wnd_->SideCombo()));
  CloseWindow();
  {
    std::ofstream f(DataFile(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&rec), 20);
  }
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_EQ("50ETF", Selected(wnd_->UnderlyingCombo()));
  EXPECT_EQ("全部", Selected(wnd_->SideCombo()));

  // The filters are saved through "<file>.tmp": while that cannot be made (a folder in its place, as a full
  // disk or a crash would stop the write) the file saved before stays whole; a write in place replaced it.
  auto slurp = [] {
    std::ifstream f(DataFile(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const std::string before = slurp();
  ASSERT_EQ(20u, before.size());
  const std::string tmp = DataFile() + ".tmp";
  ASSERT_TRUE(CreateDirectoryA(tmp.c_str(), nullptr));
  CloseWindow();
  EXPECT_EQ(before, slurp());
  RemoveDirectoryA(tmp.c_str());
}

}  // namespace
