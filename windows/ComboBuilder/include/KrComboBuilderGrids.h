// The builder's grids (ComboBuilder.dll): the leg grid CKR_OrderGridCtrl, the T-quote board grid
// CKR_StrategyGridCtrl with its leg cells CKR_StrategyGroupCheck. Their rules without windows are
// ComboBuilderCore's (KrComboLegRules.h, KrComboBoardRules.h). User-interface thread only.
#pragma once

#include <map>
#include <vector>

#include "KrComboBuilderWidgets.h"
#include "KrComboBoardRules.h"
#include "KrComboLegRules.h"

#define WM_KR_LEGCELL (WM_USER + 366)          // wParam 1 choose / 0 unchoose, lParam packed id
#define WM_KR_DELETELEG (WM_USER + 400)        // wParam grid row
#define WM_KR_ORDERLEG (WM_USER + 401)         // wParam grid row
#define WM_KR_LEGQUANTITYEDIT (WM_USER + 403)  // sent: wParam LPCSTR of the new text, lParam (column << 16) | row

// Leg grid column ids.
enum : int {
  KR_LEGCOL_NAME = 1,
  KR_LEGCOL_QUANTITY = 10087,
  KR_LEGCOL_SIDE = 10088,
  KR_LEGCOL_PRICE = 10089,
  KR_LEGCOL_PRICETYPE = 10090,
  KR_LEGCOL_DELETE = 10094,
  KR_LEGCOL_ORDER = 10095,
};

// The leg grid: the leg list's 148-byte rows; side, fonts and the Greeks' colour by column id; delete and order
// presses (columns 0 and 1 of data rows) posted to the parent; a double click opens the editor of an editable
// column outside the right 18 pixels (the spin buttons); a quantity edit is sent to the parent, an empty price
// edit keeps the price shown.
class COMBOBUILDER_API CKR_OrderGridCtrl : public CKR_GridCtrlExt {
  DECLARE_DYNCREATE(CKR_OrderGridCtrl)
 public:
  CKR_OrderGridCtrl();
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  void OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld) override;
  using CKR_GridCtrlExt::OnEndEditCell;
  int GetLastEditCell() const { return m_nLastEdit; }
  const CString& GetLastQuantityText() const { return m_strQuantity; }
  int ColumnId(int nCol) const;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()
  int m_nLastEdit;
  CString m_strQuantity;
  LOGFONTA m_lfName, m_lfCell;
};

// What the board asks the window that owns it: the strategy kind chosen now (990 custom).
class COMBOBUILDER_API IKrStrategyKindSource {
 public:
  virtual ~IKrStrategyKindSource() {}
  virtual int CurrentStrategyKind() const = 0;
};

// A leg cell of the board's middle columns: the buy or sell picture by column, "disable" over it (state
// 0x100) or the chosen picture (0x400); a press in the picture box posts WM_USER+366 choose, or unchoose of a
// chosen cell only in the custom kind. The state lives in the cell (SetLegState), not in the grid's word.
class COMBOBUILDER_API CKR_StrategyGroupCheck : public CGridCell {
  DECLARE_DYNCREATE(CKR_StrategyGroupCheck)
 public:
  CKR_StrategyGroupCheck();
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  BOOL GetTextRect(LPRECT pRect) override;
  CSize GetCellExtent(CDC* pDC) override;
  BOOL Edit(int, int, CRect, CPoint, UINT, UINT) override { return FALSE; }
  void SetLegState(int nState) { m_nLegState = nState; }
  int GetLegState() const { return m_nLegState; }
  const CRect& GetDrawnRect() const { return m_rect; }
  // The picture box of the last drawing.
  CRect PictureBox() const;

 protected:
  void OnClickDown(CPoint point) override;
  int m_nLegState;
  CRect m_rect;
};

// The T-quote board grid: call heads left, five middle columns, put heads right; every cell's look from
// KrComboBoardRules; bars from the rows' ratios; the clicked half-row marked (state bit 0x100 of the call or
// put cells), the hovered cell larger and bold (0x400); a context menu whose items post their messages.
class COMBOBUILDER_API CKR_StrategyGridCtrl : public CKR_GridCtrlExt, public IKrHalfRowGroups {
  DECLARE_DYNCREATE(CKR_StrategyGridCtrl)
 public:
  static const int kRowSize = 657;
  static const int kCallRatioAt = 288;
  static const int kPutRatioAt = 645;
  CKR_StrategyGridCtrl();
  ~CKR_StrategyGridCtrl() override;
  // FALSE (the grid unchanged) unless every group is above 0, every array given and total = F + G + S.
  BOOL SetBoardHeadInfo(int nTotal, KRGRIDCTRL_HEAD* pCall, int nCall, KRGRIDCTRL_HEAD* pMiddle, int nMiddle,
                        KRGRIDCTRL_HEAD* pPut, int nPut);
  void SetFontSize(int nSize);
  int GetFontSize() const { return m_nFontSize; }
  // Appends an item (commands 1325 on; ten at most); its message goes to the parent. An item with a bitmap
  // resource id above 0 shows that bitmap of the library's module as its menu picture.
  BOOL AddMenuItem(LPCSTR text, UINT message, UINT nBitmap = 0);
  void HighlightHalfRow(int nRow);
  int GetMarkedRow() const { return m_nMarkRow; }
  int GetMarkedSide() const { return m_nMarkSide; }
  CCellID GetHoverCell() const { return m_idHover; }
  // A leg cell's state bits (0x100 disabled, 0x400 chosen); redrawn when it has been drawn.
  void SetLegCellState(int nState, CCellID cell);
  // The two strike cells drawn on their own backgrounds (the builder window's quote line); -1 rows: none.
  void SetStrikeHighlights(int nRow1, COLORREF cr1, int nRow2, COLORREF cr2);
  void GetHalfRowGroups(int& nFirst, int& nGap, int& nSecond) const override;

  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  void OnDraw(CDC* pDC) override;
  int OnResetColumnAttr() override;
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  // Side of a column: 1 call, 0 put, -1 middle or outside.
  int SideOf(int nCol) const;
  void MarkHalfRow(int nRow, int nSide, int oldCalls, int oldMiddle);
  void SetStateBit(int nRow, int nCol, UINT bit, bool on);
  krbuilder::BoardRowFigures FiguresOf(int nRow) const;

  int m_nFontSize;
  LOGFONTA m_lfHead, m_lfCell, m_lfUpdateOwn;
  std::vector<KRGRIDCTRL_HEAD> m_boardHeads;
  int m_nCalls, m_nMiddle, m_nPuts;
  int m_nMarkRow, m_nMarkSide;
  CCellID m_idHover;
  BOOL m_bTracking;
  struct MenuItem {
    UINT message;
    CString text;
    UINT bitmap;
  };
  // The menu pictures loaded for the items with a bitmap, freed with the grid.
  std::map<UINT, HBITMAP> m_menuBitmaps;
  std::map<UINT, MenuItem> m_menu;
  BOOL m_bHeadsNew;
  int m_nStrikeRow[2];
  COLORREF m_crStrike[2];
};
