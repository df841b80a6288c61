// The leg confirmation ("下单确认", template 7003): the legs about to be ordered together in a grid, the number
// of contracts and the premium the buy legs pay at the option snapshots' prices (QuoteStore's 1104 rows).
#pragma once

#include <vector>

#include "KrComboBuilderGrids.h"
#include "KrDialogExt.h"

enum : UINT {
  KR_IDD_COMBO_ENTRUSTSURE = 7003,
  KR_IDC_ENTRUSTSURE_COUNT = 7052,
  KR_IDC_ENTRUSTSURE_PREMIUM = 7088,
  KR_IDC_ENTRUSTSURE_GRID = 43336,
};

// The legs' grid: 364-byte confirmation rows, two fixed columns, texts of side, price type and a zero price.
class COMBOBUILDER_API CKR_EntrustSureGridCtrl : public CKR_GridCtrlExt {
  DECLARE_DYNCREATE(CKR_EntrustSureGridCtrl)
 public:
  CKR_EntrustSureGridCtrl();
  // The six columns of the confirmation.
  void SetColumns();
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;

 protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()
};

class COMBOBUILDER_API CKR_EntrustSureDlg : public CKR_DialogExt {
 public:
  explicit CKR_EntrustSureDlg(CWnd* pParent = nullptr);
  ~CKR_EntrustSureDlg() override;
  // Copies the rows (nothing for none).
  void SetLegRows(int nCount, const krbuilder::KR_struLegConfirm* pRows);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  const krbuilder::ConfirmTotals& GetTotals() const { return m_totals; }
  CKR_EntrustSureGridCtrl& Grid() { return m_grid; }

 protected:
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()
  // The snapshot prices of a row's contract from the option market's 1104 rows; false when none is held.
  bool SnapshotOf(const krbuilder::KR_struLegConfirm& row, krbuilder::SnapshotPrices& out) const;
  void ShowTotals();

  std::vector<krbuilder::KR_struLegConfirm> m_rows;
  CKR_EntrustSureGridCtrl m_grid;
  PngButton m_btnOk, m_btnCancel;
  int m_nOptionMarket, m_nStockMarket;  // QuoteStore handles, -1 while not found
  krbuilder::ConfirmTotals m_totals;
};
