// What the hub's test plug-ins share with the tests: the query message their windows answer,
// the counters they keep, and the window base both plug-ins use.
#pragma once

#include "KrAfx.h"
#include "KrWindowHub.h"

// Sent to a test window: wParam one of the values below; the answer is that counter.
#define WM_HUBTEST_QUERY (WM_APP + 1)
enum HubTestQuery {
  HUBTEST_INIT_COUNT,       // WM_KR_WNDINIT received
  HUBTEST_INIT_INSTANCE,    // wParam of the last WM_KR_WNDINIT
  HUBTEST_SETTING_COUNT,    // WM_KR_SETTINGCHANGED received
  HUBTEST_MARKET_COUNT,     // WM_KR_MARKETUPDATED received
  HUBTEST_MARKET_KIND,      // wParam of the last WM_KR_MARKETUPDATED
  HUBTEST_PASSWORD_COUNT,   // WM_KR_TRADEPASSWORD received
  HUBTEST_LISTED_AT_INIT,   // 1 when the hub listed this window while it handled WM_KR_WNDINIT
};

// What a plug-in counts, read by the tests through <Plug>_Counts.
struct HubTestCounts {
  int registInit;    // KR_RegistInit calls
  int unifyInit;     // KR_RegistUnifyInit calls
  int exitCalls;     // KR_Exit calls
  int beforExit;     // KR_BeforExit calls
  int appInit;       // InitInstance of the plug-in's application object
  int wndExitSave;   // WM_KR_WNDEXIT with lParam 1 received by any of its windows
  int wndExitOther;  // WM_KR_WNDEXIT with another lParam
  int regitWnd;      // KR_RegitWnd calls
};
typedef void (*HubTestCountsFn)(HubTestCounts* out);

#ifdef HUBTEST_PLUGIN
// A modeless dialog as the system's windows are: it tells the hub when it closes and deletes
// itself once its window is gone.
class CHubTestDlg : public CDialog {
public:
  // templateId 0: the window has no template of its own.
  explicit CHubTestDlg(HubTestCounts* counts, UINT templateId = 0) : m_counts(counts) {
    if (templateId) {
      m_nIDTemplate = templateId;
      m_lpszTemplateName = MAKEINTRESOURCEA(templateId);
    }
  }

  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_KR_WNDINIT:
        ++m_q[HUBTEST_INIT_COUNT];
        m_q[HUBTEST_INIT_INSTANCE] = (int)wp;
        m_q[HUBTEST_LISTED_AT_INIT] = ListedByHub();
        return wp != 0;
      case WM_KR_SETTINGCHANGED:
        ++m_q[HUBTEST_SETTING_COUNT];
        return 1;
      case WM_KR_MARKETUPDATED:
        ++m_q[HUBTEST_MARKET_COUNT];
        m_q[HUBTEST_MARKET_KIND] = (int)wp;
        return 1;
      case WM_KR_TRADEPASSWORD:
        ++m_q[HUBTEST_PASSWORD_COUNT];
        return 1;
      case WM_KR_WNDEXIT:
        ++(lp == 1 ? m_counts->wndExitSave : m_counts->wndExitOther);
        return 1;
      case WM_HUBTEST_QUERY:
        return wp < sizeof(m_q) / sizeof(m_q[0]) ? m_q[wp] : -1;
    }
    return CDialog::WindowProc(msg, wp, lp);
  }
  void OnOK() override { OnCancel(); }
  void OnCancel() override {
    KR_OnExitWindow(m_hWnd);
    DestroyWindow();
  }

protected:
  void PostNcDestroy() override { delete this; }
  // Asks the hub, as windows do while they start, whether it lists this window.
  int ListedByHub() const {
    void* list = nullptr;
    int count = 0;
    int found = 0;
    if (KR_GetWnd(-1, 0, 0, list, count) == 0)
      for (int i = 0; i < count; ++i) found |= ((KR_struOpenWnd*)list)[i].wnd == this;
    delete[] (KR_struOpenWnd*)list;
    return found;
  }

private:
  HubTestCounts* m_counts;
  int m_q[16] = {};
};
#endif
