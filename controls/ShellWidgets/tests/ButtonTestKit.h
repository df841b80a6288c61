// Helpers of the owner-drawn widgets' tests, shared by ShellWidgets and OrderKit: a test strip for the PNG
// buttons (a w x h PNG of four frames in four plain colours, red, green, blue, grey, written to the
// temporary folder), a canvas to draw one item into and read its pixels back, and a white parent window
// that counts its buttons' clicks, with a fixture that makes it.
#pragma once

#include <string>
#include <vector>

#include "KrGdiPlus.h"
#include "KrWindowTest.h"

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

// A white pop-up that counts the BN_CLICKED of its buttons.
class ClickParent : public CWnd {
 public:
  int clicks = 0;
  BOOL Make(int w = 300, int h = 80) {
    return CreateEx(0, nullptr, "png parent", WS_POPUP | WS_VISIBLE, 50, 50, w, h, nullptr, nullptr, nullptr);
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) ++clicks;
    if (msg == WM_ERASEBKGND) {
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      ::FillRect((HDC)w, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
      return TRUE;
    }
    return CWnd::WindowProc(msg, w, l);
  }
};

// GDI+ started and a parent of the given size made for each test.
class ButtonTest : public KrWindowTest {
 protected:
  explicit ButtonTest(int w = 300, int h = 80) : w_(w), h_(h) {}
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(gdip_.Ok());
    ASSERT_TRUE(parent_.Make(w_, h_));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  // A click and, at once, a second click that arrives as a double click.
  static void ClickTwiceFast(CWnd& b) {
    const LPARAM at = MAKELPARAM(5, 5);
    b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    b.PostMessage(WM_LBUTTONUP, 0, at);
    b.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    b.PostMessage(WM_LBUTTONUP, 0, at);
  }
  KrGdipScope gdip_;
  ClickParent parent_;
  int w_, h_;
};
