// Private links between the halves of KRAfx.
#pragma once
#include "KrAfx.h"

// Deletes the thread's temporary CWnd/CDC/GDI wrappers (idle time of a message loop).
void AfxDeleteTempMaps();
// Offers pMsg to PreTranslateMessage of the window it is for and of its parents, stopping
// below hWndStop (null: at the top). TRUE when one of them took it.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

// Window creation: the next window this thread creates is attached to pWnd and subclassed.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxUnhookWindowCreate();
void AfxDeleteTempWnds();
void AfxDeleteTempGdi();
BOOL AfxAskModalAnswerer(const AFX_MODAL_REQUEST& req, INT_PTR* pResult);
void AfxCallModalShownHook(CWnd* pDlg);
// The (sub)menu of hMenu that holds an item with this id, or null.
HMENU AfxFindMenuWithItem(HMENU hMenu, UINT nID);
HMENU AfxGetTrackingMenu();
