// The test peer's ETF basket file: reader and writer.
#include "KrPeerBasketFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace krpeer {
namespace {

// Turns the basket text into a KrPeerBasketList and back. The reader cuts the text into lines and
// each line into fields, and hands them to ReadEtf or ReadStock, which check and store one field
// at a time through small helpers that return false on bad input. Constituent lines belong to the
// ETF line last read, so line order matters. The list is built locally and reaches the caller only
// once the whole text has passed. Splitting a line yields at least one field, and empty fields are
// kept, so "a||b" gives three.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t bar = line.find('|', at);
        out.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return out;
        at = bar + 1;
    }
}

bool IsCode(const std::string& s) {
    if (s.size() != 6) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// A name of 1..max bytes without control characters.
bool IsName(const std::string& s, size_t max) {
    if (s.empty() || s.size() > max) return false;
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f) return false;
    return true;
}

// Reads a whole number in lo..hi; v is written only on success. Leading zeros pass, a lone "-"
// does not.
bool Whole(const std::string& s, long long lo, long long hi, long long* v) {
    if (s.empty() || s.size() > 19) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] >= '0' && s[i] <= '9') && !(i == 0 && s[i] == '-' && s.size() > 1)) return false;
    // Nineteen digits can still exceed a long long: 9999999999999999999 makes strtoll set errno to
    // ERANGE. strtoll never clears errno itself, so an old value would refuse a good number.
    errno = 0;
    const long long n = std::strtoll(s.c_str(), nullptr, 10);
    if (errno || n < lo || n > hi) return false;
    *v = n;
    return true;
}

// A decimal number: digits with at most one point and an optional leading minus (no exponent, no nan),
// stored at v (a field of a packed record: written byte-wise).
bool Decimal(const std::string& s, double lo, double hi, void* v) {
    if (s.empty() || s.size() > 32) return false;
    int points = 0, digits = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.')
            ++points;
        else if (!(i == 0 && s[i] == '-'))
            return false;
    }
    // ".5" and "5." pass, while "." and "-" have no digit and are refused.
    if (points > 1 || digits == 0) return false;
    const double d = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(d) || d < lo || d > hi) return false;
    std::memcpy(v, &d, sizeof d);
    return true;
}

// Stores the character '0' or '1', not the number; the writer puts that character back as it is.
bool Switch(const std::string& s, char* v) {
    if (s != "0" && s != "1") return false;
    *v = s[0];
    return true;
}

// yyyymmdd with a plausible month and day, or 0, stored at v as a 32-bit number (byte-wise).
bool Day(const std::string& s, void* v) {
    long long n = 0;
    if (!Whole(s, 0, 99991231, &n)) return false;
    // For 20240315, n / 100 % 100 gives month 3 and n % 100 gives day 15. The day is checked
    // against 31 whatever the month.
    if (n != 0 && (n < 19000101 || n / 100 % 100 < 1 || n / 100 % 100 > 12 || n % 100 < 1 || n % 100 > 31))
        return false;
    const int32_t day = int32_t(n);
    std::memcpy(v, &day, sizeof day);
    return true;
}

// Zero-fills the field first and copies at most size - 1 bytes, so the stored text always ends in
// a NUL and no old bytes stay behind it.
void Put(char* dst, size_t size, const std::string& src) {
    std::memset(dst, 0, size);
    std::memcpy(dst, src.data(), src.size() < size - 1 ? src.size() : size - 1);
}

// Stops at the first NUL or at the end of the field, so a field filled to its last byte is not
// read past.
std::string Text(const char* src, size_t size) {
    return std::string(src, strnlen(src, size));
}

std::string Number(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", d);
    // Trailing zeros and a bare point go: 2.500000 -> 2.5, 3.000000 -> 3.
    std::string s = buf;
    // The point check keeps the zeros of a whole number: without it "100" would shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is trimmed to "-0"; writing "0"
    // keeps the text the same after another read and write.
    if (s == "-0") s = "0";
    return s;
}

// One ETF line into e; null or why.
const char* ReadEtf(const std::vector<std::string>& f, KrPeerBasketEtf& e) {
    // The tag and 16 values. This check comes first because the code below indexes up to f[16]
    // without looking again; a trailing '|' counts as an 18th, empty field.
    if (f.size() != 17) return "ETF行应有17个字段";
    // Fields the line does not carry stay zero, among them nBasketCount, which is right for an ETF
    // without constituents.
    std::memset(&e.record, 0, sizeof e.record);
    KRMD_struETFInfo& r = e.record;
    r.cFirst = '1';
    if (!IsCode(f[1])) return "ETF代码应为6位数字";
    Put(r.szETFCode, sizeof r.szETFCode, f[1]);
    // The name is kept in a std::string rather than in the record, so the limit is a plain number
    // and not a field's size.
    if (!IsName(f[2], 31)) return "ETF名称为空、过长或含控制字符";
    e.name = f[2];
    long long n = 0;
    if (!Whole(f[3], 0, 1, &n)) return "市场应为0(深圳)或1(上海)";
    r.nValue = int32_t(n);
    if (!IsCode(f[4])) return "申赎代码应为6位数字";
    Put(r.szText2, sizeof r.szText2, f[4]);
    if (!Switch(f[5], &r.cPublishIOPV) || !Switch(f[6], &r.cCreationOpen) || !Switch(f[7], &r.cChar))
        return "IOPV发布、申购、赎回标志应为0或1";
    if (!Day(f[8], &r.nTradingDay) || !Day(f[9], &r.nPreTradingDay)) return "交易日应为yyyymmdd或0";
    if (!Whole(f[10], 1, 1000000000, &n)) return "申赎单位应为1到1000000000";
    r.nCreationUnit = int32_t(n);
    const double big = 1e12;
    if (!Decimal(f[11], 0, 1, &r.dMaxCashRatio)) return "现金替代比例上限应在0到1之间";
    if (!Decimal(f[12], -big, big, &r.dEstimatedCash) || !Decimal(f[13], -big, big, &r.dCashComponent))
        return "现金差额不是数字或超出范围";
    if (!Decimal(f[14], 0, big, &r.dUnitNAV) || !Decimal(f[15], 0, 1e6, &r.dNAV) ||
        !Decimal(f[16], 0, big, &r.dUnitDividend))
        return "净值或红利不是非负数字或超出范围";
    return nullptr;
}

const char* ReadStock(const std::vector<std::string>& f, KrPeerBasketStock& s) {
    if (f.size() != 7 && f.size() != 8) return "成分股行应有7或8个字段";
    std::memset(&s.row, 0, sizeof s.row);
    s.close = 0;
    if (!IsCode(f[1])) return "成分股代码应为6位数字";
    Put(s.row.szStockCode, sizeof s.row.szStockCode, f[1]);
    if (!IsName(f[2], sizeof s.row.szStockName - 1)) return "成分股名称为空、过长或含控制字符";
    Put(s.row.szStockName, sizeof s.row.szStockName, f[2]);
    long long n = 0;
    if (!Whole(f[3], 0, 1000000000, &n)) return "成分股数量应为0到1000000000";
    s.row.nQuantity = int32_t(n);
    if (f[4].size() != 1 || f[4][0] < '0' || f[4][0] > '5') return "现金替代标志应为0到5";
    s.row.cSubstituteFlag = f[4][0];
    if (!Decimal(f[5], 0, 10, &s.row.dSubstituteRate)) return "保证金率应在0到10之间";
    if (!Decimal(f[6], 0, 1e12, &s.row.dSubstituteCash)) return "替代金额不是非负数字或超出范围";
    // A given price is at least 0.01, so a close of 0 can only mean that the eighth field was
    // absent. A trailing '|' gives an empty field and is refused.
    if (f.size() == 8 && !Decimal(f[7], 0.01, 100000, &s.close)) return "收盘价应在0.01到100000元之间";
    return nullptr;
}

}  // namespace

// Only the first character is looked at: "510300" gives 1, "159915" gives 0, and an empty code
// gives 0.
int KrPeerBasketCodeMarket(const std::string& code) {
    return !code.empty() && (code[0] == '5' || code[0] == '6' || code[0] == '9') ? 1 : 0;
}

int KrReadPeerBasketText(const std::string& text, KrPeerBasketList* out, std::string* why) {
    auto refuse = [&](int line, const char* reason) {
        if (why) *why = reason;
        return line;
    };
    if (text.size() > kBasketFileMaxBytes) return refuse(1, "文件过大");
    KrPeerBasketList list;
    std::set<std::string> etfCodes, creationCodes, rowCodes;
    int line = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(at, end - at);
        // Steps past the newline. After a last line without one, at becomes size + 1 and the loop
        // ends; a final newline adds no extra line.
        at = end + 1;
        // Counted before blank and '#' lines are skipped, so a reported number matches the line in
        // an editor.
        ++line;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        const std::vector<std::string> f = Fields(l);
        if (f[0] == "ETF") {
            if (list.etfs.size() >= kBasketMaxEtfs) return refuse(line, "ETF过多");
            KrPeerBasketEtf e;
            if (const char* bad = ReadEtf(f, e)) return refuse(line, bad);
            if (!etfCodes.insert(f[1]).second) return refuse(line, "ETF代码重复");
            // Creation codes have their own set, so one may equal an ETF code but not another
            // creation code.
            if (!creationCodes.insert(f[4]).second) return refuse(line, "申赎代码重复");
            list.etfs.push_back(e);
            // Constituent codes are unique within one ETF only; the same stock may appear under
            // the next.
            rowCodes.clear();
        } else if (f[0] == "STK") {
            if (list.etfs.empty()) return refuse(line, "成分股行之前没有ETF行");
            KrPeerBasketEtf& e = list.etfs.back();
            if (e.rows.size() >= kBasketMaxRows) return refuse(line, "成分股过多");
            KrPeerBasketStock s;
            if (const char* bad = ReadStock(f, s)) return refuse(line, bad);
            if (!rowCodes.insert(f[1]).second) return refuse(line, "同一ETF的成分股代码重复");
            e.rows.push_back(s);
            // Updated with every row, so the count matches rows.size() whenever the reading ends.
            e.record.nBasketCount = int32_t(e.rows.size());
        } else {
            return refuse(line, "行首应为ETF或STK");
        }
    }
    // The + 1 also keeps an empty text from returning 0, which means success: no lines read gives
    // 1.
    if (list.etfs.empty()) return refuse(line + 1, "文件中没有ETF");
    // The only write to out, after the last possible refusal, which is what leaves the caller's
    // list unchanged on failure.
    if (out) *out = std::move(list);
    if (why) why->clear();
    return 0;
}

std::string KrWritePeerBasketText(const KrPeerBasketList& list) {
    // Both heading lines start with '#', so the reader skips them.
    std::string out = "# ETF|代码|名称|市场|申赎代码|IOPV|申购|赎回|交易日|前交易日|申赎单位|现金替代比例上限|"
                      "预估现金|现金差额|单位净值|净值|单位红利\n"
                      "# STK|代码|名称|数量|替代标志|保证金率|替代金额[|收盘价]\n";
    for (const KrPeerBasketEtf& e : list.etfs) {
        const KRMD_struETFInfo& r = e.record;
        out += "ETF|" + Text(r.szETFCode, sizeof r.szETFCode) + "|" + e.name + "|" + std::to_string(r.nValue) + "|" +
               Text(r.szText2, sizeof r.szText2) + "|" + std::string(1, r.cPublishIOPV) + "|" +
               std::string(1, r.cCreationOpen) + "|" + std::string(1, r.cChar) + "|" + std::to_string(r.nTradingDay) +
               "|" + std::to_string(r.nPreTradingDay) + "|" + std::to_string(r.nCreationUnit) + "|" +
               Number(r.dMaxCashRatio) + "|" + Number(r.dEstimatedCash) + "|" + Number(r.dCashComponent) + "|" +
               Number(r.dUnitNAV) + "|" + Number(r.dNAV) + "|" + Number(r.dUnitDividend) + "\n";
        for (const KrPeerBasketStock& s : e.rows) {
            const KRMD_struETFBasket& b = s.row;
            out += "STK|" + Text(b.szStockCode, sizeof b.szStockCode) + "|" + Text(b.szStockName, sizeof b.szStockName) +
                   "|" + std::to_string(b.nQuantity) + "|" + std::string(1, b.cSubstituteFlag) + "|" +
                   Number(b.dSubstituteRate) + "|" + Number(b.dSubstituteCash);
            // The eighth field is left out when there is no price, since the reader would refuse a
            // written 0.
            if (s.close > 0) out += "|" + Number(s.close);
            out += "\n";
        }
    }
    return out;
}

}  // namespace krpeer
