// The ETF desk tests' host window: records the messages the module's classes send to the main
// window and to a grid's grandparent, and starts GDI+ once for the skin images.
#pragma once
#include <string>
#include <vector>

#include "KrEtfDesk.h"
#include "KrGdiPlus.h"
#include "KrWindowTest.h"

// bin\screenshots\name (the folder made on first use), for SaveScreenshot.
inline std::string ShotFile(const char* name) {
    const CString dir = etfdesk::ProgramFolder() + "\\screenshots";
    ::CreateDirectoryA(dir, nullptr);
    return std::string((LPCSTR)dir) + "\\" + name;
}

// Chooses the item of a panel's combo box by its text, as a pick from the list does (the panel hears CBN_SELCHANGE).
inline void SelectCombo(CWnd& panel, UINT id, const char* text) {
    HWND combo = ::GetDlgItem(panel.m_hWnd, int(id));
    const int at = (int)::SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    ASSERT_GE(at, 0) << text;
    ::SendMessageA(combo, CB_SETCURSEL, at, 0);
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}

struct EtfSentMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class CEtfTestHost : public CWnd {
public:
    std::vector<EtfSentMessage> got;
    // Called for each recorded message before it is stored (the test's record keeping).
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    int Count(UINT msg) const {
        int n = 0;
        for (const EtfSentMessage& m : got) n += m.msg == msg;
        return n;
    }
    BOOL CreateHost(const char* caption, int w, int h) {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), caption,
                        WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, w, h, nullptr, nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ETF_GRID_REFRESH || message == WM_ETF_CHECK_CLICK || message == WM_ETF_GRID_DBLCLK ||
            message == WM_NOTIFY || (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) || message == WM_APP) {
            if (onMessage) onMessage(message, wParam, lParam);
            got.push_back(EtfSentMessage{message, wParam, message == WM_NOTIFY ? (LPARAM)((NMHDR*)lParam)->code : lParam});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// GDI+ for the whole run: the skin images live as long as the module.
class EtfGdiplusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KrGdipStartup(); }
};
