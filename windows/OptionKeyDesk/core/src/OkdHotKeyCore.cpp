// The hot-key window's portable rules. See KrOkdHotKeyCore.h.
#include "KrOkdHotKeyCore.h"

#include <algorithm>

namespace okdk {

namespace {

// Decides what a key press does in the hot-key window and where its panels, frames and bar lie.
// The key records drive the legend, the slot plan and the Run that KeyWithModifier or PlainKey
// returns; the caller carries the Run out. LayoutOf places everything for a client box,
// MinClientSize searches with it for the smallest height that fits, and PanelHit tests clicks
// against its boxes. All results come from the arguments alone.
const char* Suffix(int action) {
  switch (action) {
    case kCancelAll: return ":全撤  ";
    case kBuyPanel: return ":切换买入  ";
    case kSellPanel: return ":切换卖出  ";
    case kZoom: return ":全屏半屏  ";
    case kFocusUp: return ":焦点上移  ";
    case kFocusDown: return ":焦点下移  ";
    case kPriceUp: return ":价格增加  ";
    case kPriceDown: return ":价格减少  ";
    case kQtyUp: return ":数量增加  ";
    case kQtyDown: return ":数量减少  ";
    case kCancelList: return ":切换可撤单  ";
    default: return nullptr;
  }
}

// The first record in list order wins and its modifier is not compared here, so callers test it on
// the record returned. The default a2 of -1 adds no second action.
const HotKey* FirstOf(const std::vector<HotKey>& keys, int key, int a1, int a2 = -1) {
  for (const HotKey& k : keys)
    if ((k.action == a1 || k.action == a2) && k.key == key) return &k;
  return nullptr;
}

// The window actions of a key: cancel all when its record's modifier is the code; zoom and the cancellable
// list whatever the modifier.
void WindowActions(const std::vector<HotKey>& keys, int key, int modifier, Run& run) {
  if (const HotKey* c = FirstOf(keys, key, kCancelAll)) run.cancelAll = c->modifier == modifier;
  if (FirstOf(keys, key, kZoom)) run.zoom = true;
  if (FirstOf(keys, key, kCancelList)) run.cancelList = true;
}

}  // namespace

std::string Legend(const std::vector<HotKey>& keys) {
  std::string out;
  // Records whose action has no suffix are left out; the rest keep their list order.
  for (const HotKey& k : keys)
    if (const char* s = Suffix(k.action)) out += k.text + s;
  return out;
}

// Codes 189 and 191 join the '-' and '/' characters on the keypad codes 109 and 111, so both forms
// of a key share one code.
int MapForwardedKey(int key) {
  switch (key) {
    case '*': return 106;
    case '+': return 107;
    case '-':
    case 189: return 109;
    case '/':
    case 191: return 111;
    case '=': return 187;
    case '\\': return 220;
    default: return key;
  }
}

int FlagsOfModifier(int modifier) {
  return modifier == kShift ? kFlagShift : modifier == kCtrl ? kFlagCtrl : modifier == kAlt ? kFlagAlt : 0;
}

// Only a single flag maps back: no flags or a combination such as Shift with Ctrl gives -1, which
// KeyWithModifier answers with an empty Run.
int ModifierOfFlags(int flags) {
  return flags == kFlagShift ? kShift : flags == kFlagCtrl ? kCtrl : flags == kFlagAlt ? kAlt : -1;
}

std::vector<Slot> EmptySlots(int base) {
  // The order fixes the ids: zoom gets base + 1 and cancel-all base + 5.
  const int actions[kSlotCount] = {kZoom, kCancelList, kBuyPanel, kSellPanel, kCancelAll};
  std::vector<Slot> s(kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) {
    s[(size_t)i].action = actions[i];
    s[(size_t)i].id = base + 1 + i;
  }
  return s;
}

std::vector<Slot> PlanSlots(const std::vector<HotKey>& keys, const std::vector<Slot>& current) {
  std::vector<Slot> out = current;
  for (Slot& s : out) {
    const HotKey* rec = nullptr;
    // Records without a modifier are passed over, so a plain key does not claim a slot.
    for (const HotKey& k : keys)
      if (k.action == s.action && k.modifier != 0) {
        rec = &k;
        break;
      }
    if (!rec) continue;  // nothing asks: the slot keeps what it had
    const int flags = FlagsOfModifier(rec->modifier);
    // A modifier that has no flag leaves the slot's earlier flags, while its key is still
    // replaced.
    if (flags) s.flags = flags;
    s.key = rec->key;
    s.registered = s.flags != 0;
  }
  return out;
}

Run KeyWithModifier(const std::vector<HotKey>& keys, int key, int modifier) {
  Run run;
  if (modifier == -1) return run;
  if (const HotKey* p = FirstOf(keys, key, kBuyPanel, kSellPanel))
    if (p->modifier == modifier) run.panel = p->action == kBuyPanel ? 0 : 1;
  WindowActions(keys, key, modifier, run);
  return run;
}

Run PlainKey(const std::vector<HotKey>& keys, int key) {
  Run run;
  // A panel record that asks for a modifier does not switch the panel on a plain press.
  if (const HotKey* p = FirstOf(keys, key, kBuyPanel, kSellPanel))
    if (p->modifier == 0) run.panel = p->action == kBuyPanel ? 0 : 1;
  WindowActions(keys, key, 0, run);
  return run;
}

int StartPanel(const std::vector<HotKey>& keys) {
  // Whichever panel record comes first in the list picks the panel, whatever its key.
  for (const HotKey& k : keys)
    if (k.action == kBuyPanel || k.action == kSellPanel) return k.action == kBuyPanel ? 0 : 1;
  return -1;
}

// For a client at 0,0 with height 600 and panel width 276, sellY is 29 + 287 = 316, the query pane
// starts at 300 and the sell frame at 277 + 40 = 317.
Layout LayoutOf(const Box& c, int panelWidth) {
  Layout l;
  const int w = c.right - c.left, h = c.bottom - c.top;
  const int half = (h - 25) / 2;
  l.buyX = c.left + 14, l.buyY = c.top + 29;
  const int queryLeft = std::max(300, l.buyX + panelWidth + 6);
  // The right edge is held at queryLeft or beyond, so a narrow client gives an empty pane, not a
  // negative width.
  l.query = Box{queryLeft, 29, std::max(queryLeft, w), 29 + (h - 29)};
  l.sellX = c.left + 14, l.sellY = c.top + 29 + half;
  l.legend = Box{9, 0, 9 + (c.right - 15), 29};
  const int sellTop = (h - 45) / 2 + 40;
  // The frames and their hit rectangles reach 4 px past the panels, as wide as those came out (294 for the
  // written 276).
  const int frameRight = std::max(294, l.buyX + panelWidth + 4);
  l.frame[0] = Box{10, 30, frameRight, 249};
  l.frame[1] = Box{10, sellTop, frameRight, sellTop + 216};
  l.hit[0] = Box{10, 30, frameRight, 249};
  // The sell hit box sits 10 px above its frame.
  l.hit[1] = Box{10, sellTop - 10, frameRight, sellTop - 10 + 216};
  return l;
}

Extent MinClientSize(int panelWidth, int panelHeight) {
  const int pen = 2;  // the frames' pen, drawn across their edges
  Extent least;
  // The sell panel and its frame move down by half of every row the client grows: the first height that fits is
  // found by walking up from the top of the panels.
  for (int h = 29 + 2 * panelHeight; h < 100000; ++h) {
    // A zero client width is enough, because query.left depends only on the client's left edge and
    // the panel width.
    const Layout l = LayoutOf({0, 0, 0, h}, panelWidth);
    const bool apart = l.buyY + panelHeight <= l.sellY && l.frame[0].bottom + pen < l.frame[1].top;
    const bool inside = l.sellY + panelHeight <= h && l.frame[1].bottom + pen <= h;
    // With panelHeight 216 the walk starts at 461 and stops at 470, where the sell frame ends at
    // 468 and its pen just fits.
    if (apart && inside) {
      least.height = h;
      least.width = l.query.left + kQueryLeastWidth;
      break;
    }
  }
  return least;
}

Box BarRect(const Box& s, bool tabsAtBottom, int tabHeight, int clientLeft) {
  Box r = s;
  if (tabsAtBottom) {
    r.left += 2, r.right -= 2, r.top += 2, r.bottom -= tabHeight;
  } else {
    r.left += 2, r.right -= 2, r.bottom -= 2, r.top += tabHeight;
  }
  // The bar starts 7 px above the page's bottom edge: a page bottom of 400 with 20 px bottom tabs
  // gives 380, so y is 373.
  const int y = r.bottom - 7;
  return Box{clientLeft + 304, y, clientLeft + 304 + (r.right - r.left - 4), y + 35};
}

int PanelHit(const Layout& l, int x, int y, int active) {
  if (active >= 0 && active <= 1) {
    const Box& f = l.frame[active];
    // The active panel's frame is tested first because at small heights the sell hit box reaches
    // into the buy frame; a click there must not switch panels.
    if (x >= f.left && x < f.right && y >= f.top && y < f.bottom) return -1;
  }
  // Any active value but 0 tests the buy panel only.
  const int other = active == 0 ? 1 : 0;
  const Box& b = l.hit[other];
  return x >= b.left && x < b.right && y >= b.top && y < b.bottom ? other : -1;
}

}  // namespace okdk
