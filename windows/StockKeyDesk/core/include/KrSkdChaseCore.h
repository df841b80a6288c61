// The stock hot-key query area's cancel and chase rules without windows (portable): the re-order price of a
// price choice from a snapshot, the re-order search over the day's fills and orders, the own-orders filter,
// the code records of the snapshot request and the cancel and re-order rows.
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "KrMarketCodes.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace krskd {

// Price choices of the chase strip: 0-9 sell levels 1-10, 10-19 buy levels 1-10, 1000 limit-up, 1001
// limit-down, 1002 latest.
enum { kChoiceLimitUp = 1000, kChoiceLimitDown = 1001, kChoiceLatest = 1002 };
// The re-order price (1/10000) of a choice: the level's price, else the nearest better level's, else the
// latest (the previous close when the latest is 0); limit-up and limit-down fall back to the latest too; any
// other choice 0. The result is kept within the day's limits (unsigned comparisons); a limit of 0 is no limit
// data and bounds nothing.
uint32_t ChasePrice(int choice, const CKRDCM_struStockMarketData& s);

// A row to order again: what the cancelled order had and the quantity cancelled.
struct ReorderWork {
  std::string number;  // contract number of the cancelled order
  std::string code;
  int market = 0;
  int kind = 0;
  int priceMode = 0;
  int64_t quantity = 0;
};
// The re-order search of one tick. For each number of the chase list (in order) the fills are searched from
// the last row back for a cancel ('1') or refusal ('2') fill of that number; found, it gives a work row (its
// cancelled quantity) and the number leaves the list. Then for each number left the orders are searched from
// the last row back: status '5' or '6' gives a work row (the order's cancelled quantity) and the number
// leaves; '8' (filled) removes the number without a work row; other statuses are passed over. Both sets are
// indexed by contract number once per call.
std::vector<ReorderWork> FindReorders(std::vector<std::string>* chase, const CKRStockAnsFun0306* fills, int fillCount,
                                      const CKRStockAnsFun0303* orders, int orderCount);
// The same by backward scans per number (the reference rule, for comparison).
std::vector<ReorderWork> FindReordersByScan(std::vector<std::string>* chase, const CKRStockAnsFun0306* fills,
                                            int fillCount, const CKRStockAnsFun0303* orders, int orderCount);
// Adds contract numbers to a chase list, kept sorted and unique.
void AddToChase(std::vector<std::string>* chase, const std::string& number);

// Own-orders mode: the rows (rowSize bytes each, contract number 24 bytes at numberOffset) whose number is one
// of the local numbers, in their order.
std::vector<const char*> OwnRows(const char* rows, int count, int rowSize, int numberOffset,
                                 const std::unordered_set<std::string>& local);
// The local numbers of the local order file's rows (216 bytes, contract number at 100).
std::unordered_set<std::string> LocalNumbers(const CKRStockAnsFun0200* rows, int count);

// The code records of the snapshot request: one per distinct code of the cancellable rows (first occurrence
// order), code and name from the last row of that code, market from it unless -1 (then 0).
std::vector<CKRDCM_struStockMarketCode> SnapshotCodes(const CKRStockAnsFun0303* rows, int count);

// The cancel row of a cancellable row: the login block with the shareholder row's three texts, market,
// shareholder code, the shareholder row's text at 84, code, number, the row's texts at 204 and 228, kind,
// price mode, date, time, quantity, price and filled quantity.
CKRStockReqFun0201 CancelRow(const char* login220, const char* holderRow, const CKRStockAnsFun0303& order);
// A re-order row: the login block with the shareholder row's texts, market, shareholder code and text,
// code, reference, kind, price mode, quantity and price.
CKRStockReqFun0200 ReorderRow(const char* login220, const char* holderRow, const ReorderWork& w, const char* ref24,
                              int priceMode, int64_t price);

}  // namespace krskd
