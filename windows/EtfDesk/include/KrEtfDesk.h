// KrEtfDesk.h - the ETF desk module's shared state and the window messages its classes send.
//
// The module keeps the main window's handle (recorded when the main window initialises); the grids
// and panels send their requests there. Resources (menus, templates) load from the module that
// carries this code: the plug-in DLL, or a test program that compiles src/EtfDesk.rc in.
#pragma once
#include "KrAfx.h"

#include <string>
#include <vector>

#include "KrEtfDeskRes.h"

// Messages of the module's windows.
#define WM_ETF_GRID_REFRESH (WM_USER + 211)     // to the main window: wParam the grid, lParam 0
#define WM_ETF_CHECK_CLICK (WM_USER + 204)      // to the main window: wParam the row, lParam the grid's parameter
#define WM_ETF_GRID_DBLCLK (WM_USER + 4660)     // to the query window: wParam the grid, lParam 0
#define WM_ETF_TAB_RING (WM_USER + 215)         // to the main window: Tab (wParam 0) or Shift+Tab (1) typed in a
                                                // panel; 1 when the window's ring moved the focus

// The dialog background of every panel and of the grids' empty area.
#define ETF_DLG_BACK RGB(239, 239, 239)

namespace etfdesk {

// The main window's handle for this module (null before it exists or after it closed).
HWND MainWnd();
void SetMainWnd(HWND hWnd);

// The module this code is linked into: its resources are the module's own.
HINSTANCE ResourceModule();

// The program folder (the folder of the process's main program file), without a trailing slash.
CString ProgramFolder();

// One ETF as the picker lists it.
struct EtfPickRow {
    std::string code;
    std::string name;
};
// Fills rows with the ETFs of a market (0 Shenzhen, 1 Shanghai); returns the count. The module's
// data layer answers it; tests pass a fixed list.
typedef int (*EtfListSource)(std::vector<EtfPickRow>& rows, int market);

}  // namespace etfdesk

// The module's data facade, as far as the window classes of this library call it.
namespace ModuleData {
// Puts the text on the clipboard as CF_TEXT (through AfxSetClipboardText, which tests watch).
bool CopyToClipboard(const CString& text);
}  // namespace ModuleData
