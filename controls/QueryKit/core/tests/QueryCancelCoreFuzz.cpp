// Cancellable orders, fills, orders of the day, code records, basic records and snapshots as servers may send
// them, in any shape: the cancel rows, their batches, the prices and the re-order step stay inside the rows
// they are given and never re-order an entry twice.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrQueryCancelCore.h"

namespace {
// Cuts the input into whole records and drops the rest. The copy gives each type aligned storage
// of exact size, so a memory checker can notice a read past the last row.
template <class T>
std::vector<T> RowsOf(const uint8_t* data, size_t size) {
  std::vector<T> v(size / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(T));
  return v;
}
}  // namespace

// The first bytes choose the settings, and everything after the fourth is read as every record
// type at once. Any broken promise ends in abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krquery;
  if (size < 4) return 0;
  // Bytes below 200 give choices 0 to 15, the book levels and some unknown codes; the others give
  // 1000 to 1003. For example, 205 % 4 = 1 gives 1001.
  const int choice = data[0] < 200 ? data[0] % 16 : 1000 + data[0] % 4;
  const int priceType = 1 + data[1] % 9;
  // Batches of 1 to 7 rows make even short inputs cross batch borders.
  const int batch = 1 + data[2] % 7;
  data += 4;
  size -= 4;
  const auto orders = RowsOf<CKROptionAnsFun0303>(data, size);
  const auto fills = RowsOf<CKROptionAnsFun0306>(data, size);
  const auto codes = RowsOf<CKRDCM_struOptionMarketCode>(data, size);
  const auto basics = RowsOf<KRMD_struOptionBasicInfo>(data, size);
  const auto snaps = RowsOf<KRMD_struOptionSnapshot>(data, size);
  std::vector<char> login(220, 'L');
  // Only whole 119-byte records are kept: 250 bytes give 238, two records.
  std::vector<char> accounts(data, data + size - size % 119);

  for (const KRMD_struOptionSnapshot& s : snaps)
    if (PriceChoice(s, choice, basics.data(), (int)basics.size()) < 0 && s.nRefPrice > 0) std::abort();

  std::vector<std::string> chosen;
  std::map<std::string, bool> pending;
  for (const CKROptionAnsFun0303& o : orders) {
    // An order number may fill its field without a closing zero, so its length is bounded by the
    // field.
    chosen.push_back(std::string(o.szOrderNo, strnlen(o.szOrderNo, sizeof o.szOrderNo)));
    pending[chosen.back()] = false;
  }
  int rows = 0;
  BuildCancelBatches(orders.data(), (int)orders.size(), chosen, login.data(), accounts.data(),
                     (int)(accounts.size() / 119), batch, [&](const CKROptionReqFun0201* r, int n) {
                       if (n <= 0 || n > batch) std::abort();
                       // The text is thrown away; the call only runs the formatting over arbitrary
                       // rows.
                       for (int i = 0; i < n; ++i) CancelLogLine(r[i], 4);
                       rows += n;
                       return true;
                     });
  // Every order was chosen and numbers may repeat, so there can be fewer rows than orders but
  // never more.
  if (rows > (int)orders.size()) std::abort();

  ReorderSource src;
  src.fills = fills.data();
  src.fillCount = (int)fills.size();
  src.orders = orders.data();
  src.orderCount = (int)orders.size();
  src.codes = codes.data();
  src.codeCount = (int)codes.size();
  src.basics = basics.data();
  src.basicCount = (int)basics.size();
  src.priceType = priceType;
  src.choice = choice;
  // Without snapshots the read fails; otherwise every contract gets the first one, whatever its
  // code.
  src.snapshot = [&](const CKRDCM_struOptionMarketCode&, KRMD_struOptionSnapshot& s) {
    if (snaps.empty()) return false;
    s = snaps[0];
    return true;
  };
  // Taken before the call, because PlanReorders removes settled entries from the map.
  const size_t before = pending.size();
  ReorderPlan plan = PlanReorders(pending, src);
  // Each entry ends as exactly one of re-ordered, dropped or still pending: 5 entries may split
  // into 2, 1 and 2. An entry re-ordered twice would break the sum.
  if (plan.rows.size() + plan.dropped.size() + pending.size() != before) std::abort();
  // Types 1 and 9 are limit orders and need a price above 0; the other types may carry 0.
  for (const ReorderRow& r : plan.rows)
    if (r.row.llQuantity <= 0 || ((priceType == 1 || priceType == 9) && r.row.llPrice <= 0)) std::abort();
  for (const ReorderDropped& d : plan.dropped) ReorderDropLine(d);
  return 0;
}
