// The trend window: composition, layout, title, search, change button, hand-over and saved settings, and
// its market-data half (servers, lists, requests, answers, timers, and the watch on the servers held).
#include "KrMarketTrendWnd.h"

#include <cstring>
#include <string>

#include "KrEngineKitLayers.h"
#include "KrPath.h"
#include "KrPostedHeads.h"
#include "KrServerHeld.h"
#include "KrSymbolPicker.h"
#include "KrTrendWndCore.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "ToolBox.h"
#include "TrendScopeRes.h"

// __LINE__ expands where the macro is used, so the log entry points at the caller's own line. It
// takes a fixed text; messages that carry values call KR_ADD_ERROR_LOGF directly.
#define TREND_LOG(fn, text) KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, fn, __LINE__, text)

namespace {

// Record sizes as int, because the request header arrays and the byte counts of the caches are
// int. They must stay tied to the structs, since list rows are reached by casting the raw buffer
// to the struct type.
const int kOptionRow = (int)sizeof(CKRDCM_struOptionMarketCode);
const int kStockRow = (int)sizeof(CKRDCM_struStockMarketCode);
const int kBasicRow = (int)sizeof(KRMD_struOptionBasicInfo);

// The constructor of this static object runs while the module's statics are initialised, so the
// market calls are bound before a window is created. The order against statics in other source
// files is not fixed, so they must not count on the binding.
struct KitBinder {
  KitBinder() { KR_TrendScopeUseMarketCalls(nullptr); }
} g_kitBinder;

// A field may fill its whole room without a terminator, so the length is capped by room. Lengths
// are compared before the bytes, which keeps a prefix from matching: field "1000" does not equal
// "10001". The comparison is case sensitive.
bool SameText(const char* field, size_t room, const CString& s) {
  const size_t n = strnlen(field, room);
  return n == (size_t)s.GetLength() && std::memcmp(field, (LPCSTR)s, n) == 0;
}

// Uses the same cap as SameText, so a field without a terminator is read no further than its own
// size.
CString TextOf(const char* field, size_t room) { return CString(field, (int)strnlen(field, room)); }

// The data folder of the hub joined with MarketTrendWnd (created when missing); empty with a log line when
// the hub has none.
}  // namespace

// fn is the name of the calling method and goes into the log, so an entry shows which operation
// needed the folder. Callers test for an empty result.
CString KrTrendDataFolder(const char* fn) {
  CString folder;
  if (KR_OnGetDataFilePath(folder) != 0) {
    KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, fn, __LINE__, "获取数据存放目录失败!");
    return CString();
  }
  if (folder.IsEmpty()) {
    KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, fn, __LINE__, "获取数据存放目录为NULL");
    return CString();
  }
  // CreateDirectoryA makes one level at a time, so the hub's folder has to come before the
  // subfolder. The call fails when the folder already exists, which is the normal case, and the
  // results are not looked at; another failure shows up only when a file in it is used.
  CreateDirectoryA(folder, nullptr);
  std::string dir = KrPathJoin(std::string((LPCSTR)folder), "MarketTrendWnd");
  CreateDirectoryA(dir.c_str(), nullptr);
  return CString(dir.c_str());
}

// An empty folder gives an empty file path rather than a path relative to the current directory.
// SaveData and DeleteData take an empty path to mean there is no store.
CString KrTrendDataFile(const CString& folder, const char* name) {
  if (folder.IsEmpty()) return CString();
  return CString(KrPathJoin(std::string((LPCSTR)folder), name).c_str());
}

// With a table the caller decides the calls; with null the default is built up. The default starts
// from the unbound table, lets the market layer put its entries in, and is bound last, so the kit
// gets the filled table.
extern "C" void KR_TrendScopeUseMarketCalls(const KR_EngineCalls* calls) {
  if (calls) {
    KR_BindEngineKit(*calls);
    return;
  }
  KR_EngineCalls c = KR_UnboundEngineCalls();
  KR_SetMarketLayerCalls(c);
  KR_BindEngineKit(c);
}

IMPLEMENT_DYNCREATE(CKR_MarketTrendWnd, CWnd)

BEGIN_MESSAGE_MAP(CKR_MarketTrendWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_BN_CLICKED(KR_IDC_TREND_CHANGE, OnChangeButton)
ON_MESSAGE(WM_KR_TRENDSEARCH, OnSearchPick)
ON_MESSAGE(WM_KR_TRENDREFRESH, OnRefresh)
ON_MESSAGE(WM_KR_TABCLICK, OnPageChange)
ON_MESSAGE(WM_KR_SHOWTRADECODE, OnShowTradeCode)
ON_MESSAGE(WM_KR_TRENDREPARENT, OnReparent)
ON_MESSAGE(WM_KR_TRENDCLICK, OnChartClick)
ON_MESSAGE(WM_KR_SHOWCONTRACT, OnChartDblClick)
ON_MESSAGE(WM_KR_TRENDMARKET, OnMsgMarketCentre)
END_MESSAGE_MAP()

CKR_MarketTrendWnd::CKR_MarketTrendWnd() {
  // m_pBasic is allocated once and lives until the destructor, so the methods below use it without
  // a null check. An empty szTradeCode in it means that no option is loaded, which is why it has
  // to start zeroed.
  std::memset(&m_lastSnap, 0, sizeof m_lastSnap);
  m_pBasic = new KRMD_struOptionBasicInfo;
  std::memset(m_pBasic, 0, sizeof *m_pBasic);
  std::memset(&m_undKey, 0, sizeof m_undKey);
}

CKR_MarketTrendWnd::~CKR_MarketTrendWnd() {
  // The code row and the two tick keys are created at the first request and may still be null
  // here, which delete accepts. m_pServers is an array and needs delete[].
  for (Cache* c : {&m_optCodes, &m_stockCodes, &m_basics, &m_snap, &m_indicators, &m_minuteTicks, &m_allTicks,
                   &m_stockMinutes})
    c->Free();
  delete[] m_pServers;
  delete m_pBasic;
  delete m_pCodeRow;
  delete m_pMinuteKey;
  delete m_pAllKey;
}

// ---- creation, layout, painting -----------------------------------------------------------------

int CKR_MarketTrendWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  // Only a failure here cancels the window. If a child can't be created, the method returns 0
  // early and the window lives on without the later children and timers, so other methods test
  // m_hWnd before they use a child. SetMultiWndPara has to be called before creation, because the
  // layout, the order book and the saved settings depend on m_nIndex.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  PostMessage(WM_SETFOCUS, (WPARAM)m_hWnd, 0);
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_fontTitle.CreateFont(16, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "宋体");
  // Fills the rectangles that the button and the tabs are created with, so it has to come before
  // them.
  AutoSize();
  if (!m_btn.Create("换", WS_CHILD | BS_OWNERDRAW, m_rcBtn, this, KR_IDC_TREND_CHANGE)) return 0;
  m_btn.LoadImage();
  m_btn.ShowWindow(SW_SHOW);
  if (!m_tabOuter.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 1, m_rcChart, this, 20008))
    return 0;
  if (!m_page.Create(nullptr, "走势图", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tabOuter, 20009)) return 0;
  if (!m_tick.Create(nullptr, "Tick走势", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tabOuter, 20010)) return 0;
  if (!m_edit.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_NOHIDESEL, CRect(0, 0, 0, 0), this,
                     KR_IDC_TREND_EDIT))
    return 0;
  m_edit.OnCreate_Drop(3);
  // The limit holds for typed text, not for text set by the program. Eight characters are enough
  // for both kinds of code that OnSearchPick tells apart: 6 for a stock, more than 7 for an
  // option.
  m_edit.SendMessage(EM_LIMITTEXT, 8, 0);
  // The order fixes the page numbers used throughout: 0 is the tick page, 1 the minute page.
  // SwitchTickView, PageRequests, ReqOptionSnapShot and the saved nPage rely on it, so swapping
  // these two lines would also change the meaning of saved records.
  m_tabOuter.AddPage(&m_tick, "Tick");
  m_tabOuter.AddPage(&m_page, "分时");
  if (!m_tabRight.Create(WS_CHILD | WS_VISIBLE | 0x10, m_rcChart, this, 20011)) return 0;
  if (!m_book.CreateEx(0, nullptr, "盘口", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tabRight, 20012)) return 0;
  if (!m_ind.CreateEx(0, nullptr, "指标", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tabRight, 20013)) return 0;
  m_book.m_nWindowIndex = m_nIndex;
  m_tabRight.AddPage(&m_book, "盘口");
  m_tabRight.AddPage(&m_ind, "指标");
  // Restores the code, the kind of view and m_nActivePage, so it must run before the active page
  // is set and before data is requested.
  InitUIData();
  m_tabOuter.SetActivePage(m_nActivePage);
  m_tabOuter.Relayout();
  m_tabRight.SetActivePage(0);
  m_tabRight.Relayout();
  m_nDayStamp = TodayStamp();
  // The stock list is read before UpdateViewByStockID, which gives up on an empty list. m_nLoaded
  // stays 0 on the stock path, so the load timer still fetches the remaining lists and finishes
  // the job. Without an option server nothing is requested here and the timer tries again.
  if (GetMarketAccountInfo()) {
    if (m_nStockView) {
      GetStockSecurityCode();
      UpdateViewByStockID(m_strUnderlyingCode);
    } else {
      GetOptionInfo();
      m_edit.SetEditText(m_strContractCode, -1);
    }
  }
  // The load timer ticks twice a second until OnTimer kills it, the date is checked every 10
  // minutes (600000 ms), and the servers are watched once a second.
  SetTimer(KR_TREND_TIMER_LOAD, 500);
  SetTimer(KR_TREND_TIMER_DAY, 600000);
  SetTimer(KR_TREND_TIMER_SERVERS, 1000);
  return 0;
}

void CKR_MarketTrendWnd::OnDestroy() {
  // Only the single window (index -1) saves itself when it closes. This comes before the base
  // call, while the tab control still exists and can tell which page is active.
  if (m_nIndex == -1) SaveData();
  CWnd::OnDestroy();
}

void CKR_MarketTrendWnd::AutoSize() {
  // Only works out rectangles; moving the children is left to OnWindowPosChanged. For the single
  // window with a client width of 1000, s is 700: the chart spans 0 to 700, the right tabs 701 to
  // 1000, the edit 535 to 605 and the button 490 to 526. With another index the right part is 230
  // wide, so s is 770.
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  // In nine-screen mode the chart takes the whole client area. The title and right-hand rectangles
  // keep their former values; the title is not painted in this mode.
  if (m_nNineScreen) {
    m_rcChart = c;
    m_rcEdit.SetRect(c.right - 165, c.top + 2, c.right - 95, c.top + 25);
    m_rcBtn.SetRect(c.right - 210, c.top + 4, c.right - 174, c.top + 24);
    return;
  }
  const int s = c.right - (m_nIndex == -1 ? 300 : 230);
  m_rcChart.SetRect(c.left, c.top, s, c.bottom);
  m_rcTitle.SetRect(s, c.top, c.right - 10, 28);
  m_rcRight.SetRect(s + 1, 28, c.right, c.bottom);
  m_rcEdit.SetRect(s - 165, c.top + 2, s - 95, c.top + 25);
  m_rcBtn.SetRect(s - 210, c.top + 4, s - 174, c.top + 24);
}

void CKR_MarketTrendWnd::OnWindowPosChanged(WINDOWPOS* wp) {
  // The drop list is hidden first, because the edit it belongs to is about to move or disappear.
  HideDropWnd();
  AutoSize();
  if (m_tabRight.m_hWnd) m_tabRight.MoveWindow(&m_rcRight);
  if (!m_nNineScreen) {
    // The button and the edit lie inside the chart rectangle and are siblings of the outer tab, so
    // they are put on top of the z-order; otherwise the tab could cover them.
    if (m_btn.m_hWnd) m_btn.SetWindowPos(&wndTop, m_rcBtn.left, m_rcBtn.top, m_rcBtn.Width(), m_rcBtn.Height(), 0);
    if (m_edit.m_hWnd)
      m_edit.SetWindowPos(&wndTop, m_rcEdit.left, m_rcEdit.top, m_rcEdit.Width(), m_rcEdit.Height(), 0);
  }
  if (m_tabOuter.m_hWnd) m_tabOuter.MoveWindow(&m_rcChart);
  const int show = m_nNineScreen ? SW_HIDE : SW_SHOW;
  if (m_edit.m_hWnd) m_edit.ShowWindow(show);
  if (m_btn.m_hWnd) m_btn.ShowWindow(show);
  Invalidate(FALSE);
  CWnd::OnWindowPosChanged(wp);
}

// Reports the background as erased, because OnPaint fills the whole client area itself. Letting
// Windows erase first would cause flicker.
BOOL CKR_MarketTrendWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_MarketTrendWnd::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect c;
  GetClientRect(&c);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&c, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, RGB(126, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(m_rcChart.right, m_rcChart.top);
  dc.LineTo(m_rcChart.right, m_rcChart.bottom);
  // The old pen goes back before the local pen is destroyed, since GDI does not delete a pen that
  // is still selected into a device context.
  dc.SelectObject(old);
  if (!m_nNineScreen) DrawTitle(&dc);
}

void CKR_MarketTrendWnd::DrawTitle(CDC* pDC) {
  if (!pDC) return;
  // SaveDC and the RestoreDC at the end put back the font, colour and background mode, so the
  // caller's device context leaves unchanged.
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_fontTitle);
  pDC->SetTextColor(RGB(255, 255, 0));
  pDC->SetBkMode(TRANSPARENT);
  CRect r = m_rcTitle;
  if (m_nStockView) {
    CString t;
    // The name arrives later than the code, with the answer to request 1101. Until then the title
    // reads, for example, "--  510050".
    if (m_strUnderlyingName.IsEmpty())
      t.Format("--  %s", (LPCSTR)m_strUnderlyingCode);
    else
      t.Format("%s  %s", (LPCSTR)m_strUnderlyingName, (LPCSTR)m_strUnderlyingCode);
    pDC->DrawText(t, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    if (!m_strContractName.IsEmpty()) {
      // In the single window the name and the days left share one line, so the name goes to the
      // left and the days to the right. With other indexes the name is centred and no days are
      // drawn.
      if (m_nIndex == -1) {
        CRect l = r;
        l.left += 2;
        pDC->DrawText(m_strContractName, &l, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      } else {
        pDC->DrawText(m_strContractName, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
    if (m_nIndex == -1) {
      pDC->SetTextColor(RGB(255, 0, 0));
      // Zero also stands for "not known yet": CleanGraph sets it during a switch, and the text
      // stays away until CalTime has run for the new option.
      if (m_nDays > 0) {
        CString d;
        d.Format("剩余%d天", m_nDays);
        CRect rr = r;
        rr.right -= 2;
        pDC->DrawText(d, &rr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
    }
  }
  pDC->RestoreDC(saved);
}

// ---- exported operations ---------------------------------------------------------------------------

void CKR_MarketTrendWnd::SetMultiWndPara(int index, CString path) {
  // Call this before the window is created, since OnCreate reads both values. Index -1 marks the
  // single window, which replaces the path with its own file in InitUIData; other indexes need a
  // path here, or nothing is restored or saved.
  m_nIndex = index;
  m_strPath = path;
}

void CKR_MarketTrendWnd::SetIsNineScreen(int on) {
  m_nNineScreen = on;
  m_tabOuter.SetPageCoverMode(on);
  m_tabRight.SetPageCoverMode(on);
  m_page.m_chart.SetIsNineScreen(on);
  m_page.m_chartBD.SetIsNineScreen(on);
  if (m_page.m_chartBD.m_hWnd) m_page.m_chartBD.CalcLayout();
  // This only recomputes the rectangles. The children are moved and the edit and button hidden or
  // shown at the next WM_WINDOWPOSCHANGED, so the mode shows fully after the window has been
  // resized or moved.
  AutoSize();
}

void CKR_MarketTrendWnd::HideDropWnd() {
  if (m_edit.m_hWnd) m_edit.SetTipWndHide();
}

CString CKR_MarketTrendWnd::GetCurOptionID() {
  CString s;
  // Returns what stands in the edit, not m_strContractCode. That is the stock code in the stock
  // view, and may be a half-typed text.
  if (m_edit.m_hWnd) m_edit.GetWindowText(s);
  return s;
}

void CKR_MarketTrendWnd::SwitchTickView(int tick) {
  // The argument and the page number run opposite ways: tick 1 opens page 0, tick 0 opens page 1.
  // The message is posted, so OnPageChange tells the parent and requests data only after the
  // caller has returned.
  if (tick != 0 && tick != 1) return;
  const int page = tick ? 0 : 1;
  m_tabOuter.SetActivePage(page);
  PostMessage(WM_KR_TABCLICK, page, 0);
}

int CKR_MarketTrendWnd::GetActivePage() { return m_tabOuter.GetActiveIndex(); }

void CKR_MarketTrendWnd::EditShow(const CString& code, bool selectAll) {
  if (!m_edit.m_hWnd) return;
  m_edit.SetEditText(code, -1);
  if (selectAll) {
    // Selects the whole text, so that the next typed digit replaces the code instead of being
    // added to it.
    m_edit.SendMessage(EM_SETSEL, 0, -1);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
  }
}

LRESULT CKR_MarketTrendWnd::OnSearchPick(WPARAM wCode, LPARAM key) {
  // The text behind wCode is copied before anything else happens. m_strContractCode is set ahead
  // of the lookup because GetOptionExchangeType searches for that member. The length picks the
  // path: 6 characters are a stock, more than 7 an option whose market is given in key, and 7
  // match neither.
  CString text = wCode ? CString((const char*)wCode) : CString();
  m_strContractCode = text;
  if (text.GetLength() == 6) {
    if (UpdateViewByStockID(text)) {
      // UpdateViewByStockID requests per-minute data only. When the tick page is in front, its own
      // data has to be requested as well.
      if (m_tabOuter.GetActiveIndex() == 0) OnPageChange(0, 0);
      m_tabRight.SetActivePage(0);
      // The old name must not stand beside the new code. The title shows "--" until the 1101
      // answer brings the name.
      m_strUnderlyingName.Empty();
      if (m_edit.m_hWnd) {
        m_edit.SendMessage(EM_SETSEL, 0, -1);
        m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
      }
      return 1;
    }
    // The six digits are in no stock list, so the caret goes to the end and the user can type on
    // towards a longer option code.
    if (m_edit.m_hWnd) m_edit.SendMessage(EM_SETSEL, text.GetLength(), text.GetLength());
  }
  if (text.GetLength() > 7 && UpdateViewByOptionID((int)key)) {
    if (m_tabOuter.GetActiveIndex() == 1) OnPageChange(1, 0);
    m_tabRight.SetActivePage(0);
    if (m_edit.m_hWnd) {
      m_edit.SendMessage(EM_SETSEL, 0, -1);
      m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
    }
  }
  return 0;
}

int CKR_MarketTrendWnd::UpdateViewByOptionID(int key) {
  // This lookup fills m_strTradeCode and the name from m_strContractCode, so it has to run before
  // the basic information is fetched by trade code. The flags are reset next, because a flag left
  // at 1 would make PageRequests skip the new option's data.
  const int found = GetOptionExchangeType(key);
  m_nFirstAllTicks = 1;
  m_nAllTicksReq = 0;
  m_nMinuteTicksReq = 0;
  InvalidateRect(&m_rcTitle, FALSE);
  CleanGraph();
  if (!GetAssignedOptionBasicInfo(m_strTradeCode, m_pBasic)) return 0;
  ShowLoadedOption();
  EditShow(m_strContractCode, false);
  if (found) return 1;
  if (GetParent()) GetParent()->SendMessage(WM_KR_TRENDACTIVE, m_nIndex, (LPARAM)(LPCSTR)m_strContractCode);
  return 1;
}

// The steps every option switch shares once its basic information is at hand.
void CKR_MarketTrendWnd::ShowLoadedOption() {
  // Expects m_pBasic to hold the option named by m_strTradeCode. SetDisplayData empties the
  // charts, so it runs before the request; the other way round it could wipe data that has just
  // come in. The days are set here because CleanGraph zeroed them.
  SetDisplayData();
  m_nDays = CalTime(m_pBasic->nExpireDate);
  m_iUnit = m_pBasic->iContractUnit;
  m_book.m_iContractUnit = m_iUnit;
  m_book.m_nDays = m_nDays;
  ReqOptionSnapShot(m_strTradeCode);
}

int CKR_MarketTrendWnd::UpdateViewByStockID(CString code) {
  // Needs the stock list. With an empty list it returns 0 and changes nothing, so the caller has
  // to load the list first or try again later, as the load timer does.
  if (m_stockCodes.count <= 0 || code.IsEmpty()) return 0;
  // A code that is in no list leaves the shown underlying alone (the title keeps naming what is shown).
  const CKRDCM_struStockMarketCode* row = FindStockRow(code);
  if (!row) return 0;
  // Lets PageRequests ask again for the tick data of the new code. The code and the view flag are
  // set before the request below, because the answers are read and labelled by them.
  m_nStockMinutesReq = 0;
  m_strUnderlyingCode = code;
  m_nStockView = 1;
  // Creation may have stopped before some of these children existed, so the modes are switched
  // only when the whole set is there. ReqBDMarketTick with an option's information switches them
  // back.
  if (m_page.m_hWnd && m_page.m_chartBD.m_hWnd && m_page.m_tab.m_hWnd && m_book.m_hWnd && m_tabRight.m_hWnd) {
    m_page.m_chartBD.SetShowMode(1);
    m_page.m_tab.SetPageCoverMode(2);
    m_page.m_tab.SetActivePage(1);
    m_book.SetStockMode(1);
    m_tabRight.SetPageCoverMode(3);
  }
  InvalidateRect(&m_rcTitle, FALSE);
  m_book.ClearQuote();
  ReqBDMarketTick(code, row->nMarket);
  EditShow(code, false);
  HideDropWnd();
  return 1;
}

void CKR_MarketTrendWnd::OnChangeButton() {
  // The dialog template is a resource of this DLL. Without this switch of module state MFC would
  // look for it in the calling program.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKR_Com_VerifySelect dlg(KR_IDD_TREND_CHOOSER, this);
  const INT_PTR r = dlg.DoModal();
  // The parent is told as soon as the dialog closes, also after a cancel, hence before the result
  // is looked at.
  if (GetParent()) GetParent()->SendMessage(WM_KR_SETCONTRACTCODE, 0, 0);
  if (r != IDOK) return;
  if (dlg.m_strContractCode.IsEmpty() || dlg.m_strContractName.IsEmpty()) return;
  if (!m_strTradeCode.IsEmpty() && dlg.m_strContractCode == m_strTradeCode) return;
  m_strContractName = dlg.m_strContractName;
  m_strTradeCode = dlg.m_strContractCode;
  // A new option makes the earlier requests worthless: the flags go back to 0 so the data is asked
  // for again, and m_nFirstAllTicks makes the next tick read a full one. The stock view is left
  // before anything is drawn for the option.
  m_nFirstAllTicks = 1;
  m_nAllTicksReq = m_nMinuteTicksReq = m_nStockMinutesReq = 0;
  m_nStockView = 0;
  InvalidateRect(&m_rcTitle, FALSE);
  CleanGraph();
  if (GetAssignedOptionBasicInfo(m_strTradeCode, m_pBasic)) {
    ShowLoadedOption();
    EditShow(m_strContractCode, true);
  }
}

// Posts a registered copy of the texts to the ordinary trade window: they stay valid until it has handled
// the message, whatever this window shows by then.
void CKR_MarketTrendWnd::HandOver(UINT msg) {
  CObject* obj = nullptr;
  KR_GetWnd(-1, 40000, 40002, obj);
  // The hub hands back a plain CObject, so the run-time class is checked before the cast. A window
  // object whose handle does not exist is treated like no window.
  CWnd* wnd = obj && obj->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(obj) : nullptr;
  if (!wnd || !wnd->m_hWnd) return;
  // WM_KR_SETCONTRACTCODE needs just the trade code. Another message also carries the name and is
  // not posted while the name is empty.
  if (msg == WM_KR_SETCONTRACTCODE) {
    if (!m_strTradeCode.IsEmpty()) KR_PostTexts(wnd->m_hWnd, msg, m_strTradeCode, nullptr);
  } else if (!m_strTradeCode.IsEmpty() && !m_strContractName.IsEmpty()) {
    KR_PostTexts(wnd->m_hWnd, msg, m_strTradeCode, m_strContractName);
  }
}

LRESULT CKR_MarketTrendWnd::OnChartClick(WPARAM, LPARAM) {
  // A stock has no contract to hand over, so the click counts as handled. In the option view 0
  // tells the sender that the hub knows no trade window; HandOver looks the window up again for
  // itself.
  if (m_nStockView) return 1;
  CObject* obj = nullptr;
  KR_GetWnd(-1, 40000, 40002, obj);
  if (!obj) return 0;
  HandOver(WM_KR_SETCONTRACTCODE);
  return 1;
}

LRESULT CKR_MarketTrendWnd::OnChartDblClick(WPARAM, LPARAM) {
  if (!m_nStockView) HandOver(WM_KR_SHOWCONTRACT);
  return 1;
}

void CKR_MarketTrendWnd::OnLButtonDown(UINT nFlags, CPoint pt) {
  OnChartClick(0, 0);
  CWnd::OnLButtonDown(nFlags, pt);
}

void CKR_MarketTrendWnd::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  OnChartDblClick(0, 0);
  CWnd::OnLButtonDblClk(nFlags, pt);
}

BOOL CKR_MarketTrendWnd::PreTranslateMessage(MSG* pMsg) {
  // Up and down keys are passed to the tick window, found by the control ids given in OnCreate:
  // 20010 inside tab 20008. Changing an id there without changing it here would stop the zoom. The
  // key code travels in lParam, and the key still gets its normal handling below.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)) {
    for (HWND outer = ::GetWindow(m_hWnd, GW_CHILD); outer; outer = ::GetWindow(outer, GW_HWNDNEXT)) {
      if (::GetDlgCtrlID(outer) != 20008) continue;
      for (HWND c = ::GetWindow(outer, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgCtrlID(c) == 20010) ::SendMessageA(c, WM_KR_TICKZOOM, 0, pMsg->wParam);
    }
  }
  // A click goes to the child under the mouse, so this window's own handler would miss most of
  // them. Here clicks on descendants are seen too, and the parent learns which window became
  // active.
  if (pMsg->message == WM_LBUTTONDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    CWnd* parent = GetParent();
    if (parent) {
      CString text = GetCurOptionID();
      // The pointer refers to a local string, which is valid because SendMessage returns only
      // after the parent has handled it. A posted message would outlive the text.
      parent->SendMessage(WM_KR_TRENDACTIVE, m_nIndex, (LPARAM)(LPCSTR)text);
    }
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- saved settings ------------------------------------------------------------------------------------

void CKR_MarketTrendWnd::ApplySavedRecord(const KR_MarketTrendSaveData& r) {
  // The saved code itself tells which kind of view it belongs to. For an option it is the trade
  // code; the shorter contract code is not restored here but taken from the option list in
  // ReqOptionSnapShot.
  if (krtrend::IsStockCode(r.szCode)) {
    m_strUnderlyingCode = TextOf(r.szCode, sizeof r.szCode);
    m_nStockView = 1;
  } else {
    m_strContractName = TextOf(r.szName, sizeof r.szName);
    m_strTradeCode = TextOf(r.szCode, sizeof r.szCode);
  }
  // Values other than 0 end up as page 1, so a damaged record can't select a page that does not
  // exist.
  m_nActivePage = r.nPage == 0 ? 0 : 1;
}

void CKR_MarketTrendWnd::InitUIData() {
  KR_MarketTrendSaveData* recs = nullptr;
  int count = 0;
  CKR_DataSaveEx store;
  if (m_nIndex == -1) {
    CString folder = KrTrendDataFolder("CKR_MarketTrendWnd::InitUIData");
    // Returning here skips the delete[] at the end without a leak, since no records have been read
    // yet.
    if (folder.IsEmpty()) return;
    m_strPath = KrTrendDataFile(folder, "UIData.data");
    if (store.KR_GetMarketTrendUIData(recs, count, m_strPath, -1, 1) == 0 && recs && count > 0)
      ApplySavedRecord(recs[0]);
  } else if (!m_strPath.IsEmpty()) {
    // Indexes from 10 up are counted from 0 again and use another scan value: window 11 asks for
    // index 1 with 2, window 3 for index 3 with 9. A record is applied only if the index lies
    // below the count that came back.
    const int index = m_nIndex < 10 ? m_nIndex : m_nIndex - 10;
    const int scan = m_nIndex < 10 ? 9 : 2;
    if (store.KR_GetMarketTrendUIData(recs, count, m_strPath, index, scan) == 0 && recs && index < count)
      ApplySavedRecord(recs[0]);
  }
  // The record array belongs to this method after the call. It may still be null, which delete[]
  // accepts.
  delete[] recs;
}

void CKR_MarketTrendWnd::SaveData() {
  if (m_strPath.IsEmpty()) return;
  // The tab knows the page in front. If the tab was never created, the page restored from the
  // settings is written back unchanged.
  const int page = m_tabOuter.m_hWnd ? m_tabOuter.GetActiveIndex() : m_nActivePage;
  KR_MarketTrendSaveData r =
      m_nStockView ? krtrend::TrendSaveRecord((LPCSTR)m_strUnderlyingName, (LPCSTR)m_strUnderlyingCode, page)
                   : krtrend::TrendSaveRecord((LPCSTR)m_strContractName, (LPCSTR)m_strTradeCode, page);
  CKR_DataSaveEx store;
  store.KR_SetMarketTrendUIData(&r, 1, m_strPath, m_nIndex == -1 ? 0 : 1);
}

// ---- pages, option by trade code, re-parenting ------------------------------------------------------------

LRESULT CKR_MarketTrendWnd::OnPageChange(WPARAM page, LPARAM) {
  // Stored first, because ReqOptionSnapShot picks the tick request by m_nActivePage at the next
  // option switch. The result says whether PageRequests had something to ask for.
  m_nActivePage = (int)page;
  CWnd* parent = GetParent();
  if (parent) {
    CString text = GetCurOptionID();
    parent->SendMessage(WM_KR_TRENDACTIVE, m_nIndex, (LPARAM)(LPCSTR)text);
  }
  return PageRequests((int)page);
}

LRESULT CKR_MarketTrendWnd::OnShowTradeCode(WPARAM wCode, LPARAM) {
  const char* code = (const char*)wCode;
  if (!code || !*code) {
    TREND_LOG("CKR_MarketTrendWnd::OnShowTradeCode", "激活走势传递参数交易代码为空");
    return 0;
  }
  if (m_strTradeCode == code) return 0;
  // The message can arrive before the load timer has fetched the lists, so missing ones are read
  // on the spot.
  if (m_basics.count <= 0) GetOptionBasicListInfo();
  if (m_optCodes.count <= 0) GetOptionSecurityCode();
  CString tradeCode(code);
  // The lookup clears its output even when it finds nothing. Reading into a local leaves m_pBasic,
  // and with it the option on screen, untouched when the code is unknown.
  KRMD_struOptionBasicInfo info;
  if (!GetAssignedOptionBasicInfo(tradeCode, &info)) {
    KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, "CKR_MarketTrendWnd::OnShowTradeCode", __LINE__,
                      "激活走势传递参数交易代码无法在期权基本信息中找到对应信息[%s]", code);
    return 0;
  }
  std::memcpy(m_pBasic, &info, sizeof info);
  m_strContractName = TextOf(info.szContractName, sizeof info.szContractName);
  m_strTradeCode = tradeCode;
  m_nFirstAllTicks = 1;
  m_nAllTicksReq = m_nMinuteTicksReq = m_nStockMinutesReq = 0;
  InvalidateRect(&m_rcTitle, FALSE);
  CleanGraph();
  // Marks the view as unfinished until the steps below are done; RenewServers leaves the servers
  // alone while it is 0.
  m_nLoaded = 0;
  if (m_nOptionHandle == -1 || m_basics.count <= 0 || m_optCodes.count <= 0) return 0;
  SetDisplayData();
  ReqOptionSnapShot(m_strTradeCode);
  EditShow(m_strContractCode, true);
  // CleanGraph set the days to 0 above, so they are worked out again here and passed on to the
  // order book.
  m_nDays = CalTime(m_pBasic->nExpireDate);
  m_iUnit = m_pBasic->iContractUnit;
  m_book.m_iContractUnit = m_iUnit;
  m_book.m_nDays = m_nDays;
  m_nLoaded = 1;
  return 1;
}

LRESULT CKR_MarketTrendWnd::OnReparent(WPARAM, LPARAM host) {
  // lParam is a pointer to a window handle, not the handle itself. A null pointer or a dead window
  // is refused before anything changes.
  HWND* ph = (HWND*)host;
  if (!ph || !::IsWindow(*ph)) return 0;
  ::SetParent(m_hWnd, *ph);
  ModifyStyle(WS_BORDER, 0);
  CRect rc;
  ::GetClientRect(*ph, &rc);
  // Leaves the top 50 pixels of the host free. The MoveWindow that follows also triggers
  // OnWindowPosChanged, which lays out the children for the new size.
  rc.top += 50;
  MoveWindow(&rc);
  return 1;
}

// ---- market data ------------------------------------------------------------------------------------------

void CKR_MarketTrendWnd::GetTime(long& date, long& time) { KR_GetTimeInfo(date, time); }

int CKR_MarketTrendWnd::TodayStamp() {
  long date = 0, time = 0;
  GetTime(date, time);
  return (int)date;
}

int CKR_MarketTrendWnd::CalTime(int date) { return krtrend::DaysTo(date, TodayStamp()); }

int CKR_MarketTrendWnd::GetMarketAccountInfo() {
  // The old server array and handles are dropped first, so after a failed lookup -1 consistently
  // stands for "no server". The return value speaks for the option server only: the stock handle
  // may still be -1, and the stock requests check it themselves. If several servers have the same
  // type, the last one in the array is used.
  delete[] m_pServers;
  m_pServers = nullptr;
  m_nServers = 0;
  m_nOptionHandle = m_nStockHandle = -1;
  if (KR_Kit().RADorivuGetServerAccoutInfo(m_pServers, m_nServers, 0) != 0 || !m_pServers || m_nServers <= 0)
    return 0;
  for (int i = 0; i < m_nServers; ++i) {
    if (m_pServers[i].nType == KRRADORIVU_OPTION) m_nOptionHandle = m_pServers[i].nHandle;
    if (m_pServers[i].nType == KRRADORIVU_STOCK) m_nStockHandle = m_pServers[i].nHandle;
  }
  return m_nOptionHandle != -1 ? 1 : 0;
}

void CKR_MarketTrendWnd::RenewServers() {
  // Until loaded the load timer looks the servers up; afterwards only an ended server is looked up again.
  if (!m_nLoaded) return;
  if (!KrMarketServersStale(m_nOptionHandle, m_nStockHandle, KR_Kit().RADorivuGetServerState,
                            KrMarketLookUp::kEndedOrNone))
    return;
  // The result may be ignored: if no server is found the handles are -1, and the load timer
  // repeats the lookup until it succeeds.
  GetMarketAccountInfo();
  // The lists and the view are read again from the servers found (the load timer's path, as at creation).
  m_optCodes.Free();
  // Emptied lists are the signal for the load timer, which reads a list only when its count is 0.
  // Keeping them would leave rows from the ended server in use.
  m_basics.Free();
  m_stockCodes.Free();
  m_nLoaded = 0;
  m_nAllTicksReq = m_nMinuteTicksReq = m_nStockMinutesReq = 0;
  SetTimer(KR_TREND_TIMER_LOAD, 500);
}

bool CKR_MarketTrendWnd::ReadInto(Cache& c, int handle, int kind, int recSize, void* key, int selection) {
  // Reads rows into a cache, with the buffer it already holds offered again by size. On failure
  // the cache is freed, so callers find a count of 0 and no stale rows, and a local cache needs no
  // further clean-up.
  if (KR_Kit().RADorivuGetMaintianData(handle, kind, c.rows, c.count, c.bytes, (char*)key, key ? 1 : 0,
                                       selection) != 0 ||
      !c.rows || c.count <= 0) {
    c.Free();
    return false;
  }
  // Raises the noted size to what the rows need at least: 3 rows of 100 bytes with a noted size of
  // 0 give 300. A larger size stays.
  if (c.count * recSize > c.bytes) c.bytes = c.count * recSize;
  return true;
}

static int LoadList(int handle, int kind, char*& rows, int& count, int& bytes, int recSize) {
  // Drops the old list before reading, even when there is no server, so row pointers obtained
  // earlier from FindOptionRow or FindStockRow are invalid after a reload. Unlike ReadInto it
  // reads without a key and starts from an empty buffer.
  delete[] rows;
  rows = nullptr;
  count = 0;
  bytes = 0;
  if (handle == -1) return 0;
  if (KR_Kit().RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, 0) != 0 || !rows || count <= 0) {
    delete[] rows;
    rows = nullptr;
    count = 0;
    return 0;
  }
  bytes = count * recSize;
  return 1;
}

int CKR_MarketTrendWnd::GetOptionSecurityCode() {
  // The three loaders differ in server, request number and row size. These belong together with
  // the struct that the rows are later cast to, so change them as a set.
  return LoadList(m_nOptionHandle, 1012, m_optCodes.rows, m_optCodes.count, m_optCodes.bytes, kOptionRow);
}
int CKR_MarketTrendWnd::GetStockSecurityCode() {
  return LoadList(m_nStockHandle, 1010, m_stockCodes.rows, m_stockCodes.count, m_stockCodes.bytes, kStockRow);
}
int CKR_MarketTrendWnd::GetOptionBasicListInfo() {
  return LoadList(m_nOptionHandle, 1032, m_basics.rows, m_basics.count, m_basics.bytes, kBasicRow);
}

int CKR_MarketTrendWnd::GetAssignedOptionBasicInfo(const CString& tradeCode, KRMD_struOptionBasicInfo* out) {
  // Clears the output before searching, so a failed lookup into m_pBasic also unloads the present
  // option. Pass a local copy where the old one has to survive.
  if (out) std::memset(out, 0, sizeof *out);
  if (tradeCode.IsEmpty() || !out || m_basics.count <= 0) return 0;
  const KRMD_struOptionBasicInfo* rows = (const KRMD_struOptionBasicInfo*)m_basics.rows;
  for (int i = 0; i < m_basics.count; ++i)
    if (SameText(rows[i].szTradeCode, sizeof rows[i].szTradeCode, tradeCode)) {
      std::memcpy(out, &rows[i], sizeof *out);
      return 1;
    }
  return 0;
}

int CKR_MarketTrendWnd::GetOptionExchangeType(int key) {
  // Searches by the contract code and returns whether a row was found, not a market type. Code and
  // market must both match, so the same code under another market is passed over. On success the
  // trade code and the name are replaced; otherwise they stay as they were.
  if (m_strContractCode.IsEmpty() || m_optCodes.count <= 0) return 0;
  const CKRDCM_struOptionMarketCode* rows = (const CKRDCM_struOptionMarketCode*)m_optCodes.rows;
  for (int i = 0; i < m_optCodes.count; ++i) {
    if (rows[i].nMarket != key || !SameText(rows[i].szOptionCode, sizeof rows[i].szOptionCode, m_strContractCode))
      continue;
    m_strTradeCode = TextOf(rows[i].szTradeCode, sizeof rows[i].szTradeCode);
    m_strContractName = TextOf(rows[i].szName, sizeof rows[i].szName);
    return 1;
  }
  return 0;
}

const CKRDCM_struOptionMarketCode* CKR_MarketTrendWnd::FindOptionRow(const CString& tradeCode) const {
  // The returned pointer leads into the cached list and is valid only until that list is read
  // again or freed. An empty list gives null because the loop does not run.
  const CKRDCM_struOptionMarketCode* rows = (const CKRDCM_struOptionMarketCode*)m_optCodes.rows;
  for (int i = 0; i < m_optCodes.count; ++i)
    if (SameText(rows[i].szTradeCode, sizeof rows[i].szTradeCode, tradeCode)) return &rows[i];
  return nullptr;
}

const CKRDCM_struStockMarketCode* CKR_MarketTrendWnd::FindStockRow(const CString& code) const {
  const CKRDCM_struStockMarketCode* rows = (const CKRDCM_struStockMarketCode*)m_stockCodes.rows;
  for (int i = 0; i < m_stockCodes.count; ++i)
    if (SameText(rows[i].szCode, sizeof rows[i].szCode, code)) return &rows[i];
  return nullptr;
}

void CKR_MarketTrendWnd::GetOptionInfo() {
  m_nLoaded = 0;
  m_nAllTicksReq = m_nMinuteTicksReq = m_nStockMinutesReq = 0;
  // The lists are read before the trade code is tested, so that a search can work later even if no
  // option is chosen yet.
  if (!GetOptionSecurityCode() || !GetOptionBasicListInfo() || m_strTradeCode.IsEmpty()) return;
  if (!GetAssignedOptionBasicInfo(m_strTradeCode, m_pBasic)) {
    // The list no longer knows the remembered option, so it is forgotten; otherwise the title
    // would go on naming something that can't be shown.
    m_strTradeCode.Empty();
    m_strContractName.Empty();
    InvalidateRect(&m_rcTitle, FALSE);
    return;
  }
  ShowLoadedOption();
  m_nLoaded = 1;
}

static int SendOne(CKR_MarketTrendWnd* w, int handle, int kind, int size, void* body) {
  // Describes a body of one group with one record of the given size; the other four slots stay 0
  // to match the null bodies. Answers come back to this window as WM_KR_TRENDMARKET and end in
  // OnMsgMarketCentre.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {size, 0, 0, 0, 0};
  return w->SendMarketRequest(handle, w->m_hWnd, kind, counts, 5, sizes, 5, 1, (char*)body, nullptr, nullptr,
                              nullptr, nullptr, 0, nullptr, WM_KR_TRENDMARKET);
}

void CKR_MarketTrendWnd::ReqOptionSnapShot(const CString& tradeCode) {
  // Asking for an option leaves the stock view, even if the code turns out to be empty or unknown.
  m_nStockView = 0;
  if (tradeCode.IsEmpty()) return;
  // These keys are members rather than locals because OnMsgMarketCentre and GetOptionIndicator
  // read the answers with the same keys after this method has returned.
  if (!m_pCodeRow) m_pCodeRow = new CKRDCM_struOptionMarketCode;
  if (!m_pMinuteKey) m_pMinuteKey = new KR_struOptionTickQuery;
  if (!m_pAllKey) m_pAllKey = new KR_struOptionTickQuery;
  std::memset(m_pCodeRow, 0, sizeof *m_pCodeRow);
  std::memset(m_pMinuteKey, 0, sizeof *m_pMinuteKey);
  std::memset(m_pAllKey, 0, sizeof *m_pAllKey);
  const CKRDCM_struOptionMarketCode* row = FindOptionRow(tradeCode);
  if (!row) return;
  *m_pCodeRow = *row;
  SendOne(this, m_nOptionHandle, 1104, kOptionRow, m_pCodeRow);
  *m_pMinuteKey = krtrend::OptionTickKey(*row, 0, krtrend::kTickPerMinute);
  // The one place that derives the contract code from the list row. Callers that show it in the
  // edit therefore do so after this method.
  m_strContractCode = TextOf(row->szOptionCode, sizeof row->szOptionCode);
  *m_pAllKey = krtrend::OptionTickKey(*row, 0, krtrend::kTickEvery);
  // Only the ticks of the page in front are requested; the other page asks through PageRequests
  // when it is opened. A flag is set only if sending worked, so a failed request is repeated at
  // the next page change.
  if (m_nActivePage == 1) {
    if (SendOne(this, m_nOptionHandle, 1203, (int)sizeof *m_pMinuteKey, m_pMinuteKey) >= 0) m_nMinuteTicksReq = 1;
  } else if (m_nActivePage == 0) {
    if (SendOne(this, m_nOptionHandle, 1203, (int)sizeof *m_pAllKey, m_pAllKey) >= 0) m_nAllTicksReq = 1;
  }
  // The underlying is requested together with the option because its price decides the option's
  // moneyness. The indicators come last, since GetOptionIndicator can't build its block before a
  // snapshot is held.
  ReqBDMarketTick(m_pBasic, row->nMarket);
  SendOne(this, m_nOptionHandle, 1105, kOptionRow, m_pCodeRow);
}

int CKR_MarketTrendWnd::PageRequests(int page) {
  if (page == 0 && m_nStockView) {
    // The flag keeps repeated page changes from sending the same request again.
    // UpdateViewByStockID clears it when the code changes.
    if (m_strUnderlyingCode.IsEmpty() || m_nStockMinutesReq || m_stockCodes.count <= 0) return 0;
    const CKRDCM_struStockMarketCode* row = FindStockRow(m_strUnderlyingCode);
    if (!row) return 0;
    char text[33] = {};
    std::memcpy(text, row->szName, sizeof row->szName);
    // m_undKey is shared by the per-minute and the every-tick requests for the underlying.
    // Whichever was sent last is the key that an answer to 1200 is read with.
    m_undKey = krtrend::UnderlyingKey(m_strUnderlyingCode, text, row->nMarket, krtrend::kTickEvery);
    if (SendOne(this, m_nStockHandle, 1200, (int)sizeof m_undKey, &m_undKey) >= 0) m_nStockMinutesReq = 1;
    m_tick.SetTradeCode(m_strUnderlyingCode);
    return 1;
  }
  if (m_strTradeCode.IsEmpty() || m_optCodes.count <= 0) return 0;
  if (page == 0) {
    if (m_nAllTicksReq) return 0;
    const CKRDCM_struOptionMarketCode* row = FindOptionRow(m_strTradeCode);
    if (!row) return 0;
    // The keys don't exist if this page is opened before ReqOptionSnapShot has run, so they are
    // created here too.
    if (!m_pAllKey) m_pAllKey = new KR_struOptionTickQuery;
    *m_pAllKey = krtrend::OptionTickKey(*row, 0, krtrend::kTickEvery);
    // The key has just been built anew, so the next answer must be read in full rather than from
    // the last tick held.
    m_nFirstAllTicks = 1;
    if (SendOne(this, m_nOptionHandle, 1203, (int)sizeof *m_pAllKey, m_pAllKey) >= 0) m_nAllTicksReq = 1;
    return 1;
  }
  if (page == 1) {
    if (m_nMinuteTicksReq) return 0;
    const CKRDCM_struOptionMarketCode* row = FindOptionRow(m_strTradeCode);
    if (!row) return 0;
    if (!m_pMinuteKey) m_pMinuteKey = new KR_struOptionTickQuery;
    *m_pMinuteKey = krtrend::OptionTickKey(*row, 0, krtrend::kTickPerMinute);
    if (SendOne(this, m_nOptionHandle, 1203, (int)sizeof *m_pMinuteKey, m_pMinuteKey) >= 0) m_nMinuteTicksReq = 1;
    return 1;
  }
  return 0;
}

void CKR_MarketTrendWnd::ReqBDMarketTick(KRMD_struOptionBasicInfo* info, int key) {
  // Without a stock server the option is still shown, only without its underlying's data.
  if (!info || m_nStockHandle == -1) return;
  if (m_page.m_hWnd && m_page.m_chartBD.m_hWnd && m_page.m_tab.m_hWnd && m_book.m_hWnd && m_tabRight.m_hWnd) {
    // UpdateViewByStockID may have left these children in their stock setting; this brings them in
    // line with the current view.
    const int m = m_nStockView;
    m_page.m_chartBD.SetShowMode(m);
    m_page.m_tab.SetPageCoverMode(m);
    m_page.m_tab.SetActivePage(0);
    m_book.SetStockMode(m);
    m_tabRight.SetPageCoverMode(m);
  }
  // The zero-filled buffers keep the copied text terminated. They must stay larger than the struct
  // fields, because memcpy copies the whole field whatever its size.
  char code[9] = {}, text[17] = {};
  std::memcpy(code, info->szUnderlyingCode, sizeof info->szUnderlyingCode);
  std::memcpy(text, info->szUnderlyingName, sizeof info->szUnderlyingName);
  const int flag = krtrend::StockMarketFlag(key);
  CKRDCM_struStockMarketCode stock = krtrend::StockKey(code, text, flag);
  SendOne(this, m_nStockHandle, 1101, kStockRow, &stock);
  m_undKey = krtrend::UnderlyingKey(code, text, flag, krtrend::kTickPerMinute);
  SendOne(this, m_nStockHandle, 1200, (int)sizeof m_undKey, &m_undKey);
}

void CKR_MarketTrendWnd::ReqBDMarketTick(CString code, int market) {
  if (code.IsEmpty() || m_nStockHandle == -1) return;
  const int flag = krtrend::StockMarketFlag(market);
  // This overload has only a code, so the name stays empty. The title gets it from the 1101
  // answer.
  CKRDCM_struStockMarketCode stock = krtrend::StockKey(code, "", flag);
  SendOne(this, m_nStockHandle, 1101, kStockRow, &stock);
  m_undKey = krtrend::UnderlyingKey(code, "", flag, krtrend::kTickPerMinute);
  if (m_tick.m_hWnd && !m_strUnderlyingCode.IsEmpty()) m_tick.SetTradeCode(m_strUnderlyingCode);
  SendOne(this, m_nStockHandle, 1200, (int)sizeof m_undKey, &m_undKey);
}

int CKR_MarketTrendWnd::SendMarketRequest(int handle, HWND notify, int kind, int* counts, int countsN, int* sizes,
                                          int sizesN, int groups, char* body1, char* body2, char* body3,
                                          char* body4, char* body5, int headByte, int*, int answerMessage) {
  // A missing server is reported as -1 without a log entry, as this is normal until the servers
  // have been found. Callers treat negative results as not sent.
  if (handle == -1) return -1;
  long date = 0, time = 0;
  GetTime(date, time);
  __KR_ReqHead_Normal head = KrMarketHead(kind, counts, countsN, sizes, sizesN, groups, (char)(headByte & 0xFF),
                                                 answerMessage, HandleToLong(notify), (int)date, (int)time);
  const int r = KR_Kit().RADorivuSendReqData(handle, (char*)&head, body1, body2, body3, body4, body5);
  if (r < 0) {
    const char* fn = "CKR_MarketTrendWnd::SendMarketRequest";
    if (kind == 1104)
      KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, fn, __LINE__, "发送期权行情快照请求失败!");
    else if (kind == 1203)
      KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, fn, __LINE__, "发送走势图或TICK请求失败!");
    else if (kind == 1105)
      KR_ADD_ERROR_LOGF(40002, 6, fn, __LINE__, "发送期权指标数据请求失败!");
  }
  return r;
}

LRESULT CKR_MarketTrendWnd::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  // The message carries only a header, which is copied so the handler works on its own. The rows
  // are then fetched from the engine by the kept keys, according to nFunNo.
  std::memcpy(&head, (const void*)wHead, sizeof head);
  if (head.nResult != 0) {
    // One extra zero byte ends the text even when szResult is filled completely. An answer that
    // failed without a text is dropped without a log entry.
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0])
      KR_ADD_ERROR_LOGF(KR_TREND_LOG_MODULE, 6, "CKR_MarketTrendWnd::OnMsgMarketCentre", __LINE__, "请求失败[%s]",
                        text);
    return 0;
  }
  const bool haveBasic = m_pBasic->szTradeCode[0] != 0;
  switch (head.nFunNo) {
    case 1101: {
      if (!haveBasic && !m_nStockView) return 0;
      CKRDCM_struStockMarketCode key;
      // The request's own record was a local, so the key is built again. The stock view takes the
      // code on screen, the option view the underlying named in m_pBasic.
      if (m_nStockView) {
        key = krtrend::StockKey(m_strUnderlyingCode, "", 0);
      } else {
        char code[9] = {}, text[17] = {};
        std::memcpy(code, m_pBasic->szUnderlyingCode, sizeof m_pBasic->szUnderlyingCode);
        std::memcpy(text, m_pBasic->szUnderlyingName, sizeof m_pBasic->szUnderlyingName);
        key = krtrend::StockKey(code, text, 0);
      }
      Cache tmp;
      // s points into tmp, so it may be used only up to tmp.Free() below. A failed read has
      // already freed tmp, which makes the early return fine.
      if (!ReadInto(tmp, m_nStockHandle, 1101, (int)sizeof(CKRDCM_struStockMarketData), &key, 0)) return 0;
      const CKRDCM_struStockMarketData* s = (const CKRDCM_struStockMarketData*)tmp.rows;
      m_strUnderlyingName = TextOf(s->szName, sizeof s->szName);
      InvalidateRect(&m_rcTitle, FALSE);
      m_page.m_chartBD.SetBDSnapShot(tmp.rows);
      // Before the first trade the last price is 0 and the previous close stands in: last 0 and
      // close 31000 give 31000. If both are 0 the price counts as unknown.
      if (!m_nStockView) {
        // The option's moneyness follows its underlying's price.
        m_nUnderlyingLast = (uint32_t)(s->nLastPrice > 0 ? s->nLastPrice : s->nPreClose > 0 ? s->nPreClose : 0);
        // The price is kept together with the code it belongs to, so UnderlyingLastOfBasic can
        // refuse it after a switch to another underlying. The moneyness is corrected only if an
        // indicator block is already on display; otherwise GetOptionIndicator works it out later.
        m_strPricedUnderlying = TextOf(m_pBasic->szUnderlyingCode, sizeof m_pBasic->szUnderlyingCode);
        if (m_ind.m_hWnd && m_ind.m_block.szCode[0]) {
          m_ind.m_block.nMoneyness =
              krtrend::Moneyness(m_pBasic->cCallOrPut, m_pBasic->nExercisePrice, UnderlyingLastOfBasic());
          m_ind.Invalidate(FALSE);
        }
      }
      if (m_nStockView && m_book.m_hWnd && m_tick.m_hWnd) {
        m_book.SetStockQuote(s, tmp.count);
        m_tick.SetPrePrice(s->nPreClose, s->nDecimals);
      }
      tmp.Free();
      return 1;
    }
    case 1104: {
      if (!m_pCodeRow) return 0;
      if (!ReadInto(m_snap, m_nOptionHandle, 1104, (int)sizeof(KRMD_struOptionSnapshot), m_pCodeRow, 0)) return 0;
      if (m_book.m_hWnd) {
        const KRMD_struOptionSnapshot* s = (const KRMD_struOptionSnapshot*)m_snap.rows;
        m_book.SetOptionQuote(s, m_snap.count);
        if (s->nExchange == 7 && haveBasic) {
          m_book.m_cSuspended = m_pBasic->arrcStatus[0];
          m_book.m_nSecondTable = 1;
        }
      }
      return 1;
    }
    case 1105: {
      if (KR_Kit().RADorivuGetAnsData(m_nOptionHandle, (char*)&head, 0, m_indicators.rows, m_indicators.count) != 0)
        return 0;
      return GetOptionIndicator();
    }
    case 1200: {
      // The same answer number serves two selections: per-minute rows for the underlying's chart
      // in both views, and every tick for the tick page in the stock view only.
      if (haveBasic || m_nStockView) {
        Cache tmp;
        if (ReadInto(tmp, m_nStockHandle, 1200, (int)sizeof(KRMD_struStockMinute), &m_undKey, krtrend::kTickPerMinute))
          m_page.m_chartBD.SetBDTrendData(tmp.rows, tmp.count);
        tmp.Free();
      }
      if (m_nStockView) {
        if (ReadInto(m_stockMinutes, m_nStockHandle, 1200, (int)sizeof(KRMD_struStockMinute), &m_undKey,
                     krtrend::kTickEvery) &&
            m_tick.m_hWnd)
          m_tick.SetMinuteData(m_stockMinutes.rows, m_stockMinutes.count);
      }
      return 1;
    }
    case 1203: {
      // Both kinds of tick request are answered as 1203, and this handler does not tell them
      // apart. It therefore reads each kind that has been requested, guided by the flags.
      if (m_pMinuteKey && m_nMinuteTicksReq) {
        if (ReadInto(m_minuteTicks, m_nOptionHandle, 1203, (int)sizeof(CKRMD_struOptionTickData), m_pMinuteKey,
                     krtrend::kTickPerMinute)) {
          CKRMD_struOptionTickData* t = (CKRMD_struOptionTickData*)m_minuteTicks.rows;
          m_page.m_chart.SetTrendChartData(t, m_minuteTicks.count);
          m_page.m_chartBD.SetTrendChartData(t, m_minuteTicks.count);
        }
      }
      if (m_pAllKey && m_nAllTicksReq && !m_nStockView) {
        // After the first full read, later ones start at the time of the last tick held. The time
        // is copied into the key before ReadInto touches the buffer that last points to. An option
        // switch sets m_nFirstAllTicks, so the previous option's time is not carried over.
        if (!m_nFirstAllTicks && m_allTicks.count > 0) {
          const CKRMD_struOptionTickData* last = (const CKRMD_struOptionTickData*)m_allTicks.rows + m_allTicks.count - 1;
          m_pAllKey->nReserved = 0;
          m_pAllKey->nFromTime = last->nTime;
        }
        if (ReadInto(m_allTicks, m_nOptionHandle, 1203, (int)sizeof(CKRMD_struOptionTickData), m_pAllKey,
                     krtrend::kTickEvery)) {
          m_nFirstAllTicks = 0;
          m_tick.SetTickData((CKRMD_struOptionTickData*)m_allTicks.rows, m_allTicks.count);
        }
      }
      return 1;
    }
    default:
      return 0;
  }
}

uint32_t CKR_MarketTrendWnd::UnderlyingLastOfBasic() const {
  const CString code = TextOf(m_pBasic->szUnderlyingCode, sizeof m_pBasic->szUnderlyingCode);
  // Returns 0 when the remembered price belongs to something else: priced for 510050 while the
  // loaded option follows 510300 gives 0, not a wrong price.
  return !code.IsEmpty() && code == m_strPricedUnderlying ? m_nUnderlyingLast : 0;
}

int CKR_MarketTrendWnd::GetOptionIndicator() {
  // The block combines the indicators with the basic information and the snapshot, so all three
  // are needed. If the snapshot is not there yet, this answer shows nothing.
  if (!m_pCodeRow || !m_pBasic->szTradeCode[0] || m_snap.count <= 0) return 0;
  if (!ReadInto(m_indicators, m_nOptionHandle, 1105, (int)sizeof(KRMD_struOptionIndicator), m_pCodeRow, 0)) return 0;
  const KR_IndicatorBlock b = krtrend::IndicatorBlock((const KRMD_struOptionIndicator*)m_indicators.rows,
                                                      m_indicators.count, *m_pBasic,
                                                      *(const KRMD_struOptionSnapshot*)m_snap.rows, UnderlyingLastOfBasic());
  if (m_ind.m_hWnd) {
    m_ind.m_block = b;
    m_ind.Invalidate(FALSE);
  }
  return 1;
}

void CKR_MarketTrendWnd::SetDisplayData() {
  // The basic information must belong to the current trade code. Otherwise the limits and
  // reference price of one option would appear under the name of another.
  if (!m_pBasic->szTradeCode[0] || !SameText(m_pBasic->szTradeCode, sizeof m_pBasic->szTradeCode, m_strTradeCode))
    return;
  const KRMD_struOptionBasicInfo& b = *m_pBasic;
  if (m_book.m_hWnd) {
    m_book.m_nUpperLimit = b.nHighLimitPrice;
    m_book.m_nLowerLimit = b.nLowLimitPrice;
    m_book.m_iRefOpenInterest = b.iPreOpenInterest;
  }
  // The snapshot is optional here; null tells OptionPrecision to manage with the basic information
  // alone.
  m_nPrecision = krtrend::OptionPrecision(
      b, m_snap.count > 0 ? (const KRMD_struOptionSnapshot*)m_snap.rows : nullptr);
  if (m_page.m_hWnd) {
    m_page.m_chart.SetOptionPrice(b.nRefPrice, b.iPreOpenInterest, m_nPrecision, b.iContractUnit);
    if (!m_strTradeCode.IsEmpty()) m_page.m_chart.SetOptionTradeCode(m_strTradeCode);
    m_page.m_chart.CleanGraph();
    m_page.m_chartBD.SetOptionPrice(b.nRefPrice, b.iPreOpenInterest, m_nPrecision, b.iContractUnit);
    if (!m_strTradeCode.IsEmpty()) m_page.m_chartBD.SetOptionTradeCode(m_strTradeCode);
    m_page.m_chartBD.CleanGraph();
  }
  if (m_tick.m_hWnd) {
    m_tick.SetPrePrice(b.nRefPrice, m_nPrecision);
    m_tick.Invalidate(FALSE);
    if (!m_strTradeCode.IsEmpty()) m_tick.SetTradeCode(m_strTradeCode);
    m_tick.CleanData();
  }
}

void CKR_MarketTrendWnd::CleanGraph() {
  // Resets the days, the order book and the indicators, but not the charts in spite of the name.
  // Those are emptied by SetDisplayData or OnRefresh.
  m_nDays = 0;
  if (m_hWnd) Invalidate(FALSE);
  if (m_book.m_hWnd) m_book.ClearQuote();
  if (m_ind.m_hWnd) m_ind.ClearData();
}

LRESULT CKR_MarketTrendWnd::OnRefresh(WPARAM, LPARAM) {
  // Frees the cached rows and empties the charts without sending a request; answers that arrive
  // later fill them again.
  m_minuteTicks.Free();
  m_allTicks.Free();
  m_stockMinutes.Free();
  if (m_page.m_hWnd) {
    m_page.m_chart.CleanGraph();
    m_page.m_chartBD.CleanGraph();
  }
  if (m_tick.m_hWnd) m_tick.CleanData();
  return 1;
}

void CKR_MarketTrendWnd::OnTimer(UINT_PTR id) {
  // A hidden window loads nothing, but its timer keeps running, so loading starts at the first
  // tick after it is shown.
  if (id == KR_TREND_TIMER_LOAD && IsWindowVisible()) {
    // With both servers known, only lists that are still empty are read, so one failed read does
    // not cause the others to be repeated. Otherwise the servers are looked up again.
    if (m_nOptionHandle != -1 && m_nStockHandle != -1) {
      if (m_optCodes.count <= 0) GetOptionSecurityCode();
      if (m_basics.count <= 0) GetOptionBasicListInfo();
      if (m_stockCodes.count <= 0) GetStockSecurityCode();
    } else if (GetMarketAccountInfo()) {
      GetOptionInfo();
      if (m_nLoaded) EditShow(m_strContractCode, false);  // as at creation: the edit names what is shown
    }
    // Loading counts as finished only when all three lists hold rows; until then the timer goes
    // on. m_nLoaded keeps a view that is already on screen from being set up twice.
    if (m_nOptionHandle != -1 && m_optCodes.count > 0 && m_basics.count > 0 && m_stockCodes.count > 0) {
      if (!m_nLoaded) {
        if (m_nStockView) {
          if (!m_strUnderlyingCode.IsEmpty()) UpdateViewByStockID(m_strUnderlyingCode);
          m_nLoaded = 1;
        } else if (m_strTradeCode.IsEmpty() || !GetAssignedOptionBasicInfo(m_strTradeCode, m_pBasic)) {
          // No option can be shown, so there is nothing left to wait for. The lists stay in place
          // for a search or a choice by the user.
          KillTimer(KR_TREND_TIMER_LOAD);
          return;
        } else {
          SetDisplayData();
          m_nMinuteTicksReq = m_nAllTicksReq = 0;
          ReqOptionSnapShot(m_strTradeCode);
          EditShow(m_strContractCode, false);
          m_nLoaded = 1;
        }
      }
      KillTimer(KR_TREND_TIMER_LOAD);
    }
  } else if (id == KR_TREND_TIMER_SERVERS && IsWindowVisible()) {
    RenewServers();
  } else if (id == KR_TREND_TIMER_DAY && IsWindowVisible()) {
    const int today = TodayStamp();
    // A new date changes the days left and may change the lists and reference prices, so the
    // option data is read afresh. The change is noticed up to 10 minutes late, or later if the
    // window was hidden.
    if (today != m_nDayStamp) {
      m_nDayStamp = today;
      SetTimer(KR_TREND_TIMER_LOAD, 500);
      m_nLoaded = 0;
      m_nAllTicksReq = m_nMinuteTicksReq = 0;
      GetOptionInfo();
    }
  }
  CWnd::OnTimer(id);
}

// ---- exports no window of the system calls ------------------------------------------------------------

void CKR_MarketTrendWnd::SetOptionSnapShot(const KRMD_struOptionSnapshot* snapshot) {
  if (!snapshot) return;
  // Keeps a copy, so the caller may free its snapshot. DrawEntrustSell and DrawEntrustBuy draw
  // from this copy, not from the m_snap cache that the 1104 answers fill.
  std::memcpy(&m_lastSnap, snapshot, sizeof m_lastSnap);
  if (m_page.m_hWnd && m_pBasic->szTradeCode[0])
    m_page.m_chart.SetOptionPrice(m_pBasic->nRefPrice, m_pBasic->iPreOpenInterest, m_lastSnap.nPrecision,
                                  m_pBasic->iContractUnit);
  if (m_book.m_hWnd) m_book.SetOptionQuote(&m_lastSnap, 1);
  if (m_hWnd) InvalidateRect(&m_rcTitle, FALSE);
}

namespace {
// Five price levels with their labels, one row per level, top to bottom.
void DrawLevels(CDC* pDC, const CRect& area, const char* const labels[5], const uint32_t prices[5],
                const int64_t volumes[5], int precision) {
  if (!pDC || area.IsRectEmpty()) return;
  // Whole-pixel division: an area 103 high gives rows of 20 and leaves 3 pixels free at the
  // bottom.
  const int h = area.Height() / 5;
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < 5; ++i) {
    CRect row(area.left, area.top + i * h, area.right, area.top + (i + 1) * h);
    pDC->SetTextColor(RGB(192, 192, 192));
    pDC->DrawText(labels[i], &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Prices are whole numbers in units of 1/10000: 12345 with precision 4 is drawn as 1.2345. A
    // price of 0 means the level is empty and shows as "-".
    CString price = prices[i] ? CString(krtrend::Fixed(prices[i] / 10000.0, precision).c_str()) : CString("-");
    CString volume;
    volume.Format("%lld", (long long)volumes[i]);
    pDC->SetTextColor(RGB(255, 255, 0));
    pDC->DrawText(price, &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->DrawText(volumes[i] ? volume : CString("-"), &row, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}
}  // namespace

void CKR_MarketTrendWnd::DrawEntrustSell(CDC* pDC, const CRect& area) {
  static const char* const labels[5] = {"卖⑤", "卖④", "卖③", "卖②", "卖①"};
  uint32_t p[5];
  int64_t v[5];
  for (int i = 0; i < 5; ++i) {
    // Level 1 is stored first but drawn at the bottom, so the order is reversed: the top row takes
    // element 4, the bottom row element 0. The labels above are already in drawing order.
    p[i] = m_lastSnap.arrnSide2Price[4 - i];
    v[i] = m_lastSnap.arriSide2Volume[4 - i];
  }
  // A snapshot without a precision falls back to the one that SetDisplayData worked out for the
  // option.
  DrawLevels(pDC, area, labels, p, v, m_lastSnap.nPrecision > 0 ? m_lastSnap.nPrecision : m_nPrecision);
}

void CKR_MarketTrendWnd::DrawEntrustBuy(CDC* pDC, const CRect& area) {
  static const char* const labels[5] = {"买①", "买②", "买③", "买④", "买⑤"};
  uint32_t p[5];
  int64_t v[5];
  for (int i = 0; i < 5; ++i) {
    // No reversal here: level 1 belongs in the top row, so that it comes next to sell level 1 when
    // this area is placed below the other.
    p[i] = m_lastSnap.arrnSide1Price[i];
    v[i] = m_lastSnap.arriSide1Volume[i];
  }
  DrawLevels(pDC, area, labels, p, v, m_lastSnap.nPrecision > 0 ? m_lastSnap.nPrecision : m_nPrecision);
}

void CKR_MarketTrendWnd::DrawIndecator(CDC* pDC, const CRect& area) {
  if (!pDC || area.IsRectEmpty() || !m_ind.m_hWnd) return;
  // Draws from the block held by the indicator page, so the values are the ones GetOptionIndicator
  // stored there last. The height divisor and the loop limit of 6 must follow the number of rows
  // in the table below.
  const KR_IndicatorBlock& b = m_ind.m_block;
  const struct {
    const char* label;
    double value;
  } rows[] = {{"Delta", b.dDelta}, {"Gamma", b.dGamma}, {"Theta", b.dTheta}, {"Vega", b.dVega},
              {"隐含波动率", b.dImpliedVol}, {"理论价值", b.dTheoretical}};
  const int h = area.Height() / 6;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 0));
  for (int i = 0; i < 6; ++i) {
    CRect row(area.left, area.top + i * h, area.right, area.top + (i + 1) * h);
    pDC->DrawText(rows[i].label, &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    pDC->DrawText(krtrend::Fixed(rows[i].value, 4).c_str(), &row, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CKR_MarketTrendWnd::DrawOptionState(CDC* pDC, const CRect& area) {
  if (!pDC || area.IsRectEmpty() || !m_book.m_hWnd) return;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  CRect r = area;
  pDC->DrawText(m_book.StateText(), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

int CKR_MarketTrendWnd::DeleteData() {
  // Returns -1 when there is no store, otherwise the result of the store. The record is built from
  // the names and codes shown now, as in SaveData, but with page 0.
  if (m_strPath.IsEmpty()) return -1;
  KR_MarketTrendSaveData* r = new KR_MarketTrendSaveData[1];
  r[0] = m_nStockView ? krtrend::TrendSaveRecord((LPCSTR)m_strUnderlyingName, (LPCSTR)m_strUnderlyingCode, 0)
                      : krtrend::TrendSaveRecord((LPCSTR)m_strContractName, (LPCSTR)m_strTradeCode, 0);
  int count = 0;
  CKR_DataSaveEx store;
  const int result = store.KR_DelMarketTrendUIData(r, count, m_strPath);
  delete[] r;
  return result;
}
