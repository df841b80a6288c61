// The ETF desk's log rules (see KrEtfLogRules.h).
#include "KrEtfLogRules.h"
#include "KrQueryKitCore.h"

#include <cctype>
#include <cstdio>

namespace etfdesk {

namespace {

// Each row pairs an event and a case with a printf format. The arguments differ by row: an order
// to buy takes a price and a quantity, an ETF case no price, the unknown cancel nothing at all. A
// caller must pass exactly what the found row's format names.
const TradeLogLine kLines[] = {
    {kOrderSent, kLogOrder, 1, "下单买入,代码%s,市场%s,价格%.3f,数量%I64u"},
    {kOrderSent, kLogOrder, 2, "下单卖出,代码%s,市场%s,价格%.3f,数量%I64u"},
    {kOrderSent, kLogOrder, 3, "ETF申购,代码%s,市场%s,份数%I64u"},
    {kOrderSent, kLogOrder, 4, "ETF赎回,代码%s,市场%s,份数%I64u"},
    {kCancelSent, kLogCancel, 1, "买入撤单,代码%s,市场%s, 委托号%s"},
    {kCancelSent, kLogCancel, 2, "卖出撤单,代码%s,市场%s, 委托号%s"},
    {kCancelSent, kLogCancel, 3, "ETF申购撤单,代码%s,市场%s,委托号%s"},
    {kCancelSent, kLogCancel, 4, "ETF赎回撤单,代码%s,市场%s,委托号%s"},
    {kCancelSent, kLogCancel, -1, "未知撤单类型"},
    {kOrderAnswer, kLogAnswer, 1, "买入下单应答, 代码%s,市场%s,价格%.3f,数量%I64u"},
    {kOrderAnswer, kLogAnswer, 2, "卖出下单应答, 代码%s,市场%s,价格%.3f,数量%I64u"},
    {kOrderAnswer, kLogAnswer, 3, "ETF申购应答,代码%s,市场%s,份数:%I64u"},
    {kOrderAnswer, kLogAnswer, 4, "ETF赎回应答,代码%s,市场%s,份数:%I64u"},
    {kOrderAnswer, kLogAnswer, -1, "未知类型的下单应答"},
    {kCancelAnswer, kLogAnswer, 0, "撤单应答, 成功, 委托号%s"},
    {kCancelAnswer, kLogAnswer, -1, "撤单应答, 失败, 错误信息%s"},
    {kOrderError, kLogError, 1, "买入错误, 代码%s,市场%s,价格%.3f,数量%I64u,错误信息:%s"},
    {kOrderError, kLogError, 2, "卖出错误, 代码%s,市场%s,价格%.3f,数量%I64u,错误信息:%s"},
    {kOrderError, kLogError, 3, "ETF申购错误,代码%s,市场%s,错误信息:%s"},
    {kOrderError, kLogError, 4, "ETF赎回错误,代码%s,市场%s,错误信息:%s"},
    {kOrderError, kLogError, -1, "未知类型的错误:%s"},
    {kOtherFailure, kLogError, -1, "返回失败, 错误信息: %s"},
};

}  // namespace

// The names are positional, so their order has to follow the category values 0 to 3. Other values
// give an empty text, not null.
const char* TradeLogCategoryName(int category) {
    static const char* const names[] = {"委托", "撤单", "应答", "错误"};
    return category >= 0 && category < 4 ? names[category] : "";
}

const TradeLogLine* TradeLogTable(int* count) {
    if (count) *count = (int)(sizeof(kLines) / sizeof(kLines[0]));
    return kLines;
}

// An exact case wins, and a row with case -1 is the event's fallback. Case 7 of kCancelSent gives
// the fallback row, but kOrderSent has no such row, so an unknown case there gives null.
const TradeLogLine* FindTradeLogLine(int event, int kase) {
    const TradeLogLine* other = nullptr;
    for (const TradeLogLine& l : kLines) {
        if (l.event != event) continue;
        if (l.kase == kase && kase >= 0) return &l;
        if (l.kase == -1) other = &l;
    }
    return other;
}

const char* TradeLogMarketText(int market) { return krquery::StockMarketText(market); }

// "C:\Desk\Prog.exe" gives the folder "c:\desk\Log" and the program name "\prog". A path without a
// backslash returns the location as constructed.
LogFileLocation LogLocationOf(const std::string& programPath) {
    std::string path = programPath.substr(0, 512);
    for (char& c : path)
        if ((unsigned char)c < 0x80) c = (char)std::tolower((unsigned char)c);
    LogFileLocation out;
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return out;
    // The leading backslash stays in the name because DailyLogPath joins folder, name and date
    // without adding a separator.
    std::string name = path.substr(slash);  // "\prog.exe"
    // Every '.' cuts the name, walking back from its end.
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() > 64) name.resize(64);
    out.programName = name;
    out.folder = path.substr(0, slash) + "\\Log";
    return out;
}

std::string DailyLogPath(const LogFileLocation& where, unsigned year, unsigned month, unsigned day) {
    char date[32];
    // The remainders hold the parts to 4, 2 and 2 digits, so the text fits the buffer: 2024, 3, 5
    // gives "20240305.log".
    std::snprintf(date, sizeof date, "%04u%02u%02u.log", year % 10000, month % 100, day % 100);
    return where.folder + where.programName + date;
}

// The levels are single bits, so a combined value such as 12 ends in the default.
const char* LogLevelName(int level) {
    switch (level) {
        case 1: return "Startup";
        case 2: return "Shutdown";
        case 4: return "Info";
        case 8: return "Warning";
        case 16: return "Trace";
        case 32: return "Error";
        case 64: return "Debug";
        default: return "Unkown";
    }
}

}  // namespace etfdesk
