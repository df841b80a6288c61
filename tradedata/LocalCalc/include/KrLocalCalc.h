// LocalCalc: holdings (and a stock account's orders of the day) recalculated on the client. The trade
// data layer registers its answer-receive routine once at start and then hands the answers of the
// holdings, cancellable-order, fills and yesterday's-holdings queries to OnSetCalcData first; two
// workers recalculate every 500 ms and hand their own answers back through the registered routine.
#pragma once

#include "KrExport.h"
#include "KrHeads.h"

#ifdef LOCALCALC_BUILD
#define LOCALCALC_API KR_DLL_EXPORT
#else
#define LOCALCALC_API KR_DLL_IMPORT
#endif

// The trade data layer's answer-receive routine: (window, message, head, five row arrays).
typedef int (*KR_CalcDataCallBackFun)(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r1, char* r2, char* r3,
                                      char* r4, char* r5);

extern "C" {
// Stores the routine (a later call replaces it); the first call loads the T+0 list, later ones keep
// it; starts the two workers when they are not running. 0.
LOCALCALC_API int KR_CLTREQDATA_SetCalcDataCallBackFun(KR_CalcDataCallBackFun fn);
// Queues a copy of an answer for the local calculation. 0: the library hands back its own version and
// the caller must not deliver the answer; -1: the caller delivers it as usual (and for a null head or a
// function the library does not calculate, nothing is queued).
LOCALCALC_API int OnSetCalcData(int msg, __KR_AnsHead_Normal* head, char* r1, char* r2, char* r3, char* r4, char* r5);

// For tests: while held, the workers leave their queues alone (they still wake every 500 ms).
LOCALCALC_API void KR_LocalCalcHoldWorkers(int hold);
// For tests: one worker pass (1 stock, 2 option) on the calling thread; the number of answers taken.
LOCALCALC_API int KR_LocalCalcRunPass(int worker);
// For tests: answers waiting in a worker's queue, and the passes a worker thread has made.
LOCALCALC_API int KR_LocalCalcQueued(int worker);
LOCALCALC_API int KR_LocalCalcThreadPasses(int worker);
}
