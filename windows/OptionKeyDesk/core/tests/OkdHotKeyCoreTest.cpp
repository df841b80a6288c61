// The hot-key window's rules as tables: the legend, the forwarded-key mapping, the slots a record set asks
// for, what a key runs, and the layout rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrOkdHotKeyCore.h"

namespace okdhotkeytest {

using namespace okdk;

HotKey K(int action, int key, const char* text, int modifier = 0, int step = 0) {
  HotKey h;
  h.action = action, h.key = key, h.text = text, h.modifier = modifier, h.step = step;
  return h;
}
// The settings store's defaults.
std::vector<HotKey> Defaults() {
  return {K(9, 112, "F1"),  K(10, 113, "F2"), K(18, 114, "F3"), K(11, 90, "Alt+Z", 18), K(7, 111, "/"),
          K(13, 40, "↓"),   K(12, 38, "↑"),   K(14, 107, "+", 0, 1), K(15, 109, "-", 0, 1), K(16, 107, "+", 0, 1),
          K(17, 109, "-", 0, 1)};
}

TEST(OkdHotKeys, LegendOfTheDefaultsAndOfUnknownActions) {
  EXPECT_EQ("F1:切换买入  F2:切换卖出  F3:切换可撤单  Alt+Z:全屏半屏  /:全撤  ↓:焦点下移  ↑:焦点上移  "
            "+:价格增加  -:价格减少  +:数量增加  -:数量减少  ",
            Legend(Defaults()));
  EXPECT_EQ("F9:全撤  ", Legend({K(5, 120, "F8"), K(7, 121, "F9"), K(8, 122, "F10"), K(19, 123, "F11")}));
  EXPECT_EQ("", Legend({}));
}

TEST(OkdHotKeys, ForwardedKeysAndModifierFlags) {
  const int map[][2] = {{'*', 106}, {'+', 107}, {'-', 109}, {189, 109}, {'/', 111}, {191, 111},
                        {'=', 187}, {'\\', 220}, {'A', 'A'}, {112, 112}, {107, 107}};
  for (const auto& m : map) EXPECT_EQ(m[1], MapForwardedKey(m[0])) << m[0];
  const int flags[][2] = {{16, 4}, {17, 2}, {18, 1}, {0, 0}, {19, 0}};
  for (const auto& f : flags) EXPECT_EQ(f[1], FlagsOfModifier(f[0])) << f[0];
  const int back[][2] = {{4, 16}, {2, 17}, {1, 18}, {3, -1}, {0, -1}};
  for (const auto& b : back) EXPECT_EQ(b[1], ModifierOfFlags(b[0])) << b[0];
}

TEST(OkdHotKeys, SlotsFromRecordSets) {
  const std::vector<Slot> empty = EmptySlots(0x4000);
  ASSERT_EQ(5u, empty.size());
  for (size_t i = 0; i < empty.size(); ++i) EXPECT_EQ(0x4001 + (int)i, empty[i].id);
  struct Case {
    const char* what;
    std::vector<HotKey> keys;
    // action, flags, key, registered: per slot in order zoom, list, buy, sell, cancel all
    int want[5][3];
    bool reg[5];
  } cases[] = {
      {"defaults: only Alt+Z", Defaults(), {{1, 90}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {true, false, false, false, false}},
      {"Ctrl+F1 buys, Shift+F3 the list, first record wins",
       {K(9, 112, "Ctrl+F1", 17), K(9, 113, "Alt+F2", 18), K(18, 114, "Shift+F3", 16), K(10, 113, "F2"), K(7, 111, "/", 0)},
       {{0, 0}, {4, 114}, {2, 112}, {0, 0}, {0, 0}},
       {false, true, true, false, false}},
      {"zoom and list both with modifiers keep their own slots",
       {K(11, 90, "Alt+Z", 18), K(18, 90, "Ctrl+Z", 17), K(7, 111, "Ctrl+/", 17), K(10, 113, "Alt+F2", 18)},
       {{1, 90}, {2, 90}, {0, 0}, {1, 113}, {2, 111}},
       {true, true, false, true, true}},
      {"an unknown modifier registers nothing", {K(9, 112, "?F1", 20)}, {{0, 0}, {0, 0}, {0, 112}, {0, 0}, {0, 0}},
       {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    const std::vector<Slot> s = PlanSlots(c.keys, empty);
    ASSERT_EQ(5u, s.size());
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(c.want[i][0], s[(size_t)i].flags) << c.what << " slot " << i;
      EXPECT_EQ(c.want[i][1], s[(size_t)i].key) << c.what << " slot " << i;
      EXPECT_EQ(c.reg[i], s[(size_t)i].registered) << c.what << " slot " << i;
    }
  }
  // A reload with an unknown modifier keeps the flags in force; with no record the slot keeps its chord.
  std::vector<Slot> held = PlanSlots({K(9, 112, "Ctrl+F1", 17)}, empty);
  held = PlanSlots({K(9, 115, "?F4", 20)}, held);
  EXPECT_EQ(2, held[2].flags);
  EXPECT_EQ(115, held[2].key);
  EXPECT_TRUE(held[2].registered);
}

TEST(OkdHotKeys, WhatAKeyRuns) {
  const std::vector<HotKey> d = Defaults();
  struct Case {
    const char* what;
    std::vector<HotKey> keys;
    bool plain;
    int key, modifier;
    int panel;
    bool cancelAll, zoom, list;
  } cases[] = {
      {"F1", d, true, 112, 0, 0, false, false, false},
      {"F2", d, true, 113, 0, 1, false, false, false},
      {"F3", d, true, 114, 0, -1, false, false, true},
      {"/", d, true, 111, 0, -1, true, false, false},
      {"Alt+Z", d, false, 90, 18, -1, false, true, false},
      {"Z alone also zooms", d, true, 90, 0, -1, false, true, false},
      {"Ctrl+F1 is not F1", d, false, 112, 17, -1, false, false, false},
      {"F1 with no modifier through the modifier path", d, false, 112, 0, 0, false, false, false},
      {"code -1 runs nothing", d, false, 112, -1, -1, false, false, false},
      {"an arrow runs no window action", d, true, 40, 0, -1, false, false, false},
      {"two actions on one key", {K(7, 111, "/"), K(18, 111, "/")}, true, 111, 0, -1, true, false, true},
      {"F1 bound to Ctrl+F1: plain F1 nothing", {K(9, 112, "Ctrl+F1", 17)}, true, 112, 0, -1, false, false, false},
      {"Ctrl+F1 bound", {K(9, 112, "Ctrl+F1", 17)}, false, 112, 17, 0, false, false, false},
      {"cancel all with its modifier only", {K(7, 111, "Ctrl+/", 17)}, true, 111, 0, -1, false, false, false},
  };
  for (const Case& c : cases) {
    const okdk::Run r = c.plain ? PlainKey(c.keys, c.key) : KeyWithModifier(c.keys, c.key, c.modifier);
    EXPECT_EQ(c.panel, r.panel) << c.what;
    EXPECT_EQ(c.cancelAll, r.cancelAll) << c.what;
    EXPECT_EQ(c.zoom, r.zoom) << c.what;
    EXPECT_EQ(c.list, r.cancelList) << c.what;
  }
  EXPECT_EQ(0, StartPanel(d));
  EXPECT_EQ(1, StartPanel({K(7, 111, "/"), K(10, 113, "F2"), K(9, 112, "F1")}));
  EXPECT_EQ(-1, StartPanel({K(7, 111, "/")}));
}

TEST(OkdHotKeys, LayoutOverClientSizes) {
  struct Case {
    Box client;
    Box query;
    int sellY;
    Box sellFrame, sellHit;
  } cases[] = {
      // A client height of 300: the sell frame from row 167 to 383, its hit rectangle from 157 to 373.
      {{0, 0, 1000, 300}, {300, 29, 1000, 300}, 29 + 137, {10, 167, 294, 383}, {10, 157, 294, 373}},
      {{0, 0, 1001, 301}, {300, 29, 1001, 301}, 29 + 138, {10, 168, 294, 384}, {10, 158, 294, 374}},
      {{0, 0, 1280, 744}, {300, 29, 1280, 744}, 29 + 359, {10, 389, 294, 605}, {10, 379, 294, 595}},
  };
  for (const Case& c : cases) {
    const Layout l = LayoutOf(c.client);
    EXPECT_TRUE(l.query == c.query) << c.client.bottom;
    EXPECT_EQ(14, l.buyX);
    EXPECT_EQ(29, l.buyY);
    EXPECT_EQ(14, l.sellX);
    EXPECT_EQ(c.sellY, l.sellY) << c.client.bottom;
    EXPECT_TRUE(l.frame[0] == (Box{10, 30, 294, 249}));
    EXPECT_TRUE(l.frame[1] == c.sellFrame) << c.client.bottom;
    EXPECT_TRUE(l.hit[1] == c.sellHit) << c.client.bottom;
    EXPECT_TRUE(l.legend == (Box{9, 0, 9 + c.client.right - 15, 29}));
  }
  // Panels that came out wider than the room left of the query window push it right: none of its columns
  // lies under them.
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 280).query == (Box{300, 29, 1000, 300}));
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 320).query == (Box{340, 29, 1000, 300}));
  // Their red frames and hit rectangles reach 4 px past them, so a wider panel is framed on all four sides.
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 276).frame[0] == (Box{10, 30, 294, 249}));
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 320).frame[0] == (Box{10, 30, 338, 249}));
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 320).frame[1] == (Box{10, 167, 338, 383}));
  EXPECT_TRUE(LayoutOf({0, 0, 1000, 300}, 320).hit[1] == (Box{10, 157, 338, 373}));
  // The bar over the foot of the upper strip's page, tabs at the bottom or at the top.
  EXPECT_TRUE(BarRect({0, 0, 700, 135}, true, 23, 0) == (Box{304, 105, 996, 140}));
  EXPECT_TRUE(BarRect({0, 0, 700, 135}, false, 23, 0) == (Box{304, 126, 996, 161}));
  EXPECT_TRUE(BarRect({0, 0, 700, 136}, true, 23, 5) == (Box{309, 106, 1001, 141}));
  // Presses on the surface: the other panel's hit rectangle, not inside the active frame.
  const Layout l = LayoutOf({0, 0, 1000, 300});
  EXPECT_EQ(1, PanelHit(l, 50, 300, 0));
  EXPECT_EQ(-1, PanelHit(l, 50, 200, 0)) << "inside the active frame";
  EXPECT_EQ(0, PanelHit(l, 50, 100, 1));
  EXPECT_EQ(-1, PanelHit(l, 400, 100, 1)) << "right of the panels";
  EXPECT_EQ(-1, PanelHit(l, 50, 390, 0)) << "below the sell hit rectangle";
}

// The least client: at it the panels and their frames stand apart and the sell panel with its frame is inside;
// one row less breaks one of those. Panels as the window makes them, and taller and wider ones.
TEST(OkdHotKeys, LeastClientKeepsThePanelsApartAndInside) {
  const int pen = 2;
  auto fits = [&](int w, int h, int panelWidth, int panelHeight) {
    const Layout l = LayoutOf({0, 0, w, h}, panelWidth);
    return l.buyY + panelHeight <= l.sellY && l.frame[0].bottom + pen < l.frame[1].top &&
           l.sellY + panelHeight <= h && l.frame[1].bottom + pen <= h && l.query.right - l.query.left >= kQueryLeastWidth;
  };
  const struct {
    int panelWidth, panelHeight;
  } panels[] = {{276, 226}, {276, 194}, {320, 240}, {0, 0}};
  for (const auto& p : panels) {
    const Extent least = MinClientSize(p.panelWidth, p.panelHeight);
    SCOPED_TRACE(std::to_string(p.panelWidth) + " x " + std::to_string(p.panelHeight));
    EXPECT_TRUE(fits(least.width, least.height, p.panelWidth, p.panelHeight));
    EXPECT_FALSE(fits(least.width, least.height - 1, p.panelWidth, p.panelHeight));
    EXPECT_FALSE(fits(least.width - 1, least.height, p.panelWidth, p.panelHeight));
    for (int h = least.height; h < least.height + 400; h += 7)
      EXPECT_TRUE(fits(least.width, h, p.panelWidth, p.panelHeight)) << "taller: " << h;
  }
  // The window's own panels (276 x 226 as its template comes out in 宋体 9): a 440 px window is below the least.
  EXPECT_GT(MinClientSize(276, 226).height, 440);
}

}  // namespace okdhotkeytest
