// The fee table: the file's bytes, a round trip, a missing, short or garbled file, the refused
// market and the save request on the hub.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <thread>

#include "EtfDataTestClock.h"
#include "KrEtfBenefit.h"
#include "KrEtfHub.h"
#include "KrEtfLogs.h"

namespace {

// The temp path already ends in a backslash, so the folder name is appended directly. A folder
// left by an earlier run is reused.
std::string BenefitFolder() {
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + "EtfBenefitTest";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}
// Read in binary, so the "\r\n" line ends reach the comparison as they are on disk.
std::string FileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
void PutText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}
// Atomic because the hub may run OnSave on another thread than the test's.
std::atomic<int> g_saves{0};
std::atomic<int> g_saveMarket{-1};
int OnSave(int, WPARAM w, LPARAM, INT_PTR) {
    // Stored before the count goes up, so a test that has seen the count change also sees the
    // market that belongs to it.
    g_saveMarket = int(w);
    ++g_saves;
    return 0;
}

}  // namespace

// Gives each test an absent fee file and an absent Data folder, and points the shared log into the
// test folder so that its lines can be read back. RemoveDirectoryA works only on an empty folder,
// so the file is deleted first.
class EtfBenefit : public ::testing::Test {
protected:
    std::string dir = BenefitFolder();
    std::string path = dir + "\\Data\\benefit.cfg";
    CLogFile* log = CLogFile::GetInstance();
    void SetUp() override {
        ::DeleteFileA(path.c_str());
        ::RemoveDirectoryA((dir + "\\Data").c_str());
        log->Configure(dir + "\\Prog.exe");
        log->SetOutputs(ETF_LOGOUT_FILE);
    }
    void TearDown() override {
        // Asked for before Configure moves the log back to the test program's own path; afterwards
        // the file to delete could not be found.
        const std::string file = log->GetFilePath();
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        log->Configure(self);
        log->SetOutputs(ETF_LOGOUT_FILE);
        if (!file.empty()) ::DeleteFileA(file.c_str());
        ::DeleteFileA(path.c_str());
    }
    std::string Logged() { return log->GetFilePath().empty() ? std::string() : FileText(log->GetFilePath()); }
};

TEST_F(EtfBenefit, WrittenBytesAndTheRoundTrip) {
    CBenefitDataMgr fees(path);
    float sz[12] = {}, sh[12] = {};
    sz[2] = 0.3f;
    sz[4] = 1.0f;
    sz[6] = 0.06f;
    // Multiples of 0.25 are exact in a float, so the values can be compared without a tolerance,
    // and each differs, which reveals a swapped position.
    for (int i = 0; i < 12; ++i) sh[i] = 0.25f * float(i);
    ASSERT_TRUE(fees.SetBenefit(0, sz));
    ASSERT_TRUE(fees.SetBenefit(1, sh));
    ASSERT_TRUE(fees.Write()) << "the Data folder is made when missing";
    // The file does not follow the array's order. Reading the second line as value / 0.25 gives
    // the indexes 2, 4, 6, 8, 7, 9, 5, 3, 0, 10, 1, 11; market 0 comes first, and each line ends
    // in a space and "\r\n".
    EXPECT_EQ(FileText(path), "0.3 1 0.06 0 0 0 0 0 0 0 0 0 \r\n"
                              "0.5 1 1.5 2 1.75 2.25 1.25 0.75 0 2.5 0.25 2.75 \r\n");
    CBenefitDataMgr again(path);
    ASSERT_TRUE(again.Read());
    float back[12];
    ASSERT_TRUE(again.GetBenefit(1, back));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], sh[i]) << i;
    ASSERT_TRUE(again.GetBenefit(0, back));
    EXPECT_EQ(back[6], 0.06f);
}

TEST_F(EtfBenefit, MissingShortAndGarbledFilesKeepWhatTheyCannotGive) {
    CBenefitDataMgr fees(path);
    float keep[12];
    // 7 appears in none of the texts below, so a 7 found afterwards was not overwritten.
    for (int i = 0; i < 12; ++i) keep[i] = 7;
    fees.SetBenefit(0, keep);
    fees.SetBenefit(1, keep);
    float v[12];
    EXPECT_FALSE(fees.Read()) << "no file";
    fees.GetBenefit(0, v);
    EXPECT_EQ(v[2], 7.0f);
    ::CreateDirectoryA((dir + "\\Data").c_str(), nullptr);
    struct Case {
        const char* text;
        int changed;  // values read, in the file's order 2, 4, 6 ...
    } cases[] = {{"1 2 3", 3}, {"1 junk 3 4", 1}, {"garbage", 0}};
    // Reading stops at the first word that is not a number. "1 junk 3 4" changes only index 2, and
    // the 3 after the junk is not taken for index 6; "1 2 3" fills indexes 2, 4 and 6 and leaves
    // index 8, the fourth in the file.
    for (const Case& c : cases) {
        fees.SetBenefit(0, keep);
        PutText(path, c.text);
        // One value is enough for Read to return true, even though the table is incomplete.
        EXPECT_EQ(fees.Read(), c.changed > 0) << c.text;
        fees.GetBenefit(0, v);
        EXPECT_EQ(v[2], c.changed >= 1 ? 1.0f : 7.0f) << c.text;
        EXPECT_EQ(v[6], c.changed >= 3 ? 3.0f : 7.0f) << c.text;
        EXPECT_EQ(v[8], 7.0f) << c.text;
        // None of the texts has a second line, so market 1 must keep its values.
        fees.GetBenefit(1, v);
        EXPECT_EQ(v[11], 7.0f) << c.text;
    }
    EXPECT_NE(Logged().find("费用数据不完整,读到1项"), std::string::npos);
    CBenefitDataMgr none("");
    EXPECT_FALSE(none.Read());
    EXPECT_FALSE(none.Write());
    EXPECT_NE(Logged().find("读取费用数据失败,"), std::string::npos);
    EXPECT_NE(Logged().find("写入费用数据失败,"), std::string::npos);
}

TEST_F(EtfBenefit, OnlyMarketsZeroAndOneAndASaveRequestPerChange) {
    CMsgHub* hub = CMsgHub::GetInstance();
    ASSERT_TRUE(hub->Start(2));
    ASSERT_TRUE(hub->Subscribe(MSG_SAVE_DATA, &OnSave, 0));
    // The counter is global and outlives a test, so it starts again from 0 here.
    g_saves = 0;
    CBenefitDataMgr fees(path);
    float v[12], w[12];
    for (int i = 0; i < 12; ++i) v[i] = w[i] = 3;
    EXPECT_FALSE(fees.GetBenefit(2, w));
    EXPECT_EQ(w[0], 3.0f) << "nothing copied";
    EXPECT_FALSE(fees.SetBenefit(2, v));
    EXPECT_FALSE(fees.SetBenefit(-1, v));
    EXPECT_NE(Logged().find("错误的市场类型, nType = 2"), std::string::npos);
    ASSERT_TRUE(fees.SetBenefit(1, v));
    // The save request arrives through the hub, not within SetBenefit, so the test has to wait for
    // it.
    EXPECT_TRUE(EtfWaitFor([] { return g_saves.load() == 1; }));
    EXPECT_EQ(g_saveMarket.load(), 1);
    fees.GetBenefit(0, w);
    EXPECT_EQ(w[0], 0.0f) << "market 0 untouched";
    hub->Unsubscribe(MSG_SAVE_DATA, &OnSave);
    hub->Stop();
    EXPECT_EQ(g_saves.load(), 1) << "refused markets post nothing";
}

TEST(EtfBenefitConcurrencyTest, SavesOfBothMarketsAtOnceAllSucceedAndTheLastHoldsBoth) {
    const std::string path = BenefitFolder() + "\\together.cfg";
    ::DeleteFileA(path.c_str());
    CBenefitDataMgr fees(path);
    float sh[12], sz[12];
    for (int i = 0; i < 12; ++i) {
        // Halves and quarters are exact in a float and the two tables share no value, so memcmp
        // can show both a lost digit and a mixed-up market.
        sh[i] = 0.5f + float(i);
        sz[i] = 2.25f + float(i);
    }
    // The two saves the settings dialog's "确定" asks for run on two workers at the same time.
    std::atomic<int> failed{0};
    std::atomic<bool> go{false};
    auto saver = [&] {
        // Both threads spin here until go is set, so their writes overlap instead of one finishing
        // while the other starts.
        while (!go.load()) {
        }
        // 40 saves on each of two threads make 80 chances to collide on the same file.
        for (int k = 0; k < 40; ++k) failed += fees.Write() ? 0 : 1;
    };
    std::thread a(saver), b(saver);
    // Set while the threads still wait for go, so each save, and thus the last one, holds both
    // tables.
    fees.SetBenefit(1, sh);
    fees.SetBenefit(0, sz);
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(0, failed.load()) << "every save wrote the file";
    // A new manager starts without these values, so what it returns must have come from the file.
    CBenefitDataMgr back(path);
    ASSERT_TRUE(back.Read());
    float r[12];
    back.GetBenefit(1, r);
    EXPECT_EQ(0, std::memcmp(r, sh, sizeof r));
    back.GetBenefit(0, r);
    EXPECT_EQ(0, std::memcmp(r, sz, sizeof r));
    ::DeleteFileA(path.c_str());
}
