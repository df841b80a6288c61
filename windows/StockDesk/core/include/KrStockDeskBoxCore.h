// The stock trade window's frame and order box rules without windows: the frame's layout, the price sources
// (menu commands, labels, snapshot indexes), the price of a snapshot index with its fallbacks and limits, the
// board clicks, the price step, the code's decimals, the buyable quantity, the market-order lists, the split
// of large quantities and the confirmation texts. Portable, tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrMarketCodes.h"
#include "KrStockKitCore.h"

namespace krstockdesk {

// ---- the frame --------------------------------------------------------------------------------------------

struct Place {
  int x, y, width, height;
};
struct FrameLayout {
  Place query, board, box;
};
// The three children in the client rectangle (L, T, R, B): the board at the left, 220 wide; the box beside
// it, 275 wide; the query window from L + 500 to 7 pixels before the right edge; all 5 pixels short of B.
FrameLayout FrameLayoutOf(int left, int top, int right, int bottom);

// ---- price sources ------------------------------------------------------------------------------------------

enum { kSourceLimitUp = 11, kSourceLast = 0, kSourceLimitDown = -11, kNoSource = -100 };
// "涨停价", "卖10".."卖1", "最新", "买1".."买10", "跌停价" for 11..-11; "" for any other value.
const char* PriceSourceLabel(int source);
// The snapshot index of a source: 1002 last, n - 1 for ask level n, n + 9 for bid level n, 1000 and 1001 for
// the limits; -1 for any other value.
int SnapshotIndexOfSource(int source);
// The source of a price-source menu command (five levels 32777-32789, ten levels 32807-32829); kNoSource for
// any other id.
int PriceSourceOfCommand(unsigned id);
// The menu's entries (id and caption) of the five- or ten-level menu, in order.
struct SourceItem {
  unsigned id;
  const char* caption;
};
std::vector<SourceItem> PriceSourceMenu(bool tenLevels);

// The price (1/10000 yuan) of a snapshot index: 0-9 ask level index + 1, 10-19 bid level index - 9 (an empty
// level falls back towards level 1, then to the last price, then to the previous close), 1000 and 1001 the
// limits (the last price when 0), 1002 the last price; 0 for any other index. Then held within the limits; a
// limit of 0 is no limit data and holds nothing.
int64_t PriceFromSnapshot(int index, const CKRDCM_struStockMarketData& s);
// The price as the box shows it: "%.2f" for 2 decimals, else "%.3f", of price / 10000 + 0.00000005.
std::string BoxPriceText(int64_t price, int decimals);
// A click on the price board's level index: whether it is taken, the capped index whose price is shown, the
// new price source (kNoSource: unchanged) and the label ("" clears it).
struct BoardClick {
  bool taken = false;
  int index = -1;
  int source = kNoSource;
  std::string label;
};
BoardClick BoardClickOf(int index, bool tenLevels);

// The price step of the spin: delta steps of 0.01 (0.001 with 3 decimals) down for a positive delta, up for a
// negative one, never below one step. The text with the box's decimals.
std::string SpinPrice(const std::string& text, int decimals, int delta);

// The decimals a code starts with: 3 for codes beginning "51" or "159", else 2.
int CodeDecimals(const std::string& code);

// ---- quantities ----------------------------------------------------------------------------------------------

// The buyable shares: the available funds (double at 42) of the first 98-byte fund row whose currency
// character (40) is '0', times 10000 over price, truncated; 0 without funds or price.
int64_t BuyableQuantity(const char* fundRows, int count, int64_t price);
// The most shares one row of the box carries; a larger quantity is sent as several rows.
enum : int64_t { kBoxRowQuantity = 1000000 };
// The quantities of the rows a quantity is sent as: rows of kBoxRowQuantity and the remainder. Empty when
// they would be more than StockKit's bound on one entry's orders (krstock::kMaxSplitOrders): such a split is
// refused, never built.
std::vector<int64_t> SplitQuantity(int64_t quantity);

// ---- price types -----------------------------------------------------------------------------------------------

// The text of a price type 1-7 ("限价" ... "最优五档剩余转限价"); "" for any other.
const char* PriceTypeText(int type);
// The market-order list of a code's market kind (kind 0: five entries, types 2-6; kind 1: types 5 and 7) and
// the type of an entry; an empty list and 0 for other kinds and indexes.
std::vector<std::string> MarketOrderList(int marketKind);
int MarketOrderType(int marketKind, int index);

// ---- confirmation ----------------------------------------------------------------------------------------------

struct Confirmation {
  std::string text, title;
};
// side 1 buy, 2 sell; limit: the price with 3 or 2 decimals; market: the price type's text. The quantity is
// shown in full: the confirmation names the shares the rows carry.
Confirmation ConfirmationOf(int side, bool limit, const std::string& code, int64_t quantity, int64_t price,
                            int decimals, int priceType);
// The same confirmation made from the rows that are sent: side, price type, code and price of the first row,
// the quantity the rows carry together, and the number of orders when the rows are more than one ("拆分为%d笔
// 委托" before the question). Empty (text and title) without rows.
Confirmation ConfirmationOfRows(const std::vector<CKRStockReqFun0200>& rows, int decimals);

// ---- the typed numbers --------------------------------------------------------------------------------------

// The price of the price edit's text for a code of these decimals, in 1/10000 yuan, by StockKit's strict parse
// (krstock::OrderPrice: exactly the number shown); 0 with the refusal the box shows for an empty text (refusal
// empty: the box asks for a price), a text that is no price above zero, or a price with more decimals than the
// code's, which is never cut or rounded into another price. (The quantity is krstock::OrderQuantity's.)
int64_t BoxPrice(const std::string& text, int decimals, std::string* refusal);

// The limit check of a limit price: "委托价格[..]大于涨停价[..]" or "..小于跌停价..", "" when inside; a limit of
// 0 is no limit data and is not checked.
std::string LimitRefusal(int64_t price, int64_t limitUp, int64_t limitDown, int decimals);

// ---- the order rows -------------------------------------------------------------------------------------------

// The rows of one order of the box: StockKit's order row of the fields (login block, the shareholder row's
// code and seat), the login block's texts at 0-7, 8-23 and 24-39 replaced by the shareholder row's, the order
// reference at 296, split into rows of at most 1,000,000 shares. Empty without a code, a shareholder row or a
// quantity above 0, and for a quantity whose split SplitQuantity refuses.
std::vector<CKRStockReqFun0200> BoxOrderRows(const krstock::OrderFields& fields, const char* login220,
                                             const char* holderRow, const std::string& reference);

}  // namespace krstockdesk
