// Test controls of the peer's trade servers: a log of the trade requests by function number (each row
// count, row size and the rows' bytes, passwords masked), read the way the market request log is read.
// The log starts empty with every CKR_TestPeer::Start.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrTestPeer.h"

// One logged trade request: where it came from and its rows (the bytes through KR_PeerGetTradeRequest).
struct KR_PeerTradeRequest {
  int funNo;
  int service;  // 2000000 trade, 3000000 management, 5000000 balancer
  __int64 connId;
  int rowCount;
  int rowSize;
};

extern "C" {
// Trade requests of funNo logged since the peer started (every function when funNo is 0).
PEERCORE_API int KR_PeerTradeRequestCount(int funNo);
// Waits at most ms until at least n requests of funNo have been logged. TRUE when they have.
PEERCORE_API BOOL KR_PeerWaitTradeRequests(int funNo, int n, int ms);
// Copies the index-th logged request of funNo (0: of any function): its head into out (may be null) and at
// most size bytes of its rows into rows (may be null). The number of row bytes the request carried; -1 when
// there is no such request. Login passwords are logged as "******".
PEERCORE_API int KR_PeerGetTradeRequest(int funNo, int index, KR_PeerTradeRequest* out, char* rows, int size);
// Forgets the log.
PEERCORE_API void KR_PeerResetTradeLog();
}
