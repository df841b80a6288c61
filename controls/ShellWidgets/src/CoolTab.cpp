// The tab strip.
#include <string.h>

#include <map>
#include <memory>

#include "KrGdiPlus.h"
#include "KrPath.h"
#include "KrShellWidgets.h"
#include "KrDialogExt.h"
#include "KrTabDeskLook.h"
#include "CoolTabDraw.h"


namespace {
// Tick of the running slide: 10 before the first move, 9 to 1 while the page moves in, 0 for the
// last. The strips of the process share it with g_slideStep, so OnTimer must put it back to 10
// when a slide ends.
int g_slideCounter = 10;
// A tenth of the page width. OnTimer works it out at tick 10, and the later ticks of that slide
// rely on it.
int g_slideStep = 0;
int g_imageLoads = 0;

// One tab image from beside the program; null when it cannot be read.
Gdiplus::Image* ReadTabImage(BOOL bActive) {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  folder = folder.substr(0, folder.find_last_of('\\'));
  std::string path = KrPathJoin(folder, "config", "icon", bActive ? "imag_cx2.png" : "imag_cx.png");
  // Counted before the result is known, so failed reads are included.
  ++g_imageLoads;
  Gdiplus::Image* img = new Gdiplus::Image(KrWideText(path.c_str()));
  // The Gdiplus::Image constructor gives back an object even when the file is missing or damaged;
  // only the status tells. A failed object is deleted here so that callers need to test for null
  // alone.
  if (img->GetLastStatus() != Gdiplus::Ok) {
    delete img;
    img = nullptr;
  }
  return img;
}
// ---- the framed look's images: decoded once per path, kept for the process

std::string ProgramFolder() {
  char exe[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  const size_t slash = folder.find_last_of('\\');
  // Without a backslash the result is an empty folder, which keeps npos out of substr.
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// A path as the strip reads it: ".\" and other relative paths beside the program.
std::string ResolvedPath(const CString& path) {
  std::string p(path.GetString());
  if (p.empty()) return p;
  // A drive path ("C:\...") or a network path ("\\...") is taken as it is.
  if (p.size() > 1 && (p[1] == ':' || (p[0] == '\\' && p[1] == '\\'))) return p;
  // ".\icon\a.png" becomes "icon\a.png" before it is joined to the program folder, so both
  // spellings lead to the same full path and share one cache entry.
  if (p.compare(0, 2, ".\\") == 0 || p.compare(0, 2, "./") == 0) p = p.substr(2);
  return KrPathJoin(ProgramFolder(), p);
}

// Keyed by the resolved path. A null entry is a remembered failure: the file is not tried again,
// even if it appears later.
struct ImageCache {
  std::map<std::string, std::unique_ptr<Gdiplus::Image>> images;  // null: could not be read
  int decodes = 0;
};
ImageCache& Cache() {
  static ImageCache* cache = new ImageCache();  // kept for the process: painting may come late
  return *cache;
}

// Looks the path up and decodes it on the first request. The cache owns the image, so callers must
// not delete it; null means an empty path or an unreadable file.
Gdiplus::Image* ImageOf(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  const std::string full = ResolvedPath(path);
  ImageCache& c = Cache();
  auto it = c.images.find(full);
  if (it != c.images.end()) return it->second.get();
  ++c.decodes;
  std::unique_ptr<Gdiplus::Image> img(new Gdiplus::Image(KrWideText(full.c_str())));
  // An image of zero width counts as unreadable, so FileImageSize does not report a width of 0 as
  // a success.
  if (img->GetLastStatus() != Gdiplus::Ok || img->GetWidth() == 0) img.reset();
  return (c.images[full] = std::move(img)).get();
}

// On false the two outputs are left untouched, so the caller sets its own defaults first, as
// Layout does with zeros.
bool FileImageSize(const CString& path, int* width, int* height) {
  Gdiplus::Image* img = ImageOf(path);
  if (!img) return false;
  *width = static_cast<int>(img->GetWidth());
  *height = static_cast<int>(img->GetHeight());
  return true;
}

// Layout measures image tabs through this pointer, which SetImageSizeSource can replace. Drawing
// goes to ImageOf directly and is not affected by it.
CCoolTabCtrl::ImageSizeSource g_imageSize = &FileImageSize;

}  // namespace

// The strip's row within a rectangle. KR_TAB_BOTTOM is tested first and wins over KR_TAB_TOP; with
// neither flag the rectangle comes back unchanged.
RECT KrTabRow(const RECT& client, UINT nStyle) {
  RECT r = client;
  if (nStyle & KR_TAB_BOTTOM) {
    r.left += 6;
    r.right -= 6;
    // The top is taken from the bottom before the bottom moves up by one. For a client bottom of
    // 200 the row runs from 182 to 199.
    r.top = r.bottom - 18;
    r.bottom -= 1;
  } else if (nStyle & KR_TAB_TOP) {
    r.bottom = r.top + 18;
  }
  return r;
}

// What is left for the pages: a bottom strip takes 18 pixels and a top strip 20, two more than the
// row that KrTabRow gives.
RECT KrTabPageArea(const RECT& client, UINT nStyle) {
  RECT r = client;
  if (nStyle & KR_TAB_BOTTOM)
    r.bottom -= 18;
  else if (nStyle & KR_TAB_TOP)
    r.top += 20;
  return r;
}

// The tests are independent, so the space for several sides adds up when more than one flag is
// set, unlike in KrTabPageArea.
RECT KrSideTabPageArea(const RECT& client, UINT nStyle) {
  RECT r = client;
  if (nStyle & KR_TAB_BOTTOM) r.bottom -= 28;
  if (nStyle & KR_TAB_TOP) r.top += 29;
  if (nStyle & KR_TAB_LEFT) r.left += 29;
  if (nStyle & KR_TAB_RIGHT) r.right -= 27;
  return r;
}

// Lays tabs of their own lengths end to end in a strip 28 pixels deep, downwards for left and
// right strips and rightwards otherwise. Nothing is shrunk when they run past the end of the
// client.
std::vector<RECT> KrSideTabRects(const std::vector<int>& widths, const std::vector<bool>& icons, const RECT& client,
                                 UINT nStyle) {
  std::vector<RECT> rects;
  const bool side = (nStyle & (KR_TAB_LEFT | KR_TAB_RIGHT)) != 0;
  RECT strip = client;
  if (nStyle & KR_TAB_LEFT) {
    strip.right = strip.left + 28;
  } else if (nStyle & KR_TAB_RIGHT) {
    strip.left = strip.right - 28;
  } else if (nStyle & KR_TAB_BOTTOM) {
    strip.left += 6;
    strip.right -= 6;
    strip.bottom -= 1;
    // Uses the bottom already raised by one: a client bottom of 200 gives a strip from 171 to 199.
    strip.top = strip.bottom - 28;
  } else {
    strip.bottom = strip.top + 28;
  }
  int at = side ? strip.top : strip.left;
  for (size_t i = 0; i < widths.size(); ++i) {
    // An icons vector shorter than widths is allowed; the tabs beyond its end count as having no
    // icon.
    const bool icon = i < icons.size() && icons[i];
    // A caption of 40 pixels gives a tab of 59, or 77 with an icon.
    const int length = widths[i] + (icon ? 27 : 9) + 10;
    if (side)
      rects.push_back(RECT{strip.left + 3, at, strip.right, at + length});
    else
      rects.push_back(RECT{at, strip.top + 3, at + length, strip.bottom});
    at += length;
  }
  return rects;
}

RECT KrTopTabDrawArea(const RECT& item, int fontHeight, int index, int look) {
  RECT r = item;
  // Must come before the bottom is moved. With an item bottom of 18 and a font height of 12 the
  // area runs from 1 to 19.
  r.top = r.bottom - fontHeight - 5;
  r.bottom += 1;
  if (look == KR_TOPTAB_WIDE) {
    r.left -= 1;
    if (index == 0) r.right += 1;
  } else {
    // In the ordinary look the first tab begins one pixel later and the others one pixel earlier,
    // over the gap that KrTabRects leaves between tabs.
    r.left += index == 0 ? 1 : -1;
  }
  return r;
}

// Gives one rectangle per width, in the same order; CalcItemRects relies on that when it copies
// them back by index.
std::vector<RECT> KrTabRects(const std::vector<int>& widths, const RECT& row, UINT nStyle) {
  std::vector<RECT> rects;
  // Also keeps the divisions by n below from dividing by zero.
  if (widths.empty()) return rects;
  const int rowW = row.right - row.left;
  const int n = static_cast<int>(widths.size());
  int x = row.left + 1;
  long sum = 0;
  for (int w : widths) {
    int width = (nStyle & KR_TAB_EQUAL) ? rowW / n : w;
    // The right edge stops one short of the next tab's left. Widths 50 and 60 in a row starting at
    // 0 give 1 to 50 and 51 to 110.
    rects.push_back(RECT{x, row.top, x + width - 1, row.bottom});
    x += width;
    sum += width;
  }
  // Equal tabs are left out because n times rowW / n cannot exceed the row.
  if (!(nStyle & KR_TAB_EQUAL) && sum > rowW) {
    unsigned share = static_cast<unsigned>(rowW) / static_cast<unsigned>(n);
    x = row.left;
    for (int i = 0; i < n; ++i) {
      // Narrow tabs keep their width and only wider ones are cut to the share. Widths 30, 80 and
      // 60 in a row of 100 have a share of 33 and give 0 to 30, 31 to 64 and 65 to 98.
      int width = std::min(widths[i], static_cast<int>(share));
      rects[i] = RECT{x, row.top, x + width, row.bottom};
      x += width + 1;
    }
  }
  return rects;
}

// Shortens a caption by whole characters until fits accepts it, so a two-byte character is not
// split. fits is called with the prefix alone, without the dots, and context is handed to it
// unchanged.
std::string KrTabCutCaption(const std::string& caption, bool (*fits)(const std::string&, void*), void* context) {
  // Character boundaries from the start: a byte of 0x81..0xFE leads a two-byte character.
  std::vector<size_t> ends;
  for (size_t i = 0; i < caption.size();) {
    const unsigned char c = static_cast<unsigned char>(caption[i]);
    // A lead byte at the very end counts as a character of one byte, so no boundary lies beyond
    // the text.
    i += (c >= 0x81 && c <= 0xFE && i + 1 < caption.size()) ? 2 : 1;
    ends.push_back(i);
  }
  size_t n = ends.size();
  int cuts = 0;
  // At most ten characters go here, so the result may still be too wide: with no room at all, 30
  // single-byte characters end as 19 and the dots.
  while (n > 0 && cuts < 10 && !fits(caption.substr(0, ends[n - 1]), context)) {
    --n;
    ++cuts;
  }
  if (cuts == 0) return caption;
  // One more character makes way for the dots. If "ABCDEF" first fits as "ABCD", the result is
  // "ABC...". When no character is left, the dots stand alone.
  if (n > 0) --n;
  return caption.substr(0, n > 0 ? ends[n - 1] : 0) + "...";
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
    : m_crInactiveText(RGB(0, 0, 0)), m_crInactive(::GetSysColor(COLOR_BTNFACE)), m_crActiveText(RGB(0, 0, 0)),
      m_crActive(RGB(255, 0, 0)), m_crFrame(RGB(0, 0, 0)), m_crBack(::GetSysColor(COLOR_BTNFACE)),
      m_crExtra(RGB(0, 0, 0)), m_nFrameStyle(1),
      m_nActive(-1), m_nStyle(KR_TAB_BOTTOM), m_nBorder(1), m_bStripFill(FALSE), m_crStripFill(RGB(239, 239, 239)) {
  m_pImages[0] = m_pImages[1] = nullptr;
  m_bImagesRead = FALSE;
}

Gdiplus::Image* CCoolTabCtrl::TabImage(BOOL bActive) {
  // Both images are read at the first paint that needs them and kept for the strip's life.
  if (!m_bImagesRead) {
    // Set before reading, whatever the outcome: an image that cannot be read stays null and is not
    // looked for again at every paint.
    m_bImagesRead = TRUE;
    m_pImages[0] = ReadTabImage(FALSE);
    m_pImages[1] = ReadTabImage(TRUE);
  }
  return m_pImages[bActive ? 1 : 0];
}

// Frees the items. A page goes with them only when bCallerOwns is not set, and then its window is
// destroyed before the object is deleted; other pages remain the caller's to free.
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

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent) { return Create(rc, pParent, KR_TAB_CTRL_ID, KR_TAB_TOP); }

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent, UINT nId) { return Create(rc, pParent, nId, KR_TAB_TOP); }

BOOL CCoolTabCtrl::Create(const RECT& rc, CWnd* pParent, UINT nID, UINT nStyle) {
  // Stored first because WM_CREATE is handled inside CWnd::Create, and the handlers must see this
  // style rather than the constructor's KR_TAB_BOTTOM.
  m_nStyle = nStyle;
  CString cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                    static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  // WS_CLIPCHILDREN keeps the strip's painting off the page windows lying on it.
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, pParent, nID);
}

int CCoolTabCtrl::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  // A negative height asks for characters of 12 pixels, not counting the internal leading.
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
  // SetFramedLook stops early when there is no window, so a look chosen before creation gets its
  // font here.
  if (m_bFramed) SetFramedFont();
  // A flat look chosen earlier is applied again, this time with a window, so that the font is sent
  // and the tabs are laid out.
  if (m_bFlat) SetFlatLook(m_flat);
  if (m_pDesk != nullptr) {  // the desks' look was chosen before creation: its font again
    KrMakeTabDeskFont(m_font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  }
  return 0;
}

void CCoolTabCtrl::SetFlatLook(const KrCoolTabFlatLook& look) {
  m_bFlat = TRUE;
  m_flat = look;
  // The old font has to go first: a CFont that still holds a handle must not be given a new one.
  if (m_flatFont.GetSafeHandle() != nullptr) m_flatFont.DeleteObject();
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = look.fontHeight;
  lf.lfWeight = look.fontWeight;
  lf.lfCharSet = GB2312_CHARSET;
  // The structure was zeroed and one byte is left over, so a face name that is too long is cut but
  // still terminated.
  strncpy(lf.lfFaceName, look.fontFace, sizeof lf.lfFaceName - 1);
  m_flatFont.CreateFontIndirect(&lf);
  // Without a window only the values and the font are kept; OnCreate calls this method again.
  if (m_hWnd != nullptr) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_flatFont.GetSafeHandle()), TRUE);
    CalcItemRects();
    Invalidate(TRUE);
  }
}

namespace {
// What CaptionFits needs, passed through the plain void pointer of KrTabCutCaption.
struct FitContext {
  CDC* dc;
  int width;
};
bool CaptionFits(const std::string& text, void* context) {
  FitContext* f = static_cast<FitContext*>(context);
  // Measures in the font selected into the device context at that moment, so OnPaint must select
  // the caption font before it draws the items.
  return f->dc->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx <= f->width;
}
}  // namespace

void CCoolTabCtrl::DrawFlatItem(CDC& dc, Item* p, BOOL bActive) {
  CRect r(p->rc);
  dc.FillSolidRect(&r, bActive ? m_flat.activeBack : m_flat.back);
  CPen pen(PS_SOLID, 1, m_flat.framePen);
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(r.left, r.top);
  // The right and bottom edges of a rectangle lie outside it, so the outline runs one pixel inside
  // them.
  dc.LineTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  if (m_flat.frameStyle == 2) {
    CRect in = r;
    in.DeflateRect(2, 2);
    dc.MoveTo(in.left, in.top);
    dc.LineTo(in.right - 1, in.top);
    dc.LineTo(in.right - 1, in.bottom - 1);
    dc.LineTo(in.left, in.bottom - 1);
    dc.LineTo(in.left, in.top);
  }
  // The pen must leave the device context before it is destroyed. The corner squares are painted
  // after the outline because they cover its corners.
  dc.SelectObject(old);
  // Two-by-two corners in the strip's colour.
  dc.FillSolidRect(r.left, r.top, 2, 2, m_flat.stripBack);
  dc.FillSolidRect(r.right - 2, r.top, 2, 2, m_flat.stripBack);
  dc.FillSolidRect(r.left, r.bottom - 2, 2, 2, m_flat.stripBack);
  dc.FillSolidRect(r.right - 2, r.bottom - 2, 2, 2, m_flat.stripBack);
  CRect text = r;
  // 23 pixels are 5 before the icon, 16 for it and 2 after; a tab no wider than that shows no
  // icon.
  if (p->hIcon != nullptr && r.Width() > 23) {
    ::DrawIconEx(dc.GetSafeHdc(), r.left + 5, r.top + (r.Height() - 16) / 2, p->hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    text.left += 23;
  }
  text.top += 5;
  // A tab 100 pixels wide with an icon leaves 77 for the text, of which the caption may fill 73.
  FitContext fit{&dc, text.Width() - 4};
  const std::string caption(static_cast<LPCSTR>(p->strCaption));
  // The cut text is kept apart from strCaption, so CalcItemRects goes on measuring the whole
  // caption and the text can grow back when the tab widens.
  p->strShown = KrTabCutCaption(caption, &CaptionFits, &fit).c_str();
  dc.SetTextColor(bActive ? m_flat.activeCaption : m_flat.caption);
  dc.DrawText(p->strShown, &text, DT_CENTER | DT_SINGLELINE);
}

// Adds a tab and moves its page into place, without activating it. The returned item belongs to
// the strip, which deletes it in its destructor. A null caption becomes an empty one.
CCoolTabCtrl::Item* CCoolTabCtrl::AddPage(CWnd* pPage, LPCSTR lpszCaption) {
  Item* p = new Item{pPage, TRUE, lpszCaption != nullptr ? lpszCaption : "", nullptr, RECT{0, 0, 0, 0}};
  CRect client;
  GetClientRect(&client);
  RECT area = TabPageArea(client);
  if (m_bFlat) {
    area = client;
    area.top += m_flat.tabHeight;
  }
  if (pPage != nullptr && pPage->m_hWnd != nullptr) pPage->MoveWindow(&area, TRUE);
  if (m_pDesk != nullptr) {
    GetPageRect(&area);
    if (pPage != nullptr && pPage->m_hWnd != nullptr) pPage->MoveWindow(&area, TRUE);
  }
  m_items.push_back(p);
  if (m_nActive != static_cast<int>(m_items.size()) && pPage != nullptr && pPage->m_hWnd != nullptr)
    pPage->ShowWindow(SW_HIDE);
  // Only the framed look lays out its tabs at once. In the other looks CalcItemRects has to run,
  // for instance through Relayout or a size change, before the new tab can be clicked.
  if (m_bFramed) {
    // The image paths are copied per tab, so a later SetTabImages reaches only tabs added after
    // it.
    p->strImage[0] = m_strImage[0];
    p->strImage[1] = m_strImage[1];
    Layout();
  }
  return p;
}

// Brings tab rectangles and page windows into line with the current size, by the rules of the
// chosen look. Without a window or tabs it leaves everything as it is.
void CCoolTabCtrl::CalcItemRects() {
  if (m_bFramed) {
    Layout();
    return;
  }
  if (m_items.empty() || m_hWnd == nullptr) return;
  if (m_pDesk != nullptr) return DeskCalcItemRects();
  CRect client;
  GetClientRect(&client);
  RECT area = KrTabPageArea(client, m_nStyle);
  CRect win;
  GetWindowRect(&win);
  // Converts the window rectangle from screen to client coordinates, the ones in which tabs are
  // drawn and clicks arrive.
  ScreenToClient(&win);
  RECT row = KrTabRow(win, m_nStyle);
  if (m_bFlat) {
    row = client;
    row.bottom = row.top + m_flat.tabHeight;
    area = client;
    area.top += m_flat.tabHeight;
  }
  CDC* dc = GetDC();
  // Measured in the font the captions are drawn with.
  CFont& measureFont = m_bFlat && m_flatFont.GetSafeHandle() != nullptr ? m_flatFont : m_font;
  CFont* oldFont = measureFont.GetSafeHandle() != nullptr ? dc->SelectObject(&measureFont) : nullptr;
  std::vector<int> widths;
  for (Item* p : m_items) {
    CSize ext = dc->GetTextExtent(p->strCaption);
    // A caption of 40 pixels needs 49, or 60 in the flat look, and an icon adds 18.
    widths.push_back(ext.cx + (m_bFlat ? 20 : 9) + (p->hIcon != nullptr ? 18 : 0));
    // Hidden pages are moved too, so a page already has the right size when it is shown.
    if (p->pPage != nullptr && p->pPage->m_hWnd != nullptr) p->pPage->MoveWindow(&area, TRUE);
  }
  if (oldFont != nullptr) dc->SelectObject(oldFont);
  ReleaseDC(dc);
  std::vector<RECT> rects = KrTabRects(widths, row, m_nStyle);
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->rc = rects[i];
}

void CCoolTabCtrl::SetActivePage(int nIndex) {
  if (m_pDesk != nullptr) return DeskSetActivePage(nIndex);
  // Choosing the active tab again does nothing, which is why Relayout clears m_nActive first.
  if (nIndex == m_nActive) return;
  if (m_nActive >= 0 && m_nActive < static_cast<int>(m_items.size())) {
    CWnd* old = m_items[m_nActive]->pPage;
    if (old != nullptr && old->m_hWnd != nullptr) old->ShowWindow(SW_HIDE);
  }
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size()) || m_items[nIndex] == nullptr) return;
  m_nActive = nIndex;
  CWnd* page = m_items[nIndex]->pPage;
  // A specialPage of -2 leaves the page handling to the common path below. With -1 the new page is
  // hidden whatever its index; another value hides just the page with that index.
  if (m_bFlat && m_flat.specialPage != -2) {
    // The owner shows the special page itself, on the notice.
    if (page != nullptr && page->m_hWnd != nullptr)
      page->ShowWindow(m_flat.specialPage == -1 || m_flat.specialPage == nIndex ? SW_HIDE : SW_SHOW);
    // Posted rather than sent, so the owner acts on it after the strip has finished switching.
    if (m_flat.pageMsg != 0 && m_flat.pageWnd != nullptr)
      ::PostMessageA(m_flat.pageWnd, m_flat.pageMsg, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(m_hWnd));
    Invalidate(TRUE);
    return;
  }
  // With KR_TAB_SLIDE the page stays hidden until the first timer tick, where OnTimer places and
  // shows it.
  if (m_nStyle & KR_TAB_SLIDE)
    SetTimer(100, 15, nullptr);
  else if (page != nullptr && page->m_hWnd != nullptr)
    page->ShowWindow(SW_SHOW);
}

// Lays everything out and activates the current tab afresh, or the first one when none is active.
// In a sliding strip this runs the slide again.
void CCoolTabCtrl::Relayout() {
  CalcItemRects();
  int active = m_nActive < 0 ? 0 : m_nActive;
  m_nActive = -1;
  SetActivePage(active);
  Invalidate(TRUE);
}

// Moves the active page in from the left, one step per tick, over eleven ticks. The page keeps the
// width W - 1 until the last tick gives it its exact place.
void CCoolTabCtrl::OnTimer(UINT_PTR) {
  if (m_pDesk != nullptr) return DeskSlide();
  if (m_nActive < 0 || m_nActive >= static_cast<int>(m_items.size())) return;
  CWnd* page = m_items[m_nActive]->pPage;
  CRect client;
  GetClientRect(&client);
  CRect target = TabPageArea(client);
  target.DeflateRect(m_nBorder + 1, m_nBorder + 1);
  const int W = target.Width();
  if (page == nullptr || page->m_hWnd == nullptr) return;
  if (g_slideCounter == 10) {
    g_slideStep = static_cast<int>(static_cast<unsigned>(W) / 10u);
    // The first position leaves about ten pixels in view. For W = 200 the step is 20 and the page
    // starts at -189 with a width of 199.
    page->MoveWindow(11 - W, target.top, W - 1, target.Height(), TRUE);
    page->ShowWindow(SW_SHOW);
    g_slideCounter = 9;
  } else if (g_slideCounter > 0) {
    // For W = 200 the left edge goes from -179 at tick 9 to -19 at tick 1.
    int left = 1 - g_slideStep * g_slideCounter;
    int right = W - g_slideStep * g_slideCounter;
    page->MoveWindow(left, target.top, right - left, target.Height(), TRUE);
    --g_slideCounter;
  } else {
    // The steps are rounded down, so the end position is set from the target itself. The timer has
    // to be stopped here, or the restored counter would start the slide over.
    page->MoveWindow(&target, TRUE);
    KillTimer(100);
    g_slideCounter = 10;
  }
}

void CCoolTabCtrl::OnPaint() {
  if (m_pDesk != nullptr) return DeskPaint();
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  if (m_bFramed) {
    PaintFramed(dc);
    return;
  }
  if (m_bStripFill) {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crStripFill);
  }
  if (m_bFlat) {
    CRect band;
    GetClientRect(&band);
    band.bottom = band.top + m_flat.tabHeight;
    dc.FillSolidRect(&band, m_flat.stripBack);
  }
  // The items read their text height or caption width from this font, so it is selected before the
  // loop and not inside the item drawing.
  CFont* oldFont = dc.SelectObject(m_bFlat && m_flatFont.GetSafeHandle() != nullptr ? &m_flatFont : &m_font);
  int oldMode = dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_bFlat)
      DrawFlatItem(dc, m_items[i], i == m_nActive);
    else
      DrawPageItem(dc, m_items[i], i == m_nActive, i);
  }
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

namespace {

// A tab at the bottom, over its text rectangle r: the active one on the button face from 2 pixels above,
// then the light blue tab and its white, shadow and black outline. r ends as the caption's rectangle.
void DrawBottomTab(CDC& dc, CRect& r, BOOL bActive) {
  // Changes r, which belongs to the caller. The active tab rises above its row, while an inactive
  // one gives up its lowest pixel.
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
  // The pens are local, so the old one goes back before they are destroyed.
  dc.SelectObject(old);
  r.top -= 1;
}

}  // namespace

void CCoolTabCtrl::DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) {
  CRect r(p->rc);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
  // Keeps just the height of one text line at the bottom of the tab.
  r.top = r.bottom - tm.tmHeight;
  if (m_nStyle & KR_TAB_BOTTOM) {
    DrawBottomTab(dc, r, bActive);
  } else if (m_nStyle & KR_TAB_TOP) {
    // Starts again from the item's own rectangle, because KrTopTabDrawArea works out the text
    // height itself.
    r = CRect(KrTopTabDrawArea(p->rc, tm.tmHeight, nIndex, m_nTopTabLook));
    dc.SetTextColor(RGB(255, 255, 255));
    Gdiplus::Image* img = TabImage(bActive);
    // A missing image only leaves the background bare; the line and the caption are still drawn.
    if (img != nullptr) {
      Gdiplus::Graphics g(dc.GetSafeHdc());
      // The image is stretched to the tab, whereas DrawFramedImageItem draws it in its own size.
      g.DrawImage(img, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
    }
    if (bActive) {
      dc.SetTextColor(RGB(0, 0, 0));
    } else {
      CPen white(PS_SOLID, 1, RGB(255, 255, 255));
      CPen* old = dc.SelectObject(&white);
      // The first tab has its line on the right edge and the others on the left.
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
      // The page is switched before the parent is told. The message is posted for a click on the
      // already active tab as well.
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
  // Drawing of the desks' look is off while the user drags the border; OnSize switches it on
  // again.
  if (m_pDesk != nullptr) m_pDesk->bDrawing = FALSE;
  CalcItemRects();
}

void CCoolTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_pDesk != nullptr) m_pDesk->bDrawing = TRUE;
  CalcItemRects();
  if (m_bFramed) Invalidate(FALSE);
  if (m_pDesk != nullptr) Invalidate(TRUE);
}

// Passes notifications from the strip's children up to its parent. The parent's answer is not
// handed back: the sender gets 0.
BOOL CCoolTabCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* parent = GetParent();
  if (parent != nullptr) parent->SendMessage(WM_NOTIFY, wParam, lParam);
  *pResult = 0;
  return TRUE;
}

// ---- the framed look

void CCoolTabCtrl::SetImageSizeSource(ImageSizeSource source) { g_imageSize = source ? source : &FileImageSize; }
int CCoolTabCtrl::ImageDecodes() { return Cache().decodes; }

void CCoolTabCtrl::SetFramedLook(BOOL on) {
  m_bFramed = on;
  if (!on) return;
  // The framed look works with tabs at the top and replaces the style given to Create.
  m_nStyle = KR_TAB_TOP;
  if (m_hWnd == nullptr) return;
  SetFramedFont();
  Layout();
  Invalidate(FALSE);
}

void CCoolTabCtrl::SetFramedFont() {
  // 15 pixels, regular weight.
  m_font.DeleteObject();
  // A positive height is the whole cell including the leading, unlike the negative height used in
  // OnCreate.
  m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS, "宋体");
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

void CCoolTabCtrl::SetTabImages(CString inactive, CString active) {
  // An empty inactive path changes nothing, so the strip stays with coloured tabs if it had no
  // images before.
  if (inactive.IsEmpty()) return;
  m_strImage[0] = inactive;
  m_strImage[1] = active;
  m_bImageMode = true;
}

// An index outside the list gives an empty path.
CString CCoolTabCtrl::PageImage(int index, bool active) const {
  if (index < 0 || index >= GetPageCount()) return CString();
  return m_items[index]->strImage[active ? 1 : 0];
}

// The framed look's page rectangle, on which DrawFramedFrame draws the border. Without a window it
// is empty.
CRect CCoolTabCtrl::GetPageRect() const {
  CRect r(0, 0, 0, 0);
  if (!m_hWnd) return r;
  ::GetClientRect(m_hWnd, &r);
  r.top += kFramedStripHeight;
  r.left += 2;
  r.right -= 2;
  r.bottom -= 2;
  return r;
}

void CCoolTabCtrl::Layout() {
  if (m_items.empty() || !m_hWnd) return;
  CRect page = GetPageRect();
  // The pages sit inside the frame by m_nBorder + 1 pixels, so they do not cover its lines.
  page.DeflateRect(m_nBorder + 1, m_nBorder + 1);
  CRect strip;
  ::GetClientRect(m_hWnd, &strip);
  strip.left += 2;
  strip.right -= 6;
  strip.bottom = strip.top + kFramedStripHeight;
  std::vector<int> widths;
  CDC* dc = GetDC();
  CFont* old = dc ? dc->SelectObject(&m_font) : nullptr;
  for (const Item* p : m_items) {
    int w = 0;
    if (m_bImageMode) {
      // An image tab is as wide as its active image, plus 1; a missing image leaves 1.
      int iw = 0, ih = 0;
      // The active image sets the width in both states, so tabs do not move when another one is
      // activated.
      if (!p->strImage[1].IsEmpty() && g_imageSize(p->strImage[1], &iw, &ih)) w = iw;
      w += 1;
    } else {
      const CSize ext = dc ? dc->GetTextExtent(p->strCaption) : CSize(0, 0);
      // A caption of 40 pixels makes a tab of 67 with an icon and 49 without.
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

void CCoolTabCtrl::DrawFramedFrame(CDC& dc) {
  const CRect page = GetPageRect();
  CPen pen(PS_SOLID, 1, m_crFrame);
  CPen* old = dc.SelectObject(&pen);
  // Rectangle fills with the selected brush; the null brush limits it to the outline.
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

void CCoolTabCtrl::PaintFramed(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_crBack);
  CFont* oldFont = dc.SelectObject(&m_font);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // The frame comes after the background fill and before the tabs, which are drawn over its upper
  // edge.
  DrawFramedFrame(dc);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_bImageMode)
      DrawFramedImageItem(dc, m_items[i], i == m_nActive, i);
    else
      DrawFramedColourItem(dc, m_items[i], i == m_nActive);
  }
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void KrDrawTopTab(CDC& dc, CRect& r, BOOL active, COLORREF activeFill, COLORREF fill, COLORREF frame,
                  COLORREF back) {
  if (active) {
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.bottom + 1), activeFill);
  } else {
    // An inactive tab starts two pixels lower. r is the caller's, so its caption moves down as
    // well.
    r.top += 2;
    r.bottom += 1;
    dc.FillSolidRect(&r, fill);
  }
  // Clears the upper left corner first; the frame line then crosses it as a slope.
  dc.FillSolidRect(CRect(r.left, r.top, r.left + 2, r.top + 2), back);
  CPen framePen(PS_SOLID, 1, frame), backPen(PS_SOLID, 1, back);
  CPen* old = dc.SelectObject(&framePen);
  dc.MoveTo(r.left, r.bottom);
  dc.LineTo(r.left, r.top + 2);
  dc.LineTo(r.left + 2, r.top);
  dc.LineTo(r.right, r.top);
  dc.MoveTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom);
  dc.SelectObject(&backPen);
  // A column in the background colour just past the right edge parts this tab from the next.
  dc.MoveTo(r.right, r.top);
  dc.LineTo(r.right, r.bottom);
  dc.SelectObject(old);
}

void CCoolTabCtrl::DrawFramedColourItem(CDC& dc, Item* p, BOOL bActive) {
  CRect r(p->rc);
  // Must run before the caption box is narrowed, because it draws on the full tab and may move r.
  KrDrawTopTab(dc, r, bActive, m_crActive, m_crInactive, m_crFrame, m_crBack);
  r.right -= 2;
  r.left += 5;
  if (!p->strCaption.IsEmpty()) {
    dc.SetTextColor(bActive ? m_crActiveText : m_crInactiveText);
    dc.DrawText(p->strCaption, &r, DT_SINGLELINE | DT_CENTER);
  }
}

void CCoolTabCtrl::DrawFramedImageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) {
  CRect r(p->rc);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
  r.top = r.bottom - tm.tmHeight;
  // Captures r by reference, so the image lands on the rectangle as adjusted up to the call, not
  // as it was here.
  auto drawImage = [&](const CString& path) {
    Gdiplus::Image* img = ImageOf(path);
    if (!img) return;  // the caption is drawn all the same
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.DrawImage(img, Gdiplus::Rect(r.left, r.top, static_cast<INT>(img->GetWidth()), static_cast<INT>(img->GetHeight())));
  };
  if (m_nStyle & KR_TAB_BOTTOM) {
    DrawBottomTab(dc, r, bActive);  // image tabs at the bottom are the colour tabs' own, outline and all
    dc.SetTextColor(RGB(0, 0, 0));
  } else {
    // Together with the next adjustments this gives the height of KrTopTabDrawArea: the text
    // height, 5 pixels above it and 1 below.
    r.top -= 5;
    dc.SetTextColor(RGB(255, 255, 255));
    if (nIndex == 0) r.right += 1;
    r.bottom += 1;
    if (bActive) {
      dc.SetTextColor(RGB(0, 0, 0));
      drawImage(p->strImage[1]);
    } else {
      drawImage(p->strImage[0]);
      CPen white(PS_SOLID, 1, RGB(255, 255, 255));
      CPen* old = dc.SelectObject(&white);
      const int x = nIndex == 0 ? r.right : r.left;
      dc.MoveTo(x, r.top);
      dc.LineTo(x, r.bottom);
      dc.SelectObject(old);
    }
  }
  if (r.Width() > 16 && p->hIcon) {
    // The text begins 23 pixels in, after 5 of margin and 18 for the icon and its gap.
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
