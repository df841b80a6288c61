// The library-wide state of AccountStore (private to the library).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <map>
#include <vector>

#include "AccountStoreCore.h"
#include "ToolBox.h"

struct KR_AccountState {
  KR_AccountState();
  CRITICAL_SECTION csRegistry;                // registry, counter, per-kind server lists
  std::map<int, KR_ServeRef> servers;         // ascending id
  int counter = 0;
  std::vector<int> kindServers[4];            // 10111, 10112, 10113, 10114: ids in creation order
  CRITICAL_SECTION csAuto;                    // the kinds' auto-maintained function lists
  std::vector<int> autoFuns[4];
  volatile int selfCalcStock = 0;             // KRSELFCALC_* of UserConfig.ini
  volatile int selfCalcOption = 0;
  volatile int selfCalcFuture = 0;
};

KR_AccountState& KR_Account();
// The index of a kind in the per-kind lists (10111, 10112, 10113, 10114), or -1.
int KR_KindIndex(int kind);

// The trade layer's local row sizes of a function number (the answer road's table).
struct KR_AnsRowSizes;
KR_AnsRowSizes KR_TradeAnsRowSizes(int funNo);

// Starts the answer dispatch threads once (the first server creation does).
void KR_StartTradeAnsDispatch();
// Stops every registered server's worker (library exit).
void KR_StopAllServers(int timeoutMs);
// How long a refused connect waits before the next attempt.
int KR_ConnectRetryDelay();
