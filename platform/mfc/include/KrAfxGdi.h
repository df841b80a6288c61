// KrAfxGdi.h - points, sizes, rectangles, GDI objects, device contexts, menus and image lists.
#pragma once
#include "KrAfxCore.h"

#include <commctrl.h>

// Thin C++ types over the Win32 geometry structures and GDI, menu and image list handles. The
// geometry types derive from the system structures, own nothing and can go straight into an API
// call. Each handle class keeps one raw handle in a public member: its creation methods pass a new
// handle to Attach, and its inline methods pass the stored one to the API and return the API's
// answer. Pens, brushes, fonts and bitmaps are selected into a CDC, which does the drawing. The
// classes for GDI objects, menus and image lists cannot be copied, so a handle does not gain a
// second owner by accident.
class CPoint;
class CRect;

// Adds no data and no virtual function to SIZE, so the two have the same layout and convert
// freely. Keep it so: code that passes a CSize where the API wants a SIZE depends on it.
class CSize : public tagSIZE {
public:
    CSize() { cx = cy = 0; }
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    // The low word is cx and the high word cy. The casts to short keep the sign: 0xFFFE0003 gives
    // cx 3 and cy -2, not 65534.
    CSize(DWORD dw) { cx = (short)LOWORD(dw); cy = (short)HIWORD(dw); }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) { cx += s.cx; cy += s.cy; return *this; }
    CSize& operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// Laid out exactly as POINT. CRect::TopLeft and BottomRight rely on that when they view two fields
// of a RECT as a CPoint, so no member or virtual function may be added here.
class CPoint : public tagPOINT {
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy) { x = ix; y = iy; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    CPoint(SIZE s) { x = s.cx; y = s.cy; }
    // From a message's lParam: signed 16-bit x and y.
    CPoint(LPARAM lp) { x = (short)LOWORD(lp); y = (short)HIWORD(lp); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { x += p.x; y += p.y; }
    void SetPoint(int ix, int iy) { x = ix; y = iy; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
    CPoint& operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
    CPoint& operator+=(POINT p) { x += p.x; y += p.y; return *this; }
    CPoint& operator-=(POINT p) { x -= p.x; y -= p.y; return *this; }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance, hence a CSize: (10, 20) - (4, 5) gives cx 6 and
    // cy 15. Adding that size to the second point gives the first one again.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

// The right and bottom edges lie just outside the area: left 10 and right 30 cover the columns 10
// to 29, a width of 20. No constructor or setter puts the edges in order, so Width and Height can
// be negative until NormalizeRect is called.
class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    // Copies the rectangle at once and keeps no pointer. p must not be null, as it is read without
    // a check; the same holds for CopyRect and EqualRect.
    CRect(const RECT* p) { *this = CRect(*p); }
    CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // A live view of left and top, not a copy: it relies on these two fields lying side by side as
    // x and y do in a POINT. Writing through it moves only those edges, so the size changes too.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    // A reversed rectangle counts as empty as well, even if it would have an area once normalized.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // The left and top edges count as inside, the right and bottom ones do not, so a point on the
    // border shared by two adjoining rectangles belongs to just one of them. A reversed rectangle
    // contains no point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT p) { *this = CRect(*p); }
    BOOL EqualRect(LPCRECT p) const { return left == p->left && top == p->top && right == p->right && bottom == p->bottom; }
    // Both sides move, so the width grows by twice x: (10, 10, 20, 20) inflated by 2 and 3 becomes
    // (8, 7, 22, 23). Negative values shrink it and, if large enough, push the edges past each
    // other.
    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // The fields of p are read as four margins, one for each side, not as a place on the screen.
    void InflateRect(LPCRECT p) { InflateRect(p->left, p->top, p->right, p->bottom); }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void DeflateRect(LPCRECT p) { DeflateRect(p->left, p->top, p->right, p->bottom); }
    void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // The right edge has to be set first, while Width() still sees the old left edge. With left 10
    // and right 30, MoveToX(50) sets right to 20 + 50 = 70 and then left to 50; in the other order
    // the width would be lost. MoveToY works the same way.
    void MoveToX(int x) { right = Width() + x; left = x; }
    void MoveToY(int y) { bottom = Height() + y; top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    // Needed for a rectangle dragged up or to the left, for example: until the edges are in order,
    // PtInRect finds nothing and the system's rectangle functions take it as empty.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The result goes into this object and the answer tells whether it has any area. Without an
    // overlap all four edges become 0. The operators & and &= follow the same rule.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    // Gives the smallest rectangle around both. An empty source is ignored, so a union can be
    // built up from a default CRect without the origin being pulled in.
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    // Cuts b away only where it spans a fully in one direction, since the rest must still be a
    // rectangle. From (0, 0, 10, 10), b = (6, 0, 20, 10) leaves (0, 0, 6, 10), while b = (6, 5,
    // 20, 20) covers just a corner and leaves a whole.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }
    bool operator==(const RECT& r) const { return EqualRect(&r) != 0; }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator+=(POINT p) { OffsetRect(p); return *this; }
    CRect& operator-=(POINT p) { OffsetRect(-p.x, -p.y); return *this; }
    CRect& operator&=(const RECT& r) { ::IntersectRect(this, this, &r); return *this; }
    CRect& operator|=(const RECT& r) { ::UnionRect(this, this, &r); return *this; }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& o) const { CRect r; ::IntersectRect(&r, this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; ::UnionRect(&r, this, &o); return r; }
};

// ---------------------------------------------------------------------------------------------
// GDI objects. FromHandle gives a temporary wrapper (deleted when the thread's message loop is
// idle); an object deletes its handle when destroyed unless it was Detach()ed.
// ---------------------------------------------------------------------------------------------
class KRAFX_API CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override;
    // Null while the wrapper holds nothing. The derived classes add no handle of their own: their
    // conversion operators cast this one to their type.
    HGDIOBJ m_hObject;
    operator HGDIOBJ() const { return m_hObject; }
    // Null-safe on a null object (compiled out of line for that reason).
    HGDIOBJ GetSafeHandle() const;
    static CGdiObject* FromHandle(HGDIOBJ h);
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Returns the number of bytes stored, 0 on failure. What is stored depends on the kind of
    // object, so lpObject must point to the matching structure (LOGFONTA for a font, BITMAP for a
    // bitmap).
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
    // The index must name an object of the wrapper's own kind, such as a stock font for a CFont;
    // nothing here checks it. Stock objects belong to the system, and deleting one does no harm.
    BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
    // A copy would hold the same handle, and both destructors would then delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

// The handle of a possibly null GDI object, for inline code.
inline HGDIOBJ AfxGdiHandle(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

class KRAFX_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() {}
    // A constructor cannot return the result of CreatePen. Where a failure matters, use the
    // default constructor and call CreatePen, or look at m_hObject afterwards.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(LPLOGPEN p) { return Attach(::CreatePenIndirect(p)); }
    // The cast is not checked at run time, so h must really be a pen. The same goes for the
    // FromHandle of the other GDI classes. As the wrapper may be temporary, do not keep the
    // pointer beyond the current message.
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
    operator HPEN() const { return (HPEN)m_hObject; }
};

class KRAFX_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() {}
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    // The brush comes from the system's own shared set, so unlike CreateSolidBrush this makes no
    // new GDI object.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class KRAFX_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
    // A positive nHeight is the height of the text cell, a negative one that of the characters
    // themselves, so -12 gives larger letters than 12. The system picks the nearest font it has,
    // so success does not prove that the named face was found.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                    lpszFacename));
    }
    // nPointSize in tenths of a point, for the screen (or pDC).
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, class CDC* pDC = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTA* lf, class CDC* pDC = nullptr);
    int GetLogFont(LOGFONTA* lf) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), lf); }
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
    operator HFONT() const { return (HFONT)m_hObject; }
};

class KRAFX_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    // From the current resource handle (then the program).
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    // The null instance makes the system look among its own predefined bitmaps instead of the
    // program's resources.
    BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap))); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap); }
    // Not the size in pixels: this is the size in tenths of a millimetre that someone stored with
    // the bitmap earlier, and 0 by 0 if nobody did. For the pixels use GetBitmap.
    CSize GetBitmapDimension() const { SIZE s = {0, 0}; ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s); return s; }
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class KRAFX_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
        return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
    }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreatePolygonRgn(const POINT* pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
    // Writes into the region this object already holds and creates none, so call one of the Create
    // methods first, even if only with an empty rectangle. b may be null for RGN_COPY, which reads
    // only a. The result tells the kind of region, ERROR on failure.
    int CombineRgn(const CRgn* a, const CRgn* b, int nMode) {
        return ::CombineRgn((HRGN)m_hObject, (HRGN)AfxGdiHandle(a), (HRGN)AfxGdiHandle(b), nMode);
    }
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox((HRGN)m_hObject, r); }
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
    operator HRGN() const { return (HRGN)m_hObject; }
};

class KRAFX_API CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    operator HPALETTE() const { return (HPALETTE)m_hObject; }
};

// ---------------------------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------------------------
class KRAFX_API CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}
    ~CDC() override;
    // The inline methods below both draw and query (text sizes, device capabilities, colours)
    // through this handle.
    HDC m_hDC;
    HDC m_hAttribDC;
    BOOL m_bPrinting;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;  // null-safe
    static CDC* FromHandle(HDC h);
    BOOL Attach(HDC h);
    HDC Detach();
    // A null pDC gives a memory context that matches the screen. A new memory context holds a
    // monochrome bitmap of one pixel, so select a bitmap of the wanted size before drawing.
    BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
        return Attach(::CreateDCA(driver, device, output, (const DEVMODEA*)init));
    }
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_bPrinting; }
    CWnd* GetWindow() const;

    // GDI swaps an object for one of the same kind, which is why the result for a pen can be cast
    // to a pen, and likewise in the overloads below. Select the previous object again before the
    // new one is destroyed: GDI does not properly delete an object that is still selected.
    CPen* SelectObject(CPen* p) { return (CPen*)SelectGdiObject(p); }
    CBrush* SelectObject(CBrush* p) { return (CBrush*)SelectGdiObject(p); }
    CFont* SelectObject(CFont* p) { return (CFont*)SelectGdiObject(p); }
    CBitmap* SelectObject(CBitmap* p) { return (CBitmap*)SelectGdiObject(p); }
    // For a region the API answers with a code for its complexity, not with the previous object,
    // hence the int. The context takes a copy, so the region may be deleted afterwards.
    int SelectObject(CRgn* p) { return (int)(INT_PTR)::SelectObject(m_hDC, AfxGdiHandle(p)); }
    CGdiObject* SelectObject(CGdiObject* p) { return SelectGdiObject(p); }
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    CGdiObject* SelectStockObject(int nIndex) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex))); }
    // Returns the number of the saved state for RestoreDC, 0 on failure. RestoreDC(-1) goes back
    // to the latest one, and restoring an older state drops those saved after it.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
    CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
    CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
    int GetDeviceCaps(int n) const { return ::GetDeviceCaps(m_hDC, n); }

    int SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT f) { return ::SetTextAlign(m_hDC, f); }
    // n counts bytes, not characters, or is -1 for text that ends with a zero. With DT_CALCRECT
    // nothing is drawn and r is changed to the size needed, so r cannot be const.
    int DrawText(LPCSTR s, int n, LPRECT r, UINT fmt) { return ::DrawTextA(m_hDC, s, n, r, fmt); }
    int DrawText(const CString& s, LPRECT r, UINT fmt) { return ::DrawTextA(m_hDC, s, s.GetLength(), r, fmt); }
    BOOL TextOut(int x, int y, LPCSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
    BOOL TextOut(int x, int y, const CString& s) { return ::TextOutA(m_hDC, x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT r, LPCSTR s, UINT n, const int* dx) {
        return ::ExtTextOutA(m_hDC, x, y, opt, r, s, n, dx);
    }
    // n counts bytes, so a Chinese character in GBK text counts as two. The size stays 0 by 0 if
    // the call fails.
    CSize GetTextExtent(LPCSTR s, int n) const { SIZE sz = {0, 0}; ::GetTextExtentPoint32A(m_hDC, s, n, &sz); return sz; }
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s); }
    BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hDC, tm); }

    void FillSolidRect(LPCRECT r, COLORREF c);
    // Turns a width and height into edges: x 10, y 20, cx 30, cy 5 fill the rectangle (10, 20, 40,
    // 25).
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { RECT r = {x, y, x + cx, y + cy}; FillSolidRect(&r, c); }
    void FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, (HBRUSH)AfxGdiHandle(b)); }
    void FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, (HBRUSH)AfxGdiHandle(b)); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // With BF_ADJUST in flags, r is shrunk to the area inside the edge, ready for drawing the
    // content.
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
    // Drawn by inverting pixels, so a second call with the same rectangle removes it. Keep such
    // calls paired.
    BOOL DrawFocusRect(LPCRECT r) { return ::DrawFocusRect(m_hDC, r); }
    BOOL DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
    BOOL DrawIcon(POINT p, HICON h) { return ::DrawIcon(m_hDC, p.x, p.y, h); }
    // The image type is added here, so nFlags should carry only the state (DSS_DISABLED and the
    // like).
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr) {
        return ::DrawStateA(m_hDC, hBrush, nullptr, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_BITMAP);
    }
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr) {
        return ::DrawStateA(m_hDC, hBrush, nullptr, (LPARAM)hIcon, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
    }
    // bPrefix makes "&" underline the next letter; a nTextLen of 0 lets the system measure
    // zero-terminated text. Put no DST_ type in nFlags: DST_TEXT (1) joined with DST_PREFIXTEXT
    // (2) gives 3, which is DST_ICON, and the text pointer would be taken for an icon.
    BOOL DrawState(CPoint pt, CSize size, LPCSTR text, UINT nFlags, BOOL bPrefix = TRUE, int nTextLen = 0,
                   HBRUSH hBrush = nullptr) {
        return ::DrawStateA(m_hDC, hBrush, nullptr, (LPARAM)text, (WPARAM)nTextLen, pt.x, pt.y, size.cx, size.cy,
                            nFlags | (bPrefix ? DST_PREFIXTEXT : DST_TEXT));
    }
    // Outlines with the selected pen and fills with the selected brush, as the other closed shapes
    // do. For an outline alone, select the stock NULL_BRUSH first.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Polygon(const POINT* pts, int n) { return ::Polygon(m_hDC, pts, n); }
    BOOL Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
    // Returns the position before the move, so the caller can go back to it.
    CPoint MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // The end point itself is not drawn but becomes the current position: from (0, 0), LineTo(5,
    // 0) with a pen one pixel wide colours the columns 0 to 4. Connected lines therefore do not
    // draw their joints twice.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    // Until EndPath, the drawing calls are recorded instead of shown. FillPath and StrokePath each
    // use the path up, so calling one after the other needs the path recorded again.
    BOOL BeginPath() { return ::BeginPath(m_hDC); }
    BOOL EndPath() { return ::EndPath(m_hDC); }
    BOOL FillPath() { return ::FillPath(m_hDC); }
    BOOL StrokePath() { return ::StrokePath(m_hDC); }
    // src may be null for operations that read no source, such as BLACKNESS or PATCOPY. StretchBlt
    // reads src without a check and needs a real one.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src->m_hDC, xs, ys, ws, hs, rop);
    }
    int SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf);
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clrTransparent);
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    // Null removes the clipping region. Otherwise the context takes a copy, in device units, and p
    // may be deleted at once.
    int SelectClipRgn(CRgn* p) { return ::SelectClipRgn(m_hDC, p ? (HRGN)p->m_hObject : nullptr); }
    // Can only narrow the present clipping area, never widen it. To draw outside it again, put
    // SaveDC before and RestoreDC after.
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    void LPtoDP(LPPOINT p, int n = 1) const { ::LPtoDP(m_hDC, p, n); }
    // A RECT is converted as an array of two points, (left, top) and (right, bottom), hence the
    // count of 2.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, (LPPOINT)r, 2); }
    void DPtoLP(LPPOINT p, int n = 1) const { ::DPtoLP(m_hDC, p, n); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, (LPPOINT)r, 2); }
    int SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Returns the previous extent. The extents count only in the mapping modes MM_ISOTROPIC and
    // MM_ANISOTROPIC, so call SetMapMode first.
    CSize SetWindowExt(int x, int y) { SIZE s = {0, 0}; ::SetWindowExtEx(m_hDC, x, y, &s); return s; }
    CSize GetWindowExt() const { SIZE s = {0, 0}; ::GetWindowExtEx(m_hDC, &s); return s; }
    CSize SetViewportExt(int x, int y) { SIZE s = {0, 0}; ::SetViewportExtEx(m_hDC, x, y, &s); return s; }
    CSize GetViewportExt() const { SIZE s = {0, 0}; ::GetViewportExtEx(m_hDC, &s); return s; }
    CPoint SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint GetWindowOrg() const { POINT p = {0, 0}; ::GetWindowOrgEx(m_hDC, &p); return p; }
    // Moves the logical origin to this device point: with the default mapping and an origin of
    // (10, 20), a drawing at (1, 1) lands on (11, 21). Keep the returned point to put the old
    // origin back.
    CPoint SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint GetViewportOrg() const { POINT p = {0, 0}; ::GetViewportOrgEx(m_hDC, &p); return p; }

private:
    CGdiObject* SelectGdiObject(CGdiObject* p);
};

class KRAFX_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Win32 ends a paint with the same structure that began it, so it lives as long as the object.
    PAINTSTRUCT m_ps;
    HWND m_hWnd;
};

class KRAFX_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;
    // Win32 gives back a window's context by window and handle together, so the window is kept
    // beside m_hDC.
    HWND m_hWnd;
};

class KRAFX_API CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;
    HWND m_hWnd;
};

// ---------------------------------------------------------------------------------------------
// Menus. A CMenu attached to a menu is found again by FromHandlePermanent; owner-drawn items
// reach its MeasureItem/DrawItem through the owner window.
// ---------------------------------------------------------------------------------------------
class KRAFX_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() override;
    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;  // null-safe
    static CMenu* FromHandle(HMENU h);
    static CMenu* FromHandlePermanent(HMENU h);
    BOOL Attach(HMENU h);
    HMENU Detach();
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    // From the current resource handle (then the program).
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCSTR lpszResourceName);
    BOOL DestroyMenu();
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    // The API answers -1 for an invalid menu, which becomes 4294967295 here. Make sure that a menu
    // is attached before using this as the limit of a loop.
    UINT GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
    // Gives 0xFFFFFFFF for an item that opens a submenu, as such an item has no command id.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    // nFlags decides whether nID is a command id (MF_BYCOMMAND) or a position from 0
    // (MF_BYPOSITION). The answer is 0xFFFFFFFF if there is no such item; for a submenu the low
    // byte holds the flags and the next byte its number of items.
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nID, CString& s, UINT nFlags) const;
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr) {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    // With MF_BITMAP the API reads the text argument as a bitmap handle, hence the cast. The menu
    // does not take the bitmap over, so it must live as long as the item shows it.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
        return ::AppendMenuA(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, (LPCSTR)AfxGdiHandle(pBmp));
    }
    BOOL InsertMenu(UINT nPos, UINT nFlags, UINT_PTR nID = 0, LPCSTR lpsz = nullptr) {
        return ::InsertMenuA(m_hMenu, nPos, nFlags, nID, lpsz);
    }
    // Replaces the whole item, so pass the flags, id and text that should stay as well as those
    // that change.
    BOOL ModifyMenu(UINT nPos, UINT nFlags, UINT_PTR nID = 0, LPCSTR lpsz = nullptr) {
        return ::ModifyMenuA(m_hMenu, nPos, nFlags, nID, lpsz);
    }
    // Takes a submenu off without destroying it, so it can be used again. DeleteMenu destroys the
    // submenu too, and its handle is then invalid.
    BOOL RemoveMenu(UINT nPos, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPos, nFlags); }
    BOOL DeleteMenu(UINT nPos, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPos, nFlags); }
    UINT CheckMenuItem(UINT nID, UINT nCheck) { return (UINT)::CheckMenuItem(m_hMenu, nID, nCheck); }
    UINT EnableMenuItem(UINT nID, UINT nEnable) { return (UINT)::EnableMenuItem(m_hMenu, nID, nEnable); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
        return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
    }
    // The menu only refers to these bitmaps and does not free them, so they must outlive their use
    // in it. A null one shows no picture in that state.
    BOOL SetMenuItemBitmaps(UINT nPos, UINT nFlags, const CBitmap* pUnchecked, const CBitmap* pChecked) {
        return ::SetMenuItemBitmaps(m_hMenu, nPos, nFlags, (HBITMAP)AfxGdiHandle(pUnchecked),
                                    (HBITMAP)AfxGdiHandle(pChecked));
    }
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
    // Goes through the modal answerer first (see AfxSetModalAnswerer). With TPM_RETURNCMD the
    // chosen id is returned; otherwise it is sent to pWnd as WM_COMMAND.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
};

// ---------------------------------------------------------------------------------------------
class KRAFX_API CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() : m_hImageList(nullptr) {}
    ~CImageList() override;
    HIMAGELIST m_hImageList;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const;  // null-safe
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // A wide bitmap adds several images: 64 pixels in a list of 16 pixel images add four. Returns
    // the index of the first, or -1 on failure. The list copies the pixels, so the bitmap may be
    // deleted afterwards.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask) {
        return ImageList_Add(m_hImageList, (HBITMAP)AfxGdiHandle(pbmImage), pbmMask ? (HBITMAP)AfxGdiHandle(pbmMask) : nullptr);
    }
    // Pixels of the colour crMask become transparent. The call may alter pbmImage itself, so load
    // the bitmap again if it is needed unchanged.
    int Add(CBitmap* pbmImage, COLORREF crMask) {
        return ImageList_AddMasked(m_hImageList, (HBITMAP)AfxGdiHandle(pbmImage), crMask);
    }
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    // The images after i move down by one, so indexes kept elsewhere go stale. An i of -1 removes
    // them all.
    BOOL Remove(int i) { return ImageList_Remove(m_hImageList, i); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
        return ImageList_Draw(m_hImageList, nImage, (pDC ? pDC->m_hDC : nullptr), pt.x, pt.y, nStyle);
    }
    // A sz of 0 by 0 draws the image at its full size.
    BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
        return ImageList_DrawEx(m_hImageList, nImage, (pDC ? pDC->m_hDC : nullptr), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
    }
    // Makes a new icon, which the caller must free with DestroyIcon.
    HICON ExtractIcon(int i) { return ImageList_GetIcon(m_hImageList, i, ILD_NORMAL); }
    // With CLR_NONE images are drawn transparently through their mask; any other colour fills the
    // masked part.
    COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
    // The bitmap handles in the result still belong to the list and must not be deleted.
    BOOL GetImageInfo(int i, IMAGEINFO* p) const { return ImageList_GetImageInfo(m_hImageList, i, p); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
};
