// The plug-in window "交易查询".
#include "CallTradeQuery.h"

#include "KrWindowKeys.h"
#include "LogSink.h"
#include "QueryDeckRes.h"

namespace {
int g_open = 0;  // plug-in windows open; the window thread's alone
}  // namespace

IMPLEMENT_DYNCREATE(CKRDialog_CallTradeQuery, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallTradeQuery, CKR_DialogExt)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKRDialog_CallTradeQuery::CKRDialog_CallTradeQuery()
    : CKR_DialogExt(IDD_KR_CALLTRADEQUERY, nullptr), m_bCounted(false) {}

// A window that OnCreate turned away still has m_bCounted false, so destroying it leaves the count
// of the open ones alone.
CKRDialog_CallTradeQuery::~CKRDialog_CallTradeQuery() {
  if (m_bCounted && g_open > 0) --g_open;
}

int CKRDialog_CallTradeQuery::OpenCount() { return g_open; }

// The limit is checked before the base class creates anything. With the default of 4, a fifth
// window finds g_open at 4, tells the user and returns -1, which makes the window creation fail.
int CKRDialog_CallTradeQuery::OnCreate(LPCREATESTRUCTA cs) {
  const int limit = CKRQueryDeck::ReadSystemKey("MultiQue", 4);
  if (g_open >= limit) {
    CString text;
    text.Format("查询激活超出最大个数,%d", g_open);
    KR_AddLogInfo(50001, 5, "%s", (LPCSTR)text);
    // A CWnd without a handle, so the box is not owned by the window whose creation is being
    // refused.
    CWnd none;
    none.MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION);
    return -1;
  }
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  // Counted only once the base creation has succeeded; m_bCounted makes the destructor take back
  // exactly this one.
  ++g_open;
  m_bCounted = true;
  return 0;
}

BOOL CKRDialog_CallTradeQuery::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  PostMessage(WM_SETFOCUS);
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect client;
  GetClientRect(&client);
  if (!m_deck.Create(nullptr, "交易查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this,
                     kDeckId))
    return FALSE;
  // Half of the space left over on each axis centres the window: a full-screen width of 1920 and a
  // client width of 1000 give x = 460.
  const int cx = ::GetSystemMetrics(SM_CXFULLSCREEN), cy = ::GetSystemMetrics(SM_CYFULLSCREEN);
  SetWindowPos(nullptr, (cx - client.Width()) / 2, (cy - client.Height()) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CKRDialog_CallTradeQuery::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallTradeQuery::PlaceDeck() {
  // Size and position messages can arrive before OnInitDialog has created the deck.
  if (!m_deck.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_deck.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKRDialog_CallTradeQuery::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  PlaceDeck();
}

void CKRDialog_CallTradeQuery::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlaceDeck();
}

void CKRDialog_CallTradeQuery::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  CKR_DialogExt::OnGetMinMaxInfo(pInfo);
  // Set after the base call, so these minimums replace whatever it left there.
  pInfo->ptMinTrackSize.x = kMinWidth;
  pInfo->ptMinTrackSize.y = kMinHeight;
}

LRESULT CKRDialog_CallTradeQuery::OnWndInit(WPARAM, LPARAM) { return 0; }
