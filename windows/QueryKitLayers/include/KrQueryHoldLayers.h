// The position pane's calls bound to the trade data layer, the settings store and the order splitter
// (header-only; bound by KR_BindQueryKitLayers with QueryKit's own calls).
#pragma once

#include <cstdint>
#include <vector>

#include "KrAccountStore.h"
#include "KrOrderSplitter.h"
#include "KrQueryHold.h"
#include "SettingsVault.h"

// Adapts the kept trade answers, the fee records and the order splitter to the function pointers
// in KR_QueryHoldCalls. Both readers empty the caller's vector first, copy the layer's buffer into
// it and free that buffer, so a failed read returns false with no old data left.
inline bool KrQueryHoldReadKept(int server, int funNo, std::vector<char>* rows) {
  char* buf = nullptr;
  int count = 0;
  rows->clear();
  const int size = funNo == 140302 ? (int)sizeof(CKROptionAnsFun0302)
                   : funNo == 140122 ? (int)sizeof(CKROptionAnsFun0122)
                                     : 0;
  // Any other funNo leaves size 0 and skips the read, since the row width would be unknown.
  if (size > 0 && KR_ZIVeravGetMaintianData(server, funNo, buf, count, 0) == 0 && buf && count > 0)
    rows->assign(buf, buf + (size_t)count * (size_t)size);
  delete[] buf;
  return !rows->empty();
}

inline bool KrQueryHoldLastRate(std::vector<int32_t>* fees) {
  void* buffer = nullptr;
  int count = 0;
  fees->clear();
  static_assert(sizeof(KR_struRateParam) == krhold::kRateFees * 4, "fee record");
  if (KR_GetRateParam(buffer, count, 0) == 0 && buffer && count > 0) {
    // With several records the last is taken: count 3 reads index 2.
    const KR_struRateParam& last = static_cast<const KR_struRateParam*>(buffer)[count - 1];
    const int32_t* p = reinterpret_cast<const int32_t*>(&last);
    fees->assign(p, p + krhold::kRateFees);
  }
  delete[] static_cast<KR_struRateParam*>(buffer);
  return !fees->empty();
}

// References carry a changed array pointer or count back to the caller.
inline int KrQueryHoldSplit(CKROptionReqFun0200*& rows, int& count, long long maxPerOrder) {
  return SplitEntrust(rows, count, maxPerOrder);
}

inline void KR_BindQueryHoldLayers() {
  const KR_QueryHoldCalls calls = {&KrQueryHoldReadKept, &KrQueryHoldLastRate, &KrQueryHoldSplit};
  KR_BindQueryHold(calls);
}
