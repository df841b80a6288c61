// The builder window's rules. See KrComboWindowRules.h.
#include "KrComboWindowRules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "KrComboBoardRules.h"
#include "KrQuoteBoardRows.h"

namespace krbuilder {

namespace {
// Holds the builder window's rules as plain functions: where the controls go, what the
// underlying's quote line says, which strikes lie next to a price, and which underlying and month
// are selected. The saved selection is written by SaveStateRecord and read by SavedUnderlying and
// SavedMonth, whose texts suit ChooseUnderlying and ChooseMonth. The last two functions fill
// request items for the underlying from an option's record.
Box BoxOf(int left, int top, int right, int bottom) {
  Box b;
  b.left = left;
  b.top = top;
  b.right = right;
  b.bottom = bottom;
  return b;
}
// A box of zero size, for controls of which the layout sets just the position.
Box Corner(int x, int y) { return BoxOf(x, y, x, y); }
}  // namespace

const int kKindButtonOrder[kKindButtonCount] = {7038, 7041, 7040, 7039, 7094, 7096, 7095, 7044, 7042, 7043, 7045};

// An empty client box returns false and leaves the layout as it was.
bool LayoutControls(const Box& c, BuilderLayout& o) {
  if (c.Empty()) return false;
  const int L = c.left, T = c.top, R = c.right, B = c.bottom;
  // The middle column runs from m to n and is split into thirds of height e. A client of 1200 by
  // 800 gives t 28, b 794, m 126, n 880, e 255 and f 283.
  const int t = T + 28, b = B - 6, m = L + 126, n = R - 320, e = (b - t) / 3, f = t + e;
  o.kindColumn = BoxOf(L + 6, t, L + 120, b);
  for (int k = 0; k < kKindButtonCount; ++k) o.kindButtons[k] = Corner(L + 13, T + 33 + 52 * k);
  o.callPutBand = BoxOf(m, t, n, t + 25);
  o.board = BoxOf(m, t + 25, n, f);
  o.kindTitle = BoxOf(m, f, m + 28, f + e);
  // Ends at T + 2e, 28 above the end of the second third; the button band fills that gap. In the
  // example the grid spans 283 to 510 and the band 510 to 538.
  o.legGrid = BoxOf(m + 28, f, n, T + 2 * e);
  o.buttonBand = BoxOf(m + 28, T + 2 * e, n, t + 2 * e);
  const int rowY = T + 2 * e + 2;
  o.resetButton = Corner(m + 30, rowY);
  o.otherButton = Corner(m + 128, rowY);
  o.orderButton = Corner(n - 100, rowY);
  o.monitorButton = Corner(n - 200, rowY);
  // Label, edit and spin touch one another: they start 305, 265 and 235 left of n and are 40, 30
  // and 25 wide.
  o.copiesSpin = BoxOf(n - 235, rowY, n - 235 + 25, o.buttonBand.bottom);
  o.copiesEdit = BoxOf(n - 265, rowY, n - 265 + 30, o.buttonBand.bottom);
  o.copiesLabel = BoxOf(n - 305, T + 2 * e + 8, n - 305 + 40, o.buttonBand.bottom);
  o.tabs = BoxOf(m + 1, t + 2 * e + 2, n, b);
  o.trend = BoxOf(n + 6, t, R - 6, f);
  o.payoff = BoxOf(n + 6, f, R - 6, b);
  o.closeButton = BoxOf(R - 30, T + 8, R - 30 + 19, T + 8 + 15);
  o.minButton = BoxOf(R - 60, T + 8, R - 60 + 19, T + 8 + 15);
  o.topButton = BoxOf(R - 90, T + 8, R - 90 + 19, T + 8 + 15);
  // Four upright strips, each 6 wide, stand beside the columns, and the fifth fills the bottom 6
  // rows.
  o.separators[0] = BoxOf(L, t, L + 6, b);
  o.separators[1] = BoxOf(L + 120, t, L + 126, b);
  o.separators[2] = BoxOf(n, t, n + 6, b);
  o.separators[3] = BoxOf(R - 6, t, R, b);
  o.separators[4] = BoxOf(L, b, R, B);
  return true;
}

// Prices are integers in units of 1/10000. With 3 decimals, a last price of 27500 and a previous
// close of 27000 give "2.750", "0.050" and "1.85%". A missing figure shows as "-".
QuoteLine UnderlyingQuoteLine(const CKRDCM_struStockMarketData& row) {
  QuoteLine q;
  // Decimals outside 1..9 fall back to 3, which also keeps the built format within its buffer.
  const int decimals = row.nDecimals >= 1 && row.nDecimals <= 9 ? row.nDecimals : 3;
  char fmt[16], text[64];
  std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
  // Read as unsigned and then widened, so that the difference can go negative without wrapping.
  const int64_t last = uint32_t(row.nLastPrice), pre = uint32_t(row.nPreClose);
  if (last == 0) {
    q.last = q.change = q.percent = "-";
  } else {
    const int64_t diff = last - pre;
    if (diff == 0) {
      q.change = "-";
    } else {
      q.colour = diff > 0 ? kBoardRed : kBoardGreen;
      std::snprintf(text, sizeof text, fmt, double(diff) / 10000.0 + 0.0000005);
      q.change = text;
    }
    std::snprintf(text, sizeof text, fmt, double(last) / 10000.0 + 0.0000005);
    q.last = text;
    if (pre == 0) {
      q.percent = "-";
    } else {
      const double pct = double(diff) * 100.0 / double(pre);
      if (std::fabs(pct) < 0.000001) {
        q.percent = "-";
      } else {
        std::snprintf(text, sizeof text, "%.2f%%", pct);
        q.percent = text;
      }
    }
  }
  if (row.nVolume == 0) {
    q.volume = "-";
  } else {
    std::snprintf(text, sizeof text, "%lld", (long long)row.nVolume);
    q.volume = text;
  }
  // Set even when there is no last price, in which case it is 0.000005 and not exactly zero.
  q.payoffPrice = double(last) / 10000.0 + 0.000005;
  return q;
}

// The list must be sorted in the direction the flag states, as each scan stops at its first hit. A
// strike equal to the price counts on neither side: 26000, 27000, 28000 with a price of 27000 give
// below 0 and above 2. A side without a strike keeps its negative index.
NearestStrikes FindNearestStrikes(const std::vector<int64_t>& v, bool ascending, int64_t price) {
  NearestStrikes s;
  const int n = int(v.size());
  if (ascending) {
    for (int i = 0; i < n && s.above < 0; ++i)
      if (v[i] > price) s.above = i;
    for (int i = n - 1; i >= 0 && s.below < 0; --i)
      if (v[i] < price) s.below = i;
  } else {
    for (int i = 0; i < n && s.below < 0; ++i)
      if (v[i] < price) s.below = i;
    for (int i = n - 1; i >= 0 && s.above < 0; --i)
      if (v[i] > price) s.above = i;
  }
  return s;
}

// A day count of 0 still prints as "0 天"; a negative count becomes "-".
std::string DaysToExpiryText(int expiry, int today) {
  const int days = krtboard::DaysLeftOrInvalid(expiry, today);
  if (days < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%d 天", days);
  return text;
}

// Tries the saved text as a prefix, then "50ETF", then takes the first entry; an empty list gives
// -1. An empty saved text is a prefix of everything and so picks entry 0.
int ChooseUnderlying(const std::vector<std::string>& listed, const char* saved) {
  if (listed.empty()) return -1;
  auto firstBeginning = [&](const std::string& prefix) {
    for (size_t i = 0; i < listed.size(); ++i)
      if (listed[i].compare(0, prefix.size(), prefix) == 0) return int(i);
    return -1;
  };
  int at = saved ? firstBeginning(saved) : -1;
  if (at < 0) at = firstBeginning("50ETF");
  return at < 0 ? 0 : at;
}

// Unlike the underlying, the month must match in full; otherwise the first one listed is taken.
int ChooseMonth(const std::vector<std::string>& listed, const char* saved) {
  if (listed.empty()) return -1;
  if (saved)
    for (size_t i = 0; i < listed.size(); ++i)
      if (listed[i] == saved) return int(i);
  return 0;
}

// The underlying goes into szFirst and the month into szSecond, and the two readers below depend
// on that. An empty text leaves its field as the record starts out.
KR_SelfHelpStrategySaveData SaveStateRecord(const std::string& underlying, const std::string& month) {
  KR_SelfHelpStrategySaveData r;
  if (!underlying.empty()) krtboard::CopyGbk(r.szFirst, sizeof r.szFirst, underlying);
  if (!month.empty()) krtboard::CopyGbk(r.szSecond, sizeof r.szSecond, month);
  return r;
}

std::string SavedUnderlying(const KR_SelfHelpStrategySaveData& r) { return krtboard::Field(r.szFirst, sizeof r.szFirst); }
std::string SavedMonth(const KR_SelfHelpStrategySaveData& r) { return krtboard::Field(r.szSecond, sizeof r.szSecond); }

// The copies use the option's field sizes, so the item's fields must be at least as large; the
// memset zeroes whatever lies beyond them.
CKRDCM_struStockMarketCode UnderlyingQuoteItem(const KRMD_struOptionBasicInfo& option, int market) {
  CKRDCM_struStockMarketCode item;
  std::memset(&item, 0, sizeof item);
  std::memcpy(item.szCode, option.szUnderlyingCode, sizeof option.szUnderlyingCode);
  std::memcpy(item.szName, option.szUnderlyingName, sizeof option.szUnderlyingName);
  item.nMarket = market;
  return item;
}

KR_struStockTickQuery UnderlyingTickItem(const KRMD_struOptionBasicInfo& option, int market) {
  KR_struStockTickQuery item;
  std::memset(&item, 0, sizeof item);
  std::memcpy(item.szCode, option.szUnderlyingCode, sizeof option.szUnderlyingCode);
  std::memcpy(item.szName, option.szUnderlyingName, sizeof option.szUnderlyingName);
  item.nMarket = market;
  item.nMode = 5;
  return item;
}

}  // namespace krbuilder
