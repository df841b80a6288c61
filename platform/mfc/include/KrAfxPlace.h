// Placement on screen: the one rule that every window, chooser, confirmation and drop list which computes
// its own position follows (the dialogs of this layer, CenterWindow, the frame dialog, the skin popups, the
// choosers and drop lists of the control kits). A rectangle belongs to the monitor that holds the most of it
// (the nearest one when none does) and is kept inside that monitor's work area.
#pragma once

#include "KrAfx.h"

// The work area of the monitor rc belongs to. belowBars: less the strips the bars that reserved one cover
// (AfxReserveScreenStrip), hSkip's own excepted; the area a window that maximises fills.
KRAFX_API CRect AfxWorkAreaFor(const RECT& rc, BOOL belowBars = FALSE, HWND hSkip = nullptr);
// rc moved, not resized, so that it lies inside that work area; a rectangle wider or higher than the area
// keeps its left or top edge on the area's.
KRAFX_API CRect AfxKeepOnWorkArea(const RECT& rc, BOOL belowBars = FALSE, HWND hSkip = nullptr);
// A rectangle of the given size centred on the window hOn (on the work area under the cursor when hOn is
// null, hidden or minimised), kept on the work area.
KRAFX_API CRect AfxCentredOn(HWND hOn, SIZE size);
// A popup (drop list, tip, chooser) of the given size opened from anchor (a screen rectangle: the edit, the
// button or the cell it belongs to): below the anchor from its left edge, or above it where the work area
// ends below and there is room above, then kept on the work area. The one rule for every popup.
KRAFX_API CRect AfxPopupBeside(const RECT& anchor, SIZE size);
// Where a window of the given size opens that nothing placed: step pixels right and down from the top-left
// corner of last (the window opened before it; null: the work area's top-left), inside area; where that runs
// off the area, a new diagonal starts from the area's top edge. A corner that lies within step / 2 of one of
// the taken corners (the other windows') is passed over. The top-left corner.
KRAFX_API CPoint AfxCascadeFrom(const RECT* last, SIZE size, const POINT* taken, int nTaken, const RECT& area,
                                int step = 28);
// Moves a top-level window that lies partly off its work area back onto it (children, maximised and
// minimised windows stay). Whether it moved.
KRAFX_API BOOL AfxKeepWindowOnWorkArea(HWND h);
// A bar across the top (or the bottom) of the screen reserves the strip it covers while it is visible:
// windows that maximise fill the work area beside it. bReserve FALSE gives the strip back.
KRAFX_API void AfxReserveScreenStrip(HWND hBar, BOOL bReserve);
