// Frame windows, views and the static splitter.
#include "KrAfx.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// CFrameWnd
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// m_bAutoDelete makes PostNcDestroy delete the frame, so it must come from new unless the flag is
// cleared.
CFrameWnd::CFrameWnd() : m_bAutoDelete(TRUE), m_pViewActive(nullptr) {}
CFrameWnd::~CFrameWnd() {}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU hMenu = nullptr;
    // Windows takes the same creation argument as a menu handle for a top-level window and as an
    // id for a child, so a child frame loads no menu.
    if (!(dwStyle & WS_CHILD) && lpszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) return FALSE;
    }
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // rectDefault holds CW_USEDEFAULT at left and top but 0 at right and bottom, so the
    // differences above are no usable size. All four are set, and Windows picks position and size.
    if (rect.left == CW_USEDEFAULT) {
        x = y = cx = cy = CW_USEDEFAULT;
    }
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, AfxHwnd(pParentWnd), hMenu,
                  pContext)) {
        // Uses the local handle only: a failed creation may already have deleted this frame
        // through PostNcDestroy.
        if (hMenu) ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

// Returning -1 makes Windows destroy the window again, so a view that cannot be made fails the
// whole frame. The context is the pointer CreateEx passed on.
int CFrameWnd::OnCreate(LPCREATESTRUCTA lpcs) {
    if (Default() == -1) return -1;
    return OnCreateClient(lpcs, (CCreateContext*)lpcs->lpCreateParams) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The class must derive from CWnd; an object of another type is deleted at once. RecalcLayout
// later finds the view by its id, so the main pane needs AFX_IDW_PANE_FIRST.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    CObject* pObj = pContext->m_pNewViewClass->CreateObject();
    if (!pObj) return nullptr;
    if (!pObj->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObj;
        return nullptr;
    }
    CWnd* pView = static_cast<CWnd*>(pObj);
    CRect rc;
    GetClientRect(&rc);
    // A failed creation ends in the view's PostNcDestroy, which deletes it.
    if (!pView->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, nID, pContext)) return nullptr;
    return pView;
}

// The views get WM_INITIALUPDATE before the frame is shown. The message goes to all levels, so
// views inside a splitter get it too.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (bMakeVisible) ShowWindow(SW_SHOW);
}

// Only records the pointer. The view's WM_DESTROY handler sets it back to null, so that it does
// not outlive the view.
void CFrameWnd::SetActiveView(CView* pView, BOOL) { m_pViewActive = pView; }

void CFrameWnd::RecalcLayout(BOOL) {
    HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (!hPane) return;
    CRect rc;
    GetClientRect(&rc);
    ::SetWindowPos(hPane, nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameWnd::OnSize(UINT nType, int, int) {
    Default();
    // A minimized frame has no useful client area; skipping it leaves the pane at its former size.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// Last step of the window's life, called after the handle is detached. Nothing may use the frame
// after this.
void CFrameWnd::PostNcDestroy() {
    if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------------------------------------
// CView
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    KR_ON_MSG(WM_DESTROY, {
        CFrameWnd* f = t_->GetParentFrame();
        if (f && f->GetActiveView() == t_) f->SetActiveView(nullptr, FALSE);
        t_->Default();
    })
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() : m_bAutoDelete(TRUE), m_pDocument(nullptr) {}
CView::~CView() {}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

// Each ancestor is tested before the walk may stop at it, so a top-level frame is found. The walk
// ends at the first window without WS_CHILD, because GetParent would go on from a popup to its
// owner.
CFrameWnd* CView::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
        if (!(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

// The document comes from the creation context; a view created without one keeps a null
// m_pDocument.
int CView::OnCreate(LPCREATESTRUCTA lpcs) {
    if (Default() == -1) return -1;
    if (CCreateContext* ctx = (CCreateContext*)lpcs->lpCreateParams) m_pDocument = ctx->m_pCurrentDoc;
    return 0;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnInitialUpdate() { Invalidate(); }

// Turns the message the frame sends to its descendants into the virtual call that derived views
// override.
LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::PostNcDestroy() {
    if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------------------------------------
// CSplitterWnd
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd()
    : m_cxSplitterGap(6), m_cySplitterGap(6), m_nRows(0), m_nCols(0), m_nFirstId(AFX_IDW_PANE_FIRST),
      m_nDragBar(-1), m_nDragOffset(0) {}
CSplitterWnd::~CSplitterWnd() {}

// Sixteen is the limit for columns because pane ids step by 16 per row, as IsChildPane decodes
// them. The size lists are filled before CreateEx, since WM_SIZE arrives during creation and
// RecalcLayout reads them.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (m_hWnd || !pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    m_nFirstId = nID;
    m_rows.assign((size_t)nRows, Info());
    m_cols.assign((size_t)nCols, Info());
    CRect rc;
    pParentWnd->GetClientRect(&rc);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    return CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rc, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass) return FALSE;
    if (GetPane(row, col)) return FALSE;  // one view per pane
    CObject* pObj = pViewClass->CreateObject();
    if (!pObj) return FALSE;
    if (!pObj->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObj;
        return FALSE;
    }
    CWnd* pWnd = static_cast<CWnd*>(pObj);
    // Works on a copy, so setting the view class does not change the caller's context.
    CCreateContext ctx;
    if (pContext) ctx = *pContext;
    ctx.m_pNewViewClass = pViewClass;
    // Sizes belong to the whole row and column: the view created last in a row sets that row's
    // height. Negative sizes become 0.
    m_rows[(size_t)row].nIdealSize = std::max(0, (int)sizeInit.cy);
    m_cols[(size_t)col].nIdealSize = std::max(0, (int)sizeInit.cx);
    CRect rc(0, 0, sizeInit.cx, sizeInit.cy);
    // A failed creation ends in the view's PostNcDestroy, which deletes it.
    if (!pWnd->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, (UINT)IdFromRowCol(row, col), &ctx))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return h ? CWnd::FromHandle(h) : nullptr;
}

// Reverses the id numbering: an offset of 18 is row 1, column 2. Negative offsets need their own
// test, since -3 / 16 is 0 and -3 % 16 is -3, which would pass the upper limits.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const {
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
    int id = ::GetDlgCtrlID(pWnd->m_hWnd) - (int)m_nFirstId;
    int r = id / 16, c = id % 16;
    if (id < 0 || r >= m_nRows || c >= m_nCols) return FALSE;
    if (pRow) *pRow = r;
    if (pCol) *pCol = c;
    return TRUE;
}

// Stores the sizes without moving anything; RecalcLayout applies the ideal size, and OnMouseMove
// uses the minimum while a bar is dragged.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nRows) return;
    m_rows[(size_t)row].nIdealSize = std::max(0, cyIdeal);
    m_rows[(size_t)row].nMinSize = std::max(0, cyMin);
}
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows) return;
    cyCur = m_rows[(size_t)row].nCurSize;
    cyMin = m_rows[(size_t)row].nMinSize;
}
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nCols) return;
    m_cols[(size_t)col].nIdealSize = std::max(0, cxIdeal);
    m_cols[(size_t)col].nMinSize = std::max(0, cxMin);
}
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols) return;
    cxCur = m_cols[(size_t)col].nCurSize;
    cxMin = m_cols[(size_t)col].nMinSize;
}

// Panes take their ideal size from the front while room lasts, and the last one takes the rest
// whatever its ideal is. With total 300, gap 6 and ideals 100, 500 and 50, the sizes are 100, then
// 300 - 106 - 6 = 188, then 0.
void CSplitterWnd::Layout(std::vector<Info>& infos, int total, int gap) {
    int avail = std::max(0, total);
    for (size_t i = 0; i + 1 < infos.size(); ++i) {
        int cur = std::min(infos[i].nIdealSize, std::max(0, avail - gap));
        infos[i].nCurSize = cur;
        avail = std::max(0, avail - cur - gap);
    }
    if (!infos.empty()) infos.back().nCurSize = avail;
}

// Derives the current sizes first, then places the panes from them. The bars are the gaps left
// between panes, so the splitter is repainted at the end.
void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    Layout(m_rows, rc.Height(), m_cySplitterGap);
    Layout(m_cols, rc.Width(), m_cxSplitterGap);
    int y = 0;
    for (int r = 0; r < m_nRows; ++r) {
        int x = 0;
        int cy = m_rows[(size_t)r].nCurSize;
        for (int c = 0; c < m_nCols; ++c) {
            int cx = m_cols[(size_t)c].nCurSize;
            if (HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c)))
                ::SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
            x += cx + m_cxSplitterGap;
        }
        y += cy + m_cySplitterGap;
    }
    Invalidate();
}

// Bar i lies just after row i, so the last row has none and gets an empty rectangle. Row heights
// 100 and 188 with gap 6 put bar 1 at y 294 to 300.
CRect CSplitterWnd::GetRowBarRect(int i) const {
    if (i < 0 || i + 1 >= m_nRows) return CRect();
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    int y = 0;
    for (int r = 0; r <= i; ++r) y += m_rows[(size_t)r].nCurSize + (r < i ? m_cySplitterGap : 0);
    return CRect(0, y, rc.right, y + m_cySplitterGap);
}

CRect CSplitterWnd::GetColumnBarRect(int i) const {
    if (i < 0 || i + 1 >= m_nCols) return CRect();
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    int x = 0;
    for (int c = 0; c <= i; ++c) x += m_cols[(size_t)c].nCurSize + (c < i ? m_cxSplitterGap : 0);
    return CRect(x, 0, x + m_cxSplitterGap, rc.bottom);
}

// One number names both kinds of bar: rows count from 0, columns from 1000, which cannot collide
// with at most 16 rows. Where two bars cross, the row bar wins.
int CSplitterWnd::HitBar(CPoint pt) const {
    for (int i = 0; i + 1 < m_nRows; ++i)
        if (GetRowBarRect(i).PtInRect(pt)) return i;
    for (int i = 0; i + 1 < m_nCols; ++i)
        if (GetColumnBarRect(i).PtInRect(pt)) return 1000 + i;
    return -1;
}

void CSplitterWnd::OnSize(UINT nType, int, int) {
    Default();
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The panes cover the rest; what shows is bars (and the whole area before any pane exists).
    dc.FillSolidRect(&rc, face);
    for (int i = 0; i + 1 < m_nRows; ++i) {
        CRect b = GetRowBarRect(i);
        dc.Draw3dRect(&b, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    for (int i = 0; i + 1 < m_nCols; ++i) {
        CRect b = GetColumnBarRect(i);
        dc.Draw3dRect(&b, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT) {
    // Child windows pass WM_SETCURSOR up to their parent; the handle test leaves the cursor over a
    // pane to the default handling.
    if (pWnd && pWnd->m_hWnd == m_hWnd && nHitTest == HTCLIENT) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        int bar = m_nDragBar >= 0 ? m_nDragBar : HitBar(pt);
        if (bar >= 0) {
            ::SetCursor(::LoadCursor(nullptr, bar >= 1000 ? IDC_SIZEWE : IDC_SIZENS));
            return TRUE;
        }
    }
    return (BOOL)Default();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
    int bar = HitBar(pt);
    if (bar < 0) return;
    m_nDragBar = bar;
    // Remembers where inside the bar it was gripped, so it does not jump. A bar at 100 gripped at
    // 103 has offset 3, and a mouse at 150 puts it at 147.
    m_nDragOffset = bar >= 1000 ? pt.x - GetColumnBarRect(bar - 1000).left : pt.y - GetRowBarRect(bar).top;
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
    if (m_nDragBar < 0) return;
    // The bar follows the mouse: the pane before it takes the new size, kept inside the area.
    bool column = m_nDragBar >= 1000;
    int i = column ? m_nDragBar - 1000 : m_nDragBar;
    std::vector<Info>& infos = column ? m_cols : m_rows;
    int gap = column ? m_cxSplitterGap : m_cySplitterGap;
    int start = 0;
    for (int k = 0; k < i; ++k) start += infos[(size_t)k].nCurSize + gap;
    CRect rc;
    GetClientRect(&rc);
    int total = column ? rc.Width() : rc.Height();
    int want = (column ? pt.x : pt.y) - m_nDragOffset - start;
    // The bar itself must still fit, but the panes after it may shrink to 0. The minimum is
    // applied last, so it wins over this limit.
    int most = std::max(0, total - start - gap);
    want = std::max(infos[(size_t)i].nMinSize, std::min(want, most));
    if (want == infos[(size_t)i].nCurSize) return;
    // Only the ideal size is set; RecalcLayout turns it into the current size and moves the later
    // panes.
    infos[(size_t)i].nIdealSize = want;
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
    if (m_nDragBar < 0) return;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED to
    // this window at once.
    m_nDragBar = -1;
    ::ReleaseCapture();
}

// Also ends the drag when another window takes the capture and no button-up arrives here.
LRESULT CSplitterWnd::OnCaptureChanged(WPARAM, LPARAM) {
    m_nDragBar = -1;
    return 0;
}
