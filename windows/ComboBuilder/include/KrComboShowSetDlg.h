// The board's show settings dialog (template 7002 "显示设置"): the font size, the strike order, the side link
// and, in the column grid, which figure columns each side shows and which is drawn as bars. It reads and
// writes one KR_SelfHelpShowSet in <data folder>\SelfHelpStrategy\showset.data through LayoutStore. Without a
// data folder it starts from the defaults and OK does nothing (Cancel closes it).
#pragma once

#include "KrComboBuilderWidgets.h"
#include "KrComboShowSetRules.h"
#include "KrDialogExt.h"

enum : UINT {
  KR_IDD_COMBO_SHOWSET = 7002,
  KR_IDC_SHOWSET_STRIKEUP = 7054,
  KR_IDC_SHOWSET_STRIKEDOWN = 7055,
  KR_IDC_SHOWSET_FONT = 7059,
  KR_IDC_SHOWSET_SPIN = 7060,
  KR_IDC_SHOWSET_SYNC = 7065,
  KR_IDC_SHOWSET_MIRROR = 7066,
  KR_IDC_SHOWSET_FREE = 7067,
  KR_IDC_SHOWSET_GRID = 43334,
};

// The column grid: the 28 heads of the column table as its rows, tick cells for each side, the bar radio.
class COMBOBUILDER_API CKR_ShowSetGridCtrl : public CKR_GridCtrlExt {
  DECLARE_DYNCREATE(CKR_ShowSetGridCtrl)
 public:
  CKR_ShowSetGridCtrl();
  // The four columns, their cells and look; then the table's rows with the given states.
  void Fill(const std::vector<KRGRIDCTRL_HEAD>& table, const std::vector<krbuilder::ShowSetRowState>& rows);
  // The states the cells hold now, one per table row.
  std::vector<krbuilder::ShowSetRowState> States();
  CGridCellCheck* Tick(int nRow, int nSide);  // nSide 0 call, 1 put; nRow 1-based
  CGridCellRadio* Radio(int nRow);

 protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()
};

class COMBOBUILDER_API CKR_ShowSetDlg : public CKR_DialogExt {
 public:
  explicit CKR_ShowSetDlg(CWnd* pParent = nullptr);
  ~CKR_ShowSetDlg() override;
  // Modal, from this library's template whichever module shows it.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // After IDOK: the record written (count 1); before, the one read (count 0 without).
  const KR_SelfHelpShowSet* GetRecord() const { return m_nCount > 0 ? &m_record : nullptr; }
  int GetRecordCount() const { return m_nCount; }
  const CString& GetFilePath() const { return m_strPath; }
  int GetSideLink() const { return m_nSideLink; }
  int GetStrikeOrder() const { return m_nStrikeOrder; }
  CKR_ShowSetGridCtrl& Grid() { return m_grid; }

 protected:
  afx_msg void OnSideLink(UINT nId);
  afx_msg void OnStrikeUp();
  afx_msg void OnStrikeDown();
  afx_msg void OnSync() { OnSideLink(KR_IDC_SHOWSET_SYNC); }
  afx_msg void OnMirror() { OnSideLink(KR_IDC_SHOWSET_MIRROR); }
  afx_msg void OnFree() { OnSideLink(KR_IDC_SHOWSET_FREE); }
  afx_msg void OnFontSpin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnRadioCell(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckCell(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
  void CheckOnly(UINT nOn, std::initializer_list<UINT> group);
  void PlaceGrid();

  KR_SelfHelpShowSet m_record;
  int m_nCount;
  int m_nSideLink, m_nStrikeOrder;
  int m_nBarColumn;
  CCellID m_radioCell;
  CString m_strPath;
  CKR_ShowSetGridCtrl m_grid;
  std::vector<KRGRIDCTRL_HEAD> m_table;
  PngButton m_btnOk, m_btnCancel;
  CNumEdit m_edFont;  // the font size: whole numbers, pastes through the one paste rule
  CFont m_fontLabel, m_fontEdit;
  CBrush m_brBack;
};
