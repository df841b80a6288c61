// The stock hot-key window's rules: the legend, the hot-key registration plan (with a refusal at each id), the
// layout over client sizes and the panel activation table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrSkdWindowCore.h"

namespace {

using namespace krskd;

// The settings store's default panel keys.
std::vector<KeyRecord> DefaultKeys() {
  return {{9, 0x70, "F1", 0},  {10, 0x71, "F2", 0},   {18, 0x72, "F3", 0},  {11, 'Z', "Alt+Z", 18},
          {7, 0x6F, "/", 0},   {13, 0x28, "↓", 0},    {12, 0x26, "↑", 0},   {14, 0x6B, "+", 0},
          {15, 0x6D, "-", 0},  {16, 0x6B, "+", 0},    {17, 0x6D, "-", 0}};
}

TEST(SkdWindow, LegendOfDefaultAndForeignRecords) {
  EXPECT_EQ("界面切换  F1:切换买入  F2:切换卖出  F3:切换可撤单  Alt+Z:全屏半屏  /:全撤  ↓:焦点下移  ↑:焦点上移  "
            "+:价格增加  -:价格减少  +:数量增加  -:数量减少  ",
            LegendText(DefaultKeys()));
  EXPECT_EQ("界面切换  ", LegendText({{1, 'A', "A", 0}, {8, 'B', "B", 0}, {19, 'C', "C", 0}}));
  EXPECT_EQ("", LegendText({}));
}

TEST(SkdWindow, RegistrationPlanInRecordOrderStopsAtARefusal) {
  // The default records: ids and pairs in record order.
  std::vector<std::string> calls;
  HotKeyState state;
  RegisterHotKeys(DefaultKeys(), &state, [&](int id) { calls.push_back("u" + std::to_string(id)); },
                  [&](int id, unsigned flags, unsigned key) {
                    calls.push_back("r" + std::to_string(id) + ":" + std::to_string(flags) + ":" + std::to_string(key));
                    return true;
                  });
  EXPECT_EQ((std::vector<std::string>{"u1001", "u1002", "u1004", "u1003", "u1005", "r1002:0:112", "r1003:0:113",
                                      "r1004:0:114", "r1001:1:90", "r1005:0:111"}),
            calls);
  EXPECT_EQ(0, state.failedId);
  EXPECT_EQ(1u, state.pairs[0].flags);
  EXPECT_EQ((unsigned)'Z', state.pairs[0].key);

  // A settings change that drops the cancel-all key, and a failed read (no keys): every id is let go, the
  // dropped ones keep no pair and act no more.
  const struct {
    std::vector<KeyRecord> keys;
    std::vector<int> left;  // ids registered again
  } changes[] = {{{{9, 0x70, "F1", 0}, {10, 0x71, "F2", 0}, {18, 0x72, "F3", 0}, {11, 'Z', "Alt+Z", 18}},
                  {1002, 1003, 1004, 1001}},
                 {{}, {}}};
  for (const auto& c : changes) {
    HotKeyState live = state;
    std::vector<int> gone, again;
    RegisterHotKeys(c.keys, &live, [&](int id) { gone.push_back(id); },
                    [&](int id, unsigned, unsigned) { again.push_back(id); return true; });
    EXPECT_EQ(UnregisterOrder(), gone) << c.keys.size();
    EXPECT_EQ(c.left, again);
    EXPECT_FALSE(HotKeyActs(live, 1005, 0, 0x6F, true)) << "the removed cancel-all chord";
    EXPECT_EQ(0u, live.pairs[4].key);
    EXPECT_EQ(!c.keys.empty(), HotKeyActs(live, 1001, 1, 'Z', true));
  }

  // Two records of one action: the later key wins (unregistered and registered again).
  HotKeyState twice;
  int registrations = 0;
  std::vector<int> twiceGone;
  RegisterHotKeys({{9, 'A', "Ctrl+A", 17}, {9, 'B', "Shift+B", 16}}, &twice,
                  [&](int id) { twiceGone.push_back(id); },
                  [&](int, unsigned, unsigned) { return ++registrations > 0; });
  EXPECT_EQ(2, registrations);
  EXPECT_EQ(6u, twiceGone.size()) << "the five, then 1002 before its second registration";
  EXPECT_EQ(1002, twiceGone.back());
  EXPECT_EQ(4u, twice.pairs[1].flags);
  EXPECT_EQ((unsigned)'B', twice.pairs[1].key);

  // A refusal at each id: its text; it and the later ids end unregistered with no pair, even when they had
  // chords before (the walk starts from a window with every key live).
  const std::vector<KeyRecord> five = {{11, 'Z', "Alt+Z", 18}, {9, 0x70, "F1", 0}, {10, 0x71, "F2", 0},
                                       {18, 0x72, "F3", 0},    {7, 0x6F, "/", 0}};
  for (int refused = kHotKeyScreen; refused <= kHotKeyCancelAll; ++refused) {
    HotKeyState s = state;
    std::vector<int> registered, unregistered;
    RegisterHotKeys(five, &s, [&](int id) { unregistered.push_back(id); }, [&](int id, unsigned, unsigned) {
      registered.push_back(id);
      return id != refused;
    });
    EXPECT_EQ(refused, s.failedId);
    EXPECT_EQ(refused, registered.back()) << "nothing after the refused id";
    EXPECT_EQ((size_t)(refused - kHotKeyScreen + 1), registered.size());
    EXPECT_EQ(UnregisterOrder(), unregistered) << "every id let go before the walk";
    for (int id = refused; id <= kHotKeyCancelAll; ++id) EXPECT_EQ(0u, s.pairs[id - kHotKeyScreen].key) << id;
    EXPECT_NE(std::string(), HotKeyFailureText(refused));
  }
  EXPECT_EQ("系统注册全撤热键失败,可能系统热键已被注册,请在交易设置中进行更换", std::string(HotKeyFailureText(1005)));
  EXPECT_EQ("", std::string(HotKeyFailureText(1006)));
  EXPECT_EQ((std::vector<int>{1001, 1002, 1004, 1003, 1005}), UnregisterOrder());

  // Dispatch: only in front, only the stored pair.
  EXPECT_TRUE(HotKeyActs(state, 1001, 1, 'Z', true));
  EXPECT_FALSE(HotKeyActs(state, 1001, 1, 'Z', false));
  EXPECT_FALSE(HotKeyActs(state, 1001, 2, 'Z', true));
  EXPECT_FALSE(HotKeyActs(state, 1001, 1, 'Y', true));
  EXPECT_FALSE(HotKeyActs(state, 1006, 0, 0, true));
}

TEST(SkdWindow, LayoutOverClientSizes) {
  const struct {
    Box client;
    int h;
  } cases[] = {{{0, 0, 900, 570}, 272}, {{0, 0, 900, 571}, 273}, {{0, 0, 1200, 826}, 400}, {{0, 0, 300, 25}, 0}};
  for (const auto& c : cases) {
    const WindowLayout l = LayoutOf(c.client);
    EXPECT_EQ((Box{0, 0, c.client.right, 25}), l.legend);
    EXPECT_EQ((Box{1, 25, 301, 25 + c.h}), l.buy);
    EXPECT_EQ((Box{1, 25 + c.h, 301, c.client.bottom}), l.sell);
    EXPECT_EQ((Box{301, 25, c.client.right, c.client.bottom}), l.query) << "right of the panels, over none of them";
  }
  // An odd height: the sell panel has the extra pixel.
  const WindowLayout odd = LayoutOf(Box{0, 0, 900, 570});  // 545 pixels below the legend
  EXPECT_EQ(odd.buy.bottom - odd.buy.top + 1, odd.sell.bottom - odd.sell.top);
}

// The least client: both panels at least as high as their rows and the query as wide as asked; one pixel less
// high cuts the buy panel.
TEST(SkdWindow, LeastClientShowsEveryPanelRow) {
  for (int panelHeight : {0, 213, 252, 301})
    for (int queryWidth : {0, 300, 560}) {
      SCOPED_TRACE(std::to_string(panelHeight) + " " + std::to_string(queryWidth));
      const Extent least = MinClientSize(panelHeight, queryWidth);
      const WindowLayout l = LayoutOf(Box{0, 0, least.width, least.height});
      EXPECT_EQ(panelHeight, l.buy.bottom - l.buy.top);
      EXPECT_LE(panelHeight, l.sell.bottom - l.sell.top);
      EXPECT_EQ(queryWidth, l.query.right - l.query.left);
      EXPECT_EQ(l.buy.right, l.query.left);
      if (panelHeight > 0) {
        const WindowLayout lower = LayoutOf(Box{0, 0, least.width, least.height - 1});
        EXPECT_LT(lower.buy.bottom - lower.buy.top, panelHeight);
      }
    }
}

TEST(SkdWindow, ActivationTable) {
  const struct {
    int message, side;
    bool bs;
    int deactivate, activate;
    FocusRule rule;
    int focusOnly;
    long result;
  } cases[] = {
      {100, 0, false, 1, 0, kFocusDefault, -1, 1},   {100, 1, true, 0, 1, kFocusDefault, -1, 1},
      {100, 2, false, -1, -1, kFocusNone, -1, 0},    {103, 0, true, 0, 1, kFocusAfterSwitch, -1, 0},
      {103, 1, true, 1, 0, kFocusAfterSwitch, -1, 0}, {103, 0, false, -1, -1, kFocusNone, -1, 0},
      {104, 0, true, -1, -1, kFocusNone, 1, 0},      {104, 0, false, -1, -1, kFocusNone, 0, 0},
      {104, 1, true, -1, -1, kFocusNone, 0, 0},      {104, 1, false, -1, -1, kFocusNone, 1, 0},
  };
  for (const auto& c : cases) {
    const PanelStep s = PanelStepOf(c.message, c.side, c.bs);
    EXPECT_EQ(c.deactivate, s.deactivate) << c.message << " " << c.side << " " << c.bs;
    EXPECT_EQ(c.activate, s.activate) << c.message << " " << c.side << " " << c.bs;
    EXPECT_EQ(c.rule, s.rule) << c.message << " " << c.side << " " << c.bs;
    EXPECT_EQ(c.focusOnly, s.focusOnly) << c.message << " " << c.side << " " << c.bs;
    EXPECT_EQ(c.result, s.result) << c.message << " " << c.side << " " << c.bs;
  }
}

}  // namespace
