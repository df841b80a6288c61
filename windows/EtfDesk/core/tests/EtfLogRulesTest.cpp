// The ETF desk's log rules: the trade log line table's lookups, market texts and where the daily
// file goes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KrEtfLogRules.h"

using namespace etfdesk;

// The lookup is expected to hand back one of 22 table entries or null, and the index column is the
// zero-based position in the table. Cases 1 and -4 of kCancelAnswer both land on entry 15, while
// case 0 has entry 14 to itself.
TEST(EtfLogRules, TradeLogTableLookups) {
    int n = 0;
    const TradeLogLine* table = TradeLogTable(&n);
    ASSERT_EQ(22, n);
    // A set drops duplicates, so a size of 22 shows that no two lines share a format text.
    std::set<std::string> formats;
    for (int i = 0; i < n; ++i) formats.insert(table[i].format);
    EXPECT_EQ(22u, formats.size());
    struct Case {
        int event, kase, category;
        int index;  // in the table; -1 no line
    } cases[] = {
        {kOrderSent, 1, 0, 0},    {kOrderSent, 4, 0, 3},    {kOrderSent, 5, 0, -1},  {kOrderSent, 0, 0, -1},
        {kCancelSent, 2, 1, 5},   {kCancelSent, 9, 1, 8},   {kOrderAnswer, 3, 2, 11}, {kOrderAnswer, 5, 2, 13},
        {kCancelAnswer, 0, 2, 14}, {kCancelAnswer, 1, 2, 15}, {kCancelAnswer, -4, 2, 15},
        {kOrderError, 2, 3, 17},  {kOrderError, 7, 3, 20},  {kOtherFailure, 0, 3, 21}, {99, 1, 0, -1},
    };
    for (const Case& c : cases) {
        const TradeLogLine* l = FindTradeLogLine(c.event, c.kase);
        if (c.index < 0) {
            EXPECT_EQ(nullptr, l) << c.event << "/" << c.kase;
            continue;
        }
        ASSERT_NE(nullptr, l) << c.event << "/" << c.kase;
        // Addresses are compared, so the lookup must return the table's own entry; a copy with
        // equal contents would fail.
        EXPECT_EQ(&table[c.index], l) << c.event << "/" << c.kase;
        EXPECT_EQ(c.category, l->category);
    }
    EXPECT_STREQ("", TradeLogMarketText(0));
    EXPECT_STREQ("", TradeLogMarketText(7));
    EXPECT_STRNE("", TradeLogMarketText(1));
    EXPECT_STRNE("", TradeLogMarketText(6));
    EXPECT_STRNE(TradeLogMarketText(1), TradeLogMarketText(2));
    EXPECT_STREQ("", TradeLogCategoryName(4));
}

TEST(EtfLogRules, DailyFileLocation) {
    struct Case {
        const char* program;
        const char* folder;
        const char* name;
        const char* file;  // of 1 May 2025
    } cases[] = {
        {"C:\\App\\Prog.exe", "c:\\app\\Log", "\\prog", "c:\\app\\Log\\prog20250501.log"},
        {"D:\\Trade\\Bin\\Quorvane.Main.EXE", "d:\\trade\\bin\\Log", "\\quorvane", "d:\\trade\\bin\\Log\\quorvane20250501.log"},
        {"C:\\a.b\\NoExt", "c:\\a.b\\Log", "\\noext", "c:\\a.b\\Log\\noext20250501.log"},
    };
    for (const Case& c : cases) {
        // The path is lower-cased but the added "Log" keeps its capital. The name keeps its
        // leading backslash and ends at its first dot, so a second dot goes too, while the dot in
        // the folder a.b cuts nothing.
        LogFileLocation l = LogLocationOf(c.program);
        EXPECT_EQ(c.folder, l.folder) << c.program;
        EXPECT_EQ(c.name, l.programName) << c.program;
        EXPECT_EQ(c.file, DailyLogPath(l, 2025, 5, 1)) << c.program;
    }
    LogFileLocation none = LogLocationOf("prog.exe");
    EXPECT_TRUE(none.folder.empty());
    const std::string longName = "C:\\x\\" + std::string(100, 'n') + ".exe";
    // The limit of 64 counts the whole stored name, not only the letters after the backslash.
    EXPECT_EQ(64u, LogLocationOf(longName).programName.size());
    struct Level {
        int level;
        const char* name;
    } levels[] = {{1, "Startup"}, {2, "Shutdown"}, {3, "Unkown"}, {4, "Info"}, {8, "Warning"},
                  {16, "Trace"},  {32, "Error"},   {64, "Debug"}, {0, "Unkown"}, {128, "Unkown"}};
    // Levels match as whole values: 3, though it is 1 and 2 together, gets the fallback text just
    // as 0 and 128 do.
    for (const Level& l : levels) EXPECT_STREQ(l.name, LogLevelName(l.level));
}
