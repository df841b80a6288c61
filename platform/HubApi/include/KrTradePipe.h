// The trade pipe: trade requests of the program and the trade and query windows, and their answers' rows.
#pragma once

#include <windows.h>

#include "KrExport.h"

#ifdef TRADEPIPE_BUILD
#define TRADEPIPE_API KR_DLL_EXPORT
#else
#define TRADEPIPE_API KR_DLL_IMPORT
#endif

extern "C" {
// Sends count rows of the function number to the trade server whose AccountStore id is server. counts and
// sizes are the item counts and sizes of up to five groups (null and 0: one group of count rows of the
// function's request size). Result: the pack id (> 0) when sent; 1 when the server keeps the function as a
// query and the window was subscribed to it (its rows come with the query's change notices); -1 when not
// sent. The answer is posted later to notify as answerMsg with a copy of the 205-byte answer head as wParam;
// a request whose link was lost before its answer came gets one answer with a negative result code instead.
TRADEPIPE_API int KR_SendRequest(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count,
                                 int* counts, int nCounts, int* sizes, int nSizes);
// The rows of item group part (0..4) of the answer with packId (0: the current rows of the query the server
// keeps for funNo). buffer on entry: the caller's previous buffer or null, bytesHeld its size; on return a
// new[] buffer of count rows (or the caller's, reused) that the caller owns. 0 with rows; -1 and count 0
// when there are none.
TRADEPIPE_API int KR_GetAns(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part,
                            __int64 packId);
}
