// The peer's ETF basket file: a file read into the records the market-data center serves, every kind of
// faulty line refused with its line number, and what the writer writes read back the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrPeerBasketFile.h"

using namespace krpeer;

namespace {

// The reading and round-trip tests share this text, which mixes a note line, a blank line, CRLF
// and bare LF line ends, so both tests also cover how the reader skips and ends lines. A STK line
// belongs to the ETF line before it. Its eighth field, the close, is optional: 600000 leaves it
// out and 688001 gives 12.34.
const char kTwoEtfs[] =
    "# two ETFs\r\n"
    "ETF|510300|300ETF|1|510301|1|1|0|20261215|20261214|900000|0.5|1234.565|-88.5|3600000|4.0001|0\r\n"
    "STK|600000|PUFA|1000|1|0.1|0\r\n"
    "\r\n"
    "STK|688001|KECHUANG|200|2|0|5432.1|12.34\r\n"
    "ETF|159901|SZ100|0|159901|0|0|1|0|0|100|1|0|0|0|0|0.25\n"
    "STK|000001|PINGAN|300|0|0.2|0\n";

// Stops at a terminator or at the array's size, whichever comes first, so a code that fills its
// whole array is still read within bounds.
std::string Code(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

TEST(PeerBasketFile, ReadsRecordsAndConstituents) {
    KrPeerBasketList list;
    // Starts non-empty so that the check below proves a successful read clears the text.
    std::string why = "stale";
    ASSERT_EQ(0, KrReadPeerBasketText(kTwoEtfs, &list, &why)) << why;
    EXPECT_TRUE(why.empty());
    ASSERT_EQ(2u, list.etfs.size());
    const KRMD_struETFInfo& a = list.etfs[0].record;
    EXPECT_EQ('1', a.cFirst);
    EXPECT_EQ("510300", Code(a.szETFCode, sizeof a.szETFCode));
    EXPECT_EQ("300ETF", list.etfs[0].name);
    // The unary plus hands gtest a copy of the value. Its macros take arguments by reference,
    // which would be a problem for a misaligned field of a packed record.
    EXPECT_EQ(1, +a.nValue);
    EXPECT_EQ("510301", Code(a.szText2, sizeof a.szText2));
    EXPECT_EQ('1', a.cPublishIOPV);
    EXPECT_EQ('1', a.cCreationOpen);
    EXPECT_EQ('0', a.cChar);
    EXPECT_EQ(20261215, +a.nTradingDay);
    EXPECT_EQ(20261214, +a.nPreTradingDay);
    EXPECT_EQ(900000, +a.nCreationUnit);
    EXPECT_DOUBLE_EQ(0.5, +a.dMaxCashRatio);
    EXPECT_DOUBLE_EQ(1234.565, +a.dEstimatedCash);
    EXPECT_DOUBLE_EQ(-88.5, +a.dCashComponent);
    EXPECT_DOUBLE_EQ(3600000, +a.dUnitNAV);
    // Read from its own field and not worked out from the others: 3600000 / 900000 would give 4,
    // not 4.0001.
    EXPECT_DOUBLE_EQ(4.0001, +a.dNAV);
    // The ETF line carries no such number; the 2 comes from the STK lines that follow it.
    EXPECT_EQ(2, +a.nBasketCount);
    ASSERT_EQ(2u, list.etfs[0].rows.size());
    const KrPeerBasketStock& s = list.etfs[0].rows[1];
    EXPECT_EQ("688001", Code(s.row.szStockCode, sizeof s.row.szStockCode));
    EXPECT_EQ("KECHUANG", Code(s.row.szStockName, sizeof s.row.szStockName));
    EXPECT_EQ(200, +s.row.nQuantity);
    EXPECT_EQ('2', s.row.cSubstituteFlag);
    EXPECT_DOUBLE_EQ(5432.1, +s.row.dSubstituteCash);
    EXPECT_DOUBLE_EQ(12.34, s.close);
    EXPECT_DOUBLE_EQ(0, list.etfs[0].rows[0].close) << "no close given";
    const KRMD_struETFInfo& b = list.etfs[1].record;
    EXPECT_EQ(0, +b.nValue);
    EXPECT_EQ(0, +b.nTradingDay) << "0: the peer's day";
    EXPECT_EQ(1, +b.nBasketCount);
    EXPECT_DOUBLE_EQ(0.2, +list.etfs[1].rows[0].row.dSubstituteRate);
}

TEST(PeerBasketFile, RefusesAFaultyLineWithItsNumberAndKeepsTheList) {
    // Both lines are valid, as the last check of this test proves. The ETF cases spelled out below
    // mostly change one field of this line, so the reason reported can only concern that field.
    const std::string etf = "ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\n";
    const std::string stk = "STK|600000|PUFA|1000|1|0.1|0\n";
    const struct {
        std::string text;
        // Lines count from 1, since 0 means success. Notes and blank lines count too: a text
        // without any ETF is reported at its end, so "# only a note\n\n" gives 3, the empty line
        // after the second line end.
        int line;
        // Only a part of the message, so the wording around it may change without breaking the
        // case.
        const char* why;
    } cases[] = {
        {"", 1, "没有ETF"},
        {"# only a note\n\n", 3, "没有ETF"},
        {stk + etf, 1, "之前没有ETF"},
        {etf + "XYZ|1\n", 2, "ETF或STK"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|4\n", 1, "17个字段"},
        {"ETF|51030A|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\n", 1, "ETF代码"},
        {"ETF|510300||1|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\n", 1, "ETF名称"},
        {"ETF|510300|300ETF|2|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\n", 1, "市场"},
        {"ETF|510300|300ETF|1|5103|1|1|1|0|0|900000|0.5|1|2|3|4|0\n", 1, "申赎代码"},
        {"ETF|510300|300ETF|1|510301|Y|1|1|0|0|900000|0.5|1|2|3|4|0\n", 1, "标志"},
        {"ETF|510300|300ETF|1|510301|1|1|1|20261315|0|900000|0.5|1|2|3|4|0\n", 1, "交易日"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|0|0.5|1|2|3|4|0\n", 1, "申赎单位"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|99999999999|0.5|1|2|3|4|0\n", 1, "申赎单位"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|1.5|1|2|3|4|0\n", 1, "比例"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|nan|2|3|4|0\n", 1, "现金差额"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|1e5|4|0\n", 1, "净值"},
        {"ETF|510300|300ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|-4|0\n", 1, "净值"},
        {etf + etf, 2, "ETF代码重复"},
        {etf + "ETF|510500|500ETF|1|510301|1|1|1|0|0|900000|0.5|1|2|3|4|0\n", 2, "申赎代码重复"},
        {etf + "STK|600000|PUFA|1000|1|0.1\n", 2, "7或8个字段"},
        {etf + "STK|60000|PUFA|1000|1|0.1|0\n", 2, "成分股代码"},
        {etf + "STK|600000|" + std::string(32, 'N') + "|1000|1|0.1|0\n", 2, "成分股名称"},
        {etf + "STK|600000|PU\tFA|1000|1|0.1|0\n", 2, "成分股名称"},
        {etf + "STK|600000|PUFA|-1|1|0.1|0\n", 2, "数量"},
        {etf + "STK|600000|PUFA|1.5|1|0.1|0\n", 2, "数量"},
        {etf + "STK|600000|PUFA|1000|6|0.1|0\n", 2, "替代标志"},
        {etf + "STK|600000|PUFA|1000|1|11|0\n", 2, "保证金率"},
        {etf + "STK|600000|PUFA|1000|1|0.1|-5\n", 2, "替代金额"},
        {etf + "STK|600000|PUFA|1000|1|0.1|0|0\n", 2, "收盘价"},
        {etf + stk + stk, 3, "重复"},
    };
    for (const auto& c : cases) {
        KrPeerBasketList list;
        // One placeholder entry, so a reader that clears the list or appends to it before refusing
        // the text changes the size checked below.
        list.etfs.resize(1);
        std::string why;
        EXPECT_EQ(c.line, KrReadPeerBasketText(c.text, &list, &why)) << c.text;
        EXPECT_NE(std::string::npos, why.find(c.why)) << c.text << " -> " << why;
        EXPECT_EQ(1u, list.etfs.size()) << "the list given stays: " << c.text;
    }
    // The same constituent in two ETFs is fine.
    KrPeerBasketList list;
    // Constituents must be unique only within their own ETF. The second ETF needs its own code and
    // its own creation code (510500, 510501), as either one repeated is refused. The null shows
    // that the reason text is optional.
    EXPECT_EQ(0, KrReadPeerBasketText(etf + stk + "ETF|510500|500ETF|1|510501|1|1|1|0|0|900000|0.5|1|2|3|4|0\n" + stk,
                                      &list, nullptr));
}

TEST(PeerBasketFile, WrittenListReadsBackTheSame) {
    KrPeerBasketList list;
    ASSERT_EQ(0, KrReadPeerBasketText(kTwoEtfs, &list, nullptr));
    const std::string text = KrWritePeerBasketText(list);
    KrPeerBasketList again;
    ASSERT_EQ(0, KrReadPeerBasketText(text, &again, nullptr)) << text;
    ASSERT_EQ(list.etfs.size(), again.etfs.size());
    for (size_t k = 0; k < list.etfs.size(); ++k) {
        // Compares whole records, including padding and the bytes behind each text's terminator,
        // so the reader must fill those the same way on every read. The name is kept outside the
        // record and needs its own check.
        EXPECT_EQ(0, std::memcmp(&list.etfs[k].record, &again.etfs[k].record, sizeof(KRMD_struETFInfo))) << k;
        EXPECT_EQ(list.etfs[k].name, again.etfs[k].name);
        ASSERT_EQ(list.etfs[k].rows.size(), again.etfs[k].rows.size());
        for (size_t j = 0; j < list.etfs[k].rows.size(); ++j) {
            EXPECT_EQ(0, std::memcmp(&list.etfs[k].rows[j].row, &again.etfs[k].rows[j].row, sizeof(KRMD_struETFBasket)));
            // Exact equality on purpose: the writer must print enough digits for 12.34 to come
            // back as the same double.
            EXPECT_EQ(list.etfs[k].rows[j].close, again.etfs[k].rows[j].close);
        }
    }
    // Compared with the first written text and not with the fixture, whose note and mixed line
    // ends are no part of the list.
    EXPECT_EQ(text, KrWritePeerBasketText(again));
}

TEST(PeerBasketFile, MarketOfACodeByItsFirstDigit) {
    const struct {
        const char* code;
        // The same values as the market field of an ETF line. An empty code also gives 0, so the
        // result alone does not tell it from a code of market 0.
        int market;
    } cases[] = {{"600000", 1}, {"510050", 1}, {"900901", 1}, {"000001", 0}, {"159919", 0}, {"300750", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.market, KrPeerBasketCodeMarket(c.code)) << c.code;
}
