// The stock windows' rules without windows: the code list's market types as trade markets and their log
// texts, the shareholder row of a trade market, the 110200 order row, prices and quantities from the order
// boxes' texts, the limit-price check, the order log lines, the default amount of a direction, the key price
// from a book level plus ticks, the change text, the saved-amount file, and the stock grid's menus and copy
// text. The stock window libraries call these through StockKit; portable, so they are tested natively and
// fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KrMarketCodes.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace krstock {

enum {
  kLoginBlockSize = 220,  // the login answer row's first bytes every request starts with
  kHolderRowSize = 119,   // CKRStockAnsFun0300, the shareholder row
  kOrderRowSize = 344,    // CKRStockReqFun0200
  kAnswerRowSize = 216,   // CKRStockAnsFun0200
  kPositionRowSize = 237, // CKRStockAnsFun0302
  kSnapshotSize = 324,    // CKRDCM_struStockMarketData
  kCodeRecordSize = 60,   // CKRDCM_struStockMarketCode
};
static_assert(sizeof(CKRStockAnsFun0300) == kHolderRowSize, "shareholder row");
static_assert(sizeof(CKRStockReqFun0200) == kOrderRowSize, "order row");
static_assert(sizeof(CKRStockAnsFun0200) == kAnswerRowSize, "order answer row");
static_assert(sizeof(CKRStockAnsFun0302) == kPositionRowSize, "position row");
static_assert(sizeof(CKRDCM_struStockMarketData) == kSnapshotSize, "snapshot");
static_assert(sizeof(CKRDCM_struStockMarketCode) == kCodeRecordSize, "code record");

// ---- markets ------------------------------------------------------------------------------------------------

// The trade market of a code-list market type (0 -> 1, 1 -> 2, 2 -> 100, 3 -> 101, 4 -> 102, 5 -> 103,
// 6 -> 12, 7 -> 11). False for any other type.
bool TradeMarketOf(int marketType, int* market);
// The log text of a trade market: 1 "SZ", 2 "SH", 3 "SZB", 4 "SHB", any other "".
const char* MarketText(int market);
// The first shareholder row (119 bytes each, the market an int at byte 40) of this trade market; null when
// none.
const char* HolderRowOf(const char* holders, int count, int market);

// ---- the order row ------------------------------------------------------------------------------------------

struct OrderFields {
  std::string code;
  int market = 0;     // trade market
  int tradeType = 0;  // direction code
  int priceType = 1;
  int64_t quantity = 0;  // shares
  int64_t price = 0;     // 1/10000 yuan
};
// The 344-byte 110200 row: zeroed, the login block (zeros when null), market, shareholder code and seat of
// the shareholder row (empty when null), code, batch number = the login block's third field (16 characters
// at byte 24), trade type, price type, quantity and price. False, with a zeroed row, without a code.
bool FillOrderRow(const OrderFields& f, const char* login220, const char* holderRow, CKRStockReqFun0200* row);

// ---- the order boxes' texts ---------------------------------------------------------------------------------

// ---- the one strict parse of the stock windows' order fields -----------------------------------------------
//
// Every stock window (the stock trade window's order box, the hot-key desk's panels, the rapid pad) reads the
// price and quantity of an order with these two and nothing else: a field's text is taken as exactly the
// number it shows, or refused whole. Never truncated, rounded or cut into another number.
//
// The most digits before the point of an order price (a price below a hundred million yuan).
enum { kOrderPriceWholeDigits = 8 };
// The price of a price text in 1/10000 yuan, read digit by digit: digits with at most one point, at least one
// digit before or after it, at most kOrderPriceWholeDigits before it and at most `decimals` after it (the
// stock's own: 2, or 3 for funds; more than 4 is taken as 4). Blanks, tabs and line ends around the number (a
// cell copied from a sheet: " 9.80 ", "9.80\r\n") are dropped first. 0 (refused) for anything else: an empty
// text, a sign, a space inside, a comma, more decimals than the stock's (9.775 for a two-decimal stock is no
// price of it), and a price of zero.
int64_t OrderPrice(const std::string& text, int decimals);
// The quantity of a quantity text: plain digits, or digits grouped by "," every three from the right exactly
// as the stock windows' quantity edits show a number when the focus leaves them ("1,000", "12,345,678"; never
// "1,00", ",100" nor "0,001": a grouping starts with a digit that is not 0), at most 15 digits. Blanks, tabs and
// line ends around the number ("1000\r\n") are dropped first. 0 for an empty text; -1 (refused) for anything
// else: a point ("1.5"), a sign, a space inside, a misplaced comma, more digits, blanks alone.
int64_t OrderQuantity(const std::string& text);

// The price decimals of a stock code where no snapshot gives them: 3 for a fund (Shanghai "51", Shenzhen "159"),
// else 2.
int CodePriceDecimals(const std::string& code);
// The text a code edit takes from a paste: the pasted text without the blanks, tabs and line ends around it, when
// what is left is letters and digits only and the edit's text with the selection [selStart, selEnd) replaced by
// it is at most limit characters (0: no limit). False (the paste refused whole) otherwise, an empty paste too.
bool CodePasteText(const std::string& text, int selStart, int selEnd, const std::string& pasted, int limit,
                   std::string* taken);

// Directions whose quantity must be a multiple of 100: 1, 11, 12 and 13.
bool NeedsRoundLot(int direction);

// The limit check of a price against the snapshot's limits. A limit of 0 is no limit data: that bound is not
// checked. text: the refusal ("证券代码:%s 委托价格[%.3f]大于涨停价[%.3f]" or "...小于跌停价..."), when refused.
enum LimitResult { kLimitOk = 0, kAboveLimitUp = 1, kBelowLimitDown = 2 };
LimitResult CheckLimitPrice(const std::string& code, int64_t price, const CKRDCM_struStockMarketData* snapshot,
                            std::string* text);

// ---- log lines (GBK) ----------------------------------------------------------------------------------------

// The name of a stock market price type 2 to 7: 对方最优价格 本方最优价格 即时成交剩余撤销 最优五档剩余撤销
// 全额成交或撤销 最优五档剩余转限价; "" for any other type. The boxes and log lines put their own words before it.
const char* MarketPriceName(int priceType);

// "证券发送委托:代码:%s,市场:%s,数量:%I64d,价格:%.4f" of a sent row.
std::string OrderSentLine(const CKRStockReqFun0200& row);
// The line of one 110200 answer row: a refused row (result code not 0) with its error text, an accepted one
// by price type 1-7; "" for any other price type (not logged).
std::string OrderAnswerLine(const CKRStockAnsFun0200& row);
// "函数名:%s 代码行号:%d 错误日志:" and the text.
std::string ErrorLine(const char* function, int line, const std::string& text);

// ---- the rapid pad's figures --------------------------------------------------------------------------------

// The direction codes of the six key rows, in row order, and their labels.
extern const int kDirections[6];
const char* DirectionLabel(int direction);  // "" for an unknown code
// 1 buy rule (1, 11, 13), 2 sell rule (2, 12, 14), 0 any other direction.
int AmountRule(int direction);

// The position of the current code as the default amount reads it.
struct HeldPosition {
  bool found = false;
  int64_t held = 0;      // 持股数量
  int64_t sellable = 0;  // 可卖数量
};
// The position row (237 bytes each) whose code's first 6 characters equal code's.
HeldPosition PositionOf(const char* rows, int count, const std::string& code);
// The default amount of a direction. False (amount unchanged) for a direction of neither rule.
bool DefaultAmount(int direction, const HeldPosition& pos, int64_t saved, int64_t* amount);
// The amount as shown ("%I64d", for every direction).
std::string AmountText(int64_t amount);

// The decimals a snapshot's prices are shown with (its decimals field; 3 when not positive, at most 6).
int SnapshotDecimals(const CKRDCM_struStockMarketData& s);
// A price of a snapshot field (1/10000 yuan) as text with the snapshot's decimals.
std::string PriceText(int64_t units, int decimals);
// The base price (1/10000 yuan) of a key's base kind: 0 limit-up, 1-5 ask levels 5 to 1, 6 last, 7-11 bid
// levels 1 to 5, 12 limit-down; 0 for any other kind.
int64_t BasePrice(const CKRDCM_struStockMarketData& s, int baseKind);
// The ticks of an offset kind: 0 +20, 1 +10, 2 +5, 3 +2, 4 +1, 5 none, 6 -1, 7 -2, 8 -5, 9 -10, 10 -20; 0
// for any other kind.
int OffsetTicks(int offsetKind);
// The key price text: base / 10000 + 0.00005 plus the offset in ticks (0.01 with 2 decimals, else 0.001),
// with the snapshot's decimals; empty when the base price is 0 (an empty level, a snapshot zeroed by a market
// reset, an unknown kind) or the offset takes the price to zero or below.
std::string KeyPriceText(const CKRDCM_struStockMarketData& s, int baseKind, int offsetKind);
// The change text of last against the previous close: "-" without a last price or a previous close, or when
// the change is within 0.00001 percent of zero; else "%.2f%%".
std::string ChangeText(int64_t last, int64_t preClose);

// ---- the saved amounts (SaveStockAmount.data) ---------------------------------------------------------------

#pragma pack(push, 1)
struct KR_struStockAmount {
  char code[24];  // zero-terminated, zero-filled, at most 23 characters
  int32_t amount;
};
struct KR_struStockAmountHead {
  int32_t headSize;    // 12
  int32_t count;
  int32_t recordSize;  // 28
};
#pragma pack(pop)
static_assert(sizeof(KR_struStockAmount) == 28, "KR_struStockAmount");
static_assert(sizeof(KR_struStockAmountHead) == 12, "KR_struStockAmountHead");

// Codes in ascending byte order to amounts.
typedef std::map<std::string, int32_t> AmountMap;

// Reads the file's bytes. With a count and a record size above 0 the map is cleared and the records are
// read at the stored size (never more than 28 bytes of each kept; a record cut by the end of the file is
// read zero-filled, none past it); the first record of a code wins. A head with a count or size of 0 loads
// nothing and clears nothing. Whether the map was replaced.
bool ParseAmountFile(const char* data, size_t size, AmountMap* map);
// The file's bytes: head {12, n, 28}, then the records in map order.
std::string AmountFileBytes(const AmountMap& map);
// The amount of the first entry whose code's first 6 characters equal code's; 0 when none.
int64_t SavedAmount(const AmountMap& map, const std::string& code);
// Sets the amount of the code (the same code exactly) or adds it, its code cut to 23 characters.
void SetSavedAmount(AmountMap* map, const std::string& code, int32_t amount);
// The amount dialog's rule: the text is a whole number (OrderQuantity; empty counts as 0) that is a multiple of
// 100 and fits the saved amount's 32 bits; "100.5" or "1,00" is no amount.
bool AmountTextAccepted(const std::string& text);

// ---- the stock grid -----------------------------------------------------------------------------------------

struct GridMenuItem {
  unsigned id;
  const char* caption;  // GBK
};
// The context menu of a stock grid's menu kind: 1 cancellable orders (32500-32505), 2 fills (32506 "刷新"),
// 3 orders (32507 "刷新"), 4 positions (32508 "刷新"); none for any other kind.
std::vector<GridMenuItem> StockGridMenu(int kind);
// The clipboard text of a grid: the texts of row 0 each followed by a tab and "\r\n", then every row from the
// first non-fixed row on the same way. Empty for a grid without rows.
std::string StockGridCopyText(const std::vector<std::vector<std::string>>& rows, int fixedRows);

}  // namespace krstock
