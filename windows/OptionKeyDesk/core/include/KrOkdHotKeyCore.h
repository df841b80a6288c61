// OptionKeyDeskCore, the hot-key window's rules without windows (portable): the key legend, the mapping of
// forwarded keys, the hot-key slots the records ask for, the actions a key runs, and the window's layout.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace okdk {

// Actions of the hot-key records.
enum Action {
  kCancelAll = 7, kBuyPanel = 9, kSellPanel = 10, kZoom = 11, kFocusUp = 12, kFocusDown = 13, kPriceUp = 14,
  kPriceDown = 15, kQtyUp = 16, kQtyDown = 17, kCancelList = 18,
};
// Modifier codes of the records and the key paths, and the system's hot-key flags.
enum { kShift = 16, kCtrl = 17, kAlt = 18, kFlagAlt = 1, kFlagCtrl = 2, kFlagShift = 4 };

// One binding, as the settings store gives it.
struct HotKey {
  int action = 0;
  int key = 0;
  std::string text;  // GBK, e.g. "Alt+Z"
  int step = 0;
  int modifier = 0;  // 0, 16, 17, 18
};

// The legend line: for each record of a known action, its key text and the action's suffix (":全撤  " ...).
std::string Legend(const std::vector<HotKey>& keys);
// The key code of a key forwarded as WM_USER+100: '*' 106, '+' 107, '-' and 189 109, '/' and 191 111,
// '=' 187, '\\' 220, others unchanged.
int MapForwardedKey(int key);
// The system flags of a modifier code (0 for others) and back (-1 for others).
int FlagsOfModifier(int modifier);
int ModifierOfFlags(int flags);

// The hot-key slots: zoom (action 11), the cancellable list (18), the buy panel (9), the sell panel (10),
// cancel all (7). Each slot is registered from the first record of its action that has a modifier.
struct Slot {
  int action = 0;
  int id = 0;     // the registration's identifier, distinct per slot
  int flags = 0;  // MOD_* flags
  int key = 0;
  bool registered = false;
};
enum { kSlotCount = 5 };
// The slots a record set asks for, from the slots in force (their flags kept where a modifier is unknown):
// a slot with no record of its action with a modifier keeps what it had.
std::vector<Slot> PlanSlots(const std::vector<HotKey>& keys, const std::vector<Slot>& current);
// Empty slots with their identifiers (base + 1 ... base + 5).
std::vector<Slot> EmptySlots(int base);

// What a key runs. fromHotKey: a registered chord's slot fired (its action only, with the flags' modifier).
struct Run {
  int panel = -1;          // 0 buy, 1 sell: the panel switch
  bool cancelAll = false;
  bool zoom = false;
  bool cancelList = false;
};
// The panel switch, the window actions, with a modifier code (the window's and the forwarded keys' path).
Run KeyWithModifier(const std::vector<HotKey>& keys, int key, int modifier);
// A key without modifier (typed in the panels' edits, or a plain key of the query lists).
Run PlainKey(const std::vector<HotKey>& keys, int key);
// The first record of action 9 or 10 decides the panel the window starts with (-1: none).
int StartPanel(const std::vector<HotKey>& keys);

// ---- layout --------------------------------------------------------------------------------------------------

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};
struct Layout {
  Box query;              // the query window
  int buyX = 0, buyY = 0, sellX = 0, sellY = 0;  // the panels' top-left corners
  Box legend;             // after a size change
  Box frame[2];           // the red frame of the buy and the sell panel
  Box hit[2];             // where a press on the window's surface activates a panel
};
// The layout of a client rectangle (left, top, right, bottom). panelWidth: the wider panel's width as its
// window came out; the query window starts right of the panels, so that they cover none of its columns.
Layout LayoutOf(const Box& client, int panelWidth = 0);
// The least client size of the window: the panels (as wide and as high as their windows came out) and their red
// frames stand apart, the sell panel with its frame lies inside the client down to its last row, and the query
// window keeps kQueryLeastWidth columns. A smaller client would lay the sell panel over the buy panel's last rows.
const int kQueryLeastWidth = 300;
struct Extent {
  int width = 0, height = 0;
};
Extent MinClientSize(int panelWidth, int panelHeight);
// The batch-cancel bar from the client rectangle of the upper strip (its own coordinates), whether its tabs
// are at the bottom, the tab height and the client's left edge.
Box BarRect(const Box& stripClient, bool tabsAtBottom, int tabHeight, int clientLeft);
// The panel whose hit rectangle holds a point (client coordinates) other than the active one; -1 none.
int PanelHit(const Layout& l, int x, int y, int active);

}  // namespace okdk
