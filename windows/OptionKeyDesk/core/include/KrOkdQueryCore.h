// OptionKeyDeskCore, query side: the rules of the hot-key window's query panes without windows (portable), so
// the panes, the batch-cancel bar, the close dialog and table tests give the same answers:
//   - the coded cells of the query list (text and colour of a trade kind, status or price type);
//   - the bar's and the close dialog's lists (13 price choices, market methods, offset units);
//   - ChoosePrice / LimitPrice, the price of a chase re-order from an option snapshot;
//   - ClosePrice, the close dialog's price from a snapshot, a choice and an offset in price units;
//   - the 402-byte cancel row of a cancellable order and the cancel-all batches (ordered cancel set);
//   - the chase: fill pass then order pass over the day's rows for the waiting entries, indexed by contract
//     number once per tick (RunChase), beside the plain per-entry backward scan (RunChaseScan) that gives
//     the same result;
//   - the log lines of cancels and re-orders.
// Records are read by field; counts are the caller's (rows it holds). No function keeps a pointer.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "KrQueryKitCore.h"
#include "KrQuoteRows.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace okdq {

// ---- coded cells --------------------------------------------------------------------------------------

// List kinds of the query panes.
enum ListKind { kListCancel = 1, kListFill = 2, kListOrder = 3, kListHold = 4 };

// The text (and colour, RGB as COLORREF 0x00BBGGRR) of a coded cell: codes 31202, 31203, 31208, 31209,
// 31212-31214 and 31216 of a row of recordSize bytes, its field at offset/length. False (nothing to write)
// for other codes, for an unlisted trade kind and for 31216 outside lists of kinds 1 and 3.
bool CodedCell(int listKind, int code, const char* record, int recordSize, int offset, int length,
               krquery::Cell& out);

// The popup menu of a list kind: (command id, text), "复制" 32500 first.
std::vector<krquery::MenuItem> MenuOfKind(int listKind);
// The modifier of a forwarded key: 18 Alt, else 16 Shift, else 17 Ctrl, else 0.
int KeyModifier(bool alt, bool shift, bool ctrl);

// ---- lists of the bar and the close dialog -------------------------------------------------------------

struct ListItem {
  const char* text;  // GBK
  int code;
};
// "涨停价" 1000, "卖5".."卖1" 4..0, "最新" 1002, "买1".."买5" 10..14, "跌停价" 1001.
const std::vector<ListItem>& PriceChoices();
// "限价" 1, "限价FOK" 9, "市价" 4.
const std::vector<ListItem>& BarPriceTypes();
// "FAK" 4, "FOK" 6, "GFD" 8.
const std::vector<ListItem>& MarketMethods();
// "上浮20单位" 20 ... "不浮动" 0 ... "下浮20单位" -20.
const std::vector<ListItem>& OffsetUnits();
enum { kChoiceLatestIndex = 6, kOffsetNoneIndex = 5 };

// ---- prices ----------------------------------------------------------------------------------------------

// The first basic record whose code (byte 0) equals the snapshot's code; its limit-up (which 0), limit-down
// (1) or reference price (2, byte 139). 0 when none matches.
int64_t LimitPrice(const KRMD_struOptionBasicInfo* basics, int count, const KRMD_struOptionSnapshot& snap, int which);
// The re-order price (x 10000) of a price choice: 0-4 the first quoted ask from level c+1 down to 1, 10-14
// the same on the bids, 1002 and the fallback the last price else the previous close, 1000/1001 the
// limit-up/-down price else the last price else the reference price; other choices 0. A price above the
// day's high becomes the limit-up price, else one below the day's low the limit-down price; 0 or less: 0.
int64_t ChoosePrice(int choice, const KRMD_struOptionSnapshot& snap, const KRMD_struOptionBasicInfo* basics,
                    int count);

// The close dialog's price of a snapshot (basic: the contract's record or null): 0-4 ask c+1, 10-14 bid c-9,
// 1000/1001 the record's limits, 1002 the last price else the previous close, others the reference price; 0
// or less becomes the record's reference price. Decimals: 4 when the snapshot's trade code begins "159" or
// "51", else 3; a price above 0 moves by units x 10000 / 10^decimals.
void ClosePrice(int choice, int units, const KRMD_struOptionSnapshot& snap, const KRMD_struOptionBasicInfo* basic,
                int64_t& price, int& decimals);
// price / 10000 with 3 or 4 decimals.
std::string PriceText(int64_t price, int decimals);

// ---- cancel rows ------------------------------------------------------------------------------------------

// The 402-byte cancel row of a cancellable order: the login block (220 bytes, when given), then from the
// account record (119 bytes, krquery::MatchAccount) of the order's market its bytes 0-39 and its account text
// (84, 32; the order's 60-91 when that is empty), the market, the order's fields. Without a record of the
// order's market the row keeps the login block and the order's fields (the server judges it).
void MakeCancelRow(const CKROptionAnsFun0304& order, const char* loginBlock220, const char* accounts, int accountCount,
                   CKROptionReqFun0201& out);

// Cancel of every number of the set (ascending bytes): the first cancellable row carrying it gives one cancel
// row; a number no row carries gives none. Every batchMax rows are handed to send (rows, count) and a new
// batch starts; the rest last. send returns false to stop. The number of rows handed over.
int BuildCancelAll(const CKROptionAnsFun0304* rows, int rowCount, const std::set<std::string>& numbers,
                   const char* loginBlock220, const char* accounts, int accountCount, int batchMax,
                   const std::function<bool(const CKROptionReqFun0201*, int)>& send);
enum { kCancelBatch = 10000 };

// ---- the chase ----------------------------------------------------------------------------------------------

struct ChaseEntry {
  int handled = 0;
  bool toldNoPrice = false;  // the user was told once that its re-order has no price yet
};
using ChaseList = std::map<std::string, ChaseEntry>;

struct ChaseRows {
  const CKROptionAnsFun0306* fills = nullptr;
  int fillCount = 0;
  const CKROptionAnsFun0303* orders = nullptr;
  int orderCount = 0;
};
// The price (x 10000) of a re-order of a contract (16-byte code) of a market: 0 when it has none.
using PriceOf = std::function<int64_t(const char* contractCode, int market)>;

struct ChaseMade {
  std::string orderNo;
  CKROptionReqFun0200 row;  // code, market, kind, flags, quantity, price, price type; no account fields
};
struct ChaseResult {
  std::vector<ChaseMade> made;           // newest row first, as found
  std::vector<std::string> unpriced;     // entries whose re-order priced 0: they stay waiting
};
// One chase tick: the fill pass (newest first: a fill of status '1' of a waiting entry re-orders its
// cancelled quantity, byte 408, with its kind and flags), then, only when it made none, the order pass
// (status '6' or '5', cancelled quantity at 384). Only the newest matching row of an entry counts. Entries
// re-ordered leave the list; unpriced ones stay. Rows are indexed by contract number once.
ChaseResult RunChase(ChaseList& chase, const ChaseRows& rows, int priceType, const PriceOf& price);
// The same result by a backward scan of all rows for each waiting entry.
ChaseResult RunChaseScan(ChaseList& chase, const ChaseRows& rows, int priceType, const PriceOf& price);

// Fills a re-order row's account fields: the login block, then from the account record of its market bytes
// 0-39, the shareholder code (44) and the account text (84); then the reference (24 bytes at 288). Without a
// record of its market only the login block. Whether a record matched.
bool FillReorderAccount(CKROptionReqFun0200& row, const char* loginBlock220, const char* accounts, int accountCount,
                        const char* reference24);

// ---- fills -------------------------------------------------------------------------------------------------

// The fill rows (424 bytes) the fill pane shows: those whose mark text (byte 220) does not begin "KRCD_",
// newest (last) first. No rows or a count of 0 or less: empty.
std::vector<char> NewestKeptFills(const char* rows, int count);

// ---- log lines ------------------------------------------------------------------------------------------------

// "撤单:  合同号: %s 合约编码: %s 撤单数量: %lld张  委托价格: %.4f元".
std::string CancelLine(const CKROptionReqFun0201& row);
// The re-order line by price type (1, 9, 4, 6, 8; empty for others), its trade text the full words of the
// query kit's direction table (买入开仓 ... 解锁).
std::string ReorderLine(const CKROptionReqFun0200& row, const char* contractName);

// ---- positions ----------------------------------------------------------------------------------------------

// The title of the profit column: "参考盈亏" when the configured product name is exactly "PLREF", else
// "浮动盈亏".
const char* ProfitTitle(const char* productName);

// The market records of one refresh of the position pane (any may be empty).
struct HoldMarket {
  const KRMD_struOptionBasicInfo* basics = nullptr;
  int basicCount = 0;
  const KRMD_struOptionSnapshot* options = nullptr;
  int optionCount = 0;
  const CKRDCM_struStockMarketData* underlyings = nullptr;
  int underlyingCount = 0;
  const int32_t* rate = nullptr;  // the last fee record (14 ints: Shanghai then Shenzhen, 7 each), or null
};
// The estimated exercise profit (yuan) of a position from the underlying price u, the strike k, the option
// price p (all x 10000), the contract unit and the total position; within 0.000001 of 0 it is 0.
double ExerciseProfit(bool call, int64_t u, int64_t k, int64_t p, int64_t unit, int64_t total);
// The figure a pane shows: ExerciseProfit, or not a number (shown "-") when u or p is 0, a price the pane does
// not have.
double ExerciseFigure(bool call, int64_t u, int64_t k, int64_t p, int64_t unit, int64_t total);
// The floating profit (yuan) of a position at option price p: long positions gain with the price, short and
// covered positions lose, less the open and close fees per contract of its kind and market (long and short
// only; a covered position pays none here).
double FloatProfit(const CKROptionAnsFun0302& row, int64_t p, int64_t unit, const int32_t* rate);
// Writes both profits into every row (bytes 351 and 343): nothing without rows, option snapshots or basic
// records; the floating profit only where the contract unit is above 0. A missing price gives the exercise
// profit of a call or put no figure (ExerciseFigure), and the option's missing price the floating profit.
void CalcHoldProfit(CKROptionAnsFun0302* rows, int count, const HoldMarket& market);

// The close row of a position (zeroed first): contract code, market, close flag '1', sell (2) for a long
// position and buy (1) otherwise, covered flag '1' for a covered position, price type, quantity and price.
void CloseRow(const CKROptionAnsFun0302& pos, int priceType, int64_t quantity, int64_t price, CKROptionReqFun0200& out);
// The position kind of a kind text ("权利仓" '0', "义务仓" '1', "备兑仓" '2'); 0 for any other text.
char KindOfText(const char* text);
// The close-all limit price of a position: the first snapshot of its contract, its ask 1 for a buy to close
// or its bid 1 for a sell, else the last price, else the previous close; 0 without a snapshot.
int64_t CloseAllPrice(const CKROptionAnsFun0302& pos, const KRMD_struOptionSnapshot* snaps, int count);
// The trade text of an order row: 买开 买平 备平 买入 / 卖开 备开 卖平 卖出 / 认购行权 认沽行权 锁定 解锁
// (KrOptionTradeWayWord, side-word form).
const char* CloseTradeText(int kind, char openClose, char covered);
// The log line of a close row by price type (1, 9, 4, 6, 8; empty for others), the price with decimals.
std::string CloseLine(const CKROptionReqFun0200& row, const char* contractName, int decimals);
// The price decimals of a contract's log line: 4 without its basic record, else by the four-decimal rule.
int CloseDecimals(const char* contractCode16, const KRMD_struOptionBasicInfo* basics, int count);

}  // namespace okdq
