// The self-help strategy builder window. See KrSelfHelpStrategy.h.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ComboHeldServers.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrPath.h"
#include "KrOrderBoxRules.h"
#include "KrQuoteStore.h"
#include "KrSelfHelpStrategy.h"
#include "KrTBoardMarket.h"
#include "KrAccountStore.h"
#include "KrComboShowSetDlg.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LayoutStore.h"
#include "LogSink.h"
#include "KrErrorLog.h"
#include "KrQueryKitLayers.h"

namespace {
const COLORREF kWindowColour = RGB(188, 186, 187);
const COLORREF kBandColour = RGB(239, 239, 239);
// The red and green of the nearest-strike marks. HighlightNearestStrikes paints the strike above
// the price in kDown and the one below it in kUp, so the names don't tell the side of the price a
// row lies on.
const COLORREF kUp = RGB(167, 10, 10);
const COLORREF kDown = RGB(50, 133, 13);
// Control ids that OnCtlColor paints as plain black text on the window colour. A label that is
// neither listed here nor handled there by its own id keeps the base class's brush.
const int kTemplateLabels[] = {7002, 7003, 7005, 7006, 7007, 7009, 7011, 7013, 7014};

// Frees an array made with new[] and clears the pointer, so a second call does nothing and a null
// test such as the one in OnTimer sees the list as unread. The row count is a separate member,
// which the caller must reset itself.
template <class T>
void FreeRows(T*& p) {
  delete[] p;
  p = nullptr;
}

// Turns GBK text (code page 936) into UTF-16 for the image paths and the GDI+ title. The limit of
// 127 counts the terminator, so up to 126 characters fit. The zeroed last element still ends the
// buffer when a longer text makes the conversion fail.
std::wstring WideOf(const char* gbk) {
  wchar_t buf[128] = {};
  ::MultiByteToWideChar(936, 0, gbk, -1, buf, 127);
  return buf;
}

// LocalStamp fills date and time together; the time is dropped here because the days to expiry are
// counted from the date alone.
int TodayLocal() {
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  return date;
}
}  // namespace

IMPLEMENT_DYNCREATE(CKR_SelfHelpStrategy, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_SelfHelpStrategy, CKR_DialogExt)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_WM_NCHITTEST()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_HELPINFO()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_CLOSE, OnBnClickedClose)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_MIN, OnBnClickedMin)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_TOP, OnBnClickedButtonTop)
ON_CBN_SELCHANGE(CKR_SelfHelpStrategy::IDC_UNDERLYING, OnSelchangeUnderlying)
ON_CBN_SELCHANGE(CKR_SelfHelpStrategy::IDC_MONTH, OnSelchangeMonth)
ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)
ON_MESSAGE(WM_KR_RELOADOPTIONS, OnMsgReloadOptions)
ON_MESSAGE(WM_KR_BOARDSHOWSET, OnMsgShowSet)
ON_MESSAGE(WM_KR_SORTSTRIKE, OnMsgSortStrike)
ON_MESSAGE(WM_KR_BARCOLUMN, OnMsgBarColumn)
ON_MESSAGE(WM_KR_MARKETUPDATED, OnMsgReloadMarket)
ON_CONTROL_RANGE(BN_CLICKED, 7038, 7045, OnKindButton)
ON_CONTROL_RANGE(BN_CLICKED, 7094, 7096, OnKindButton)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_RESET, OnBnClickedButtonReset)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_OTHER, OnBnClickedButtonAddContract)
ON_NOTIFY(UDN_DELTAPOS, CKR_SelfHelpStrategy::IDC_COPIES_SPIN, OnDeltaposCopies)
ON_MESSAGE(WM_KR_LEGCELL, OnMsgLegCellClick)
ON_MESSAGE(WM_USER + 367, OnMsgLegNothing)
ON_MESSAGE(WM_KR_SIDEARROW, OnMsgLegSide)
ON_MESSAGE(WM_KR_PRICEMODEARROW, OnMsgLegPriceMode)
ON_MESSAGE(WM_KR_DELETELEG, OnMsgLegDelete)
ON_MESSAGE(WM_KR_QUANTITYSPIN, OnMsgLegQtySpin)
ON_MESSAGE(WM_KR_LEGQUANTITYEDIT, OnMsgLegQtyEdit)
ON_MESSAGE(WM_KR_PRICESPIN, OnMsgLegPriceSpin)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_ORDER, OnBnClickedButtonOrder)
ON_BN_CLICKED(CKR_SelfHelpStrategy::IDC_MONITOR, OnBnClickedButtonMonitor)
ON_MESSAGE(WM_KR_ORDERLEG, OnMsgLegOrder)
ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
ON_MESSAGE(KR_COMBO_MONITOR_TRIGGER, OnMsgMonitorTrigger)
ON_WM_CLOSE()
ON_COMMAND(IDOK, OnKeyEnd)
ON_COMMAND(IDCANCEL, OnKeyEnd)
END_MESSAGE_MAP()

CKR_SelfHelpStrategy::CKR_SelfHelpStrategy(CWnd* pParent) : CKR_DialogExt(IDD, pParent) {
  // Both request items go out as raw bytes, so they start zeroed. m_bHasUnderlyingItems tells
  // whether SelectMonth has filled them, and the request and answer code tests it before use.
  std::memset(&m_quoteItem, 0, sizeof m_quoteItem);
  std::memset(&m_tickItem, 0, sizeof m_tickItem);
}

CKR_SelfHelpStrategy::~CKR_SelfHelpStrategy() {
  // The title image is loaded in OnInitDialog; when that never ran, its pointer must still be null
  // for the delete below to do nothing.
  FreeAll();
  delete m_pTitleImage;
}

void CKR_SelfHelpStrategy::FreeAll() {
  // The map goes first because its record pointers lead into m_pBasics, which is freed next.
  m_index.clear();
  FreeRows(m_pBasics);
  FreeRows(m_pOptionCodes);
  FreeRows(m_pStockCodes);
  FreeRows(m_pQuote);
  FreeRows(m_pPrices);
  FreeRows(m_pFigures);
  FreeRows(m_pTicks);
  m_nBasics = m_nOptionCodes = m_nStockCodes = 0;
  // The "held" counts describe the same arrays as the row counts and are handed to ReadMaintained
  // with them, so they must return to zero whenever the arrays are freed.
  m_nQuote = m_nQuoteHeld = m_nPrices = m_nPricesHeld = m_nFigures = m_nFiguresHeld = m_nTicks = m_nTicksHeld = 0;
}

void CKR_SelfHelpStrategy::LogFailure(const char* function, int line, const char* text) {
  KR_AddErrorLog(kModule, 6, function, line, text);
}

void CKR_SelfHelpStrategy::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNDERLYING, m_cbUnderlying);
  DDX_Control(pDX, IDC_MONTH, m_cbMonth);
  // Slot k belongs to the button id kKindButtonOrder[k]. OnInitDialog and LayoutControls walk the
  // same index, so image, kind and place stay with the right button.
  for (int k = 0; k < krbuilder::kKindButtonCount; ++k)
    DDX_Control(pDX, krbuilder::kKindButtonOrder[k], m_kindButtons[k]);
  // Later code addresses these buttons by number: 0 reset, 1 other contract, 2 monitor, 3 order. A
  // change of order here must be carried into OnInitDialog, ResetStrategy and LayoutControls.
  const int rowIds[4] = {IDC_RESET, IDC_OTHER, IDC_MONITOR, IDC_ORDER};
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, rowIds[i], m_rowButtons[i]);
  // Fixed slots again: 0 close, 1 minimise, 2 pin. OnBnClickedButtonTop swaps the image of slot 2.
  const int captionIds[3] = {IDC_CLOSE, IDC_MIN, IDC_TOP};
  for (int i = 0; i < 3; ++i) DDX_Control(pDX, captionIds[i], m_captionButtons[i]);
  DDX_Control(pDX, IDC_COPIES, m_copies);
}

// ---- creation ------------------------------------------------------------------------------------------------

int CKR_SelfHelpStrategy::OnCreate(LPCREATESTRUCTA cs) {
  // Runs before the dialog template's controls exist, so only the window's own brushes, fonts and
  // child windows are made here; the template's controls wait for OnInitDialog. A return of -1
  // makes the creation of the whole window fail.
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  if (!m_brWindow.CreateSolidBrush(kWindowColour) || !m_brBand.CreateSolidBrush(kBandColour)) return -1;
  if (!m_fontSong15.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体") ||
      !m_fontArial16.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial") ||
      !m_fontArial15U.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"))
    return -1;
  if (!m_explain.Create(this)) return -1;
  m_explain.HideExplain();
  // A placeholder size. LayoutControls gives the board, leg grid, tabs and both charts their real
  // places.
  const CRect none(0, 0, 10, 10);
  if (!m_board.Create(none, this, IDC_BOARD)) return -1;
  if (!m_legs.Create(none, this, IDC_LEGS)) return -1;
  if (!m_tabs.Create(none, this, IDC_TABS)) return -1;
  // The four views are children of the tab control, not of this window, so LayoutControls moves
  // the tabs and doesn't place the views itself.
  if (!m_cancels.CreateView(&m_tabs, none, IDC_CANCELS) || !m_orders.CreateView(&m_tabs, none, IDC_ORDERS) ||
      !m_fills.CreateView(&m_tabs, none, IDC_FILLS) || !m_positions.CreateView(&m_tabs, none, IDC_POSITIONS))
    return -1;
  for (CWnd* v : {static_cast<CWnd*>(&m_cancels), static_cast<CWnd*>(&m_orders), static_cast<CWnd*>(&m_fills),
                  static_cast<CWnd*>(&m_positions)})
    v->ModifyStyle(0, WS_VISIBLE | WS_CLIPCHILDREN);
  if (!m_trend.Create(nullptr, "走势图", WS_CHILD | WS_VISIBLE, none, this, IDC_TREND)) return -1;
  if (!m_payoff.Create(nullptr, "损益图", WS_CHILD | WS_VISIBLE, none, this, IDC_PAYOFF)) return -1;
  m_tabs.AddPage(&m_cancels, "可撤单");
  m_tabs.AddPage(&m_orders, "委托");
  m_tabs.AddPage(&m_fills, "成交");
  m_tabs.AddPage(&m_positions, "持仓");
  m_tabs.SetActivePage(0);
  // Each menu entry is tied to a message of this window's map: the first reaches OnMsgShowSet, the
  // second OnMsgReloadOptions.
  m_board.AddMenuItem("显示设置", WM_KR_BOARDSHOWSET);
  m_board.AddMenuItem("刷新", WM_KR_RELOADOPTIONS);
  return 0;
}

BOOL CKR_SelfHelpStrategy::OnInitDialog() {
  // 1. Base, styles and title.
  CKR_DialogExt::OnInitDialog();
  // The system caption is removed because the window has its own close, minimise and pin buttons.
  // WS_CLIPCHILDREN keeps OnPaint from drawing over the child windows.
  ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  SetWindowText("自助策略");
  // 2. Under a parent: the whole screen width, the height less the parent's and the taskbar's.
  if (CWnd* parent = GetParent()) {
    // Stays 0 when no taskbar is found, so the height is then reduced by the parent's alone.
    int tray = 0;
    if (HWND t = ::FindWindowA("shell_traywnd", nullptr)) {
      RECT r;
      if (::GetWindowRect(t, &r)) tray = r.bottom - r.top;
    }
    CRect pr;
    parent->GetWindowRect(&pr);
    // With a screen 1080 high, a parent of 60 and a taskbar of 40, the window becomes 980 high.
    // The lower bound of 1 keeps the height positive when the parent and taskbar together fill the
    // screen.
    SetWindowPos(nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                 std::max(1, ::GetSystemMetrics(SM_CYSCREEN) - pr.Height() - tray), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // 3. Focus, the copies box and its label.
  PostMessage(WM_SETFOCUS, 0, 0);
  if (CWnd* label = GetDlgItem(IDC_COPIES_LABEL)) label->SetFont(&m_fontSong15);
  m_copies.SetFont(&m_fontArial16);
  // Three characters at most, so the largest number of copies that can be typed is 999.
  m_copies.SetLimitText(3);
  m_copies.SetWindowText("1");
  // 4. Images: caption buttons, kind buttons with their kinds and the panel, the button row.
  m_captionButtons[0].LoadImageFile(L".\\config\\icon\\CaptionClose.png");
  m_captionButtons[1].LoadImageFile(L".\\config\\icon\\CaptionMin.png");
  m_captionButtons[2].LoadImageFile(L".\\config\\icon\\CaptionTop.png");
  m_bPinned = false;
  for (int k = 0; k < krbuilder::kKindButtonCount; ++k) {
    const krbuilder::StrategyKind* kind = krbuilder::FindStrategyKindByButton(krbuilder::kKindButtonOrder[k]);
    // A button id without a known kind is left without image, caption and kind code; the other
    // buttons still load.
    if (!kind) continue;
    const std::wstring path = L".\\config\\icon\\" + WideOf(kind->image);
    // The kind code stored in the button is what the selection loops compare with m_nKind, here
    // and in ResetStrategy.
    m_kindButtons[k].m_nKind = kind->code;
    m_kindButtons[k].m_pExplain = &m_explain;
    m_kindButtons[k].m_strCaption = kind->name;
    m_kindButtons[k].LoadImageFile(path.c_str());
  }
  const char* captions[4] = {"重置", "+其他合约", "自动监控", "一键下单"};
  for (int i = 0; i < 4; ++i) {
    m_rowButtons[i].m_nTextForm = KR_PNGTEXT_SONG13;
    m_rowButtons[i].m_strCaption = captions[i];
    m_rowButtons[i].SetWindowText(captions[i]);
    m_rowButtons[i].LoadImageFile(L".\\config\\icon\\btn.png");
  }
  // Adding a contract by hand belongs to the custom kind, so the button is hidden for the others.
  // ResetStrategy shows it again when it returns to custom.
  m_rowButtons[1].ShowWindow(m_nKind == krbuilder::kKindCustom ? SW_SHOW : SW_HIDE);
  // Draw state 4 marks the button of the current kind, 1 the rest.
  for (krbuilder::PngButton& b : m_kindButtons) b.m_nDrawState = b.m_nKind == m_nKind ? 4 : 1;
  SetLegGridColumns(m_nKind == krbuilder::kKindCustom);
  m_pTitleImage = KrLoadProgramImage(L".\\config\\icon\\tb.png");
  // 5. Show settings.
  ReadShowSet();
  // 6. The order-success tip from UserConfig.ini in the configuration folder.
  CString config;
  // Without a configuration folder the flag keeps its earlier value; with one, a missing file or
  // key gives 0 and turns the tip off.
  if (KR_OnGetConfigPath(config) == 0 && !config.IsEmpty()) {
    const std::string ini = KrPathJoin((LPCSTR)config, "UserConfig.ini");
    m_bOrderTip = ::GetPrivateProfileIntA("SYSTEM", "OrderSuccessTip", 0, ini.c_str()) != 0;
  }
  // 7. Board columns.
  if (!m_showSet.empty()) {
    // The columns come from the stored show settings when ReadShowSet found a record, otherwise
    // from the defaults. ApplyHeads needs all three head lists filled, so this comes before it.
    krbuilder::ShowSetBoardHeads(m_showSet[0], m_callHeads, m_putHeads);
    m_middleHeads = krbuilder::MiddleBoardHeads();
  } else {
    krbuilder::SetDefaultBoardColumns(m_callHeads, m_middleHeads, m_putHeads);
  }
  m_board.SetFontSize(m_nFontSize);
  ApplyHeads();
  // 8. Saved state; 9 and 10. Servers, lists and the first load.
  ReadSavedState();
  FindTradeServer();
  // When no server or list is ready yet, m_bLoaded stays false and the start timer tries again on
  // its ticks.
  if (FindMarketServers()) {
    LoadUnderlyingList();
    m_bLoaded = true;
  }
  ShowDaysToExpiry();
  // The watch's worker (paused until a watch starts).
  if (!m_worker.Create(m_hWnd)) LogFailure("CKR_SelfHelpStrategy::OnInitDialog", __LINE__, "自动监控线程创建失败");
  // 11. Timers.
  SetTimer(kStartTimer, kStartTimerMs, nullptr);
  SetTimer(kFigureTimer, kFigureTimerMs, nullptr);
  LayoutControls();
  return TRUE;
}

void CKR_SelfHelpStrategy::ReadShowSet() {
  // Cleared first, so a failed read leaves the list empty and OnInitDialog falls back to the
  // default columns. The sort order, bar column and font size keep their previous values in that
  // case.
  m_showSet.clear();
  CString data;
  if (KR_OnGetDataFilePath(data) != 0 || data.IsEmpty()) return;
  const std::string folder = KrPathJoin((LPCSTR)data, "SelfHelpStrategy");
  ::CreateDirectoryA((LPCSTR)data, nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  KR_SelfHelpShowSet* records = nullptr;
  int count = 0;
  if (CKR_DataSaveEx().KR_GetSelfHelpShowSet(records, count, KrPathJoin(folder, "showset.data").c_str()) == 0 &&
      records && count > 0) {
    // The first record alone is used, even when the file holds more.
    m_showSet.assign(records, records + 1);
    m_bAscending = records[0].nSetting2 == 1;
    m_nBarColumn = records[0].nMarkedValue;
    m_nFontSize = krbuilder::ShowSetFontSize(records[0]);
  }
  // The array belongs to this method and is freed on failure too; the pointer starts as null, so
  // nothing is freed when nothing was read.
  delete[] records;
}

void CKR_SelfHelpStrategy::ReadSavedState() {
  m_saved.clear();
  // An empty path also serves as a signal: OnDestroy saves nothing while it is empty.
  m_strStateFile.Empty();
  CString data;
  if (KR_OnGetDataFilePath(data) != 0 || data.IsEmpty()) return;
  const std::string folder = KrPathJoin((LPCSTR)data, "SelfHelpStrategy");
  ::CreateDirectoryA((LPCSTR)data, nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // Set before the file is read, so a first run without a saved file can still write one when the
  // window closes.
  m_strStateFile = KrPathJoin(folder, "UIData.data").c_str();
  KR_SelfHelpStrategySaveData* records = nullptr;
  int count = 0;
  if (CKR_DataSaveEx().KR_GetSelfHelpStrategyData(records, count, m_strStateFile) == 0 && records && count > 0)
    m_saved.assign(records, records + count);
  delete[] records;
}

void CKR_SelfHelpStrategy::FindTradeServer() {
  // The order sender holds the option trade server for the window: kept while the trade data layer knows it
  // and its account is logged in, looked up again after a lost link and a new login on a new server.
  m_sender.HoldOptionAccount();
}

// Only the answer 1 from LoadKind counts as a list that was read; callers treat any other answer
// as "try again later".
bool CKR_SelfHelpStrategy::ReadList(int server, int kind, char*& rows, int& count) {
  return krtboard::LoadKind(server, kind, rows, count) == 1;
}

bool CKR_SelfHelpStrategy::FindMarketServers() {
  HoldMarketServers();
  // Both option lists are required for success. The stock code list is not: when it can't be read
  // yet, the start timer asks for it again, and the underlying's requests wait for it.
  if (m_nOptionServer == -1) return false;
  if (!ReadList(m_nOptionServer, 1012, m_pOptionCodes, m_nOptionCodes)) return false;
  if (!ReadList(m_nOptionServer, 1032, m_pBasics, m_nBasics)) return false;
  ReadList(m_nStockServer, 1010, m_pStockCodes, m_nStockCodes);
  return true;
}

void CKR_SelfHelpStrategy::HoldMarketServers() {
  // Kept while the market data layer knows them; a switch of site or a new login ends them and makes new ones.
  const int oldOption = m_nOptionServer, oldStock = m_nStockServer;
  // Past this point at least one server may be new, so the old numbers saved above are compared
  // with the current ones to decide which data must go.
  if (!krbuilder::HoldMarketServers(m_nOptionServer, m_nStockServer, true)) return;
  if (m_nStockServer != oldStock) {
    // The underlying's code list, quote and ticks come from the new stock server once its code list is held.
    FreeRows(m_pStockCodes);
    m_nStockCodes = 0;
    m_bQuoteSent = m_bTickSent = false;
  }
  // On the very first find the old number is -1 and there is nothing of an earlier server to drop.
  if (oldOption != -1 && m_nOptionServer != oldOption) {
    if (m_bLoaded) {
      // The shown lists stay until the new server's replace them (the underlying map points into them); the
      // choice shown and the legs stay when the new lists hold them, and the board's quotes are asked there.
      m_bListsStale = true;
    } else {
      // Before the first load the map holds no pointers into these arrays, so they can be freed at
      // once.
      FreeRows(m_pOptionCodes);
      FreeRows(m_pBasics);
      m_nOptionCodes = m_nBasics = 0;
    }
  }
  // OnTimer stops this timer once both underlying requests are out, so it has to be started again
  // here. Setting a running timer with the same id just restarts it. The handle test covers calls
  // made without a window.
  if (m_hWnd) SetTimer(kStartTimer, kStartTimerMs, nullptr);  // the start-up tick reads and asks the rest
}

// ---- the lists and the selection ------------------------------------------------------------------------------

std::string CKR_SelfHelpStrategy::ComboText(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  return (LPCSTR)text;
}

void CKR_SelfHelpStrategy::LoadUnderlyingList() {
  if (!m_pBasics || m_nBasics < 1) return;
  // Groups the records by underlying. The map keeps pointers into m_pBasics, so it must be rebuilt
  // whenever that array is replaced.
  krtboard::IndexUnderlyings(m_pBasics, m_nBasics, m_index);
  m_cbUnderlying.ResetContent();
  for (const auto& u : m_index) m_cbUnderlying.AddString(u.first.c_str());
  std::vector<std::string> listed;
  // The names are read back from the box, so that the chosen number counts in the box's own order,
  // which may differ from the map's if the box sorts its entries.
  for (int i = 0; i < m_cbUnderlying.GetCount(); ++i) {
    CString t;
    m_cbUnderlying.GetLBText(i, t);
    listed.push_back((LPCSTR)t);
  }
  const std::string savedName = m_saved.empty() ? std::string() : krbuilder::SavedUnderlying(m_saved[0]);
  // A null name tells ChooseUnderlying that nothing was saved. A negative result means no choice,
  // and the method ends before the month box is touched.
  const int at = krbuilder::ChooseUnderlying(listed, m_saved.empty() ? nullptr : savedName.c_str());
  if (at < 0) return;
  m_cbUnderlying.SetCurSel(at);
  m_strUnderlying = listed[size_t(at)];
  if (m_strUnderlying.empty()) return;
  SetDlgItemText(IDC_NAME, m_strUnderlying.c_str());
  m_cbMonth.ResetContent();
  for (const auto& u : m_index)
    if (u.first == m_strUnderlying)
      for (const std::string& m : krbuilder::SortedMonths(u.second)) m_cbMonth.AddString(m.c_str());
  // Read back for the same reason as the underlyings: the chosen number must fit the box's order.
  std::vector<std::string> months;
  for (int i = 0; i < m_cbMonth.GetCount(); ++i) {
    CString t;
    m_cbMonth.GetLBText(i, t);
    months.push_back((LPCSTR)t);
  }
  const std::string savedMonth = m_saved.empty() ? std::string() : krbuilder::SavedMonth(m_saved[0]);
  const int month = krbuilder::ChooseMonth(months, m_saved.empty() ? nullptr : savedMonth.c_str());
  if (month < 0 || months[size_t(month)].empty()) return;
  m_cbMonth.SetCurSel(month);
  m_strMonth = months[size_t(month)];
  // SetCurSel sends no selection message, so the handlers don't run by themselves and the new
  // choice has to be loaded by this call.
  SelectMonth(true);
}

void CKR_SelfHelpStrategy::OnSelchangeUnderlying() {
  const std::string text = ComboText(IDC_UNDERLYING);
  if (text.empty()) return;
  m_strUnderlying = text;
  SetDlgItemText(IDC_NAME, text.c_str());
  const std::vector<const KRMD_struOptionBasicInfo*>* records = nullptr;
  for (const auto& u : m_index)
    if (u.first == text) records = &u.second;
  // The map is searched before the month box is emptied, so an unknown name leaves the old months
  // in place.
  if (!records) return;
  m_cbMonth.ResetContent();
  for (const std::string& m : krbuilder::SortedMonths(*records)) m_cbMonth.AddString(m.c_str());
  if (m_cbMonth.GetCount() < 1) return;
  // A new underlying starts at the first month listed; the month chosen for the former one is not
  // carried over.
  m_cbMonth.SetCurSel(0);
  m_strMonth = ComboText(IDC_MONTH);
  SelectMonth(true);
}

void CKR_SelfHelpStrategy::OnSelchangeMonth() {
  const std::string text = ComboText(IDC_MONTH);
  if (text.empty()) return;
  m_strMonth = text;
  // The underlying is unchanged, so its quote and tick requests are not repeated; the month's
  // options are requested afresh.
  SelectMonth(false);
}

// The single route by which a choice takes effect: it gathers the month's contracts, sends the
// requests, replaces the strikes, keeps or resets the legs and rebuilds the board. Set
// withUnderlying when the underlying may have changed, so that its quote and ticks are requested
// too.
void CKR_SelfHelpStrategy::SelectMonth(bool withUnderlying) {
  // An empty list to point at when the underlying isn't in the map, so the code below needs no
  // null test. The month then simply has no records and the board becomes empty.
  static const std::vector<const KRMD_struOptionBasicInfo*> kNone;
  const std::vector<const KRMD_struOptionBasicInfo*>* all = &kNone;
  for (const auto& u : m_index)
    if (u.first == m_strUnderlying) all = &u.second;
  const std::vector<const KRMD_struOptionBasicInfo*> records = krbuilder::MonthRecords(*all, m_strMonth);
  std::vector<CKRDCM_struOptionMarketCode> items;
  // Starts as true for a change of month alone, which skips the underlying's part of the loop
  // altogether.
  bool tried = !withUnderlying;
  for (const KRMD_struOptionBasicInfo* r : records) {
    int32_t expiry;
    // Copied bytewise, which works whatever the field's alignment in the record. The value is
    // stored before the code lookup, so a record without a market code still sets the expiry; the
    // last record of the month decides.
    std::memcpy(&expiry, &r->nExpireDate, sizeof expiry);
    m_nExpiry = expiry;
    const CKRDCM_struOptionMarketCode* code = krtboard::CodeOf(m_pOptionCodes, m_nOptionCodes, r->szTradeCode);
    // A contract missing from the code list can't be requested, so it is left out of items. Its
    // record still counts towards the strike rows built below.
    if (!code) continue;
    items.push_back(*code);
    if (tried) continue;
    // Set at the first contract that has a code, since one contract is enough to describe the
    // underlying. When its market has no stock counterpart, the later contracts are not tried.
    tried = true;
    const int market = KrOptionToStockMarket(code->nMarket);
    if (market < 0) {
      m_bHasUnderlyingItems = false;
      continue;
    }
    // The new items need new requests, and the former underlying's quote is dropped below so that
    // it can't be shown beside the new name.
    m_bQuoteSent = m_bTickSent = false;
    m_quoteItem = krbuilder::UnderlyingQuoteItem(*r, market);
    m_tickItem = krbuilder::UnderlyingTickItem(*r, market);
    m_bHasUnderlyingItems = true;
    FreeRows(m_pQuote);
    m_nQuote = m_nQuoteHeld = 0;
    // The last underlying's nearest strikes mean nothing on the new board.
    m_nAboveRow = m_nBelowRow = -1;
    if (m_board.m_hWnd) m_board.SetStrikeHighlights(-1, kDown, -1, kUp);
    if (m_trend.m_hWnd) m_trend.ClearTrend();
    // Sends at once when the stock server and its code list are ready; otherwise it returns
    // quietly and the start tick can send later.
    SendUnderlyingRequests();
  }
  // Stored before the requests go out, because SendOptionRequests and the later reads take their
  // rows from this member.
  m_optionItems = items;
  m_nMonthItems = items.size();
  SendOptionRequests();
  // Built into a local first, so it can be compared byte by byte with the strikes still held in
  // m_strikes.
  std::vector<krbuilder::KR_struStrikeRow> strikes = krbuilder::StrikeRowsOf(records, m_bAscending);
  // A reload of the same lists that comes back to the same underlying, month and strikes keeps the user's
  // legs (the code tables are read again whenever the data layer renews them); any other choice resets them.
  const bool keepLegs = m_bReloadKeepsLegs && m_strUnderlying == m_strReloadUnderlying &&
                        m_strMonth == m_strReloadMonth && strikes.size() == m_strikes.size() &&
                        (strikes.empty() || std::memcmp(strikes.data(), m_strikes.data(),
                                                        strikes.size() * sizeof(krbuilder::KR_struStrikeRow)) == 0);
  // Replaced only after the comparison above. Moved earlier, it would compare the new list with
  // itself and keep legs that belong to other strikes.
  m_strikes = strikes;
  ShowDaysToExpiry();
  if (keepLegs)
    ResubscribeAddedLegs();
  else
    ResetStrategy();
  // Asks RebuildRows to show the quote after the board has its new rows; the nearest-strike marks
  // need a board whose row count fits m_strikes.
  m_bQuotePending = true;
  RebuildRows(true);
}

void CKR_SelfHelpStrategy::SendUnderlyingRequests() {
  // Every part of the request must be there: the items, a stock server and its code list. Callers
  // may call freely, since a missing part just means nothing is sent yet.
  if (!m_bHasUnderlyingItems || m_nStockServer == -1 || !m_pStockCodes || m_nStockCodes < 1) return;
  // The head takes five row counts and five row sizes. Only the first pair is used here, for a
  // single row.
  const int one[5] = {1, 0, 0, 0, 0};
  // Each request has its own flag, so repeated ticks don't send it twice. A new underlying, a new
  // stock server or reloaded lists clear the flags.
  if (!m_bQuoteSent) {
    const int sizes[5] = {int(sizeof m_quoteItem), 0, 0, 0, 0};
    SendMarketRequest(m_hWnd, one, sizes, m_nStockServer, 1101, reinterpret_cast<char*>(&m_quoteItem));
    m_bQuoteSent = true;
  }
  if (!m_bTickSent) {
    const int sizes[5] = {int(sizeof m_tickItem), 0, 0, 0, 0};
    SendMarketRequest(m_hWnd, one, sizes, m_nStockServer, 1200, reinterpret_cast<char*>(&m_tickItem));
    m_bTickSent = true;
  }
}

void CKR_SelfHelpStrategy::SendOptionRequests() {
  if (m_optionItems.empty() || m_nOptionServer == -1) return;
  const int counts[5] = {int(m_optionItems.size()), 0, 0, 0, 0};
  const int sizes[5] = {int(sizeof(CKRDCM_struOptionMarketCode)), 0, 0, 0, 0};
  char* rows = reinterpret_cast<char*>(m_optionItems.data());
  // Prices (1104) and figures (1105) are asked for the same contracts. The price answer triggers a
  // rebuild in OnMsgMarketCentre; the figures have no case there and are picked up by ReadFigures.
  SendMarketRequest(m_hWnd, counts, sizes, m_nOptionServer, 1104, rows);
  SendMarketRequest(m_hWnd, counts, sizes, m_nOptionServer, 1105, rows);
}

int CKR_SelfHelpStrategy::SendMarketRequest(HWND wnd, const int counts[5], const int sizes[5], int server, int function,
                                            char* rows) {
  if (server == -1) return -1;
  int date = 0, time = 0;
  krtboard::LocalStamp(date, time);
  // The window handle and message number travel in the head, which is how the answer finds its way
  // back to this window. Window handles have 32 significant bits, so narrowing the handle loses
  // nothing on 64-bit Windows.
  __KR_ReqHead_Normal head = KrMarketHead(function, counts, 5, sizes, 5, 1, 0, KR_MARKET_ANSWER_MSG,
                                          int32_t(HandleToLong(wnd)), date, time);
  return KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head), rows, nullptr, nullptr, nullptr, nullptr);
}

void CKR_SelfHelpStrategy::ResetStrategy() {
  // Noted before the kind is overwritten, so the grid columns are switched only when the window
  // really leaves another kind.
  const bool wasCustom = m_nKind == krbuilder::kKindCustom;
  m_nKind = krbuilder::kKindCustom;
  for (krbuilder::PngButton& b : m_kindButtons) {
    b.m_nDrawState = b.m_nKind == krbuilder::kKindCustom ? 4 : 1;
    if (b.m_hWnd) b.Invalidate(FALSE);
  }
  ClearLegCells();
  m_strategyLegs.clear();
  m_legRows.clear();
  m_payoffRows.clear();
  if (!wasCustom) SetLegGridColumns(true);
  // The grid is given an empty set after its rows were cleared, so that it doesn't go on showing
  // the old legs. The handle tests here let the method run before the child windows exist.
  if (m_legs.m_hWnd) m_legs.SetGridCtrlData(nullptr, 0);
  if (m_payoff.m_hWnd) m_payoff.SetStrategyLegs(0, nullptr);
  if (m_rowButtons[1].m_hWnd) m_rowButtons[1].ShowWindow(SW_SHOW);
  // OnPaint draws the kind's name in this strip, so it must be repainted after the change of kind.
  if (m_hWnd) InvalidateRect(&m_rcKindTitle, FALSE);
}

// ---- the board ------------------------------------------------------------------------------------------------

bool CKR_SelfHelpStrategy::ReadFigures() {
  // Reads the figures for the current month's contracts and reports whether they came. On true,
  // the timer rebuilds the rows without reading a second time.
  if (m_optionItems.empty() || m_nOptionServer == -1) return false;
  return krtboard::ReadMaintained(m_nOptionServer, 1105, m_pFigures, m_nFigures, m_nFiguresHeld,
                                  int(sizeof(KRMD_struOptionIndicator)), reinterpret_cast<char*>(m_optionItems.data()),
                                  int(m_optionItems.size())) == 1;
}

void CKR_SelfHelpStrategy::BuildTQuoteRows() { RebuildRows(true); }

// Joins strikes, contract records, prices and figures into the board's rows. Pass false when the
// figures were just read, as the timer does, or when only the order or the bar column changed.
void CKR_SelfHelpStrategy::RebuildRows(bool readFigures) {
  if (readFigures) ReadFigures();
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t0);
  static const std::vector<const KRMD_struOptionBasicInfo*> kNone;
  // These pointers lead into m_pBasics and are used within this call; they would dangle after a
  // reload of the lists.
  std::vector<const KRMD_struOptionBasicInfo*> records;
  if (!m_strUnderlying.empty() && !m_strMonth.empty())
    for (const auto& u : m_index)
      if (u.first == m_strUnderlying) records = krbuilder::MonthRecords(u.second, m_strMonth);
  krbuilder::TQuoteInput in;
  in.strikes = &m_strikes;
  in.records = &records;
  in.prices = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pPrices);
  // The count is forced to 0 without an array, so the row builder isn't told of rows behind a null
  // pointer.
  in.priceCount = m_pPrices ? m_nPrices : 0;
  in.figures = reinterpret_cast<const KRMD_struOptionIndicator*>(m_pFigures);
  in.figureCount = m_pFigures ? m_nFigures : 0;
  in.barColumn = m_nBarColumn;
  krbuilder::BuildTQuoteRows(in, m_rows);
  if (m_board.m_hWnd)
    m_board.SetGridCtrlData(m_rows.empty() ? nullptr : reinterpret_cast<char*>(m_rows.data()), int(m_rows.size()));
  ::QueryPerformanceCounter(&t1);
  // Clock ticks become microseconds: 2,500 ticks at 10,000,000 a second give 250. The fallback to
  // 1 avoids a division by zero.
  m_dLastRebuildUs = double(t1.QuadPart - t0.QuadPart) * 1e6 / double(f.QuadPart ? f.QuadPart : 1);
  ++m_nRebuilds;
  if (m_bQuotePending) {
    // Cleared before the call, because HighlightNearestStrikes sets it again when the board's rows
    // don't fit yet. Clearing it afterwards would lose that request.
    m_bQuotePending = false;
    ShowUnderlyingQuote();
  }
  RefreshLegGrid();
}

void CKR_SelfHelpStrategy::ApplyHeads() {
  if (!m_board.m_hWnd || m_callHeads.empty() || m_putHeads.empty() || m_middleHeads.empty()) return;
  const int calls = int(m_callHeads.size()), middle = int(m_middleHeads.size()), puts = int(m_putHeads.size());
  // The column order is calls, middle, puts. ApplyWidths, HighlightNearestStrikes and the leg
  // marks count columns on that basis.
  m_board.SetBoardHeadInfo(calls + middle + puts, m_callHeads.data(), calls, m_middleHeads.data(), middle,
                           m_putHeads.data(), puts);
  ApplyWidths();
}

void CKR_SelfHelpStrategy::ApplyWidths() {
  if (!m_board.m_hWnd || m_layout.board.Empty()) return;
  const int calls = int(m_callHeads.size()), puts = int(m_putHeads.size());
  const int cols = m_board.GetColumnCount();
  // The widths fit only a board that already carries the present heads; between a change of heads
  // and SetBoardHeadInfo the counts can differ.
  if (cols != calls + int(m_middleHeads.size()) + puts) return;
  const std::vector<int> widths = krbuilder::SetBoardColumnWidths(m_layout.board.Width(), calls, puts);
  if (widths.size() != size_t(calls + puts)) return;
  for (int i = 0; i < calls; ++i) m_board.SetColumnWidth(i, widths[size_t(i)]);
  // The put widths follow the call widths in the list, while the put columns are counted from the
  // right end. With 8 calls, 3 middle columns and 8 puts, put 0 is column 11 and takes widths[8].
  // The middle columns aren't set here.
  for (int i = 0; i < puts; ++i) m_board.SetColumnWidth(cols - puts + i, widths[size_t(calls + i)]);
  m_board.Invalidate(FALSE);
}

LRESULT CKR_SelfHelpStrategy::OnMsgReloadOptions(WPARAM, LPARAM) {
  m_strUnderlying = ComboText(IDC_UNDERLYING);
  m_strMonth = ComboText(IDC_MONTH);
  // Nothing is rebuilt here; the board changes when the price answer arrives.
  SendOptionRequests();
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgShowSet(WPARAM, LPARAM) {
  CKR_ShowSetDlg dlg(this);
  if (dlg.DoModal() != IDOK || !dlg.GetRecord()) return 0;
  // Copied out of the dialog, as the dialog object still owns the record it returns.
  const KR_SelfHelpShowSet rec = *dlg.GetRecord();
  m_showSet.assign(1, rec);
  const bool ascending = rec.nSetting2 == 1;
  // Sorted while the old columns are still on the board, so the sort can capture and restore its
  // marks by the old layout. The marks are then captured again below for the change of columns.
  if (ascending != m_bAscending) OnMsgSortStrike(ascending ? 1 : 0, 0);
  m_nBarColumn = rec.nMarkedValue;
  // The leg marks by strike row and slot survive the new columns; the legs' columns move with the call side.
  const std::vector<int> marks = CaptureLegStates();
  // Kept to find how far the legs must move: going from 8 call columns to 10 shifts them by 2.
  const int oldCalls = int(m_callHeads.size());
  krbuilder::ShowSetBoardHeads(rec, m_callHeads, m_putHeads);
  m_middleHeads = krbuilder::MiddleBoardHeads();
  m_nFontSize = krbuilder::ShowSetFontSize(rec);
  m_board.SetFontSize(m_nFontSize);
  ApplyHeads();
  ShowUnderlyingQuote();
  RebuildRows(true);
  MoveLegColumns(int(m_callHeads.size()) - oldCalls);
  // The strikes keep their rows here, so each row maps to itself.
  std::vector<int> same(m_strikes.size());
  for (size_t i = 0; i < same.size(); ++i) same[i] = int(i);
  RestoreLegStates(marks, same);
  RefreshLegGrid();
  m_board.Invalidate(FALSE);
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgSortStrike(WPARAM order, LPARAM) {
  m_bAscending = order != 0;
  // Without strikes only the order is remembered; SelectMonth uses it when it next builds the
  // rows.
  if (!m_strikes.empty()) {
    // The legs stay on their strikes: marks and leg rows follow each strike row to its new place.
    const std::vector<krbuilder::KR_struStrikeRow> before = m_strikes;
    // Taken before the strikes are reordered, while row numbers still mean the old places.
    const std::vector<int> marks = CaptureLegStates();
    m_strikes = krbuilder::SortStrikeList(m_strikes, m_bAscending);
    RebuildRows(false);
    ShowUnderlyingQuote();
    // Maps old row to new row. Strikes 2.0, 2.1 and 2.2 turned round give {2, 1, 0}; a row without
    // a match keeps -1. The flag is compared as well as the strike text, so rows with equal
    // strikes but different flags stay apart.
    std::vector<int> moved(before.size(), -1);
    for (size_t i = 0; i < before.size(); ++i)
      for (size_t j = 0; j < m_strikes.size(); ++j)
        if (std::memcmp(before[i].szStrike, m_strikes[j].szStrike, sizeof before[i].szStrike) == 0 &&
            before[i].cFlag == m_strikes[j].cFlag)
          moved[i] = int(j);
    RestoreLegStates(marks, moved);
    MoveLegRows(moved);
    RefreshLegGrid();
  }
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgBarColumn(WPARAM field, LPARAM) {
  // A field of -1 stands for no column and leaves the present bars alone.
  if (int(field) == -1) return 0;
  m_nBarColumn = int(field);
  RebuildRows(false);
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgReloadMarket(WPARAM, LPARAM) {
  ReloadLists();
  return 1;
}

bool CKR_SelfHelpStrategy::ReloadLists() {
  if (m_nOptionServer == -1) return false;
  // Read into fresh arrays first: the underlying map points into the held basic information, which is only
  // replaced (and the map rebuilt) once both lists came back.
  char *codes = nullptr, *basics = nullptr;
  int nCodes = 0, nBasics = 0;
  if (!ReadList(m_nOptionServer, 1012, codes, nCodes) || !ReadList(m_nOptionServer, 1032, basics, nBasics)) {
    // One of the two may have been read before the other failed. Both are freed, and the held
    // lists and map stay as they were.
    delete[] codes;
    delete[] basics;
    return false;
  }
  // Emptied before the arrays are freed, since its pointers lead into the old m_pBasics.
  m_index.clear();
  FreeRows(m_pOptionCodes);
  FreeRows(m_pBasics);
  m_pOptionCodes = codes, m_nOptionCodes = nCodes;
  m_pBasics = basics, m_nBasics = nBasics;
  m_bQuoteSent = m_bTickSent = false;
  ReadList(m_nStockServer, 1010, m_pStockCodes, m_nStockCodes);
  // Keep the choice shown, once there is one.
  if (!m_strUnderlying.empty()) m_saved.assign(1, krbuilder::SaveStateRecord(m_strUnderlying, m_strMonth));
  // Read by SelectMonth inside LoadUnderlyingList, together with the two names below. It is
  // cleared right after that call, so a later choice by the user resets the legs as usual.
  m_bReloadKeepsLegs = !m_strUnderlying.empty();
  m_strReloadUnderlying = m_strUnderlying;
  m_strReloadMonth = m_strMonth;
  LoadUnderlyingList();
  m_bReloadKeepsLegs = false;
  m_bLoaded = true;
  m_bListsStale = false;
  // The sent flags were cleared above, so the start tick must run again until both requests are
  // out.
  SetTimer(kStartTimer, kStartTimerMs, nullptr);
  return true;
}

void CKR_SelfHelpStrategy::OnTimer(UINT_PTR id) {
  if (id == kStartTimer) {
    // A hidden window does no work, but the timer goes on, so loading resumes when the window is
    // shown.
    if (!IsWindowVisible()) return;
    HoldMarketServers();
    if (m_bListsStale) {
      ReloadLists();  // the new option server's lists, once it holds them
    } else if (m_nOptionServer != -1) {
      if (!m_pOptionCodes) ReadList(m_nOptionServer, 1012, m_pOptionCodes, m_nOptionCodes);
      if (!m_pBasics) ReadList(m_nOptionServer, 1032, m_pBasics, m_nBasics);
    }
    // Read apart from the option lists, because a new stock server drops this list alone.
    if (m_nOptionServer != -1 && !m_pStockCodes) ReadList(m_nStockServer, 1010, m_pStockCodes, m_nStockCodes);
    if (m_nOptionServer != -1 && m_pOptionCodes && m_pBasics && !m_bLoaded) {
      LoadUnderlyingList();
      m_bLoaded = true;
    }
    // No underlying request goes out from here while the lists are absent or belong to the former
    // option server.
    if (!m_bLoaded || m_bListsStale) return;
    // Tested before sending, so the timer ends on a tick after the one that sent the requests.
    // HoldMarketServers and ReloadLists start it again.
    if (m_bQuoteSent && m_bTickSent) {
      KillTimer(kStartTimer);
      return;
    }
    SendUnderlyingRequests();
    return;
  }
  if (id == kFigureTimer) {
    if (!IsWindowVisible()) return;
    HoldMarketServers();  // a server that has ended is looked up again (the start-up tick reads the rest)
    // The figures were just read, so the rebuild is told not to read them again.
    if (ReadFigures()) RebuildRows(false);
    return;
  }
  CKR_DialogExt::OnTimer(id);
}

// ---- market answers and the quote line -----------------------------------------------------------------------

LRESULT CKR_SelfHelpStrategy::OnMsgMarketCentre(WPARAM wHead, LPARAM) {
  // The message carries the address of the answer head in its first parameter. The head is copied
  // to a local before use, which also avoids any demand on its alignment.
  if (!wHead) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wHead), sizeof head);
  if (head.nResult != 0) {
    // One byte longer than the field, so the text is terminated even when the server fills the
    // field completely.
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0])
      KR_ADD_ERROR_LOGF(kModule, 6, "CKR_SelfHelpStrategy::OnMsgMarketCentre", __LINE__, "请求行情快照包头错误信息[%s]",
                        text);
    return 1;
  }
  // The head tells only which data is ready. The rows themselves are fetched through
  // ReadMaintained with the same items that were requested, hence the tests that those items
  // exist. A function without a case needs no action here.
  switch (head.nFunNo) {
    case 1101:
      if (!m_bHasUnderlyingItems) return 0;
      if (!krtboard::ReadMaintained(m_nStockServer, 1101, m_pQuote, m_nQuote, m_nQuoteHeld,
                                    int(sizeof(CKRDCM_struStockMarketData)), reinterpret_cast<char*>(&m_quoteItem), 1))
        return 0;
      ShowUnderlyingQuote();
      return 1;
    case 1104:
      if (m_optionItems.empty()) return 0;
      if (!krtboard::ReadMaintained(m_nOptionServer, 1104, m_pPrices, m_nPrices, m_nPricesHeld,
                                    int(sizeof(KRMD_struOptionSnapshot)), reinterpret_cast<char*>(m_optionItems.data()),
                                    int(m_optionItems.size())))
        return 0;
      // The figures are read along with the new prices, so both sides of a row are brought up to
      // date together.
      RebuildRows(true);
      return 1;
    case 1200:
      if (!m_bHasUnderlyingItems) return 0;
      if (!krtboard::ReadMaintained(m_nStockServer, 1200, m_pTicks, m_nTicks, m_nTicksHeld,
                                    int(sizeof(KRMD_struStockMinute)), reinterpret_cast<char*>(&m_tickItem), 1,
                                    (KR_ENUM_TICKDATA)5))
        return 0;
      if (m_trend.m_hWnd) m_trend.SetMinuteData(m_nTicks, reinterpret_cast<const KRMD_struStockMinute*>(m_pTicks));
      return 1;
  }
  return 1;
}

void CKR_SelfHelpStrategy::ShowQuoteTexts(const krbuilder::QuoteLine& q) {
  // Stored before the texts change, because OnCtlColor reads it when the labels repaint.
  m_crChange = q.colour;
  SetDlgItemText(IDC_LAST, q.last.c_str());
  SetDlgItemText(IDC_CHANGE, q.change.c_str());
  SetDlgItemText(IDC_PERCENT, q.percent.c_str());
  SetDlgItemText(IDC_VOLUME, q.volume.c_str());
  // The three labels drawn in that colour are invalidated, so a new colour shows even where the
  // text is the same. The volume is not drawn in it.
  for (int id : {IDC_CHANGE, IDC_PERCENT, IDC_LAST})
    if (CWnd* w = GetDlgItem(id)) w->Invalidate();
}

void CKR_SelfHelpStrategy::ShowUnderlyingQuote() {
  // Until a quote has been read, the texts, payoff price and marks stay as they are.
  if (!m_pQuote || m_nQuote < 1) return;
  CKRDCM_struStockMarketData row;
  std::memcpy(&row, m_pQuote, sizeof row);
  const krbuilder::QuoteLine q = krbuilder::UnderlyingQuoteLine(row);
  ShowQuoteTexts(q);
  if (m_payoff.m_hWnd) m_payoff.SetUnderlyingPrice(q.payoffPrice);
  HighlightNearestStrikes(uint32_t(row.nLastPrice));
}

void CKR_SelfHelpStrategy::HighlightNearestStrikes(uint32_t last) {
  // The board may still carry the rows of the former month. The marks are then put off: the
  // pending flag makes the next RebuildRows come back here.
  if (m_strikes.empty() || !m_board.m_hWnd ||
      m_board.GetRowCount() - m_board.GetFixedRowCount() != int(m_strikes.size())) {
    m_bQuotePending = true;
    return;
  }
  const int fixed = m_board.GetFixedRowCount();
  // The strike sits in the middle of the middle block: with 8 call columns and 3 middle ones it is
  // column 8 + 1 = 9.
  const int strikeCol = int(m_callHeads.size()) + int(m_middleHeads.size()) / 2;
  m_nAboveRow = m_nBelowRow = -1;
  // Without a price there is nothing to be near.
  if (last != 0) {
    std::vector<int64_t> values;
    for (const krbuilder::KR_struStrikeRow& s : m_strikes) values.push_back(krbuilder::StrikeValue(s));
    const krbuilder::NearestStrikes n = krbuilder::FindNearestStrikes(values, m_bAscending, last);
    // The search counts strikes from 0 while the grid counts its fixed rows too: strike 4 under 2
    // fixed rows is grid row 6. A side without a strike keeps -1.
    if (n.above >= 0 && m_board.IsValid(fixed + n.above, strikeCol)) m_nAboveRow = fixed + n.above;
    if (n.below >= 0 && m_board.IsValid(fixed + n.below, strikeCol)) m_nBelowRow = fixed + n.below;
  }
  m_board.SetStrikeHighlights(m_nAboveRow, kDown, m_nBelowRow, kUp);
}

void CKR_SelfHelpStrategy::ShowDaysToExpiry() {
  SetDlgItemText(IDC_DAYS, krbuilder::DaysToExpiryText(m_nExpiry, TodayLocal()).c_str());
}

// ---- frame, layout, painting -----------------------------------------------------------------------------------

void CKR_SelfHelpStrategy::OnBnClickedClose() { ClickExit(); }
void CKR_SelfHelpStrategy::OnBnClickedMin() { ClickMin(); }

void CKR_SelfHelpStrategy::OnBnClickedButtonTop() {
  m_bPinned = !m_bPinned;
  // The image follows the new state, so the flag is turned over before it is loaded.
  m_captionButtons[2].LoadImageFile(m_bPinned ? L".\\config\\icon\\CaptionNoTop.png" : L".\\config\\icon\\CaptionTop.png");
  m_captionButtons[2].Invalidate();
  ClickHelp();
  LayoutControls();
}

// Every point counts as caption, so the window can be dragged by any area not covered by a child,
// in place of the removed title bar.
LRESULT CKR_SelfHelpStrategy::OnNcHitTest(CPoint) { return HTCAPTION; }

void CKR_SelfHelpStrategy::OnGetMinMaxInfo(MINMAXINFO* mmi) {
  // The base class fills the structure first; the smallest size of 1000 by 700 is written over its
  // values.
  CKR_DialogExt::OnGetMinMaxInfo(mmi);
  mmi->ptMinTrackSize.x = 1000;
  mmi->ptMinTrackSize.y = 700;
}

void CKR_SelfHelpStrategy::OnWindowPosChanged(WINDOWPOS* wp) {
  CKR_DialogExt::OnWindowPosChanged(wp);
  // Also reached while the window is still being built, which is why the layout code tests each
  // handle before it moves a control.
  LayoutControls();
}

void CKR_SelfHelpStrategy::LayoutControls() {
  CRect rc;
  GetClientRect(&rc);
  krbuilder::Box client;
  client.left = rc.left, client.top = rc.top, client.right = rc.right, client.bottom = rc.bottom;
  // When no layout can be made for this client area, the controls stay where they are.
  if (!krbuilder::LayoutControls(client, m_layout)) return;
  const krbuilder::BuilderLayout& o = m_layout;
  auto place = [](CWnd& w, const krbuilder::Box& b) {
    if (w.m_hWnd) w.SetWindowPos(nullptr, b.left, b.top, b.Width(), b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Moves a control without resizing it. It serves the kind and row buttons, while place sets the
  // full box.
  auto corner = [](CWnd& w, const krbuilder::Box& b) {
    if (w.m_hWnd) w.SetWindowPos(nullptr, b.left, b.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  };
  for (int k = 0; k < krbuilder::kKindButtonCount; ++k) corner(m_kindButtons[k], o.kindButtons[k]);
  place(m_board, o.board);
  // Column widths depend on the board's new width, so they follow its placing.
  ApplyWidths();
  place(m_legs, o.legGrid);
  corner(m_rowButtons[0], o.resetButton);
  corner(m_rowButtons[1], o.otherButton);
  corner(m_rowButtons[2], o.monitorButton);
  corner(m_rowButtons[3], o.orderButton);
  if (CWnd* spin = GetDlgItem(IDC_COPIES_SPIN)) place(*spin, o.copiesSpin);
  place(m_copies, o.copiesEdit);
  if (CWnd* label = GetDlgItem(IDC_COPIES_LABEL)) place(*label, o.copiesLabel);
  place(m_tabs, o.tabs);
  place(m_trend, o.trend);
  place(m_payoff, o.payoff);
  place(m_captionButtons[0], o.closeButton);
  place(m_captionButtons[1], o.minButton);
  place(m_captionButtons[2], o.topButton);
  // Begins one pixel higher than the strip because OnPaint draws the title image from there;
  // ResetStrategy would otherwise leave that line unpainted.
  m_rcKindTitle = CRect(o.kindTitle.left, o.kindTitle.top - 1, o.kindTitle.right, o.kindTitle.bottom);
  Invalidate(FALSE);
}

void CKR_SelfHelpStrategy::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  CKR_MemDC dc(&paint);
  const krbuilder::BuilderLayout& o = m_layout;
  auto rect = [](const krbuilder::Box& b) { return CRect(b.left, b.top, b.right, b.bottom); };
  // 1. Client area and the line under the top band.
  dc.FillSolidRect(&rc, kWindowColour);
  dc.FillSolidRect(rc.left, rc.top + 27, rc.Width(), 1, RGB(143, 141, 142));
  // Before the first layout there are no boxes to draw, so only the background and the line are
  // painted.
  if (o.board.Empty()) return;
  // 2. Separators with a flat frame; the kind button column.
  for (const krbuilder::Box& s : o.separators) {
    CRect r = rect(s);
    dc.FillSolidRect(&r, RGB(208, 206, 207));
    dc.Draw3dRect(&r, RGB(181, 179, 180), RGB(181, 179, 180));
  }
  Gdiplus::Graphics g(dc.m_hDC);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  Gdiplus::SolidBrush kindFill(Gdiplus::Color(255, 219, 217, 218));
  g.FillRectangle(&kindFill, o.kindColumn.left, o.kindColumn.top, o.kindColumn.Width(), o.kindColumn.Height());
  // 3. The Call/Put band: two halves (the right takes the odd pixel) and their titles.
  Gdiplus::SolidBrush bandFill(Gdiplus::Color(255, 208, 207, 207));
  // A band 701 wide is split into 350 and 351, so no gap is left at the right edge.
  const int half = o.callPutBand.Width() / 2;
  g.FillRectangle(&bandFill, o.callPutBand.left, o.callPutBand.top, half, o.callPutBand.Height());
  g.FillRectangle(&bandFill, o.callPutBand.left + half, o.callPutBand.top, o.callPutBand.Width() - half,
                  o.callPutBand.Height());
  Gdiplus::FontFamily song(L"宋体");
  Gdiplus::Font bandFont(&song, 16, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush red(Gdiplus::Color(255, 233, 6, 0));
  Gdiplus::StringFormat centred;
  centred.SetAlignment(Gdiplus::StringAlignmentCenter);
  const Gdiplus::RectF callText(Gdiplus::REAL(o.callPutBand.left), Gdiplus::REAL(o.callPutBand.top + 3), Gdiplus::REAL(half),
                                Gdiplus::REAL(o.callPutBand.Height() - 3));
  const Gdiplus::RectF putText(Gdiplus::REAL(o.callPutBand.left + half), Gdiplus::REAL(o.callPutBand.top + 3),
                               Gdiplus::REAL(o.callPutBand.Width() - half), Gdiplus::REAL(o.callPutBand.Height() - 3));
  g.DrawString(L"认购(Call)", -1, &bandFont, callText, &centred, &red);
  g.DrawString(L"认沽(Put)", -1, &bandFont, putText, &centred, &red);
  // 4. The kind title strip: its image and the kind's name, one character a line.
  Gdiplus::SolidBrush titleFill(Gdiplus::Color(255, 208, 206, 207));
  g.FillRectangle(&titleFill, o.kindTitle.left, o.kindTitle.top, o.kindTitle.Width(), o.kindTitle.Height());
  // One box serves both image and text: a fixed height of 100, starting a pixel above the strip.
  // The name is centred in it both ways.
  const Gdiplus::RectF titleBox(Gdiplus::REAL(o.kindTitle.left), Gdiplus::REAL(o.kindTitle.top - 1),
                                Gdiplus::REAL(o.kindTitle.Width()), 100);
  if (m_pTitleImage) g.DrawImage(m_pTitleImage, titleBox);
  const krbuilder::StrategyKind* kind = krbuilder::FindStrategyKind(m_nKind);
  if (kind) {
    const std::wstring name = WideOf(kind->name);
    std::wstring lines;
    for (size_t i = 0; i < name.size(); ++i) {
      // A line break goes before every character but the first, so a name of three characters
      // makes three lines with no empty one.
      if (i) lines += L'\n';
      lines += name[i];
    }
    Gdiplus::Font titleFont(&song, 15, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    Gdiplus::StringFormat middle;
    middle.SetAlignment(Gdiplus::StringAlignmentCenter);
    middle.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    g.DrawString(lines.c_str(), -1, &titleFont, titleBox, &middle, &black);
  }
  // 5. The button row band.
  Gdiplus::SolidBrush rowFill(Gdiplus::Color(255, 239, 239, 239));
  // The first pixel column on the left is left unfilled.
  g.FillRectangle(&rowFill, o.buttonBand.left + 1, o.buttonBand.top, o.buttonBand.Width() - 1, o.buttonBand.Height());
}

HBRUSH CKR_SelfHelpStrategy::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH br = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  // The base brush is used until OnCreate has made the window brush. The brushes returned below
  // are members because Windows uses them after this call returns.
  if (!pWnd || !m_brWindow.GetSafeHandle()) return br;
  const int id = pWnd->GetDlgCtrlID();
  for (int label : kTemplateLabels)
    if (id == label) {
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(0, 0, 0));
      return static_cast<HBRUSH>(m_brWindow.GetSafeHandle());
    }
  if (id == IDC_LAST || id == IDC_PERCENT || id == IDC_CHANGE) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_crChange);
    return static_cast<HBRUSH>(m_brWindow.GetSafeHandle());
  }
  if (id == IDC_COPIES_LABEL) {
    pDC->SetBkMode(TRANSPARENT);
    // The copies label lies on the button row, so its brush has the same grey as the band that
    // OnPaint fills there.
    return static_cast<HBRUSH>(m_brBand.GetSafeHandle());
  }
  return br;
}

void CKR_SelfHelpStrategy::OnDestroy() {
  // Both timers stop first, so no tick reads lists or sends requests while the window is being
  // taken down.
  KillTimer(kStartTimer);
  KillTimer(kFigureTimer);
  // The worker ends within a bound (End writes a line when it does not); a watch still running sends nothing.
  m_nMonitoring = 0;
  m_worker.End(CKR_MonitorWorker::kEndWaitMs);
  CKR_DialogExt::OnDestroy();
  if (m_strStateFile.IsEmpty()) return;
  // The combo boxes can still be read here, since child windows are destroyed after their parent
  // has handled this message. The saved pair is what LoadUnderlyingList selects at the next start.
  KR_SelfHelpStrategySaveData record = krbuilder::SaveStateRecord(ComboText(IDC_UNDERLYING), ComboText(IDC_MONTH));
  if (CKR_DataSaveEx().KR_SetSelfHelpStrategyData(&record, 1, m_strStateFile) != 0)
    LogFailure("CKR_SelfHelpStrategy::OnDestroy", __LINE__, "保存界面数据失败");
}
