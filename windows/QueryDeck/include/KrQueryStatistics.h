// The trade statistics pane of the query deck (tab "交易统计"): the day's option fills (the kept 140306 rows)
// as one line per contract and direction with the day's floating profit, and below the list the strip
// CKRDialog_Statistics with the total "当日浮动盈亏:" and "刷新". The rules are QueryKitCore's
// (KrTradeStatistics.h); this class moves data between the layers and them.
//
// Threads: the window thread refreshes on show, on timer 20001 (every 5 seconds while shown) and on "刷新";
// a worker thread of the pane recomputes the profit every 10 seconds (or when its event is signalled). Both
// work on one shared state under one lock: fills, lines, basic information, snapshots and rates. The window
// thread hands a copy of the lines to the list and sums the total under the lock; the worker touches no
// window. The state outlives the pane while the worker runs, so a destructor whose bounded wait ran out
// leaves nothing dangling.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "KrQueryDeck.h"
#include "KrTradeStatistics.h"

#define WM_KR_STATREFRESH 10008

// The strip below the list (template 13005): the total and "刷新".
class QUERYDECK_API CKRDialog_Statistics : public CDialogEx {
  DECLARE_DYNAMIC(CKRDialog_Statistics)

 public:
  enum { IDD = 13005, kTotalId = 13013, kRefreshId = 13012 };
  CKRDialog_Statistics();
  void SetTotal(double total);

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()
};

class QUERYDECK_API CKRWnd_QueryStatistics : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryStatistics)

 public:
  enum { kTimer = 20001, kTimerMs = 5000, kCmdRefresh = 32514, kStripHeight = 30 };
  enum { kFillsFun = 140306, kCodeKind = 1012, kBasicKind = 1032, kSnapKind = 1104 };
  CKRWnd_QueryStatistics();
  ~CKRWnd_QueryStatistics() override;

  // The worker's wait between computations (10 seconds) and the destructor's bounded wait for it; before
  // the window is created.
  void SetWorkerTimes(unsigned waitMs, unsigned joinMs);
  // Wakes the worker for one computation.
  void StepWorker();
  // Computations the worker has finished.
  long WorkerComputations() const;
  // Workers of every statistics pane still running (for tests of the destructor).
  static long LiveWorkers();

  CKRDialog_Statistics& Strip() { return m_strip; }
  // The total last set on the strip and the lines last handed to the list.
  double Total() const { return m_dTotal; }
  const std::vector<krquery::StatLine>& ShownLines() const { return m_shown; }
  // Handed over so far (to the list or the total), each from one whole computation.
  int HandOvers() const { return m_nHandOvers; }

  // The refreshes (the show, timed and button refreshes).
  void ShowRefresh();
  void TimedRefresh();
  void ButtonRefresh();

  struct Shared;  // the state the window thread and the worker share

 protected:
  bool LoadServersAndLists();
  void ReadFills(bool regroupOnlyWhenGrown);
  void ReadSnapshots();
  // Loading, the fills (regrouped always or only when their count grew), the snapshots, then the profit
  // when there are fills.
  void ReadAndCompute(bool regroupOnlyWhenGrown);
  // Under the lock: the lines copied for the list and their total. Whether there are lines.
  bool CopyLines(std::vector<krquery::StatLine>& out, double* total);
  void HandLinesToList();
  void SetTotalFromLines();

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);
  void PlaceList() override;
  DECLARE_MESSAGE_MAP()

  CKRDialog_Statistics m_strip;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nMarket;  // the option market server, -1 until found
  std::shared_ptr<Shared> m_state;
  void* m_hThread;
  unsigned m_nJoinMs;
  int m_nLastFillCount;
  std::vector<krquery::StatLine> m_shown;  // the list's copy
  double m_dTotal;
  int m_nHandOvers;
};
