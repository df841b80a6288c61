// KrEtfLogRules.h - the ETF desk's two logs without windows: the table of trade log lines the trade
// data manager writes (category, case, format), the market texts of those lines, and where the
// daily diagnostic file goes. Portable; EtfDeskModule's CTradeLog and CLogFile use them.
#pragma once
#include <string>

namespace etfdesk {

// The four categories of a trade log line, with the name each line starts with ("[委托] ...").
enum TradeLogCategory { kLogOrder = 0, kLogCancel = 1, kLogAnswer = 2, kLogError = 3 };
const char* TradeLogCategoryName(int category);  // "" outside 0-3

// What a line is about; the case is the row's direction (1 buy, 2 sell, 3 creation, 4 redemption)
// or, for a cancel answer, 0 for success and 1 for failure.
enum TradeLogEvent {
    kOrderSent,     // per order request row sent
    kCancelSent,    // per cancel request row sent, by the cancelled order's direction
    kOrderAnswer,   // per order answer row
    kCancelAnswer,  // per cancel answer row: case 0 success, 1 failure
    kOrderError,    // per error row of a failed order answer
    kOtherFailure,  // a failed answer of any other request (case ignored)
};
struct TradeLogLine {
    int event;
    int category;
    int kase;            // -1: any case the others of the event do not name
    const char* format;  // printf format (GBK in the Windows build; quantities "%I64u")
};
// The whole table, in the order the trade manager's cases are listed.
const TradeLogLine* TradeLogTable(int* count);
// The line for an event and case, or null when the event writes no line for it (an order request
// row of another direction).
const TradeLogLine* FindTradeLogLine(int event, int kase);
// The market text of a market code: 1 "深A", 2 "沪A", 3 "深B", 4 "沪B", 5 "特转A", 6 "特转B"; else "".
const char* TradeLogMarketText(int market);

// Where the daily file log goes for a program file: the path is lower-cased; the program name is
// "\" and the file name without its extension (at most 64 bytes); the folder is the program's
// folder followed by "\Log". A path without a backslash gives an empty folder.
struct LogFileLocation {
    std::string folder;       // "c:\app\Log"
    std::string programName;  // "\prog"
};
LogFileLocation LogLocationOf(const std::string& programPath);
// The day's file: folder + program name + yyyymmdd + ".log".
std::string DailyLogPath(const LogFileLocation& where, unsigned year, unsigned month, unsigned day);
// The level's name: 1 "Startup", 2 "Shutdown", 4 "Info", 8 "Warning", 16 "Trace", 32 "Error",
// 64 "Debug"; any other value "Unkown".
const char* LogLevelName(int level);

}  // namespace etfdesk
