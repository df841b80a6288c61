// BreadthView's market statistics window CKR_MaketStatistic (window 30000/30005 "行情统计", template 13001):
// three filters (underlying, expiry month, calls or puts) over the option basic information choose the
// options whose code records go to QuoteStore with a request of kind 1310 every five seconds and on "查询";
// the answer's five values (total bid volume, total ask volume, open interest, traded volume, change in open
// interest) fill the one row of CMaketStatisticList. The filters are kept in
// <data>\MaketStatisticWnd\MaketStatisticUIData.data. The rules are BreadthViewCore's (KrBreadthCore.h).
// Window thread only.
#pragma once

#include <string>
#include <vector>

#include "GridBox.h"
#include "KrBreadthCore.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGridCombo.h"

#ifdef BREADTHVIEW_BUILD
#define BREADTHVIEW_API KR_DLL_EXPORT
#else
#define BREADTHVIEW_API KR_DLL_IMPORT
#endif

class BREADTHVIEW_API CMaketStatisticList : public CKR_GridCtrlExt {
 public:
  CMaketStatisticList();
  ~CMaketStatisticList() override;
};

class BREADTHVIEW_API CKR_MaketStatistic : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_MaketStatistic)
 public:
  enum { IDD = 13001, IDC_UNDERLYING = 13002, IDC_MONTH = 13004, IDC_SIDE = 13006, IDC_QUERY = 13007,
         IDC_GRID = 800001, kTimer = 1, kTimerMs = 5000, kModule = 30005,
         kGridTop = 30, kRowHeight = 23 };
  CKR_MaketStatistic(CWnd* pParent = nullptr);
  ~CKR_MaketStatistic() override;

  // One request of the chosen options to the option market server held (HoldServer; nothing without one);
  // whether it went out.
  bool SendStatisticRequest();
  const KR_MaketStatisticRow& Row() const { return m_row; }
  int SentCount() const { return m_nSent; }
  int MarketHandle() const { return m_nHandle; }
  int LastSentOptions() const { return int(m_group1.size() / krbreadth::kCodeBytes); }
  CString StateFile() const { return m_strFile; }
  CMaketStatisticList& Grid() { return m_grid; }
  CComboBox& UnderlyingCombo() { return m_cbUnderlying; }
  CComboBox& MonthCombo() { return m_cbMonth; }
  CComboBox& SideCombo() { return m_cbSide; }
  // The least client: the filters' row whole above the grid's head and its one row.
  CSize LeastClientSize() const override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnUnderlyingChanged();
  afx_msg void OnQuery();
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 1; }
  DECLARE_MESSAGE_MAP()

  bool FindServer();
  // The option market server kept while the layer knows it, else the one found now; true when one is held.
  bool HoldServer();
  void LoadLists();
  void FillCombos();
  void FillMonths();
  void LoadFilters();
  void SaveFilters();
  std::string Chosen(CComboBox& cb) const;

  int m_nHandle = -1;
  char* m_pCodes = nullptr;  // 1012
  int m_nCodes = 0;
  char* m_pBasics = nullptr;  // 1032
  int m_nBasics = 0;
  krbreadth::Lists m_lists;
  std::vector<char> m_group1;
  KR_MaketStatisticRow m_row;
  int m_nSent = 0;
  CString m_strFile;
  CKRComboBoxEx m_cbUnderlying, m_cbMonth, m_cbSide;
  CMaketStatisticList m_grid;
};
