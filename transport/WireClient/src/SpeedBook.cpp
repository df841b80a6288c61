// The speed-test book shared by the trade and market site testers.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "KrPostedHeads.h"
#include "KrSpeedBook.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

// What the posted heads say of the link.
const char kTextTimeout[] = "连接超时";
const char kTextFailed[] = "连接失败";
const char kTextLinked[] = "连接正常";

class CKR_BookLock {
public:
  explicit CKR_BookLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
  ~CKR_BookLock() { LeaveCriticalSection(&m_cs); }
  CKR_BookLock(const CKR_BookLock&) = delete;
  CKR_BookLock& operator=(const CKR_BookLock&) = delete;

private:
  CRITICAL_SECTION& m_cs;
};

// The address of an entry with spaces trimmed at both ends, on at most 20 characters.
std::string SiteKey(const KR_struSpeedSite& e) {
  size_t n = 0;
  while (n < sizeof e.szAddress && e.szAddress[n]) ++n;
  std::string a(e.szAddress, n);
  const size_t first = a.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = a.find_last_not_of(' ');
  return a.substr(first, last - first + 1);
}

void SetText(char* dst, size_t size, const char* text) {
  std::strncpy(dst, text, size - 1);
  dst[size - 1] = 0;
}

// Date (yyyymmdd) and time (hhmmss x 1000 + ms) of one local clock reading.
void LocalStamp(int& date, int& time) {
  SYSTEMTIME t;
  KRComBaseTool_GetLocalTime(&t);
  date = t.wYear * 10000 + t.wMonth * 100 + t.wDay;
  time = (t.wHour * 10000 + t.wMinute * 100 + t.wSecond) * 1000 + t.wMilliseconds;
}

const char* GradeText(int grade) {
  switch (grade) {
    case KR_SPEED_FAILED: return kTextFailed;
    case KR_SPEED_TIMEOUT: return kTextTimeout;
    default: return "";
  }
}

}  // namespace

struct KR_SpeedEntry {
  KR_struSpeedResult result;
  std::shared_ptr<CKR_ReqDataApi> link;  // null for a repeated site, and once the result was fetched
  char callerHead[101];
  __KR_AnsHead_Normal ansHead;
  ULONGLONG sendTime = 0;  // monotonic ms
  int sent = 0;
  int ready = 0;  // the link became ready: the probe is due
  int finished = 0;
  int index = 0;
  std::string site;
  int port = 0;

  HWND Window() const { return static_cast<HWND>(LongToHandle(KR_ReadInt32At(callerHead, 73))); }
  int Message() const { return KR_ReadInt32At(callerHead, 69); }
  bool SameSite(const KR_SpeedEntry& o) const { return site == o.site && port == o.port; }
  // The grade's text goes into the row (the grading wrote it already for an answer); the head says how the
  // link went.
  void Finish(int grade, const char* headText, int resultFun) {
    finished = 1;
    result.nGrade = grade;
    const char* rowText = GradeText(grade);
    if (*rowText) std::memcpy(result.szText, rowText, std::strlen(rowText) + 1);
    ansHead.nResult = 0;
    ansHead.nFunNo = resultFun;
    ansHead.nItemCount[0] = 1;
    SetText(ansHead.szResult, sizeof ansHead.szResult, headText);
    int date, time;
    LocalStamp(date, time);
    ansHead.nDate = date;
    ansHead.nTime = time;
  }
};

CKR_SpeedBook::CKR_SpeedBook(const KR_SpeedBookConfig& config) : m_cfg(config), m_nPosted(0), m_nStatusCalls(0) {
  InitializeCriticalSection(&m_cs);
}

CKR_SpeedBook::~CKR_SpeedBook() {
  EndEntries();
  DeleteCriticalSection(&m_cs);
}

void CKR_SpeedBook::EndEntries() {
  EntryMap old;
  {
    CKR_BookLock lock(m_cs);
    old.swap(m_entries);
  }
  old.clear();  // the links close here, outside the book lock
}

int CKR_SpeedBook::EntryCount() {
  CKR_BookLock lock(m_cs);
  return static_cast<int>(m_entries.size());
}

int CKR_SpeedBook::OpenLinks() {
  CKR_BookLock lock(m_cs);
  int n = 0;
  for (auto& e : m_entries) n += e.second->link ? 1 : 0;
  return n;
}

std::shared_ptr<KR_SpeedEntry> CKR_SpeedBook::FindByLink(const void* transport) {
  for (auto& e : m_entries)
    if (e.second->link && e.second->link.get() == transport) return e.second;
  return nullptr;
}

int CKR_SpeedBook::TestServers(const KR_struSpeedSite* list, int count, const char* head) {
  if (!list || count <= 0 || !head) return -1;
  if (count > kMaxEntries) {
    KR_AddLogInfo(m_cfg.logModule, 3, "测速站点%d个，只测前%d个", count, kMaxEntries);
    count = kMaxEntries;
  }
  EndEntries();

  EntryMap fresh;
  std::vector<std::shared_ptr<KR_SpeedEntry>> toConnect;
  for (int j = 0; j < count; ++j) {
    auto e = std::make_shared<KR_SpeedEntry>();
    std::memset(&e->result, 0, sizeof e->result);
    e->result.site = list[j];
    e->result.nGrade = KR_SPEED_FAILED;
    std::memcpy(e->callerHead, head, sizeof e->callerHead);
    std::memset(&e->ansHead, 0, sizeof e->ansHead);
    e->ansHead.nHeadSize = sizeof e->ansHead;
    e->ansHead.nServiceType = m_cfg.serviceType;
    e->ansHead.nFunNo = m_cfg.resultFun;
    e->ansHead.cTag = static_cast<char>(j);
    e->ansHead.nItemGroups = 1;
    e->ansHead.nItemCount[0] = 1;
    e->ansHead.nItemSize[0] = sizeof(KR_struSpeedResult);
    e->index = j;
    e->site = SiteKey(list[j]);
    e->port = list[j].nPort;
    bool repeated = false;
    for (auto& f : fresh) repeated = repeated || f.second->SameSite(*e);
    if (!repeated) {
      auto link = std::make_shared<CKR_ReqDataApi>();
      link->KR_CltSetConnectStatusCallBackFun(m_cfg.status);
      link->KR_CLTREQDATA_SetRecvDataCallBackFun(m_cfg.recv);
      e->link = link;
      toConnect.push_back(e);
    }
    fresh[j] = e;
  }
  {
    CKR_BookLock lock(m_cs);
    m_entries.swap(fresh);
  }
  for (auto& e : toConnect) {
    char address[21];
    SetText(address, sizeof address, e->site.c_str());
    char name1[21], name2[21];
    std::memcpy(name1, e->result.site.szName1, 20);
    std::memcpy(name2, e->result.site.szName2, 20);
    name1[20] = name2[20] = 0;
    std::shared_ptr<CKR_ReqDataApi> link = e->link;
    if (link->OnConnect(address, e->port, name1, name2, 1) >= 0) continue;
    // A site that cannot even be connected failed like a lost link.
    CKR_BookLock lock(m_cs);
    auto it = m_entries.find(e->index);
    if (it != m_entries.end() && it->second == e && !e->finished) {
      std::vector<KR_SpeedEntry*> posts;
      e->Finish(KR_SPEED_FAILED, kTextFailed, m_cfg.resultFun);
      FinishSite(*e, posts);
      PostResults(posts);
    }
  }
  return 0;
}

void CKR_SpeedBook::FinishSite(KR_SpeedEntry& e, std::vector<KR_SpeedEntry*>& posts) {
  posts.push_back(&e);
  for (auto& o : m_entries) {
    KR_SpeedEntry& r = *o.second;
    if (&r == &e || r.link || r.finished || !r.SameSite(e)) continue;
    // A repeat of the site takes the result, keeping its own entry, head and index.
    const KR_struSpeedSite own = r.result.site;
    r.result = e.result;
    r.result.site = own;
    const char tag = r.ansHead.cTag;
    r.ansHead = e.ansHead;
    r.ansHead.cTag = tag;
    r.finished = 1;
    posts.push_back(&r);
  }
}

// Under the book lock: the registry copies the heads at once and posting never waits for the window.
void CKR_SpeedBook::PostResults(const std::vector<KR_SpeedEntry*>& posts) {
  for (KR_SpeedEntry* e : posts) {
    if (!e->Window()) continue;  // a caller without a window is told nothing
    InterlockedIncrement(&m_nPosted);
    if (!KR_PostAnsHead(e->Window(), static_cast<UINT>(e->Message()), &e->ansHead))
      KR_AddLogInfo(m_cfg.logModule, 3, "测速结果%d未能送达窗口", e->index);
  }
}

bool CKR_SpeedBook::OnLinkStatus(const void* transport, int newState) {
  bool due = false;
  CKR_BookLock lock(m_cs);
  std::shared_ptr<KR_SpeedEntry> e = FindByLink(transport);
  if (e && (newState == KR_LINKSTATE_NONE || newState == KR_LINKSTATE_FAILED) && !e->finished) {
    std::vector<KR_SpeedEntry*> posts;
    e->Finish(KR_SPEED_FAILED, kTextFailed, m_cfg.resultFun);
    FinishSite(*e, posts);
    PostResults(posts);
  } else if (e && newState == KR_LINKSTATE_READY && !e->sent) {
    e->ready = 1;
    due = true;
  }
  InterlockedIncrement(&m_nStatusCalls);  // after any post it made
  return due;
}

void CKR_SpeedBook::SendDueProbes() {
  std::vector<const void*> due;
  {
    CKR_BookLock lock(m_cs);
    for (auto& e : m_entries)
      if (e.second->link && e.second->ready && !e.second->sent && !e.second->finished)
        due.push_back(e.second->link.get());
  }
  for (const void* t : due) SendProbe(t);
}

void CKR_SpeedBook::SendProbe(const void* transport) {
  std::shared_ptr<KR_SpeedEntry> e;
  std::shared_ptr<CKR_ReqDataApi> link;
  __KR_ReqHead_Normal head;
  {
    CKR_BookLock lock(m_cs);
    e = FindByLink(transport);
    if (!e || e->sent || e->finished) return;
    link = e->link;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = sizeof head;
    head.nServiceType = m_cfg.serviceType;
    head.nFunNo = m_cfg.probeFun;
    head.cTag = static_cast<char>(e->index);
    head.nItemGroups = 1;
    head.nItemCount[0] = 1;
    head.nItemSize[0] = 4;
    head.nAnsMsg = m_cfg.probeAnsMsg;
    head.nWnd = KR_ReadInt32At(e->callerHead, 73);
    head.nStanding = 1;
    // Sent before the packet leaves: its answer may come before the send returns.
    e->sent = 1;
    e->finished = 0;
    e->sendTime = KRComBaseTool_GetTickMs();
  }
  const int32_t body = 0;
  const __int64 packId = link->OnReqData(&head, reinterpret_cast<const char*>(&body), 1);
  CKR_BookLock lock(m_cs);
  if (packId <= 0) {
    if (!e->finished) e->sent = 0;  // stays unsent until its link fails
    KR_AddLogInfo(m_cfg.logModule, 3, "测速请求未能发出：%s:%d", e->site.c_str(), e->port);
    return;
  }
  std::memcpy(e->callerHead + 77, &packId, 8);
  const int32_t sentAt = static_cast<int32_t>(e->sendTime);
  std::memcpy(e->callerHead + 89, &sentAt, 4);
  if (e->finished) return;  // already graded by its answer, which carried the same pack id
  int date, time;
  LocalStamp(date, time);
  e->ansHead.nPackId = packId;
  e->ansHead.nDate = date;
  e->ansHead.nItemSize[0] = sizeof(KR_struSpeedResult);
  e->ansHead.nServiceType = m_cfg.serviceType;
  e->ansHead.cTag = static_cast<char>(e->index);
  e->ansHead.nFunNo = m_cfg.resultFun;
  e->ansHead.nHeadSize = sizeof e->ansHead;
}

void CKR_SpeedBook::OnProbeAnswer(const __KR_AnsHead_Normal& h, const char* row, int rowSize) {
  if (h.nServiceType != m_cfg.serviceType || h.nFunNo != m_cfg.probeFun) return;
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  CKR_BookLock lock(m_cs);
  for (auto& it : m_entries) {
    KR_SpeedEntry& e = *it.second;
    if (!e.sent || e.finished) continue;
    // The probe's pack id; an answer faster than the send's return is known by the index in its tag.
    const bool ours = e.ansHead.nPackId != 0 ? e.ansHead.nPackId == h.nPackId
                                             : static_cast<char>(e.index) == h.cTag && e.link;
    if (!ours) continue;
    e.ansHead.nPackId = h.nPackId;
    const ULONGLONG half = now > e.sendTime ? (now - e.sendTime) / 2 : 0;
    m_cfg.grade(e.result, row, row ? rowSize : 0, static_cast<int>(std::min<ULONGLONG>(half, 0x7FFFFFFF)));
    e.Finish(e.result.nGrade, kTextLinked, m_cfg.resultFun);
    std::vector<KR_SpeedEntry*> posts;
    FinishSite(e, posts);
    PostResults(posts);
    return;
  }
}

void CKR_SpeedBook::OnTick() {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  CKR_BookLock lock(m_cs);
  std::vector<KR_SpeedEntry*> posts;
  for (auto& it : m_entries) {
    KR_SpeedEntry& e = *it.second;
    if (!e.sent || e.finished || now < e.sendTime || now - e.sendTime <= kProbeTimeoutMs) continue;
    e.Finish(KR_SPEED_TIMEOUT, kTextTimeout, m_cfg.resultFun);
    FinishSite(e, posts);
  }
  PostResults(posts);
}

bool CKR_SpeedBook::GetAnsData(const char* head, char*& buf, int& count, int bufLen) {
  if (!head || KR_ReadInt32At(head, 4) != m_cfg.serviceType) return false;
  const signed char index = static_cast<signed char>(head[12]);
  __int64 packId;
  std::memcpy(&packId, head + 13, 8);
  std::shared_ptr<CKR_ReqDataApi> closing;
  {
    CKR_BookLock lock(m_cs);
    auto it = m_entries.find(index);
    // A head of an earlier test names a probe this test never sent: nothing is copied.
    if (it == m_entries.end() || it->second->ansHead.nPackId != packId) {
      count = 0;
      return false;
    }
    KR_SpeedEntry& e = *it->second;
    if (!buf || bufLen < static_cast<int>(sizeof e.result)) {
      char* fresh = new char[sizeof e.result];
      delete[] buf;
      buf = fresh;
    }
    std::memcpy(buf, &e.result, sizeof e.result);
    count = 1;
    closing = std::move(e.link);
  }
  closing.reset();  // the probe's connection closes outside the book lock
  return true;
}
