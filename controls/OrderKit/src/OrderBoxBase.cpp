// The order boxes' shared part (KrOrderEntry.h): the entry's controls taken from the box, the events handed
// to the entry, the timers of 0202 and of the reference data's retry, and the looks.
#include <algorithm>

#include "KrDialogExt.h"
#include "KrOrderEntry.h"
#include "KrWindowKeys.h"

IMPLEMENT_DYNAMIC(CKR_OrderBoxBase, CDialog)

BEGIN_MESSAGE_MAP(CKR_OrderBoxBase, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CKR_OrderBoxBase::CKR_OrderBoxBase(UINT idd, CWnd* pParent, int phaseId, const int* blackIds, size_t blackCount)
    : CDialog(idd, pParent),
      m_hBoard(nullptr),
      m_qty(KR_NUMEDIT_ORDER),
      m_nPhaseId(phaseId),
      m_pBlackIds(blackIds),
      m_nBlackIds(blackCount) {}

KR_OrderEntryControls CKR_OrderBoxBase::EntryControls() {
  KR_OrderEntryControls c;
  c.owner = this;
  c.code = &m_code;
  c.name = &m_name;
  c.phase = &m_phase;
  c.open = &m_open;
  c.close = &m_close;
  c.automatic = &m_auto;
  c.covered = &m_covered;
  c.split = &m_split;
  c.priceType = &m_priceType;
  c.price = &m_price;
  c.priceSpin = &m_priceSpin;
  c.quantity = &m_qty;
  c.valueLabel = &m_valueLabel;
  c.value = &m_value;
  c.buy = &m_buy;
  c.sell = &m_sell;
  return c;
}

HBRUSH CKR_OrderBoxBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (id == m_nPhaseId)
    pDC->SetTextColor(RGB(255, 0, 0));
  else if (std::find(m_pBlackIds, m_pBlackIds + m_nBlackIds, id) != m_pBlackIds + m_nBlackIds)
    pDC->SetTextColor(RGB(0, 0, 0));
  else
    return hbr;
  pDC->SetBkMode(TRANSPARENT);
  return (HBRUSH)m_brBack.GetSafeHandle();
}

void CKR_OrderBoxBase::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect rc;
  GetClientRect(&rc);
  mem->FillSolidRect(&rc, RGB(235, 235, 235));
  CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
  CPen* old = mem->SelectObject(&pen);
  mem->MoveTo(rc.left, rc.top);
  mem->LineTo(rc.right - 2, rc.top);
  mem->MoveTo(rc.right - 2, rc.top);
  mem->LineTo(rc.right - 2, rc.bottom);
  mem->SelectObject(old);
}

void CKR_OrderBoxBase::OnDestroy() {
  KillTimer(kTimer0202);
  KillTimer(kTimerReference);
  CDialog::OnDestroy();
}

void CKR_OrderBoxBase::OnOK() { Entry().StartOrder(Entry().Side()); }

LRESULT CKR_OrderBoxBase::OnMarketAnswer(WPARAM wParam, LPARAM) {
  return Entry().OnMarketAnswer(reinterpret_cast<const __KR_AnsHead_Normal*>(wParam));
}

LRESULT CKR_OrderBoxBase::OnTradeAnswer(WPARAM wParam, LPARAM) {
  return Entry().OnTradeAnswer(reinterpret_cast<const __KR_AnsHead_Normal*>(wParam));
}

void CKR_OrderBoxBase::OnBuy() { Entry().OnSide(KR_OPT_TRADE_BUY); }
void CKR_OrderBoxBase::OnSell() { Entry().OnSide(KR_OPT_TRADE_SELL); }
void CKR_OrderBoxBase::OnOpen() {
  if (m_open.GetCheck() == BST_CHECKED) Entry().OnOpen();
  AfterOrderMode();
}
void CKR_OrderBoxBase::OnClose() {
  if (m_close.GetCheck() == BST_CHECKED) Entry().OnClose();
  AfterOrderMode();
}
void CKR_OrderBoxBase::OnAuto() {
  if (m_auto.GetCheck() == BST_CHECKED) Entry().OnAuto();
  AfterOrderMode();
}
void CKR_OrderBoxBase::OnCovered() {
  Entry().OnCovered();
  AfterOrderMode();
}
void CKR_OrderBoxBase::OnPriceTypeChange() { Entry().OnPriceTypeChanged(); }
void CKR_OrderBoxBase::OnCodeChange() { Entry().OnCodeTextChanged(); }
void CKR_OrderBoxBase::OnPriceChange() { Entry().UpdateButtonPrices(); }

void CKR_OrderBoxBase::OnPriceSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  Entry().OnPriceSpin(reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
  *pResult = 1;  // the control's own position stays
}

void CKR_OrderBoxBase::OnQuantitySpin(NMHDR* pNMHDR, LRESULT* pResult) {
  Entry().OnQuantitySpin(reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
  *pResult = 1;
}

void CKR_OrderBoxBase::OnTimer(UINT_PTR nIDEvent) {
  if (!IsWindowVisible()) return;
  if (nIDEvent == kTimer0202) {
    Entry().ReqOptionAns0202();
  } else if (nIDEvent == kTimerReference) {
    if (Entry().RetryReferenceData()) KillTimer(kTimerReference);
  }
}
