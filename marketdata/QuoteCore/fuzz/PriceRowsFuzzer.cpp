// Rows the market-data center pushes for the price family, of any count and size, into the stored rows
// (prices, indicators, stock snapshots), the ranking's shared stores, and the records built from them.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "KrPriceCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int kSizes[] = {216, 204, 220, 228, 16, 264, 44, 272, 52};
  const int size0 = kSizes[data[0] % 9];
  const int rowSize = data[1] & 1 ? size0 : 1 + data[2];  // mostly the kind's size, sometimes any
  const char* rows = reinterpret_cast<const char*>(data + 3);
  const int count = int((size - 3) / size_t(rowSize));
  // A small code table out of the same bytes.
  std::vector<KRMD_struSecurityCode> codes(4);
  std::memset(codes.data(), 0, codes.size() * sizeof codes[0]);
  for (size_t i = 0; i < codes.size() && (i + 1) * 4 + 3 <= size; ++i) std::memcpy(&codes[i], data + 3 + i * 4, 4);
  auto table = CKR_CodeTable::Build(reinterpret_cast<const char*>(codes.data()), int(codes.size()));

  CKR_RowStore store(size0);
  const int merged = store.Merge(rows, count, rowSize);
  if (rowSize != size0 && count > 0 && merged != -1) __builtin_trap();
  std::vector<char> rec(400);
  for (int i = 0; i < count && rowSize == size0; ++i) {
    int32_t c;
    std::memcpy(&c, rows + int64_t(i) * rowSize, 4);
    char* row = store.FindMutable(c);
    if (!row) __builtin_trap();
    char texts[80] = {};  // code texts that need not end in a zero byte
    std::memcpy(texts, row, size_t(std::min(size0, 80)));
    KR_MakeOptionPrice(rec.data(), size0 + 76, texts, texts + 16, texts + 40, c % 100, 0, row, size0);
    KR_MakeFuturePrice(rec.data(), size0 + 60, texts, texts + 24, c % 100, 0, row, size0);
    KR_ZeroOptionWireRow(row, size0);
    if (size0 == 264 || size0 == 272) {
      KR_MakeStockRecord(rec.data(), size0 == 272, codes[0], 1, row, nullptr);
      KR_ResetStockFull(row);
    }
    if (size0 == 44 || size0 == 52) {
      KR_MakeStockRecord(rec.data(), size0 == 52, codes[0], 1, nullptr, row);
      KR_ResetStockCompact(row, size0 == 52);
    }
    if (size0 == 216) {
      char kept[292];
      std::memcpy(kept, rec.data(), sizeof kept);
      KR_MergeStorePrice(kept, rec.data());
    }
    KR_MatchCodeRow(*table, KR_MatchRule(i % 4), texts);
  }
  CKR_IndicatorRows ind;
  ind.Merge(rows, count, rowSize);
  for (int i = 0; i < count && rowSize == 16; ++i) {
    KRMD_struOptionIndex r;
    std::memcpy(&r, rows + int64_t(i) * 16, 16);
    int seen = 0;
    ind.ForContract(r.nContractNo, [&](int32_t f, int64_t v) {
      KR_MakeIndicator(rec.data(), "", "", "", r.nContractNo % 100, KR_IndicatorId(f), v);
      ++seen;
    });
    if (seen == 0) __builtin_trap();
  }
  CKR_OptionPriceStore prices;
  CKR_OptionIndexStore indexes;
  KR_MergeRankingValues(*table, rows, count, rowSize, prices, indexes);
  for (const auto& c : codes) {
    prices.Get(c.nContractNo, rec.data());
    indexes.ForContract(c.nContractNo, [](const char*) {});
  }
  // Boards read the same bytes as code records through kept lists; after the rows merge again a kept list
  // reads what a fresh build reads.
  const int boardCount = int(std::min<size_t>((size - 3) / 76, 8));
  if (boardCount > 0) {
    const KR_PriceListShape shape = {KR_MATCH_EITHER, 76, 216, 292, false, true, true};
    CKR_PriceLists keptPrices(shape), freshPrices(shape);
    CKR_IndicatorLists keptIndexes, freshIndexes;
    CKR_RowStore priceRows(216);
    priceRows.Merge(rows, count, rowSize);
    keptPrices.Read(table, priceRows, prices, rows, boardCount);
    keptIndexes.Read(table, ind, indexes, rows, boardCount);
    priceRows.Merge(rows, count, rowSize);
    ind.Merge(rows, count, rowSize);
    if (keptPrices.Read(table, priceRows, prices, rows, boardCount) !=
        freshPrices.Read(table, priceRows, prices, rows, boardCount))
      __builtin_trap();
    if (keptIndexes.Read(table, ind, indexes, rows, boardCount) !=
        freshIndexes.Read(table, ind, indexes, rows, boardCount))
      __builtin_trap();
  }
  return 0;
}
