// The transport's parts wait (how long a request of several rows waits for its missing parts) set for a test and
// put back however the test ends. Header only; the test links WireClient.
#pragma once

#include "KrReqDataApi.h"

class KrPartsWait {
 public:
  explicit KrPartsWait(int ms) : saved_(KR_CLTREQDATA_SetPartsWait(ms)) {}
  ~KrPartsWait() { KR_CLTREQDATA_SetPartsWait(saved_); }
  KrPartsWait(const KrPartsWait&) = delete;
  KrPartsWait& operator=(const KrPartsWait&) = delete;

  // A new wait for the rest of the test (the one before the guard still comes back at its end).
  void Set(int ms) { KR_CLTREQDATA_SetPartsWait(ms); }

 private:
  int saved_;
};
