/*
 * Runs the log writer end to end under a frozen clock. Tests queue lines through KR_AddLogInfo or
 * the error log calls, then check the day's files, the lines a hook collected, or both. The
 * fixture installs the clock before a test and takes clock and hook away after it, while g_now and
 * g_captured are shared by the tests. KR_FlushLogSink has to come before a file is read, since
 * lines are written out separately from the call that adds them. Tests use different module
 * numbers, so their files do not mix.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KrErrorLog.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

std::string LogFolder() {
    char path[MAX_PATH] = {};
    // A null module handle yields the path of the running executable, so the folder does not
    // depend on the current directory.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *std::strrchr(path, '\\') = '\0';
    return std::string(path) + "\\Log";
}

// Part 0 is the first file of a day and has no suffix: 99105_20270101.log, whereas part 2 is
// 99105_20270101_2.log.
std::string LogPath(int module, int date, int part = 0) {
    char name[64];
    if (part)
        std::snprintf(name, sizeof name, "\\%d_%d_%d.log", module, date, part);
    else
        std::snprintf(name, sizeof name, "\\%d_%d.log", module, date);
    return LogFolder() + name;
}

std::vector<std::string> ReadLines(const std::string& path) {
    // Binary mode keeps the carriage return that text mode would drop on Windows, and the CRLF
    // check needs it. A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end in CRLF: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The time FixedClock reports on every call; it stands still until SetDay changes it.
SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) { *now = g_now; }

// Fixes the clock for the life of the object and removes a module's files.
class LogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The day is set before the hook goes in, so the clock cannot hand out a zeroed time.
        SetDay(2026, 12, 12);
        previous_ = KRComBaseTool_SetClockHook(FixedClock);
    }
    // Runs even when an ASSERT ends a test early, so the next test still finds no log hook
    // installed.
    void TearDown() override {
        KRComBaseTool_SetClockHook(previous_);
        KR_SetLogSinkHook(nullptr);
    }
    static void SetDay(WORD y, WORD m, WORD d) {
        g_now = SYSTEMTIME{};
        g_now.wYear = y;
        g_now.wMonth = m;
        g_now.wDay = d;
        g_now.wHour = 6;
        g_now.wMinute = 11;
        g_now.wSecond = 21;
        g_now.wMilliseconds = 45;
    }
    // Tries parts 0 to 49, the same range the size limit test scans. Results are ignored because
    // most of these files normally do not exist.
    static void Remove(int module, int date) {
        for (int part = 0; part < 50; ++part) DeleteFileA(LogPath(module, date, part).c_str());
    }
    KR_ClockHookFun previous_ = nullptr;
};

TEST_F(LogSinkTest, WritesFormattedLinesToTheModuleFileOfTheDay) {
    Remove(99101, 20261212);
    // The casts give the variadic arguments the 64-bit width the format reads. The unsigned value
    // lies above the signed 64-bit maximum, so printing it as signed would show a negative number.
    ASSERT_EQ(0, KR_AddLogInfo(99101, 6, "函数名:%s 代码行号:%d 错误日志:%s %I64d %I64u", "CKR_Test::Run", 9837,
                               "查询失败", static_cast<__int64>(-1234567890123LL),
                               static_cast<unsigned __int64>(18000000000000000000ULL)));
    // The newline at the end of the argument must not produce an extra line; the count of 3 below
    // checks that.
    ASSERT_EQ(0, KR_AddLogInfo(99101, 140203, "%s", "function number as level\n"));
    ASSERT_EQ(0, KR_AddLogInfo(99101, 2, "%+.2f%% %d", 1.5, 7));
    ASSERT_EQ(0, KR_FlushLogSink(5000));

    std::vector<std::string> lines = ReadLines(LogPath(99101, 20261212));
    ASSERT_EQ(3u, lines.size());
    char tid[32];
    // The id expected in the line is that of the thread that added it, which here is the test's
    // own thread.
    std::snprintf(tid, sizeof tid, "[%lu]", GetCurrentThreadId());
    EXPECT_EQ(std::string("06:11:21.045 ") + tid +
                  " 6 函数名:CKR_Test::Run 代码行号:9837 错误日志:查询失败 -1234567890123 18000000000000000000",
              lines[0]);
    EXPECT_EQ(std::string("06:11:21.045 ") + tid + " 140203 function number as level", lines[1]);
    EXPECT_EQ(std::string("06:11:21.045 ") + tid + " 2 +1.50% 7", lines[2]);

    // Stopping the writer writes everything; a later line starts it again.
    ASSERT_EQ(0, KR_AddLogInfo(99101, 5, "before exit"));
    ASSERT_EQ(0, KR_ExitLogSink(5000));
    EXPECT_EQ(4u, ReadLines(LogPath(99101, 20261212)).size());
    ASSERT_EQ(0, KR_AddLogInfo(99101, 5, "after exit"));
    ASSERT_EQ(0, KR_FlushLogSink(5000));
    EXPECT_EQ(5u, ReadLines(LogPath(99101, 20261212)).size());

    EXPECT_EQ(-1, KR_AddLogInfo(99101, 5, nullptr));
    Remove(99101, 20261212);
}

std::mutex g_capturedMx;
std::vector<std::string> g_captured;
// Joins the parts with slashes, so one comparison covers module, level and text, as in
// 99102/2/pwdlen=6.
void Capture(int module, int level, const char* text) {
    std::lock_guard<std::mutex> lock(g_capturedMx);
    g_captured.push_back(std::to_string(module) + "/" + std::to_string(level) + "/" + text);
}

// The mask is six asterisks whatever the length of the value, and it stops at a comma, ampersand
// or space, so the text behind survives. An empty value stays empty, and pwdlen does not count as
// a password key.
TEST_F(LogSinkTest, HookCapturesLinesWithPasswordsMasked) {
    Remove(99102, 20261212);
    g_captured.clear();
    ASSERT_EQ(nullptr, KR_SetLogSinkHook(Capture));
    struct {
        const char* format;
        const char* arg;
        const char* expected;
    } cases[] = {
        {"login account=10001 password=%s", "s3cret!", "login account=10001 password=******"},
        {"Password: %s, next", "abc", "Password: ******, next"},
        {"pwd=%s&user=x", "p@ss", "pwd=******&user=x"},
        {"交易密码:%s 账号:10001", "654321", "交易密码:****** 账号:10001"},
        {"密码：%s，完成", "中文密码", "密码：******，完成"},
        {"pwdlen=%s", "6", "pwdlen=6"},
        {"no secret here: %s", "plain", "no secret here: plain"},
        {"password=%s", "", "password="},
    };
    // The key stands in the format and the value in the argument, so masking has to work on the
    // formatted text.
    for (const auto& c : cases) ASSERT_EQ(0, KR_AddLogInfo(99102, 2, c.format, c.arg));
    // Checked before the flush: the hook is expected to have run by the time KR_AddLogInfo
    // returns.
    ASSERT_EQ(static_cast<size_t>(8), g_captured.size());
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(std::string("99102/2/") + cases[i].expected, g_captured[i]);

    ASSERT_EQ(0, KR_FlushLogSink(5000));
    std::vector<std::string> lines = ReadLines(LogPath(99102, 20261212));
    ASSERT_EQ(8u, lines.size());
    for (const std::string& line : lines) {
        // The hook's text alone would not prove that the file is masked too.
        EXPECT_EQ(std::string::npos, line.find("s3cret")) << line;
        EXPECT_EQ(std::string::npos, line.find("654321")) << line;
    }
    Remove(99102, 20261212);
}

TEST_F(LogSinkTest, ErrorLinesNameTheFunctionAndLineAndKeepTheTextAsItIs) {
    g_captured.clear();
    ASSERT_EQ(nullptr, KR_SetLogSinkHook(Capture));
    // Long enough to show up a fixed-size buffer that cuts the function name.
    const std::string longName(300, 'f');
    struct {
        const char* function;
        int line;
        const char* text;
        std::string expected;
    } cases[] = {
        {"CKR_OrderBox::Send", 312, "数据准备失败!", "99106/6/函数名:CKR_OrderBox::Send 代码行号:312 错误日志:数据准备失败!"},
        {nullptr, 0, nullptr, "99106/6/函数名: 代码行号:0 错误日志:"},
        {"F", -1, "100% %s %d", "99106/6/函数名:F 代码行号:-1 错误日志:100% %s %d"},  // no format
        {longName.c_str(), 7, "x", "99106/6/函数名:" + longName + " 代码行号:7 错误日志:x"},    // not cut
    };
    // The text is passed as data: percent signs in it must come out unchanged, and null function
    // or text must come out empty.
    for (const auto& c : cases) ASSERT_EQ(0, KR_AddErrorLog(99106, 6, c.function, c.line, c.text));
    ASSERT_EQ(4u, g_captured.size());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cases[i].expected, g_captured[i]);
    EXPECT_EQ("函数名:G 代码行号:9 错误日志:y", KrErrorLine("G", 9, "y"));
    // The format form writes the very line KrErrorLine makes of the formatted text.
    ASSERT_EQ(0, KR_ADD_ERROR_LOGF(99106, 6, "CKR_X::Stop", 41, "头寸%lld的线程未在%u毫秒内结束[%s]", 12345678901LL,
                                   10000u, "数据"));
    ASSERT_EQ(5u, g_captured.size());
    EXPECT_EQ("99106/6/" + KrErrorLine("CKR_X::Stop", 41, "头寸12345678901的线程未在10000毫秒内结束[数据]"),
              g_captured[4]);
    ASSERT_EQ(0, KR_FlushLogSink(5000));
    Remove(99106, 20261212);
}

TEST_F(LogSinkTest, ManyThreadsLoseNoLineAndKeepEachThreadsOrder) {
    Remove(99103, 20261212);
    const int threads = 8, perThread = 500;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) KR_AddLogInfo(99103, 2, "thread %d line %d %s", t, i, "数据");
        });
    // All threads must have added their lines before the flush, or the count could fall short.
    for (auto& th : pool) th.join();
    ASSERT_EQ(0, KR_FlushLogSink(10000));

    std::vector<std::string> lines = ReadLines(LogPath(99103, 20261212));
    ASSERT_EQ(static_cast<size_t>(threads * perThread), lines.size());
    // next[t] is the line number due from thread t. Lines of different threads may interleave
    // freely.
    std::vector<int> next(threads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        size_t at = line.find(" 2 thread ");
        ASSERT_NE(std::string::npos, at) << line;
        ASSERT_EQ(2, std::sscanf(line.c_str() + at, " 2 thread %d line %d", &t, &i)) << line;
        ASSERT_TRUE(t >= 0 && t < threads) << line;
        EXPECT_EQ(next[t], i) << line;
        // Continues from the number just seen, so one gap is reported once and not for every later
        // line.
        next[t] = i + 1;
        // The line must end in the last argument, which a cut or merged line would not.
        EXPECT_EQ(line.size() - std::strlen("数据"), line.rfind("数据")) << line;
    }
    Remove(99103, 20261212);
}

TEST_F(LogSinkTest, NewDayNewFileAndFullFileContinuesInNextPart) {
    Remove(99104, 20270101);
    SetDay(2026, 12, 31);
    Remove(99104, 20261231);
    KR_AddLogInfo(99104, 2, "december");
    SetDay(2027, 1, 1);
    KR_AddLogInfo(99104, 2, "january");
    // Both lines are flushed with the clock already in January, so the december line reaches its
    // file only if its day was taken when it was added.
    ASSERT_EQ(0, KR_FlushLogSink(5000));
    std::vector<std::string> dec = ReadLines(LogPath(99104, 20261231));
    std::vector<std::string> jan = ReadLines(LogPath(99104, 20270101));
    ASSERT_EQ(1u, dec.size());
    ASSERT_EQ(1u, jan.size());
    EXPECT_NE(std::string::npos, dec[0].find("december"));
    EXPECT_NE(std::string::npos, jan[0].find("january"));
    Remove(99104, 20261231);
    Remove(99104, 20270101);

    // A small size limit: 60 lines of about 100 bytes spread over parts of at
    // most 2048 bytes, none lost.
    Remove(99105, 20270101);
    unsigned previous = KR_SetLogSinkFileLimit(2048);
    std::string filler(80, 'x');
    // A line takes at least 104 bytes with its CRLF, so at most 19 fit in 2048 bytes and 60 lines
    // need four parts or more.
    for (int i = 0; i < 60; ++i) KR_AddLogInfo(99105, 2, "%02d %s", i, filler.c_str());
    ASSERT_EQ(0, KR_FlushLogSink(5000));
    KR_SetLogSinkFileLimit(previous);
    KR_ExitLogSink(5000);  // closes the files so that they can be removed
    int total = 0, parts = 0;
    for (int part = 0; part < 50; ++part) {
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (!GetFileAttributesExA(LogPath(99105, 20270101, part).c_str(), GetFileExInfoStandard, &info)) continue;
        ++parts;
        EXPECT_LE(info.nFileSizeLow, 2048u) << part;
        for (const std::string& line : ReadLines(LogPath(99105, 20270101, part))) {
            int i = -1;
            ASSERT_EQ(1, std::sscanf(line.c_str() + line.find(" 2 ") + 3, "%d", &i)) << line;
            // Parts are read in ascending order and total runs on across them, so a lost, repeated
            // or misplaced line breaks the match.
            EXPECT_EQ(total, i);
            ++total;
        }
    }
    EXPECT_EQ(60, total);
    EXPECT_GE(parts, 3);
    Remove(99105, 20270101);
}

}  // namespace
