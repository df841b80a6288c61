// The multi-account login dialog and its account list. Exported for the library's tests.
#pragma once

#include <stdint.h>

#include <atomic>
#include <vector>

#include "KrDialogExt.h"
#include "KrLoginBatch.h"
#include "KrPngButton.h"
#include "MultiLoginRules.h"
#include "XListCtrl.h"

// Messages of the dialog.
enum : UINT {
  KR_WM_MULTI_LOGIN_ANS = WM_USER + 100,  // a login answer (wParam: the answer head)
  KR_WM_MULTI_CONN_MADE = WM_USER + 101,  // a connection job made a connection (wParam ticket, lParam id)
  KR_WM_MULTI_DELETE_ROW = 33502,         // the list's "删除" (wParam: the row)
  KR_MULTI_MENU_FIRST = 33500,
  KR_MULTI_MENU_LAST = 33600,
};
enum : UINT_PTR { KR_MULTI_TIMER_LINK = 3000, KR_MULTI_TIMER_UNLOCK = 3003 };
enum { KR_MULTI_ROWS = 200 };

// The account list: rows drawn by the list with one "宋体" font, the password column, the editors'
// input rules, and a "删除" menu on the two status columns.
class LOGINBATCH_API CMySuperCtrl : public CXListCtrl {
 public:
  CMySuperCtrl();
  ~CMySuperCtrl() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  int GetEditLimit(int nItem, int nSubItem) override;
  BOOL IsEditCharAllowed(int nItem, int nSubItem, UINT nChar) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnMsgMenuRespond(UINT id);

  int m_nClickRow;    // row of the last right click, -1 when it hit none
  int m_nFontHeight;  // the cell font
  int m_nFontWidth;
  // For measuring only: a font made for every cell, as a list without its own font would.
  BOOL m_bFontPerCell;
  // Fonts this list created so far.
  int FontsCreated() const { return m_nFontsCreated; }

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  HFONT CellFont();
  HFONT m_hFont;
  int m_nFontsCreated;
};

class LOGINBATCH_API CDlg_Multi_Login : public CKR_DialogExt, public IKrRowTexts {
 public:
  explicit CDlg_Multi_Login(CWnd* pParent = nullptr);
  ~CDlg_Multi_Login() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  using CKR_DialogExt::OnSize;
  virtual void OnSize(CRect rc);

  // IKrRowTexts over the list.
  int Rows() const override;
  CString Text(int row, int col) const override;

  // Row queries (1 or 0).
  int GetItemLink(int row) const { return KrRowUsed(*this, row); }
  int GetItemFullData(int row, int forSave) const { return KrRowComplete(*this, row, forSave); }
  int IsValidData(int row) const { return KrRowValidForLogin(*this, row); }
  // Connection slots.
  int GetID(int row) const { return m_slots.GetID(row); }
  int GetType(int row) const { return m_slots.GetType(row); }
  void UpdataPtrInfo(int row, int what, int id, int kind) { m_slots.UpdataPtrInfo(row, what, id, kind); }
  void DelPtrInfo(int row) { m_slots.DelPtrInfo(row); }
  void ClrPtrInfo() { m_sections.clear(); }
  void TinyLoginInfo(const CString& text) { ::TinyLoginInfo(text, m_kind); }

  void SetItemData(int row, const CKRStockReqFun0100& rec, int kind, int connected, int loggedIn);
  void DrawGroupBox(CDC* pDC, RECT r);
  void SetCenterWindow();
  void SaveAccInfo();
  void MultiLoginReq();
  void LoginReq(int row);
  void OnSetAutoMaintian(int row);
  void CheckServerLinkStatus();
  void OnCtrlStatus(int busy);

  CMySuperCtrl& GetList() { return m_list; }
  PngButton& GetLoginButton() { return m_btnLogin; }
  const KrSiteSections& GetSections() const { return m_sections; }
  int GetFirstFileRow() const { return m_nFirstFileRow; }
  int GetSaveFlag() const { return m_nSave; }
  const KrLoginKind& GetLoginKind() const { return m_kind; }
  const CRect& GetListFrame() const { return m_rcList; }
  // Connection jobs still running in the process (tests wait for none before they end the servers).
  static int JobsRunning() { return s_jobs.load(); }
  // Requests sent by the last login pass.
  int SentCount() const { return m_nSentLast; }
  // How long the opening took, ms: preparing the rows; filling them (connections, file, default row,
  // first link states); the rest (jobs, timer, centring, tips).
  const double* OpeningMs() const { return m_openMs; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override {}
  void OnOK() override;
  void OnCancel() override;
  afx_msg LRESULT OnComboSelection(WPARAM, LPARAM);
  afx_msg LRESULT OnEditEnd(WPARAM, LPARAM);
  afx_msg LRESULT OnCheckbox(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnButtonClicked(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnMsgKRTradeLoginAns(WPARAM, LPARAM);
  afx_msg LRESULT OnConnMade(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuDel(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nId);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnBnClickedCheckAll();
  afx_msg void OnBnClickedCheckSave();
  afx_msg void OnBnClickedButtonLogin();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void OnInitINI();
  void PrepareRows();
  void OnInitUI_Data();
  void OnInitLoginList();
  void DoBtnDown();
  void SetCheckAll(BOOL checked);
  void EndDialogWork();
  // Starts a connection job for one row over a copy of the server list.
  void StartRowJob(int row, int kind);
  void StartFileJob();
  void EndConnection(int id);

  CMySuperCtrl m_list;
  PngButton m_btnLogin;
  CKR_RowSlots m_slots;
  int m_nTimerBusy;
  KrSiteSections m_sections;
  std::vector<CKRZIVeravServerInfo> m_servers;
  std::vector<KR_struLoginAccount> m_fileAccounts;
  std::vector<KR_struLoginAccount> m_shownAccounts;
  CString m_strDataFolder, m_strConfigFolder;
  CString m_strIniPath, m_strAccPath, m_strSitePath;
  KrLoginKind m_kind;
  int m_nFirstFileRow;
  int m_nCurRow;
  int m_nPendingKind;
  int m_nSave;
  CRect m_rcList;
  int m_nSentLast;
  double m_openMs[3] = {0, 0, 0};
  // Each login sent: its pack id and row byte, and the connection it went over.
  struct SentLogin {
    int64_t packId;
    unsigned char tag;
    int connId;
  };
  std::vector<SentLogin> m_sent;
  static std::atomic<int> s_jobs;
};
