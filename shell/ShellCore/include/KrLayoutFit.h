// The first start's layout on the screen at hand: the shipped layout is drawn for one screen, and the
// frame fits it to the work area of the screen it runs on. Portable: rectangles only, no windows.
//
// The layout's box (its windows' outer bounds) is scaled onto the area, so windows that touch share their
// edge there too. Then each edge goes as near its scaled place as the windows' sizes let it: an edge shared by
// several windows moves as one (a window that needs more room takes it from its neighbours across that edge; a
// window that will not be as wide as its share gives the room back to them), the area's outer edges stay
// where they are. A window's size is the size it keeps whatever it is given (need), at least its least size
// (min) and at most its most (max). Where the area has no room for every least size beside the others, each
// window gives up the same share of its least size, as little as the area asks; what comes out then still lies
// inside the area with no two windows over each other. Only sizes windows keep that do not fit side by side
// leave a window over another (it keeps its size, inside the area where it can).
#pragma once

#include <vector>

struct KrFitRect {
  int left, top, right, bottom;
};

struct KrFitWindow {
  KrFitRect rect;    // where the layout puts it
  int minW, minH;    // the least outer size it takes, given up only where the area has no room (0: none)
  int maxW, maxH;    // the most it takes (0: none)
  int needW, needH;  // the size it keeps whatever it is given (0: none)
};

// One rectangle per window, in the order given. area: where the layout's box goes.
std::vector<KrFitRect> KrFitLayout(const std::vector<KrFitWindow>& windows, const KrFitRect& area);
