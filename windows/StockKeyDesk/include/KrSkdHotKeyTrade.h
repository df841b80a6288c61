// The stock hot-key window "股票热键交易" (plug-in StockKeyDesk, window key 40000/40012): the buy panel over the
// sell panel on the left, the query area on the right, a one-line legend of the configured keys across the
// top. Exactly one panel is active (framed) at a time; five system hot keys (ids 1001-1005: full/half
// screen, buy panel, sell panel, cancellable orders, cancel all) are held only while the window is active, so
// they never take a key from another window. The settings store's three arrays are read at start and on every
// settings change (WM_USER+258), which also registers the hot keys again while they are held; HotKeyTrade.ini
// is read once per window start. A pick of the open window gives the active panel its default focus; any other
// activation leaves the focus where the trader left it. The rules without windows
// are StockKeyDeskCore (KrSkdWindowCore.h).
#pragma once

#include <string>

#include "KrDialogExt.h"
#include "KrSkdQueryWnd.h"
#include "KrSkdWindowCore.h"
#include "KrStockKeyDesk.h"

enum {
  KR_IDD_SKD_WINDOW = 9000,
  KR_SKD_MAXIMISE_TIMER = 2001,
  KR_SKD_MAXIMISE = WM_APP + 0x0D02,  // posted to itself as it is first shown: the start-up maximising
};

class CKR_StockHotKeyTrade : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_StockHotKeyTrade)

 public:
  CKR_StockHotKeyTrade();
  ~CKR_StockHotKeyTrade() override;

  CKR_TradeDialog& BuyPanel() { return m_buy; }
  CKR_TradeDialog& SellPanel() { return m_sell; }
  skd::CKR_QueryWnd& QueryArea() { return m_query; }
  const CRect& LegendRect() const { return m_rcLegend; }
  // The legend line the window paints ("" without panel keys).
  std::string Legend() const;
  const krskd::HotKeyState& HotKeys() const { return m_hotKeys; }
  int PanelKeyCount() const { return m_nKeys; }
  // WM_HOTKEY messages received so far, acted on or not.
  int HotKeysSeen() const { return m_nHotKeysSeen; }
  // The least client the window takes, by the trader's hand or from outside: each panel shows its last row and
  // the cancel strip of the query area every control. (0, 0) before they are made.
  CSize LeastClientSize() const override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  // Enter and Escape never close the window (the panels use them); WM_CLOSE does (OnClose).
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
  afx_msg LRESULT OnMaximise(WPARAM, LPARAM);
  afx_msg LRESULT OnHotKey(WPARAM wp, LPARAM lp);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPanelActivate(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnSyncCode(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnAutoSwitch(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnAnswerClosed(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnSettingsChanged(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnPickedAgain(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnFieldLeft(WPARAM wp, LPARAM lp);
  afx_msg void OnSetFocus(CWnd* pOld);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadSettings();
  void GiveSettings();
  // The field the focus left with the window, focused again with its selection once the window is active.
  void GiveFieldBack();
  // Takes the chords of the settings (hold) or lets every one go.
  void HoldHotKeys(bool hold);
  void Layout();
  void MaximiseOnce();
  LRESULT RunStep(const krskd::PanelStep& step);
  CKR_TradeDialog* PanelOf(int side);
  static void Activate(CKR_TradeDialog& p, krskd::FocusRule rule);
  static void Deactivate(CKR_TradeDialog& p);

  CKR_TradeDialog m_buy, m_sell;
  skd::CKR_QueryWnd m_query;
  CRect m_rcLegend;
  CBrush m_brBack;
  CFont m_fontLegend;
  void* m_pKeys = nullptr;
  int m_nKeys = 0, m_nKeyBytes = 0;
  void* m_pParams = nullptr;
  int m_nParams = 0, m_nParamBytes = 0;
  void* m_pShortcuts = nullptr;
  int m_nShortcuts = 0, m_nShortcutBytes = 0;
  krskd::HotKeyState m_hotKeys;
  int m_nHotKeysSeen = 0;
  bool m_bInit = false, m_bMaximisePending = false;
  bool m_bLeft = false;  // the trader left the window since it was first active
  bool m_bHoldingKeys = false;  // the chords are taken (the window is active)
  // The field the trader was in when the focus left the window (a switch away, a minimise, a box), and its
  // selection; null once given back, or when he moved to another field.
  struct TraderField {
    HWND field = nullptr;
    DWORD start = 0, end = 0;
  };
  TraderField m_left;
};
