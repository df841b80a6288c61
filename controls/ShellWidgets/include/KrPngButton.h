// PngButton: an owner-drawn push button whose face is one PNG of four equal frames side by side
// (0 normal, 1 mouse over, 2 pressed, 3 grey). It tracks the mouse itself for the hover frame; a fast
// second click counts as a second press. Two ways to load: LoadImage reads the button's strip setting
// (the multi-account login's image unless the owner names another, as the order boxes' "换" does) beside
// the program; LoadImageFile reads any file. The text form is the owner's choice: by default it follows
// the loader (LoadImage: one caption in its own font or three texts; LoadImageFile: one caption in the
// DC's font), and m_nTextForm picks either form for a strip from either loader.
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
// The order boxes' small image button ("换").
#define KR_PNGBUTTON_ORDER_IMAGE "config\\icon\\tb1-002.png"

// Text forms of m_nTextForm.
enum {
  KR_PNGTEXT_BY_LOADER = 0,  // LoadImage: KR_PNGTEXT_LAYOUT; LoadImageFile: KR_PNGTEXT_MAIN
  KR_PNGTEXT_MAIN = 1,       // the caption in the DC's font and colour
  KR_PNGTEXT_LAYOUT = 2,     // m_nLayout: one caption (bold: its own font) or three texts, in m_crText
  KR_PNGTEXT_SONG13 = 3,     // the caption centred in "宋体" of height 13
  KR_PNGTEXT_ARIAL17 = 4,    // the caption centred in "Arial" of height 17
  KR_PNGTEXT_NONE = 5,       // no text: the image's frame alone
};

// Frame orders of m_nFrameOrder.
enum {
  KR_PNGFRAMES_DEFAULT = 0,    // 3 grey, 2 pressed or selected, 1 hover, else 0
  KR_PNGFRAMES_HOVER_LAST = 1, // 3 hover, 2 pressed, 1 selected (the highlight flag), else 0
};

// Reads an image file as a GDI+ bitmap; a relative path (a leading ".\\" allowed) is taken beside the
// program. Null when the file cannot be read. The caller owns the bitmap.
PNGBUTTON_API Gdiplus::Bitmap* KrLoadProgramImage(const wchar_t* path);

class PNGBUTTON_API PngButton : public CButton {
 public:
  PngButton();
  ~PngButton() override;

  // The strip named by m_strImage, beside the program; the button takes one frame's size.
  void LoadImage();
  // Any image file (a relative path beside the program); the caption is drawn in the main program's form
  // unless m_nTextForm says otherwise.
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
  CString m_strImage;  // LoadImage's strip beside the program (KR_PNGBUTTON_LOGIN_IMAGE)
  int m_nTextForm;     // KR_PNGTEXT_*
  // The quote boards' variant: the face filled with m_crFill before the image (m_bFill), and the pressed
  // frame while the owner holds the button selected (m_bSelected, e.g. the view shown). Both off by default.
  BOOL m_bFill;
  COLORREF m_crFill;
  BOOL m_bSelected;
  int m_nFrameOrder;  // KR_PNGFRAMES_*
  // The strategy builder's variant: the owner drives the face by a draw state (1 normal, 2 hover, 4 pressed,
  // 8 disabled; frames 0 to 3, any other state draws no image); hovering turns 1 into 2 and leaving turns 2
  // back into 1. 0 (the default): the face follows the mouse and the flags above.
  int m_nDrawState;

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
  int m_nLastFrame;  // the frame the last DrawItem chose

 private:
  void Adopt(Gdiplus::Bitmap* image);
  void DrawLoginText(HDC dc);
  void DrawMainText(HDC dc);
  void DrawSong13Text(HDC dc);
  void DrawCentredText(HDC dc, int height, const char* face);
  BOOL m_bMainVariant;
};
