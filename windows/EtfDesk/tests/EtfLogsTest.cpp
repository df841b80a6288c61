// The ETF desk's file log (levels, prefixes, the cut, the day's file) and trade log (every line of
// the table, order of the kept texts, stable posted texts, the cut), and the cost of one trade log
// line beside a bare formatted write and flush of the same text.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "EtfDataTestClock.h"
#include "KrEtfHub.h"
#include "KrEtfLogs.h"

namespace {

// Points the one shared file log at a temporary folder under a faked local clock, then compares
// the files and kept texts with exact expected strings. The trade log fixture builds on that setup
// and adds a running hub with a subscriber, so a line written through CTradeLog can be followed
// into its list of texts and out through a post. The last test measures time and prints it,
// asserting only counts. Log, hub and clock outlive a single test, so the teardowns put them back
// in a set order.
std::string TempFolder(const char* name) {
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + name;
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> out;
    // Binary mode keeps a carriage return in the line, so the exact comparisons below also pin the
    // line ending to a bare newline.
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) out.push_back(line);
    return out;
}

class EtfLogs : public ::testing::Test {
protected:
    std::string dir;
    CLogFile* log = CLogFile::GetInstance();
    void SetUp() override {
        dir = TempFolder("EtfLogTest");
        // A fixed local time makes both the time prefix and the day in the file name predictable.
        EtfFakeClock::InstallLocal(2025, 5, 1, 10, 11, 12);
        log->Configure(dir + "\\Prog.exe");
    }
    void TearDown() override {
        // A test may have pointed the log at another folder, so it is configured again first:
        // GetFolder below must name the folder whose day files are to be deleted.
        log->Configure(dir + "\\Prog.exe");
        for (const char* day : {"20250501", "20250502"}) ::DeleteFileA((log->GetFolder() + "\\prog" + day + ".log").c_str());
        EtfFakeClock::Remove();
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        // The log is shared with other tests in the process, so it goes back to the path of the
        // running executable.
        log->Configure(self);
        log->SetOutputs(ETF_LOGOUT_FILE);
    }
    std::string DayFile(const char* day) { return log->GetFolder() + "\\prog" + day + ".log"; }
};

TEST_F(EtfLogs, FileLogLevelsPrefixesCutAndTheDaysFile) {
    EXPECT_EQ(15, log->GetOutputs());
    EXPECT_EQ(3, log->GetPrefixFlags());
    // 47 is 32 + 8 + 4 + 2 + 1, so in the table below levels 16 and 64 leave no line. Level 3
    // passes as 2 + 1 but has no name of its own.
    EXPECT_EQ(47, log->GetLevelMask());
    EXPECT_EQ("\\prog", log->GetProgramName());
    // Only the file output stays on. Day files left by an earlier run are deleted next, since the
    // line counts below assume the log starts empty.
    log->SetOutputs(ETF_LOGOUT_FILE);
    ::DeleteFileA(DayFile("20250501").c_str());
    ::DeleteFileA(DayFile("20250502").c_str());

    char tid[16];
    // The thread id is hex, padded to at least four digits; a longer id lengthens the prefix, and
    // the cut further down allows for that.
    snprintf(tid, sizeof tid, "[%04x]|", (unsigned)::GetCurrentThreadId());
    const std::string prefix = std::string("[10:11:12.000]|") + tid;
    struct Level {
        int level;
        const char* line;  // null: not written under mask 47
    } levels[] = {{1, "[Startup]|m1"}, {2, "[Shutdown]|m2"}, {3, "[Unkown]|m3"}, {4, "[Info]|m4"}, {8, "[Warning]|m8"},
                  {16, nullptr},      {32, "[Error]|m32"},   {64, nullptr}};
    std::vector<std::string> want;
    for (const Level& l : levels) {
        ETF_LOG(l.level, "m%d", l.level);
        if (l.line) want.push_back(prefix + l.line);
    }
    log->LogAt("x.cpp", 1, "F", ETF_LOG_INFO, "%s", std::string(3000, 'x').c_str());  // cut, not refused
    EXPECT_EQ(DayFile("20250501"), log->GetFilePath());
    std::vector<std::string> lines = ReadLines(DayFile("20250501"));
    // Six of the eight levels are written, plus the long line, so 7 lines. This has to be an
    // ASSERT, because the loop indexes lines by the size of want.
    ASSERT_EQ(want.size() + 1, lines.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], lines[i]);
    // The whole line is held to 2042 bytes, prefixes included. With a four-digit thread id the
    // prefix is 15 + 7 = 22 bytes and "[Info]|" is 7, so 2013 of the 3000 x's remain.
    const std::string cut = prefix + "[Info]|" + std::string(2042 - prefix.size() - 7, 'x');
    EXPECT_EQ(cut, lines.back());

    // The first line after midnight opens the next day's file.
    EtfFakeClock::InstallLocal(2025, 5, 1, 23, 59, 59);
    ETF_LOG(ETF_LOG_INFO, "last of the day");
    EtfFakeClock::InstallLocal(2025, 5, 2, 0, 0, 0);
    ETF_LOG(ETF_LOG_WARNING, "first of the next");
    // The path is checked after a line has been written, because it is the write that moves the
    // log to the new day.
    EXPECT_EQ(DayFile("20250502"), log->GetFilePath());
    lines = ReadLines(DayFile("20250501"));
    EXPECT_NE(std::string::npos, lines.back().find("last of the day"));
    lines = ReadLines(DayFile("20250502"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string("[00:00:00.000]|") + tid + "[Warning]|first of the next", lines[0]);
}

TEST_F(EtfLogs, WithoutItsFolderTheFileOutputIsOffAndTheDebuggerHearsTheLines) {
    // Relies on there being no such folder, so the log has nowhere to open a file. TearDown
    // configures a usable path again.
    log->Configure("Q:\\nowhere\\deeper\\Prog.exe");
    EXPECT_EQ(0, log->GetOutputs() & ETF_LOGOUT_FILE);
    EXPECT_NE(0, log->GetOutputs() & ETF_LOGOUT_DEBUGGER);
    // Takes the console out, leaving the remaining outputs as Configure chose them.
    log->SetOutputs(log->GetOutputs() & ~ETF_LOGOUT_CONSOLE);
    ETF_LOG(ETF_LOG_ERROR, "goes nowhere but the debugger");  // nothing fails
    EXPECT_EQ("", log->GetFilePath());
}

std::mutex g_posts;
std::vector<std::pair<const char*, const char*>> g_posted;
// Keeps the raw pointers from the post, the time text in w and the line in l, without copying.
// That lets a test find out later whether the texts are still in place, but the entries may be
// read only while the CTradeLog that posted them is alive.
int KeepPost(int, WPARAM w, LPARAM l, INT_PTR) {
    std::lock_guard<std::mutex> g(g_posts);
    g_posted.emplace_back((const char*)w, (const char*)l);
    return 0;
}
size_t PostedCount() {
    std::lock_guard<std::mutex> g(g_posts);
    return g_posted.size();
}

class EtfTradeLog : public EtfLogs {
protected:
    CMsgHub* hub = CMsgHub::GetInstance();
    void SetUp() override {
        EtfLogs::SetUp();
        log->SetOutputs(ETF_LOGOUT_FILE);
        // Entries of an earlier test point into a log that is gone by now. They are cleared before
        // Start, while no worker can be adding to the list.
        g_posted.clear();
        ASSERT_TRUE(hub->Start(2));
        ASSERT_TRUE(hub->Subscribe(MSG_TRADE_LOG, &KeepPost, 0));
    }
    void TearDown() override {
        hub->Unsubscribe(MSG_TRADE_LOG, &KeepPost);
        // Deliveries end before the base class reconfigures the log and deletes its files.
        hub->Stop();
        EtfLogs::TearDown();
    }
};

TEST_F(EtfTradeLog, EveryLineOfTheTable) {
    using namespace etfdesk;
    typedef std::function<void(CTradeLog&, const TradeLogLine*)> Write;
    // Held as unsigned long long because the quantity is formatted as a 64-bit number; the row
    // with 5000000000 shows a value beyond 32 bits.
    const unsigned long long q = 1000;
    // Formats differ in the number and types of their arguments, so a row carries its own call to
    // Output. Two prices show the rounding to three places: 1.2345 is stored slightly below that
    // value and prints as 1.234, while 0.0005 is stored slightly above and prints as 0.001. Market
    // code 0 gives an empty name, so nothing stands between the label and the comma.
    struct Row {
        int event, kase;
        Write write;
        const char* text;
    } rows[] = {
        {kOrderSent, 1, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 2.5, q); },
         "[委托] 下单买入,代码510050,市场沪A,价格2.500,数量1000"},
        {kOrderSent, 2, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "159901", TradeLogMarketText(1), 1.2345, q); },
         "[委托] 下单卖出,代码159901,市场深A,价格1.234,数量1000"},
        {kOrderSent, 3, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 3ULL); },
         "[委托] ETF申购,代码510050,市场沪A,份数3"},
        {kOrderSent, 4, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(5), 5000000000ULL); },
         "[委托] ETF赎回,代码510050,市场特转A,份数5000000000"},
        {kCancelSent, 1, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "600000", TradeLogMarketText(2), "A12"); },
         "[撤单] 买入撤单,代码600000,市场沪A, 委托号A12"},
        {kCancelSent, 2, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "000001", TradeLogMarketText(3), "7"); },
         "[撤单] 卖出撤单,代码000001,市场深B, 委托号7"},
        {kCancelSent, 3, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(4), "8"); },
         "[撤单] ETF申购撤单,代码510050,市场沪B,委托号8"},
        {kCancelSent, 4, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(6), "9"); },
         "[撤单] ETF赎回撤单,代码510050,市场特转B,委托号9"},
        {kCancelSent, 7, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format); }, "[撤单] 未知撤单类型"},
        {kOrderAnswer, 1, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 2.0, q); },
         "[应答] 买入下单应答, 代码510050,市场沪A,价格2.000,数量1000"},
        {kOrderAnswer, 2, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(0), 0.0005, q); },
         "[应答] 卖出下单应答, 代码510050,市场,价格0.001,数量1000"},
        {kOrderAnswer, 3, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 2ULL); },
         "[应答] ETF申购应答,代码510050,市场沪A,份数:2"},
        {kOrderAnswer, 4, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 1ULL); },
         "[应答] ETF赎回应答,代码510050,市场沪A,份数:1"},
        {kOrderAnswer, 5, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format); }, "[应答] 未知类型的下单应答"},
        {kCancelAnswer, 0, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "A12"); }, "[应答] 撤单应答, 成功, 委托号A12"},
        {kCancelAnswer, 1, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "已成交"); }, "[应答] 撤单应答, 失败, 错误信息已成交"},
        {kOrderError, 1, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 2.5, q, "资金不足"); },
         "[错误] 买入错误, 代码510050,市场沪A,价格2.500,数量1000,错误信息:资金不足"},
        {kOrderError, 2, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), 2.5, q, "股份不足"); },
         "[错误] 卖出错误, 代码510050,市场沪A,价格2.500,数量1000,错误信息:股份不足"},
        {kOrderError, 3, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), "x"); },
         "[错误] ETF申购错误,代码510050,市场沪A,错误信息:x"},
        {kOrderError, 4, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "510050", TradeLogMarketText(2), "y"); },
         "[错误] ETF赎回错误,代码510050,市场沪A,错误信息:y"},
        {kOrderError, 0, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "z"); }, "[错误] 未知类型的错误:z"},
        {kOtherFailure, 0, [&](CTradeLog& t, const TradeLogLine* l) { t.Output(l->category, l->format, "超时"); }, "[错误] 返回失败, 错误信息: 超时"},
    };
    int tableSize = 0;
    TradeLogTable(&tableSize);
    // Ties the rows to the table: an entry added there without a row here fails the test before
    // any text is compared.
    ASSERT_EQ(tableSize, (int)(sizeof rows / sizeof rows[0]));
    CTradeLog tl;
    for (const Row& r : rows) {
        const TradeLogLine* l = FindTradeLogLine(r.event, r.kase);
        ASSERT_NE(nullptr, l) << r.text;
        r.write(tl, l);
        // The newest text is at the front, so this reads the line just written.
        EXPECT_EQ(r.text, tl.GetTexts().front());
    }
}

TEST_F(EtfTradeLog, KeptNewestFirstPostedTextsStayAndLongLinesAreCut) {
    CTradeLog tl;
    tl.Output(0, "line %d", 1);
    // One second later, so the two lines carry different times and a swapped pair would be
    // noticed.
    EtfFakeClock::InstallLocal(2025, 5, 1, 10, 11, 13);
    tl.Output(2, "line %d", 2);
    // A line adds two entries, its text in front of its time, and a newer line goes ahead of older
    // ones.
    EXPECT_EQ((std::list<std::string>{"[应答] line 2", "2025-05-01 10:11:13", "[委托] line 1", "2025-05-01 10:11:12"}),
              tl.GetTexts());
    ASSERT_TRUE(EtfWaitFor([] { return PostedCount() == 2; }));
    // A thousand more lines make the list grow well past the first two, which would expose stored
    // texts that move or are dropped.
    for (int i = 0; i < 1000; ++i) tl.Output(1, "more %d", i);
    ASSERT_TRUE(EtfWaitFor([] { return PostedCount() == 1002; }, 20000));
    // Each post points at its own line's texts, still there after 1,000 more lines.
    std::lock_guard<std::mutex> g(g_posts);
    // g_posts stays locked from here to the end of the test, so PostedCount must not be called
    // below: it takes the same non-recursive mutex.
    for (const auto& p : g_posted) {
        if (std::string(p.second) == "[委托] line 1") {
            EXPECT_STREQ("2025-05-01 10:11:12", p.first);
        }
        if (std::string(p.second) == "[应答] line 2") {
            EXPECT_STREQ("2025-05-01 10:11:13", p.first);
        }
    }
    // The checks above pass silently if a text is missing, so the two early lines are counted as
    // well. The later ones read "more", which does not match "line ".
    int found = 0;
    for (const auto& p : g_posted) found += std::string(p.second).find("line ") != std::string::npos;
    EXPECT_EQ(2, found);
    // 2 + 1000 lines with two texts each make 2004, so none has been discarded.
    EXPECT_EQ(2004u, tl.GetTextCount());

    tl.Output(3, "%s", std::string(2000, 'q').c_str());
    const std::string cut = tl.GetTexts().front();
    EXPECT_EQ(1023u, cut.size());
    // The 1023 bytes include the category label. Its size is taken in bytes at run time because it
    // depends on the encoding: a 9-byte label in UTF-8 leaves 1014 q's, a 7-byte one in GBK leaves
    // 1016.
    EXPECT_EQ(std::string("[错误] ") + std::string(1023 - std::string("[错误] ").size(), 'q'), cut);
}

TEST_F(EtfTradeLog, CostOfOneLineBesideABareWrite) {
    CTradeLog tl;
    const std::string bare = log->GetFolder() + "\\bare.log";
    FILE* f = fopen(bare.c_str(), "ab");
    ASSERT_TRUE(f);
    // 5 rounds of 200 give 1000 lines for each of the three figures. Short alternating blocks
    // spread a slow spell of the machine over all of them.
    const int kBlock = 200, kRounds = 5;
    double lineNs = 0, bareNs = 0, quietNs = 0;
    auto now = [] { return std::chrono::steady_clock::now(); };
    auto lines = [&] {
        for (int i = 0; i < kBlock; ++i) tl.Output(0, "下单买入,代码%s,市场%s,价格%.3f,数量%I64u", "510050", "沪A", 2.5, 1000ULL);
    };
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = now();
        lines();
        auto t1 = now();
        for (int i = 0; i < kBlock; ++i) {
            char buf[1024];
            int n = snprintf(buf, sizeof buf, "[委托] 下单买入,代码%s,市场%s,价格%.3f,数量%llu\n", "510050", "沪A", 2.5, 1000ULL);
            fwrite(buf, 1, (size_t)n, f);
            // Flushed after each line, so the C library's buffer does not gather the block into a
            // few large writes.
            fflush(f);
        }
        // Taken before the wait for the posts, so delivery time left over from the first block is
        // not charged to the bare write.
        auto t2 = now();
        lineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // Every post of the first block delivered before the subscriber goes (queued ones would be dropped).
        ASSERT_TRUE(EtfWaitFor([&] { return PostedCount() == (size_t)((round + 1) * kBlock); }, 20000));
        hub->Unsubscribe(MSG_TRADE_LOG, &KeepPost);  // the same lines with nobody listening: the post is dropped
        auto t3 = now();
        lines();
        quietNs += std::chrono::duration<double, std::nano>(now() - t3).count();
        // Subscribed again for the next round's first block; after the last round TearDown removes
        // it.
        ASSERT_TRUE(hub->Subscribe(MSG_TRADE_LOG, &KeepPost, 0));
    }
    fclose(f);
    ::DeleteFileA(bare.c_str());
    // A double, so the divisions per line keep their fractions. The sums are in nanoseconds, hence
    // the further division by 1000 for microseconds.
    const double n = kBlock * kRounds;
    printf("figure: one trade log line (format, file line, hub post to a subscriber) %.1f us; the same line with no "
           "subscriber %.1f us; bare formatted write and flush %.1f us (%d lines each, alternating blocks of %d)\n",
           lineNs / n / 1000, quietNs / n / 1000, bareNs / n / 1000, (int)n, kBlock);
    // Both trade log blocks of a round keep their texts, with or without a subscriber: 2 blocks of
    // 200 lines with 2 texts are 800 a round, 4000 in all, which is 4 * n.
    EXPECT_EQ((size_t)(4 * n), tl.GetTextCount());
    // Only the blocks written while subscribed were delivered, so 1000 posts stand against 2000
    // lines.
    ASSERT_TRUE(EtfWaitFor([&] { return PostedCount() == (size_t)n; }, 20000));
}

}  // namespace
