// The builder window's order roads: "一键下单", the single-leg order box, the trade answers, and the automatic
// watch started, stopped and ended from the window. The rules are ComboBuilderCore's (KrComboOrderRules.h,
// KrComboMonitorRules.h); the sender and the worker are CKR_LegOrderSender and CKR_MonitorWorker. Window
// thread only.
#include <cstring>

#include "KrSelfHelpStrategy.h"
#include "LogSink.h"

bool CKR_SelfHelpStrategy::EndWatch() {
  m_worker.StopWatch();
  m_nMonitoring = 0;
  m_rowButtons[2].m_strCaption = krbuilder::kCaptionStart;
  if (m_rowButtons[2].m_hWnd) {
    m_rowButtons[2].SetWindowText(krbuilder::kCaptionStart);
    m_rowButtons[2].Invalidate(FALSE);
  }
  EnableLists();
  return true;
}
