// The ETF arbitrage window: construction with the module's threads, its children and their layout, the
// hub's notices as posted messages, the ETF change, the timers, the close and the destruction.
#include "KrEtfDeskDlg.h"

#include <cstring>
#include <memory>

#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingDlg.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"

using namespace etfdesk;

namespace {

// OnCreate subscribes and Unsubscribe withdraws by walking this one list, so the two stay in step.
// An id added here also needs a case in OnHubMessage, whose default drops it.
const int kMainHubIds[4] = {MSG_ETF_QUOTES, MSG_TRADE_DATA, MSG_TRADE_LOG, MSG_ORDER_ANSWER};

// The text before the first blank, or empty when there is no blank.
CString CodeBeforeBlank(const CString& text) {
    // A picker text such as "510300 ABC" gives 510300, while "510300" alone gives an empty string.
    // A code still being typed therefore does not count as a chosen ETF.
    const int blank = text.Find(' ');
    return blank < 0 ? CString() : text.Left(blank);
}

int PoolSize() {
    SYSTEM_INFO si = {};
    ::GetSystemInfo(&si);
    // One thread more than there are processors, and at least two: 4 processors give 5 threads.
    const int n = int(si.dwNumberOfProcessors) + 1;
    return n < 2 ? n : 2;
}

void Place(CWnd* w, const WndBox& b) {
    // Windows that are null or not yet created are passed over. Layout needs this because WM_SIZE
    // can arrive before OnCreate has made the children, or after ReleaseViews has dropped them.
    if (w && w->m_hWnd) w->MoveWindow(b.x, b.y, b.width, b.height, TRUE);
}

}  // namespace

int KR_EtfDeskRegister(HMODULE module) {
    // The host gets the runtime class and not an object, so the window must keep its
    // IMPLEMENT_DYNCREATE and a constructor without arguments.
    KR_RegistWndInfo(40000, 40010, 1, "交易", "ETF", module, RUNTIME_CLASS(CEtfDeskDlg), nullptr);
    return 0;
}

void RequestAllTradeData() {
    // OnGridRefresh shows which grid a kind belongs to: 3 the positions, 0 the m_SGrid and m_EGrid
    // pair, 1 the entrusts, 2 the transactions. The requests are posted in this order and nothing
    // waits here for an answer.
    const int kinds[5] = {3, 0, 1, 2, 4};
    for (int kind : kinds) CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, WPARAM(kind), 0);
}

IMPLEMENT_DYNCREATE(CEtfDeskDlg, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CEtfDeskDlg, CKR_DialogExt)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_ETF_PICKED, OnEtfChanged)
    ON_MESSAGE(WM_ETF_QUOTES, OnQuotes)
    ON_MESSAGE(WM_ETF_TRADE_DATA, OnTradeDataChanged)
    ON_MESSAGE(WM_ETF_ORDER, OnPlaceOrder)
    ON_MESSAGE(WM_ETF_CHECK_CLICK, OnGridCheck)
    ON_MESSAGE(WM_ETF_TRADE_LOG, OnTradeLog)
    ON_MESSAGE(WM_ETF_TRADE_PARAM, OnTradeParamChanged)
    ON_MESSAGE(WM_ETF_BAR_COMMAND, OnBatchOrderCommand)
    ON_MESSAGE(WM_ETF_STOCK_FLAGS, OnStockFlagsChanged)
    ON_MESSAGE(WM_ETF_CODE_SHOWN, OnShowQuoteCode)
    ON_MESSAGE(WM_ETF_GRID_REFRESH, OnGridRefresh)
    ON_MESSAGE(WM_ETF_ORDER_ANSWER, OnOrderAnswer)
    ON_MESSAGE(WM_ETF_ORDER_UNSENT, OnOrderUnsent)
    ON_MESSAGE(WM_ETF_STOCK_QUOTE, OnStockQuote)
    ON_MESSAGE(WM_KR_WNDEXIT, OnWndExit)
    ON_MESSAGE(WM_NEXTDLGCTL, OnNextDlgCtl)
    ON_MESSAGE(WM_ETF_TAB_RING, OnTabRing)
END_MESSAGE_MAP()

CEtfDeskDlg::CEtfDeskDlg()
    : CKR_DialogExt(IDD, nullptr), m_SelectPanel(nullptr), m_nColumnWidth(kColumnWidth), m_nPanelHeight(240),
      m_pFrame(nullptr),
      m_pSplitter(nullptr), m_pBasketView(nullptr), m_pQueryView(nullptr), m_bSubscribed(false), m_bStarted(false),
      m_bFiguresShown(false) {
    // The hub's delivery pool, then the data thread (which subscribes its own handler to 10089 and 10091
    // and waits until its loop is up).
    CMsgHub::GetInstance()->Start(PoolSize());
    // A data thread that fails to start is logged and construction goes on, so the window still
    // opens.
    m_bStarted = CDataUIThread::GetInstance()->Start() == 1;
    if (!m_bStarted) ETF_LOG(ETF_LOG_ERROR, "数据线程启动失败");
    LoadQuickEtfList();
    LoadSwitches();
    InstallEtfDialogs();
}

CEtfDeskDlg::~CEtfDeskDlg() {
    // Unsubscribing comes first, then the data thread stops before the pool, the reverse of the
    // constructor's order. Unsubscribe and ReleaseViews have usually run in OnDestroy already; the
    // lowered flag and the null pointers make a second call do nothing.
    Unsubscribe();
    CDataUIThread::GetInstance()->Stop();
    CMsgHub::GetInstance()->Stop();
    ReleaseViews();
}

int CEtfDeskDlg::OnCreate(LPCREATESTRUCTA lpcs) {
    if (CKR_DialogExt::OnCreate(lpcs) == -1) return -1;
    // The views and panels made below send to the module's main window while they start.
    SetMainWnd(m_hWnd);
    CRect rc;
    GetClientRect(&rc);
    m_QuoteBoard.SetPrcHQ_Style(0);  // white figures on black
    const CRect board(rc.right - m_nColumnWidth, rc.bottom - 370, rc.right, rc.bottom);
    // From here on a failed step returns 0, not -1, so the window survives with the children made
    // so far. That is why other methods test the handles and view pointers before use. The
    // subscriptions and timers at the end are then not set up either.
    if (!m_QuoteBoard.Create(nullptr, "报价板", 0x56002840, board, this, kBoardId)) return 0;
    const int server = ModuleData::GetSvrId();
    if (server > 0) m_QuoteBoard.OnSetMarketID(server);  // no market server yet: the board takes the layer's

    if (!m_SelectPanel.Create(CSelectEtfKindDlg::IDD, this)) return 0;
    m_SelectPanel.ShowWindow(SW_SHOW);
    // The right-hand column takes the panel's template size in this display's font (wider and taller than
    // 200 x 240 with larger fonts), so that no control of the panel is cut off or under the quote board.
    CRect natural;
    m_SelectPanel.GetWindowRect(&natural);
    m_nColumnWidth = RightColumnWidth(natural.Width());
    m_nPanelHeight = SelectPanelHeight(natural.Height());

    m_pFrame = new CKR_FrameWnd;
    m_pFrame->m_bAutoDelete = FALSE;  // freed by ReleaseViews
    const CString frameClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    if (!m_pFrame->Create(frameClass, "", kFrameBoxStyle, rc, this)) {
        ReleaseViews();
        return 0;
    }
    m_pFrame->MoveWindow(0, 0, 300, 300);
    m_pSplitter = new CSplitterWnd;
    const int h = rc.bottom - rc.top;
    CCreateContext context;
    // The chain stops at the first step that fails, and ReleaseViews then clears up whatever
    // exists. The upper pane gets half the height plus a sixteenth of that half: 800 pixels give
    // 400 + 25 = 425.
    if (!m_pSplitter->CreateStatic(m_pFrame, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_pSplitter->CreateView(0, 0, RUNTIME_CLASS(CBasketDetailGridView), CSize(0, h / 2 + (h / 2) / 16), &context) ||
        !m_pSplitter->CreateView(1, 0, RUNTIME_CLASS(CTradeQueryView), CSize(0, 100), &context)) {
        ReleaseViews();
        return 0;
    }
    // Both pointers are borrowed, since the views delete themselves with their windows.
    // ReleaseViews must null them before that happens.
    m_pBasketView = dynamic_cast<CBasketDetailGridView*>(m_pSplitter->GetPane(0, 0));
    m_pQueryView = dynamic_cast<CTradeQueryView*>(m_pSplitter->GetPane(1, 0));
    m_pFrame->ShowWindow(SW_SHOW);
    m_pSplitter->ShowWindow(SW_SHOW);
    m_pFrame->MoveWindow(rc.left, rc.top, rc.right - m_nColumnWidth - rc.left, rc.bottom - rc.top);
    m_pSplitter->MoveWindow(0, 0, rc.right - m_nColumnWidth - rc.left, rc.bottom - rc.top);
    if (m_pBasketView) m_pBasketView->ShowWindow(SW_SHOW);

    CMsgHub* hub = CMsgHub::GetInstance();
    // Subscribing comes after the children are made, so the first notice finds them in place. The
    // hub gets the window handle as its user value and not the object, so the handler touches no
    // member of the dialog.
    for (int id : kMainHubIds) hub->Subscribe(id, &CEtfDeskDlg::OnHubMessage, INT_PTR(m_hWnd));
    hub->Subscribe(MSG_STOCK_QUOTE, &CEtfDeskDlg::OnHubMessage, INT_PTR(m_hWnd));
    m_bSubscribed = true;
    // The slow timer refreshes rows and figures every 5 seconds, the fast one the figures alone
    // every 300 ms.
    SetTimer(kTimerBasket, 5000, nullptr);
    SetTimer(kTimerFigures, 300, nullptr);
    return 0;
}

CString CEtfDeskDlg::CurrentEtfCode() {
    // The picker's selected entry comes first, and its pending code serves when nothing is
    // selected. Both are cut at the first blank, so a pending text without a blank also gives an
    // empty code.
    if (!m_SelectPanel.m_hWnd) return CString();
    CString text;
    const int sel = m_SelectPanel.m_combo.m_hWnd ? m_SelectPanel.m_combo.GetCurSel() : CB_ERR;
    if (sel != CB_ERR)
        m_SelectPanel.m_combo.GetLBText(sel, text);
    else
        text = m_SelectPanel.m_strPendingCode;
    return CodeBeforeBlank(text);
}

CBasketOderPanelDlg* CEtfDeskDlg::BasketPanel() const {
    // Null until the panel's window exists, so callers need a single test for a missing view and a
    // missing panel.
    return m_pBasketView && m_pBasketView->m_Panel.m_hWnd ? &m_pBasketView->m_Panel : nullptr;
}

CSinglePenDlg* CEtfDeskDlg::SinglePanel() const {
    return m_pQueryView && m_pQueryView->m_dlg.m_Panel.m_hWnd ? &m_pQueryView->m_dlg.m_Panel : nullptr;
}

BOOL CEtfDeskDlg::OnInitDialog() {
    CKR_DialogExt::OnInitDialog();
    SetMainWnd(m_hWnd);
    CString about;
    if (about.LoadString(ResourceModule(), IDS_ETF_ABOUTBOX) && !about.IsEmpty())
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ETF_ABOUTBOX, about);
        }

    const CString code = CurrentEtfCode();
    CWnd* listLink = m_SelectPanel.m_hWnd ? m_SelectPanel.GetDlgItem(kListLink) : nullptr;
    if (code.IsEmpty()) {
        if (listLink) listLink->EnableWindow(FALSE);
    } else {
        if (listLink) listLink->EnableWindow(TRUE);
        // SetStockCode is given a writable char pointer, so the code is copied into a string of
        // its own first.
        std::string board((LPCSTR)code);
        if (m_QuoteBoard.m_hWnd) m_QuoteBoard.SetStockCode(&board[0], 0, nullptr, 0, 0);
        // This has to come before LoadBasketGrid, which reads back the basket loaded here.
        const int rows = LoadSelectedEtf(code);
        ETF_LOG(ETF_LOG_INFO, "获取ETF: %s篮子信息, 篮子数目: %d", (LPCSTR)code, rows);
        SetTimer(kTimerOnce, 500, nullptr);
        int buy[2] = {0, 0}, sell[2] = {0, 0};
        if (CBasketOderPanelDlg* panel = BasketPanel()) {
            panel->GetPriceSetting(0, buy);
            panel->GetPriceSetting(2, sell);
        }
        const int units = m_SelectPanel.m_hWnd ? m_SelectPanel.GetUnitCount() : 0;
        ModuleData::SetETFTradeInfo(buy[0], buy[1], sell[0], sell[1], unsigned(units));
        ETF_LOG(ETF_LOG_INFO, "设置ETF交易参数");
        LoadBasketGrid();
        RequestAllTradeData();
    }
    // The data thread outlives the window: its 使用库存 and 按可用卖 flags are what this window's boxes show now,
    // not what a window closed before left behind (its rows would buy less than the basket the grid shows).
    OnStockFlagsChanged(0, 0);

    // A tool window has no taskbar button, while WS_EX_APPWINDOW would force one, so the one style
    // is removed as the other is added.
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    CRect parent(0, 0, 0, 0);
    if (CWnd* p = GetParent()) p->GetWindowRect(&parent);
    RECT work = {0, 0, 0, 0};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The window starts below a strip as high as its parent and takes the rest of the work area:
    // 1040 less a parent of 90 leaves 950. A result of zero or less falls back to 400. Without a
    // parent the strip is 0.
    const int height = (work.bottom - work.top) - parent.Height();
    SetWindowPos(nullptr, 0, parent.Height(), ::GetSystemMetrics(SM_CXSCREEN), height > 0 ? height : 400,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

int CEtfDeskDlg::OnHubMessage(int nMsg, WPARAM wParam, LPARAM lParam, INT_PTR nUser) {
    // This runs where the hub delivers, so it changes no control and only posts to the window's
    // own thread. A notice whose wParam points to data needs a heap copy, because the post is
    // handled after the hub's call has returned.
    const HWND target = HWND(nUser);
    switch (nMsg) {
    case MSG_ETF_QUOTES: ::PostMessageA(target, WM_ETF_QUOTES, wParam, lParam); break;
    case MSG_TRADE_DATA: ::PostMessageA(target, WM_ETF_TRADE_DATA, wParam, lParam); break;
    case MSG_TRADE_LOG: ::PostMessageA(target, WM_ETF_TRADE_LOG, wParam, lParam); break;
    case MSG_ORDER_ANSWER: {
        // With the switch off the notice ends here, before anything is allocated.
        if (!IsSwitchOn(kSwitchAnswerBox)) break;
        // The trade manager rewrites its text with the next single order: the window gets its own copy.
        const char* code = reinterpret_cast<const char*>(wParam);
        // At most 24 characters are taken, whether or not a zero ends them, and the extra byte
        // holds the copy's own zero. A null pointer gives an empty string.
        const size_t n = code ? strnlen(code, 24) : 0;
        char* copy = new char[n + 1];
        if (n) std::memcpy(copy, code, n);
        copy[n] = 0;
        // A successful post hands the copy to the window, where OnOrderAnswer or DropPendingCopies
        // frees it. After a failed post nobody else knows of it, so it is freed at once.
        if (!::PostMessageA(target, WM_ETF_ORDER_ANSWER, WPARAM(copy), lParam)) delete[] copy;
        break;
    }
    case MSG_STOCK_QUOTE: {
        const Snapshot* snap = reinterpret_cast<const Snapshot*>(wParam);
        if (!snap) break;
        Snapshot* copy = new Snapshot(*snap);
        if (!::PostMessageA(target, WM_ETF_STOCK_QUOTE, WPARAM(copy), lParam)) delete copy;
        break;
    }
    default: break;
    }
    return 0;
}

// The notice changes nothing here; the basket rows are refreshed by the timers and by
// OnGridRefresh.
LRESULT CEtfDeskDlg::OnQuotes(WPARAM, LPARAM) { return 0; }

LRESULT CEtfDeskDlg::OnStockQuote(WPARAM wParam, LPARAM lParam) {
    // The handler owns the copy and frees it on return, also when there is no panel. SendMessage
    // waits for the panel, so the snapshot lives through that call but must not be kept beyond it.
    std::unique_ptr<Snapshot> copy(reinterpret_cast<Snapshot*>(wParam));
    if (CSinglePenDlg* panel = SinglePanel()) panel->SendMessage(WM_ETF_PRICE_PICK, WPARAM(copy.get()), lParam);
    return 0;
}

LRESULT CEtfDeskDlg::OnOrderAnswer(WPARAM wParam, LPARAM lParam) {
    // The text is freed when the handler returns, after the trader has closed the box. The box
    // runs its own message loop, so timers and other messages are handled while it is open.
    std::unique_ptr<char[]> code(reinterpret_cast<char*>(wParam));
    CString text;
    text.Format("股票代码：%s,下单%s", code ? code.get() : "", lParam ? "成功" : "失败");
    MessageBox(text, "提示", MB_OK);
    return 1;
}

// Orders of a confirmed basket, creation or redemption that the data thread could not send: the trader is told.
LRESULT CEtfDeskDlg::OnOrderUnsent(WPARAM wParam, LPARAM) {
    std::unique_ptr<char[]> text(reinterpret_cast<char*>(wParam));
    if (text) MessageBox(text.get(), "提示", MB_OK);
    return 1;
}

void CEtfDeskDlg::DropPendingCopies() {
    // PeekMessage with a null window would take messages of every window on the thread, hence this
    // test.
    if (!m_hWnd) return;
    MSG msg;
    // The same id as both limits picks out one message at a time. Each block is freed the way it
    // was allocated, delete[] for the texts and delete for the snapshot. A new message that
    // carries a heap pointer needs its own loop here.
    while (::PeekMessageA(&msg, m_hWnd, WM_ETF_ORDER_UNSENT, WM_ETF_ORDER_UNSENT, PM_REMOVE))
        delete[] reinterpret_cast<char*>(msg.wParam);
    while (::PeekMessageA(&msg, m_hWnd, WM_ETF_ORDER_ANSWER, WM_ETF_ORDER_ANSWER, PM_REMOVE))
        delete[] reinterpret_cast<char*>(msg.wParam);
    while (::PeekMessageA(&msg, m_hWnd, WM_ETF_STOCK_QUOTE, WM_ETF_STOCK_QUOTE, PM_REMOVE))
        delete reinterpret_cast<Snapshot*>(msg.wParam);
}

LRESULT CEtfDeskDlg::OnEtfChanged(WPARAM wParam, LPARAM) {
    // The old basket is cleared before anything else is decided, so no early return can leave its
    // rows standing beside another code. A wParam of 1 asks for this clearing alone.
    if (CTwoHeaderGridCtrl* grid = BasketGrid()) {
        grid->RemoveAll();
        grid->AdjustLayout();
    }
    m_BasketRowOfCode.clear();
    m_bFiguresShown = false;
    m_strBasketEtf.Empty();
    ClearSelectedEtf();
    if (wParam == 1) return 1;
    const CString code = CurrentEtfCode();
    CWnd* listLink = m_SelectPanel.m_hWnd ? m_SelectPanel.GetDlgItem(kListLink) : nullptr;
    if (code.IsEmpty()) {
        if (listLink) listLink->EnableWindow(FALSE);
        return 1;
    }
    // A negative result means the ETF could not be loaded, and the grid stays empty.
    // LoadBasketGrid must not come before this call, as it reads what was loaded here.
    if (LoadSelectedEtf(code) < 0) return 1;
    if (listLink) listLink->EnableWindow(TRUE);
    LoadBasketGrid();
    SetTimer(kTimerOnce, 300, nullptr);
    if (CSinglePenDlg* panel = SinglePanel()) {
        panel->SetDlgItemText(kSingleCode, code);
        panel->RefreshStockInfo();
    }
    return 1;
}

LRESULT CEtfDeskDlg::OnShowQuoteCode(WPARAM wParam, LPARAM lParam) {
    const int server = ModuleData::GetSvrId();
    // The pointer is read while the message is handled and is not freed, so the sender has to keep
    // the text alive until then. Null becomes an empty string, whose first element is still a
    // valid zero to point at.
    const char* code = reinterpret_cast<const char*>(wParam);
    std::string text(code ? code : "");
    if (m_QuoteBoard.m_hWnd && server > 0)
        m_QuoteBoard.OnSetMarketID(server);  // the board asks the server held now (a new one after a switch of site)
    if (m_QuoteBoard.m_hWnd)
        m_QuoteBoard.SetStockCode(&text[0], int(lParam), SinglePanel() ? SinglePanel()->m_hWnd : nullptr,
                                  WM_ETF_PRICE_PICK, server > 0 ? server : 0);
    return 0;
}

LRESULT CEtfDeskDlg::OnGridRefresh(WPARAM wParam, LPARAM) {
    // The pointer is compared with the known grids and not dereferenced, so an unknown value does
    // no more than fall through.
    CWnd* grid = reinterpret_cast<CWnd*>(wParam);
    if (grid && grid == BasketGrid()) {
        RefreshArbitrageFigures();
        RefreshBasketQuotes();
        return 1;
    }
    CTradeQuerydlg* q = QueryDlg();
    if (!q || !grid) return 1;
    // The basket grid above is refilled from data the module already holds, while these grids need
    // a request posted to the hub. A grid without a kind, such as the log, posts nothing.
    int kind = -1;
    if (grid == &q->m_PositionGrid) kind = 3;
    if (grid == &q->m_SGrid || grid == &q->m_EGrid) kind = 0;
    if (grid == &q->m_EntrustGrid) kind = 1;
    if (grid == &q->m_TransactionGrid) kind = 2;
    if (kind >= 0) CMsgHub::GetInstance()->Post(MSG_REQ_TRADE_DATA, WPARAM(kind), 0);
    return 1;
}

std::vector<HWND> CEtfDeskDlg::TabStops() const {
    std::vector<HWND> stops;
    const auto stop = [&](HWND c) {
        // IsWindowVisible also requires visible parents, so the grids of a hidden tab drop out of
        // the ring without a test of their own.
        const LONG style = ::GetWindowLongA(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && ::IsWindowVisible(c) && ::IsWindowEnabled(c)) stops.push_back(c);
    };
    // A panel's controls (the single order's without those its own walk skips).
    const auto take = [&](const CWnd* holder, const CSinglePenDlg* single) {
        if (!holder || !holder->m_hWnd || !::IsWindowVisible(holder->m_hWnd)) return;
        // Only direct children are walked. A control nested deeper is reached through its parent's
        // stop, as MoveInTabRing accepts focus inside a stop.
        for (HWND c = ::GetWindow(holder->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (!single || !single->IsSkipped(c)) stop(c);
    };
    const auto grid = [&](const CWnd& g) {
        if (g.m_hWnd) stop(g.m_hWnd);
    };
    // The picker first (the window's first field), the single order beside it, then the views top down: the
    // basket's grid and order panel, the query window's grids of its tab with the trade bars under them.
    take(&m_SelectPanel, nullptr);
    const CSinglePenDlg* single = SinglePanel();
    // The panel is passed a second time so that its own IsSkipped rule applies to its controls.
    take(single, single);
    if (m_pBasketView) grid(m_pBasketView->m_BasketDetailGrid);
    take(BasketPanel(), nullptr);
    if (const CTradeQuerydlg* q = QueryDlg()) {
        grid(q->m_SGrid);
        take(&q->m_BarS, nullptr);
        grid(q->m_EGrid);
        take(&q->m_BarE, nullptr);
        for (const CVirtualGridCtrl* g : {&q->m_EntrustGrid, &q->m_TransactionGrid, &q->m_PositionGrid, &q->m_LogGrid})
            grid(*g);
    }
    return stops;
}

bool CEtfDeskDlg::MoveInTabRing(bool back) {
    // The ring is built anew for each key press, so controls that were hidden, shown, enabled or
    // disabled since the last one are taken into account.
    const std::vector<HWND> stops = TabStops();
    if (stops.empty()) return false;
    const HWND focus = ::GetFocus();
    int at = -1;
    // Focus often sits in an inner window, such as the edit of a combo box, so a stop also matches
    // when it contains the focus.
    for (size_t i = 0; i < stops.size() && at < 0; ++i)
        if (focus && (stops[i] == focus || ::IsChild(stops[i], focus))) at = int(i);
    const int n = int(stops.size());
    // The modulo closes the ring: with 5 stops, going back from 0 gives (0 + 4) % 5 = 4 and going
    // on from 4 gives 0. Adding n first keeps the left side from going negative. Focus outside the
    // ring enters at the first stop, or at the last when going back.
    const int next = at < 0 ? (back ? n - 1 : 0) : (back ? (at + n - 1) % n : (at + 1) % n);
    const HWND to = stops[size_t(next)];
    ::SetFocus(to);
    // An edit reached by the key shows its whole text selected, ready to be typed over.
    char cls[16] = {};
    ::GetClassNameA(to, cls, sizeof cls);
    if (::lstrcmpiA(cls, "Edit") == 0) ::SendMessageA(to, EM_SETSEL, 0, -1);
    return true;
}

LRESULT CEtfDeskDlg::OnNextDlgCtl(WPARAM wParam, LPARAM lParam) {
    // A nonzero low word means that wParam is the handle of the control to focus. Otherwise wParam
    // is the direction, nonzero for the previous control.
    if (LOWORD(lParam) != 0) return Default();  // a control named: the dialog manager's own move
    return MoveInTabRing(wParam != 0) ? 0 : Default();
}

// The answer is 1 when the focus has moved and 0 when there was no stop to go to.
LRESULT CEtfDeskDlg::OnTabRing(WPARAM wParam, LPARAM) { return MoveInTabRing(wParam != 0) ? 1 : 0; }

void CEtfDeskDlg::Layout() {
    CRect rc;
    GetClientRect(&rc);
    const MainLayout m = MainWindowLayout(rc.left, rc.top, rc.right, rc.bottom, m_nColumnWidth, m_nPanelHeight);
    Place(m_pFrame, m.frame);
    // The splitter is a child of the frame, so it is placed from 0,0 in the frame's own
    // coordinates and takes its full size.
    if (m_pFrame && m_pFrame->m_hWnd && m_pSplitter && m_pSplitter->m_hWnd)
        m_pSplitter->MoveWindow(0, 0, m.frame.width, m.frame.height, TRUE);
    Place(GetDlgItem(IDC_ETF_MAIN_STATUS), m.status);
    Place(&m_SelectPanel, m.panel);
    Place(&m_QuoteBoard, m.board);
}

CSize CEtfDeskDlg::LeastClientSize() const {
    if (!m_SelectPanel.m_hWnd) return CSize(0, 0);
    // The views never narrower than the basket order panel's controls: its four basket buttons stay whole.
    const CBasketOderPanelDlg* basket = BasketPanel();
    // Without a basket panel its controls count as 0 wide, and the column width alone goes into
    // the calculation.
    return CSize(MainLeastClientWidth(m_nColumnWidth, basket ? basket->ControlsWidth() : 0),
                 MainLeastClientHeight(m_nPanelHeight));
}

void CEtfDeskDlg::OnSize(UINT nType, int cx, int cy) {
    CKR_DialogExt::OnSize(nType, cx, cy);
    Layout();
}

void CEtfDeskDlg::OnTimer(UINT_PTR nIDEvent) {
    // Windows timers repeat until they are killed, so kTimerOnce and kTimerStock become single
    // shots by ending themselves after their refresh. Without the basket view no case runs, and
    // the message just goes on to the base class.
    if (m_pBasketView) switch (nIDEvent) {
        case kTimerBasket:
            RefreshBasketQuotes();
            RefreshArbitrageFigures();
            break;
        case kTimerOnce:
            RefreshBasketQuotes();
            RefreshArbitrageFigures();
            KillTimer(kTimerOnce);
            break;
        case kTimerStock:
            RefreshBasketQuotes();
            KillTimer(kTimerStock);
            break;
        case kTimerFigures: RefreshArbitrageFigures(); break;
        default: break;
        }
    CKR_DialogExt::OnTimer(nIDEvent);
}

BOOL CEtfDeskDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter would otherwise press the dialog's default button. MFC offers a child's messages to
    // its parent windows here, so the key is swallowed for the controls inside the window too,
    // both on the way down and up.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->wParam == VK_RETURN) return TRUE;
    return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CEtfDeskDlg::OnOK() {
    // Enter reaches a dialog as IDOK where no loop filtered it: the window stays.
}

void CEtfDeskDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // Commands 16 to 31 end here without effect. The standard system commands start at 0xF000 and
    // go on to the base class.
    if (nID >= 16 && nID <= 31) return;
    CKR_DialogExt::OnSysCommand(nID, lParam);
}

BOOL CEtfDeskDlg::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &globalData.brBtnFace);
    // TRUE tells Windows that the background is already painted, so it does not erase it again.
    return TRUE;
}

HBRUSH CEtfDeskDlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
    pDC->SetBkColor(globalData.clrBtnFace);
    // The brush belongs to globalData and is only lent to the control, so it must not be deleted
    // after use.
    return (HBRUSH)globalData.brBtnFace.m_hObject;
}

void CEtfDeskDlg::SaveLayouts() {
    // This must run while the grids still exist, so before ReleaseViews. Each grid is stored under
    // its own name, and renaming one would part it from the state saved before.
    if (CTradeQuerydlg* q = QueryDlg()) {
        q->m_TransactionGrid.SaveState("m_TransactionGrid", 0);
        q->m_EntrustGrid.SaveState("m_EntrustGrid", 0);
        q->m_PositionGrid.SaveState("m_PositionGrid", 0);
        q->m_LogGrid.SaveState("m_LogGrid", 0);
        q->m_SGrid.SaveState("m_SGrid", 0);
        q->m_EGrid.SaveState("m_EGrid", 0);
    }
    if (CTwoHeaderGridCtrl* grid = BasketGrid()) grid->SaveState("m_BasketDetailGrid", 0);
}

void CEtfDeskDlg::ReleaseViews() {
    // The views delete themselves with their windows; the splitter and the frame are this window's.
    CWnd* views[2] = {m_pQueryView, m_pBasketView};
    m_BasketRowOfCode.clear();  // the rows go with the grid
    // The members are nulled before any window is destroyed, so a message handled during the
    // destruction finds no view and its handler returns early. Locals keep the pointers meanwhile.
    // The windows then go from the inside out: views, splitter, frame.
    m_pQueryView = nullptr;
    m_pBasketView = nullptr;
    for (CWnd* v : views)
        if (v && v->m_hWnd) v->DestroyWindow();
    if (CSplitterWnd* s = m_pSplitter) {
        m_pSplitter = nullptr;
        if (s->m_hWnd) s->DestroyWindow();
        delete s;
    }
    if (CKR_FrameWnd* f = m_pFrame) {
        m_pFrame = nullptr;
        if (f->m_hWnd) f->DestroyWindow();
        delete f;
    }
}

void CEtfDeskDlg::OnClose() {
    // The layouts are saved first because the next call destroys the grids they are read from.
    SaveLayouts();
    ReleaseViews();
    CKR_DialogExt::OnClose();
}

LRESULT CEtfDeskDlg::OnWndExit(WPARAM, LPARAM lParam) {
    // The layouts are written only when lParam is not zero; the window itself stays open either
    // way.
    if (lParam) SaveLayouts();
    return 0;
}

void CEtfDeskDlg::Unsubscribe() {
    // OnDestroy and the destructor both come here, and the flag lets the hub be asked just once.
    // It also covers a window whose OnCreate ended before subscribing.
    if (!m_bSubscribed) return;
    m_bSubscribed = false;
    CMsgHub* hub = CMsgHub::GetInstance();
    for (int id : kMainHubIds) hub->Unsubscribe(id, &CEtfDeskDlg::OnHubMessage);
    hub->Unsubscribe(MSG_STOCK_QUOTE, &CEtfDeskDlg::OnHubMessage);
}

void CEtfDeskDlg::OnDestroy() {
    // No post reaches a window that is going; the copies already queued are freed here.
    Unsubscribe();
    // Draining the queue works only after the subscriptions are withdrawn and while the window
    // handle still exists, which fixes its place between Unsubscribe and the base class call.
    DropPendingCopies();
    KillTimer(kTimerBasket);
    KillTimer(kTimerOnce);
    KillTimer(kTimerStock);
    KillTimer(kTimerFigures);
    ReleaseViews();
    // The module's main window is cleared only if it is still this one, so another window that has
    // registered itself since keeps its place.
    if (MainWnd() == m_hWnd) SetMainWnd(nullptr);
    CKR_DialogExt::OnDestroy();
}
