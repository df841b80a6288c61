// The ordinary trade window's layout and fund strip rules.
#include "KrTradeFrameCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace krframe {

namespace {

// The format must take exactly one double. A text beyond 63 characters is cut but still
// terminated.
std::string FormatOne(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

// Heights are measured up from the bottom edge. For 0, 0, 1200, 800 in the standard edition the
// board is 800 - 270 - 27 = 503 high, the fund strip covers 503 to 527 and the band starts at 528.
FullLayout LayoutFull(int left, int top, int right, int bottom, int edition) {
  const bool other = edition == kEditionOther;
  const int band = other ? 320 : 270;
  const int boxWidth = other ? 275 : 300;
  FullLayout l;
  l.board = {left, top, right - left, bottom - band - 27 - top};
  l.fund = {left + 1, bottom - band - 27, right - left - 1, 24};
  l.hasBidAsk = other;
  if (other) l.bidAsk = {left + 1, bottom - band - 2, 220, band + 2};
  const int boxLeft = other ? left + 221 : left + 1;
  l.box = {boxLeft, bottom - band - 2, boxWidth, band + 2};
  const int deckLeft = boxLeft + boxWidth;  // beside the box, not over its right edge
  l.deck = {deckLeft, bottom - band - 2, right - 1 - deckLeft, band + 2};
  return l;
}

// Solves LayoutFull backwards: the deck there is right - 1 - deckLeft wide, so the last + 1 gives
// that pixel back. The band and box numbers are repeated here and must change together with those
// in LayoutFull.
Size LeastClient(int edition) {
  const bool other = edition == kEditionOther;
  const int band = other ? 320 : 270;
  const int boxRight = other ? 221 + 275 : 1 + 300;
  return {boxRight + kLeastDeckWidth + 1, kLeastBoardHeight + 27 + band};
}

Place LayoutBoardOnly(int left, int top, int right, int bottom) {
  return {left, top, right - left, bottom - 2 - top};
}

bool PressF12(LayoutState& s) {
  if (s.lock) return false;
  s.full = s.full == 1 ? 0 : 1;
  return true;
}

// Every unlocked call ends in the flip at the bottom, so the branches first set the opposite of
// the layout they want. With 1, full is stored and set to 1, then flips to 0. With 2, a saved 0
// ends at 0, while a saved 1 or -1 ends at 1.
int Toggle(LayoutState& s, long long wParam) {
  if (s.lock) return 1;
  if (wParam == 1) {
    s.saved = s.full;
    s.full = 1;
  } else if (wParam == 2) {
    s.full = s.saved == 0 ? 1 : 0;
    s.saved = -1;
  }
  s.full = s.full == 0 ? 1 : 0;
  return 0;
}

void ParseRiskLimit(const char* text, int& limit1, int& limit2) {
  limit1 = limit2 = 0;
  if (!text || !*text) return;
  const char* dash = std::strchr(text, '-');
  if (dash) {
    // The copy stops before the dash, so "-90" gives 0 and 90; atoi on the whole text would take
    // the dash as a sign.
    const std::string first(text, size_t(dash - text));
    limit1 = std::atoi(first.c_str());  // reads-no-entry: UserConfig.ini's risk limits
    // atoi stops at a second dash, so "80-90-100" gives 90 here.
    limit2 = std::atoi(dash + 1);  // reads-no-entry: UserConfig.ini's risk limits
  } else {
    limit1 = std::atoi(text);  // reads-no-entry: UserConfig.ini's risk limit
  }
}

// r is in hundredths of a percent and the limits in whole percent. The caller must store r as last
// when take is set, or a steady reading would tip again and again. limit2 is tested first: with 80
// and 90, a reading of 9500 passes both and has to name 90.
TipDecision DecideRiskTip(int r, int last, int limit1, int limit2) {
  TipDecision d;
  if (r == last) return d;
  d.take = true;
  // Compared in 64 bits: a limit read from the file may be any int.
  if (limit2 > 0 && (long long)r > (long long)limit2 * 100) {
    d.post = true;
    d.limit = limit2;
  } else if (limit1 > 0 && (long long)r > (long long)limit1 * 100) {
    d.post = true;
    d.limit = limit1;
  }
  return d;
}

// The final cast drops the fraction, so 0.123456 gives 1234, and NaN gives 0.
int RiskValue(double fraction) {
  const double v = fraction * 10000.0;
  // Outside int (or not a number): held at the bounds rather than left to an undefined conversion.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

bool FundTextsOf(const CKROptionAnsFun0301* rows, int count, FundFigures& out) {
  if (!rows) return false;
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0301& r = rows[i];
    // The first row with currency '0' decides and later ones are not read. Without one, out keeps
    // its earlier texts.
    if (r.cCurrency != '0') continue;
    out.equity = FormatOne("%.2f", r.dDynamicEquity);
    out.available = FormatOne("%.2f", r.dAvailable);
    out.margin = FormatOne("%.2f", r.dMarginFrozen);
    out.optionValue = FormatOne("%.2f", r.dOptionMarketValue);
    out.risk2 = FormatOne("%.2f%%", r.dRiskDegree2 * 100.0);
    out.risk1 = FormatOne("%.2f%%", r.dRiskDegree1 * 100.0);
    return true;
  }
  return false;
}

std::string DeliveryText(bool computed, double yuan) { return computed ? FormatOne("%.2f", yuan) : "-"; }

std::string FundLine(const FundFigures& f) {
  // The pairs point into f, so no text is copied, and their order is the order on the line.
  const std::pair<const char*, const std::string*> items[] = {
      {"账户:", &f.account},          {"动态市值权益:", &f.equity},
      {"可用资金:", &f.available},    {"期权持仓市值:", &f.optionValue},
      {"已占用保证金及冻结金额:", &f.margin}, {"风险度1:", &f.risk1},
      {"风险度2:", &f.risk2},         {"预估认沽义务交割资金:", &f.delivery}};
  std::string line;
  for (const auto& it : items) {
    if (!line.empty()) line += "   ";
    line += it.first;
    line += *it.second;
  }
  return line;
}

const char* FundHint() { return "提示:F12隐藏/显示"; }

}  // namespace krframe
