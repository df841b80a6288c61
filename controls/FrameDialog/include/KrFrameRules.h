// The rules of the skinned dialog frame as small pure functions: where the caption glyphs stand,
// which image each shows, what a border point answers to the hit test, what a border click asks of
// the system, how high the title is and where the next minimised bar goes. The window code in
// KrDialogExt.h calls these; they touch no window, so tests drive them with tables.
#pragma once

#include <windows.h>

// Hover codes of the caption glyphs (also the button numbers below).
enum {
    KR_GLYPH_NONE = 0,
    KR_GLYPH_CLOSE = 1,
    KR_GLYPH_MAX = 2,
    KR_GLYPH_MIN = 3,
    KR_GLYPH_HELP = 4,
};

// Title pieces: left, middle, right for the active (or pinned) title and the inactive one.
enum {
    KR_TITLE_ACTIVE_LEFT = 148,
    KR_TITLE_ACTIVE_MID = 149,
    KR_TITLE_ACTIVE_RIGHT = 150,
    KR_TITLE_INACTIVE_LEFT = 151,
    KR_TITLE_INACTIVE_MID = 152,
    KR_TITLE_INACTIVE_RIGHT = 153,
};

// The hit test answered by the frame, or this value when the default procedure answers.
const int KR_FRAME_DEFAULT_HIT = -1;

// Border rules, first match wins: edges (3 pixels) before corners (10 pixels). sizable: the window can be
// sized (a sizing frame, neither maximised nor minimised); one that cannot leaves its border to the default
// procedure, so the pointer shows no sizing arrow where no sizing follows.
inline int KrFrameHitTest(const RECT& wnd, POINT pt, bool sizable = true) {
    if (!sizable) return KR_FRAME_DEFAULT_HIT;
    if (pt.x <= wnd.left + 3) return HTLEFT;
    if (pt.x >= wnd.right - 3) return HTRIGHT;
    if (pt.y <= wnd.top + 3) return HTTOP;
    if (pt.y >= wnd.bottom - 3) return HTBOTTOM;
    if (pt.x <= wnd.left + 10 && pt.y <= wnd.top + 10) return HTTOPLEFT;
    if (pt.x >= wnd.right - 10 && pt.y <= wnd.top + 10) return HTTOPRIGHT;
    if (pt.x <= wnd.left + 10 && pt.y >= wnd.bottom - 10) return HTBOTTOMLEFT;
    if (pt.x >= wnd.right - 10 && pt.y >= wnd.bottom - 10) return HTBOTTOMRIGHT;
    return KR_FRAME_DEFAULT_HIT;
}

// The system command a border or caption click becomes: the standard move by the caption (SC_MOVE with
// HTCAPTION, the one form every platform the program runs on moves by the mouse) and sizing from the edge or
// corner; 0 = no command. These are what the default procedure sends for such a click, after it brought
// the window to the front.
inline UINT KrFrameSysCommandOf(int hit) {
    switch (hit) {
    case HTCAPTION: return 0xF012;
    case HTLEFT: return 0xF001;
    case HTRIGHT: return 0xF002;
    case HTTOP: return 0xF003;
    case HTTOPLEFT: return 0xF004;
    case HTTOPRIGHT: return 0xF005;
    case HTBOTTOM: return 0xF006;
    case HTBOTTOMLEFT: return 0xF007;
    case HTBOTTOMRIGHT: return 0xF008;
    default: return 0;
    }
}

// Height of the painted title: 24 on the one system whose caption is that high, else the measured
// height, 31 until one was measured.
inline int KrFrameTitleHeight(int measured, int osMajor, int osMinor) {
    if (osMajor == 5 && osMinor == 2) return 24;
    return measured > 0 ? measured : 31;
}

// Where the caption glyphs stand, relative to the window's top-left corner. A glyph that is not
// shown has an empty rectangle and a false flag.
struct KrFrameGlyphLayout {
    RECT close, max, min, help;
    bool showMax, showMin, showHelp;
};

// width: window width; cxFrame: the system's frame width; style: the window style.
inline KrFrameGlyphLayout KrFrameLayoutGlyphs(int width, int titleHeight, int cxFrame, DWORD style, bool pinned,
                                              bool iconic, bool helpHidden) {
    KrFrameGlyphLayout g = {};
    const int right = width - cxFrame;
    const int top = (titleHeight - 16) / 2, bottom = top + 16;
    g.close = RECT{right - 25, top, right - 6, bottom};
    // Each further glyph takes the slot 25 pixels left of the one before (22 wide, 3 apart).
    auto slot = [&](int n) { return RECT{right - 25 - 25 * n, top, right - 28 - 25 * (n - 1), bottom}; };
    const bool maxBox = (style & WS_MAXIMIZEBOX) != 0, minBox = (style & WS_MINIMIZEBOX) != 0;
    int n = 0;
    if (maxBox) {
        ++n;
        if (!pinned) g.max = slot(n), g.showMax = true;
    }
    if (iconic) return g;
    if (minBox) {
        ++n;
        if (!pinned) g.min = slot(n), g.showMin = true;
    }
    // A pinned window keeps its pin where it stood unpinned.
    if (!helpHidden) g.help = slot(n + 1), g.showHelp = true;
    return g;
}

// The image of a glyph. activeLook: the window is active (or, for the normal images, pinned).
// fullTitle: the whole title is being drawn, which shows a hovered glyph in the active hovered
// image whatever the activation, and a hovered restore glyph in its normal image.
inline int KrFrameGlyphImage(int button, bool hovered, bool activeLook, bool zoomed, bool pinned, bool fullTitle) {
    // normal active, normal inactive, hovered active, hovered inactive
    static const int close[4] = {135, 157, 138, 159};
    static const int maxi[4] = {141, 156, 139, 160};
    static const int restore[4] = {165, 166, 163, 164};
    static const int mini[4] = {136, 155, 140, 161};
    static const int help[4] = {137, 158, 142, 162};
    static const int pin[4] = {144, 144, 143, 143};
    const int* row = close;
    switch (button) {
    case KR_GLYPH_MAX: row = zoomed ? restore : maxi; break;
    case KR_GLYPH_MIN: row = mini; break;
    case KR_GLYPH_HELP: row = pinned ? pin : help; break;
    default: break;
    }
    if (!hovered) return row[activeLook || pinned ? 0 : 1];
    if (fullTitle) return button == KR_GLYPH_MAX && zoomed ? restore[0] : row[2];
    return row[activeLook ? 2 : 3];
}

// Messages after whose default handling the frame (and the bar) is painted again.
inline bool KrFrameRepaintsAfterDefault(UINT message) {
    return message == WM_MOVE || message == WM_PAINT || message == WM_NOTIFY || message == WM_NCPAINT ||
           message == WM_NCACTIVATE;
}

// The minimised bars stand in a row along the bottom of the screen, 220 pixels apart from x = 10.
const long long KR_FRAME_BAR_FIRST = 10;
const long long KR_FRAME_BAR_STEP = 220;

// The x of a new bar; moves *next on, back to the start when it reached the screen width.
inline long long KrFrameTakeBarSlot(long long* next, int screenWidth) {
    if (*next >= screenWidth) *next = KR_FRAME_BAR_FIRST;
    long long x = *next;
    *next += KR_FRAME_BAR_STEP;
    return x;
}

// Gives the last bar's slot back; never below the start.
inline void KrFrameReleaseBarSlot(long long* next) {
    *next -= KR_FRAME_BAR_STEP;
    if (*next <= KR_FRAME_BAR_FIRST) *next = KR_FRAME_BAR_FIRST;
}

// The proposed window rectangle the default non-client calculation starts from, so the client
// area reaches over most of the system's side and bottom frame.
inline void KrFrameWidenClient(RECT* proposed, int cyFrame, int cyDlgFrame) {
    proposed->bottom += cyFrame - 1;
    proposed->left += 3 - cyFrame - cyDlgFrame;
    proposed->right += cyDlgFrame + cyFrame - 3;
}

// Width of the sizing band along the left, right and bottom edges of a sizable window: the points the
// hit test answers as edges (3 pixels inside and the edge's own).
const int KR_FRAME_SIZING_BAND = 4;

// The client rectangle the default calculation gave, kept that far off the window's left, right and
// bottom edges, so that no child covers the points that size the window.
inline void KrFrameKeepSizingBand(RECT* client, const RECT& wnd) {
    if (client->left < wnd.left + KR_FRAME_SIZING_BAND) client->left = wnd.left + KR_FRAME_SIZING_BAND;
    if (client->right > wnd.right - KR_FRAME_SIZING_BAND) client->right = wnd.right - KR_FRAME_SIZING_BAND;
    if (client->bottom > wnd.bottom - KR_FRAME_SIZING_BAND) client->bottom = wnd.bottom - KR_FRAME_SIZING_BAND;
    if (client->right < client->left) client->right = client->left;
    if (client->bottom < client->top) client->bottom = client->top;
}
