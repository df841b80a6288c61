// KrEtfTradeRules.h - the ETF desk's trade rules without windows: the order item the desk trades, the
// split of an order row into the rows that are sent, the quantity a basket line trades by the holding,
// the request rows of orders, cancels and queries over the account block and the shareholder rows, the
// request head of a trade request, and the own-order file's text. Portable (no Windows header); the
// trade data manager of EtfDeskModule calls these under its lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KrEtfPricing.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace etfdesk {

// Directions of an order row (at 320 of 110200) and of an order item.
enum OrderDirection { kDirBuy = 1, kDirSell = 2, kDirCreate = 3, kDirRedeem = 4 };

// One order the desk places: code, market number (0 Shenzhen, 1 Shanghai), quantity, price in
// 1/10000 yuan, direction (OrderDirection).
struct OrderItem {
    char szCode[24];
    int nMarket;
    int nQuantity;
    int nPrice;
    int nDirection;
};
// An item with the code copied (cut to 23 bytes) and the rest as given.
OrderItem MakeOrderItem(const char* code, int market, int quantity, int price, int direction);

// ---- account ------------------------------------------------------------------------------------
enum { kAccountBlockSize = 220, kLoginRowSize = 244, kHolderRowSize = 119 };
// The first shareholder row whose market code equals market (a market number + 1); null when none.
const CKRStockAnsFun0300* FindHolderRow(const CKRStockAnsFun0300* rows, int count, int marketCode);

// ---- order rows ---------------------------------------------------------------------------------
enum { kSplitRowQuantity = 1000000 };
// Appends to out the rows row is sent as: creations and redemptions whole; otherwise rows of
// 1,000,000 while more is left, then the rest as it is. Nothing is rounded here: a buy's lots are decided
// before its confirmation (BuyLotQuantity), and the rows carry exactly the confirmed quantity. Rows that
// would carry no shares are not appended. Returns the number appended.
int SplitOrder(const CKRStockReqFun0200& row, std::vector<CKRStockReqFun0200>& out);

// Why an order item cannot be sent, or null: no shares, a buy that is no whole number of lots of 100 (an odd
// lot is refused, never rounded after its confirmation), a buy or sell without a price above 0, a direction
// outside 1-4, a market number outside 0-5, an empty code.
const char* OrderItemRefusal(const OrderItem& item);

// The 110200 row of an item: the account block at 0, the market code (market + 1) at 220, the
// shareholder row's texts at 44, 84 and 0 at 224, 240 and 296, the code at 272, the direction at 320,
// 1 at 324, quantity and price. False (row untouched) when no shareholder row has the market.
bool BuildOrderRow(const char* accountBlock, const CKRStockAnsFun0300* holders, int holderCount,
                   const OrderItem& item, CKRStockReqFun0200& row);
// The 110201 row cancelling an order row of 110304: the account block, the order's market code, the
// shareholder row's texts at 224, 240 and 344, the order's code, contract number and text at 204
// (at 272, 296, 320) and its ten ints from 254 (at 368). False when no shareholder row has the market.
bool BuildCancelRow(const char* accountBlock, const CKRStockAnsFun0300* holders, int holderCount,
                    const CKRStockAnsFun0304& order, CKRStockReqFun0201& row);
// The item that re-places what is left of an order once its cancel succeeds.
OrderItem ReOrderItem(const CKRStockAnsFun0304& order, int price);

// ---- orders of the arbitrage view ---------------------------------------------------------------
// Order kinds of a placed order (PriceParam::nSide of an order task).
enum OrderKind { kKindSingleBuy = 0, kKindSingleSell = 1, kKindBasketBuy = 2, kKindBasketSell = 3,
                 kKindCreate = 4, kKindRedeem = 5 };
// The items of a basket order (kind 2 buy, 3 sell) from the basket rows: each row's buy (or sell)
// quantity and price, rows where either is 0 skipped, the market the row's snapshot's. The count added.
int BasketOrderItems(const std::vector<ListParam>& rows, int kind, std::vector<OrderItem>& out);
// The creation (kind 4) or redemption (kind 5) item of units of an ETF: its creation/redemption code,
// its market, units x the creation unit, price 0. False when the record has no such code, the unit or
// units are not above 0, or the quantity would not fit.
bool CreationItem(const KRMD_struETFInfo& record, int units, int kind, OrderItem& out);

// ---- queries ------------------------------------------------------------------------------------
// The one request row of a query (110301 funds, 110302 positions, 110303 today's orders, 110304
// cancellable orders, 110306 fills) into out; its size, or 0 for another function (out emptied).
int BuildQueryRow(int funNo, const char* accountBlock, std::vector<char>& out);
// The hub kind an answer of the query posts (110304 0, 110303 1, 110306 2, 110302 3, 110301 4); -1 else.
int TradeDataKind(int funNo);
// The query a hub kind asks for (the reverse of TradeDataKind); 0 for another kind.
int TradeQueryOfKind(int kind);

// ---- request head -------------------------------------------------------------------------------
enum { kTradeNoticeMsg = 1825 };
// A trade request head into out (101 bytes, zeroed first): as the market head but service 2000000 at 4,
// notice 1825 at 69 and no sub-kind byte. The window at 73 is the caller's to set.
void BuildTradeRequestHead(char* out, int funNo, int count, int rowSize, long date, long time);

// ---- quantities ---------------------------------------------------------------------------------
// The quantity a line trades by the holding (position null: the code is not held): a basket buy
// (side 2) with use stock buys what the quantity available for creation does not cover; a basket sell
// (side 3) with sell by available sells at most the sellable quantity (nothing when not held); any
// other case trades p.nQuantity.
int64_t AdjustQuantity(const PriceParam& p, const CKRStockAnsFun0302* position);

// ---- own-order file -----------------------------------------------------------------------------
enum { kOwnOrderMaxAge = 86400, kOwnOrderMaxCount = 200000, kOrderNoMax = 23 };
// The file's text: the save time (seconds since 1970), a space, each contract number followed by a
// space; no line end. Numbers that are empty, longer than 23 bytes or hold a blank are left out.
std::string WriteOwnOrderText(int64_t savedAt, const std::vector<std::string>& numbers);
// Reads the text saved at some time, as of now (seconds since 1970). Results: 0 the numbers were read
// into out (appended); 1 the file is a day old or older (nothing read); -1 garbled: no time stamp, a
// number longer than 23 bytes or with a control byte, or more than kOwnOrderMaxCount numbers (nothing
// read).
int ReadOwnOrderText(const std::string& text, int64_t now, std::vector<std::string>& out);
// Seconds since 1970 of an exchange-local (UTC+8) date and time.
int64_t ExchangeSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace etfdesk
