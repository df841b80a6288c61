// Fills, orders, cancellable rows, snapshots and basic records as servers may send them, in any shape: the
// coded cells, prices, cancel rows and the chase stay inside the rows they are given, the indexed chase
// gives what the scan gives, and no entry is re-ordered twice; positions are valued and closed without
// reading past their records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KrOkdQueryCore.h"

namespace {
template <class T>
std::vector<T> RowsOf(const uint8_t* data, size_t size) {
  std::vector<T> v(size / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(T));
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace okdq;
  if (size < 4) return 0;
  const int choice = data[0] < 200 ? data[0] % 16 : 1000 + data[0] % 4;
  const int code = 31200 + data[1] % 20;
  const int kind = data[2] % 5;
  const int batch = 1 + data[3] % 5;
  data += 4;
  size -= 4;
  const auto orders = RowsOf<CKROptionAnsFun0303>(data, size);
  const auto fills = RowsOf<CKROptionAnsFun0306>(data, size);
  const auto basics = RowsOf<KRMD_struOptionBasicInfo>(data, size);
  const auto snaps = RowsOf<KRMD_struOptionSnapshot>(data, size);
  std::vector<char> accounts(data, data + size - size % 119);

  krquery::Cell cell;
  for (size_t at = 0; at + 8 <= size; at += 37)
    CodedCell(kind, code, reinterpret_cast<const char*>(data), (int)size, (int)at, 8, cell);
  for (const KRMD_struOptionSnapshot& s : snaps) {
    if (ChoosePrice(choice, s, basics.data(), (int)basics.size()) < 0) std::abort();
    int64_t p = 0;
    int d = 0;
    ClosePrice(choice, (int)(data[0] % 41) - 20, s, basics.empty() ? nullptr : &basics[0], p, d);
    if (d != 3 && d != 4) std::abort();
  }
  std::set<std::string> numbers;
  ChaseList a, b;
  for (const CKROptionAnsFun0303& o : orders) {
    const std::string no = krquery::FieldText(o.szOrderNo, sizeof o.szOrderNo);
    numbers.insert(no);
    a[no];
    b[no];
  }
  int rows = 0;
  BuildCancelAll(orders.data(), (int)orders.size(), numbers, nullptr, accounts.data(), (int)(accounts.size() / 119),
                 batch, [&](const CKROptionReqFun0201*, int n) {
                   if (n > batch) std::abort();
                   rows += n;
                   return true;
                 });
  if (rows > (int)orders.size()) std::abort();
  ChaseRows src;
  src.fills = fills.data();
  src.fillCount = (int)fills.size();
  src.orders = orders.data();
  src.orderCount = (int)orders.size();
  const PriceOf price = [](const char* c, int) { return (int64_t)(unsigned char)c[0] % 3; };
  const ChaseResult x = RunChase(a, src, 1, price), y = RunChaseScan(b, src, 1, price);
  if (x.made.size() != y.made.size() || a.size() != b.size() || x.unpriced != y.unpriced) std::abort();
  for (size_t i = 0; i < x.made.size(); ++i)
    if (x.made[i].orderNo != y.made[i].orderNo || std::memcmp(&x.made[i].row, &y.made[i].row, sizeof x.made[i].row))
      std::abort();
  for (const ChaseMade& m : x.made) {
    if (a.count(m.orderNo)) std::abort();
    std::string line = ReorderLine(m.row, "");
  }
  // Positions valued and closed from the same bytes: rows, snapshots and fee records of any shape.
  auto holds = RowsOf<CKROptionAnsFun0302>(data, size);
  const auto unders = RowsOf<CKRDCM_struStockMarketData>(data, size);
  const auto rate = RowsOf<int32_t>(data, size);
  HoldMarket m;
  m.basics = basics.data(), m.basicCount = (int)basics.size();
  m.options = snaps.data(), m.optionCount = (int)snaps.size();
  m.underlyings = unders.data(), m.underlyingCount = (int)unders.size();
  m.rate = rate.size() >= 14 ? rate.data() : nullptr;
  CalcHoldProfit(holds.data(), (int)holds.size(), m);
  for (const CKROptionAnsFun0302& h : holds) {
    CKROptionReqFun0200 row;
    CloseRow(h, choice % 10, h.llAvailable, CloseAllPrice(h, snaps.data(), (int)snaps.size()), row);
    if (row.nTradeType != 1 && row.nTradeType != 2) std::abort();
    std::string line = CloseLine(row, "", CloseDecimals(h.szContractCode, basics.data(), (int)basics.size()));
  }
  return 0;
}
