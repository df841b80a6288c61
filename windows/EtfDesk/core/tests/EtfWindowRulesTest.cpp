// The arbitrage window's rules: code texts inside and outside their lists, the grids' time, date, price
// and funds formats, each confirmation byte for byte, the single order's price value, the main window's
// layout, the sort directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KrEtfSettingRules.h"
#include "KrEtfWindowRules.h"
#include "KrEtfPanelRules.h"

using namespace etfdesk;

TEST(EtfWindowRules, CodeTextsInAndOutsideTheirLists) {
    // A trade type outside the list shows its number, so the trader still sees that a 7 came in
    // rather than a blank cell.
    const struct {
        int value;
        const char* text;
    } types[] = {{1, "买入"}, {2, "卖出"}, {3, "ETF申购"}, {4, "ETF赎回"}, {5, "跨市ETF申购"}, {7, "7"}, {0, "0"}, {-3, "-3"}};
    for (const auto& c : types) EXPECT_EQ(c.text, TradeTypeText(c.value)) << c.value;
    // An unlisted order status shows its own character and the zero character shows nothing.
    // Letters are matched by case: 'a' has a text, 'A' does not.
    const struct {
        char value;
        const char* text;
    } orders[] = {{'0', "未报"},   {'1', "正报"},     {'2', "已报"}, {'3', "已报待撤"}, {'4', "部成待撤"},
                  {'5', "部撤"},   {'6', "已撤"},     {'7', "部成"}, {'8', "已成"},     {'9', "废单"},
                  {'a', "待报"},   {'b', "场内拒绝"}, {'c', "c"},    {'A', "A"},        {'\0', ""}};
    // The failure message prints the status as a number, since the zero character would be
    // invisible there.
    for (const auto& c : orders) EXPECT_EQ(c.text, OrderStatusText(c.value)) << int(c.value);
    // Unlisted fill states give an empty text, unlike order states, which fall back to the
    // character.
    const struct {
        char value;
        const char* text;
    } fills[] = {{'0', "普通成交"}, {'1', "撤单成交"}, {'2', "废单成交"}, {'3', ""}, {'a', ""}};
    for (const auto& c : fills) EXPECT_EQ(c.text, FillStatusText(c.value)) << c.value;
    // The array index is the market number in its 1-based form, so 0 and the values from 7 up must
    // come out empty.
    const char* const markets[] = {"", "深A", "沪A", "深B", "沪B", "特转A", "特转B", "", "", ""};
    for (int m = 0; m <= 9; ++m) EXPECT_EQ(markets[m], MarketText(m)) << m;
    EXPECT_EQ("", MarketText(-1));
    const char* const limits[] = {"", "涨停", "跌停", "停牌", ""};
    for (int s = 0; s <= 4; ++s) EXPECT_EQ(limits[s], LimitStatusText(s)) << s;
    EXPECT_EQ("", LimitStatusText(-1));
}

TEST(EtfWindowRules, TimeDatePriceAndFundsFormats) {
    // A time that lacks a digit gets one zero in front and is then cut in pairs, without padding
    // to six digits: 1500 becomes 01500 and so 01:50:0. The two formats differ at 0, where the
    // cancellable grid shows a full 00:00:00.
    const struct {
        int32_t t;
        const char* grid;
        const char* cancellable;
    } times[] = {{93015, "09:30:15", "09:30:15"}, {145959, "14:59:59", "14:59:59"}, {0, "00::", "00:00:00"},
                 {5, "05::", "05::"},            {1500, "01:50:0", "01:50:0"}};
    for (const auto& c : times) {
        EXPECT_EQ(c.grid, TradeTimeText(c.t)) << c.t;
        EXPECT_EQ(c.cancellable, CancellableTimeText(c.t)) << c.t;
    }
    EXPECT_EQ("2025-05-01", TradeDateText(20250501));
    // The date is cut by position as well, so a missing date keeps its two dashes instead of
    // turning into an empty text.
    EXPECT_EQ("0--", TradeDateText(0));
    // Stored prices count ten-thousandths: 123450 is 12.345, and the second argument sets how many
    // decimals are shown.
    EXPECT_EQ("12.345", TradePriceText(123450, 3));
    EXPECT_EQ("12.3450", TradePriceText(123450, 4));
    EXPECT_EQ("0.000", TradePriceText(0, 3));
    EXPECT_EQ("15000000000.000", TradePriceText(150000000000000LL, 3)) << "beyond 32 bits";
    // The available funds whole, beyond 32 bits, cut toward zero.
    EXPECT_EQ("可用资金：15000000000   市值：1234.57   总资产：99.00",
              FundsLabelText(15000000000.75, 1234.565001, 99.0));
    EXPECT_EQ("可用资金：0   市值：0.00   总资产：0.00", FundsLabelText(0, 0, 0));
    // Cutting toward zero turns -12.9 into -12, where rounding down would give -13.
    EXPECT_EQ(0u, FundsLabelText(-12.9, 0, 0).find("可用资金：-12   "));
}

TEST(EtfWindowRules, ConfirmationsByteForByte) {
    // Six blanks indent the text lines of the box; the expected strings repeat them so that a
    // change in spacing fails.
    const std::string six(6, ' ');
    // The title repeats the heading of the first line. Colour kind 1 goes with buying and
    // creation, 0 with selling and redemption.
    const struct {
        int kind;
        const char* head;
        const char* count;
        const char* title;
        int colour;
    } baskets[] = {{0, "买入篮子", "买入数量", "买入篮子", 1},
                   {1, "申购ETF", "申购ETF数量", "申购ETF", 1},
                   {2, "卖出篮子", "卖出数量", "卖出篮子", 0},
                   {3, "赎回股票", "赎回股票数量", "赎回股票", 0}};
    for (const auto& c : baskets) {
        OrderConfirmation k;
        ASSERT_TRUE(BasketConfirmation(c.kind, "510050", 3, k));
        EXPECT_EQ("\r\n" + six + c.head + "：510050\r\n" + six + c.count + "：3\r\n\r\n" + six + "确定是否下单?", k.text);
        EXPECT_EQ(c.title, k.title);
        EXPECT_EQ(c.colour, k.colourKind);
    }
    OrderConfirmation k;
    // Kinds outside 0 to 3 return false, so the caller must not show the confirmation object,
    // which may hold an earlier text.
    EXPECT_FALSE(BasketConfirmation(4, "510050", 1, k));
    EXPECT_FALSE(BasketConfirmation(-1, "510050", 1, k));

    // A basket's confirmation names its constituent orders: all of a few, the first four of many and their number.
    std::vector<OrderItem> orders;
    // Six sells with rising codes, quantities and prices: the first is 100 of 600000 at 102300,
    // shown as 10.230, and each next price is 0.001 higher. Tests below take the first one, two or
    // five of them.
    for (int i = 0; i < 6; ++i)
        orders.push_back(MakeOrderItem(("60000" + std::to_string(i)).c_str(), 1, 100 * (i + 1), 102300 + 10 * i, kDirSell));
    const std::string head = "\r\n" + six + "卖出篮子：510050\r\n" + six + "卖出数量：2\r\n";
    const std::string question = "\r\n\r\n" + six + "确定是否下单?";
    ASSERT_TRUE(BasketConfirmation(2, "510050", 2, std::vector<OrderItem>(orders.begin(), orders.begin() + 2), k));
    EXPECT_EQ(head + six + "成分股委托：2只\r\n" + six + "600000  卖出100股  10.230元\r\n" + six +
                  "600001  卖出200股  10.231元" + question,
              k.text);
    // Five orders are still listed whole. Shortening starts at six, where four are named and a
    // closing line gives the total.
    ASSERT_TRUE(BasketConfirmation(2, "510050", 2, std::vector<OrderItem>(orders.begin(), orders.begin() + 5), k));
    EXPECT_NE(std::string::npos, k.text.find("600004  卖出500股  10.234元" + question)) << "five shown whole";
    ASSERT_TRUE(BasketConfirmation(2, "510050", 2, orders, k));
    EXPECT_EQ(head + six + "成分股委托：6只\r\n" + six + "600000  卖出100股  10.230元\r\n" + six +
                  "600001  卖出200股  10.231元\r\n" + six + "600002  卖出300股  10.232元\r\n" + six +
                  "600003  卖出400股  10.233元\r\n" + six + "……等6只" + question,
              k.text);
    EXPECT_EQ("卖出篮子", k.title);
    // Creation and redemption keep their two lines.
    ASSERT_TRUE(BasketConfirmation(1, "510050", 3, orders, k));
    EXPECT_EQ("\r\n" + six + "申购ETF：510050\r\n" + six + "申购ETF数量：3" + question, k.text);
    // Constituents without a price: named before the question, or in a box.
    ASSERT_TRUE(BasketConfirmation(2, "510050", 2, std::vector<OrderItem>(orders.begin(), orders.begin() + 1), k));
    // The line goes in ahead of the question, so the question stays last in the box.
    AddUnpricedLine({"600036", "600519"}, k);
    EXPECT_EQ(head + six + "成分股委托：1只\r\n" + six + "600000  卖出100股  10.230元\r\n" + six +
                  "没有行情, 不下单：600036、600519" + question,
              k.text);
    const std::string before = k.text;
    // An empty list must leave the text unchanged, so callers may pass their list without checking
    // it first.
    AddUnpricedLine({}, k);
    EXPECT_EQ(before, k.text);
    EXPECT_EQ("ETF 510050 的成分股 600036 没有行情, 未下单", UnpricedText("510050", {"600036"}));
    // Six codes are cut to the first five plus the total, a different limit from the order list in
    // the confirmation, which names four.
    EXPECT_EQ("ETF 159919 的成分股 1、2、3、4、5等6只 没有行情, 未下单", UnpricedText("159919", {"1", "2", "3", "4", "5", "6"}));
    // Rows whose answers will not come.
    EXPECT_EQ("买入篮子 510050 有2只委托未收到应答,请在当日委托中查询: 600000、600036",
              LostRowsText("买入篮子 510050", false, {"600000", "600036"}));
    // The flag switches the wording from orders to cancellations, including the counting word.
    EXPECT_EQ("追单 有1笔撤单未收到应答,请在当日委托中查询: 合同号 K123", LostRowsText("追单", true, {"K123"}));
    // What did not leave.
    EXPECT_EQ("买入篮子 510050 未下单: 交易服务器未连接", OrderUnsentText(0, "510050", 2, 2, "交易服务器未连接"));
    EXPECT_EQ("卖出篮子 510050 有1只成分股未下单: 该市场没有股东账号", OrderUnsentText(2, "510050", 2, 1, "该市场没有股东账号"));
    EXPECT_EQ("申购ETF 510050 未下单: 交易服务器未就绪", OrderUnsentText(1, "510050", 1, 1, "交易服务器未就绪"));
    EXPECT_EQ("单笔下单(买入) 600000 未下单: 交易服务器未就绪", OrderUnsentText(4, "600000", 1, 1, "交易服务器未就绪"));
    EXPECT_EQ("单笔下单(卖出) 600000 未下单: 交易服务器未就绪", OrderUnsentText(5, "600000", 1, 1, "交易服务器未就绪"));

    ASSERT_TRUE(SingleConfirmation(4, false, "600000", "浦发银行", 1000, k));
    EXPECT_EQ("\r\n" + six + "证券代码：600000  浦发银行\r\n" + six + "证券数量：1000\r\n\r\n" + six + "确定是否下单?", k.text);
    EXPECT_EQ("单笔下单(买入)", k.title);
    EXPECT_EQ(1, k.colourKind);
    ASSERT_TRUE(SingleConfirmation(5, false, "600000", "浦发银行", 200, k));
    EXPECT_EQ("\r\n" + six + "证券代码：600000  浦发银行\r\n" + six + "证券数量：200\r\n\r\n" + six + "确定是否下单?", k.text);
    EXPECT_EQ("单笔下单(卖出)", k.title);
    EXPECT_EQ(0, k.colourKind);
    // The paired form uses kind 4 with the flag set. It lists a buy and a sell quantity and has
    // its own title and colour kind. The two blanks after the sell quantity and the missing empty
    // line before the question are part of the expected text.
    ASSERT_TRUE(SingleConfirmation(4, true, "510050", "50ETF", 300, k));
    EXPECT_EQ("\r\n" + six + "证券代码：510050  50ETF\r\n" + six + "买入数量：300\r\n" + six + "卖出数量：300  \r\n" + six +
                  "确定是否下单?",
              k.text);
    EXPECT_EQ("对倒", k.title);
    EXPECT_EQ(2, k.colourKind);
    // Kind 3 belongs to the baskets, so the single-order builder refuses it.
    EXPECT_FALSE(SingleConfirmation(3, false, "600000", "x", 1, k));

    EXPECT_EQ(0x0081DDAEu, ConfirmationColour(0));
    EXPECT_EQ(0x00ADCDF9u, ConfirmationColour(1));
    // Kind 2 and the unlisted -7 give the same colour, so an unknown kind still gets a usable one.
    EXPECT_EQ(0x0080B3CDu, ConfirmationColour(2));
    EXPECT_EQ(0x0080B3CDu, ConfirmationColour(-7));
    // Maps kinds 0 to 5 to trade types by index: the basket buy is 2 and the basket sell 3,
    // creation 4 and redemption 5, the single buy 0 and the single sell 1. Other kinds give -1.
    const int types[] = {2, 4, 3, 5, 0, 1};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(types[kind], OrderTradeType(kind)) << kind;
    EXPECT_EQ(-1, OrderTradeType(6));
    EXPECT_EQ(-1, OrderTradeType(102));
    // Buy and sell baskets share switch 0, creation and redemption share switch 1. Single orders
    // have no stored switch and give -1.
    const int switches[] = {0, 1, 0, 1, -1, -1};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(switches[kind], ConfirmationSwitch(kind)) << kind;
}

TEST(EtfWindowRules, SinglePriceIsCutAfterTheBinaryError) {
    // The price is scaled by 10000 and cut, not rounded: 1.00019 becomes 10001. A binary product a
    // hair below a whole number must not lose a unit, so 0.29 gives 2900. Results that are not
    // positive or don't fit 32 bits give 0; 214748.3647 is the last that fits.
    const struct {
        double price;
        int32_t value;
    } cases[] = {{2.5, 25000},   {0.29, 2900},     {12.345, 123450}, {1.00019, 10001}, {0.00009, 0},
                 {0, 0},         {-1.5, 0},        {214748.3647, 2147483647},  {214748.3648, 0}, {1e300, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.value, SinglePriceValue(c.price)) << c.price;
    // NaN needs its own check because comparisons such as less-than are false for it, so range
    // tests written as rejections would let it through.
    EXPECT_EQ(0, SinglePriceValue(std::nan("")));
}

TEST(EtfWindowRules, MainWindowLayout) {
    // The quote board grows by a quarter of the spare height above 50 pixels.
    const struct {
        int B, y, h;
    } boards[] = {{700, 263, 392}, {662, 241, 370}, {663, 253, 382}, {666, 254, 383}, {667, 254, 383}, {400, 241, 370}};
    for (const auto& c : boards) {
        const MainLayout m = MainWindowLayout(0, 0, 1000, c.B);
        EXPECT_EQ(c.y, m.board.y) << c.B;
        EXPECT_EQ(c.h, m.board.height) << c.B;
        EXPECT_EQ(799, m.board.x);
        EXPECT_EQ(197, m.board.width);
    }
    // The parts must meet without overlap: the frame ends at 799 where the panel starts, and at
    // height 679 where the status line begins. The board is 3 pixels narrower than its column of
    // 200.
    const MainLayout m = MainWindowLayout(0, 0, 1000, 700);
    EXPECT_EQ(1, m.frame.x);
    EXPECT_EQ(1, m.frame.y);
    EXPECT_EQ(798, m.frame.width);
    EXPECT_EQ(678, m.frame.height);
    EXPECT_EQ(51, m.status.x);
    EXPECT_EQ(679, m.status.y);
    EXPECT_EQ(748, m.status.width);
    EXPECT_EQ(20, m.status.height);
    EXPECT_EQ(799, m.panel.x);
    EXPECT_EQ(1, m.panel.y);
    EXPECT_EQ(200, m.panel.width);
    EXPECT_EQ(240, m.panel.height);

    // A panel taller and wider than 200 x 240: the column and the board make room for it.
    const MainLayout big = MainWindowLayout(0, 0, 1600, 1000, RightColumnWidth(260), SelectPanelHeight(300));
    EXPECT_EQ(1339, big.panel.x);
    EXPECT_EQ(260, big.panel.width);
    EXPECT_EQ(300, big.panel.height);
    EXPECT_EQ(1338, big.frame.width);
    // The same quarter rule with the taller panel: (999 - 1 - 670) / 4 = 82, so the board starts
    // at 383 and is 452 high.
    const int q = ((1000 - 1) - 1 - (300 + 370)) / 4;
    EXPECT_EQ(301 + q, big.board.y) << "below the panel";
    EXPECT_EQ(370 + q, big.board.height);
    EXPECT_EQ(257, big.board.width);
    EXPECT_LE(big.board.y + big.board.height, 1000);
    // Never narrower or lower than the column's own measures.
    EXPECT_EQ(200, RightColumnWidth(150));
    EXPECT_EQ(240, SelectPanelHeight(0));

    // At the least client, for the usual column and a larger one: the board ends inside the client, the status
    // text stops where the column starts, and the views keep their least width.
    for (const auto& wh : {std::make_pair(200, 240), std::make_pair(260, 300)}) {
        // The least client size depends on the column's width and the panel's height, so both must
        // be the values that are later passed to the layout.
        const int R = MainLeastClientWidth(wh.first), B = MainLeastClientHeight(wh.second);
        const MainLayout least = MainWindowLayout(0, 0, R, B, wh.first, wh.second);
        EXPECT_LE(least.board.y + least.board.height, B - 1) << wh.first;
        EXPECT_EQ(least.panel.x, least.status.x + least.status.width) << wh.first;
        EXPECT_EQ(kLeastViewsWidth, least.frame.width) << wh.first;
        EXPECT_GT(least.frame.height, 0) << wh.first;
    }
    // Views that must show a basket panel's controls 1086 pixels wide are at least that wide.
    const MainLayout wide = MainWindowLayout(0, 0, MainLeastClientWidth(243, 1086), 700, 243, 268);
    EXPECT_EQ(1086, wide.frame.width);
    // The second argument can raise the least width of the views but not lower it, so 300 changes
    // nothing.
    EXPECT_EQ(MainLeastClientWidth(200), MainLeastClientWidth(200, 300)) << "never below the views' own least";
}

TEST(EtfWindowRules, SortDirectionsByGridAndColumn) {
    // Direction depends on the grid as well as the column: the time column sorts descending in the
    // fills and the log but ascending in the orders and the cancellable grid when the flag is set.
    const struct {
        int grid;
        const char* column;
        bool downWhenSet;
    } cases[] = {
        {kGridFills, "时间", true},          {kGridFills, "成交数量", true},      {kGridFills, "证券名称", false},
        {kGridFills, "成交状态", true},      {kGridOrders, "委托状态", false},    {kGridOrders, "成交均价", false},
        {kGridOrders, "市场", false},        {kGridOrders, "时间", false},        {kGridOrders, "证券名称", false},
        {kGridOrders, "委托数量", true},     {kGridOrders, "合同号", true},       {kGridPositions, "证券名称", false},
        {kGridPositions, "持股数量", true},  {kGridPositions, "股东代码", true},  {kGridCancellable, "时间", false},
        {kGridCancellable, "合同号", false}, {kGridLog, "时间", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.downWhenSet, SortDescending(c.grid, c.column, true)) << c.grid << " " << c.column;
        // Clearing the flag must reverse the direction for the same column, which is how a second
        // click could turn the order round.
        EXPECT_EQ(!c.downWhenSet, SortDescending(c.grid, c.column, false)) << c.grid << " " << c.column;
    }
}

// Stored switch arrays of 0, 3, 5 and 7 entries (all on): which basket kinds ask first, whether order
// answers show a box and which lists keep only this client's rows; entries beyond the array are off.
TEST(EtfWindowRules, WhatSwitchArraysOfEachLengthTurnOn) {
    // The lengths show where each switch sits: the answer box within the first three entries, the
    // cancellable and order lists within the next two, the fills and the unit reset within the
    // last two.
    const struct {
        size_t length;
        bool basketAsks, creationAsks, answerBox, ownCancellable, ownOrders, ownFills, unitReset;
    } cases[] = {{0, false, false, false, false, false, false, false},
                 {3, true, true, true, false, false, false, false},
                 {5, true, true, true, true, true, false, false},
                 {7, true, true, true, true, true, true, true}};
    for (const auto& c : cases) {
        // Stored values are all 1, so a switch that reads as off here is off because the array is
        // too short.
        const std::vector<int> stored(c.length, 1);
        EXPECT_EQ(c.basketAsks, SwitchOn(stored, ConfirmationSwitch(0))) << c.length;
        EXPECT_EQ(c.basketAsks, SwitchOn(stored, ConfirmationSwitch(2))) << c.length;
        EXPECT_EQ(c.creationAsks, SwitchOn(stored, ConfirmationSwitch(1))) << c.length;
        EXPECT_EQ(c.creationAsks, SwitchOn(stored, ConfirmationSwitch(3))) << c.length;
        // The switch number is -1 for a single order, and SwitchOn must treat a negative index as
        // off instead of reading before the array.
        EXPECT_FALSE(SwitchOn(stored, ConfirmationSwitch(4))) << "single orders ask by their panel's box";
        EXPECT_EQ(c.answerBox, SwitchOn(stored, kSwitchAnswerBox)) << c.length;
        EXPECT_EQ(c.ownCancellable, SwitchOn(stored, kSwitchOwnCancellable)) << c.length;
        EXPECT_EQ(c.ownOrders, SwitchOn(stored, kSwitchOwnOrders)) << c.length;
        EXPECT_EQ(c.ownFills, SwitchOn(stored, kSwitchOwnFills)) << c.length;
        EXPECT_EQ(c.unitReset, SwitchOn(stored, kSwitchUnitReset)) << c.length;
    }
}

// A single order is read once from the panel's texts: quantities as whole digits only, prices exactly at the
// security's decimals; anything else is refused with the text the trader sees, never read as another number.
TEST(EtfWindowRules, SingleOrdersAreReadWholeOrRefused) {
    // Grouping commas are accepted in quantities when correctly placed, but not in prices. A buy
    // must be a multiple of 100. A stock price may have two decimals and an ETF price three, so
    // 9.775 is refused for one and read as 97750 for the other. Ten digits are refused even where
    // the number would fit an int.
    const struct {
        int kind;
        const char* price;
        const char* quantity;
        bool etf;
        int wantQuantity, wantPrice;
        std::string refusal;
    } cases[] = {
        {5, "9.50", "1000", false, 1000, 95000, ""},
        {5, "9.5", "1,000", false, 1000, 95000, ""},  // the stock windows' own grouping
        {5, "9.5", "1,00", false, 0, 0, "证券数量[1,00]不是整数,请重新输入"},
        {5, "9.5", "1.5", false, 0, 0, "证券数量[1.5]不是整数,请重新输入"},
        {5, "9.5", "-1", false, 0, 0, "证券数量[-1]不是整数,请重新输入"},
        {5, "9.5", "1000000000", false, 0, 0, "证券数量[1000000000]不是整数,请重新输入"},
        {5, "9.5", "", false, 0, 0, OrderCheckText(kOrderBadQuantity)},
        {4, "9.5", "150", false, 0, 0, OrderCheckText(kOrderBadBuyQuantity)},
        {4, "0.23456", "100", true, 0, 0, "ETF价格不得超过3位小数"},
        {4, "9.775", "100", false, 0, 0, "个股价格不得超过2位小数"},
        {4, "9.775", "100", true, 100, 97750, ""},
        {4, "1,000", "100", false, 0, 0, OrderCheckText(kOrderBadPrice)},
        {4, "-1", "100", false, 0, 0, OrderCheckText(kOrderBadPrice)},
        {4, "0", "100", false, 0, 0, OrderCheckText(kOrderBadPrice)},
        {4, "", "100", false, 0, 0, OrderCheckText(kOrderBadPrice)},
    };
    for (const auto& c : cases) {
        const SingleOrder o = SingleOrderOf(c.kind, c.price, c.quantity, c.etf);
        const std::string what = std::string(c.price) + " x " + c.quantity;
        EXPECT_EQ(c.refusal, o.refusal) << what;
        // Quantity, price and side are compared only for an accepted order; a refused one must not
        // be used for its numbers.
        if (o.refusal.empty()) {
            EXPECT_EQ(c.wantQuantity, o.quantity) << what;
            EXPECT_EQ(c.wantPrice, o.price) << what;
            // The side is 0 for kind 4, the buy, and 1 for the sell.
            EXPECT_EQ(c.kind == 4 ? 0 : 1, o.side) << what;
        }
    }
    // The confirmation shows the price at the security's decimals after the quantity.
    const std::string six(6, ' ');
    OrderConfirmation k;
    // The order read from the texts is passed on as a whole, so the box shows the values that were
    // parsed: 9.5 typed for a stock appears as 9.50.
    ASSERT_TRUE(SingleConfirmation(5, false, "600000", "浦发银行", SingleOrderOf(5, "9.5", "1000", false), k));
    EXPECT_EQ("\r\n" + six + "证券代码：600000  浦发银行\r\n" + six + "证券数量：1000\r\n" + six + "委托价格：9.50\r\n\r\n" + six +
                  "确定是否下单?",
              k.text);
    // In the paired form the price follows both quantities, with three decimals for an ETF, so 2.5
    // is shown as 2.500.
    ASSERT_TRUE(SingleConfirmation(4, true, "510050", "50ETF", SingleOrderOf(4, "2.5", "300", true), k));
    EXPECT_EQ("\r\n" + six + "证券代码：510050  50ETF\r\n" + six + "买入数量：300\r\n" + six + "卖出数量：300  \r\n" + six +
                  "委托价格：2.500\r\n" + six + "确定是否下单?",
              k.text);
}
