// CondTrigger: the condition orders of the option windows. A condition says: when the last price of
// this option reaches this trigger price, buy (or sell) this quantity. The quick-trade ladder adds
// conditions, the trade-query window lists and cancels them; the library keeps them in one process-wide
// table in memory, checks them every 500 ms against the option snapshots the market data layer keeps,
// and sends the order of a reached condition through the trade pipe, once: a reached condition leaves
// the table in the pass that reached it, whatever becomes of its order.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "KrExport.h"

#ifdef CONDTRIGGER_BUILD
#define CONDTRIGGER_API KR_DLL_EXPORT
#else
#define CONDTRIGGER_API KR_DLL_IMPORT
#endif

// Kinds of a condition.
enum { KR_COND_BUY = 1, KR_COND_SELL = 2 };

#pragma pack(push, 1)
// One condition (the titles are those of the query window's columns).
struct KR_struCondTrigger {
  int32_t nTime;            // "时间": hhmmss local when it entered the table (set by the library)
  int32_t nKind;            // "类别": 1 buy, reached at or above the trigger; 2 sell, at or below
  int32_t nTwoWay;          // "允许双向": 1 opens directly; otherwise opposite holdings are closed first
  int32_t nCovered;         // "备兑标志": 1 covered
  char szContractName[40];  // "品种名称": for log lines
  char szOptionCode[16];    // "合约编码": the key of the condition
  char szTradeCode[24];     // "合约代码": carried along
  int64_t llQuantity;       // "委托数量": contracts
  int64_t llTriggerPrice;   // "触发价格": x 10000
  int32_t nPriceWay;        // the 交易方式 the trader confirmed (KrCondPriceWay); 0: the trade settings when it fires
};
#pragma pack(pop)

static_assert(sizeof(KR_struCondTrigger) == 116, "a condition is 116 bytes");
static_assert(offsetof(KR_struCondTrigger, nKind) == 4, "");
static_assert(offsetof(KR_struCondTrigger, nTwoWay) == 8, "");
static_assert(offsetof(KR_struCondTrigger, nCovered) == 12, "");
static_assert(offsetof(KR_struCondTrigger, szContractName) == 16, "");
static_assert(offsetof(KR_struCondTrigger, szOptionCode) == 56, "");
static_assert(offsetof(KR_struCondTrigger, szTradeCode) == 72, "");
static_assert(offsetof(KR_struCondTrigger, llQuantity) == 96, "");
static_assert(offsetof(KR_struCondTrigger, llTriggerPrice) == 104, "");
static_assert(offsetof(KR_struCondTrigger, nPriceWay) == 112, "");

// The 交易方式 a condition carries from its confirmation to its order, in nPriceWay: the price kind and index
// of the trade settings' condition order entries as they stood when the trader confirmed (kind 1 limit, index the
// price level 0..12 the limit is taken from when it fires; kind 0 market, index 0 FAK, 1 FOK). A record whose
// field is 0 (made before the field was used) takes the settings as they stand when it fires.
enum { KR_COND_WAY_SET = 0x10000 };
inline int32_t KrCondPriceWay(int priceKind, int priceIndex) {
  return KR_COND_WAY_SET | ((priceKind & 0xFF) << 8) | (priceIndex & 0xFF);
}
inline bool KrCondPriceWayOf(int32_t way, int* priceKind, int* priceIndex) {
  if ((way & KR_COND_WAY_SET) == 0) return false;
  *priceKind = (way >> 8) & 0xFF;
  *priceIndex = way & 0xFF;
  return true;
}

// A reached condition whose order failed (nothing sent, or the trade pipe refused it): it has left the
// table (a condition fires once, whatever becomes of its order) and is reported once: in the log, kept here for
// the condition list, and told to the trader at once by the program's main window (WM_KR_CONDFAILED, posted by
// the engine; the condition list tells only what no main window was there to tell). Memory only (natural
// layout).
struct KR_struCondTriggerFailure {
  KR_struCondTrigger rec;  // the condition as it was in the table
  int32_t nSeq;            // 1, 2, ... in the order the failures happened
  char szReason[128];      // the log line's text, GBK, zero-terminated
};

// The trader's text of failures: this head, then one KrCondFailureLine for each.
#define KR_COND_FAILURES_HEAD "以下条件单已触发,但委托未能发出,已从条件单列表中移除:"
// "<code> <买|卖> 触发价格:<price, 4 decimals>  <reason>".
inline std::string KrCondFailureLine(const KR_struCondTriggerFailure& f) {
  char line[256];
  std::snprintf(line, sizeof line, "%.16s %s 触发价格:%.4f  %.128s", f.rec.szOptionCode,
                f.rec.nKind == KR_COND_SELL ? "卖" : "买", static_cast<double>(f.rec.llTriggerPrice) / 10000.0,
                f.szReason);
  return line;
}

extern "C" {
// Starts the engine (a second call while it runs does nothing). 0.
CONDTRIGGER_API int KR_SetCondTriggerRun();
// Stops the engine and discards its conditions. 0.
CONDTRIGGER_API int KR_ExitCondTriggerRun();
// Stamps the time of each of the caller's records, then adds each one, replacing the first equal
// condition (same code, kind, two-way flag, covered flag, trigger price and 交易方式). The number added; -1 when
// the engine is not running or the arguments are bad.
CONDTRIGGER_API int KR_SetCondTrigger(KR_struCondTrigger* records, int count);
// Copies the table into the caller's buffer, an array made with new KR_struCondTrigger[] and freed with
// delete[] as that type (never as char): reused when count > 0, capacityBytes == count * 116 and
// capacityBytes holds the table; else replaced. An empty table frees the buffer (null, count 0). 0.
CONDTRIGGER_API int KR_GetCondTrigger(KR_struCondTrigger*& records, int& count, int capacityBytes);
// Removes the first condition with that code, kind and trigger price. 0, or -1 when none was found.
CONDTRIGGER_API int KR_CondTriggerCancel(char* const code, int kind, __int64 triggerPrice);
// Empties the table. 0.
CONDTRIGGER_API int KR_CondTriggerCancelAll();
// The failures after sequence number afterSeq (0: all kept; the last 100 are kept), oldest first, in a new[]
// array the caller frees with delete[] (a previous array is freed first; null and count 0 when there is
// none). 0.
CONDTRIGGER_API int KR_GetCondTriggerFailures(int afterSeq, KR_struCondTriggerFailure*& rows, int& count);
// The window posted WM_KR_CONDFAILED for each failure instead of the program's main window (null: the main
// window again), for a host that stands in for the frame. 0.
CONDTRIGGER_API int KR_SetCondTriggerNotifyWindow(void* wnd);  // an HWND
// The failures no one has told the trader of yet (none was posted to a main window, and this was not asked
// since), as KR_GetCondTriggerFailures gives them; they count as told from now on. 0.
CONDTRIGGER_API int KR_TakeUntoldCondTriggerFailures(KR_struCondTriggerFailure*& rows, int& count);
}
