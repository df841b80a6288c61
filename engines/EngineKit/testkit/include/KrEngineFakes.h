// In-process fakes of the libraries the engines call through the engine kit, for tests. Install()
// binds this module's kit table to them; every entry keeps the signature and the contract of the real
// export (buffer reuse, -1 leaves buffer and count untouched).
//
// What the fakes hold and do:
// - market servers (handle, type) and maintained rows per (handle, kind), handed out whole or by key
//   records (the first 16 bytes of a 76-byte option code record select the rows whose first 16 bytes
//   agree, by default; SetMarketKey changes it per kind; a key gives all of its rows);
// - trade servers (id, kind, login rows, shareholder rows) and kept rows per (id, function);
// - default parameter records and risk-control records of the trade settings;
// - the trade pipe: every send is recorded (window, function, message, server, rows) and gets a pack id;
//   AnswerPipe posts the answer head to the send's window with its message and keeps the rows for
//   GetAns; DropTradeLink answers every unanswered send of that server once with the lost-link result
//   and refuses sends until RestoreTradeLink;
// - the risk check: a scripted result and text, every call recorded;
// - every call counted; FailNext makes the next call(s) of one entry fail with a given result.
// Market requests and trade-layer requests are recorded with their head and body.
//
// One instance per process (the kit's entries are plain functions); Install() also forgets everything.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "KrEngineKit.h"

// The kit's entries, for counting and failing.
enum KR_FakeCall {
  KR_FAKE_MARKET_SERVERS,
  KR_FAKE_MARKET_STATE,
  KR_FAKE_MARKET_SEND,
  KR_FAKE_MARKET_ANSWER,
  KR_FAKE_MARKET_ROWS,
  KR_FAKE_ETF_INFO,
  KR_FAKE_TRADE_SERVERS,
  KR_FAKE_TRADE_STATE,
  KR_FAKE_TRADE_SEND,
  KR_FAKE_TRADE_ANSWER,
  KR_FAKE_TRADE_ROWS,
  KR_FAKE_DEFAULT_PARAM,
  KR_FAKE_PIPE_SEND,
  KR_FAKE_PIPE_ANSWER,
  KR_FAKE_RISK,
  KR_FAKE_WIND_CONT,
  KR_FAKE_CALL_COUNT
};

class CKR_EngineFakes {
 public:
  struct Request {  // a market or trade-layer request as it was passed
    int server = 0;
    std::vector<char> head;  // 101 bytes
    std::vector<char> body;  // first group: count x size bytes of the head
  };
  struct PipeSend {
    HWND wnd = nullptr;
    int funNo = 0;
    UINT msg = 0;
    int server = 0;
    int count = 0;
    std::vector<char> rows;  // count rows as passed
    int result = 0;          // what the send returned (the pack id when sent)
    bool answered = false;
  };
  struct RiskCall {
    std::vector<char> basicInfo;  // 220 bytes
    int quantity = 0;
    int side = 0;
    int messageSize = 0;
    __int64 unit = 0;
    __int64 reserved = 0;
  };

  static CKR_EngineFakes& Get();
  // Binds the kit table to the fakes and forgets all rows, records, scripts and counts.
  void Install();
  void Reset();

  // ---- market data layer
  void AddMarketServer(int handle, int type);
  // Ends a market server as a switch of site does: the layer no longer knows its handle (state -1).
  void EndMarketServer(int handle);
  void SetMarketRows(int handle, int kind, const void* rows, int count, int recSize);
  // Key selection of a kind: rows whose bytes [recOffset, recOffset + len) equal the key record's
  // [keyOffset, keyOffset + len) (texts compared up to their zero). Default: 0, 0, 16.
  void SetMarketKey(int kind, int recOffset, int keyOffset, int len);
  // Rows of item group `group` of an answer, fetched with RADorivuGetAnsData by the head's pack id.
  void SetMarketAnswer(int64_t packId, int group, const void* rows, int count, int recSize);
  std::vector<Request> MarketRequests() const;

  // ---- trade data layer
  // loginRows: 244-byte rows; holderRows: 119-byte rows.
  void AddTradeServer(int id, int kind, const std::vector<char>& loginRows, const std::vector<char>& holderRows);
  // Ends a trade server as a lost link and a new login on a new server do: the layer no longer knows its id
  // (state -1); its rows stay held, as a maintainer's last copy would.
  void EndTradeServer(int id);
  void SetTradeRows(int id, int funNo, const void* rows, int count, int recSize);
  std::vector<Request> TradeRequests() const;

  // ---- trade settings: records of 880 bytes
  void SetDefaultParams(const void* records, int count);
  // ---- trade settings: risk-control records of 25 bytes (none set: the call fails like a missing store)
  void SetWindContTrade(const void* records, int count);

  // ---- trade pipe
  std::vector<PipeSend> PipeSends() const;
  size_t PipeSendCount() const;
  // Waits until at least n sends were recorded (an event, no polling sleep). True when they were.
  bool WaitPipeSends(size_t n, DWORD timeoutMs) const;
  // Answers the send with that pack id: the rows are kept for GetAns (group 0) and a 205-byte head
  // (function, pack id, result, text) is posted to the send's window with its message. False when no
  // such send exists or the window does not take the message.
  bool AnswerPipe(int64_t packId, int result, const char* text, const void* rows, int count, int recSize);
  // Answers every unanswered send to the server once with the lost-link result and refuses (-1) every
  // later send to it until RestoreTradeLink.
  void DropTradeLink(int server);
  void RestoreTradeLink(int server);

  // ---- risk check
  void SetRisk(int result, const char* text);
  std::vector<RiskCall> RiskCalls() const;

  // ---- every entry
  int CallCount(KR_FakeCall call) const;
  // The next `times` calls of the entry return result (buffers untouched, nothing recorded as done).
  void FailNext(KR_FakeCall call, int result = -1, int times = 1);

 private:
  CKR_EngineFakes();
  struct Rows {
    std::vector<char> bytes;
    int count = 0;
    int size = 0;
    std::unordered_map<std::string, std::vector<int>> index;  // key text -> its rows; built on first keyed read
    bool indexed = false;
  };
  struct Key {
    int recOffset = 0, keyOffset = 0, len = 16;
  };
  struct TradeServer {
    int id = 0, kind = 0;
    std::vector<char> login, holders;
  };
  struct Answer {
    Rows groups[5];
    int result = 0;
  };

  bool Enter(KR_FakeCall call, int& failResult);  // counts; true when the call is to fail
  bool KnownMarket(int handle) const;
  bool KnownTrade(int id) const;

  static int MarketServers(CKRRADorivuServerAccountInfo*& entries, int& count, int handle);
  static int MarketState(int handle, int& state);
  static int MarketSend(int handle, char* head, char* body, char*, char*, char*, char*);
  static int MarketAnswer(int handle, char* head, int group, char*& rows, int& count);
  static int MarketRows(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes, int codeCount,
                        KR_ENUM_TICKDATA tick);
  static int TradeServers(CKRZIVeravServerAccountInfo*& out, int& count, int id);
  static int TradeState(int id, int& state);
  static int TradeSend(int id, char* head, char* body);
  static int TradeAnswer(int id, char* head, int group, char*& buf, int& count, int bufLen);
  static int TradeRows(int id, int funNo, char*& buf, int& count, int bufLen);
  static int DefaultParam(void*& buffer, int& count, int bufferBytes);
  static int PipeSendFn(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts,
                        int nCounts, int* sizes, int nSizes);
  static int PipeAnswerFn(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part, __int64 packId);
  static int WindContTrade(void*& buffer, int& count, int bufferBytes);
  static int Risk(const char* basicInfo, int quantity, int side, char* message, int messageSize, __int64 unit,
                  __int64 reserved);

  mutable std::mutex mx_;
  HANDLE sendEvent_;  // manual-reset, set on every recorded pipe send
  int calls_[KR_FAKE_CALL_COUNT] = {};
  int failResult_[KR_FAKE_CALL_COUNT] = {};
  int failTimes_[KR_FAKE_CALL_COUNT] = {};
  std::vector<CKRRADorivuServerAccountInfo> marketServers_;
  std::map<std::pair<int, int>, Rows> marketRows_;
  std::map<int, Key> marketKeys_;
  std::map<int64_t, Answer> marketAnswers_;
  std::vector<Request> marketRequests_;
  std::vector<TradeServer> tradeServers_;
  std::map<std::pair<int, int>, Rows> tradeRows_;
  std::vector<Request> tradeRequests_;
  Rows defaultParams_;
  Rows windCont_;
  bool windContSet_ = false;
  std::vector<PipeSend> pipeSends_;
  std::map<int64_t, Answer> pipeAnswers_;
  std::vector<int> droppedLinks_;
  int64_t nextPackId_ = 1;
  int riskResult_ = 1;
  std::string riskText_;
  std::vector<RiskCall> riskCalls_;
};
