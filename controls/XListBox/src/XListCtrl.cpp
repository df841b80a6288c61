// The editable report list: cell kinds, colours, the in-place editor and drop-down, check boxes,
// disabled rows, per-cell tool tips and the column widths kept in the application profile.
#include "XListCtrl.h"

#include "KrShellWidgets.h"

#include <algorithm>
#include <cstring>

#include "KrCellText.h"

namespace {

// The margin a cell's text keeps from each side of the cell.
const int kTextMargin = 4;
// Private messages of the list (posted, so that windows never go away inside their own handlers).
const UINT XLM_COMBO_DONE = WM_APP + 0x2A0;     // wParam: chosen | serial << 1
// OnDestroyChild checks the handle again on arrival, because the window may have gone by then.
const UINT XLM_DESTROY_CHILD = WM_APP + 0x2A1;  // lParam: the child window
const UINT kEditId = 1001, kComboId = 1002;

// (COLORREF)-1 marks a colour that was not set, and the cell then takes the fallback.
COLORREF Or(COLORREF c, COLORREF fallback) { return c == (COLORREF)-1 ? fallback : c; }
}  // namespace

// A row is held in two places: the list view has the order and the shown texts, and m_rowStore has
// the colours, cell kinds and caller's data, found through a key in the item's lParam. The open
// editor and drop-down are reached through m_pEdit and m_pCombo, and deletions and scrolling close
// them first. Ending one writes the cell, clears the pointer, hides the window and posts its
// destruction; PostNcDestroy then deletes the object.
IMPLEMENT_DYNAMIC(CXListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CXListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_XLISTCTRL_EDITOR_GONE, OnSetEditStatus)
    ON_MESSAGE(XLM_COMBO_DONE, OnComboDone)
    ON_MESSAGE(XLM_DESTROY_CHILD, OnDestroyChild)
END_MESSAGE_MAP()

CXListCtrl::CXListCtrl()
    : m_comboSerial(0),
      m_bCreating(FALSE),
      m_nOwnHeight(0),
      m_bHeightForced(FALSE),
      m_pEdit(nullptr),
      m_pCombo(nullptr),
      m_bEditorAlive(FALSE),
      m_bModified(FALSE),
      m_bPrepared(FALSE),
      m_nRowHeight(0),
      m_nPasswordCol(-1),
      m_tipItem(-1),
      m_tipSubItem(-1) {}

// The window goes first, so that OnDestroy still works on live members. The wipe afterwards covers
// an object without a window, for which OnDestroy does not run here.
CXListCtrl::~CXListCtrl() {
    if (m_hWnd) DestroyWindow();
    WipePasswords();
}

// ---------------------------------------------------------------------------------------------
// Attaching
// ---------------------------------------------------------------------------------------------
BOOL CXListCtrl::PreCreateWindow(CREATESTRUCTA& cs) {
    cs.style |= LVS_OWNERDRAWFIXED;
    // PreSubclassWindow also runs while a window is being created. This flag tells that case from
    // attaching to an existing dialog control, and OnCreate clears it.
    m_bCreating = TRUE;
    return CListCtrl::PreCreateWindow(cs);
}

void CXListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    if (m_bCreating) return;  // the style came with the creation; the header comes with WM_CREATE
    // A list from a dialog template: every row is drawn by the list itself.
    ModifyStyle(0, LVS_OWNERDRAWFIXED);
    // An attached control gets no WM_CREATE any more, so the header has to be taken over here.
    Prepare();
}

int CXListCtrl::OnCreate(LPCREATESTRUCTA cs) {
    int r = CListCtrl::OnCreate(cs);
    m_bCreating = FALSE;
    if (r != -1) Prepare();
    return r;
}

// May be called repeatedly. While the header does not exist m_bPrepared stays FALSE, and the next
// InsertColumn, InsertRow or SetHeaderCheckbox tries again.
void CXListCtrl::Prepare() {
    if (m_bPrepared || !m_hWnd) return;
    HWND h = ListView_GetHeader(m_hWnd);
    if (!h || !m_header.SubclassWindow(h)) return;
    m_bPrepared = TRUE;
    m_header.OwnAllItems();
}

void CXListCtrl::OnDestroy() {
    // Comes first because ending an edit writes to its cell and tells the parent, which needs the
    // rows still in place.
    CloseEditors();
    // The widths are read while the columns still exist. The section is set by LoadColumnInfo, so
    // a list that did not call it saves nothing here.
    if (!m_profileSection.IsEmpty()) SaveColumnInfo(m_profileSection, m_profileEntry);
    if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->DestroyWindow();
    CListCtrl::OnDestroy();
    // The object may be given a new window: it starts afresh (its switches stay).
    m_pToolTip.reset();
    m_rowStore.clear();
    WipePasswords();
    // With m_bPrepared back to FALSE, Prepare takes over the header of the next window.
    m_bPrepared = m_bModified = m_bHeightForced = FALSE;
    m_nOwnHeight = 0;
    m_tipItem = m_tipSubItem = -1;
    m_profileSection.Empty();
    m_profileEntry.Empty();
}

// ---------------------------------------------------------------------------------------------
// Columns and rows
// ---------------------------------------------------------------------------------------------
int CXListCtrl::GetColumns() const {
    HWND h = ListView_GetHeader(m_hWnd);
    return h ? Header_GetItemCount(h) : 0;
}

int CXListCtrl::InsertColumn(int nCol, const LVCOLUMNA* pColumn) {
    Prepare();
    // The list view returns the position it really used, and the cells must follow that one: with
    // three columns, asking for position 9 gives 3.
    int r = CListCtrl::InsertColumn(nCol, pColumn);
    if (r < 0) return r;
    // Every row gets a plain cell for the new column.
    for (auto& kv : m_rowStore) {
        auto& cells = kv.second->cells;
        // A row may hold fewer cells than there are columns, so the position is limited to the end
        // of its vector.
        cells.insert(cells.begin() + std::min<size_t>((size_t)r, cells.size()), Cell());
    }
    // The new header item lacks the owner-draw flag until this call.
    m_header.OwnAllItems();
    return r;
}

int CXListCtrl::InsertColumn(int nCol, LPCSTR heading, int fmt, int width, int sub) {
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(heading);
    c.fmt = fmt;
    // A negative width leaves the flag out, and the list view then picks its own default.
    if (width >= 0) c.mask |= LVCF_WIDTH, c.cx = width;
    if (sub >= 0) c.mask |= LVCF_SUBITEM, c.iSubItem = sub;
    return InsertColumn(nCol, &c);
}

int CXListCtrl::InsertItem(int nItem, LPCSTR lpszText) {
    return InsertItem(nItem, lpszText, (COLORREF)-1, (COLORREF)-1);
}

int CXListCtrl::InsertItem(int nItem, LPCSTR lpszText, COLORREF crText, COLORREF crBackground) {
    LVITEMA it = {};
    it.mask = LVIF_TEXT;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(lpszText ? lpszText : "");
    return InsertRow(it, crText, crBackground);
}

int CXListCtrl::InsertItem(LVITEMA* pItem) {
    if (!pItem) return -1;
    return InsertRow(*pItem, (COLORREF)-1, (COLORREF)-1);
}

// All forms of InsertItem end here. The item is taken by value, so the changes to its lParam and
// mask do not reach the caller's structure.
int CXListCtrl::InsertRow(LVITEMA item, COLORREF crText, COLORREF crBackground) {
    Prepare();
    auto row = std::make_unique<Row>();
    row->cells.resize((size_t)std::max(GetColumns(), 1));
    for (Cell& c : row->cells) c.crText = crText, c.crBk = crBackground;
    // Read before lParam is overwritten with the key below. Without LVIF_PARAM the caller's value
    // stays 0.
    if (item.mask & LVIF_PARAM) row->userData = (DWORD_PTR)item.lParam;
    // The item's lParam holds the row's key (its address); the caller's value is the row's data.
    LPARAM key = (LPARAM)row.get();
    item.mask |= LVIF_PARAM;
    item.iSubItem = 0;
    item.lParam = key;
    // Stored before the list view gets the item, so that a lookup made during the insertion
    // already finds the row. A failed insertion takes the entry out again.
    m_rowStore[key] = std::move(row);
    int r = CListCtrl::InsertItem(&item);
    if (r < 0) m_rowStore.erase(key);
    return r;
}

BOOL CXListCtrl::DeleteItem(int nItem) {
    // Ending an edit writes its text by row number, so after the deletion it would land in a
    // different row.
    CloseEditors();
    // The key must be read while the item exists. The base class's GetItemData is named because
    // this class's own returns the caller's value.
    LPARAM key = (LPARAM)CListCtrl::GetItemData(nItem);
    if (!CListCtrl::DeleteItem(nItem)) return FALSE;
    m_rowStore.erase(key);
    // The real texts of the password column follow their rows: the deleted row's is wiped, the rows
    // below keep their own under their new numbers.
    std::lock_guard<std::mutex> g(m_passwordLock);
    std::map<int, CString> moved;
    for (auto& kv : m_passwords) {
        // With texts for rows 1, 2 and 3, deleting row 2 leaves 1 as it is, wipes the text of 2
        // and files the text of 3 under 2.
        if (kv.first < nItem) moved[kv.first] = kv.second;
        else if (kv.first > nItem) moved[kv.first - 1] = kv.second;
        WipeText(kv.second);
    }
    m_passwords.swap(moved);
    return TRUE;
}

void CXListCtrl::WipeText(CString& s) {
    int n = s.GetLength();
    if (n > 0) {
        // SecureZeroMemory is used because the compiler may drop a plain memset on memory that is
        // not read again.
        SecureZeroMemory(s.GetBuffer(n), (size_t)n);
        s.ReleaseBuffer(0);
    }
    s.Empty();
}

void CXListCtrl::WipePasswords() {
    std::lock_guard<std::mutex> g(m_passwordLock);
    for (auto& kv : m_passwords) WipeText(kv.second);
    m_passwords.clear();
}

BOOL CXListCtrl::DeleteColumn(int nCol) {
    CloseEditors();
    if (!CListCtrl::DeleteColumn(nCol)) return FALSE;
    for (auto& kv : m_rowStore) {
        auto& cells = kv.second->cells;
        // A row whose cells stop short of this column has nothing to remove.
        if ((size_t)nCol < cells.size()) cells.erase(cells.begin() + nCol);
    }
    return TRUE;
}

BOOL CXListCtrl::DeleteAllItems() {
    CloseEditors();
    BOOL ok = CListCtrl::DeleteAllItems();
    if (ok) m_rowStore.clear();
    return ok;
}

// Goes from row number to key to Row. The key travels with the item, so the lookup stays right
// when insertions and deletions renumber the rows. A number out of range gives null.
CXListCtrl::Row* CXListCtrl::GetRow(int nItem) const {
    if (nItem < 0 || nItem >= GetItemCount()) return nullptr;
    auto it = m_rowStore.find((LPARAM)CListCtrl::GetItemData(nItem));
    return it == m_rowStore.end() ? nullptr : it->second.get();
}

// Grows a row that has fewer cells than columns, even though the method is const. The pointer goes
// into a vector, so it must not be kept across a column change or a later call that grows the same
// row.
CXListCtrl::Cell* CXListCtrl::GetCell(int nItem, int nSubItem) const {
    Row* r = GetRow(nItem);
    if (!r || nSubItem < 0 || nSubItem >= GetColumns()) return nullptr;
    if ((size_t)nSubItem >= r->cells.size()) r->cells.resize((size_t)nSubItem + 1);
    return &r->cells[(size_t)nSubItem];
}

// Writes to the Row and leaves the item's lParam alone. Calling the base class's SetItemData
// instead would overwrite the key, and GetRow would no longer find the row.
BOOL CXListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    Row* r = GetRow(nItem);
    if (!r) return FALSE;
    r->userData = dwData;
    return TRUE;
}

DWORD_PTR CXListCtrl::GetItemData(int nItem) const {
    Row* r = GetRow(nItem);
    return r ? r->userData : 0;
}

// ---------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------
BOOL CXListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    CString text(lpszText ? lpszText : "");
    // The password column keeps the real text apart and gives the list view asterisks: "abc" is
    // kept, "***" is stored in the item.
    if (nSubItem == m_nPasswordCol && nItem >= 0) {
        {
            // The inner block frees the lock before the list view is called. std::mutex is not
            // recursive, so a GetItemText for this column made from within that call would
            // otherwise lock it twice on one thread.
            std::lock_guard<std::mutex> g(m_passwordLock);
            CString& kept = m_passwords[nItem];
            if (kept != text) WipeText(kept);
            kept = text;
        }
        text = CString('*', text.GetLength());
    }
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0 || nSubItem >= GetColumns()) return FALSE;
    if (!CListCtrl::SetItemText(nItem, nSubItem, text)) return FALSE;
    InvalidateCell(nItem, nSubItem);
    return TRUE;
}

BOOL CXListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText, COLORREF crText, COLORREF crBackground) {
    if (!SetItemText(nItem, nSubItem, lpszText)) return FALSE;
    // The call above merely marks the cell for repainting, so the painting that follows finds
    // these colours.
    if (Cell* c = GetCell(nItem, nSubItem)) c->crText = crText, c->crBk = crBackground;
    return TRUE;
}

CString CXListCtrl::GetItemText(int nItem, int nSubItem) const {
    // A password cell with no kept text reads as empty, and callers get the real text here, not
    // the asterisks.
    if (nSubItem == m_nPasswordCol && nItem >= 0 && nItem < GetItemCount() && nSubItem < GetColumns()) {
        std::lock_guard<std::mutex> g(m_passwordLock);
        auto it = m_passwords.find(nItem);
        return it == m_passwords.end() ? CString() : it->second;
    }
    return CListCtrl::GetItemText(nItem, nSubItem);
}

int CXListCtrl::GetItemText(int nItem, int nSubItem, LPSTR buf, int n) const {
    if (!buf || n <= 0) return 0;
    CString s = GetItemText(nItem, nSubItem);
    // Copies at most n - 1 bytes and ends the text: "abcdef" with n = 4 leaves "abc" and returns
    // 3.
    lstrcpynA(buf, s, n);
    return (int)strlen(buf);
}

// Reads the list view's own text, which in the password column is the asterisks, so drawing does
// not touch the real text.
CString CXListCtrl::ShownText(int nItem, int nSubItem) const { return CListCtrl::GetItemText(nItem, nSubItem); }

BOOL CXListCtrl::SetItemHint(int nItem, int nSubItem, LPCSTR lpszHint) {
    Cell* c = GetCell(nItem, nSubItem);
    if (!c) return FALSE;
    c->hint = lpszHint ? lpszHint : "";
    InvalidateCell(nItem, nSubItem);
    return TRUE;
}

CString CXListCtrl::GetItemHint(int nItem, int nSubItem) const {
    const Cell* c = GetCell(nItem, nSubItem);
    return c ? c->hint : CString();
}

CString CXListCtrl::DrawnText(int nItem, int nSubItem) const {
    CString s = ShownText(nItem, nSubItem);
    if (s.IsEmpty())
        if (const Cell* c = GetCell(nItem, nSubItem)) s = c->hint;
    return s;
}

BOOL CXListCtrl::GetItemColors(int nItem, int nSubItem, COLORREF& crText, COLORREF& crBackground) const {
    Cell* c = GetCell(nItem, nSubItem);
    if (!c) {
        crText = crBackground = (COLORREF)-1;
        return FALSE;
    }
    crText = c->crText;
    crBackground = c->crBk;
    return TRUE;
}

BOOL CXListCtrl::SetEdit(int nItem, int nSubItem) {
    Cell* c = GetCell(nItem, nSubItem);
    if (!c) return FALSE;
    c->kind = KIND_EDIT;
    return TRUE;
}

BOOL CXListCtrl::SetComboBox(int nItem, int nSubItem, int enable, CStringArray* pList, int dropLines, int initialSel,
                             int sort) {
    Cell* c = GetCell(nItem, nSubItem);
    if (!c) return FALSE;
    c->kind = KIND_COMBO;
    c->comboEnabled = enable != 0;
    // A second call replaces the earlier items instead of adding to them.
    c->items.clear();
    if (pList)
        for (INT_PTR i = 0; i < pList->GetSize(); ++i) c->items.push_back(pList->GetAt(i));
    c->dropLines = dropLines > 0 ? dropLines : 5;
    c->sort = sort != 0;
    // With items A, B and C, an initialSel of 2 writes C into the cell, while -1 or 3 leaves the
    // text alone.
    if (initialSel >= 0 && (size_t)initialSel < c->items.size())
        SetItemText(nItem, nSubItem, c->items[(size_t)initialSel]);
    InvalidateCell(nItem, nSubItem);
    return TRUE;
}

BOOL CXListCtrl::SetCheckbox(int nItem, int nSubItem, int state) {
    Cell* c = GetCell(nItem, nSubItem);
    if (!c) return FALSE;
    c->kind = KIND_CHECK;
    // XLC_CHECK_INITIAL and XLC_CHECK_CLEARED are both drawn as an empty box; GetCheckbox tells
    // them apart.
    c->check = state;
    InvalidateCell(nItem, nSubItem);
    return TRUE;
}

int CXListCtrl::GetCheckbox(int nItem, int nSubItem) const {
    Cell* c = GetCell(nItem, nSubItem);
    return c && c->kind == KIND_CHECK ? c->check : -1;
}

BOOL CXListCtrl::EnableItem(int nItem, BOOL bEnable) {
    Row* r = GetRow(nItem);
    if (!r) return FALSE;
    r->enabled = bEnable;
    // Closing keeps the text typed so far but drops an unfinished choice in the drop-down. Editors
    // in other rows stay open.
    if (!bEnable && ((m_pEdit && m_pEdit->Row() == nItem) || (m_pCombo && m_pCombo->Row() == nItem))) CloseEditors();
    if (m_hWnd) RedrawItems(nItem, nItem);
    return TRUE;
}

BOOL CXListCtrl::IsItemEnabled(int nItem) const {
    Row* r = GetRow(nItem);
    return r ? r->enabled : FALSE;
}

void CXListCtrl::SetItemToolTipText(int nItem, int nSubItem, LPCSTR lpszText) {
    if (Cell* c = GetCell(nItem, nSubItem)) c->tip = lpszText ? lpszText : "";
}

CString CXListCtrl::GetItemToolTipText(int nItem, int nSubItem) const {
    Cell* c = GetCell(nItem, nSubItem);
    return c ? c->tip : CString();
}

BOOL CXListCtrl::CellRect(int nItem, int nSubItem, CRect& rc) const {
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0 || nSubItem >= GetColumns()) return FALSE;
    // For column 0 LVIR_BOUNDS would give the whole row, so the label's rectangle is taken
    // instead.
    if (!GetSubItemRect(nItem, nSubItem, nSubItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, rc)) return FALSE;
    if (nSubItem == 0) {
        // The first column's cell, as wide as the column even with other columns before it.
        CRect row;
        GetSubItemRect(nItem, 0, LVIR_BOUNDS, row);
        rc.right = rc.left + GetColumnWidth(0) - (rc.left - row.left);
    }
    return TRUE;
}

void CXListCtrl::InvalidateCell(int nItem, int nSubItem) {
    // A list that is not shown (not yet, or with its updates locked) is drawn whole when it shows.
    CRect rc;
    // No erase is asked for, because DrawItem fills the cell's background itself.
    if (m_hWnd && ::IsWindowVisible(m_hWnd) && CellRect(nItem, nSubItem, rc)) InvalidateRect(&rc, FALSE);
}

// Row 3, column 2 and control id 1005 give wParam 3 and an lParam with 2 in the low word and 1005
// in the high one. The call returns after the parent has handled the message, and the parent may
// have changed the list by then, so members must be looked at afresh afterwards.
LRESULT CXListCtrl::NotifyParent(UINT nMsg, int nItem, int nSubItem) {
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return 0;
    return ::SendMessageA(parent, nMsg, (WPARAM)nItem, MAKELONG((WORD)nSubItem, (WORD)GetDlgCtrlID()));
}

// ---------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------
void CXListCtrl::OnLButtonDown(UINT, CPoint point) {
    LVHITTESTINFO hi = {};
    hi.pt = point;
    SubItemHitTest(&hi);
    // A click beside the items ends the open editor and is then left to the list view.
    if (hi.iItem < 0 || !(hi.flags & LVHT_ONITEM)) {
        CloseEditors();
        Default();
        return;
    }
    // The row becomes the selected one; the list takes the focus (which ends an open editor).
    if (::GetFocus() != m_hWnd) SetFocus();
    // Losing the focus ends an editor at once, but a drop-down merely posts its end. This call
    // closes it before another cell opens.
    CloseEditors();
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        if (i != hi.iItem) SetItemState(i, 0, LVIS_SELECTED);
    // Default is not called for a click on an item, so the selection is made by hand: the loop
    // above clears the other rows, whatever keys are held down.
    SetItemState(hi.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(hi.iItem);
    ClickCell(hi.iItem, hi.iSubItem);
}

// The second of two quick clicks arrives as a double click. Handled as another click, it toggles a
// check box twice, as two slow clicks do.
void CXListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CXListCtrl::ClickCell(int nItem, int nSubItem) {
    Row* r = GetRow(nItem);
    Cell* c = GetCell(nItem, nSubItem);
    if (!r || !c || !r->enabled) return;
    switch (c->kind) {
        case KIND_CHECK:
            // The state goes from 0 to 1, from 1 to 2 and from 2 back to 1, so a click does not
            // bring back XLC_CHECK_INITIAL.
            c->check = c->check == XLC_CHECK_CLEARED ? XLC_CHECK_CHECKED : XLC_CHECK_CLEARED;
            // Flag and state are set before the parent is told, so its handler already reads the
            // new values.
            m_bModified = TRUE;
            InvalidateCell(nItem, nSubItem);
            NotifyParent(WM_XLISTCTRL_CHECKBOX_CLICKED, nItem, nSubItem);
            break;
        case KIND_EDIT: OpenEdit(nItem, nSubItem); break;
        case KIND_COMBO: OpenCombo(nItem, nSubItem); break;
        default: break;
    }
}

void CXListCtrl::OnMouseMove(UINT, CPoint point) {
    if (m_pToolTip && m_pToolTip->m_hWnd) {
        LVHITTESTINFO hi = {};
        hi.pt = point;
        SubItemHitTest(&hi);
        // Off the items both numbers become -1, for which GetItemToolTipText returns an empty
        // text.
        int item = (hi.flags & LVHT_ONITEM) ? hi.iItem : -1, sub = item >= 0 ? hi.iSubItem : -1;
        if (item != m_tipItem || sub != m_tipSubItem) {
            // Another cell: the tip in view goes and the tool-tip control asks again.
            m_tipItem = item;
            m_tipSubItem = sub;
            m_pToolTip->Pop();
        }
    }
    Default();
}

BOOL CXListCtrl::EnableToolTips(BOOL bEnable) {
    if (!m_hWnd) return FALSE;
    if (!bEnable) {
        // The control is kept and just switched off, so enabling it again needs no new window.
        if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->Activate(FALSE);
        return TRUE;
    }
    if (!m_pToolTip) {
        auto tip = std::make_unique<CToolTipCtrl>();
        if (!tip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) return FALSE;
        // One tool over the whole list; its text is asked for the cell under the mouse.
        CRect all(0, 0, 0x7FFF, 0x7FFF);
        if (!tip->AddTool(this, LPSTR_TEXTCALLBACKA, &all, 1)) return FALSE;
        // A maximum width also makes the tool tip honour line breaks in its text.
        tip->SetMaxTipWidth(400);
        // Stored after creation and AddTool have both succeeded, so a failure leaves the member
        // empty and the next call starts again.
        m_pToolTip = std::move(tip);
    }
    m_pToolTip->Activate(TRUE);
    return TRUE;
}

BOOL CXListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* hdr = (NMHDR*)lParam;
    if (hdr && m_pToolTip && hdr->hwndFrom == m_pToolTip->m_hWnd) {
        // The control reads the text through a pointer after this handler has returned, so the
        // text lives in a member. The cell is the one OnMouseMove noted last.
        m_tipText = GetItemToolTipText(m_tipItem, m_tipSubItem);
        if (hdr->code == TTN_GETDISPINFOA) {
            NMTTDISPINFOA* d = (NMTTDISPINFOA*)lParam;
            d->hinst = nullptr;
            d->lpszText = const_cast<LPSTR>((LPCSTR)m_tipText);
            if (pResult) *pResult = 0;
            return TRUE;
        }
        if (hdr->code == TTN_GETDISPINFOW) {
            NMTTDISPINFOW* d = (NMTTDISPINFOW*)lParam;
            // The count includes the closing null, so a three-letter text gives 4. A failed
            // conversion gives 0, and the string still gets one character so that its first
            // element can be addressed.
            int n = MultiByteToWideChar(CP_ACP, 0, m_tipText, -1, nullptr, 0);
            m_tipTextW.assign((size_t)std::max(n, 1), L'\0');
            MultiByteToWideChar(CP_ACP, 0, m_tipText, -1, &m_tipTextW[0], n);
            d->hinst = nullptr;
            d->lpszText = &m_tipTextW[0];
            if (pResult) *pResult = 0;
            return TRUE;
        }
    }
    // The header is a child of the list, so its notifications arrive here. An item without a box
    // has state -1 and is passed on with no change.
    if (hdr && hdr->hwndFrom == m_header.m_hWnd && (hdr->code == HDN_ITEMCLICKA || hdr->code == HDN_ITEMCLICKW)) {
        int item = ((NMHEADERA*)lParam)->iItem;
        int state = m_header.GetCheckbox(item);
        if (state >= 0) {
            m_header.SetCheckbox(item, state == XLC_CHECK_CLEARED ? XLC_CHECK_CHECKED : XLC_CHECK_CLEARED);
            NotifyParent(WM_XLISTCTRL_CHECKBOX_CLICKED, -1, item);
        }
    }
    // Everything else (the header's own notifications) goes on to the list view itself.
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CXListCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // The open editor or drop-down would stay behind while the rows move.
    if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL) CloseEditors();
    return CListCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

void CXListCtrl::SetHeaderCheckbox(int nCol, int state) {
    Prepare();
    m_header.SetCheckbox(nCol, state);
}

// ---------------------------------------------------------------------------------------------
// The in-place editor
// ---------------------------------------------------------------------------------------------
BOOL CXListCtrl::OpenEdit(int nItem, int nSubItem) {
    Row* r = GetRow(nItem);
    Cell* c = GetCell(nItem, nSubItem);
    // Callers outside the class may come here without ClickCell, so the row and the cell kind are
    // tested again.
    if (!r || !c || !r->enabled || c->kind != KIND_EDIT) return FALSE;
    CloseEditors();
    // Must come before CellRect, because scrolling the row into view moves the rectangle.
    EnsureVisible(nItem, FALSE);
    CRect rc;
    if (!CellRect(nItem, nSubItem, rc)) return FALSE;
    CRect client;
    GetClientRect(&client);
    // A column may reach beyond the window, and the editor is cut at the client edge so that its
    // right end stays in view.
    rc.right = std::min(rc.right, client.right);
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    GetColumn(nSubItem, &col);
    DWORD align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER  ? ES_CENTER
                  : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? ES_RIGHT
                                                                   : ES_LEFT;
    // In the password column this is the real text, and SetPasswordChar below hides it in the
    // editor.
    CXEdit* e = new CXEdit(this, nItem, nSubItem, GetItemText(nItem, nSubItem));
    m_bEditorAlive = e->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | align, rc, this, kEditId);
    if (!m_bEditorAlive) {
        delete e;
        return FALSE;
    }
    // Until this point a failed Create leaves the object to the delete above; from here on
    // PostNcDestroy deletes it. Set earlier, the flag could lead to two deletions, because a
    // failed creation may also call PostNcDestroy.
    e->m_bWindowOwnsObject = TRUE;
    m_pEdit = e;
    e->SetFont(GetFont());
    if (nSubItem == m_nPasswordCol) e->SetPasswordChar('*');
    // A limit of 0 leaves the edit control's own. The limit holds for typing and pasting but not
    // for SetWindowText, so a longer text already in the cell still appears whole.
    if (int limit = GetEditLimit(nItem, nSubItem)) e->SetLimitText((UINT)limit);
    e->SetWindowText(e->m_initial);
    e->ShowWindow(SW_SHOW);
    e->SetFocus();
    // Selects the whole text, so the first typed character replaces it.
    e->SetSel(0, -1);
    return TRUE;
}

int CXListCtrl::GetEditLimit(int, int) { return 0; }
BOOL CXListCtrl::IsEditCharAllowed(int, int, UINT) { return TRUE; }

void CXListCtrl::EditEnded(CXEdit* pEdit, BOOL bKeep) {
    if (!pEdit || pEdit != m_pEdit) return;
    // Cleared before anything else happens, so a CloseEditors reached from the calls below finds
    // no editor to end a second time.
    m_pEdit = nullptr;
    int row = pEdit->Row(), col = pEdit->Col();
    // Without bKeep the text from the opening of the editor is written back to the cell.
    CString text = pEdit->m_initial;
    if (bKeep) pEdit->GetWindowText(text);
    // Compared before the cell is written; afterwards the two texts would be equal.
    if (text != GetItemText(row, col)) m_bModified = TRUE;
    SetItemText(row, col, text);
    // The focus returns to the list only if the editor still has it. A user who moved to another
    // control stays there.
    if (::GetFocus() == pEdit->m_hWnd) SetFocus();
    pEdit->ShowWindow(SW_HIDE);
    PostMessage(XLM_DESTROY_CHILD, 0, (LPARAM)pEdit->m_hWnd);
    // Sent after Escape as well, and at a time when the cell already holds its final text.
    NotifyParent(WM_XLISTCTRL_EDIT_END, row, col);
}

LRESULT CXListCtrl::OnSetEditStatus(WPARAM, LPARAM) {
    // Arrives when the editor window is really destroyed. After EditEnded, m_pEdit is therefore
    // already null while IsEditorAlive still answers TRUE for a while.
    m_bEditorAlive = FALSE;
    return 1;
}

LRESULT CXListCtrl::OnDestroyChild(WPARAM, LPARAM lParam) {
    HWND h = (HWND)lParam;
    // The posted handle may be out of date, so it must still be a window and a child of this list.
    if (h && ::IsWindow(h) && ::GetParent(h) == m_hWnd) ::DestroyWindow(h);
    return 0;
}

int CXListCtrl::ISFocusEdit(int& nItem, int& nSubItem) {
    if (m_pEdit && m_pEdit->m_hWnd && ::GetFocus() == m_pEdit->m_hWnd) {
        nItem = m_pEdit->Row();
        nSubItem = m_pEdit->Col();
        return 1;
    }
    nItem = nSubItem = -1;
    return 0;
}

int CXListCtrl::OnUpEditData(LPCSTR lpszText) {
    if (!m_pEdit || !m_pEdit->m_hWnd) return -1;
    // Goes past IsEditCharAllowed and the length limit, and it reaches the cell when the edit is
    // kept.
    m_pEdit->SetWindowText(lpszText ? lpszText : "");
    int n = m_pEdit->GetWindowTextLength();
    // An empty selection at the end puts the caret behind the text.
    m_pEdit->SetSel(n, n);
    return 0;
}

// An open edit is kept and an open drop-down is closed without a choice. Both cells are settled
// before this returns, so the caller may move or delete rows next.
void CXListCtrl::CloseEditors() {
    if (m_pEdit) m_pEdit->EndEdit(TRUE);
    if (m_pCombo) ComboEnded(m_pCombo, FALSE);
}

// ---------------------------------------------------------------------------------------------
// The in-place drop-down
// ---------------------------------------------------------------------------------------------
BOOL CXListCtrl::OpenCombo(int nItem, int nSubItem) {
    Row* r = GetRow(nItem);
    Cell* c = GetCell(nItem, nSubItem);
    if (!r || !c || !r->enabled || c->kind != KIND_COMBO || !c->comboEnabled) return FALSE;
    CloseEditors();
    EnsureVisible(nItem, FALSE);
    CRect rc;
    if (!CellRect(nItem, nSubItem, rc)) return FALSE;
    int cellHeight = rc.Height();
    // Between one line and the smaller of dropLines and the item count: 5 lines and 3 items show
    // 3, and an empty list still shows 1.
    int shown = std::max(1, std::min<int>(c->dropLines, (int)std::max<size_t>(c->items.size(), 1)));
    // A combo box is created with the height of its dropped list included. A cell from 40 to 60
    // with 3 lines gives a bottom of 60 + 60 + 4 = 124.
    CRect whole(rc.left, rc.top, rc.right, rc.bottom + shown * cellHeight + 4);
    CAdvComboBox* cb = new CAdvComboBox(this, nItem, nSubItem);
    DWORD style = WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | (c->sort ? CBS_SORT : 0);
    if (!cb->Create(style, whole, this, kComboId)) {
        delete cb;
        return FALSE;
    }
    cb->m_bWindowOwnsObject = TRUE;
    // A fresh number for each drop-down lets OnComboDone recognise a posted end that belongs to an
    // earlier one.
    cb->m_serial = ++m_comboSerial;
    m_pCombo = cb;
    cb->SetFont(GetFont());
    CString current = GetItemText(nItem, nSubItem);
    for (size_t i = 0; i < c->items.size(); ++i) {
        int at = cb->AddString(c->items[i]);
        // Sorting changes the order in the box, so each entry carries its position in the given
        // list.
        if (at >= 0) cb->SetItemData(at, (DWORD_PTR)i);
    }
    // Index -1 is the closed field and 0 the lines of the list. A cell 20 pixels high gives 14 and
    // 18, and neither goes below 8.
    cb->SetItemHeight(-1, (UINT)std::max(cellHeight - 6, 8));
    cb->SetItemHeight(0, (UINT)std::max(cellHeight - 2, 8));
    // A cell text that is not among the items gives -1, and the box then opens with nothing
    // selected.
    cb->SetCurSel(cb->FindStringExact(-1, current));
    cb->ShowWindow(SW_SHOW);
    cb->SetFocus();
    cb->ShowDropDown(TRUE);
    return TRUE;
}

// Returns 0 whether or not a drop-down opened. The row is selected without deselecting the others
// here, and OpenCombo makes the remaining checks.
int CXListCtrl::OnSetCombboxPos(int nItem, int nSubItem) {
    if (GetRow(nItem) && IsItemEnabled(nItem)) {
        SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        OpenCombo(nItem, nSubItem);
    }
    return 0;
}

int CXListCtrl::GetCombCurSel() {
    if (!m_pCombo || !m_pCombo->m_hWnd) return -1;
    Cell* c = GetCell(m_pCombo->Row(), m_pCombo->Col());
    if (!c) return -1;
    CString text = m_pCombo->GetCurText();
    // Compares texts byte by byte, so with items A, B, A a choice of the last one still gives 0.
    for (size_t i = 0; i < c->items.size(); ++i)
        if (strcmp(c->items[i], text) == 0) return (int)i;
    return -1;
}

LRESULT CXListCtrl::OnComboDone(WPARAM wParam, LPARAM) {
    // One drop-down may post several ends, for example for the choice and then for the lost focus.
    // The first to arrive closes it, and later ones find no drop-down with their serial.
    if (m_pCombo && m_pCombo->m_serial == (UINT)(wParam >> 1)) ComboEnded(m_pCombo, (BOOL)(wParam & 1));
    return 0;
}

void CXListCtrl::ComboEnded(CAdvComboBox* pCombo, BOOL bChosen) {
    if (!pCombo || pCombo != m_pCombo) return;
    int row = pCombo->Row(), col = pCombo->Col();
    if (pCombo->GetDroppedState()) pCombo->ShowDropDown(FALSE);
    // Enter with nothing selected closes the drop-down and leaves the cell unchanged.
    bool chosen = bChosen && pCombo->GetCurSel() >= 0;
    if (chosen) {
        CString text = pCombo->GetCurText();
        if (text != GetItemText(row, col)) m_bModified = TRUE;
        SetItemText(row, col, text);
        // The drop-down is still there while the parent hears of the choice (GetCombCurSel).
        NotifyParent(WM_XLISTCTRL_COMBO_SELECTION, row, col);
    }
    if (pCombo != m_pCombo) return;  // the parent closed it meanwhile
    // Cleared before SetFocus, because the loss of focus posts one more end message, which
    // OnComboDone then drops.
    m_pCombo = nullptr;
    if (::GetFocus() == pCombo->m_hWnd) SetFocus();
    pCombo->ShowWindow(SW_HIDE);
    PostMessage(XLM_DESTROY_CHILD, 0, (LPARAM)pCombo->m_hWnd);
}

// ---------------------------------------------------------------------------------------------
// Row height
// ---------------------------------------------------------------------------------------------
void CXListCtrl::SetRowHeigt(int nHeight) {
    // Kept even without a window; MeasureItem applies it when the list is measured later.
    m_nRowHeight = nHeight;
    if (!m_hWnd) return;
    // The list asks for its row height again when it hears that it was sized.
    CRect rc;
    GetWindowRect(&rc);
    WINDOWPOS wp = {};
    wp.hwnd = m_hWnd;
    wp.cx = rc.Width();
    wp.cy = rc.Height();
    // The position is left at 0, so SWP_NOMOVE has to be set. The size given is the one the window
    // already has.
    wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SendMessage(WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
}

void CXListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    // The list's own height is taken once, before a forced one has been given out; a later
    // measurement might report the forced value. With 17 of its own, SetRowHeigt(24) gives 24 and
    // SetRowHeigt(0) brings 17 back.
    if (!m_bHeightForced && m_nOwnHeight == 0) m_nOwnHeight = (int)lpMIS->itemHeight;
    if (m_nRowHeight > 0) {
        lpMIS->itemHeight = (UINT)m_nRowHeight;
        m_bHeightForced = TRUE;
    } else if (m_nOwnHeight > 0) {
        lpMIS->itemHeight = (UINT)m_nOwnHeight;
    }
}

// ---------------------------------------------------------------------------------------------
// Column widths in the profile
// ---------------------------------------------------------------------------------------------
BOOL CXListCtrl::LoadColumnInfo(LPCSTR lpszSection, LPCSTR lpszEntry) {
    if (!lpszSection || !lpszEntry) return FALSE;
    // Both names are kept before the checks that can fail, so OnDestroy saves under them even when
    // no widths were stored yet.
    m_profileSection = lpszSection;
    m_profileEntry = lpszEntry;
    CWinApp* app = AfxGetApp();
    int n = GetColumns();
    if (!app || n <= 0) return FALSE;
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!app->GetProfileBinary(lpszSection, lpszEntry, &data, &bytes) || !data) return FALSE;
    // Used only when it holds exactly one width per current column.
    BOOL ok = bytes == (UINT)n * sizeof(int);
    std::vector<int> widths((size_t)n);
    // The size was compared first: three columns need exactly 12 bytes. On a mismatch nothing is
    // copied and the zeros pass the range check, but ok stays FALSE.
    if (ok) memcpy(widths.data(), data, bytes);
    // GetProfileBinary allocates the buffer and the caller frees it. This happens before the
    // returns below, so neither outcome leaks it.
    delete[] data;
    // One width outside 0 to 10000 rejects the whole set, so the columns are not restored in part.
    for (int w : widths)
        if (w < 0 || w > 10000) ok = FALSE;
    if (!ok) return FALSE;
    for (int i = 0; i < n; ++i) SetColumnWidth(i, widths[(size_t)i]);
    return TRUE;
}

BOOL CXListCtrl::SaveColumnInfo(LPCSTR lpszSection, LPCSTR lpszEntry) {
    CWinApp* app = AfxGetApp();
    int n = GetColumns();
    if (!app || n <= 0 || !lpszSection || !lpszEntry) return FALSE;
    std::vector<int> widths((size_t)n);
    for (int i = 0; i < n; ++i) widths[(size_t)i] = GetColumnWidth(i);
    // Written as bare ints in column order, the layout LoadColumnInfo checks by its size.
    return app->WriteProfileBinary(lpszSection, lpszEntry, (LPBYTE)widths.data(), (UINT)(n * sizeof(int)));
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
void CXListCtrl::DrawCheckbox(CDC* pDC, const CRect& rc, int state, COLORREF crText, COLORREF crBackground,
                              BOOL bEnabled) {
    HDC dc = pDC->m_hDC;
    HBRUSH bk = ::CreateSolidBrush(crBackground);
    ::FillRect(dc, &rc, bk);
    ::DeleteObject(bk);
    const int size = 13;
    CRect box(0, 0, size, size);
    // Centres the box: in a rectangle 19 wide and 20 high it starts 3 pixels from the left and 3
    // from the top.
    box.OffsetRect(rc.left + (rc.Width() - size) / 2, rc.top + (rc.Height() - size) / 2);
    COLORREF frame = bEnabled ? crText : ::GetSysColor(COLOR_GRAYTEXT);
    HBRUSH inside = ::CreateSolidBrush(bEnabled ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &box, inside);
    ::DeleteObject(inside);
    HBRUSH edge = ::CreateSolidBrush(frame);
    ::FrameRect(dc, &box, edge);
    ::DeleteObject(edge);
    if (state == XLC_CHECK_CHECKED) {
        // A tick, two pixels thick.
        HPEN pen = ::CreatePen(PS_SOLID, 1, frame);
        HGDIOBJ old = ::SelectObject(dc, pen);
        // The second pass draws the same three points one pixel lower.
        for (int t = 0; t < 2; ++t) {
            ::MoveToEx(dc, box.left + 3, box.top + 5 + t, nullptr);
            ::LineTo(dc, box.left + 5, box.top + 7 + t);
            ::LineTo(dc, box.left + 10, box.top + 2 + t);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
}

void CXListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    int row = (int)lpDIS->itemID;
    Row* r = GetRow(row);
    HDC dc = lpDIS->hDC;
    CDC* pDC = CDC::FromHandle(dc);
    BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
    // A row without an entry in m_rowStore is drawn as enabled, in the list's own colours.
    BOOL enabled = !r || r->enabled;
    COLORREF listText = GetTextColor(), listBk = GetBkColor();
    // CLR_NONE means no background and is not a colour to fill with, so the window colour stands
    // in.
    if (listBk == CLR_NONE) listBk = ::GetSysColor(COLOR_WINDOW);
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    int n = GetColumns();
    for (int col = 0; col < n; ++col) {
        CRect rc;
        if (!CellRect(row, col, rc)) continue;
        Cell* c = r ? GetCell(row, col) : nullptr;
        COLORREF text = c ? Or(c->crText, listText) : listText;
        COLORREF bk = c ? Or(c->crBk, listBk) : listBk;
        // The selection overrides the cell's own colours. The test for a disabled row comes after
        // it, so disabled text stays grey even in a selected row.
        if (selected) {
            bk = ::GetSysColor(COLOR_HIGHLIGHT);
            text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (!enabled) text = ::GetSysColor(COLOR_GRAYTEXT);
        CRect fill = rc;
        // The label rectangle of column 0 starts inside the column, so the fill reaches a little
        // further left to leave no unpainted strip.
        if (col == 0) fill.left -= 2;
        HBRUSH b = ::CreateSolidBrush(bk);
        ::FillRect(dc, &fill, b);
        ::DeleteObject(b);
        CString s = DrawnText(row, col);
        CRect textRc = rc;  // the text keeps the cell rule's margin inside it
        if (c && c->kind == KIND_CHECK) {
            CRect boxRc = rc;
            if (!s.IsEmpty()) {
                boxRc.right = boxRc.left + 17;
                // The margin is subtracted because the text drawing adds it again. For a cell
                // starting at 0 the box strip ends at 17, textRc starts at 15 and the text at 19.
                textRc.left = boxRc.right + 2 - kTextMargin;
            }
            // The box gets the cell's own text colour, not the selection's, which is often white
            // and would vanish on the white inside.
            DrawCheckbox(pDC, boxRc, c->check, Or(c->crText, listText), bk, enabled);
            if (s.IsEmpty()) continue;
        }
        // The arrow appears where a click can open the list, and cells of 24 pixels or less keep
        // their room for the text.
        if (c && c->kind == KIND_COMBO && c->comboEnabled && enabled && rc.Width() > 24) {
            // A small arrow marks a drop-down cell.
            int cx = rc.right - 8, cy = rc.top + rc.Height() / 2;
            POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
            HBRUSH ab = ::CreateSolidBrush(text);
            HPEN ap = ::CreatePen(PS_SOLID, 1, text);
            HGDIOBJ ob = ::SelectObject(dc, ab), op = ::SelectObject(dc, ap);
            ::Polygon(dc, tri, 3);
            ::SelectObject(dc, ob);
            ::SelectObject(dc, op);
            ::DeleteObject(ab);
            ::DeleteObject(ap);
            // The arrow covers 12 to 4 pixels from the right edge, so 14 pixels are kept free of
            // text.
            textRc.right -= 14;
        }
        LVCOLUMNA lc = {};
        lc.mask = LVCF_FMT;
        GetColumn(col, &lc);
        UINT fmt = DT_SINGLELINE | DT_VCENTER;
        if ((lc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) fmt |= DT_CENTER;
        else if ((lc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) fmt |= DT_RIGHT;
        ::SetTextColor(dc, text);
        KrDrawCellText(dc, s, s.GetLength(), textRc, fmt, kTextMargin);
    }
    ::SetBkMode(dc, oldMode);
    // The font belongs to the list and is not deleted here, just taken out of the device context.
    if (oldFont) ::SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------------------------
// CXEdit
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CXEdit, CEdit)

BEGIN_MESSAGE_MAP(CXEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_PASTE, OnPaste)
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CXEdit::CXEdit(CXListCtrl* pList, int row, int col, const CString& initial)
    : m_pList(pList), m_row(row), m_col(col), m_initial(initial), m_bEnding(FALSE), m_bWindowOwnsObject(FALSE) {}

CXEdit::~CXEdit() {}

void CXEdit::PostNcDestroy() {
    // The list creates the editor with new and keeps no other owner, so nothing may use the object
    // after this.
    if (m_bWindowOwnsObject) delete this;
}

void CXEdit::EndEdit(BOOL bKeep) {
    // The first end decides. After Escape, returning the focus to the list brings OnKillFocus with
    // bKeep TRUE, which would otherwise store the rejected text.
    if (m_bEnding) return;
    m_bEnding = TRUE;
    m_pList->EditEnded(this, bKeep);
}

BOOL CXEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        // Caught before a dialog can use these keys for its default button, its tab order or its
        // closing. OnKeyDown repeats the test for a message loop that does not call
        // PreTranslateMessage.
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_TAB || pMsg->wParam == VK_ESCAPE) {
            EndEdit(pMsg->wParam != VK_ESCAPE);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CXEdit::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN || nChar == VK_TAB || nChar == VK_ESCAPE) {
        EndEdit(nChar != VK_ESCAPE);
        return;
    }
    // Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the paste rule.
    if (!KrShiftInsertPastes(m_hWnd, nChar)) Default();
}

// The cell's judge for the one paste rule: each pasted character, typed in turn, passes the list's character
// rule for the cell, and the text stays within the editor's limit.
KrPasteVerdict CXEdit::PasteJudge(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                  const void* context) {
    const auto* edit = static_cast<const CXEdit*>(context);
    // The lambda captures nothing, so the editor reaches it through the context pointer.
    const auto accepts = [](const std::string&, int, int, unsigned char ch, const void* cell) {
        const auto* e = static_cast<const CXEdit*>(cell);
        return e->m_pList->IsEditCharAllowed(e->m_row, e->m_col, ch) != FALSE;
    };
    // Asked of the control itself, so it is the limit in force, whether OpenEdit set one or not.
    const int limit = (int)::SendMessageA(edit->m_hWnd, EM_GETLIMITTEXT, 0, 0);
    const int at = KrPasteTypedInTurn(text, selStart, selEnd, pasted, limit, accepts, edit);
    KrPasteVerdict v;
    // -1 means that every character passed, -2 that the text would be too long, and 0 or more that
    // a character was refused.
    v.taken = at == -1;
    if (at == -2) v.reason = KrPasteQuoted(pasted) + "超出本栏的长度，未粘贴";
    if (at >= 0) v.reason = KrPasteQuoted(pasted) + "含有本栏不能填入的字符，未粘贴";
    return v;
}

// Default is not called, so the edit control does not paste a second time by itself.
LRESULT CXEdit::OnPaste(WPARAM, LPARAM) {
    if (KrNumEditPasteInto(m_hWnd, PasteJudge, this) < 0) ::MessageBeep(MB_OK);
    return 0;
}

void CXEdit::OnChar(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN || nChar == VK_TAB || nChar == VK_ESCAPE) return;  // handled as keys
    // Codes below 0x20, such as Backspace, skip the rule. From 0x80 up the value may be one byte
    // of a longer character, so the message does not quote it.
    if (nChar >= 0x20 && !m_bEnding && !m_pList->IsEditCharAllowed(m_row, m_col, nChar)) {
        // Said under the cell, never only dropped.
        KrRefuseKey(m_hWnd, nChar >= 0x80 ? std::string("本栏不能输入该字符")
                                          : "本栏不能输入“" + std::string(1, static_cast<char>(nChar)) + "”");
        return;
    }
    Default();
}

// Asks a dialog to leave all keys to the editor, Enter, Tab and Escape among them.
UINT CXEdit::OnGetDlgCode() { return (UINT)Default() | DLGC_WANTALLKEYS; }

void CXEdit::OnKillFocus(CWnd*) {
    // The edit control finishes its own handling of the lost focus first, because EndEdit hides
    // the window.
    Default();
    EndEdit(TRUE);
}

void CXEdit::OnDestroy() {
    if (m_pList->m_pEdit == this) m_pList->m_pEdit = nullptr;  // destroyed from outside the list
    // m_pList is used without a test, so the list object must outlive its editors. The list's
    // destructor sees to that by destroying its window and with it the children.
    if (m_pList->m_hWnd) ::SendMessageA(m_pList->m_hWnd, WM_XLISTCTRL_EDITOR_GONE, 0, 0);
    Default();
}

// ---------------------------------------------------------------------------------------------
// CAdvComboBox
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CAdvComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CAdvComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnLostFocus)
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAdvComboBox::CAdvComboBox(CXListCtrl* pList, int row, int col)
    : m_pList(pList), m_row(row), m_col(col), m_serial(0), m_bWindowOwnsObject(FALSE) {}
CAdvComboBox::~CAdvComboBox() {}

void CAdvComboBox::PostNcDestroy() {
    if (m_bWindowOwnsObject) delete this;
}

void CAdvComboBox::OnDestroy() {
    if (m_pList->m_pCombo == this) m_pList->m_pCombo = nullptr;  // destroyed from outside the list
    Default();
}

CString CAdvComboBox::GetCurText() const {
    int sel = GetCurSel();
    CString s;
    // Without a selection there is no list entry to read, so the window's text is returned.
    if (sel >= 0) GetLBText(sel, s);
    else GetWindowText(s);
    return s;
}

// Posted and not called, because this runs inside the combo box's own handlers. The low bit holds
// the choice and the rest the serial: serial 5 gives 11 when chosen and 10 when not.
void CAdvComboBox::Done(BOOL bChosen) {
    ::PostMessageA(m_pList->m_hWnd, XLM_COMBO_DONE, (WPARAM)((bChosen ? 1 : 0) | (m_serial << 1)), 0);
}

BOOL CAdvComboBox::PreTranslateMessage(MSG* pMsg) {
    // A combo box may have child windows that hold the focus, so their keys count as well.
    if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_TAB) {
            Done(TRUE);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            Done(FALSE);
            return TRUE;
        }
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

// A choice is often followed by a loss of focus. Its message is posted first, so the choice is
// handled before the later end without one.
void CAdvComboBox::OnSelEndOk() { Done(TRUE); }
void CAdvComboBox::OnLostFocus() { Done(FALSE); }
UINT CAdvComboBox::OnGetDlgCode() { return (UINT)Default() | DLGC_WANTALLKEYS; }
