// Reads arbitrary bytes as a position file. Nothing may read out of bounds; an accepted file holds no
// more records than its bytes, and writing it again and reading that back gives the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "EtfPositionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KrEtfPositionImage im;
  const int r = KrEtfReadPositionBytes(data, size, im);
  if (r != KR_ETFFILE_OK) return 0;
  const size_t records = im.basket.size() * 253 + im.orders.size() * 318 + im.fills.size() * 342 +
                         im.logs.size() * 181 + im.sent.size() * 224 + im.plans.size() * 168 + im.sums.size() * 104;
  if (records + 192 + 108 + 220 + 12 + 152 > size) __builtin_trap();
  KrEtfResetAfterRead(im, (im.info.nStage & 1) != 0);
  const std::vector<uint8_t> again = KrEtfWritePositionBytes(im);
  KrEtfPositionImage back;
  if (KrEtfReadPositionBytes(again.data(), again.size(), back) != KR_ETFFILE_OK) __builtin_trap();
  if (KrEtfWritePositionBytes(back) != again) __builtin_trap();
  KrEtfCrossMarket(back.info, back.basket.data(), static_cast<int>(back.basket.size()));
  return 0;
}
