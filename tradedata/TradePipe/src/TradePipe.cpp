// The trade pipe over the trade data layer. A request becomes one 101-byte head and its rows, sent through
// KR_ZIVeravSendReqData; the pipe remembers each pack id it got, with the server and the function, so that
// KR_GetAns finds that request's stored answer (and nothing else) under it. The pipe never resends: a
// request either goes out once or is reported as not sent.
//
// Buffers: the pipe remembers the size of every buffer it hands out and never lets more than that be
// written into one, whatever the caller claims it holds.
#include <malloc.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "KrAccountStore.h"
#include "KrHeads.h"
#include "KrTradePipe.h"
#include "LogSink.h"
#include "ToolBox.h"
#include "TradeJournal.h"

namespace {

enum { KR_LOG_TRADEPIPE = 3104 };

const int kGroups = 5;
// As long as the trade data layer keeps a window answer that was not fetched, and a margin.
const ULONGLONG kSentKeptMs = 360000;
// Buffers whose sizes are remembered; the oldest are forgotten beyond this.
const size_t kBuffersKept = 4096;

struct SentRequest {
  int server;
  int funNo;
  ULONGLONG at;
};

struct PipeState {
  std::mutex mx;
  std::unordered_map<__int64, SentRequest> sent;
  std::deque<__int64> sentOrder;  // the pack ids in the order they were sent: the oldest go first
  std::unordered_map<const char*, __int64> bufferBytes;
  std::deque<const char*> bufferOrder;
};

PipeState& Pipe() {
  static PipeState* s = new PipeState();  // callers on any thread, up to process end
  return *s;
}

// Forgets the requests sent longer ago than the layer keeps their answers; only the oldest are looked at.
void ForgetOldLocked(PipeState& p, ULONGLONG now) {
  while (!p.sentOrder.empty()) {
    auto it = p.sent.find(p.sentOrder.front());
    if (it != p.sent.end()) {
      if (now < it->second.at || now - it->second.at <= kSentKeptMs) return;
      p.sent.erase(it);
    }
    p.sentOrder.pop_front();
  }
}

void RememberSent(__int64 packId, int server, int funNo) {
  PipeState& p = Pipe();
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  std::lock_guard<std::mutex> lock(p.mx);
  ForgetOldLocked(p, now);
  auto ins = p.sent.emplace(packId, SentRequest{server, funNo, now});
  if (!ins.second) {
    ins.first->second = SentRequest{server, funNo, now};
    return;  // already listed by its first send; aged out from there
  }
  p.sentOrder.push_back(packId);
}

bool FindSent(__int64 packId, SentRequest& out) {
  PipeState& p = Pipe();
  std::lock_guard<std::mutex> lock(p.mx);
  auto it = p.sent.find(packId);
  if (it == p.sent.end()) return false;
  out = it->second;
  return true;
}

// What may be written into the caller's buffer: its claim, but never more than a buffer of ours holds.
int UsableBytes(const char* buf, int bytesHeld) {
  if (!buf || bytesHeld <= 0) return 0;
  PipeState& p = Pipe();
  std::lock_guard<std::mutex> lock(p.mx);
  auto it = p.bufferBytes.find(buf);
  if (it != p.bufferBytes.end() && it->second < bytesHeld) return static_cast<int>(it->second);
  return bytesHeld;
}

// The layer replaced old (it freed it) by fresh, a new[] block of exactly the rows' bytes.
void BufferReplaced(const char* old, const char* fresh) {
  PipeState& p = Pipe();
  std::lock_guard<std::mutex> lock(p.mx);
  if (old) p.bufferBytes.erase(old);
  if (!fresh) return;
  // All allocation goes through the one C runtime heap: the block's size is the size asked for.
  p.bufferBytes[fresh] = static_cast<__int64>(_msize(const_cast<char*>(fresh)));
  p.bufferOrder.push_back(fresh);
  while (p.bufferOrder.size() > kBuffersKept) {
    p.bufferBytes.erase(p.bufferOrder.front());
    p.bufferOrder.pop_front();
  }
}

// Checks the arrays against count and fills the head's groups. False when they do not describe count rows.
bool FillGroups(__KR_ReqHead_Normal& head, int funNo, int count, const int* counts, int nCounts, const int* sizes,
                int nSizes) {
  if (nCounts < 0 || nCounts > kGroups || nSizes < 0 || nSizes > kGroups) return false;
  if ((counts == nullptr) != (nCounts == 0) || (sizes == nullptr) != (nSizes == 0)) return false;
  // The trade transport frames group 0 alone: every row of the request belongs there.
  if (counts) {
    if (counts[0] != count) return false;
    for (int g = 1; g < nCounts; ++g)
      if (counts[g] != 0) return false;
  }
  int size = 0;
  if (sizes) {
    size = sizes[0];
    for (int g = 1; g < nSizes; ++g)
      if (sizes[g] < 0) return false;
  } else {
    size = TRADEJOURNALBASE_GetReqSizeByFuncID(funNo);
  }
  if (size <= 0) return false;
  const int groups = nCounts > nSizes ? nCounts : nSizes;
  head.nItemGroups = groups > 0 ? groups : 1;
  head.nItemCount[0] = count;
  head.nItemSize[0] = size;
  for (int g = 1; g < nSizes; ++g) head.nItemSize[g] = sizes[g];
  return true;
}

}  // namespace

extern "C" int KR_SendRequest(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts,
                              int nCounts, int* sizes, int nSizes) {
  // An unknown server is refused by the layer's send below.
  if (!rows || count <= 0 || server <= 0) {
    KR_AddLogInfo(KR_LOG_TRADEPIPE, 3, "请求%d未发送: 服务器%d或记录无效", funNo, server);
    return -1;
  }
  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nFunNo = funNo;
  if (!FillGroups(head, funNo, count, counts, nCounts, sizes, nSizes)) {
    KR_AddLogInfo(KR_LOG_TRADEPIPE, 3, "请求%d未发送: 记录数或记录长度无效", funNo);
    return -1;
  }
  if (static_cast<long long>(count) * head.nItemSize[0] > 0x7FFFFFFF) return -1;
  head.nAnsMsg = static_cast<int32_t>(answerMsg);
  KR_SetHeadWnd(head, notify);
  const int r = KR_ZIVeravSendReqData(server, reinterpret_cast<char*>(&head), rows);
  if (r == 0) return 1;  // the server keeps it as a query: the window is subscribed
  if (r < 0) {
    KR_AddLogInfo(KR_LOG_TRADEPIPE, 3, "请求%d未能发往服务器%d(%d)", funNo, server, r);
    return -1;
  }
  __int64 packId = 0;
  std::memcpy(&packId, reinterpret_cast<const char*>(&head) + offsetof(__KR_ReqHead_Normal, nPackId), sizeof packId);
  if (packId <= 0) return -1;
  RememberSent(packId, server, funNo);
  return packId <= 0x7FFFFFFF ? static_cast<int>(packId) : static_cast<int>((packId & 0x7FFFFFFF) | 1);
}

extern "C" int KR_GetAns(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part, __int64 packId) {
  count = 0;
  if (part < 0 || part >= kGroups) return -1;
  char* work = buffer;
  const int usable = UsableBytes(buffer, bytesHeld);
  int n = 0;
  int r = -1;
  SentRequest sent;
  __KR_AnsHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nPackId = packId;
  if (packId != 0 && FindSent(packId, sent)) {
    // One of ours: its own stored answer, looked up under the number it was sent with.
    head.nFunNo = sent.funNo;
    // Not yet come, or fetched in full already: -2 either way; the pack id stays ours until it ages out.
    r = KR_ZIVeravGetAnsData(sent.server, reinterpret_cast<char*>(&head), part, work, n, usable);
  } else {
    r = KR_ZIVeravGetMaintianData(server, funNo, work, n, usable);
    if (r != 0 && packId != 0) {
      head.nFunNo = funNo;
      r = KR_ZIVeravGetAnsData(server, reinterpret_cast<char*>(&head), part, work, n, usable);
    }
  }
  if (work != buffer) {
    BufferReplaced(buffer, work);
    buffer = work;
  }
  if (r != 0 || n <= 0) return -1;
  count = n;
  return 0;
}
