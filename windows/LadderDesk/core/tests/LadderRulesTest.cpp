// The ladder's pure rules of the contract: titles with a fixed clock, both phase tables, the price types by
// market and their reselection, the moneyness, price texts and bid share, and the saved record both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KrLadderRules.h"
#include "KrLayoutRecords.h"

using namespace krladder;

namespace {

TEST(LadderRules, TitlesWithAFixedClockForEveryDayCaseAndBothPhaseTables) {
  struct Case {
    int expiry;
    bool restrict;
    const char* title;
  } cases[] = {
      {20261217, false, "50ETF购1月2500-剩余3天-"},
      {20261214, false, "50ETF购1月2500-到期日-"},
      {20261213, true, "50ETF购1月2500-已过期-限开仓"},
      {20270127, true, "50ETF购1月2500-剩余44天-限开仓"},
      {20261340, false, "50ETF购1月2500-"},  // not a date: no day text
      {0, true, "50ETF购1月2500-限开仓"},
      {20270229, false, "50ETF购1月2500-"},  // 2027 is no leap year
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(c.title), TitleBase("50ETF购1月2500", c.expiry, 20261214, c.restrict)) << c.expiry;

  struct Phase {
    char c;
    const char* afterSwitch;
    const char* afterChange;
  } phases[] = {{'0', "", ""},          {'B', "-休市", "-休市"},         {'C', "-集合竞价", "-集合竞价"},
                {'E', "-闭市", "-闭市"}, {'P', "-停牌", "-临时停牌"},     {'S', "-开市前", "-开市前"},
                {'T', "-连续交易", "-连续交易"}, {'U', "-收盘集合竞价", "-收盘集合竞价"},
                {'V', "-波动性中断", "-波动性中断"}, {'D', "", ""},       {'\0', "", ""}};
  for (const Phase& p : phases) {
    EXPECT_STREQ(p.afterSwitch, SwitchPhaseSuffix(p.c)) << p.c;
    EXPECT_STREQ(p.afterChange, SnapshotPhaseSuffix(p.c)) << p.c;
  }
}

TEST(LadderRules, PriceTypesByMarketAndTheirReselection) {
  const char* const* items = nullptr;
  ASSERT_EQ(3, MarketPriceTypes(6, &items));
  EXPECT_STREQ("GFD", items[2]);
  ASSERT_EQ(5, MarketPriceTypes(7, &items));
  EXPECT_STREQ("五档FAK", items[4]);
  EXPECT_EQ(0, MarketPriceTypes(1, &items));
  ASSERT_EQ(6, AllMarketPriceTypes(&items));
  struct Case {
    int market;
    const char* before;
    int selected;
  } cases[] = {{6, "GFD", 2}, {7, "GFD", 0}, {7, "FOK", 0}, {6, "FAK", 1}, {7, "对方最优", 3},
               {6, "本方最优", 0}, {7, "", 0},   {6, nullptr, 0}, {8, "FOK", -1}, {0, "FAK", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.selected, ReselectPriceType(c.market, c.before)) << c.market << " " << (c.before ? c.before : "null");
}

TEST(LadderRules, MoneynessLabelsPriceTextsAndTheBidShare) {
  struct Case {
    bool call;
    long long strike, under;
    const char* label;
    bool out;
  } cases[] = {{true, 24000, 24500, "实值期权", false},  {false, 24000, 24500, "虚值期权", true},
               {true, 24500, 24500, "平值期权", false},  {false, 24500, 24500, "平值期权", false},
               {true, 25000, 24500, "虚值期权", true},   {false, 25000, 24500, "实值期权", false}};
  for (const Case& c : cases) {
    bool out = !c.out;
    EXPECT_STREQ(c.label, Moneyness(c.call, c.strike, c.under, &out)) << c.call << " " << c.strike;
    EXPECT_EQ(c.out, out) << c.call << " " << c.strike;
  }
  EXPECT_EQ("2.450", UnderlyingPriceText(24500, true));
  EXPECT_EQ("2.45", UnderlyingPriceText(24500, false));
  EXPECT_EQ("0.0600", PriceText(600, true));
  EXPECT_EQ("0.150", PriceText(1500, false));
  EXPECT_EQ("-0.0001", PriceText(-1, true));

  struct Share {
    long long bid, ask;
    const char* text;
    float share;
  } shares[] = {{0, 0, "50:50", 0.0f}, {1, 2, "33:67", 0.3333338f}, {3, 1, "75:25", 0.7500005f},
                {1, 0, "100:0", 1.0000005f}, {0, 7, "0:100", 0.0000005f}, {2, 1, "67:33", 0.6666672f},
                // Volumes no book holds: the share stays within its cell.
                {-5, 10, "0:100", 0.0000005f}, {10, -5, "100:0", 1.0000005f}, {-5, -5, "50:50", 0.0f},
                {INT64_MAX, INT64_MAX, "50:50", 0.5000005f}};
  for (const Share& c : shares) {
    float r = -1.0f;
    EXPECT_EQ(std::string(c.text), BidShareText(c.bid, c.ask, &r)) << c.bid << ":" << c.ask;
    EXPECT_NEAR(c.share, r, 1e-6) << c.bid << ":" << c.ask;
  }
}

TEST(LadderRules, SavedRecordBothWaysWithEveryBoxItemQuantityZeroAndOldFiles) {
  for (int sel = 0; sel < 6; ++sel) {
    SavedSettings s;
    s.contract = "510050C2701M02500";
    s.covered = sel % 2;
    s.bilateral = 1 - sel % 2;
    s.shortcut = sel > 2;
    s.quantity = 17 + sel;
    s.marketBuy = sel;
    s.marketSell = 5 - sel;
    KR_QuicklyTradeSaveData rec;
    WriteSavedRecord(s, reinterpret_cast<char*>(&rec));
    EXPECT_STREQ("510050C2701M02500", rec.szContract);
    EXPECT_EQ(s.covered, rec.nCovered);
    EXPECT_EQ(s.bilateral, rec.nBilateral);
    EXPECT_EQ(s.quantity, rec.nQuantity);
    EXPECT_EQ(sel, rec.nMarketBuyPrice);
    EXPECT_EQ(5 - sel, rec.nMarketSellPrice);
    EXPECT_EQ(s.shortcut, rec.nShortCut);
    const SavedSettings back = ReadSavedRecord(reinterpret_cast<const char*>(&rec));
    EXPECT_EQ(s.contract, back.contract);
    EXPECT_EQ(sel, SavedSelection(back.marketBuy));
    EXPECT_EQ(5 - sel, SavedSelection(back.marketSell));
    EXPECT_EQ(s.quantity, back.quantity);
    EXPECT_EQ(s.shortcut, back.shortcut);
  }
  // Old files hold 0 ("FOK") or 1 (any other): they come back as FOK and FAK. Values outside keep the box.
  for (int v : {0, 1}) EXPECT_EQ(v, SavedSelection(v));
  for (int v : {-1, 6, 1000}) EXPECT_EQ(-1, SavedSelection(v));
  EXPECT_EQ("1", SavedQuantityText(0));
  EXPECT_EQ("250", SavedQuantityText(250));
  // A contract text is cut to 23 characters and the 24th byte stays its end.
  SavedSettings longer;
  longer.contract = std::string(30, '9');
  char raw[52];
  WriteSavedRecord(longer, raw);
  EXPECT_EQ(std::string(23, '9'), ReadSavedRecord(raw).contract);
  EXPECT_EQ(0, raw[23]);
}

}  // namespace
