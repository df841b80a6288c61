// The order confirmation, run modally from this test program (another module than OrderKit, so the
// template must come from OrderKit's own resources) and driven once it is up.
#include <gtest/gtest.h>

#include "KrOrderKit.h"
#include "KrWindowTest.h"
#include "OrderKitTestHost.h"

namespace {

// Each test fills a CKR_EntrustSure through its setters, registers a callback with OnModalShown
// and only then calls DoModal, which does not return until the dialog ends. The controls are
// therefore checked inside the callback, while the result fields are read after DoModal. The
// callback posts the closing button's command instead of sending it, so its own checks finish
// before the dialog handles the press. The table test sends the label's command straight to the
// dialog; the other test clicks the label window itself.
class EntrustSureTest : public KrWindowTest {};

const char kSummary[] =
    "委托方向:买入开仓\r\n合约编码:10000001\r\n合约名称:50ETF购3月2500\r\n委托价格:0.1234\r\n委托数量:10张";
const char kWarning[] = "该合约为调整合约,请注意风险";

TEST_F(EntrustSureTest, WarningTickResultAndButtons) {
  AllowReal(AFX_MODAL_DIALOG);
  struct Case {
    const char* name;
    bool warning;
    int labelClicks;  // clicks on the tick's label
    UINT press;
    int result;  // the don't-remind result afterwards; -1: the caller does not look after a Cancel
    const char* shot;
  } cases[] = {
      {"warning, ticked by the label, OK", true, 1, IDOK, 1, "EntrustSure_warning.png"},
      {"warning, ticked and unticked, OK", true, 2, IDOK, 0, nullptr},
      {"warning, not ticked, Cancel", true, 0, IDCANCEL, 0, nullptr},
      {"warning, ticked, Cancel", true, 1, IDCANCEL, -1, nullptr},
      {"no warning, OK", false, 0, IDOK, 0, "EntrustSure_plain.png"},
  };
  for (const Case& c : cases) {
    CKR_EntrustSure dlg;
    EXPECT_EQ(dlg.m_nNoWarning, 0);
    EXPECT_EQ(dlg.m_nDontRemind, 0);
    dlg.SetTitle("委托确认");
    dlg.SetEntrustText(kSummary);
    // A dialog gets either a warning text or m_nNoWarning = 1; the latter must hide the warning,
    // the tick and its label.
    if (c.warning)
      dlg.SetWarnText(kWarning);
    else
      dlg.m_nNoWarning = 1;
    // Stays false if the dialog never comes up; without it the checks inside the callback would be
    // skipped unnoticed.
    bool shown = false;
    OnModalShown([&](CWnd* w) {
      shown = true;
      HWND h = w->m_hWnd;
      EXPECT_EQ(TextOf(h), "委托确认") << c.name;
      EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_TEXT)), kSummary) << c.name;
      EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_TICKLABEL)), "不再提示该合约的风险") << c.name;
      for (UINT id : {KR_IDC_ENTRUST_WARN, KR_IDC_ENTRUST_TICK, KR_IDC_ENTRUST_TICKLABEL})
        EXPECT_EQ(IsVisible(::GetDlgItem(h, id)), c.warning) << c.name << " " << id;
      EXPECT_TRUE(IsVisible(::GetDlgItem(h, IDOK)) && IsVisible(::GetDlgItem(h, IDCANCEL))) << c.name;
      if (c.warning) {
        EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_WARN)), kWarning) << c.name;
      }
      HWND tick = ::GetDlgItem(h, KR_IDC_ENTRUST_TICK);
      EXPECT_EQ(CheckOf(tick), BST_UNCHECKED) << c.name;
      // Each click flips the tick: i = 0 checks it, i = 1 clears it, so two clicks must end with
      // m_nDontRemind 0.
      for (int i = 0; i < c.labelClicks; ++i) {
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(KR_IDC_ENTRUST_TICKLABEL, STN_CLICKED),
                       (LPARAM)::GetDlgItem(h, KR_IDC_ENTRUST_TICKLABEL));
        EXPECT_EQ(CheckOf(tick), i % 2 == 0 ? BST_CHECKED : BST_UNCHECKED) << c.name << " click " << i;
      }
      if (c.shot != nullptr) {
        EXPECT_TRUE(SaveScreenshot(h, KrOrderShotPath(c.shot).c_str()));
      }
      ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), (LPARAM)::GetDlgItem(h, c.press));
    });
    // The pressed button's id is also DoModal's expected return value.
    EXPECT_EQ(dlg.DoModal(), (INT_PTR)c.press) << c.name;
    EXPECT_TRUE(shown) << c.name << ": the template was found in OrderKit";
    if (c.result >= 0) {
      EXPECT_EQ(dlg.m_nDontRemind, c.result) << c.name;
    }
  }
}

TEST_F(EntrustSureTest, ALabelClickReachesTheDialogAsAUserWouldMakeIt) {
  // The label sends its click (SS_NOTIFY): a real click on it toggles the tick.
  AllowReal(AFX_MODAL_DIALOG);
  CKR_EntrustSure dlg;
  dlg.SetEntrustText(kSummary);
  dlg.SetWarnText(kWarning);
  // Neither BST_UNCHECKED (0) nor BST_CHECKED (1), so a callback that never ran fails the check
  // below.
  int check = -1;
  OnModalShown([&](CWnd* w) {
    HWND h = w->m_hWnd;
    HWND label = ::GetDlgItem(h, KR_IDC_ENTRUST_TICKLABEL);
    Click(label, 3, 3);
    // The wait's result is not tested: after a timeout the dialog is still closed, and the state
    // read next reports the failure.
    PumpUntil([&] { return CheckOf(::GetDlgItem(h, KR_IDC_ENTRUST_TICK)) == BST_CHECKED; }, 3000);
    check = CheckOf(::GetDlgItem(h, KR_IDC_ENTRUST_TICK));
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(check, BST_CHECKED);
  EXPECT_EQ(dlg.m_nDontRemind, 1);
}

}  // namespace
