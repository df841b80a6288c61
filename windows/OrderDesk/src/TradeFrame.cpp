// The ordinary trade window's frame and its embeddable variant.
#include <algorithm>
#include <mutex>

#include "KrAccountStore.h"
#include "KrAfxFields.h"
#include "KrPath.h"
#include "KrPostedHeads.h"
#include "KrShellFiles.h"
#include "KrTradeFrame.h"
#include "KrWindowHub.h"
#include "LogSink.h"

namespace {

// Hosts the quote board, the query deck, the fund strip and an order box as children of one
// dialog, and carries contract codes and position rows between them by window messages. OnCreate
// reads the edition before it makes the children, because the edition decides which of two order
// boxes exists; later calls reach that box through EditionBox. Changes of place, size or layout
// state end in ApplyLayout, which shows either all the parts or the board alone. The embeddable
// variant sets its layout and embedded flag in its constructor and then runs through the same
// creation steps.
const int kFrameLogModule = 40002;
const int kOptionTradeKind = 10114;
const COLORREF kFrameBack = RGB(110, 110, 110);
// ON_REGISTERED_MESSAGE stores the address of this variable, so it must have static life; a
// literal or a local would not do.
const UINT kPickedAgain = AfxPickedAgainMessage();

std::mutex& EditionLock() {
  static std::mutex m;
  return m;
}
std::string& EditionFolderOverride() {
  static std::string folder;
  return folder;
}

// GetModuleFileNameA answers 0 on failure and MAX_PATH when the path was cut short; both give an
// empty string here, so a truncated path is not used. C:\Desk\app.exe gives C:\Desk, without the
// closing backslash.
std::string ProgramFolder() {
  char exe[MAX_PATH] = {0};
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::string s(exe, n < MAX_PATH ? n : 0);
  const size_t cut = s.find_last_of('\\');
  return cut == std::string::npos ? std::string() : s.substr(0, cut);
}

// Whether the option trade server's account is logged in: the first entry of its kind has login rows.
bool OptionLoggedIn() {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  bool in = false;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == 0 && list)
    for (int i = 0; i < count; ++i)
      if (list[i].nKind == kOptionTradeKind) {
        in = list[i].pLoginRows != nullptr && list[i].nLoginCount > 0;
        break;
      }
  // Runs after a failed query too, with list still null and count 0 if the call set neither.
  KR_ZIVeravFreeAccountInfo(list, count);
  return in;
}

// A child that was not created is skipped, so the layouts can run before the children exist or
// when some are missing. SWP_SHOWWINDOW also brings back a child that PlaceBoardOnly hid, and
// SWP_NOACTIVATE leaves the active window as it is.
void Move(CWnd& w, const krframe::Place& p, HWND after, UINT extra = 0) {
  if (!w.m_hWnd) return;
  ::SetWindowPos(w.m_hWnd, after, p.left, p.top, p.width, p.height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | extra | (after ? 0 : SWP_NOZORDER));
}

}  // namespace

// ---- the edition switch ----------------------------------------------------------------------------------

void CKRDialog_StockTrade::SetEditionFolder(const char* folder) {
  std::lock_guard<std::mutex> g(EditionLock());
  EditionFolderOverride() = folder ? folder : "";
}

// The folder is returned by value, so the caller holds a copy made under the lock and no reference
// to the shared string. An empty override means the folder of the running program.
std::string CKRDialog_StockTrade::EditionFolder() {
  std::lock_guard<std::mutex> g(EditionLock());
  return EditionFolderOverride().empty() ? ProgramFolder() : EditionFolderOverride();
}

// Edition 0 is the answer when the folder is unknown or the ini file does not exist. The lock is
// held only inside EditionFolder, not while the file is read.
int CKRDialog_StockTrade::ReadEdition() {
  const std::string folder = EditionFolder();
  if (folder.empty()) return 0;
  const std::string file = KrPathJoin(KrPathJoin(folder, "config"), "userconfig.ini");
  if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  CKR_IniFile ini(file.c_str());
  return ini.GetInt("TAMBERVER", "Tamberver");
}

// ---- the frame ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRDialog_StockTrade, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_StockTrade, CKR_DialogExt)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_MOVE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_HELPINFO()
  ON_WM_NCHITTEST()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_NCLBUTTONDOWN()
  ON_MESSAGE(WM_KR_SETCONTRACTCODE, OnSetContractCode)
  ON_MESSAGE(WM_KR_SHOWCONTRACT, OnShowContract)
  ON_MESSAGE(WM_KR_SELECTCONTRACT, OnSelectContract)
  ON_MESSAGE(WM_KR_FILLORDER, OnFillOrder)
  ON_MESSAGE(WM_KR_CAPTIONCMD, OnCaptionCmd)
  ON_MESSAGE(WM_KR_TOGGLELAYOUT, OnToggleLayout)
  ON_MESSAGE(WM_KR_LOCKLAYOUT, OnLockLayout)
  ON_MESSAGE(WM_KR_SETTINGCHANGED, OnSettingChanged)
  ON_REGISTERED_MESSAGE(kPickedAgain, OnPickedAgain)
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CKRDialog_StockTrade::CKRDialog_StockTrade() : CKR_DialogExt(IDD, nullptr) {}

CKRDialog_StockTrade::~CKRDialog_StockTrade() = default;

void CKRDialog_StockTrade::DoDataExchange(CDataExchange* pDX) { CKR_DialogExt::DoDataExchange(pDX); }

// Returning -1 makes the window's creation fail, so without an option login neither the edition is
// read nor a child made. The message box is called on a CWnd without a window and therefore has no
// owner.
int CKRDialog_StockTrade::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  if (!OptionLoggedIn()) {
    KR_AddLogInfo(kFrameLogModule, 5, "期权交易未登录,普通交易窗口不打开");
    CWnd none;
    none.MessageBox("尚未登陆[期权]交易,请登陆之后使用交易功能", "提示", MB_OK | MB_ICONWARNING);
    return -1;
  }
  m_nEdition = ReadEdition();
  if (!CreateChildren()) KR_AddLogInfo(kFrameLogModule, 5, "普通交易窗口的子窗口未能全部创建");
  return 0;
}

// Steps 4 to 8 of the creation: a child that cannot be made leaves the rest unmade (the frame still opens).
int CKRDialog_StockTrade::CreateChildren() {
  CRect client;
  GetClientRect(&client);
  m_deck.SetConditionFlag(false);
  if (!m_deck.Create(nullptr, "查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this,
                     kDeckId))
    return 0;
  if (!m_board.Create(CKR_MarketQuoteDlg::IDD, this)) return 0;
  m_board.ShowWindow(SW_SHOW);
  // The board is given the message that OnSetContractCode handles, which is how a code from the
  // board reaches the order box.
  m_board.SetNotify(m_hWnd, WM_KR_SETCONTRACTCODE);
  if (!m_fund.Create(COrderTradeFund::IDD, this)) return 0;
  m_fund.ShowWindow(SW_SHOW);
  // Must follow the board's creation, because the board's handle is passed on. The last argument
  // is the message OnFillOrder handles, with a position row for the order box.
  m_deck.SetMsgInfo(m_hWnd, m_board.m_hWnd, WM_KR_SETCONTRACTCODE, WM_KR_FILLORDER);
  return CreateEditionChildren() ? 1 : 0;
}

// Only one of the two boxes is created; the other keeps a null m_hWnd, which EditionBox, OnMove
// and OnActivate test. The board must exist already, since both boxes are given its handle.
bool CKRDialog_StockTrade::CreateEditionChildren() {
  if (m_nEdition == krframe::kEditionOther) {
    // The bid/ask window beside the box, hidden until the full layout places it.
    CRect client;
    GetClientRect(&client);
    if (!m_bidAsk.Create(nullptr, "盘口", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this,
                         kBidAskId))
      return false;
    m_bidAsk.ShowWindow(SW_HIDE);
    if (!m_boxOld.Create(CKR_OrderBoxOld::IDD, this)) return false;
    m_boxOld.ShowWindow(SW_SHOW);
    m_boxOld.SetBoardWindow(m_board.m_hWnd);
    // The box receives a pointer to a member of this frame, so the bid/ask window is created first
    // and must not be replaced while the box is in use.
    m_boxOld.SetBidAskWindow(&m_bidAsk);
    return true;
  }
  if (!m_box.Create(CKR_OrderBox::IDD, this)) return false;
  m_box.ShowWindow(SW_SHOW);
  m_box.SetBoardWindow(m_board.m_hWnd);
  return true;
}

// Null means that the box of this edition was not created. Callers compare the result with both
// members, so null makes them do nothing.
CWnd* CKRDialog_StockTrade::EditionBox() {
  if (m_nEdition == krframe::kEditionOther) return m_boxOld.m_hWnd ? &m_boxOld : nullptr;
  return m_box.m_hWnd ? &m_box : nullptr;
}

void CKRDialog_StockTrade::BoxSetCode(const char* tradeCode) {
  CWnd* box = EditionBox();
  if (box == &m_box) m_box.SetContractCode(tradeCode);
  if (box == &m_boxOld) m_boxOld.SetContractCode(tradeCode);
}

// The row is the sender's own memory passed on by reference from OnFillOrder, so it has to stay
// valid until this returns.
void CKRDialog_StockTrade::BoxFillFromPosition(const CKROptionAnsFun0302& row) {
  CWnd* box = EditionBox();
  if (box == &m_box) m_box.FillFromPosition(row);
  if (box == &m_boxOld) m_boxOld.FillFromPosition(row);
}

// The children already exist here, because WM_CREATE comes before WM_INITDIALOG; the embedded
// notice and the layout rely on that. A child that failed to be created is passed over.
BOOL CKRDialog_StockTrade::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  if (m_nEmbedded) {
    if (m_board.m_hWnd) m_board.SendMessage(WM_KR_EMBEDDED, 0, 0);
    if (m_deck.m_hWnd) m_deck.SendMessage(WM_KR_EMBEDDED, 0, 0);
  }
  // The nonzero last argument makes ModifyStyle call SetWindowPos, so the frame is recalculated at
  // once. Without the caption KeepsSizingBand can become true.
  ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, SWP_FRAMECHANGED);
  SetWindowText("普通交易");
  KR_OnGetConfigPath(m_strConfigPath);
  if (!m_strConfigPath.IsEmpty()) m_strConfigFile = KrPathJoin((LPCSTR)m_strConfigPath, "UserConfig.ini").c_str();
  KR_OnGetThemeFilePath(m_strThemePath);
  HoldLeastSize();
  ApplyLayout();
  // The keys typed the moment the window opens go to the order box's contract code.
  CWnd* box = EditionBox();
  if (box == &m_box) AfxSetFirstField(this, &m_box.CodeEdit());
  if (box == &m_boxOld) AfxSetFirstField(this, &m_boxOld.CodeEdit());
  return TRUE;
}

BOOL CKRDialog_StockTrade::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    // Neither Enter nor Escape closes the window, wherever the focus is.
    if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) return TRUE;
    // F12 is not swallowed: after a change of layout the key still goes on to the base class.
    if ((pMsg->wParam & 0xFF) == VK_F12 && krframe::PressF12(m_layout)) ApplyLayout();
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// Only the value 1 selects the full layout; every other value shows the board alone.
void CKRDialog_StockTrade::ApplyLayout() {
  if (m_layout.full == 1)
    PlaceFull();
  else
    PlaceBoardOnly();
}

void CKRDialog_StockTrade::PlaceFull() {
  CRect c;
  GetClientRect(&c);
  const krframe::FullLayout l = krframe::LayoutFull(c.left, c.top, c.right, c.bottom, m_nEdition);
  Move(m_board, l.board, HWND_TOP);
  Move(m_fund, l.fund, nullptr);
  if (l.hasBidAsk) Move(m_bidAsk, l.bidAsk, nullptr);
  if (CWnd* box = EditionBox()) Move(*box, l.box, nullptr);
  Move(m_deck, l.deck, nullptr);
}

// WS_CAPTION is two bits, 0x00C00000, and only both together make a title bar. A window with just
// WS_BORDER, 0x00800000, therefore still passes the caption test. The embedded variant fails at
// WS_CHILD.
bool CKRDialog_StockTrade::KeepsSizingBand() const {
  const DWORD style = GetStyle();
  return (style & WS_THICKFRAME) && !(style & WS_CHILD) && (style & WS_CAPTION) != WS_CAPTION && !IsZoomed() &&
         !IsIconic();
}

void CKRDialog_StockTrade::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* p) {
  // On entry rgrc[0] is the whole window's rectangle, and the base call replaces it with the
  // client's, so it is copied first.
  const RECT wnd = p->rgrc[0];
  CKR_DialogExt::OnNcCalcSize(bCalcValidRects, p);
  if (KeepsSizingBand()) KrFrameKeepSizingBand(&p->rgrc[0], wnd);
}

void CKRDialog_StockTrade::OnNcPaint() {
  CKR_DialogExt::OnNcPaint();
  // The same test as in OnNcCalcSize, so the edge is drawn just when the band has been reserved.
  if (!KeepsSizingBand()) return;
  CWindowDC dc(this);
  DrawFrame(&dc);
}

CSize CKRDialog_StockTrade::LeastClientSize() const {
  if (!m_deck.m_hWnd) return CSize(0, 0);
  const krframe::Size least = krframe::LeastClient(m_nEdition);
  // The board spans the client: its head is whole at the board's least width and the board's own edges.
  int board = 0;
  if (m_board.m_hWnd) {
    CRect outer, inner;
    m_board.GetWindowRect(&outer);
    m_board.GetClientRect(&inner);
    // Outer width less client width is what the board's own borders take. With a least width of
    // 500, an outer width of 604 and a client width of 600, the board needs 504; a layout minimum
    // of 480 is then raised to 504.
    board = m_board.LeastWidth() + outer.Width() - inner.Width();
  }
  return CSize(std::max<int>(least.cx, board), least.cy);
}

void CKRDialog_StockTrade::PlaceBoardOnly() {
  CRect c;
  GetClientRect(&c);
  // SWP_FRAMECHANGED makes the board recalculate its non-client area even when its size stays the
  // same.
  Move(m_board, krframe::LayoutBoardOnly(c.left, c.top, c.right, c.bottom), HWND_TOP, SWP_FRAMECHANGED);
  if (m_deck.m_hWnd) m_deck.ShowWindow(SW_HIDE);
  if (m_bidAsk.m_hWnd) m_bidAsk.ShowWindow(SW_HIDE);
  if (CWnd* box = EditionBox()) box->ShowWindow(SW_HIDE);
  if (m_fund.m_hWnd) m_fund.ShowWindow(SW_HIDE);
}

// Windows sends this for moves and showing as well as for sizing, so the layout must be cheap to
// repeat and give the same result each time. During creation the handle checks turn it into a
// no-op.
void CKRDialog_StockTrade::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  ApplyLayout();
}

void CKRDialog_StockTrade::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  // The strip and the box repaint whole after a size change.
  CWnd* repaint[] = {&m_fund, EditionBox()};
  // EditionBox may have put a null in the list. Parts that are hidden are left alone, otherwise
  // the board-only layout would get its strip and box back.
  for (CWnd* w : repaint)
    if (w && w->m_hWnd && w->IsWindowVisible()) {
      w->ShowWindow(SW_HIDE);
      w->ShowWindow(SW_SHOW);
    }
}

void CKRDialog_StockTrade::OnMove(int x, int y) {
  CKR_DialogExt::OnMove(x, y);
  // No pop-up list stays behind at the old place.
  if (!m_box.m_hWnd) return;
  if (m_box.CodeEdit().GetTipShowState()) m_box.CodeEdit().SetTipWndHide();
  if (m_box.PriceEdit().m_nListShown) m_box.PriceEdit().CloseDropDown();
}

void CKRDialog_StockTrade::OnPaint() {
  CPaintDC pdc(this);
  CKR_MemDC dc(&pdc);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, kFrameBack);
}

// wParam carries a pointer, so the sender's text must live until the handler returns. Null or
// empty text answers 0 and leaves the box unchanged.
LRESULT CKRDialog_StockTrade::OnSetContractCode(WPARAM wParam, LPARAM) {
  const char* code = reinterpret_cast<const char*>(wParam);
  if (!code || !*code) return 0;
  BoxSetCode(code);
  return 1;
}

LRESULT CKRDialog_StockTrade::OnShowContract(WPARAM wParam, LPARAM lParam) {
  const char* code = reinterpret_cast<const char*>(wParam);
  const char* name = reinterpret_cast<const char*>(lParam);
  // Both texts are required; if either is missing, the stored pair, the box and the board all stay
  // as they were.
  if (!code || !*code || !name || !*name) return 0;
  m_strShowCode = code;
  m_strShowName = name;
  BoxSetCode(m_strShowCode);
  // The board gets copies that live until it has handled the message.
  if (m_board.m_hWnd) KR_PostTexts(m_board.m_hWnd, WM_KR_SHOWCONTRACT, m_strShowCode, m_strShowName);
  return 1;
}

LRESULT CKRDialog_StockTrade::OnSelectContract(WPARAM wParam, LPARAM) {
  const char* code = reinterpret_cast<const char*>(wParam);
  if (!code || !*code) return 0;
  const CString whole(code);
  // The character at index 6 is skipped: 510050C2406M02500 gives the board 510050 and 2406, while
  // the box gets the whole code. A code of seven characters or fewer gives an empty second part.
  if (m_board.m_hWnd) m_board.SetActiveCode(whole.Left(6), whole.Mid(7, 4));
  BoxSetCode(code);
  return 1;
}

LRESULT CKRDialog_StockTrade::OnFillOrder(WPARAM wParam, LPARAM) {
  const CKROptionAnsFun0302* row = reinterpret_cast<const CKROptionAnsFun0302*>(wParam);
  if (!row) return 0;
  BoxFillFromPosition(*row);
  return 1;
}

LRESULT CKRDialog_StockTrade::OnCaptionCmd(WPARAM wParam, LPARAM) {
  switch (wParam) {
    case 0: ClickHelp(); break;
    case 1: ClickMin(); break;
    case 2: ClickExit(); break;
    default: break;
  }
  return 1;
}

LRESULT CKRDialog_StockTrade::OnToggleLayout(WPARAM wParam, LPARAM) {
  const int result = krframe::Toggle(m_layout, (long long)wParam);
  // Only result 0 changes what is shown; any other result goes back to the sender without a new
  // layout.
  if (result == 0) ApplyLayout();
  return result;
}

LRESULT CKRDialog_StockTrade::OnLockLayout(WPARAM wParam, LPARAM) {
  m_layout.lock = int(wParam);
  if (m_board.m_hWnd) m_board.m_nMainFrame = int(wParam);
  return 1;
}

// Picked again: a new order. The contract code takes the focus with its text selected (the layer's first field,
// answered 0); the other edition's answers of the orders sent before leave the focus there.
LRESULT CKRDialog_StockTrade::OnPickedAgain(WPARAM, LPARAM) {
  if (m_boxOld.m_hWnd) m_boxOld.Picked();
  return 0;
}

// Left for another window: the other edition's answers of the orders sent before leave the focus where it was. A
// box or a question of the window's own (owned by it) is no other window.
void CKRDialog_StockTrade::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CKR_DialogExt::OnActivate(state, other, minimized);
  if (state != WA_INACTIVE || !m_boxOld.m_hWnd) return;
  // Climbs from the newly active window through its owners. A question owned by a dialog that this
  // frame owns is found on the third step and counts as its own. A null other skips the loop and
  // counts as leaving.
  for (HWND h = other ? other->m_hWnd : nullptr; h; h = ::GetWindow(h, GW_OWNER))
    if (h == m_hWnd) return;
  m_boxOld.TraderWorked();
}

LRESULT CKRDialog_StockTrade::OnSettingChanged(WPARAM, LPARAM) {
  KR_OnGetThemeFilePath(m_strThemePath);
  return 1;
}

// ---- the embeddable variant --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRUnityDlg_StockTrade, CKRDialog_StockTrade)

BEGIN_MESSAGE_MAP(CKRUnityDlg_StockTrade, CKRDialog_StockTrade)
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CKRUnityDlg_StockTrade::CKRUnityDlg_StockTrade() {
  // Set before the window is created, because OnInitDialog reads the embedded flag and ApplyLayout
  // reads the layout state.
  m_layout.full = 1;
  m_layout.saved = -1;
  m_nEmbedded = 1;
  m_deck.SetIsMainFrame(1);
}

BOOL CKRUnityDlg_StockTrade::OnInitDialog() {
  CKRDialog_StockTrade::OnInitDialog();
  SetFocus();
  return TRUE;
}

// The base constructor uses the same dialog template for both classes, so the pop-up style is
// exchanged for a child's here, before the base class goes on.
void CKRUnityDlg_StockTrade::PreSubclassWindow() {
  ModifyStyle(WS_POPUP, WS_CHILD | WS_VISIBLE);
  CKRDialog_StockTrade::PreSubclassWindow();
}
