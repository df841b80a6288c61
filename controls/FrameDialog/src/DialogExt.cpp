// The skinned dialog frame: title bar, glyphs, frame, pinning, minimising and the modeless life.
#include "KrDialogExt.h"
#include "KrAfxPlace.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "KrPath.h"
#include "KrWindowHub.h"

namespace {

// Shared by every frame of the process (UI thread only).
int g_integration = 1;
long long g_nextBarX = KR_FRAME_BAR_FIRST;
CKR_DialogExt* g_lastMinimized = nullptr;

const COLORREF kFrameColour = RGB(10, 10, 10);

HINSTANCE OwnModule() { return AfxGetStaticModuleState()->m_hCurrentInstanceHandle; }

void OsVersion(int* major, int* minor) {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof(v);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(&v);
#pragma GCC diagnostic pop
    *major = (int)v.dwMajorVersion;
    *minor = (int)v.dwMinorVersion;
}

// One of our bitmaps, selected into a memory DC for the blit and released afterwards.
class OwnBitmap {
public:
    OwnBitmap(CDC* target, int id) : bmp_((HBITMAP)::LoadImageA(OwnModule(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0)) {
        if (!bmp_) return;
        BITMAP bm = {};
        ::GetObjectA(bmp_, sizeof(bm), &bm);
        w_ = bm.bmWidth;
        h_ = bm.bmHeight;
        mem_ = ::CreateCompatibleDC(target->m_hDC);
        old_ = ::SelectObject(mem_, bmp_);
    }
    ~OwnBitmap() {
        if (mem_) {
            ::SelectObject(mem_, old_);
            ::DeleteDC(mem_);
        }
        if (bmp_) ::DeleteObject(bmp_);
    }
    bool ok() const { return mem_ != nullptr; }
    HDC dc() const { return mem_; }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    HBITMAP bmp_;
    HDC mem_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int w_ = 0, h_ = 0;
};

bool HasCaption(HWND h) { return (::GetWindowLongA(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }

// The places of the hub's windows (UI thread only). A window learns its registration once the hub lists it
// (the hub lists a window before it places it) and notes its normal place at every change; at its end the
// place is kept for the next window of its registration.
struct KnownPlace {
    int group = 0, wndId = 0;
    CRect rc;
};
std::map<HWND, KnownPlace>& KnownPlaces() {
    static std::map<HWND, KnownPlace> known;
    return known;
}
std::map<std::pair<int, int>, CRect>& LastPlaces() {
    static std::map<std::pair<int, int>, CRect> last;
    return last;
}

bool HubKeyOf(HWND h, int* group, int* wndId) {
    void* list = nullptr;
    int n = 0;
    KR_GetWnd(-1, 0, 0, list, n);
    KR_struOpenWnd* open = static_cast<KR_struOpenWnd*>(list);
    bool found = false;
    for (int i = 0; open != nullptr && i < n && !found; ++i) {
        CWnd* w = dynamic_cast<CWnd*>(open[i].wnd);
        if (w != nullptr && w->GetSafeHwnd() == h) {
            *group = open[i].reg.group;
            *wndId = open[i].reg.wndId;
            found = true;
        }
    }
    delete[] open;
    return found;
}

}  // namespace

IMPLEMENT_DYNCREATE(CKR_DialogExt, CDialogEx)

BEGIN_MESSAGE_MAP(CKR_DialogExt, CDialogEx)
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCMOUSEMOVE()
    ON_WM_CTLCOLOR()
    ON_WM_NCPAINT()
    ON_WM_NCACTIVATE()
    ON_WM_SIZE()
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CKR_DialogExt::CKR_DialogExt(UINT nIDTemplate, CWnd* pParent)
    : CDialogEx(nIDTemplate, pParent), m_nTemplateId(nIDTemplate), m_nTitleHeight(0), m_nActive(1), m_nHover(0),
      m_nPinned(0), m_pMinDlg(nullptr), m_nModeless(0), m_nDrawing(0) {
    ReadIntegration();
}

CKR_DialogExt::CKR_DialogExt(CWnd*)
    : m_nTemplateId(0), m_nTitleHeight(0), m_nActive(1), m_nHover(0), m_nPinned(0), m_pMinDlg(nullptr),
      m_nModeless(0), m_nDrawing(0) {
    ReadIntegration();
}

CKR_DialogExt::~CKR_DialogExt() {
    // Being deleted: a window still standing must not delete this object a second time.
    m_nModeless = 0;
    ForgetMinimized();
    if (m_hWnd && ::IsWindow(m_hWnd)) CDialogEx::DestroyWindow();
}

void CKR_DialogExt::ReadIntegration() {
    CString folder;
    int value = 1;
    if (KR_OnGetConfigPath(folder) == 0) {
        std::string path = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
        value = (int)::GetPrivateProfileIntA("INTEGRATION", "INTEGRATION", 1, path.c_str());
    }
    g_integration = value;
}

int CKR_DialogExt::GetIntegration() { return g_integration; }
long long CKR_DialogExt::GetNextBarPosition() { return g_nextBarX; }
CKR_DialogExt* CKR_DialogExt::GetLastMinimized() { return g_lastMinimized; }

// The bar goes with its dialog's window; a later dialog at the same address never inherits its slot.
void CKR_DialogExt::ForgetMinimized() {
    if (g_lastMinimized == this) g_lastMinimized = nullptr;
    if (CMinDailog* bar = m_pMinDlg) {
        m_pMinDlg = nullptr;
        bar->m_pOwner = nullptr;
        if (bar->m_hWnd)
            bar->DestroyWindow();  // deletes itself
        else
            delete bar;
    }
}

BOOL CKR_DialogExt::Create() {
    m_nModeless = 1;
    if (!m_pParentWnd) m_pParentWnd = AfxGetMainWnd();
    return CDialogEx::Create();
}

BOOL CKR_DialogExt::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nModeless = 1;
    m_nTemplateId = nIDTemplate;
    return CDialogEx::Create(nIDTemplate, pParentWnd);
}

BOOL CKR_DialogExt::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_nModeless = 1;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nTemplateId = (UINT)(UINT_PTR)lpszTemplateName;
    return CDialogEx::Create(lpszTemplateName, pParentWnd);
}

BOOL CKR_DialogExt::DestroyWindow() { return CDialogEx::DestroyWindow(); }

void CKR_DialogExt::PostNcDestroy() {
    ForgetMinimized();
    CDialogEx::PostNcDestroy();
    if (m_nModeless) delete this;
}

void CKR_DialogExt::DoDataExchange(CDataExchange* pDX) { CDialogEx::DoDataExchange(pDX); }

BOOL CKR_DialogExt::OnInitDialog() {
    CDialogEx::OnInitDialog();
    ModifyStyle(WS_SYSMENU, 0);
    return TRUE;
}

void CKR_DialogExt::OnOK() {
    if (m_nModeless)
        CloseModeless();
    else
        CDialogEx::OnOK();
}

void CKR_DialogExt::OnCancel() {
    if (g_lastMinimized == this) {
        KrFrameReleaseBarSlot(&g_nextBarX);
        g_lastMinimized = nullptr;
    }
    if (m_nModeless)
        CloseModeless();
    else
        CDialogEx::OnCancel();
}

// The hub forgets the window before its data are saved; then the window goes, and this object with it.
void CKR_DialogExt::CloseModeless() {
    KR_OnExitWindow(m_hWnd);
    UpdateData(TRUE);
    DestroyWindow();
}

BOOL CKR_DialogExt::GetLastPlace(int group, int wndId, RECT* rc) {
    auto it = LastPlaces().find(std::make_pair(group, wndId));
    if (it == LastPlaces().end() || rc == nullptr) return FALSE;
    *rc = it->second;
    return TRUE;
}

LRESULT CKR_DialogExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && m_hWnd && (GetStyle() & WS_VISIBLE) && !(GetStyle() & WS_CHILD) &&
        !::GetPropA(m_hWnd, KR_PROP_FIT_PLACE)) {
        // A size given from outside is held to the least size as the trader's drag of an edge is.
        WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOSIZE) && !IsZoomed() && !IsIconic()) {
            // Never past the work area beside the bar, though: a screen smaller than the least size keeps the
            // window on it.
            CSize least = LeastSize();
            const CRect area = AfxWorkAreaFor(CRect(pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy), TRUE, m_hWnd);
            if (!area.IsRectEmpty()) {
                least.cx = std::min<int>(least.cx, area.Width());
                least.cy = std::min<int>(least.cy, area.Height());
            }
            pos->cx = std::max<int>(pos->cx, least.cx);
            pos->cy = std::max<int>(pos->cy, least.cy);
        }
    }
    if ((message == WM_WINDOWPOSCHANGED || message == WM_DESTROY) && m_nModeless && m_hWnd &&
        !(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD)) {
        auto it = KnownPlaces().find(m_hWnd);
        KnownPlace* known = it != KnownPlaces().end() ? &it->second : nullptr;
        if (known == nullptr) {
            // A window the hub does not list by the time it is shown is not the hub's (group 0): it is not
            // looked up again.
            KnownPlace k;
            if (HubKeyOf(m_hWnd, &k.group, &k.wndId) || ::IsWindowVisible(m_hWnd)) known = &(KnownPlaces()[m_hWnd] = k);
        }
        if (known != nullptr && known->group != 0 && !::IsIconic(m_hWnd) && !::IsZoomed(m_hWnd))
            ::GetWindowRect(m_hWnd, &known->rc);
        if (known != nullptr && message == WM_DESTROY) {
            if (known->group != 0 && !known->rc.IsRectEmpty())
                LastPlaces()[std::make_pair(known->group, known->wndId)] = known->rc;
            KnownPlaces().erase(m_hWnd);
        }
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

LRESULT CKR_DialogExt::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = CDialogEx::DefWindowProc(message, wParam, lParam);
    if (!m_hWnd || !::IsWindow(m_hWnd)) return r;
    if (KrFrameRepaintsAfterDefault(message)) {
        CWindowDC dc(this);
        DrawFrame(&dc);
    } else if ((message == WM_SETTEXT || message == WM_SETICON) && HasCaption(m_hWnd)) {
        // The default procedure paints its own caption for these: put ours back over it.
        CWindowDC dc(this);
        DrawTitleBar(&dc);
    }
    return r;
}

void CKR_DialogExt::DrawFrame(CDC* pDC) {
    CRect wr;
    GetWindowRect(&wr);
    const int w = wr.Width(), h = wr.Height();
    // The band between the client and the frame line of a sizable window, in the dialog's own background.
    CRect cr;
    GetClientRect(&cr);
    ClientToScreen(&cr);
    cr.OffsetRect(-wr.left, -wr.top);
    if (cr.left > 1 || cr.right < w - 1 || cr.bottom < h - 1) {
        HBRUSH brush = (HBRUSH)::SendMessageA(m_hWnd, WM_CTLCOLORDLG, (WPARAM)pDC->m_hDC, (LPARAM)m_hWnd);
        if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_BTNFACE);
        const int top = std::max(0, (int)cr.top);
        const RECT band[3] = {{0, top, cr.left, h}, {cr.right, top, w, h}, {0, cr.bottom, w, h}};
        for (const RECT& b : band)
            if (b.right > b.left && b.bottom > b.top) ::FillRect(pDC->m_hDC, &b, brush);
    }
    pDC->FillSolidRect(0, 0, 1, h, kFrameColour);
    pDC->FillSolidRect(0, h - 1, w, 1, kFrameColour);
    pDC->FillSolidRect(w - 1, 0, 1, h, kFrameColour);
}

void CKR_DialogExt::DrawGlyph(CDC* pDC, const CRect& rc, int image) {
    OwnBitmap b(pDC, image);
    if (b.ok()) ::BitBlt(pDC->m_hDC, rc.left, rc.top, b.w(), b.h(), b.dc(), 0, 0, SRCCOPY);
}

void CKR_DialogExt::DrawTitleBar(CDC* pDC) {
    if (!pDC || !pDC->m_hDC || !m_hWnd || !::IsWindow(m_hWnd) || !HasCaption(m_hWnd) || m_nDrawing) return;
    m_nDrawing = 1;
    int major = 0, minor = 0;
    OsVersion(&major, &minor);
    CRect wr;
    GetWindowRect(&wr);
    // The title fills the non-client strip above the client as the window has it now, never more: a title
    // taller than the strip would paint over the top of the client, which is not painted again after it.
    const int clientTop = ClientTopInWindow();
    if (clientTop > 0) m_nTitleHeight = clientTop;
    m_nTitleHeight = KrFrameTitleHeight(m_nTitleHeight, major, minor);
    const int H = m_nTitleHeight;
    const int W = wr.Width();
    DrawFrame(pDC);

    const bool activeLook = m_nActive || m_nPinned;
    {
        OwnBitmap left(pDC, activeLook ? KR_TITLE_ACTIVE_LEFT : KR_TITLE_INACTIVE_LEFT);
        OwnBitmap mid(pDC, activeLook ? KR_TITLE_ACTIVE_MID : KR_TITLE_INACTIVE_MID);
        OwnBitmap right(pDC, activeLook ? KR_TITLE_ACTIVE_RIGHT : KR_TITLE_INACTIVE_RIGHT);
        HDC dc = pDC->m_hDC;
        ::SetStretchBltMode(dc, COLORONCOLOR);
        if (left.ok()) ::StretchBlt(dc, 0, 0, 18, H, left.dc(), 0, 0, left.w(), std::min(H, left.h()), SRCCOPY);
        if (right.ok()) ::BitBlt(dc, W - right.w(), 0, right.w(), std::min(H, right.h()), right.dc(), 0, 0, SRCCOPY);
        if (mid.ok()) ::StretchBlt(dc, 2, 0, W - 4, H, mid.dc(), 0, 0, mid.w(), std::min(H, mid.h()), SRCCOPY);
    }

    const bool helpHidden = m_rcHelp == CRect(-1, -1, -1, -1);
    const bool zoomed = IsZoomed() != FALSE;
    KrFrameGlyphLayout g = KrFrameLayoutGlyphs(W, H, ::GetSystemMetrics(SM_CXFRAME), GetStyle(), m_nPinned != 0,
                                               IsIconic() != FALSE, helpHidden);
    auto image = [&](int button) {
        return KrFrameGlyphImage(button, m_nHover == button, activeLook, zoomed, m_nPinned != 0, true);
    };
    m_rcClose = g.close;
    DrawGlyph(pDC, m_rcClose, image(KR_GLYPH_CLOSE));
    m_rcMax = g.max;
    if (g.showMax) DrawGlyph(pDC, m_rcMax, image(KR_GLYPH_MAX));
    m_rcMin = g.min;
    if (g.showMin) DrawGlyph(pDC, m_rcMin, image(KR_GLYPH_MIN));
    if (!helpHidden) {
        m_rcHelp = g.help;
        if (g.showHelp) DrawGlyph(pDC, m_rcHelp, image(KR_GLYPH_HELP));
    }

    CString text;
    GetWindowText(text);
    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
    HGDIOBJ oldFont = font.m_hObject ? pDC->SelectObject(font.m_hObject) : nullptr;
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldColour = pDC->SetTextColor(RGB(240, 240, 240));
    CRect tr(8, (H - 15) / 2, W - ::GetSystemMetrics(SM_CXFRAME), (H - 15) / 2 + 30);
    pDC->DrawText(text, tr, 0);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
    if (oldFont) pDC->SelectObject(oldFont);
    m_nDrawing = 0;
}

int CKR_DialogExt::ClientTopInWindow() const {
    if (!m_hWnd || ::IsIconic(m_hWnd)) return 0;
    RECT wr;
    POINT origin = {0, 0};
    if (!::GetWindowRect(m_hWnd, &wr) || !::ClientToScreen(m_hWnd, &origin)) return 0;
    return origin.y - wr.top;
}

void CKR_DialogExt::OnNcPaint() {
    CWindowDC dc(this);
    DrawTitleBar(&dc);
}

BOOL CKR_DialogExt::OnNcActivate(BOOL bActive) {
    const int active = bActive ? 1 : 0;
    if (active != m_nActive) {
        m_nHover = 0;
        m_nActive = active;
        CWindowDC dc(this);
        DrawTitleBar(&dc);
    }
    if (active && m_pMinDlg && m_pMinDlg->m_hWnd) m_pMinDlg->ShowWindow(SW_HIDE);
    return TRUE;
}

void CKR_DialogExt::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* p) {
    if (!HasCaption(m_hWnd)) return;
    const RECT wnd = p->rgrc[0];
    KrFrameWidenClient(&p->rgrc[0], ::GetSystemMetrics(SM_CYFRAME), ::GetSystemMetrics(SM_CYDLGFRAME));
    Default();
    // The caption's height is the strip the calculation just left above the new client, in the new window.
    const int measured = p->rgrc[0].top - wnd.top;
    if (measured > 0 && !IsIconic()) m_nTitleHeight = measured;
    // The widened client reaches the window's edges, where a child would take the clicks that size the
    // window: a sizable window keeps its sizing band outside the client (painted by DrawFrame).
    if ((GetStyle() & WS_THICKFRAME) && !(GetExStyle() & WS_EX_DLGMODALFRAME) && !IsZoomed() && !IsIconic())
        KrFrameKeepSizingBand(&p->rgrc[0], wnd);
}

CSize CKR_DialogExt::LeastSize() const {
    if (!m_hWnd) return CSize(0, 0);
    MINMAXINFO info = {};
    info.ptMaxTrackSize = CPoint(::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK));
    ::SendMessageA(m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}

void CKR_DialogExt::HoldLeastSize() {
    if (!m_hWnd || IsZoomed() || IsIconic()) return;
    CRect outer;
    GetWindowRect(&outer);
    const CSize least = LeastSize();
    if (outer.Width() < least.cx || outer.Height() < least.cy)
        SetWindowPos(nullptr, 0, 0, std::max<int>(outer.Width(), least.cx), std::max<int>(outer.Height(), least.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKR_DialogExt::PlaceAnew(CWnd& child, int x, int y, int cx, int cy, UINT flags) {
    if (!child.m_hWnd) return;
    CRect was;
    child.GetWindowRect(&was);
    if (CWnd* parent = child.GetParent()) parent->ScreenToClient(&was);
    child.SetWindowPos(nullptr, x, y, cx, cy, flags | SWP_NOCOPYBITS);
    const bool moved = !(flags & SWP_NOMOVE) && was.TopLeft() != CPoint(x, y);
    const bool resized = !(flags & SWP_NOSIZE) && was.Size() != CSize(cx, cy);
    if ((moved || resized) && !(flags & SWP_NOREDRAW))
        child.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

CSize CKR_DialogExt::ChildrenExtent(const CWnd& w, int margin, std::initializer_list<HWND> except) {
    CSize most(0, 0);
    if (!w.m_hWnd) return most;
    for (HWND c = ::GetWindow(w.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!(::GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
        if (std::find(except.begin(), except.end(), c) != except.end()) continue;
        CRect r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        most.cx = std::max<int>(most.cx, r.right + margin);
        most.cy = std::max<int>(most.cy, r.bottom + margin);
    }
    return most;
}

void CKR_DialogExt::OnGetMinMaxInfo(MINMAXINFO* p) {
    Default();
    if (GetStyle() & WS_CHILD) return;
    // The layout's least client, with the caption and the edges the window has restored.
    const CSize leastClient = LeastClientSize();
    if (leastClient.cx > 0 || leastClient.cy > 0) {
        CRect outer, client;
        GetWindowRect(&outer);
        GetClientRect(&client);
        if (!IsZoomed() && !IsIconic()) {
            p->ptMinTrackSize.x = std::max<LONG>(p->ptMinTrackSize.x, leastClient.cx + outer.Width() - client.Width());
            p->ptMinTrackSize.y = std::max<LONG>(p->ptMinTrackSize.y, leastClient.cy + outer.Height() - client.Height());
        }
    }
    // Maximised, the window fills the work area of its monitor beside the bar, whose menus and lights stay
    // reachable. The maximised position counts from the monitor's corner.
    CRect wr;
    GetWindowRect(&wr);
    const CRect area = AfxWorkAreaFor(wr, TRUE, m_hWnd);
    MONITORINFO mi = {sizeof mi};
    CPoint origin(0, 0);
    if (::GetMonitorInfoA(::MonitorFromRect(&wr, MONITOR_DEFAULTTONEAREST), &mi))
        origin = CPoint(mi.rcMonitor.left, mi.rcMonitor.top);
    p->ptMaxPosition = CPoint(area.left - origin.x, area.top - origin.y);
    p->ptMaxSize = CPoint(area.Width(), area.Height());
}

LRESULT CKR_DialogExt::OnNcHitTest(CPoint point) {
    if (GetExStyle() & WS_EX_DLGMODALFRAME) return Default();
    CRect wr;
    GetWindowRect(&wr);
    const bool sizable = (GetStyle() & WS_THICKFRAME) && !IsZoomed() && !IsIconic();
    int hit = KrFrameHitTest(wr, point, sizable);
    return hit == KR_FRAME_DEFAULT_HIT ? Default() : hit;
}

void CKR_DialogExt::SetPinned(bool pinned, bool redraw) {
    m_nPinned = pinned ? 1 : 0;
    SetWindowPos(pinned ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (redraw) {
        CWindowDC dc(this);
        DrawTitleBar(&dc);
    }
}

void CKR_DialogExt::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    CRect wr;
    GetWindowRect(&wr);
    const CPoint p(point.x - wr.left, point.y - wr.top);
    const DWORD style = GetStyle();
    if (m_rcHelp.PtInRect(p)) {
        bool pin = !m_nPinned;
        SetPinned(pin, pin);
        return;
    }
    if (m_rcClose.PtInRect(p)) {
        SendMessage(WM_CLOSE);
        return;
    }
    if (m_rcMin.PtInRect(p) && !m_nPinned && (style & WS_MINIMIZEBOX)) {
        ClickMin();
        return;
    }
    if (m_rcMax.PtInRect(p) && !m_nPinned && (style & WS_MAXIMIZEBOX)) {
        ClickMax(point);
        return;
    }
    if (m_nPinned && m_nHover != KR_GLYPH_CLOSE && m_nHover != KR_GLYPH_HELP) {
        // Neither moved nor sized while pinned, but a click on it still brings it to the front.
        HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
        if (!::SetForegroundWindow(top)) ::SetActiveWindow(top);
        return;
    }
    // The default procedure takes caption and border clicks as both platforms know them: a caption click
    // brings the window to the front and moves it (SC_MOVE with HTCAPTION), a border click sizes it from that
    // edge (KrFrameSysCommandOf). A caption click is not activated by the mouse activation before it: without
    // the default handling a covered window stayed covered, and the system would not move it by another form
    // of the command.
    Default();
}

void CKR_DialogExt::OnNcMouseMove(UINT, CPoint point) {
    m_nHover = KR_GLYPH_NONE;
    if (m_hWnd && !m_nDrawing && (m_nActive || m_nPinned)) {
        HDC hdc = ::GetWindowDC(m_hWnd);
        if (hdc) {
            CDC* dc = CDC::FromHandle(hdc);
            CRect wr;
            GetWindowRect(&wr);
            const CPoint p(point.x - wr.left, point.y - wr.top);
            const DWORD style = GetStyle();
            const bool zoomed = IsZoomed() != FALSE;
            auto redraw = [&](int button, const CRect& rc) {
                bool over = rc.PtInRect(p) != FALSE;
                if (over) m_nHover = button;
                DrawGlyph(dc, rc, KrFrameGlyphImage(button, over, m_nActive != 0, zoomed, m_nPinned != 0, false));
            };
            redraw(KR_GLYPH_CLOSE, m_rcClose);
            if (!m_nPinned) {
                if (style & WS_MAXIMIZEBOX) redraw(KR_GLYPH_MAX, m_rcMax);
                if (style & WS_MINIMIZEBOX) redraw(KR_GLYPH_MIN, m_rcMin);
            }
            if (m_rcHelp != CRect(-1, -1, -1, -1)) redraw(KR_GLYPH_HELP, m_rcHelp);
            ::ReleaseDC(m_hWnd, hdc);
        }
    }
    Default();
}

void CKR_DialogExt::OnSize(UINT, int, int) {
    Default();
    CRect rc;
    GetClientRect(&rc);
    if (rc != m_rcLastClient) {
        m_rcLastClient = rc;
        Invalidate(TRUE);
    }
}

HBRUSH CKR_DialogExt::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

int CKR_DialogExt::OnSetWindowTop() {
    if (m_nPinned || !m_hWnd || !::IsWindow(m_hWnd)) return -1;
    m_nActive = 1;
    SetPinned(true, true);
    return 0;
}

void CKR_DialogExt::ClickExit() { SendMessage(WM_CLOSE); }

void CKR_DialogExt::ClickMax(CPoint point) {
    if (m_nPinned || !(GetStyle() & WS_MAXIMIZEBOX)) return;
    SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, MAKELPARAM(point.x, point.y));
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Invalidate(TRUE);
}

void CKR_DialogExt::ClickHelp() { SetPinned(!m_nPinned, false); }

void CKR_DialogExt::ClickMin() {
    if (m_nPinned || !(GetStyle() & WS_MINIMIZEBOX)) return;
    if (g_integration == 1) {
        HWND main = nullptr;
        {
            AFX_MANAGE_STATE(AfxGetAppModuleState());
            main = AfxHwnd(AfxGetMainWnd());
        }
        if (!main || main == m_hWnd) return;
        CString text;
        GetWindowText(text);
        ::SendMessageA(main, WM_KRDLG_MINIMIZE, (WPARAM)m_hWnd, (LPARAM)(LPCSTR)text);
        if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
        return;
    }
    if (m_pMinDlg && m_pMinDlg->m_hWnd) {
        m_pMinDlg->ShowWindow(SW_SHOW);
    } else {
        if (m_pMinDlg) {
            delete m_pMinDlg;
            m_pMinDlg = nullptr;
        }
        CMinDailog* bar = new CMinDailog(this);
        if (!bar->CreateBar(GetParent())) {
            if (!bar->m_hWnd) delete bar;
            return;
        }
        m_pMinDlg = bar;
        long long x = KrFrameTakeBarSlot(&g_nextBarX, ::GetSystemMetrics(SM_CXFULLSCREEN));
        bar->SetWindowPos(&wndTop, (int)x, ::GetSystemMetrics(SM_CYFULLSCREEN) - 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    CString text;
    GetWindowText(text);
    m_pMinDlg->SetWindowText(text);
    ShowWindow(SW_HIDE);
    m_nHover = 0;
    g_lastMinimized = this;
}
