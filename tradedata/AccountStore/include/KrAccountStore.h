// AccountStore: the trade data layer. Trade windows, the shell, the engines and the trade pipe reach
// the broker's trade servers through the KR_ZIVerav* calls below: one server object per connected
// trade account, its link and failover, the answers of its requests, the queries it keeps fresh and
// the day's orders recorded per capital account.
//
// Every array handed out is a new[] allocation that belongs to the caller (delete[]).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "KrExport.h"

#ifdef ACCOUNTSTORE_BUILD
#define ACCOUNTSTORE_API KR_DLL_EXPORT
#else
#define ACCOUNTSTORE_API KR_DLL_IMPORT
#endif

// Kinds of trade server, passed as int.
enum KRZIVERAV_TYPE {
  KRZIVERAV_STOCK = 10111,   // stock account
  KRZIVERAV_CREDIT = 10112,  // credit (margin) account
  KRZIVERAV_FUTURE = 10113,  // future account: accepted where a kind is taken, no server is made for it
  KRZIVERAV_OPTION = 10114,  // option account
};

#pragma pack(push, 1)
// One entry of a site list as callers pass it in.
struct CKRZIVeravServerInfo {
  char szAddress[20];  // address text handed to the transport's connect
  int32_t nPort;
  char szName1[20];    // handed on to the connect call, which ignores it (the site name)
  char szName2[20];    // likewise
  int32_t nRole;       // 0 trade server, 1 balance server, anything else neither
  int32_t nSiteType;   // the caller's own value, copied along
};
#pragma pack(pop)

static_assert(sizeof(CKRZIVeravServerInfo) == 72, "server entry is 72 bytes");
static_assert(offsetof(CKRZIVeravServerInfo, nPort) == 20, "");
static_assert(offsetof(CKRZIVeravServerInfo, szName1) == 24, "");
static_assert(offsetof(CKRZIVeravServerInfo, szName2) == 44, "");
static_assert(offsetof(CKRZIVeravServerInfo, nRole) == 64, "");
static_assert(offsetof(CKRZIVeravServerInfo, nSiteType) == 68, "");

// One record per registered server (in memory only: natural layout, fields reached by name).
struct CKRZIVeravServerAccountInfo {
  int nServerId;
  int nKind;             // KRZIVERAV_TYPE
  char* pLoginRows;      // rows of the login answer (110100), 244 bytes each, or null
  int nLoginCount;
  char* pHolderRows;     // shareholder rows, 119 bytes each, or null
  int nHolderCount;
  int* pItems;           // the 4-byte items of the login answer's third group, or null
  int nItemCount;
};

// Frees a list KR_ZIVeravGetServerAccoutInfo handed out: each record's row copies, then the array.
inline void KR_ZIVeravFreeAccountInfo(CKRZIVeravServerAccountInfo*& list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    delete[] list[i].pLoginRows;
    delete[] list[i].pHolderRows;
    delete[] reinterpret_cast<char*>(list[i].pItems);
  }
  delete[] list;
  list = nullptr;
}

extern "C" {
// Creates a server of the kind over the site list (the entry at index preferred is swapped to the front
// when the list holds no balance entry) and starts its link. The new id, or -1.
ACCOUNTSTORE_API int KR_ZIVeravCreateServer(int kind, CKRZIVeravServerInfo* list, int count, int preferred);
// Ends a server: its worker is stopped and joined, the id forgotten. 0, or -1 for an unknown id.
ACCOUNTSTORE_API int KR_ZIVeravEndServer(int id);
// The entry the server's link was last connected to. 0, or -1.
ACCOUNTSTORE_API int KR_ZIVeravGetLinkServer(int id, CKRZIVeravServerInfo& server);
// The link state (0 lost, 6 socket connected, 1 ready, 5 failed), also stored in state; -1 for an
// unknown id (state untouched).
ACCOUNTSTORE_API int KR_ZIVeravGetServerState(int id, int& state);
// id 0: one record per registered server (out is freed first when not null); another id: one record
// (a previous array is not freed). 0, or -1 for an unknown id.
ACCOUNTSTORE_API int KR_ZIVeravGetServerAccoutInfo(CKRZIVeravServerAccountInfo*& out, int& count, int id);
// Sends a request (101-byte head, rows of its first group). The pack id (low 32 bits), 0 when the
// request only subscribed the head's window to a kept query, -1 when not sent.
ACCOUNTSTORE_API int KR_ZIVeravSendReqData(int id, char* head, char* body);
// Rows of one item group (0..4) of the answer the 205-byte head names. 0; -1 unknown id or group;
// -2 the answer is not (or no longer) held.
ACCOUNTSTORE_API int KR_ZIVeravGetAnsData(int id, char* head, int group, char*& buf, int& count, int bufLen);
// Current rows of a query the server keeps. 0, or -1 for an unknown id or a query not kept.
ACCOUNTSTORE_API int KR_ZIVeravGetMaintianData(int id, int funNo, char*& buf, int& count, int bufLen);
// As KR_ZIVeravGetMaintianData, telling an empty answer from none: 0 with rows; 1 with a count of 0 when
// the kept query was answered without rows; -1 for an unknown id, a query not kept or not answered yet.
ACCOUNTSTORE_API int KR_ZIVeravGetMaintianRows(int id, int funNo, char*& buf, int& count, int bufLen);
// Sets the function numbers every server of the kind keeps fresh (the layer keeps its own copy).
// 0; -1 when no server of the kind exists (the list is kept all the same) or the kind is unknown.
ACCOUNTSTORE_API int KR_ZIVeravSetAutoMaintian(int kind, int* funNos, int count);
// The kind's list as a new[] array (a previous array is not freed). 0, or -1 for an unknown kind.
ACCOUNTSTORE_API int KR_ZIVeravGetMaintianFunID(int kind, int*& funNos, int& count);
// Tests the speed of the sites of a list on behalf of the window named in the request head. 0.
ACCOUNTSTORE_API int KR_ZIVeravSpeedServer(CKRZIVeravServerInfo* list, int count, char* head);
// Today's orders recorded for a capital account; funNo 110200 stock, 130200 future, 140200 option.
// Always 0; count tells what was found.
ACCOUNTSTORE_API int KR_ZIVeravGetLocalData(int funNo, char* account, char*& buf, int& count, int bufLen);
}
