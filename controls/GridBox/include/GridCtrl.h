// GridCtrl.h - the grid control kit of GridBox.dll: one window class "MFCGridCtrl" for the whole
// process, fixed header rows and columns, cells that are objects of a run-time class chosen per
// grid or per cell (each draws itself), four default cells, selection and a focus cell, header
// sorting, a virtual mode that asks the owner for each drawn cell, an in-place editor and a title
// tip.
//
// Geometry: a cell's rectangle (GetCellRect) runs from its left/top pixel to its right/bottom
// pixel inclusive; the right column and the bottom row of pixels are where the grid lines go.
// Scroll positions are pixels of the non-fixed area and always stand at the start of a row or a
// column, so the top-left non-fixed cell is never cut.
//
// State bits: the kit's own bits (GVIS_*) keep clear of 0x40, 0x100 and 0x200, which the windows
// give meanings of their own. The fixed bits belong to the grid: SetState keeps them.
//
// Virtual mode: no cell objects are kept (only the four default cells); for each drawn cell the
// grid first offers GVN_GETDISPINFO to its own message map (ON_NOTIFY_REFLECT), then, when the
// grid does not take it, sends it to its parent as WM_NOTIFY.
#pragma once
#include "KrAfx.h"

#include <set>
#include <vector>

#ifdef GRIDBOX_BUILD
#define GRIDBOX_API KR_DLL_EXPORT
#else
#define GRIDBOX_API KR_DLL_IMPORT
#endif

#define GRIDCTRL_CLASSNAME "MFCGridCtrl"
#define IDC_INPLACE_CONTROL 8  // control id of the in-place editor

// Notification codes (NMHDR::code), sent as WM_NOTIFY.
#define GVN_SELCHANGING ((UINT)-100)
#define GVN_SELCHANGED ((UINT)-101)
#define GVN_BEGINLABELEDIT ((UINT)-105)  // NM_GRIDVIEW; a result below 0 refuses the edit
#define GVN_ENDLABELEDIT ((UINT)-106)    // GV_DISPINFO: text, last key in item.lParam
#define GVN_COLUMNCLICK ((UINT)-108)     // NM_GRIDVIEW: a header click (virtual mode sorts nothing itself)
#define GVN_GETDISPINFO ((UINT)-150)     // GV_DISPINFO: the owner fills the item

// GV_ITEM::mask
#define GVIF_TEXT 0x0001
#define GVIF_IMAGE 0x0002
#define GVIF_PARAM 0x0004
#define GVIF_STATE 0x0008
#define GVIF_BKCLR 0x0010
#define GVIF_FGCLR 0x0020
#define GVIF_FORMAT 0x0040
#define GVIF_FONT 0x0080
#define GVIF_MARGIN 0x0100
#define GVIF_ALL 0x01FF

// Cell states of the kit.
#define GVIS_FOCUSED 0x0001
#define GVIS_SELECTED 0x0002
#define GVIS_DROPHILITED 0x0004
#define GVIS_READONLY 0x0008
#define GVIS_FIXED 0x0010
#define GVIS_FIXEDROW 0x0020
#define GVIS_FIXEDCOL 0x0080
#define GVIS_MODIFIED 0x0400
#define GVIS_FIXEDBITS (GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL)

// Grid lines.
#define GVL_NONE 0
#define GVL_HORZ 1
#define GVL_VERT 2
#define GVL_BOTH 3

class CGridCtrl;
class CGridDefaultCell;

class CCellID {
public:
    int row, col;
    CCellID(int nRow = -1, int nCol = -1) : row(nRow), col(nCol) {}
    int IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
    bool operator<(const CCellID& o) const { return row < o.row || (row == o.row && col < o.col); }
};

class CCellRange {
public:
    CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1) {
        Set(nMinRow, nMinCol, nMaxRow, nMaxCol);
    }
    void Set(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1) {
        m_nMinRow = nMinRow, m_nMinCol = nMinCol, m_nMaxRow = nMaxRow, m_nMaxCol = nMaxCol;
    }
    int IsValid() const {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow &&
               m_nMinCol <= m_nMaxCol;
    }
    int InRange(int row, int col) const {
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    int InRange(const CCellID& id) const { return InRange(id.row, id.col); }
    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMinRow(int n) { m_nMinRow = n; }
    void SetMinCol(int n) { m_nMinCol = n; }
    void SetMaxRow(int n) { m_nMaxRow = n; }
    void SetMaxCol(int n) { m_nMaxCol = n; }
    int GetRowSpan() const { return m_nMaxRow - m_nMinRow + 1; }
    int GetColSpan() const { return m_nMaxCol - m_nMinCol + 1; }
    int Count() const { return IsValid() ? GetRowSpan() * GetColSpan() : 0; }
    bool operator==(const CCellRange& o) const {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow &&
               m_nMaxCol == o.m_nMaxCol;
    }
    bool operator!=(const CCellRange& o) const { return !(*this == o); }

private:
    int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

// One cell's attributes, for SetItem/GetItem and the display-information notification.
struct GV_ITEM {
    int row = -1, col = -1;
    UINT mask = 0;
    UINT nState = 0;
    DWORD nFormat = 0;
    int iImage = -1;
    COLORREF crBkClr = CLR_DEFAULT;  // CLR_DEFAULT: the default cell's
    COLORREF crFgClr = CLR_DEFAULT;
    LPARAM lParam = 0;
    LOGFONTA lfFont = {};
    UINT nMargin = 0;
    CString strText;
};

struct GV_DISPINFO {
    NMHDR hdr;
    GV_ITEM item;
};

struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
};

// ---------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------
class GRIDBOX_API CGridCellBase : public CObject {
    DECLARE_DYNAMIC(CGridCellBase)
public:
    CGridCellBase();
    ~CGridCellBase() override;

    virtual void SetText(LPCSTR szText) = 0;
    virtual void SetImage(int) {}
    virtual void SetData(LPARAM) {}
    // The fixed bits are the grid's and survive; every other bit is the caller's.
    virtual void SetState(DWORD nState) { m_nState = (nState & ~(DWORD)GVIS_FIXEDBITS) | (m_nState & GVIS_FIXEDBITS); }
    virtual void SetFormat(DWORD nFormat) = 0;
    virtual void SetTextClr(COLORREF clr) = 0;
    virtual void SetBackClr(COLORREF clr) = 0;
    virtual void SetFont(const LOGFONTA* plf) = 0;  // null: the default cell's
    virtual void SetMargin(UINT nMargin) = 0;
    virtual void SetGrid(CGridCtrl* pGrid) = 0;
    virtual void SetCoords(int, int) {}

    virtual LPCSTR GetText() const = 0;
    virtual LPCSTR GetTipText() const { return GetText(); }
    virtual int GetImage() const { return -1; }
    virtual LPARAM GetData() const { return 0; }
    virtual DWORD GetState() const { return m_nState; }
    virtual DWORD GetFormat() const = 0;
    virtual COLORREF GetTextClr() const = 0;  // may be CLR_DEFAULT
    virtual COLORREF GetBackClr() const = 0;  // may be CLR_DEFAULT
    virtual const LOGFONTA* GetFont() const = 0;
    virtual CFont* GetFontObject() const = 0;
    virtual UINT GetMargin() const = 0;
    virtual CGridCtrl* GetGrid() const = 0;
    virtual CWnd* GetEditWnd() const = 0;
    // The grid's default cell for this cell's kind (normal, fixed row, fixed column, corner).
    virtual CGridCellBase* GetDefaultCell() const;

    virtual BOOL IsDefaultFont() const = 0;
    virtual BOOL IsEditing() const = 0;
    virtual BOOL IsFocused() const { return (m_nState & GVIS_FOCUSED) != 0; }
    virtual BOOL IsFixed() const { return (m_nState & GVIS_FIXEDBITS) != 0; }
    virtual BOOL IsFixedCol() const { return (m_nState & GVIS_FIXEDCOL) != 0; }
    virtual BOOL IsFixedRow() const { return (m_nState & GVIS_FIXEDROW) != 0; }
    virtual BOOL IsSelected() const { return (m_nState & GVIS_SELECTED) != 0; }
    virtual BOOL IsReadOnly() const { return (m_nState & GVIS_READONLY) != 0; }
    virtual BOOL IsModified() const { return (m_nState & GVIS_MODIFIED) != 0; }

    // Copies text, data, state (but the fixed bits), format, colours, font and margin.
    virtual void operator=(const CGridCellBase& cell);
    virtual void Reset();

    // Draws the whole cell into rect (right/bottom inclusive); TRUE when drawn.
    virtual BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE);
    // In: the cell rectangle; out: where the text goes (the margin taken off both sides).
    virtual BOOL GetTextRect(LPRECT pRect);
    virtual CSize GetTextExtent(LPCSTR szText, CDC* pDC = nullptr);
    virtual CSize GetCellExtent(CDC* pDC);
    // Starts editing in rect; nChar is the first typed character or VK_LBUTTON for a click.
    virtual BOOL Edit(int, int, CRect, CPoint, UINT, UINT) { return FALSE; }
    virtual BOOL ValidateEdit(LPCSTR) { return TRUE; }
    // Asks an open editor to end (it reports to the grid).
    virtual void EndEdit() {}

protected:
    // The grid tells the cell that its editor has ended.
    virtual void OnEndEdit() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    // Points are relative to the cell's top-left corner.
    virtual void OnClick(CPoint) {}
    virtual void OnClickDown(CPoint) {}
    virtual void OnRClick(CPoint) {}
    virtual void OnDblClick(CPoint) {}

    DWORD m_nState;
    friend class CGridCtrl;
};

class GRIDBOX_API CGridCell : public CGridCellBase {
    DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell();
    ~CGridCell() override;

    void SetText(LPCSTR szText) override { m_strText = szText ? szText : ""; }
    void SetImage(int nImage) override { m_nImage = nImage; }
    void SetData(LPARAM lParam) override { m_lParam = lParam; }
    void SetFormat(DWORD nFormat) override { m_nFormat = nFormat; }
    void SetTextClr(COLORREF clr) override { m_crFgClr = clr; }
    void SetBackClr(COLORREF clr) override { m_crBkClr = clr; }
    void SetFont(const LOGFONTA* plf) override;
    void SetMargin(UINT nMargin) override { m_nMargin = nMargin; }
    void SetGrid(CGridCtrl* pGrid) override { m_pGrid = pGrid; }

    LPCSTR GetText() const override { return m_strText; }
    int GetImage() const override { return m_nImage; }
    LPARAM GetData() const override { return m_lParam; }
    DWORD GetFormat() const override;
    COLORREF GetTextClr() const override { return m_crFgClr; }
    COLORREF GetBackClr() const override { return m_crBkClr; }
    const LOGFONTA* GetFont() const override;
    CFont* GetFontObject() const override;
    UINT GetMargin() const override;
    CGridCtrl* GetGrid() const override { return m_pGrid; }
    CWnd* GetEditWnd() const override { return m_pEditWnd; }

    BOOL IsDefaultFont() const override { return m_plfFont == nullptr; }
    BOOL IsEditing() const override { return m_bEditing; }

    void operator=(const CGridCellBase& cell) override;
    void Reset() override;

    BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar) override;
    void EndEdit() override;

protected:
    void OnEndEdit() override;

    CString m_strText;
    LPARAM m_lParam;
    int m_nImage;
    DWORD m_nFormat;  // (DWORD)-1: the default cell's
    COLORREF m_crFgClr, m_crBkClr;
    LOGFONTA* m_plfFont;
    UINT m_nMargin;  // (UINT)-1: the default cell's
    BOOL m_bEditing;
    CGridCtrl* m_pGrid;
    CWnd* m_pEditWnd;
};

// The look every cell of one kind starts from, and the size new rows and columns get.
class GRIDBOX_API CGridDefaultCell : public CGridCell {
    DECLARE_DYNCREATE(CGridDefaultCell)
public:
    CGridDefaultCell();
    ~CGridDefaultCell() override;

    virtual int GetWidth() const { return m_Size.cx; }
    virtual int GetHeight() const { return m_Size.cy; }
    virtual void SetWidth(int nWidth) { m_Size.cx = nWidth; }
    virtual void SetHeight(int nHeight) { m_Size.cy = nHeight; }
    virtual CSize GetSize() const { return m_Size; }
    virtual void SetSize(CSize size) { m_Size = size; }

    void SetFont(const LOGFONTA* plf) override;
    const LOGFONTA* GetFont() const override { return &m_lf; }
    CFont* GetFontObject() const override { return const_cast<CFont*>(&m_Font); }
    DWORD GetFormat() const override { return m_nFormat; }
    UINT GetMargin() const override { return m_nMargin; }
    CGridCellBase* GetDefaultCell() const override { return const_cast<CGridDefaultCell*>(this); }
    BOOL IsDefaultFont() const override { return TRUE; }

protected:
    CSize m_Size;
    LOGFONTA m_lf;
    CFont m_Font;
};

// ---------------------------------------------------------------------------------------------
// The grid window
// ---------------------------------------------------------------------------------------------
class CTitleTip;

class GRIDBOX_API CTitleTip : public CWnd {
    DECLARE_DYNAMIC(CTitleTip)
public:
    CTitleTip();
    ~CTitleTip() override;
    BOOL Create(CWnd* pParentWnd);
    // rectTitle and lpHoverRect are in the parent's client coordinates. Shows the text in a
    // top-most tool window at rectTitle's top-left (moved xoffset to the right), as wide as the
    // text, as high as rectTitle.
    void Show(CRect rectTitle, LPCSTR lpszTitleText, int xoffset = 0, LPRECT lpHoverRect = nullptr,
              const LOGFONTA* lpLogFont = nullptr, COLORREF crTextClr = CLR_DEFAULT, COLORREF crBackClr = CLR_DEFAULT);
    void Hide();
    BOOL IsShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    const CString& GetTipText() const { return m_strText; }
    const CRect& GetHoverRect() const { return m_rectHover; }

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    CWnd* m_pParentWnd;
    CRect m_rectHover;
    CString m_strText;
    CFont m_font;
    LOGFONTA m_lf;
    COLORREF m_crText, m_crBack;
    DECLARE_MESSAGE_MAP()
};

// What the last paints drew, for tests and figures.
struct GRID_PAINTSTATS {
    UINT nPaints;           // paints since the last reset
    int nCellsDrawn;        // cells the last paint drew
    double dLastPaintMs;    // time of the last paint, from before BeginPaint to after EndPaint
    double dBeginPaintMs;   // of which in BeginPaint (the window manager's update region and DC)
    double dEndPaintMs;     // and in EndPaint; the rest is the grid's own drawing and blit
};

class GRIDBOX_API CGridCtrl : public CWnd {
    DECLARE_DYNCREATE(CGridCtrl)
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // Registers "MFCGridCtrl" once per process (the constructor calls it).
    static BOOL RegisterWindowClass();
    using CWnd::Create;
    // An empty rectangle is fine; the grid lays itself out when it is moved.
    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_TABSTOP | WS_VISIBLE);

    // ---- layout
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    int GetFixedColCount() const { return m_nFixedCols; }
    BOOL SetRowCount(int nRows = 10);
    BOOL SetColumnCount(int nCols = 10);
    BOOL SetFixedRowCount(int nFixedRows = 1);
    BOOL SetFixedColumnCount(int nFixedCols = 1);
    BOOL SetFixedColCount(int nFixedCols = 1) { return SetFixedColumnCount(nFixedCols); }
    int GetRowHeight(int nRow) const;
    BOOL SetRowHeight(int nRow, int nHeight);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int nWidth);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long GetVirtualHeight() const;
    long GetVirtualWidth() const;
    void SetDefCellHeight(int nHeight);
    void SetDefCellWidth(int nWidth);
    int GetDefCellHeight() const;
    int GetDefCellWidth() const;
    void SetDefCellMargin(int nMargin);
    int InsertRow(LPCSTR strHeading, int nRow = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteAllItems();
    BOOL DeleteNonFixedRows();

    // ---- cells
    CGridCellBase* GetCell(int nRow, int nCol) const;  // null in virtual mode
    BOOL SetCellType(int nRow, int nCol, CRuntimeClass* pRuntimeClass);
    BOOL SetDefaultCellType(CRuntimeClass* pRuntimeClass);
    CRuntimeClass* GetDefaultCellType() const { return m_pRtcDefault; }
    CGridDefaultCell* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const;
    BOOL SetItem(const GV_ITEM* pItem);
    BOOL GetItem(GV_ITEM* pItem);
    BOOL SetItemText(int nRow, int nCol, LPCSTR str);
    CString GetItemText(int nRow, int nCol);
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    BOOL SetItemFont(int nRow, int nCol, const LOGFONTA* lf);
    const LOGFONTA* GetItemFont(int nRow, int nCol);
    BOOL IsItemEditing(int nRow, int nCol);
    // Invalidates the cell's rectangle only; it is drawn at the next paint.
    BOOL RedrawCell(int nRow, int nCol, CDC* pDC = nullptr);
    BOOL RedrawCell(const CCellID& cell, CDC* pDC = nullptr) { return RedrawCell(cell.row, cell.col, pDC); }
    BOOL RedrawRow(int nRow);
    BOOL RedrawColumn(int nCol);
    // Row and column of the cell under a client point; a part outside the cells is -1.
    CCellID GetCellFromPt(CPoint point, BOOL bAllowFixedCellCheck = TRUE);
    // FALSE for an invalid cell or a non-fixed one scrolled away above or left of the view.
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect);
    BOOL GetCellRect(const CCellID& cell, LPRECT pRect) { return GetCellRect(cell.row, cell.col, pRect); }
    BOOL GetCellOrigin(int nRow, int nCol, LPPOINT p);
    BOOL GetTextRect(int nRow, int nCol, LPRECT pRect);
    BOOL IsValid(int nRow, int nCol) const { return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols; }
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    BOOL IsValid(const CCellRange& range) const;
    BOOL IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }
    virtual BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
    BOOL IsCellVisible(int nRow, int nCol);
    BOOL IsCellVisible(const CCellID& cell) { return IsCellVisible(cell.row, cell.col); }
    BOOL IsCellSelected(int nRow, int nCol) const;
    void EnsureVisible(int nRow, int nCol);
    void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
    CCellID GetTopleftNonFixedCell(BOOL bForceRecalculation = FALSE);
    // Non-fixed cells at least partly in view; pRect gets their area.
    CCellRange GetVisibleNonFixedCellRange(LPRECT pRect = nullptr, BOOL bForceRecalculation = FALSE);
    // Non-fixed cells wholly in view.
    CCellRange GetUnobstructedNonFixedCellRange(BOOL bForceRecalculation = FALSE);
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int nRow, int nCol) { return SetFocusCell(CCellID(nRow, nCol)); }

    // ---- modes
    void EnableSelection(BOOL bEnable = TRUE);
    BOOL IsSelectable() const { return m_bEnableSelection; }
    void SetSingleRowSelection(BOOL b = TRUE) { m_bSingleRowSelection = b; }
    BOOL GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void SetSingleColSelection(BOOL b = TRUE) { m_bSingleColSelection = b; }
    BOOL GetSingleColSelection() const { return m_bSingleColSelection; }
    void SetFixedColumnSelection(BOOL b) { m_bFixedColumnSelection = b; }
    BOOL GetFixedColumnSelection() const { return m_bFixedColumnSelection; }
    void SetFixedRowSelection(BOOL b) { m_bFixedRowSelection = b; }
    BOOL GetFixedRowSelection() const { return m_bFixedRowSelection; }
    void SetListMode(BOOL b = TRUE) { m_bListMode = b; }
    BOOL GetListMode() const { return m_bListMode; }
    void SetHeaderSort(BOOL b = TRUE) { m_bSortOnClick = b; }
    BOOL GetHeaderSort() const { return m_bSortOnClick; }
    void SetSortColumn(int nCol) { m_nSortColumn = nCol; }
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortAscending(BOOL b) { m_bAscending = b; }
    BOOL GetSortAscending() const { return m_bAscending; }
    // Sorts the non-fixed rows by the column's text; FALSE in virtual mode.
    BOOL SortItems(int nCol, BOOL bAscending);
    BOOL SortTextItems(int nCol, BOOL bAscending) { return SortItems(nCol, bAscending); }
    void SetVirtualMode(BOOL bVirtual);
    BOOL GetVirtualMode() const { return m_bVirtualMode; }
    void SetEditable(BOOL b = TRUE) { m_bEditable = b; }
    BOOL IsEditable() const { return m_bEditable; }
    void EnableTitleTips(BOOL b = TRUE) { m_bTitleTips = b; }
    BOOL GetTitleTips() const { return m_bTitleTips; }
    void SetTrackFocusCell(BOOL b) { m_bTrackFocusCell = b; }
    BOOL GetTrackFocusCell() const { return m_bTrackFocusCell; }
    void SetFrameFocusCell(BOOL b) { m_bFrameFocus = b; }
    BOOL GetFrameFocusCell() const { return m_bFrameFocus; }
    void SetHandleTabKey(BOOL b = TRUE) { m_bHandleTabKey = b; }
    BOOL GetHandleTabKey() const { return m_bHandleTabKey; }
    void SetDoubleBuffering(BOOL b = TRUE) { m_bDoubleBuffer = b; }
    BOOL GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void SetGridLines(int nWhichLines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetGridBkColor(COLORREF clr) { m_crGridBkColour = clr; }
    COLORREF GetGridBkColor() const { return m_crGridBkColour; }
    void SetGridLineColor(COLORREF clr);
    COLORREF GetGridLineColor() const { return m_crGridLineColour; }
    // Switches kept for the windows that turn them off; the kit has no dragging or hiding.
    void EnableDragAndDrop(BOOL b = TRUE) { m_bAllowDragAndDrop = b; }
    BOOL GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void EnableHiddenColUnhide(BOOL b = TRUE) { m_bHiddenColUnhide = b; }
    BOOL GetHiddenColUnhide() const { return m_bHiddenColUnhide; }
    void EnableHiddenRowUnhide(BOOL b = TRUE) { m_bHiddenRowUnhide = b; }
    BOOL GetHiddenRowUnhide() const { return m_bHiddenRowUnhide; }

    // ---- selection
    CCellRange GetSelectedCellRange() const;
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE, BOOL bSelectCells = TRUE);
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE,
                          BOOL bSelectCells = TRUE) {
        SetSelectedRange(CCellRange(nMinRow, nMinCol, nMaxRow, nMaxCol), bForceRepaint, bSelectCells);
    }
    void ResetSelectedRange();
    int GetSelectedCount() const { return (int)m_SelectedCellMap.size(); }

    // ---- scrolling (32-bit positions, in pixels of the non-fixed area)
    void ResetScrollBars();
    int GetScrollPos32(int nBar, BOOL bGetTrackPos = FALSE);
    BOOL SetScrollPos32(int nBar, int nPos, BOOL bRedraw = TRUE);

    // ---- editing
    void EndEditing();

    // ---- paint statistics
    const GRID_PAINTSTATS& GetPaintStats() const { return m_stats; }
    const std::vector<CCellID>& GetLastPaintedCells() const { return m_lastPainted; }
    void ResetPaintStats();

    CTitleTip& GetTitleTip() { return m_TitleTip; }
    // A font for a LOGFONT, kept by the grid for its lifetime.
    CFont* GetCachedFont(const LOGFONTA* plf);
    // Called before a font the grid's cells draw with is deleted: the paint buffer keeps the cells'
    // font selected from paint to paint, and a selected font would not be deleted.
    void ReleaseFont(HGDIOBJ hFont);

    // ---- overridables
    // Draws after the cells, into the same (buffer) DC.
    virtual void OnDraw(CDC* pDC);
    virtual void OnEditCell(int nRow, int nCol, CPoint point, UINT nChar);
    virtual void OnEndEditCell(int nRow, int nCol, CString str);
    virtual BOOL ValidateEdit(int nRow, int nCol, LPCSTR str);
    virtual CGridCellBase* CreateCell(int nRow, int nCol);
    virtual void DestroyCell(int nRow, int nCol);
    // Called for every cell a paint draws, just before its Draw (in virtual mode after the display
    // request): a derived grid may give the cell its text and look here.
    virtual void OnPrepareCellDraw(int nRow, int nCol, CGridCellBase* pCell);

    void PreSubclassWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // Message handlers; the key ones are virtual so a subclass's map and base calls both reach
    // the override.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFontMsg(WPARAM wParam, LPARAM lParam);
    // Another window took the mouse (a menu, a modal window a notice opened): a drag selection ends there.
    // Grids derived from this one that hold a press of their own end it in theirs and call this one.
    afx_msg LRESULT OnCaptureChangedMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Sends a grid notification to the parent; returns its answer.
    LRESULT SendMessageToParent(int nRow, int nCol, int nMessage);
    // Fills a display-information request for (row, col) and asks the grid's map, then the parent.
    BOOL SendDisplayRequestToParent(GV_DISPINFO* pDisplayInfo);
    void OnEndInPlaceEdit(GV_DISPINFO* pgvDispInfo);
    // Moves the focus cell as the key says; TRUE when it handled the key.
    BOOL MoveFocusByKey(UINT nChar);
    void SelectCells(CCellID from, CCellID to, BOOL bAdd);
    void SetCellSelected(int nRow, int nCol, BOOL bSelect);
    void DrawGrid(CDC* pDC, const CRect& paint, HRGN hUpdate);
    void DrawCell(CDC* pDC, int nRow, int nCol, CRect rect);

    // The selected cells (reachable by subclasses).
    std::set<CCellID> m_SelectedCellMap;
    CCellID m_idCurrentCell;      // the focus cell
    CCellID m_SelectionStartCell; // anchor of shift and drag selection
    CCellID m_LeftClickDownCell;
    CPoint m_LeftClickDownPoint;
    BOOL m_bSelecting;

    int m_nRows, m_nCols, m_nFixedRows, m_nFixedCols;
    std::vector<int> m_arRowHeights, m_arColWidths;
    std::vector<std::vector<CGridCellBase*>> m_RowData;
    int m_nVScrollPos, m_nHScrollPos;

    CRuntimeClass* m_pRtcDefault;
    CGridDefaultCell m_cellDefault, m_cellFixedColDef, m_cellFixedRowDef, m_cellFixedRowColDef;

    BOOL m_bEnableSelection, m_bSingleRowSelection, m_bSingleColSelection, m_bFixedColumnSelection,
        m_bFixedRowSelection, m_bListMode, m_bSortOnClick, m_bAscending, m_bVirtualMode, m_bEditable,
        m_bTitleTips, m_bTrackFocusCell, m_bFrameFocus, m_bHandleTabKey, m_bDoubleBuffer, m_bAllowDragAndDrop,
        m_bHiddenColUnhide, m_bHiddenRowUnhide;
    int m_nSortColumn;
    int m_nGridLines;
    COLORREF m_crGridBkColour, m_crGridLineColour;

    CTitleTip m_TitleTip;
    CCellID m_idTipCell;
    BOOL m_bTrackingLeave;

private:
    void RecalcRowPos() const;
    void RecalcColPos() const;
    int RowTop(int nRow) const;   // from the top of row 0, scrolling aside
    int ColLeft(int nCol) const;
    int RowAt(int y) const;       // the row whose span holds y (unscrolled), -1 beyond
    int ColAt(int x) const;
    int MaxScroll(int nBar) const;
    int SnapScroll(int nBar, int nPos) const;
    int VisibleNonFixedHeight() const;
    int VisibleNonFixedWidth() const;
    void UpdateFixedBits();
    void ClampAfterResize();
    void ScrollBy(int nBar, int nLines);
    void ScrollPage(int nBar, int nDir);
    CGridCellBase* VirtualCell(int nRow, int nCol, CGridCellBase* pScratch);
    CGridCellBase* EditingCell(int nRow, int nCol);
    BOOL EnsureBuffer(int cx, int cy);
    void FreeBuffer();
    void LoadPaintRegion(const CRect& paint, HRGN hUpdate);
    bool InPaintRegion(int left, int top, int right, int bottom) const;

    mutable std::vector<int> m_rowPos, m_colPos;  // prefix sums: m_rowPos[r] = top of row r
    mutable bool m_bRowPosDirty, m_bColPosDirty;
    CGridCellBase* m_pVirtualCell;      // scratch cell for drawing in virtual mode
    CGridCellBase* m_pVirtualEditCell;  // scratch cell holding an editor in virtual mode
    struct CachedFont {
        LOGFONTA lf;
        CFont* pFont;
    };
    std::vector<CachedFont> m_fontCache;
    HPEN m_hLinePen;
    HRGN m_hPaintRgn;                // the region of the paint in progress, kept from paint to paint
    std::vector<RECT> m_paintRects;  // its rectangles, client coordinates
    std::vector<char> m_rgnBuffer;
    HDC m_hBufferDC;
    HBITMAP m_hBufferBmp, m_hBufferOld;
    CSize m_bufferSize;
    GRID_PAINTSTATS m_stats;
    std::vector<CCellID> m_lastPainted;
    BOOL m_bInResetScroll;
    BOOL m_bScrollDirty;           // sizes changed: the scroll bars are brought up to date on next use
    std::vector<POINT> m_linePts;  // grid-line segments of the paint in progress, two points each
    void FlushScrollBars() {
        if (m_bScrollDirty && m_hWnd) ResetScrollBars();
    }
    void MarkLayoutChanged();
};

// The in-place editor: created over the cell, with the cell's alignment, the cell's text or the
// first typed character. Enter, Tab, arrows (when opened by typing) and loss of focus end it,
// Escape restores the text it started with; it sends GVN_ENDLABELEDIT to the grid (text and last
// key in item.lParam), closes and deletes itself.
class GRIDBOX_API CInPlaceEdit : public CEdit {
    DECLARE_DYNAMIC(CInPlaceEdit)
public:
    CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
                 UINT nFirstChar);
    ~CInPlaceEdit() override;
    void EndEdit();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

protected:
    void PostNcDestroy() override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    int m_nRow, m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar;
    BOOL m_bExitOnArrows;
    CRect m_Rect;
    BOOL m_bAlreadyEnding;
};
