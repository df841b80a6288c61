// Request and answer heads shared by every library that talks to a server, the frame heads the transport
// builds in front of a codec, and the server entry of the transport's list form of connect.
// All of them are packed, little-endian, and keep their byte sizes and offsets exactly: for service type
// 3000000 the heads themselves travel on the wire.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

// Service types, at +4 of both heads.
enum KR_ServiceType {
  KR_SERVICE_MARKET = 1000000,   // market data (market-data-center protocol)
  KR_SERVICE_TRADE = 2000000,    // trade data
  KR_SERVICE_MANAGE = 3000000,   // trade management: the request head itself travels
  KR_SERVICE_BALANCE = 5000000,  // server balance, not encrypted
};

enum { KR_MAX_ITEM_GROUPS = 5 };

#pragma pack(push, 1)

// The request head every requester fills (zero-filled first).
struct __KR_ReqHead_Normal {
  int32_t nHeadSize;          // 101
  int32_t nServiceType;       // KR_ServiceType
  int32_t nFunNo;             // six-digit trade function number or market data kind
  char cTag;                  // comes back at +12 of the answer head
  int32_t nItemGroups;        // 1..5
  int32_t nItemCount[5];      // records of each group
  int32_t nItemSize[5];       // record size of each group
  char szRoute[8];            // at most 7 characters
  char reserved65[4];
  int32_t nAnsMsg;            // answer message (a data layer's own requests: the owning server's handle)
  int32_t nWnd;               // requester window handle, 32 bits (see KR_SetHeadWnd)
  int64_t nPackId;            // stamped by the transport when the send succeeds
  int32_t nDate;              // yyyymmdd
  int32_t nTime;              // HHMMSSmmm
  int32_t nReqClass;          // reaches the server in the frame head; part of a standing request's key
  int32_t nStanding;          // 1: a standing request (its high byte, +100, stays zero)
};

// The answer head a requester receives.
struct __KR_AnsHead_Normal {
  int32_t nHeadSize;          // 205
  int32_t nServiceType;
  int32_t nFunNo;
  char cTag;
  int64_t nPackId;            // pack id of the request this answers
  int32_t nResult;            // 0 success, else the server's error code
  char szResult[128];
  int32_t nItemGroups;
  int32_t nItemCount[5];
  int32_t nItemSize[5];
  int32_t nDate;              // at an odd offset: copy bytewise
  int32_t nTime;
};

// Built by the transport in front of a trade request body (service types 2000000 and 5000000).
struct KR_struTradeFrameHead {
  int32_t nHeadSize;          // 72
  int64_t nReqId;             // 0
  int32_t nDate;
  int32_t nTime;
  unsigned char station[12];  // bytes 0-3: local IPv4 address in text order; 4-11 zero
  char szMac[16];             // 12 upper-case hexadecimal digits
  char szRoute[8];
  int32_t nReqClass;
  int32_t nFunNo;
  int32_t nRecCount;
  int32_t nRecSize;
};

// Built by the transport in front of a market-data request body (service type 1000000).
struct KR_struMarketFrameHead {
  int32_t nHeadSize;          // 77
  int32_t nServiceType;       // 1000000
  int32_t nFunNo;
  int32_t nItemGroups;
  int32_t nItemCount[5];
  int32_t nItemSize[5];
  char cTag;
  char reserved57[8];
  int32_t nDate;
  int32_t nTime;
  int32_t nReqClass;
};

// One server entry of the transport's list form of connect.
struct KR_struConnect {
  char szAddress[64];
  int32_t nPort;
  char kept[196];
};

#pragma pack(pop)

static_assert(sizeof(__KR_ReqHead_Normal) == 101, "request head is 101 bytes");
static_assert(offsetof(__KR_ReqHead_Normal, nServiceType) == 4, "");
static_assert(offsetof(__KR_ReqHead_Normal, nFunNo) == 8, "");
static_assert(offsetof(__KR_ReqHead_Normal, cTag) == 12, "");
static_assert(offsetof(__KR_ReqHead_Normal, nItemGroups) == 13, "");
static_assert(offsetof(__KR_ReqHead_Normal, nItemCount) == 17, "");
static_assert(offsetof(__KR_ReqHead_Normal, nItemSize) == 37, "");
static_assert(offsetof(__KR_ReqHead_Normal, szRoute) == 57, "");
static_assert(offsetof(__KR_ReqHead_Normal, nAnsMsg) == 69, "");
static_assert(offsetof(__KR_ReqHead_Normal, nWnd) == 73, "");
static_assert(offsetof(__KR_ReqHead_Normal, nPackId) == 77, "");
static_assert(offsetof(__KR_ReqHead_Normal, nDate) == 85, "");
static_assert(offsetof(__KR_ReqHead_Normal, nTime) == 89, "");
static_assert(offsetof(__KR_ReqHead_Normal, nReqClass) == 93, "");
static_assert(offsetof(__KR_ReqHead_Normal, nStanding) == 97, "");

static_assert(sizeof(__KR_AnsHead_Normal) == 205, "answer head is 205 bytes");
static_assert(offsetof(__KR_AnsHead_Normal, cTag) == 12, "");
static_assert(offsetof(__KR_AnsHead_Normal, nPackId) == 13, "");
static_assert(offsetof(__KR_AnsHead_Normal, nResult) == 21, "");
static_assert(offsetof(__KR_AnsHead_Normal, szResult) == 25, "");
static_assert(offsetof(__KR_AnsHead_Normal, nItemGroups) == 153, "");
static_assert(offsetof(__KR_AnsHead_Normal, nItemCount) == 157, "");
static_assert(offsetof(__KR_AnsHead_Normal, nItemSize) == 177, "");
static_assert(offsetof(__KR_AnsHead_Normal, nDate) == 197, "");
static_assert(offsetof(__KR_AnsHead_Normal, nTime) == 201, "");

static_assert(sizeof(KR_struTradeFrameHead) == 72, "trade frame head is 72 bytes");
static_assert(offsetof(KR_struTradeFrameHead, nReqId) == 4, "");
static_assert(offsetof(KR_struTradeFrameHead, nDate) == 12, "");
static_assert(offsetof(KR_struTradeFrameHead, station) == 20, "");
static_assert(offsetof(KR_struTradeFrameHead, szMac) == 32, "");
static_assert(offsetof(KR_struTradeFrameHead, szRoute) == 48, "");
static_assert(offsetof(KR_struTradeFrameHead, nReqClass) == 56, "");
static_assert(offsetof(KR_struTradeFrameHead, nFunNo) == 60, "");
static_assert(offsetof(KR_struTradeFrameHead, nRecCount) == 64, "");
static_assert(offsetof(KR_struTradeFrameHead, nRecSize) == 68, "");

static_assert(sizeof(KR_struMarketFrameHead) == 77, "market frame head is 77 bytes");
static_assert(offsetof(KR_struMarketFrameHead, nItemCount) == 16, "");
static_assert(offsetof(KR_struMarketFrameHead, nItemSize) == 36, "");
static_assert(offsetof(KR_struMarketFrameHead, cTag) == 56, "");
static_assert(offsetof(KR_struMarketFrameHead, nDate) == 65, "");
static_assert(offsetof(KR_struMarketFrameHead, nTime) == 69, "");
static_assert(offsetof(KR_struMarketFrameHead, nReqClass) == 73, "");

static_assert(sizeof(KR_struConnect) == 264, "server entry is 264 bytes");
static_assert(offsetof(KR_struConnect, nPort) == 64, "");

// Reads an int32 at any offset of a packed record without an unaligned access.
inline int32_t KR_ReadInt32At(const void* base, size_t offset) {
  int32_t v;
  memcpy(&v, static_cast<const char*>(base) + offset, sizeof v);
  return v;
}

#if defined(_WIN32)
// A window handle travels as a 32-bit value: window handles are 32-bit values on 64-bit Windows.
inline void KR_SetHeadWnd(__KR_ReqHead_Normal& head, HWND wnd) { head.nWnd = HandleToLong(wnd); }
inline HWND KR_GetHeadWnd(const __KR_ReqHead_Normal& head) {
  int32_t v = head.nWnd;  // copy out of the packed record first
  return static_cast<HWND>(LongToHandle(v));
}
#endif
