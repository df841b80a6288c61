// Private links between the halves of KRAfx.
#pragma once
#include "KrAfxCore.h"

// Deletes the thread's temporary CWnd/CDC/GDI wrappers (idle time of a message loop).
void AfxDeleteTempMaps();
// Offers pMsg to PreTranslateMessage of the window it is for and of its parents, stopping
// below hWndStop (null: at the top). TRUE when one of them took it.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
