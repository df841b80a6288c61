// Position rows, basic-information records, strategy positions and code records over any bytes: every
// strategy search, the valuation, the look-ups and the cell texts; the combination answers and strategy
// rows of the order road.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrComboMarginCore.h"
#include "KrComboMarginOrder.h"

namespace {
// Copies the bytes into as many whole rows as fit and drops the remainder: 25 bytes over a 10-byte
// row would give 2 rows and leave 5 bytes unused. The copy gives the rows proper alignment, which
// the raw input does not promise, and the empty test keeps memcpy away from a vector without
// storage.
template <typename T>
std::vector<T> RowsOf(const uint8_t* data, size_t size) {
  std::vector<T> v(size / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(T));
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t half = size / 2;
  // Positions and basic records come from separate halves, so either can change without the other;
  // the second half takes the odd byte.
  auto rows = RowsOf<CKROptionAnsFun0302>(data, half);
  auto basics = RowsOf<KRMD_struOptionBasicInfo>(data + half, size - half);
  krcombo::HoldView v;
  v.rows = rows.data();
  v.rowCount = static_cast<int>(rows.size());
  v.basics = basics.data();
  v.basicCount = static_cast<int>(basics.size());
  std::vector<krcombo::Ans0302Group> out;
  for (int s = 0; s < krcombo::kStrategyCount; ++s) {
    krcombo::FindCandidates(static_cast<krcombo::Strategy>(s), v, out);
    krcombo::FindCandidatesLinear(static_cast<krcombo::Strategy>(s), v, out);
  }
  auto options = RowsOf<krhold::OptionSnap>(data, size);
  auto unders = RowsOf<krhold::StockSnap>(data + half, size - half);
  krhold::HoldMarket m;
  m.basics = basics.data(), m.basicCount = static_cast<int>(basics.size());
  m.options = options.data(), m.optionCount = static_cast<int>(options.size());
  m.underlyings = unders.data(), m.underlyingCount = static_cast<int>(unders.size());
  // Comes after the searches because it writes its figures into the position rows; the held-row
  // look-up further down hands out these changed rows.
  krcombo::CalcHoldProfit(rows.data(), static_cast<int>(rows.size()), m);
  auto positions = RowsOf<CKROptionAnsFun0510>(data, size);
  const std::string codes[4] = {"a", "b", "c", "d"};
  // Four legs are asked for while the kinds text has two characters, so the legs outnumber the
  // kinds.
  krcombo::FindStrategyPosition(positions.data(), static_cast<int>(positions.size()), codes, "01", 4, 12);
  auto table = RowsOf<CKRDCM_struOptionMarketCode>(data, size);
  std::string name;
  krcombo::LookupContractName(table.data(), static_cast<int>(table.size()), "10000001", 12, name);
  krcombo::CellText text;
  for (int code : {31219, 31220, 31221})
    krcombo::CellTextOf(code, reinterpret_cast<const char*>(data), size, text);
  auto answers = RowsOf<CKROptionAnsFun0509>(data, size);
  const std::string error(reinterpret_cast<const char*>(data), size < 128 ? size : 128);
  for (int result : {0, -1})
    krcombo::ComboOrderAnswer(result, error, answers.empty() ? nullptr : answers.data());
  krcombo::StrategyAnswer(-1, error);
  auto strategies = RowsOf<CKROptionAnsFun0513>(data, size);
  const std::vector<std::string> entries =
      krcombo::StrategyListEntries(strategies.data(), static_cast<int>(strategies.size()));
  krcombo::FindStrategyEntry(entries, error);
  if (!strategies.empty() && !answers.empty()) {
    krcombo::OrderInput in;
    in.count = 2;
    in.codes[0] = "10000001", in.codes[1] = "10000002";
    in.kinds[0] = '0', in.kinds[1] = '1';
    // The remainder runs from 0 to the row count, so less 1 it spans -1, no strategy chosen, to
    // the last row: with 3 rows, 0 to 3 becomes -1 to 2. The branch requires strategy rows, so
    // data[0] exists.
    in.strategy = static_cast<int>(data[0] % (strategies.size() + 1)) - 1;
    in.quantity = 1;
    CKROptionReqFun0509 row;
    std::memset(&row, 0, sizeof row);
    // Ignores code, exchange and kind: one position row is enough for every leg to be answered as
    // held.
    auto held = [&](const std::string&, int, char) { return rows.empty() ? nullptr : &rows[0]; };
    krcombo::BuildCombineLegs(in, strategies.data(), static_cast<int>(strategies.size()), data[0] & 1, held, row);
    if (!positions.empty()) krcombo::ApplySplitPosition(positions[0], row);
    krcombo::FillAccountFields(row, reinterpret_cast<const char*>(answers.data()), reinterpret_cast<const char*>(answers.data()));
  }
  return 0;
}
