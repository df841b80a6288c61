// QuoteStore: the market data layer. Every window that shows market data talks to it through the ten
// KR_RADorivu* exports: one market server object per market type and link, the link state, a window's
// market request (taken by a maintainer that keeps that data, or sent to the server), the rows of an
// answer and of maintained data.
//
// A window's answer is announced with its message (1925 for market windows): wParam points at a
// registered 205-byte head copy that the window copies and never frees; the window then fetches each
// item group with KR_RADorivuGetAnsData, passing that head back.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include "KrExport.h"
#include "KrHeads.h"

#ifdef QUOTESTORE_BUILD
#define QUOTESTORE_API KR_DLL_EXPORT
#else
#define QUOTESTORE_API KR_DLL_IMPORT
#endif

typedef int KRRADORIVU_TYPE;
enum {
  KRRADORIVU_STOCK = 10211,
  KRRADORIVU_FUTURE = 10212,
  KRRADORIVU_OPTION = 10213,
};

typedef int KR_ENUM_TICKDATA;
enum {
  KR_TICKDATA_ALL = 0,     // every tick
  KR_TICKDATA_MINUTE = 5,  // one tick a minute
};

// Entry kinds of a server list.
enum { KR_SERVERENTRY_DATA = 0, KR_SERVERENTRY_BALANCER = 1 };

#pragma pack(push, 1)
// One market server entry.
struct CKRRADorivuServerInfo {
  char szAddress[20];   // dotted IPv4 or host name
  int32_t nPort;
  char szText1[20];     // passed on to the transport's connect unchanged
  char szText2[20];
  int32_t nKind;        // KR_SERVERENTRY_*; any other value: neither
  int32_t nSiteType;    // copied along
};
// One market server object: its handle and its market type.
struct CKRRADorivuServerAccountInfo {
  int32_t nHandle;
  int32_t nType;
};
#pragma pack(pop)

static_assert(sizeof(CKRRADorivuServerInfo) == 72, "server entry is 72 bytes");
static_assert(offsetof(CKRRADorivuServerInfo, nPort) == 20, "");
static_assert(offsetof(CKRRADorivuServerInfo, szText1) == 24, "");
static_assert(offsetof(CKRRADorivuServerInfo, szText2) == 44, "");
static_assert(offsetof(CKRRADorivuServerInfo, nKind) == 64, "");
static_assert(offsetof(CKRRADorivuServerInfo, nSiteType) == 68, "");
static_assert(sizeof(CKRRADorivuServerAccountInfo) == 8, "server account entry is 8 bytes");

extern "C" {
// Creates a server object of the type for the list and connects it to the (preferred) first data
// server. When 0 <= preferred < count, entries 0 and preferred of the caller's list change places.
// The new handle (1, 2, ...), or -1: null list, count 0, a type other than the three, a list with load
// balancers (not served yet), or a first connect that failed (the server is then ended again).
QUOTESTORE_API int KR_RADorivuCreateServer(KRRADORIVU_TYPE type, CKRRADorivuServerInfo* list, int count,
                                           int preferred);
// The entry the server is linked to (or last tried). 0; -1 for an unknown handle.
QUOTESTORE_API int KR_RADorivuGetLinkServer(int handle, CKRRADorivuServerInfo& entry);
// The link state (0 lost, 6 socket connected, 1 ready, 5 failed), also written to state; -1 for an
// unknown handle.
QUOTESTORE_API int KR_RADorivuGetServerState(int handle, int& state);
// handle 0: one entry per registered object (new[] array, the caller frees it), servers in ascending
// handle order, zero entries for companions at the end; 0. Any other handle: one entry; 0, or -1 when
// the handle is unknown (the array is still the caller's).
QUOTESTORE_API int KR_RADorivuGetServerAccoutInfo(CKRRADorivuServerAccountInfo*& entries, int& count, int handle);
// Sends a window's request (head: a 101-byte request head; body: the records of item group 1). A market
// request of a kind the server maintains is taken by the maintainer: 0. Otherwise the pack id, or -1
// (unknown handle, null head, nothing sent).
QUOTESTORE_API int KR_RADorivuSendReqData(int handle, char* head, char* body, char* a4, char* a5, char* a6, char* a7);
// Rows of item group `group` (0 to 4) of the answer whose head the window was given: rows receives a
// new[] array (the array passed in is freed first), count the number of rows (0 whenever rows is null).
// 0; -1 unknown handle or group outside 0 to 4; -2 the answer is not (or no longer) stored.
QUOTESTORE_API int KR_RADorivuGetAnsData(int handle, char* head, int group, char*& rows, int& count);
// Maintained records of a kind; -1 for an unknown handle or a kind without a maintainer.
QUOTESTORE_API int KR_RADorivuGetMaintianData(int handle, int kind, char*& rows, int& count, int bufferBytes,
                                              char* codes, int codeCount, KR_ENUM_TICKDATA tick);
// ETF information and basket of a code from the ETF list maintainer. Always 0.
QUOTESTORE_API int KR_RADorivuETFInfo(int handle, char* code, char*& info, char*& basket, int last);
// Ends a server: unregistered, its thread stopped and joined; the object goes with its last user.
// 0; -1 for an unknown handle.
QUOTESTORE_API int KR_RADorivuEndServer(int handle);
// Server speed test (not served yet). Always 0.
QUOTESTORE_API int KR_RADorivuSpeedServer(CKRRADorivuServerInfo* list, int count, char* head);
// A window's notices (1925) of one kind (1104, 1105, ...) at most once per ms (at least the layer's common
// gap; 0 returns to it). The last change of a gap still reaches the window at its end. 0; -1 for no
// window, a kind below 1 or more than a minute.
QUOTESTORE_API int KR_RADorivuSetNoticeGap(HWND wnd, int kind, unsigned ms);
}
