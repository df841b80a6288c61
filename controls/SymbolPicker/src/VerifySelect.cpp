// The modal option chooser that trade windows run on their own templates.
#include <algorithm>
#include "KrAfxPlace.h"

#include "MarketApi.h"
#include "ToolBox.h"

using krboard::Rec;
using krboard::Variant;

#define KR_VERIFYSELECT_GRID_ID 100112
#define KR_VERIFYSELECT_TIMER 1234

IMPLEMENT_DYNCREATE(CKR_Com_VerifySelect, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_Com_VerifySelect, CKR_DialogExt)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_MESSAGE(WM_KR_BOARDCLICK, OnCellClick)
ON_MESSAGE(WM_KR_BOARDUNDERLYING, OnStockComboSelChange)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
ON_WM_HELPINFO()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CKR_Com_VerifySelect::CKR_Com_VerifySelect(UINT nIDTemplate, CWnd* pParent)
    : CKR_DialogExt(nIDTemplate, pParent), m_pGrid(nullptr), m_nShownRows(-1), m_nPosX(-1), m_nPosY(-1) {}

// IMPLEMENT_DYNCREATE needs a constructor without arguments; this one hands on template 0 and no
// parent.
CKR_Com_VerifySelect::CKR_Com_VerifySelect() : CKR_Com_VerifySelect(0, nullptr) {}

CKR_Com_VerifySelect::~CKR_Com_VerifySelect() {
  // The grid's window is destroyed while its object still exists; only then is the object deleted.
  if (m_pGrid && m_pGrid->m_hWnd) m_pGrid->DestroyWindow();
  delete m_pGrid;
}

void CKR_Com_VerifySelect::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
}

// Has to be called before the dialog runs, since only OnInitDialog reads the position. A negative
// coordinate leaves both values as they were, and the initial -1 means that no position was asked
// for.
void CKR_Com_VerifySelect::SetPosition(int x, int y) {
  if (x < 0 || y < 0) return;
  m_nPosX = x;
  m_nPosY = y;
}

BOOL CKR_Com_VerifySelect::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME);
  SetWindowText("品种选择");
  m_pGrid = new CKR_VerifyChoiceGridCtrl;
  if (!m_pGrid->Create(CRect(0, 0, 0, 0), this, KR_VERIFYSELECT_GRID_ID)) return FALSE;
  InitializeGridCtrl(10, krboard::kColumns);
  // Applied after the grid has given the dialog its first size. If the board then runs off the
  // screen, the next ResizeToGrid moves it back.
  if (m_nPosX >= 0 && m_nPosY >= 0) SetWindowPos(nullptr, m_nPosX, m_nPosY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (GetMarketAccountInfo() && GetOptionBasicListInfo()) FilterData();
  // Runs even when the list was loaded above. The first visible pass then stops it; otherwise the
  // passes go on until server and list are both there.
  SetTimer(KR_VERIFYSELECT_TIMER, 500, nullptr);
  return TRUE;
}

int CKR_Com_VerifySelect::GetMarketAccountInfo() {
  return m_source.FindServer() ? 1 : 0;
}

int CKR_Com_VerifySelect::GetOptionBasicListInfo() {
  return m_source.LoadList() ? 1 : 0;
}

void CKR_Com_VerifySelect::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_VERIFYSELECT_TIMER && IsWindowVisible()) {
    bool complete = false;
    // The board is filled only by a pass that brought a list, whereas complete also covers a list
    // loaded before, so the timer ends in both cases.
    if (m_source.TimerPass(complete)) FilterData();
    if (complete) KillTimer(KR_VERIFYSELECT_TIMER);
  }
  Default();
}

void CKR_Com_VerifySelect::ResizeToGrid(int extraHeight) {
  if (!m_pGrid || !m_pGrid->m_hWnd) return;
  CSize size = m_pGrid->BoardWindowSize(extraHeight);
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  // Opened at a button's corner and grown with the board: moved back onto the screen where it would run off.
  AfxKeepWindowOnWorkArea(m_hWnd);
}

void CKR_Com_VerifySelect::InitializeGridCtrl(int rows, int columns) {
  if (rows < 2 || columns < 1 || !m_pGrid || !m_pGrid->m_hWnd) return;
  m_pGrid->InitBoardLayout(rows, columns);
  // Kept for DynamicAlterControl, which hands it to the grid when the strikes replace these first
  // rows.
  m_nShownRows = rows;
  ResizeToGrid(13);
}

// Gives the records of the selected underlying. They are cleared first, so each false return,
// whether for no grid, no selection or an unknown name, leaves them empty.
bool CKR_Com_VerifySelect::CurrentRecords(std::vector<Rec>& records) {
  records.clear();
  if (!m_pGrid || !m_pGrid->m_hWnd) return false;
  CString name;
  m_pGrid->GetCurUnderlying(name);
  if (name.IsEmpty()) return false;
  const krboard::Underlying* u = krboard::FindUnderlying(m_groups, (LPCSTR)name);
  if (!u) return false;
  records = u->records;
  return true;
}

// Uses the grid without a test; OnCellClick has made sure that it exists before it calls this.
std::vector<std::string> CKR_Com_VerifySelect::Headers() {
  return m_pGrid->HeaderTexts();
}

void CKR_Com_VerifySelect::ShowMonths(const std::vector<std::string>& months) {
  m_pGrid->ShowMonthHeaders(months);
}

// Turns records into strikes, sorts them without repeats into m_strikes and rebuilds the rows from
// that. The month headers are the caller's task and are set before this call.
void CKR_Com_VerifySelect::ShowStrikes(const std::vector<Rec>& records) {
  std::vector<KR_struExercisePrice> rows = krboard::StrikeRows(records, Variant::Dialog);
  WipeOffRepeatAndSort(rows);
  if (!m_strikes.empty()) DynamicAlterControl((int)m_strikes.size());
}

void CKR_Com_VerifySelect::FilterData() {
  if (!m_source.basic || m_source.basicCount <= 0 || !m_pGrid || !m_pGrid->m_hWnd) return;
  // Groups are built over this copy, because the source frees its own list at the next load.
  m_copies.assign(m_source.basic, m_source.basic + m_source.basicCount);
  m_groups = krboard::GroupByUnderlying(m_copies.data(), (int)m_copies.size(), true);
  CStringArray names;
  for (const krboard::Underlying& u : m_groups) names.Add(u.name.c_str());
  m_pGrid->FillUnderlyingCombo(names);
  std::vector<Rec> records;
  // The combo box has just been refilled, so this takes the records of whatever entry it now has
  // selected.
  if (!CurrentRecords(records)) return;
  std::vector<std::string> months = krboard::MonthsOf(records);
  if (months.empty()) return;
  if (m_pGrid->GetFixedRowCount() == 1 && m_pGrid->GetColumnCount() == krboard::kColumns) {
    // On a board with the standard layout, any other number of months ends the fill before headers
    // or strikes are changed.
    if (months.size() != (size_t)krboard::kMonths) return;
    ShowMonths(months);
  }
  ShowStrikes(records);
}

void CKR_Com_VerifySelect::WipeOffRepeat(CStringArray& items) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) v.push_back((LPCSTR)items[i]);
  krboard::WipeOffRepeat(v);
  // The result may be shorter than the input, so the array is emptied and filled again.
  items.RemoveAll();
  for (const std::string& s : v) items.Add(s.c_str());
}

void CKR_Com_VerifySelect::WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& rows) {
  krboard::WipeOffRepeatAndSort(rows, m_strikes);
}

void CKR_Com_VerifySelect::SortStringArray(CStringArray& items, int ascending) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) v.push_back((LPCSTR)items[i]);
  krboard::SortStrings(v, ascending);
  // Sorting keeps the number of items, so they can be written back in place.
  for (size_t i = 0; i < v.size(); ++i) items[(INT_PTR)i] = v[i].c_str();
}

void CKR_Com_VerifySelect::DynamicAlterControl(int count) {
  if (count < 1 || !m_pGrid || !m_pGrid->m_hWnd) return;
  // The rows are laid out before the contracts are marked, as the marks need their cells, and the
  // dialog is fitted last to the finished board.
  m_pGrid->ShowStrikeRows(m_strikes, m_nShownRows);
  std::vector<Rec> records;
  if (CurrentRecords(records)) m_pGrid->MarkContracts(records, m_strikes, Variant::Dialog);
  m_pGrid->Invalidate();
  ResizeToGrid(13);
}

LRESULT CKR_Com_VerifySelect::OnStockComboSelChange(WPARAM underlying, LPARAM) {
  if (!m_pGrid || !m_pGrid->m_hWnd || !underlying) return 0;
  std::string name = (const char*)underlying;
  // An empty name is treated like an unknown one: the board stays as it is and 0 is returned.
  const krboard::Underlying* u = name.empty() ? nullptr : krboard::FindUnderlying(m_groups, name);
  if (!u) return 0;
  std::vector<std::string> months = krboard::MonthsOf(u->records);
  if (months.empty()) return 0;
  if (m_pGrid->GetFixedRowCount() == 1 && m_pGrid->GetColumnCount() == krboard::kColumns &&
      months.size() == (size_t)krboard::kMonths)
    ShowMonths(months);
  ShowStrikes(u->records);
  return 1;
}

// One click picks the contract and ends the dialog. Clicks outside the grid, or on a cell without
// a contract, return 0 and leave it open.
LRESULT CKR_Com_VerifySelect::OnCellClick(WPARAM wRow, LPARAM lColumn) {
  int row = (int)wRow, col = (int)lColumn;
  if (!m_pGrid || !m_pGrid->m_hWnd || row < 0 || row >= m_pGrid->GetRowCount() || col < 0 ||
      col >= m_pGrid->GetColumnCount())
    return 0;
  std::vector<Rec> records;
  if (!CurrentRecords(records)) return 0;
  // The row is used as a position in m_strikes, so the rows below the fixed ones must equal the
  // strikes in number: 11 rows with 1 fixed need 10 strikes.
  if ((int)m_strikes.size() != m_pGrid->GetRowCount() - m_pGrid->GetFixedRowCount()) return 0;
  Rec rec = krboard::RecordAt(row, col, records, Headers(), m_strikes, Variant::Dialog);
  if (!rec) return 0;
  // Code and name are stored before OnOK, so the caller finds them once the dialog has ended.
  m_strContractCode = krboard::TradeCode(rec).c_str();
  m_strContractName = krboard::ContractName(rec).c_str();
  CKR_DialogExt::OnOK();
  return 1;
}

void CKR_Com_VerifySelect::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  // The message can arrive while the dialog is being created, before OnInitDialog has made the
  // grid.
  if (m_pGrid) m_pGrid->FitUnderTitle(this);
}

void CKR_Com_VerifySelect::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  if (m_pGrid) m_pGrid->LimitTracking(lpMMI);
  Default();
}

BOOL CKR_Com_VerifySelect::PreTranslateMessage(MSG* pMsg) {
  CKR_VerifyChoiceGridCtrl::EmptyEnterEscape(pMsg);
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKR_Com_VerifySelect::OnClose() {
  // Closing the window ends the dialog with 100, which a caller can tell from IDOK, the result of
  // a picked contract, and from IDCANCEL.
  EndDialog(100);
}

BOOL CKR_Com_VerifySelect::OnHelpInfo(HELPINFO*) {
  return TRUE;
}

void CKR_Com_VerifySelect::OnLButtonDown(UINT, CPoint) {
  // Default passes the current message on with its original parameters, so the handler needs none
  // of its own arguments.
  Default();
}

void CKR_Com_VerifySelect::OnMouseMove(UINT, CPoint) {
  Default();
}

void CKR_Com_VerifySelect::OnRButtonUp(UINT, CPoint) {
  Default();
}

void CKR_Com_VerifySelect::GetTime(long& date, long& time) {
  KR_GetTimeInfo(date, time);
}
