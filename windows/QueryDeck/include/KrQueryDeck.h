// QueryDeck: the option trade-query window. The library offers the same content two ways: the plug-in window
// "交易查询" that the window hub opens under (50000, 50001), and the exported tab host CKRQueryDeck that other
// windows (the ordinary trade window) place inside their own. The deck is a tab strip with one page per query
// pane; its pane and tab tables are data (KrQueryKitCore.h: DeckPanes, DeckTabTable) and each pane class is
// one row of the deck's pane makers, so a new pane is a new row.
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrExport.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

#ifdef QUERYDECK_BUILD
#define QUERYDECK_API KR_DLL_EXPORT
#else
#define QUERYDECK_API KR_DLL_IMPORT
#endif

// The deck's tab strip: the shell's strip over a light fill.
class QUERYDECK_API CKR_QueryDeckTabs : public CCoolTabCtrl {
 public:
  CKR_QueryDeckTabs();
};

class QUERYDECK_API CKRQueryDeck : public CWnd {
  DECLARE_DYNCREATE(CKRQueryDeck)

 public:
  enum { kStripId = 32000 };
  CKRQueryDeck();
  ~CKRQueryDeck() override;

  // Whether the condition-order tab is added; only before the window is created.
  void SetConditionFlag(bool bOn) { m_bCondition = bOn; }
  // Whether the deck sits in a unified main frame (the position pane keeps 18 pixels free below).
  void SetIsMainFrame(int nOn) { m_nMainFrame = nOn; }
  // The frame and quote board windows and the two messages the position pane sends them.
  void SetMsgInfo(HWND hFirst, HWND hSecond, int nFirstMsg, int nSecondMsg);
  // Lays the strip and the pages out over the client area.
  void AutoSize();

  // For hosts and tests: the strip, a pane by its number in the pane table (null when not created).
  CKR_QueryDeckTabs& Tabs() { return m_tabs; }
  CWnd* Pane(int index) const;
  int PaneCount() const { return (int)m_panes.size(); }
  HWND MsgWnd(int which) const { return which == 0 ? m_hMsgWnd[0] : m_hMsgWnd[1]; }
  int MsgNo(int which) const { return which == 0 ? m_nMsg[0] : m_nMsg[1]; }

  // Reads SHOWSHORTAGE (default 1) and the deck's other keys from UserConfig.ini in the hub's configuration
  // folder; `def` when the folder is unknown.
  static int ReadSystemKey(const char* key, int def);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnChangeActiveTab(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_QueryDeckTabs m_tabs;
  std::vector<CWnd*> m_panes;  // in the pane table's order; the deck owns them
  bool m_bCondition;
  int m_nMainFrame;
  HWND m_hMsgWnd[2];
  int m_nMsg[2];
};
