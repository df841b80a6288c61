// Order prices of the ETF positions from a stock or fund snapshot (kind 1101) and a price setting: the
// price an order takes, the share of its quantity that the book covers at that price, its cost when
// walked through the book; the quote state of a code; the quantities of a buy with held stock and of a
// sell within the holding; the per-share figures of the valuation. Pure functions; portable.
#pragma once

#include <cstdint>

#include "KrEtfRecords.h"
#include "KrQuoteRows.h"

// Quote states.
enum {
  KR_ETFQUOTE_NORMAL = 0,
  KR_ETFQUOTE_LIMITUP = 1,    // at or above the limit-up price with nothing offered
  KR_ETFQUOTE_LIMITDOWN = 2,  // at or below the limit-down price with nothing bid
  KR_ETFQUOTE_SUSPENDED = 3,  // no trade and nothing offered or bid
  KR_ETFQUOTE_NONE = 4,       // no snapshot
};

// price: x 10000; percent: 1/10000 of the quantity covered by the book at the price; amount: price
// units x shares (price type 0 only). direction 1 buy, 2 sell. A snapshot without a limit price leaves
// the price unclamped on that side. Result 0.
int KrEtfCalcOrderPrice(int64_t quantity, int64_t& price, int& percent, double& amount,
                        const KRMD_struStockSnapshot& snapshot, const __KR_ETFTradeType& setting, int direction);
// The quote state of a snapshot (a missing limit price gives no limit state).
int KrEtfGetQuoteState(const KRMD_struStockSnapshot& snapshot);

// A buy with held stock: the wanted quantity less the creation-usable holding, not below 0.
int64_t KrEtfBuyQuantity(int64_t wanted, int64_t creatable, int useStore);
// A sell: never more than the available holding; with the sell lot setting 2 a quantity that is not a
// multiple of 100 is rounded up to one, and becomes the available holding when it reaches it.
int64_t KrEtfSellQuantity(int64_t wanted, int64_t available, int sellLot);
// A total x 10000 per share, rounded to the nearest integer (halves up); with no shares the previous
// figure stays.
int64_t KrEtfPerShare(double total, int64_t shares, int64_t previous);
