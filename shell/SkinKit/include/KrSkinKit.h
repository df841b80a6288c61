// The skin control framework: the timer mix-in, the interface between controls and their host, the
// control bases and the three skin buttons. Hosts (frame, login and popup) are in KrSkinHosts.h.
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrSkinDraw.h"

// ---- timer mix-in

// Periodic ticks from the multimedia timer, delivered on the owner window's thread: each tick is
// posted to the window as KrTimerExMessage() and at most one tick per timer waits in the queue. The
// owner window routes that message to DispatchTimerEx.
class CTimerEx {
public:
  CTimerEx();
  virtual ~CTimerEx();
  CTimerEx(const CTimerEx&) = delete;
  CTimerEx& operator=(const CTimerEx&) = delete;

  virtual void OnTimerEx(UINT nTimerId) = 0;

  // The window whose thread runs OnTimerEx; set before the first SetTimerEx.
  void SetTimerWindow(HWND hWnd) { m_hTimerWnd = hWnd; }
  // A periodic timer of nDelay ms; its id, 0 when the system refused (0 still takes a place).
  UINT SetTimerEx(UINT nDelay);
  // Stops the timer when this object holds it; the count of timers left.
  int KillTimerEx(UINT nTimerId);
  void KillAllTimers();
  int TimerCount() const { return static_cast<int>(m_ids.size()); }

  // For the owner window's handler of KrTimerExMessage(): runs OnTimerEx of a live timer.
  static LRESULT DispatchTimerEx(WPARAM wParam, LPARAM lParam);
  // Timer periods begun minus ended in this process (for tests).
  static int PeriodBalance();

private:
  struct Entry {
    UINT id;
    UINT_PTR token;
  };
  std::vector<Entry> m_ids;
  HWND m_hTimerWnd;
  UINT m_nPeriod;  // the period this object began, 0 when none
};
UINT KrTimerExMessage();

// ---- controls and their host

class CMessageInterface {
public:
  virtual ~CMessageInterface() {}
  virtual LRESULT OnMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) {
    (void)nId, (void)nCode, (void)wParam, (void)lParam;
    return 0;
  }
  virtual LRESULT InvalidateControl(const CRect& rect, BOOL bResetCache, class CControlBase* pControl) {
    (void)rect, (void)bResetCache, (void)pControl;
    return 0;
  }
};

enum : UINT { KR_SKIN_PRESSED = 1, KR_SKIN_CLICKED = 2, KR_SKIN_HOVER = 3, KR_SKIN_LEAVE = 4 };

class CControlBase : public CMessageInterface {
public:
  CControlBase(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, BOOL bVisible = TRUE,
               BOOL bDisabled = FALSE, BOOL bResponsive = TRUE);
  ~CControlBase() override;

  virtual void Draw(CDC& dc, const CRect& rcUpdate) = 0;
  virtual BOOL PointTest(CPoint) { return FALSE; }
  virtual BOOL SetFocus(BOOL) { return FALSE; }
  virtual void SetRect(const CRect& rc) { m_rc = rc; }
  virtual CRect GetRect() const { return m_rc; }
  virtual void SetVisible(BOOL b) { m_bVisible = b; }
  virtual void SetDisable(BOOL b) { m_bDisabled = b; }
  virtual BOOL HitTest(CPoint pt) const { return m_bVisible && m_rc.PtInRect(pt); }
  virtual BOOL OnMouseMove(UINT, CPoint) { return FALSE; }
  virtual BOOL OnLButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL OnLButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL OnTimer() { return FALSE; }

  void DrawControl(CDC& dc, const CRect& rcUpdate);
  BOOL RouteMouseMove(UINT nFlags, CPoint pt);
  BOOL RouteLButtonDown(UINT nFlags, CPoint pt);
  BOOL RouteLButtonUp(UINT nFlags, CPoint pt);
  BOOL RouteTimer();
  void SetUpdate(BOOL bValid);
  void PrepareMemDC(CDC& dc, int cx, int cy);
  void SetControlRect(const CRect& rc);
  void SetVisibleRedraw(BOOL bVisible);
  void SetDisableRedraw(BOOL bDisabled);
  void AddChild(CControlBase* p) { m_children.push_back(p); }

  UINT GetId() const { return m_nId; }
  BOOL IsVisible() const { return m_bVisible; }
  BOOL IsDisabled() const { return m_bDisabled; }
  BOOL IsResponsive() const { return m_bResponsive; }
  BOOL IsPressed() const { return m_bPressed; }
  BOOL IsCacheValid() const { return m_bUpdate; }
  BOOL IsAnimating() const { return m_bAnimating; }
  CMessageInterface* GetOwner() const { return m_pOwner; }

protected:
  // Asks the owner to repaint the control's rectangle.
  void Redraw(BOOL bResetCache) {
    if (m_pOwner != nullptr) m_pOwner->InvalidateControl(m_rc, bResetCache, this);
  }
  void Notify(UINT nCode) {
    if (m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, nCode, 0, 0);
  }
  // Copies frame nFrame of the cached strip (frames of the control's size side by side) to dc.
  void BlitFrame(CDC& dc, int nFrame);
  // Rebuilds the strip when the cache is stale: the host's pixels under the control go into every
  // frame, then paint(frameDC-graphics, frame index, frame rectangle) paints each.
  template <typename F>
  void RebuildStrip(CDC& dc, int nFrames, F paint);

  CMessageInterface* m_pOwner;
  HWND m_hWnd;
  UINT m_nId;
  CRect m_rc;
  BOOL m_bVisible;
  BOOL m_bDisabled;
  BOOL m_bResponsive;
  BOOL m_bPressed;
  BOOL m_bUpdate;
  BOOL m_bAnimating;
  std::vector<CControlBase*> m_children;
  CControlBase* m_pMouseChild;
  int m_nCacheW, m_nCacheH;
  HBITMAP m_hCacheBmp;
  HDC m_hCacheDC;
  HGDIOBJ m_hCacheOld;
};

class CControlBaseFont : public CControlBase {
public:
  CControlBaseFont(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle,
                   BOOL bVisible = TRUE, BOOL bDisabled = FALSE, BOOL bResponsive = TRUE, LPCSTR lpszFont = "宋体",
                   int nFontSize = 12, int nFontStyle = 0);

  virtual void SetTitle(const CString& s) { m_strTitle = s; }
  virtual CString GetTitle() const { return m_strTitle; }
  virtual void SetAlign(int h, int v);
  virtual void SetHAlign(int h) { SetAlign(h, m_nVAlign); }
  virtual void SetVAlign(int v) { SetAlign(m_nHAlign, v); }
  virtual void SetFont(LPCSTR lpszName, int nSize, int nStyle);
  void SetTitleRedraw(const CString& s);

  int GetHAlign() const { return m_nHAlign; }
  int GetVAlign() const { return m_nVAlign; }

protected:
  // The caption's offsets in a box of w x h beside a leading part of lead pixels (check boxes).
  void CaptionOffsets(Gdiplus::Font& font, Gdiplus::StringFormat& fmt, int w, int h, int lead, int& x, int& y,
                      CSize& text) const;

  CString m_strTitle;
  CString m_strFont;
  int m_nFontSize;
  int m_nFontStyle;
  int m_nHAlign;
  int m_nVAlign;
  Gdiplus::ARGB m_clrDisabledText;
  Gdiplus::ARGB m_clrText;
};

// Push button stretched from a four-frame image by the nine-grid rule.
class CButtonEx : public CControlBaseFont {
public:
  CButtonEx(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle = "",
            BOOL bVisible = TRUE, BOOL bDisabled = FALSE);
  ~CButtonEx() override;
  BOOL SetImage(UINT nResId, LPCSTR lpszType = "PNG");
  BOOL SetImageFile(LPCSTR lpszPath);
  int GetState() const { return m_nState; }

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  void SetDisable(BOOL b) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;
  BOOL OnLButtonUp(UINT, CPoint) override;

private:
  BOOL Changed(int nOld);
  Gdiplus::Image* m_pImage;
  int m_nFrameW, m_nFrameH;
  BOOL m_bLeaveNotified;
  int m_nState;
};

// Check box: a six-frame box image at the left and the caption beside it.
class CCheckButton : public CControlBaseFont {
public:
  CCheckButton(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle = "",
               BOOL bVisible = TRUE, BOOL bDisabled = FALSE);
  ~CCheckButton() override;
  BOOL SetImage(UINT nResId, LPCSTR lpszType = "PNG");
  BOOL SetCheck();
  BOOL GetCheck() const { return m_bChecked; }
  int GetState() const { return m_nState; }

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  void SetDisable(BOOL b) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;
  BOOL OnLButtonUp(UINT, CPoint) override;

private:
  BOOL Changed(int nOld);
  Gdiplus::Image* m_pImage;
  int m_nFrameW, m_nFrameH;
  int m_nState;
  BOOL m_bChecked;
  BOOL m_bBoxPressed;
};

// Image button that cross-fades between its normal and hover frames (the window buttons).
class CImageButton : public CControlBaseFont {
public:
  CImageButton(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle = "",
               BOOL bVisible = TRUE, BOOL bDisabled = FALSE);
  ~CImageButton() override;
  BOOL SetImage(UINT nResId, LPCSTR lpszType = "PNG");
  int GetState() const { return m_nState; }
  int GetFadeStep() const { return m_nFadeStep; }
  // The strip frame shown now: fade step + 3 while a fade runs, else the state.
  int ShownFrame() const;

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  void SetDisable(BOOL b) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;
  BOOL OnLButtonUp(UINT, CPoint) override;
  BOOL OnTimer() override;

private:
  Gdiplus::Image* m_pImage;
  int m_nFrameW, m_nFrameH;
  int m_nState;
  int m_nFadeStep;
  int m_nFadeSteps;
  BOOL m_bFade;
};
