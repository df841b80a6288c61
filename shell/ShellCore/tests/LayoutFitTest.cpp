// The first start's layout fitted to screens of other sizes: the shipped four-window layout (quote board,
// ladder down the right edge, symbol list and contract list below the board) with the limits its windows
// report, and layouts whose limits leave less room than the screen has.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrLayoutFit.h"

namespace {

std::string Text(const KrFitRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

bool Same(const KrFitRect& a, const KrFitRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The shipped layout as drawn for a 1600 x 1000 screen under the 71-pixel bar, with its windows' sizes: the
// ladder keeps its columns' width whatever it is given, the symbol list and the contract list report the least
// sizes a drag keeps (371 and 600 wide), the quote board takes what it is given.
std::vector<KrFitWindow> Shipped() {
  return {
      {{0, 72, 1107, 632}, 0, 0, 0, 0, 0, 0},             // quote board
      {{1107, 72, 1600, 1000}, 0, 0, 493, 0, 493, 0},     // ladder
      {{0, 632, 420, 1000}, 371, 200, 0, 0, 0, 0},        // symbol list
      {{420, 632, 1107, 1000}, 600, 200, 0, 0, 0, 0},     // contract list
  };
}

// Inside the area, none over another, each within its limits.
void ExpectTiled(const std::vector<KrFitWindow>& in, const std::vector<KrFitRect>& out, const KrFitRect& area,
                 const std::string& what, bool roomForLeast = true) {
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const KrFitRect& a = out[i];
    EXPECT_TRUE(a.left >= area.left && a.top >= area.top && a.right <= area.right && a.bottom <= area.bottom)
        << what << ": window " << i << " at " << Text(a) << " is not inside " << Text(area);
    if (roomForLeast) {
      EXPECT_GE(a.right - a.left, in[i].minW) << what << ": window " << i << " " << Text(a);
      EXPECT_GE(a.bottom - a.top, in[i].minH) << what << ": window " << i << " " << Text(a);
    }
    EXPECT_GE(a.right - a.left, in[i].needW) << what << ": window " << i << " " << Text(a);
    EXPECT_GE(a.bottom - a.top, in[i].needH) << what << ": window " << i << " " << Text(a);
    if (in[i].maxW > 0) {
      EXPECT_LE(a.right - a.left, in[i].maxW) << what << ": window " << i << " " << Text(a);
    }
    for (size_t j = i + 1; j < out.size(); ++j) {
      const KrFitRect& b = out[j];
      const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << what << ": windows " << i << " " << Text(a) << " and " << j << " " << Text(b) << " overlap";
    }
  }
}

TEST(LayoutFitTest, TheShippedLayoutOnEachScreen) {
  const std::vector<KrFitWindow> layout = Shipped();
  // On the screen it was drawn for the layout is the shipped one, pixel for pixel.
  const KrFitRect drawn = {0, 72, 1600, 1000};
  const std::vector<KrFitRect> same = KrFitLayout(layout, drawn);
  for (size_t i = 0; i < layout.size(); ++i) EXPECT_TRUE(Same(same[i], layout[i].rect)) << i << " " << Text(same[i]);

  // On 1366 and 1280 the lists' least widths and the ladder's (1464 together) do not fit side by side: the
  // lists give up the same share of theirs, and nothing covers anything.
  const struct {
    KrFitRect area;
    int boardRight;  // the edge between the board (and the lists) and the ladder: the ladder keeps its width
    int rowEdge;     // the edge between the board and the lists, scaled
    bool roomForLeast;
  } screens[] = {
      {{0, 72, 1366, 768}, 1366 - 493, 72 + (632 - 72) * (768 - 72) / (1000 - 72), false},
      {{0, 72, 1920, 1080}, 1920 - 493, 72 + (632 - 72) * (1080 - 72) / (1000 - 72), true},
      {{0, 72, 1280, 720}, 1280 - 493, 72 + (632 - 72) * (720 - 72) / (1000 - 72), false},
  };
  for (const auto& s : screens) {
    const std::string what = "screen " + Text(s.area);
    const std::vector<KrFitRect> out = KrFitLayout(layout, s.area);
    ExpectTiled(layout, out, s.area, what, s.roomForLeast);
    if (!s.roomForLeast) {
      // The same share of each list's least width, within a pixel or two.
      const double symbol = (out[2].right - out[2].left) / 371.0, contract = (out[3].right - out[3].left) / 600.0;
      EXPECT_NEAR(symbol, contract, 0.01) << what << Text(out[2]) << Text(out[3]);
    }
    // The ladder down the right edge over the whole height; the board and the contract list meet it.
    EXPECT_TRUE(Same(out[1], KrFitRect{s.boardRight, s.area.top, s.area.right, s.area.bottom})) << what << Text(out[1]);
    EXPECT_EQ(out[0].right, s.boardRight) << what;
    EXPECT_EQ(out[3].right, s.boardRight) << what;
    EXPECT_EQ(out[0].bottom, s.rowEdge) << what;
    EXPECT_EQ(out[2].top, s.rowEdge) << what;
    EXPECT_EQ(out[2].right, out[3].left) << what << ": the lists share their edge";
    EXPECT_EQ(out[0].left, s.area.left) << what;
  }
}

// A window that needs more than its share takes it across the edges it shares; one that cannot grow gives
// its share back; limits that leave no room keep each window's least size inside the area.
TEST(LayoutFitTest, LimitsMoveSharedEdges) {
  // Two rows: the lower window needs 400 of 600, more than its scaled half.
  std::vector<KrFitWindow> rows = {{{0, 0, 100, 50}, 0, 0, 0, 0, 0, 0}, {{0, 50, 100, 100}, 0, 400, 0, 0, 0, 0}};
  std::vector<KrFitRect> out = KrFitLayout(rows, KrFitRect{0, 0, 800, 600});
  ExpectTiled(rows, out, KrFitRect{0, 0, 800, 600}, "rows");
  EXPECT_EQ(out[1].top, 200);
  EXPECT_EQ(out[0].bottom, 200);
  EXPECT_EQ(out[1].bottom, 600);

  // Three columns; the middle one may be at most 100 wide: the room goes to the one on its right.
  std::vector<KrFitWindow> cols = {{{0, 0, 10, 10}, 0, 0, 0, 0, 0, 0}, {{10, 0, 20, 10}, 0, 0, 100, 0, 0, 0},
                                   {{20, 0, 30, 10}, 0, 0, 0, 0, 0, 0}};
  out = KrFitLayout(cols, KrFitRect{0, 0, 900, 300});
  ExpectTiled(cols, out, KrFitRect{0, 0, 900, 300}, "columns");
  EXPECT_EQ(out[0].right, 300);
  EXPECT_EQ(out[1].right - out[1].left, 100);
  EXPECT_EQ(out[2].left, 400);
  EXPECT_EQ(out[2].right, 900);

  // Side by side, each at least 600 of an area 1000 wide: each gives up the same share, none covers the other.
  std::vector<KrFitWindow> tight = {{{0, 0, 50, 50}, 600, 0, 0, 0, 0, 0}, {{50, 0, 100, 50}, 600, 0, 0, 0, 0, 0}};
  out = KrFitLayout(tight, KrFitRect{0, 0, 1000, 500});
  ExpectTiled(tight, out, KrFitRect{0, 0, 1000, 500}, "least sizes without room", false);
  EXPECT_EQ(out[0].right, 500);
  EXPECT_EQ(out[1].left, 500);
  // Each keeping 600 whatever it is given: each keeps it inside the area (they cannot but cover each other).
  tight = {{{0, 0, 50, 50}, 0, 0, 0, 0, 600, 0}, {{50, 0, 100, 50}, 0, 0, 0, 0, 600, 0}};
  out = KrFitLayout(tight, KrFitRect{0, 0, 1000, 500});
  for (const KrFitRect& r : out) {
    EXPECT_EQ(r.right - r.left, 600) << Text(r);
    EXPECT_TRUE(r.left >= 0 && r.right <= 1000) << Text(r);
  }
  // A least size larger than the area is cut to the area.
  out = KrFitLayout({{{0, 0, 50, 50}, 5000, 5000, 0, 0, 0, 0}}, KrFitRect{0, 72, 1366, 768});
  EXPECT_TRUE(Same(out[0], KrFitRect{0, 72, 1366, 768})) << Text(out[0]);
  EXPECT_TRUE(KrFitLayout({}, KrFitRect{0, 0, 10, 10}).empty());
}

}  // namespace
