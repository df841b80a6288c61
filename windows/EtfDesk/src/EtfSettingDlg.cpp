// The settings dialog "设置" with its fee and function pages and the "常用" grids, and the
// creation/redemption list dialog (see KrEtfSettingDlg.h).
#include "KrEtfSettingDlg.h"

#include <cstring>

#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"

using namespace etfdesk;

namespace {

// The module's resources current for the life of the scope.
class ModuleResources {
public:
    ModuleResources() : m_old(AfxGetResourceHandle()) { AfxSetResourceHandle(ResourceModule()); }
    ~ModuleResources() { AfxSetResourceHandle(m_old); }

private:
    HINSTANCE m_old;
};

// A fixed-width field may be filled to its last byte with no terminator; strnlen stops at the
// width, so six characters in a six-byte field are read as exactly six.
std::string CodeOf(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

CString RowText(CLMGGridRow* row) {
    CLMGGridItem* item = row ? row->GetItem(0) : nullptr;
    return item ? item->GetLabel() : CString();
}

// A missing row, or a second cell that is no check item, counts as not ticked, so the counting and
// collecting loops need no tests of their own.
bool RowTicked(CLMGGridRow* row) {
    CLMGGridCheckItem* box = row ? dynamic_cast<CLMGGridCheckItem*>(row->GetItem(1)) : nullptr;
    return box && box->GetState();
}

// A page's Esc (the dialog manager's IDCANCEL to the page): the settings dialog the page lies in is closed by
// its "取消", storing nothing.
void CancelTheSettings(CWnd* page) {
    // The page is a child of the tab control, so its root is the window around both. The command
    // is built like a real button click and arrives at OnCancelButton. A page that is its own root
    // sends nothing. EndDialog only marks the dialog as finished, so the page still exists when
    // the call returns.
    const HWND box = ::GetAncestor(page->m_hWnd, GA_ROOT);
    if (box && box != page->m_hWnd)
        ::SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_ETF_SET_CANCEL, BN_CLICKED),
                       (LPARAM)::GetDlgItem(box, IDC_ETF_SET_CANCEL));
}

}  // namespace

// ---- fee page ---------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CSettingTradeDlg, LmDialog)

CSettingTradeDlg::CSettingTradeDlg() : LmDialog(IDD) {}
CSettingTradeDlg::~CSettingTradeDlg() {}

// Limits and zeros are set before the stored fees are loaded, so the values go into fields that
// already have their decimals and maximum.
BOOL CSettingTradeDlg::OnInitDialog() {
    LmDialog::OnInitDialog();
    for (int i = 0; i < kFeeCount; ++i) {
        m_sh[i].SubclassDlgItem(kShanghaiFeeFields[i], this);
        m_sz[i].SubclassDlgItem(kShenzhenFeeFields[i], this);
    }
    for (int market = 0; market < 2; ++market) {
        for (int i = 0; i < kFeeCount; ++i) {
            CEditNumber& f = Field(market, i);
            f.SetLimitText(kFeeTextLimit);
            f.SetMaximum(float(kFeeMaximum));
            f.SetDecimals(kFeeDecimals);
            f.SetWindowText("0");
        }
    }
    // Shanghai first, then Shenzhen.
    for (int market : {kFeeMarketShanghai, kFeeMarketShenzhen}) {
        // When a market's fees cannot be read, its fields keep the zeros written above and the
        // other market is still loaded.
        float values[kFeeCount] = {};
        if (!ModuleData::GetBenefitInfo(market, values)) continue;
        for (int i = 0; i < kFeeCount; ++i) Field(market, i).SetNumber(values[i]);
    }
    return TRUE;
}

// Takes the fees from the field texts through FeeFromText and fills all kFeeCount values. The
// fields exist from OnInitDialog on, so this works while the page is hidden behind another tab.
void CSettingTradeDlg::ReadFees(int market, float values[kFeeCount]) {
    for (int i = 0; i < kFeeCount; ++i) {
        CString text;
        Field(market, i).GetWindowText(text);
        values[i] = FeeFromText((LPCSTR)text);
    }
}

void CSettingTradeDlg::OnCancel() { CancelTheSettings(this); }

// Changes the fields alone; the stored fees stay until OnSaveAll, so a reset followed by a cancel
// loses nothing.
void CSettingTradeDlg::Reset() {
    for (int market = 0; market < 2; ++market)
        for (int i = 0; i < kFeeCount; ++i) Field(market, i).SetWindowText("0");
}

// ---- function page ----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CSettingFunDlg, LmDialog)

CSettingFunDlg::CSettingFunDlg() : LmDialog(IDD) {}
CSettingFunDlg::~CSettingFunDlg() {}

// A missing key or value leaves the stored list empty, and SwitchBoxesFromStored decides the boxes
// from that. It must return at least kSwitchCount entries, since the loop below indexes that many.
BOOL CSettingFunDlg::OnInitDialog() {
    LmDialog::OnInitDialog();
    std::vector<int> stored;
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    if (reg.Open(SwitchKeyName())) {
        CArray<int, int> values;
        if (reg.Read(kSwitchValueName, values))
            for (INT_PTR i = 0; i < values.GetSize(); ++i) stored.push_back(values[i]);
    }
    const std::vector<bool> boxes = SwitchBoxesFromStored(stored);
    for (int i = 0; i < kSwitchCount; ++i)
        CheckDlgButton(kSwitchBoxes[i], boxes[size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// The result follows the order of kSwitchBoxes and has kSwitchCount entries; OnSaveAll hands it to
// SwitchesFromBoxes before storing.
std::vector<bool> CSettingFunDlg::GetBoxes() {
    std::vector<bool> boxes(kSwitchCount, false);
    for (int i = 0; i < kSwitchCount; ++i) boxes[size_t(i)] = IsDlgButtonChecked(kSwitchBoxes[i]) == BST_CHECKED;
    return boxes;
}

void CSettingFunDlg::OnCancel() { CancelTheSettings(this); }

void CSettingFunDlg::Reset() {
    for (int i = 0; i < kSwitchCount; ++i) CheckDlgButton(kSwitchBoxes[i], BST_UNCHECKED);
}

// ---- "常用" check cell ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CKR_NOTradeCheckItem2, CLMGGridCheckItem)

CKR_NOTradeCheckItem2::CKR_NOTradeCheckItem2(BOOL bState, CSettingDlg* pOwner)
    : CLMGGridCheckItem(bState, 0), m_pOwner(pOwner) {}
CKR_NOTradeCheckItem2::~CKR_NOTradeCheckItem2() {}

// Asks the owner before a left click changes the box, while GetState still gives the state before
// the click. Other mouse messages and read-only cells go straight to the base class, and a cell
// without an owner has no limit.
BOOL CKR_NOTradeCheckItem2::OnClickValue(UINT uiMsg, CPoint point) {
    if (uiMsg != WM_LBUTTONDOWN || IsReadOnly()) return CLMGGridCheckItem::OnClickValue(uiMsg, point);
    // Refused: the box stays as it was, the click counts as handled.
    if (m_pOwner && !m_pOwner->MayToggle(GetState() != FALSE)) return TRUE;
    return CLMGGridCheckItem::OnClickValue(uiMsg, point);
}

// ---- "设置" -----------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CSettingDlg, LmDialog)

CSettingDlg::EtfSource CSettingDlg::s_pfnEtfSource = &ModuleData::GetEtfBasicInf;

BEGIN_MESSAGE_MAP(CSettingDlg, LmDialog)
    ON_BN_CLICKED(IDC_ETF_SET_OK, OnSaveAll)
    ON_BN_CLICKED(IDC_ETF_SET_RESET, OnReset)
    ON_BN_CLICKED(IDC_ETF_SET_CANCEL, OnCancelButton)
    ON_NOTIFY(TCN_SELCHANGE, IDC_ETF_SET_TAB, OnTabChanged)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CSettingDlg::CSettingDlg(CWnd* pParent) : LmDialog(IDD, pParent) {}
CSettingDlg::~CSettingDlg() {}

// The tab control is subclassed first because the pages and grids are created as its children. The
// items are inserted in the order SelectTab counts them: 0 fees, 1 functions, 2 the grids. Layout
// comes last, when there is something to place.
BOOL CSettingDlg::OnInitDialog() {
    LmDialog::OnInitDialog();
    m_tab.SubclassDlgItem(IDC_ETF_SET_TAB, this);
    // The pages are the tab control's children: the fee page shown, the function page hidden.
    m_trade.Create(CSettingTradeDlg::IDD, &m_tab);
    m_trade.ShowWindow(SW_SHOW);
    m_fun.Create(CSettingFunDlg::IDD, &m_tab);
    m_fun.ShowWindow(SW_HIDE);
    m_tab.InsertItem(0, "交易费用");
    m_tab.InsertItem(1, "功能");
    m_tab.InsertItem(2, "常用");
    MakeGrid(m_gridSz, IDC_ETF_SET_GRID_SZ, 0);
    MakeGrid(m_gridSh, IDC_ETF_SET_GRID_SH, 1);
    Layout();
    return TRUE;
}

// Fills one market's grid, 0 for Shenzhen and 1 for Shanghai, ticking the ETFs already in the
// quick list. The grid is created without WS_VISIBLE and stays hidden until SelectTab(2); its 10
// by 10 size is a placeholder that Layout replaces. With no ETF source it has headers and no rows.
void CSettingDlg::MakeGrid(CLMGGridCtrl& grid, UINT id, int market) {
    grid.Create(WS_CHILD | WS_BORDER | WS_CLIPCHILDREN, CRect(0, 0, 10, 10), &m_tab, id);
    grid.EnableHeader(TRUE, LMGGRID_HEADER_SHOW);
    grid.InsertColumn(0, market == 0 ? "深市" : "沪市", 150);
    grid.InsertColumn(1, "常用", 50);
    std::vector<CKRDCM_struStockMarketCode> etfs;
    if (s_pfnEtfSource) s_pfnEtfSource(etfs, market);
    const CStringArray& quick = QuickEtfList();
    std::vector<std::string> list;
    for (INT_PTR i = 0; i < quick.GetSize(); ++i) list.push_back((LPCSTR)quick[i]);
    for (const CKRDCM_struStockMarketCode& e : etfs) {
        const std::string code = CodeOf(e.szCode, sizeof e.szCode);
        // This text is also what gets saved: TickedRows reads it back and QuickEntryOfRow makes
        // the list entry from it, so a change of its form must suit both functions.
        const std::string text = QuickRowText(code, CodeOf(e.szName, sizeof e.szName), market);
        CLMGGridRow* row = grid.CreateRow(2);
        row->GetItem(0)->SetValue(COleVariant(text.c_str()), FALSE);
        // The plain second cell gives way to a check cell that knows this dialog, so that its
        // clicks go through MayToggle.
        row->ReplaceItem(1, new CKR_NOTradeCheckItem2(InQuickList(list, code), this));
        grid.AddRow(row, FALSE);
    }
    grid.AdjustLayout();
}

// Places hidden pages and grids as well as the shown ones, so changing tabs needs no new layout.
// WM_SIZE can arrive before OnInitDialog has subclassed the tab control, hence the first test.
void CSettingDlg::Layout() {
    if (!m_tab.m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    // In a window lower than the button band the bottom would rise above the top; the clamp makes
    // the height zero instead.
    rc.bottom = std::max(rc.top, rc.bottom - int(kButtonBand));
    m_tab.MoveWindow(rc);
    CRect page;
    m_tab.GetClientRect(&page);
    page.top += kTabStrip;
    if (m_trade.m_hWnd) m_trade.MoveWindow(page);
    if (m_fun.m_hWnd) m_fun.MoveWindow(page);
    // Both grids share this edge, so an odd width leaves no gap: with left 0 and width 401 the
    // Shenzhen grid gets 200 and the Shanghai grid 201.
    const int mid = page.left + page.Width() / 2;
    if (m_gridSz.m_hWnd) m_gridSz.MoveWindow(CRect(page.left, page.top, mid, page.bottom));
    if (m_gridSh.m_hWnd) m_gridSh.MoveWindow(CRect(mid, page.top, page.right, page.bottom));
}

void CSettingDlg::OnSize(UINT nType, int cx, int cy) {
    LmDialog::OnSize(nType, cx, cy);
    Layout();
}

// A number outside 0 to 2, such as the -1 of a tab control with no selection, hides all four
// windows.
void CSettingDlg::SelectTab(int nTab) {
    m_trade.ShowWindow(nTab == 0 ? SW_SHOW : SW_HIDE);
    m_fun.ShowWindow(nTab == 1 ? SW_SHOW : SW_HIDE);
    m_gridSz.ShowWindow(nTab == 2 ? SW_SHOW : SW_HIDE);
    m_gridSh.ShowWindow(nTab == 2 ? SW_SHOW : SW_HIDE);
}

void CSettingDlg::OnTabChanged(NMHDR*, LRESULT* pResult) {
    SelectTab(m_tab.GetCurSel());
    *pResult = 0;
}

// Counts over both markets together, because they share one quick list and so one limit; each
// ticked row adds 1.
int CSettingDlg::CountTicked() {
    int n = 0;
    for (CLMGGridCtrl* grid : {&m_gridSh, &m_gridSz})
        for (int i = 0; i < grid->GetRowCount(); ++i) n += RowTicked(grid->GetRow(i));
    return n;
}

// Shanghai's rows come before Shenzhen's, each market in grid order, and OnSaveAll stores the list
// in this same order.
std::vector<std::string> CSettingDlg::TickedRows() {
    std::vector<std::string> rows;
    for (CLMGGridCtrl* grid : {&m_gridSh, &m_gridSz})
        for (int i = 0; i < grid->GetRowCount(); ++i)
            if (RowTicked(grid->GetRow(i))) rows.push_back((LPCSTR)RowText(grid->GetRow(i)));
    return rows;
}

// Called before the box changes, so the count does not yet include a tick being asked for;
// boxTicked true means the click would take a tick away.
bool CSettingDlg::MayToggle(bool boxTicked) {
    if (QuickClickAllowed(CountTicked(), boxTicked)) return true;
    MessageBox(kQuickFullText, "提示", MB_OK);
    return false;
}

// Stores switches, fees and quick list one after another. A failure in one does not stop the
// others; the failures are gathered into one message, and the dialog then closes with IDOK either
// way.
void CSettingDlg::OnSaveAll() {
    // Switches: only when their key opens for writing.
    const bool switchesStored = StoreSwitches(SwitchesFromBoxes(m_fun.GetBoxes())) != FALSE;
    if (!switchesStored) ETF_LOG(ETF_LOG_WARNING, "功能设置无法写入注册表, %s", (LPCSTR)SwitchKeyName());
    // Fees: both markets, written here so that a file that cannot be written is told in this window.
    float fees[2][kFeeCount] = {};
    // The market constants index this two-row array directly, so they must stay 0 and 1.
    for (int market : {kFeeMarketShanghai, kFeeMarketShenzhen}) m_trade.ReadFees(market, fees[market]);
    const bool feesStored = ModuleData::SaveBenefitInfo(fees);
    // The quick list, Shanghai's ticked rows before Shenzhen's; an empty list is stored too, so what
    // the user confirmed is what the next start shows.
    CStringArray& quick = QuickEtfList();
    // The list in memory is replaced before it is saved, so even when the registry refuses it, the
    // selection panel's links show the new choice once this dialog returns.
    quick.RemoveAll();
    for (const std::string& row : TickedRows()) quick.Add(QuickEntryOfRow(row).c_str());
    const bool quickStored = SaveQuickEtfList() != FALSE;
    if (!quickStored) ETF_LOG(ETF_LOG_WARNING, "常用ETF列表无法写入注册表");
    // What could not be kept is said, not swallowed; the rest stays stored.
    const std::string failed = SettingsSaveText(feesStored, switchesStored, quickStored);
    if (!failed.empty()) MessageBox(failed.c_str(), "提示", MB_OK);
    EndDialog(IDOK);
}

// Clears what the window shows and stores nothing; OnSaveAll must follow for it to count. The
// boxes are set by SetValue rather than by a click, so MayToggle is not asked.
void CSettingDlg::OnReset() {
    m_trade.Reset();
    m_fun.Reset();
    for (CLMGGridCtrl* grid : {&m_gridSh, &m_gridSz}) {
        for (int i = 0; i < grid->GetRowCount(); ++i) {
            CLMGGridRow* row = grid->GetRow(i);
            if (CLMGGridItem* box = row ? row->GetItem(1) : nullptr) box->SetValue(COleVariant(false), TRUE);
        }
    }
}

void CSettingDlg::OnCancelButton() { EndDialog(IDCANCEL); }

// ---- "ETF申购赎回清单" ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CKRDialog_ETFList, CDialogEx)

const COLORREF CKRDialog_ETFList::kTextBack = RGB(255, 245, 247);

BEGIN_MESSAGE_MAP(CKRDialog_ETFList, CDialogEx)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKRDialog_ETFList::CKRDialog_ETFList() : CDialogEx(IDD) {
    // A snapshot: a later change of the selected ETF does not reach this dialog.
    GetSelectedEtf(m_info, m_rows);
}

CKRDialog_ETFList::~CKRDialog_ETFList() {}

BOOL CKRDialog_ETFList::OnInitDialog() {
    CDialogEx::OnInitDialog();
    m_report = EtfListReport(m_info, m_rows.data(), m_rows.size());
    SetDlgItemText(IDC_ETF_LIST_TEXT, m_report.c_str());
    // Returning TRUE lets the dialog manager give the first control the focus, which selects an
    // edit's whole text. The message is posted so that it arrives after that and removes the
    // selection; sent at once, it would come too early.
    if (HWND edit = ::GetDlgItem(m_hWnd, IDC_ETF_LIST_TEXT)) ::PostMessageA(edit, EM_SETSEL, (WPARAM)-1, 0);
    return TRUE;
}

BOOL CKRDialog_ETFList::PreTranslateMessage(MSG* pMsg) {
    // Keys do nothing here: the text is read, selected and scrolled with the mouse.
    if (pMsg->message == WM_KEYDOWN) {
        // The key message is emptied rather than swallowed: with key code 0 the dialog manager
        // sees neither Esc nor Enter, so these do not close the window. Alt combinations arrive as
        // WM_SYSKEYDOWN and are not touched.
        pMsg->wParam = 0;
        pMsg->lParam = 0;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

// Colours the report by control id, not by nCtlColor, since a read-only edit asks for its colours
// as a static control does. The brush is made once and kept as a member because Windows uses it
// after this call returns; the background colour set on the DC matches it behind the letters.
HBRUSH CKRDialog_ETFList::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_ETF_LIST_TEXT) {
        if (!m_brush.GetSafeHandle()) m_brush.CreateSolidBrush(kTextBack);
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetBkColor(kTextBack);
        return (HBRUSH)m_brush.GetSafeHandle();
    }
    return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the selection panel's links --------------------------------------------------------------------
namespace etfdesk {

// The scope is declared before the dialog and so is destroyed after it: the module's resources
// stay current while the dialog is built, run and torn down.
void RunEtfListDialog(CWnd*) {
    ModuleResources scope;
    CKRDialog_ETFList dlg;
    dlg.DoModal();
}

// Returns after the dialog has closed, so the panel's RefreshQuickLinks, called next, already sees
// the list that was saved.
void RunSettingDialog(CWnd* pParent) {
    ModuleResources scope;
    CSettingDlg dlg(pParent);
    dlg.DoModal();
}

void InstallEtfDialogs() {
    CSelectEtfKindDlg::s_pfnListDialog = &RunEtfListDialog;
    CSelectEtfKindDlg::s_pfnSettingDialog = &RunSettingDialog;
}

namespace {
// Runs the installation while the module's globals are initialised; the comma yields the true that
// is stored. The panel's two pointers start as constant nulls, set before any such code runs, so
// their own initialisation cannot wipe out what is installed here.
const bool g_dialogsInstalled = (InstallEtfDialogs(), true);
}  // namespace

}  // namespace etfdesk
