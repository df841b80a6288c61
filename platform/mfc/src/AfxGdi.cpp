// GDI objects, device contexts, menus, image lists and the control classes' out-of-line parts.
#include "KrAfx.h"
#include "AfxInternal.h"

#include <mutex>
#include <unordered_map>

namespace {

// Holds the temporary wrappers that the FromHandle functions create, keyed by handle, so repeated
// lookups of one handle give the same object until AfxDeleteTempGdi empties the maps. The wrappers
// do not own their handles. hTrackingMenu is the menu that TrackPopupMenu is currently showing, or
// null.
struct ThreadGdiState {
    std::unordered_map<HGDIOBJ, CGdiObject*> gdi;
    std::unordered_map<HDC, CDC*> dc;
    std::unordered_map<HMENU, CMenu*> menu;
    HMENU hTrackingMenu = nullptr;
};
ThreadGdiState& ThreadGdi() { return AfxThreadState<ThreadGdiState>(); }

// Guards MenuMap. It is not recursive, so no code holding it may call a CMenu method that locks it
// again, such as Detach, DestroyMenu or FromHandlePermanent.
std::mutex g_menuLock;
std::unordered_map<HMENU, CMenu*>& MenuMap() {
    static std::unordered_map<HMENU, CMenu*> m;
    return m;
}

// Looks in the current resource module first and then in the executable. If neither has the
// resource it returns the first module, so the caller's load fails there and yields a null handle,
// which Attach turns into FALSE.
HINSTANCE ResourceFor(LPCSTR name, LPCSTR type) {
    HINSTANCE h = AfxGetResourceHandle();
    if (::FindResourceA(h, name, type)) return h;
    HINSTANCE exe = GetModuleHandleA(nullptr);
    return ::FindResourceA(exe, name, type) ? exe : h;
}

}  // namespace

// Frees the temporary wrappers but not the handles behind them. Pointers obtained from FromHandle
// must not be kept across this call.
void AfxDeleteTempGdi() {
    // The maps are moved into locals first, so a lookup made while the wrappers are being deleted
    // would not disturb the loops below.
    auto gdi = std::move(ThreadGdi().gdi);
    auto dc = std::move(ThreadGdi().dc);
    auto menu = std::move(ThreadGdi().menu);
    // A moved-from map is valid but its contents are unspecified, so it is cleared explicitly.
    ThreadGdi().gdi.clear();
    ThreadGdi().dc.clear();
    ThreadGdi().menu.clear();
    for (auto& kv : gdi) {
        // Without this the destructor would call DeleteObject on a handle the wrapper only
        // borrowed. The DC and menu loops clear their handles for the same reason.
        kv.second->m_hObject = nullptr;
        delete kv.second;
    }
    for (auto& kv : dc) {
        kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
        delete kv.second;
    }
    for (auto& kv : menu) {
        kv.second->m_hMenu = nullptr;
        delete kv.second;
    }
}

HMENU AfxGetTrackingMenu() { return ThreadGdi().hTrackingMenu; }

// Searches depth first and returns the menu that directly holds the item, which may be a nested
// submenu and not hMenu itself. A failed item count is -1, so the loop is skipped and the result
// is null.
HMENU AfxFindMenuWithItem(HMENU hMenu, UINT nID) {
    if (!hMenu) return nullptr;
    int n = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < n; ++i) {
        // An entry that opens a submenu is searched but never matched itself, since GetMenuItemID
        // gives no command ID for it.
        if (HMENU sub = ::GetSubMenu(hMenu, i)) {
            if (HMENU found = AfxFindMenuWithItem(sub, nID)) return found;
        } else if (::GetMenuItemID(hMenu, i) == nID) {
            return hMenu;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }
HGDIOBJ CGdiObject::GetSafeHandle() const { return this ? m_hObject : nullptr; }

// Returns the cached wrapper or makes one. Objects set up through Attach are not registered here,
// so the result can be a second object for a handle that another CGdiObject owns. The caller must
// not delete it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    if (!h) return nullptr;
    auto it = ThreadGdi().gdi.find(h);
    if (it != ThreadGdi().gdi.end()) return it->second;
    CGdiObject* p = new CGdiObject;
    p->m_hObject = h;
    ThreadGdi().gdi[h] = p;
    return p;
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
    // A failed Create* call passes null here, which returns FALSE and keeps the object already
    // held.
    if (!h) return FALSE;
    if (m_hObject && m_hObject != h) ::DeleteObject(m_hObject);  // a second Create* replaces the first
    m_hObject = h;
    return TRUE;
}

// Ownership passes to the caller; the destructor then has nothing to delete.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach clears m_hObject before the system call, so even a failed delete is not tried again
    // by the destructor.
    BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) { return Attach(::CreatePatternBrush((HBITMAP)AfxGdiHandle(pBitmap))); }

// Takes lfHeight in tenths of a point and converts it to logical units of the given DC, or of the
// screen when pDC is null. The caller's LOGFONT is left unchanged.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lf, CDC* pDC) {
    HDC hdc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    LOGFONTA copy = *lf;
    // 720 is 72 points per inch times ten. At 96 dots per inch a height of 120, or 12 points,
    // gives 96 * 120 / 720 = 16 pixels.
    POINT pt = {0, MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf->lfHeight, 720)};
    ::DPtoLP(hdc, &pt, 1);
    // Converting the origin as well and subtracting it removes any window or viewport offset,
    // leaving a pure distance.
    POINT org = {0, 0};
    ::DPtoLP(hdc, &org, 1);
    // A negative height asks GDI to match the character height instead of the cell height, so the
    // 16 pixels above become -16 when logical units are pixels.
    copy.lfHeight = -abs(pt.y - org.y);
    if (!pDC) ::ReleaseDC(nullptr, hdc);
    return CreateFontIndirect(&copy);
}

// nPointSize is in tenths of a point, so 90 means 9 points. Names longer than LF_FACESIZE - 1
// characters are cut.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    lstrcpynA(lf.lfFaceName, lpszFaceName ? lpszFaceName : "", LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
    return Attach(::LoadBitmapA(ResourceFor(lpszResourceName, (LPCSTR)RT_BITMAP), lpszResourceName));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC() {
    // Deletes whatever DC is still held. Classes whose DC came from BeginPaint, GetDC or
    // GetWindowDC must therefore detach it in their own destructor, which runs before this one.
    if (m_hDC) ::DeleteDC(m_hDC);
}
HDC CDC::GetSafeHdc() const { return this ? m_hDC : nullptr; }

CDC* CDC::FromHandle(HDC h) {
    if (!h) return nullptr;
    auto it = ThreadGdi().dc.find(h);
    if (it != ThreadGdi().dc.end()) return it->second;
    CDC* p = new CDC;
    // Both handles start out the same; AfxDeleteTempGdi clears both before deleting the wrapper.
    p->m_hDC = p->m_hAttribDC = h;
    ThreadGdi().dc[h] = p;
    return p;
}

BOOL CDC::Attach(HDC h) {
    if (!h) return FALSE;
    m_hDC = m_hAttribDC = h;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns a wrapper for the object that was selected before, so the caller can select it back. It
// comes from FromHandle and lasts only until AfxDeleteTempGdi. Null is returned, with nothing
// selected, when p is null or empty.
CGdiObject* CDC::SelectGdiObject(CGdiObject* p) {
    if (!p || !p->m_hObject) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, p->m_hObject));
}

// Drawing zero characters with ETO_OPAQUE fills the rectangle with the background colour, so no
// brush has to be created. The previous background colour is then restored.
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
    COLORREF old = ::SetBkColor(m_hDC, c);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

// The negative extents reach back from the far edges. For a 10 by 5 box at 0,0 the right edge is
// column 9 and the bottom edge is row 4. The first two strips stop one pixel short, so the top
// right and bottom left corners take the bottomRight colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

// src must not be null; its handle is read without a check.
BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
    return ::AlphaBlend(m_hDC, x, y, w, h, src->m_hDC, xs, ys, ws, hs, bf);
}
BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clr) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src->m_hDC, xs, ys, ws, hs, clr);
}

// If BeginPaint fails, the throw leaves m_hDC null, so the CDC destructor that still runs deletes
// nothing.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(AfxHwnd(pWnd)) {
    if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the DC back, so it is dropped here to keep the CDC destructor
    // from calling DeleteDC on it.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(AfxHwnd(pWnd)) {
    if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}
// Detach hands over the DC for release and leaves m_hDC null for the base destructor in one step.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(AfxHwnd(pWnd)) {
    // Covers the whole window, including its frame and caption, where CClientDC covers the client
    // area.
    if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }
HMENU CMenu::GetSafeHmenu() const { return this ? m_hMenu : nullptr; }

CMenu* CMenu::FromHandlePermanent(HMENU h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> g(g_menuLock);
    auto it = MenuMap().find(h);
    return it == MenuMap().end() ? nullptr : it->second;
}

// An attached CMenu takes precedence, so its owner's object is returned and not a stand-alone
// wrapper. Only an unknown handle gets a temporary wrapper, which is not entered in MenuMap.
CMenu* CMenu::FromHandle(HMENU h) {
    if (!h) return nullptr;
    if (CMenu* p = FromHandlePermanent(h)) return p;
    auto it = ThreadGdi().menu.find(h);
    if (it != ThreadGdi().menu.end()) return it->second;
    CMenu* p = new CMenu;
    p->m_hMenu = h;
    ThreadGdi().menu[h] = p;
    return p;
}

BOOL CMenu::Attach(HMENU h) {
    if (!h) return FALSE;
    // Must come before the lock is taken: DestroyMenu calls Detach, which locks g_menuLock itself
    // and would deadlock.
    if (m_hMenu && m_hMenu != h) DestroyMenu();
    std::lock_guard<std::mutex> g(g_menuLock);
    MenuMap()[h] = this;
    m_hMenu = h;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (h) {
        std::lock_guard<std::mutex> g(g_menuLock);
        auto it = MenuMap().find(h);
        // Erased only if the entry is this object. A temporary wrapper for the same handle must
        // not unregister the CMenu that is attached to it.
        if (it != MenuMap().end() && it->second == this) MenuMap().erase(it);
    }
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // The map entry is removed before the system destroys the menu, so a reused handle value
    // cannot find the old CMenu.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
    return Attach(::LoadMenuA(ResourceFor(lpszResourceName, (LPCSTR)RT_MENU), lpszResourceName));
}

// nFlags decides whether nID is a command ID or a position. The first call only measures the text;
// the second passes n + 1 to make room for the terminator.
int CMenu::GetMenuString(UINT nID, CString& s, UINT nFlags) const {
    int n = ::GetMenuStringA(m_hMenu, nID, nullptr, 0, nFlags);
    if (n <= 0) {
        s.Empty();
        return 0;
    }
    ::GetMenuStringA(m_hMenu, nID, s.GetBuffer(n), n + 1, nFlags);
    s.ReleaseBuffer();
    return s.GetLength();
}

// Offers the menu to AfxAskModalAnswerer first and shows it on screen only if that declines. In
// both cases TPM_RETURNCMD makes the result the chosen command instead of a success flag.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    CString items;
    int n = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < n; ++i) {
        CString t;
        GetMenuString((UINT)i, t, MF_BYPOSITION);
        // Labels are joined by position, and a separator adds an empty one: Open, a separator and
        // Exit become "Open||Exit".
        if (i) items += '|';
        items += t;
    }
    AFX_MODAL_REQUEST req = {AFX_MODAL_MENU, "", items, nFlags, pWnd, m_hMenu};
    INT_PTR answer = 0;
    if (AfxAskModalAnswerer(req, &answer)) {
        if (nFlags & TPM_RETURNCMD) return (BOOL)answer;
        // Posts the command as a real menu choice would; an answer of 0 means nothing was chosen,
        // so nothing is sent.
        if (answer && pWnd) ::PostMessageA(pWnd->m_hWnd, WM_COMMAND, (WPARAM)answer, 0);
        return TRUE;
    }
    // The earlier value is saved and restored, so a popup opened while another is showing does not
    // lose the outer one for AfxGetTrackingMenu.
    HMENU prev = ThreadGdi().hTrackingMenu;
    ThreadGdi().hTrackingMenu = m_hMenu;
    BOOL r = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxHwnd(pWnd), lpRect);
    ThreadGdi().hTrackingMenu = prev;
    return r;
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }
HIMAGELIST CImageList::GetSafeHandle() const { return this ? m_hImageList : nullptr; }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
// cx is the width of one image; the control library derives the image count from the bitmap's
// width. Pixels of colour crMask become transparent.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    LPCSTR name = MAKEINTRESOURCEA(nBitmapID);
    return Attach(ImageList_LoadImageA(ResourceFor(name, (LPCSTR)RT_BITMAP), name, cx, nGrow, crMask, IMAGE_BITMAP,
                                       LR_CREATEDIBSECTION));
}
BOOL CImageList::Attach(HIMAGELIST h) {
    if (!h) return FALSE;
    // The old list is destroyed only when a different one arrives; attaching the same handle again
    // keeps it alive.
    if (m_hImageList && m_hImageList != h) DeleteImageList();
    m_hImageList = h;
    return TRUE;
}
HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    return ImageList_Destroy(Detach());
}

// ---------------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CLinkCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

// Owner-drawn controls: the map's reflection entries first, then the class's DrawItem/MeasureItem.
#define KR_OWNERDRAW_CHILD_NOTIFY(cls)                                                             \
    BOOL cls::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {         \
        if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;                     \
        if (message == WM_DRAWITEM) {                                                               \
            DrawItem((LPDRAWITEMSTRUCT)lParam);                                                     \
            if (pResult) *pResult = TRUE;                                                           \
            return TRUE;                                                                            \
        }                                                                                           \
        if (message == WM_MEASUREITEM) {                                                            \
            MeasureItem((LPMEASUREITEMSTRUCT)lParam);                                               \
            if (pResult) *pResult = TRUE;                                                           \
            return TRUE;                                                                            \
        }                                                                                           \
        return FALSE;                                                                               \
    }
KR_OWNERDRAW_CHILD_NOTIFY(CStatic)
KR_OWNERDRAW_CHILD_NOTIFY(CButton)
KR_OWNERDRAW_CHILD_NOTIFY(CListBox)
KR_OWNERDRAW_CHILD_NOTIFY(CComboBox)
KR_OWNERDRAW_CHILD_NOTIFY(CHeaderCtrl)
KR_OWNERDRAW_CHILD_NOTIFY(CListCtrl)

void CListBox::GetText(int i, CString& s) const {
    int n = GetTextLen(i);
    // A negative length means the index is not valid, and s is emptied so that no old text
    // remains.
    if (n < 0) {
        s.Empty();
        return;
    }
    ::SendMessageA(m_hWnd, LB_GETTEXT, i, (LPARAM)s.GetBuffer(n));
    s.ReleaseBuffer(n);
}

void CComboBox::GetLBText(int i, CString& s) const {
    // Works as CListBox::GetText does, with the length queried first to size the buffer.
    int n = GetLBTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    ::SendMessageA(m_hWnd, CB_GETLBTEXT, i, (LPARAM)s.GetBuffer(n));
    s.ReleaseBuffer(n);
}

int CListCtrl::InsertColumn(int i, LPCSTR heading, int fmt, int width, int sub) {
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = fmt;
    c.pszText = const_cast<LPSTR>(heading);
    // A width or sub of -1 leaves its mask bit unset, so the control ignores that field and uses
    // its own default.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (sub != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = sub;
    }
    return (int)SendMessage(LVM_INSERTCOLUMNA, i, (LPARAM)&c);
}

int CListCtrl::InsertItem(int i, LPCSTR text, int image) {
    LVITEMA it = {};
    // A negative image leaves LVIF_IMAGE out, so the iImage value set below is ignored.
    it.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    it.iItem = i;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int i, int sub, LPCSTR text) {
    LVITEMA it = {};
    it.iSubItem = sub;
    it.pszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(LVM_SETITEMTEXTA, i, (LPARAM)&it);
}

// The message does not report truncation, so the buffer grows fourfold until the text clearly
// fits. A 300 character text fills 255 of the first 256, is fetched again with 1024, and then
// returns 300. Growth stops after the first capacity above 1 << 20.
CString CListCtrl::GetItemText(int i, int sub) const {
    CString s;
    for (int cap = 256;; cap *= 4) {
        LVITEMA it = {};
        it.iSubItem = sub;
        it.cchTextMax = cap;
        it.pszText = s.GetBuffer(cap);
        int n = (int)::SendMessageA(m_hWnd, LVM_GETITEMTEXTA, i, (LPARAM)&it);
        if (n < cap - 1 || cap > (1 << 20)) {
            s.ReleaseBuffer(n);
            break;
        }
    }
    return s;
}

BOOL CListCtrl::SetItemData(int i, DWORD_PTR d) {
    LVITEMA it = {};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    it.lParam = (LPARAM)d;
    return (BOOL)SendMessage(LVM_SETITEMA, 0, (LPARAM)&it);
}

// The structure starts zeroed, so a failed query returns 0, the same as an item whose data is 0.
DWORD_PTR CListCtrl::GetItemData(int i) const {
    LVITEMA it = {};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    ::SendMessageA(m_hWnd, LVM_GETITEMA, 0, (LPARAM)&it);
    return (DWORD_PTR)it.lParam;
}

// Only bits set in mask change: a state of 0 with LVIS_SELECTED as the mask deselects the item.
BOOL CListCtrl::SetItemState(int i, UINT state, UINT mask) {
    LVITEMA it = {};
    it.state = state;
    it.stateMask = mask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, i, (LPARAM)&it);
}

HIMAGELIST CListCtrl::SetImageList(CImageList* p, int type) {
    // A null p removes the control's image list of that type; the result is the previous list's
    // raw handle.
    return (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, type, (LPARAM)(p ? p->m_hImageList : nullptr));
}

LONG CTabCtrl::InsertItem(int i, LPCSTR text) {
    TCITEMA it = {};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>(text);
    return (LONG)SendMessage(TCM_INSERTITEMA, i, (LPARAM)&it);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, AfxHwnd(pParentWnd), nullptr);
}

// With lpRect the tool is an area inside pWnd, identified by nIDTool. Without it the tool is the
// whole window and nIDTool is ignored. TTF_SUBCLASS lets the tooltip watch the mouse messages
// itself, so the caller need not relay them.
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRect, UINT_PTR nIDTool) {
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = AfxHwnd(pWnd);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    if (lpRect) {
        ti.uId = nIDTool;
        ti.rect = *lpRect;
        ti.uFlags = TTF_SUBCLASS;
    } else {
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        // The tool's own handle is stored as its ID before hwnd is replaced by the parent on the
        // next line; a window without a parent keeps itself in both fields.
        ti.uId = (UINT_PTR)ti.hwnd;
        ti.hwnd = ::GetParent(ti.hwnd) ? ::GetParent(ti.hwnd) : ti.hwnd;
    }
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}
