// Cell formatting, the editor's key rules and the sort arrow outline.
#include "KrListRules.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

namespace {

// Turns raw record bytes into the text of a list cell, decides what a key does to the text of a
// numeric cell editor, and computes the outline of the sort arrow. These parts keep no state: each
// takes its input as arguments and returns text, a key result or points. Cell text is formatted
// through a buffer of 512 bytes, so longer output is cut at 511 characters. The key rules work on
// the text without its commas, then group it again and carry the caret over by counting the
// characters that are not commas.
std::string Printf(const char* fmt, ...) __attribute__((format(ms_printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = _vsnprintf(buf, sizeof(buf) - 1, fmt, ap);
    va_end(ap);
    // _vsnprintf leaves no terminator when the output fills or exceeds the count, and returns a
    // negative number when it is cut, so the end is set here and the length measured again below.
    buf[sizeof(buf) - 1] = 0;
    if (n < 0 || n >= (int)sizeof(buf)) n = (int)strlen(buf);
    return std::string(buf, (size_t)n);
}

// The value's first bytes, zero-filled up to sizeof(T).
template <typename T>
T ValueOf(const char* p, int len) {
    // Copying through a zeroed array lets a field be shorter than T and lie at any alignment. The
    // filled bytes are the high ones, so a short field is widened without its sign.
    T v{};
    char bytes[sizeof(T)] = {};
    memcpy(bytes, p, (size_t)std::min<int>(len, (int)sizeof(T)));
    memcpy(&v, bytes, sizeof(T));
    return v;
}

std::string Decimals(double v, int decimals) {
    decimals = std::max(0, std::min(10, decimals));
    return Printf("%.*f", decimals, v);
}

bool IsDigitKey(UINT vk) { return (vk >= '0' && vk <= '9') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9); }
// The codes of the top-row digits equal their ASCII characters and lie below VK_NUMPAD0, so one
// comparison tells the two ranges apart.
char DigitOf(UINT vk) { return (char)(vk >= VK_NUMPAD0 ? '0' + (vk - VK_NUMPAD0) : vk); }

std::string NoCommas(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ',') out += c;
    return out;
}

// The position in formatted after as many non-comma characters as plainPos counts.
int CaretIn(const std::string& formatted, int plainPos) {
    // Stops as soon as enough characters are counted, so the caret lands before a comma, not after
    // it: in "1,234" position 1 gives 1 and position 2 gives 3.
    int seen = 0;
    for (int i = 0; i < (int)formatted.size(); ++i) {
        if (seen >= plainPos) return i;
        if (formatted[i] != ',') ++seen;
    }
    return (int)formatted.size();
}

// The inverse of CaretIn: turns a caret in grouped text into a count of the characters that are
// not commas.
int PlainBefore(const std::string& s, int pos) {
    int n = 0;
    for (int i = 0; i < pos && i < (int)s.size(); ++i)
        if (s[i] != ',') ++n;
    return n;
}

}  // namespace

std::string KrListFormatCell(const KRLISTCTRL_HEAD& head, const char* record, int recordSize, int row) {
    // Row numbers need no record, so this case comes before the check that refuses a null record
    // or a field outside it.
    if (head.nFormat == KR_LISTCELL_ROWNO) return Printf("%d", row + 1);
    if (!record || !KrListHeadFits(head, recordSize)) return std::string();
    const char* p = record + head.nOffset;
    const int len = head.nLength;
    switch (head.nFormat) {
    case KR_LISTCELL_DATE: {
        // The date is one decimal number: 20240305 splits into 2024, 3 and 5 and shows as
        // "2024-03-05".
        int v = ValueOf<int>(p, len);
        return Printf("%d-%.2d-%.2d", v / 10000, v % 10000 / 100, v % 100);
    }
    case KR_LISTCELL_TIME: {
        int v = ValueOf<int>(p, len);
        return Printf("%.2d:%.02d:%.02d", v / 10000, v % 10000 / 100, v % 100);
    }
    case KR_LISTCELL_DOUBLE: {
        // Not a number: a figure its window could not work out (a price it needs has not come).
        const double v = ValueOf<double>(p, len);
        return std::isnan(v) ? std::string("-") : Decimals(v, head.nDecimals);
    }
    case KR_LISTCELL_INT: return Printf("%d", ValueOf<int>(p, len));
    case KR_LISTCELL_INT64: return Printf("%I64d", ValueOf<long long>(p, len));
    case KR_LISTCELL_BYTES: {
        // Steps of 1024: 1536 shows as "1.50 K". A negative count takes the first branch and stays
        // in bytes.
        long long v = ValueOf<long long>(p, len);
        if (v < 1024) return Printf("%I64d B", v);
        if (v < (1LL << 20)) return Printf("%.2f K", v / 1024.0);
        if (v < (1LL << 30)) return Printf("%.2f M", v / (double)(1LL << 20));
        if (v < (1LL << 40)) return Printf("%.2f G", v / (double)(1LL << 30));
        return Printf("%.2f T", v / (double)(1LL << 40));
    }
    case KR_LISTCELL_MSTIME: {
        // Hours, minutes, seconds and milliseconds in one number: 93005123 gives "09:30:05.123".
        int v = ValueOf<int>(p, len);
        return Printf("%.2d:%.02d:%.02d.%03d", v / 10000000, v % 10000000 / 100000, v % 100000 / 1000, v % 1000);
    }
    // The stored integer is the value times 10000: 123456 with two decimals shows as "12.35".
    case KR_LISTCELL_FIXED4: return Decimals(ValueOf<long long>(p, len) / 10000.0, head.nDecimals);
    case KR_LISTCELL_PERCENT: return Printf("%.2f%%", ValueOf<double>(p, len));
    default:  // the text codes and the owner's: the bytes as they stand
        // A text that fills its whole field has no terminator, so the search for one stops at len.
        return std::string(p, strnlen(p, (size_t)len));
    }
}

std::string KrGroupThousands(const std::string& plain) {
    size_t point = plain.find('.');
    std::string whole = point == std::string::npos ? plain : plain.substr(0, point);
    std::string rest = point == std::string::npos ? std::string() : plain.substr(point);
    std::string out;
    int digits = (int)whole.size();
    for (int i = 0; i < digits; ++i) {
        // A comma goes in where the characters left are a multiple of three: "1234567.89" gets
        // them at i = 1 and i = 4. The part from the point on is never grouped.
        if (i > 0 && (digits - i) % 3 == 0) out += ',';
        out += whole[(size_t)i];
    }
    return out + rest;
}

// Mode 1 takes whole numbers, mode 2 decimals. With swallow set the edit must not see the key;
// with setText the returned text and selection replace the edit's own. Swallow without setText
// therefore means the key is refused and nothing changes.
KrEditKeyResult KrEditForListKey(const std::string& text, int selStart, int selEnd, UINT vk, int mode, int decimals,
                                 int maxDigits, bool thousands) {
    KrEditKeyResult r = {false, false, text, selStart, selEnd};
    if (mode != 1 && mode != 2) return r;  // free text: the edit does everything
    const int len = (int)text.size();
    selStart = std::max(0, std::min(selStart, len));
    selEnd = std::max(selStart, std::min(selEnd, len));
    const bool digit = IsDigitKey(vk);
    const bool point = vk == VK_DECIMAL || vk == VK_OEM_PERIOD;
    const bool back = vk == VK_BACK, del = vk == VK_DELETE;
    if (vk == VK_TAB) return r;
    if (mode == 1 && !(digit || back || del)) {
        r.swallow = true;
        return r;
    }
    if (mode == 2) {
        if (!(digit || back || del || point)) {
            // Inside a full fraction the caret may still move.
            size_t pos = text.find('.');
            bool full = pos != std::string::npos && (int)(len - (int)pos - 1) >= decimals && selStart > (int)pos;
            r.swallow = !(full && (vk == VK_LEFT || vk == VK_RIGHT));
            return r;
        }
        if (back && text.empty()) {
            r.swallow = true;
            return r;
        }
        size_t pos = text.find('.');
        if (pos == std::string::npos) {
            // The point would replace the selection, so only what follows selEnd becomes the
            // fraction: with 3 decimals, "12345" refuses a point at caret 1 (four behind) and
            // takes it at caret 2.
            if (point) {
                // A point may not leave more digits behind it than the decimals allow.
                if (len - selEnd > decimals) {
                    r.swallow = true;
                    return r;
                }
                if (text.empty()) {
                    r.swallow = r.setText = true;
                    r.text = "0.0";
                    // The last zero is left selected, so the next digit typed replaces it: "0.0"
                    // and then 5 gives "0.5".
                    r.selStart = 2, r.selEnd = 3;
                    return r;
                }
                if (selStart == 0 && selEnd == 0) {
                    r.swallow = r.setText = true;
                    r.text = "0." + text;
                    r.selStart = r.selEnd = 2;
                    return r;
                }
                return r;  // the edit inserts it
            }
        } else {
            if (point) {
                r.swallow = true;
                return r;
            }
            int fraction = len - (int)pos - 1;
            // A full fraction refuses digits at a bare caret, while backspace is left to the edit.
            // Typing over a selection goes on, since it makes the text no longer.
            if (fraction >= decimals && selStart > (int)pos && selStart == selEnd) {
                r.swallow = !back;
                return r;
            }
        }
    }

    // The digit step: the key changes the text itself.
    r.swallow = true;
    if (selStart != selEnd) {
        std::string t = text.substr(0, (size_t)selStart) + (digit ? std::string(1, DigitOf(vk)) : std::string()) +
                        text.substr((size_t)selEnd);
        // Counted before the commas go: "1,234" with "234" selected and 9 typed gives "1,9", one
        // character before the selection plus the new digit, so caret 2 in "19".
        int plainCaret = PlainBefore(t, selStart) + (digit ? 1 : 0);
        t = NoCommas(t);
        // This limit counts the whole text without commas, point and fraction included; maxDigits
        // plays no part here.
        if (t.size() > 10) return r;
        std::string shown = thousands ? KrGroupThousands(t) : t;
        r.setText = true;
        r.text = shown;
        r.selStart = r.selEnd = CaretIn(shown, plainCaret);
        return r;
    }
    if (!digit && !back) return r;  // the delete key does nothing here
    std::string t = text;
    int caret = selStart;
    if (back) {
        if (caret == 0) return r;
        // Erasing a comma only moves the caret: "1,234" at caret 2 becomes "1234", is grouped
        // again to "1,234" and ends at caret 1.
        t.erase((size_t)caret - 1, 1);
        --caret;
    } else {
        t.insert((size_t)caret, 1, DigitOf(vk));
        ++caret;
    }
    int plainCaret = PlainBefore(t, caret);
    std::string plain = NoCommas(t);
    std::string whole, fraction;
    if (mode == 2) {
        size_t p = plain.find('.');
        std::string intText = p == std::string::npos ? plain : plain.substr(0, p);
        fraction = p == std::string::npos ? std::string() : plain.substr(p);
        if (!intText.empty()) {
            // The integer part as a number: leading zeros go, and the caret with them.
            std::string printed = std::to_string(strtoll(intText.c_str(), nullptr, 10));
            int dropped = (int)intText.size() - (int)printed.size();
            // Typing 5 after "0" gives "05", printed as "5": one character dropped, so the caret
            // goes from 2 to 1. Mode 1 keeps its leading zeros.
            if (plainCaret > 0) plainCaret = std::max(0, plainCaret - std::min(dropped, plainCaret));
            whole = printed;
        }
    } else {
        whole = plain;
    }
    if ((int)whole.size() > maxDigits) return r;
    std::string shown = (thousands ? KrGroupThousands(whole) : whole) + fraction;
    r.setText = true;
    r.text = shown;
    r.selStart = r.selEnd = CaretIn(shown, plainCaret);
    return r;
}

// A nonzero state points up, zero points down. The y values count from 0, so item.top is taken as
// 0. For right 100 and bottom 24, B is 6 and the tip is (88, 6) pointing up or (86, 18) pointing
// down.
void KrSortArrowPath(const RECT& item, int state, POINT out[5]) {
    const int B = (item.bottom - item.top) / 4;
    const int R = item.right, H = item.bottom;
    if (state != 0) {
        out[0] = POINT{R - 2 * B, B};
        out[1] = POINT{R - B, H - B - 1};
        out[2] = POINT{R - 2 * B, H - B - 6};
        out[3] = POINT{R - 3 * B - 2, H - B - 1};
    } else {
        out[0] = POINT{R - 2 * B - 2, H - B};
        out[1] = POINT{R - 3 * B - 1, B};
        out[2] = POINT{R - 2 * B - 2, B + 5};
        out[3] = POINT{R - B - 1, B};
    }
    out[4] = out[0];
}
