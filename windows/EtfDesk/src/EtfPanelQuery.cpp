// The query window (six grids on five image tabs, the funds line, the two trade bars and the single order
// panel beside every tab), its trade bars and the view that hosts it in the main window's splitter.
#include "KrEtfPanels.h"

#include <algorithm>

using namespace etfdesk;

namespace {
// Builds the query window and routes what the user does in it. CTradeQuerydlg creates the grids,
// the funds line, both trade bars and the single order panel as children of the tab control;
// Layout places them and ShowTab picks which are visible. A double click on an order, trade or
// position row copies its code, quantity and price into the order panel. The trade bars send their
// commands to the main window, and CTradeQueryView stretches the whole dialog over its client
// area.
enum { kTabId = 1017, kBarSource = 1020, kBarOffset = 1001 };
enum { kSGridId = 1, kEGridId = 11235, kEntrustId = 11232, kTransactionId = 11233, kPositionId = 12233, kLogId = 12234 };

// One grid column; right asks for right alignment, used for the numeric columns.
struct ColumnDef {
    const char* title;
    int width;
    bool right;
};
// Both cancellable-order grids are built from this table, so the column map filled for m_SGrid
// holds for m_EGrid too.
const ColumnDef kUnfinishedColumns[] = {{"选择", 50, false},    {"时间", 70, false},     {"类别", 70, false},
                                        {"代码", 70, false},    {"证券名称", 70, false}, {"委托数量", 70, true},
                                        {"委托价格", 70, true}, {"成交数量", 70, true},  {"成交价格", 70, true},
                                        {"合同号", 70, false}};
const ColumnDef kEntrustColumns[] = {{"时间", 70, false},     {"类别", 70, false},     {"合同号", 70, false},
                                     {"代码", 70, false},     {"证券名称", 70, false}, {"委托状态", 70, false},
                                     {"委托数量", 70, true},  {"委托价格", 70, true},  {"成交数量", 70, true},
                                     {"成交均价", 70, true},  {"撤单数量", 70, true},  {"市场", 70, false},
                                     {"日期", 70, false}};
// The titles are also lookup keys: OnGridDblClk finds "代码", "成交数量" and "委托价格" by text, so renaming
// one here means renaming it there.
const ColumnDef kTransactionColumns[] = {{"时间", 70, false},     {"类别", 70, false},     {"合同号", 70, false},
                                         {"代码", 70, false},     {"证券名称", 70, false}, {"成交状态", 70, false},
                                         {"委托数量", 70, true},  {"委托价格", 70, true},  {"成交数量", 70, true},
                                         {"成交均价", 70, true},  {"撤单数量", 70, true},  {"市场", 70, false},
                                         {"日期", 70, false}};
const ColumnDef kPositionColumns[] = {{"代码", 70, false},     {"证券名称", 70, false}, {"持股数量", 70, true},
                                      {"可卖数量", 70, true},  {"冻结数量", 70, true},  {"成本价", 70, true},
                                      {"市值", 70, true},      {"浮动盈亏", 70, true},  {"市场", 70, false},
                                      {"股东代码", 70, false}, {"股份余额", 70, true},  {"可申赎数量", 70, true}};
const ColumnDef kLogColumns[] = {{"时间", 200, false}, {"操作信息", 200, false}};

// Inserts the columns, noting each title's column in the map if one is given, and then sets widths
// and alignment in a second pass. That pass uses the table index as the column number, so the grid
// has to be empty beforehand.
template <size_t N>
void AddColumns(CVirtualGridCtrl& grid, const ColumnDef (&defs)[N], std::map<CString, int>* map) {
    for (size_t i = 0; i < N; ++i) {
        const int col = grid.InsertColumn(int(i), defs[i].title, 70);
        if (map) map->insert(std::make_pair(CString(defs[i].title), col));
    }
    for (size_t i = 0; i < N; ++i) {
        grid.SetColumnWidth(int(i), defs[i].width);
        if (defs[i].right) grid.SetColumnAlign(int(i), 1);
    }
}

void Place(CWnd& w, const Box& b) {
    // Skips a window that is not created yet; order and activation stay untouched, so a resize
    // does not steal the focus.
    if (w.m_hWnd)
        w.SetWindowPos(nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
// How far down a window's controls reach from its top edge, one pixel below its lowest control; 0 for none.
int ControlsReach(const CWnd& w) {
    // Child rectangles come in screen coordinates and are mapped into the client area before
    // comparing. Buttons ending at 24 and 27 give 28.
    if (!w.m_hWnd) return 0;
    int reach = 0;
    for (HWND c = ::GetWindow(w.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CRect r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        if (r.bottom + 1 > reach) reach = r.bottom + 1;
    }
    return reach;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Trade bars
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTradeBarDlg, LmDialog)

BEGIN_MESSAGE_MAP(CTradeBarDlg, LmDialog)
END_MESSAGE_MAP()

CTradeBarDlg::CTradeBarDlg(UINT nIDTemplate, UINT idAll, UINT idChase, UINT idCancel, int allCode, int chaseCode,
                           int cancelCode)
    : LmDialog(nIDTemplate, nullptr), m_idAll(idAll), m_idChase(idChase), m_idCancel(idCancel), m_allCode(allCode),
      m_chaseCode(chaseCode), m_cancelCode(cancelCode), m_bBound(false) {}
CTradeBarDlg::~CTradeBarDlg() {}

void CTradeBarDlg::DoDataExchange(CDataExchange* pDX) {
    LmDialog::DoDataExchange(pDX);
    // Later UpdateData calls stop here; otherwise the items would be inserted a second time.
    if (m_bBound) return;
    m_bBound = true;
    DDX_Control(pDX, kBarSource, m_source);
    DDX_Control(pDX, kBarOffset, m_offset);
    const std::vector<MapEntry>& modes = PriceModeItems();
    for (size_t i = 0; i < modes.size(); ++i) {
        m_source.InsertString(int(i), modes[i].text);
        m_PriceModes[modes[i].text] = modes[i].value;
    }
    m_source.SetCurSel(0);
    const std::vector<MapEntry>& offsets = PriceOffsetItems();
    for (size_t i = 0; i < offsets.size(); ++i) {
        m_offset.InsertString(int(i), offsets[i].text);
        m_PriceOffsets[offsets[i].text] = offsets[i].value;
        // Preselects the offset of 0 by value, so the list may be reordered freely.
        if (offsets[i].value == 0) m_offset.SetCurSel(int(i));
    }
}

// Translates the two shown texts through the maps filled at binding. An entry of out is written
// when its text is found and is otherwise left alone, so the caller has to preset both.
void CTradeBarDlg::GetPriceModes(int out[2]) {
    CString source, offset;
    GetDlgItemText(kBarSource, source);
    GetDlgItemText(kBarOffset, offset);
    auto s = m_PriceModes.find(source);
    if (s != m_PriceModes.end()) out[0] = s->second;
    auto o = m_PriceOffsets.find(offset);
    if (o != m_PriceOffsets.end()) out[1] = o->second;
}

BOOL CTradeBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == m_idAll || id == m_idChase || id == m_idCancel)) {
        const HWND main = MainWnd();
        if (id == m_idAll) {
            // The select-all box sends its own check state along, so the receiver can tell
            // selecting all from clearing all.
            if (main) ::SendMessageA(main, WM_ETF_BAR_COMMAND, WPARAM(m_allCode), LPARAM(IsDlgButtonChecked(m_idAll)));
        } else {
            if (main) ::SendMessageA(main, WM_ETF_BAR_COMMAND, WPARAM(id == m_idChase ? m_chaseCode : m_cancelCode), 0);
            // Chasing or cancelling ends the selection, so the select-all box is cleared. This
            // follows the SendMessage, which means the main window has already handled the command
            // while the box was still set.
            CheckDlgButton(m_idAll, BST_UNCHECKED);
        }
        return TRUE;
    }
    return LmDialog::OnCommand(wParam, lParam);
}

// The arguments are the template, the ids of the select-all, chase and cancel controls, and then
// their command codes. The codes differ per bar so that the main window knows the sender: control
// 1027 sends 2 from this bar and 5 from the E bar.
IMPLEMENT_DYNCREATE(CTradeBarDlgS, CTradeBarDlg)
CTradeBarDlgS::CTradeBarDlgS() : CTradeBarDlg(IDD, 1006, 1027, 1029, 0, 2, 3) {}

// Here select-all, chase and cancel send 1, 5 and 4; chase has the higher code, unlike in the S
// bar.
IMPLEMENT_DYNCREATE(CTradeBarDlgE, CTradeBarDlg)
CTradeBarDlgE::CTradeBarDlgE() : CTradeBarDlg(IDD, 1007, 1027, 1028, 1, 5, 4) {}

// ---------------------------------------------------------------------------------------------
// CTradeQuerydlg
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CTradeQuerydlg, LmDialog)

BEGIN_MESSAGE_MAP(CTradeQuerydlg, LmDialog)
    ON_MESSAGE(WM_ETF_GRID_DBLCLK, OnGridDblClk)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTradeQuerydlg::CTradeQuerydlg(CWnd* pParent) : LmDialog(IDD, pParent), m_bBound(false) {}
CTradeQuerydlg::~CTradeQuerydlg() {}

void CTradeQuerydlg::DoDataExchange(CDataExchange* pDX) {
    LmDialog::DoDataExchange(pDX);
    // The children are created in here as well, so a second pass would try to create every window
    // again.
    if (m_bBound) return;
    m_bBound = true;
    DDX_Control(pDX, kTabId, m_Tab);
    CRect rc;
    m_Tab.GetClientRect(&rc);
    // Created without WS_VISIBLE, so the funds line stays hidden until ShowTab shows it.
    m_Funds.Create("", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), &m_Tab, kFundsId);
    m_fundsFont.CreatePointFont(100, "宋体");
    m_Funds.SetFont(&m_fundsFont);

    // The two cancellable-order grids start visible, together with the bars and the order panel
    // shown further down; the other grids wait for their tab. All start with an empty rectangle
    // and get their size from Layout.
    const DWORD hidden = WS_CHILD | WS_CLIPCHILDREN | WS_BORDER, shown = hidden | WS_VISIBLE;
    m_EntrustGrid.Create(hidden, CRect(0, 0, 0, 0), &m_Tab, kEntrustId);
    m_TransactionGrid.Create(hidden, CRect(0, 0, 0, 0), &m_Tab, kTransactionId);
    m_PositionGrid.Create(hidden, CRect(0, 0, 0, 0), &m_Tab, kPositionId);
    m_LogGrid.Create(hidden, CRect(0, 0, 0, 0), &m_Tab, kLogId);
    m_BarS.Create(CTradeBarDlgS::IDD, &m_Tab);
    m_BarE.Create(CTradeBarDlgE::IDD, &m_Tab);
    // Column 0 is "选择", the tick column of kUnfinishedColumns; moving that column means changing
    // this number.
    m_SGrid.m_nCheckCol = 0;
    m_EGrid.m_nCheckCol = 0;
    m_SGrid.Create(shown, CRect(0, 0, 0, 0), &m_Tab, kSGridId);
    m_EGrid.Create(shown, CRect(0, 0, 0, 0), &m_Tab, kEGridId);
    // The last argument tells the main window which grid was ticked: 0 for m_SGrid, 1 for m_EGrid.
    m_SGrid.SetCheckNotify(MainWnd(), WM_ETF_CHECK_CLICK, 0);
    m_EGrid.SetCheckNotify(MainWnd(), WM_ETF_CHECK_CLICK, 1);
    CVirtualGridCtrl* grids[6] = {&m_SGrid, &m_EGrid, &m_EntrustGrid, &m_TransactionGrid, &m_PositionGrid, &m_LogGrid};
    for (CVirtualGridCtrl* g : grids) {
        g->EnableHeader(TRUE, 6);
        g->EnableRowHeader(TRUE, (DWORD)-1, 30);
        g->EnableMarkSortedColumn(FALSE, FALSE);
    }
    m_EGrid.SetColorTheme(EtfGridColors(), FALSE);

    AddColumns(m_SGrid, kUnfinishedColumns, &m_UnfinishedColumns);
    AddColumns(m_EGrid, kUnfinishedColumns, nullptr);
    AddColumns(m_EntrustGrid, kEntrustColumns, &m_EntrustColumns);
    AddColumns(m_TransactionGrid, kTransactionColumns, &m_TransactionColumns);
    AddColumns(m_PositionGrid, kPositionColumns, &m_PositionColumns);
    AddColumns(m_LogGrid, kLogColumns, &m_LogColumns);

    m_Panel.Create(CSinglePenDlg::IDD, &m_Tab);
    m_Panel.ShowWindow(SW_SHOW);
    m_BarS.ShowWindow(SW_SHOW);
    m_BarE.ShowWindow(SW_SHOW);

    const char* const tabs[5] = {"可撤单S", "委托", "成交", "持仓", "日志"};
    for (int i = 0; i < 5; ++i) m_Tab.AddTab(i, tabs[i], i);

    // States are loaded last, when each grid has its columns. The names are the keys of the saved
    // states, so a renamed one would lose the user's layout.
    m_TransactionGrid.LoadState("m_TransactionGrid", 0);
    m_EntrustGrid.LoadState("m_EntrustGrid", 0);
    m_PositionGrid.LoadState("m_PositionGrid", 0);
    m_LogGrid.LoadState("m_LogGrid", 0);
    m_SGrid.LoadState("m_SGrid", 0);
    m_EGrid.LoadState("m_EGrid", 0);
}

BOOL CTradeQuerydlg::OnInitDialog() {
    LmDialog::OnInitDialog();
    // Size messages that came before the controls were bound did nothing, so the first real
    // placing happens here.
    Layout();
    return TRUE;
}

void CTradeQuerydlg::Layout() {
    // OnSize can call this while the dialog is still being created and the tab is not bound.
    if (!m_Tab.m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    // The bars as high as their buttons reach in this display's font, so that 追单 and 撤单 are whole.
    const int bars = std::max(ControlsReach(m_BarS), ControlsReach(m_BarE));
    // Strip height and bar height are measured anew each time, so the result follows the current
    // font and tab control.
    const QueryLayout q = QueryWindowLayout(rc.left, rc.top, rc.right, rc.bottom, m_Tab.GetStripHeight(), bars);
    // Without a valid layout the windows keep their last places.
    if (!q.valid) return;
    Place(m_Tab, q.tab);
    if (!m_EntrustGrid.m_hWnd) return;
    // The tab's box is in the dialog's coordinates; this box and those below apply to children of
    // m_Tab and are relative to the tab.
    Place(m_EntrustGrid, q.entrust);
    Place(m_TransactionGrid, q.transaction);
    Place(m_LogGrid, q.log);
    Place(m_Funds, q.funds);
    Place(m_PositionGrid, q.position);
    Place(m_SGrid, q.sGrid);
    Place(m_BarS, q.barS);
    Place(m_EGrid, q.eGrid);
    Place(m_BarE, q.barE);
    Place(m_Panel, q.panel);
}

void CTradeQuerydlg::OnSize(UINT nType, int cx, int cy) {
    LmDialog::OnSize(nType, cx, cy);
    Layout();
}

void CTradeQuerydlg::ShowTab() {
    // One bit per window; -1 stands for no tab while the control does not exist. A new child
    // window needs a bit of its own and a row in the table below.
    const unsigned parts = QueryTabParts(m_Tab.m_hWnd ? m_Tab.GetCurSel() : -1);
    const struct {
        CWnd* w;
        unsigned part;
    } windows[] = {{&m_SGrid, kQpSGrid},       {&m_EGrid, kQpEGrid},       {&m_BarS, kQpBarS},
                   {&m_BarE, kQpBarE},         {&m_EntrustGrid, kQpEntrust}, {&m_TransactionGrid, kQpTransaction},
                   {&m_PositionGrid, kQpPosition}, {&m_Funds, kQpFunds},   {&m_LogGrid, kQpLog},
                   {&m_Panel, kQpPanel}};
    // Every window is set on each change, shown or hidden, so nothing of the previous tab is left
    // over.
    for (const auto& w : windows)
        if (w.w->m_hWnd) w.w->ShowWindow((parts & w.part) ? SW_SHOW : SW_HIDE);
}

BOOL CTradeQuerydlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    // Reacts to a finished tab change; other notifications go to the base class.
    if (nm && nm->idFrom == kTabId && nm->code == TCN_SELCHANGE) {
        ShowTab();
        *pResult = 0;
        return TRUE;
    }
    return LmDialog::OnNotify(wParam, lParam, pResult);
}

CString CTradeQuerydlg::CellText(CVirtualGridCtrl& grid, int row, const std::map<CString, int>& columns,
                                 const char* title) {
    // An unknown title, a missing row and a missing cell all give an empty string, so a caller
    // cannot tell them from a blank cell.
    auto it = columns.find(title);
    if (it == columns.end()) return CString();
    CLMGGridRow* r = grid.GetRow(row);
    CLMGGridItem* item = r ? r->GetItem(it->second) : nullptr;
    return item ? item->GetLabel() : CString();  // as the grid shows it
}

LRESULT CTradeQuerydlg::OnGridDblClk(WPARAM wParam, LPARAM) {
    CVirtualGridCtrl* grid = reinterpret_cast<CVirtualGridCtrl*>(wParam);
    // Which columns feed the order panel per grid. A trade gives its filled quantity but the
    // order's price, and a position gives the shares held and the cost price. The
    // cancellable-order grids are not listed, so a double click there ends in -1.
    const struct {
        CVirtualGridCtrl* grid;
        const std::map<CString, int>* columns;
        const char *code, *quantity, *price;
    } sources[3] = {{&m_EntrustGrid, &m_EntrustColumns, "代码", "委托数量", "委托价格"},
                    {&m_TransactionGrid, &m_TransactionColumns, "代码", "成交数量", "委托价格"},
                    {&m_PositionGrid, &m_PositionColumns, "代码", "持股数量", "成本价"}};
    for (const auto& s : sources) {
        if (grid != s.grid) continue;
        // The row is the grid's current selection, checked against the row count since there may
        // be none, as on an empty grid.
        const int row = grid->GetCurSelIndex();
        if (row < 0 || row >= grid->GetTotalRowCount()) return -1;
        const CString code = CellText(*grid, row, *s.columns, s.code);
        const CString quantity = CellText(*grid, row, *s.columns, s.quantity);
        const CString price = CellText(*grid, row, *s.columns, s.price);
        // The texts go over as the grid shows them, with its formatting.
        m_Panel.FillOrder(code, quantity, price);
        return 0;
    }
    return -1;
}

BOOL CTradeQuerydlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape would otherwise become IDOK and IDCANCEL, and the default handling of those
    // closes the dialog, which here is embedded and must stay.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    if (pMsg->wParam == 13) return TRUE;
    return LmDialog::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------
// CTradeQueryView
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CTradeQueryView, CView)

BEGIN_MESSAGE_MAP(CTradeQueryView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTradeQueryView::CTradeQueryView() {}
CTradeQueryView::~CTradeQueryView() {}

int CTradeQueryView::OnCreate(LPCREATESTRUCTA lpcs) {
    if (CView::OnCreate(lpcs) == -1) return -1;
    // A failed dialog makes the creation of the view fail too, as -1 from OnCreate destroys the
    // window.
    if (!m_dlg.Create(CTradeQuerydlg::IDD, this)) return -1;
    m_dlg.ShowWindow(SW_SHOW);
    return 0;
}

void CTradeQueryView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // The dialog fills the view; its own OnSize then runs Layout. The handle is tested because a
    // size message may come before the dialog exists.
    if (m_dlg.m_hWnd) m_dlg.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// CView declares OnDraw pure virtual, so it must be defined; the dialog covers the client area and
// there is nothing to paint.
void CTradeQueryView::OnDraw(CDC*) {}
