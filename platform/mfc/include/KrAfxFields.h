// How the keyboard reaches a window's fields: the first field of a window that opens, and the field a key walks
// to (Enter, Tab) taken whole. What these functions keep on a window (its first field, the field a pick gives
// again, the own selection mark) goes with it: the layer takes it off at the window's WM_NCDESTROY.
#pragma once

#include "KrAfx.h"

// Names the field a trader types into first in a top-level window (a code, a quantity). When the window is
// next activated or given the focus (its first activation, as it opens from a menu, a hot key, the layout or
// another window) the keyboard focus goes there with the field's text selected, so that keys typed the moment
// the window shows land there; that happens once, and later activations (a click into the window, a switch from
// another window) give the focus back where the trader left it; a pick of the open window gives it again
// (AfxPickAgain). A field hidden or greyed then waits for the next activation. The wait ends without a move when,
// before the field's turn, a press of a mouse button lands inside the window (the trader chose his field) or the
// focus moves from one control of the window to another (the program chose one, a window handed a contract focusing
// its price; or the trader's Tab did). Called again (a window that shows another panel) it names the field anew.
// Null: none.
KRAFX_API void AfxSetFirstField(CWnd* pWindow, CWnd* pField);
// Gives the window's first field the focus soon (once the messages already queued are handled), when one waits
// and the window is active then: for an opener that showed the window, which may have been active before its
// first field was named.
KRAFX_API void AfxOfferFirstField(HWND hWindow);
// The field AfxSetFirstField named that has not had the focus yet, or null.
KRAFX_API HWND AfxPendingFirstField(HWND hWindow);
// Names the field a later pick gives the focus to (AfxPickAgain), without arming it for the next activation as
// AfxSetFirstField does: for a window that names another field as it shows another panel, while the trader works
// in it. Null: the pick falls back on AfxFirstTypedField.
KRAFX_API void AfxNameFirstField(HWND hWindow, HWND hField);
// The field a pick gives the focus to: the one the window named last with AfxSetFirstField, while it is a shown
// and enabled child, else AfxFirstTypedField's; null when the window has none.
KRAFX_API HWND AfxFirstFieldOf(HWND hWindow);

// "Picked again": an open top-level window brought forward by the trader's pick (its menu item, its hot key, a
// window that links to it) starts a new order, as when it opened. The hub's KR_ActivaWnd calls AfxPickAgain on an
// open window once it has brought it forward (shown, restored, on top and active); a click into a window or a
// switch between windows is no pick and leaves the focus where the trader left it.
//
// AfxPickAgain sends the window AfxPickedAgainMessage() (a registered message, "KrAfx.PickedAgain"; wParam and
// lParam 0; sent, so the handler runs before any key typed after the pick is read), the window normally active by
// then. A window with a rule of its own for where the focus goes when it is picked (a panel's control that takes
// the focus on a switch, with its own selection) handles the message (a static UINT set from
// AfxPickedAgainMessage() in its message map's ON_REGISTERED_MESSAGE, a handler LRESULT (WPARAM, LPARAM)), puts the
// focus and selection itself and answers nonzero: the layer then leaves the focus alone (and drops a first field
// still waiting). Unhandled (answer 0, as DefWindowProc and the dialog
// procedure answer), the layer gives the focus to AfxFirstFieldOf(window) with its whole text selected, at once
// when the window is active, else at its next activation (the wait of AfxSetFirstField). A window whose first
// field changes with what it shows may instead name it anew with AfxSetFirstField before it answers 0.
// A window picked while its own box is open (disabled for it, AfxBoxOf) leaves the keys to the box (the hub
// brings the box forward): the pick is made once the box is closed and the messages queued meanwhile are handled
// (what the window does with the answer, such as readying its next order), so that the next order typed starts in
// the first field (or where the window's own rule puts it); a box the window opens meanwhile delays it again.
KRAFX_API UINT AfxPickedAgainMessage();
KRAFX_API void AfxPickAgain(HWND hWindow);
// The first edit of a window a trader types into, in the order of its controls (children before the
// controls after their holder): shown (by its style and its holders' styles: the window itself may not be
// shown yet), enabled and not read-only, or null.
KRAFX_API HWND AfxFirstTypedField(HWND hWindow);

// Marks a window (a top-level window or a holder of fields, such as one order panel) whose fields keep their own
// selection rule when a key walks into them (a price that selects its last two digits, a quantity its first
// character): the walk below then leaves the selection the window made as it is. bOwn FALSE takes the mark back.
KRAFX_API void AfxSetOwnFieldSelection(HWND hHolder, BOOL bOwn);
// Whether the field lies inside a window marked by AfxSetOwnFieldSelection (the field itself included).
KRAFX_API BOOL AfxFieldSelectsItself(HWND hField);

// The handling of one message by a message loop, around its PreTranslateMessage and dispatch. A key that walks
// a window's fields (Enter, Tab and Shift+Tab, Up, Down) whose handling moves the keyboard focus into another
// edit leaves that edit's whole text selected, as a dialog selects a field reached by Tab, so that what the
// trader types next replaces it (a default quantity, a price kind such as 对手价), unless the edit lies in a window
// that selects its fields itself (AfxSetOwnFieldSelection). Every message loop of the
// library holds one per message, the test kit's pump too.
class KRAFX_API CAfxFieldWalk {
public:
    explicit CAfxFieldWalk(const MSG& msg);
    ~CAfxFieldWalk();
    CAfxFieldWalk(const CAfxFieldWalk&) = delete;
    CAfxFieldWalk& operator=(const CAfxFieldWalk&) = delete;

    // Whether a key message walks the fields.
    static bool Walks(const MSG& msg);

private:
    bool m_bWalk;
    HWND m_hBefore;
};
