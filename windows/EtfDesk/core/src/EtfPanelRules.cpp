// The panels' input rules, texts and layouts (KrEtfPanelRules.h). GBK texts are written as byte escapes
// so that both presets compile the same bytes.
#include "KrEtfPanelRules.h"
#include "KrStockKitCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace etfdesk {

namespace {

// The format must consume exactly one double. A result longer than 63 characters is cut by the
// buffer.
std::string Printf(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The decimals a security's price takes.
int PriceDecimalsOf(bool etf) { return etf ? 3 : 2; }

}  // namespace

// ---- ETF selection panel --------------------------------------------------------------------------
std::string UnitEditText(const std::string& text) {
    // Keeps the edit between 1 and two digits: zero or a text that is no whole number becomes "1",
    // and "125" is cut to "12" instead of being limited to 99.
    const long long n = krstock::OrderQuantity(text);
    if (n <= 0) return "1";
    if (n >= 100) return text.substr(0, 2);
    return text;
}

std::string QuickEntryOf(const std::string& code) { return code + " "; }

// Undoes QuickEntryOf: "510050 " gives "510050". A text starting with a blank gives an empty code,
// which is how the padding of QuickLinkTexts is recognised.
std::string CodePartOf(const std::string& text) {
    const size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

// Changes the caller's list: a short one keeps the blank entries added here. The loop reads
// kQuickLinkCount entries, so kQuickPadCount has to be large enough to fill up even an empty list.
std::vector<std::string> QuickLinkTexts(std::vector<std::string>& list) {
    if (list.size() < size_t(kQuickLinkCount)) list.insert(list.end(), kQuickPadCount, "  ");
    std::vector<std::string> links;
    for (int i = 0; i < kQuickLinkCount; ++i) {
        const std::string code = CodePartOf(list[size_t(i)]);
        links.push_back(code.empty() ? std::string() : "<a>" + code + "</a>");
    }
    return links;
}

// Cuts head and tail by byte count without looking at what they hold. A text shorter than both
// together gives an empty result, which also keeps the subtraction from wrapping.
std::string LinkInner(const std::string& text, size_t head, size_t tail) {
    if (text.size() < head + tail) return std::string();
    return text.substr(head, text.size() - head - tail);
}

// An item whose code part is equal wins over an earlier one that merely contains the text, hence
// two passes. The empty code is refused first because find would match it in the first item.
int FindEtfItem(const std::vector<std::string>& items, const std::string& code) {
    if (code.empty()) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (CodePartOf(items[i]) == code) return int(i);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].find(code) != std::string::npos) return int(i);
    return -1;
}

// ---- numeric edit -----------------------------------------------------------------------------------
int WholeDigitsWithin(double maximum) {
    // Counts how many nines fit under the maximum: for 1000, 99 and 999 fit and 9999 does not, so
    // 3 digits. The result stays between 1 and 15.
    int digits = 1;
    for (double nines = 99; digits < 15 && nines <= std::floor(maximum); nines = nines * 10 + 9) ++digits;
    return digits;
}

// The whole parts are compared first, and the fraction matters only when they are equal. With a
// maximum of 10.5, "9.99" passes on its whole part alone, while "10.6" needs the fraction to be
// refused.
bool NumberWithin(const std::string& text, double maximum) {
    const size_t point = text.find('.');
    const long long whole = krstock::OrderQuantity(text.substr(0, point));
    if (whole < 0) return false;
    const double top = std::floor(maximum);
    if (double(whole) != top) return double(whole) < top;
    // At the maximum's whole part: a fraction above the maximum's own goes over it.
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Adds the digits up by place: for "10.25" f becomes 0.2 and then 0.25. The characters are
    // taken as digits, so the text has to be checked for that beforehand.
    double f = 0, scale = 0.1;
    for (char c : fraction) {
        f += (c - '0') * scale;
        scale /= 10;
    }
    return top + f <= maximum;
}

// Builds the format first, "%.3f" for 3 decimals, then prints with it. Limiting the decimals to 0
// through 20 keeps the format valid and inside its buffer.
std::string NumberText(double value, int decimals) {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals));
    return Printf(format, value);
}

// ---- single order panel -----------------------------------------------------------------------------
std::string QuantityStep(const std::string& text, bool up) {
    // Moves the leading digit by one: the step is the power of ten given by the text's length, so
    // "300" goes up to "400" and down to "200".
    const long long n = krstock::OrderQuantity(text);
    if (n < 0) return text;  // no whole number: nothing moves
    if (n == 0) return up ? "1" : text;
    const int L = int(text.size());
    long long step = 1;
    for (int i = 1; i < L; ++i) step *= 10;
    long long result;
    if (up) {
        result = n + step;
    } else {
        // Going down from a leading 1 uses the next smaller step, so "100" becomes "90" instead of
        // dropping to 0. For "1" the step is 0 and the text stays "1".
        if (!text.empty() && text[0] == '1') step /= 10;  // 0 for a one-digit "1"
        result = n - step;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", result);
    return buf;
}

// Works in units of 1/10000, so a step is 0.001 for an ETF and 0.01 otherwise. "1.234" for an ETF
// is 12340, goes up to 12350 and prints as "1.235".
std::string PriceStep(const std::string& text, bool etf, bool up) {
    // The text read exactly (to four decimals; anything else counts as 0), stepped in price units.
    const long long step = etf ? 10 : 100;
    long long v = krstock::OrderPrice(text, 4) + (up ? step : -step);
    if (v < 0) v = 0;  // a price never goes below zero
    return NumberText(double(v) / 10000.0, PriceDecimalsOf(etf));
}

// Drops "<a>" in front and six bytes behind, that is "</a>" and the two bytes before it, then
// appends four zeros. A link showing 5 followed by a two-byte character gives "50000".
std::string AmountLinkQuantity(const std::string& linkText) { return LinkInner(linkText, 3, 6) + "0000"; }

// Kinds 0 to 9 pick an ask level and 10 to 19 a bid level, so 12 reads bid[2]. An unlisted kind
// leaves 0 and yields a zero price text, not an empty one.
std::string PricePickText(const PickBook& book, int kind, bool etf) {
    double v = 0;
    if (kind >= 0 && kind <= 9)
        v = book.ask[kind];
    else if (kind >= 10 && kind <= 19)
        v = book.bid[kind - 10];
    else if (kind == 1000)
        v = book.upper;
    else if (kind == 1001)
        v = book.lower;
    else if (kind == 1002)
        v = book.last;
    return NumberText(v / 10000.0, PriceDecimalsOf(etf));
}

int64_t CanBuyQuantity(double funds, double price) {
    if (!(funds > 0)) return 0;
    if (price < 0.000001) price = 1;
    const double q = std::floor(funds / price);
    // Converting a double beyond the int64 range is undefined, so large quotients are capped
    // before the cast.
    return q >= 9.2e18 ? INT64_MAX : int64_t(q);
}

// Cuts, never rounds: "1.2349" becomes "1.234" for an ETF and "1.23" otherwise.
std::string CutPriceDecimals(const std::string& price, bool etf) {
    const size_t point = price.find('.');
    if (point == std::string::npos) return price;
    const size_t keep = point + 1 + size_t(PriceDecimalsOf(etf));
    return price.size() > keep ? price.substr(0, keep) : price;
}

// Judges by the text's length, not its value, so "1.230" has too many decimals for a security that
// is no ETF.
bool TooManyDecimals(const std::string& price, bool etf) { return CutPriceDecimals(price, etf) != price; }


// The quantity is tested first, so it is what gets reported when both are wrong. The price test is
// written negated so that a price that is not a number is refused as well.
OrderCheck CheckBuy(int quantity, double price) {
    if (quantity <= 0 || quantity % 100 != 0) return kOrderBadBuyQuantity;
    if (!(price > 0.000001)) return kOrderBadPrice;
    return kOrderOk;
}

// Unlike a buy, a sell may be an odd lot: 150 passes here and fails in CheckBuy.
OrderCheck CheckSell(int quantity, double price) {
    if (quantity <= 0) return kOrderBadQuantity;
    if (!(price > 0.000001)) return kOrderBadPrice;
    return kOrderOk;
}

const char* OrderCheckText(OrderCheck c) {
    switch (c) {
    // The literals are split because a hex escape takes in every hex digit that follows it.
    // Without the break, the digit after \xDA would be read as part of that escape.
    case kOrderBadBuyQuantity: return "\xC2\xF2\xC8\xEB\xCA\xFD\xC1\xBF\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA" "0\xC7\xD2\xCE\xAA" "100\xB5\xC4\xD5\xFB\xCA\xFD\xB1\xB6";
    case kOrderBadQuantity: return "\xCA\xFD\xC1\xBF\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA" "0";
    case kOrderBadPrice: return "\xBC\xDB\xB8\xF1\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA" "0";
    default: return "";
    }
}

// ---- basket order panel and trade bars --------------------------------------------------------------
const std::vector<MapEntry>& PriceModeItems() {
    // The entries stand in list order, which is not the order of the codes: 3 sits between 13 and
    // 14, and 2 comes last. Code must use the value, not the position. The table is built on the
    // first call and lives on, so the returned reference stays valid.
    static const std::vector<MapEntry> items = {
        {"\xD7\xD4\xB6\xAF\xC5\xCC\xBF\xDA", 0}, {"\xD5\xC7\xCD\xA3\xBC\xDB", 1},
        {"\xC2\xF4\xA2\xE2", 4}, {"\xC2\xF4\xA2\xE1", 5}, {"\xC2\xF4\xA2\xE0", 6}, {"\xC2\xF4\xA2\xDF", 7}, {"\xC2\xF4\xA2\xDE", 8},
        {"\xC2\xF4\xA2\xDD", 9}, {"\xC2\xF4\xA2\xDC", 10}, {"\xC2\xF4\xA2\xDB", 11}, {"\xC2\xF4\xA2\xDA", 12}, {"\xC2\xF4\xA2\xD9", 13},
        {"\xD7\xEE\xD0\xC2", 3},
        {"\xC2\xF2\xA2\xD9", 14}, {"\xC2\xF2\xA2\xDA", 15}, {"\xC2\xF2\xA2\xDB", 16}, {"\xC2\xF2\xA2\xDC", 17}, {"\xC2\xF2\xA2\xDD", 18},
        {"\xC2\xF2\xA2\xDE", 19}, {"\xC2\xF2\xA2\xDF", 20}, {"\xC2\xF2\xA2\xE0", 21}, {"\xC2\xF2\xA2\xE1", 22}, {"\xC2\xF2\xA2\xE2", 23},
        {"\xB5\xF8\xCD\xA3\xBC\xDB", 2},
    };
    return items;
}

// The values run from 20 down to -20 with gaps between 5, 10 and 20. An offset such as 7 has no
// text and cannot be chosen from this list.
const std::vector<MapEntry>& PriceOffsetItems() {
    static const std::vector<MapEntry> items = {
        {"\xC9\xCF\xB8\xA1" "20", 20}, {"\xC9\xCF\xB8\xA1" "10", 10}, {"\xC9\xCF\xB8\xA1" "5", 5}, {"\xC9\xCF\xB8\xA1" "4", 4}, {"\xC9\xCF\xB8\xA1" "3", 3},
        {"\xC9\xCF\xB8\xA1" "2", 2}, {"\xC9\xCF\xB8\xA1" "1", 1}, {"\xB2\xBB\xB8\xA1\xB6\xAF", 0}, {"\xCF\xC2\xB8\xA1" "1", -1}, {"\xCF\xC2\xB8\xA1" "2", -2},
        {"\xCF\xC2\xB8\xA1" "3", -3}, {"\xCF\xC2\xB8\xA1" "4", -4}, {"\xCF\xC2\xB8\xA1" "5", -5}, {"\xCF\xC2\xB8\xA1" "10", -10}, {"\xCF\xC2\xB8\xA1" "20", -20},
    };
    return items;
}

namespace {
// Compares whole texts byte by byte. When nothing matches, value keeps what the caller had in it.
bool Lookup(const std::vector<MapEntry>& items, const std::string& text, int& value) {
    for (const MapEntry& e : items)
        if (text == e.text) {
            value = e.value;
            return true;
        }
    return false;
}
}  // namespace

bool PriceModeCode(const std::string& text, int& code) { return Lookup(PriceModeItems(), text, code); }
bool PriceOffsetTicks(const std::string& text, int& ticks) { return Lookup(PriceOffsetItems(), text, ticks); }

// Kinds 0 and 1 take the buy settings, 2 and 3 the sell settings; out receives the mode, then the
// ticks. The lookups' results are not passed on: an unknown text leaves its element of out
// unchanged while true is returned, so the caller should fill out beforehand.
bool PriceSettingOf(int kind, const std::string& buyMode, const std::string& buyOffset, const std::string& sellMode,
                    const std::string& sellOffset, int out[2]) {
    if (kind < 0 || kind > 3) return false;
    const bool buy = kind <= 1;
    PriceModeCode(buy ? buyMode : sellMode, out[0]);
    PriceOffsetTicks(buy ? buyOffset : sellOffset, out[1]);
    return true;
}

std::string CountText(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}
std::string Price4Text(double v) { return Printf("%.4f", v); }
// Scales to ten thousands before rounding: 123456 prints as "12.35" followed by the two-byte unit.
std::string AmountWanText(double v) { return Printf("%.2f", v / 10000.0) + "\xCD\xF2"; }
std::string Figure2Text(double v) { return Printf("%.2f", v); }

// The pairs '2' and '4', and '3' and '5', share a text, so the flag cannot be recovered from what
// is shown.
std::string SubstitutionFlagText(char flag) {
    switch (flag) {
    case '0': return "\xBD\xFB\xD6\xB9";
    case '1': return "\xD4\xCA\xD0\xED";
    case '2':
    case '4': return "\xB1\xD8\xD0\xEB";
    case '3':
    case '5': return "\xCD\xCB\xB2\xB9";
    default: return std::string();
    }
}

// ---- layouts ----------------------------------------------------------------------------------------
namespace {
// A box at (x, y) of w by h; a size below zero becomes zero.
Box At(int x, int y, int w, int h) {
    Box b;
    b.left = x;
    b.top = y;
    b.right = x + (w < 0 ? 0 : w);
    b.bottom = y + (h < 0 ? 0 : h);
    return b;
}
}  // namespace

// Keeps a strip of 90 at the bottom for the panel and gives the grid the rest. A height of 180 or
// less returns before move is set. For a width of 1200 the panel starts at 120 and is 1080 wide.
DetailLayout DetailViewLayout(int cx, int cy, int contentWidth) {
    DetailLayout d;
    if (cy - 90 <= 90) return d;
    d.move = true;
    d.grid = At(0, 0, cx, cy - 90);
    d.panelX = cx <= 900 ? 0 : cx / 2 - 480;
    // Pulls the panel left when its content would run past the right edge: at a width of 1200,
    // content of 1100 moves the start from 120 to 100. Content wider than the window starts at 0.
    if (contentWidth > 0 && d.panelX > cx - contentWidth) d.panelX = cx - contentWidth > 0 ? cx - contentWidth : 0;
    d.panelY = cy - 90;
    d.panelWidth = cx - d.panelX;
    d.panelHeight = cy - d.panelY;
    return d;
}

// For the rectangle 0, 0, 1000, 600 half is 500: the left grid spans 4 to 369, the right one 387
// to 760, and the panel 760 to 1000. The 240 of the panel is already contained in the 256 taken
// off w.
QueryLayout QueryWindowLayout(int L, int T, int R, int B, int H, int barHeight) {
    QueryLayout q;
    q.valid = R > L && B > T;
    if (!q.valid) return q;
    const int top = T + H, bottom = B - 5, x0 = L + 4, w = R - x0 - 256, half = (R - L) / 2;
    q.tab = At(L, T, R - L, B - T);
    q.entrust = At(x0, top, w + 15, bottom - top);
    // These three share one box, which works because QueryTabParts shows at most one of them on a
    // tab.
    q.transaction = q.entrust;
    q.log = q.entrust;
    q.funds = At(x0 + 50, top + 5, w - 50, 20);
    q.position = At(x0, top + 21, w + 15, bottom - top - 20);
    // A bar taller than 28 grows upwards: barTop moves up by the excess, so the bar's lower edge
    // stays at bottom + 3 and the grids above give up the height.
    const int barH = barHeight > 28 ? barHeight : 28, barTop = bottom - 25 - (barH - 28);
    q.sGrid = At(x0, top, half - 135, barTop - top);
    q.barS = At(x0, barTop, half - 135, barH);
    q.eGrid = At(x0 + half - 117, top, half - 127, barTop - top);
    q.barE = At(x0 + half - 117, barTop, half - 127, barH);
    q.panel = At(x0 + 2 * half - 244, top, 240, bottom - top);
    return q;
}

// The panel belongs to each tab, and an unknown tab shows it alone.
unsigned QueryTabParts(int tab) {
    switch (tab) {
    case 0: return kQpSGrid | kQpEGrid | kQpBarS | kQpBarE | kQpPanel;
    case 1: return kQpEntrust | kQpPanel;
    case 2: return kQpTransaction | kQpPanel;
    case 3: return kQpPosition | kQpFunds | kQpPanel;
    case 4: return kQpLog | kQpPanel;
    default: return kQpPanel;
    }
}

}  // namespace etfdesk
