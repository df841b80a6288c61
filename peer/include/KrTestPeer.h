// The test peer: local servers that speak the system's wire protocols through its own codecs, packet
// framing and encryption, on loopback ports. This slice serves the market-data center (service type
// 1000000: login 100, heartbeat 10), a trade server (2000000 and 3000000: login 110100, version check
// 999997) and a balancer (5000000: server list 999999, version check 999997); every other request gets
// an error answer (result code and text).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrExport.h"

#ifdef PEERCORE_BUILD
#define PEERCORE_API KR_DLL_EXPORT
#else
#define PEERCORE_API KR_DLL_IMPORT
#endif

// Which listener.
enum KR_PEER_SERVER { KR_PEER_MARKET = 1, KR_PEER_TRADE = 2, KR_PEER_BALANCE = 3 };

// Result code and text of a request the peer does not serve, and of a refused login.
enum { KR_PEER_ERR_UNSERVED = -9001, KR_PEER_ERR_LOGIN = -9002 };

struct KR_PeerConfig {
  char address[64];   // listening address, "127.0.0.1"
  int marketPort;     // 0: a free port
  int tradePort;
  int balancePort;
  char password[32];  // the password every account logs in with
  int newestVersion;  // what 999997 answers
};

// Defaults: loopback, free ports, password "123456", version 1.
PEERCORE_API void KR_PeerDefaultConfig(KR_PeerConfig* cfg);
// Reads section "Peer" of an ini file (Address, MarketPort, TradePort, BalancePort, Password,
// NewestVersion) over the defaults. 0; -2 when the file does not exist.
PEERCORE_API int KR_PeerLoadConfig(const char* iniPath, KR_PeerConfig* cfg);

struct KR_PeerCore;

class PEERCORE_API CKR_TestPeer {
public:
  CKR_TestPeer();
  ~CKR_TestPeer();  // Stop

  // Starts the three listeners. 0; negative when one could not listen (nothing is left running).
  // Only one peer runs in a process at a time: -3 when another is running.
  int Start(const KR_PeerConfig& cfg);
  // Closes every listener and connection, as if the process had been killed.
  void Stop();
  bool IsRunning() const;
  // The port a listener listens on (after Start).
  int Port(int server) const;
  // Closes every client connection of one listener (0: of all). The number closed.
  int DropConnections(int server);
  int ClientCount(int server) const;
  // Waits at most ms until the peer has taken at least n client connections (of all listeners). True
  // when it has.
  bool WaitClients(int n, int ms);
  // Sends a market answer of the given kind, with one int row, to every market client under a pack id
  // that no request has (a notice the server sends by itself). The number of clients it reached.
  int PushMarketNotice(int funNo, int value);
  // Requests handled so far (every packet that decoded).
  long RequestCount() const;

  CKR_TestPeer(const CKR_TestPeer&) = delete;
  CKR_TestPeer& operator=(const CKR_TestPeer&) = delete;

private:
  KR_PeerCore* m_core;
};
