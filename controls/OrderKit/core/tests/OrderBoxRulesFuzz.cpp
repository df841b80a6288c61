// Snapshot, basic-information texts and 140202 answer rows as a server may send them: the button prices,
// the phase, the four-decimal rule and the answer pick stay inside the bytes they are given.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrOrderBoxRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int market = data[0] % 9, side = data[1] % 3, delta = int(data[2] % 3) - 1;
  const size_t textLen = data[3] % 12 < size - 4 ? data[3] % 12 : size - 4;
  data += 4;
  size -= 4;
  const std::string text(reinterpret_cast<const char*>(data), textLen);
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  std::memcpy(&snap, data, size < sizeof snap ? size : sizeof snap);
  long long sell = 0, buy = 0;
  KrButtonPrices(text.c_str(), snap, snap.nHighPrice, snap.nLowPrice, &sell, &buy);
  KrPhaseText(snap.nExchange, snap.arrcPhase[0], snap.arrcPhase[1], snap.arrcPhase[2] == '1');
  KrFourDecimals(snap.szCode + 12);  // a field of four bytes with no zero
  std::string out;
  KrPriceSpin(text.c_str(), delta, market % 2 ? 4 : 3, side != 0, snap.nLastPrice, &out);
  KrQuantitySpin(text.c_str(), delta, &out);
  KrTypedPrice(text.c_str());
  KrOrderPrice(text.c_str(), market % 2 ? 4 : 3);
  KrOrderQuantity(text.c_str());
  double decimal = 0;
  KrSignedDecimal(text.c_str(), &decimal);
  std::vector<CKROptionAnsFun0202> rows(size / sizeof(CKROptionAnsFun0202));
  if (!rows.empty()) std::memcpy(rows.data(), data, rows.size() * sizeof rows[0]);
  KrPick0202Answer(rows.data(), int(rows.size()), snap.szCode, KrMarketToTradeMarket(market), side);
  return 0;
}
