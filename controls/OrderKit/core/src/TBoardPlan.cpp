// The T-boards' selection rules. See KrTBoardPlan.h.
#include "KrTBoardPlan.h"

#include <algorithm>
#include <cstring>

#include "KrQuoteBoardRows.h"

namespace krtboard {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool BeginsWith(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

int FirstBeginningWith(const std::vector<std::string>& entries, const std::string& prefix) {
  // Every text begins with an empty prefix, so without this an unset choice would always pick the
  // first entry.
  if (prefix.empty()) return -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (BeginsWith(entries[i], prefix)) return int(i);
  return -1;
}

}  // namespace

// Tries the shown entry by exact match, then the saved and the fallback text as prefixes in either
// letter case, then settles for the first entry. With "50ETF" and "300ETF", nothing shown and
// "300" saved, the result is 1. Only an empty list gives -1.
int PickEntry(const std::vector<std::string>& entries, const std::string& shown, const std::string& saved,
              const std::string& fallback) {
  if (entries.empty()) return -1;
  if (!shown.empty())
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == shown) return int(i);
  int at = FirstBeginningWith(entries, saved);
  if (at < 0) at = FirstBeginningWith(entries, fallback);
  return at < 0 ? 0 : at;
}

MonthPlan PlanMonth(const std::vector<const KRMD_struOptionBasicInfo*>& records, const std::string& month,
                    const char* codes, int count) {
  MonthPlan plan;
  for (const KRMD_struOptionBasicInfo* r : records) {
    if (!r || MonthOf(*r) != month) continue;
    // Each matching record overwrites the expiry, so the last one decides.
    std::memcpy(&plan.expiry, &r->nExpireDate, sizeof plan.expiry);
    if (const CKRDCM_struOptionMarketCode* code = CodeOf(codes, count, r->szTradeCode)) {
      plan.codes.push_back(*code);
      // The first record whose code has a market other than -1 supplies both the underlying and
      // the option market.
      if (!plan.underlyingFrom && code->nMarket != -1) {
        plan.underlyingFrom = r;
        plan.optionMarket = code->nMarket;
      }
    }
    // Added even when no market code was found, so codes and strikes can differ in length and must
    // not be paired by index.
    plan.strikes.push_back(StrikeEntry(*r));
  }
  return plan;
}

CKRDCM_struStockMarketCode UnderlyingRow(const KRMD_struOptionBasicInfo& r, int stockMarket) {
  CKRDCM_struStockMarketCode row;
  std::memset(&row, 0, sizeof row);
  std::memcpy(row.szCode, r.szUnderlyingCode, std::min(sizeof r.szUnderlyingCode, sizeof row.szCode));
  std::memcpy(row.szName, r.szUnderlyingName, std::min(sizeof r.szUnderlyingName, sizeof row.szName));
  row.nMarket = stockMarket;
  return row;
}

}  // namespace krtboard
