// The asset window's rules without windows: the amount and risk texts of the funds rows (140301), the
// estimate of the funds needed to deliver on in-the-money short puts (positions 140302, option basic
// information 1032, underlying snapshots 1101 through a getter), and the saved layout flag of funddata.data.
// The panel and the strip of windows/AssetPanel call these; built in both presets, tested natively.
// Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "TradeRecOptionQuery.h"

namespace krasset {

// ---- amounts and funds -----------------------------------------------------------------------------

// An amount with its whole part grouped by thousands and two decimals cut, not rounded: 12.349 gives
// "12.34", 1234567.891 "1,234,567.89". A negative amount: the sign before the grouped whole part of the
// absolute value and its cents, "-1,234.56". Amounts beyond the 64-bit range and not-a-number give "0.00".
std::string FormatAmount(double amount);
// A fraction as a per cent with two decimals, "%.2f%%" of fraction x 100: 0.123456 gives "12.35%".
std::string PercentText(double fraction);

// The texts the funds rows give.
struct FundTexts {
  std::string equity, available, margin, optionValue, risk1, risk2;
};
// The panel's texts from its first funds row: the renminbi row ('0') in amounts (FormatAmount) and per
// cents; another currency "0.00" and "-". False, texts untouched, without rows.
bool PanelFundTexts(const CKROptionAnsFun0301* rows, int count, FundTexts& out);
// The strip's texts from the first renminbi row among all: "%.2f" amounts, "可用资金:%.2f",
// "已占用保证金及冻结金额:%.2f", per cents. False, texts untouched, when no row is in renminbi.
bool StripFundTexts(const CKROptionAnsFun0301* rows, int count, FundTexts& out);

// ---- the put-delivery estimate -----------------------------------------------------------------------

// The market data number of a position's trade market: 1 gives 0, 2 gives 1, 12 gives 6, 11 gives 7, any
// other -1.
int TradeExchangeToMarketExchange(int tradeMarket);
// An underlying code of Shanghai (it begins "600" or "51").
bool IsShanghaiUnderlying(const char* code, size_t max);
// The market data number of a basic record: 6 when its underlying is of Shanghai, else 7.
int BasicMarket(const KRMD_struOptionBasicInfo& rec);
// The stock code record that asks for a basic record's underlying snapshot: the underlying code and the
// stock market id 1 (Shanghai) or 0.
CKRDCM_struStockMarketCode UnderlyingCodeRecord(const KRMD_struOptionBasicInfo& rec);

// The basic records indexed once by (contract code, market) when the list is loaded; each key keeps its
// records in list order.
class BasicIndex {
 public:
  void Build(const KRMD_struOptionBasicInfo* recs, int count);
  void Clear();
  int Count() const { return count_; }
  // The records of a key in list order; null when none.
  const std::vector<int>* Find(const std::string& code, int market) const;
  const KRMD_struOptionBasicInfo& Record(int i) const { return recs_[i]; }

 private:
  const KRMD_struOptionBasicInfo* recs_ = nullptr;
  int count_ = 0;
  std::map<std::pair<std::string, int>, std::vector<int>> keys_;
};

// The smallest exercise date of the records of (code, market); 0 without records, 99991231 when none
// matches.
int GetEarliestExerciseDate(const BasicIndex& index, const std::string& code, int market);

// The underlying snapshot of a stock code record: true with the record when one is held.
using SnapshotGetter = std::function<bool(const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out)>;

// 1 in the money: a call whose strike is below the underlying's price, a put whose strike is above it
// (the last price, or the previous close when the last is not above 0); 0 not in the money; -1 not known
// (no snapshot, or a snapshot without a price above 0).
int IsInTheMoney(const KRMD_struOptionBasicInfo& rec, const SnapshotGetter& snapshot);

// The funds for delivering on the in-the-money short puts (positions with '1' at 229 and at 230): for each,
// the first record of its (code, market) that is a put with the earliest exercise date and in the money
// adds quantity x strike x contract unit. In yuan (the sum / 10000). False without records or positions.
bool PutDeliveryFund(const BasicIndex& index, const CKROptionAnsFun0302* positions, int count,
                     const SnapshotGetter& snapshot, double& yuan);
// The panel's text (FormatAmount; "0.00" when there is nothing to compute) and the strip's ("%.2f";
// "0.00" likewise).
std::string PanelDeliveryText(bool computed, double yuan);
std::string StripDeliveryText(bool computed, double yuan);

// ---- funddata.data -------------------------------------------------------------------------------

enum { kLayoutPanel = 0, kLayoutStrip = 1 };
// The flag from the file's first bytes over the flag held before: bytes missing at the end of a shorter
// file keep the held flag's bytes (little-endian).
int32_t LayoutFlagFromBytes(const unsigned char* bytes, size_t n, int32_t held);
// The flag's 4 bytes, little-endian.
void LayoutFlagBytes(int32_t flag, unsigned char out[4]);
// Reads the flag from the file, opened for reading only and shared: a read never creates, empties or changes
// the file. False, the flag untouched, when the file is missing or cannot be opened.
bool ReadLayoutFlag(const std::string& path, int32_t& flag);
// Writes the flag's 4 bytes at offset 0, the file's later bytes kept, replacing the file whole through a
// temporary file beside it (a failed write leaves the old file). False when the write failed.
bool WriteLayoutFlag(const std::string& path, int32_t flag);

}  // namespace krasset
