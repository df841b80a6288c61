// The stock cancellable-order window's rules without windows: the 110304 query row, the 110201 cancel rows
// made from 318-byte order rows and the account's login and shareholder rows, and the texts of its log lines.
// CancelBoard (the window library) calls these; portable, so they are tested natively and fuzzed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace krcancel {

enum {
  kModule = 40012,        // the window's log module
  kOrderRowSize = 318,    // CKRStockAnsFun0304
  kLoginBlockSize = 220,  // the login answer row's first bytes every request starts with
  kHolderRowSize = 119,   // CKRStockAnsFun0300
  kCancelRowSize = 408,   // CKRStockReqFun0201
  kAnswerRowSize = 172,   // CKRStockAnsFun0201
};
static_assert(sizeof(CKRStockAnsFun0304) == kOrderRowSize, "order row");
static_assert(sizeof(CKRStockAnsFun0300) == kHolderRowSize, "shareholder row");
static_assert(sizeof(CKRStockReqFun0201) == kCancelRowSize, "cancel row");
static_assert(sizeof(CKRStockAnsFun0201) == kAnswerRowSize, "cancel answer row");
static_assert(sizeof(CKRStockReqFun0303) == 337, "query row");

// The 337-byte 110304 row: the login block, 0 at byte 220, '0' at byte 292, zeros elsewhere.
CKRStockReqFun0303 QueryRow(const char* login220);

// The cancel rows of n order rows (318 bytes each) for the account whose login block (220 bytes) and
// shareholder rows (119 bytes each) are given. An order gets a row only when a shareholder row of its market
// exists; the markets of the orders left out go to missing (in order). False, with no rows, when the login
// block or the shareholder rows are missing.
bool CancelRows(const char* orders, int n, const char* login220, const char* holders, int holderCount,
                std::vector<CKRStockReqFun0201>* rows, std::vector<int>* missing);

// The row of n order rows (318 bytes each) that shows the same order as order (a 318-byte row): the same
// market and order number (compared up to their terminating zeros). Its index; -1 when no row does, or for an
// order without number.
int FindOrderRow(const char* orders, int n, const char* order);

// The line logged for a cancel row sent (level 2).
std::string CancelSentLine(const CKRStockReqFun0201& row);
// The lines logged for the rows of a 110201 answer (level 7), one per row: an accepted row (result 0) with
// the contract number (and the new one when given), a refused one with its error text as well.
std::vector<std::string> CancelAnswerLines(const CKRStockAnsFun0201* rows, int count);

// The error line of the window's level-6 log: "函数名:%s 代码行号:%d 错误日志:" and the text.
std::string ErrorLine(const char* function, int line, const std::string& text);

}  // namespace krcancel
