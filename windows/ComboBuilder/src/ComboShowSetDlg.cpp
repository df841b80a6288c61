// The board's show settings dialog and its column grid.
#include "KrComboShowSetDlg.h"

#include "LayoutStore.h"
#include "KrShowSetDlg.h"  // KrDataFilePath

// ---- column grid ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_ShowSetGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_ShowSetGridCtrl, CKR_GridCtrlExt)
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

namespace {
// A positive height is the height of the character cell, not of the letters alone. OnInitDialog
// also uses this as a base and replaces the face name for the edit's font.
LOGFONTA SongFont(int height) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "宋体", LF_FACESIZE);
  return lf;
}
KRGRIDCTRL_HEAD ShowSetHead(const char* title, int type, int size, int width, int align) {
  KRGRIDCTRL_HEAD h;
  lstrcpynA(h.szTitle, title, sizeof h.szTitle);
  h.nType = type;
  h.nSize = size;
  h.nWidth = width;
  h.nId = 77;
  h.nAlign = align;
  return h;
}
}  // namespace

// The first default cell is that of the fixed header row, the second that of the ordinary cells;
// both get the same font, but centring and back colour are set on the ordinary cells here.
CKR_ShowSetGridCtrl::CKR_ShowSetGridCtrl() {
  SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
  SetGridBkColor(RGB(239, 239, 239));
  SetDefCellHeight(23);
  const LOGFONTA song = SongFont(15);
  GetDefaultCell(TRUE, FALSE)->SetFont(&song);
  CGridDefaultCell* cell = GetDefaultCell(FALSE, FALSE);
  cell->SetFont(&song);
  cell->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  cell->SetBackClr(RGB(239, 239, 239));
  m_bHighLightRow = FALSE;
}

// Removes the horizontal scroll bar style before the default handling works out the client area,
// so no room is kept for the bar. The zero flags keep ModifyStyle from calling SetWindowPos, which
// could bring this message back again.
void CKR_ShowSetGridCtrl::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  ModifyStyle(WS_HSCROLL, 0, 0);
  Default();
}

// Grid row 0 holds the titles, so table entry i stands in grid row i + 1. The column heads being
// configured are themselves the grid's records, hence the record size. The grid gets a pointer
// into the table, so the caller passes one that outlives the call, as the dialog does with
// m_table.
void CKR_ShowSetGridCtrl::Fill(const std::vector<KRGRIDCTRL_HEAD>& table,
                               const std::vector<krbuilder::ShowSetRowState>& rows) {
  KRGRIDCTRL_HEAD heads[4] = {ShowSetHead("认购", 31010, 0, 48, 1), ShowSetHead("认沽", 31010, 0, 48, 1),
                              ShowSetHead("背景", 31010, 0, 48, 3), ShowSetHead("栏目", 31006, 64, 128, 1)};
  SetHeadInfo(heads, 4, (int)sizeof(KRGRIDCTRL_HEAD));
  // Tick and Radio look for exactly these cell classes; with another class in these columns they
  // return null and States reads the row as switched off.
  SetColumnType(0, RUNTIME_CLASS(CGridCellCheck));
  SetColumnType(1, RUNTIME_CLASS(CGridCellCheck));
  SetColumnType(2, RUNTIME_CLASS(CGridCellRadio));
  for (int c = 0; c < 3; ++c) SetColumnEdit(c, TRUE);
  SetGridCtrlData((char*)table.data(), (int)table.size());
  for (int c = 0; c < 4; ++c) SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
  for (int r = 1; r <= (int)table.size(); ++r) {
    // Rows beyond the given states get a default state, so a shorter or empty vector is allowed.
    const krbuilder::ShowSetRowState s = r - 1 < (int)rows.size() ? rows[(size_t)r - 1] : krbuilder::ShowSetRowState();
    if (CGridCellCheck* call = Tick(r, 0)) call->SetCheck(s.call);
    if (CGridCellCheck* put = Tick(r, 1)) put->SetCheck(s.put);
    // The first two rows get an inactive, unchecked radio button whatever their state says; from
    // row 3 on the mark follows s.bar.
    if (CGridCellRadio* radio = Radio(r))
      radio->SetRadioState(r <= 2 ? (DFCS_BUTTONRADIO | DFCS_INACTIVE)
                                  : s.bar ? (DFCS_BUTTONRADIO | DFCS_CHECKED) : DFCS_BUTTONRADIO);
  }
}

// Side 0 is the call column, any other value the put column. Null comes back when the cell is
// missing or is not a check cell, so callers test the result.
CGridCellCheck* CKR_ShowSetGridCtrl::Tick(int nRow, int nSide) {
  return dynamic_cast<CGridCellCheck*>(GetCell(nRow, nSide == 0 ? 0 : 1));
}

CGridCellRadio* CKR_ShowSetGridCtrl::Radio(int nRow) { return dynamic_cast<CGridCellRadio*>(GetCell(nRow, 2)); }

// The reverse of Fill: element i describes grid row i + 1, the order in which the dialog pairs the
// states with m_table. A missing cell counts as off.
std::vector<krbuilder::ShowSetRowState> CKR_ShowSetGridCtrl::States() {
  std::vector<krbuilder::ShowSetRowState> rows;
  for (int r = 1; r < GetRowCount(); ++r) {
    krbuilder::ShowSetRowState s;
    s.call = Tick(r, 0) && Tick(r, 0)->GetCheck();
    s.put = Tick(r, 1) && Tick(r, 1)->GetCheck();
    // The radio state is a set of flags that includes the button style, so the checked bit must be
    // masked out; the whole value is nonzero even for an unchecked button.
    s.bar = Radio(r) && (Radio(r)->GetRadioState() & DFCS_CHECKED);
    rows.push_back(s);
  }
  return rows;
}

// ---- dialog -----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ShowSetDlg, CKR_DialogExt)
ON_BN_CLICKED(KR_IDC_SHOWSET_SYNC, OnSync)
ON_BN_CLICKED(KR_IDC_SHOWSET_MIRROR, OnMirror)
ON_BN_CLICKED(KR_IDC_SHOWSET_FREE, OnFree)
ON_BN_CLICKED(KR_IDC_SHOWSET_STRIKEUP, OnStrikeUp)
ON_BN_CLICKED(KR_IDC_SHOWSET_STRIKEDOWN, OnStrikeDown)
ON_NOTIFY(UDN_DELTAPOS, KR_IDC_SHOWSET_SPIN, OnFontSpin)
ON_MESSAGE(WM_KR_RADIOCELL, OnRadioCell)
ON_MESSAGE(WM_KR_CHECKCELL, OnCheckCell)
ON_WM_WINDOWPOSCHANGED()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKR_ShowSetDlg::CKR_ShowSetDlg(CWnd* pParent)
    : CKR_DialogExt(KR_IDD_COMBO_SHOWSET, pParent), m_nCount(0), m_nSideLink(1), m_nStrikeOrder(1), m_nBarColumn(0) {
  m_brBack.CreateSolidBrush(RGB(239, 239, 239));
}

CKR_ShowSetDlg::~CKR_ShowSetDlg() {}

// Switches MFC to this module's state for the length of the call, so that the dialog template is
// looked up in this module's resources and not in the host program's.
INT_PTR CKR_ShowSetDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_DialogExt::DoModal();
}

// Makes the buttons of a group exclusive by setting them all from one id, independent of any group
// set in the dialog template.
void CKR_ShowSetDlg::CheckOnly(UINT nOn, std::initializer_list<UINT> group) {
  for (UINT id : group) CheckDlgButton(id, id == nOn ? BST_CHECKED : BST_UNCHECKED);
}

// Sets up the controls, then reads the stored record, then builds the grid from it. The record has
// to be read first because the tick states and the marked background row come from it.
BOOL CKR_ShowSetDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  LOGFONTA label = SongFont(13);
  m_fontLabel.CreateFontIndirect(&label);
  LOGFONTA arial = SongFont(15);
  lstrcpynA(arial.lfFaceName, "Arial", LF_FACESIZE);
  m_fontEdit.CreateFontIndirect(&arial);
  for (UINT id : {7053u, 7061u, 7062u, 7054u, 7055u, 7065u, 7066u, 7067u})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_fontLabel);
  if (!m_edFont.m_hWnd) m_edFont.SubclassDlgItem(KR_IDC_SHOWSET_FONT, this);
  if (CWnd* edit = GetDlgItem(KR_IDC_SHOWSET_FONT)) {
    edit->SetFont(&m_fontEdit);
    // Limits typing to two characters. The limit applies to the user's input, not to text set with
    // SetDlgItemText.
    edit->SendMessage(EM_LIMITTEXT, 2, 0);
  }
  // The entries hold references, so the loop attaches the dialog's own button members and not
  // copies of them.
  struct {
    PngButton& button;
    UINT id;
    const char* text;
  } buttons[] = {{m_btnOk, IDOK, "确定"}, {m_btnCancel, IDCANCEL, "取消"}};
  for (auto& b : buttons) {
    if (!GetDlgItem(b.id)) continue;
    b.button.SubclassDlgItem(b.id, this);
    b.button.LoadImageFile(L"config\\icon\\btn.png");
    b.button.m_strCaption = b.text;
  }

  // The settings file; without a data folder nothing is read.
  m_nCount = 0;
  m_record = KR_SelfHelpShowSet();
  if (KrDataFilePath("SelfHelpStrategy", "showset.data", m_strPath)) {
    KR_SelfHelpShowSet* records = nullptr;
    int count = 0;
    // Just the first record of the file is used. The loader hands over an array, which is freed
    // below on success and failure alike.
    if (CKR_DataSaveEx().KR_GetSelfHelpShowSet(records, count, m_strPath) == 0 && records && count > 0) {
      m_record = records[0];
      m_nCount = 1;
    }
    delete[] records;
  }
  CString font;
  if (m_nCount > 0) {
    font.Format("%d", m_record.nNumber);
    m_nStrikeOrder = m_record.nSetting2 != 0 ? 1 : 0;
    // Values other than 1 and 2 fall back to 0: a stored 7 opens with the SYNC button checked.
    m_nSideLink = m_record.nSetting1 == 1 ? 1 : m_record.nSetting1 == 2 ? 2 : 0;
  } else {
    font = "15";
    m_nStrikeOrder = 1;
    m_nSideLink = 1;
  }
  SetDlgItemText(KR_IDC_SHOWSET_FONT, font);
  CheckOnly(m_nStrikeOrder ? KR_IDC_SHOWSET_STRIKEUP : KR_IDC_SHOWSET_STRIKEDOWN,
            {KR_IDC_SHOWSET_STRIKEUP, KR_IDC_SHOWSET_STRIKEDOWN});
  // The same pairing of values and buttons as in OnSideLink: 0 SYNC, 1 MIRROR, 2 FREE. Both places
  // must agree, or a saved choice would come back as another one.
  CheckOnly(m_nSideLink == 1 ? KR_IDC_SHOWSET_MIRROR : m_nSideLink == 2 ? KR_IDC_SHOWSET_FREE : KR_IDC_SHOWSET_SYNC,
            {KR_IDC_SHOWSET_SYNC, KR_IDC_SHOWSET_MIRROR, KR_IDC_SHOWSET_FREE});

  // The column grid.
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, KR_IDC_SHOWSET_GRID)) return TRUE;
  // The table is kept in a member because OnRadioCell looks up column ids in it by row and OnOK
  // builds the record from it.
  m_table = krbuilder::ShowSetColumnTable();
  const std::vector<krbuilder::ShowSetRowState> rows = krbuilder::ShowSetRowsOf(m_table, m_nCount > 0 ? &m_record : nullptr);
  m_grid.Fill(m_table, rows);
  // A default cell id is not valid in the grid, which tells OnRadioCell that there is no earlier
  // mark to clear.
  m_radioCell = CCellID();
  m_nBarColumn = 0;
  // Remembers the marked row so that OnRadioCell can clear it later; rows[4] becomes cell (5, 2).
  // If several rows were marked, the last would be the one remembered.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].bar) {
      m_radioCell = CCellID((int)i + 1, 2);
      m_nBarColumn = m_table[i].nId;
    }
  PlaceGrid();
  return TRUE;
}

// Leaves 5 pixels on the left, 6 on the right and 150 at the bottom: a client area of 400 by 500
// gives a grid 389 wide and 350 high. Position messages also arrive before the grid exists, hence
// the check.
void CKR_ShowSetDlg::PlaceGrid() {
  if (!m_grid.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_grid.MoveWindow(rc.left + 5, rc.top, rc.right - 6 - (rc.left + 5), rc.Height() - 150, TRUE);
}

void CKR_ShowSetDlg::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  PlaceGrid();
}

void CKR_ShowSetDlg::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(239, 239, 239));
}

// A read-only or disabled edit also asks for its colours as a static control, so the font field is
// excluded by id and keeps the base class's colours. The brush returned belongs to the dialog and
// must live as long as its controls.
HBRUSH CKR_ShowSetDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const UINT id = pWnd ? (UINT)::GetDlgCtrlID(pWnd->m_hWnd) : 0;
  if (nCtlColor == CTLCOLOR_STATIC && id != KR_IDC_SHOWSET_FONT) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)m_brBack.m_hObject;
  }
  return CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
}

// SYNC and MIRROR both even out the call and put ticks at once, by reading the grid, letting
// EqualiseSides adjust the rows and writing them back. FREE leaves the ticks as they are.
void CKR_ShowSetDlg::OnSideLink(UINT nId) {
  m_nSideLink = nId == KR_IDC_SHOWSET_SYNC ? 0 : nId == KR_IDC_SHOWSET_MIRROR ? 1 : 2;
  CheckOnly(nId, {KR_IDC_SHOWSET_SYNC, KR_IDC_SHOWSET_MIRROR, KR_IDC_SHOWSET_FREE});
  if (m_nSideLink == 2 || !m_grid.m_hWnd) return;
  std::vector<krbuilder::ShowSetRowState> rows = m_grid.States();
  krbuilder::EqualiseSides(rows);
  for (int r = 1; r <= (int)rows.size(); ++r) {
    if (m_grid.Tick(r, 0)) m_grid.Tick(r, 0)->SetCheck(rows[(size_t)r - 1].call);
    if (m_grid.Tick(r, 1)) m_grid.Tick(r, 1)->SetCheck(rows[(size_t)r - 1].put);
  }
}

void CKR_ShowSetDlg::OnStrikeUp() {
  m_nStrikeOrder = 1;
  CheckOnly(KR_IDC_SHOWSET_STRIKEUP, {KR_IDC_SHOWSET_STRIKEUP, KR_IDC_SHOWSET_STRIKEDOWN});
}

void CKR_ShowSetDlg::OnStrikeDown() {
  m_nStrikeOrder = 0;
  CheckOnly(KR_IDC_SHOWSET_STRIKEDOWN, {KR_IDC_SHOWSET_STRIKEUP, KR_IDC_SHOWSET_STRIKEDOWN});
}

void CKR_ShowSetDlg::OnFontSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMUPDOWN* ud = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  CString text;
  GetDlgItemText(KR_IDC_SHOWSET_FONT, text);
  // Reduces the step to its sign, so an accelerated spin still moves by one: 5 becomes 1, -5
  // becomes -1.
  const int delta = ud->iDelta > 0 ? 1 : ud->iDelta < 0 ? -1 : 0;
  CString shown;
  shown.Format("%d", krbuilder::FontSpin(text, delta));
  SetDlgItemText(KR_IDC_SHOWSET_FONT, shown);
  *pResult = 0;
}

// Keeps a single background row marked. The old mark is cleared only when it lies in another row,
// since otherwise the cell just clicked would lose its own. Going from row 4 to row 6 clears row 4
// and takes the id of m_table[5].
LRESULT CKR_ShowSetDlg::OnRadioCell(WPARAM wParam, LPARAM lParam) {
  const int row = (int)wParam, col = (int)lParam;
  if (!m_grid.m_hWnd || !m_grid.IsValid(row, col)) return 1;
  if (m_grid.IsValid(m_radioCell) && m_radioCell.row != row) {
    if (CGridCellRadio* old = m_grid.Radio(m_radioCell.row)) old->SetRadioState(DFCS_BUTTONRADIO);
  }
  m_radioCell = CCellID(row, col);
  if (row - 1 < (int)m_table.size()) m_nBarColumn = m_table[(size_t)row - 1].nId;
  return 1;
}

// While the sides are linked (0 or 1), copies the new tick to the other side of the same row: a
// tick set in row 4, column 1 also sets row 4, column 0. With 2, or in a column past the two tick
// columns, nothing is copied.
LRESULT CKR_ShowSetDlg::OnCheckCell(WPARAM wParam, LPARAM lParam) {
  const int row = (int)wParam, col = (int)lParam;
  if ((m_nSideLink != 0 && m_nSideLink != 1) || !m_grid.m_hWnd || !m_grid.IsValid(row, col) || col > 1) return 1;
  CGridCellCheck* from = m_grid.Tick(row, col);
  CGridCellCheck* to = m_grid.Tick(row, col == 0 ? 1 : 0);
  if (from && to) to->SetCheck(from->GetCheck());
  return 1;
}

void CKR_ShowSetDlg::OnOK() {
  if (m_strPath.IsEmpty()) return;  // no data folder: nothing to store, only Cancel closes
  CString font;
  GetDlgItemText(KR_IDC_SHOWSET_FONT, font);
  // The stored record is built from what the controls show now. Without a grid window an empty
  // list of states is passed.
  m_record = krbuilder::ShowSetRecord(m_table, m_grid.m_hWnd ? m_grid.States() : std::vector<krbuilder::ShowSetRowState>(),
                                      font, m_nSideLink, m_nStrikeOrder);
  m_nCount = 1;
  CKR_DataSaveEx().KR_SetSelfHelpShowSet(&m_record, 1, m_strPath);
  EndDialog(IDOK);
}
