// The one rule for a server id a window (or an engine) keeps from the data layers' server lists: when to look
// it up again. A trade server ends after a lost link and a new login on a new server, or a switch of site in
// "站点设置"; a market server ends on a switch of site or a new login. A window that kept the id it found at
// start would go on asking a server that is gone. Header only, for every layer: the caller hands in its
// layer's state call (KR_ZIVeravGetServerState or KR_RADorivuGetServerState, or a kit's bound copy of one).
#pragma once

// A data layer's state call: -1 for a server it does not know (never made, or ended).
typedef int (*KrServerStateCall)(int server, int& state);

// Whether the held server must be looked up again: none is held (0 or below), its account has no login
// (loggedIn false; market servers have no account and pass true), or its layer no longer knows it. A server
// that is only reconnecting is kept: the layer brings it back under the same id.
inline bool KrHeldServerStale(int server, KrServerStateCall stateOf, bool loggedIn = true) {
  if (server <= 0 || !loggedIn || stateOf == nullptr) return true;
  int state = -1;
  return stateOf(server, state) == -1;
}
