// GDI+ helpers: counted start-up, images that own their pixels, strip frames, anti-aliased shapes
// and text.
#include "KrGdiPlus.h"

#include <string.h>

using namespace Gdiplus;

namespace {
// Counts GDI+ starts under one lock and, while GDI+ runs, loads bitmaps and draws with it. The
// file, memory and resource loaders all end in OwnCopy, so their callers receive a bitmap they
// must delete and that depends on no file or stream. The line, rounded-rectangle and text
// functions change one rendering setting of the caller's Graphics and put it back afterwards. A
// successful KrGdipStartup has to come before any GDI+ object is made and is paired with one
// KrGdipShutdown.
CRITICAL_SECTION* StartLock() {
    static CRITICAL_SECTION cs;
    static bool made = [] {
        InitializeCriticalSection(&cs);
        return true;
    }();
    (void)made;
    return &cs;
}
int g_starts = 0;
ULONG_PTR g_token = 0;

// A copy in a 32-bit ARGB bitmap of our own, so nothing refers to the file or the stream.
Bitmap* OwnCopy(Bitmap* src) {
    // GDI+ constructors report failure only through GetLastStatus, so an unreadable image arrives
    // here as a non-null Bitmap with a bad status.
    if (!src || src->GetLastStatus() != Ok || src->GetWidth() == 0 || src->GetHeight() == 0) return nullptr;
    int w = (int)src->GetWidth(), h = (int)src->GetHeight();
    Bitmap* copy = new Bitmap(w, h, PixelFormat32bppARGB);
    if (copy->GetLastStatus() != Ok) {
        delete copy;
        return nullptr;
    }
    Rect all(0, 0, w, h);
    BitmapData in = {}, out = {};
    bool done = false;
    if (src->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &in) == Ok) {
        if (copy->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &out) == Ok) {
            // The rows are copied one at a time because the two strides may differ; a bitmap 10
            // pixels wide takes 40 bytes from each row, whatever padding follows.
            for (int y = 0; y < h; ++y)
                memcpy((BYTE*)out.Scan0 + (size_t)y * out.Stride, (const BYTE*)in.Scan0 + (size_t)y * in.Stride,
                       (size_t)w * 4);
            copy->UnlockBits(&out);
            done = true;
        }
        // The source is unlocked even when the copy could not be locked.
        src->UnlockBits(&in);
    }
    if (!done) {
        delete copy;
        return nullptr;
    }
    return copy;
}
}  // namespace

BOOL KrGdipStartup() {
    EnterCriticalSection(StartLock());
    BOOL ok = TRUE;
    if (g_starts == 0) {
        GdiplusStartupInput in;
        ok = GdiplusStartup(&g_token, &in, nullptr) == Ok;
    }
    // Only a successful start is counted, so after a failure the count stays 0 and the next call
    // tries again.
    if (ok) ++g_starts;
    LeaveCriticalSection(StartLock());
    return ok;
}

void KrGdipShutdown() {
    EnterCriticalSection(StartLock());
    // With two starts, the first shutdown leaves the count at 1 and GDI+ running; a shutdown at 0
    // does nothing.
    if (g_starts > 0 && --g_starts == 0) {
        // This takes the cache's lock inside the start lock. Code running under the cache's lock
        // must therefore not call the start functions, or two threads could block each other.
        KrImageCacheClear();  // the cached images must go while GDI+ still runs
        GdiplusShutdown(g_token);
        g_token = 0;
    }
    LeaveCriticalSection(StartLock());
}

BOOL KrGdipIsStarted() {
    EnterCriticalSection(StartLock());
    BOOL on = g_starts > 0;
    LeaveCriticalSection(StartLock());
    return on;
}

KrWideText::KrWideText(LPCSTR gbk, int len) {
    if (!gbk) gbk = "";
    if (len < 0) len = (int)strlen(gbk);
    // MultiByteToWideChar treats a zero length as an error, so empty text skips it. With an
    // explicit length it adds no terminator either.
    int n = len ? MultiByteToWideChar(CP_ACP, 0, gbk, len, nullptr, 0) : 0;
    // One zeroed element more than the text needs supplies the terminator, and leaves a valid
    // empty string when the conversion fails.
    m_text.assign((size_t)n + 1, 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, gbk, len, m_text.data(), n);
}

Bitmap* KrLoadImageFile(LPCSTR lpszPath) {
    if (!lpszPath || !*lpszPath) return nullptr;
    KrWideText path(lpszPath);
    // A GDI+ bitmap made from a path keeps the file locked while it lives; this one ends on
    // return, and only the copy goes out.
    Bitmap file(path.c_str());
    return OwnCopy(&file);
}

Bitmap* KrLoadImageBytes(const void* data, size_t size) {
    if (!data || size == 0 || size > 0x7fffffff) return nullptr;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!mem) return nullptr;
    void* p = GlobalLock(mem);
    memcpy(p, data, size);
    GlobalUnlock(mem);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, so GlobalFree is right only when no stream was made.
    if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {  // the stream frees the block
        GlobalFree(mem);
        return nullptr;
    }
    Bitmap* copy = nullptr;
    {
        // GDI+ may read from the stream as long as the bitmap exists, so the inner scope ends the
        // bitmap before the stream is released.
        Bitmap decoded(stream);
        copy = OwnCopy(&decoded);
    }
    stream->Release();
    return copy;
}

Bitmap* KrLoadImageResource(HMODULE hModule, UINT nID, LPCSTR lpszType) {
    HRSRC res = FindResourceA(hModule, MAKEINTRESOURCEA(nID), lpszType);
    if (!res) return nullptr;
    DWORD size = SizeofResource(hModule, res);
    HGLOBAL h = LoadResource(hModule, res);
    const void* bytes = h ? LockResource(h) : nullptr;
    // The resource bytes belong to the module and are not freed here; KrLoadImageBytes works on a
    // copy of them.
    return bytes ? KrLoadImageBytes(bytes, size) : nullptr;
}

BOOL KrDrawStripFrame(Graphics& g, Image* pImage, int nFrame, int nFrames, const Rect& dest) {
    if (!pImage || nFrames <= 0 || nFrame < 0 || nFrame >= nFrames) return FALSE;
    // Frames lie side by side with equal whole widths. A strip 100 pixels wide with 3 frames gives
    // 33 each, frame 2 starts at 66, and the last column is not drawn. A strip narrower than its
    // frame count gives 0 and is refused.
    int fw = (int)pImage->GetWidth() / nFrames, fh = (int)pImage->GetHeight();
    if (fw <= 0 || fh <= 0) return FALSE;
    return g.DrawImage(pImage, dest, nFrame * fw, 0, fw, fh, UnitPixel) == Ok;
}

void KrDrawLineAA(Graphics& g, const Color& c, float width, float x1, float y1, float x2, float y2) {
    SmoothingMode old = g.GetSmoothingMode();
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen pen(c, width);
    g.DrawLine(&pen, x1, y1, x2, y2);
    g.SetSmoothingMode(old);
}

void KrAddRoundRect(GraphicsPath& path, const RectF& r, float radius) {
    float d = radius * 2;
    // The corner diameter is held to the shorter side: a 100 by 20 rectangle with radius 15 asks
    // for 30 and gets 20, which makes the ends half circles.
    if (d > r.Width) d = r.Width;
    if (d > r.Height) d = r.Height;
    if (d <= 0) {
        path.AddRectangle(r);
        return;
    }
    path.StartFigure();
    // Angles run clockwise from the right, so the four arcs go round from the left edge. GDI+
    // joins each arc to the one before with a straight line, which draws the sides, and
    // CloseFigure adds the left one.
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

namespace {
// Runs draw on a rounded-rectangle path with anti-aliasing, putting the caller's mode back.
template <class Draw>
void OnRoundRectAA(Graphics& g, const RectF& r, float radius, Draw draw) {
    GraphicsPath path;
    KrAddRoundRect(path, r, radius);
    SmoothingMode old = g.GetSmoothingMode();
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    draw(path);
    g.SetSmoothingMode(old);
}
}  // namespace

void KrFillRoundRectAA(Graphics& g, const Brush& b, const RectF& r, float radius) {
    OnRoundRectAA(g, r, radius, [&](GraphicsPath& p) { g.FillPath(&b, &p); });
}

void KrDrawRoundRectAA(Graphics& g, const Pen& p, const RectF& r, float radius) {
    OnRoundRectAA(g, r, radius, [&](GraphicsPath& path) { g.DrawPath(&p, &path); });
}

void KrDrawTextAA(Graphics& g, const KrWideText& text, LPCSTR lpszFace, float sizePx, int style, const Color& c,
                  const RectF& box, int hAlign, int vAlign) {
    KrWideText face(lpszFace ? lpszFace : "");
    FontFamily family(face.c_str());
    const FontFamily* use = &family;
    FontFamily* fallback = nullptr;
    // The generic family is a shared object that must not be deleted, so a clone is used and freed
    // at the end; when the named face was found, that delete gets null.
    if (family.GetLastStatus() != Ok) use = fallback = FontFamily::GenericSansSerif()->Clone();
    Font font(use, sizePx, style, UnitPixel);
    StringFormat fmt;
    fmt.SetFormatFlags(StringFormatFlagsNoWrap | StringFormatFlagsMeasureTrailingSpaces);
    // For both alignments 1 centres, 2 goes to the far edge, and other values mean the near edge.
    fmt.SetAlignment(hAlign == 1 ? StringAlignmentCenter : hAlign == 2 ? StringAlignmentFar : StringAlignmentNear);
    fmt.SetLineAlignment(vAlign == 1 ? StringAlignmentCenter : vAlign == 2 ? StringAlignmentFar : StringAlignmentNear);
    SolidBrush brush(c);
    TextRenderingHint old = g.GetTextRenderingHint();
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    g.DrawString(text.c_str(), text.Length(), &font, box, &fmt, &brush);
    g.SetTextRenderingHint(old);
    delete fallback;
}
