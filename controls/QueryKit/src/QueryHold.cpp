// The position pane: the kept 140302 rows valued from the maintained market data, the host link and the
// close orders. See KrQueryHold.h.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "KrOrderRowCheck.h"
#include "KrPath.h"
#include "KrQueryHold.h"

#include "KrQueryColumns.h"
#include "HoldMarketRead.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "KrErrorLog.h"

namespace {

// Turns the kept position rows into a valued list and a confirmed close into order requests. A
// refresh runs one way: the rows fill m_holds, these give the snapshot keys, and the snapshots and
// fee rates found then value the rows the list is handed. A close starts from a list row or from
// m_holds, goes through the modal dialog, and returns as a posted message whose pick is built into
// request rows, split where needed and sent. m_waiting ties the later answer to those rows. Kept
// rows, rates and splitting need the calls bound through KR_BindQueryHold.
std::mutex g_holdLock;
KR_QueryHoldCalls g_hold = {nullptr, nullptr, nullptr};

// The list reads the HoldRow bytes directly, so the offsets and sizes here must follow that
// record's layout: 成本价 lies at 319 for 8 bytes, 合约成本 at 327, 市值 at 335. The order of the entries
// is the order on screen and is free of the record's order. A change to HoldRow has to be carried
// over here and to kRecordSize.
const krquery::ListColumn kColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1, 2},          {"合约编码", 31005, 60, 16, 0, 80, 5, 2},
    {"合约名称", 31005, 100, 40, 0, 120, 5, 2}, {"类别", 31209, 230, 1, 0, 48, 5, 2},
    {"预估行权盈亏", 31003, 351, 8, 2, 100, 2, 2}, {"成本价", 31010, 319, 8, 4, 60, 3, 2},
    {"合约成本", 31003, 327, 8, 2, 80, 31003, 2}, {"参考盈亏", 31218, 343, 8, 2, 80, 2, 2},
    {"可用数", 31006, 247, 8, 0, 50, 3, 2},     {"总持仓", 31006, 255, 8, 0, 60, 3, 2},
    {"市值", 31003, 335, 8, 2, 80, 2, 2},       {"持仓保证金", 31003, 311, 8, 2, 90, 2, 2},
    {"现价", 31010, 279, 8, 4, 60, 3, 2},       {"前持仓", 31006, 231, 8, 0, 60, 3, 2},
    {"今开仓", 31006, 287, 8, 0, 60, 3, 2},     {"今平仓", 31006, 295, 8, 0, 60, 3, 2},
};

const char kPaneName[] = "CKRWnd_QueryHold";

using krholdwnd::Assign;
using krholdwnd::ReadMarket;
using krholdwnd::Text;

}  // namespace

// Replaces all three calls together under the lock, so a reader gets either the old set or the new
// one, not a mixture.
void KR_BindQueryHold(const KR_QueryHoldCalls& calls) {
  std::lock_guard<std::mutex> g(g_holdLock);
  g_hold = calls;
}

// Hands out a copy, so the lock is released before a caller runs one of the calls. Before binding,
// the pointers are null and each caller has to test the one it uses.
KR_QueryHoldCalls KR_QueryHoldBound() {
  std::lock_guard<std::mutex> g(g_holdLock);
  return g_hold;
}

IMPLEMENT_DYNCREATE(CKRWnd_QueryHold, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryHold, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(WM_KRQUERY_REFRESHHOLD, OnRefresh)
  ON_MESSAGE(kCmdClose, OnCloseOne)
  ON_MESSAGE(kCmdCloseAll, OnCloseAll)
  ON_MESSAGE(WM_KR_HOLDPAYOFF, OnHoldPayOff)
  ON_MESSAGE(WM_KRQUERY_ROWCLICK, OnRowClick)
  ON_MESSAGE(WM_KRQUERY_ROWDBLCLK, OnRowDblClk)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryHold::CKRWnd_QueryHold()
    : m_nHeads(0), m_nOptionMarket(-1), m_nStockMarket(-1), m_nSelfCalc(0), m_nCloseMode(0), m_closeKind(0),
      m_llCloseQuantity(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  // A null window means that RowClick has nobody to tell on that side; SetMsgInfo fills these in
  // later.
  m_hMsgWnd[0] = m_hMsgWnd[1] = nullptr;
  m_nMsg[0] = m_nMsg[1] = 0;
}

CKRWnd_QueryHold::~CKRWnd_QueryHold() {}

// Windows and messages do not pair up by index. The first window gets nFirstMsg for a click and
// nSecondMsg for a double click; the second window gets nFirstMsg for both. RowClick also passes
// different parameters to each.
void CKRWnd_QueryHold::SetMsgInfo(HWND hFirst, HWND hSecond, int nFirstMsg, int nSecondMsg) {
  m_hMsgWnd[0] = hFirst;
  m_hMsgWnd[1] = hSecond;
  m_nMsg[0] = nFirstMsg;
  m_nMsg[1] = nSecondMsg;
}

int CKRWnd_QueryHold::FillHeads(KRLISTCTRL_HEAD (&heads)[40]) { return krquery::MakeListHeads(heads, kColumns); }

// The heads must be filled before CreateList takes them, and the timer starts last, when the list
// and the first lookups are done. Returning -1 makes the window creation fail.
int CKRWnd_QueryHold::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_nHeads = FillHeads(m_heads);
  if (!CreateList(krquery::kPaneHold, m_heads, m_nHeads, kRecordSize)) return -1;
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0) {
    const std::string ini = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
    // Without the key, or without a config folder, the value stays 0. It is read once here, so an
    // edit of the ini file takes effect with the next pane.
    m_nSelfCalc = (int)::GetPrivateProfileIntA("SYSTEM", "KRSELFCALC_OPTION", 0, ini.c_str());
  }
  // FindOptionServer can find a server and still return false, when the login block is missing or
  // too short. The second test catches that case, since contracts need only the server.
  if (FindOptionServer() || OptionServer() >= 0) LoadContracts();
  HoldMarketServers();
  SetTimer(kTimer, kTimerMs, nullptr);
  return 0;
}

// Clears first, so a failed read leaves the table empty. OnTimer takes an empty table as the sign
// to try again.
void CKRWnd_QueryHold::LoadContracts() {
  m_contracts.clear();
  const KR_QueryHoldCalls calls = KR_QueryHoldBound();
  std::vector<char> rows;
  if (OptionServer() < 0 || !calls.ReadKept || !calls.ReadKept(OptionServer(), 140122, &rows)) return;
  // The division drops an incomplete record at the end of the block.
  Assign(m_contracts, rows.data(), (int)(rows.size() / sizeof(CKROptionAnsFun0122)));
}

void CKRWnd_QueryHold::HoldMarketServers() {
  // Held while the market layer knows them: a switch of site or a new login ends them, and the pane's lists
  // and snapshots come from the new servers.
  const int option = HoldMarketServer(m_nOptionMarket, kOptionMarketType);
  // HoldMarketServer returns the held handle unless it has gone stale; then it looks for the first
  // server of that type and gives -1 when there is none.
  const int stock = HoldMarketServer(m_nStockMarket, kStockMarketType);
  // The comparison has to come before the members are overwritten below. With the new handle
  // already stored, no change would be seen and the old server's lists would be used with the new
  // one.
  if (option != m_nOptionMarket) {
    m_codes.clear();
    m_basics.clear();
    m_optionSnaps.clear();
  }
  if (stock != m_nStockMarket) m_underSnaps.clear();
  m_nOptionMarket = option;
  m_nStockMarket = stock;
  // An empty list is asked for again on each call, so lists that were not there at login are
  // picked up by a later timer tick or refresh.
  if (m_nOptionMarket >= 0 && (m_codes.empty() || m_basics.empty())) LoadMarketLists();
}

void CKRWnd_QueryHold::LoadMarketLists() {
  ReadMarket(m_nOptionMarket, 1012, m_codes);
  ReadMarket(m_nOptionMarket, 1032, m_basics);
}

void CKRWnd_QueryHold::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (bShow) RefreshList();
}

// A hidden pane skips the contract and server upkeep but still refreshes, so m_holds stays
// current. Such a refresh looks for a missing option server itself in GetHoldData, and checks the
// market servers once there are rows.
void CKRWnd_QueryHold::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimer) {
    CKR_QueryPaneBase::OnTimer(nIDEvent);
    return;
  }
  if (IsWindowVisible()) {
    if (OptionServer() < 0) {
      if (FindOptionServer() || OptionServer() >= 0) LoadContracts();
    } else if (m_contracts.empty()) {
      LoadContracts();
    }
    HoldMarketServers();
  }
  RefreshList();
}

LRESULT CKRWnd_QueryHold::OnRefresh(WPARAM, LPARAM) {
  RefreshList();
  return 1;
}

// Returns true only with at least one row. m_holds is emptied first, so a failure shows an empty
// list rather than old positions. Refilling can move the vector's storage: pointers and references
// into m_holds do not outlive a refresh.
bool CKRWnd_QueryHold::GetHoldData() {
  m_holds.clear();
  if (OptionServer() < 0) FindOptionServer();
  const KR_QueryHoldCalls calls = KR_QueryHoldBound();
  std::vector<char> rows;
  if (OptionServer() < 0 || !calls.ReadKept || !calls.ReadKept(OptionServer(), 140302, &rows)) return false;
  Assign(m_holds, rows.data(), (int)(rows.size() / sizeof(krhold::HoldRow)));
  return !m_holds.empty();
}

void CKRWnd_QueryHold::ReqOptionMarketData() {
  m_optionKeys.clear();
  if (m_holds.empty()) return;
  std::set<std::string> seen;
  for (const krhold::HoldRow& r : m_holds) {
    // Several rows can hold the same contract, for example on two position sides. The market is
    // part of the key: code 10001234 on market 12 gives "SH10001234", which is inserted once, and
    // a second row with it is passed over.
    const std::string key = std::string(r.nMarket == 12 ? "SH" : r.nMarket == 11 ? "SZ" : "") +
                            Text(r.szContractCode, sizeof r.szContractCode);
    if (!seen.insert(key).second) continue;
    m_optionKeys.push_back(krhold::OptionKeyOf(r));
  }
  // The handles are checked before the request goes out. ReqUnderlyingMarketData relies on this
  // too: it uses m_nStockMarket without a check of its own, so RefreshList has to call it second.
  HoldMarketServers();
  if (m_nOptionMarket >= 0)
    SendMarketRequest(m_nOptionMarket, 1104, (int)m_optionKeys.size(), (int)sizeof(krhold::OptionCode),
                      reinterpret_cast<char*>(m_optionKeys.data()));
}

// Makes one key per underlying code, taken from the first row that carries it; many contracts can
// share one underlying.
void CKRWnd_QueryHold::ReqUnderlyingMarketData() {
  m_underKeys.clear();
  if (m_holds.empty()) return;
  std::set<std::string> seen;
  for (const krhold::HoldRow& r : m_holds) {
    if (!seen.insert(Text(r.szSecCode, sizeof r.szSecCode)).second) continue;
    CKRDCM_struStockMarketCode k;
    std::memset(&k, 0, sizeof k);
    // This copy is measured by the target and the next by the source, so szSecCode must be at
    // least as long as szCode, and szName at least as long as szUnderlyingName.
    std::memcpy(k.szCode, r.szSecCode, sizeof k.szCode);
    std::memcpy(k.szName, r.szUnderlyingName, sizeof r.szUnderlyingName);  // at most 24 characters
    k.nMarket = r.nMarket == 12 ? 1 : 0;
    m_underKeys.push_back(k);
  }
  if (m_nStockMarket >= 0)
    SendMarketRequest(m_nStockMarket, 1101, (int)m_underKeys.size(), (int)sizeof(CKRDCM_struStockMarketCode),
                      reinterpret_cast<char*>(m_underKeys.data()));
}

// A negative result is logged and returned. The refresh does not stop for it: ReadSnapshots still
// reads by the same keys afterwards.
int CKRWnd_QueryHold::SendMarketRequest(int server, int kind, int count, int size, char* body) {
  __KR_ReqHead_Normal head = KrQueryMarketHead(kind, count, size, m_hWnd);
  const int r = KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head), body, nullptr, nullptr, nullptr, nullptr);
  if (r < 0)
    KR_AddErrorLog(40009, 6, "CKRWnd_QueryHold::SendMarketRequest", __LINE__,
                   kind == 1101 ? "发送现货行情快照请求失败!" : "发送期权行情快照请求失败!");
  return r;
}

// Must follow both request methods, because the keys they leave in m_optionKeys and m_underKeys
// choose what is read here.
void CKRWnd_QueryHold::ReadSnapshots() {
  ReadMarket(m_nOptionMarket, 1104, m_optionSnaps, reinterpret_cast<char*>(m_optionKeys.data()),
             (int)m_optionKeys.size());
  ReadMarket(m_nStockMarket, 1101, m_underSnaps, reinterpret_cast<char*>(m_underKeys.data()),
             (int)m_underKeys.size());
  const KR_QueryHoldCalls calls = KR_QueryHoldBound();
  m_rates.clear();
  // The rates are taken whole or not at all. A failed call or fewer than kRateFees entries empties
  // the vector, which CalcHoldProfit below passes on as null, so the calculation does not get a
  // short array.
  if (calls.LastRate && !calls.LastRate(&m_rates)) m_rates.clear();
  if (m_rates.size() < (size_t)krhold::kRateFees) m_rates.clear();
}

// The HoldMarket holds bare pointers into the member vectors, not copies, so none of them may be
// refilled before the calculation returns.
void CKRWnd_QueryHold::CalcHoldProfit() {
  krhold::HoldMarket m;
  m.basics = m_basics.data(), m.basicCount = (int)m_basics.size();
  m.options = m_optionSnaps.data(), m.optionCount = (int)m_optionSnaps.size();
  m.underlyings = m_underSnaps.data(), m.underlyingCount = (int)m_underSnaps.size();
  m.rates = m_rates.empty() ? nullptr : m_rates.data();
  m.selfCalc = m_nSelfCalc;
  krhold::CalcHoldProfit(m_holds.data(), (int)m_holds.size(), m);
}

// The steps depend on each other in this order: holds, keys, snapshots, values. Without holds the
// market steps are skipped and the list is given null and zero rows, which clears it.
void CKRWnd_QueryHold::RefreshList() {
  if (!m_list.m_hWnd) return;
  if (GetHoldData()) {
    ReqOptionMarketData();
    ReqUnderlyingMarketData();
    ReadSnapshots();
    CalcHoldProfit();
  }
  m_list.SetListDataPiont(m_holds.empty() ? nullptr : reinterpret_cast<char*>(m_holds.data()), (int)m_holds.size());
}

// ---- the host link ---------------------------------------------------------------------------------------

LRESULT CKRWnd_QueryHold::RowClick(int row, bool doubleClick) {
  // The row number counts in the list's data, so the record is fetched from the list and not from
  // m_holds. Numbers outside that data, such as -1, return 0 without a message.
  char* rows = nullptr;
  int count = 0;
  m_list.GetListDataPiont(rows, count);
  if (row < 0 || row >= count || !rows) return 0;
  char* record = rows + (size_t)row * kRecordSize;
  const krhold::HoldRow* r = reinterpret_cast<const krhold::HoldRow*>(record);
  const std::string code = Text(r->szTradeCode, sizeof r->szTradeCode);
  const std::string name = Text(r->szContractName, sizeof r->szContractName);
  if (code.empty()) {
    MessageBox("点击行合约交易代码为空", "提示", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The texts stay valid during the calls: the windows copy what they keep.
  if (m_hMsgWnd[0]) {
    // The meaning of wParam depends on the message: a double click sends the address of the whole
    // record, a single click the trade code with 1 as lParam. The record address is good only
    // during the call, as a later refresh refills the rows.
    if (doubleClick)
      ::SendMessageA(m_hMsgWnd[0], (UINT)m_nMsg[1], reinterpret_cast<WPARAM>(record), 0);
    else
      ::SendMessageA(m_hMsgWnd[0], (UINT)m_nMsg[0], reinterpret_cast<WPARAM>(code.c_str()), 1);
  }
  // Both kinds of click look the same to this window: the first message with the trade code and
  // the contract name.
  if (m_hMsgWnd[1])
    ::SendMessageA(m_hMsgWnd[1], (UINT)m_nMsg[0], reinterpret_cast<WPARAM>(code.c_str()),
                   reinterpret_cast<LPARAM>(name.c_str()));
  return 1;
}

LRESULT CKRWnd_QueryHold::OnRowClick(WPARAM wParam, LPARAM) { return RowClick((int)wParam, false); }
LRESULT CKRWnd_QueryHold::OnRowDblClk(WPARAM wParam, LPARAM) { return RowClick((int)wParam, true); }

// ---- closes ----------------------------------------------------------------------------------------------

LRESULT CKRWnd_QueryHold::OnCloseOne(WPARAM, LPARAM) {
  m_nCloseMode = 1;
  // Cleared before any check, so leaving early does not keep the contract of an earlier close.
  m_closeCode.clear();
  m_closeKind = 0;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  char* rows = nullptr;
  int count = 0;
  m_list.GetListDataPiont(rows, count);
  if (row < 0 || row >= count || !rows) return 0;
  const krhold::HoldRow& r = *reinterpret_cast<const krhold::HoldRow*>(rows + (size_t)row * kRecordSize);
  if (r.cPositionSide != '0' && r.cPositionSide != '1' && r.cPositionSide != '2') return 0;
  const std::string code = Text(r.szContractCode, sizeof r.szContractCode);
  const std::string name = Text(r.szContractName, sizeof r.szContractName);
  // Only positions on sides '0', '1' and '2' get this far; other rows return without a word, while
  // a known side with nothing available is explained to the trader.
  if (r.llAvailable == 0) {
    CString text;
    text.Format("合约编码:%s\n合约名称:%s\n持仓可用数为0,无法进行平仓交易!", code.c_str(), name.c_str());
    MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The close goes to this contract and kind, looked up again when the dialog's choice arrives.
  m_closeCode = code;
  m_closeKind = r.cPositionSide;
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nAllMode = 0;
  dlg.m_strCode = code.c_str();
  dlg.m_strName = name.c_str();
  dlg.m_llQuantity = r.llAvailable;
  dlg.m_nSide = krhold::CloseSide(r.cPositionSide);
  dlg.m_nMarket = krhold::DialogMarketOf(r.nMarket);
  dlg.m_hOwnerWnd = m_hWnd;
  // The modal dialog runs a message loop, so timer refreshes go on behind it and can replace the
  // row r refers to. The dialog therefore gets its own copy, and r is not read after DoModal.
  dlg.m_closeRows.assign(1, r);  // the position as the row shows it
  PrepareDialog(dlg);
  // The order does not leave from here. OnHoldPayOff sends it when the dialog's posted pick
  // arrives, and takes the quantity from that pick.
  if (dlg.DoModal() == IDOK) m_llCloseQuantity = dlg.m_llEntered;
  return 0;
}

LRESULT CKRWnd_QueryHold::OnCloseAll(WPARAM, LPARAM) {
  m_nCloseMode = 2;
  long long total = 0;
  // The positions as shown now: the question totals them, and the closes are built from exactly these.
  std::vector<krhold::HoldRow> shown;
  for (const krhold::HoldRow& r : m_holds)
    if (r.cPositionSide == '0' || r.cPositionSide == '1' || r.cPositionSide == '2') {
      const long long a = r.llAvailable;
      if (a > 0) {
        // The comparison is arranged so that it cannot overflow itself. With total at LLONG_MAX -
        // 5 and a at 10, total exceeds LLONG_MAX - 10 and the sum is held at LLONG_MAX; with 300
        // and 200 it is simply 500.
        total = total > LLONG_MAX - a ? LLONG_MAX : total + a;  // a server's values: no overflow
        shown.push_back(r);
      }
    }
  // Only positive amounts were added, so a zero total means exactly that shown is empty.
  if (total == 0) {
    MessageBox("所有合约可用数量为0，无法平仓！", "提示", MB_OK);
    return 0;
  }
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nAllMode = 1;
  dlg.m_llQuantity = total;
  // -1 stands for no single side or market, as the positions may differ in both.
  dlg.m_nSide = -1;
  dlg.m_nMarket = -1;
  dlg.m_hOwnerWnd = m_hWnd;
  dlg.m_closeRows = shown;
  PrepareDialog(dlg);
  dlg.DoModal();
  return 0;
}

LRESULT CKRWnd_QueryHold::OnHoldPayOff(WPARAM, LPARAM) {
  // What the dialog confirmed came with the post; nothing of the dialog's or the pane's fields is read again.
  KrHoldPayoffPick pick;
  // Without a pick waiting for this window the message has no effect, and m_nCloseMode keeps its
  // value.
  if (!KR_HoldPayoffTake(m_hWnd, &pick)) return 1;
  if (pick.allMode)
    HoldPayOffAll(pick);
  else
    HoldPayOffSingle(pick);
  m_nCloseMode = 0;
  return 1;
}

void CKRWnd_QueryHold::HoldPayOffSingle(const KrHoldPayoffPick& pick) {
  const int priceType = pick.priceType;
  const __int64 price = pick.price;
  // A pick with exactly one row names the position itself and overrides what OnCloseOne stored.
  // Otherwise the stored code and kind are used for the search below.
  if (pick.rows.size() == 1) {
    m_closeCode = Text(pick.rows[0].szContractCode, sizeof pick.rows[0].szContractCode);
    m_closeKind = pick.rows[0].cPositionSide;
  }
  m_llCloseQuantity = pick.quantity;
  // The position chosen at "平仓" must still be held with some available (as the last refresh holds it); the
  // close itself is the confirmed one.
  const krhold::HoldRow* pos = nullptr;
  for (const krhold::HoldRow& r : m_holds)
    if (r.cPositionSide == m_closeKind && Text(r.szContractCode, sizeof r.szContractCode) == m_closeCode) {
      pos = &r;
      break;
    }
  // pos is null when the position has gone since the question, and then there is no name to show.
  // Both cases end the close; the log entry is written even when there is no window for a box.
  if (!pos || pos->llAvailable == 0) {
    const std::string name = pos ? Text(pos->szContractName, sizeof pos->szContractName) : std::string();
    KR_AddLogInfo(40009, 5, "合约编码:%s 合约名称:%s 持仓可用数量为0,无法进行平仓交易!", m_closeCode.c_str(), name.c_str());
    if (m_hWnd) {
      CString text;
      text.Format("合约编码:%s\n合约名称:%s\n持仓可用数为0,无法进行平仓交易!", m_closeCode.c_str(), name.c_str());
      MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  // This has to be a copy. A message box in SplitRows lets timer refreshes run, and these refill
  // m_holds, leaving pos pointing at storage that may be gone.
  const krhold::HoldRow chosen = pick.rows.size() == 1 ? pick.rows[0] : *pos;  // as shown at the question
  std::vector<CKROptionReqFun0200> rows(1);
  krhold::CloseRow(chosen, priceType, price, pick.quantity, rows[0]);
  // The account is filled in before the split, so the splitter is given a row that already carries
  // it.
  if (!PrepareData0200Single(rows[0])) {
    KR_AddErrorLog(40009, 6, "CKRWnd_QueryHold::HoldPayOffSingle", __LINE__, "准备数据失败");
    return;
  }
  if (!SplitRows(chosen, priceType, rows)) return;
  SendCloseOrders(rows);
}

void CKRWnd_QueryHold::HoldPayOffAll(const KrHoldPayoffPick& pick) {
  const int priceType = pick.priceType;
  // The positions the question totalled, as shown then: a refresh since changes nothing that leaves.
  std::vector<krhold::HoldRow> closing;
  for (const krhold::HoldRow& r : pick.rows)
    if ((r.cPositionSide == '0' || r.cPositionSide == '1' || r.cPositionSide == '2') && r.llAvailable > 0)
      closing.push_back(r);
  if (closing.empty()) return;
  // The dialog may have stood open for a while, so the snapshots are read again before prices are
  // taken from them.
  ReadMarket(m_nOptionMarket, 1104, m_optionSnaps, reinterpret_cast<char*>(m_optionKeys.data()),
             (int)m_optionKeys.size());
  // Every position's rows are built (and split) before any goes: a split that fails sends none.
  std::vector<std::vector<CKROptionReqFun0200>> requests;
  for (const krhold::HoldRow& pos : closing) {
    // A price is worked out for price type 1 alone; the other types go out with 0.
    const __int64 price =
        priceType == 1 ? krhold::CloseAllPrice(pos, m_optionSnaps.data(), (int)m_optionSnaps.size()) : 0;
    std::vector<CKROptionReqFun0200> rows(1);
    krhold::CloseRow(pos, priceType, price, pos.llAvailable, rows[0]);
    if (!PrepareData0200Single(rows[0])) {
      KR_AddErrorLog(40009, 6, "CKRWnd_QueryHold::HoldPayOffAll", __LINE__, "准备数据失败");
      // Two failures, two results: a position without an account is logged and left out while the
      // others go on, but a failed split below abandons the whole close.
      continue;
    }
    if (!SplitRows(pos, priceType, rows)) return;  // nothing goes out
    requests.push_back(std::move(rows));
  }
  for (std::vector<CKROptionReqFun0200>& rows : requests)
    if (!SendCloseOrders(rows)) return;  // told; the rest stays unsent
}

bool CKRWnd_QueryHold::PrepareData0200Single(CKROptionReqFun0200& row) {
  char ref[24];
  m_refs.MakeOrderRef(ref);
  // The pane itself is passed along as the source of the account data. On false the callers do not
  // send this row.
  if (!m_refs.FillAccount(*this, row)) {
    KR_AddErrorLog(40001, 6, "CKRWnd_QueryHold::PrepareData0200Single", __LINE__, "获取股东代码失败!");
    return false;
  }
  return true;
}

bool CKRWnd_QueryHold::SplitRows(const krhold::HoldRow& pos, int priceType, std::vector<CKROptionReqFun0200>& rows) {
  const __int64 max = krhold::CloseMaxPerOrder(pos, priceType, m_contracts.data(), (int)m_contracts.size(),
                                               m_basics.data(), (int)m_basics.size());
  // A limit of 0 means that none applies. With a limit of 10, a row for 8 goes unchanged and one
  // for 25 is handed to the splitter. Only the first row is measured, so callers pass a single
  // unsplit row.
  if (max == 0 || rows.empty() || rows[0].llQuantity <= max) return true;
  const KR_QueryHoldCalls calls = KR_QueryHoldBound();
  int count = (int)rows.size();
  CKROptionReqFun0200* split = new CKROptionReqFun0200[(size_t)count];
  std::copy(rows.begin(), rows.end(), split);
  // With no splitter bound the result is -1, so an order above the limit is refused instead of
  // being sent whole.
  const int r = calls.Split ? calls.Split(split, count, max) : -1;
  // The rows are copied back before the array is freed. Whatever split points to after the call is
  // released with delete[], so it has to be a new[] block. On failure rows is unchanged.
  if (r == 0) rows.assign(split, split + count);
  delete[] split;
  if (r != 0) {
    MessageBox("拆单失败,禁止委托下单!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Serves the order log only; the order's price does not pass through here. An unknown trade code
// gives 4 decimals.
int CKRWnd_QueryHold::LogDecimals(const char* tradeCode) const {
  for (const krhold::BasicInfo& b : m_basics)
    if (std::strncmp(b.szTradeCode, tradeCode, sizeof b.szTradeCode) == 0) return krhold::PriceDecimals(b);
  return 4;
}

bool CKRWnd_QueryHold::SendCloseOrders(std::vector<CKROptionReqFun0200>& rows) {
  if (rows.empty()) return false;
  const int count = (int)rows.size();
  // Starting at -1 sends rows that fail the check down the same path as a failed send: logged,
  // told to the trader, and false returned.
  int sent = -1;
  if (KrOptionOrderRowsSendable(rows.data(), count))
    sent = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, OptionServer(), reinterpret_cast<char*>(rows.data()),
                          count, nullptr, 0, nullptr, 0);
  if (sent <= 0) {
    KR_AddErrorLog(40009, 6, "CKRWnd_QueryHold::SendCloseOrders", __LINE__, "发送委托失败!");
    MessageBox("发送委托失败!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Kept under the request's number, by which OnTradeAnswer recognises its own answer and can name
  // the rows whose outcome is unknown.
  m_waiting.Sent(sent, rows.data(), count);
  for (const CKROptionReqFun0200& row : rows) {
    std::string name, tradeCode;
    // From here on the order is already out and the lookups serve the log. A contract that is not
    // in the table is logged with an empty name.
    for (const CKROptionAnsFun0122& c : m_contracts)
      if (c.nLeading == row.nMarket && std::strncmp(c.szContractCode, row.szContractCode, 16) == 0) {
        name = Text(c.szContractName, sizeof c.szContractName);
        tradeCode = Text(c.szTradeCode, sizeof c.szTradeCode);
        break;
      }
    int decimals = 4;
    // The request row is matched to a held position, whose trade code then leads to the decimals;
    // without a match they stay at 4.
    for (const krhold::HoldRow& h : m_holds)
      if (std::strncmp(h.szContractCode, row.szContractCode, 16) == 0) {
        decimals = LogDecimals(h.szTradeCode);
        break;
      }
    KR_QueryLogEntrustOrder(row, name.c_str(), decimals, krquery::kCloseOrderSet);
  }
  return true;
}

LRESULT CKRWnd_QueryHold::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's: copied
  if (head.nFunNo != 140200) return 0;
  KR_QueryPlayTradeSound(head.nResult != 0 ? krquery::kSoundOrderFailed : krquery::kSoundOrderSent);
  char* rows = nullptr;
  int count = 0;
  // Any failure sets count to 0, so the loops and texts below do not touch rows, which may be
  // null.
  if (OptionServer() < 0 || KR_GetAns(140200, OptionServer(), rows, count, 0, 0, head.nPackId) != 0 || !rows) count = 0;
  const CKROptionAnsFun0200* ans = reinterpret_cast<const CKROptionAnsFun0200*>(rows);
  // Rows whose outcome the transport cannot tell (the rest of the request never came, or the link was lost)
  // are named to the trader, to be looked up in 当日委托.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  // Asked before Answered is given this pack, because the question is whether the request was
  // waiting when the answer came.
  const bool ours = m_waiting.Waiting(head.nPackId) > 0;
  // nResult gives three cases: 0 is accepted, the two lost codes are unknown, and any other value
  // is refused. The two flags are never both true.
  const std::vector<CKROptionReqFun0200> lost =
      m_waiting.Answered(head.nPackId, unknown, head.nResult != 0 && !unknown, ans, count);
  if (!lost.empty()) {
    const std::string text = krhold::UnknownOrdersText(lost);
    KR_AddLogInfo(40009, 5, "%s", text.c_str());
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONEXCLAMATION);
  }
  // Limited to requests this pane has waiting, so an answer to somebody else's order does not
  // raise a box here.
  if (head.nResult != 0 && !unknown && ours) {
    // A refused close is said to the trader whatever the success-tip setting; the sound alone tells nothing.
    const std::string text = krhold::RefusedCloseText(head.szResult, sizeof head.szResult, ans, count);
    KR_AddLogInfo(40009, 5, "%s", text.c_str());
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONEXCLAMATION);
  }
  if (head.nResult != 0) {
    for (int i = 0; i < count; ++i) {
      const std::string err = Text(ans[i].szErrText, sizeof ans[i].szErrText);
      if (!err.empty())
        KR_AddLogInfo(50001, 7, "委托失败,合约编码:%s,%s ", Text(ans[i].szContractCode, sizeof ans[i].szContractCode).c_str(),
                      err.c_str());
    }
  } else if (count > 0) {
    KR_QueryLogEntrustAnswer(count, ans);
  }
  // The answer block belongs to this method and ans points into it, so it is freed after the last
  // use. A return added after KR_GetAns would have to free it too.
  delete[] rows;
  return 0;
}
