// Order prices, quote states and order quantities of the ETF positions.
#include "EtfOrderPrice.h"

#include <cmath>

namespace {

// Volume of the side (asks for a buy, bids for a sell) at prices within `price`, counted until the
// quantity is covered.
int64_t Recount(const KRMD_struStockSnapshot& s, int direction, int64_t price, int64_t quantity) {
  // Whole levels are added, so the result can exceed quantity; it is less only when the reachable
  // levels run out.
  int64_t covered = 0;
  for (int i = 0; i < 10 && covered < quantity; ++i) {
    const int64_t p = direction == 1 ? s.arrnAskPrice[i] : s.arrnBidPrice[i];
    // A zero price marks the end of the quoted levels. The break at the first price out of reach
    // relies on index 0 being the best level and prices worsening from there.
    if (p == 0 || (direction == 1 ? p > price : p < price)) break;
    covered += direction == 1 ? s.arrnAskVolume[i] : s.arrnBidVolume[i];
  }
  return covered;
}

// With neither a last price nor a previous close this is 0, and the caller then skips the tick
// shift and the limits.
int64_t LastOrClose(const KRMD_struStockSnapshot& s) {
  return s.nLastPrice ? s.nLastPrice : s.nPreClose;
}

}  // namespace

// Works in three passes: a base price by nPriceType, a shift by nFloat ticks held inside the day's
// limits, then the share of quantity the book covers at the final price. percent is in hundredths
// of a percent, so 10000 is full cover. amount is filled only for type 0, from the levels before
// the shift.
int KrEtfCalcOrderPrice(int64_t quantity, int64_t& price, int& percent, double& amount, const KRMD_struStockSnapshot& s,
                        const __KR_ETFTradeType& setting, int direction) {
  price = 0;
  percent = 0;
  amount = 0;
  // Nothing to order counts as fully covered, with price and amount left at 0.
  if (quantity <= 0) {
    percent = 10000;
    return 0;
  }
  const uint32_t* askP = s.arrnAskPrice;
  const uint32_t* askV = s.arrnAskVolume;
  const uint32_t* bidP = s.arrnBidPrice;
  const uint32_t* bidV = s.arrnBidVolume;
  int64_t covered = 0;
  const int type = setting.nPriceType;
  if (type == 0) {
    if (direction == 1 || direction == 2) {
      const uint32_t* p = direction == 1 ? askP : bidP;
      const uint32_t* v = direction == 1 ? askV : bidV;
      for (int i = 0; i < 10 && p[i] != 0; ++i) {
        // The last level gives only what is still needed. For 500 against levels of 300 and 400,
        // taken is 300 and then 200, while covered ends at 700.
        const int64_t taken = covered + v[i] >= quantity ? quantity - covered : v[i];
        covered += v[i];
        amount += static_cast<double>(p[i]) * static_cast<double>(taken);
        price = p[i];
        if (covered >= quantity) break;
      }
    }
    // Reached when the side is empty or direction is neither 1 nor 2.
    if (price == 0) price = LastOrClose(s);
    // The part the book can't cover is valued at the last price reached.
    if (covered < quantity) amount += static_cast<double>(price) * static_cast<double>(quantity - covered);
  } else if (type == 1) {
    // A buy at the upper limit reaches every ask level, so the ten volumes are summed without
    // comparing prices. The lower limit mirrors this for a sell.
    price = s.nUpperLimit;
    if (direction == 1)
      for (int i = 0; i < 10; ++i) covered += askV[i];
  } else if (type == 2) {
    price = s.nLowerLimit;
    if (direction == 2)
      for (int i = 0; i < 10; ++i) covered += bidV[i];
  } else if (type == 3) {
    price = LastOrClose(s);
  } else if (type >= 4 && type <= 23) {
    const bool asks = type <= 13;
    // Asks are numbered from the tenth level down, bids from the first up: type 4 gives index 9,
    // 13 and 14 give 0, 23 gives 9.
    const int k = asks ? 13 - type : type - 14;
    const uint32_t* p = asks ? askP : bidP;
    const uint32_t* v = asks ? askV : bidV;
    // Volume counts only when the order takes from that side; a buy priced at a bid level starts
    // with no cover.
    if (direction == (asks ? 1 : 2))
      for (int i = 0; i <= k; ++i) covered += v[i];
    // An empty level falls back toward the best one until a price is found.
    for (int i = k; i >= 0 && price == 0; --i) price = p[i];
    if (price == 0) price = LastOrClose(s);
  }

  const int ticks = setting.nFloat;
  if (price > 0) {
    // Prices are in ten-thousandths, so a precision of 2 makes a tick 100 and a precision of 3
    // makes it 10.
    const double tick = 10000.0 / std::pow(10.0, s.nPrecision);
    price += static_cast<int64_t>(ticks * tick);  // truncated toward zero
    // A limit of 0 means no limit is known and is not applied.
    if (s.nUpperLimit && price > s.nUpperLimit) price = s.nUpperLimit;
    if (s.nLowerLimit && price < s.nLowerLimit) price = s.nLowerLimit;
  }

  if (type == 3) {
    // Type 3 collected no volume above, so cover is always counted here, even for a shift of 0.
    covered = direction == 1 || direction == 2 ? Recount(s, direction, price, quantity) : 0;
  } else if (direction == 1 || direction == 2) {
    // Moving the price into the book (up for a buy, down for a sell) can only cover more; moving it away
    // covers nothing once it leaves the best level of the other side.
    const int into = direction == 1 ? ticks : -ticks;
    const int64_t best = direction == 1 ? askP[0] : bidP[0];
    if (into > 0) {
      if (covered < quantity) covered = Recount(s, direction, price, quantity);
    } else if (into < 0) {
      const bool within = best != 0 && (direction == 1 ? price >= best : price <= best);
      covered = within ? Recount(s, direction, price, quantity) : 0;
    }
  }
  if (covered >= quantity)
    percent = 10000;
  else
    percent = covered * 10000 < quantity ? 0 : static_cast<int>(covered * 10000 / quantity);
  return 0;
}

int KrEtfGetQuoteState(const KRMD_struStockSnapshot& s) {
  // Without a last price the state is suspended only if both best volumes are 0; otherwise it is
  // 0.
  if (s.nLastPrice == 0) return s.arrnAskVolume[0] == 0 && s.arrnBidVolume[0] == 0 ? KR_ETFQUOTE_SUSPENDED : 0;
  // Touching the limit is not enough: limit up also needs an empty best ask, and limit down an
  // empty best bid.
  if (s.nUpperLimit && s.nLastPrice >= s.nUpperLimit && s.arrnAskVolume[0] == 0) return KR_ETFQUOTE_LIMITUP;
  if (s.nLowerLimit && s.nLastPrice <= s.nLowerLimit && s.arrnBidVolume[0] == 0) return KR_ETFQUOTE_LIMITDOWN;
  return KR_ETFQUOTE_NORMAL;
}

// With the store in use only the shortfall is bought: 1000 wanted and 300 creatable gives 700.
int64_t KrEtfBuyQuantity(int64_t wanted, int64_t creatable, int useStore) {
  if (!useStore) return wanted;
  return wanted > creatable ? wanted - creatable : 0;
}

// sellLot 2 rounds up to a whole hundred but not past the holding: 250 wanted gives 300 with 1000
// available, and 280 with 280 available.
int64_t KrEtfSellQuantity(int64_t wanted, int64_t available, int sellLot) {
  if (wanted >= available) return available;
  if (sellLot == 2 && wanted % 100 != 0) {
    const int64_t up = (wanted / 100 + 1) * 100;
    return up >= available ? available : up;
  }
  return wanted;
}

// Rounds halves up, so 5 over 2 shares gives 3. Without shares the previous value stands, which
// also avoids dividing by zero.
int64_t KrEtfPerShare(double total, int64_t shares, int64_t previous) {
  if (shares <= 0) return previous;
  return static_cast<int64_t>(std::floor(total / static_cast<double>(shares) + 0.5));
}
