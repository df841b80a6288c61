// The builder's auto-monitor: the monitor settings dialog CKR_AutoMonitorDlg (template 10011 "监控设置") with
// the module-wide settings it fills, and the worker CKR_MonitorWorker that asks LegBook whether the watched
// condition holds and tells the window once it does.
//
// How the builder window (CKR_SelfHelpStrategy) uses them:
//   - it creates one worker with itself (Create(m_hWnd)) and ends it in its destruction (End with a bound);
//   - "自动监控" (7048): krbuilder::MonitorStartCheck, then CKR_AutoMonitorDlg with SetMonitorMode(
//     krbuilder::MonitorModeOf(legs)); on IDOK StartWatch(krbuilder::WatchedLegsOf(legs),
//     krbuilder::MonitorTriggerOf(KR_AutoMonitorSettings())), caption "停止监控", lists 7000/7001 disabled;
//   - stop, the guard (CheckMonitorStop) and WM_CLOSE: AskToStop(this, the question), which stops the watch on
//     OK (then a trigger already posted is stale) and says whether the action goes on;
//   - KR_COMBO_MONITOR_TRIGGER (wParam: the watch number): TakeTrigger(wParam) is true only for the running
//     watch; then the watch has ended and the window orders the legs (krbuilder::PlanMonitoredOrder,
//     CKR_LegOrderSender::EntrustOrder) and restores the caption and the lists.
// Only the window's thread orders and touches controls; the worker works on its own copies of the watched legs
// and the trigger record, taken when the watch started.
#pragma once

#include <memory>
#include <vector>

#include "KrComboBuilderWidgets.h"
#include "KrComboMonitorRules.h"
#include "KrDialogExt.h"
#include "KrGridCombo.h"
#include "KrMonitorWorker.h"
#include "KrShellWidgets.h"
#include "KrWidgetKit.h"

enum : UINT {
  KR_IDD_COMBO_AUTOMONITOR = 10011,
  KR_IDC_AUTOMONITOR_INDICATOR = 10023,
  KR_IDC_AUTOMONITOR_COMPARE = 10024,
  KR_IDC_AUTOMONITOR_PRICE = 10025,
  KR_IDC_AUTOMONITOR_OFFSET = 10026,
  KR_IDC_AUTOMONITOR_MESSAGE = 10032,
  KR_IDC_AUTOMONITOR_THRESHOLD = 7050,
  // Posted by the worker to its window when the watched condition holds: wParam the watch number.
  KR_COMBO_MONITOR_TRIGGER = WM_USER + 411,
};

// The module's monitor settings (what the dialog chose last; one set for every builder window).
COMBOBUILDER_API krbuilder::AutoMonitorSettings& KR_AutoMonitorSettings();

class COMBOBUILDER_API CKR_AutoMonitorDlg : public CKR_DialogExt {
 public:
  explicit CKR_AutoMonitorDlg(CWnd* pParent = nullptr);
  // Modal, from this library's template whichever module shows it.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // 确定: the threshold must be set ("请设定监控阀值" in the message line keeps the dialog open).
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // 0 one leg, 1 two legs, 2 more (krbuilder::MonitorModeOf); set before DoModal.
  void SetMonitorMode(int mode) { m_nMonitorMode = mode; }
  int GetMonitorMode() const { return m_nMonitorMode; }

  CKRComboBox m_cbIndicator, m_cbCompare, m_cbPrice, m_cbOffset;
  CNumEdit m_edThreshold;
  CKR_Com_Label m_stMessage;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelIndicator();
  afx_msg void OnSelCompare();
  afx_msg void OnSelPrice();
  afx_msg void OnSelOffset();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  int m_nMonitorMode = 0;
  std::vector<krbuilder::MonitorListItem> m_indicators;
};

struct KrComboWatches;

// The worker thread of one builder window: the monitor worker (KrMonitorWorker) with its gate closed while no
// watch runs, numbering the watches and firing once. While a watch runs it waits the period, then asks the
// condition of its copies (LegBook's OnGetPolicyMonitor by default). When the condition holds its gate closes
// (later passes send nothing) and it posts the watch number to the window. Every member is for the window's
// thread.
class COMBOBUILDER_API CKR_MonitorWorker {
 public:
  typedef int (*PolicyTest)(__KR_BasketStock* legs, int count, KR_PolicyMonitorParam* param);

  CKR_MonitorWorker();
  ~CKR_MonitorWorker();  // End(kEndWaitMs)
  CKR_MonitorWorker(const CKR_MonitorWorker&) = delete;
  CKR_MonitorWorker& operator=(const CKR_MonitorWorker&) = delete;

  // Starts the thread, paused, posting its triggers to notify as message. False when it could not start.
  bool Create(HWND notify, UINT message = KR_COMBO_MONITOR_TRIGGER);
  bool Created() const { return m_thread.Running(); }
  // A new watch of copies of the legs and the trigger record; its number (above 0), or 0 without a thread or
  // without legs.
  int StartWatch(const std::vector<__KR_BasketStock>& legs, const krbuilder::KR_struMonitorTrigger& trigger);
  // Ends the running watch: the worker pauses and a trigger of it posted already is stale.
  void StopWatch();
  // A posted trigger: true only when watch is the running one, which then ends (so it orders once).
  bool TakeTrigger(WPARAM watch);
  bool Watching() const;
  int RunningWatch() const;
  // The running watch's last answer of the condition (LegBook's: 0 holds, -1 not, KR_MONITOR_NO_DATA no
  // prices); 1 without a watch or before its first pass.
  int LastResult() const;
  // The question before an action during a watch (the guard: krbuilder::kAskGuard; the stop button:
  // kAskStopWatch; WM_CLOSE: kAskCloseWatching), warning icon, OK and Cancel, caption "提示", over owner.
  // While the last answer was KR_MONITOR_NO_DATA the question ends with LegBook's KrMonitorNoDataNote.
  // 1 at once without a watch; 1 after OK, the watch stopped; 0 after Cancel, the watch kept.
  int AskToStop(CWnd* owner, const char* question);
  // Signals the stop event and waits at most ms for the thread; false (and a level-6 line) when it did not end
  // in time. Safe to call twice.
  bool End(DWORD ms);

  // Tests: the milliseconds between passes (500), the condition (null: OnGetPolicyMonitor), the event set
  // after every pass (auto-reset) and the passes made. Set the period and the condition before Create.
  DWORD m_nPeriod = 500;
  PolicyTest m_pTest = nullptr;
  HANDLE PassEvent() const;
  long Passes() const;

  enum { kEndWaitMs = 3000 };

 private:
  std::shared_ptr<KrComboWatches> m_pWatches;  // null while the thread does not run
  KrMonitorWorker m_thread;
};
