// The query grid of the stock query panes, the exercise and the builder windows: GridBox's record grid with
// a pane kind that chooses its context menu, the command a heading click posts and whether Enter and double
// clicks go to the parent (KrQueryGridCore.h: GridKindOf); coded texts and colours for the type codes
// 31011-31014; and two cell classes that paint alternating rows and the heading row with its sort mark.
//
// The owner creates the grid as a child, sets the pane kind and the action row (-1), describes the columns
// with SetHeadInfo and hands over records with SetGridCtrlData. What the grid posts to its parent:
//   a menu item other than 32500 ("复制")  the item's id, wParam the action row, lParam 0
//   Enter (kind 1)                          32502, wParam the highlighted row (it becomes the action row)
//   a double click on a cell (kind 1)       WM_KRGRID_DBLCLK, wParam row, lParam column
//   a heading click (not column 0)          the kind's refresh command, wParam 0
#pragma once

#include "GridBox.h"
#include "KrExport.h"
#include "KrQueryGridCore.h"

#ifdef QUERYKIT_BUILD
#define QUERYKIT_GRID_API KR_DLL_EXPORT
#else
#define QUERYKIT_GRID_API KR_DLL_IMPORT
#endif

#define WM_KRGRID_DBLCLK (WM_USER + 701)
// Clicks the strategy builder's form of the grid posts (wParam 0, lParam 0; the row is the action row).
#define WM_KRGRID_ROWCLICK (WM_USER + 48)
#define WM_KRGRID_ROWOPEN (WM_USER + 49)

// Ordinary cells: alternating row colours, the selection colour, a sunken edge or lines for fixed cells and
// an outlined sort mark in the heading row.
class QUERYKIT_GRID_API CKR_DefGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_DefGridCell)

 public:
  CKR_DefGridCell();
  ~CKR_DefGridCell() override;
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// Heading cells: the heading colour with lines, and a filled arrow head as sort mark.
class QUERYKIT_GRID_API CKR_HeadGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_HeadGridCell)

 public:
  CKR_HeadGridCell();
  ~CKR_HeadGridCell() override;
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

  // The right and bottom border lines: RGB(239,239,239); a grid of another look uses a subclass that sets
  // its own colour at construction (CKR_DarkHeadGridCell).
  COLORREF m_crBorder;
};

// Heading cells with darker right and bottom lines, RGB(152,150,151): the exercise window's and the strategy
// builder's grids.
class QUERYKIT_GRID_API CKR_DarkHeadGridCell : public CKR_HeadGridCell {
  DECLARE_DYNCREATE(CKR_DarkHeadGridCell)

 public:
  CKR_DarkHeadGridCell();
};

// Gives every cell of the heading row (row 0) of grid the cell class; 1 when the grid has rows, 0 (nothing
// done) without rows or without a grid.
QUERYKIT_GRID_API int SetHeadCellType(CGridCtrl* grid, CRuntimeClass* cellClass);

class QUERYKIT_GRID_API CKR_QueryGridCtrl : public CKR_GridCtrlExt {
  DECLARE_DYNCREATE(CKR_QueryGridCtrl)

 public:
  CKR_QueryGridCtrl();
  ~CKR_QueryGridCtrl() override;

  void SetPaneKind(int kind) { m_nPaneKind = kind; }
  int GetPaneKind() const { return m_nPaneKind; }
  void SetActionRow(int row) {
    m_nActionRow = row;
    KeepActionRecord(row);
  }
  int GetActionRow() const { return m_nActionRow; }
  // A copy of the record the row of the last action showed when the action was taken (the double click's row,
  // the row Enter or the context menu acts on, SetActionRow's): the parent handles the posted message later,
  // perhaps after new records were put in the rows, and finds the record the user pointed at in this copy.
  // Empty when that row showed no record.
  const std::vector<char>& GetActionRecord() const { return m_actionRecord; }
  // The strategy builder's form (off by default): its type codes and price-type names, its menus by kind
  // ("复制" first), the columns its header clicks leave unsorted (KrQueryGridCore.h: BuilderCodedText,
  // BuilderGridMenu, BuilderColumnSorts), no command posted on a header click, and its clicks: kind 1 a left
  // click in column 0 or a double click in another column of a data row posts WM_KRGRID_ROWCLICK, kind 4 a
  // double click outside column 0 posts WM_KRGRID_ROWOPEN, each with that row as the action row.
  void SetBuilderTable(BOOL on) { m_bBuilderTable = on; }
  BOOL IsBuilderTable() const { return m_bBuilderTable; }

  // Colours, fonts, list mode, single-row selection and sorting by a heading click.
  void InitGrid();
  // The grid's text, a tab after every cell and "\r\n" after every row, the heading row first; empty when
  // the grid has no data rows.
  CString CopyText();
  // Copies CopyText to the clipboard (nothing for a grid without data rows). Whether it was placed.
  BOOL CopyToClipboard();
  // Highlights (and selects) a data row; -1 none.
  void HighlightRow(int row);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  void OnFixedRowClick(CCellID& cell) override;
  int OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                              unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont) override;

 protected:
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMenuCommand(UINT nId);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
  // Copies the record the row shows now into the action record (emptied for a row without one).
  void KeepActionRecord(int row);

  int m_nPaneKind;
  int m_nActionRow;
  BOOL m_bBuilderTable;
  std::vector<char> m_actionRecord;
};
