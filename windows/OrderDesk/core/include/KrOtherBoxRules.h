// The other-edition order box's rules without windows: the price a level picked in the bid/ask window gives,
// the limit price text written from a quote, the held-position figure of the chosen side over the position
// read, and when a quote fills the limit price (the first-quote flag). Portable (no Windows header).
#pragma once

#include <cstdint>
#include <string>

#include "KrQuoteRows.h"
#include "TradeRecOptionQuery.h"

namespace krother {

// The price of a picked level: kinds 0-4 ask 1-5, 10-14 bid 1-5, 1002 the last; 1000 and 1001, the footer's
// halves, the limit-up and limit-down prices the bid/ask window shows there (the contract's basic information,
// krbook::LimitPrices), never the day's high or low. False for any other kind or a zero price (the price edit
// is emptied then).
bool PickedPrice(const KRMD_struOptionSnapshot& s, int kind, uint32_t limitUp, uint32_t limitDown, uint32_t& price);
// A price (1/10000) as the box writes it: + 0.0000005, "%.4f" for four-decimal contracts, else "%.3f".
std::string LimitPriceText(int64_t price, bool fourDecimals);

// The held-position figure ("持:") of a side (1 buy: the long quantity; 2 sell: short plus covered) over the
// outcome of the position read (-1 failed, 0 nothing held, 1 rows): the quantity at byte 255 of the rows whose
// contract number is the box's, the last row of each kind counting. False (the figure stays as shown) when the
// read failed or the box has no contract; nothing held, or rows without the contract, give 0.
bool HeldFigure(int readResult, const CKROptionAnsFun0302* rows, int count, const char* contractNo, int side,
                long long& figure);

// What clears or uses the first-quote flag.
enum QuoteEvent {
  kContractPicked,      // a pick or the frame's call while the price edit is enabled
  kContractPickedFixed, // the same while the price edit is disabled (a market price type kept)
  kChooserContract,     // the chooser's contract
  kFallbackToLimit,     // the market's price types lack the one selected: back to "限价"
  kLimitTypeChosen,     // "限价" or "限价FOK" selected
  kMarketTypeChosen,    // any other price type selected
  kQuoteArrived,        // a quote of the box's contract
};
// One event: the flag after it; true when the quote fills the limit price (the first after a clearing).
bool StepFirstQuote(int& flag, QuoteEvent e);

}  // namespace krother
