// The position list against the test peer: positions of the 510050 chain made in LegBook, the list nested
// four levels deep as the strategy window nests it; rows and texts, selection and its announcements, the
// close question, the delete through the menu, automatic closing by the worker, the worker's stop, the
// folded reloads of mouse moves, and a screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboHoldings.h"
#include "KrLegBook.h"
#include "KrTradeWindowTest.h"

namespace {

// A window that keeps the WM_KR_POSITIONINFO it gets.
class InfoHost : public CWnd {
 public:
  std::vector<std::pair<long long, long long>> infos;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KR_POSITIONINFO)
      infos.emplace_back(static_cast<long long>(static_cast<int>(wParam)), static_cast<long long>(static_cast<int>(lParam)));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Open orders of the option account at the peer, of one open/close kind, not yet filled.
static std::vector<KR_PeerOrderInfo> Unfilled(CKR_TestPeer& peer, char openClose) {
  std::vector<KR_PeerOrderInfo> out;
  KR_PeerBooks books;
  if (!peer.ReadBooks("10000003", &books)) return out;
  for (const KR_PeerOrderInfo& o : books.orders)
    if (o.openClose == openClose && o.filled < o.quantity && o.cancelled == 0) out.push_back(o);
  return out;
}

class ComboHoldingsTest : public KrTradeWindowTest {
 protected:
  bool UsesLegBook() override { return true; }

  void TearDown() override {
    delete list_;
    list_ = nullptr;
    for (InfoHost* h : {&manage_, &level3_, &top_})
      if (h->m_hWnd) h->DestroyWindow();
    KR_ComboHoldingsContext().monitored.Clear();
    CKRWnd_ComboHoldings::SetWorkerPeriodForTest(1500);
    KrTradeWindowTest::TearDown();
  }

  // top (four up) > level 3 > manage page (grandparent) > CKR_Clt_ComboHoldings > the list.
  void MakeList() {
    ASSERT_TRUE(top_.CreateEx(0, AfxRegisterWndClass(0), "StrategyDesk", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                              CRect(0, 0, 1100, 300), nullptr, 0));
    ASSERT_TRUE(level3_.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1100, 300), &top_, 1));
    ASSERT_TRUE(manage_.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1100, 300), &level3_, 2));
    list_ = new CKR_Clt_ComboHoldings;
    ASSERT_TRUE(list_->Create(nullptr, "头寸", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1100, 300), &manage_, 30020));
    ASSERT_NE(nullptr, Inner());
    ASSERT_TRUE(Inner()->m_hWnd != nullptr);
    EXPECT_EQ(1, KR_ComboHoldingsContext().innerCreated.load());
  }
  CKRWnd_ComboHoldings* Inner() const { return list_ ? list_->Inner() : nullptr; }
  CKR_FrontGridCtrlExt& Grid() const { return Inner()->m_grid; }
  // A list over one position of strategy 1, its row highlighted, the worker passing every 100 ms (TearDown
  // puts the period back). The position's id, or -1.
  long long ListOfOnePosition() {
    CKRWnd_ComboHoldings::SetWorkerPeriodForTest(100);
    const long long a = MakePosition(1);
    if (a <= 0) return -1;
    MakeList();
    if (HasFatalFailure()) return -1;
    list_->SetHomeOrEnd(1);
    return a;
  }

  // A position of strategy `kind` with one 510050 leg a side, on the logged-in option account.
  long long MakePosition(long long kind, const char* code0 = "10000001", const char* code1 = "10000002") {
    __KR_ArbPositionHead* created = nullptr;
    if (OnCreateArb(kind, created) != 0 || !created) return -1;
    const long long id = created->nId;
    delete created;
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    if (KR_ZIVeravGetServerAccoutInfo(info, count, id_) != 0 || count != 1) return -1;
    const char* codes[2] = {code0, code1};
    for (int s = 0; s < 2; ++s) {
      const COMBPOS side = static_cast<COMBPOS>(s);
      CKRDCM_struOptionMarketCode r;
      if (!OptionCodeRow(codes[s], &r)) return -1;
      __KR_BasketStock leg{};
      std::memcpy(leg.szCode, r.szTradeCode, sizeof r.szTradeCode);
      std::strncpy(leg.szOptionCode, codes[s], sizeof leg.szOptionCode - 1);
      leg.nMarket = 6;
      leg.nUnitQty = 1;
      OnSetTradeAcc(id, side, info);
      __KR_TradeType open{2, 0, 6, 0};
      OnSetTradeType(id, side, KR_OPENCLOSE_OPEN, &open);
      OnSetTradeComb(id, side, 1.0, nullptr, &leg, 1);
    }
    KR_ZIVeravFreeAccountInfo(info, count);
    return id;
  }
  // Opens position `a` through LegBook once its legs' quotes are in, the answers going to the list, which
  // hands them back; both legs' opening orders are filled at the peer.
  void OpenAndFill(long long a) {
  ASSERT_TRUE(PumpUntil([&] {
    KRMD_struOptionSnapshot s;
    return OptionSnapshot("10000001", &s) && s.nLastPrice > 0 && OptionSnapshot("10000002", &s) && s.nLastPrice > 0;
  }, 15000)) << "the legs' quotes";
  ASSERT_EQ(0, OnSendData(a, Inner()->m_hWnd, KR_PRJ_OPEN_START, 1825));
  ASSERT_TRUE(PumpUntil([&] { return Unfilled(peer_, '0').size() == 2; }, 15000)) << "both legs' opening orders";
  for (const KR_PeerOrderInfo& o : Unfilled(peer_, '0')) ASSERT_EQ(0, peer_.FillPart("10000003", o.orderNo.c_str(), o.quantity));
  }
  static __KR_ArbPositionHead Head(long long id) {
    __KR_ArbPositionHead h{};
    OnGetArbPosit(id, h);
    return h;
  }
  // The trade code of side 0's first leg, as the list takes it for a monitor entry.
  static std::string FirstLegCode(long long id) {
    __KR_BasketStock* legs = nullptr;
    int n = 0;
    std::string code;
    if (OnGetArbComb(id, KR_COMBPOS_FIRST, legs, n) == 0 && legs && n > 0)
      code.assign(legs[0].szCode, strnlen(legs[0].szCode, sizeof legs[0].szCode));
    delete[] legs;
    return code;
  }
  // A condition that holds whatever the market: intrinsic value above -100.
  static krcombo::MonitorSettings AlwaysMet() {
    krcombo::MonitorSettings s;
    s.compare = 1;  // ">"
    s.threshold = -100;
    return s;
  }
  static int PositionCount() {
    __KR_ArbPositionHead* heads = nullptr;
    int n = 0;
    OnGetArbPosit(heads, n);
    delete[] heads;
    return n;
  }
  int RowOf(long long id) {
    for (int r = 1; r <= Grid().GetRecordCount(); ++r)
      if (reinterpret_cast<const __KR_ArbPositionHead*>(Grid().GetRecord(r))->nId == id) return r;
    return 0;
  }
  bool GotInfo(InfoHost& h, long long w, long long l) {
    for (auto& i : h.infos)
      if (i.first == w && i.second == l) return true;
    return false;
  }
  CPoint CellCentre(int row, int col) {
    CRect rc;
    Grid().GetCellRect(row, col, &rc);
    return rc.CenterPoint();
  }

  InfoHost top_, level3_, manage_;
  CKR_Clt_ComboHoldings* list_ = nullptr;
};

class ComboMonitorFieldsTest : public KrWindowTest {};

// The fields both monitor settings dialogs set up alike: a signed threshold of at most 5 places before the point
// and 4 decimals, typed; the message line red on grey in 宋体, empty.
TEST_F(ComboMonitorFieldsTest, ASignedFiveByFourThresholdAndAnEmptyRedMessage) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr));
  CNumEdit threshold;
  ASSERT_TRUE(threshold.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 25), &host, 100));
  CKR_Com_Label message;
  ASSERT_TRUE(message.Create("旧", WS_CHILD | WS_VISIBLE, CRect(5, 40, 150, 60), &host, 101));
  KR_SetUpMonitorFields(threshold, message);
  EXPECT_EQ(RGB(255, 0, 0), message.GetTextColor());
  EXPECT_EQ(RGB(240, 240, 240), message.GetBkColor());
  EXPECT_STREQ("宋体", (LPCSTR)message.GetFontName());
  EXPECT_STREQ("", (LPCSTR)TextOf(message.m_hWnd));
  threshold.SetFocus();
  // Below 0 is taken; the sign is one of the five places before the point; a fifth decimal is refused.
  TypeText(threshold.m_hWnd, "-123456.123456");
  PumpUntil([&] { return TextOf(threshold.m_hWnd) == "-1234.1234"; }, 3000);
  EXPECT_STREQ("-1234.1234", (LPCSTR)TextOf(threshold.m_hWnd));
  host.DestroyWindow();
}

TEST_F(ComboHoldingsTest, RowsSelectionCloseQuestionAndDeleteThroughTheMenu) {
  const long long a = MakePosition(1), b = MakePosition(5);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  MakeList();
  list_->SetHomeOrEnd(0);
  ASSERT_EQ(2, Grid().GetRecordCount());
  EXPECT_EQ(2, Grid().GetRowHighLight()) << "0 highlights the last row";
  const long long last = reinterpret_cast<const __KR_ArbPositionHead*>(Grid().GetRecord(2))->nId;
  ASSERT_TRUE(PumpUntil([&] { return GotInfo(manage_, 1, krcombo::Low32(last)); }));
  list_->SetHomeOrEnd(9);
  EXPECT_EQ(1, Grid().GetRowHighLight()) << "beyond the count: row 1";

  // Texts: number, state, catalogue name, figures through the cell.
  const int rb = RowOf(b);
  ASSERT_GT(rb, 0);
  const __KR_ArbPositionHead hb = Head(b);
  char number[32];
  krcombo::PositionNumber(hb, number, sizeof number);
  ASSERT_TRUE(PumpUntil([&] { Grid().RedrawWindow(); return Grid().GetItemText(rb, 1) == CString(number); }));
  EXPECT_EQ(CString("正在建仓"), Grid().GetItemText(rb, 4));
  EXPECT_FALSE(Grid().GetItemText(rb, 3).IsEmpty()) << "the catalogue name of strategy 5";

  // A click on a row announces it to the grandparent.
  manage_.infos.clear();
  const int ra = RowOf(a);
  const CPoint p = CellCentre(ra, 2);
  Grid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  Grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ASSERT_TRUE(PumpUntil([&] { return GotInfo(manage_, 1, krcombo::Low32(a)); }));

  // Close of an opening position asks the forced-close question; cancel sends nothing.
  AnswerDialog("平仓确认", IDCANCEL);
  const CPoint close = CKR_GridListCell::FirstButton([&] { CRect rc; Grid().GetCellRect(ra, 12, &rc); return rc; }()).CenterPoint();
  Grid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(close.x, close.y));
  Grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(close.x, close.y));
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& m : ModalLog()) if (m.kind == AFX_MODAL_DIALOG && m.caption == "平仓确认") return true;
    return false;
  }));
  EXPECT_EQ(0, Head(a).nStatus);

  // "刷新" and "删除" through the menu; the delete asks first.
  AnswerMenu(12501);
  AnswerMessageBox("确认删除", IDOK);
  Grid().SetRowHighLight(ra);
  Inner()->m_nSelected = a;
  const CPoint q = CellCentre(ra, 2);
  Grid().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(q.x, q.y));
  ASSERT_TRUE(PumpUntil([&] { return PositionCount() == 1; })) << "the highlighted position deleted";
  ASSERT_TRUE(PumpUntil([&] { return Grid().GetRecordCount() == 1; }));
  // Deleting the only one left: the grid is empty and (1, -1) goes out.
  manage_.infos.clear();
  AnswerMessageBox("确认删除", IDOK);
  Grid().SetRowHighLight(1);
  Inner()->PostMessage(WM_KR_POSITIONDELETE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return GotInfo(manage_, 1, -1); }));
  EXPECT_EQ(0, Grid().GetRecordCount());
  EXPECT_LE(Grid().GetRowHighLight(), 0);
  EXPECT_EQ(0, PositionCount());
}

TEST_F(ComboHoldingsTest, WorkerClosesAMetPositionOnceAndStopsWithItsList) {
  const long long a = ListOfOnePosition();
  ASSERT_GT(a, 0);
  // A second list of the module: two workers over the one map.
  CKR_Clt_ComboHoldings second;
  ASSERT_TRUE(second.Create(nullptr, "头寸", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &manage_, 30021));
  ASSERT_TRUE(second.Inner()->WorkerRunning());
  // The monitor dialog runs for real: an empty threshold is refused, then "> -100" holds at once.
  AllowReal(AFX_MODAL_DIALOG);
  bool refused = false;
  OnModalShown([&](CWnd* dlg) {
    CKR_MontiorSure* m = dynamic_cast<CKR_MontiorSure*>(dlg);
    ASSERT_NE(nullptr, m);
    char item[64] = {};
    m->m_cbIndicator.SendMessage(CB_GETLBTEXT, 0, (LPARAM)item);
    EXPECT_STREQ("内在价值", item) << "a one-leg strategy";
    EXPECT_EQ(1, (int)m->m_cbIndicator.SendMessage(CB_GETCOUNT, 0, 0));
    m->OnOK();
    refused = m->m_stMessage.m_hWnd && TextOf(m->m_stMessage.m_hWnd) == CString("请设定监控阀值") && m->m_hWnd &&
              ::IsWindow(m->m_hWnd);
    m->m_cbCompare.SetCurSel(0);
    m->SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_MONITOR_COMPARE, CBN_SELCHANGE), (LPARAM)m->m_cbCompare.m_hWnd);
    m->m_edThreshold.SetWindowText("-100");
    m->PostMessage(WM_COMMAND, IDOK, 0);
  });
  const CPoint p = CKR_GridListCell::SecondButton([&] { CRect rc; Grid().GetCellRect(1, 12, &rc); return rc; }()).CenterPoint();
  ::ResetEvent(Inner()->PassEvent());
  Grid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  Grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ASSERT_TRUE(PumpUntil([&] { return KR_ComboHoldingsContext().monitored.Count() == 1 || !top_.infos.empty(); }));
  EXPECT_TRUE(refused) << "an empty threshold keeps the dialog open with its message";
  // One pass takes the entry; the window closes the position and tells the window four levels up.
  ASSERT_TRUE(PumpUntil([&] { return !top_.infos.empty(); }, 10000));
  EXPECT_EQ(0, KR_ComboHoldingsContext().monitored.Count());
  ASSERT_EQ(1u, top_.infos.size());
  EXPECT_EQ(krcombo::Low32(a), top_.infos[0].first);
  // Never opened: LegBook has nothing to close and refuses, which the list reports as not sent.
  EXPECT_EQ(-3, top_.infos[0].second);
  // A second close would start in the other list's worker pass, on a thread of its own that no later request's
  // answer is ordered behind (and LegBook sends nothing for a position never opened: nothing to count at the peer).
  KrWindowTest::PumpFor(400);  // time for a second close by the other list, which must not come
  EXPECT_EQ(1u, top_.infos.size()) << "closed once, by one of the two lists";
  second.DestroyWindow();

  // A met entry of a position no longer in LegBook: taken from the map, nothing sent, nothing posted.
  top_.infos.clear();
  const std::string code = FirstLegCode(a);
  ASSERT_FALSE(code.empty());
  const krcombo::MonitorSettings always = AlwaysMet();
  KR_ComboHoldingsContext().monitored.Put(a + 1000, krcombo::MakeMonitorEntry(always, code.c_str()));
  ASSERT_TRUE(PumpUntil([&] { return KR_ComboHoldingsContext().monitored.Count() == 0; }, 10000));
  // The worker's pass took the entry on its own thread: a close told for it would start there, not behind a later
  // request's answer (and nothing would reach the peer).
  KrWindowTest::PumpFor(300);  // time for a close to be told, which must not come
  EXPECT_TRUE(top_.infos.empty());
  // Destroying the list ends its worker within the bound.
  ASSERT_TRUE(Inner()->WorkerRunning());
  const auto t0 = std::chrono::steady_clock::now();
  list_->DestroyWindow();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(Inner()->WorkerRunning());
  EXPECT_LT(ms, 2000);
  CKRWnd_ComboHoldings::SetWorkerPeriodForTest(1500);
}

// A watched position whose condition cannot be told for want of prices is not closed, even by a condition any
// price meets, and the close question the trader is asked then says why; with prices it is the plain question.
TEST_F(ComboHoldingsTest, AWatchWithoutPricesSaysWhyThePositionIsStillOpen) {
  const long long a = ListOfOnePosition();
  ASSERT_GT(a, 0);
  const std::string code = FirstLegCode(a);
  ASSERT_FALSE(code.empty());
  krcombo::MonitorSettings never;
  never.compare = 1;  // ">"
  never.threshold = 99999;
  AllowReal(AFX_MODAL_DIALOG);
  std::string question;
  OnModalShown([&](CWnd* dlg) {
    CKR_ClosePosSure* sure = dynamic_cast<CKR_ClosePosSure*>(dlg);
    ASSERT_NE(nullptr, sure);
    question = static_cast<LPCSTR>(TextOf(sure->m_stQuestion.m_hWnd));
    if (sure->m_strQuestion.Find('\n') >= 0)
      EXPECT_TRUE(SaveScreenshot(sure->m_hWnd, ShotPath("ComboHoldings_close_noprices.png").c_str()));
    sure->PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  const std::string forced = "当前建仓未完成，是否进行强制平仓？";
  struct Case {
    const char* what;
    std::string code;
    krcombo::MonitorSettings settings;
    int answer;
    std::string question;
  } cases[] = {
      {"a contract the market does not know", "99999999", AlwaysMet(), KR_MONITOR_NO_DATA,
       forced + KrMonitorNoDataNote(KR_MONITOR_NO_DATA)},
      {"priced, not met", code, never, -1, forced},
  };
  for (const Case& c : cases) {
    KR_ComboHoldingsContext().monitored.Put(a, krcombo::MakeMonitorEntry(c.settings, c.code.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return KR_ComboHoldingsContext().monitored.LastAnswer(a) == c.answer; }, 15000))
        << c.what << ": " << KR_ComboHoldingsContext().monitored.LastAnswer(a);
    question.clear();
    Inner()->PostMessage(WM_KR_POSITIONACTION, 1, RowOf(a));
    ASSERT_TRUE(PumpUntil([&] { return !question.empty(); })) << c.what;
    EXPECT_EQ(c.question, question) << c.what;
    EXPECT_TRUE(KR_ComboHoldingsContext().monitored.Has(a)) << c.what << ": still watched";
    EXPECT_TRUE(top_.infos.empty()) << c.what << ": no automatic close";
    EXPECT_EQ(0, Head(a).nStatus) << c.what;
  }
}

TEST_F(ComboHoldingsTest, MouseMovesFoldIntoAtMostTenReloadsASecond) {
  for (int i = 0; i < 3; ++i) ASSERT_GT(MakePosition(1), 0);
  // 100 positions in all (the rest without legs): the reload copies every head.
  for (int i = 0; i < 97; ++i) {
    __KR_ArbPositionHead* h = nullptr;
    ASSERT_EQ(0, OnCreateArb(2, h));
    delete h;
  }
  MakeList();
  list_->SetHomeOrEnd(1);
  ASSERT_EQ(100, Grid().GetRecordCount());
  long before = Inner()->m_nReloads;
  for (int i = 0; i < 50; ++i) Inner()->PostMessage(WM_KR_POSITIONACTION, 3, 1);
  ASSERT_TRUE(PumpUntil([&] { return Inner()->m_nReloads > before; }, 2000));
  KrWindowTest::PumpFor(150);  // time for a second reload, which must not come
  EXPECT_EQ(1, Inner()->m_nReloads - before) << "50 moves at once: one reload";

  // 50 moves a second for 5 s; the one-reload-per-move rule in the same run as the baseline.
  auto cpuMs = [] {
    FILETIME c, e, k, u;
    ::GetThreadTimes(::GetCurrentThread(), &c, &e, &k, &u);
    return ((static_cast<ULONGLONG>(k.dwHighDateTime) << 32 | k.dwLowDateTime) +
            (static_cast<ULONGLONG>(u.dwHighDateTime) << 32 | u.dwLowDateTime)) / 10000.0;
  };
  auto run = [&](bool folded, long& reloads, double& share) {
    const long r0 = Inner()->m_nReloads;
    const double c0 = cpuMs();
    const DWORD t0 = ::GetTickCount();
    for (int i = 0; i < 250; ++i) {
      if (folded) Inner()->PostMessage(WM_KR_POSITIONACTION, 3, 1);
      else Inner()->Reload();
      // Sleep until a message or the next move is due, so the thread's CPU time is the work done: the
      // measured moves' pacing, 20 ms apart, 5 s in all.
      for (DWORD now = ::GetTickCount() - t0; now < static_cast<DWORD>((i + 1) * 20); now = ::GetTickCount() - t0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>((i + 1) * 20) - now, QS_ALLINPUT);
        KrWindowTest::PumpFor(0);
      }
    }
    // The last folded reload, armed by the last moves, runs before the count is taken.
    EXPECT_TRUE(PumpUntil([&] { return !Inner()->m_gate.pending(); }, 2000));
    reloads = Inner()->m_nReloads - r0;
    share = 100.0 * (cpuMs() - c0) / (::GetTickCount() - t0);
  };
  long folded = 0, perMove = 0;
  double foldedShare = 0, perMoveShare = 0;
  run(true, folded, foldedShare);
  run(false, perMove, perMoveShare);
  std::printf("100 positions, 50 moves/s for 5 s: folded %ld reloads (%.1f/s), window thread %.1f%% CPU; "
              "one per move %ld reloads, %.1f%% CPU\n",
              folded, folded / 5.0, foldedShare, perMove, perMoveShare);
  RecordProperty("folded_reloads", std::to_string(folded));
  RecordProperty("per_move_reloads", std::to_string(perMove));
  EXPECT_LE(folded, 5 * 10 + 2) << "at most ten a second";
  EXPECT_GE(perMove, 250);

  // Screenshot: one monitored, hovered buttons.
  KR_ComboHoldingsContext().monitored.Put(reinterpret_cast<const __KR_ArbPositionHead*>(Grid().GetRecord(2))->nId,
                                          krcombo::MakeMonitorEntry(krcombo::MonitorSettings(), "x"));
  const CPoint p = CKR_GridListCell::FirstButton([&] { CRect rc; Grid().GetCellRect(1, 12, &rc); return rc; }()).CenterPoint();
  Grid().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  KrWindowTest::PumpFor(300);  // the screenshot's settling
  Grid().RedrawWindow();
  EXPECT_TRUE(SaveScreenshot(Grid().m_hWnd, ShotPath("ComboHoldings_list.png").c_str()));
}

// A lost link and a new login on a new server end the server the list found at start: the answers of an
// opening sent on the new login are fetched from the new server and handed back, and the position opens.
TEST_F(ComboHoldingsTest, AfterANewLoginOnANewServerTheOrderAnswersComeBack) {
  CKRWnd_ComboHoldings::SetWorkerPeriodForTest(100);
  MakeList();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(PumpUntil([&] { return Inner()->m_nServer == id_; }, 10000)) << "the list's server at start";
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  const long long a = MakePosition(1);
  ASSERT_GT(a, 0);
  OpenAndFill(a);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(PumpUntil([&] { return Head(a).nStatus == 8; }, 30000))
      << "opened on the new server's answers, status " << Head(a).nStatus << ", list's server " << Inner()->m_nServer;
  EXPECT_EQ(id_, Inner()->m_nServer);
  CKRWnd_ComboHoldings::SetWorkerPeriodForTest(1500);
}

TEST_F(ComboHoldingsTest, OpenedPositionClosesAtThePeerOncePerLegAndAnswersByState) {
  const long long a = ListOfOnePosition();
  ASSERT_GT(a, 0);
  // Open through LegBook, the answers going to the list, which hands them back.
  OpenAndFill(a);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(PumpUntil([&] { return Head(a).nStatus == 8; }, 30000)) << "opened";
  ASSERT_TRUE(PumpUntil([&] { Inner()->Reload(); return Grid().GetItemText(1, 4) == CString("建仓完成"); }));

  // Close by hand, answered OK: one closing order per leg.
  AnswerDialog("平仓确认", IDOK);
  Inner()->PostMessage(WM_KR_POSITIONACTION, 1, 1);
  ASSERT_TRUE(PumpUntil([&] { return Unfilled(peer_, '1').size() == 2; }, 15000)) << "one close order per leg";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a third close order";
  EXPECT_EQ(2u, Unfilled(peer_, '1').size());
  const int state = Head(a).nStatus;
  EXPECT_TRUE(state >= 9 && state <= 15) << state;

  // Closing under way: the button answers with its box; a met condition reports -2 and sends nothing.
  AnswerMessageBox("平仓确认", IDOK);
  Inner()->PostMessage(WM_KR_POSITIONACTION, 1, 1);
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX && m.text == "已经进行平仓操作，不能再进行平仓操作") return true;
    return false;
  }));
  const std::string code = FirstLegCode(a);
  ASSERT_FALSE(code.empty());
  const krcombo::MonitorSettings always = AlwaysMet();
  KR_ComboHoldingsContext().monitored.Put(a, krcombo::MakeMonitorEntry(always, code.c_str()));
  ASSERT_TRUE(PumpUntil([&] { return !top_.infos.empty(); }, 10000));
  EXPECT_EQ(krcombo::Low32(a), top_.infos[0].first);
  EXPECT_EQ(-2, top_.infos[0].second);
  EXPECT_EQ(2u, Unfilled(peer_, '1').size()) << "nothing more sent";

  // Closed: the box says so, a met condition reports -1.
  for (const KR_PeerOrderInfo& o : Unfilled(peer_, '1')) ASSERT_EQ(0, peer_.FillPart("10000003", o.orderNo.c_str(), o.quantity));
  ASSERT_TRUE(PumpUntil([&] { return Head(a).nStatus == 16; }, 30000)) << "closed";
  top_.infos.clear();
  KR_ComboHoldingsContext().monitored.Put(a, krcombo::MakeMonitorEntry(always, code.c_str()));
  ASSERT_TRUE(PumpUntil([&] { return !top_.infos.empty(); }, 10000));
  EXPECT_EQ(-1, top_.infos[0].second);
  AnswerMessageBox("平仓确认", IDOK);
  Inner()->PostMessage(WM_KR_POSITIONACTION, 1, 1);
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX && m.text == "平仓已完成") return true;
    return false;
  }));
  Inner()->Reload();
  // Disabled buttons: a click on the second does nothing (no monitor dialog, no entry).
  const CPoint second = CKR_GridListCell::SecondButton([&] { CRect rc; Grid().GetCellRect(1, 12, &rc); return rc; }()).CenterPoint();
  const size_t modals = ModalLog().size();
  Grid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  Grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
  KrWindowTest::PumpFor(200);  // time for a monitor dialog, which must not come
  EXPECT_EQ(modals, ModalLog().size());
  EXPECT_EQ(0, KR_ComboHoldingsContext().monitored.Count());
  Grid().RedrawWindow();
  EXPECT_TRUE(SaveScreenshot(Grid().m_hWnd, ShotPath("ComboHoldings_closed.png").c_str()));
  CKRWnd_ComboHoldings::SetWorkerPeriodForTest(1500);
}

}  // namespace
