// KrEtfDeskCore.h - the ETF desk's rules without windows: the text the grids copy, the geometry of
// the two-row grid header, and the layout rules of the ETF picker's drop list and the image tab
// strip. Portable (no Windows header): the window classes in EtfDeskModule call these, the host
// build tests them under the sanitizers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace etfdesk {

// ---- copy text ----------------------------------------------------------------------------------
// One cell as the copy sees it: the window side maps a cell value onto one of these kinds.
enum class CopyKind {
    Real,    // written as a stream writes a double ("%g", six significant digits)
    Text,    // written as it is
    Int32,   // written as a signed 32-bit integer
    Bool,    // a check cell: writes nothing, not even its tab
};
struct CopyCell {
    CopyKind kind = CopyKind::Text;
    double real = 0;
    std::string text;
    int32_t integer = 0;
    bool flag = false;
};
// An absent row (present false) is skipped without a line.
struct CopyRow {
    bool present = true;
    std::vector<CopyCell> cells;
};
// The header line (every column name but "选择" and "不交易", each followed by a tab, then "\n"),
// a line per present row (each cell followed by a tab, check cells left out, then "\n") and a final
// "\n". Column names and texts are GBK and copied byte for byte.
std::string GridCopyText(const std::vector<std::string>& columns, const std::vector<CopyRow>& rows);
// True for the two column names the header line leaves out.
bool IsCopyHiddenColumn(const std::string& name);

// ---- two-row header -----------------------------------------------------------------------------
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    bool Empty() const { return right <= left || bottom <= top; }
};
// A column's header cell left and right now; visible false for a hidden column.
struct HeaderSpan {
    int left = 0, right = 0;
    bool visible = true;
};
struct TwoHeaderLayout {
    Box band;                 // the band filled with the header background, H high from the client top
    int rowTop = 0;           // the column header row, moved down: client top + H / 2 + 10
    int rowBottom = 0;        //   ... to client top + H + H / 2 + 10
    std::vector<Box> groups;  // one per group that covers at least one visible column, in group order
    std::vector<int> groupIndex;  // the group each box belongs to
    int cornerExtra = 0;      // the select-all corner grows by H
};
// H is the group band's height; spans are the groups' column counts left to right (group 0 from
// column 0); columns the header cells of the columns in index order. A group running past the last
// column ends there; a group with no visible column has no box.
TwoHeaderLayout TwoHeaderGeometry(int clientTop, int clientLeft, int clientRight, int H, const std::vector<int>& spans,
                                  const std::vector<HeaderSpan>& columns);
// The whole header height a two-row grid needs so its rows start under the moved column row.
inline int TwoHeaderTotalHeight(int H) { return H + H / 2 + 10; }

// ---- ETF picker drop list -----------------------------------------------------------------------
constexpr int kPickBand = 23;        // the tab band at the top
constexpr int kPickLine = 18;        // one painted row
constexpr int kPickFirstRow = 24;    // top of the first painted row
constexpr int kPickStrip = 10;       // the scroll strip at the right
constexpr int kPickHome = 22;        // scroll position and selection line at rest
// The painted group rows skipped at a scroll position (list client height Hc, count rows in the
// group): none while they all fit; else the position's share of the rows, never dividing by zero
// and never past the last row.
int PickerSkip(int scrollPos, int Hc, int count);
// Whether the group's rows overflow the list (the thumb shows and the rows scroll).
inline bool PickerOverflows(int Hc, int count) { return (long long)count * kPickLine > Hc; }
// The scroll position after a wheel turn of delta (120 a notch, positive up): 18 pixels a notch,
// kept only when it stays strictly between 18 and Hc - 20.
int PickerWheel(int scrollPos, int delta, int Hc);
// The thumb position a click at y in the strip gives (y, or y - 20 within 42 pixels of the bottom).
int PickerThumbFromClick(int y, int Hc);
// The thumb position a drag at y gives: y when 22 < y < Hc - 30 (y - 30 within 42 pixels of the
// bottom); otherwise the old position, pulled back to Hc - 28 when it is past Hc - 20.
int PickerThumbFromDrag(int y, int scrollPos, int Hc);
// The group row (0-based within the group) painted under y, or -1 above the rows or past the end.
int PickerRowAt(int y, int skip, int count);
// The market tabs' rectangles from the text widths (x from 10, each text width + 20 wide).
std::vector<Box> PickerTabs(const std::vector<int>& textWidths);

// ---- image tab strip ----------------------------------------------------------------------------
// The tabs' rectangles from the text widths (x from 10; each text width + 20 wide and H high from
// top + 1; x moves by text width + 10, so neighbours overlap).
std::vector<Box> TabStripRects(const std::vector<int>& textWidths, int top, int H);
// The extra label beside the strip while its first tab is current: 80 wide, its left edge 108
// pixels left of the strip's centre.
Box TabStripLabel(int stripWidth, int top, int H);
// The tab a point hits (the last one drawn wins where two overlap), or -1.
int TabStripHit(const std::vector<Box>& rects, int x, int y);

}  // namespace etfdesk
