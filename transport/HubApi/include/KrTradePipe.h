// The trade pipe: trade requests of the program and the trade and query windows, and their answers' rows.
#pragma once

#include <windows.h>

#include "KrExport.h"

#ifdef TRADEPIPE_BUILD
#define TRADEPIPE_API KR_DLL_EXPORT
#else
#define TRADEPIPE_API KR_DLL_IMPORT
#endif

// Sends count rows of the function number to the trade server named by server. counts and sizes are the
// item counts and sizes of up to five groups (null and 0 for one group). Above 0: sent (the pack id's low
// part); 0 or below: not sent. The answer is posted to wnd as ansMsg with a copy of the answer head.
TRADEPIPE_API int KR_SendRequest(HWND wnd, int funNo, int ansMsg, void* server, const char* rows, int count,
                                 const int* counts, int countOfCounts, const int* sizes, int countOfSizes);
// The rows of item group part (0, 1, 2) of the answer with packId. buffer on entry: the caller's previous
// buffer or null, bytesHeld its size; on return a new[] buffer of count rows (or null / 0) that the caller
// owns.
TRADEPIPE_API int KR_GetAns(int funNo, void* server, char*& buffer, int& count, int bytesHeld, int part,
                            __int64 packId);
