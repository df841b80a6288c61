// The lock and unlock window's rules without windows: the market of a security code, the checks of the lock
// button with their messages, the choice of the own and counterpart shareholder rows, the account fields of
// the transferable query (140204) and of the lock or unlock (140203), the pane's two queries (140307, 140504),
// the merge of their answers into the 165-byte rows the list shows, and the texts of log lines and boxes.
// CoverLock's form and pane call these; portable (no Windows header), tested natively and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TradeRecOptionExercise.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecStockQuery.h"

namespace krcover {

enum {
  kLogModule = 40007,
  kFunLock = 140203,
  kFunTransferable = 140204,
  kFunCovered = 140307,
  kFunUnlockable = 140504,
  kTradeLock = 33,
  kTradeUnlock = 34,
  kLoginRowSize = 244,
  kHolderRowSize = 119,
  kCommonSize = 220,
  kGrowRows = 10,
};
enum Mode { kModeLock = 0, kModeUnlock = 1 };

// 11 for a code that begins with "159", "00" or "30" (Shenzhen), else 12.
int MarketOfCode(const std::string& code);
// The trade type of a mode: 33 lock, 34 unlock.
inline int TradeTypeOf(int mode) { return mode == kModeUnlock ? kTradeUnlock : kTradeLock; }

// The lock button's checks in their order: empty code, more than 8 characters of quantity, a quantity that is
// no whole number as typed (kNotWholeText: a sign, a point, a group comma), a quantity of 0 or none, no option
// trade server. The message of the first that fails (GBK), or null when all pass; quantity gets the value read.
extern const char kNotWholeText[];  // "委托数量必须为整数,请重新输入！"
const char* CheckLock(const std::string& code, const std::string& quantityText, bool hasServer, int64_t* quantity);

// The own and counterpart shareholder rows (indexes into count 119-byte rows, -1 when none): market 12 pairs
// with market 2, market 11 with market 1.
struct HolderChoice {
  int own = -1;
  int counterpart = -1;
};
HolderChoice ChooseHolderRows(const char* holders, int count, int market);

// The account data of the option trade server: its 244-byte login rows and 119-byte shareholder rows.
struct Accounts {
  const char* login = nullptr;
  int loginCount = 0;
  const char* holders = nullptr;
  int holderCount = 0;
};
// Fills the account fields of a query (140204) or a lock/unlock (140203) whose market is set: the first login
// row's common block; from the own shareholder row its three texts over the block's first three, its market,
// shareholder account and seat; the counterpart fund account (third text of the first login row whose int at
// 216 is 2); from the counterpart row its shareholder account and seat; the batch number (140203 only). For
// market 11 both rows are needed. False (the record keeps the common block only) when a needed row is missing.
bool FillAccountFields(CKROptionReqFun0204& row, const Accounts& acc);
bool FillAccountFields(CKROptionReqFun0203& row, const Accounts& acc, const std::string& batchNo);

// The query of the transferable quantity of a code in a mode (contract number may be empty).
bool TransferableRequest(CKROptionReqFun0204& row, const Accounts& acc, const std::string& code, int mode,
                         const std::string& contract);
// The lock or unlock of quantity shares of a code.
bool LockRequest(CKROptionReqFun0203& row, const Accounts& acc, const std::string& code, int mode, int64_t quantity,
                 const std::string& contract, const std::string& batchNo);

// The pane's queries: covered positions (140307, mode 0, market 12) and unlockable quantities (140504, market
// 12, mode 0, type 34), with the first login row's block and the first market-12 shareholder account.
CKRStockReqFun0302 CoveredQuery(const Accounts& acc);
CKROptionReqFun0504 UnlockableQuery(const Accounts& acc);

// The pane's rows: the merged 165-byte rows and their capacity, grown by 10 rows when full.
struct PaneRows {
  std::vector<CKROptionAnsFun0307> rows;
  int capacity = 0;
};
// Merges an answer of 140307 (165-byte rows) or 140504 (112-byte rows) of count rows: rows without a
// quantity of the other query are dropped, then each new row sets its query's quantity on the row of its code
// or is appended; held rows absent from the answer take that query's quantity 0, and rows left with both
// quantities 0 are dropped. Other function numbers change nothing.
void MergeRows(PaneRows& pane, int funNo, const void* rows, int count);

// ---- texts -------------------------------------------------------------------------------------------------

// The line of a lock or unlock request sent (sent) or refused by the pipe.
std::string SentLine(int mode, bool sent, const CKROptionReqFun0203& row);
// The success text of a 140203 answer row.
std::string AnswerText(const CKROptionAnsFun0203& row);
// The line of a refused lock or unlock: contract number and message.
std::string FailLine(const std::string& contract, const std::string& message);
// A field's text up to its first zero.
std::string Text(const char* field, size_t size);

}  // namespace krcover
