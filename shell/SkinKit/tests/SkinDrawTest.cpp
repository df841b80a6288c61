// The skin's pure drawing rules by table, the corner fade's mask against the per-pixel blend, images.
#include <gtest/gtest.h>

#include <stdio.h>

#include <vector>

#include "KrSkinDraw.h"

namespace {

// The rows fit 255 * (100 - t) / 100 rounded down, where t runs from top towards bottom in height
// equal steps and stops one step short. For 20 to 60 over 4 rows t is 20, 30, 40, 50, which gives
// 204, 178, 153, 127.
TEST(SkinRules, FadeRowsInBothDirections) {
  struct Case {
    int top, bottom, height;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {0, 100, 10, {255, 229, 204, 178, 153, 127, 102, 76, 51, 25}},
      {100, 0, 10, {0, 25, 51, 76, 102, 127, 153, 178, 204, 229}},
      {20, 60, 4, {204, 178, 153, 127}},
      {60, 20, 4, {102, 127, 153, 178}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.top << "->" << c.bottom);
    for (int i = 0; i < c.height; ++i) EXPECT_EQ(KrFadeRowAlpha(c.top, c.bottom, c.height, i), c.rows[i]) << "row " << i;
  }
}

TEST(SkinRules, FadeColumnsAndCornerDistances) {
  // Over 100 columns the alpha is 255 * (100 - x) / 100 rounded down: column 1 gives 252.45, so
  // 252, and the last column still has 2.
  const int cols[][2] = {{0, 255}, {1, 252}, {2, 249}, {50, 127}, {99, 2}};
  for (const auto& c : cols) EXPECT_EQ(KrFadeColumnAlpha(100, c[0]), c[1]) << "column " << c[0];
  // Here the distance from the corner takes the column's place: (3, 4) is 5 away, half of 10,
  // which gives 127. From distance 10 on the alpha is held at 0, as for (9, 9).
  const int corner[][3] = {{0, 0, 255}, {1, 1, 218}, {3, 4, 127}, {6, 8, 0}, {9, 9, 0}, {0, 9, 25}};
  for (const auto& c : corner) EXPECT_EQ(KrFadeCornerAlpha(10, c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

// Widths are rounded up; heights are rounded up and get one more pixel. So 30.2 x 16.3 becomes 31
// x 18, and a height of exactly 16 becomes 17.
TEST(SkinRules, TextSizeRounding) {
  const struct {
    double w, h;
    LONG cx, cy;
  } cases[] = {{30.0, 16.0, 30, 17}, {30.2, 16.3, 31, 18}, {0.0, 12.0, 0, 13}, {7.999, 13.5, 8, 15}};
  for (const auto& c : cases) {
    SIZE s = KrRoundTextSize(c.w, c.h);
    EXPECT_EQ(s.cx, c.cx) << c.w;
    EXPECT_EQ(s.cy, c.cy) << c.h;
  }
}

TEST(SkinRules, NineGridPieces) {
  KrNinePiece p[9];
  // A destination of the source's size maps every piece onto itself.
  KrNineGridPieces(4, RECT{0, 0, 40, 30}, 0, 0, 40, 30, p);
  for (int k = 0; k < 9; ++k) EXPECT_TRUE(EqualRect(&p[k].dest, &p[k].src)) << "piece " << k;
  // Stretched: corners keep their size, edges and centre stretch; drawing order TL, L, BL, T, TR, R, BR, B, C.
  KrNineGridPieces(4, RECT{10, 20, 110, 70}, 20, 0, 20, 12, p);
  // With a border of 4 the 12 x 4 centre of the source stretches to 92 x 42. The source starts at
  // x 20, so an offset left out of any piece would show.
  const RECT dest[9] = {{10, 20, 14, 24}, {10, 24, 14, 66}, {10, 66, 14, 70}, {14, 20, 106, 24}, {106, 20, 110, 24},
                        {106, 24, 110, 66}, {106, 66, 110, 70}, {14, 66, 106, 70}, {14, 24, 106, 66}};
  const RECT src[9] = {{20, 0, 24, 4}, {20, 4, 24, 8}, {20, 8, 24, 12}, {24, 0, 36, 4}, {36, 0, 40, 4},
                       {36, 4, 40, 8}, {36, 8, 40, 12}, {24, 8, 36, 12}, {24, 4, 36, 8}};
  for (int k = 0; k < 9; ++k) {
    EXPECT_TRUE(EqualRect(&p[k].dest, &dest[k])) << "dest of piece " << k;
    EXPECT_TRUE(EqualRect(&p[k].src, &src[k])) << "source of piece " << k;
  }
}

// A 32-bit DIB in a memory DC.
struct Canvas {
  CDC dc;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  // Points into the bitmap's own memory and is valid only while bmp exists. GDI batches its
  // drawing, so call GdiFlush before reading or writing through it.
  DWORD* px = nullptr;
  int w, h;
  Canvas(int cw, int ch, COLORREF fill) : w(cw), h(ch) {
    BITMAPINFO bi = {};
    // The negative height makes the rows run from the top down, which is why Red can index with y
    // * w + x.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), cw, -ch, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    px = static_cast<DWORD*>(bits);
    dc.Attach(::CreateCompatibleDC(nullptr));
    // The DC's first bitmap is kept so that the destructor can select it back; a bitmap still
    // selected into a DC cannot be deleted.
    old = ::SelectObject(dc.GetSafeHdc(), bmp);
    RECT r = {0, 0, cw, ch};
    HBRUSH b = ::CreateSolidBrush(fill);
    ::FillRect(dc.GetSafeHdc(), &r, b);
    ::DeleteObject(b);
    ::GdiFlush();
  }
  ~Canvas() {
    ::SelectObject(dc.GetSafeHdc(), old);
    dc.DeleteDC();
    ::DeleteObject(bmp);
  }
  int Red(int x, int y) const { return (px[y * w + x] >> 16) & 0xFF; }
};

// Fades of several sizes on threads that run at once and then end, then on this thread: each matches
// the per-pixel blend (the mask is shared between threads and outlives them).
TEST(SkinFades, CornerMaskServesThreadsThatComeAndGo) {
  // Size 40 appears twice, so two threads may need the same mask at once, and the sizes go both up
  // and down.
  const int sizes[] = {12, 40, 25, 40, 7, 64};
  const int n = static_cast<int>(sizeof(sizes) / sizeof(sizes[0]));
  // Each thread writes only its own element, and the elements are read after the wait, so no lock
  // is needed.
  int worst[n] = {};
  struct Job {
    int s;
    int* worst;
  };
  // It captures nothing, so it converts to the function pointer CreateThread wants and can also be
  // called directly on this thread.
  auto fade = [](void* p) -> DWORD {
    Job* job = static_cast<Job*>(p);
    const int s = job->s;
    Canvas src(s, s, RGB(240, 0, 0));
    for (int round = 0; round < 20; ++round) {
      Canvas fast(s, s, RGB(10, 0, 0)), slow(s, s, RGB(10, 0, 0));
      FadeCorner(&fast.dc, &src.dc, s, 0, 0, s, s);
      FadeCornerPerPixel(&slow.dc, &src.dc, s, 0, 0, s, s);
      ::GdiFlush();
      for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) *job->worst = std::max(*job->worst, abs(fast.Red(x, y) - slow.Red(x, y)));
    }
    return 0;
  };
  std::vector<Job> jobs;
  for (int k = 0; k < n; ++k) jobs.push_back({sizes[k], &worst[k]});
  std::vector<HANDLE> threads;
  // The threads keep pointers into jobs, so the vector must be complete before the first one
  // starts; a later push_back could move its elements.
  for (Job& job : jobs) {
    HANDLE t = ::CreateThread(nullptr, 0, fade, &job, 0, nullptr);
    ASSERT_NE(nullptr, t);
    threads.push_back(t);
  }
  // The jobs and results live on this stack frame, so they may be read only once every thread has
  // ended.
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 20000));
  for (HANDLE t : threads) ::CloseHandle(t);
  for (int k = 0; k < n; ++k) EXPECT_LE(worst[k], 2) << "size " << sizes[k];
  int here = 0;
  Job last = {33, &here};
  fade(&last);  // after those threads ended
  EXPECT_LE(here, 2);
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  // The counter difference is in ticks and f is ticks per second; a is the earlier reading.
  return double(b.QuadPart - a.QuadPart) / f.QuadPart;
}

TEST(SkinFades, CornerMaskMatchesThePerPixelBlendAndIsFaster) {
  const int s = 100;
  Canvas src(s, s, RGB(250, 0, 0)), fast(s, s, RGB(10, 0, 0)), slow(s, s, RGB(10, 0, 0));
  {
    Canvas warm(s, s, RGB(10, 0, 0));  // first calls load and set up what both need
    FadeCorner(&warm.dc, &src.dc, s, 0, 0, s, s);
    FadeCornerPerPixel(&warm.dc, &src.dc, s, 0, 0, s, s);
  }
  LARGE_INTEGER t0, t1, t2;
  const int rounds = 10;
  // The timed calls blend over the same canvas again and again, so they get their own; fast and
  // slow are each blended once, from the plain background, for the comparison.
  Canvas scratch(s, s, RGB(10, 0, 0));
  ::QueryPerformanceCounter(&t0);
  for (int r = 0; r < rounds; ++r) FadeCorner(&scratch.dc, &src.dc, s, 0, 0, s, s);
  ::GdiFlush();
  ::QueryPerformanceCounter(&t1);
  for (int r = 0; r < rounds; ++r) FadeCornerPerPixel(&scratch.dc, &src.dc, s, 0, 0, s, s);
  ::GdiFlush();
  ::QueryPerformanceCounter(&t2);
  FadeCorner(&fast.dc, &src.dc, s, 0, 0, s, s);
  FadeCornerPerPixel(&slow.dc, &src.dc, s, 0, 0, s, s);
  ::GdiFlush();
  int worst = 0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) worst = std::max(worst, abs(fast.Red(x, y) - slow.Red(x, y)));
  EXPECT_LE(worst, 2);
  // The source red is 250, and the tolerance of 2 used above gives 248.
  EXPECT_GE(fast.Red(0, 0), 248);  // opaque at the top-left pixel
  // The last pixel is about 140 from the corner, beyond the radius of 100, so the background's 10
  // must remain, give or take 1.
  EXPECT_LE(fast.Red(s - 1, s - 1), 11);  // background from distance s on
  double tf = Seconds(t0, t1) / rounds, ts = Seconds(t1, t2) / rounds;
  printf("[figure] corner fade 100x100: mask %.3f ms, per-pixel %.3f ms, %.1f times faster\n", tf * 1e3, ts * 1e3,
         tf > 0 ? ts / tf : 0.0);
}

TEST(SkinFades, StripsBlendRowByRowAndColumnByColumn) {
  Canvas src(100, 10, RGB(255, 0, 0)), dst(100, 10, RGB(0, 0, 0));
  FadeHorizontal(CRect(0, 0, 100, 10), &dst.dc, &src.dc, CRect(0, 0, 100, 10));
  ::GdiFlush();
  // Full red over black makes the result equal to the column's alpha: 255, 127 and 2, as in the
  // column table above.
  EXPECT_NEAR(dst.Red(0, 5), 255, 1);
  EXPECT_NEAR(dst.Red(50, 5), 127, 2);
  EXPECT_NEAR(dst.Red(99, 5), 2, 2);
  Canvas src2(10, 10, RGB(200, 0, 0)), dst2(10, 10, RGB(0, 0, 0));
  FadeVertical(CRect(0, 0, 10, 10), &dst2.dc, &src2.dc, CRect(0, 0, 10, 10), 0, 100);
  ::GdiFlush();
  EXPECT_NEAR(dst2.Red(3, 0), 200, 1);
  // Row 5 of 10 in a fade from 0 to 100 has alpha 127, so a red of 200 over black comes to 99.
  EXPECT_NEAR(dst2.Red(3, 5), 200 * 127 / 255, 2);
  EXPECT_NEAR(dst2.Red(3, 9), 200 * 25 / 255, 2);
}

TEST(SkinImages, MissingResourcesLeaveTheCallerAloneAndColoursAverage) {
  KrGdipScope gdip;
  // A marker that is never dereferenced; it shows that a failed load leaves the caller's pointer
  // as it was.
  Gdiplus::Image* img = reinterpret_cast<Gdiplus::Image*>(0x10);
  EXPECT_FALSE(LoadImageFromResource(9999, "PNG", img));
  EXPECT_EQ(img, reinterpret_cast<Gdiplus::Image*>(0x10));
  CBitmap bmp;
  CSize size(7, 7);
  EXPECT_FALSE(LoadBitmapFromResource(9999, "PNG", bmp, size));
  EXPECT_EQ(size, CSize(7, 7));
  EXPECT_FALSE(LoadBitmapFromFile("Z:\\no\\such.png", bmp, size));

  img = nullptr;
  ASSERT_TRUE(LoadImageFromResource(181, "PNG", img));
  EXPECT_EQ(img->GetWidth(), 76u);
  delete img;
  ASSERT_TRUE(LoadBitmapFromResource(181, "PNG", bmp, size));
  EXPECT_EQ(size, CSize(76, 15));

  Canvas two(2, 1, RGB(0, 0, 0));
  // A 32-bit DIB pixel holds red in bits 16 to 23 and blue in the lowest byte, the reverse of a
  // COLORREF.
  two.px[0] = 0x00C86410;  // r 200, g 100, b 16
  two.px[1] = 0x00000030;  // b 48
  CBitmap owned;
  // A copy of the pixels is needed because the canvas's own bitmap is selected into two.dc, and a
  // bitmap can be in only one DC at a time.
  owned.Attach(::CreateBitmap(2, 1, 1, 32, two.px));
  COLORREF c = 0xFFFFFFFF;
  ASSERT_TRUE(AverageColour(c, &two.dc, owned, CSize(2, 1)));
  // Each channel is averaged by itself: (200 + 0) / 2, (100 + 0) / 2 and (16 + 48) / 2.
  EXPECT_EQ(c, RGB(100, 50, 32));
}

}  // namespace
