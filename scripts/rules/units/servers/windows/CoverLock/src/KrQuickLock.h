// A small pane of the cover lock's library: it asks its queries of the option account's server, never keeping it.
#pragma once
#include "KrCoverLock.h"

class CKrQuickLockPane : public CDialogEx {
 public:
  CKrQuickLockPane() : m_account(krservice::kOptionTradeType) {}
  void Ask();

 protected:
  CKR_ServiceAccount m_account;  // the option account
  bool m_bAsked = false;  // the queries went out once
};
