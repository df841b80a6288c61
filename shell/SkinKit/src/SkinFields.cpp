// The skin text field, select box, picture and label.
#include <algorithm>

#include "KrSkinWidgets.h"
#include "SkinShared.h"

using kr_skin::CaptionFont;
using kr_skin::DrawCaption;
using kr_skin::LoadStrip;
using kr_skin::MakeFormat;

// ---- pure rules

CRect KrEditTextRect(const CRect& rc, int nButtonFrameW) {
  return CRect(rc.left + 6, rc.top + 4, rc.right - nButtonFrameW - 3, rc.bottom - 4);
}

CRect KrEditButtonRect(const CRect& rc, int nButtonFrameW, int nButtonH) {
  int top = rc.top + (rc.Height() - nButtonH) / 2;
  return CRect(rc.right - nButtonFrameW - 2, top, rc.right - 2, top + nButtonH);
}

KrSelectGrid KrSelectGridOf(int w, int h, int nColumns, int nRows) {
  KrSelectGrid g = {0, 0, 0, 0};
  if (nColumns <= 0 || nRows <= 0) return g;
  g.cellW = w / nColumns;
  g.cellH = h / nRows;
  g.x0 = (w - g.cellW * nColumns) / 2;
  g.y0 = (h - g.cellH * nRows) / 2;
  return g;
}

namespace {
#define KR_SWATCH(rgb) (0xFE000000u | 0x##rgb##u)
const Gdiplus::ARGB kPalette[KR_SKIN_PALETTE_SIZE] = {
    KR_SWATCH(7E0000), KR_SWATCH(844A00), KR_SWATCH(746700), KR_SWATCH(486A00), KR_SWATCH(005C56), KR_SWATCH(0B4B6C),
    KR_SWATCH(003158), KR_SWATCH(01004C), KR_SWATCH(2F004A), KR_SWATCH(500040), KR_SWATCH(700135), KR_SWATCH(202020),
    KR_SWATCH(960000), KR_SWATCH(965400), KR_SWATCH(968900), KR_SWATCH(4D7600), KR_SWATCH(006861), KR_SWATCH(005582),
    KR_SWATCH(003C74), KR_SWATCH(002E74), KR_SWATCH(440041), KR_SWATCH(66013F), KR_SWATCH(A4002E), KR_SWATCH(353535),
    KR_SWATCH(B20000), KR_SWATCH(AC6900), KR_SWATCH(C2B601), KR_SWATCH(6A940F), KR_SWATCH(00827A), KR_SWATCH(0074AA),
    KR_SWATCH(004B86), KR_SWATCH(003484), KR_SWATCH(53007A), KR_SWATCH(880056), KR_SWATCH(BE0035), KR_SWATCH(4F4F4F),
    KR_SWATCH(E60005), KR_SWATCH(E89107), KR_SWATCH(DCCF00), KR_SWATCH(7CAD14), KR_SWATCH(009C8F), KR_SWATCH(0086B8),
    KR_SWATCH(3367BE), KR_SWATCH(00469E), KR_SWATCH(5B0086), KR_SWATCH(A91E63), KR_SWATCH(E60046), KR_SWATCH(6E6E6E),
    KR_SWATCH(D8442B), KR_SWATCH(F49500), KR_SWATCH(F0E100), KR_SWATCH(8EC21F), KR_SWATCH(00AC9D), KR_SWATCH(019CE4),
    KR_SWATCH(4489C9), KR_SWATCH(4A6AC5), KR_SWATCH(7B31A6), KR_SWATCH(D70C71), KR_SWATCH(EB6673), KR_SWATCH(8F8F8F),
    KR_SWATCH(EC6941), KR_SWATCH(FFAF31), KR_SWATCH(FFF053), KR_SWATCH(B3CA65), KR_SWATCH(07C2B7), KR_SWATCH(01B8F4),
    KR_SWATCH(6596E8), KR_SWATCH(6B80C4), KR_SWATCH(8957A0), KR_SWATCH(E85F96), KR_SWATCH(F58088), KR_SWATCH(ACACAC),
    KR_SWATCH(F29B75), KR_SWATCH(F9C68A), KR_SWATCH(FFF58F), KR_SWATCH(CAE198), KR_SWATCH(85CCC8), KR_SWATCH(7DCBF4),
    KR_SWATCH(89ABDA), KR_SWATCH(8D97CA), KR_SWATCH(A989BC), KR_SWATCH(F19EBB), KR_SWATCH(F19C9C), KR_SWATCH(C6C6C6),
};
#undef KR_SWATCH
}  // namespace

const Gdiplus::ARGB* KrSkinPalette() {
  return kPalette;
}

BOOL KrSplitHighlight(const CString& title, const CString& highlight, int nStart, CString parts[3]) {
  if (highlight.IsEmpty() || nStart < 0 || nStart > title.GetLength()) return FALSE;
  int at = title.Find(highlight, nStart);
  if (at < 0) return FALSE;
  parts[0] = title.Left(at);
  parts[1] = highlight;
  parts[2] = title.Mid(at + highlight.GetLength());
  return TRUE;
}

// ---- CEditEx

CEditEx::CEditEx(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CString& strText, BOOL bPassword, BOOL bVisible,
                 BOOL bDisabled, const CRect& rc)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strText, bVisible, bDisabled, TRUE, "宋体", 12, 0),
      m_nMaxLen(-1),
      m_pBkImage(nullptr),
      m_pButtonImage(nullptr),
      m_nBkW(0),
      m_nBkH(0),
      m_nButtonW(0),
      m_nButtonH(0),
      m_bPassword(bPassword),
      m_bDropped(FALSE),
      m_bPressed(FALSE),
      m_nButtonState(bDisabled ? 3 : 0),
      m_nHover(0),
      m_pEdit(nullptr) {
  m_editFont.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, FF_SWISS, "宋体");
  if (m_bPassword) {
    // A password given at construction is kept as the real text; the title shows its mask.
    m_strRealText = strText;
    m_strTitle = CString('*', strText.GetLength());
  }
  SetRect(rc);
}

CEditEx::~CEditEx() {
  if (m_pEdit != nullptr) {
    if (m_bPassword && ::IsWindow(m_pEdit->m_hWnd)) m_pEdit->SetWindowText("");
    m_pEdit->DestroyWindow();
    delete m_pEdit;
  }
  Wipe(m_strRealText);
  if (m_bPassword) Wipe(m_strTitle);
  delete m_pBkImage;
  delete m_pButtonImage;
}

void CEditEx::Wipe(CString& s) {
  int n = s.GetLength();
  if (n > 0) ::SecureZeroMemory(s.GetBuffer(n), n);
  s.ReleaseBuffer(0);
  s.Empty();
}

BOOL CEditEx::SetBkImage(LPCSTR lpszType) {
  BOOL ok = LoadStrip(151, lpszType, 2, m_pBkImage, m_nBkW, m_nBkH);
  if (!ok) m_nBkW = m_nBkH = 0;
  return ok;
}

BOOL CEditEx::SetButtonImage(LPCSTR lpszType) {
  BOOL ok = LoadStrip(156, lpszType, 4, m_pButtonImage, m_nButtonW, m_nButtonH);
  if (!ok) m_nButtonW = m_nButtonH = 0;
  return ok;
}

void CEditEx::SetRect(const CRect& rc) {
  m_rc = rc;
  m_rcText = KrEditTextRect(rc, m_nButtonW);
}

CRect CEditEx::GetButtonRect() const {
  return KrEditButtonRect(m_rc, m_nButtonW, m_nButtonH);
}

CString CEditEx::GetText() const {
  if (m_pEdit != nullptr) {
    CString s;
    m_pEdit->GetWindowText(s);
    return s;
  }
  return m_strTitle;
}

CString CEditEx::GetRealText() const {
  if (!m_bPassword || m_pEdit != nullptr) return GetText();
  return m_strRealText;
}

void CEditEx::SetText(const CString& s) {
  if (m_pEdit != nullptr) {
    m_pEdit->SetWindowText(s);
    return;
  }
  if (m_bPassword) {
    Wipe(m_strRealText);
    m_strRealText = s;
    SetTitleRedraw(CString('*', s.GetLength()));
    return;
  }
  SetTitleRedraw(s);
}

void CEditEx::BeginEdit(UINT nId, BOOL bEditable) {
  if (m_pEdit != nullptr || m_hWnd == nullptr) return;
  CWnd* owner = CWnd::FromHandle(m_hWnd);
  m_pEdit = new CEdit;
  CRect r(m_rcText.left - 1, m_rcText.top + 2, m_rcText.right, m_rcText.bottom);
  if (!m_pEdit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, r, owner, nId)) {
    delete m_pEdit;
    m_pEdit = nullptr;
    return;
  }
  m_pEdit->SetFont(&m_editFont);
  if (m_bPassword) {
    m_strTitle = m_strRealText;
    m_pEdit->SetPasswordChar('*');
  }
  m_pEdit->SetWindowText(m_strTitle);
  if (m_bPassword) {
    // The title holds the clear text only while it is copied into the editor.
    Wipe(m_strTitle);
    m_strTitle = CString('*', m_strRealText.GetLength());
  }
  // Only -1 means no limit. A limit of 0 allows nothing: Windows reads a text limit of 0 as the largest
  // one, so such an editor is made read-only instead.
  if (!bEditable || m_bDisabled || m_nMaxLen == 0)
    m_pEdit->SetReadOnly(TRUE);
  else if (m_nMaxLen > 0)
    m_pEdit->SetLimitText(static_cast<UINT>(m_nMaxLen));
  m_pEdit->SetSel(0, -1);
  m_pEdit->SetFocus();
}

void CEditEx::EndEdit() {
  if (m_pEdit == nullptr) return;
  CString typed;
  m_pEdit->GetWindowText(typed);
  if (m_bPassword) {
    Wipe(m_strRealText);
    m_strRealText = typed;
    m_strTitle = CString('*', typed.GetLength());
    Wipe(typed);
    m_pEdit->SetWindowText("");
  } else {
    m_strTitle = typed;
  }
  m_pEdit->DestroyWindow();
  delete m_pEdit;
  m_pEdit = nullptr;
  if (m_bVisible) Redraw(TRUE);
}

BOOL CEditEx::ResetDrop() {
  int oldState = m_nButtonState, oldHover = m_nHover;
  m_bDropped = FALSE;
  m_nButtonState = m_bDisabled ? 3 : 0;
  m_nHover = 0;
  EndEdit();
  return ChangedSince(oldState, oldHover);
}

BOOL CEditEx::ChangedSince(int nOldState, int nOldHover) {
  if (m_nButtonState == nOldState && m_nHover == nOldHover) return FALSE;
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

void CEditEx::SetDisable(BOOL b) {
  m_bDisabled = b;
  m_nButtonState = b ? 3 : 0;
}

BOOL CEditEx::PointTest(CPoint pt) {
  if (m_bDropped) return FALSE;
  BOOL onButton = m_pButtonImage != nullptr && GetButtonRect().PtInRect(pt);
  return m_nButtonState == 0 ? onButton : !onButton;
}

BOOL CEditEx::OnMouseMove(UINT, CPoint pt) {
  int oldState = m_nButtonState, oldHover = m_nHover;
  if (m_rc.PtInRect(pt)) {
    m_nHover = 1;
    if (m_nButtonState != 2) m_nButtonState = GetButtonRect().PtInRect(pt) && m_pButtonImage != nullptr ? 1 : 0;
  } else if (m_nButtonState != 2) {
    m_nHover = 0;
    m_nButtonState = 0;
  }
  return ChangedSince(oldState, oldHover);
}

void CEditEx::ReportAndEdit(UINT nCode, BOOL bOnButton) {
  if (bOnButton) {
    if (m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, nCode, 1, 0);
    EndEdit();
    return;
  }
  if (m_bDisabled) {
    EndEdit();
    return;
  }
  BeginEdit();
  if (m_pOwner != nullptr) m_pOwner->OnMessage(m_nId, nCode, 2, 0);
}

BOOL CEditEx::OnLButtonDown(UINT, CPoint pt) {
  int oldState = m_nButtonState, oldHover = m_nHover;
  if (!m_rc.PtInRect(pt)) {
    m_nHover = 0;
    m_nButtonState = 0;
    return ChangedSince(oldState, oldHover);
  }
  BOOL onButton = m_pButtonImage != nullptr && GetButtonRect().PtInRect(pt);
  if (onButton) {
    m_bPressed = TRUE;
    m_bDropped = !m_bDropped;
    m_nButtonState = m_bDropped ? 2 : 1;
  } else if (m_bDropped) {
    m_bDropped = FALSE;
    m_nButtonState = 1;
  }
  ReportAndEdit(1, onButton);
  return ChangedSince(oldState, oldHover);
}

BOOL CEditEx::OnLButtonUp(UINT, CPoint pt) {
  int oldState = m_nButtonState, oldHover = m_nHover;
  if (m_rc.PtInRect(pt)) {
    m_nHover = 1;
    BOOL onButton = m_pButtonImage != nullptr && GetButtonRect().PtInRect(pt);
    m_nButtonState = m_bDropped ? 2 : onButton ? 1 : 0;
    ReportAndEdit(2, onButton);
  } else if (!m_bDropped) {
    m_nHover = 0;
    m_nButtonState = 0;
  }
  m_bPressed = FALSE;
  return ChangedSince(oldState, oldHover);
}

void CEditEx::Draw(CDC& dc, const CRect&) {
  {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    if (m_pBkImage != nullptr) DrawNineGrid(g, m_pBkImage, 4, m_rc, m_nHover ? m_nBkW : 0, 0, m_nBkW, m_nBkH);
    if (m_pButtonImage != nullptr)
      g.DrawImage(m_pButtonImage,
                  Gdiplus::Rect(m_rc.right - m_nButtonW - 1, m_rc.top + (m_rc.Height() - m_nButtonH) / 2, m_nButtonW,
                                m_nButtonH),
                  m_nButtonState * m_nButtonW, 0, m_nButtonW, m_nButtonH, Gdiplus::UnitPixel);
  }
  if (m_strTitle.IsEmpty()) return;
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColour = dc.SetTextColor(RGB(0, 28, 48));
  CFont* oldFont = dc.SelectObject(&m_editFont);
  CRect t(m_rcText.left, m_rcText.top + 2, m_rcText.right, m_rcText.bottom - 2);
  ::DrawTextA(dc.GetSafeHdc(), m_strTitle, m_strTitle.GetLength(), &t, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
  dc.SelectObject(oldFont);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

// ---- CSelectBox

CSelectBox::CSelectBox(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, int nColumns, int nRows,
                       BOOL bPictureMode, Gdiplus::ARGB clrGrid, Gdiplus::ARGB clrHover, Gdiplus::ARGB clrSelect)
    : CControlBase(hWnd, pOwner, nId, rc, TRUE, FALSE, TRUE),
      m_bPictureMode(bPictureMode),
      m_nColumns(nColumns),
      m_nRows(nRows),
      m_clrGrid(clrGrid),
      m_clrHover(clrHover),
      m_clrSelect(clrSelect),
      m_nHoverCol(-1),
      m_nHoverRow(-1),
      m_nSelCol(-1),
      m_nSelRow(-1) {}

CSelectBox::~CSelectBox() {
  for (Gdiplus::Image* p : m_images) delete p;
}

KrSelectGrid CSelectBox::Grid() const {
  return KrSelectGridOf(m_rc.Width(), m_rc.Height(), m_nColumns, m_nRows);
}

BOOL CSelectBox::AddImage(UINT nResId, LPCSTR lpszType) {
  if (static_cast<int>(m_images.size()) >= m_nRows * m_nColumns) return FALSE;
  Gdiplus::Image* img = nullptr;
  if (!LoadImageFromResource(nResId, lpszType, img)) return FALSE;
  m_images.push_back(img);
  m_sizes.push_back(CSize(static_cast<int>(img->GetWidth()), static_cast<int>(img->GetHeight())));
  if (m_bVisible) Redraw(TRUE);
  return TRUE;
}

void CSelectBox::LoadPalette() {
  m_colours.clear();
  int n = std::min(m_nRows * m_nColumns, static_cast<int>(KR_SKIN_PALETTE_SIZE));
  for (int i = 0; i < n; ++i) m_colours.push_back(kPalette[i]);
  m_bUpdate = FALSE;
}

CRect CSelectBox::CellSquare(const KrSelectGrid& g, int c, int r) const {
  int x = m_rc.left + g.x0 + c * g.cellW, y = m_rc.top + g.y0 + r * g.cellH;
  return CRect(x, y, x + g.cellW, y + g.cellH);
}

void CSelectBox::Draw(CDC& dc, const CRect&) {
  KrSelectGrid gr = Grid();
  // Three layers side by side in the cache: base, hover, selection.
  RebuildStrip(dc, 3, [&](Gdiplus::Graphics& g, int layer, int x0, int, int) {
    int gx = x0 + gr.x0, gy = gr.y0;
    Gdiplus::Pen grid{Gdiplus::Color(m_clrGrid), 1};
    for (int r = 0; r <= m_nRows; ++r)
      g.DrawLine(&grid, gx, gy + r * gr.cellH, gx + m_nColumns * gr.cellW, gy + r * gr.cellH);
    for (int c = 0; c <= m_nColumns; ++c)
      g.DrawLine(&grid, gx + c * gr.cellW, gy, gx + c * gr.cellW, gy + m_nRows * gr.cellH);
    int filled = m_bPictureMode ? static_cast<int>(m_images.size()) : static_cast<int>(m_colours.size());
    for (int j = 0; j < filled && j < m_nRows * m_nColumns; ++j) {
      int c = j % m_nColumns, r = j / m_nColumns;
      Gdiplus::Rect inner(gx + c * gr.cellW + 1, gy + r * gr.cellH + 1, gr.cellW - 1, gr.cellH - 1);
      if (m_bPictureMode) {
        g.DrawImage(m_images[j], inner, 0, 0, m_sizes[j].cx, m_sizes[j].cy, Gdiplus::UnitPixel);
      } else {
        Gdiplus::SolidBrush b{Gdiplus::Color(m_colours[j])};
        g.FillRectangle(&b, inner);
      }
      if (layer == 1) {
        Gdiplus::SolidBrush hover{Gdiplus::Color(m_clrHover)};
        g.FillRectangle(&hover, inner);
      }
    }
    if (layer != 2) return;
    int p = m_bPictureMode ? 2 : 1;
    Gdiplus::Pen sel{Gdiplus::Color(m_clrSelect), static_cast<Gdiplus::REAL>(p)};
    for (int r = 0; r < m_nRows; ++r)
      for (int c = 0; c < m_nColumns; ++c)
        g.DrawRectangle(&sel, gx + c * gr.cellW + p, gy + r * gr.cellH + p, gr.cellW - p - 1, gr.cellH - p - 1);
  });
  BlitFrame(dc, 0);
  if (m_hCacheDC == nullptr) return;
  auto square = [&](int layer, int c, int r) {
    if (c < 0 || r < 0) return;
    CRect s = CellSquare(gr, c, r);
    ::BitBlt(dc.GetSafeHdc(), s.left, s.top, s.Width(), s.Height(), m_hCacheDC,
             layer * m_rc.Width() + s.left - m_rc.left, s.top - m_rc.top, SRCCOPY);
  };
  square(2, m_nSelCol, m_nSelRow);
  square(1, m_nHoverCol, m_nHoverRow);
}

BOOL CSelectBox::OnMouseMove(UINT, CPoint pt) {
  if (m_bDisabled) return FALSE;
  KrSelectGrid gr = Grid();
  CRect area(m_rc.left + gr.x0, m_rc.top + gr.y0, m_rc.left + gr.x0 + gr.cellW * m_nColumns,
             m_rc.top + gr.y0 + gr.cellH * m_nRows);
  int c = -1, r = -1;
  if (area.PtInRect(pt) && gr.cellW > 0 && gr.cellH > 0) {
    c = (pt.x - area.left) / gr.cellW;
    r = (pt.y - area.top) / gr.cellH;
    if (c == m_nSelCol && r == m_nSelRow) c = r = -1;
  }
  if (c == m_nHoverCol && r == m_nHoverRow) return FALSE;
  m_nHoverCol = c;
  m_nHoverRow = r;
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

BOOL CSelectBox::OnLButtonDown(UINT, CPoint pt) {
  if (m_bDisabled || !m_rc.PtInRect(pt) || m_nHoverCol < 0) return FALSE;
  BOOL changed = m_nHoverCol != m_nSelCol || m_nHoverRow != m_nSelRow;
  m_nSelCol = m_nHoverCol;
  m_nSelRow = m_nHoverRow;
  m_nHoverCol = m_nHoverRow = -1;
  if (changed && m_pOwner != nullptr) {
    int index = m_nSelCol + m_nColumns * m_nSelRow;
    KR_SelectRecord rec = {0, 0xFF000000u, index};
    if (!m_bPictureMode) {
      rec.nColour = 1;
      rec.clr = index < static_cast<int>(m_colours.size()) ? m_colours[index] : 0;
    }
    m_pOwner->OnMessage(m_nId, 1, 0, reinterpret_cast<LPARAM>(&rec));
  }
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

// ---- CPicture

CPicture::CPicture(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc)
    : CControlBase(hWnd, pOwner, nId, rc, TRUE, FALSE, FALSE),
      m_pImage(nullptr),
      m_nImageW(0),
      m_nImageH(0),
      m_nVAlign(1),
      m_nHAlign(4),
      m_nDrawMode(0),
      m_nCorner(0) {}

CPicture::~CPicture() {
  delete m_pImage;
}

BOOL CPicture::SetImage(UINT nResId, LPCSTR lpszType) {
  delete m_pImage;
  m_pImage = nullptr;
  m_nImageW = m_nImageH = 0;
  BOOL ok = LoadImageFromResource(nResId, lpszType, m_pImage);
  if (ok) {
    m_nImageW = static_cast<int>(m_pImage->GetWidth());
    m_nImageH = static_cast<int>(m_pImage->GetHeight());
  }
  Redraw(TRUE);
  return ok;
}

BOOL CPicture::SetImageFile(LPCSTR lpszPath) {
  delete m_pImage;
  m_pImage = KrLoadImageFile(lpszPath);
  m_nImageW = m_nImageH = 0;
  BOOL ok = m_pImage != nullptr && m_pImage->GetLastStatus() == Gdiplus::Ok;
  if (ok) {
    m_nImageW = static_cast<int>(m_pImage->GetWidth());
    m_nImageH = static_cast<int>(m_pImage->GetHeight());
  }
  Redraw(TRUE);
  return ok;
}

CPoint CPicture::ImageOffset() const {
  int w = m_rc.Width(), h = m_rc.Height();
  int x = m_nHAlign == 0 ? 0 : m_nHAlign == 2 ? w - m_nImageW : (w - m_nImageW) / 2;
  int y = m_nVAlign == 0 ? 0 : m_nVAlign == 8 ? h - m_nImageH : (h - m_nImageH) / 2;
  return CPoint(x, y);
}

void CPicture::Draw(CDC& dc, const CRect&) {
  RebuildStrip(dc, 1, [&](Gdiplus::Graphics& g, int, int, int w, int h) {
    if (m_pImage == nullptr || m_nImageW <= 0) return;
    if (m_nDrawMode == 0) {
      CPoint at = ImageOffset();
      g.DrawImage(m_pImage, Gdiplus::Rect(at.x, at.y, m_nImageW, m_nImageH), 0, 0, m_nImageW, m_nImageH,
                  Gdiplus::UnitPixel);
    } else if (m_nDrawMode == 3) {
      DrawNineGrid(g, m_pImage, m_nCorner, CRect(0, 0, w, h), 0, 0, m_nImageW, m_nImageH);
    }
  });
  BlitFrame(dc, 0);
}

// ---- CStaticText

CStaticText::CStaticText(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strText,
                         Gdiplus::ARGB clrText, LPCSTR lpszFont, int nFontSize, int nFontStyle, BOOL bVisible)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strText, bVisible, FALSE, FALSE, lpszFont, nFontSize, nFontStyle),
      m_pIcon(nullptr),
      m_nIconW(0),
      m_nIconH(0),
      m_bFillBk(0),
      m_clrFill(Gdiplus::Color::MakeARGB(255, 0, 128, 0)),
      m_clrHighlight(Gdiplus::Color::MakeARGB(255, 237, 128, 27)),
      m_nHighlightStart(0) {
  m_clrText = clrText;
}

CStaticText::~CStaticText() {
  delete m_pIcon;
}

BOOL CStaticText::SetIcon(UINT nResId, LPCSTR lpszType) {
  BOOL ok = LoadStrip(nResId, lpszType, 1, m_pIcon, m_nIconW, m_nIconH);
  if (!ok) m_nIconW = m_nIconH = 0;
  if (m_bVisible) Redraw(TRUE);
  return ok;
}

void CStaticText::Draw(CDC& dc, const CRect&) {
  RebuildStrip(dc, 1, [&](Gdiplus::Graphics& g, int, int, int w, int h) {
    if (m_bFillBk) {
      Gdiplus::SolidBrush fill{Gdiplus::Color(m_clrFill)};
      g.FillRectangle(&fill, 0, 0, w, h);
    }
    int offset = 0;
    if (m_pIcon != nullptr) {
      g.DrawImage(m_pIcon, Gdiplus::Rect(0, (h - m_nIconH) / 2, m_nIconW, m_nIconH), 0, 0, m_nIconW, m_nIconH,
                  Gdiplus::UnitPixel);
      offset = m_nIconW + 5;
    }
    if (m_strTitle.IsEmpty()) return;
    CaptionFont cf(m_strFont, m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat fmt;
    MakeFormat(fmt);
    CSize text = TextSize(*cf.font, fmt, m_strTitle);
    int x, y;
    kr_skin::AlignIn(m_nHAlign, m_nVAlign, w - offset, h, text, x, y);
    auto run = [&](const CString& s, int at, Gdiplus::ARGB clr) {
      if (s.IsEmpty()) return;
      CSize sz = TextSize(*cf.font, fmt, s);
      // The box reaches the control's right edge: a box of the measured width would clip the last glyph.
      DrawCaption(g, s, *cf.font, fmt,
                  Gdiplus::RectF((Gdiplus::REAL)at, (Gdiplus::REAL)y, (Gdiplus::REAL)std::max((int)sz.cx, w - at),
                                 (Gdiplus::REAL)sz.cy),
                  clr);
    };
    CString parts[3];
    if (!KrSplitHighlight(m_strTitle, m_strHighlight, m_nHighlightStart, parts)) {
      run(m_strTitle, offset + x, m_clrText);
      return;
    }
    int x1 = offset + x;
    int w0 = parts[0].IsEmpty() ? 0 : TextSize(*cf.font, fmt, parts[0]).cx;
    int w1 = TextSize(*cf.font, fmt, parts[1]).cx;
    run(parts[0], x1, m_clrText);
    run(parts[1], x1 + w0 + 2, m_clrHighlight);
    run(parts[2], x1 + w0 + w1 + 4, m_clrText);
  });
  BlitFrame(dc, 0);
}
