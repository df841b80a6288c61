// QuickFind: the code list grid CKR_SpecialGridCtrl. See KrQuickFind.h.
#include <string.h>

#include <algorithm>

#include "GridFormat.h"
#include "KrQueryGridCore.h"
#include "KrQuickFind.h"

namespace {
const COLORREF kGridBack = RGB(239, 239, 239);
const COLORREF kHeadBack = RGB(192, 190, 191);

// Zeroing the whole structure first also guarantees the terminator, since strncpy may fill all but
// the last byte of the face name.
void MakeFont(LOGFONTA& lf, const char* face, int height) {
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}
}  // namespace

IMPLEMENT_DYNCREATE(CKR_SpecialGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_SpecialGridCtrl, CKR_GridCtrlExt)
ON_WM_NCCALCSIZE()
ON_NOTIFY_REFLECT(GVN_GETDISPINFO, OnGetDispInfo)
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CKR_SpecialGridCtrl::CKR_SpecialGridCtrl() : m_nPickRow(-1) {}
CKR_SpecialGridCtrl::~CKR_SpecialGridCtrl() {}

// Sets the grid's look through its default cells. The grid lines take the background colour, so no
// lines show between the cells. OnGetDispInfo fills in the same colours and fonts cell by cell, so
// a change here usually has to be made there too.
void CKR_SpecialGridCtrl::InitGridAppearance() {
  SetGridBkColor(kGridBack);
  SetGridLineColor(kGridBack);
  EnableSelection(TRUE);
  SetSingleRowSelection(TRUE);
  LOGFONTA lf;
  if (CGridDefaultCell* fixed = GetDefaultCell(TRUE, FALSE)) {
    fixed->SetBackClr(kHeadBack);
    fixed->SetTextClr(RGB(0, 0, 0));
    MakeFont(lf, "宋体", 14);
    fixed->SetFont(&lf);
  }
  if (CGridDefaultCell* normal = GetDefaultCell(FALSE, FALSE)) {
    normal->SetBackClr(kGridBack);
    normal->SetTextClr(RGB(0, 0, 0));
    normal->SetFormat(DT_CENTER);
    MakeFont(lf, "Arial", 16);
    normal->SetFont(&lf);
  }
}

void CKR_SpecialGridCtrl::PreSubclassWindow() {
  CKR_GridCtrlExt::PreSubclassWindow();
  if (m_hWnd) ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
}

// The cast gives null when the grid sits in some other window or has no parent. Every caller has
// to allow for that; OwnerList and PriceList then answer false.
CKR_DropDownWnd* CKR_SpecialGridCtrl::DropParent() const {
  CWnd* p = GetParent();
  return p ? dynamic_cast<CKR_DropDownWnd*>(p) : nullptr;
}

bool CKR_SpecialGridCtrl::OwnerList() const {
  CKR_DropDownWnd* drop = DropParent();
  return drop && drop->GetKind() == KR_SEARCH_OWNER_STOCK;
}

// The owner-list kind's cells: the query grid's coded texts, its own market names, red only for a buy.
// pText is GridBox's field buffer (KR_GRID_FIELD_MAX + 1 bytes, the field's bytes zero-padded).
int CKR_SpecialGridCtrl::OwnerListItem(KRGRIDCTRL_HEAD* pHead, char* pText, unsigned long& crText) {
  if (!pHead || !pText) return 0;
  // Clamps the head's field size to 0 through KR_GRID_FIELD_MAX, so a negative or oversized nSize
  // can't take the reads below outside the buffer.
  const size_t size = (size_t)std::min(std::max(pHead->nSize, 0), kr::grid::KR_GRID_FIELD_MAX);
  int32_t number = 0;
  // Copies at most four bytes into a zeroed number. A one-byte field holding 1 therefore reads as
  // 1, and a field of size 0 reads as 0.
  memcpy(&number, pText, std::min(size, sizeof number));
  if (pHead->nType == krquery::kGridMarket) {
    if (number == 0 || number == 1) strcpy(pText, number == 0 ? "深A" : "沪A");
    return 0;
  }
  krquery::Cell cell;
  if (!krquery::GridCodedText(pHead->nType, pText, size, cell)) return 0;
  // Writes up to KR_GRID_FIELD_MAX bytes into a buffer one byte longer, so a text of full length
  // is terminated only by the zero already in the last byte.
  strncpy(pText, cell.text.c_str(), kr::grid::KR_GRID_FIELD_MAX);
  // Tests number, which was read before the text replaced the raw field; pText no longer holds the
  // code at this point.
  if (pHead->nType == krquery::kGridBusinessKind && number == 1) crText = RGB(255, 0, 0);
  return 0;
}

bool CKR_SpecialGridCtrl::PriceList() const {
  CKR_DropDownWnd* drop = DropParent();
  return drop && drop->GetKind() == KR_SEARCH_PRICE;
}

void CKR_SpecialGridCtrl::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // The scroll bar styles go before the base class works out the client area, so no room is set
  // aside for them. ModifyStyle without position flags doesn't call SetWindowPos, so this doesn't
  // set off another size calculation from within the handler.
  ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
  CKR_GridCtrlExt::OnNcCalcSize(bCalcValidRects, lpncsp);
}

// Supplies a cell's text and look when the grid asks for it. Fixed rows take their title from the
// column heads; other rows are formatted from the record on each request, so nothing is stored per
// cell.
void CKR_SpecialGridCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  GV_DISPINFO* di = (GV_DISPINFO*)pNMHDR;
  if (!(di->item.mask & GVIF_TEXT)) return;
  int row = di->item.row, col = di->item.col;
  if (row < GetFixedRowCount()) {
    if (col >= GetHeadCount()) return;
    const KRGRIDCTRL_HEAD& h = GetHeads()[col];
    // One byte longer than szTitle and zeroed, so a title that fills its field still ends in a
    // terminator.
    char title[sizeof h.szTitle + 1] = {};
    memcpy(title, h.szTitle, sizeof h.szTitle);
    di->item.strText = title;
    di->item.nFormat = (UINT)h.nShow;
    di->item.crBkClr = kHeadBack;
    di->item.crFgClr = RGB(0, 0, 0);
    di->item.nMargin = 0;
    MakeFont(di->item.lfFont, "宋体", 14);
    *pResult = 0;
    return;
  }
  if (GetRecordCount() <= 0) return;
  const char* rec = GetRecord(row);
  if (rec && col < GetHeadCount()) {
    char text[kr::grid::KR_GRID_TEXT_CAP];
    kr::grid::FormatCell(GetHeads()[col], rec, GetRecordSize(), row, text, sizeof text);
    di->item.strText = text;
  } else {
    // A row without a record, or a column beyond the heads, is drawn empty but keeps the list's
    // colours and font.
    di->item.strText = "";
  }
  di->item.nFormat = DT_CENTER;
  di->item.crFgClr = RGB(0, 0, 0);
  di->item.nMargin = 0;
  di->item.crBkClr = kGridBack;
  MakeFont(di->item.lfFont, "Arial", 16);
  *pResult = 0;
}

int CKR_SpecialGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText,
                                      unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont, unsigned long&) {
  return UpdateOwnerItem(nRow, nCol, strText, crText, crBack, nFormat, pFont);
}

int CKR_SpecialGridCtrl::OnUpdateNormalItemParam(int, int, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                                                 unsigned long&, unsigned int&, LOGFONTA*&) {
  char* records = nullptr;
  int count = 0;
  GetGridData(records, count);
  // Without records there is no field to translate, so the call ends with -1 before pText is
  // looked at.
  if (!records || count < 1) return -1;
  if (OwnerList()) return OwnerListItem(pHead, pText, crText);
  if (pHead && pText && pHead->nType == KR_GRIDTYPE_MARKETNAME) {
    int market;
    // pText is a char buffer with no promised alignment, so the number is copied out instead of
    // being read through an int pointer. It must be read before strcpy writes the name over it.
    memcpy(&market, pText, sizeof market);
    if (const char* name = KR_MarketName(market)) strcpy(pText, name);
  }
  return 0;
}

void CKR_SpecialGridCtrl::MoveHighLight(int step) {
  int fixed = GetFixedRowCount(), rows = GetRowCount(), cur = GetRowHighLight();
  // With nothing but fixed rows there is no row to highlight.
  if (rows <= fixed) return;
  // Moving up wraps round: with one fixed row and five rows in all, row 3 goes to 2 and row 1 goes
  // to 4. With no list row highlighted yet, up starts at the last row and down at the first one
  // below the heading.
  int next;
  if (step < 0)
    next = cur < fixed ? rows - 1 : (cur - 1 < fixed ? rows - 1 : cur - 1);
  else
    next = cur < fixed ? fixed : (cur + 1 <= rows - fixed ? cur + 1 : fixed);
  SetRowHighLight(next);
  if (IsValid(GetTopleftNonFixedCell())) EnsureVisible(next, 0);
}

// Posts the pick instead of sending it, so the grid's own key or mouse handler has returned before
// the pop-up acts on it. m_nPickRow keeps the same row number that travels in wParam, counted with
// the fixed rows.
void CKR_SpecialGridCtrl::Pick(int row) {
  CWnd* parent = GetParent();
  if (!parent) return;
  m_nPickRow = row;
  parent->PostMessage(WM_KRDROP_PICK, (WPARAM)row, 0);
}

BOOL CKR_SpecialGridCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && PriceList()) {
    // The price list: Enter picks the highlighted row on its key-down; Escape and Backspace go to the
    // pop-up, which hands the focus back to the owner.
    CWnd* parent = GetParent();
    if (pMsg->wParam == VK_RETURN && parent) {
      Pick(GetRowHighLight());
      return TRUE;
    }
    if ((pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_BACK) && parent) return parent->PreTranslateMessage(pMsg);
  }
  // Returning TRUE stops the message here, so OnKeyDown doesn't move the highlight a second time
  // for the same key press.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)) {
    MoveHighLight(pMsg->wParam == VK_UP ? -1 : 1);
    return TRUE;
  }
  if ((pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_hWnd &&
      !PriceList())
    Pick(GetRowHighLight());
  return CKR_GridCtrlExt::PreTranslateMessage(pMsg);
}

// The pop-up hands the focus back to its edit on these keys.
void CKR_SpecialGridCtrl::KeyDownToParent(UINT vk) {
  // Calls the pop-up's PreTranslateMessage directly with a made-up key-down, so the key is handled
  // before this returns and never enters the message queue. Only the window, message and key are
  // set; the other members are zero, so the receiver can't rely on them.
  CWnd* parent = GetParent();
  if (!parent) return;
  MSG m;
  memset(&m, 0, sizeof m);
  m.hwnd = parent->m_hWnd;
  m.message = WM_KEYDOWN;
  m.wParam = vk;
  parent->PreTranslateMessage(&m);
}

void CKR_SpecialGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Handles arrow keys that reach the window without passing PreTranslateMessage, such as a
  // key-down delivered by SendMessage.
  if (nChar == VK_UP || nChar == VK_DOWN) {
    MoveHighLight(nChar == VK_UP ? -1 : 1);
    return;
  }
  if (nChar == VK_BACK) KeyDownToParent(VK_BACK);
  CKR_GridCtrlExt::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CKR_SpecialGridCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Enter was picked when it passed PreTranslateMessage; picking again here would tell the edit twice.
  if (nChar == VK_ESCAPE) KeyDownToParent(VK_ESCAPE);
  CKR_GridCtrlExt::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CKR_SpecialGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CKR_GridCtrlExt::OnChar(nChar, nRepCnt, nFlags);
}

// Closes the list when the focus leaves for anywhere but the owner or the pop-up. A null pNewWnd,
// as when another application takes the focus, also closes it. The list is hidden before the owner
// is told, so the owner hears of it once the list is already gone.
void CKR_SpecialGridCtrl::OnKillFocus(CWnd* pNewWnd) {
  CKR_GridCtrlExt::OnKillFocus(pNewWnd);
  CKR_DropDownWnd* drop = DropParent();
  if (!drop) return;
  CWnd* owner = drop->GetOwnerWnd();
  HWND to = pNewWnd ? pNewWnd->m_hWnd : nullptr;
  if (owner && to == owner->m_hWnd) return;
  if (to == drop->m_hWnd) return;  // the pop-up itself passes it on
  drop->HideDropDown();
  drop->TellOwnerClosed();
}

void CKR_SpecialGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CCellID cell = GetCellFromPt(point);
  // A double click on a heading or outside the cells is no pick and goes on to the base class.
  if (IsValid(cell) && cell.row >= GetFixedRowCount() && GetParent()) {
    Pick(cell.row);
    return;
  }
  CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
}

void CKR_SpecialGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // The price list picks a row on a single click; the code lists pick on a double click.
  if (PriceList()) {
    CCellID cell = GetCellFromPt(point);
    if (IsValid(cell) && cell.row >= GetFixedRowCount() && GetParent()) {
      Pick(cell.row);
      // Returns without the base class, so its own handling of the press doesn't run for a click
      // that picks.
      return;
    }
  }
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
}
