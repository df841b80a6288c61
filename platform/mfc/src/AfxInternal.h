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

// A thread's own state object, made on the thread's first use and deleted when the thread ends.
// Kept behind a fiber-local slot whose callback gets the object itself: a thread_local object with a
// destructor is not safe with this runtime's emulated TLS, which frees a thread's TLS storage before
// the destructors registered for it run (they then write into freed heap blocks).
template <class T>
T& AfxThreadState() {
    static const DWORD slot = ::FlsAlloc([](void* p) { delete static_cast<T*>(p); });
    if (slot == FLS_OUT_OF_INDEXES) {
        thread_local T* fallback = nullptr;  // no slot left: the state outlives its thread
        if (!fallback) fallback = new T;
        return *fallback;
    }
    T* p = static_cast<T*>(::FlsGetValue(slot));
    if (!p) {
        p = new T;
        ::FlsSetValue(slot, p);
    }
    return *p;
}
