// The trade window's layout and fund strip rules: the children's places, the layout switch, the risk limit
// text, the risk tip over sequences of readings, the funds texts and the painted line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrTradeFrameCore.h"

namespace {

using krframe::Place;

TEST(TradeFrameLayout, ChildrenOfBothEditionsAndTheBoardAlone) {
  struct Case {
    int edition;
    int l, t, r, b;
    Place board, fund, bidAsk, box, deck;
    bool bidAskShown;
  };
  const Case cases[] = {
      // standard: band 270, box 300 at the left edge
      {0, 0, 0, 1200, 800, {0, 0, 1200, 503}, {1, 503, 1199, 24}, {}, {1, 528, 300, 272}, {301, 528, 898, 272}, false},
      // edition 1: band 320, the bid/ask window first, the box 275 wide after it
      {1, 0, 0, 1200, 800, {0, 0, 1200, 453}, {1, 453, 1199, 24}, {1, 478, 220, 322}, {221, 478, 275, 322},
       {496, 478, 703, 322}, true},
      // an offset client rectangle moves every child with it
      {0, 10, 20, 1010, 720, {10, 20, 1000, 403}, {11, 423, 999, 24}, {}, {11, 448, 300, 272}, {311, 448, 698, 272},
       false},
      // any edition other than 1 is the standard one
      {7, 0, 0, 1200, 800, {0, 0, 1200, 503}, {1, 503, 1199, 24}, {}, {1, 528, 300, 272}, {301, 528, 898, 272}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    const krframe::FullLayout l = krframe::LayoutFull(c.l, c.t, c.r, c.b, c.edition);
    EXPECT_EQ(c.board, l.board);
    EXPECT_EQ(c.fund, l.fund);
    EXPECT_EQ(c.bidAskShown, l.hasBidAsk);
    if (c.bidAskShown) {
      EXPECT_EQ(c.bidAsk, l.bidAsk);
    }
    EXPECT_EQ(c.box, l.box);
    EXPECT_EQ(c.deck, l.deck);
    // the band: box and deck share a top and a height, the deck ends one pixel in from the right
    EXPECT_EQ(c.r - 1, l.deck.left + l.deck.width);
    EXPECT_EQ(c.b, l.box.top + l.box.height);
    // side by side: the deck starts where the box ends, the box where the bid/ask window ends
    EXPECT_EQ(l.box.left + l.box.width, l.deck.left);
    if (c.bidAskShown) EXPECT_EQ(l.bidAsk.left + l.bidAsk.width, l.box.left);
    EXPECT_EQ(c.l, l.board.left);
    // at the least client the deck keeps its least width and the board its least height
    const krframe::Size least = krframe::LeastClient(c.edition);
    const krframe::FullLayout s = krframe::LayoutFull(0, 0, least.cx, least.cy, c.edition);
    EXPECT_EQ(krframe::kLeastDeckWidth, s.deck.width);
    EXPECT_EQ(krframe::kLeastBoardHeight, s.board.height);
  }
  EXPECT_EQ((Place{0, 0, 1200, 798}), krframe::LayoutBoardOnly(0, 0, 1200, 800));
  EXPECT_EQ((Place{10, 20, 1000, 698}), krframe::LayoutBoardOnly(10, 20, 1010, 720));
}

// One step of the layout machine: F12 (key -1) or the toggle message with its wParam, or a lock change.
struct Step {
  enum Kind { kF12, kToggle, kLock } kind;
  long long arg;
  int full, saved, result;  // the state after it; result of the toggle (or whether F12 changed anything)
};

TEST(TradeFrameLayout, F12TheToggleFormsAndTheLock) {
  struct Script {
    const char* name;
    std::vector<Step> steps;
  };
  const Script scripts[] = {
      {"F12 twice returns to the first layout",
       {{Step::kF12, 0, 0, -1, 1}, {Step::kF12, 0, 1, -1, 1}}},
      {"toggle 1 remembers and shows the board alone; 2 brings the full layout back",
       {{Step::kToggle, 1, 0, 1, 0}, {Step::kToggle, 2, 1, -1, 0}}},
      {"toggle 1 from the board alone remembers it; 2 brings the board alone back",
       {{Step::kF12, 0, 0, -1, 1}, {Step::kToggle, 1, 0, 0, 0}, {Step::kToggle, 2, 0, -1, 0}}},
      {"toggle 2 with nothing remembered gives the full layout",
       {{Step::kF12, 0, 0, -1, 1}, {Step::kToggle, 2, 1, -1, 0}, {Step::kToggle, 2, 1, -1, 0}}},
      {"other values toggle and leave the memory alone",
       {{Step::kToggle, 1, 0, 1, 0}, {Step::kToggle, 0, 1, 1, 0}, {Step::kToggle, 5, 0, 1, 0},
        {Step::kToggle, -1, 1, 1, 0}}},
      {"the lock freezes F12 and every toggle form, answering 1",
       {{Step::kLock, 1, 1, -1, 0}, {Step::kF12, 0, 1, -1, 0}, {Step::kToggle, 0, 1, -1, 1},
        {Step::kToggle, 1, 1, -1, 1}, {Step::kToggle, 2, 1, -1, 1}, {Step::kLock, 0, 1, -1, 0},
        {Step::kF12, 0, 0, -1, 1}}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    krframe::LayoutState st;
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& p = s.steps[i];
      int result = 0;
      if (p.kind == Step::kF12) result = krframe::PressF12(st) ? 1 : 0;
      if (p.kind == Step::kToggle) result = krframe::Toggle(st, p.arg);
      if (p.kind == Step::kLock) st.lock = int(p.arg);
      EXPECT_EQ(p.result, result);
      EXPECT_EQ(p.full, st.full);
      EXPECT_EQ(p.saved, st.saved);
    }
  }
}

TEST(FundStripRules, LimitTexts) {
  struct Case {
    const char* text;
    int l1, l2;
  } const cases[] = {
      {"80-90", 80, 90}, {"80", 80, 0}, {"", 0, 0}, {nullptr, 0, 0}, {"abc", 0, 0},
      {"x-90", 0, 90},   {"80-", 80, 0}, {" 75 - 95", 75, 95}, {"80-90-100", 80, 90}, {"-90", 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    int l1 = -7, l2 = -7;
    krframe::ParseRiskLimit(c.text, l1, l2);
    EXPECT_EQ(c.l1, l1);
    EXPECT_EQ(c.l2, l2);
  }
}

TEST(FundStripRules, RiskTipOverSequencesOfReadings) {
  struct Reading {
    int r;
    bool post;
    int limit;
  };
  struct Case {
    const char* name;
    int l1, l2;
    std::vector<Reading> readings;
  };
  const Case cases[] = {
      {"80-90: strictly above each limit",
       80, 90, {{9500, true, 90}, {9000, true, 80}, {8500, true, 80}, {8000, false, 0}, {9001, true, 90}}},
      {"the same value twice tips once; down and back up to it tips again",
       80, 90, {{8500, true, 80}, {8500, false, 0}, {1000, false, 0}, {8500, true, 80}}},
      {"80 alone acts as limit 80 (the unset second limit is skipped)",
       80, 0, {{100, false, 0}, {8001, true, 80}, {7000, false, 0}}},
      {"no limit configured: never a tip", 0, 0, {{9999, false, 0}, {100, false, 0}}},
      {"a first reading of 0 equals the value held at start", 80, 90, {{0, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int last = 0;
    for (const Reading& rd : c.readings) {
      SCOPED_TRACE(rd.r);
      const krframe::TipDecision d = krframe::DecideRiskTip(rd.r, last, c.l1, c.l2);
      EXPECT_EQ(rd.r != last, d.take);
      if (d.take) last = rd.r;
      EXPECT_EQ(rd.post, d.post);
      EXPECT_EQ(rd.limit, d.limit);
    }
  }
  EXPECT_EQ(9500, krframe::RiskValue(0.95));
  EXPECT_EQ(1234, krframe::RiskValue(0.123456));
  EXPECT_EQ(2147483647, krframe::RiskValue(1e12));
}

TEST(FundStripRules, TextsOfTheFirstRenminbiRowAndTheLine) {
  CKROptionAnsFun0301 rows[2];
  std::memset(rows, 0, sizeof rows);
  rows[0].cCurrency = '1';
  rows[0].dAvailable = 1;
  rows[1].cCurrency = '0';
  rows[1].dDynamicEquity = 1234567.891;
  rows[1].dAvailable = 1000.005;
  rows[1].dOptionMarketValue = -20.5;
  rows[1].dMarginFrozen = 300;
  rows[1].dRiskDegree1 = 0.123456;
  rows[1].dRiskDegree2 = 1.5;
  krframe::FundFigures f;
  EXPECT_FALSE(krframe::FundTextsOf(rows, 1, f)) << "no renminbi row";
  EXPECT_EQ("-", f.equity);
  EXPECT_FALSE(krframe::FundTextsOf(nullptr, 2, f));
  ASSERT_TRUE(krframe::FundTextsOf(rows, 2, f));
  EXPECT_EQ("1234567.89", f.equity);
  EXPECT_EQ("-20.50", f.optionValue);
  EXPECT_EQ("300.00", f.margin);
  EXPECT_EQ("12.35%", f.risk1);
  EXPECT_EQ("150.00%", f.risk2);
  f.account = "10000003";
  f.delivery = krframe::DeliveryText(true, 12345.678);
  EXPECT_EQ("12345.68", f.delivery);
  EXPECT_EQ("-", krframe::DeliveryText(false, 99));
  const std::string line = krframe::FundLine(f);
  EXPECT_EQ(std::string("账户:10000003   动态市值权益:1234567.89   可用资金:") + f.available +
                "   期权持仓市值:-20.50   已占用保证金及冻结金额:300.00   风险度1:12.35%   风险度2:150.00%"
                "   预估认沽义务交割资金:12345.68",
            line);
  EXPECT_EQ("账户:-   动态市值权益:-   可用资金:-   期权持仓市值:-   已占用保证金及冻结金额:-   风险度1:-"
            "   风险度2:-   预估认沽义务交割资金:-",
            krframe::FundLine(krframe::FundFigures()));
}

}  // namespace
