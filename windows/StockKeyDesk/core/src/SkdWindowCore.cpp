// The stock hot-key window's rules. See KrSkdWindowCore.h.
#include "KrSkdWindowCore.h"

namespace krskd {

namespace {

// Turns key records into a legend line and system hot-key registrations, and works out the
// window's rectangles and panel switches. The functions keep no state of their own:
// RegisterHotKeys fills the caller's HotKeyState through two callbacks, and HotKeyActs later
// compares an arriving hot key with the pairs stored there. Layout and least size share the same
// 25, 300 and 1 pixel figures, so LayoutOf and MinClientSize must change together.
struct ActionText {
  int action;
  const char* legend;
};
const ActionText kLegends[] = {
    {7, ":全撤  "},     {9, ":切换买入  "},  {10, ":切换卖出  "}, {11, ":全屏半屏  "},
    {12, ":焦点上移  "}, {13, ":焦点下移  "}, {14, ":价格增加  "}, {15, ":价格减少  "},
    {16, ":数量增加  "}, {17, ":数量减少  "}, {18, ":切换可撤单  "},
};

}  // namespace

const char* LegendOfAction(int action) {
  for (const ActionText& a : kLegends)
    if (a.action == action) return a.legend;
  return nullptr;
}

// No records give an empty text, but records with unknown actions alone still give the heading.
std::string LegendText(const std::vector<KeyRecord>& keys) {
  if (keys.empty()) return std::string();
  std::string text = "界面切换  ";
  for (const KeyRecord& k : keys)
    if (const char* legend = LegendOfAction(k.action)) text += k.name + legend;
  return text;
}

// 0 means no system hot key: actions such as 12 or 14 appear in the legend but are skipped by
// RegisterHotKeys.
int HotKeyIdOf(int action) {
  switch (action) {
    case 11: return kHotKeyScreen;
    case 9: return kHotKeyBuy;
    case 10: return kHotKeySell;
    case 18: return kHotKeyCancelList;
    case 7: return kHotKeyCancelAll;
    default: return 0;
  }
}

unsigned ModifierFlags(int modifier) {
  switch (modifier) {
    case 16: return 4;  // MOD_SHIFT
    case 18: return 1;  // MOD_ALT
    case 17: return 2;  // MOD_CONTROL
    default: return 0;
  }
}

const char* HotKeyFailureText(int id) {
  switch (id) {
    case kHotKeyScreen: return "系统注册切换全屏/半屏热键失败,可能系统热键已被注册,请在交易设置中进行更换";
    case kHotKeyBuy: return "系统注册切换买入热键失败,可能系统热键已被注册,请在交易设置中进行更换";
    case kHotKeySell: return "系统注册切换卖出热键失败,可能系统热键已被注册,请在交易设置中进行更换";
    case kHotKeyCancelList: return "系统注册切换可撤单热键失败,可能系统热键已被注册,请在交易设置中进行更换";
    case kHotKeyCancelAll: return "系统注册全撤热键失败,可能系统热键已被注册,请在交易设置中进行更换";
    default: return "";
  }
}

void RegisterHotKeys(const std::vector<KeyRecord>& keys, HotKeyState* state, const UnregisterFn& unregisterId,
                     const RegisterFn& registerId) {
  // Every id lets go of its chord first: a key no longer listed (or no keys at all, after a failed read) and
  // the ids after a refusal are left with no system registration and no pair.
  for (int id : UnregisterOrder()) {
    unregisterId(id);
    // The ids run without gaps from kHotKeyScreen, so the difference is the slot: 1004 uses
    // pairs[3].
    state->pairs[id - kHotKeyScreen] = HotKeyPair();
  }
  state->failedId = 0;
  bool registered[5] = {};
  for (const KeyRecord& k : keys) {
    const int id = HotKeyIdOf(k.action);
    if (id == 0) continue;
    if (registered[id - kHotKeyScreen]) unregisterId(id);  // a later record of the same action wins
    HotKeyPair& p = state->pairs[id - kHotKeyScreen];
    p.flags = ModifierFlags(k.modifier);
    p.key = (unsigned)k.key;
    if (!registerId(id, p.flags, p.key)) {
      // Clearing the pair keeps HotKeyActs from matching a chord the system refused. An earlier
      // record of the same action was already let go above, so it does not come back.
      p = HotKeyPair();
      registered[id - kHotKeyScreen] = false;
      state->failedId = id;
      return;
    }
    registered[id - kHotKeyScreen] = true;
  }
}

std::vector<int> UnregisterOrder() { return {kHotKeyScreen, kHotKeyBuy, kHotKeyCancelList, kHotKeySell, kHotKeyCancelAll}; }

bool HotKeyActs(const HotKeyState& state, int id, unsigned flags, unsigned key, bool foreground) {
  // The range test must come before the index below, as an id outside the five has no slot.
  if (!foreground || id < kHotKeyScreen || id > kHotKeyCancelAll) return false;
  const HotKeyPair& p = state.pairs[id - kHotKeyScreen];
  return p.flags == flags && p.key == key;
}

// The halving rounds down and the sell panel ends at the client's bottom, so it takes an odd
// pixel: height 570 leaves 545, buy gets 272 and sell 273.
WindowLayout LayoutOf(const Box& c) {
  WindowLayout l;
  l.legend = Box{c.left, c.top, c.right, c.top + 25};
  const int y0 = c.top + 25;
  const int h = (c.bottom - y0) / 2;
  l.buy = Box{c.left + 1, y0, c.left + 1 + 300, y0 + h};
  l.sell = Box{c.left + 1, y0 + h, c.left + 1 + 300, c.bottom};
  l.query = Box{c.left + 1 + 300, y0, c.right, c.bottom};
  return l;
}

// Inverse of LayoutOf: a panel height of 213 gives 25 + 426 = 451.
Extent MinClientSize(int panelHeight, int queryWidth) {
  // The buy panel takes the lower half of the rows below the legend, the sell panel the rest.
  return Extent{1 + 300 + queryWidth, 25 + 2 * panelHeight};
}

PanelStep PanelStepOf(int message, int side, bool bsAutoChange) {
  PanelStep s;
  if (side != 0 && side != 1) return s;
  const int other = 1 - side;
  switch (message) {
    case kMsgActivate:
      s.deactivate = other;
      s.activate = side;
      s.rule = kFocusDefault;
      s.result = 1;
      break;
    case kMsgAutoSwitch:
      if (bsAutoChange) {
        s.deactivate = side;
        s.activate = other;
        s.rule = kFocusAfterSwitch;
      }
      break;
    // Neither panel is activated or deactivated here; the step just names the side that gets the
    // focus.
    case kMsgAnswerClosed:
      s.focusOnly = bsAutoChange ? other : side;
      break;
    default:
      break;
  }
  return s;
}

}  // namespace krskd
