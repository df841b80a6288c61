// TrendScope's arithmetic: minute slots of a trading day, axis ranges, cursor columns, the tick
// series and its zoom, tab rectangles and the value texts of the order-book and indicator panels.
// Pure functions and plain data, no Windows header: the chart windows call these and only draw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace krtrend {

// Colours as 0x00BBGGRR (the GDI layout).
constexpr uint32_t Rgb(int r, int g, int b) {
  return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16);
}
constexpr uint32_t kRed = Rgb(255, 0, 0);
constexpr uint32_t kGreen = Rgb(0, 230, 0);
constexpr uint32_t kAxisGreen = Rgb(0, 255, 0);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kYellow = Rgb(255, 255, 85);
constexpr uint32_t kPureYellow = Rgb(255, 255, 0);

constexpr int kSlots = 241;  // slot 0 is the opening point, 1..240 the trading minutes

struct Rect {
  int l = 0, t = 0, r = 0, b = 0;
  int W() const { return r - l; }
  int H() const { return b - t; }
  bool operator==(const Rect& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};

// A price sent as value x 10000.
inline double PriceOf(uint32_t x10000) {
  return x10000 / 10000.0 + 0.0000005;
}
inline bool NearZero(double v) {
  return v > -0.00001 && v < 0.00001;
}

// ---- minute slots --------------------------------------------------------------------------------

// Slot of a time HHMMSSmmm, or -1 before 09:30:00.000.
int MinuteSlot(int t);
// 09:15:00.000 .. 09:29:59.999.
inline bool InCallAuction(int t) {
  return t >= 91500000 && t <= 92999999;
}

// One input row of a day's minute slots (an option tick or an underlying minute row).
struct MinuteRow {
  int time = 0;  // HHMMSSmmm
  int64_t openInterest = 0;
  int64_t cumVolume = 0;   // as reported
  double cumAmount = 0;    // as reported
  uint32_t refPrice = 0;   // x10000
  uint32_t openPrice = 0;  // x10000, 0 until opened
  uint32_t lastPrice = 0;  // x10000
};

struct MinuteDay {
  double price[kSlots];
  int64_t minuteVolume[kSlots];
  int64_t openInterest[kSlots];
  int64_t cumVolume[kSlots];
  double cumAmount[kSlots];
  int lastSlot = 0;
  double lastPrice = 0;
  int64_t lastMinuteVolume = 0;
  int64_t lastOpenInterest = 0;
  MinuteDay() { Clear(); }
  void Clear();
};

struct MinuteRules {
  int divisor = 1;               // the underlying's shares become lots: volume / 100, amount / 100
  bool openNeedsVolume = false;  // the underlying's opening row also needs a cumulative volume
};

// Rebuilds every slot from the rows of a day in time order (the whole day each call): slot
// mapping, the opening point, and the completion that carries empty minutes forward.
void BuildMinuteDay(const MinuteRow* rows, int n, double refPrice, int64_t refOpenInterest, const MinuteRules& rules,
                    MinuteDay& day);

// Average price of slot i: amount / volume / unit, the slot's price when either is 0.
double AveragePrice(const MinuteDay& day, int i, int64_t unit);

// ---- axes ----------------------------------------------------------------------------------------

// Minimum step and rounding up to one unit of the last shown decimal (+0.000002).
double NormaliseStep(double step, int precision);

struct PriceAxis {
  double bottom = 0, step = 0, top = 0;
  double ref = 0;  // the reference after the computation (a non-positive one becomes the top)
};
// Range over [lowest, highest] with the reference on the middle row; rows >= 2.
PriceAxis CenteredPriceAxis(double lowest, double highest, double ref, int rows, int precision);
// The tick view's: from the lowest price upward (or ref +- 6 units when nothing is shown), 12 rows.
PriceAxis TickPriceAxis(bool any, double lowest, double highest, double ref, int precision);

enum class LabelStyle {
  Option,    // "%.4f" for 4 decimals, else "%.3f"; colour by row
  ThreeWay,  // "%.4f" / "%.2f" / "%.3f"; colour by row
  TickView,  // as ThreeWay; colour by the value against the reference
};
struct AxisLabel {
  std::string left, right;
  uint32_t colour = kWhite;
};
// Labels of rows 0..rows, top to bottom.
std::vector<AxisLabel> PriceLabels(const PriceAxis& axis, int rows, int precision, LabelStyle style);

// Volume axis from 0: step = greatest / rows + 1 (at least 1); rows 0 counts as 1.
int64_t VolumeStep(int64_t greatest, int rows);
struct IntAxis {
  int64_t bottom = 0, step = 1, top = 0;
  int rows = 0;
};
IntAxis OpenInterestAxis(int64_t lowest, int64_t highest, int volumeRows);

// ---- cursor --------------------------------------------------------------------------------------

// The slot under a cursor column u (pixels from the frame's left) with w pixels per minute, and the
// time text shown for it ("09:25" .. "15:00").
int CursorSlot(int u, double w, std::string* text);

// Percent text of the title row: "-" when p is empty or equal to ref in 1/10000, else signed "%.2f%%".
std::string TitlePercent(double p, double ref);
uint32_t TitleColour(double p, double ref);
// "%.Nf".
std::string Fixed(double v, int decimals);

// ---- tick view -----------------------------------------------------------------------------------

struct TickRow {
  int time = 0;  // HHMMSSmmm
  int64_t cumVolume = 0;
  uint32_t lastPrice = 0;  // x10000; 0 = no trade, skipped
};

struct TickSeries {
  std::vector<double> price;
  std::vector<int64_t> volume;  // per trade
  std::vector<int64_t> cumVolume;
  std::vector<int> time;  // HHMMSS
  bool first = true;
  void Clear();
  void Append(const TickRow* rows, int n);
  int Size() const { return (int)cumVolume.size(); }
};

// Zoom of the shown count by WM_USER+1101: up doubles (above 398 -> 400), down halves (below 25 -> 25).
int ZoomShown(int shown, bool up);
inline int VisibleStart(int n, int shown) {
  return n > shown ? n - shown : 0;
}
// Indices of the trades that get a ten-minute time mark among the shown trades [start, end).
std::vector<int> TimeMarks(const std::vector<int>& times, int start, int end, double w);

// ---- tab strip -----------------------------------------------------------------------------------

enum { kTabTop = 1, kTabBottom = 2, kTabBottomLeft = 0x10 };
struct TabLayout {
  Rect pageArea, band;
  std::vector<Rect> tabs;
  std::vector<Rect> pages;  // where each page goes, after the cover mode
};
// client: the client rectangle, window: the window rectangle in client coordinates; widths: the
// captions' natural widths.
TabLayout LayoutTabs(int flags, const Rect& client, const Rect& window, const std::vector<int>& widths, int cover);
inline int TabFlags(int style) {
  return (style & 0x1F) ? (style & 0x1F) : kTabTop;
}

// ---- order book and indicators -------------------------------------------------------------------

struct Cell {
  std::string text;
  uint32_t colour = kWhite;
};
// Order-book price: "%.3f" / "%.2f" / "%.4f", "-" for 0, coloured against the reference.
Cell BookPrice(uint32_t price, uint32_t ref, int precision);
Cell BookVolume(int64_t volume, bool stockMode);

struct QuoteValues {
  uint32_t last = 0, ref = 0, settle = 0, open = 0, high = 0, low = 0, upper = 0, lower = 0;
  int change = 0;
  double changePercent = 0, amount = 0;
  int64_t volume = 0, openInterest = 0, refOpenInterest = 0, bidTotal = 0, askTotal = 0;
  int precision = 3;
  bool stockMode = false;
};
// Change and percent from the last and reference prices.
void SetChange(QuoteValues& q);
struct QuoteRow {
  const char* leftLabel;
  Cell left;
  const char* rightLabel;
  Cell right;
};
std::vector<QuoteRow> QuoteRows(const QuoteValues& q);

// The trading-state text of the phase characters (table A when second is 0, table B otherwise).
std::string StateText(int secondTable, char c1, char c2, int suspended);
std::string DaysText(int days);

struct IndicatorValues {
  char code[24] = {};
  int moneyness = 2;
  int64_t volume = 0;
  double theoretical = 0, intrinsic = 0, timeValue = 0, high = 0, low = 0, delta = 0, theta = 0, gamma = 0, vega = 0,
         impliedVol = 0;
};
struct IndicatorRow {
  const char* label;
  Cell value;
  int labelIndent;  // pixels from the left edge
};
std::vector<IndicatorRow> IndicatorRows(const IndicatorValues& v);

}  // namespace krtrend
