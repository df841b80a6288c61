// The quick-trade window's account view: the account queries of the contract (cancellable orders, deals,
// positions, openable quantities), their answers, the three overlays of the ladder (cancellable orders,
// condition orders, deals) in every display mode, the two position labels and their quantity tips.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrAccountStore.h"
#include "KrAdapterMac.h"
#include "KrCancelRefusals.h"
#include "KrCondTrigger.h"
#include "KrLadderDesk.h"
#include "KrLadderRows.h"
#include "KrOrderBoxRules.h"
#include "KrOrderRef.h"
#include "KrOrderKit.h"
#include "KrOrderSendRules.h"
#include "KrQueryKitCore.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrHeads.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LadderLocal.h"
#include "LogSink.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

using namespace krladder;
namespace rows = krladderrows;

namespace {

using krladderlocal::kModule;
const int kLoginBlock = 220;
// Row sizes in bytes. They serve as strides through the raw char buffers, so row i starts at i
// times the size, and as the measure for buffer lengths.
const int kRow0202 = (int)sizeof(CKROptionReqFun0202);
const int kAns0202 = (int)sizeof(CKROptionAnsFun0202);
const int kOrderRow = (int)sizeof(CKROptionAnsFun0304);
const int kDealRow = (int)sizeof(CKROptionAnsFun0306);
const int kPositionRow = (int)sizeof(CKROptionAnsFun0302);
using krladderlocal::kRed;
using krladderlocal::kGreen;
using krladderlocal::kDarkGreen;
using krladderlocal::kOlive;
using krladderlocal::kWhite;
const COLORREF kTipBuy = RGB(255, 0, 0);
const COLORREF kTipSell = RGB(0, 192, 0);

using krladderlocal::Field;

using krladderlocal::LogError;

// Where an overlay writes: its buy and sell columns, and whether its totals are the deals' heads and prices.
struct OverlayPlace {
  // Side 0 of an OverlayPlan is written to buyCol and side 1 to sellCol.
  int buyCol, sellCol;
  // True puts the total quantity into the head in row 0 and the average price into row 1. False
  // puts the total quantity into row 1 and leaves the head alone.
  bool deals;
};
const OverlayPlace kOrderPlace = {kColBuyOrders, kColSellOrders, false};
const OverlayPlace kCondPlace = {kColBuyConds, kColSellConds, false};
const OverlayPlace kDealPlace = {kColBuyDeals, kColSellDeals, true};

}  // namespace

// ---- cells touched by a refresh ------------------------------------------------------------------------------

void CKR_QuicklyTrade::BeginCells() { ++m_nCellDepth; }

// Only the outermost EndCells compares and redraws. A Build method refreshes the other overlays
// inside its own pair, so the inner calls return here with the depth still above 0 and the whole
// change is judged once.
void CKR_QuicklyTrade::EndCells() {
  if (--m_nCellDepth > 0) return;
  // Brings the depth back to 0 even if it went negative, so the next BeginCells starts a fresh
  // level.
  m_nCellDepth = 0;
  for (const auto& t : m_touched) {
    CGridCellBase* cell = m_grid.GetCell(t.first.first, t.first.second);
    if (!cell) continue;
    auto* item = dynamic_cast<CKR_QuicklyTradeItemCell*>(cell);
    // The comparison is with the look before the refresh, not with the steps between. A cell
    // holding "5" that is emptied and then filled with "5" again is not redrawn.
    const ShownCell& was = t.second;
    if (was.text != (cell->GetText() ? cell->GetText() : "") || was.fg != cell->GetTextClr() ||
        was.state != cell->GetState() || (item && was.mark != item->m_crMark)) {
      m_grid.RedrawCell(t.first.first, t.first.second);
      ++m_nOverlayCells;
    }
  }
  // The saved looks belong to this refresh only. Left in place, they would keep TouchCell from
  // saving the new starting look next time.
  m_touched.clear();
}

// Must be called before a cell is changed, since it saves the look that EndCells compares with.
// Returns null for a cell the grid does not have. Use it between BeginCells and EndCells, because
// the redraw happens only in EndCells.
CGridCellBase* CKR_QuicklyTrade::TouchCell(int row, int col) {
  CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell) return nullptr;
  const auto key = std::make_pair(row, col);
  // Only the first touch saves. A second one, after ClearOverlay has emptied the cell, would
  // record the empty text as the old look.
  if (m_touched.find(key) == m_touched.end()) {
    auto* item = dynamic_cast<CKR_QuicklyTradeItemCell*>(cell);
    m_touched[key] = ShownCell{CString(cell->GetText() ? cell->GetText() : ""), cell->GetTextClr(),
                               cell->GetState(), item ? item->m_crMark : 0};
  }
  return cell;
}

void CKR_QuicklyTrade::SetCellText(int row, int col, const char* text) {
  if (CGridCellBase* cell = TouchCell(row, col)) cell->SetText(text);
}

// ---- overlay refreshes ---------------------------------------------------------------------------------------

namespace {
// Empties the overlay's cells in its row set and writes its zero totals.
void ClearOverlay(CKR_QuicklyTrade& w, std::set<int>& set, const OverlayPlace& place) {
  // The row set holds just the rows ApplyPlan filled last time, so the other rows of the grid need
  // no visit.
  for (int r : set)
    for (int c : {place.buyCol, place.sellCol}) w.SetCellText(r, c, "");
  set.clear();
  if (place.deals) {
    w.SetCellText(0, place.buyCol, DealHeadText(true, 0).c_str());
    w.SetCellText(0, place.sellCol, DealHeadText(false, 0).c_str());
    // Row 1 of the deal columns holds an average price, hence the decimals; the other overlays
    // keep a plain quantity there.
    for (int c : {place.buyCol, place.sellCol}) w.SetCellText(1, c, "0.00000");
  } else {
    for (int c : {place.buyCol, place.sellCol}) w.SetCellText(1, c, "0");
  }
}
}  // namespace

// Needs no trade server, unlike the order and deal refreshes, because the condition orders come
// from KR_GetCondTrigger. The overlay is cleared first, so a failed read leaves it empty with zero
// totals.
void CKR_QuicklyTrade::RefreshCondTriggerColumns() {
  if (!m_grid.m_hWnd) return;
  BeginCells();
  ClearOverlay(*this, m_condRows, kCondPlace);
  bool read = true;
  // Without a contract nothing is read, and FillConditions then only notes the mode, so the
  // cleared overlay stays.
  if (HasContract()) {
    KR_struCondTrigger* rows = static_cast<KR_struCondTrigger*>(m_pConds);
    int count = m_nConds;
    if (KR_GetCondTrigger(rows, count, m_nCondBytes) != 0) {
      read = false;
    } else {
      m_pConds = rows;
      // A null buffer counts as no rows, whatever count was returned, so the loops never index it.
      m_nConds = rows ? count : 0;
      m_nCondBytes = m_nConds * (int)sizeof(KR_struCondTrigger);
    }
  }
  if (read) FillConditions(m_nDisplayMode);
  EndCells();
}

// Without a trade server it returns before clearing, so the columns keep what they show. Otherwise
// it clears, reads the rows and fills by the display mode inside one cell bracket, which limits
// the redraw to cells that really changed.
void CKR_QuicklyTrade::RefreshOrderColumns() {
  if (m_nTradeServer == -1 || !m_grid.m_hWnd) return;
  BeginCells();
  ClearOverlay(*this, m_orderRows, kOrderPlace);
  if (HasContract()) {
    // The pipe tells no rows from an unread query: both leave the overlay with nothing to show.
    m_nOrders = 0;
    if (KR_GetAns(140304, m_nTradeServer, m_pOrders, m_nOrders, m_nOrderBytes, 0, 0) != 0) m_nOrders = 0;
    // Keeps the noted buffer length at no less than the rows take, since it is handed back to
    // KR_GetAns on the next read. Three rows give at least 3 * kOrderRow.
    if (m_nOrders > 0 && m_nOrderBytes < m_nOrders * kOrderRow) m_nOrderBytes = m_nOrders * kOrderRow;
  }
  FillOrders(m_nDisplayMode);
  EndCells();
}

// Works as RefreshOrderColumns does, on the deal rows. Its clearing also resets the two heads in
// row 0, which the deal totals use.
void CKR_QuicklyTrade::RefreshDealColumns() {
  if (m_nTradeServer == -1 || !m_grid.m_hWnd) return;
  BeginCells();
  ClearOverlay(*this, m_dealRows, kDealPlace);
  if (HasContract()) {
    m_nDeals = 0;
    if (KR_GetAns(140306, m_nTradeServer, m_pDeals, m_nDeals, m_nDealBytes, 0, 0) != 0) m_nDeals = 0;
    if (m_nDeals > 0 && m_nDealBytes < m_nDeals * kDealRow) m_nDealBytes = m_nDeals * kDealRow;
  }
  FillDeals(m_nDisplayMode);
  EndCells();
}

// Mode 0 places the records on the full ladder. Mode 3 is this overlay's own mode and lays out the
// compact price rows from its prices. In other modes the records go onto the compact rows already
// standing. The mode is noted even without a contract.
void CKR_QuicklyTrade::FillConditions(int mode) {
  m_nLastCondFill = mode;
  if (!HasContract()) return;
  if (mode == 0) ShowConditionOnLadder();
  else if (mode == 3) BuildConditionRows();
  else ShowConditionOnRows();
}

// Mode 2 is the orders' own mode. A fill adds to the quantities in the cells, so the overlay has
// to be cleared first, as RefreshOrderColumns does; filling twice would double them.
void CKR_QuicklyTrade::FillOrders(int mode) {
  m_nLastOrderFill = mode;
  if (!HasContract()) return;
  if (mode == 0) ShowCancelOnLadder();
  else if (mode == 2) BuildCancelRows();
  else ShowCancelOnRows();
}

// Mode 4 is the deals' own mode. As 2, 3 and 4 each build rows for one overlay only, the refreshes
// started by a Build method reach the ShowOnRows variants for the other two and do not loop.
void CKR_QuicklyTrade::FillDeals(int mode) {
  m_nLastDealFill = mode;
  if (!HasContract()) return;
  if (mode == 0) ShowBusinessOnLadder();
  else if (mode == 4) BuildBusinessRows();
  else ShowBusinessOnRows();
}

// ---- the records of the contract ----------------------------------------------------------------------------

namespace {

// A record belongs to the contract if either its code or its number matches. Empty fields are
// barred from matching, otherwise a record without a code would fit a window whose code is still
// empty.
bool OfContract(const CKR_QuicklyTrade& w, const char* code, size_t codeLen, const char* number, size_t numberLen) {
  const std::string c = Field(code, codeLen), n = Field(number, numberLen);
  return (!c.empty() && c == (LPCSTR)w.m_strOptionCode) || (!n.empty() && n == (LPCSTR)w.m_strContractNo);
}

std::vector<OverlayRecord> OrderRecords(const CKR_QuicklyTrade& w) {
  std::vector<OverlayRecord> out;
  for (int i = 0; w.m_pOrders && i < w.m_nOrders; ++i) {
    CKROptionAnsFun0304 r;
    // The rows lie in a char buffer, so each is copied into a local struct instead of being read
    // through a cast pointer that might not be aligned.
    std::memcpy(&r, w.m_pOrders + size_t(i) * kOrderRow, sizeof r);
    if (!OfContract(w, r.szTradeCode, sizeof r.szTradeCode, r.szContractCode, sizeof r.szContractCode)) continue;
    // The overlay shows what is still open: an order of 10 with 4 filled counts as 6. The
    // subtraction is unsigned so that extreme values wrap instead of overflowing a signed type.
    out.push_back(OverlayRecord{r.llOrderPrice, r.nTradeType, int64_t(uint64_t(r.llOrderQty) - uint64_t(r.llFilledQty))});
  }
  return out;
}

// The condition rows are held as typed structs, so they are read in place. The trigger price
// chooses the row, and nKind takes the place the trade type has for orders and deals.
std::vector<OverlayRecord> ConditionRecords(const CKR_QuicklyTrade& w) {
  std::vector<OverlayRecord> out;
  const KR_struCondTrigger* rows = static_cast<const KR_struCondTrigger*>(w.m_pConds);
  for (int i = 0; rows && i < w.m_nConds; ++i) {
    const KR_struCondTrigger& r = rows[i];
    if (!OfContract(w, r.szTradeCode, sizeof r.szTradeCode, r.szOptionCode, sizeof r.szOptionCode)) continue;
    out.push_back(OverlayRecord{r.llTriggerPrice, r.nKind, r.llQuantity});
  }
  return out;
}

std::vector<OverlayRecord> DealRecords(const CKR_QuicklyTrade& w) {
  std::vector<OverlayRecord> out;
  for (int i = 0; w.m_pDeals && i < w.m_nDeals; ++i) {
    CKROptionAnsFun0306 r;
    std::memcpy(&r, w.m_pDeals + size_t(i) * kDealRow, sizeof r);
    if (!OfContract(w, r.szTradeCode, sizeof r.szTradeCode, r.szContractCode, sizeof r.szContractCode)) continue;
    // Rows the trade data layer made itself, and the cancel and rejection rows of the fill stream, are no deals.
    if (std::strncmp(r.szPosition, KR_LOCAL_FILL_POSITION_PREFIX, 5) == 0) continue;
    if (r.cFillStatus == KR_FILL_STATUS_CANCEL || r.cFillStatus == KR_FILL_STATUS_INVALID) continue;
    // A deal counts with its average price and filled quantity, from which the plan gets the
    // amounts behind the average in row 1.
    out.push_back(OverlayRecord{r.llAvgPrice, r.nTradeType, r.llFilledQty});
  }
  return out;
}

// The reference of the compact rows: the snapshot's last price, else the previous settlement.
long long ReferencePrice(CKR_QuicklyTrade& w) {
  const KrLadderState& st = w.m_ladder.m_state;
  // The snapshot source is optional, so it is tested before the call, and its result may be null
  // as well. A last price of 0 counts as no price and also falls back to the settlement.
  const KRMD_struOptionSnapshot* s = w.m_ladder.snapshot ? w.m_ladder.snapshot() : nullptr;
  return s && s->nLastPrice != 0 ? (long long)s->nLastPrice : st.settle;
}

// Writes a plan: quantities added to what the cells hold, the row set, the totals.
void ApplyPlan(CKR_QuicklyTrade& w, const OverlayPlan& plan, const OverlayPlace& place, std::set<int>& set) {
  CKR_QuicklyTradeGridCtrl& g = w.m_grid;
  // Index 0 of the plan's cells, totals and amounts is the buy side, index 1 the sell side.
  for (int side = 0; side < 2; ++side) {
    const int col = side == 0 ? place.buyCol : place.sellCol;
    for (const auto& c : plan.cells[side]) {
      CGridCellBase* cell = g.GetCell(c.first, col);
      if (!cell) continue;
      const char* was = cell->GetText();
      // reads-no-entry: the quantity the ladder itself wrote in the cell, added to
      const long long before = was && *was ? std::atoll(was) : 0;
      w.SetCellText(c.first, col, QuantityText(int64_t(uint64_t(before) + uint64_t(c.second))).c_str());
    }
  }
  // Remembers the filled rows so that the next ClearOverlay can empty them. A row missing from the
  // set would keep its old quantity.
  set.insert(plan.rows.begin(), plan.rows.end());
  // Totals are overwritten, not added to, so they stand for this plan alone.
  if (place.deals) {
    w.SetCellText(0, place.buyCol, DealHeadText(true, plan.total[0]).c_str());
    w.SetCellText(0, place.sellCol, DealHeadText(false, plan.total[1]).c_str());
    // The average is worked out from the summed amount and the total quantity of the side, not
    // from the averages of single deals.
    w.SetCellText(1, place.buyCol, AveragePriceText(plan.amount[0], plan.total[0]).c_str());
    w.SetCellText(1, place.sellCol, AveragePriceText(plan.amount[1], plan.total[1]).c_str());
  } else {
    w.SetCellText(1, place.buyCol, QuantityText(plan.total[0]).c_str());
    w.SetCellText(1, place.sellCol, QuantityText(plan.total[1]).c_str());
  }
}

void OnLadder(CKR_QuicklyTrade& w, const std::vector<OverlayRecord>& recs, const OverlayPlace& place,
              std::set<int>& set) {
  // With no records the zero totals written by ClearOverlay stay as they are.
  if (recs.empty()) return;
  const KrLadderState& st = w.m_ladder.m_state;
  // Rows are planned from the ladder's upper price and its number of decimals, limited by the
  // grid's row count.
  ApplyPlan(w, PlanOnLadder(recs, st.upper, st.fourDecimals, w.m_grid.GetRowCount()), place, set);
}

void OnRows(CKR_QuicklyTrade& w, const std::vector<OverlayRecord>& recs, const OverlayPlace& place, std::set<int>& set) {
  if (recs.empty()) return;
  // OnRows must use the same reference as BuildRows, since the plan sets the records against the
  // rows built around it.
  const long long reference = ReferencePrice(w);
  const int gridRows = w.m_grid.GetRowCount();
  std::vector<std::string> prices;
  std::vector<bool> marked;
  const int n = w.m_ladder.m_state.compactRows;
  // Bounded by both the compact row count and the grid, so a grid that has become shorter is not
  // read past its end.
  for (int i = 0; i < n && rows::kFirstPriceRow + i < gridRows; ++i) {
    const int r = rows::kFirstPriceRow + i;
    // The price rows are read back from the grid as text, so the price column has to be filled
    // before this runs. The marks are collected alongside, one for each price, and tell the plan
    // which row is the reference.
    prices.push_back((LPCSTR)w.m_grid.GetItemText(r, kColPrice));
    marked.push_back((w.m_grid.GetItemState(r, kColPrice) & kStateMark) != 0);
  }
  ApplyPlan(w, PlanOnRows(recs, reference, prices, marked, gridRows), place, set);
}

// The overlay's own mode: the compact rows of its prices around the reference, then the other two overlays.
void BuildRows(CKR_QuicklyTrade& w, const std::vector<OverlayRecord>& recs, const OverlayPlace& place,
               std::set<int>& set) {
  CKR_QuicklyTradeGridCtrl& g = w.m_grid;
  KrLadderState& st = w.m_ladder.m_state;
  const int gridRows = g.GetRowCount();
  const long long settle = st.settle;
  const long long reference = ReferencePrice(w);
  std::vector<int64_t> prices;
  // The plan comes first, because it also yields the list of prices that decides how many compact
  // rows there will be.
  const OverlayPlan plan = PlanCompactRows(recs, reference, gridRows, &prices);

  // The previous compact rows lose their prices, the marked cell its mark.
  for (int i = 0; i < st.compactRows && rows::kFirstPriceRow + i < gridRows; ++i)
    w.SetCellText(rows::kFirstPriceRow + i, kColPrice, "");
  if (st.markRow >= 0 && st.markCol >= 0)
    if (CGridCellBase* cell = w.TouchCell(st.markRow, st.markCol)) cell->SetState(cell->GetState() & ~kStateMark);
  // Forgets the old mark. If the reference is not among the new prices, the three stay at -1 and
  // no cell counts as marked.
  st.markRow = st.markCol = st.markedRow = -1;

  // Kept from before the change, because leaving the empty state calls for a full repaint while a
  // change from rows to rows does not.
  const BOOL wasEmpty = g.m_bNothingToShow;
  if (prices.empty()) {
    st.compactRows = 0;
    // The flag belongs to the grid and not to a cell, so the comparison in EndCells cannot notice
    // it. The whole grid is invalidated instead.
    g.m_bNothingToShow = TRUE;
    g.Invalidate(FALSE);
  } else {
    st.compactRows = int(prices.size());
    for (size_t i = 0; i < prices.size(); ++i) {
      const int r = rows::kFirstPriceRow + int(i);
      if (r >= gridRows) break;
      const long long p = prices[i];
      CGridCellBase* cell = w.TouchCell(r, kColPrice);
      if (!cell) continue;
      cell->SetText(PriceText(p, st.fourDecimals).c_str());
      // The row of the reference price gets the mark. Its colour compares the reference with the
      // settlement: with a settlement of 1150, a reference of 1200 marks it red, 1100 dark green
      // and 1150 olive.
      if (p == reference) {
        auto* item = dynamic_cast<CKR_QuicklyTradeItemCell*>(cell);
        if (item) item->m_crMark = reference > settle ? kRed : reference < settle ? kDarkGreen : kOlive;
        cell->SetTextClr(kWhite);
        // Adds the mark and drops the selection bit in the same step; the cell's other state bits
        // stay.
        cell->SetState((cell->GetState() | kStateMark) & ~UINT(GVIS_SELECTED));
        // The position is kept so that the next build can take the mark off this very cell.
        st.markRow = st.markedRow = r;
        st.markCol = kColPrice;
      } else {
        // The unmarked prices are coloured against the reference, not the settlement: green below
        // it, red above.
        cell->SetTextClr(p < reference ? kGreen : kRed);
      }
    }
    g.m_bNothingToShow = FALSE;
    if (wasEmpty) g.Invalidate(FALSE);
  }
  // Comes after the prices. The quantities go into rows counted from the same kFirstPriceRow, so
  // they stand beside the prices just written.
  ApplyPlan(w, plan, place, set);
}

}  // namespace

void CKR_QuicklyTrade::ShowCancelOnLadder() { OnLadder(*this, OrderRecords(*this), kOrderPlace, m_orderRows); }
void CKR_QuicklyTrade::ShowCancelOnRows() { OnRows(*this, OrderRecords(*this), kOrderPlace, m_orderRows); }
// The rows must be built first, because the two refreshes after it read the new prices back from
// the price column to place their own records.
void CKR_QuicklyTrade::BuildCancelRows() {
  BuildRows(*this, OrderRecords(*this), kOrderPlace, m_orderRows);
  RefreshDealColumns();
  RefreshCondTriggerColumns();
}

void CKR_QuicklyTrade::ShowConditionOnLadder() { OnLadder(*this, ConditionRecords(*this), kCondPlace, m_condRows); }
void CKR_QuicklyTrade::ShowConditionOnRows() { OnRows(*this, ConditionRecords(*this), kCondPlace, m_condRows); }
// The same order as in BuildCancelRows: own price rows first, then the orders and the deals placed
// on them.
void CKR_QuicklyTrade::BuildConditionRows() {
  BuildRows(*this, ConditionRecords(*this), kCondPlace, m_condRows);
  RefreshOrderColumns();
  RefreshDealColumns();
}

void CKR_QuicklyTrade::ShowBusinessOnLadder() { OnLadder(*this, DealRecords(*this), kDealPlace, m_dealRows); }
void CKR_QuicklyTrade::ShowBusinessOnRows() { OnRows(*this, DealRecords(*this), kDealPlace, m_dealRows); }
void CKR_QuicklyTrade::BuildBusinessRows() {
  BuildRows(*this, DealRecords(*this), kDealPlace, m_dealRows);
  RefreshCondTriggerColumns();
  RefreshOrderColumns();
}

// ---- queries ------------------------------------------------------------------------------------------------

namespace {
// The option server's first login row, or null when the window cannot build a query row.
const char* LoginBlock(const CKR_QuicklyTrade& w) {
  // The trade index must point into the account array. A negative or too large index yields null,
  // and the Prepare methods then return FALSE so that no request is sent.
  if (!w.m_pAccounts || w.m_nTradeIndex < 0 || w.m_nTradeIndex >= w.m_nAccounts) return nullptr;
  const CKRZIVeravServerAccountInfo& e = w.m_pAccounts[w.m_nTradeIndex];
  return e.pLoginRows && e.nLoginCount >= 1 ? e.pLoginRows : nullptr;
}

BOOL PrepareOrderQuery(const CKR_QuicklyTrade& w, char*& row, int& count) {
  const char* login = LoginBlock(w);
  if (!login) return FALSE;
  // The row is allocated once, zeroed, and kept in the window's member for later queries. It is
  // filled again on each call, so a changed login takes effect.
  if (!row) row = new char[kOrderQueryRowSize]();
  count = 1;
  FillOrderQueryRow(login, row);
  return TRUE;
}
}  // namespace

// Orders and deals share one query layout but keep separate rows, so preparing one does not
// disturb the other.
BOOL CKR_QuicklyTrade::PrepareData0304() { return PrepareOrderQuery(*this, m_pReq0304, m_nReq0304); }
BOOL CKR_QuicklyTrade::PrepareData0306() { return PrepareOrderQuery(*this, m_pReq0306, m_nReq0306); }

// The position query has its own row size and filler; otherwise it reuses its buffer as the order
// query does.
BOOL CKR_QuicklyTrade::PrepareData0302() {
  const char* login = LoginBlock(*this);
  if (!login) return FALSE;
  if (!m_pReq0302) m_pReq0302 = new char[kPositionQueryRowSize]();
  m_nReq0302 = 1;
  FillPositionQueryRow(login, m_pReq0302);
  return TRUE;
}

// A send the pipe refuses (0 or less) is logged; the overlays keep what they show.
void CKR_QuicklyTrade::ReqCancelData() {
  if (!PrepareData0304()) return;
  // Only the first of the five blocks is used: one row of kOrderQueryRowSize bytes. The other
  // counts and sizes stay 0.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {kOrderQueryRowSize, 0, 0, 0, 0};
  if (KR_SendRequest(m_hWnd, 140304, WM_KR_TRADEANSWER, m_nTradeServer, m_pReq0304, m_nReq0304, counts, 5, sizes,
                     5) <= 0)
    KR_ADD_ERROR_LOGF(kModule, 6, "CKR_QuicklyTrade::ReqCancelData", __LINE__, "请求可撤单数据失败![%d][%p][%d]",
                      m_nTradeServer, (void*)m_pReq0304, m_nReq0304);
}

void CKR_QuicklyTrade::ReqBusinessData() {
  if (!PrepareData0306()) return;
  const int sent =
      KR_SendRequest(m_hWnd, 140306, WM_KR_TRADEANSWER, m_nTradeServer, m_pReq0306, m_nReq0306, nullptr, 0, nullptr, 0);
  if (sent <= 0)
    KR_ADD_ERROR_LOGF(kModule, 6, "CKR_QuicklyTrade::ReqBusinessData", __LINE__, "请求成交数据失败![%d][%d][%p][%d]",
                      sent, m_nTradeServer, (void*)m_pReq0306, m_nReq0306);
}

void CKR_QuicklyTrade::ReqPositionData() {
  if (!PrepareData0302()) return;
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {kPositionQueryRowSize, 0, 0, 0, 0};
  if (KR_SendRequest(m_hWnd, 140302, WM_KR_TRADEANSWER, m_nTradeServer, m_pReq0302, m_nReq0302, counts, 5, sizes,
                     5) <= 0)
    KR_ADD_ERROR_LOGF(kModule, 6, "CKR_QuicklyTrade::ReqPositionData", __LINE__, "请求持仓数据失败![%d][%p][%d]",
                      m_nTradeServer, (void*)m_pReq0302, m_nReq0302);
}

// The argument is both input and output: it becomes the trade market on success and -1 on failure.
// A caller that still needs the quote market has to pass a copy.
int CKR_QuicklyTrade::MarketExchangeToTradeExchange(int& market) {
  const int trade = KrMarketToTradeMarket(market);
  if (trade < 0) {
    CString text;
    text.Format("行情市场类型[%d]转交易市场类型失败!", market);
    LogError("CKR_QuicklyTrade::MarketExchangeToTradeExchange", __LINE__, text);
    market = -1;
    return -1;
  }
  market = trade;
  return trade;
}

// Returns 1 and leaves the row found in m_nHolderIndex for KR_PrepareData0202. On 0 the index
// keeps its earlier value, so the result must be checked before the index is used.
int CKR_QuicklyTrade::FindShareholderAccount(int tradeMarket) {
  if (m_nTradeIndex < 0 || !m_pAccounts || m_nTradeIndex >= m_nAccounts) return 0;
  const CKRZIVeravServerAccountInfo& e = m_pAccounts[m_nTradeIndex];
  if (!e.pHolderRows || e.nHolderCount <= 0) return 0;
  const int at = KrFindShareholderRow(e.pHolderRows, e.nHolderCount, tradeMarket);
  if (at < 0) return 0;
  m_nHolderIndex = at;
  return 1;
}

void CKR_QuicklyTrade::MakeOrderReference() {
  // The adapter is looked up only once in the window's life; later references reuse the stored
  // text and the window's own counter.
  if (!m_bAdapterRead) {
    // The first adapter's address: its last four characters start every reference of this window.
    KRComBaseTool_GetAdapterMacRule(nullptr, KR_ADAPTER_FALLBACK_FIRST, m_szAdapter, sizeof m_szAdapter);
    m_bAdapterRead = TRUE;
  }
  // One byte more than KR_ORDERREF_LEN leaves room for the terminator. Only the KR_ORDERREF_LEN
  // characters are copied on into the member, which is zeroed beforehand.
  char ref[KR_ORDERREF_LEN + 1] = {};
  KRComBaseTool_MakeOrderRef(m_szAdapter, &m_nRefCounter, 2010, ref, sizeof ref);
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  std::memcpy(m_szOrderRef, ref, KR_ORDERREF_LEN);
}

// Builds one query row for one side. Returns 1 with the row written, or 0 with row untouched,
// because the data is made in a local struct and copied at the very end. row must have room for
// kRow0202 bytes.
int CKR_QuicklyTrade::KR_PrepareData0202(const char* contractNo, int market, int side, long long price, char* row) {
  int trade = market;
  // Market 0 skips the conversion and is taken as trade market 1. Other values are converted in
  // the local copy, so the quote market stays available for the row input below.
  if (market == 0) trade = 1;
  else if (MarketExchangeToTradeExchange(trade) < 0) {
    LogError("CKR_QuicklyTrade::KR_PrepareData0202", __LINE__, "行情市场类型转交易市场类型失败!");
    return 0;
  }
  if (!FindShareholderAccount(trade)) {
    CString text;
    text.Format("[品种名:%s]获取股东代码失败[%d]!", contractNo ? contractNo : "", trade);
    LogError("CKR_QuicklyTrade::KR_PrepareData0202", __LINE__, text);
    return 0;
  }
  if (!row) return 0;
  // Placed after the checks on market, shareholder and row, so a call that fails there makes no
  // reference.
  MakeOrderReference();
  const CKRZIVeravServerAccountInfo& e = m_pAccounts[m_nTradeIndex];
  KrRow0202Input in = {};
  in.mdMarket = market;
  in.contract = contractNo;
  in.side = side;
  in.openClose = '0';
  in.covered = '0';
  in.priceType = 1;
  in.price = price;
  in.loginBlock = e.pLoginRows && e.nLoginCount > 0 ? e.pLoginRows : nullptr;
  // Steps to the matched shareholder row in strides of 119 bytes, so index 2 starts at byte 238.
  // With holderCount 1 the filler sees that row alone.
  in.holderRows = e.pHolderRows + size_t(m_nHolderIndex) * 119;
  in.holderCount = 1;
  in.tag = m_szOrderRef;
  CKROptionReqFun0202 made;
  if (KrFill0202Row(in, &made, nullptr, nullptr) != KR_ROW0202_OK) return 0;
  std::memcpy(row, &made, sizeof made);
  return 1;
}

void CKR_QuicklyTrade::ReqOptionAns0202() {
  if (m_strOptionCode.IsEmpty() || m_strContractNo.IsEmpty()) return;
  // The basic information of the contract: the window's own record when it is the contract's.
  if (Field(m_basic + 16, 24) != (LPCSTR)m_strOptionCode && Field(m_basic, 16) != (LPCSTR)m_strOptionCode &&
      !FindBasicInfo(m_strOptionCode))
    return;
  // The price sent is the last price when a snapshot can be read and its last price is not 0,
  // otherwise the settlement.
  long long price = m_ladder.m_state.settle;
  if (RefreshOptionSnapshot()) {
    const auto* s = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pOptionSnap);
    if (s->nLastPrice != 0) price = s->nLastPrice;
  }
  const std::string number = Field(m_basic, 16);
  std::vector<char> made;
  char row[sizeof(CKROptionReqFun0202)];
  // Side 1 asks for the buy quantity and side 2 for the sell quantity. A side whose row cannot be
  // prepared is left out, and the other one is still sent.
  for (int side : {1, 2})
    if (KR_PrepareData0202(number.c_str(), m_nMarket, side, price, row) == 1) made.insert(made.end(), row, row + kRow0202);
  const int n = int(made.size() / kRow0202);
  if (n < 1) return;
  // The buffer only grows. With room for one row and two to send it is replaced; with room for two
  // and one to send it is reused.
  if (n > m_nReq0202Cap) {
    delete[] m_pReq0202;
    m_pReq0202 = new char[size_t(n) * kRow0202]();
    m_nReq0202Cap = n;
  }
  // Clears the full capacity, not just the n rows in use, so no row of an earlier, longer request
  // stays behind.
  std::memset(m_pReq0202, 0, size_t(m_nReq0202Cap) * kRow0202);
  std::memcpy(m_pReq0202, made.data(), made.size());
  m_nReq0202 = n;
  int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {kRow0202, 0, 0, 0, 0};
  KR_SendRequest(m_hWnd, 140202, WM_KR_TRADEANSWER, m_nTradeServer, m_pReq0202, m_nReq0202, counts, 5, sizes, 5);
}

// Asks for everything the account view shows after a change of contract. The contract's code and
// number must be set by then, since ReqOptionAns0202 returns at once while either is empty.
void CKR_QuicklyTrade::AfterSwitch() {
  ReqCancelData();
  ReqBusinessData();
  ReqPositionData();
  ReqOptionAns0202();
}

// ---- positions and labels -----------------------------------------------------------------------------------

namespace {
// Gives the row reader the plain function form that KrContractPositions takes as its first
// argument.
int ReadKeptRows(int id, int funNo, char*& buf, int& count, int bufLen) {
  return KR_ZIVeravGetMaintianRows(id, funNo, buf, count, bufLen);
}
}  // namespace

// Returns a negative value when there is no trade server, without a message, or when the read
// fails, with a box. The box does not stop an order by itself; the caller has to act on the
// negative result.
int CKR_QuicklyTrade::GetContractPositions(long long& shortAvail, long long& coveredAvail, long long& longAvail) {
  if (m_nTradeServer == -1) return -1;
  // The contract is named by both fields of the basic record: the code in the 24 bytes from offset
  // 16 and the number in the first 16 bytes.
  const int r = KrContractPositions(&ReadKeptRows, m_nTradeServer, Field(m_basic + 16, 24).c_str(),
                                    Field(m_basic, 16).c_str(), &shortAvail, &coveredAvail, &longAvail);
  if (r < 0) MessageBox("获取持仓数据失败!禁止委托下单!", "提示", MB_ICONERROR);
  return r;
}

// Reads the held quantities again and rebuilds both label texts from them and the openable
// quantities. m_held also feeds the tips in OnMouseMove, so labels and tips agree.
void CKR_QuicklyTrade::RefreshPositionLabels() {
  if (!HasContract() || m_nTradeServer == -1) return;
  if (KR_GetAns(140302, m_nTradeServer, m_pPositions, m_nPositions, m_nPositionBytes, 0, 0) == 0 && m_pPositions &&
      m_nPositions > 0) {
    if (m_nPositionBytes < m_nPositions * kPositionRow) m_nPositionBytes = m_nPositions * kPositionRow;
    m_held = LabelQuantitiesOf(m_pPositions, m_nPositions, (LPCSTR)m_strOptionCode, (LPCSTR)m_strContractNo);
  } else {
    // An account that holds nothing still shows its openable quantities; an unread query keeps the last ones.
    char* rows = nullptr;
    int count = 0;
    // Only a result of 1 sets the held quantities to zero. With other results m_held stays, so a
    // failed read is not shown as an empty account.
    if (KR_ZIVeravGetMaintianRows(m_nTradeServer, 140302, rows, count, 0) == 1) m_held = LabelQuantities();
    // The buffer from the row reader is freed here; delete[] on null does nothing.
    delete[] rows;
  }
  for (const auto& l : {std::make_pair(23020, BuyLabelText(m_llMaxBuy, m_held)),
                        std::make_pair(23022, SellLabelText(m_llMaxSell, m_held))}) {
    CWnd* label = GetDlgItem(l.first);
    if (!label) continue;
    CString was;
    label->GetWindowText(was);
    // An unchanged text is not set again, which spares the label a repaint when answers come in a
    // row.
    if (was == l.second.c_str()) continue;
    label->SetWindowText(l.second.c_str());
    label->Invalidate();
  }
}

// ---- answers ------------------------------------------------------------------------------------------------

LRESULT CKR_QuicklyTrade::OnMsgTradeCentre(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, reinterpret_cast<const void*>(wParam), sizeof h);
  // A failed query is only logged, and the labels and overlays keep what they show.
  if (h.nResult != 0) {
    const char* what = nullptr;
    switch (h.nFunNo) {
      case 140202: what = "最大可交易数量查询失败"; break;
      case 140302: what = "持仓查询失败"; break;
      case 140304: what = "可撤单查询失败"; break;
      case 140306: what = "成交查询失败"; break;
      default: break;
    }
    const std::string text = Field(h.szResult, sizeof h.szResult);
    if (what && !text.empty())
      KR_ADD_ERROR_LOGF(kModule, 6, "CKR_QuicklyTrade::OnMsgTradeCentre", __LINE__, "%s:%s", what, text.c_str());
    // Failed order and cancel answers still go to OrderAnswer, because the lists of waiting orders
    // and cancels must learn the outcome there too.
    if (h.nFunNo == 140200 || h.nFunNo == 140201) OrderAnswer(h);
    return 1;
  }
  switch (h.nFunNo) {
    case 140200:
    case 140201:
      OrderAnswer(h);
      break;
    case 140202: {
      // The package number of the head picks the answer to read. A failed or empty read sets the
      // count to 0 and leaves the openable quantities as they were.
      if (KR_GetAns(140202, m_nTradeServer, m_pAns0202, m_nAns0202, m_nAns0202Bytes, 0, h.nPackId) != 0 ||
          !m_pAns0202 || m_nAns0202 <= 0) {
        m_nAns0202 = 0;
        break;
      }
      if (m_nAns0202Bytes < m_nAns0202 * kAns0202) m_nAns0202Bytes = m_nAns0202 * kAns0202;
      for (int i = 0; i < m_nAns0202; ++i) {
        CKROptionAnsFun0202 r;
        std::memcpy(&r, m_pAns0202 + size_t(i) * kAns0202, sizeof r);
        // Rows for another contract are skipped, such as an answer that arrives after the window
        // has moved on to a new one.
        if (Field(r.szContractCode, sizeof r.szContractCode) != (LPCSTR)m_strContractNo) continue;
        if (r.nTradeType == 1) m_llMaxBuy = r.llMaxQuantity;
        else if (r.nTradeType == 2) m_llMaxSell = r.llMaxQuantity;
      }
      // The openable quantities are part of the label texts, so the labels follow at once.
      RefreshPositionLabels();
      break;
    }
    case 140302:
    case 140304:
    case 140306:
      // An answer to any of the three queries refreshes the labels and both overlays. The
      // condition overlay is not asked for here; it follows only when a Build method of the orders
      // or deals runs.
      RefreshPositionLabels();
      RefreshOrderColumns();
      RefreshDealColumns();
      break;
    default:
      break;
  }
  return 1;
}

// ---- quantity tips ------------------------------------------------------------------------------------------

void CKR_QuicklyTrade::OnMouseMove(UINT nFlags, CPoint point) {
  // Windows ends the tracking once it has sent the leave message, so it must be asked for again
  // after each leave. The flag avoids asking on every move and is reset in OnMouseLeave.
  if (!m_bTracking) {
    TRACKMOUSEEVENT t = {sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 100};
    if (::TrackMouseEvent(&t)) m_bTracking = TRUE;
  }
  auto rectOf = [&](int id) {
    // A missing control leaves this rectangle empty, and the tests below then treat the mouse as
    // not over it.
    CRect rc(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(id)) {
      w->GetWindowRect(&rc);
      // The mouse point is in client coordinates, so the window rectangle has to be converted
      // before the two can be compared.
      ScreenToClient(&rc);
    }
    return rc;
  };
  const CRect buy = rectOf(23020), sell = rectOf(23022);
  if (!m_tip.m_pParent) m_tip.m_pParent = this;
  LOGFONTA font = {};
  if (m_fontArial.GetSafeHandle()) m_fontArial.GetLogFont(&font);
  // Null when the Arial font has not been created, so that the tip is not given an empty font
  // description.
  const LOGFONTA* pFont = m_fontArial.GetSafeHandle() ? &font : nullptr;
  if (!buy.IsRectEmpty() && buy.PtInRect(point)) {
    // The tip takes a band 20 pixels high right under the label and as wide as the label: a label
    // ending at y 100 gets 100 to 120.
    const CRect band(buy.left, buy.bottom, buy.right, buy.bottom + 20);
    m_tip.Show(&band, BuyTipText(m_llMaxBuy, m_held).c_str(), pFont, kTipBuy, band);
  } else if (!sell.IsRectEmpty() && sell.PtInRect(point)) {
    const CRect band(sell.left, sell.bottom, sell.right, sell.bottom + 20);
    m_tip.Show(&band, SellTipText(m_llMaxSell, m_held).c_str(), pFont, kTipSell, band);
  } else {
    m_tip.Hide();
  }
  CKR_DialogExt::OnMouseMove(nFlags, point);
}

void CKR_QuicklyTrade::OnMouseLeave() {
  m_bTracking = FALSE;
  if (m_tip.m_hWnd) m_tip.Hide();
  CKR_DialogExt::OnMouseLeave();
}

// ---- order and cancel answers ----------------------------------------------------------------------------------

void CKR_QuicklyTrade::PlayTradeSound(int kind) {
  KR_BindQueryKitLayers();  // the sounds and their files are the order-default settings' (QueryKit plays them)
  KR_QueryPlayTradeSound(kind);
}

void CKR_QuicklyTrade::OrderAnswer(const __KR_AnsHead_Normal& h) {
  // Together with unknown this gives three outcomes: accepted, refused (neither ok nor unknown)
  // and unknown. The waiting lists are told which of them applies.
  const bool ok = h.nResult == 0;
  // The transport's own answer for rows of a request of several rows whose outcome it cannot tell (the rest of
  // the request never came, or the link went first): no rows, one answer for every row still awaited.
  const bool unknown = h.nResult == KR_ANSRESULT_PARTSLOST || h.nResult == KR_ANSRESULT_LINKLOST;
  if (h.nFunNo == 140200) {
    PlayTradeSound(ok ? 1001 : 1002);
    // Cleared before the read so that rows of an earlier answer cannot be taken for this one.
    m_nAns0200 = 0;
    const bool rows = KR_GetAns(140200, m_nTradeServer, m_pAns0200, m_nAns0200, m_nAns0200Bytes, 0, h.nPackId) == 0 &&
                      m_pAns0200 && m_nAns0200 > 0;
    // Runs before any early return, so the waiting list hears of answers without rows too. It
    // gives back the orders whose outcome stays unknown.
    const std::vector<CKROptionReqFun0200> lost = m_waitingOrders.Answered(
        h.nPackId, unknown, !ok && !unknown, rows ? reinterpret_cast<const CKROptionAnsFun0200*>(m_pAns0200) : nullptr,
        rows ? m_nAns0200 : 0);
    if (!lost.empty()) {
      // The orders to look up, named instead of the answer's bare text.
      const std::string text = krhold::UnknownOrdersText(lost);
      KR_AddLogInfo(kModule, 7, "%s", text.c_str());
      MessageBox(text.c_str(), "提示", MB_ICONERROR);
      return;
    }
    if (!rows) {
      m_nAns0200 = 0;
      // An error answer without rows (a lost link) shows its head's text once.
      const std::string text = Field(h.szResult, sizeof h.szResult);
      // Only an error answer raises this box; an accepted answer without rows ends silently.
      if (!ok && !text.empty()) MessageBox(("\r\n委托失败:" + text).c_str(), "提示", MB_ICONERROR);
      return;
    }
    if (m_nAns0200Bytes < m_nAns0200 * (int)sizeof(CKROptionAnsFun0200))
      m_nAns0200Bytes = m_nAns0200 * (int)sizeof(CKROptionAnsFun0200);
    WriteOrderLog(m_nAns0200, m_pAns0200, kModule, krquery::kLadderLines);
    for (int i = 0; i < m_nAns0200; ++i) {
      CKROptionAnsFun0200 r;
      std::memcpy(&r, m_pAns0200 + size_t(i) * sizeof r, sizeof r);
      // A row counts as failed if it carries a result code or an error text, even when the code is
      // 0.
      const bool failed = r.nResult != 0 || r.szErrText[0];
      // A box needs row and head to agree. Failures are shown whatever the tips setting, successes
      // only with it on. A failed row under an accepted head gets no box; its trace is the order
      // log written above.
      if (failed && !ok) {
        MessageBox(KrAnswerFailureText(r).c_str(), "提示", MB_ICONERROR);
      } else if (!failed && ok && m_bOrderSuccessTip) {
        CString text;
        text.Format("下单成功,返回合同号[%s]", Field(r.szOrderNo, sizeof r.szOrderNo).c_str());
        MessageBox(text, "提示", MB_OK);
      }
    }
    return;
  }
  // From here on the answer is one to a cancel, function 140201, since the callers pass only
  // 140200, 140201 and the order branch has returned.
  m_nAns0201 = 0;
  const bool cancelRows =
      KR_GetAns(140201, m_nTradeServer, m_pAns0201, m_nAns0201, m_nAns0201Bytes, 0, h.nPackId) == 0 && m_pAns0201 &&
      m_nAns0201 > 0;
  // The same bookkeeping as for orders, on the list of waiting cancels; it must also see an answer
  // without rows.
  const std::vector<CKROptionReqFun0201> lostCancels = m_waitedCancels.Answered(
      h.nPackId, unknown, !ok && !unknown,
      cancelRows ? reinterpret_cast<const CKROptionAnsFun0201*>(m_pAns0201) : nullptr, cancelRows ? m_nAns0201 : 0);
  if (!lostCancels.empty()) {
    // The cancels to look up, named instead of the answer's bare text.
    const std::string text = krquery::UnknownCancelsText(lostCancels);
    KR_AddLogInfo(kModule, 7, "%s", text.c_str());
    MessageBox(text.c_str(), "提示", MB_ICONERROR);
    return;
  }
  if (!cancelRows) {
    m_nAns0201 = 0;
    // A refusal without rows (a lost link, a server-side error): its head's text in the log, and in a box when
    // the tips are on.
    const std::string text = KrCancelRefusalText(h.nResult, Field(h.szResult, sizeof h.szResult), nullptr, 0);
    if (!text.empty()) {
      KR_AddLogInfo(kModule, 7, "%s", text.c_str());
      if (m_bOrderSuccessTip) MessageBox(text.c_str(), "提示", MB_ICONERROR);
    }
    return;
  }
  if (m_nAns0201Bytes < m_nAns0201 * (int)sizeof(CKROptionAnsFun0201))
    m_nAns0201Bytes = m_nAns0201 * (int)sizeof(CKROptionAnsFun0201);
  // Points into the member buffer, which holds m_nAns0201 rows until the next 140201 read.
  const CKROptionAnsFun0201* rows = reinterpret_cast<const CKROptionAnsFun0201*>(m_pAns0201);
  for (const std::string& line : krquery::CancelAnswerLines(rows, m_nAns0201))
    KR_AddLogInfo(kModule, 7, "%s", line.c_str());
  // The cancel tips follow the ladder's tips setting (OrderSuccessTip): with it off the cancel log above is all,
  // a refusal (the order filled or cancelled meanwhile) included; with it on a refusal is told in a box, and
  // each cancel taken too.
  if (!m_bOrderSuccessTip) return;
  // The refusals of all rows are gathered into one text and shown in a single box, while accepted
  // cancels get a box each below.
  const std::string refused = KrCancelRefusalText(h.nResult, Field(h.szResult, sizeof h.szResult), rows, m_nAns0201);
  if (!refused.empty()) MessageBox(refused.c_str(), "提示", MB_ICONERROR);
  for (int i = 0; i < m_nAns0201; ++i) {
    // Refused rows are skipped, as the box above has dealt with them.
    if (rows[i].nResult != 0) continue;
    CString text;
    text.Format("合同号:[%s]撤单指令已发送", Field(rows[i].szText1, sizeof rows[i].szText1).c_str());
    MessageBox(text, "提示", MB_OK);
  }
}
