// The contract list pane: the filter bar over the contract list.
#include <algorithm>
#include <cstring>

#include "KrContractBoard.h"
#include "KrQueryColumns.h"
#include "KrQuoteStore.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"

// Asks for the contracts, keeps the whole answer in m_rows and gives the list either those rows or
// the filtered copy in m_shown. A timer looks for the servers and repeats the request each second
// until rows are held, then slows to ten minutes; showing the pane or refreshing it asks at once.
// An answer is completed from the basic information before it reaches the list and the filter bar.
// A later notice from the bar filters m_rows anew, and a double click sends the selected row's
// code to the ladder window.
IMPLEMENT_DYNCREATE(CKRWnd_ContractDisplay, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_ContractDisplay, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(CKRWnd_ContractDisplay::kCmdRefresh, OnMsgRefresh)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_MESSAGE(WM_KR_CONTRACTFILTER, ApplyFilter)
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnMsgOpenLadder)
END_MESSAGE_MAP()

namespace {

// The third and fourth numbers are the field's byte offset and length in a contract row: the code
// starts at 20 and takes 24 bytes, so the name starts at 44.
const krquery::ListColumn kColumns[] = {
    {"序", 31000, 0, 0, 0, 40, 1, 2},           {"合约编码", 31005, 4, 16, 0, 70, 5, 2},
    {"合约代码", 31005, 20, 24, 0, 150, 5, 2},  {"合约名称", 31005, 44, 40, 0, 120, 5, 2},
    {"标的证券", 31005, 109, 24, 0, 80, 5, 2},  {"合约性质", 31214, 84, 1, 0, 60, 5, 2},
    {"合约单位", 31004, 175, 4, 0, 60, 1, 2},   {"最后交易日", 31213, 187, 4, 0, 110, 1, 2},
    {"到期日", 31213, 191, 4, 0, 110, 1, 2},    {"行权日", 31213, 195, 4, 0, 110, 1, 2},
    {"行权交割日", 31213, 183, 4, 0, 110, 1, 2},
};
// An index into kColumns: it must follow the 合约代码 entry if columns are added or moved before it,
// because the double click reads its code from this cell.
const int kCodeColumn = 2;

}  // namespace

CKRWnd_ContractDisplay::CKRWnd_ContractDisplay()
    : m_nHeads(0), m_nRows(0), m_nShown(0), m_nMarket(-1), m_nInfos(0), m_nTimerPeriod(0), m_nRequests(0),
      m_nAnswers(0), m_nTicks(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

CKRWnd_ContractDisplay::~CKRWnd_ContractDisplay() {}

void CKRWnd_ContractDisplay::InitListHead() { m_nHeads = krquery::MakeListHeads(m_heads, kColumns); }

int CKRWnd_ContractDisplay::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the bar's template is this library's
    if (!m_filter.Create(KR_IDD_CONTRACTFILTER, this)) return -1;
  }
  m_filter.ShowWindow(SW_SHOW);
  // The heads and their count must be ready before CreateList takes them. The timer is armed last,
  // only once there is a list to fill.
  InitListHead();
  if (!CreateList(kListKind, m_heads, m_nHeads, krcontract::kRowSize)) return 0;
  m_list.SetContractEdition(true);
  m_list.ShowWindow(SW_SHOW);
  ArmTimer(kFirstPeriod);
  return 0;
}

void CKRWnd_ContractDisplay::PlaceList() {
  CRect rc;
  GetClientRect(&rc);
  if (m_filter.m_hWnd) m_filter.MoveWindow(rc.left, rc.top, rc.Width(), kFilterHeight);
  if (!m_list.m_hWnd) return;
  // The lower bound keeps the height from going negative in a pane lower than the bar: 294 high
  // leaves 269 for the list, 10 high leaves 0.
  m_list.MoveWindow(0, kFilterHeight, rc.Width(), std::max<int>(0, rc.Height() - kFilterHeight));
  m_list.ShowWindow(SW_SHOW);
}

void CKRWnd_ContractDisplay::ArmTimer(int period) {
  // Setting a timer under an id already running in this window replaces it, so a change of period
  // needs no KillTimer.
  SetTimer(kTimerId, (UINT)period, nullptr);
  m_nTimerPeriod = period;
}

void CKRWnd_ContractDisplay::FindServers() {
  // Both are found again once the ones held have ended (the trade server also once its login is gone).
  if (OptionServer() < 0 || !LoginBlock()) FindOptionServer();
  m_nMarket = HoldMarketServer(m_nMarket, kOptionMarketType);
}

void CKRWnd_ContractDisplay::ReadBasicInfo() {
  // Records once held are kept for the pane's lifetime; only an empty result is tried again by a
  // later call.
  if (m_nInfos > 0 || m_nMarket < 0) return;
  char* records = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nMarket, 1032, records, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) != 0 ||
      !records)
    count = 0;
  if (count > 0) {
    m_infos.assign(records, records + (size_t)count * krcontract::kBasicInfoSize);
    m_nInfos = count;
  }
  // The array is this method's to free, also after a failed call; m_infos has its own copy by now,
  // and deleting null does nothing.
  delete[] records;
}

void CKRWnd_ContractDisplay::PrepareData0122() {
  m_request = krcontract::ContractRequest(LoginBlock());
}

bool CKRWnd_ContractDisplay::ReqContractData() {
  // No request without the option trade server and its login block: a row without them reaches no one.
  if (OptionServer() < 0 || !LoginBlock()) return false;
  PrepareData0122();
  if (!SendTradeRequest(140122, m_request.data(), 1)) return false;
  ++m_nRequests;
  return true;
}

void CKRWnd_ContractDisplay::FillFromBasicInfo() {
  // Works on m_rows in place, so the filter later copies rows that are already completed.
  krcontract::FillFromBasicInfo(m_rows.data(), m_nRows, m_infos.empty() ? nullptr : m_infos.data(), m_nInfos);
}

void CKRWnd_ContractDisplay::FillFilterLists() {
  if (m_nRows <= 0) return;
  m_filter.FillFilterLists(m_rows.data(), m_nRows);
}

void CKRWnd_ContractDisplay::ShowRows(std::vector<char>& rows, int count) {
  // An empty vector's data() need not be null, so an empty list is passed as an explicit null.
  m_list.SetListDataPiont(count > 0 ? rows.data() : nullptr, count);
}

void CKRWnd_ContractDisplay::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  if (nIDEvent != kTimerId) return;
  ++m_nTicks;
  FindServers();
  if (m_nInfos == 0) {
    ReadBasicInfo();
    // The rows can arrive before the basic information. They are then completed here and shown
    // again, since the answer's own pass had no records to use.
    if (m_nInfos > 0 && m_nRows > 0) {
      FillFromBasicInfo();
      ShowRows(m_rows, m_nRows);
    }
  }
  // If rows arrive between two ticks, the next tick sends nothing and only changes the period from
  // 1000 to 600000; without rows each tick tries the request again.
  if (m_nRows > 0) {
    if (m_nTimerPeriod != kLaterPeriod) ArmTimer(kLaterPeriod);
  } else {
    ReqContractData();
  }
}

void CKRWnd_ContractDisplay::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  FindServers();
  ReadBasicInfo();
  ReqContractData();
}

LRESULT CKRWnd_ContractDisplay::OnMsgRefresh(WPARAM, LPARAM) {
  FindServers();
  // Only the display is emptied. m_rows stays until the answer replaces it, so a filter change in
  // between still works on the old rows.
  m_list.SetListDataPiont(nullptr, 0);
  ReadBasicInfo();
  ReqContractData();
  return 1;
}

LRESULT CKRWnd_ContractDisplay::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  const int count = TakeAnswer(wParam, 140122);
  // A negative count leaves the held rows untouched, while zero counts as an answer and empties
  // them.
  if (count < 0) return 1;
  m_rows.assign(AnswerRows(), AnswerRows() + (size_t)count * krcontract::kRowSize);
  m_nRows = count;
  FillFromBasicInfo();
  ShowRows(m_rows, m_nRows);
  FillFilterLists();
  ++m_nAnswers;
  // An answer without rows (after a new login the server's list may not be there yet) is asked again each
  // second, as before the first rows.
  if (m_nRows == 0 && m_nTimerPeriod != kFirstPeriod) ArmTimer(kFirstPeriod);
  return 1;
}

LRESULT CKRWnd_ContractDisplay::ApplyFilter(WPARAM, LPARAM) {
  if (m_nRows <= 0) return 1;
  // Filtering starts from the full m_rows, not from the last result, so a wider choice brings rows
  // back.
  m_shown = krcontract::ApplyFilter(m_rows.data(), m_nRows, m_filter.CurrentFilter());
  // The count comes from the byte size: 20520 bytes at 285 a row are 72 rows.
  m_nShown = (int)(m_shown.size() / krcontract::kRowSize);
  ShowRows(m_shown, m_nShown);
  return 1;
}

LRESULT CKRWnd_ContractDisplay::OnMsgOpenLadder(WPARAM, LPARAM) {
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  if (!pos) return 1;
  const int row = m_list.GetNextSelectedItem(pos);
  char code[24];
  krcontract::LadderCode((LPCSTR)m_list.GetCellText(row, kCodeColumn), code);
  CRect rc;
  GetClientRect(&rc);
  ClientToScreen(&rc);
  // With the pane's corner at (100, 50) on the screen, the ladder is asked to open at (120, 50).
  const RECT at = {rc.left + 20, rc.top, 0, 0};
  KR_ActivaWnd(kLadderInstance, kLadderGroup, kLadderWnd, at);
  CObject* ladder = nullptr;
  // SendMessage returns only after the ladder has handled the code, which is why a pointer to the
  // local buffer will do; a posted message would outlive it.
  if (KR_GetWnd(kLadderInstance, kLadderGroup, kLadderWnd, ladder) == 0)
    if (CWnd* w = dynamic_cast<CWnd*>(ladder))
      if (w->m_hWnd) w->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)code, 0);
  return 1;
}
