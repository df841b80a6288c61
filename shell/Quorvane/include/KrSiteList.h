// The list of one page of the site settings dialog: 252-byte site records with the speed grade, the link
// state and the mark of the connected site formatted by the list itself, and the shell's record-list popup
// commands (32500 copies the list, any other of 32500..32600 goes to the parent). The page windows of the
// dialog's tab strip.
#pragma once

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrQuoteStore.h"
#include "KrShellWidgets.h"
#include "KrWidgetKit.h"

enum : int { KR_CELL_SPEED_GRADE = 31218, KR_CELL_LINK_STATE = 31219, KR_CELL_CONNECTED = 31220 };

// The kinds the lists compare servers with; the site dialog keeps them current.
struct KR_SiteListKinds {
  int nTradeKind;
  int nMarketKind;
};
KR_SiteListKinds& KrSiteListKinds();

// Texts of the grade and the link state cells.
const char* KrSpeedGradeText(int grade);
const char* KrLinkStateText(int state);

// The connected servers' entries of a kind, from one fetch of the layer's server list.
struct KrLinkedServer {
  char szAddress[20];
  int nPort;        // the port it links to, connected or not
  BOOL bConnected;  // its link state is 1
};
std::vector<KrLinkedServer> KrConnectedServers(BOOL bTrade, int kind);
// "√" when the 72-byte entry's address and port are those of the first linked server of the list that has
// them, and that server is connected (a server not connected shows no mark on its entry).
BOOL KrIsConnectedEntry(const std::vector<KrLinkedServer>& servers, const char* entry72);

class CKR_ListTypeEx : public CKR_Com_ListCtrl {
  DECLARE_DYNCREATE(CKR_ListTypeEx)

 public:
  CKR_ListTypeEx() : m_bTradeList(0), m_bPassValid(FALSE) {}
  int m_bTradeList;
  int OnUpDataVirtualItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                               unsigned long& crText, unsigned long& crBack) override;
  // The record list asks this hook for its cells; it answers as the owner-text hook above.
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override {
    return OnUpDataVirtualItemParam(nRow, nColumn, bFocused, pHead, pText, crText, crBack);
  }
  BOOL CopyToClipboard() { return KrCopyListToClipboard(this); }
  // Server lists fetched so far (one per paint pass).
  static int ServerListFetches();

 protected:
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPopupCommand(UINT nId);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<KrLinkedServer> m_pass;  // the connected servers of the paint pass under way
  BOOL m_bPassValid;
};

class CKR_Trade_Wnd : public CWnd {
  DECLARE_DYNCREATE(CKR_Trade_Wnd)
  DECLARE_MESSAGE_MAP()
};
class CKR_Market_Wnd : public CWnd {
  DECLARE_DYNCREATE(CKR_Market_Wnd)
  DECLARE_MESSAGE_MAP()
};
