// The program's login dialog: the skinned modal dialog that keeps a trade server and the market servers
// connected in the background, logs the trading account in through the trade pipe, remembers accounts in
// Account.data and ends with 1 (good login) or 2 (cancel).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "KrLoginLinks.h"
#include "KrLoginRules.h"
#include "KrSkinWidgets.h"

// Messages of the dialog.
enum : UINT {
  KR_WM_LOGIN_TRADE_MENU = WM_USER + 11,
  KR_WM_LOGIN_KIND_MENU = WM_USER + 12,
  KR_WM_LOGIN_ANSWER = WM_USER + 14,
  KR_WM_LOGIN_SWITCH_KIND = WM_USER + 15,
  KR_WM_SPEED_ANSWER = WM_USER + 20,
  KR_WM_TRADE_NOTICE = WM_USER + 801,
};
// Window timers of the dialog.
enum : UINT_PTR { KR_LOGIN_LINK_TIMER = 3000, KR_LOGIN_TIMEOUT_TIMER = 3001 };
enum { KR_LOGIN_TIMEOUT_MS = 20000, KR_LOGIN_LINK_MS = 500 };
// Dialog template and the region bitmap.
enum : UINT { KR_IDD_LOGIN = 105, KR_IDB_LOGIN_REGION = 209, KR_IDC_VERIFY_PICTURE = 1025 };

class CDlg_Login : public CLoginDlgBase {
 public:
  // Null links or timers: the real libraries and the dialog's own window timers.
  explicit CDlg_Login(CKR_LoginLinks* links = nullptr, CKR_TimerSource* timers = nullptr);
  ~CDlg_Login() override;

  // Set before the dialog is shown when the market-only frame opens it.
  void SetMarketFrame(BYTE b) { m_bMarketFrame = b; }
  int GetExitFlag() const { return m_nExitFlag; }

  // State for the frame and for tests.
  int ServerId() const { return m_shared->serverId.load(); }
  int LinkState() const { return m_nLinkState; }
  BOOL IsReady() const { return m_bReady; }
  int TradeKind() const { return m_nTradeKind; }
  CString StatusText() const;
  CString ControlText(UINT nId) const;
  BOOL IsLoginPending() const { return m_bPending; }
  int LocalVersion() const { return m_version.nNewestVersion; }
  BOOL VersionRequestSent() const { return m_bVersionSent; }
  int VersionAnswers() const { return m_nVersionAnswers; }
  const std::vector<KrSiteList>& SiteLists() const { return m_siteLists; }
  const std::vector<CKRZIVeravServerInfo>& TradeTable() const { return m_tradeTable; }
  const std::vector<CKRRADorivuServerInfo>& MarketTable(int i) const { return m_marketTables[i]; }
  const CString& VerifyCodeKept() const { return m_strCode; }
  CString LinkImage() const { return m_strLinkImage; }
  BOOL IsWideForm() const { return m_bWideForm; }
  // Creation threads of every login dialog still running (tests wait for 0).
  static int CreationThreadsRunning();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void InitUI(const CRect& rcClient) override;
  void OnSizeUI(const CRect&) override {}
  LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCloseButton() override;
  void OnTimerEx(UINT nTimerId) override;

  // The steps, public for the tests that drive them one by one.
  int CheckInput();
  void SendLoginReq();
  int SendVersionReq();
  void LockInputs(BOOL bLock);
  void SelectTradeKind(int kind);
  void RenderVerifyCode();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR nId);
  afx_msg LRESULT OnAccountListClosed(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuClosed(WPARAM, LPARAM);
  afx_msg LRESULT OnTradeTypeMenu(WPARAM, LPARAM);
  afx_msg LRESULT OnAccountKindMenu(WPARAM, LPARAM);
  afx_msg LRESULT OnAccountListNotify(WPARAM, LPARAM);
  afx_msg LRESULT OnLoginAns(WPARAM, LPARAM);
  afx_msg LRESULT OnSwitchTradeKind(WPARAM, LPARAM);
  afx_msg LRESULT OnSpeedAns(WPARAM, LPARAM);
  afx_msg LRESULT OnAnsNotice(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // What the creation threads share with the dialog; it outlives the dialog while a thread runs.
  struct Shared {
    std::atomic<int> serverId{0};
    std::mutex createLock;  // one creation at a time: the old server ends before the next is made
    CKR_LoginLinks* links = nullptr;
  };

  void ReadVersionIni();
  void SetWindowRegionFromBitmap();
  void LoadAccountList();
  void BuildSiteLists();
  void CreateInputEdits();
  void CenterTopMost();
  void SaveAccountFile();
  void SetAutoMaintain();
  void ApplyAccount(const KR_struLoginAccount& rec);
  void SetTradeKind(int kind);
  void SwitchTradeKind(int kind);
  int SpeedTestTrade();
  int SpeedTestMarket();
  void StartTradeCreation();
  void StartMarketCreation();
  void RefreshTradeServerId();
  void ShowLinkState();
  void SetStatus(const CString& text);
  void SetLinkImage(LPCSTR name);
  void ToggleTradeMenu();
  void ToggleKindMenu();
  void ToggleAccountList();
  void CloseAccountList();
  void OnEnterKey(HWND hTarget);
  void OnTabKey(HWND hTarget);
  std::vector<UINT> FieldOrder() const;
  int FieldOf(HWND h) const;
  void FocusField(UINT nId);
  void StopLoginWait();
  void WipeSecrets();
  CEditEx* Edit(UINT nId) const { return static_cast<CEditEx*>(GetControl(nId)); }
  CString ThemeFile(LPCSTR name) const;
  void ShowSiteDialog();
  void ReadSiteFiles(std::vector<KR_struSiteRecord>& market, std::vector<KR_struSiteRecord>& trade) const;
  void ReloadServerConfig();

  CKR_LoginLinks* m_links;
  CKR_TimerSource* m_timers;
  std::shared_ptr<Shared> m_shared;

  CString m_strConfigPath, m_strIniPath, m_strAccountPath, m_strMarketSitePath, m_strThemePath;
  int m_nSetSite;
  BOOL m_bOnlyLogin, m_bCancelExit, m_bVerifyCode, m_bSecurity;
  BYTE m_bMarketFrame;
  BOOL m_bWideForm;
  int m_nExitFlag;
  int m_nSaveAccount;
  char m_cAccType;
  int m_nAccTypeCode;
  CString m_strAccKind;
  int m_nTradeKind;
  BOOL m_bKindChosen;
  CString m_strAccount, m_strBranch;
  std::vector<KR_struLoginAccount> m_accounts;
  CLoginList* m_pAccountList;
  BOOL m_bListOpen;
  BOOL m_bSiteMenuOpen, m_bKindMenuOpen;
  CString m_strTradeType;
  int m_nTick;
  BOOL m_bTimerBusy;

  // Sites and servers.
  std::vector<KrSiteList> m_siteLists;
  std::vector<KR_struSiteEntry> m_marketEntries[KR_MARKET_SECTIONS];
  std::vector<CKRZIVeravServerInfo> m_tradeTable;
  std::vector<CKRRADorivuServerInfo> m_marketTables[KR_MARKET_SECTIONS];
  int m_nPrevServerId;
  int m_nLinkState;
  BOOL m_bReady;
  BOOL m_bTradeSpeedDone, m_bMarketSpeedDone;
  CString m_strLinkImage;

  // Request.
  CKRStockReqFun0100 m_loginRec;
  CKRServiceAnsFun9997 m_version;
  BOOL m_bVersionSent;
  int m_nVersionAnswers;  // upgrade rows read
  UINT m_nWaitTimer;      // the waiting animation's CTimerEx id, 0: none
  BOOL m_bPending;

  // Verification code.
  CStatic m_picture;
  CString m_strCode;
};
