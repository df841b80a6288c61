// The servers the builder's parts hold (the window, its order sender, its query views, the leg confirmation)
// and when each is looked up again: the one rule of KrServerHeld.h. A server is kept while its data layer knows
// it, a trade server also while its account is logged in; after a lost link and a new login on a new server,
// or a switch of site, the held one has ended and the layer's list is asked again. A server that is only
// reconnecting is kept (the layer brings it back under the same id). Window thread only.
#pragma once

#include "KrAccountStore.h"
#include "KrQueryKitLayers.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"

namespace krbuilder {

// The trade data layer's account list asked now (the one held freed first) and its first option trade server
// taken: the list, its count, the server's place in it and its id (-1 when none). Whether one was found.
inline bool FindOptionTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int& index, int& server) {
  return KrQueryKitReadTradeServer(list, count, KRZIVERAV_OPTION, index, server);
}

// The option trade server held (as FindOptionTradeServer leaves it), kept while it lives and its account is
// logged in; otherwise looked up again. True when a server whose account is logged in is held now that was not
// held with its login before: the caller then asks the new one what it had asked the old one.
inline bool HoldOptionTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int& index, int& server) {
  bool newlyHeld = false;
  KrQueryKitHoldTradeServer(list, count, KRZIVERAV_OPTION, index, server, &newlyHeld);
  return newlyHeld;
}

// The option and stock market servers held (-1 none). Both kept while the market data layer knows them;
// otherwise (one of them none or ended) the list is asked again, taking the last server of each kind
// (lastOfKind) or the first. True when either changed: the caller reads anew what it read from the old one
// (code lists) and asks the new one the quotes it had asked the old one.
inline bool HoldMarketServers(int& option, int& stock, bool lastOfKind) {
  if (!KrMarketServersStale(option, stock, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone)) return false;
  int foundOption = -1, foundStock = -1;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list)
    for (int i = 0; i < count; ++i) {
      if (list[i].nType == KRRADORIVU_OPTION && (lastOfKind || foundOption < 0)) foundOption = list[i].nHandle;
      if (list[i].nType == KRRADORIVU_STOCK && (lastOfKind || foundStock < 0)) foundStock = list[i].nHandle;
    }
  delete[] list;
  const bool changed = foundOption != option || foundStock != stock;
  option = foundOption;
  stock = foundStock;
  return changed;
}

}  // namespace krbuilder
