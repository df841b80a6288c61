// Drawing helpers of the owner-drawn widgets' tests, shared by ShellWidgets and OrderKit: a test strip for
// the PNG buttons (a w x h PNG of four frames in four plain colours, red, green, blue, grey, written to the
// temporary folder) and a canvas to draw one item into and read its pixels back.
#pragma once

#include <string>
#include <vector>

#include "KrGdiPlus.h"

// The colours of the four frames, 0x00BBGGRR.
inline COLORREF KrStripColour(int frame) {
  const COLORREF c[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(128, 128, 128)};
  return c[frame];
}

inline std::wstring MakeStrip(int w, int h) {
  Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bmp);
    for (int i = 0; i < 4; ++i) {
      COLORREF c = KrStripColour(i);
      Gdiplus::SolidBrush b(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
      g.FillRectangle(&b, i * (w / 4), 0, w / 4, h);
    }
  }
  UINT n = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&n, &size);
  std::vector<char> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(n, size, codecs);
  CLSID png = {};
  for (UINT i = 0; i < n; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = codecs[i].Clsid;
  wchar_t tmp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, tmp);
  std::wstring path = std::wstring(tmp) + L"kr_pngbutton_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                      std::to_wstring(w) + L"x" + std::to_wstring(h) + L".png";
  bmp.Save(path.c_str(), &png, nullptr);
  return path;
}

// Draws one item into a bitmap of the screen's format and reads pixels back.
struct ItemCanvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  ItemCanvas(int w, int h) {
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    old = ::SelectObject(dc, bmp);
  }
  ~ItemCanvas() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};
