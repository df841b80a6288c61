// A scripted server for the transport's tests and the data layers' tests of the whole answer road: it
// records every request packet and answers under any pack id with answers made as servers make them
// (uncompressed, compressed, or compressed behind a head that announces other row widths), the row-width
// cases, and a capture of log lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <initializer_list>

#include "CipherBox.h"
#include "FeedCodec.h"
#include "FeedLayouts.h"
#include "KrAfx.h"
#include "LogSink.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "TradeHeadCoder.h"
#include "WireTestKit.h"

// ---------------------------------------------------------------------------------------------
// A scripted server: records every packet as it arrives and can answer under any pack id, with answers
// made as a server would make them (the frame builders below).
// ---------------------------------------------------------------------------------------------
struct Captured {
  __int64 connId, packId;
  int service, compressed, encrypted, keyDate, rawSize;
  std::string data;
};

struct Script {
  std::mutex mx;
  std::condition_variable cv;
  std::vector<Captured> packets;
  CKR_SrvReqDataProcessIOCP server;
  int port = 0;

  static Script*& Current() {
    static Script* s = nullptr;
    return s;
  }
  static int OnPacket(__int64 connId, char* data, int len, int service, __int64 packId, int compressed,
                      int encrypted, int keyDate, int rawSize) {
    Script* s = Current();
    if (!s) return 0;
    {
      std::lock_guard<std::mutex> lock(s->mx);
      s->packets.push_back({connId, packId, service, compressed, encrypted, keyDate, rawSize, std::string(data, len)});
    }
    s->cv.notify_all();
    // Answers at once from the server's own reader, so that a client that stops reading stops this reader too.
    if (s->answerRows > 0) s->SendMarketRows(connId, packId, 1999, s->answerRows);
    return 0;
  }
  int answerRows = 0;
  Script() {
    Current() = this;
    server.KR_SrvSetRecvDataCallBackFun(&Script::OnPacket);
    CString text;
    port = server.StartServer(text, "127.0.0.1", 0);
  }
  ~Script() {
    server.StopServer();
    Current() = nullptr;
  }
  bool WaitPackets(size_t n, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mx);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return packets.size() >= n; });
  }
  // Sends a raw (uncompressed) market answer of int rows, encrypted as the center does.
  void SendMarketInts(__int64 connId, __int64 packId, int funNo, const std::vector<int>& values) {
    KR_struMarketAnsFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nServiceType = KR_SERVICE_MARKET;
    h.nFunNo = funNo;
    h.nItemGroups = 1;
    h.nItemCount[0] = static_cast<int>(values.size());
    h.nItemSize[0] = 4;
    h.cFlag = '0';
    std::string body(reinterpret_cast<char*>(&h), 205);
    body.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
    Send(connId, packId, KR_SERVICE_MARKET, body, 1);
  }
  // One int row holding value.
  void SendMarket(__int64 connId, __int64 packId, int funNo, int value) {
    SendMarketInts(connId, packId, funNo, std::vector<int>(1, value));
  }
  // n int rows holding 0..n-1.
  void SendMarketRows(__int64 connId, __int64 packId, int funNo, int n) {
    std::vector<int> values(n);
    for (int i = 0; i < n; ++i) values[i] = i;
    SendMarketInts(connId, packId, funNo, values);
  }
  void Send(__int64 connId, __int64 packId, int service, std::string body, int encrypted, int compressed = 0) {
    int date = 0;
    KRComBaseTool_GetDateMillTime(&date, nullptr);
    const int raw = static_cast<int>(body.size());
    if (encrypted) {
      body.resize((body.size() + 7) & ~size_t(7), 0);
      char key[33];
      KR_CLTREQDATA_BuildKeyText(service, date, key);
      CipherBox().D3desEncrypt(key, 24, &body[0], &body[0], static_cast<int>(body.size()), 8);
    }
    server.OnSendData_To(connId, body.data(), static_cast<int>(body.size()), raw, encrypted, compressed, service,
                         packId, date);
  }
};

// ---------------------------------------------------------------------------------------------
// Answers as a server makes them: uncompressed (the frame head, then the rows of each set at the head's
// widths), compressed by the codecs, or compressed with a head that announces other widths than the rows
// were coded at (what a server whose records differ from the client's sends).
// ---------------------------------------------------------------------------------------------
inline std::string RawTradeAnswer(const KR_struTradeAnsFrameHead& h, const std::string* sets) {
  std::string f(reinterpret_cast<const char*>(&h), sizeof h);
  f.resize(static_cast<size_t>(h.headSize), 0);
  for (int k = 0; k < 3 && k < h.setCount; ++k) f += sets[k];
  return f;
}

inline std::string CompressedTradeAnswer(KR_struTradeAnsFrameHead h, const std::string* sets) {
  char* buf = nullptr;
  int len = 0;
  const int r = KRTrade_AnsData_Compress(&buf, &len, 0, &h, sets[0].data(), sets[1].data(), sets[2].data());
  std::string f = r == 0 && buf ? std::string(buf, static_cast<size_t>(len)) : std::string();
  delete[] buf;
  return f;
}

// The rows of frame (U, field-count word, head row, rows) behind a new U and a head row coded by encode.
template <class EncodeHead>
std::string Reheaded(const std::string& frame, int32_t U, EncodeHead encode) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(frame.data()) + 8;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(frame.data()) + frame.size();
  const unsigned char* row = nullptr;
  int rowLen = 0;
  if (frame.size() < 8 || !kr::row::NextPrefixedRow(p, end, &row, &rowLen)) return std::string();
  unsigned char head[8 + 400] = {};
  kr::row::PutWord(head, U);
  unsigned char* c = head + 9;
  int len = 0;
  encode(head + 4, &len, &c);
  const int width = kr::row::FinishPrefixedRow(head + 8, 1, len);
  std::string f(reinterpret_cast<const char*>(head), static_cast<size_t>(8 + width + len));
  f.append(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
  return f;
}

inline std::string ReheadedTradeAnswer(const std::string& frame, const KR_struTradeAnsFrameHead& h) {
  int64_t U = h.headSize;
  for (int k = 0; k < 3 && k < h.setCount; ++k) U += static_cast<int64_t>(h.rowCount[k]) * h.rowSize[k];
  return Reheaded(frame, static_cast<int32_t>(U), [&](void* word, int* len, unsigned char** c) {
    kr::row::EncodeTradeAnsHead(word, len, c, &h);
  });
}

inline std::string RawMarketAnswer(const KR_struMarketAnsFrameHead& h, const std::string* sets) {
  std::string f(reinterpret_cast<const char*>(&h), sizeof h);
  for (int k = 0; k < 3 && k < h.nItemGroups; ++k) f += sets[k];
  return f;
}

inline std::string CompressedMarketAnswer(KR_struMarketAnsFrameHead h, const std::string* sets) {
  char* buf = nullptr;
  int len = 0;
  const int r = KRMDCenter_AnsData_Compress(&buf, &len, 0, &h, sets[0].data(), sets[1].data(), sets[2].data());
  std::string f = r == 0 && buf ? std::string(buf, static_cast<size_t>(len)) : std::string();
  delete[] buf;
  return f;
}

inline std::string ReheadedMarketAnswer(const std::string& frame, const KR_struMarketAnsFrameHead& h) {
  int64_t U = h.nHeadSize;
  for (int k = 0; k < 5 && k < h.nItemGroups; ++k) U += static_cast<int64_t>(h.nItemCount[k]) * h.nItemSize[k];
  return Reheaded(frame, static_cast<int32_t>(U), [&](void* word, int* len, unsigned char** c) {
    feed::AnsHead::Encode(&h, nullptr, c, len, word);
  });
}

// ---------------------------------------------------------------------------------------------
// The row-width cases: what a server whose records are `width` bytes wide sends where the client keeps
// records of its own size. A stock login (110100) whose shareholder rows (set 2; the client's record is 119
// bytes) and an option price answer (1104; the client's record is 216 bytes), each with two such rows, sent
// uncompressed or compressed. Every field the records set is one the codecs carry exactly.
// ---------------------------------------------------------------------------------------------
namespace widthcase {

constexpr int kLoginFun = 110100;
constexpr int kHolderRecord = 119;
constexpr int kPriceFun = 1104;
constexpr int kPriceRecord = 216;

inline std::string HolderRecord(int i) {
  std::string r(kHolderRecord, 0);
  std::snprintf(&r[44], 16, "A%08d", 1000 + i);  // the shareholder account
  r[40] = static_cast<char>(i);                   // the market
  r[118] = 'Y';                                   // the last byte: lost when a row is one byte narrower
  return r;
}

inline std::string PriceRecord(int i) {
  std::string r(kPriceRecord, 0);
  const int32_t contract = 1000010006 + i, time = 93000000 + 3000 * i;
  std::memcpy(&r[0], &contract, 4);
  std::memcpy(&r[4], &time, 4);
  return r;
}

// Two records as a sender of `width`-byte rows has them: each cut to width, or followed by bytes of the
// sender's own ('+') up to width.
inline std::string SentRows(std::string (*record)(int), int width) {
  std::string rows;
  for (int i = 0; i < 2; ++i) {
    std::string r = record(i);
    r.resize(static_cast<size_t>(width), '+');
    rows += r;
  }
  return rows;
}

// The rows the client keeps: each sent row cut to the record, or padded with zeros.
inline std::string KeptRows(std::string (*record)(int), int width, int recordSize) {
  std::string rows;
  for (int i = 0; i < 2; ++i) {
    std::string r = record(i).substr(0, static_cast<size_t>(width < recordSize ? width : recordSize));
    r.resize(static_cast<size_t>(recordSize), 0);
    rows += r;
  }
  return rows;
}

inline KR_struTradeAnsFrameHead LoginHead(int width) {
  KR_struTradeAnsFrameHead h;
  std::memset(&h, 0, sizeof h);
  h.headSize = static_cast<int32_t>(sizeof h);
  h.date = 20260312;
  h.time = 93015000;
  h.funcNo = kLoginFun;
  h.setCount = 3;
  const int counts[3] = {1, 2, 1}, sizes[3] = {244, width, 4};
  for (int k = 0; k < 3; ++k) {
    h.rowCount[k] = counts[k];
    h.rowSize[k] = sizes[k];
  }
  return h;
}

inline std::string LoginAnswer(int width, bool compressed) {
  const int coded = compressed && width < kHolderRecord ? kHolderRecord : width;
  std::string account(244, 0);
  std::strcpy(&account[220], "OK");
  const std::string sets[3] = {account, SentRows(&HolderRecord, coded), std::string(4, 0)};
  if (!compressed) return RawTradeAnswer(LoginHead(width), sets);
  const std::string frame = CompressedTradeAnswer(LoginHead(coded), sets);
  return coded == width ? frame : ReheadedTradeAnswer(frame, LoginHead(width));
}

inline KR_struMarketAnsFrameHead PriceHead(int width) {
  KR_struMarketAnsFrameHead h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 205;
  h.nServiceType = 1000000;
  h.nFunNo = kPriceFun;
  h.nItemGroups = 1;
  h.nItemCount[0] = 2;
  h.nItemSize[0] = width;
  h.nDate = 20260312;
  h.nTime = 93015000;
  h.cFlag = '0';
  return h;
}

inline std::string PriceAnswer(int width, bool compressed) {
  const int coded = compressed && width < kPriceRecord ? kPriceRecord : width;
  const std::string sets[3] = {SentRows(&PriceRecord, coded), std::string(), std::string()};
  if (!compressed) return RawMarketAnswer(PriceHead(width), sets);
  const std::string frame = CompressedMarketAnswer(PriceHead(coded), sets);
  return coded == width ? frame : ReheadedMarketAnswer(frame, PriceHead(width));
}

}  // namespace widthcase

// Every log line of one module while it lives.
class LogCapture {
public:
  explicit LogCapture(int module) {
    Module() = module;
    Lines().clear();
    previous_ = KR_SetLogSinkHook(&LogCapture::Hook);
  }
  ~LogCapture() { KR_SetLogSinkHook(previous_); }
  // The lines that contain every one of the texts.
  std::vector<std::string> With(std::initializer_list<std::string> texts) {
    std::lock_guard<std::mutex> lock(Mx());
    return Matching(texts);
  }
  // Waits until a line contains every one of the texts, at most ms. True when one did.
  bool WaitWith(std::initializer_list<std::string> texts, int ms = 10000) {
    std::unique_lock<std::mutex> lock(Mx());
    return Cv().wait_for(lock, std::chrono::milliseconds(ms), [&] { return !Matching(texts).empty(); });
  }

private:
  static std::vector<std::string> Matching(std::initializer_list<std::string> texts) {
    std::vector<std::string> found;
    for (const std::string& line : Lines()) {
      bool all = true;
      for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }
  static void Hook(int module, int, const char* text) {
    if (module != Module() || !text) return;
    {
      std::lock_guard<std::mutex> lock(Mx());
      Lines().push_back(text);
    }
    Cv().notify_all();
  }
  static int& Module() {
    static int m = 0;
    return m;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> l;
    return l;
  }
  static std::mutex& Mx() {
    static std::mutex m;
    return m;
  }
  static std::condition_variable& Cv() {
    static std::condition_variable cv;
    return cv;
  }
  KR_LogSinkHookFun previous_;
};
