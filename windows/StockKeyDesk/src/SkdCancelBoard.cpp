// The stock hot-key query area's cancellable pane and its strip: cancel one or all, chase one or all. See
// KrSkdQueryWnd.h.
#include <stdarg.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "KrCancelRefusals.h"
#include "KrErrorLog.h"
#include "KrMarketHead.h"
#include "KrReqDataApi.h"
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "KrSkdQueryWnd.h"
#include "KrStockKeyDesk.h"
#include "KrStockKit.h"
#include "KrStockKitCore.h"
#include "KrStockTradeLines.h"
#include "KrTradePipe.h"
#include "LogSink.h"
#include "StockKeyDeskRes.h"
#include "ToolBox.h"

namespace skd {

namespace {

// Three levels used with the same log module: errors go through BoardLog, one line per request
// that left, and one line per answer row.
const int kBoardLevelError = 6, kBoardLevelSent = 2, kBoardLevelAnswer = 7;
const COLORREF kStripBack = RGB(219, 217, 218);

// Formats into a fixed buffer before logging; vsnprintf cuts longer text at 511 characters and
// still terminates it. The function name and line are passed in by the caller, so they are labels
// in the log and need not match this source.
void BoardLog(const char* fn, int line, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  KR_AddErrorLog(KR_SKD_LOG_MODULE, kBoardLevelError, fn, line, text);
}

// Reads a fixed-width record field that may fill its whole array without a terminator: strnlen
// stops at N, so a full field gives N characters and never runs into the next member.
template <size_t N>
std::string BoardText(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

double MicrosSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// One entry of the limit-price list: the text shown in the combo and the code later handed to
// krskd::ChasePrice.
struct Choice {
  const char* text;
  int code;
};
// The position in this table is the combo index, so order matters: entry 6 must stay 最新价, because
// OnInitDialog and OnKindChange select index 6 and store kChoiceLatest with it. Picking index 3
// (卖3), for example, stores code 2.
const Choice kLimitChoices[] = {{"涨停价", krskd::kChoiceLimitUp}, {"卖5", 4}, {"卖4", 3}, {"卖3", 2}, {"卖2", 1},
                                {"卖1", 0}, {"最新价", krskd::kChoiceLatest}, {"买1", 10}, {"买2", 11}, {"买3", 12},
                                {"买4", 13}, {"买5", 14}, {"跌停价", krskd::kChoiceLimitDown}};

}  // namespace

// ---- the strip --------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_CancelDlg, CDialogEx)
  ON_BN_CLICKED(KR_IDC_SKD_CHASE_ALL, OnChase)
  ON_BN_CLICKED(KR_IDC_SKD_CANCEL_ALL, OnCancelAll)
  ON_CBN_SELCHANGE(KR_IDC_SKD_PRICE_KIND, OnKindChange)
  ON_CBN_SELCHANGE(KR_IDC_SKD_PRICE_CHOICE, OnChoiceChange)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKR_CancelDlg::CKR_CancelDlg() : CDialogEx(KR_IDD_SKD_CANCEL) { m_brBack.CreateSolidBrush(kStripBack); }

BOOL CKR_CancelDlg::Create(CWnd* parent) { return CDialogEx::Create(KR_IDD_SKD_CANCEL, parent); }

BOOL CKR_CancelDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The strip fills its whole client area when erasing; clipping the children keeps that fill from
  // painting over the combos and buttons.
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_kind.SubclassDlgItem(KR_IDC_SKD_PRICE_KIND, this);
  m_choice.SubclassDlgItem(KR_IDC_SKD_PRICE_CHOICE, this);
  m_kind.ResetContent();
  m_kind.AddString("限价");
  m_kind.AddString("市价");
  m_kind.SetCurSel(0);
  // Price kind 1 is the limit kind. The kind and the choice are set by hand here because SetCurSel
  // sends no CBN_SELCHANGE, so OnKindChange and OnChoiceChange do not run for these initial
  // selections.
  m_nPriceKind = 1;
  FillLimitChoices();
  m_choice.SetCurSel(6);
  m_nPriceChoice = krskd::kChoiceLatest;
  struct {
    PngButton& button;
    int id;
    const char* text;
  } buttons[] = {{m_btnCancel, KR_IDC_SKD_CANCEL_ALL, "全撤"}, {m_btnChase, KR_IDC_SKD_CHASE_ALL, "全追"}};
  for (auto& b : buttons) {
    b.button.SubclassDlgItem(b.id, this);
    b.button.m_nFrameOrder = KR_PNGFRAMES_HOVER_LAST;
    b.button.m_nTextForm = KR_PNGTEXT_ARIAL17;
    b.button.LoadImageFile(L"config\\icon\\image_allcancel.png");
    b.button.m_strCaption = b.text;
    b.button.SetWindowText(b.text);
  }
  return TRUE;
}

// Rebuilds the limit list in table order and leaves nothing selected; both callers set the
// selection right after it.
void CKR_CancelDlg::FillLimitChoices() {
  m_choice.ResetContent();
  for (const Choice& c : kLimitChoices) m_choice.AddString(c.text);
}

// Enter and Escape are swallowed here. Otherwise the dialog's default OK and Cancel handling would
// run and dismiss the strip inside its pane.
BOOL CKR_CancelDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

// The strip only tells its parent, and by posting: the click handler returns first, and the pane
// then does the checks, questions and sending in its own handler.
void CKR_CancelDlg::OnChase() {
  if (CWnd* p = GetParent()) p->PostMessage(KR_SKD_CHASE_ALL, 0, 0);
}

void CKR_CancelDlg::OnCancelAll() {
  if (CWnd* p = GetParent()) p->PostMessage(KR_SKD_CANCEL_ALL, 0, 0);
}

// Changing the kind replaces the second combo's list and resets its selection. Under 市价 the price
// choice keeps its old code, which does no harm because SendReorders reads the choice only for
// kind 1.
void CKR_CancelDlg::OnKindChange() {
  const int sel = m_kind.GetCurSel();
  if (sel == 0) {
    FillLimitChoices();
    m_choice.SetCurSel(6);
    m_nPriceKind = 1;
    m_nPriceChoice = krskd::kChoiceLatest;
  } else if (sel == 1) {
    m_choice.ResetContent();
    m_choice.AddString("最优五档剩余撤销");
    m_choice.AddString("最优五档剩余转限价");
    m_choice.SetCurSel(0);
    m_nPriceKind = 5;
  }
}

// Turns the second combo's index into a value whose meaning depends on the first combo: under 限价
// it is a price code from the table, under 市价 it changes the price kind itself, 5 for the first
// entry and 7 for the second. A combo without a selection returns -1 and changes nothing.
void CKR_CancelDlg::OnChoiceChange() {
  const int kind = m_kind.GetCurSel(), sel = m_choice.GetCurSel();
  if (kind < 0 || sel < 0) return;
  if (kind == 0) {
    if (sel < (int)(sizeof kLimitChoices / sizeof kLimitChoices[0])) m_nPriceChoice = kLimitChoices[sel].code;
  } else if (sel == 0) {
    m_nPriceKind = 5;
  } else if (sel == 1) {
    m_nPriceKind = 7;
  }
}

BOOL CKR_CancelDlg::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The handler paints the background itself and returns TRUE, so Windows does no erasing of its
  // own.
  pDC->FillSolidRect(&rc, kStripBack);
  return TRUE;
}

HBRUSH CKR_CancelDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // The brush is a member because Windows goes on using it after the handler returns; it has the
    // same colour as the erased background, so labels blend into the strip.
    return m_brBack;
  }
  return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the cancellable pane ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CancelBoard, CSkdQueryPane)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(KR_SKD_CHASE_ALL, OnStripChase)
  ON_MESSAGE(KR_SKD_CANCEL_ALL, OnStripCancel)
  ON_MESSAGE(WM_USER + 31478, OnMenuCancel)
  ON_MESSAGE(WM_USER + 31479, OnMenuCancelAll)
  ON_MESSAGE(WM_USER + 31480, OnMenuChase)
  ON_MESSAGE(WM_USER + 31481, OnMenuChaseAll)
END_MESSAGE_MAP()

CancelBoard::CancelBoard() : CSkdQueryPane(krskd::kPaneCancel) { m_pRefs = new CKR_QueryOrderRows(); }
CancelBoard::~CancelBoard() { delete m_pRefs; }

// Reads the module-wide switch at each call, so a later KrSkdSetSwitches takes effect without
// rebuilding the pane.
bool CancelBoard::OwnOrdersMode() const { return KrSkdSwitches().cancelQuery; }

// The strip may fail to be created; PlaceChildren then skips it, and StripCheck refuses a chase.
void CancelBoard::BeforeGrid() {
  if (m_strip.Create(this)) m_strip.ShowWindow(SW_SHOW);
}

// From here the chase timer runs for as long as the window lives; its ticks cost little while
// m_chase is empty, since OnTimer searches only when orders are waiting.
void CancelBoard::AfterQuery() {
  m_nMarketServer = KrStockFindMarketServer();
  SetTimer(KR_SKD_CHASE_TIMER, KR_SKD_CHASE_MS, nullptr);
}

void CancelBoard::OnDestroy() {
  KillTimer(KR_SKD_CHASE_TIMER);
  CSkdQueryPane::OnDestroy();
}

// The bottom 30 pixels belong to the strip and the rest to the grid: a client area 400 high gives
// the grid 370.
void CancelBoard::PlaceChildren(const CRect& c) {
  if (m_strip.m_hWnd)
    m_strip.SetWindowPos(nullptr, c.left, c.bottom - 30, c.Width(), 30, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_grid.m_hWnd)
    m_grid.SetWindowPos(nullptr, c.left, c.top, c.Width(), c.Height() - 30, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CancelBoard::Box(const char* text, UINT icon) { MessageBox(text, "提示", MB_OK | icon); }

// Must pass before any cancel or chase command. A missing server (-1) is refused silently, while a
// server that refuses trading has its reason shown in a box. When HoldTradeServer reports a
// change, the list is queried again first.
bool CancelBoard::ServerCheck() {
  // The server there is now: one that ended after a lost link and a new login is replaced first.
  if (HoldTradeServer()) SendQuery();
  if (m_nServerId == -1) return false;
  const std::string refusal = KrStockTradeServerRefusal(m_nServerId);
  if (refusal.empty()) return true;
  Box(refusal.c_str(), MB_ICONWARNING);
  return false;
}

// Copies the strip's price kind and choice into the pane. SendReorders works from these copies, so
// a change on the strip while orders are waiting counts only from the next chase command, and it
// then applies to every order still in m_chase.
bool CancelBoard::StripCheck() {
  if (!m_strip.m_hWnd) {
    MessageBox("获取撤单对话框句柄失败", "提示", MB_OK);
    return false;
  }
  m_nChaseKind = m_strip.PriceKind();
  m_nChaseChoice = m_strip.PriceChoice();
  return true;
}

// Fills m_cancels from the front and records in used the source row of each cancel, so the two run
// in parallel. Rows whose market has no holder are logged and left out: of three rows with the
// second lacking one, m_cancels[0] and [1] come from rows 0 and 2 and the result is 2. The
// pointers in used point into rows, which must outlive them.
int CancelBoard::PrepareData0201(const CKRStockAnsFun0303* rows, int n, std::vector<const CKRStockAnsFun0303*>* used) {
  // The buffer only grows; its size says nothing about how many rows are valid, so callers must go
  // by the returned count.
  if ((int)m_cancels.size() < n) m_cancels.resize(n);
  memset(m_cancels.data(), 0, m_cancels.size() * sizeof(CKRStockReqFun0201));
  used->clear();
  const CKRZIVeravServerAccountInfo* s = Server();
  if (!s || !s->pLoginRows || s->nLoginCount <= 0 || !s->pHolderRows || s->nHolderCount <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    const char* holder = krstock::HolderRowOf(s->pHolderRows, s->nHolderCount, rows[i].nMarket);
    if (!holder) {
      BoardLog("CancelBoard::PrepareData0201", 1052, "获取操作股东失败![%d]", rows[i].nMarket);
      continue;
    }
    // used->size() is the next free slot, so the row has to be written before the push_back below.
    m_cancels[used->size()] = krskd::CancelRow(s->pLoginRows, holder, rows[i]);
    used->push_back(&rows[i]);
  }
  return (int)used->size();
}

// Sends the first n rows of m_cancels, which the caller must have put there. True means the
// request left, not that the server accepted the cancels; refusals arrive later in OtherAnswer.
bool CancelBoard::SendCancels(int n, const char* fn, int sendLine) {
  // The request interface takes five data blocks; only the first is used, so the other counts and
  // sizes are zero.
  int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {(int)sizeof(CKRStockReqFun0201), 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, 110201, KR_SKD_TRADE_ANSWER, m_nServerId, reinterpret_cast<char*>(m_cancels.data()),
                               n, counts, 5, sizes, 5);
  if (r <= 0) {
    BoardLog(fn, sendLine, "撤单指令发送失败![%d]", r);
    Box("撤单指令发送失败!", MB_ICONWARNING);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const std::string line = krstock::CancelRequestLine(m_cancels[i]);
    if (!line.empty()) KR_AddLogInfo(KR_SKD_LOG_MODULE, kBoardLevelSent, "%s", line.c_str());
  }
  // The cancels are remembered under the request's number, so that OtherAnswer can tick them off
  // by nPackId or name the ones left unanswered when the link is lost.
  m_waited.Sent(r, std::vector<CKRStockReqFun0201>(m_cancels.begin(), m_cancels.begin() + n));
  return true;
}

// Cancels every order listed in the grid, after a question if the switch asks for one. With chase
// set, the cancelled orders are also noted in m_chase for a later reorder. False means nothing was
// sent.
bool CancelBoard::AllCancelEntrust(bool chase) {
  char* data = nullptr;
  int n = 0;
  if (m_grid.m_hWnd) m_grid.GetGridData(data, n);
  if (!data || n <= 0) {
    Box(chase ? "没有可撤单数据,无法进行全追操作!" : "没有可撤单数据,无法进行全撤操作!", MB_ICONWARNING);
    return false;
  }
  // The grid's copy may change under a message box: the cancel rows are made from our own copy before it.
  const std::vector<CKRStockAnsFun0303> rows(reinterpret_cast<const CKRStockAnsFun0303*>(data),
                                             reinterpret_cast<const CKRStockAnsFun0303*>(data) + n);
  std::vector<const CKRStockAnsFun0303*> used;
  const int k = PrepareData0201(rows.data(), n, &used);
  if (k <= 0) {
    BoardLog("CancelBoard::AllCancelEntrust", 970, "委托撤单数据准备失败");
    return false;
  }
  // The question below pumps messages, and another command may refill m_cancels in that time; this
  // copy keeps the rows the user is asked about.
  const std::vector<CKRStockReqFun0201> made(m_cancels.begin(), m_cancels.begin() + k);
  if (KrSkdSwitches().beforeCancelSure &&
      MessageBox(chase ? "确定对所有可撤单进行撤单重下操作?" : "确定对所有可撤单进行撤单操作?", "提示",
                 MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  // Exactly the rows made before the question, whatever another cancel left in the buffer meanwhile.
  std::copy(made.begin(), made.end(), m_cancels.begin());
  // Orders join the chase only after the cancel request has left, so a declined question or a
  // failed send never leads to a reorder. Rows dropped for a missing holder are not in used and so
  // are not chased either.
  if (!SendCancels(k, "CancelBoard::AllCancelEntrust", 1003)) return false;
  if (chase)
    for (const CKRStockAnsFun0303* r : used) krskd::AddToChase(&m_chase, BoardText(r->szOrderNo));
  return true;
}

// row is a grid row counted with the fixed header rows. With one fixed row, grid row 3 is data row
// 2; a row in the header or past the end is refused with a message.
bool CancelBoard::SingleCancelEntrust(bool chase, int row) {
  const int fixed = m_grid.GetFixedRowCount();
  if (row < fixed || row >= m_grid.GetRowCount()) {
    Box("请选择有效的可撤单记录进行交易", MB_ICONWARNING);
    return false;
  }
  char* data = nullptr;
  int n = 0;
  m_grid.GetGridData(data, n);
  // The data count must equal the number of body rows. If they differ, the row offset could name
  // another order than the one the user sees, so nothing is cancelled.
  if (!data || n != m_grid.GetRowCount() - fixed) return false;
  // Copied by value because the grid's data may change while the question is open; the chase entry
  // below is taken from this copy.
  const CKRStockAnsFun0303 order = reinterpret_cast<const CKRStockAnsFun0303*>(data)[row - fixed];
  std::vector<const CKRStockAnsFun0303*> used;
  if (PrepareData0201(&order, 1, &used) <= 0) {
    BoardLog("CancelBoard::SingleCancelEntrust", 1846, "委托撤单数据准备失败");
    return false;
  }
  const std::vector<CKRStockReqFun0201> made(m_cancels.begin(), m_cancels.begin() + 1);
  if (KrSkdSwitches().beforeCancelSure) {
    const std::string text = "证券代码:" + BoardText(order.szSecCode) + (chase ? ",确定进行撤单重下操作?" : ",确定进行撤单操作?");
    if (MessageBox(text.c_str(), "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  }
  m_cancels[0] = made[0];  // another cancel may have used the buffer meanwhile
  if (!SendCancels(1, "CancelBoard::SingleCancelEntrust", 1878)) return false;
  if (chase) krskd::AddToChase(&m_chase, BoardText(order.szOrderNo));
  return true;
}

// Cancels everything for reordering, then searches at once instead of waiting for the next timer
// tick. The search also runs when the cancel was declined or failed, since m_chase may still hold
// orders from an earlier command.
void CancelBoard::FullChase() {
  char* data = nullptr;
  int n = 0;
  if (m_grid.m_hWnd) m_grid.GetGridData(data, n);
  if (!data || n <= 0) {
    Box("没有可撤单数据,无法进行全追操作!", MB_ICONWARNING);
    return;
  }
  AllCancelEntrust(true);
  if (!m_chase.empty()) SearchReorders();
}

// The result says whether the command got past the checks, not whether a cancel was sent.
LRESULT CancelBoard::OnStripCancel(WPARAM, LPARAM) {
  if (!ServerCheck()) return 0;
  AllCancelEntrust(false);
  return 1;
}

LRESULT CancelBoard::OnStripChase(WPARAM, LPARAM) {
  // The server is checked first, then the price settings are copied; both must be done before
  // FullChase, which may send reorders straight away.
  if (!ServerCheck() || !StripCheck()) return 0;
  FullChase();
  return 1;
}

// The focus goes back to the grid whether or not the command ran, because a message box may have
// taken it.
LRESULT CancelBoard::OnMenuCancel(WPARAM row, LPARAM) {
  LRESULT ran = 0;
  if (ServerCheck()) {
    SingleCancelEntrust(false, (int)row);
    ran = 1;
  }
  if (m_grid.m_hWnd) m_grid.SetFocus();
  return ran;
}

LRESULT CancelBoard::OnMenuCancelAll(WPARAM w, LPARAM l) { return OnStripCancel(w, l); }
LRESULT CancelBoard::OnMenuChaseAll(WPARAM w, LPARAM l) { return OnStripChase(w, l); }

// Chases one order with the strip's current price settings. As in FullChase, the search afterwards
// covers all the orders waiting, not just this one.
LRESULT CancelBoard::OnMenuChase(WPARAM row, LPARAM) {
  if (!ServerCheck() || !StripCheck()) return 0;
  SingleCancelEntrust(true, (int)row);
  if (!m_chase.empty()) SearchReorders();
  return 1;
}

// Adds two duties to the base pane's timers: renewing the market server on the server timer and
// looking for finished cancels on the chase timer. Every id is still passed on to the base class.
void CancelBoard::OnTimer(UINT_PTR id) {
  if (id == KR_SKD_SERVER_TIMER) {
    // The market server held, looked up again once it has ended (a switch of site, a new login): the listed
    // orders' quotes are asked of the new one.
    const int held = m_nMarketServer;
    m_nMarketServer = KrStockHoldMarketServer(m_nMarketServer);
    if (m_nMarketServer != held && m_nMarketServer != -1 && m_pRows && m_nRows > 0) SendMarketRequest();
  }
  if (id == KR_SKD_CHASE_TIMER && !m_chase.empty()) SearchReorders();
  CSkdQueryPane::OnTimer(id);
}

// Looks for the orders of m_chase in the day's fills and orders held for the trade server, and
// sends new orders for what krskd::FindReorders returns. It runs from the chase timer and right
// after each chase command.
void CancelBoard::SearchReorders() {
  // A box shown by a search pumps messages: the timer must not start another search inside it.
  static thread_local bool searching = false;
  if (searching) return;
  searching = true;
  const auto t0 = std::chrono::steady_clock::now();
  char *orders = nullptr, *fills = nullptr;
  int nOrders = 0, nFills = 0;
  // A failed read counts as an empty list, so the search simply finds nothing there and the orders
  // wait for the next tick.
  if (KR_ZIVeravGetMaintianData(m_nServerId, 110303, orders, nOrders, 0) != 0 || !orders) nOrders = 0;
  if (KR_ZIVeravGetMaintianData(m_nServerId, 110306, fills, nFills, 0) != 0 || !fills) nFills = 0;
  m_readUs = MicrosSince(t0);
  const auto t1 = std::chrono::steady_clock::now();
  // Fills and orders are searched in two passes over the same m_chase, fills first; each pass
  // gives its own work list, sent and logged separately.
  const std::vector<krskd::ReorderWork> fromFills =
      krskd::FindReorders(&m_chase, reinterpret_cast<const CKRStockAnsFun0306*>(fills), nFills, nullptr, 0);
  const std::vector<krskd::ReorderWork> fromOrders =
      krskd::FindReorders(&m_chase, nullptr, 0, reinterpret_cast<const CKRStockAnsFun0303*>(orders), nOrders);
  m_searchUs = MicrosSince(t1);
  // Both arrays are freed before sending, because the boxes in SendReorders can stay open for
  // long; from here only the two work lists are used.
  delete[] orders;
  delete[] fills;
  SendReorders(fromFills, "CancelBoard::ReEntrustFindInBusiness", 1315, 1327);
  SendReorders(fromOrders, "CancelBoard::ReEntrustFindInEntrust", 1431, 1443);
  searching = false;
}

// Builds one new order per work item and sends them together in a single 110200 request. By now
// the original orders are cancelled, so an item that cannot be priced or matched to a holder is
// collected in skipped and reported to the user instead of being dropped quietly.
void CancelBoard::SendReorders(const std::vector<krskd::ReorderWork>& work, const char* fn, int zeroLine,
                               int prepareLine) {
  if (work.empty()) return;
  char* snaps = nullptr;
  int nSnaps = 0;
  m_nMarketServer = KrStockHoldMarketServer(m_nMarketServer);
  // Only the limit kind needs quotes; with the market kinds the price stays 0 and no snapshot is
  // read. m_codes comes from the last SendMarketRequest.
  if (m_nChaseKind == 1 && m_nMarketServer != -1 && !m_codes.empty()) {
    std::vector<CKRDCM_struStockMarketCode> codes = m_codes;
    if (KR_RADorivuGetMaintianData(m_nMarketServer, 1101, snaps, nSnaps, 0, reinterpret_cast<char*>(codes.data()),
                                   (int)codes.size(), (KR_ENUM_TICKDATA)0) != 0 || !snaps)
      nSnaps = 0;
  }
  const CKRDCM_struStockMarketData* snap = reinterpret_cast<const CKRDCM_struStockMarketData*>(snaps);
  const CKRZIVeravServerAccountInfo* s = Server();
  std::vector<CKRStockReqFun0200> rows;
  std::string skipped;
  for (const krskd::ReorderWork& w : work) {
    int64_t price = 0;
    if (m_nChaseKind == 1) {
      const CKRDCM_struStockMarketData* found = nullptr;
      for (int i = 0; i < nSnaps && !found; ++i)
        if (strncmp(snap[i].szCode, w.code.c_str(), sizeof snap[i].szCode) == 0) found = &snap[i];
      uint32_t p = found ? krskd::ChasePrice(m_nChaseChoice, *found) : 0;
      // When the chosen price is missing, the previous close is used: a choice giving 0 with
      // nPreClose 1234 yields 1234. Without a snapshot there is no such fallback, and the item is
      // skipped.
      if (found && p == 0) p = (uint32_t)found->nPreClose;
      if (p == 0) {
        BoardLog(fn, zeroLine, "追单价格为0");
        skipped += "证券代码:" + w.code + ",追单价格为0\n";
        continue;
      }
      price = (int64_t)(int32_t)p;  // sign-extended from 32 bits
    }
    // Without an account holder is null, and the test below stops at !holder before it would read
    // through s.
    const char* holder = s && s->pHolderRows ? krstock::HolderRowOf(s->pHolderRows, s->nHolderCount, w.market) : nullptr;
    if (!holder || !s->pLoginRows) {
      BoardLog("CancelBoard::PrepareData0200Single", 1617, "获取股东代码失败[%d]", w.market);
      BoardLog(fn, prepareLine, "委托准备失败");
      skipped += "证券代码:" + w.code + ",获取股东代码失败\n";
      continue;
    }
    char ref[24] = {};
    // Each new order gets its own reference; it is made only after price and holder are known, so
    // skipped items use none.
    m_pRefs->MakeOrderRef(ref);
    rows.push_back(krskd::ReorderRow(s->pLoginRows, holder, w, ref, m_nChaseKind, price));
  }
  delete[] snaps;
  if (!rows.empty()) {
    const int n = (int)rows.size();
    int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {(int)sizeof(CKRStockReqFun0200), 0, 0, 0, 0};
    const int r = KR_SendRequest(m_hWnd, 110200, KR_SKD_TRADE_ANSWER, m_nServerId, reinterpret_cast<char*>(rows.data()),
                                 n, counts, 5, sizes, 5);
    if (r <= 0) {
      BoardLog("CancelBoard::SendEntrust", 1731, "发送委托下单指令失败");
      // The whole request failed, so every code in it is listed: the original orders are gone and
      // none of the new ones was placed.
      std::string text = "发送委托下单指令失败";
      for (const CKRStockReqFun0200& row : rows) text += "\n证券代码:" + BoardText(row.szSecCode) + ",原委托已撤单";
      Box(text.c_str(), MB_ICONWARNING);
    } else {
      for (const CKRStockReqFun0200& row : rows) {
        const std::string line = krstock::ResentOrderLine(row);
        if (!line.empty()) KR_AddLogInfo(KR_SKD_LOG_MODULE, kBoardLevelSent, "%s", line.c_str());
      }
    }
  }
  // Shown after the send, so that an open box does not hold back the orders that could be placed.
  if (!skipped.empty()) Box(("以下追单未能下单,其原委托已撤单:\n" + skipped).c_str(), MB_ICONWARNING);
}

// A reload may bring other codes, so quotes are requested again for the rows now listed, from a
// market server that is checked first.
void CancelBoard::AfterReload() {
  m_nMarketServer = KrStockHoldMarketServer(m_nMarketServer);
  if (m_pRows && m_nRows > 0 && m_nMarketServer != -1) SendMarketRequest();
}

// Replaces m_codes with the codes of the listed rows and asks for their snapshots. The callers
// make sure there are rows and a market server. SendReorders later reads the stored snapshots with
// the same m_codes.
void CancelBoard::SendMarketRequest() {
  m_codes = krskd::SnapshotCodes(reinterpret_cast<const CKRStockAnsFun0303*>(m_pRows), m_nRows);
  if (m_codes.empty()) return;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);  // one local clock reading
  __KR_ReqHead_Normal head = KrMarketHeadOne(1101, (int)m_codes.size(), (int)sizeof(CKRDCM_struStockMarketCode),
                                             (int32_t)HandleToLong(m_hWnd), (int)date, (int)time);
  // The request interface takes a writable pointer, so it gets a copy and m_codes stays as built.
  std::vector<CKRDCM_struStockMarketCode> codes = m_codes;
  if (KR_RADorivuSendReqData(m_nMarketServer, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(codes.data()),
                             nullptr, nullptr, nullptr, nullptr) < 0)
    BoardLog("CancelBoard::SendMarketRequest", 686, "发送现货行情快照请求失败!");
}

// Handles the answers to cancels (110201) and to reorders (110200); other function numbers are
// ignored. Only cancels are tracked in m_waited, so a lost link is reported here for them alone.
void CancelBoard::OtherAnswer(const __KR_AnsHead_Normal& head) {
  if (head.nFunNo != 110201 && head.nFunNo != 110200) return;
  if (head.nFunNo == 110201 && (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST)) {
    // The rest of a request never came (or its link went first): the cancels still awaited are named, to be
    // looked up in the day's orders.
    const std::string text = krstock::UnansweredCancelsText(m_waited.Unanswered(head.nPackId));
    if (!text.empty()) {
      BoardLog("CancelBoard::OtherAnswer", __LINE__, "%s", text.c_str());
      Box(text.c_str(), MB_ICONWARNING);
    }
    return;
  }
  char* rows = nullptr;
  int count = 0;
  const bool got = KR_GetAns(head.nFunNo, m_nServerId, rows, count, 0, 0, head.nPackId) == 0 && rows && count > 0;
  // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text, once the
  // answer is taken.
  const std::string refused =
      head.nFunNo != 110201
          ? std::string()
          : KrCancelRefusalText(head.nResult, std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)),
                                got ? reinterpret_cast<const CKRStockAnsFun0201*>(rows) : nullptr, got ? count : 0);
  if (got) {
    if (head.nFunNo == 110201) m_waited.Answered(head.nPackId, reinterpret_cast<const CKRStockAnsFun0201*>(rows), count);
    for (int i = 0; i < count; ++i) {
      const std::string line =
          head.nFunNo == 110201 ? krstock::CancelAnswerLine(reinterpret_cast<const CKRStockAnsFun0201*>(rows)[i])
                                : krstock::OrderAnswerLine(reinterpret_cast<const CKRStockAnsFun0200*>(rows)[i]);
      if (!line.empty()) KR_AddLogInfo(KR_SKD_LOG_MODULE, kBoardLevelAnswer, "%s", line.c_str());
    }
  }
  delete[] rows;
  if (!refused.empty()) Box(refused.c_str(), MB_ICONWARNING);
}

}  // namespace skd
