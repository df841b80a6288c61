// Answer heads posted to windows with 1825 (WM_KR_TRADEANSWER), 1925 (WM_KR_MARKETANSWER), 1038, or any
// other message number a caller named for its answers (the position engine's orders answer with the number
// their window chose).
//
// KR_PostAnsHead posts a fresh 205-byte copy of a head as the message's wParam (lParam 0) and keeps it in
// one process-wide registry. The window procedure of our MFC-like layer reports every handled message
// back (AfxSetWndProcDoneHook) for the message numbers copies were posted with; the copy is freed once the
// window has handled its message, whatever its number, and every
// copy still waiting for a window is freed when that window is destroyed or found gone. Window code
// copies the head it receives and never frees it.
//
// A head that a maintainer owns (one per subscription) is posted with plain PostMessage, is never in the
// registry, and is never freed by it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrHeads.h"
#include "KrReqDataApi.h"

#define WM_KR_TRADEANSWER_MSG 1825
#define WM_KR_MARKETANSWER_MSG 1925
#define WM_KR_POSTEDANSWER_1038 1038

extern "C" {
// Posts msg to wnd with a registered copy of head. TRUE when posted; FALSE (nothing kept) when the head
// is null or the window does not take the message.
WIRECLIENT_API BOOL KR_PostAnsHead(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head);
// The same with the message's lParam given (the trade layer passes the message id again).
WIRECLIENT_API BOOL KR_PostAnsHeadEx(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head, LPARAM lParam);
// Frees the copy posted as wParam of (wnd, msg) once the window has handled it, and every copy waiting
// for wnd when msg is WM_NCDESTROY. Anything not in the registry is left alone. The MFC-like layer's
// window procedure calls it through its hook; a window procedure of another kind may call it itself.
WIRECLIENT_API void KR_ReleasePostedAnsHead(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Frees the copies waiting for windows that no longer exist. The number freed.
WIRECLIENT_API int KR_SweepPostedAnsHeads();
// Copies still waiting for their windows.
WIRECLIENT_API int KR_GetPostedAnsHeadCount();
// Posts msg to wnd with registered copies of two texts as wParam and lParam (a null second text gives an
// lParam of 0), freed like the heads once the window has handled the message (or is gone); counted by
// KR_GetPostedAnsHeadCount. FALSE (nothing kept) when the first text is null or the window does not take it.
WIRECLIENT_API BOOL KR_PostTexts(HWND wnd, UINT msg, const char* wText, const char* lText);
}
