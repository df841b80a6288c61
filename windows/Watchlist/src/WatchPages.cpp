// The watch list's two pages and their grids: the ranking pages with the wheel and the header, the own list
// with its subscriptions and 2-s rebuilds, the popup menus, the link, copy and the column set. See
// KrWatchlist.h.
#include <algorithm>
#include <cstring>

#include "KrCellText.h"
#include "KrMarketHead.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrShowSetDlg.h"
#include "KrTBoardMarket.h"
#include "KrWatchlist.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LayoutStore.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "KrQueryKitCore.h"

#define WP_LOG(fn, fmt, ...) KR_ADD_ERROR_LOGF(CKR_SelectOption::kModule, 6, fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {

const COLORREF kBlack = RGB(0, 0, 0), kLines = RGB(126, 0, 0), kGrey = RGB(192, 192, 192);

// Set once the own list has been read from its file, so a page created later does not reload and
// wipe what was added meanwhile. KR_WatchResetOwnList clears it, and the next LoadOwnListOnce then
// reads the file again.
bool g_ownLoaded = false;

// The own-option file: <data>\SelectOptionWnd\selfOption; empty when the hub names no data folder.
CString OwnFilePath() {
  CString path;
  if (!KrDataFilePath("SelectOptionWnd", "selfOption", path)) path.Empty();
  return path;
}

// Loads the own list from its file the first time a page asks (later pages keep what was added since).
void LoadOwnListOnce() {
  if (g_ownLoaded) return;
  const CString path = OwnFilePath();
  if (path.IsEmpty()) return;
  // Set only after the path is known: with no data folder the flag stays false and the next call
  // tries again.
  g_ownLoaded = true;
  struOneselfOption* recs = nullptr;
  int n = 0;
  std::vector<struOneselfOption>& list = KR_WatchOwnList();
  list.clear();
  if (CKR_DataSaveEx().KR_GetOneSelfOption(recs, n, path) == 0 && recs)
    for (int i = 0; i < n; ++i) list.push_back(recs[i]);
  // The reader hands over an array that this function owns; deleting null is harmless when nothing
  // came back.
  delete[] recs;
}

// Writes the whole shared list, not a change to it. An emptied list is still passed on, as null
// with a count of 0, so removing the last entry reaches the file too. Without a data folder
// nothing is written and nothing is logged.
void SaveOwnListFile() {
  const CString path = OwnFilePath();
  if (path.IsEmpty()) return;
  std::vector<struOneselfOption>& list = KR_WatchOwnList();
  if (CKR_DataSaveEx().KR_SetOneSelfOption(list.empty() ? nullptr : list.data(), int(list.size()), path) != 0)
    WP_LOG("SaveOwnListFile", "保存自选期权失败[%s]", (LPCSTR)path);
}

// Sends a market request of one group of count records of size bytes, answered with 1925 to wnd.
int SendMarket(int handle, HWND wnd, int kind, const char* body, int count, int size) {
  if (handle == -1) return -1;
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  // Windows keeps window handles within 32 significant bits even in 64-bit processes, so the
  // narrowed handle in the head still names the window.
  __KR_ReqHead_Normal head = KrMarketHeadOne(kind, count, size, int32_t(reinterpret_cast<intptr_t>(wnd)), date, time);
  return KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&head), const_cast<char*>(body), nullptr, nullptr,
                                nullptr, nullptr);
}

}  // namespace

// The one list behind both pages: the ranking page adds to it, the own page shows it and removes
// from it. Callers get a reference, so a change is seen by the other page at its next BuildRows
// and reaches the file only through SaveOwnListFile.
std::vector<struOneselfOption>& KR_WatchOwnList() {
  static std::vector<struOneselfOption> list;
  return list;
}

// Empties the list in memory and leaves the file alone. List and flag must go together: with the
// flag still set, LoadOwnListOnce would return early and the list would stay empty.
void KR_WatchResetOwnList() {
  KR_WatchOwnList().clear();
  g_ownLoaded = false;
}

// ---- grids ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_SelectOptionItemCell, CKR_GridCtrlItem)

BOOL CKR_SelectOptionItemCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  CGridCellBase* def = GetDefaultCell();
  if (!def) return FALSE;
  // Font, text colour and background mode change below; the RestoreDC at the end puts them all
  // back, so there is no return between the two calls.
  const int saved = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  const COLORREF crText = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  const COLORREF crBack = GetBackClr() == CLR_DEFAULT ? def->GetBackClr() : GetBackClr();
  const bool fixed = IsFixed() != FALSE;
  // One pixel wider and lower than the cell, so the fill also covers the strip at rect.right and
  // rect.bottom where the grid lines run.
  CRect fill(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  // Selection wins over the cell's own background. Otherwise the cell is filled when an erase is
  // asked for or when it has a background colour of its own; failing both, what is already on the
  // DC stays.
  if (!fixed && IsSelected())
    pDC->FillSolidRect(&fill, RGB(14, 64, 117));  // the row keeps its text colours
  else if (bEraseBkgnd || GetBackClr() != CLR_DEFAULT)
    pDC->FillSolidRect(&fill, crBack);
  if (fixed && grid->GetGridLines() != GVL_NONE) {
    CPen pen(PS_SOLID, 1, kLines);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(rect.right, rect.top);
    pDC->LineTo(rect.right, rect.bottom);
    // LineTo leaves out its end point, so the line runs to rect.left - 1 to get the pixel at
    // rect.left drawn.
    pDC->LineTo(rect.left - 1, rect.bottom);
    pDC->SelectObject(old);
    rect.DeflateRect(1, 1);
  }
  if (CFont* font = GetFontObject()) pDC->SelectObject(font);
  // The sort arrow: a red triangle on a one-pixel stem at the header's right.
  int col = -1;
  bool ascending = true;
  auto* watch = dynamic_cast<CKR_WatchGridBase*>(grid);
  if (nRow == 0 && watch && watch->SortArrow(col, ascending) && col == nCol) {
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(255, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    // Stem and tip share this x. With rect.right at 99 it is 93, and the ascending triangle's base
    // runs from 89 to 98, its tip 2 pixels below the top. Descending mirrors this at the bottom
    // with a slightly smaller triangle.
    const int x = rect.right - 6;
    if (ascending) {
      pDC->MoveTo(x, rect.top + 6);
      pDC->LineTo(x, rect.bottom - 1);
      POINT tri[3] = {{x, rect.top + 2}, {x - 4, rect.top + 7}, {rect.right - 1, rect.top + 7}};
      pDC->Polygon(tri, 3);
    } else {
      pDC->MoveTo(x, rect.top + 2);
      pDC->LineTo(x, rect.bottom - 6);
      POINT tri[3] = {{x, rect.bottom - 2}, {x - 3, rect.bottom - 6}, {rect.right - 2, rect.bottom - 6}};
      pDC->Polygon(tri, 3);
    }
    // The local pen and brush must leave the DC before they are destroyed at the end of this
    // block; GDI does not delete an object that is still selected.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  }
  CRect text(rect);
  GetTextRect(&text);
  text.right -= 3;
  text.bottom += 1;
  LPCSTR sz = GetText();
  if (sz && *sz) {
    pDC->SetTextColor(crText);
    pDC->DrawText(sz, -1, &text, kr::cell::TextFormat(GetFormat()));  // the kits' one cell rule
  }
  pDC->RestoreDC(saved);
  return TRUE;
}

// Takes the arrow from the grid's own sort state; a sort column of -1 means unsorted and gives no
// arrow. Draw calls this for cells of row 0.
bool CKR_WatchGridBase::SortArrow(int& col, bool& ascending) const {
  col = GetSortColumn();
  ascending = GetSortAscending() != FALSE;
  return col >= 0;
}

// The server sorts this grid, so the grid's own sort column stays -1 and the arrow follows the
// requested sort id. Looking the id up among the current heads keeps the arrow on its column when
// the column set is reordered; if that column is not shown, there is no arrow.
bool CKR_AllOptionGridCtrl::SortArrow(int& col, bool& ascending) const {
  for (int c = 0; c < GetHeadCount(); ++c)
    if (GetHeads()[c].nId == m_nSortId) {
      col = c;
      ascending = m_bAscending;
      return true;
    }
  return false;
}

BEGIN_MESSAGE_MAP(CKR_WatchGridBase, CKR_GridCtrlExt)
ON_WM_ERASEBKGND()
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CKR_WatchGridBase::CKR_WatchGridBase(bool allPage) : m_rightCell(-1, -1), m_bAll(allPage) {
  SetListMode(TRUE);
  SetHeaderSort(TRUE);
  SetGridBkColor(kBlack);
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = 15;
  std::strcpy(lf.lfFaceName, "Arial");
  // Runs through the four default cells: body, header row, fixed columns and the corner where they
  // meet. Only fixed columns below the header get white text; the other three are grey.
  for (int fr = 0; fr < 2; ++fr)
    for (int fc = 0; fc < 2; ++fc)
      if (CGridDefaultCell* c = GetDefaultCell(fr != 0, fc != 0)) {
        c->SetBackClr(kBlack);
        c->SetTextClr(fc && !fr ? RGB(255, 255, 255) : kGrey);
        c->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c->SetFont(&lf);
      }
  SetDefaultCellType(RUNTIME_CLASS(CKR_SelectOptionItemCell));
  m_bHighLightRow = TRUE;
  m_crHighLightBack = RGB(14, 64, 117);
  m_crHighLightLine = kLines;
}

// Command ids follow the order of the calls: the first item gets kFirstMenuCommand, the second one
// more, and so on. OnCommand relies on this unbroken range. Returns false once kMaxMenuItems are
// in.
bool CKR_WatchGridBase::AddMenuItem(UINT message, const char* text) {
  if (m_menu.size() >= size_t(krwatch::kMaxMenuItems)) return false;
  MenuItem item;
  item.message = message;
  std::memset(item.text, 0, sizeof item.text);
  // Copies at most one byte less than the buffer into zeroed memory, so a text that is too long is
  // cut but still terminated.
  std::strncpy(item.text, text, sizeof item.text - 1);
  m_menu[UINT(krwatch::kFirstMenuCommand + m_menu.size())] = item;
  return true;
}

// The row's record seen as a WatchOptionRow. This holds because ShowRows feeds the grid from
// m_rows and ApplyColumns passes kRowSize as the record size. Callers check for null before using
// it.
const WatchOptionRow* CKR_WatchGridBase::RowAt(int gridRow) const {
  return reinterpret_cast<const WatchOptionRow*>(GetRecord(gridRow));
}

void CKR_WatchGridBase::OnRButtonUp(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnRButtonUp(nFlags, point);
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell) || cell.row < GetFixedRowCount() || !RowAt(cell.row)) return;
  // Remembered before the menu opens: the chosen command reaches the page later as a posted
  // message, and OnAdd and OnRemove then ask RightCell which row was meant. A click on a header or
  // an empty row leaves the earlier cell in place.
  m_rightCell = cell;
  if (m_menu.empty()) return;
  CCustomMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetQueryLook();
  menu.m_hOwner = m_hWnd;
  for (const auto& e : m_menu) menu.AppendMenu(MF_STRING, e.first, e.second.text);
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

BOOL CKR_WatchGridBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  auto it = m_menu.find(id);
  // Ids in the menu's range end here even when no item has them, and the base class does not see
  // them. A known id is posted to the page as its message, so the work starts after this handler
  // has returned.
  if (id >= UINT(krwatch::kFirstMenuCommand) && id < UINT(krwatch::kFirstMenuCommand + krwatch::kMaxMenuItems)) {
    if (it != m_menu.end() && GetParent()) GetParent()->PostMessage(it->second.message, 0, 0);
    return TRUE;
  }
  return CKR_GridCtrlExt::OnCommand(wParam, lParam);
}

void CKR_WatchGridBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell) || cell.row < GetFixedRowCount()) return;
  const WatchOptionRow* row = RowAt(cell.row);
  if (!row) return;
  // Kept in a member because the posted message carries only a pointer to the characters, and the
  // page reads them after this method has returned.
  m_strCode = krwatch::Field(row->szCode, sizeof row->szCode).c_str();
  if (!m_bAll && m_strCode.IsEmpty()) return;
  if (GetParent()) GetParent()->PostMessage(WM_KR_WATCH_LINK, reinterpret_cast<WPARAM>((LPCSTR)m_strCode), 0);
}

void CKR_WatchGridBase::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // The style goes before the base class works out the client area, so no width is set aside for a
  // bar.
  ModifyStyle(WS_VSCROLL, 0);  // never a vertical scroll bar: the page pages
  CKR_GridCtrlExt::OnNcCalcSize(bCalcValidRects, lpncsp);
}

BOOL CKR_WatchGridBase::PreTranslateMessage(MSG* pMsg) {
  // Up and Down move the highlight and wrap round. With one fixed row and a last row of 20, Up on
  // row 1 goes to 20 and Down on 20 goes to 1; with no row highlighted yet, Up starts at the last
  // row and Down at the first. Both keys are consumed even when the grid has no data rows.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)) {
    const int fixed = GetFixedRowCount(), lastRow = GetRowCount() - 1;
    if (lastRow >= fixed) {
      int row = GetRowHighLight();
      if (pMsg->wParam == VK_UP)
        row = row <= fixed ? lastRow : row - 1;
      else
        row = row < fixed || row >= lastRow ? fixed : row + 1;
      SetRowHighLight(row);
      EnsureVisible(row, GetTopleftNonFixedCell().col);
    }
    return TRUE;
  }
  return CKR_GridCtrlExt::PreTranslateMessage(pMsg);
}

int CKR_WatchGridBase::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long&,
                                    unsigned int& nFormat, LOGFONTA*&, unsigned long&) {
  if (nRow < GetFixedRowCount()) return -1;
  if (nCol < 0 || nCol >= GetHeadCount()) return 0;
  const int id = GetHeads()[nCol].nId;
  const krwatch::CellLook look = krwatch::LookOf(id, RowAt(nRow));
  if (look.colour) crText = look.text;
  // Centre and right are separate bits, so centre has to be cleared first: the default 0x25
  // (centred, vertically centred, single line) becomes 0x26.
  if (look.right) nFormat = (nFormat & ~unsigned(DT_CENTER | DT_RIGHT)) | DT_RIGHT;
  if (m_bAll) {
    // The running number is worked out here from the page's first rank: with m_nFirstRow 21, grid
    // row 1 shows 21 and row 5 shows 25. Row 0 is the header, hence the - 1.
    if (id == krwatch::kRowNumberId) strText.Format("%d", m_nFirstRow + nRow - 1);
    else if (krwatch::ShowsDash(id, (LPCSTR)strText)) strText = "-";
  }
  return 0;
}

BEGIN_MESSAGE_MAP(CKR_AllOptionGridCtrl, CKR_WatchGridBase)
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKR_AllOptionGridCtrl::CKR_AllOptionGridCtrl() : CKR_WatchGridBase(true) {
  SetSortColumn(-1);  // the server orders the rows; the grid keeps them as they come
  SetSortAscending(TRUE);
}

BOOL CKR_AllOptionGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Windows counts 120 per wheel notch: a delta of 240 posts 1 with 2 notches, a delta of -120
  // posts 0 with -1. The page's OnWheel takes both values.
  m_nWheel = zDelta / 120;
  if (GetParent()) GetParent()->PostMessage(WM_KR_WATCH_WHEEL, m_nWheel > 0 ? 1 : 0, m_nWheel);
  return TRUE;
}

void CKR_AllOptionGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  // Clicks below the header, or outside any cell, go to the base class. Header clicks are kept
  // from it, so its own sorting does not reorder rows the server has ranked.
  if (!IsValid(cell) || cell.row >= GetFixedRowCount()) {
    CKR_WatchGridBase::OnLButtonDown(nFlags, point);
    return;
  }
  // A header: the server is asked for the new order from row 1; the rows are not sorted here.
  if (!GetHeaderSort() || cell.col >= GetHeadCount()) return;
  const int id = GetHeads()[cell.col].nId;
  if (id == krwatch::kRowNumberId) return;
  // A second click on the same column turns the direction round; another column takes over the
  // direction in force. The number column has no server order and was turned away above.
  if (id == m_nSortId) m_bAscending = !m_bAscending;
  m_nSortId = id;
  if (GetParent()) GetParent()->PostMessage(WM_KR_WATCH_SORT, WPARAM(id), m_bAscending ? 1 : 0);
  Invalidate(FALSE);
}

CKR_OneSelfGridCtrl::CKR_OneSelfGridCtrl() : CKR_WatchGridBase(false) {
  SetSortColumn(-1);
  SetSortAscending(FALSE);
}

// ---- pages ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_WatchPageBase, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(WM_KR_WATCH_LINK, OnLink)
ON_MESSAGE(WM_KR_WATCH_COLUMNS, OnColumns)
ON_MESSAGE(KR_WATCH_COPY, OnCopy)
END_MESSAGE_MAP()

CKR_WatchPageBase::CKR_WatchPageBase() {}

CKR_WatchPageBase::~CKR_WatchPageBase() {
  // The page owns these four arrays: two tables filled by LoadTables and two quote buffers filled
  // by ReadPrices.
  delete[] m_pCodes;
  delete[] m_pBasics;
  delete[] m_pSnaps;
  delete[] m_pInds;
}

BOOL CKR_WatchPageBase::CreatePage(CWnd* parent, UINT id) {
  // The class asks for double clicks and has no background brush, so OnPaint lays the black. The
  // page starts at size zero; its grid gets a size when the page does, through OnWindowPosChanged.
  const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CKR_WatchPageBase::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  paint.FillSolidRect(&rc, kBlack);
}

bool CKR_WatchPageBase::FindServers() {
  int stock = -1;  // the pages ask the option market only
  return krtboard::FindServerHandles(10213, 10211, m_nOptionHandle, stock) != 0;
}

// True only when the handle has just changed to another valid server. The own page uses this to
// subscribe again; callers that merely need a current handle ignore the result and test
// m_nOptionHandle themselves.
bool CKR_WatchPageBase::HoldServer() {
  // Kept while the market data layer knows it; one that ended (a switch of site, a new login) is looked up
  // again, so that requests and reads go to the server there is now.
  if (!KrHeldServerStale(m_nOptionHandle, &KR_RADorivuGetServerState)) return false;
  const int before = m_nOptionHandle;
  FindServers();
  return m_nOptionHandle != -1 && m_nOptionHandle != before;
}

bool CKR_WatchPageBase::LoadTables() {
  if (m_nOptionHandle == -1) return false;
  // Only a table still missing is requested, so the timers can call this repeatedly until both are
  // there. The result is true once both are held.
  if (!m_pCodes) krtboard::LoadKind(m_nOptionHandle, 1012, m_pCodes, m_nCodes);
  if (!m_pBasics) krtboard::LoadKind(m_nOptionHandle, 1032, m_pBasics, m_nBasics);
  return m_pCodes && m_pBasics;
}

void CKR_WatchPageBase::ReadColumns() {
  m_heads.clear();
  if (KrDataFilePath("SelectOptionWnd", "ShowSetUIData.data", m_strColumnFile)) {
    KRGRIDCTRL_HEAD* saved = nullptr;
    int n = 0;
    if (CKR_DataSaveEx().KR_GetShowSetData(saved, n, m_strColumnFile) == 0 && saved && n > 0) {
      m_heads = krwatch::UsableHeads(saved, n);
      // The difference is the number dropped: 12 saved columns of which 10 are usable log 2.
      if (int(m_heads.size()) < n) WP_LOG("ReadColumns", "列设置中有%d列无法显示,已跳过", n - int(m_heads.size()));
    }
    delete[] saved;
  } else {
    m_strColumnFile.Empty();
  }
  // Covers a missing folder, a failed read and a file with no usable column alike, so the grid
  // gets the default set in each case.
  if (m_heads.empty()) m_heads = krwatch::Defaults();
}

void CKR_WatchPageBase::ApplyColumns() {
  CKR_WatchGridBase& g = Grid();
  if (!g.m_hWnd) return;
  g.SetHeadInfo(m_heads.data(), int(m_heads.size()), krwatch::kRowSize);
  g.SetFixedColCount(krwatch::FixedColumns(int(m_heads.size())));
}

void CKR_WatchPageBase::PlaceGrid() {
  if (!Grid().m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // The whole page: its head whole under the strip.
  Grid().MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

// Reads the current snapshots and indicators of the given codes into buffers that are reused from
// call to call. Callers pass kCodeBytes-sized records laid end to end, with count in records, not
// bytes.
void CKR_WatchPageBase::ReadPrices(const char* codes, int count) {
  if (m_nOptionHandle == -1 || !codes || count <= 0) return;
  char* list = const_cast<char*>(codes);
  if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1104, m_pSnaps, m_nSnaps, m_nSnapCap, list, count,
                                 (KR_ENUM_TICKDATA)0) == 0 && m_pSnaps && m_nSnaps > 0)
    m_nSnapCap = std::max(m_nSnapCap, m_nSnaps * krwatch::kSnapshotBytes);
  else if (!m_pSnaps)
    m_nSnaps = 0;
  if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1105, m_pInds, m_nInds, m_nIndCap, list, count,
                                 (KR_ENUM_TICKDATA)0) == 0 && m_pInds && m_nInds > 0)
    m_nIndCap = std::max(m_nIndCap, m_nInds * krwatch::kIndicatorBytes);
  else if (!m_pInds)
    m_nInds = 0;
}

// Bundles pointers the page still owns, so the result should be used at once: the next ReadPrices
// may replace the quote buffers. A missing table always comes with a count of 0.
krwatch::Tables CKR_WatchPageBase::TablesNow() const {
  krwatch::Tables t;
  t.snapshots = m_pSnaps;
  t.snapshotCount = m_pSnaps ? m_nSnaps : 0;
  t.indicators = m_pInds;
  t.indicatorCount = m_pInds ? m_nInds : 0;
  t.basics = m_pBasics;
  t.basicCount = m_pBasics ? m_nBasics : 0;
  return t;
}

void CKR_WatchPageBase::ShowRows() {
  if (!Grid().m_hWnd) return;
  if (m_rows.empty())
    Grid().SetGridCtrlData(nullptr, 0);
  else
    Grid().SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), int(m_rows.size()));
}

// Looks the code up in the basic table, then opens the window chosen in the dialog and posts the
// contract's texts to it. The dialog is the parent of the page's parent. With linking off or an
// empty code it stops at once.
LRESULT CKR_WatchPageBase::OnLink(WPARAM wCode, LPARAM) {
  CWnd* strip = GetParent();
  auto* dlg = strip ? dynamic_cast<CKR_SelectOption*>(strip->GetParent()) : nullptr;
  const char* code = reinterpret_cast<const char*>(wCode);
  if (!dlg || !dlg->LinkOn() || !code || !*code) return 1;
  const char* found = nullptr;
  for (int i = 0; m_pBasics && i < m_nBasics && !found; ++i) {
    // Records lie end to end, kBasicBytes apart. Bytes 0 to 15 hold the code, 16 to 39 the trade
    // code and 40 to 63 the name, which is why the offsets below are 16 and 40.
    const char* r = m_pBasics + size_t(i) * krwatch::kBasicBytes;
    if (krwatch::Field(r, 16) == code) found = r;
  }
  if (!found) return 0;
  m_strContract = krwatch::Field(found, 16).c_str();
  m_strTradeCode = krwatch::Field(found + 16, 24).c_str();
  m_strName = krwatch::Field(found + 40, 24).c_str();
  const int target = dlg->LinkTarget();
  const int group = target == 2 ? 40000 : 30000, wnd = target == 2 ? 40002 : 30003;
  if (target != 2 && target != 4) return 1;
  // The window has to be opened before KR_GetWnd can return its object. Target 2 leads to window
  // 40002 of group 40000, target 4 to 30003 of group 30000; other targets have already left.
  if (KR_ActivaWnd(0, group, wnd, RECT{100, 150, 0, 0}) != 0) {
    WP_LOG("OnLink", "打开窗口[%d,%d]失败", group, wnd);
    return 1;
  }
  CObject* obj = nullptr;
  if (KR_GetWnd(0, group, wnd, obj) != 0 || !obj) return 0;
  CWnd* w = dynamic_cast<CWnd*>(obj);
  if (!w || !w->m_hWnd) return 1;
  // Registered copies, released once the window has handled them.
  if (target == 2)
    KR_PostTexts(w->m_hWnd, WM_KR_TO_ORDERWND, m_strTradeCode, m_strContract);
  else
    KR_PostTexts(w->m_hWnd, WM_KR_TO_TRENDWND, m_strTradeCode, m_strName);
  return 1;
}

// Takes over a changed column file while the page is open. Heads come first and rows after, since
// the cells are filled according to the heads.
LRESULT CKR_WatchPageBase::OnColumns(WPARAM, LPARAM) {
  if (m_strColumnFile.IsEmpty() || !Grid().m_hWnd) return 0;
  ReadColumns();
  ApplyColumns();
  Grid().SetRowHighLight(Grid().GetRowHighLight());
  BuildRows();
  return 1;
}

LRESULT CKR_WatchPageBase::OnCopy(WPARAM, LPARAM) {
  CKR_WatchGridBase& g = Grid();
  if (m_rows.empty() || !g.m_hWnd) return 0;
  std::vector<std::string> titles;
  for (int c = 0; c < g.GetColumnCount(); ++c) titles.push_back((LPCSTR)g.GetItemText(0, c));
  std::vector<std::vector<std::string>> rows;
  // Grid row 0 holds the titles, so data runs from 1. Both limits count: with 30 records but 21
  // grid rows, rows 1 to 20 are copied. The text comes from the cells and so matches what they
  // show.
  for (int r = 1; r <= int(m_rows.size()) && r < g.GetRowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < g.GetColumnCount(); ++c) rows.back().push_back((LPCSTR)g.GetItemText(r, c));
  }
  return AfxSetClipboardText(m_hWnd, KrListCopyLines(titles, rows).c_str()) ? 1 : 0;
}

// ---- the all-options page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_AllOption, CKR_WatchPageBase)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
ON_MESSAGE(WM_KR_WATCH_WHEEL, OnWheel)
ON_MESSAGE(WM_KR_WATCH_SORT, OnSort)
ON_MESSAGE(KR_WATCH_REFRESH, OnRefresh)
ON_MESSAGE(KR_WATCH_ADD, OnAdd)
END_MESSAGE_MAP()

int CKR_AllOption::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The grid comes first, because ApplyColumns does nothing without its window. The server and the
  // tables may still be missing at this point; the timer started below fetches them later.
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, 800001, WS_CHILD | WS_VISIBLE)) return -1;
  m_grid.SetGridLineColor(kLines);
  m_grid.AddMenuItem(KR_WATCH_REFRESH, "刷新");
  m_grid.AddMenuItem(KR_WATCH_COPY, "复制");
  m_grid.AddMenuItem(KR_WATCH_ADD, "加入自选");
  if (FindServers()) LoadTables();
  m_paging.total = m_pCodes ? m_nCodes : 0;
  ReadColumns();
  ApplyColumns();
  SetTimer(kTimer, kTimerMs, nullptr);
  return 0;
}

void CKR_AllOption::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  if (!m_grid.m_hWnd) return;
  PlaceGrid();
  CRect rc;
  GetClientRect(&rc);
  const int rowHeight = std::max(m_grid.GetDefCellHeight(), 1);
  // With a client height of 423 and cells 20 high, (423 - 23) / 20 gives 20 rows. A part row is
  // dropped, and a very small page gives 0.
  const int visible = std::max((rc.Height() - 23) / rowHeight, 0);
  // Only a larger page asks the server again; a smaller one keeps the ranking it has and leaves
  // the paging as it was.
  if (visible <= m_nPrevVisible) return;
  if (!m_bLaidOut) {
    m_paging.first = 1;
    m_bLaidOut = true;
  }
  m_paging.visible = visible;
  // First and last are both included: first 1 with 20 visible gives last 20.
  m_paging.last = m_paging.first + visible - 1;
  SendRanking();
  m_nPrevVisible = visible;
}

// Asks for the current page in the current order. False means nothing was sent, because there is
// no server, the page has no room for a row yet, or the send failed. The rows arrive later in
// OnMarketAnswer.
bool CKR_AllOption::SendRanking() {
  HoldServer();
  if (m_nOptionHandle == -1 || m_paging.visible <= 0) return false;
  krwatch::RankingBody body = {m_nSortId, m_bDescending ? 1 : 0, m_paging.first, m_paging.visible};
  return SendMarket(m_nOptionHandle, m_hWnd, 1303, reinterpret_cast<const char*>(&body), 1, int(sizeof body)) != -1;
}

void CKR_AllOption::OnTimer(UINT_PTR id) {
  if (id != kTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // A hidden page does no work, but the timer keeps running and picks up once the page is shown.
  if (!IsWindowVisible()) return;
  HoldServer();
  LoadTables();
  m_paging.total = m_pCodes ? m_nCodes : 0;
  if (m_nOptionHandle != -1 && m_pCodes && m_pBasics) {
    KillTimer(kTimer);
    if (m_nAnswers == 0) SendRanking();  // laid out before the server was there: ask now
  }
}

LRESULT CKR_AllOption::OnMarketAnswer(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  if (head.nResult != 0 || head.nFunNo != 1303) return 1;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetAnsData(m_nOptionHandle, reinterpret_cast<char*>(&head), 0, rows, count) != 0) {
    delete[] rows;
    // A failed fetch drops the ranked codes, while an answer without rows, handled further down,
    // keeps the previous ones.
    m_ranked.clear();
    m_nRanked = 0;
    return 0;
  }
  if (!rows || count <= 0) {
    delete[] rows;
    return 1;
  }
  m_ranked.assign(rows, rows + size_t(count) * krwatch::kCodeBytes);
  m_nRanked = count;
  delete[] rows;
  // Counts only answers that brought rows. While it is 0, the timer still sends the first ranking
  // request itself once server and tables are there.
  ++m_nAnswers;
  BuildRows();
  return 1;
}

void CKR_AllOption::BuildRows() {
  if (m_nRanked > 0) ReadPrices(m_ranked.data(), m_nRanked);
  krwatch::BuildRankingRows(m_ranked.empty() ? nullptr : m_ranked.data(), m_nRanked, TablesNow(), KR_WatchOwnList(),
                            m_rows);
  // Compared before the new value is stored, and stored before ShowRows, so that cells drawn from
  // now on number themselves from the new first row.
  const bool renumbered = m_grid.m_nFirstRow != m_paging.first;
  m_grid.m_nFirstRow = m_paging.first;
  ShowRows();
  // The row numbers have no bytes of their own: a new page redraws them.
  if (renumbered && m_grid.m_hWnd) m_grid.Invalidate(FALSE);
}

LRESULT CKR_AllOption::OnWheel(WPARAM away, LPARAM notches) {
  if (away != 0 && away != 1) return 1;
  m_paging.total = m_pCodes ? m_nCodes : 0;
  // Wheel moves m_paging itself; only when it reports a move does a request go out. The old rows
  // stay until the answer comes.
  if (!krwatch::Wheel(m_paging, away == 1, int(notches))) return 1;  // nothing to page
  SendRanking();
  return 1;
}

LRESULT CKR_AllOption::OnSort(WPARAM id, LPARAM ascending) {
  m_nSortId = int(id);
  m_bDescending = ascending == 0;
  // A new order starts again at rank 1, so last equals the number of visible rows.
  m_paging.first = 1;
  m_paging.last = m_paging.visible;
  SendRanking();
  return 1;
}

LRESULT CKR_AllOption::OnRefresh(WPARAM, LPARAM) { return SendRanking() ? 1 : 0; }

LRESULT CKR_AllOption::OnAdd(WPARAM, LPARAM) {
  const CCellID cell = m_grid.RightCell();
  const WatchOptionRow* row = m_grid.IsValid(cell) ? m_grid.RowAt(cell.row) : nullptr;
  if (!row) return 0;
  // Must come before the add: a first load later on would clear the list and take the new entry
  // with it.
  LoadOwnListOnce();
  if (!krwatch::AddOwn(KR_WatchOwnList(), krwatch::Field(row->szCode, 16), krwatch::Field(row->szName, 32))) return 0;
  SaveOwnListFile();
  BuildRows();  // the flag shows at once
  return 1;
}

// ---- the own-option page -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_OneSelfOption, CKR_WatchPageBase)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(KR_WATCH_REFRESH, OnRefresh)
ON_MESSAGE(KR_WATCH_REMOVE, OnRemove)
END_MESSAGE_MAP()

int CKR_OneSelfOption::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, 800002, WS_CHILD | WS_VISIBLE)) return -1;
  m_grid.SetGridLineColor(kLines);
  m_grid.AddMenuItem(KR_WATCH_REFRESH, "刷新");
  m_grid.AddMenuItem(KR_WATCH_COPY, "复制");
  m_grid.AddMenuItem(KR_WATCH_REMOVE, "移除自选");
  if (FindServers()) LoadTables();
  ReadColumns();
  ApplyColumns();
  // Read once here; OnDestroy saves the list only if this path was found.
  m_strOwnFile = OwnFilePath();
  LoadOwnListOnce();
  BuildRows();
  // Two timers: this one runs until server and tables are held, the other rebuilds the rows for as
  // long as the page lives.
  SetTimer(kTimerLoad, 500, nullptr);
  SetTimer(kTimerRows, kRowsMs, nullptr);
  return 0;
}

void CKR_OneSelfOption::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  PlaceGrid();
}

void CKR_OneSelfOption::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) {
    // Asked again at each show, so options added on the ranking page in the meantime are included,
    // and the rows are then built from the new set.
    Subscribe();
    BuildRows();
  }
}

void CKR_OneSelfOption::Subscribe() {
  const std::vector<struOneselfOption>& own = KR_WatchOwnList();
  if (own.empty() || !m_pCodes) return;
  // Stored before the server checks, so BuildRows knows which codes to read even when no request
  // can be sent now. Matching needs the code table, hence the early return without it.
  m_subscribed = krwatch::OwnCodeRecords(own, m_pCodes, m_nCodes);
  const int n = Subscribed();
  HoldServer();
  if (n <= 0 || m_nOptionHandle == -1) return;
  int state = 0;
  if (!krquery::ServerLinked(KR_RADorivuGetServerState(m_nOptionHandle, state))) return;
  // The same two kinds that ReadPrices reads. A failure of one is logged and does not stop the
  // other.
  for (int kind : {1104, 1105})
    if (SendMarket(m_nOptionHandle, m_hWnd, kind, m_subscribed.data(), n, krwatch::kCodeBytes) < 0)
      WP_LOG("CKR_OneSelfOption::Subscribe", "发送自选期权行情请求失败[%d]", kind);
}

void CKR_OneSelfOption::BuildRows() {
  const std::vector<struOneselfOption>& own = KR_WatchOwnList();
  if (own.empty()) {
    // The last entry went: the grid shows nothing rather than the removed row.
    m_rows.clear();
    ShowRows();
    return;
  }
  // A new server (the held one ended) is asked the own options' quotes the old one was.
  if (HoldServer()) Subscribe();
  if (m_nOptionHandle == -1 || m_subscribed.empty()) return;
  ReadPrices(m_subscribed.data(), Subscribed());
  krwatch::BuildOwnRows(own, TablesNow(), m_rows);
  ++m_nBuilds;
  ShowRows();
}

void CKR_OneSelfOption::OnTimer(UINT_PTR id) {
  if (id != kTimerLoad && id != kTimerRows) {
    CWnd::OnTimer(id);
    return;
  }
  if (!IsWindowVisible()) return;
  if (id == kTimerRows) {
    BuildRows();
    return;
  }
  HoldServer();
  const bool hadCodes = m_pCodes != nullptr;
  LoadTables();
  // Earlier Subscribe calls returned without effect while the code table was missing, so the
  // request is made on the tick that brings the table in.
  if (!hadCodes && m_pCodes) Subscribe();
  if (m_nOptionHandle != -1 && m_pCodes && m_pBasics) KillTimer(kTimerLoad);
}

LRESULT CKR_OneSelfOption::OnRefresh(WPARAM, LPARAM) {
  Subscribe();
  return 1;
}

LRESULT CKR_OneSelfOption::OnRemove(WPARAM, LPARAM) {
  const CCellID cell = m_grid.RightCell();
  const WatchOptionRow* row = m_grid.IsValid(cell) ? m_grid.RowAt(cell.row) : nullptr;
  if (row) {
    // Both texts are copied out of the row before the list changes and BuildRows replaces the
    // rows. The entry is matched on code and name together, and the file is written only if
    // something was removed.
    const std::string code = krwatch::Field(row->szCode, 16), name = krwatch::Field(row->szName, 32);
    if (!code.empty() && !name.empty() && krwatch::RemoveOwn(KR_WatchOwnList(), code, name)) SaveOwnListFile();
  }
  BuildRows();
  return 1;
}

void CKR_OneSelfOption::SaveOwnList() { SaveOwnListFile(); }

void CKR_OneSelfOption::OnDestroy() {
  if (!m_strOwnFile.IsEmpty()) SaveOwnListFile();
  CWnd::OnDestroy();
}
