// The ETF desk's grid rules without windows: the copied text byte for byte, the two-row header's
// geometry, and the picker's and tab strip's layout rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrEtfDeskCore.h"

using namespace etfdesk;

namespace {

CopyCell Real(double v) { CopyCell c; c.kind = CopyKind::Real; c.real = v; return c; }
CopyCell Text(const char* t) { CopyCell c; c.kind = CopyKind::Text; c.text = t; return c; }
CopyCell Int(int32_t v) { CopyCell c; c.kind = CopyKind::Int32; c.integer = v; return c; }
CopyCell Check(bool v) { CopyCell c; c.kind = CopyKind::Bool; c.flag = v; return c; }

}  // namespace

TEST(EtfGridCopy, CheckColumnsAndHiddenNamesLeaveNoTextOrTab) {
    // 选择, 代码, 现价, 数量, 不交易 (GBK)
    const std::vector<std::string> cols = {"\xD1\xA1\xD4\xF1", "\xB4\xFA\xC2\xEB", "\xCF\xD6\xBC\xDB",
                                           "\xCA\xFD\xC1\xBF", "\xB2\xBB\xBD\xBB\xD2\xD7"};
    std::vector<CopyRow> rows(4);
    rows[0].cells = {Check(true), Text("510050"), Real(2.345), Int(-5), Check(false)};
    rows[1].present = false;  // skipped without a line
    rows[1].cells = {Text("never")};
    rows[2].cells = {Check(false), Text(""), Real(1234567.0), Int(2147483647), Check(true)};
    rows[3].cells = {Check(false), Text("\xC3\xFB"), Real(0.1), Int(-2147483647 - 1), Text("x")};
    const std::string want =
        "\xB4\xFA\xC2\xEB\t\xCF\xD6\xBC\xDB\t\xCA\xFD\xC1\xBF\t\n"
        "510050\t2.345\t-5\t\n"
        "\t1.23457e+06\t2147483647\t\n"
        "\xC3\xFB\t0.1\t-2147483648\tx\t\n"
        "\n";
    EXPECT_EQ(want, GridCopyText(cols, rows));
    EXPECT_EQ("\n\n", GridCopyText({}, {}));
}

TEST(EtfGridTwoHeader, GroupsAndMovedColumnRow) {
    std::vector<HeaderSpan> cols;
    for (int i = 0; i < 19; ++i) cols.push_back(HeaderSpan{30 + 60 * i, 90 + 60 * i, true});
    struct Case {
        std::vector<int> spans;
        std::vector<Box> groups;
    } cases[] = {
        {{9, 3, 3, 4}, {{30, 0, 570, 21}, {570, 0, 750, 21}, {750, 0, 930, 21}, {930, 0, 1170, 21}}},
        {{}, {}},
        // a group past the last column ends there; one with no column left has no box
        {{17, 5, 2}, {{30, 0, 1050, 21}, {1050, 0, 1170, 21}}},
    };
    for (const Case& c : cases) {
        TwoHeaderLayout l = TwoHeaderGeometry(0, 0, 1200, 20, c.spans, cols);
        EXPECT_EQ((Box{0, 0, 1200, 20}), l.band);
        EXPECT_EQ(20, l.rowTop);
        EXPECT_EQ(40, l.rowBottom);
        EXPECT_EQ(20, l.cornerExtra);
        EXPECT_EQ(c.groups, l.groups);
    }
    EXPECT_EQ(40, TwoHeaderTotalHeight(20));
    // A hidden column narrows its group.
    cols[0].visible = false;
    TwoHeaderLayout l = TwoHeaderGeometry(5, 0, 1200, 20, {2}, cols);
    ASSERT_EQ(1u, l.groups.size());
    EXPECT_EQ((Box{90, 5, 150, 26}), l.groups[0]);
    EXPECT_EQ(25, l.rowTop);
}

TEST(EtfPicker, SkipWheelThumbAndRows) {
    struct SkipCase {
        int pos, Hc, count, want;
    } skips[] = {
        {22, 200, 5, 0},     // everything fits
        {200, 200, 11, 0},   // 11 * 18 = 198 fits
        {100, 200, 15, 6},   // (100 - 22) / (200 / 15)
        {10, 200, 15, 0},    // above the home position
        {500, 200, 15, 14},  // never past the last row
        {122, 100, 400, 399},  // more rows than pixels: no division by zero
        {72, 100, 400, 200},
    };
    for (const SkipCase& c : skips) EXPECT_EQ(c.want, PickerSkip(c.pos, c.Hc, c.count)) << c.pos << " " << c.count;

    struct WheelCase {
        int pos, delta, Hc, want;
    } wheels[] = {
        {100, -120, 300, 118}, {100, 120, 300, 82}, {100, -240, 300, 136},
        {30, 120, 300, 30},     // 12 would pass the top
        {262, -120, 300, 262},  // 280, Hc - 20, is not inside
        {37, 120, 300, 19},     // 19 is just inside
        {36, 120, 300, 36},     // 18 is not
    };
    for (const WheelCase& c : wheels) EXPECT_EQ(c.want, PickerWheel(c.pos, c.delta, c.Hc)) << c.pos << " " << c.delta;

    EXPECT_EQ(100, PickerThumbFromClick(100, 300));
    EXPECT_EQ(250, PickerThumbFromClick(270, 300));
    EXPECT_EQ(100, PickerThumbFromDrag(100, 50, 300));
    EXPECT_EQ(230, PickerThumbFromDrag(260, 50, 300));
    EXPECT_EQ(272, PickerThumbFromDrag(290, 290, 300));
    EXPECT_EQ(50, PickerThumbFromDrag(10, 50, 300));

    EXPECT_EQ(-1, PickerRowAt(23, 0, 5));
    EXPECT_EQ(0, PickerRowAt(24, 0, 5));
    EXPECT_EQ(1, PickerRowAt(42, 0, 5));
    EXPECT_EQ(4, PickerRowAt(42, 3, 5));
    EXPECT_EQ(-1, PickerRowAt(42, 4, 5));

    std::vector<Box> tabs = PickerTabs({24, 30});
    EXPECT_EQ((Box{10, 1, 54, 21}), tabs[0]);
    EXPECT_EQ((Box{54, 1, 104, 21}), tabs[1]);
}

TEST(EtfTabStrip, RectsLabelAndHits) {
    std::vector<Box> r = TabStripRects({40, 60, 30}, 0, 25);
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ((Box{10, 1, 70, 26}), r[0]);
    EXPECT_EQ((Box{60, 1, 140, 26}), r[1]);
    EXPECT_EQ((Box{130, 1, 180, 26}), r[2]);
    EXPECT_EQ(0, TabStripHit(r, 20, 10));
    EXPECT_EQ(1, TabStripHit(r, 65, 10));  // the overlap belongs to the tab drawn last
    EXPECT_EQ(2, TabStripHit(r, 179, 25));
    EXPECT_EQ(-1, TabStripHit(r, 180, 10));
    EXPECT_EQ(-1, TabStripHit(r, 20, 0));
    EXPECT_EQ((Box{292, 1, 372, 26}), TabStripLabel(800, 0, 25));
}
