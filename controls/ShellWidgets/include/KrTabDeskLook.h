// The hot-key desks' look of the tab strip (CCoolTabCtrl::UseDeskLook): flat tabs in six colours with a
// framed page, a strip 23 pixels high, captions cut with "..." when they do not fit, and an activation
// message that tells the owner of page changes. The owner sets the members right after creating the strip.
// Without it the strip keeps the shell's look. The rectangles, the caption cut, the slide positions and the
// page showing of an activation are pure functions, so they are tested without windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrExport.h"

#ifdef SHELLWIDGETS_BUILD
#define KRTABDESK_API KR_DLL_EXPORT
#else
#define KRTABDESK_API KR_DLL_IMPORT
#endif

enum { KR_TABDESK_NO_MESSAGE = -2, KR_TABDESK_HIDE_ALWAYS = -1 };

struct KrTabDeskLook {
  COLORREF crText;        // inactive tab text
  COLORREF crTab;         // inactive tab
  COLORREF crActiveText;  // active tab text
  COLORREF crActiveTab;   // active tab
  COLORREF crFrame;       // page frame and tab outline
  COLORREF crBack;        // strip background
  COLORREF crSpare;       // kept for owners that set seven colours; not drawn
  int nFrameStyle;        // 1 single frame, 2 double frame
  int nStripHeight;       // 23
  int nInset;             // page inset, 1
  UINT nActivateMsg;      // 0: none
  HWND hActivateWnd;
  // KR_TABDESK_NO_MESSAGE: the new page is shown, nobody told; KR_TABDESK_HIDE_ALWAYS: the new page is
  // hidden and the message posted; k: the page is hidden when the new index is k, else shown, and the
  // message posted (wParam the new index, lParam the strip).
  int nActivateMode;
  BOOL bDrawing;          // 0 while the user sizes the strip and during a slide
};

// The defaults: black texts and frame, button-face tabs and background, a red active tab, single frame.
KRTABDESK_API KrTabDeskLook KrTabDeskDefaults();

// The page rectangle of a client rectangle: tabs at the bottom (KR_TAB_BOTTOM) left + 2, right - 2, top + 2,
// bottom - strip height; at the top top + strip height, left + 2, right - 2, bottom - 2.
KRTABDESK_API RECT KrTabDeskPageRect(const RECT& client, UINT style, int stripHeight);
// The tab rectangles: the strip along the window's bottom (left + 6, right - 6, bottom - 1) or top (left + 2,
// right - 6); equal widths with KR_TAB_EQUAL, else each caption's width + 9 (+ 18 with an icon), side by
// side with a pixel shared; when they overflow, each tab takes the smaller of its width and the equal share,
// one pixel apart.
KRTABDESK_API std::vector<RECT> KrTabDeskItemRects(const RECT& window, UINT style, int stripHeight,
                                                   const std::vector<int>& captionWidths,
                                                   const std::vector<bool>& icons);
// A caption for room pixels: while wider, its last 2 bytes go (at most 10 times); when anything went, 2 more
// go and "..." is appended. width measures a text.
KRTABDESK_API std::string KrTabDeskCaption(const std::string& caption, int room,
                                           const std::function<int(const std::string&)>& width);
// Where a sliding page sits at a tick (10 the first, 9..1 moving in, 0 the end) for the shrunk page
// rectangle and the step (its width / 10).
KRTABDESK_API RECT KrTabDeskSlideRect(const RECT& shrunkPage, int tick, int step);
// Whether the page of the new index is shown after an activation in a mode.
KRTABDESK_API bool KrTabDeskShowsPage(int mode, int index);
