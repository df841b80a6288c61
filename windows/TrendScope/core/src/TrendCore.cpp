// TrendScope's arithmetic (see KrTrendCore.h).
#include "KrTrendCore.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace krtrend {

namespace {
// Differences and sums of counters from the wire wrap rather than overflow on absurd rows.
int64_t Diff(int64_t a, int64_t b) {
  return (int64_t)((uint64_t)a - (uint64_t)b);
}
int64_t Sum(int64_t a, int64_t b) {
  return (int64_t)((uint64_t)a + (uint64_t)b);
}
int64_t Mul(int64_t a, int64_t b) {
  return (int64_t)((uint64_t)a * (uint64_t)b);
}
// fmt must consume exactly one double. snprintf cuts the text to 63 characters, so a huge value is
// shortened and never overruns buf.
std::string Fmt(const char* fmt, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
std::string FmtI(int64_t v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%lld", (long long)v);
  return buf;
}
}  // namespace

std::string Fixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 8) decimals = 8;
  char buf[64];
  snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// ---- minute slots ----------------------------------------------------------------------------------

int MinuteSlot(int t) {
  // A malformed time (minutes of 60 or more) stays inside its hour's slots.
  auto in = [](int slot, int hi) { return slot < hi ? slot : hi; };
  // Callers must test for -1 before indexing, as BuildMinuteDay does; the other returns lie within
  // 1..240.
  if (t < 93000000) return -1;
  // Dividing by 100000 drops seconds and milliseconds: 94512000 (09:45:12.000) gives 1 + 1512000 /
  // 100000 = slot 16.
  if (t < 100000000) return in(1 + (t - 93000000) / 100000, 30);
  if (t < 110000000) return in(31 + (t - 100000000) / 100000, 90);
  if (t < 113000000) return in(91 + (t - 110000000) / 100000, 120);
  // The lunch break shares slot 121 with 13:00, so a row stamped 11:30 is overwritten once a 13:00
  // row arrives.
  if (t < 130000000) return 121;
  if (t < 140000000) return in(121 + (t - 130000000) / 100000, 180);
  if (t < 150000000) return in(181 + (t - 140000000) / 100000, 240);
  // Closing rows from 15:00 on join 14:59 in the last slot, which keeps the index below kSlots.
  return 240;
}

void MinuteDay::Clear() {
  for (int i = 0; i < kSlots; ++i) {
    price[i] = 0;
    minuteVolume[i] = openInterest[i] = cumVolume[i] = 0;
    cumAmount[i] = 0;
  }
  lastSlot = 0;
  lastPrice = 0;
  lastMinuteVolume = lastOpenInterest = 0;
}

void BuildMinuteDay(const MinuteRow* rows, int n, double refPrice, int64_t refOpenInterest, const MinuteRules& rules,
                    MinuteDay& d) {
  // Clearing comes before the input test, so null or empty rows leave a zeroed day; refPrice is
  // not filled in then.
  d.Clear();
  if (!rows || n <= 0) return;
  const int div = rules.divisor > 0 ? rules.divisor : 1;
  bool opened = false;
  for (int k = 0; k < n; ++k) {
    const MinuteRow& r = rows[k];
    // Only the first row that qualifies writes the opening point. Later rows carry the open price
    // too and must not replace slot 0.
    if (!opened && r.openPrice != 0 && (!rules.openNeedsVolume || r.cumVolume != 0)) {
      opened = true;
      // Outside the call auction the opening point is the previous reference with no volume. A
      // qualifying row stamped 09:15 to 09:29 replaces it with the real open and the auction's
      // volume and amount.
      d.price[0] = r.refPrice ? PriceOf(r.refPrice) : refPrice;
      if (InCallAuction(r.time)) {
        d.price[0] = PriceOf(r.openPrice);
        d.minuteVolume[0] = d.cumVolume[0] = r.cumVolume / div;
        d.openInterest[0] = r.openInterest;
        d.cumAmount[0] = r.cumAmount / div;
      } else {
        d.minuteVolume[0] = d.cumVolume[0] = 0;
        d.openInterest[0] = refOpenInterest;
        d.cumAmount[0] = 0;
      }
    }
    const int s = MinuteSlot(r.time);
    // Rows before 09:30 can feed slot 0 above but own no minute slot.
    if (s < 0) continue;
    // Each row overwrites its slot whole, so the last row of a minute wins. This is why the rows
    // must come in time order.
    d.price[s] = PriceOf(r.lastPrice);
    if (r.lastPrice == 0) d.price[s] = 0;  // no trade in the row: carried below
    d.cumVolume[s] = r.cumVolume / div;
    d.openInterest[s] = r.openInterest;
    d.cumAmount[s] = r.cumAmount / div;
    if (s > d.lastSlot) d.lastSlot = s;
  }
  // Taken before the carry below: it is 0 when the last slot's final row had no trade, while
  // price[lastSlot] itself gets filled afterwards.
  d.lastPrice = d.price[d.lastSlot];
  // Slot 0 needs its fallbacks before the loop, because slot 1 copies from it and the values
  // travel on from there.
  if (NearZero(d.price[0])) d.price[0] = refPrice;
  if (d.openInterest[0] == 0) d.openInterest[0] = refOpenInterest;
  // Runs upward so that each slot copies from one already completed. Slots after lastSlot stay
  // zero.
  for (int j = 1; j <= d.lastSlot; ++j) {
    // The gap is filled before the difference is taken. Cumulative volumes 100, 0, 130 become 100,
    // 100, 130, so the empty minute has volume 0 and the next one 30; unfilled, they would give
    // -100 and 130.
    if (d.cumVolume[j] == 0) d.cumVolume[j] = d.cumVolume[j - 1];
    d.minuteVolume[j] = Diff(d.cumVolume[j], d.cumVolume[j - 1]);
    if (d.openInterest[j] == 0) d.openInterest[j] = d.openInterest[j - 1];
    if (NearZero(d.price[j])) d.price[j] = d.price[j - 1];
    if (d.cumAmount[j] < 0.000001) d.cumAmount[j] = d.cumAmount[j - 1];
  }
  d.lastMinuteVolume = d.minuteVolume[d.lastSlot];
  d.lastOpenInterest = d.openInterest[d.lastSlot];
}

double AveragePrice(const MinuteDay& d, int i, int64_t unit) {
  // An amount of 50000 over a volume of 10 with unit 10000 gives 0.5. The index is not checked, so
  // i must lie in 0..240.
  if (d.cumVolume[i] != 0 && unit != 0) return d.cumAmount[i] / (double)d.cumVolume[i] / (double)unit;
  return d.price[i];
}

// ---- axes ------------------------------------------------------------------------------------------

double NormaliseStep(double s, int precision) {
  // Any precision other than 3 is handled as four decimals, 2 included.
  const double m = precision == 3 ? 0.001 : 0.0001;
  const double q = precision == 3 ? 1000.0 : 10000.0;
  if (s < m) s = m;
  // A tiny bias keeps a whole unit whole where the division came out a hair below it.
  const double units = s * 10 * q + 1e-6;
  // Beyond this the conversions to int below could overflow, so a huge step is returned unrounded.
  if (units > 2e9) return s;
  // units counts tenths of the last decimal. With precision 3, 0.0123 gives 123, is not whole and
  // becomes 0.013002; 0.012 gives 120 and stays. A remainder under a tenth is ignored.
  if ((int)units % 10 != 0) s = (int)(s * q + 1) / q + 0.000002;
  return s;
}

PriceAxis CenteredPriceAxis(double lowest, double highest, double ref, int rows, int precision) {
  PriceAxis a;
  if (rows < 2) rows = 2;
  double step = NormaliseStep((highest - lowest) / rows, precision);
  // The top is derived from the rounded step, not from highest, so whole rows fit between the two
  // ends.
  double top = lowest + rows * step;
  double bottom = lowest;
  // Without a reference there is nothing to centre on. The range runs up from lowest, and the top
  // stands in as the reference for the percent labels.
  if (ref <= 0) {
    a.bottom = lowest;
    a.top = top;
    a.step = step;
    a.ref = top;
    return a;
  }
  // The wider side sets both halves. With ref 1.00, lowest 0.98 and top 1.06, the bottom is
  // mirrored to 0.94.
  if (top - ref > ref - lowest) {
    bottom = 2 * ref - top;
  } else {
    top = 2 * ref - lowest;
    bottom = lowest;
  }
  step = NormaliseStep((top - bottom) / rows, precision);
  a.step = step;
  // Puts the reference on row rows / 2, the same row that PriceLabels paints white.
  a.bottom = ref - (rows / 2) * step;
  a.top = ref + (rows / 2) * step;
  a.ref = ref;
  return a;
}

PriceAxis TickPriceAxis(bool any, double lowest, double highest, double ref, int precision) {
  PriceAxis a;
  const double unit = precision == 3 ? 0.001 : 0.0001;
  double top, bottom;
  if (any) {
    top = highest;
    bottom = lowest;
  } else {
    top = ref + 6 * unit;
    bottom = ref - 6 * unit;
  }
  double step = (top - bottom) / 12;
  // Covers a flat series, where top equals bottom and the step would be 0.
  if (step < unit) step = unit;
  a.step = NormaliseStep(step, precision == 3 ? 3 : 4);
  a.bottom = bottom;
  // Recomputed from the rounded step, so the 12 rows end here and not necessarily on highest.
  a.top = bottom + 12 * a.step;
  a.ref = ref;
  return a;
}

std::vector<AxisLabel> PriceLabels(const PriceAxis& axis, int rows, int precision, LabelStyle style) {
  std::vector<AxisLabel> out;
  if (rows < 2) return out;
  const char* fmt;
  const char* zero;
  if (style == LabelStyle::Option) {
    fmt = precision == 4 ? "%.4f" : "%.3f";
    zero = precision == 4 ? "0.0000" : "0.000";
  } else {
    fmt = precision == 4 ? "%.4f" : precision == 2 ? "%.2f" : "%.3f";
    zero = precision == 3 ? "0.000" : precision == 2 ? "0.00" : "0.0000";
  }
  bool zeroShown = false, pctZeroShown = false;
  for (int i = 0; i <= rows; ++i) {
    AxisLabel l;
    const double v = axis.top - i * axis.step;
    if (style == LabelStyle::TickView) {
      const double d = v - axis.ref;
      l.colour = d > 0.00001 ? kRed : (std::fabs(d) < 0.00001 ? kWhite : kAxisGreen);
    } else {
      l.colour = i < rows / 2 ? kRed : (i == rows / 2 ? kWhite : kAxisGreen);
    }
    // Rows descend, so only the first one at or below zero gets the zero text and the rest stay
    // blank. Values 0.003, 0.001, -0.001, -0.003 read "0.003", "0.001", "0.000" and nothing.
    if (v > 0) {
      l.left = Fmt(fmt, v);
    } else if (!zeroShown) {
      l.left = zero;
      zeroShown = true;
    }
    // Avoids dividing by a zero reference.
    if (axis.ref == 0) {
      l.right = "0.00%";
    } else if (v > 0) {
      // The percent is shown without a sign: 1.05 and 0.95 against 1.00 both read "5.00%", and
      // only the colour tells them apart.
      l.right = Fmt("%.2f%%", std::fabs((v - axis.ref) * 100 / axis.ref + 0.0000005));
    } else if (!pctZeroShown) {
      l.right = "100.00%";
      pctZeroShown = true;
    }
    out.push_back(l);
  }
  return out;
}

int64_t VolumeStep(int64_t greatest, int rows) {
  if (rows <= 0) rows = 1;
  // The extra 1 keeps the top above the greatest value: 1000 over 4 rows gives step 251 and top
  // 1004. If the sum wraps, the next line falls back to 1.
  int64_t s = Sum(greatest / rows, 1);
  return s < 1 ? 1 : s;
}

IntAxis OpenInterestAxis(int64_t lowest, int64_t highest, int volumeRows) {
  IntAxis a;
  // Uses two rows fewer than the volume axis when that has more than three. For 1000..1100 and 6
  // volume rows this gives 4 rows, step 26 and top 1104.
  a.rows = volumeRows > 3 ? volumeRows - 2 : volumeRows;
  if (a.rows <= 0) a.rows = 1;
  a.step = Sum(Diff(highest, lowest) / a.rows, 1);
  if (a.step < 1) a.step = 1;
  a.bottom = lowest;
  a.top = Sum(lowest, Mul(a.rows, a.step));
  return a;
}

// ---- cursor ----------------------------------------------------------------------------------------

// The slot follows the minute mapping of the records, so the value shown under the cursor is the one
// of the minute its time text names (10:00 is slot 31, 13:00 slot 121, 14:59 slot 240).
int CursorSlot(int u, double w, std::string* text) {
  char buf[16];
  int slot;
  // Pixel column where each stretch starts, being its first slot number times w. They must match
  // the bounds in MinuteSlot.
  const int b1 = (int)w, b31 = (int)(31 * w), b91 = (int)(91 * w), b121 = (int)(121 * w), b181 = (int)(181 * w),
            b241 = (int)(241 * w);
  auto mm = [](int m, char* out, const char* hour) { snprintf(out, 16, m < 10 ? "%s0%d" : "%s%d", hour, m); };
  // Tested first because the later branches divide by w.
  if (w <= 0) {
    snprintf(buf, sizeof buf, "09:25");
    slot = 0;
  } else if (u < b1) {
    snprintf(buf, sizeof buf, "09:25");
    slot = 0;
  } else if (u < b31) {
    // With w = 2 and u = 11, b1 is 2 and m is 30 + 4, so the text is "09:34" and the slot 5, as
    // MinuteSlot gives for that minute.
    int m = 30 + (int)((u - b1) / w);
    mm(m, buf, "09:");
    slot = m - 29;
  } else if (u < b91) {
    int m = (int)((u - b31) / w);
    mm(m, buf, "10:");
    slot = m + 31;
  } else if (u < b121) {
    // This stretch is only 30 slots wide, so the text runs to 11:29 and the next column is 13:00.
    int m = (int)((u - b91) / w);
    mm(m, buf, "11:");
    slot = m + 91;
  } else if (u < b181) {
    int m = (int)((u - b121) / w);
    mm(m, buf, "13:");
    slot = m + 121;
  } else if (u < b241) {
    int m = (int)((u - b181) / w);
    mm(m, buf, "14:");
    slot = m + 181;
  } else {
    snprintf(buf, sizeof buf, "15:00");
    slot = 240;
  }
  if (slot < 0) slot = 0;
  if (slot > 240) slot = 240;
  if (text) *text = buf;
  return slot;
}

std::string TitlePercent(double p, double ref) {
  if (NearZero(p)) return "-";
  // Both prices are cut to whole 1/10000 units, so smaller differences count as unchanged. The b
  // == 0 test also guards the division.
  const int64_t a = (int64_t)(p * 10000), b = (int64_t)(ref * 10000);
  if (a == b || b == 0) return "-";
  return Fmt("%.2f%%", (double)(a - b) * 100 / (double)b);
}

uint32_t TitleColour(double p, double ref) {
  if (NearZero(p)) return kWhite;
  const double d = p - ref;
  if (d > 0) return kRed;
  if (d > -0.00001) return kWhite;
  return kAxisGreen;
}

// ---- tick view -------------------------------------------------------------------------------------

void TickSeries::Clear() {
  price.clear();
  volume.clear();
  cumVolume.clear();
  time.clear();
  first = true;
}

void TickSeries::Append(const TickRow* rows, int n) {
  // Index of the first new trade that has a predecessor. The very first trade has none, so the row
  // loop gives it its own cumulative volume; the loop after it covers the others. All four vectors
  // therefore end equally long.
  size_t from = cumVolume.size();
  if (from == 0) from = 1;
  for (int k = 0; rows && k < n; ++k) {
    const TickRow& r = rows[k];
    // The volume of a skipped row is not lost, since the next trade's difference includes it.
    if (r.lastPrice == 0) continue;
    price.push_back(PriceOf(r.lastPrice));
    time.push_back(r.time / 1000);
    cumVolume.push_back(r.cumVolume);
    if (first) {
      volume.push_back(r.cumVolume);
      first = false;
    }
  }
  for (size_t j = from; j < cumVolume.size(); ++j) {
    // A missing cumulative volume repeats the previous one, so that trade gets volume 0 and the
    // next difference is not inflated.
    if (cumVolume[j] == 0) cumVolume[j] = cumVolume[j - 1];
    volume.push_back(Diff(cumVolume[j], cumVolume[j - 1]));
  }
}

int ZoomShown(int shown, bool up) {
  if (up) {
    shown *= 2;
    // 200 goes straight to 400, while 199 gives 398 first and 400 on the next step.
    if (shown > 398) shown = 400;
  } else {
    shown /= 2;
    if (shown < 25) shown = 25;
  }
  return shown;
}

std::vector<int> TimeMarks(const std::vector<int>& times, int start, int end, double w) {
  std::vector<int> marks;
  int lastMinute = -1, lastMark = -1;
  if (end > (int)times.size()) end = (int)times.size();
  for (int i = start < 0 ? 0 : start; i < end; ++i) {
    // Drops the seconds: 101037 becomes 101000. The remainder by 1000 is 0 only when the minute
    // ends in 0.
    const int m = times[i] / 100 * 100;
    if (m == lastMinute || m % 1000 != 0) continue;
    // Only the first trade of a minute can carry the mark, except at the window's left edge, where
    // the minute may have begun before start.
    if (i != start && times[i - 1] / 100 * 100 == m) continue;
    lastMinute = m;
    // Marks stay at least 70 pixels apart; with w = 2 that is 35 trades. A mark left out does not
    // move lastMark.
    if (lastMark < 0 || (i - lastMark) * w >= 70) {
      marks.push_back(i);
      lastMark = i;
    }
  }
  return marks;
}

// ---- tab strip -------------------------------------------------------------------------------------

TabLayout LayoutTabs(int flags, const Rect& client, const Rect& win, const std::vector<int>& widths, int cover) {
  TabLayout L;
  // Also keeps the equal-share division below from dividing by zero.
  if (widths.empty()) return L;
  L.pageArea = client;
  if (flags & kTabTop)
    L.pageArea.t += 30;
  else
    L.pageArea.b -= 28;
  if (flags & kTabTop)
    L.band = {win.l, win.t + 1, win.r, win.t + 28};
  else if (flags & kTabBottom)
    L.band = {win.l, win.b - 28, win.r, win.b - 1};
  else
    L.band = {win.l + 3, win.b - 28, win.r, win.b - 1};
  int sum = 0;
  for (int w : widths) sum += w;
  if (L.band.W() < sum) {
    // Too narrow for the captions: all tabs get the same width and the remainder stays free on the
    // right. A band of 200 with 3 tabs gives 66 each.
    const int share = L.band.W() / (int)widths.size();
    int x = L.band.l;
    for (size_t k = 0; k < widths.size(); ++k, x += share) L.tabs.push_back({x, L.band.t, x + share - 1, L.band.b});
  } else if (flags & kTabTop) {
    // Top tabs are placed from the right edge leftward, so the first caption is the rightmost.
    // With band.r = 300 and width 60, the first tab spans 237..296 and the next ends at 236.
    int x = L.band.r - 4;
    for (int w : widths) {
      L.tabs.push_back({x - w + 1, L.band.t, x, L.band.b});
      x -= w;
    }
  } else {
    int x = L.band.l + ((flags & kTabBottom) ? 50 : 0);
    for (int w : widths) {
      L.tabs.push_back({x, L.band.t, x + w - 1, L.band.b});
      x += w;
    }
  }
  // r lives outside the loop, so the shifts add up from page to page. In cover mode 1 the second
  // page starts 36 px higher and ends 28 px lower than pageArea. Modes other than 1 to 3 give
  // every page the plain area.
  Rect r = L.pageArea;
  for (size_t k = 0; k < widths.size(); ++k) {
    if (cover == 3) {
      r.b += 20;
    } else if (cover == 1 || cover == 2) {
      r.b += 14;
      if (k == 0)
        r.t -= 22;
      else if (cover == 1)
        r.t -= 14;
    }
    L.pages.push_back(r);
  }
  return L;
}

// ---- order book and indicators ---------------------------------------------------------------------

namespace {
uint32_t AgainstRef(uint32_t p, uint32_t ref) {
  return p > ref ? kRed : (p < ref ? kGreen : kWhite);
}
uint32_t BySign(double c) {
  return c > 0 ? kRed : (c < 0 ? kGreen : kWhite);
}
std::string PriceText(uint32_t p, int precision) {
  // The small addend lifts exact halves: 12345 with 3 decimals reads 1.235.
  return Fixed(p / 10000.0 + 0.0000005, precision);
}
Cell PriceCell(uint32_t p, int precision, uint32_t colour) {
  if (p == 0) return {"-", colour};
  return {PriceText(p, precision), colour};
}
Cell IntCell(int64_t v, uint32_t colour) {
  return {v == 0 ? "-" : FmtI(v), colour};
}
}  // namespace

Cell BookPrice(uint32_t price, uint32_t ref, int precision) {
  if (price == 0) return {"-", kWhite};
  const char* fmt = precision == 3 ? "%.3f" : precision == 2 ? "%.2f" : "%.4f";
  return {Fmt(fmt, price / 10000.0 + 0.0000005), AgainstRef(price, ref)};
}

Cell BookVolume(int64_t volume, bool stockMode) {
  // Shares become lots, so fewer than 100 shares show as "-".
  if (stockMode) volume /= 100;
  return IntCell(volume, Rgb(255, 255, 0));
}

void SetChange(QuoteValues& q) {
  // Widened to signed before subtracting, as unsigned prices would wrap on a fall. Without a last
  // price the change is 0, not minus the reference.
  q.change = q.last ? (int)((int64_t)q.last - (int64_t)q.ref) : 0;
  q.changePercent = q.ref ? q.change * 100.0 / q.ref : 0;
}

std::vector<QuoteRow> QuoteRows(const QuoteValues& q) {
  std::vector<QuoteRow> rows;
  const int n = q.precision;
  // change and changePercent are used as stored, so SetChange has to run first when the prices
  // have changed. This colour also serves the last price and the settlement.
  const uint32_t cc = BySign(q.change);
  Cell pct = std::fabs(q.changePercent) < 0.000001 ? Cell{"-", cc} : Cell{Fmt("%.2f%%", q.changePercent), cc};
  Cell change = q.change == 0 ? Cell{"-", cc} : Cell{Fixed(q.change / 10000.0, n), cc};
  Cell settle = q.settle ? Cell{PriceText(q.settle, n), cc} : Cell{"-", kWhite};
  Cell volume =
      q.stockMode ? Cell{q.volume ? Fmt("%0.2f万", q.volume / 1000000.0) : "-", kYellow} : IntCell(q.volume, kYellow);
  Cell amount;
  amount.colour = kYellow;
  if (std::fabs(q.amount) < 0.000001)
    amount.text = "-";
  else if (q.stockMode)
    amount.text = Fmt("%.2f亿", q.amount / 100000000 + 0.0000005);
  else
    amount.text = Fmt("%.2f", q.amount / 10000 + 0.0000005);
  rows.push_back({"最新", PriceCell(q.last, n, cc), "开盘", PriceCell(q.open, n, AgainstRef(q.open, q.ref))});
  rows.push_back({"升跌", change, "最高", PriceCell(q.high, n, AgainstRef(q.high, q.ref))});
  rows.push_back({"涨幅", pct, "最低", PriceCell(q.low, n, AgainstRef(q.low, q.ref))});
  rows.push_back({"结算", settle, "昨结", PriceCell(q.ref, n, kWhite)});
  rows.push_back({"总量", volume, "金额", amount});
  // Stock mode has 7 rows instead of 8, so the rows after this one shift up; don't address them by
  // a fixed index.
  if (!q.stockMode)
    rows.push_back(
        {"持仓", IntCell(q.openInterest, kYellow), "仓差", IntCell(Diff(q.openInterest, q.refOpenInterest), kWhite)});
  rows.push_back({"涨停", PriceCell(q.upper, n, kRed), "跌停", PriceCell(q.lower, n, kGreen)});
  rows.push_back({"委买", IntCell(q.bidTotal, kYellow), "委卖", IntCell(q.askTotal, kYellow)});
  return rows;
}

std::string StateText(int secondTable, char c1, char c2, int suspended) {
  // The first table looks at c1 alone. The same letter can mean something else in the second: 'C'
  // is any call auction here but the closing one there.
  if (secondTable == 0) {
    switch (c1) {
      case 'B':
        return "休市";
      case 'C':
        return "集合竞价";
      case 'E':
        return "闭市";
      case 'P':
        return "临时停牌";
      case 'S':
        return "开市前";
      case 'T':
        return "连续交易";
      case 'U':
        return "收盘集合竞价";
      case 'V':
        return "波动性中断";
      default:
        return "";
    }
  }
  // Suspension outranks both phase characters.
  if (suspended == 1) return "停牌";
  if (c2 == '0') {
    switch (c1) {
      case '0':
        return "开盘集合竞价";
      case 'A':
        return "盘后交易";
      case 'B':
        return "休市";
      case 'C':
        return "收盘集合竞价";
      case 'E':
        return "闭市";
      case 'H':
        return "临时停牌";
      case 'S':
        return "开始前";
      case 'T':
        return "连续竞价";
      default:
        return "";
    }
  }
  if (c2 == '1') return "全天停牌";
  return "";
}

std::string DaysText(int days) {
  if (days > 0) return FmtI(days) + "天";
  if (days == 0) return "到期日";
  // Negative counts, such as the -1 of DaysTo for an invalid date, show nothing.
  return "";
}

std::vector<IndicatorRow> IndicatorRows(const IndicatorValues& v) {
  auto greek = [](double d, uint32_t c) { return std::fabs(d) < 0.000001 ? Cell{"-", c} : Cell{Fmt("%.4f", d), c}; };
  std::vector<IndicatorRow> rows;
  // One byte longer than the field, so a code that fills all 24 bytes still ends in a zero.
  char code[25];
  memcpy(code, v.code, 24);
  code[24] = 0;
  rows.push_back({"交易代码", {code[0] ? code : "-", kWhite}, 2});
  rows.push_back({"理论价值", {std::fabs(v.theoretical) > 0.000001 ? Fmt("%.4f", v.theoretical) : "-", kWhite}, 2});
  // 2 (not known) and any other value leave the text blank.
  const char* m = v.moneyness == 0 ? "平值" : v.moneyness == 1 ? "实值" : v.moneyness == -1 ? "虚值" : "";
  rows.push_back({"价值状态", {m, kRed}, 2});
  rows.push_back({"内在价值", greek(v.intrinsic, kRed), 34});
  rows.push_back({"时间价值", greek(v.timeValue, kRed), 34});
  rows.push_back({"成交量", IntCell(v.volume, kWhite), 2});
  rows.push_back({"Delta", greek(v.delta, kWhite), 2});
  rows.push_back({"Gamma", greek(v.gamma, kWhite), 2});
  rows.push_back({"Theta", greek(v.theta, kWhite), 2});
  rows.push_back({"Vega", greek(v.vega, kWhite), 2});
  rows.push_back({"隐含波动率", greek(v.impliedVol, kWhite), 2});
  rows.push_back({"最高价", greek(v.high, kWhite), 2});
  rows.push_back({"最低价", greek(v.low, kWhite), 2});
  return rows;
}

}  // namespace krtrend
