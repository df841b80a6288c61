// RiskNoticeBoard: the plug-in window "风险提示" (hub key 50000/50004). The host dialog holds seven radio
// buttons choosing the kind of alert and one pane, the alert list in the query list's contract edition. The
// pane builds the alerts from the option basic information (1032), the account's positions (140302) and its
// exercise assignments (140308). The rules without windows are RiskNoticeBoardCore (KrRiskNoticeCore.h).
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrQueryKit.h"
#include "KrRiskNoticeCore.h"

#ifdef RISKNOTICEBOARD_BUILD
#define RISKNOTICEBOARD_API KR_DLL_EXPORT
#else
#define RISKNOTICEBOARD_API KR_DLL_IMPORT
#endif

#include "KrRiskNoticeBoardRes.h"
#define KR_IDC_RISK_FIRSTKIND 3001  // 3001 "全部提示" .. 3007 "持仓特别提示"
#define KR_IDC_RISK_LASTKIND 3007

// The pane's kind messages: WM_USER + 100 (all alerts) .. WM_USER + 106 (position alerts).
#define WM_KR_RISKKIND(kind) (WM_USER + (kind))

// The window of the most recently created pane (null before the first), where the radio buttons post.
RISKNOTICEBOARD_API HWND KR_RiskNoticePane();

class RISKNOTICEBOARD_API CKRWnd_RiskPointOut : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_RiskPointOut)

 public:
  enum {
    kListKind = 4,
    kTimerAssign = 10001,  // every 30 s: the assignment query
    kTimerBasic = 10004,   // every 5 s until the basic information is held
    kTimerPosition = 10005,  // every 5 s: the position pass
    kTimerIdle = 10006,      // every 5 s, does nothing
    kAssignPeriod = 30000,
    kFastPeriod = 5000,
    kCmdRefresh = 32501,
    kListBottom = 30,  // the list leaves this much of the pane's height
  };
  CKRWnd_RiskPointOut();
  ~CKRWnd_RiskPointOut() override;

  void InitListHead();
  void FindTradeServer();
  void FindMarketServers();
  void PrepareData0308();
  // Sends the 140308 request; only with the option trade server and its login block. Whether it went.
  bool SendAssignmentQuery();
  void OnBasicInfoLoaded();
  void BuildBasicAlerts();
  void BuildPositionAlerts();
  void AddAssignmentAlerts();
  void SubscribeUnderlyings();
  // 1 in the money, 0 not, -1 not known (no stock market link, no subscribed underlying, no snapshot).
  int IsInTheMoney(const KRMD_struOptionBasicInfo& info);
  // Days from today's local date (ToolBox's clock) to date; 0 for 0 or a date that is no calendar date.
  static int GetRemainDays(int date);
  // Today's local date yyyymmdd from ToolBox's clock.
  static int Today();

  // For tests and the host.
  const std::vector<KrRiskAlertRow>& Alerts() const { return m_alerts; }
  int CurrentKind() const { return m_nKind; }
  int OptionMarket() const { return m_nOptionMarket; }
  int StockMarket() const { return m_nStockMarket; }
  int AssignmentRequests() const { return m_nAssignRequests; }
  int AssignmentAnswers() const { return m_nAssignAnswers; }
  int Subscriptions() const { return m_nSubscriptions; }
  int BasicLoads() const { return m_nBasicLoads; }
  int PositionPasses() const { return m_nPositionPasses; }
  int KindShows() const { return m_nKindShows; }
  const std::vector<CKRDCM_struStockMarketCode>& Subscribed() const { return m_subscribed; }

 protected:
  void PlaceList() override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnMsgRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnMsgShowKind(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowPane();
  bool ReadOptionCodes();
  bool ReadBasicInfo();
  bool ReadPositions();
  void SendMarketRequest();
  // The kind to post after a position pass: all when radio 3001 is checked, positions when 3007, else none.
  void PostCheckedKind();
  bool RadioChecked(int id);

  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  int m_nOptionMarket;
  int m_nStockMarket;
  std::vector<KrRiskAlertRow> m_alerts;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;  // 1012
  std::vector<KRMD_struOptionBasicInfo> m_infos;     // 1032
  krrisk::BasicIndex m_index;                        // built once per load of the basic information
  std::vector<CKROptionAnsFun0302> m_positions;      // 140302
  std::vector<char> m_request;                       // one 306-byte 140308 row
  std::vector<CKROptionAnsFun0308> m_assigned;       // the last 140308 answer
  std::vector<CKRDCM_struStockMarketCode> m_subscribed;
  int m_nKind;
  int m_nAssignRequests, m_nAssignAnswers, m_nSubscriptions, m_nBasicLoads, m_nPositionPasses, m_nKindShows;
  int m_nSubscribedOn;  // the stock market server the underlyings' quotes were last asked of
};

// The host dialog "风险提示".
class RISKNOTICEBOARD_API CKRDialog_CallRiskPointOut : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallRiskPointOut)

 public:
  enum { kPaneId = 10000, kPaneTop = 30, kMinWidth = 600, kMinHeight = 200, kPaneLeastHeight = 140 };
  // The least client: the kinds' row whole above the pane, the pane some rows high; 600 x 200 outside at the
  // least.
  CSize LeastClientSize() const override;
  CKRDialog_CallRiskPointOut();
  ~CKRDialog_CallRiskPointOut() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CKRWnd_RiskPointOut& Pane() { return m_pane; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnKind(UINT id);
  DECLARE_MESSAGE_MAP()
  void PlacePane();

  CKRWnd_RiskPointOut m_pane;
};
