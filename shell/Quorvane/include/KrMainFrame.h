// The main frame: the skinned bar across the top of the screen that opens the plug-in windows through
// the window hub, keeps their layout, serves the tool menus and commands, watches the servers and ends
// through the exit sequence. Its dialogs (exit, confirmation) and the start-up routine of the program.
#pragma once

#include <string>
#include <vector>

#include "KrDialogExt.h"
#include "KrShellFiles.h"
#include "KrShellWidgets.h"
#include "KrSkinHosts.h"
#include "KrSkinWidgets.h"
#include "KrWidgetKit.h"
#include "KrWindowHub.h"

class CDlg_Login;

enum : UINT {
  KR_IDD_MAINFRAME = 102,
  KR_IDD_EXIT = 110,
  KR_IDD_CONFIRM = 111,
  KR_IDD_MARKETFRAME = 213,
  KR_IDD_LINK = 107,
  KR_IDD_VERSION = 112,
  KR_IDD_QUICKWND = 108,
  KR_IDD_CORNERTIP = 109,
  KR_IDC_CORNERTIP_TEXT = 1012,
  KR_IDB_LINKPICTURE = 210,
  KR_IDI_PROGRAM = 128,
  KR_MAIN_STATUS_TIMER = 3002,
  KR_MAIN_STATUS_MS = 5000,
  WM_KRSKINPICTURE = WM_USER + 2,
  WM_KR_QUICKWNDCHANGED = WM_USER + 3,
  WM_KR_EXITCONFIRM = WM_USER + 4,
  WM_KR_RISKTIP = WM_USER + 262,
  WM_KR_EXITREQUEST = WM_USER + 900,
};

// Bar controls.
enum : UINT {
  KR_BAR_TOOL = 2001,
  KR_BAR_MARKET = 2003,
  KR_BAR_TRADE = 2004,
  KR_BAR_QUERY = 2005,
  KR_BAR_HELP = 2006,
  KR_LIGHT_TRADE_GOOD = 2063,
  KR_LIGHT_TRADE_SOME = 2064,
  KR_LIGHT_TRADE_NONE = 2065,
  KR_LIGHT_MARKET_GOOD = 2066,
  KR_LIGHT_MARKET_SOME = 2067,
  KR_LIGHT_MARKET_NONE = 2068,
};

// Fixed commands of the frame.
enum : int {
  KR_CMD_QUICKWND = 21001,
  KR_CMD_SAVELAYOUT = 21002,
  KR_CMD_DEFAULTLAYOUT = 21003,
  KR_CMD_EXIT = 21004,
  KR_CMD_MULTILOGIN = 21005,
  KR_CMD_SAVETEMPLATE = 21006,
  KR_CMD_OPENTEMPLATE = 21007,
  KR_CMD_THEME0 = 21008,
  KR_CMD_THEME1 = 21009,
  KR_CMD_HELPFILE = 26001,
  KR_CMD_CONTACT = 26002,
  KR_CMD_ABOUT = 26003,
  KR_CMD_UPDATE = 26004,
};

// The risk degree's text: wParam hundredths of a percent, lParam the threshold.
CString KrRiskTipText(int nDegree, int nThreshold);
// The quick button of a window, 2021..2032; -1 for a window that cannot be a quick window.
int KrQuickButtonOfWnd(int nWndId);
// Whether a skin file chosen by hand may be loaded: bmp, jpg, jpeg or png in any letter case.
BOOL KrIsSkinFile(LPCSTR path);

// The corner tip: red text on light grey at the lower right corner of the work area. Closing hides it;
// Esc and Enter do nothing.
class CKR_Tip_Dlg : public CKR_DialogExt {
 public:
  // Created modeless, the tip deletes itself with its window; it then clears *ppHolder when that still
  // names it.
  explicit CKR_Tip_Dlg(CWnd* pParent, CKR_Tip_Dlg** ppHolder = nullptr);
  // Shows the text; a hidden tip is placed at the corner and shown first.
  void SetTipText(const CString& text);
  CString TipText() const;
  int IsShown() const { return m_nShown; }
  void MarkHidden() { m_nShown = 0; }
  void KeepOnTop();
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnClose();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  CStaticEx m_text;
  COLORREF m_crBack;
  int m_nShown;
  CKR_Tip_Dlg** m_ppHolder;
};

// "设置快捷窗口": up to six registered windows with a quick button, in their order. OK writes the quick-window
// file and tells the frame (WM_USER+3, sent). The creation, the two lists and the list-selection handler
// serve the column choosers of other windows as they are.
class CKR_FastKey_Dlg : public CKR_DialogExt {
 public:
  enum { kMaxQuick = 6, kListWidth = 140 };
  CKR_FastKey_Dlg();
  ~CKR_FastKey_Dlg() override;
  void SetFiles(LPCSTR quickPath, LPCSTR defaultPath, HWND hFrame);
  BOOL OnInitDialog() override;
  int CreateLists();
  // State, for tests.
  std::vector<KR_struQuickWnd> QuickList();
  int CandidateCount() const { return static_cast<int>(m_candidates.size()); }
  const KR_struRegitWnd& Candidate(int i) const { return m_candidates[static_cast<size_t>(i)]; }
  CKR_Com_ListCtrl& LeftList() { return m_left; }
  CKR_Com_ListCtrl& RightList() { return m_right; }
  CString Message() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void SaveQuickWnds();
  afx_msg LRESULT OnListSelect(WPARAM, LPARAM);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  void InitListHeads();
  void LayoutLists();
  void LoadLists();
  void ShowQuick();
  void TakeRightRows();
  void AddQuickWnd(int i);
  void RemoveQuickWnd(int i);
  void MoveQuickWnd(int i, BOOL bUp);
  void SetMessage(LPCSTR text);

  std::vector<KR_struRegitWnd> m_candidates;
  KR_struQuickWnd m_quick[kMaxQuick];
  int m_nQuick;
  CString m_strQuickPath, m_strDefaultPath;
  HWND m_hFrame;
  KRLISTCTRL_HEAD m_leftHead, m_rightHead;
  CKR_Com_ListCtrl m_left, m_right;
  CKR_Com_Label m_label;
  CFont m_buttonFont;
};

// The link state texts of the watchdog and the slot texts of the lights.
CString KrConnStateText(int code);
CString KrWatchdogStateText(int state);
// The watchdog's label of a server kind (trade 10111-10114, market 10211-10213); empty for others.
CString KrWatchdogLabel(int kind);
// 1 when every market and trade server the data layers list reports state 1.
int KrAllServersGood();

// Market sites whose server could not be made at the login (the market layer ends a server whose first
// connect fails): kept for the process, and made again by the main frame's status pass, so a market port
// that opens after the login still brings market data without a restart.
struct CKRRADorivuServerInfo;
void KrKeepMissingMarketSite(int kind, const CKRRADorivuServerInfo* list, int count);
// Makes the server of each kept site whose kind has no server now; a site whose server was made (or whose
// kind has a server again) is forgotten. The number still kept. It waits for each connect (seconds for a
// site that does not answer): the frame's status pass runs it through KrStartMissingMarketRetry.
int KrRetryMissingMarketSites();
// Has KrRetryMissingMarketSites run on the retry thread (made once, when the first site is kept) when sites
// are kept and no earlier pass still runs; 1 when it asked for one. The passes running (0 or 1) and the passes finished in the process, for the tests.
int KrStartMissingMarketRetry();
int KrMarketRetryRunning();
int KrMarketRetryPasses();
// Forgets every kept site (a test's end).
void KrForgetMissingMarketSites();

// The confirmation box: message and caption, each set only when the new text is not empty. With the
// caption "提示" it shows a single "是" button in the place of "否".
class CKR_Confirm_Dlg : public CKR_DialogExt {
 public:
  CKR_Confirm_Dlg();
  void SetMessage(LPCSTR s) {
    if (s != nullptr && *s) m_strMessage = s;
  }
  void SetCaption(LPCSTR s) {
    if (s != nullptr && *s) m_strCaption = s;
  }
  const CString& Message() const { return m_strMessage; }
  const CString& Caption() const { return m_strCaption; }
  BOOL OnInitDialog() override;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  CString m_strMessage, m_strCaption;
};

// The exit dialog: OK posts WM_KR_EXITCONFIRM to the notify window (wParam 0 save the layout first,
// 1 do not), Cancel posts nothing.
class CKR_Exit_Dlg : public CKR_DialogExt {
 public:
  CKR_Exit_Dlg();
  void SetNotifyWnd(HWND h) { m_hNotify = h; }
  BOOL OnInitDialog() override;
  int m_nSaveLayout;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  CKR_Com_Label m_label;
  HWND m_hNotify;
};

// A logo drawn from the first frame of a PNG state strip on an owner-drawn button.
class CKR_LogoButton : public CButton {
 public:
  CKR_LogoButton() : m_pImage(nullptr) {}
  ~CKR_LogoButton() override;
  BOOL LoadFile(LPCSTR path);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 private:
  Gdiplus::Image* m_pImage;
};

// "%d.%d." of the file's version resource (its two most significant parts); empty without one.
CString KrFileVersionText(LPCSTR path);
// "版本：行情 <file><market>    交易 <file><trade>".
CString KrVersionLine(const CString& fileVersion, const CString& marketVer, const CString& tradeVer);

// The about box: the product, a notice line and the version line.
class CKR_Version_Dlg : public CKR_DialogExt {
 public:
  CKR_Version_Dlg();
  void SetVersionTexts(const CString& trade, const CString& market) { m_strTrade = trade, m_strMarket = market; }
  CString BuildVersionText() const;
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  CKR_Com_Label m_version;
  CKR_LogoButton m_logo;
  CFont m_font;
  CString m_strTrade, m_strMarket;
};

// The contact dialog: the company's name, postcode, telephone, fax and address, and a picture.
class CKR_Link_Dlg : public CKR_DialogExt {
 public:
  CKR_Link_Dlg();
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  CKR_Com_Label m_values[4];
  CKR_LogoButton m_logo;
  CFont m_nameFont, m_captionFont;
};

// The main frame after a good login.
class CQuorvaneDlg : public CFrameDlgBase {
 public:
  explicit CQuorvaneDlg(int nFrameWidth);
  ~CQuorvaneDlg() override;

  BOOL OnInitDialog() override;
  void InitUI(const CRect& rcClient) override;
  void OnSizeUI(const CRect&) override {}
  LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;

  // Layout.
  void LayoutToolbar();
  void ReadUserConfig();
  void LoadWindowTables();
  void RestoreSavedWindows();
  virtual CRect GetWndRect(int nWndId, __int64 nInstance) const;
  // Writes the open windows' places to path (empty: the layout file). FALSE when the file could not be
  // written: the old file stays whole and the trader is told in a "提示" box.
  BOOL SaveLayout(LPCSTR path);
  void RestoreDefaultLayout();
  void LoadTemplate(LPCSTR path);
  void SaveTemplateAs();
  void OpenTemplate();

  // Commands.
  virtual void ExecCommand(int nId);
  virtual void ShowToolMenu(UINT nButton, const CRect& rcButton);
  int CheckStockAccountLogin();
  // The items the last tool menu was built with: (command id, text), a separator as (0, "").
  const std::vector<std::pair<int, std::string>>& LastMenu() const { return m_lastMenu; }
  // How many tool menus have come up since the frame started.
  int MenusShown() const { return m_nMenusShown; }
  int CommandWindow(int nCmd) { return m_cmdMap.Lookup(nCmd); }

  // Status.
  void RefreshMarketServers();
  void RefreshTradeServers();
  CString ServerSlotText(int nSlotState, LPCSTR prefix, BOOL bTrade);
  // The watchdog's text of the current pass; FALSE when a data layer could not be asked.
  BOOL WatchdogText(CString& text);
  void CheckConnections();
  void LoadBarImages();
  // The corner tip (null until first needed) and the quick windows of the bar.
  CKR_Tip_Dlg* ConnectionTip() const { return m_pTip; }
  const std::vector<KR_struQuickWnd>& QuickWnds() const { return m_quick; }
  int QuickCount() const { return m_nQuickCount; }
  void OpenQuickWnd(UINT nButton);
  // The server tip beside a light (side 2 trade, 1 market), null before the first hover.
  void ShowServerTip(UINT nLight, int nSide);
  CSerInfoTip* ServerTip() const { return m_pSerTip; }
  BOOL ServerTipShown() const { return m_bSerTipShown; }
  void ShowQuickWndDialog();
  const CString& SlotText(int i) const { return m_strSlot[i]; }
  int SlotState(int i) const { return m_nSlotState[i]; }
  void OnStatusTimer();

  // Paths and what was read at start (for the dialogs and the tests).
  const CString& LayoutPath() const { return m_strLayoutPath; }
  const CString& DefaultLayoutPath() const { return m_strDefaultLayoutPath; }
  const CString& HelpPath() const { return m_strHelpPath; }
  const CString& ProgramFolder() const { return m_strProgramFolder; }
  int FirstRun() const { return m_nFirstRun; }
  int MultiLoginEnabled() const { return m_nMultiLogin; }
  const std::vector<KR_struWndLayout>& SavedLayout() const { return m_saved; }
  const std::vector<KR_struWndLayout>& DefaultLayout() const { return m_default; }
  const std::vector<KR_struRegitWnd>& Registered() const { return m_regs; }
  CSize WorkArea() const { return CSize(m_nWorkW, m_nWorkH); }
  int ThemeIndex() const { return m_nTheme; }

 protected:
  CQuorvaneDlg(int nFrameWidth, UINT nTemplate);
  // The rectangle of the saved record of a window (cut to the work area on a first run), or
  // (0, 70, 0, 0) without one.
  CRect SavedRect(int nWndId, __int64 nInstance) const;
  const KR_struRegitWnd* RegisteredWnd(int nWndId) const;
  // The first start: the shipped layout fitted to the work area (see KrLayoutFit.h).
  CRect FirstStartArea(const std::vector<KR_struWndLayout>& drawn) const;
  void FitFirstStart(const std::vector<size_t>& fit, const std::vector<KR_struWndLayout>& drawn, const CRect& area,
                     BOOL bOpen);
  // Moves, opens and closes windows after a default layout or a template (both lists of records).
  void PlaceWindows(std::vector<KR_struWndLayout>& recs, BOOL bDefault);
  // What the market-only frame changes.
  virtual BOOL ReadsSavedLayout() const { return TRUE; }
  virtual void OpenStartWindow();
  virtual BOOL ShowsQueryButton() const { return TRUE; }
  // Fills the menu of a tool button (window items and fixed items).
  virtual void FillToolMenu(CMenu& menu, UINT nButton);
  virtual void AppendFixedToolItems(CMenu& menu);
  virtual LRESULT OnExitRequest(WPARAM, LPARAM);
  // The window command's part after the id was found in a window range.
  virtual void OpenWindowCommand(int group, int nCmd);
  // Whether the frame opens this window at a place of its own rule (GetWndRect) wherever it stood before.
  virtual BOOL FramePlaces(int nWndId) const;
  // Opens a window from a menu or a quick-window button, or brings the open one forward where it stands.
  // A window the frame does not place opens where the last one of its kind stood when it closed, else where
  // the saved layout has it, else one step right and down from the window opened before; always inside the
  // work area below the bar and never with its top-left corner on another open window's.
  void OpenPlaced(int group, int wndId);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  // Whether this press (the current message's) is the one that closed a tool menu on its own button: it and
  // its release are dropped then.
  BOOL DropsMenuClosingPress(CPoint pt);
  afx_msg LRESULT OnMenuClosed(WPARAM, LPARAM);
  afx_msg LRESULT OnExitConfirmed(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnRiskTip(WPARAM wParam, LPARAM lParam);
  // A condition order reached but not sent (WM_KR_CONDFAILED): its text in a "提示" box over the frame at once,
  // whatever window is open; texts that come while the box is up follow in the next one.
  afx_msg LRESULT OnCondFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQuickWndChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnSkinPicture(WPARAM wParam, LPARAM lParam);
  CKR_Tip_Dlg* EnsureTip();
  DECLARE_MESSAGE_MAP()

  void AddButton(UINT nId, const CRect& rc, LPCSTR image, BOOL bVisible);
  void AddLight(UINT nId, const CRect& rc, UINT nRes);
  void ShowLights(UINT first, int listed, int notConnected);
  void AppendMenuItem(CMenu& menu, int id, LPCSTR text);
  void AppendSeparator(CMenu& menu);
  std::vector<KR_struOpenWnd> OpenWindows();

  CString m_strConfigFolder, m_strDataFolder, m_strThemeFolder, m_strProgramFolder;
  CString m_strUserConfig, m_strDefaultLayoutPath, m_strDefaultQuickPath, m_strLogoPath, m_strHelpPath;
  CString m_strQuickPath, m_strLayoutPath;
  std::vector<KR_struRegitWnd> m_regs;
  std::vector<KR_struQuickWnd> m_quick;
  int m_nQuickCount;
  std::vector<KR_struWndLayout> m_saved, m_default;
  int m_nFirstRun;
  int m_menuOpen[6];
  int m_nNextCmd;
  CKR_LockedIntMap m_cmdMap;
  int m_nTimerBusy;
  CString m_strSlot[3];
  int m_nSlotState[3];
  int m_nMultiLogin, m_nStickTip;
  CString m_strTradeVer, m_strMarketVer;
  int m_nWorkW, m_nWorkH;
  int m_nTheme;
  std::vector<std::pair<int, std::string>> m_lastMenu;
  int m_nMenusShown = 0;
  UINT m_nClosedMenuButton = 0;  // the button whose menu closed last, until the next press
  CRect m_rcClosedMenuButton;
  DWORD m_dwMenuClosedAt = 0;   // when it closed (the clock of the messages' times)
  BOOL m_bDropRelease = FALSE;  // the press that closed a menu on its own button was dropped: so is its release
  CKR_Tip_Dlg* m_pTip;
  int m_nTipCreated;
  CSerInfoTip* m_pSerTip;  // deletes itself with its window
  BOOL m_bSerTipShown;
  HWND m_hLastOpened;  // the window OpenPlaced opened last
  std::vector<std::string> m_condTexts;  // condition failures still to show
  BOOL m_bTellingConds = FALSE;          // their box is up
  BOOL m_bMenuByClick;  // the menu being built was opened by a button's click notification
};

// The market-only frame after a cancelled login: the same bar without the saved layout, the query
// button or trade windows; its trade button's one item opens the login, which ends this frame for the
// full one. Its exit flag is 1 once the user confirmed its exit.
class CQuorvaneDlgMarket : public CQuorvaneDlg {
 public:
  explicit CQuorvaneDlgMarket(int nFrameWidth);
  int GetExitFlag() const { return m_nExitFlag; }
  CRect GetWndRect(int nWndId, __int64 nInstance) const override;

 protected:
  BOOL ReadsSavedLayout() const override { return FALSE; }
  void OpenStartWindow() override;
  BOOL ShowsQueryButton() const override { return FALSE; }
  BOOL FramePlaces(int nWndId) const override;
  void FillToolMenu(CMenu& menu, UINT nButton) override;
  LRESULT OnExitRequest(WPARAM, LPARAM) override;
  LRESULT OnMarketExitConfirmed(WPARAM wParam, LPARAM lParam);
  void OpenWindowCommand(int group, int nCmd) override;
  DECLARE_MESSAGE_MAP()
  BYTE m_bNoSavedLayout;
  int m_nExitFlag;
};

// What the start-up routine builds and asks; tests replace parts of it.
class CKR_StartupParts {
 public:
  virtual ~CKR_StartupParts() {}
  virtual LPCSTR MutexName() { return "Quorvane"; }
  virtual CDlg_Login* MakeLogin();
  virtual CQuorvaneDlg* MakeFrame(int width) { return new CQuorvaneDlg(width); }
  virtual CQuorvaneDlgMarket* MakeMarketFrame(int width) { return new CQuorvaneDlgMarket(width); }
  // The primary monitor's work area; FALSE leaves the fallback.
  virtual BOOL WorkArea(RECT& rc) { return ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0); }
  static CKR_StartupParts* Default();
  // The parts of the run under way (the default outside a run).
  static CKR_StartupParts* Current();
};

// The program's whole run: single instance, process set-up, login, frames. Returns the exit code.
int KrRunStartup(CKR_StartupParts* parts = nullptr);
