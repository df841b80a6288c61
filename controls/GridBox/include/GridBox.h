// GridBox.h - GridBox's record grid on the grid kit: the owner describes its columns once with
// KRGRIDCTRL_HEAD records and hands over arrays of fixed-size rows; the grid keeps a copy, formats each
// cell by its head's type code (GridFormat.h), sorts by a header click, highlights a row, lets a subclass
// restyle any cell through OnUpdateItem and tells it of edits and header clicks. Cells of
// CKR_GridCtrlItem hear the mouse with their row and column.
//
// Row 0 is the header row (the heads' titles); grid row 1 + i shows record i. A record grid takes each
// cell's text and look from its records and OnUpdateItem at every paint: colours set on its cells by other
// means do not last.
#pragma once
#include "GridCtrl.h"
#include "KrLayoutRecords.h"

#include <vector>

// The heads' alignment codes and the cell formats they give.
#define KR_GRIDALIGN_CENTER 1  // DT_CENTER
#define KR_GRIDALIGN_LEFT 2    // DT_LEFT
#define KR_GRIDALIGN_RIGHT 3   // DT_RIGHT
#define KR_GRIDALIGN_LEFT2 5   // DT_LEFT, as 2
// The cell format of an alignment code, single line and centred up and down; (DWORD)-1 (the default
// cell's format) for any other code.
GRIDBOX_API DWORD KR_GridAlignFormat(int nAlign);

// A cell that also hears mouse moves, presses and releases over it. Points are in the grid's client
// coordinates.
class GRIDBOX_API CKR_GridCtrlItem : public CGridCell {
    DECLARE_DYNCREATE(CKR_GridCtrlItem)
public:
    CKR_GridCtrlItem();
    ~CKR_GridCtrlItem() override;
    virtual void OnClickDown(int nRow, int nCol, CPoint point);
    virtual void OnButtonUp(int nRow, int nCol, CPoint point);
    virtual void OnMouseMove(int nRow, int nCol, CPoint point);
    virtual void OnMouseLeave(int nRow, int nCol);

protected:
    using CGridCellBase::OnClickDown;
    using CGridCellBase::OnMouseLeave;
};

class GRIDBOX_API CKR_GridCtrlExt : public CGridCtrl {
    DECLARE_DYNCREATE(CKR_GridCtrlExt)
public:
    CKR_GridCtrlExt();
    ~CKR_GridCtrlExt() override;

    // One column per head (its width and alignment), one fixed header row titled by the heads. The heads
    // are copied. recordSize is the size of one row record.
    int SetHeadInfo(KRGRIDCTRL_HEAD* pHeads, int nCount, int nRecordSize);
    // Copies count records; (null, 0) empties. The current sort is applied again; the scroll position and
    // the highlighted row stay where the rows allow. With the same rows, heads and order only the cells
    // whose bytes changed are redrawn.
    int SetGridCtrlData(char* pRecords, int nCount);
    // The grid's copy in the order shown; the caller does not free it; valid until the next Set.
    int GetGridData(char*& pRecords, int& nCount);
    // Normal (non-virtual) mode: sorts the given records by the grid's sort column and order, in place.
    int SortGridData(char* pRecords, int nCount);
    // Normal mode: copies the records and writes every cell's text now.
    int SetNormalGridData(char* pRecords, int nCount) { return SetGridCtrlData(pRecords, nCount); }
    // The highlighted grid row; -1 none (0 or below is none).
    int GetRowHighLight() const { return m_nHighLight; }
    void SetRowHighLight(int nRow);
    // Cells of a column are of this class (data rows; the header row keeps the default class).
    BOOL SetColumnType(int nCol, CRuntimeClass* pRuntimeClass);
    // Only editable columns open the in-place editor.
    BOOL SetColumnEdit(int nCol, BOOL bEdit);
    void SetGridCtrlRowHeight(int nHeight);

    const KRGRIDCTRL_HEAD* GetHeads() const { return m_heads.empty() ? nullptr : m_heads.data(); }
    int GetHeadCount() const { return (int)m_heads.size(); }
    int GetRecordSize() const { return m_nRecordSize; }
    int GetRecordCount() const { return m_nRecordCount; }
    const char* GetRecord(int nGridRow) const;

    // ---- overridables
    // Every drawn cell, fixed cells included, with its text formatted by type and its look so far;
    // -1 keeps the default look, 0 uses the values. The text left is the text drawn either way.
    virtual int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                             unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState);
    // Type codes above 31010: text points at a zeroed buffer of KR_GRID_FIELD_MAX + 1 bytes holding the
    // field; a changed buffer becomes the cell's text. 0 done, -1 when the grid holds no records.
    virtual int OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText,
                                        unsigned long& crText, unsigned long& crBack, unsigned int& nFormat,
                                        LOGFONTA*& pFont);
    // What an OnUpdateItem of a record grid with owner codes does for one data cell: the field is copied out
    // of its record and handed to OnUpdateNormalItemParam; for a type code above 31010 the text becomes what
    // that wrote. 0 done; -1 for a fixed row, a grid without records or a field outside the record.
    int UpdateOwnerItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                        unsigned int& nFormat, LOGFONTA*& pFont);
    // A header click, after the sort was toggled.
    virtual void OnFixedRowClick(CCellID& cell);
    // An accepted edit, with the text the cell had before.
    virtual void OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld);
    void OnEndEditCell(int nRow, int nCol, CString str) override;
    // After the grid rebuilt its rows; -1 when it has nothing to do.
    virtual int OnResetColumnAttr();

    BOOL IsCellEditable(int nRow, int nCol) const override;
    void OnPrepareCellDraw(int nRow, int nCol, CGridCellBase* pCell) override;
    void OnEditCell(int nRow, int nCol, CPoint point, UINT nChar) override;

    void OnDraw(CDC* pDC) override;

    // Look of the highlighted row: its cells on the back colour in white, framed by lines of the line colour.
    BOOL m_bHighLightRow;        // the highlight is drawn (TRUE)
    COLORREF m_crHighLightBack;  // 0x644123
    COLORREF m_crHighLightLine;  // 0x888888

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg LRESULT OnSetExtendedStyle(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    DECLARE_MESSAGE_MAP()

    // The text of a cell from the records: titles on the header row, the formatted field below.
    CString FormatCellText(int nRow, int nCol, unsigned long& crText, unsigned long& crBack, unsigned int& nFormat,
                           LOGFONTA*& pFont);
    CString FormatCellText(int nRow, int nCol);
    void SortRecords(char* pRecords, int nCount);
    void ApplyColumnTypes(int nFromRow);
    void WriteCellTexts(int nFromRow, int nToRow);
    CKR_GridCtrlItem* ItemAt(const CCellID& cell);

    std::vector<KRGRIDCTRL_HEAD> m_heads;
    std::vector<char> m_records;
    int m_nRecordSize;
    int m_nRecordCount;
    int m_nHighLight;
    std::vector<CRuntimeClass*> m_columnTypes;
    std::vector<BOOL> m_columnEdit;
    CCellID m_idMouseCell;     // the item cell the mouse is over
    CString m_strEditOld;      // the text of the cell being edited when the edit began
    BOOL m_bHeadsChanged;      // the next data rebuild every cell
    LOGFONTA m_lfUpdate;       // the font a subclass hands back lives here between calls
};

// ---------------------------------------------------------------------------------------------
// The T-board grid: calls on the left (laid out right to left from the middle), the middle columns,
// puts on the right, every row one record read by all three head sets.
// ---------------------------------------------------------------------------------------------
// Posted to the parent. Row: 1 for the first data row, 0 for the heading; side: non-zero on the call
// half, 0 elsewhere.
#define WM_KR_TGRID_CLICK (WM_USER + 400)     // wParam row, lParam side
#define WM_KR_TGRID_DBLCLK (WM_USER + 410)    // wParam row, lParam side
#define WM_KR_TGRID_BUTTONUP (WM_USER + 420)  // the press's row and side, after a release anywhere
#define WM_KR_TGRID_UPPOINT (WM_USER + 430)   // lParam: POINT* of the release in the parent's client
                                              // coordinates, valid until the next release
// The context menu's items post these (they are also the items' command ids).
#define WM_KR_TGRID_COPY (WM_USER + 31476)     // "复制"
#define WM_KR_TGRID_REFRESH (WM_USER + 31477)  // "刷新"
#define WM_KR_TGRID_COLUMNS (WM_USER + 31478)  // "列设置"

class CKR_TGridCtrl;

class GRIDBOX_API CKR_Com_TWnd : public CWnd {
    DECLARE_DYNCREATE(CKR_Com_TWnd)
public:
    CKR_Com_TWnd();
    ~CKR_Com_TWnd() override;

    // Element 0 of each side's heads stands next to the middle; the heads are copied. -1 when a count or
    // the row size is not above 0 (the middle may be empty).
    int SetTypeHeadInfo(KRGRIDCTRL_HEAD* pLeft, int nLeft, KRGRIDCTRL_HEAD* pMiddle, int nMiddle,
                        KRGRIDCTRL_HEAD* pRight, int nRight, int nRowSize);
    int SetGridCtrlData(char* pRows, int nCount);  // copied
    int GetGridCtrlData(char*& pRows, int& nCount);
    // Titles and cells as tab-separated lines on the clipboard. 0 done, -1 nothing to copy or refused.
    int CopyData();
    // Back to the first row and column, the scroll bars set again.
    void ResetScrollBars();
    // Scrolls the columns so the middle ones stand in the centre of the view (as far as the columns reach):
    // a board wider than its window shows both sides of its middle instead of the left side only.
    void CentreMiddle();
    // Marks the selected row again (after new rows).
    void RefleshSelectRow();
    int GetSelectRow() const { return m_nSelectRow; }
    CKR_GridCtrlExt* GetGrid() const;
    int GetLeftCount() const { return m_nLeft; }
    int GetMiddleCount() const { return m_nMiddle; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    friend class CKR_TGridCtrl;
    CKR_TGridCtrl* m_pGrid;
    int m_nLeft, m_nMiddle, m_nRight, m_nRowSize;
    int m_nSelectRow;
    CPoint m_ptRelease;
};
