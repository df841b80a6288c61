// The widgets' pure rules by table: the popup pixel passes, the server tip's rows, the account list
// layout, the menu layout and width, the select box grid and palette, the text field's rectangles and
// the label's highlight run.
#include <gtest/gtest.h>

#include "KrSkinWidgets.h"

namespace {

// Each colour is run through the pass as two pixels with a count of 2. The key test ignores alpha:
// 0x7FFF00FF matches magenta and comes out as 0x7F000000.
TEST(SkinWidgetRules, PopupTextLayerPass) {
  const struct {
    DWORD in, out;
    const char* what;
  } cases[] = {
      {0x00FF00FF, 0x00000000, "magenta becomes transparent black"},
      {0x7FFF00FF, 0x7F000000, "magenta keeps the alpha it had"},
      {0x00000000, 0xFF000001, "black is lifted to (1, 0, 0) and made opaque"},
      {0x00123456, 0xFF123456, "text colours become opaque"},
      {0x00FF00FE, 0xFFFF00FE, "near-magenta is text"},
      {0x00FE00FF, 0xFFFE00FF, "near-magenta the other way is text"},
      {0x00FFFFFF, 0xFFFFFFFF, "white is text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The third pixel is magenta because the pass would turn it into 0, so a write past the count
    // would show.
    DWORD px[3] = {c.in, c.in, 0x00FF00FF};
    KrPopupTextPass(px, 2);
    EXPECT_EQ(px[0], c.out);
    EXPECT_EQ(px[1], c.out);
    EXPECT_EQ(px[2], 0x00FF00FFu);  // past the count: untouched
  }
}

// Alpha is raised to FF only for a non-black pixel whose alpha is 0, and only with the flag set.
// Black of either alpha gets 1 in its lowest byte and keeps the alpha it had.
TEST(SkinWidgetRules, PopupFinishPass) {
  const struct {
    DWORD in;
    BOOL opaque;
    DWORD out;
  } cases[] = {
      {0x00000000, TRUE, 0x00000001},   // transparent black stays transparent, lifted off the key
      {0xFF000000, FALSE, 0xFF000001},  // opaque black lifted
      {0x00102030, TRUE, 0xFF102030},   // painted by GDI: opaque
      {0x00102030, FALSE, 0x00102030},  // left alone without the GDI rule
      {0x80102030, TRUE, 0x80102030},   // an image's own alpha is kept
  };
  for (const auto& c : cases) {
    DWORD px = c.in;
    KrPopupFinishPass(&px, 1, c.opaque);
    EXPECT_EQ(px, c.out) << std::hex << c.in << " opaque " << c.opaque;
  }
}

// In the half alpha row 255 - 0x80 leaves 127, so white contributes 0x7F to each channel: red is
// 0x40 + 0x7F = 0xBF, alpha 0x80 + 0x7F = 0xFF.
TEST(SkinWidgetRules, PopupBlendOverAndPlainFace) {
  const struct {
    DWORD dst, src, out;
  } cases[] = {
      {0xFF102030, 0x00000000, 0xFF102030},  // transparent text layer: the face shows
      {0xFF102030, 0xFF000001, 0xFF000001},  // opaque text replaces it
      {0xFFFFFFFF, 0x80400000, 0xFFBF7F7F},  // half alpha, premultiplied: s + d * 127 / 255
      {0x00000000, 0x80800000, 0x80800000},
  };
  for (const auto& c : cases) {
    DWORD d = c.dst;
    KrPopupBlendOver(&d, &c.src, 1);
    EXPECT_EQ(d, c.out) << std::hex << c.dst << " " << c.src;
  }
  // At 4 x 3 the one-pixel border leaves just two white pixels, at indexes 5 and 6 of the
  // row-by-row buffer.
  DWORD face[4 * 3];
  KrPopupPlainFace(face, 4, 3);
  const DWORD B = 0xFF0093D1, W = 0xFFFFFFFF;
  const DWORD want[12] = {B, B, B, B, B, W, W, B, B, B, B, B};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(face[i], want[i]) << i;
}

// A filled line's row is the number of filled lines before it, and an empty line gets -1. With
// only the name empty, address and port take rows 0 and 1.
TEST(SkinWidgetRules, TipEmptyLinesMoveTheFollowingUp) {
  const struct {
    const char* name;
    const char* address;
    const char* port;
    int rows[3];
  } cases[] = {
      {"n", "a", "p", {0, 1, 2}}, {"", "a", "p", {-1, 0, 1}}, {"n", "", "p", {0, -1, 1}},
      {"", "", "p", {-1, -1, 0}}, {"", "", "", {-1, -1, -1}}, {"n", "a", "", {0, 1, -1}},
  };
  for (const auto& c : cases) {
    const CString lines[3] = {c.name, c.address, c.port};
    int rows[3];
    KrTipRows(lines, rows);
    EXPECT_EQ(std::vector<int>(rows, rows + 3), std::vector<int>(c.rows, c.rows + 3))
        << c.name << "|" << c.address << "|" << c.port;
  }
  // A row is 220 x 18, starting 5 right of and 14 below the given point, so row 2 from (0, 0) has
  // its top at 14 + 2 * 18 = 50.
  EXPECT_EQ(KrTipRowRect(10, 20, 0), CRect(15, 34, 235, 52));
  EXPECT_EQ(KrTipRowRect(0, 0, 2), CRect(5, 50, 225, 68));
}

// The hovered row is 44 high, its direct neighbours 33 and the others 24. The total keeps room for
// a hovered row with two neighbours wherever the hover is: three rows give 2 + 33 + 44 + 33 + 2 =
// 114 even with no hover, so the list does not change size as the mouse moves.
TEST(SkinWidgetRules, LoginListLayout) {
  const struct {
    int rows, hover, height;
    std::vector<int> heights;
  } cases[] = {
      {0, -1, 44, {}},
      {1, 0, 48, {44}},
      {3, 1, 114, {33, 44, 33}},
      {3, 0, 114, {44, 33, 24}},
      {5, 4, 162, {24, 24, 24, 33, 44}},
      {3, -1, 114, {24, 24, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, hover " << c.hover);
    std::vector<CRect> rows;
    CRect button;
    EXPECT_EQ(KrLoginListLayout(c.rows, c.hover, 200, 15, 15, rows, button), c.height);
    ASSERT_EQ(rows.size(), c.heights.size());
    int y = 2;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i], CRect(2, y, 198, y + c.heights[i])) << "row " << i;
      y += c.heights[i];
    }
    if (c.hover < 0 || c.rows == 0) {
      EXPECT_TRUE(button.IsRectEmpty());
    } else {
      // The 15-pixel button is centred in the 44-pixel row, one pixel lower. With three rows and
      // hover 1 the row starts at 35 and the button at 35 + 14 + 1 = 50.
      int top = rows[c.hover].top + (44 - 15) / 2 + 1;
      EXPECT_EQ(button, CRect(200 - 15 - 9, top, 200 - 9, top + 15));
    }
  }
}

// Entries are stacked between a 2-pixel edge at top and bottom: 2 + 3 * 20 + 2 = 64.
TEST(SkinWidgetRules, MenuLayoutAndWidth) {
  std::vector<CRect> rects;
  EXPECT_EQ(KrMenuLayout({1, 2, 3}, 120, 5, 20, rects), 64);
  EXPECT_EQ(rects[1], CRect(2, 22, 118, 42));
  // An id of -1 is a separator. It takes 4 pixels instead of 20 and its rectangle is a one-pixel
  // line, inset by the margin 5 plus 4 on both sides.
  EXPECT_EQ(KrMenuLayout({1, -1, 2}, 120, 5, 20, rects), 48);
  EXPECT_EQ(rects[1], CRect(9, 23, 111, 24));
  EXPECT_EQ(rects[2], CRect(2, 26, 118, 46));
  EXPECT_EQ(KrMenuLayout({}, 120, 5, 20, rects), 4);
  // The width grows only when the text plus 9 exceeds it: 111 + 9 still fits 120, 112 + 9 gives
  // 121.
  const struct { int width, text, out; } widths[] = {{120, 111, 120}, {120, 112, 121}, {120, 40, 120}, {200, 300, 309}};
  for (const auto& w : widths) EXPECT_EQ(KrMenuWidthFor(w.width, 5, w.text), w.out) << w.text;
}

// Cells are whole pixels and half of what is left over becomes the offset: 211 / 12 is 17 with 7
// left, so x0 is 3.
TEST(SkinWidgetRules, SelectGridAndPalette) {
  const struct {
    int w, h, cols, rows;
    KrSelectGrid g;
  } cases[] = {
      {205, 127, 12, 7, {17, 18, 0, 0}},
      {205, 127, 3, 1, {68, 127, 0, 0}},
      {100, 50, 3, 4, {33, 12, 0, 1}},
      {211, 130, 12, 7, {17, 18, 3, 2}},
  };
  for (const auto& c : cases) {
    KrSelectGrid g = KrSelectGridOf(c.w, c.h, c.cols, c.rows);
    EXPECT_EQ(std::vector<int>({g.cellW, g.cellH, g.x0, g.y0}),
              std::vector<int>({c.g.cellW, c.g.cellH, c.g.x0, c.g.y0}))
        << c.w << "x" << c.h;
  }
  const Gdiplus::ARGB* p = KrSkinPalette();
  EXPECT_EQ(p[0], 0xFE7E0000u);
  EXPECT_EQ(p[3 + 12 * 2], 0xFE6A940Fu);  // fourth column, third row
  EXPECT_EQ(p[11], 0xFE202020u);
  EXPECT_EQ(p[83], 0xFEC6C6C6u);
  for (int i = 0; i < KR_SKIN_PALETTE_SIZE; ++i) EXPECT_EQ(p[i] >> 24, 0xFEu) << i;
}

// The text ends 3 pixels before the field's right edge, or 3 before the button's width when there
// is one: 300 - 18 - 3 = 279. The button ends 2 before the edge and is centred in height, rounding
// down: (25 - 20) / 2 = 2.
TEST(SkinWidgetRules, EditRectangles) {
  const CRect rc(100, 50, 300, 78);
  EXPECT_EQ(KrEditTextRect(rc, 18), CRect(106, 54, 279, 74));
  EXPECT_EQ(KrEditTextRect(rc, 0), CRect(106, 54, 297, 74));
  EXPECT_EQ(KrEditButtonRect(rc, 18, 20), CRect(280, 54, 298, 74));
  EXPECT_EQ(KrEditButtonRect(CRect(0, 0, 50, 25), 18, 20), CRect(30, 2, 48, 22));
}

// The search begins at start, so "abcabc" from 1 skips the first match and splits at 3. An empty
// highlight and a start past the end both count as not found.
TEST(SkinWidgetRules, HighlightRun) {
  const struct {
    const char* title;
    const char* hl;
    int start;
    BOOL found;
    const char* parts[3];
  } cases[] = {
      {"可用资金 12000 元", "12000", 0, TRUE, {"可用资金 ", "12000", " 元"}},
      {"abcabc", "abc", 1, TRUE, {"abc", "abc", ""}},
      {"abc", "x", 0, FALSE, {}},
      {"abc", "", 0, FALSE, {}},
      {"abc", "a", 5, FALSE, {}},
  };
  for (const auto& c : cases) {
    CString parts[3];
    ASSERT_EQ(KrSplitHighlight(c.title, c.hl, c.start, parts), c.found) << c.title;
    // Rows that are not found have null expected parts, so there is nothing to compare.
    if (!c.found) continue;
    for (int i = 0; i < 3; ++i) EXPECT_STREQ((LPCSTR)parts[i], c.parts[i]) << c.title << " part " << i;
  }
}

}  // namespace
