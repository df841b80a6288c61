// The one rule for a server id a window (or an engine) keeps from the data layers' server lists: when to look
// it up again. A trade server ends after a lost link and a new login on a new server, or a switch of site in
// "站点设置"; a market server ends on a switch of site or a new login. A window that kept the id it found at
// start would go on asking a server that is gone. Header only, for every layer: the caller hands in its
// layer's state call (KR_ZIVeravGetServerState or KR_RADorivuGetServerState, or a kit's bound copy of one).
#pragma once

// A data layer's state call: -1 for a server it does not know (never made, or ended).
typedef int (*KrServerStateCall)(int server, int& state);

// Whether an id names a server at all. Both layers hand out 1, 2, ... (KR_RADorivuCreateServer,
// KR_ZIVeravCreateServer); -1 is their "none" (nothing found, a create that failed) and 0 asks their lists for
// every server (a companion's row there is all zeros): neither is a server, so neither is held.
inline bool KrServerIdHeld(int server) {
  return server > 0;
}

// Whether the held server must be looked up again: none is held (0 or below), its account has no login
// (loggedIn false; market servers have no account and pass true), or its layer no longer knows it. A server
// that is only reconnecting is kept: the layer brings it back under the same id.
inline bool KrHeldServerStale(int server, KrServerStateCall stateOf, bool loggedIn = true) {
  if (!KrServerIdHeld(server) || !loggedIn || stateOf == nullptr) return true;
  int state = -1;
  return stateOf(server, state) == -1;
}

// Whether a held server has ended: one its layer handed out (KrServerIdHeld) and no longer knows. None held has
// not ended; whether to look one up is the caller's (KrHeldServerStale and KrMarketServersStale say it).
inline bool KrHeldServerEnded(int server, KrServerStateCall stateOf) {
  return KrServerIdHeld(server) && KrHeldServerStale(server, stateOf);
}

// What a window holding the two market servers (the option market's and the stock market's) looks up besides
// an ended one: nothing (it looks a missing one up on a path of its own), the server it cannot go on without when
// it holds none of that kind, or either one missing (it looks until it holds both, so that a server the layer
// makes later, as on the frame's later pass over a site the login could not reach, is taken).
enum class KrMarketLookUp { kEnded, kEndedOrNoOption, kEndedOrNoStock, kEndedOrNone };

// The "either market server ended" rule: whether a window's option and stock market servers are looked up
// again. Either held one has ended (KrHeldServerEnded), or one that lookUp names is not held.
inline bool KrMarketServersStale(int option, int stock, KrServerStateCall stateOf,
                                 KrMarketLookUp lookUp = KrMarketLookUp::kEnded) {
  const bool wantsOption = lookUp == KrMarketLookUp::kEndedOrNoOption || lookUp == KrMarketLookUp::kEndedOrNone;
  const bool wantsStock = lookUp == KrMarketLookUp::kEndedOrNoStock || lookUp == KrMarketLookUp::kEndedOrNone;
  if ((wantsOption && !KrServerIdHeld(option)) || (wantsStock && !KrServerIdHeld(stock))) return true;
  return KrHeldServerEnded(option, stateOf) || KrHeldServerEnded(stock, stateOf);
}
