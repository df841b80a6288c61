// WireClient: the client end of every server link. One CKR_ReqDataApi is one logical link to one
// server: it connects through SocketLink, frames, compresses and encrypts each request by its service
// type, keeps it pending under its pack id, and delivers every answer and every change of the link to
// its owner by callback. A process-wide thread reconnects lost links every 5 seconds.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrExport.h"
#include "KrHeads.h"

#ifdef WIRECLIENT_BUILD
#define WIRECLIENT_API KR_DLL_EXPORT
#else
#define WIRECLIENT_API KR_DLL_IMPORT
#endif

class CString;
class CKR_ReqDataApi;
class CKR_CltReqDataProcessIOCP;

// Result code of the answer the transport itself gives a request whose connection was lost, replaced or
// closed before its answer came: the outcome is unknown (the request may or may not have been executed).
enum { KR_ANSRESULT_LINKLOST = -3102001 };
// Result code of the answer the transport itself gives a request whose answer came but cannot be read (a
// frame its codec refuses, rows that run past the data, a head that is no answer head, a failed decryption):
// no rows; the text says why. The log names the function number, the row widths and the reason. For a
// request of several rows it answers one part only: that part stands for one request row, and the other parts
// are still counted and delivered.
enum { KR_ANSRESULT_UNREADABLE = -3102002 };
// Result code of the answer the transport itself gives a request of several rows some of whose parts came
// and the rest of which did not come within the parts wait (30 s after the latest part; see
// KR_CLTREQDATA_SetPartsWait): the outcome of the missing rows is unknown. No rows; the text is
// "部分委托未收到应答,请查询当日委托". The record is gone: no lost-link answer follows it, and a part that
// comes later is logged and dropped. It is one answer for every row of the request that is still waited for.
enum { KR_ANSRESULT_PARTSLOST = -3102003 };
// The server's answer that refuses a trade request as a whole (a failure that names no function, function
// number 0, and carries no rows) reaches the requester once for every row of the request still waited for,
// each with the server's result code and text, no rows and the request's function number; nothing follows it.
// A failure that names the request's function is the answer of one part and stands for one row.

// Link states read with GetLinkStates and reported to the status callback.
enum {
  KR_LINKSTATE_NONE = 0,       // not connected, or lost
  KR_LINKSTATE_READY = 1,      // packets can flow
  KR_LINKSTATE_FAILED = 5,     // a (re)connect failed
  KR_LINKSTATE_CONNECTED = 6,  // the socket is open, the link not yet ready
};

// Status callback: (object, new link state, previous link state). A non-zero result for new state 0 or 5
// keeps the transport from reconnecting that connection by itself.
typedef int (*KR_CltConnectStatusCallBack)(CKR_ReqDataApi* api, int newState, int oldState);
// Receive callback: requester window and answer message of the request, the answer head and the rows of
// item groups 0 to 2 (null where a group is empty); the last two are always null. Everything pointed to
// is valid during the call only: the callee copies what it keeps.
typedef int (*KR_CltRecvDataCallBack)(HWND wnd, int ansMsg, __KR_AnsHead_Normal* head, char* rows0, char* rows1,
                                      char* rows2, char* rows3, char* rows4);

class WIRECLIENT_API CKR_ReqDataApi {
public:
  CKR_ReqDataApi();
  ~CKR_ReqDataApi();

  // Replaces the connections by nConn new ones, each connected to address and port. text1 and text2 are
  // not used. >= 0 connected (or under way); -1 failed or bad arguments.
  int OnConnect(const char* address, int port, const char* text1, const char* text2, int nConn);
  // Keeps a copy of the n entries and connects the entry at the current index (0). 0; -1 when n < 1.
  int OnConnect(const KR_struConnect* servers, int n);
  // Closes and destroys every connection. 1.
  int OnClose();
  // Reconnects this object's connection connId. 0 when nothing was done.
  int OnReconnect(__int64 connId, CString& text);
  int GetLinkStates();

  // Frames, encrypts, sends and records one request. body holds all item groups' records back to back.
  // Result: the pack id (> 0, also written at +77 of head); -1, or the connection's non-positive send
  // result, on failure (+77 is then left alone).
  __int64 OnReqData(__KR_ReqHead_Normal* head, const char* body, int n);
  // Answers arrive only through the receive callback. 0.
  int OnGetData(__KR_AnsHead_Normal& head, int reserved, char*& buffer, int& length);

  int KR_CltSetConnectStatusCallBackFun(KR_CltConnectStatusCallBack fn);    // 0; null allowed
  int KR_CLTREQDATA_SetRecvDataCallBackFun(KR_CltRecvDataCallBack fn);      // 0; -1 for null

  // One object owns its connections: objects are neither copied nor assigned.
  CKR_ReqDataApi(const CKR_ReqDataApi&) = delete;
  CKR_ReqDataApi& operator=(const CKR_ReqDataApi&) = delete;

private:
  friend struct KR_WireAccess;
  void DestroyConnectionsLocked(CKR_CltReqDataProcessIOCP**& detached, int& count);

  volatile LONG m_nLinkState;
  CKR_CltReqDataProcessIOCP** m_ppConn;  // owned; guarded by the object lock (and the send lock)
  int m_nConnCount;
  int m_nReconnectFlag;
  int m_nReconnectTimes;
  int m_nCurConn;
  KR_struConnect* m_pServers;            // owned copy of the list form's entries
  int m_nServerCount;
  KR_CltConnectStatusCallBack m_pfnStatus;
  KR_CltRecvDataCallBack m_pfnRecv;
  CRITICAL_SECTION m_csSend;             // leaf lock: a send never overlaps a change of the connections
};

extern "C" {
// The local IPv4 address text and MAC text (12 upper-case hexadecimal digits) that the transport puts
// into every trade frame head; found once, by the first object constructed in the process.
WIRECLIENT_API const char* KR_CLTREQDATA_GetLocalIP();
WIRECLIENT_API const char* KR_CLTREQDATA_GetLocalMac();

// The triple-DES key of a packet: the fixed text of the service type followed by the date (yyyymmdd),
// in a zero-filled 33-byte buffer whose first 24 bytes are the key. The fixed texts are settings of
// section "WireKey" of config\UserConfig.ini beside the program (keys Market, Trade, Manage, Balance),
// read once, with the built-in texts as defaults. Servers build the same key.
WIRECLIENT_API void KR_CLTREQDATA_BuildKeyText(int serviceType, int date, char key[33]);
// Sets the fixed text of a service type (tests, and servers that share the process). 0; -1 when the
// type is not one of the four or the text has the wrong length (16 characters; 14 for 5000000).
WIRECLIENT_API int KR_CLTREQDATA_SetKeyText(int serviceType, const char* text);
// Requests of this process still waiting for answers (standing requests included).
WIRECLIENT_API int KR_CLTREQDATA_GetPendingCount();
// Sets how long the reconnect thread waits between its rounds (ms, at least 10; default 5000) and returns the
// previous value (tests).
WIRECLIENT_API int KR_CLTREQDATA_SetReconnectInterval(int ms);
// Sets how long a request of several rows waits for its missing parts after its latest part came (ms, at least
// 10; default 30000) and returns the previous value (tests). The wait is checked every second, or every quarter
// of the wait when that is shorter.
WIRECLIENT_API int KR_CLTREQDATA_SetPartsWait(int ms);
}
