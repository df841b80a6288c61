// The window hub: plug-in window registry by (group, window id), window creation and activation,
// the folders every library reads, the logged-in account, broadcasts and the exit sequence.
// Every call returns an int; they are C++ exports because CString& appears in their signatures.
#pragma once

#include <windows.h>

#include "KrExport.h"
#include "KrWindowKeys.h"

class CString;
class CObject;
class CWnd;
struct CRuntimeClass;

#ifdef WINDOWHUB_BUILD
#define WINDOWHUB_API KR_DLL_EXPORT
#else
#define WINDOWHUB_API KR_DLL_IMPORT
#endif

// One registered window. In memory only: natural layout, reached by field name.
struct KR_struRegitWnd {
  int group;
  int wndId;
  int kind;
  char name[256];      // menu text as registered; compared with "极速交易", "热键交易", "股票热键"
  char caption[128];   // what menus and lists show
  HMODULE module;
  CRuntimeClass* cls;
  const char* reserved;
};

// One open window.
struct KR_struOpenWnd {
  CWnd* wnd;           // the window object (a CKR_DialogExt)
  __int64 instance;
  KR_struRegitWnd reg;
};

WINDOWHUB_API int KR_RegistWndInfo(int group, int wndId, int kind, const char* name, const char* caption,
                                   HMODULE module, CRuntimeClass* cls, const char* reserved);
WINDOWHUB_API int KR_Init();
// new[] copy of every registration; the caller frees it with delete[] (as KR_struRegitWnd*).
WINDOWHUB_API int KR_GetRegitWnd(void*& table, int& count);
// (-1, 0, 0): every open window; (-1, g, id): the open instances of a key. new[] KR_struOpenWnd array,
// freed by the caller. Non-zero means none.
WINDOWHUB_API int KR_GetWnd(__int64 instance, int group, int wndId, void*& list, int& count);
// The window object of a key: instance -1 any instance, 0 the default instance; null when none is open.
WINDOWHUB_API int KR_GetWnd(__int64 instance, int group, int wndId, CObject*& wnd);
// Creates the window at rc (only its top-left corner when right = bottom = 0), or brings the open one forward,
// restored when minimised, where it stands (rc is not used then); an open window brought forward is picked again
// (AfxPickAgain, KrAfxFields.h: its own rule, else its first field, takes the focus). 0 on success.
WINDOWHUB_API int KR_ActivaWnd(__int64 instance, int group, int wndId, RECT rc);
WINDOWHUB_API int KR_BeforExitSystem();   // -1: a plug-in refuses the exit
WINDOWHUB_API int KR_ExitSystem();
// Folders, existing, without a trailing separator.
WINDOWHUB_API int KR_OnGetConfigPath(CString& folder);
WINDOWHUB_API int KR_OnGetDataFilePath(CString& folder);
WINDOWHUB_API int KR_OnGetThemeFilePath(CString& folder);
WINDOWHUB_API int KR_OnSetThemeFilePath(int theme);   // 100 or 101
WINDOWHUB_API int KR_OnSetLoginAccInfo(const char* account);
WINDOWHUB_API int KR_OnUpdateMarket(int kind);        // 1010, 1011, 1012, 1032
WINDOWHUB_API int KR_OnUpdateTradeSet();
WINDOWHUB_API int KR_OnUpdateTradePassWord();
WINDOWHUB_API int KR_OnExitWindow(HWND wnd);
// An open window of a multi-instance key that was opened without an instance identifier (0) takes the one
// it has drawn for itself; later look-ups, saves and restores use it. -1: no such open window, an
// identifier below 1, or one another open window of the key already holds.
WINDOWHUB_API int KR_OnWindowInstance(HWND wnd, __int64 instance);

// Set by the frame on a window while it puts it where the first start's fit placed it: on a screen too small for
// every window's least size the fit may give one less than that, and a framed window then takes the place as
// given instead of holding its least size.
#define KR_PROP_FIT_PLACE "Kr.FitPlace"
