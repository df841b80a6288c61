// Answer delivery, link status and the reconnect thread.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "FeedCodec.h"
#include "KrAfx.h"
#include "LogSink.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "WireState.h"

volatile LONG g_krReconnectIntervalMs = 5000;
volatile LONG g_krPartsWaitMs = 30000;

namespace {

typedef KR_WireAccess A;

// Rows of one answer: up to three groups, each inside the received or decoded data.
struct Rows {
  char* p[3] = {nullptr, nullptr, nullptr};
};

// Why an answer cannot be read, with what its head announced as far as it was read: for the log line and
// for the failure answer its requester gets.
struct Unreadable {
  int funNo = 0;  // 0: the head was not read
  int groups = 0;
  int counts[3] = {0, 0, 0};
  int sizes[3] = {0, 0, 0};
  char reason[96] = {};
};

void Because(Unreadable& u, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(u.reason, sizeof u.reason, format, args);
  va_end(args);
}

// What a head announced: its function number, item groups and the counts and widths of groups 0 to 2.
void Announced(Unreadable& u, int funNo, int groups, const int* counts, const int* sizes) {
  u.funNo = funNo;
  u.groups = groups;
  for (int g = 0; g < 3; ++g) {
    u.counts[g] = counts[g];
    u.sizes[g] = sizes[g];
  }
}

// The reason a codec gave for refusing a frame, in words.
void FromFault(Unreadable& u, const KR_struCodecFault& f) {
  Announced(u, f.funNo, f.groups, f.counts, f.sizes);
  const int k = f.set;
  const bool set = k >= 0 && k < 5;
  switch (f.reason) {
    case KR_CODEC_FAULT_HEAD: Because(u, "包头不完整或格式错误"); break;
    case KR_CODEC_FAULT_SIZE: Because(u, "解压长度%d与包头不符", f.decoded); break;
    case KR_CODEC_FAULT_COUNT: Because(u, "行数或行长与解压长度%d不符", f.decoded); break;
    case KR_CODEC_FAULT_NARROW:
      if (set) Because(u, "第%d组行长%d小于记录长度%d", k, f.sizes[k], f.needed);
      break;
    case KR_CODEC_FAULT_WIDE:
      if (set) Because(u, "第%d组行长%d超出记录可容的%d", k, f.sizes[k], f.needed);
      break;
    case KR_CODEC_FAULT_ROWS:
      if (set) Because(u, "第%d组%d行超出帧数据(余%d字节)", k, f.counts[k], f.needed);
      break;
    case KR_CODEC_FAULT_BODY: Because(u, "行数据截断或格式错误"); break;
    case KR_CODEC_FAULT_UNKNOWN: Because(u, "功能号%d没有解码器", f.funNo); break;
    case KR_CODEC_FAULT_HEAD_ONLY: Because(u, "声明有行却只有包头"); break;
    case KR_CODEC_FAULT_MEMORY: Because(u, "内存不足(%d字节)", f.needed); break;
    default: break;
  }
  if (!u.reason[0]) Because(u, "解码结果%d", f.result);
}

// Lays the groups out from offset within avail bytes. A negative count or size makes the answer unreadable
// (false, the reason in why). A group that runs past the data makes it unreadable too, or with cutToFit is
// cut to the whole rows that fit (its count in counts is changed).
bool LayOutRows(char* data, int64_t avail, int64_t offset, int* counts, const int* sizes, Rows& rows, bool cutToFit,
                Unreadable& why) {
  for (int g = 0; g < 3; ++g) {
    if (counts[g] < 0 || sizes[g] < 0) {
      Because(why, "第%d组行数%d或行长%d无效", g, counts[g], sizes[g]);
      return false;
    }
    const int64_t room = avail - offset;
    if (cutToFit && sizes[g] > 0 && room < static_cast<int64_t>(counts[g]) * sizes[g])
      counts[g] = static_cast<int>(room / sizes[g]);
    const int64_t bytes = static_cast<int64_t>(counts[g]) * sizes[g];
    if (bytes <= 0) continue;
    if (bytes > room) {
      Because(why, "第%d组%d行超出数据(需%lld字节, 余%lld字节)", g, counts[g], static_cast<long long>(offset + bytes),
              static_cast<long long>(avail));
      return false;
    }
    rows.p[g] = data + offset;
    offset += bytes;
  }
  return true;
}

typedef int (*DecompressFn)(char**, int*, const char*, int);
typedef int (*FaultFn)(const char*, int, KR_struCodecFault*);

// A compressed answer is decompressed by its codec: frame and avail then describe the result, which decoded
// keeps. Returns the codec's result (0 when the answer was not compressed); on any other, the codec's fault
// export says why.
int Unpack(DecompressFn decompress, FaultFn fault, char* data, int64_t plain, int compressed,
           std::unique_ptr<char[]>& decoded, char*& frame, int64_t& avail, Unreadable& why) {
  if (!compressed) return 0;
  char* out = nullptr;
  int outLen = 0;
  const int r = decompress(&out, &outLen, data, static_cast<int>(plain));
  decoded.reset(out);
  if (r != 0) {
    KR_struCodecFault f;
    std::memset(&f, 0, sizeof f);
    f.result = fault(data, static_cast<int>(plain), &f);
    FromFault(why, f);
    return r;
  }
  frame = out;
  avail = outLen;
  return 0;
}

// Under the object lock: the first object with connections, one of which is connId.
CKR_ReqDataApi* FindOwnerLocked(KR_WireState& w, __int64 connId, int* index = nullptr) {
  for (CKR_ReqDataApi* o : w.objects) {
    CKR_CltReqDataProcessIOCP** conns = A::Conns(o);
    const int n = A::ConnCount(o);
    for (int i = 0; i < n; ++i) {
      if (conns[i]->OnGetOnlysigns() == connId) {
        if (index) *index = i;
        return o;
      }
    }
  }
  return nullptr;
}

void Deliver(KR_WireState& w, __int64 connId, HWND wnd, int msg, __KR_AnsHead_Normal* head, const Rows& rows) {
  CKRCriticalLock lock(w.csObject);
  CKR_ReqDataApi* owner = FindOwnerLocked(w, connId);
  if (!owner) return;
  if (KR_CltRecvDataCallBack fn = A::RecvFn(owner))
    fn(wnd, msg, head, rows.p[0], rows.p[1], rows.p[2], nullptr, nullptr);
}

void CopyText(char* dst, const char* src, size_t srcSize) {
  // At most 127 characters and the terminating zero, never past the source field.
  size_t n = 0;
  while (n < srcSize && n < 127 && src[n]) ++n;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// The answer head a requester receives, built from a codec's answer head.
void BuildAnsHead(__KR_AnsHead_Normal& ans, int service, int funNo, int tag, __int64 packId, int result,
                  const char* text, size_t textSize, int groups, const int* counts, const int* sizes, int date,
                  int time) {
  std::memset(&ans, 0, sizeof ans);
  ans.nHeadSize = 205;
  ans.nServiceType = service;
  ans.nFunNo = funNo;
  ans.cTag = static_cast<char>(tag);
  int64_t id = packId;
  std::memcpy(reinterpret_cast<char*>(&ans) + offsetof(__KR_AnsHead_Normal, nPackId), &id, 8);
  ans.nResult = result;
  CopyText(ans.szResult, text, textSize);
  ans.nItemGroups = groups;
  for (int g = 0; g < 3; ++g) {
    ans.nItemCount[g] = counts[g];
    ans.nItemSize[g] = sizes[g];
  }
  ans.nDate = date;
  ans.nTime = time;
}

// The answer the transport itself gives a pending request: result and text, no rows, stamped now.
void BuildOwnAnswer(__KR_AnsHead_Normal& ans, const KR_PendingRecord& rec, int result, const char* text,
                    size_t textSize) {
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  const int none[3] = {0, 0, 0};
  BuildAnsHead(ans, rec.service, rec.funNo, rec.tag, rec.packId, result, text, textSize, 0, none, none, date, time);
}

// An answer that finds no request waiting under its pack id (answered already, released, replaced, or never
// asked for) is dropped with a line that says what it was.
void LogUnmatched(int service, int funNo, __int64 packId, int result, int rows) {
  KR_AddLogInfo(KR_LOG_WIRECLIENT, 3, "应答%d/%d(包%I64d)无请求等待, 丢弃: 结果%d, %d行", service, funNo, packId, result,
                rows);
}

// The request an answer is for: copied into copy and done with (its record freed), except a standing
// request when keepStanding, whose record stays for the answers to come. False when none waits.
bool TakePending(KR_WireState& w, __int64 packId, bool keepStanding, KR_PendingRecord* copy) {
  CKRCriticalLock lock(w.csPending);
  auto it = w.pending.find(packId);
  if (it == w.pending.end()) return false;
  *copy = *it->second;
  if (!keepStanding || it->second->standing == 0) {
    delete it->second;
    w.pending.erase(it);
  }
  return true;
}

// Rows a part of a trade answer stands for when it ends every row still waited for.
enum { kAllRows = -1 };

// The request a part of a trade or balance answer is for, copied into copy. A request of one row is done
// with at its first part. A request of several rows is counted down by rows (kAllRows: every row still
// waited for) and done with once none is left; until then its record stays, stamped with the time of this
// part for the parts wait. answered receives how many request rows the part answers (at least 1). False
// when none waits.
bool TakePart(KR_WireState& w, __int64 packId, int rows, KR_PendingRecord* copy, int* answered) {
  CKRCriticalLock lock(w.csPending);
  auto it = w.pending.find(packId);
  if (it == w.pending.end()) return false;
  KR_PendingRecord* rec = it->second;
  *copy = *rec;
  int n = 1;
  bool done = true;
  if (rec->multiRow != 0) {
    n = rows == kAllRows ? (rec->remaining > 1 ? rec->remaining : 1) : rows;
    rec->remaining -= n;
    rec->lastPartMs = GetTickCount64();
    done = rec->remaining <= 0;
  }
  if (done) {
    delete rec;
    w.pending.erase(it);
  }
  *answered = n;
  return true;
}

// An answer that cannot be read: logged with its function number, widths and reason, and answered to its
// requester (when one waits under its pack id) with KR_ANSRESULT_UNREADABLE and no rows, so that nobody
// waits for it in vain. A market request is done with, except a standing one, which keeps its record for the
// answers to come. A trade or balance answer ends only its own part: whatever its head announced, the part
// stands for one request row (a head that cannot be read is not trusted for more), and a request of several
// rows stays for its other parts, counted as before; rows that never come are told by the parts wait.
void AnswerUnreadable(KR_WireState& w, __int64 connId, int service, __int64 packId, int64_t length, int result,
                      const Unreadable& why) {
  KR_PendingRecord copy{};
  int answered = 1;
  const bool found = service == KR_SERVICE_MARKET ? TakePending(w, packId, true, &copy)
                                                  : TakePart(w, packId, 1, &copy, &answered);
  const int funNo = found ? copy.funNo : why.funNo;
  KR_AddLogInfo(KR_LOG_WIRECLIENT, 1,
                "应答%d/%d(包%I64d)无法读取(%d): %s; 应答功能号%d 组数%d 行数%d/%d/%d 行长%d/%d/%d, 长度%I64d%s",
                service, funNo, packId, result, why.reason, why.funNo, why.groups, why.counts[0], why.counts[1],
                why.counts[2], why.sizes[0], why.sizes[1], why.sizes[2], length, found ? "" : ", 无请求等待, 丢弃");
  if (!found) return;
  char text[128];
  std::snprintf(text, sizeof text, "应答数据无法解析: %s", why.reason);
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  const int none[3] = {0, 0, 0};
  __KR_AnsHead_Normal ans;
  BuildAnsHead(ans, service, funNo, copy.tag, packId, KR_ANSRESULT_UNREADABLE, text, sizeof text, 0, none, none,
               date, time);
  Deliver(w, connId, copy.wnd, copy.ansMsg, &ans, Rows());
}

// A trade answer that refuses its request as a whole: a failure that names no function (function number 0)
// and carries no rows. The server sends it when it turned the request away before any of its rows was
// carried out (a request it could not take apart, for one). A part that fails one row is an answer of the
// request's function: it names the function, with or without rows.
bool RefusesWholeRequest(const KR_struTradeAnsFrameHead& th) {
  return th.resultCode != 0 && th.funcNo == 0 && th.rowCount[0] <= 0 && th.rowCount[1] <= 0 && th.rowCount[2] <= 0;
}

}  // namespace

int RecvPackCallback(__int64 connId, char* data, int len, int serviceType, __int64 packId, int compressed,
                     int encrypted, int keyDate, int rawSize) {
  if (!data || len <= 0) return -1;
  KR_WireState& w = KR_Wire();
  const bool answered = serviceType == KR_SERVICE_TRADE || serviceType == KR_SERVICE_BALANCE ||
                        serviceType == KR_SERVICE_MARKET;
  Unreadable why;
  if (encrypted == 1) {
    char key[33];
    KR_CLTREQDATA_BuildKeyText(serviceType, keyDate, key);
    int r = w.decryptor.D3desDecrypt(key, KR_DES_MODE_3DES, data, data, len, KR_DES_BLOCK);
    SecureZeroMemory(key, sizeof key);
    if (r != 0) {
      Because(why, "解密失败(密钥日期%d)", keyDate);
      if (answered) {
        AnswerUnreadable(w, connId, serviceType, packId, len, r, why);
      } else {
        KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d解密失败(%d), 长度%d, 丢弃", serviceType, r, len);
      }
      return r;
    }
  }
  // The zeros of the cipher padding follow the data; an uncompressed market answer is bounded by the
  // sender's raw size (the fit check below cuts its rows to it), everything else by what arrived.
  const int64_t plain = len;

  if (serviceType == KR_SERVICE_MANAGE) {
    // The pack id is inside the head: an answer that cannot be read names no request, and the request
    // waits for a good one.
    if (compressed || plain < static_cast<int64_t>(sizeof(__KR_AnsHead_Normal)) || KR_ReadInt32At(data, 0) != 205) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d%s, 长度%I64d, 丢弃", serviceType,
                    compressed ? "不应压缩" : "包头无效", plain);
      return -1;
    }
    __KR_AnsHead_Normal* head = reinterpret_cast<__KR_AnsHead_Normal*>(data);
    int counts[3], sizes[3];
    std::memcpy(counts, data + offsetof(__KR_AnsHead_Normal, nItemCount), sizeof counts);
    std::memcpy(sizes, data + offsetof(__KR_AnsHead_Normal, nItemSize), sizeof sizes);
    int64_t id;
    std::memcpy(&id, data + offsetof(__KR_AnsHead_Normal, nPackId), 8);
    Rows rows;
    if (!LayOutRows(data, plain, sizeof(__KR_AnsHead_Normal), counts, sizes, rows, false, why)) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d/%d(包%I64d)无法读取: %s, 丢弃", serviceType,
                    KR_ReadInt32At(data, 8), id, why.reason);
      return -1;
    }
    std::unique_ptr<KR_PendingRecord> rec;
    {
      CKRCriticalLock lock(w.csPending);
      auto it = w.pending.find(id);
      if (it != w.pending.end()) {
        rec.reset(it->second);
        w.pending.erase(it);
      }
    }
    if (!rec) {
      LogUnmatched(serviceType, KR_ReadInt32At(data, 8), id, head->nResult, counts[0]);
      return 0;
    }
    Deliver(w, connId, rec->wnd, rec->ansMsg, head, rows);
    return 0;
  }

  if (serviceType == KR_SERVICE_TRADE || serviceType == KR_SERVICE_BALANCE) {
    std::unique_ptr<char[]> decoded;
    char* frame = data;
    int64_t avail = plain;
    if (int r = Unpack(&KRTrade_AnsData_Decompress, &KRTrade_AnsData_Fault, data, plain, compressed, decoded, frame,
                       avail, why)) {
      AnswerUnreadable(w, connId, serviceType, packId, plain, r, why);
      return r;
    }
    KR_struTradeAnsFrameHead th;
    std::memset(&th, 0, sizeof th);
    if (frame && avail >= static_cast<int64_t>(sizeof th)) {
      std::memcpy(&th, frame, sizeof th);
      Announced(why, th.funcNo, th.setCount, th.rowCount, th.rowSize);
    }
    Rows rows;
    bool readable = false;
    if (!frame || avail < static_cast<int64_t>(sizeof th)) {
      Because(why, "长度%d短于包头", static_cast<int>(avail));
    } else if (th.headSize < static_cast<int>(sizeof th) || th.headSize > avail) {
      Because(why, "包头长度%d无效", th.headSize);
    } else {
      readable = LayOutRows(frame, avail, th.headSize, th.rowCount, th.rowSize, rows, false, why);
    }
    if (!readable) {
      AnswerUnreadable(w, connId, serviceType, packId, plain, -1, why);
      return -1;
    }

    // A request of several rows is counted down by the group-0 rows each part brings; a part without rows (a
    // row refused by itself, or a failure of the part) stands for one request row, so that a refused row is
    // answered once and the record does not outlive its answers. A refusal of the whole request answers every
    // row still waited for at once: the window receives the failure once for each of them, under the
    // request's function number.
    const bool refusal = RefusesWholeRequest(th);
    KR_PendingRecord copy;
    int answered = 1;
    if (!TakePart(w, packId, refusal ? kAllRows : (th.rowCount[0] > 0 ? th.rowCount[0] : 1), &copy, &answered)) {
      LogUnmatched(serviceType, th.funcNo, packId, th.resultCode, th.rowCount[0]);
      return 0;
    }
    __KR_AnsHead_Normal ans;
    BuildAnsHead(ans, serviceType, refusal ? copy.funNo : th.funcNo, copy.tag, packId, th.resultCode, th.resultText,
                 sizeof th.resultText, th.setCount, th.rowCount, th.rowSize, th.date, th.time);
    if (!refusal) {
      Deliver(w, connId, copy.wnd, copy.ansMsg, &ans, rows);
      return 0;
    }
    if (answered > 1)
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 3, "请求%d(包%I64d)被整体拒绝(%d): %s, 未应答的%d行同告失败", copy.funNo,
                    packId, th.resultCode, ans.szResult, answered);
    for (int i = 0; i < answered; ++i) Deliver(w, connId, copy.wnd, copy.ansMsg, &ans, rows);
    return 0;
  }

  if (serviceType == KR_SERVICE_MARKET) {
    std::unique_ptr<char[]> decoded;
    char* frame = data;
    int64_t avail = rawSize > 0 && rawSize < len ? rawSize : plain;
    if (int r = Unpack(&KRMDCenter_AnsData_Decompress, &KRMDCenter_AnsData_Fault, data, plain, compressed, decoded,
                       frame, avail, why)) {
      AnswerUnreadable(w, connId, serviceType, packId, plain, r, why);
      return r;
    }
    KR_struMarketAnsFrameHead mh;
    std::memset(&mh, 0, sizeof mh);
    if (frame && avail >= static_cast<int64_t>(sizeof mh)) {
      std::memcpy(&mh, frame, sizeof mh);
      Announced(why, mh.nFunNo, mh.nItemGroups, mh.nItemCount, mh.nItemSize);
    }
    // Fit check: a group that announces more rows than the data holds is cut to the whole rows that fit.
    Rows rows;
    bool readable = false;
    if (!frame || avail < static_cast<int64_t>(sizeof mh)) {
      Because(why, "长度%d短于包头", static_cast<int>(avail));
    } else if (mh.nHeadSize != 205) {
      Because(why, "包头长度%d无效", mh.nHeadSize);
    } else {
      readable = LayOutRows(frame, avail, mh.nHeadSize, mh.nItemCount, mh.nItemSize, rows, true, why);
    }
    if (!readable) {
      AnswerUnreadable(w, connId, serviceType, packId, plain, -1, why);
      return -1;
    }
    KR_PendingRecord copy{};
    if (!TakePending(w, packId, true, &copy)) {
      if (mh.nFunNo != 3002 && mh.nFunNo != 3003) {
        LogUnmatched(serviceType, mh.nFunNo, packId, mh.nResult, mh.nItemCount[0]);
        return 0;
      }
      copy.wnd = nullptr;
      copy.ansMsg = 0;
      copy.tag = 0;
    }
    __KR_AnsHead_Normal ans;
    BuildAnsHead(ans, KR_SERVICE_MARKET, mh.nFunNo, copy.tag, packId, mh.nResult, mh.szErrorText,
                 sizeof mh.szErrorText, mh.nItemGroups, mh.nItemCount, mh.nItemSize, mh.nDate, mh.nTime);
    Deliver(w, connId, copy.wnd, copy.ansMsg, &ans, rows);
    return 0;
  }
  KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答服务类型%d未知(包%I64d), 长度%I64d, 丢弃", serviceType, packId, plain);
  return 0;
}

namespace {
void QueueLocked(KR_WireState& w, __int64 connId, CKR_ReqDataApi* owner) {
  if (w.reconnectQueue.find(connId) == w.reconnectQueue.end()) w.reconnectQueue[connId] = owner;
}

// The status change of one connection, under the object lock. A lost connection names its owner and the
// owner's receive callback in lostOwner and lostRecv.
void ChangeLinkStatusLocked(KR_WireState& w, _IOCP_CONNECT_STATUS* st, __int64 connId, CKR_ReqDataApi*& lostOwner,
                            KR_CltRecvDataCallBack& lostRecv) {
  CKR_ReqDataApi* owner = FindOwnerLocked(w, connId);
  if (!owner) return;
  volatile LONG& state = A::LinkState(owner);
  const int previous = state;
  KR_CltConnectStatusCallBack fn = A::StatusFn(owner);
  switch (st->status) {
    case KR_LINK_LOST: {
      InterlockedExchange(&state, KR_LINKSTATE_NONE);
      int r = 0;
      if (fn && (previous == KR_LINKSTATE_READY || previous == KR_LINKSTATE_CONNECTED))
        r = fn(owner, KR_LINKSTATE_NONE, previous);
      if (r == 0) QueueLocked(w, connId, owner);
      lostOwner = owner;
      lostRecv = A::RecvFn(owner);
      break;
    }
    case KR_LINK_CONNECTED:
      InterlockedExchange(&state, KR_LINKSTATE_CONNECTED);
      break;
    case KR_LINK_READY: {
      InterlockedExchange(&state, KR_LINKSTATE_READY);
      const int reported = A::ReconnectFlag(owner) == 1 ? KR_LINKSTATE_FAILED : previous;
      A::ReconnectFlag(owner) = 0;
      A::ReconnectTimes(owner) = 0;
      if (fn) fn(owner, KR_LINKSTATE_READY, reported);
      break;
    }
    case KR_LINK_FAILED: {
      InterlockedExchange(&state, KR_LINKSTATE_FAILED);
      int r = fn ? fn(owner, KR_LINKSTATE_FAILED, previous) : 0;
      if (r == 0) QueueLocked(w, connId, owner);
      break;
    }
    default:
      break;
  }
}
}  // namespace

int LinkStatusCallback(_IOCP_CONNECT_STATUS* st, __int64 connId) {
  if (!st) return 0;
  KR_WireState& w = KR_Wire();
  CKR_ReqDataApi* lostOwner = nullptr;
  KR_CltRecvDataCallBack lostRecv = nullptr;
  {
    CKRCriticalLock lock(w.csObject);
    ChangeLinkStatusLocked(w, st, connId, lostOwner, lostRecv);
  }
  // The requests that went out on the lost connection learn their fate once, outside the object lock.
  if (lostOwner) KR_AnswerLostRequests(lostOwner, std::vector<__int64>(1, connId), lostRecv);
  return 0;
}

void KR_AnswerLostRequests(CKR_ReqDataApi* owner, const std::vector<__int64>& connIds, KR_CltRecvDataCallBack fn) {
  if (connIds.empty()) return;
  KR_WireState& w = KR_Wire();
  std::vector<KR_PendingRecord> answered;
  {
    CKRCriticalLock lock(w.csPending);
    for (auto it = w.pending.begin(); it != w.pending.end();) {
      KR_PendingRecord* rec = it->second;
      if (rec->owner != owner || std::find(connIds.begin(), connIds.end(), rec->connId) == connIds.end()) {
        ++it;
        continue;
      }
      if (rec->wnd && rec->standing != 1) answered.push_back(*rec);
      delete rec;
      it = w.pending.erase(it);
    }
  }
  if (!fn) return;
  for (const KR_PendingRecord& rec : answered) {
    static const char kText[] = "连接中断,请求结果未知,请查询当日委托";
    __KR_AnsHead_Normal ans;
    BuildOwnAnswer(ans, rec, KR_ANSRESULT_LINKLOST, kText, sizeof kText);
    KR_AddLogInfo(KR_LOG_WIRECLIENT, 3, "连接中断, 请求%d(包%I64d)结果未知", rec.funNo, static_cast<__int64>(rec.packId));
    fn(rec.wnd, rec.ansMsg, &ans, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void KR_ReleaseOverdueParts(ULONGLONG now) {
  KR_WireState& w = KR_Wire();
  const ULONGLONG wait = static_cast<ULONGLONG>(g_krPartsWaitMs);
  std::vector<KR_PendingRecord> overdue;
  {
    CKRCriticalLock lock(w.csPending);
    for (auto it = w.pending.begin(); it != w.pending.end();) {
      KR_PendingRecord* rec = it->second;
      if (rec->multiRow == 0 || rec->lastPartMs == 0 || now < rec->lastPartMs + wait) {
        ++it;
        continue;
      }
      overdue.push_back(*rec);
      delete rec;
      it = w.pending.erase(it);
    }
  }
  for (const KR_PendingRecord& rec : overdue) {
    const bool told = rec.wnd && rec.standing != 1;
    KR_AddLogInfo(KR_LOG_WIRECLIENT, 3, "请求%d(包%I64d)尚有%d行的应答%I64u毫秒未到, 不再等待%s", rec.funNo,
                  static_cast<__int64>(rec.packId), rec.remaining, now - rec.lastPartMs, told ? ", 已告知窗口" : "");
    if (!told) continue;
    static const char kText[] = "部分委托未收到应答,请查询当日委托";
    __KR_AnsHead_Normal ans;
    BuildOwnAnswer(ans, rec, KR_ANSRESULT_PARTSLOST, kText, sizeof kText);
    Deliver(w, rec.connId, rec.wnd, rec.ansMsg, &ans, Rows());
  }
}

namespace {
// How often the reconnect thread looks for requests whose missing parts are overdue: every second, or every
// quarter of the wait when that is shorter.
DWORD PartsSweepEvery() {
  const LONG quarter = g_krPartsWaitMs / 4;
  return static_cast<DWORD>(quarter < 10 ? 10 : (quarter > 1000 ? 1000 : quarter));
}
}  // namespace

DWORD WINAPI ReconnectThreadProc(LPVOID param) {
  KR_WireState& w = KR_Wire();
  HANDLE wake = static_cast<HANDLE>(param);
  // The reconnect rounds keep their own beat; between them the thread wakes for the overdue parts.
  ULONGLONG roundStart = GetTickCount64();
  while (!w.stop) {
    const ULONGLONG due = roundStart + static_cast<ULONGLONG>(g_krReconnectIntervalMs);
    const ULONGLONG now = GetTickCount64();
    DWORD wait = PartsSweepEvery();
    if (due <= now) wait = 0;
    else if (due - now < wait) wait = static_cast<DWORD>(due - now);
    if (WaitForSingleObject(wake, wait) != WAIT_TIMEOUT) break;
    KR_ReleaseOverdueParts(GetTickCount64());
    if (GetTickCount64() < roundStart + static_cast<ULONGLONG>(g_krReconnectIntervalMs)) continue;
    roundStart = GetTickCount64();
    CKRCriticalLock lock(w.csObject);
    if (!w.connectRan) continue;
    for (auto& e : w.reconnectQueue) {
      CKR_ReqDataApi* o = e.second;
      CKR_CltReqDataProcessIOCP** conns = A::Conns(o);
      const int n = A::ConnCount(o);
      for (int i = 0; i < n; ++i) {
        if (conns[i]->OnGetOnlysigns() == e.first) {
          CString text;
          conns[i]->OnReconnect(text);
          ++A::ReconnectTimes(o);
          A::ReconnectFlag(o) = 1;
          break;
        }
      }
    }
    w.reconnectQueue.clear();
  }
  CloseHandle(wake);
  return 0;
}

void KR_StartReconnectThreadLocked(KR_WireState& w) {
  if (w.thread) return;
  InterlockedExchange(&w.stop, 0);
  HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!wake) return;
  HANDLE t = CreateThread(nullptr, 0, &ReconnectThreadProc, wake, CREATE_SUSPENDED, nullptr);
  if (!t) {
    CloseHandle(wake);
    return;
  }
  w.wake = wake;
  w.thread = t;
  ResumeThread(t);
}

void KR_StopReconnectThread(int timeoutMs) {
  KR_WireState& w = KR_Wire();
  HANDLE t = nullptr;
  {
    CKRCriticalLock lock(w.csObject);
    if (!w.thread) return;
    InterlockedExchange(&w.stop, 1);
    SetEvent(w.wake);
    t = w.thread;
    w.thread = nullptr;
  }
  WaitForSingleObject(t, timeoutMs);
  CloseHandle(t);
}
