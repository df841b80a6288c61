// The ETF desk's skinned controls and skin images (see KrEtfSkin.h).
#include "KrEtfSkin.h"

#include <algorithm>

#include "KrEtfLogs.h"

using etfdesk::SkinImage;

namespace etfdesk {

namespace {

// The subscript is the SkinImageId value itself, so the names must stand in the order of that
// enum. A swapped pair would draw one part with the picture of another.
const char* const kSkinFiles[kSkinImageCount] = {
    "Tab.jpg", "index_108.png", "index_110.png", "ScrollBarThumbImg.png", "ScrollBarThumbVImg.png",
    "sh1.png", "sh2.png", "sv1.png", "sv2.png",
};

// The flag loaded means that a load was tried, not that it worked. A missing file therefore leaves
// loaded true beside an empty image, and it stays so until ReloadSkinImages.
struct SkinCache {
    bool loaded[kSkinImageCount] = {};
    SkinImage images[kSkinImageCount];
    // Empty means no folder was chosen yet; the first load then fills it from SkinFolder().
    CString folder;
};
// The cache is built on the first call, so a control constructed before main can already ask for
// its images whatever the order of the static objects.
SkinCache& Cache() {
    static SkinCache c;
    return c;
}

}  // namespace

const char* SkinFileName(SkinImageId id) { return id >= 0 && id < kSkinImageCount ? kSkinFiles[id] : ""; }

CString SkinFolder() { return ProgramFolder() + "\\config\\Skin"; }

// Nothing is read from disk here: each image is loaded again at its next GetSkinImage. The
// controls below fetch their images once, in their constructors, so a control that already exists
// does not ask again. An empty folder brings back the default one.
void ReloadSkinImages(const CString& folder) {
    SkinCache& c = Cache();
    for (int i = 0; i < kSkinImageCount; ++i) {
        c.loaded[i] = false;
        c.images[i].reset();
    }
    c.folder = folder;
}

SkinImage GetSkinImage(SkinImageId id) {
    if (id < 0 || id >= kSkinImageCount) return SkinImage();
    SkinCache& c = Cache();
    // Before GDI+ runs nothing can load: ask again later rather than keep a blank image for good.
    if (!c.loaded[id] && KrGdipIsStarted()) {
        // Set before the load, so a failure counts as tried too: the disk is not read again at
        // each request and the warning is logged once per reload.
        c.loaded[id] = true;
        if (c.folder.IsEmpty()) c.folder = SkinFolder();
        // The names are this module's own: no outside text reaches the path.
        const CString path = c.folder + "\\" + kSkinFiles[id];
        Gdiplus::Bitmap* bmp = KrLoadImageFile(path);
        if (bmp) {
            c.images[id].reset(bmp);
        } else {
            ETF_LOG(ETF_LOG_WARNING, "skin image %s is missing or unreadable; that part is not drawn", (LPCSTR)path);
        }
    }
    return c.images[id];
}

// Scales the source rectangle, in image pixels, onto the target rectangle. An empty image or a
// side of zero or less draws nothing, and the callers lean on that: they pass images that failed
// to load and middle parts that shrank to nothing without testing first.
void DrawSkinPart(Gdiplus::Graphics& g, const SkinImage& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh) {
    if (!img || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    Gdiplus::ImageAttributes attr;
    attr.SetWrapMode(Gdiplus::WrapModeTileFlipXY);  // no blurred edge where a part is stretched
    g.DrawImage(img.get(), Gdiplus::Rect(dx, dy, dw, dh), sx, sy, sw, sh, Gdiplus::UnitPixel, &attr);
}

// The two ends keep their pixel length and the middle stretches between them. With an image 40
// wide, a target 100 wide and end 10, source columns 0-10, 10-30 and 30-40 go to target columns
// 0-10, 10-90 and 90-100. Across the other direction the whole image is scaled to fit.
void DrawSkinThreeSlice(Gdiplus::Graphics& g, const SkinImage& img, const CRect& d, int end, bool vertical) {
    if (!img || d.IsRectEmpty()) return;
    const int iw = (int)img->GetWidth(), ih = (int)img->GetHeight();
    if (!vertical) {
        // The ends may not overlap in the image or in the target. A target 12 wide with end 10 and
        // an image 40 wide gives min(10, min(20, 6)) = 6, so the ends meet and the middle has
        // width 0, which DrawSkinPart skips.
        const int e = std::min(end, std::min(iw / 2, d.Width() / 2));
        DrawSkinPart(g, img, d.left, d.top, e, d.Height(), 0, 0, e, ih);
        DrawSkinPart(g, img, d.left + e, d.top, d.Width() - 2 * e, d.Height(), e, 0, iw - 2 * e, ih);
        DrawSkinPart(g, img, d.right - e, d.top, e, d.Height(), iw - e, 0, e, ih);
    } else {
        const int e = std::min(end, std::min(ih / 2, d.Height() / 2));
        DrawSkinPart(g, img, d.left, d.top, d.Width(), e, 0, 0, iw, e);
        DrawSkinPart(g, img, d.left, d.top + e, d.Width(), d.Height() - 2 * e, 0, e, iw, ih - 2 * e);
        DrawSkinPart(g, img, d.left, d.bottom - e, d.Width(), e, 0, ih - e, iw, e);
    }
}

}  // namespace etfdesk

namespace {

// "宋体" 10 point through GDI+.
const char kSongTi[] = "\xCB\xCE\xCC\xE5";
// 10 point at 96 dpi is 10 * 96 / 72 = 13.3 pixels, taken as 13. SkinText and SkinTextWidth have
// to share this size, or the tabs would be measured for a different text than the one drawn.
const float kTenPointPx = 13.0f;

void SkinText(Gdiplus::Graphics& g, LPCSTR text, int x, int y, COLORREF clr, bool bold = false) {
    // COLORREF and the GDI+ colour keep red and blue in opposite byte order, so the channels are
    // taken out one by one; 255 makes the text opaque.
    Gdiplus::Color c(255, GetRValue(clr), GetGValue(clr), GetBValue(clr));
    KrDrawTextAA(g, KrWideText(text), kSongTi, kTenPointPx, bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                 c, Gdiplus::RectF((float)x, (float)y, 400.0f, 18.0f), 0, 0);
}

// The width of a text as SkinText draws it.
int SkinTextWidth(Gdiplus::Graphics& g, LPCSTR text, bool bold) {
    const KrWideText face(kSongTi);
    Gdiplus::FontFamily family(face);
    // Where the face is not installed the generic sans serif is measured instead, so a usable
    // width still comes back.
    const Gdiplus::FontFamily* use = family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::Font font(use, kTenPointPx, bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    KrWideText wide(text);
    Gdiplus::RectF box;
    // The typographic format leaves out the padding that the default string format adds around a
    // text, which would make each tab too wide.
    g.MeasureString(wide, wide.Length(), &font, Gdiplus::PointF(0, 0), Gdiplus::StringFormat::GenericTypographic(), &box);
    // Rounds up to whole pixels: 41.2 becomes 42 and 41.0 stays 41, so the last letter is not
    // short of room.
    return (int)(box.Width + 0.999f);
}

// Measures with the given font, or with the one already in the DC when the font is null or was
// never created. If the measuring call fails, the zeroed SIZE gives a width of 0.
int TextWidth(CDC* pDC, CFont* font, LPCSTR text) {
    CFont* old = font && font->m_hObject ? pDC->SelectObject(font) : nullptr;
    SIZE sz = {};
    ::GetTextExtentPoint32A(pDC->m_hDC, text, (int)strlen(text), &sz);
    // The DC must not be left holding the caller's font, which may be destroyed before the DC is.
    if (old) pDC->SelectObject(old);
    return sz.cx;
}

// A memory bitmap the size of the client, copied to the window when the object ends.
class OffScreen {
public:
    OffScreen(CDC* pDC, const CRect& rc) : m_pDC(pDC), m_rc(rc) {
        m_mem.CreateCompatibleDC(pDC);
        // Made compatible with the window's DC, not with m_mem: a fresh memory DC holds a
        // monochrome bitmap, and a bitmap made from it would have no colours. Sides of at least 1
        // are asked for because a zero side yields a 1 by 1 monochrome bitmap.
        m_bmp.CreateCompatibleBitmap(pDC, std::max(1, rc.Width()), std::max(1, rc.Height()));
        m_old = m_mem.SelectObject(&m_bmp);
    }
    ~OffScreen() {
        m_pDC->BitBlt(0, 0, m_rc.Width(), m_rc.Height(), &m_mem, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted properly while a DC holds it, and m_bmp is destroyed before
        // m_mem, so the old bitmap goes back in first.
        m_mem.SelectObject(m_old);
    }
    CDC& dc() { return m_mem; }

private:
    CDC* m_pDC;
    CRect m_rc;
    CDC m_mem;
    CBitmap m_bmp;
    CBitmap* m_old;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// LmDialog
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(LmDialog, CLMGDialog)

BEGIN_MESSAGE_MAP(LmDialog, CLMGDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

LmDialog::LmDialog() { EnableVisualManagerStyle(TRUE, FALSE, nullptr); }
LmDialog::LmDialog(UINT nIDTemplate, CWnd* pParent) : CLMGDialog(nIDTemplate, pParent) {
    EnableVisualManagerStyle(TRUE, FALSE, nullptr);
}
LmDialog::~LmDialog() {}

// Leaves the base class out, so UpdateData moves no values here unless a derived class brings its
// own exchange.
void LmDialog::DoDataExchange(CDataExchange*) {}

BOOL LmDialog::PreTranslateMessage(MSG* pMsg) {
    // Enter (and anything else carrying 13) never closes a panel or presses its default button.
    if (pMsg->wParam == 13) return TRUE;
    // A negative key state means that Shift is down, which turns the direction round. When the
    // ring does not take the key, Tab goes on to the base class as usual.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && TabToWindowRing(::GetKeyState(VK_SHIFT) < 0))
        return TRUE;
    return CLMGDialog::PreTranslateMessage(pMsg);
}

// Offers the Tab key to the main window and returns true only if that window answers with nonzero.
// It applies to panels inside the main window at any depth; a separate dialog, or the main window
// itself, gets false and keeps its ordinary Tab order.
bool LmDialog::TabToWindowRing(bool back) {
    const HWND main = etfdesk::MainWnd();
    if (!main || !m_hWnd || main == m_hWnd || !::IsChild(main, m_hWnd)) return false;
    return ::SendMessageA(main, WM_ETF_TAB_RING, back ? 1 : 0, 0) != 0;
}

// MFC's OnOK ends the dialog, which hides it. For a panel embedded as a child that would leave a
// hole in its parent, so only windows without WS_CHILD pass the call on. OnCancel follows the same
// rule for Esc.
void LmDialog::OnOK() {
    if (!(GetStyle() & WS_CHILD)) CLMGDialog::OnOK();
}

void LmDialog::OnCancel() {
    if (!(GetStyle() & WS_CHILD)) CLMGDialog::OnCancel();
}

namespace {
// The background brush of the links. The link control of the common controls under Wine deletes the
// brush its parent gives it once it has painted; handed the shared dialog brush, every later dialog
// background and label drawn with it came out white. Links get this brush instead, made again when it
// is gone (or the dialog colour changed); a handle the system has reused for another brush is told apart
// by its colour.
HBRUSH LinkBackBrush() {
    static HBRUSH s_brush = nullptr;
    static COLORREF s_colour = CLR_INVALID;
    LOGBRUSH lb = {};
    // All tests must hold before the handle counts as this function's own: it names a live brush,
    // its data can be read, it is solid, and it has the colour of the last brush made here.
    const bool alive = s_brush && ::GetObjectType(s_brush) == OBJ_BRUSH &&
                       ::GetObjectA(s_brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID &&
                       lb.lbColor == s_colour;
    if (alive && s_colour == globalData.clrDlgBack) return s_brush;
    // Reached when the dialog colour changed. A handle that failed the tests is merely forgotten,
    // not deleted, because it may by now belong to other code.
    if (alive) ::DeleteObject(s_brush);
    s_colour = globalData.clrDlgBack;
    s_brush = ::CreateSolidBrush(s_colour);
    return s_brush;
}
}  // namespace

HBRUSH LmDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    char cls[32] = {};
    // Links are told by their window class, since nCtlColor does not set them apart from plain
    // labels. The name is compared without regard to case; a null window goes to the base class.
    if (pWnd && pWnd->m_hWnd && ::GetClassNameA(pWnd->m_hWnd, cls, sizeof(cls)) && lstrcmpiA(cls, "SysLink") == 0) {
        pDC->SetBkMode(TRANSPARENT);
        return LinkBackBrush();
    }
    return CLMGDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---------------------------------------------------------------------------------------------
// LmListboxForCombo
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(LmListboxForCombo, CListBox)

LmListboxForCombo::LmListboxForCombo()
    : m_nSelGroup(0), m_nScrollPos(etfdesk::kPickHome), m_nSelLine(etfdesk::kPickHome),
      m_nStripWidth(etfdesk::kPickStrip), m_bPressed(FALSE), m_bThumbShown(FALSE) {
    // This font measures the group names in Paint, which sets the width of the tabs; the names
    // themselves are drawn by SkinText.
    m_font.CreateFont(14, 0, 0, 0, 500, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, FF_SWISS, kSongTi);
    m_tab = etfdesk::GetSkinImage(etfdesk::kSkinTab);
    m_thumb = etfdesk::GetSkinImage(etfdesk::kSkinThumbV);
}
LmListboxForCombo::~LmListboxForCombo() {}

// Groups have to be added before their items, because AddItem counts into the groups present at
// that moment. The count is set first, while size() is still the index that push_back is about to
// hand out.
void LmListboxForCombo::AddGroup(LPCSTR name) {
    m_groupCounts[(int)m_groups.size()] = 0;
    m_groups.push_back(name);
}

// An item's position in m_items also serves as its index in the native list, since ChooseItem
// sends it on unchanged. That holds while both lists grow together: the list needs its window when
// items are added, and must not sort them.
void LmListboxForCombo::AddItem(LPCSTR text, LPCSTR group, LPCSTR extra) {
    m_items.push_back(Item{text, group, extra});
    for (size_t g = 0; g < m_groups.size(); ++g)
        if (m_groups[g] == group) ++m_groupCounts[(int)g];
    if (m_hWnd) ::SendMessageA(m_hWnd, LB_ADDSTRING, 0, (LPARAM)text);
}

int LmListboxForCombo::GetGroupItemCount(int group) const {
    auto it = m_groupCounts.find(group);
    return it == m_groupCounts.end() ? 0 : it->second;
}

// An index out of range changes nothing. The scroll position is kept across the switch; Skip works
// out the hidden rows again from the new group's count.
void LmListboxForCombo::SelectGroup(int group) {
    if (group < 0 || group >= (int)m_groups.size()) return;
    m_nSelGroup = group;
    RepaintNow();
}

// Gives positions in m_items, in the order the items were added. If items 0 and 1 belong to group
// 0 and items 2 and 3 to group 1, group 1 yields {2, 3}: its second row is item 3.
std::vector<int> LmListboxForCombo::GroupItems(int group) const {
    std::vector<int> out;
    if (group < 0 || group >= (int)m_groups.size()) return out;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].group == m_groups[(size_t)group]) out.push_back((int)i);
    return out;
}

int LmListboxForCombo::ClientHeight() const {
    CRect rc;
    if (m_hWnd) GetClientRect(&rc);
    return rc.Height();
}

// The number of the group's rows hidden above the first painted one. Paint derives its first row
// from the same inputs, which is what keeps a click on the row the user sees.
int LmListboxForCombo::Skip() const {
    return etfdesk::PickerSkip(m_nScrollPos, ClientHeight(), GetGroupItemCount(m_nSelGroup));
}

// Turns a client y into a position in m_items, or -1 where no row lies. The height is tested here
// because PickerRowAt is not told where the client area ends.
int LmListboxForCombo::ItemIndexAt(int y) const {
    const std::vector<int> items = GroupItems(m_nSelGroup);
    if (y >= ClientHeight()) return -1;
    const int row = etfdesk::PickerRowAt(y, Skip(), (int)items.size());
    return row < 0 ? -1 : items[(size_t)row];
}

// RDW_UPDATENOW paints before the call returns. A hidden list is skipped, so filling the closed
// drop-down costs no painting, and Paint itself must not call this.
void LmListboxForCombo::RepaintNow() {
    if (m_hWnd && ::IsWindowVisible(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Besides drawing, this records what later input depends on: m_tabRects for the hit tests in
// OnDown and OnMove, the highlighted text, and whether the thumb is shown.
void LmListboxForCombo::Paint(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width(), Hc = rc.Height();
    // Must be declared before the Graphics below. Locals end in reverse order, so the Graphics
    // finishes its drawing before the bitmap is copied to the window.
    OffScreen off(pDC, rc);
    CDC& dc = off.dc();
    dc.FillSolidRect(0, 0, W, etfdesk::kPickBand, RGB(255, 255, 255));
    dc.FillSolidRect(0, etfdesk::kPickBand, W - m_nStripWidth, Hc - etfdesk::kPickBand, RGB(255, 255, 255));
    dc.FillSolidRect(W - m_nStripWidth, etfdesk::kPickBand, m_nStripWidth, Hc - etfdesk::kPickBand, RGB(208, 207, 207));
    Gdiplus::Graphics g(dc.m_hDC);
    // A piece 2 wide and 25 high from the tab image, squeezed to 2 pixels high and stretched over
    // the whole width, makes the line under the tabs.
    etfdesk::DrawSkinPart(g, m_tab, 0, 20, W, 2, 0, 0, 2, 25);

    std::vector<int> widths;
    for (const CString& name : m_groups) widths.push_back(TextWidth(&dc, &m_font, name));
    const std::vector<etfdesk::Box> tabs = etfdesk::PickerTabs(widths);
    m_tabRects.clear();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const etfdesk::Box& b = tabs[i];
        m_tabRects[(int)i] = CRect(b.left, b.top, b.right, b.bottom);
        // Only the chosen group gets a background, in two pieces. For a name 24 wide, the first
        // piece is stretched to 24 + 15 = 39 pixels and the right edge, image columns 35 to 40,
        // follows at its own width of 5.
        if ((int)i == m_nSelGroup) {
            etfdesk::DrawSkinPart(g, m_tab, b.left, 2, widths[i] + 15, 20, 0, 0, 30, 25);
            etfdesk::DrawSkinPart(g, m_tab, b.left + widths[i] + 15, 2, 5, 20, 35, 0, 5, 25);
        }
        SkinText(g, m_groups[i], b.left + 8, 6, RGB(0, 0, 0));
    }

    const std::vector<int> items = GroupItems(m_nSelGroup);
    const int count = GetGroupItemCount(m_nSelGroup);
    const int skip = etfdesk::PickerSkip(m_nScrollPos, Hc, count);
    m_strHighlight.Empty();
    int top = etfdesk::kPickFirstRow;
    for (size_t r = (size_t)skip; r < items.size() && top < Hc; ++r, top += etfdesk::kPickLine) {
        const CString& text = m_items[(size_t)items[r]].text;
        // m_nSelLine is the y of the last click in pixels, not a row number. The highlight
        // therefore stays at its place on the screen, and scrolling brings other rows under it.
        const bool hit = m_nSelLine >= top && m_nSelLine < top + etfdesk::kPickLine;
        if (hit) m_strHighlight = text;
        SkinText(g, text, 5, top, hit ? RGB(255, 0, 0) : RGB(0, 0, 0));
    }
    // The thumb appears when the rows do not fit. m_nScrollPos is the y of its top edge, and it is
    // drawn 60 pixels high whatever the size of its image.
    m_bThumbShown = etfdesk::PickerOverflows(Hc, count);
    if (m_bThumbShown && m_thumb)
        etfdesk::DrawSkinPart(g, m_thumb, W - m_nStripWidth, m_nScrollPos, m_nStripWidth, 60, 0, 0,
                              (int)m_thumb->GetWidth(), (int)m_thumb->GetHeight());
}

// The order of the tests matters: tabs lie within the band, so they come before it, and the strip
// comes before the rows it borders. Each path returns TRUE, which keeps the click from the native
// list and its different row layout.
BOOL LmListboxForCombo::OnDown(CPoint pt) {
    m_bPressed = TRUE;
    for (const auto& t : m_tabRects) {
        if (t.second.PtInRect(pt)) {
            SelectGroup(t.first);
            return TRUE;
        }
    }
    CRect rc;
    GetClientRect(&rc);
    if (pt.y < etfdesk::kPickBand) {
        // The tab band: back to the top of the rows; no row is chosen there.
        m_nScrollPos = etfdesk::kPickHome;
        RepaintNow();
        return TRUE;
    }
    if (pt.x >= rc.right - 22) {
        m_nScrollPos = etfdesk::PickerThumbFromClick(pt.y, rc.Height());
        RepaintNow();
        return TRUE;
    }
    // Stored before the repaint, so the clicked row turns red before ChooseItem closes the list. A
    // click below the last row moves this line too but chooses nothing.
    m_nSelLine = pt.y;
    RepaintNow();
    // The combo takes exactly the ETF painted under the click.
    const int index = ItemIndexAt(pt.y);
    if (index >= 0) ChooseItem(index);
    return TRUE;
}

// Setting a selection by message raises no CBN_SELCHANGE, so the parent is told by hand. The combo
// is set and closed first, so the parent's handler already finds the new selection. Without a live
// combo just the list's own selection changes.
void LmListboxForCombo::ChooseItem(int index) {
    ::SendMessageA(m_hWnd, LB_SETCURSEL, (WPARAM)index, 0);
    HWND combo = m_hCombo;
    if (!combo || !::IsWindow(combo)) return;
    ::SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    ::SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    HWND parent = ::GetParent(combo);
    if (parent)
        ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE), (LPARAM)combo);
}

void LmListboxForCombo::OnMove(UINT nFlags, CPoint pt) {
    // The flag says that the press began in this list; the button state is tested as well, because
    // a release outside the window may never reach WM_LBUTTONUP here.
    if (!m_bPressed || !(nFlags & MK_LBUTTON)) return;
    CRect rc;
    GetClientRect(&rc);
    if (pt.x < rc.right - 22) return;
    // A drag in the strip's columns that runs up onto a tab switches to that group instead of
    // scrolling.
    for (const auto& t : m_tabRects) {
        if (t.second.PtInRect(pt)) {
            m_nSelGroup = t.first;
            RepaintNow();
            return;
        }
    }
    m_nScrollPos = etfdesk::PickerThumbFromDrag(pt.y, m_nScrollPos, rc.Height());
    RepaintNow();
}

void LmListboxForCombo::OnWheel(short delta) {
    m_nScrollPos = etfdesk::PickerWheel(m_nScrollPos, delta, ClientHeight());
    RepaintNow();
}

LRESULT LmListboxForCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            Paint(&dc);
            return 0;
        }
        // Paint covers the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return TRUE;
        case WM_LBUTTONDOWN:
            // The coordinates are signed: 0xFFFF has to become -1, not 65535, when the pointer is
            // left of or above the window.
            if (OnDown(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)))) return 0;
            break;
        case WM_LBUTTONUP: m_bPressed = FALSE; break;
        // The cast to short keeps the direction of the wheel: 0xFF88 is -120, one notch towards
        // the user.
        case WM_MOUSEWHEEL: OnWheel((short)HIWORD(wParam)); return 0;
        case WM_MOUSEMOVE: OnMove((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))); break;
        default: break;
    }
    LRESULT r = CListBox::WindowProc(message, wParam, lParam);
    // What the native list changed shows at once.
    switch (message) {
        case WM_TIMER: case WM_MOUSEMOVE: case WM_LBUTTONUP: case WM_KEYDOWN: case WM_SHOWWINDOW:
        case LB_ADDSTRING: case LB_SETCURSEL: case LB_RESETCONTENT: case LB_SETTOPINDEX:
            RepaintNow();
            break;
        default: break;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// LmComboBox
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(LmComboBox, CLMGComboBox)

BEGIN_MESSAGE_MAP(LmComboBox, CLMGComboBox)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

int LmComboBox::OnCreate(LPCREATESTRUCTA) {
    // The native WM_CREATE handling builds the edit and the list, so it has to run first; -1 from
    // it gives up the creation.
    if (Default() == -1) return -1;
    SubclassParts();  // a combo made here has its edit and list only now
    return 0;
}

LmComboBox::LmComboBox() : m_pfnSource(nullptr) {}
LmComboBox::~LmComboBox() {}

// Serves combos that exist already when they are attached, as from a dialog template. For one
// being created this runs before its parts exist, and OnCreate calls SubclassParts again.
void LmComboBox::PreSubclassWindow() {
    CLMGComboBox::PreSubclassWindow();
    SubclassParts();
}

// May be called at any time and as often as needed: a part already attached is left alone, and one
// that does not exist yet is picked up by a later call.
void LmComboBox::SubclassParts() {
    if (!m_hWnd) return;
    COMBOBOXINFO cbi = {};
    cbi.cbSize = sizeof(cbi);
    if (!::GetComboBoxInfo(m_hWnd, &cbi)) return;
    // Without an edit box the item window can be the combo itself, which is attached already. The
    // limit of 6 applies to what the user types; text set by the program, such as a chosen row,
    // may be longer.
    if (cbi.hwndItem && cbi.hwndItem != m_hWnd && !m_edit.m_hWnd && m_edit.SubclassWindow(cbi.hwndItem))
        m_edit.LimitText(6);
    if (cbi.hwndList && !m_list.m_hWnd) {
        m_list.SubclassWindow(cbi.hwndList);
        // ChooseItem needs this handle to pass the choice on to the combo and its parent.
        m_list.m_hCombo = m_hWnd;
    }
}

HBRUSH LmComboBox::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor) {
    // These messages arrive before a part paints, which makes this a last chance to attach parts
    // that were not there earlier.
    if ((nCtlColor == CTLCOLOR_EDIT && !m_edit.m_hWnd) || (nCtlColor == CTLCOLOR_LISTBOX && !m_list.m_hWnd))
        SubclassParts();
    if (nCtlColor == CTLCOLOR_LISTBOX) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetBkColor(RGB(255, 255, 255));
    }
    return (HBRUSH)Default();
}

void LmComboBox::OnDropDown() {
    SubclassParts();
    // The list is filled once. While it is still empty, each opening asks the source again, so
    // rows that become available later do appear.
    if (!m_list.m_hWnd || m_list.GetCount() > 0) return;
    if (m_list.GetGroupCount() == 0) {
        // The bytes must match those given to AddItem below, because items find their group by
        // comparing the names. The count test above keeps a second opening of an empty list from
        // adding the groups twice.
        m_list.AddGroup("\xC9\xEE\xCA\xD0");  // 深市
        m_list.AddGroup("\xBB\xA6\xCA\xD0");  // 沪市
    }
    static const char* const kFormats[2] = {"%s    %s", "%s  %s"};
    for (int market = 0; market < 2; ++market) {
        std::vector<etfdesk::EtfPickRow> rows;
        // Without a source both groups stay empty.
        if (m_pfnSource) m_pfnSource(rows, market);
        for (const etfdesk::EtfPickRow& r : rows) {
            CString text;
            text.Format(kFormats[market], r.code.c_str(), r.name.c_str());
            m_list.AddItem(text, market == 0 ? "\xC9\xEE\xCA\xD0" : "\xBB\xA6\xCA\xD0", "");
        }
    }
    m_list.RepaintNow();
}

// ---------------------------------------------------------------------------------------------
// LmTabCtrl
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(LmTabCtrl, CTabCtrl)

LmTabCtrl::LmTabCtrl() : m_nHeight(25) {
    m_tab = etfdesk::GetSkinImage(etfdesk::kSkinTab);
    m_normal = etfdesk::GetSkinImage(etfdesk::kSkinTabNormal);
    m_selected = etfdesk::GetSkinImage(etfdesk::kSkinTabSelected);
}
LmTabCtrl::~LmTabCtrl() {}

// Paint looks titles up by the native tab index, so tabs should be added in rising order from 0:
// an insertion in the middle would shift the native tabs but not these maps. The padded text goes
// to the native control alone; the plain title is what gets drawn.
void LmTabCtrl::AddTab(int nIndex, LPCSTR lpszTitle, INT_PTR value) {
    m_titles[nIndex] = lpszTitle;
    m_tabRects[nIndex] = CRect();
    m_values[nIndex] = value;
    if (m_hWnd) {
        CString native = CString(lpszTitle) + " \n         ";
        InsertItem(nIndex, native);
    }
}

CString LmTabCtrl::GetTabTitle(int nIndex) const {
    auto it = m_titles.find(nIndex);
    return it == m_titles.end() ? CString() : it->second;
}

void LmTabCtrl::Paint(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    const int H = m_nHeight, top = rc.top;
    OffScreen off(pDC, rc);
    CDC& dc = off.dc();
    dc.FillSolidRect(&rc, ETF_DLG_BACK);
    Gdiplus::Graphics g(dc.m_hDC);
    etfdesk::DrawSkinPart(g, m_tab, 0, H - 3, rc.Width(), 2, 0, 0, 2, 25);

    const int n = GetItemCount();
    std::vector<int> widths;
    // Measured in bold because the titles are drawn in bold below; a regular width would be too
    // narrow.
    for (int i = 0; i < n; ++i) widths.push_back(SkinTextWidth(g, GetTabTitle(i), true));
    const std::vector<etfdesk::Box> rects = etfdesk::TabStripRects(widths, top, H);
    const int cur = GetCurSel();
    for (int i = 0; i < n; ++i) {
        const etfdesk::Box& b = rects[(size_t)i];
        m_tabRects[i] = CRect(b.left, b.top, b.right, b.bottom);
        const bool sel = i == cur;
        etfdesk::DrawSkinThreeSlice(g, sel ? m_selected : m_normal, m_tabRects[i], 10, false);
        SkinText(g, GetTabTitle(i), b.left + (sel ? 7 : 8), top + 8, sel ? RGB(0, 0, 0) : RGB(255, 255, 255), true);
    }
    // Cleared first, so that the rectangle of the extra label does not outlive the label when
    // another tab is chosen.
    m_rcExtra.SetRectEmpty();
    if (cur == 0 && n > 0) {
        const etfdesk::Box b = etfdesk::TabStripLabel(rc.Width(), top, H);
        m_rcExtra = CRect(b.left, b.top, b.right, b.bottom);
        etfdesk::DrawSkinThreeSlice(g, m_selected, m_rcExtra, 10, false);
        // The literal is split before the E because E is a hex digit: written together, the
        // compiler would read it as part of the escape \xA5.
        SkinText(g, "\xBF\xC9\xB3\xB7\xB5\xA5" "E", b.left + 8, top + 8, RGB(0, 0, 0), true);  // 可撤单E
    }
}

LRESULT LmTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            Paint(&dc);
            return 0;
        }
        case WM_ERASEBKGND: return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
            return (LRESULT)globalData.brDlgBack.m_hObject;
        case WM_LBUTTONDOWN: {
            // The painted tabs take the click; the native tabs' own layout differs from them.
            const CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            std::vector<etfdesk::Box> boxes;
            // One box per native tab. A tab that was not painted yet gets an empty box, which
            // keeps the positions in step with the tab numbers.
            for (int i = 0; i < GetItemCount(); ++i) {
                auto it = m_tabRects.find(i);
                const CRect r = it == m_tabRects.end() ? CRect() : it->second;
                boxes.push_back(etfdesk::Box{r.left, r.top, r.right, r.bottom});
            }
            const int hit = etfdesk::TabStripHit(boxes, pt.x, pt.y);
            if (hit >= 0) {
                // On a tab control without button style, moving the focus also selects the tab and
                // notifies the parent; SetCurSel would change the selection silently.
                SetCurFocus(hit);
                RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            }
            return 0;
        }
        case TCM_SETCURSEL: {
            LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
            // The whole strip is drawn again, since the old tab, the new tab and the extra label
            // beside tab 0 may all change.
            Invalidate(FALSE);
            return r;
        }
        default: break;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// LmWinThemeManager
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(LmWinThemeManager, CLMGVisualManagerVS2010)

LmWinThemeManager::LmWinThemeManager() {
    // The system colours come first, so the desk's own dialog background is laid over them and
    // remains.
    globalData.UpdateSysColors();
    globalData.SetDlgBackColor(ETF_DLG_BACK);
    m_thumbH = etfdesk::GetSkinImage(etfdesk::kSkinThumbH);
    m_thumbV = etfdesk::GetSkinImage(etfdesk::kSkinThumbV);
    m_left = etfdesk::GetSkinImage(etfdesk::kSkinArrowLeft);
    m_right = etfdesk::GetSkinImage(etfdesk::kSkinArrowRight);
    m_up = etfdesk::GetSkinImage(etfdesk::kSkinArrowUp);
    m_down = etfdesk::GetSkinImage(etfdesk::kSkinArrowDown);
}
LmWinThemeManager::~LmWinThemeManager() {}

void LmWinThemeManager::SetCalmPalette() {
    m_clrHighlight = RGB(255, 239, 187);
    m_clrHighlightDn = RGB(255, 232, 166);
    m_clrHighlightChecked = RGB(255, 243, 207);
    m_clrHighlightBorder = RGB(229, 195, 101);
    m_clrFaceLight = RGB(255, 255, 255);
    m_clrFaceDark = RGB(233, 236, 238);
    m_clrBorder = RGB(133, 145, 162);
    m_clrHeaderLight = RGB(241, 243, 248);
    m_clrHeaderDark = RGB(223, 230, 247);
    m_clrHeaderBorder = RGB(174, 185, 205);
    // The same grey fills the scroll bar background, the arrow buttons and the picker's strip,
    // each written out where it is used; change them together.
    m_clrScrollTrack = RGB(208, 207, 207);
    m_clrScrollThumb = RGB(188, 199, 216);
    m_clrScrollThumbHot = RGB(156, 170, 193);
    m_clrScrollThumbPressed = RGB(96, 114, 140);
    m_clrArrow = RGB(76, 92, 116);
}

void LmWinThemeManager::OnUpdateSystemColors() {
    // The base class sets its own colours here, so the palette has to follow it. More than 256
    // colours (9 bits or more) are required, and high contrast keeps the base colours; the dialog
    // background is set in either case.
    CLMGVisualManagerVS2010::OnUpdateSystemColors();
    if (globalData.m_nBitsPerPixel >= 9 && !globalData.IsHighContrastMode()) SetCalmPalette();
    globalData.SetDlgBackColor(ETF_DLG_BACK);
}

CBrush& LmWinThemeManager::GetDlgBackBrush(CWnd*) { return globalData.brDlgBack; }

void LmWinThemeManager::OnFillDialogBackground(CDC* pDC, CWnd*, const CRect& rect) {
    pDC->FillRect(&rect, &globalData.brDlgBack);
}

void LmWinThemeManager::OnScrollBarFillBackground(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL, BOOL, BOOL, BOOL,
                                                  BOOL) {
    pDC->FillSolidRect(&rect, RGB(208, 207, 207));
}

// The image is inset by 2 pixels on each side, so a bar 17 wide shows a thumb 13 wide, and a thumb
// too small for that is left out. The unnamed state flags have no effect on the look.
void LmWinThemeManager::OnScrollBarDrawThumb(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL bHorz, BOOL, BOOL,
                                             BOOL) {
    CRect r = rect;
    r.DeflateRect(2, 2);
    if (r.IsRectEmpty()) return;
    Gdiplus::Graphics g(pDC->m_hDC);
    etfdesk::DrawSkinThreeSlice(g, bHorz ? m_thumbH : m_thumbV, r, 10, !bHorz);
}

void LmWinThemeManager::OnScrollBarDrawButton(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL bHorz, BOOL, BOOL,
                                              BOOL bFirst, BOOL) {
    pDC->FillSolidRect(&rect, RGB(208, 207, 207));
    // The first button is the left or upper one. Without its image the button stays a plain grey
    // square.
    const SkinImage& img = bHorz ? (bFirst ? m_left : m_right) : (bFirst ? m_up : m_down);
    if (!img) return;
    const int w = (int)img->GetWidth(), h = (int)img->GetHeight();
    int x, y;
    // Arrows keep their own size and are placed from the outer corner. In a 17 by 17 button a 14
    // by 14 image lands at the same spot at either end: x 1 and y 2 on a vertical bar (17 - 2 - 14
    // = 1, 17 - 1 - 14 = 2), x 2 and y 1 on a horizontal one.
    if (!bHorz) {
        x = bFirst ? rect.left + 1 : rect.right - 2 - w;
        y = bFirst ? rect.top + 2 : rect.bottom - 1 - h;
    } else {
        x = bFirst ? rect.left + 2 : rect.right - 1 - w;
        y = bFirst ? rect.top + 1 : rect.bottom - 2 - h;
    }
    Gdiplus::Graphics g(pDC->m_hDC);
    etfdesk::DrawSkinPart(g, img, x, y, w, h, 0, 0, w, h);
}
