// The statistics window: lists and combos at start, the request every five seconds and on "查询", the
// answer into the grid's row, the saved filters. See KrBreadthView.h.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrBreadthView.h"
#include "KrFileReplace.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrShowSetDlg.h"
#include "KrTBoardMarket.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "KrErrorLog.h"
#include "LogSink.h"

// Runs the statistics window: it finds the server, loads the code and option tables, and fills and
// restores the filters. The timer and the query button both lead to SendStatisticRequest, which
// reads the combos, writes their texts into m_row and sends the matching code records. The reply
// comes later as a window message; OnMsgMarketCentre fetches the rows, puts the values into the
// same m_row and shows it in the grid. m_lists points into m_pBasics, so that buffer must live as
// long as the lists are used.
#define MS_LOG(fn, fmt, ...) \
  KR_ADD_ERROR_LOGF(CKR_MaketStatistic::kModule, 6, "CKR_MaketStatistic::" fn, __LINE__, fmt, ##__VA_ARGS__)

IMPLEMENT_DYNCREATE(CKR_MaketStatistic, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_MaketStatistic, CKR_DialogExt)
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CKR_MaketStatistic::IDC_UNDERLYING, OnUnderlyingChanged)
ON_BN_CLICKED(CKR_MaketStatistic::IDC_QUERY, OnQuery)
ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)
ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
END_MESSAGE_MAP()

CMaketStatisticList::CMaketStatisticList() {
  SetListMode(TRUE);
  SetGridBkColor(RGB(239, 239, 239));
  LOGFONTA head, body;
  std::memset(&head, 0, sizeof head);
  head.lfHeight = 14;
  head.lfWeight = 700;
  std::strcpy(head.lfFaceName, "宋体");
  std::memset(&body, 0, sizeof body);
  body.lfHeight = 16;
  std::strcpy(body.lfFaceName, "Arial");
  // Goes through the four default cells, with fr and fc choosing fixed or scrolling rows and
  // columns. Only fr decides the look, so a cell in a fixed row gets the bold head font.
  for (int fr = 0; fr < 2; ++fr)
    for (int fc = 0; fc < 2; ++fc)
      if (CGridDefaultCell* c = GetDefaultCell(fr != 0, fc != 0)) {
        c->SetFont(fr ? &head : &body);
        c->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c->SetBackClr(fr ? RGB(192, 190, 191) : RGB(239, 239, 239));
      }
}
CMaketStatisticList::~CMaketStatisticList() {}

CKR_MaketStatistic::CKR_MaketStatistic(CWnd* pParent) : CKR_DialogExt(IDD, pParent) {
  // Zeroed so that values no answer has supplied yet show as 0.
  std::memset(&m_row, 0, sizeof m_row);
}

CKR_MaketStatistic::~CKR_MaketStatistic() {
  // The window owns both arrays that LoadKind hands over; delete[] does nothing for one that was
  // never loaded.
  delete[] m_pCodes;
  delete[] m_pBasics;
}

void CKR_MaketStatistic::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNDERLYING, m_cbUnderlying);
  DDX_Control(pDX, IDC_MONTH, m_cbMonth);
  DDX_Control(pDX, IDC_SIDE, m_cbSide);
}

BOOL CKR_MaketStatistic::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // A missing server does not stop the window: the combos then offer just "全部" where they depend
  // on the lists, and each request looks for the server again.
  if (FindServer()) LoadLists();
  FillCombos();
  CRect rc;
  GetClientRect(&rc);
  if (!m_grid.Create(CRect(rc.left, rc.top + kGridTop, rc.right, rc.bottom), this, IDC_GRID, WS_CHILD | WS_VISIBLE))
    return FALSE;
  m_grid.SetGridLineColor(RGB(239, 239, 239));
  std::vector<KRGRIDCTRL_HEAD> heads = krbreadth::Heads();
  m_grid.SetHeadInfo(heads.data(), int(heads.size()), krbreadth::kRowSize);
  m_grid.SetGridCtrlRowHeight(kRowHeight);
  // Needs the filled combos, since it selects among their items, and must come before the first
  // request so that this one already uses the saved filters.
  LoadFilters();
  HoldLeastSize();
  SetTimer(kTimer, kTimerMs, nullptr);
  SendStatisticRequest();
  return TRUE;
}

bool CKR_MaketStatistic::FindServer() {
  int stock = -1;
  // Reset first, because HoldServer takes -1 to mean that no server is held. The second handle is
  // not used by this window.
  m_nHandle = -1;
  return krtboard::FindServerHandles(10213, 10211, m_nHandle, stock) != 0;
}

bool CKR_MaketStatistic::HoldServer() {
  // Kept while the market data layer knows it; one that ended (a switch of site, a new login) is looked up
  // again, so that the next request goes to the server there is now.
  if (KrHeldServerStale(m_nHandle, &KR_RADorivuGetServerState)) FindServer();
  return m_nHandle != -1;
}

void CKR_MaketStatistic::LoadLists() {
  if (m_nHandle == -1) return;
  // A null pointer means not loaded yet, so each table is loaded once and an absent one is tried
  // again with the next request.
  if (!m_pCodes) krtboard::LoadKind(m_nHandle, 1012, m_pCodes, m_nCodes);
  if (!m_pBasics) {
    krtboard::LoadKind(m_nHandle, 1032, m_pBasics, m_nBasics);
    // Built together with the load, because the lists point into this very buffer.
    m_lists = krbreadth::BuildLists(reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasics), m_nBasics);
  }
}

void CKR_MaketStatistic::FillCombos() {
  std::string chosen;
  m_cbUnderlying.ResetContent();
  for (const std::string& s : krbreadth::UnderlyingItems(m_lists, &chosen)) m_cbUnderlying.AddString(s.c_str());
  // Selected by text, so the position the combo gave the item does not matter.
  m_cbUnderlying.SetCurSel(m_cbUnderlying.FindStringExact(-1, chosen.c_str()));
  // Must follow the selection above, since it reads the chosen underlying. SetCurSel sends no
  // CBN_SELCHANGE, so OnUnderlyingChanged would not do it.
  FillMonths();
  m_cbSide.ResetContent();
  for (const std::string& s : krbreadth::SideItems()) m_cbSide.AddString(s.c_str());
  m_cbSide.SetCurSel(m_cbSide.FindStringExact(-1, krbreadth::kAll));
}

void CKR_MaketStatistic::FillMonths() {
  m_cbMonth.ResetContent();
  for (const std::string& s : krbreadth::MonthItems(m_lists, Chosen(m_cbUnderlying))) m_cbMonth.AddString(s.c_str());
  // The month goes back to "全部" on each refill; a month chosen for the earlier underlying is not
  // kept.
  m_cbMonth.SetCurSel(m_cbMonth.FindStringExact(-1, krbreadth::kAll));
}

std::string CKR_MaketStatistic::Chosen(CComboBox& cb) const {
  // No item chosen counts as "全部".
  const int sel = cb.m_hWnd ? cb.GetCurSel() : CB_ERR;
  if (sel == CB_ERR) return krbreadth::kAll;
  CString text;
  cb.GetLBText(sel, text);
  return (LPCSTR)text;
}

void CKR_MaketStatistic::OnUnderlyingChanged() { FillMonths(); }

void CKR_MaketStatistic::OnQuery() { SendStatisticRequest(); }

bool CKR_MaketStatistic::SendStatisticRequest() {
  if (!HoldServer()) return false;
  LoadLists();
  std::vector<int32_t> types = krbreadth::Types();
  // Besides building the group, this writes the filter texts into m_row. The group is a member so
  // that LastSentOptions can count it afterwards.
  m_group1 = krbreadth::FilterOptions(m_lists, reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasics),
                                      m_pBasics ? m_nBasics : 0, m_pCodes, m_pCodes ? m_nCodes : 0,
                                      Chosen(m_cbUnderlying), Chosen(m_cbMonth), Chosen(m_cbSide), m_row);
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  const int n = int(m_group1.size() / krbreadth::kCodeBytes);
  // n is 0 when nothing matches, even though a placeholder record is passed below. Windows handles
  // have 32 significant bits, so the window handle survives the narrowing on 64-bit.
  __KR_ReqHead_Normal head = krbreadth::RequestHead(n, int32_t(reinterpret_cast<intptr_t>(m_hWnd)), date, time);
  // The window asks even with no options chosen (its row then shows what the server answers for none): the
  // market layer takes a request only with a first group, so an empty one is handed over as a place.
  char none[krbreadth::kCodeBytes] = {};
  KR_RADorivuSendReqData(m_nHandle, reinterpret_cast<char*>(&head), m_group1.empty() ? none : m_group1.data(),
                         reinterpret_cast<char*>(types.data()), nullptr, nullptr, nullptr);
  ++m_nSent;
  return true;
}

void CKR_MaketStatistic::OnTimer(UINT_PTR id) {
  // Timers other than this window's own belong to the base class.
  if (id != kTimer) {
    CKR_DialogExt::OnTimer(id);
    return;
  }
  SendStatisticRequest();
}

LRESULT CKR_MaketStatistic::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  // A failed result or another request kind leaves the grid as it is.
  if (head.nResult != 0 || head.nFunNo != 1310) return 1;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetAnsData(m_nHandle, reinterpret_cast<char*>(&head), 0, rows, count) != 0 || !rows) {
    // The buffer is ours to free on this path too; a null one does no harm.
    delete[] rows;
    m_grid.SetGridCtrlData(nullptr, 0);
    return 0;
  }
  // A head that gives no row size is read as having rows of 12 bytes.
  const int size = head.nItemSize[0] ? head.nItemSize[0] : krbreadth::kValueBytes;
  const size_t bytes = size_t(std::max(count, 0)) * krbreadth::kValueBytes;
  const bool taken = krbreadth::ApplyAnswer(rows, count, size, bytes, m_row);
  delete[] rows;
  if (!taken) {
    MS_LOG("OnMsgMarketCentre", "统计应答的行长[%d]或行数[%d]不对,已丢弃", size, count);
    return 1;
  }
  // Without the code table the grid stays empty, although m_row has taken the values.
  if (m_pCodes && m_nCodes > 0)
    m_grid.SetGridCtrlData(reinterpret_cast<char*>(&m_row), 1);
  else
    m_grid.SetGridCtrlData(nullptr, 0);
  return 1;
}

void CKR_MaketStatistic::OnWindowPosChanged(WINDOWPOS* wp) {
  CKR_DialogExt::OnWindowPosChanged(wp);
  // Position messages can arrive before OnInitDialog has created the grid.
  if (!m_grid.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // With a client height below kGridTop the difference would be negative; the grid then gets
  // height 0.
  m_grid.MoveWindow(rc.left, rc.top + kGridTop, rc.Width(), std::max(rc.Height() - kGridTop, 0));
}

CSize CKR_MaketStatistic::LeastClientSize() const {
  if (!m_grid.m_hWnd) return CSize(0, 0);
  const CSize filters = ChildrenExtent(*this, 4, {m_grid.m_hWnd});
  // With a head row of 23 and a scroll bar of 17, the height is 30 + 23 + 23 + 17 + 2 = 95.
  return CSize(filters.cx, kGridTop + m_grid.GetFixedRowHeight() + kRowHeight + ::GetSystemMetrics(SM_CYHSCROLL) + 2);
}

void CKR_MaketStatistic::LoadFilters() {
  if (!KrDataFilePath("MaketStatisticWnd", "MaketStatisticUIData.data", m_strFile)) {
    MS_LOG("LoadFilters", "获取存放文件目录失败");
    // An empty path also tells SaveFilters not to write anything.
    m_strFile.Empty();
    return;
  }
  // Larger than the 36-byte record, of which ReadRecord uses just the start. If the file cannot be
  // opened, got stays 0 and the record is refused.
  char bytes[64] = {};
  size_t got = 0;
  if (FILE* f = std::fopen(m_strFile, "rb")) {
    got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  KR_MaketStatisticSaveData rec;
  if (!krbreadth::ReadRecord(bytes, got, rec)) return;  // missing or short: the defaults stay
  const std::string underlying = krbreadth::Field(rec.szUnderlying, sizeof rec.szUnderlying);
  const int u = m_cbUnderlying.FindStringExact(-1, underlying.c_str());
  // A saved underlying that is no longer listed leaves the default, and the month is then looked
  // up in the default's list.
  if (u != CB_ERR) {
    m_cbUnderlying.SetCurSel(u);
    // Must run before the month is looked up, because it replaces the month items and resets their
    // selection.
    FillMonths();
  }
  const int m = m_cbMonth.FindStringExact(-1, krbreadth::Field(rec.szMonth, sizeof rec.szMonth).c_str());
  if (m != CB_ERR) m_cbMonth.SetCurSel(m);
  const int s = m_cbSide.FindStringExact(-1, krbreadth::Field(rec.szSide, sizeof rec.szSide).c_str());
  if (s != CB_ERR) m_cbSide.SetCurSel(s);
}

void CKR_MaketStatistic::SaveFilters() {
  if (m_strFile.IsEmpty()) return;
  // "全部" is saved as its own text, not as an empty field, so LoadFilters finds it again as an
  // ordinary item.
  const KR_MaketStatisticSaveData rec =
      krbreadth::SaveRecord(Chosen(m_cbUnderlying), Chosen(m_cbMonth), Chosen(m_cbSide));
  // Replaced whole through a temporary file: a failed write leaves the filters saved before.
  if (!KrReplaceFile((LPCSTR)m_strFile, &rec, sizeof rec)) MS_LOG("SaveFilters", "保存筛选条件失败[%s]", (LPCSTR)m_strFile);
}

void CKR_MaketStatistic::OnDestroy() {
  CKR_DialogExt::OnDestroy();
  KillTimer(kTimer);
  // Must happen here: the child combos still exist during WM_DESTROY. In the destructor they would
  // have no window, and Chosen would return "全部" for all three.
  SaveFilters();
}
