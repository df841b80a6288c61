// The grid kits' one cell rule: the text box inside a cell and the drawing flags.
#include "KrCellText.h"

#include <gtest/gtest.h>

namespace {

using kr::cell::Box;

// The margin is the one asked for; the wanted box shows the one applied, which does not fall below
// 2.
struct BoxCase {
  const char* what;
  Box area;
  int margin;
  Box want;
};

// Where the margins cross, both edges meet at the middle: for 20 to 24 with margin 3 they would be
// 23 and 21, so the box becomes 22 to 22. Top and bottom pass through unchanged.
TEST(KrCellTextTest, TheTextBoxKeepsAMarginOnEachSide) {
  const BoxCase cases[] = {
      {"the kit's margin on both sides", {10, 5, 110, 25}, 3, {13, 5, 107, 25}},
      {"no margin asked still keeps the least", {10, 5, 110, 25}, 0, {12, 5, 108, 25}},
      {"a negative margin from a file keeps the least", {0, 0, 50, 20}, -7, {2, 0, 48, 20}},
      {"a wide margin", {0, 0, 50, 20}, 10, {10, 0, 40, 20}},
      {"an area just both margins wide is empty", {0, 0, 6, 20}, 3, {3, 0, 3, 20}},
      {"an area narrower than both margins is empty at its middle", {20, 0, 24, 20}, 3, {22, 0, 22, 20}},
      {"an inverted area stays empty", {30, 0, 20, 20}, 3, {25, 0, 25, 20}},
  };
  for (const BoxCase& c : cases) {
    const Box got = kr::cell::TextBox(c.area, c.margin);
    EXPECT_EQ(c.want.left, got.left) << c.what;
    EXPECT_EQ(c.want.right, got.right) << c.what;
    EXPECT_EQ(c.want.top, got.top) << c.what;
    EXPECT_EQ(c.want.bottom, got.bottom) << c.what;
    EXPECT_LE(got.left, got.right) << c.what;
  }
}

// The cells share the edge at 80. Margin -1 is raised to the least, so the boxes end at 78 and
// start at 82, a gap of 4; margin 6 gives 74 and 86, a gap of 12.
TEST(KrCellTextTest, TwoNeighboursTextsStayApartWhateverTheirAlignment) {
  // A right-aligned figure against a left-aligned code: the first box ends two margins before the second starts.
  for (int margin : {-1, 0, 1, 2, 3, 6}) {
    const Box a = kr::cell::TextBox({0, 0, 80, 20}, margin), b = kr::cell::TextBox({80, 0, 160, 20}, margin);
    EXPECT_GE(b.left - a.right, 2 * kr::cell::kMinMargin) << "margin " << margin;
  }
}

// Each result gains the end ellipsis and the no-prefix flag, while the no-clip, measuring, path
// and word ellipsis flags are removed. Alignment, single-line and word-break flags pass through,
// so a caller's layout choice survives.
TEST(KrCellTextTest, TheFormatKeepsTheAlignmentAndCutsWithAnEllipsisInsideTheCell) {
  using namespace kr::cell;
  struct {
    const char* what;
    unsigned in, want;
  } cases[] = {
      {"left, one line", kSingleLine, kSingleLine | kEndEllipsis | kNoPrefix},
      {"right", kRight | kSingleLine, kRight | kSingleLine | kEndEllipsis | kNoPrefix},
      {"centred", kCenter | kSingleLine, kCenter | kSingleLine | kEndEllipsis | kNoPrefix},
      {"a cell that asked not to be clipped is clipped", kRight | kNoClip, kRight | kEndEllipsis | kNoPrefix},
      {"other ellipses become the end one", kPathEllipsis | kWordEllipsis, kEndEllipsis | kNoPrefix},
      {"a measuring flag is dropped", kCalcRect | kCenter, kCenter | kEndEllipsis | kNoPrefix},
      {"several lines keep their breaking", kWordBreak, kWordBreak | kEndEllipsis | kNoPrefix},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, TextFormat(c.in)) << c.what;
}

}  // namespace
