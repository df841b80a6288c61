// StockKeyDeskCore: the stock hot-key window's order-panel rules without windows (portable), so the panels and
// the table tests give the same answers: the HotKeyTrade.ini switches as a pure parse of the key texts, the
// trade kinds with their texts and their cycle, the Enter and focus tables, the price edit's selection, the
// price and quantity steps, the price from a snapshot, the maximum buy, the automatic quantity, the
// availability line and the confirmation text. The split of order rows and the trade log lines live in
// StockKitCore (KrStockTradeLines.h), shared with the other stock windows, and so does the one strict parse
// of an order's price and quantity (krstock::OrderPrice, krstock::OrderQuantity) that every reading of the
// panels' fields goes through.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "KrMarketCodes.h"

namespace krskd {

// ---- HotKeyTrade.ini --------------------------------------------------------------------------------------

// Kind bits of the two kind sets.
enum {
  kBuyNormal = 1,
  kBuyMargin = 2,
  kBuyReturn = 4,
  kSellNormal = 8,
  kSellShort = 16,
  kSellRepay = 32,
};

struct HotKeySwitches {
  bool orderSuccessTip = true;
  bool orderFailedTip = true;
  bool beforeCancelSure = true;
  bool bsAutoChange = false;
  int afterAutoChangeFocus = 0;  // 0 code, 1 price, 2 quantity
  int buyKinds = kBuyNormal;
  int sellKinds = kSellNormal;
  bool cancelQuery = false;
  bool entrustQuery = false;
  bool businessQuery = false;
};

// Reads one key of the section: true with its text when the key is present, false when missing.
typedef std::function<bool(const char* key, std::string* text)> KeyReader;

// The switches from the key texts. A missing key takes its default; a present integer key is read as the
// profile reader does (optional sign, leading digits; no digits 0). Kind texts are cut to 9 characters and
// searched for "0" "1" "2" (buy) and "3" "4" "5" (sell); none of them gives the normal kind only.
HotKeySwitches ParseHotKeySwitches(const KeyReader& read);
// The integer of a profile text as GetPrivateProfileInt reads it.
int ProfileInt(const std::string& text);
// The kind set of a kind text.
int BuyKindsOf(const std::string& text);
int SellKindsOf(const std::string& text);

// ---- trade kinds ------------------------------------------------------------------------------------------

// The first kind of a side (0 buy, 1 sell) the set allows: normal, then margin/short, else the third.
int FirstKind(int side, int kinds);
// The next kind of the cycle the set allows (1 -> 11 -> 13 -> 1, 2 -> 12 -> 14 -> 2); the kind itself when
// neither other kind is allowed.
int NextKind(int kind, int kinds);
// The set bit of a kind (0 for another kind).
int KindBit(int kind);
// The label text of a kind ("普通买入" ...), "" for another kind.
const char* KindLabel(int kind);
// The availability line of a kind before data arrive.
const char* KindEmptyLine(int kind);

// The quantities of the availability line (-1 prints empty).
struct Availability {
  int64_t maxBuy = -1, holding = -1, sellable = -1, maxMarginBuy = -1, debtToReturn = -1, lendable = -1;
};
std::string AvailabilityText(int kind, const Availability& a);

// ---- fields, Enter and focus ------------------------------------------------------------------------------

enum Field { kFieldOther = 0, kFieldCode, kFieldPrice, kFieldQuantity };
enum EnterAct { kActNone = 0, kActAutoPrice, kActAutoQuantity, kActPlace };
struct EnterStep {
  Field focus = kFieldOther;  // the field that takes the focus (kFieldOther: unchanged)
  EnterAct act = kActNone;
};
// Enter in a field; a locked quantity edit is skipped.
EnterStep EnterFrom(Field at, bool quantityFirst, bool locked);
// Focus up (up true) or down from a field: the new field, kFieldOther when unchanged.
Field FocusMove(bool up, Field at, bool quantityFirst, bool locked);
// The field of a focus setting (0 code, 1 price, 2 quantity; code for a locked quantity; kFieldOther for
// another value).
Field FocusOfSetting(int setting, bool locked);
// The field after an automatic switch: 0 code, 1 price, 2 quantity; nothing (kFieldOther) when locked.
Field FocusAfterSwitch(int setting, bool locked);
// The last field of the panel: quantity when the price row is first, price otherwise.
Field LastField(bool quantityFirst);

// The selection the price edit takes with the focus: [start, end) of the text.
void PriceSelection(const std::string& text, int* start, int* end);
// The selection of the quantity edit: its first character, all when empty.
void QuantitySelection(const std::string& text, int* start, int* end);

// ---- steps, prices and quantities -------------------------------------------------------------------------

// The price decimals of a code: 3 for codes beginning "51" or "159", else 2.
int CodeDecimals(const std::string& code);
// Price step: the edit's price (krstock::OrderPrice at the decimals; 0 when empty or no such price) plus or
// minus steps ticks; "" when below one tick.
std::string StepPrice(const std::string& text, int decimals, bool up, int steps);
// Quantity step: the edit's quantity (QuantityValue) plus or minus step; "" when not above 0.
std::string StepQuantity(const std::string& text, bool up, int step);
// The whole number a quantity text shows (krstock::OrderQuantity: plain or grouped as the edit groups it); 0 when
// empty or no such number.
int64_t QuantityValue(const std::string& text);
// The most characters the panels' quantity edits take: twelve digits with their separators
// ("999,999,999,999"), far beyond any order and far inside the order record's quantity.
enum { kQuantityTextLimit = 15 };
// A text with digit grouping ("1,000").
std::string GroupDigits(int64_t value);

// The price (1/10000) of a snapshot by level (0 limit-up, 1-5 ask 5..1, 6 last or previous close, 7-11 bid
// 1..5, 12 limit-down, other 0) plus offset ticks (0 +20 ... 5 none ... 10 -20, other +1); a tick is 10 with
// 3 panel decimals and 100 with 2.
int64_t SnapshotPrice(const CKRDCM_struStockMarketData& s, int level, int offset, int decimals);
// A price (1/10000) with the snapshot's decimals (2, or 3 for any other value): "" for a price at or below 0.
std::string SnapshotPriceText(int64_t price, int snapshotDecimals);

// The maximum buy with available funds (yuan) at a price (1/10000): (F - F x 0.003) x 10000 / P truncated;
// 0 when either is not above 0.
int64_t MaxBuy(double funds, int64_t price);
// The automatic quantity of share mode: value x percent / 100 cut down to a multiple of 100; -1 for a
// negative value (the edit is emptied).
int64_t ShareQuantity(int64_t value, int percent);

// The confirmation text of the rows about to be sent: the name, their code, their kind, their price at the stock's
// decimals, their total quantity and, when the order is split into more than one row, "委托笔数" with their number.
std::string ConfirmText(const std::string& name, const std::string& code, int kind, int64_t price, int64_t quantity,
                        int decimals, int rows);

}  // namespace krskd
