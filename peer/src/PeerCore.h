// The state of a running peer, shared by its servers, handlers and commands.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CipherBox.h"
#include "KrTestPeer.h"
#include "PeerBroker.h"
#include "PeerHandlers.h"
#include "PeerServices.h"
#include "SocketLink.h"

// What the tests asked of one function number.
struct PeerFunctionCommands {
  long count = 0;
  bool muted = false;
  bool failNext = false;
  int failCode = 0;
  std::string failText;
  int dropAt = KR_PEER_DROP_NONE;
  bool held = false;
  int failedPart = 0;  // FailPartOfNext: the row whose part fails (0: none)
  int partCode = 0;
  std::string partText;
  bool cutShort = false;  // CutShortNext: the rows as always, the last part a failure
  int cutCode = 0;
  std::string cutText;
};

// An answer kept back while its function is held.
struct PeerHeldAnswer {
  __int64 connId;
  int service;
  __int64 packId;
  TradeAnswer answer;
};

struct KR_PeerCore {
  KR_PeerConfig cfg{};
  CKR_SrvReqDataProcessIOCP servers[3];  // market, trade, balance
  int ports[3] = {0, 0, 0};
  bool running = false;
  std::atomic<long> requests{0};
  std::atomic<long> inflight{0};
  std::mutex mx;  // guards clients
  std::condition_variable clientsChanged;
  std::set<__int64> clients;
  CipherBox cipher;

  PeerBroker broker;  // its own lock

  std::mutex cmdMx;  // guards the commands, the held answers and the balancer settings
  std::condition_variable counted;
  std::map<int, PeerFunctionCommands> commands;
  std::deque<std::pair<int, PeerHeldAnswer>> held;  // (function, answer) in arrival order
  bool customBalance = false;
  std::vector<KR_PeerBalanceRow> balanceRows;
  int balanceError = 0;
  std::string balanceErrorText;
  bool balanceAsked = false;
  int lastBalanceRequest[3] = {0, 0, 0};
  // Rows of 140308 [0] and 140309 [1] by account, set by the tests (PeerHistoryRows.cpp); under cmdMx.
  std::map<std::string, std::vector<char>> historyRows[2];
  // Combination positions, agreements, trading centres and banks of the accounts (PeerServices.h); under
  // the broker's lock.
  PeerServices services;
};

// Sends a trade, management or balancer answer on its connection.
void PeerSendTradeAnswer(KR_PeerCore& c, __int64 connId, int service, __int64 packId, TradeAnswer& a);

// Answers a market request with an error (result code and text, no rows).
void PeerMarketError(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo, int code, const char* text);
// Answers the market login (100), the market selection (102) and the code lists (1010 to 1012) from the
// market model. False for any other function.
bool PeerServeMarketCodes(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len);
// Answers the standing price, indicator and ranking requests (1101-1109, 1303) from the market model
// and keeps them for the pushes after each step. False for any other function.
bool PeerServeMarketPrices(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len);
// After steps of the model: pushes the rows of the contracts that moved to every standing request.
void PeerPushMarketStep(KR_PeerCore& c, int steps);

// Tick histories: a new day's opening ticks (standing tick requests kept or forgotten; the caller holds
// the broker's lock), the tick of each moved instrument after a step of the walk (the same lock), the new
// ticks pushed to the standing requests (no lock held), and the answer to a tick request (1200 to 1203;
// false for any other function).
void PeerTicksOpenDay(KR_PeerCore& c, bool keepStanding);
void PeerTicksRecordStep(KR_PeerCore& c);
void PeerTicksPushNew();
bool PeerServeMarketTicks(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len);
// Answers the ETF list version (1030) and list (1031), the option basic information (1032) and the option
// statistics (1310) from the market model. False for any other function.
bool PeerServeMarketInfo(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len);
// Answers the operation-file requests (3100 versions, 3101 files, 3102 stores). False for any other function.
bool PeerServeMarketFiles(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len);
