// SocketLink: TCP connections that carry framed packets (see SockFrame.h).
// CKR_CltReqDataProcessIOCP is one client connection; CKR_SrvReqDataProcessIOCP
// accepts many clients and answers each on its own connection. Each connection
// has its own reader thread, which waits in a blocking receive and calls the
// packet routine itself; sends are written on the caller's thread, one packet
// at a time per connection. Nagle's delay is off on every connection.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrExport.h"

#ifdef SOCKETLINK_BUILD
#define SOCKETLINK_API KR_DLL_EXPORT
#else
#define SOCKETLINK_API KR_DLL_IMPORT
#endif

class CString;

// Status of a connection, first field of _IOCP_CONNECT_STATUS.
enum {
    KR_LINK_LOST = 0,       // the link broke (peer closed, error, or a bad packet head)
    KR_LINK_CONNECTED = 1,  // the socket is connected
    KR_LINK_READY = 2,      // packets can flow (follows connected at once)
    KR_LINK_FAILED = 3,     // a reconnect could not connect
};

struct _IOCP_CONNECT_STATUS {
    int status;        // KR_LINK_*
    int errorCode;     // Winsock error behind a lost or failed link; -1 for a bad packet head; else 0
    int port;          // the other end's port
    char address[64];  // the other end's address text
};

// Packet routine: runs on the connection's reader thread. data (writable, may
// be decrypted in place) is valid only during the call. keyDate is yyyymmdd.
typedef int (*KR_CltRecvDataFun)(__int64 connId, char* data, int len, int serviceType, __int64 packId,
                                 int compressed, int encrypted, int keyDate, int rawSize);
// Status routine: runs on the connection's reader thread, in the order
// connected, ready, then lost; or failed after a reconnect that did not connect.
typedef int (*KR_CltConnectStatusFun)(_IOCP_CONNECT_STATUS* st, __int64 connId);

struct KR_SockClientCore;
struct KR_SockServerCore;

class SOCKETLINK_API CKR_CltReqDataProcessIOCP {
public:
    CKR_CltReqDataProcessIOCP();
    // Closes the connection (no status is reported) and waits briefly for its
    // reader thread unless called on it.
    ~CKR_CltReqDataProcessIOCP();

    int KR_CltSetRecvDataCallBackFun(KR_CltRecvDataFun fn);
    int KR_CltSetConnectStataCallBackFun(KR_CltConnectStatusFun fn);

    // Connects to address (dotted IPv4 or host name) and port, waiting at most
    // 5 seconds. 0 when connected (connected and ready follow on the reader
    // thread); negative on failure, with the reason in outText. opt, opt2 and
    // opt3 are accepted and not used.
    int ConnectServer(CString& outText, const char* address, int port, const char* opt = "", int opt2 = 0,
                      int opt3 = 32);

    // Sends one packet; returns once the socket has taken it. The packet's key
    // date is keyDate, or today when it is 0 or less. Result: a new pack id
    // (> 0, unique in the process); 0 when not connected, or when the send
    // failed (the link is then lost and reported so; a send the other end does
    // not take within 10 seconds fails); -1 for bad arguments.
    __int64 OnSendData_Ext(const char* buf, int len, int rawLen, int encrypted, int compressed, int serviceType,
                           int keyDate = 0);

    // As OnSendData_Ext, under a pack id taken before from KR_SockLinkNewPackId, so that a caller can file the
    // request under its id before the packet leaves and keep no lock of its own across the send. Result: packId
    // when sent; 0 and -1 as OnSendData_Ext (also -1 for a packId of 0 or less).
    __int64 OnSendData_Id(__int64 packId, const char* buf, int len, int rawLen, int encrypted, int compressed,
                          int serviceType, int keyDate = 0);

    // The connection id: > 0 from construction until DelIOCP.
    __int64 OnGetOnlysigns();

    // Drops the current socket (no status for it) and connects again to the
    // last address in the background: 0 when under way (connected and ready,
    // or failed, follow as statuses); negative when there is nothing to
    // reconnect (never connected, or deleted), with the reason in outText.
    int OnReconnect(CString& outText);

private:
    CKR_CltReqDataProcessIOCP(const CKR_CltReqDataProcessIOCP&) = delete;
    CKR_CltReqDataProcessIOCP& operator=(const CKR_CltReqDataProcessIOCP&) = delete;
    KR_SockClientCore* m_core;
};

class SOCKETLINK_API CKR_SrvReqDataProcessIOCP {
public:
    CKR_SrvReqDataProcessIOCP();
    ~CKR_SrvReqDataProcessIOCP();  // StopServer

    // Set before StartServer; every accepted connection reports through them,
    // with its own connection id.
    int KR_SrvSetRecvDataCallBackFun(KR_CltRecvDataFun fn);
    int KR_SrvSetConnectStataCallBackFun(KR_CltConnectStatusFun fn);

    // Listens on address ("" or null for every local address) and port (0 for
    // a free port). Result: the port listened on (> 0), or negative with the
    // reason in outText.
    int StartServer(CString& outText, const char* address, int port);

    // Closes the listener and every client connection (no statuses). Result 0.
    int StopServer();

    // Sends one packet on the client connection connId. packId: the request's
    // pack id for an answer, or 0 or less for a new one. keyDate as in
    // OnSendData_Ext, and sent the same way. Result: the pack id used; 0 when
    // connId is not a live client of this server or the send failed; -1 for
    // bad arguments.
    __int64 OnSendData_To(__int64 connId, const char* buf, int len, int rawLen, int encrypted, int compressed,
                          int serviceType, __int64 packId, int keyDate = 0);

    // Closes one client connection (no status). 0, or -1 when not a client.
    int CloseClient(__int64 connId);

    // Number of live client connections.
    int GetClientCount();

private:
    CKR_SrvReqDataProcessIOCP(const CKR_SrvReqDataProcessIOCP&) = delete;
    CKR_SrvReqDataProcessIOCP& operator=(const CKR_SrvReqDataProcessIOCP&) = delete;
    KR_SockServerCore* m_core;
};

// Closes and releases the connection connId (a client connection or a
// server's client): no status is reported for it. 0, or -1 when unknown.
SOCKETLINK_API int DelIOCP(__int64 connId);

// Bytes the reader of connection connId has taken from its socket since the
// socket connected (a client connection or a server's client); -1 when unknown.
SOCKETLINK_API __int64 KR_SockLinkBytesIn(__int64 connId);

// A new pack id (> 0, unique in the process), for OnSendData_Id.
SOCKETLINK_API __int64 KR_SockLinkNewPackId();
