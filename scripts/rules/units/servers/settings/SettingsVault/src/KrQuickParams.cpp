// A small settings page that checks its codes against the market servers' lists: the servers it found are kept
// while the market data layer knows them.
#include <windows.h>

#include "KrQuoteStore.h"
#include "KrServerHeld.h"

class CKrQuickParamPage {
 public:
  int CheckCodes();

 private:
  int m_optionServer = -1, m_stockServer = -1;
  bool m_serversAsked = false;
};

int CKrQuickParamPage::CheckCodes() {
  if (!m_serversAsked || KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState)) {
    m_serversAsked = true;
    m_optionServer = m_stockServer = -1;
    CKRRADorivuServerAccountInfo* servers = nullptr;
    int count = 0;
    if (KR_RADorivuGetServerAccoutInfo(servers, count, 0) == 0 && servers) {
      for (int i = 0; i < count; ++i) {
        if (servers[i].nType == 10213 && m_optionServer < 0) m_optionServer = servers[i].nHandle;
        if (servers[i].nType == 10211 && m_stockServer < 0) m_stockServer = servers[i].nHandle;
      }
    }
    delete[] servers;
  }
  return m_optionServer;
}
