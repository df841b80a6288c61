// KrEtfLogs.h - the ETF desk's two logs: the trade log of every order, cancel, answer and error
// (kept newest first for the window, each new line announced on the hub as MSG_TRADE_LOG), and the
// daily diagnostic file "<program folder>\Log\<program><yyyymmdd>.log" beside LogSink's files.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <list>
#include <mutex>
#include <string>

#include "KrEtfLogRules.h"

// Levels of the file log.
enum {
    ETF_LOG_STARTUP = 1,
    ETF_LOG_SHUTDOWN = 2,
    ETF_LOG_INFO = 4,
    ETF_LOG_WARNING = 8,
    ETF_LOG_TRACE = 16,
    ETF_LOG_ERROR = 32,
    ETF_LOG_DEBUG = 64,
};
// Outputs and line prefixes.
enum { ETF_LOGOUT_CONSOLE = 1, ETF_LOGOUT_FILE = 2, ETF_LOGOUT_DEBUGGER = 16 };
enum { ETF_LOGPFX_TIME = 1, ETF_LOGPFX_THREAD = 2, ETF_LOGPFX_SOURCE = 4, ETF_LOGPFX_FUNCTION = 8 };

// The process's file log: made on first use, never destroyed; every call serialised.
class CLogFile {
public:
    static CLogFile* GetInstance();

    // One line with its own source location (one call, so a line never takes another thread's).
    void LogAt(const char* file, int line, const char* function, int level, const char* format, ...);
    void LogAtV(const char* file, int line, const char* function, int level, const char* format, va_list args);

    int GetOutputs() const { return m_nOutputs; }
    int GetPrefixFlags() const { return m_nPrefix; }
    int GetLevelMask() const { return m_nMask; }
    void SetOutputs(int outputs);
    void SetLevelMask(int mask);
    const std::string& GetFolder() const { return m_where.folder; }
    const std::string& GetProgramName() const { return m_where.programName; }
    // The file in use ("" before the first line written to a file).
    std::string GetFilePath();

    // Sets the logger up again as if the program file were this path (tests); the open file closes.
    void Configure(const std::string& programPath);

private:
    CLogFile();
    void CloseFile();
    CRITICAL_SECTION m_cs;
    int m_nOutputs;
    int m_nPrefix;
    int m_nMask;
    etfdesk::LogFileLocation m_where;
    std::string m_dayName;  // the day's name in use ("20250501.log")
    FILE* m_file;
};

#define ETF_LOG(level, ...) CLogFile::GetInstance()->LogAt(__FILE__, __LINE__, __FUNCTION__, (level), __VA_ARGS__)

// The trade log: owned by the trade data manager; lines are kept for the module's life in
// node-based storage, so the texts a MSG_TRADE_LOG post points at stay where they are.
class CTradeLog {
public:
    enum { kLineSize = 1024 };
    CTradeLog();
    ~CTradeLog();
    // "[<category name>] " and the formatted text (cut to 1,023 bytes), written to the file log at
    // Info, stored with its time text at the front of the list and posted as MSG_TRADE_LOG
    // (wParam the stored time text, lParam the stored line).
    void Output(int category, const char* format, ...);
    void OutputV(int category, const char* format, va_list args);
    // Newest first: line, time, older line, older time, ...
    std::list<std::string> GetTexts();
    size_t GetTextCount();
    CTradeLog(const CTradeLog&) = delete;
    CTradeLog& operator=(const CTradeLog&) = delete;

private:
    std::mutex m_lock;
    std::list<std::string> m_texts;
};
