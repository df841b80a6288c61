// The tab strip.
#include <string.h>

#include "KrGdiPlus.h"
#include "KrPath.h"
#include "KrShellWidgets.h"
#include "KrDialogExt.h"
#include "KrTabDeskLook.h"

namespace {
int g_slideCounter = 10;
int g_slideStep = 0;
int g_imageLoads = 0;

// One tab image from beside the program; null when it cannot be read.
Gdiplus::Image* ReadTabImage(BOOL bActive) {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  folder = folder.substr(0, folder.find_last_of('\\'));
  std::string path = KrPathJoin(folder, "config", "icon", bActive ? "imag_cx2.png" : "imag_cx.png");
  ++g_imageLoads;
  Gdiplus::Image* img = new Gdiplus::Image(KrWideText(path.c_str()));
  if (img->GetLastStatus() != Gdiplus::Ok) {
    delete img;
    img = nullptr;
  }
  return img;
}
}  // namespace

RECT KrTabRow(const RECT& client, UINT nStyle) {
  RECT r = client;
  if (nStyle & KR_TAB_BOTTOM) {
    r.left += 6;
    r.right -= 6;
    r.top = r.bottom - 18;
    r.bottom -= 1;
  } else if (nStyle & KR_TAB_TOP) {
    r.bottom = r.top + 18;
  }
  return r;
}

RECT KrTabPageArea(const RECT& client, UINT nStyle) {
  RECT r = client;
  if (nStyle & KR_TAB_BOTTOM)
    r.bottom -= 18;
  else if (nStyle & KR_TAB_TOP)
    r.top += 20;
  return r;
}

RECT KrTopTabDrawArea(const RECT& item, int fontHeight, int index, int look) {
  RECT r = item;
  r.top = r.bottom - fontHeight - 5;
  r.bottom += 1;
  if (look == KR_TOPTAB_WIDE) {
    r.left -= 1;
    if (index == 0) r.right += 1;
  } else {
    r.left += index == 0 ? 1 : -1;
  }
  return r;
}

std::vector<RECT> KrTabRects(const std::vector<int>& widths, const RECT& row, UINT nStyle) {
  std::vector<RECT> rects;
  if (widths.empty()) return rects;
  const int rowW = row.right - row.left;
  const int n = static_cast<int>(widths.size());
  int x = row.left + 1;
  long sum = 0;
  for (int w : widths) {
    int width = (nStyle & KR_TAB_EQUAL) ? rowW / n : w;
    rects.push_back(RECT{x, row.top, x + width - 1, row.bottom});
    x += width;
    sum += width;
  }
  if (!(nStyle & KR_TAB_EQUAL) && sum > rowW) {
    unsigned share = static_cast<unsigned>(rowW) / static_cast<unsigned>(n);
    x = row.left;
    for (int i = 0; i < n; ++i) {
      int width = std::min(widths[i], static_cast<int>(share));
      rects[i] = RECT{x, row.top, x + width, row.bottom};
      x += width + 1;
    }
  }
  return rects;
}

IMPLEMENT_DYNCREATE(CCoolTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CCoolTabCtrl, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SIZING()
ON_WM_SIZE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCoolTabCtrl::CCoolTabCtrl()
    : m_nActive(-1), m_nStyle(KR_TAB_BOTTOM), m_nBorder(1), m_bStripFill(FALSE), m_crStripFill(RGB(239, 239, 239)) {
  m_pImages[0] = m_pImages[1] = nullptr;
  m_bImagesRead = FALSE;
}

Gdiplus::Image* CCoolTabCtrl::TabImage(BOOL bActive) {
  // Both images are read at the first paint that needs them and kept for the strip's life.
  if (!m_bImagesRead) {
    m_bImagesRead = TRUE;
    m_pImages[0] = ReadTabImage(FALSE);
    m_pImages[1] = ReadTabImage(TRUE);
  }
  return m_pImages[bActive ? 1 : 0];
}

CCoolTabCtrl::~CCoolTabCtrl() {
  for (Item* p : m_items) {
    if (!p->bCallerOwns && p->pPage != nullptr) {
      if (p->pPage->m_hWnd != nullptr) p->pPage->DestroyWindow();
      delete p->pPage;
    }
    delete p;
  }
  m_items.clear();
  delete m_pImages[0];
  delete m_pImages[1];
  delete m_pDesk;
}

int CCoolTabCtrl::ImageLoads() {
  return g_imageLoads;
}

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent) {
  m_nStyle = KR_TAB_TOP;
  CString cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                    static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, pParent, KR_TAB_CTRL_ID);
}

int CCoolTabCtrl::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = -12;
  lf.lfWeight = 570;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 1;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  strcpy(lf.lfFaceName, "宋体");
  m_font.CreateFontIndirect(&lf);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  return 0;
}

CCoolTabCtrl::Item* CCoolTabCtrl::AddPage(CWnd* pPage, LPCSTR lpszCaption) {
  Item* p = new Item{pPage, TRUE, lpszCaption != nullptr ? lpszCaption : "", nullptr, RECT{0, 0, 0, 0}};
  CRect client;
  GetClientRect(&client);
  RECT area = KrTabPageArea(client, m_nStyle);
  if (pPage != nullptr && pPage->m_hWnd != nullptr) pPage->MoveWindow(&area, TRUE);
  if (m_pDesk != nullptr) {
    GetPageRect(&area);
    if (pPage != nullptr && pPage->m_hWnd != nullptr) pPage->MoveWindow(&area, TRUE);
  }
  m_items.push_back(p);
  if (m_nActive != static_cast<int>(m_items.size()) && pPage != nullptr && pPage->m_hWnd != nullptr)
    pPage->ShowWindow(SW_HIDE);
  return p;
}

void CCoolTabCtrl::CalcItemRects() {
  if (m_items.empty() || m_hWnd == nullptr) return;
  if (m_pDesk != nullptr) return DeskCalcItemRects();
  CRect client;
  GetClientRect(&client);
  RECT area = KrTabPageArea(client, m_nStyle);
  CRect win;
  GetWindowRect(&win);
  ScreenToClient(&win);
  RECT row = KrTabRow(win, m_nStyle);
  CDC* dc = GetDC();
  // Measured in the font the captions are drawn with.
  CFont* oldFont = m_font.GetSafeHandle() != nullptr ? dc->SelectObject(&m_font) : nullptr;
  std::vector<int> widths;
  for (Item* p : m_items) {
    CSize ext = dc->GetTextExtent(p->strCaption);
    widths.push_back(ext.cx + 9 + (p->hIcon != nullptr ? 18 : 0));
    if (p->pPage != nullptr && p->pPage->m_hWnd != nullptr) p->pPage->MoveWindow(&area, TRUE);
  }
  if (oldFont != nullptr) dc->SelectObject(oldFont);
  ReleaseDC(dc);
  std::vector<RECT> rects = KrTabRects(widths, row, m_nStyle);
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->rc = rects[i];
}

void CCoolTabCtrl::SetActivePage(int nIndex) {
  if (m_pDesk != nullptr) return DeskSetActivePage(nIndex);
  if (nIndex == m_nActive) return;
  if (m_nActive >= 0 && m_nActive < static_cast<int>(m_items.size())) {
    CWnd* old = m_items[m_nActive]->pPage;
    if (old != nullptr && old->m_hWnd != nullptr) old->ShowWindow(SW_HIDE);
  }
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size()) || m_items[nIndex] == nullptr) return;
  m_nActive = nIndex;
  CWnd* page = m_items[nIndex]->pPage;
  if (m_nStyle & KR_TAB_SLIDE)
    SetTimer(100, 15, nullptr);
  else if (page != nullptr && page->m_hWnd != nullptr)
    page->ShowWindow(SW_SHOW);
}

void CCoolTabCtrl::Relayout() {
  CalcItemRects();
  int active = m_nActive < 0 ? 0 : m_nActive;
  m_nActive = -1;
  SetActivePage(active);
  Invalidate(TRUE);
}

void CCoolTabCtrl::OnTimer(UINT_PTR) {
  if (m_pDesk != nullptr) return DeskSlide();
  if (m_nActive < 0 || m_nActive >= static_cast<int>(m_items.size())) return;
  CWnd* page = m_items[m_nActive]->pPage;
  CRect client;
  GetClientRect(&client);
  CRect target = KrTabPageArea(client, m_nStyle);
  target.DeflateRect(m_nBorder + 1, m_nBorder + 1);
  const int W = target.Width();
  if (page == nullptr || page->m_hWnd == nullptr) return;
  if (g_slideCounter == 10) {
    g_slideStep = static_cast<int>(static_cast<unsigned>(W) / 10u);
    page->MoveWindow(11 - W, target.top, W - 1, target.Height(), TRUE);
    page->ShowWindow(SW_SHOW);
    g_slideCounter = 9;
  } else if (g_slideCounter > 0) {
    int left = 1 - g_slideStep * g_slideCounter;
    int right = W - g_slideStep * g_slideCounter;
    page->MoveWindow(left, target.top, right - left, target.Height(), TRUE);
    --g_slideCounter;
  } else {
    page->MoveWindow(&target, TRUE);
    KillTimer(100);
    g_slideCounter = 10;
  }
}

void CCoolTabCtrl::OnPaint() {
  if (m_pDesk != nullptr) return DeskPaint();
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  if (m_bStripFill) {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crStripFill);
  }
  CFont* oldFont = dc.SelectObject(&m_font);
  int oldMode = dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) DrawPageItem(dc, m_items[i], i == m_nActive, i);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void CCoolTabCtrl::DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) {
  CRect r(p->rc);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
  r.top = r.bottom - tm.tmHeight;
  if (m_nStyle & KR_TAB_BOTTOM) {
    if (bActive) {
      r.top -= 2;
      dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
      r.top += 1;
    } else {
      r.bottom -= 1;
    }
    dc.FillSolidRect(&r, RGB(203, 228, 253));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0)),
        shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&white);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom - 1);
    dc.SelectObject(&shadow);
    dc.MoveTo(r.left + 1, r.bottom - 2);
    dc.LineTo(r.left + 1, r.bottom - 1);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.MoveTo(r.right - 2, r.bottom - 2);
    dc.LineTo(r.right - 1, r.bottom - 2);
    dc.LineTo(r.right - 1, r.top - 1);
    dc.SelectObject(&black);
    dc.MoveTo(r.left + 2, r.bottom);
    dc.LineTo(r.right - 2, r.bottom);
    dc.LineTo(r.right, r.bottom - 2);
    dc.MoveTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom - 1);
    dc.SelectObject(old);
    r.top -= 1;
  } else if (m_nStyle & KR_TAB_TOP) {
    r = CRect(KrTopTabDrawArea(p->rc, tm.tmHeight, nIndex, m_nTopTabLook));
    dc.SetTextColor(RGB(255, 255, 255));
    Gdiplus::Image* img = TabImage(bActive);
    if (img != nullptr) {
      Gdiplus::Graphics g(dc.GetSafeHdc());
      g.DrawImage(img, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
    }
    if (bActive) {
      dc.SetTextColor(RGB(0, 0, 0));
    } else {
      CPen white(PS_SOLID, 1, RGB(255, 255, 255));
      CPen* old = dc.SelectObject(&white);
      int x = nIndex == 0 ? r.right : r.left;
      dc.MoveTo(x, r.top);
      dc.LineTo(x, r.bottom);
      dc.SelectObject(old);
    }
  }
  if (r.Width() > 16 && p->hIcon != nullptr) {
    if (m_nTopTabLook != KR_TOPTAB_WIDE || !(m_nStyle & KR_TAB_TOP)) r.right -= 2;
    ::DrawIconEx(dc.GetSafeHdc(), r.left + 5, r.top + 3, p->hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 23;
  }
  if (!p->strCaption.IsEmpty()) {
    r.top += 3;
    dc.DrawText(p->strCaption, &r, DT_CENTER | DT_SINGLELINE);
  }
}

void CCoolTabCtrl::OnLButtonDown(UINT nFlags, CPoint pt) {
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
    if (::PtInRect(&m_items[i]->rc, pt)) {
      SetActivePage(i);
      CWnd* parent = GetParent();
      if (parent != nullptr) parent->PostMessage(KR_WM_TAB_CLICKED, static_cast<WPARAM>(i), 0);
      Invalidate(TRUE);
      break;
    }
  CWnd::OnLButtonDown(nFlags, pt);
}

void CCoolTabCtrl::OnSizing(UINT nSide, LPRECT rc) {
  CWnd::OnSizing(nSide, rc);
  if (m_pDesk != nullptr) m_pDesk->bDrawing = FALSE;
  CalcItemRects();
}

void CCoolTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_pDesk != nullptr) m_pDesk->bDrawing = TRUE;
  CalcItemRects();
  if (m_pDesk != nullptr) Invalidate(TRUE);
}

BOOL CCoolTabCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* parent = GetParent();
  if (parent != nullptr) parent->SendMessage(WM_NOTIFY, wParam, lParam);
  *pResult = 0;
  return TRUE;
}
