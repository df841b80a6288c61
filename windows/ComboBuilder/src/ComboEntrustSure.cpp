// The leg confirmation dialog and its grid.
#include "KrComboEntrustSureDlg.h"
#include "ComboHeldServers.h"

#include <cstring>

#include "KrMarketCodes.h"
#include "KrQuoteStore.h"

// ---- grid -------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_EntrustSureGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_EntrustSureGridCtrl, CKR_GridCtrlExt)
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

namespace {
LOGFONTA ConfirmFont(LPCSTR face, int height) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}
KRGRIDCTRL_HEAD ConfirmHead(const char* title, int type, int offset, int size, int decimals, int width, int id,
                            int align) {
  KRGRIDCTRL_HEAD h;
  lstrcpynA(h.szTitle, title, sizeof h.szTitle);
  h.nType = type;
  h.nOffset = offset;
  h.nSize = size;
  h.nDecimals = decimals;
  h.nWidth = width;
  h.nId = id;
  h.nAlign = align;
  return h;
}
}  // namespace

CKR_EntrustSureGridCtrl::CKR_EntrustSureGridCtrl() {
  SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
  SetGridBkColor(RGB(239, 239, 239));
  SetGridLineColor(RGB(239, 239, 239));
  SetDefCellHeight(23);
  const LOGFONTA head = ConfirmFont("宋体", 15), cell = ConfirmFont("Arial", 15);
  GetDefaultCell(TRUE, FALSE)->SetFont(&head);
  GetDefaultCell(TRUE, TRUE)->SetFont(&head);
  for (BOOL fixedCol : {FALSE, TRUE}) {
    CGridDefaultCell* c = GetDefaultCell(FALSE, fixedCol);
    c->SetFont(&cell);
    c->SetBackClr(RGB(255, 255, 255));
  }
  GetDefaultCell(FALSE, FALSE)->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  m_bHighLightRow = FALSE;
}

// Each head gives a byte offset and size inside KR_struLegConfirm, so the struct and this table
// must change together. The quantity, for one, takes 8 bytes at 76 and ends at 84, where 方式
// begins. OnUpdateItem picks a cell's text by the head's id, not by its column number.
void CKR_EntrustSureGridCtrl::SetColumns() {
  KRGRIDCTRL_HEAD heads[6] = {
      ConfirmHead("合约编码", 31006, 0, 16, 0, 70, 10092, 5),  ConfirmHead("合约名称", 31006, 16, 32, 0, 130, 10093, 5),
      ConfirmHead("委托数量", 31007, 76, 8, 0, 68, 10087, 3),  ConfirmHead("方式", 31005, 84, 4, 0, 65, 10090, 1),
      ConfirmHead("价格", 31009, 88, 8, 4, 65, 10089, 3),      ConfirmHead("买卖", 31005, 104, 4, 0, 65, 10088, 1),
  };
  SetHeadInfo(heads, 6, (int)sizeof(krbuilder::KR_struLegConfirm));
  SetFixedColumnCount(2);
  for (int c = 0; c < 6; ++c) SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
}

// Default hands the message to the window procedure with its own parameters, so the grid base
// class's handler does not run.
void CKR_EntrustSureGridCtrl::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }

// Replaces the text of a leg's cell where ConfirmCellText has one for the column; on a null from
// it strText keeps what the caller put there. Heading rows answer -1, the others 0, even with no
// record behind them.
int CKR_EntrustSureGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long&, unsigned long&,
                                          unsigned int&, LOGFONTA*&, unsigned long&) {
  if (nRow < GetFixedRowCount()) return -1;
  const char* record = GetRecord(nRow);
  if (!record || nCol >= GetHeadCount()) return 0;
  krbuilder::KR_struLegConfirm row;
  std::memcpy(&row, record, sizeof row);
  if (const char* text = krbuilder::ConfirmCellText(GetHeads()[nCol].nId, row)) strText = text;
  return 0;
}

// ---- dialog -----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_EntrustSureDlg, CKR_DialogExt)
ON_WM_SHOWWINDOW()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKR_EntrustSureDlg::CKR_EntrustSureDlg(CWnd* pParent)
    : CKR_DialogExt(KR_IDD_COMBO_ENTRUSTSURE, pParent), m_nOptionMarket(-1), m_nStockMarket(-1) {}

CKR_EntrustSureDlg::~CKR_EntrustSureDlg() {}

// Keeps a copy, so the caller's array may go once this returns. A count of zero or less, or a null
// array, leaves the earlier rows. Call it before the dialog is shown: the grid and the totals are
// filled in OnShowWindow.
void CKR_EntrustSureDlg::SetLegRows(int nCount, const krbuilder::KR_struLegConfirm* pRows) {
  if (nCount <= 0 || !pRows) return;
  m_rows.assign(pRows, pRows + nCount);
}

// The module state is switched so that MFC looks for the dialog template in this module's
// resources, and is put back on return.
INT_PTR CKR_EntrustSureDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_DialogExt::DoModal();
}

BOOL CKR_EntrustSureDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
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
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, KR_IDC_ENTRUSTSURE_GRID)) return FALSE;
  m_grid.SetColumns();
  // Has to come before the first ShowTotals: the option market starts at -1, and SnapshotOf finds
  // no prices while it is negative.
  krbuilder::HoldMarketServers(m_nOptionMarket, m_nStockMarket, false);
  CRect rc;
  GetClientRect(&rc);
  // A client area 500 wide and 300 high gives a grid at x 4, 491 wide and 250 high: 5 free on the
  // right, 50 at the bottom. OnWindowPosChanged repeats the sum, so change both.
  m_grid.MoveWindow(rc.left + 4, rc.top, rc.Width() - 9, rc.Height() - 50, TRUE);
  return TRUE;
}

void CKR_EntrustSureDlg::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  // Position changes also arrive before OnInitDialog has created the grid.
  if (!m_grid.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_grid.MoveWindow(rc.left + 4, rc.top, rc.Width() - 9, rc.Height() - 50, TRUE);
}

bool CKR_EntrustSureDlg::SnapshotOf(const krbuilder::KR_struLegConfirm& row, krbuilder::SnapshotPrices& out) const {
  if (m_nOptionMarket < 0) return false;
  CKRDCM_struOptionMarketCode key;
  std::memset(&key, 0, sizeof key);
  // The sizes are those of the key's fields, so the row's fields must be at least as long.
  std::memcpy(key.szOptionCode, row.szCode, sizeof key.szOptionCode);
  std::memcpy(key.szTradeCode, row.szTradeCode, sizeof key.szTradeCode);
  std::memcpy(key.szName, row.szName, sizeof key.szName);
  key.nMarket = row.nExchange;
  // QuoteStore allocates the rows it returns: no buffer of ours whose size could be misstated.
  char* rows = nullptr;
  int count = 0;
  const bool held = KR_RADorivuGetMaintianData(m_nOptionMarket, 1104, rows, count, 0, reinterpret_cast<char*>(&key), 1,
                                               (KR_ENUM_TICKDATA)0) == 0 &&
                    rows && count > 0;
  // The prices sit at fixed byte offsets of the first row, the furthest read ending at byte 204.
  // Without a row, out is left untouched.
  if (held) {
    std::memcpy(&out.ask1, rows + 200, 4);
    std::memcpy(&out.last, rows + 136, 4);
    std::memcpy(&out.ref, rows + 108, 4);
  }
  delete[] rows;
  return held;
}

void CKR_EntrustSureDlg::ShowTotals() {
  // Sized once, as snaps keeps pointers into it that a later growth would break.
  std::vector<krbuilder::SnapshotPrices> prices(m_rows.size());
  std::vector<const krbuilder::SnapshotPrices*> snaps(m_rows.size(), nullptr);
  // Sides 1, 0, 1 with no quote for the third give {&prices[0], null, null}: only side 1 is looked
  // up, and null marks a row without prices.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].nSide == 1 && SnapshotOf(m_rows[i], prices[i])) snaps[i] = &prices[i];
  m_totals = krbuilder::LegConfirmTotals(m_rows, snaps);
  SetDlgItemText(KR_IDC_ENTRUSTSURE_COUNT, krbuilder::ContractCountText(m_totals.contracts).c_str());
  SetDlgItemText(KR_IDC_ENTRUSTSURE_PREMIUM, krbuilder::PremiumText(m_totals.premium).c_str());
}

void CKR_EntrustSureDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_DialogExt::OnShowWindow(bShow, nStatus);
  // Hiding sends this message too. Each showing with rows refills the grid and reads the prices
  // again.
  if (!bShow || m_rows.empty()) return;
  m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), (int)m_rows.size());
  ShowTotals();
}
