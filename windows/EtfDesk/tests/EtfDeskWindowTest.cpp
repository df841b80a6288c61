// The arbitrage window opened by its key through the window hub against the test peer (the option login's
// stock part as the desk's stock account, the peer's stock market): the picker's ETFs, the chosen ETF's
// basket in the detail grid with live values and figures, the layout, Enter, basket, creation, redemption,
// single and cross orders with their confirmations answered in the dialog, the 不交易 exclusion, the answer
// box, the log and status line, select-all, batch cancel and chase, and the close that saves the layouts and
// ends every thread the window started (and a second opening); the refresh of a 300-row basket beside a
// bare loop over the same cells; screenshots of the window and the query window's tabs.
#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EtfDeskTestHost.h"
#include "EtfSettingSteps.h"
#include "KrEtfDeskDlg.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingDlg.h"
#include "KrEtfSettingRules.h"
#include "KrEtfWindowRules.h"
#include "KrPartsWait.h"
#include "KrStockKitCore.h"
#include "KrPeerTrade.h"
#include "KrPostedHeads.h"
#include "KrTradeWindowTest.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"
#include "KrLayoutFault.h"

using namespace etfdesk;

namespace {

::testing::Environment* const g_windowGdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);
const int kUnbuffered = (std::setvbuf(stdout, nullptr, _IONBF, 0), 0);

const char kRegistryRoot[] = "Software\\KR_ETF_WINDOW_TEST";

// The basket the tests trade: the peer's ETF and its constituents in basket order (one place to change
// when the peer's basket file names another).
struct FixtureBasket {
    const char* etf;
    const char* creationCode;
    std::vector<std::string> constituents;
};
const FixtureBasket& Basket() {
    static const FixtureBasket b{"510050", "510051", {"600000", "600036"}};
    return b;
}

int ProcessThreads() {
    const HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te = {};
    te.dwSize = sizeof te;
    int n = 0;
    for (BOOL ok = ::Thread32First(snap, &te); ok; ok = ::Thread32Next(snap, &te))
        n += te.th32OwnerProcessID == ::GetCurrentProcessId();
    ::CloseHandle(snap);
    return n;
}

bool RegistryKeyExists(const std::string& sub) {
    HKEY key = nullptr;
    const std::string path = std::string(kRegistryRoot) + "\\" + sub;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Cell(CLMGGridRow* row, int column) {
    CLMGGridItem* item = row && column >= 0 ? row->GetItem(column) : nullptr;
    return item ? std::string((LPCSTR)item->GetLabel()) : std::string();  // as the grid shows it
}

// The decimals a shown number carries (-1 without a point).
int DecimalsOf(const std::string& text) {
    const size_t dot = text.find('.');
    return dot == std::string::npos ? -1 : int(text.size() - dot - 1);
}

}  // namespace

class EtfDeskWindowTest : public KrTradeWindowTest {
protected:
    void SetUp() override {
        KrTradeWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        if (!AfxGetApp()) app_.reset(new CWinApp("EtfDeskWindowTest"));
        AfxGetApp()->SetRegistryKey("KR_ETF_WINDOW_TEST");
        // As the plug-in's application does when the module starts.
        CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
        ASSERT_TRUE(FirstStockServer(&server_, &account_)) << "the option login's stock part";
        ClearModuleLists();
        SetSwitches(std::vector<int>());
        ASSERT_EQ(0, KR_Init());
        ASSERT_EQ(0, KR_EtfDeskRegister(::GetModuleHandleA(nullptr)));
    }
    void TearDown() override {
        OnModalShown(nullptr);
        CloseHubWindows(40000, 40010);
        CLMGVisualManager::DestroyInstance();
        app_.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot);
        KrTradeWindowTest::TearDown();
    }
    static void ClearModuleLists() {
        EtfTradeLists& l = ModuleTradeLists();
        l = EtfTradeLists();
    }
    CEtfDeskDlg* Open() {
        RECT rc = {20, 20, 0, 0};
        if (KR_ActivaWnd(0, 40000, 40010, rc) != 0) return nullptr;
        CObject* w = nullptr;
        if (KR_GetWnd(0, 40000, 40010, w) != 0) return nullptr;
        CEtfDeskDlg* dlg = dynamic_cast<CEtfDeskDlg*>(w);
        if (dlg) dlg->SetWindowPos(nullptr, 0, 0, 1260, 760, SWP_NOZORDER | SWP_NOACTIVATE);
        return dlg;
    }
    // The data thread ready, the picker filled, the fixture's ETF chosen, its rows in the grid.
    void Choose(CEtfDeskDlg* dlg) {
        CDataUIThread* data = CDataUIThread::GetInstance();
        ASSERT_TRUE(PumpUntil([&] { return data->IsReady(); }, 20000)) << "the desk's stock account";
        std::vector<CKRDCM_struStockMarketCode> sh;
        ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetEtfBasicInf(sh, 1) > 0; }, 20000)) << "the ETF list";
        dlg->m_SelectPanel.m_combo.FillNow();
        ASSERT_TRUE(dlg->m_SelectPanel.SelectEtfByCode(Basket().etf));
        ASSERT_TRUE(PumpUntil([&] { return BasketRows(dlg) == int(Basket().constituents.size()); }, 10000));
    }
    static int BasketRows(CEtfDeskDlg* dlg) { return dlg->BasketGrid() ? dlg->BasketGrid()->GetRowCount() : -1; }
    static int Column(CEtfDeskDlg* dlg, const char* title) {
        const auto& m = dlg->BasketView()->m_TitleToColumn;
        const auto it = m.find(title);
        return it == m.end() ? -1 : it->second;
    }
    // Every constituent priced on both sides by the data thread (the basket's order quantities known).
    static bool LiveRows(CEtfDeskDlg* dlg) {
        return PumpUntil([&] {
            std::vector<ListParam> rows;
            ModuleData::GetStockMarketData(rows);
            int priced = 0;
            for (const ListParam& r : rows) priced += r.nBuyQuantity > 0 && r.nBuyPrice > 0 && r.nSellPrice > 0;
            return priced >= int(Basket().constituents.size()) &&
                   Cell(dlg->BasketRowOf(Basket().constituents[0].c_str()), Column(dlg, "最新")) != "0.00";
        }, 15000);
    }
    std::vector<KR_PeerOrderInfo> NewOrders(const KR_PeerBooks& before) {
        KR_PeerBooks after;
        peer_.ReadBooks(account_.c_str(), &after);
        if (after.orders.size() < before.orders.size()) return {};
        return std::vector<KR_PeerOrderInfo>(after.orders.begin() + before.orders.size(), after.orders.end());
    }
    // Resting buys of the ETF from the single panel, one per quantity, listed in the ETF order list and all ticked
    // for the bar's commands; their contract numbers (none on a failure, which is reported).
    std::set<std::string> TickedRestingEtfOrders(CEtfDeskDlg* dlg, const std::vector<const char*>& quantities) {
        CSinglePenDlg* single = dlg->SinglePanel();
        EXPECT_NE(nullptr, single);
        KR_PeerQuote q = {};
        EXPECT_TRUE(peer_.Quote(Basket().etf, &q));
        if (!single || !q.bid) return {};
        char price[32];
        std::snprintf(price, sizeof price, "%.3f", (q.bid - 500) / 10000.0);  // rests in the book
        KR_PeerBooks before;
        EXPECT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
        for (const char* quantity : quantities) {
            single->SetDlgItemText(1086, Basket().etf);
            single->SetDlgItemText(1074, price);
            single->SetDlgItemText(1073, quantity);
            single->CheckDlgButton(1076, BST_UNCHECKED);
            EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 4, 0));
        }
        const bool placed = PumpUntil([&] { return NewOrders(before).size() == quantities.size(); }, 5000);
        EXPECT_TRUE(placed) << "the orders at the peer";
        const bool listed = placed && PumpUntil([&] {
            CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 0, 0);
            return PumpUntil([&] { return ModuleTradeLists().etf.size() == quantities.size(); }, 500);
        }, 10000);
        EXPECT_TRUE(listed) << "the orders in the ETF list";
        if (!listed) return {};
        std::set<std::string> numbers;
        for (const KR_PeerOrderInfo& o : NewOrders(before)) numbers.insert(o.orderNo);
        dlg->SendMessage(WM_ETF_BAR_COMMAND, 1, 1);
        return numbers;
    }

    // Runs fn with the confirmation the next order asks, answering it with the button given.
    struct Seen {
        int count = 0;
        std::string title, text;
        int kind = -1;
    };
    void AnswerConfirmation(Seen& seen, UINT button) {
        AllowReal(AFX_MODAL_DIALOG);
        OnModalShown([&seen, button](CWnd* w) {
            CKRDialog_Message* m = dynamic_cast<CKRDialog_Message*>(w);
            ++seen.count;
            if (!m) {
                w->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            seen.title = (LPCSTR)TextOf(m->m_hWnd);
            seen.text = (LPCSTR)TextOf(::GetDlgItem(m->m_hWnd, IDC_ETF_MSG_TEXT));
            seen.kind = m->m_nKind;
            ClickButton(::GetDlgItem(m->m_hWnd, int(button)));
        });
    }

    // The window opened by its key with the fixture's ETF chosen, in the foreground, and its single order panel.
    void OpenInFront(CEtfDeskDlg*& dlg, CSinglePenDlg*& single) {
        dlg = Open();
        ASSERT_NE(nullptr, dlg);
        ASSERT_NO_FATAL_FAILURE(Choose(dlg));
        ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
        single = dlg->SinglePanel();
        ASSERT_NE(nullptr, single);
    }

    // The whole window painted afresh once it settled, as a PNG for people to look at.
    bool SettledShot(CEtfDeskDlg* dlg, const char* name) {
        PumpFor(300);  // the screenshot's settling
        ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return SaveScreenshot(dlg->m_hWnd, ShotPath(name).c_str());
    }

    std::unique_ptr<CWinApp> app_;
    int server_ = -1;
    std::string account_;
};

TEST_F(EtfDeskWindowTest, OpensByKeyShowsTheBasketLiveAndClosesWithItsThreadsEnded) {
    const int threadsBefore = ProcessThreads();
    const int headsBefore = KR_GetPostedAnsHeadCount();
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(" ETF套利", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
    EXPECT_EQ(dlg->m_hWnd, MainWnd());
    EXPECT_TRUE(dlg->GetExStyle() & WS_EX_TOOLWINDOW);
    for (int id : {10088, 10089, 10090, 10091, 10092, 10093, 10094})
        EXPECT_TRUE(CMsgHub::GetInstance()->HasObserver(id)) << id;
    ASSERT_NE(nullptr, dlg->BasketView());
    ASSERT_NE(nullptr, dlg->QueryView());

    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    EXPECT_TRUE(IsEnabled(dlg->m_SelectPanel.GetDlgItem(1068)->m_hWnd)) << "ETF清单";
    KRMD_struETFInfo info;
    std::vector<KRMD_struETFBasket> rows;
    GetSelectedEtf(info, rows);
    EXPECT_STREQ(Basket().etf, info.szETFCode);
    CTwoHeaderGridCtrl* grid = dlg->BasketGrid();
    const int check = Column(dlg, "不交易"), code = Column(dlg, "代码"), flag = Column(dlg, "替代标志");
    for (int i = 0; i < grid->GetRowCount(); ++i) {
        CLMGGridRow* row = grid->GetRow(i);
        EXPECT_EQ(Basket().constituents[size_t(i)], Cell(row, code)) << "basket order";
        EXPECT_EQ(std::string((LPCSTR)CBasketOderPanelDlg::SubstitutionFlagText(rows[size_t(i)].cSubstituteFlag)),
                  Cell(row, flag));
        const CLMGGridCheckItem* box = dynamic_cast<CLMGGridCheckItem*>(row->GetItem(check));
        ASSERT_NE(nullptr, box);
        EXPECT_FALSE(box->GetState());
        EXPECT_EQ(i % 2 == 0 ? ETF_ROW_EVEN : ETF_ROW_ODD, row->GetItem(code)->GetBackgroundColor()) << i;
        EXPECT_TRUE(row->GetItem(code)->IsReadOnly());
        EXPECT_EQ(dlg->BasketRowOf(Basket().constituents[size_t(i)].c_str()), row);
    }
    // The live columns and both sides' figures from the data thread within a bounded pump.
    ASSERT_TRUE(LiveRows(dlg));
    CBasketOderPanelDlg* panel = dlg->BasketPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(PumpUntil([&] {
        const std::string iopv = (LPCSTR)TextOf(panel->GetDlgItem(1014)->m_hWnd);
        return !iopv.empty() && atof(iopv.c_str()) > 0;
    }, 5000)) << "IOPV";
    EXPECT_EQ(std::to_string(rows.size()), std::string((LPCSTR)TextOf(panel->GetDlgItem(1080)->m_hWnd)))
        << "constituents traded on the buy side";
    for (const std::string& c : Basket().constituents) {
        CLMGGridRow* row = dlg->BasketRowOf(c.c_str());
        KR_PeerQuote q = {};
        ASSERT_TRUE(peer_.Quote(c.c_str(), &q));
        EXPECT_GT(atof(Cell(row, Column(dlg, "委卖价格")).c_str()), 0) << c;
        EXPECT_GT(atof(Cell(row, Column(dlg, "最新")).c_str()), 0) << c;
        // Every figure at its unit: the constituents' prices at a stock's 2 decimals, the rise in percent at 2.
        for (const char* title : {"最新", "涨幅(%)", "委买价格", "委卖价格", "替代金额"})
            EXPECT_EQ(2, DecimalsOf(Cell(row, Column(dlg, title)))) << c << " " << title << " shows \""
                                                                    << Cell(row, Column(dlg, title)) << "\"";
    }

    // The layout of the right-hand column.
    CRect client, board, sel;
    dlg->GetClientRect(&client);
    dlg->m_QuoteBoard.GetWindowRect(&board);
    dlg->ScreenToClient(&board);
    const MainLayout m = MainWindowLayout(client.left, client.top, client.right, client.bottom, dlg->m_nColumnWidth,
                                          dlg->m_nPanelHeight);
    EXPECT_EQ(CRect(m.board.x, m.board.y, m.board.x + m.board.width, m.board.y + m.board.height), board);
    dlg->m_SelectPanel.GetWindowRect(&sel);
    dlg->ScreenToClient(&sel);
    EXPECT_EQ(CRect(m.panel.x, m.panel.y, m.panel.x + m.panel.width, m.panel.y + m.panel.height), sel);

    // Enter, as a key and as the dialog's default command, leaves the window open.
    PostKey(dlg->m_hWnd, VK_RETURN);
    PostKey(dlg->m_SelectPanel.m_hWnd, VK_RETURN);
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    PumpFor(0);  // the keys handled, and all they posted in turn
    ASSERT_TRUE(::IsWindow(dlg->m_hWnd));
    dlg->SendMessage(WM_SYSCOMMAND, IDM_ETF_ABOUTBOX, 0);
    EXPECT_TRUE(ModalLog().empty());

    PumpFor(300);  // the screenshots' settling
    ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(dlg->m_hWnd, ShotPath("etf_desk_window.png").c_str()));
    EXPECT_TRUE(SaveScreenshot(dlg->m_SelectPanel.m_hWnd, ShotPath("etf_desk_select_panel.png").c_str()));
    // The links painted on the panels leave the shared dialog brush alive (the panels' backgrounds and
    // labels are drawn with it).
    LOGBRUSH shared = {};
    EXPECT_EQ(int(sizeof shared), ::GetObjectA(globalData.brDlgBack.m_hObject, sizeof shared, &shared));
    EXPECT_EQ(globalData.clrDlgBack, shared.lbColor);
    EXPECT_TRUE(SaveScreenshot(panel->m_hWnd, ShotPath("etf_desk_basket_panel.png").c_str()));
    // Each tab of the query window.
    CTradeQuerydlg* q = dlg->QueryDlg();
    for (int tab = 0; tab < 5; ++tab) {
        q->m_Tab.SetCurFocus(tab);
        q->ShowTab();
        PumpFor(30);  // the screenshot's settling
        char name[64];
        std::snprintf(name, sizeof name, "etf_desk_query_tab%d.png", tab);
        EXPECT_TRUE(SaveScreenshot(q->m_hWnd, ShotPath(name).c_str()));
    }

    // The close saves the seven layouts and ends every thread the window started.
    const HWND h = dlg->m_hWnd;
    ::SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, dlg->BasketView()) << "the views go with the close";
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(h); }, 2000));
    for (const char* name : {"m_TransactionGrid", "m_EntrustGrid", "m_PositionGrid", "m_LogGrid", "m_SGrid", "m_EGrid",
                             "m_BasketDetailGrid"})
        EXPECT_TRUE(RegistryKeyExists((LPCSTR)CLMGGridCtrl::StateKeyName(name, 0))) << name;
    EXPECT_FALSE(CDataUIThread::GetInstance()->IsRunning());
    EXPECT_EQ(0, CMsgHub::GetInstance()->GetPool().GetThreadCount());
    for (int id : {10088, 10089, 10090, 10091, 10092, 10093, 10094})
        EXPECT_FALSE(CMsgHub::GetInstance()->HasObserver(id)) << id;
    EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() <= headsBefore; }, 5000));
    EXPECT_EQ(nullptr, MainWnd());
    // The data layers start workers of their own for the process the first time the desk reads them; what
    // the desk itself started is gone: the second opening comes back to this count.
    const int threadsAfterFirst = ProcessThreads();
    std::printf("[ FIGURE ] threads: %d before the first opening, %d after its close\n", threadsBefore, threadsAfterFirst);

    // A second opening works, and the hub's exit sequence ends the threads the same way.
    dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    EXPECT_TRUE(CDataUIThread::GetInstance()->IsRunning());
    EXPECT_GE(ProcessThreads(), threadsAfterFirst + 4) << "data loop, task worker, two pool workers";
    KR_ExitSystem();
    EXPECT_TRUE(PumpUntil([&] { return ProcessThreads() <= threadsAfterFirst; }, 5000))
        << ProcessThreads() << " threads, " << threadsAfterFirst << " before";
    EXPECT_FALSE(CDataUIThread::GetInstance()->IsRunning());
    EXPECT_FALSE(CMsgHub::GetInstance()->HasObserver(10090));
}

TEST_F(EtfDeskWindowTest, BasketCreationAndRedemptionOrdersWithTheirConfirmations) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(LiveRows(dlg));
    SetSwitches({1, 1, 0, 0, 0, 0, 1});
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    const std::string six(6, ' ');

    // "取消" orders nothing: the next confirmed order is the only request that reaches the peer.
    Seen seen;
    AnswerConfirmation(seen, IDC_ETF_MSG_CANCEL);
    const int requests = KR_PeerTradeRequestCount(110200);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ("买入篮子", seen.title);
    EXPECT_EQ(0u, seen.text.find("\n\r\n" + six + "买入篮子：510050\r\n" + six + "买入数量：1\r\n" + six + "成分股委托：2只\r\n" +
                                  six + Basket().constituents[0] + "  买入"))
        << seen.text;
    const std::string question = "\r\n\r\n" + six + "确定是否下单?";
    EXPECT_EQ(seen.text.size() - question.size(), seen.text.rfind(question)) << seen.text;
    EXPECT_EQ(1, seen.kind);

    // 不交易 on the second constituent keeps it out of the basket buy.
    CTwoHeaderGridCtrl* grid = dlg->BasketGrid();
    CLMGGridRow* second = grid->GetRow(1);
    dynamic_cast<CLMGGridCheckItem*>(second->GetItem(Column(dlg, "不交易")))->SetValue(COleVariant(true), FALSE);
    dlg->SendMessage(WM_ETF_CHECK_CLICK, WPARAM(second->GetRowId()), 2);
    EXPECT_EQ(std::vector<std::string>{Basket().constituents[1]}, CDataUIThread::GetInstance()->GetUnTradeCodes());
    KR_PeerBooks before;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
    dlg->m_SelectPanel.SetDlgItemText(1055, "2");
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    EXPECT_EQ(1, seen.count);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
    ASSERT_TRUE(PumpUntil([&] { return !NewOrders(before).empty(); }, 5000));
    std::vector<KR_PeerOrderInfo> placed = NewOrders(before);
    ASSERT_EQ(Basket().constituents.size() - 1, placed.size());
    for (const KR_PeerOrderInfo& o : placed) {
        EXPECT_NE(Basket().constituents[1], o.code) << "excluded";
        EXPECT_EQ(1, o.tradeType);
    }
    EXPECT_EQ("1", std::string((LPCSTR)TextOf(dlg->m_SelectPanel.GetDlgItem(1055)->m_hWnd))) << "switch 6 resets the units";
    EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200)) << "once";

    // Creation and redemption ask with switch 1: titles, colour kinds, the creation code at the peer.
    const struct {
        int kind;
        const char* title;
        int colour;
        int tradeType;
    } cases[] = {{1, "申购ETF", 1, 3}, {3, "赎回股票", 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
        const int n = KR_PeerTradeRequestCount(110200);
        seen = Seen();
        AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
        EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, WPARAM(c.kind), 0));
        EXPECT_EQ(1, seen.count);
        EXPECT_EQ(c.title, seen.title);
        EXPECT_EQ(c.colour, seen.kind);
        ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, n + 1, 5000));
        ASSERT_TRUE(PumpUntil([&] { return !NewOrders(before).empty(); }, 5000));
        placed = NewOrders(before);
        ASSERT_EQ(1u, placed.size());
        EXPECT_EQ(Basket().creationCode, placed[0].code);
        EXPECT_EQ(c.tradeType, placed[0].tradeType);
    }
    // Switch 0 off: a basket sell goes without a dialog.
    SetSwitches({0, 1});
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_CANCEL);
    const int n = KR_PeerTradeRequestCount(110200);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 2, 0));
    EXPECT_EQ(0, seen.count);
    EXPECT_TRUE(KR_PeerWaitTradeRequests(110200, n + 1, 5000));
}

// An edit of the picker that chooses no ETF (an unknown six-digit code, a partial code) clears the chosen
// ETF, its rows and grid: 买入篮子 then orders nothing and says why, with the confirmation switched off.
TEST_F(EtfDeskWindowTest, PickerEditedToNoEtfLeavesTheBasketButtonsNothingToOrder) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    SetSwitches({0, 0});
    const struct {
        const char* typed;
        bool unknown;  // six digits no ETF has: "该代码不存在" first
    } edits[] = {{"999999", true}, {"51005", false}};
    const int requests = KR_PeerTradeRequestCount(110200);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.typed);
        ASSERT_NO_FATAL_FAILURE(Choose(dlg));
        const size_t seen = ModalLog().size();
        if (e.unknown) AnswerMessageBox("提示", IDOK);
        CEdit& edit = dlg->m_SelectPanel.m_combo.GetEditBox();
        edit.SetSel(0, -1);
        TypeText(edit.m_hWnd, e.typed);
        ASSERT_TRUE(PumpUntil([&] {
            KRMD_struETFInfo info;
            std::vector<KRMD_struETFBasket> rows;
            GetSelectedEtf(info, rows);
            return BasketRows(dlg) == 0 && rows.empty() && info.szETFCode[0] == 0 &&
                   ModalLog().size() == seen + (e.unknown ? 1 : 0) &&
                   (e.unknown ? TextOf(edit.m_hWnd).IsEmpty() : TextOf(edit.m_hWnd) == e.typed);
        }, 10000)) << "the chosen ETF, its rows and its grid cleared";
        if (e.unknown) EXPECT_EQ("该代码不存在", ModalLog().back().text);
        // 买入篮子 as the panel's button sends it: told, nothing ordered.
        AnswerMessageBox("提示", IDOK);
        ClickButton(dlg->m_SelectPanel.GetDlgItem(1005)->m_hWnd);
        ASSERT_EQ(seen + (e.unknown ? 2 : 1), ModalLog().size());
        EXPECT_EQ("请先选择ETF", ModalLog().back().text);
    }
    // The ETF chosen again orders its own basket: the one request since is that one.
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(LiveRows(dlg));
    ClickButton(dlg->m_SelectPanel.GetDlgItem(1005)->m_hWnd);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
    EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200)) << "nothing reached the peer before";
}

// A Shenzhen ETF whose basket holds Shanghai stocks too (the peer's 159919): every constituent has its row
// with live prices, and a basket buy orders every one of them on its own exchange (none refused).
TEST_F(EtfDeskWindowTest, ACrossMarketBasketsRowsAndOrdersHoldEveryConstituent) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0});
    ASSERT_TRUE(dlg->m_SelectPanel.SelectEtfByCode("159919"));
    KRMD_struETFInfo info;
    std::vector<KRMD_struETFBasket> rows;
    ASSERT_TRUE(PumpUntil([&] {
        GetSelectedEtf(info, rows);
        return std::string(info.szETFCode) == "159919" && !rows.empty() && BasketRows(dlg) == int(rows.size());
    }, 10000));
    std::set<std::string> constituents, exchanges;
    for (const KRMD_struETFBasket& b : rows) {
        constituents.insert(b.szStockCode);
        KR_PeerQuote q = {};
        ASSERT_TRUE(peer_.Quote(b.szStockCode, &q)) << b.szStockCode;
        exchanges.insert(std::to_string(q.market));
    }
    ASSERT_EQ(2u, exchanges.size()) << "stocks of both exchanges";
    // Every row priced.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& c : constituents)
            if (atof(Cell(dlg->BasketRowOf(c.c_str()), Column(dlg, "委卖价格")).c_str()) <= 0) return false;
        return true;
    }, 15000)) << "a live row for each constituent";
    KR_PeerBooks before;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    const int requests = KR_PeerTradeRequestCount(110200);
    ClickButton(dlg->m_SelectPanel.GetDlgItem(1005)->m_hWnd);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
    ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() >= constituents.size(); }, 5000));
    std::set<std::string> ordered;
    for (const KR_PeerOrderInfo& o : NewOrders(before)) {
        ordered.insert(o.code);
        EXPECT_NE('9', o.status) << o.code << " refused";
        EXPECT_EQ(1, o.tradeType) << o.code;
    }
    EXPECT_EQ(constituents, ordered);
}

// At the run script's display (1600 x 1000) every control of the right-hand column shows: the ETF panel's
// controls lie inside the panel, nothing covers them (the quote board lies below the panel), and the views
// end where the column starts.
TEST_F(EtfDeskWindowTest, TheRightHandColumnShowsEveryControlAt1600By1000) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    dlg->SetWindowPos(nullptr, 0, 0, 1600, 1000, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    CRect client, panel, board, frame;
    dlg->GetClientRect(&client);
    dlg->ClientToScreen(&client);
    dlg->m_SelectPanel.GetWindowRect(&panel);
    dlg->m_QuoteBoard.GetWindowRect(&board);
    dlg->BasketView()->GetParent()->GetParent()->GetWindowRect(&frame);  // the views' frame, around their splitter
    CRect both;
    EXPECT_EQ(client, both.UnionRect(&client, &panel) ? both : CRect()) << "the panel inside the window";
    EXPECT_EQ(client, both.UnionRect(&client, &board) ? both : CRect()) << "the board inside the window";
    EXPECT_FALSE(both.IntersectRect(&panel, &board)) << "the board below the panel";
    EXPECT_LE(frame.right, panel.left) << "the views end where the column starts";
    int controls = 0;
    for (HWND c = ::GetWindow(dlg->m_SelectPanel.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        ++controls;
        const int id = ::GetDlgCtrlID(c);
        CRect r;
        ::GetWindowRect(c, &r);
        EXPECT_EQ(panel, both.UnionRect(&panel, &r) ? both : CRect())
            << "control " << id << " at " << RectText(r) << " inside the panel at " << RectText(panel);
        // Nothing lies over the control: the window at its centre is the control, one of its own, or the panel
        // (labels, frames and links let the mouse through to it).
        const HWND at = WindowAtPoint(dlg->m_hWnd, r.CenterPoint());
        char cls[64] = {};
        ::GetClassNameA(at, cls, sizeof cls);
        EXPECT_TRUE(at == c || ::IsChild(c, at) || at == dlg->m_SelectPanel.m_hWnd)
            << "control " << id << " at " << RectText(r) << " under " << ::GetDlgCtrlID(at) << " " << cls;
    }
    EXPECT_GE(controls, 12) << "the picker, units, links and the two basket buttons";
    for (int id : {1005, 1018}) EXPECT_TRUE(IsVisible(dlg->m_SelectPanel.GetDlgItem(id)->m_hWnd)) << id;
    EXPECT_TRUE(SettledShot(dlg, "etf_desk_1600x1000.png"));
}

TEST_F(EtfDeskWindowTest, SingleAndCrossOrdersAnswerBoxLogAndBatchCommands) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0, 1});
    CSinglePenDlg* single = dlg->SinglePanel();
    ASSERT_NE(nullptr, single);
    KR_PeerQuote quote = {};
    ASSERT_TRUE(peer_.Quote("600000", &quote));
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", (quote.bid - 5000) / 10000.0);  // rests in the book
    auto fill = [&](const char* code, const char* qty) {
        single->SetDlgItemText(1086, code);
        single->SetDlgItemText(1074, price);
        single->SetDlgItemText(1073, qty);
        single->CheckDlgButton(1076, BST_CHECKED);
        single->CheckDlgButton(1007, BST_CHECKED);
    };
    const std::string six(6, ' ');

    // A buy with its confirmation; the answer box (switch 2) from the window's own copy of the code.
    AnswerMessageBox("提示", IDOK);
    fill("600000", "100");
    KR_PeerBooks before;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    Seen seen;
    AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 4, 0));
    EXPECT_EQ("单笔下单(买入)", seen.title);
    EXPECT_EQ("\n\r\n" + six + "证券代码：600000  浦发银行\r\n" + six + "证券数量：100\r\n" + six + "委托价格：" + price +
                  "\r\n\r\n" + six + "确定是否下单?",
              seen.text);
    ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() == 1; }, 5000));
    EXPECT_EQ(krstock::OrderPrice(price, 2), NewOrders(before)[0].price);
    EXPECT_EQ("", std::string((LPCSTR)TextOf(single->GetDlgItem(1073)->m_hWnd))) << "下单后清空";
    ASSERT_TRUE(PumpUntil([&] {
        for (const ModalRecord& r : ModalLog())
            if (r.kind == AFX_MODAL_MESSAGEBOX && r.text == "股票代码：600000,下单成功") return true;
        return false;
    }, 5000)) << "the answer box";
    SetSwitches({0, 0, 0});  // no more answer boxes

    // A code without a name is refused (the panel has told its own message when the code was typed).
    AnswerMessageBox("", IDOK);
    fill("999999", "100");
    AnswerMessageBox("提示", IDOK);
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
    const int requests = KR_PeerTradeRequestCount(110200);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 4, 0));
    EXPECT_EQ("股票代码错误", ModalLog().back().text);
    EXPECT_EQ("100", std::string((LPCSTR)TextOf(single->GetDlgItem(1073)->m_hWnd)));

    // A cross order: one "对倒" dialog, then the buy and the sell of one quantity.
    fill("600000", "200");
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    ASSERT_NE(0, dlg->SendMessage(WM_ETF_ORDER, 4, 102));
    EXPECT_EQ("200", std::string((LPCSTR)TextOf(single->GetDlgItem(1073)->m_hWnd))) << "kept for the sell half";
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 5, 102));
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ("对倒", seen.title);
    EXPECT_EQ(2, seen.kind);
    EXPECT_EQ("", std::string((LPCSTR)TextOf(single->GetDlgItem(1073)->m_hWnd)));
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 2, 5000));
    ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() == 2; }, 5000));
    EXPECT_EQ(1, NewOrders(before)[0].tradeType);
    EXPECT_EQ(2, NewOrders(before)[1].tradeType);
    EXPECT_EQ(200, NewOrders(before)[0].quantity);
    EXPECT_EQ(200, NewOrders(before)[1].quantity);
    // Cancelled in its dialog: neither half.
    fill("600000", "300");
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_CANCEL);
    EXPECT_EQ(0, dlg->SendMessage(WM_ETF_ORDER, 4, 102));

    // The log grid and the status line follow the trade log.
    CTradeQuerydlg* q = dlg->QueryDlg();
    ASSERT_TRUE(PumpUntil([&] { return q->m_LogGrid.GetTotalRowCount() >= 2; }, 5000));
    const std::string status = (LPCSTR)TextOf(dlg->GetDlgItem(IDC_ETF_MAIN_STATUS)->m_hWnd);
    EXPECT_EQ(0u, status.find("提示："));
    const auto& log = ModuleTradeLists().log;
    EXPECT_EQ("提示：" + std::string((LPCSTR)log.back().first) + std::string((LPCSTR)log.back().second), status);
    EXPECT_EQ(std::string((LPCSTR)log.back().second), Cell(q->m_LogGrid.GetRow(0), 1)) << "newest on top";

    // The orders grid from the day's orders (times as "hh:mm:ss", business types as texts, buys in red) and
    // the funds line.
    ASSERT_TRUE(PumpUntil([&] {
        CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 1, 0);
        return PumpUntil([&] { return q->m_EntrustGrid.GetTotalRowCount() >= 3; }, 500);
    }, 10000));
    // The peer stamps its orders with the clock: a time before 01:00 has fewer than five digits, and the
    // grid's rule shows it short ("02:03:9" for 00:20:39), so each cell is checked against the rule's text of
    // the time its digits give, and that time is at most 23:59:59.
    const auto& orderColumns = q->m_EntrustColumns;
    int later = 240000, stockRows = 0;
    for (int i = 0; i < q->m_EntrustGrid.GetTotalRowCount(); ++i) {
        CLMGGridRow* row = q->m_EntrustGrid.GetRow(i);
        const std::string time = Cell(row, orderColumns.at("时间")), kind = Cell(row, orderColumns.at("类别"));
        std::string digits;
        for (char c : time) {
            if (c != ':') digits += c;
        }
        ASSERT_FALSE(digits.empty()) << time;
        const int hhmmss = std::stoi(digits);
        EXPECT_EQ(TradeTimeText(hhmmss), time);
        EXPECT_TRUE(hhmmss < 240000 && hhmmss % 10000 < 6000 && hhmmss % 100 < 60) << time;
        if (hhmmss >= 100000) {
            EXPECT_EQ(8u, time.size()) << time;
        }
        EXPECT_TRUE(kind == "买入" || kind == "卖出") << kind;
        // The order price and the average fill price at three decimals, a stock's (two of its own) too.
        stockRows += Cell(row, orderColumns.at("代码")) == "600000";
        for (const char* title : {"委托价格", "成交均价"})
            EXPECT_EQ(3, DecimalsOf(Cell(row, orderColumns.at(title))))
                << Cell(row, orderColumns.at("代码")) << " " << title << " shows \"" << Cell(row, orderColumns.at(title)) << "\"";
        if (kind == "买入") {
            EXPECT_EQ(RGB(255, 0, 0), row->GetItem(orderColumns.at("类别"))->GetTextColor());
        }
        EXPECT_GE(later, hhmmss) << "latest first";
        later = hhmmss;
    }
    EXPECT_GT(stockRows, 0) << "orders of 600000 in the grid";
    CKRStockAnsFun0301 funds;
    ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetFunds(funds); }, 5000));
    dlg->RefreshTradeKind(4);
    EXPECT_EQ(FundsLabelText(funds.dAvailable, funds.dMarketValue, funds.dTotalAssets),
              std::string((LPCSTR)TextOf(q->m_Funds.m_hWnd)));

    // The resting buy in the ordinary cancellable list; select all, then cancel reaches the peer.
    ASSERT_TRUE(PumpUntil([&] {
        CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 0, 0);
        return PumpUntil([&] { return !ModuleTradeLists().ordinary.empty(); }, 500);
    }, 10000));
    // Its prices at four decimals, a stock's too.
    ASSERT_TRUE(PumpUntil([&] { return q->m_SGrid.GetTotalRowCount() > 0; }, 5000));
    for (int i = 0; i < q->m_SGrid.GetTotalRowCount(); ++i)
        for (const char* title : {"委托价格", "成交价格"}) {
            const std::string cell = Cell(q->m_SGrid.GetRow(i), q->m_UnfinishedColumns.at(title));
            EXPECT_EQ(4, DecimalsOf(cell)) << title << " shows \"" << cell << "\"";
        }
    // The fills grid: the order price and the average fill price at three decimals.
    ASSERT_TRUE(PumpUntil([&] {
        CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 2, 0);
        return PumpUntil([&] { return q->m_TransactionGrid.GetTotalRowCount() > 0; }, 500);
    }, 10000)) << "the cross order's fills";
    for (int i = 0; i < q->m_TransactionGrid.GetTotalRowCount(); ++i)
        for (const char* title : {"委托价格", "成交均价"}) {
            CLMGGridRow* row = q->m_TransactionGrid.GetRow(i);
            const std::string cell = Cell(row, q->m_TransactionColumns.at(title));
            EXPECT_EQ(3, DecimalsOf(cell)) << Cell(row, q->m_TransactionColumns.at("代码")) << " " << title << " shows \"" << cell << "\"";
        }
    AnswerMessageBox("提示", IDOK);
    const size_t boxes = ModalLog().size();
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 3, 0);
    ASSERT_EQ(boxes + 1, ModalLog().size());
    EXPECT_EQ("请勾选要进行撤单的委托", ModalLog().back().text);
    AnswerMessageBox("提示", IDOK);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 5, 0);
    EXPECT_EQ("请勾选要进行追单的委托", ModalLog().back().text);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 0, 1);
    for (const EtfCancellableEntry& e : ModuleTradeLists().ordinary) EXPECT_TRUE(e.selected);
    const size_t ticked = ModuleTradeLists().ordinary.size();
    const int cancels = KR_PeerTradeRequestCount(110201);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 3, 0);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110201, cancels + 1, 5000));
    KR_PeerTradeRequest head = {};
    KR_PeerGetTradeRequest(110201, cancels, &head, nullptr, 0);
    EXPECT_EQ(int(ticked), head.rowCount);
    // A refresh of the kind clears every tick.
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 0, 1);
    dlg->RefreshTradeKind(0);
    for (const EtfCancellableEntry& e : ModuleTradeLists().ordinary) EXPECT_FALSE(e.selected);

    // A single sell asks with its own title and colour.
    fill("600000", "100");
    seen = Seen();
    AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
    const int sells = KR_PeerTradeRequestCount(110200);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 5, 0));
    EXPECT_EQ("单笔下单(卖出)", seen.title);
    EXPECT_EQ(0, seen.kind);
    EXPECT_TRUE(KR_PeerWaitTradeRequests(110200, sells + 1, 5000));

    // A resting buy of the ETF (unconfirmed) in the ETF list; select all there, then the chase cancels it and
    // places it again at the bar's price once the cancel is answered.
    KR_PeerQuote etfQuote = {};
    ASSERT_TRUE(peer_.Quote(Basket().etf, &etfQuote));
    std::snprintf(price, sizeof price, "%.3f", (etfQuote.bid - 500) / 10000.0);
    single->SetDlgItemText(1086, Basket().etf);
    single->SetDlgItemText(1074, price);
    single->SetDlgItemText(1073, "1000");
    single->CheckDlgButton(1076, BST_UNCHECKED);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 4, 0));
    ASSERT_TRUE(PumpUntil([&] {
        CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 0, 0);
        return PumpUntil([&] { return !ModuleTradeLists().etf.empty(); }, 500);
    }, 10000)) << "the ETF order in the ETF list";
    for (const EtfCancellableEntry& e : ModuleTradeLists().etf) EXPECT_STREQ(Basket().etf, e.row.szSecCode);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 1, 1);
    const int cancelsBefore = KR_PeerTradeRequestCount(110201), ordersBefore = KR_PeerTradeRequestCount(110200);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 5, 0);
    EXPECT_TRUE(KR_PeerWaitTradeRequests(110201, cancelsBefore + 1, 5000)) << "the chase's cancel";
    EXPECT_TRUE(KR_PeerWaitTradeRequests(110200, ordersBefore + 1, 5000)) << "the chase's order again";
}

// The single order panel's price and quantity pasted by Ctrl+V and Shift+Insert: each paste is taken whole or
// refused whole (a pasted "1,000" or "1.5" once became a quantity of 1, a long one was cut to nine characters),
// and then either nothing leaves and the trader is told, or the confirmation shows the code, quantity and price
// the fields hold and exactly those reach the peer, whatever the fields hold when the confirmation closes.
TEST_F(EtfDeskWindowTest, SingleOrderPastesLeaveAsConfirmedOrNotAtAll) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0, 0});
    CSinglePenDlg* single = dlg->SinglePanel();
    ASSERT_NE(nullptr, single);
    KR_PeerQuote quote = {};
    ASSERT_TRUE(peer_.Quote("600000", &quote));
    char rest[32];
    std::snprintf(rest, sizeof rest, "%.2f", (quote.bid - 5000) / 10000.0);  // rests in the book
    single->SetDlgItemText(1086, "600000");
    ASSERT_TRUE(PumpUntil([&] { return single->m_info.name.size() >= 2; }, 5000));
    single->CheckDlgButton(1076, BST_CHECKED);
    single->CheckDlgButton(1007, BST_UNCHECKED);
    const std::string six(6, ' ');
    const struct {
        int field;  // 1074 price, 1073 quantity
        const char* pasted;
        const char* held;     // the field's text after the paste
        const char* refusal;  // the box the order button shows, or null: confirmed and sent
    } kCases[] = {
        {1073, "0.23456", "", "买入数量必须大于0且为100的整数倍"},
        {1073, "1.5", "", "买入数量必须大于0且为100的整数倍"},
        {1073, "1,000", "", "买入数量必须大于0且为100的整数倍"},
        {1073, "-1", "", "买入数量必须大于0且为100的整数倍"},
        {1073, "1234567890", "", "买入数量必须大于0且为100的整数倍"},
        {1073, "1000", "1000", nullptr},
        {1074, "0.23456", "", "价格必须大于0"},
        {1074, "1,000", "", "价格必须大于0"},
        {1074, "-1", "", "价格必须大于0"},
        {1074, "12345678901234", "", "价格必须大于0"},
        {1074, rest, rest, nullptr},
    };
    for (bool ctrlV : {true, false}) {
        for (const auto& k : kCases) {
            const std::string what = std::string(ctrlV ? "Ctrl+V " : "Shift+Insert ") + k.pasted +
                                     (k.field == 1074 ? " as the price" : " as the quantity");
            single->SetDlgItemText(1086, "600000");
            single->SetDlgItemText(1074, k.field == 1074 ? "" : rest);
            single->SetDlgItemText(1073, k.field == 1073 ? "" : "1000");
            ASSERT_TRUE(PasteByKeys(single->GetDlgItem(k.field), k.pasted, ctrlV)) << what;
            // Taken (the text changes) or refused: every key of the chord handled.
            ASSERT_TRUE(PumpUntil([&] {
                return !std::string((LPCSTR)TextOf(single->GetDlgItem(k.field)->m_hWnd)).empty() ||
                       HIWORD(::GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0;
            }, 5000)) << what;
            PumpFor(0);  // the chord's keys handled, and all they posted in turn
            EXPECT_EQ(k.held, std::string((LPCSTR)TextOf(single->GetDlgItem(k.field)->m_hWnd))) << what;
            const int requests = KR_PeerTradeRequestCount(110200);
            const size_t modals = ModalLog().size();
            Seen seen;
            if (k.refusal) {
                AnswerMessageBox("提示", IDOK);
                ClickButton(single->GetDlgItem(1084)->m_hWnd);
                ASSERT_LT(modals, ModalLog().size()) << what;
                EXPECT_EQ(k.refusal, ModalLog().back().text) << what;
                // Orders leave from the window's data thread: no later request is behind them.
                PumpFor(100);  // guards the check that nothing left
                EXPECT_EQ(requests, KR_PeerTradeRequestCount(110200)) << what;
                continue;
            }
            AnswerConfirmation(seen, IDC_ETF_MSG_ORDER);
            ClickButton(single->GetDlgItem(1084)->m_hWnd);
            ASSERT_EQ(1, seen.count) << what;
            EXPECT_EQ("\n\r\n" + six + "证券代码：600000  浦发银行\r\n" + six + "证券数量：1000\r\n" + six + "委托价格：" +
                          rest + "\r\n\r\n" + six + "确定是否下单?",
                      seen.text)
                << what;
            ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000)) << what;
            CKRStockReqFun0200 row = {};
            KR_PeerGetTradeRequest(110200, requests, nullptr, reinterpret_cast<char*>(&row), sizeof row);
            EXPECT_STREQ("600000", row.szSecCode) << what;
            EXPECT_EQ(1000, row.llQuantity) << what;
            EXPECT_EQ(krstock::OrderPrice(rest, 2), row.llPrice) << what;
            OnModalShown(nullptr);
        }
    }

    // Fields changed while the confirmation is open change nothing that leaves.
    single->SetDlgItemText(1086, "600000");
    single->SetDlgItemText(1074, rest);
    single->SetDlgItemText(1073, "300");
    const int requests = KR_PeerTradeRequestCount(110200);
    AllowReal(AFX_MODAL_DIALOG);
    std::string confirmed;
    OnModalShown([&](CWnd* w) {
        confirmed = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_TEXT));
        single->SetDlgItemText(1086, "600036");
        single->SetDlgItemText(1074, "1.00");
        single->SetDlgItemText(1073, "9900");
        ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
    });
    ClickButton(single->GetDlgItem(1084)->m_hWnd);
    OnModalShown(nullptr);
    EXPECT_NE(std::string::npos, confirmed.find("证券数量：300")) << confirmed;
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
    CKRStockReqFun0200 row = {};
    KR_PeerGetTradeRequest(110200, requests, nullptr, reinterpret_cast<char*>(&row), sizeof row);
    EXPECT_STREQ("600000", row.szSecCode);
    EXPECT_EQ(300, row.llQuantity);
    EXPECT_EQ(krstock::OrderPrice(rest, 2), row.llPrice);
    // Orders leave from the window's data thread: no later request is behind them.
    PumpFor(100);  // guards the check that nothing else left
    EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200));
}

// The constituent orders a basket confirmation names, in its order: "      600000  买入1000股  10.230元".
struct NamedOrder {
    std::string code;
    int direction = 0;
    long long quantity = 0;
    long long price = 0;  // 1/10000 yuan
    bool operator==(const NamedOrder& o) const {
        return code == o.code && direction == o.direction && quantity == o.quantity && price == o.price;
    }
};
std::ostream& operator<<(std::ostream& os, const NamedOrder& o) {
    return os << o.code << " " << o.direction << " " << o.quantity << " @" << o.price;
}
std::vector<NamedOrder> OrdersNamedIn(const std::string& text) {
    std::vector<NamedOrder> out;
    const size_t list = text.find("成分股委托：");
    if (list == std::string::npos) return out;
    size_t at = text.find("\r\n", list);
    while (at != std::string::npos) {
        const size_t end = text.find("\r\n", at + 2);
        std::string line = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at = end;
        line.erase(0, line.find_first_not_of(' '));
        const size_t gap = line.find("  ");
        const size_t shares = line.find("股");
        const size_t yuan = line.find("元");
        if (line.empty() || gap == std::string::npos || shares == std::string::npos || yuan == std::string::npos) break;
        NamedOrder o;
        o.code = line.substr(0, gap);
        const std::string side = line.substr(gap + 2, 4);
        o.direction = side == "买入" ? kDirBuy : side == "卖出" ? kDirSell : 0;
        o.quantity = std::atoll(line.substr(gap + 6, shares - gap - 6).c_str());
        o.price = std::llround(std::atof(line.substr(shares + 4, yuan - shares - 4).c_str()) * 10000.0);
        out.push_back(o);
    }
    return out;
}
// The orders of the index-th 110200 request the peer logged.
std::vector<NamedOrder> OrdersAtThePeer(int index) {
    KR_PeerTradeRequest head = {};
    if (KR_PeerGetTradeRequest(110200, index, &head, nullptr, 0) < 0 || head.rowCount <= 0) return {};
    std::vector<CKRStockReqFun0200> rows(size_t(head.rowCount));
    KR_PeerGetTradeRequest(110200, index, nullptr, reinterpret_cast<char*>(rows.data()), int(rows.size() * sizeof rows[0]));
    std::vector<NamedOrder> out;
    for (const CKRStockReqFun0200& r : rows) {
        NamedOrder o;
        o.code.assign(r.szSecCode, strnlen(r.szSecCode, sizeof r.szSecCode));
        o.direction = r.nTradeType;
        o.quantity = r.llQuantity;
        o.price = r.llPrice;
        out.push_back(o);
    }
    return out;
}
// The data thread's basket row of a code (all zero when it holds none).
ListParam BasketRowOfCode(const std::string& code) {
    std::vector<ListParam> rows;
    ModuleData::GetStockMarketData(rows);
    for (const ListParam& r : rows)
        if (code == r.snapshot.szCode) return r;
    ListParam none;
    std::memset(&none, 0, sizeof none);
    return none;
}

// The basket a confirmation names is the basket that leaves: its constituent orders are built before the
// question, from the prices and settings as they stand, and the confirmation lists them; whatever changes while
// it is open (a price at the peer, the units and the price offset, the chosen ETF) exactly the confirmed orders
// reach the peer, in one request. The old desk built them when its data thread took the order (at the new price
// or units) and dropped a basket confirmed across a switch.
TEST_F(EtfDeskWindowTest, TheBasketConfirmedIsTheBasketSentWhateverChangesDuringTheConfirmation) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    SetSwitches({1, 0, 0});
    const std::string first = Basket().constituents[0];
    const struct {
        const char* what;
        // Made while the confirmation is open; then true once the desk's data thread holds what it changed.
        std::function<bool(const std::vector<NamedOrder>&)> change;
    } cases[] = {
        {"a price moved at the peer",
         [&](const std::vector<NamedOrder>& confirmed) {
             KR_PeerQuote q = {};
             if (!peer_.Quote(first.c_str(), &q) || peer_.SetPrice(first.c_str(), q.last + 2000) != 0) return false;
             peer_.Step(1);  // the market's next push carries it (a step moves two ticks at most)
             return PumpUntil([&] { return BasketRowOfCode(first).nBuyPrice > confirmed[0].price; }, 15000);
         }},
        {"the units and the price offset changed",
         [&](const std::vector<NamedOrder>& confirmed) {
             dlg->m_SelectPanel.SetDlgItemText(1055, "2");
             CBasketOderPanelDlg* panel = dlg->BasketPanel();
             HWND offset = ::GetDlgItem(panel->m_hWnd, 1002);
             if (::SendMessageA(offset, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "上浮5") < 0) return false;
             SelectCombo(*panel, 1002, "上浮5");
             return PumpUntil([&] {
                 const ListParam r = BasketRowOfCode(first);
                 return r.nBuyQuantity == 2 * confirmed[0].quantity && r.nBuyPrice > confirmed[0].price;
             }, 15000);
         }},
        {"another ETF chosen",
         [&](const std::vector<NamedOrder>&) {
             return dlg->m_SelectPanel.SelectEtfByCode("159919") &&
                    PumpUntil([&] { return CDataUIThread::GetInstance()->GetCurrentEtf() == "159919"; }, 5000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool first = &c == &cases[0];  // its confirmation kept as a picture
        ASSERT_NO_FATAL_FAILURE(Choose(dlg));
        dlg->m_SelectPanel.SetDlgItemText(1055, "1");
        ASSERT_NO_FATAL_FAILURE(SelectCombo(*dlg->BasketPanel(), 1002, "不浮动"));
        ASSERT_TRUE(LiveRows(dlg));
        const int requests = KR_PeerTradeRequestCount(110200);
        AllowReal(AFX_MODAL_DIALOG);
        std::string text;
        std::vector<NamedOrder> confirmed;
        bool changed = false;
        OnModalShown([&](CWnd* w) {
            text = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_TEXT));
            confirmed = OrdersNamedIn(text);
            if (first) {
                ::RedrawWindow(w->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotPath("etf_desk_basket_confirmation.png").c_str()));
            }
            changed = !confirmed.empty() && c.change(confirmed);
            ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
        });
        EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
        OnModalShown(nullptr);
        ASSERT_EQ(Basket().constituents.size(), confirmed.size()) << text;
        EXPECT_NE(std::string::npos, text.find("买入篮子：510050")) << text;
        EXPECT_NE(std::string::npos, text.find("成分股委托：2只")) << text;
        for (size_t i = 0; i < confirmed.size(); ++i) {
            EXPECT_EQ(Basket().constituents[i], confirmed[i].code);
            EXPECT_EQ(kDirBuy, confirmed[i].direction);
            EXPECT_GT(confirmed[i].quantity, 0);
            EXPECT_GT(confirmed[i].price, 0);
        }
        EXPECT_TRUE(changed) << "the change reached the desk while the confirmation was open";
        ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000)) << "the confirmed basket left";
        EXPECT_EQ(confirmed, OrdersAtThePeer(requests));
        // Orders leave from the window's data thread: no later request is behind them.
        PumpFor(300);  // guards the check that nothing else left
        EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200));
    }
}

// A confirmed basket the data thread cannot send (the trade link lost while the confirmation is open) is told in
// the window's own box; nothing leaves. The old desk wrote only a trade log line.
TEST_F(EtfDeskWindowTest, ABasketThatCannotLeaveIsToldInTheWindow) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(LiveRows(dlg));
    SetSwitches({1, 0, 0});
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    const int requests = KR_PeerTradeRequestCount(110200);
    AllowReal(AFX_MODAL_DIALOG);
    bool down = false;
    OnModalShown([&](CWnd* w) {
        down = KeepTheTradeLinkDown(server_);
        ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
    });
    AnswerMessageBox("提示", IDOK);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    OnModalShown(nullptr);
    const size_t modals = ModalLog().size();  // the confirmation's own entry in
    const bool told = PumpUntil([&] { return ModalLog().size() > modals; }, 10000);
    ReconnectQuickly();
    ASSERT_TRUE(down) << "the link kept down";
    ASSERT_TRUE(told) << "the trader is told";
    EXPECT_EQ(std::string("买入篮子 ") + Basket().etf + " 未下单: 交易服务器未连接", ModalLog().back().text);
    EXPECT_EQ(requests, KR_PeerTradeRequestCount(110200));
}

// The stock market server ended and a new one made (a switch of site, a new login), while the window is open or
// while it is closed: the desk looks its market server up again and asks the chosen basket's quotes on the new
// one, so a price moved at the peer reaches the basket grid again. The old desk kept the server it found at its
// start and its quotes stopped for good; opened again, it kept the quotes of the ended server (the data thread
// knew the ETF already and asked nothing).
TEST_F(EtfDeskWindowTest, AfterANewMarketServerTheBasketsQuotesComeBack) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(LiveRows(dlg));
    const std::string code = Basket().constituents[0];
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "while the window was closed" : "while the window was open");
        const int asked = KR_PeerMarketRequestCount(1101);
        if (reopened) CloseHubWindows(40000, 40010);
        ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK)) << "the new market server linked";
        if (reopened) {
            dlg = Open();
            ASSERT_NE(nullptr, dlg);
            ASSERT_NO_FATAL_FAILURE(Choose(dlg));
        }
        EXPECT_TRUE(KR_PeerWaitMarketRequests(1101, asked + 1, 15000)) << "the basket's quotes asked on the new server";
        KR_PeerQuote q = {};
        ASSERT_TRUE(peer_.Quote(code.c_str(), &q));
        ASSERT_EQ(0, peer_.SetPrice(code.c_str(), q.last + 1500));
        peer_.Step(1);  // the market's next push carries it
        ASSERT_TRUE(peer_.Quote(code.c_str(), &q));
        const long long moved = q.last;
        EXPECT_TRUE(PumpUntil([&] {
            const double shown = std::atof(Cell(dlg->BasketRowOf(code.c_str()), Column(dlg, "最新")).c_str());
            return std::llround(shown * 10000.0) == moved;
        }, 15000)) << "the moved price in the grid: " << moved << ", shown "
                   << Cell(dlg->BasketRowOf(code.c_str()), Column(dlg, "最新"));
    }
}

// One refresh of a 300-row basket (rows found through the code map, twelve cells written) beside a bare
// loop writing the same 300 x 12 cell values, in alternating blocks of one run.
TEST_F(EtfDeskWindowTest, RefreshOfA300RowBasketBesideABareLoop) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    KRMD_struETFInfo info = {};
    std::strcpy(info.szETFCode, "159999");
    std::vector<KRMD_struETFBasket> constituents(300);
    std::vector<ListParam> live(300);
    for (int i = 0; i < 300; ++i) {
        KRMD_struETFBasket& b = constituents[size_t(i)];
        std::memset(&b, 0, sizeof b);
        std::snprintf(b.szStockCode, sizeof b.szStockCode, "%06d", 300001 + i);
        std::snprintf(b.szStockName, sizeof b.szStockName, "成份%d", i);
        b.nQuantity = 100 + i;
        b.cSubstituteFlag = '1';
        ListParam& r = live[size_t(i)];
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.snapshot.szCode, sizeof r.snapshot.szCode, "%06d ", 300001 + i);  // a blank after the code
        r.snapshot.nPreClose = 100000;
        r.snapshot.nLastPrice = 100000 + (i % 3 - 1) * 100;
        r.nBuyPrice = 100100;
        r.nSellPrice = 99900;
        r.nBuyQuantity = 100 * i;
        r.nSellQuantity = 200;
        r.dChange = (i % 3 - 1) * 0.1;
        r.nStatus = i % 4;
        r.nUntraded = i == 7 ? -1 : i;
        r.dCashValue = 12.5;
        r.nSellable = r.nAvailable = r.nHeld = 1000;
    }
    SetSelectedEtf(info, constituents);
    dlg->LoadBasketGrid();
    CTwoHeaderGridCtrl* grid = dlg->BasketGrid();
    ASSERT_EQ(300, grid->GetRowCount());
    const int kept = Column(dlg, "保留数量");
    const std::string keptBefore = Cell(dlg->BasketRowOf("300008"), kept);
    dlg->ApplyBasketRows(live);
    // Rows found with the blank cut off; −1 leaves the kept quantity; the limit text; the colour of the last.
    EXPECT_EQ("2", Cell(dlg->BasketRowOf("300003"), kept));
    EXPECT_EQ(keptBefore, Cell(dlg->BasketRowOf("300008"), kept));
    EXPECT_EQ("跌停", Cell(dlg->BasketRowOf("300003"), Column(dlg, "状态")));
    EXPECT_EQ(RGB(71, 168, 28), dlg->BasketRowOf("300001")->GetItem(Column(dlg, "最新"))->GetTextColor());
    EXPECT_EQ(RGB(0, 0, 0), dlg->BasketRowOf("300002")->GetItem(Column(dlg, "最新"))->GetTextColor());
    EXPECT_EQ(RGB(255, 0, 0), dlg->BasketRowOf("300003")->GetItem(Column(dlg, "最新"))->GetTextColor());

    const char* const titles[12] = {"委卖价格", "委买价格", "委卖数量", "委买数量", "涨幅(%)", "保留数量",
                                    "替代金额", "状态",     "最新",     "可用数",   "可申赎数", "持股数"};
    int columns[12];
    for (int i = 0; i < 12; ++i) columns[i] = Column(dlg, titles[i]);
    auto bare = [&] {
        for (int i = 0; i < 300; ++i) {
            CLMGGridRow* row = grid->GetRow(i);
            for (int c = 0; c < 12; ++c) row->GetItem(columns[c])->SetValue(COleVariant(double(i + c)), FALSE);
        }
    };
    using Clock = std::chrono::steady_clock;
    double rowsMs = 0, figuresMs = 0, bareMs = 0;
    const int kBlocks = 20;
    for (int block = 0; block < kBlocks; ++block) {
        const Clock::time_point a = Clock::now();
        dlg->ApplyBasketRows(live);
        const Clock::time_point b = Clock::now();
        dlg->RefreshArbitrageFigures();
        const Clock::time_point c = Clock::now();
        bare();
        const Clock::time_point d = Clock::now();
        rowsMs += std::chrono::duration<double, std::milli>(b - a).count();
        figuresMs += std::chrono::duration<double, std::milli>(c - b).count();
        bareMs += std::chrono::duration<double, std::milli>(d - c).count();
    }
    const double refreshMs = rowsMs + figuresMs;
    std::printf("[ FIGURE ] 300-row basket refresh %.3f ms (rows %.3f, figures %.3f), bare loop over the same 300 x 12 "
                "cells %.3f ms, ratio %.2f\n",
                refreshMs / kBlocks, rowsMs / kBlocks, figuresMs / kBlocks, bareMs / kBlocks,
                bareMs > 0 ? refreshMs / bareMs : 0.0);
    ClearSelectedEtf();
}

// The selection panel's two links in the opened window: "ETF清单" shows the report of the ETF the window
// loaded; "设置" stores the fees and the switches on "确定", and the window's next basket order asks as
// the new switches say.
TEST_F(EtfDeskWindowTest, SettingsAndListDialogsFromTheOpenedWindow) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    auto link = [&](UINT id) {
        NMHDR nm = {};
        nm.hwndFrom = ::GetDlgItem(dlg->m_SelectPanel.m_hWnd, int(id));
        nm.idFrom = id;
        nm.code = NM_CLICK;
        dlg->m_SelectPanel.SendMessage(WM_NOTIFY, id, (LPARAM)&nm);
    };
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    GetSelectedEtf(rec, rows);
    ASSERT_EQ(Basket().constituents.size(), rows.size());
    const std::string report = EtfListReport(rec, rows.data(), rows.size());
    AllowReal(AFX_MODAL_DIALOG);
    int shown = 0;
    OnModalShown([&](CWnd* w) {
        ++shown;
        if (CKRDialog_ETFList* list = dynamic_cast<CKRDialog_ETFList*>(w)) {
            const HWND edit = ::GetDlgItem(list->m_hWnd, IDC_ETF_LIST_TEXT);
            EXPECT_STREQ(report.c_str(), TextOf(edit));
            DWORD from = 1, to = 0;
            EXPECT_TRUE(PumpUntil([&] {
                ::SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
                return from == to;
            }, 2000)) << "nothing selected";
            EXPECT_TRUE(SaveScreenshot(list->m_hWnd, ShotPath("etf_desk_list_dialog.png").c_str()));
        }
        w->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    link(1068);
    EXPECT_EQ(1, shown);

    std::vector<CString> quickBefore;
    for (INT_PTR i = 0; i < QuickEtfList().GetSize(); ++i) quickBefore.push_back(QuickEtfList()[i]);
    std::string quickCode;  // the Shanghai ETF ticked as "常用"
    float saved[2][kFeeCount] = {};
    ASSERT_TRUE(ModuleData::GetBenefitInfo(kFeeMarketShanghai, saved[1]));
    ASSERT_TRUE(ModuleData::GetBenefitInfo(kFeeMarketShenzhen, saved[0]));
    shown = 0;
    OnModalShown([&](CWnd* w) {
        ++shown;
        CSettingDlg* d = dynamic_cast<CSettingDlg*>(w);
        if (!d) {
            w->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        EXPECT_STREQ(FeeText(saved[1][0]).c_str(), TextOf(d->m_trade.Field(kFeeMarketShanghai, 0).m_hWnd));
        d->m_trade.Field(kFeeMarketShanghai, 0).SetWindowText("1.25");
        d->m_tab.SetCurFocus(1);
        for (int i : {kSwitchConfirmBasket, kSwitchConfirmCreation, kSwitchUnitReset})
            ClickButton(::GetDlgItem(d->m_fun.m_hWnd, kSwitchBoxes[i]));
        PumpFor(20);  // the screenshot's settling
        EXPECT_TRUE(SaveScreenshot(d->m_hWnd, ShotPath("etf_desk_setting_dialog.png").c_str()));
        // The quick list: the first Shanghai ETF not yet in it is ticked.
        d->m_tab.SetCurFocus(2);
        EXPECT_TRUE(PumpUntil([&] { return IsVisible(d->m_gridSh.m_hWnd); }, 3000));
        for (int row = 0; row < d->m_gridSh.GetRowCount() && quickCode.empty(); ++row) {
            if (etfsteps::Ticked(d->m_gridSh, row)) continue;
            etfsteps::ClickBox(d->m_gridSh, row);
            if (etfsteps::Ticked(d->m_gridSh, row))
                quickCode = std::string(d->m_gridSh.GetRow(row)->GetItem(0)->GetLabel()).substr(0, 6);
        }
        EXPECT_FALSE(quickCode.empty()) << "a Shanghai ETF ticked";
        ClickButton(::GetDlgItem(d->m_hWnd, IDC_ETF_SET_OK));
    });
    link(1069);
    ASSERT_EQ(1, shown);
    float now[kFeeCount] = {};
    ASSERT_TRUE(ModuleData::GetBenefitInfo(kFeeMarketShanghai, now));
    EXPECT_FLOAT_EQ(1.25f, now[0]);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 0, 1}), GetSwitches());
    EXPECT_TRUE(RegistryKeyExists((LPCSTR)SwitchKeyName()));
    // The ticked ETF is in the stored list and among the selection panel's quick links.
    bool inList = false, linked = false;
    for (INT_PTR i = 0; i < QuickEtfList().GetSize(); ++i)
        inList |= !quickCode.empty() && std::string((LPCSTR)QuickEtfList()[i]).find(quickCode) == 0;
    for (const CString& t : dlg->m_SelectPanel.m_quickTexts)
        linked |= !quickCode.empty() && std::string((LPCSTR)t).find(quickCode) != std::string::npos;
    EXPECT_TRUE(inList) << quickCode;
    EXPECT_TRUE(linked) << quickCode;

    // The window reads the new switches: a basket buy asks first.
    Seen seen;
    AnswerConfirmation(seen, IDC_ETF_MSG_CANCEL);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ("买入篮子", seen.title);
    ModuleData::SetBenefitInfo(kFeeMarketShanghai, saved[1]);  // the fee file as it was
    QuickEtfList().RemoveAll();  // and the quick list
    for (const CString& e : quickBefore) QuickEtfList().Add(e);
    SaveQuickEtfList();
}

// The plug-in library itself, loaded by the hub from its plug-in list: its exit entries are one function
// answering 0, and the key opens its window.
class EtfDeskPluginTest : public KrTradeWindowTest {
protected:
    std::string Plugins() override { return "EtfDesk\n"; }
    void TearDown() override {
        CloseHubWindows(40000, 40010);
        KrTradeWindowTest::TearDown();
    }
};

TEST_F(EtfDeskPluginTest, RegistersItsWindowAndExitsThroughOneFunction) {
    ASSERT_EQ(0, KR_Init());
    const HMODULE module = ::GetModuleHandleA("EtfDesk.dll");
    ASSERT_NE(nullptr, module);
    const KR_PFN_BeforExit before = KR_GetEntry<KR_PFN_BeforExit>(module, KR_ENTRY_BEFOREXIT);
    const KR_PFN_Exit exit = KR_GetEntry<KR_PFN_Exit>(module, KR_ENTRY_EXIT);
    ASSERT_NE(nullptr, before);
    EXPECT_EQ(reinterpret_cast<void*>(before), reinterpret_cast<void*>(exit));
    EXPECT_EQ(0, before());
    EXPECT_EQ(0, KR_BeforExitSystem());

    RECT rc = {20, 20, 0, 0};
    ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40010, rc));
    CObject* w = nullptr;
    ASSERT_EQ(0, KR_GetWnd(0, 40000, 40010, w));
    ASSERT_NE(nullptr, w);
    EXPECT_STREQ("CEtfDeskDlg", w->GetRuntimeClass()->m_lpszClassName);
    const HWND h = static_cast<CWnd*>(w)->m_hWnd;
    EXPECT_EQ(" ETF套利", std::string((LPCSTR)TextOf(h)));
    ::SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(h); }, 5000));
}

// Withholds a code's quotes at the peer for a scope: its answers and pushes leave the code out.
struct WithheldQuote {
    explicit WithheldQuote(const char* code) : code_(code) { KR_PeerWithholdQuote(code, 1); }
    ~WithheldQuote() { KR_PeerWithholdQuote(code_, 0); }
    const char* code_;
};

// A quote answer that holds only some of the basket's codes just before a basket order, on the market server held
// or on a new one (a switch of site: the new server's store has only what it has been sent, so its answer to the
// desk holds only those codes): the order holds every constituent, the one left out at its last price. The old desk
// replaced its snapshots with each answer and built the order rows per snapshot, so the constituent left out was
// dropped from the basket (or, with none priced, the whole basket refused: "的篮子没有可交易的成分股, 未下单").
TEST_F(EtfDeskWindowTest, ABasketOrderJustAfterAPartialQuoteAnswerHoldsEveryConstituent) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({1, 0, 0});
    const std::string moved = Basket().constituents[0], left = Basket().constituents[1];
    for (const bool newServer : {false, true}) {
        SCOPED_TRACE(newServer ? "the first answer of a new market server" : "a push of the server held");
        dlg->m_SelectPanel.SetDlgItemText(1055, "1");
        ASSERT_TRUE(LiveRows(dlg));
        const ListParam kept = BasketRowOfCode(left);
        ASSERT_GT(kept.nBuyPrice, 0);
        WithheldQuote withheld(left.c_str());
        KR_PeerQuote q = {};
        ASSERT_TRUE(peer_.Quote(moved.c_str(), &q));
        ASSERT_EQ(0, peer_.SetPrice(moved.c_str(), q.last + 1500));
        const int asked = KR_PeerMarketRequestCount(1101);
        if (newServer) {
            ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
            ASSERT_TRUE(KR_PeerWaitMarketRequests(1101, asked + 1, 20000)) << "the basket asked on the new server";
        } else {
            peer_.Step(1);  // the push carries the moved price and leaves the other constituent out
        }
        ASSERT_TRUE(peer_.Quote(moved.c_str(), &q));
        // The answer without the other constituent has reached the desk.
        ASSERT_TRUE(PumpUntil([&] { return BasketRowOfCode(moved).snapshot.nLastPrice == q.last; }, 15000))
            << "the moved price: " << q.last;
        const int requests = KR_PeerTradeRequestCount(110200);
        AllowReal(AFX_MODAL_DIALOG);
        std::string text;
        OnModalShown([&](CWnd* w) {
            text = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_TEXT));
            ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
        });
        EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
        OnModalShown(nullptr);
        const std::vector<NamedOrder> confirmed = OrdersNamedIn(text);
        ASSERT_EQ(Basket().constituents.size(), confirmed.size()) << text;
        EXPECT_EQ(left, confirmed[1].code);
        EXPECT_EQ(kept.nBuyPrice, confirmed[1].price) << "its last price";
        EXPECT_EQ(std::string::npos, text.find("没有行情")) << text;
        ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
        EXPECT_EQ(confirmed, OrdersAtThePeer(requests));
    }
}

// A constituent the market has not priced since the window opened is named where the trader looks: in the
// confirmation, or in a box when no confirmation is asked; the rest of the basket leaves. With no constituent priced
// the box names them and nothing leaves.
TEST_F(EtfDeskWindowTest, AConstituentWithoutAPriceIsNamedAndTheRestOfTheBasketLeaves) {
    const std::string priced = Basket().constituents[0], unpriced = Basket().constituents[1];
    WithheldQuote withheld(unpriced.c_str());
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    ASSERT_TRUE(PumpUntil([&] {
        const ListParam r = BasketRowOfCode(priced);
        return r.nBuyQuantity > 0 && r.nBuyPrice > 0;
    }, 15000));
    ASSERT_EQ(0, BasketRowOfCode(unpriced).snapshot.szCode[0]) << "never priced";
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "with the confirmation" : "without the confirmation");
        SetSwitches({confirm ? 1 : 0, 0, 0});
        const int requests = KR_PeerTradeRequestCount(110200);
        const size_t modals = ModalLog().size();
        std::string text;
        if (confirm) {
            AllowReal(AFX_MODAL_DIALOG);
            OnModalShown([&](CWnd* w) {
                text = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_TEXT));
                ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
            });
        } else {
            AnswerMessageBox("提示", IDOK);
        }
        EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
        OnModalShown(nullptr);
        if (confirm) {
            EXPECT_NE(std::string::npos, text.find("成分股委托：1只")) << text;
            EXPECT_NE(std::string::npos, text.find("没有行情, 不下单：" + unpriced)) << text;
        } else {
            ASSERT_EQ(modals + 1, ModalLog().size());
            EXPECT_EQ("ETF " + std::string(Basket().etf) + " 的成分股 " + unpriced + " 没有行情, 未下单",
                      ModalLog().back().text);
        }
        ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
        const std::vector<NamedOrder> sent = OrdersAtThePeer(requests);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(priced, sent[0].code);
        if (confirm) EXPECT_EQ(OrdersNamedIn(text), sent);
    }
    // Nothing priced: 不交易 on the priced one leaves only the unpriced one; the box names it, nothing leaves.
    CLMGGridRow* row = dlg->BasketRowOf(priced.c_str());
    ASSERT_NE(nullptr, row);
    dynamic_cast<CLMGGridCheckItem*>(row->GetItem(Column(dlg, "不交易")))->SetValue(COleVariant(true), FALSE);
    const int requests = KR_PeerTradeRequestCount(110200);
    AnswerMessageBox("提示", IDOK);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    EXPECT_EQ("ETF " + std::string(Basket().etf) + " 的篮子没有可交易的成分股, 未下单\r\nETF " + Basket().etf +
                  " 的成分股 " + unpriced + " 没有行情, 未下单",
              ModalLog().back().text);
    // Orders leave from the window's data thread: no later request is behind them.
    PumpFor(200);  // guards the check that nothing left
    EXPECT_EQ(requests, KR_PeerTradeRequestCount(110200));
}

// A single order the data thread cannot take yet (its stock trade server not linked, so its worker is not ready) is
// told in the window's own box; nothing leaves. The old desk dropped it with a log line.
TEST_F(EtfDeskWindowTest, ASingleOrderTheDataThreadIsNotReadyForIsToldInTheWindow) {
    const bool down = KeepTheTradeLinkDown(server_);
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    SetSwitches({0, 0, 0});
    CSinglePenDlg* single = dlg->SinglePanel();
    ASSERT_NE(nullptr, single);
    // The market side is up: the code and its name are known, so the panel's checks let the order through.
    StockInfo info;
    const bool named = PumpUntil([&] {
        ModuleData::GetCodeMarket("600000");
        ModuleData::GetStockInfo("600000", info);
        return info.name.size() >= 5;
    }, 15000);
    single->SetDlgItemText(1086, "600000");
    single->SetDlgItemText(1074, "10.00");
    single->SetDlgItemText(1073, "100");
    single->CheckDlgButton(1076, BST_UNCHECKED);
    const bool ready = CDataUIThread::GetInstance()->IsReady();
    const int requests = KR_PeerTradeRequestCount(110200);
    const size_t modals = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    const LRESULT placed = dlg->SendMessage(WM_ETF_ORDER, 4, 0);
    const bool told = PumpUntil([&] { return ModalLog().size() > modals; }, 10000);
    ReconnectQuickly();
    ASSERT_TRUE(down) << "the link kept down";
    ASSERT_TRUE(named) << "the code's name";
    ASSERT_FALSE(ready) << "the data thread waits for its trade server";
    EXPECT_EQ(1, placed);
    ASSERT_TRUE(told) << "the trader is told";
    EXPECT_EQ("单笔下单(买入) 600000 未下单: 交易服务器未就绪", ModalLog().back().text);
    EXPECT_EQ(requests, KR_PeerTradeRequestCount(110200));
}

// A basket whose later answers never come (the transport gives up on the parts after its wait and answers every row
// still waited for at once): those rows wait no more, and the window's box names them to be looked up in 当日委托.
// The old desk took that answer for one row: the others stayed pending for good, unseen.
TEST_F(EtfDeskWindowTest, ABasketWhoseLaterAnswersNeverComeNamesTheOrdersToLookUp) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0, 0});
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    ASSERT_TRUE(LiveRows(dlg));
    KrPartsWait partsWait(500);
    peer_.Hold(110200);
    const long before = peer_.CountOf(110200);
    const size_t modals = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= before + 1; }, 15000)) << "the basket at the peer";
    ASSERT_EQ(1, peer_.ReleaseFirst(110200, 1)) << "the first constituent's answer";
    const bool told = PumpUntil([&] { return ModalLog().size() > modals; }, 15000);
    peer_.Release(110200);
    ASSERT_TRUE(told) << "the trader is told";
    EXPECT_EQ("买入篮子 " + std::string(Basket().etf) + " 有1只委托未收到应答,请在当日委托中查询: " + Basket().constituents[1],
              ModalLog().back().text);
    EXPECT_EQ(0u, CDataUIThread::GetInstance()->Trade().PendingRowCount()) << "no row waits for good";
}

// With 使用库存 a constituent's buy is what the holding does not cover, which can be an odd lot (870 of 1000 here,
// 130 held): the confirmation shows the whole lots that leave (900), and exactly those reach the peer. The old desk
// confirmed 870 and its send rounded the row to 900 after the question.
TEST_F(EtfDeskWindowTest, AnOddLotConstituentIsConfirmedAsTheLotsThatLeave) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(LiveRows(dlg));
    const std::string code = Basket().constituents[0];
    // 130 shares held: a resting buy of 1000 filled in part.
    SetSwitches({0, 0, 0});
    CSinglePenDlg* single = dlg->SinglePanel();
    ASSERT_NE(nullptr, single);
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(code.c_str(), &q));
    char rest[32];
    std::snprintf(rest, sizeof rest, "%.2f", (q.bid - 5000) / 10000.0);
    single->SetDlgItemText(1086, code.c_str());
    single->SetDlgItemText(1074, rest);
    single->SetDlgItemText(1073, "1000");
    single->CheckDlgButton(1076, BST_UNCHECKED);
    KR_PeerBooks before;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 4, 0));
    ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() == 1; }, 5000));
    ASSERT_EQ(0, peer_.FillPart(account_.c_str(), NewOrders(before)[0].orderNo.c_str(), 130));
    ASSERT_TRUE(PumpUntil([&] {
        CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, 3, 0);  // the positions asked again
        return PumpUntil([&] { return BasketRowOfCode(code).nAvailable == 130; }, 500);
    }, 15000)) << "the 130 shares in the desk's rows";
    // 使用库存 ticked as the trader does; the basket asks first.
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    ClickButton(dlg->BasketPanel()->GetDlgItem(1076)->m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return BasketRowOfCode(code).nBuyQuantity == 900; }, 5000))
        << BasketRowOfCode(code).nBuyQuantity;
    SetSwitches({1, 0, 0});
    const int requests = KR_PeerTradeRequestCount(110200);
    AllowReal(AFX_MODAL_DIALOG);
    std::string text;
    OnModalShown([&](CWnd* w) {
        text = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_TEXT));
        ClickButton(::GetDlgItem(w->m_hWnd, IDC_ETF_MSG_ORDER));
    });
    EXPECT_EQ(1, dlg->SendMessage(WM_ETF_ORDER, 0, 0));
    OnModalShown(nullptr);
    const std::vector<NamedOrder> confirmed = OrdersNamedIn(text);
    ASSERT_FALSE(confirmed.empty()) << text;
    EXPECT_EQ(code, confirmed[0].code);
    EXPECT_EQ(900, confirmed[0].quantity) << text;
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
    EXPECT_EQ(confirmed, OrdersAtThePeer(requests)) << "exactly what the confirmation showed";

    // The window opened again shows 使用库存 unticked, and the data thread, which outlives it, buys the whole need
    // again. It kept the closed window's flag: the next window's rows bought less than its grid's basket.
    CloseHubWindows(40000, 40010);
    dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    dlg->m_SelectPanel.SetDlgItemText(1055, "1");
    EXPECT_EQ(UINT(BST_UNCHECKED), dlg->BasketPanel()->IsDlgButtonChecked(1076));
    EXPECT_TRUE(PumpUntil([&] { return BasketRowOfCode(code).nBuyQuantity == 1000; }, 10000))
        << BasketRowOfCode(code).nBuyQuantity;
}

// A chase of two orders whose cancel answer comes only in part: the cancel whose answer never comes is named by its
// contract number, to be looked up in 当日委托, and its re-order is dropped (the chase ends); the answered one is
// placed again. The old desk counted the parts-lost answer as one row only and said nothing.
TEST_F(EtfDeskWindowTest, AChaseWhoseLaterCancelAnswersNeverComeNamesTheCancelsToLookUp) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0, 0});
    const std::set<std::string> numbers = TickedRestingEtfOrders(dlg, {"1000", "2000"});
    ASSERT_EQ(2u, numbers.size());
    KrPartsWait partsWait(500);
    peer_.Hold(110201);
    const long cancels = peer_.CountOf(110201);
    const int orders = KR_PeerTradeRequestCount(110200);
    const size_t modals = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 5, 0);
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= cancels + 1; }, 15000)) << "the chase's cancels";
    ASSERT_EQ(1, peer_.ReleaseFirst(110201, 1)) << "the first cancel's answer";
    const bool told = PumpUntil([&] { return ModalLog().size() > modals; }, 15000);
    peer_.Release(110201);
    ASSERT_TRUE(told) << "the trader is told";
    const std::string box = ModalLog().back().text;
    const std::string head = "追单 有1笔撤单未收到应答,请在当日委托中查询: 合同号 ";
    ASSERT_EQ(0u, box.find(head)) << box;
    EXPECT_EQ(1u, numbers.count(box.substr(head.size()))) << box;
    EXPECT_TRUE(KR_PeerWaitTradeRequests(110200, orders + 1, 5000)) << "the answered cancel's order placed again";
    EXPECT_EQ(0u, CDataUIThread::GetInstance()->Trade().ReOrderCount()) << "the chase ended";
}

// A chase whose re-order loses its answer (the trade link drops once the peer has placed it): the re-order is named
// to be looked up in 当日委托, in the chase's own box, as its cancels would be. Before, the re-orders a chase placed
// were nobody's: their lost answer wrote a log line and the window said nothing.
TEST_F(EtfDeskWindowTest, AChaseWhoseReOrderAnswerIsLostNamesTheReOrderToLookUp) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    SetSwitches({0, 0, 0});
    ASSERT_EQ(1u, TickedRestingEtfOrders(dlg, {"1000"}).size());
    const int orders = KR_PeerTradeRequestCount(110200);
    peer_.DropAt(110200, KR_PEER_DROP_AFTER_EXEC);
    const size_t modals = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    dlg->SendMessage(WM_ETF_BAR_COMMAND, 5, 0);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, orders + 1, 15000)) << "the re-order at the peer";
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > modals; }, 15000)) << "the trader is told";
    EXPECT_EQ("追单 有1只委托未收到应答,请在当日委托中查询: " + std::string(Basket().etf), ModalLog().back().text);
    EXPECT_EQ(0u, CDataUIThread::GetInstance()->Trade().PendingRowCount()) << "no row waits for good";
    EXPECT_EQ(0u, CDataUIThread::GetInstance()->Trade().ReOrderCount()) << "the chase ended";
    EXPECT_TRUE(PumpUntil([&] { int st = 0; return KR_ZIVeravGetServerState(server_, st) == 1; }, 15000))
        << "the link back";
}


namespace {

// Keys typed by a hand into whatever has the focus: Tab, Shift+Tab, Esc and texts of TypeByHand's keys.
bool HandTab(bool back = false) {
    return KrWindowTest::TypeByHand(std::vector<KrWindowTest::Chord>{{back ? UINT(MOD_SHIFT) : 0u, UINT(VK_TAB)}});
}
bool HandEsc() { return KrWindowTest::TypeByHand(std::vector<KrWindowTest::Chord>{{0u, UINT(VK_ESCAPE)}}); }
std::string FocusName() {
    const HWND f = ::GetFocus();
    if (!f) return "nothing";
    char cls[32] = {};
    ::GetClassNameA(f, cls, sizeof cls);
    return std::string(cls) + " " + std::to_string(::GetDlgCtrlID(f)) + " in " + std::to_string(::GetDlgCtrlID(::GetParent(f)));
}
// The push buttons shown in a window's tree (the skinned ones are drawn by their owner).
void ShownButtons(HWND parent, std::vector<HWND>& out) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        char cls[16] = {};
        ::GetClassNameA(c, cls, sizeof cls);
        const LONG type = ::GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK;
        if (::lstrcmpiA(cls, "Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW))
            out.push_back(c);
        ShownButtons(c, out);
    }
}

}  // namespace

// On a 1366 x 768 screen (the window as wide as the screen) and on a larger one, every button the window shows is
// whole (inside each window that holds it) and nothing lies over it: a click at its middle or at any of its corners
// reaches it. The basket panel's four buttons are among them; its 赎回篮子 was cut by the views' edge at 1366. No
// control of the window is cut or lies over another.
TEST_F(EtfDeskWindowTest, EveryButtonIsWholeAndUncoveredOnA1366By768ScreenAndALargerOne) {
    CEtfDeskDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    ASSERT_NO_FATAL_FAILURE(Choose(dlg));
    ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
    for (const CSize size : {CSize(1366, 768), CSize(1600, 1000)}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        dlg->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        CRect outer;
        dlg->GetWindowRect(&outer);
        EXPECT_EQ(size, outer.Size()) << "the least size fits the screen";
        PumpFor(0);
        std::vector<HWND> buttons;
        ShownButtons(dlg->m_hWnd, buttons);
        int basket = 0;
        for (HWND b : buttons) {
            const std::string name = std::string((LPCSTR)TextOf(b)) + " (" + std::to_string(::GetDlgCtrlID(b)) + ")";
            basket += ::GetParent(b) == dlg->BasketPanel()->m_hWnd;
            CRect r;
            ::GetWindowRect(b, &r);
            for (HWND holder = ::GetParent(b); holder; holder = ::GetParent(holder)) {
                CRect client;
                ::GetClientRect(holder, &client);
                ::MapWindowPoints(holder, nullptr, reinterpret_cast<POINT*>(&client), 2);
                CRect both;
                both.UnionRect(&client, &r);
                EXPECT_EQ(client, both) << name << " at " << RectText(r) << " is cut by " << KrChildNamed(holder) << " at "
                                        << RectText(client);
                if (holder == dlg->m_hWnd) break;
            }
            if (!::IsWindowEnabled(b)) continue;  // a click passes over a greyed button (追单 with nothing ticked)
            for (const CPoint p : {r.CenterPoint(), CPoint(r.left + 2, r.top + 2), CPoint(r.right - 3, r.top + 2),
                                   CPoint(r.left + 2, r.bottom - 3), CPoint(r.right - 3, r.bottom - 3)}) {
                // The system's own hit test, deepest window first as a click finds it (the bars stand on the tab
                // strip, which lets the mouse through where it shows no tab). The test has the display to itself.
                const HWND at = ::WindowFromPoint(p);
                EXPECT_EQ(b, at) << name << " at " << RectText(r) << ": a click at " << p.x << "," << p.y << " reaches "
                                 << KrChildNamed(at);
            }
        }
        EXPECT_EQ(4, basket) << "买入篮子, 申购ETF, 卖出篮子, 赎回篮子";
        // Nothing of the window cut off or lying over a sibling, down to the panels' controls.
        EXPECT_EQ("", KrLayoutFault(dlg->m_hWnd, 8));
    }
    dlg->SetWindowPos(nullptr, 0, 0, 1366, 768, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SettledShot(dlg, "etf_desk_1366x768.png"));
}

// Tab from the window's first field (the ETF picker) reaches the single order's code, price and quantity and its
// buttons, Shift+Tab goes back (from 卖出 to 买入, never on to 对倒), and an order typed through the fields reached
// so, keys given with a hand's pauses, reaches the peer as typed: one buy, nothing else.
TEST_F(EtfDeskWindowTest, TabReachesTheSingleOrderShiftTabGoesBackAndTheTypedOrderReachesThePeer) {
    CEtfDeskDlg* dlg = nullptr;
    CSinglePenDlg* single = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dlg, single));
    const HWND code = single->GetDlgItem(1086)->m_hWnd, price = single->GetDlgItem(1074)->m_hWnd,
               quantity = single->GetDlgItem(1073)->m_hWnd, buy = single->GetDlgItem(1084)->m_hWnd,
               sell = single->GetDlgItem(1085)->m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return ::IsChild(dlg->m_SelectPanel.m_hWnd, ::GetFocus()) != FALSE; }, 5000))
        << "the focus in the picker, the window's first field: " << FocusName();

    // Tab by Tab from the picker to the order's code, no stop met twice on the way.
    std::vector<HWND> met;
    std::string road;
    while (::GetFocus() != code) {
        const HWND f = ::GetFocus();
        ASSERT_TRUE(std::find(met.begin(), met.end(), f) == met.end()) << "Tab came round to " << FocusName() << ": " << road;
        ASSERT_LT(met.size(), 40u) << road;
        met.push_back(f);
        road += FocusName() + "; ";
        ASSERT_TRUE(HandTab());
    }

    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(Basket().etf, &q));
    char typedPrice[32];
    std::snprintf(typedPrice, sizeof typedPrice, "%.3f", (q.bid - 500) / 10000.0);  // rests in the book
    ASSERT_TRUE(TypeByHand(Basket().etf));
    ASSERT_TRUE(HandTab());
    ASSERT_EQ(price, ::GetFocus()) << FocusName();
    ASSERT_TRUE(TypeByHand(typedPrice));
    ASSERT_TRUE(HandTab());
    ASSERT_EQ(quantity, ::GetFocus()) << FocusName();
    ASSERT_TRUE(TypeByHand("100"));
    EXPECT_EQ(std::string(Basket().etf), std::string((LPCSTR)TextOf(code)));
    EXPECT_EQ(std::string(typedPrice), std::string((LPCSTR)TextOf(price)));
    EXPECT_EQ("100", std::string((LPCSTR)TextOf(quantity)));
    ASSERT_TRUE(HandTab());
    ASSERT_EQ(buy, ::GetFocus()) << FocusName();
    ASSERT_TRUE(HandTab());
    ASSERT_EQ(sell, ::GetFocus()) << FocusName();
    // Back, as a trader who went one too far.
    ASSERT_TRUE(HandTab(true));
    ASSERT_EQ(buy, ::GetFocus()) << "Shift+Tab from 卖出: " << FocusName();
    ASSERT_TRUE(HandTab(true));
    ASSERT_EQ(quantity, ::GetFocus()) << "Shift+Tab from 买入: " << FocusName();
    ASSERT_TRUE(HandTab());
    ASSERT_EQ(buy, ::GetFocus()) << FocusName();

    KR_PeerBooks before;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
    Seen seen;
    AnswerConfirmation(seen, IDOK);  // when 确认下单 asks
    ASSERT_TRUE(TypeByHand(" "));
    ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() >= 1; }, 5000)) << "the buy at the peer";
    // Orders leave from the window's data thread: no later request is behind them.
    PumpFor(300);  // guards the check that nothing else was sent
    const std::vector<KR_PeerOrderInfo> orders = NewOrders(before);
    ASSERT_EQ(1u, orders.size()) << "one order, the buy";
    EXPECT_EQ(Basket().etf, orders[0].code);
    EXPECT_EQ(kDirBuy, orders[0].tradeType);
    EXPECT_EQ(100, orders[0].quantity);
    EXPECT_EQ(krstock::OrderPrice(typedPrice, 4), orders[0].price) << typedPrice;
}

namespace {

// The parts of the window a Tab stop lies in.
enum RingPart { kRingPicker, kRingSingle, kRingBasket, kRingBarS, kRingBarE, kRingBasketGrid, kRingQuery };
struct RingStop {
    RingPart part;
    int id;
    const char* name;
};
// The window's one Tab ring from its first field (the ETF picker), as the window shows its parts: the picker, the
// single order beside it (its amount links and check boxes, which its arrows, Tab and Enter pass over, left out),
// the basket's grid and its order panel, the stock leg's cancellable orders with their trade bar, the ETF leg's with
// theirs (the query window on its first tab); then round to the picker.
// The quick links of an empty quick list show nothing and are no stops.
const RingStop kTabRing[] = {
    {kRingPicker, 1054, "ETF"},          {kRingPicker, 1055, "单位"},         {kRingPicker, 1056, "1"},
    {kRingPicker, 1057, "2"},            {kRingPicker, 1058, "3"},            {kRingPicker, 1060, "4"},
    {kRingPicker, 1061, "5"},            {kRingPicker, 1062, "10"},           {kRingPicker, 1068, "ETF清单"},
    {kRingPicker, 1069, "设置"},         {kRingPicker, 1005, "买入篮子"},     {kRingPicker, 1018, "卖出篮子"},
    {kRingSingle, 1086, "证券代码"},     {kRingSingle, 1074, "指定价格"},     {kRingSingle, 1073, "委托数量"},
    {kRingSingle, 1084, "买入"},         {kRingSingle, 1085, "卖出"},         {kRingSingle, 1027, "对倒"},
    {kRingBasketGrid, 2343, "篮子明细"},  {kRingBasket, 1001, "委买取价"},     {kRingBasket, 1002, "委买浮动"},     {kRingBasket, 1076, "使用库存"},
    {kRingBasket, 1007, "委卖取价"},     {kRingBasket, 1008, "委卖浮动"},     {kRingBasket, 1010, "按可用卖"},
    {kRingBasket, 1005, "篮子 买入篮子"}, {kRingBasket, 1004, "申购ETF"},      {kRingBasket, 1018, "篮子 卖出篮子"},
    {kRingBasket, 1017, "赎回篮子"},     {kRingQuery, 1, "可撤单S"},          {kRingBarS, 1006, "S 全选"},         {kRingBarS, 1020, "S 取价"},
    {kRingBarS, 1001, "S 浮动"},         {kRingBarS, 1027, "S 追单"},         {kRingBarS, 1029, "S 撤单"},
    {kRingQuery, 11235, "可撤单E"},
    {kRingBarE, 1007, "E 全选"},         {kRingBarE, 1020, "E 取价"},         {kRingBarE, 1001, "E 浮动"},
    {kRingBarE, 1027, "E 追单"},         {kRingBarE, 1028, "E 撤单"},
};

HWND RingControl(CEtfDeskDlg* dlg, const RingStop& s) {
    CWnd* part = nullptr;
    switch (s.part) {
    case kRingPicker: part = &dlg->m_SelectPanel; break;
    case kRingSingle: part = dlg->SinglePanel(); break;
    case kRingBasket: part = dlg->BasketPanel(); break;
    case kRingBarS: part = dlg->QueryDlg() ? &dlg->QueryDlg()->m_BarS : nullptr; break;
    case kRingBarE: part = dlg->QueryDlg() ? &dlg->QueryDlg()->m_BarE : nullptr; break;
    case kRingBasketGrid: part = dlg->BasketView(); break;
    case kRingQuery: part = dlg->QueryDlg() ? &dlg->QueryDlg()->m_Tab : nullptr; break;
    }
    return part && part->m_hWnd ? ::GetDlgItem(part->m_hWnd, s.id) : nullptr;
}

// The focus on the control or inside it (a combo's edit).
bool FocusOn(HWND h) {
    const HWND f = ::GetFocus();
    return h && f && (f == h || ::IsChild(h, f));
}

// A click into the price, then Shift+Tab to the code: the trader's way to the code with its text selected whole.
void ToTheCodeSelected(HWND code, HWND price) {
    CRect r;
    ::GetWindowRect(price, &r);
    ASSERT_TRUE(KrWindowTest::SendClick(r.CenterPoint()));
    ASSERT_TRUE(KrWindowTest::PumpUntil([&] { return ::GetFocus() == price; }, 5000)) << FocusName();
    ASSERT_TRUE(HandTab(true));
    ASSERT_EQ(code, ::GetFocus()) << FocusName();
}

// Every window under top a Tab could stop at: shown, enabled, a tab stop.
void TabStopsUnder(HWND top, std::vector<HWND>& out) {
    for (HWND c = ::GetWindow(top, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        if ((::GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && ::IsWindowEnabled(c)) out.push_back(c);
        TabStopsUnder(c, out);
    }
}

// Every child dialog (panel or form) under top.
void ChildDialogs(HWND top, std::vector<HWND>& out) {
    for (HWND c = ::GetWindow(top, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {};
        ::GetClassNameA(c, cls, sizeof cls);
        if (std::string(cls) == "#32770") out.push_back(c);
        ChildDialogs(c, out);
    }
}

}  // namespace

// One Tab ring through every control of the window, the table's stops in the table's order: Tab from the picker
// walks them all and comes round to the picker, Shift+Tab walks them back. Inside the single order Tab used to go
// round the panel for ever; from 对倒 it goes on to the basket order panel. Every control the window shows that a
// Tab could stop at is a stop of the table, the single order's amount links and check boxes excepted.
TEST_F(EtfDeskWindowTest, OneTabRingThroughEveryControlOfTheWindowBothWays) {
    QuickEtfList().RemoveAll();
    CEtfDeskDlg* dlg = nullptr;
    CSinglePenDlg* single = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dlg, single));
    std::vector<HWND> ring;
    for (const RingStop& s : kTabRing) {
        const HWND h = RingControl(dlg, s);
        ASSERT_TRUE(h && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) << s.name << " shown and enabled";
        ring.push_back(h);
    }
    std::vector<HWND> shown;
    TabStopsUnder(dlg->m_hWnd, shown);
    for (HWND h : shown) {
        const bool skipped = ::GetParent(h) == single->m_hWnd && single->IsSkipped(h);
        EXPECT_TRUE(skipped || std::find(ring.begin(), ring.end(), h) != ring.end())
            << FocusName() << ": " << KrChildNamed(h) << " takes Tab but is no stop of the table";
    }
    ASSERT_TRUE(PumpUntil([&] { return FocusOn(ring[0]); }, 5000)) << "the focus in the picker: " << FocusName();

    const size_t n = ring.size();
    std::string road = kTabRing[0].name;
    for (size_t k = 1; k <= n; ++k) {
        ASSERT_TRUE(HandTab());
        const RingStop& want = kTabRing[k % n];
        ASSERT_TRUE(FocusOn(ring[k % n])) << "Tab " << k << " after " << road << ": on " << FocusName() << ", not "
                                          << want.name;
        road += std::string(" -> ") + want.name;
    }
    road = kTabRing[0].name;
    for (size_t k = 1; k <= n; ++k) {
        ASSERT_TRUE(HandTab(true));
        const RingStop& want = kTabRing[(n - k) % n];
        ASSERT_TRUE(FocusOn(ring[(n - k) % n])) << "Shift+Tab " << k << " after " << road << ": on " << FocusName()
                                                << ", not " << want.name;
        road += std::string(" <- ") + want.name;
    }
}

// Esc in the single order's fields and on its buttons does nothing: the panel stays with the focus where it was, and
// the next order, typed by hand from the code (reached by Shift+Tab, its text selected whole), reaches the peer as
// typed, while 单位 and the basket's quantities stay as they were. Esc used to remove the panel for good and the next
// order's keys went to the basket's units. Every child panel of the window takes the dialog manager's IDOK and IDCANCEL
// and stays; Esc in the picker still closes the window.
TEST_F(EtfDeskWindowTest, EscInTheSingleOrderDoesNothingAndTheNextOrderTypedByHandReachesThePeer) {
    CEtfDeskDlg* dlg = nullptr;
    CSinglePenDlg* single = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dlg, single));
    ASSERT_TRUE(LiveRows(dlg));
    const HWND code = single->GetDlgItem(1086)->m_hWnd, price = single->GetDlgItem(1074)->m_hWnd;
    const std::string units = (LPCSTR)TextOf(dlg->m_SelectPanel.GetDlgItem(1055)->m_hWnd);
    const auto basketQuantities = [&] {
        std::string cells;
        for (const std::string& c : Basket().constituents)
            cells += Cell(dlg->BasketRowOf(c.c_str()), Column(dlg, "委买数量")) + ";";
        return cells;
    };
    const std::string basket = basketQuantities();
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(Basket().etf, &q));
    char typedPrice[32];
    std::snprintf(typedPrice, sizeof typedPrice, "%.3f", (q.bid - 500) / 10000.0);  // rests in the book
    Seen seen;
    AnswerConfirmation(seen, IDOK);  // when 确认下单 asks

    const struct {
        int id;
        const char* name;
        int tabs;  // from the code
    } places[] = {{1086, "证券代码", 0}, {1074, "指定价格", 1}, {1073, "委托数量", 2},
                  {1084, "买入", 3},      {1085, "卖出", 4},      {1027, "对倒", 5}};
    KR_PeerBooks start;
    ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &start));
    int round = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(std::string("Esc in ") + place.name);
        const HWND at = single->GetDlgItem(place.id)->m_hWnd;
        // To the code, then Tab on to the place.
        ASSERT_NO_FATAL_FAILURE(ToTheCodeSelected(code, price));
        for (int t = 0; t < place.tabs; ++t) ASSERT_TRUE(HandTab());
        ASSERT_EQ(at, ::GetFocus()) << FocusName();

        ASSERT_TRUE(HandEsc());
        ASSERT_TRUE(::IsWindow(dlg->m_hWnd) && IsVisible(dlg->m_hWnd)) << "the window stays";
        ASSERT_TRUE(IsVisible(single->m_hWnd)) << "the single order stays";
        EXPECT_EQ(at, ::GetFocus()) << "Esc leaves the focus where it was: " << FocusName();

        for (int t = 0; t < place.tabs; ++t) ASSERT_TRUE(HandTab(true));
        ASSERT_EQ(code, ::GetFocus()) << FocusName();
        const std::string quantity = std::to_string(100 * ++round);
        KR_PeerBooks before;
        ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
        // The code, Tab, the price, Tab, the quantity, Tab to 买入 and Space.
        ASSERT_TRUE(TypeByHand(std::string(Basket().etf) + "\t" + typedPrice + "\t" + quantity + "\t "));
        ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() >= 1; }, 5000)) << "the buy at the peer";
        const KR_PeerOrderInfo o = NewOrders(before)[0];
        EXPECT_EQ(Basket().etf, o.code);
        EXPECT_EQ(kDirBuy, o.tradeType);
        EXPECT_EQ(std::stoi(quantity), o.quantity);
        EXPECT_EQ(krstock::OrderPrice(typedPrice, 4), o.price) << typedPrice;
        EXPECT_EQ(units, std::string((LPCSTR)TextOf(dlg->m_SelectPanel.GetDlgItem(1055)->m_hWnd))) << "单位";
        EXPECT_EQ(basket, basketQuantities()) << "委买数量";
    }
    // Orders leave from the window's data thread: no later request is behind them.
    PumpFor(300);  // guards the check that nothing else was sent
    EXPECT_EQ(size_t(round), NewOrders(start).size()) << "one order a round";

    // Every panel of the window: the dialog manager's IDOK and IDCANCEL end none of them.
    std::vector<HWND> panels;
    ChildDialogs(dlg->m_hWnd, panels);
    ASSERT_GE(panels.size(), 6u) << "the picker, the basket panel, the query window, its two bars, the single order";
    for (HWND p : panels) {
        const bool shown = IsVisible(p);
        for (UINT command : {IDOK, IDCANCEL}) {
            ::SendMessageA(p, WM_COMMAND, command, 0);
            EXPECT_TRUE(::IsWindow(p) && IsVisible(p) == shown) << KrChildNamed(p) << " ended by " << command;
        }
    }
    ASSERT_TRUE(::IsWindow(dlg->m_hWnd));

    // Esc in the picker closes the window, as it always did.
    const HWND window = dlg->m_hWnd;
    ASSERT_TRUE(HandTab(true));  // 对倒 back to 卖出, a stop of the single order
    const HWND picker = dlg->m_SelectPanel.GetDlgItem(1054)->m_hWnd;
    for (int i = 0; i < 40 && !FocusOn(picker); ++i) ASSERT_TRUE(HandTab(true));
    ASSERT_TRUE(FocusOn(picker)) << FocusName();
    ASSERT_TRUE(SendKeyChord(0, VK_ESCAPE));  // its release finds the window gone
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 5000)) << "Esc in the picker closes the window";
}

// 单位 emptied by hand (End, Shift+Home, Delete) and a count typed anew: the basket bought is of the count typed,
// and a field left empty is one unit. The emptied field used to be made 1 at once with the caret before the 1, so
// 2 typed read 21 and 买入篮子 bought 21 baskets.
TEST_F(EtfDeskWindowTest, UnitsEmptiedAndTypedByHandBuyTheBasketsTyped) {
    CEtfDeskDlg* dlg = nullptr;
    CSinglePenDlg* single = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dlg, single));
    ASSERT_TRUE(LiveRows(dlg));
    SetSwitches({0});
    const HWND units = dlg->m_SelectPanel.GetDlgItem(1055)->m_hWnd;
    const HWND buy = dlg->m_SelectPanel.GetDlgItem(1005)->m_hWnd;
    const auto centre = [](HWND h) {
        RECT rc;
        ::GetWindowRect(h, &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    };
    // Each constituent's quantity in the basket bought, by code.
    const auto basketBought = [&](const std::string& keys, std::map<std::string, long long>* bought) {
        KR_PeerBooks before;
        ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &before));
        ASSERT_TRUE(SendClick(centre(units)));
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == units; }, 3000));
        ASSERT_TRUE(TypeByHand(std::vector<Chord>{{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
        ASSERT_TRUE(TypeByHand(keys));
        ASSERT_TRUE(SendClick(centre(buy)));
        ASSERT_TRUE(PumpUntil([&] { return NewOrders(before).size() == Basket().constituents.size(); }, 10000))
            << "the basket at the peer, 单位 \"" << (LPCSTR)TextOf(units) << "\"";
        for (const KR_PeerOrderInfo& o : NewOrders(before)) (*bought)[o.code] += o.quantity;
    };
    std::map<std::string, long long> one, two, left;
    ASSERT_NO_FATAL_FAILURE(basketBought("1", &one));
    ASSERT_NO_FATAL_FAILURE(basketBought("2", &two));
    ASSERT_NO_FATAL_FAILURE(basketBought("", &left));
    for (const std::string& c : Basket().constituents) {
        ASSERT_GT(one[c], 0) << c;
        EXPECT_EQ(2 * one[c], two[c]) << c << ": 2 typed";
        EXPECT_EQ(one[c], left[c]) << c << ": left empty";
    }
    EXPECT_EQ("1", std::string((LPCSTR)TextOf(units))) << "left empty, 单位 shows 1";
}

// 指定价格 takes the security's decimals by the shell kit's numeric rule, and a key it refuses is said in the kit's
// tip under the field with the reason of that rule: a second point, a fourth decimal of an ETF.
// The field used to drop them without a word.
TEST_F(EtfDeskWindowTest, ThePriceRefusesASecondPointAndAnExtraDecimalWithTheKitsTip) {
    CEtfDeskDlg* dlg = nullptr;
    CSinglePenDlg* single = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInFront(dlg, single));
    const HWND code = single->GetDlgItem(1086)->m_hWnd, price = single->GetDlgItem(1074)->m_hWnd;
    // The chosen ETF's code in the panel and the basket's quotes in (the ETF's own first quote, which writes its
    // price into the field, has come by then).
    ASSERT_TRUE(PumpUntil([&] { return TextOf(code) == Basket().etf; }, 5000)) << (LPCSTR)TextOf(code);
    ASSERT_TRUE(LiveRows(dlg));
    const struct {
        const char* code;
        const char* typed;    // typed into the price selected whole
        const char* refused;  // then these keys, each refused
        const char* shown;
    } cases[] = {
        {Basket().etf, "1.2", ".", "1.2"},          // a second point
        {Basket().etf, "1.234", "5.", "1.234"},     // a fourth decimal of an ETF, a second point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.typed + " then " + c.refused);
        ASSERT_NO_FATAL_FAILURE(ToTheCodeSelected(code, price));
        ASSERT_TRUE(TypeByHand(std::string(c.code) + "\t"));  // the code it holds, typed again
        ASSERT_EQ(price, ::GetFocus()) << FocusName();
        ASSERT_TRUE(TypeByHand(c.typed));
        ASSERT_EQ(std::string(c.typed), std::string((LPCSTR)TextOf(price)));
        for (const char* k = c.refused; *k; ++k) {
            const std::string text = (LPCSTR)TextOf(price);
            const int end = int(text.size());
            const std::string reason =
                KrNumEditKeyRefusal(text, end, end, static_cast<unsigned char>(*k), single->m_price.Rules());
            ASSERT_FALSE(reason.empty()) << "the kit's rule refuses " << *k << " after " << text;
            ASSERT_TRUE(TypeByHand(std::string(1, *k)));
            EXPECT_EQ(std::string(c.shown), std::string((LPCSTR)TextOf(price)));
            EXPECT_EQ(reason, KrEditTipText(price)) << "the refusal said under the field";
        }
        ASSERT_TRUE(TypeByHand("\b"));  // a key taken takes the tip away
        EXPECT_EQ("", KrEditTipText(price));
    }
}
