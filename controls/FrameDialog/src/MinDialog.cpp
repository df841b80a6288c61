// The minimised bar: a small captionless strip with the dialog's text, a restore and a close glyph.
#include "KrDialogExt.h"

namespace {
HINSTANCE OwnModule() { return AfxGetStaticModuleState()->m_hCurrentInstanceHandle; }

// Draws a bitmap resource at its own size, cut to w by h. A negative w selects stretching, and
// then -w and h are the right and bottom edges, not a size.
void BlitOwn(HDC dc, int id, int x, int y, int w, int h) {
    HBITMAP bmp = (HBITMAP)::LoadImageA(OwnModule(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
    if (!bmp) return;
    BITMAP bm = {};
    ::GetObjectA(bmp, sizeof(bm), &bm);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    if (w < 0) {  // stretched over the whole of (x, y)-(-w, h)
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, x, y, -w - x, h - y, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    } else {
        ::BitBlt(dc, x, y, std::min(w, (int)bm.bmWidth), std::min(h, (int)bm.bmHeight), mem, 0, 0, SRCCOPY);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bmp);
}
}  // namespace

BEGIN_MESSAGE_MAP(CMinDailog, CDialogEx)
    ON_WM_GETMINMAXINFO()
    ON_WM_LBUTTONDOWN()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMinDailog::CMinDailog(CKR_DialogExt* pOwner) : CDialogEx(IDD_KR_MINDIALOG, nullptr), m_nHover(0), m_pOwner(pOwner) {}

CMinDailog::~CMinDailog() {}

BOOL CMinDailog::CreateBar(CWnd* pParent) {
    // The template is FrameDialog's own.
    HINSTANCE prev = AfxGetResourceHandle();
    // The template is looked up through the resource handle, so it points at this module only
    // during Create and is put back whether or not that succeeds.
    AfxSetResourceHandle(OwnModule());
    BOOL ok = CDialogEx::Create(IDD_KR_MINDIALOG, pParent);
    AfxSetResourceHandle(prev);
    return ok;
}

// The bar deletes itself with its window, so it must live on the heap. The owner's pointer is
// cleared first, and only if it still names this bar.
void CMinDailog::PostNcDestroy() {
    CDialogEx::PostNcDestroy();
    if (m_pOwner && m_pOwner->m_pMinDlg == this) m_pOwner->m_pMinDlg = nullptr;
    delete this;
}

BOOL CMinDailog::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // The mask keeps bits already set and adds none; the caption and sizing border go.
    const DWORD keep = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)(GetStyle() & keep));
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    // Windows applies changed frame styles only after SWP_FRAMECHANGED; the other flags make the
    // zeros ignored.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

void CMinDailog::OnGetMinMaxInfo(MINMAXINFO* p) {
    // Equal heights leave only the width free, from 80 to 500.
    p->ptMinTrackSize = CPoint(80, 35);
    p->ptMaxTrackSize = CPoint(500, 35);
}

LRESULT CMinDailog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = CDialogEx::DefWindowProc(message, wParam, lParam);
    if (!m_hWnd || !::IsWindow(m_hWnd)) return r;
    // The default procedure may have drawn its own frame or caption text, so the bar is painted
    // over it. Handlers that call Default() pass through here too.
    if (KrFrameRepaintsAfterDefault(message) || message == WM_SETTEXT) DrawBar();
    return r;
}

void CMinDailog::DrawBar() {
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) return;
    CRect wr;
    GetWindowRect(&wr);
    const int W = wr.Width(), H = wr.Height();
    const int cxFrame = ::GetSystemMetrics(SM_CXFRAME), cyFrame = ::GetSystemMetrics(SM_CYFRAME);
    CDC* pDC = CDC::FromHandle(dc);
    const COLORREF frame = RGB(10, 10, 10);
    pDC->FillSolidRect(0, 0, W, cyFrame + ::GetSystemMetrics(SM_CYSIZE) + 5, frame);
    pDC->FillSolidRect(0, 0, 1, H, frame);
    pDC->FillSolidRect(0, H - 1, W, 1, frame);
    pDC->FillSolidRect(W - 1, 0, 1, H, frame);
    // With W = 220 this passes w = -219, so the stretch is 219 - 1 = 218 wide and leaves columns 0
    // and 219 to the frame lines.
    BlitOwn(dc, KR_TITLE_ACTIVE_MID, 1, cyFrame - 8, -(W - 1), 34);

    // The glyph rectangles in client coordinates; the window and client origins match once the
    // bar has lost its frame.
    CPoint origin(0, 0);
    ::ClientToScreen(m_hWnd, &origin);
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    // With W = 220 and cxFrame = 4, close spans 197 to 216 and restore 172 to 194.
    CRect close(W - cxFrame - 19, cyFrame, W - cxFrame, cyFrame + 22);
    CRect restore(close.left - 3 - 22, cyFrame, close.left - 3, cyFrame + 22);
    BlitOwn(dc, m_nHover == 1 ? 138 : 135, close.left, close.top, 19, 22);
    BlitOwn(dc, m_nHover == 2 ? 139 : 141, restore.left, restore.top, 22, 22);
    // Kept for the click and hover tests, which work on client points; renewed at each draw, they
    // follow a change of width.
    m_rcClose = close - CPoint(dx, dy);
    m_rcRestore = restore - CPoint(dx, dy);

    CString text;
    GetWindowText(text);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldColour = pDC->SetTextColor(RGB(255, 255, 255));
    HGDIOBJ oldFont = pDC->SelectObject(::GetStockObject(SYSTEM_FIXED_FONT));
    CRect tr(cxFrame + 2, cyFrame + 5, W - cxFrame, cyFrame + 35);
    pDC->DrawText(text, tr, 0);
    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
    ::ReleaseDC(m_hWnd, dc);
}

void CMinDailog::OnLButtonDown(UINT, CPoint point) {
    if (point.y < 26) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // Hands a click in the top 26 rows to OnNcLButtonDown, which expects screen coordinates
        // and handles both glyphs and dragging.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    Default();
}

void CMinDailog::OnNcLButtonDown(UINT, CPoint point) {
    CPoint p = point;
    ScreenToClient(&p);
    if (m_rcClose.PtInRect(p)) {
        // The owner's Cancel may destroy this bar: nothing of it is touched afterwards.
        if (CKR_DialogExt* owner = m_pOwner) owner->OnCancel();
        return;
    }
    if (m_rcRestore.PtInRect(p)) {
        if (m_pOwner) m_pOwner->ShowWindow(SW_SHOW);
        ShowWindow(SW_HIDE);
        // A hidden bar gets no mouse moves to clear this, and would come back with the restore
        // glyph still highlighted.
        m_nHover = 0;
        return;
    }
    if (!IsZoomed()) Default();
}

void CMinDailog::OnMouseMove(UINT, CPoint point) {
    int hover = m_rcClose.PtInRect(point) ? 1 : m_rcRestore.PtInRect(point) ? 2 : 0;
    if (hover != m_nHover) {
        m_nHover = hover;
        DrawBar();
    }
}

HBRUSH CMinDailog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH b = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        // The null brush leaves the bar's own surface visible behind static controls.
        return (HBRUSH)::GetStockObject(NULL_BRUSH);
    }
    return b;
}

void CMinDailog::OnPaint() {
    if (!IsIconic()) Default();
}
