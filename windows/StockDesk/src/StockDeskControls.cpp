// The stock trade window's tab strip, small controls, query list and strips.
#include <algorithm>
#include <cstring>
#include <memory>

#include "KrDialogExt.h"
#include "KrGdiPlus.h"
#include "KrPath.h"
#include "KrStockDesk.h"

namespace stockdesk {

namespace {

using krstockdesk::AmountKey;

// ---- tab images: decoded once per path, kept for the process ----------------------------------------------

std::string ProgramFolder() {
  char exe[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  const size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// A path as the strip reads it: ".\" and other relative paths beside the program.
std::string ResolvedPath(const CString& path) {
  std::string p(path.GetString());
  if (p.empty()) return p;
  if (p.size() > 1 && (p[1] == ':' || (p[0] == '\\' && p[1] == '\\'))) return p;
  if (p.compare(0, 2, ".\\") == 0 || p.compare(0, 2, "./") == 0) p = p.substr(2);
  return KrPathJoin(ProgramFolder(), p);
}

struct ImageCache {
  std::map<std::string, std::unique_ptr<Gdiplus::Image>> images;  // null: could not be read
  int decodes = 0;
};
ImageCache& Cache() {
  static ImageCache cache;
  return cache;
}

Gdiplus::Image* ImageOf(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  const std::string full = ResolvedPath(path);
  ImageCache& c = Cache();
  auto it = c.images.find(full);
  if (it != c.images.end()) return it->second.get();
  ++c.decodes;
  std::unique_ptr<Gdiplus::Image> img(new Gdiplus::Image(KrWideText(full.c_str())));
  if (img->GetLastStatus() != Gdiplus::Ok || img->GetWidth() == 0) img.reset();
  return (c.images[full] = std::move(img)).get();
}

bool FileImageSize(const CString& path, int* width, int* height) {
  Gdiplus::Image* img = ImageOf(path);
  if (!img) return false;
  *width = static_cast<int>(img->GetWidth());
  *height = static_cast<int>(img->GetHeight());
  return true;
}

CCoolTabCtrl::ImageSizeSource g_imageSize = &FileImageSize;

}  // namespace

// ---- the tab strip ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCoolTabCtrl, ::CCoolTabCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SIZING()
END_MESSAGE_MAP()

CCoolTabCtrl::CCoolTabCtrl()
    : m_crInactiveText(RGB(0, 0, 0)), m_crInactive(::GetSysColor(COLOR_BTNFACE)), m_crActiveText(RGB(0, 0, 0)),
      m_crActive(RGB(255, 0, 0)), m_crFrame(RGB(0, 0, 0)), m_crBack(::GetSysColor(COLOR_BTNFACE)),
      m_crExtra(RGB(0, 0, 0)), m_nFrameStyle(1), m_bImageMode(false) {}

CCoolTabCtrl::~CCoolTabCtrl() {}

void CCoolTabCtrl::SetImageSizeSource(ImageSizeSource source) { g_imageSize = source ? source : &FileImageSize; }
int CCoolTabCtrl::ImageDecodes() { return Cache().decodes; }

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent) {
  if (!::CCoolTabCtrl::Create(rc, pParent)) return FALSE;
  SetStyle(KR_TAB_TOP);
  ::SetWindowLongPtrA(m_hWnd, GWLP_ID, kCtrlId);
  // The strip font: 15 pixels, regular weight.
  m_font.DeleteObject();
  m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS, "宋体");
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  return TRUE;
}

void CCoolTabCtrl::SetTabImages(CString inactive, CString active) {
  if (inactive.IsEmpty()) return;
  m_strImage[0] = inactive;
  m_strImage[1] = active;
  m_bImageMode = true;
}

CCoolTabCtrl::Item* CCoolTabCtrl::AddPage(LPCSTR lpszCaption, CWnd* pPage) {
  Item* p = ::CCoolTabCtrl::AddPage(pPage, lpszCaption);
  if (p) m_pageImages[p] = std::make_pair(m_strImage[0], m_strImage[1]);
  Layout();
  return p;
}

CString CCoolTabCtrl::PageImage(int index, bool active) const {
  if (index < 0 || index >= GetPageCount()) return CString();
  auto it = m_pageImages.find(GetItem(index));
  if (it == m_pageImages.end()) return CString();
  return active ? it->second.second : it->second.first;
}

CRect CCoolTabCtrl::GetPageRect() const {
  CRect r(0, 0, 0, 0);
  if (!m_hWnd) return r;
  ::GetClientRect(m_hWnd, &r);
  r.top += kStripHeight;
  r.left += 2;
  r.right -= 2;
  r.bottom -= 2;
  return r;
}

void CCoolTabCtrl::Layout() {
  if (m_items.empty() || !m_hWnd) return;
  CRect page = GetPageRect();
  page.DeflateRect(m_nBorder + 1, m_nBorder + 1);
  CRect strip;
  ::GetClientRect(m_hWnd, &strip);
  strip.left += 2;
  strip.right -= 6;
  strip.bottom = strip.top + kStripHeight;
  std::vector<int> widths;
  CDC* dc = GetDC();
  CFont* old = dc ? dc->SelectObject(&m_font) : nullptr;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Item* p = m_items[i];
    int w = 0;
    if (m_bImageMode) {
      // An image tab is as wide as its active image, plus 1; a missing image leaves 1.
      int iw = 0, ih = 0;
      auto it = m_pageImages.find(p);
      if (it != m_pageImages.end() && !it->second.second.IsEmpty() && g_imageSize(it->second.second, &iw, &ih)) w = iw;
      w += 1;
    } else {
      const CSize ext = dc ? dc->GetTextExtent(p->strCaption) : CSize(0, 0);
      w = ext.cx + 27 - (p->hIcon ? 0 : 18);
    }
    widths.push_back(w);
  }
  if (dc) {
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
  }
  const int n = static_cast<int>(widths.size());
  const int stripW = strip.Width();
  int x = strip.left, sum = 0;
  for (int i = 0; i < n; ++i) {
    const int w = (m_nStyle & KR_TAB_EQUAL) ? stripW / n : widths[i];
    m_items[i]->rc = RECT{x, strip.top, x + w - 1, strip.bottom};
    x += w;
    sum += w;
  }
  if (!(m_nStyle & KR_TAB_EQUAL) && sum > stripW) {
    const int share = stripW / n;
    x = strip.left;
    for (int i = 0; i < n; ++i) {
      const int used = m_items[i]->rc.right - m_items[i]->rc.left + 1;
      const int w = used < widths[i] ? share : widths[i];
      m_items[i]->rc = RECT{x, strip.top, x + w, strip.bottom};
      x += w + 1;
    }
  }
  for (Item* p : m_items)
    if (p->pPage && p->pPage->m_hWnd) p->pPage->MoveWindow(&page, TRUE);
}

void CCoolTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Layout();
  Invalidate(FALSE);
}

void CCoolTabCtrl::OnSizing(UINT nSide, LPRECT rc) {
  CWnd::OnSizing(nSide, rc);
  Layout();
}

void CCoolTabCtrl::DrawFrame(CDC& dc) {
  const CRect page = GetPageRect();
  CPen pen(PS_SOLID, 1, m_crFrame);
  CPen* old = dc.SelectObject(&pen);
  CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
  dc.Rectangle(&page);
  if (m_nFrameStyle == 2) {
    CRect inner = page;
    inner.DeflateRect(1, 1);
    dc.Draw3dRect(&inner, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
  }
  dc.SelectObject(oldBrush);
  dc.SelectObject(old);
}

void CCoolTabCtrl::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_crBack);
  CFont* oldFont = dc.SelectObject(&m_font);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  DrawFrame(dc);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_bImageMode)
      DrawImageItem(dc, m_items[i], i == m_nActive, i);
    else
      DrawColourItem(dc, m_items[i], i == m_nActive);
  }
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void CCoolTabCtrl::DrawColourItem(CDC& dc, Item* p, BOOL bActive) {
  CRect r(p->rc);
  if (bActive) {
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.bottom + 1), m_crActive);
  } else {
    r.top += 2;
    r.bottom += 1;
    dc.FillSolidRect(&r, m_crInactive);
  }
  dc.FillSolidRect(CRect(r.left, r.top, r.left + 2, r.top + 2), m_crBack);
  CPen frame(PS_SOLID, 1, m_crFrame), back(PS_SOLID, 1, m_crBack);
  CPen* old = dc.SelectObject(&frame);
  dc.MoveTo(r.left, r.bottom);
  dc.LineTo(r.left, r.top + 2);
  dc.LineTo(r.left + 2, r.top);
  dc.LineTo(r.right, r.top);
  dc.MoveTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom);
  dc.SelectObject(&back);
  dc.MoveTo(r.right, r.top);
  dc.LineTo(r.right, r.bottom);
  dc.SelectObject(old);
  r.right -= 2;
  r.left += 5;
  if (!p->strCaption.IsEmpty()) {
    dc.SetTextColor(bActive ? m_crActiveText : m_crInactiveText);
    dc.DrawText(p->strCaption, &r, DT_SINGLELINE | DT_CENTER);
  }
}

void CCoolTabCtrl::DrawImageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) {
  CRect r(p->rc);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
  r.top = r.bottom - tm.tmHeight;
  auto it = m_pageImages.find(p);
  const CString none;
  const CString& inactive = it != m_pageImages.end() ? it->second.first : none;
  const CString& active = it != m_pageImages.end() ? it->second.second : none;
  auto drawImage = [&](const CString& path) {
    Gdiplus::Image* img = ImageOf(path);
    if (!img) return;  // the caption is drawn all the same
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.DrawImage(img, Gdiplus::Rect(r.left, r.top, static_cast<INT>(img->GetWidth()), static_cast<INT>(img->GetHeight())));
  };
  if (m_nStyle & KR_TAB_BOTTOM) {
    if (bActive) dc.FillSolidRect(CRect(r.left, r.top - 2, r.right, r.bottom), ::GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(&r, RGB(203, 228, 253));
    dc.SetTextColor(RGB(0, 0, 0));
  } else {
    r.top -= 5;
    dc.SetTextColor(RGB(255, 255, 255));
    if (nIndex == 0) r.right += 1;
    r.bottom += 1;
    if (bActive) {
      dc.SetTextColor(RGB(0, 0, 0));
      drawImage(active);
    } else {
      drawImage(inactive);
      CPen white(PS_SOLID, 1, RGB(255, 255, 255));
      CPen* old = dc.SelectObject(&white);
      const int x = nIndex == 0 ? r.right : r.left;
      dc.MoveTo(x, r.top);
      dc.LineTo(x, r.bottom);
      dc.SelectObject(old);
    }
  }
  if (r.Width() > 16 && p->hIcon) {
    r.right -= 2;
    r.left += 5;
    ::DrawIconEx(dc.GetSafeHdc(), r.left, r.top + 3, p->hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 18;
  }
  if (!p->strCaption.IsEmpty()) {
    r.top += 3;
    dc.DrawText(p->strCaption, &r, DT_CENTER | DT_SINGLELINE);
  }
}

// ---- small controls ------------------------------------------------------------------------------------------

BOOL CKRDialog::Create(UINT templateId, CWnd* parent) { return CDialog::Create(templateId, parent); }

BOOL CKRDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

BEGIN_MESSAGE_MAP(CKRAmountEdit, CEdit)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CKRAmountEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    int start = 0, end = 0;
    GetSel(start, end);
    CString text;
    GetWindowText(text);
    const AmountKey k = krstockdesk::AmountEditKey(std::string(text.GetString()), start, end, (int)pMsg->wParam);
    if (k.action != AmountKey::kPass) {
      if (k.action == AmountKey::kSet) {
        SetWindowText(k.text.c_str());
        SetSel(k.caret, k.caret);
      }
      pMsg->wParam = 0;
      pMsg->lParam = 0;
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CKRAmountEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  CString text;
  GetWindowText(text);
  const std::string tidy = krstockdesk::AmountEditTidy(std::string(text.GetString()));
  if (tidy != text.GetString()) SetWindowText(tidy.c_str());
}

void CKRAmountStatic::SetAmountText(CWnd* pWnd, const CString& text) {
  if (!pWnd || !pWnd->m_hWnd) return;
  pWnd->SetWindowText(krstockdesk::AmountStaticText(std::string(text.GetString())).c_str());
}

BOOL CKRStockCodeEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    int start = 0, end = 0;
    GetSel(start, end);
    CString text;
    GetWindowText(text);
    if (krstockdesk::CodeEditDrops(std::string(text.GetString()), start != end, (int)pMsg->wParam,
                                   (::GetKeyState(VK_CONTROL) & 0x8000) != 0))
      return TRUE;
  }
  return CEdit::PreTranslateMessage(pMsg);
}

// ---- the query list --------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ListQueryTrade, ::CKR_ListQueryTrade)
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CKR_ListQueryTrade::OnUpDataItemParam(int nRow, int, int, KRLISTCTRL_HEAD* pHead, char*& pText,
                                          unsigned long& crText, unsigned long&) {
  if (nRow < 0) return -1;
  if (nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  uint32_t colour = 0;
  if (krstockdesk::RowTextColour(m_nPaneKind, Record(m_display, nRow), (size_t)m_nRecordSize, &colour))
    crText = colour;
  if (!pHead || !pText) return 0;
  const size_t field = (size_t)std::max(pHead->nLength, 0);
  if (pHead->nOffset < 0 || (size_t)pHead->nOffset + field > (size_t)m_nRecordSize) return 0;
  std::string text;
  if (!krstockdesk::CodedText(pHead->nFormat, Record(m_display, nRow) + pHead->nOffset, field, &text)) return 0;
  // The text stays inside the list's cell buffer, which pText points into.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? std::max<size_t>(field, 1) : m_cell.size();
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(pText, text.data(), n);
  pText[n] = 0;
  return 0;
}

void CKR_ListQueryTrade::OnRButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);  // selects the row under the press
  if (!m_hWnd) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const krstockdesk::MenuEntry& e : krstockdesk::ListMenu(m_nPaneKind)) menu.AppendMenu(MF_STRING, e.id, e.caption);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CKR_ListQueryTrade::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDblClk(nFlags, point);
  if (!m_hWnd) return;
  LVHITTESTINFO hi = {};
  hi.pt = point;
  const int row = (int)::SendMessageA(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
  if (row >= 0)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KR_STOCKDESK_LISTDBLCLK, (WPARAM)row, 0);
}

// ---- strips ------------------------------------------------------------------------------------------------

namespace {
void FillTypes(CWnd* dlg, const std::vector<std::string>& entries) {
  CWnd* combo = dlg->GetDlgItem(KR_IDC_STOCKDESK_TYPE);
  if (!combo) return;
  const int was = (int)combo->SendMessage(CB_GETCURSEL);
  combo->SendMessage(CB_RESETCONTENT);
  for (const std::string& e : entries) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  // The old index again; one past the shorter list selects nothing.
  combo->SendMessage(CB_SETCURSEL, (WPARAM)(was < 0 ? 0 : was));
}
}  // namespace

BEGIN_MESSAGE_MAP(CKRDialog_ForFilter, CKRDialog)
  ON_WM_SHOWWINDOW()
  ON_EN_CHANGE(KR_IDC_STOCKDESK_CODE, OnCodeChange)
  ON_CBN_SELCHANGE(KR_IDC_STOCKDESK_TYPE, OnTypeChange)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_REFRESH, OnRefresh)
END_MESSAGE_MAP()

void CKRDialog_ForFilter::DoDataExchange(CDataExchange* pDX) {
  CKRDialog::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_STOCKDESK_CODE, m_code);
  DDX_Text(pDX, KR_IDC_STOCKDESK_CODE, m_strCode);
  DDX_CBIndex(pDX, KR_IDC_STOCKDESK_TYPE, m_nType);
}

BOOL CKRDialog_ForFilter::OnInitDialog() {
  CKRDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  FillTypes(this, krstockdesk::TypeListEntries(true));
  SendDlgItemMessage(KR_IDC_STOCKDESK_TYPE, CB_SETCURSEL, 0);
  m_nType = 0;
  return TRUE;
}

void CKRDialog_ForFilter::RefillTypes(const char* login220) {
  if (login220 && m_hWnd) FillTypes(this, krstockdesk::TypeListEntries(krstockdesk::IsCreditLogin(login220)));
}

void CKRDialog_ForFilter::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKRDialog::OnShowWindow(bShow, nStatus);
  if (auto* pane = dynamic_cast<CStockQueryPane*>(GetParent())) RefillTypes(pane->LoginRow());
}

void CKRDialog_ForFilter::PostToParent(UINT msg, WPARAM wParam) {
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd) parent->PostMessage(msg, wParam, 0);
}

void CKRDialog_ForFilter::OnCodeChange() {
  UpdateData(TRUE);
  PostToParent(WM_KR_FILTER_CODE, reinterpret_cast<WPARAM>(&m_strCode));
}
void CKRDialog_ForFilter::OnTypeChange() {
  UpdateData(TRUE);
  PostToParent(WM_KR_FILTER_TYPE, (WPARAM)m_nType);
}
void CKRDialog_ForFilter::OnRefresh() {
  UpdateData(TRUE);
  PostToParent(WM_KR_FILTER_QUERY, 0);
}

BEGIN_MESSAGE_MAP(CKRDialog_ForQueryCancel, CKRDialog)
  ON_WM_SHOWWINDOW()
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CHECKALL, OnCheckAll)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCEL, OnCancel1)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCELREFRESH, OnRefresh)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCELALL, OnCancelAll)
  ON_EN_CHANGE(KR_IDC_STOCKDESK_CODE, OnCodeChange)
  ON_CBN_SELCHANGE(KR_IDC_STOCKDESK_TYPE, OnTypeChange)
END_MESSAGE_MAP()

void CKRDialog_ForQueryCancel::DoDataExchange(CDataExchange* pDX) {
  CKRDialog::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_STOCKDESK_CODE, m_code);
  DDX_Control(pDX, KR_IDC_STOCKDESK_PRICE1, m_price1);
  DDX_Control(pDX, KR_IDC_STOCKDESK_PRICE2, m_price2);
  DDX_Text(pDX, KR_IDC_STOCKDESK_CODE, m_strCode);
  DDX_CBIndex(pDX, KR_IDC_STOCKDESK_TYPE, m_nType);
  DDX_Check(pDX, KR_IDC_STOCKDESK_CHECKALL, m_bCheckAll);
}

BOOL CKRDialog_ForQueryCancel::OnInitDialog() {
  CKRDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  FillTypes(this, krstockdesk::TypeListEntries(true));
  SendDlgItemMessage(KR_IDC_STOCKDESK_TYPE, CB_SETCURSEL, 0);
  m_nType = 0;
  for (int id : {KR_IDC_STOCKDESK_PRICELABEL, KR_IDC_STOCKDESK_PRICE1, KR_IDC_STOCKDESK_PRICE2})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  return TRUE;
}

void CKRDialog_ForQueryCancel::RefillTypes(const char* login220) {
  if (login220 && m_hWnd) FillTypes(this, krstockdesk::TypeListEntries(krstockdesk::IsCreditLogin(login220)));
}

void CKRDialog_ForQueryCancel::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKRDialog::OnShowWindow(bShow, nStatus);
  if (auto* pane = dynamic_cast<CStockQueryPane*>(GetParent())) RefillTypes(pane->LoginRow());
}

void CKRDialog_ForQueryCancel::PostToParent(UINT msg, WPARAM wParam) {
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd) parent->PostMessage(msg, wParam, 0);
}

void CKRDialog_ForQueryCancel::OnCheckAll() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_CHECKALL, m_bCheckAll ? 1 : 0);
}
void CKRDialog_ForQueryCancel::OnCancel1() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_TICKED, 1);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}
void CKRDialog_ForQueryCancel::OnRefresh() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_REFRESH, 0);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}
void CKRDialog_ForQueryCancel::OnCancelAll() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_ALL, 1);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}
void CKRDialog_ForQueryCancel::OnCodeChange() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_CODE, reinterpret_cast<WPARAM>(&m_strCode));
}
void CKRDialog_ForQueryCancel::OnTypeChange() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_TYPE, (WPARAM)m_nType);
}

}  // namespace stockdesk
