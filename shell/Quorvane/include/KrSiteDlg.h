// The add and edit site dialog: one server site's name, address and port, checked and handed back to
// the site settings dialog through module-wide results.
#pragma once

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrShellRecords.h"
#include "KrShellWidgets.h"

enum : UINT { KR_IDD_SETSITE = 115, KR_IDC_SITE_NAME = 1033, KR_IDC_SITE_ADDRESS = 1034, KR_IDC_SITE_PORT = 1035 };

// What the dialog hands to the site settings dialog after it ended with OK.
struct KR_SetSiteResult {
  CString strAddress;
  CString strSiteName;
  int nPort;
};
KR_SetSiteResult& KrSetSiteResult();

// The check of the inputs: 0 good (address text formatted), else 1 with the message. Ports above 65535 are
// refused.
int KrCheckSiteInput(const CString& name, BYTE b0, BYTE b1, BYTE b2, BYTE b3, const CString& port, CString& address,
                     CString& message);

class KR_SetSite_Dlg : public CKR_DialogExt {
 public:
  KR_SetSite_Dlg();
  int m_nEdit;      // 0 add, 1 edit
  int m_nPageKind;  // 0 option market, 1 stock market, 2 trade
  KR_struSiteRecord m_record;
  CString m_strSiteName;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

  CIPAddressCtrl m_address;
  CNumEdit m_port;
};

// ---- the site settings dialog

#include <vector>

#include "KrLoginLinks.h"
#include "KrSiteList.h"

enum : UINT {
  KR_IDD_SITES = 114,
  KR_IDC_SITES_SPEED = 1032,
  KR_IDC_SITES_CONNECT = 1024,
  KR_IDC_SITES_ADD = 1015,
  KR_IDC_SITES_EDIT = 1026,
  KR_IDC_SITES_DELETE = 1016,
  KR_WM_SITE_SPEED_ANSWER = WM_USER + 20,
  KR_WM_SITE_CONNECTED = WM_USER + 21,  // a connection job is done: wParam its ticket, lParam the server made
};
// The pages of the dialog, also the indexes of its lists.
enum : int { KR_SITE_PAGE_OPTION = 0, KR_SITE_PAGE_STOCK = 1, KR_SITE_PAGE_TRADE = 2, KR_SITE_PAGES = 3 };

// The row a list's save makes its section's server when no server of the list's kind runs: the C
// runtime's first value after a seed of 0, modulo the row count (-1 for no rows). The process-wide
// generator is neither asked nor reseeded.
int KrSiteSaveRow(int nRows);
// A list row from a site entry: address, port, site name and second text (19 characters each), grade -2.
KR_struSiteRecord KrSiteRowFromEntry(const KR_struSiteEntry& e, int nKind);
// The caption of the trade page for an account kind.
const char* KrTradePageCaption(int nKind);

// "站点设置": the trade sites of the login's account kind, the option and stock market sites, each on a
// page of a tab strip with its list. The user speed-tests, connects, adds, edits and deletes sites; "确定"
// writes each list's chosen site into UserConfig.ini and the others into the site files; a file it cannot
// write is named to the user in a "提示" box (the old file stays as it was). Connections change at once
// (through the data layers, on a job of their own: the dialog's thread never waits for a connect), the files
// only on "确定".
class KR_Site_Dlg : public CKR_DialogExt {
 public:
  // Null links: the real data layers.
  explicit KR_Site_Dlg(CKR_LoginLinks* links = nullptr, CWnd* pParent = nullptr);
  ~KR_Site_Dlg() override;

  void SetTradeSites(int nCount, const KR_struSiteEntry* pEntries);
  void SetOptionMarketSites(int nCount, const KR_struSiteEntry* pEntries);
  void SetStockMarketSites(int nCount, const KR_struSiteEntry* pEntries);
  void SetAccountKind(int nKind) { m_nAccountKind = nKind; }

  // State, for the opener and the tests.
  BOOL HasPage(int nPage) const { return m_bPage[nPage]; }
  int ShownPage() const { return m_nShownPage; }
  int MarketKind() const { return m_nMarketKind; }
  int ConnectedRow(int nPage) const { return m_nConnected[nPage]; }
  int Outstanding(int nPage) const { return m_nOutstanding[nPage]; }
  // TRUE while a connection of the connect button or the edit is being made.
  BOOL Connecting() const { return m_bConnecting; }
  // Connection and speed-test jobs of every site dialog still at work (those of "确定" included).
  static int ConnectJobsRunning();
  CKR_ListTypeEx& List(int nPage) { return m_lists[nPage]; }
  CCoolTabCtrl& Tabs() { return m_tabs; }
  std::vector<KR_struSiteRecord> Rows(int nPage);
  // The server kind of a page: 10213, 10211 or the account kind.
  int PageKind(int nPage) const;

  void FillLists();
  void RefreshConnectedRow(int nPage);
  void SaveSites(int nPage);

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnTabClicked(WPARAM, LPARAM);
  afx_msg LRESULT OnSpeedAns(WPARAM, LPARAM);
  afx_msg LRESULT OnConnected(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nId);
  afx_msg void OnSpeedTest();
  afx_msg void OnConnect();
  afx_msg void OnAddSite();
  afx_msg void OnEditSite();
  afx_msg void OnDeleteSite();
  DECLARE_MESSAGE_MAP()

 private:
  void SetRows(int nPage, const std::vector<KR_struSiteRecord>& rows);
  int SelectedRow(int nPage);
  void ShowPage(int nPage);
  // Connects the page's row on a job; the dialog shows the connection under way until it is done.
  void ConnectRow(int nPage, int nRow);
  void ShowConnecting(BOOL connecting);
  int FirstServerOfKind(int nPage, BOOL bConnectedOnly, int* pState);
  void ApplySpeedRows(int nPage, const char* rows, int count);
  void WriteSection(int nPage, const KR_struSiteRecord* pRow);
  // Notes a file that "确定" could not write (each once).
  void NoteUnsaved(const CString& path);

  CKR_LoginLinks* m_links;
  std::vector<KR_struSiteEntry> m_entries[KR_SITE_PAGES];
  BOOL m_bPage[KR_SITE_PAGES];
  int m_nShownPage;
  int m_nMarketKind;
  int m_nAccountKind;
  int m_nConnected[KR_SITE_PAGES];
  int m_nOutstanding[KR_SITE_PAGES];  // speed answers still missing of the page's last test
  int m_nLastMarketTest;              // the market page tested last
  BOOL m_bFirstOptionTest;
  BOOL m_bListsMade;
  CString m_strConfigPath, m_strIniPath, m_strMarketSitePath;
  std::vector<KR_struSiteRecord> m_savedMarket;  // market rows collected by the saves under way
  std::vector<CString> m_unsaved;                // files the saves under way could not write
  CCoolTabCtrl m_tabs;
  CWnd* m_pPages[KR_SITE_PAGES];
  KRLISTCTRL_HEAD m_heads[5];  // the lists keep a pointer to their column heads
  CKR_ListTypeEx m_lists[KR_SITE_PAGES];
  unsigned m_nConnectTicket;  // the connection job the dialog waits for
  int m_nConnectPage = 0;     // the page of the last connection job
  int m_nLinkWatchTicks = 0;  // ticks the lists have waited for that job's server to link
  BOOL m_bConnecting;
};
