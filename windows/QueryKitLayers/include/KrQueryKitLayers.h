// QueryKit's calls on the trade data layer and the settings store (header-only; the library links the
// QueryKitLayers target). A window library that uses QueryKit's panes calls KR_BindQueryKitLayers once before
// it creates them.
#pragma once

#include <cstring>
#include <vector>

#include "KrAccountStore.h"
#include "KrQueryHoldLayers.h"
#include "KrQueryKit.h"
#include "KrServerHeld.h"
#include "SettingsVault.h"

// The place of the first trade server of a kind (10114 option, ...) in the trade data layer's server list
// (KR_ZIVeravGetServerAccoutInfo); -1 when the list holds none.
inline int KrQueryKitTradeServerIndex(const CKRZIVeravServerAccountInfo* list, int count, int kind) {
  for (int i = 0; list && i < count; ++i)
    if (list[i].nKind == kind) return i;
  return -1;
}

// The trade data layer's server list read again into list and count (the one held there freed first) and the
// first trade server of a kind in it: its place (index) and id (server), both -1 when none. Whether one was
// found, its account logged in or not. The list stays the caller's (KR_ZIVeravFreeAccountInfo).
inline bool KrQueryKitReadTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int kind, int& index,
                                      int& server) {
  KR_ZIVeravFreeAccountInfo(list, count);
  list = nullptr;
  count = 0;
  index = server = -1;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0 || !list) {
    list = nullptr;
    count = 0;
    return false;
  }
  index = KrQueryKitTradeServerIndex(list, count, kind);
  if (index < 0) return false;
  server = list[index].nServerId;
  return true;
}

// The trade server of a kind a window holds with the list it came from (as KrQueryKitReadTradeServer leaves
// them): kept while the trade data layer knows it and its account is logged in (KrHeldServerStale), else read
// again; after a lost link and a new login on a new server, or a switch of site, that finds the new one. Whether
// a server whose account is logged in is held now; newlyHeld (when given) says whether it was not held with its
// login before: the caller then asks the new one what it had asked the old one.
inline bool KrQueryKitHoldTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int kind, int& index,
                                      int& server, bool* newlyHeld = nullptr) {
  if (newlyHeld) *newlyHeld = false;
  const bool loggedIn = list && index >= 0 && index < count && list[index].nLoginCount > 0;
  if (!KrHeldServerStale(server, &KR_ZIVeravGetServerState, loggedIn)) return true;
  const int had = loggedIn ? server : -1;
  const bool held = KrQueryKitReadTradeServer(list, count, kind, index, server) && list[index].nLoginCount > 0;
  if (newlyHeld) *newlyHeld = held && server != had;
  return held;
}

inline bool KrQueryKitFindTradeServer(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts) {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  bool found = false;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == 0 && list) {
    const int at = KrQueryKitTradeServerIndex(list, count, kind);
    if (at >= 0) {
      const CKRZIVeravServerAccountInfo& a = list[at];
      found = true;
      *server = a.nServerId;
      login->clear();
      accounts->clear();
      if (a.pLoginRows && a.nLoginCount > 0) login->assign(a.pLoginRows, a.pLoginRows + krquery::kLoginBlockSize);
      if (a.pHolderRows && a.nHolderCount > 0)
        accounts->assign(a.pHolderRows, a.pHolderRows + (size_t)a.nHolderCount * krquery::kAccountRecordSize);
    }
  }
  KR_ZIVeravFreeAccountInfo(list, count);
  return found;
}

inline bool KrQueryKitFirstDefaultParam(std::vector<char>* record) {
  void* buffer = nullptr;
  int count = 0;
  bool found = false;
  if (KR_GetDefaultParam(buffer, count, 0) == 0 && buffer && count > 0) {
    static_assert(sizeof(KR_struDefaultParam) == krquery::kDefaultParamSize, "order-default record");
    const char* p = static_cast<const char*>(buffer);
    record->assign(p, p + sizeof(KR_struDefaultParam));
    found = true;
  }
  delete[] static_cast<KR_struDefaultParam*>(buffer);
  return found;
}

inline void KR_BindQueryKitLayers() {
  const KR_QueryKitCalls calls = {&KrQueryKitFindTradeServer, &KrQueryKitFirstDefaultParam, &KR_ZIVeravGetServerState};
  KR_BindQueryKit(calls);
  KR_BindQueryHoldLayers();
}
