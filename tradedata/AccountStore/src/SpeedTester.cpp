// The trade site speed tester: one link per distinct site of a list, one probe (999998) over each, one
// graded result posted per listed entry to the caller's window, and the 252-byte result row fetched
// through KR_ZIVeravGetAnsData (function 41000).
//
// The tester lock guards the entries; no link is connected, sent on or closed under it, because the
// transport calls the tester's status and receive routines holding its own locks. Results are posted as
// registered head copies, so a message handled after the next test has started reads its own copy.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrAnsPack.h"
#include "KrAnsRoad.h"
#include "KrPostedHeads.h"
#include "KrReqDataApi.h"
#include "KrSpeedResult.h"
#include "SiteRows.h"
#include "LogSink.h"
#include "ToolBox.h"

static_assert(sizeof(KR_struSpeedSite) == sizeof(CKRZIVeravServerInfo), "a tested site is a server entry");

namespace {

const int kProbeFun = 999998;
const int kResultFun = 41000;
const ULONGLONG kProbeTimeoutMs = 15000;
const ULONGLONG kFirstTurnMs = 250;

// What the posted heads say of the link.
const char kTextTimeout[] = "连接超时";
const char kTextFailed[] = "连接失败";
const char kTextLinked[] = "连接正常";

std::mutex g_testerMx;
std::shared_ptr<CTradeServerSpeed> g_tester;

// The address of an entry with spaces trimmed at both ends, on at most 20 characters.
std::string SiteKey(const CKRZIVeravServerInfo& e) {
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

}  // namespace

struct KR_SpeedEntry {
  KR_struSpeedResult result;
  std::shared_ptr<IKR_TradeLink> link;  // null for a repeated site, and once the result was fetched
  char callerHead[101];
  __KR_AnsHead_Normal ansHead;
  ULONGLONG sendTime = 0;  // monotonic ms
  int sent = 0;
  int finished = 0;
  int index = 0;
  std::string site;
  int port = 0;

  HWND Window() const { return static_cast<HWND>(LongToHandle(KR_ReadInt32At(callerHead, 73))); }
  int Message() const { return KR_ReadInt32At(callerHead, 69); }
  bool SameSite(const KR_SpeedEntry& o) const { return site == o.site && port == o.port; }
  // The grade text goes over the start of the row's text (what follows its end stays); the head says
  // how the link went.
  void Finish(int grade, const char* rowText, const char* headText) {
    finished = 1;
    result.nGrade = grade;
    std::memcpy(result.szText, rowText, std::strlen(rowText) + 1);
    ansHead.nResult = 0;
    ansHead.nFunNo = kResultFun;
    ansHead.nItemCount[0] = 1;
    SetText(ansHead.szResult, sizeof ansHead.szResult, headText);
    int date, time;
    LocalStamp(date, time);
    ansHead.nDate = date;
    ansHead.nTime = time;
  }
};

CTradeServerSpeed::CTradeServerSpeed()
    : CKR_ZIVeravServe(0), m_nProbeFun(kProbeFun), m_nStarted(0), m_nPosted(0), m_nStatusCalls(0) {
  InitializeCriticalSection(&m_csTester);
}

CTradeServerSpeed::~CTradeServerSpeed() {
  StopWorker(5000);
  EndEntries();
  DeleteCriticalSection(&m_csTester);
}

IKR_TradeLink* CTradeServerSpeed::NewSiteLink() { return KR_NewTradeLinkWith(&OnSpeedLinkStatus, &OnRecvSpeedAnswer); }

void CTradeServerSpeed::EndEntries() {
  EntryMap old;
  {
    CKRCriticalLock lock(m_csTester);
    old.swap(m_entries);
  }
  old.clear();  // the links close here, outside the tester lock
}

int CTradeServerSpeed::EntryCount() {
  CKRCriticalLock lock(m_csTester);
  return static_cast<int>(m_entries.size());
}

int CTradeServerSpeed::OpenLinks() {
  CKRCriticalLock lock(m_csTester);
  int n = 0;
  for (auto& e : m_entries) n += e.second->link ? 1 : 0;
  return n;
}

std::shared_ptr<KR_SpeedEntry> CTradeServerSpeed::FindByLink(const void* transport) {
  for (auto& e : m_entries)
    if (e.second->link && e.second->link->Identity() == transport) return e.second;
  return nullptr;
}

int CTradeServerSpeed::TestServers(CKRZIVeravServerInfo* list, int count, const char* head) {
  if (!list || count <= 0 || !head) return -1;
  if (count > kMaxEntries) {
    // The index travels in one signed byte: later entries could never be fetched.
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "测速站点%d个，只测前%d个", count, kMaxEntries);
    count = kMaxEntries;
  }
  EndEntries();

  EntryMap fresh;
  std::vector<std::shared_ptr<KR_SpeedEntry>> toConnect;
  for (int j = 0; j < count; ++j) {
    auto e = std::make_shared<KR_SpeedEntry>();
    std::memset(&e->result, 0, sizeof e->result);
    std::memcpy(&e->result.site, &list[j], sizeof e->result.site);
    e->result.nGrade = KR_SPEED_FAILED;
    std::memcpy(e->callerHead, head, sizeof e->callerHead);
    std::memset(&e->ansHead, 0, sizeof e->ansHead);
    e->ansHead.nHeadSize = sizeof e->ansHead;
    e->ansHead.nServiceType = KR_SERVICE_TRADE;
    e->ansHead.nFunNo = kResultFun;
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
      e->link.reset(NewSiteLink());
      toConnect.push_back(e);
    }
    fresh[j] = e;
  }
  {
    CKRCriticalLock lock(m_csTester);
    m_entries.swap(fresh);
  }
  for (auto& e : toConnect) {
    char address[21];
    SetText(address, sizeof address, e->site.c_str());
    char name1[21], name2[21];
    std::memcpy(name1, e->result.site.szName1, 20);
    std::memcpy(name2, e->result.site.szName2, 20);
    name1[20] = name2[20] = 0;
    std::shared_ptr<IKR_TradeLink> link = e->link;
    if (link->Connect(address, e->port, name1, name2, 1) >= 0) continue;
    // A site that cannot even be connected failed like a lost link.
    std::vector<KR_SpeedEntry*> posts;
    {
      CKRCriticalLock lock(m_csTester);
      auto it = m_entries.find(e->index);
      if (it != m_entries.end() && it->second == e && !e->finished) {
        e->Finish(KR_SPEED_FAILED, KR_SpeedGradeText(KR_SPEED_FAILED), kTextFailed);
        FinishSite(*e, posts);
      }
      PostResults(posts);
    }
  }
  if (!m_nStarted) {
    m_nStarted = 1;
    StartWorker();
  }
  return 0;
}

void CTradeServerSpeed::FinishSite(KR_SpeedEntry& e, std::vector<KR_SpeedEntry*>& posts) {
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

// Under the tester lock: the registry copies the heads at once and posting never waits for the window.
void CTradeServerSpeed::PostResults(const std::vector<KR_SpeedEntry*>& posts) {
  for (KR_SpeedEntry* e : posts) {
    if (!e->Window()) continue;  // a caller without a window is told nothing
    InterlockedIncrement(&m_nPosted);
    if (!KR_PostAnsHead(e->Window(), static_cast<UINT>(e->Message()), &e->ansHead))
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "测速结果%d未能送达窗口", e->index);
  }
}

int CTradeServerSpeed::OnLinkStatus(const void* transport, int newState, int) {
  bool probe = false;
  {
    CKRCriticalLock lock(m_csTester);
    std::shared_ptr<KR_SpeedEntry> e = FindByLink(transport);
    if (e && (newState == KR_LINKSTATE_NONE || newState == KR_LINKSTATE_FAILED) && !e->finished) {
      std::vector<KR_SpeedEntry*> posts;
      e->Finish(KR_SPEED_FAILED, KR_SpeedGradeText(KR_SPEED_FAILED), kTextFailed);
      FinishSite(*e, posts);
      PostResults(posts);
    } else if (e && newState == KR_LINKSTATE_READY && !e->sent) {
      probe = true;
    }
    InterlockedIncrement(&m_nStatusCalls);  // after any post it made
  }
  if (probe) {
    // The probe leaves from the link thread: this runs inside the transport's callback.
    KR_PostLinkJob([transport] {
      if (std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester()) t->SendProbe(transport);
    });
  }
  return -1;  // a site's link is never reconnected by the transport
}

void CTradeServerSpeed::SendProbe(const void* transport) {
  std::shared_ptr<KR_SpeedEntry> e;
  std::shared_ptr<IKR_TradeLink> link;
  __KR_ReqHead_Normal head;
  {
    CKRCriticalLock lock(m_csTester);
    e = FindByLink(transport);
    if (!e || e->sent || e->finished) return;
    link = e->link;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = sizeof head;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = m_nProbeFun;
    head.cTag = static_cast<char>(e->index);
    head.nItemGroups = 1;
    head.nItemCount[0] = 1;
    head.nItemSize[0] = 4;
    head.nAnsMsg = m_nId;
    head.nWnd = KR_ReadInt32At(e->callerHead, 73);
    head.nStanding = 1;
    // Sent before the packet leaves: its answer may come before the send returns.
    e->sent = 1;
    e->finished = 0;
    e->sendTime = KRComBaseTool_GetTickMs();
  }
  const int32_t body = 0;
  const __int64 packId = link->Send(&head, reinterpret_cast<const char*>(&body), 1);
  CKRCriticalLock lock(m_csTester);
  if (packId <= 0) {
    if (!e->finished) e->sent = 0;  // stays unsent until its link fails
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "测速请求未能发出：%s:%d", e->site.c_str(), e->port);
    return;
  }
  std::memcpy(e->callerHead + 77, &packId, 8);
  if (e->finished) return;  // already graded by its answer, which carried the same pack id
  int date, time;
  LocalStamp(date, time);
  e->ansHead.nPackId = packId;
  e->ansHead.nDate = date;
  e->ansHead.nItemSize[0] = sizeof(KR_struSpeedResult);
  e->ansHead.nServiceType = KR_SERVICE_TRADE;
  e->ansHead.cTag = static_cast<char>(e->index);
  e->ansHead.nFunNo = kResultFun;
  e->ansHead.nHeadSize = sizeof e->ansHead;
}

void CTradeServerSpeed::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nServiceType != KR_SERVICE_TRADE || h.nFunNo != m_nProbeFun) return;
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  CKRCriticalLock lock(m_csTester);
  for (auto& it : m_entries) {
    KR_SpeedEntry& e = *it.second;
    if (!e.sent || e.finished) continue;
    // The probe's pack id; an answer faster than the send's return is known by the index in its tag.
    const bool ours = e.ansHead.nPackId != 0 ? e.ansHead.nPackId == h.nPackId
                                             : static_cast<char>(e.index) == h.cTag && e.link;
    if (!ours) continue;
    e.ansHead.nPackId = h.nPackId;
    const ULONGLONG half = now > e.sendTime ? (now - e.sendTime) / 2 : 0;
    KR_GradeSpeedResult(e.result, h.nItemCount[0] > 0 ? pack->pItems[0] : nullptr, h.nItemSize[0],
                        static_cast<int>(std::min<ULONGLONG>(half, 0x7FFFFFFF)));
    e.Finish(e.result.nGrade, KR_SpeedGradeText(e.result.nGrade), kTextLinked);
    std::vector<KR_SpeedEntry*> posts;
    FinishSite(e, posts);
    PostResults(posts);
    return;
  }
}

void CTradeServerSpeed::OnTimerTick() {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  if (now < m_nCreated || now - m_nCreated < kFirstTurnMs) return;
  CKRCriticalLock lock(m_csTester);
  std::vector<KR_SpeedEntry*> posts;
  for (auto& it : m_entries) {
    KR_SpeedEntry& e = *it.second;
    if (!e.sent || e.finished || now < e.sendTime || now - e.sendTime <= kProbeTimeoutMs) continue;
    e.Finish(KR_SPEED_TIMEOUT, KR_SpeedGradeText(KR_SPEED_TIMEOUT), kTextTimeout);
    FinishSite(e, posts);
  }
  PostResults(posts);
}

int CTradeServerSpeed::GetAnsData(char* head, int, char*& buf, int& count, int bufLen) {
  if (!head || KR_ReadInt32At(head, 4) != KR_SERVICE_TRADE) return -1;
  const signed char index = static_cast<signed char>(head[12]);
  __int64 packId;
  std::memcpy(&packId, head + 13, 8);
  std::shared_ptr<IKR_TradeLink> closing;
  {
    CKRCriticalLock lock(m_csTester);
    auto it = m_entries.find(index);
    // A head of an earlier test names a probe this test never sent: nothing is copied.
    if (it == m_entries.end() || it->second->ansHead.nPackId != packId) {
      count = 0;
      return -1;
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
  closing.reset();  // the probe's connection closes outside the tester lock
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The tester's callbacks and its life
// ---------------------------------------------------------------------------------------------
std::shared_ptr<CTradeServerSpeed> KR_SpeedTester() {
  std::lock_guard<std::mutex> lock(g_testerMx);
  return g_tester;
}

std::shared_ptr<CTradeServerSpeed> KR_MakeSpeedTester() {
  std::lock_guard<std::mutex> lock(g_testerMx);
  if (!g_tester) g_tester = std::make_shared<CTradeServerSpeed>();
  return g_tester;
}

void KR_EndSpeedTester(int timeoutMs) {
  std::shared_ptr<CTradeServerSpeed> t;
  {
    std::lock_guard<std::mutex> lock(g_testerMx);
    t.swap(g_tester);
  }
  if (!t) return;
  t->StopWorker(timeoutMs);
  t->EndEntries();
}

int OnSpeedLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  if (!api) return -1;
  std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester();
  return t ? t->OnLinkStatus(api, newState, oldState) : 0;
}

int OnRecvSpeedAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                      char* r4) {
  if (!head) return -1;
  KR_struAnsPack pack;
  std::memset(&pack, 0, sizeof pack);
  pack.hWnd = wnd;
  pack.nMsg = msg;
  pack.pHead = reinterpret_cast<__KR_AnsHead_Normal*>(new (std::nothrow) char[sizeof(__KR_AnsHead_Normal)]);
  if (!pack.pHead) return -2;
  std::memcpy(pack.pHead, head, sizeof *head);
  char* rows[KR_MAX_ITEM_GROUPS] = {r0, r1, r2, r3, r4};
  KR_CutAnsRows(*head, rows, KR_TradeAnsRowSizes(head->nFunNo), &pack);
  if (std::shared_ptr<CTradeServerSpeed> tester = KR_SpeedTester()) tester->OnMaintainAnswer(&pack);
  FreeAnsPack(&pack);
  return 0;
}
