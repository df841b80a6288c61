// LMGGridCtrl.h - the LumeGrid grid: columns, rows of typed items, check items, a header that
// sorts, a row header with line numbers, frozen columns, a virtual mode fed by a callback and
// layouts kept in the registry. Included by LumeGrid.h.
//
// Rows are addressed by their place in the shown order (GetRow(0) is the top row); a row's id is
// the place it was added at and stays with it through sorting. Painting is double-buffered, draws
// only the rows that meet the update region, and draws headers, row headers, the select-all corner
// and check boxes through the current visual manager.
#pragma once
#include <climits>

class CLMGGridCtrl;
class CLMGGridRow;

// A cell, a whole row (column -1) or nothing (row -1).
struct CLMGGridItemID {
    int m_nRow;
    int m_nColumn;
    CLMGGridItemID(int nRow = -1, int nColumn = -1) : m_nRow(nRow), m_nColumn(nColumn) {}
    BOOL IsNull() const { return m_nRow < 0; }
    BOOL IsRow() const { return m_nRow >= 0 && m_nColumn < 0; }
};

// Selection modes of SetCurSel.
#define LMGGRID_SM_SINGLE_ITEM 0x01
#define LMGGRID_SM_ROW 0x88  // the whole row

// Header flags of EnableHeader.
#define LMGGRID_HEADER_SHOW 0x02
#define LMGGRID_HEADER_SORT 0x04

// Colour theme. CLR_DEFAULT: the visual manager's (or the grid's plain) colour.
struct CLMGGridColors {
    struct ColorData {
        COLORREF m_clrBackground = CLR_DEFAULT;
        COLORREF m_clrGradient = CLR_DEFAULT;  // second colour of a gradient fill
        COLORREF m_clrText = CLR_DEFAULT;
        COLORREF m_clrBorder = CLR_DEFAULT;
        int m_nGradientAngle = 90;  // 90: top to bottom; 0: left to right
    };
    COLORREF m_clrBackground = CLR_DEFAULT;  // the area without rows
    COLORREF m_clrText = CLR_DEFAULT;
    ColorData m_HeaderColors;
    ColorData m_EvenColors;
    ColorData m_OddColors;
    ColorData m_SelColors;
    COLORREF m_clrHorzLine = CLR_DEFAULT;
    COLORREF m_clrVertLine = CLR_DEFAULT;
};

// ---------------------------------------------------------------------------------------------
// Items and rows
// ---------------------------------------------------------------------------------------------
class LUMEGRID_API CLMGGridItem : public CObject {
    DECLARE_DYNCREATE(CLMGGridItem)
public:
    CLMGGridItem();
    explicit CLMGGridItem(const VARIANT& value, DWORD_PTR dwData = 0);
    ~CLMGGridItem() override;

    virtual void SetValue(const VARIANT& value, BOOL bRedraw = TRUE);
    const COleVariant& GetValue() const { return m_varValue; }
    // The value as shown: by its type (numbers in decimal, texts as they are, empty as nothing).
    virtual CString GetLabel() const;
    static CString FormatValue(const VARIANT& value);

    void SetTextColor(COLORREF clr, BOOL bRedraw = TRUE);
    COLORREF GetTextColor() const { return m_clrText; }
    void SetBackgroundColor(COLORREF clr, BOOL bRedraw = TRUE);
    COLORREF GetBackgroundColor() const { return m_clrBack; }
    void AllowEdit(BOOL bAllow = TRUE) { m_bAllowEdit = bAllow; }
    BOOL IsAllowEdit() const { return m_bAllowEdit; }
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    virtual void SetFlags(DWORD dwFlags) { m_dwFlags = dwFlags; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetItemChanged(BOOL bChanged = TRUE) { m_bChanged = bChanged; }
    BOOL IsItemChanged() const { return m_bChanged; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR d) { m_dwData = d; }

    CLMGGridRow* GetParentRow() const { return m_pRow; }
    CLMGGridCtrl* GetOwnerList() const;
    int GetColumnId() const { return m_nColumn; }
    // The cell's rectangle when it was last laid out (client coordinates).
    const CRect& GetRect() const { return m_rect; }
    void Redraw();

    // Draws the value in the cell (background and lines are the grid's).
    virtual void OnDrawValue(CDC* pDC, CRect rect);
    // A click on the cell (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK); TRUE when handled.
    virtual BOOL OnClickValue(UINT uiMsg, CPoint point);

protected:
    COleVariant m_varValue;
    COLORREF m_clrText;
    COLORREF m_clrBack;
    BOOL m_bAllowEdit;
    BOOL m_bReadOnly;
    BOOL m_bChanged;
    DWORD m_dwFlags;
    DWORD_PTR m_dwData;
    CLMGGridRow* m_pRow;
    int m_nColumn;
    CRect m_rect;
    friend class CLMGGridRow;
    friend class CLMGGridCtrl;
};

// A check box cell: a boolean value that a click on an item that is not read-only toggles.
class LUMEGRID_API CLMGGridCheckItem : public CLMGGridItem {
    DECLARE_DYNAMIC(CLMGGridCheckItem)
public:
    explicit CLMGGridCheckItem(BOOL bState = FALSE, DWORD_PTR dwData = 0);
    ~CLMGGridCheckItem() override;
    BOOL GetState() const { return m_varValue.vt == VT_BOOL && m_varValue.boolVal != VARIANT_FALSE; }
    CString GetLabel() const override { return CString(); }
    void OnDrawValue(CDC* pDC, CRect rect) override;
    BOOL OnClickValue(UINT uiMsg, CPoint point) override;
};

class LUMEGRID_API CLMGGridRow : public CObject {
    DECLARE_DYNAMIC(CLMGGridRow)
public:
    CLMGGridRow();
    ~CLMGGridRow() override;

    int GetItemCount() const { return (int)m_items.size(); }
    CLMGGridItem* GetItem(int nColumn) const;
    // Puts an item in the column (the row owns it from now on; the old one is deleted).
    void ReplaceItem(int nColumn, CLMGGridItem* pItem, BOOL bRedraw = FALSE);
    int GetRowId() const { return m_nIdRow; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR d) { m_dwData = d; }
    CLMGGridCtrl* GetOwnerList() const { return m_pWndList; }
    void Redraw();

protected:
    std::vector<CLMGGridItem*> m_items;
    int m_nIdRow;
    DWORD_PTR m_dwData;
    CLMGGridCtrl* m_pWndList;
    friend class CLMGGridCtrl;
};

// ---------------------------------------------------------------------------------------------
// Virtual mode
// ---------------------------------------------------------------------------------------------
struct LMGGRID_DISPINFO {
    struct {
        int nRow;
        int nCol;
        COleVariant varValue;    // to fill
        COLORREF clrBackground;  // CLR_DEFAULT: the row's colour
        COLORREF clrText;        // CLR_DEFAULT: the grid's text colour
        DWORD_PTR dwData;
    } item;
};
// Fills one shown cell; FALSE leaves it empty.
typedef BOOL(CALLBACK* LMGGRID_CALLBACK)(LMGGRID_DISPINFO* pdi, LPARAM lParam);

// Registered message sent to the parent when an item changes (check toggled, edit ended):
// wParam the grid's control id, lParam the item.
LUMEGRID_API UINT LMGGridItemChangedMessage();

// ---------------------------------------------------------------------------------------------
// The grid
// ---------------------------------------------------------------------------------------------
class LUMEGRID_API CLMGGridCtrl : public CWnd {
    DECLARE_DYNCREATE(CLMGGridCtrl)
public:
    CLMGGridCtrl();
    ~CLMGGridCtrl() override;

    // An empty rectangle is fine: the owner lays the grid out later.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- columns
    int InsertColumn(int nPos, LPCSTR lpszColumn, int nWidth, int iImage = -1);
    int GetColumnCount() const { return (int)m_columns.size(); }
    CString GetColumnName(int nColumn) const;
    void SetColumnWidth(int nColumn, int nWidth);
    int GetColumnWidth(int nColumn) const;
    void SetColumnAlign(int nColumn, int nAlign);  // 0 left, 1 right, 2 centre
    int GetColumnAlign(int nColumn) const;
    // The decimals a column shows its floating values with (a price at its instrument's, a percentage at 2);
    // -1, the start, shows what FormatValue makes.
    void SetColumnDecimals(int nColumn, int nDecimals);
    int GetColumnDecimals(int nColumn) const;
    void SetColumnVisible(int nColumn, BOOL bVisible);
    BOOL GetColumnVisible(int nColumn) const;
    // Display order: column indexes left to right.
    void SetColumnOrder(const std::vector<int>& order);
    std::vector<int> GetColumnOrder() const { return m_order; }
    // The column's header cell as shown now (client coordinates); empty when hidden or none.
    BOOL GetColumnRect(int nColumn, CRect& rect) const;
    void FreezeColumns(int nCount);
    int GetFrozenColumnCount() const { return m_nFrozen; }
    BOOL IsColumnFrozen(int nColumn) const;
    void SetSortColumn(int nColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    int GetSortColumn() const { return m_sort.empty() ? -1 : m_sort[0].first; }
    BOOL IsSortAscending() const { return m_sort.empty() || m_sort[0].second; }
    void RemoveSortColumn(int nColumn);

    // ---- header, row header, look
    void EnableHeader(BOOL bEnable = TRUE, DWORD dwFlags = LMGGRID_HEADER_SHOW | LMGGRID_HEADER_SORT);
    BOOL IsHeaderEnabled() const { return m_bHeader; }
    DWORD GetHeaderFlags() const { return m_dwHeaderFlags; }
    void SetHeaderHeight(int nHeight);
    int GetHeaderHeight() const;
    void EnableMarkSortedColumn(BOOL bMark = TRUE, BOOL bRedraw = TRUE);
    void EnableRowHeader(BOOL bEnable = TRUE, DWORD dwFlags = (DWORD)-1, int nWidth = 30);
    int GetRowHeaderWidth() const { return m_bRowHeader ? m_nRowHeaderWidth : 0; }
    void EnableLineNumbers(BOOL bEnable = TRUE) { m_bLineNumbers = bEnable; }
    void SetColorTheme(const CLMGGridColors& theme, BOOL bRedraw = TRUE);
    const CLMGGridColors& GetColorTheme() const { return m_colors; }
    void SetRowHeight(int nHeight);
    int GetRowHeight() const { return m_nRowHeight; }

    // ---- rows
    // A row of nColumns items made by CreateItem (row id -1 until added).
    CLMGGridRow* CreateRow(int nColumns);
    int AddRow(CLMGGridRow* pRow, BOOL bRedraw = TRUE);  // the grid owns it; returns its place
    void RemoveAll();
    CLMGGridRow* GetRow(int nPos) const;  // in the shown order; null past the end (virtual: the virtual row)
    int GetRowCount() const { return (int)m_rows.size(); }
    int GetTotalRowCount() const { return m_bVirtual ? m_nVirtualRows : (int)m_rows.size(); }
    CLMGGridRow* GetCurSel() const;  // the current row, or null
    int GetCurSelIndex() const { return m_nCurRow; }
    const CLMGGridItemID& GetCurSelItemID() const { return m_idCur; }
    // The row under the point, or null over the header, row header or empty space.
    CLMGGridRow* HitTest(CPoint pt, CLMGGridItemID* pId = nullptr, CLMGGridItem** ppItem = nullptr) const;
    // The column under the point in the header row, or -1.
    int HitTestHeader(CPoint pt) const;
    void EnsureVisible(int nRow);
    int GetTopRow() const { return m_nTopRow; }
    int GetHorzScroll() const { return m_nHorzScroll; }
    // The rows that can be shown whole in the data area.
    int GetPageRows() const;

    // ---- virtual mode
    void EnableVirtualMode(LMGGRID_CALLBACK pCallback, LPARAM lParam = 0);
    BOOL IsVirtualMode() const { return m_bVirtual; }
    void SetVirtualRows(int nRows);
    // A row filled through the callback; owned by the grid, valid until the next call.
    CLMGGridRow* GetVirtualRow(int nRow);

    // ---- layouts kept under the calling module's registry key
    BOOL SaveState(LPCSTR lpszProfileName, int nIndex) { return SaveStateFor(AfxGetStaticModuleState(), lpszProfileName, nIndex); }
    BOOL LoadState(LPCSTR lpszProfileName, int nIndex) { return LoadStateFor(AfxGetStaticModuleState(), lpszProfileName, nIndex); }
    BOOL SaveStateFor(AFX_MODULE_STATE* pModuleState, LPCSTR lpszProfileName, int nIndex);
    BOOL LoadStateFor(AFX_MODULE_STATE* pModuleState, LPCSTR lpszProfileName, int nIndex);
    static CString StateKeyName(LPCSTR lpszProfileName, int nIndex);

    // ---- overridables
    virtual CLMGGridItem* CreateItem(int nRow, int nColumn);
    virtual void OnItemChanged(CLMGGridItem* pItem, int nRow, int nColumn);
    virtual BOOL EditItem(CLMGGridRow* pRow, LPPOINT lptClick = nullptr);
    virtual BOOL OnBeginInplaceEdit(CLMGGridItem* pItem);
    virtual BOOL OnEndInplaceEdit(CLMGGridItem* pItem);
    virtual void DoColumnHeaderClick(int nColumn);
    virtual void Sort(int nColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    virtual BOOL SetCurSel(CLMGGridItemID idItem, DWORD dwSelMode = LMGGRID_SM_ROW, BOOL bRedraw = TRUE);
    virtual void AdjustLayout();
    virtual void ReposItems();
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
    virtual void OnDrawHeader(CDC* pDC);
    virtual void OnFillHeaderBackground(CDC* pDC, CRect rect);
    virtual void DrawHeaderPart(CDC* pDC, const CRect& rect, int nColumn);
    // Draws every shown column's header part within the header rectangle: the scrolled columns clipped right
    // of the frozen ones, then the frozen ones; rowTop < rowBottom puts the parts in that band instead of the
    // columns' own (a grid with a second header row).
    void DrawColumnHeaders(CDC* pDC, const CRect& header, int rowTop, int rowBottom);
    virtual void FillHeaderPartBackground(CDC* pDC, const CRect& rect, int nColumn);
    // Order of two items of a column for sorting: numbers (by value), then texts (by bytes), then empty
    // values. The grid's sort keeps that rank of the kinds in both directions and reverses only the order
    // within a kind.
    virtual int CompareItems(const CLMGGridItem* pItem1, const CLMGGridItem* pItem2) const;
    // 0 a number, 1 a text (any other value), 2 empty (no item, VT_EMPTY or VT_NULL).
    static int SortRank(const CLMGGridItem* pItem);

    // Rectangles of the parts (client coordinates).
    CRect GetHeaderRect() const;
    CRect GetRowHeaderRect() const;
    CRect GetDataRect() const;
    CRect GetSelectAllRect() const;
    CRect GetRowRect(int nRow) const;  // the row's band over the data area (may be outside it)

protected:
    struct Column {
        CString name;
        int width = 80;
        int align = 0;
        int decimals = -1;
        BOOL visible = TRUE;
        int image = -1;
    };
    // Left edge of a column in client coordinates (with scrolling), or INT_MIN when hidden.
    int ColumnLeft(int nColumn) const;
    int ScrollableWidth() const;  // of the columns that scroll
    int FrozenWidth() const;
    void UpdateScrollBars();
    void DrawRows(CDC* pDC, const CRect& rcUpdate);
    void DrawRow(CDC* pDC, int nRow, CLMGGridRow* pRow, const CRect& rcRow, const CRect& rcData);
    // Left edges of all columns (INT_MIN when hidden), as ColumnLeft gives them one by one.
    void ColumnLefts(std::vector<int>& lefts) const;
    // A cell's rectangle now, from the row's place and the column.
    CRect GetCellRect(int nRow, int nColumn) const;
    void DrawCell(CDC* pDC, CLMGGridItem* pItem, const CRect& rcCell, int nRow, int nColumn, BOOL bSelected,
                  COLORREF clrBack, COLORREF clrText);
    COLORREF RowBackColor(int nRow, BOOL bSelected) const;
    void ScrollTo(int nTopRow, int nHorz);
    void EndInplaceEdit(BOOL bSave);
    static CString StateKey(LPCSTR name, int index);

    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSetFocus(CWnd*);
    afx_msg void OnKillFocus(CWnd*);
    afx_msg LRESULT OnSetFont(WPARAM, LPARAM);
    afx_msg LRESULT OnGetFont(WPARAM, LPARAM) { return (LRESULT)m_hFont; }
    afx_msg LRESULT OnEditEnd(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    std::vector<Column> m_columns;
    std::vector<int> m_order;
    std::vector<CLMGGridRow*> m_rows;
    std::vector<std::pair<int, BOOL>> m_sort;
    int m_nFrozen;
    BOOL m_bHeader;
    DWORD m_dwHeaderFlags;
    int m_nHeaderHeight;  // 0: from the font
    BOOL m_bMarkSorted;
    BOOL m_bRowHeader;
    DWORD m_dwRowHeaderFlags;
    int m_nRowHeaderWidth;
    BOOL m_bLineNumbers;
    int m_nRowHeight;
    CLMGGridColors m_colors;
    int m_nTopRow;
    int m_nHorzScroll;
    int m_nCurRow;
    CLMGGridItemID m_idCur;
    BOOL m_bVirtual;
    LMGGRID_CALLBACK m_pfnCallback;
    LPARAM m_lCallbackParam;
    int m_nVirtualRows;
    CLMGGridRow* m_pVirtualRow;   // GetVirtualRow's row
    std::vector<CLMGGridItem*> m_paintItems;  // one per column, for painting virtual cells
    std::vector<int> m_paintLefts;            // column left edges of the paint in progress
    mutable CLMGScrollBar m_wndScrollVert;
    mutable CLMGScrollBar m_wndScrollHorz;
    HFONT m_hFont;
    BOOL m_bVertBar;
    BOOL m_bHorzBar;
    CEdit* m_pInplaceEdit;
    CLMGGridItem* m_pEditItem;
};
