// Position rows, basic information and snapshots as the servers may send them, in any shape: the
// valuation, the dialog's price, the close rows and the per-order maximum stay inside the records given.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrQueryHoldCore.h"

namespace {

// Records of a type cut from the input, count from one byte.
template <class T>
std::vector<T> Take(const uint8_t*& data, size_t& size) {
  if (size == 0) return {};
  const size_t want = data[0] % 4;
  ++data, --size;
  const size_t n = std::min(want, size / sizeof(T));
  std::vector<T> v(n);
  if (n) std::memcpy(v.data(), data, n * sizeof(T));
  data += n * sizeof(T), size -= n * sizeof(T);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krhold;
  if (size < 4) return 0;
  const int selfCalc = data[0] & 1, choice = data[1] % 16 - 1, steps = (int8_t)data[2], type = data[3] % 10;
  data += 4, size -= 4;
  std::vector<HoldRow> rows = Take<HoldRow>(data, size);
  const std::vector<BasicInfo> basics = Take<BasicInfo>(data, size);
  const std::vector<OptionSnap> options = Take<OptionSnap>(data, size);
  const std::vector<StockSnap> unders = Take<StockSnap>(data, size);
  const std::vector<CKROptionAnsFun0122> contracts = Take<CKROptionAnsFun0122>(data, size);
  int32_t rates[kRateFees] = {};
  if (size >= sizeof rates) std::memcpy(rates, data, sizeof rates);
  HoldMarket m;
  m.basics = basics.data(), m.basicCount = (int)basics.size();
  m.options = options.data(), m.optionCount = (int)options.size();
  m.underlyings = unders.data(), m.underlyingCount = (int)unders.size();
  m.rates = rates;
  m.selfCalc = selfCalc;
  CalcHoldProfit(rows.data(), (int)rows.size(), m);
  for (const HoldRow& r : rows) {
    CKROptionReqFun0200 o;
    CloseRow(r, type, 1000, r.llAvailable, o);
    CloseAllPrice(r, options.data(), (int)options.size());
    CloseMaxPerOrder(r, type, contracts.data(), (int)contracts.size(), basics.data(), (int)basics.size());
    ExactSnap(options.data(), (int)options.size(), r.szContractCode, r.nMarket);
  }
  if (!basics.empty() && !options.empty()) ResolvePrice(choice, steps, options[0], basics[0]);
  OkInput in;
  in.priceType = type;
  in.priceText.assign(reinterpret_cast<const char*>(data), std::min<size_t>(size, 24));
  in.quantityText = in.priceText;
  CheckOk(in);
  in.bareTexts = true;
  CheckOk(in);
  return 0;
}
