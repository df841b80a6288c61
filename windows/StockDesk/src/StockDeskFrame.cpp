// The stock trade window's frame and the library's stock account block. See KrStockDeskTrade.h.
#include <algorithm>
#include <cstring>

#include "KrLoginBatch.h"
#include "KrPath.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrShellFiles.h"
#include "KrStockDeskTrade.h"
#include "KrWindowHub.h"

namespace stockdesk {

// ---- the stock account block ---------------------------------------------------------------------------------

StockAccountBlock& AccountBlock() {
  // One block for the whole module, made on the first call. FillAccountBlock replaces its
  // contents, so pointers into its rows don't outlast a refresh.
  static StockAccountBlock block;
  return block;
}

// Gathers everything in a fresh block and moves it over the shared one at the end. If the account
// list can't be had, it returns false and the old block stays whole.
bool FillAccountBlock() {
  StockAccountBlock& b = AccountBlock();
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == -1) return false;
  StockAccountBlock fresh;
  // The old market handle is carried over in case the market query below fails; if that query
  // succeeds without a stock market, the handle becomes 0.
  fresh.market = b.market;
  for (int i = 0; i < count; ++i) {
    const CKRZIVeravServerAccountInfo& e = list[i];
    // Only the first stock server is taken, because the loop breaks after it.
    if (e.nKind != KRZIVERAV_STOCK) continue;
    fresh.server = e.nServerId;
    // Rows are packed bytes, 244 per login and 119 per holder below: two logins copy 488 bytes.
    // The copies are needed because the list is freed after the loop.
    if (e.pLoginRows && e.nLoginCount > 0) fresh.logins.assign(e.pLoginRows, e.pLoginRows + (size_t)e.nLoginCount * 244);
    if (e.pHolderRows && e.nHolderCount > 0)
      fresh.holders.assign(e.pHolderRows, e.pHolderRows + (size_t)e.nHolderCount * 119);
    if (e.pItems && e.nItemCount > 0) fresh.items.assign(e.pItems, e.pItems + e.nItemCount);
    break;
  }
  KR_ZIVeravFreeAccountInfo(list, count);
  CKRRADorivuServerAccountInfo* markets = nullptr;
  int n = 0;
  if (KR_RADorivuGetServerAccoutInfo(markets, n, 0) != -1 && markets) {
    fresh.market = 0;
    for (int i = 0; i < n; ++i)
      if (markets[i].nType == KRRADORIVU_STOCK) {
        fresh.market = markets[i].nHandle;
        break;
      }
  }
  delete[] markets;
  b = std::move(fresh);
  return true;
}

// Refills the block only when needed. It stays if its server is still listed as a stock server
// with at least one login and its market handle isn't stale.
void RefreshAccountBlock() {
  const StockAccountBlock& b = AccountBlock();
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  bool current = false;
  // A block that was released has server -1, so the query is skipped and the block is filled anew.
  if (b.server > 0 && KR_ZIVeravGetServerAccoutInfo(list, count, b.server) == 0)
    for (int i = 0; i < count; ++i)
      if (list[i].nServerId == b.server && list[i].nKind == KRZIVERAV_STOCK && list[i].nLoginCount > 0) current = true;
  KR_ZIVeravFreeAccountInfo(list, count);
  if (current && !KrHeldServerStale(b.market, &KR_RADorivuGetServerState)) return;
  FillAccountBlock();
}

void ReleaseAccountBlock() {
  StockAccountBlock& b = AccountBlock();
  b = StockAccountBlock();
  // With -1 in both handles, the "greater than 0" tests in this code fail, so the next refresh
  // fills the block again.
  b.server = -1;
  b.market = -1;
}

namespace {
// Null means the library's own login check is used.
StockLoginCheck g_loginCheck = nullptr;
}  // namespace

void SetStockLoginCheck(StockLoginCheck check) { g_loginCheck = check; }

int CheckStockAccountLogin() {
  const int passed = g_loginCheck ? g_loginCheck() : KR_CheckStockAccountLogin();
  // Only 1 counts as logged in and loads the account block; the check's own result is returned
  // even if that loading fails.
  if (passed == 1) FillAccountBlock();
  return passed;
}

// ---- the frame ----------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRDialog_StockTrade, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_StockTrade, CKR_DialogExt)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KR_STOCKDESK_CODE, OnBoxCode)
  ON_MESSAGE(WM_KR_STOCKDESK_TAKECODE, OnTakeCode)
  ON_MESSAGE(WM_KR_STOCKDESK_HOLDROW, OnHoldRow)
  ON_MESSAGE(WM_HELP, OnHelpMsg)
END_MESSAGE_MAP()

CKRDialog_StockTrade::CKRDialog_StockTrade() : CKR_DialogExt(KR_IDD_STOCKDESK_FRAME, nullptr), m_bLayoutReady(0) {
  // If no folder is found the ini path stays empty, which OnCreate takes as both settings unset.
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0 && !folder.IsEmpty()) {
    m_strConfigFolder = folder;
    m_strIniPath = KrPathJoin(std::string(folder.GetString()), "UserConfig.ini").c_str();
  }
}

CKRDialog_StockTrade::~CKRDialog_StockTrade() {}

BOOL CKRDialog_StockTrade::OnInitDialog() {
  // WM_CREATE comes before WM_INITDIALOG, so OnCreate has already made the children when the least
  // size is set.
  CKR_DialogExt::OnInitDialog();
  SetWindowText("股票交易");
  HoldLeastSize();
  return TRUE;
}

BOOL CKRDialog_StockTrade::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window, wherever the focus is.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

int CKRDialog_StockTrade::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  // A failure of the query window or the board leaves the frame open with its layout switched off,
  // while a failure of the box ends the creation with -1.
  if (!m_query.Create(nullptr, "查询", style, client, this, KR_IDC_STOCKDESK_QUERYWND)) return 0;
  if (!m_board.Create(nullptr, "行情报价", style, client, this, KR_IDC_STOCKDESK_BOARD)) return 0;
  // Without a configuration folder both keys count as unset; the box is made all the same.
  CKR_IniFile ini;
  const bool haveIni = !m_strIniPath.IsEmpty();
  if (haveIni) ini.SetPath(m_strIniPath);
  // reads-no-entry: the configuration file's board setting
  const int depth = haveIni ? std::atoi(ini.GetString("NormalTrade", "DepthBoard").GetString()) : 0;
  // The two settings work in opposite senses: a nonzero DepthBoard gives 5 levels and an unset one
  // 10, while a nonzero TradeBoard below turns the box's ten-level flag on.
  m_board.OnSetBSHandicapNum(depth != 0 ? 5 : 10);
  if (!m_box.Create(KR_IDD_STOCKDESK_BOX, this)) return -1;
  // reads-no-entry: the configuration file's board setting
  const int ten = haveIni ? std::atoi(ini.GetString("NormalTrade", "TradeBoard").GetString()) : 0;
  m_box.m_bTenLevel = ten != 0 ? 1 : 0;
  m_box.ShowWindow(SW_SHOW);
  // Set last, because position messages can come while the children are still being made, and
  // Layout must ignore them.
  m_bLayoutReady = 1;
  return 0;
}

void CKRDialog_StockTrade::Layout() {
  if (!m_bLayoutReady) return;
  CRect c;
  GetClientRect(&c);
  const krstockdesk::FrameLayout l = krstockdesk::FrameLayoutOf(c.left, c.top, c.right, c.bottom);
  if (m_query.m_hWnd) m_query.MoveWindow(l.query.x, l.query.y, l.query.width, l.query.height, TRUE);
  if (m_board.m_hWnd) m_board.MoveWindow(l.board.x, l.board.y, l.board.width, l.board.height, TRUE);
  // The box is raised above its siblings. The query window and the board have WS_CLIPSIBLINGS, so
  // they don't paint over it.
  if (m_box.m_hWnd) m_box.SetWindowPos(&CWnd::wndTop, l.box.x, l.box.y, l.box.width, l.box.height, SWP_SHOWWINDOW);
}

CSize CKRDialog_StockTrade::LeastClientSize() const {
  if (!m_bLayoutReady || !m_box.m_hWnd) return CSize(0, 0);
  // The layout at a client of no size: what stands left of the query window and how much each child is
  // short of the client's height.
  const krstockdesk::FrameLayout l = krstockdesk::FrameLayoutOf(0, 0, 0, 0);
  const int formHigh = std::max<int>(ChildrenExtent(m_box).cy, ChildrenExtent(m_board).cy);
  // At a client of no size the widths and heights come out as negative shortfalls. If the query
  // window's width were -300, the least width would be kQueryLeastWidth + 300; a box height of -40
  // would add 40 to the taller form.
  return CSize(kQueryLeastWidth - l.query.width, formHigh - l.box.height);
}

void CKRDialog_StockTrade::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  Layout();
}

// wParam may point to a NotifyPair and lParam to a code record. Both are copied, and either may be
// null: a null record counts as an empty code, a null pair as nobody to notify.
LRESULT CKRDialog_StockTrade::OnBoxCode(WPARAM wParam, LPARAM lParam) {
  CKRDCM_struStockMarketCode record;
  std::memset(&record, 0, sizeof record);
  if (lParam) std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
  NotifyPair pair = {nullptr, 0};
  if (wParam) pair = *reinterpret_cast<const NotifyPair*>(wParam);
  if (!m_board.m_hWnd) return 1;
  if (record.szCode[0] != 0) {
    // The account block is refreshed first so that the board has the current market handle before
    // it gets the code.
    RefreshAccountBlock();
    if (AccountBlock().market > 0) m_board.OnSetMarketID(AccountBlock().market);
    // The terminator is forced into the local copy, so a code filling the whole field loses its
    // last byte instead of running on.
    record.szCode[sizeof record.szCode - 1] = 0;
    m_board.SetStockCode(record.szCode, record.nMarket, pair.wnd, (UINT)pair.message, 0);
  } else {
    char empty[1] = {0};
    m_board.SetStockCode(empty, 0, pair.wnd, (UINT)pair.message, 0);
  }
  return 1;
}

LRESULT CKRDialog_StockTrade::OnTakeCode(WPARAM wParam, LPARAM) {
  const char* text = reinterpret_cast<const char*>(wParam);
  if (!text || !text[0]) return 0;
  // Takes at most six characters, so "600000.SH" becomes "600000". The copy is made before the
  // login check, which must give 1 for the box to take the code.
  const std::string code(text, strnlen(text, 6));
  if (CheckStockAccountLogin() == 1 && m_box.m_hWnd) m_box.SelectCode(code.c_str());
  return 0;
}

LRESULT CKRDialog_StockTrade::OnHoldRow(WPARAM wParam, LPARAM) {
  if (!wParam || !m_box.m_hWnd) return 1;
  const CKRStockAnsFun0302* row = reinterpret_cast<const CKRStockAnsFun0302*>(wParam);
  // The code is a fixed-width field that may have no terminator, so the length is bounded by the
  // field's size. Unlike OnTakeCode, no login check is made here.
  const std::string code(row->szSecCode, strnlen(row->szSecCode, sizeof row->szSecCode));
  m_box.SelectCode(code.c_str());
  return 1;
}

BOOL CKRDialog_StockTrade::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CBitmap strip;
  // The strip is in the module this code was linked into (the plug-in).
  HMODULE module = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&AccountBlock), &module);
  HBITMAP h = (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(KR_IDB_STOCKDESK_BACK), IMAGE_BITMAP, 0, 0,
                                    LR_DEFAULTCOLOR);
  if (!h) {
    pDC->FillSolidRect(&client, RGB(235, 235, 235));
    return TRUE;
  }
  // From here the CBitmap owns the handle and deletes it on return; the strip is loaded again at
  // each erase.
  strip.Attach(h);
  BITMAP bm = {};
  strip.GetBitmap(&bm);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&strip);
  // The width is always stretched, the height only when the client is at least as high as the
  // strip. With a strip of 900 rows, a client of 600 shows the top 600 unscaled, and one of 1000
  // stretches all 900.
  pDC->StretchBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, bm.bmWidth,
                  client.Height() < bm.bmHeight ? client.Height() : bm.bmHeight, SRCCOPY);
  // The old bitmap goes back first, because GDI can't delete a bitmap that is still selected into
  // a device context.
  mem.SelectObject(old);
  return TRUE;
}

}  // namespace stockdesk
