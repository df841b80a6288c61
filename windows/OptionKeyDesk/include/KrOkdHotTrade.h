// The option hot-key trade window "热键交易" (template 17002): the buy and the sell order panel on the left,
// the active one framed in red, the query window on the right with the batch-cancel bar over the foot of its
// first page, the key legend across the top, and the keyboard: configurable actions, the chords with a
// modifier registered system-wide, the rest reaching the window from the panels and the query lists.
// User-interface thread only.
#pragma once

#include <vector>

#include "KrDialogExt.h"
#include "KrOkdHotKeyCore.h"
#include "KrOkdQuery.h"
#include "KrOptionKeyDesk.h"

enum { IDD_OKD_HOTTRADE = 17002, IDC_OKD_LEGEND = 17007 };
enum {
  KR_OKD_HOTTRADE_TIMER = 2001,
  KR_OKD_WND_CREATED = WM_USER + 257,  // from the hub once the window is made: answered 1
  KR_OKD_HOTKEY_BASE = 0x4F00,         // the registrations' identifiers are base + 1 ... base + 5
  KR_OKD_MAXIMISE = WM_APP + 0x0D01,   // posted to itself as it is first shown: the start-up maximising
};

class CKRDialog_HotTrade : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_HotTrade)

 public:
  CKRDialog_HotTrade();
  ~CKRDialog_HotTrade() override;

  CKRDialog_OptBS& BuyPanel() { return m_buy; }
  CKRDialog_OptBS& SellPanel() { return m_sell; }
  okd::CKRDialog_Cancel& CancelBar() { return m_bar; }
  okd::CKRQueryDeck& QueryWindow() { return m_deck; }
  CStatic& LegendStatic() { return m_legend; }
  // 0 buy, 1 sell.
  int ActivePanel() const { return m_nActive; }
  bool FrameDrawn() const { return m_bFrameDrawn; }
  CRect FrameRect() const { return m_frame; }
  int LinkageFlag() const { return m_nLinkage; }
  // The registrations in force (zoom, cancellable list, buy, sell, cancel all).
  const std::vector<okdk::Slot>& Slots() const { return m_slots; }
  // Layout passes that moved the legend (a size change).
  int SizeChanges() const { return m_nSizeChanges; }
  // The least client the window takes (by the trader's hand, a layout or a caller's rectangle): its panels
  // stand apart with every row shown. (0, 0) before the panels are made.
  CSize LeastClientSize() const override;
  // The window's handle once initialised; the query panes tell it WM_USER+105.
  static HWND Current();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Rereads the parameters, the records, the legend, the starting panel and the registrations.
  void ReloadHotKeys();
  // Marks the panel active and frames it; focus: its focus-on-switch field takes the focus too.
  void Activate(int index, bool focus = true);
  // What the window does when it gets the focus itself on none of its fields: the active panel highlighted, the
  // other not, and the active panel's focus-on-switch field focused.
  void FocusActivePanel();
  // Whether a control of the window can take the focus (shown, enabled).
  bool Usable(HWND control) const;
  // The active panel's field that had the focus last, while it can take it again; else null.
  HWND TraderField();
  // The focus back to TraderField, else (none yet, or greyed since) to the active panel's focus-on-switch field.
  void FocusBack();
  // Whether a change of the window's size may move the focus: the window is active and the focus is in none of
  // its fields (a size change never moves the focus from where the trader types).
  bool FocusOutsideFields() const;
  void MaximiseOnce();
  void OnOK() override {}
  void OnCancel() override;
  void SwitchPanel(int index);
  void RunKeys(const okdk::Run& run, bool panelSwitch, bool windowActions);
  void PlaceBar();
  // Places the query deck, the legend, the bar and the two panels (shown) in the client area as it is now.
  void PlaceChildren();
  // The wider of the two panels as their windows came out.
  int PanelWidth() const;
  void Unregister();
  // Registers the chords of the records (held while the window is active).
  void TakeChords();
  CKRDialog_OptBS& Panel(int index) { return index == 1 ? m_sell : m_buy; }

  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSetFocus(CWnd* pOld);
  afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
  afx_msg LRESULT OnMaximise(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg LRESULT OnTabChanged(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnFocusBack(WPARAM, LPARAM);
  afx_msg LRESULT OnPanelCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSettingsChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnExternalCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnForwardedKey(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTypedKey(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnWindowCreated(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnPickedAgain(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKRDialog_OptBS m_buy, m_sell;
  okd::CKRDialog_Cancel m_bar;
  okd::CKRQueryDeck m_deck;
  CStatic m_legend;
  CFont m_legendFont;
  int m_nActive;
  CRect m_frame;
  bool m_bFrameDrawn;
  std::vector<okdk::HotKey> m_keys;
  std::vector<okdk::Slot> m_slots;
  CSize m_lastSize;
  bool m_bCancelling, m_bInTimer;
  int m_nLinkage;
  bool m_bInit;
  int m_nSizeChanges;
  bool m_bMaximisePending = false;  // the start-up maximising has not run yet
  bool m_bLeft = false;             // the trader left the window since it was first active
  HWND m_hLeftIn = nullptr;         // the control that had the focus when the window last lost the activation
};
