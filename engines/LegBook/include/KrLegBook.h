// LegBook: the combination (arbitrage) positions of the strategy windows. A position has two sides, each
// with its trade account, an opening and a closing trade type and its legs; it keeps the order,
// cancellable, fill and answer rows of its own orders and a log, and is saved to a file of its own under
// "<data directory>\OPTARBDATA" so that it survives a restart.
//
// Conventions of every export: 0 success, -1 failure, absent position or unusable input. Out arrays: the
// caller passes null or an array it received earlier from the same family; the library deletes it,
// hands out a new[] array (null for no rows) and sets the count; the caller frees the last one with
// delete[]. The exports are C++ functions (one compiler builds the whole system).
//
// The order and cancellable rows of one account share one layout (CKROptionAnsFun0304 and
// CKRStockAnsFun0304 are the order rows under a second name), so the cancellable forms of
// OnGetArbCombData take the tag KR_ARB_CANCELLABLE as a fifth argument.
#pragma once

#include "KrAccountStore.h"
#include "KrExport.h"
#include "KrHeads.h"
#include "KrLegBookRecords.h"

#ifdef LEGBOOK_BUILD
#define LEGBOOK_API KR_DLL_EXPORT
#else
#define LEGBOOK_API KR_DLL_IMPORT
#endif

enum KR_ARBCANCELLABLE { KR_ARB_CANCELLABLE = 1 };

// ---- start and end
// Loads the position files of dataDir\OPTARBDATA once per load (again after OnExitData), starts the feed
// worker and refreshes the account registry. 0.
LEGBOOK_API int OnInitPosit(char* dataDir);
// Saves and destroys every position and frees the account registry. 0.
LEGBOOK_API int OnExitData();
// Tests that give each case new market servers: stops the feed worker (bounded) and forgets the market
// server handles and the subscription lists kept for the process, so the next call looks them up again.
// false when the worker did not end in time.
LEGBOOK_API bool KR_LegBookTestReset();
// The latest failed write of a position file after sequence number afterSeq: its sequence number (1, 2, ... in
// the order the failures happened) with the trader's text (GBK, zero-terminated, cut to size) in text; 0 when
// none failed since. A position file is written by the fill worker and at exit; the window that keeps the
// positions asks for this and tells the trader.
LEGBOOK_API int KR_GetArbSaveFailure(int afterSeq, char* text, int size);

// ---- positions
LEGBOOK_API int OnCreateArb(__int64 reference, __KR_ArbPositionHead*& head);
LEGBOOK_API int OnDelArb(__KR_ArbPositionHead* head);
LEGBOOK_API int OnGetArbPosit(__KR_ArbPositionHead*& heads, int& count);
LEGBOOK_API int OnGetArbPosit(__int64 id, __KR_ArbPositionHead& head);
LEGBOOK_API int OnGetArbTrade(__int64 id, CKRZIVeravServerAccountInfo* const accounts);
LEGBOOK_API int OnGetTradeType(__int64 id, OPENCLOSEFALG which, __KR_TradeType* const types);
LEGBOOK_API int OnGetArbComb(__int64 id, COMBPOS side, __KR_BasketStock*& legs, int& count);
LEGBOOK_API int OnGetArbUnfinishComb(__int64 id, COMBPOS side, __KR_Unfinish*& rows, int& count);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0303*& rows, int& count);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0304*& rows, int& count,
                                 KR_ARBCANCELLABLE tag);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0306*& rows, int& count);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0303*& rows, int& count);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0304*& rows, int& count,
                                 KR_ARBCANCELLABLE tag);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0306*& rows, int& count);
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, __KR_TradeInfo_Log*& rows, int& count);

// ---- configuration
LEGBOOK_API int OnSetAccInfo(void* account);
LEGBOOK_API int OnSetTradeAcc(__int64 id, COMBPOS side, void* account);
LEGBOOK_API int OnSetTradeType(__int64 id, COMBPOS side, OPENCLOSEFALG which, __KR_TradeType* type);
LEGBOOK_API int OnSetTradeComb(__int64 id, COMBPOS side, double multiple, char* const name, __KR_BasketStock* legs,
                               int count);

// ---- answers of the positions' own requests (key: the pack id of the answer head)
LEGBOOK_API int OnSetTradeCombData(__int64 key, __KR_AnsHead_Normal* head, CKROptionAnsFun0200* rows, int count);
LEGBOOK_API int OnSetTradeCombData(__int64 key, __KR_AnsHead_Normal* head, CKROptionAnsFun0201* rows, int count);
LEGBOOK_API int OnSetTradeCombData(__int64 key, CKRStockAnsFun0201* rows, int count);
// Stock order answers are accepted and dropped (no position keeps them at run time).
LEGBOOK_API int OnSetTradeCombData(__int64 key, CKRStockAnsFun0200* rows, int count);

// ---- maintained rows of the accounts (the feed worker offers the option ones every 1500 ms)
LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0303* rows, int count);
LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0306* rows, int count);
LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0304* rows, int count, char* account);
LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0303* rows, int count);
LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0306* rows, int count);
LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0304* rows, int count, char* account);

// ---- runs and cancels (table lock, then the position's)
// Asks for a status: 1, 2 or 3 open side 0, side 1 or both, 9, 10 or 11 close them; the answers of the
// orders and cancels sent go to wnd as message. 0 when the run sent something (or the position was
// already closing), -1 when refused, nothing was sent or the position is absent.
LEGBOOK_API int OnSendData(__int64 id, HWND wnd, PRJSTATUS status, int message);
// Cancels the given cancellable rows of a side in one request (stock rows for a stock side, option rows
// for an option side). -1 without rows or position, else 0.
LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, CKRStockAnsFun0304* rows, int count);
LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, CKROptionAnsFun0304* rows, int count);
// Cancels the open orders of the side's unfinished legs (without re-send nothing is ordered again).
// -1 while the side has not been started or the position is absent; before the position was opened a
// message box says so and the result is -1; else 0.
LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_Unfinish* rows, int count);
// The same cancels; each cancelled code keeps a re-send entry (150 s) with type for the chase.
LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type,
                             CKRStockAnsFun0304* rows, int count);
LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type,
                             CKROptionAnsFun0304* rows, int count);
// Cancel and re-order of unfinished legs: legs with an open order are cancelled (option cancels, and
// stock cancels of the legs named, keep a re-send entry), legs without one are ordered again at type's
// price for their remaining quantity. Results as OnCancelData's unfinished form.
LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type, __KR_Unfinish* rows,
                             int count);

// ---- monitoring (no lock): 0 when the condition of param holds for the first legs, -1 when it does not
// (or the market servers or the arguments are missing), KR_MONITOR_NO_DATA when it cannot be told for want
// of a price (the option's record, the underlying's snapshot or a leg's price missing): not met either.
#define KR_MONITOR_NO_DATA (-2)
LEGBOOK_API int OnGetPolicyMonitor(__KR_BasketStock* legs, int count, KR_PolicyMonitorParam* param);
// What a watching window adds to the question or status it shows the trader while the last answer of a
// watched condition was KR_MONITOR_NO_DATA: why nothing was ordered yet. "" for any other answer.
inline const char* KrMonitorNoDataNote(int lastAnswer) {
  return lastAnswer == KR_MONITOR_NO_DATA ? "\n(当前无行情数据,监控条件无法判断,尚未自动下单)" : "";
}
