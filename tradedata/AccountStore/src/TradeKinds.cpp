// The account kinds of trade server: stock, credit and option. A kind decides which queries the
// connection keeps, how the login answer is held when a window fetches it, when the login is sent again
// after a reconnect and what the account list reports. An option account's stock part becomes a
// companion stock server over the option server's link.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrReqDataApi.h"
#include "LogSink.h"
#include "TradeQueries.h"

namespace {

const int kLoginFun = 110100;
const int kChangeFun = 110104;
const int kLoginRow = 244;
const int kHolderRow = 119;
const int kItemSize = 4;
const int kLoginBody = 152;
const int kChangeBody = 317;

const int kRowSizes[3] = {kLoginRow, kHolderRow, kItemSize};

bool InLibraryAutoList(int kind, int funNo) {
  const int k = KR_KindIndex(kind);
  if (k < 0) return false;
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csAuto);
  return std::find(s.autoFuns[k].begin(), s.autoFuns[k].end(), funNo) != s.autoFuns[k].end();
}

// The bytes of the first row group a request carries, bounded by what its head says.
size_t RequestBytes(const char* head) {
  const int n = KR_ReadInt32At(head, 17);
  const int size = KR_ReadInt32At(head, 37);
  if (n <= 0 || size <= 0) return 0;
  return static_cast<size_t>(n) * static_cast<size_t>(size);
}

// Copies as much of a request body as it has into a fixed save, the rest zero.
void SaveBody(char* dst, size_t dstSize, const char* body, size_t have) {
  SecureZeroMemory(dst, dstSize);
  if (body && have) std::memcpy(dst, body, std::min(dstSize, have));
}

char* CopyRows(const char* rows, int count, int size) {
  if (!rows || count <= 0) return nullptr;
  char* p = new char[static_cast<size_t>(count) * size];
  std::memcpy(p, rows, static_cast<size_t>(count) * size);
  return p;
}

// The login rows kept for the stock part: those flagged at 216 (bit value 2).
std::vector<char> StockLoginRows(const char* rows, int count) {
  std::vector<char> v;
  for (int i = 0; rows && i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * kLoginRow;
    if (static_cast<unsigned char>(r[216]) & 2) v.insert(v.end(), r, r + kLoginRow);
  }
  return v;
}

// The shareholder rows of the stock markets (1 and 2 at 40).
std::vector<char> StockHolderRows(const char* rows, int count) {
  std::vector<char> v;
  for (int i = 0; rows && i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * kHolderRow;
    const int market = KR_ReadInt32At(r, 40);
    if (market == 1 || market == 2) v.insert(v.end(), r, r + kHolderRow);
  }
  return v;
}

// The saved login of a server, handed to the link thread and zeroed when done.
struct SavedLogin {
  __KR_ReqHead_Normal head;
  char body[kLoginBody];
  SavedLogin() = default;
  SavedLogin(const SavedLogin& o) {
    std::memcpy(&head, &o.head, sizeof head);
    std::memcpy(body, o.body, sizeof body);
  }
  ~SavedLogin() {
    SecureZeroMemory(body, sizeof body);
    SecureZeroMemory(&head, sizeof head);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the kinds share
// ---------------------------------------------------------------------------------------------
CTradeServeAccount::CTradeServeAccount(int id, IKR_TradeLink* link) : CKR_ZIVeravServe(id, link), m_nLoggedIn(0) {
  std::memset(&m_loginHead, 0, sizeof m_loginHead);
  m_loginHead.nHeadSize = sizeof m_loginHead;
  std::memset(m_loginBody, 0, sizeof m_loginBody);
}

CTradeServeAccount::~CTradeServeAccount() {
  // The saved login holds the password, the saved change request a new text: neither outlives us.
  SecureZeroMemory(m_loginBody, sizeof m_loginBody);
  SecureZeroMemory(&m_loginHead, sizeof m_loginHead);
  SecureZeroMemory(m_savedChange, sizeof m_savedChange);
}

int CTradeServeAccount::OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int storeOnly) {
  if ((!list || count <= 0) && !storeOnly) return -1;
  for (int funNo : QueryFuns())
    if (CKR_TradeMaintian* q = KR_NewTradeQuery(funNo)) AddQuery(q);
  std::vector<int> own = OwnAutoList();
  if (!own.empty()) CKR_ZIVeravServe::SetAutoMaintain(own.data(), static_cast<int>(own.size()));
  if (!list || count <= 0) {
    m_nKind = kind;
    return 0;
  }
  return CKR_ZIVeravServe::OnConnectServer(kind, list, count, storeOnly);
}

int CTradeServeAccount::FilterRequest(char* head, char* body) {
  if (!head || KR_ReadInt32At(head, 4) != KR_SERVICE_TRADE) return 1;
  const int funNo = KR_ReadInt32At(head, 8);
  const size_t have = body ? RequestBytes(head) : 0;
  if (funNo == kLoginFun) {
    CKRCriticalLock lock(m_csServer);
    SecureZeroMemory(&m_loginHead, sizeof m_loginHead);
    std::memcpy(&m_loginHead, head, sizeof m_loginHead);
    SaveBody(m_loginBody, sizeof m_loginBody, body, have);
  }
  if (funNo == kChangeFun && m_nKind != KRZIVERAV_CREDIT) {
    CKRCriticalLock lock(m_csServer);
    SaveBody(m_savedChange, sizeof m_savedChange, body, have);
  }
  const bool named = InLibraryAutoList(m_nKind, funNo);
  if (!named && !InOwnAutoList(funNo)) return 1;
  CKRCriticalLock lock(m_csServer);
  auto it = m_queries.find(funNo);
  if (it == m_queries.end()) return 1;
  const HWND wnd = static_cast<HWND>(LongToHandle(KR_ReadInt32At(head, 73)));
  if (named) {
    it->second->AddWindow(wnd);
    return 0;
  }
  // A query the server keeps of its own, which no login named (an option account's stock part keeps its five):
  // the request goes out and is answered as before, and the window is told of every later change too, instead
  // of seeing its one answer go stale until it asks again.
  if (wnd) it->second->ListenWindow(wnd);
  return 1;
}

void CTradeServeAccount::BindQueries() {
  CKRCriticalLock lock(m_csServer);
  if (!m_pLoginInfo || m_pLoginInfo->nLoginCount <= 0) return;
  for (auto& q : m_queries) q.second->Bind(m_pLoginInfo, nullptr, m_pLink);
}

int CTradeServeAccount::FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index) {
  CKRZIVeravServerAccountInfo& r = out[index];
  r.nKind = m_nKind;
  CKRCriticalLock lock(m_csServer);
  const KR_struTradeLoginInfo* info = m_nKind == KRZIVERAV_OPTION ? m_pOptionLoginInfo : m_pLoginInfo;
  if (!info) return 0;
  if ((r.pLoginRows = CopyRows(info->pLoginRows, info->nLoginCount, kLoginRow))) r.nLoginCount = info->nLoginCount;
  if ((r.pHolderRows = CopyRows(info->pHolderRows, info->nHolderCount, kHolderRow))) r.nHolderCount = info->nHolderCount;
  if (char* items = CopyRows(info->pItems, info->nItemCount, kItemSize)) {
    r.pItems = reinterpret_cast<int*>(items);
    r.nItemCount = info->nItemCount;
  }
  return 0;
}

void CTradeServeAccount::TakeLoginInfo(KR_struTradeLoginInfo* info) {
  CKRCriticalLock lock(m_csServer);
  KR_FreeTradeLoginInfo(m_pLoginInfo);
  m_pLoginInfo = info;
}

void CTradeServeAccount::KeepGroup(KR_struTradeLoginInfo*& info, int group, const char* rows, int count) {
  if (group < 0 || group > 2) return;
  if (!info) info = new KR_struTradeLoginInfo();  // zero-filled
  char** p = group == 0 ? &info->pLoginRows : group == 1 ? &info->pHolderRows : &info->pItems;
  int* n = group == 0 ? &info->nLoginCount : group == 1 ? &info->nHolderCount : &info->nItemCount;
  delete[] *p;
  *p = CopyRows(rows, count, kRowSizes[group]);
  *n = *p ? count : 0;
}

void CTradeServeAccount::LoggedInNow() {
  BindQueries();
  StartWorker();
  m_nLoggedIn = 1;
}

void CTradeServeAccount::KeepLogin(int group, const char* buf, int count) {
  {
    CKRCriticalLock lock(m_csServer);
    KeepGroup(m_pLoginInfo, group, buf, count);
  }
  if (group == 0 && count > 0) LoggedInNow();
}

void CTradeServeAccount::ApplyChangeText(KR_struTradeLoginInfo* info) {
  if (!info || !info->pLoginRows) return;
  const char* account = m_savedChange + 24;
  const size_t len = strnlen(account, 16);
  for (int i = 0; i < info->nLoginCount; ++i) {
    char* row = info->pLoginRows + static_cast<size_t>(i) * kLoginRow;
    if (strnlen(row + 24, 16) != len || std::memcmp(row + 24, account, len) != 0) continue;
    // The text field of the row is 32 bytes: the new text is cut to fit, terminated.
    const size_t n = std::min<size_t>(strnlen(m_savedChange + 220, sizeof m_savedChange - 220), 31);
    std::memset(row + 40, 0, 32);
    std::memcpy(row + 40, m_savedChange + 220, n);
    return;
  }
}

void CTradeServeAccount::ReloginIf(const void* transport, int newState, bool oldStateOk) {
  if (m_nId >= 20000 || m_nSharedLink || !m_pLink || transport != m_pLink->Identity()) return;
  if (newState != KR_LINKSTATE_READY || !oldStateOk || !m_nLoggedIn) return;
  auto saved = std::make_shared<SavedLogin>();
  {
    CKRCriticalLock lock(m_csServer);
    std::memcpy(&saved->head, &m_loginHead, sizeof m_loginHead);
    std::memcpy(saved->body, m_loginBody, sizeof m_loginBody);
  }
  // Sent from the link thread: this runs inside the transport's status callback under the registry lock.
  const int id = m_nId;
  std::weak_ptr<CKR_ZIVeravServe> self = weak_from_this();
  KR_PostLinkJob([self, id, saved] {
    KR_ServeRef s = self.lock();
    if (!s || KR_FindServer(id) != s) return;
    SavedLogin copy(*saved);
    if (SendTradeRequest(s.get(), reinterpret_cast<char*>(&copy.head), copy.body) <= 0)
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "交易服务器%d重连后重新登录未能发出", id);
  });
}

// ---------------------------------------------------------------------------------------------
// Stock
// ---------------------------------------------------------------------------------------------
CTradeServeStock::CTradeServeStock(int id, IKR_TradeLink* link) : CTradeServeAccount(id, link) {
  m_nKind = KRZIVERAV_STOCK;
}

std::vector<int> CTradeServeStock::QueryFuns() { return {110306, 110304, 110302, 110303, 110301}; }
std::vector<int> CTradeServeStock::OwnAutoList() { return {110306, 110304, 110302, 110303, 110301}; }

int CTradeServeStock::OnLinkStatus(const void* transport, int newState, int oldState) {
  // A companion leaves the failover of the link it shares to the link's owner. A server that moved on
  // by itself says so, or the transport would reconnect the old site beside it.
  const int r = m_nSharedLink ? 0 : CKR_ZIVeravServe::OnLinkStatus(transport, newState, oldState);
  ReloginIf(transport, newState, oldState == KR_LINKSTATE_FAILED || oldState == KR_LINKSTATE_CONNECTED);
  return r;
}

int CTradeServeStock::GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) {
  __KR_AnsHead_Normal answered;
  const int r = FetchAns(head, group, buf, count, bufLen, answered);
  if (!head || r != 0) return r;
  const int funNo = answered.nFunNo;
  if (funNo == kLoginFun) {
    KeepLogin(group, buf, count);
  } else if (funNo == kChangeFun && answered.nResult == 0) {
    CKRCriticalLock lock(m_csServer);
    ApplyChangeText(m_pLoginInfo);
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Credit
// ---------------------------------------------------------------------------------------------
CTradeServeCredit::CTradeServeCredit(int id, IKR_TradeLink* link) : CTradeServeAccount(id, link) {
  m_nKind = KRZIVERAV_CREDIT;
}

std::vector<int> CTradeServeCredit::QueryFuns() {
  return {110306, 110304, 110302, 110303, 110301, 120301, 120302};
}

int CTradeServeCredit::OnLinkStatus(const void* transport, int newState, int oldState) {
  ReloginIf(transport, newState, oldState == KR_LINKSTATE_FAILED);
  return 0;
}

int CTradeServeCredit::GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) {
  __KR_AnsHead_Normal answered;
  const int r = FetchAns(head, group, buf, count, bufLen, answered);
  if (head && r == 0 && answered.nFunNo == kLoginFun) KeepLogin(group, buf, count);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Option
// ---------------------------------------------------------------------------------------------
CTradeServeOption::CTradeServeOption(int id, IKR_TradeLink* link) : CTradeServeAccount(id, link), m_nCompanion(0) {
  m_nKind = KRZIVERAV_OPTION;
}

std::vector<int> CTradeServeOption::QueryFuns() {
  std::vector<int> v = {140306, 140304, 140302, 140303, 140301};
  if (KR_GetSelfCalcSwitch(KRZIVERAV_OPTION)) v.push_back(140505);
  v.push_back(140122);
  return v;
}

int CTradeServeOption::SetAutoMaintain(int* funNos, int count) {
  CKR_ZIVeravServe::SetAutoMaintain(funNos, count);
  CKRCriticalLock lock(m_csList);
  m_autoList.push_back(140505);
  return 0;
}

void CTradeServeOption::BindQueries() {
  CKRCriticalLock lock(m_csServer);
  if (!m_pOptionLoginInfo || m_pOptionLoginInfo->nLoginCount <= 0) return;
  for (auto& q : m_queries) q.second->Bind(nullptr, m_pOptionLoginInfo, m_pLink);
}

int CTradeServeOption::OnLinkStatus(const void* transport, int newState, int oldState) {
  const int r = CKR_ZIVeravServe::OnLinkStatus(transport, newState, oldState);
  ReloginIf(transport, newState, oldState == KR_LINKSTATE_FAILED);
  return r;
}

int CTradeServeOption::GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) {
  __KR_AnsHead_Normal answered;
  const int r = FetchAns(head, group, buf, count, bufLen, answered);
  if (!head || r != 0) return r;
  const int funNo = answered.nFunNo;
  if (funNo == kLoginFun) {
    bool bind = false;
    {
      CKRCriticalLock lock(m_csServer);
      KeepGroup(m_pOptionLoginInfo, group, buf, count);
      if (!m_pLoginInfo) m_pLoginInfo = new KR_struTradeLoginInfo();
      if (group == 0) {
        std::vector<char> rows = StockLoginRows(buf, count);
        KeepGroup(m_pLoginInfo, 0, rows.data(), static_cast<int>(rows.size() / kLoginRow));
        bind = count > 0;
      } else if (group == 1) {
        std::vector<char> rows = StockHolderRows(buf, count);
        KeepGroup(m_pLoginInfo, 1, rows.data(), static_cast<int>(rows.size() / kHolderRow));
      }
    }
    if (bind) LoggedInNow();
    MakeCompanion();
  }
  if ((funNo == kLoginFun || funNo == kChangeFun) && answered.nResult == 0 && buf && count > 0 && buf[0] == 2 &&
      KR_ReadInt32At(buf, 1) == 0) {
    CKRCriticalLock lock(m_csServer);
    ApplyChangeText(m_pOptionLoginInfo);
    ApplyChangeText(m_pLoginInfo);
  }
  return r;
}

void CTradeServeOption::MakeCompanion() {
  KR_struTradeLoginInfo* stock = nullptr;
  {
    CKRCriticalLock lock(m_csServer);
    if (!m_pLoginInfo || m_pLoginInfo->nLoginCount <= 0 || m_pLoginInfo->nHolderCount <= 0) return;
  }
  KR_AccountState& s = KR_Account();
  // A later login answer updates the companion made before instead of making another.
  KR_ServeRef companion = m_nCompanion ? KR_FindServer(m_nCompanion) : nullptr;
  const bool fresh = !companion;
  if (fresh) {
    CKRCriticalLock lock(s.csRegistry);
    // A login answer handled while this server is being ended makes no stock part: it would outlive the
    // server on its dead link, and the account's next login would find it instead of making its own.
    if (!s.servers.count(m_nId)) return;
    for (int id : s.kindServers[0])
      if (s.servers.count(id)) return;  // a stock server is there: the stock part is not made a server
    const int id = ++s.counter;
    companion = std::make_shared<CTradeServeStock>(id, m_pLink);
    companion->UseSharedLink(ShareLink(), CurrentEntry());
    s.servers.emplace(id, companion);
    s.kindServers[0].push_back(id);
    m_nCompanion = id;
  }
  {
    CKRCriticalLock lock(m_csServer);
    stock = m_pLoginInfo;  // handed over
    m_pLoginInfo = nullptr;
  }
  CTradeServeStock* c = static_cast<CTradeServeStock*>(companion.get());
  if (fresh) {
    std::vector<CKRZIVeravServerInfo> list = ConfiguredList();
    c->OnConnectServer(KRZIVERAV_STOCK, list.empty() ? nullptr : list.data(), static_cast<int>(list.size()), 1);
  }
  c->TakeLoginInfo(stock);
  c->BindQueries();
  int funs[] = {110306, 110304, 110302, 110303, 110301};
  c->SetAutoMaintain(funs, 5);
  c->StartWorker();
  KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "期权交易服务器%d的股票部分由服务器%d维护", m_nId, c->Id());
}
