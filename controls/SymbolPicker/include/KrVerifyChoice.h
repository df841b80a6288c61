// The chooser window of the window hub (20000/20001): the option board beside the trade windows. A click
// marks a contract, a double click opens (or activates) a quick-trade window for it, contracts with an
// open quick-trade window are drawn raised; the underlying is kept between sessions and the option list
// is reloaded once a day.
#pragma once

#include <map>

#include "KrLayoutRecords.h"
#include "KrSymbolPicker.h"

#define IDD_KR_VERIFYCHOICE 27000
#define KR_VERIFYCHOICE_GRID_ID 100006
#define KR_VERIFYCHOICE_LOADTIMER 1234
#define KR_VERIFYCHOICE_DAYTIMER 1235

// The plug-in entry point: registers the chooser with the window hub. 0.
extern "C" SYMBOLPICKER_API int KR_RegistInit();

class SYMBOLPICKER_API CKR_VerifyChoice : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_VerifyChoice)
 public:
  CKR_VerifyChoice();
  ~CKR_VerifyChoice() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg LRESULT OnCellClick(WPARAM row, LPARAM column);
  afx_msg LRESULT OnCellDbClick(WPARAM row, LPARAM column);
  afx_msg LRESULT OnStockComboSelChange(WPARAM underlying, LPARAM);
  afx_msg LRESULT OnQuicklyTradeStart(WPARAM underlying, LPARAM code);
  afx_msg LRESULT OnQuicklyTradeQuit(WPARAM underlying, LPARAM code);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

  void InitUIData();
  void FilterData();
  void WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& rows);
  void DynamicAlterControl(int count);

  // For the program's tests.
  CKR_VerifyChoiceGridCtrl& GetGrid() { return m_grid; }
  int GetChosenRow() const { return m_nChosenRow; }
  int GetChosenCol() const { return m_nChosenCol; }
  int GetQuickTradeLimit() const { return m_nQuickLimit; }
  const CString& GetStatePath() const { return m_strStatePath; }
  long GetToday() const { return m_nToday; }
  // The grid cell of a trade code of the shown underlying, or (-1, -1).
  std::pair<int, int> CellOfCode(const char* tradeCode);
  // The cascade point for the next quick-trade window (process-wide).
  static POINT GetCascadePoint();
  static void SetCascadePoint(POINT p);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  bool CurrentRecords(std::vector<krboard::Rec>& records, const char* fn, const char* emptyText);
  bool StrikesMatchRows(const char* fn);
  krboard::Rec FindContract(int row, int col, const std::vector<krboard::Rec>& records);
  bool ShowUnderlying(const krboard::Underlying& u, const char* fn);
  void Unchoose();
  // The checks both quick-trade reports share (with their log lines): true when the report is for a
  // contract of the shown underlying; cell is its board cell, or (-1, -1).
  bool ReportedCell(const char* fn, WPARAM underlying, LPARAM code, bool quit, std::pair<int, int>& cell);
  // Adds the managed item of an open quick-trade window unless it is held already (the window and the board
  // may both report one opening).
  static void HoldManageItem(const CString& underlying, const CString& code);
  // The open quick-trade window that shows the contract (each asked by WM_KR_QUICKTRADESHOWS), by its instance.
  static bool LadderShowing(const std::string& code, __int64& instance);
  long TodayNow();

  CKR_VerifyChoiceGridCtrl m_grid;
  int m_nChosenRow, m_nChosenCol;
  std::vector<KRMD_struOptionBasicInfo> m_copies;
  std::vector<krboard::Underlying> m_groups;
  std::vector<KR_struExercisePrice> m_strikes;
  KrOptionSource m_source;
  int m_nShownRows;
  CSize m_sizeOwn;  // the size the window last gave itself (the board's), kept until a layout or the trader sizes it
  int m_nQuickLimit;
  CString m_strStatePath;
  KR_VerifyChoiceSaveData* m_pSaved;
  int m_nSaved;
  long m_nToday;
  std::map<std::string, __int64> m_openWindows;  // trade code -> the quick-trade window's instance
  DECLARE_MESSAGE_MAP()
};
