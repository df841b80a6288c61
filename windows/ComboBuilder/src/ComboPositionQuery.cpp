// The builder's position view. See KrComboPositionQuery.h.
#include "KrComboPositionQuery.h"
#include "ComboHeldServers.h"
#include "ComboViewColumns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAdapterMac.h"
#include "KrComboCancelQuery.h"
#include "KrComboCancelRules.h"
#include "KrOrderRef.h"
#include "KrOrderRowCheck.h"
#include "KrOrderSplitter.h"
#include "KrPath.h"
#include "KrQueryCancelCore.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKept.h"
#include "KrQueryKitCore.h"
#include "KrQueryKitLayers.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "SettingsVault.h"

namespace {

const int kHoldModule = 40009;
// Record size passed to the base view. The column table below addresses fields by byte position
// and length within this row: the last field, at 351 with 8 bytes, ends exactly at 359. A change
// to the struct's layout must be carried into that table.
const int kHoldRow = (int)sizeof(CKROptionAnsFun0302);

// Positions (359-byte rows), three fixed columns.
const krbuilderview::ViewColumn kHoldColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 0, 1},              {"合约编码", 31006, 60, 16, 0, 80, 0, 5},
    {"合约名称", 31006, 100, 40, 0, 140, 0, 5},    {"类别", 31019, 230, 1, 0, 60, 0, 1},
    {"合约性质", 31018, 230, 1, 0, 70, 0, 1},      {"预估行权盈亏", 31004, 351, 8, 2, 140, 0, 2},
    {"成本价", 31009, 319, 8, 4, 80, 0, 3},        {"合约成本", 31004, 327, 8, 2, 80, 2, 0},
    {"参考盈亏", 31004, 343, 8, 2, 80, 0, 2},      {"可用数", 31007, 247, 8, 0, 80, 0, 3},
    {"总持仓", 31007, 255, 8, 0, 80, 0, 3},        {"市值", 31004, 335, 8, 2, 80, 2, 0},
    {"持仓保证金", 31004, 311, 8, 2, 90, 2, 0},    {"现价", 31009, 279, 8, 4, 60, 3, 0},
    {"前持仓", 31007, 231, 8, 0, 80, 0, 3},        {"今开仓", 31007, 287, 8, 0, 80, 0, 3},
    {"今平仓", 31007, 295, 8, 0, 80, 0, 3},
};

// The trade type is tested first, so a row of type 2 reads 卖平 whatever its covered flag; the flag
// only separates 备平 from 买平 for the other types.
const char* CloseWord(const CKROptionReqFun0200& row) {
  if (row.nTradeType == 2) return "卖平";
  return row.cCovered == '1' ? "备平" : "买平";
}

}  // namespace

BEGIN_MESSAGE_MAP(CKR_PositionQuery, CKR_ComboQueryView)
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KR_HOLDPAYOFF, OnPayoffChosen)
  ON_MESSAGE(WM_KRGRID_ROWOPEN, OnRowOpen)
END_MESSAGE_MAP()

CKR_PositionQuery::CKR_PositionQuery()
    : CKR_ComboQueryView({140302, KR_COMBOQ_HOLD_GRID, 4, KR_COMBOQ_HOLD_TIMER, kHoldRow, "CKR_PositionQuery::RefreshGrid",
                          "持仓查询数据准备失败", "请求持仓查询数据失败", "CKR_PositionQuery::OnMsgKRTradeCenter", 1200}),
      m_nSelfCalc(0),
      m_nOptionMarket(-1),
      m_nStockMarket(-1),
      m_nCloseMode(0),
      m_cCloseKind(0),
      m_nCloseMarket(0),
      m_llCloseQuantity(0),
      m_bMacRead(false),
      m_nCounter(0),
      m_nMarketRequests(0),
      m_nRefreshes(0),
      m_pDialog(nullptr) {
  // Stays zeroed until the first close: SendClose fills it once and then sets m_bMacRead.
  std::memset(m_szMac, 0, sizeof m_szMac);
}

CKR_PositionQuery::~CKR_PositionQuery() = default;

void CKR_PositionQuery::SetColumns() {
  ApplyHeads(krbuilderview::HeadsOf(kHoldColumns));
  m_grid.SetFixedColumnCount(3);
}

// Prepares what the first refresh needs. If the config folder can't be found, m_nSelfCalc keeps
// the constructor's 0, which is also the default for a missing key. A market server that isn't
// there yet is no error: the result is 0 either way and OnTimer tries again.
int CKR_PositionQuery::AfterCreate() {
  KR_BindQueryKitLayers();  // the trade sounds read the order-default settings through QueryKit
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0) {
    const std::string ini = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
    m_nSelfCalc = (int)::GetPrivateProfileIntA("SYSTEM", "KRSELFCALC_OPTION", 0, ini.c_str());
  }
  if (GetMarketAccountInfo()) LoadMarketLists();
  return 0;
}

// True when an option market server is known. The ids from before the lookup are kept so that the
// caches are dropped only on a real change: the same id again leaves the lists and snapshots
// alone.
bool CKR_PositionQuery::GetMarketAccountInfo() {
  // Kept while the market data layer knows them; after a switch of site or a new login the code lists are read
  // anew and the held contracts' and underlyings' snapshots asked anew of the new servers (the next refresh).
  const int oldOption = m_nOptionMarket, oldStock = m_nStockMarket;
  if (!krbuilder::HoldMarketServers(m_nOptionMarket, m_nStockMarket, false)) return m_nOptionMarket >= 0;
  if (m_nOptionMarket != oldOption) {
    // Emptying these is what triggers the reload: LoadMarketLists reads only into empty lists, and
    // with m_optionItems empty RefreshGrid finds a different set of contracts and sends its
    // snapshot request to the new server.
    m_codes.clear();
    m_basics.clear();
    m_optionItems.clear();
    m_optionSnaps.clear();
  }
  if (m_nStockMarket != oldStock) {
    // The code and basic lists belong to the option market, so a change of the stock market server
    // leaves them in place.
    m_underItems.clear();
    m_underSnaps.clear();
  }
  return m_nOptionMarket >= 0;
}

// An empty list counts as not read yet. One that is still empty after a read is tried again on the
// next timer tick while the window is visible.
void CKR_PositionQuery::LoadMarketLists() {
  if (m_nOptionMarket < 0) return;
  if (m_codes.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1012, m_codes);
  if (m_basics.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1032, m_basics);
}

void CKR_PositionQuery::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != KR_COMBOQ_HOLD_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A hidden view does no periodic work; OnShowWindow refreshes it as soon as it is shown again.
  if (!IsWindowVisible()) return;
  // The servers are kept while they live; one that has ended is looked up again (and asked again).
  HoldTradeServer();
  // The order matters: this call may clear the lists, LoadMarketLists then fills them from the
  // current server, and RefreshGrid calculates with them.
  GetMarketAccountInfo();
  LoadMarketLists();
  RefreshGrid();
}

void CKR_PositionQuery::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) RefreshGrid();
}

// The KR_COMBOQ_HOLD_ commands are handled here, ahead of the message map; everything else goes on
// to the base view.
LRESULT CKR_PositionQuery::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case KR_COMBOQ_HOLD_REFRESH:
      HoldTradeServer();
      // Passing true sends the snapshot requests again even when the held contracts are unchanged,
      // which the timer's refresh does not do.
      RefreshGrid(true);
      return 1;
    case KR_COMBOQ_HOLD_CLOSE:
      // wParam is a grid row counted with the heading rows; OnMsgMenuPayOff checks its range.
      OnMsgMenuPayOff((int)wParam);
      return 1;
    case KR_COMBOQ_HOLD_CLOSEALL:
      HoldPayOffAllCommand();
      return 1;
    default: break;
  }
  return CKR_ComboQueryView::WindowProc(message, wParam, lParam);
}

// The row comes from the grid's own action row; the message parameters are not used.
LRESULT CKR_PositionQuery::OnRowOpen(WPARAM, LPARAM) {
  OnMsgMenuPayOff(m_grid.GetActionRow());
  return 1;
}

// ---- listing ----------------------------------------------------------------------------------------------

void CKR_PositionQuery::RefreshGrid(bool askAgain) {
  // Cleared first, so without a trade server, or when the read fails, the grid ends up empty
  // instead of showing old positions.
  m_rows.clear();
  if (m_nServerId >= 0) {
    char* rows = nullptr;
    int count = 0;
    if (KR_ZIVeravGetMaintianData(m_nServerId, 140302, rows, count, 0) == 0 && rows && count > 0)
      m_rows.assign(reinterpret_cast<CKROptionAnsFun0302*>(rows), reinterpret_cast<CKROptionAnsFun0302*>(rows) + count);
    // The buffer is ours to free whether or not the read succeeded; the rows were copied into
    // m_rows above, and deleting null does nothing.
    delete[] rows;
  }
  // The market data layer keeps the snapshots once asked: ask again only for another set of contracts.
  std::vector<CKRDCM_struOptionMarketCode> options = krbuilder::HoldOptionItems(m_rows.data(), (int)m_rows.size());
  // A request needs at least one contract and a known server, and then either a forced refresh or
  // a set that differs from the last one requested.
  if (!options.empty() && m_nOptionMarket >= 0 && (askAgain || !krbuilder::SameSnapshotItems(options, m_optionItems))) {
    __KR_ReqHead_Normal head = KrQueryMarketHead(1104, (int)options.size(), (int)sizeof options[0], m_hWnd);
    std::vector<CKRDCM_struOptionMarketCode> body(options);
    if (KR_RADorivuSendReqData(m_nOptionMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()),
                               nullptr, nullptr, nullptr, nullptr) >= 0) {
      ++m_nMarketRequests;
      // Recorded only once the send is accepted. After a failed send the old set stays here, so
      // the next refresh sees a difference and tries again. ReadSnapshots also uses this list as
      // its key.
      m_optionItems = options;
    } else {
      LogFailureLine("CKR_PositionQuery::SubscribeSnapshots", __LINE__, "发送期权行情快照请求失败!", kHoldModule);
    }
  }
  std::vector<CKRDCM_struStockMarketCode> unders = krbuilder::HoldUnderlyingItems(m_rows.data(), (int)m_rows.size());
  // The items are compared as bytes and in order, so the same underlyings in another order count
  // as a new set. The empty test keeps memcmp from being called for two empty lists.
  const bool sameUnders = unders.size() == m_underItems.size() &&
                          (unders.empty() || std::memcmp(unders.data(), m_underItems.data(), unders.size() * sizeof unders[0]) == 0);
  if (!unders.empty() && m_nStockMarket >= 0 && (askAgain || !sameUnders)) {
    __KR_ReqHead_Normal head = KrQueryMarketHead(1101, (int)unders.size(), (int)sizeof unders[0], m_hWnd);
    std::vector<CKRDCM_struStockMarketCode> body(unders);
    if (KR_RADorivuSendReqData(m_nStockMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()),
                               nullptr, nullptr, nullptr, nullptr) >= 0) {
      ++m_nMarketRequests;
      m_underItems = unders;
    } else {
      LogFailureLine("CKR_PositionQuery::SubscribeUnderlyings", __LINE__, "发送现货行情快照请求失败!", kHoldModule);
    }
  }
  // Must follow the requests above, because it reads by the item lists they may just have
  // replaced.
  ReadSnapshots();
  // These sources only borrow the member vectors' memory, so nothing may resize those vectors
  // until the loop over the rows has finished.
  krbuilder::HoldSources src;
  src.underlyings = m_underSnaps.data();
  src.underlyingCount = (int)m_underSnaps.size();
  src.options = m_optionSnaps.data();
  src.optionCount = (int)m_optionSnaps.size();
  src.basics = m_basics.data();
  src.basicCount = (int)m_basics.size();
  src.fees = m_fees.data();
  // m_fees is one flat run of ints, so its size is divided by the ints per record to get back the
  // number of records.
  src.feeCount = (int)(m_fees.size() / krbuilder::kFeeRecordInts);
  src.selfCalc = m_nSelfCalc;
  // Has to run before the rows are handed to the grid, so that the grid gets the calculated
  // figures.
  for (CKROptionAnsFun0302& row : m_rows) krbuilder::CalcHoldProfit(row, src);
  if (m_grid.m_hWnd)
    m_grid.SetGridCtrlData(m_rows.empty() ? nullptr : reinterpret_cast<char*>(m_rows.data()), (int)m_rows.size());
  ++m_nRefreshes;
}

// Reads the kept snapshots for the contracts last requested, then the fee rates. RefreshGrid calls
// it before calculating profits and HoldPayOffAll before pricing its closes. With no server or no
// items the matching snapshot vector is left as it was.
void CKR_PositionQuery::ReadSnapshots() {
  if (m_nOptionMarket >= 0 && !m_optionItems.empty())
    krquery::ReadKeptMarket(m_nOptionMarket, 1104, m_optionSnaps, reinterpret_cast<char*>(m_optionItems.data()),
                            (int)m_optionItems.size());
  if (m_nStockMarket >= 0 && !m_underItems.empty())
    krquery::ReadKeptMarket(m_nStockMarket, 1101, m_underSnaps, reinterpret_cast<char*>(m_underItems.data()),
                            (int)m_underItems.size());
  // Cleared before the read, so a failed read leaves no rates at all rather than those of an
  // earlier pass.
  m_fees.clear();
  void* buffer = nullptr;
  int count = 0;
  if (KR_GetRateParam(buffer, count, 0) == 0 && buffer && count > 0) {
    const int32_t* p = static_cast<const int32_t*>(buffer);
    // count is in records, not ints: 2 records copy 2 * kFeeRecordInts values, which RefreshGrid
    // divides back to 2.
    m_fees.assign(p, p + (size_t)count * krbuilder::kFeeRecordInts);
  }
  // delete[] needs the element type, which the void pointer has lost, hence the cast. It also runs
  // after a failed read, where a null buffer is harmless.
  delete[] static_cast<KR_struRateParam*>(buffer);
}

// ---- closing ------------------------------------------------------------------------------------------------

const CKROptionAnsFun0302* CKR_PositionQuery::FindPosition(const std::string& code, char kind, int market) const {
  // Side and market are part of the key because one contract code can be held on more than one
  // side. The pointer returned leads into m_rows and is dead after the next RefreshGrid, so a
  // caller that goes on working must copy the row.
  for (const CKROptionAnsFun0302& r : m_rows)
    if (r.cPositionSide == kind && r.nMarket == market && krquery::FieldText(r.szContractCode, 16) == code) return &r;
  return nullptr;
}

// Opens the close dialog for one grid row. It sends no order itself: the dialog's choice arrives
// as WM_KR_HOLDPAYOFF, and OnPayoffChosen uses the mode set here to pass it to HoldPayOffSingle.
void CKR_PositionQuery::OnMsgMenuPayOff(int gridRow) {
  m_nCloseMode = 1;
  const int fixed = m_grid.GetFixedRowCount();
  // Beyond the range check, the records must match the rows one to one: with 1 heading row and 6
  // rows in all, the grid must hold 5 records. Otherwise the row number could not be trusted to
  // name its record.
  if (!m_grid.m_hWnd || gridRow < fixed || gridRow >= m_grid.GetRowCount() || m_grid.GetRecordCount() <= 0 ||
      m_grid.GetRecordCount() != m_grid.GetRowCount() - fixed)
    return;
  // Taken by value, since timer refreshes go on while the modal dialog is open and replace the
  // rows.
  const CKROptionAnsFun0302 pos = *reinterpret_cast<const CKROptionAnsFun0302*>(m_grid.GetRecord(gridRow));
  const char kind = pos.cPositionSide;
  if (kind != '0' && kind != '1' && kind != '2') {
    LogFailureLine("CKR_PositionQuery::OnMsgMenuPayOff", __LINE__, "持仓类型非法", kHoldModule);
    return;
  }
  // 0 means that the position's market has no quote market; the dialog is then not opened.
  const int quote = krhold::SnapMarketOf(pos.nMarket);
  if (quote == 0) {
    LogFailureLine("CKR_PositionQuery::OnMsgMenuPayOff", __LINE__, "市场类型转换失败", kHoldModule);
    return;
  }
  const std::string code = krquery::FieldText(pos.szContractCode, 16);
  const std::string name = krquery::FieldText(pos.szContractName, 40);
  if (pos.llAvailable == 0) {
    char text[256];
    std::snprintf(text, sizeof text, "合约编码:%s\n合约名称:%s\n持仓可用数为0,无法进行平仓交易!", code.c_str(), name.c_str());
    MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // Code, side and market are kept as the key by which HoldPayOffSingle finds the position again;
  // a row number could point to another position after a refresh.
  m_closeCode = code;
  m_cCloseKind = kind;
  m_nCloseMarket = pos.nMarket;
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nForm = KR_HOLDPAYOFF_BUILDER;
  dlg.m_nAllMode = 0;
  dlg.m_llQuantity = pos.llAvailable;
  dlg.m_strCode = code.c_str();
  dlg.m_strName = name.c_str();
  // Side '0' gives 2; the other two admitted, '1' and '2', both give 1.
  dlg.m_nSide = kind == '0' ? 2 : 1;
  dlg.m_nMarket = quote;
  dlg.m_hOwnerWnd = m_hWnd;
  // Points to a dialog on the stack, so it is valid only during DoModal and is reset right
  // afterwards.
  m_pDialog = &dlg;
  const INT_PTR r = dlg.DoModal();
  m_pDialog = nullptr;
  // The order's quantity does not depend on this: HoldPayOffSingle takes it from the dialog's pick
  // and overwrites the field.
  if (r == IDOK) m_llCloseQuantity = dlg.m_llEntered;
}

void CKR_PositionQuery::HoldPayOffAllCommand() {
  m_nCloseMode = 2;
  if (m_rows.empty()) return;
  long long sum = 0;
  // The positions as shown now: the question totals them, and the closes are built from exactly these.
  std::vector<CKROptionAnsFun0302> shown;
  // Rows of another side or with nothing available are left out of both total and list: available
  // quantities 3, 0 and 5 give a sum of 8 and two rows.
  for (const CKROptionAnsFun0302& r : m_rows)
    if ((r.cPositionSide == '0' || r.cPositionSide == '1' || r.cPositionSide == '2') && r.llAvailable > 0) {
      sum += r.llAvailable;
      shown.push_back(r);
    }
  if (sum == 0) {
    MessageBox("所有合约持仓可用数量总计为0,无法进行全平交易!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nForm = KR_HOLDPAYOFF_BUILDER;
  dlg.m_nAllMode = 1;
  dlg.m_llQuantity = sum;
  // -1 for side and market, as the dialog stands for many positions and not for one contract.
  dlg.m_nSide = -1;
  dlg.m_nMarket = -1;
  dlg.m_hOwnerWnd = m_hWnd;
  dlg.m_closeRows = shown;
  m_pDialog = &dlg;
  dlg.DoModal();
  m_pDialog = nullptr;
}

// Routes the dialog's choice by the mode set when it was opened; before any close command the mode
// is 0 and the message is answered with 0. Both handlers ignore the values passed on here and
// fetch the full pick themselves.
LRESULT CKR_PositionQuery::OnPayoffChosen(WPARAM wParam, LPARAM lParam) {
  if (m_nCloseMode == 1) {
    HoldPayOffSingle((int)wParam, (long long)(int32_t)lParam);
    return 1;
  }
  if (m_nCloseMode == 2) {
    HoldPayOffAll((int)wParam);
    return 1;
  }
  return 0;
}

void CKR_PositionQuery::HoldPayOffSingle(int, long long) {
  // What the dialog confirmed came with its post: its price type, price and quantity, never the old fields.
  KrHoldPayoffPick pick;
  // A pick made in close-all mode is refused here, just as HoldPayOffAll refuses a single one, so
  // a pick can't be carried out by the wrong handler.
  if (!KR_HoldPayoffTake(m_hWnd, &pick) || pick.allMode || pick.quantity <= 0) return;
  const int priceType = pick.priceType;
  const long long price = pick.price;
  m_llCloseQuantity = pick.quantity;
  // The position the dialog was opened on, looked up again: a refresh may have moved or removed it.
  const CKROptionAnsFun0302* found = FindPosition(m_closeCode, m_cCloseKind, m_nCloseMarket);
  if (!found || found->llAvailable <= 0) {
    const std::string name = found ? krquery::FieldText(found->szContractName, 40) : std::string();
    KR_AddLogInfo(kHoldModule, 5, "合约编码:%s 合约名称:%s 持仓可用数量为0,无法进行平仓交易!", m_closeCode.c_str(),
                  name.c_str());
    return;
  }
  // Copied because SendClose can show message boxes, and a timer refresh running behind one would
  // replace m_rows under the pointer.
  const CKROptionAnsFun0302 pos = *found;
  // The confirmed quantity, at most what is available.
  const long long quantity = std::min<long long>(pos.llAvailable, pick.quantity);
  // Only price type 1 carries the chosen price; the others go out with 0.
  SendClose(pos, priceType, quantity, priceType == 1 ? price : 0, "CKR_PositionQuery::HoldPayOffSingle");
}

void CKR_PositionQuery::HoldPayOffAll(int) {
  KrHoldPayoffPick pick;
  if (!KR_HoldPayoffTake(m_hWnd, &pick) || !pick.allMode) return;
  const int priceType = pick.priceType;
  // The positions the question totalled, as shown then: a refresh since changes nothing that leaves.
  std::vector<CKROptionAnsFun0302> picked;
  for (const CKROptionAnsFun0302& r : pick.rows)
    if ((r.cPositionSide == '0' || r.cPositionSide == '1' || r.cPositionSide == '2') && r.llAvailable > 0)
      picked.push_back(r);
  if (picked.empty()) return;
  // Prices are taken from the snapshots kept at this moment, read once for the whole batch,
  // although the positions are those shown earlier.
  ReadSnapshots();
  std::string unpriced;
  for (const CKROptionAnsFun0302& pos : picked) {
    long long price = 0;
    const std::string code = krquery::FieldText(pos.szContractCode, 16);
    if (priceType == 1) {
      // Only limit closes need a quote price, so this market check and the price lookup are
      // skipped for the other price types.
      if (pos.nMarket != 11 && pos.nMarket != 12) {
        LogFailureLine("CKR_PositionQuery::HoldPayOffAll", __LINE__, "市场类型转换失败", kHoldModule);
        continue;
      }
      price = krbuilder::HoldCloseAllPrice(pos, m_optionSnaps.data(), (int)m_optionSnaps.size());
      if (price <= 0) {
        // Never a limit close at price 0: the row waits for a quote, and the user is told once.
        KR_AddLogInfo(kHoldModule, 5, "合约编码:%s 没有行情价格,未平仓", code.c_str());
        unpriced += (unpriced.empty() ? "" : ",") + code;
        continue;
      }
    }
    // False ends the batch. A row that SendClose merely skipped returns true, so the positions
    // after it still get their turn.
    if (!SendClose(pos, priceType, pos.llAvailable, price, "CKR_PositionQuery::HoldPayOffAll")) break;
  }
  // Shown after the loop, so one box names all unpriced contracts and no question holds up the
  // closes in between.
  if (!unpriced.empty()) {
    const std::string text = "以下合约没有行情价格,未平仓:\n" + unpriced;
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
  }
}

// Builds, splits if needed, and sends the close of one position. The result says whether a batch
// may go on, not whether an order left: true after a send and also after a logged problem with
// this row alone, false when splitting or sending failed.
bool CKR_PositionQuery::SendClose(const CKROptionAnsFun0302& pos, int priceType, long long quantity, long long price,
                                  const char* function) {
  CKROptionReqFun0200 row;
  if (!krbuilder::HoldCloseRow(pos, priceType, quantity, price, row)) {
    LogFailureLine(function, __LINE__, "委托准备数据失败", kHoldModule);
    return true;
  }
  // Comes before the account lookup because it may renew the server that the account index and the
  // request below rely on.
  HoldTradeServer();
  const CKRZIVeravServerAccountInfo* a =
      m_pAccounts && m_nServerIndex >= 0 && m_nServerIndex < m_nAccountCount ? &m_pAccounts[m_nServerIndex] : nullptr;
  // The terminal's address is read at the first close and reused for the later ones.
  if (!m_bMacRead) {
    KR_QueryGetTerminalMac(m_szMac);
    m_bMacRead = true;
  }
  char ref[24] = {};
  KRComBaseTool_MakeOrderRef(m_szMac, &m_nCounter, 2010, ref, (int)sizeof ref);
  if (!a || !a->pLoginRows || a->nLoginCount <= 0 ||
      !krquery::FillOrderAccount(row, a->pLoginRows, a->pHolderRows, a->nHolderCount, ref)) {
    LogFailureLine("CKR_PositionQuery::PrepareData0200Single", __LINE__, "获取股东代码失败!", kHoldModule);
    return true;
  }
  // The code table is searched with the quote market, not the position's own market number.
  // Without a row there, or with an empty trade code, the close is skipped.
  const int quote = krhold::SnapMarketOf(pos.nMarket);
  const CKRDCM_struOptionMarketCode* code =
      krquery::FindOptionCode(m_codes.data(), (int)m_codes.size(), pos.szContractCode, quote);
  if (!code || !code->szTradeCode[0]) {
    char text[96];
    std::snprintf(text, sizeof text, "在期权代码表中找不到合约[%s,%d]", krquery::FieldText(pos.szContractCode, 16).c_str(),
                  quote);
    LogFailureLine(function, __LINE__, text, kHoldModule);
    return true;
  }
  const KRMD_struOptionBasicInfo* basic = krquery::FindBasicInfo(m_basics.data(), (int)m_basics.size(), code->szTradeCode);
  // Second try by contract code when the trade code finds nothing. Missing basic data does not
  // stop the order: the log line then uses 3 decimals and no name, and no maximum applies.
  if (!basic) basic = krquery::FindBasicInfo(m_basics.data(), (int)m_basics.size(), pos.szContractCode);
  const int decimals = basic ? krquery::PriceDecimals(basic) : 3;
  const std::string name = basic ? krquery::FieldText(basic->szContractName, sizeof basic->szContractName) : "";
  // Price types 1 and 9 use the limit order maximum, the others the market order maximum; 0 means
  // no splitting.
  const long long maximum = !basic ? 0 : priceType == 1 || priceType == 9 ? basic->iLimitOrderMaxQty : basic->iMarketOrderMaxQty;
  // Allocated with new[] because SplitEntrust works on the array and its count; every return from
  // here on has to release it.
  CKROptionReqFun0200* rows = new CKROptionReqFun0200[1];
  rows[0] = row;
  int count = 1;
  // Splitting starts only above the maximum: with a maximum of 10, a quantity of 10 goes out whole
  // and 25 is split.
  if (maximum > 0 && row.llQuantity > maximum && SplitEntrust(rows, count, maximum) != 0) {
    delete[] rows;
    MessageBox("拆单失败,禁止委托下单!", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Starting at -1 sends rows refused by the check below down the same failure path as a failed
  // send.
  int r = -1;
  if (KrOptionOrderRowsSendable(rows, count))
    r = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, m_nServerId, reinterpret_cast<char*>(rows), count, nullptr, 0,
                       nullptr, 0);
  if (r <= 0) {
    delete[] rows;
    char text[64];
    std::snprintf(text, sizeof text, "发送委托失败!返回[%d]", r);
    LogFailureLine("CKR_PositionQuery::SendCloseOrders", __LINE__, text, kHoldModule);
    MessageBox("发送委托失败!", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  // A positive result is the request's package number. It is stored with the rows so that
  // OnTradeAnswer can match the answer's nPackId to them.
  m_waiting.Sent(r, rows, count);
  for (int i = 0; i < count; ++i)
    LogOrderLine(CloseWord(rows[i]), (long long)rows[i].llQuantity, rows[i].nPriceType, (long long)rows[i].llPrice,
                 name.c_str(), krquery::FieldText(rows[i].szContractCode, 16).c_str(), decimals, kHoldModule);
  delete[] rows;
  return true;
}

// ---- answers ------------------------------------------------------------------------------------------------

LRESULT CKR_PositionQuery::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  // The answer to a position query only signals that new rows can be read; RefreshGrid fetches
  // them. A failed query leaves the grid as it is.
  if (head.nFunNo == 140302) {
    if (head.nResult == 0) RefreshGrid();
    return 1;
  }
  if (head.nFunNo != 140200) return 1;
  char* rows = nullptr;
  int count = 0;
  const bool read = m_nServerId >= 0 && KR_GetAns(140200, m_nServerId, rows, count, 0, 0, head.nPackId) == 0 && rows && count > 0;
  const CKROptionAnsFun0200* answers = read ? reinterpret_cast<const CKROptionAnsFun0200*>(rows) : nullptr;
  // Close rows whose outcome the transport cannot tell (the rest of the request never came, or the link was
  // lost) are named to the trader, to be looked up in 当日委托.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  // The two flags never hold together: a lost part or link counts as unknown, any other nonzero
  // result as failed. If the answer rows could not be read, null and a count of 0 are passed.
  const std::vector<CKROptionReqFun0200> lost =
      m_waiting.Answered(head.nPackId, unknown, head.nResult != 0 && !unknown, answers, answers ? count : 0);
  if (!lost.empty()) {
    const std::string text = krhold::UnknownOrdersText(lost);
    LogFailureLine("CKR_PositionQuery::OnTradeAnswer", __LINE__, text.c_str(), kHoldModule);
    KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
    // Released before the box, which blocks until the user closes it; the text no longer needs the
    // answer rows.
    delete[] rows;
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
    return 1;
  }
  if (head.nResult != 0) {
    // Answers without an error text are passed over, and with no readable answers only the failure
    // sound remains.
    for (int i = 0; answers && i < count; ++i)
      if (answers[i].szErrText[0])
        KR_AddLogInfo(kHoldModule, 7, "委托失败,合约编码:%s,%s ",
                      krquery::FieldText(answers[i].szContractCode, 16).c_str(),
                      krquery::FieldText(answers[i].szErrText, sizeof answers[i].szErrText).c_str());
    KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
  } else if (answers) {
    // Reached only when the answer rows were read; a zero result without them brings neither a log
    // line nor a sound.
    LogOrderAnswers(count, answers, kHoldModule);
    KR_QueryPlayTradeSound(krquery::kSoundOrderSent);
  }
  delete[] rows;
  return 1;
}
