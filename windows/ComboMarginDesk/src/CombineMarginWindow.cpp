// The application, the registered window "组合保证金" and its order road.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "KrAccountServiceLayers.h"
#include "KrComboMarginDesk.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrQueryKitLayers.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"

using namespace krcombo;

namespace {

// Builds the window's strip of three panes and the order box under it, and carries a combine,
// split or covered order from the box to the trade server and back. A box message has the entry
// read into a zeroed row, the legs checked or built, the account fields added and the row sent;
// any step that fails ends the order there. Answers come later as messages and update the status
// line, box, panes and sound. The strategy rows fetched at start are needed by the leg checks, and
// the account is held afresh before each send because its server can change.
const char kLibrary[] = "ComboMarginDesk";

// Reads a fixed-width field that need not end in a zero byte: a field of 8 bytes filled to the end
// gives 8 characters, while one with a zero at index 2 gives 2.
std::string FieldText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The shortcut links' strategies: dialog title and the message when no pair is found.
struct LinkRow {
  // Used twice: as the pair dialog's caption and, in AutoCombine, as the text looked for in the
  // strategy list. A title that no longer matches an entry there makes the list fall back to entry
  // 0.
  const char* title;
  const char* none;
};
// Indexed directly by the strategy number, so the rows must stay in the order of krcombo::Strategy
// and of the links' messages.
const LinkRow kLinks[kStrategyCount] = {
    {"认购牛市价差策略", "持仓中没有符合认购牛市价差的合约品种!"},
    {"认购熊市价差策略", "持仓中没有符合认购熊市价差的合约品种!"},
    {"认沽牛市价差策略", "持仓中没有符合认沽牛市价差的合约品种!"},
    {"认沽熊市价差策略", "持仓中没有符合认沽熊市价差的合约品种!"},
    {"跨市空头策略", "持仓中没有符合跨市空头的合约品种!"},
    {"宽跨市空头策略", "持仓中没有符合宽跨市空头的合约品种!"},
    {"卖开转备兑策略", "持仓中没有符合卖开转备兑策略的合约品种!"},
};

}  // namespace

// ---- the application

class CComboMarginDeskApp : public CKR_ServicePluginApp {
 public:
  BOOL InitInstance() override {
    CKR_ServicePluginApp::InitInstance();
    KR_BindQueryKitLayers();  // the order sounds come from the trade settings through QueryKit
    KrServiceAppInit(kLibrary);
    return TRUE;
  }
};

// MFC needs this one application object in the library; KR_RegistInit takes the module handle from
// it.
CComboMarginDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // The call comes in from the host, so MFC's module state has to be switched to this library
  // before anything of MFC is used.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The runtime class lets the window be created without its type being known to the creator,
  // which is why the dialog is declared DYNCREATE.
  return KrServiceRegister(kLibrary, (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKR_CombineMarginDlg));
}

// ---- the tab strip

BEGIN_MESSAGE_MAP(CKR_ComboTabCtrl, CCoolTabCtrl)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CKR_ComboTabCtrl::OnCreate(LPCREATESTRUCTA cs) {
  // The base class goes first, since the font altered below is looked for only after its creation
  // work; -1 makes the window's creation fail.
  if (CCoolTabCtrl::OnCreate(cs) == -1) return -1;
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  if (m_font.GetSafeHandle() && m_font.GetLogFont(&lf)) {
    lf.lfWeight = FW_NORMAL;
    // The font's description is already copied into lf. The old object must go first, because a
    // CFont that still holds a handle can't take a new one.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    // The control may still hold the handle just deleted, so it has to be given the new one; TRUE
    // redraws it at once.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  }
  return 0;
}

// ---- the window

IMPLEMENT_DYNCREATE(CKR_CombineMarginDlg, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_CombineMarginDlg, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_KRCM_PICK, OnMsgListDBDown)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 0, OnAutoCombine<0>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 1, OnAutoCombine<1>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 2, OnAutoCombine<2>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 3, OnAutoCombine<3>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 4, OnAutoCombine<4>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 5, OnAutoCombine<5>)
  ON_MESSAGE(WM_KRCM_LINK_FIRST + 6, OnAutoCombine<6>)
  ON_MESSAGE(WM_KRCM_COMBINE, OnCombineStrategy)
  ON_MESSAGE(WM_KRCM_SPLIT, OnSplitStrategy)
  ON_MESSAGE(WM_KRCM_COVERED, OnConvertCovered)
  ON_MESSAGE(WM_KRCM_PICK_EXCHANGE, OnSetPickExchange)
  ON_MESSAGE(WM_KRCM_CODE_PICKED, OnMsgCodePicked)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
END_MESSAGE_MAP()

CKR_CombineMarginDlg::CKR_CombineMarginDlg()
    : CKR_DialogExt(KR_IDD_CM_WINDOW, nullptr),
      m_bGdip(FALSE),
      m_account(krservice::kOptionTradeType),
      m_nStrategies(0),
      m_nPickExchange(-1),
      m_nHolderIndex(-1) {
  // Started before any of the child windows is created. The result is kept so that the destructor
  // ends GDI+ only when this start succeeded.
  m_bGdip = KrGdipStartup();
}

// The panes are children of the strip, so destroying the strip destroys them too and their own
// checks then find no handle. GDI+ is ended last, after the windows that may draw with it.
CKR_CombineMarginDlg::~CKR_CombineMarginDlg() {
  if (m_box.m_hWnd) m_box.DestroyWindow();
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
  if (m_strategyOrders.m_hWnd) m_strategyOrders.DestroyWindow();
  if (m_strategyHold.m_hWnd) m_strategyHold.DestroyWindow();
  if (m_hold.m_hWnd) m_hold.DestroyWindow();
  if (m_bGdip) KrGdipShutdown();
}

// Creates the strip first, as the parent of the panes, then the panes and the box, and only then
// sizes the window and asks for the strategies. A failed creation returns before any page is
// added.
BOOL CKR_CombineMarginDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the order box's template is this library's
  // The link class must be registered before the order box is created: a dialog template naming an
  // unregistered control class fails to create.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LINK_CLASS | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME);
  PostMessage(WM_SETFOCUS, (WPARAM)m_hWnd, 0);

  m_tab.SetStyle(KR_TAB_TOP);
  if (!m_tab.Create(CRect(0, 0, 400, 400), this, KR_IDC_CM_STRIP)) return -1;
  m_tab.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  const CRect page(0, 0, 1000, 400);
  if (!m_hold.Create(cls, "持仓", style, page, &m_tab, KR_IDC_CM_HOLD) ||
      !m_strategyHold.Create(cls, "组合策略持仓", style, page, &m_tab, KR_IDC_CM_STRATEGY_HOLD) ||
      !m_strategyOrders.Create(cls, "组合委托查询", style, page, &m_tab, KR_IDC_CM_STRATEGY_ORDERS) ||
      !m_box.Create(this))
    return 0;
  // The order of these calls fixes the page numbers that OnMsgListDBDown tests: 0 for the held
  // positions, 1 for the strategy positions.
  m_tab.AddPage(&m_hold, "持仓");
  m_tab.AddPage(&m_strategyHold, "组合策略持仓");
  m_tab.AddPage(&m_strategyOrders, "组合委托查询");
  m_tab.SetActivePage(0);
  m_tab.Relayout();
  // Placed after the strip and the box exist, because LeastClientSize gives 0 by 0 without them.
  HoldLeastSize();
  QueryStrategyCodes();
  return 1;
}

void CKR_CombineMarginDlg::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  // Position messages already arrive while the dialog is being created, before there is a strip to
  // place.
  if (!m_tab.m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  if (m_box.m_hWnd) {
    CRect box;
    m_box.GetClientRect(&box);
    // Drawn again where it goes: a box moved without its paint leaves its rows where it stood before (a size
    // given from outside once the window shows, as on a screen lower than the window).
    m_box.SetWindowPos(nullptr, 0, c.bottom - kBoxHeight, box.Width(), kBoxHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // The strip starts at y 1 and ends a pixel above the box. With a client 700 high the box starts
  // at 290 and the strip is 288 high, ending at 289. A client 300 high would give -112, which is
  // raised to 0 below.
  const int height = m_box.m_hWnd ? c.Height() - kBoxHeight - 2 : c.Height() - 2;
  m_tab.SetWindowPos(nullptr, 1, 1, c.Width() - 2, std::max(0, height), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The width is the greater of the box's width and the right edge of the rightmost tab plus the
// strip's pixel on either side; the height is 410 + 2 + 120 = 532.
CSize CKR_CombineMarginDlg::LeastClientSize() const {
  if (!m_tab.m_hWnd || !m_box.m_hWnd) return CSize(0, 0);
  CRect box;
  m_box.GetClientRect(&box);
  int tabs = 0;
  for (int i = 0; i < m_tab.GetPageCount(); ++i) tabs = std::max<int>(tabs, m_tab.GetItem(i)->rc.right);
  return CSize(std::max<int>(box.Width(), tabs + 2), kBoxHeight + 2 + kPagesLeastHeight);
}

// ---- the account

int CKR_CombineMarginDlg::GetTradeAccountInfo() { return m_account.Hold() ? 1 : 0; }

// The member index changes only on success; after a 0 it still holds the row found before, so the
// return value must be checked.
int CKR_CombineMarginDlg::FindAccountIndex(int exchange) {
  int index = -1;
  if (m_account.Index() < 0 || !m_account.HolderRow(exchange, &index)) return 0;
  m_nHolderIndex = index;
  return 1;
}

// The row must have room for the whole common block. When no server can be held it is left as it
// was, so callers zero it beforehand.
void CKR_CombineMarginDlg::FillAccountBlock(char* row) {
  if (!row || !GetTradeAccountInfo()) return;
  m_account.CommonBlock(row);
}

// The row's exchange must be set before this call, as the shareholder row is chosen by it. Holding
// the account comes first because it may bind another record, and the shareholder rows must be
// those of the record the order goes out under.
int CKR_CombineMarginDlg::FillAccountFields(CKROptionReqFun0509& row) {
  GetTradeAccountInfo();  // the account of the server the order goes to
  if (!FindAccountIndex(row.nMarket)) {
    Tell("股东代码获取失败!");
    return 0;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  // The namespace is written out because the member function of the same name would hide the free
  // one.
  krcombo::FillAccountFields(row, common, m_account.HolderRow(row.nMarket));
  return 1;
}

// Needs the order box, whose list the answer fills. The request only goes out here; the rows
// arrive later in OnMsgKRTradeCenter.
void CKR_CombineMarginDlg::QueryStrategyCodes() {
  if (!m_box.m_hWnd) return;
  CKROptionReqFun0513 row;
  std::memset(&row, 0, sizeof row);
  FillAccountBlock(row.Common);
  // Without a held account the common block is still all zero, so nothing is sent and nothing is
  // said.
  if (m_account.ServerId() <= 0) return;
  if (!KrServiceSend(m_hWnd, KR_CM_FUN_STRATEGIES, m_account.ServerId(), &row, sizeof row))
    KrServiceLog(KR_CM_LOG_MODULE, 6, "函数名:CKR_CombineMarginDlg::QueryStrategyCodes 错误日志:组合策略查询发送失败!");
}

// ---- messages and sounds

void CKR_CombineMarginDlg::Tell(const std::string& text) {
  if (!text.empty()) MessageBox(text.c_str(), "提示", MB_OK);
}

// An empty text blanks the status line but is not logged.
void CKR_CombineMarginDlg::ShowStatus(const std::string& text, int colour, bool log) {
  if (!m_box.m_hWnd) return;
  m_box.SetStatusText(text.c_str(), colour);
  if (log && !text.empty()) KrServiceLog(KR_CM_LOG_MODULE, 7, text.c_str());
}

void CKR_CombineMarginDlg::ClearOrderBox(bool focus) {
  if (!m_box.m_hWnd) return;
  // Leg 4 to leg 1: each clearing focuses its leg, and the focus ends on leg 1 (legs 3 and 4 are hidden).
  for (int leg = 3; leg >= 0; --leg) m_box.ClearLeg(leg, focus);
  m_box.ClearQuantity();
  m_box.SelectStrategy("");
}

// A sound value other than these two plays nothing.
void CKR_CombineMarginDlg::PlaySound(AnswerSound sound) {
  // Without an audio device the call fails quietly.
  if (sound == kSoundSuccess) KR_QueryPlayTradeSound(krquery::kSoundOrderSent);
  if (sound == kSoundFailure) KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
}

// Returns true once the request is handed over, which says nothing about its acceptance; that
// comes with the answer.
bool CKR_CombineMarginDlg::Send(const CKROptionReqFun0509& row) {
  if (!GetTradeAccountInfo()) return false;  // no option server: nothing to say
  if (KrServiceSend(m_hWnd, KR_CM_FUN_ORDER, m_account.ServerId(), &row, sizeof row)) {
    // Remembered only after a successful send. The answer compares the box with this text to see
    // whether the trader has changed it meanwhile.
    m_sentEntry = m_box.Entered();
    return true;
  }
  ShowStatus(kSendFailedText, kColourRed, true);  // the order box keeps the order
  return false;
}

// ---- the orders

bool CKR_CombineMarginDlg::ReadInput(OrderInput& in, CKROptionReqFun0509& row) {
  in = OrderInput();
  // Fields that no later step sets go out as zero, since the row lives on the caller's stack and
  // would otherwise hold leftovers.
  std::memset(&row, 0, sizeof row);
  if (m_box.GetOrderInput(in.count, row, in.codes, in.strategy, in.exchanges, in.kinds) != 1) return false;
  in.quantity = row.llOrderQty;
  return true;
}

// Shared by the combine and covered buttons, which differ in the flag passed to the leg builder
// and in the way written into the finished row. Nothing in the box is cleared here, so a stopped
// order can be corrected and sent again.
void CKR_CombineMarginDlg::CombineOrCovered(bool covered) {
  if (!m_box.m_hWnd) return;
  OrderInput in;
  CKROptionReqFun0509 row;
  if (!ReadInput(in, row)) return;
  int minLegs = 0;
  const HoldFinder find = [this](const std::string& code, int exchange, char kind) -> const CKROptionAnsFun0302* {
    // This tests for the zero byte, meaning no kind given; the character '0' is a real kind and
    // goes through to the search.
    if (!m_hold.m_hWnd || kind == 0) return nullptr;
    return m_hold.FindHoldRow(code, exchange, kind);
  };
  // minLegs comes back from the builder only to be put into the stop message.
  const OrderStop stop = BuildCombineLegs(in, Strategies(), m_nStrategies, covered, find, row, &minLegs);
  if (stop != kOrderGo) {
    Tell(OrderStopText(stop, minLegs));
    return;
  }
  if (!FillAccountFields(row)) return;
  FinishOrderRow(row, covered ? kWayCovered : kWayCombine);
  Send(row);
}

LRESULT CKR_CombineMarginDlg::OnCombineStrategy(WPARAM, LPARAM) {
  CombineOrCovered(false);
  return 1;
}

LRESULT CKR_CombineMarginDlg::OnConvertCovered(WPARAM, LPARAM) {
  CombineOrCovered(true);
  return 1;
}

// Unlike combining, a split is checked against an existing combination position: the codes, their
// kinds and the first leg's exchange must match a row of the strategy position pane, whose data is
// then applied to the order.
LRESULT CKR_CombineMarginDlg::OnSplitStrategy(WPARAM, LPARAM) {
  if (!m_box.m_hWnd) return 1;
  OrderInput in;
  CKROptionReqFun0509 row;
  if (!ReadInput(in, row)) return 1;
  int minLegs = 0;
  const OrderStop stop = CheckSplitLegs(in, Strategies(), m_nStrategies, row, &minLegs);
  if (stop != kOrderGo) {
    Tell(OrderStopText(stop, minLegs));
    return 1;
  }
  if (m_strategyHold.m_hWnd) {
    const std::string kinds = SplitKinds(in);
    const CKROptionAnsFun0510* p =
        m_strategyHold.FindStrategyPosition(in.codes, kinds.c_str(), in.count, in.exchanges[0]);
    if (!p) return 1;  // the pane told
    ApplySplitPosition(*p, row);
  }
  if (!FillAccountFields(row)) return 1;
  FinishOrderRow(row, kWaySplit);
  Send(row);
  return 1;
}

// ---- the shortcuts and fills

void CKR_CombineMarginDlg::AutoCombine(int strategy) {
  if (!m_hold.m_hWnd || strategy < 0 || strategy >= kStrategyCount) return;
  std::vector<Ans0302Group> found;
  switch (strategy) {
    case kCallBullSpread: m_hold.FindCallBullSpread(found); break;
    case kCallBearSpread: m_hold.FindCallBearSpread(found); break;
    case kPutBullSpread: m_hold.FindPutBullSpread(found); break;
    case kPutBearSpread: m_hold.FindPutBearSpread(found); break;
    case kShortStraddle: m_hold.FindShortStraddle(found); break;
    case kShortStrangle: m_hold.FindShortStrangle(found); break;
    // After the range check above only kShortToCovered is left for this branch.
    default: m_hold.FindShortToCovered(found); break;
  }
  const LinkRow& link = kLinks[strategy];
  if (m_hold.Holds().empty() || found.empty()) {
    Tell(link.none);
    return;
  }
  // The dialog works on this vector's memory and returns an index into it, so the vector must
  // outlive the dialog and keep its order.
  std::vector<Ans0302Group> pairs(found);
  CKR_CombinedGroupDlg dlg(link.title);
  dlg.SetPairs(pairs.data(), static_cast<int>(pairs.size()));
  INT_PTR answer;
  {
    CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
    answer = dlg.DoModal();
  }
  // A dialog closed without a choice leaves the box untouched; the index is checked as well before
  // it is used.
  if (answer != IDOK || dlg.ChosenPair() < 0 || dlg.ChosenPair() >= static_cast<int>(pairs.size())) return;
  const Ans0302Group& p = pairs[dlg.ChosenPair()];
  const std::string code1 = FieldText(p.szCode1, sizeof p.szCode1), code2 = FieldText(p.szCode2, sizeof p.szCode2);
  if (strategy == kShortToCovered) {
    // This strategy has one leg, so the second is emptied. That must come first: the path for a
    // code not held also clears the quantity field, which the next call then fills. Quantity 0
    // keeps the emptying from raising the message.
    FillLegFromPosition("", 0, 1, 0, ' ');
    FillLegFromPosition(code1.c_str(), p.nExchange1, 0, p.llQuantity, p.cKind1);
  } else {
    FillLegFromPosition(code1.c_str(), p.nExchange1, 0, p.llQuantity, p.cKind1);
    FillLegFromPosition(code2.c_str(), p.nExchange2, 1, p.llQuantity, p.cKind2);
  }
  if (m_box.m_hWnd) m_box.SelectStrategy(link.title);
}

// The name and side come from the held row, not from the caller, so a search with kind ' ' still
// ends with the position's real side in the box.
void CKR_CombineMarginDlg::FillLegFromPosition(const char* code, int exchange, int leg, int64_t quantity, char kind) {
  if (!m_hold.m_hWnd || !m_box.m_hWnd) return;
  const CKROptionAnsFun0302* held = m_hold.FindHoldRow(code ? code : "", exchange, kind);
  if (held) {
    m_box.SetLeg(FieldText(held->szContractCode, sizeof held->szContractCode).c_str(),
                 FieldText(held->szContractName, sizeof held->szContractName).c_str(), exchange, leg, quantity,
                 held->cPositionSide);
    return;
  }
  // kKeepQuantity is -1 and so counts as not 0: a code picked in the box that isn't held does
  // raise the message, while a call with 0 clears silently.
  if (quantity != 0) Tell("无该持仓品种，请重新输入!");
  m_box.ClearLeg(leg);
  m_box.ClearQuantity();
}

// Keeps the exchange for the OnMsgCodePicked that follows; the box must send this message first,
// or the code is looked up under the previous exchange, or -1 at the start.
LRESULT CKR_CombineMarginDlg::OnSetPickExchange(WPARAM wParam, LPARAM) {
  m_nPickExchange = static_cast<int>(wParam);
  return 1;
}

LRESULT CKR_CombineMarginDlg::OnMsgCodePicked(WPARAM wParam, LPARAM lParam) {
  const char* code = reinterpret_cast<const char*>(lParam);
  FillLegFromPosition(code ? code : "", m_nPickExchange, static_cast<int>(wParam), kKeepQuantity, ' ');
  return 1;
}

// The row number is a display index of whichever list is on the active page; a double click on the
// order page (2) fills nothing.
LRESULT CKR_CombineMarginDlg::OnMsgListDBDown(WPARAM wParam, LPARAM) {
  if (!m_tab.m_hWnd) return 1;
  const int page = m_tab.GetActiveIndex();
  if (page == 0) FillLegFromRow(static_cast<int>(wParam));
  if (page == 1) FillFromStrategyPosition(static_cast<int>(wParam));
  return 1;
}

// Leg -1 means the active leg, so the trader decides by focus which leg a double click fills; a
// quantity already typed stays.
void CKR_CombineMarginDlg::FillLegFromRow(int row) {
  if (!m_hold.m_hWnd || !m_box.m_hWnd) return;
  const krhold::HoldRow* r = m_hold.GetListRow(row);
  if (!r) return;
  m_box.SetLeg(FieldText(r->szContractCode, sizeof r->szContractCode).c_str(),
               FieldText(r->szContractName, sizeof r->szContractName).c_str(), r->nMarket, -1, kKeepQuantity,
               r->cPositionSide);
}

// Fills all four legs, the quantity and the strategy, as an entry ready for splitting that
// position.
void CKR_CombineMarginDlg::FillFromStrategyPosition(int row) {
  if (!m_strategyHold.m_hWnd || !m_box.m_hWnd) return;
  std::string names[4];
  const CKROptionAnsFun0510* p = m_strategyHold.GetStrategyLegNames(names, row);
  if (!p) return;
  char kind = ' ';
  for (int leg = 0; leg < 4; ++leg) {
    // The record holds the side as the number 0 or 1, while the box wants the characters: sides 1,
    // 0 become '1', '0'.
    if (p->cLegSide[leg] == 0) kind = '0';
    if (p->cLegSide[leg] == 1) kind = '1';
    m_box.SetLeg(FieldText(p->szLegContract[leg], 16).c_str(), names[leg].c_str(), p->nMarket, leg,
                 leg == 0 ? p->llPositionQty : kKeepQuantity, kind);
  }
  m_box.SelectStrategy(FieldText(p->szStrategyCode, sizeof p->szStrategyCode).c_str());
}

// ---- the answers

LRESULT CKR_CombineMarginDlg::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  if (!m_answer.TakeHead(wParam)) return 1;
  const krservice::AnsHead head = m_answer.Head();
  if (head.funNo == KR_CM_FUN_STRATEGIES) {
    const OrderAnswerShow show = StrategyAnswer(head.result, head.error);
    // The list is filled only once: when rows are already held, a further successful answer is
    // just released, so the trader's selection isn't reset.
    if (head.result == 0 && m_nStrategies == 0) {
      const int n = m_answer.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0513));
      const char* rows = m_answer.Rows<char>();
      if (rows && n > 0) {
        // Copied because the next answer reuses m_answer, while the leg checks read these rows for
        // as long as the window lives.
        m_strategies.assign(rows, rows + static_cast<size_t>(n) * sizeof(CKROptionAnsFun0513));
        m_nStrategies = n;
      }
      if (!show.status.empty()) ShowStatus(show.status, show.colour, false);
      // Also called when no row came; the list then has just its empty entry.
      m_box.FillStrategyCodes(m_nStrategies, Strategies());
    } else if (head.result != 0) {
      m_answer.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0513));
      ShowStatus(show.status, show.colour, true);
    }
    m_answer.Release();
    return 1;
  }
  if (head.funNo != KR_CM_FUN_ORDER) return 1;
  const int n = m_answer.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0509));
  const CKROptionAnsFun0509* rows = m_answer.Rows<CKROptionAnsFun0509>();
  // An answer without rows is passed on as null, so the text must then come from the result and
  // error alone.
  const OrderAnswerShow show = ComboOrderAnswer(head.result, head.error, rows && n > 0 ? rows : nullptr);
  ShowStatus(show.status, show.colour, true);
  m_answer.Release();
  // The box of the order answered is emptied for the next one, unless the trader has begun that in it since the
  // send: his legs, strategy and quantity stay. The caret goes to the first leg only while the focus is in this
  // window; an answer never takes the focus from another window.
  if (show.clearBox && m_box.Entered() == m_sentEntry) {
    const HWND focus = ::GetFocus();
    ClearOrderBox(focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus)));
    // Clearing a leg takes the status line with it only through SetLeg; the answer's text stays.
  }
  // The refreshes only send new queries; the panes change when their own answers arrive.
  if (show.refreshPanes) {
    if (m_strategyHold.m_hWnd) m_strategyHold.ReqComStraHold();
    if (m_strategyOrders.m_hWnd) m_strategyOrders.ReqComStraEntrust();
    if (m_hold.m_hWnd) m_hold.RefreshList();
  }
  PlaySound(show.sound);
  return 1;
}
