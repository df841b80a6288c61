// The ladder's pure rules: where ScrollRowToMiddle scrolls, how the head buttons press and release in pairs,
// what a mouse move over a cell does (hover and hint), the window size for the dressed grid, where the
// proportion cell splits and what the exit question decides. The grid and the window apply them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace krladder {

// Columns of the ladder.
enum { kColBuyDeals = 0, kColBuyConds = 1, kColBuyOrders = 2, kColBid = 3, kColPrice = 4, kColAsk = 5,
       kColSellOrders = 6, kColSellConds = 7, kColSellDeals = 8, kColumns = 9 };

// Initial column widths (sum 485).
constexpr int kColumnWidths[kColumns] = {65, 65, 35, 45, 65, 45, 35, 65, 65};

// Cell state bits of the ladder (clear of the grid kit's own bits).
enum : unsigned { kStatePressed = 0x40, kStateHover = 0x100, kStateMark = 0x200 };

// Where ScrollRowToMiddle goes for a row: nothing (a row outside the grid), the top, or a first visible row.
struct MiddleScroll {
  enum Kind { kNothing, kTop, kFirstRow } kind;
  int firstRow;  // kFirstRow only
};
MiddleScroll ScrollToMiddle(int row, int rowCount, int firstVisible, int lastVisible);

// The head column paired with a head column (0/8, 1/7, 2/6, 3/5); -1 for the price head and outside.
int HeadPartner(int col);
// A click on head column col with the pressed head columns `pressed`: the new pressed list; `changed` gets the
// head columns whose pressed state changed (to be redrawn). The price head changes nothing.
std::vector<int> ClickHead(const std::vector<int>& pressed, int col, std::vector<int>* changed);

// What a mouse move over (row, col) does: the hover is always cleared first; `hover` tells whether the cell
// then takes the hover state, `hint` the text shown below the head (null: none). headPressed is the state
// of the head of the column (row 0 only).
struct HoverPlan {
  bool hover;
  const char* hint;  // GBK
};
HoverPlan PlanHover(int row, int col, bool headPressed);

// The window size for the dressed grid: width the sum of the column widths plus the frame's width left and
// right of the client (`frameCx`), so that the client shows every column whole; height the smaller of the sum
// of the row heights and 500, plus the scroll bar's and the border's widths, plus 160 for the strip above.
struct Size {
  int cx, cy;
};
Size LadderWindowSize(const std::vector<int>& colWidths, const std::vector<int>& rowHeights, int cxVScroll,
                      int cxBorder, int frameCx);

// The x where the proportion cell turns from red to green.
int SpecialSplitX(int left, int width, float share);

// The exit: whether the question is asked (the condition table read with `readResult` holds `count`), and
// the answer to the hub for the user's choice and the cancel-all result.
bool ExitAsks(int readResult, int count);
int ExitAnswer(bool confirmed, int cancelAllResult);

// ---- the contract: title, price types, moneyness, totals, saved record ---------------------------------------

// The title base of a contract: "<name>-剩余<n>天-<suffix>" while days are left, "<name>-到期日-<suffix>" on the
// expiry day, "<name>-已过期-<suffix>" after it; the suffix "限开仓" when opening is restricted. Days are counted
// between calendar dates (YYYYMMDD); an expiry that is not a date gives "<name>-<suffix>".
std::string TitleBase(const char* shortName, int expiryDate, int today, bool restrictOpen);
// The phase suffix after a contract switch and the one after a phase change of the snapshot (they differ for
// 'P'); "" for '0' and any character outside the tables.
const char* SwitchPhaseSuffix(char phase);
const char* SnapshotPhaseSuffix(char phase);

// The market price types a market offers (6: three, 7: five, others none); the count, items in *items.
int MarketPriceTypes(int market, const char* const** items);
// The item a price-type box selects after its list was refilled for the market: the one with the text it
// showed before, else 0; -1 when the market offers none.
int ReselectPriceType(int market, const char* before);
// The six items every price-type box holds before a contract chooses its market's.
int AllMarketPriceTypes(const char* const** items);

// The moneyness label of an option (call or put) with strike and underlying price (1/10000 yuan, price > 0);
// outOfMoney is set for "虚值期权".
const char* Moneyness(bool call, int64_t strike, int64_t underlying, bool* outOfMoney);
// A price as the ladder shows it: value / 10000 + 0.0000005 with four or three decimals.
std::string PriceText(int64_t value, bool fourDecimals);
// The underlying price label: three decimals in four-decimal mode, else two.
std::string UnderlyingPriceText(int64_t value, bool fourDecimals);

// The bid share of the totals row: "b:a" percentages of the bid and ask sums, "50:50" when both are 0;
// *share gets the fraction the special cell fills (0 when both are 0).
std::string BidShareText(int64_t bidSum, int64_t askSum, float* share);

// The saved settings of one window (the 52-byte record's fields, host order).
struct SavedSettings {
  std::string contract;  // at most 23 characters
  int covered = 0, bilateral = 1, shortcut = 0;
  int64_t quantity = 0;
  int marketBuy = 1, marketSell = 1;  // selection index of the price-type boxes (0..5)
};
// The record's 52 bytes from the settings and back. Read: the quantity text ("1" for 0) and the selections
// (-1 for a value outside 0..5: the box keeps its selection).
void WriteSavedRecord(const SavedSettings& s, char out[52]);
SavedSettings ReadSavedRecord(const char in[52]);
std::string SavedQuantityText(int64_t quantity);
int SavedSelection(int value);
// The saved value of a price-type box showing a text: the text's place in the six-item list
// (AllMarketPriceTypes), the one list the saved index means both ways, whatever shorter list a contract's
// market shows in the box; 1 ("FAK") for a text outside it. Restored as a selection of the six-item list, the
// contract switch then keeps the same text in the market's list.
int SavedPriceType(const char* text);

// ---- the account view: query rows, overlays, labels and tips ---------------------------------------------------

// The ladder's query rows: the account block (the login row's first 220 bytes; zeros when null), 0 at byte 220
// and '0' at byte 308 (140304 and 140306, 353 bytes) or at byte 261 (140302, 306 bytes); every other byte 0.
enum { kOrderQueryRowSize = 353, kPositionQueryRowSize = 306 };
void FillOrderQueryRow(const char* loginBlock, char out[kOrderQueryRowSize]);
void FillPositionQueryRow(const char* loginBlock, char out[kPositionQueryRowSize]);

// One record of an overlay: its price (1/10000 yuan), side (1 buy, 2 sell, anything else ignored) and the
// quantity it shows (remaining, ordered or dealt).
struct OverlayRecord {
  int64_t price;
  int side;
  int64_t quantity;
};
// What an overlay writes: the summed quantity of each (row, side) cell that got one, the rows it touched (its
// row set), the totals and the amounts (price x quantity) of each side. Index 0 buy, 1 sell.
struct OverlayPlan {
  std::vector<std::pair<int, int64_t>> cells[2];  // (row, quantity) in row order
  std::vector<int> rows;                          // ascending, each once
  int64_t total[2] = {0, 0};
  int64_t amount[2] = {0, 0};
};
// The default ladder: a record's row is 2 + (upper - price) / tick; records whose row is outside [2, gridRows)
// are skipped altogether (totals too); the others add their quantity to the side's total and, above 0, to the
// cell; the row joins the set either way.
OverlayPlan PlanOnLadder(const std::vector<OverlayRecord>& records, int64_t upper, bool fourDecimals, int gridRows);
// The overlay's own compact mode: the prices of the records (price not 0, any side) with the reference added,
// highest first, each once, in *prices; every record of side 1 or 2 counts in the totals whatever its price;
// price i stands on row 2 + i while that row is below gridRows, and the records at exactly that price write
// their quantity there. An empty *prices means nothing to show.
OverlayPlan PlanCompactRows(const std::vector<OverlayRecord>& records, int64_t reference, int gridRows,
                            std::vector<int64_t>* prices);
// Another mode's rows: rowPrices[i] is the price text of row 2 + i and rowMarked[i] its mark. A record matches
// the rows whose text, read as a number r, gives trunc((r + 0.0000005) x 10000) equal to its price; at the
// reference price with more than one match the first marked match is dropped (the price then stands on its
// book row). Records of side 1 or 2 count in the totals matched or not; matched rows below gridRows get the
// quantity above 0; every matched row joins the set.
OverlayPlan PlanOnRows(const std::vector<OverlayRecord>& records, int64_t reference,
                       const std::vector<std::string>& rowPrices, const std::vector<bool>& rowMarked, int gridRows);
// The price a cell text stands for: trunc((text as a number + 0.0000005) x 10000); -1 for an empty text.
int64_t PriceOfText(const char* text);

// Texts of the overlays: a quantity total ("0" or the number), a cell quantity, the deals' heads "买成(n)" and
// "卖成(n)" (the total as a 32-bit number) and a side's average deal price, amount / (quantity x 10000) +
// 0.0000005 with five decimals, "0.00000" when the quantity or the amount is 0.
std::string QuantityText(int64_t quantity);
std::string DealHeadText(bool buy, int64_t total);
std::string AveragePriceText(int64_t amount, int64_t quantity);

// The quantities behind the two position labels, from 140302 rows of the contract (trade code at byte 76 or
// contract number at byte 60 equal to the window's): a later row of a kind replaces an earlier one.
struct LabelQuantities {
  int64_t longHeld = 0, longAvail = 0, shortHeld = 0, shortAvail = 0, coveredHeld = 0;
};
LabelQuantities LabelQuantitiesOf(const char* rows359, int count, const char* tradeCode, const char* contractNo);
// The buy label "openable/short available/long held" and the sell label "openable/long available/short and
// covered held".
std::string BuyLabelText(int64_t openable, const LabelQuantities& q);
std::string SellLabelText(int64_t openable, const LabelQuantities& q);
// The quantity tips over the labels.
std::string BuyTipText(int64_t openable, const LabelQuantities& q);
std::string SellTipText(int64_t openable, const LabelQuantities& q);

// ---- trading: price types, confirmations, cancels, limits --------------------------------------------------

// The price type of a market-type box's text: "FOK" 6, "FAK" 4, "GFD" 8, "本方最优" 3, "对方最优" 2, "五档FAK" 5;
// 0 for an empty text, -1 for any other.
int MarketTypeOfText(const char* text);
// The trade-way text of the confirmation for a price type and side (1 buy, 2 sell); null for a type the
// ladder does not confirm (9 and unknown types). A sell of type 3 says "市卖本方最优价".
const char* ConfirmTradeWay(int priceType, int side);
// The confirmation's summary: with a price for type 1 (price, amount = price x quantity x unit), without one
// for the market types; the same-kind-cancel forms when cancelSame; a line "拆单笔数:n" under the quantity
// when the split made splitRows > 1 orders of it.
std::string OrderSummaryText(int priceType, const char* tradeWay, const char* contract, const char* name,
                             int64_t quantity, int64_t price, int64_t unit, bool fourDecimals, bool cancelSame,
                             int splitRows = 0);
// The send log line of one order row ("" for the types without one): 1 limit, 9 limit FOK, 4/6/8 market.
std::string SendLogText(int priceType, const char* tradeWay, const char* contract, const char* name,
                        int64_t quantity, int64_t price, bool fourDecimals);

// A cancellable order as the cancels choose it.
struct RevokeOrder {
  int side;
  char openClose;
  int64_t price;
  int64_t openQuantity;  // order quantity less what is done
};
// The orders a cancel of a kind takes (kinds 0..9; price only for 0 and 2), their indexes in *chosen and the
// summed open quantity; false for a kind outside 0..9.
bool ChooseRevoke(const std::vector<RevokeOrder>& orders, int kind, int64_t price, std::vector<int>* chosen,
                  int64_t* quantity);
// The question of a cancel of a kind: the code (option code for kinds 0..4, contract number for 5..9), the
// price for kinds 0 and 2, the quantity.
std::string RevokeQuestion(int kind, const char* code, int64_t price, int64_t quantity, bool fourDecimals);

// The single-order limit check: "" when lower <= quantity <= upper, else the refusal text (kind 0 limit, 1
// market).
std::string QuantityLimitText(int kind, int64_t quantity, int64_t lower, int64_t upper);
// A clicked price cell's price, read whole by the order kit's price parse (at most four decimals); false for
// an empty text, one that is no plain price, or a price of 0 (no order ever goes at a price at or below zero).
bool ClickedPrice(const char* text, int64_t* price);

// ---- short-cut keys and condition orders -----------------------------------------------------------------------

// Short-cut actions.
enum { kKeyBuy = 0, kKeySell, kKeyMarketBuy, kKeyMarketSell, kKeyCoveredOpen, kKeyCoveredClose, kKeyCancelLatest,
       kKeyCancelAll, kKeyCloseAll, kKeyActions };
// The main keyboard's equals and minus keys count as the keypad's plus and minus.
int NormaliseKey(int vk);
// The action a (normalised) key runs: actions tested in the order 0, 2, 1, 3, 7, 8, 4, 5, 6; keys of 0 or less
// match nothing. -1 when none.
int ShortcutAction(int vk, const int keys[kKeyActions]);
// The price of a ladder level 0..12 (upper limit, ask 5 .. ask 1, last, bid 1 .. bid 5, lower limit) from the
// snapshot's prices (last, bids, asks as KRMD_struOptionSnapshot orders them) and the limits; -1 for a level
// outside 0..12.
int64_t LevelPrice(int level, uint32_t last, const uint32_t bids[5], const uint32_t asks[5], int64_t upper,
                   int64_t lower);
// The market type of a market short-cut's mode: 0 FAK (4), 1 FOK (6); -1 otherwise.
int ShortcutMarketType(int mode);
// The condition order's trade way from the settings: limit for kind 1, market FAK / FOK for kind 0 with
// index 0 / 1; "" otherwise.
std::string ConditionTradeWay(int side, int priceKind, int priceIndex);
// The condition order's confirmation text.
std::string ConditionSummaryText(const char* tradeWay, const char* contract, const char* name, int64_t quantity,
                                 int64_t trigger, bool fourDecimals);
// The latest of a contract's orders: the largest date x 1000000 + time, among those the largest order number
// (byte-wise); the indexes of every order with that number. Empty when there are none.
struct LatestOrderKey {
  int32_t date, time;
  std::string number;
};
std::vector<int> LatestOrders(const std::vector<LatestOrderKey>& orders);

}  // namespace krladder
