// The exercise window's rules without windows: its pages by the automatic-exercise setting, the estimated
// exercise profit of long positions, which positions and orders the pages keep, the code records of their
// market requests, the contract lookup of the exercise form, the request rows (140302, 140304, 140122, 140202,
// 140200 and the cancel 140201 copied from an open order), the texts of the grid's codes, its menus, clicks
// and header-click rule, and what order and cancel answers show. Portable (no Windows header): tested natively
// and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "TradeInline.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace krexercise {

enum {
  kLogModule = 40006,
  kCommonSize = 220,
  kHolderRowSize = 119,
  kExerciseCall = 31,
  kExercisePut = 32,
  kFunPositions = 140302,
  kFunOpenOrders = 140304,
  kFunContracts = 140122,
  kFunQuantity = 140202,
  kFunOrder = 140200,
  kFunCancel = 140201,
  kWmGridClick = 0x0400 + 48,       // WM_USER+48
  kWmGridDblClick = 0x0400 + 49,    // WM_USER+49
  kWmGridPick = 0x0400 + 50,        // WM_USER+50
};

// ---- pages -----------------------------------------------------------------------------------------------

struct Page {
  const char* title;
  int id;
};
// The pages of the strip in order: "行权" 32001, "自动行权" 32003 only when the setting is exactly 1,
// "撤消行权" 32002.
std::vector<Page> Pages(int showAutoExercise);

// ---- positions and orders --------------------------------------------------------------------------------

// Keeps the long positions ('0' at 230) in place, in order; the number kept.
int KeepLongPositions(CKROptionAnsFun0302* rows, int count);
// Keeps the exercise orders (trade type 31 or 32) in place, in order; the number kept.
int KeepExerciseOrders(CKROptionAnsFun0304* rows, int count);
// The code records of the positions' distinct contracts (for 1104) and underlyings (for 1101), in order of
// first appearance, appended to what the arrays hold when not there yet.
void AddCodeRecords(const CKROptionAnsFun0302* rows, int count, std::vector<CKRDCM_struOptionMarketCode>& options,
                    std::vector<CKRDCM_struStockMarketCode>& underlyings);

// A figure the window cannot work out (a price it needs has not come): not a number, which the grids show as
// "-".
const double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// The estimated exercise profit (at 351) of each position from the underlying's and the option's latest
// price (the previous close when 0), the strike and the contract unit: calls (U - O - K), puts (K - O - U),
// / 10000 x total position x unit; a value within 0.000001 of 0 is 0. A position whose underlying or option
// has no snapshot, or a snapshot without any price, gets kNoFigure. Nothing without basic information; a
// contract without basic information, or of another kind than call or put, keeps its value.
void EstimateExerciseProfit(CKROptionAnsFun0302* rows, int count, const KRMD_struOptionBasicInfo* basics,
                            int basicCount, const CKRDCM_struStockMarketData* stocks, int stockCount,
                            const KRMD_struOptionSnapshot* options, int optionCount);

// A profit strictly within 0.000001 of 0 is stored as 0.
double ClampTiny(double value);

// Whether the contract is out of the money (a call with the underlying below the strike, a put above).
// known false when the data do not tell (no basic information, no underlying price).
bool OutOfTheMoney(const char* contract, const char* underlying, const KRMD_struOptionBasicInfo* basics,
                   int basicCount, const CKRDCM_struStockMarketData* stocks, int stockCount, bool* known);

// ---- the exercise form's contract ------------------------------------------------------------------------

// The first code record whose contract code equals the key in its first 15 characters or whose trade code
// equals it in its first 23; -1 when none.
int LookupContract(const CKRDCM_struOptionMarketCode* list, int count, const std::string& key);
// The trade market of a market kind (6 gives 12, 7 gives 11); any other kind keeps the market as it was.
int TradeMarketOf(int marketKind, int current);
// The exercise trade type of a trade code: 32 when its 7th character is 'P' or 'p', else 31.
int ExerciseTypeOf(const char* tradeCode, size_t size);

// ---- request rows ----------------------------------------------------------------------------------------

CKROptionReqFun0302 PositionQueryRow(const char* common);
CKROptionReqFun0303 OpenOrderQueryRow(const char* common);
CKROptionReqFun0122 ContractQueryRow(const char* common);
// holder: the 119-byte shareholder row of the market; ref: the order reference (at most 23 characters).
CKROptionReqFun0202 QuantityRow(const char* common, int market, const char* contract, int tradeType,
                                const char* holder, const char* ref);
CKROptionReqFun0200 ExerciseRow(const char* common, int market, const char* contract, int tradeType,
                                int64_t quantity, const char* holder, const char* ref);
// The cancel of an open order: its fields copied one by one (the order time lands at 374, the quantity at
// 378), the shareholder fields of its market.
CKROptionReqFun0201 CancelRow(const char* common, const CKROptionAnsFun0304& order, const char* holder);

// ---- the grid --------------------------------------------------------------------------------------------

struct CellText {
  std::string text;
  bool coloured = false;
  uint32_t colour = 0;  // COLORREF
};
// The text of a cell of the codes 31012, 31013, 31018, 31019, 31022-31024, 31027, 31028, 31215 from its
// field (size bytes) and, for 31022-31024, the flags of its record. False: the cell keeps its text.
bool GridCellText(int code, const char* field, size_t size, const char* record, int recordSize, CellText& out);

struct MenuItem {
  unsigned id;
  const char* caption;
};
// The right-click menu of a grid kind: "复制" (32500) first, then the kind's items.
std::vector<MenuItem> GridMenu(int kind);
// The message a click posts to the grid's owner (0: none). dbl: a double click; dataRow: the row holds data.
unsigned GridClickMessage(int kind, bool dbl, int row, int column, bool dataRow);
// Whether a header click on the column may sort the grid of the kind.
bool GridSortsBy(int kind, int column, int columnCount);

// ---- answers ---------------------------------------------------------------------------------------------

struct AnswerLine {
  int level;
  std::string log;
  std::string box;  // a success's (level 2) shown when the success tip is on, a refusal's always
};
// One line per 140200 answer row.
std::vector<AnswerLine> ExerciseAnswerLines(const CKROptionAnsFun0200* rows, int count);
// A 140201 answer of the cancel of contract: one line per row, or one from the head when there are none.
std::vector<AnswerLine> CancelAnswerLines(const std::string& contract, int headResult, const std::string& headError,
                                          const CKROptionAnsFun0201* rows, int count);

}  // namespace krexercise
