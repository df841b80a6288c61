// Answer delivery, link status and the reconnect thread.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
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

namespace {

typedef KR_WireAccess A;

// Rows of one answer: up to three groups, each inside the received or decoded data.
struct Rows {
  char* p[3] = {nullptr, nullptr, nullptr};
};

// Lays the groups out from offset within avail bytes. A negative count or size makes the answer unreadable
// (false and a log line). A group that runs past the data makes it unreadable too, or with cutToFit is cut to
// the whole rows that fit (its count in counts is changed).
bool LayOutRows(char* data, int64_t avail, int64_t offset, int* counts, const int* sizes, Rows& rows, int service,
                int funNo, bool cutToFit) {
  for (int g = 0; g < 3; ++g) {
    if (counts[g] < 0 || sizes[g] < 0) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d/%d第%d组行数%d或行长%d无效, 丢弃", service, funNo, g, counts[g],
                    sizes[g]);
      return false;
    }
    const int64_t room = avail - offset;
    if (cutToFit && sizes[g] > 0 && room < static_cast<int64_t>(counts[g]) * sizes[g])
      counts[g] = static_cast<int>(room / sizes[g]);
    const int64_t bytes = static_cast<int64_t>(counts[g]) * sizes[g];
    if (bytes <= 0) continue;
    if (bytes > room) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d/%d第%d组%d行超出数据(%I64d > %I64d), 丢弃", service, funNo, g,
                    counts[g], offset + bytes, avail);
      return false;
    }
    rows.p[g] = data + offset;
    offset += bytes;
  }
  return true;
}

// A compressed answer is decompressed by its codec: frame and avail then describe the result, which decoded
// keeps. Returns the codec's result (0 when the answer was not compressed); a failure is logged.
int Unpack(int (*decompress)(char**, int*, const char*, int), const char* what, char* data, int64_t plain,
           int compressed, std::unique_ptr<char[]>& decoded, char*& frame, int64_t& avail) {
  if (!compressed) return 0;
  char* out = nullptr;
  int outLen = 0;
  const int r = decompress(&out, &outLen, data, static_cast<int>(plain));
  decoded.reset(out);
  if (r != 0) {
    KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "%s应答解压失败(%d), 长度%I64d", what, r, plain);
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

}  // namespace

int RecvPackCallback(__int64 connId, char* data, int len, int serviceType, __int64 packId, int compressed,
                     int encrypted, int keyDate, int rawSize) {
  if (!data || len <= 0) return -1;
  KR_WireState& w = KR_Wire();
  if (encrypted == 1) {
    char key[33];
    KR_CLTREQDATA_BuildKeyText(serviceType, keyDate, key);
    int r = w.decryptor.D3desDecrypt(key, KR_DES_MODE_3DES, data, data, len, KR_DES_BLOCK);
    SecureZeroMemory(key, sizeof key);
    if (r != 0) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "应答%d解密失败(%d), 长度%d", serviceType, r, len);
      return r;
    }
  }
  // The zeros of the cipher padding follow the data; an uncompressed market answer is bounded by the
  // sender's raw size (the fit check below cuts its rows to it), everything else by what arrived.
  const int64_t plain = len;

  if (serviceType == KR_SERVICE_MANAGE) {
    if (compressed) return -1;
    if (plain < static_cast<int64_t>(sizeof(__KR_AnsHead_Normal))) return -1;
    __KR_AnsHead_Normal* head = reinterpret_cast<__KR_AnsHead_Normal*>(data);
    if (KR_ReadInt32At(data, 0) != 205) return -1;
    int counts[3], sizes[3];
    std::memcpy(counts, data + offsetof(__KR_AnsHead_Normal, nItemCount), sizeof counts);
    std::memcpy(sizes, data + offsetof(__KR_AnsHead_Normal, nItemSize), sizeof sizes);
    int64_t id;
    std::memcpy(&id, data + offsetof(__KR_AnsHead_Normal, nPackId), 8);
    Rows rows;
    if (!LayOutRows(data, plain, sizeof(__KR_AnsHead_Normal), counts, sizes, rows, serviceType,
                    KR_ReadInt32At(data, 8), false))
      return -1;
    std::unique_ptr<KR_PendingRecord> rec;
    {
      CKRCriticalLock lock(w.csPending);
      auto it = w.pending.find(id);
      if (it == w.pending.end()) return 0;
      rec.reset(it->second);
      w.pending.erase(it);
    }
    Deliver(w, connId, rec->wnd, rec->ansMsg, head, rows);
    return 0;
  }

  if (serviceType == KR_SERVICE_TRADE || serviceType == KR_SERVICE_BALANCE) {
    std::unique_ptr<char[]> decoded;
    char* frame = data;
    int64_t avail = plain;
    if (int r = Unpack(&KRTrade_AnsData_Decompress, "交易", data, plain, compressed, decoded, frame, avail)) return r;
    if (!frame || avail < static_cast<int64_t>(sizeof(KR_struTradeAnsFrameHead))) return -1;
    KR_struTradeAnsFrameHead th;
    std::memcpy(&th, frame, sizeof th);
    if (th.headSize < static_cast<int>(sizeof th) || th.headSize > avail) return -1;
    Rows rows;
    if (!LayOutRows(frame, avail, th.headSize, th.rowCount, th.rowSize, rows, serviceType, th.funcNo, false))
      return -1;

    std::unique_ptr<KR_PendingRecord> taken;
    KR_PendingRecord copy;
    {
      CKRCriticalLock lock(w.csPending);
      auto it = w.pending.find(packId);
      if (it == w.pending.end()) return 0;
      KR_PendingRecord* rec = it->second;
      copy = *rec;
      if (rec->multiRow == 0) {
        taken.reset(rec);
        w.pending.erase(it);
      } else {
        rec->remaining -= th.rowCount[0];
        if (rec->remaining <= 0) {
          taken.reset(rec);
          w.pending.erase(it);
        }
      }
    }
    __KR_AnsHead_Normal ans;
    BuildAnsHead(ans, serviceType, th.funcNo, copy.tag, packId, th.resultCode, th.resultText, sizeof th.resultText,
                 th.setCount, th.rowCount, th.rowSize, th.date, th.time);
    Deliver(w, connId, copy.wnd, copy.ansMsg, &ans, rows);
    return 0;
  }

  if (serviceType == KR_SERVICE_MARKET) {
    std::unique_ptr<char[]> decoded;
    char* frame = data;
    int64_t avail = rawSize > 0 && rawSize < len ? rawSize : plain;
    if (int r = Unpack(&KRMDCenter_AnsData_Decompress, "行情", data, plain, compressed, decoded, frame, avail)) return r;
    if (!frame || avail < static_cast<int64_t>(sizeof(KR_struMarketAnsFrameHead))) return -1;
    KR_struMarketAnsFrameHead mh;
    std::memcpy(&mh, frame, sizeof mh);
    if (mh.nHeadSize != 205) return -1;
    // Fit check: a group that announces more rows than the data holds is cut to the whole rows that fit.
    Rows rows;
    if (!LayOutRows(frame, avail, mh.nHeadSize, mh.nItemCount, mh.nItemSize, rows, serviceType, mh.nFunNo, true))
      return -1;
    bool found = false;
    KR_PendingRecord copy{};
    {
      CKRCriticalLock lock(w.csPending);
      auto it = w.pending.find(packId);
      if (it != w.pending.end()) {
        found = true;
        copy = *it->second;
        if (it->second->standing == 0) {
          delete it->second;
          w.pending.erase(it);
        }
      }
    }
    if (!found) {
      if (mh.nFunNo != 3002 && mh.nFunNo != 3003) return 0;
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
    int date = 0, time = 0;
    KRComBaseTool_GetDateMillTime(&date, &time);
    static const char kText[] = "连接中断,请求结果未知,请查询当日委托";
    const int none[3] = {0, 0, 0};
    __KR_AnsHead_Normal ans;
    BuildAnsHead(ans, rec.service, rec.funNo, rec.tag, rec.packId, KR_ANSRESULT_LINKLOST, kText, sizeof kText, 0,
                 none, none, date, time);
    KR_AddLogInfo(KR_LOG_WIRECLIENT, 3, "连接中断, 请求%d(包%I64d)结果未知", rec.funNo, static_cast<__int64>(rec.packId));
    fn(rec.wnd, rec.ansMsg, &ans, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

DWORD WINAPI ReconnectThreadProc(LPVOID param) {
  KR_WireState& w = KR_Wire();
  HANDLE wake = static_cast<HANDLE>(param);
  while (!w.stop) {
    if (WaitForSingleObject(wake, static_cast<DWORD>(g_krReconnectIntervalMs)) != WAIT_TIMEOUT) break;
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
