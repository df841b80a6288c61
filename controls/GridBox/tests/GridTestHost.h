// The window that owns the grids of the window tests, and the fixture that makes it.
#pragma once
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "KrWindowTest.h"

const UINT kGridId = 4301;

struct Heard {
    UINT code;
    int row, col;
    std::string text;
    LPARAM key;
};

// A message a grid posted to its parent; pt is *(POINT*)lParam read when it arrived, for the one that
// carries a point.
struct Posted {
    UINT msg;
    WPARAM w;
    LPARAM l;
    POINT pt;
};

// Records what the grid tells its parent; answers the begin-edit notification with beginAnswer.
class CHostWnd : public CWnd {
public:
    std::vector<Heard> heard;
    std::vector<Posted> posted;  // messages from WM_USER to WM_USER + 0x7FFF
    UINT pointMsg = 0;           // the message whose lParam points at a POINT
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int drained = 0;
    LRESULT beginAnswer = 0;

    afx_msg void OnEndEdit(NMHDR* p, LRESULT* r);
    afx_msg void OnBeginEdit(NMHDR* p, LRESULT* r);
    afx_msg LRESULT OnDrain(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

class GridHostTest : public KrWindowTest {
public:
    CHostWnd host;
    // Handles everything queued so far, and what that queued in turn.
    void Drain();
    void ClickAt(HWND h, CPoint p, UINT flags = 0);
    // Press, release, double click, release - what a double click delivers.
    void DoubleClickAt(HWND h, CPoint p);

protected:
    void SetUp() override;
    void TearDown() override;
};
