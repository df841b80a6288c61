// KrEtfGrids.h - the ETF desk's grids over LumeGrid's grid: the common base with the context menu
// (复制 / 刷新), copy, refresh request, sort rule and row colours; the grid with a second header row
// of column groups (the basket detail view); the virtual grid whose rows come from the main
// window's record vectors through a display callback (the query window's six grids) and its check
// cell; the frame window that hosts the grid views; and two free helpers.
//
// All of it runs on the window thread that owns the module's windows.
#pragma once
#include <map>
#include <vector>

#include "KrAfxView.h"
#include "KrEtfDesk.h"
#include "KrEtfDeskCore.h"
#include "LumeGrid.h"

// Row colours of the module's grids.
#define ETF_ROW_EVEN RGB(229, 221, 207)  // rows 0, 2, 4, ...
#define ETF_ROW_ODD RGB(239, 239, 239)

// The module's grid colour theme: background 0xEFEFEF, header cells white; selection, border and
// line colours from the module's palette.
const CLMGGridColors& EtfGridColors();

// A cell value as text: VT_R8 as "%f", VT_BSTR as its text, VT_I8 whole, VT_INT and VT_UINT as "%d";
// every other type as the empty text.
CString VariantToText(const VARIANT& value);
// The first row (from row 0) whose item in the column holds exactly the text (case-sensitive) sets
// nRow; false when the column is out of range or nothing matches (absent rows and items and values
// that are not texts never match).
bool FindRowByText(CLMGGridCtrl* pGrid, const CString& text, int nColumn, int& nRow);

class CKR_CLMGGridCtrl : public CLMGGridCtrl {
    DECLARE_DYNCREATE(CKR_CLMGGridCtrl)
public:
    CKR_CLMGGridCtrl();
    ~CKR_CLMGGridCtrl() override;

    // The header click of this column no longer sorts.
    void AddUnsortableColumn(int nColumn);
    // The copy command's text: header line, a line per row, a final line feed.
    CString BuildCopyText();

    void Sort(int nColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE) override;
    BOOL SetCurSel(CLMGGridItemID idItem, DWORD dwSelMode = LMGGRID_SM_ROW, BOOL bRedraw = TRUE) override;
    void DoColumnHeaderClick(int nColumn) override;

    std::vector<int> m_NoSortColumns;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg LRESULT OnContextMenuMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCopy();
    afx_msg void OnRefresh();
    DECLARE_MESSAGE_MAP()
};

// A grid whose header has a second row of column groups above the column captions.
class CTwoHeaderGridCtrl : public CKR_CLMGGridCtrl {
    DECLARE_DYNCREATE(CTwoHeaderGridCtrl)
public:
    struct HeaderGroup {
        CString caption;
        int span = 0;
    };
    CTwoHeaderGridCtrl();
    ~CTwoHeaderGridCtrl() override;

    // The group band's height H: the grid's header becomes H + H / 2 + 10 high (both rows).
    void SetGroupHeaderHeight(int H);
    int GetGroupHeaderHeight() const { return m_nGroupHeight; }
    // The layout of the header as it is drawn now.
    etfdesk::TwoHeaderLayout GetHeaderLayout() const;

    void OnDrawHeader(CDC* pDC) override;
    void OnFillHeaderBackground(CDC* pDC, CRect rect) override;
    void DrawHeaderPart(CDC* pDC, const CRect& rect, int nColumn) override;
    void FillHeaderPartBackground(CDC* pDC, const CRect& rect, int nColumn) override;
    virtual void DrawGroupCell(CDC* pDC, const CRect& rect, int nGroup);
    virtual void DrawGroupBorder(CDC* pDC, const CRect& rect, int nGroup);

    // Group index (0, 1, 2, ... without gaps) to its caption and column count, filled by the owner.
    std::map<int, HeaderGroup> m_HeaderGroups;

protected:
    int m_nGroupHeight;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CVirtualGridCtrl;
typedef void (*ETF_GRID_SORT)(int nColumn, int nAscending, CVirtualGridCtrl* pGrid);

// A virtual-mode grid: its rows come through the display callback; a sort reorders the owner's
// records through the sort callback.
class CVirtualGridCtrl : public CKR_CLMGGridCtrl {
    DECLARE_DYNCREATE(CVirtualGridCtrl)
public:
    CVirtualGridCtrl();
    ~CVirtualGridCtrl() override;

    void SetSortCallback(ETF_GRID_SORT pfn) { m_pfnSort = pfn; }
    // Where a click on a check cell is reported: message nMsg to hWnd, wParam the row, lParam nParam.
    void SetCheckNotify(HWND hWnd, UINT nMsg, LPARAM nParam) {
        m_hNotifyWnd = hWnd;
        m_nNotifyMsg = nMsg;
        m_nNotifyParam = nParam;
    }

    void Sort(int nColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE) override;
    void OnItemChanged(CLMGGridItem* pItem, int nRow, int nColumn) override;
    CLMGGridItem* CreateItem(int nRow, int nColumn) override;
    BOOL EditItem(CLMGGridRow* pRow, LPPOINT lptClick = nullptr) override;
    BOOL OnBeginInplaceEdit(CLMGGridItem* pItem) override;
    BOOL OnEndInplaceEdit(CLMGGridItem* pItem) override;

    int m_nCheckCol;
    ETF_GRID_SORT m_pfnSort;
    HWND m_hNotifyWnd;
    UINT m_nNotifyMsg;
    LPARAM m_nNotifyParam;

    enum { kHoverTimer = 100901, kHoverPeriod = 500 };

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
    DECLARE_MESSAGE_MAP()
};

// The check cell of the virtual grid: a click toggles it and reports the row to the grid's
// notification target.
class CVirtualCheckItem : public CLMGGridCheckItem {
    DECLARE_DYNAMIC(CVirtualCheckItem)
public:
    CVirtualCheckItem();
    ~CVirtualCheckItem() override;
    void SetFlags(DWORD dwFlags) override;
    void OnDrawValue(CDC* pDC, CRect rect) override;
    BOOL OnClickValue(UINT uiMsg, CPoint point) override;
};

// The frame window that hosts the grid views.
class CKR_FrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CKR_FrameWnd)
public:
    CKR_FrameWnd();
    ~CKR_FrameWnd() override;
};
