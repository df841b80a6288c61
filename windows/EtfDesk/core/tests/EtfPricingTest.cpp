/*
 * Order books built in memory drive the pricing, valuation and basket row rules, and the results
 * are compared with figures worked out by hand. Prices are integers of 10000 to the yuan, while
 * the valuation sums and cash figures are in yuan. A snapshot index hands back pointers into the
 * vectors it was built from, so those vectors must stay alive and be indexed again after they
 * change. The valuation tests share one fixture basket, and the row tests take their holdings from
 * a small stub. The last two tests check the fee text and the byte offsets of a market request
 * head.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KrEtfPricing.h"

using namespace etfdesk;

namespace {

// Keeps each line with its level so that tests can count and compare them. Debug lines are
// declined through Wants unless debug is set, so a test that expects them must switch it on before
// the call.
struct Lines : PriceLog {
    bool debug = false;
    std::vector<std::pair<int, std::string>> lines;
    bool Wants(int level) const override { return debug || level != kLevelDebug; }
    void Line(int level, const std::string& text) override { lines.emplace_back(level, text); }
    int Count(int level) const {
        int n = 0;
        for (const auto& l : lines) n += l.first == level;
        return n;
    }
};

// Levels lie 100 apart (0.01 yuan) and hold 100, 200 up to 1000 shares, 5500 a side in all. A
// first price of 0 empties that whole side, volumes included. The previous close is 99000 unless a
// test changes it, so a result of 99000 usually means that the last fall-back was reached.
Snapshot Book(const char* code, int last, int askPrice1, int bidPrice1, int decimals = 3) {
    Snapshot s;
    // Both limits stay 0 from here, which the pricing reads as no limit.
    std::memset(&s, 0, sizeof s);
    // strncpy fills the rest of the field with zeros; a code as long as the field would leave no
    // terminator.
    std::strncpy(s.szCode, code, sizeof s.szCode);
    s.nDecimals = decimals;
    s.nPreClose = 99000;
    s.nLastPrice = last;
    for (int i = 0; i < 10; ++i) {
        s.nAskPrice[i] = askPrice1 ? askPrice1 + 100 * i : 0;
        s.nBidPrice[i] = bidPrice1 ? bidPrice1 - 100 * i : 0;
        s.nAskVolume[i] = askPrice1 ? 100 * (i + 1) : 0;
        s.nBidVolume[i] = bidPrice1 ? 100 * (i + 1) : 0;
    }
    return s;
}

// Side 2 prices from the asks and side 3 from the bids. The ticks are whole steps whose size
// depends on the snapshot's decimals: 10 at three decimals, 100 at two.
PriceParam Ask(int side, int quantity, int mode, int ticks = 0) {
    PriceParam p;
    p.nSide = side;
    p.nQuantity = quantity;
    p.nPrice = mode;
    p.nTicks = ticks;
    return p;
}

}  // namespace

// One table over books built here: levels, modes, ticks, fall-backs and the limits.
TEST(EtfPricing, GetPriceTable) {
    const Snapshot plain = Book("600000", 100000, 100100, 99900);  // asks 100, 200, 300 ...; no limits
    Snapshot limited = plain;
    limited.nUpperLimit = 110000;
    limited.nLowerLimit = 90000;
    Snapshot twoDecimals = plain;
    twoDecimals.nDecimals = 2;
    Snapshot noAsk1 = plain;
    noAsk1.nAskPrice[0] = 0;
    Snapshot nothing = noAsk1;
    nothing.nLastPrice = 0;
    Snapshot tightUpper = plain;
    tightUpper.nUpperLimit = 100110;
    Snapshot tightLower = plain;
    tightLower.nLowerLimit = 99950;
    Snapshot hugeUpper = plain;  // above every signed price: compared unsigned it never lowers
    // Stored in the signed field this is -268435456, so a signed comparison would pull every price
    // down to it.
    hugeUpper.nUpperLimit = int32_t(0xF0000000u);
    Snapshot upperOnly = plain;
    upperOnly.nUpperLimit = 100050;
    // In mode 0 a level is taken only when the volume up to it is greater than the quantity. The
    // sums run 100, 300, 600, so 99 shares stay at level 1, exactly 100 move on to level 2 and 350
    // reach level 3. When the book runs out, level 10 stands. Ticks are added before the limits
    // are applied: 100100 plus 20 ticks is 100300, which an upper limit of 100110 then lowers.
    struct Case {
        const char* what;
        const Snapshot* s;
        PriceParam p;
        uint32_t want;
    } cases[] = {
        {"buy 100 passes level 1's 100", &plain, Ask(2, 100, kPriceAuto), 100200},
        {"buy 99 stays at level 1", &plain, Ask(2, 99, kPriceAuto), 100100},
        {"buy 350 reaches level 3", &plain, Ask(2, 350, kPriceAuto), 100300},
        {"buy of all ten levels takes level 10", &plain, Ask(2, 5500, kPriceAuto), 101000},
        {"buy beyond the book takes level 10", &plain, Ask(2, 1000000, kPriceAuto), 101000},
        {"side 3 walks the bids", &plain, Ask(3, 100, kPriceAuto), 99800},
        {"side 1 in mode 0: last price", &plain, Ask(1, 100, kPriceAuto), 100000},
        {"side 5 in mode 0: last price", &plain, Ask(5, 100, kPriceAuto, 3), 100000},
        {"ticks +2 with 3 decimals", &plain, Ask(2, 0, kPriceAsk1, 2), 100120},
        {"ticks -1 with 2 decimals", &twoDecimals, Ask(2, 0, kPriceAsk1, -1), 100000},
        {"ask 1 of 0: last price, no ticks", &noAsk1, Ask(2, 0, kPriceAsk1, 5), 100000},
        {"nothing at all: previous close", &nothing, Ask(2, 0, kPriceAsk1, 5), 99000},
        {"mode above 23: last price", &plain, Ask(2, 0, 24, 5), 100000},
        {"mode above 23, no last: previous close", &nothing, Ask(2, 0, 30), 99000},
        {"lowered to the upper limit", &tightUpper, Ask(2, 0, kPriceAsk1, 20), 100110},
        {"raised to the lower limit", &tightLower, Ask(3, 0, kPriceBid1), 99950},
        {"an upper limit above every signed price", &hugeUpper, Ask(2, 0, kPriceAsk1), 100100},
        {"no limits: the price stands", &plain, Ask(3, 0, kPriceBid10, -20), 98800},
        {"upper limit alone: no lower limit of 0", &upperOnly, Ask(3, 0, kPriceBid1), 99900},
        {"mode 1 is the upper limit, then the ticks", &limited, Ask(2, 0, kPriceUpperLimit, -1), 109990},
        {"mode 2 is the lower limit", &limited, Ask(3, 0, kPriceLowerLimit), 90000},
        {"mode 1 without a limit: last price", &plain, Ask(2, 0, kPriceUpperLimit, 4), 100000},
        {"mode 1 clamped to its own limit", &limited, Ask(2, 0, kPriceUpperLimit, 3), 110000},
        {"ticks below zero: previous close, then the lower limit", &limited, Ask(3, 0, kPriceBid1, -20000), 99000},
    };
    for (const Case& c : cases) {
        Lines log;
        EXPECT_EQ(GetPrice(*c.s, c.p, &log), c.want) << c.what;
        // Only a mode above 23 is worth a warning, one per call; falling back to the last price or
        // the previous close is silent.
        EXPECT_EQ(log.Count(kLevelWarning), c.p.nPrice > 23 ? 1 : 0) << c.what;
        if (c.p.nPrice > 23) {
            EXPECT_NE(log.lines[0].second.find("priceType: "), std::string::npos);
        }
    }
    // Every level mode reads its level: 4 is ask 10 down to 13 ask 1, 14 bid 1 to 23 bid 10.
    for (int mode = kPriceAsk10; mode <= kPriceBid10; ++mode) {
        // Mode 4 gives 100100 + 100 x 9 = 101000 and mode 23 gives 99900 - 100 x 9 = 99000.
        // Quantity 0 is enough, as these modes do not look at it.
        const uint32_t want = mode <= kPriceAsk1 ? uint32_t(100100 + 100 * (kPriceAsk1 - mode))
                                                 : uint32_t(99900 - 100 * (mode - kPriceBid1));
        EXPECT_EQ(GetPrice(plain, Ask(2, 0, mode)), want) << "mode " << mode;
    }
    // The last price takes ticks as well when it is asked for by mode; as a fall-back it does not.
    EXPECT_EQ(GetPrice(plain, Ask(3, 0, kPriceLast, 1)), 100010u);
}

// Each level is used up to its own volume and the rest goes on to the next one, so the value is a
// sum over levels and not the quantity times one price. It stays in ten-thousandths of a yuan.
TEST(EtfPricing, MarketValueWalksTheBook) {
    Snapshot s = Book("600000", 100000, 100000, 99900);
    s.nAskVolume[0] = 100;
    s.nAskPrice[1] = 100100;
    s.nAskVolume[1] = 200;
    EXPECT_EQ(GetMarketValue(Ask(2, 250, 0), s), 25015000);  // 100 x 100000 + 150 x 100100
    EXPECT_EQ(GetMarketValue(Ask(3, 150, 0), s), 100 * 99900 + 50 * 99800);
    // Beyond all ten levels the rest is valued at level 10.
    const Snapshot b = Book("600000", 100000, 100100, 99900);
    // The ten levels hold 5500 shares, so 5600 leaves 100 to be valued at level 10's 101000. The
    // sum is kept in 64 bits, as the function's own result is.
    int64_t all = 0;
    for (int i = 0; i < 10; ++i) all += int64_t(b.nAskVolume[i]) * b.nAskPrice[i];
    EXPECT_EQ(GetMarketValue(Ask(2, 5600, 0), b), all + 100 * int64_t(b.nAskPrice[9]));
    // With no level to walk, the whole quantity is valued at the last price, and at the previous
    // close once the last price is 0 too.
    Snapshot empty = Book("600000", 100000, 0, 0);
    EXPECT_EQ(GetMarketValue(Ask(2, 300, 0), empty), 300 * 100000);
    EXPECT_EQ(GetMarketValue(Ask(4, 300, 0), s), 300 * 100000) << "other sides value at the last price";
    empty.nLastPrice = 0;
    EXPECT_EQ(GetMarketValue(Ask(3, 300, 0), empty), 300 * 99000);
}

TEST(EtfPricing, PriceByCodeAndIndex) {
    std::vector<Snapshot> basket = {Book("600000", 100000, 100100, 99900), Book("510050", 30000, 30010, 29990)};
    std::vector<Snapshot> other = {Book("600000", 50000, 50100, 49900), Book("000001", 70000, 70100, 69900)};
    SnapshotIndex index;
    // 600000 is in both lists at different prices, 100000 and 50000, so the first lookup shows
    // which list wins.
    index.Build(basket.data(), int(basket.size()), other.data(), int(other.size()));
    Lines log;
    EXPECT_EQ(GetPriceByCode(index, "600000", Ask(2, 0, kPriceLast), false, &log), 100000) << "basket list first";
    EXPECT_EQ(GetPriceByCode(index, "000001", Ask(2, 0, kPriceLast), false, &log), 70000);
    // With the flag set the result is a value and not a price: 100 shares fit into level 1 at
    // 70100, which makes 7010000.
    EXPECT_EQ(GetPriceByCode(index, "000001", Ask(2, 100, kPriceAuto), true, &log), 100 * 70100);
    EXPECT_TRUE(log.lines.empty());
    // An unknown code gives 0, so a caller must not take 0 for a price.
    EXPECT_EQ(GetPriceByCode(index, "999999", Ask(2, 0, kPriceLast), false, &log), 0);
    // For a side other than buy or sell, nPrice is not a mode but the price itself, and it comes
    // back unchanged with a warning.
    EXPECT_EQ(GetPriceByCode(index, "600000", Ask(7, 0, 123456), false, &log), 123456);
    // A value is worked out only in mode 0. In another mode the number in nPrice comes back, here
    // the mode itself, so the result is not a value.
    EXPECT_EQ(GetPriceByCode(index, "600000", Ask(2, 0, kPriceAsk1), true, &log), kPriceAsk1);
    ASSERT_EQ(log.Count(kLevelWarning), 3);
    EXPECT_EQ(log.lines[0].second, "找不到对应代码盘口信息, Code: 999999");
    EXPECT_EQ(log.lines[1].second, "非篮子买卖不用查盘口价");
    EXPECT_EQ(log.lines[2].second, "非自动盘口不用计算市值");
    // A code field filled to its 24 bytes is read within them.
    char full[24];
    std::memset(full, '7', sizeof full);
    EXPECT_EQ(index.Find(full), nullptr);
    // A whole field is read as three words: what follows its terminator is not part of the code.
    struct FieldCase {
        const char* text;
        int tail;  // filler after the terminator
        const Snapshot* found;
    } fields[] = {
        {"600000", 'x', &basket[0]}, {"510050", 0, &basket[1]}, {"000001", '9', &other[1]},
        {"6000000", 0, nullptr},     {"", 'z', nullptr},        {"60000", 0, nullptr},
    };
    for (const FieldCase& c : fields) {
        char field[24];
        // The filler goes in first and the code is copied over it with its terminator, so the
        // bytes behind the terminator differ from those of the indexed code. Comparing all 24
        // bytes as they are would miss 600000 here.
        std::memset(field, c.tail, sizeof field);
        std::memcpy(field, c.text, std::strlen(c.text) + 1);
        EXPECT_EQ(index.FindField(field), c.found) << c.text;
    }
    EXPECT_EQ(index.FindField(full), nullptr);
    // Six bytes without a terminator: the field now reads 600000 followed by eighteen sevens,
    // which is one long code.
    std::memcpy(full, "600000", 6);
    EXPECT_EQ(index.FindField(full), nullptr) << "a 24-byte code is not the 6-byte one";
    CodeIndex longCodes;
    longCodes.Add(full, 3);
    EXPECT_EQ(longCodes.FindField(full), 3) << "a field without terminator is all code";
    CodeIndex codes;
    for (int i = 0; i < 500; ++i) codes.Add(std::to_string(600000 + i).c_str(), i);
    // Adding a code a second time changes neither the size nor the stored position, so the 9999 is
    // dropped.
    codes.Add("600007", 9999);
    EXPECT_EQ(codes.Size(), 500);
    EXPECT_EQ(codes.Find("600007"), 7) << "the first position added stays";
    EXPECT_EQ(codes.Find("600499"), 499);
    EXPECT_EQ(codes.Find("60000"), -1);
    EXPECT_EQ(codes.Lookups(), 0u) << "nothing counted unless asked";
    // Counting starts here, and a lookup that finds nothing counts too.
    codes.CountLookups(true);
    codes.Find("600001");
    codes.Find("none");
    EXPECT_EQ(codes.Lookups(), 2u);
}

// Ticks move a level price by the snapshot's step: whole steps in integers, finer ones in doubles,
// both as the plain formula gives (a level of 1 and one near the top of the range included).
TEST(EtfPricing, TicksByDecimalsAgreeWithTheFormula) {
    // The ends matter most: 1 is soon moved to zero or below, and 4294967000 is only 295 under the
    // largest unsigned 32-bit value.
    const uint32_t levels[] = {1, 99950, 100000, 4294967000u};
    for (int decimals = -1; decimals <= 8; ++decimals) {
        for (uint32_t level : levels) {
            for (int ticks = -20; ticks <= 20; ++ticks) {
                Snapshot s = Book("600000", 0, 0, 0, decimals);
                // The last price is 0 in this book, so a price that falls to zero ends at the
                // previous close; 77 cannot be mistaken for a moved level.
                s.nPreClose = 77;
                s.arrnAskPrice[0] = level;
                // Decimals of 0 or less count as 3.
                const int d = decimals > 0 ? decimals : 3;
                // One tick is 10 to the power of 4 - d: 1000 for one decimal, 10 for three, 0.1
                // for five.
                const double moved = double(level) + double(ticks) * std::pow(10.0, 4 - d);
                // The result is held within 32 bits and its fraction is cut. From 4294967000, one
                // tick at one decimal would pass the top, so the largest value is expected.
                const uint32_t want = moved <= 0 ? 77u : moved >= 4294967295.0 ? 4294967295u : uint32_t(moved);
                const uint32_t got = GetPrice(s, Ask(2, 0, kPriceAsk1, ticks));
                // A price cut to 0 counts as none: level 1 less one tick at five decimals is 0.9,
                // which becomes 0 and so the previous close.
                ASSERT_EQ(got, want == 0 ? 77u : want) << decimals << " " << level << " " << ticks;
            }
        }
    }
}

TEST(EtfPricing, TransferFeeOfALine) {
    // The rate is in yuan per 1000 shares, so 3000 shares at 0.6 cost 1.8. The minimum holds only
    // when there is something to charge: a rate of 0 or a quantity of 0 costs nothing.
    EXPECT_DOUBLE_EQ(LineTransferFee(100, 0.6), 1.0);  // 0.06 is below the 1-yuan minimum
    EXPECT_DOUBLE_EQ(LineTransferFee(3000, 0.6), 1.8);
    EXPECT_DOUBLE_EQ(LineTransferFee(3000, 0), 0.0);
    EXPECT_DOUBLE_EQ(LineTransferFee(0, 0.6), 0.0);
    EXPECT_DOUBLE_EQ(LineTransferFee(1000, 1.0), 1.0);
}

// A basket of five: two traded on the market, one flagged '2' and one '3' (settled in cash), one excluded.
struct EtfValuation : ::testing::Test {
    KRMD_struETFInfo record;
    std::vector<KRMD_struETFBasket> rows;
    std::vector<Snapshot> snaps;
    SnapshotIndex index;
    CodeIndex excluded;
    // Holds pointers to the members above and copies none of their rows. A test that changes
    // record sees it in the next valuation, but one that resizes rows must set in.rows and
    // in.rowCount again.
    ValuationInput in;

    void Row(const char* code, int quantity, char flag, double cash) {
        KRMD_struETFBasket r;
        std::memset(&r, 0, sizeof r);
        std::strncpy(r.szStockCode, code, sizeof r.szStockCode);
        r.nQuantity = quantity;
        r.cSubstituteFlag = flag;
        r.dSubstituteCash = cash;
        rows.push_back(r);
    }
    // Also called directly by the test of both sides. The rows are appended, so they must be
    // cleared before a second call, while the snapshots are replaced. Adding the excluded code
    // again does no harm, as the index keeps the first position.
    void SetUp() override {
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.szETFCode, "510050", sizeof record.szETFCode);
        record.nCreationUnit = 1000;
        record.dEstimatedCash = 500.0;
        record.nBasketCount = 5;
        Row("600000", 100, '1', 0);
        Row("600001", 3000, '0', 0);
        Row("600002", 200, '2', 1234.5);
        Row("600003", 300, '3', 2000.0);
        Row("600004", 400, '1', 0);
        // The first ask is cut to 50 shares and the first bid to 60, so this line of 100 has to be
        // split over two levels on either side.
        Snapshot a = Book("600000", 100000, 100000, 99900);
        a.nAskVolume[0] = 50;
        a.nAskVolume[1] = 1000;
        a.nAskPrice[1] = 100100;
        a.nBidVolume[0] = 60;
        a.nBidVolume[1] = 1000;
        Snapshot b = Book("600001", 50000, 50000, 49900);
        // More than the 3000 shares of the line, so it is valued at level 1 alone.
        b.nAskVolume[0] = 10000;
        b.nBidVolume[0] = 10000;
        Snapshot e = Book("600004", 80000, 80100, 79900);
        Snapshot etf = Book("510050", 229550, 229600, 229500);
        snaps = {a, b, e, etf};
        index.Build(snaps.data(), int(snaps.size()), nullptr, 0);
        excluded.Add("600004", 0);
        in.etfCode = "510050";
        in.listed = true;
        in.record = &record;
        // Taken after the last Row call, since push_back may move the vector's storage.
        in.rows = rows.data();
        in.rowCount = int(rows.size());
        in.snapshots = &index;
        in.excluded = &excluded;
        // The rates count per thousand: 0.25 on 22950 is 22950 x 0.25 / 1000 = 5.7375. They are
        // floats, which is why the profit is compared with a wider tolerance than the sums.
        const float fees[kFeeCount] = {0.3f, 0.4f, 0.0f, 1.0f, 0.2f, 0.25f, 0.5f, 0.6f, 0.5f, 0.7f, 0.6f, 0.02f};
        std::memcpy(in.fees, fees, sizeof fees);
        // Two units double the order value but neither the sums nor the per-share figures, which
        // are for one creation unit.
        in.units = 2;
    }
};

TEST_F(EtfValuation, PremiumSide) {
    EtfResult r;
    EtfSums z;
    Lines log;
    log.debug = true;
    // Side 1 buys the basket at the asks and sells the ETF at its bid.
    ASSERT_EQ(ValueSide(1, in, r, &z, &log), 0);
    EXPECT_NEAR(z.E, 22950.0, 1e-9);  // bid 1 of 22.950 x 1000
    // The terms follow the rows: two traded lines walked through the book, two cash amounts, and
    // the excluded line at its last price, 400 x 8.00.
    EXPECT_NEAR(z.A, 1000.5 + 15000 + 1234.5 + 2000 + 3200, 1e-9);
    EXPECT_NEAR(z.B, 16000.5, 1e-9);  // 50 x 10.00 + 50 x 10.01, 3000 x 5.00
    // 100 + 3000 + 200 + 300 + 400: the shares of all five rows, traded or not.
    EXPECT_NEAR(z.C, 4000, 1e-9);
    EXPECT_NEAR(z.D, 3234.5, 1e-9);
    // The lines not settled in cash, at their last prices whatever the book holds.
    EXPECT_NEAR(z.F, 1000 + 15000 + 3200, 1e-9);
    // Only the two traded lines are charged: 100 shares cost the minimum of 1 and 3000 cost 1.8.
    EXPECT_NEAR(z.G, 1 + 1.8, 1e-6);
    EXPECT_EQ(r.nComponents, 2);  // three below the five rows
    // A of 22435 plus the estimated cash of 500, divided by the creation unit of 1000.
    EXPECT_NEAR(r.dBasketPerShare, 22.935, 1e-9);
    // Built on last prices and not on the book: 19200 + 3234.5 + 500 = 22934.5, divided by 1000.
    EXPECT_NEAR(r.dIopv, 22.9345, 1e-9);
    EXPECT_NEAR(r.dOrderValue, 45870.0, 1e-9);
    // 22950 - 22935 - 22950 x 0.25/1000 - (0.3 x 16000.5/1000 + 2.8) - 1000 x 0.5/1000 - 4000 x 0.5/1000
    EXPECT_NEAR(r.dProfit, -0.83765, 1e-4);
    EXPECT_EQ(log.Count(kLevelDebug), 5);
    EXPECT_EQ(log.Count(kLevelWarning), 0);
    // The unit price is logged as the raw integer but the total in yuan. The total is not 100
    // times that price, because half of the line was filled at 10.01.
    EXPECT_EQ(log.lines[0].second, "\t代码\t600000\t单价\t100000\t总价\t1000.500000");
}

TEST_F(EtfValuation, DiscountSide) {
    EtfResult r;
    EtfSums z;
    // Side 0 goes the other way: the ETF is bought at its ask and the basket is sold into the
    // bids. No log is passed here, which is allowed.
    ASSERT_EQ(ValueSide(0, in, r, &z), 0);
    EXPECT_NEAR(z.E, 22960.0, 1e-9);  // ask 1
    EXPECT_NEAR(z.A, 998.6 + 14970 + 1234.5 + 2000 + 3200, 1e-9);
    EXPECT_NEAR(z.B, 15968.6, 1e-9);  // 60 x 9.99 + 40 x 9.98, 3000 x 4.99
    EXPECT_NEAR(z.C, 4000, 1e-9);
    EXPECT_NEAR(z.D, 3234.5, 1e-9);
    EXPECT_NEAR(z.F, 19200, 1e-9);
    // The 3000-share line, which cost 1.8 on the premium side, drops to the minimum here, so the
    // two sides do not share one transfer fee rate.
    EXPECT_NEAR(z.G, 2.0, 1e-6);  // two lines under the minimum
    EXPECT_EQ(r.nComponents, 2);
    EXPECT_NEAR(r.dBasketPerShare, 22.9031, 1e-9);
    EXPECT_NEAR(r.dIopv, 22.9345, 1e-9) << "the same IOPV on both sides";
    // A is 22403.1 on this side; with the 500 of cash that makes 22903.1 a unit, and two units
    // make 45806.2.
    EXPECT_NEAR(r.dOrderValue, 45806.2, 1e-9);
    // 22903.1 - 22960 - 22960 x 0.2/1000 - (1.4 x 15968.6/1000 + 2) - 0.6 - 4000 x 0.7/1000
    EXPECT_NEAR(r.dProfit, -89.24804, 1e-4);
}

TEST_F(EtfValuation, RefusedInputsGiveZeroResults) {
    EtfResult r;
    // A leftover figure, to show that a refused call clears the result instead of leaving it as it
    // was.
    r.dProfit = 5;
    Lines log;
    in.listed = false;
    // Only an ETF that is not listed returns -1. The other refusals below return 0, so a caller
    // has to look at the figures as well.
    EXPECT_EQ(ValueSide(0, in, r, nullptr, &log), -1);
    EXPECT_EQ(r.dProfit, 0);
    EXPECT_EQ(ValueSide(1, in, r, nullptr, &log), -1);
    ASSERT_EQ(log.Count(kLevelWarning), 2) << "one line per side";
    EXPECT_EQ(log.lines[0].second, "错误的etf代码,Code: 510050");
    in.listed = true;
    // The per-share figures divide by the creation unit, so 0 has to give zero results and a
    // warning.
    record.nCreationUnit = 0;
    log.lines.clear();
    EXPECT_EQ(ValueSide(1, in, r, nullptr, &log), 0);
    EXPECT_EQ(r.dBasketPerShare, 0);
    EXPECT_EQ(r.nComponents, 0);
    EXPECT_EQ(log.Count(kLevelWarning), 1);
    record.nCreationUnit = 1000;
    // The record now claims seven rows while in.rowCount says five. The row count decides what is
    // read, and the mismatch costs one info line. The sum stays the 22435 of the premium test.
    record.nBasketCount = 7;  // the rows that are there are valued
    log.lines.clear();
    EtfSums z;
    EXPECT_EQ(ValueSide(1, in, r, &z, &log), 0);
    EXPECT_EQ(log.Count(kLevelInfo), 1);
    EXPECT_NEAR(z.A, 22435, 1e-9);
    in.record = nullptr;
    EXPECT_EQ(ValueSide(1, in, r, &z), 0);
    EXPECT_EQ(r.nComponents, 0);
}

// Both sides in one pass give exactly the figures, results and lines of the two one-side passes.
TEST_F(EtfValuation, BothSidesInOnePassMatchEachSide) {
    // Compared with == and no tolerance on purpose: the combined pass has to add the same numbers
    // in the same order, as another order could change the last bits.
    const auto same = [](const EtfResult& a, const EtfResult& b) {
        return a.dBasketPerShare == b.dBasketPerShare && a.dProfit == b.dProfit && a.nComponents == b.nComponents &&
               a.dOrderValue == b.dOrderValue && a.dIopv == b.dIopv;
    };
    const auto sameSums = [](const EtfSums& a, const EtfSums& b) {
        return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D && a.E == b.E && a.F == b.F && a.G == b.G;
    };
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the changes capture nothing and reach the fixture
        // through their argument.
        void (*change)(EtfValuation&);
    } cases[] = {
        {"as set up", [](EtfValuation&) {}},
        {"nothing excluded", [](EtfValuation& t) { t.in.excluded = nullptr; }},
        {"a row without snapshot", [](EtfValuation& t) { t.snaps.erase(t.snaps.begin() + 1); }},
        {"limits and an empty book",
         [](EtfValuation& t) {
             t.snaps[0].nUpperLimit = 100050;
             t.snaps[0].nLowerLimit = 99950;
             t.snaps[1].nLastPrice = 0;
             for (int l = 0; l < 10; ++l) t.snaps[1].nAskVolume[l] = t.snaps[1].nBidVolume[l] = 0;
         }},
        {"count disagrees", [](EtfValuation& t) { t.record.nBasketCount = 9; }},
        {"no ETF snapshot", [](EtfValuation& t) { t.snaps.pop_back(); }},
        {"creation unit 0", [](EtfValuation& t) { t.record.nCreationUnit = 0; }},
        {"not listed", [](EtfValuation& t) { t.in.listed = false; }},
        {"no record", [](EtfValuation& t) { t.in.record = nullptr; }},
    };
    for (const Case& c : cases) {
        // SetUp appends its rows, so without this the second case would run with ten.
        rows.clear();
        SetUp();
        c.change(*this);
        // Needed after the change: erase and pop_back alter the vector that the index from SetUp
        // points into.
        index.Build(snaps.data(), int(snaps.size()), nullptr, 0);
        Lines one, both;
        one.debug = both.debug = true;
        EtfResult r0, r1, r[2];
        EtfSums z0, z1, z[2];
        const int ret0 = ValueSide(0, in, r0, &z0, &one);
        const int ret1 = ValueSide(1, in, r1, &z1, &one);
        const int ret = ValueSides(in, r, z, &both);
        // One refused side makes the combined call fail as a whole.
        EXPECT_EQ(ret, ret0 < 0 || ret1 < 0 ? -1 : ret0) << c.name;
        EXPECT_TRUE(same(r[0], r0) && same(r[1], r1)) << c.name;
        EXPECT_TRUE(sameSums(z[0], z0) && sameSums(z[1], z1)) << c.name;
        // Two passes log one side after the other, while a single pass may mix them. Sorting
        // removes the order but keeps duplicates, so a missing or doubled line still shows.
        std::sort(one.lines.begin(), one.lines.end());
        std::sort(both.lines.begin(), both.lines.end());
        EXPECT_EQ(both.lines, one.lines) << c.name;
    }
}

namespace {
// Gives every row the same holding and counts how often it is asked.
struct Positions : RowFiller {
    int64_t available = 0, sellable = 0;
    int calls = 0;
    void FillPosition(ListParam& row) override {
        ++calls;
        row.nAvailable = available;
        row.nSellable = sellable;
    }
};
}  // namespace

// A status needs both parts: the last price at a limit and the far side of the book empty. Status
// 3 needs no last price and no volume on either side. The change is in percent of the previous
// close: 110000 against 100000 is 10.
TEST(EtfBasketRows, StatusAndChange) {
    struct Case {
        int last, ask1, bid1, upper, lower, pre;
        int status;
        double change;
    } cases[] = {
        {110000, 100, 100, 110000, 90000, 100000, 0, 10.0},   // at the upper limit with asks
        {110000, 0, 100, 110000, 90000, 100000, 1, 10.0},     // at the upper limit, no asks
        {90000, 100, 0, 110000, 90000, 100000, 2, -10.0},     // at the lower limit, no bids
        {0, 0, 100, 110000, 90000, 100000, 0, -100.0},        // no last, bids
        {0, 0, 0, 110000, 90000, 100000, 3, 0.0},             // nothing: no change either
        {101000, 0, 0, 0, 0, 100000, 0, 1.0},                 // no limits: never at one
        {101000, 100, 100, 0, 0, 0, 0, 0.0},                  // no previous close
    };
    for (const Case& c : cases) {
        ListParam row;
        std::memset(&row, 0, sizeof row);
        row.snapshot.nLastPrice = c.last;
        row.snapshot.nAskVolume[0] = c.ask1;
        row.snapshot.nBidVolume[0] = c.bid1;
        row.snapshot.nUpperLimit = c.upper;
        row.snapshot.nLowerLimit = c.lower;
        row.snapshot.nPreClose = c.pre;
        RowStatusAndChange(row);
        EXPECT_EQ(row.nStatus, c.status) << c.last << " " << c.ask1 << " " << c.bid1;
        EXPECT_NEAR(row.dChange, c.change, 1e-9) << c.last;
    }
}

// Ten units of 100 make a need of 1000. Using stock takes nAvailable off the buy and stops at 0,
// so 1200 held gives 0 and not -200. Selling by available caps the sell at nSellable, not at
// nAvailable. Cash and excluded lines move the whole need to nUntraded, but only the cash ones get
// a cash value, 321.5 x 10.
TEST(EtfBasketRows, QuantitiesAndPrices) {
    KRMD_struETFBasket b;
    std::memset(&b, 0, sizeof b);
    b.nQuantity = 100;
    b.dSubstituteCash = 321.5;
    struct Case {
        char flag;
        bool excluded, useStock, byAvailable;
        int64_t available, sellable;
        int buy, sell;
        int64_t untraded;
        double cash;
    } cases[] = {
        {'1', false, false, false, 600, 700, 1000, 1000, 0, 0},
        {'1', false, true, false, 600, 700, 400, 1000, 0, 0},     // use stock: 1000 needed, 600 held
        {'0', false, true, false, 1200, 700, 0, 1000, 0, 0},      // use stock: more than needed
        {'0', false, false, true, 600, 700, 1000, 700, 0, 0},     // sell by available
        {'0', false, false, true, 600, 1500, 1000, 1000, 0, 0},   //   ... no more than needed
        {'2', false, true, true, 600, 700, 0, 0, 1000, 3215.0},   // cash: nothing traded
        {'5', false, false, false, 0, 0, 0, 0, 1000, 3215.0},
        {'1', true, false, false, 0, 0, 0, 0, 1000, 0},           // excluded
    };
    const Snapshot s = Book("600000", 100000, 100100, 99900);
    for (const Case& c : cases) {
        ListParam row;
        std::memset(&row, 0, sizeof row);
        row.snapshot = s;
        row.nAvailable = c.available;
        row.nSellable = c.sellable;
        // Run before the quantities, as a row whose status forbids trading must end with none to
        // buy.
        RowStatusAndChange(row);
        b.cSubstituteFlag = c.flag;
        // The side and quantity given here are placeholders: the row prices its buy as side 2 and
        // its sell as side 3, each with its own quantity. Opposite ticks would reveal the two
        // being swapped.
        PriceParam buy = Ask(0, 0, kPriceAuto, 1), sell = Ask(0, 0, kPriceAuto, -1);
        buy.bFlag = c.useStock;
        sell.bFlag = c.byAvailable;
        RowQuantitiesAndPrices(row, &b, c.excluded, buy, sell, 10, nullptr);
        EXPECT_EQ(row.nBuyQuantity, c.buy) << c.flag << c.excluded;
        EXPECT_EQ(row.nSellQuantity, c.sell) << c.flag << c.excluded;
        EXPECT_EQ(row.nUntraded, c.untraded) << c.flag << c.excluded;
        EXPECT_DOUBLE_EQ(row.dCashValue, c.cash) << c.flag;
        // A buy of 1000 uses up exactly four levels (100 + 200 + 300 + 400), so level 5 at 100500
        // is taken and one tick makes 100510.
        EXPECT_EQ(uint32_t(row.nBuyPrice), GetPrice(s, Ask(2, c.buy, kPriceAuto, 1))) << c.flag;
        EXPECT_EQ(uint32_t(row.nSellPrice), GetPrice(s, Ask(3, c.sell, kPriceAuto, -1))) << c.flag;
    }
    // A row with nothing to trade is priced for 0 shares: level 1.
    ListParam row;
    std::memset(&row, 0, sizeof row);
    row.snapshot = s;
    b.cSubstituteFlag = '2';
    // A cash line trades nothing, yet it still gets prices to show.
    RowQuantitiesAndPrices(row, &b, false, Ask(0, 0, kPriceAuto), Ask(0, 0, kPriceAuto), 10, nullptr);
    EXPECT_EQ(row.nBuyPrice, 100100);
    EXPECT_EQ(row.nSellPrice, 99900);
}

TEST(EtfBasketRows, BuildOverTheSnapshotList) {
    std::vector<KRMD_struETFBasket> rows(2);
    std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
    std::strncpy(rows[0].szStockCode, "600000", 24);
    rows[0].nQuantity = 100;
    rows[0].cSubstituteFlag = '1';
    std::strncpy(rows[1].szStockCode, "600001", 24);
    rows[1].nQuantity = 200;
    rows[1].cSubstituteFlag = '0';
    CodeIndex basket;
    // The index maps a code to its position in rows, so the positions added must match the order
    // of the vector.
    basket.Add(rows[0].szStockCode, 0);
    basket.Add(rows[1].szStockCode, 1);
    std::vector<Snapshot> snaps = {Book("600001", 50000, 50100, 49900), Book("510050", 30000, 30010, 29990),
                                   Book("600000", 0, 0, 0)};
    CodeIndex none;
    Positions pos;
    pos.available = 150;
    std::vector<ListParam> out;
    PriceParam buy = Ask(0, 0, kPriceAsk1, 2), sell = Ask(0, 0, kPriceBid1);
    buy.bFlag = true;
    // The rows follow the order of the snapshots here, one for each, whether or not the code is in
    // the basket.
    ASSERT_EQ(BuildBasketRows(snaps.data(), int(snaps.size()), rows.data(), basket, &none, buy, sell, 2, &pos, out), 3);
    EXPECT_EQ(pos.calls, 3);
    EXPECT_STREQ(out[0].snapshot.szCode, "600001");
    EXPECT_EQ(out[0].nBuyQuantity, 300);  // 400 needed, 150 available: 250, in whole lots half up
    // The stub has nothing sellable, so 400 shows that holdings do not limit the sell here.
    EXPECT_EQ(out[0].nSellQuantity, 400);
    EXPECT_EQ(out[0].nBuyPrice, 50120);
    EXPECT_EQ(out[0].nSellPrice, 49900);
    EXPECT_STREQ(out[1].snapshot.szCode, "510050") << "the ETF's own row, without basket data";
    EXPECT_EQ(out[1].nBuyQuantity, 0);
    EXPECT_EQ(out[1].nBuyPrice, 0);
    EXPECT_EQ(out[1].nAvailable, 150);
    EXPECT_EQ(out[2].nStatus, kRowNoTrade);
    EXPECT_EQ(out[2].nBuyQuantity, 0) << "a row that cannot trade buys nothing";
    // Without basket rows nothing is added.
    EXPECT_EQ(BuildBasketRows(snaps.data(), int(snaps.size()), nullptr, basket, &none, buy, sell, 2, &pos, out), 0);
    EXPECT_TRUE(out.empty());
}

// Rows per constituent of the basket, whatever snapshots are held: a snapshot list that holds some of the basket's
// codes (an answer of a new subscription or a new server) builds the others' rows from nothing and names those
// that would trade; a snapshot without any price (a market reset's zeros) is named too; the ETF's own row last.
TEST(EtfBasketRows, BuiltPerConstituentNamingThoseWithoutAPrice) {
    std::vector<KRMD_struETFBasket> rows(5);
    std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
    const struct {
        const char* code;
        int quantity;
        char flag;
    } basket[5] = {{"600000", 100, '1'}, {"600036", 200, '1'}, {"601318", 300, '2'}, {"600519", 10, '0'},
                   {"600030", 50, '1'}};
    for (int i = 0; i < 5; ++i) {
        std::strncpy(rows[size_t(i)].szStockCode, basket[i].code, 24);
        rows[size_t(i)].nQuantity = basket[i].quantity;
        rows[size_t(i)].cSubstituteFlag = basket[i].flag;
    }
    // Held: 600000 and the ETF priced, 600519 zeroed by a reset; 600036, 601318 (cash) and 600030 (excluded) not.
    Snapshot zeroed = Book("600519", 0, 0, 0);
    // Book sets a previous close of 99000; a reset leaves zeros, so this one has to go as well.
    zeroed.nPreClose = 0;
    const std::vector<Snapshot> held = {Book("510050", 30000, 30010, 29990), zeroed, Book("600000", 100000, 100100, 99900)};
    SnapshotIndex index;
    index.Build(held.data(), int(held.size()), nullptr, 0);
    CodeIndex excluded;
    excluded.Add("600030", 0);
    Positions pos;
    std::vector<ListParam> out;
    // Starts with an entry so that a call which only appended would be noticed.
    std::vector<std::string> unpriced = {"left over"};
    const PriceParam buy = Ask(0, 0, kPriceAsk1), sell = Ask(0, 0, kPriceBid1);
    // The three are 600000, 600519 and the ETF's own. The codes without a snapshot get no row.
    ASSERT_EQ(3, BuildConstituentRows(rows.data(), int(rows.size()), index, "510050", &excluded, buy, sell, 1, &pos, out,
                                      &unpriced));
    EXPECT_STREQ("600000", out[0].snapshot.szCode) << "basket order, not the snapshots' order";
    EXPECT_EQ(100, out[0].nBuyQuantity);
    EXPECT_EQ(100100, out[0].nBuyPrice);
    EXPECT_STREQ("600519", out[1].snapshot.szCode);
    EXPECT_EQ(0, out[1].nBuyQuantity) << "zeros trade nothing";
    EXPECT_STREQ("510050", out[2].snapshot.szCode) << "the ETF's own row last";
    EXPECT_EQ(0, out[2].nBuyQuantity);
    EXPECT_EQ(3, pos.calls);
    // 600036 is named because it has no snapshot and 600519 because its snapshot has no price.
    EXPECT_EQ((std::vector<std::string>{"600036", "600519"}), unpriced) << "cash and excluded lines are not wanted";
    // Without units nothing would trade, so nothing is named; without a basket there are no rows.
    ASSERT_EQ(3, BuildConstituentRows(rows.data(), int(rows.size()), index, "510050", &excluded, buy, sell, 0, &pos, out,
                                      &unpriced));
    EXPECT_TRUE(unpriced.empty());
    EXPECT_EQ(0, BuildConstituentRows(nullptr, 0, index, "510050", nullptr, buy, sell, 1, &pos, out, &unpriced));
    EXPECT_TRUE(out.empty());
}

// A buy's whole lots, decided before the question: what the row shows is what leaves.
TEST(EtfBasketRows, BuyLotsHalfUp) {
    // Adding 50 and cutting to whole hundreds gives these figures: 149 becomes 199 and then 100,
    // 150 becomes 200. A need of zero or less gives 0.
    const struct {
        int64_t need, lots;
    } cases[] = {{0, 0}, {-5, 0}, {30, 0}, {49, 0}, {50, 100}, {149, 100}, {150, 200}, {870, 900}, {1000, 1000},
                 {1000049, 1000000}};
    for (const auto& c : cases) EXPECT_EQ(c.lots, BuyLotQuantity(c.need)) << c.need;
    // A use-stock line whose need less what is available is an odd lot: the row's quantity is the lots.
    KRMD_struETFBasket b;
    std::memset(&b, 0, sizeof b);
    b.nQuantity = 1000;
    b.cSubstituteFlag = '1';
    ListParam row;
    std::memset(&row, 0, sizeof row);
    row.snapshot = Book("600000", 100000, 100100, 99900);
    // 1000 - 130 leaves 870, which rounds up to 900. Together with the stock that is 30 more than
    // the basket needs.
    row.nAvailable = 130;
    row.nSellable = 130;
    RowStatusAndChange(row);
    PriceParam buy = Ask(0, 0, kPriceAsk1), sell = Ask(0, 0, kPriceBid1);
    buy.bFlag = true;
    sell.bFlag = true;
    RowQuantitiesAndPrices(row, &b, false, buy, sell, 1, nullptr);
    EXPECT_EQ(900, row.nBuyQuantity) << "870 needed";
    EXPECT_EQ(130, row.nSellQuantity) << "a sell is never rounded";
}

// Each row of the matrix is one text line of twelve numbers, written in the order of kBenefitOrder
// and not by index. Index 2 comes first, then 4, then 6, and index 0 only ninth.
TEST(EtfBenefitText, WriteAndRead) {
    float m[2][kFeeCount] = {};
    m[0][2] = 0.3f;
    m[0][4] = 1.0f;
    m[0][6] = 0.06f;
    m[1][11] = 2.5f;
    m[1][0] = 0.0125f;
    const std::string text = WriteBenefitText(m);
    EXPECT_EQ(text, "0.3 1 0.06 0 0 0 0 0 0 0 0 0 \r\n"
                    "0 0 0 0 0 0 0 0 0.0125 0 0 2.5 \r\n");
    // Filled with -1, which is not in the written matrix, so an entry that was not read back
    // stands out.
    float back[2][kFeeCount];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kFeeCount; ++i) back[k][i] = -1;
    EXPECT_EQ(ReadBenefitText(text, back), 24);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kFeeCount; ++i) EXPECT_EQ(back[k][i], m[k][i]) << k << " " << i;
    // A short or garbled text keeps what it could not read.
    struct Case {
        // Reading stops at the first piece that is not a finite number, so the 7 behind the x is
        // not taken. Blanks, tabs and line ends all separate, and 1e999 is too large and ends the
        // reading like a word.
        const char* text;
        int read;
    } cases[] = {{"", 0}, {"5 6 7", 3}, {"5 x 7", 1}, {"5 6 nan 8", 2}, {"5\n6\t7 1e999", 3}};
    for (const Case& c : cases) {
        float v[2][kFeeCount];
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < kFeeCount; ++i) v[k][i] = 9;
        EXPECT_EQ(ReadBenefitText(c.text, v), c.read) << c.text;
        if (c.read > 0) {
            EXPECT_EQ(v[0][2], 5.0f) << c.text;
        }
        // The count read so far is also the position of the next number, so this is the first
        // entry that has to be untouched.
        EXPECT_EQ(v[0][kBenefitOrder[c.read]], 9.0f) << c.text;
        EXPECT_EQ(v[1][11], 9.0f) << c.text;
    }
}

TEST(EtfMarketHead, BytesOfARequestHead) {
    char head[kReqHeadSize];
    // A filler that is not zero, so a field that must be 0 passes only if the builder wrote it.
    std::memset(head, 0x5A, sizeof head);
    BuildMarketRequestHead(head, 1101, 3, 60, 2, 20261215, 235959);
    // The single byte at offset 12 puts the later fields on odd offsets, so each value is copied
    // out rather than read through an int pointer.
    auto at = [&](int off) {
        int32_t v;
        std::memcpy(&v, head + off, 4);
        return v;
    };
    EXPECT_EQ(at(0), 101);
    EXPECT_EQ(at(4), 1000000);
    EXPECT_EQ(at(8), 1101);
    EXPECT_EQ(head[12], 2);
    EXPECT_EQ(at(13), 0);
    EXPECT_EQ(at(17), 3);
    EXPECT_EQ(at(37), 60);
    EXPECT_EQ(at(69), 1925);
    EXPECT_EQ(at(73), 0);
    EXPECT_EQ(at(85), 20261215);
    EXPECT_EQ(at(89), 235959);
    EXPECT_EQ(at(93), 2000000);
    // Fields that take no argument have to be written as 0 explicitly.
    for (int off : {21, 41, 57, 77, 81, 97}) EXPECT_EQ(at(off), 0) << off;
}
