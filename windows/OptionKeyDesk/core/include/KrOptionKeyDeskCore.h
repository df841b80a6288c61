// OptionKeyDeskCore: the order panel's rules of the option hot-key window, without windows (portable),
// so the panel and a table test give the same answers: the default price from a snapshot, the price and
// quantity steps, the price edit's selection, the input and limit checks with their texts, the summary
// and failure texts. The panel's edits are the kit's numeric edit (ShellWidgets, the hot-key window's rule
// set); prices and quantities are read with the order kit's one strict parse (KrOrderPrice, KrOrderQuantity).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "FeedRows.h"
#include "KrQuoteRows.h"

// The basic-information record of a code: the first whose text at byte 16 (trade code) equals the code or
// whose first 16 bytes equal the code's first 16 characters; null when none.
const KRMD_struOptionBasicInfo* OkdFindBasic(const KRMD_struOptionBasicInfo* basics, int count, const char* code);

// Default price (x 10000) of a snapshot by the price source (0 limit-up, 1..5 ask 5..1, 6 last, 7..11 bid
// 1..5, 12 limit-down) and the offset in ticks (0 +20 ... 5 none ... 10 -20, other +1), the tick being 10
// with three decimals and 1 with four. 0 when there is no snapshot, the source is unknown or the base price
// is 0 (no price is made up from an offset alone); never below 0. The limits come from the record whose
// first bytes equal the snapshot's code.
int32_t OkdDefaultPrice(const KRMD_struOptionSnapshot* snap, const KRMD_struOptionBasicInfo* basics, int count,
                        int source, int offset, int decimals);

// The price edit's selection when it gets the focus: n = length - position of the first '.' - 1 (the
// length without '.'); n > 2 selects the last two characters, n == 1 the last one; false: unchanged.
bool OkdPriceSelection(const char* text, int* start, int* end);

// Price step: add (action 14) or subtract (15) tick x step from the price the text shows (KrOrderPrice at the
// contract's decimals; a text that is no such price steps from 0); true with the new text when it is above 0,
// false (text not written) otherwise.
bool OkdStepPrice(const char* text, int decimals, bool add, int step, std::string* out);
// Quantity step: add (16) or subtract (17) step from the quantity the text shows (KrOrderQuantity; a text that is
// no whole number steps from 0), not below 0; true with the new text when above 0.
bool OkdStepQuantity(const char* text, bool add, int step, std::string* out);

// The control an input refusal focuses.
enum OkdFocus { OKD_FOCUS_NONE = 0, OKD_FOCUS_CODE, OKD_FOCUS_PRICE, OKD_FOCUS_QUANTITY };

struct OkdInputCheck {
  const char* tradeCode = "";      // trade code of the selected contract
  const char* contractCode = "";   // contract code of the selected contract
  const char* priceText = "";
  const char* quantityText = "";
  int decimals = 3;
  bool split = false;              // orders above the maximum are split
  int maxPerOrder = 0;             // the per-order maximum
  bool limitCheck = false;         // the option market handle is there: compare with the limits
  const KRMD_struOptionBasicInfo* basic = nullptr;  // found by the trade code (null: limits 0)
};

// The input check: the refusal text in *message and the control to focus (OKD_FOCUS_NONE and an empty
// message when the order may go on). The price and quantity are read with the one strict parse: a price with
// more decimals than the contract's, a fractional, signed or grouped quantity is refused, never cut into
// another number. The limit check's text (for a price that was read) replaces the earlier ones; a missing
// contract code replaces them all. When the order may go on, *price (1/10000 yuan) and *quantity get the
// numbers read (either may be null).
OkdFocus OkdCheckInput(const OkdInputCheck& in, std::string* message, int64_t* price = nullptr,
                       int64_t* quantity = nullptr);

// The limit check alone: the text for a price (x 10000) below the limit-down or above the limit-up price
// of the record (null: both 0), empty when within.
std::string OkdLimitMessage(int64_t price, const KRMD_struOptionBasicInfo* basic, int decimals);

// The confirmation's summary text and the failure dialog's text of one answer row. The summary is made from the
// rows about to be sent: their code, their total quantity, their price at the contract's decimals and, when the
// order is more than one row (a split, a close before an open), "委托笔数" with their number.
std::string OkdSummaryText(const char* tradeMode, const char* code, const char* name, int64_t quantity,
                           int64_t price, int64_t contractUnit, int decimals, int rows = 1);
std::string OkdFailureText(const char* error, const char* tradeType, const char* code, int64_t quantity,
                           int64_t price);

// The key code a typed character is told to the window as: '*' 106, '+' 107, '-' 109, '/' 111, '=' 187,
// '\' 220, 'a'..'z' as 'A'..'Z'; any other character its own code.
int OkdCharKeyCode(unsigned char c);

// The panel's character filter: which field has the focus and whether the character was a price or
// quantity step key. True: the character is not inserted.
enum OkdField { OKD_FIELD_OTHER = 0, OKD_FIELD_PRICE, OKD_FIELD_QUANTITY };
bool OkdRejectsChar(OkdField field, char c, bool stepKey);
