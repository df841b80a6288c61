// The saved-amount file in any shape, and server rows (answers, positions, shareholder rows, snapshots) in
// any shape: parsing stays inside the bytes, a parsed map writes and reads back the same, and the row texts
// stay inside their fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KrStockKitCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krstock;
  const char* bytes = reinterpret_cast<const char*>(data);
  AmountMap map;
  if (ParseAmountFile(bytes, size, &map)) {
    const std::string again = AmountFileBytes(map);
    AmountMap back;
    if (!map.empty() && (!ParseAmountFile(again.data(), again.size(), &back) || back != map)) std::abort();
    for (const auto& e : map)
      if (e.first.size() > 23) std::abort();
  }
  if (size >= sizeof(CKRStockAnsFun0200)) {
    CKRStockAnsFun0200 a;
    std::memcpy(&a, data, sizeof a);
    OrderAnswerLine(a);
  }
  if (size >= sizeof(CKRDCM_struStockMarketData)) {
    CKRDCM_struStockMarketData s;
    std::memcpy(&s, data, sizeof s);
    for (int k = -1; k <= 13; ++k) KeyPriceText(s, k, k % 12);
    std::string text;
    CheckLimitPrice("600000", OrderPrice(std::string(bytes, size % 16), 3), &s, &text);
    ChangeText(s.nLastPrice, s.nPreClose);
  }
  const int rows = static_cast<int>(size / kPositionRowSize);
  PositionOf(bytes, rows, "600000");
  HolderRowOf(bytes, static_cast<int>(size / kHolderRowSize), 1);
  OrderQuantity(std::string(bytes, size % 32));
  return 0;
}
