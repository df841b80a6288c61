// The owner-drawn popup menu: a coloured strip down the left, a framed highlight, a check mark or an
// image before the text, etched separators; its end is told to the owner window.
#include "KrShellWidgets.h"

namespace {
// Builds popup menus whose items are drawn by this code. AppendMenu makes a record per item and
// hands its address to Windows as item data; MeasureItem and DrawItem get the record back from
// there to size and paint the item. An id of 0 marks a separator in all three. The colours come
// from the theme number or, once SetQueryLook has been called, from the query look. The records
// belong to the menu object, so it has to outlive any use of the menu handle; its destructor frees
// them and posts the closing message.
struct ThemeColours {
  BOOL bDraw;
  COLORREF crStrip, crFill;
  COLORREF crFrame, crSeparator;  // the highlight's frame and the separator's upper-left edges
  UINT nTextFormat;               // of an enabled item's text
};
const UINT kThemeTextFormat = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
// A theme other than 0 or 1 has bDraw FALSE: DrawItem then leaves out the strip, the highlight and
// the separator line, and a selected item differs by its text colour and image offset alone.
ThemeColours ColoursOf(int theme) {
  if (theme == 0) return {TRUE, RGB(92, 28, 28), RGB(193, 210, 238), RGB(92, 28, 28), RGB(92, 28, 28), kThemeTextFormat};
  if (theme == 1)
    return {TRUE, RGB(100, 164, 191), RGB(100, 164, 191), RGB(100, 164, 191), RGB(100, 164, 191), kThemeTextFormat};
  return {FALSE, 0, 0, 0, 0, kThemeTextFormat};
}
// The query windows' look: the text is drawn from the top of its rectangle (no single-line centring).
ThemeColours QueryColours() {
  return {TRUE, RGB(19, 151, 193), RGB(193, 210, 238), RGB(49, 106, 197), RGB(64, 0, 128), DT_VCENTER | DT_EXPANDTABS};
}
}  // namespace

// Replaces the item height as well as the colours, so a height set earlier is lost. MeasureItem
// adds 4, which makes the items 26 high.
void CCustomMenu::SetQueryLook() {
  m_nLook = KR_MENU_LOOK_QUERY;
  m_nItemHeight = 22;
}

// The white copy, one pixel right and down, has to be drawn first; the grey copy then covers it
// except for a light edge. Leaves the text colour grey.
void CCustomMenu::DrawEmbossedText(CDC* pDC, int left, int top, int right, int bottom, LPCSTR text) {
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  CRect shadow(left + 1, top + 1, right, bottom);
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->DrawText(text, &shadow, format);
  CRect face(left, top, right, bottom);
  pDC->SetTextColor(RGB(127, 127, 127));
  pDC->DrawText(text, &face, format);
}

CCustomMenu::CCustomMenu()
    : m_nTheme(0),
      m_hOwner(nullptr),
      m_nSeparatorHeight(10),
      m_bOwnsBitmap(0),
      m_crBack(RGB(239, 243, 255)),
      m_crSelectedText(RGB(0, 0, 0)),
      m_crText(RGB(0, 0, 0)),
      m_nStripWidth(8),
      m_nItemHeight(20),
      m_nLook(KR_MENU_LOOK_THEME) {}

// Submenus are owned and deleted here too. The closing message is posted, not sent, so the
// destructor does not wait for the owner to handle it.
CCustomMenu::~CCustomMenu() {
  m_images.DeleteImageList();
  if (m_bOwnsBitmap) m_bitmap.DeleteObject();
  for (CCustomMenu* sub : m_subMenus) delete sub;
  for (KR_CustomMenuItem* item : m_items) delete item;
  m_subMenus.clear();
  m_items.clear();
  if (m_hMenu != nullptr) DestroyMenu();
  if (m_hOwner != nullptr) ::PostMessageA(m_hOwner, WM_KRMENU_CLOSED, 0, 0);
}

BOOL CCustomMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  KR_CustomMenuItem* item = new KR_CustomMenuItem;
  const BOOL separator = (nFlags & MF_SEPARATOR) != 0;
  item->strText = separator || lpszNewItem == nullptr ? "" : lpszNewItem;
  item->nId = separator ? 0 : static_cast<int>(nIDNewItem);
  // The record is stored before the call to Windows, so it is freed with the menu even if
  // AppendMenuA fails.
  m_items.push_back(item);
  return ::AppendMenuA(m_hMenu, nFlags | MF_OWNERDRAW, separator ? 0 : nIDNewItem,
                       reinterpret_cast<LPCSTR>(item));
}

void CCustomMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  const KR_CustomMenuItem* item = reinterpret_cast<const KR_CustomMenuItem*>(lpMIS->itemData);
  if (item == nullptr) return;
  // Separators get a height only; their width is left as Windows passed it.
  if (item->nId == 0) {
    lpMIS->itemHeight = static_cast<UINT>(m_nSeparatorHeight);
    return;
  }
  // Measured on the owner's device context with its font: the owner need not be the main window.
  HWND h = m_hOwner != nullptr ? m_hOwner : ::GetDesktopWindow();
  HDC dc = ::GetDC(h);
  HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(h, WM_GETFONT, 0, 0)));
  SIZE ext = {0, 0};
  ::GetTextExtentPoint32A(dc, item->strText, item->strText.GetLength(), &ext);
  // A null result means no font was selected, so there is nothing to put back.
  if (font != nullptr) ::SelectObject(dc, font);
  ::ReleaseDC(h, dc);
  // With the default strip of 8, a text 60 wide gives 68, or 98 when nExtra is not negative; an id
  // of -1 adds 15 more.
  int width = ext.cx + m_nStripWidth;
  if (item->nExtra >= 0) width += 30;
  if (item->nId == -1) width += 15;
  lpMIS->itemWidth = static_cast<UINT>(width);
  lpMIS->itemHeight = static_cast<UINT>(m_nItemHeight + 4);
}

// Paints from back to front: background, strip, highlight, text, then check mark or image. Moving
// the highlight later would cover the text, because its rectangle is filled.
void CCustomMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const KR_CustomMenuItem* item = reinterpret_cast<const KR_CustomMenuItem*>(lpDIS->itemData);
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  const CRect rc(lpDIS->rcItem);
  const bool query = m_nLook == KR_MENU_LOOK_QUERY;
  const ThemeColours tc = query ? QueryColours() : ColoursOf(m_nTheme);
  const BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  const BOOL grayed = (lpDIS->itemState & ODS_GRAYED) != 0;
  const COLORREF text = selected ? m_crSelectedText : m_crText;
  dc->SetTextColor(text);
  dc->FillSolidRect(&rc, m_crBack);
  if (tc.bDraw) dc->FillSolidRect(CRect(rc.left, rc.top, rc.left + m_nStripWidth + 3, rc.bottom), tc.crStrip);
  dc->SetBkMode(TRANSPARENT);
  if (item->nId == 0) {
    const int m = rc.top + rc.Height() / 2;
    if (tc.bDraw)
      dc->Draw3dRect(CRect(rc.left + m_nStripWidth + 10, m, rc.right - 2, m + 2), tc.crSeparator, RGB(255, 255, 255));
  } else {
    // With a strip of 8 the text starts 18 pixels in, 7 past the coloured strip, which is 11 wide.
    CRect textRect(rc.left + m_nStripWidth + 10, rc.top + 4, rc.right, rc.bottom);
    if (selected && tc.bDraw) {
      CPen pen(PS_SOLID, 1, tc.crFrame);
      CBrush brush(tc.crFill);
      CPen* oldPen = dc->SelectObject(&pen);
      CBrush* oldBrush = dc->SelectObject(&brush);
      dc->Rectangle(m_nStripWidth + 3, rc.top, rc.right, rc.bottom);
      // Pen and brush are taken out of the device context before their destructors delete them.
      dc->SelectObject(oldPen);
      dc->SelectObject(oldBrush);
    }
    if (grayed)
      dc->DrawState(textRect.TopLeft(), textRect.Size(), item->strText, DSS_DISABLED, TRUE, 0,
                    static_cast<HBRUSH>(nullptr));
    else
      dc->DrawText(item->strText, &textRect, tc.nTextFormat);
    const int x = m_nStripWidth + 3;
    CRect box(x, rc.top, x + m_nStripWidth + 4, rc.top + m_nItemHeight + 4);
    // A check mark takes the place of the image, so a checked item does not show its image.
    if (lpDIS->itemState & ODS_CHECKED) {
      if (grayed && query) {
        DrawEmbossedText(dc, box.left, box.top, box.right, box.bottom, "√");
      } else if (grayed) {
        CRect shadow = box;
        shadow.OffsetRect(1, 1);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText("√", &shadow, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
        dc->SetTextColor(RGB(127, 127, 127));
        dc->DrawText("√", &box, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
      } else {
        box.DeflateRect(2, 2);
        dc->SetTextColor(text);
        dc->DrawText("√", &box, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
      }
    } else if (item->nImage != -1 && item->pImages != nullptr) {
      ::ImageList_Draw(item->pImages->GetSafeHandle(), item->nImage, lpDIS->hDC, x + 2, rc.top + (selected ? 1 : 2),
                       ILD_TRANSPARENT | (grayed ? ILD_BLEND50 : 0));
    }
  }
  // The device context belongs to Windows, and the transparent mode set above should not stay in
  // it.
  dc->SetBkMode(OPAQUE);
}
