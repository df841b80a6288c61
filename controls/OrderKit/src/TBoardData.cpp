// The T-boards' data side. See KrTBoardData.h.
#include "KrTBoardData.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "KrErrorLog.h"
#include "KrMarketHead.h"
#include "KrOrderBoxRules.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrShowSetDlg.h"
#include "KrTBoardFiles.h"
#include "KrTBoardMarket.h"
#include "KrWindowHub.h"
#include "LogSink.h"

// fn is pasted to the class prefix by the compiler, so it has to be a string literal; a name held
// in a variable goes through TB_LOG_IN.
#define TB_LOG(fn, fmt, ...) TBoardErrorLog("CKR_MarketQuoteDlg::" fn, __LINE__, fmt, ##__VA_ARGS__)
// The same for a step shared by several functions, named at run time.
#define TB_LOG_IN(fn, fmt, ...) \
  TBoardErrorLog((std::string("CKR_MarketQuoteDlg::") + (fn)).c_str(), __LINE__, fmt, ##__VA_ARGS__)

namespace {

// One error line of the board's log: the text from fmt and its values, in the windows' error line.
void TBoardErrorLog(const char* function, int line, const char* fmt, ...) {
  // vsnprintf cuts a longer message to 511 characters and still ends it with a zero.
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  KR_AddErrorLog(CKR_TBoardData::kDataModule, 6, function, line, text);
}

// Takes the pointer by reference and nulls it, so a second call does nothing. The table must come
// from new[].
template <class T>
void TBoardFree(T*& p) {
  delete[] p;
  p = nullptr;
}

// The entries of a drop-down, in its order (a sorted one has its own).
std::vector<std::string> TBoardEntries(const CComboBox& cb) {
  std::vector<std::string> entries;
  const int n = cb.GetCount();
  for (int i = 0; i < n; ++i) {
    CString text;
    cb.GetLBText(i, text);
    entries.push_back((LPCSTR)text);
  }
  return entries;
}

// Emptying the list also drops its selection, so a choice has to follow each fill.
void TBoardFill(CComboBox& cb, const std::vector<std::string>& items) {
  cb.ResetContent();
  for (const auto& s : items) cb.AddString(s.c_str());
}

void TBoardChoose(CComboBox& cb, const std::string& shown, const std::string& saved, const std::string& fallback) {
  // The entries are read back from the control, not from the list that filled it, so the index
  // found also fits a sorted drop-down. A negative index leaves the selection as it is.
  const int at = krtboard::PickEntry(TBoardEntries(cb), shown, saved, fallback);
  if (at >= 0) cb.SetCurSel(at);
}

}  // namespace

CKR_TBoardData::CKR_TBoardData(CWnd* board, const KR_TBoardSettings& settings)
    : m_pBoard(board), m_settings(settings), m_crValue(settings.valueColour) {
  std::memset(&m_underReq, 0, sizeof m_underReq);
  m_middle = krtboard::MiddleHead();
}

CKR_TBoardData::~CKR_TBoardData() { FreeTables(); }

void CKR_TBoardData::FreeTables() {
  // The index goes first because its records point into m_pBasics. Counts and capacities are
  // zeroed along with the pointers, so that a later read does not take a null table for a buffer
  // with room.
  m_index.clear();
  TBoardFree(m_pBasics);
  TBoardFree(m_pOptionCodes);
  TBoardFree(m_pStockCodes);
  TBoardFree(m_pUnderSnap);
  TBoardFree(m_pSnaps);
  TBoardFree(m_pInds);
  m_nBasics = m_nOptionCodes = m_nStockCodes = m_nUnderSnap = m_nSnaps = m_nInds = 0;
  m_nUnderSnapCap = m_nSnapCap = m_nIndCap = 0;
}

// ---- handles and tables ---------------------------------------------------------------------------------

int CKR_TBoardData::GetMarketAccountInfo() {
  // Fills both handles by server name. GetOptionInfo and TimerStep go no further when the result
  // is zero.
  return krtboard::FindServerHandles(kOptionServer, kStockServer, m_nOptionHandle, m_nStockHandle);
}

int CKR_TBoardData::GetOptionSecurityCode() {
  return krtboard::LoadKind(m_nOptionHandle, 1012, m_pOptionCodes, m_nOptionCodes);
}

int CKR_TBoardData::GetOptionBasicListInfo() {
  // Tested before the index is cleared: without an option server the old table stays, and so must
  // the index into it.
  if (m_nOptionHandle == -1) return 0;
  m_index.clear();  // it points into the old table
  return krtboard::LoadKind(m_nOptionHandle, 1032, m_pBasics, m_nBasics);
}

int CKR_TBoardData::GetStockSecurityCode() {
  return krtboard::LoadKind(m_nStockHandle, 1010, m_pStockCodes, m_nStockCodes);
}

// The handles, the option codes and the basic records are required, in that order. The stock codes
// are optional, but are loaded before FilterData because RequestUnderlying sends nothing without
// them.
void CKR_TBoardData::GetOptionInfo() {
  if (!GetMarketAccountInfo() || !GetOptionSecurityCode() || !GetOptionBasicListInfo()) return;
  GetStockSecurityCode();
  FilterData();
  m_bFiltered = true;
}

// ---- the selection ----------------------------------------------------------------------------------------

const std::vector<const KRMD_struOptionBasicInfo*>* CKR_TBoardData::RecordsOf(const std::string& name) const {
  // The pointer returned leads into m_index, so it ends with the next clear or rebuild of the
  // index. Null means that the underlying is not known.
  for (const auto& e : m_index)
    if (e.first == name) return &e.second;
  return nullptr;
}

CString CKR_TBoardData::ComboText(CComboBox& cb) {
  CString text;
  // Before BindDropDowns, and after the window is gone, there is no control to ask, and the answer
  // is an empty text.
  if (cb.m_hWnd) cb.GetWindowText(text);
  return text;
}

void CKR_TBoardData::BindDropDowns(CDataExchange* pDX) {
  DDX_Control(pDX, 22000, m_cbUnderlying);
  DDX_Control(pDX, 22001, m_cbMonth);
}

bool CKR_TBoardData::SelectPrefix(CComboBox& cb, const std::string& prefix) {
  return !prefix.empty() && cb.SelectString(-1, prefix.c_str()) != CB_ERR;
}

void CKR_TBoardData::WipeOffRepeat(CStringArray& items) {
  std::vector<std::string> v;
  for (int i = 0; i < items.GetSize(); ++i) v.push_back((LPCSTR)items[i]);
  krboard::WipeOffRepeat(v);
  items.RemoveAll();
  for (const auto& s : v) items.Add(s.c_str());
}

// The result goes into m_strikes, not back into list. When the helper refuses the list, the error
// is logged and the strikes held before stay in use.
void CKR_TBoardData::WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& list) {
  std::vector<KR_struExercisePrice> sorted;
  if (!krboard::WipeOffRepeatAndSort(list, sorted)) {
    KR_AddErrorLog(m_settings.strikeLogModule, 6, "CKR_MarketQuoteDlg::WipeOffRepeatAndSort", __LINE__,
                   m_settings.strikeLogText);
    return;
  }
  m_strikes.swap(sorted);
}

// exchange is both input and output: 0 is returned with the stock market in it, or -1 with
// exchange itself set to -1.
int CKR_TBoardData::OptionExchangeToStockExchange(int& exchange) {
  const int stock = KrOptionToStockMarket(exchange);
  if (stock < 0) {
    TB_LOG("OptionExchangeToStockExchange", "期权市场类型[%d]转现货市场类型失败!", exchange);
    exchange = -1;
    return -1;
  }
  exchange = stock;
  return 0;
}

// Rebuilds the index and both drop-downs, chooses an underlying and then a month, and ends in
// RebuildMonth, which sends the requests. The underlying must be settled first, because the months
// offered are taken from its records.
void CKR_TBoardData::FilterData() {
  if (!m_pBasics || m_nBasics <= 0) return;
  krtboard::IndexUnderlyings(m_pBasics, m_nBasics, m_index);
  if (m_index.empty()) {
    TB_LOG("FilterData", "标的证券个数为0");
    return;
  }
  std::vector<std::string> names;
  for (const auto& e : m_index) names.push_back(e.first);
  TBoardFill(m_cbUnderlying, names);
  const bool saved = !m_state.empty();
  // Copied now because m_strUnderlying and m_strMonth are overwritten below, while the month's
  // choice still needs the earlier pair.
  const std::string shownUnderlying = m_settings.keepShown ? m_strUnderlying : std::string();
  const std::string shownMonth = m_settings.keepShown ? m_strMonth : std::string();
  TBoardChoose(m_cbUnderlying, shownUnderlying, saved ? krtboard::Field(m_state[0].szUnderlying, 16) : "", "50ETF");
  const CString name = ComboText(m_cbUnderlying);
  if (name.IsEmpty()) {
    TB_LOG("FilterData", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  if (!FillMonths("FilterData")) return;
  // The month shown before is offered only if the underlying stayed the same. If 50ETF was shown
  // and another name is now chosen, an empty text is passed, and the saved month is the next
  // candidate.
  TBoardChoose(m_cbMonth, shownUnderlying == m_strUnderlying ? shownMonth : "",
               saved ? krtboard::Field(m_state[0].szMonth, 5) : "", "");
  TakeMonth("FilterData");
}

// fn is the calling function's name, for the log line. On false the month list is untouched, and
// the callers stop before taking a month.
bool CKR_TBoardData::FillMonths(const char* fn) {
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return false;
  const std::vector<std::string> months = krtboard::MonthsOf(*records);
  if (months.empty()) {
    TB_LOG_IN(fn, "日期个数为0");
    return false;
  }
  TBoardFill(m_cbMonth, months);
  return true;
}

// Reads back what the drop-down shows, so the caller must have made its selection first. An empty
// text leaves m_strMonth and the requests as they were.
bool CKR_TBoardData::TakeMonth(const char* fn) {
  const CString month = ComboText(m_cbMonth);
  if (month.IsEmpty()) {
    TB_LOG_IN(fn, "获取日期下拉框的值为空");
    return false;
  }
  m_strMonth = (LPCSTR)month;
  RebuildMonth();
  return true;
}

void CKR_TBoardData::OnObjectSecChange() {
  const int sel = m_cbUnderlying.GetCurSel();
  if (sel < 0) return;
  CString name;
  // Taken by index, because the control's window text can still be the old one while a selection
  // change is being notified.
  m_cbUnderlying.GetLBText(sel, name);
  if (name.IsEmpty()) {
    TB_LOG("OnObjectSecChange", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  if (!FillMonths("OnObjectSecChange")) return;
  // A change of underlying starts at its first listed month; neither the month shown before nor
  // the saved one is considered.
  m_cbMonth.SetCurSel(0);
  if (!TakeMonth("OnObjectSecChange")) return;
  // Takes the old month's rows off the grid. New ones come from FormShowData when an answer
  // arrives.
  m_grid.SetGridCtrlData(nullptr, 0);
}

void CKR_TBoardData::OnDateChange() {
  const int sel = m_cbMonth.GetCurSel();
  if (sel < 0) return;
  const CString name = ComboText(m_cbUnderlying);
  CString month;
  // The month is the list that changed, so it is read by index; the underlying did not change, and
  // its window text will do.
  m_cbMonth.GetLBText(sel, month);
  if (name.IsEmpty() || month.IsEmpty()) {
    TB_LOG("OnDateChange", "标的证券名称[%s]日期[%s]有一个为空", (LPCSTR)name, (LPCSTR)month);
    return;
  }
  m_strMonth = (LPCSTR)month;
  // Checked before m_strUnderlying is replaced, so that it does not take a name without records
  // from here.
  if (!RecordsOf((LPCSTR)name)) return;
  m_strUnderlying = (LPCSTR)name;
  RebuildMonth();
  m_grid.SetGridCtrlData(nullptr, 0);
}

// Turns the chosen underlying and month into a plan, then into requests, strikes and the days
// left. It relies on m_strUnderlying and m_strMonth being set already, and does nothing when the
// underlying is not in the index.
void CKR_TBoardData::RebuildMonth() {
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return;
  krtboard::MonthPlan plan = krtboard::PlanMonth(*records, m_strMonth, m_pOptionCodes, m_nOptionCodes);
  // -1 means that the plan found no expiry, and the previous one is kept. This has to come before
  // CalTime, which counts from m_nExpiry.
  if (plan.expiry != -1) m_nExpiry = plan.expiry;
  if (plan.underlyingFrom) RequestUnderlying(*plan.underlyingFrom, plan.optionMarket);
  RequestOptions(plan.codes);
  WipeOffRepeatAndSort(plan.strikes);
  CalTime();
  // Makes the next FormShowData with a grid reset the scroll bars and centre the strikes.
  m_bNewFilter = true;
}

// ---- requests ---------------------------------------------------------------------------------------------

void CKR_TBoardData::RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionMarket) {
  // Cleared before anything can fail, because TimerStep goes on sending the stored request for as
  // long as this is false.
  m_bUnderRequested = false;
  int exchange = optionMarket;
  if (OptionExchangeToStockExchange(exchange) != 0) return;
  if (m_nStockHandle == -1) return;
  m_underReq = krtboard::UnderlyingRow(r, exchange);
  m_nUnderReq = 1;
  // A new underlying: its figures are read afresh.
  m_nLastUnderPrice = 0;
  // The snapshot belongs to the previous underlying; if kept, FormShowData would form the new rows
  // with its figures.
  TBoardFree(m_pUnderSnap);
  m_nUnderSnap = m_nUnderSnapCap = 0;
  // Without the stock codes the row is only stored, and TimerStep sends it once they are loaded.
  if (m_pStockCodes && m_nStockCodes > 0) SendUnderlyingRequest();
}

void CKR_TBoardData::SendUnderlyingRequest() {
  // The head has room for five groups of rows; only the first is used here, with one row.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {int(sizeof(CKRDCM_struStockMarketCode)), 0, 0, 0, 0};
  // Only an accepted send sets the flag, which then stops the timer's repeats.
  if (SendMarketRequest(m_nStockHandle, m_pBoard->m_hWnd, 1101, counts, 5, sizes, 5, 1,
                        reinterpret_cast<char*>(&m_underReq), nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                        KR_MARKET_ANSWER_MSG) >= 0)
    m_bUnderRequested = true;
}

void CKR_TBoardData::RequestOptions(const std::vector<CKRDCM_struOptionMarketCode>& found) {
  if (found.empty()) return;
  // The list grows only; its whole length is zeroed before the copy.
  if (found.size() > m_reqList.size()) m_reqList.resize(found.size());
  // With 80 rows held and 60 found, rows 60 to 79 end up zero. m_nReqCount, not the vector's size,
  // says how many rows are sent and later read.
  std::memset(static_cast<void*>(m_reqList.data()), 0, m_reqList.size() * sizeof m_reqList[0]);
  std::copy(found.begin(), found.end(), m_reqList.begin());
  m_nReqCount = int(found.size());
  if (m_nOptionHandle == -1) return;
  // The gap is set for this window and kind 1105 before the request goes out; StopData sets it
  // back to 0.
  if (m_settings.indicatorGapMs) KR_RADorivuSetNoticeGap(m_pBoard->m_hWnd, 1105, m_settings.indicatorGapMs);
  int counts[5] = {m_nReqCount, 0, 0, 0, 0}, sizes[5] = {int(sizeof(CKRDCM_struOptionMarketCode)), 0, 0, 0, 0};
  char* rows = reinterpret_cast<char*>(m_reqList.data());
  // The same rows serve both kinds: 1104 asks for the snapshots and 1105 for the indicators.
  for (int kind : {1104, 1105})
    SendMarketRequest(m_nOptionHandle, m_pBoard->m_hWnd, kind, counts, 5, sizes, 5, 1, rows, nullptr, nullptr,
                      nullptr, nullptr, 0, nullptr, KR_MARKET_ANSWER_MSG);
}

int CKR_TBoardData::SendMarketRequest(int handle, HWND notify, int kind, int* counts, int nCounts, int* sizes,
                                      int nSizes, int groups, char* rows1, char* rows2, char* rows3, char* rows4,
                                      char* rows5, int flagByte, int*, int answerMessage) {
  // Negative like a failed send, so callers need only test the sign; nothing is logged in this
  // case.
  if (handle == -1) return -1;
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  // The window handle travels as 32 bits. That loses nothing on 64-bit Windows, where only the low
  // 32 bits of a window handle are significant.
  __KR_ReqHead_Normal head = KrMarketHead(kind, counts, nCounts, sizes, nSizes, groups, char(flagByte), answerMessage,
                                          int32_t(reinterpret_cast<intptr_t>(notify)), date, time);
  const int result = KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&head), rows1, rows2, rows3, rows4, rows5);
  if (result < 0) {
    if (kind == 1101) TB_LOG("SendMarketRequest", "发送现货行情快照请求失败!");
    if (kind == 1104) TB_LOG("SendMarketRequest", "发送期权行情快照请求失败!");
    if (kind == 1105) TB_LOG("SendMarketRequest", "发送期权指标数据请求失败!");
  }
  return result;
}

// Works from the texts shown, not from the stored names. Returns 0 if either is empty or the
// underlying has no records, otherwise 1, whatever the sends gave.
LRESULT CKR_TBoardData::OnMsgMenuRefesh(WPARAM, LPARAM) {
  const CString name = ComboText(m_cbUnderlying), month = ComboText(m_cbMonth);
  if (name.IsEmpty() || month.IsEmpty()) {
    TB_LOG("OnMsgMenuRefesh", "%s", m_settings.refreshEmptyText);
    return 0;
  }
  const auto* records = RecordsOf((LPCSTR)name);
  if (!records) return 0;
  // The month's requests again; the strike list and the grid stay as they are.
  const krtboard::MonthPlan plan = krtboard::PlanMonth(*records, (LPCSTR)month, m_pOptionCodes, m_nOptionCodes);
  // This also drops the held snapshot and sets the last price to 0, so the next answer redraws the
  // band and the rows even if a nonzero price has not moved.
  if (plan.underlyingFrom) RequestUnderlying(*plan.underlyingFrom, plan.optionMarket);
  RequestOptions(plan.codes);
  return 1;
}

// ---- answers and the timer --------------------------------------------------------------------------------

void CKR_TBoardData::ShowAnswerError(const char* text) {
  ::MessageBoxA(m_pBoard->m_hWnd, text, "提示", MB_OK | MB_ICONERROR);
}

// The head only tells which kind is ready or what failed. The data itself is read from the market
// layer with the rows first sent, which is why both branches require a stored request.
LRESULT CKR_TBoardData::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  if (head.nResult != 0) {
    // One byte longer than the field, so the text ends in a zero even when the field is full.
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0]) ShowAnswerError(text);
    return 1;
  }
  if (head.nFunNo == 1101 && m_nUnderReq > 0) {
    // The table, its count and its capacity are passed together, since they describe one buffer
    // and must stay in step. A failed read returns 0 and leaves the band as displayed.
    if (!krtboard::ReadMaintained(m_nStockHandle, 1101, m_pUnderSnap, m_nUnderSnap, m_nUnderSnapCap,
                                  int(sizeof(CKRDCM_struStockMarketData)), reinterpret_cast<char*>(&m_underReq),
                                  m_nUnderReq))
      return 0;
    SetOptionColor(reinterpret_cast<const CKRDCM_struStockMarketData*>(m_pUnderSnap), m_nUnderSnap);
    return 1;
  }
  if (head.nFunNo == 1104 && m_nReqCount > 0) {
    if (!krtboard::ReadMaintained(m_nOptionHandle, 1104, m_pSnaps, m_nSnaps, m_nSnapCap,
                                  int(sizeof(KRMD_struOptionSnapshot)), reinterpret_cast<char*>(m_reqList.data()),
                                  m_nReqCount))
      return 0;
    // The snapshots drive the grid: each successful read of them forms the rows anew, with the
    // indicators fetched along the way.
    FormShowData();
    return 1;
  }
  return 1;  // 1105 and the rest: the indicators are read with the rows
}

void CKR_TBoardData::TimerStep(UINT_PTR timer) {
  // The servers found are kept while the market data layer knows them; a switch of site or a new login ends
  // them: the new ones are found, their tables read and the board's quotes asked there (as after a reset). A
  // stock server the board holds none of is looked for as well: one the layer makes later (a site the login
  // could not reach, reached on the frame's later pass) brings the underlying's band the same way.
  (void)timer;  // kept running: it watches the servers
  // The handles are remembered because GetMarketAccountInfo overwrites them, and the comparison
  // below needs both old and new.
  const int option = m_nOptionHandle, stock = m_nStockHandle;
  const bool ended = KrMarketServersStale(option, stock, &KR_RADorivuGetServerState);
  // A reload needs a server that ended or a handle that changed. If the stock handle goes from -1
  // to 3, the tables are read again; if it is still -1 after the search and no server ended,
  // nothing is reloaded.
  if (KrMarketServersStale(option, stock, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNoStock) &&
      GetMarketAccountInfo() && (ended || m_nOptionHandle != option || m_nStockHandle != stock))
    OnMsgMarketReflesh(0, 0);
  if (m_nOptionHandle == -1) {
    GetOptionInfo();
  } else {
    // Each table is asked for again on every step until it is there, and one already loaded is not
    // read a second time.
    if (!m_pOptionCodes) GetOptionSecurityCode();
    if (!m_pBasics) GetOptionBasicListInfo();
    if (!m_pStockCodes) GetStockSecurityCode();
  }
  // m_bFiltered limits this to the first time the tables are complete. Running it on each step
  // would refill the drop-downs under the user.
  if (m_nOptionHandle != -1 && m_pOptionCodes && m_pBasics && !m_bFiltered) {
    FilterData();
    m_bFiltered = true;
  }
  if (!m_bFiltered) return;
  if (m_bUnderRequested) return;
  // An empty code means that no underlying row has been built yet. Otherwise the request is
  // repeated on each step until one is accepted.
  if (m_nUnderReq > 0 && m_underReq.szCode[0] && m_pStockCodes && m_nStockCodes > 0) SendUnderlyingRequest();
}

// Loads the tables from the current handles and filters again. The stock codes come before
// FilterData, whose underlying request depends on them. Returns 1 whether or not the tables could
// be read.
LRESULT CKR_TBoardData::OnMsgMarketReflesh(WPARAM, LPARAM) {
  if (GetOptionSecurityCode() && GetOptionBasicListInfo()) {
    m_bUnderRequested = false;
    GetStockSecurityCode();
    FilterData();
    m_bFiltered = true;
  }
  return 1;
}

// Has to run while the board and its drop-downs still have windows: ComboText gives empty texts
// afterwards, and those would be written as the saved state.
void CKR_TBoardData::StopData(UINT_PTR timer) {
  krtboard::WriteSavedState(m_strStateFile, ComboText(m_cbUnderlying), ComboText(m_cbMonth));
  m_pBoard->KillTimer(timer);
  if (m_settings.indicatorGapMs) KR_RADorivuSetNoticeGap(m_pBoard->m_hWnd, 1105, 0);
}

// ---- rows and the band ------------------------------------------------------------------------------------

void CKR_TBoardData::FormShowData() {
  // The rows are built along the strikes, so there is nothing to form before RebuildMonth has
  // supplied them.
  if (m_strikes.empty()) return;
  if (m_nReqCount > 0 && m_nOptionHandle != -1) {
    // A failed read keeps the indicators held.
    int count = m_nInds;
    // Reads into a local count, so that m_nInds keeps describing the held table if the call fails
    // or brings no records.
    if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1105, m_pInds, count, m_nIndCap,
                                   reinterpret_cast<char*>(m_reqList.data()), m_nReqCount, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pInds && count > 0) {
      m_nInds = count;
      // The capacity is in bytes and only grows: a shorter answer does not shrink the recorded
      // room of a buffer that is still in use.
      m_nIndCap = std::max(m_nIndCap, m_nInds * int(sizeof(KRMD_struOptionIndicator)));
    } else if (!m_pInds) {
      m_nInds = 0;
    }
  }
  if (m_strUnderlying.empty() || m_strMonth.empty()) return;
  int snapshots = 0;
  // Joins the month's records, the strikes, the snapshots, the indicators and the underlying's
  // snapshot into m_rows. RowsFormed is told the snapshot count even when there is no grid window.
  krtboard::FormMonthRows(RecordsOf(m_strUnderlying), m_strMonth, m_strikes, m_pSnaps, m_nSnaps, m_pInds, m_nInds,
                          m_pUnderSnap, m_nUnderSnap, m_rows, &snapshots);
  RowsFormed(snapshots);
  if (!m_grid.m_hWnd) return;
  m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), int(m_rows.size()));
  // Only the first rows after a new month or a column change move the view; later updates keep the
  // user's scroll position.
  if (m_bNewFilter) {
    m_grid.ResetScrollBars();
    m_grid.CentreMiddle();  // the strikes in view with both sides beside them
    m_bNewFilter = false;
  }
}

// Only the first record is used, as a single underlying is requested at a time.
void CKR_TBoardData::SetOptionColor(const CKRDCM_struStockMarketData* records, int count) {
  if (!records || count < 1) return;
  const krtboard::BandTexts band = krtboard::FormBand(records[0]);
  m_crValue = band.colour;
  m_pBoard->SetDlgItemText(m_settings.idChange, band.change.c_str());
  m_pBoard->SetDlgItemText(m_settings.idLast, band.last.c_str());
  m_pBoard->SetDlgItemText(m_settings.idPct, band.pct.c_str());
  m_pBoard->SetDlgItemText(m_settings.idVolume, band.volume.c_str());
  // Volume can change while the price stands still, so it is repainted on every answer.
  if (CWnd* w = m_pBoard->GetDlgItem(m_settings.idVolume)) w->Invalidate();
  // A new price also changes what the rows are formed from, so they are rebuilt here.
  // RequestUnderlying sets the last price to 0, which makes the first nonzero price count as a
  // change.
  if (band.lastPrice != m_nLastUnderPrice) {
    for (UINT id : {m_settings.idChange, m_settings.idPct, m_settings.idLast})
      if (CWnd* w = m_pBoard->GetDlgItem(id)) w->Invalidate();
    FormShowData();
    m_nLastUnderPrice = band.lastPrice;
  }
}

// Counts from the local date to m_nExpiry. The text is set only when a month is rebuilt, not by
// the timer.
void CKR_TBoardData::CalTime() {
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  CString text;
  text.Format("%d 天", krtboard::DaysLeft(m_nExpiry, date));
  m_pBoard->SetDlgItemText(m_settings.idDays, text);
}

// ---- columns ----------------------------------------------------------------------------------------------

void CKR_TBoardData::InitGridCtrlHead() {
  m_middle = krtboard::MiddleHead();
  if (!m_saved.empty()) {
    FillListHeadInfo(reinterpret_cast<char*>(m_saved.data()), int(m_saved.size()));
    // Saved columns count only if they left at least one call column; otherwise the default heads
    // below are used.
    if (!m_callHeads.empty()) return;
  }
  krtboard::DefaultHeads(m_callHeads, m_putHeads);
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
}

// Turns one list of column records into heads for both the call and the put side. Unknown column
// ids are logged and skipped, and columns beyond kMaxHeads are dropped with a log line.
void CKR_TBoardData::FillListHeadInfo(char* records, int count) {
  if (!records || count < 1) return;
  std::vector<int> skipped;
  if (!krtboard::FillListHeads(reinterpret_cast<const KRGRIDCTRL_HEAD*>(records), count, m_callHeads, m_putHeads,
                               &skipped))
    return;
  for (int id : skipped) TB_LOG("FillListHeadInfo", "列设置中的列编号[%d]不在列表中,已跳过", id);
  if (count > krtboard::kMaxHeads)
    TB_LOG("FillListHeadInfo", "列设置的列数[%d]超过%d,只取前%d列", count, int(krtboard::kMaxHeads),
           int(krtboard::kMaxHeads));
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
  // Other columns can change the grid's width, so the view is centred again when the rows are next
  // shown.
  m_bNewFilter = true;
  FormShowData();
}

void CKR_TBoardData::ReadShowSetDataFromFile() {
  if (!KrDataFilePath(m_settings.columnFolder, m_settings.columnFile, m_strColumnFile)) {
    TB_LOG("ReadShowSetDataFromFile", "获取显示存放文件目录失败");
    // On failure the path is left empty and m_saved is not read, so InitGridCtrlHead works with
    // what m_saved already holds.
    m_strColumnFile.Empty();
    return;
  }
  krtboard::ReadSavedHeads(m_strColumnFile, m_saved);
}

LRESULT CKR_TBoardData::OnMsgMenuShowSet(WPARAM, LPARAM) {
  CKR_ShowSet_Dlg dlg(m_pBoard);
  dlg.SetCatalogue(krtboard::ChooserCatalogue(), krtboard::ChooserDefaults());
  dlg.SetFilePath(m_strColumnFile);
  dlg.SetBackColor(m_settings.chooserBack);
  // Cancelling, or confirming with no column chosen, leaves the present columns in place.
  if (dlg.DoModal() != IDOK || dlg.Shown().empty()) return 0;
  // Kept in m_saved, so that a later InitGridCtrlHead uses the same choice.
  m_saved = dlg.Shown();
  FillListHeadInfo(reinterpret_cast<char*>(m_saved.data()), int(m_saved.size()));
  if (m_grid.m_hWnd) m_grid.RefleshSelectRow();
  return 1;
}

LRESULT CKR_TBoardData::OnMsgMenuCopy(WPARAM, LPARAM) {
  if (m_grid.m_hWnd) m_grid.CopyData();
  return 0;
}

// ---- rows clicked -----------------------------------------------------------------------------------------

bool CKR_TBoardData::ReadClickedRow(int row, bool call) {
  int count = 0;
  const KR_TBoardHalf* h = krtboard::ClickedHalf(m_grid, row, call, count);
  if (!h) {
    // On this path the trade code and name still hold the previously clicked row, so the caller
    // has to stop on false.
    TB_LOG("ReadClickedRow", "获取列表数据错误获取数据个数[%d]与行数[%d]不等", count, row - 1);
    return false;
  }
  m_strTradeCode = krtboard::Field(h->szTradeCode, sizeof h->szTradeCode).c_str();
  m_strName = krtboard::Field(h->szName, sizeof h->szName).c_str();
  return true;
}

// Reads the clicked half row first, so no window is opened for a row without data. Returns 1 once
// a window was obtained, even if an empty code or name meant that nothing could be sent to it.
LRESULT CKR_TBoardData::OpenTrendWindow(int& counter, int group, int wndId, int row, bool call) {
  if (!ReadClickedRow(row, call)) return 0;
  bool noneFree = false;
  CWnd* wnd = krtboard::OpenNextInstance(counter, group, wndId, RECT{50, 75, 0, 0}, &noneFree);
  if (noneFree) TB_LOG("OnGridCtrlLButtonUp", "走势窗口已全部打开,无可用的窗口编号");
  if (!wnd) return 0;
  if (wnd->m_hWnd && !m_strTradeCode.IsEmpty() && !m_strName.IsEmpty()) {
    ::PostMessageA(wnd->m_hWnd, WM_KR_TRENDSHOWPAGE, 0, 0);
    // The page message is posted ahead of the texts and the opener's handle after them; the board
    // does not wait for the trend window to handle the two it posts directly.
    KR_PostTexts(wnd->m_hWnd, WM_KR_SHOWTRADECODE, m_strTradeCode, m_strName);
    ::PostMessageA(wnd->m_hWnd, WM_KR_TRENDOPENER, (WPARAM)m_pBoard->m_hWnd, 0);
  } else {
    TB_LOG("OnGridCtrlLButtonUp", "发送走势图消息失败!交易代码[%s]-合约名称[%s]", (LPCSTR)m_strTradeCode,
           (LPCSTR)m_strName);
  }
  return 1;
}
