// The ETF arbitrage window's basket binding: one grid row per constituent of the selected ETF, the live
// values of the data thread's basket rows written into them, both sides' figures on the basket order
// panel, the 不交易 ticks, and the panel's price settings, unit count and stock switches passed on.
#include <cstring>

#include "KrEtfDeskDlg.h"
#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"

using namespace etfdesk;

namespace {

// Red marks a rise and green a fall. LoadBasketGrid uses the same pair for the buy and the sell
// price mode texts.
const COLORREF kRise = RGB(255, 0, 0), kFall = RGB(71, 168, 28), kBlack = RGB(0, 0, 0);

// LoadBasketGrid starts the cells under these titles as VT_INT zeros and those of kRealColumns as
// double zeros, the same types ApplyBasketRows writes later. A title in neither list starts as an
// empty string, so a new numeric column has to be entered here too.
const char* const kIntegerColumns[] = {"样本数量", "委买数量", "委卖数量", "保留数量", "持股数", "可用数", "可申赎数"};
const char* const kRealColumns[] = {"最新", "涨幅(%)", "委买价格", "委卖价格", "替代金额"};

// A fixed field may be filled to its last byte with no terminating zero, so the length is bounded
// by n. A six-byte field holding 510300 gives all six characters.
std::string FieldText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

bool Listed(const char* title, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(title, list[i]) == 0) return true;
    return false;
}

// The column of a title (-1 when the view has none).
int Column(const std::map<CString, int>& columns, const char* title) {
    // A title the view lacks gives -1, which SetCell and SetCellColour ignore. Callers can
    // therefore write optional columns without testing each one.
    const auto it = columns.find(title);
    return it == columns.end() ? -1 : it->second;
}

void SetCell(CLMGGridRow* row, int column, const COleVariant& value) {
    // A negative column or an empty cell is skipped quietly. The row itself is not tested, so
    // callers must pass one that exists.
    if (column < 0) return;
    if (CLMGGridItem* item = row->GetItem(column)) item->SetValue(value, FALSE);
}

void SetCellColour(CLMGGridRow* row, int column, COLORREF colour) {
    if (column < 0) return;
    if (CLMGGridItem* item = row->GetItem(column)) item->SetTextColor(colour, FALSE);
}

COleVariant Integer(int v) {
    // The type is set by hand because COleVariant's constructor from a long tags its value VT_I4,
    // not VT_INT. A fresh variant is VT_EMPTY and holds nothing that must be released before it is
    // overwritten.
    COleVariant value;
    value.vt = VT_INT;
    value.intVal = v;
    return value;
}

COleVariant Real(double v) { return COleVariant(v); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CKR_NOTradeCheckItem
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CKR_NOTradeCheckItem, CLMGGridCheckItem)

CKR_NOTradeCheckItem::CKR_NOTradeCheckItem() : CLMGGridCheckItem(FALSE, 0) {}
CKR_NOTradeCheckItem::~CKR_NOTradeCheckItem() {}

BOOL CKR_NOTradeCheckItem::OnClickValue(UINT uiMsg, CPoint point) {
    // The base class handles the click first, because OnGridCheck reads the box's state while the
    // message sent below is being handled.
    const BOOL handled = CLMGGridCheckItem::OnClickValue(uiMsg, point);
    if (uiMsg == WM_LBUTTONDOWN) {
        const HWND main = MainWnd();
        const int row = GetParentRow() ? GetParentRow()->GetRowId() : -1;
        // SendMessage returns after OnGridCheck has run. The 2 names the basket grid, as 0 and 1
        // stand for the two cancellable lists. A row id of -1, sent when the item has no parent
        // row, normally matches no row, and the handler then takes the grid's current row.
        if (main && ::IsWindow(main)) ::SendMessageA(main, WM_ETF_CHECK_CLICK, WPARAM(row), 2);
    }
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------
void CEtfDeskDlg::LoadBasketGrid() {
    // Rebuilds the grid from the basket that GetSelectedEtf hands back, so LoadSelectedEtf has to
    // run first, as it does in OnInitDialog and OnEtfChanged. The rows start with zero prices and
    // quantities, and ApplyBasketRows fills in the live values later.
    const CString code = CurrentEtfCode();
    if (CSinglePenDlg* single = SinglePanel()) single->SetDlgItemText(kSingleCode, code);
    // The map holds bare pointers to grid rows, so it must be emptied whenever the grid is. A
    // later lookup would otherwise return a row that RemoveAll has taken away.
    m_BasketRowOfCode.clear();
    // With the flag down, the next RefreshArbitrageFigures writes the panel even if the new ETF's
    // figures equal those shown last.
    m_bFiguresShown = false;
    m_strBasketEtf = code;
    if (!m_pBasketView) return;
    CTwoHeaderGridCtrl& grid = m_pBasketView->m_BasketDetailGrid;
    const std::map<CString, int>& columns = m_pBasketView->m_TitleToColumn;
    grid.RemoveAll();
    // The new rows start with unticked 不交易 boxes, so the module's list of untraded stocks is
    // emptied to agree with them.
    ModuleData::SetUnTrade(std::vector<std::string>());
    ETF_LOG(ETF_LOG_INFO, "设置不交易项, nCount");

    KRMD_struETFInfo info;
    std::vector<KRMD_struETFBasket> rows;
    GetSelectedEtf(info, rows);
    CString buyText, sellText;
    if (CBasketOderPanelDlg* panel = BasketPanel()) {
        panel->GetDlgItemText(kBuyMode, buyText);
        panel->GetDlgItemText(kSellMode, sellText);
    }
    const int buyColumn = Column(columns, "取价方式");
    // The sell side's mode column is found by position, three to the right of the buy side's: 8
    // gives 11. OnTradeParamChanged relies on the same distance, so moving columns means changing
    // both. A missing buy column stays -1, since -1 + 3 would point at the unrelated column 2.
    const int sellColumn = buyColumn < 0 ? -1 : buyColumn + 3;
    const int checkColumn = Column(columns, "不交易");
    const int count = grid.GetColumnCount();
    int n = 0;
    for (const KRMD_struETFBasket& b : rows) {
        CLMGGridRow* row = grid.CreateRow(count);
        for (int c = 1; c < count; ++c) {
            const CString title = grid.GetColumnName(c);
            if (Listed(title, kIntegerColumns, sizeof kIntegerColumns / sizeof *kIntegerColumns))
                SetCell(row, c, Integer(0));
            else if (Listed(title, kRealColumns, sizeof kRealColumns / sizeof *kRealColumns))
                SetCell(row, c, Real(0.0));
            else
                SetCell(row, c, COleVariant(""));
        }
        // The box goes in after the loop above, which writes an empty string to this column
        // because its title is in neither type list.
        if (checkColumn >= 0) row->ReplaceItem(checkColumn, new CKR_NOTradeCheckItem);
        const std::string stock = FieldText(b.szStockCode, sizeof b.szStockCode);
        SetCell(row, Column(columns, "代码"), COleVariant(stock.c_str()));
        SetCell(row, Column(columns, "证券名称"), COleVariant(FieldText(b.szStockName, sizeof b.szStockName).c_str()));
        SetCell(row, Column(columns, "样本数量"), Integer(b.nQuantity));
        SetCell(row, Column(columns, "替代标志"),
                COleVariant((LPCSTR)CBasketOderPanelDlg::SubstitutionFlagText(b.cSubstituteFlag)));
        SetCell(row, Column(columns, "委卖价格"), Real(0.0));
        SetCell(row, buyColumn, COleVariant((LPCSTR)buyText));
        SetCellColour(row, buyColumn, kRise);
        SetCell(row, sellColumn, COleVariant((LPCSTR)sellText));
        SetCellColour(row, sellColumn, kFall);
        // Stripes follow the count of rows added: 0, 2, 4 take the even colour and 1, 3, 5 the odd
        // one.
        const COLORREF back = n % 2 == 0 ? ETF_ROW_EVEN : ETF_ROW_ODD;
        for (int c = 0; c < count; ++c)
            if (CLMGGridItem* item = row->GetItem(c)) {
                if (c >= 1) item->SetReadOnly(TRUE);
                item->SetBackgroundColor(back, FALSE);
            }
        grid.AddRow(row, FALSE);
        // This key must equal the code ApplyBasketRows cuts from a snapshot. If a code occurs
        // twice, the later row takes the entry and the earlier one gets no live values. Status -1
        // stands for nothing shown yet, so the first different status is written.
        m_BasketRowOfCode[stock] = BasketSlot{row, -1};
        ++n;
    }
    grid.AdjustLayout();
}

CLMGGridRow* CEtfDeskDlg::BasketRowOf(const CString& code) const {
    // The lookup takes a view of the characters, so no std::string is built for it. A code outside
    // the loaded basket gives null, which BasketCell accepts as a row.
    const auto it = m_BasketRowOfCode.find(std::string_view((LPCSTR)code));
    return it == m_BasketRowOfCode.end() ? nullptr : it->second.row;
}

void CEtfDeskDlg::RefreshBasketQuotes() {
    std::vector<ListParam> rows;
    ModuleData::GetStockMarketData(rows);
    ApplyBasketRows(rows);
}

void CEtfDeskDlg::ApplyBasketRows(const std::vector<ListParam>& rows) {
    if (!m_pBasketView) return;
    const std::map<CString, int>& columns = m_pBasketView->m_TitleToColumn;
    // Columns are looked up once here and not again for each row. A title the view lacks gives -1,
    // and its writes below do nothing.
    const int sellPrice = Column(columns, "委卖价格"), buyPrice = Column(columns, "委买价格");
    const int sellQty = Column(columns, "委卖数量"), buyQty = Column(columns, "委买数量");
    const int change = Column(columns, "涨幅(%)"), kept = Column(columns, "保留数量");
    const int cash = Column(columns, "替代金额"), status = Column(columns, "状态"), last = Column(columns, "最新");
    const int sellable = Column(columns, "可用数"), available = Column(columns, "可申赎数");
    const int held = Column(columns, "持股数");
    for (const ListParam& r : rows) {
        // The code is the snapshot's text cut at its first blank.
        const char* text = r.snapshot.szCode;
        size_t n = strnlen(text, sizeof r.snapshot.szCode);
        if (const void* blank = std::memchr(text, ' ', n)) n = size_t(static_cast<const char*>(blank) - text);
        const auto slot = m_BasketRowOfCode.find(std::string_view(text, n));
        // A data row whose stock is not in the grid is skipped; rows are added by LoadBasketGrid
        // alone.
        if (slot == m_BasketRowOfCode.end()) continue;
        CLMGGridRow* row = slot->second.row;
        // Prices arrive as integers in ten-thousandths: 123400 becomes 12.34. The divisor is a
        // double, as an integer division would cut that to 12.
        SetCell(row, sellPrice, Real(r.nSellPrice / 10000.0));
        SetCell(row, buyPrice, Real(r.nBuyPrice / 10000.0));
        SetCell(row, sellQty, Integer(r.nSellQuantity));
        SetCell(row, buyQty, Integer(r.nBuyQuantity));
        SetCell(row, change, Real(r.dChange));
        SetCellColour(row, change, r.dChange > 0 ? kRise : r.dChange < 0 ? kFall : kBlack);
        // A value of -1 leaves the cell as it is, so the last quantity shown stays.
        if (r.nUntraded != -1) SetCell(row, kept, Integer(int(r.nUntraded)));
        SetCell(row, cash, Real(r.dCashValue));
        // The text and its colour are rewritten on a change of status alone. Since a slot starts
        // at -1, a stock that reports -1 from the start keeps its empty cell.
        if (slot->second.status != r.nStatus) {
            slot->second.status = r.nStatus;
            SetCell(row, status, COleVariant(LimitStatusText(r.nStatus).c_str()));
            SetCellColour(row, status, RGB(255, 0, 0));
        }
        SetCell(row, last, Real(r.snapshot.nLastPrice / 10000.0));
        // The colour comes from the raw integers, so no rounding can blur a tie: 101000 against
        // 100000 is red, 100000 against 100000 is black.
        const uint32_t lastPrice = uint32_t(r.snapshot.nLastPrice), preClose = uint32_t(r.snapshot.nPreClose);
        SetCellColour(row, last, lastPrice > preClose ? kRise : lastPrice < preClose ? kFall : kBlack);
        SetCell(row, sellable, Integer(int(r.nSellable)));
        SetCell(row, available, Integer(int(r.nAvailable)));
        SetCell(row, held, Integer(int(r.nHeld)));
    }
    m_pBasketView->m_BasketDetailGrid.Invalidate(FALSE);
}

void CEtfDeskDlg::RefreshArbitrageFigures() {
    CBasketOderPanelDlg* panel = BasketPanel();
    if (!panel) return;
    // The panel's ETF as the grid was loaded with it: an edit of the picker clears both (WM_ETF_PICKED).
    const CString& code = m_strBasketEtf;
    // The second argument of GetETFBaseInfo picks the side: 1 fills the premium figures and 0 the
    // discount ones. m_shownFigures uses the same numbers as its indexes.
    EtfResult premium, discount;
    ModuleData::GetETFBaseInfo(code, 1, premium);
    discount = EtfResult();
    ModuleData::GetETFBaseInfo(code, 0, discount);
    // Nine texts of the panel are read back and compared when written: unchanged figures skip them.
    auto same = [](const EtfResult& a, const EtfResult& b) {
        return a.dBasketPerShare == b.dBasketPerShare && a.dProfit == b.dProfit && a.nComponents == b.nComponents &&
               a.dOrderValue == b.dOrderValue && a.dIopv == b.dIopv;
    };
    // kTimerFigures comes here every 300 ms, so most of the saving lies in this test.
    // m_bFiguresShown must be lowered wherever the ETF changes, as LoadBasketGrid and OnEtfChanged
    // do, or a panel cleared in between could stay blank.
    if (m_bFiguresShown && same(premium, m_shownFigures[1]) && same(discount, m_shownFigures[0])) return;
    m_shownFigures[1] = premium;
    m_shownFigures[0] = discount;
    m_bFiguresShown = true;
    panel->ShowBuyCount(premium.nComponents);
    panel->ShowBasketBuyPrice(premium.dBasketPerShare);
    panel->ShowBuyAmount(premium.dOrderValue);
    panel->ShowPremium(premium.dProfit);
    // The IOPV is taken from the premium result alone; the discount side's own value counts in the
    // comparison but is not displayed.
    panel->ShowIopv(premium.dIopv);
    panel->ShowSellCount(discount.nComponents);
    panel->ShowBasketSellPrice(discount.dBasketPerShare);
    panel->ShowSellAmount(discount.dOrderValue);
    panel->ShowDiscount(discount.dProfit);
}

CString CEtfDeskDlg::BasketCell(CLMGGridRow* row, const char* title) {
    // A null row, a missing view, an unknown title and an absent cell all give an empty string, so
    // a caller cannot tell them apart from an empty cell.
    if (!row || !m_pBasketView) return CString();
    const int column = Column(m_pBasketView->m_TitleToColumn, title);
    CLMGGridItem* item = column < 0 ? nullptr : row->GetItem(column);
    return item ? item->GetLabel() : CString();  // as the grid shows it
}

LRESULT CEtfDeskDlg::OnGridCheck(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 || lParam == 1) {
        // A cancellable grid's "选择" box: the click turned over what the entry's flag showed.
        std::vector<EtfCancellableEntry>& list = lParam == 0 ? ModuleTradeLists().ordinary : ModuleTradeLists().etf;
        // wParam is an index into the list here, not a row id as for the basket grid. It is
        // checked at both ends because the list may be shorter than the grid that was clicked.
        const int row = int(wParam);
        if (row >= 0 && size_t(row) < list.size()) list[size_t(row)].selected = !list[size_t(row)].selected;
        return 0;
    }
    if (lParam != 2 || !m_pBasketView) return 0;
    // The row the click came from (its id in wParam), else the grid's current row.
    CTwoHeaderGridCtrl& grid = m_pBasketView->m_BasketDetailGrid;
    // Rows are compared by id, not by position, and the loop stops at the first match.
    CLMGGridRow* row = nullptr;
    for (int i = 0; i < grid.GetRowCount() && !row; ++i)
        if (grid.GetRow(i)->GetRowId() == int(wParam)) row = grid.GetRow(i);
    if (!row) row = grid.GetCurSel();
    if (!row) return 0;
    const int checkColumn = Column(m_pBasketView->m_TitleToColumn, "不交易");
    // The cast gives null when the column is missing or holds another kind of item. That counts as
    // unticked, so the stock is taken off the untraded list.
    CLMGGridCheckItem* box = checkColumn < 0 ? nullptr : dynamic_cast<CLMGGridCheckItem*>(row->GetItem(checkColumn));
    const CString code = BasketCell(row, "代码");
    if (box && box->GetState())
        ModuleData::AddUnTrade(code);
    else
        ModuleData::DelUnTrade(code);
    // The refresh follows 300 ms later. Setting a timer that is already running restarts it, so a
    // quick series of ticks ends in one refresh.
    SetTimer(kTimerOnce, 300, nullptr);
    return 0;
}

LRESULT CEtfDeskDlg::OnTradeParamChanged(WPARAM, LPARAM) {
    // Zeros stand in for the unit count or the price settings when their panel has no window, and
    // they are still passed on.
    const int units = m_SelectPanel.m_hWnd ? m_SelectPanel.GetUnitCount() : 0;
    int buy[2] = {0, 0}, sell[2] = {0, 0};
    CString buyText, sellText;
    if (CBasketOderPanelDlg* panel = BasketPanel()) {
        // GetPriceSetting takes 0 for the buy side and 2 for the sell side. Each call fills two
        // numbers, which SetETFTradeInfo receives in the order buy, buy, sell, sell, units.
        panel->GetPriceSetting(0, buy);
        panel->GetPriceSetting(2, sell);
        panel->GetDlgItemText(kBuyMode, buyText);
        panel->GetDlgItemText(kSellMode, sellText);
    }
    ModuleData::SetETFTradeInfo(buy[0], buy[1], sell[0], sell[1], unsigned(units));
    ETF_LOG(ETF_LOG_INFO, "设置ETF交易参数");
    if (m_pBasketView) {
        CTwoHeaderGridCtrl& grid = m_pBasketView->m_BasketDetailGrid;
        const int buyColumn = Column(m_pBasketView->m_TitleToColumn, "取价方式");
        // The column test sits in the loop condition, so without a buy column no row is touched
        // and the + 3 below is never applied to -1.
        for (int i = 0; buyColumn >= 0 && i < grid.GetRowCount(); ++i) {
            CLMGGridRow* row = grid.GetRow(i);
            SetCell(row, buyColumn, COleVariant((LPCSTR)buyText));
            SetCell(row, buyColumn + 3, COleVariant((LPCSTR)sellText));
        }
        grid.Invalidate(FALSE);
    }
    SetTimer(kTimerOnce, 200, nullptr);
    return 1;
}

LRESULT CEtfDeskDlg::OnStockFlagsChanged(WPARAM, LPARAM) {
    CBasketOderPanelDlg* panel = BasketPanel();
    // Without a panel both switches count as off and are still passed on. OnInitDialog calls this
    // handler directly to bring the module's flags in line with the boxes.
    const bool useStock = panel && panel->IsDlgButtonChecked(kUseStock) == BST_CHECKED;
    const bool sellAll = panel && panel->IsDlgButtonChecked(kSellAvailable) == BST_CHECKED;
    ModuleData::SetETFbUseStore(useStock, sellAll);
    ETF_LOG(ETF_LOG_INFO, "设置etf交易参数,bUseStore:%d, bSellAll:%d", int(useStock), int(sellAll));
    // kTimerStock refreshes the rows alone; the panel's figures follow through kTimerFigures.
    SetTimer(kTimerStock, 200, nullptr);
    return 0;
}
