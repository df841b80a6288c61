// Test seam of QuoteStore (not for program code; the test links PeerCore): a test peer for a whole suite
// over the layer, started before its first test and stopped after its last, after the layer's exit; and a
// market server of a kind created on it. Base is the suite's own fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "KrQuoteStore.h"
#include "KrQuoteStoreTest.h"
#include "KrTestPeer.h"

// A market server of the kind on a peer's market port. Its handle, or what the layer refused with.
inline int KrCreatePeerMarketServer(int marketPort, int kind) {
  CKRRADorivuServerInfo e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.szAddress, "127.0.0.1");
  e.nPort = marketPort;
  std::strcpy(e.szText1, "A");
  e.nKind = KR_SERVERENTRY_DATA;
  return KR_RADorivuCreateServer((KRRADORIVU_TYPE)kind, &e, 1, 0);
}

// How many records of a kind the market server maintains (0 when none or unknown): a test's way to see a
// server's code list or basic information arrive.
inline int KrMarketRecordsHeld(int handle, int kind) {
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) != 0) count = 0;
  delete[] rows;
  return count;
}

template <class Base>
class KrQuoteStorePeerSuite : public Base {
 public:
  static void SetUpTestSuite() {
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    peer_ = new CKR_TestPeer();
    ASSERT_EQ(peer_->Start(cfg), 0);
  }
  static void TearDownTestSuite() {
    KR_QuoteStoreTest_Exit();
    delete peer_;
    peer_ = nullptr;
  }

 protected:
  // A market server of the kind on the peer's market port. Its handle, or what the layer refused with.
  static int CreateMarketServer(int kind) { return KrCreatePeerMarketServer(peer_->Port(KR_PEER_MARKET), kind); }

  static CKR_TestPeer* peer_;
};
template <class Base>
CKR_TestPeer* KrQuoteStorePeerSuite<Base>::peer_ = nullptr;
