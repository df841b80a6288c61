// The watch-list window: template 6000, the strip and its two pages, the link panel, the colours, the saved
// state and the column chooser. See KrWatchlist.h.
#include <algorithm>
#include <cstring>
#include <vector>

#include "KrGdiPlus.h"

#include "KrPath.h"
#include "KrShowSetDlg.h"
#include "KrWatchlist.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LayoutStore.h"
#include "KrErrorLog.h"
#include "LogSink.h"

// Builds the watch-list dialog and draws its tab strip. OnInitDialog notes where the template put
// the link row, creates the strip with its two pages and restores the saved state; from then on
// Place fits the strip and the controls over it after each position change, and OnDestroy writes
// the state back. The link choice lives in the check boxes and in m_nTarget, which SelectTarget
// sets together. In the strip, Layout computes the tab rectangles that painting and clicks rely
// on, so it has to run after tabs are added or the size changes.
#define SO_LOG(fn, fmt, ...) \
  KR_ADD_ERROR_LOGF(CKR_SelectOption::kModule, 6, "CKR_SelectOption::" fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {
// The link row: its check box, radios and their labels.
const UINT kRowIds[] = {CKR_SelectOption::IDC_LINK,         CKR_SelectOption::IDC_LINK_LABEL,
                        CKR_SelectOption::IDC_ORDER,        CKR_SelectOption::IDC_ORDER_LABEL,
                        CKR_SelectOption::IDC_TREND,        CKR_SelectOption::IDC_TREND_LABEL};
// Place and LeastClientSize both count with this width, so the least size stays in step with the
// real placement.
const int kShowSetWidth = 70;
const int kRowGap = 6;
}  // namespace

IMPLEMENT_DYNCREATE(CKR_SelectOption, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_SelectOption, CKR_DialogExt)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_HELPINFO()
ON_WM_CTLCOLOR()
ON_WM_WINDOWPOSCHANGED()
ON_WM_DESTROY()
ON_BN_CLICKED(CKR_SelectOption::IDC_LINK, OnLinkClicked)
ON_BN_CLICKED(CKR_SelectOption::IDC_ORDER, OnOrderClicked)
ON_BN_CLICKED(CKR_SelectOption::IDC_TREND, OnTrendClicked)
ON_STN_CLICKED(CKR_SelectOption::IDC_LINK_LABEL, OnLinkLabel)
ON_STN_CLICKED(CKR_SelectOption::IDC_ORDER_LABEL, OnOrderLabel)
ON_STN_CLICKED(CKR_SelectOption::IDC_TREND_LABEL, OnTrendLabel)
ON_STN_CLICKED(CKR_SelectOption::IDC_SHOWSET, OnShowSetLabel)
ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
END_MESSAGE_MAP()

CKR_SelectOption::CKR_SelectOption(CWnd* pParent) : CKR_DialogExt(IDD, pParent) {}
CKR_SelectOption::~CKR_SelectOption() {}

BOOL CKR_SelectOption::Create(UINT nIDTemplate, CWnd* pParentWnd) { return CDialog::Create(nIDTemplate, pParentWnd); }

void CKR_SelectOption::DoDataExchange(CDataExchange* pDX) { CKR_DialogExt::DoDataExchange(pDX); }

// The order matters: the link row is measured before the window is resized, and the strip exists
// before the pages, which are its children. The state is applied once the check boxes can take it
// and the tabs are there to select.
BOOL CKR_SelectOption::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // OnPaint fills the whole client black; clipping the children keeps that fill from painting over
  // the strip and the controls.
  ModifyStyle(0, WS_CLIPCHILDREN);
  for (UINT id : kRowIds) {
    CRect r;
    if (CWnd* w = GetDlgItem(id)) {
      w->GetWindowRect(&r);
      ScreenToClient(&r);
    }
    // An entry is stored even when the control is missing, so that an index into m_rowAt always
    // means the same control as in kRowIds.
    m_rowAt.push_back(r);
    m_nRowRight = std::max<int>(m_nRowRight, r.right);
  }
  if (CWnd* parent = GetParent()) {
    int trayHeight = 0, cx = 0, cy = 0;
    if (HWND tray = ::FindWindowA("shell_traywnd", nullptr)) {
      RECT r;
      ::GetWindowRect(tray, &r);
      trayHeight = r.bottom - r.top;
    }
    CRect pr;
    parent->GetWindowRect(&pr);
    krwatch::WindowSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), trayHeight, pr.Height(), cx,
                        cy);
    // This already triggers OnWindowPosChanged; Place returns at once there because the strip has
    // no window yet.
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_brBlack.CreateSolidBrush(RGB(0, 0, 0));
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  // A positive height asks for a 13-pixel cell including internal leading, unlike the strip's own
  // font, whose -13 is the character height alone.
  lf.lfHeight = 13;
  lf.lfPitchAndFamily = FF_ROMAN;
  std::strcpy(lf.lfFaceName, "宋体");
  m_font.CreateFontIndirect(&lf);

  CRect rc;
  GetClientRect(&rc);
  // On this exit m_strStateFile is still empty, so OnDestroy will not overwrite the saved state.
  if (!m_tabs.Create(rc, this)) return FALSE;
  m_tabs.SetDlgCtrlID(IDC_TABS);
  m_tabs.SetStripFill(RGB(0, 0, 0));
  m_all.CreatePage(&m_tabs, IDC_ALL);
  m_own.CreatePage(&m_tabs, IDC_OWN);
  m_tabs.AddPage(&m_all, "全部期权");
  m_tabs.AddPage(&m_own, "自选期权");
  for (UINT id : {IDC_LINK_LABEL, IDC_ORDER_LABEL, IDC_TREND_LABEL, IDC_SHOWSET})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_font);

  // The saved state, or the first run's.
  KR_SelectOptionSaveData* saved = nullptr;
  int count = 0;
  if (KrDataFilePath("SelectOptionWnd", "SelectOptionUIData.data", m_strStateFile)) {
    // Any result but 0 counts as nothing saved, which leads to the same null argument for
    // StartState as an empty file.
    if (CKR_DataSaveEx().KR_GetSelectOptionUIData(saved, count, m_strStateFile) != 0) count = 0;
  } else {
    SO_LOG("OnInitDialog", "获取存放文件目录失败");
    m_strStateFile.Empty();
  }
  const krwatch::State s = krwatch::StartState(saved && count > 0 ? saved : nullptr);
  // The array belongs to this method and is freed after StartState has read it; deleting null is
  // harmless when no path was found.
  delete[] saved;
  CheckDlgButton(IDC_LINK, s.linkOn ? 1 : 0);
  SelectTarget(s.target);
  EnableRadios(s.radiosEnabled);
  // The strip and the labels over its right end, then the chosen page.
  Place();
  // Called directly because the strip was created at the client's size, so Place's MoveWindow need
  // not cause a WM_SIZE that would lay out the tabs added since.
  m_tabs.Layout();
  // LeastClientSize builds its width on this edge, so it is measured before HoldLeastSize.
  for (int i = 0; i < m_tabs.GetPageCount(); ++i) m_nTabsRight = std::max<int>(m_nTabsRight, m_tabs.GetItem(i)->rc.right);
  m_tabs.SetActivePage(s.page);
  m_tabs.Invalidate(TRUE);
  HoldLeastSize();
  return TRUE;
}

BOOL CKR_SelectOption::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape close nothing and activate nothing.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    // The message still goes on, but with key 0, so the dialog's default button and cancel
    // handling never see it. MFC offers a child's keys to its parents too, so this also covers
    // keys typed in the controls here and in the pages, unless a child takes them first.
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKR_SelectOption::OnPaint() {
  CPaintDC paint(this);
  // Declared after paint so that it is destroyed first, while the paint DC it draws to still
  // exists. With OnEraseBkgnd erasing nothing, this fill is the only background.
  CKR_MemDC dc(&paint);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(0, 0, 0));
}

// The base runs first so that the colours set here win. The brush returned is a member because
// Windows uses it after the handler has returned.
HBRUSH CKR_SelectOption::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  switch (pWnd ? pWnd->GetDlgCtrlID() : 0) {
    case IDC_LINK: case IDC_ORDER: case IDC_TREND:
      pDC->SetBkMode(TRANSPARENT);
      return (HBRUSH)m_brBlack.GetSafeHandle();
    case IDC_LINK_LABEL: case IDC_ORDER_LABEL: case IDC_TREND_LABEL:
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(192, 192, 192));
      return (HBRUSH)m_brBlack.GetSafeHandle();
    case IDC_SHOWSET:
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(255, 0, 0));
      return (HBRUSH)m_brBlack.GetSafeHandle();
  }
  return hbr;
}

void CKR_SelectOption::OnWindowPosChanged(WINDOWPOS* wp) {
  CKR_DialogExt::OnWindowPosChanged(wp);
  Place();
}

void CKR_SelectOption::Place() {
  if (!m_tabs.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The strip takes the whole client, so the controls below are its overlapping siblings and must
  // be raised to the top to stay visible.
  m_tabs.MoveWindow(client.left, client.top, client.Width(), client.Height());
  if (CWnd* w = GetDlgItem(IDC_SHOWSET))
    w->SetWindowPos(&CWnd::wndTop, client.right - kShowSetWidth, 3, kShowSetWidth, 14, SWP_NOACTIVATE);
  // The link row keeps its spacing and ends a few pixels left of "显示设置".
  const int shift = client.right - kShowSetWidth - kRowGap - m_nRowRight;
  // Positions are worked out from the template's, not the current ones, so repeated calls do not
  // add up. With a client 800 wide and a row that ended at 300, the shift is 800 - 70 - 6 - 300 =
  // 424 and the row ends at 724, 6 pixels before the label at 730.
  for (size_t i = 0; i < m_rowAt.size(); ++i)
    if (CWnd* w = GetDlgItem(kRowIds[i]))
      w->SetWindowPos(&CWnd::wndTop, m_rowAt[i].left + shift, m_rowAt[i].top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// Returns 0 by 0 until the strip and the row positions exist. With tabs ending at 150 and a link
// row 200 wide, the width is 150 + 6 + 200 + 6 + 70 = 432; the height is 23 + 4 * 23 = 115 plus a
// horizontal scroll bar.
CSize CKR_SelectOption::LeastClientSize() const {
  if (!m_tabs.m_hWnd || m_rowAt.empty()) return CSize(0, 0);
  int rowLeft = m_nRowRight;
  for (const CRect& r : m_rowAt) rowLeft = std::min<int>(rowLeft, r.left);
  const int rowsHigh = 4;  // the grid's head and three rows
  return CSize(m_nTabsRight + kRowGap + (m_nRowRight - rowLeft) + kRowGap + kShowSetWidth,
               CKR_WatchTabCtrl::kPageTop + rowsHigh * 23 + ::GetSystemMetrics(SM_CYHSCROLL));
}

// Saves before calling the base, while the check boxes and the strip still exist to be read. An
// empty path means no file location was found, and nothing is written.
void CKR_SelectOption::OnDestroy() {
  if (!m_strStateFile.IsEmpty()) {
    KR_SelectOptionSaveData rec =
        krwatch::SaveRecord(IsDlgButtonChecked(IDC_LINK) != 0, IsDlgButtonChecked(IDC_ORDER) != 0,
                            IsDlgButtonChecked(IDC_TREND) != 0, m_tabs.m_hWnd ? m_tabs.GetActiveIndex() : 0);
    if (CKR_DataSaveEx().KR_SetSelectOptionUIData(&rec, 1, m_strStateFile) != 0)
      SO_LOG("OnDestroy", "保存界面状态失败[%s]", (LPCSTR)m_strStateFile);
  }
  CKR_DialogExt::OnDestroy();
}

bool CKR_SelectOption::LinkOn() const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, IDC_LINK) != 0; }

// Only the radios are disabled, not their labels, so the label handlers test the radio's state
// themselves.
void CKR_SelectOption::EnableRadios(bool on) {
  for (UINT id : {IDC_ORDER, IDC_TREND})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

// Sets both radios and m_nTarget together: 2 is the order window, 4 the trend window, and another
// value would leave both radios clear. OnDestroy saves from the radios while LinkTarget reads
// m_nTarget, so changing one alone would split them.
void CKR_SelectOption::SelectTarget(int target) {
  CheckDlgButton(IDC_ORDER, target == 2);
  CheckDlgButton(IDC_TREND, target == 4);
  m_nTarget = target;
}

void CKR_SelectOption::OnLinkClicked() { EnableRadios(IsDlgButtonChecked(IDC_LINK) != 0); }

void CKR_SelectOption::OnLinkLabel() {
  // CheckDlgButton sends no click notification, hence the direct call to OnLinkClicked that
  // follows.
  CheckDlgButton(IDC_LINK, IsDlgButtonChecked(IDC_LINK) ? 0 : 1);
  OnLinkClicked();
}

void CKR_SelectOption::OnOrderClicked() { SelectTarget(2); }
void CKR_SelectOption::OnTrendClicked() { SelectTarget(4); }

void CKR_SelectOption::OnOrderLabel() {
  CWnd* r = GetDlgItem(IDC_ORDER);
  if (r && r->IsWindowEnabled() && !IsDlgButtonChecked(IDC_ORDER)) SelectTarget(2);
}

void CKR_SelectOption::OnTrendLabel() {
  CWnd* r = GetDlgItem(IDC_TREND);
  if (r && r->IsWindowEnabled() && !IsDlgButtonChecked(IDC_TREND)) SelectTarget(4);
}

void CKR_SelectOption::OnShowSetLabel() { ShowColumns(); }

// The chosen columns travel through the file at path: the message to the pages carries no data and
// only says that the set was saved. Cancelling sends nothing.
void CKR_SelectOption::ShowColumns() {
  CKR_ShowSet_Dlg dlg(this);  // owned by this window: its OK reaches this window's two pages
  dlg.SetCatalogue(krwatch::Catalogue(), krwatch::Defaults());
  CString path;
  if (KrDataFilePath("SelectOptionWnd", "ShowSetUIData.data", path)) dlg.SetFilePath(path);
  dlg.SetBackColor(RGB(230, 230, 230));
  if (dlg.DoModal() != IDOK) return;
  if (path.IsEmpty()) return;  // nothing was saved: the pages keep their heads
  for (CWnd* page : {static_cast<CWnd*>(&m_all), static_cast<CWnd*>(&m_own)})
    if (page->m_hWnd) page->SendMessage(WM_KR_WATCH_COLUMNS, 0, 0);
}

// ---- the strip's look ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_WatchTabCtrl, CCoolTabCtrl)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

int CKR_WatchTabCtrl::OnCreate(LPCREATESTRUCTA cs) {
  if (CCoolTabCtrl::OnCreate(cs) == -1) return -1;
  // The CFont must be empty before CreateFontIndirect attaches a new handle to it.
  m_font.DeleteObject();
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = -13;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  std::strcpy(lf.lfFaceName, "宋体");
  m_font.CreateFontIndirect(&lf);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  return 0;
}

RECT CKR_WatchTabCtrl::PageArea() const {
  RECT rc = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return TabPageArea(rc);
}

// For a client 400 high, pages span 23 to 400 with tabs on top and 0 to 378 with tabs at the
// bottom. A client only 10 high gives an empty area at 23 rather than a negative height.
RECT CKR_WatchTabCtrl::TabPageArea(const RECT& client) const {
  RECT rc = client;
  if (m_nStyle & KR_TAB_BOTTOM)
    rc.bottom -= kStripHeight;
  else
    rc.top += kPageTop;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

// Works in one pass, or two when captions do not fit. The first pass places the tabs and moves the
// pages; the second only rewrites the rectangles. It does nothing without tabs, which also keeps
// the share from dividing by zero.
void CKR_WatchTabCtrl::Layout() {
  if (m_items.empty() || !m_hWnd) return;
  const RECT page = PageArea();
  CRect strip;
  GetWindowRect(&strip);
  ScreenToClient(&strip);
  if (m_nStyle & KR_TAB_BOTTOM) {
    strip.left += 6;
    strip.right -= 6;
    strip.bottom -= 1;
    strip.top = strip.bottom - kStripHeight;
  } else {
    // In a borderless strip this ends at 22, where the base line is drawn, so the line sits just
    // above pages starting at 23.
    strip.bottom = strip.top + kStripHeight;
  }
  m_strip = strip;
  CDC* dc = GetDC();
  // Captions must be measured in the strip's own font, or the widths would follow the DC's default
  // one.
  CFont* old = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  const bool equal = (m_nStyle & KR_TAB_EQUAL) != 0;
  const int share = strip.Width() / static_cast<int>(m_items.size());
  std::vector<int> captionWidths;
  int x = strip.left + 3, total = 0;
  for (Item* p : m_items) {
    // The caption's width and 27, 18 less without an icon.
    captionWidths.push_back(dc->GetTextExtent(p->strCaption).cx + 27 - (p->hIcon ? 0 : 18));
    const int width = equal ? share : captionWidths.back();
    // A caption 52 pixels wide without an icon gives 52 + 27 - 18 = 61: the first tab spans 3 to
    // 63 and the next starts at 64.
    p->rc = RECT{x, strip.top, x + width - 1, strip.bottom};
    x += width;
    total += width;
    // Every page with a window is moved, not just the active one, so a page is already in place
    // when its tab is chosen.
    if (p->pPage && p->pPage->m_hWnd) p->pPage->MoveWindow(&page, TRUE);
  }
  if (!equal && total > strip.Width()) {
    // Too wide together: again from the strip's left edge, a tab narrower than its caption at the share.
    x = strip.left;
    for (size_t i = 0; i < m_items.size(); ++i) {
      RECT& r = m_items[i]->rc;
      // The first pass made each rectangle one pixel narrower than its caption width, so the test
      // holds for each tab and all get the share. Three tabs in a strip 200 wide get 66 each: 0 to
      // 66, 67 to 133 and 134 to 200.
      const int width = r.right - r.left < captionWidths[i] ? share : captionWidths[i];
      r = RECT{x, strip.top, x + width, strip.bottom};
      x += width + 1;
    }
  }
  if (old) dc->SelectObject(old);
  ReleaseDC(dc);
}

void CKR_WatchTabCtrl::OnSize(UINT nType, int cx, int cy) {
  // Calls CWnd rather than CCoolTabCtrl, so that the base strip's size handling does not run
  // beside Layout.
  CWnd::OnSize(nType, cx, cy);
  Layout();
  Invalidate(TRUE);
}

void CKR_WatchTabCtrl::OnSizing(UINT nSide, LPRECT rc) {
  CWnd::OnSizing(nSide, rc);
  Layout();
}

void CKR_WatchTabCtrl::OnLButtonDown(UINT nFlags, CPoint pt) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (::PtInRect(&m_items[size_t(i)]->rc, pt)) {
      SetActivePage(i);
      Invalidate(TRUE);
      break;
    }
  // CCoolTabCtrl's own click handler is passed over here; the page change above is all that a
  // click does, and a click outside the tabs changes nothing.
  CWnd::OnLButtonDown(nFlags, pt);
}

void CKR_WatchTabCtrl::DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) {
  CRect rc(p->rc);
  TEXTMETRICA tm;
  dc.GetTextMetrics(&tm);
  // Top of the tab shape, from the font selected in dc: with the bottom at 22 and text 15 high it
  // is 22 - 15 - 4 = 3, and the caption starts at 6.
  const int T = rc.bottom - tm.tmHeight - 4;
  if (nIndex == 0) {
    // The dark-red base line along the strip's bottom, drawn once.
    CPen line(PS_SOLID, 1, RGB(126, 0, 0));
    CPen* old = dc.SelectObject(&line);
    dc.MoveTo(m_strip.left, m_strip.bottom);
    dc.LineTo(m_strip.right, m_strip.bottom);
    dc.SelectObject(old);
  }
  if (m_nStyle & KR_TAB_BOTTOM) {  // tabs at the bottom are the shell strip's own
    CCoolTabCtrl::DrawPageItem(dc, p, bActive, nIndex);
    return;
  }
  if (bActive) {
    if (nIndex == 0) rc.right += 1;
    rc.left -= 1;
    // One pixel lower, so the active tab covers the base line and joins its page. T was computed
    // before this and does not move.
    rc.bottom += 1;
    // A dark-red tab with cut corners, shaded from its top left corner outwards.
    Gdiplus::Point outline[6] = {{rc.left, rc.bottom},      {rc.left, T + 2},      {rc.left + 2, T},
                                 {rc.right - 2, T},         {rc.right, T + 2},     {rc.right, rc.bottom}};
    bool drawn = false;
    if (KrGdipIsStarted()) {
      // Scoped to this block so that the Graphics object is gone before plain GDI draws on the
      // same DC again.
      Gdiplus::Graphics g(dc.GetSafeHdc());
      Gdiplus::PathGradientBrush brush(outline, 6);
      brush.SetCenterPoint(Gdiplus::Point(rc.left + 2, T));
      brush.SetCenterColor(Gdiplus::Color(255, 126, 0, 0));
      // Colours pair with the outline points by index: 95 at the two bottom corners, 110 where the
      // sides meet the cuts, 126 along the top edge.
      Gdiplus::Color surround[6] = {Gdiplus::Color(255, 95, 0, 0),  Gdiplus::Color(255, 110, 0, 0),
                                    Gdiplus::Color(255, 126, 0, 0), Gdiplus::Color(255, 126, 0, 0),
                                    Gdiplus::Color(255, 110, 0, 0), Gdiplus::Color(255, 95, 0, 0)};
      int n = 6;
      brush.SetSurroundColors(surround, &n);
      drawn = g.FillPolygon(&brush, outline, 6) == Gdiplus::Ok;
    }
    // Without GDI+, or when its fill fails, the same outline is filled in one flat colour.
    if (!drawn) {
      CBrush fill(RGB(110, 0, 0));
      CPen pen(PS_SOLID, 1, RGB(110, 0, 0));
      CBrush* oldBrush = dc.SelectObject(&fill);
      CPen* oldPen = dc.SelectObject(&pen);
      POINT pts[6];
      for (int i = 0; i < 6; ++i) pts[i] = POINT{outline[i].X, outline[i].Y};
      dc.Polygon(pts, 6);
      dc.SelectObject(oldPen);
      dc.SelectObject(oldBrush);
    }
    dc.SetTextColor(RGB(255, 255, 255));
  } else {
    dc.SetTextColor(RGB(134, 134, 134));
    CPen pen(PS_SOLID, 1, RGB(134, 134, 134));
    CPen* old = dc.SelectObject(&pen);
    // With two tabs the separator falls between them whichever is active: on the right of an
    // inactive first tab, on the left of an inactive second.
    const int x = nIndex == 0 ? rc.right : rc.left;
    dc.MoveTo(x, T + 3);
    dc.LineTo(x, rc.bottom);
    dc.SelectObject(old);
  }
  if (!p->strCaption.IsEmpty()) {
    CRect text(rc.left, T + 3, rc.right, rc.bottom);
    dc.DrawText(p->strCaption, &text, DT_CENTER | DT_SINGLELINE);
  }
}
