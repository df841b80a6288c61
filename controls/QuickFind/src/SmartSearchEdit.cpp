// QuickFind: the code-search edit CKR_SmartSearchEdit. See KrQuickFind.h.
#include <string.h>

#include "KrAfxPlace.h"
#include "KrQuickFind.h"

namespace {
// Set when any search edit loses the focus; the next left click into one of them only selects all.
int g_selectAllOnClick = 0;
const int kDropWidth = 265, kDropHeight = 197, kDropExtra = 200;
}  // namespace

IMPLEMENT_DYNAMIC(CKR_SmartSearchEdit, CEdit)

BEGIN_MESSAGE_MAP(CKR_SmartSearchEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnEditChanged)
ON_WM_KILLFOCUS()
ON_WM_WINDOWPOSCHANGED()
ON_WM_CREATE()
ON_WM_MOVING()
END_MESSAGE_MAP()

CKR_SmartSearchEdit::CKR_SmartSearchEdit()
    : m_nShown(0), m_pDrop(nullptr), m_rcDrop(), m_nMarketType(0), m_nChange(0) {}

CKR_SmartSearchEdit::~CKR_SmartSearchEdit() {
  delete m_pDrop;
}

int CKR_SmartSearchEdit::GetSelectAllOnClick() {
  return g_selectAllOnClick;
}

BOOL CKR_SmartSearchEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CEdit::Create(dwStyle, rect, pParentWnd, nID);
}

int CKR_SmartSearchEdit::OnCreate(LPCREATESTRUCTA lpcs) {
  return CEdit::OnCreate(lpcs) == -1 ? -1 : 0;
}
void CKR_SmartSearchEdit::OnWindowPosChanged(WINDOWPOS* p) {
  CEdit::OnWindowPosChanged(p);
}
void CKR_SmartSearchEdit::OnMoving(UINT fwSide, LPRECT pRect) {
  CEdit::OnMoving(fwSide, pRect);
}

int CKR_SmartSearchEdit::OnCreate_Drop(int kind) {
  if (m_pDrop) return 0;  // once per edit
  m_pDrop = new CKR_DropDownWnd(kind);
  m_pDrop->CreateDropDown(this);
  return 0;
}

void CKR_SmartSearchEdit::SetEditText(CString text, int change) {
  m_nChange = change;
  SetWindowText(text);
}

void CKR_SmartSearchEdit::Notify(const CString& code, int market) {
  CWnd* parent = GetParent();
  if (parent) parent->SendMessage(WM_KRSEARCH_PICK, (WPARAM)(LPCSTR)code, (LPARAM)market);
}

CRect CKR_SmartSearchEdit::DropRect(int right, int height) const {
  CRect rc;
  GetWindowRect(&rc);
  CRect drop(rc.left, rc.bottom, right, rc.bottom + height);
  // Where the work area ends under the edit, the list opens above it so the edit stays uncovered.
  const CRect area = AfxWorkAreaFor(rc);
  if (drop.bottom > area.bottom && rc.top - height >= area.top) drop = CRect(rc.left, rc.top - height, right, rc.top);
  return AfxKeepOnWorkArea(drop);
}

void CKR_SmartSearchEdit::PlaceDrop(int right) {
  m_rcDrop = DropRect(right, kDropHeight);
  m_pDrop->ShowDropDown(m_rcDrop, this, m_strText);
}

BOOL CKR_SmartSearchEdit::OnEditChanged() {
  if (m_nChange == -1) {
    m_nChange = 0;
    return TRUE;
  }
  if (OwnerList()) return OwnerListChanged();
  m_strWaiting.Empty();
  GetWindowText(m_strText);
  int len = m_strText.GetLength();
  if (m_pDrop && len == 6 && (m_pDrop->GetKind() & KR_SEARCH_STOCK)) {
    Notify(m_strText, m_nMarketType);
    return FALSE;
  }
  if (len != 0 && len != 8) {
    if (m_pDrop) {
      CRect rc;
      GetWindowRect(&rc);
      PlaceDrop(rc.left + kDropWidth);
    }
    m_nShown = 1;
    return FALSE;
  }
  if (m_nShown) {
    if (m_pDrop) m_pDrop->HideDropDown();
    m_nShown = 0;
  }
  if (len == 0) return FALSE;
  if (m_nChange != 0) {
    Notify(m_strText, m_nMarketType);
    return FALSE;
  }
  if (m_pDrop && !m_pDrop->HasTables()) {
    m_pDrop->FilterCodes(m_strText);  // takes what the layer has now
    if (!m_pDrop->HasTables() && m_pDrop->HasServer()) {
      // The market server is there but its code list is not yet: the code waits for it (the list's timer)
      // instead of going out with no market.
      m_strWaiting = m_strText;
      return FALSE;
    }
  }
  PickCompleted();
  return FALSE;
}

void CKR_SmartSearchEdit::TakeWaitingPick() {
  if (m_strWaiting.IsEmpty() || !m_pDrop || !m_pDrop->HasTables()) return;
  CString text;
  GetWindowText(text);
  const bool same = text == m_strWaiting;
  m_strWaiting.Empty();
  if (!same) return;
  m_strText = text;
  const HWND focus = ::GetFocus();
  PickCompleted();
  if (focus == m_hWnd) return;
  // The trader went on while the code waited (an Enter moved to the next field): the code is handed over all
  // the same, but the focus stays where the trader put it and no list is left open under a box left behind.
  if (m_nShown && m_pDrop) m_pDrop->HideDropDown();
  m_nShown = 0;
  if (focus && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

// A completed option code: the list shows its rows, and one matching row (or none) picks by itself.
void CKR_SmartSearchEdit::PickCompleted() {
  if (m_pDrop) {
    SetTipWndShow();
    if (m_pDrop->GetGrid().GetRowCount() <= 2) {
      // Without a matching code the market is unknown: -1.
      int market = m_pDrop->GetRowCount() > 0 ? m_pDrop->GetRows()[0].nMarket : -1;
      CString text = m_strText;
      Notify(text, market);
      SetTipWndHide();
      m_nMarketType = 0;
    }
  }
}

void CKR_SmartSearchEdit::SetTipWndShow() {
  if (m_nShown) return;
  if (m_pDrop) {
    CRect rc;
    GetWindowRect(&rc);
    PlaceDrop(rc.right + kDropExtra);
  }
  m_nShown = 1;
}

void CKR_SmartSearchEdit::SetTipWndHide() {
  if (!m_nShown) return;
  if (m_pDrop) m_pDrop->HideDropDown();
  m_nShown = 0;
  SetFocus();
  int end = m_strText.GetLength();
  SetSel(end, end);
  SetSel(0, -1);
}

BOOL CKR_SmartSearchEdit::PreTranslateMessage(MSG* pMsg) {
  if (OwnerList()) return OwnerListKey(pMsg) ? TRUE : CEdit::PreTranslateMessage(pMsg);
  if (pMsg->message == WM_LBUTTONDBLCLK && m_nShown) {
    if (m_pDrop) SetTipWndHide();
    m_nShown = 0;
    SetFocus();
    SetSel(0, -1);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN) {
    switch (pMsg->wParam) {
      case VK_RETURN:
        if (m_nShown && m_pDrop) {
          m_pDrop->PreTranslateMessage(pMsg);
          m_nShown = 0;
          SetFocus();
          return TRUE;
        }
        SetFocus();
        return CEdit::PreTranslateMessage(pMsg);
      case VK_ESCAPE:
        if (m_nShown) {
          SetTipWndHide();
          m_nShown = 0;
          SetFocus();
          int end = m_strText.GetLength();
          SetSel(end, end);
        }
        return CEdit::PreTranslateMessage(pMsg);
      case VK_UP:
      case VK_DOWN:
        if (m_nShown && m_pDrop) m_pDrop->PreTranslateMessage(pMsg);
        return CEdit::PreTranslateMessage(pMsg);
    }
  }
  if (pMsg->message == WM_LBUTTONDOWN && g_selectAllOnClick) {
    SetFocus();
    SetSel(0, -1);
    g_selectAllOnClick = 0;
    return TRUE;
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CKR_SmartSearchEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  if (OwnerList()) {
    OwnerListKillFocus(pNewWnd);
    return;
  }
  g_selectAllOnClick = 1;
  if (!m_pDrop || !m_nShown) return;
  HWND to = pNewWnd ? pNewWnd->m_hWnd : nullptr;
  if (to && (to == m_pDrop->GetGrid().m_hWnd || to == m_pDrop->m_hWnd)) return;
  // A press into the list takes the focus from the edit: the list keeps it. The pointer merely resting over
  // the list (the button up) is no click, and the list closes like for any other focus change.
  POINT pt;
  ::GetCursorPos(&pt);
  if ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) && ::PtInRect(&m_rcDrop, pt)) {
    m_pDrop->SetFocus();  // the user is clicking into the list
    return;
  }
  // The focus went elsewhere: close the list and leave the focus where the user put it.
  m_pDrop->HideDropDown();
  m_nShown = 0;
}

// ---- the owner-list kind ------------------------------------------------------------------------------------

namespace {
const int kOwnerListExtra = 130, kOwnerListHeight = 193;
}  // namespace

// An empty or complete code only hides the list; any other text shows the codes that begin with it under
// the edit. The parent hears of every change (the reflected notice goes on).
BOOL CKR_SmartSearchEdit::OwnerListChanged() {
  GetWindowText(m_strText);
  const int len = m_strText.GetLength();
  if (len == 0 || len == 6) {
    if (m_nShown) {
      m_pDrop->HideDropDown();
      m_nShown = 0;
    }
    return FALSE;
  }
  CRect rc;
  GetWindowRect(&rc);
  m_rcDrop = DropRect(rc.right + kOwnerListExtra, kOwnerListHeight);
  m_pDrop->ShowDropDown(m_rcDrop, GetParent(), m_strText);
  m_nShown = 1;
  return FALSE;
}

BOOL CKR_SmartSearchEdit::OwnerListKey(MSG* pMsg) {
  if (!m_nShown) return FALSE;
  if (pMsg->message == WM_LBUTTONDBLCLK) {
    m_pDrop->HideDropDown();
    SetFocus();
    SetSel(0, -1);
    return TRUE;
  }
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  switch (pMsg->wParam) {
    case VK_RETURN:
      m_pDrop->HideDropDown();
      SetFocus();
      return TRUE;
    case VK_ESCAPE: {
      m_pDrop->HideDropDown();
      SetFocus();
      const int end = GetWindowTextLength();
      SetSel(end, end);
      return TRUE;
    }
    case VK_DOWN:
      // The list may have been hidden by a focus change while the search went on: it comes back first, so
      // the focus never lands in a hidden list.
      if (!m_pDrop->m_hWnd || !m_pDrop->IsWindowVisible()) {
        GetWindowText(m_strText);
        CRect rc;
        GetWindowRect(&rc);
        m_rcDrop = DropRect(rc.right + kOwnerListExtra, kOwnerListHeight);
        m_pDrop->ShowDropDown(m_rcDrop, GetParent(), m_strText);
      }
      m_pDrop->FocusList();
      return TRUE;
    default:
      return FALSE;
  }
}

void CKR_SmartSearchEdit::HideDropDownAndFocus() {
  if (!m_nShown) return;
  if (m_pDrop) m_pDrop->HideDropDown();
  m_nShown = 0;
  SetFocus();
  const int end = GetWindowTextLength();
  SetSel(end, end);
}

// The focus leaving for the list's grid keeps the list; leaving for any other window but the pop-up itself
// hides it. The shown state stays set: the search is still going on, and the edit's keys keep acting on the
// list until the text is emptied or completed, a row is chosen or the list closes itself.
void CKR_SmartSearchEdit::OwnerListKillFocus(CWnd* pNewWnd) {
  const HWND to = pNewWnd ? pNewWnd->m_hWnd : nullptr;
  if (to && to == m_pDrop->GetGrid().m_hWnd) return;
  if (to && to == m_pDrop->m_hWnd) return;
  if (m_nShown) m_pDrop->HideDropDown();
}
