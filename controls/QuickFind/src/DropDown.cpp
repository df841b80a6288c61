// QuickFind: the pop-up list CKR_DropDownWnd. See KrQuickFind.h.
#include <string.h>

#include "KrDialogExt.h"
#include "KrQuickFind.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"

namespace {

const char kClassName[] = "ZSTRATEGYTIP11";
// To the list itself: give the activation back to the window (wParam) the trader was in.
const UINT kGiveBackMessage = WM_USER + 273;
const UINT kGridId = 20001;
const UINT_PTR kLoadTimer = 1000;
const int kRowSize = (int)sizeof(CKRDCM_struOptionMarketCode);
const char* const kPriceLevels[KR_PRICE_LEVEL_COUNT] = {"对手价", "涨停价", "跌停价", "最新价"};

const KR_MarketCalls kLayerCalls = {&KR_RADorivuGetServerAccoutInfo, &KR_RADorivuGetMaintianData,
                                    &KR_RADorivuSendReqData};
KR_MarketCalls g_calls = kLayerCalls;
// The layer's state call for the held servers; none with a test's table (its servers are looked up again each
// time the tables are wanted).
KrServerStateCall g_stateOf = &KR_RADorivuGetServerState;

void SetHead(KRGRIDCTRL_HEAD& h, const char* title, int type, int offset, int size, int width, int align) {
  h = KRGRIDCTRL_HEAD();
  strncpy(h.szTitle, title, sizeof h.szTitle - 1);
  h.nType = type;
  h.nOffset = offset;
  h.nSize = size;
  h.nDecimals = 0;
  h.nWidth = width;
  h.nId = 0;
  h.nShow = 1;
  h.nAlign = align;
}

}  // namespace

void KR_QuickFindSetMarketCalls(const KR_MarketCalls* calls) {
  g_calls = calls ? *calls : kLayerCalls;
  g_stateOf = calls ? nullptr : &KR_RADorivuGetServerState;
}

BEGIN_MESSAGE_MAP(CKR_DropDownWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_KRDROP_PICK, OnDropPick)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_ACTIVATE()
ON_MESSAGE(kGiveBackMessage, OnGiveBack)
END_MESSAGE_MAP()

CKR_DropDownWnd::CKR_DropDownWnd(int kind)
    : m_nHeads(0),
      m_pOwner(nullptr),
      m_bCreated(0),
      m_pOptions(nullptr),
      m_nOptions(0),
      m_pStocks(nullptr),
      m_nStocks(0),
      m_pRows(nullptr),
      m_nRows(0),
      m_nCapacity(0),
      m_pServers(nullptr),
      m_nServers(0),
      m_nOptionHandle(-1),
      m_nStockHandle(-1),
      m_nKind(kind),
      m_bLoadTimer(FALSE) {
  memset(m_priceRows, 0, sizeof m_priceRows);
  for (int i = 0; i < KR_PRICE_LEVEL_COUNT; ++i) strncpy(m_priceRows[i], kPriceLevels[i], KR_PRICE_LEVEL_SIZE - 1);
  m_grid.InitGridAppearance();
  HINSTANCE inst = AfxGetInstanceHandle();
  WNDCLASSA wc;
  if (!::GetClassInfoA(inst, kClassName, &wc)) {
    memset(&wc, 0, sizeof wc);
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
    wc.lpszClassName = kClassName;
    AfxRegisterClass(&wc);
  }
}

CKR_DropDownWnd::~CKR_DropDownWnd() {
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  delete[] m_pOptions;
  delete[] m_pRows;
  delete[] m_pStocks;
  delete[] m_pServers;
}

int CKR_DropDownWnd::CreateDropDown(CWnd* pOwner) {
  if (m_bCreated) return 1;
  m_pOwner = pOwner;
  // The list never takes the activation by itself (shown or clicked): the keys the trader types go on to the
  // window he types into. Down in the edit still gives its rows the focus.
  if (CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
               CW_USEDEFAULT, nullptr, nullptr))
    m_bCreated = 1;
  return m_bCreated;
}

BOOL CKR_DropDownWnd::DestroyWindow() {
  m_bCreated = 0;
  return CWnd::DestroyWindow();
}

int CKR_DropDownWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, kGridId, WS_CHILD | WS_VISIBLE)) return -1;
  m_grid.SetVirtualMode(TRUE);
  if (m_nKind == KR_SEARCH_PRICE) {
    SetHead(m_heads[0], "盘口价位", 31006, 0, KR_PRICE_LEVEL_SIZE, 80, 5);
    m_nHeads = 1;
    m_grid.SetHeadInfo(m_heads, m_nHeads, KR_PRICE_LEVEL_SIZE);
    m_grid.SetGridCtrlData(&m_priceRows[0][0], KR_PRICE_LEVEL_COUNT);
    m_bLoadTimer = SetTimer(kLoadTimer, 500) != 0;  // stops at its first tick: the price list loads no tables
    return 0;
  }
  const bool owner = m_nKind == KR_SEARCH_OWNER_STOCK;
  SetHead(m_heads[0], owner ? "证券代码" : "代码", 31006, 0, 16, 80, 5);
  SetHead(m_heads[1], owner ? "证券名称" : "名称", 31006, 40, 32, owner ? 112 : 140, 5);
  SetHead(m_heads[2], "市场", KR_GRIDTYPE_MARKETNAME, 72, 4, 50, 1);
  m_nHeads = 3;
  m_grid.SetHeadInfo(m_heads, m_nHeads, kRowSize);
  if (m_nKind == KR_SEARCH_OWNER_STOCK) return 0;  // the owner hands the list in
  // The tables the layer already has are taken now, so the first keystroke filters over them; the timer
  // asks for the rest until they are there.
  LoadTables();
  if (!HasTables()) m_bLoadTimer = SetTimer(kLoadTimer, 500) != 0;
  return 0;
}

void CKR_DropDownWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) m_grid.MoveWindow(0, 0, cx, cy);
}

BOOL CKR_DropDownWnd::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CKR_DropDownWnd::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect rc;
  GetClientRect(&rc);
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  dc.FillSolidRect(&rc, RGB(0, 0, 0));
}

void CKR_DropDownWnd::HoldServers() {
  const bool options = (m_nKind & KR_SEARCH_OPTION) != 0, stocks = (m_nKind & KR_SEARCH_STOCK) != 0;
  // A server the layer still knows is kept; one that ended (a switch of site, a new login) or, of a kind the
  // list shows, was never there is looked up again, so a market that comes later reaches the list.
  const KrMarketLookUp lookUp = options && stocks ? KrMarketLookUp::kEndedOrNone
                                : options         ? KrMarketLookUp::kEndedOrNoOption
                                : stocks          ? KrMarketLookUp::kEndedOrNoStock
                                                  : KrMarketLookUp::kEnded;
  if (!KrMarketServersStale((int)m_nOptionHandle, (int)m_nStockHandle, g_stateOf, lookUp)) return;
  CKRRADorivuServerAccountInfo* entries = nullptr;
  int count = 0;
  long long option = -1, stock = -1;
  if (g_calls.GetServerAccoutInfo(entries, count, 0) != -1 && entries && count > 0) {
    for (int i = 0; i < count; ++i) {
      if (entries[i].nType == KRRADORIVU_OPTION) option = entries[i].nHandle;
      if (entries[i].nType == KRRADORIVU_STOCK) stock = entries[i].nHandle;
    }
    delete[] m_pServers;
    m_pServers = entries;
    m_nServers = count;
  } else {
    delete[] entries;
    delete[] m_pServers;
    m_pServers = nullptr;
    m_nServers = 0;
  }
  // A table read from a server that is gone is read again from the one there is now.
  if (option != m_nOptionHandle) {
    delete[] m_pOptions;
    m_pOptions = nullptr;
    m_nOptions = 0;
    m_nOptionHandle = option;
  }
  if (stock != m_nStockHandle) {
    delete[] m_pStocks;
    m_pStocks = nullptr;
    m_nStocks = 0;
    m_nStockHandle = stock;
  }
}

bool CKR_DropDownWnd::HasTables() const {
  if (m_nKind == KR_SEARCH_PRICE || m_nKind == KR_SEARCH_OWNER_STOCK) return true;
  return (!(m_nKind & KR_SEARCH_OPTION) || m_nOptions > 0) && (!(m_nKind & KR_SEARCH_STOCK) || m_nStocks > 0);
}

bool CKR_DropDownWnd::HasServer() const {
  return ((m_nKind & KR_SEARCH_OPTION) && m_nOptionHandle >= 0) || ((m_nKind & KR_SEARCH_STOCK) && m_nStockHandle >= 0);
}

void CKR_DropDownWnd::LoadTables() {
  if (m_nKind == KR_SEARCH_PRICE || m_nKind == KR_SEARCH_OWNER_STOCK) return;
  HoldServers();
  if ((m_nKind & KR_SEARCH_OPTION) && m_nOptions <= 0 && m_nOptionHandle >= 0) {
    char* rows = (char*)m_pOptions;
    int count = 0;
    int r = g_calls.GetMaintianData((int)m_nOptionHandle, 1012, rows, count, 0, nullptr, 0, 0);
    m_pOptions = (CKRDCM_struOptionMarketCode*)rows;
    m_nOptions = r == 0 && rows ? count : 0;
  }
  if ((m_nKind & KR_SEARCH_STOCK) && m_nStocks <= 0 && m_nStockHandle >= 0) {
    char* rows = (char*)m_pStocks;
    int count = 0;
    int r = g_calls.GetMaintianData((int)m_nStockHandle, 1010, rows, count, 0, nullptr, 0, 0);
    m_pStocks = (CKRDCM_struStockMarketCode*)rows;
    m_nStocks = r == 0 && rows ? count : 0;
  }
  // Tables still missing (a server that came later, or one whose lists are on their way): the timer asks again.
  if (!HasTables() && !m_bLoadTimer && m_hWnd) m_bLoadTimer = SetTimer(kLoadTimer, 500) != 0;
}

void CKR_DropDownWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kLoadTimer && m_nKind == KR_SEARCH_PRICE) {
    KillTimer(kLoadTimer);
    m_bLoadTimer = FALSE;
  } else if (nIDEvent == kLoadTimer) {
    LoadTables();
    if (HasTables()) {
      KillTimer(kLoadTimer);
      m_bLoadTimer = FALSE;
    }
    // A code completed before the tables came is picked now.
    if (CKR_SmartSearchEdit* edit = GetOwnerEdit()) edit->TakeWaitingPick();
  }
  Default();
}

void CKR_DropDownWnd::SetCodeList(const CKRDCM_struStockMarketCode* records, int n) {
  delete[] m_pStocks;
  m_pStocks = nullptr;
  m_nStocks = 0;
  if (!records || n <= 0) return;
  m_pStocks = new CKRDCM_struStockMarketCode[(size_t)n];
  memcpy(m_pStocks, records, sizeof(CKRDCM_struStockMarketCode) * (size_t)n);
  m_nStocks = n;
}

int CKR_DropDownWnd::FilterCodes(const char* text) {
  // The list has its tables before it filters: a code typed the moment its box opens is matched too.
  LoadTables();
  return KR_FilterCodes(text, m_nKind == KR_SEARCH_OWNER_STOCK ? KR_SEARCH_STOCK : m_nKind, m_pOptions, m_nOptions, m_pStocks, m_nStocks, m_pRows, m_nRows, m_nCapacity);
}

void CKR_DropDownWnd::ShowDropDown(RECT rcScreen, CWnd* pOwner, const char* text) {
  if (!m_hWnd && pOwner) CreateDropDown(pOwner);
  if (m_nKind == KR_SEARCH_PRICE) {
    if (!m_hWnd || ::IsRectEmpty(&rcScreen)) return;
    SetWindowPos(&wndTopMost, rcScreen.left, rcScreen.top, rcScreen.right - rcScreen.left,
                 rcScreen.bottom - rcScreen.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return;
  }
  if (!m_hWnd || !text) return;
  // The rows follow the text even when the list cannot show (no window of this thread has the focus: another
  // program took it while the characters were on their way): the edit tells a completed code by them.
  FilterCodes(text);
  if (m_grid.m_hWnd) {
    if (m_nRows > 0)
      m_grid.SetGridCtrlData((char*)m_pRows, m_nRows);
    else
      m_grid.SetGridCtrlData(nullptr, 0);
  }
  if (::IsRectEmpty(&rcScreen) || !::GetFocus()) return;
  SetWindowPos(&wndTopMost, rcScreen.left, rcScreen.top, rcScreen.right - rcScreen.left, rcScreen.bottom - rcScreen.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CKR_DropDownWnd::HideDropDown() {
  if (!m_hWnd) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_grid.SetRowHighLight(-1);
  ShowWindow(SW_HIDE);
}

// The list takes the activation only when the trader moves into its rows (Down in its edit). One the system gives
// it otherwise (the display's window manager focusing the pop-up it has just shown) goes back to the window the
// trader was typing into before his next key is taken: the request is posted, and posted messages come before
// the keys.
void CKR_DropDownWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE || m_bTakingFocus) return;
  HWND back = pWndOther != nullptr ? pWndOther->m_hWnd : nullptr;
  if ((back == nullptr || !::IsWindow(back)) && m_pOwner != nullptr && ::IsWindow(m_pOwner->m_hWnd))
    back = ::GetAncestor(m_pOwner->m_hWnd, GA_ROOT);
  if (back != nullptr && back != m_hWnd) PostMessage(kGiveBackMessage, reinterpret_cast<WPARAM>(back));
}

LRESULT CKR_DropDownWnd::OnGiveBack(WPARAM wParam, LPARAM) {
  const HWND back = reinterpret_cast<HWND>(wParam);
  // Nothing when the trader has moved into the rows since, or the activation has gone elsewhere.
  if (::GetActiveWindow() == m_hWnd && ::GetFocus() != m_grid.m_hWnd && ::IsWindow(back)) ::SetActiveWindow(back);
  return 0;
}

CKR_SmartSearchEdit* CKR_DropDownWnd::GetOwnerEdit() const {
  return dynamic_cast<CKR_SmartSearchEdit*>(m_pOwner);
}

void CKR_DropDownWnd::FocusList() {
  if (!m_grid.m_hWnd) return;
  m_bTakingFocus = true;
  m_grid.SetFocus();
  m_bTakingFocus = false;
  const int row = m_nKind == KR_SEARCH_OWNER_STOCK ? m_grid.GetFixedRowCount() : m_grid.GetPickRow();
  if (row >= m_grid.GetFixedRowCount() && row < m_grid.GetRowCount()) m_grid.SetRowHighLight(row);
}

void CKR_DropDownWnd::TellOwnerClosed() {
  if (CKR_SmartSearchEdit* edit = GetOwnerEdit())
    edit->SetTipShowState(0);
  else if (m_pOwner && m_pOwner->m_hWnd)
    m_pOwner->SendMessage(WM_KRDROP_CLOSED, 0, 0);
}

LRESULT CKR_DropDownWnd::OnDropPick(WPARAM wParam, LPARAM) {
  int row = (int)wParam;
  if (m_nKind == KR_SEARCH_PRICE) {
    // A row that is no list row (Enter with nothing highlighted) and a pick of a list already closed do
    // nothing.
    if (row < 1 || row > KR_PRICE_LEVEL_COUNT || !IsWindowVisible()) return TRUE;
    char name[KR_PRICE_LEVEL_SIZE + 1] = {};
    memcpy(name, m_priceRows[row - 1], KR_PRICE_LEVEL_SIZE);
    if (m_pOwner) {
      m_pOwner->SendMessage(WM_KRSEARCH_PICK, (WPARAM)name, 0);
      m_pOwner->SetFocus();
    }
    HideDropDown();
    TellOwnerClosed();
    return TRUE;
  }
  if (m_nKind == KR_SEARCH_OWNER_STOCK) {
    // The chosen code goes to the edit's parent once (a list already closed takes no second pick); the edit
    // takes the focus back.
    CKR_SmartSearchEdit* edit = GetOwnerEdit();
    if (edit && m_pRows && row >= 1 && row <= m_nRows && IsWindowVisible()) {
      char code[sizeof m_pRows[0].szOptionCode + 1] = {};
      memcpy(code, m_pRows[row - 1].szOptionCode, sizeof m_pRows[0].szOptionCode);
      HideDropDown();
      if (code[0] && edit->GetParent()) edit->GetParent()->SendMessage(WM_KRSEARCH_PICK, (WPARAM)code, 0);
      edit->SetFocus();
      edit->SetTipShowState(0);
    }
    HideDropDown();
    return TRUE;
  }
  // A pick of a list already closed (the same key's later messages) does nothing more.
  if (GetOwnerEdit() && m_pRows && row >= 1 && row <= m_nRows && IsWindowVisible()) {
    const CKRDCM_struOptionMarketCode& r = m_pRows[row - 1];
    char code[sizeof r.szOptionCode + 1] = {}, name[sizeof r.szName + 1] = {};
    memcpy(code, r.szOptionCode, sizeof r.szOptionCode);
    memcpy(name, r.szName, sizeof r.szName);
    CKR_SmartSearchEdit* edit = GetOwnerEdit();
    HideDropDown();
    edit->SetFocus();
    edit->SetName(name);
    edit->SetMarketType(r.nMarket);
    edit->SetIsMsgChangeEdit(1);
    edit->SetWindowText(code);
    edit->SetIsMsgChangeEdit(0);
    edit->SetTipShowState(0);
    edit->SetSel(0, -1);
  }
  HideDropDown();
  return TRUE;
}

void CKR_DropDownWnd::OnLButtonDown(UINT, CPoint) {
  Default();
}

BOOL CKR_DropDownWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN) return CWnd::PreTranslateMessage(pMsg);
  // The price list's grid handles its own arrows and Enter.
  if (m_nKind == KR_SEARCH_PRICE && pMsg->wParam != VK_ESCAPE && pMsg->wParam != VK_BACK)
    return CWnd::PreTranslateMessage(pMsg);
  switch (pMsg->wParam) {
    case VK_UP:
    case VK_DOWN:
      m_grid.PreTranslateMessage(pMsg);
      if (IsWindowVisible()) {
        pMsg->message = 0;
        pMsg->wParam = 0;
        pMsg->lParam = 0;
        return TRUE;
      }
      break;
    case VK_RETURN:
      SendMessage(WM_KRDROP_PICK, (WPARAM)m_grid.GetRowHighLight());
      break;
    case VK_ESCAPE:
      if (m_pOwner) {
        m_pOwner->SetFocus();
        TellOwnerClosed();
        HideDropDown();
        return TRUE;
      }
      break;
    case VK_BACK:
      if (m_pOwner) {
        m_pOwner->SetFocus();
        m_pOwner->PreTranslateMessage(pMsg);
        return TRUE;
      }
      break;
  }
  return CWnd::PreTranslateMessage(pMsg);
}
