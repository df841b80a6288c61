// The order boxes' rules without windows (OrderKitCore): market maps, the four-decimal rule, price texts
// and typed prices, the price types of each option market, the market phase texts, the price and quantity
// spins, the buy and sell button prices, the 140202 request row and the pick of its answer row. Portable:
// no Windows header; every order window takes these, never a copy.
#pragma once

#include <stdint.h>

#include <string>

#include "KrQuoteRows.h"
#include "TradeRecOptionOrder.h"

// ---- markets

// Market data's market to the trade rows' market: 0->1, 1->2, 2->100, 3->101, 4->102, 5->103, 6->12 (Shanghai
// options), 7->11 (Shenzhen options); -1 for any other value (the caller writes the log line).
int KrMarketToTradeMarket(int mdMarket);
// An option market to its underlying's stock market: 6->1 (Shanghai), 7->0 (Shenzhen); -1 otherwise.
int KrOptionToStockMarket(int mdMarket);

// ---- prices

// The four-decimal rule of every window: the underlying kind text (4 bytes at most, read within them) is
// "EBS" or "30".
bool KrFourDecimals(const char* kindText4);
// 4 for a four-decimal kind text, else 3.
int KrPriceDecimals(const char* kindText4);
// A price in 1/10000 yuan as text: value / 10000 + 0.0000005 with three or four decimals.
std::string KrPriceText(long long value, int decimals);
// Whether a text is a plain price number: digits with at most one point, at least one digit, nothing else.
bool KrIsPriceNumber(const char* text);
// The most digits before the point of a price an order takes (a price below ten billion yuan).
constexpr int kKrOrderPriceWholeDigits = 10;
// A typed price in 1/10000 yuan, read digit by digit, the decimals past the fourth cut off (for the displays
// and the spin; an order takes KrOrderPrice); 0 for a text that is no number or has more than
// kKrOrderPriceWholeDigits digits before the point.
long long KrTypedPrice(const char* text);
// The price an order takes from a typed text, in 1/10000 yuan, read digit by digit (exactly the number shown):
// 0 (refused) for a text that is no plain price number, has more decimals than the contract's (3 or 4), which
// would otherwise be cut to another price, or more than kKrOrderPriceWholeDigits digits before the point.
// The one parse of a typed or pasted order price; every order window takes it.
long long KrOrderPrice(const char* text, int decimals);
// The quantity an order takes from a typed text: digits only, at most 18 of them; -1 (refused) for any other
// text (a sign, a point, a group separator "1,000", a space: never read as another number). An empty text
// gives 0. The one parse of a typed or pasted order quantity.
long long KrOrderQuantity(const char* text);
// A typed signed decimal, for a setting that may lie below zero (a watch's threshold): an optional leading '-',
// then a plain price number (KrIsPriceNumber: digits with at most one point, at least one and at most 15
// digits); *value gets the number, rounded once to the nearest double. False, *value untouched, for any other
// text: a '+', a space, an exponent ("1e3"), a hex form ("0x10"), "inf", "nan", a group comma. The one parse of
// a typed or pasted signed decimal.
bool KrSignedDecimal(const char* text, double* value);

// ---- price types

struct KrPriceTypeEntry {
  const char* text;  // GBK
  int code;          // KR_OPT_PRICE_*
};
// The price types an option market offers, in list order (6: 5 types, 7: 7 types); none for other markets.
// The number of entries; *list the table.
int KrPriceTypes(int mdMarket, const KrPriceTypeEntry** list);
// The code of a list text; -1 for a text that is none of the types.
int KrPriceTypeCode(const char* text);
// Whether a price type needs a typed or named price (limit and limit FOK).
bool KrPriceTypeNeedsPrice(int code);

// ---- the price names of the price edit
extern const char kKrPriceOther[];  // "对手价"
extern const char kKrPriceLast[];   // "最新价"
extern const char kKrPriceUp[];     // "涨停价"
extern const char kKrPriceDown[];   // "跌停价"
// Whether a text is one of the four price names.
bool KrIsPriceName(const char* text);

// The sell and buy prices of the trade buttons for the price text: the other side's best prices for
// "对手价" (sell at bid 1, buy at ask 1), the last price for "最新价", the limits of the basic information
// for "涨停价" and "跌停价", a typed number for both; 0 and 0 for any other text.
void KrButtonPrices(const char* priceText, const KRMD_struOptionSnapshot& snap, uint32_t limitUp, uint32_t limitDown,
                    long long* sell, long long* buy);

// ---- market phase

// The phase label of an option snapshot: Shenzhen (7) by the suspension flag and the phase character,
// Shanghai (6) by the phase character after "限开仓-" when opening is restricted; empty otherwise.
std::string KrPhaseText(int mdMarket, char phase, char suspended, bool restrictOpen);

// ---- spins (delta as the up-down control reports it: negative for the up arrow, positive for the down arrow)

// The price spin: a number or an empty text steps from its value (an empty text goes up to "0.001" and
// stays empty going down), a price name from the snapshot's last price (nothing without a snapshot: pass
// hasSnapshot false); going down never goes below one step. False when the text stays as it is.
bool KrPriceSpin(const char* text, int delta, int decimals, bool hasSnapshot, long long last, std::string* out);
// The quantity spin: down to at least 1 (an empty text stays empty), up to at most 999 (an empty text
// becomes "1"); a text that is no whole number (KrOrderQuantity) stays as it is. False when the text stays
// as it is.
bool KrQuantitySpin(const char* text, int delta, std::string* out);

// ---- 140202

enum {
  KR_ROW0202_OK = 0,
  KR_ROW0202_BAD_MARKET = -1,  // the market type cannot be mapped to a trade market
  KR_ROW0202_NO_HOLDER = -2,   // no shareholder row of the trade market
};
struct KrRow0202Input {
  int mdMarket;          // market data's market of the contract
  const char* contract;  // contract number (16 bytes at most)
  int side;              // KR_OPT_TRADE_BUY or KR_OPT_TRADE_SELL
  char openClose, covered;
  int priceType;
  long long price;            // 1/10000 yuan
  const char* loginBlock;     // the login answer row's first 220 bytes
  const char* holderRows;     // 119-byte shareholder rows of the account
  int holderCount;
  const char* tag;            // the client tag (at most 23 bytes, zero-terminated)
};
// Zeroes the row and fills it: contract, trade market, side, price type, covered, price, open/close, the login
// block, the first shareholder row of the trade market (its account at 44 and its 32 bytes at 84) and the
// tag. KR_ROW0202_*; *tradeMarket gets the trade market (-1 when it cannot be mapped) and *holderIndex the
// shareholder row used (-1 none); either may be null.
int KrFill0202Row(const KrRow0202Input& in, CKROptionReqFun0202* row, int* tradeMarket, int* holderIndex);
// The answer row for the box: the first whose contract, market and side are the box's. Its index, or -1.
int KrPick0202Answer(const CKROptionAnsFun0202* rows, int count, const char* contract, int tradeMarket, int side);

// The shareholder row of a trade market: the index of the first 119-byte row whose market (int32 at byte 40)
// is tradeMarket; -1 when none (or no rows).
int KrFindShareholderRow(const char* holderRows, int holderCount, int tradeMarket);
