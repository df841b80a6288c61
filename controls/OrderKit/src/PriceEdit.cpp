// The price edit: the order boxes' numeric edit with the price-level list under it. See KrOrderKit.h.
#include "KrOrderKit.h"

namespace {
// The list opens from the edit's bottom edge over its full width; this is its height in pixels.
const int kListHeight = 130;
}

BEGIN_MESSAGE_MAP(CPriceEdit, CNumEdit)
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_KRSEARCH_PICK, OnSearchPick)
ON_MESSAGE(WM_KRDROP_CLOSED, OnDropClosed)
END_MESSAGE_MAP()

CPriceEdit::CPriceEdit() : CNumEdit(KR_NUMEDIT_ORDER), m_nListShown(0), m_pDropDown(nullptr) {}

CPriceEdit::~CPriceEdit() {
  delete m_pDropDown;
}

BOOL CPriceEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CNumEdit::Create(dwStyle, rect, pParentWnd, nID);
}

// Needs the edit's own window first, because the list is created against it. A repeated call keeps
// the existing list object and only asks it to create its window again.
BOOL CPriceEdit::CreatePriceList() {
  if (m_hWnd == nullptr) return FALSE;
  if (m_pDropDown == nullptr) m_pDropDown = new CKR_DropDownWnd(KR_SEARCH_PRICE);
  return m_pDropDown->CreateDropDown(this);
}

// Leaves focus and selection alone, so a caller that wants the caret back in the edit sets both
// afterwards.
void CPriceEdit::HideList() {
  if (m_pDropDown) m_pDropDown->HideDropDown();
  m_nListShown = 0;
}

void CPriceEdit::CloseDropDown() {
  // Without this test a call with no list open would pull the focus into the edit.
  if (!m_nListShown) return;
  HideList();
  SetFocus();
  SetSel(0, 0);
  SendMessage(EM_SCROLLCARET, 0, 0);
}

void CPriceEdit::OnLButtonDown(UINT, CPoint) {
  Default();  // the caret goes where the user clicked
  if (m_pDropDown == nullptr) return;
  CRect rc;
  GetWindowRect(&rc);
  m_pDropDown->ShowDropDown(CRect(rc.left, rc.bottom, rc.right, rc.bottom + kListHeight), this);
  m_nListShown = 1;
}

BOOL CPriceEdit::PreTranslateMessage(MSG* pMsg) {
  if (m_nListShown && pMsg->hwnd == m_hWnd) {
    if (pMsg->message == WM_LBUTTONDBLCLK) {
      HideList();
      SetFocus();
      // Selects the whole text. Returning TRUE keeps the double click from the edit, which would
      // select only a word.
      SetSel(0, -1);
      SendMessage(EM_SCROLLCARET, 0, 0);
      return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN) {
      switch (pMsg->wParam) {
        case VK_RETURN:  // closes the list only: this Enter sends no order
          HideList();
          SetFocus();
          return TRUE;
        case VK_ESCAPE:
          HideList();
          SetFocus();
          SetSel(0, 0);
          SendMessage(EM_SCROLLCARET, 0, 0);
          return TRUE;
        case VK_DOWN:
          // m_nListShown stays 1 here: OnKillFocus sees the focus go to the list and leaves it
          // open.
          if (m_pDropDown) m_pDropDown->FocusList();
          return TRUE;
      }
    }
  }
  return CNumEdit::PreTranslateMessage(pMsg);
}

void CPriceEdit::OnKillFocus(CWnd* pNewWnd) {
  CNumEdit::OnKillFocus(pNewWnd);
  if (m_pDropDown == nullptr || !m_nListShown) return;
  // A null pNewWnd, as when the focus goes to another program, counts as leaving, so the list is
  // hidden.
  HWND to = pNewWnd ? pNewWnd->m_hWnd : nullptr;
  if (to != nullptr && (to == m_pDropDown->m_hWnd || to == m_pDropDown->GetGrid().m_hWnd)) return;
  HideList();
}

// The list's pick: the name becomes the whole text, which the parent sees as EN_CHANGE.
LRESULT CPriceEdit::OnSearchPick(WPARAM wParam, LPARAM) {
  // A null pick empties the edit. SetWindowText copies the text, so the pointer has to hold only
  // during this message.
  SetWindowText(wParam ? reinterpret_cast<LPCSTR>(wParam) : "");
  return 0;
}

LRESULT CPriceEdit::OnDropClosed(WPARAM, LPARAM) {
  // Once the flag is down, PreTranslateMessage passes Enter, Escape and Down to the base class
  // again.
  m_nListShown = 0;
  return 0;
}
