// The position pane of the hot-key window's query side. See KrOkdQuery.h.
#include <algorithm>
#include <cstring>

#include "KrOkdQuery.h"
#include "KrOrderKit.h"
#include "KrOrderRowCheck.h"
#include "KrPath.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKept.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "OptionKeyDeskRes.h"

namespace okd {

namespace {

// Keeps a list of option positions valued against market data and turns close commands into 140200
// order requests. While the window is visible, a timer drives RefreshStep, which reads the
// positions, asks for snapshots, works out profits and hands the rows to the list. m_holds backs
// the list and is also the source for closes, so a reload is followed by ShowRows. A close takes
// two steps: a command handler records the target and opens a dialog, then OnCloseOne or
// OnCloseAll builds the rows for SendCloses. OnTradeAnswer matches the answers to those requests
// by pack id.
enum {
  kCmdRefresh = WM_USER + 31484,
  kCmdClose = WM_USER + 31485,
  kCmdCloseAll = WM_USER + 31486,
  kRefreshRequest = KR_OKDQ_HOLDS_CHANGED,
  kMarketAnswer = WM_USER + 901,
};

const KRLISTCTRL_HEAD kHoldColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 0, 1, 2},           {"合约编码", 31005, 60, 16, 0, 80, 0, 5, 2},
    {"合约名称", 31005, 100, 40, 0, 130, 0, 5, 2}, {"类别", 31209, 230, 1, 0, 50, 0, 5, 2},
    {"合约性质", 31208, 230, 1, 0, 60, 0, 5, 2},   {"前持仓", 31006, 239, 8, 3, 50, 0, 3, 2},
    {"今开仓", 31006, 287, 8, 2, 40, 0, 3, 2},     {"今平仓", 31006, 295, 8, 2, 40, 0, 3, 2},
    {"预估行权盈亏", 31003, 351, 8, 0, 100, 0, 2, 2}, {"浮动盈亏", 31003, 343, 8, 2, 80, 0, 2, 2},
    {"可用数", 31006, 247, 8, 2, 50, 0, 3, 2},     {"总持仓", 31006, 255, 8, 0, 60, 0, 3, 2},
    {"合约代码", 31005, 76, 24, 0, 140, 0, 5, 2},
};
// These indexes count from 0 in kHoldColumns: 1 is 合约编码, 4 is 合约性质, 9 is 浮动盈亏. Moving a column
// means changing them too, because OnClosePosition identifies the position by the text of cells 1
// and 4.
const int kCodeColumn = 1;
const int kKindColumn = 4;
const int kProfitColumn = 9;

std::string Field(const char* p, size_t n) { return krquery::FieldText(p, n); }

// Position kinds other than these three are left out of a close-all, both from its total and from
// its rows.
bool Closable(char kind) { return kind == '0' || kind == '1' || kind == '2'; }

}  // namespace

BEGIN_MESSAGE_MAP(CKRWnd_QueryHold, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(kRefreshRequest, OnRefreshRequest)
  ON_MESSAGE(kCmdClose, OnClosePosition)
  ON_MESSAGE(KR_OKDQ_LIST_DBLCLK, OnClosePosition)
  ON_MESSAGE(kCmdCloseAll, OnCloseAllPositions)
  ON_MESSAGE(KR_OKDQ_CLOSE_ONE, OnCloseOne)
  ON_MESSAGE(KR_OKDQ_CLOSE_ALL, OnCloseAll)
  ON_MESSAGE(kMarketAnswer, OnMarketAnswer)
  ON_MESSAGE(KR_OKDQ_TRADE_ANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryHold::CKRWnd_QueryHold()
    : m_hHost(nullptr), m_nOptionMarket(-1), m_nStockMarket(-1), m_nCloseRow(-1), m_closeKind(0), m_bBusy(false) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
  // Overwrites the defaults set above for the first kColumns heads. kHoldColumns must hold at
  // least kColumns entries, or the copy reads past its end.
  std::copy(kHoldColumns, kHoldColumns + kColumns, m_heads);
  std::memset(&m_close, 0, sizeof m_close);
  m_refs.SetYearBase(256);  // the year's low byte, as the re-orders of the cancellable pane
}

CKRWnd_QueryHold::~CKRWnd_QueryHold() {}

int CKRWnd_QueryHold::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  // The profit column's title by the configured product name (at most 19 characters).
  char product[20] = "";
  CString folder;
  // Without a config folder product stays empty and ProfitTitle gets an empty string; with a
  // folder but no PRDNAME entry it gets "KR".
  if (KR_OnGetConfigPath(folder) == 0 && !folder.IsEmpty()) {
    const std::string ini = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
    ::GetPrivateProfileStringA("SYSTEM", "PRDNAME", "KR", product, sizeof product, ini.c_str());
  }
  // The copy leaves the last byte alone. It is still 0 from the table's initialiser, so a title
  // that is too long is cut but stays terminated. This has to happen before m_heads goes to
  // SetHeadDef.
  std::strncpy(m_heads[kProfitColumn].szTitle, okdq::ProfitTitle(product), sizeof m_heads[kProfitColumn].szTitle - 1);
  // An owner-data list stores no row text of its own; it works from the memory ShowRows gives it.
  // The empty rectangle is replaced by PlaceList below.
  if (!m_qlist.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 0, 0), this, kListId)) return -1;
  m_qlist.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT);
  m_qlist.EnableSort(1, 0);
  m_qlist.SetHeadDef(m_heads, kColumns, kRowSize, 2);
  m_qlist.SetListKind(okdq::kListHold);
  m_qlist.ShowWindow(SW_SHOW);
  PlaceList();
  SetTimer(kTimer, kTimerMs, nullptr);
  return 0;
}

void CKRWnd_QueryHold::PlaceList() {
  if (!m_qlist.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_qlist.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

// ---- refresh --------------------------------------------------------------------------------------------------

void CKRWnd_QueryHold::FindServers() {
  m_nOptionMarket = HoldMarketServer(m_nOptionMarket, kOptionMarketType);  // found again once it has ended
  if (m_nOptionMarket >= 0) {
    // Both tables are read only while empty, so a read that brings nothing is tried again on the
    // next step. After that, m_basics changes only when OnMarketAnswer receives a new 1032 answer.
    if (m_basics.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1032, m_basics);
    if (m_codes.empty()) krquery::ReadKeptMarket(m_nOptionMarket, 1012, m_codes);
  }
}

void CKRWnd_QueryHold::ReadPositions() {
  // Returning before the clear below means that m_holds, and so the list, keeps the last rows
  // while no account is found.
  if (OptionServer() < 0 && !FindOptionServer()) return;  // no option account: nothing read
  m_nStockMarket = FindMarketServer(kStockMarketType);
  char* rows = nullptr;
  int count = 0;
  // A failed read counts as zero rows, so unlike a missing account it empties m_holds.
  if (KR_GetAns(140302, OptionServer(), rows, count, 0, 0, 0) != 0 || !rows) count = 0;
  m_holds.clear();
  if (count > 0) {
    // The resize may move the storage. A pointer got from FindClosable must not be used after this
    // method has run again.
    m_holds.resize((size_t)count);
    std::memcpy(m_holds.data(), rows, (size_t)count * sizeof(CKROptionAnsFun0302));
  }
  // The buffer belongs to this method and is released on the failure path too; delete[] accepts
  // null.
  delete[] rows;
}

void CKRWnd_QueryHold::ShowRows() {
  // The list gets the address of m_holds' own storage, so this must follow each ReadPositions. An
  // empty vector is passed as null with a count of 0.
  m_qlist.SetListDataPiont(m_holds.empty() ? nullptr : reinterpret_cast<char*>(m_holds.data()), (int)m_holds.size());
}

void CKRWnd_QueryHold::RequestSnapshots() {
  // One option code record per position row, in row order.
  m_holdCodes.clear();
  for (const CKROptionAnsFun0302& r : m_holds) m_holdCodes.push_back(krhold::OptionKeyOf(r));
  // The code vectors are built even when no market server is known; only the send is skipped.
  // ReadSnapshots uses the same vectors as its keys.
  if (!m_holdCodes.empty() && m_nOptionMarket >= 0) {
    __KR_ReqHead_Normal head =
        KrQueryMarketHead(1104, (int)m_holdCodes.size(), (int)sizeof(CKRDCM_struOptionMarketCode), nullptr);
    std::vector<CKRDCM_struOptionMarketCode> body(m_holdCodes);
    KR_RADorivuSendReqData(m_nOptionMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()),
                           nullptr, nullptr, nullptr, nullptr);
  }
  // One record per distinct underlying.
  m_underCodes.clear();
  // Positions on the same underlying share one record: rows on A, A and B give three option codes
  // but two underlying codes. The search is linear over the records gathered so far.
  for (const CKROptionAnsFun0302& r : m_holds) {
    const bool known = std::any_of(m_underCodes.begin(), m_underCodes.end(), [&](const CKRDCM_struStockMarketCode& u) {
      return std::strncmp(u.szCode, r.szSecCode, sizeof u.szCode) == 0;
    });
    if (known) continue;
    CKRDCM_struStockMarketCode u;
    // Zeroing first leaves the rest of szName 0 when szUnderlyingName is shorter. The two copies
    // need szSecCode to be at least as wide as szCode, and szName at least as wide as
    // szUnderlyingName.
    std::memset(&u, 0, sizeof u);
    std::memcpy(u.szCode, r.szSecCode, sizeof u.szCode);
    std::memcpy(u.szName, r.szUnderlyingName, sizeof r.szUnderlyingName);
    u.nMarket = r.nMarket;
    m_underCodes.push_back(u);
  }
  if (!m_underCodes.empty() && m_nStockMarket >= 0) {
    __KR_ReqHead_Normal head =
        KrQueryMarketHead(1101, (int)m_underCodes.size(), (int)sizeof(CKRDCM_struStockMarketCode), nullptr);
    std::vector<CKRDCM_struStockMarketCode> body(m_underCodes);
    KR_RADorivuSendReqData(m_nStockMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()),
                           nullptr, nullptr, nullptr, nullptr);
  }
}

void CKRWnd_QueryHold::ReadSnapshots() {
  std::vector<CKRDCM_struOptionMarketCode> codes(m_holdCodes);
  std::vector<CKRDCM_struStockMarketCode> unders(m_underCodes);
  // Old snapshots are dropped before the read, so a price from an earlier set of positions cannot
  // be used when the new read brings nothing.
  m_optionSnaps.clear();
  m_underSnaps.clear();
  if (!codes.empty())
    krquery::ReadKeptMarket(m_nOptionMarket, 1104, m_optionSnaps, reinterpret_cast<char*>(codes.data()), (int)codes.size());
  if (!unders.empty())
    krquery::ReadKeptMarket(m_nStockMarket, 1101, m_underSnaps, reinterpret_cast<char*>(unders.data()), (int)unders.size());
}

// The order matters: the server handles come first, the positions give the codes, the codes select
// the snapshots, and the snapshots feed the profits. The list is refreshed last so that it shows
// the values just worked out.
void CKRWnd_QueryHold::RefreshStep() {
  FindServers();
  ReadPositions();
  RequestSnapshots();
  ReadSnapshots();
  // When positions, option snapshots or basic rows are missing, the calculation is skipped and the
  // rows are shown as they were read. Missing underlying snapshots do not stop it.
  if (!m_holds.empty() && !m_optionSnaps.empty() && !m_basics.empty()) {
    void* buffer = nullptr;
    int count = 0;
    m_rate.clear();
    if (KR_GetRateParam(buffer, count, 0) == 0 && buffer && count > 0) {
      // Only the last rate record is used: with count 3 the pointer lands on record 2. Its first
      // 14 int32 values are copied, so KR_struRateParam must be at least 56 bytes long.
      const int32_t* last = reinterpret_cast<const int32_t*>(static_cast<const KR_struRateParam*>(buffer) + (count - 1));
      m_rate.assign(last, last + 14);
    }
    delete[] static_cast<KR_struRateParam*>(buffer);
    // m only borrows pointers into the member vectors, so none of them may change before
    // CalcHoldProfit returns. A rate that was not read is passed as null.
    okdq::HoldMarket m;
    m.basics = m_basics.data(), m.basicCount = (int)m_basics.size();
    m.options = m_optionSnaps.data(), m.optionCount = (int)m_optionSnaps.size();
    m.underlyings = m_underSnaps.data(), m.underlyingCount = (int)m_underSnaps.size();
    m.rate = m_rate.empty() ? nullptr : m_rate.data();
    okdq::CalcHoldProfit(m_holds.data(), (int)m_holds.size(), m);
  }
  ShowRows();
}

void CKRWnd_QueryHold::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTimer && IsWindowVisible()) {
    // m_bBusy is shared with OnShowWindow, so a tick that arrives while a step is still running
    // does not start a second one.
    krquery::BusyScope busy(m_bBusy);
    if (busy.Entered()) RefreshStep();
  }
  CKR_QueryPaneBase::OnTimer(nIDEvent);
}

void CKRWnd_QueryHold::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  // Refreshes as soon as the pane appears, since ticks are ignored while it is hidden and the rows
  // may be old.
  krquery::BusyScope busy(m_bBusy);
  if (busy.Entered()) RefreshStep();
}

LRESULT CKRWnd_QueryHold::OnRefresh(WPARAM, LPARAM) {
  // The rows as kept: the next step values them again.
  ReadPositions();
  ShowRows();
  return 1;
}

LRESULT CKRWnd_QueryHold::OnRefreshRequest(WPARAM, LPARAM) {
  // A hidden pane skips the reload; OnShowWindow runs a full step when it is shown again.
  if (IsWindowVisible()) {
    ReadPositions();
    ShowRows();
  }
  return 1;
}

LRESULT CKRWnd_QueryHold::OnMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam || m_nOptionMarket < 0) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy
  // Only basic information is taken from market answers here. Snapshot answers are passed over,
  // because ReadSnapshots fetches those rows on each step.
  if (head.nResult != 0 || head.nFunNo != 1032) return 1;
  char* rows = nullptr;
  int count = 0;
  // A failed or empty read leaves the current m_basics in place.
  if (KR_RADorivuGetAnsData(m_nOptionMarket, reinterpret_cast<char*>(&head), 0, rows, count) == 0 && rows && count > 0) {
    m_basics.resize((size_t)count);
    std::memcpy(m_basics.data(), rows, (size_t)count * sizeof(KRMD_struOptionBasicInfo));
  }
  delete[] rows;
  return 1;
}

// ---- closes ---------------------------------------------------------------------------------------------------

int CKRWnd_QueryHold::Tip(const char* text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Tip_Dlg dlg(this, IDD_OKD_TIP, IDC_OKD_TIP_TEXT, AfxGetResourceHandle());
  dlg.SetTipTitle("提示");
  dlg.SetTipText(text);
  dlg.m_bShowCancel = 0;
  // DoModal runs its own message loop, so timers and reloads can replace m_holds while the tip is
  // open. Callers must not use a position pointer after it returns.
  return (int)dlg.DoModal();
}

void CKRWnd_QueryHold::FocusBack() {
  // Posted rather than sent, so the host handles it after the current handler has finished.
  if (m_hHost) ::PostMessageA(m_hHost, KR_OKDQ_FOCUS_BACK, 0, 0);
}

// Finds the first row with this code and kind that still has something available. A matching row
// with 0 available is passed over, and logged if asked, so a later duplicate can still be found.
// The result points into m_holds and is valid only until the next reload.
const CKROptionAnsFun0302* CKRWnd_QueryHold::FindClosable(const std::string& code, char kind, bool log) {
  for (const CKROptionAnsFun0302& r : m_holds) {
    if (r.cPositionSide != kind || Field(r.szContractCode, sizeof r.szContractCode) != code) continue;
    if (r.llAvailable > 0) return &r;
    if (log)
      KR_AddLogInfo(kModule, 5, "合约代码:%s 可用数量为0，无法平仓", Field(r.szContractCode, sizeof r.szContractCode).c_str());
  }
  return nullptr;
}

LRESULT CKRWnd_QueryHold::OnClosePosition(WPARAM, LPARAM) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  // The previous target is cleared first, so an attempt that ends early below leaves nothing for
  // OnCloseOne to act on.
  m_nCloseRow = -1;
  m_closeCode.clear();
  m_closeKind = 0;
  const int row = m_qlist.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= m_qlist.GetListItems()) return 0;
  m_nCloseRow = row;
  // The position is identified by the text shown and not by using row as an index into m_holds, so
  // the list's order need not match the vector's.
  const std::string code = (LPCSTR)m_qlist.GetCellText(row, kCodeColumn);
  const std::string kindText = (LPCSTR)m_qlist.GetCellText(row, kKindColumn);
  const char kind = okdq::KindOfText(kindText.c_str());
  if (!kind) {
    Tip("无效持仓，请选择正确的持仓合约！");
    FocusBack();
    return 0;
  }
  const CKROptionAnsFun0302* pos = FindClosable(code, kind, false);
  if (!pos) {
    Tip("合约可用数量为0，无法平仓！");
    FocusBack();
    return 0;
  }
  // The close goes to this contract and kind, found again when the dialog's record arrives.
  m_closeCode = code;
  m_closeKind = kind;
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nAllMode = 0;
  // The fields are copied out of pos before DoModal, because a reload during the dialog can
  // invalidate the pointer.
  dlg.m_llQuantity = pos->llAvailable;
  dlg.m_strCode = code.c_str();
  dlg.m_strName = Field(pos->szContractName, sizeof pos->szContractName).c_str();
  dlg.m_nDirection = kind == '0' ? 1 : 2;
  dlg.m_hNotifyWnd = m_hWnd;
  dlg.m_pCloseParam = &m_close;
  dlg.DoModal();
  FocusBack();
  return 0;
}

LRESULT CKRWnd_QueryHold::OnCloseAllPositions(WPARAM, LPARAM) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  // The positions closed are those the dialog counts: a reload while it is open changes nothing that leaves.
  m_closing.clear();
  long long total = 0;
  for (const CKROptionAnsFun0302& r : m_holds) {
    if (!Closable(r.cPositionSide)) continue;
    // Rows with nothing available are copied too, and OnCloseAll logs and skips them. Available
    // quantities of 5, 0 and 3 give three rows and a total of 8. The total is capped at 2 to the
    // power 62.
    m_closing.push_back(r);
    if (r.llAvailable > 0) total = std::min<long long>(total + r.llAvailable, (long long)1 << 62);
  }
  if (total == 0) {
    m_closing.clear();
    Tip("所有合约可用数量为0，无法平仓！");
    FocusBack();
    return 0;
  }
  CKRDialog_HoldPayoff dlg(this);
  dlg.m_nAllMode = 1;
  dlg.m_llQuantity = total;
  dlg.m_nDirection = 0;
  dlg.m_hNotifyWnd = m_hWnd;
  // Any result but IDOK discards the copied positions, so a later close-all message finds nothing
  // to send.
  if (dlg.DoModal() != IDOK) m_closing.clear();
  FocusBack();
  return 0;
}

LRESULT CKRWnd_QueryHold::OnCloseOne(WPARAM wParam, LPARAM lParam) {
  const int priceType = (int)wParam;
  const KR_struCloseParam* rec = reinterpret_cast<const KR_struCloseParam*>(lParam);
  // A kind of 0 means that no close is waiting. The target is used up below, so a second message
  // for the same question does nothing.
  if (!rec || m_closeKind == 0) return 1;
  const std::string code = m_closeCode;
  const char kind = m_closeKind;
  m_closeKind = 0;
  m_closeCode.clear();
  // The lookup is repeated because the rows may have been reloaded since the dialog opened.
  const CKROptionAnsFun0302* pos = FindClosable(code, kind, true);
  if (!pos) {
    // Gone since the dialog opened, or nothing left to close: nothing goes out.
    Tip("合约可用数量为0，无法平仓！");
    FocusBack();
    return 1;
  }
  std::vector<CKROptionReqFun0200> rows(1);
  // The typed price counts only for price type 1; other types carry 0.
  okdq::CloseRow(*pos, priceType, rec->llQuantity, priceType == 1 ? rec->llPrice : 0, rows[0]);
  SendCloses(rows);
  return 1;
}

LRESULT CKRWnd_QueryHold::OnCloseAll(WPARAM wParam, LPARAM) {
  const int priceType = (int)wParam;
  std::vector<CKROptionAnsFun0302> closing;
  closing.swap(m_closing);  // one close per question
  if (priceType == 1) ReadSnapshots();  // the counterparty prices as they are now
  std::vector<CKROptionReqFun0200> rows;
  std::string unpriced;
  for (const CKROptionAnsFun0302& r : closing) {
    if (r.llAvailable <= 0) {
      KR_AddLogInfo(kModule, 5, "合约代码:%s 可用数量为0，无法平仓", Field(r.szTradeCode, sizeof r.szTradeCode).c_str());
      continue;
    }
    const int64_t price =
        priceType == 1 ? okdq::CloseAllPrice(r, m_optionSnaps.data(), (int)m_optionSnaps.size()) : 0;
    if (priceType == 1 && price <= 0) {
      // A limit order at 0 would be refused or worse: left out and named.
      const std::string c = Field(r.szContractCode, sizeof r.szContractCode);
      KR_AddLogInfo(kModule, 5, "合约代码:%s 没有取得行情价格，未平仓", c.c_str());
      unpriced += (unpriced.empty() ? "" : ",") + c;
      continue;
    }
    CKROptionReqFun0200 row;
    okdq::CloseRow(r, priceType, r.llAvailable, price, row);
    rows.push_back(row);
  }
  // The priced rows go out before the tip, which blocks until it is closed. With three positions
  // and one of them unpriced, two rows are sent and the third is then named.
  if (!rows.empty()) SendCloses(rows);
  if (!unpriced.empty()) Tip(("没有取得行情价格，未平仓，合约编码:" + unpriced).c_str());
  return 1;
}

// Completes the rows in place with account data and a shared reference, then sends them as one
// request. It is all or nothing: if the row check fails, nothing is sent and the trader sees the
// same message as for a failed send.
bool CKRWnd_QueryHold::SendCloses(std::vector<CKROptionReqFun0200>& rows) {
  if (!FindOptionServer()) return false;  // no option account: nothing goes out
  char ref[24];
  m_refs.MakeOrderRef(ref);  // one reference for the rows of this request
  int accountCount = 0;
  const char* accounts = AccountRecords(accountCount);
  for (CKROptionReqFun0200& row : rows) okdq::FillReorderAccount(row, LoginBlock(), accounts, accountCount, ref);
  const bool sent = KrOptionOrderRowsSendable(rows.data(), (int)rows.size()) &&
                    SendTradeRequest(140200, reinterpret_cast<char*>(rows.data()), (int)rows.size());
  if (!sent) {
    KR_AddLogInfo(kOrderModule, 7, "平仓委托发送失败,%d条", (int)rows.size());
    Tip("发送委托失败!");
    return false;
  }
  // The pack id is taken straight after the send, before another request can replace it.
  // OnTradeAnswer needs it to find these rows again.
  m_closes.Sent(LastPackId(), rows);
  for (const CKROptionReqFun0200& row : rows) {
    // The name stays empty when the code list does not hold the contract; the line is still built.
    std::string name;
    for (const CKRDCM_struOptionMarketCode& c : m_codes)
      if (std::strncmp(c.szOptionCode, row.szContractCode, sizeof c.szOptionCode) == 0) {
        name = Field(c.szName, sizeof c.szName);
        break;
      }
    const int decimals = okdq::CloseDecimals(row.szContractCode, m_basics.data(), (int)m_basics.size());
    const std::string line = okdq::CloseLine(row, name.c_str(), decimals);
    if (!line.empty()) KR_AddLogInfo(kOrderModule, 2, "%s", line.c_str());
  }
  return true;
}

LRESULT CKRWnd_QueryHold::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  if (head.nFunNo != 140200) return 1;
  char* rows = nullptr;
  int count = 0;
  // A failed read only sets count to 0. The method goes on, because m_closes must still learn how
  // the request ended.
  if (OptionServer() < 0 || KR_GetAns(140200, OptionServer(), rows, count, 0, 0, head.nPackId) != 0 || !rows) count = 0;
  CKROptionAnsFun0200* ans = reinterpret_cast<CKROptionAnsFun0200*>(rows);
  // Closes whose outcome the transport cannot tell (the rest of the request never came, or the link was lost)
  // are named to the trader, to be looked up in 当日委托; a failed part without rows takes one close.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  const std::vector<CKROptionReqFun0200> lost =
      m_closes.Answered(head.nPackId, unknown, head.nResult != 0 && !unknown, ans, count);
  if (!lost.empty()) {
    const std::string text = krhold::UnknownOrdersText(lost);
    KR_AddLogInfo(kModule, 5, "%s", text.c_str());
    Tip(text.c_str());
  }
  // On failure only the first row with an error text is logged, followed by the failure sound.
  if (head.nResult != 0) {
    for (int i = 0; i < count; ++i)
      if (ans[i].szErrText[0]) {
        KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ", Field(ans[i].szContractCode, sizeof ans[i].szContractCode).c_str(),
                      Field(ans[i].szErrText, sizeof ans[i].szErrText).c_str());
        break;
      }
    KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
  } else {
    if (count > 0) WriteOrderLog(count, rows, kModule);
    KR_QueryPlayTradeSound(krquery::kSoundOrderSent);
  }
  // ans points into the same buffer, so it is released only after the last use of either.
  delete[] rows;
  return 1;
}

}  // namespace okd
