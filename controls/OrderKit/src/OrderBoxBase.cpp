// The order boxes' shared part (KrOrderEntry.h): the shared controls and the entry's controls taken from them,
// the events handed to the entry, the keys, the timers of 0202 and of the reference data's retry, and the looks.
#include <algorithm>

#include "KrDialogExt.h"
#include "KrOrderEntry.h"
#include "KrWindowKeys.h"

// Holds the controls the order boxes have in common and turns what happens to them into calls on
// the order entry returned by Entry(). Commands and spin notifications go through the message maps
// first and are then matched against the control ids in m_ids, which differ from box to box.
// Market and trade answers arrive as window messages and are passed on with their heads. Style
// flags decide whether typed texts are followed and whether F12 is left to others, and two timers
// repeat the quantity request and the loading of missing reference data.
IMPLEMENT_DYNAMIC(CKR_OrderBoxBase, CDialog)

BEGIN_MESSAGE_MAP(CKR_OrderBoxBase, CDialog)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CKR_OrderBoxBase::CKR_OrderBoxBase(UINT idd, CWnd* pParent, const KR_OrderBoxIds& ids, int style,
                                   const int* blackIds, size_t blackCount)
    : CDialog(idd, pParent),
      m_hBoard(nullptr),
      m_pPrice(&m_price),
      m_qty(KR_NUMEDIT_ORDER),
      m_ids(ids),
      m_nStyle(style),
      m_pBlackIds(blackIds),
      m_nBlackIds(blackCount) {}

void CKR_OrderBoxBase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  const struct {
    int id;
    CWnd* control;
  } kShared[] = {
      {m_ids.code, &m_code},           {m_ids.change, &m_change},         {m_ids.name, &m_name},
      {m_ids.phase, &m_phase},         {m_ids.open, &m_open},             {m_ids.close, &m_close},
      {m_ids.automatic, &m_auto},      {m_ids.covered, &m_covered},       {m_ids.split, &m_split},
      {m_ids.priceType, &m_priceType}, {m_ids.price, m_pPrice},           {m_ids.priceSpin, &m_priceSpin},
      {m_ids.quantity, &m_qty},        {m_ids.quantitySpin, &m_qtySpin},  {m_ids.valueLabel, &m_valueLabel},
      {m_ids.value, &m_value},         {m_ids.buy, &m_buy},               {m_ids.sell, &m_sell},
      {m_ids.codeLabel, &m_codeLabel}, {m_ids.nameLabel, &m_nameLabel},   {m_ids.kindLabel, &m_kindLabel},
      {m_ids.priceLabel, &m_priceLabel}, {m_ids.quantityLabel, &m_qtyLabel},
  };
  // An id of 0 marks a control this box does not have; its member is then never attached to a
  // window.
  for (const auto& c : kShared)
    if (c.id) DDX_Control(pDX, c.id, *c.control);
}

BOOL CKR_OrderBoxBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The message maps come first, so a handler that a derived box maps for the same control wins
  // over the shared routing. Only commands from a control carry a window handle in lParam; menu
  // and accelerator commands have 0 there and are not routed.
  if (CDialog::OnCommand(wParam, lParam)) return TRUE;
  return lParam && RouteCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

bool CKR_OrderBoxBase::RouteCommand(int id, int code) {
  if (code == BN_CLICKED) {
    const struct {
      int id;
      void (CKR_OrderBoxBase::*handler)();
    } kClicks[] = {{m_ids.buy, &CKR_OrderBoxBase::OnBuy},   {m_ids.sell, &CKR_OrderBoxBase::OnSell},
                   {m_ids.open, &CKR_OrderBoxBase::OnOpen}, {m_ids.close, &CKR_OrderBoxBase::OnClose},
                   {m_ids.automatic, &CKR_OrderBoxBase::OnAuto}, {m_ids.covered, &CKR_OrderBoxBase::OnCovered}};
    // The ids are known only at run time, so this table does the work of static message map
    // entries. The handlers are called on this object, and the first matching id ends the search.
    for (const auto& c : kClicks)
      if (id == c.id) {
        (this->*c.handler)();
        return true;
      }
    return false;
  }
  if (code == CBN_SELCHANGE && id == m_ids.priceType) {
    OnPriceTypeChange();
    return true;
  }
  // Boxes without kFollowTexts get false here, and OnCommand then reports the change as not
  // handled.
  if (code == EN_CHANGE && (m_nStyle & kFollowTexts) && (id == m_ids.code || id == m_ids.price)) {
    if (id == m_ids.code)
      OnCodeChange();
    else
      OnPriceChange();
    return true;
  }
  return false;
}

BOOL CKR_OrderBoxBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr || hdr->code != UDN_DELTAPOS) return FALSE;
  if (int(hdr->idFrom) == m_ids.priceSpin) {
    OnPriceSpin(hdr, pResult);
    return TRUE;
  }
  if (int(hdr->idFrom) == m_ids.quantitySpin) {
    OnQuantitySpin(hdr, pResult);
    return TRUE;
  }
  return FALSE;
}

BOOL CKR_OrderBoxBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    // Left to the dialog, Escape would become IDCANCEL and close the box.
    if (pMsg->wParam == VK_ESCAPE) return TRUE;
    // FALSE skips the dialog's own key handling, and the key goes on through the normal message
    // loop.
    if ((m_nStyle & kF12ToFrame) && (pMsg->wParam & 0xFF) == VK_F12) return FALSE;
    if (pMsg->wParam == VK_RETURN && pMsg->message == WM_KEYDOWN) {
      CPriceEdit& price = *m_pPrice;
      // While the code box shows its tip or the price box its list, Enter belongs to that popup
      // and must not move the focus.
      if (pMsg->hwnd == m_code.m_hWnd && m_code.GetTipShowState()) return CDialog::PreTranslateMessage(pMsg);
      if (pMsg->hwnd == price.m_hWnd && price.m_nListShown) return CDialog::PreTranslateMessage(pMsg);
      // The field Enter moves to has its whole text selected: what is typed replaces a price kind or the
      // default quantity instead of joining it.
      if (pMsg->hwnd == m_code.m_hWnd) {
        price.SetFocus();
        price.SetSel(0, -1);
      } else if (pMsg->hwnd == price.m_hWnd) {
        m_qty.SetFocus();
        m_qty.SetSel(0, -1);
      } else if (pMsg->hwnd == m_qty.m_hWnd) {
        OnQuantityEnter();
      }
      // Enter is used up whichever control has the focus; otherwise the dialog would press its
      // default button and could start an order from the code or price field.
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CKR_OrderBoxBase::OnQuantityEnter() {
  // Sent as a press of the order button, so Enter in the quantity takes the same IDOK path to OnOK
  // as a click does.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)m_order.m_hWnd);
}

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
  c.price = m_pPrice;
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
  // The phase text is red, the ids listed by the derived box are black, and both then get a
  // transparent background on m_brBack. Any other control leaves with the base class's brush.
  if (id == m_ids.phase)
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
  // LineTo stops short of its end point, and the right-hand line is drawn two pixels inside the
  // client edge. Only the top and right borders are drawn.
  mem->MoveTo(rc.left, rc.top);
  mem->LineTo(rc.right - 2, rc.top);
  mem->MoveTo(rc.right - 2, rc.top);
  mem->LineTo(rc.right - 2, rc.bottom);
  // The pen is destroyed before the memory DC, so it must be selected out first.
  mem->SelectObject(old);
}

void CKR_OrderBoxBase::OnDestroy() {
  KillTimer(kTimer0202);
  KillTimer(kTimerReference);
  CDialog::OnDestroy();
}

// The base OnOK is not called, since it would close the box; an order is started on the side
// chosen last and the box stays open.
void CKR_OrderBoxBase::OnOK() { Entry().StartOrder(Entry().Side()); }

// wParam carries the address of the answer's head, which the entry copies before it reads it.
LRESULT CKR_OrderBoxBase::OnMarketAnswer(WPARAM wParam, LPARAM) {
  return Entry().OnMarketAnswer(reinterpret_cast<const __KR_AnsHead_Normal*>(wParam));
}

LRESULT CKR_OrderBoxBase::OnTradeAnswer(WPARAM wParam, LPARAM) {
  return Entry().OnTradeAnswer(reinterpret_cast<const __KR_AnsHead_Normal*>(wParam));
}

void CKR_OrderBoxBase::OnBuy() { Entry().OnSide(KR_OPT_TRADE_BUY); }
void CKR_OrderBoxBase::OnSell() { Entry().OnSide(KR_OPT_TRADE_SELL); }
void CKR_OrderBoxBase::OnOpen() {
  // The entry is told only when the button really ended up checked, while AfterOrderMode runs in
  // either case.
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
  // Covered is an on/off box, so both states matter and the entry reads the check itself.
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
  // A hidden box asks for nothing, but its timers keep running, so the work resumes at the first
  // tick after it is shown again.
  if (!IsWindowVisible()) return;
  if (nIDEvent == kTimer0202) {
    Entry().ReqOptionAns0202();
  } else if (nIDEvent == kTimerReference) {
    // Retrying ends once the contracts, code list, basic information and both option servers are
    // there.
    if (Entry().RetryReferenceData()) KillTimer(kTimerReference);
  }
}
