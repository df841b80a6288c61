// The skin drop-down menu with its items, and the skin chooser.
#include <atomic>

#include "KrSkinWidgets.h"
#include "SkinShared.h"

using kr_skin::CaptionFont;
using kr_skin::DrawCaption;
using kr_skin::LoadStrip;
using kr_skin::MakeFormat;

// ---- pure rules

int KrMenuWidthFor(int nWidth, int nLeftMargin, int nTextWidth) {
  // The width only grows. At width 120 and margin 5, text up to 111 pixels fits (120 - 5 - 4) and
  // 120 comes back; text of 130 gives 5 + 4 + 130 = 139.
  return nWidth - nLeftMargin - 4 < nTextWidth ? nLeftMargin + 4 + nTextWidth : nWidth;
}

int KrMenuLayout(const std::vector<int>& ids, int nWidth, int nLeftMargin, int nItemHeight, std::vector<CRect>& rects) {
  rects.clear();
  int y = 2;
  for (int id : ids) {
    if (id == -1) {
      // The line is one pixel high, inside a slot of four that has one pixel free above it and two
      // below.
      rects.push_back(CRect(nLeftMargin + 4, y + 1, nWidth - 9, y + 2));
      y += 4;
    } else {
      rects.push_back(CRect(2, y, nWidth - 2, y + nItemHeight));
      y += nItemHeight;
    }
  }
  return y + 2;
}

// ---- the selection record

namespace {
// Raised by the constructor and lowered by the destructor of the selection record, so a value that
// stays above zero shows records nobody has freed. It is atomic, so records may be made and freed
// on different threads.
std::atomic<int> g_selectionsAlive{0};
}

KR_MenuSelection::KR_MenuSelection(int id, BYTE check, BYTE ticked) : nId(id), bCheckItem(check), bTicked(ticked) {
  ++g_selectionsAlive;
}
KR_MenuSelection::~KR_MenuSelection() {
  --g_selectionsAlive;
}
int KR_MenuSelection::Alive() {
  return g_selectionsAlive.load();
}

// ---- CMenuItem

CMenuItem::CMenuItem(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strText,
                     int nLeftMargin, BOOL bCheckItem, BOOL bVisible, BOOL bDisabled)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strText, bVisible, bDisabled, TRUE, "宋体", 12, 0),
      m_pImage(nullptr),
      m_nImageW(0),
      m_nImageH(0),
      m_nState(bDisabled ? 3 : 0),
      m_bTicked(FALSE),
      m_bDown(FALSE),
      m_bCheckItem(bCheckItem),
      m_nLeftMargin(nLeftMargin) {
  m_nVAlign = 4;
}

CMenuItem::~CMenuItem() {
  delete m_pImage;
}

// The strip is cut into six frames for a check item and four for a plain one, the same counts Draw
// uses. A failed load leaves the frame size at zero.
BOOL CMenuItem::SetImage(UINT nResId, LPCSTR lpszType) {
  BOOL ok = LoadStrip(nResId, lpszType, m_bCheckItem ? 6 : 4, m_pImage, m_nImageW, m_nImageH);
  if (!ok) m_nImageW = m_nImageH = 0;
  m_bUpdate = FALSE;
  return ok;
}

// m_nState is the frame to show: 0 idle, 1 hovered, 3 disabled. Frame 2 means pressed on a plain
// item but ticked on a check item; 4 is ticked and hovered, 5 ticked and disabled. Enabling a
// ticked check item therefore brings it back to 2, not 0.
void CMenuItem::SetDisable(BOOL b) {
  m_bDisabled = b;
  m_nState = b ? (m_bCheckItem && m_bTicked ? 5 : 3) : (m_bTicked ? 2 : 0);
  Redraw(FALSE);
}

BOOL CMenuItem::OnMouseMove(UINT, CPoint pt) {
  // While the button is held the pressed look stays, wherever the mouse goes; OnLButtonUp settles
  // the frame again.
  if (m_bDisabled || m_bDown) return FALSE;
  int old = m_nState;
  if (m_rc.PtInRect(pt))
    m_nState = m_bCheckItem && m_bTicked ? 4 : 1;
  else
    m_nState = m_bCheckItem && m_bTicked ? 2 : 0;
  if (m_nState == old) return FALSE;
  Redraw(FALSE);
  return TRUE;
}

// Both kinds report code 1 on the press. A check item sends its tick as it was before the click,
// since the flip waits for the release, and a last argument of 1 that marks it as a check item.
BOOL CMenuItem::OnLButtonDown(UINT, CPoint pt) {
  if (m_bDisabled || !m_rc.PtInRect(pt)) return FALSE;
  m_bDown = TRUE;
  int old = m_nState;
  if (m_bCheckItem) {
    m_nState = m_bTicked ? 4 : 1;
    if (m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, 1, m_bTicked, 1);
  } else {
    m_nState = 2;
    if (m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, 1, 0, 0);
  }
  if (m_nState != old) Redraw(FALSE);
  return m_nState != old;
}

BOOL CMenuItem::OnLButtonUp(UINT, CPoint pt) {
  if (m_bDisabled) return FALSE;
  int old = m_nState;
  if (!m_rc.PtInRect(pt)) {
    m_nState = m_bCheckItem && m_bTicked ? 2 : 0;
  } else if (m_bCheckItem) {
    m_nState = m_bTicked ? 4 : 1;
    // The tick flips only if the press began on this item as well; a release that follows a press
    // elsewhere leaves it as it was.
    if (m_bDown) m_bTicked = !m_bTicked;
  } else {
    m_nState = 1;
  }
  m_bDown = FALSE;
  if (m_nState == old) return FALSE;
  Redraw(FALSE);
  // Code 2 is the finished click of a plain item. A press took the frame to 2 and the release to
  // 1, so it gets past the test for an unchanged frame; a mere hover is already at 1 and stops
  // there. Check items do not send code 2.
  if (!m_bCheckItem && m_rc.PtInRect(pt) && m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, 2, 0, 0);
  return TRUE;
}

void CMenuItem::Draw(CDC& dc, const CRect&) {
  if (m_rc.IsRectEmpty()) return;
  RebuildStrip(dc, m_bCheckItem ? 6 : 4, [&](Gdiplus::Graphics& g, int i, int x0, int w, int h) {
    // The same id of -1 that KrMenuLayout gives a one-pixel rectangle, so filling the whole frame
    // draws the line.
    if (m_nId == static_cast<UINT>(-1)) {
      // A separator is its one-pixel line.
      Gdiplus::SolidBrush line{Gdiplus::Color(Gdiplus::Color::MakeARGB(254, 200, 200, 200))};
      g.FillRectangle(&line, x0, 0, w, h);
      return;
    }
    // Frame 2 is lit only on a plain item, where it is the press; on a check item it is the
    // resting ticked look.
    bool lit = i == 1 || i == 4 || (i == 2 && !m_bCheckItem);
    if (lit) {
      Gdiplus::SolidBrush face{Gdiplus::Color(Gdiplus::Color::MakeARGB(254, 71, 156, 235))};
      g.FillRectangle(&face, x0, 0, w, h);
    }
    // The picture is centred in the left margin, and frame i of the strip is taken as the source
    // for state i.
    if (m_pImage != nullptr)
      g.DrawImage(m_pImage,
                  Gdiplus::Rect(x0 + (m_nLeftMargin - m_nImageW) / 2, (h - m_nImageH) / 2, m_nImageW, m_nImageH),
                  i * m_nImageW, 0, m_nImageW, m_nImageH, Gdiplus::UnitPixel);
    if (m_strTitle.IsEmpty()) return;
    CaptionFont cf(m_strFont, m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat fmt;
    MakeFormat(fmt);
    CSize text = TextSize(*cf.font, fmt, m_strTitle);
    int x, y;
    // The position found is relative to the area right of the margin, so the margin is added again
    // when the caption is drawn.
    kr_skin::AlignIn(m_nHAlign, m_nVAlign, w - m_nLeftMargin, h, text, x, y);
    Gdiplus::ARGB clr = i == 3 ? Gdiplus::Color::MakeARGB(254, 128, 128, 128)
                        : lit  ? Gdiplus::Color::MakeARGB(255, 255, 255, 255)
                               : Gdiplus::Color::MakeARGB(254, 56, 56, 56);
    DrawCaption(g, m_strTitle, *cf.font, fmt,
                Gdiplus::RectF((Gdiplus::REAL)(x0 + m_nLeftMargin + x), (Gdiplus::REAL)y,
                               (Gdiplus::REAL)(w - m_nLeftMargin - x), (Gdiplus::REAL)text.cy),
                clr);
  });
  BlitFrame(dc, m_nState);
}

// ---- CMenuEx

CMenuEx::CMenuEx(LPCSTR lpszFont, int nFontSize, int nFontStyle)
    : m_strFont(lpszFont),
      m_nFontSize(nFontSize),
      m_nFontStyle(nFontStyle),
      m_nLeftMargin(5),
      m_nItemHeight(20),
      m_nWidth(120),
      m_nHeight(4) {}

// Nothing is laid out here: rectangles already set stay until the next Layout, which AddMenuItem
// runs.
void CMenuEx::SetMenuWidth(int nWidth) {
  m_nLeftMargin = 5;
  m_nItemHeight = 20;
  m_nWidth = nWidth;
}

// Returns TRUE on failure, as Create does here. The height equal to the width is only provisional:
// Layout sizes the window to its items once it exists. An odd width loses a pixel to the halving,
// 121 becoming 120.
BOOL CMenuEx::ShowAt(int nWidth, CWnd* pParent, UINT nNotifyMsg, int nCentreX, int nTop) {
  CRect rc(nCentreX - nWidth / 2, nTop, nCentreX + nWidth / 2, nTop + nWidth);
  BOOL failed = Create(pParent, rc, nNotifyMsg, 0, 1, 30);
  // Shown and active, so that a click elsewhere deactivates and closes it.
  if (!failed) ShowWindow(SW_SHOW);
  return failed;
}

// Returns the number of items after the insertion, not the new item's index. An image id of -1
// means no picture.
int CMenuEx::AddMenuItem(const CString& strText, UINT nId, int nImageResId, int nInsertIndex, BOOL bCheckItem) {
  {
    CaptionFont cf(m_strFont, m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat fmt;
    MakeFormat(fmt);
    m_nWidth = KrMenuWidthFor(m_nWidth, m_nLeftMargin, TextSize(*cf.font, fmt, strText).cx);
  }
  // A check item starts enabled like any other.
  CMenuItem* item = new CMenuItem(m_hWnd, this, nId, CRect(0, 0, 0, 0), strText, m_nLeftMargin, bCheckItem);
  // The item's constructor sets a fixed font, so the menu's own font, with which the text was
  // measured above, has to be set here.
  item->SetFont(m_strFont, m_nFontSize, m_nFontStyle);
  if (nImageResId != -1) item->SetImage(static_cast<UINT>(nImageResId), "PNG");
  // An index that is negative or not below the item count appends.
  if (nInsertIndex >= 0 && nInsertIndex < static_cast<int>(m_vecControls.size()))
    m_vecControls.insert(m_vecControls.begin() + nInsertIndex, item);
  else
    m_vecControls.push_back(item);
  Layout();
  return static_cast<int>(m_vecControls.size());
}

// Works with or without a window: before creation only the rectangles and m_nHeight are set,
// afterwards the window is resized and repainted too.
void CMenuEx::Layout() {
  std::vector<int> ids;
  // The cast turns the unsigned separator id back into the -1 that KrMenuLayout looks for.
  for (CControlBase* c : m_vecControls) ids.push_back(static_cast<int>(c->GetId()));
  std::vector<CRect> rects;
  m_nHeight = KrMenuLayout(ids, m_nWidth, m_nLeftMargin, m_nItemHeight, rects);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (m_hWnd != nullptr)
      SetControlRect(m_vecControls[i], rects[i]);
    else
      m_vecControls[i]->SetRect(rects[i]);
  }
  if (m_hWnd == nullptr) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The items pass their tick in wParam and their check flag in lParam; both go into the record, and
// the parent gets the code as wParam and the record as lParam.
LRESULT CMenuEx::OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) {
  KR_MenuSelection* rec = new KR_MenuSelection(static_cast<int>(nId), lParam != 0, wParam != 0);
  HWND parent = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
  // The record belongs to the receiver once posted; a report that could not be posted is freed here.
  if (parent == nullptr || !::PostMessageA(parent, m_nNotifyMsg, nCode, reinterpret_cast<LPARAM>(rec))) delete rec;
  // Only code 2 closes the menu, so it stays open while check items are toggled. The close is
  // posted, not sent, so the item's mouse handler returns before the window goes.
  if (nCode == 2 && m_hWnd != nullptr) ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  return 0;
}

// ---- CDlgSkin

void CDlgSkin::InitUI(const CRect& rcClient) {
  // Only the first button hangs on the client width, 57 pixels wide and 14 from the right edge;
  // the other controls have fixed places.
  int W = rcClient.right;
  CImageButton* file = new CImageButton(m_hWnd, this, 2801, CRect(W - 71, 15, W - 14, 29));
  file->SetImage(140, "PNG");
  m_vecControls.push_back(file);
  // The marker is as wide as a tab, 40 pixels, and starts over the first one; OnControlMessage
  // slides it by that width.
  CPicture* marker = new CPicture(m_hWnd, this, 2810, CRect(4, 8, 44, 38));
  marker->SetImage(147, "PNG");
  m_vecControls.push_back(marker);
  CImageButton* pictureTab = new CImageButton(m_hWnd, this, 2802, CRect(3, 7, 43, 37));
  pictureTab->SetImage(142, "PNG");
  m_vecControls.push_back(pictureTab);
  CImageButton* colourTab = new CImageButton(m_hWnd, this, 2803, CRect(43, 7, 83, 37));
  colourTab->SetImage(143, "PNG");
  m_vecControls.push_back(colourTab);
  CSelectBox* colours =
      new CSelectBox(m_hWnd, this, 2811, CRect(9, 45, 214, 172), 12, 7, FALSE, Gdiplus::Color::MakeARGB(254, 0, 0, 0),
                     Gdiplus::Color::MakeARGB(128, 0, 0, 0), Gdiplus::Color::MakeARGB(254, 255, 255, 255));
  // Both boxes share one rectangle, so only one may be visible at a time; the colour box starts
  // hidden.
  colours->SetVisible(FALSE);
  colours->LoadPalette();
  m_vecControls.push_back(colours);
  CSelectBox* pictures = new CSelectBox(
      m_hWnd, this, 2812, CRect(9, 45, 214, 172), 3, 1, TRUE, Gdiplus::Color::MakeARGB(254, 255, 255, 255),
      Gdiplus::Color::MakeARGB(128, 0, 0, 0), Gdiplus::Color::MakeARGB(254, 56, 158, 221));
  for (UINT id : {137u, 138u, 139u}) pictures->AddImage(id, "PNG");
  m_vecControls.push_back(pictures);
}

LRESULT CDlgSkin::OnControlMessage(UINT nId, UINT nCode, WPARAM, LPARAM lParam) {
  if (nId == 2801 && nCode == 1) {
    PostMessageToParent(m_nNotifyMsg, 1002, lParam);
  } else if ((nId == 2811 || nId == 2812) && nCode == 1) {
    // Sent, so the parent has dealt with the choice before this returns, whereas the 2801 report
    // above is posted.
    SendMessageToParent(m_nNotifyMsg, 1001, lParam);
  } else if ((nId == 2802 && nCode == 2 && !m_bPicturePage) || (nId == 2803 && nCode == 2 && m_bPicturePage)) {
    // A tab counts only while the other page is showing. Without that test a second click on the
    // same tab would push the marker another 40 pixels. The flag flips first, so the lines below
    // read it as the new page.
    m_bPicturePage = !m_bPicturePage;
    CControlBase* marker = GetControl(2810);
    if (marker != nullptr) {
      CRect r = marker->GetRect();
      r.OffsetRect(m_bPicturePage ? -40 : 40, 0);
      SetControlRect(marker, r);
    }
    SetControlVisible(m_bPicturePage ? 2811u : 2812u, FALSE);
    SetControlVisible(m_bPicturePage ? 2812u : 2811u, TRUE);
  }
  return 0;
}
