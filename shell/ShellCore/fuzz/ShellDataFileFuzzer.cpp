// Arbitrary bytes as a .data file of every record kind: the reader never reads past the end, and what it
// takes out writes back to a file that reads to the same records.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "KrDataFileImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A head of zero-byte records makes as many zeroed records as it counts (up to the million bound)
  // from no bytes at all; that cost is the bound's, and a few thousand show the same paths.
  KR_struDataFileHead head = {};
  if (size > 0) memcpy(&head, data, size < sizeof head ? size : sizeof head);
  if (head.nRecordSize == 0 && head.nCount > 4096) return 0;
  static const int32_t kinds[] = {sizeof(KR_struWndLayout), sizeof(KR_struQuickWnd), sizeof(KR_struLoginAccount),
                                  sizeof(KR_struSiteRecord)};
  for (int32_t kind : kinds) {
    size_t want = KrDataFileBytesWanted(data, size, size, kind);
    if (want > size) abort();
    std::vector<uint8_t> records;
    int32_t count = -1;
    int32_t rc = KrDataFileParse(data, want, kind, records, count);
    if (count < 0 || records.size() != static_cast<size_t>(count) * kind) abort();
    if (rc != KR_DATAFILE_OK) continue;
    std::vector<uint8_t> file = KrDataFileBuild(count, records.data(), kind);
    std::vector<uint8_t> again;
    int32_t count2 = -1;
    if (KrDataFileParse(file.data(), file.size(), kind, again, count2) != KR_DATAFILE_OK || count2 != count ||
        again != records)
      abort();
  }
  return 0;
}
