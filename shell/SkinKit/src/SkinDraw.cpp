#include "KrSkinDraw.h"

#include <math.h>

#include <algorithm>
#include <mutex>
#include <vector>

BYTE KrFadeRowAlpha(int topPercent, int bottomPercent, int height, int i) {
  if (height <= 0) return 0;
  int e = static_cast<int>(255 - std::min(topPercent, bottomPercent) * 255 / 100.0);
  int f = static_cast<int>((100 - std::max(topPercent, bottomPercent)) * 255 / 100.0);
  double g = static_cast<double>(e - f) / height;
  int a = topPercent < bottomPercent ? static_cast<int>(e - g * i) : static_cast<int>(f + g * i);
  return static_cast<BYTE>(a & 0xFF);
}

BYTE KrFadeColumnAlpha(int width, int i) {
  if (width <= 0) return 0;
  return static_cast<BYTE>(static_cast<int>(255 - i * (255.0 / width)) & 0xFF);
}

BYTE KrFadeCornerAlpha(int s, int i, int j) {
  if (s <= 0) return 0;
  double d = std::min(sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j), static_cast<double>(s));
  return static_cast<BYTE>(static_cast<int>(255 - d * (255.0 / s)) & 0xFF);
}

SIZE KrRoundTextSize(double width, double lineHeight) {
  SIZE s;
  s.cx = static_cast<LONG>(ceil(width));
  s.cy = static_cast<LONG>(ceil(lineHeight)) + 1;
  return s;
}

void KrNineGridPieces(int c, const RECT& d, int sx, int sy, int sw, int sh, KrNinePiece out[9]) {
  const int dx[4] = {d.left, d.left + c, d.right - c, d.right};
  const int dy[4] = {d.top, d.top + c, d.bottom - c, d.bottom};
  const int ux[4] = {sx, sx + c, sx + sw - c, sx + sw};
  const int uy[4] = {sy, sy + c, sy + sh - c, sy + sh};
  // column, row of each piece in drawing order
  static const int order[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
  for (int k = 0; k < 9; ++k) {
    int col = order[k][0], row = order[k][1];
    out[k].dest = {dx[col], dy[row], dx[col + 1], dy[row + 1]};
    out[k].src = {ux[col], uy[row], ux[col + 1], uy[row + 1]};
  }
}

BOOL LoadImageFromResource(UINT nID, LPCSTR lpszType, Gdiplus::Image*& pImage) {
  Gdiplus::Bitmap* b = KrLoadImageResource(AfxGetResourceHandle(), nID, lpszType);
  if (b == nullptr) return FALSE;
  pImage = b;
  return TRUE;
}

namespace {
BOOL AttachGdiBitmap(Gdiplus::Bitmap* b, CBitmap& bitmap, CSize& size) {
  if (b == nullptr) return FALSE;
  HBITMAP h = nullptr;
  Gdiplus::Status st = b->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &h);
  delete b;
  if (st != Gdiplus::Ok || h == nullptr) return FALSE;
  bitmap.DeleteObject();
  bitmap.Attach(h);
  BITMAP bm = {};
  ::GetObjectA(h, sizeof bm, &bm);
  size = CSize(bm.bmWidth, bm.bmHeight);
  return TRUE;
}
}  // namespace

BOOL LoadBitmapFromResource(UINT nID, LPCSTR lpszType, CBitmap& bitmap, CSize& size) {
  return AttachGdiBitmap(KrLoadImageResource(AfxGetResourceHandle(), nID, lpszType), bitmap, size);
}

BOOL LoadBitmapFromFile(LPCSTR lpszPath, CBitmap& bitmap, CSize& size) {
  return AttachGdiBitmap(KrLoadImageFile(lpszPath), bitmap, size);
}

BOOL AverageColour(COLORREF& colour, CDC* pDC, CBitmap& bitmap, const CSize& size) {
  if (bitmap.GetSafeHandle() == nullptr || size.cx <= 0 || size.cy <= 0) return FALSE;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size.cx;
  bi.bmiHeader.biHeight = -size.cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> px(static_cast<size_t>(size.cx) * size.cy);
  HDC mem = ::CreateCompatibleDC(pDC != nullptr ? pDC->GetSafeHdc() : nullptr);
  int lines = ::GetDIBits(mem, (HBITMAP)bitmap.GetSafeHandle(), 0, size.cy, px.data(), &bi, DIB_RGB_COLORS);
  ::DeleteDC(mem);
  if (lines != size.cy) return FALSE;
  unsigned long long r = 0, g = 0, b = 0;
  for (DWORD p : px) {
    b += p & 0xFF;
    g += (p >> 8) & 0xFF;
    r += (p >> 16) & 0xFF;
  }
  unsigned long long n = px.size();
  colour = RGB(static_cast<BYTE>(r / n), static_cast<BYTE>(g / n), static_cast<BYTE>(b / n));
  return TRUE;
}

CSize TextSize(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& text) {
  Gdiplus::FontFamily family;
  font.GetFamily(&family);
  KrWideText wide(text);
  Gdiplus::GraphicsPath path;
  path.AddString(wide, wide.Length(), &family, font.GetStyle(), font.GetSize(), Gdiplus::PointF(0, 0), &format);
  Gdiplus::RectF bounds;
  path.GetBounds(&bounds);
  SIZE s = KrRoundTextSize(text.IsEmpty() ? 0.0 : bounds.Width, font.GetHeight(0.0f));
  return CSize(s.cx, s.cy);
}

void DrawNineGrid(Gdiplus::Graphics& g, Gdiplus::Image* pImage, int corner, const CRect& dest, int srcX, int srcY,
                  int srcW, int srcH) {
  if (pImage == nullptr) return;
  KrNinePiece pieces[9];
  KrNineGridPieces(corner, dest, srcX, srcY, srcW, srcH, pieces);
  Gdiplus::ImageAttributes attrs;
  attrs.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  for (const KrNinePiece& p : pieces) {
    int w = p.dest.right - p.dest.left, h = p.dest.bottom - p.dest.top;
    int sw = p.src.right - p.src.left, sh = p.src.bottom - p.src.top;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) continue;
    g.DrawImage(pImage, Gdiplus::Rect(p.dest.left, p.dest.top, w, h), p.src.left, p.src.top, sw, sh,
                Gdiplus::UnitPixel, &attrs);
  }
}

namespace {
void BlendConst(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, BYTE alpha) {
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, 0};
  ::AlphaBlend(dest, x, y, w, h, src, sx, sy, w, h, bf);
}
}  // namespace

void FadeVertical(const CRect& rect, CDC* pDest, CDC* pSrc, const CRect& src, int topPercent, int bottomPercent) {
  int h = rect.Height();
  for (int i = 0; i < h; ++i)
    BlendConst(pDest->GetSafeHdc(), rect.left, rect.top + i, rect.Width(), 1, pSrc->GetSafeHdc(), src.left,
               src.top + i, KrFadeRowAlpha(topPercent, bottomPercent, h, i));
}

void FadeHorizontal(const CRect& rect, CDC* pDest, CDC* pSrc, const CRect& src) {
  int w = rect.Width();
  for (int i = 0; i < w; ++i)
    BlendConst(pDest->GetSafeHdc(), rect.left + i, rect.top, 1, rect.Height(), pSrc->GetSafeHdc(), src.left + i,
               src.top, KrFadeColumnAlpha(w, i));
}

HBITMAP CreateDib32(int w, int h, DWORD*& bits) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = dib != nullptr ? static_cast<DWORD*>(p) : nullptr;
  return dib;
}

void ShowLayered(HWND hWnd, HDC dc, int w, int h, BOOL bPerPixelAlpha) {
  ::SetWindowLongA(hWnd, GWL_EXSTYLE, ::GetWindowLongA(hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  RECT wr;
  ::GetWindowRect(hWnd, &wr);
  POINT dst = {wr.left, wr.top}, src = {0, 0};
  SIZE size = {w, h};
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (bPerPixelAlpha) ::UpdateLayeredWindow(hWnd, nullptr, &dst, &size, dc, &src, 0, &bf, ULW_ALPHA);
  else ::UpdateLayeredWindow(hWnd, nullptr, &dst, &size, dc, &src, RGB(0, 0, 0), nullptr, ULW_COLORKEY);
}

namespace {
// The corner mask of one size, its alphas worked out once; one DIB and its DC are kept for the process
// so a fade costs one copy, one pass over the pixels and one blend.
struct CornerMask {
  int s = 0;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  DWORD* px = nullptr;
  std::vector<BYTE> alpha;
  ~CornerMask() { Drop(); }
  void Drop() {
    if (dc != nullptr) {
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
    if (dib != nullptr) ::DeleteObject(dib);
    dc = nullptr;
    dib = nullptr;
    px = nullptr;
    s = 0;
  }
  bool Ready(int size) {
    if (size == s && dc != nullptr) return true;
    Drop();
    DWORD* bits = nullptr;
    dib = CreateDib32(size, size, bits);
    if (dib == nullptr) return false;
    dc = ::CreateCompatibleDC(nullptr);
    old = ::SelectObject(dc, dib);
    px = bits;
    alpha.resize(static_cast<size_t>(size) * size);
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) alpha[j * size + i] = KrFadeCornerAlpha(size, i, j);
    s = size;
    return true;
  }
};

// Made on first use and never destroyed, so nothing of it runs at thread or process end (a per-thread
// object with a destructor is unsafe with this runtime's emulated TLS); fades on several threads take
// turns through the lock.
struct SharedCornerMask {
  std::mutex lock;
  CornerMask mask;
};
SharedCornerMask& TheCornerMask() {
  static SharedCornerMask* shared = new SharedCornerMask;
  return *shared;
}
}  // namespace

void FadeCorner(CDC* pDest, CDC* pSrc, int s, int rightMargin, int bottomMargin, int right, int bottom) {
  if (s <= 0) return;
  SharedCornerMask& shared = TheCornerMask();
  std::lock_guard<std::mutex> hold(shared.lock);
  CornerMask& mask = shared.mask;
  if (!mask.Ready(s)) return;
  int x = right - rightMargin - s, y = bottom - bottomMargin - s;
  ::BitBlt(mask.dc, 0, 0, s, s, pSrc->GetSafeHdc(), x, y, SRCCOPY);
  ::GdiFlush();
  DWORD* px = mask.px;
  const BYTE* al = mask.alpha.data();
  for (int k = 0, n = s * s; k < n; ++k) {
    DWORD p = px[k], a = al[k];
    DWORD b = (p & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, r = ((p >> 16) & 0xFF) * a / 255;
    px[k] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(pDest->GetSafeHdc(), x, y, s, s, mask.dc, 0, 0, s, s, bf);
}

void FadeCornerPerPixel(CDC* pDest, CDC* pSrc, int s, int rightMargin, int bottomMargin, int right, int bottom) {
  int x = right - rightMargin - s, y = bottom - bottomMargin - s;
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i)
      BlendConst(pDest->GetSafeHdc(), x + i, y + j, 1, 1, pSrc->GetSafeHdc(), x + i, y + j, KrFadeCornerAlpha(s, i, j));
}
