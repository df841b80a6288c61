// The settings dialog and the creation/redemption list dialog on a real display, run modally and driven
// once shown: the fee page's stored fees and what its fields refuse; "确定" storing fees (the fee file
// rewritten through the data thread), switches and the quick list, Shanghai first; the twelve-ETF limit;
// "重置" then "取消"; a switch key that cannot be written; stored switch arrays of every length; the
// report's snapshot, colours and dead keys. Fourteen ETFs (seven per market) feed the "常用" grids.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EtfDeskTestHost.h"
#include "EtfSettingSteps.h"
#include "KrEtfHub.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingDlg.h"
#include "KrFileReplace.h"

using namespace etfdesk;

namespace {

::testing::Environment* const g_settingGdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);

const char* const kRegistryRoot = "Software\\KR_ETF_SETTING_TEST";

// What the module has while it is loaded: its application (whose registry key the settings live under),
// the hub and the data thread (which writes the fee file when the fee table asks).
class EtfModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        if (!AfxGetApp()) app_.reset(new CWinApp("EtfSettingTest"));
        AfxGetApp()->SetRegistryKey("KR_ETF_SETTING_TEST");
        ASSERT_TRUE(CMsgHub::GetInstance()->Start(2));
        ASSERT_EQ(1, CDataUIThread::GetInstance()->Start());
    }
    void TearDown() override {
        CDataUIThread::GetInstance()->Stop();
        CMsgHub::GetInstance()->Stop();
        ::DeleteFileA(CDataUIThread::GetInstance()->Fees().GetPath().c_str());
        app_.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
    }

private:
    std::unique_ptr<CWinApp> app_;
};
::testing::Environment* const g_settingModule = ::testing::AddGlobalTestEnvironment(new EtfModuleEnvironment);

const char* const kShCodes[7] = {"510050", "510300", "510500", "510180", "510880", "512100", "512880"};
const char* const kSzCodes[7] = {"159901", "159902", "159903", "159915", "159919", "159922", "159949"};

void Put(CKRDCM_struStockMarketCode& r, const char* code, const char* name, int market) {
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.szCode, code, sizeof r.szCode);
    std::strncpy(r.szName, name, sizeof r.szName);
    r.nMarket = market;
}

int FourteenEtfs(std::vector<CKRDCM_struStockMarketCode>& rows, int market) {
    rows.clear();
    for (int i = 0; i < 7; ++i) {
        CKRDCM_struStockMarketCode r;
        char name[32];
        std::snprintf(name, sizeof name, "%sETF%d", market == 0 ? "深" : "沪", i + 1);
        Put(r, market == 0 ? kSzCodes[i] : kShCodes[i], name, market);
        rows.push_back(r);
    }
    return int(rows.size());
}

const char* const kQuickKey = "ETFComETFList-0";
const char* const kQuickValue = "ComETFList";

// What the registry holds, read with the registry classes (an absent value reads as `absent`).
std::vector<int> StoredSwitches(bool* present = nullptr) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    CArray<int, int> a;
    const bool ok = reg.Open(SwitchKeyName()) && reg.Read(kSwitchValueName, a);
    if (present) *present = ok;
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(a[i]);
    return out;
}
void StoreSwitchArray(const std::vector<int>& v) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, FALSE);
    ASSERT_TRUE(reg.Open(SwitchKeyName()));
    CArray<int, int> a;
    for (int x : v) a.Add(x);
    ASSERT_TRUE(reg.Write(kSwitchValueName, a));
}
std::vector<std::string> StoredQuick(bool* present = nullptr) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    CStringArray a;
    const bool ok = reg.Open(kQuickKey) && reg.Read(kQuickValue, a);
    if (present) *present = ok;
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back((LPCSTR)a[i]);
    return out;
}
void StoreQuick(const std::vector<std::string>& v) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, FALSE);
    ASSERT_TRUE(reg.Open(kQuickKey));
    CStringArray a;
    for (const std::string& s : v) a.Add(s.c_str());
    ASSERT_TRUE(reg.Write(kQuickValue, a));
}
void DeleteValue(const char* key, const char* value) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, FALSE);
    if (reg.Open(key)) reg.DeleteValue(value);
}
std::vector<std::string> MemoryQuick() {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < QuickEtfList().GetSize(); ++i) out.push_back((LPCSTR)QuickEtfList()[i]);
    return out;
}

std::vector<float> Fees(int market) {
    float v[kFeeCount] = {};
    ModuleData::GetBenefitInfo(market, v);
    return std::vector<float>(v, v + kFeeCount);
}
void SetFees(int market, float base) {
    float v[kFeeCount];
    for (int i = 0; i < kFeeCount; ++i) v[i] = base + 0.25f * float(i);
    ASSERT_TRUE(ModuleData::SetBenefitInfo(market, v));
}

}  // namespace

class EtfSettingDlgTest : public KrWindowTest {
protected:
    CEtfTestHost host;
    void SetUp() override {
        KrWindowTest::SetUp();
        AllowReal(AFX_MODAL_DIALOG);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        ASSERT_TRUE(host.CreateHost("ETF settings", 300, 200));
        CSettingDlg::s_pfnEtfSource = &FourteenEtfs;
        SetSwitchKeyName(nullptr);
        DeleteValue(SwitchKeyName(), kSwitchValueName);
        DeleteValue(kQuickKey, kQuickValue);
        QuickEtfList().RemoveAll();
        SetSwitches({});
        ASSERT_NO_FATAL_FAILURE(SetFees(kFeeMarketShanghai, 0.3f));
        ASSERT_NO_FATAL_FAILURE(SetFees(kFeeMarketShenzhen, 1.5f));
    }
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        CSettingDlg::s_pfnEtfSource = &ModuleData::GetEtfBasicInf;
        SetSwitchKeyName(nullptr);
        host.DestroyWindow();
        KrWindowTest::TearDown();
    }
    // Runs the dialog; `drive` gets it once it is shown and must end it.
    INT_PTR Run(const std::function<void(CSettingDlg&)>& drive) {
        bool ran = false;
        OnModalShown([&](CWnd* w) {
            ran = true;
            drive(*static_cast<CSettingDlg*>(w));
        });
        CSettingDlg dlg(&host);
        const INT_PTR r = dlg.DoModal();
        EXPECT_TRUE(ran);
        OnModalShown(nullptr);
        return r;
    }
    static void Press(CSettingDlg& d, UINT id) { ClickButton(::GetDlgItem(d.m_hWnd, id)); }
    static void ShowTab(CSettingDlg& d, int tab) {
        d.m_tab.SetCurFocus(tab);  // the user's click: the dialog hears TCN_SELCHANGE
        PumpFor(0);
    }
    static CLMGGridCheckItem* Box(CLMGGridCtrl& g, int row) { return etfsteps::Box(g, row); }
    static bool Ticked(CLMGGridCtrl& g, int row) { return etfsteps::Ticked(g, row); }
    static void ClickBox(CLMGGridCtrl& g, int row) { etfsteps::ClickBox(g, row); }
    static CString FieldText(CSettingDlg& d, int market, int index) {
        return TextOf(d.m_trade.Field(market, index).m_hWnd);
    }
};

TEST_F(EtfSettingDlgTest, FeePageShowsStoredFeesAndRefusesWhatItCannotHold) {
    const std::vector<float> sh = Fees(kFeeMarketShanghai), sz = Fees(kFeeMarketShenzhen);
    Run([&](CSettingDlg& d) {
        EXPECT_TRUE(IsVisible(d.m_trade.m_hWnd));
        EXPECT_FALSE(IsVisible(d.m_fun.m_hWnd));
        EXPECT_FALSE(IsVisible(d.m_gridSz.m_hWnd));
        for (int i = 0; i < kFeeCount; ++i) {
            EXPECT_STREQ(FeeText(sh[size_t(i)]).c_str(), FieldText(d, kFeeMarketShanghai, i)) << i;
            EXPECT_STREQ(FeeText(sz[size_t(i)]).c_str(), FieldText(d, kFeeMarketShenzhen, i)) << i;
            // The table's fields, by their ids.
            EXPECT_EQ(kShanghaiFeeFields[i], d.m_trade.Field(kFeeMarketShanghai, i).GetDlgCtrlID());
            EXPECT_EQ(kShenzhenFeeFields[i], d.m_trade.Field(kFeeMarketShenzhen, i).GetDlgCtrlID());
            EXPECT_EQ(UINT(kFeeTextLimit), d.m_trade.Field(kFeeMarketShenzhen, i).GetLimitText());
        }
        EXPECT_STREQ("0.30", FieldText(d, kFeeMarketShanghai, 0));
        EXPECT_STREQ("4.25", FieldText(d, kFeeMarketShenzhen, 11));
        // Typed from empty: a third decimal and a value above 9999.99 are refused.
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {{"0.015", "0.01"}, {"10000", "1000"}, {"9999.99", "9999.99"}, {"12.5", "12.5"}};
        for (const auto& c : cases) {
            CEditNumber& f = d.m_trade.Field(kFeeMarketShanghai, 3);
            f.SetWindowText("");
            f.SetFocus();
            TypeText(f.m_hWnd, c.typed);
            PumpUntil([&] { return false; }, 60);
            EXPECT_STREQ(c.shown, TextOf(f.m_hWnd)) << c.typed;
        }
        // The tabs show their pages.
        ShowTab(d, 1);
        EXPECT_TRUE(IsVisible(d.m_fun.m_hWnd));
        EXPECT_FALSE(IsVisible(d.m_trade.m_hWnd));
        ShowTab(d, 2);
        EXPECT_TRUE(IsVisible(d.m_gridSz.m_hWnd) && IsVisible(d.m_gridSh.m_hWnd));
        EXPECT_FALSE(IsVisible(d.m_fun.m_hWnd));
        ShowTab(d, 0);
        EXPECT_TRUE(IsVisible(d.m_trade.m_hWnd));
        EXPECT_FALSE(IsVisible(d.m_gridSh.m_hWnd));
        EXPECT_TRUE(SaveScreenshot(d.m_hWnd, ShotFile("etf_setting_fees.png").c_str()));
        Press(d, IDC_ETF_SET_CANCEL);
    });
    EXPECT_EQ(sh, Fees(kFeeMarketShanghai)) << "取消 stores nothing";
}

TEST_F(EtfSettingDlgTest, OkStoresFeesSwitchesAndQuickListShanghaiFirst) {
    // The data thread writes the fee file when the fee table asks through the hub.
    CDataUIThread* data = CDataUIThread::GetInstance();
    const std::string file = data->Fees().GetPath();
    ::DeleteFileA(file.c_str());
    StoreQuick({"159915 "});
    ASSERT_TRUE(LoadQuickEtfList());

    const INT_PTR r = Run([&](CSettingDlg& d) {
        // Rows in the data layer's order, texts by market, the stored entry ticked.
        ASSERT_EQ(7, d.m_gridSz.GetRowCount());
        ASSERT_EQ(7, d.m_gridSh.GetRowCount());
        EXPECT_STREQ("深市", d.m_gridSz.GetColumnName(0));
        EXPECT_STREQ("沪市", d.m_gridSh.GetColumnName(0));
        EXPECT_STREQ("常用", d.m_gridSh.GetColumnName(1));
        EXPECT_EQ(150, d.m_gridSz.GetColumnWidth(0));
        EXPECT_EQ(50, d.m_gridSz.GetColumnWidth(1));
        EXPECT_EQ(DWORD(LMGGRID_HEADER_SHOW), d.m_gridSz.GetHeaderFlags());
        EXPECT_STREQ("159901    深ETF1", d.m_gridSz.GetRow(0)->GetItem(0)->GetLabel());
        EXPECT_STREQ("510050  沪ETF1", d.m_gridSh.GetRow(0)->GetItem(0)->GetLabel());
        for (int i = 0; i < 7; ++i) EXPECT_EQ(i == 3, Ticked(d.m_gridSz, i)) << i;
        // Fees typed, switches 0, 2 and 6 ticked, two Shanghai ETFs added to the Shenzhen one.
        d.m_trade.Field(kFeeMarketShanghai, 0).SetWindowText("1.23");
        d.m_trade.Field(kFeeMarketShenzhen, 11).SetWindowText("9999.99");
        ShowTab(d, 1);
        for (int i : {0, 2, 6}) ClickButton(::GetDlgItem(d.m_fun.m_hWnd, kSwitchBoxes[i]));
        ShowTab(d, 2);
        ClickBox(d.m_gridSh, 4);
        ClickBox(d.m_gridSh, 1);
        EXPECT_TRUE(Ticked(d.m_gridSh, 4) && Ticked(d.m_gridSh, 1));
        EXPECT_TRUE(SaveScreenshot(d.m_hWnd, ShotFile("etf_setting_quick.png").c_str()));
        ShowTab(d, 1);
        EXPECT_TRUE(SaveScreenshot(d.m_hWnd, ShotFile("etf_setting_switches.png").c_str()));
        Press(d, IDC_ETF_SET_OK);
    });
    EXPECT_EQ(IDOK, r);
    EXPECT_TRUE(ModalLog().size() == 1) << "no message box";
    // Fees of both markets in the table and, through the data thread, in the file.
    std::vector<float> sh = Fees(kFeeMarketShanghai), sz = Fees(kFeeMarketShenzhen);
    EXPECT_FLOAT_EQ(1.23f, sh[0]);
    EXPECT_FLOAT_EQ(0.55f, sh[1]);
    EXPECT_FLOAT_EQ(9999.99f, sz[11]);
    EXPECT_FLOAT_EQ(1.5f, sz[0]);
    float fromFile[2][kFeeCount] = {};
    ASSERT_TRUE(PumpUntil([&] {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return false;
        char buf[2048];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        return ReadBenefitText(std::string(buf, n), fromFile) == 2 * kFeeCount && fromFile[1][0] == sh[0] &&
               fromFile[0][11] == sz[11];
    }, 5000)) << file;
    for (int i = 0; i < kFeeCount; ++i) {
        EXPECT_FLOAT_EQ(sh[size_t(i)], fromFile[1][i]);
        EXPECT_FLOAT_EQ(sz[size_t(i)], fromFile[0][i]);
    }
    // Seven switches, stored and in the module.
    const std::vector<int> want = {1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(want, StoredSwitches());
    EXPECT_EQ(want, GetSwitches());
    // Shanghai's ticked rows in grid order, then Shenzhen's.
    const std::vector<std::string> quick = {"510300 ", "510880 ", "159915 "};
    EXPECT_EQ(quick, MemoryQuick());
    EXPECT_EQ(quick, StoredQuick());
    ::DeleteFileA(file.c_str());
}

TEST_F(EtfSettingDlgTest, ThirteenthEtfRefusedUntickingAlwaysAllowed) {
    std::vector<std::string> twelve;
    for (const char* c : kShCodes) twelve.push_back(std::string(c) + " ");
    for (int i = 0; i < 5; ++i) twelve.push_back(std::string(kSzCodes[i]) + " ");
    StoreQuick(twelve);
    ASSERT_TRUE(LoadQuickEtfList());
    AnswerMessageBox("提示", IDOK);
    Run([&](CSettingDlg& d) {
        ShowTab(d, 2);
        ASSERT_EQ(12, d.CountTicked());
        ClickBox(d.m_gridSz, 5);  // a thirteenth
        EXPECT_FALSE(Ticked(d.m_gridSz, 5));
        ASSERT_EQ(2u, ModalLog().size());
        EXPECT_EQ("提示", ModalLog()[1].caption);
        EXPECT_EQ(kQuickFullText, ModalLog()[1].text);
        ClickBox(d.m_gridSh, 0);  // unticking at the limit
        EXPECT_FALSE(Ticked(d.m_gridSh, 0));
        ClickBox(d.m_gridSz, 5);  // the twelfth again
        EXPECT_TRUE(Ticked(d.m_gridSz, 5));
        EXPECT_EQ(12, d.CountTicked());
        EXPECT_EQ(2u, ModalLog().size()) << "no second refusal";
        Press(d, IDC_ETF_SET_CANCEL);
    });
    EXPECT_EQ(twelve, StoredQuick()) << "取消 keeps the stored list";
    EXPECT_EQ(twelve, MemoryQuick());
}

TEST_F(EtfSettingDlgTest, ResetThenCancelKeepsEveryStoredSetting) {
    StoreSwitchArray({1, 1, 1, 1, 1, 1, 1});
    StoreQuick({"510050 ", "159901 "});
    ASSERT_TRUE(LoadQuickEtfList());
    const std::vector<float> sh = Fees(kFeeMarketShanghai), sz = Fees(kFeeMarketShenzhen);
    const INT_PTR r = Run([&](CSettingDlg& d) {
        EXPECT_EQ(2, d.CountTicked());
        EXPECT_EQ(std::vector<bool>(7, true), d.m_fun.GetBoxes());
        Press(d, IDC_ETF_SET_RESET);
        for (int i = 0; i < kFeeCount; ++i) {
            EXPECT_STREQ("0", FieldText(d, kFeeMarketShanghai, i));
            EXPECT_STREQ("0", FieldText(d, kFeeMarketShenzhen, i));
        }
        EXPECT_EQ(std::vector<bool>(7, false), d.m_fun.GetBoxes());
        EXPECT_EQ(0, d.CountTicked());
        Press(d, IDC_ETF_SET_CANCEL);
    });
    EXPECT_EQ(IDCANCEL, r);
    EXPECT_EQ(sh, Fees(kFeeMarketShanghai));
    EXPECT_EQ(sz, Fees(kFeeMarketShenzhen));
    EXPECT_EQ(std::vector<int>(7, 1), StoredSwitches());
    EXPECT_EQ((std::vector<std::string>{"510050 ", "159901 "}), StoredQuick());
    EXPECT_EQ((std::vector<std::string>{"510050 ", "159901 "}), MemoryQuick());
}

TEST_F(EtfSettingDlgTest, SwitchKeyNotWritableStillStoresFeesAndAnEmptyQuickList) {
    StoreSwitchArray({0, 1, 0, 1, 0, 1, 0});
    StoreQuick({"510050 ", "159901 "});
    ASSERT_TRUE(LoadQuickEtfList());
    SetSwitches({0, 1, 0, 1, 0, 1, 0});
    SetSwitchKeyName("SettingFunDlg\\\\unopenable");  // the registry classes refuse a name with an empty level
    AnswerMessageBox("提示", IDOK);
    const INT_PTR r = Run([&](CSettingDlg& d) {
        EXPECT_EQ(std::vector<bool>(7, false), d.m_fun.GetBoxes()) << "nothing read from a key that cannot open";
        Press(d, IDC_ETF_SET_RESET);  // nothing ticked anywhere, every fee 0
        ClickButton(::GetDlgItem(d.m_fun.m_hWnd, kSwitchBoxes[0]));
        d.m_trade.Field(kFeeMarketShenzhen, 4).SetWindowText("2.5");
        Press(d, IDC_ETF_SET_OK);
    });
    EXPECT_EQ(IDOK, r);
    ASSERT_EQ(2u, ModalLog().size());
    EXPECT_EQ("功能设置保存失败,其它设置已保存", ModalLog()[1].text);
    // Switches neither applied nor stored.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 1, 0}), GetSwitches());
    SetSwitchKeyName(nullptr);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 1, 0}), StoredSwitches());
    // Fees and the (empty) quick list stored.
    EXPECT_FLOAT_EQ(2.5f, Fees(kFeeMarketShenzhen)[4]);
    EXPECT_FLOAT_EQ(0.f, Fees(kFeeMarketShanghai)[0]);
    bool present = false;
    EXPECT_TRUE(StoredQuick(&present).empty());
    EXPECT_TRUE(present) << "the empty list replaces the stored one";
    EXPECT_TRUE(MemoryQuick().empty());
}

// A fee file that cannot be written (another writer holds its temporary file): 确定 says so in its box, the
// switches and the quick list are stored, and the fees stay in the table, so the next 确定 writes them. The old
// dialog left the write to the data thread, which only logged the failure.
TEST_F(EtfSettingDlgTest, FeeFileThatCannotBeWrittenIsToldByTheDialogThatSaved) {
    const std::string file = CDataUIThread::GetInstance()->Fees().GetPath();
    ::CreateDirectoryA(file.substr(0, file.find_last_of("\\/")).c_str(), nullptr);
    HANDLE held = INVALID_HANDLE_VALUE;
    // Taken once no other writer of the file (another test program) is in its own write.
    ASSERT_TRUE(PumpUntil([&] {
        held = ::CreateFileA(KrReplaceTempPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return held != INVALID_HANDLE_VALUE;
    }, 5000)) << file << " " << ::GetLastError();
    AnswerMessageBox("提示", IDOK);
    int ticked = -1;
    const INT_PTR r = Run([&](CSettingDlg& d) {
        d.m_trade.Field(kFeeMarketShanghai, 2).SetWindowText("3.75");
        ShowTab(d, 1);
        ClickButton(::GetDlgItem(d.m_fun.m_hWnd, kSwitchBoxes[1]));
        ticked = d.m_fun.GetBoxes()[1] ? 1 : 0;
        Press(d, IDC_ETF_SET_OK);
    });
    ::CloseHandle(held);
    ::DeleteFileA(KrReplaceTempPath(file).c_str());
    EXPECT_EQ(IDOK, r);
    ASSERT_EQ(2u, ModalLog().size());
    EXPECT_EQ("交易费用保存失败,其它设置已保存", ModalLog()[1].text);
    EXPECT_FLOAT_EQ(3.75f, Fees(kFeeMarketShanghai)[2]) << "kept in the table";
    ASSERT_EQ(7u, StoredSwitches().size()) << "the switches stored";
    EXPECT_EQ(ticked, StoredSwitches()[1]);
    // Written by the next 确定, with nothing to tell.
    const INT_PTR again = Run([&](CSettingDlg& d) { Press(d, IDC_ETF_SET_OK); });
    EXPECT_EQ(IDOK, again);
    EXPECT_EQ(3u, ModalLog().size()) << "the dialog, no box";
    float fromFile[2][kFeeCount] = {};
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char buf[2048];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    ASSERT_EQ(2 * kFeeCount, ReadBenefitText(std::string(buf, n), fromFile));
    EXPECT_FLOAT_EQ(3.75f, fromFile[kFeeMarketShanghai][2]);
}

TEST_F(EtfSettingDlgTest, FunctionPageFromStoredArraysOfEveryLength) {
    const std::vector<int> full = {1, 0, 1, 1, 0, 1, 1};
    for (int n = -1; n <= 7; ++n) {  // -1: no value at all
        DeleteValue(SwitchKeyName(), kSwitchValueName);
        if (n >= 0) StoreSwitchArray(std::vector<int>(full.begin(), full.begin() + n));
        std::vector<bool> shown;
        Run([&](CSettingDlg& d) {
            shown = d.m_fun.GetBoxes();
            Press(d, IDC_ETF_SET_CANCEL);
        });
        for (int i = 0; i < 7; ++i) {
            const bool want = n >= 5 && i < n && full[size_t(i)] == 1;
            EXPECT_EQ(want, bool(shown[size_t(i)])) << n << " entries, box " << i;
        }
    }
    // Reading never makes the key: a read-only open of a key that is not there fails.
    SetSwitchKeyName("SettingFunDlgNeverMade-0");
    Run([&](CSettingDlg& d) { Press(d, IDC_ETF_SET_CANCEL); });
    CLMGRegistrySP sp;
    EXPECT_FALSE(sp.Create(FALSE, TRUE).Open("SettingFunDlgNeverMade-0"));
}

TEST_F(EtfSettingDlgTest, ModuleSwitchesLoadOnlyFromAStoredArray) {
    // No key: the array stays as it was, and reading made no key.
    SetSwitches({1, 1, 1});
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
    EXPECT_FALSE(LoadSwitches());
    EXPECT_EQ((std::vector<int>{1, 1, 1}), GetSwitches());
    CLMGRegistrySP sp;
    EXPECT_FALSE(sp.Create(FALSE, TRUE).Open(SwitchKeyName()));
    // A stored array replaces it whole; switches past its end are off.
    StoreSwitchArray({0, 0, 1, 0, 1});
    EXPECT_TRUE(LoadSwitches());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 1}), GetSwitches());
    const bool want[kSwitchCount] = {false, false, true, false, true, false, false};
    for (int i = 0; i < kSwitchCount; ++i) EXPECT_EQ(want[i], IsSwitchOn(i)) << i;
    // A key without the value leaves the array too.
    DeleteValue(SwitchKeyName(), kSwitchValueName);
    EXPECT_FALSE(LoadSwitches());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 1}), GetSwitches());
    // Storing through a key that cannot open changes nothing.
    SetSwitchKeyName("SettingFunDlg\\\\unopenable");
    EXPECT_FALSE(StoreSwitches({1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 1}), GetSwitches());
}

// ---- the creation/redemption list ---------------------------------------------------------------------
namespace {
KRMD_struETFInfo ListRecord() {
    KRMD_struETFInfo e;
    std::memset(&e, 0, sizeof e);
    std::strncpy(e.szETFCode, "510050", sizeof e.szETFCode);
    e.cPublishIOPV = '1';
    e.cCreationOpen = '1';
    e.nTradingDay = 20150316;
    e.nPreTradingDay = 0;
    e.nCreationUnit = 900000;
    e.dCashComponent = 1234.565;
    e.dNAV = 2.5;
    e.nBasketCount = 2;
    return e;
}
KRMD_struETFBasket ListRow(const char* code, const char* name, int qty, char flag) {
    KRMD_struETFBasket b;
    std::memset(&b, 0, sizeof b);
    std::strncpy(b.szStockCode, code, sizeof b.szStockCode);
    std::strncpy(b.szStockName, name, sizeof b.szStockName);
    b.nQuantity = qty;
    b.cSubstituteFlag = flag;
    b.dSubstituteRate = 0.1;
    return b;
}
}  // namespace

TEST_F(EtfSettingDlgTest, ListDialogShowsItsSnapshotInItsColoursAndKeysDoNothing) {
    const std::vector<KRMD_struETFBasket> rows = {ListRow("600000", "浦发银行", 1000, '1'),
                                                  ListRow("600036", "招商银行", 2000, '4')};
    SetSelectedEtf(ListRecord(), rows);
    const std::string want = EtfListReport(ListRecord(), rows.data(), rows.size());
    CKRDialog_ETFList dlg;
    ClearSelectedEtf();  // a later change does not reach the dialog
    bool ran = false;
    OnModalShown([&](CWnd* w) {
        ran = true;
        const HWND edit = ::GetDlgItem(w->m_hWnd, IDC_ETF_LIST_TEXT);
        ASSERT_TRUE(edit);
        EXPECT_STREQ(want.c_str(), TextOf(edit));
        EXPECT_NE(std::string::npos, want.find("2000-1-1日"));
        // Nothing selected once the posted selection change is handled.
        DWORD from = 1, to = 0;
        ASSERT_TRUE(PumpUntil([&] {
            ::SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            return from == to;
        }, 2000));
        // Black on RGB(255, 245, 247), one brush for every paint.
        HDC dc = ::GetDC(edit);
        const HBRUSH b1 = (HBRUSH)::SendMessageA(w->m_hWnd, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit);
        EXPECT_EQ(RGB(0, 0, 0), ::GetTextColor(dc));
        EXPECT_EQ(RGB(255, 245, 247), ::GetBkColor(dc));
        const HBRUSH b2 = (HBRUSH)::SendMessageA(w->m_hWnd, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit);
        ::ReleaseDC(edit, dc);
        EXPECT_EQ(b1, b2);
        LOGBRUSH lb = {};
        ASSERT_TRUE(::GetObjectA(b1, sizeof lb, &lb));
        EXPECT_EQ(RGB(255, 245, 247), lb.lbColor);
        EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotFile("etf_list.png").c_str()));
        // Keys reach the dialog with their code cleared: no edit, no Escape.
        ::SetFocus(edit);
        for (UINT vk : {UINT(VK_DELETE), UINT('A'), UINT(VK_BACK), UINT(VK_RETURN), UINT(VK_ESCAPE)}) PostKey(edit, vk);
        PumpFor(0);  // the keys handled, and all they posted in turn
        EXPECT_STREQ(want.c_str(), TextOf(edit));
        EXPECT_TRUE(::IsWindowVisible(w->m_hWnd)) << "Escape did not close it";
        w->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
    EXPECT_TRUE(ran);
    EXPECT_EQ(want, dlg.GetReport());
}
