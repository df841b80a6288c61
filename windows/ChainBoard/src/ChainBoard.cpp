// The quote board's market data side: handles, tables, the selection step, requests, answers, rows, the
// underlying's band, columns and the two files. See KrChainBoard.h.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrChainBoard.h"
#include "KrMarketTrendWnd.h"
#include "KrMarketHead.h"
#include "KrOptionBoard.h"
#include "KrOrderBoxRules.h"
#include "KrPath.h"
#include "KrQuoteStore.h"
#include "KrShowSetDlg.h"
#include "KrTBoardFiles.h"
#include "KrShowSetList.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LayoutStore.h"
#include "LogSink.h"

#define CB_LOG(fn, fmt, ...) \
  KR_AddLogInfo(kModule, 6, "函数名:%s 代码行号:%d 错误日志:" fmt, "CKR_MarketQuoteDlg::" fn, __LINE__, ##__VA_ARGS__)
// The same for a step shared by several functions, named at run time.
#define CB_LOG_IN(fn, fmt, ...)                                                                              \
  KR_AddLogInfo(kModule, 6, "函数名:CKR_MarketQuoteDlg::%s 代码行号:%d 错误日志:" fmt, fn, __LINE__, ##__VA_ARGS__)

namespace {


template <class T>
void FreeArray(T*& p) {
  delete[] p;
  p = nullptr;
}

// The newest step stamp of price rows (the peer's measuring mode writes the step into the int at byte 280).
int NewestStampOf(const char* rows, int count) {
  int newest = 0;
  for (int i = 0; rows && i < count; ++i) {
    int32_t s;
    std::memcpy(&s, rows + size_t(i) * sizeof(KRMD_struOptionSnapshot) + 280, 4);
    newest = std::max(newest, int(s));
  }
  return newest;
}

}  // namespace

IMPLEMENT_DYNCREATE(CKR_MarketQuoteDlg, CKR_DialogExt)
IMPLEMENT_DYNCREATE(CKR_UnityMarketQuote, CKR_MarketQuoteDlg)

CKR_MarketQuoteDlg::CKR_MarketQuoteDlg(CWnd* pParent) : CKR_DialogExt(IDD, pParent), m_trend(new CKR_MarketTrendWnd) {
  m_middle = krtboard::MiddleHead();
  m_pUnderReq = new CKRDCM_struStockMarketCode[1];
  std::memset(m_pUnderReq, 0, sizeof *m_pUnderReq);
  m_nUnderReq = 1;
}

CKR_MarketQuoteDlg::~CKR_MarketQuoteDlg() {
  FreeTables();
  FreeArray(m_pUnderReq);
}

int& CKR_MarketQuoteDlg::InstanceCounter() {
  static int counter = 1;
  return counter;
}

void CKR_MarketQuoteDlg::FreeTables() {
  m_index.clear();
  FreeArray(m_pBasics);
  FreeArray(m_pOptionCodes);
  FreeArray(m_pStockCodes);
  FreeArray(m_pUnderSnap);
  FreeArray(m_pSnaps);
  FreeArray(m_pInds);
  m_nBasics = m_nOptionCodes = m_nStockCodes = m_nUnderSnap = m_nSnaps = m_nInds = 0;
  m_nUnderSnapCap = m_nSnapCap = m_nIndCap = 0;
}

void CKR_MarketQuoteDlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNDERLYING, m_cbUnderlying);
  DDX_Control(pDX, IDC_MONTH, m_cbMonth);
  DDX_Control(pDX, IDC_VIEW_T, m_btnView[0]);
  DDX_Control(pDX, IDC_VIEW_TREND, m_btnView[1]);
  DDX_Control(pDX, IDC_PIN, m_btnCaption[0]);
  DDX_Control(pDX, IDC_MIN, m_btnCaption[1]);
  DDX_Control(pDX, IDC_CLOSE, m_btnCaption[2]);
}

// ---- handles and tables ---------------------------------------------------------------------------------

int CKR_MarketQuoteDlg::GetMarketAccountInfo() {
  return krtboard::FindServerHandles(kOptionServer, kStockServer, m_nOptionHandle, m_nStockHandle);
}

int CKR_MarketQuoteDlg::GetOptionSecurityCode() {
  return krtboard::LoadKind(m_nOptionHandle, 1012, m_pOptionCodes, m_nOptionCodes);
}
int CKR_MarketQuoteDlg::GetOptionBasicListInfo() {
  if (m_nOptionHandle == -1) return 0;
  m_index.clear();  // it points into the old table
  return krtboard::LoadKind(m_nOptionHandle, 1032, m_pBasics, m_nBasics);
}
int CKR_MarketQuoteDlg::GetStockSecurityCode() {
  return krtboard::LoadKind(m_nStockHandle, 1010, m_pStockCodes, m_nStockCodes);
}

void CKR_MarketQuoteDlg::GetOptionInfo() {
  if (!GetMarketAccountInfo() || !GetOptionSecurityCode() || !GetOptionBasicListInfo()) return;
  GetStockSecurityCode();
  FilterData();
  m_bFiltered = true;
}

// ---- the selection step ---------------------------------------------------------------------------------

const std::vector<const KRMD_struOptionBasicInfo*>* CKR_MarketQuoteDlg::RecordsOf(const std::string& name) const {
  for (const auto& e : m_index)
    if (e.first == name) return &e.second;
  return nullptr;
}

CString CKR_MarketQuoteDlg::ComboText(UINT id) {
  CString text;
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text);
  return text;
}

bool CKR_MarketQuoteDlg::SelectPrefix(CComboBox& cb, const std::string& prefix) {
  return !prefix.empty() && cb.SelectString(-1, prefix.c_str()) != CB_ERR;
}

bool CKR_MarketQuoteDlg::SelectExact(CComboBox& cb, const std::string& text) {
  if (text.empty()) return false;
  const int at = cb.FindStringExact(-1, text.c_str());
  return at >= 0 && cb.SetCurSel(at) != CB_ERR;
}

void CKR_MarketQuoteDlg::WipeOffRepeat(CStringArray& items) {
  std::vector<std::string> v;
  for (int i = 0; i < items.GetSize(); ++i) v.push_back((LPCSTR)items[i]);
  krboard::WipeOffRepeat(v);
  items.RemoveAll();
  for (const auto& s : v) items.Add(s.c_str());
}

void CKR_MarketQuoteDlg::WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& list) {
  std::vector<KR_struExercisePrice> sorted;
  if (!krboard::WipeOffRepeatAndSort(list, sorted)) {
    KR_AddLogInfo(kStrikeModule, 6, "函数名:%s 代码行号:%d 错误日志:行权价个数为0或者1",
                  "CKR_MarketQuoteDlg::WipeOffRepeatAndSort", __LINE__);
    return;
  }
  m_strikes.swap(sorted);
}

int CKR_MarketQuoteDlg::OptionExchangeToStockExchange(int& exchange) {
  const int stock = KrOptionToStockMarket(exchange);
  if (stock < 0) {
    CB_LOG("OptionExchangeToStockExchange", "期权市场类型[%d]转现货市场类型失败!", exchange);
    exchange = -1;
    return -1;
  }
  exchange = stock;
  return 0;
}

void CKR_MarketQuoteDlg::FilterData() {
  if (!m_pBasics || m_nBasics <= 0) return;
  krtboard::IndexUnderlyings(m_pBasics, m_nBasics, m_index);
  if (m_index.empty()) {
    CB_LOG("FilterData", "标的证券个数为0");
    return;
  }
  m_cbUnderlying.ResetContent();
  for (const auto& e : m_index) m_cbUnderlying.AddString(e.first.c_str());
  const bool saved = !m_state.empty();
  // Renewed tables keep the underlying and month shown when the new lists still hold them; the first fill
  // takes the saved ones.
  const std::string shownUnderlying = m_strUnderlying, shownMonth = m_strMonth;
  if (!SelectExact(m_cbUnderlying, shownUnderlying) &&
      !(saved && SelectPrefix(m_cbUnderlying, krtboard::Field(m_state[0].szUnderlying, 16))) &&
      !SelectPrefix(m_cbUnderlying, "50ETF"))
    m_cbUnderlying.SetCurSel(0);
  const CString name = ComboText(IDC_UNDERLYING);
  if (name.IsEmpty()) {
    CB_LOG("FilterData", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  if (!FillMonths("FilterData")) return;
  const bool sameUnderlying = !shownUnderlying.empty() && shownUnderlying == (LPCSTR)name;
  if (!(sameUnderlying && SelectExact(m_cbMonth, shownMonth)) &&
      !(saved && SelectPrefix(m_cbMonth, krtboard::Field(m_state[0].szMonth, 5))))
    m_cbMonth.SetCurSel(0);
  TakeMonth("FilterData");
}

bool CKR_MarketQuoteDlg::FillMonths(const char* fn) {
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return false;
  const std::vector<std::string> months = krtboard::MonthsOf(*records);
  if (months.empty()) {
    CB_LOG_IN(fn, "日期个数为0");
    return false;
  }
  m_cbMonth.ResetContent();
  for (const auto& m : months) m_cbMonth.AddString(m.c_str());
  return true;
}

bool CKR_MarketQuoteDlg::TakeMonth(const char* fn) {
  const CString month = ComboText(IDC_MONTH);
  if (month.IsEmpty()) {
    CB_LOG_IN(fn, "获取日期下拉框的值为空");
    return false;
  }
  m_strMonth = (LPCSTR)month;
  SelectMonth();
  return true;
}

void CKR_MarketQuoteDlg::OnObjectSecChange() {
  const int sel = m_cbUnderlying.GetCurSel();
  if (sel < 0) return;
  CString name;
  m_cbUnderlying.GetLBText(sel, name);
  if (name.IsEmpty()) {
    CB_LOG("OnObjectSecChange", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  if (!FillMonths("OnObjectSecChange")) return;
  m_cbMonth.SetCurSel(0);
  if (!TakeMonth("OnObjectSecChange")) return;
  m_grid.SetGridCtrlData(nullptr, 0);
}

void CKR_MarketQuoteDlg::OnDateChange() {
  const int sel = m_cbMonth.GetCurSel();
  if (sel < 0) return;
  const CString name = ComboText(IDC_UNDERLYING);
  CString month;
  m_cbMonth.GetLBText(sel, month);
  if (name.IsEmpty() || month.IsEmpty()) {
    CB_LOG("OnDateChange", "标的证券名称[%s]日期[%s]有一个为空", (LPCSTR)name, (LPCSTR)month);
    return;
  }
  if (!RecordsOf((LPCSTR)name)) return;
  m_strUnderlying = (LPCSTR)name;
  m_strMonth = (LPCSTR)month;
  SelectMonth();
  m_grid.SetGridCtrlData(nullptr, 0);
}

void CKR_MarketQuoteDlg::SelectMonth() {
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return;
  std::vector<CKRDCM_struOptionMarketCode> found;
  std::vector<KR_struExercisePrice> entries;
  bool underlyingDone = false;
  for (const KRMD_struOptionBasicInfo* r : *records) {
    if (krtboard::MonthOf(*r) != m_strMonth) continue;
    std::memcpy(&m_nExpiry, &r->nExpireDate, sizeof m_nExpiry);
    if (const CKRDCM_struOptionMarketCode* code = krtboard::CodeOf(m_pOptionCodes, m_nOptionCodes, r->szTradeCode)) {
      found.push_back(*code);
      if (!underlyingDone) {
        underlyingDone = true;
        RequestUnderlying(*r, code->nMarket);
      }
    }
    entries.push_back(krtboard::StrikeEntry(*r));
  }
  RequestOptions(found);
  WipeOffRepeatAndSort(entries);
  CalTime();
  m_bNewFilter = true;
}

void CKR_MarketQuoteDlg::RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionExchange) {
  m_bUnderRequested = false;
  int exchange = optionExchange;
  if (OptionExchangeToStockExchange(exchange) != 0) return;
  if (m_nStockHandle == -1) return;
  if (!m_pUnderReq) m_pUnderReq = new CKRDCM_struStockMarketCode[1];
  std::memset(m_pUnderReq, 0, sizeof *m_pUnderReq);
  std::memcpy(m_pUnderReq->szCode, r.szUnderlyingCode, std::min(sizeof r.szUnderlyingCode, size_t(8)));
  std::memcpy(m_pUnderReq->szName, r.szUnderlyingName, std::min(sizeof r.szUnderlyingName, size_t(16)));
  m_pUnderReq->nMarket = exchange;
  m_nUnderReq = 1;
  // A new underlying: its figures are read afresh.
  m_nLastUnderPrice = 0;
  FreeArray(m_pUnderSnap);
  m_nUnderSnap = m_nUnderSnapCap = 0;
  if (m_pStockCodes && m_nStockCodes > 0) SendUnderlyingRequest();
}

void CKR_MarketQuoteDlg::SendUnderlyingRequest() {
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {int(sizeof(CKRDCM_struStockMarketCode)), 0, 0, 0, 0};
  if (SendMarketRequest(m_nStockHandle, m_hWnd, 1101, counts, 5, sizes, 5, 1, reinterpret_cast<char*>(m_pUnderReq),
                        nullptr, nullptr, nullptr, nullptr, 0, nullptr, KR_MARKET_ANSWER_MSG) >= 0)
    m_bUnderRequested = true;
}

void CKR_MarketQuoteDlg::RequestOptions(const std::vector<CKRDCM_struOptionMarketCode>& found) {
  if (found.empty()) return;
  if (found.size() > m_reqList.size()) m_reqList.resize(found.size());
  std::copy(found.begin(), found.end(), m_reqList.begin());
  m_nReqCount = int(found.size());
  if (m_nOptionHandle == -1) return;
  // The rows are rebuilt on every price notice and read the indicators then: their own notices once a second.
  KR_RADorivuSetNoticeGap(m_hWnd, 1105, kIndicatorGapMs);
  int counts[5] = {m_nReqCount, 0, 0, 0, 0}, sizes[5] = {int(sizeof(CKRDCM_struOptionMarketCode)), 0, 0, 0, 0};
  char* rows = reinterpret_cast<char*>(m_reqList.data());
  for (int kind : {1104, 1105})
    SendMarketRequest(m_nOptionHandle, m_hWnd, kind, counts, 5, sizes, 5, 1, rows, nullptr, nullptr, nullptr, nullptr,
                      0, nullptr, KR_MARKET_ANSWER_MSG);
}

int CKR_MarketQuoteDlg::SendMarketRequest(int handle, HWND notify, int kind, int* counts, int nCounts, int* sizes,
                                          int nSizes, int groups, char* rows1, char* rows2, char* rows3, char* rows4,
                                          char* rows5, int flagByte, int*, int answerMessage) {
  if (handle == -1) return -1;
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  __KR_ReqHead_Normal head = KrMarketHead(kind, counts, nCounts, sizes, nSizes, groups, char(flagByte), answerMessage,
                                          int32_t(reinterpret_cast<intptr_t>(notify)), date, time);
  const int result = KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&head), rows1, rows2, rows3, rows4, rows5);
  if (result < 0) {
    if (kind == 1101) CB_LOG("SendMarketRequest", "发送现货行情快照请求失败!");
    if (kind == 1104) CB_LOG("SendMarketRequest", "发送期权行情快照请求失败!");
    if (kind == 1105) CB_LOG("SendMarketRequest", "发送期权指标数据请求失败!");
  }
  return result;
}

// ---- answers and timers ---------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::ShowAnswerError(const char* text) {
  // One box at a time: answers keep coming while it is open.
  if (m_bErrorShown) {
    CB_LOG("OnMsgMarketCentre", "%s", text);
    return;
  }
  m_bErrorShown = true;
  ::MessageBoxA(m_hWnd, text, "提示", MB_OK | MB_ICONERROR);
  m_bErrorShown = false;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  ++m_nNotices[head.nFunNo == 1101 ? 0 : head.nFunNo == 1104 ? 1 : head.nFunNo == 1105 ? 2 : 3];
  if (head.nResult != 0) {
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0]) ShowAnswerError(text);
    return 1;
  }
  if (head.nFunNo == 1101 && m_pUnderReq && m_nUnderReq > 0) {
    if (KR_RADorivuGetMaintianData(m_nStockHandle, 1101, m_pUnderSnap, m_nUnderSnap, m_nUnderSnapCap,
                                   reinterpret_cast<char*>(m_pUnderReq), m_nUnderReq, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pUnderSnap && m_nUnderSnap > 0) {
      m_nUnderSnapCap = std::max(m_nUnderSnapCap, m_nUnderSnap * int(sizeof(CKRDCM_struStockMarketData)));
      SetOptionColor(reinterpret_cast<CKRDCM_struStockMarketData*>(m_pUnderSnap), m_nUnderSnap);
      return 1;
    }
    FreeArray(m_pUnderSnap);
    m_nUnderSnap = m_nUnderSnapCap = 0;
    return 0;
  }
  if (head.nFunNo == 1104 && m_nReqCount > 0) {
    if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1104, m_pSnaps, m_nSnaps, m_nSnapCap,
                                   reinterpret_cast<char*>(m_reqList.data()), m_nReqCount, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pSnaps && m_nSnaps > 0) {
      m_nSnapCap = std::max(m_nSnapCap, m_nSnaps * int(sizeof(KRMD_struOptionSnapshot)));
      FormShowData();
      return 1;
    }
    FreeArray(m_pSnaps);
    m_nSnaps = m_nSnapCap = 0;
    return 0;
  }
  return 1;  // 1105 and the rest: the indicators are read with the rows
}

void CKR_MarketQuoteDlg::OnTimer(UINT_PTR id) {
  if (id != kTimer || !IsWindowVisible()) {
    CKR_DialogExt::OnTimer(id);
    return;
  }
  if (m_nOptionHandle == -1) {
    GetOptionInfo();
  } else {
    if (!m_pOptionCodes) GetOptionSecurityCode();
    if (!m_pBasics) GetOptionBasicListInfo();
    if (!m_pStockCodes) GetStockSecurityCode();
  }
  if (m_nOptionHandle != -1 && m_pOptionCodes && m_pBasics && !m_bFiltered) {
    FilterData();
    m_bFiltered = true;
  }
  if (!m_bFiltered) return;
  if (m_bUnderRequested) {
    KillTimer(kTimer);
    return;
  }
  if (m_pUnderReq && m_nUnderReq > 0 && m_pUnderReq->szCode[0] && m_pStockCodes && m_nStockCodes > 0)
    SendUnderlyingRequest();
}

LRESULT CKR_MarketQuoteDlg::OnMsgMarketReflesh(WPARAM, LPARAM) {
  if (GetOptionSecurityCode() && GetOptionBasicListInfo()) {
    m_bUnderRequested = false;
    GetStockSecurityCode();
    FilterData();
    m_bFiltered = true;
  }
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMenuRefesh(WPARAM, LPARAM) {
  const CString name = ComboText(IDC_UNDERLYING), month = ComboText(IDC_MONTH);
  if (name.IsEmpty() || month.IsEmpty()) {
    CB_LOG("OnMsgMenuRefesh", "获取标的下拉框或者时间下拉框的值为NULL");
    return 0;
  }
  const auto* records = RecordsOf((LPCSTR)name);
  if (!records) return 0;
  std::vector<CKRDCM_struOptionMarketCode> found;
  bool underlyingDone = false;
  for (const auto* r : *records) {
    if (krtboard::MonthOf(*r) != (LPCSTR)month) continue;
    if (const CKRDCM_struOptionMarketCode* code = krtboard::CodeOf(m_pOptionCodes, m_nOptionCodes, r->szTradeCode)) {
      found.push_back(*code);
      if (!underlyingDone && code->nMarket != -1) {
        underlyingDone = true;
        RequestUnderlying(*r, code->nMarket);
      }
    }
  }
  RequestOptions(found);
  return 1;
}

// ---- rows and the band ----------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::FormShowData() {
  if (m_strikes.empty()) return;
  if (m_nReqCount > 0 && m_nOptionHandle != -1) {
    int count = m_nInds;
    if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1105, m_pInds, count, m_nIndCap,
                                   reinterpret_cast<char*>(m_reqList.data()), m_nReqCount, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pInds && count > 0) {
      m_nInds = count;
      m_nIndCap = std::max(m_nIndCap, m_nInds * int(sizeof(KRMD_struOptionIndicator)));
    } else if (!m_pInds) {
      m_nInds = 0;
    }
  }
  if (m_strUnderlying.empty() || m_strMonth.empty()) return;
  int snapshots = 0;
  krtboard::FormMonthRows(RecordsOf(m_strUnderlying), m_strMonth, m_strikes, m_pSnaps, m_nSnaps, m_pInds, m_nInds,
                          m_pUnderSnap, m_nUnderSnap, m_rows, &snapshots);
  m_nNewestStamp = NewestStampOf(m_pSnaps, snapshots);
  ++m_nRebuilds;
  if (!m_grid.m_hWnd) return;
  m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), int(m_rows.size()));
  if (m_bNewFilter) {
    m_grid.ResetScrollBars();
    m_bNewFilter = false;
  }
}

void CKR_MarketQuoteDlg::SetOptionColor(CKRDCM_struStockMarketData* records, int count) {
  if (!records || count < 1) return;
  const krtboard::BandTexts band = krtboard::FormBand(records[0]);
  const uint32_t last = band.lastPrice;
  m_crValue = band.colour;
  SetDlgItemText(IDC_CHANGE, band.change.c_str());
  SetDlgItemText(IDC_LAST, band.last.c_str());
  SetDlgItemText(IDC_PCT, band.pct.c_str());
  SetDlgItemText(IDC_VOLUME, band.volume.c_str());
  if (CWnd* w = GetDlgItem(IDC_VOLUME)) w->Invalidate();
  if (last != m_nLastUnderPrice) {
    for (UINT id : {IDC_CHANGE, IDC_PCT, IDC_LAST})
      if (CWnd* w = GetDlgItem(id)) w->Invalidate();
    FormShowData();
    m_nLastUnderPrice = last;
  }
}

void CKR_MarketQuoteDlg::CalTime() {
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  CString text;
  text.Format("%d 天", krtboard::DaysLeft(m_nExpiry, date));
  SetDlgItemText(IDC_DAYS, text);
}

// ---- columns --------------------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::InitGridCtrlHead() {
  m_middle = krtboard::MiddleHead();
  if (!m_saved.empty()) {
    FillListHeadInfo(reinterpret_cast<char*>(m_saved.data()), int(m_saved.size()));
    if (!m_callHeads.empty()) return;
  }
  krtboard::DefaultHeads(m_callHeads, m_putHeads);
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
}

void CKR_MarketQuoteDlg::FillListHeadInfo(char* records, int count) {
  if (!records || count < 1) return;
  std::vector<int> skipped;
  if (!krtboard::FillListHeads(reinterpret_cast<const KRGRIDCTRL_HEAD*>(records), count, m_callHeads, m_putHeads,
                               &skipped))
    return;
  for (int id : skipped) CB_LOG("FillListHeadInfo", "列设置中的列编号[%d]不在列表中,已跳过", id);
  if (count > krtboard::kMaxHeads)
    CB_LOG("FillListHeadInfo", "列设置的列数[%d]超过%d,只取前%d列", count, int(krtboard::kMaxHeads),
           int(krtboard::kMaxHeads));
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
  m_bNewFilter = true;
  FormShowData();
}

void CKR_MarketQuoteDlg::ReadShowSetDataFromFile() {
  if (!KrDataFilePath("MarketQuote", "showset.data", m_strColumnFile)) {
    CB_LOG("ReadShowSetDataFromFile", "获取显示存放文件目录失败");
    m_strColumnFile.Empty();
    return;
  }
  krtboard::ReadSavedHeads(m_strColumnFile, m_saved);
}

LRESULT CKR_MarketQuoteDlg::OnMsgMenuShowSet(WPARAM, LPARAM) {
  CKR_ShowSet_Dlg dlg(this);
  dlg.SetCatalogue(krtboard::ChooserCatalogue(), krtboard::ChooserDefaults());
  dlg.SetFilePath(m_strColumnFile);
  dlg.SetBackColor(RGB(190, 190, 190));
  if (dlg.DoModal() != IDOK || dlg.Shown().empty()) return 0;
  m_saved = dlg.Shown();
  FillListHeadInfo(reinterpret_cast<char*>(m_saved.data()), int(m_saved.size()));
  if (m_grid.m_hWnd) m_grid.RefleshSelectRow();
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMenuCopy(WPARAM, LPARAM) {
  if (m_grid.m_hWnd) m_grid.CopyData();
  return 0;
}

// ---- the saved selection --------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::InitUIData() {
  CString data;
  if (KR_OnGetDataFilePath(data) != 0) {
    CB_LOG("InitUIData", "获取存放文件目录失败");
    return;
  }
  if (data.IsEmpty()) {
    CB_LOG("InitUIData", "获取存放文件目录路径为空");
    return;
  }
  const std::string folder = KrPathJoin((LPCSTR)data, "MarketQuote");
  ::CreateDirectoryA((LPCSTR)data, nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // The file lies beside the MarketQuote folder: the folder's path with "UIData" appended.
  m_strStateFile = (folder + "UIData").c_str();
  krtboard::ReadSavedState(m_strStateFile, m_state);
}

void CKR_MarketQuoteDlg::OnDestroy() {
  krtboard::WriteSavedState(m_strStateFile, ComboText(IDC_UNDERLYING), ComboText(IDC_MONTH));
  KillTimer(kTimer);
  KR_RADorivuSetNoticeGap(m_hWnd, 1105, 0);
  CKR_DialogExt::OnDestroy();
}
