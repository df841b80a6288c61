// The cancellable-order pane's rules without windows: the cancel strip's price kinds and choices, the price
// a re-order takes from an option snapshot (PriceChoice), the 402-byte cancel rows of the cancellable orders
// and their batches, the cancel log line, and the re-order step that turns cancel fills (or the order status)
// of chased orders into order rows. The pane of QueryDeck and the query views of other libraries call these;
// portable (no Windows header), tested natively under the sanitizers and fuzzed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "KrWaitedRows.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace krquery {

// ---- the cancel strip's price settings ----------------------------------------------------------------

// An item of the strip's combo boxes: its caption (GBK) and its code (a price choice code in the limit
// list, a price type in the market list and the kind list).
struct StripItem {
  const char* caption;
  int code;
};
// "限价" 1, "限价FOK" 9, "市价" 4 (the market kind's type is the market list's first item).
const std::vector<StripItem>& StripKinds();
// "涨停价" 1000, "卖5".."卖1" 4..0, "最新价" 1002, "买1".."买5" 10..14, "跌停价" 1001.
const std::vector<StripItem>& StripLimitChoices();
// "FAK" 4, "FOK" 6, "GFD" 8.
const std::vector<StripItem>& StripMarketChoices();
enum { kStripKindMarket = 2, kStripLimitChoiceAtStart = 6 };

// The strip's price type and price choice (initially limit, the last price).
struct StripPrice {
  int priceType = 1;
  int choice = 1002;
};
// The price kind box chose item kindItem: the limit kinds take their type and the last price (1002), the
// market kind the type of its first item. The choice list to show (true: the market list) and the item to
// select in it are returned through market and select.
void StripKindChanged(StripPrice& s, int kindItem, bool& market, int& select);
// The choice box chose item choiceItem under kind kindItem: the market kind takes the item's type, a limit
// kind the item's choice code (its type stays). Items outside the lists change nothing.
void StripChoiceChanged(StripPrice& s, int kindItem, int choiceItem);

// ---- prices, codes and markets --------------------------------------------------------------------------

// The market-data market of a trade exchange: 12 -> 6, 11 -> 7, 1 -> 0, 2 -> 1; -1 for any other.
int MarketOfExchange(int exchange);
// A basic-information record's market: 6 when its underlying code begins "600" or "51", else 7.
int BasicInfoMarket(const KRMD_struOptionBasicInfo& b);
// The code-table record with this contract code (16 characters) and market; null when none.
const CKRDCM_struOptionMarketCode* FindOptionCode(const CKRDCM_struOptionMarketCode* codes, int count,
                                                  const char* contract, int market);
// The basic-information record whose option code is the contract code; null when none.
const KRMD_struOptionBasicInfo* FindBasicInfo(const KRMD_struOptionBasicInfo* basics, int count, const char* contract);
// Price decimals of a contract's lines: 3 when its basic record's type text (offset 88) is neither "EBS" nor
// "30", else 4 (4 too when there is no record).
int PriceDecimals(const KRMD_struOptionBasicInfo* basic);

// The price of a re-order (1/10000 yuan) from a 292-byte option snapshot and a price choice code:
//   0..4   the ask of level code + 1, else the next lower ask level down to level 1, else the last price,
//          else the previous close;
//   10..14 the same on the bids (level code - 9);
//   1000, 1001 the upper or lower limit of the basic record whose trade code or code equals the snapshot's
//          trade code and whose market (BasicInfoMarket) is the snapshot's; as 1002 without one or at 0;
//   1002   the last price, else the previous close;
// any other code, and any result of 0 or below: the previous close.
int64_t PriceChoice(const KRMD_struOptionSnapshot& snap, int choice, const KRMD_struOptionBasicInfo* basics,
                    int basicCount);

// ---- cancel rows ------------------------------------------------------------------------------------------

// The 140201 row of a cancellable order: the login block, then the account fields (0, 8, 24) of the account
// record of the order's exchange, the order's exchange, shareholder code, account field at 60 (the record's
// field at 84 when the order's is empty), contract code, the three texts at 260, 284, 308, side, flags,
// price type, date, time, quantity, price and filled quantity. False (out untouched) when no account record
// has the order's exchange or the login block is missing.
bool MakeCancelRow(const CKROptionAnsFun0304& order, const char* loginBlock220, const char* accounts, int accountCount,
                   CKROptionReqFun0201& out);

// The log line of a cancel row sent: "撤单:  合同号: .. 合约编码: .. 撤单数量: ..张  委托价格: ..元" with the order
// quantity less the filled quantity and the price with 4 or 3 decimals.
std::string CancelLogLine(const CKROptionReqFun0201& row, int decimals);

// An order number as a sort key: its text (up to 24 bytes, zero-padded) as three big-endian words, so that
// comparing the words compares the texts; and the index of its order.
struct CancelNumberKey {
  uint64_t w[3];
  int index;
  bool operator<(const CancelNumberKey& o) const {
    if (w[0] != o.w[0]) return w[0] < o.w[0];
    if (w[1] != o.w[1]) return w[1] < o.w[1];
    if (w[2] != o.w[2]) return w[2] < o.w[2];
    return index < o.index;
  }
  bool Same(const CancelNumberKey& o) const { return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2]; }
};
// The working memory of cancel builds: the rows of one request and the sorted numbers. A pane keeps one
// between commands, so that a build reuses the room of the last (it grows geometrically and never shrinks).
struct CancelBatchBuffers {
  std::vector<CKROptionReqFun0201> rows;
  std::vector<CancelNumberKey> numbers, keys;
};

// Cancels of all chosen orders: the chosen order numbers (any order, duplicates allowed) are taken in
// ascending text order; for each, the first cancellable order with that number gives one cancel row (an
// order without an account record of its exchange gives none). Every batchMax rows go to send at once, the
// rest at the end; each batch holds exactly the rows built for it. send returns whether the batch was sent;
// the first batch it refuses ends the work. buffers: the caller's working memory (null: a build's own). The
// number of rows sent.
int BuildCancelBatches(const CKROptionAnsFun0304* orders, int orderCount, const std::vector<std::string>& chosen,
                       const char* loginBlock220, const char* accounts, int accountCount, int batchMax,
                       const std::function<bool(const CKROptionReqFun0201* rows, int count)>& send,
                       CancelBatchBuffers* buffers = nullptr);
enum { kCancelBatchRows = 10000 };

// ---- the re-order step --------------------------------------------------------------------------------------

// What the step reads: the maintained fills and orders of the day, the option code table and basic list, the
// snapshot of a code record (false: none held yet), and the price type and choice of the chase.
struct ReorderSource {
  const CKROptionAnsFun0306* fills = nullptr;
  int fillCount = 0;
  const CKROptionAnsFun0303* orders = nullptr;
  int orderCount = 0;
  const CKRDCM_struOptionMarketCode* codes = nullptr;
  int codeCount = 0;
  const KRMD_struOptionBasicInfo* basics = nullptr;
  int basicCount = 0;
  std::function<bool(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap)> snapshot;
  int priceType = 1;
  int choice = 1002;
  // The fill kinds that show a pending order's cancel, and whether the orders of the day are walked even
  // when a fill started a re-order (a view whose server marks cancels with other kinds sets its own).
  const char* cancelFillKinds = "15";
  bool ordersAfterFills = false;
  // The strategy builder's pricing, which never waits: a market type carries price 0 and reads no snapshot;
  // a limit type takes its price from the snapshot of (contract, market) when one is held, else, for the
  // limit-up and limit-down choices (1000, 1001), the limit price of the contract's basic information (found
  // through the code table's trade code), and is otherwise dropped for no price. A limit type whose exchange
  // has no market, or that needs the code table where the contract is not in it, is dropped too.
  bool priceWithoutWaiting = false;
};
// A re-order to send: the row without its account fields and reference, the chased order's number, the
// contract's name from the code table and the price decimals of its log line.
struct ReorderRow {
  CKROptionReqFun0200 row;
  std::string orderNo, name;
  int decimals = 4;
};
// Why a pending entry left without a re-order.
enum ReorderDrop {
  kDropNoPrice = 1,     // a limit type whose price came out 0 or below
  kDropNoQuantity = 2,  // nothing was cancelled
  kDropFilled = 3,      // the order filled before the cancel reached it
  kDropRejected = 4,    // the order was rejected
  kDropNoMarket = 5,    // a limit type whose exchange has no market of the market data
  kDropNoCode = 6,      // a limit-price choice without a snapshot, for a contract the code table lacks
};
struct ReorderDropped {
  std::string orderNo, code;
  int reason = 0;
  int market = -1;  // the market the contract was looked for in (kDropNoCode)
};
struct ReorderPlan {
  std::vector<ReorderRow> rows;
  std::vector<ReorderDropped> dropped;
};
// One re-order step over the pending entries (order number -> done flag). Fill rows are walked from the
// newest: a pending order's cancel fill (kind '1' or '5') gives a re-order of its cancelled quantity (offset
// 408) at the chase's price type and the price PriceChoice takes from the contract's snapshot (0 when the
// contract is not in the code table); a contract in the table without a snapshot keeps its entry pending.
// When no fill started a re-order, the orders of the day are walked the same way with status '6' or '5' and
// the cancelled quantity at 384. A limit type (1, 9) priced 0 or below and a quantity of 0 are dropped, not
// sent. Last, pending orders that the orders of the day show filled ('8') or rejected ('9', 'b') are dropped.
// Every entry that left is erased from pending.
ReorderPlan PlanReorders(std::map<std::string, bool>& pending, const ReorderSource& src);
// The level-5 log line of a dropped entry.
std::string ReorderDropLine(const ReorderDropped& d);

// ---- cancels awaited ------------------------------------------------------------------------------------

// The cancel rows of each request sent (by pack id) that no answer has answered yet (KrWaitedRows.h): an answer
// row takes the cancel of the contract number it names in szText1 (else the first still awaited).
struct WaitedCancelKeyOf {
  std::string operator()(const CKROptionReqFun0201& row) const;
  std::string operator()(const CKROptionAnsFun0201& row) const;
};
using WaitedCancels = KrWaitedRows<CKROptionReqFun0201, WaitedCancelKeyOf, KrWaitedStray::kTakesFirst>;
// The trader's text for cancels whose answers never came: "<n>笔撤单未收到应答,请在当日委托中查询:", then one line
// per cancel with its contract number and contract code. "" for none.
std::string UnknownCancelsText(const std::vector<CKROptionReqFun0201>& rows);

}  // namespace krquery
