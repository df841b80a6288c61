// The ordinary trade window's rules without windows: where the frame puts its children (full layout of each
// edition, board-only layout), the layout switch of F12 and of the board's toggle message with its lock, and
// the fund strip's figures (the risk limit text, when a risk tip goes to the main frame, the texts of a funds
// row, the one painted line). The frame and the strip of windows/OrderDesk call these; portable (no Windows
// header), built in both presets and tested natively.
#pragma once

#include <string>

#include "TradeRecOptionQuery.h"

namespace krframe {

// ---- layout --------------------------------------------------------------------------------------------

// A child's place in the frame's client area.
struct Place {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Place& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

enum { kEditionStandard = 0, kEditionOther = 1 };

// The full layout: the board on top, the fund strip below it and, in the bottom band, the bid/ask window
// (edition 1 only; `hasBidAsk` false otherwise), the order box of the edition and the query deck, which
// takes the rest of the band. Band height and box width: 270 and 300 (standard), 320 and 275 (edition 1).
struct FullLayout {
  Place board, fund, bidAsk, box, deck;
  bool hasBidAsk = false;
};
FullLayout LayoutFull(int left, int top, int right, int bottom, int edition);
// The least client of the full layout: the band's order box (and bid/ask window) whole beside a query deck
// kLeastDeckWidth pixels wide, under the fund strip and a board kLeastBoardHeight pixels high.
enum { kLeastDeckWidth = 420, kLeastBoardHeight = 160 };
struct Size {
  int cx = 0, cy = 0;
};
Size LeastClient(int edition);
// The board-only layout: the board over the whole client area (the other children hidden).
Place LayoutBoardOnly(int left, int top, int right, int bottom);

// The layout state: full (1) or board-only (0), the state remembered by toggle 1 (-1 none) and the lock.
struct LayoutState {
  int full = 1;
  int saved = -1;
  int lock = 0;
};
// F12: switches between the two layouts unless locked. True when the layout changed.
bool PressF12(LayoutState& s);
// The board's toggle message. Locked: nothing, result 1. wParam 1 remembers the current state and shows the
// board alone; 2 brings the remembered state back (the full layout when none was remembered); any other
// value toggles. Result 0.
int Toggle(LayoutState& s, long long wParam);

// ---- fund strip ----------------------------------------------------------------------------------------

// The risk limits (per cent) of the text of key Limit: "a-b" gives a and b, "a" gives a and 0, an empty
// text 0 and 0; each number read as atoi reads it (a text that is no number gives 0).
void ParseRiskLimit(const char* text, int& limit1, int& limit2);

// What one risk reading asks for. r is risk degree 1 x 10000, truncated. A reading equal to the last value
// taken asks for nothing. Otherwise it is taken (last = r) and a tip is posted when r is above limit 2 x 100
// (with limit 2), else above limit 1 x 100 (with limit 1). A limit of 0 is not set and never tips.
struct TipDecision {
  bool take = false;  // r becomes the last value taken
  bool post = false;  // WM_KR_RISKTIP (r, limit)
  int limit = 0;
};
TipDecision DecideRiskTip(int r, int last, int limit1, int limit2);
// Risk degree 1 (a fraction) as the tip's value: x 10000 as a double product, truncated.
int RiskValue(double fraction);

// The strip's texts of the funds figures, "-" until a renminbi row gives them.
struct FundFigures {
  std::string account = "-", equity = "-", available = "-", optionValue = "-", margin = "-", risk1 = "-",
              risk2 = "-", delivery = "-";
};
// From the first row whose currency is '0': amounts "%.2f", risk degrees x 100 "%.2f%%". False (texts
// untouched) when no row is in renminbi.
bool FundTextsOf(const CKROptionAnsFun0301* rows, int count, FundFigures& out);
// The estimate's text: "%.2f" of the yuan when computed, "-" when there was nothing to compute.
std::string DeliveryText(bool computed, double yuan);
// The painted line: the eight labelled figures joined by three spaces.
std::string FundLine(const FundFigures& f);
// The hint drawn at the strip's right end.
const char* FundHint();

}  // namespace krframe
