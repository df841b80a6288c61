// The cancellable-order pane. See KrQueryCancelPane.h.
#include "KrQueryCancelPane.h"

#include <algorithm>
#include <cstring>

#include "KrCancelRefusals.h"
#include "KrOrderRowCheck.h"
#include "KrQueryCancelCore.h"
#include "KrQueryKept.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "ToolBox.h"
#include "KrQueryKitCore.h"

namespace {

const int kModule = 50001;

// Columns of the list (464-byte rows of 140304): title, code, offset, length, decimals, width, -, sort, align.
const KRLISTCTRL_HEAD kColumns[] = {
    {"时间", 31002, 348, 4, 0, 90, 0, 1, 2},      {"类别", 31214, 334, 4, 0, 60, 0, 1, 2},
    {"合约编码", 31005, 92, 16, 0, 80, 0, 5, 2},  {"合约名称", 31005, 132, 40, 0, 120, 0, 5, 0},
    {"委托数量", 31006, 352, 8, 0, 60, 0, 3, 1},  {"成交数量", 31006, 368, 8, 0, 60, 0, 3, 1},
    {"委托价格", 31217, 360, 8, 4, 60, 0, 3, 1},  {"成交均价", 31010, 376, 8, 4, 60, 0, 3, 1},
    {"合同号", 31009, 260, 24, 0, 60, 0, 5, 2},   {"标的代码", 31005, 172, 24, 0, 80, 0, 5, 2},
    {"备注", 31005, 400, 64, 0, 80, 0, 5, 2},     {"序", 31000, 0, 0, 0, 45, 0, 1, 2},
};
// Taken from the table itself, so a new column needs no second edit here; m_heads must have room
// for this many entries, because the constructor copies the whole table into it.
const int kColumnCount = (int)(sizeof kColumns / sizeof kColumns[0]);

}  // namespace

// The pane lists the rows of 140304 and acts on them in two phases. ChooseAndSend sends the
// cancels at once and, for a chase, notes the order numbers in m_pending. ReorderStep then runs
// from RunAction and from each Refresh while m_pending holds anything, and sends what PlanReorders
// returns as new orders. Answers are matched by packet id against m_cancels and m_reorders, which
// remember what went out.
IMPLEMENT_DYNCREATE(CKRWnd_QueryCancel, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryCancel, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_MESSAGE(kCmdRefresh, OnRefreshCmd)
  ON_MESSAGE(kCmdCancel, OnCancelCmd)
  ON_MESSAGE(kCmdCancelAll, OnCancelAllCmd)
  ON_MESSAGE(WM_KR_CANCELALL, OnCancelAllCmd)
  ON_MESSAGE(kCmdChase, OnChaseCmd)
  ON_MESSAGE(kCmdChaseAll, OnChaseAllCmd)
  ON_MESSAGE(WM_KR_CHASEALL, OnChaseAllCmd)
  ON_MESSAGE(WM_KRLIST_IMAGECLICK, OnRowCancel)
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnRowCancel)
  ON_MESSAGE(WM_KRQUERY_REFRESHCANCEL, OnRefreshCancel)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryCancel::CKRWnd_QueryCancel()
    : m_strip(nullptr),
      m_nMarket(-1),
      m_nChase(0),
      m_nAll(0),
      m_nChaseKind(0),
      m_nPriceType(1),
      m_nChoice(1002),
      m_bBusy(false),
      m_bAccountTold(false),
      m_nTimerTicks(0) {
  ::InitializeCriticalSection(&m_csRows);
  // The entries behind the table's last column stay zeroed but for the alignment; the copy
  // overwrites the front ones whole, so it has to come last.
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
  std::copy(kColumns, kColumns + kColumnCount, m_heads);
}

CKRWnd_QueryCancel::~CKRWnd_QueryCancel() {
  ::DeleteCriticalSection(&m_csRows);
}

// ---- window ---------------------------------------------------------------------------------------------

int CKRWnd_QueryCancel::OnCreate(LPCREATESTRUCTA cs) {
  // Returning -1 from WM_CREATE makes the window creation fail, which is wanted when the base or
  // the list cannot be built. A missing strip is tolerated: the code that places or destroys it
  // tests its window handle first.
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  if (m_strip.CreateStrip(this)) m_strip.ShowWindow(SW_SHOW);
  if (!CreateList(krquery::kPaneCancel, m_heads, kColumnCount, krquery::kOrderRowSize, false)) return -1;
  m_list.SetDeleteBitmap(1);
  m_list.AutoRecoverCheckBox(1);
  PlaceList();
  // The period is read once, here: a later SetRefreshMs does not change a timer that already runs.
  SetTimer(kTimer, RefreshMs(), nullptr);
  return 0;
}

namespace {
LONG g_cancelRefreshMs = 0;  // 0: kTimerMs
}

// Zero and negative values are stored as 0, which RefreshMs reads as the default period. So 500
// gives 500 ms, while -5 gives kTimerMs.
void CKRWnd_QueryCancel::SetRefreshMs(int ms) { ::InterlockedExchange(&g_cancelRefreshMs, ms > 0 ? ms : 0); }

int CKRWnd_QueryCancel::RefreshMs() {
  // Exchanging 0 for 0 never changes the value; it is an atomic read that pairs with the exchange
  // in SetRefreshMs.
  const LONG ms = ::InterlockedCompareExchange(&g_cancelRefreshMs, 0, 0);
  return ms > 0 ? static_cast<int>(ms) : static_cast<int>(kTimerMs);
}

// The timer goes first, so no further tick is set off for a pane being torn down; the strip's
// window goes before the base handles the message.
void CKRWnd_QueryCancel::OnDestroy() {
  KillTimer(kTimer);
  if (m_strip.m_hWnd) m_strip.DestroyWindow();
  CKR_QueryPaneBase::OnDestroy();
}

// The strip takes the bottom kStripHeight pixels and the list the rest, both with one pixel free
// at each side: a client width of 600 gives both a width of 598 from x = 1. In a pane lower than
// the strip the list gets height 0 instead of a negative one.
void CKRWnd_QueryCancel::PlaceList() {
  CRect rc;
  GetClientRect(&rc);
  if (m_strip.m_hWnd) m_strip.MoveWindow(rc.left + 1, rc.bottom - kStripHeight, rc.Width() - 2, kStripHeight);
  if (!m_list.m_hWnd) return;
  m_list.MoveWindow(rc.left + 1, rc.top, rc.Width() - 2, std::max(0, rc.Height() - kStripHeight));
  m_list.ShowWindow(SW_SHOW);
}

// The order matters: LoadLists does nothing without a market index, and Refresh reads from the
// option server, so both are looked for before. The basic infos are loaded anew at each showing,
// on the timer only while there are none.
void CKRWnd_QueryCancel::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  FindMarket();
  FindOptionServer();
  LoadLists(true);
  Refresh();
}

void CKRWnd_QueryCancel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimer) return CKR_QueryPaneBase::OnTimer(nIDEvent);
  ++m_nTimerTicks;
  // A hidden pane rests, unless chased orders still wait: their re-orders must go on after the
  // trader has switched to another pane.
  if (!IsWindowVisible() && m_pending.empty()) return;
  FindMarket();
  if (OptionServer() < 0) FindOptionServer();
  LoadLists(m_basics.empty());
  Refresh();
}

// The box is modal but messages are still handled while it is open, so timer ticks and answers can
// run other methods of this pane before the call returns.
void CKRWnd_QueryCancel::Tip(const char* text) { MessageBox(text, "提示", MB_OK); }

// ---- data ---------------------------------------------------------------------------------------------

void CKRWnd_QueryCancel::ReadAnswer(int funNo, int rowSize, __int64 packId, Rows& rows) {
  rows.Read(OptionServer(), funNo, rowSize, packId);
}

// Packet id 0 stands for the kept rows of the function; answers to a request of this pane are read
// with the id from their head.
void CKRWnd_QueryCancel::ReadKept(int funNo, int rowSize, Rows& rows) { ReadAnswer(funNo, rowSize, 0, rows); }

void CKRWnd_QueryCancel::FindMarket() { m_nMarket = FindMarketServer(kOptionMarketType); }

// Without a market server the lists keep what they held before.
void CKRWnd_QueryCancel::LoadLists(bool basicsToo) {
  if (m_nMarket < 0) return;
  krquery::ReadKeptMarket(m_nMarket, 1012, m_codes);
  if (basicsToo) krquery::ReadKeptMarket(m_nMarket, 1032, m_basics);
}

// Looks for the server anew before asking for its state, so the answer does not rest on an index
// found earlier.
bool CKRWnd_QueryCancel::MarketLinked() {
  FindMarket();
  int state = -1;
  return m_nMarket >= 0 && krquery::ServerLinked(KR_RADorivuGetServerState(m_nMarket, state));
}

// The first row that matches by contract code or by trade code is copied out. On false, snap is
// left as the caller passed it.
bool CKRWnd_QueryCancel::ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap) {
  if (m_nMarket < 0) return false;
  char* rows = nullptr;
  int count = 0;
  bool found = false;
  // The call takes a writable pointer, so it gets a copy and the caller's key stays const.
  CKRDCM_struOptionMarketCode k = key;
  if (KR_RADorivuGetMaintianData(m_nMarket, 1104, rows, count, 0, reinterpret_cast<char*>(&k), 1,
                                 (KR_ENUM_TICKDATA)0) == 0 &&
      rows) {
    for (int i = 0; i < count && !found; ++i) {
      const KRMD_struOptionSnapshot* s = reinterpret_cast<const KRMD_struOptionSnapshot*>(rows) + i;
      if (std::strncmp(s->szCode, key.szOptionCode, sizeof s->szCode) == 0 ||
          std::strncmp(s->szTradeCode, key.szTradeCode, sizeof s->szTradeCode) == 0) {
        std::memcpy(&snap, s, sizeof snap);
        found = true;
      }
    }
  }
  // The buffer belongs to the caller of the layer. It is freed on each outcome, and deleting a
  // null pointer does nothing.
  delete[] rows;
  return found;
}

// Only asks; nothing waits here for the answer. ReadSnapshot fetches the data later from the
// layer, when a re-order needs its price.
void CKRWnd_QueryCancel::RequestSnapshots(const std::vector<CKRDCM_struOptionMarketCode>& keys) {
  if (keys.empty() || m_nMarket < 0) return;
  __KR_ReqHead_Normal head = KrQueryMarketHead(1104, (int)keys.size(), (int)sizeof keys[0], m_hWnd);
  std::vector<CKRDCM_struOptionMarketCode> body(keys);
  KR_RADorivuSendReqData(m_nMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()), nullptr,
                         nullptr, nullptr, nullptr);
}

int CKRWnd_QueryCancel::DecimalsOf(const char* contract) const {
  return krquery::PriceDecimals(krquery::FindBasicInfo(m_basics.data(), (int)m_basics.size(), contract));
}

// The lock is given up between reading and showing because ReorderStep can open a message box, and
// other threads must not wait for the trader to close it. ReorderStep takes the lock itself for
// the part that needs the rows.
void CKRWnd_QueryCancel::Refresh() {
  {
    CKRCriticalLock lock(m_csRows);
    ReadKept(140304, krquery::kOrderRowSize, m_cancellable);
    ReadKept(140306, krquery::kFillRowSize, m_fills);
    ReadKept(140303, krquery::kOrderRowSize, m_orders);
  }
  if (!m_pending.empty()) ReorderStep();
  CKRCriticalLock lock(m_csRows);
  // With no rows the list gets a null pointer, so it does not go on showing rows of an earlier
  // read.
  m_list.SetListDataPiont(m_cancellable.count > 0 ? m_cancellable.data : nullptr, m_cancellable.count);
}

// The light form of Refresh: it reads only the cancellable rows and moves no waiting re-order
// forward.
LRESULT CKRWnd_QueryCancel::OnRefreshCancel(WPARAM, LPARAM) {
  CKRCriticalLock lock(m_csRows);
  ReadKept(140304, krquery::kOrderRowSize, m_cancellable);
  m_list.SetListDataPiont(m_cancellable.count > 0 ? m_cancellable.data : nullptr, m_cancellable.count);
  return 0;
}

// ---- commands ---------------------------------------------------------------------------------------------

LRESULT CKRWnd_QueryCancel::OnRefreshCmd(WPARAM, LPARAM) {
  Refresh();
  return 0;
}
LRESULT CKRWnd_QueryCancel::OnCancelCmd(WPARAM, LPARAM) {
  RunAction(kCancelOne);
  return 0;
}
LRESULT CKRWnd_QueryCancel::OnCancelAllCmd(WPARAM, LPARAM) {
  RunAction(kCancelAll);
  return 0;
}
LRESULT CKRWnd_QueryCancel::OnChaseCmd(WPARAM, LPARAM) {
  RunAction(kChaseOne);
  return 0;
}
LRESULT CKRWnd_QueryCancel::OnChaseAllCmd(WPARAM, LPARAM) {
  RunAction(kChaseAll);
  return 0;
}
// The message carries the row that was clicked. It is passed on so that this row is acted on,
// whatever row is selected.
LRESULT CKRWnd_QueryCancel::OnRowCancel(WPARAM wParam, LPARAM) {
  RunAction(kCancelOne, (int)wParam);
  return 0;
}

void CKRWnd_QueryCancel::RunAction(int action, int row) {
  // The boxes opened below let further commands in while this one is unfinished. Such a command
  // finds the pane busy and is dropped, not queued.
  krquery::BusyScope busy(m_bBusy);
  if (!busy.Entered()) return;
  if (!FindOptionServer()) {
    Tip("没有链接交易服务器！");
    return;
  }
  const bool chase = action == kChaseOne || action == kChaseAll;
  const bool all = action == kCancelAll || action == kChaseAll;
  // Cancelling a single order is the one action that goes ahead without the market link; the other
  // three stop here.
  if (action != kCancelOne && !MarketLinked()) {
    Tip(action == kChaseAll ? "行情服务器连接失败" : "行情服务器连接失败！");
    return;
  }
  if (chase) {
    // The strip is read only for a chase and the values are kept in members, because later timer
    // steps price the re-orders with them. A plain cancel in between leaves them as they are.
    m_nPriceType = m_strip.PriceType();
    m_nChoice = m_strip.PriceChoice();
  }
  m_nChase = chase ? 1 : 0;
  m_nAll = all ? 1 : 0;
  // 0 is a plain cancel, 1 a chase of one order, 2 a chase of all.
  m_nChaseKind = !chase ? 0 : all ? 2 : 1;
  ChooseAndSend(all, row);
  if (!chase) return;
  {
    CKRCriticalLock lock(m_csRows);
    // The first step is run at once on freshly read fills and orders instead of waiting for the
    // next tick. Orders whose turn has not come stay in m_pending for the timer.
    ReadKept(140306, krquery::kFillRowSize, m_fills);
    ReadKept(140303, krquery::kOrderRowSize, m_orders);
  }
  if (!m_pending.empty()) ReorderStep();
}

void CKRWnd_QueryCancel::ChooseAndSend(bool all, int row) {
  char* shown = nullptr;
  int shownCount = 0;
  // These are the rows as the list shows them, so a row number from a click or from the selection
  // can index them directly.
  m_list.GetListDataPiont(shown, shownCount);
  // A negative row means that the command named none, and the selection decides. If nothing is
  // selected the row stays -1, picked stays null and no cancel is made.
  if (!all && row < 0) row = m_list.GetNextItem(-1, LVNI_SELECTED);
  const bool one = !all && row >= 0 && row < shownCount;
  const CKROptionAnsFun0304* orders = reinterpret_cast<const CKROptionAnsFun0304*>(shown);
  const CKROptionAnsFun0304* picked = one ? orders + row : nullptr;

  // Choose: the order numbers, and the market keys of their contracts for the snapshots of the re-orders.
  std::vector<std::string> chosen;
  std::vector<CKRDCM_struOptionMarketCode> keys;
  for (int i = 0; i < shownCount; ++i) {
    const CKROptionAnsFun0304* o = orders + i;
    if (!all && o != picked) continue;
    chosen.push_back(krquery::FieldText(o->szOrderNo, sizeof o->szOrderNo));
    const CKRDCM_struOptionMarketCode* key = krquery::FindOptionCode(
        m_codes.data(), (int)m_codes.size(), o->szContractCode, krquery::MarketOfExchange(o->nMarket));
    if (key) keys.push_back(*key);
  }
  // The snapshots are asked for before the question is put, so they can arrive while the trader
  // decides. A contract without a known market key is left out here but its order is still
  // cancelled.
  RequestSnapshots(keys);
  if (m_list.GetListItems() <= 0) {
    Tip("没有数据,无法操作!");
    return;
  }
  if (!all && !picked) return;  // nothing happens without a selection

  // The cancel rows are made now, from the rows the trader chose as the list shows them: the refresh timer
  // goes on while the question is open, and what it reads then (a new order, one filled or cancelled
  // elsewhere) changes nothing that leaves.
  CancelBatches batches;
  {
    int accountCount = 0;
    const char* accounts = AccountRecords(accountCount);
    CKRCriticalLock lock(m_csRows);
    // The batches are only collected here, as copies; nothing is sent before the trader has
    // confirmed.
    krquery::BuildCancelBatches(
        orders, shownCount, chosen, LoginBlock(), accounts, accountCount, krquery::kCancelBatchRows,
        [&](const CKROptionReqFun0201* rows, int count) {
          batches.emplace_back(rows, rows + count);
          return true;
        },
        &m_cancelRows);
  }
  const std::string name = picked ? krquery::FieldText(picked->szContractName, sizeof picked->szContractName) : "";
  std::string text = m_nChase ? "确定是否进行撤单重下操作?" : "确定是否进行撤单操作?";
  if (picked) text = "合约名称：" + name + (m_nChase ? ",确定是否进行撤单重下操作?" : ",确定是否进行撤单操作?");
  if (MessageBox(text.c_str(), "撤单", MB_OKCANCEL) != IDOK) return;

  // Taken from the rows made and not from chosen: an order for which no cancel row was built must
  // not be put to wait for a cancel that never leaves.
  std::vector<std::string> numbers;  // of the rows made
  for (const std::vector<CKROptionReqFun0201>& rows : batches)
    for (const CKROptionReqFun0201& r : rows) numbers.push_back(krquery::FieldText(r.szOrderNo, sizeof r.szOrderNo));
  // Entered before the cancels go out, so the order is already known as waiting when the first
  // refresh or answer after the send is handled. Those that did not leave are taken out again
  // below.
  if (m_nChase)
    for (const std::string& no : numbers) m_pending.emplace(no, false);
  std::set<std::string> sent;
  SendCancels(batches, sent);
  // A chased order whose cancel did not go out is never cancelled by it: it waits for nothing.
  if (m_nChase)
    for (const std::string& no : numbers)
      if (!sent.count(no)) m_pending.erase(no);
  m_list.SetListDataPiont(nullptr, 0);  // until the next refresh
}

// Stops at the first batch that cannot be sent. With three batches and a failure at the second,
// sent holds the numbers of the first only, and the caller drops the orders of the second and
// third from m_pending.
void CKRWnd_QueryCancel::SendCancels(CancelBatches& batches, std::set<std::string>& sent) {
  for (std::vector<CKROptionReqFun0201>& rows : batches) {
    if (rows.empty()) continue;
    if (!SendTradeRequest(140201, reinterpret_cast<char*>(rows.data()), (int)rows.size())) {
      Tip("撤单指令发送失败!");
      return;
    }
    // The packet id has to be read straight after its send, before another request replaces it;
    // the answer is matched to these rows by it.
    m_cancels.Sent(LastPackId(), rows);
    for (const CKROptionReqFun0201& r : rows) {
      KR_AddLogInfo(kModule, 2, "%s", krquery::CancelLogLine(r, DecimalsOf(r.szContractCode)).c_str());
      sent.insert(krquery::FieldText(r.szOrderNo, sizeof r.szOrderNo));
    }
  }
}

// ---- re-orders ----------------------------------------------------------------------------------------------

void CKRWnd_QueryCancel::ReorderStep() {
  // A missing server does not end the step. Finding one clears the flag, so a later loss is told
  // once more.
  if (!FindOptionServer()) {
    if (!m_bAccountTold) {
      m_bAccountTold = true;  // once, not at every tick of the timer
      Tip("未能找到期权账户");
    }
  } else {
    m_bAccountTold = false;
  }
  if (m_basics.empty()) LoadLists(true);
  if (m_nMarket < 0) FindMarket();

  // The plan is made under the lock because the source points straight into m_fills and m_orders.
  // It is held by value, so the logging, sending and message boxes below need no lock.
  krquery::ReorderPlan plan;
  {
    CKRCriticalLock lock(m_csRows);
    krquery::ReorderSource src;
    src.fills = reinterpret_cast<const CKROptionAnsFun0306*>(m_fills.data);
    src.fillCount = m_fills.count;
    src.orders = reinterpret_cast<const CKROptionAnsFun0303*>(m_orders.data);
    src.orderCount = m_orders.count;
    src.codes = m_codes.data();
    src.codeCount = (int)m_codes.size();
    src.basics = m_basics.data();
    src.basicCount = (int)m_basics.size();
    src.priceType = m_nPriceType;
    src.choice = m_nChoice;
    src.snapshot = [this](const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap) {
      return ReadSnapshot(key, snap);
    };
    plan = krquery::PlanReorders(m_pending, src);
  }
  bool failed = false;
  for (const krquery::ReorderDropped& d : plan.dropped) {
    KR_AddLogInfo(kModule, 5, "%s", krquery::ReorderDropLine(d).c_str());
    // Each dropped entry is logged, but only one dropped for want of a price counts as a failure
    // and sounds at the end.
    failed |= d.reason == krquery::kDropNoPrice;
  }
  std::vector<CKROptionReqFun0200> rows;
  std::vector<const krquery::ReorderRow*> made;
  // rows and made grow together, so index i means the same order in both. If the plan holds A, B
  // and C and no account is found for B, rows holds A and C and made points at A and C; the log of
  // rows[1] then takes name and decimals from C. The pointers lead into plan.rows, which must not
  // change until the end.
  if (!plan.rows.empty()) {
    char ref[24];
    m_refs.MakeOrderRef(ref);  // one reference for the rows of this step
    for (const krquery::ReorderRow& r : plan.rows) {
      // A copy, since the account is filled into it while the planned row stays untouched.
      CKROptionReqFun0200 row = r.row;
      if (!m_refs.FillAccount(*this, row)) {
        KR_AddLogInfo(kModule, 5, "追单:  合同号: %s 合约编码: %s 未找到该市场的股东账户,未重下", r.orderNo.c_str(),
                      krquery::FieldText(r.row.szContractCode, sizeof r.row.szContractCode).c_str());
        failed = true;
        continue;
      }
      rows.push_back(row);
      made.push_back(&r);
    }
  }
  if (!rows.empty()) {
    // Starts as failed, so rows refused by the check, a missing server or a missing window take
    // the same path as a send that fails. Only an id above 0 counts as sent.
    __int64 pack = -1;
    if (KrOptionOrderRowsSendable(rows.data(), (int)rows.size()) && OptionServer() >= 0 && m_hWnd)
      pack = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, OptionServer(), reinterpret_cast<char*>(rows.data()),
                            (int)rows.size(), nullptr, 0, nullptr, 0);
    if (pack > 0) {
      m_reorders.Sent(pack, rows);
      for (size_t i = 0; i < rows.size(); ++i)
        KR_QueryLogEntrustOrder(rows[i], made[i]->name.c_str(), made[i]->decimals, krquery::kReorderSet);
    } else {
      // The entries are gone already: a refused re-order is never tried again, so nothing goes out twice.
      for (const krquery::ReorderRow* r : made)
        KR_AddLogInfo(kModule, 5, "追单:  合同号: %s 重下委托发送失败", r->orderNo.c_str());
      KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
      Tip("发送委托失败!");
      // Leaves before the last line, which would play the failure sound a second time.
      return;
    }
  }
  if (failed) KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
}

// ---- answers ------------------------------------------------------------------------------------------------

LRESULT CKRWnd_QueryCancel::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  const std::string text = krquery::FieldText(head.szResult, sizeof head.szResult);
  if (head.nFunNo == 140200) {
    // Re-orders whose outcome the transport cannot tell (the rest of the request never came, or the link was
    // lost) are named to the trader, to be looked up in 当日委托.
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      // Only the rows of this packet still without an answer are named; the ones already answered
      // have a known outcome.
      const std::vector<CKROptionReqFun0200> lost = m_reorders.Unanswered(head.nPackId);
      KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
      if (!lost.empty()) {
        const std::string box = krhold::UnknownOrdersText(lost);
        KR_AddLogInfo(kModule, 5, "%s", box.c_str());
        Tip(box.c_str());
      }
      return 0;
    }
    ReadAnswer(140200, (int)sizeof(CKROptionAnsFun0200), head.nPackId, m_answer200);
    const CKROptionAnsFun0200* rows = reinterpret_cast<const CKROptionAnsFun0200*>(m_answer200.data);
    // The count is used only together with a row pointer, so the loops below never run over null.
    const int count = rows ? m_answer200.count : 0;
    // An answer without rows stands for one row of the request, the first still awaited.
    std::vector<std::string> codes;
    CKROptionReqFun0200 taken;
    if (count > 0)
      m_reorders.Answered(head.nPackId, rows, count);
    else if (m_reorders.Take(head.nPackId, std::string(), &taken))
      codes.push_back(krquery::FieldText(taken.szContractCode, sizeof taken.szContractCode));
    if (head.nResult != 0) {
      // Error texts in the rows win. Failing those, the head's text is logged per contract: two
      // rows without text give two lines. An answer without rows gives one line for the contract
      // taken from m_reorders, or one with an empty code if none was waiting.
      bool logged = false;
      for (int i = 0; i < count; ++i) {
        if (!rows[i].szErrText[0]) continue;
        KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ",
                      krquery::FieldText(rows[i].szContractCode, sizeof rows[i].szContractCode).c_str(),
                      krquery::FieldText(rows[i].szErrText, sizeof rows[i].szErrText).c_str());
        logged = true;
      }
      // An answer that carries its error in the head alone: one line per contract it answers.
      for (int i = 0; !logged && i < count; ++i)
        codes.push_back(krquery::FieldText(rows[i].szContractCode, sizeof rows[i].szContractCode));
      if (!logged)
        for (const std::string& code : codes.empty() ? std::vector<std::string>{""} : codes)
          KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ", code.c_str(), text.c_str());
      KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
    } else {
      KR_QueryLogEntrustAnswer(m_answer200.count, rows);
      KR_QueryPlayTradeSound(krquery::kSoundOrderSent);
    }
  } else if (head.nFunNo == 140201) {
    // Cancels whose outcome the transport cannot tell are named the same way; an answer without rows stands for
    // one cancel.
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      // The waiting cancels are taken out once, here, and the return below keeps this answer from
      // being handled again as an ordinary one.
      const std::string box = krquery::UnknownCancelsText(m_cancels.Unanswered(head.nPackId));
      KR_AddLogInfo(kModule, 7, "撤单失败,%s ", text.c_str());
      KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
      if (!box.empty()) {
        KR_AddLogInfo(kModule, 5, "%s", box.c_str());
        Tip(box.c_str());
      }
      return 0;
    }
    ReadAnswer(140201, (int)sizeof(CKROptionAnsFun0201), head.nPackId, m_answer201);
    const CKROptionAnsFun0201* rows = reinterpret_cast<const CKROptionAnsFun0201*>(m_answer201.data);
    m_cancels.Answered(head.nPackId, false, true, rows, rows ? m_answer201.count : 0);
    KR_QueryLogCancelAnswer(m_answer201.count, rows);
    // The head's text is logged only when there are no rows.
    if (head.nResult != 0 && m_answer201.count == 0) KR_AddLogInfo(kModule, 7, "撤单失败,%s ", text.c_str());
    KR_QueryPlayTradeSound(head.nResult != 0 ? krquery::kSoundOrderFailed : krquery::kSoundOrderSent);
    // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text.
    const std::string refused = KrCancelRefusalText(head.nResult, text, rows, rows ? m_answer201.count : 0);
    // An empty text means there is nothing to tell, and no box is opened.
    if (!refused.empty()) Tip(refused.c_str());
  }
  return 0;
}

// Only a successful 1032 answer is used: it replaces the basic infos, from which decimals are
// derived. Snapshot answers need no handling here, because ReadSnapshot asks the layer for them
// itself.
LRESULT CKRWnd_QueryCancel::OnMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam || m_nMarket < 0) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nResult != 0 || head.nFunNo != 1032) return 0;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetAnsData(m_nMarket, reinterpret_cast<char*>(&head), 0, rows, count) == 0 && rows && count > 0) {
    // Replaced only once rows have really come; a failed or empty read keeps the former infos. The
    // bytes are copied, so the buffer can be freed below.
    m_basics.resize((size_t)count);
    std::memcpy(m_basics.data(), rows, (size_t)count * sizeof(KRMD_struOptionBasicInfo));
  }
  delete[] rows;
  return 0;
}
