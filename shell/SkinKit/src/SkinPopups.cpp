// The layered popup base, the server tip and the account drop-down list.
#include <string.h>

#include <algorithm>

#include "KrAfxPlace.h"
#include "KrSkinWidgets.h"

// ---- pure rules

// Text on the colour-keyed layer is drawn without smoothing: smoothed edges would mix with the magenta
// key and come out as coloured fringes. The 12-pixel faces are crisp bitmaps at this size anyway.
namespace {
// The key has equal red and blue bytes, so it reads the same in either byte order.
const DWORD kMagenta = 0x00FF00FF;    // RGB(255, 0, 255) as blue, green, red bytes
// Stands in for pure black, because KrPopupFinishPass reads a colour of zero as a pixel nobody
// painted.
const DWORD kLiftedBlack = 0x000001;  // (1, 0, 0) in byte order

// A positive height asks GDI for the cell height of the font, not the character height.
void MakeFont(CFont& f, int height, int weight, BYTE charset, BYTE quality, BYTE pitch) {
  f.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality,
               pitch, "宋体");
}

}  // namespace

// Turns the colour-keyed layer into one with alpha. An untouched 0x00FF00FF becomes 0, fully
// transparent; black text, 0x00000000, becomes 0xFF000001, opaque. Text drawn in exactly the key
// colour would vanish.
void KrPopupTextPass(DWORD* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    DWORD rgb = px[i] & 0xFFFFFF;
    if (rgb == kMagenta)
      px[i] &= 0xFF000000;
    else
      px[i] = 0xFF000000 | (rgb == 0 ? kLiftedBlack : rgb);
  }
}

// A pixel with colour but alpha 0 was painted by GDI and is made opaque; one with no colour keeps
// its alpha and gets the lifted black. Run this once per composition: an empty pixel leaves as
// 0x00000001, and a second run would take that for paint and make it opaque.
void KrPopupFinishPass(DWORD* px, size_t n, BOOL bOpaqueGdi) {
  for (size_t i = 0; i < n; ++i) {
    DWORD rgb = px[i] & 0xFFFFFF;
    if (bOpaqueGdi && (px[i] >> 24) == 0 && rgb != 0) px[i] |= 0xFF000000;
    if (rgb == 0) px[i] = (px[i] & 0xFF000000) | kLiftedBlack;
  }
}

void KrPopupBlendOver(DWORD* dst, const DWORD* src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    DWORD sa = src[i] >> 24;
    if (sa == 0) continue;
    if (sa == 255) {
      dst[i] = src[i];
      continue;
    }
    // Premultiplied source over: each channel is s + d * (255 - sa) / 255.
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      DWORD s = (src[i] >> shift) & 0xFF, d = (dst[i] >> shift) & 0xFF;
      // The 127 rounds to the nearest value. With s = 64, sa = 128 and d = 200 this is 64 + (25400
      // + 127) / 255 = 164. The cap below keeps a source that is brighter than its alpha allows
      // from spilling into the next channel.
      DWORD v = s + (d * (255 - sa) + 127) / 255;
      out |= (v > 255 ? 255 : v) << shift;
    }
    dst[i] = out;
  }
}

// Each pixel is written with alpha 255, so the default face needs no later repair of its alpha.
void KrPopupPlainFace(DWORD* px, int w, int h) {
  const DWORD blue = 0xFF000000 | (0u << 16) | (147u << 8) | 209u, white = 0xFFFFFFFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[(size_t)y * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? blue : white;
}

// Empty lines take no row, so the others close up: a name, no address and a port give 0, -1, 1.
void KrTipRows(const CString lines[3], int rows[3]) {
  int next = 0;
  for (int i = 0; i < 3; ++i) rows[i] = lines[i].IsEmpty() ? -1 : next++;
}

// Rows are 18 pixels high and start 14 below the top, so row 1 covers y + 32 to y + 50.
CRect KrTipRowRect(int x, int y, int row) {
  return CRect(x + 5, y + 14 + 18 * row, x + 225, y + 32 + 18 * row);
}

// The hovered row is 44 high, its neighbours 33, the others 24. The height returned does not
// depend on which row is hovered, so the window keeps its size as the mouse moves. With three rows
// it is 72 + 24 + 18 = 114, which fits the tallest case: 33 + 44 + 33 and a margin of 2 at each
// end.
int KrLoginListLayout(int nRows, int nHover, int nWidth, int nButtonW, int nButtonH, std::vector<CRect>& rows,
                      CRect& button) {
  rows.clear();
  // Stays empty when no row is hovered, which DrawImageLayer takes as no button to draw.
  button.SetRectEmpty();
  int y = 2;
  for (int i = 0; i < nRows; ++i) {
    int h = i == nHover ? 44 : (nHover >= 0 && (i == nHover - 1 || i == nHover + 1)) ? 33 : 24;
    rows.push_back(CRect(2, y, nWidth - 2, y + h));
    if (i == nHover) {
      // Centred in the hovered row, then one pixel lower: a button 20 high in a row at y = 2
      // starts at 2 + 12 + 1 = 15.
      int top = y + (44 - nButtonH) / 2 + 1;
      button.SetRect(nWidth - nButtonW - 9, top, nWidth - 9, top + nButtonH);
    }
    y += h;
  }
  if (nRows == 0) return 44;
  return 24 * nRows + 24 + (nRows >= 2 ? 18 : 0);
}

// ---- CWndPopup

// A 32-bit top-down DIB section selected into its own memory DC.
struct CWndPopup::Surface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  DWORD* bits = nullptr;
  int w = 0, h = 0;
  Surface(HDC ref, int cx, int cy) : w(cx), h(cy) {
    bmp = CreateDib32(cx, cy, bits);
    dc = ::CreateCompatibleDC(ref);
    old = ::SelectObject(dc, bmp);
  }
  // The order matters: GDI will not delete a bitmap that is still selected into a DC, so the old
  // one goes back first.
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (bmp != nullptr) ::DeleteObject(bmp);
  }
  // A copy would free the same handles a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

BEGIN_MESSAGE_MAP(CWndPopup, CWnd)
ON_WM_CREATE()
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_NCACTIVATE()
ON_WM_CLOSE()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChangedMsg)
END_MESSAGE_MAP()

CWndPopup::CWndPopup()
    : m_bTracking(FALSE),
      m_bButtonDown(FALSE),
      m_bCaptured(FALSE),
      m_pBkImage(nullptr),
      m_nBkW(0),
      m_nBkH(0),
      m_nX(0),
      m_nY(0),
      m_nNotifyMsg(0),
      m_bKeepOpen(FALSE),
      m_bSelfDelete(FALSE),
      m_nComposed(0),
      m_pFace(nullptr),
      m_pText(nullptr),
      m_pComposing(nullptr) {
  MakeFont(m_font, 12, 0, DEFAULT_CHARSET, NONANTIALIASED_QUALITY, FF_SWISS);
}

CWndPopup::~CWndPopup() {
  delete m_pFace;
  delete m_pText;
  delete m_pBkImage;
}

// Returns 0 on success and 1 on failure. After success the object deletes itself when its window
// is destroyed, so it must come from new and the caller must not delete it.
int CWndPopup::Create(const CRect& rcAsked, UINT nNotifyMsg, CWnd* pParent) {
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), nullptr, nullptr);
  const CRect rc = AfxKeepOnWorkArea(rcAsked);  // on the screen, as every popup
  // Position and message are stored before CreateEx because OnCreate runs inside that call and
  // places the window from them.
  m_nX = rc.left;
  m_nY = rc.top;
  m_nNotifyMsg = nNotifyMsg;
  BOOL ok = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(),
                     pParent != nullptr ? pParent->GetSafeHwnd() : nullptr, nullptr, nullptr);
  if (!ok) return 1;
  // Set only after success: a creation that fails midway can still reach PostNcDestroy, which
  // would otherwise delete the object while this method is using it.
  m_bSelfDelete = TRUE;
  return 0;
}

// Returns 1 on success. The old picture is released only once the new one has loaded, so a failure
// keeps the current face. Nothing is redrawn here.
int CWndPopup::LoadSkin() {
  Gdiplus::Image* img = nullptr;
  if (!LoadImageFromResource(KR_RES_SERVER_TIP_BK, "PNG", img)) return 0;
  delete m_pBkImage;
  m_pBkImage = img;
  m_nBkW = static_cast<int>(img->GetWidth());
  m_nBkH = static_cast<int>(img->GetHeight());
  return 1;
}

void CWndPopup::PostNcDestroy() {
  CWnd::PostNcDestroy();
  // Must stay the last statement, since no member may be touched after it.
  if (m_bSelfDelete) delete this;
}

int CWndPopup::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME, 0);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  // Content is built and composed before the window is shown below, so it first appears complete.
  InitContent();
  DrawWindow();
  ::SetWindowPos(m_hWnd, nullptr, m_nX, m_nY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  return 0;
}

// Composes in a fixed order: the face, the text from its own colour-keyed surface blended over it,
// then the images straight onto the face, and last the repair of alpha. The finished pixels go to
// the window through ShowLayered.
void CWndPopup::DrawWindow() {
  if (m_hWnd == nullptr) return;
  ++m_nComposed;
  CRect rc;
  GetClientRect(&rc);
  // At least one pixel each way, as a DIB section cannot have a zero size.
  int w = std::max(1, (int)rc.Width()), h = std::max(1, (int)rc.Height());
  // Both surfaces are kept between compositions and rebuilt only when the client size changes.
  if (m_pFace == nullptr || m_pFace->w != w || m_pFace->h != h) {
    delete m_pFace;
    delete m_pText;
    HDC screen = ::GetDC(nullptr);
    m_pFace = new Surface(screen, w, h);
    m_pText = new Surface(screen, w, h);
    ::ReleaseDC(nullptr, screen);
  }
  Surface& a = *m_pFace;
  Surface& b = *m_pText;
  if (a.bits == nullptr || b.bits == nullptr) return;
  const size_t n = (size_t)w * h;
  ::SetBkMode(a.dc, TRANSPARENT);
  if (m_pBkImage != nullptr) {
    std::fill(a.bits, a.bits + n, 0u);  // the picture's transparent parts stay transparent
    Gdiplus::Graphics g(a.dc);
    DrawNineGrid(g, m_pBkImage, 32, rc, 0, 0, m_nBkW, m_nBkH);
  } else {
    // The default face, written straight into the pixels: white inside a one-pixel RGB(0, 147, 209) frame.
    KrPopupPlainFace(a.bits, w, h);
  }
  std::fill(b.bits, b.bits + n, kMagenta);
  {
    CDC dcText;
    dcText.Attach(b.dc);
    DrawTextLayer(dcText, rc);
    // Detached because the CDC destructor would delete the DC, which belongs to the surface.
    dcText.Detach();
  }
  ::GdiFlush();
  // The flush above finishes batched GDI drawing, so the pixels read here are complete.
  KrPopupTextPass(b.bits, n);
  KrPopupBlendOver(a.bits, b.bits, n);
  {
    CDC dcImage;
    dcImage.Attach(a.dc);
    // Set for this one call only, so that the image layer can work on the face pixels directly.
    m_pComposing = a.bits;
    DrawImageLayer(dcImage, rc);
    m_pComposing = nullptr;
    dcImage.Detach();
  }
  ::GdiFlush();
  // GDI leaves alpha 0 where it paints: the face is opaque wherever it has colour.
  KrPopupFinishPass(a.bits, n, TRUE);

  ShowLayered(m_hWnd, a.dc, w, h, m_pBkImage != nullptr);
}

CPoint CWndPopup::CursorInClient() const {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  return CPoint(pt.x, pt.y);
}

void CWndPopup::OnMouseMove(UINT, CPoint pt) {
  // Tracking is armed once per visit; OnMouseLeave clears the flag so that the next entry arms it
  // again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme = {sizeof tme, TME_HOVER | TME_LEAVE, m_hWnd, 50};
    m_bTracking = ::TrackMouseEvent(&tme);
  }
  // Moves are held back during a press, so a pressed button keeps its state until the release
  // decides.
  if (!m_bButtonDown && OnPopupMouseMove(pt.x, pt.y)) DrawWindow();
}

void CWndPopup::OnMouseHover(UINT, CPoint) {
  CPoint pt = CursorInClient();
  OnPopupMouseMove(pt.x, pt.y);
}

void CWndPopup::OnMouseLeave() {
  m_bTracking = FALSE;
  if (m_bButtonDown) return;
  // The leave message carries no position, so the cursor itself is asked.
  CPoint pt = CursorInClient();
  OnPopupMouseMove(pt.x, pt.y);
}

void CWndPopup::OnLButtonDown(UINT, CPoint pt) {
  // Capture brings the release here even when it happens outside the window.
  m_bButtonDown = TRUE;
  ::SetCapture(m_hWnd);
  m_bCaptured = TRUE;
  if (OnPopupLButtonDown(pt.x, pt.y))
    DrawWindow();
  else
    Default();
}

void CWndPopup::OnLButtonUp(UINT, CPoint pt) {
  if (m_bCaptured) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag still
    // set, OnCaptureChangedMsg would end the press as cancelled before the release is handled.
    m_bCaptured = FALSE;
    ::ReleaseCapture();
  }
  m_bButtonDown = FALSE;
  // The handler may end the window (a row report that closes the list): keep the handle.
  HWND h = m_hWnd;
  if (OnPopupLButtonUp(pt.x, pt.y) && ::IsWindow(h)) DrawWindow();
  // Once the window is gone the object may have deleted itself, so the local handle is tested
  // before any member is used.
  if (::IsWindow(h)) Default();
}

// Ends a press without a click: the release is reported at (-1, -1), which lies outside the rows
// and the button, so CLoginList resets its button and notifies nobody. With no press under way it
// does nothing more.
void CWndPopup::EndPress() {
  if (m_bCaptured) {
    m_bCaptured = FALSE;
    ::ReleaseCapture();
  }
  if (!m_bButtonDown) return;
  m_bButtonDown = FALSE;
  HWND h = m_hWnd;
  if (OnPopupLButtonUp(-1, -1) && ::IsWindow(h)) DrawWindow();
}

LRESULT CWndPopup::OnCaptureChangedMsg(WPARAM, LPARAM lParam) {
  // Another window took the mouse from a press (a menu, a modal window): the press is over.
  if (m_bCaptured && reinterpret_cast<HWND>(lParam) != m_hWnd) {
    // Cleared first so that EndPress does not call ReleaseCapture and take the mouse from its new
    // owner.
    m_bCaptured = FALSE;
    EndPress();
  }
  return 0;
}

BOOL CWndPopup::OnNcActivate(BOOL bActive) {
  // The press is ended before the close is posted. Returning TRUE lets the deactivation go ahead.
  if (!bActive) EndPress();
  if (!bActive && !m_bKeepOpen && ::IsWindow(m_hWnd)) ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  return TRUE;
}

// The parent is told while the window still exists. A popup with m_bKeepOpen set only reports and
// stays; otherwise DestroyWindow leads on to PostNcDestroy.
void CWndPopup::OnClose() {
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr) ::SendMessageA(parent, KR_WM_POPUP_CLOSED, 0, 0);
  if (!m_bKeepOpen && ::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- CSerInfoTip

CSerInfoTip::CSerInfoTip()
    : m_strSummary("服务器"), m_strName("服务器名称"), m_strAddress("服务器地址"), m_strPort("服务器端口") {
  MakeFont(m_tipFont, 12, 0, GB2312_CHARSET, NONANTIALIASED_QUALITY, FF_SWISS);
  // Losing activation does not close the tip.
  m_bKeepOpen = TRUE;
}

CSerInfoTip::~CSerInfoTip() {}

// The same lines are drawn twice at the same place, here on the keyed layer and then on the face
// by DrawImageLayer.
void CSerInfoTip::DrawTextLayer(CDC& dc, const CRect& rc) {
  DrawLines(dc, rc.left, rc.top, TRUE);
}
void CSerInfoTip::DrawImageLayer(CDC& dc, const CRect& rc) {
  DrawLines(dc, rc.left, rc.top, FALSE);
}

void CSerInfoTip::DrawLines(CDC& dc, int x, int y, BOOL bTransparent) {
  // Only the text surface needs this; DrawWindow has already set the face DC to transparent.
  if (bTransparent) dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(&m_tipFont);
  COLORREF oldColour = dc.SetTextColor(RGB(196, 192, 188));
  const CString lines[3] = {m_strName, m_strAddress, m_strPort};
  int rows[3];
  KrTipRows(lines, rows);
  for (int i = 0; i < 3; ++i) {
    if (rows[i] < 0) continue;
    CRect r = KrTipRowRect(x, y, rows[i]);
    ::DrawTextA(dc.GetSafeHdc(), lines[i], lines[i].GetLength(), &r, DT_WORDBREAK | DT_EDITCONTROL);
  }
  // The DC outlives this call, so font and colour go back; a font left selected could not be
  // deleted properly.
  dc.SetTextColor(oldColour);
  dc.SelectObject(oldFont);
}

// ---- CLoginList

CLoginList::CLoginList()
    : m_pButtonImage(nullptr),
      m_nButtonW(0),
      m_nButtonH(0),
      m_nButtonState(0),
      m_nHover(-1),
      m_nWidth(120),
      m_nHeight(44) {
  MakeFont(m_rowFont, 12, FW_NORMAL, DEFAULT_CHARSET, NONANTIALIASED_QUALITY, VARIABLE_PITCH);
}

CLoginList::~CLoginList() {
  // Rows hold a plain pointer and are copied shallowly into the vector, so the list alone frees
  // the pictures.
  for (Row& r : m_rows) delete r.pImage;
  delete m_pButtonImage;
}

// Queues a row until InitContent turns it into a real one during window creation. Texts are
// copied, so the caller's strings need not live on; each is cut at 255 bytes and a null one stays
// empty.
void CLoginList::AddPendingRow(LPCSTR lpszTitle, LPCSTR lpszText, int nImageResId, LPCSTR lpszImagePath) {
  PendingRow p;
  // strncpy adds no terminator when it cuts, so the zeros written here have to supply it.
  memset(&p, 0, sizeof p);
  p.nImageResId = nImageResId;
  auto put = [](char* dst, LPCSTR src) {
    if (src != nullptr) strncpy(dst, src, 255);
  };
  put(p.title, lpszTitle);
  put(p.text, lpszText);
  put(p.imagePath, lpszImagePath);
  m_pending.push_back(p);
}

BOOL CLoginList::LoadButtonImage() {
  delete m_pButtonImage;
  // Nulled before the load, so the deleted picture is not used again.
  m_pButtonImage = nullptr;
  if (!LoadImageFromResource(158, "PNG", m_pButtonImage)) return FALSE;
  // The strip holds four frames side by side: 200 pixels of width make frames of 50. The button's
  // rectangle takes up a new size only at the next Layout.
  m_nButtonW = static_cast<int>(m_pButtonImage->GetWidth()) / 4;
  m_nButtonH = static_cast<int>(m_pButtonImage->GetHeight());
  // The strip once as premultiplied pixels: each composition blends a frame without GDI+.
  m_buttonPixels.clear();
  Gdiplus::Bitmap* strip = static_cast<Gdiplus::Bitmap*>(m_pButtonImage);
  Gdiplus::Rect all(0, 0, m_nButtonW * 4, m_nButtonH);
  Gdiplus::BitmapData data;
  // If the pixels cannot be locked, m_buttonPixels stays empty, the method still succeeds and
  // DrawImageLayer falls back to GDI+.
  if (m_pButtonImage->GetType() == Gdiplus::ImageTypeBitmap &&
      strip->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
    m_buttonPixels.resize((size_t)all.Width * all.Height);
    // Copied row by row because the stride of the locked data need not equal the row width in
    // bytes.
    for (int y = 0; y < all.Height; ++y)
      memcpy(&m_buttonPixels[(size_t)y * all.Width], static_cast<BYTE*>(data.Scan0) + (size_t)y * data.Stride,
             (size_t)all.Width * 4);
    strip->UnlockBits(&data);
  }
  return TRUE;
}

void CLoginList::InitContent() {
  for (const PendingRow& p : m_pending) AddRow(p.title, p.text, p.nImageResId, p.imagePath);
  m_pending.clear();
}

// Returns the number of rows after the addition. It lays out but does not compose; during creation
// OnCreate calls DrawWindow afterwards.
int CLoginList::AddRow(LPCSTR lpszTitle, LPCSTR lpszText, int nImageResId, LPCSTR lpszImagePath) {
  Row r;
  r.title = lpszTitle != nullptr ? lpszTitle : "";
  r.text = lpszText != nullptr ? lpszText : "";
  r.nImageResId = nImageResId;
  r.imagePath = lpszImagePath != nullptr ? lpszImagePath : "";
  r.pImage = nullptr;
  // Row pictures come from the program's resources only; a path is kept with the row, never opened.
  if (nImageResId != -1 && LoadImageFromResource(static_cast<UINT>(nImageResId), "PNG", r.pImage))
    r.imageSize = CSize(static_cast<int>(r.pImage->GetWidth()), static_cast<int>(r.pImage->GetHeight()));
  m_rows.push_back(r);
  // The first row becomes the hovered one, so a filled list has an expanded row from the start.
  if (m_nHover < 0) m_nHover = 0;
  Layout();
  return static_cast<int>(m_rows.size());
}

BOOL CLoginList::GetItemText(int nIndex, CString& text) const {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_rows.size())) return FALSE;
  text = m_rows[nIndex].text;
  return TRUE;
}

BOOL CLoginList::DeleteItem(int nIndex) {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_rows.size())) return FALSE;
  delete m_rows[nIndex].pImage;
  m_rows.erase(m_rows.begin() + nIndex);
  int n = static_cast<int>(m_rows.size());
  // Deleting the last of three rows while it is hovered moves the hover from 2 to 1; deleting the
  // only row gives -1, which means none.
  if (m_nHover >= n) m_nHover = n - 1;
  m_nButtonState = 0;
  Layout();
  if (m_hWnd != nullptr) DrawWindow();
  return TRUE;
}

// Must run after any change of rows or hover, because hit tests and drawing rely on the stored
// rectangles.
void CLoginList::Layout() {
  std::vector<CRect> rects;
  m_nHeight =
      KrLoginListLayout(static_cast<int>(m_rows.size()), m_nHover, m_nWidth, m_nButtonW, m_nButtonH, rects, m_rcButton);
  for (size_t i = 0; i < m_rows.size(); ++i) m_rows[i].rc = rects[i];
  if (m_hWnd == nullptr) return;
  CRect wr;
  GetWindowRect(&wr);
  // A hover change keeps the size: no window change then (each one is a round trip to the display). A list
  // grown past the work area's end moves back onto it.
  if (wr.Width() != m_nWidth || wr.Height() != m_nHeight) {
    const CRect kept = AfxKeepOnWorkArea(CRect(wr.TopLeft(), CSize(m_nWidth, m_nHeight)));
    ::SetWindowPos(m_hWnd, nullptr, kept.left, kept.top, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Only the hovered row shows its title and a blue ground; the others show the text alone. What is
// not painted keeps the key colour and lets the face through.
void CLoginList::DrawTextLayer(CDC& dc, const CRect&) {
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(&m_rowFont);
  COLORREF oldColour = dc.SetTextColor(RGB(0, 20, 35));
  HDC h = dc.GetSafeHdc();
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
    const Row& r = m_rows[i];
    if (i == m_nHover) {
      HBRUSH blue = ::CreateSolidBrush(RGB(0, 147, 209));
      ::FillRect(h, &r.rc, blue);
      ::DeleteObject(blue);
      dc.SetTextColor(RGB(0, 20, 35));
      CRect t(r.rc.left + 5, r.rc.top + 6, r.rc.left + 160, r.rc.top + 24);
      ::DrawTextA(h, r.title, r.title.GetLength(), &t, DT_SINGLELINE | DT_WORD_ELLIPSIS);
      dc.SetTextColor(RGB(255, 255, 255));
      // Below a title the text starts 27 pixels into the row, without one 16, nearer the middle.
      int top = r.rc.top + 6 + (r.title.IsEmpty() ? 10 : 21);
      ::TextOutA(h, r.rc.left + 5, top, r.text, r.text.GetLength());
      dc.SetTextColor(RGB(0, 20, 35));
    } else {
      CRect t(r.rc.left + 5, r.rc.top, r.rc.left + 160, r.rc.bottom);
      ::DrawTextA(h, r.text, r.text.GetLength(), &t, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    }
  }
  dc.SetTextColor(oldColour);
  dc.SelectObject(oldFont);
}

void CLoginList::DrawImageLayer(CDC& dc, const CRect& rc) {
  if (m_pButtonImage == nullptr || m_nHover < 0 || m_rcButton.IsRectEmpty()) return;
  DWORD* px = ComposedPixels();
  if (px != nullptr && !m_buttonPixels.empty()) {
    CRect meet;
    // Clipped to the client area, so no pixel outside the composed surface is written.
    meet.IntersectRect(&m_rcButton, &rc);
    const int stripW = m_nButtonW * 4;
    for (int y = meet.top; y < meet.bottom; ++y) {
      // Row within the button, then frame, then column: with frames of 50, state 2 starts its
      // first row at index 100.
      const DWORD* src = &m_buttonPixels[(size_t)(y - m_rcButton.top) * stripW + m_nButtonState * m_nButtonW +
                                         (meet.left - m_rcButton.left)];
      KrPopupBlendOver(px + (size_t)y * rc.Width() + meet.left, src, meet.Width());
    }
    return;
  }
  Gdiplus::Graphics g(dc.GetSafeHdc());
  g.DrawImage(m_pButtonImage, Gdiplus::Rect(m_rcButton.left, m_rcButton.top, m_nButtonW, m_nButtonH),
              m_nButtonState * m_nButtonW, 0, m_nButtonW, m_nButtonH, Gdiplus::UnitPixel);
}

// Returns whether a redraw is needed. Leaving the client area resets the button but keeps the
// hovered row.
BOOL CLoginList::OnPopupMouseMove(int x, int y) {
  CRect client(0, 0, m_nWidth, m_nHeight);
  CPoint pt(x, y);
  int oldState = m_nButtonState;
  if (!client.PtInRect(pt)) {
    m_nButtonState = 0;
    return TRUE;
  }
  if (m_nHover >= 0 && m_rows[m_nHover].rc.PtInRect(pt)) {
    m_nButtonState = m_rcButton.PtInRect(pt) ? 1 : 0;
    return m_nButtonState != oldState;
  }
  // Tests the rectangles of the old layout. Only then does Layout move rows and button, so the
  // button test has to come after it. A point in the margins hits no row and leaves the hover
  // alone.
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
    if (m_rows[i].rc.PtInRect(pt)) m_nHover = i;
  Layout();
  m_nButtonState = m_rcButton.PtInRect(pt) ? 1 : 0;
  return TRUE;
}

// Only a press on the lit button, state 1, is taken here; a press on a row waits for the release.
BOOL CLoginList::OnPopupLButtonDown(int, int) {
  if (m_nButtonState != 1) return FALSE;
  m_nButtonState = 2;
  return TRUE;
}

// Reports code 2 for the button and code 1 for the row. A press on the button that is released
// elsewhere is dropped, even over the same row.
BOOL CLoginList::OnPopupLButtonUp(int x, int y) {
  CPoint pt(x, y);
  if (m_nButtonState == 2) {
    if (!m_rcButton.PtInRect(pt)) {
      m_nButtonState = 0;
      return TRUE;
    }
    // Set before Notify, since the parent's handler may call DeleteItem, which sets the state
    // itself.
    m_nButtonState = 1;
    Notify(2, m_nHover);
    return TRUE;
  }
  if (m_nHover >= 0 && m_nHover < static_cast<int>(m_rows.size()) && m_rows[m_nHover].rc.PtInRect(pt))
    Notify(1, m_nHover);
  return FALSE;
}

// Sent, not posted, so the index still matches the rows while the parent handles it.
void CLoginList::Notify(WPARAM code, int index) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr) ::SendMessageA(parent, m_nNotifyMsg, code, index);
}
