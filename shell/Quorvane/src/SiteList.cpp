// The site pages' list and page windows.
#include "KrSiteList.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

namespace {
// Counts the calls of KrConnectedServers; ServerListFetches reports it.
std::atomic<int> g_fetches{0};
}

// Returned by reference, so a change of kind applies to the lists from their next fetch on.
KR_SiteListKinds& KrSiteListKinds() {
  static KR_SiteListKinds kinds = {10111, 10213};
  return kinds;
}

const char* KrSpeedGradeText(int grade) {
  switch (grade) {
    case -1:
      return "连接失败";
    case 0:
      return "超时";
    case 1:
      return "良好";
    case 2:
      return "一般";
    case 3:
      return "差";
    default:
      return "";
  }
}

const char* KrLinkStateText(int state) {
  if (state == 0 || state == 5) return "未连接";
  if (state == 1) return "已连接";
  return "";
}

std::vector<KrLinkedServer> KrConnectedServers(BOOL bTrade, int kind) {
  // The first server of the kind decides: its linked entry when it is connected, else no mark at all.
  std::vector<KrLinkedServer> out;
  ++g_fetches;
  if (bTrade) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) == 0 && list != nullptr) {
      for (int i = 0; i < count; ++i) {
        if (list[i].nKind != kind) continue;
        CKRZIVeravServerInfo e;
        // A server whose linked address cannot be read gets no entry.
        if (KR_ZIVeravGetLinkServer(list[i].nServerId, e) != 0) continue;
        int state = 0;
        KrLinkedServer s;
        memcpy(s.szAddress, e.szAddress, 20);
        s.nPort = e.nPort;
        s.bConnected = KR_ZIVeravGetServerState(list[i].nServerId, state) == 1;
        out.push_back(s);
      }
    }
    KR_ZIVeravFreeAccountInfo(list, count);
  } else {
    CKRRADorivuServerAccountInfo* list = nullptr;
    int count = 0;
    if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list != nullptr) {
      for (int i = 0; i < count; ++i) {
        if (list[i].nType != kind || list[i].nHandle <= 0) continue;
        CKRRADorivuServerInfo e;
        if (KR_RADorivuGetLinkServer(list[i].nHandle, e) != 0) continue;
        int state = 0;
        KrLinkedServer s;
        memcpy(s.szAddress, e.szAddress, 20);
        s.nPort = e.nPort;
        s.bConnected = KR_RADorivuGetServerState(list[i].nHandle, state) == 1;
        out.push_back(s);
      }
    }
    delete[] list;
  }
  return out;
}

// entry72 starts with the 20 address bytes, followed by the port as a 4-byte int at offset 20. All
// 20 bytes are compared, so bytes behind the end of the address text count too.
BOOL KrIsConnectedEntry(const std::vector<KrLinkedServer>& servers, const char* entry72) {
  int port = 0;
  memcpy(&port, entry72 + 20, 4);
  for (const KrLinkedServer& s : servers)
    if (memcmp(s.szAddress, entry72, 20) == 0 && port == s.nPort)
      return s.bConnected;  // the first match decides; a server not connected shows no mark
  return FALSE;
}

IMPLEMENT_DYNCREATE(CKR_ListTypeEx, CKR_Com_ListCtrl)
BEGIN_MESSAGE_MAP(CKR_ListTypeEx, CKR_Com_ListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_COMMAND_RANGE(KR_LIST_CMD_FIRST, KR_LIST_CMD_LAST, OnPopupCommand)
END_MESSAGE_MAP()

int CKR_ListTypeEx::ServerListFetches() {
  return g_fetches.load();
}

void CKR_ListTypeEx::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  // A paint pass starts: the server list is fetched again at its first connected-mark cell.
  if (reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR)->nmcd.dwDrawStage == CDDS_PREPAINT) m_bPassValid = FALSE;
  CKR_Com_ListCtrl::OnNMCustomdraw(pNMHDR, pResult);
}

// Passes the command on together with this list, so the receiver knows which list it came from.
void CKR_ListTypeEx::OnPopupCommand(UINT nId) {
  KrRouteListCommand(this, nId);
}

// pText serves both ways: on entry it starts with the cell's raw 4-byte value, on return it holds
// the text to show. A speed grade of 1 becomes 良好; a format not handled here keeps its text.
int CKR_ListTypeEx::OnUpDataVirtualItemParam(int nRow, int, int, KRLISTCTRL_HEAD* pHead, char*& pText, unsigned long&,
                                             unsigned long&) {
  if (nRow < 0) return -1;
  if (pHead == nullptr || pText == nullptr) return 0;
  int value = 0;
  // Has to be read before strcpy overwrites the same bytes; memcpy makes no demand on the
  // alignment of pText.
  memcpy(&value, pText, 4);
  switch (pHead->nFormat) {
    case KR_CELL_SPEED_GRADE:
      strcpy(pText, KrSpeedGradeText(value));
      break;
    case KR_CELL_LINK_STATE:
      strcpy(pText, KrLinkStateText(value));
      break;
    case KR_CELL_CONNECTED: {
      char* records = nullptr;
      int count = 0;
      GetListDataPiont(records, count);
      BOOL mark = FALSE;
      if (records != nullptr && nRow < count) {
        // The servers are fetched once per paint pass and shared by its rows: 40 rows with a mark
        // column cost one fetch, not 40.
        if (!m_bPassValid) {
          const KR_SiteListKinds& k = KrSiteListKinds();
          m_pass = KrConnectedServers(m_bTradeList, m_bTradeList ? k.nTradeKind : k.nMarketKind);
          m_bPassValid = TRUE;
        }
        // Records are 252 bytes apart, so row 3 starts at byte 756; the row is widened to size_t
        // before multiplying.
        mark = KrIsConnectedEntry(m_pass, records + static_cast<size_t>(nRow) * 252);
      }
      strcpy(pText, mark ? "√" : "");
      break;
    }
    default:
      break;
  }
  return 0;
}

IMPLEMENT_DYNCREATE(CKR_Trade_Wnd, CWnd)
BEGIN_MESSAGE_MAP(CKR_Trade_Wnd, CWnd)
END_MESSAGE_MAP()
IMPLEMENT_DYNCREATE(CKR_Market_Wnd, CWnd)
BEGIN_MESSAGE_MAP(CKR_Market_Wnd, CWnd)
END_MESSAGE_MAP()
