// The ETF desk's grid, picker and tab strip rules (see KrEtfDeskCore.h).
#include "KrEtfDeskCore.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <sstream>

namespace etfdesk {

namespace {
// "选择" and "不交易" in GBK.
const char kChooseColumn[] = "\xD1\xA1\xD4\xF1";
const char kNoTradeColumn[] = "\xB2\xBB\xBD\xBB\xD2\xD7";
}  // namespace

bool IsCopyHiddenColumn(const std::string& name) { return name == kChooseColumn || name == kNoTradeColumn; }

// Builds tab-separated text: one header line, one line per present row, then an empty line that
// closes the block even when there are no rows.
std::string GridCopyText(const std::vector<std::string>& columns, const std::vector<CopyRow>& rows) {
    std::ostringstream out;
    // The classic locale keeps digit grouping and decimal commas out of the numbers, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    for (const std::string& c : columns) {
        if (IsCopyHiddenColumn(c)) continue;
        out << c << '\t';
    }
    out << '\n';
    for (const CopyRow& r : rows) {
        if (!r.present) continue;
        for (const CopyCell& c : r.cells) {
            switch (c.kind) {
                // raw-number: the copied row keeps the cell's whole value for the sheet it is pasted into
                case CopyKind::Real: out << c.real << '\t'; break;
                case CopyKind::Text: out << c.text << '\t'; break;
                case CopyKind::Int32: out << c.integer << '\t'; break;
                // Writes no tab either, so values stay under their headings only while Bool cells
                // sit in the columns the header loop skips.
                case CopyKind::Bool: break;
            }
        }
        out << '\n';
    }
    out << '\n';
    return out.str();
}

TwoHeaderLayout TwoHeaderGeometry(int clientTop, int clientLeft, int clientRight, int H, const std::vector<int>& spans,
                                  const std::vector<HeaderSpan>& columns) {
    TwoHeaderLayout l;
    l.band = Box{clientLeft, clientTop, clientRight, clientTop + H};
    l.rowTop = clientTop + H / 2 + 10;
    l.rowBottom = clientTop + H + H / 2 + 10;
    l.cornerExtra = H;
    const int groupBottom = l.rowTop + 1;  // one pixel below the top of the column row
    size_t first = 0;
    // Spans consume the columns in order, hidden ones included; a group's box runs from its
    // leftmost to its rightmost visible column.
    for (size_t k = 0; k < spans.size(); ++k) {
        const int span = std::max(0, spans[k]);
        const size_t end = std::min(columns.size(), first + (size_t)span);
        int left = INT_MAX, right = INT_MIN;
        for (size_t c = first; c < end; ++c) {
            if (!columns[c].visible) continue;
            left = std::min(left, columns[c].left);
            right = std::max(right, columns[c].right);
        }
        // False when the group has no visible column, as left and right then keep their start
        // values. Skipped groups make groupIndex necessary to map a box back to its span.
        if (left < right) {
            l.groups.push_back(Box{left, clientTop, right, groupBottom});
            l.groupIndex.push_back((int)k);
        }
        first = end;
    }
    return l;
}

int PickerSkip(int scrollPos, int Hc, int count) {
    if (count <= 0 || Hc <= 0 || !PickerOverflows(Hc, count)) return 0;
    const long long moved = std::max(0, scrollPos - kPickHome);
    // Pixels of track per row: Hc 200 with 50 rows gives 4, so a thumb moved 40 pixels skips 10
    // rows.
    const int per = Hc / count;
    // With more rows than pixels a row gets no pixel of the track: take the share directly.
    long long n = per > 0 ? moved / per : moved * count / Hc;
    return (int)std::min<long long>(n, count - 1);
}

int PickerWheel(int scrollPos, int delta, int Hc) {
    // Integer division drops partial notches: a delta of 60 moves nothing.
    const int next = scrollPos - delta / 120 * kPickLine;
    // A step that would leave the range is dropped whole, not cut to the limit.
    return next > 18 && next < Hc - 20 ? next : scrollPos;
}

int PickerThumbFromClick(int y, int Hc) { return y >= Hc - 42 ? y - 20 : y; }

int PickerThumbFromDrag(int y, int scrollPos, int Hc) {
    if (y > 22 && y < Hc - 30) return y >= Hc - 42 ? y - 30 : y;
    // Outside the drag range the thumb stays put, unless it already lies past Hc - 20; then it
    // returns to Hc - 28.
    return scrollPos > Hc - 20 ? Hc - 28 : scrollPos;
}

int PickerRowAt(int y, int skip, int count) {
    // Needed before the division, which truncates toward zero and would take a point just above
    // the first row for that row.
    if (y < kPickFirstRow) return -1;
    const int row = skip + (y - kPickFirstRow) / kPickLine;
    return row < count ? row : -1;
}

std::vector<Box> PickerTabs(const std::vector<int>& textWidths) {
    std::vector<Box> out;
    int x = 10;
    for (int w : textWidths) {
        out.push_back(Box{x, 1, x + w + 20, 21});
        x += w + 20;
    }
    return out;
}

std::vector<Box> TabStripRects(const std::vector<int>& textWidths, int top, int H) {
    std::vector<Box> out;
    int x = 10;
    for (int w : textWidths) {
        out.push_back(Box{x, top + 1, x + w + 20, top + 1 + H});
        // Advances 10 less than the tab's width, so neighbours overlap: widths 30 and 40 give
        // 10-60 and 50-110.
        x += w + 10;
    }
    return out;
}

Box TabStripLabel(int stripWidth, int top, int H) {
    const int left = stripWidth / 2 - 108;
    return Box{left, top + 1, left + 80, top + 1 + H};
}

int TabStripHit(const std::vector<Box>& rects, int x, int y) {
    // Searches from the last tab, so the later one wins where TabStripRects overlaps them: x 55 in
    // that example hits tab 1.
    for (int i = (int)rects.size() - 1; i >= 0; --i) {
        const Box& b = rects[(size_t)i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return i;
    }
    return -1;
}

}  // namespace etfdesk
