// Position and cancellable-order rows from the trade server, snapshots and basic records from the market
// data and fee records, as arbitrary bytes: the figures, subscription records and close rows come from them
// without a read outside the records (unterminated texts, any prices and quantities), every subscription
// record is unique, and a close row never asks more than is available.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrComboCancelRules.h"
#include "KrComboHoldRules.h"

namespace {

template <class T>
std::vector<T> Take(const uint8_t*& data, size_t& size, size_t n) {
  std::vector<T> out;
  while (n-- > 0 && size >= sizeof(T)) {
    T t;
    std::memcpy(static_cast<void*>(&t), data, sizeof t);
    out.push_back(t);
    data += sizeof t;
    size -= sizeof t;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const size_t nRows = data[0] % 4 + 1, nOptions = data[1] % 3, nBasics = data[2] % 3, nUnders = data[3] % 2,
               nFees = data[4] % 3;
  data += 5;
  size -= 5;
  std::vector<CKROptionAnsFun0302> rows = Take<CKROptionAnsFun0302>(data, size, nRows);
  const auto options = Take<KRMD_struOptionSnapshot>(data, size, nOptions);
  const auto basics = Take<KRMD_struOptionBasicInfo>(data, size, nBasics);
  const auto unders = Take<CKRDCM_struStockMarketData>(data, size, nUnders);
  const auto fees = Take<int32_t>(data, size, nFees * krbuilder::kFeeRecordInts);
  krbuilder::HoldSources src;
  src.options = options.data();
  src.optionCount = (int)options.size();
  src.basics = basics.data();
  src.basicCount = (int)basics.size();
  src.underlyings = unders.data();
  src.underlyingCount = (int)unders.size();
  src.fees = fees.data();
  src.feeCount = (int)(fees.size() / krbuilder::kFeeRecordInts);
  for (CKROptionAnsFun0302& r : rows) {
    krbuilder::CalcHoldProfit(r, src);
    const int64_t price = krbuilder::HoldCloseAllPrice(r, options.data(), (int)options.size());
    CKROptionReqFun0200 out;
    if (krbuilder::HoldCloseRow(r, 1, INT64_MAX, price, out) && out.llQuantity > r.llAvailable) __builtin_trap();
  }
  const auto items = krbuilder::HoldOptionItems(rows.data(), (int)rows.size());
  std::set<std::string> seen;
  for (const CKRDCM_struOptionMarketCode& i : items)
    if (!seen.insert(std::string(i.szOptionCode, sizeof i.szOptionCode) + std::to_string(i.nMarket)).second &&
        i.nMarket != 0)
      __builtin_trap();
  krbuilder::HoldUnderlyingItems(rows.data(), (int)rows.size());
  std::vector<CKROptionAnsFun0304> orders = Take<CKROptionAnsFun0304>(data, size, 3);
  krbuilder::SnapshotItems(orders.data(), (int)orders.size());
  return 0;
}
