// The T-board grid: one record grid inside a child window, its columns the call heads mirrored, the
// middle heads and the put heads; clicks, releases and the context menu go to the parent as messages.
#include "GridBox.h"

#include <algorithm>

// The grid inside the T-board window.
class CKR_TGridCtrl : public CKR_GridCtrlExt {
public:
    explicit CKR_TGridCtrl(CKR_Com_TWnd* pOwner) : m_pOwner(pOwner), m_idPress(), m_bPressed(FALSE) {}

    int OnUpdateItem(int nRow, int, CString&, unsigned long&, unsigned long& crBack, unsigned int&, LOGFONTA*&,
                     unsigned long&) override;
    // 1 for the left columns and 0 for the others, the middle ones and invalid columns included.
    // With m_nLeft at 5, columns 0 to 4 give 1 and column 5 gives 0.
    int Side(int nCol) const { return nCol >= 0 && nCol < m_pOwner->m_nLeft ? 1 : 0; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnCaptureChangedMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Messages go to the parent of the T-board window and are queued, so the mouse handler
    // finishes before the parent acts. With no parent they are dropped.
    void Post(UINT msg, WPARAM w, LPARAM l) {
        HWND parent = m_pOwner->m_hWnd ? ::GetParent(m_pOwner->m_hWnd) : nullptr;
        if (parent) ::PostMessageA(parent, msg, w, l);
    }
    CKR_Com_TWnd* m_pOwner;
    CCellID m_idPress;
    BOOL m_bPressed;
};

BEGIN_MESSAGE_MAP(CKR_TGridCtrl, CKR_GridCtrlExt)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChangedMsg)
END_MESSAGE_MAP()

// Another window took the mouse from a press (a menu, a modal window): the press ends without a release,
// and no release is reported for it.
LRESULT CKR_TGridCtrl::OnCaptureChangedMsg(WPARAM wParam, LPARAM lParam) {
    // lParam names the window that gains the capture. If it is this grid, the press goes on.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd) m_bPressed = FALSE;
    return CKR_GridCtrlExt::OnCaptureChangedMsg(wParam, lParam);
}

// Returns 0 for middle columns so that the base class takes over the colour; -1 leaves the cell's
// look alone. The row highlight is applied later and covers this colour.
int CKR_TGridCtrl::OnUpdateItem(int nRow, int nCol, CString&, unsigned long&, unsigned long& crBack, unsigned int&,
                                LOGFONTA*&, unsigned long&) {
    if (nRow < GetFixedRowCount()) return -1;
    int left = m_pOwner->m_nLeft, middle = m_pOwner->m_nMiddle;
    if (nCol >= left && nCol < left + middle) {
        crBack = RGB(232, 238, 248);  // the middle columns
        return 0;
    }
    return -1;
}

void CKR_TGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell)) return;
    // The release may come anywhere (a drag out of the board).
    m_idPress = cell;
    m_bPressed = TRUE;
    ::SetCapture(m_hWnd);
    // A press on a title is reported to the parent too, but it does not change the selected row.
    if (cell.row >= GetFixedRowCount()) {
        m_pOwner->m_nSelectRow = cell.row;
        SetRowHighLight(cell.row);
    }
    // The row is a grid row, so with one fixed row the first record is row 1.
    Post(WM_KR_TGRID_CLICK, (WPARAM)cell.row, Side(cell.col));
}

void CKR_TGridCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
    CKR_GridCtrlExt::OnLButtonUp(nFlags, point);
    if (!m_bPressed) return;
    // Cleared before the capture is let go, as ReleaseCapture sends WM_CAPTURECHANGED back to this
    // grid.
    m_bPressed = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    HWND parent = ::GetParent(m_pOwner->m_hWnd);
    POINT p = point;
    ::MapWindowPoints(m_hWnd, parent, &p, 1);
    // Kept in the owner because the message below is posted with a pointer to it and is read after
    // this function has returned. A later release overwrites the point.
    m_pOwner->m_ptRelease = p;
    Post(WM_KR_TGRID_UPPOINT, 0, (LPARAM)&m_pOwner->m_ptRelease);
    // Posted after the point, so the parent has the position by the time it hears of the release.
    Post(WM_KR_TGRID_BUTTONUP, (WPARAM)m_idPress.row, Side(m_idPress.col));
}

void CKR_TGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
    CCellID cell = GetCellFromPt(point);
    if (IsValid(cell)) Post(WM_KR_TGRID_DBLCLK, (WPARAM)cell.row, Side(cell.col));
}

void CKR_TGridCtrl::OnRButtonUp(UINT, CPoint point) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, WM_KR_TGRID_COPY, "复制");
    menu.AppendMenu(MF_STRING, WM_KR_TGRID_REFRESH, "刷新");
    menu.AppendMenu(MF_STRING, WM_KR_TGRID_COLUMNS, "列设置");
    POINT p = point;
    ::ClientToScreen(m_hWnd, &p);
    // With TPM_RETURNCMD the choice comes back as the result instead of as a command message. The
    // item ids are the message numbers themselves, so the choice can be posted as it is; 0 means
    // that the menu was dismissed.
    UINT id = (UINT)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x, p.y, this);
    if (id == WM_KR_TGRID_COPY || id == WM_KR_TGRID_REFRESH || id == WM_KR_TGRID_COLUMNS) Post(id, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// CKR_Com_TWnd
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_Com_TWnd, CWnd)

BEGIN_MESSAGE_MAP(CKR_Com_TWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKR_Com_TWnd::CKR_Com_TWnd()
    : m_pGrid(new CKR_TGridCtrl(this)), m_nLeft(0), m_nMiddle(0), m_nRight(0), m_nRowSize(0), m_nSelectRow(-1) {
    m_pGrid->EnableSelection(FALSE);
    m_pGrid->SetEditable(FALSE);
    // With header sort off, a click on a title takes the ordinary click path and does not reorder
    // the rows.
    m_pGrid->SetHeaderSort(FALSE);
    m_pGrid->SetFrameFocusCell(FALSE);
    m_pGrid->SetTrackFocusCell(FALSE);
    m_pGrid->SetGridBkColor(RGB(255, 255, 255));
}

CKR_Com_TWnd::~CKR_Com_TWnd() {
    // The grid's window is destroyed before the object is deleted, so no message can reach a
    // deleted grid.
    if (m_pGrid->m_hWnd) m_pGrid->DestroyWindow();
    delete m_pGrid;
}

CKR_GridCtrlExt* CKR_Com_TWnd::GetGrid() const { return m_pGrid; }

int CKR_Com_TWnd::OnCreate(LPCREATESTRUCTA lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // A result of -1 makes the creation of the T-board window itself fail, so the board does not
    // exist without its grid.
    return m_pGrid->Create(rc, this, 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP) ? 0 : -1;
}

void CKR_Com_TWnd::OnSize(UINT, int cx, int cy) {
    if (m_pGrid->m_hWnd) m_pGrid->MoveWindow(0, 0, cx, cy);
}

void CKR_Com_TWnd::OnSetFocus(CWnd*) {
    // The board has no use for the keyboard itself; passing the focus on lets the grid get the
    // keys.
    if (m_pGrid->m_hWnd) m_pGrid->SetFocus();
}

// The grid covers the whole client area, so erasing behind it would only cause flicker.
BOOL CKR_Com_TWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// Joins the three groups into one row of heads. Left heads A, B, C with middle M and right X, Y
// become C, B, A, M, X, Y. One record of nRowSize bytes feeds all of them, so the offsets in each
// group count from the start of the same row.
int CKR_Com_TWnd::SetTypeHeadInfo(KRGRIDCTRL_HEAD* pLeft, int nLeft, KRGRIDCTRL_HEAD* pMiddle, int nMiddle,
                                  KRGRIDCTRL_HEAD* pRight, int nRight, int nRowSize) {
    if (nLeft < 0 || nMiddle < 0 || nRight < 0 || nLeft + nMiddle + nRight <= 0 || nRowSize <= 0) return -1;
    if ((nLeft && !pLeft) || (nMiddle && !pMiddle) || (nRight && !pRight)) return -1;
    std::vector<KRGRIDCTRL_HEAD> all;
    for (int i = nLeft - 1; i >= 0; --i) all.push_back(pLeft[i]);  // element 0 next to the middle
    for (int i = 0; i < nMiddle; ++i) all.push_back(pMiddle[i]);
    for (int i = 0; i < nRight; ++i) all.push_back(pRight[i]);
    // These counts are how Side, OnUpdateItem and CentreMiddle tell the groups apart, so they must
    // match the heads passed on the next line.
    m_nLeft = nLeft, m_nMiddle = nMiddle, m_nRight = nRight, m_nRowSize = nRowSize;
    return m_pGrid->SetHeadInfo(all.data(), (int)all.size(), nRowSize);
}

int CKR_Com_TWnd::SetGridCtrlData(char* pRows, int nCount) { return m_pGrid->SetGridCtrlData(pRows, nCount); }

// The pointer leads into the grid's own buffer and holds until the rows are next replaced.
int CKR_Com_TWnd::GetGridCtrlData(char*& pRows, int& nCount) { return m_pGrid->GetGridData(pRows, nCount); }

// Copies the whole grid, titles included, with tabs between columns and a line break after each
// row. Returns -1 if there are no columns or the clipboard refuses the text.
int CKR_Com_TWnd::CopyData() {
    CKR_GridCtrlExt& g = *m_pGrid;
    if (g.GetColumnCount() == 0) return -1;
    CString text;
    for (int r = 0; r < g.GetRowCount(); ++r) {
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            if (c) text += '\t';
            text += g.GetItemText(r, c);
        }
        text += "\r\n";
    }
    return AfxSetClipboardText(m_hWnd, text) ? 0 : -1;
}

void CKR_Com_TWnd::ResetScrollBars() {
    m_pGrid->SetScrollPos32(SB_VERT, 0);
    m_pGrid->SetScrollPos32(SB_HORZ, 0);
    m_pGrid->ResetScrollBars();
}

void CKR_Com_TWnd::CentreMiddle() {
    CKR_GridCtrlExt& g = *m_pGrid;
    const int fixed = g.GetFixedColumnCount();
    // The sums below need the middle group to lie wholly among the scrolling columns, and the
    // window to exist so that its width can be read.
    if (!g.m_hWnd || m_nMiddle <= 0 || m_nLeft < fixed || m_nLeft + m_nMiddle > g.GetColumnCount()) return;
    int before = 0, middle = 0;
    for (int c = fixed; c < m_nLeft; ++c) before += g.GetColumnWidth(c);
    for (int c = m_nLeft; c < m_nLeft + m_nMiddle; ++c) middle += g.GetColumnWidth(c);
    CRect rc;
    g.GetClientRect(&rc);
    const int view = rc.Width() - g.GetFixedColumnWidth();
    // Puts the middle of the group at the middle of the view. With 300 pixels before it, a group
    // 60 wide and a view of 400, the position is 300 + 30 - 200 = 130; a negative result becomes
    // 0.
    g.SetScrollPos32(SB_HORZ, std::max(0, before + middle / 2 - view / 2));  // kept within the columns
    g.ResetScrollBars();
}

void CKR_Com_TWnd::RefleshSelectRow() {
    // A selection beyond the last row is forgotten, so it does not return when the grid grows
    // again.
    if (m_nSelectRow >= m_pGrid->GetRowCount()) m_nSelectRow = -1;
    m_pGrid->SetRowHighLight(m_nSelectRow);
    // Asked for explicitly because SetRowHighLight draws nothing when the row is the one already
    // highlighted.
    if (m_nSelectRow >= 0) m_pGrid->RedrawRow(m_nSelectRow);
}
