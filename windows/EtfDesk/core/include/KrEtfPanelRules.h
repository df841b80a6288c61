// KrEtfPanelRules.h - the rules the ETF desk's panels apply to what the user types and clicks, and the
// texts and rectangles they show, without windows: the selection panel's unit edit, quick links and
// code match; the numeric edit's character filter; the single order panel's up-down steps, amount
// links, price pick, "可买" figure and order checks; the basket order panel's price-mode and offset
// maps and figure texts; the detail view's and the query window's layouts and tab table.
// Portable (no Windows header). Texts are GBK. The panels (EtfDeskModule) call these; the host
// build tests them by table.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KrEtfDeskCore.h"

namespace etfdesk {

// ---- ETF selection panel --------------------------------------------------------------------------
// The unit edit's text after a change: a count of 0 or below (an empty text too) gives "1", a count
// of 100 or more keeps its first two characters, anything else stays as it is.
std::string UnitEditText(const std::string& text);
// The number of quick links and the blank entries the list is padded with when it holds fewer.
constexpr int kQuickLinkCount = 12;
constexpr int kQuickPadCount = 16;
// The quick ETF list's entry of a code ("510050 ").
std::string QuickEntryOf(const std::string& code);
// The code part of a quick entry or a picker item: the text before its first blank.
std::string CodePartOf(const std::string& text);
// Pads the list (sixteen entries of two blanks when it holds fewer than twelve) and gives the
// twelve links' texts, "<a>code</a>" or "" for a blank entry.
std::vector<std::string> QuickLinkTexts(std::vector<std::string>& list);
// A link text without its first `head` and last `tail` bytes ("" when it is shorter than both).
std::string LinkInner(const std::string& text, size_t head, size_t tail);
// The picker item that a typed or picked code selects: the first item whose code part equals the code,
// else the first item that holds it anywhere; -1 when none does (or the code is empty).
int FindEtfItem(const std::vector<std::string>& items, const std::string& code);

// ---- numeric edit -----------------------------------------------------------------------------------
// The most digits before the point that keep a number typed into the numeric edit within its maximum: the
// digits of the largest run of nines not above it (4 for 9999.99, 9 for 1,000,000,000); at least 1.
int WholeDigitsWithin(double maximum);
// Whether a text of digits and at most one point is a number not above maximum, read digit by digit (a
// text of more than 15 digits before the point is above any maximum).
bool NumberWithin(const std::string& text, double maximum);
// The text SetNumber shows: the value with `decimals` decimals.
std::string NumberText(double value, int decimals);

// ---- single order panel -----------------------------------------------------------------------------
// The quantity after an up-down click (up true for the up arrow); the text unchanged when nothing
// moves (0 down, a negative count).
std::string QuantityStep(const std::string& text, bool up);
// The price after an up-down click: 0.001 a step for an ETF, 0.01 otherwise, written with three or
// two decimals.
std::string PriceStep(const std::string& text, bool etf, bool up);
// The quantity an amount link sets ("<a>50万</a>" gives "500000"): the text without its first three
// and last six bytes, followed by "0000".
std::string AmountLinkQuantity(const std::string& linkText);
// The market figures a price pick reads (prices in 1/10000 yuan).
struct PickBook {
    int32_t ask[10] = {};
    int32_t bid[10] = {};
    int32_t upper = 0, lower = 0, last = 0;
};
// The price text a pick of `kind` writes: 0-9 ask level kind+1, 10-19 bid level kind-9, 1000 the upper
// limit, 1001 the lower limit, 1002 the latest; any other kind zero. Three decimals for an ETF, else two.
std::string PricePickText(const PickBook& book, int kind, bool etf);
// What the funds buy at the price (by 1 when the price is below 0.000001), floored; 0 for no funds.
int64_t CanBuyQuantity(double funds, double price);
// A price text cut after three decimals (ETF) or two; a text with fewer decimals stays whole.
std::string CutPriceDecimals(const std::string& price, bool etf);
// True when the price text has more decimals than the security takes (the edit then cuts and tells).
bool TooManyDecimals(const std::string& price, bool etf);
// The checks of the order buttons: kOrderOk or the message to show.
enum OrderCheck { kOrderOk = 0, kOrderBadBuyQuantity, kOrderBadQuantity, kOrderBadPrice };
OrderCheck CheckBuy(int quantity, double price);
OrderCheck CheckSell(int quantity, double price);
// The message of a refused check ("" for kOrderOk).
const char* OrderCheckText(OrderCheck c);

// ---- basket order panel and trade bars --------------------------------------------------------------
struct MapEntry {
    const char* text;
    int value;
};
// The price-mode items in display order with their codes ("自动盘口" 0 ... "跌停价" 2).
const std::vector<MapEntry>& PriceModeItems();
// The tick-offset items in display order ("上浮20" 20 ... "下浮20" -20).
const std::vector<MapEntry>& PriceOffsetItems();
// The code or offset of a shown text; false (value untouched) when the text is not an item.
bool PriceModeCode(const std::string& text, int& code);
bool PriceOffsetTicks(const std::string& text, int& ticks);
// The price setting of an order kind from the four combos' texts: kinds 0 and 1 (basket buy, creation)
// the buy side, 2 and 3 (basket sell, redemption) the sell side; false (out untouched) for other kinds.
bool PriceSettingOf(int kind, const std::string& buyMode, const std::string& buyOffset, const std::string& sellMode,
                    const std::string& sellOffset, int out[2]);
// The figure texts: a count "%d", a price "%.4f", an amount "%.2f万" of the value / 10,000, a profit "%.2f".
std::string CountText(int n);
std::string Price4Text(double v);
std::string AmountWanText(double v);
std::string Figure2Text(double v);
// The cash-substitution flag's text: '0' "禁止", '1' "允许", '2'/'4' "必须", '3'/'5' "退补", else "".
std::string SubstitutionFlagText(char flag);

// ---- layouts ----------------------------------------------------------------------------------------
// The basket detail view at a client size: move false when cy - 90 is 90 or less (nothing moves);
// else the grid's box and the panel's top-left corner and size. contentWidth is how far the panel's
// controls reach from its left edge in this display's font (0: not known): the panel stands at half the
// width less 480 (0 up to a view 900 wide), but never so far right that its right-hand controls (the
// four basket buttons) would be cut by the view's edge while the view is wide enough for them all. The
// panel takes what the view shows of it: from its corner to the view's right and bottom edges.
struct DetailLayout {
    bool move = false;
    Box grid;
    int panelX = 0, panelY = 0;
    int panelWidth = 0, panelHeight = 0;
};
DetailLayout DetailViewLayout(int cx, int cy, int contentWidth = 0);
// The query window's windows, in client coordinates of the tab strip's rectangle (L, T, R, B) with a
// strip of height H. valid false when the rectangle leaves no room (nothing is moved then).
struct QueryLayout {
    bool valid = false;
    Box tab, entrust, transaction, log, funds, position, sGrid, barS, eGrid, barE, panel;
};
// barHeight: how high the trade bars' controls reach in this display's font (0: not known); the bars are 28
// pixels high, or that high where their controls need more, standing on the same bottom edge, and the grids
// above them end where they begin.
QueryLayout QueryWindowLayout(int L, int T, int R, int B, int H, int barHeight = 0);
// What each tab shows (bits of QueryPart); a tab outside 0..4 shows the order panel only.
enum QueryPart {
    kQpSGrid = 1, kQpEGrid = 2, kQpBarS = 4, kQpBarE = 8, kQpEntrust = 16, kQpTransaction = 32,
    kQpPosition = 64, kQpFunds = 128, kQpLog = 256, kQpPanel = 512
};
unsigned QueryTabParts(int tab);

}  // namespace etfdesk
