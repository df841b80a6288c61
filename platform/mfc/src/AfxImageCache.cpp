// The process-wide cache of decoded images by path.
#include <map>
#include <string>

#include "KrGdiPlus.h"

namespace {
// Keeps decoded bitmaps by path, so a file is decoded once until the cache is cleared. The cache
// owns the bitmaps: callers must not delete them, nor use them after KrImageCacheClear. Relative
// program paths are completed with the program's folder before the lookup, and one lock guards the
// map and the decode counter.
struct ImageCache {
    CRITICAL_SECTION lock;
    std::map<std::string, Gdiplus::Bitmap*> images;  // null: the file could not be read
    int decodes = 0;
    ImageCache() { InitializeCriticalSection(&lock); }
};
// Made once and never destroyed: at process exit GDI+ may already be down, so no image is deleted then.
ImageCache& Cache() {
    static ImageCache* cache = new ImageCache;
    return *cache;
}
}  // namespace

CString KrProgramFolder() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result that fills the buffer means the path was cut off, so it is treated as a failure.
    if (n == 0 || n >= MAX_PATH) return CString();
    if (char* slash = strrchr(path, '\\')) *slash = 0;
    return CString(path);
}

Gdiplus::Bitmap* KrCachedImage(LPCSTR lpszPath) {
    if (!lpszPath || !*lpszPath) return nullptr;
    ImageCache& c = Cache();
    EnterCriticalSection(&c.lock);
    auto it = c.images.find(lpszPath);
    Gdiplus::Bitmap* image = nullptr;
    if (it != c.images.end()) {
        image = it->second;
    } else {
        ++c.decodes;
        image = KrLoadImageFile(lpszPath);
        // A null result is stored as well, so an unreadable file is not tried again before a
        // clear. The key is the exact text, so two spellings of one path are two entries.
        c.images[lpszPath] = image;
    }
    LeaveCriticalSection(&c.lock);
    return image;
}

Gdiplus::Bitmap* KrCachedProgramImage(LPCSTR lpszPath) {
    if (!lpszPath || !*lpszPath) return nullptr;
    std::string p(lpszPath);
    const bool absolute = (p.size() >= 2 && p[1] == ':') || p[0] == '\\' || p[0] == '/';
    if (absolute) return KrCachedImage(p.c_str());
    // The leading ".\" is dropped, so ".\img\a.png" and "img\a.png" share one cache entry.
    if (p.size() >= 2 && p[0] == '.' && (p[1] == '\\' || p[1] == '/')) p = p.substr(2);
    std::string full = (LPCSTR)KrProgramFolder();
    full += '\\';
    full += p;
    return KrCachedImage(full.c_str());
}

void KrImageCacheClear() {
    ImageCache& c = Cache();
    EnterCriticalSection(&c.lock);
    for (auto& kv : c.images) delete kv.second;
    c.images.clear();
    LeaveCriticalSection(&c.lock);
}

int KrImageCacheDecodes() {
    ImageCache& c = Cache();
    EnterCriticalSection(&c.lock);
    int n = c.decodes;
    LeaveCriticalSection(&c.lock);
    return n;
}
