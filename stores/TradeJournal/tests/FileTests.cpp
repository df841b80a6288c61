// CTradeJournalBase over real files: the library's start, journals on disk with GBK paths, conversion read
// back with CipherBox, and the figures of writing and reading 100,000 entries.
#include "KrAfxCore.h"  // windows.h, after winsock2.h

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "CipherBox.h"
#include "JournalTestKit.h"
#include "KrTempFiles.h"
#include "TradeJournal.h"

using jkit::Bytes;
using jkit::Request;
using jkit::RequestMaker;

namespace {

using krtest::TempFolder;
constexpr auto Slurp = &krtest::Slurp<Bytes>;

char kKey[] = "QRV-journal-key-24bytes!";

// Reads every entry of an open journal and compares it with the expected one; then there is none left.
void ExpectEntries(CTradeJournalBase& r, const std::vector<Bytes>& expected) {
    std::unique_ptr<char[]> owned;
    char* buffer = nullptr;
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(0, r.GetNextRecord(buffer)) << k;
        if (owned.get() != buffer) owned.reset(buffer);
        ASSERT_EQ(expected[k], Bytes(buffer, buffer + expected[k].size())) << k;
    }
    EXPECT_EQ(-4, r.GetNextRecord(buffer));
}

}  // namespace

TEST(TradeJournalFile, StartingTheLibraryInstallsTheCrashFilter) {
    HMODULE self = GetModuleHandleA("TradeJournal.dll");
    ASSERT_NE(nullptr, self);
    const std::string dir = TempFolder("kr-tj-start");
    std::string path = dir + "\\start.log";
    CTradeJournalBase j;
    ASSERT_EQ(0, j.Open(2, &path[0], 1, 0, nullptr, nullptr, 0, 0, 0));
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCSTR>(current), &owner));
    EXPECT_EQ(self, owner) << "the process's filter is the one TradeJournal installed";
}

TEST(TradeJournalFile, JournalsOnDiskReadBackAndConvert) {
    const std::string dir = TempFolder("交易日志");
    CipherBox box;
    for (int encrypt : {0, 1}) {
        SCOPED_TRACE(encrypt);
        std::string path = dir + "\\委托" + std::to_string(encrypt) + ".log";
        // An older, longer file under the same name is replaced, not read as a torn entry.
        std::ofstream(path, std::ios::binary) << std::string(5000, 'x');
        std::vector<Bytes> expected;
        RequestMaker m(11);
        {
            CTradeJournalBase w;
            char text[] = "期权账户";
            ASSERT_EQ(0, w.Open(2, &path[0], 1, encrypt, kKey, text, 7, 8, 2048));
            EXPECT_EQ(1024, w.GetFileSize());
            int i = 0;
            for (int fn : {110100, 140200, 140200, 140201, 140402, 140303, 110200, 130100}) {
                Request q = m.Make(fn, i++);
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
                expected.push_back(jkit::Expected(q));
            }
            for (; i < 300; ++i) {
                Request q = m.Next(i);
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
                expected.push_back(jkit::Expected(q));
            }
            EXPECT_EQ(300, w.GetRecordCount());
        }
        CTradeJournalBase r;
        ASSERT_EQ(0, r.Open(0, &path[0], 0, 0, nullptr, nullptr, 0, 0, 0));
        ASSERT_EQ(300, r.GetRecordCount());
        EXPECT_EQ(0, r.IsTorn());
        const int L = r.GetEntrySize();
        ExpectEntries(r, expected);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(0, r.ConvertToNoCompressFile());

        const std::string copyPath = dir + "\\委托" + std::to_string(encrypt) + "_ext.log";
        const Bytes copy = Slurp(copyPath);
        ASSERT_EQ(static_cast<size_t>(1024 + 300 * L), copy.size());
        KR_struJournalFileHead h;
        std::memcpy(&h, copy.data(), sizeof h);
        EXPECT_EQ(0, h.nCompressKind);
        EXPECT_EQ(1, h.nEncrypt);
        EXPECT_EQ(0, std::strcmp("期权账户", h.szText));
        Bytes data(copy.begin() + 1024, copy.end());
        ASSERT_EQ(0, box.D3desDecrypt(h.szKey, KR_DES_MODE_3DES, data.data(), data.data(), static_cast<int>(data.size()),
                                      KR_DES_BLOCK));
        for (size_t k = 0; k < expected.size(); ++k) {
            Bytes e = expected[k];
            e.resize(static_cast<size_t>(L), 0);
            ASSERT_EQ(e, Bytes(data.begin() + static_cast<ptrdiff_t>(k * L),
                               data.begin() + static_cast<ptrdiff_t>((k + 1) * L)))
                << k;
        }
        // No password on disk, in the clear or under the key the file carries.
        const Bytes journal = Slurp(path);
        jkit::TestCipher boxCipher;  // CipherBox
        for (const Bytes* f : {&journal, &copy}) {
            const Bytes clear = jkit::PlainData(*f, boxCipher);
            for (const char* pw : {jkit::kLoginPassword, jkit::kBankPassword, jkit::kFundPassword}) {
                EXPECT_FALSE(jkit::Contains(*f, pw)) << pw;
                EXPECT_FALSE(jkit::Contains(clear, pw)) << pw;
            }
        }
    }
}

TEST(TradeJournalFile, ResultsOnDisk) {
    const std::string dir = TempFolder("kr-tj-results");
    std::string other = dir + "\\other.log";
    std::ofstream(other, std::ios::binary) << std::string(2048, '\0');
    std::string missing = dir + "\\missing.log";
    std::string folderAsFile = dir;
    struct Case {
        int mode;
        std::string* path;
        int result;
    } cases[] = {{0, &other, -4}, {0, &missing, -3}, {2, &folderAsFile, -3}, {0, nullptr, -1}, {5, &other, -2}};
    for (const Case& c : cases) {
        CTradeJournalBase j;
        EXPECT_EQ(c.result, j.Open(c.mode, c.path != nullptr ? &(*c.path)[0] : nullptr, 1, 0, nullptr, nullptr, 0, 0, 0))
            << c.mode << " " << (c.path != nullptr ? *c.path : "(null)");
        EXPECT_EQ(0, j.GetFileSize());
        EXPECT_EQ(0, j.GetRecordCount());
    }
}

// A writer's finished entries are in the file at once, whatever becomes of the writer: read back while it
// still holds the journal open, and after its process was killed with the journal open (no close, no
// flush), every entry it finished reads back and the journal shows no torn write.
constexpr int kChildEntries = 37;
constexpr UINT kChildExit = 77;

// Writes the entries of the writer that dies; returns how many it wrote (kChildEntries: all), -1 when the journal
// would not open.
int WriteChildEntries(CTradeJournalBase& w, int encrypt, std::string path) {
    if (w.Open(2, &path[0], 1, encrypt, kKey, nullptr, 0, 0, 0) != 0) return -1;
    RequestMaker m(31);
    for (int i = 0; i < kChildEntries; ++i) {
        Request q = m.Next(i);
        if (w.WriteRecord(&q.info, q.Data()) != 0) return i;
    }
    return kChildEntries;
}

// The writer that dies, in a process of its own that WriterThatDiesKeepsEveryFinishedEntry starts as
// "<this program> --kr-journal-child": it writes the entries into the journal KR_TJ_CHILD_JOURNAL names and kills
// itself holding the journal open. It runs as the program starts, before GoogleTest reads its command line, so
// the child never reaches the tests; exit code 1 says a write failed.
[[maybe_unused]] const bool kIsJournalChild = [] {
    if (std::strstr(GetCommandLineA(), " --kr-journal-child") == nullptr) return false;
    char path[MAX_PATH] = {}, encrypt[8] = {};
    if (GetEnvironmentVariableA("KR_TJ_CHILD_JOURNAL", path, sizeof path) == 0 ||
        GetEnvironmentVariableA("KR_TJ_CHILD_ENCRYPT", encrypt, sizeof encrypt) == 0) {
        ExitProcess(1);
    }
    CTradeJournalBase* w = new CTradeJournalBase;  // never closed: the process dies holding it
    if (WriteChildEntries(*w, std::atoi(encrypt), path) != kChildEntries) ExitProcess(1);
    TerminateProcess(GetCurrentProcess(), kChildExit);
    return true;
}();

TEST(TradeJournalFile, WriterThatDiesKeepsEveryFinishedEntry) {
    const std::string dir = TempFolder("kr-tj-dies");
    char self[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameA(nullptr, self, sizeof self));
    std::vector<Bytes> expected;
    RequestMaker m(31);
    for (int i = 0; i < kChildEntries; ++i) expected.push_back(jkit::Expected(m.Next(i)));
    for (int encrypt : {0, 1}) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE(std::string(killed ? "killed writer" : "open writer") + (encrypt ? ", encrypted" : ""));
            std::string path = dir + "\\dies" + std::to_string(encrypt) + (killed ? "k" : "o") + ".log";
            std::unique_ptr<CTradeJournalBase> open;
            if (killed) {
                SetEnvironmentVariableA("KR_TJ_CHILD_JOURNAL", path.c_str());
                SetEnvironmentVariableA("KR_TJ_CHILD_ENCRYPT", encrypt ? "1" : "0");
                std::string cmd = std::string("\"") + self +
                                  "\" --kr-journal-child";
                STARTUPINFOA si = {};
                si.cb = sizeof si;
                PROCESS_INFORMATION pi = {};
                ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
                const DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
                ASSERT_EQ(WAIT_OBJECT_0, waited);
                ASSERT_EQ(kChildExit, code) << "the child wrote every entry, then was killed";
            } else {
                open.reset(new CTradeJournalBase);
                ASSERT_EQ(kChildEntries, WriteChildEntries(*open, encrypt, path)) << "entries written";
            }
            CTradeJournalBase r;
            ASSERT_EQ(0, r.Open(0, &path[0], 0, 0, nullptr, nullptr, 0, 0, 0));
            ASSERT_EQ(kChildEntries, r.GetRecordCount());
            EXPECT_EQ(0, r.IsTorn());
            ExpectEntries(r, expected);
        }
    }
}

// Writing and reading 100,000 realistic entries, encrypted, beside the same bytes written with one
// sequential write per entry and decoded from memory; and 10,000 entries, to see that time grows with the
// entries and no faster.
TEST(TradeJournalFile, Figures) {
    const std::string dir = TempFolder("kr-tj-figures");
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    double perEntry[2][2] = {};
    for (int round = 0; round < 2; ++round) {
        const int n = round == 0 ? 10000 : 100000;
        std::string path = dir + "\\figures" + std::to_string(n) + ".log";
        RequestMaker m(21);
        std::vector<Request> reqs;
        reqs.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) reqs.push_back(m.Next(i));

        auto t0 = Clock::now();
        {
            CTradeJournalBase w;
            ASSERT_EQ(0, w.Open(2, &path[0], 1, 1, kKey, nullptr, 0, 0, 0));
            for (Request& q : reqs) ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
        }
        const double writeUs = us(Clock::now() - t0);

        const Bytes file = Slurp(path);
        KR_struJournalFileHead h;
        std::memcpy(&h, file.data(), sizeof h);
        const size_t each = (file.size() - 1024) / static_cast<size_t>(n);
        std::string basePath = dir + "\\baseline.bin";
        t0 = Clock::now();
        {
            HANDLE f = CreateFileA(basePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, f);
            DWORD put = 0;
            for (int i = 0; i < n; ++i) WriteFile(f, file.data() + 1024 + i * each, static_cast<DWORD>(each), &put, nullptr);
            CloseHandle(f);
        }
        const double baseWriteUs = us(Clock::now() - t0);

        t0 = Clock::now();
        {
            CTradeJournalBase r;
            ASSERT_EQ(0, r.Open(0, &path[0], 0, 0, nullptr, nullptr, 0, 0, 0));
            char* buffer = nullptr;
            for (int i = 0; i < n; ++i) ASSERT_EQ(0, r.GetNextRecord(buffer));
            delete[] buffer;
        }
        const double readUs = us(Clock::now() - t0);

        jkit::TestCipher cipher;  // CipherBox
        // Two reference readers: the plain entries decoded from memory, and the stored (encrypted) bytes
        // decrypted and decoded from memory, which is the least any reader of this file does.
        t0 = Clock::now();
        const Bytes plain = jkit::PlainData(file, cipher);
        const double decryptUs = us(Clock::now() - t0);
        t0 = Clock::now();
        const int decoded = jkit::DecodeInMemory(plain, n, ((h.nLargest + 160) + 7) & ~7);
        const double baseReadUs = us(Clock::now() - t0);
        EXPECT_EQ(n, decoded);
        std::printf("journal %d entries: decrypting the stored bytes in memory %.2f us/entry; read against "
                    "decrypt and decode in memory %.1fx\n",
                    n, decryptUs / n, readUs / (decryptUs + baseReadUs));

        DeleteFileA(path.c_str());
        DeleteFileA(basePath.c_str());
        perEntry[round][0] = writeUs / n;
        perEntry[round][1] = readUs / n;
        std::printf("journal %d entries (encrypted, %zu bytes): write %.2f us/entry (baseline %.2f, %.1fx), "
                    "read %.2f us/entry (baseline %.2f, %.1fx)\n",
                    n, file.size(), writeUs / n, baseWriteUs / n, writeUs / baseWriteUs, readUs / n,
                    baseReadUs / n, readUs / baseReadUs);
    }
    std::printf("journal 100,000 against 10,000 entries: write %.1fx, read %.1fx the time\n",
                10 * perEntry[1][0] / perEntry[0][0], 10 * perEntry[1][1] / perEntry[0][1]);
}
