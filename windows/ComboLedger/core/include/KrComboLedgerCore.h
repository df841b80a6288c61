// The rules of the combination position's detail views without windows: where the two side panes go,
// the columns of the four lists, the choices of the unfinished-legs button bar and what they send, the
// trade type of a chase and the order of the log rows. Portable (no Windows header).
#pragma once

#include <cstdint>
#include <vector>

namespace krledger {

struct Rect {
  int left, top, right, bottom;
};

// Where the two side panes go in a client area of width x height. positionId: the position shown (-1
// none); known: the position engine gave a head for it; strategyId: that head's strategy id; side1: the
// side 1 pane exists. Two panes side by side (side 0 left, width / 2) when the id is at least 1, the head
// is known with a strategy id above 4 and side 1 exists; else side 0 alone over the whole area.
struct Layout {
  Rect side0, side1;
  bool showSide1;
};
Layout SidesLayout(int64_t positionId, bool known, int64_t strategyId, bool side1, int width, int height);

// ---- the four lists -----------------------------------------------------------------------------------

enum {
  kUnfinishedRowSize = 97,
  kOrderRowSize = 464,
  kFillRowSize = 424,
  kLogRowSize = 344,
};

// Control ids of the tab control and the four lists inside a side pane.
enum { kTabId = 32000, kUnfinishedId = 32001, kOrderId = 32002, kFillId = 32003, kLogId = 32004 };
// Control ids of the two side panes.
enum { kSide0Id = 20000, kSide1Id = 20002 };
// Timers: fills, orders, unfinished legs (and the option trade server's lookup); every 3000 ms.
enum { kFillTimer = 70000, kOrderTimer = 70001, kUnfinishedTimer = 70006, kTimerMs = 3000 };

// One column: title (GBK), format code, byte offset and length in the row, decimals, width, sort kind.
struct Column {
  const char* title;
  int code, offset, length, decimals, width, sort;
};
enum ListKind { kUnfinishedList = 0, kOrderList = 1, kFillList = 2, kLogList = 3 };
// The columns of a list kind (empty for an unknown kind); every column is centred.
const std::vector<Column>& ColumnsOf(int listKind);
// The row size and tab caption of a list kind (0 / "" for an unknown kind).
int RowSizeOf(int listKind);
const char* TabCaptionOf(int listKind);

// The log rows newest first: the engine hands them oldest first. Reverses count rows of size bytes.
void ReverseRows(char* rows, int count, int size);

// ---- the button bar of the unfinished legs ------------------------------------------------------------

enum OrderType { kLimitOrder = 0, kMarketOrder = 1 };
// Messages the bar posts to its parent: wParam the order kind, lParam the price code.
enum { kLedgerChaseAllMsg = 30000, kLedgerCancelAllMsg = 30001 };
// Order kinds: limit 1, market FAK 4, market FOK 6. Price codes of the market choices: FAK 14, FOK 13.
enum { kKindLimit = 1, kKindFak = 4, kKindFok = 6, kCodeFak = 14, kCodeFok = 13 };

struct PriceChoice {
  const char* text;  // GBK
  int priceCode;
  int orderKind;
};
// The order types of combo 13007 ("限价", "市价").
const std::vector<const char*>& OrderTypeTexts();
// The choices of combo 13010 under an order type (empty for an unknown one), and the one chosen when the
// type is picked ("最新" under "限价", "FAK" under "市价").
const std::vector<PriceChoice>& PriceChoices(int orderType);
int DefaultChoice(int orderType);

// What the bar keeps: order kind and price code (initially 1 and 2, "限价" at "最新").
struct BarState {
  int orderType = kLimitOrder;
  int orderKind = kKindLimit;
  int priceCode = 2;
};
// Picking an order type: the choices are refilled and the default choice taken.
void PickOrderType(BarState& s, int orderType);
// Picking a choice of the current type; an index outside the choices changes nothing.
void PickChoice(BarState& s, int index);

// The four integers of the trade type a chase hands to the engine: three zeros, then the price code.
struct ChaseType {
  int32_t v[4];
};
ChaseType ChaseTypeOf(int priceCode);

}  // namespace krledger
