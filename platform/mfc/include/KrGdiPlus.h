// KrGdiPlus.h - small GDI+ helpers: start-up, PNG images from files and resources, state strips,
// anti-aliased lines, rounded paths and text from GBK strings.
//
// GDI+ must not be started or stopped while the loader lock is held (DllMain, static objects of
// a DLL): the program starts it in InitInstance and stops it in ExitInstance (KrGdipStartup /
// KrGdipShutdown, counted, so libraries may call them too).
#pragma once
#include "KrAfx.h"

#include <objidl.h>
#include <gdiplus.h>

// Counted: the first call starts GDI+, the last matching shutdown stops it. FALSE when GDI+ could
// not be started (then no shutdown is owed).
KRAFX_API BOOL KrGdipStartup();
KRAFX_API void KrGdipShutdown();
KRAFX_API BOOL KrGdipIsStarted();

// Starts GDI+ for the life of the object (tests, small tools).
class KrGdipScope {
public:
    KrGdipScope() : m_ok(KrGdipStartup()) {}
    ~KrGdipScope() {
        if (m_ok) KrGdipShutdown();
    }
    BOOL Ok() const { return m_ok; }
    KrGdipScope(const KrGdipScope&) = delete;
    KrGdipScope& operator=(const KrGdipScope&) = delete;

private:
    BOOL m_ok;
};

// A GBK string turned into UTF-16 once, for the GDI+ calls that want wide text.
class KRAFX_API KrWideText {
public:
    explicit KrWideText(LPCSTR gbk, int len = -1);
    const WCHAR* c_str() const { return m_text.data(); }
    operator const WCHAR*() const { return m_text.data(); }
    int Length() const { return (int)m_text.size() - 1; }

private:
    std::vector<WCHAR> m_text;
};

// A decoded image that owns its pixels (no file or stream is kept open), or null when the file
// or resource is missing or does not decode. The caller deletes it.
KRAFX_API Gdiplus::Bitmap* KrLoadImageFile(LPCSTR lpszPath);
KRAFX_API Gdiplus::Bitmap* KrLoadImageResource(HMODULE hModule, UINT nID, LPCSTR lpszType = "PNG");
// The same from bytes in memory.
KRAFX_API Gdiplus::Bitmap* KrLoadImageBytes(const void* data, size_t size);

// One process-wide cache of decoded images by path. The first request of a path decodes the file
// (KrLoadImageFile); later requests return the same image, and a file that could not be read is remembered
// as missing (null) and not tried again. The cache owns the images: callers never delete them and keep no
// pointer across a KrImageCacheClear, which frees them all (the last KrGdipShutdown calls it before GDI+
// stops). Paths are compared as given, after a relative path is resolved: KrCachedProgramImage takes a path
// beside the program (a leading ".\" allowed; an absolute path is used as it is). Lookups are locked; an
// image is drawn by one thread at a time (the windows' thread).
KRAFX_API Gdiplus::Bitmap* KrCachedImage(LPCSTR lpszPath);
KRAFX_API Gdiplus::Bitmap* KrCachedProgramImage(LPCSTR lpszPath);
KRAFX_API void KrImageCacheClear();
// Decodes the cache has tried since the process started (tests and figures).
KRAFX_API int KrImageCacheDecodes();
// The program's folder (the executable's), without a trailing backslash.
KRAFX_API CString KrProgramFolder();

// Frame f of a strip of nFrames equal frames laid side by side (frame width = image width /
// nFrames, truncated), drawn into dest, stretched when the sizes differ. FALSE for a null image
// or a frame outside the strip.
KRAFX_API BOOL KrDrawStripFrame(Gdiplus::Graphics& g, Gdiplus::Image* pImage, int nFrame, int nFrames,
                                const Gdiplus::Rect& dest);

// Anti-aliased drawing (the smoothing mode is put back afterwards).
KRAFX_API void KrDrawLineAA(Gdiplus::Graphics& g, const Gdiplus::Color& c, float width, float x1, float y1,
                            float x2, float y2);
// A rectangle with quarter-circle corners of the given radius, for filling or framing.
KRAFX_API void KrAddRoundRect(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& r, float radius);
KRAFX_API void KrFillRoundRectAA(Gdiplus::Graphics& g, const Gdiplus::Brush& b, const Gdiplus::RectF& r, float radius);
KRAFX_API void KrDrawRoundRectAA(Gdiplus::Graphics& g, const Gdiplus::Pen& p, const Gdiplus::RectF& r, float radius);

// Text in a face named in GBK ("宋体", "微软雅黑"; a face the system lacks falls back to its sans
// serif), size in pixels, GDI+ style bits; hAlign 0 left, 1 centre, 2 right; vAlign 0 top, 1 centre,
// 2 bottom; no wrapping. Anti-aliased with grid fitting.
KRAFX_API void KrDrawTextAA(Gdiplus::Graphics& g, const KrWideText& text, LPCSTR lpszFace, float sizePx, int style,
                            const Gdiplus::Color& c, const Gdiplus::RectF& box, int hAlign = 0, int vAlign = 1);
