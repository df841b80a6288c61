// PngButton: an owner-drawn push button whose face is one PNG of four equal frames side by side
// (0 normal, 1 mouse over, 2 pressed, 3 grey). It tracks the mouse itself for the hover frame; a fast
// second click counts as a second press. Two ways to load: LoadImage reads the multi-account login's
// fixed image beside the program and draws one caption or three texts over it; LoadImageFile reads any
// file and draws one caption in the DC's font.
#pragma once

#include "KrAfx.h"
#include "KrExport.h"
#include "KrGdiPlus.h"

#ifdef SHELLWIDGETS_BUILD
#define PNGBUTTON_API KR_DLL_EXPORT
#else
#define PNGBUTTON_API KR_DLL_IMPORT
#endif

// The multi-account login's button image, beside the program.
#define KR_PNGBUTTON_LOGIN_IMAGE "config\\icon\\MultiLogin_ok.png"

class PNGBUTTON_API PngButton : public CButton {
 public:
  PngButton();
  ~PngButton() override;

  // The login image (KR_PNGBUTTON_LOGIN_IMAGE beside the program); the button takes one frame's size.
  void LoadImage();
  // Any image file; the caption is then drawn as the main program draws it.
  void LoadImageFile(const wchar_t* path);

  // The frame DrawItem shows for an item state (3 grey, 2 pressed, 1 hover, else 0).
  int FrameFor(UINT itemState) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  BOOL m_bGrey;      // the fourth frame whatever the mouse does
  BOOL m_bTracking;  // a hover/leave tracking request is pending
  BOOL m_bHover;     // the mouse rests over the button
  int m_nImageWidth, m_nImageHeight, m_nFrameWidth;
  Gdiplus::Bitmap* m_pImage;
  RECT m_rcButton;  // in the parent's client coordinates, set when the image is loaded
  CString m_strCaption;
  // The login variant's text: one centred caption (layout -1, bold: large bold face) or three texts
  // (layout 1: small texts at the left; any other: at the right).
  COLORREF m_crText;
  BOOL m_bBold;
  int m_nLayout;
  CString m_strTop, m_strMiddle, m_strBottom;

  // Frames drawn so far (tests look at the last one).
  int GetLastFrame() const { return m_nLastFrame; }

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseHover(WPARAM, LPARAM);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  void Adopt(Gdiplus::Bitmap* image);
  void DrawLoginText(HDC dc);
  void DrawMainText(HDC dc);
  BOOL m_bMainVariant;
  int m_nLastFrame;
};
