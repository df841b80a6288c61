// The selection panel's two links against the test peer: the data thread (the module's own, through the
// facade) linked to the peer's stock trade and market servers, the selected ETF loaded as the main window
// loads it, "ETF清单" showing the report of the peer's record and basket, "设置" listing the peer's ETFs of
// each market on the "常用" page with the fees of the fee table.
#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EtfDeskTestHost.h"
#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingDlg.h"
#include "KrPeerMarket.h"
#include "KrQuoteStorePeerSuite.h"

using namespace etfdesk;

namespace {

::testing::Environment* const g_peerGdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);

const char* const kRegistryRoot = "Software\\KR_ETF_SETTING_PEER_TEST";

std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }
// Lines reach the log as they are written, also from a run that has to be stopped.
const int kUnbuffered = (std::setvbuf(stdout, nullptr, _IONBF, 0), 0);

// Ends a modal dialog when the check that ran in it returns, also after a failed assertion.
struct EndOnExit {
    CWnd* dlg;
    ~EndOnExit() {
        if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
};

}  // namespace

class EtfSettingPeerTest : public KrEnginePeerTest {
protected:
    EtfSettingPeerTest() : KrEnginePeerTest(KRZIVERAV_STOCK), login_(1038) {}
    void SetUp() override {
        KrEnginePeerTest::SetUp();
        if (HasFatalFailure()) return;
        AllowReal(AFX_MODAL_DIALOG);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        if (!AfxGetApp()) app_.reset(new CWinApp("EtfSettingPeerTest"));
        AfxGetApp()->SetRegistryKey("KR_ETF_SETTING_PEER_TEST");
        ASSERT_TRUE(CMsgHub::GetInstance()->Start(2));
        ASSERT_TRUE(login_.Create());
        ASSERT_TRUE(host_.CreateHost("ETF desk", 420, 420));
    }
    void TearDown() override {
        CDataUIThread::GetInstance()->Stop();
        CMsgHub::GetInstance()->Stop();
        if (host_.m_hWnd) host_.DestroyWindow();
        if (login_.m_hWnd) login_.DestroyWindow();
        app_.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        KrEnginePeerTest::TearDown();
    }
    // The module's data thread linked to the peer and ready, the ETF list and the code list in.
    void Ready() {
        const int market = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
        ASSERT_GT(market, 0);
        ASSERT_TRUE(PumpUntil([&] { int s = 0; return KR_RADorivuGetServerState(market, s) == 1; }, 20000));
        CDataUIThread* data = CDataUIThread::GetInstance();
        ASSERT_EQ(1, data->Start());
        ASSERT_TRUE(LoginThroughPipe(login_.m_hWnd, 1038, "10000001", login_.heads));
        ASSERT_TRUE(PumpUntil([&] { return data->IsReady(); }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetEtfBasicInf(sh_, 1) > 0; }, 20000)) << "the lists";
        ModuleData::GetEtfBasicInf(sz_, 0);
    }
    static void Link(CWnd& panel, UINT id) {
        NMHDR nm = {};
        nm.hwndFrom = ::GetDlgItem(panel.m_hWnd, int(id));
        nm.idFrom = id;
        nm.code = NM_CLICK;
        panel.SendMessage(WM_NOTIFY, id, (LPARAM)&nm);
    }

    KrAnswerSink login_;
    CEtfTestHost host_;
    std::unique_ptr<CWinApp> app_;
    std::vector<CKRDCM_struStockMarketCode> sh_, sz_;
};

TEST_F(EtfSettingPeerTest, PanelLinksShowThePeersEtfListAndItsEtfsInTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    // As the main window does on a change of ETF: the chosen ETF's record and rows from the data layer.
    ASSERT_GT(LoadSelectedEtf("510050"), 0);
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    GetSelectedEtf(rec, rows);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ("510050", Text(rec.szETFCode, sizeof rec.szETFCode));
    const std::string want = EtfListReport(rec, rows.data(), rows.size());

    InstallEtfDialogs();
    CSelectEtfKindDlg panel(&host_);
    ASSERT_TRUE(panel.Create(CSelectEtfKindDlg::IDD, &host_));
    panel.ShowWindow(SW_SHOW);

    // "ETF清单": the report of the peer's ETF, every constituent on a line.
    bool listShown = false;
    OnModalShown([&](CWnd* w) {
        listShown = true;
        EndOnExit end{w};
        CKRDialog_ETFList* dlg = dynamic_cast<CKRDialog_ETFList*>(w);
        ASSERT_NE(nullptr, dlg);
        const HWND edit = ::GetDlgItem(w->m_hWnd, IDC_ETF_LIST_TEXT);
        EXPECT_STREQ(want.c_str(), TextOf(edit));
        EXPECT_NE(std::string::npos, want.find("基金代码:" + std::string(9, ' ') + "510050\r\n"));
        for (const KRMD_struETFBasket& r : rows)
            EXPECT_NE(std::string::npos, want.find(Text(r.szStockCode, sizeof r.szStockCode) + std::string(1, ' ')))
                << Text(r.szStockCode, sizeof r.szStockCode);
        DWORD from = 1, to = 0;
        EXPECT_TRUE(PumpUntil([&] {
            ::SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            return from == to;
        }, 2000)) << "nothing selected";
        EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotFile("etf_list_peer.png").c_str()));
    });
    Link(panel, 1068);
    EXPECT_TRUE(listShown);

    // "设置": each market's ETFs from the data layer, in its order, with the fee table's fees.
    float fees[kFeeCount] = {};
    ASSERT_TRUE(ModuleData::GetBenefitInfo(kFeeMarketShanghai, fees));
    bool setShown = false;
    OnModalShown([&](CWnd* w) {
        setShown = true;
        EndOnExit end{w};
        CSettingDlg* d = dynamic_cast<CSettingDlg*>(w);
        ASSERT_NE(nullptr, d);
        for (int market : {0, 1}) {
            const std::vector<CKRDCM_struStockMarketCode>& etfs = market == 0 ? sz_ : sh_;
            CLMGGridCtrl& grid = market == 0 ? d->m_gridSz : d->m_gridSh;
            ASSERT_EQ(int(etfs.size()), grid.GetRowCount()) << market;
            for (size_t i = 0; i < etfs.size(); ++i)
                EXPECT_STREQ(QuickRowText(Text(etfs[i].szCode, 24), Text(etfs[i].szName, 32), market).c_str(),
                             grid.GetRow(int(i))->GetItem(0)->GetLabel());
        }
        EXPECT_STREQ(FeeText(fees[0]).c_str(), TextOf(d->m_trade.Field(kFeeMarketShanghai, 0).m_hWnd));
        d->m_tab.SetCurFocus(2);
        PumpUntil([&] { return IsVisible(d->m_gridSh.m_hWnd) && IsVisible(d->m_gridSz.m_hWnd); }, 3000);
        EXPECT_TRUE(IsVisible(d->m_gridSh.m_hWnd) && IsVisible(d->m_gridSz.m_hWnd));
        ::UpdateWindow(d->m_gridSz.m_hWnd);
        ::UpdateWindow(d->m_gridSh.m_hWnd);
        EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotFile("etf_setting_peer.png").c_str()));
        ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_SET_CANCEL));
    });
    Link(panel, 1069);
    EXPECT_TRUE(setShown);
    OnModalShown(nullptr);
    panel.DestroyWindow();
}
