// Pieces the skin controls share inside SkinKit: the caption font, the caption format and brush, state
// strip loading and the frame-cache rebuild every cached control uses.
#pragma once

#include "KrSkinKit.h"

namespace kr_skin {

// A GDI+ font of the face in pixels; the generic sans-serif face when the named one is missing.
struct CaptionFont {
  Gdiplus::FontFamily* family;
  Gdiplus::Font* font;
  CaptionFont(const CString& face, int size, int style) {
    KrWideText wface(face);
    family = new Gdiplus::FontFamily(wface);
    if (family->GetLastStatus() != Gdiplus::Ok) {
      delete family;
      family = Gdiplus::FontFamily::GenericSansSerif()->Clone();
    }
    font = new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel);
  }
  ~CaptionFont() {
    delete font;
    delete family;
  }
  CaptionFont(const CaptionFont&) = delete;
  CaptionFont& operator=(const CaptionFont&) = delete;
};

// Captions are laid out on one line, trailing spaces measured.
inline void MakeFormat(Gdiplus::StringFormat& fmt) {
  fmt.SetAlignment(Gdiplus::StringAlignmentNear);
  fmt.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

inline void DrawCaption(Gdiplus::Graphics& g, const CString& text, Gdiplus::Font& font,
                        const Gdiplus::StringFormat& fmt, const Gdiplus::RectF& box, Gdiplus::ARGB colour) {
  KrWideText wide(text);
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  g.DrawString(wide, wide.Length(), &font, box, &fmt, &brush);
}

// Loads a state strip of nFrames frames from the resources into pImage (the old image deleted first).
inline BOOL LoadStrip(UINT nResId, LPCSTR lpszType, int nFrames, Gdiplus::Image*& pImage, int& frameW, int& frameH) {
  delete pImage;
  pImage = nullptr;
  if (!LoadImageFromResource(nResId, lpszType, pImage)) return FALSE;
  frameW = static_cast<int>(pImage->GetWidth()) / nFrames;
  frameH = static_cast<int>(pImage->GetHeight());
  return TRUE;
}

// A caption's offsets in a room of w x h: horizontal 1 centre, 2 right, else left; vertical 4 centre,
// 8 bottom, else top.
inline void AlignIn(int hAlign, int vAlign, int w, int h, const CSize& text, int& x, int& y) {
  x = hAlign == 1 ? (w - text.cx) / 2 : hAlign == 2 ? w - text.cx : 0;
  y = vAlign == 4 ? (h - text.cy) / 2 : vAlign == 8 ? h - text.cy : 0;
}

}  // namespace kr_skin

template <typename F>
void CControlBase::RebuildStrip(CDC& dc, int nFrames, F paint) {
  if (m_bUpdate) return;
  int w = m_rc.Width(), h = m_rc.Height();
  PrepareMemDC(dc, nFrames * w, h);
  for (int i = 0; i < nFrames; ++i) ::BitBlt(m_hCacheDC, i * w, 0, w, h, dc.GetSafeHdc(), m_rc.left, m_rc.top, SRCCOPY);
  Gdiplus::Graphics g(m_hCacheDC);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  for (int i = 0; i < nFrames; ++i) paint(g, i, i * w, w, h);
}
