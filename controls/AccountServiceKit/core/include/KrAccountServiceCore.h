// The account service windows' rules without windows: the plug-in table of the four service libraries, the
// reading of a 205-byte answer head by name, the account record choices (first record of a trade type,
// shareholder row of an exchange), the request rows of the trading-centre allocations (110404-110407) and
// the choices the allocation pages make from answer rows (which list, which row, which texts). The window
// kit (KrAccountServiceKit.h) and AllocationDesk call these; portable (no Windows header), so they are tested
// natively under the sanitizers and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TradeInline.h"
#include "TradeRecStockStatement.h"

namespace krservice {

enum {
  kStockTradeType = 10111,
  kOptionTradeType = 10114,
  kAnsHeadSize = 205,
  kAnsErrorSize = 128,
  kCommonSize = 220,
  kLoginRowSize = 244,
  kHolderRowSize = 119,
  kAnswerMessage = 1825,  // WM_USER+801
};

// Function numbers of the trading-centre allocations.
enum { kFunFundAllocation = 110404, kFunStockAllocation = 110405, kFunCentreFunds = 110406, kFunCentreStocks = 110407 };
// Trading systems (and direction indexes: the source system).
enum { kOrdinaryCentre = 0, kFastCentre = 1 };

// ---- plug-ins ---------------------------------------------------------------------------------------------

struct PlugInRow {
  const char* library;
  int group, wndId;
  const char* title;      // menu text and title (GBK)
  const char* wndClass;   // the registered window class
  bool returnsHub;        // KR_RegistInit returns what the hub answered (else 0)
  bool crashDump;         // the application installs the crash-dump filter
  int tradeType;          // the account kind bound
  int logModule;
};
// The row of a service library by name; null for any other.
const PlugInRow* PlugInOf(const char* library);
// What KR_RegistInit returns for the row, given the hub's answer.
int RegistResult(const PlugInRow& row, int hubResult);

// ---- answers ------------------------------------------------------------------------------------------------

struct AnsHead {
  int funNo = 0;
  int64_t packId = 0;
  int result = 0;
  std::string error;  // GBK, read within its 128 bytes
};
// Reads the head from a copy of its bytes (size bytes readable). False when fewer than 205 bytes.
bool ReadAnsHead(const void* bytes, size_t size, AnsHead& out);
// Whether a pipe result counts as sent (a pack id above 0).
inline bool Sent(int pipeResult) { return pipeResult > 0; }

// ---- market requests ----------------------------------------------------------------------------------------

// The log line of a market request that could not be sent, for the kinds the exercise pages send (1101 stock
// snapshots, 1104 option snapshots, 1105 option indicators, 1200 option trend); empty for any other kind.
std::string MarketFailureLine(int kind, const char* caller, int line);

// ---- account records ---------------------------------------------------------------------------------------

// Index of the first of count kinds equal to kind; -1 when none.
int FirstOfKind(const int* kinds, int count, int kind);
// The 220-byte common block: the first bytes of the first login row, zeros without one.
void CommonBlock(const char* loginRows, int loginCount, char out[kCommonSize]);
// The first of count 119-byte shareholder rows whose market (int32 at 40) is market; its index, -1 when none.
int HolderRowOf(const char* holders, int count, int market);
// The shareholder code (text at 44, at most 15 characters) of a shareholder row.
std::string HolderCode(const char* holderRow);

// ---- money typed by the trader -------------------------------------------------------------------------------

// The most digits before the point of a typed money amount (below ten thousand billion yuan).
constexpr int kMoneyWholeDigits = 13;
// A money amount as typed, in fen (1/100 yuan), read digit by digit: digits with at most one point, at most
// two decimals and at most kMoneyWholeDigits digits before it. -1 (refused) for any other text: a sign, a group
// comma ("1,000"), a space, a third decimal ("0.234"), nothing but a point; never read as another amount. An
// empty text gives 0. The one parse of a transfer's amount (the allocation and the bank transfer windows).
long long MoneyCents(const std::string& text);
// The amount of MoneyCents in yuan, as the transfer rows carry it.
inline double MoneyOfCents(long long cents) { return static_cast<double>(cents) / 100.0; }

// ---- allocation rows ---------------------------------------------------------------------------------------

CKRStockReqFun0404 FundAllocationRow(const char* common, int direction, char currency, double amount);
CKRStockReqFun0405 StockAllocationRow(const char* common, int direction, int market, const std::string& holder,
                                      const std::string& code, int64_t quantity);
// currency 0: every currency.
CKRStockReqFun0406 CentreFundsRow(const char* common, int system, char currency);
// No market and no code: every position of the system.
CKRStockReqFun0407 CentreStocksRow(const char* common, int system);

// ---- currencies ---------------------------------------------------------------------------------------------

// '0' "人民币", '1' "港币", '2' "美元"; empty for anything else.
const char* CurrencyText(char currency);
// Combo index of a currency character, -1 for another; and back ('0' for an index out of range).
int CurrencyIndex(char currency);
char CurrencyChar(int index);

// ---- the fund page's choices ----------------------------------------------------------------------------------

// The first row of the currency; -1 when none.
int FundRowOf(const CKRStockAnsFun0406* rows, int count, char currency);
// What the form shows for a row (null: the currency is missing): the direction it selects (-1: left as it
// is) and the available amount text; the focus goes to the amount only with a row of the currency.
struct FundForm {
  int direction = -1;
  std::string available = "0.00";
  bool focusAmount = false;
};
FundForm FundFormOf(const CKRStockAnsFun0406* row, char currency);
// A 110406 answer: the list it fills (0 NC, 1 FC, -1 dropped: no rows or another system byte) and whether
// the form takes it (the direction's source system is the answer's), with the row it takes (-1: "0.00").
struct FundAnswerPlan {
  int list = -1;
  bool form = false;
  int row = -1;
};
FundAnswerPlan PlanFundAnswer(const CKRStockAnsFun0406* rows, int count, int direction, char currency);
// The first 110404/110405 answer row whose result is not 0; -1 when every row is done.
int FirstFailedRow(const CKRStockAnsFun0404* rows, int count);
// The text of an answer row, within its field.
std::string RowText(const CKRStockAnsFun0404& row);

// ---- the stock page's choices --------------------------------------------------------------------------------

// The first row of the code; -1 when none or the code is empty.
int StockRowOf(const CKRStockAnsFun0407* rows, int count, const std::string& code);
// What the form shows for a row (null: quantity "0", name empty, nothing else changes).
struct StockForm {
  bool hasRow = false;
  std::string code;
  int market = 0;
  int direction = 0;
  std::string quantity = "0";
  std::string name;
};
StockForm StockFormOf(const CKRStockAnsFun0407* row);
// A 110407 answer: with no rows the form is emptied (quantity "0", name empty) and the lists keep theirs;
// else the list the first row's system names (another system byte drops the answer), and whether the form
// takes a row (the direction's source system is the answer's): the pending code's row, else the first row
// when no code is pending. A pending code is used up by an answer the form takes.
struct StockAnswerPlan {
  bool emptyForm = false;
  int list = -1;
  bool form = false;
  int row = -1;
  bool clearPending = false;
};
StockAnswerPlan PlanStockAnswer(const CKRStockAnsFun0407* rows, int count, int direction, const std::string& pending);

}  // namespace krservice
