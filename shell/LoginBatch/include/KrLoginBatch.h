// LoginBatch: the modal multi-account login. KR_Multi_Login runs it with no parent: 1 when it ended
// with OK, 2 when it was closed or cancelled, -1 when it could not be created.
#pragma once

#include "KrExport.h"

#ifdef LOGINBATCH_BUILD
#define LOGINBATCH_API KR_DLL_EXPORT
#else
#define LOGINBATCH_API KR_DLL_IMPORT
#endif

extern "C" LOGINBATCH_API int KR_Multi_Login();
// The stock login check before the stock trade window opens or takes a code from another window: 1 when a
// stock account is logged in on a ready server; otherwise a tip offers the multi-account login (Cancel: 0)
// and the answer is whether a stock account is logged in afterwards. 0 when the server list cannot be read.
extern "C" LOGINBATCH_API int KR_CheckStockAccountLogin();
