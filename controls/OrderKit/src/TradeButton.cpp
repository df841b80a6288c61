// The trade button CButton_Ext: picture choice (OrderKitCore), the selected image, the caption and the
// trade texts, all drawn off screen over a grey background. See KrOrderKit.h.
#include "KrOrderKit.h"

namespace {

// A font of the given height, weight and face, proof quality, variable pitch.
HFONT MakeFont(int height, int weight, const char* face) {
  // A width of 0 lets GDI choose one to match the height, and a height of 0 asks for its default
  // size.
  return ::CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH, face);
}

// Draws a text with a font selected for the call (none: the DC's font).
void DrawWith(HDC dc, HFONT font, const CString& text, RECT rc, UINT format) {
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  ::DrawTextA(dc, text, text.GetLength(), &rc, format);
  // The old font has to be back before the caller deletes this one: a GDI font must not be deleted
  // while it is selected into a DC.
  if (old != nullptr) ::SelectObject(dc, old);
}

}  // namespace

CButton_Ext::CButton_Ext()
    : m_bHeldDown(FALSE),
      m_pSelectedImage(nullptr),
      m_crHighlight(RGB(0, 0, 0)),
      m_crNormal(RGB(0, 0, 0)),
      m_bSelected(FALSE),
      m_nSide(KR_TRADE_SIDE_CAPTION),
      m_nCaptionWeight(FW_NORMAL),
      m_crLastText(CLR_INVALID),
      m_bLastSelected(FALSE) {}

CButton_Ext::~CButton_Ext() {
  delete m_pSelectedImage;
}

// second chooses the target: 0 loads the normal strip, any other value replaces the selected
// image. The latter is not measured here; DrawItem cuts it by the normal strip's frame size, so
// both need the same layout.
void CButton_Ext::SetImageFile(const wchar_t* path, int second) {
  if (second == 0) {
    LoadImageFile(path);
    return;
  }
  delete m_pSelectedImage;
  m_pSelectedImage = KrLoadProgramImage(path);
}

// Only stores the values; they appear at the next draw. With side KR_TRADE_SIDE_CAPTION, DrawTexts
// shows the caption instead of these texts.
void CButton_Ext::SetTradeInfo(int side, CString title, CString price, CString quantity) {
  m_nSide = side;
  m_strTitle = title;
  m_strPrice = price;
  m_strQuantity = quantity;
}

void CButton_Ext::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const KrTradeButtonPicture pick = KrTradeButtonPick(m_bGrey != FALSE, m_bHeldDown != FALSE,
                                                      (lpDIS->itemState & ODS_SELECTED) != 0, m_bHover != FALSE);
  // Recorded before the test for a missing strip, so the chosen frame is known even when nothing
  // is drawn.
  m_nLastFrame = pick.nIndex;
  m_bLastSelected = m_bSelected;
  if (m_pImage == nullptr || m_nFrameWidth <= 0 || m_nImageHeight <= 0) return;  // no strip: an invisible button
  CKR_MemDC dc(CDC::FromHandle(lpDIS->hDC));
  dc.FillSolidRect(&lpDIS->rcItem, RGB(190, 190, 190));
  // A selected button whose selected image is missing does not fall back to the normal strip: it
  // shows the texts on plain grey.
  Gdiplus::Bitmap* image = m_bSelected ? m_pSelectedImage : m_pImage;
  if (image != nullptr && m_nFrameWidth > 0 && m_nImageHeight > 0) {
    Gdiplus::Graphics g(dc.m_hDC);
    // The frames lie side by side, so the index times the width gives the source's left edge:
    // frame 2 of a strip with 60-pixel frames starts at x = 120.
    g.DrawImage(image, Gdiplus::Rect(0, 0, m_nFrameWidth, m_nImageHeight), pick.nIndex * m_nFrameWidth, 0,
                m_nFrameWidth, m_nImageHeight, Gdiplus::UnitPixel);
  }
  DrawTexts(dc.m_hDC, pick.bHighlighted);
}

void CButton_Ext::DrawTexts(HDC dc, bool highlighted) {
  const int w = m_nFrameWidth, h = m_nImageHeight;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF colour;
  // The caption always takes m_crHighlight, whatever the button's state; only the trade texts
  // choose their colour by side, selection and highlight.
  if (m_nSide == KR_TRADE_SIDE_CAPTION) {
    colour = m_crHighlight;
    ::SetTextColor(dc, colour);
    HFONT font = m_bBold ? MakeFont(20, m_nCaptionWeight, "宋体") : nullptr;
    // The text height used for centring. In a button 40 high, a bold caption starts at (40 - 20) /
    // 2 = 10 and a plain one at 14.
    const int t = m_bBold ? 20 : 12;
    DrawWith(dc, font, m_strCaption, RECT{0, (h - t) / 2, w, h}, DT_CENTER);
    if (font != nullptr) ::DeleteObject(font);
  } else {
    colour = KrTradeButtonTextColour(m_nSide, m_bSelected != FALSE, highlighted, m_crHighlight, m_crNormal);
    ::SetTextColor(dc, colour);
    HFONT title = MakeFont(25, FW_BOLD, "Arial");
    // The title sits at the bottom of the lower half. DT_BOTTOM takes effect only together with
    // DT_SINGLELINE.
    DrawWith(dc, title, m_strTitle, RECT{0, h / 2, w, h}, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    if (title != nullptr) ::DeleteObject(title);
    HFONT price = MakeFont(0, FW_NORMAL, "Arial");
    // The buy side has its price at the left edge and the other side at the right, each 5 pixels
    // in.
    if (m_nSide == KR_TRADE_SIDE_BUY)
      DrawWith(dc, price, m_strPrice, RECT{5, 2, w, h}, DT_LEFT);
    else
      DrawWith(dc, price, m_strPrice, RECT{5, 2, w - 5, h}, DT_RIGHT);
    if (price != nullptr) ::DeleteObject(price);
  }
  m_crLastText = colour;
  ::SetBkMode(dc, oldMode);
}
