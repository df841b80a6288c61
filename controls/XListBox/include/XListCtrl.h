// XListCtrl.h - the editable report list kit: CXListCtrl (report view whose cells can be coloured
// text, in-place edit cells, drop-down choice cells or check boxes, rows that can be disabled),
// its header CXHeaderCtrl, the in-place editor CXEdit and the in-place drop-down CAdvComboBox.
//
// Rows are owner-drawn: the list's parent must be a window of this class library (a CDialog or
// CWnd), which hands WM_DRAWITEM and WM_MEASUREITEM back to the list.
//
// What the parent hears (sent, in the list's thread): the registered messages below, with
// wParam = the row and lParam = MAKELONG(column, list control id). A check box in the header
// reports its click with row -1.
#pragma once
#include "KrAfx.h"
#include "KrExport.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifdef XLISTBOX_BUILD
#define XLISTBOX_API KR_DLL_EXPORT
#else
#define XLISTBOX_API KR_DLL_IMPORT
#endif

// Registered once per process under these names; every module sees the same numbers.
static const UINT WM_XLISTCTRL_COMBO_SELECTION = ::RegisterWindowMessageA("WM_XLISTCTRL_COMBO_SELECTION");
static const UINT WM_XLISTCTRL_EDIT_END = ::RegisterWindowMessageA("WM_XLISTCTRL_EDIT_END");
static const UINT WM_XLISTCTRL_CHECKBOX_CLICKED = ::RegisterWindowMessageA("WM_XLISTCTRL_CHECKBOX_CLICKED");
static const UINT WM_XLISTCTRL_BUTTON_CLICKED = ::RegisterWindowMessageA("WM_XLISTCTRL_BUTTON_CLICKED");

// Sent by an in-place editor to its list when the editor window goes away.
#define WM_XLISTCTRL_EDITOR_GONE (WM_USER + 1000)

// Check-box cell states.
enum { XLC_CHECK_INITIAL = 0, XLC_CHECK_CLEARED = 1, XLC_CHECK_CHECKED = 2 };

class CXListCtrl;

// The list's header: one text colour for every item, and check boxes in the items the list asks for.
class XLISTBOX_API CXHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CXHeaderCtrl)
public:
    CXHeaderCtrl();
    ~CXHeaderCtrl() override;
    void SetTextColor(COLORREF cr);
    COLORREF GetTextColor() const { return m_crText; }
    // state: -1 no check box, otherwise XLC_CHECK_*.
    void SetCheckbox(int item, int state);
    int GetCheckbox(int item) const;
    // Makes every item drawn by this class (new items too: the list calls it after inserting).
    void OwnAllItems();
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

private:
    COLORREF m_crText;
    std::map<int, int> m_checks;
};

// The in-place editor over one cell. Enter and Tab keep the typed text, Escape restores the
// cell's text, losing the focus keeps the typed text. A paste (Ctrl+V, Shift+Insert, the context
// menu) goes through the one paste rule (ShellWidgets' KrNumEditPasteInto): the blanks and line end
// of a copied cell dropped, then taken whole when the list's character rule passes every character,
// else refused whole with the reason under the cell.
class XLISTBOX_API CXEdit : public CEdit {
    DECLARE_DYNAMIC(CXEdit)
public:
    CXEdit(CXListCtrl* pList, int row, int col, const CString& initial);
    ~CXEdit() override;
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    // Ends the edit: bKeep FALSE puts the text the cell had back.
    void EndEdit(BOOL bKeep);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnKillFocus(CWnd* pNew);
    afx_msg void OnChar(UINT nChar, UINT nRep, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnPaste(WPARAM, LPARAM);
    static struct KrPasteVerdict PasteJudge(const std::string& text, int selStart, int selEnd,
                                            const std::string& pasted, const void* context);
    DECLARE_MESSAGE_MAP()

private:
    friend class CXListCtrl;
    CXListCtrl* m_pList;
    int m_row, m_col;
    CString m_initial;
    BOOL m_bEnding;
    BOOL m_bWindowOwnsObject;  // set once created: the object goes with its window
};

// The in-place drop-down over one cell: the current text, the item list, the current selection
// and the drop-down list shown or hidden. Choosing an item (Enter, or a click in the list)
// rewrites the cell and tells the parent; Escape or losing the focus closes it unchanged.
class XLISTBOX_API CAdvComboBox : public CComboBox {
    DECLARE_DYNAMIC(CAdvComboBox)
public:
    CAdvComboBox(CXListCtrl* pList, int row, int col);
    ~CAdvComboBox() override;
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    // The current text (the chosen item's).
    CString GetCurText() const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnSelEndOk();
    afx_msg void OnLostFocus();
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnPaste(WPARAM, LPARAM);
    static struct KrPasteVerdict PasteJudge(const std::string& text, int selStart, int selEnd,
                                            const std::string& pasted, const void* context);
    DECLARE_MESSAGE_MAP()

private:
    friend class CXListCtrl;
    void Done(BOOL bChosen);
    CXListCtrl* m_pList;
    int m_row, m_col;
    UINT m_serial;
    BOOL m_bWindowOwnsObject;
};

class XLISTBOX_API CXListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CXListCtrl)
public:
    CXListCtrl();
    ~CXListCtrl() override;

    // ---- columns and rows
    int InsertColumn(int nCol, const LVCOLUMNA* pColumn);
    int InsertColumn(int nCol, LPCSTR heading, int fmt = LVCFMT_LEFT, int width = -1, int sub = -1);
    // Colours of every cell of the new row; -1 leaves the list's own colours.
    int InsertItem(int nItem, LPCSTR lpszText);
    int InsertItem(int nItem, LPCSTR lpszText, COLORREF crText, COLORREF crBackground);
    // Its lParam becomes the row's item data (GetItemData).
    int InsertItem(LVITEMA* pItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL DeleteColumn(int nCol);
    int GetColumns() const;

    // ---- cells
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText, COLORREF crText, COLORREF crBackground);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR buf, int n) const;
    // -1 for a colour that was never set. FALSE for a cell that does not exist.
    BOOL GetItemColors(int nItem, int nSubItem, COLORREF& crText, COLORREF& crBackground) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;

    // Cell kinds.
    BOOL SetEdit(int nItem, int nSubItem);
    // enable 0: the cell shows its text but opens no drop-down. The items are copied.
    // dropLines: items shown at once; initialSel: the item the cell shows (-1: keep its text);
    // sort: items shown in sorted order (positions still refer to the given list).
    BOOL SetComboBox(int nItem, int nSubItem, int enable, CStringArray* pList, int dropLines, int initialSel,
                     int sort);
    BOOL SetCheckbox(int nItem, int nSubItem, int state);
    int GetCheckbox(int nItem, int nSubItem) const;  // -1 when the cell is no check box
    BOOL EnableItem(int nItem, BOOL bEnable);
    BOOL IsItemEnabled(int nItem) const;
    // A hint drawn in the cell, in the cell's text colour, while the cell's text is empty. It is never
    // the cell's text: GetItemText reads "" and the editor opens empty. An empty hint removes it.
    BOOL SetItemHint(int nItem, int nSubItem, LPCSTR lpszHint);
    CString GetItemHint(int nItem, int nSubItem) const;
    void SetItemToolTipText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemToolTipText(int nItem, int nSubItem) const;
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    CToolTipCtrl* GetToolTips() { return m_pToolTip.get(); }

    // Set when the user changed a cell (edit, choice, check box).
    BOOL GetModified() const { return m_bModified; }
    void SetModified(BOOL b = TRUE) { m_bModified = b; }

    // ---- the open editor and drop-down
    // 1 with the cell while an in-place editor has the keyboard focus, else 0 with -1, -1.
    int ISFocusEdit(int& nItem, int& nSubItem);
    // The position (in the cell's item list) of the first item whose text is the drop-down's
    // current text; -1 without an open drop-down or with no such item.
    int GetCombCurSel();
    // Writes into the open editor; -1 without one.
    int OnUpEditData(LPCSTR lpszText);
    // Opens the drop-down of a cell as a click does; 0.
    int OnSetCombboxPos(int nItem, int nSubItem);
    // Opens the editor of an edit cell as a click does; FALSE when the cell takes none.
    BOOL OpenEdit(int nItem, int nSubItem);
    CXEdit* GetEditor() const { return m_pEdit; }
    CAdvComboBox* GetCombo() const { return m_pCombo; }
    BOOL IsEditorAlive() const { return m_bEditorAlive; }

    // ---- rows and header
    // Height of every row in pixels; 0 or less keeps the list's own.
    void SetRowHeigt(int nHeight);
    int GetRowHeight() const { return m_nRowHeight; }
    CXHeaderCtrl* GetXHeaderCtrl() { return &m_header; }
    void SetHeaderCheckbox(int nCol, int state);

    // ---- column widths in the calling module's application profile (one int per column)
    virtual BOOL LoadColumnInfo(LPCSTR lpszSection = "XListCtrl", LPCSTR lpszEntry = "Columns");
    virtual BOOL SaveColumnInfo(LPCSTR lpszSection = "XListCtrl", LPCSTR lpszEntry = "Columns");

    // ---- switches and hooks for lists that need their own rules
    // A column whose cells show one '*' per byte and keep the real text for GetItemText (-1: none).
    // The real texts follow their rows when a row is deleted; they are wiped when replaced, deleted
    // or released.
    void SetPasswordColumn(int nCol) { m_nPasswordCol = nCol; }
    // Overwrites a text's bytes before emptying it.
    static void WipeText(CString& s);
    int GetPasswordColumn() const { return m_nPasswordCol; }
    // Longest text the editor of a cell takes (0: no limit).
    virtual int GetEditLimit(int nItem, int nSubItem);
    // Whether a typed character reaches the editor of a cell (control keys always do).
    virtual BOOL IsEditCharAllowed(int nItem, int nSubItem, UINT nChar);

    // ---- drawing (every row is drawn by the list itself)
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
    // The 13 x 13 check box centred in rc, over a background fill.
    static void DrawCheckbox(CDC* pDC, const CRect& rc, int state, COLORREF crText, COLORREF crBackground,
                             BOOL bEnabled = TRUE);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    struct Cell {
        COLORREF crText = (COLORREF)-1;
        COLORREF crBk = (COLORREF)-1;
        int kind = 0;  // 0 text, 1 edit, 2 drop-down, 3 check box
        int check = XLC_CHECK_INITIAL;
        BOOL comboEnabled = TRUE;
        std::vector<CString> items;
        int dropLines = 5;
        BOOL sort = FALSE;
        CString tip;
        CString hint;
    };
    struct Row {
        std::vector<Cell> cells;
        BOOL enabled = TRUE;
        DWORD_PTR userData = 0;
    };
    enum { KIND_TEXT = 0, KIND_EDIT = 1, KIND_COMBO = 2, KIND_CHECK = 3 };

    Row* GetRow(int nItem) const;
    Cell* GetCell(int nItem, int nSubItem) const;
    // Sends a registered message to the parent: wParam the row, lParam MAKELONG(col, id).
    LRESULT NotifyParent(UINT nMsg, int nItem, int nSubItem);
    // Text shown in a cell (the password column shows asterisks).
    CString ShownText(int nItem, int nSubItem) const;
    // Text drawn in a cell: the shown text, or the cell's hint while that is empty.
    CString DrawnText(int nItem, int nSubItem) const;
    void InvalidateCell(int nItem, int nSubItem);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetEditStatus(WPARAM, LPARAM);
    afx_msg LRESULT OnComboDone(WPARAM, LPARAM);
    afx_msg LRESULT OnDestroyChild(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    friend class CXEdit;
    friend class CAdvComboBox;
    void Prepare();
    int InsertRow(LVITEMA item, COLORREF crText, COLORREF crBackground);
    BOOL OpenCombo(int nItem, int nSubItem);
    void CloseEditors();
    // Called by the editor and the drop-down when they end.
    void EditEnded(CXEdit* pEdit, BOOL bKeep);
    void ComboEnded(CAdvComboBox* pCombo, BOOL bChosen);
    BOOL CellRect(int nItem, int nSubItem, CRect& rc) const;
    void ClickCell(int nItem, int nSubItem);
    void WipePasswords();

    std::map<LPARAM, std::unique_ptr<Row>> m_rowStore;  // by the key kept in the item's lParam
    UINT m_comboSerial;
    BOOL m_bCreating;
    int m_nOwnHeight;
    BOOL m_bHeightForced;
    CXHeaderCtrl m_header;
    CXEdit* m_pEdit;
    CAdvComboBox* m_pCombo;
    BOOL m_bEditorAlive;
    BOOL m_bModified;
    BOOL m_bPrepared;
    int m_nRowHeight;
    int m_nPasswordCol;
    std::map<int, CString> m_passwords;
    mutable std::mutex m_passwordLock;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    int m_tipItem, m_tipSubItem;
    CString m_tipText;
    std::wstring m_tipTextW;
    CString m_profileSection, m_profileEntry;
};
