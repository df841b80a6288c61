// QueryKit's calls on the trade data layer and the settings store (header-only; the library links the
// QueryKitLayers target). A window library that uses QueryKit's panes calls KR_BindQueryKitLayers once before
// it creates them.
#pragma once

#include <cstring>
#include <vector>

#include "KrAccountStore.h"
#include "KrQueryHoldLayers.h"
#include "KrQueryKit.h"
#include "SettingsVault.h"

// The place of the first trade server of a kind (10114 option, ...) in the trade data layer's server list
// (KR_ZIVeravGetServerAccoutInfo); -1 when the list holds none.
inline int KrQueryKitTradeServerIndex(const CKRZIVeravServerAccountInfo* list, int count, int kind) {
  for (int i = 0; list && i < count; ++i)
    if (list[i].nKind == kind) return i;
  return -1;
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
