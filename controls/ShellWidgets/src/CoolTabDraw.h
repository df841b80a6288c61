// Drawing pieces the tab strip's looks share (CoolTab.cpp, CoolTabDesk.cpp).
#pragma once

#include "KrAfx.h"

// The desks' look's font.
void KrMakeTabDeskFont(CFont& font);

// A tab at the top with its upper-left corner cut: the active one filled a pixel into the page, the others two
// pixels lower; framed on the left, top and right in frame, the pixel right of it in back. r comes back as the
// rectangle drawn.
void KrDrawTopTab(CDC& dc, CRect& r, BOOL active, COLORREF activeFill, COLORREF fill, COLORREF frame,
                  COLORREF back);
