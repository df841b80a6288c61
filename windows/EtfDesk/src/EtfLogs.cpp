// The ETF desk's trade log and daily file log (see KrEtfLogs.h).
#include "KrEtfLogs.h"

#include <cstdio>
#include <mutex>

#include "KrEtfHub.h"
#include "ToolBox.h"

namespace {

// vsnprintf that always ends with a zero and never writes past the buffer; returns the length.
int FormatInto(char* buf, size_t size, const char* format, va_list args) {
    if (!size) return 0;
    va_list copy;
    // The caller's list is left unread, so it can still be used after this call.
    va_copy(copy, args);
    int n = _vsnprintf(buf, size - 1, format, copy);
    va_end(copy);
    buf[size - 1] = 0;
    if (n < 0 || (size_t)n >= size - 1) n = (int)strlen(buf);
    return n;
}

std::string ProgramFilePath() {
    char path[520] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, 512);
    // A path cut at the limit is clamped to 512 characters, and a failed call (0) gives an empty
    // string.
    return std::string(path, n > 512 ? 512 : n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
CLogFile* CLogFile::GetInstance() {
    static std::once_flag once;
    static CLogFile* log = nullptr;
    std::call_once(once, [] { log = new CLogFile; });  // never destroyed: threads may log at process end
    return log;
}

CLogFile::CLogFile() : m_nOutputs(15), m_nPrefix(3), m_nMask(47), m_file(nullptr) {
    ::InitializeCriticalSection(&m_cs);
    // Configure enters m_cs, so the section has to be initialized before this call.
    Configure(ProgramFilePath());
}

// Takes no lock itself: Configure and LogAtV call it with m_cs held. Clearing the day name makes
// GetFilePath return an empty string until a file is opened again.
void CLogFile::CloseFile() {
    if (m_file) fclose(m_file);
    m_file = nullptr;
    m_dayName.clear();
}

void CLogFile::Configure(const std::string& programPath) {
    ::EnterCriticalSection(&m_cs);
    CloseFile();
    m_where = etfdesk::LogLocationOf(programPath);
    // Choices made earlier through SetOutputs or SetLevelMask are lost here, so they have to be
    // set after Configure.
    m_nOutputs = 15;
    m_nPrefix = 3;
    m_nMask = 47;
    // Without its folder the file output is off; the lines still reach the debugger.
    if (m_where.folder.empty() ||
        (!::CreateDirectoryA(m_where.folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS))
        m_nOutputs = (m_nOutputs & ~ETF_LOGOUT_FILE) | ETF_LOGOUT_DEBUGGER;
    ::LeaveCriticalSection(&m_cs);
}

void CLogFile::SetOutputs(int outputs) {
    ::EnterCriticalSection(&m_cs);
    m_nOutputs = outputs;
    ::LeaveCriticalSection(&m_cs);
}

void CLogFile::SetLevelMask(int mask) {
    ::EnterCriticalSection(&m_cs);
    m_nMask = mask;
    ::LeaveCriticalSection(&m_cs);
}

std::string CLogFile::GetFilePath() {
    ::EnterCriticalSection(&m_cs);
    std::string s = m_dayName.empty() ? std::string() : m_where.folder + m_where.programName + m_dayName;
    ::LeaveCriticalSection(&m_cs);
    return s;
}

void CLogFile::LogAt(const char* file, int line, const char* function, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogAtV(file, line, function, level, format, args);
    va_end(args);
}

void CLogFile::LogAtV(const char* file, int line, const char* function, int level, const char* format, va_list args) {
    if (!(level & m_nMask)) return;
    ::EnterCriticalSection(&m_cs);
    // Read under the lock, so lines go out in the order in which their times were taken.
    SYSTEMTIME t;
    KRComBaseTool_GetLocalTime(&t);
    char buf[2044];
    size_t n = 0;
    // Appends at n and moves n on. The size passed is 2043 - n and FormatInto keeps one byte of it
    // for its zero, so n stops at 2042; the line end then lands in buf[2042] and the last zero in
    // buf[2043]. An overlong message is cut, never its line end.
    auto add = [&](const char* fmt, ...) {
        va_list a;
        va_start(a, fmt);
        n += (size_t)FormatInto(buf + n, sizeof(buf) - 1 - n, fmt, a);  // room kept for the line end
        va_end(a);
    };
    if (m_nPrefix & ETF_LOGPFX_TIME) add("[%02u:%02u:%02u.%03u]|", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    if (m_nPrefix & ETF_LOGPFX_THREAD) add("[%04x]|", (unsigned)::GetCurrentThreadId());
    if (m_nPrefix & ETF_LOGPFX_SOURCE) add("[%s:%d]|", file ? file : "", line);
    add("[%s]|", etfdesk::LogLevelName(level));
    if (m_nPrefix & ETF_LOGPFX_FUNCTION) add("[%s]|", function ? function : "");
    n += (size_t)FormatInto(buf + n, sizeof(buf) - 1 - n, format ? format : "", args);
    buf[n++] = '\n';
    buf[n] = 0;

    if (m_nOutputs & ETF_LOGOUT_CONSOLE) fputs(buf, stdout);
    if (m_nOutputs & ETF_LOGOUT_DEBUGGER) ::OutputDebugStringA(buf);
    if (m_nOutputs & ETF_LOGOUT_FILE) {
        char day[32];
        snprintf(day, sizeof day, "%04u%02u%02u.log", t.wYear, t.wMonth, t.wDay);
        // The name comes from the same time as the line's prefix, so the first line after midnight
        // closes the old file and opens the new day's. After a failed open both fields stay empty
        // and the next line tries again.
        if (day != m_dayName || !m_file) {
            CloseFile();
            const std::string path = m_where.folder + m_where.programName + day;
            // Append mode keeps the day's earlier lines after a restart; binary mode writes the
            // line end as a single byte.
            m_file = fopen(path.c_str(), "ab");
            if (m_file) m_dayName = day;
        }
        if (m_file) {
            fwrite(buf, 1, n, m_file);
            // Hands each line to the system at once, so it is not lost if the process dies.
            fflush(m_file);
        }
    }
    ::LeaveCriticalSection(&m_cs);
}

// ---------------------------------------------------------------------------------------------
CTradeLog::CTradeLog() {}
CTradeLog::~CTradeLog() {}

void CTradeLog::Output(int category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutputV(category, format, args);
    va_end(args);
}

void CTradeLog::OutputV(int category, const char* format, va_list args) {
    std::lock_guard<std::mutex> g(m_lock);
    char line[kLineSize];
    int n = snprintf(line, sizeof line, "[%s] ", etfdesk::TradeLogCategoryName(category));
    // A category prefix that fails or does not fit is dropped, and the message starts at the front
    // of the buffer.
    if (n < 0 || n >= (int)sizeof line) n = 0;
    FormatInto(line + n, sizeof line - (size_t)n, format ? format : "", args);
    // The finished line is passed as an argument, not as the format: a percent sign in it must not
    // be read as a conversion.
    ETF_LOG(ETF_LOG_INFO, "%s", line);

    SYSTEMTIME t;
    KRComBaseTool_GetLocalTime(&t);
    char when[32];
    snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    // The time goes in first and the text in front of it, so the list runs newest first as text,
    // time, text, time. The posted message carries bare pointers into these entries. Later
    // insertions leave list nodes where they are, but erasing or changing an entry would break a
    // message not yet handled.
    m_texts.push_front(when);
    const std::string& storedTime = m_texts.front();
    m_texts.push_front(line);
    const std::string& storedLine = m_texts.front();
    CMsgHub::GetInstance()->Post(MSG_TRADE_LOG, (WPARAM)storedTime.c_str(), (LPARAM)storedLine.c_str());
}

std::list<std::string> CTradeLog::GetTexts() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_texts;
}

// Counts entries, not messages: OutputV adds two each time, so three messages make 6.
size_t CTradeLog::GetTextCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_texts.size();
}
