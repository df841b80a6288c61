// The test peer's servers.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "CipherBox.h"
#include "FeedCodec.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "PeerInternal.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "TradeRecService.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

struct KR_PeerCore {
  KR_PeerConfig cfg{};
  CKR_SrvReqDataProcessIOCP servers[3];  // market, trade, balance
  int ports[3] = {0, 0, 0};
  bool running = false;
  std::atomic<long> requests{0};
  std::atomic<long> inflight{0};
  std::mutex mx;                 // guards clients
  std::condition_variable clientsChanged;
  std::set<__int64> clients;
  CipherBox cipher;
};

namespace {

std::atomic<KR_PeerCore*> g_peer{nullptr};

// Keeps the peer's state in use while a routine runs, so that Stop can wait for running routines.
struct InFlight {
  KR_PeerCore* core;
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
    if (core) --core->inflight;
  }
};

void CopyText(char* dst, size_t size, const char* src) {
  std::snprintf(dst, size, "%s", src);
}

// Encrypts (when asked) and sends one answer on the connection it belongs to.
void SendAnswer(KR_PeerCore& c, __int64 connId, std::vector<char>& body, int rawLen, int encrypted, int compressed,
                int service, __int64 packId) {
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  int len = static_cast<int>(body.size());
  if (encrypted) {
    len = (len + 7) & ~7;
    body.resize(len, 0);
    char key[33];
    KR_CLTREQDATA_BuildKeyText(service, date, key);
    c.cipher.D3desEncrypt(key, KR_DES_MODE_3DES, body.data(), body.data(), len, KR_DES_BLOCK);
  }
  for (auto& s : c.servers)
    if (s.OnSendData_To(connId, body.data(), len, rawLen, encrypted, compressed, service, packId, date) != 0) return;
}

// ---------------------------------------------------------------------------------------------
// Market-data center
// ---------------------------------------------------------------------------------------------
void SendMarketAnswer(KR_PeerCore& c, __int64 connId, __int64 packId, KR_struMarketAnsFrameHead& head,
                      const char* rows) {
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  head.nHeadSize = 205;
  head.nServiceType = KR_SERVICE_MARKET;
  head.iPackId = packId;
  head.nDate = date;
  head.nTime = time;
  if (head.cFlag == 0) head.cFlag = '0';
  int64_t rowBytes = 0;
  for (int g = 0; g < 3; ++g) rowBytes += static_cast<int64_t>(head.nItemCount[g]) * head.nItemSize[g];
  const int rawLen = static_cast<int>(205 + rowBytes);
  const char* sets[3] = {rows, nullptr, nullptr};
  for (int g = 1; g < 3; ++g)
    sets[g] = sets[g - 1] ? sets[g - 1] + static_cast<int64_t>(head.nItemCount[g - 1]) * head.nItemSize[g - 1] : nullptr;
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
  delete[] out;
  SendAnswer(c, connId, body, rawLen, 1, compressed, KR_SERVICE_MARKET, packId);
}

void MarketError(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo, int code, const char* text) {
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = funNo;
  head.nResult = code;
  head.nItemGroups = 1;
  CopyText(head.szErrorText, sizeof head.szErrorText, text);
  SendMarketAnswer(c, connId, packId, head, nullptr);
}

void ServeMarket(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  if (len < static_cast<int>(sizeof(KR_struMarketFrameHead))) return;
  if (KR_PeerMarketControl(connId, packId, frame, len)) return;
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = req.nFunNo;
  head.nItemGroups = 1;
  switch (req.nFunNo) {
    case 10:  // heartbeat: the head alone
      SendMarketAnswer(c, connId, packId, head, nullptr);
      return;
    case 100: {  // login
      KRMD_struLoginAns row;
      std::memset(&row, 0, sizeof row);
      CopyText(row.szText, sizeof row.szText, "行情登录成功");
      KRComBaseTool_GetDateMillTime(&row.nDate, nullptr);
      row.nMarketCount = 3;
      row.arrnMarketNo[0] = 1;
      row.arrnMarketNo[1] = 2;
      row.arrnMarketNo[2] = 3;
      head.nItemCount[0] = 1;
      head.nItemSize[0] = sizeof row;
      SendMarketAnswer(c, connId, packId, head, reinterpret_cast<const char*>(&row));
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

// ---------------------------------------------------------------------------------------------
// Trade server and balancer
// ---------------------------------------------------------------------------------------------
// One trade answer: up to three sets.
struct TradeAnswer {
  int funNo = 0;
  int result = 0;
  char text[96] = {};
  int setCount = 0;
  int counts[3] = {0, 0, 0};
  int sizes[3] = {0, 0, 0};
  std::vector<char> rows[3];
};

void SendTradeAnswer(KR_PeerCore& c, __int64 connId, int service, __int64 packId, TradeAnswer& a) {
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

void TradeError(TradeAnswer& a, int funNo, int code, const char* text) {
  a = TradeAnswer();
  a.funNo = funNo;
  a.result = code;
  a.setCount = 0;
  CopyText(a.text, sizeof a.text, text);
}

template <class T>
void AddRow(TradeAnswer& a, int set, const T& row) {
  a.sizes[set] = sizeof(T);
  ++a.counts[set];
  const char* p = reinterpret_cast<const char*>(&row);
  a.rows[set].insert(a.rows[set].end(), p, p + sizeof(T));
  if (a.setCount < set + 1) a.setCount = set + 1;
}

// Login of one account row: the account block, two shareholder accounts and a third set of one bare row.
void Login(KR_PeerCore& c, const char* rec, int recSize, TradeAnswer& a) {
  a = TradeAnswer();
  a.funNo = 110100;
  if (recSize < static_cast<int>(offsetof(CKRStockReqFun0100, szExtText1))) {
    TradeError(a, 110100, KR_PEER_ERR_LOGIN, "登录请求不完整");
    return;
  }
  CKRStockReqFun0100 req;
  std::memset(&req, 0, sizeof req);
  std::memcpy(&req, rec, std::min<int>(recSize, sizeof req));
  req.szAccount[sizeof req.szAccount - 1] = 0;
  req.szPassword[sizeof req.szPassword - 1] = 0;
  const bool ok = req.szAccount[0] && std::strcmp(req.szPassword, c.cfg.password) == 0;
  SecureZeroMemory(&req.szPassword, sizeof req.szPassword);
  if (!ok) {
    TradeError(a, 110100, KR_PEER_ERR_LOGIN, "账号或密码错误");
    return;
  }
  CopyText(a.text, sizeof a.text, "登录成功");
  CKRStockAnsFun0100 acc;
  std::memset(&acc, 0, sizeof acc);
  CopyText(acc.Common, 8, req.szBranch);
  CopyText(acc.Common + 8, 16, req.szAccount);
  CopyText(acc.Common + 24, 16, req.szAccount);
  CopyText(acc.szAnsText, sizeof acc.szAnsText, "欢迎");
  AddRow(a, 0, acc);
  for (int market = 1; market <= 2; ++market) {
    CKRStockAnsFun0300 holder;
    std::memset(&holder, 0, sizeof holder);
    CopyText(holder.szAccText2, sizeof holder.szAccText2, req.szAccount);
    CopyText(holder.szAccText3, sizeof holder.szAccText3, req.szAccount);
    holder.nMarket = market;
    std::snprintf(holder.szHolderAccount, sizeof holder.szHolderAccount, "%c%09d", market == 1 ? 'A' : '0', market);
    holder.cFlag1 = '1';
    AddRow(a, 1, holder);
  }
  struct Bare {
    char bytes[16];
  } bare{};
  AddRow(a, 2, bare);
}

void Serve(KR_PeerCore& c, __int64 connId, int service, __int64 packId, int funNo, int count, int size,
           const char* recs) {
  TradeAnswer a;
  // A request of several rows is answered row by row, one packet each.
  const int rows = std::max(count, 1);
  for (int i = 0; i < rows; ++i) {
    const char* rec = count > 0 && size > 0 ? recs + static_cast<int64_t>(i) * size : nullptr;
    if (funNo == 110100 && service != KR_SERVICE_BALANCE) {
      Login(c, rec, rec ? size : 0, a);
    } else if (funNo == 999997 && service != KR_SERVICE_MANAGE) {
      a = TradeAnswer();
      a.funNo = funNo;
      CKRServiceAnsFun9997 v;
      std::memset(&v, 0, sizeof v);
      v.nNewestVersion = c.cfg.newestVersion;
      CopyText(v.szText, sizeof v.szText, "当前版本");
      AddRow(a, 0, v);
    } else if (funNo == 999999 && service == KR_SERVICE_BALANCE) {
      a = TradeAnswer();
      a.funNo = funNo;
      const struct {
        int cls, kind, port;
      } list[] = {{1, 10004, c.ports[1]}, {2, 20003, c.ports[0]}};
      for (const auto& s : list) {
        CKRServiceAnsFun9999 e;
        std::memset(&e, 0, sizeof e);
        e.nServerClass = s.cls;
        e.nServerKind = s.kind;
        e.cCode = '1';
        CopyText(e.szAddress, sizeof e.szAddress, c.cfg.address);
        e.nPort = s.port;
        AddRow(a, 0, e);
      }
    } else {
      char text[96];
      std::snprintf(text, sizeof text, "暂不支持功能号%d", funNo);
      TradeError(a, funNo, KR_PEER_ERR_UNSERVED, text);
    }
    SendTradeAnswer(c, connId, service, packId, a);
  }
}

void ServeTrade(KR_PeerCore& c, __int64 connId, int service, __int64 packId, const char* frame, int len) {
  if (len < static_cast<int>(sizeof(KR_struTradeFrameHead))) return;
  KR_struTradeFrameHead h;
  std::memcpy(&h, frame, sizeof h);
  if (h.nHeadSize < static_cast<int>(sizeof h) || h.nRecCount < 0 || h.nRecSize < 0) return;
  const int64_t bytes = static_cast<int64_t>(h.nRecCount) * h.nRecSize;
  if (h.nHeadSize + bytes > len) return;
  Serve(c, connId, service, packId, h.nFunNo, h.nRecCount, h.nRecSize, frame + h.nHeadSize);
}

void ServeManage(KR_PeerCore& c, __int64 connId, __int64 packId, const char* data, int len) {
  if (len < static_cast<int>(sizeof(__KR_ReqHead_Normal))) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, data, sizeof h);
  if (h.nItemCount[0] < 0 || h.nItemSize[0] < 0) return;
  const int64_t bytes = static_cast<int64_t>(h.nItemCount[0]) * h.nItemSize[0];
  if (static_cast<int64_t>(sizeof h) + bytes > len) return;
  Serve(c, connId, KR_SERVICE_MANAGE, packId, h.nFunNo, h.nItemCount[0], h.nItemSize[0], data + sizeof h);
}

int OnPacket(__int64 connId, char* data, int len, int service, __int64 packId, int compressed, int encrypted,
             int keyDate, int rawSize) {
  InFlight guard;
  if (!guard.core || !data || len <= 0) return -1;
  KR_PeerCore& c = *guard.core;
  if (encrypted) {
    char key[33];
    KR_CLTREQDATA_BuildKeyText(service, keyDate, key);
    int r = c.cipher.D3desDecrypt(key, KR_DES_MODE_3DES, data, data, len, KR_DES_BLOCK);
    if (r != 0) return r;
  }
  std::unique_ptr<char[]> decoded;
  const char* frame = data;
  int frameLen = len;
  if (!compressed && rawSize > 0 && rawSize < len && service != KR_SERVICE_MANAGE) frameLen = rawSize;
  if (compressed) {
    char* out = nullptr;
    int outLen = 0;
    int r = service == KR_SERVICE_MARKET ? KRMDCenter_ReqData_Decompress(&out, &outLen, data, len)
                                         : KRTrade_ReqData_Decompress(&out, &outLen, data, len);
    decoded.reset(out);
    if (r != 0 || !out) return r ? r : -1;
    frame = out;
    frameLen = outLen;
  }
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
  guard.core->clientsChanged.notify_all();
  return 0;
}

}  // namespace

void KR_PeerSendMarket(__int64 connId, __int64 packId, KR_struMarketAnsFrameHead& head, const char* rows) {
  InFlight guard;
  if (guard.core) SendMarketAnswer(*guard.core, connId, packId, head, rows);
}

std::vector<__int64> KR_PeerClients() {
  InFlight guard;
  std::vector<__int64> ids;
  if (!guard.core) return ids;
  std::lock_guard<std::mutex> lock(guard.core->mx);
  ids.assign(guard.core->clients.begin(), guard.core->clients.end());
  return ids;
}

void KR_PeerDefaultConfig(KR_PeerConfig* cfg) {
  std::memset(cfg, 0, sizeof *cfg);
  CopyText(cfg->address, sizeof cfg->address, "127.0.0.1");
  CopyText(cfg->password, sizeof cfg->password, "123456");
  cfg->newestVersion = 1;
}

int KR_PeerLoadConfig(const char* iniPath, KR_PeerConfig* cfg) {
  if (!iniPath || GetFileAttributesA(iniPath) == INVALID_FILE_ATTRIBUTES) return -2;
  GetPrivateProfileStringA("Peer", "Address", cfg->address, cfg->address, sizeof cfg->address, iniPath);
  cfg->marketPort = GetPrivateProfileIntA("Peer", "MarketPort", cfg->marketPort, iniPath);
  cfg->tradePort = GetPrivateProfileIntA("Peer", "TradePort", cfg->tradePort, iniPath);
  cfg->balancePort = GetPrivateProfileIntA("Peer", "BalancePort", cfg->balancePort, iniPath);
  GetPrivateProfileStringA("Peer", "Password", cfg->password, cfg->password, sizeof cfg->password, iniPath);
  cfg->newestVersion = GetPrivateProfileIntA("Peer", "NewestVersion", cfg->newestVersion, iniPath);
  return 0;
}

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

int CKR_TestPeer::Start(const KR_PeerConfig& cfg) {
  if (m_core->running) return 0;
  KR_PeerCore* expected = nullptr;
  if (!g_peer.compare_exchange_strong(expected, m_core)) return -3;
  m_core->cfg = cfg;
  const int wanted[3] = {cfg.marketPort, cfg.tradePort, cfg.balancePort};
  for (int i = 0; i < 3; ++i) {
    CString text;
    int port = m_core->servers[i].StartServer(text, cfg.address, wanted[i]);
    if (port <= 0) {
      for (int k = 0; k < i; ++k) m_core->servers[k].StopServer();
      g_peer.store(nullptr);
      return port < 0 ? port : -1;
    }
    m_core->ports[i] = port;
  }
  m_core->running = true;
  return 0;
}

void CKR_TestPeer::Stop() {
  if (!m_core->running) return;
  g_peer.store(nullptr);
  for (auto& s : m_core->servers) s.StopServer();
  // Routines that were running when the peer stopped finish before it can be freed or started again.
  for (int i = 0; i < 500 && m_core->inflight.load() > 0; ++i) Sleep(10);
  {
    std::lock_guard<std::mutex> lock(m_core->mx);
    m_core->clients.clear();
  }
  m_core->running = false;
}

bool CKR_TestPeer::IsRunning() const { return m_core->running; }

int CKR_TestPeer::Port(int server) const {
  return server >= KR_PEER_MARKET && server <= KR_PEER_BALANCE ? m_core->ports[server - 1] : 0;
}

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

int CKR_TestPeer::PushMarketNotice(int funNo, int value) {
  std::vector<__int64> ids;
  {
    std::lock_guard<std::mutex> lock(m_core->mx);
    ids.assign(m_core->clients.begin(), m_core->clients.end());
  }
  int reached = 0;
  for (__int64 id : ids) {
    KR_struMarketAnsFrameHead head;
    std::memset(&head, 0, sizeof head);
    head.nFunNo = funNo;
    head.nItemGroups = 1;
    head.nItemCount[0] = 1;
    head.nItemSize[0] = sizeof value;
    int date = 0, time = 0;
    KRComBaseTool_GetDateMillTime(&date, &time);
    head.nHeadSize = 205;
    head.nServiceType = KR_SERVICE_MARKET;
    head.nDate = date;
    head.nTime = time;
    head.cFlag = '0';
    std::vector<char> body(205 + sizeof value);
    std::memcpy(body.data(), &head, 205);
    std::memcpy(body.data() + 205, &value, sizeof value);
    const int rawLen = static_cast<int>(body.size());
    const int len = (rawLen + 7) & ~7;
    body.resize(len, 0);
    char key[33];
    KR_CLTREQDATA_BuildKeyText(KR_SERVICE_MARKET, date, key);
    m_core->cipher.D3desEncrypt(key, KR_DES_MODE_3DES, body.data(), body.data(), len, KR_DES_BLOCK);
    if (m_core->servers[0].OnSendData_To(id, body.data(), len, rawLen, 1, 0, KR_SERVICE_MARKET, 0, date) > 0)
      ++reached;
  }
  return reached;
}

bool CKR_TestPeer::WaitClients(int n, int ms) {
  std::unique_lock<std::mutex> lock(m_core->mx);
  return m_core->clientsChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                         [&] { return static_cast<int>(m_core->clients.size()) >= n; });
}

long CKR_TestPeer::RequestCount() const { return m_core->requests.load(); }
