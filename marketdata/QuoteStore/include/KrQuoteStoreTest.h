// Test seams of QuoteStore. Not for program code.
#pragma once

#include "KrQuoteStore.h"

// The process-wide market words, as read at one moment.
struct KR_QuoteWordsView {
  int stockLoginDone, stockLoginCount, stockGeneration;
  int futureLoginDone, futureGeneration;
  int optionLoginDone, optionMarketUpdateCount;
  int stockResetCount, futureResetCount, optionResetCount;
};

// Hears every call the layer makes to the window hub's KR_OnUpdateMarket (after the call).
typedef void (*KR_UpdateMarketHook)(int kind);

extern "C" {
// The local address text the login requests carry (found once at start); setting it replaces it.
QUOTESTORE_API void KR_QuoteStoreTest_SetLocalAddress(const char* text);
QUOTESTORE_API void KR_QuoteStoreTest_GetLocalAddress(char* buf, int size);
// The folder the layer's data files live in (null or empty: the hub's data folder, the default).
QUOTESTORE_API void KR_QuoteStoreTest_SetDataFolder(const char* folder);
QUOTESTORE_API void KR_QuoteStoreTest_GetDataFolder(char* buf, int size);
QUOTESTORE_API void KR_QuoteStoreTest_GetWords(KR_QuoteWordsView* out);
// Every market word back to 0, as at load (no server may be running).
QUOTESTORE_API void KR_QuoteStoreTest_ResetWords();
// Holds (on != 0) or resumes the polls of a server's own thread; window requests still reach its
// maintainers. FALSE for an unknown handle.
QUOTESTORE_API BOOL KR_QuoteStoreTest_HoldPolls(int handle, int on);
// A server's own update count (its completed option logins and option code lists with rows); -1 for no such
// server.
QUOTESTORE_API int KR_QuoteStoreTest_UpdateCount(int handle);
// Runs the layer's link-status routine for a server's own transport, as the transport would. -1 for an
// unknown handle, else the routine's result.
QUOTESTORE_API int KR_QuoteStoreTest_LinkStatus(int handle, int newState, int oldState);
// Waits at most ms until the server's thread has made n more passes. TRUE when it has.
QUOTESTORE_API BOOL KR_QuoteStoreTest_WaitPasses(int handle, int n, int ms);
// Stored window answers, and the age after which one not fetched in full is dropped (ms).
QUOTESTORE_API int KR_QuoteStoreTest_StoredCount();
QUOTESTORE_API void KR_QuoteStoreTest_SetStoredMaxAge(unsigned ms);
// Runs the purge of stored answers now. The number dropped.
QUOTESTORE_API int KR_QuoteStoreTest_PurgeStored();
// The layer's receive routine, for a test's own transport (its answer road is started first), and the fetch
// of a stored window answer's group by its head, whatever server kinds run.
QUOTESTORE_API int KR_QuoteStoreTest_OnAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1,
                                              char* r2, char* r3, char* r4);
QUOTESTORE_API int KR_QuoteStoreTest_FetchStored(const __KR_AnsHead_Normal* head, int group, char*& rows, int& count);
// The layer's exit: stops the dispatch threads (bounded), runs every server's exit step and ends every
// server. TRUE when every thread ended in time. The next KR_RADorivuCreateServer starts afresh.
QUOTESTORE_API BOOL KR_QuoteStoreTest_Exit();
// One window-subscription book of the kind the price, index and tick maintainers keep, to drive it
// alone: subscribe a window's tag to contract numbers (the tag's stored head names funNo), drop a tag,
// read a watch count, notify (one 1925 per tag, 0: every window) and sweep gone windows.
QUOTESTORE_API int KR_QuoteStoreTest_BookSubscribe(HWND wnd, char tag, int funNo, const int* numbers, int n);
QUOTESTORE_API int KR_QuoteStoreTest_BookUnsubscribe(HWND wnd, char tag);
QUOTESTORE_API int KR_QuoteStoreTest_BookWatchCount(int number);
QUOTESTORE_API int KR_QuoteStoreTest_BookNotify(HWND wnd);
QUOTESTORE_API int KR_QuoteStoreTest_BookSweep();
QUOTESTORE_API void KR_QuoteStoreTest_SetUpdateMarketHook(KR_UpdateMarketHook hook);
// The poll interval (ms) of a server's maintainer of the kind; -1 when there is none.
QUOTESTORE_API int KR_QuoteStoreTest_PollInterval(int handle, int kind);
// Matches a security code in a shared code table (0 stock, 1 future, 2 option) as the layer's maintainers
// do: the table's row count, with the row's contract number; -1 when there is no table or no such code.
QUOTESTORE_API int KR_QuoteStoreTest_FindCode(int which, const char* securityCode, int* contractNo);
// Pack ids of a server's maintainer of the kind still waiting for their answers.
QUOTESTORE_API int KR_QuoteStoreTest_PendingCount(int handle, int kind);
// A balancer companion's state: rows held, failures counted, a request pending, still asking. FALSE when
// the handle is not a companion.
struct KR_QuoteBalanceView {
  int rows, failures, pending, asking;
};
QUOTESTORE_API BOOL KR_QuoteStoreTest_BalanceState(int handle, KR_QuoteBalanceView* out);
// Hears a balancer companion hand its decision to the typed server: once the decision is made (applied 0, no
// lock held, on the thread that made it: the companion's own for a fallback of its pass, the one delivering an
// answer) and once the typed server has been given it (applied 1). fallback: the decision sends the typed
// server to its own entry, else to the servers an answer gave. Null: none.
typedef void (*KR_BalanceApplyHook)(int handle, int fallback, int applied);
QUOTESTORE_API void KR_QuoteStoreTest_SetBalanceApplyHook(KR_BalanceApplyHook hook);
// The notice pacing interval of the price family (ms; 50 by default, 0: a notice for every push).
QUOTESTORE_API void KR_QuoteStoreTest_SetNoticePacing(unsigned ms);
// The gap a window's notices of a kind get (the common one or what the window asked for).
QUOTESTORE_API unsigned KR_QuoteStoreTest_NoticeGap(HWND wnd, int kind);
// How many heads of a kind the price family handed the pacer for a window (sent at once or held for the end of
// its gap; counted since the pacing was last set), and how many of them wait for the end of their gap now.
QUOTESTORE_API unsigned long KR_QuoteStoreTest_NoticesOffered(HWND wnd, int kind);
QUOTESTORE_API int KR_QuoteStoreTest_NoticesWaiting(HWND wnd, int kind);
// The pack id the option ranking of an option server waits for on a tag; 0 without one, -1 without the
// maintainer.
QUOTESTORE_API long long KR_QuoteStoreTest_RankingPending(int handle, int tag);
// The speed tester's open probe links and entries (-1 before the first test), the results it posted, and a
// wait for n more passes of its thread (FALSE without a tester or when they did not come within ms).
QUOTESTORE_API int KR_QuoteStoreTest_SpeedLinks();
QUOTESTORE_API int KR_QuoteStoreTest_SpeedEntries();
QUOTESTORE_API long KR_QuoteStoreTest_SpeedPosted();
QUOTESTORE_API BOOL KR_QuoteStoreTest_SpeedPasses(int n, int ms);
// The ticks a server's tick maintainer of the kind (1200 to 1203) holds for a contract number; -1 when it
// has no store for it or there is no such maintainer.
QUOTESTORE_API int KR_QuoteStoreTest_TickCount(int handle, int kind, int contractNo);
// The time of the last of those ticks; 0 without one.
QUOTESTORE_API int KR_QuoteStoreTest_TickLast(int handle, int kind, int contractNo);
// A copy of those ticks, as many whole ones as maxBytes holds (out may be null), and their slot size; the
// count held, or -1 as above.
QUOTESTORE_API int KR_QuoteStoreTest_TickRows(int handle, int kind, int contractNo, char* out, int maxBytes, int* slot);
// The 181-byte row of a shared code table (0 stock, 1 future, 2 option) with the contract number, into row.
// FALSE when there is no table or no such row.
QUOTESTORE_API BOOL KR_QuoteStoreTest_CodeRow(int which, int contractNo, char* row);
}

extern "C" {
// The windows whose latest answer head a server's ETF list (kind 1031) or option statistics (1310)
// maintainer keeps; -1 when it has no such maintainer.
QUOTESTORE_API int KR_QuoteStoreTest_InfoHeads(int handle, int kind);
// The ETF list version a stock server holds; -1 without an ETF list maintainer.
QUOTESTORE_API int KR_QuoteStoreTest_EtfVersion(int handle);
// A copy of the answer head such a maintainer keeps for a window. FALSE when it keeps none.
QUOTESTORE_API BOOL KR_QuoteStoreTest_InfoHead(int handle, int kind, HWND wnd, __KR_AnsHead_Normal* out);
// Workbook reads an option server's operation file maintainer finished (complete or not); -1 without one.
// And the process-wide busy flag of the workbook reader.
QUOTESTORE_API int KR_QuoteStoreTest_PlateReads(int handle);
QUOTESTORE_API int KR_QuoteStoreTest_PlateBusy();
}
