// The frame's rules as tables: hit test, glyph layout and images, border clicks, title height and
// the minimised bars' slots.
#include <gtest/gtest.h>

#include "KrFrameRules.h"

namespace {

// RECT has no equality operator, so the tests compare all four sides here. The match is exact, so
// a rectangle one pixel out fails.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window spans x 100 to 500 and y 200 to 400. An edge reaches 3 pixels in and a corner 10, so
// x 110 with y 210 is the top left corner while x 111 is neither. At (103, 203) both the left and
// top bands match, and left wins because it is tested first.
TEST(FrameRules, HitTestTakesEdgesBeforeCornersInOrder) {
    const RECT w = {100, 200, 500, 400};
    struct Case {
        int x, y, want;
    } cases[] = {
        {103, 300, HTLEFT},       {104, 300, KR_FRAME_DEFAULT_HIT},  // exactly 3 inside is still the edge
        {497, 300, HTRIGHT},      {300, 203, HTTOP},
        {300, 397, HTBOTTOM},     {103, 203, HTLEFT},  // a corner point on the edge band is an edge
        {110, 210, HTTOPLEFT},    {111, 210, KR_FRAME_DEFAULT_HIT},
        {490, 210, HTTOPRIGHT},   {110, 390, HTBOTTOMLEFT},
        {490, 390, HTBOTTOMRIGHT}, {489, 389, KR_FRAME_DEFAULT_HIT},
        {300, 300, KR_FRAME_DEFAULT_HIT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, KrFrameHitTest(w, POINT{c.x, c.y})) << c.x << "," << c.y;
    // A window that cannot be sized leaves every point to the default procedure.
    for (const Case& c : cases) EXPECT_EQ(KR_FRAME_DEFAULT_HIT, KrFrameHitTest(w, POINT{c.x, c.y}, false)) << c.x << "," << c.y;
}

// A size command is 0xF000 plus a direction from 1 to 8, which follows the order of the hit codes:
// HTLEFT is 10 and gives 1, HTBOTTOMRIGHT is 17 and gives 8. The caption gives the move command
// 0xF010 plus 2. Zero means that the hit starts no system command.
TEST(FrameRules, BorderClicksBecomeSystemCommands) {
    struct Case {
        int hit;
        UINT cmd;
    } cases[] = {
        {HTCAPTION, 0xF012}, {HTLEFT, 0xF001},     {HTRIGHT, 0xF002},      {HTTOP, 0xF003},
        {HTTOPLEFT, 0xF004}, {HTTOPRIGHT, 0xF005}, {HTBOTTOM, 0xF006},     {HTBOTTOMLEFT, 0xF007},
        {HTBOTTOMRIGHT, 0xF008}, {HTCLIENT, 0},    {HTSYSMENU, 0},         {HTNOWHERE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cmd, KrFrameSysCommandOf(c.hit)) << c.hit;
}

// The client may only shrink: each side is pulled in to 4 pixels from the window's side, and a
// side already further in stays. In the last row the bottom limit of 396 lies above the client's
// top of 398, so bottom stops at 398 and the rectangle becomes empty rather than inverted.
TEST(FrameRules, SizingBandStaysOutsideTheClient) {
    const RECT w = {100, 200, 500, 400};
    struct Case {
        const char* name;
        RECT client, want;
    } cases[] = {
        {"over the whole width", {100, 223, 500, 399}, {104, 223, 496, 396}},
        {"already inside", {106, 230, 490, 380}, {106, 230, 490, 380}},
        {"narrower than the band", {100, 223, 105, 224}, {104, 223, 105, 224}},
        {"lower than the band", {100, 398, 500, 399}, {104, 398, 496, 398}},
    };
    for (const Case& c : cases) {
        // The call changes its rectangle in place, so it works on a copy and leaves the table row
        // intact.
        RECT r = c.client;
        KrFrameKeepSizingBand(&r, w);
        EXPECT_TRUE(Same(r, c.want)) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // The client's outer pixels are no sizing points.
        if (r.right > r.left && r.bottom > r.top) {
            // y 300 is halfway down the window, far from the corners, so the answer depends on x
            // alone.
            EXPECT_NE(HTLEFT, KrFrameHitTest(w, POINT{r.left, 300})) << c.name;
            // right and bottom are exclusive, so the last client pixel is one less: 495 for a
            // right of 496, which is 5 from the window's side and outside the band of 3.
            EXPECT_NE(HTRIGHT, KrFrameHitTest(w, POINT{r.right - 1, 300})) << c.name;
            EXPECT_NE(HTBOTTOM, KrFrameHitTest(w, POINT{300, r.bottom - 1})) << c.name;
        }
    }
}

// A measured height of zero or less falls back to 31. System version 5.2 gives 24 whatever was
// measured, even for 27, while 5.1 and the later versions listed keep a positive measure.
TEST(FrameRules, TitleHeightByMeasureAndSystem) {
    struct Case {
        int measured, major, minor, want;
    } cases[] = {
        {0, 6, 1, 31}, {-4, 6, 1, 31}, {27, 6, 1, 27}, {27, 5, 2, 24}, {0, 5, 2, 24}, {27, 5, 1, 27}, {40, 10, 0, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, KrFrameTitleHeight(c.measured, c.major, c.minor)) << c.measured << " " << c.major << "." << c.minor;
}

// Slots are counted leftwards from R, 25 pixels apart: slot1 starts at 396 - 50 = 346 and slot2 at
// 321. The close glyph is 19 wide and the others 22. Max, min and help take the next free slot in
// that order, so a missing style bit moves the later ones to the right.
TEST(FrameRules, GlyphLayoutForStylesPinsAndIconic) {
    // Width 400, frame 4: R = 396; title 31: glyphs from y 7 to 23.
    const RECT close = {371, 7, 390, 23}, slot1 = {346, 7, 368, 23}, slot2 = {321, 7, 343, 23},
               slot3 = {296, 7, 318, 23}, none = {0, 0, 0, 0};
    const DWORD both = WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
    struct Case {
        const char* name;
        DWORD style;
        // Pinning hides max and min but their style bits still reserve slots, which is why help
        // stays in slot3 when both bits are set. An iconic window drops min and help, and pinning
        // it drops max as well.
        bool pinned, iconic, helpHidden;
        bool showMax, showMin, showHelp;
        // A glyph that isn't shown is expected to have an all-zero rectangle, so a stale position
        // fails too.
        RECT max, min, help;
    } cases[] = {
        {"max+min", both, false, false, false, true, true, true, slot1, slot2, slot3},
        {"max only", WS_MAXIMIZEBOX, false, false, false, true, false, true, slot1, none, slot2},
        {"min only", WS_MINIMIZEBOX, false, false, false, false, true, true, none, slot1, slot2},
        {"neither", 0, false, false, false, false, false, true, none, none, slot1},
        {"pinned keeps the pin in place", both, true, false, false, false, false, true, none, none, slot3},
        {"pinned, min only", WS_MINIMIZEBOX, true, false, false, false, false, true, none, none, slot2},
        {"iconic shows only max", both, false, true, false, true, false, false, slot1, none, none},
        {"iconic and pinned", both, true, true, false, false, false, false, none, none, none},
        {"help hidden", both, false, false, true, true, true, false, slot1, slot2, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KrFrameGlyphLayout g = KrFrameLayoutGlyphs(400, 31, 4, c.style, c.pinned, c.iconic, c.helpHidden);
        EXPECT_TRUE(Same(g.close, close));
        EXPECT_EQ(c.showMax, g.showMax);
        EXPECT_EQ(c.showMin, g.showMin);
        EXPECT_EQ(c.showHelp, g.showHelp);
        EXPECT_TRUE(Same(g.max, c.max));
        EXPECT_TRUE(Same(g.min, c.min));
        EXPECT_TRUE(Same(g.help, c.help));
    }
    // A 24-pixel title centres the glyphs at (24 - 16) / 2.
    KrFrameGlyphLayout g = KrFrameLayoutGlyphs(400, 24, 4, 0, false, false, false);
    // The glyph height stays 16 in the lower title, so the bottom is 4 + 16 = 20.
    EXPECT_EQ(4, g.close.top);
    EXPECT_EQ(20, g.close.bottom);
}

// Each button has four basic images, for active or inactive and hovered or not, and zoomed gives
// max a second set of four. Pinned changes help to its own pair, 144 and 143, where active no
// longer matters under the mouse. For close it affects only the image without hover: a hovered,
// inactive, pinned close is still 159.
TEST(FrameRules, GlyphImagesByStateAndHover) {
    struct Case {
        int button;
        bool hovered, active, zoomed, pinned, full;
        int want;
    } cases[] = {
        {KR_GLYPH_CLOSE, false, true, false, false, false, 135},
        {KR_GLYPH_CLOSE, false, false, false, false, false, 157},
        {KR_GLYPH_CLOSE, false, false, false, true, false, 135},  // pinned looks active
        {KR_GLYPH_CLOSE, true, true, false, false, false, 138},
        {KR_GLYPH_CLOSE, true, false, false, true, false, 159},
        {KR_GLYPH_CLOSE, true, false, false, false, true, 138},  // the full title uses the active hover
        {KR_GLYPH_MAX, false, true, false, false, false, 141},
        {KR_GLYPH_MAX, false, false, false, false, false, 156},
        {KR_GLYPH_MAX, true, true, false, false, false, 139},
        {KR_GLYPH_MAX, true, false, false, false, false, 160},
        {KR_GLYPH_MAX, false, true, true, false, false, 165},
        {KR_GLYPH_MAX, false, false, true, false, false, 166},
        {KR_GLYPH_MAX, true, true, true, false, false, 163},
        {KR_GLYPH_MAX, true, false, true, false, false, 164},
        {KR_GLYPH_MAX, true, true, true, false, true, 165},  // a hovered restore in a full title
        {KR_GLYPH_MIN, false, true, false, false, false, 136},
        {KR_GLYPH_MIN, false, false, false, false, false, 155},
        {KR_GLYPH_MIN, true, true, false, false, false, 140},
        {KR_GLYPH_MIN, true, false, false, false, false, 161},
        {KR_GLYPH_HELP, false, true, false, false, false, 137},
        {KR_GLYPH_HELP, false, false, false, false, false, 158},
        {KR_GLYPH_HELP, true, true, false, false, false, 142},
        {KR_GLYPH_HELP, true, false, false, false, false, 162},
        {KR_GLYPH_HELP, false, false, false, true, false, 144},
        {KR_GLYPH_HELP, true, true, false, true, false, 143},
        {KR_GLYPH_HELP, true, false, false, true, false, 143},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, KrFrameGlyphImage(c.button, c.hovered, c.active, c.zoomed, c.pinned, c.full))
            << "button " << c.button << " hovered " << c.hovered << " active " << c.active << " zoomed " << c.zoomed
            << " pinned " << c.pinned << " full " << c.full;
}

// The counter holds the left position for the next bar. Taking returns it and moves it on by 220,
// after first going back to 10 if it has reached the screen width. The order of the calls matters,
// since each expectation builds on the counter left by the one before.
TEST(FrameRules, BarSlotsWrapAtTheScreenAndReleaseNeverBelowTheStart) {
    long long next = KR_FRAME_BAR_FIRST;
    EXPECT_EQ(10, KrFrameTakeBarSlot(&next, 1024));
    EXPECT_EQ(230, KrFrameTakeBarSlot(&next, 1024));
    EXPECT_EQ(450, KrFrameTakeBarSlot(&next, 1024));
    EXPECT_EQ(670, KrFrameTakeBarSlot(&next, 1024));
    // 890 is still below 1024, so this slot is given out although 890 + 220 passes the screen
    // width. Only the start of a bar is checked.
    EXPECT_EQ(890, KrFrameTakeBarSlot(&next, 1024));
    EXPECT_EQ(1110, next);
    EXPECT_EQ(10, KrFrameTakeBarSlot(&next, 1024)) << "a bar at or past the screen width starts again";
    EXPECT_EQ(230, next);
    next = 1024;
    EXPECT_EQ(10, KrFrameTakeBarSlot(&next, 1024)) << "exactly the screen width wraps too";

    // Releasing steps the counter back by 220 and stops at 10. It takes no position, so it undoes
    // the latest step whichever bar closed.
    next = 450;
    KrFrameReleaseBarSlot(&next);
    EXPECT_EQ(230, next);
    KrFrameReleaseBarSlot(&next);
    EXPECT_EQ(10, next);
    KrFrameReleaseBarSlot(&next);
    EXPECT_EQ(10, next);
    // A value between slots is not rounded to one: 100 - 220 is below the start, so it becomes 10.
    next = 100;
    KrFrameReleaseBarSlot(&next);
    EXPECT_EQ(10, next);
}

// With 4 and 3 the rectangle grows to 96 on the left, 504 on the right and 403 at the bottom,
// while the top stays at 100. The 3 is added and taken away again on both sides, so only the 4
// shows in the result.
TEST(FrameRules, ClientReachesOverTheSystemFrame) {
    RECT r = {100, 100, 500, 400};
    KrFrameWidenClient(&r, 4, 3);
    EXPECT_EQ(100 + 3 - 4 - 3, r.left);
    EXPECT_EQ(100, r.top);
    EXPECT_EQ(500 + 3 + 4 - 3, r.right);
    EXPECT_EQ(400 + 4 - 1, r.bottom);
}

}  // namespace
