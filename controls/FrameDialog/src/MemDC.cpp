// Off-screen drawing over a target DC, copied back in one block.
#include "KrDialogExt.h"

// With a null target the constructor returns early: no DC is created, and the destructor leaves at
// once too.
CKR_MemDC::CKR_MemDC(CDC* pDC) : m_oldBitmap(nullptr), m_pDC(pDC), m_bMemDC(pDC && !pDC->IsPrinting()) {
    if (!pDC) return;
    pDC->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        HDC attrib = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC;
        // The bitmap is sized in pixels, so the logical clip box is converted first. In MM_TEXT a
        // box of (10, 20)-(60, 70) needs 50 by 50.
        CRect device = m_rect;
        ::LPtoDP(attrib, (LPPOINT)&device, 2);
        m_bitmap.CreateCompatibleBitmap(pDC, device.Width(), device.Height());
        m_oldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
        SetMapMode(pDC->GetMapMode());
        CSize wext = pDC->GetWindowExt(), vext = pDC->GetViewportExt();
        SetWindowExt(wext.cx, wext.cy);
        SetViewportExt(vext.cx, vext.cy);
        ::DPtoLP(attrib, (LPPOINT)&device, 2);
        m_rect = device;
        // Puts the clip box's corner at bitmap pixel (0, 0), so callers keep drawing in the
        // target's own logical coordinates.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = pDC->m_bPrinting;
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
    FillSolidRect(m_rect, pDC->GetBkColor());
}

CKR_MemDC::~CKR_MemDC() {
    if (!m_pDC) return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        ::SelectObject(m_hDC, m_oldBitmap);
    } else {
        // The target's handles were only borrowed.
        m_hDC = m_hAttribDC = nullptr;
    }
}
