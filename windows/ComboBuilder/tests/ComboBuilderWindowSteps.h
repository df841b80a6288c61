// What the builder's window tests ask the peer: whether a market request named a code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "KrPeerMarket.h"
#include "KrQuoteStoreTest.h"

namespace combosteps {

// Whether a market request of fun logged from index `from` on names the code of the given code-list kind
// (0 stocks, 2 options): the wire carries contract numbers, looked up in the store's code list.
inline bool AskedCode(int fun, int kind, const char* code, int from = 0) {
  int contract = 0;
  if (KR_QuoteStoreTest_FindCode(kind, code, &contract) <= 0) return false;
  for (int i = from; i < KR_PeerMarketRequestCount(fun); ++i) {
    KR_PeerMarketRequest req;
    if (KR_PeerGetMarketRequest(fun, i, &req) != 0) continue;
    for (int off = 0; off + 4 <= req.bodyLen && off + 4 <= int(sizeof req.body); off += 4) {
      int32_t v;
      std::memcpy(&v, req.body + off, 4);
      if (v == contract) return true;
    }
  }
  return false;
}

}  // namespace combosteps
