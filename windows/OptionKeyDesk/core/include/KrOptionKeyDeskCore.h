// OptionKeyDeskCore: the order panel's rules of the option hot-key window, without windows (portable),
// so the panel and a table test give the same answers: the default price from a snapshot, the price and
// quantity steps, the price edit's selection, the input and limit checks with their texts, the summary
// and failure texts, the numeric edit's typing and focus-loss rules.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "FeedRows.h"
#include "KrQuoteRows.h"

// Price text as x 10000, rounded as the panel reads prices: (value + 0.0000005) x 10000, truncated.
int64_t OkdPriceOf(const char* text);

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

// Price step: add (action 14) or subtract (15) tick x step; true with the new text when it is above
// 0.000005, false (text not written) otherwise.
bool OkdStepPrice(const char* text, int decimals, bool add, int step, std::string* out);
// Quantity step: add (16) or subtract (17) step, not below 0; true with the new text when above 0.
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
// message when the order may go on). The limit check's text replaces the earlier ones; a missing contract
// code replaces them all.
OkdFocus OkdCheckInput(const OkdInputCheck& in, std::string* message);

// The limit check alone: the text for a price (x 10000) below the limit-down or above the limit-up price
// of the record (null: both 0), empty when within.
std::string OkdLimitMessage(int64_t price, const KRMD_struOptionBasicInfo* basic, int decimals);

// The confirmation's summary text and the failure dialog's text of one answer row.
std::string OkdSummaryText(const char* tradeMode, const char* code, const char* name, int64_t quantity,
                           int64_t price, int64_t contractUnit, int decimals);
std::string OkdFailureText(const char* error, const char* tradeType, const char* code, int64_t quantity,
                           int64_t price);

// The numeric edit's rules: decimal mode (0 digits only), maximum integer and decimal digits.
struct OkdEditRules {
  int decimalMode = 0;
  int maxInteger = 4;
  int maxDecimal = 3;
  int grouping = 0;
};
// Whether a typed character is inserted into text with the selection [selStart, selEnd) (after the
// owner's character filter has let it through).
bool OkdEditAccepts(const OkdEditRules& rules, const char* text, int selStart, int selEnd, char c);
// The text after focus loss; zerosToZero: a text of zeros only becomes "0" (else empty).
std::string OkdEditNormalise(const OkdEditRules& rules, const char* text, bool zerosToZero);

// The key code a typed character is told to the window as: '*' 106, '+' 107, '-' 109, '/' 111, '=' 187,
// '\' 220, 'a'..'z' as 'A'..'Z'; any other character its own code.
int OkdCharKeyCode(unsigned char c);

// The panel's character filter: which field has the focus and whether the character was a price or
// quantity step key. True: the character is not inserted.
enum OkdField { OKD_FIELD_OTHER = 0, OKD_FIELD_PRICE, OKD_FIELD_QUANTITY };
bool OkdRejectsChar(OkdField field, char c, bool stepKey);
