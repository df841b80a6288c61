// The builder's cancellable-order view and its bar. See KrComboCancelQuery.h.
#include "KrComboCancelQuery.h"
#include "ComboHeldServers.h"
#include "ComboViewColumns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAdapterMac.h"
#include "KrCancelRefusals.h"
#include "KrComboCancelRules.h"
#include "KrDialogExt.h"
#include "KrHeads.h"
#include "KrOrderRef.h"
#include "KrOrderRowCheck.h"
#include "KrQueryCancelCore.h"
#include "KrQueryKept.h"
#include "KrQueryKitCore.h"
#include "KrQueryKitLayers.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "TradeRecOptionQuery.h"
#include "KrErrorLog.h"

namespace {

// Passed by the view's own log calls below. LogOrderLine, LogOrderAnswers and LogFailureLine take
// the module as a parameter instead, so other callers can log under their own number.
const int kCancelModule = 40009;
// One size serves two row types: the listed orders (140304) and the day's orders (140303), which
// ReorderPass counts with it and then reads as CKROptionAnsFun0303. Both structs must keep the
// same size, or the day's rows would be cut at the wrong places.
const int kOrderRow = (int)sizeof(CKROptionAnsFun0304);
const int kFillRow = (int)sizeof(CKROptionAnsFun0306);
const int kBarHeight = 30;

// Cancellable orders (464-byte rows), five fixed columns; column 0 is the cancel button.
const krbuilderview::ViewColumn kCancelColumns[] = {
    {"", 31010, 0, 0, 0, 30, 0, 5},           {"时间", 31001, 348, 4, 0, 70, 0, 1},
    {"类别", 31024, 334, 4, 0, 60, 0, 1},      {"合约编码", 31006, 92, 16, 0, 80, 0, 5},
    {"合约名称", 31006, 132, 40, 0, 140, 0, 5}, {"委托数量", 31007, 352, 8, 0, 80, 0, 3},
    {"成交数量", 31007, 368, 8, 0, 80, 0, 3},   {"委托价格", 31009, 360, 8, 4, 70, 31025, 3},
    {"成交均价", 31009, 376, 8, 4, 70, 0, 3},   {"合同号", 31006, 260, 24, 0, 70, 0, 5},
    {"标的代码", 31006, 172, 24, 0, 80, 0, 5},  {"备注", 31006, 400, 64, 0, 80, 0, 5},
    {"序号", 31000, 0, 0, 0, 45, 0, 1},
};

}  // namespace

// ---- the bar --------------------------------------------------------------------------------------------

void CKR_ComboCancelBar::KindPicked(int item) {
  // StripKindChanged updates m_price and reports through the two out values: market says whether
  // the picked item is a market kind, select which choice to show. A non-market kind takes the
  // ordinary choice list; a market kind gets the shorter list built below.
  bool market = false;
  int select = 0;
  krquery::StripKindChanged(m_price, item, market, select);
  if (!market) {
    FillChoices(false, select);
    return;
  }
  // The builder's market kinds: FAK and FOK, no GFD.
  m_choice.ResetContent();
  // Keeps the strip's own order and captions and filters by code, so a market choice added to the
  // strip with another code does not show up here.
  for (const krquery::StripItem& c : krquery::StripMarketChoices())
    if (c.code == 4 || c.code == 6) m_choice.AddString(c.caption);
  // The selection is set by position and the price type by value, so the two agree as long as code
  // 4 comes before code 6 in the strip's list.
  m_choice.SetCurSel(0);
  m_price.priceType = 4;
}

// ---- log writers ----------------------------------------------------------------------------------------

void LogOrderLine(const char* direction, long long quantity, int priceType, long long price, const char* name,
                  const char* code, int decimals, int module) {
  // An empty text from OrderLineText means there is nothing to log, and no line is written.
  const std::string line = krquery::OrderLineText(direction, code, name, quantity, priceType, price, decimals,
                                                  krquery::kCloseOrderSet);
  if (!line.empty()) KR_AddLogInfo(module, 2, "%s", line.c_str());
}

void LogOrderAnswers(int count, const CKROptionAnsFun0200* rows, int module) {
  for (const std::string& line : krquery::EntrustAnswerLines(rows, count)) KR_AddLogInfo(module, 7, "%s", line.c_str());
}

// The function name is plain text chosen by the caller, not taken from the compiler, and it may
// differ from the method that logs: SendCancels reports a failed row as PrepareData0201.
void LogFailureLine(const char* function, int line, const char* text, int module) {
  KR_AddErrorLog(module, 6, function, line, text);
}

void LogCancelAnswers(int count, const CKROptionAnsFun0201* rows) {
  for (const std::string& line : krquery::CancelAnswerLines(rows, count)) KR_AddLogInfo(kCancelModule, 7, "%s", line.c_str());
}

// ---- the view -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_CancelQuery, CKR_ComboQueryView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KR_CANCELALL, OnBarCancelAll)
  ON_MESSAGE(WM_KR_CHASEALL, OnBarChaseAll)
  ON_MESSAGE(WM_KRGRID_ROWCLICK, OnRowClick)
END_MESSAGE_MAP()

CKR_CancelQuery::CKR_CancelQuery()
    : CKR_ComboQueryView({140304, KR_COMBOQ_CANCEL_GRID, 1, KR_COMBOQ_CANCEL_SETUP_TIMER, kOrderRow,
                          "CKR_CancelQuery::ReqCancelData", "撤单查询数据准备失败", "请求撤单查询数据失败",
                          "CKR_CancelQuery::OnMsgKRTradeCenter"}),
      m_nOptionMarket(-1),
      m_nStockMarket(-1),
      m_nPriceType(1),
      m_nChoice(1002),
      m_bMacRead(false),
      m_nCounter(0),
      m_bBusy(false),
      m_nSnapshotRequests(0),
      m_nListAnswers(0) {
  // Stays zeroed until the first re-order that has rows to send; ReorderPass then fills it once
  // and sets m_bMacRead.
  std::memset(m_szMac, 0, sizeof m_szMac);
}

// The handle is tested because the bar exists only if OnCreate got as far as CreateStrip, and it
// is null again once its window has been destroyed.
CKR_CancelQuery::~CKR_CancelQuery() {
  if (m_bar.m_hWnd) m_bar.DestroyWindow();
}

// Returning -1 makes Windows abandon the window, so a failed base view or bar leaves no half-built
// view. A missing market server is no failure: the setup timer looks for it again later.
int CKR_CancelQuery::OnCreate(LPCREATESTRUCTA cs) {
  KR_BindQueryKitLayers();  // the trade sounds read the order-default settings through QueryKit
  if (CKR_ComboQueryView::OnCreate(cs) == -1) return -1;
  if (!m_bar.CreateStrip(this)) return -1;
  m_bar.ShowWindow(SW_SHOW);
  if (GetMarketAccountInfo()) LoadMarketLists();
  // Drives the chases: cancelled orders waiting in m_pending are tried again every 1.2 seconds
  // until PlanReorders takes them out.
  SetTimer(KR_COMBOQ_CANCEL_REORDER_TIMER, 1200, nullptr);
  CRect rc;
  GetClientRect(&rc);
  // Lays out the bar now, since it was created after the base class had finished its own creation.
  OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  return 0;
}

// Column positions here are indexes into kCancelColumns: 0 is the button cell, the first five
// (button, time, kind, contract code and name) stay fixed, and the sort column 1 is the time.
void CKR_CancelQuery::SetColumns() {
  ApplyHeads(krbuilderview::HeadsOf(kCancelColumns));
  m_grid.SetColumnType(0, RUNTIME_CLASS(CKRCancelGridCell));
  m_grid.SetFixedColumnCount(5);
  m_grid.SetSortColumn(1);
}

// The bar keeps its height at the bottom and the grid takes the rest: with cy = 400 the grid gets
// 370 and the bar starts at y = 370. With cy = 20 the grid height is held at 0 rather than going
// to -10. The handles are tested because a size message can arrive before the children exist.
void CKR_CancelQuery::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  const int gridHeight = std::max(0, cy - kBarHeight);
  if (m_grid.m_hWnd) m_grid.MoveWindow(0, 0, cx, gridHeight);
  if (m_bar.m_hWnd) m_bar.MoveWindow(0, gridHeight, cx, kBarHeight);
}

bool CKR_CancelQuery::GetMarketAccountInfo() {
  // Kept while the market data layer knows them; after a switch of site or a new login the code lists and the
  // listed contracts' snapshots are read and asked anew from the new option server.
  const int oldOption = m_nOptionMarket;
  // HoldMarketServers may write a new id into m_nOptionMarket, so the old one is saved first and
  // compared. Lists read from the earlier server are dropped only on a real change.
  if (krbuilder::HoldMarketServers(m_nOptionMarket, m_nStockMarket, false) && m_nOptionMarket != oldOption) {
    m_codes.clear();
    m_basics.clear();
    // Must be emptied before the call below: SubscribeSnapshots skips a set equal to m_items, and
    // the same contracts would then not be asked of the new server.
    m_items.clear();
    if (m_pRows && m_grid.m_hWnd)
      SubscribeSnapshots(reinterpret_cast<const CKROptionAnsFun0304*>(m_pRows), m_grid.GetRecordCount());
  }
  // Tells whether an option server is held, not whether it changed.
  return m_nOptionMarket >= 0;
}

// Reads a list only while it is empty, so the setup timer and each re-order pass can call this
// freely. A list that came back empty is tried again at the next call, and GetMarketAccountInfo
// forces a fresh read by clearing both.
void CKR_CancelQuery::LoadMarketLists() {
  if (m_nOptionMarket < 0) return;
  if (m_codes.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1012, m_codes);
  if (m_basics.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1032, m_basics);
}

void CKR_CancelQuery::OnTimer(UINT_PTR nIDEvent) {
  // Handled before the visibility test further down, so a chase goes on while the view is hidden.
  if (nIDEvent == KR_COMBOQ_CANCEL_REORDER_TIMER) {
    if (!m_pending.empty()) ReorderPass();
    return;
  }
  if (nIDEvent != KR_COMBOQ_CANCEL_SETUP_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // The periodic look-up of servers and lists is left out while nobody sees the view; the next
  // tick after it is shown catches up.
  if (!IsWindowVisible()) return;
  // The servers are kept while they live; one that has ended is looked up again (and asked again).
  HoldTradeServer();
  GetMarketAccountInfo();
  LoadMarketLists();
}

// The command messages are taken here, ahead of the message map; the rest goes to the base class,
// which still reaches the ON_MESSAGE handlers above.
LRESULT CKR_CancelQuery::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case KR_COMBOQ_CANCEL_REFRESH:
      if (!HoldTradeServer()) ReqCancelData();
      return 0;
    case KR_COMBOQ_CANCEL_ONE: Command(false, false); return 0;
    case KR_COMBOQ_CANCEL_ALL: Command(true, false); return 0;
    case KR_COMBOQ_CHASE_ONE: Command(false, true); return 0;
    case KR_COMBOQ_CHASE_ALL: Command(true, true); return 0;
    default: break;
  }
  return CKR_ComboQueryView::WindowProc(message, wParam, lParam);
}

LRESULT CKR_CancelQuery::OnBarCancelAll(WPARAM, LPARAM) {
  Command(true, false);
  return 0;
}
LRESULT CKR_CancelQuery::OnBarChaseAll(WPARAM, LPARAM) {
  Command(true, true);
  return 0;
}
// A click cancels without re-ordering. The message's parameters are ignored: SingleCancelEntrust
// asks the grid for its action row, so the grid must have set that row before sending this
// message.
LRESULT CKR_CancelQuery::OnRowClick(WPARAM, LPARAM) {
  Command(false, false);
  return 0;
}

// Run before a command does anything. Having no trade server returns false silently, while an
// unreadable state or an unlinked server is told to the user in a box.
bool CKR_CancelQuery::ConnectionReady() {
  HoldTradeServer();
  if (m_nServerId < 0) return false;
  int state = 0;
  if (KR_ZIVeravGetServerState(m_nServerId, state) == -1) {
    MessageBox("获取交易服务器连接状态失败,不允许进行任何交易相关操作!\n请确认网络是否连接", "提示",
               MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!krquery::ServerLinked(state)) {
    MessageBox("尚未连接交易服务器,不允许进行任何交易相关操作!", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

void CKR_CancelQuery::Command(bool all, bool reorder) {
  krquery::BusyScope busy(m_bBusy);  // a box pumps messages: a second command waits for none
  if (!busy.Entered()) return;
  if (!ConnectionReady()) return;
  // The bar's price settings are copied now because the re-order may be made many timer ticks
  // later, when the bar can show something else. One pair serves the whole waiting set, so a later
  // chase also sets the price for orders still waiting. A plain cancel leaves the pair alone.
  if (reorder) {
    m_nPriceType = m_bar.PriceType();
    m_nChoice = m_bar.PriceChoice();
  }
  if (all)
    AllCancelEntrust(reorder);
  else
    SingleCancelEntrust(reorder);
  // Tries at once instead of waiting for the next timer tick; orders whose cancel is not yet
  // settled stay in m_pending for later passes.
  if (reorder && !m_pending.empty()) ReorderPass();
}

void CKR_CancelQuery::SingleCancelEntrust(bool reorder) {
  if (m_nServerId < 0 || !m_grid.m_hWnd) return;
  // The action row counts the heading rows too: with 1 fixed row and 5 orders, GetRowCount is 6
  // and the valid rows are 1 to 5.
  const int row = m_grid.GetActionRow();
  const int fixed = m_grid.GetFixedRowCount();
  if (row < fixed || row >= m_grid.GetRowCount()) return;
  // Rows and records must pair one to one; otherwise the record fetched might not be the order
  // shown on that row, and nothing is cancelled.
  if (m_grid.GetRecordCount() != m_grid.GetRowCount() - fixed) return;
  const CKROptionAnsFun0304* order = reinterpret_cast<const CKROptionAnsFun0304*>(m_grid.GetRecord(row));
  if (!order) return;
  const CKROptionAnsFun0304 copy = *order;  // the grid may take new rows while the box is up
  const std::string name = krquery::FieldText(copy.szContractName, sizeof copy.szContractName);
  const std::string text =
      "合约名称:" + name + (reorder ? ",确定进行撤单重下操作?" : ",确定进行撤单操作?");
  if (MessageBox(text.c_str(), "提示", MB_OKCANCEL) != IDOK) return;
  // The pointer to the local copy is good for this call, since SendCancels builds its own request
  // rows and keeps no pointer.
  const std::vector<std::string> sent = SendCancels({&copy});
  // Only numbers that really went out start to wait for a re-order; a number already waiting keeps
  // its entry.
  if (reorder)
    for (const std::string& no : sent) m_pending.emplace(no, false);
}

void CKR_CancelQuery::AllCancelEntrust(bool reorder) {
  if (m_nServerId < 0 || !m_grid.m_hWnd) return;
  char* rows = nullptr;
  int count = 0;
  // Gives a pointer to the grid's own rows, which is why they are copied below before any box is
  // shown and are not freed here.
  m_grid.GetGridData(rows, count);
  if (!rows || count <= 0) {
    MessageBox(reorder ? "没有可撤单数据,无法进行全追操作!" : "没有可撤单数据,无法进行全撤操作!", "提示",
               MB_OK | MB_ICONWARNING);
    return;
  }
  // The rows are taken once, as listed, before the question, which names their count: an order the grid takes
  // in while the question is open (one placed in another window) is neither cancelled nor chased.
  const std::vector<CKROptionAnsFun0304> copy(reinterpret_cast<const CKROptionAnsFun0304*>(rows),
                                              reinterpret_cast<const CKROptionAnsFun0304*>(rows) + count);
  char head[64];
  std::snprintf(head, sizeof head, "共%d笔可撤单,", count);
  const std::string question =
      std::string(head) + (reorder ? "确定对所有可撤单进行撤单重下操作?" : "确定对所有可撤单进行撤单操作?");
  if (MessageBox(question.c_str(), "提示", MB_OKCANCEL) != IDOK) return;
  // These point into copy, which must not grow or shrink until SendCancels returns.
  std::vector<const CKROptionAnsFun0304*> orders;
  for (const CKROptionAnsFun0304& o : copy) orders.push_back(&o);
  const std::vector<std::string> sent = SendCancels(orders);
  if (reorder)
    for (const std::string& no : sent) m_pending.emplace(no, false);
}

// Turns the orders into one cancel request and returns the contract numbers it carried, so that a
// chase waits for exactly those. The result is empty when no row could be built or the send
// failed; the user has then been told already.
std::vector<std::string> CKR_CancelQuery::SendCancels(const std::vector<const CKROptionAnsFun0304*>& orders) {
  std::vector<std::string> sent;
  // Null when the index lies outside the account table. No row is built then, and the call ends in
  // the failure box for empty rows.
  const CKRZIVeravServerAccountInfo* a =
      m_pAccounts && m_nServerIndex >= 0 && m_nServerIndex < m_nAccountCount ? &m_pAccounts[m_nServerIndex] : nullptr;
  std::vector<CKROptionReqFun0201> rows;
  std::string missing;
  if (a && a->pLoginRows && a->nLoginCount > 0 && a->pHolderRows && a->nHolderCount > 0) {
    for (const CKROptionAnsFun0304* o : orders) {
      CKROptionReqFun0201 row;
      std::memset(&row, 0, sizeof row);
      if (krquery::MakeCancelRow(*o, a->pLoginRows, a->pHolderRows, a->nHolderCount, row)) {
        rows.push_back(row);
        continue;
      }
      // An order of a market the account holds no shareholder code of is left out (a row of the account
      // block alone would reach the server as a cancel of nothing).
      LogFailureLine("CKR_CancelQuery::PrepareData0201", __LINE__, "获取股东代码失败!", kCancelModule);
      missing += (missing.empty() ? "" : ",") + krquery::FieldText(o->szOrderNo, sizeof o->szOrderNo);
    }
  }
  // Reached when no order gave a row, whatever the cause. The count of orders picks the name in
  // the log, so cancelling a list of one order is logged under the single command.
  if (rows.empty()) {
    LogFailureLine(orders.size() == 1 ? "CKR_CancelQuery::SingleCancelEntrust" : "CKR_CancelQuery::AllCancelEntrust",
                   __LINE__, "撤单数据准备失败!", kCancelModule);
    MessageBox("撤单数据准备失败!", "提示", MB_OK | MB_ICONWARNING);
    return sent;
  }
  const int r = KR_SendRequest(m_hWnd, 140201, WM_KR_TRADEANSWER, m_nServerId, reinterpret_cast<char*>(rows.data()),
                               (int)rows.size(), nullptr, 0, nullptr, 0);
  if (r <= 0) {
    char text[64];
    std::snprintf(text, sizeof text, "撤单指令发送失败!返回[%d]", r);
    LogFailureLine(orders.size() == 1 ? "CKR_CancelQuery::SingleCancelEntrust" : "CKR_CancelQuery::AllCancelEntrust",
                   __LINE__, text, kCancelModule);
    MessageBox("撤单指令发送失败!", "提示", MB_OK | MB_ICONWARNING);
    return sent;
  }
  // A positive return is the request's number, which the answer brings back as nPackId. The rows
  // are noted before the box below can open: a box pumps messages, and the answer may arrive while
  // it is up.
  m_waited.Sent(r, rows);
  for (const CKROptionReqFun0201& row : rows) {
    sent.push_back(krquery::FieldText(row.szOrderNo, sizeof row.szOrderNo));
    // The number is already in sent, so the tests from here on decide only about the log line.
    // Without the lists, or for a market other than 11 and 12, the cancel is sent but not logged
    // here.
    if (m_codes.empty() || m_basics.empty() || (row.nMarket != 11 && row.nMarket != 12)) continue;
    const CKRDCM_struOptionMarketCode* code = krquery::FindOptionCode(
        m_codes.data(), (int)m_codes.size(), row.szContractCode, krquery::MarketOfExchange(row.nMarket));
    if (!code || !code->szTradeCode[0]) continue;
    const KRMD_struOptionBasicInfo* basic = krquery::FindBasicInfo(m_basics.data(), (int)m_basics.size(), code->szTradeCode);
    // The basic list is searched by the trade code first and by the contract code second. If both
    // fail, basic stays null and PriceDecimals is given that.
    if (!basic) basic = krquery::FindBasicInfo(m_basics.data(), (int)m_basics.size(), row.szContractCode);
    KR_AddLogInfo(kCancelModule, 2, "%s", krquery::CancelLogLine(row, krquery::PriceDecimals(basic)).c_str());
  }
  // The partial case: some orders went out, and those left out are named together, for example
  // "A1,A2".
  if (!missing.empty()) {
    const std::string text = "以下委托找不到该市场的股东代码,未撤单:\n合同号 " + missing;
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
  }
  return sent;
}

// ---- snapshots ------------------------------------------------------------------------------------------

void CKR_CancelQuery::SubscribeSnapshots(const CKROptionAnsFun0304* rows, int count) {
  // Asks the option server for snapshots of the contracts in the list, which ReadSnapshot later
  // reads back to price a re-order.
  if (m_nOptionMarket < 0 || !rows || count <= 0) return;
  std::vector<CKRDCM_struOptionMarketCode> items = krbuilder::SnapshotItems(rows, count);
  if (krbuilder::SameSnapshotItems(items, m_items)) return;  // the same contracts: QuoteStore keeps them
  __KR_ReqHead_Normal head = KrQueryMarketHead(1104, (int)items.size(), (int)sizeof items[0], m_hWnd);
  // The request call takes a writable buffer, so it gets a copy and items stays as built for the
  // comparison next time.
  std::vector<CKRDCM_struOptionMarketCode> body(items);
  if (KR_RADorivuSendReqData(m_nOptionMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()),
                             nullptr, nullptr, nullptr, nullptr) < 0)
    return;  // asked again at the next answer
  ++m_nSnapshotRequests;
  // Replaced only after a successful request. After a failure the old set remains, so the next
  // list answer sees a difference and asks again.
  m_items.swap(items);
}

bool CKR_CancelQuery::ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap) {
  // Reads the kept snapshot for one contract. snap is written only when true is returned.
  if (m_nOptionMarket < 0) return false;
  std::vector<KRMD_struOptionSnapshot> rows;
  CKRDCM_struOptionMarketCode k = key;
  krquery::ReadKeptMarket(m_nOptionMarket, 1104, rows, reinterpret_cast<char*>(&k), 1);
  // The rows returned are checked against the key rather than taken on trust: an empty code,
  // another exchange or another contract is passed over.
  for (const KRMD_struOptionSnapshot& s : rows)
    if (s.szCode[0] && s.nExchange == key.nMarket && std::strncmp(s.szCode, key.szOptionCode, sizeof s.szCode) == 0) {
      snap = s;
      return true;
    }
  return false;
}

// ---- re-orders ------------------------------------------------------------------------------------------

void CKR_CancelQuery::ReadKept(int funNo, int rowSize, std::vector<char>& out) {
  // Cleared first so that a missing server or a failed read leaves an empty list instead of the
  // rows of the previous pass.
  out.clear();
  if (m_nServerId < 0) return;
  char* rows = nullptr;
  int count = 0, bytes = 0;
  // Copies count * rowSize bytes, so the caller must pass the row size that belongs to funNo;
  // bytes is not consulted.
  if (KR_ZIVeravGetMaintianData(m_nServerId, funNo, rows, count, bytes) == 0 && rows && count > 0)
    out.assign(rows, rows + (size_t)count * rowSize);
  // The buffer is the caller's to free, on failure too; deleting a null pointer does nothing.
  delete[] rows;
}

// One attempt at the waiting re-orders: refresh the day's orders and fills, let PlanReorders
// decide which numbers are ready, complete the account fields, then send the ready rows as one
// request. Numbers that are not ready stay in m_pending for the next tick.
void CKR_CancelQuery::ReorderPass() {
  if (m_pending.empty()) return;
  HoldTradeServer();
  if (m_nServerId < 0) return;
  ReadKept(140303, kOrderRow, m_dayOrders);
  ReadKept(140306, kFillRow, m_dayFills);
  LoadMarketLists();
  krquery::ReorderSource src;
  // src only borrows these buffers, so m_dayFills, m_dayOrders, m_codes and m_basics must not
  // change before PlanReorders returns.
  src.fills = reinterpret_cast<const CKROptionAnsFun0306*>(m_dayFills.data());
  src.fillCount = (int)(m_dayFills.size() / kFillRow);
  src.orders = reinterpret_cast<const CKROptionAnsFun0303*>(m_dayOrders.data());
  // Whole rows were copied, so the division is exact: 3 orders of 464 bytes are 1392 bytes, and
  // 1392 / 464 = 3.
  src.orderCount = (int)(m_dayOrders.size() / kOrderRow);
  src.codes = m_codes.data();
  src.codeCount = (int)m_codes.size();
  src.basics = m_basics.data();
  src.basicCount = (int)m_basics.size();
  src.priceType = m_nPriceType;
  src.choice = m_nChoice;
  src.cancelFillKinds = "12";
  src.ordersAfterFills = true;
  src.priceWithoutWaiting = true;
  src.snapshot = [this](const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap) {
    return ReadSnapshot(key, snap);
  };
  // Changes m_pending as well as returning a plan: numbers it has ordered or dropped leave the set
  // here, before anything is sent.
  const krquery::ReorderPlan plan = krquery::PlanReorders(m_pending, src);
  // A dropped order will not be tried again, so each one gets an information line. The three
  // reasons tested here add an error line with the cause.
  for (const krquery::ReorderDropped& d : plan.dropped) {
    if (d.reason == krquery::kDropNoPrice)
      LogFailureLine("CKR_CancelQuery::ReEntrustFindInEntrust", __LINE__, "追单价格为0", kCancelModule);
    if (d.reason == krquery::kDropNoMarket)
      LogFailureLine("CKR_CancelQuery::ReEntrustFindInEntrust", __LINE__, "交易市场类型转行情市场类型失败",
                     kCancelModule);
    if (d.reason == krquery::kDropNoCode) {
      char text[96];
      std::snprintf(text, sizeof text, "在期权代码表中找不到[%s,%d]", d.code.c_str(), d.market);
      LogFailureLine("CKR_CancelQuery::ReEntrustFindInEntrust", __LINE__, text, kCancelModule);
    }
    KR_AddLogInfo(kCancelModule, 5, "%s", krquery::ReorderDropLine(d).c_str());
  }
  if (plan.rows.empty()) return;

  const CKRZIVeravServerAccountInfo* a =
      m_pAccounts && m_nServerIndex >= 0 && m_nServerIndex < m_nAccountCount ? &m_pAccounts[m_nServerIndex] : nullptr;
  // Put off until a re-order really has to be made, then kept for the life of the view.
  if (!m_bMacRead) {
    KRComBaseTool_GetAdapterMacRule(nullptr, KR_ADAPTER_FALLBACK_FIRST, m_szMac, (int)sizeof m_szMac);
    m_bMacRead = true;
  }
  std::vector<CKROptionReqFun0200> rows;
  std::vector<const krquery::ReorderRow*> made;
  for (const krquery::ReorderRow& r : plan.rows) {
    CKROptionReqFun0200 row = r.row;
    char ref[24] = {};
    // Each row gets its own reference. The counter is a member, so it runs on from one pass to the
    // next.
    KRComBaseTool_MakeOrderRef(m_szMac, &m_nCounter, 2010, ref, (int)sizeof ref);
    if (!a || !a->pLoginRows || a->nLoginCount <= 0 ||
        !krquery::FillOrderAccount(row, a->pLoginRows, a->pHolderRows, a->nHolderCount, ref)) {
      LogFailureLine("CKR_CancelQuery::PrepareData0200Single", __LINE__, "获取股东代码失败!", kCancelModule);
      continue;
    }
    rows.push_back(row);
    // Filled together with rows, so made[i] describes rows[i] even when an earlier row was
    // skipped. With three planned rows and the second refused, rows[1] and made[1] both belong to
    // the third. The pointers lead into plan.rows, which stays unchanged.
    made.push_back(&r);
  }
  if (rows.empty()) return;
  // Starts as a failure, so a batch that KrOptionOrderRowsSendable turns down takes the same path
  // as a failed send. One refused row holds back the whole batch.
  int r = -1;
  if (KrOptionOrderRowsSendable(rows.data(), (int)rows.size()))
    r = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, m_nServerId, reinterpret_cast<char*>(rows.data()),
                       (int)rows.size(), nullptr, 0, nullptr, 0);
  if (r <= 0) {
    // The contract numbers have left the waiting set already: nothing is ordered twice.
    char text[64];
    std::snprintf(text, sizeof text, "发送委托失败!返回[%d]", r);
    LogFailureLine("CKR_CancelQuery::ReEntrustFindInEntrust", __LINE__, text, kCancelModule);
    MessageBox("发送委托失败!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // Noted under the request number so that TakeReorderAnswer can tell which re-orders are still
  // open.
  m_reorders.Sent(r, rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    const CKROptionReqFun0200& row = rows[i];
    if (row.nMarket != 11 && row.nMarket != 12) continue;
    const std::string code = krquery::FieldText(row.szContractCode, sizeof row.szContractCode);
    LogOrderLine(krquery::DirectionText(row.nTradeType, row.cOpenClose, row.cCovered), (long long)row.llQuantity,
                 row.nPriceType, (long long)row.llPrice, made[i]->name.c_str(), code.c_str(), made[i]->decimals,
                 kCancelModule);
  }
}

// ---- answers --------------------------------------------------------------------------------------------

void CKR_CancelQuery::PlayAnswerSound(bool ok) {
  KR_QueryPlayTradeSound(ok ? krquery::kSoundOrderSent : krquery::kSoundOrderFailed);
}

// Sorts the trade answers by function number: the order list goes to the base class, cancels
// (140201) and re-orders (140200) are fetched, logged and settled here, and other numbers are
// ignored.
LRESULT CKR_CancelQuery::OnTradeAnswer(WPARAM wParam, LPARAM lParam) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  if (head.nFunNo == 140304) {
    // The base class goes first because it puts the new rows into m_pRows and the grid, which the
    // snapshot request then reads.
    const LRESULT r = OnMsgKRTradeCenter(wParam, lParam);
    if (head.nResult == 0) {
      ++m_nListAnswers;
      SubscribeSnapshots(reinterpret_cast<const CKROptionAnsFun0304*>(m_pRows), m_grid.GetRecordCount());
    }
    return r;
  }
  if (head.nFunNo != 140200 && head.nFunNo != 140201) return 1;
  if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
    // The transport's answer for the rows whose outcome is unknown: no rows to fetch.
    if (head.nFunNo == 140201)
      TakeCancelAnswer(head, nullptr, 0);
    else
      TakeReorderAnswer(head, nullptr, 0);
    PlayAnswerSound(false);
    return 1;
  }
  std::string refused;
  if (m_nServerId >= 0) {
    // The row type depends on the function, and this size must match it because the bytes are
    // copied by it below.
    const int rowSize = head.nFunNo == 140200 ? (int)sizeof(CKROptionAnsFun0200) : (int)sizeof(CKROptionAnsFun0201);
    char* rows = nullptr;
    int count = 0, bytes = 0;
    // A successful call without rows counts as not fetched, so the waiting request is still
    // settled from the head alone.
    const bool fetched = KR_GetAns(head.nFunNo, m_nServerId, rows, count, bytes, 0, head.nPackId) == 0 && rows && count > 0;
    if (!fetched && head.nFunNo == 140201) TakeCancelAnswer(head, nullptr, 0);  // a failure without rows: one row
    // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text, once the
    // answer is taken.
    if (head.nFunNo == 140201)
      refused = KrCancelRefusalText(head.nResult, std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)),
                                    fetched ? reinterpret_cast<const CKROptionAnsFun0201*>(rows) : nullptr,
                                    fetched ? count : 0);
    if (!fetched && head.nFunNo == 140200) TakeReorderAnswer(head, nullptr, 0);
    if (fetched) {
      // From here the rows are read from this copy, while the fetched buffer is released once at
      // the end for both kinds.
      m_answer.assign(rows, rows + (size_t)count * rowSize);
      if (head.nFunNo == 140200) {
        LogOrderAnswers(count, reinterpret_cast<const CKROptionAnsFun0200*>(m_answer.data()), kCancelModule);
        TakeReorderAnswer(head, reinterpret_cast<const CKROptionAnsFun0200*>(m_answer.data()), count);
      } else {
        LogCancelAnswers(count, reinterpret_cast<const CKROptionAnsFun0201*>(m_answer.data()));
        TakeCancelAnswer(head, reinterpret_cast<const CKROptionAnsFun0201*>(m_answer.data()), count);
      }
    }
    delete[] rows;
  }
  // Goes by the head's result alone; a refusal inside a single row does not change the sound.
  PlayAnswerSound(head.nResult == 0);
  // Shown last: the box pumps messages, and by now the buffer is freed and the waiting set is up
  // to date. The text is a string of its own and does not depend on the freed rows.
  if (!refused.empty()) MessageBox(refused.c_str(), "提示", MB_OK | MB_ICONWARNING);
  return 1;
}

void CKR_CancelQuery::TakeCancelAnswer(const __KR_AnsHead_Normal& head, const CKROptionAnsFun0201* rows, int count) {
  // A failure without rows answers one row (a refusal of the whole request comes once for each); the
  // transport's answer for rows whose outcome is unknown names every cancel still waited for, to be looked up
  // in the day's orders.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  // The two flags are opposites: an unknown outcome closes the request's open cancels, otherwise
  // the rows or the single failure are counted off. What comes back are the cancels whose outcome
  // will not be learned, and an empty result needs no box.
  const std::vector<CKROptionReqFun0201> lost = m_waited.Answered(head.nPackId, unknown, !unknown, rows, count);
  if (lost.empty()) return;
  const std::string text = krquery::UnknownCancelsText(lost);
  LogFailureLine("CKR_CancelQuery::OnTradeAnswer", __LINE__, text.c_str(), kCancelModule);
  MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
}

void CKR_CancelQuery::TakeReorderAnswer(const __KR_AnsHead_Normal& head, const CKROptionAnsFun0200* rows, int count) {
  // The chase's re-orders as the builder's other orders: every re-order still waited for when the rest of its
  // request never comes (or the link goes first) is named, to be looked up in 当日委托.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  // The same settling as for cancels, but against m_reorders, where ReorderPass noted the request.
  // These orders are not put back into m_pending, because one of them may have reached the server
  // and would then be placed twice.
  const std::vector<CKROptionReqFun0200> lost = m_reorders.Answered(head.nPackId, unknown, !unknown, rows, count);
  if (lost.empty()) return;
  const std::string text = krhold::UnknownOrdersText(lost);
  LogFailureLine("CKR_CancelQuery::OnTradeAnswer", __LINE__, text.c_str(), kCancelModule);
  MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
}
