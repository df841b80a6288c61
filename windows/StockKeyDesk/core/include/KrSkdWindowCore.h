// The stock hot-key window's rules without windows (portable): the legend line of the configured keys, the
// plan by which five key actions become system hot keys 1001-1005 (with the register call injected, so a
// refusal at any id can be tested), the layout of the legend, the two panels and the query area, and the
// protocol by which exactly one order panel is active.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace krskd {

// One panel-key record as the window reads it.
struct KeyRecord {
  int action = 0;
  int key = 0;        // virtual-key code
  std::string name;   // the key's display text
  int modifier = 0;   // 16 Shift, 17 Ctrl, 18 Alt, other none
};

// The legend text behind a key name of an action (":切换买入  " ...); null for an action outside the table.
const char* LegendOfAction(int action);
// The legend line: "" without records; else "界面切换  " and, per record of a listed action in order, its key
// name and its legend text.
std::string LegendText(const std::vector<KeyRecord>& keys);

// ---- system hot keys --------------------------------------------------------------------------------------

enum { kHotKeyScreen = 1001, kHotKeyBuy = 1002, kHotKeySell = 1003, kHotKeyCancelList = 1004, kHotKeyCancelAll = 1005 };
// The hot-key id of an action (11, 9, 10, 18, 7 give 1001-1005); 0 for another action.
int HotKeyIdOf(int action);
// The RegisterHotKey flags of a modifier field: 16 MOD_SHIFT (4), 18 MOD_ALT (1), 17 MOD_CONTROL (2), other 0.
unsigned ModifierFlags(int modifier);
// The box text of a refused registration; "" for another id.
const char* HotKeyFailureText(int id);

struct HotKeyPair {
  unsigned flags = 0;
  unsigned key = 0;
};
struct HotKeyState {
  HotKeyPair pairs[5];  // ids 1001-1005, as last registered
  int failedId = 0;     // the id whose registration was refused (0 none); later records were passed over
};
typedef std::function<void(int id)> UnregisterFn;
typedef std::function<bool(int id, unsigned flags, unsigned key)> RegisterFn;
// Unregisters all five ids and clears their pairs, then registers in record order: each record of a hot-key
// action stores its pair and registers it (a second record of the same action unregisters the first); a
// refusal clears that pair and stops the walk. Ids without a record, and those after a refusal, end with no
// registration and no pair, so no removed key keeps acting.
void RegisterHotKeys(const std::vector<KeyRecord>& keys, HotKeyState* state, const UnregisterFn& unregisterId,
                     const RegisterFn& registerId);
// The ids in the order a closing window unregisters them: 1001, 1002, 1004, 1003, 1005.
std::vector<int> UnregisterOrder();
// Whether a WM_HOTKEY acts: the window in front and (flags, key) the stored pair of the id.
bool HotKeyActs(const HotKeyState& state, int id, unsigned flags, unsigned key, bool foreground);

// ---- layout -------------------------------------------------------------------------------------------------

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};
struct WindowLayout {
  Box legend, buy, sell, query;
};
// The legend strip 25 pixels high; the panels 300 wide stacked below it (the sell panel takes the odd pixel),
// one pixel in from the left; the query area right of them, from the panels' right edge to the client's right and
// bottom edges.
WindowLayout LayoutOf(const Box& client);
// The least client size of the window: each panel at least panelHeight high (its rows, as its window came out),
// the query area at least queryWidth wide. A smaller client would cut the panels' last rows or the query's columns.
struct Extent {
  int width = 0, height = 0;
};
Extent MinClientSize(int panelHeight, int queryWidth);

// ---- panel activation -----------------------------------------------------------------------------------------

enum FocusRule { kFocusNone = 0, kFocusDefault, kFocusAfterSwitch };
enum PanelMessage { kMsgActivate = 100, kMsgAutoSwitch = 103, kMsgAnswerClosed = 104 };
struct PanelStep {
  int deactivate = -1;  // side deactivated first (-1 none)
  int activate = -1;    // side activated (-1 none): repeat focus when already active, else the rule
  FocusRule rule = kFocusNone;
  int focusOnly = -1;   // side given its default focus without a change of flags (-1 none)
  long result = 0;      // what the message returns
};
// The step of a panel message (WM_USER+100, +103, +104, or hot key 1002/1003 as +100 with side 0/1).
PanelStep PanelStepOf(int message, int side, bool bsAutoChange);

}  // namespace krskd
