// The builder's in-place editors and its forms of the shared edit, button and tab controls.
#include <algorithm>

#include "KrComboBuilderWidgets.h"

// ---- quantity editor --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNumberEdit, CInPlaceEdit)
ON_WM_CHAR()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CNumberEdit::CNumberEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                         CString sInitText, UINT nFirstChar)
    : CInPlaceEdit(pParent, rect, dwStyle, nID, nRow, nColumn, sInitText, nFirstChar) {
  m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
  if (m_hWnd) SendMessage(EM_LIMITTEXT, 3, 0);
}

CNumberEdit::~CNumberEdit() {}

// A character the quantity never takes (not a digit) is said under the field; the editor's own keys pass.
void CNumberEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar >= 0x20 && nChar != 0x7F && (nChar < '0' || nChar > '9')) {
    KrRefuseKey(m_hWnd, "只能输入数字");
    return;
  }
  if (nChar >= '0' && nChar <= '9') {
    const std::string full = KrEditLimitRefusal(m_hWnd, nChar);
    if (!full.empty()) {
      KrRefuseKey(m_hWnd, full);
      return;
    }
  }
  CInPlaceEdit::OnChar(nChar, nRepCnt, nFlags);
}

// Shift+Insert pastes through WM_PASTE too, so it meets the same check.
void CNumberEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
    SendMessage(WM_PASTE);
    return;
  }
  CInPlaceEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// A paste goes in whole or not at all, under the numeric edit's rules for whole numbers and the three
// characters of the cell: "1000" is refused with the edits' beep, never cut to "100".
LRESULT CNumberEdit::OnPaste(WPARAM, LPARAM) {
  KrNumEditRules rules;
  rules.nSet = KR_NUMEDIT_ORDER;
  if (KrNumEditPasteInto(m_hWnd, rules) < 0) {
    ++m_nRefusals;
    ::MessageBeep(MB_OK);
  }
  return 0;
}

HBRUSH CNumberEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  return (HBRUSH)m_brWhite.m_hObject;
}

// ---- price editor -----------------------------------------------------------------------------------------

namespace krbuilder {

BEGIN_MESSAGE_MAP(CPriceEdit, CInPlaceEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_CTLCOLOR_REFLECT()
ON_EN_CHANGE_REFLECT(OnTextChanged)
ON_WM_NCPAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The grid's editor is opened as by a click (text set, focus taken, caret at the end); the first character
// is then handled the builder's way.
CPriceEdit::CPriceEdit(CRect& rect, CWnd* pParent, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                       CString sInitText, UINT nFirstChar)
    : CInPlaceEdit(pParent, rect, dwStyle, nID, nRow, nColumn, sInitText, VK_LBUTTON),
      m_nDecimals(kPriceDecDigits),
      m_nIntDigits(kPriceIntDigits) {
  if (!m_hWnd) return;
  const FirstChar first = PriceEditFirstChar(nFirstChar);
  m_bExitOnArrows = first.exitOnArrows;
  SendMessage(EM_LIMITTEXT, 10, 0);
  if (first.selectAll)
    SetSel(0, -1);
  else
    SetSel(sInitText.GetLength(), sInitText.GetLength());
  SendMessage(EM_SCROLLCARET, 0, 0);
  if (first.postChar) PostMessage(first.imeChar ? WM_IME_CHAR : WM_CHAR, nFirstChar, 1);
  m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CPriceEdit::~CPriceEdit() {}

BOOL CPriceEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_SYSCHAR) return TRUE;
  return CInPlaceEdit::PreTranslateMessage(pMsg);
}

void CPriceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE || nChar == VK_TAB || nChar == VK_RETURN) {
    CInPlaceEdit::OnChar(nChar, nRepCnt, nFlags);  // Escape restores the text; all three end the edit
    return;
  }
  if (nChar == 0x16) {  // Ctrl+V
    SendMessage(WM_PASTE);
    return;
  }
  CString text;
  GetWindowText(text);
  int start = 0, end = 0;
  GetSel(start, end);
  if (!PriceEditAccepts(std::string((LPCSTR)text), start, end, nChar, m_nIntDigits, m_nDecimals)) {
    if (nChar < 0x20) return;
    // Said under the field, by the shell's decimal rules at the editor's digits.
    KrNumEditRules rules;
    rules.bDecimal = TRUE;
    rules.nIntDigits = m_nIntDigits;
    rules.nDecDigits = m_nDecimals;
    KrRefuseKey(m_hWnd, KrNumEditRefusalReason(std::string((LPCSTR)text), start, end, static_cast<unsigned char>(nChar), rules));
    return;
  }
  CInPlaceEdit::OnChar(nChar, nRepCnt, nFlags);  // typed, then widened to the text
}

// Shift+Insert pastes through WM_PASTE too, so it meets the same check.
void CPriceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
    SendMessage(WM_PASTE);
    return;
  }
  CInPlaceEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// A paste goes in whole or not at all, held character by character to the filter typing meets (the shell's
// decimal rules at the editor's digits are that filter) and to the ten characters of the editor: "0.23456"
// is refused with the edits' beep, never kept to be refused only when the leg is ordered.
LRESULT CPriceEdit::OnPaste(WPARAM, LPARAM) {
  KrNumEditRules rules;
  rules.bDecimal = TRUE;
  rules.nIntDigits = m_nIntDigits;
  rules.nDecDigits = m_nDecimals;
  rules.nSet = KR_NUMEDIT_SHELL;
  if (KrNumEditPasteInto(m_hWnd, rules) < 0) {
    ++m_nRefusals;
    ::MessageBeep(MB_OK);
  }
  return 0;
}

HBRUSH CPriceEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  return (HBRUSH)m_brWhite.m_hObject;
}

void CPriceEdit::OnTextChanged() { Invalidate(TRUE); }

// ---- kind button ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PngButton, ::PngButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

PngButton::PngButton() : m_nKind(-1), m_pExplain(nullptr) {
  m_bFill = TRUE;
  m_crFill = RGB(182, 182, 182);
  m_nTextForm = KR_PNGTEXT_SONG13;
  m_nDrawState = 1;
}

void PngButton::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    m_bTracking = ::TrackMouseEvent(&tme);
  }
  if (m_pExplain && m_pExplain->m_hWnd && !m_bHover) {
    m_pExplain->m_nKind = m_nKind;
    CRect rc;
    GetWindowRect(&rc);
    CWnd* parent = GetParent();
    if (parent) {
      parent->ScreenToClient(&rc);
      m_pExplain->ShowExplain(parent, rc);
    }
  }
  ::PngButton::OnMouseMove(nFlags, point);
}

void PngButton::HidePanel() {
  if (m_pExplain && m_pExplain->m_hWnd) m_pExplain->HideExplain();
}

LRESULT PngButton::OnMouseLeave(WPARAM w, LPARAM l) {
  HidePanel();
  ::PngButton::OnMouseLeave(w, l);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}

void PngButton::OnLButtonDown(UINT nFlags, CPoint point) {
  HidePanel();
  ::PngButton::OnLButtonDown(nFlags, point);
}

// ---- trade button -----------------------------------------------------------------------------------------

void SetBuilderLook(CButton_Ext& button) {
  button.m_bBold = TRUE;
  button.m_nCaptionWeight = FW_BOLD;
}

// ---- left-tabbed strip ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCoolTabCtrl, ::CCoolTabCtrl)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CCoolTabCtrl::CCoolTabCtrl() {}

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent, UINT nID) {
  return ::CCoolTabCtrl::Create(rc, pParent, nID, KR_TAB_LEFT);
}

int CCoolTabCtrl::OnCreate(LPCREATESTRUCTA cs) {
  if (::CCoolTabCtrl::OnCreate(cs) == -1) return -1;
  LOGFONTA lf = {};
  lf.lfHeight = -14;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  lstrcpynA(lf.lfFaceName, "宋体", LF_FACESIZE);
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&lf);
  SendMessage(WM_SETFONT, (WPARAM)m_font.GetSafeHandle(), TRUE);
  lf.lfWeight = FW_BOLD;
  m_fontTab.CreateFontIndirect(&lf);
  return 0;
}

void CCoolTabCtrl::CalcItemRects() {
  if (m_items.empty() || m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const RECT area = KrSideTabPageArea(client, m_nStyle);
  CDC* dc = GetDC();
  CFont* oldFont = m_fontTab.GetSafeHandle() ? dc->SelectObject(&m_fontTab) : nullptr;
  std::vector<int> widths;
  std::vector<bool> icons;
  for (Item* p : m_items) {
    widths.push_back(dc->GetTextExtent(p->strCaption).cx);
    icons.push_back(p->hIcon != nullptr);
    if (p->pPage && p->pPage->m_hWnd) p->pPage->MoveWindow(&area, TRUE);
  }
  if (oldFont) dc->SelectObject(oldFont);
  ReleaseDC(dc);
  const std::vector<RECT> rects = KrSideTabRects(widths, icons, client, m_nStyle);
  for (size_t i = 0; i < m_items.size() && i < rects.size(); ++i) m_items[i]->rc = rects[i];
}

void CCoolTabCtrl::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(208, 206, 207));
  CFont* oldFont = dc.SelectObject(&m_fontTab);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetPageCount(); ++i) DrawPageItem(dc, m_items[i], i == m_nActive, i);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void CCoolTabCtrl::DrawPageItem(CDC& dc, Item* p, BOOL bActive, int) {
  const CRect r(p->rc);
  if (r.IsRectEmpty()) return;
  {
    KrComboImage image(bActive ? KR_COMBO_IMAGE_TAB_ACTIVE : KR_COMBO_IMAGE_TAB_INACTIVE);
    if (image.Get()) {
      Gdiplus::Graphics g(dc.GetSafeHdc());
      g.DrawImage(image.Get(), Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
    }
  }
  dc.SetTextColor(bActive ? RGB(0, 0, 0) : RGB(255, 255, 255));
  // Wrapped inside the tab from 3 pixels in, centred both ways.
  CRect text(r.left + 3, r.top, r.right, r.bottom);
  CRect measure = text;
  dc.DrawText(p->strCaption, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  const int down = std::max(0, (text.Height() - measure.Height()) / 2);
  text.top += down;
  dc.DrawText(p->strCaption, &text, DT_CENTER | DT_WORDBREAK);
}

}  // namespace krbuilder

// ---- order box price edit ---------------------------------------------------------------------------------

CPriceEditExt::CPriceEditExt() {
  m_nRuleSet = KR_NUMEDIT_BUILDER;
  m_bDecimal = FALSE;
  m_nIntDigits = 4;
  m_nDecDigits = 3;
  m_bGrouping = FALSE;
  m_bNegative = TRUE;
}
