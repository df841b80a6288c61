// The settings dialog's rules and the creation/redemption list report: the report byte for byte on a
// fixture ETF of three held constituents (one more counted than held), its dates, money, flags and name
// padding by table; the fee field table; stored switch arrays of every length; the quick list's rows,
// entries and the twelve-ETF limit.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrEtfSettingRules.h"

using namespace etfdesk;

namespace {

std::string S(int n) { return std::string(size_t(n), ' '); }
const std::string D = std::string(161, '-');
const char* const CRLF = "\r\n";

KRMD_struETFBasket Row(const char* code, const char* name, int qty, char flag, double rate, double cash) {
    KRMD_struETFBasket r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.szStockCode, code, sizeof r.szStockCode);
    std::strncpy(r.szStockName, name, sizeof r.szStockName);
    r.nQuantity = qty;
    r.cSubstituteFlag = flag;
    r.dSubstituteRate = rate;
    r.dSubstituteCash = cash;
    return r;
}

KRMD_struETFInfo Fixture() {
    KRMD_struETFInfo e;
    std::memset(&e, 0, sizeof e);
    e.cFirst = '1';
    std::strncpy(e.szETFCode, "510050", sizeof e.szETFCode);
    e.cPublishIOPV = '1';
    e.cCreationOpen = '1';
    e.cChar = 0;  // redemption closed
    e.nTradingDay = 20150316;
    e.nPreTradingDay = 20150313;
    e.nCreationUnit = 900000;
    e.dMaxCashRatio = 0.5;
    e.dEstimatedCash = -1500.5;
    e.dCashComponent = 1234.565;
    e.dUnitNAV = 2345678.9;
    e.dNAV = 2.12344997;  // lifted by 0.00000005 it would print 2.1235
    e.dUnitDividend = 0;
    e.nBasketCount = 4;  // one row more than held
    return e;
}

// Constituent names as GBK bytes, so their byte lengths are the same in every build.
#define NAME_PUFA "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"  // 8 bytes
#define NAME_ZHAOSHANG "\xD5\xD0\xC9\xCC"                  // 4 bytes
#define NAME_PETRO "\xD6\xD0\xB9\xFA\xCA\xAF\xD3\xCD" "AB"  // 10 bytes

std::vector<KRMD_struETFBasket> FixtureRows() {
    return {Row("600000", NAME_PUFA, 1000, '1', 0.1, 0),          // 8-byte name, 4-digit quantity
            Row("600036", NAME_ZHAOSHANG, 200, '4', 0.15, 1234.565),        // 4-byte name, 3-digit quantity
            Row("601398", NAME_PETRO, 12345678, '2', 0, 99.5)};  // 10-byte name, 8-digit quantity
}

}  // namespace

TEST(EtfListReportTest, FixtureByteForByte) {
    const std::vector<KRMD_struETFBasket> rows = FixtureRows();
    std::string want;
    want += S(100) + "申购赎回清单" + CRLF;
    want += S(104) + "(2015-3-16)" + CRLF + CRLF;
    want += std::string("基本信息") + CRLF + D + CRLF;
    want += S(90) + "基金代码:" + S(9) + "510050" + CRLF + D + CRLF + CRLF;
    want += std::string("2015-3-13日") + S(5) + "信息内容" + CRLF + D + CRLF;
    want += S(90) + "现金差额:" + S(8) + "1234.57" + CRLF;
    want += S(54) + "最小申购、赎回单位资产净值:" + S(8) + "2345678.90" + CRLF;
    want += S(82) + "基金份额净值:" + S(8) + "2.1234" + CRLF + D + CRLF + CRLF;
    want += std::string("2015-3-16日") + S(5) + "信息内容" + CRLF + D + CRLF;
    want += S(82) + "预估现金差额:" + S(8) + "-1500.50" + CRLF;
    want += S(66) + "可以现金替代比例上限:" + S(8) + "0.50" + CRLF;
    want += S(74) + "是否需要公布IOPV:" + S(8) + "是" + CRLF;
    want += S(70) + "最小申购、赎回单位:" + S(8) + "900000" + CRLF;
    want += S(58) + "最小申购赎回单位现金红利:" + S(8) + "0.00" + CRLF;
    want += S(66) + "申购赎回组合证券只数:" + S(8) + "4" + CRLF;
    want += S(82) + "是否开放申购:" + S(8) + "允许" + CRLF;
    want += S(82) + "是否开放赎回:" + S(8) + "不允许" + CRLF + D + CRLF + CRLF;
    want += std::string("组合信息内容") + CRLF + D + CRLF;
    want += S(10) + "证券代码" + S(15) + "证券简称" + S(15) + "股份数量" + S(15) + "现金替代标志" + S(15) +
            "现金替代保证金率" + S(15) + "固定替代金额" + CRLF;
    // code %17s, name %27s, name padding, quantity %20d, quantity padding, flag, rate, fixed amount.
    want += S(11) + "600000" + S(19) + NAME_PUFA + S(2) + S(16) + "1000" + S(4) + S(20) + "允许" + S(29) + "10.00%" +
            S(31) + "0.00" + CRLF;
    want += S(11) + "600036" + S(23) + NAME_ZHAOSHANG + S(6) + S(17) + "200" + S(5) + S(20) + "禁止" + S(4) + S(29) +
            "15.00%" + S(31) + "1234.57" + CRLF;
    want += S(11) + "601398" + S(17) + NAME_PETRO + S(12) + "12345678" + S(2) + S(20) + "必须" + S(29) + "0.00%" +
            S(31) + "99.50" + CRLF;
    want += D;

    const std::string got = EtfListReport(Fixture(), rows.data(), rows.size());
    EXPECT_EQ(want, got);
    // The landmarks the byte comparison covers, named.
    EXPECT_EQ(0u, got.find(S(100) + "申购赎回清单\r\n" + S(104) + "(2015-3-16)\r\n"));
    EXPECT_NE(std::string::npos, got.find("\r\n2015-3-16日" + S(5) + "信息内容"));
    EXPECT_EQ(D, got.substr(got.size() - 161)) << "ends with the separator, no line end";
}

TEST(EtfListReportTest, RowsAreTheFewerOfCountedAndHeld) {
    const std::vector<KRMD_struETFBasket> rows = FixtureRows();
    struct Case {
        int counted;
        size_t held;
        int lines;
    } cases[] = {{4, 3, 3}, {3, 3, 3}, {2, 3, 2}, {0, 3, 0}, {-5, 3, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        KRMD_struETFInfo e = Fixture();
        e.nBasketCount = c.counted;
        const std::string got = EtfListReport(e, c.held ? rows.data() : nullptr, c.held);
        int lines = 0;
        for (const char* code : {"600000", "600036", "601398"}) lines += got.find(S(11) + code) != std::string::npos;
        EXPECT_EQ(c.lines, lines) << c.counted << " counted, " << c.held << " held";
        EXPECT_NE(std::string::npos, got.find("申购赎回组合证券只数:" + S(8) + std::to_string(c.counted) + "\r\n"));
    }
}

TEST(EtfListReportTest, DatesMoneyFlagsAndTexts) {
    const struct {
        int v;
        const char* text;
    } dates[] = {{20150316, "2015-3-16"}, {20151231, "2015-12-31"}, {0, "2000-1-1"}, {-20150316, "2000-1-1"}};
    for (const auto& d : dates) EXPECT_EQ(d.text, ReportDate(d.v)) << d.v;

    const struct {
        double v;
        const char* text;
    } money[] = {{1234.565, "1234.57"}, {0.125, "0.13"}, {2.675, "2.68"}, {0, "0.00"}, {-0.004, "-0.00"}};
    for (const auto& m : money) EXPECT_EQ(m.text, ReportMoney(m.v)) << m.v;
    // A huge value is printed whole, not cut at a buffer's end.
    EXPECT_EQ(312u, ReportMoney(1e308).size());

    const struct {
        char flag;
        const char* text;
    } flags[] = {{'1', "允许"}, {'2', "必须"}, {'3', "退补    "}, {'4', "禁止    "}, {'5', "禁止    "},
                 {'0', "禁止    "}, {0, "禁止    "}};
    for (const auto& f : flags) EXPECT_EQ(f.text, ReportFlag(f.flag)) << int(f.flag);

    // Publish flag, and a code and a name that fill their whole fields are read within them.
    KRMD_struETFInfo e = Fixture();
    e.cPublishIOPV = 0;
    e.cCreationOpen = 0;
    e.cChar = '1';
    std::memset(e.szETFCode, 'A', sizeof e.szETFCode);
    KRMD_struETFBasket r = Row("600000", "", 100, '1', 0, 0);
    std::memset(r.szStockCode, 'C', sizeof r.szStockCode);
    std::memset(r.szStockName, 'N', sizeof r.szStockName);
    const std::string got = EtfListReport(e, &r, 1);
    EXPECT_NE(std::string::npos, got.find("是否需要公布IOPV:" + S(8) + "否\r\n"));
    EXPECT_NE(std::string::npos, got.find("是否开放申购:" + S(8) + "不允许\r\n"));
    EXPECT_NE(std::string::npos, got.find("是否开放赎回:" + S(8) + "允许\r\n"));
    EXPECT_NE(std::string::npos, got.find("基金代码:" + std::string(24, 'A') + "\r\n"));
    EXPECT_NE(std::string::npos, got.find("\r\n" + std::string(24, 'C') + std::string(32, 'N') + S(17) + "100"));
}

TEST(EtfSettingRulesTest, FeeFieldsOfBothMarkets) {
    // The table: every id once, each market's twelve fields, 1041 with Shanghai and 1029 with Shenzhen.
    std::set<int> ids;
    for (int i = 0; i < kFeeCount; ++i) {
        int market = -1;
        EXPECT_EQ(i, FeeFieldIndex(kShanghaiFeeFields[i], &market));
        EXPECT_EQ(kFeeMarketShanghai, market);
        EXPECT_EQ(i, FeeFieldIndex(kShenzhenFeeFields[i], &market));
        EXPECT_EQ(kFeeMarketShenzhen, market);
        ids.insert(kShanghaiFeeFields[i]);
        ids.insert(kShenzhenFeeFields[i]);
    }
    EXPECT_EQ(24u, ids.size());
    EXPECT_EQ(*ids.begin(), 1018);
    EXPECT_EQ(*ids.rbegin(), 1041);
    const struct {
        int id, index, market;
    } cases[] = {{1018, 0, 1}, {1030, 0, 0}, {1041, 11, 1}, {1029, 9, 0}, {1040, 11, 0}, {1025, 9, 1}, {1037, 4, 0}};
    for (const auto& c : cases) {
        int market = -1;
        EXPECT_EQ(c.index, FeeFieldIndex(c.id, &market)) << c.id;
        EXPECT_EQ(c.market, market) << c.id;
    }
    int untouched = 7;
    EXPECT_EQ(-1, FeeFieldIndex(1042, &untouched));
    EXPECT_EQ(7, untouched);
    EXPECT_STREQ("ETF赎回过户费(面额‰)：", kFeeLabels[9]);

    const struct {
        float v;
        const char* text;
    } texts[] = {{0.3f, "0.30"}, {1.f, "1.00"}, {9999.99f, "9999.99"}, {0.f, "0.00"}};
    for (const auto& t : texts) EXPECT_EQ(t.text, FeeText(t.v));
    EXPECT_FLOAT_EQ(0.06f, FeeFromText("0.06"));
    EXPECT_FLOAT_EQ(0.f, FeeFromText(""));
    EXPECT_FLOAT_EQ(9999.99f, FeeFromText("9999.99"));
    EXPECT_FLOAT_EQ(0.06f, FeeFromText(" 0.06\r\n"));  // a pasted cell's line end dropped
    // A text that is not exactly a fee is no fee, never the number at its start.
    for (const char* bad : {"1.5abc", "-1", "0.061", "1e2", "1,000", "0x10", "."})
        EXPECT_FLOAT_EQ(0.f, FeeFromText(bad)) << bad;
}

TEST(EtfSettingRulesTest, StoredSwitchArraysOfEveryLength) {
    const std::vector<int> all = {1, 0, 1, 1, 0, 1, 1, 1, 1};
    for (size_t n = 0; n <= all.size(); ++n) {
        const std::vector<int> stored(all.begin(), all.begin() + long(n));
        const std::vector<bool> boxes = SwitchBoxesFromStored(stored);
        ASSERT_EQ(size_t(kSwitchCount), boxes.size());
        for (int i = 0; i < kSwitchCount; ++i) {
            const bool want = n >= 5 && size_t(i) < n && all[size_t(i)] != 0;
            EXPECT_EQ(want, boxes[size_t(i)]) << n << " stored, box " << i;
        }
    }
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0, 0, 1}),
              SwitchesFromBoxes({true, false, false, true, false, false, true}));
    // Entries beyond the array are off; only 1 is on.
    EXPECT_TRUE(SwitchOn({0, 0, 1}, 2));
    EXPECT_FALSE(SwitchOn({0, 0}, 2));
    EXPECT_FALSE(SwitchOn({0, 0, 2}, 2));
    EXPECT_FALSE(SwitchOn({1}, -1));
    EXPECT_EQ(1009, kSwitchBoxes[kSwitchUnitReset]);
}

// What 保存 tells of the parts it could not keep: every part named, the kept ones said to be kept.
TEST(EtfSettingRulesTest, SaveTextsNameWhatWasNotKept) {
    const struct {
        bool fees, switches, quick;
        const char* text;
    } cases[] = {
        {true, true, true, ""},
        {false, true, true, "交易费用保存失败,其它设置已保存"},
        {true, false, true, "功能设置保存失败,其它设置已保存"},
        {true, true, false, "常用ETF保存失败,其它设置已保存"},
        {true, false, false, "功能设置和常用ETF保存失败"},
        {false, false, true, "交易费用和功能设置保存失败,其它设置已保存"},
        {false, true, false, "交易费用和常用ETF保存失败,其它设置已保存"},
        {false, false, false, "交易费用、功能设置和常用ETF保存失败"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, SettingsSaveText(c.fees, c.switches, c.quick));
}

TEST(EtfSettingRulesTest, QuickListRowsEntriesAndLimit) {
    EXPECT_EQ("159915    创业板", QuickRowText("159915", "创业板", 0));
    EXPECT_EQ("510050  50ETF", QuickRowText("510050", "50ETF", 1));
    EXPECT_EQ("159915 ", QuickEntryOfRow("159915    创业板"));
    EXPECT_EQ("510050 ", QuickEntryOfRow("510050  50ETF"));
    const std::vector<std::string> list = {"510050 ", "159915 ", "  "};
    EXPECT_TRUE(InQuickList(list, "510050"));
    EXPECT_TRUE(InQuickList(list, "159915"));
    EXPECT_FALSE(InQuickList(list, "51005"));
    EXPECT_FALSE(InQuickList(list, "510300"));
    EXPECT_FALSE(InQuickList(list, ""));
    // Ticked now, whether the clicked box is ticked, allowed.
    const struct {
        int ticked;
        bool boxTicked, allowed;
    } cases[] = {{0, false, true}, {11, false, true}, {12, false, false}, {12, true, true}, {15, true, true},
                 {13, false, false}};
    for (const auto& c : cases) EXPECT_EQ(c.allowed, QuickClickAllowed(c.ticked, c.boxTicked)) << c.ticked;
}
