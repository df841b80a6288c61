// The settings dialog's rules and the creation/redemption list report (see KrEtfSettingRules.h).
#include "KrEtfSettingRules.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrEtfPanelRules.h"
#include "KrStockKitCore.h"

namespace etfdesk {

// ---- fee page ---------------------------------------------------------------------------------------
// Field 1041 stands in the Shanghai group and 1029 in the Shenzhen group, by position.
const int kShanghaiFeeFields[kFeeCount] = {1018, 1020, 1022, 1024, 1026, 1028, 1019, 1021, 1023, 1025, 1027, 1041};
// Entries line up by position with the Shanghai table and with kFeeLabels, so the ids are
// deliberately out of numeric order. Sorting or inserting in one table alone would pair a field
// with the wrong fee.
const int kShenzhenFeeFields[kFeeCount] = {1030, 1032, 1034, 1036, 1037, 1039, 1031, 1033, 1035, 1029, 1038, 1040};
const char* const kFeeLabels[kFeeCount] = {
    "股票买入手续费(‰)：",    "股票卖出手续费(‰)：",    "买入印花税(‰)：",       "卖出印花税(‰)：",
    "ETF买入手续费(‰)：",     "ETF卖入手续费(‰)：",     "ETF申购费(元/千股)：",  "ETF赎回费(元/千股)：",
    "ETF申购过户费(面额‰)：", "ETF赎回过户费(面额‰)：", "股票买入过户费(面额‰)：", "股票卖出过户费(面额‰)：",
};

// Scans both tables at once, and the position returned also picks the label and the fee. Field
// 1041 gives 11 with Shanghai, 1029 gives 9 with Shenzhen. The market pointer may be null, and it
// is written only on a match, so a caller that gets -1 must not read it.
int FeeFieldIndex(int fieldId, int* market) {
    for (int i = 0; i < kFeeCount; ++i) {
        if (kShanghaiFeeFields[i] == fieldId || kShenzhenFeeFields[i] == fieldId) {
            if (market) *market = kShanghaiFeeFields[i] == fieldId ? kFeeMarketShanghai : kFeeMarketShenzhen;
            return i;
        }
    }
    return -1;
}

// Two decimals are kept. Even the largest float needs fewer than 64 characters in this format, so
// the buffer cannot cut the text.
std::string FeeText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(value));
    return buf;
}

// The parsed price is an integer in ten-thousandths, so 3000 becomes 0.3. The division is done in
// double and narrowed to float last.
float FeeFromText(const std::string& text) {
    // Read as the stock windows read a price: exactly the number shown, or nothing.
    return float(double(krstock::OrderPrice(text, kFeeDecimals)) / 10000.0);
}

// ---- function switches ------------------------------------------------------------------------------
const int kSwitchBoxes[kSwitchCount] = {1076, 1077, 1011, 1008, 1013, 1012, 1009};
const char* const kSwitchTexts[kSwitchCount] = {
    "篮子买卖发单确认",       "申购赎回发单确认",       "单笔委托应答提示", "只显示当前客户端可撤单",
    "只显示当前客户端委托单", "只显示当前客户端成交单",
    "批量操作（篮子买入卖出、ETF申购赎回），交易单位自动重置为1",
};

// A stored list shorter than kSwitchMinStored is ignored as a whole and leaves every box clear.
// From that length on, missing tail entries stay clear and surplus ones are dropped, so the result
// has kSwitchCount entries whatever was stored.
std::vector<bool> SwitchBoxesFromStored(const std::vector<int>& stored) {
    std::vector<bool> boxes(kSwitchCount, false);
    if (stored.size() < size_t(kSwitchMinStored)) return boxes;
    for (size_t i = 0; i < boxes.size() && i < stored.size(); ++i) boxes[i] = stored[i] != 0;
    return boxes;
}

// Just the exact value 1 counts as on, which is what SwitchesFromBoxes writes for a ticked box. An
// index outside the list, negative ones included, reads as off.
bool SwitchOn(const std::vector<int>& switches, int index) {
    return index >= 0 && size_t(index) < switches.size() && switches[size_t(index)] == 1;
}

std::vector<int> SwitchesFromBoxes(const std::vector<bool>& ticked) {
    std::vector<int> out(kSwitchCount, 0);
    for (size_t i = 0; i < out.size() && i < ticked.size(); ++i) out[i] = ticked[i] ? 1 : 0;
    return out;
}

// ---- quick ETF list ---------------------------------------------------------------------------------
const char* const kQuickFullText = "快速品种设定已达最大数";

// The code must stay first in the row, because QuickEntryOfRow cuts it back out by position.
// Market 0 gets four blanks before the name, other markets two.
std::string QuickRowText(const std::string& code, const std::string& name, int market) {
    return code + (market == 0 ? "    " : "  ") + name;
}

// Takes the first six characters as the code. A shorter row yields what it has, since substr
// throws only when the start lies past the end.
std::string QuickEntryOfRow(const std::string& rowText) { return QuickEntryOf(rowText.substr(0, 6)); }

// The code is converted with QuickEntryOf before comparing, so the list must hold entries in that
// same form; bare codes in it would match only if the conversion leaves them unchanged.
bool InQuickList(const std::vector<std::string>& list, const std::string& code) {
    const std::string entry = QuickEntryOf(code);
    for (const std::string& e : list)
        if (e == entry) return true;
    return false;
}

// A box that is already ticked may be clicked even at the limit, since otherwise a full list could
// never be reduced. For a clear box the count must still fit with this one added.
bool QuickClickAllowed(int ticked, bool boxTicked) { return boxTicked || ticked + 1 <= kQuickEtfMax; }

// Returns an empty string when everything was stored. Otherwise the failed parts are named in the
// fixed order fees, switches, quick list.
std::string SettingsSaveText(bool feesStored, bool switchesStored, bool quickStored) {
    std::vector<std::string> failed;
    if (!feesStored) failed.push_back("交易费用");
    if (!switchesStored) failed.push_back("功能设置");
    if (!quickStored) failed.push_back("常用ETF");
    if (failed.empty()) return std::string();
    std::string text;
    // The last name is joined with 和 and the ones between with 、, so three failures read
    // 交易费用、功能设置和常用ETF. With a single failure the first test wins and no joiner appears.
    for (size_t i = 0; i < failed.size(); ++i)
        text += (i == 0 ? "" : i + 1 == failed.size() ? "和" : "、") + failed[i];
    text += "保存失败";
    // The switches and the quick list are the dialog's other settings when the fees are kept.
    if (failed.size() < 3 && !(feesStored && failed.size() == 2)) text += ",其它设置已保存";
    return text;
}

// ---- creation/redemption list report ----------------------------------------------------------------
namespace {

const char* const kCrlf = "\r\n";

// Formats into a stack buffer first and takes a heap buffer of the exact size only when the text
// did not fit. The output string is only appended to, so calls can be chained on one report.
void Appendf(std::string& out, const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    // A negative result is a formatting error; the output is left as it was.
    if (n < 0) return;
    // The count excludes the closing zero, so 255 characters still fit in the 256 bytes while 256
    // would have been cut.
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    // Very large doubles print longer than the small buffer.
    std::vector<char> big(size_t(n) + 1);
    // The first pass used up the argument list, so it has to be started again before the second
    // one.
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), size_t(n));
}

void Spaces(std::string& out, int n) {
    if (n > 0) out.append(size_t(n), ' ');
}

std::string Separator() { return std::string(161, '-'); }

// A text field read within its width (it need not end with a zero).
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// sp(n), the label, sp(8), the value, CRLF.
void Figure(std::string& out, int lead, const char* label, const std::string& value) {
    Spaces(out, lead);
    out += label;
    Spaces(out, 8);
    out += value;
    out += kCrlf;
}

}  // namespace

// Splits a yyyymmdd number by division and prints it unpadded: 20310405 gives 2031-4-5. Zero or a
// negative number falls back to 2000-1-1.
std::string ReportDate(int v) {
    int y = 2000, m = 1, d = 1;
    if (v > 0) {
        y = v / 10000;
        m = v % 10000 / 100;
        d = v % 100;
    }
    std::string s;
    Appendf(s, "%d-%d-%d", y, m, d);
    return s;
}

// The small addition lifts values that binary storage holds just under a half cent. For example
// 1.005 is stored slightly low and would print as 1.00; with the addition it prints as 1.01.
std::string ReportMoney(double value) {
    std::string s;
    Appendf(s, "%.2f", value + 0.00000005);
    return s;
}

// Unknown flags, '0' among them, read as 禁止. The trailing blanks belong to the text and push the
// rate that follows four places to the right in a report row.
std::string ReportFlag(char flag) {
    switch (flag) {
        case '1': return "允许";
        case '2': return "必须";
        case '3': return "退补    ";
        default: return "禁止    ";
    }
}

// The rows pointer may be null, which gives a report with an empty constituent table. The held
// argument is the number of rows really available and may differ from the count the record states.
std::string EtfListReport(const KRMD_struETFInfo& info, const KRMD_struETFBasket* rows, size_t held) {
    const std::string line = Separator();
    std::string out;
    out.reserve(4096 + held * 256);
    // Title and trading date.
    Spaces(out, 100);
    out += "申购赎回清单";
    out += kCrlf;
    Spaces(out, 104);
    out += "(" + ReportDate(info.nTradingDay) + ")";
    out += kCrlf;
    out += kCrlf;
    // Basic data.
    out += "基本信息";
    out += kCrlf + line + kCrlf;
    Spaces(out, 90);
    out += "基金代码:";
    // The field is read through FieldText because it may fill its whole width without a closing
    // zero, which "%s" on its own would run past.
    Appendf(out, "%15s", FieldText(info.szETFCode, sizeof info.szETFCode).c_str());
    out += kCrlf + line + kCrlf + kCrlf;
    // The previous trading day's figures.
    out += ReportDate(info.nPreTradingDay) + "日";
    Spaces(out, 5);
    out += "信息内容";
    out += kCrlf + line + kCrlf;
    Figure(out, 90, "现金差额:", ReportMoney(info.dCashComponent));
    Figure(out, 54, "最小申购、赎回单位资产净值:", ReportMoney(info.dUnitNAV));
    std::string nav;
    Appendf(nav, "%.4f", info.dNAV);
    Figure(out, 82, "基金份额净值:", nav);
    out += line + kCrlf + kCrlf;
    // The trading day's figures and conditions.
    out += ReportDate(info.nTradingDay) + "日";
    Spaces(out, 5);
    out += "信息内容";
    out += kCrlf + line + kCrlf;
    Figure(out, 82, "预估现金差额:", ReportMoney(info.dEstimatedCash));
    Figure(out, 66, "可以现金替代比例上限:", ReportMoney(info.dMaxCashRatio));
    Figure(out, 74, "是否需要公布IOPV:", info.cPublishIOPV != 0 ? "是" : "否");
    Figure(out, 70, "最小申购、赎回单位:", std::to_string(info.nCreationUnit));
    Figure(out, 58, "最小申购赎回单位现金红利:", ReportMoney(info.dUnitDividend));
    Figure(out, 66, "申购赎回组合证券只数:", std::to_string(info.nBasketCount));
    Figure(out, 82, "是否开放申购:", info.cCreationOpen != 0 ? "允许" : "不允许");
    // The redemption flag is the record's byte at 47.
    Figure(out, 82, "是否开放赎回:", info.cChar != 0 ? "允许" : "不允许");
    out += line + kCrlf + kCrlf;
    // Constituents.
    out += "组合信息内容";
    out += kCrlf + line + kCrlf;
    Spaces(out, 10);
    out += "证券代码";
    Spaces(out, 15);
    out += "证券简称";
    Spaces(out, 15);
    out += "股份数量";
    Spaces(out, 15);
    out += "现金替代标志";
    Spaces(out, 15);
    out += "现金替代保证金率";
    Spaces(out, 15);
    out += "固定替代金额";
    out += kCrlf;
    // A negative count must become 0 before the conversion to size_t, or it would turn into a huge
    // loop bound.
    const size_t count = info.nBasketCount > 0 ? size_t(info.nBasketCount) : 0;
    // Stops at the smaller of the stated count and the rows held, so a record announcing more
    // constituents than arrived does not read past the array.
    for (size_t i = 0; rows && i < count && i < held; ++i) {
        const KRMD_struETFBasket& r = rows[i];
        const std::string name = FieldText(r.szStockName, sizeof r.szStockName);
        Appendf(out, "%17s", FieldText(r.szStockCode, sizeof r.szStockCode).c_str());
        Appendf(out, "%27s", name.c_str());
        // Pads by half the byte length, two blanks per missing step up to five: an 8-byte name
        // gets 2 blanks, an empty one 10, and names of 10 bytes or more none.
        const int h = int(name.size() / 2);
        for (int k = h; k < 5; ++k) Spaces(out, 2);
        Appendf(out, "%20d", int(r.nQuantity));
        // The same scheme by digits, one blank per step up to six: 12000 has five digits, so q is
        // 2 and four blanks follow.
        const int q = int(std::to_string(r.nQuantity).size() / 2);
        for (int k = q; k < 6; ++k) Spaces(out, 1);
        Spaces(out, 20);
        out += ReportFlag(r.cSubstituteFlag);
        Spaces(out, 29);
        // The rate is held as a fraction, so 0.1 prints as 10.00%. The addition has the same
        // rounding purpose as in ReportMoney.
        Appendf(out, "%.2f%%", r.dSubstituteRate * 100 + 0.00000005);
        Spaces(out, 31);
        out += ReportMoney(r.dSubstituteCash);
        out += kCrlf;
    }
    out += line;
    return out;
}

}  // namespace etfdesk
