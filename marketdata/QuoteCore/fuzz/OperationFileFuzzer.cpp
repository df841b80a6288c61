// Downloaded operation files of any bytes: joined from block rows, then read as a fee, a basket and a
// position file; nothing read may reach past the file, and what is kept must add up to the counts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrOperationFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t fileSize;
  std::memcpy(&fileSize, data, 4);
  const char* rest = reinterpret_cast<const char*>(data + 4);
  const size_t restSize = size - 4;
  // The bytes as the block rows of an answer (whole rows only).
  const int blockCount = int(restSize / KR_OPF_BLOCK_ROW);
  int first = 0;
  const std::vector<char> joined = KR_JoinFileBlocks(rest, blockCount, first, blockCount + 1, fileSize);
  if (joined.size() > size_t(blockCount) * KR_OPF_BLOCK_BYTES || first > blockCount) __builtin_trap();
  for (int pass = 0; pass < 2; ++pass) {
    const char* f = pass == 0 ? rest : joined.data();
    const size_t n = pass == 0 ? restSize : joined.size();
    if (!f) continue;
    if (KR_ReadFeeFile(f, n).size() > n) __builtin_trap();
    KR_OpBasket b;
    if (KR_ReadBasketFile(f, n, b) == KR_OPF_OK &&
        92 + b.members.size() + b.extras.size() > n)
      __builtin_trap();
    KR_OpPositions p;
    if (KR_ReadPositionFile(f, n, p) == KR_OPF_OK) {
      // The extra rows start after count x the head's record size, so they may overlap the records.
      if (p.records.size() > n || p.extras.size() > n) __builtin_trap();
      if (KR_PositionFileBytes(p).size() != 104 + p.records.size() + p.extras.size()) __builtin_trap();
    }
  }
  return 0;
}
