// The basket order panel (price mode and tick offset per side, both directions' figures, the four basket
// buttons) and the basket detail view (the two-header grid of the constituents above the panel).
#include "KrEtfPanels.h"

using namespace etfdesk;

namespace {
// Turns the basket panel's buttons, check boxes and drop lists into messages to the main window,
// and shows the figures that are handed to it. OnCommand reports what was clicked or changed,
// GetPriceSetting reads the drop lists when asked, and the Show methods write through
// SetTextIfChanged. The detail view creates the constituents grid and then the panel in OnCreate,
// and its OnSize divides the client area by the width the panel's controls need.
enum {
    kBuyMode = 1001, kBuyOffset = 1002, kSellMode = 1007, kSellOffset = 1008, kUseStock = 1076, kSellAvailable = 1010,
    kBuyCount = 1080, kBuyPrice = 1078, kBuyAmount = 1082, kPremium = 1011, kIopv = 1014, kSellCount = 1081,
    kSellPrice = 1079, kSellAmount = 1083, kDiscount = 1012
};
// The order counts: DoDataExchange colours entries 0 and 1 red and 4 and 5 green by index. Ids
// 1011, 1012 and 1014 are also kPremium, kDiscount and kIopv, so those figures are written into
// labels bound here.
const UINT kLabelIds[6] = {1003, 1011, 1013, 1014, 1009, 1012};
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(86, 147, 44), kBlue = RGB(0, 0, 255), kTeal = RGB(46, 137, 137);
// The kind goes out as the WPARAM of WM_ETF_ORDER: 0 buys the basket, 1 creates the ETF, 2 sells
// the basket, 3 redeems. It is independent of the control id, so the rows may be reordered but
// their kinds must stay.
const struct {
    UINT id;
    const char* text;
    COLORREF colour;
    int kind;
} kButtons[4] = {{1005, "\n买入\n篮子", kRed, 0},
                 {1004, "\n申购\nETF", kBlue, 1},
                 {1018, "\n卖出\n篮子", kTeal, 2},
                 {1017, "\n赎回\n篮子", kBlue, 3}};

// Fills a drop list at fixed places and selects an item.
void FillCombo(CComboBox& combo, const std::vector<MapEntry>& items, int select, std::map<CString, int>* map) {
    for (size_t i = 0; i < items.size(); ++i) {
        // The list position equals the index in items, which is why an index from IndexOfValue can
        // be passed as the selection.
        combo.InsertString(int(i), items[i].text);
        if (map) (*map)[items[i].text] = items[i].value;
    }
    combo.SetCurSel(select);
}

int IndexOfValue(const std::vector<MapEntry>& items, int value) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].value == value) return int(i);
    // A value that is not in the list falls back to the first item, so the drop list does not
    // start without a selection.
    return 0;
}

// The nineteen columns of the detail view and the right-aligned ones.
const char* const kDetailColumns[19] = {"不交易", "代码", "证券名称", "样本数量", "替代标志", "替代金额", "最新",
                                        "涨幅(%)", "状态", "取价方式", "委买数量", "委买价格", "取价方式",
                                        "委卖数量", "委卖价格", "保留数量", "持股数", "可用数", "可申赎数"};
// Each title here and in kDetailDecimals must match one in kDetailColumns letter for letter,
// because OnCreate finds the column by its text.
const char* const kDetailRight[12] = {"样本数量", "替代金额", "最新", "涨幅(%)", "委买数量", "委买价格",
                                      "委卖数量", "委卖价格", "保留数量", "持股数", "可用数", "可申赎数"};
// The floating columns at their units: the constituents' prices at a stock's 2 decimals, the rise in percent
// at 2, the cash substitute in yuan and fen.
const struct {
    const char* title;
    int decimals;
} kDetailDecimals[] = {{"替代金额", 2}, {"最新", 2}, {"涨幅(%)", 2}, {"委买价格", 2}, {"委卖价格", 2}};
}  // namespace

// ---------------------------------------------------------------------------------------------
// CBasketOderPanelDlg
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CBasketOderPanelDlg, LmDialog)

BEGIN_MESSAGE_MAP(CBasketOderPanelDlg, LmDialog)
END_MESSAGE_MAP()

CBasketOderPanelDlg::CBasketOderPanelDlg(CWnd* pParent) : LmDialog(IDD, pParent), m_bBound(false) {}
CBasketOderPanelDlg::~CBasketOderPanelDlg() {}

void CBasketOderPanelDlg::DoDataExchange(CDataExchange* pDX) {
    LmDialog::DoDataExchange(pDX);
    // MFC runs this again on every UpdateData. A second pass would bind the controls again and add
    // every drop list item twice.
    if (m_bBound) return;
    m_bBound = true;
    for (int i = 0; i < 6; ++i) {
        DDX_Control(pDX, kLabelIds[i], m_labels[i]);
        m_labels[i].SetFontName("宋体");
        m_labels[i].SetFontSize(12);
        m_labels[i].SetFontBold(true);
        m_labels[i].SetBkColor(globalData.clrDlgBack);
    }
    m_labels[0].SetTextColor(kRed);  // 溢价套利
    m_labels[1].SetTextColor(kRed);
    m_labels[4].SetTextColor(kGreen);  // 折价套利
    m_labels[5].SetTextColor(kGreen);
    // The size is in tenths of a point, so 105 is 10.5 points. The font is a member because the
    // buttons use it without owning it, and it has to outlive them.
    m_buttonFont.CreatePointFont(105, "黑体");
    for (int i = 0; i < 4; ++i) {
        DDX_Control(pDX, kButtons[i].id, m_buttons[i]);
        m_buttons[i].SetWindowText(kButtons[i].text);
        m_buttons[i].SetFont(&m_buttonFont);
        m_buttons[i].SetTextColor(kButtons[i].colour);
    }
    DDX_Control(pDX, kBuyMode, m_buyMode);
    DDX_Control(pDX, kBuyOffset, m_buyOffset);
    DDX_Control(pDX, kSellMode, m_sellMode);
    DDX_Control(pDX, kSellOffset, m_sellOffset);
    // Both offset lists start at the item whose value is 0, wherever it stands in the list.
    const int none = IndexOfValue(PriceOffsetItems(), 0);
    // The buy and sell lists hold the same items, so one text-to-value map per kind is enough and
    // the sell lists pass null.
    FillCombo(m_buyOffset, PriceOffsetItems(), none, &m_PriceOffsets);
    FillCombo(m_sellOffset, PriceOffsetItems(), none, nullptr);
    FillCombo(m_buyMode, PriceModeItems(), 0, &m_PriceModes);
    FillCombo(m_sellMode, PriceModeItems(), 0, nullptr);
}

BOOL CBasketOderPanelDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
        // A negative key state means Shift is held, which reverses the direction. The key is
        // consumed in either case, so the dialog's own Tab handling does not move the focus as
        // well.
        TabToWindowRing(::GetKeyState(VK_SHIFT) < 0);  // the window's ring, or nothing for a panel on its own
        return TRUE;
    }
    // 13 is Enter. Left alone, the dialog's key handling would turn it into a press of the default
    // button or IDOK.
    if (pMsg->wParam == 13) return TRUE;
    return CLMGDialog::PreTranslateMessage(pMsg);
}

BOOL CBasketOderPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const HWND main = MainWnd();
    if (code == BN_CLICKED) {
        for (const auto& b : kButtons)
            if (b.id == id) {
                // SendMessage returns after the main window has handled the order, so the click is
                // finished before the next one is taken. Without a main window the click is
                // consumed and nothing is sent.
                if (main) ::SendMessageA(main, WM_ETF_ORDER, WPARAM(b.kind), 0);
                return TRUE;
            }
        if (id == kUseStock || id == kSellAvailable) {
            LmDialog::OnCommand(wParam, lParam);  // the check box's own state first
            // The message carries no state, it just tells that one of the two boxes changed. A
            // receiver has to ask for the value, for instance through GetSellByAvailable.
            if (main) ::SendMessageA(main, WM_ETF_STOCK_FLAGS, 0, 0);
            return TRUE;
        }
    }
    if (code == CBN_SELCHANGE && (id == kBuyMode || id == kBuyOffset || id == kSellMode || id == kSellOffset)) {
        // Side 6 is buy and 7 is sell; part 1 is the price mode and 2 the tick offset. Changing
        // kSellOffset therefore sends 7 and 2.
        const WPARAM side = (id == kBuyMode || id == kBuyOffset) ? 6 : 7;
        const LPARAM part = (id == kBuyMode || id == kSellMode) ? 1 : 2;
        if (main) ::SendMessageA(main, WM_ETF_TRADE_PARAM, side, part);
        return TRUE;
    }
    return LmDialog::OnCommand(wParam, lParam);
}

void CBasketOderPanelDlg::GetPriceSetting(int kind, int out[2]) {
    // The choice is read as shown text, not as an index, and all four texts are passed on; kind
    // tells PriceSettingOf what to put into out.
    CString buyMode, buyOffset, sellMode, sellOffset;
    GetDlgItemText(kBuyMode, buyMode);
    GetDlgItemText(kBuyOffset, buyOffset);
    GetDlgItemText(kSellMode, sellMode);
    GetDlgItemText(kSellOffset, sellOffset);
    PriceSettingOf(kind, (LPCSTR)buyMode, (LPCSTR)buyOffset, (LPCSTR)sellMode, (LPCSTR)sellOffset, out);
}

BOOL CBasketOderPanelDlg::GetSellByAvailable() { return IsDlgButtonChecked(kSellAvailable) == BST_CHECKED; }

void CBasketOderPanelDlg::SetTextIfChanged(UINT id, const std::string& text, bool bNow) {
    CWnd* w = GetDlgItem(id);
    if (!w) return;
    CString shown;
    w->GetWindowText(shown);
    // Figures may be set again with the same text; leaving the control alone then spares a repaint
    // and its flicker.
    if (shown == text.c_str()) return;
    w->SetWindowText(text.c_str());
    // Premium, IOPV and discount ask for this: they are repainted at once, while the other figures
    // wait for the next WM_PAINT.
    if (bNow) w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CBasketOderPanelDlg::ShowBuyCount(int n) { SetTextIfChanged(kBuyCount, CountText(n), false); }
void CBasketOderPanelDlg::ShowBasketBuyPrice(double v) { SetTextIfChanged(kBuyPrice, Price4Text(v), false); }
void CBasketOderPanelDlg::ShowBuyAmount(double v) { SetTextIfChanged(kBuyAmount, AmountWanText(v), false); }
void CBasketOderPanelDlg::ShowPremium(double v) { SetTextIfChanged(kPremium, Figure2Text(v), true); }
void CBasketOderPanelDlg::ShowIopv(double v) { SetTextIfChanged(kIopv, Price4Text(v), true); }
void CBasketOderPanelDlg::ShowSellCount(int n) { SetTextIfChanged(kSellCount, CountText(n), false); }
void CBasketOderPanelDlg::ShowBasketSellPrice(double v) { SetTextIfChanged(kSellPrice, Price4Text(v), false); }
void CBasketOderPanelDlg::ShowSellAmount(double v) { SetTextIfChanged(kSellAmount, AmountWanText(v), false); }
void CBasketOderPanelDlg::ShowDiscount(double v) { SetTextIfChanged(kDiscount, Figure2Text(v), true); }

// The etfdesk:: qualifier is needed, because inside the class the plain name finds this method
// itself.
CString CBasketOderPanelDlg::SubstitutionFlagText(char flag) { return etfdesk::SubstitutionFlagText(flag).c_str(); }

// ---------------------------------------------------------------------------------------------
// CBasketDetailGridView
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CBasketDetailGridView, CView)

BEGIN_MESSAGE_MAP(CBasketDetailGridView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBasketDetailGridView::CBasketDetailGridView() {}
CBasketDetailGridView::~CBasketDetailGridView() {}

int CBasketDetailGridView::OnCreate(LPCREATESTRUCTA lpcs) {
    if (CView::OnCreate(lpcs) == -1) return -1;
    CTwoHeaderGridCtrl& g = m_BasketDetailGrid;
    if (!g.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, kGridId)) return -1;
    const struct {
        const char* caption;
        int span;
    } groups[4] = {{"样本信息", 9}, {"买入", 3}, {"卖出", 3}, {"其它", 4}};
    // The spans must add up to the column count: 9 + 3 + 3 + 4 = 19. A column added to
    // kDetailColumns needs its group widened too.
    for (int i = 0; i < 4; ++i) {
        g.m_HeaderGroups[i].caption = groups[i].caption;
        g.m_HeaderGroups[i].span = groups[i].span;
    }
    g.SetGroupHeaderHeight(20);
    for (int i = 0; i < 19; ++i) {
        const int col = g.InsertColumn(i, kDetailColumns[i], 80);
        // "取价方式" names columns 9 and 12; insert keeps the entry already there, so the map gives 9
        // and the sell side's column has to be addressed by number.
        m_TitleToColumn.insert(std::make_pair(CString(kDetailColumns[i]), col));  // the first "取价方式" stays
    }
    g.SetColumnWidth(m_TitleToColumn["不交易"], 60);
    g.SetColumnWidth(m_TitleToColumn["状态"], 50);
    // operator[] would add an unknown title with column 0, and the setting would land on the first
    // column.
    for (const char* title : kDetailRight) g.SetColumnAlign(m_TitleToColumn[title], 1);
    for (const auto& d : kDetailDecimals) g.SetColumnDecimals(m_TitleToColumn[d.title], d.decimals);
    g.EnableMarkSortedColumn(TRUE, FALSE);
    g.EnableHeader(TRUE, 4);
    g.EnableRowHeader(TRUE, (DWORD)-1, 30);
    g.EnableLineNumbers(TRUE);
    g.AddUnsortableColumn(0);
    g.FreezeColumns(4);
    g.SetColorTheme(EtfGridColors(), FALSE);
    if (!m_Panel.Create(CBasketOderPanelDlg::IDD, this)) return -1;
    m_Panel.ShowWindow(SW_SHOW);
    // Loaded after the columns and their default widths are in place, so the saved state has
    // columns to apply to.
    g.LoadState("m_BasketDetailGrid", 0);
    return 0;
}

// Takes the right edge of the rightmost child, hidden ones included, and adds a margin scaled to
// the dialog font. With a font whose base width is 8 pixels the 3 units become 6, so controls
// reaching to 400 give 406. Before the window exists the result is 0.
int CBasketOderPanelDlg::ControlsWidth() const {
    if (!m_hWnd) return 0;
    int reach = 0;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CRect r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        if (r.right > reach) reach = r.right;
    }
    CRect margin(0, 0, 3, 0);  // the template's margin right of its last button, in dialog units
    ::MapDialogRect(m_hWnd, &margin);
    return reach + margin.right;
}

void CBasketDetailGridView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // The panel's width is measured on each resize, so the layout follows the real control sizes
    // rather than a fixed number.
    const DetailLayout d = DetailViewLayout(cx, cy, m_Panel.ControlsWidth());
    if (!d.move) return;
    // A size message can arrive before the children are created, hence the handle tests here and
    // below.
    if (m_BasketDetailGrid.m_hWnd)
        m_BasketDetailGrid.SetWindowPos(nullptr, d.grid.left, d.grid.top, d.grid.right - d.grid.left,
                                        d.grid.bottom - d.grid.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_Panel.m_hWnd)
        m_Panel.SetWindowPos(nullptr, d.panelX, d.panelY, d.panelWidth, d.panelHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Claims the erase as done, because OnDraw fills the background itself; erasing first would
// flicker.
BOOL CBasketDetailGridView::OnEraseBkgnd(CDC*) { return TRUE; }

void CBasketDetailGridView::OnDraw(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &globalData.brDlgBack);
}

HBRUSH CBasketDetailGridView::OnCtlColor(CDC* pDC, CWnd*, UINT) {
    // The text background must match the returned brush, or labels would show boxes of another
    // colour. The brush stays the property of globalData, so nobody may delete it.
    pDC->SetBkColor(globalData.clrDlgBack);
    return (HBRUSH)globalData.brDlgBack.m_hObject;
}
