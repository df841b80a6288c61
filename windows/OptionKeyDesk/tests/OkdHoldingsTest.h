// The hot-key window's query tests against the peer: the positions the option account holds, the query kit's
// calls bound to the real layers, the tips caught as OkdTipsTest keeps them. Header only.
#pragma once

#include "KrQueryKitLayers.h"
#include "OkdTipsTest.h"

namespace okdholdings {

const char kLong[] = "10000009";
const char kShort[] = "10000012";
const char kCovered[] = "10000011";

// The option account holds a long, a short and a covered position; the query kit's calls go to the real layers.
class OkdHoldingsTest : public OkdTipsTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, "10000003", {{kLong, '0', 6, 1000}, {kShort, '1', 5, 700}, {kCovered, '2', 3, 0}});
  }
  void SetUp() override {
    OkdTipsTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindQueryKitLayers();
  }
};

}  // namespace okdholdings
