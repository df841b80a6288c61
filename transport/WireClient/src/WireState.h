// Process-wide state of the transport, shared by sending (ReqDataApi.cpp), answer delivery and link
// status (AnsDelivery.cpp).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "CipherBox.h"
#include "KrReqDataApi.h"

// Log module of the transport's lines.
enum { KR_LOG_WIRECLIENT = 3102 };

// One request that a connection took, kept until its answers have come (or it is replaced).
struct KR_PendingRecord {
  CKR_ReqDataApi* owner;
  HWND wnd;
  int ansMsg;
  int64_t packId;
  int multiRow;    // count[0] > 1: stays until as many group-0 rows have come back
  int remaining;   // group-0 rows still expected (a part without rows, or one that cannot be read, stands for
                   // one; a refusal of the whole request for all of them)
  ULONGLONG lastPartMs;  // multi-row: when its latest part came (GetTickCount64); 0 before the first
  int funNo;
  int tag;
  int standing;
  int reqClass;
  __int64 connId;  // the connection it went out on
  int service;
};

struct KR_WireState {
  KR_WireState();
  CRITICAL_SECTION csObject;   // object list, reconnect queue, every object's connections
  CRITICAL_SECTION csPending;  // pending table; never held together with csObject
  std::vector<CKR_ReqDataApi*> objects;
  std::map<int64_t, KR_PendingRecord*> pending;
  std::map<int64_t, CKR_ReqDataApi*> reconnectQueue;
  volatile LONG connectRan = 0;
  char localIP[32] = {};
  char localMac[16] = {};
  volatile LONG addressFound = 0;
  CipherBox encryptor, decryptor;
  HANDLE thread = nullptr;     // reconnect thread; guarded by csObject
  HANDLE wake = nullptr;
  volatile LONG stop = 0;
};

// Created on first use and kept for the life of the process.
KR_WireState& KR_Wire();

// Lets the delivery code reach an object's private fields.
struct KR_WireAccess {
  static CKR_CltReqDataProcessIOCP** Conns(CKR_ReqDataApi* a) { return a->m_ppConn; }
  static int ConnCount(CKR_ReqDataApi* a) { return a->m_nConnCount; }
  static volatile LONG& LinkState(CKR_ReqDataApi* a) { return a->m_nLinkState; }
  static int& ReconnectFlag(CKR_ReqDataApi* a) { return a->m_nReconnectFlag; }
  static int& ReconnectTimes(CKR_ReqDataApi* a) { return a->m_nReconnectTimes; }
  static KR_CltConnectStatusCallBack StatusFn(CKR_ReqDataApi* a) { return a->m_pfnStatus; }
  static KR_CltRecvDataCallBack RecvFn(CKR_ReqDataApi* a) { return a->m_pfnRecv; }
};

// The packet and status routines that every connection calls, and the reconnect thread.
int RecvPackCallback(__int64 connId, char* data, int len, int serviceType, __int64 packId, int compressed,
                     int encrypted, int keyDate, int rawSize);
int LinkStatusCallback(struct _IOCP_CONNECT_STATUS* st, __int64 connId);
DWORD WINAPI ReconnectThreadProc(LPVOID);

// Answers once, through fn, every request of owner still pending on one of the connections that names a
// requester window and is not standing (result KR_ANSRESULT_LINKLOST); forgets the other records of those
// connections. Called without csObject and csPending held.
void KR_AnswerLostRequests(CKR_ReqDataApi* owner, const std::vector<__int64>& connIds, KR_CltRecvDataCallBack fn);
// How long the reconnect thread waits between its rounds (ms).
extern volatile LONG g_krReconnectIntervalMs;
// How long a request of several rows waits for its missing parts after its latest part came (ms).
extern volatile LONG g_krPartsWaitMs;

// Releases every request of several rows whose latest part came at least g_krPartsWaitMs before now and
// whose other parts never came: one answer KR_ANSRESULT_PARTSLOST to its window (a windowed request that is
// not standing; the others are logged and forgotten). Called without csObject and csPending held.
void KR_ReleaseOverdueParts(ULONGLONG now);

// Starts the reconnect thread when none is recorded (under csObject).
void KR_StartReconnectThreadLocked(KR_WireState& w);
// Stops the reconnect thread and waits for it at most timeoutMs. Call without csObject held.
void KR_StopReconnectThread(int timeoutMs);
// Finds the local IPv4 and MAC texts once.
void KR_FindLocalAddresses(KR_WireState& w);
