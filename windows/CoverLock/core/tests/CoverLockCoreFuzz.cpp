// Answer rows of 140307 and 140504 from the trade pipe merged into the pane's rows, and 140203 answer rows
// turned into texts, over any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrCoverLockCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krcover::PaneRows pane;
  const size_t half = size / 2;
  krcover::MergeRows(pane, krcover::kFunCovered, data, static_cast<int>(half / sizeof(CKROptionAnsFun0307)));
  krcover::MergeRows(pane, krcover::kFunUnlockable, data + half,
                     static_cast<int>((size - half) / sizeof(CKROptionAnsFun0504)));
  krcover::MergeRows(pane, krcover::kFunCovered, data + half,
                     static_cast<int>((size - half) / sizeof(CKROptionAnsFun0307)));
  if (size >= sizeof(CKROptionAnsFun0203)) {
    CKROptionAnsFun0203 a;
    std::memcpy(&a, data, sizeof a);
    krcover::AnswerText(a);
    krcover::FailLine(krcover::Text(a.szContractCode, sizeof a.szContractCode), krcover::Text(a.szErrText, sizeof a.szErrText));
  }
  return 0;
}
