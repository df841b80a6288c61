// The detail views of a combination position: the window, its two side panes, their four lists and the
// cancel and chase bar of the unfinished legs.
#include <winsock2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ComboLedgerRes.h"
#include "CrashDump.h"
#include "KrComboLedger.h"
#include "KrPluginApp.h"
#include "KrLegBook.h"
#include "KrQueryKitLayers.h"
#include "KrServerHeld.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"

// ---- application object ----------------------------------------------------------------------------------

class CComboLedgerApp : public CKR_PluginApp {
 public:
  CComboLedgerApp() : CKR_PluginApp(TRUE, KR_InstallCrashDumpFilter) {}  // the bar's template lives in this module
  // Binds the QueryKit layers once the base class has been initialised. FindServer later takes its
  // lookup call from KR_QueryKitBound and gives up while that entry is null.
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    KR_BindQueryKitLayers();
    return TRUE;
  }
};

// MFC reaches a module's application object through one global instance, which has to exist before
// InitInstance can run.
CComboLedgerApp theApp;

namespace {

const COLORREF kTabColour = RGB(158, 181, 196);
const COLORREF kActiveTab = RGB(255, 255, 255);
const int kBarHeight = 30;

// Turns the portable column table into the list control's own heads, in the same order. The
// constructor of a list calls it once and keeps the result in m_heads.
std::vector<KRLISTCTRL_HEAD> HeadsOf(int listKind) {
  std::vector<KRLISTCTRL_HEAD> out;
  for (const krledger::Column& c : krledger::ColumnsOf(listKind)) {
    KRLISTCTRL_HEAD h;
    // Clearing the head first also supplies the terminator, since strncpy writes none when the
    // title fills the size it is given.
    std::memset(&h, 0, sizeof h);
    std::strncpy(h.szTitle, c.title, sizeof h.szTitle - 1);
    h.nFormat = c.code;
    h.nOffset = c.offset;
    h.nLength = c.length;
    h.nDecimals = c.decimals;
    h.nWidth = c.width;
    h.nSortKind = c.sort;
    h.nAlign = LVCFMT_CENTER;
    out.push_back(h);
  }
  return out;
}

}  // namespace

// ---- the button bar ----------------------------------------------------------------------------------------

static_assert(WM_KR_LEDGER_CHASEALL == krledger::kLedgerChaseAllMsg && WM_KR_LEDGER_CANCELALL == krledger::kLedgerCancelAllMsg,
              "the bar's messages");

// The parent is not known yet, so null goes to the base; CreateStrip supplies it later.
CKRDialog_ComboCancel::CKRDialog_ComboCancel() : CKRDialog_Cancel(IDD_KR_COMBOCANCEL, nullptr) {}

BOOL CKRDialog_ComboCancel::CreateStrip(CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's
  return CDialogEx::Create(IDD_KR_COMBOCANCEL, parent);
}

void CKRDialog_ComboCancel::LoadImages() {
  m_btnCancelAll.LoadImageFile(L"config\\icon\\image_allcancel.png");
  m_btnChaseAll.LoadImageFile(L"config\\icon\\image_allretrust.png");
}

void CKRDialog_ComboCancel::FillLists() {
  for (const char* t : krledger::OrderTypeTexts()) m_kind.AddString(t);
  m_kind.SetCurSel(krledger::kLimitOrder);
  // A fresh BarState is limit order, kind 1, price code 2. FillPrices then selects index 6, "最新",
  // whose code is also 2, so the bar shows what it would post. The state has to be reset first
  // because FillPrices reads the order type from it.
  m_state = krledger::BarState();
  FillPrices();
}

// Selects the default choice of the type and does not look at the price code in m_state. Call it
// only when the state holds that default, as it does after a reset or a newly picked type.
void CKRDialog_ComboCancel::FillPrices() {
  m_choice.ResetContent();
  for (const krledger::PriceChoice& c : krledger::PriceChoices(m_state.orderType)) m_choice.AddString(c.text);
  m_choice.SetCurSel(krledger::DefaultChoice(m_state.orderType));
}

// The item index serves directly as the order type, which works because OrderTypeTexts lists "限价"
// at 0 and "市价" at 1, matching the enum.
void CKRDialog_ComboCancel::KindPicked(int item) {
  krledger::PickOrderType(m_state, item);
  FillPrices();
}

// FillPrices adds the choices in table order, so the item is also the index PickChoice expects.
void CKRDialog_ComboCancel::ChoicePicked(int item) { krledger::PickChoice(m_state, item); }

// Posting lets the bar's own handler return before the parent opens its question box. Both
// messages carry the same two values; the chase handler takes the price code from lParam, and the
// cancel handler reads neither.
void CKRDialog_ComboCancel::PostAll(bool chase) {
  if (CWnd* p = GetParent())
    p->PostMessage(chase ? WM_KR_LEDGER_CHASEALL : WM_KR_LEDGER_CANCELALL, (WPARAM)m_state.orderKind,
                   (LPARAM)m_state.priceCode);
}

// ---- one list ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_LedgerList, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKRWnd_LedgerList::CKRWnd_LedgerList(int listKind, int timerId)
    : m_nKind(listKind), m_nTimer(timerId), m_nId(-1), m_side(KR_COMBPOS_FIRST), m_nCount(0),
      m_heads(HeadsOf(listKind)) {}

// The rows can't be freed here: the derived part is already gone and FreeRows is pure virtual at
// this level. CKRWnd_RowsList frees them in its own destructor.
CKRWnd_LedgerList::~CKRWnd_LedgerList() {}

// Creates the list, gives it its columns, starts the timer and loads once, so the first rows don't
// wait 3000 ms. A return of -1 makes the creation of this window fail, and with it that of the
// tabbed pane around it.
int CKRWnd_LedgerList::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  CKR_Com_ListCtrl& list = List();
  if (!list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, rc, this, 1)) return -1;
  list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The list steps through the raw row array by this row size, so it has to equal the size of the
  // engine's record for this kind.
  list.SetHeadDef(m_heads.data(), (int)m_heads.size(), krledger::RowSizeOf(m_nKind), 0);
  list.EnableSort(1, 1);
  // The log uses the plain CKR_Com_ListCtrl, for which the cast gives null, so its list gets no
  // pane kind.
  if (CKR_ListQueryTrade* q = dynamic_cast<CKR_ListQueryTrade*>(&list)) q->SetPaneKind(krquery::kPaneComboLedger);
  // The log passes 0 as its timer id and therefore has no periodic reload.
  if (m_nTimer > 0) SetTimer(m_nTimer, krledger::kTimerMs, nullptr);
  Reload();
  return 0;
}

void CKRWnd_LedgerList::PlaceChildren(int cx, int cy) {
  // A size message can arrive before the list has been created.
  if (List().GetSafeHwnd()) List().MoveWindow(0, 0, cx, cy);
}

void CKRWnd_LedgerList::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  PlaceChildren(cx, cy);
}

// Brings a list up to date when it becomes visible. For the log, which has no timer, this and
// SetPosition are the refreshes that follow creation.
void CKRWnd_LedgerList::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) Reload();
}

void CKRWnd_LedgerList::OnTimer(UINT_PTR id) {
  if ((int)id == m_nTimer) Reload();
  else CWnd::OnTimer(id);
}

// Works before the window exists too: the rows are fetched, and Reload skips the list control
// until it has a handle.
void CKRWnd_LedgerList::SetPosition(__int64 id, COMBPOS side) {
  m_nId = id;
  m_side = side;
  Reload();
}

// The one path by which rows change, used by creation, the timer, showing, a new position and a
// sent cancel or chase. The old array is freed before Fetch overwrites the pointer, otherwise it
// would leak.
void CKRWnd_LedgerList::Reload() {
  FreeRows();
  // Reset before Fetch so that a call that fills in nothing can't leave the old count beside a
  // null array.
  m_nCount = 0;
  Fetch();
  if (!Rows()) m_nCount = 0;
  if (List().GetSafeHwnd()) List().SetListDataPiont(Rows(), m_nCount);
}

// ---- the unfinished legs ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_UnFinished, CKRWnd_UnfinishedRows)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnListDblClk)
  ON_MESSAGE(WM_KR_LEDGER_CANCELALL, OnCancelAll)
  ON_MESSAGE(WM_KR_LEDGER_CHASEALL, OnChaseAll)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_UnFinished::CKRWnd_UnFinished()
    : CKRWnd_UnfinishedRows(krledger::kUnfinishedList, krledger::kUnfinishedTimer), m_nServer(-1),
      m_pStockOrder(nullptr), m_pStockCancel(nullptr), m_pOptionOrder(nullptr), m_pOptionCancel(nullptr),
      m_nStockOrder(0), m_nStockCancel(0), m_nOptionOrder(0), m_nOptionCancel(0) {}

// These are the four answer buffers filled through ReadAnswer; the row array is freed by the base
// template's destructor.
CKRWnd_UnFinished::~CKRWnd_UnFinished() {
  delete[] m_pStockOrder;
  delete[] m_pStockCancel;
  delete[] m_pOptionOrder;
  delete[] m_pOptionCancel;
}

// The message map sends WM_CREATE to this handler, so the base handler has to be called by hand;
// it makes the list, the timer and the first load. The checkbox setting comes last because it
// needs the finished list.
int CKRWnd_UnFinished::OnCreate(LPCREATESTRUCT cs) {
  if (!m_bar.Make(this)) return -1;
  m_bar.ShowWindow(SW_SHOW);
  if (CKRWnd_LedgerList::OnCreate(cs) == -1) return -1;
  List().AutoRecoverCheckBox(1);
  return 0;
}

void CKRWnd_UnFinished::PlaceChildren(int cx, int cy) {
  // The bar keeps its 30 pixels at the bottom until the pane is lower than that. Height 770 gives
  // the list 740 and the bar 30; height 20 gives the bar 20 and the list nothing.
  const int bar = std::min(kBarHeight, std::max(cy, 0));
  if (List().GetSafeHwnd()) List().MoveWindow(0, 0, cx, cy - bar);
  if (m_bar.GetSafeHwnd()) m_bar.MoveWindow(0, cy - bar, cx, bar);
}

void CKRWnd_UnFinished::Fetch() { OnGetArbUnfinishComb(m_nId, m_side, m_pRows, m_nCount); }

// The option server the answers are read from, looked up again once its layer no longer knows it (a lost link
// and a new login on a new server): the engine's orders then go to the new one and their answers come there.
bool CKRWnd_UnFinished::FindServer() {
  if (!KrHeldServerStale(m_nServer, &KR_ZIVeravGetServerState)) return true;
  m_nServer = -1;
  const KR_QueryKitCalls calls = KR_QueryKitBound();
  // Without a bound lookup the server stays -1, and OnTradeAnswer then drops the answer.
  if (!calls.FindTradeServer) return false;
  int server = -1;
  std::vector<char> login, accounts;
  if (calls.FindTradeServer(CKR_QueryPaneBase::kOptionTradeType, &server, &login, &accounts)) m_nServer = server;
  return m_nServer >= 0;
}

void CKRWnd_UnFinished::OnTimer(UINT_PTR id) {
  // The result is not needed here: a failed lookup is tried again on the next tick. The base
  // handler then reloads the rows for the same timer id.
  if ((int)id == krledger::kUnfinishedTimer) FindServer();
  CKRWnd_LedgerList::OnTimer(id);
}

LRESULT CKRWnd_UnFinished::OnListDblClk(WPARAM, LPARAM) {
  const int row = List().GetNextItem(-1, LVNI_SELECTED);
  // The test matters because GetNextItem returns -1 when nothing is selected, and CancelRows takes
  // -1 to mean all rows.
  if (row >= 0) CancelRows(row);
  return 0;
}

LRESULT CKRWnd_UnFinished::OnCancelAll(WPARAM, LPARAM) {
  CancelRows(-1);
  return 0;
}

LRESULT CKRWnd_UnFinished::OnChaseAll(WPARAM, LPARAM lParam) {
  ChaseRows((int)lParam);
  return 0;
}

// The rows a question is about, copied as the list shows them when it is asked: row -1 every row, else that
// one. Empty when there is none.
std::vector<__KR_Unfinish> CKRWnd_UnFinished::ShownRows(int row) {
  char* shown = nullptr;
  int count = 0;
  List().GetListDataPiont(shown, count);
  std::vector<__KR_Unfinish> rows;
  // A row index at or past the count gives an empty result, which the callers treat as nothing to
  // ask about.
  if (!shown || count <= 0 || row >= count) return rows;
  // Row -1 with 4 rows shown copies 4 starting at 0; row 2 copies one row from offset 2 *
  // sizeof(__KR_Unfinish).
  const int first = row < 0 ? 0 : row, n = row < 0 ? count : 1;
  rows.resize((size_t)n);
  std::memcpy(rows.data(), shown + (size_t)first * sizeof(__KR_Unfinish), (size_t)n * sizeof(__KR_Unfinish));
  return rows;
}

// The orders confirmed are the orders shown when the question was asked: a refill of the list while it is open
// changes nothing that leaves.
void CKRWnd_UnFinished::CancelRows(int row) {
  std::vector<__KR_Unfinish> rows = ShownRows(row);
  if (rows.empty()) return;
  // Position and side are copied before the question because the message box runs its own message
  // loop, in which another position can be selected. The orders must go out with the position they
  // were shown for.
  const __int64 id = m_nId;
  const COMBPOS side = m_side;
  if (MessageBox("确定是否进行撤单操作", "确认撤单", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // The window handle and message name where the answers are to go; OnTradeAnswer takes them up
  // from there.
  OnCancelData(id, side, m_hWnd, WM_KR_TRADEANSWER, rows.data(), (int)rows.size());
  Reload();
  List().SetCheckAll(0);
}

void CKRWnd_UnFinished::ChaseRows(int priceCode) {
  std::vector<__KR_Unfinish> rows = ShownRows(-1);
  if (rows.empty()) return;
  // Taken before the question for the same reason as in CancelRows: m_nId can change while the box
  // is open.
  const __int64 id = m_nId;
  const COMBPOS side = m_side;
  if (MessageBox("确定是否进行撤单重下操作", "确认撤单重下", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // For FAK the price code 14 gives {0, 0, 0, 14}, so nChaseKind becomes 14 and the other three
  // fields 0.
  const krledger::ChaseType t = krledger::ChaseTypeOf(priceCode);
  __KR_TradeType type;
  type.nPriceKind = t.v[0];
  type.nStepCode = t.v[1];
  type.nTradeKind = t.v[2];
  type.nChaseKind = t.v[3];
  OnReSendData(id, side, m_hWnd, WM_KR_TRADEANSWER, type, rows.data(), (int)rows.size());
  Reload();
  List().SetCheckAll(0);
}

// Fetches one answer into a buffer that is kept between calls, and gives 0 rows when the call
// fails or leaves no buffer. The caller passes buffer and byte count as a pair belonging to one
// function number, and the pair must not be mixed with another's.
int CKRWnd_UnFinished::ReadAnswer(int funNo, __int64 packId, int rowSize, char*& buffer, int& bytes) {
  int count = 0;
  char* before = buffer;
  // The size the buffer really holds: a block made for another count must not be taken for this one's.
  if (KR_GetAns(funNo, m_nServer, buffer, count, bytes, 0, packId) != 0 || !buffer) count = 0;
  // A new block for 3 stock order rows of 216 bytes is recorded as 648. If the same block comes
  // back with fewer rows, the recorded size stays.
  if (buffer != before) bytes = buffer ? count * rowSize : 0;
  return count;
}

LRESULT CKRWnd_UnFinished::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  __KR_AnsHead_Normal head;
  // Works on a local copy of the head, whose address the option cases pass on to the engine.
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  // ReadAnswer asks m_nServer for the rows, so a current server is needed before any case runs.
  if (!FindServer()) return 0;
  switch (head.nFunNo) {
    case 110200: {
      // The row size is passed by hand for each function number and has to match the record type
      // in the cast below, since it enters the buffer's byte count.
      const int n = ReadAnswer(110200, head.nPackId, 216, m_pStockOrder, m_nStockOrder);
      OnSetTradeCombData(head.nPackId, reinterpret_cast<CKRStockAnsFun0200*>(m_pStockOrder), n);
      break;
    }
    case 110201: {
      const int n = ReadAnswer(110201, head.nPackId, 172, m_pStockCancel, m_nStockCancel);
      OnSetTradeCombData(head.nPackId, reinterpret_cast<CKRStockAnsFun0201*>(m_pStockCancel), n);
      break;
    }
    case 140200: {
      const int n = ReadAnswer(140200, head.nPackId, 210, m_pOptionOrder, m_nOptionOrder);
      OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0200*>(m_pOptionOrder), n);
      break;
    }
    case 140201: {
      const int n = ReadAnswer(140201, head.nPackId, 172, m_pOptionCancel, m_nOptionCancel);
      OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0201*>(m_pOptionCancel), n);
      break;
    }
    default: break;
  }
  return 0;
}

// ---- orders, fills and log -------------------------------------------------------------------------------

CKRWnd_OptionEntrust::CKRWnd_OptionEntrust() : CKRWnd_RowsList(krledger::kOrderList, krledger::kOrderTimer) {}
void CKRWnd_OptionEntrust::Fetch() { OnGetArbCombData(m_nId, m_side, m_pRows, m_nCount); }

CKRWnd_OptionBusiness::CKRWnd_OptionBusiness() : CKRWnd_RowsList(krledger::kFillList, krledger::kFillTimer) {}
void CKRWnd_OptionBusiness::Fetch() { OnGetArbCombData(m_nId, m_side, m_pRows, m_nCount); }

CKRWnd_Log::CKRWnd_Log() : CKRWnd_RowsList(krledger::kLogList, 0) {}
// The engine's order is turned round after each fetch, before Reload hands the rows to the list.
// The step is the size of the record itself, which has to agree with the row size the list was
// given.
void CKRWnd_Log::Fetch() {
  OnGetArbCombData(m_nId, m_side, m_pRows, m_nCount);
  if (m_pRows) krledger::ReverseRows(reinterpret_cast<char*>(m_pRows), m_nCount, (int)sizeof(__KR_TradeInfo_Log));
}

// ---- one side's pane -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_OptionDetailQuery, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, OnActiveTabChanged)
END_MESSAGE_MAP()

CKRWnd_OptionDetailQuery::CKRWnd_OptionDetailQuery() {}
CKRWnd_OptionDetailQuery::~CKRWnd_OptionDetailQuery() {}

int CKRWnd_OptionDetailQuery::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_tabs.Create(CMFCTabCtrl::STYLE_3D, CRect(0, 0, 600, 800), this, krledger::kTabId, CMFCTabCtrl::LOCATION_TOP,
                     FALSE))
    return -1;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  CKRWnd_LedgerList* lists[4] = {&m_unfinished, &m_orders, &m_fills, &m_log};
  const int ids[4] = {krledger::kUnfinishedId, krledger::kOrderId, krledger::kFillId, krledger::kLogId};
  // The two arrays run in parallel and fix the tab order. Each list is a child of the tab control
  // and has loaded once, for position -1, by the time it is added as a tab.
  for (int i = 0; i < 4; ++i) {
    if (!lists[i]->Create(nullptr, "", style, CRect(0, 0, 600, 770), &m_tabs, (UINT)ids[i])) return -1;
    m_tabs.AddTab(lists[i], krledger::TabCaptionOf(lists[i]->ListKind()), (UINT)-1, TRUE);
  }
  m_tabs.EnableActiveTabCloseButton(FALSE);
  m_tabs.EnableTabDocumentsMenu(TRUE);
  m_tabs.SetDrawFrame(TRUE);
  CArray<COLORREF, COLORREF> colours;
  colours.Add(kTabColour);
  m_tabs.EnableAutoColor(TRUE);
  m_tabs.SetAutoColors(colours);
  // Tab 0 gets the active colour by hand to match the state after a tab change; later changes go
  // through OnActiveTabChanged.
  m_tabs.SetTabBkColor(0, kActiveTab);
  return 0;
}

void CKRWnd_OptionDetailQuery::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_tabs.GetSafeHwnd()) m_tabs.MoveWindow(0, 0, cx, cy);
}

LRESULT CKRWnd_OptionDetailQuery::OnActiveTabChanged(WPARAM, LPARAM) {
  const int active = m_tabs.GetActiveTab();
  // Recolours all tabs instead of tracking the one active before, so the result doesn't depend on
  // earlier changes.
  for (int i = 0; i < m_tabs.GetTabsNum(); ++i) m_tabs.SetTabBkColor(i, i == active ? kActiveTab : kTabColour);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return 0;
}

// Passes the position to all four lists, hidden tabs included, and each reloads at once. The
// argument order is reversed between this method and that of the lists.
void CKRWnd_OptionDetailQuery::SetPosition(COMBPOS side, __int64 id) {
  m_unfinished.SetPosition(id, side);
  m_orders.SetPosition(id, side);
  m_fills.SetPosition(id, side);
  m_log.SetPosition(id, side);
}

// ---- the window ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_Clt_ComboLedger, CWnd)

BEGIN_MESSAGE_MAP(CKR_Clt_ComboLedger, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
  ON_MESSAGE(WM_KR_POSITIONINFO, OnMsgPositionInfo)
END_MESSAGE_MAP()

CKR_Clt_ComboLedger::CKR_Clt_ComboLedger() : m_pView0(nullptr), m_pView1(nullptr), m_side(KR_COMBPOS_FIRST), m_nId(-1) {}

// The panes are created with new and don't delete themselves, so this window owns them. Either
// pointer may still be null if creation stopped early.
CKR_Clt_ComboLedger::~CKR_Clt_ComboLedger() {
  delete m_pView0;
  delete m_pView1;
}

int CKR_Clt_ComboLedger::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  m_pView0 = new CKRWnd_OptionDetailQuery;
  // A pane that can't be created leaves the window itself standing. The other methods test the
  // pane's handle before using it.
  if (!m_pView0->Create(nullptr, "头寸查询", style, rc, this, krledger::kSide0Id)) return 0;
  m_pView1 = new CKRWnd_OptionDetailQuery;
  if (!m_pView1->Create(nullptr, "头寸查询", style, rc, this, krledger::kSide1Id)) return 0;
  // The lists start out on the first side, so this pane is switched to the second before a
  // position arrives.
  m_pView1->SetPosition(KR_COMBPOS_SECOND, -1);
  Layout();
  return 0;
}

// Recomputes the panes from the current client area and position, so repeated calls give the same
// result. It returns early while side 0 has no window, which covers size messages sent during
// creation.
void CKR_Clt_ComboLedger::Layout() {
  if (!m_hWnd || !m_pView0 || !m_pView0->GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  __KR_ArbPositionHead head;
  // The cleared head gives strategy id 0 when the engine isn't asked or fills in nothing, and that
  // leads to a single pane.
  std::memset(&head, 0, sizeof head);
  // Ids below 1, such as -1 for no position, never reach the engine.
  const bool known = m_nId >= 1 && OnGetArbPosit(m_nId, head) == 0;
  const krledger::Layout l = krledger::SidesLayout(m_nId, known, head.nReference,
                                                   m_pView1 && m_pView1->GetSafeHwnd(), rc.Width(), rc.Height());
  m_pView0->MoveWindow(l.side0.left, l.side0.top, l.side0.right - l.side0.left, l.side0.bottom - l.side0.top);
  if (m_pView1 && m_pView1->GetSafeHwnd()) {
    // In the single-pane case side 1's rectangle is empty, so the pane is just hidden and keeps
    // its last size.
    if (l.showSide1)
      m_pView1->MoveWindow(l.side1.left, l.side1.top, l.side1.right - l.side1.left, l.side1.bottom - l.side1.top);
    m_pView1->ShowWindow(l.showSide1 ? SW_SHOW : SW_HIDE);
  }
}

void CKR_Clt_ComboLedger::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Layout();
}

// The default handling in the base sends WM_SIZE for a size change, so Layout may run twice for
// one change; the second run finds the same area.
void CKR_Clt_ComboLedger::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  Layout();
}

void CKR_Clt_ComboLedger::OnGetMinMaxInfo(MINMAXINFO* info) {
  CWnd::OnGetMinMaxInfo(info);
  // Set after the base call so that these limits are the ones that stand. At the minimum width of
  // 600, two panes get at most 300 each.
  info->ptMinTrackSize.x = 600;
  info->ptMinTrackSize.y = 200;
}

// Reports the help request as handled without calling the base, so it isn't passed on to the
// parent window.
BOOL CKR_Clt_ComboLedger::OnHelpInfo(HELPINFO*) { return TRUE; }

LRESULT CKR_Clt_ComboLedger::OnMsgPositionInfo(WPARAM wParam, LPARAM lParam) {
  // The cast through int keeps the sign: 0xFFFFFFFF in the low 32 bits becomes -1, no position,
  // and not a large positive id. Other wParam values are ignored but get the same return value.
  if (wParam == 1) SetPositionPrjInfo((__int64)(int)lParam);
  return 1;
}

// The id is stored first because Layout reads it to choose between one and two panes. Side 1 gets
// the position even while hidden, so both sides refer to the same one whenever it is shown.
void CKR_Clt_ComboLedger::SetPositionPrjInfo(__int64 id) {
  m_nId = id;
  Layout();
  if (m_pView0 && m_pView0->GetSafeHwnd()) m_pView0->SetPosition(KR_COMBPOS_FIRST, id);
  if (m_pView1 && m_pView1->GetSafeHwnd()) m_pView1->SetPosition(KR_COMBPOS_SECOND, id);
}
