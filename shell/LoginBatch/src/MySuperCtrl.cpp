// The account list of the multi-account login: its own row drawing with one font per list, the
// password column, the editors' input rules and the "删除" menu on the status columns.
#include <winsock2.h>

#include "MultiLoginDlg.h"

namespace {
// Draws the account rows and turns a right click into a delete request for the parent window.
// DrawItem paints a row cell by cell with one font, which is made at the first drawing and kept
// until the window goes. A right click stores its row in m_nClickRow and may open the menu; the
// choice comes back through OnCommand, and OnMsgMenuRespond posts it with that row. The list
// itself deletes nothing.
const COLORREF kCtrlText = RGB(45, 59, 68);
const COLORREF kCtrlOdd = RGB(246, 247, 251);
const COLORREF kSelected = RGB(240, 240, 240);
}  // namespace

BEGIN_MESSAGE_MAP(CMySuperCtrl, CXListCtrl)
ON_WM_RBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMySuperCtrl::CMySuperCtrl()
    : m_nClickRow(-1), m_nFontHeight(12), m_nFontWidth(0), m_bFontPerCell(FALSE), m_hFont(nullptr), m_nFontsCreated(0) {
  SetPasswordColumn(KR_COL_PASSWORD);
}

CMySuperCtrl::~CMySuperCtrl() {
  // The window must go while the object is still a CMySuperCtrl; in the base destructor this
  // class's overrides would no longer be reached. OnDestroy clears m_hFont, so the next line
  // doesn't delete it twice.
  if (m_hWnd) DestroyWindow();
  if (m_hFont) ::DeleteObject(m_hFont);
}

void CMySuperCtrl::OnDestroy() {
  CXListCtrl::OnDestroy();
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hFont = nullptr;
}

// Each call makes a new font that the caller must delete. DrawItem either keeps it in m_hFont or
// deletes it after the cell.
HFONT CMySuperCtrl::CellFont() {
  ++m_nFontsCreated;
  return ::CreateFontA(m_nFontHeight, m_nFontWidth, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "宋体");
}

void CMySuperCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const int row = static_cast<int>(lpDIS->itemID);
  HDC dc = lpDIS->hDC;
  // The row's own data is read once: every query of the list is a window message.
  const Row* r = GetRow(row);
  const BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  const BOOL enabled = r == nullptr || r->enabled;
  // -1 stands for a row without a checkbox in its first cell.
  const int check = r != nullptr && !r->cells.empty() && r->cells[0].kind == KIND_CHECK ? r->cells[0].check : -1;
  const COLORREF rowBk = row % 2 == 0 ? RGB(255, 255, 255) : kCtrlOdd;
  if (!m_bFontPerCell && m_hFont == nullptr) m_hFont = CellFont();
  // The text's vertical place is measured once with the standard GUI font.
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  // This height only places the text: in a cell 22 high with tmHeight 12, it starts (22 - 12) / 2
  // = 5 below the top.
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const int columns = GetColumns();
  CRect label(0, 0, 0, 0);
  if (selected && r != nullptr) GetItemRect(row, &label, LVIR_LABEL);
  for (int c = 0; c < columns; ++c) {
    CRect rc;
    if (!GetSubItemRect(row, c, LVIR_LABEL, rc)) continue;
    CString shown = ShownText(row, c);
    // An empty cell shows its hint (the row's cells were read above).
    if (shown.IsEmpty() && r != nullptr && static_cast<size_t>(c) < r->cells.size()) shown = r->cells[c].hint;
    if (shown.GetLength() > 255) shown = shown.Left(255);
    CRect fill = rc;
    if (c == 0) fill.left -= 2;
    // The fill comes before the text because the text is drawn with a transparent background and
    // would otherwise lie over the old one.
    HBRUSH b = ::CreateSolidBrush(selected ? kSelected : rowBk);
    ::FillRect(dc, &fill, b);
    ::DeleteObject(b);
    if (selected && c > 0) {
      if (r == nullptr) break;
      CRect frame = check == XLC_CHECK_INITIAL ? CRect(14, label.top, 15, label.bottom)
                                               : CRect(label.left, label.top + 18, label.right, label.bottom);
      HBRUSH fb = ::CreateSolidBrush(kSelected);
      ::FrameRect(dc, &frame, fb);
      ::DeleteObject(fb);
    }
    CRect textRc = rc;
    textRc.OffsetRect(0, (rc.Height() - tm.tmHeight) / 2);
    textRc.left += 5;
    COLORREF text = kCtrlText;
    if (r != nullptr && static_cast<size_t>(c) < r->cells.size() && r->cells[c].crText != static_cast<COLORREF>(-1))
      text = r->cells[c].crText;
    // The order sets the priority: in this column the login state overrides the cell's own colour,
    // and the grey of a disabled row below overrides both.
    if (c == KR_COL_INFO) text = shown == KR_MULTI_LOGGED_IN ? kCtrlText : RGB(255, 0, 0);
    if (!enabled) text = ::GetSysColor(COLOR_GRAYTEXT);
    ::SetTextColor(dc, text);
    HFONT font = m_bFontPerCell ? CellFont() : m_hFont;
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::DrawTextA(dc, shown, shown.GetLength(), &textRc, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    ::SelectObject(dc, oldFont);
    if (m_bFontPerCell) ::DeleteObject(font);
    if (c == 0) {
      // Without row data the drawing ends after the first column.
      if (r == nullptr) break;
      if (check >= 0) {
        CRect box(rc.left + 12, rc.top, rc.left + 13, rc.bottom);
        const BOOL focused = selected && ::GetFocus() == m_hWnd;
        DrawCheckbox(CDC::FromHandle(dc), box, check, kCtrlText, focused ? kSelected : rowBk, enabled);
      }
    }
  }
  ::SetBkMode(dc, oldMode);
}

int CMySuperCtrl::GetEditLimit(int, int nSubItem) {
  return KrMultiEditLimit(nSubItem);
}

BOOL CMySuperCtrl::IsEditCharAllowed(int, int nSubItem, UINT nChar) {
  return KrMultiEditChar(nSubItem, nChar);
}

void CMySuperCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  // Runs the left-click handling first, so a right click acts on the row as a left click does
  // before the menu opens.
  CXListCtrl::OnLButtonDown(nFlags, point);
  m_nClickRow = -1;
  LVHITTESTINFO hi = {};
  hi.pt = point;
  SubItemHitTest(&hi);
  if (hi.iItem < 0 || !(hi.flags & LVHT_ONITEM)) return;
  // Stored for a hit in any column, though only the two status columns go on to the menu.
  m_nClickRow = hi.iItem;
  if (hi.iSubItem != KR_COL_LINK && hi.iSubItem != KR_COL_INFO) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, KR_WM_MULTI_DELETE_ROW, "删除");
  CPoint screen = point;
  ClientToScreen(&screen);
  // This list is the menu's owner, so the choice arrives as a command in OnCommand.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

BOOL CMySuperCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // lParam is 0 for a menu command, while a child control sends its window handle; this keeps the
  // editors' notifications out of the menu range.
  if (lParam == 0 && id >= KR_MULTI_MENU_FIRST && id <= KR_MULTI_MENU_LAST) {
    OnMsgMenuRespond(id);
    return TRUE;
  }
  return CXListCtrl::OnCommand(wParam, lParam);
}

void CMySuperCtrl::OnMsgMenuRespond(UINT id) {
  // The menu id itself serves as the message number, so KR_WM_MULTI_DELETE_ROW must stay within
  // the menu range. Posting lets this handler return before the parent acts on the row.
  if (CWnd* parent = GetParent()) parent->PostMessage(id, static_cast<WPARAM>(m_nClickRow), 0);
}
