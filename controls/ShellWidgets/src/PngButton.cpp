// The owner-drawn PNG button: frame choice, mouse tracking, a double click as a second press, and the
// two ways of drawing its text.
#include "KrPngButton.h"

#include <string>

#include "KrPath.h"

namespace {

// Draws a button from one image that holds four frames side by side. The load methods resolve a
// path, and Adopt takes over the bitmap and sizes the window to one frame. Mouse messages change
// the hover and draw state and invalidate the button; DrawItem then asks FrameFor for the frame
// and draws the text in the chosen form over it. Relative image paths start at the program's
// folder, not at the current directory.
std::string ButtonProgramFolder() {
  char exe[MAX_PATH] = {0};
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, so it is treated as unknown and the folder
  // comes back empty.
  std::string s(exe, n < MAX_PATH ? n : 0);
  size_t cut = s.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : s.substr(0, cut);
}

}  // namespace

// Returns null for a null path or one that does not convert to the ANSI code page's buffer. A
// drive letter or a leading separator makes the path absolute; otherwise it is joined to the
// program folder.
Gdiplus::Bitmap* KrLoadProgramImage(const wchar_t* path) {
  char narrow[MAX_PATH * 2] = {0};
  if (path == nullptr ||
      ::WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, static_cast<int>(sizeof narrow), nullptr, nullptr) <= 0)
    return nullptr;
  std::string file(narrow);
  const bool absolute = (file.size() >= 2 && file[1] == ':') || (!file.empty() && KrPathIsSep(file[0]));
  if (!absolute) {
    // ".\img\a.png" becomes "img\a.png", so the joined path has no dot part in the middle.
    if (file.size() >= 2 && file[0] == '.' && KrPathIsSep(file[1])) file = file.substr(2);
    file = KrPathJoin(ButtonProgramFolder(), file);
  }
  return KrLoadImageFile(file.c_str());
}

BEGIN_MESSAGE_MAP(PngButton, CButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

PngButton::PngButton()
    : m_bGrey(FALSE),
      m_bTracking(FALSE),
      m_bHover(FALSE),
      m_nImageWidth(0),
      m_nImageHeight(0),
      m_nFrameWidth(0),
      m_pImage(nullptr),
      m_rcButton{0, 0, 0, 0},
      m_crText(RGB(0, 0, 0)),
      m_bBold(FALSE),
      m_nLayout(-1),
      m_strImage(KR_PNGBUTTON_LOGIN_IMAGE),
      m_nTextForm(KR_PNGTEXT_BY_LOADER),
      m_bFill(FALSE),
      m_crFill(RGB(190, 190, 190)),
      m_bSelected(FALSE),
      m_nFrameOrder(KR_PNGFRAMES_DEFAULT),
      m_nDrawState(0),
      m_nLastFrame(-1),
      m_bMainVariant(FALSE) {}

PngButton::~PngButton() {
  delete m_pImage;
}

void PngButton::LoadImage() {
  // Remembers which loader ran last; DrawItem uses it to choose the text form under
  // KR_PNGTEXT_BY_LOADER.
  m_bMainVariant = FALSE;
  Adopt(KrLoadImageFile(KrPathJoin(ButtonProgramFolder(), (LPCSTR)m_strImage).c_str()));
}

void PngButton::LoadImageFile(const wchar_t* path) {
  m_bMainVariant = TRUE;
  Adopt(KrLoadProgramImage(path));
}

// Takes the image (null: none, nothing drawn) and sizes the button to one frame.
void PngButton::Adopt(Gdiplus::Bitmap* image) {
  // The button owns its image, so the former one is freed before the new pointer is stored.
  delete m_pImage;
  m_pImage = image;
  m_nImageWidth = image != nullptr ? static_cast<int>(image->GetWidth()) : 0;
  m_nImageHeight = image != nullptr ? static_cast<int>(image->GetHeight()) : 0;
  // An image 400 wide gives frames of 100; a remainder of up to 3 pixels is ignored.
  m_nFrameWidth = m_nImageWidth / 4;
  // Before the window exists the image and its sizes are kept, but nothing is resized.
  if (m_hWnd == nullptr) return;
  CRect rc;
  GetWindowRect(&rc);
  // MoveWindow places a child in its parent's client coordinates.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
  rc.right = rc.left + m_nFrameWidth;
  rc.bottom = rc.top + m_nImageHeight;
  m_rcButton = rc;
  MoveWindow(&rc, TRUE);
}

// A non-zero m_nDrawState overrides everything else: 1, 2, 4 and 8 stand for frames 0 to 3, and
// other values give -1, for which DrawItem draws no frame but still the text.
int PngButton::FrameFor(UINT itemState) const {
  if (m_nDrawState != 0) {
    switch (m_nDrawState) {
      case 1: return 0;
      case 2: return 1;
      case 4: return 2;
      case 8: return 3;
      default: return -1;
    }
  }
  // In this order hover wins over pressed, so a press under a hovering mouse still shows frame 3.
  // In the default order grey wins, then selected or pressed, then hover.
  if (m_nFrameOrder == KR_PNGFRAMES_HOVER_LAST) {
    if (m_bHover) return 3;
    if (itemState & ODS_SELECTED) return 2;
    return m_bSelected ? 1 : 0;
  }
  if (m_bGrey) return 3;
  if (m_bSelected || (itemState & ODS_SELECTED)) return 2;
  return m_bHover ? 1 : 0;
}

void PngButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const int frame = FrameFor(lpDIS->itemState);
  m_nLastFrame = frame;
  HDC dc = lpDIS->hDC;
  if (m_bFill) {
    HBRUSH fill = ::CreateSolidBrush(m_crFill);
    ::FillRect(dc, &lpDIS->rcItem, fill);
    ::DeleteObject(fill);
  }
  // Without a usable image the text is left out too, since it is placed by the frame's size.
  if (m_pImage == nullptr || m_nFrameWidth <= 0 || m_nImageHeight <= 0) return;
  // Frame 2 of frames 100 wide is copied from x = 200 in the image to the button's origin.
  if (frame >= 0) {
    Gdiplus::Graphics g(dc);
    g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_nFrameWidth, m_nImageHeight), frame * m_nFrameWidth, 0, m_nFrameWidth,
                m_nImageHeight, Gdiplus::UnitPixel);
  }
  const bool main = m_nTextForm == KR_PNGTEXT_BY_LOADER ? m_bMainVariant != FALSE : m_nTextForm == KR_PNGTEXT_MAIN;
  if (m_nTextForm == KR_PNGTEXT_NONE) return;
  if (m_nTextForm == KR_PNGTEXT_SONG13)
    DrawSong13Text(dc);
  else if (m_nTextForm == KR_PNGTEXT_ARIAL17)
    DrawCentredText(dc, 17, "Arial");
  else if (main)
    DrawMainText(dc);
  else
    DrawLoginText(dc);
}

void PngButton::DrawLoginText(HDC dc) {
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, m_crText);
  // Layout -1 draws the single caption. The others draw three texts: small ones at the top and
  // bottom, left-aligned for layout 1 and otherwise right-aligned, and a bold one in the middle.
  if (m_nLayout == -1) {
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    int textHeight = 12;
    if (m_bBold) {
      font = ::CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, VARIABLE_PITCH, "宋体");
      if (font != nullptr) oldFont = ::SelectObject(dc, font);
      textHeight = 20;
    }
    // The top is worked out from the text height: a frame 40 high starts the text at 14, or at 10
    // in bold.
    RECT rc = {0, (m_nImageHeight - textHeight) / 2, m_nFrameWidth, m_nImageHeight};
    ::DrawTextA(dc, m_strCaption, m_strCaption.GetLength(), &rc, DT_CENTER);
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
    if (font != nullptr) ::DeleteObject(font);
  } else {
    if (m_nLayout == 1) {
      RECT top = {5, 2, m_nFrameWidth, 15};
      RECT bottom = {5, m_nImageHeight - 15, m_nFrameWidth, m_nImageHeight};
      ::DrawTextA(dc, m_strTop, m_strTop.GetLength(), &top, DT_LEFT);
      ::DrawTextA(dc, m_strBottom, m_strBottom.GetLength(), &bottom, DT_BOTTOM);
    } else {
      RECT top = {0, 2, m_nFrameWidth - 5, 15};
      RECT bottom = {0, m_nImageHeight - 15, m_nFrameWidth - 5, m_nImageHeight};
      ::DrawTextA(dc, m_strTop, m_strTop.GetLength(), &top, DT_RIGHT);
      ::DrawTextA(dc, m_strBottom, m_strBottom.GetLength(), &bottom, DT_RIGHT | DT_BOTTOM);
    }
    // Created after the two small texts are drawn, so that they keep the font already in the
    // device context.
    HFONT font = ::CreateFontA(17, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               PROOF_QUALITY, VARIABLE_PITCH, "Arial");
    HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    RECT middle = {0, (m_nImageHeight - 20) / 2, m_nFrameWidth, m_nImageHeight};
    ::DrawTextA(dc, m_strMiddle, m_strMiddle.GetLength(), &middle, DT_CENTER);
    // A font must be out of the device context before it is deleted.
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
    if (font != nullptr) ::DeleteObject(font);
  }
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
}

// Uses the font and text colour the device context already has; m_crText plays no part here.
void PngButton::DrawMainText(HDC dc) {
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT rc = {0, (m_nImageHeight - 12) / 2, m_nFrameWidth, m_nImageHeight};
  ::DrawTextA(dc, m_strCaption, m_strCaption.GetLength(), &rc, DT_CENTER);
  ::SetBkMode(dc, oldMode);
}

void PngButton::DrawSong13Text(HDC dc) { DrawCentredText(dc, 13, "宋体"); }

void PngButton::DrawCentredText(HDC dc, int height, const char* face) {
  // Leaving early for an empty caption avoids creating a font for nothing.
  if (m_strCaption.IsEmpty()) return;
  HFONT font = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, face);
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT rc = {0, (m_nImageHeight - 12) / 2, m_nFrameWidth, m_nImageHeight};
  ::DrawTextA(dc, m_strCaption, m_strCaption.GetLength(), &rc, DT_CENTER);
  ::SetBkMode(dc, oldMode);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
  if (font != nullptr) ::DeleteObject(font);
}

void PngButton::OnMouseMove(UINT, CPoint) {
  // A tracking request ends when the mouse leaves, so OnMouseLeave clears the flag and the next
  // move asks again. If the request fails the flag stays FALSE and the following move retries.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    // One millisecond makes the hover message follow almost as soon as the mouse rests.
    tme.dwHoverTime = 1;
    m_bTracking = ::TrackMouseEvent(&tme);
  }
  Default();
}

LRESULT PngButton::OnMouseHover(WPARAM, LPARAM) {
  m_bHover = TRUE;
  // Draw states 4 and 8 are held against the hover; state 1 becomes 2, and 0 stays 0 so that
  // FrameFor goes on using the flags.
  if (m_nDrawState != 0 && !(m_nDrawState & (4 | 8))) m_nDrawState = 2;
  Invalidate(TRUE);
  return 0;
}

LRESULT PngButton::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = FALSE;
  m_bHover = FALSE;
  // Undoes just the hover state; 4 and 8 stay until something else changes them.
  if (m_nDrawState == 2) m_nDrawState = 1;
  Invalidate(TRUE);
  return 0;
}

void PngButton::OnLButtonDown(UINT, CPoint) {
  Invalidate(TRUE);
  // Default passes the message on to the button's own handling, which the press and the click
  // notification depend on.
  Default();
}

void PngButton::OnLButtonUp(UINT, CPoint) {
  Invalidate(TRUE);
  Default();
}

// A fast second click is a second press, not a double click.
LRESULT PngButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  return CButton::DefWindowProc(message, wParam, lParam);
}
