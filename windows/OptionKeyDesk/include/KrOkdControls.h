// Small controls of the option hot-key library: the flat combo box of the cancel bar and the drawn header
// of the query lists.
#pragma once

#include "KrAfx.h"
#include "KrWidgetKit.h"

// A combo box drawn flat, raised while the mouse rests over it and pressed while the left button is held.
// Only one flat combo box of this library shows the raised look at a time: the raised flag is shared by
// every instance (each library linking this class has its own).
class CFlatComboBox : public CComboBox {
public:
    enum Look { kFlat = 0, kRaised = 1, kPressed = 2 };
    enum { kHoverTimer = 1, kHoverMs = 10 };

    CFlatComboBox();
    ~CFlatComboBox() override;

    static BYTE RaisedFlag() { return s_raised; }
    BYTE ButtonDown() const { return m_bLButtonDown; }

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    // Frames the control in the given look; the outer frame takes the two colours.
    void DrawCombo(Look look, COLORREF crTopLeft, COLORREF crBottomRight);

    BYTE m_bLButtonDown;
    static BYTE s_raised;
};

// The query lists' header: every column drawn as a vertical gradient from the start colour, darker by the
// step per pixel line, with the column's text centred, right- or left-aligned in the text colour.
class CHeaderCtrlCl : public CSortHeaderForList {
public:
    CHeaderCtrlCl();
    ~CHeaderCtrlCl() override;

    int m_R;          // start colour, red
    int m_G;          // start colour, green
    int m_B;          // start colour, blue
    int m_Gradient;   // how much each component falls per line
    int m_fontHeight;
    int m_fontWidth;
    COLORREF m_color;  // text colour

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    void FillGradient(CDC* pDC, const CRect& rc, int nLines);
};
