// The test peer's servers.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FeedCodec.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrPeerMarket.h"
#include "PeerInternal.h"
#include "KrPeerTrade.h"
#include "OrderCodec.h"
#include "PeerCore.h"
#include "TradeRecOptionQuery.h"
#include "ToolBox.h"

namespace {

// The core of the running peer, or null when none runs. The socket callbacks OnPacket and OnStatus
// and the free KR_Peer functions have no object to work on, so they find their state here. Start
// sets it by compare-exchange, which limits a process to one running peer, and Stop clears it.
std::atomic<KR_PeerCore*> g_peer{nullptr};

// Keeps the peer's state in use while a routine runs, so that Stop can wait for running routines.
struct InFlight {
  KR_PeerCore* core;
  // Counts itself in first and then reads g_peer again. If Stop cleared the pointer between the
  // two loads, the second read sees it, the count is taken back and core stays null. Checking
  // before counting would let Stop see zero while this routine goes on to use the core.
  InFlight() : core(g_peer.load()) {
    if (core) {
      ++core->inflight;
      if (g_peer.load() != core) {
        --core->inflight;
        core = nullptr;
      }
    }
  }
  ~InFlight() {
    // Gives back the count taken in the constructor. A guard that ended up with a null core has
    // nothing to return, so the count stays balanced.
    if (core) --core->inflight;
  }
};

void CopyText(char* dst, size_t size, const char* src) {
  PeerCopyText(dst, size, src);
}

// Pads the body to whole cipher blocks and encrypts it with the service's key of the date. Its new length.
int EncryptBody(KR_PeerCore& c, std::vector<char>& body, int service, int date) {
  // Rounds up to a multiple of 8, the cipher block. A notice body of 209 bytes becomes 216, with
  // seven zero bytes added. The length before padding has to be sent beside it, since the padding
  // can't be told from data afterwards.
  const int len = (static_cast<int>(body.size()) + 7) & ~7;
  body.resize(len, 0);
  char key[33];
  KR_CLTREQDATA_BuildKeyText(service, date, key);
  c.cipher.D3desEncrypt(key, KR_DES_MODE_3DES, body.data(), body.data(), len, KR_DES_BLOCK);
  return len;
}

// Encrypts (when asked) and sends one answer on the connection it belongs to.
void SendAnswer(KR_PeerCore& c, __int64 connId, std::vector<char>& body, int rawLen, int encrypted, int compressed,
                int service, __int64 packId) {
  // The same date builds the key and is sent with the packet, so the receiver can derive the same
  // key text. Reading the clock once matters around midnight: two readings could give a key of one
  // day and a packet marked with the next.
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  int len = static_cast<int>(body.size());
  if (encrypted) len = EncryptBody(c, body, service, date);
  // A connection id doesn't say which of the servers owns it, so the servers are tried in turn
  // until one returns a non-zero result for the send.
  for (auto& s : c.servers)
    if (s.OnSendData_To(connId, body.data(), len, rawLen, encrypted, compressed, service, packId, date) != 0) return;
}

// ---------------------------------------------------------------------------------------------
// Market-data center
// ---------------------------------------------------------------------------------------------
// A zeroed market answer head of one group: count rows of size bytes each.
KR_struMarketAnsFrameHead OneGroupHead(int funNo, int count, int size) {
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = funNo;
  head.nItemGroups = 1;
  head.nItemCount[0] = count;
  head.nItemSize[0] = size;
  return head;
}

// What every market answer head carries: its size, the service, the pack id, the date and time of now, and
// the flag when the head has none.
void StampMarketHead(KR_struMarketAnsFrameHead& head, __int64 packId) {
  // Writes into the caller's head, so a head reused for a second answer gets a fresh date and
  // time. The row counts, sizes, result and function number are left as the caller set them, and a
  // flag that is already set is kept.
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  head.nHeadSize = 205;
  head.nServiceType = KR_SERVICE_MARKET;
  head.iPackId = packId;
  head.nDate = date;
  head.nTime = time;
  if (head.cFlag == 0) head.cFlag = '0';
}

// Common exit for market answers, which are sent encrypted. rows holds up to three groups back to
// back, laid out as the counts and sizes in head say. The answer is compressed if possible and
// otherwise goes out as plain head and rows, with the compressed mark cleared to match.
void SendMarketAnswer(KR_PeerCore& c, __int64 connId, __int64 packId, KR_struMarketAnsFrameHead& head,
                      const char* rows) {
  StampMarketHead(head, packId);
  int64_t rowBytes = 0;
  // Each product is taken in 64 bits, so a large count times size does not overflow before it is
  // added. Counts 2, 3, 0 with sizes 10, 20, 0 give 20 + 60 + 0 = 80 row bytes and a raw length of
  // 285.
  for (int g = 0; g < 3; ++g) rowBytes += static_cast<int64_t>(head.nItemCount[g]) * head.nItemSize[g];
  const int rawLen = static_cast<int>(205 + rowBytes);
  const char* sets[3] = {rows, nullptr, nullptr};
  // Finds where each group starts by stepping over the one before it. With counts 2, 3, 0 and
  // sizes 10, 20, 0 the second group starts at byte 20 and the third at byte 80. If rows is null,
  // the null is carried on to the other groups instead of being offset.
  for (int g = 1; g < 3; ++g)
    sets[g] =
        sets[g - 1] ? sets[g - 1] + static_cast<int64_t>(head.nItemCount[g - 1]) * head.nItemSize[g - 1] : nullptr;
  char* out = nullptr;
  int outLen = 0;
  std::vector<char> body;
  int compressed = 1;
  if (KRMDCenter_AnsData_Compress(&out, &outLen, 0, &head, sets[0], sets[1], sets[2]) == 0) {
    body.assign(out, out + outLen);
  } else {
    compressed = 0;
    body.resize(rawLen);
    std::memcpy(body.data(), &head, 205);
    if (rowBytes) std::memcpy(body.data() + 205, rows, rowBytes);
  }
  // The compressor hands over a new[] buffer that the caller must free. Its bytes have been copied
  // into body by now, and if nothing was allocated, deleting null does nothing.
  delete[] out;
  SendAnswer(c, connId, body, rawLen, 1, compressed, KR_SERVICE_MARKET, packId);
}

// Sends a market answer of one group: count rows of size bytes each (none: the head alone).
void SendMarketRows(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo, const void* rows, int count,
                    int size) {
  KR_struMarketAnsFrameHead head = OneGroupHead(funNo, count, size);
  SendMarketAnswer(c, connId, packId, head, static_cast<const char*>(rows));
}

// An error is an ordinary answer head with a non-zero code and a text but no rows. It keeps the
// pack id and function number of the request, so the client can match it to what it asked.
void MarketError(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo, int code, const char* text) {
  KR_struMarketAnsFrameHead head = OneGroupHead(funNo, 0, 0);
  head.nResult = code;
  CopyText(head.szErrorText, sizeof head.szErrorText, text);
  SendMarketAnswer(c, connId, packId, head, nullptr);
}

// released: the request was held and is answered now (logged and checked against the controls before).
void ServeMarket(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len, bool released = false) {
  // A frame shorter than the head is dropped without an answer, because its function number can't
  // be read.
  if (len < static_cast<int>(sizeof(KR_struMarketFrameHead))) return;
  if (!released) {
    // A held function's answer is made when the test releases it.
    auto copy = std::make_shared<std::vector<char>>(frame, frame + len);
    KR_PeerCore* core = &c;
    // The closure owns a copy of the frame because the caller's buffer is gone once OnPacket
    // returns. It calls back with released set to true, so the released request passes by the
    // controls and isn't held or logged a second time.
    const std::function<void()> later = [core, connId, packId, copy] {
      ServeMarket(*core, connId, packId, copy->data(), int(copy->size()), true);
    };
    // A true result means the controls have taken the request over, so nothing more is done here.
    // If it was held, its answer is made later through the closure.
    if (KR_PeerMarketControl(connId, packId, frame, len, &later)) return;
  }
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  // The request is offered to one family of functions after another, and the first to return true
  // has dealt with it. The switch below sees just what they all declined, so a function number
  // handled in both places would be answered by the family.
  if (PeerServeMarketCodes(c, connId, packId, frame, len)) return;
  if (PeerServeMarketTicks(c, connId, packId, frame, len)) return;
  if (PeerServeMarketInfo(c, connId, packId, frame, len)) return;
  if (PeerServeMarketPrices(c, connId, packId, frame, len)) return;
  if (PeerServeMarketFiles(c, connId, packId, frame, len)) return;
  switch (req.nFunNo) {
    case 10:  // heartbeat: the head alone
      SendMarketRows(c, connId, packId, req.nFunNo, nullptr, 0, 0);
      return;
    case 9002: {  // speed probe: one row of eleven ints describing the market listener
      int32_t row[11] = {};
      row[0] = c.servers[0].GetClientCount() + 1;
      row[1] = c.ports[0];
      row[2] = static_cast<int32_t>(c.requests.load());
      row[3] = 1;
      SendMarketRows(c, connId, packId, req.nFunNo, row, 1, sizeof row);
      return;
    }
    default: {
      char text[128];
      std::snprintf(text, sizeof text, "行情服务暂不支持功能号%d", req.nFunNo);
      MarketError(c, connId, packId, req.nFunNo, KR_PEER_ERR_UNSERVED, text);
      return;
    }
  }
}

}  // namespace

// Gives the peer's other source files access to MarketError, which is local to this one.
void PeerMarketError(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo, int code, const char* text) {
  MarketError(c, connId, packId, funNo, code, text);
}

// ---------------------------------------------------------------------------------------------
// Trade server and balancer
// ---------------------------------------------------------------------------------------------

void PeerSendTradeAnswer(KR_PeerCore& c, __int64 connId, int service, __int64 packId, TradeAnswer& a) {
  // Builds one answer packet from a. The service picks the format: a management answer has its own
  // head and is sent uncompressed, while trade and balancer answers share another head and are
  // compressed when that succeeds. Balancer answers are the ones that go out unencrypted.
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  const int encrypted = service == KR_SERVICE_BALANCE ? 0 : 1;
  std::vector<char> body;
  if (service == KR_SERVICE_MANAGE) {
    // The management answer is the 205-byte answer head and its rows as they are.
    __KR_AnsHead_Normal h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nServiceType = service;
    h.nFunNo = a.funNo;
    h.nPackId = packId;
    h.nResult = a.result;
    CopyText(h.szResult, sizeof h.szResult, a.text);
    h.nItemGroups = a.setCount;
    for (int g = 0; g < 3; ++g) {
      h.nItemCount[g] = a.counts[g];
      h.nItemSize[g] = a.sizes[g];
    }
    h.nDate = date;
    h.nTime = time;
    body.assign(reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h) + sizeof h);
    // The rows follow the head with nothing between them, so the counts and sizes in the head must
    // match the bytes held in a.rows. The receiver has no other way to find where a group ends.
    for (auto& r : a.rows) body.insert(body.end(), r.begin(), r.end());
    SendAnswer(c, connId, body, static_cast<int>(body.size()), 1, 0, service, packId);
    return;
  }
  KR_struTradeAnsFrameHead h;
  std::memset(&h, 0, sizeof h);
  h.headSize = sizeof h;
  h.requestId = packId;
  h.date = date;
  h.time = time;
  h.funcNo = a.funNo;
  h.resultCode = a.result;
  CopyText(h.resultText, sizeof h.resultText, a.text);
  h.setCount = a.setCount;
  for (int g = 0; g < 3; ++g) {
    h.rowCount[g] = a.counts[g];
    h.rowSize[g] = a.sizes[g];
  }
  // The uncompressed packet is built even when compression succeeds, since its size is the raw
  // length sent with the answer. It also serves as the body when compression fails.
  std::vector<char> raw(reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h) + sizeof h);
  for (auto& r : a.rows) raw.insert(raw.end(), r.begin(), r.end());
  char* out = nullptr;
  int outLen = 0;
  int compressed = 1;
  if (KRTrade_AnsData_Compress(&out, &outLen, 0, &h, a.rows[0].data(), a.rows[1].data(), a.rows[2].data()) == 0) {
    body.assign(out, out + outLen);
  } else {
    compressed = 0;
    body = raw;
  }
  delete[] out;
  SendAnswer(c, connId, body, static_cast<int>(raw.size()), encrypted, compressed, service, packId);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Dispatch of trade, management and balancer requests, under the tests' commands
// ---------------------------------------------------------------------------------------------
struct HandlerTable {
  std::mutex mx;
  std::map<int, std::vector<KR_PeerHandlerEntry>> byFunction;
  // Built on first use, so that a registrar running during static initialisation finds a ready
  // table whichever source file is initialised first.
  static HandlerTable& Get() {
    static HandlerTable t;
    return t;
  }
};

// Turns a service number into the bit used in a handler entry's services mask. An unknown service
// gives 0, which matches no mask, so the lookup in KR_PeerFindHandler then finds no handler.
int ServiceBit(int service) {
  switch (service) {
    case KR_SERVICE_TRADE:
      return KR_PEER_ON_TRADE;
    case KR_SERVICE_MANAGE:
      return KR_PEER_ON_MANAGE;
    case KR_SERVICE_BALANCE:
      return KR_PEER_ON_BALANCE;
    default:
      return 0;
  }
}

// Closes the connection on whichever server owns it, then removes its traces: the client list
// entry and the logins made on it. The two locks are taken one after the other and not nested, so
// no lock order between them arises here.
void CloseConnection(KR_PeerCore& c, __int64 connId) {
  for (auto& s : c.servers)
    if (s.CloseClient(connId) == 0) break;
  {
    std::lock_guard<std::mutex> lock(c.mx);
    c.clients.erase(connId);
  }
  std::lock_guard<std::mutex> lock(c.broker.mx);
  c.broker.sessions.erase(connId);
}

// The commands that apply to this request of funNo (the one-shot ones are used up).
PeerFunctionCommands TakeCommands(KR_PeerCore& c, int funNo) {
  PeerFunctionCommands now;
  {
    std::lock_guard<std::mutex> lock(c.cmdMx);
    // Indexing creates an entry with defaults for a function seen for the first time. Copy and
    // reset happen under one lock, so two requests arriving together can't both use up the same
    // one-shot command.
    PeerFunctionCommands& f = c.commands[funNo];
    now = f;
    // A muted request leaves the one-shot commands in place. A FailNext given while the function
    // is muted therefore applies to the first request after it is unmuted. The mute, the hold and
    // the count are not one-shot and are not reset here.
    if (!f.muted) {
      f.failNext = false;
      f.dropAt = KR_PEER_DROP_NONE;
      f.failedPart = 0;
      f.cutShort = false;
    }
  }
  return now;
}

// A request is counted once the peer has carried it out (an order is in the books), before its answer
// leaves: a test that saw the count can read the books, and one that got the answer sees the count.
void CountServed(KR_PeerCore& c, int funNo) {
  {
    std::lock_guard<std::mutex> lock(c.cmdMx);
    ++c.commands[funNo].count;
  }
  c.counted.notify_all();
}

// Carries out one decoded request under the test's commands. The order is fixed: log, take the
// commands, mute or drop before execution, run the rows, drop after execution, hold or send, drop
// after the answer. Each path counts the request once, so WaitCount also works for muted and
// dropped ones.
void Serve(KR_PeerCore& c, __int64 connId, int service, __int64 packId, int funNo, int count, int size,
           const char* recs) {
  PeerLogTradeRequest(connId, service, funNo, count, size, recs);
  const PeerFunctionCommands cmd = TakeCommands(c, funNo);
  // A muted request is logged and counted, but it isn't carried out and gets no answer, so the
  // client sees a server that stays silent.
  if (cmd.muted) return CountServed(c, funNo);
  if (cmd.dropAt == KR_PEER_DROP_BEFORE) {
    CountServed(c, funNo);
    return CloseConnection(c, connId);
  }
  KR_PeerTradeHandler handler = KR_PeerFindHandler(funNo, service);
  // A request of several rows is answered row by row, one packet each. A failed part ends the request: its row
  // and the rows after it are not carried out (no order is placed for them) and get no answer but the failure.
  std::vector<TradeAnswer> answers(std::max(count, 1));
  // failedPart counts from 1. With five rows and failedPart 3 the list shrinks to three: rows one
  // and two run normally and the third gets the failure. A value above the number of answers has
  // no effect on this request.
  const bool breaks = cmd.failedPart >= 1 && static_cast<size_t>(cmd.failedPart) <= answers.size();
  if (breaks) answers.resize(cmd.failedPart);
  for (size_t i = 0; i < answers.size(); ++i) {
    TradeAnswer& a = answers[i];
    a.funNo = funNo;
    // Points the handler at row i inside the packet: with rows of 100 bytes, the third starts at
    // byte 200. The pointer is valid just for this call, because the packet buffer is freed when
    // OnPacket returns.
    const PeerTradeRequest req{connId, service, funNo,
                               count > 0 && size > 0 ? recs + static_cast<int64_t>(i) * size : nullptr, size};
    // The failed part is tested first, so it wins over failNext for the last row. failNext
    // replaces the handler for the rows of the whole request, so none of them is carried out,
    // whereas the rows before a failed part are.
    if (breaks && i + 1 == answers.size()) {
      PeerError(a, funNo, cmd.partCode, cmd.partText.c_str());
    } else if (cmd.failNext) {
      PeerError(a, funNo, cmd.failCode, cmd.failText.c_str());
    } else if (handler) {
      handler(c, req, a);
    } else {
      char text[96];
      std::snprintf(text, sizeof text, "暂不支持功能号%d", funNo);
      PeerError(a, funNo, KR_PEER_ERR_UNSERVED, text);
    }
  }
  // Changes just the code and text of the last answer. The handlers have run by now and the rows
  // they produced stay in the answer, so the client gets data together with an error result.
  if (cmd.cutShort) {
    answers.back().result = cmd.cutCode;
    PeerCopyText(answers.back().text, sizeof answers.back().text, cmd.cutText.c_str());
  }
  if (cmd.dropAt == KR_PEER_DROP_AFTER_EXEC) {
    CountServed(c, funNo);
    return CloseConnection(c, connId);
  }
  // Held answers are put aside before the request counts, so a test that saw the count releases them.
  bool held = false;
  {
    std::lock_guard<std::mutex> lock(c.cmdMx);
    // Either a hold on this function or one on every function puts the answers aside. The test and
    // the push share one lock with Release, so an answer can't slip into the list just after
    // Release has emptied it.
    held = c.commands[funNo].held || c.commands[KR_PEER_EVERY_FUNCTION].held;
    if (held)
      for (auto& a : answers) c.held.push_back({funNo, PeerHeldAnswer{connId, service, packId, a}});
  }
  CountServed(c, funNo);
  if (!held)
    for (auto& a : answers) PeerSendTradeAnswer(c, connId, service, packId, a);
  if (cmd.dropAt == KR_PEER_DROP_AFTER_ANSWER) CloseConnection(c, connId);
}

// A request whose head does not match its rows: an error answer under its pack id, so that the client
// never waits for it. On the trade road it refuses the request as a whole, none of its rows carried out: a
// failure without rows that names no function (function number 0), where the failure of one row names its
// function. The management answer keeps the function number of the head it answers.
void Malformed(KR_PeerCore& c, __int64 connId, int service, __int64 packId, int funNo) {
  TradeAnswer a;
  PeerError(a, service == KR_SERVICE_MANAGE ? funNo : 0, KR_PEER_ERR_MALFORMED, "请求格式错误");
  PeerSendTradeAnswer(c, connId, service, packId, a);
}

void ServeTrade(KR_PeerCore& c, __int64 connId, int service, __int64 packId, const char* frame, int len) {
  // Too short to hold a head, so there is no function number to report and 0 is used instead.
  if (len < static_cast<int>(sizeof(KR_struTradeFrameHead))) return Malformed(c, connId, service, packId, 0);
  KR_struTradeFrameHead h;
  std::memcpy(&h, frame, sizeof h);
  // Worked out in 64 bits because both factors come from the packet. 65536 rows of 65536 bytes
  // would wrap to 0 in 32 bits and pass the length test below, and the handlers would then read
  // past the buffer.
  const int64_t bytes = static_cast<int64_t>(h.nRecCount) * h.nRecSize;
  if (h.nHeadSize < static_cast<int>(sizeof h) || h.nHeadSize > len || h.nRecCount < 0 || h.nRecSize < 0 ||
      h.nHeadSize + bytes > len)
    return Malformed(c, connId, service, packId, h.nFunNo);
  // Rows are taken from nHeadSize and not from the size of the struct, so a client with a longer
  // head is served too. Its extra fields are skipped.
  Serve(c, connId, service, packId, h.nFunNo, h.nRecCount, h.nRecSize, frame + h.nHeadSize);
}

// Like ServeTrade, but with the management head. Just the first item group is read, and its rows
// start right behind the fixed head. The data may be longer than the rows need, which lets the
// cipher's padding through.
void ServeManage(KR_PeerCore& c, __int64 connId, __int64 packId, const char* data, int len) {
  if (len < static_cast<int>(sizeof(__KR_ReqHead_Normal))) return Malformed(c, connId, KR_SERVICE_MANAGE, packId, 0);
  __KR_ReqHead_Normal h;
  std::memcpy(&h, data, sizeof h);
  const int64_t bytes = static_cast<int64_t>(h.nItemCount[0]) * h.nItemSize[0];
  if (h.nItemCount[0] < 0 || h.nItemSize[0] < 0 || static_cast<int64_t>(sizeof h) + bytes > len)
    return Malformed(c, connId, KR_SERVICE_MANAGE, packId, h.nFunNo);
  Serve(c, connId, KR_SERVICE_MANAGE, packId, h.nFunNo, h.nItemCount[0], h.nItemSize[0], data + sizeof h);
}

// Receive callback of the three servers. It undoes the packet's layers in the reverse order of
// sending, decrypt and then decompress, and passes the plain frame to the service's routine. It
// returns non-zero when no peer is running or the packet can't be decoded.
int OnPacket(__int64 connId, char* data, int len, int service, __int64 packId, int compressed, int encrypted,
             int keyDate, int rawSize) {
  InFlight guard;
  if (!guard.core || !data || len <= 0) return -1;
  KR_PeerCore& c = *guard.core;
  if (encrypted) {
    char key[33];
    KR_CLTREQDATA_BuildKeyText(service, keyDate, key);
    // Decrypts in place, so the caller's buffer is changed. The key is built from the date that
    // came with the packet and not from today's, which keeps a packet sent just before midnight
    // readable.
    int r = c.cipher.D3desDecrypt(key, KR_DES_MODE_3DES, data, data, len, KR_DES_BLOCK);
    if (r != 0) {
      // Trade, management and balancer clients get an error answer so that they don't wait for a
      // reply. Function 0 is used because the head can't be read. A market packet is dropped with
      // just the return code.
      if (service != KR_SERVICE_MARKET) Malformed(c, connId, service, packId, 0);
      return r;
    }
  }
  std::unique_ptr<char[]> decoded;
  const char* frame = data;
  int frameLen = len;
  // Cuts off the padding added for the cipher: 216 bytes received with a raw size of 209 give a
  // frame of 209. Management frames keep their padding, and ServeManage accepts the extra bytes.
  if (!compressed && rawSize > 0 && rawSize < len && service != KR_SERVICE_MANAGE) frameLen = rawSize;
  if (compressed) {
    char* out = nullptr;
    int outLen = 0;
    int r = service == KR_SERVICE_MARKET ? KRMDCenter_ReqData_Decompress(&out, &outLen, data, len)
                                         : KRTrade_ReqData_Decompress(&out, &outLen, data, len);
    // Takes ownership right after the call, so the buffer is freed on each return below, the error
    // ones included. frame points into it, and the serving routines must copy whatever they want
    // to keep.
    decoded.reset(out);
    // The two decoders are judged differently: a market frame must return exactly 0, while for the
    // other services just a negative result counts as failure.
    if (service == KR_SERVICE_MARKET && (r != 0 || !out)) return r ? r : -1;
    if (r < 0 || !out) {
      if (service != KR_SERVICE_MARKET) Malformed(c, connId, service, packId, 0);
      return r < 0 ? r : -1;
    }
    frame = out;
    frameLen = outLen;
  }
  // Counted after decoding, so RequestCount leaves out packets that failed to decrypt or
  // decompress. It does include frames that are later refused as malformed.
  ++c.requests;
  switch (service) {
    case KR_SERVICE_MARKET:
      ServeMarket(c, connId, packId, frame, frameLen);
      break;
    case KR_SERVICE_TRADE:
    case KR_SERVICE_BALANCE:
      ServeTrade(c, connId, service, packId, frame, frameLen);
      break;
    case KR_SERVICE_MANAGE:
      ServeManage(c, connId, packId, frame, frameLen);
      break;
    default:
      break;
  }
  return 0;
}

// Connection callback that keeps the client list in step with the sockets. Connected and ready
// both insert into the list, and since ids are erased by value and counted by WaitClients, a
// status other than these two is taken as a lost connection.
int OnStatus(_IOCP_CONNECT_STATUS* st, __int64 connId) {
  InFlight guard;
  if (!guard.core || !st) return 0;
  {
    std::lock_guard<std::mutex> lock(guard.core->mx);
    if (st->status == KR_LINK_CONNECTED || st->status == KR_LINK_READY)
      guard.core->clients.insert(connId);
    else
      guard.core->clients.erase(connId);
  }
  if (st->status != KR_LINK_CONNECTED && st->status != KR_LINK_READY) {
    // The accounts that logged in on a lost connection are logged out with it.
    std::lock_guard<std::mutex> lock(guard.core->broker.mx);
    guard.core->broker.sessions.erase(connId);
  }
  // Notified after the lock is released, on gains and losses alike. WaitClients then checks the
  // number again for itself.
  guard.core->clientsChanged.notify_all();
  return 0;
}

void SetAccount(KR_PeerAccountConfig& a, const char* id, int kind, double funds, const char* stockPart) {
  std::memset(&a, 0, sizeof a);
  CopyText(a.account, sizeof a.account, id);
  a.kind = kind;
  a.funds = funds;
  CopyText(a.stockPart, sizeof a.stockPart, stockPart);
}

void AddHolding(KR_PeerAccountConfig& a, const char* code, char side, long long quantity, long long cost) {
  // Eight is the capacity of the holdings array. A ninth holding is ignored here without notice,
  // so ParseHoldings checks the count itself in order to report it.
  if (a.holdingCount >= 8) return;
  KR_PeerHoldingConfig& h = a.holdings[a.holdingCount++];
  CopyText(h.code, sizeof h.code, code);
  h.side = side;
  h.quantity = quantity;
  h.costPrice = cost;
}

// Compares without regard to case, so "Stock" and "stock" are equal. An unknown or empty text
// gives 0, which KR_PeerLoadConfig treats as an invalid account.
int KindOf(const char* text) {
  static const struct {
    const char* name;
    int kind;
  } kinds[] = {
      {"stock", KR_PEER_STOCK}, {"credit", KR_PEER_CREDIT}, {"option", KR_PEER_OPTION}, {"future", KR_PEER_FUTURE}};
  for (const auto& k : kinds)
    if (_stricmp(text, k.name) == 0) return k.kind;
  return 0;
}

// "code:side:quantity:cost;..." into the holdings of a. False on a malformed entry.
bool ParseHoldings(const char* text, KR_PeerAccountConfig& a) {
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, ';');
    // Takes the text up to the next semicolon, or the rest if there is none. Empty items are
    // skipped, so a trailing or doubled semicolon does no harm.
    const std::string item(p, end ? end - p : std::strlen(p));
    p = end ? end + 1 : p + item.size();
    if (item.empty()) continue;
    char code[24] = {};
    char side = 0;
    long long quantity = 0, cost = 0;
    // All four fields must be read. "600000:0:20000:95000" gives code 600000, side '0', quantity
    // 20000 and cost 95000. The width of 23 leaves room for the closing zero in code[24], and a
    // longer code fails because no colon follows the 23rd character.
    if (std::sscanf(item.c_str(), "%23[^:]:%c:%lld:%lld", code, &side, &quantity, &cost) != 4) return false;
    if (side != '0' && side != '1' && side != '2') return false;
    if (quantity <= 0 || cost < 0 || a.holdingCount >= 8) return false;
    AddHolding(a, code, side, quantity, cost);
  }
  return true;
}

}  // namespace

int KR_PeerRenewMarketCodes() {
  InFlight guard;
  if (!guard.core) return -1;
  std::lock_guard<std::mutex> lock(guard.core->broker.mx);
  return guard.core->broker.market.RenewCodes();
}

// Loads basket data from path, or drops the loaded data if path is null or empty. A load error is
// returned at once, before the codes are renewed and a new version is issued, so clients aren't
// told of a change. The version is taken after the lock is released.
int KR_PeerLoadEtfBaskets(const char* path) {
  InFlight guard;
  if (!guard.core) return -1;
  {
    std::lock_guard<std::mutex> lock(guard.core->broker.mx);
    PeerBroker& b = guard.core->broker;
    if (path && path[0]) {
      if (const int r = PeerLoadEtfBasketFile(b, path)) return r;
    } else {
      b.etfFile.reset();
      b.etfFileNote.clear();
    }
    b.market.RenewCodes();
  }
  return PeerNextEtfVersion();
}

int KR_PeerEtfBasketNote(char* text, int size) {
  InFlight guard;
  if (!guard.core) return -1;
  std::lock_guard<std::mutex> lock(guard.core->broker.mx);
  const PeerBroker& b = guard.core->broker;
  if (text && size > 0) CopyText(text, size_t(size), b.etfFileNote.c_str());
  // The result is the number of ETFs in the loaded file, 0 if none is loaded and -1 if no peer is
  // running. A null text asks for the number alone.
  return b.etfFile ? int(b.etfFile->etfs.size()) : 0;
}

int KR_PeerDataFile(const char* name, char* path, int size) {
  const std::string n = name ? name : "";
  // Accepts plain file names of up to 64 characters. With no separators, colons or ".." allowed,
  // the result can't leave the peerdata folder.
  if (n.empty() || n.size() > 64 || n.find("..") != std::string::npos ||
      n.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") != std::string::npos)
    return -1;
  HMODULE self = nullptr;
  char folder[MAX_PATH];
  // Looks up the module that contains this very function, which may be a DLL and not the program.
  // The unchanged-refcount flag means there is no handle to free afterwards.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&KR_PeerDataFile), &self))
    return -1;
  const DWORD len = GetModuleFileNameA(self, folder, MAX_PATH);
  if (!len || len >= MAX_PATH) return -1;
  std::string full(folder, len);
  // Keeps the module's path up to and including its last separator. D:\bin\peer.dll and the name
  // a.txt give D:\bin\peerdata\a.txt. Whether that file exists isn't checked.
  full = full.substr(0, full.find_last_of("\\/") + 1) + "peerdata\\" + n;
  // The buffer needs room for the closing zero, so a size equal to the length is refused. A path
  // is thus returned whole or not at all.
  if (!path || size <= int(full.size())) return -1;
  CopyText(path, size_t(size), full.c_str());
  return int(full.size());
}

int KR_PeerSetOptionStatus(const char* contract, const char* status, int exerciseDate, int deliveryDate,
                           int expireDate) {
  InFlight guard;
  // A status of fewer than four characters is refused before the market model sees it. As in the
  // other option setters, the codes are renewed under the same lock, and the result of that
  // renewal is what the caller gets.
  if (!guard.core || !contract || !status || std::strlen(status) < 4) return -1;
  std::lock_guard<std::mutex> lock(guard.core->broker.mx);
  if (!guard.core->broker.market.SetOptionStatus(contract, status, exerciseDate, deliveryDate, expireDate)) return -1;
  return guard.core->broker.market.RenewCodes();
}

BOOL KR_PeerIndicatorInputs(const char* code, krkernel::KrPeerOptionInputs* out) {
  InFlight guard;
  return guard.core && PeerIndicatorInputs(*guard.core, code, out) ? TRUE : FALSE;
}

// Entry point for the peer's other files that send market answers. The guard keeps the core in use
// during the send, and if the peer has stopped, nothing is sent. The date, time and pack id are
// written into the caller's head.
void KR_PeerSendMarket(__int64 connId, __int64 packId, KR_struMarketAnsFrameHead& head, const char* rows) {
  InFlight guard;
  if (guard.core) SendMarketAnswer(*guard.core, connId, packId, head, rows);
}

void KR_PeerSendMarketRows(__int64 connId, __int64 packId, int funNo, const void* rows, int count, int size) {
  InFlight guard;
  if (guard.core) SendMarketRows(*guard.core, connId, packId, funNo, rows, count, size);
}

// Returns a copy of the ids, so the caller can loop over it without holding the lock. A connection
// may be gone by the time its id is used.
std::vector<__int64> KR_PeerClients() {
  InFlight guard;
  std::vector<__int64> ids;
  if (!guard.core) return ids;
  std::lock_guard<std::mutex> lock(guard.core->mx);
  ids.assign(guard.core->clients.begin(), guard.core->clients.end());
  return ids;
}

// Finds a port on which nothing listens, for tests of failed connections. Binding to port 0 makes
// the system choose a free one, getsockname reads it back, and the socket is closed without ever
// listening. The result is in host byte order.
int KR_PeerClosedPort() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  closesocket(s);
  WSACleanup();
  return ntohs(a.sin_port);
}

// Fills in a complete configuration that can be started as it is. The three ports stay 0 from the
// memset. KR_PeerLoadConfig uses the values already in the structure as its defaults, so this is
// the natural call to make before it.
void KR_PeerDefaultConfig(KR_PeerConfig* cfg) {
  std::memset(cfg, 0, sizeof *cfg);
  CopyText(cfg->address, sizeof cfg->address, "127.0.0.1");
  CopyText(cfg->password, sizeof cfg->password, "123456");
  cfg->newestVersion = 1;
  cfg->seed = 20240101;
  // A stock account, a credit account, an option account whose stock part is 10000013, and a futures
  // account, each with yesterday's positions.
  KR_PeerAccountConfig* a = cfg->accounts;
  SetAccount(a[0], "10000001", KR_PEER_STOCK, 1000000.0, "");
  AddHolding(a[0], "600000", '0', 20000, 95000);
  AddHolding(a[0], "510050", '0', 50000, 24500);
  SetAccount(a[1], "10000002", KR_PEER_CREDIT, 500000.0, "");
  AddHolding(a[1], "600036", '0', 10000, 290000);
  SetAccount(a[2], "10000003", KR_PEER_OPTION, 800000.0, "10000013");
  AddHolding(a[2], "10000009", '0', 10, 1000);  // 50ETF call, first expiry, middle strike
  AddHolding(a[2], "10000012", '1', 5, 700);    // 50ETF put, first expiry, strike above
  SetAccount(a[3], "10000013", KR_PEER_STOCK, 200000.0, "");
  AddHolding(a[3], "510050", '0', 100000, 24000);
  SetAccount(a[4], "10000004", KR_PEER_FUTURE, 2000000.0, "");
  AddHolding(a[4], "IF2703", '0', 2, 39800000);
  cfg->accountCount = 5;
  PeerDefaultBanks(cfg);
}

// Reads an ini file over the values already in cfg; a missing key keeps its value. Returns 0, -2
// for a missing file, -3 for bad accounts, -4 for a bad underlyings list, or the error of the
// services part. Keys read before an error are already stored.
int KR_PeerLoadConfig(const char* iniPath, KR_PeerConfig* cfg) {
  if (!iniPath || GetFileAttributesA(iniPath) == INVALID_FILE_ATTRIBUTES) return -2;
  GetPrivateProfileStringA("Peer", "Address", cfg->address, cfg->address, sizeof cfg->address, iniPath);
  cfg->marketPort = GetPrivateProfileIntA("Peer", "MarketPort", cfg->marketPort, iniPath);
  cfg->tradePort = GetPrivateProfileIntA("Peer", "TradePort", cfg->tradePort, iniPath);
  cfg->balancePort = GetPrivateProfileIntA("Peer", "BalancePort", cfg->balancePort, iniPath);
  GetPrivateProfileStringA("Peer", "Password", cfg->password, cfg->password, sizeof cfg->password, iniPath);
  cfg->newestVersion = GetPrivateProfileIntA("Peer", "NewestVersion", cfg->newestVersion, iniPath);
  GetPrivateProfileStringA("Peer", "DownloadUrl", cfg->downloadUrl, cfg->downloadUrl, sizeof cfg->downloadUrl, iniPath);
  cfg->seed = static_cast<unsigned int>(GetPrivateProfileIntA("Peer", "Seed", static_cast<int>(cfg->seed), iniPath));
  cfg->tradingDate = GetPrivateProfileIntA("Peer", "TradingDate", cfg->tradingDate, iniPath);
  // Held within 0 to 99: a value of 150 becomes 99 and -5 becomes 0.
  cfg->strikes = std::min(std::max(static_cast<int>(GetPrivateProfileIntA("Peer", "Strikes", cfg->strikes, iniPath)), 0), 99);
  char underlyings[sizeof cfg->underlyings];
  GetPrivateProfileStringA("Peer", "Underlyings", cfg->underlyings, underlyings, sizeof underlyings, iniPath);
  if (underlyings[0]) {
    // The text is read into a local buffer and parsed as a trial, with no target given. cfg takes
    // it just when it parses, so a bad list leaves the former one in place.
    if (!CKR_PeerMarket::ParseUnderlyings(underlyings, nullptr)) return -4;
    CopyText(cfg->underlyings, sizeof cfg->underlyings, underlyings);
  }
  char baskets[MAX_PATH] = {};
  GetPrivateProfileStringA("Peer", "EtfBaskets", "", baskets, sizeof baskets, iniPath);
  if (baskets[0]) {
    std::string path = baskets;
    const bool absolute = path.size() > 1 && (path[1] == ':' || path[0] == '\\' || path[0] == '/');
    if (!absolute) {
      char full[MAX_PATH];
      char* name = nullptr;
      // A relative path is taken from the ini file's folder and not from the current directory.
      // name points at the file part inside full, so name - full is the length of the folder with
      // its separator: D:\run\peer.ini and data\b.txt give D:\run\data\b.txt.
      if (GetFullPathNameA(iniPath, MAX_PATH, full, &name) && name) path = std::string(full, name - full) + path;
    }
    CopyText(cfg->etfBasketFile, sizeof cfg->etfBasketFile, path.c_str());
  }
  if (const int services = PeerLoadServiceConfig(iniPath, cfg)) return services;
  // The default of -1 tells a missing key from Accounts=0. Without the key the accounts already in
  // cfg stay, while 0 leaves the peer with none. More than eight don't fit the array and are
  // refused.
  const int n = GetPrivateProfileIntA("Peer", "Accounts", -1, iniPath);
  if (n < 0) return 0;
  if (n > 8) return -3;
  KR_PeerAccountConfig accounts[8];
  for (int i = 0; i < n; ++i) {
    char section[32], kind[16], holdings[1024];
    // Sections are numbered from 1, so the first account is read from [Account1].
    std::snprintf(section, sizeof section, "Account%d", i + 1);
    KR_PeerAccountConfig& a = accounts[i];
    std::memset(&a, 0, sizeof a);
    GetPrivateProfileStringA(section, "Account", "", a.account, sizeof a.account, iniPath);
    GetPrivateProfileStringA(section, "Kind", "", kind, sizeof kind, iniPath);
    GetPrivateProfileStringA(section, "Password", "", a.password, sizeof a.password, iniPath);
    GetPrivateProfileStringA(section, "StockPart", "", a.stockPart, sizeof a.stockPart, iniPath);
    char funds[32];
    GetPrivateProfileStringA(section, "Funds", "0", funds, sizeof funds, iniPath);
    // Read as text because the integer reader of the ini functions can't take decimals. Text that
    // isn't a number becomes 0, which is accepted as an account without funds.
    a.funds = std::atof(funds);
    a.kind = KindOf(kind);
    GetPrivateProfileStringA(section, "Holdings", "", holdings, sizeof holdings, iniPath);
    if (!a.account[0] || !a.kind || a.funds < 0 || !ParseHoldings(holdings, a)) return -3;
  }
  // The accounts are copied once the last of them has been checked. An error in the third one
  // therefore leaves the accounts in cfg as they were, with no mix of old and new.
  std::memcpy(cfg->accounts, accounts, sizeof(KR_PeerAccountConfig) * n);
  cfg->accountCount = n;
  return 0;
}

void KR_PeerHandlerRegistrar::Add(const KR_PeerHandlerEntry* entries, size_t n) {
  HandlerTable& t = HandlerTable::Get();
  std::lock_guard<std::mutex> lock(t.mx);
  for (size_t i = 0; i < n; ++i) {
    std::vector<KR_PeerHandlerEntry>& list = t.byFunction[entries[i].funNo];
    // One handler per function and service: a second one would make the answer depend on load order.
    bool taken = false;
    // Two entries clash if their service masks share a bit. One function may thus have a handler
    // for trade and another for management, but not two for trade. The first one registered stays.
    for (const auto& e : list) taken = taken || (e.services & entries[i].services) != 0;
    if (taken) {
      std::fprintf(stderr, "peer: a second handler for function %d is ignored\n", entries[i].funNo);
      continue;
    }
    list.push_back(entries[i]);
  }
}

// Returns a plain function pointer, so the table's lock is released before the handler runs. Null
// means the function isn't served, and Serve then answers with the unserved error.
KR_PeerTradeHandler KR_PeerFindHandler(int funNo, int service) {
  HandlerTable& t = HandlerTable::Get();
  std::lock_guard<std::mutex> lock(t.mx);
  auto it = t.byFunction.find(funNo);
  if (it == t.byFunction.end()) return nullptr;
  for (const auto& e : it->second)
    if (e.services & ServiceBit(service)) return e.fn;
  return nullptr;
}

// The callbacks are set once here and stay through later starts and stops. They are free functions
// without this object, which is why they look up the core through g_peer.
CKR_TestPeer::CKR_TestPeer() : m_core(new KR_PeerCore) {
  for (auto& s : m_core->servers) {
    s.KR_SrvSetRecvDataCallBackFun(&OnPacket);
    s.KR_SrvSetConnectStataCallBackFun(&OnStatus);
  }
}

CKR_TestPeer::~CKR_TestPeer() {
  Stop();
  delete m_core;
}

// Starts the servers with fresh books, log and commands. Returns 0 on success or if this peer
// already runs, in which case cfg is ignored. Returns -3 if another peer of the process is
// running, and a negative code if a server can't start.
int CKR_TestPeer::Start(const KR_PeerConfig& cfg) {
  if (m_core->running) return 0;
  KR_PeerCore* expected = nullptr;
  // Claims the process-wide slot before the servers open. A packet that arrives right after
  // StartServer then finds the core, and the books are already built when it does.
  if (!g_peer.compare_exchange_strong(expected, m_core)) return -3;
  m_core->cfg = cfg;
  KR_PeerResetTradeLog();
  {
    std::lock_guard<std::mutex> lock(m_core->broker.mx);
    m_core->broker.Build(cfg);
    PeerServicesBuild(*m_core);
    PeerTicksOpenDay(*m_core, false);
  }
  {
    std::lock_guard<std::mutex> lock(m_core->cmdMx);
    // Clears the counts, holds and mutes left from an earlier run, together with the answers put
    // aside, whose connections no longer exist.
    m_core->commands.clear();
    m_core->held.clear();
    m_core->customBalance = false;
    m_core->balanceRows.clear();
    m_core->balanceError = 0;
    m_core->balanceErrorText.clear();
  }
  const int wanted[3] = {cfg.marketPort, cfg.tradePort, cfg.balancePort};
  for (int i = 0; i < 3; ++i) {
    CString text;
    int port = m_core->servers[i].StartServer(text, cfg.address, wanted[i]);
    if (port <= 0) {
      // Stops the servers that did start, so a half-started peer leaves no open ports, and frees
      // the slot for another try. A result of 0 is turned into -1, because a return of 0 from
      // Start means success.
      for (int k = 0; k < i; ++k) m_core->servers[k].StopServer();
      g_peer.store(nullptr);
      return port < 0 ? port : -1;
    }
    // Keeps the port the server reports and not the one asked for, so tests should read it through
    // Port.
    m_core->ports[i] = port;
  }
  m_core->running = true;
  return 0;
}

void CKR_TestPeer::Stop() {
  if (!m_core->running) return;
  // Cleared before the servers stop, so that callbacks beginning from now on get a null core and
  // return at once. Just the routines already counted in inflight remain to be waited for.
  g_peer.store(nullptr);
  for (auto& s : m_core->servers) s.StopServer();
  // Routines that were running when the peer stopped finish before it can be freed or started again.
  for (int i = 0; i < 500 && m_core->inflight.load() > 0; ++i) Sleep(10);
  {
    std::lock_guard<std::mutex> lock(m_core->mx);
    // OnStatus does nothing once g_peer is null, so closings during the stop don't reach the list.
    // It has to be emptied here, or WaitClients would count old connections after the next start.
    m_core->clients.clear();
  }
  m_core->running = false;
}

bool CKR_TestPeer::IsRunning() const {
  return m_core->running;
}

int CKR_TestPeer::Port(int server) const {
  // Servers are numbered from 1 and the array from 0. A number outside the range gives 0.
  return server >= KR_PEER_MARKET && server <= KR_PEER_BALANCE ? m_core->ports[server - 1] : 0;
}

// Closes the connections of one server, or of all three if server is 0, and returns how many were
// closed. It works on a copy of the ids because OnStatus takes the same lock when connections
// change.
int CKR_TestPeer::DropConnections(int server) {
  std::vector<__int64> ids;
  {
    std::lock_guard<std::mutex> lock(m_core->mx);
    ids.assign(m_core->clients.begin(), m_core->clients.end());
  }
  int closed = 0;
  for (__int64 id : ids) {
    for (int i = 0; i < 3; ++i) {
      if (server != 0 && server != i + 1) continue;
      if (m_core->servers[i].CloseClient(id) == 0) {
        ++closed;
        std::lock_guard<std::mutex> lock(m_core->mx);
        m_core->clients.erase(id);
        break;
      }
    }
  }
  return closed;
}

int CKR_TestPeer::ClientCount(int server) const {
  return server >= KR_PEER_MARKET && server <= KR_PEER_BALANCE ? m_core->servers[server - 1].GetClientCount() : 0;
}

// Pushes one int to the connected clients under pack id 0, as no request stands behind it. Just
// the market server is asked to send, so trade connections in the list don't add to the result,
// which counts the sends that returned a positive value.
int CKR_TestPeer::PushMarketNotice(int funNo, int value) {
  std::vector<__int64> ids;
  {
    std::lock_guard<std::mutex> lock(m_core->mx);
    ids.assign(m_core->clients.begin(), m_core->clients.end());
  }
  int reached = 0;
  for (__int64 id : ids) {
    // Sent as it is, not compressed.
    KR_struMarketAnsFrameHead head = OneGroupHead(funNo, 1, sizeof value);
    StampMarketHead(head, 0);
    const int date = head.nDate;
    // The body is rebuilt for each client because EncryptBody encrypts in place and lengthens it.
    // 205 bytes of head and 4 of value make 209, which grow to 216.
    std::vector<char> body(205 + sizeof value);
    std::memcpy(body.data(), &head, 205);
    std::memcpy(body.data() + 205, &value, sizeof value);
    const int rawLen = static_cast<int>(body.size());
    const int len = EncryptBody(*m_core, body, KR_SERVICE_MARKET, date);
    if (m_core->servers[0].OnSendData_To(id, body.data(), len, rawLen, 1, 0, KR_SERVICE_MARKET, 0, date) > 0) ++reached;
  }
  return reached;
}

// Returns at once if enough clients are there already, and false if the time runs out first. The
// test is "at least n", so extra connections don't make it fail.
bool CKR_TestPeer::WaitClients(int n, int ms) {
  std::unique_lock<std::mutex> lock(m_core->mx);
  return m_core->clientsChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                         [&] { return static_cast<int>(m_core->clients.size()) >= n; });
}

long CKR_TestPeer::RequestCount() const {
  return m_core->requests.load();
}

// ---- the market model ---------------------------------------------------------------------------------

void CKR_TestPeer::Step(int n) {
  {
    std::lock_guard<std::mutex> lock(m_core->broker.mx);
    // Moves one step at a time, so a resting order can fill at a price touched in the middle.
    // Stepping by n at once and matching afterwards would miss it. The lock covers the whole run,
    // so requests see the books before or after it.
    for (int i = 0; i < n; ++i) {
      m_core->broker.market.Step(1);
      PeerTicksRecordStep(*m_core);
      m_core->broker.MatchResting();
    }
  }
  // The pushes come after the lock is released, so sending to clients doesn't block requests that
  // need the books.
  PeerTicksPushNew();
  PeerPushMarketStep(*m_core, n);
}

int CKR_TestPeer::SetPrice(const char* code, long long last) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  if (!code || !m_core->broker.market.SetPrice(code, last)) return -1;
  // A new price may reach resting orders, so they are matched before the lock is released and
  // before any request can see the new price.
  m_core->broker.MatchResting();
  return 0;
}

bool CKR_TestPeer::Quote(const char* code, KR_PeerQuote* q) const {
  // The whole quote is copied under one lock, so bid, ask and last belong to the same moment.
  // False means a null argument or an unknown code, and q is then left untouched.
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  const PeerInstrument* s = code ? m_core->broker.market.Find(code) : nullptr;
  if (!s || !q) return false;
  std::memset(q, 0, sizeof *q);
  CopyText(q->code, sizeof q->code, s->code.c_str());
  q->kind = s->kind;
  q->market = s->market;
  q->last = s->last;
  q->bid = s->Bid();
  q->ask = s->Ask();
  q->upper = s->upper;
  q->lower = s->lower;
  q->prevClose = s->prevClose;
  q->tick = s->tick;
  return true;
}

void CKR_TestPeer::NewDay() {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  // The books turn to the new day first, then the services and then the ticks, all under one lock
  // so that no request sees a half-changed day. The true passed to PeerTicksOpenDay marks a change
  // of day, where Start passes false.
  m_core->broker.NewDay();
  PeerServicesNewDay(*m_core);
  PeerTicksOpenDay(*m_core, true);
}

// ---- request commands ---------------------------------------------------------------------------------

void CKR_TestPeer::RefuseNextLogin(const char* account) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  // With an account given, just that one is marked to be refused. A null or empty name sets the
  // flag that isn't tied to an account.
  if (account && account[0])
    m_core->broker.refuseAccounts.insert(account);
  else
    m_core->broker.refuseAny = true;
}

void CKR_TestPeer::FailNext(int funNo, int code, const char* text) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  PeerFunctionCommands& f = m_core->commands[funNo];
  // Stays armed until the next request of this function that isn't muted, however long that takes.
  // A second call before then replaces the code and text, so failures don't queue up.
  f.failNext = true;
  f.failCode = code;
  f.failText = text ? text : "";
}

void CKR_TestPeer::Mute(int funNo, bool muted) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  m_core->commands[funNo].muted = muted;
}

void CKR_TestPeer::DropAt(int funNo, int point) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  m_core->commands[funNo].dropAt = point;
}

void CKR_TestPeer::FailPartOfNext(int funNo, int failedPart, int code, const char* text) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  PeerFunctionCommands& f = m_core->commands[funNo];
  // failedPart is the row number counted from 1, and 0 means no failed part. Serve compares it
  // with the row count of the next request.
  f.failedPart = failedPart;
  f.partCode = code;
  f.partText = text ? text : "";
}

void CKR_TestPeer::CutShortNext(int funNo, int code, const char* text) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  PeerFunctionCommands& f = m_core->commands[funNo];
  f.cutShort = true;
  f.cutCode = code;
  f.cutText = text ? text : "";
}

void CKR_TestPeer::Hold(int funNo) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  m_core->commands[funNo].held = true;
}

// Ends the hold on funNo and sends the answers put aside for it, oldest first. Returns how many
// were taken out, whether or not their connections still exist.
int CKR_TestPeer::Release(int funNo) {
  std::vector<PeerHeldAnswer> out;
  {
    std::lock_guard<std::mutex> lock(m_core->cmdMx);
    m_core->commands[funNo].held = false;
    std::deque<std::pair<int, PeerHeldAnswer>> keep;
    for (auto& h : m_core->held) {
      // Releasing every function skips those that also have a hold of their own. With holds on
      // everything and on function 5, releasing everything lets the others go, and the answers of
      // 5 wait for their own Release.
      if (h.first == funNo || (funNo == KR_PEER_EVERY_FUNCTION && !m_core->commands[h.first].held))
        out.push_back(h.second);
      else
        keep.push_back(h);
    }
    m_core->held.swap(keep);
  }
  // Sent after the lock is given up, so requests arriving meanwhile can still read their commands
  // and be counted.
  for (auto& h : out) PeerSendTradeAnswer(*m_core, h.connId, h.service, h.packId, h.answer);
  return static_cast<int>(out.size());
}

// Sends at most n of the answers held for funNo, oldest first, and keeps the hold in force, so
// later requests are still put aside. With three held and n = 2, the third stays for the next
// call.
int CKR_TestPeer::ReleaseFirst(int funNo, int n) {
  std::vector<PeerHeldAnswer> out;
  {
    std::lock_guard<std::mutex> lock(m_core->cmdMx);
    std::deque<std::pair<int, PeerHeldAnswer>> keep;
    for (auto& h : m_core->held) {
      if (h.first == funNo && static_cast<int>(out.size()) < n)
        out.push_back(h.second);
      else
        keep.push_back(h);
    }
    m_core->held.swap(keep);
  }
  for (auto& h : out) PeerSendTradeAnswer(*m_core, h.connId, h.service, h.packId, h.answer);
  return static_cast<int>(out.size());
}

long CKR_TestPeer::CountOf(int funNo) const {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  // Uses find and not indexing, which would create an entry and isn't possible in a const method.
  // A function that was never requested counts as 0.
  auto it = m_core->commands.find(funNo);
  return it == m_core->commands.end() ? 0 : it->second.count;
}

bool CKR_TestPeer::WaitCount(int funNo, long n, int ms) {
  std::unique_lock<std::mutex> lock(m_core->cmdMx);
  // Counts run from Start and are not reset by waiting. To wait for one more request, a test takes
  // CountOf first and waits for that value plus one.
  return m_core->counted.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    auto it = m_core->commands.find(funNo);
    return it != m_core->commands.end() && it->second.count >= n;
  });
}

// Fills part of an open order at the test's wish. Returns -1 if the account or order isn't found
// and -2 if the order is closed, is of another trade type or has less left than asked.
int CKR_TestPeer::FillPart(const char* account, const char* orderNo, long long quantity) {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  if (!acc || !orderNo) return -1;
  auto it = acc->orderIndex.find(orderNo);
  if (it == acc->orderIndex.end()) return -1;
  PeerOrder& o = acc->orders[it->second];
  const bool open = o.status == KR_ORDER_STATUS_REPORTED || o.status == KR_ORDER_STATUS_PART_FILLED;
  const bool trades = o.tradeType == 1 || o.tradeType == 2;
  // An order of 1000 with 400 filled has 600 left: a fill of 600 is taken, one of 700 is refused
  // with -2. The filled quantity can thus not pass the ordered one.
  if (!open || !trades || quantity <= 0 || quantity > o.quantity - o.filled) return -2;
  const PeerInstrument* s = b.market.Find(o.code);
  // A market order has no price of its own, so trade type 1 fills at the ask and type 2 at the
  // bid. A limit order fills at its own price, wherever the market stands.
  const long long price = o.market ? (o.tradeType == 1 ? s->Ask() : s->Bid()) : o.price;
  b.Fill(*acc, o, quantity, price);
  return 0;
}

void CKR_TestPeer::SetBalanceRows(const KR_PeerBalanceRow* rows, int n) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  // An n of 0 still counts as a custom table, one without rows. A negative n switches the custom
  // table off and empties it.
  m_core->customBalance = n >= 0;
  m_core->balanceRows.assign(rows, rows + std::max(n, 0));
}

bool CKR_TestPeer::LastBalanceRequest(int body[3]) const {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  // Until a balancer request has come in there is nothing to report, and body is left as it was.
  if (!m_core->balanceAsked) return false;
  for (int i = 0; i < 3; ++i) body[i] = m_core->lastBalanceRequest[i];
  return true;
}

void CKR_TestPeer::SetBalanceError(int code, const char* text) {
  std::lock_guard<std::mutex> lock(m_core->cmdMx);
  m_core->balanceError = code;
  m_core->balanceErrorText = text ? text : "";
}

bool CKR_TestPeer::ReadBooks(const char* account, KR_PeerBooks* books) const {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  if (!acc || !books) return false;
  PeerReadBooks(*acc, books);
  // The locked list is cleared first, so a books structure used before doesn't keep old entries.
  // An account without service data ends up with an empty list.
  books->locked.clear();
  auto it = m_core->services.byAccount.find(acc->id);
  if (it != m_core->services.byAccount.end())
    for (const auto& l : it->second.coveredLocked)
      if (l.second != 0) books->locked.push_back(l);
  return true;
}

int KR_PeerSetOptionLimits(const char* contract, long long upper, long long lower, long long prevSettle) {
  InFlight guard;
  if (!guard.core || !contract) return -1;
  std::lock_guard<std::mutex> lock(guard.core->broker.mx);
  // If the model doesn't accept the contract or its limits, the codes aren't renewed and -1 is
  // returned.
  if (!guard.core->broker.market.SetOptionLimits(contract, upper, lower, prevSettle)) return -1;
  return guard.core->broker.market.RenewCodes();
}
