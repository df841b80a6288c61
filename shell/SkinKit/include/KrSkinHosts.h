// Hosts of the skin controls: the frame dialog base under both main frames, the login dialog base
// (the frame base with a fixed size, one close button and its own mouse rules) and the skin popup.
#pragma once

#include <vector>

#include "KrSkinKit.h"

enum : UINT {
  KR_WM_EXIT_REQUEST = WM_USER + 900,  // the close button asks the exit-request window
  KR_WM_POPUP_DESTROYED = WM_USER + 22,  // a skin popup's window is gone (wParam 0, lParam 0)
};

class CFrameDlgBase : public CDialog, public CTimerEx, public CMessageInterface {
public:
  CFrameDlgBase(int nFrameWidth, UINT nIDTemplate);
  ~CFrameDlgBase() override;

  CControlBase* GetControl(UINT nId) const;
  BOOL LoadSkinFromResource(UINT nResId, LPCSTR lpszType = "PNG");
  BOOL LoadSkinFromFile(LPCSTR lpszPath);

  virtual void DrawControls(CDC& dc, const CRect& rcUpdate);
  virtual void ResetControls();
  virtual CControlBase* SetControlRect(CControlBase* p, const CRect& rc);
  virtual CControlBase* SetControlRect(UINT nId, const CRect& rc);
  virtual CControlBase* SetControlVisible(CControlBase* p, BOOL bVisible);
  virtual CControlBase* SetControlVisible(UINT nId, BOOL bVisible);
  virtual CControlBase* SetControlDisable(CControlBase* p, BOOL bDisabled);
  virtual CControlBase* SetControlDisable(UINT nId, BOOL bDisabled);
  virtual void InitUI(const CRect& rcClient) = 0;
  virtual void OnSizeUI(const CRect& rcClient) = 0;
  virtual LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) = 0;
  virtual void LayoutSysButtons(const CRect& rcClient);
  virtual LRESULT OnCloseButton();
  virtual void OnMinimize();
  virtual BOOL OnRestore();

  LRESULT OnMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;
  LRESULT InvalidateControl(const CRect& rc, BOOL bResetCache, CControlBase* pControl) override;
  void OnTimerEx(UINT nTimerId) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void SetExitRequestWnd(HWND h) { m_hExitWnd = h; }
  BOOL IsPinned() const { return m_bPinned; }
  BOOL IsInitialised() const { return m_bInit; }
  BYTE WasMinimizedAtLastPaint() const { return m_bMinimizedAtPaint; }
  COLORREF BackgroundColour() const { return m_clrBk; }
  BOOL IsSkinLoaded() const { return m_bSkinLoaded; }
  CSize FadeDepth() const { return CSize(m_nFadeW, m_nFadeH); }
  CControlBase* HoverControl() const { return m_pHover; }
  CControlBase* SysButton(UINT nId) const;
  void SetResizable(BOOL b) { m_bResizable = b; }
  void SetTitle(LPCSTR s) { m_strTitle = s; }

  std::vector<CControlBase*> m_vecUser, m_vecBack, m_vecSys, m_vecExtra;

protected:
  CFrameDlgBase(int nWidth, int nHeight, UINT nIDTemplate);
  virtual void CreateSysButtons(const CRect& rcClient);
  // How a host's window buttons answer a click: 0 none, else the action (1 minimize, 2 restore,
  // 3 close, 4 pin).
  virtual int SysAction(UINT nId) const;
  virtual DWORD ExtraCreateStyle() const { return 0; }
  virtual BOOL ShowAtInit() const { return FALSE; }
  // The top strip drags the window even when it is not resizable.
  virtual BOOL CaptionStrip() const { return FALSE; }
  // Paints the icon while minimized (and records nothing about being minimized).
  virtual BOOL PaintsIconMinimized() const { return FALSE; }
  // A bar reserves the screen strip it covers: windows that maximise leave it free.
  virtual BOOL ReservesStrip() const { return TRUE; }
  void PrepareBackground(CBitmap& skin);
  // Takes a skin image that was loaded (its size becomes the skin's) or not, and prepares the background.
  BOOL TakeSkin(BOOL bLoaded, CBitmap& skin, const CSize& size);
  void HoverRecheck();
  // The part of the client area (whole-window coordinates) that stays inside the work area after any move,
  // drag or display change, as the system keeps a caption reachable: by default the visible controls.
  virtual CRect KeptOnScreen() const;
  // The window position at which that part lies on the work area, for a window asked to go to at.
  CPoint KeptPosition(CPoint at) const;
  // Ends the press in hand: the capture goes, a pressed control is told the button came up away from it.
  void EndPress();
  // A press arriving while the capture of an earlier one is still held ends that one; false when the new
  // press is not on this window (it came only through that capture).
  bool TakeNewPress(CPoint pt);
  // Asks the system to drag the window, for the press in hand, at this client point.
  void AskDrag(CPoint pt);
  LRESULT SizingHitTest(CPoint ptClient);
  void TogglePin();
  void DrawIconMinimized(CDC& dc);

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnNcCalcSize(BOOL bCalc, NCCALCSIZE_PARAMS* p);
  afx_msg void OnNcPaint() {}
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon() { return (HCURSOR)m_hIcon; }
  afx_msg LRESULT OnNcHitTest(CPoint pt);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* p);
  afx_msg void OnWindowPosChanging(WINDOWPOS* p);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnMouseLeave();
  afx_msg void OnMouseHover(UINT, CPoint);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg void OnClose() { OnCloseButton(); }
  afx_msg void OnDropFiles(HDROP) {}
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnDestroy();
  afx_msg LRESULT OnTimerTick(WPARAM w, LPARAM l) { return DispatchTimerEx(w, l); }
  afx_msg LRESULT OnCaptureChangedMsg(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnNcLButtonDownMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScreenChanged(WPARAM, LPARAM);
  // Mouse rules, replaced by the login base.
  virtual void MouseMove(UINT nFlags, CPoint pt);
  virtual void MouseLeave();
  virtual void MouseHover() {}
  virtual void LButtonDown(UINT nFlags, CPoint pt);
  virtual void LButtonUp(UINT nFlags, CPoint pt);
  virtual void LButtonDblClk(UINT nFlags, CPoint pt);
  virtual void Deactivated();
  DECLARE_MESSAGE_MAP()

  BOOL m_bInit;
  BOOL m_bPinned;
  UINT m_nAnimTimer;
  BOOL m_bResizable;
  int m_nFrameW, m_nFrameH;
  COLORREF m_clrBk;
  HICON m_hIcon;
  int m_nSkinW, m_nSkinH;
  CDC m_dcBk;
  CBitmap m_bmpBk;
  HGDIOBJ m_hBkOld;
  BOOL m_bSkinLoaded;
  int m_nBorderW, m_nBorderH;
  int m_nFadeW, m_nFadeH;
  BOOL m_bTracking, m_bButtonDown, m_bCapture;
  CControlBase* m_pHover;
  CControlBase* m_pFocus;
  HWND m_hExitWnd;
  CString m_strTitle;
  BYTE m_bMinimizedAtPaint;
  BOOL m_bDragPress;  // the press that asked for a drag lasts
  int m_nDragAsked;   // drags asked for whose WM_NCLBUTTONDOWN has not come yet
};

// The login dialog's base: 580 x 426 on template 105, close button 3002, no pin, no exit request.
class CLoginDlgBase : public CFrameDlgBase {
public:
  CLoginDlgBase();
  void LayoutSysButtons(const CRect& rcClient) override;
  LRESULT OnCloseButton() override;
  CRect PressedRect() const { return m_rcPressed; }

protected:
  void CreateSysButtons(const CRect& rcClient) override;
  int SysAction(UINT nId) const override;
  DWORD ExtraCreateStyle() const override { return WS_MAXIMIZEBOX; }
  BOOL ShowAtInit() const override { return TRUE; }
  BOOL CaptionStrip() const override { return TRUE; }
  BOOL PaintsIconMinimized() const override { return TRUE; }
  BOOL ReservesStrip() const override { return FALSE; }
  void MouseMove(UINT nFlags, CPoint pt) override;
  void MouseLeave() override;
  void MouseHover() override;
  void LButtonDown(UINT nFlags, CPoint pt) override;
  void LButtonUp(UINT nFlags, CPoint pt) override;
  void LButtonDblClk(UINT nFlags, CPoint pt) override;
  void Deactivated() override;

private:
  void InvalidateOf(CControlBase* p);
  CRect m_rcPressed;
};

// A top-most skinned popup with one control list; it closes when deactivated and deletes itself.
class CDlgPopup : public CWnd, public CTimerEx, public CMessageInterface {
public:
  CDlgPopup();
  ~CDlgPopup() override;

  // 0 when the window was made, 1 when not.
  BOOL Create(CWnd* pParent, const CRect& rc, UINT nNotifyMsg, UINT nBkResId = 0, int nBkMode = 1, int nCorner = 4);
  void SetBkImage(UINT nResId, int nCorner);
  CControlBase* GetControl(UINT nId) const;
  BOOL SendMessageToParent(UINT msg, WPARAM w, LPARAM l);
  BOOL PostMessageToParent(UINT msg, WPARAM w, LPARAM l);
  void SetCloseWhenDeactivated(BOOL b) { m_bCloseOnDeactivate = b; }

  virtual void DrawWindowEx(CDC&, const CRect&) {}
  virtual void InitUI(const CRect& rcClient) = 0;
  virtual LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) = 0;
  virtual CControlBase* SetControlRect(CControlBase* p, const CRect& rc);
  virtual CControlBase* SetControlRect(UINT nId, const CRect& rc);
  virtual CControlBase* SetControlVisible(CControlBase* p, BOOL bVisible);
  virtual CControlBase* SetControlVisible(UINT nId, BOOL bVisible);
  virtual CControlBase* SetControlDisable(CControlBase* p, BOOL bDisabled);
  virtual CControlBase* SetControlDisable(UINT nId, BOOL bDisabled);

  LRESULT OnMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;
  LRESULT InvalidateControl(const CRect& rc, BOOL bResetCache, CControlBase* pControl) override;
  void OnTimerEx(UINT nTimerId) override;

  std::vector<CControlBase*> m_vecControls;

protected:
  void PostNcDestroy() override;
  void HoverRecheck();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {}
  afx_msg LRESULT OnNcHitTest(CPoint) { return HTCLIENT; }
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnMouseLeave();
  afx_msg void OnMouseHover(UINT, CPoint);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCaptureChangedMsg(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnTimerTick(WPARAM w, LPARAM l) { return DispatchTimerEx(w, l); }
  DECLARE_MESSAGE_MAP()

  BOOL m_bCreated;
  BOOL m_bTracking, m_bButtonDown, m_bCapture;
  Gdiplus::Image* m_pBkImage;
  int m_nBkW, m_nBkH;
  int m_nX, m_nY, m_nW, m_nH;
  UINT m_nNotifyMsg;
  int m_nBkMode;
  int m_nCorner;
  BOOL m_bInit;
  BOOL m_bCloseOnDeactivate;
  CControlBase* m_pHover;
  CControlBase* m_pFocus;
  UINT m_nAnimTimer;
};
