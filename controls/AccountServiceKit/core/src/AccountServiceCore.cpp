// The account service windows' rules without windows.
#include "KrAccountServiceCore.h"

#include <cstdio>
#include <cstring>

#include "KrErrorLine.h"

namespace krservice {

namespace {

// PlugInOf hands out pointers into this table, which lives as long as the program, so callers need
// not copy a row. Initialisers follow the member order of PlugInRow; a member added in its middle
// shifts every column here.
const PlugInRow kPlugIns[] = {
    {"ComboMarginDesk", 40000, 40015, "组合保证金", "CKR_CombineMarginDlg", true, true, kOptionTradeType, 40015},
    {"ExerciseDesk", 40000, 40006, "行权", "CKRDialog_CallExercise", false, true, kOptionTradeType, 40006},
    {"AllocationDesk", 40000, 50011, "资金股份调拨", "CKR_FundStockTransferDlg", false, false, kStockTradeType, 50011},
    {"BankLinkDesk", 50000, 50006, "银衍转账", "CKRDialog_CallExercise", false, false, kOptionTradeType, 50006},
};

// strnlen stops at the first zero or after n bytes, so a field filled to its last byte without a
// terminator is still read whole and no further.
std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// Cuts src to N - 1 bytes and always terminates. Bytes after the terminator are left as they were,
// so the row builders zero the whole row first.
template <size_t N>
void CopyText(char (&dst)[N], const std::string& src) {
  const size_t n = src.size() < N - 1 ? src.size() : N - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// A null common gives a zeroed block; otherwise kCommonSize bytes must be readable there.
void CopyCommon(char* dst, const char* common) {
  if (common)
    std::memcpy(dst, common, kCommonSize);
  else
    std::memset(dst, 0, kCommonSize);
}

}  // namespace

const PlugInRow* PlugInOf(const char* library) {
  if (!library) return nullptr;
  for (const PlugInRow& r : kPlugIns)
    if (std::strcmp(r.library, library) == 0) return &r;
  return nullptr;
}

int RegistResult(const PlugInRow& row, int hubResult) { return row.returnsHub ? hubResult : 0; }

bool ReadAnsHead(const void* bytes, size_t size, AnsHead& out) {
  // Checked before any read, so out is untouched on false. The last byte read below is 152 (25 +
  // 128 - 1), inside the 205.
  if (!bytes || size < static_cast<size_t>(kAnsHeadSize)) return false;
  const char* p = static_cast<const char*>(bytes);
  int32_t funNo, result;
  int64_t packId;
  // The fields are packed: packId starts at 13 and result at 21, neither aligned for its type, so
  // they are copied with memcpy instead of read through a cast pointer.
  std::memcpy(&funNo, p + 8, 4);
  std::memcpy(&packId, p + 13, 8);
  std::memcpy(&result, p + 21, 4);
  out.funNo = funNo;
  out.packId = packId;
  out.result = result;
  out.error = Field(p + 25, kAnsErrorSize);
  return true;
}

std::string MarketFailureLine(int kind, const char* caller, int line) {
  const char* what = nullptr;
  switch (kind) {
    case 1101: what = "发送现货行情快照请求失败!"; break;
    case 1104: what = "发送期权行情快照请求失败!"; break;
    case 1105: what = "发送期权指标数据请求失败!"; break;
    case 1200: what = "发送期权走势图数据请求失败"; break;
    default: return std::string();
  }
  return KrErrorLine(caller, line, what);
}

int FirstOfKind(const int* kinds, int count, int kind) {
  if (!kinds) return -1;
  for (int i = 0; i < count; ++i)
    if (kinds[i] == kind) return i;
  return -1;
}

void CommonBlock(const char* loginRows, int loginCount, char out[kCommonSize]) {
  // Takes the first 220 bytes of the 244-byte login row; the remainder of the row is not part of
  // the block.
  if (loginRows && loginCount > 0)
    std::memcpy(out, loginRows, kCommonSize);
  else
    std::memset(out, 0, kCommonSize);
}

int HolderRowOf(const char* holders, int count, int market) {
  if (!holders) return -1;
  for (int i = 0; i < count; ++i) {
    int32_t m;
    // Rows lie 119 bytes apart, so the market of row 1 is at 119 + 40 = 159, an unaligned address
    // that needs the memcpy.
    std::memcpy(&m, holders + static_cast<size_t>(i) * kHolderRowSize + 40, 4);
    if (m == market) return i;
  }
  return -1;
}

std::string HolderCode(const char* holderRow) { return holderRow ? Field(holderRow + 44, 15) : std::string(); }

// Whole yuan and decimals are gathered separately in integers, so no binary rounding enters:
// "12.05" gives whole 12 and cents 5, hence 1205. "5." gives 500 and ".5" gives 50.
long long MoneyCents(const std::string& text) {
  if (text.empty()) return 0;
  long long whole = 0, cents = 0;
  int wholeDigits = 0, decimals = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return -1;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!point) {
        // Refusing the 14th digit before multiplying keeps whole * 100 + cents at or below
        // 999999999999999, well within long long. Leading zeros count as digits too.
        if (++wholeDigits > kMoneyWholeDigits) return -1;
        whole = whole * 10 + (c - '0');
      } else {
        if (++decimals > 2) return -1;
        cents = cents * 10 + (c - '0');
      }
    } else {
      return -1;
    }
  }
  if (wholeDigits + decimals == 0) return -1;  // "." alone
  // A single decimal is tenths: "12.5" has cents 5 here, which must become 50 to give 1250.
  if (decimals == 1) cents *= 10;
  return whole * 100 + cents;
}

CKRStockReqFun0404 FundAllocationRow(const char* common, int direction, char currency, double amount) {
  CKRStockReqFun0404 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  // The direction is stored as a number (byte 0 or 1), while the currency beside it is a character
  // such as '0'.
  r.cSelect1 = static_cast<char>(direction);
  r.cSelect2 = currency;
  r.dAmount = amount;
  return r;
}

CKRStockReqFun0405 StockAllocationRow(const char* common, int direction, int market, const std::string& holder,
                                      const std::string& code, int64_t quantity) {
  CKRStockReqFun0405 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.cAllocDirection = static_cast<char>(direction);
  r.nMarket = market;
  CopyText(r.szHolderAccount, holder);
  CopyText(r.szSecCode, code);
  r.llQuantity = quantity;
  return r;
}

CKRStockReqFun0406 CentreFundsRow(const char* common, int system, char currency) {
  CKRStockReqFun0406 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.cSelect1 = static_cast<char>(system);
  r.cSelect2 = currency;
  return r;
}

CKRStockReqFun0407 CentreStocksRow(const char* common, int system) {
  CKRStockReqFun0407 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.cAllocDirection = static_cast<char>(system);
  // The trading system travels in the direction field of this request.
  return r;
}

const char* CurrencyText(char currency) {
  switch (currency) {
    case '0': return "人民币";
    case '1': return "港币";
    case '2': return "美元";
    default: return "";
  }
}

int CurrencyIndex(char currency) { return currency >= '0' && currency <= '2' ? currency - '0' : -1; }

// Not a full inverse of CurrencyIndex: an unknown currency gives -1 there and would come back as
// '0', so test for -1 first.
char CurrencyChar(int index) { return index >= 0 && index <= 2 ? static_cast<char>('0' + index) : '0'; }

int FundRowOf(const CKRStockAnsFun0406* rows, int count, char currency) {
  if (!rows) return -1;
  for (int i = 0; i < count; ++i)
    if (rows[i].cCurrency == currency) return i;
  return -1;
}

FundForm FundFormOf(const CKRStockAnsFun0406* row, char currency) {
  FundForm f;
  // A row of another currency is treated like no row: direction -1, "0.00" and no focus.
  if (!row || row->cCurrency != currency) return f;
  f.direction = row->cLeading == 0 ? 0 : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", row->dAvailable);
  f.available = text;
  f.focusAmount = true;
  return f;
}

FundAnswerPlan PlanFundAnswer(const CKRStockAnsFun0406* rows, int count, int direction, char currency) {
  FundAnswerPlan p;
  if (!rows || count <= 0) return p;
  // Only the first row's system byte is examined, and it is a number: the character '0' (48) would
  // drop the answer.
  const int system = static_cast<unsigned char>(rows[0].cLeading);
  if (system != kOrdinaryCentre && system != kFastCentre) return p;
  p.list = system;
  p.form = direction == system;
  // This may stay -1 while form is true, when the answer holds no row of the currency.
  if (p.form) p.row = FundRowOf(rows, count, currency);
  return p;
}

int FirstFailedRow(const CKRStockAnsFun0404* rows, int count) {
  if (!rows) return -1;
  for (int i = 0; i < count; ++i)
    if (rows[i].nResult != 0) return i;
  return -1;
}

std::string RowText(const CKRStockAnsFun0404& row) { return Field(row.szResultMsg, sizeof row.szResultMsg); }

int StockRowOf(const CKRStockAnsFun0407* rows, int count, const std::string& code) {
  if (!rows || code.empty()) return -1;
  // The whole code must match; a prefix such as "60000" does not find "600000".
  for (int i = 0; i < count; ++i)
    if (Field(rows[i].szSecCode, sizeof rows[i].szSecCode) == code) return i;
  return -1;
}

StockForm StockFormOf(const CKRStockAnsFun0407* row) {
  StockForm f;
  if (!row) return f;
  f.hasRow = true;
  f.code = Field(row->szSecCode, sizeof row->szSecCode);
  f.market = row->nInteger;
  f.direction = row->cLeading != 0 ? 1 : 0;
  f.quantity = std::to_string(static_cast<long long>(row->llTransferableQty));
  f.name = Field(row->szSecName, sizeof row->szSecName);
  return f;
}

StockAnswerPlan PlanStockAnswer(const CKRStockAnsFun0407* rows, int count, int direction, const std::string& pending) {
  StockAnswerPlan p;
  if (!rows || count <= 0) {
    p.emptyForm = true;
    return p;
  }
  const int system = static_cast<unsigned char>(rows[0].cLeading);
  if (system != kOrdinaryCentre && system != kFastCentre) return p;
  p.list = system;
  p.form = direction == system;
  // Leaving before pending is looked at keeps the pending code for a later answer from the form's
  // own system.
  if (!p.form) return p;
  if (pending.empty()) {
    p.row = 0;
  } else {
    p.row = StockRowOf(rows, count, pending);
    // Set even when the code was not found and row is -1, so one answer uses up the pending code
    // either way.
    p.clearPending = true;
  }
  return p;
}

}  // namespace krservice
