// The ETF arbitrage window's trade grids: the module's six record lists refilled per kind of trade data,
// one fill and one sort callback per grid, the cancellable orders' selection, the log and the funds line.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "KrEtfDeskDlg.h"
#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingRules.h"

using namespace etfdesk;

// Keeps one set of record lists for the whole module and shows them through grids in virtual mode.
// A trade data message names a kind; RefreshTradeKind then empties and reloads the matching list
// and gives its grid the callbacks, the column map and the row count. Fill callbacks read cells
// out of the lists by row number and column title, and sort callbacks reorder the same lists in
// place, so a list's size and its grid's row count have to change together. Log lines come in
// separately through OnTradeLog, which appends them and shows the log the same way.
EtfTradeLists& ModuleTradeLists() {
    static EtfTradeLists lists;
    return lists;
}

// The row is zeroed before the data thread is asked, so a caller that ignores the result, as the
// funds line does, reads zeros and not stack garbage when there is no instance.
bool ModuleData::GetFunds(CKRStockAnsFun0301& row) {
    std::memset(&row, 0, sizeof row);
    CDataUIThread* d = CDataUIThread::GetInstance();
    return d && d->Trade().GetFundsRow(row);
}

namespace {

const COLORREF kBuyText = RGB(255, 0, 0), kSellText = RGB(19, 133, 0);

// The length is bounded by the field size because a fixed field may be filled to its last byte
// with no terminator: a 6-byte field holding 510050 gives all six characters and reads nothing
// beyond them.
std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }
// reads-no-entry: a number field of the server's answer rows
int Number(const char* p, size_t n) { return std::atoi(Text(p, n).c_str()); }

// The title of a column through the grid's map (title to index).
CString TitleOf(LPARAM columns, int column) {
    // The LPARAM is the address of the dialog's own column map, put there by ShowVirtual.
    const std::map<CString, int>* map = reinterpret_cast<const std::map<CString, int>*>(columns);
    // The map is keyed by title, so an index is found by walking it. An unknown index gives an
    // empty title, which matches no branch of the fill callbacks and leaves the cell's value
    // alone.
    if (map)
        for (const auto& c : *map)
            if (c.second == column) return c.first;
    return CString();
}

// One sort key: a number, or a text compared by its bytes.
struct Key {
    // Says which of the two values counts. Only the left operand's flag is looked at, so both keys
    // of a comparison must come from the same column.
    bool text = false;
    long double number = 0;
    std::string bytes;
    bool operator<(const Key& o) const { return text ? bytes < o.bytes : number < o.number; }
};
Key Num(long double v) {
    Key k;
    k.number = v;
    return k;
}
Key Str(const std::string& s) {
    Key k;
    k.text = true;
    k.bytes = s;
    return k;
}

// Sorts a list by the key of the clicked column; no key (the check column) leaves it as it is.
template <class T, class KeyFn>
void SortList(std::vector<T>& list, const CString& title, bool descending, KeyFn key) {
    // The probe's value is thrown away; only whether the title has a key matters. One row is
    // enough to tell, since the key functions decide that by title alone.
    Key probe;
    if (list.empty() || !key(list.front(), title, probe)) return;
    // Descending swaps the operands and does not negate the result: equal keys then give false
    // both ways, the strict ordering std::sort requires. Rows with equal keys may end up in any
    // order among themselves.
    std::sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        Key ka, kb;
        key(a, title, ka);
        key(b, title, kb);
        return descending ? kb < ka : ka < kb;
    });
}

// ---- keys
bool OrderKey(const CKRStockAnsFun0303& r, const CString& t, Key& k) {
    // Contract numbers and codes are compared as numbers, so 9 comes before 10 (by bytes it would
    // come after) and 000001 counts as 1. Text that doesn't begin with a number counts as 0.
    // Columns shown as words, such as type, status and market, sort by their code, not by the word
    // displayed.
    if (t == "时间") k = Num(r.nTime);
    else if (t == "类别") k = Num(r.nKind);
    else if (t == "合同号") k = Num(Number(r.szOrderNo, sizeof r.szOrderNo));
    else if (t == "代码") k = Num(Number(r.szSecCode, sizeof r.szSecCode));
    else if (t == "证券名称") k = Str(Text(r.szSecName, sizeof r.szSecName));
    else if (t == "委托状态") k = Num((signed char)r.cOrderStatus);
    else if (t == "委托数量") k = Num(r.llOrderQty);
    else if (t == "委托价格") k = Num(r.llOrderPrice);
    else if (t == "成交数量") k = Num(r.llFilledQty);
    else if (t == "成交均价" || t == "成交价格") k = Num(r.llAvgPrice);
    else if (t == "撤单数量") k = Num(r.llCancelledQty);
    else if (t == "市场") k = Num(r.nMarket);
    else if (t == "日期") k = Num(r.nDate);
    else return false;
    // Reached only when a branch has set the key; SortList relies on false meaning that the title
    // has none.
    return true;
}
// The tick column has no key in OrderKey, so a click on its title leaves the order unchanged. The
// cancellable grids title the average price 成交价格, which is why OrderKey accepts that name too.
bool CancellableKey(const EtfCancellableEntry& e, const CString& t, Key& k) { return OrderKey(e.row, t, k); }
bool FillKey(const CKRStockAnsFun0306& r, const CString& t, Key& k) {
    if (t == "时间") k = Num(r.nTime);
    else if (t == "类别") k = Num(r.nKind);
    else if (t == "代码") k = Num(Number(r.szSecCode, sizeof r.szSecCode));
    else if (t == "证券名称") k = Str(Text(r.szSecName, sizeof r.szSecName));
    else if (t == "合同号") k = Num(Number(r.szOrderNo, sizeof r.szOrderNo));
    else if (t == "成交状态") k = Num((signed char)r.cFillStatus);
    else if (t == "委托数量") k = Num(r.llOrderQty);
    else if (t == "委托价格") k = Num(r.llOrderPrice);
    else if (t == "成交数量") k = Num(r.llFillQty);
    else if (t == "成交均价") k = Num(r.llFillPrice);
    else if (t == "撤单数量") k = Num(r.llCancelledQty);
    else if (t == "市场") k = Num(r.nMarket);
    else if (t == "日期") k = Num(r.nDate);
    else return false;
    return true;
}
bool PositionKey(const CKRStockAnsFun0302& r, const CString& t, Key& k) {
    if (t == "代码") k = Num(Number(r.szSecCode, sizeof r.szSecCode));
    else if (t == "证券名称") k = Str(Text(r.szSecName, sizeof r.szSecName));
    else if (t == "持股数量") k = Num(r.llHolding);
    else if (t == "可卖数量") k = Num(r.llSellable);
    else if (t == "冻结数量") k = Num(r.llFrozen);
    else if (t == "成本价") k = Num(r.llCostPrice);
    else if (t == "市值") k = Num(r.dMarketValue);
    else if (t == "浮动盈亏") k = Num(r.dFloatProfit);
    else if (t == "市场") k = Num(r.nMarket);
    else if (t == "股东代码") k = Num(Number(r.szHolderAccount, sizeof r.szHolderAccount));
    else if (t == "股份余额") k = Num(r.llShareBalance);
    else if (t == "可申赎数量") k = Num(r.llCreateRedeem);
    else return false;
    return true;
}

// ---- sort callbacks (the grid's sort flag and the clicked column's title pick the direction)
void SortFills(int column, int flag, CVirtualGridCtrl* grid) {
    const CString t = grid->GetColumnName(column);
    // Sorting changes the module's list itself; FillFills finds the new order by row index, with
    // no second index to maintain.
    SortList(ModuleTradeLists().fills, t, SortDescending(kGridFills, (LPCSTR)t, flag != 0), FillKey);
}
void SortOrders(int column, int flag, CVirtualGridCtrl* grid) {
    const CString t = grid->GetColumnName(column);
    SortList(ModuleTradeLists().orders, t, SortDescending(kGridOrders, (LPCSTR)t, flag != 0), OrderKey);
}
void SortPositions(int column, int flag, CVirtualGridCtrl* grid) {
    const CString t = grid->GetColumnName(column);
    SortList(ModuleTradeLists().positions, t, SortDescending(kGridPositions, (LPCSTR)t, flag != 0), PositionKey);
}
void SortOrdinary(int column, int flag, CVirtualGridCtrl* grid) {
    const CString t = grid->GetColumnName(column);
    // The two cancellable grids share one grid id for the direction rule and differ only in the
    // list they sort. Each tick lives in its entry, so it moves along with its order.
    SortList(ModuleTradeLists().ordinary, t, SortDescending(kGridCancellable, (LPCSTR)t, flag != 0), CancellableKey);
}
void SortEtf(int column, int flag, CVirtualGridCtrl* grid) {
    const CString t = grid->GetColumnName(column);
    SortList(ModuleTradeLists().etf, t, SortDescending(kGridCancellable, (LPCSTR)t, flag != 0), CancellableKey);
}
void SortLog(int, int flag, CVirtualGridCtrl*) {
    // The grid shows the list from its end: the list runs oldest first for "newest first".
    std::vector<std::pair<CString, CString>>& log = ModuleTradeLists().log;
    // The clicked column is ignored: the log sorts by time whichever title was clicked.
    const bool newestOnTop = SortDescending(kGridLog, "时间", flag != 0);
    // Stable, so lines with the same time keep their relative order. For newest on top the list is
    // sorted ascending: 09:30:00 then 09:31:00 puts 09:31:00 last, and FillLog shows the last
    // entry in row 0.
    std::stable_sort(log.begin(), log.end(), [&](const std::pair<CString, CString>& a, const std::pair<CString, CString>& b) {
        // Times are compared as text, which matches clock order only while they share one
        // zero-padded format.
        const int c = std::strcmp(a.first, b.first);
        return newestOnTop ? c < 0 : c > 0;
    });
}

// ---- fill callbacks
void RowColours(LMGGRID_DISPINFO* pdi, int32_t kind) {
    if (pdi->item.nRow % 2 == 0) pdi->item.clrBackground = ETF_ROW_EVEN;
    // A kind other than 1 or 2 keeps the text colour the grid came with.
    if (kind == 1) pdi->item.clrText = kBuyText;  // "买入"
    if (kind == 2) pdi->item.clrText = kSellText;  // "卖出"
}
void Put(LMGGRID_DISPINFO* pdi, const std::string& text) { pdi->item.varValue = COleVariant(text.c_str()); }
std::string Quantity(int64_t v) { return std::to_string(v); }
// The order and fill lists show their prices and average prices at three decimals whatever the security (a
// stock's 12.34 as 12.340), the cancellable lists at four.
const int kTradePriceDecimals = 3, kCancellablePriceDecimals = 4;

BOOL CALLBACK FillOrders(LMGGRID_DISPINFO* pdi, LPARAM columns) {
    const std::vector<CKRStockAnsFun0303>& list = ModuleTradeLists().orders;
    const int r = pdi->item.nRow;
    // The row is checked against the list's present size, because the list is emptied and refilled
    // while the grid may still hold an older row count. With 5 orders, rows 0 to 4 are served and
    // row 5 gets FALSE.
    if (r < 0 || size_t(r) >= list.size()) return FALSE;
    const CKRStockAnsFun0303& o = list[size_t(r)];
    RowColours(pdi, o.nKind);
    // Cells are chosen by title, not position, so columns can be moved in the map without touching
    // this function. A renamed title must be changed here and in OrderKey as well.
    const CString t = TitleOf(columns, pdi->item.nCol);
    if (t == "时间") Put(pdi, TradeTimeText(o.nTime));
    else if (t == "类别") Put(pdi, TradeTypeText(o.nKind));
    else if (t == "合同号") Put(pdi, Text(o.szOrderNo, sizeof o.szOrderNo));
    else if (t == "代码") Put(pdi, Text(o.szSecCode, sizeof o.szSecCode));
    else if (t == "证券名称") Put(pdi, Text(o.szSecName, sizeof o.szSecName));
    else if (t == "委托状态") Put(pdi, OrderStatusText(o.cOrderStatus));
    else if (t == "委托数量") Put(pdi, Quantity(o.llOrderQty));
    else if (t == "委托价格") Put(pdi, TradePriceText(o.llOrderPrice, kTradePriceDecimals));
    else if (t == "成交数量") Put(pdi, Quantity(o.llFilledQty));
    else if (t == "成交均价") Put(pdi, TradePriceText(o.llAvgPrice, kTradePriceDecimals));
    else if (t == "撤单数量") Put(pdi, Quantity(o.llCancelledQty));
    else if (t == "市场") Put(pdi, MarketText(o.nMarket));
    else if (t == "日期") Put(pdi, TradeDateText(o.nDate));
    // Also returned for a title without a branch: the row's colours still apply and only the value
    // stays unset.
    return TRUE;
}

BOOL CALLBACK FillFills(LMGGRID_DISPINFO* pdi, LPARAM columns) {
    const std::vector<CKRStockAnsFun0306>& list = ModuleTradeLists().fills;
    const int r = pdi->item.nRow;
    if (r < 0 || size_t(r) >= list.size()) return FALSE;
    const CKRStockAnsFun0306& f = list[size_t(r)];
    RowColours(pdi, f.nKind);
    const CString t = TitleOf(columns, pdi->item.nCol);
    if (t == "时间") Put(pdi, TradeTimeText(f.nTime));
    else if (t == "类别") Put(pdi, TradeTypeText(f.nKind));
    else if (t == "代码") Put(pdi, Text(f.szSecCode, sizeof f.szSecCode));
    else if (t == "证券名称") Put(pdi, Text(f.szSecName, sizeof f.szSecName));
    else if (t == "合同号") Put(pdi, Text(f.szOrderNo, sizeof f.szOrderNo));
    else if (t == "成交状态") Put(pdi, FillStatusText(f.cFillStatus));
    else if (t == "委托数量") Put(pdi, Quantity(f.llOrderQty));
    else if (t == "委托价格") Put(pdi, TradePriceText(f.llOrderPrice, kTradePriceDecimals));
    else if (t == "成交数量") Put(pdi, Quantity(f.llFillQty));
    else if (t == "成交均价") Put(pdi, TradePriceText(f.llFillPrice, kTradePriceDecimals));
    else if (t == "撤单数量") Put(pdi, Quantity(f.llCancelledQty));
    else if (t == "市场") Put(pdi, MarketText(f.nMarket));
    else if (t == "日期") Put(pdi, TradeDateText(f.nDate));
    return TRUE;
}

// Serves both cancellable grids; the two callbacks after it only supply the list, since a grid
// callback has no parameter free to name it.
BOOL FillCancellable(LMGGRID_DISPINFO* pdi, LPARAM columns, const std::vector<EtfCancellableEntry>& list) {
    const int r = pdi->item.nRow;
    if (r < 0 || size_t(r) >= list.size()) return FALSE;
    const EtfCancellableEntry& e = list[size_t(r)];
    const CKRStockAnsFun0304& o = e.row;
    RowColours(pdi, o.nKind);
    const CString t = TitleOf(columns, pdi->item.nCol);
    // The tick is read from the list entry, which is also what cancels and chases go by, so the
    // box shows what a batch command would act on.
    if (t == "选择") pdi->item.varValue = COleVariant(e.selected);
    else if (t == "时间") Put(pdi, CancellableTimeText(o.nTime));
    else if (t == "类别") Put(pdi, TradeTypeText(o.nKind));
    else if (t == "代码") Put(pdi, Text(o.szSecCode, sizeof o.szSecCode));
    else if (t == "证券名称") Put(pdi, Text(o.szSecName, sizeof o.szSecName));
    else if (t == "委托数量") Put(pdi, Quantity(o.llOrderQty));
    else if (t == "委托价格") Put(pdi, TradePriceText(o.llOrderPrice, kCancellablePriceDecimals));
    else if (t == "成交数量") Put(pdi, Quantity(o.llFilledQty));
    else if (t == "成交价格") Put(pdi, TradePriceText(o.llAvgPrice, kCancellablePriceDecimals));
    else if (t == "合同号") Put(pdi, Text(o.szOrderNo, sizeof o.szOrderNo));
    return TRUE;
}
BOOL CALLBACK FillOrdinary(LMGGRID_DISPINFO* pdi, LPARAM columns) {
    return FillCancellable(pdi, columns, ModuleTradeLists().ordinary);
}
BOOL CALLBACK FillEtf(LMGGRID_DISPINFO* pdi, LPARAM columns) { return FillCancellable(pdi, columns, ModuleTradeLists().etf); }

BOOL CALLBACK FillPositions(LMGGRID_DISPINFO* pdi, LPARAM columns) {
    const std::vector<CKRStockAnsFun0302>& list = ModuleTradeLists().positions;
    const int r = pdi->item.nRow;
    if (r < 0 || size_t(r) >= list.size()) return FALSE;
    const CKRStockAnsFun0302& p = list[size_t(r)];
    // Striped here and not through RowColours because a position has no buy or sell kind to
    // colour.
    if (r % 2 == 0) pdi->item.clrBackground = ETF_ROW_EVEN;
    const CString t = TitleOf(columns, pdi->item.nCol);
    // Scratch space for the two comma expressions below: snprintf writes first, then the buffer is
    // passed on as text, so 1234.5 shows as 1234.50.
    char buf[64];
    if (t == "代码") Put(pdi, Text(p.szSecCode, sizeof p.szSecCode));
    else if (t == "证券名称") Put(pdi, Text(p.szSecName, sizeof p.szSecName));
    else if (t == "持股数量") Put(pdi, Quantity(p.llHolding));
    else if (t == "可卖数量") Put(pdi, Quantity(p.llSellable));
    else if (t == "冻结数量") Put(pdi, Quantity(p.llFrozen));
    else if (t == "成本价") Put(pdi, TradePriceText(p.llCostPrice, 3));
    else if (t == "市值") Put(pdi, (std::snprintf(buf, sizeof buf, "%.2f", p.dMarketValue), buf));
    else if (t == "浮动盈亏") Put(pdi, (std::snprintf(buf, sizeof buf, "%.2f", p.dFloatProfit), buf));
    else if (t == "市场") Put(pdi, MarketText(p.nMarket));
    else if (t == "股东代码") Put(pdi, Text(p.szHolderAccount, sizeof p.szHolderAccount));
    else if (t == "股份余额") Put(pdi, Quantity(p.llShareBalance));
    else if (t == "可申赎数量") Put(pdi, Quantity(p.llCreateRedeem));
    return TRUE;
}

BOOL CALLBACK FillLog(LMGGRID_DISPINFO* pdi, LPARAM) {
    const std::vector<std::pair<CString, CString>>& log = ModuleTradeLists().log;
    const int r = pdi->item.nRow;
    if (r < 0 || size_t(r) >= log.size()) return FALSE;
    // Reads the list from its end: with 3 entries row 0 shows index 2 and row 2 shows index 0. A
    // line appended to the list thus appears at the top without moving the others.
    const std::pair<CString, CString>& e = log[log.size() - 1 - size_t(r)];
    if (r % 2 == 0) pdi->item.clrBackground = ETF_ROW_EVEN;
    // Unlike the other grids this one goes by position: column 0 is the time and any other column
    // is the text.
    pdi->item.varValue = COleVariant(pdi->item.nCol == 0 ? e.first : e.second);
    return TRUE;
}

// Empties a grid and shows the list's rows through its callbacks.
void ShowVirtual(CVirtualGridCtrl& grid, ETF_GRID_SORT sort, LMGGRID_CALLBACK fill, const std::map<CString, int>& columns,
                 size_t rows) {
    // The list must already hold its new rows when this is called, as the count passed in is what
    // the grid will ask for.
    grid.RemoveAll();
    grid.SetSortCallback(sort);
    // The grid gets the map's address, not a copy, so the map has to outlive the grid's use of the
    // callback. Passing a temporary map would leave TitleOf reading freed memory.
    grid.EnableVirtualMode(fill, LPARAM(&columns));
    grid.SetVirtualRows(int(rows));
}

}  // namespace

LRESULT CEtfDeskDlg::OnTradeDataChanged(WPARAM wParam, LPARAM) {
    // The message's wParam is the kind: 0 cancellable orders, 1 orders, 2 fills, 3 positions, 4
    // funds. Other values refresh only the single order panel.
    RefreshTradeKind(int(wParam));
    return 1;
}

void CEtfDeskDlg::RefreshTradeKind(int kind) {
    // Done for every kind and before the query dialog is checked, so the panel is brought up to
    // date even when that dialog has no window.
    if (CSinglePenDlg* single = SinglePanel()) single->RefreshStockInfo();
    CTradeQuerydlg* q = QueryDlg();
    if (!q || !q->m_hWnd) return;
    EtfTradeLists& lists = ModuleTradeLists();
    switch (kind) {
    case 4: {
        if (!q->m_Funds.m_hWnd) break;
        CKRStockAnsFun0301 funds;
        ModuleData::GetFunds(funds);
        q->m_Funds.SetWindowText(FundsLabelText(funds.dAvailable, funds.dMarketValue, funds.dTotalAssets).c_str());
        break;
    }
    case 3:
        if (!q->m_PositionGrid.m_hWnd) break;
        // Emptied before loading, so a load that brings nothing shows an empty grid and not the
        // previous rows. Positions stay in the order they are loaded.
        lists.positions.clear();
        ModuleData::GetHold(lists.positions);
        ShowVirtual(q->m_PositionGrid, &SortPositions, &FillPositions, q->m_PositionColumns, lists.positions.size());
        break;
    case 1:
        if (!q->m_EntrustGrid.m_hWnd) break;
        lists.orders.clear();
        ModuleData::GetEntrust(lists.orders, IsSwitchOn(kSwitchOwnOrders));
        // Newest first, with orders of the same time kept in loaded order. Each refresh applies
        // this again, so an order the user chose by clicking a title lasts only until the next
        // one.
        std::stable_sort(lists.orders.begin(), lists.orders.end(),
                         [](const CKRStockAnsFun0303& a, const CKRStockAnsFun0303& b) { return a.nTime > b.nTime; });
        ShowVirtual(q->m_EntrustGrid, &SortOrders, &FillOrders, q->m_EntrustColumns, lists.orders.size());
        break;
    case 2:
        if (!q->m_TransactionGrid.m_hWnd) break;
        lists.fills.clear();
        ModuleData::GetBusiness(lists.fills, IsSwitchOn(kSwitchOwnFills));
        std::stable_sort(lists.fills.begin(), lists.fills.end(),
                         [](const CKRStockAnsFun0306& a, const CKRStockAnsFun0306& b) { return a.nTime > b.nTime; });
        ShowVirtual(q->m_TransactionGrid, &SortFills, &FillFills, q->m_TransactionColumns, lists.fills.size());
        break;
    case 0: {
        // One row per side keeps grid, list, flag and callbacks matched; mixing them up would show
        // or tick one side's orders in the other's grid.
        const struct {
            CVirtualGridCtrl* grid;
            std::vector<EtfCancellableEntry>* list;
            bool etf;
            ETF_GRID_SORT sort;
            LMGGRID_CALLBACK fill;
        } sides[2] = {{&q->m_SGrid, &lists.ordinary, false, &SortOrdinary, &FillOrdinary},
                      {&q->m_EGrid, &lists.etf, true, &SortEtf, &FillEtf}};
        for (const auto& s : sides) {
            // Skips only this side, so the other grid is still refreshed.
            if (!s.grid->m_hWnd) continue;
            s.list->clear();
            std::vector<CKRStockAnsFun0304> rows;
            ModuleData::GetUnfinished(rows, s.etf, IsSwitchOn(kSwitchOwnCancellable));
            s.grid->RemoveAll();
            // Tick clicks are reported to this window with 1 for the ETF grid and 0 for the
            // ordinary one.
            s.grid->SetCheckNotify(m_hWnd, WM_ETF_CHECK_CLICK, s.etf ? 1 : 0);
            // Every order starts unticked, so a refresh drops the ticks made before it.
            for (const CKRStockAnsFun0304& r : rows) s.list->push_back(EtfCancellableEntry{r, false});
            ShowVirtual(*s.grid, s.sort, s.fill, q->m_UnfinishedColumns, s.list->size());
        }
        break;
    }
    default: break;
    }
}

LRESULT CEtfDeskDlg::OnTradeLog(WPARAM wParam, LPARAM lParam) {
    CTradeQuerydlg* q = QueryDlg();
    if (!q) return 0;
    // Both parameters are character pointers, copied into strings here and not freed, so they stay
    // the sender's. A null one becomes an empty string.
    const CString time = wParam ? reinterpret_cast<const char*>(wParam) : "";
    const CString line = lParam ? reinterpret_cast<const char*>(lParam) : "";
    // Without a grid window the line is not stored in the log, but it still reaches the status
    // text below.
    if (q->m_LogGrid.m_hWnd) {
        std::vector<std::pair<CString, CString>>& log = ModuleTradeLists().log;
        log.push_back(std::make_pair(time, line));
        ShowVirtual(q->m_LogGrid, &SortLog, &FillLog, q->m_LogColumns, log.size());
    }
    SetDlgItemText(IDC_ETF_MAIN_STATUS, "提示：" + time + line);
    return 0;
}
