// The chooser window: the option board as a hub window beside the trade windows.
#include "KrVerifyChoice.h"

#include <string.h>


#include <string>

#include "KrPath.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "KrAfxPlace.h"
#include "LayoutStore.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "MarketApi.h"
#include "ToolBox.h"

using krboard::Rec;
using krboard::Variant;

#define VC_LOG(fn, text, ...) KR_ADD_ERROR_LOGF(20001, 6, fn, __LINE__, text, ##__VA_ARGS__)

static const char* const kStrikeMismatch = "行权价个数[%d]和列表非固定行数[%d]不等";
// Top left corner for the next ladder, shared by the chooser windows of this module. OnCellDbClick
// moves it on after each ladder it opens.
static POINT g_cascade = {10, 150};

POINT CKR_VerifyChoice::GetCascadePoint() {
  return g_cascade;
}
void CKR_VerifyChoice::SetCascadePoint(POINT p) {
  g_cascade = p;
}

IMPLEMENT_DYNCREATE(CKR_VerifyChoice, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_VerifyChoice, CKR_DialogExt)
ON_MESSAGE(WM_KR_BOARDCLICK, OnCellClick)
ON_MESSAGE(WM_KR_BOARDDBLCLICK, OnCellDbClick)
ON_MESSAGE(WM_KR_BOARDUNDERLYING, OnStockComboSelChange)
ON_MESSAGE(WM_KR_QUICKTRADESTART, OnQuicklyTradeStart)
ON_MESSAGE(WM_KR_QUICKTRADEQUIT, OnQuicklyTradeQuit)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_VerifyChoice::CKR_VerifyChoice()
    : CKR_DialogExt(IDD_KR_VERIFYCHOICE, nullptr),
      m_nChosenRow(-1),
      m_nChosenCol(-1),
      m_nShownRows(-1),
      m_nQuickLimit(10),
      m_pSaved(nullptr),
      m_nSaved(0),
      m_nToday(0) {}

CKR_VerifyChoice::~CKR_VerifyChoice() {
  delete[] m_pSaved;
}

void CKR_VerifyChoice::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
}

// Packs the local date into one number: 5 March 2024 gives 20240305. OnTimer only tests it for
// being different from the stored day, so a clock set back counts as a new day too.
long CKR_VerifyChoice::TodayNow() {
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  return (long)st.wYear * 10000L + st.wMonth * 100L + st.wDay;
}

BOOL CKR_VerifyChoice::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  PostMessage(WM_SETFOCUS, (WPARAM)m_hWnd, 0);
  m_grid.Create(CRect(0, 0, 0, 0), this, KR_VERIFYCHOICE_GRID_ID);
  // Reads the saved choice into m_pSaved, so it has to run before FilterData below, which selects
  // that underlying on the first fill.
  InitUIData();
  m_grid.InitBoardLayout(15, krboard::kColumns);
  m_nShownRows = 15;
  CSize size = m_grid.BoardWindowSize(0);
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Remembers the size the window gave itself. DynamicAlterControl compares the current size with
  // it to tell whether somebody else has resized the window since.
  m_sizeOwn = size;
  m_nToday = TodayNow();
  m_nQuickLimit = 10;
  CString config;
  if (KR_OnGetConfigPath(config) == 0 && !config.IsEmpty()) {
    std::string ini = KrPathJoin((LPCSTR)config, "UserConfig.ini");
    int amount = (int)::GetPrivateProfileIntA("QuicklyTradeAmount", "Amount", 0, ini.c_str());
    // A missing, zero or negative amount leaves the limit at 10.
    if (amount > 0) m_nQuickLimit = amount;
  }
  if (m_source.FindServer() && m_source.LoadList()) FilterData();
  // Started even when the list has just come: the first pass with the window visible then finds
  // everything complete and stops the timer. If the server or the list was missing, the passes go
  // on every half second.
  SetTimer(KR_VERIFYCHOICE_LOADTIMER, 500, nullptr);
  SetTimer(KR_VERIFYCHOICE_DAYTIMER, 600000, nullptr);
  return TRUE;
}

void CKR_VerifyChoice::InitUIData() {
  static const char* fn = "CKR_VerifyChoice::InitUIData";
  CString folder;
  if (KR_OnGetDataFilePath(folder) != 0) {
    VC_LOG(fn, "获取存放文件目录失败");
    return;
  }
  if (folder.IsEmpty()) {
    VC_LOG(fn, "获取存放文件目录路径为NULL");
    return;
  }
  ::CreateDirectoryA(folder, nullptr);
  // CreateDirectory makes one level per call, so the parent folder comes first. Its result is
  // ignored because an existing folder also counts as a failure.
  std::string dir = KrPathJoin((LPCSTR)folder, "VerifyChoiceWnd");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  // Set only once both folder checks have passed. After an early return it stays empty, and
  // OnDestroy then saves nothing.
  m_strStatePath = KrPathJoin(dir, "UIData.data").c_str();
  CKR_DataSaveEx().KR_GetVerifyChoiceUIData(m_pSaved, m_nSaved, m_strStatePath);
}

// Both timers do their work only while the window is visible. They keep running while it is
// hidden, so a missing list or a change of day is picked up at the first tick after it is shown
// again.
void CKR_VerifyChoice::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_VERIFYCHOICE_LOADTIMER && IsWindowVisible()) {
    bool complete = false;
    // The board is refilled only when this pass brought a list, while complete is also set for a
    // list that was loaded earlier. The timer therefore stops even when there is nothing new to
    // show.
    if (m_source.TimerPass(complete)) FilterData();
    if (complete) KillTimer(KR_VERIFYCHOICE_LOADTIMER);
  } else if (nIDEvent == KR_VERIFYCHOICE_DAYTIMER && IsWindowVisible()) {
    long today = TodayNow();
    if (today != m_nToday) {
      // Restarted before the reload because a load frees the old list before it asks for the new
      // one. If no records come, the load timer finds the list missing and fetches it in a later
      // pass.
      SetTimer(KR_VERIFYCHOICE_LOADTIMER, 500, nullptr);
      m_nToday = today;
      if (m_source.LoadList()) FilterData();
    }
  }
  Default();
}

// Rebuilds the board from the source's list: copies the records, groups them by underlying,
// refills the combo box, restores a selection and shows that underlying. It runs after each
// successful load, so it has to keep what the user is looking at.
void CKR_VerifyChoice::FilterData() {
  static const char* fn = "CKR_VerifyChoice::FilterData";
  if (!m_source.basic || m_source.basicCount <= 0 || !m_grid.m_hWnd) return;
  // Read before the combo box is refilled, since the refill replaces the entries the selection
  // belongs to.
  CString keep;
  m_grid.GetCurUnderlying(keep);
  // The groups are built over these copies and not over the source's own list, which the next load
  // frees while the board is still in use.
  m_copies.assign(m_source.basic, m_source.basic + m_source.basicCount);
  int skipped = 0;
  m_groups = krboard::GroupByUnderlying(m_copies.data(), (int)m_copies.size(), false, &skipped);
  // The records are walked a second time only if the grouping skipped some, to log the code of
  // each one without a board code.
  for (int i = 0; skipped > 0 && i < (int)m_copies.size(); ++i)
    if (!krboard::HasBoardCode(&m_copies[i]))
      VC_LOG(fn, "期权交易代码[%s]在基本信息中无法找到与之对应的相关信息", krboard::TradeCode(&m_copies[i]).c_str());
  if (m_groups.empty()) {
    VC_LOG(fn, "标的个数为0");
    return;
  }
  CStringArray names;
  for (const krboard::Underlying& u : m_groups) names.Add(u.name.c_str());
  m_grid.FillUnderlyingCombo(names);
  // What the board showed before the refill goes first. The choice saved by an earlier window
  // counts only when nothing was selected yet, which is the case on the first fill.
  if (!keep.IsEmpty())
    m_grid.SelectUnderlying(keep);  // a reload keeps what the user shows
  else if (m_pSaved && m_nSaved > 0)
    m_grid.SelectUnderlying(krboard::FieldText(m_pSaved[0].szChoice, sizeof m_pSaved[0].szChoice).c_str());
  CString name;
  // The name is read back from the grid instead of being taken from the request above, so the
  // records shown belong to the entry that is really selected.
  m_grid.GetCurUnderlying(name);
  if (name.IsEmpty()) {
    VC_LOG(fn, "获取标的下拉框的值为NULL");
    return;
  }
  const krboard::Underlying* u = krboard::FindUnderlying(m_groups, (LPCSTR)name);
  if (u) ShowUnderlying(*u, fn);
}

// Brings one underlying onto the board: month headers first, then strikes, then rows and marks.
// Without months, or when the grid refuses the headers, it returns false before the choice and the
// strikes are touched.
bool CKR_VerifyChoice::ShowUnderlying(const krboard::Underlying& u, const char* fn) {
  std::vector<std::string> months = krboard::MonthsOf(u.records);
  if (months.empty()) {
    VC_LOG(fn, "日期个数为0");
    return false;
  }
  if (m_grid.GetFixedRowCount() != 1 || m_grid.GetColumnCount() != krboard::kColumns) {
    m_grid.SetFixedRowCount(1);
    m_grid.SetColumnCount(krboard::kColumns);
  }
  if (!m_grid.ShowMonthHeaders(months)) {
    VC_LOG(fn, "日期不为4（当月，下月，当季，下季）");
    return false;
  }
  // The choice is held as row and column. It is dropped before the strikes change, because the
  // same cell may stand for another contract afterwards.
  Unchoose();
  std::vector<KR_struExercisePrice> rows = krboard::StrikeRows(u.records, Variant::Window);
  WipeOffRepeatAndSort(rows);
  if (!m_strikes.empty()) DynamicAlterControl((int)m_strikes.size());
  return true;
}

void CKR_VerifyChoice::WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& rows) {
  // A single strike is logged but still goes on to be sorted into m_strikes; only an empty vector
  // ends here.
  if (rows.size() < 2) {
    VC_LOG("CKR_VerifyChoice::WipeOffRepeatAndSort", "行权价数组为NULL或为1");
    if (rows.empty()) return;
  }
  krboard::WipeOffRepeatAndSort(rows, m_strikes);
}

// Lays out the rows for m_strikes, marks the cells that hold contracts, puts the open marks back
// and fits the window. The rows come first because the marks are placed by row and column.
void CKR_VerifyChoice::DynamicAlterControl(int count) {
  static const char* fn = "CKR_VerifyChoice::DynamicAlterControl";
  if (count < 1 || !m_grid.m_hWnd) {
    VC_LOG(fn, "行权价个数为[%d]", count);
    return;
  }
  m_grid.ShowStrikeRows(m_strikes, m_nShownRows);
  std::vector<Rec> records;
  if (CurrentRecords(records, fn, "获取标的下拉框的值为NULL")) {
    m_grid.MarkContracts(records, m_strikes, Variant::Window);
    CString name;
    m_grid.GetCurUnderlying(name);
    // The open marks are rebuilt from the codes held for this underlying, not from the cells. Each
    // code is matched to a record and the record to a cell; a code without a record, or a record
    // without a cell, is passed over.
    CStringArray open;
    GetManageItem(name, open);
    std::vector<std::string> headers = m_grid.HeaderTexts();
    for (INT_PTR i = 0; i < open.GetSize(); ++i) {
      if (open[i].IsEmpty()) continue;
      for (Rec r : records) {
        if (krboard::TradeCode(r) != (LPCSTR)open[i]) continue;
        std::pair<int, int> cell = krboard::CellOf(r, headers, m_strikes, Variant::Window);
        // The open bit is added to the state the cell already has, so what MarkContracts has just
        // set is kept.
        if (cell.first >= 0)
          m_grid.SetItemState(cell.first, cell.second,
                              m_grid.GetItemState(cell.first, cell.second) | KR_BOARD_STATE_OPEN);
      }
    }
  }
  m_grid.Invalidate();
  // Sized to the board as its lists come while it still has the size it gave itself; a size a layout or the
  // trader gave it since is kept. Never activated: the trader may be in another window.
  CRect now;
  GetWindowRect(&now);
  if (now.Size() == m_sizeOwn) {
    m_sizeOwn = m_grid.BoardWindowSize(13);
    SetWindowPos(nullptr, 0, 0, m_sizeOwn.cx, m_sizeOwn.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  AfxKeepWindowOnWorkArea(m_hWnd);  // grown with the board: still on the screen
}

// Fills records for the underlying selected in the grid. They are cleared first, so a false result
// always leaves them empty. A null emptyText turns off the logging of both failures, and fn may
// then be null as well.
bool CKR_VerifyChoice::CurrentRecords(std::vector<Rec>& records, const char* fn, const char* emptyText) {
  records.clear();
  CString name;
  m_grid.GetCurUnderlying(name);
  if (name.IsEmpty()) {
    if (emptyText) VC_LOG(fn, "%s", emptyText);
    return false;
  }
  const krboard::Underlying* u = krboard::FindUnderlying(m_groups, (LPCSTR)name);
  if (!u) {
    if (emptyText) VC_LOG(fn, "在MAP中找不到标的[%s]", (LPCSTR)name);
    return false;
  }
  records = u->records;
  return true;
}

// Cells are turned into contracts by position, so the rows below the fixed ones must match
// m_strikes one for one. With 16 rows, 1 of them fixed, 15 strikes are expected; any other number
// makes the handlers ignore the event.
bool CKR_VerifyChoice::StrikesMatchRows(const char* fn) {
  int rows = m_grid.GetRowCount() - m_grid.GetFixedRowCount();
  if ((int)m_strikes.size() == rows) return true;
  KR_AddLogInfo(20001, 6, (std::string(KR_ERROR_LINE_HEAD) + kStrikeMismatch).c_str(), fn, __LINE__,
                (int)m_strikes.size(), rows);
  return false;
}

// The header texts are read from the grid at each call, so the lookup follows the months now
// shown. The result is null where no contract belongs to the cell.
Rec CKR_VerifyChoice::FindContract(int row, int col, const std::vector<Rec>& records) {
  return krboard::RecordAt(row, col, records, m_grid.HeaderTexts(), m_strikes, Variant::Window);
}

// The reverse of FindContract: from a trade code to its cell. A null code, no selected underlying
// or a code outside its records gives {-1, -1}. It passes no log text, so these cases stay silent.
std::pair<int, int> CKR_VerifyChoice::CellOfCode(const char* tradeCode) {
  std::vector<Rec> records;
  if (!tradeCode || !CurrentRecords(records, nullptr, nullptr)) return {-1, -1};
  for (Rec r : records)
    if (krboard::TradeCode(r) == tradeCode) return krboard::CellOf(r, m_grid.HeaderTexts(), m_strikes, Variant::Window);
  return {-1, -1};
}

// Clears the chosen bit and leaves the cell's other bits alone. The stored position may lie
// outside the grid after a change of rows, hence the IsValid test; it is reset to -1 in every
// case.
void CKR_VerifyChoice::Unchoose() {
  if (m_grid.IsValid(m_nChosenRow, m_nChosenCol)) {
    UINT state = m_grid.GetItemState(m_nChosenRow, m_nChosenCol);
    if (state & KR_BOARD_STATE_CHOSEN) {
      m_grid.SetItemState(m_nChosenRow, m_nChosenCol, state & ~KR_BOARD_STATE_CHOSEN);
      m_grid.RedrawCell(m_nChosenRow, m_nChosenCol);
    }
  }
  m_nChosenRow = m_nChosenCol = -1;
}

// WPARAM carries a pointer to the underlying's name, which is copied into a string before anything
// else happens. It returns 1 only when the new underlying is fully shown.
LRESULT CKR_VerifyChoice::OnStockComboSelChange(WPARAM underlying, LPARAM) {
  static const char* fn = "CKR_VerifyChoice::OnStockComboSelChange";
  std::string name = underlying ? (const char*)underlying : "";
  if (name.empty()) {
    VC_LOG(fn, "标的下拉框的值为NULL");
    return 0;
  }
  // Tested against the strikes of the underlying still on the board, before they are replaced.
  if (!StrikesMatchRows(fn)) return 0;
  const krboard::Underlying* u = krboard::FindUnderlying(m_groups, name);
  if (!u) return 0;
  return ShowUnderlying(*u, fn) ? 1 : 0;
}

LRESULT CKR_VerifyChoice::OnCellClick(WPARAM wRow, LPARAM lCol) {
  static const char* fn = "CKR_VerifyChoice::OnCellClick";
  int row = (int)wRow, col = (int)lCol;
  if (!m_grid.IsValid(row, col) || m_groups.empty() || !StrikesMatchRows(fn)) return 0;
  // A click on the cell already chosen keeps the choice; it does not switch it off.
  if (row == m_nChosenRow && col == m_nChosenCol) return 0;
  // The former choice goes before the new cell is examined. A click on an open contract or on a
  // cell without one therefore leaves nothing chosen.
  Unchoose();
  if (m_grid.GetItemState(row, col) & KR_BOARD_STATE_OPEN) return 0;
  std::vector<Rec> records;
  CString name;
  m_grid.GetCurUnderlying(name);
  if (name.IsEmpty()) {
    VC_LOG(fn, "获取标的下拉框为NULL");
    return 0;
  }
  if (!CurrentRecords(records, fn, nullptr) || !FindContract(row, col, records)) return 0;
  m_nChosenRow = row;
  m_nChosenCol = col;
  // Replaces the whole state; the open bit cannot be lost here, since open cells have returned
  // above.
  m_grid.SetItemState(row, col, KR_BOARD_STATE_CHOSEN);
  m_grid.RedrawCell(row, col);
  return 1;
}

// Gives the contract a ladder in three steps: the one remembered for its code, then any open
// ladder that shows it, and last a new one within the limit. It returns 1 when a ladder was
// brought forward or opened, and 0 otherwise.
LRESULT CKR_VerifyChoice::OnCellDbClick(WPARAM wRow, LPARAM lCol) {
  static const char* fn = "CKR_VerifyChoice::OnCellDbClick";
  int row = (int)wRow, col = (int)lCol;
  if (!m_grid.IsValid(row, col) || m_groups.empty() || !StrikesMatchRows(fn)) return 0;
  CString name;
  m_grid.GetCurUnderlying(name);
  if (name.IsEmpty()) {
    VC_LOG(fn, "获取标的下拉为NULL");
    return 0;
  }
  std::vector<Rec> records;
  if (!CurrentRecords(records, fn, nullptr)) return 0;
  Rec rec = FindContract(row, col, records);
  if (!rec) return 0;
  std::string code = krboard::TradeCode(rec);
  if (code.empty()) return 0;
  if (m_grid.GetItemState(row, col) & KR_BOARD_STATE_OPEN) {
    if (m_grid.IsValid(m_nChosenRow, m_nChosenCol) && (m_nChosenRow != row || m_nChosenCol != col)) Unchoose();
    // The ladder this board opened for the contract is brought forward while it is open. A mark with no such
    // ladder is looked up among the open ladders below; with none showing the contract (one gone without a
    // word) it is dropped and a ladder is opened for the contract, so the double click always gives a ladder
    // that shows it.
    auto known = m_openWindows.find(code);
    CObject* open = nullptr;
    if (known != m_openWindows.end() && KR_GetWnd(known->second, 40000, 40001, open) == 0 && open) {
      KR_ActivaWnd(known->second, 40000, 40001, RECT{0, 0, 0, 0});
      return 1;
    }
    m_openWindows.erase(code);
  }
  // A ladder the board did not open (from the menu, from the contract list, or switched to the contract with
  // 换) that shows the contract is brought forward, restored if minimised, rather than a second one opened.
  __int64 showing = 0;
  if (LadderShowing(code, showing)) {
    if (m_grid.IsValid(m_nChosenRow, m_nChosenCol) && (m_nChosenRow != row || m_nChosenCol != col)) Unchoose();
    KR_ActivaWnd(showing, 40000, 40001, RECT{0, 0, 0, 0});
    return 1;
  }
  // Both lookups have failed, so a mark still set here is stale. Its item is removed before the
  // count below, otherwise it would use up a place under the limit.
  if (m_grid.GetItemState(row, col) & KR_BOARD_STATE_OPEN) {
    RemoveManageItem(name, code.c_str());
    m_grid.SetItemState(row, col, m_grid.GetItemState(row, col) & ~KR_BOARD_STATE_OPEN);
    m_grid.SetItemBkColour(row, col, KR_BOARD_BACK_CONTRACT);
    m_grid.RedrawCell(row, col);
  }
  int open = 0;
  GetManageItemSize(open);
  // The limit is the highest count allowed: with 10, a ladder can be opened while 9 are held and
  // is refused at 10.
  if (open >= m_nQuickLimit) {
    CString text;
    text.Format("开启极速交易窗口个数超出设置上限[%d]", m_nQuickLimit);
    MessageBox(text, "提示", MB_ICONWARNING);
    return 0;
  }
  int id = -1;
  // The id keeps its starting value of -1 when none was given out, and that is what the next test
  // looks for.
  GetWndIdentify(id);
  if (id == -1) {
    VC_LOG(fn, "获取窗口唯一标识失败");
    return 0;
  }
  if (KR_ActivaWnd(id, 40000, 40001, RECT{g_cascade.x, g_cascade.y, 0, 0}) != 0) {
    VC_LOG(fn, "创建窗口失败");
    return 0;
  }
  CObject* obj = nullptr;
  KR_GetWnd(id, 40000, 40001, obj);
  // Gives null both for no object and for an object that is not a window, so one test covers the
  // two.
  CWnd* wnd = obj ? DYNAMIC_DOWNCAST(CWnd, obj) : nullptr;
  if (!wnd) {
    VC_LOG(fn, "获取窗口信息失败");
    return 0;
  }
  if (wnd->m_hWnd) {
    // SendMessage returns only after the ladder has handled the message, so pointers to local text
    // stay valid for as long as it needs them.
    wnd->SendMessage(WM_KR_SHOWOPTION, 0, (LPARAM)code.c_str());
    // The ladder takes a contract through its switch (the contract list hands it one the same way): the
    // window opened shows the contract that was double-clicked, not an empty ladder.
    char buffer[25] = {};
    // At most 24 characters go into a zeroed buffer of 25, so the text stays terminated even when
    // a longer code is cut.
    strncpy(buffer, code.c_str(), 24);
    wnd->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0);
    HoldManageItem(name, code.c_str());  // the ladder may have told it already
    // Remembered by code, so that the next double click finds this ladder without asking the
    // others.
    m_openWindows[code] = id;
    CRect rc;
    wnd->GetWindowRect(&rc);
    // The next ladder goes 20 to the right and 30 down, from 10,150 to 30,180, as long as this one
    // starts more than 400 above the screen's bottom. On a screen 1080 high that means a top below
    // 680; from there on the cascade starts again.
    if (rc.top < ::GetSystemMetrics(SM_CYSCREEN) - 400)
      g_cascade = {g_cascade.x + 20, g_cascade.y + 30};
    else
      g_cascade = {10, 150};
  }
  return 1;
}

// Asks each open ladder in turn whether it shows the code and takes the first that answers
// non-zero. The instance is written only in that case, so the caller's value stands when the
// result is false.
bool CKR_VerifyChoice::LadderShowing(const std::string& code, __int64& instance) {
  void* list = nullptr;
  int count = 0;
  if (KR_GetWnd(-1, 40000, 40001, list, count) != 0 || !list) return false;
  const KR_struOpenWnd* rows = static_cast<const KR_struOpenWnd*>(list);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    CWnd* w = rows[i].wnd;
    // An entry may have no window or one already destroyed; only live windows are asked.
    if (w && ::IsWindow(w->m_hWnd) && w->SendMessage(WM_KR_QUICKTRADESHOWS, 0, (LPARAM)code.c_str()) != 0) {
      instance = rows[i].instance;
      found = true;
    }
  }
  // The list is freed here after the search, which is why a hit ends the loop through its
  // condition and not with a return.
  delete[] rows;
  return found;
}

// A std::string must not be built from a null pointer, so a missing argument becomes empty text
// that the callers can test.
static const char* TextArg(WPARAM p) {
  return p ? (const char*)p : "";
}

// Adds the code unless it is already held. The double click and the ladder's own start message
// both come through here for the same ladder, and it must be entered once.
void CKR_VerifyChoice::HoldManageItem(const CString& underlying, const CString& code) {
  CStringArray held;
  GetManageItem(underlying, held);
  for (INT_PTR i = 0; i < held.GetSize(); ++i)
    if (held[i] == code) return;
  AddManageItem(underlying, code);
}

// Shared first half of the start and quit messages: updates the held items, then looks for the
// cell to repaint. True means the contract belongs to the underlying now shown; its cell may still
// be {-1, -1}, so the callers test the row before they paint.
bool CKR_VerifyChoice::ReportedCell(const char* fn, WPARAM underlying, LPARAM code, bool quit,
                                    std::pair<int, int>& cell) {
  cell = {-1, -1};
  std::string name = TextArg(underlying), trade = TextArg((WPARAM)code);
  if (name.empty() || trade.empty()) {
    VC_LOG(fn, "标的代码或者期权合约代码为NULL");
    return false;
  }
  // The count against the limit follows the ladders whatever the board shows: a ladder that closed (or shows
  // another contract now) gives its item back, one that opened takes one.
  if (quit) {
    m_openWindows.erase(trade);
    RemoveManageItem(name.c_str(), trade.c_str());
  } else if (const krboard::Underlying* of = krboard::FindUnderlying(m_groups, name)) {
    // Only a code found among the underlying's records is held; an unknown one takes no place
    // under the limit.
    for (Rec r : of->records)
      if (krboard::TradeCode(r) == trade) HoldManageItem(name.c_str(), trade.c_str());
  }
  if (!m_grid.m_hWnd) {
    VC_LOG(fn, "列表控件句柄为NULL");
    return false;
  }
  if (!StrikesMatchRows(fn)) return false;
  CString shown;
  m_grid.GetCurUnderlying(shown);
  if (shown.IsEmpty()) {
    VC_LOG(fn, "%s", quit ? "获取标的下拉框的值为NULL" : "获取标的下拉框为NULL");
    return false;
  }
  const krboard::Underlying* u = krboard::FindUnderlying(m_groups, name);
  // A report for an underlying that is not on the board ends here. Its item has been updated
  // above, and DynamicAlterControl puts the mark on when that underlying is shown.
  if (name != (LPCSTR)shown || !u) return false;
  bool known = false;
  for (Rec r : u->records) known = known || krboard::TradeCode(r) == trade;
  if (!known) {
    VC_LOG(fn, "期权交易代码[%s]在基本信息中无法找到与之对应的相关信息", trade.c_str());
    return false;
  }
  cell = CellOfCode(trade.c_str());
  return true;
}

LRESULT CKR_VerifyChoice::OnQuicklyTradeStart(WPARAM underlying, LPARAM code) {
  std::pair<int, int> cell;
  if (!ReportedCell("CKR_VerifyChoice::OnQuicklyTradeStart", underlying, code, false, cell)) return 0;
  if (cell.first >= 0) {
    // The position is forgotten without Unchoose, because the next line overwrites the cell's
    // whole state and the chosen bit goes with it.
    if (cell.first == m_nChosenRow && cell.second == m_nChosenCol) m_nChosenRow = m_nChosenCol = -1;
    m_grid.SetItemState(cell.first, cell.second, KR_BOARD_STATE_OPEN);
    m_grid.RedrawCell(cell.first, cell.second);
  }
  return 1;
}

LRESULT CKR_VerifyChoice::OnQuicklyTradeQuit(WPARAM underlying, LPARAM code) {
  std::pair<int, int> cell;
  if (!ReportedCell("CKR_VerifyChoice::OnQuicklyTradeQuit", underlying, code, true, cell)) return 0;
  if (cell.first >= 0) {
    UINT state = m_grid.GetItemState(cell.first, cell.second);
    // A cell without the open mark is left alone, so a repeated quit message changes nothing on
    // the board.
    if (state & KR_BOARD_STATE_OPEN) {
      m_grid.SetItemState(cell.first, cell.second, state & ~KR_BOARD_STATE_OPEN);
      m_grid.SetItemBkColour(cell.first, cell.second, KR_BOARD_BACK_CONTRACT);
      m_grid.RedrawCell(cell.first, cell.second);
    }
  }
  return 1;
}

void CKR_VerifyChoice::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  m_grid.FitUnderTitle(this);
}

void CKR_VerifyChoice::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  m_grid.LimitTracking(lpMMI);
  Default();
}

void CKR_VerifyChoice::OnDestroy() {
  KR_VerifyChoiceSaveData record;
  CString name;
  // A window gets WM_DESTROY before its children are destroyed, so the selection can still be read
  // from the grid here.
  if (m_grid.m_hWnd) m_grid.GetCurUnderlying(name);
  // A name longer than 15 bytes is cut. With no selection the record is still written, only
  // without a name.
  if (!name.IsEmpty()) memcpy(record.szChoice, (LPCSTR)name, std::min<size_t>(name.GetLength(), 15));
  if (!m_strStatePath.IsEmpty()) CKR_DataSaveEx().KR_SetVerifyChoiceUIData(&record, 1, m_strStatePath);
  CKR_DialogExt::OnDestroy();
}

BOOL CKR_VerifyChoice::PreTranslateMessage(MSG* pMsg) {
  // Runs ahead of the base class, so the base works on the message as this call leaves it.
  CKR_VerifyChoiceGridCtrl::EmptyEnterEscape(pMsg);
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// TRUE reports the help request as handled, so F1 opens nothing.
BOOL CKR_VerifyChoice::OnHelpInfo(HELPINFO*) {
  return TRUE;
}
