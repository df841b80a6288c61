// Every market-data-center field list through the row core's generated
// tables: round trips, worst-case widths, cut rows and short field counts.
#include <gtest/gtest.h>

#include "../FeedLayouts.h"
#include "RowLayoutTesting.h"

namespace {

// Runs the shared layout check on one field list, handing it that list's own Encode and Decode so
// the generated pair is tested together. The result is a message, and an empty string means a
// pass, so a failing EXPECT_EQ against "" prints what went wrong.
template <class L>
std::string Check() {
    return kr::rowtest::CheckLayout<L>(&L::Encode, &L::Decode);
}

}  // namespace

// Every field list needs its own line here, since nothing enumerates them: a list added to the
// layouts stays unchecked until it is named. The order of the lines does not matter, because each
// call is independent of the others.
TEST(FeedLayouts, GeneratedTables) {
    // EXPECT rather than ASSERT lets the remaining layouts run after one fails, so a single run
    // shows every broken table.
    EXPECT_EQ("", Check<feed::ReqHead>());
    EXPECT_EQ("", Check<feed::AnsHead>());
    EXPECT_EQ("", Check<feed::LoginReq>());
    EXPECT_EQ("", Check<feed::ReqParam>());
    EXPECT_EQ("", Check<feed::CodeListInfo>());
    EXPECT_EQ("", Check<feed::TickReq>());
    EXPECT_EQ("", Check<feed::ReqFun102>());
    EXPECT_EQ("", Check<feed::RankingReq>());
    EXPECT_EQ("", Check<feed::ReqFun2000>());
    EXPECT_EQ("", Check<feed::ReqFun9001>());
    EXPECT_EQ("", Check<feed::FileReq>());
    EXPECT_EQ("", Check<feed::SecurityCode>());
    EXPECT_EQ("", Check<feed::LoginAns>());
    EXPECT_EQ("", Check<feed::IntRow>());
    EXPECT_EQ("", Check<feed::ETFInfo>());
    EXPECT_EQ("", Check<feed::ETFBasket>());
    EXPECT_EQ("", Check<feed::OptionBasicInfo>());
    EXPECT_EQ("", Check<feed::DatedBasicInfo>());
    EXPECT_EQ("", Check<feed::StockPrice>());
    EXPECT_EQ("", Check<feed::OptionPrice>());
    EXPECT_EQ("", Check<feed::FuturePrice>());
    EXPECT_EQ("", Check<feed::AnsFun20>());
    EXPECT_EQ("", Check<feed::StockBrief>());
    EXPECT_EQ("", Check<feed::OptionIndex>());
    EXPECT_EQ("", Check<feed::StockTick>());
    EXPECT_EQ("", Check<feed::FutureTick>());
    EXPECT_EQ("", Check<feed::OptionTick>());
    EXPECT_EQ("", Check<feed::Ranking>());
    EXPECT_EQ("", Check<feed::StatValue>());
    EXPECT_EQ("", Check<feed::ClosePrice>());
    EXPECT_EQ("", Check<feed::FileInfo>());
    EXPECT_EQ("", Check<feed::FileName>());
    EXPECT_EQ("", Check<feed::FileVersion>());
    EXPECT_EQ("", Check<feed::FileEntry>());
    EXPECT_EQ("", Check<feed::AnsFun2>());
    EXPECT_EQ("", Check<feed::AnsFun2000>());
    EXPECT_EQ("", Check<feed::AnsFun2101>());
    EXPECT_EQ("", Check<feed::AnsFun2101Item>());
    EXPECT_EQ("", Check<feed::AnsFun2300>());
    EXPECT_EQ("", Check<feed::AnsFun2301>());
    // The file block is always present, so its default row is not the bare
    // bitmap; FeedAnswer tests cover it.
}
