// Watchlist's option watch list CKR_SelectOption (window 30000/30004 "自选期权", template 6000): a dark-red
// tab strip over two pages, "全部期权" (every listed option as pages of QuoteStore's ranking 1303, sorted by
// the column the trader picks and paged with the wheel) and "自选期权" (the trader's own options, subscribed
// and rebuilt every 2 s); a link panel that feeds the ordinary option trade window (40000/40002,
// WM_USER+709) or a trend window (30000/30003, WM_USER+713) on a double click; ShellWidgets' column chooser
// for both pages. The state, the own list and the column set are LayoutStore files under
// <data>\SelectOptionWnd. Rows, columns, paging and colours are WatchlistCore's (KrWatchlistCore.h).
// Window thread only; the own list is one per process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GridBox.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrLayoutRecords.h"
#include "KrShellWidgets.h"
#include "KrWatchlistCore.h"

#ifdef WATCHLIST_BUILD
#define WATCHLIST_API KR_DLL_EXPORT
#else
#define WATCHLIST_API KR_DLL_IMPORT
#endif

// Messages between the grids, the pages and the chooser.
#define WM_KR_WATCH_WHEEL (WM_USER + 171)    // wParam 1 away from the user, lParam the notches
#define WM_KR_WATCH_SORT (WM_USER + 451)     // wParam the column id, lParam 1 ascending
#define WM_KR_WATCH_LINK (WM_USER + 452)     // wParam the double-clicked contract code text
#define WM_KR_WATCH_COLUMNS (WM_USER + 453)  // the column set was saved
#define WM_KR_TO_ORDERWND (WM_USER + 709)    // trading code, contract code
#define WM_KR_TO_TRENDWND (WM_USER + 713)    // trading code, name
enum : UINT { KR_WATCH_REFRESH = 38801, KR_WATCH_COPY = 38802, KR_WATCH_ADD = 38803, KR_WATCH_REMOVE = 38804 };

// The process-wide own list (loaded once, with the first own page) and where it is kept.
WATCHLIST_API std::vector<struOneselfOption>& KR_WatchOwnList();
// Forgets the list and its loaded state (tests start from the file again).
WATCHLIST_API void KR_WatchResetOwnList();

// The tab strip's dark-red look: a 22-pixel strip over pages from 23 pixels down (tabs on top, the watch
// list's) or under pages that end 22 pixels above the bottom (tabs at the bottom, the strip 6 pixels in from
// either side), tabs laid out from 3 pixels in, the -13 宋体 font of normal weight, and a click that changes
// the page without telling the parent.
class WATCHLIST_API CKR_WatchTabCtrl : public CCoolTabCtrl {
 public:
  enum { kStripHeight = 22, kPageTop = 23 };
  // Lays the tabs and pages out (in place of the strip's own layout): each tab as wide as its caption and 27
  // (18 less without an icon), or the strip's width shared equally (KR_TAB_EQUAL). Tabs wider together than
  // the strip are laid out again from its left edge at the equal share each, one pixel apart.
  void Layout();
  RECT PageArea() const;
  // The strip as the last layout placed it.
  RECT StripArea() const { return m_strip; }

 protected:
  void DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) override;
  // 23 pixels down from the top, or 22 up from the bottom: where pages are added and where the slide ends.
  RECT TabPageArea(const RECT& client) const override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT rc);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  DECLARE_MESSAGE_MAP()

  RECT m_strip = {0, 0, 0, 0};
};

// Every cell of the watch grids: a selected row on RGB(14,64,117), dark-red lines around the fixed cells and
// a red arrow in the header of the column the rows are sorted by.
class WATCHLIST_API CKR_SelectOptionItemCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_SelectOptionItemCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// What both watch grids add to GridBox's record grid: the look, a popup menu of up to ten items posting
// their messages to the page, the right-clicked cell, Up and Down wrapping, no vertical scroll bar, a
// double click posting the row's code, and the colour rules.
class WATCHLIST_API CKR_WatchGridBase : public CKR_GridCtrlExt {
 public:
  explicit CKR_WatchGridBase(bool allPage);
  // One popup item under command 1325 + n (at most ten); false when full.
  bool AddMenuItem(UINT message, const char* text);
  const CCellID& RightCell() const { return m_rightCell; }
  const WatchOptionRow* RowAt(int gridRow) const;
  // The column whose header shows the sort arrow and its direction; false for none.
  virtual bool SortArrow(int& col, bool& ascending) const;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  int m_nFirstRow = 1;  // the all-options page's first row number

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()

  struct MenuItem {
    UINT message;
    char text[32];
  };
  std::map<UINT, MenuItem> m_menu;
  CCellID m_rightCell;
  CString m_strCode;
  bool m_bAll;
};

class WATCHLIST_API CKR_AllOptionGridCtrl : public CKR_WatchGridBase {
 public:
  CKR_AllOptionGridCtrl();
  int SortId() const { return m_nSortId; }
  bool Ascending() const { return m_bAscending; }
  bool SortArrow(int& col, bool& ascending) const override;

 protected:
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
  int m_nWheel = 0;
  int m_nSortId = 0;
  bool m_bAscending = true;
};

class WATCHLIST_API CKR_OneSelfGridCtrl : public CKR_WatchGridBase {
 public:
  CKR_OneSelfGridCtrl();
};

// What both pages share: the market server and its tables, the column set, the link, copy and the chooser's
// notice.
class WATCHLIST_API CKR_WatchPageBase : public CWnd {
 public:
  CKR_WatchPageBase();
  ~CKR_WatchPageBase() override;
  BOOL CreatePage(CWnd* parent, UINT id);
  const std::vector<WatchOptionRow>& Rows() const { return m_rows; }
  virtual CKR_WatchGridBase& Grid() = 0;
  const std::vector<KRGRIDCTRL_HEAD>& Heads() const { return m_heads; }
  const CString& ColumnFile() const { return m_strColumnFile; }
  int OptionHandle() const { return m_nOptionHandle; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg LRESULT OnLink(WPARAM code, LPARAM);
  afx_msg LRESULT OnColumns(WPARAM, LPARAM);
  afx_msg LRESULT OnCopy(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  bool FindServers();
  // The option market server kept while the layer knows it, else the one found now; true when a server other
  // than the one held before (or none) is held now.
  bool HoldServer();
  bool LoadTables();
  void ReadColumns();
  void ApplyColumns();
  void PlaceGrid();
  // Reads the maintained 1104 and 1105 records of code records into the page's buffers.
  void ReadPrices(const char* codes, int count);
  krwatch::Tables TablesNow() const;
  virtual void BuildRows() = 0;
  void ShowRows();

  int m_nOptionHandle = -1;
  char* m_pCodes = nullptr;  // 1012
  int m_nCodes = 0;
  char* m_pBasics = nullptr;  // 1032
  int m_nBasics = 0;
  char* m_pSnaps = nullptr;  // 1104
  int m_nSnaps = 0, m_nSnapCap = 0;
  char* m_pInds = nullptr;  // 1105
  int m_nInds = 0, m_nIndCap = 0;
  std::vector<KRGRIDCTRL_HEAD> m_heads;
  std::vector<WatchOptionRow> m_rows;
  CString m_strColumnFile;
  CString m_strTradeCode, m_strName, m_strContract;  // kept for the link's last message
};

class WATCHLIST_API CKR_AllOption : public CKR_WatchPageBase {
 public:
  enum { kTimer = 3001, kTimerMs = 500 };
  CKR_WatchGridBase& Grid() override { return m_grid; }
  const krwatch::Paging& Paging() const { return m_paging; }
  int SortId() const { return m_nSortId; }
  bool Descending() const { return m_bDescending; }
  int AnswerCount() const { return m_nAnswers; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnMarketAnswer(WPARAM head, LPARAM);
  afx_msg LRESULT OnWheel(WPARAM away, LPARAM notches);
  afx_msg LRESULT OnSort(WPARAM id, LPARAM ascending);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnAdd(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  bool SendRanking();
  void BuildRows() override;

  CKR_AllOptionGridCtrl m_grid;
  krwatch::Paging m_paging;
  int m_nPrevVisible = 0;
  bool m_bLaidOut = false;
  int m_nSortId = 0;
  bool m_bDescending = false;
  std::vector<char> m_ranked;  // the last answer's 76-byte code records
  int m_nRanked = 0;
  int m_nAnswers = 0;
};

class WATCHLIST_API CKR_OneSelfOption : public CKR_WatchPageBase {
 public:
  enum { kTimerLoad = 3001, kTimerRows = 3002, kRowsMs = 2000 };
  CKR_WatchGridBase& Grid() override { return m_grid; }
  const CString& OwnFile() const { return m_strOwnFile; }
  int Subscribed() const { return int(m_subscribed.size() / krwatch::kCodeBytes); }
  int Builds() const { return m_nBuilds; }
  void SaveOwnList();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnRemove(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  void Subscribe();
  void BuildRows() override;

  CKR_OneSelfGridCtrl m_grid;
  std::vector<char> m_subscribed;
  CString m_strOwnFile;
  int m_nBuilds = 0;
};

class WATCHLIST_API CKR_SelectOption : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_SelectOption)
 public:
  enum { IDD = 6000, IDC_LINK = 6008, IDC_LINK_LABEL = 6009, IDC_ORDER = 6011, IDC_TREND = 6013,
         IDC_ORDER_LABEL = 6015, IDC_TREND_LABEL = 6017, IDC_SHOWSET = 6018, IDC_TABS = 60008, IDC_ALL = 60009,
         IDC_OWN = 60010, kModule = 30004 };
  CKR_SelectOption(CWnd* pParent = nullptr);
  ~CKR_SelectOption() override;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  bool LinkOn() const;
  int LinkTarget() const { return m_nTarget; }
  CKR_AllOption& AllPage() { return m_all; }
  CKR_OneSelfOption& OwnPage() { return m_own; }
  CKR_WatchTabCtrl& Tabs() { return m_tabs; }
  const CString& StateFile() const { return m_strStateFile; }
  // Runs the column chooser with this window as its owner (the "显示设置" label).
  void ShowColumns();
  // The least client: the tabs' captions, then the link row and "显示设置" whole beside them, over a page with
  // its grid's head and a few rows.
  CSize LeastClientSize() const override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnDestroy();
  afx_msg void OnLinkClicked();
  afx_msg void OnLinkLabel();
  afx_msg void OnOrderClicked();
  afx_msg void OnTrendClicked();
  afx_msg void OnOrderLabel();
  afx_msg void OnTrendLabel();
  afx_msg void OnShowSetLabel();
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 1; }
  DECLARE_MESSAGE_MAP()

  void EnableRadios(bool on);
  void SelectTarget(int target);
  // The strip over the client, "显示设置" at its right end and the link row left of it.
  void Place();

  CKR_WatchTabCtrl m_tabs;
  std::vector<CRect> m_rowAt;  // the link row's controls where the template put them
  int m_nRowRight = 0;         // the row's right end there
  int m_nTabsRight = 0;        // where the tabs' captions end, each whole
  CKR_AllOption m_all;
  CKR_OneSelfOption m_own;
  CString m_strStateFile;
  int m_nTarget = 4;
  CBrush m_brBlack;
  CFont m_font;
};
