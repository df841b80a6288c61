// The small calculator page's code (KrQuickCalc.h).
#include "KrQuickCalc.h"

CKrQuickCalcPage::CKrQuickCalcPage(CWnd* pParent) : CDialogEx(1090, pParent) {
}

void CKrQuickCalcPage::GetMarketAccountInfo() {
  if (!KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone))
    return;
  // Remembered so that a new lookup ending on the same handle keeps the fetched rows; going from 5
  // to -1 or to 7 drops them.
  const int oldOption = m_optionServer;
  m_optionServer = m_stockServer = -1;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) != 0) list = nullptr;
  for (int i = 0; list && i < count; ++i) {
    // The first entry of each type wins, as the member is no longer -1 for later ones.
    if (list[i].nType == 10213 && m_optionServer == -1) m_optionServer = list[i].nHandle;
    if (list[i].nType == 10211 && m_stockServer == -1) m_stockServer = list[i].nHandle;
  }
  delete[] list;
  if (m_optionServer != oldOption) {
    m_basic.clear();
    m_codes.clear();
    m_haveCodes = false;
  }
}

void CKrQuickCalcPage::FetchBasicInfo() {
  // Rows are fetched once per option server; a failed or empty reply leaves m_basic empty, so the
  // next call asks again.
  if (m_optionServer == -1 || !m_basic.empty()) return;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_optionServer, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0 && rows &&
      count > 0)
    m_basic.assign(reinterpret_cast<KRMD_struOptionBasicInfo*>(rows),
                   reinterpret_cast<KRMD_struOptionBasicInfo*>(rows) + count);
  delete[] rows;
}

void CKrQuickCalcPage::OnBtnSelect() {
  // The lookup must come first: it may clear m_basic, which FetchBasicInfo then refills from the
  // server just found.
  GetMarketAccountInfo();
  FetchBasicInfo();
  if (m_nSubscribedOn != m_stockServer) {
    m_nSubscribedOn = m_stockServer;  // the underlyings' quotes are asked again of a new server
  }
  m_picked.push_back(m_current);
  const int at = m_combo.AddString(m_current.code);
  m_combo.SetCurSel(at);
  ++m_count;
}

BOOL CKrQuickCalcHost::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_page.Create(1090, this);
  m_page.ShowWindow(SW_SHOW);
  return TRUE;
}
