#include "LogSink.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ToolBox.h"

namespace {

const size_t kMaxQueuedBytes = 16u << 20;  // beyond this, lines are dropped, not waited for
const size_t kMaxMessage = 64u << 10;      // one line's text is cut here
const unsigned kDefaultFileLimit = 32u << 20;
const int kMaxParts = 1000;
const DWORD kIdleCloseMs = 30000;

struct Line {
    int module;
    int date;
    std::string text;  // complete line, CRLF included
};

struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
    int part = 0;
    ULONGLONG lastUse = 0;
};

// Process-wide state. Allocated once and never freed, so that nothing depends
// on the order in which the runtime tears down globals at unload.
struct Sink {
    std::mutex mx;
    std::condition_variable wake;     // writer: lines queued or stop asked
    std::condition_variable written;  // flushers: a batch was written
    std::vector<Line> queue;
    size_t queuedBytes = 0;
    uint64_t enqueued = 0;  // lines accepted so far
    uint64_t done = 0;      // lines written (or given up) so far
    uint64_t dropped = 0;   // lines refused since the last report
    bool writerRunning = false;
    bool writerWaiting = false;
    bool stop = false;
    HANDLE thread = nullptr;
    std::atomic<KR_LogSinkHookFun> hook{nullptr};
    std::atomic<unsigned> fileLimit{kDefaultFileLimit};
    std::string folder;  // <exe folder>\Log, empty when unknown
    bool folderReady = false;
    // Owned by the writer thread.
    std::map<std::pair<int, int>, OpenFile> files;
};

Sink& S() {
    static Sink* sink = new Sink;
    return *sink;
}

HMODULE g_module = nullptr;

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool StartsWithNoCase(const std::string& s, size_t at, const char* key) {
    size_t n = std::strlen(key);
    if (at + n > s.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[at + i], b = key[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// After a password key and a separator, the value up to the next blank or
// punctuation is replaced by ******. GBK text is walked character by
// character so that a trail byte never starts a match.
void MaskSecrets(std::string& s) {
    static const char* const keys[] = {"password", "passwd", "pwd", "密码", "口令"};
    static const char* const separators[] = {"=", ":", "：", "＝"};
    size_t i = 0;
    while (i < s.size()) {
        size_t keyLen = 0;
        for (const char* k : keys)
            if (StartsWithNoCase(s, i, k)) {
                keyLen = std::strlen(k);
                break;
            }
        if (keyLen == 0) {
            i += IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
            continue;
        }
        size_t j = i + keyLen;
        while (j < s.size() && s[j] == ' ') ++j;
        size_t sepLen = 0;
        for (const char* sep : separators)
            if (s.compare(j, std::strlen(sep), sep) == 0) {
                sepLen = std::strlen(sep);
                break;
            }
        if (sepLen == 0) {
            i += keyLen;
            continue;
        }
        j += sepLen;
        while (j < s.size() && s[j] == ' ') ++j;
        size_t end = j;
        while (end < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[end]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || std::strchr(",;&\"')]}", c)) break;
            if (IsLead(c) && end + 1 < s.size()) {
                if (s.compare(end, 2, "，") == 0 || s.compare(end, 2, "；") == 0) break;
                end += 2;
            } else {
                ++end;
            }
        }
        if (end > j) s.replace(j, end - j, "******");
        i = j + (end > j ? 6 : 0);
    }
}

std::string FormatText(const char* format, va_list args) {
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    int n = __mingw_vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string("(bad log format) ") + format;
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    size_t want = static_cast<size_t>(n) < kMaxMessage ? static_cast<size_t>(n) : kMaxMessage;
    std::string big(want + 1, '\0');
    __mingw_vsnprintf(&big[0], big.size(), format, args);
    big.resize(want);
    return big;
}

void EnsureFolder(Sink& s) {
    if (s.folderReady) return;
    s.folderReady = true;
    char path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    char* slash = std::strrchr(path, '\\');
    if (!slash) return;
    *slash = '\0';
    std::string folder = std::string(path) + "\\Log";
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
    s.folder = folder;
}

std::string FileName(const Sink& s, int module, int date, int part) {
    char name[64];
    if (part == 0)
        std::snprintf(name, sizeof name, "\\%d_%08d.log", module, date);
    else
        std::snprintf(name, sizeof name, "\\%d_%08d_%d.log", module, date, part);
    return s.folder + name;
}

void CloseFile(OpenFile& f) {
    if (f.handle != INVALID_HANDLE_VALUE) CloseHandle(f.handle);
    f.handle = INVALID_HANDLE_VALUE;
}

// Opens the module's file of the day that still has room for `need` bytes,
// going on to the next part while a part is full.
bool OpenForWrite(Sink& s, OpenFile& f, int module, int date, size_t need) {
    const uint64_t limit = s.fileLimit.load();
    while (f.part < kMaxParts) {
        if (f.handle == INVALID_HANDLE_VALUE) {
            std::string path = FileName(s, module, date, f.part);
            f.handle = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f.handle == INVALID_HANDLE_VALUE) return false;
            LARGE_INTEGER size;
            f.size = GetFileSizeEx(f.handle, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
        }
        if (f.size == 0 || f.size + need <= limit) return true;
        CloseFile(f);
        ++f.part;
    }
    return false;
}

// Writes a run of lines of one module and day, going on in the next part of
// the day's file whenever the next line would pass the size limit.
void WriteRun(Sink& s, int module, int date, const std::vector<const std::string*>& lines) {
    if (s.folder.empty() || lines.empty()) return;
    OpenFile& f = s.files[{module, date}];
    const uint64_t limit = s.fileLimit.load();
    std::string chunk;
    auto flush = [&] {
        if (chunk.empty()) return;
        DWORD wrote = 0;
        if (WriteFile(f.handle, chunk.data(), static_cast<DWORD>(chunk.size()), &wrote, nullptr)) f.size += wrote;
        chunk.clear();
    };
    for (const std::string* line : lines) {
        if (f.handle != INVALID_HANDLE_VALUE && f.size + chunk.size() > 0 &&
            f.size + chunk.size() + line->size() > limit) {
            flush();
            CloseFile(f);
            ++f.part;
        }
        if (f.handle == INVALID_HANDLE_VALUE && !OpenForWrite(s, f, module, date, line->size())) return;
        chunk += *line;
    }
    flush();
    f.lastUse = GetTickCount64();
}

void CloseFiles(Sink& s, bool onlyIdle) {
    const ULONGLONG now = GetTickCount64();
    for (auto it = s.files.begin(); it != s.files.end();) {
        if (!onlyIdle || now - it->second.lastUse >= kIdleCloseMs) {
            CloseFile(it->second);
            it = s.files.erase(it);
        } else {
            ++it;
        }
    }
}

std::string DroppedNote(uint64_t dropped) {
    char note[96];
    std::snprintf(note, sizeof note, "(日志队列已满, %llu 行未写入)\r\n", static_cast<unsigned long long>(dropped));
    return note;
}

// Writes a batch, run by run of lines that go to the same file.
void WriteBatch(Sink& s, std::vector<Line>& batch, uint64_t dropped) {
    EnsureFolder(s);
    std::string note = dropped ? DroppedNote(dropped) : std::string();
    size_t i = 0;
    while (i < batch.size()) {
        const int module = batch[i].module, date = batch[i].date;
        std::vector<const std::string*> run;
        if (!note.empty()) run.push_back(&note);
        while (i < batch.size() && batch[i].module == module && batch[i].date == date) run.push_back(&batch[i++].text);
        WriteRun(s, module, date, run);
        note.clear();
    }
    if (s.files.size() > 32) CloseFiles(s, false);
}

DWORD WINAPI WriterProc(LPVOID) {
    Sink& s = S();
    std::unique_lock<std::mutex> lock(s.mx);
    for (;;) {
        if (s.queue.empty() && !s.stop) {
            s.writerWaiting = true;
            bool woken = s.wake.wait_for(lock, std::chrono::milliseconds(1000),
                                         [&] { return !s.queue.empty() || s.stop; });
            s.writerWaiting = false;
            if (!woken) {
                lock.unlock();
                CloseFiles(s, true);
                lock.lock();
                continue;
            }
        }
        if (s.queue.empty() && s.stop) break;
        std::vector<Line> batch;
        batch.swap(s.queue);
        s.queuedBytes = 0;
        const uint64_t dropped = s.dropped;
        s.dropped = 0;
        lock.unlock();
        WriteBatch(s, batch, dropped);
        lock.lock();
        s.done += batch.size();
        s.written.notify_all();
    }
    CloseFiles(s, false);
    s.writerRunning = false;
    s.stop = false;
    CloseHandle(s.thread);
    s.thread = nullptr;
    s.written.notify_all();
    lock.unlock();
    // The thread holds a reference on this module so that it is not unloaded
    // under it; it drops that reference as it ends.
    FreeLibraryAndExitThread(g_module, 0);
    return 0;
}

// Called with the lock held.
void StartWriter(Sink& s) {
    if (s.writerRunning) return;
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&WriterProc), &self))
        return;
    g_module = self;
    HANDLE h = CreateThread(nullptr, 0, WriterProc, nullptr, 0, nullptr);
    if (!h) {
        FreeLibrary(self);
        return;
    }
    s.thread = h;
    s.writerRunning = true;
}

// At process exit the writer thread is already gone: write what is left from
// the exiting thread, unless the writer died holding the lock.
void DrainAtProcessExit() {
    Sink& s = S();
    if (!s.mx.try_lock()) return;
    std::vector<Line> batch;
    batch.swap(s.queue);
    const uint64_t dropped = s.dropped;
    s.mx.unlock();
    if (!batch.empty()) {
        WriteBatch(s, batch, dropped);
        CloseFiles(s, false);
    }
}

}  // namespace

extern "C" int KR_AddLogInfo(int module, int level, const char* format, ...) {
    if (!format) return -1;
    SYSTEMTIME st;
    KRComBaseTool_GetLocalTime(&st);

    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    MaskSecrets(text);

    Sink& s = S();
    if (KR_LogSinkHookFun hook = s.hook.load(std::memory_order_acquire)) hook(module, level, text.c_str());

    char prefix[64];
    int n = std::snprintf(prefix, sizeof prefix, "%02u:%02u:%02u.%03u [%lu] %d ", st.wHour, st.wMinute, st.wSecond,
                          st.wMilliseconds, GetCurrentThreadId(), level);
    Line line;
    line.module = module;
    line.date = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
    line.text.reserve(static_cast<size_t>(n) + text.size() + 2);
    line.text.append(prefix, static_cast<size_t>(n)).append(text).append("\r\n");

    std::lock_guard<std::mutex> lock(s.mx);
    if (s.queuedBytes + line.text.size() > kMaxQueuedBytes) {
        ++s.dropped;
        return -1;
    }
    s.queuedBytes += line.text.size();
    s.queue.push_back(std::move(line));
    ++s.enqueued;
    StartWriter(s);
    if (s.writerWaiting) s.wake.notify_one();
    return 0;
}

extern "C" KR_LogSinkHookFun KR_SetLogSinkHook(KR_LogSinkHookFun fn) {
    return S().hook.exchange(fn, std::memory_order_acq_rel);
}

extern "C" int KR_FlushLogSink(int timeoutMs) {
    Sink& s = S();
    std::unique_lock<std::mutex> lock(s.mx);
    const uint64_t target = s.enqueued;
    if (s.done >= target) return 0;
    if (!s.writerRunning) return -1;
    s.wake.notify_one();
    return s.written.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                              [&] { return s.done >= target || !s.writerRunning; }) &&
                   s.done >= target
               ? 0
               : -1;
}

extern "C" int KR_ExitLogSink(int timeoutMs) {
    Sink& s = S();
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mx);
        if (!s.writerRunning) return 0;
        s.stop = true;
        s.wake.notify_one();
        if (!DuplicateHandle(GetCurrentProcess(), s.thread, GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0))
            thread = nullptr;
    }
    if (!thread) return -1;
    DWORD r = WaitForSingleObject(thread, timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs));
    CloseHandle(thread);
    return r == WAIT_OBJECT_0 ? 0 : -1;
}

extern "C" unsigned KR_SetLogSinkFileLimit(unsigned bytes) {
    return S().fileLimit.exchange(bytes < 1024 ? kDefaultFileLimit : bytes);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // Process exit (reserved non-null): other threads are gone; no waits here.
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) DrainAtProcessExit();
    return TRUE;
}
