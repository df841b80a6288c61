// The builder's position view without windows: the figures it works out locally for a position row from
// market data and the fee table (current price, cost price, market value, estimated exercise profit and
// reference profit), the subscription records of the held contracts and underlyings, and the rules of its
// close orders (side, covered flag, quantity, the close-all price). The view (KrComboPositionQuery.h)
// applies them to its copy of the rows it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace krbuilder {

enum { kFeeRecordInts = 14 };  // a fee record: the Shanghai group of seven fees, then the Shenzhen group

// The market data of one refresh (any may be empty) and the fee records (kFeeRecordInts ints each).
struct HoldSources {
  const CKRDCM_struStockMarketData* underlyings = nullptr;
  int underlyingCount = 0;
  const KRMD_struOptionSnapshot* options = nullptr;
  int optionCount = 0;
  const KRMD_struOptionBasicInfo* basics = nullptr;
  int basicCount = 0;
  const int32_t* fees = nullptr;
  int feeCount = 0;
  int selfCalc = 0;  // KRSELFCALC_OPTION: 1 keeps a cost price of 0 as it is
};

// The reference profit and the fee-adjusted cost price of a row at closePrice (x 10000): nothing when the
// unit is 0 or below or there is no fee record; the fees of the last record count (the Shanghai group for
// market 12, else the Shenzhen group; a right position closes with the sell-close fee and opened with the
// buy-open fee, an obligation with buy-close and sell-open, a covered one with covered close and open).
void CalcRefProfit(int64_t unit, int64_t closePrice, CKROptionAnsFun0302& row, const int32_t* fees, int feeCount);

// The derived figures of one row: current price, market value, estimated exercise profit (calls and puts
// with a basic record; otherwise kept), the cost price from the contract cost (switch 0, cost 0 or less),
// then CalcRefProfit. Nothing without basic records or without snapshots of both kinds (the rows are shown
// as delivered).
void CalcHoldProfit(CKROptionAnsFun0302& row, const HoldSources& src);

// One 76-byte record per distinct contract code and market (in order of first appearance) with the quote
// market (12 -> 6, 11 -> 7, else 0); one 60-byte record per distinct underlying code with market 1 for
// Shanghai (12) and 0 otherwise.
std::vector<CKRDCM_struOptionMarketCode> HoldOptionItems(const CKROptionAnsFun0302* rows, int count);
std::vector<CKRDCM_struStockMarketCode> HoldUnderlyingItems(const CKROptionAnsFun0302* rows, int count);

// The close order of a position: zeroed row with the contract code, market, close flag '1', sell (2) for a
// right position and buy (1) otherwise, covered flag '1' for a covered position, the price type, the
// quantity cut to the available one and the price for a limit type (1, 9) only. False for a kind other than
// '0', '1', '2' or nothing available.
bool HoldCloseRow(const CKROptionAnsFun0302& pos, int priceType, int64_t quantity, int64_t price,
                  CKROptionReqFun0200& out);

// The close-all limit price of a position from the first snapshot of its code and quote market: bid 1 for
// a sell, ask 1 for a buy, else the last price, else the previous settlement; 0 without a snapshot.
int64_t HoldCloseAllPrice(const CKROptionAnsFun0302& pos, const KRMD_struOptionSnapshot* snaps, int count);

}  // namespace krbuilder
