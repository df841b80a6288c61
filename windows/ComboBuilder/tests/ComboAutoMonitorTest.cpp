// The auto-monitor settings dialog on a test parent: its lists per monitor mode, the settings each choice
// gives, the threshold refusal in the message line, the swallowed keys, and Cancel.
#include <cstring>
#include <string>
#include <vector>

#include "KrComboAutoMonitor.h"
#include "KrLegBook.h"
#include "KrTradeWindowTest.h"

namespace automonitor_test {

// The test parent: it keeps the triggers a worker posts to it.
class MonitorParentWnd : public CWnd {
 public:
  // The wParam of each trigger in order of arrival; it carries the number StartWatch returned.
  std::vector<WPARAM> triggers;
  // Windows runs this in the thread that created the window, and a posted trigger gets here when
  // that thread pumps messages. The tests therefore pump before they look at the list, and the
  // list needs no lock.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == KR_COMBO_MONITOR_TRIGGER) {
      triggers.push_back(wParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ComboAutoMonitorTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // parent window.
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "builder", WS_OVERLAPPEDWINDOW, CRect(40, 40, 640, 440),
                                 nullptr, 0));
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so the window may not exist.
    if (parent_.m_hWnd) parent_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  // CB_GETLBTEXT takes no buffer size, so the list texts must fit into 64 bytes with their
  // terminator.
  static std::vector<std::string> Items(CKRComboBox& cb) {
    std::vector<std::string> out;
    for (int i = 0; i < cb.GetCount(); ++i) {
      char text[64] = {};
      cb.SendMessage(CB_GETLBTEXT, i, (LPARAM)text);
      out.push_back(text);
    }
    return out;
  }
  static std::string Selected(CKRComboBox& cb) {
    const int sel = cb.GetCurSel();
    // No selection gives -1, which is returned as an empty string instead of being used as an
    // index.
    if (sel < 0) return std::string();
    char text[64] = {};
    cb.SendMessage(CB_GETLBTEXT, sel, (LPARAM)text);
    return text;
  }
  // Setting the selection from code sends no CBN_SELCHANGE, so the notification is sent by hand;
  // without it the dialog's handler would not run and the settings would stay unchanged.
  static void Pick(CKR_AutoMonitorDlg& d, CKRComboBox& cb, UINT id, int index) {
    cb.SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb.m_hWnd);
  }
  // The kit's screenshot folder (bin\screenshots).
  static std::string Shot(const char* name) {
    const std::string dir = KrPathJoin(KrHubHome::ProgramFolder(), "screenshots");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return KrPathJoin(dir, name);
  }
  MonitorParentWnd parent_;
};

// Opens the dialog for one, two and four legs. Each run checks the opening state, makes new
// choices, tries OK with an empty threshold and then with a number, and compares the stored
// settings after the dialog has closed.
TEST_F(ComboAutoMonitorTest, ListsPerModeChoicesAndTheThresholdRefusal) {
  struct Case {
    int legs;
    std::vector<std::string> indicators;
    int pickIndicator;  // index to pick, -1 none
    int wantIndicator;
    const char* shot;
  };
  // wantIndicator is the stored value, not the list index: with two legs, index 1 is picked and 2
  // is expected, while the one entry for four legs is stored as 1 and the one for a single leg as
  // 0.
  const Case cases[] = {{1, {"内在价值"}, -1, 0, nullptr},
                        {2, {"标的现价", "价差"}, 1, 2, "combobuilder_automonitor_two_legs.png"},
                        {4, {"标的现价"}, 0, 1, nullptr}};
  for (const Case& c : cases) {
    // What the last opening left must not leak into this one.
    krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
    // Each value differs from what the dialog should set on opening (compare 3, price 2, offset 0,
    // indicator 0 or 1), so a setting the dialog failed to reset would show.
    s.MonitorCompare = 1, s.TriggerPriceChoice = 0, s.TriggerPriceOffset = 5, s.MonitorIndicator = 2;
    CKR_AutoMonitorDlg dlg(&parent_);
    dlg.SetMonitorMode(krbuilder::MonitorModeOf(c.legs));
    // Shows that the callback ran; without it the expectations inside could be skipped unnoticed.
    bool ran = false;
    // Registered before DoModal because that call blocks until the dialog closes. The captured
    // references stay valid, as DoModal returns within the same scope.
    OnModalShown([&](CWnd* w) {
      ran = true;
      CKR_AutoMonitorDlg& d = *static_cast<CKR_AutoMonitorDlg*>(w);
      EXPECT_STREQ("监控设置", TextOf(d.m_hWnd));
      EXPECT_EQ(c.indicators, Items(d.m_cbIndicator)) << c.legs;
      EXPECT_EQ(c.indicators[0], Selected(d.m_cbIndicator));
      EXPECT_EQ((std::vector<std::string>{">", "≥", "=", "≤", "<"}), Items(d.m_cbCompare));
      EXPECT_EQ("=", Selected(d.m_cbCompare));
      EXPECT_EQ(13u, Items(d.m_cbPrice).size());
      EXPECT_EQ("最新价", Selected(d.m_cbPrice));
      EXPECT_EQ(11u, Items(d.m_cbOffset).size());
      EXPECT_EQ("不浮动", Selected(d.m_cbOffset));
      EXPECT_EQ(3, s.MonitorCompare);
      EXPECT_EQ(2, s.TriggerPriceChoice);
      EXPECT_EQ(0, s.TriggerPriceOffset);
      EXPECT_EQ(c.indicators[0] == "内在价值" ? 0 : 1, s.MonitorIndicator);
      if (c.pickIndicator >= 0) Pick(d, d.m_cbIndicator, KR_IDC_AUTOMONITOR_INDICATOR, c.pickIndicator);
      Pick(d, d.m_cbCompare, KR_IDC_AUTOMONITOR_COMPARE, 4);   // "<"
      Pick(d, d.m_cbPrice, KR_IDC_AUTOMONITOR_PRICE, 5);       // "卖1"
      Pick(d, d.m_cbOffset, KR_IDC_AUTOMONITOR_OFFSET, 7);     // "下浮2单位"
      // 确定 with an empty threshold: the message line says so and the dialog stays.
      d.SendMessage(WM_COMMAND, IDOK, 0);
      // The OK was sent, not posted, so it has been fully handled by now and the refusal can be
      // checked directly.
      EXPECT_TRUE(::IsWindowVisible(d.m_hWnd));
      EXPECT_STREQ("请设定监控阀值", TextOf(d.m_stMessage.m_hWnd));
      EXPECT_EQ(RGB(255, 0, 0), d.m_stMessage.GetTextColor());
      EXPECT_EQ(20, d.m_stMessage.GetFontSize());
      if (c.shot) EXPECT_TRUE(SaveScreenshot(d.m_hWnd, Shot(c.shot).c_str()));
      d.m_edThreshold.SetWindowText("2.35");
      // Posted this time, so the callback can return before the dialog handles OK and closes.
      d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(IDOK, dlg.DoModal()) << c.legs;
    ASSERT_TRUE(ran);
    EXPECT_EQ(c.wantIndicator, s.MonitorIndicator) << c.legs;
    // The stored values are not the list indexes: picking index 4 gives compare 5, index 5 gives
    // price 7, and index 7 gives an offset of -2.
    EXPECT_EQ(5, s.MonitorCompare);
    EXPECT_EQ(7, s.TriggerPriceChoice);
    EXPECT_EQ(-2, s.TriggerPriceOffset);
    // With "<" chosen, the typed 2.35 is stored 0.0000001 higher; the next test shows that "="
    // adds nothing.
    EXPECT_DOUBLE_EQ(2.3500001, s.MonitorThreshold);
  }
}

TEST_F(ComboAutoMonitorTest, EqualsCarriesTheTypedThresholdKeysStayOutOfTheListsAndCancelEnds) {
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  {
    CKR_AutoMonitorDlg dlg(&parent_);
    OnModalShown([&](CWnd* w) {
      CKR_AutoMonitorDlg& d = *static_cast<CKR_AutoMonitorDlg*>(w);
      // A hand-made message given straight to the dialog's filter. TRUE means the filter consumed
      // it, so the message loop would not pass it on to the list.
      MSG key = {d.m_cbPrice.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {0, 0}};
      EXPECT_TRUE(d.PreTranslateMessage(&key)) << "an arrow never reaches a list";
      const int before = d.m_cbPrice.GetCurSel();
      // A combo list normally jumps to an entry beginning with a typed letter, so an unchanged
      // selection shows that the key was held back. It goes through the queue to take the same way
      // as real typing.
      PostKey(d.m_cbPrice.m_hWnd, 'A');
      PumpFor(0);  // the key and the character it makes are handled (a list takes them at once)
      EXPECT_EQ(before, d.m_cbPrice.GetCurSel());
      MSG tab = {d.m_cbPrice.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
      d.PreTranslateMessage(&tab);  // Tab moves on as in every dialog (the dialog's own handling)
      d.m_edThreshold.SetWindowText("0.0500");
      d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    // Nothing was picked in this run, so the compare is still the "=" set on opening.
    EXPECT_EQ(3, s.MonitorCompare);
    EXPECT_EQ(0.05, s.MonitorThreshold) << "\"=\" keeps the typed value";
  }
  // The threshold is the one setting compared, because opening the dialog already resets the
  // others.
  const double kept = s.MonitorThreshold;
  CKR_AutoMonitorDlg dlg(&parent_);
  OnModalShown([&](CWnd* w) { w->PostMessage(WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(kept, s.MonitorThreshold) << "Cancel sets no threshold";
}

// A condition that never holds and one that always does, as LegBook would answer them.
int NeverHolds(__KR_BasketStock*, int, KR_PolicyMonitorParam*) { return -1; }
// A result of 0 fires the trigger, while -1 lets the watch go on.
int AlwaysHolds(__KR_BasketStock*, int, KR_PolicyMonitorParam*) { return 0; }

TEST_F(ComboAutoMonitorTest, QuestionsBeforeAnActionDuringAWatch) {
  CKR_MonitorWorker worker;
  // The short period lets passes happen within the test's waits. Period and test function are set
  // before the worker is created.
  worker.m_nPeriod = 20;
  worker.m_pTest = &NeverHolds;
  ASSERT_TRUE(worker.Create(parent_.m_hWnd));
  std::vector<__KR_BasketStock> legs(1);
  std::memset(legs.data(), 0, sizeof legs[0]);
  // With no watch running the answer is 1, the same as after a confirmed stop, so a caller can go
  // ahead on 1 in both cases.
  EXPECT_EQ(1, worker.AskToStop(&parent_, krbuilder::kAskGuard)) << "no watch: no question";
  EXPECT_TRUE(ModalLog().empty());
  struct Case {
    const char* question;
    int answer, result;
    bool watching;
  };
  // The cases build on one another: Cancel leaves the watch running for the next case, and OK
  // stops it, so the loop starts a new one when needed.
  const Case cases[] = {{krbuilder::kAskGuard, IDCANCEL, 0, true},
                        {krbuilder::kAskGuard, IDOK, 1, false},
                        {krbuilder::kAskStopWatch, IDCANCEL, 0, true},
                        {krbuilder::kAskStopWatch, IDOK, 1, false},
                        {krbuilder::kAskCloseWatching, IDCANCEL, 0, true},
                        {krbuilder::kAskCloseWatching, IDOK, 1, false}};
  for (const Case& c : cases) {
    if (!worker.Watching()) ASSERT_GT(worker.StartWatch(legs, krbuilder::KR_struMonitorTrigger{}), 0);
    // The answer is prepared first because AskToStop blocks until its message box is closed.
    AnswerMessageBox("提示", c.answer);
    EXPECT_EQ(c.result, worker.AskToStop(&parent_, c.question)) << c.question;
    EXPECT_EQ(c.question, ModalLog().back().text);
    EXPECT_EQ(c.watching, worker.Watching()) << c.question;
  }
  const long passes = worker.Passes();
  // One more pass is tolerated, since a pass may have been under way when the watch was stopped.
  EXPECT_FALSE(PumpUntil([&] { return worker.Passes() > passes + 1; }, 200)) << "a stopped watch makes no passes";
  EXPECT_TRUE(worker.End(1000));
  EXPECT_EQ(0, worker.StartWatch(legs, krbuilder::KR_struMonitorTrigger{})) << "no watch after the end";
}

// Without prices LegBook answers KR_MONITOR_NO_DATA: nothing is posted, and the question the trader is asked
// during the watch says why nothing was ordered; once prices answer again the plain question comes back.
int g_monitorAnswer = KR_MONITOR_NO_DATA;
// The worker takes a plain function pointer, which can't carry state, so the answer comes from a
// global that the test changes during the watch.
int AnswerAsSet(__KR_BasketStock*, int, KR_PolicyMonitorParam*) { return g_monitorAnswer; }

TEST_F(ComboAutoMonitorTest, AWatchWithoutPricesTellsWhyItDidNotOrder) {
  CKR_MonitorWorker worker;
  worker.m_nPeriod = 20;
  worker.m_pTest = &AnswerAsSet;
  // Set again here because the global keeps its value between tests in the same process.
  g_monitorAnswer = KR_MONITOR_NO_DATA;
  ASSERT_TRUE(worker.Create(parent_.m_hWnd));
  std::vector<__KR_BasketStock> legs(1);
  std::memset(legs.data(), 0, sizeof legs[0]);
  // Before any watch the result is 1, which differs from both 0 (holds) and -1 (does not hold).
  EXPECT_EQ(1, worker.LastResult()) << "no watch";
  ASSERT_GT(worker.StartWatch(legs, krbuilder::KR_struMonitorTrigger{}), 0);
  ASSERT_TRUE(PumpUntil([&] { return worker.Passes() >= 2; }, 3000));
  EXPECT_EQ(KR_MONITOR_NO_DATA, worker.LastResult());
  // Cancel is chosen so that the watch goes on; the second half needs it running.
  AnswerMessageBox("提示", IDCANCEL);
  EXPECT_EQ(0, worker.AskToStop(&parent_, krbuilder::kAskStopWatch));
  EXPECT_EQ(std::string(krbuilder::kAskStopWatch) + KrMonitorNoDataNote(KR_MONITOR_NO_DATA), ModalLog().back().text);
  g_monitorAnswer = -1;
  const long passes = worker.Passes();
  // Waits for two passes because the one under way may still have read the old answer; the second
  // begins after the change.
  ASSERT_TRUE(PumpUntil([&] { return worker.Passes() >= passes + 2; }, 3000));
  AnswerMessageBox("提示", IDOK);
  EXPECT_EQ(1, worker.AskToStop(&parent_, krbuilder::kAskStopWatch));
  EXPECT_EQ(krbuilder::kAskStopWatch, ModalLog().back().text);
  EXPECT_TRUE(parent_.triggers.empty()) << "nothing ordered";
  EXPECT_TRUE(worker.End(1000));
}

TEST_F(ComboAutoMonitorTest, ATriggerIsPostedOncePerWatch) {
  CKR_MonitorWorker worker;
  worker.m_nPeriod = 10;
  worker.m_pTest = &AlwaysHolds;
  ASSERT_TRUE(worker.Create(parent_.m_hWnd));
  std::vector<__KR_BasketStock> legs(2);
  std::memset(legs.data(), 0, sizeof legs[0] * 2);
  const int watch = worker.StartWatch(legs, krbuilder::KR_struMonitorTrigger{});
  ASSERT_TRUE(PumpUntil([&] { return !parent_.triggers.empty(); }, 3000));
  // The trigger carries the number of its watch, so a parent can tell which watch fired.
  EXPECT_EQ(WPARAM(watch), parent_.triggers[0]);
  // The trigger can reach the parent before its pass is counted. Reading the counter too early
  // would let that same pass look like a new one in the check below.
  ASSERT_TRUE(PumpUntil([&] { return worker.Passes() >= 1; }, 3000)) << "the pass that fired is done";
  const long passes = worker.Passes();
  EXPECT_FALSE(PumpUntil([&] { return worker.Passes() > passes; }, 150)) << "it fired: the worker waits";
  EXPECT_EQ(1u, parent_.triggers.size());
  // A trigger can be taken once; the second attempt with the same number fails, so handling the
  // message twice can't act twice.
  EXPECT_TRUE(worker.TakeTrigger(parent_.triggers[0]));
  EXPECT_FALSE(worker.TakeTrigger(parent_.triggers[0]));
  EXPECT_TRUE(worker.End(1000));
}

}  // namespace automonitor_test
