// AccountServiceKit's account reader over the trade data layer: the account service plug-ins call
// KR_BindAccountServiceKit once (their application's InitInstance) before their windows bind an account.
#pragma once

#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAccountStore.h"
#include "KrPluginApp.h"

namespace krservicelayers {
// Every trade server's records, copied; the layer's list is freed at once with its own release.
inline bool ReadAccounts(std::vector<KrServiceAccountEntry>* out) {
  out->clear();
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0) {
    KR_ZIVeravFreeAccountInfo(list, count);
    return false;
  }
  for (int i = 0; list && i < count; ++i) {
    KrServiceAccountEntry e;
    e.server = list[i].nServerId;
    e.kind = list[i].nKind;
    if (list[i].pLoginRows && list[i].nLoginCount > 0)
      e.login.assign(list[i].pLoginRows, list[i].pLoginRows + static_cast<size_t>(list[i].nLoginCount) * 244);
    if (list[i].pHolderRows && list[i].nHolderCount > 0)
      e.holders.assign(list[i].pHolderRows, list[i].pHolderRows + static_cast<size_t>(list[i].nHolderCount) * 119);
    out->push_back(std::move(e));
  }
  KR_ZIVeravFreeAccountInfo(list, count);
  return true;
}
}  // namespace krservicelayers

inline void KR_BindAccountServiceKit() {
  KR_ServiceKitCalls calls;
  calls.ReadAccounts = &krservicelayers::ReadAccounts;
  calls.ServerState = &KR_ZIVeravGetServerState;
  KR_BindServiceKit(calls);
}

// The application object of an account service plug-in: binds the kit's reader on start and keeps the
// module for the plug-in's registration (m_hModule). GDI+ only for a plug-in that asks for it.
class CKR_ServicePluginApp : public CKR_PluginApp {
 public:
  explicit CKR_ServicePluginApp(BOOL bGdiplus = FALSE) : CKR_PluginApp(bGdiplus) {}
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    KR_BindAccountServiceKit();
    return TRUE;
  }
};
