// The auto-monitor settings dialog and the module's monitor settings. See KrComboAutoMonitor.h.
#include "KrComboAutoMonitor.h"
#include "KrComboHoldings.h"

namespace {

// The dialog's six controls, as the combination holdings' monitor dialog set-up takes them.
KrMonitorControls ControlsOf(CKR_AutoMonitorDlg& d) {
  return {d.m_cbIndicator, d.m_cbCompare, d.m_cbPrice, d.m_cbOffset, d.m_edThreshold, d.m_stMessage};
}

KrMonitorListOpen ListOf(const std::vector<krbuilder::MonitorListItem>& items, int selected) {
  return KR_MonitorListOf(items.data(), items.size(), selected);
}

// The code of the selected entry, or keep when nothing is selected.
int SelectedCode(CKRComboBox& cb, const std::vector<krbuilder::MonitorListItem>& items, int keep) {
  const int sel = cb.GetCurSel();
  return sel >= 0 && sel < (int)items.size() ? items[(size_t)sel].code : keep;
}

}  // namespace

krbuilder::AutoMonitorSettings& KR_AutoMonitorSettings() {
  static krbuilder::AutoMonitorSettings settings;
  return settings;
}

BEGIN_MESSAGE_MAP(CKR_AutoMonitorDlg, CKR_DialogExt)
ON_CBN_SELCHANGE(KR_IDC_AUTOMONITOR_INDICATOR, OnSelIndicator)
ON_CBN_SELCHANGE(KR_IDC_AUTOMONITOR_COMPARE, OnSelCompare)
ON_CBN_SELCHANGE(KR_IDC_AUTOMONITOR_PRICE, OnSelPrice)
ON_CBN_SELCHANGE(KR_IDC_AUTOMONITOR_OFFSET, OnSelOffset)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKR_AutoMonitorDlg::CKR_AutoMonitorDlg(CWnd* pParent) : CKR_DialogExt(KR_IDD_COMBO_AUTOMONITOR, pParent) {}

INT_PTR CKR_AutoMonitorDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's, whoever shows the dialog
  return CKR_DialogExt::DoModal();
}

void CKR_AutoMonitorDlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  const UINT ids[6] = {KR_IDC_AUTOMONITOR_INDICATOR, KR_IDC_AUTOMONITOR_COMPARE,   KR_IDC_AUTOMONITOR_PRICE,
                       KR_IDC_AUTOMONITOR_OFFSET,    KR_IDC_AUTOMONITOR_THRESHOLD, KR_IDC_AUTOMONITOR_MESSAGE};
  KR_BindMonitorControls(pDX, ids, ControlsOf(*this));
}

BOOL CKR_AutoMonitorDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  krbuilder::ResetMonitorSettings(KR_AutoMonitorSettings(), m_nMonitorMode);
  m_indicators = krbuilder::MonitorIndicators(m_nMonitorMode);
  // The lists and fields as the combination holdings' monitor dialog sets them up, with the builder's lists.
  KR_OpenMonitorControls(ControlsOf(*this), ListOf(m_indicators, 0),
                         ListOf(krbuilder::MonitorCompares(), krbuilder::kCompareAtOpen),
                         ListOf(krbuilder::MonitorPriceChoices(), krbuilder::kPriceChoiceAtOpen),
                         ListOf(krbuilder::MonitorOffsets(), krbuilder::kOffsetAtOpen));
  return TRUE;
}

void CKR_AutoMonitorDlg::OnSelIndicator() {
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  s.MonitorIndicator = SelectedCode(m_cbIndicator, m_indicators, s.MonitorIndicator);
}

void CKR_AutoMonitorDlg::OnSelCompare() {
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  s.MonitorCompare = SelectedCode(m_cbCompare, krbuilder::MonitorCompares(), s.MonitorCompare);
}

void CKR_AutoMonitorDlg::OnSelPrice() {
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  s.TriggerPriceChoice = SelectedCode(m_cbPrice, krbuilder::MonitorPriceChoices(), s.TriggerPriceChoice);
}

void CKR_AutoMonitorDlg::OnSelOffset() {
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  s.TriggerPriceOffset = SelectedCode(m_cbOffset, krbuilder::MonitorOffsets(), s.TriggerPriceOffset);
}

void CKR_AutoMonitorDlg::OnOK() {
  CString text;
  m_edThreshold.GetWindowText(text);
  krbuilder::AutoMonitorSettings& s = KR_AutoMonitorSettings();
  double value = 0;
  if (!krbuilder::MonitorThresholdOf(static_cast<LPCSTR>(text), s.MonitorCompare, &value)) {
    m_stMessage.SetText(krbuilder::kThresholdEmpty);
    return;  // stays open
  }
  s.MonitorThreshold = value;
  m_stMessage.SetText("");
  CKR_DialogExt::OnOK();
}

BOOL CKR_AutoMonitorDlg::PreTranslateMessage(MSG* pMsg) {
  // A key other than Tab and Escape never reaches the lists (their typing would pick entries by letter).
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_TAB && pMsg->wParam != VK_ESCAPE) {
    const HWND h = pMsg->hwnd;
    for (CKRComboBox* cb : {&m_cbIndicator, &m_cbCompare, &m_cbPrice, &m_cbOffset})
      if (cb->m_hWnd && (h == cb->m_hWnd || ::IsChild(cb->m_hWnd, h))) return TRUE;
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

HBRUSH CKR_AutoMonitorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);  // the plain window colours, not the frame's
}
