// The quote board CKR_MarketQuoteDlg. See KrQuoteBoard.h.
#include "KrQuoteBoard.h"

#include <cstdio>
#include <cstring>

#include "KrMarketHead.h"
#include "KrShowSetDlg.h"
#include "KrTBoardFiles.h"
#include "LogSink.h"
#include "KrErrorLog.h"

// Supplies the board's own part of the data side that it shares through CKR_TBoardData: settings,
// saved state, requests, timer and the choice of a contract month from outside. The constructor
// hands BoardSettings to that base. InitUIData reads the saved state, OnTimer drives the regular
// step while the board is visible, and OnDestroy stops it. SetActiveCode can only work once the
// option basics are loaded, because it finds the underlying's name in them.
#define QB_LOG(fn, fmt, ...) KR_ADD_ERROR_LOGF(kModule, 6, "CKR_MarketQuoteDlg::" fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {

const char kDataFolder[] = "CommonTradeWnd";

// What this board does its own way on the shared data side.
KR_TBoardSettings BoardSettings() {
  // Starts from the common settings for this class and changes only the fields set below.
  KR_TBoardSettings s = KrTBoardSettingsOf<CKR_MarketQuoteDlg>();
  s.valueColour = 0;
  s.keepShown = false;  // renewed tables choose as the first fill: saved, "50ETF", the first
  s.strikeLogModule = CKR_MarketQuoteDlg::kModule;
  s.strikeLogText = "行权价个数为0";
  s.refreshEmptyText = "获取标的下拉框或者时间下拉框的值为空";
  s.indicatorGapMs = 0;
  s.chooserBack = RGB(239, 239, 239);
  s.columnFolder = kDataFolder;
  s.columnFile = "ShowSetUIData.data";
  return s;
}

// Reads row i of a raw buffer of back-to-back records. The index is widened before the
// multiplication, so a large table does not overflow int. There is no range check: i must lie
// between 0 and the row count less one.
const KRMD_struOptionBasicInfo* BasicAt(const char* rows, int i) {
  return reinterpret_cast<const KRMD_struOptionBasicInfo*>(rows + size_t(i) * sizeof(KRMD_struOptionBasicInfo));
}

}  // namespace

void CKR_ViewButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // Marks only this drawing pass as selected, so a held button looks pressed without being
  // pressed. After changing m_bHeld the button has to be invalidated, as SwitchView does.
  if (m_bHeld) lpDIS->itemState |= ODS_SELECTED;
  PngButton::DrawItem(lpDIS);
}

IMPLEMENT_DYNCREATE(CKR_MarketQuoteDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CKR_MarketQuoteDlg, CDialogEx)
KR_TBOARD_MESSAGES()
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_T, OnBnClickedSwitchTradewnd)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_TREND, OnBnClickedSwitchTrendwnd)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_COMPARE, OnBnClickedSwitchCompare)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_PIN, OnPin)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_UNPIN, OnUnpin)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_MIN, OnMinimise)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_CLOSE, OnCloseButton)
ON_MESSAGE(WM_KR_SHOWCONTRACT, OnShowContract)
ON_MESSAGE(WM_KR_EMBEDDED, OnEmbedded)
ON_MESSAGE(WM_KR_SETCONTRACTCODE, OnLBinMsg)
END_MESSAGE_MAP()

CKR_MarketQuoteDlg::CKR_MarketQuoteDlg(CWnd* pParent) : CDialogEx(IDD, pParent), CKR_TBoardData(this, BoardSettings()) {}

int& CKR_MarketQuoteDlg::InstanceCounter() {
  // One counter for all boards in the process, starting at 1. It is returned by reference so that
  // the code opening a trend window can advance it.
  static int counter = 1;
  return counter;
}

void CKR_MarketQuoteDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  BindDropDowns(pDX);
  // The index is the view number that SwitchView and AutoSize compare with, so this order must
  // match theirs.
  DDX_Control(pDX, IDC_VIEW_T, m_btnView[0]);
  DDX_Control(pDX, IDC_VIEW_TREND, m_btnView[1]);
  DDX_Control(pDX, IDC_VIEW_COMPARE, m_btnView[2]);
  // AutoSize places these by index: 0 and 1 share one spot, 2 is minimise and 3 is close.
  DDX_Control(pDX, IDC_PIN, m_btnCaption[0]);
  DDX_Control(pDX, IDC_UNPIN, m_btnCaption[1]);
  DDX_Control(pDX, IDC_MIN, m_btnCaption[2]);
  DDX_Control(pDX, IDC_CLOSE, m_btnCaption[3]);
}

// =====================================================================================================
// Data side: CKR_TBoardData's, but for the frame's contract
// =====================================================================================================

void CKR_MarketQuoteDlg::SetActiveCode(const CString& underlyingCode, const CString& month) {
  if (underlyingCode.IsEmpty() || month.IsEmpty()) {
    QB_LOG("SetActiveCode", "标的代码[%s]为空或者日期[%s]为空", (LPCSTR)underlyingCode, (LPCSTR)month);
    return;
  }
  if (!m_pBasics || m_nBasics <= 0) {
    QB_LOG("SetActiveCode", "期权基本信息为空");
    return;
  }
  // The drop-down is chosen by name while the caller gives a code, so the name is taken from the
  // first row with that code and a name.
  std::string name;
  for (int i = 0; i < m_nBasics && name.empty(); ++i) {
    const auto* r = BasicAt(m_pBasics, i);
    if (krtboard::Field(r->szUnderlyingCode, sizeof r->szUnderlyingCode) == (LPCSTR)underlyingCode)
      name = krtboard::Field(r->szUnderlyingName, sizeof r->szUnderlyingName);
  }
  if (name.empty()) QB_LOG("SetActiveCode", "标的名称为空");
  if (!SelectPrefix(m_cbUnderlying, name)) {
    QB_LOG("SetActiveCode", "标的下拉框选择标的名称[%s]失败", name.c_str());
    return;
  }
  // Each member changes only after its drop-down has accepted the value.
  m_strUnderlying = name;
  if (!SelectPrefix(m_cbMonth, (LPCSTR)month)) {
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
  // The caller's arrays are const, so the longer overload gets writable copies.
  int c[5], z[5];
  std::memcpy(c, counts, sizeof c);
  std::memcpy(z, sizes, sizeof z);
  return SendMarketRequest(handle, notify, funNo, c, 5, z, 5, 1, body, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                           KR_MARKET_ANSWER_MSG);
}

void CKR_MarketQuoteDlg::InitUIData() {
  if (!KrDataFilePath(kDataFolder, "HQUIData.data", m_strStateFile)) {
    // Without a path m_state keeps the values it had.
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
  // A hidden board skips the step, but its timer keeps running and work resumes when it is shown.
  if (IsWindowVisible()) TimerStep(kTimer);
}

void CKR_MarketQuoteDlg::OnDestroy() {
  // Stopped before the base call, while the window is still there.
  StopData(kTimer);
  CDialogEx::OnDestroy();
}
