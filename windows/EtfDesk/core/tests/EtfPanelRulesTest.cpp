// The panels' rules by table: the unit edit, quick links, the code match, the numeric edit's filter,
// the up-down steps, amount links, price picks, the "可买" figure, price cuts, order checks, the price
// maps of the basket panel and the bars, the figure texts, the flag texts, the layouts and the tab table.
#include <gtest/gtest.h>

#include "KrEtfPanelRules.h"

using namespace etfdesk;

TEST(EtfPanelRules, UnitEdit) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"0", "1"}, {"", "1"}, {"-3", "1"}, {"150", "15"}, {"100", "10"}, {"99", "99"}, {"1", "1"},
                 {"7", "7"}};
    for (const auto& c : cases) EXPECT_EQ(c.out, UnitEditText(c.in)) << c.in;
}

TEST(EtfPanelRules, QuickLinks) {
    // No stored list: twelve empty links, sixteen blank entries.
    std::vector<std::string> list;
    std::vector<std::string> links = QuickLinkTexts(list);
    ASSERT_EQ(12u, links.size());
    for (const std::string& l : links) EXPECT_EQ("", l);
    ASSERT_EQ(16u, list.size());
    for (const std::string& e : list) EXPECT_EQ("  ", e);

    // Three entries: the first three links, the rest empty.
    list = {"510050 ", "159919 ", "510300 "};
    links = QuickLinkTexts(list);
    EXPECT_EQ(19u, list.size());
    EXPECT_EQ("<a>510050</a>", links[0]);
    EXPECT_EQ("<a>159919</a>", links[1]);
    EXPECT_EQ("<a>510300</a>", links[2]);
    for (int i = 3; i < 12; ++i) EXPECT_EQ("", links[size_t(i)]) << i;

    // Fourteen entries: the first twelve, nothing padded.
    list.clear();
    for (int i = 0; i < 14; ++i) list.push_back(QuickEntryOf(std::to_string(510000 + i)));
    links = QuickLinkTexts(list);
    EXPECT_EQ(14u, list.size());
    EXPECT_EQ("<a>510000</a>", links[0]);
    EXPECT_EQ("<a>510011</a>", links[11]);

    EXPECT_EQ("510050", LinkInner("<a>510050</a>", 3, 4));
    EXPECT_EQ("", LinkInner("<a>", 3, 4));
}

TEST(EtfPanelRules, CodeMatch) {
    // Shenzhen items (four blanks) before Shanghai items (two), as the picker holds them.
    const std::vector<std::string> items = {"159919    300ETF", "159510    ETF510050", "510050  50ETF",
                                            "510300  300ETF"};
    const struct {
        const char* code;
        int index;
    } cases[] = {
        {"510050", 2},    // the code part wins over a name holding the digits
        {"510300", 3},    // exact code
        {"300ETF", 0},    // no code: the first item holding it, Shenzhen first
        {"9919", 0},      // no code: contained
        {"600000", -1},   // nowhere
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.index, FindEtfItem(items, c.code)) << c.code;
}

TEST(EtfPanelRules, WholeDigitsWithinTheMaximum) {
    const struct {
        double maximum;
        int digits;
    } cases[] = {
        {9999.99, 4},        // the fee fields: 9999.99 typed whole, 10000 never
        {1000000000.0, 9},   // the price: nine digits, a tenth would pass 1,000,000,000
        {8999999488.0, 9},   // the edit's default
        {100000, 5}, {99999, 5}, {99998, 4}, {9, 1}, {0.5, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.digits, WholeDigitsWithin(c.maximum)) << c.maximum;
    EXPECT_EQ("1.50", NumberText(1.5, 2));
    EXPECT_EQ("3", NumberText(3.2, 0));
}

TEST(EtfPanelRules, QuantityAndPriceSteps) {
    const struct {
        const char* text;
        bool up;
        const char* out;
    } q[] = {{"100", false, "90"}, {"2000000", true, "3000000"}, {"1", false, "1"}, {"0", true, "1"},
             {"0", false, "0"},    {"-5", true, "-5"},           {"200", false, "100"}, {"10", false, "9"},
             {"950", true, "1050"}, {"", true, "1"}};
    for (const auto& c : q) EXPECT_EQ(c.out, QuantityStep(c.text, c.up)) << c.text << (c.up ? " up" : " down");

    const struct {
        const char* text;
        bool etf, up;
        const char* out;
    } p[] = {{"1.234", true, true, "1.235"}, {"1.234", true, false, "1.233"}, {"10.12", false, true, "10.13"},
             {"10.12", false, false, "10.11"}, {"0", false, false, "0.00"}, {"0", true, true, "0.001"}};
    for (const auto& c : p) EXPECT_EQ(c.out, PriceStep(c.text, c.etf, c.up)) << c.text;
}

TEST(EtfPanelRules, AmountLinksAndPricePick) {
    EXPECT_EQ("500000", AmountLinkQuantity("<a>50\xCD\xF2</a>"));      // 50万
    EXPECT_EQ("2000000", AmountLinkQuantity("<a>200\xCD\xF2</a>"));    // 200万
    EXPECT_EQ("50000", AmountLinkQuantity("<a>5\xCD\xF2</a>"));        // 5万

    PickBook book;
    for (int i = 0; i < 10; ++i) {
        book.ask[i] = 12000 + 10 * i;
        book.bid[i] = 11990 - 10 * i;
    }
    book.upper = 12340;
    book.lower = 10100;
    book.last = 12070;
    const struct {
        int kind;
        bool etf;
        const char* out;
    } cases[] = {{1000, true, "1.234"}, {1000, false, "1.23"}, {1001, true, "1.010"}, {1002, true, "1.207"},
                 {0, true, "1.200"},    {9, true, "1.209"},     {10, true, "1.199"},  {19, false, "1.19"},
                 {1003, true, "0.000"}, {20, false, "0.00"},    {-1, true, "0.000"}};
    for (const auto& c : cases) EXPECT_EQ(c.out, PricePickText(book, c.kind, c.etf)) << c.kind;
}

TEST(EtfPanelRules, CanBuyAndCuts) {
    EXPECT_EQ(303030, CanBuyQuantity(1000000.5, 3.3));
    EXPECT_EQ(15000000000LL, CanBuyQuantity(15000000000.0, 1.0));  // ten integer digits kept
    EXPECT_EQ(1234567890123LL, CanBuyQuantity(1234567890123.0, 0));  // no price: by 1
    EXPECT_EQ(0, CanBuyQuantity(0, 3.3));
    EXPECT_EQ(0, CanBuyQuantity(-10, 3.3));

    const struct {
        const char* in;
        bool etf;
        const char* out;
    } cuts[] = {{"1.23456", true, "1.234"}, {"1.23456", false, "1.23"}, {"1.2", true, "1.2"},
                {"12", false, "12"},        {"10.123", false, "10.12"}, {"1.", true, "1."}};
    for (const auto& c : cuts) {
        EXPECT_EQ(c.out, CutPriceDecimals(c.in, c.etf)) << c.in;
        EXPECT_EQ(std::string(c.out) != c.in, TooManyDecimals(c.in, c.etf)) << c.in;
    }
}

TEST(EtfPanelRules, OrderChecks) {
    EXPECT_EQ(kOrderBadBuyQuantity, CheckBuy(150, 1.0));
    EXPECT_EQ(kOrderBadBuyQuantity, CheckBuy(0, 1.0));
    EXPECT_EQ(kOrderBadBuyQuantity, CheckBuy(-100, 1.0));
    EXPECT_EQ(kOrderBadPrice, CheckBuy(200, 0));
    EXPECT_EQ(kOrderOk, CheckBuy(200, 1.0));
    EXPECT_EQ(kOrderOk, CheckSell(150, 1.0));
    EXPECT_EQ(kOrderBadQuantity, CheckSell(0, 1.0));
    EXPECT_EQ(kOrderBadPrice, CheckSell(150, 0.0000005));
    EXPECT_STREQ("\xC2\xF2\xC8\xEB\xCA\xFD\xC1\xBF\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA" "0" "\xC7\xD2\xCE\xAA" "100"
                 "\xB5\xC4\xD5\xFB\xCA\xFD\xB1\xB6",
                 OrderCheckText(kOrderBadBuyQuantity));  // 买入数量必须大于0且为100的整数倍
    EXPECT_STREQ("", OrderCheckText(kOrderOk));
}

TEST(EtfPanelRules, PriceMapsAndSettings) {
    const std::vector<MapEntry>& modes = PriceModeItems();
    ASSERT_EQ(24u, modes.size());
    EXPECT_EQ(0, modes.front().value);
    EXPECT_EQ(2, modes.back().value);
    EXPECT_EQ(3, modes[12].value);
    // The codes 0 to 23 appear once each.
    std::vector<int> seen(24, 0);
    for (const MapEntry& e : modes) ++seen[size_t(e.value)];
    for (int n : seen) EXPECT_EQ(1, n);

    // Every offset from "上浮20" to "下浮20" reaches its own value.
    const int offsets[] = {20, 10, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -10, -20};
    const std::vector<MapEntry>& items = PriceOffsetItems();
    ASSERT_EQ(15u, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        int ticks = 99;
        ASSERT_TRUE(PriceOffsetTicks(items[i].text, ticks));
        EXPECT_EQ(offsets[i], ticks) << i;
    }
    int v = 77;
    EXPECT_FALSE(PriceOffsetTicks("x", v));
    EXPECT_EQ(77, v);

    const std::string autoMode = modes[0].text, ask1 = modes[11].text, none = items[7].text, down2 = items[9].text,
                      last = modes[12].text, up5 = items[2].text;
    for (int kind = 0; kind < 4; ++kind) {
        int out[2] = {9, 9};
        ASSERT_TRUE(PriceSettingOf(kind, autoMode, none, autoMode, none, out));
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(0, out[1]);
    }
    int out[2] = {9, 9};
    PriceSettingOf(0, ask1, down2, last, up5, out);
    EXPECT_EQ(13, out[0]);
    EXPECT_EQ(-2, out[1]);
    PriceSettingOf(1, ask1, down2, last, up5, out);
    EXPECT_EQ(13, out[0]);
    PriceSettingOf(3, ask1, down2, last, up5, out);
    EXPECT_EQ(3, out[0]);
    EXPECT_EQ(5, out[1]);
    int untouched[2] = {41, 42};
    EXPECT_FALSE(PriceSettingOf(4, ask1, down2, last, up5, untouched));
    EXPECT_EQ(41, untouched[0]);
    EXPECT_EQ(42, untouched[1]);
}

TEST(EtfPanelRules, FigureAndFlagTexts) {
    EXPECT_EQ("123.46\xCD\xF2", AmountWanText(1234567.0));  // 123.46万
    EXPECT_EQ("0.00\xCD\xF2", AmountWanText(0));
    EXPECT_EQ("1.2346", Price4Text(1.23456));
    EXPECT_EQ("-3.50", Figure2Text(-3.5));
    EXPECT_EQ("42", CountText(42));
    const struct {
        char flag;
        const char* text;
    } flags[] = {{'0', "\xBD\xFB\xD6\xB9"}, {'1', "\xD4\xCA\xD0\xED"}, {'2', "\xB1\xD8\xD0\xEB"},
                 {'4', "\xB1\xD8\xD0\xEB"}, {'3', "\xCD\xCB\xB2\xB9"}, {'5', "\xCD\xCB\xB2\xB9"},
                 {'6', ""},                 {0, ""}};
    for (const auto& f : flags) EXPECT_EQ(f.text, SubstitutionFlagText(f.flag)) << int(f.flag);
}

TEST(EtfPanelRules, DetailViewLayout) {
    EXPECT_FALSE(DetailViewLayout(800, 180).move);
    EXPECT_FALSE(DetailViewLayout(800, 100).move);
    DetailLayout d = DetailViewLayout(800, 181);
    EXPECT_TRUE(d.move);
    EXPECT_EQ(0, d.panelX);
    EXPECT_EQ(91, d.panelY);
    d = DetailViewLayout(1200, 400);
    EXPECT_EQ(120, d.panelX);
    EXPECT_EQ(310, d.panelY);
    EXPECT_EQ((Box{0, 0, 1200, 310}), d.grid);
    EXPECT_EQ(0, DetailViewLayout(900, 400).panelX);
    EXPECT_EQ(1080, d.panelWidth) << "what the view shows of the panel";
    EXPECT_EQ(90, d.panelHeight);
    // The panel's controls reach 1086 pixels (a larger font than the template's): at a view 1113 wide (a
    // 1366 screen) it moves left so that its last button ends inside the view, never past the view's left.
    const struct {
        int cx, content, x;
    } fits[] = {{1113, 1086, 27}, {1113, 900, 76}, {1200, 1086, 114}, {1600, 1086, 320}, {1000, 1086, 0},
                {1113, 0, 76}};
    for (const auto& f : fits) {
        const DetailLayout at = DetailViewLayout(f.cx, 400, f.content);
        EXPECT_EQ(f.x, at.panelX) << f.cx << " wide, controls " << f.content;
        EXPECT_EQ(f.cx - f.x, at.panelWidth) << f.cx;
        if (f.content && f.cx >= f.content) EXPECT_LE(at.panelX + f.content, f.cx) << f.cx;
    }
}

TEST(EtfPanelRules, QueryWindowLayoutAndTabs) {
    // Client 1000 by 400, strip 25 high: top 25, bottom 395, x0 4, w 740, half 500.
    const QueryLayout q = QueryWindowLayout(0, 0, 1000, 400, 25);
    ASSERT_TRUE(q.valid);
    EXPECT_EQ((Box{0, 0, 1000, 400}), q.tab);
    EXPECT_EQ((Box{4, 25, 759, 395}), q.entrust);
    EXPECT_EQ(q.entrust, q.transaction);
    EXPECT_EQ(q.entrust, q.log);
    EXPECT_EQ((Box{54, 30, 744, 50}), q.funds);
    EXPECT_EQ((Box{4, 46, 759, 396}), q.position);
    EXPECT_EQ(21, q.position.top - q.entrust.top);
    EXPECT_EQ((Box{4, 25, 369, 370}), q.sGrid);
    EXPECT_EQ((Box{4, 370, 369, 398}), q.barS);
    EXPECT_EQ((Box{387, 25, 760, 370}), q.eGrid);
    EXPECT_EQ((Box{387, 370, 760, 398}), q.barE);
    EXPECT_EQ((Box{760, 25, 1000, 395}), q.panel);
    // Bars whose controls reach 31 pixels (a larger font): 31 high on the same bottom edge, the grids 3 shorter.
    const QueryLayout tall = QueryWindowLayout(0, 0, 1000, 400, 25, 31);
    EXPECT_EQ((Box{4, 367, 369, 398}), tall.barS);
    EXPECT_EQ((Box{387, 367, 760, 398}), tall.barE);
    EXPECT_EQ((Box{4, 25, 369, 367}), tall.sGrid);
    EXPECT_EQ((Box{387, 25, 760, 367}), tall.eGrid);
    EXPECT_EQ(q.barS, QueryWindowLayout(0, 0, 1000, 400, 25, 20).barS) << "never lower than 28";
    // Too narrow: sizes stop at zero.
    const QueryLayout n = QueryWindowLayout(0, 0, 100, 60, 25);
    EXPECT_EQ(n.sGrid.left, n.sGrid.right);
    EXPECT_FALSE(QueryWindowLayout(0, 0, 0, 0, 25).valid);

    const struct {
        int tab;
        unsigned parts;
    } tabs[] = {{0, kQpSGrid | kQpEGrid | kQpBarS | kQpBarE | kQpPanel},
                {1, kQpEntrust | kQpPanel},
                {2, kQpTransaction | kQpPanel},
                {3, kQpPosition | kQpFunds | kQpPanel},
                {4, kQpLog | kQpPanel},
                {5, kQpPanel},
                {-1, kQpPanel}};
    for (const auto& t : tabs) EXPECT_EQ(t.parts, QueryTabParts(t.tab)) << t.tab;
}

// The numeric edit's maximum, read digit by digit.
TEST(EtfPanelRules, NumbersWithinTheMaximum) {
    const struct {
        const char* text;
        bool within;
    } cases[] = {{"999999999", true}, {"1000000000", true}, {"1000000000.5", false}, {"1000000001", false},
                 {"0.001", true},     {"", true},           {"12345678901234567890", false}};
    for (const auto& c : cases) EXPECT_EQ(c.within, NumberWithin(c.text, 1000000000.0)) << c.text;
}
