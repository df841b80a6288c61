// Private links between the halves of KRAfx.
#pragma once
#include "KrAfx.h"

#include <exception>
#include <new>

// Deletes the thread's temporary CWnd/CDC/GDI wrappers (idle time of a message loop).
void AfxDeleteTempMaps();
// Offers pMsg to PreTranslateMessage of the window it is for and of its parents, stopping
// below hWndStop (null: at the top). TRUE when one of them took it.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

// Runs one step of a message's handling (a PreTranslateMessage walk, a dispatch, a window procedure) so that
// no exception leaves it: one that escapes is logged and shown to the user as an error, and the program goes
// on with its next message. TRUE when the step ended normally, FALSE when an exception was caught.
template <class F>
BOOL AfxGuardMessageStep(LPCSTR lpszWhere, const MSG* pMsg, F&& step);

// The window's first field (AfxSetFirstField) given the focus, when one waits and the window is active; the
// message posted to the window for it after an activation.
void AfxEnterFirstField(HWND hWindow);
UINT AfxEnterFirstFieldMessage();
// Takes every mark the field functions of KrAfxFields.h left on a window (its first field, the field a pick gives
// again, the offer's focus, its own selection rule) off it: at WM_NCDESTROY.
void AfxDropFieldMarks(HWND hWindow);
// A box of the window closed: a pick that came while it was open (AfxPickAgain) is made once the messages queued
// meanwhile are handled (what the window does with the answer), by AfxEnterFirstFieldMessage() with wParam
// kPickAfterBox, which calls AfxPickAfterBox: the pick, unless another box of the window is open by then.
const WPARAM kPickAfterBox = 1;
void AfxBoxClosed(HWND hWindow);
void AfxPickAfterBox(HWND hWindow);

// Logs an exception that escaped the handling of pMsg at lpszWhere and shows it in an error box (only logged
// while such a box is up already). lpszWhat describes the exception.
void AfxReportEscapedException(LPCSTR lpszWhere, const MSG* pMsg, LPCSTR lpszWhat);

// Window creation: the next window this thread creates is attached to pWnd and subclassed.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxUnhookWindowCreate();
void AfxDeleteTempWnds();
void AfxDeleteTempGdi();
BOOL AfxAskModalAnswerer(const AFX_MODAL_REQUEST& req, INT_PTR* pResult);

// A message a loop of this thread takes from its queue and handles (CAfxFieldWalk's scope): what a box raised
// meanwhile answers (the trader's key or click, or a posted answer), and the trader's last key.
void AfxNoteMessagePumped(const MSG& msg);
void AfxNoteMessageDone();
// Takes a window's marks of the trader's last key and press off (at its WM_NCDESTROY).
void AfxDropHandMarks(HWND hWindow);
// A box of hOwner closed: the box the window still has open (an earlier one) comes forward with the keys, else the
// window itself is activated (when it is enabled, or the system left it active).
void AfxReturnFromBox(HWND hOwner);
// The same after a system message box of hOwner closed.
void AfxReturnFromSystemBox(HWND hOwner);
// The activation changed (hWindow activated or deactivated): the boxes other windows have open are held over the
// window the trader works in, without the keys (topmost), so that none lies hidden under one of the program's
// windows (a full-screen one); a box whose window or itself is active again is let go. bChange FALSE only looks
// and, when a change is due, posts hWindow AfxKeepBoxesSeenMessage() to make it once the activation is over.
UINT AfxKeepBoxesSeenMessage();
void AfxKeepBoxesSeen(HWND hWindow, BOOL bChange);
// The top-level window a box raised for hWnd belongs to.
HWND AfxBoxOwnerOf(HWND hWnd);
// Held around a system message box: its own loop hands the messages of the layer's other windows to their
// PreTranslateMessage and the field walk, as the layer's loops do.
// A box opened over an earlier box of its window leaves the window disabled for that one as it closes.
class CAfxSystemBoxScope {
public:
    explicit CAfxSystemBoxScope(HWND hOwner);
    ~CAfxSystemBoxScope();
    CAfxSystemBoxScope(const CAfxSystemBoxScope&) = delete;
    CAfxSystemBoxScope& operator=(const CAfxSystemBoxScope&) = delete;

private:
    int m_nSavedBusy;
    HWND m_hTop;
    bool m_bTopDisabled;
};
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

template <class F>
BOOL AfxGuardMessageStep(LPCSTR lpszWhere, const MSG* pMsg, F&& step) {
    try {
        step();
        return TRUE;
    } catch (CUserException* e) {
        e->Delete();  // the user was told already (a refused field of a dialog's data exchange)
    } catch (CException* e) {
        char text[256] = {};
        if (!e->GetErrorMessage(text, sizeof text) || !text[0])
            lstrcpynA(text, e->GetRuntimeClass()->m_lpszClassName, sizeof text);
        e->Delete();
        AfxReportEscapedException(lpszWhere, pMsg, text);
    } catch (const std::bad_alloc&) {
        AfxReportEscapedException(lpszWhere, pMsg, "内存不足(std::bad_alloc)");
    } catch (const std::exception& e) {
        AfxReportEscapedException(lpszWhere, pMsg, e.what());
    } catch (...) {
        AfxReportEscapedException(lpszWhere, pMsg, "未知异常");
    }
    return FALSE;
}
