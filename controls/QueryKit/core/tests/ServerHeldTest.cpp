// The kept-server rule (include/KrServerHeld.h) against a data layer that knows a few servers: which ids are
// servers at all, when a held one has ended, and when a window's two market servers are looked up again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KrServerHeld.h"

namespace {

// The layer: servers 1 and 2 linked, 3 reconnecting (known, state 0), 4 whose connect failed (known, state 5);
// any other id it does not know (ended, or never made).
int LayerState(int server, int& state) {
  static const std::set<int> linked = {1, 2};
  if (linked.count(server)) return state = 1;
  if (server == 3) return state = 0;
  if (server == 4) return state = 5;
  return -1;
}

const int kNone = -1, kAll = 0, kEnded = 9;

TEST(ServerHeld, OnlyIdsTheLayersHandOutAreServers) {
  struct Case {
    int id;
    bool held;
  } cases[] = {{kNone, false}, {kAll, false}, {-7, false}, {1, true}, {kEnded, true}};
  for (const Case& c : cases) EXPECT_EQ(c.held, KrServerIdHeld(c.id)) << c.id;
}

TEST(ServerHeld, AServerHasEndedOnlyWhenHeldAndUnknownToItsLayer) {
  struct Case {
    int id;
    KrServerStateCall stateOf;
    bool ended, stale;
  } cases[] = {
      {1, &LayerState, false, false},       // linked
      {3, &LayerState, false, false},       // reconnecting: the layer brings it back under the same id
      {4, &LayerState, false, false},       // a connect that failed: still the layer's
      {kEnded, &LayerState, true, true},    // gone
      {kNone, &LayerState, false, true},    // none held: not ended, but looked up
      {kAll, &LayerState, false, true},     // 0 is no server either
      {1, nullptr, true, true},             // no state call: it cannot be told to live
      {kNone, nullptr, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ended, KrHeldServerEnded(c.id, c.stateOf)) << c.id;
    EXPECT_EQ(c.stale, KrHeldServerStale(c.id, c.stateOf)) << c.id;
  }
  EXPECT_TRUE(KrHeldServerStale(1, &LayerState, false)) << "a trade server whose account has no login";
}

// The "either market server ended" rule under each of its three look-ups, with the ids a window can hold: a
// live one, a reconnecting one, an ended one, none (-1) and 0.
TEST(ServerHeld, MarketServersAreLookedUpAgainWhenEitherEndedOrOneTheWindowNeedsIsMissing) {
  struct Case {
    int option, stock;
    bool ended, endedOrNoOption, endedOrNoStock, endedOrNone;  // the answer under each look-up
  } cases[] = {
      {1, 2, false, false, false, false},         // both live
      {3, 2, false, false, false, false},         // the option server reconnecting is kept
      {1, 4, false, false, false, false},         // the stock server's connect failed: still the layer's
      {kEnded, 2, true, true, true, true},        // the option server ended
      {1, kEnded, true, true, true, true},        // the stock server ended
      {kEnded, kEnded, true, true, true, true},   // both
      {kNone, 2, false, true, false, true},       // no option server held
      {kAll, 2, false, true, false, true},        // 0 is none as well (a "!= -1" guard took it for an ended server)
      {1, kNone, false, false, true, true},       // no stock server held
      {1, kAll, false, false, true, true},
      {kNone, kEnded, true, true, true, true},    // the stock server held has ended, with no option server
      {kEnded, kNone, true, true, true, true},
      {kNone, kNone, false, true, true, true},    // nothing held yet
  };
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.option) + "/" + std::to_string(c.stock);
    EXPECT_EQ(c.ended, KrMarketServersStale(c.option, c.stock, &LayerState)) << at;
    EXPECT_EQ(c.ended, KrMarketServersStale(c.option, c.stock, &LayerState, KrMarketLookUp::kEnded)) << at;
    EXPECT_EQ(c.endedOrNoOption,
              KrMarketServersStale(c.option, c.stock, &LayerState, KrMarketLookUp::kEndedOrNoOption))
        << at;
    EXPECT_EQ(c.endedOrNoStock,
              KrMarketServersStale(c.option, c.stock, &LayerState, KrMarketLookUp::kEndedOrNoStock))
        << at;
    EXPECT_EQ(c.endedOrNone, KrMarketServersStale(c.option, c.stock, &LayerState, KrMarketLookUp::kEndedOrNone))
        << at;
  }
  // Without a state call a held server cannot be told to live: looked up under every look-up.
  EXPECT_TRUE(KrMarketServersStale(1, 2, nullptr));
  EXPECT_FALSE(KrMarketServersStale(kNone, kNone, nullptr));
}

}  // namespace
