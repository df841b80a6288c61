// SymbolPicker: the option board (calls of four expiry months left, strikes in the middle, puts right)
// with its underlying combo box, the modal selection dialog CKR_Com_VerifySelect that trade windows run on
// their own templates, and the chooser window CKR_VerifyChoice that the window hub opens.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGridCombo.h"
#include "KrOptionBoard.h"
#include "KrQuoteStore.h"

#ifdef SYMBOLPICKER_BUILD
#define SYMBOLPICKER_API KR_DLL_EXPORT
#else
#define SYMBOLPICKER_API KR_DLL_IMPORT
#endif

// Messages of the board to its parent (posted).
#define WM_KR_BOARDCLICK (WM_USER + 300)       // row, column
#define WM_KR_BOARDDBLCLICK (WM_USER + 301)    // row, column
#define WM_KR_BOARDUNDERLYING (WM_USER + 302)  // the chosen underlying's text, 0
// Quick-trade windows to the chooser: underlying name text, option trade code text.
#define WM_KR_QUICKTRADESTART (WM_USER + 712)
#define WM_KR_QUICKTRADEQUIT (WM_USER + 708)
// The chooser to an open quick-trade window: 0, the option trade code text; nonzero when the window shows that
// contract (how a double click finds a ladder it did not open itself: one opened from the menu or switched).
#define WM_KR_QUICKTRADESHOWS (WM_USER + 714)
// The chooser to a quick-trade window it opened: 0, the option trade code text.
#ifndef WM_KR_SHOWOPTION
#define WM_KR_SHOWOPTION (WM_USER + 707)
#endif

#define KR_BOARD_COMBO_ID 100001
#define KR_BOARD_STATE_CHOSEN 0x40
#define KR_BOARD_STATE_OPEN 0x200
#define KR_BOARD_BACK_STRIKE RGB(1, 42, 105)
#define KR_BOARD_BACK_CONTRACT RGB(0, 100, 200)
#define KR_BOARD_BACK_HEADER RGB(19, 151, 193)

// The market data a board reads: the server entries, the option market's handle and the option basic
// information list (kind 1032), each replaced by the next fetch and freed with the holder. The handle is kept
// while the market data layer knows it; one that ended (a switch of site, a new login) is looked up again
// before the list is fetched.
struct SYMBOLPICKER_API KrOptionSource {
  KrOptionSource() = default;
  KrOptionSource(const KrOptionSource&) = delete;
  KrOptionSource& operator=(const KrOptionSource&) = delete;
  ~KrOptionSource();
  // Looks for the option market server; true when found.
  bool FindServer();
  // The held server while the layer knows it, else the one found now; true when one is held.
  bool HoldServer();
  // Fetches the list from the option market server (held as HoldServer says); true when records came.
  bool LoadList();
  // One pass of a load timer: finds the server when none is held or it ended, fetches the list while none is held.
  // True when the list just came; `complete` tells whether server and list are both held.
  bool TimerPass(bool& complete);
  CKRRADorivuServerAccountInfo* servers = nullptr;
  int serverCount = 0;
  int optionHandle = -1;
  KRMD_struOptionBasicInfo* basic = nullptr;
  int basicCount = 0;
};

// One board cell: dark plain cells, a sunken gradient for the chosen contract and a raised one for a
// contract whose quick-trade window is open (GDI+ is used for those two only).
class SYMBOLPICKER_API CKR_VerifyChoiceItemCell : public CGridCell {
  DECLARE_DYNCREATE(CKR_VerifyChoiceItemCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  // GDI+ gradients drawn by this class in this process (chosen and open cells only).
  static long GetGradientCount();
};

// The option board grid with the underlying combo box over the header of the strike column.
class SYMBOLPICKER_API CKR_VerifyChoiceGridCtrl : public CKR_GridCtrl {
  DECLARE_DYNCREATE(CKR_VerifyChoiceGridCtrl)
 public:
  CKR_VerifyChoiceGridCtrl();
  ~CKR_VerifyChoiceGridCtrl() override;

  void FillUnderlyingCombo(CStringArray& names);
  void SelectUnderlying(const CString& name);
  void GetCurUnderlying(CString& name);
  void PlaceUnderlyingCombo();
  int SetStrikeColumnFont(const LOGFONTA* lf);
  int SetStrikeColumnColour();
  CKRComboBox& GetCombo() { return m_combo; }
  // A board cell back to black with no state, dropped from the selected cells.
  void ClearCell(int row, int col);
  // The header texts of the nine columns (row 0).
  std::vector<std::string> HeaderTexts();
  int SumColumnWidths() const;
  int SumRowHeights() const;
  // The layout both boards start from: rows (one fixed) and columns, widths 35 and 70 (strike column),
  // header and strike column looks, the combo over the strike header.
  void InitBoardLayout(int rows, int columns);
  // The month headers for exactly four months (false, headers untouched, for another count), each shown whole:
  // where a month is wider than its column at the board's header font, the month headers take a smaller one.
  bool ShowMonthHeaders(const std::vector<std::string>& months);
  // Rows for the strikes with their texts and cleared contract cells; shownRows is the row count the
  // board had (the strike look is given to the rows added since) and becomes the new one.
  void ShowStrikeRows(const std::vector<KR_struExercisePrice>& strikes, int& shownRows);
  // Contract cells blue; returns how many were found.
  int MarkContracts(const std::vector<krboard::Rec>& records, const std::vector<KR_struExercisePrice>& strikes,
                    krboard::Variant v);
  // The window size that fits the board: columns + scroll bar + border wide; rows (at most 200) high.
  CSize BoardWindowSize(int extraHeight, int extraWidth = 0);
  // The board over the owner's whole window below its 28-pixel title bar.
  void FitUnderTitle(CWnd* owner);
  // The owner's tracking limits: a fixed width and at most the height of every row.
  void LimitTracking(MINMAXINFO* lpMMI);
  // Empties a key-down of Enter or Escape (key code and flags 0) so neither closes the board's window.
  static void EmptyEnterEscape(MSG* pMsg);

  CKRComboBox m_combo;
  CFont m_comboFont;
  CString m_strCurUnderlying;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnComboSelChange();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int BoardCellAt(CPoint point, int& row, int& col);
  void FitMonthHeaders();
  DECLARE_MESSAGE_MAP()
};

// The modal option chooser run by trade windows on their own templates. After IDOK the two public texts
// hold the chosen contract's trade code and name. Closing by the title bar ends it with 100.
class SYMBOLPICKER_API CKR_Com_VerifySelect : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_Com_VerifySelect)
 public:
  CKR_Com_VerifySelect(UINT nIDTemplate, CWnd* pParent);
  CKR_Com_VerifySelect();
  ~CKR_Com_VerifySelect() override;

  void SetPosition(int x, int y);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnClose();
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnCellClick(WPARAM row, LPARAM column);
  afx_msg LRESULT OnStockComboSelChange(WPARAM underlying, LPARAM);

  int GetMarketAccountInfo();
  int GetOptionBasicListInfo();
  void FilterData();
  void InitializeGridCtrl(int rows, int columns);
  void DynamicAlterControl(int count);
  void WipeOffRepeat(CStringArray& items);
  void WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& rows);
  void SortStringArray(CStringArray& items, int ascending);
  // Local date (YYYYMMDD) and time of day (HHMMSS) from one clock reading.
  void GetTime(long& date, long& time);

  CKR_VerifyChoiceGridCtrl* GetGrid() const { return m_pGrid; }
  const std::vector<KR_struExercisePrice>& GetStrikes() const { return m_strikes; }

  CString m_strContractCode;
  CString m_strContractName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void ResizeToGrid(int extraHeight);
  bool CurrentRecords(std::vector<krboard::Rec>& records);
  std::vector<std::string> Headers();
  void ShowMonths(const std::vector<std::string>& months);
  void ShowStrikes(const std::vector<krboard::Rec>& records);

  CKR_VerifyChoiceGridCtrl* m_pGrid;
  KrOptionSource m_source;
  std::vector<KRMD_struOptionBasicInfo> m_copies;  // the records the groups point into
  std::vector<krboard::Underlying> m_groups;       // by underlying, first-seen order
  std::vector<KR_struExercisePrice> m_strikes;
  int m_nShownRows;
  int m_nPosX, m_nPosY;
  DECLARE_MESSAGE_MAP()
};
