// The trade statistics of the query deck without windows: the day's option fills (the kept 140306 rows)
// condensed into one line per contract and direction, the market keys of the lines, the fee of one fill
// and the day's floating profit of every line. The statistics pane calls these on its window thread and
// from its worker thread, always under its own lock; they touch nothing but their arguments. Portable (no
// Windows header): tested natively under the sanitizers and measured in the bench preset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "TradeRecOptionQuery.h"

namespace krquery {

#pragma pack(push, 1)
// One statistics line (159 bytes, zeroed when made): what the list of the pane shows.
struct StatLine {
  char reserved0[4];
  char szContractName[40];  // 4
  char szTradeCode[24];     // 44: the fill's 24-character code, the trade code of the market key
  char szContractCode[16];  // 68
  int32_t nMarket;          // 84: the option code table's market (6 or 7), 0 when the contract is not there
  int32_t nSide;            // 88: 1 buy, 2 sell
  char cOpenClose;          // 92
  char cCovered;            // 93
  char reserved94;
  int64_t llBuyQty;         // 95: bought today
  int64_t llBuyAvg;         // 103: 1/10000 yuan
  int64_t llSellQty;        // 111: sold today
  int64_t llSellAvg;        // 119: 1/10000 yuan
  char reserved127[8];
  double dProfit;           // 135: the day's floating profit, yuan
  int64_t llLastPrice;      // 143: 1/10000 yuan
  int64_t llMultiplier;     // 151
};
#pragma pack(pop)
static_assert(sizeof(StatLine) == 159, "a statistics line is 159 bytes");
static_assert(offsetof(StatLine, szContractName) == 4 && offsetof(StatLine, szTradeCode) == 44 &&
                  offsetof(StatLine, szContractCode) == 68 && offsetof(StatLine, nMarket) == 84 &&
                  offsetof(StatLine, nSide) == 88 && offsetof(StatLine, cOpenClose) == 92 &&
                  offsetof(StatLine, cCovered) == 93 && offsetof(StatLine, llBuyQty) == 95 &&
                  offsetof(StatLine, llBuyAvg) == 103 && offsetof(StatLine, llSellQty) == 111 &&
                  offsetof(StatLine, llSellAvg) == 119 && offsetof(StatLine, dProfit) == 135 &&
                  offsetof(StatLine, llLastPrice) == 143 && offsetof(StatLine, llMultiplier) == 151,
              "statistics line offsets");

// The option fees of the settings store (whole yuan per contract), by exchange group and by the store's fee
// positions: buy open, buy close, sell open, sell close, covered open, covered close, exercise. Same layout
// as the store's 56-byte rate record.
struct StatRates {
  int32_t shanghai[7];
  int32_t shenzhen[7];
};
static_assert(sizeof(StatRates) == 56, "the rate record is 56 bytes");
enum { kRateBuyOpen = 0, kRateBuyClose = 1, kRateSellOpen = 2, kRateSellClose = 3, kRateCoveredOpen = 4,
       kRateCoveredClose = 5 };
enum { kExchangeShanghai = 12, kExchangeShenzhen = 11 };

// The fee of one fill in yuan: 0 unless it is a normal fill (kind '0') and rates is given (the last record
// of the store; null when it holds none). The rate by covered flag, open/close flag and side, from the
// Shanghai group for exchange 12 and the Shenzhen group for exchange 11 (any other exchange: 0), times the
// whole filled quantity, in 64 bits.
int64_t CalcFillFee(const CKROptionAnsFun0306& fill, const StatRates* rates);

// Whether a line takes a fill: same covered flag and contract code, and either the same side and open/close
// flag or both different (a sell-close fill joins its buy-open line).
bool LineTakesFill(const StatLine& line, const CKROptionAnsFun0306& fill);

// The lines of the day's fills, in the order of their first fill: only normal fills with a contract code
// feed or make a line; a fill goes to the first line that takes it and updates its bought (side 1) or sold
// (side 2) quantity and average price (64-bit integers, truncated); a fill no line takes makes a new line
// when its side is 1 or 2, named, coded and marketed from the option code table when the table holds its
// contract (name from the table, market 0 otherwise). Empty when there are no fills.
std::vector<StatLine> GroupFills(const CKROptionAnsFun0306* fills, int count, const CKRDCM_struOptionMarketCode* codes,
                                 int codeCount);

// The market keys of the lines: one 76-byte key per distinct contract code, in line order (code, the line's
// trade code, its name's first 32 characters, its market).
std::vector<CKRDCM_struOptionMarketCode> LineMarketKeys(const StatLine* lines, int count);

// The day's floating profit of every line, in place. Nothing when there are no lines or no basic
// information. Each line takes its multiplier from the first basic record and its last price from the
// first snapshot of its contract (keeping the old value when there is none) and starts at 0; then every
// normal fill goes to the first line that takes it: side 1 adds (last - price) x quantity x multiplier /
// 10000, side 2 (price - last) x quantity x multiplier / 10000 (64-bit products, the division in floating
// point), less the fill's fee. Lines are found through an index by contract and covered flag, the basic
// records and snapshots through indexes made once per call.
void CalcDayProfit(StatLine* lines, int lineCount, const CKROptionAnsFun0306* fills, int fillCount,
                   const KRMD_struOptionBasicInfo* basics, int basicCount, const KRMD_struOptionSnapshot* snaps,
                   int snapCount, const StatRates* rates);

// The sum of the lines' profits.
double SumProfit(const StatLine* lines, int count);

}  // namespace krquery
