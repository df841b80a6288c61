// WidgetKit: the record-driven list of the query panes, account and settings lists, its sort
// header, its in-place editor and the label control.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "KrAfx.h"
#include "KrListRules.h"

// Messages of the list to its parent.
#define WM_KRLIST_CHECK (WM_USER + 120)       // sent: row, 1 checked / 0 unchecked
#define WM_KRLIST_DBLCLK (WM_USER + 121)      // sent: row, list window
#define WM_KRLIST_EDITEND (WM_USER + 122)     // posted: (column << 16) | row, list window
#define WM_KRLIST_SELECT (WM_USER + 123)      // posted: row, list window
#define WM_KRLIST_IMAGECLICK (WM_USER + 124)  // sent: row, 1
// The list to itself: copy every row to the clipboard.
#define WM_KRLIST_COPY (WM_USER + 110)
// An editor to its list: the edit is over (the editor lost the focus).
#define WM_KREDIT_DONE (WM_USER + 28976)

// Context-menu item ids of the list.
#define KR_LISTMENU_FIRST 1124
#define KR_LISTMENU_LAST 1133
// The two in-place editors.
#define KR_LISTEDIT_PLAIN 30000
#define KR_LISTEDIT_PASSWORD 30001
// The label's flash timer.
#define KR_LABEL_FLASH_TIMER 4097
// The row mark in WidgetKit's resources.
#define KR_LIST_MARK_BITMAP 3003

// The header of the record list: draws the sort column with an arrow, keeps column widths in an archive.
class WIDGETKIT_API CSortHeaderForList : public CHeaderCtrl {
public:
    CSortHeaderForList();
    ~CSortHeaderForList() override;
    void SetSortArrow(int nColumn, int nState);
    int GetSortColumn() const { return m_nSortCol; }
    int GetSortState() const { return m_nSortState; }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void Serialize(CArchive& ar) override;

protected:
    int m_nSortCol;
    int m_nSortState;
    DECLARE_MESSAGE_MAP()
};

// In-place editor of a list cell; filters keys by its mode.
class WIDGETKIT_API CKREditForList : public CEdit {
public:
    CKREditForList();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int m_nMode;       // 0 free text, 1 integer, 2 decimal
    int m_nDecimals;
    int m_nMaxDigits;  // most digits before the point
    int m_nThousands;  // 1: commas between groups of three digits

protected:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};

class WIDGETKIT_API CKR_Com_ListCtrl : public CListCtrl {
    DECLARE_DYNCREATE(CKR_Com_ListCtrl)
public:
    CKR_Com_ListCtrl();
    ~CKR_Com_ListCtrl() override;

    // Derived lists compare rows by the texts of a column; the list itself never calls it.
    virtual int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int nColumn);
    // The owner's hook for each drawn cell: text holds the raw value bytes (at most the cell buffer);
    // an owner-drawn column (code above 31200) shows what the owner writes there; colours may change.
    virtual int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                                  unsigned long& crText, unsigned long& crBack);
    virtual int OnUpDataVirtualItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                                         unsigned long& crText, unsigned long& crBack);
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetHeadDef(KRLISTCTRL_HEAD* pHeads, int nCount, int nRecordSize, int nMode);
    void SetListDataPiont(char* pRecords, int nCount);
    void GetListDataPiont(char*& pRecords, int& nCount);
    int GetListItems() const { return m_nRows; }
    void EnableSort(int bOn, int bAttachHeader);
    void SetCheckBox(int bOn);
    void AutoRecoverCheckBox(int bOn) { m_bKeepChecks = bOn; }
    void SetCheckState(int nRow, int bChecked);
    int GetCheckState(int nRow);
    void SetCheckAll(int bChecked);
    void SetSortCheckState(int nHeldIndex, int bChecked);
    void SetCanEditColumn(int nColumn, int nKind);
    void AddMenuItem(UINT nMessage, const char* pText, int nBitmap);
    void ClearMenuItem();
    int ModifyExtendedStyle(DWORD dwRemove, DWORD dwAdd);
    void SetListTextColor(COLORREF cr);
    void SetListBackColor(COLORREF crBack, COLORREF crAlternate);
    COLORREF GetListTextColor() const { return m_crText; }
    COLORREF GetListBackColor() const { return m_crBack; }
    void SetListRowBackColor(int nColumn, COLORREF cr);
    void SetListHideHORZ(int bHide) { m_bHideHorz = bHide; }
    void SetListHideBOTH(int bHide) { m_bHideBoth = bHide; }
    void SetDeleteBitmap(int bOn);
    void SetBitmapItem(int nColumn, const char* pName);

    int GetSortColumn() const { return m_nSortCol; }
    int GetSortState() const { return m_nSortState; }
    CSortHeaderForList& GetSortHeader() { return m_header; }
    CKREditForList& GetEditor(int nKind) { return nKind == 1 ? m_editPassword : m_editPlain; }
    // The text a cell shows (for a virtual list as its request would get it).
    CString GetCellText(int nRow, int nColumn);

    // The handlers, for derived lists to call from their own.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    struct MenuItem {
        UINT message;
        char text[32];
        int bitmap;
    };
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg LRESULT OnCopyRows(WPARAM, LPARAM);
    afx_msg LRESULT OnEditDone(WPARAM, LPARAM);
    afx_msg void OnMenuItem(UINT nID);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

    bool IsVirtual() const { return (GetStyle() & LVS_OWNERDATA) != 0; }
    const char* Record(const std::vector<char>& v, int row) const { return v.data() + (size_t)row * m_nRecordSize; }
    void VirtualFill(const char* pRecords, int nCount);
    void NormalFill(const char* pRecords, int nCount);
    void SortListData(char* pRecords, int nCount);
    void SaveChecks();
    void RestoreChecks();
    void Refill(const std::vector<char>& records, int nCount);
    void FillCellBuffer(int nRow, int nColumn);
    std::string ShownText(int nRow, int nColumn, int bFocused);
    void PostSelect(int nRow);

    KRLISTCTRL_HEAD* m_pHeads;
    int m_nColumns;
    int m_nRecordSize;
    std::vector<char> m_held;  // the owner's records, in the owner's order
    int m_nHeld;
    std::vector<char> m_display;  // the records as shown
    int m_nRows;
    int m_nLastItemCount;
    std::vector<char> m_cell;  // one cell's scratch buffer
    int m_bSort, m_nSortCol, m_nSortState;
    COLORREF m_crText, m_crBack, m_crAlternate;
    std::map<int, COLORREF> m_columnColours;
    int m_bCheckBox, m_bKeepChecks;
    std::vector<char> m_savedChecks;
    int m_nSavedChecks;
    int m_nVirtualCheck;
    std::map<UINT, MenuItem> m_menu;
    std::map<int, int> m_editable;
    int m_nEditRow, m_nEditCol;
    std::set<std::pair<int, int>> m_explicitCells;  // (row, column) showing an edit's own text
    bool m_bEditing;
    CImageList* m_pImages;
    std::map<int, int> m_columnImages;
    int m_bRowImages;
    int m_bHideHorz, m_bHideBoth;
    CSortHeaderForList m_header;
    CKREditForList m_editPlain, m_editPassword;
};

// Static text in chosen colours and font; a link that opens its text; text or background flashing.
class WIDGETKIT_API CKR_Com_Label : public CStatic {
    DECLARE_DYNCREATE(CKR_Com_Label)
public:
    CKR_Com_Label();
    CKR_Com_Label(const CKR_Com_Label& other);
    CKR_Com_Label& operator=(const CKR_Com_Label& other);
    ~CKR_Com_Label() override;

    virtual bool SetFlashType(int nType);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetText(const CString& text);
    void SetTextColor(COLORREF cr);
    void SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBack; }
    bool SetFontName(const CString& name);
    bool SetFontBold(bool bBold);
    bool SetFontItalic(bool bItalic);
    bool SetFontUnderline(bool bUnderline);
    bool SetFontSize(long nSize);
    bool IsFontBold() const { return m_lf.lfWeight >= FW_BOLD; }
    bool IsFontItalic() const { return m_lf.lfItalic != 0; }
    bool IsFontUnderline() const { return m_lf.lfUnderline != 0; }
    long GetFontSize() const;
    CString GetFontName() const { return CString(m_lf.lfFaceName); }
    const LOGFONTA& GetLogFont() const { return m_lf; }
    HFONT GetLabelFont() const { return (HFONT)m_font.m_hObject; }
    void SetLink(bool bOn, UINT nCursor, UINT nCommand);
    bool IsLink() const { return m_bLink; }
    bool SetCursor(UINT nCursor);
    bool SetCursor(const char* pFile);
    int GetFlashType() const { return m_nFlashType; }
    bool StartFlash(UINT nPeriod);
    void StopFlash();
    bool GetFlashPhase() const { return m_bPhase; }
    bool IsFlashTimerRunning() const { return m_bTimer; }

protected:
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    bool RebuildFont();
    void Repaint();
    void CopyLook(const CKR_Com_Label& other);

    COLORREF m_crText, m_crBack;
    LOGFONTA m_lf;
    CFont m_font;
    bool m_bLink;
    int m_nCommand;
    HCURSOR m_hCursor;
    bool m_bOwnCursor;
    int m_nFlashType;
    bool m_bPhase;
    bool m_bTimer;
};
