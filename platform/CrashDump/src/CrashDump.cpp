// The crash-dump filter.
#include "CrashDump.h"

#include <dbghelp.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

namespace {

char g_suffix[32];  // this module's dump name suffix

// What writes the dump: WriteMiniDump, or a test's stand-in.
void (*g_writer)(const char*, EXCEPTION_POINTERS*) = nullptr;

// The thread inside the filter (0: none). A fault while the dump is written (the process may be past saving by
// then) reaches the filter again on that thread: it must end the process, not write again, or the filter calls
// itself until the stack is gone and the process hangs instead of ending.
volatile LONG g_inFilter = 0;

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Copies src[0..n) into dst[0..size), replacing every `from` (4 characters)
// that starts at or after `from_pos` by ending. Returns the length (dst is
// terminated), or -1 when it does not fit.
int ReplaceAll(const char* src, int n, int fromPos, const char* from, const char* ending, int endingLen, char* dst,
               int size, bool* replaced) {
    int len = 0;
    for (int i = 0; i < n;) {
        const bool hit = i >= fromPos && i + 4 <= n && strncmp(src + i, from, 4) == 0;
        const char* piece = hit ? ending : src + i;
        const int pieceLen = hit ? endingLen : 1;
        if (len + pieceLen >= size) return -1;
        memcpy(dst + len, piece, static_cast<size_t>(pieceLen));
        len += pieceLen;
        i += hit ? 4 : 1;
        if (hit) *replaced = true;
    }
    if (len >= size) return -1;
    dst[len] = 0;
    return len;
}

}  // namespace

int KR_BuildCrashDumpPath(const char* modulePath, const KR_CrashDumpTime& t, char* out, int size,
                          const char* suffix) {
    if (out == nullptr || size <= 0) return -1;
    out[0] = 0;
    if (modulePath == nullptr) modulePath = "";
    if (suffix == nullptr) suffix = "";
    if (strlen(suffix) > 31) return -1;

    char ending[96];
    const int endingLen = snprintf(ending, sizeof ending, "%04d%02d%02d%02d%02d%02d%s.dmp", t.year, t.month, t.day,
                                   t.hour, t.minute, t.second, suffix);
    if (endingLen <= 0 || endingLen >= static_cast<int>(sizeof ending)) return -1;

    // The lowered path; the file name starts behind the last separator.
    const int n = static_cast<int>(strlen(modulePath));
    char lowered[1024];
    if (n >= static_cast<int>(sizeof lowered)) return -1;
    int nameStart = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(modulePath[i]);
        if (IsGbkLead(c) && i + 1 < n) {  // a two-byte character: kept as it is
            lowered[i] = modulePath[i];
            lowered[i + 1] = modulePath[i + 1];
            ++i;
            continue;
        }
        lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        if (c == '\\' || c == '/' || c == ':') nameStart = i + 1;
    }
    lowered[n] = 0;

    char pass[1100];
    bool replaced = false;
    const int len = ReplaceAll(lowered, n, nameStart, ".exe", ending, endingLen, pass, sizeof pass, &replaced);
    if (len < 0) return -1;
    int outLen = ReplaceAll(pass, len, nameStart, ".dll", ending, endingLen, out, size, &replaced);
    if (outLen < 0) {
        out[0] = 0;
        return -1;
    }
    if (!replaced) {  // never the executable's own path
        if (outLen + endingLen >= size) {
            out[0] = 0;
            return -1;
        }
        memcpy(out + outLen, ending, static_cast<size_t>(endingLen) + 1);
        outLen += endingLen;
    }
    return outLen;
}

void WriteMiniDump(const char* path, EXCEPTION_POINTERS* exceptionPointers) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // The dump holds the module list, the threads and their stacks; no symbols. Left to itself, DbgHelp sets up
    // symbol handling for the process with every module loaded (Wine's reads each module's debugging
    // information, seconds apiece, and copies the unwind data of every function of every module, one read per
    // function through the Wine server: tens of thousands of reads, a minute and more on a busy machine, while
    // the crashed program should be ending). Set up here without loading the modules, it does neither; the
    // module list is still written in full.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
    const BOOL symbols = SymInitialize(GetCurrentProcess(), nullptr, FALSE);
    MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exceptionPointers;
    info.ClientPointers = TRUE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                      exceptionPointers ? &info : nullptr, nullptr, nullptr);
    if (symbols) SymCleanup(GetCurrentProcess());
    CloseHandle(file);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exceptionPointers) {
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG owner = InterlockedCompareExchange(&g_inFilter, self, 0);
    if (owner == self) return EXCEPTION_EXECUTE_HANDLER;  // a fault while writing: end the process now
    if (owner != 0) {
        // Another thread is writing the dump: its return ends the process, this thread with it.
        for (;;) Sleep(INFINITE);
    }
    const __time64_t now = _time64(nullptr);
    char module[MAX_PATH + 1];
    memset(module, 0, sizeof module);
    GetModuleFileNameA(nullptr, module, MAX_PATH - 1);

    KR_CrashDumpTime t = {0, 0, 0, -1, -1, -1};
    struct tm local;
    if (_localtime64_s(&local, &now) == 0) {
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec;
    }
    char path[1024];
    if (KR_BuildCrashDumpPath(module, t, path, sizeof path, g_suffix) > 0)
        (g_writer ? g_writer : WriteMiniDump)(path, exceptionPointers);
    return EXCEPTION_EXECUTE_HANDLER;
}

void KR_SetCrashDumpWriter(void (*writer)(const char* path, EXCEPTION_POINTERS* exceptionPointers)) {
    g_writer = writer;
}

int KR_InstallCrashDumpFilter(const char* nameSuffix) {
    g_suffix[0] = 0;
    if (nameSuffix != nullptr) {
        strncpy(g_suffix, nameSuffix, sizeof g_suffix - 1);
        g_suffix[sizeof g_suffix - 1] = 0;
    }
    SetUnhandledExceptionFilter(OnUnhandledException);
    return 1;
}
