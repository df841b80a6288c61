// The option T-boards' selection rules without windows: which entry of a freshly filled drop-down is chosen,
// what a month of an underlying asks of the market (the option code records to request, the strike entries,
// the expiry date, the option whose underlying is asked for) and the underlying's request row. The boards'
// shared data side (OrderKit's KrTBoardData.h) calls them; portable, no Windows header.
#pragma once

#include <string>
#include <vector>

#include "KrMarketCodes.h"
#include "KrOptionBoard.h"

namespace krtboard {

// The entry a refilled drop-down selects, in this order: the entry equal to shown (when shown is not empty:
// a board that keeps what it showed across renewed tables passes it, others pass ""); the first entry that
// begins with saved (when saved is not empty); the first that begins with fallback (when not empty); entry
// 0. Beginnings compare as the drop-down's own prefix search does: ASCII letters without regard to case.
// -1 for an empty list.
int PickEntry(const std::vector<std::string>& entries, const std::string& shown, const std::string& saved,
              const std::string& fallback);

// What one month of an underlying asks of the market. records: the underlying's basic records in list order;
// codes: the option code table (1012, count records).
struct MonthPlan {
  std::vector<CKRDCM_struOptionMarketCode> codes;  // the month's code records found, in list order
  std::vector<KR_struExercisePrice> strikes;       // one entry per record of the month, not yet made unique
  int expiry = -1;                                 // the expiry date of the month's last record; -1 for none
  // The record whose underlying is asked for: the first one whose code record was found with a market id
  // other than -1 (null for none), and that id.
  const KRMD_struOptionBasicInfo* underlyingFrom = nullptr;
  int optionMarket = -1;
};
MonthPlan PlanMonth(const std::vector<const KRMD_struOptionBasicInfo*>& records, const std::string& month,
                    const char* codes, int count);

// The underlying's 60-byte request row for an option record: its underlying code (8 characters) and name
// (16 characters) and the stock market id; the rest zero.
CKRDCM_struStockMarketCode UnderlyingRow(const KRMD_struOptionBasicInfo& r, int stockMarket);

}  // namespace krtboard
