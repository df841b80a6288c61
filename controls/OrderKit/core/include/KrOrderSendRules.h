// The option order rows' rules without windows (OrderKitCore), shared by every option order window: the row
// planner of automatic and explicit open/close, the 140200 row fill, the trade-way words, the confirmation's
// summary and warning texts, the pass rule of the order risk check, the send and answer log lines, the
// failure text of an answer row and the position match over 140302 rows. Portable: no Windows header.
#pragma once

#include <stdint.h>

#include <string>

#include "KrOrderBoxRules.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

// ---- planner

struct KrPlannedRow {
  int side;         // KR_OPT_TRADE_BUY or KR_OPT_TRADE_SELL
  char openClose;   // KR_OPT_OPEN / KR_OPT_CLOSE
  char covered;     // KR_OPT_COVERED / KR_OPT_NOT_COVERED
  long long quantity;
};
struct KrPlanInput {
  int side;
  long long quantity;
  bool coveredCase;     // the covered tick of the form
  bool held;            // a position row of the contract was found (the quantities below are read)
  long long shortAvail, coveredAvail, longAvail;
  int closePriority;    // 0: the short position before the covered one (the order box); 1: covered first
};
// The rows of an automatic open/close order, closing first and opening the rest: a buy closes the short
// then the covered position (by the priority) and opens what is left; a sell closes the long position and
// opens the rest (covered in the covered case). Without a held position: one opening row of the whole
// quantity. Writes at most 3 rows; returns their number (0 for a side that is neither, or a quantity <= 0).
int KrPlanOrderRows(const KrPlanInput& in, KrPlannedRow out[3]);

// ---- 140200 row

struct KrRow0200Input {
  KrRow0202Input base;  // market, contract, side, open/close, covered, price type, price, login, holders, tag
  long long quantity;
};
// Zeroes and fills one 140200 row as KrFill0202Row fills a 140202 row, adding the quantity and writing the
// shareholder row's bytes 0-39 over the account part's. KR_ROW0202_* results.
int KrFill0200Row(const KrRow0200Input& in, CKROptionReqFun0200* row, int* tradeMarket, int* holderIndex);

// ---- texts

// The trade-way word of a row: buy "买开" / "买平" / "备平", sell "卖开" / "备开" / "卖平"; null for other values
// (KrOptionTradeWayWord, exact form).
const char* KrTradeWayWord(int side, char openClose, char covered);
// A price type's list text ("限价", "限价FOK", "市价FAK", ...); empty for an unknown type.
std::string KrPriceTypeWord(int priceType);
// The confirmation's body by side and price type (empty for other types). price in 1/10000 yuan, shown at the
// contract's decimals (3 or 4); a line "拆单笔数:n" under the quantity when the split made splitRows > 1 orders.
std::string KrOrderSummary(int side, int priceType, const char* contract, const char* name, long long quantity,
                           long long price, long long contractUnit, int decimals = 4, int splitRows = 0);
// The warning line from the bits set in both words: 1 "严重价外合约;", 2 "合约近期调整;", 4 "合约临近到期日;".
std::string KrContractWarning(int kinds, int remind);
// The pass rule of the order risk check: a result above 0, an empty message, or -2 for a covered sell.
bool KrRiskCheckPasses(int result, const char* message, bool covered, int side);
// The send log line of a row (empty when the row has no trade-way word or an unknown price type): the
// order line of QueryKitCore's close-order text set. The answer lines are QueryKitCore's
// krquery::EntrustAnswerLines.
std::string KrSendLogLine(const CKROptionReqFun0200& row, const char* name, bool fourDecimals);
// The failure box text of an answer row with an error text.
std::string KrAnswerFailureText(const CKROptionAnsFun0200& row);

// ---- positions

struct KrHeldQuantities {
  bool matched;  // some row was the contract's
  long long longAvail, shortAvail, coveredAvail;
};
// The available quantities of a contract over 140302 rows: a row is the contract's when its trade code
// (byte 76) is the trade code or its contract number (byte 60) is the contract number; its available
// quantity (byte 247) goes by its kind (byte 230: '0' long, '1' short, '2' covered), a later row of a kind
// replacing an earlier one.
KrHeldQuantities KrMatchPositions(const CKROptionAnsFun0302* rows, int count, const char* tradeCode,
                                  const char* contractNo);

// ---- the position read of every automatic open/close

// The trade data layer's read of a kept query's rows (KR_ZIVeravGetMaintianRows): 0 with rows, 1 with a
// count of 0 for a query answered without rows, -1 when not answered (or not kept). The buffer is new[].
typedef int (*KrKeptRowsReader)(int id, int funNo, char*& buf, int& count, int bufLen);
enum { KR_HELD_READ_FAILED = -1, KR_HELD_NONE = 0, KR_HELD_ROWS = 1 };
// Reads the option positions the trade data layer keeps (140302) for a server and matches the contract:
// KR_HELD_READ_FAILED (no reader, no server, not answered yet), KR_HELD_NONE (answered, nothing held) or
// KR_HELD_ROWS (*count rows handed out in *rows, a new[] array the caller frees with delete[]; *held the
// contract's available quantities, zero when none of the rows is the contract's). rows, count and held may
// be null.
int KrReadHeldPositions(KrKeptRowsReader read, int server, const char* tradeCode, const char* contractNo,
                        KrHeldQuantities* held, CKROptionAnsFun0302** rows, int* count);

// The position lookup of the one-sided order cases over the one position read: 0 when a row of the contract
// was found (the available short, covered and long quantities written), 1 when the account holds positions
// but none of the contract, or holds none at all (the quantities left as they were), -1 when the read failed.
int KrContractPositions(KrKeptRowsReader read, int server, const char* tradeCode, const char* contractNo,
                        long long* shortAvail, long long* coveredAvail, long long* longAvail);
