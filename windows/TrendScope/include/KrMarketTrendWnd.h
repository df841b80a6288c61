// The trend window CKR_MarketTrendWnd (one option, or one underlying stock or ETF, over the trading day,
// with its market data), the two-chart compare container CKR_MultiTrendWnd and the multi-chart dialog
// CKR_MultiTrendDlg ("行情走势", registered by KR_RegistInit under 30000/30003).
//
// The window reaches the market data layer through this module's engine kit table (KrEngineKit.h); the
// library binds it to QuoteStore's exports when it loads. KR_TrendScopeUseMarketCalls hands it another
// table (tests: the kit's fakes).
#pragma once

#include <winsock2.h>

#include "KrDialogExt.h"
#include "KrEngineKit.h"
#include "KrQuickFind.h"
#include "KrTrendScope.h"
#include "KrWindowKeys.h"

#define WM_KR_TRENDSEARCH (WM_USER + 101)
#define WM_KR_TRENDREFRESH (WM_USER + 261)
#define WM_KR_SHOWTRADECODE (WM_USER + 713)
#define WM_KR_TRENDREPARENT (WM_USER + 717)
#define WM_KR_TRENDACTIVE (WM_USER + 734)
#define WM_KR_TRENDMARKET (WM_USER + 901)
#define WM_KR_DLGINDEX (WM_USER + 257)
#define WM_KR_DLGEXIT (WM_USER + 259)
#define KR_TREND_LOG_MODULE 30003
#define KR_TREND_TIMER_LOAD 600001
#define KR_TREND_TIMER_DAY 600002
#define KR_TREND_TIMER_SERVERS 600003

// Null: back to QuoteStore's exports.
extern "C" TRENDSCOPE_API void KR_TrendScopeUseMarketCalls(const KR_EngineCalls* calls);
extern "C" TRENDSCOPE_API int KR_RegistInit();
extern "C" TRENDSCOPE_API int KR_RegistUnifyInit();

class TRENDSCOPE_API CKR_MarketTrendWnd : public CWnd {
  DECLARE_DYNCREATE(CKR_MarketTrendWnd)
 public:
  CKR_MarketTrendWnd();
  ~CKR_MarketTrendWnd() override;

  void SetMultiWndPara(int index, CString path);
  void SetIsNineScreen(int on);
  void HideDropWnd();
  CString GetCurOptionID();
  void SetCurOptionID(CString code) { m_strContractCode = code; }
  void SwitchTickView(int tick);
  int GetActivePage();
  int UpdateViewByOptionID(int key);
  int UpdateViewByStockID(CString code);
  void SaveData();
  void InitUIData();
  void AutoSize();
  void DrawTitle(CDC* pDC);

  // Market data.
  int GetMarketAccountInfo();
  // Once loaded, every second while shown: a market server held that has ended (a switch of site, a new login)
  // is looked up again, the lists are read from the new servers and the view asked of them anew.
  void RenewServers();
  int GetOptionSecurityCode();
  int GetStockSecurityCode();
  int GetOptionBasicListInfo();
  int GetAssignedOptionBasicInfo(const CString& tradeCode, KRMD_struOptionBasicInfo* out);
  int GetOptionExchangeType(int key);
  void GetOptionInfo();
  void ReqOptionSnapShot(const CString& tradeCode);
  void ReqBDMarketTick(KRMD_struOptionBasicInfo* info, int key);
  void ReqBDMarketTick(CString code, int market);
  int SendMarketRequest(int handle, HWND notify, int kind, int* counts, int countsN, int* sizes, int sizesN,
                        int groups, char* body1, char* body2, char* body3, char* body4, char* body5, int headByte,
                        int* reserved, int answerMessage);
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  int GetOptionIndicator();
  void SetDisplayData();
  void CleanGraph();
  int CalTime(int date);
  // Local date (YYYYMMDD) and time (HHMMSS) from one clock reading.
  void GetTime(long& date, long& time);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Exported for hosts; the window's own painting does not use them.
  void SetOptionSnapShot(const KRMD_struOptionSnapshot* snapshot);
  void DrawEntrustSell(CDC* pDC, const CRect& area);
  void DrawEntrustBuy(CDC* pDC, const CRect& area);
  void DrawIndecator(CDC* pDC, const CRect& area);
  void DrawOptionState(CDC* pDC, const CRect& area);
  // Removes this window's record (same name and code) from its settings file.
  int DeleteData();
  void SetMarketHWnd(HWND wnd) { m_hMarketWnd = wnd; }

  // Read-back for hosts and tests.
  const CString& TradeCode() const { return m_strTradeCode; }
  const CString& ContractCode() const { return m_strContractCode; }
  const CString& ContractName() const { return m_strContractName; }
  const CString& UnderlyingCode() const { return m_strUnderlyingCode; }
  const CString& UnderlyingName() const { return m_strUnderlyingName; }
  int IsStockView() const { return m_nStockView; }
  int WindowIndex() const { return m_nIndex; }
  int DaysToExpiry() const { return m_nDays; }
  int Precision() const { return m_nPrecision; }
  const CString& SettingsPath() const { return m_strPath; }
  const KR_struOptionTickQuery* AllTickKey() const { return m_pAllKey; }
  int OptionHandle() const { return m_nOptionHandle; }
  int StockHandle() const { return m_nStockHandle; }
  CRect TitleRect() const { return m_rcTitle; }
  CRect ChartRect() const { return m_rcChart; }
  // The option code list, the basic information and the stock code list are all held.
  bool ListsLoaded() const { return m_optCodes.count > 0 && m_basics.count > 0 && m_stockCodes.count > 0; }

  CCoolTabCtrl_Ex m_tabOuter;
  CKR_TickTrend m_tick;
  CKR_TrendWnd m_page;
  CCoolTabCtrl_Ex m_tabRight;
  CKR_HandicapWnd m_book;
  CKR_IndicatorWnd m_ind;
  CKR_SmartSearchEdit m_edit;
  TrentPngButton m_btn;

 protected:
  // One cache of maintained rows: a new[] array, its record count and the bytes it holds.
  struct Cache {
    char* rows = nullptr;
    int count = 0;
    int bytes = 0;
    void Free() {
      delete[] rows;
      rows = nullptr;
      count = 0;
      bytes = 0;
    }
  };
  // Reads maintained rows of a kind into a cache (the buffer contract); false frees it.
  bool ReadInto(Cache& c, int handle, int kind, int recSize, void* key, int selection);
  const CKRDCM_struOptionMarketCode* FindOptionRow(const CString& tradeCode) const;
  const CKRDCM_struStockMarketCode* FindStockRow(const CString& code) const;
  int PageRequests(int page);
  void ApplySavedRecord(const KR_MarketTrendSaveData& r);
  void ShowLoadedOption();
  void EditShow(const CString& code, bool selectAll);
  void HandOver(UINT msg);
  int TodayStamp();

  CString m_strContractCode, m_strTradeCode, m_strContractName, m_strUnderlyingCode, m_strUnderlyingName;
  int m_nStockView = 0;
  int m_nIndex = -1;
  CString m_strPath;
  int m_nNineScreen = 0;
  int m_nActivePage = 1;
  int m_nDays = -1;
  __int64 m_iUnit = 0;
  int m_nDayStamp = 0;
  CFont m_fontTitle;
  CRect m_rcChart, m_rcTitle, m_rcEdit, m_rcBtn, m_rcRight;

  int m_nOptionHandle = -1, m_nStockHandle = -1;
  CKRRADorivuServerAccountInfo* m_pServers = nullptr;
  int m_nServers = 0;
  Cache m_optCodes, m_stockCodes, m_basics, m_snap, m_indicators, m_minuteTicks, m_allTicks, m_stockMinutes;
  KRMD_struOptionBasicInfo* m_pBasic;
  CKRDCM_struOptionMarketCode* m_pCodeRow = nullptr;
  KR_struOptionTickQuery* m_pMinuteKey = nullptr;
  KR_struOptionTickQuery* m_pAllKey = nullptr;
  KR_struStockTickQuery m_undKey;
  int m_nFirstAllTicks = 1, m_nAllTicksReq = 0, m_nMinuteTicksReq = 0, m_nStockMinutesReq = 0, m_nLoaded = 0;
  int m_nPrecision = 3;
  // The last price (else the close) of the underlying named by m_strPricedUnderlying, for the moneyness.
  uint32_t m_nUnderlyingLast = 0;
  CString m_strPricedUnderlying;
  uint32_t UnderlyingLastOfBasic() const;
  HWND m_hMarketWnd = nullptr;
  KRMD_struOptionSnapshot m_lastSnap;  // the one SetOptionSnapShot applied

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg void OnChangeButton();
  afx_msg LRESULT OnSearchPick(WPARAM code, LPARAM key);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnPageChange(WPARAM page, LPARAM);
  afx_msg LRESULT OnShowTradeCode(WPARAM code, LPARAM);
  afx_msg LRESULT OnReparent(WPARAM, LPARAM host);
  afx_msg LRESULT OnChartClick(WPARAM, LPARAM);
  afx_msg LRESULT OnChartDblClick(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// Two trend windows side by side (indices 10 and 11), remembered in UIDataMulti.data.
class TRENDSCOPE_API CKR_MultiTrendWnd : public CWnd {
 public:
  CKR_MultiTrendWnd();
  ~CKR_MultiTrendWnd() override;
  void HidDrwopWnd();
  void SetTrendPara(int index, CString tradeCode, CString name);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CKR_MarketTrendWnd& Child(int i) { return m_child[i]; }
  int ActiveIndex() const { return m_nActive; }
  const CString& SettingsPath() const { return m_strPath; }

 protected:
  CKR_MarketTrendWnd m_child[2];
  int m_nShown = 2;
  CRect m_rc[2];
  CString m_strPath;
  int m_nActive = 10;

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnPaint();
  afx_msg LRESULT OnChildActive(WPARAM index, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// The multi-chart dialog: one, two, four or nine trend windows.
class TRENDSCOPE_API CKR_MultiTrendDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_MultiTrendDlg)
 public:
  explicit CKR_MultiTrendDlg(CWnd* pParent = nullptr);
  ~CKR_MultiTrendDlg() override;
  void HideDropWnd();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  void CalCulateChildWndRect(int count);
  void InvalidateShowNum();
  int GetTrendDataPath();

  CKR_MarketTrendWnd& Child(int i) { return m_child[i]; }
  const CRect& ChildRect(int i) const { return m_rc[i]; }
  int ShownCount() const { return m_nShown; }
  int ActiveIndex() const { return m_nActive; }
  int InstanceIndex() const { return m_nInstance; }
  const CString& SettingsPath() const { return m_strPath; }
  static int OpenCount();

  TrentPngButton m_btn;
  CKR_SmartSearchEdit m_edit;
  CComboBox m_combo;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  CKR_MarketTrendWnd m_child[9];
  int m_nShown = 1;
  CRect m_rc[9];
  int m_nInstance = -1;
  CString m_strPath;
  int m_nActive = 0;
  CString m_strLastName, m_strLastCode;
  int m_nCounted = 0;

  void SetShown(int count);
  void SyncCombo();

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnPaint();
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint pt);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
  afx_msg void OnRadio1();
  afx_msg void OnRadio2();
  afx_msg void OnRadio4();
  afx_msg void OnRadio9();
  afx_msg void OnComboChange();
  afx_msg void OnChangeButton();
  afx_msg void OnEditChange();
  afx_msg LRESULT OnSearchPick(WPARAM code, LPARAM key);
  afx_msg LRESULT OnHubIndex(WPARAM index, LPARAM);
  afx_msg LRESULT OnHubExit(WPARAM, LPARAM mode);
  afx_msg LRESULT OnShowTradeCode(WPARAM code, LPARAM name);
  afx_msg LRESULT OnAccept(WPARAM, LPARAM);
  afx_msg LRESULT OnChildActive(WPARAM index, LPARAM code);
  DECLARE_MESSAGE_MAP()
};
