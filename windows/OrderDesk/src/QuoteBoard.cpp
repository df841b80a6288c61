// The quote board CKR_MarketQuoteDlg. See KrQuoteBoard.h.
#include "KrQuoteBoard.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "KrCivilDate.h"
#include "KrDialogExt.h"
#include "KrMarketHead.h"
#include "KrOrderBoxRules.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrShowSetDlg.h"
#include "KrTBoardFiles.h"
#include "KrTBoardMarket.h"
#include "KrTimeInfo.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"
#include "LogSink.h"

#define QB_LOG(fn, fmt, ...) \
  KR_AddLogInfo(kModule, 6, "函数名:%s 代码行号:%d 错误日志:" fmt, "CKR_MarketQuoteDlg::" fn, __LINE__, ##__VA_ARGS__)

namespace {

const char kDataFolder[] = "CommonTradeWnd";

template <class T>
void FreeBoardArray(T*& p) {
  delete[] p;
  p = nullptr;
}

const KRMD_struOptionBasicInfo* BasicAt(const char* rows, int i) {
  return reinterpret_cast<const KRMD_struOptionBasicInfo*>(rows + size_t(i) * sizeof(KRMD_struOptionBasicInfo));
}

std::string TradeCodeOf(const KRMD_struOptionBasicInfo& r) { return krtboard::Field(r.szTradeCode, sizeof r.szTradeCode); }

}  // namespace

void CKR_ViewButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (m_bHeld) lpDIS->itemState |= ODS_SELECTED;
  PngButton::DrawItem(lpDIS);
}

IMPLEMENT_DYNCREATE(CKR_MarketQuoteDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CKR_MarketQuoteDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_HELPINFO()
ON_WM_WINDOWPOSCHANGED()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CKR_MarketQuoteDlg::IDC_UNDERLYING, OnObjectSecChange)
ON_CBN_SELCHANGE(CKR_MarketQuoteDlg::IDC_MONTH, OnDateChange)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_T, OnBnClickedSwitchTradewnd)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_TREND, OnBnClickedSwitchTrendwnd)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_COMPARE, OnBnClickedSwitchCompare)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_PIN, OnPin)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_UNPIN, OnUnpin)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_MIN, OnMinimise)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_CLOSE, OnCloseButton)
ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
ON_MESSAGE(WM_KR_MARKETUPDATED, OnMsgMarketReflesh)
ON_MESSAGE(WM_KR_TGRID_CLICK, OnGridCtrlLButtonDown)
ON_MESSAGE(WM_KR_TGRID_DBLCLK, OnGridCtrlDBButtonDown)
ON_MESSAGE(WM_KR_TGRID_BUTTONUP, OnGridCtrlLButtonUp)
ON_MESSAGE(WM_KR_TGRID_UPPOINT, OnGridCtrlLButtonUpPt)
ON_MESSAGE(WM_KR_SHOWCONTRACT, OnShowContract)
ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)
ON_MESSAGE(WM_KR_EMBEDDED, OnEmbedded)
ON_MESSAGE(WM_KR_SETCONTRACTCODE, OnLBinMsg)
ON_MESSAGE(WM_KR_TGRID_COPY, OnMsgMenuCopy)
ON_MESSAGE(WM_KR_TGRID_REFRESH, OnMsgMenuRefesh)
ON_MESSAGE(WM_KR_TGRID_COLUMNS, OnMsgMenuShowSet)
END_MESSAGE_MAP()

CKR_MarketQuoteDlg::CKR_MarketQuoteDlg(CWnd* pParent) : CDialogEx(IDD, pParent) { m_middle = krtboard::MiddleHead(); }

CKR_MarketQuoteDlg::~CKR_MarketQuoteDlg() {
  FreeTables();
  FreeBoardArray(m_pUnderReq);
}

int& CKR_MarketQuoteDlg::InstanceCounter() {
  static int counter = 1;
  return counter;
}

void CKR_MarketQuoteDlg::FreeTables() {
  m_index.clear();
  FreeBoardArray(m_pBasics);
  FreeBoardArray(m_pOptionCodes);
  FreeBoardArray(m_pStockCodes);
  FreeBoardArray(m_pUnderSnap);
  FreeBoardArray(m_pSnaps);
  FreeBoardArray(m_pInds);
  m_nBasics = m_nOptionCodes = m_nStockCodes = m_nUnderSnap = m_nSnaps = m_nInds = 0;
  m_nUnderSnapCap = m_nSnapCap = m_nIndCap = 0;
}

void CKR_MarketQuoteDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNDERLYING, m_cbUnderlying);
  DDX_Control(pDX, IDC_MONTH, m_cbMonth);
  DDX_Control(pDX, IDC_VIEW_T, m_btnView[0]);
  DDX_Control(pDX, IDC_VIEW_TREND, m_btnView[1]);
  DDX_Control(pDX, IDC_VIEW_COMPARE, m_btnView[2]);
  DDX_Control(pDX, IDC_PIN, m_btnCaption[0]);
  DDX_Control(pDX, IDC_UNPIN, m_btnCaption[1]);
  DDX_Control(pDX, IDC_MIN, m_btnCaption[2]);
  DDX_Control(pDX, IDC_CLOSE, m_btnCaption[3]);
}

// =====================================================================================================
// Data side
// =====================================================================================================

int CKR_MarketQuoteDlg::GetMarketAccountInfo() {
  return krtboard::FindServerHandles(kOptionMarketKind, kStockMarketKind, m_nOptionHandle, m_nStockHandle);
}

int CKR_MarketQuoteDlg::GetOptionSecurityCode() { return krtboard::LoadKind(m_nOptionHandle, 1012, m_pOptionCodes, m_nOptionCodes); }
int CKR_MarketQuoteDlg::GetOptionBasicListInfo() {
  m_index.clear();  // it points into the list
  return krtboard::LoadKind(m_nOptionHandle, 1032, m_pBasics, m_nBasics);
}
int CKR_MarketQuoteDlg::GetStockSecurityCode() { return krtboard::LoadKind(m_nStockHandle, 1010, m_pStockCodes, m_nStockCodes); }

void CKR_MarketQuoteDlg::GetOptionInfo() {
  if (!GetMarketAccountInfo() || !GetOptionSecurityCode() || !GetOptionBasicListInfo()) return;
  GetStockSecurityCode();
  FilterData();
  m_bFiltered = true;
}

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

bool CKR_MarketQuoteDlg::SelectPrefix(UINT id, const std::string& prefix) {
  CComboBox* cb = id == IDC_UNDERLYING ? &m_cbUnderlying : &m_cbMonth;
  return !prefix.empty() && cb->SelectString(-1, prefix.c_str()) != CB_ERR;
}

void CKR_MarketQuoteDlg::FilterData() {
  if (!m_pBasics || m_nBasics <= 0) return;
  krtboard::IndexUnderlyings(m_pBasics, m_nBasics, m_index);
  if (m_index.empty()) {
    QB_LOG("FilterData", "标的证券个数为0");
    return;
  }
  m_cbUnderlying.ResetContent();
  for (const auto& e : m_index) m_cbUnderlying.AddString(e.first.c_str());
  const bool saved = !m_state.empty();
  if (!(saved && SelectPrefix(IDC_UNDERLYING, krtboard::Field(m_state[0].szUnderlying, 16))) &&
      !SelectPrefix(IDC_UNDERLYING, "50ETF"))
    m_cbUnderlying.SetCurSel(0);
  const CString name = ComboText(IDC_UNDERLYING);
  if (name.IsEmpty()) {
    QB_LOG("FilterData", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return;
  std::vector<std::string> months;
  for (const auto* r : *records) months.push_back(krtboard::MonthOf(*r));
  krboard::WipeOffRepeat(months);
  if (months.empty()) {
    QB_LOG("FilterData", "日期个数为0");
    return;
  }
  m_cbMonth.ResetContent();
  for (const auto& m : months) m_cbMonth.AddString(m.c_str());
  if (!(saved && SelectPrefix(IDC_MONTH, krtboard::Field(m_state[0].szMonth, 5)))) m_cbMonth.SetCurSel(0);
  const CString month = ComboText(IDC_MONTH);
  if (month.IsEmpty()) {
    QB_LOG("FilterData", "获取日期下拉框的值为空");
    return;
  }
  m_strMonth = (LPCSTR)month;
  RebuildMonth();
}

void CKR_MarketQuoteDlg::RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionMarket) {
  m_bUnderRequested = false;
  const int stockMarket = KrOptionToStockMarket(optionMarket);
  if (stockMarket < 0) {
    QB_LOG("RebuildMonth", "期权市场类型[%d]转现货市场类型失败!", optionMarket);
    return;
  }
  if (m_nStockHandle == -1) return;
  if (!m_pUnderReq) m_pUnderReq = new CKRDCM_struStockMarketCode[1];
  std::memset(m_pUnderReq, 0, sizeof *m_pUnderReq);
  std::memcpy(m_pUnderReq->szCode, r.szUnderlyingCode, sizeof r.szUnderlyingCode);
  std::memcpy(m_pUnderReq->szName, r.szUnderlyingName, sizeof r.szUnderlyingName);
  m_pUnderReq->nMarket = stockMarket;
  m_nUnderReq = 1;
  m_nLastUnderPrice = 0;
  FreeBoardArray(m_pUnderSnap);
  m_nUnderSnap = m_nUnderSnapCap = 0;
  if (m_pStockCodes && m_nStockCodes > 0) {
    const int counts[5] = {1}, sizes[5] = {int(sizeof(CKRDCM_struStockMarketCode))};
    if (SendMarketRequest(m_hWnd, counts, sizes, m_nStockHandle, 1101, reinterpret_cast<char*>(m_pUnderReq)) >= 0)
      m_bUnderRequested = true;
  }
}

void CKR_MarketQuoteDlg::RequestOptions() {
  if (m_nReqCount <= 0) return;
  const int counts[5] = {m_nReqCount}, sizes[5] = {int(sizeof(CKRDCM_struOptionMarketCode))};
  if (m_nOptionHandle == -1) return;
  SendMarketRequest(m_hWnd, counts, sizes, m_nOptionHandle, 1104, reinterpret_cast<char*>(m_reqList.data()));
  SendMarketRequest(m_hWnd, counts, sizes, m_nOptionHandle, 1105, reinterpret_cast<char*>(m_reqList.data()));
}

void CKR_MarketQuoteDlg::RebuildMonth() {
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return;
  std::vector<CKRDCM_struOptionMarketCode> found;
  std::vector<KR_struExercisePrice> entries;
  bool underlyingDone = false;
  for (const KRMD_struOptionBasicInfo* r : *records) {
    if (krtboard::MonthOf(*r) != m_strMonth) continue;
    std::memcpy(&m_nExpiry, &r->nExpireDate, sizeof m_nExpiry);
    int market = -1;
    for (int i = 0; i < m_nOptionCodes; ++i) {
      const auto* code = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(m_pOptionCodes) + i;
      if (std::strncmp(code->szTradeCode, r->szTradeCode, 24) == 0) {
        found.push_back(*code);
        market = code->nMarket;
        break;
      }
    }
    if (market != -1 && !underlyingDone) {
      underlyingDone = true;
      RequestUnderlying(*r, market);
    }
    entries.push_back(krtboard::StrikeEntry(*r));
  }
  if (!found.empty()) {
    if (found.size() > m_reqList.size()) m_reqList.resize(found.size());
    std::memset(static_cast<void*>(m_reqList.data()), 0, m_reqList.size() * sizeof m_reqList[0]);
    std::copy(found.begin(), found.end(), m_reqList.begin());
    m_nReqCount = int(found.size());
    RequestOptions();
  }
  std::vector<KR_struExercisePrice> sorted;
  if (krboard::WipeOffRepeatAndSort(entries, sorted))
    m_strikes.swap(sorted);
  else
    QB_LOG("RebuildMonth", "行权价个数为0");
  CalTime();
  m_bResetScroll = true;
}

void CKR_MarketQuoteDlg::OnObjectSecChange() {
  if (m_cbUnderlying.GetCurSel() < 0) return;
  const CString name = ComboText(IDC_UNDERLYING);
  if (name.IsEmpty()) {
    QB_LOG("OnObjectSecChange", "获取标的下拉框的值为空");
    return;
  }
  m_strUnderlying = (LPCSTR)name;
  const auto* records = RecordsOf(m_strUnderlying);
  if (!records) return;
  std::vector<std::string> months;
  for (const auto* r : *records) months.push_back(krtboard::MonthOf(*r));
  krboard::WipeOffRepeat(months);
  if (months.empty()) QB_LOG("OnObjectSecChange", "日期个数为0");
  m_cbMonth.ResetContent();
  for (const auto& m : months) m_cbMonth.AddString(m.c_str());
  m_cbMonth.SetCurSel(0);
  const CString month = ComboText(IDC_MONTH);
  if (month.IsEmpty()) QB_LOG("OnObjectSecChange", "获取日期下拉框的值为空");
  m_strMonth = (LPCSTR)month;
  RebuildMonth();
  m_grid.SetGridCtrlData(nullptr, 0);
}

void CKR_MarketQuoteDlg::OnDateChange() {
  if (m_cbMonth.GetCurSel() < 0) return;
  const CString month = ComboText(IDC_MONTH), name = ComboText(IDC_UNDERLYING);
  if (month.IsEmpty() || name.IsEmpty()) {
    QB_LOG("OnDateChange", "标的证券名称[%s]日期[%s]有一个为空", (LPCSTR)name, (LPCSTR)month);
    return;
  }
  m_strMonth = (LPCSTR)month;
  if (!RecordsOf((LPCSTR)name)) return;
  RebuildMonth();
  m_grid.SetGridCtrlData(nullptr, 0);
}

void CKR_MarketQuoteDlg::SetActiveCode(const CString& underlyingCode, const CString& month) {
  if (underlyingCode.IsEmpty() || month.IsEmpty()) {
    QB_LOG("SetActiveCode", "标的代码[%s]为空或者日期[%s]为空", (LPCSTR)underlyingCode, (LPCSTR)month);
    return;
  }
  if (!m_pBasics || m_nBasics <= 0) {
    QB_LOG("SetActiveCode", "期权基本信息为空");
    return;
  }
  std::string name;
  for (int i = 0; i < m_nBasics && name.empty(); ++i) {
    const auto* r = BasicAt(m_pBasics, i);
    if (krtboard::Field(r->szUnderlyingCode, sizeof r->szUnderlyingCode) == (LPCSTR)underlyingCode)
      name = krtboard::Field(r->szUnderlyingName, sizeof r->szUnderlyingName);
  }
  if (name.empty()) QB_LOG("SetActiveCode", "标的名称为空");
  if (!SelectPrefix(IDC_UNDERLYING, name)) {
    QB_LOG("SetActiveCode", "标的下拉框选择标的名称[%s]失败", name.c_str());
    return;
  }
  m_strUnderlying = name;
  if (!SelectPrefix(IDC_MONTH, (LPCSTR)month)) {
    QB_LOG("SetActiveCode", "日期下拉框选择日期[%s]失败", (LPCSTR)month);
    return;
  }
  m_strMonth = (LPCSTR)month;
  if (RecordsOf(m_strUnderlying)) {
    RebuildMonth();
    m_grid.SetGridCtrlData(nullptr, 0);
  }
}

int CKR_MarketQuoteDlg::SendMarketRequest(HWND notify, const int counts[5], const int sizes[5], int handle, int funNo,
                                          char* body) {
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  __KR_ReqHead_Normal head = KrMarketHead(funNo, counts, 5, sizes, 5, 1, 0, KR_MARKET_ANSWER_MSG,
                                          int32_t(reinterpret_cast<intptr_t>(notify)), date, time);
  const int result = KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&head), body, nullptr, nullptr, nullptr, nullptr);
  if (result < 0) {
    if (funNo == 1101) QB_LOG("SendMarketRequest", "发送现货行情快照请求失败!");
    if (funNo == 1104) QB_LOG("SendMarketRequest", "发送期权行情快照请求失败!");
    if (funNo == 1105) QB_LOG("SendMarketRequest", "发送期权指标数据请求失败!");
  }
  return result;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  if (head.nResult != 0) {
    char text[129] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0]) ::MessageBoxA(m_hWnd, text, "提示", MB_OK | MB_ICONERROR);
    return 1;
  }
  if (head.nFunNo == 1101 && m_pUnderReq && m_nUnderReq == 1) {
    if (KR_RADorivuGetMaintianData(m_nStockHandle, 1101, m_pUnderSnap, m_nUnderSnap, m_nUnderSnapCap,
                                   reinterpret_cast<char*>(m_pUnderReq), 1, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pUnderSnap && m_nUnderSnap > 0) {
      m_nUnderSnapCap = std::max(m_nUnderSnapCap, m_nUnderSnap * int(sizeof(CKRDCM_struStockMarketData)));
      SetOptionColor(reinterpret_cast<const CKRDCM_struStockMarketData*>(m_pUnderSnap), m_nUnderSnap);
      return 1;
    }
    FreeBoardArray(m_pUnderSnap);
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
    FreeBoardArray(m_pSnaps);
    m_nSnaps = m_nSnapCap = 0;
    return 0;
  }
  return 1;
}

void CKR_MarketQuoteDlg::SetOptionColor(const CKRDCM_struStockMarketData* records, int count) {
  if (!records || count < 1) return;
  const krtboard::BandTexts band = krtboard::FormBand(records[0]);
  const uint32_t last = band.lastPrice;
  m_crUnderlying = band.colour;
  SetDlgItemText(IDC_CHANGE, band.change.c_str());
  SetDlgItemText(IDC_LAST, band.last.c_str());
  SetDlgItemText(IDC_PCT, band.pct.c_str());
  SetDlgItemText(IDC_VOLUME, band.volume.c_str());
  if (last != m_nLastUnderPrice) {
    for (UINT id : {IDC_CHANGE, IDC_PCT, IDC_LAST})
      if (CWnd* w = GetDlgItem(id)) w->Invalidate();
    FormShowData();
    m_nLastUnderPrice = last;
  }
}

void CKR_MarketQuoteDlg::FormShowData() {
  if (m_strikes.empty()) return;
  if (m_nReqCount > 0 && m_nOptionHandle != -1) {
    if (KR_RADorivuGetMaintianData(m_nOptionHandle, 1105, m_pInds, m_nInds, m_nIndCap,
                                   reinterpret_cast<char*>(m_reqList.data()), m_nReqCount, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pInds && m_nInds > 0)
      m_nIndCap = std::max(m_nIndCap, m_nInds * int(sizeof(KRMD_struOptionIndicator)));
    else
      m_nInds = 0;
  }
  if (m_strUnderlying.empty() || m_strMonth.empty()) return;
  krtboard::FormMonthRows(RecordsOf(m_strUnderlying), m_strMonth, m_strikes, m_pSnaps, m_nSnaps, m_pInds, m_nInds,
                          m_pUnderSnap, m_nUnderSnap, m_rows);
  if (!m_grid.m_hWnd) return;
  m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), int(m_rows.size()));
  if (m_bResetScroll) {
    m_grid.ResetScrollBars();
    m_bResetScroll = false;
  }
}

void CKR_MarketQuoteDlg::CalTime() {
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  CString text;
  text.Format("%d 天", krtboard::DaysLeft(m_nExpiry, date));
  SetDlgItemText(IDC_DAYS, text);
}

void CKR_MarketQuoteDlg::InitGridCtrlHead() {
  m_middle = krtboard::MiddleHead();
  if (!m_saved.empty()) {
    FillListHeadInfo(m_saved.data(), int(m_saved.size()));
    if (!m_callHeads.empty()) return;
  }
  krtboard::DefaultHeads(m_callHeads, m_putHeads);
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
}

void CKR_MarketQuoteDlg::FillListHeadInfo(const KRGRIDCTRL_HEAD* heads, int count) {
  std::vector<int> skipped;
  if (!krtboard::FillListHeads(heads, count, m_callHeads, m_putHeads, &skipped)) return;
  for (int id : skipped) QB_LOG("FillListHeadInfo", "列设置中的列编号[%d]不在列表中,已跳过", id);
  if (count > krtboard::kMaxHeads) QB_LOG("FillListHeadInfo", "列设置的列数[%d]超过%d,只取前%d列", count, int(krtboard::kMaxHeads), int(krtboard::kMaxHeads));
  m_grid.SetTypeHeadInfo(m_callHeads.data(), int(m_callHeads.size()), &m_middle, 1, m_putHeads.data(),
                         int(m_putHeads.size()), krtboard::kRowSize);
  m_bResetScroll = true;
  FormShowData();
}

void CKR_MarketQuoteDlg::ReadShowSetDataFromFile() {
  if (!KrDataFilePath(kDataFolder, "ShowSetUIData.data", m_strColumnFile)) {
    QB_LOG("ReadShowSetDataFromFile", "获取显示存放文件目录失败");
    return;
  }
  krtboard::ReadSavedHeads(m_strColumnFile, m_saved);
}

void CKR_MarketQuoteDlg::InitUIData() {
  if (!KrDataFilePath(kDataFolder, "HQUIData.data", m_strStateFile)) {
    QB_LOG("InitUIData", "获取存放文件目录失败");
    return;
  }
  krtboard::ReadSavedState(m_strStateFile, m_state);
}

void CKR_MarketQuoteDlg::OnTimer(UINT_PTR id) {
  if (id != kTimer) {
    CDialogEx::OnTimer(id);
    return;
  }
  if (!IsWindowVisible()) return;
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
  if (m_pUnderReq && m_nUnderReq == 1 && m_pStockCodes && m_pUnderReq->szCode[0] && m_nStockHandle != -1) {
    const int counts[5] = {1}, sizes[5] = {int(sizeof(CKRDCM_struStockMarketCode))};
    if (SendMarketRequest(m_hWnd, counts, sizes, m_nStockHandle, 1101, reinterpret_cast<char*>(m_pUnderReq)) >= 0)
      m_bUnderRequested = true;
  }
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
    QB_LOG("OnMsgMenuRefesh", "获取标的下拉框或者时间下拉框的值为空");
    return 0;
  }
  const auto* records = RecordsOf((LPCSTR)name);
  if (!records) return 0;
  std::vector<CKRDCM_struOptionMarketCode> found;
  bool underlyingDone = false;
  for (const auto* r : *records) {
    if (krtboard::MonthOf(*r) != (LPCSTR)month) continue;
    for (int i = 0; i < m_nOptionCodes; ++i) {
      const auto* code = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(m_pOptionCodes) + i;
      if (std::strncmp(code->szTradeCode, r->szTradeCode, 24) == 0) {
        found.push_back(*code);
        if (!underlyingDone) {
          underlyingDone = true;
          RequestUnderlying(*r, code->nMarket);
        }
        break;
      }
    }
  }
  if (!found.empty()) {
    if (found.size() > m_reqList.size()) m_reqList.resize(found.size());
    std::memset(static_cast<void*>(m_reqList.data()), 0, m_reqList.size() * sizeof m_reqList[0]);
    std::copy(found.begin(), found.end(), m_reqList.begin());
    m_nReqCount = int(found.size());
    RequestOptions();
  }
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMenuShowSet(WPARAM, LPARAM) {
  CKR_ShowSet_Dlg dlg(this);
  dlg.SetCatalogue(krtboard::ChooserCatalogue(), krtboard::ChooserDefaults());
  dlg.SetFilePath(m_strColumnFile);
  dlg.SetBackColor(RGB(239, 239, 239));
  if (dlg.DoModal() != IDOK || dlg.Shown().empty()) return 0;
  m_saved = dlg.Shown();
  FillListHeadInfo(m_saved.data(), int(m_saved.size()));
  if (m_grid.m_hWnd) m_grid.RefleshSelectRow();
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMenuCopy(WPARAM, LPARAM) {
  if (m_grid.m_hWnd) m_grid.CopyData();
  return 0;
}

void CKR_MarketQuoteDlg::OnDestroy() {
  krtboard::WriteSavedState(m_strStateFile, ComboText(IDC_UNDERLYING), ComboText(IDC_MONTH));
  KillTimer(kTimer);
  CDialogEx::OnDestroy();
}
