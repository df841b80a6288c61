// Option order rules shared by the option order windows, without windows (portable): the exchange number
// of a code-list market number, the price decimals of a contract, the trade-type text of an order row,
// the sent-order log line, the position totals of one contract from 140302 rows and the close-first plan
// that turns one order into closing and opening rows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct CKROptionAnsFun0302;

// Exchange number of an option code-list market number: 0->1, 1->2, 2..5->100..103, 6->12, 7->11, else 0.
int KrOptionExchangeOfMarket(int market);

// Decimals of an option price: 4 when the underlying kind text (n bytes, not necessarily terminated) is
// "EBS" or "30", else 3.
int KrOptionPriceDecimals(const char* underlyingType, size_t n);

// The one trade-way word rule of an order row: side 1 (buy) open "买开", close "买平" or covered "备平";
// side 2 (sell) open "卖开" or covered "备开", close "卖平". Open/close reads '0' open and '1' close,
// covered '1' covered and '0' not; only the flag a word depends on is read (a buy open and a sell close
// ignore the covered flag). The form says how the other flag values and sides read:
enum KrTradeWayForm {
  // Exact flags: another open/close, or another covered flag where it matters, or another side has no
  // word (null): the row is not one the caller can name.
  KR_WAY_EXACT = 0,
  // Any open/close but '0' is a close, any covered flag but '1' not covered; other sides an empty text.
  KR_WAY_LOOSE = 1,
  // Another open/close gives the side's word "买入" / "卖出", any covered flag but '1' is not covered;
  // sides 31..34 give "认购行权", "认沽行权", "锁定", "解锁"; other sides an empty text.
  KR_WAY_SIDE_WORD = 2,
};
const char* KrOptionTradeWayWord(int side, char openClose, char covered, KrTradeWayForm form);

// Trade-type text of side (1 buy, 2 sell), open/close and covered: the loose trade-way word.
const char* KrOptionTradeTypeText(int side, char openClose, char covered);

// The sent-order log line of one row by its price type (1 limit, 9 limit FOK, 4/6/8 market FAK/FOK/GFD);
// false (out left empty) for any other price type. The price is x 10000; fourDecimals picks "%.4f".
bool KrOptionSentOrderLine(int priceType, const char* tradeType, const char* code, const char* name,
                           int64_t quantity, int64_t price, bool fourDecimals, char* out, size_t outSize);

// Positions of one contract from 140302 rows: the available quantity of each kind ('0' long, '1' short,
// '2' covered) is that of the kind's last row; the totals are added up.
struct KrOptionPositionTotals {
  int64_t availLong = 0, availShort = 0, availCovered = 0;
  int64_t totalLong = 0, totalShortCovered = 0;
};
KrOptionPositionTotals KrOptionPositionsOf(const CKROptionAnsFun0302* rows, int count, const char* code);

// One planned order row.
struct KrOptionPlannedRow {
  int64_t quantity;
  char openClose;  // '0' open, '1' close
  char covered;    // '1' covered, '0' not
};

struct KrOptionPlanInput {
  int side = 1;                  // 1 buy, 2 sell
  int64_t quantity = 0;          // the order's quantity
  bool coveredOpen = false;      // sells open covered positions
  bool closeCoveredFirst = false;// buys close covered positions before short ones
  bool split = false;            // rows above maxPerOrder are split
  int64_t maxPerOrder = 0;       // the per-order maximum (used when split)
  // Positions to close first; null: two-sided positions allowed (or none read), nothing is closed.
  const KrOptionPositionTotals* positions = nullptr;
};

// The close-first plan: a sell closes the available longs (covered flag '0': a long is never covered);
// a buy closes short and covered positions in the configured order; the rest is opened. With split on,
// every row, closing or opening, is cut into pieces of at most maxPerOrder.
std::vector<KrOptionPlannedRow> KrOptionPlanRows(const KrOptionPlanInput& in);
