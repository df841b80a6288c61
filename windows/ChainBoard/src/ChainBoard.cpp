// The quote board's own part of the market data side: its settings for the shared data side, its saved
// selection file, the notices and rebuilds it counts, its answer boxes and its timer. See KrChainBoard.h.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrChainBoard.h"
#include "KrMarketTrendWnd.h"
#include "KrPath.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrTBoardFiles.h"
#include "KrWindowHub.h"
#include "KrErrorLog.h"
#include "LogSink.h"

#define CB_LOG(fn, fmt, ...) \
  KR_ADD_ERROR_LOGF(kModule, 6, "CKR_MarketQuoteDlg::" fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {

// What this board does its own way on the shared data side.
KR_TBoardSettings BoardSettings() {
  KR_TBoardSettings s = KrTBoardSettingsOf<CKR_MarketQuoteDlg>();
  s.valueColour = RGB(255, 255, 255);
  s.keepShown = true;  // renewed tables keep the underlying and month shown when the new lists still hold them
  s.strikeLogModule = CKR_MarketQuoteDlg::kStrikeModule;
  s.strikeLogText = "行权价个数为0或者1";
  s.refreshEmptyText = "获取标的下拉框或者时间下拉框的值为NULL";
  // The rows are rebuilt on every price notice and read the indicators then: their own notices once a second.
  s.indicatorGapMs = CKR_MarketQuoteDlg::kIndicatorGapMs;
  s.chooserBack = RGB(190, 190, 190);
  s.columnFolder = "MarketQuote";
  s.columnFile = "showset.data";
  return s;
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

CKR_MarketQuoteDlg::CKR_MarketQuoteDlg(CWnd* pParent)
    : CKR_DialogExt(IDD, pParent), CKR_TBoardData(this, BoardSettings()), m_trend(new CKR_MarketTrendWnd) {}

CKR_MarketQuoteDlg::~CKR_MarketQuoteDlg() = default;

void CKR_MarketQuoteDlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  BindDropDowns(pDX);
  DDX_Control(pDX, IDC_VIEW_T, m_btnView[0]);
  DDX_Control(pDX, IDC_VIEW_TREND, m_btnView[1]);
  DDX_Control(pDX, IDC_PIN, m_btnCaption[0]);
  DDX_Control(pDX, IDC_MIN, m_btnCaption[1]);
  DDX_Control(pDX, IDC_CLOSE, m_btnCaption[2]);
}

// ---- answers and timers ---------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::ShowAnswerError(const char* text) {
  if (m_bErrorShown) {
    CB_LOG("OnMsgMarketCentre", "%s", text);
    return;
  }
  m_bErrorShown = true;
  CKR_TBoardData::ShowAnswerError(text);
  m_bErrorShown = false;
}

LRESULT CKR_MarketQuoteDlg::OnMsgMarketCentre(WPARAM wHead, LPARAM l) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  ++m_nNotices[head.nFunNo == 1101 ? 0 : head.nFunNo == 1104 ? 1 : head.nFunNo == 1105 ? 2 : 3];
  return CKR_TBoardData::OnMsgMarketCentre(wHead, l);
}

void CKR_MarketQuoteDlg::RowsFormed(int snapshots) {
  m_nNewestStamp = NewestStampOf(m_pSnaps, snapshots);
  ++m_nRebuilds;
}

void CKR_MarketQuoteDlg::OnTimer(UINT_PTR id) {
  if (id != kTimer || !IsWindowVisible()) {
    CKR_DialogExt::OnTimer(id);
    return;
  }
  TimerStep(kTimer);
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
  StopData(kTimer);
  CKR_DialogExt::OnDestroy();
}

int& CKR_MarketQuoteDlg::InstanceCounter() {
  static int counter = 1;
  return counter;
}
