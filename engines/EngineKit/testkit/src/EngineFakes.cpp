// In-process fakes of the engine kit's outside calls (see KrEngineFakes.h).
#include "KrEngineFakes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "KrHeads.h"
#include "KrPostedHeads.h"

namespace {

// A request as it was passed: the head and the rows of its first group.
CKR_EngineFakes::Request RecordOf(int server, const char* head, const char* body) {
  // The head arrives as raw bytes, so it is copied into the struct before its fields are read,
  // which asks nothing of the caller's alignment.
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  CKR_EngineFakes::Request r;
  r.server = server;
  r.head.assign(head, head + sizeof h);
  // Widened before multiplying so that a large count times size cannot overflow an int. A head
  // with 3 items of 76 bytes gives a body of 228 bytes.
  const long long bytes = static_cast<long long>(h.nItemCount[0]) * h.nItemSize[0];
  // A null body, or a product that is zero, negative or at least 67108864 bytes, leaves the
  // recorded body empty; the request itself is still recorded with its head.
  if (body && bytes > 0 && bytes < (1 << 26)) r.body.assign(body, body + bytes);
  return r;
}

}  // namespace

// The caller must already hold mx_. The mutex is not recursive, so taking it here would deadlock
// the entries that call this under their own lock.
bool CKR_EngineFakes::KnownMarket(int handle) const {
  for (const auto& s : marketServers_)
    if (s.nHandle == handle) return true;
  return false;
}

bool CKR_EngineFakes::KnownTrade(int id) const {
  for (const auto& s : tradeServers_)
    if (s.id == id) return true;
  return false;
}

CKR_EngineFakes::CKR_EngineFakes() : sendEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// The instance is never deleted, so no destructor runs at exit and a thread that still calls an
// entry then finds the mutex and the stored rows intact.
CKR_EngineFakes& CKR_EngineFakes::Get() {
  static CKR_EngineFakes* fakes = new CKR_EngineFakes();  // kept for the life of the process
  return *fakes;
}

// State is cleared before the table is bound, so calls through the new table start from empty
// stores. The entries are static functions that fit the table's plain function pointers and reach
// the shared instance through Get(). The ETF entry is left null, as there is no fake for it.
void CKR_EngineFakes::Install() {
  Reset();
  KR_EngineCalls c;
  c.RADorivuGetServerAccoutInfo = MarketServers;
  c.RADorivuGetServerState = MarketState;
  c.RADorivuSendReqData = MarketSend;
  c.RADorivuGetAnsData = MarketAnswer;
  c.RADorivuGetMaintianData = MarketRows;
  c.RADorivuETFInfo = nullptr;
  c.ZIVeravGetServerAccoutInfo = TradeServers;
  c.ZIVeravGetServerState = TradeState;
  c.ZIVeravSendReqData = TradeSend;
  c.ZIVeravGetAnsData = TradeAnswer;
  c.ZIVeravGetMaintianData = TradeRows;
  c.GetDefaultParam = DefaultParam;
  c.GetWindContTrade = WindContTrade;
  c.SendRequest = PipeSendFn;
  c.GetAns = PipeAnswerFn;
  c.JudgeRiskControl = Risk;
  KR_BindEngineKit(c);
}

// Puts every script back to its start: key selections return to the default of 16 bytes at offset
// 0, pack ids restart at 1, and the risk check answers 1 with an empty text. Pack ids from before
// a reset are therefore handed out again and must not be kept across it.
void CKR_EngineFakes::Reset() {
  std::lock_guard<std::mutex> g(mx_);
  std::fill(std::begin(calls_), std::end(calls_), 0);
  std::fill(std::begin(failResult_), std::end(failResult_), 0);
  std::fill(std::begin(failTimes_), std::end(failTimes_), 0);
  marketServers_.clear();
  marketRows_.clear();
  marketKeys_.clear();
  marketAnswers_.clear();
  marketRequests_.clear();
  tradeServers_.clear();
  tradeRows_.clear();
  tradeRequests_.clear();
  defaultParams_ = Rows();
  windCont_ = Rows();
  windContSet_ = false;
  pipeSends_.clear();
  pipeAnswers_.clear();
  droppedLinks_.clear();
  nextPackId_ = 1;
  riskResult_ = 1;
  riskText_.clear();
  riskCalls_.clear();
  ResetEvent(sendEvent_);
}

// Each entry calls this first, with mx_ held, so a call that is made to fail is counted as well.
// FailNext(call, -1, 2) makes two calls return -1 while the counter goes 2, 1, 0; the third call
// runs normally. failResult is written only when the result is true.
bool CKR_EngineFakes::Enter(KR_FakeCall call, int& failResult) {
  ++calls_[call];
  if (failTimes_[call] > 0) {
    --failTimes_[call];
    failResult = failResult_[call];
    return true;
  }
  return false;
}

// ---- setting up ---------------------------------------------------------------------------------

void CKR_EngineFakes::AddMarketServer(int handle, int type) {
  std::lock_guard<std::mutex> g(mx_);
  marketServers_.push_back(CKRRADorivuServerAccountInfo{handle, type});
}

// Removes the server entry only. MarketState, MarketSend and MarketAnswer then return -1 for the
// handle, while MarketRows, which does not look at the server list, still serves the rows stored
// under it.
void CKR_EngineFakes::EndMarketServer(int handle) {
  std::lock_guard<std::mutex> g(mx_);
  for (auto it = marketServers_.begin(); it != marketServers_.end();)
    it = it->nHandle == handle ? marketServers_.erase(it) : it + 1;
}

void CKR_EngineFakes::SetMarketRows(int handle, int kind, const void* rows, int count, int recSize) {
  std::lock_guard<std::mutex> g(mx_);
  // Earlier rows of this handle and kind are replaced as a whole. The index holds row numbers into
  // the old bytes, so it has to be dropped with them or a keyed read would pick wrong rows.
  Rows& r = marketRows_[{handle, kind}];
  r.index.clear();
  r.indexed = false;
  r.count = count;
  r.size = recSize;
  r.bytes.assign(static_cast<const char*>(rows), static_cast<const char*>(rows) + count * recSize);
}

void CKR_EngineFakes::SetMarketKey(int kind, int recOffset, int keyOffset, int len) {
  std::lock_guard<std::mutex> g(mx_);
  marketKeys_[kind] = Key{recOffset, keyOffset, len};
  // Indexes already built for this kind were cut with the old offset and length, so they are
  // discarded for every handle; the next keyed read builds them again.
  for (auto& rows : marketRows_)
    if (rows.first.second == kind) rows.second.indexed = false, rows.second.index.clear();
}

void CKR_EngineFakes::SetMarketAnswer(int64_t packId, int group, const void* rows, int count, int recSize) {
  // An answer has five groups, 0 to 4; another number is ignored. Groups never set stay at zero
  // rows, and MarketAnswer hands them out as empty instead of reporting an unknown pack id.
  if (group < 0 || group > 4) return;
  std::lock_guard<std::mutex> g(mx_);
  Rows& r = marketAnswers_[packId].groups[group];
  r.count = count;
  r.size = recSize;
  r.bytes.assign(static_cast<const char*>(rows), static_cast<const char*>(rows) + count * recSize);
}

std::vector<CKR_EngineFakes::Request> CKR_EngineFakes::MarketRequests() const {
  std::lock_guard<std::mutex> g(mx_);
  return marketRequests_;
}

// The row blocks are kept as passed. TradeServers later derives the row counts from their byte
// sizes, so both vectors must hold whole rows.
void CKR_EngineFakes::AddTradeServer(int id, int kind, const std::vector<char>& loginRows,
                                     const std::vector<char>& holderRows) {
  std::lock_guard<std::mutex> g(mx_);
  tradeServers_.push_back(TradeServer{id, kind, loginRows, holderRows});
}

// Later pipe sends to this id are refused because the server is unknown, but sends recorded
// earlier can still be answered. A dropped-link mark on the id also stays, so a server added again
// under the same id remains dropped until RestoreTradeLink.
void CKR_EngineFakes::EndTradeServer(int id) {
  std::lock_guard<std::mutex> g(mx_);
  for (auto it = tradeServers_.begin(); it != tradeServers_.end();)
    it = it->id == id ? tradeServers_.erase(it) : it + 1;
}

// Needs no index reset, unlike the market rows: TradeRows hands these out whole and never by key.
void CKR_EngineFakes::SetTradeRows(int id, int funNo, const void* rows, int count, int recSize) {
  std::lock_guard<std::mutex> g(mx_);
  Rows& r = tradeRows_[{id, funNo}];
  r.count = count;
  r.size = recSize;
  r.bytes.assign(static_cast<const char*>(rows), static_cast<const char*>(rows) + count * recSize);
}

std::vector<CKR_EngineFakes::Request> CKR_EngineFakes::TradeRequests() const {
  std::lock_guard<std::mutex> g(mx_);
  return tradeRequests_;
}

void CKR_EngineFakes::SetDefaultParams(const void* records, int count) {
  std::lock_guard<std::mutex> g(mx_);
  defaultParams_.count = count;
  defaultParams_.size = 880;
  defaultParams_.bytes.assign(static_cast<const char*>(records), static_cast<const char*>(records) + count * 880);
}

void CKR_EngineFakes::SetWindContTrade(const void* records, int count) {
  std::lock_guard<std::mutex> g(mx_);
  windCont_.count = count;
  windCont_.size = 25;
  windCont_.bytes.assign(static_cast<const char*>(records), static_cast<const char*>(records) + count * 25);
  // Tells a store set with zero records from one never set: the first is copied out as an empty
  // result, the second makes the call return -1.
  windContSet_ = true;
}

std::vector<CKR_EngineFakes::PipeSend> CKR_EngineFakes::PipeSends() const {
  std::lock_guard<std::mutex> g(mx_);
  return pipeSends_;
}

size_t CKR_EngineFakes::PipeSendCount() const {
  std::lock_guard<std::mutex> g(mx_);
  return pipeSends_.size();
}

bool CKR_EngineFakes::WaitPipeSends(size_t n, DWORD timeoutMs) const {
  // The deadline is fixed once, so wakeups by earlier sends do not extend the wait. With a timeout
  // of 1000 ms and a send after 400 ms that is not yet the nth, the next wait lasts at most 600
  // ms. A timeout of 0 checks once and returns.
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    {
      std::lock_guard<std::mutex> g(mx_);
      if (pipeSends_.size() >= n) return true;
      // Must happen under the lock. Senders add their record and set the event under the same
      // lock, so a send that follows this check leaves the event set and the wait below returns at
      // once; a reset outside the lock could wipe out that signal.
      ResetEvent(sendEvent_);
      if (pipeSends_.size() >= n) return true;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    WaitForSingleObject(sendEvent_, static_cast<DWORD>(end - now));
  }
}

// Looks up the send, stores the rows, then posts the head. The rows must be in pipeAnswers_ before
// the post, because the window may fetch them as soon as the head arrives. The post itself is made
// after the lock is released.
bool CKR_EngineFakes::AnswerPipe(int64_t packId, int result, const char* text, const void* rows, int count,
                                 int recSize) {
  __KR_AnsHead_Normal head = {};
  HWND wnd = nullptr;
  UINT msg = 0;
  {
    std::lock_guard<std::mutex> g(mx_);
    // Refused sends are recorded with results such as -1, so the test for a positive pack id keeps
    // a call with -1 from matching one of them.
    auto it = std::find_if(pipeSends_.begin(), pipeSends_.end(),
                           [&](const PipeSend& s) { return s.result == packId && packId > 0; });
    if (it == pipeSends_.end()) return false;
    // Set before the head is posted, so the send counts as answered for DropTradeLink even when
    // the window does not take the message.
    it->answered = true;
    wnd = it->wnd;
    msg = it->msg;
    head.nFunNo = it->funNo;
    Answer& a = pipeAnswers_[packId];
    a.result = result;
    // Without rows the passed count is ignored and the group is stored empty; a fetch of it
    // through PipeAnswerFn then returns -1, while the head still carries result and text.
    a.groups[0].count = rows ? count : 0;
    a.groups[0].size = recSize;
    if (rows)
      a.groups[0].bytes.assign(static_cast<const char*>(rows), static_cast<const char*>(rows) + count * recSize);
  }
  head.nHeadSize = sizeof head;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nPackId = packId;
  head.nResult = result;
  // The head was zeroed at the start and one byte is left out of the copy, so a longer text is cut
  // and still ends in a zero.
  if (text) std::strncpy(head.szResult, text, sizeof head.szResult - 1);
  head.nItemGroups = 1;
  head.nItemCount[0] = rows ? count : 0;
  head.nItemSize[0] = recSize;
  return KR_PostAnsHead(wnd, msg, &head) != FALSE;
}

// Gathers the open pack ids under the lock and answers them after releasing it, since AnswerPipe
// takes the same non-recursive mutex. With sends 4 (answered), 5 and 6 to this server, only 5 and
// 6 get the lost-link result.
void CKR_EngineFakes::DropTradeLink(int server) {
  std::vector<int64_t> open;
  {
    std::lock_guard<std::mutex> g(mx_);
    // Marked in the same locked section that scans the sends, so no new send can be accepted
    // between the scan and the refusal.
    droppedLinks_.push_back(server);
    for (const PipeSend& s : pipeSends_)
      if (s.server == server && s.result > 0 && !s.answered) open.push_back(s.result);
  }
  for (int64_t id : open) AnswerPipe(id, KR_ANSRESULT_LINKLOST, "连接断开,委托结果未知", nullptr, 0, 0);
}

void CKR_EngineFakes::RestoreTradeLink(int server) {
  std::lock_guard<std::mutex> g(mx_);
  // Removes every mark of the server, so one restore is enough even after several drops.
  droppedLinks_.erase(std::remove(droppedLinks_.begin(), droppedLinks_.end(), server), droppedLinks_.end());
}

void CKR_EngineFakes::SetRisk(int result, const char* text) {
  std::lock_guard<std::mutex> g(mx_);
  riskResult_ = result;
  riskText_ = text ? text : "";
}

std::vector<CKR_EngineFakes::RiskCall> CKR_EngineFakes::RiskCalls() const {
  std::lock_guard<std::mutex> g(mx_);
  return riskCalls_;
}

int CKR_EngineFakes::CallCount(KR_FakeCall call) const {
  std::lock_guard<std::mutex> g(mx_);
  return calls_[call];
}

// A new script for an entry replaces the one still pending instead of adding to it; times 0
// cancels it.
void CKR_EngineFakes::FailNext(KR_FakeCall call, int result, int times) {
  std::lock_guard<std::mutex> g(mx_);
  failResult_[call] = result;
  failTimes_[call] = times;
}

// ---- the kit's entries ------------------------------------------------------------------------------

int CKR_EngineFakes::MarketServers(CKRRADorivuServerAccountInfo*& entries, int& count, int handle) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_MARKET_SERVERS, fail)) return fail;
  std::vector<CKRRADorivuServerAccountInfo> out;
  for (const auto& s : f.marketServers_)
    if (handle == 0 || s.nHandle == handle) out.push_back(s);
  if (handle != 0 && out.empty()) return -1;
  // At least one element is allocated, so the caller gets an array to free even when no server is
  // listed.
  entries = new CKRRADorivuServerAccountInfo[out.empty() ? 1 : out.size()];
  if (!out.empty()) std::memcpy(entries, out.data(), out.size() * sizeof out[0]);
  count = static_cast<int>(out.size());
  return 0;
}

int CKR_EngineFakes::MarketState(int handle, int& state) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_MARKET_STATE, fail)) return fail;
  // A known server is always reported as connected, and the state doubles as the return value. An
  // unknown handle returns -1 and leaves state alone.
  for (const auto& s : f.marketServers_)
    if (s.nHandle == handle) return state = 1;
  return -1;
}

int CKR_EngineFakes::MarketSend(int handle, char* head, char* body, char*, char*, char*, char*) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_MARKET_SEND, fail)) return fail;
  if (!head || !f.KnownMarket(handle)) return -1;
  // Unlike TradeSend, this assigns no pack id and leaves the caller's head as it was; the answer
  // rows are found by whatever pack id the test gave to SetMarketAnswer.
  f.marketRequests_.push_back(RecordOf(handle, head, body));
  return 0;  // taken by a maintainer
}

int CKR_EngineFakes::MarketAnswer(int handle, char* head, int group, char*& rows, int& count) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_MARKET_ANSWER, fail)) return fail;
  if (!head || group < 0 || group > 4 || !f.KnownMarket(handle)) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  auto it = f.marketAnswers_.find(h.nPackId);
  if (it == f.marketAnswers_.end()) return -2;
  const Rows& r = it->second.groups[group];
  delete[] rows;  // the answer call always hands out a new array
  rows = nullptr;
  return KR_KitCopyRows(rows, count, 0, r.bytes.data(), r.count, r.size);
}

int CKR_EngineFakes::MarketRows(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes,
                                int codeCount, KR_ENUM_TICKDATA) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_MARKET_ROWS, fail)) return fail;
  auto it = f.marketRows_.find({handle, kind});
  if (it == f.marketRows_.end()) return -1;
  Rows& r = it->second;
  // Without key records the whole set is copied; the index is used only for keyed reads.
  if (!codes || codeCount <= 0) return KR_KitCopyRows(rows, count, bufferBytes, r.bytes.data(), r.count, r.size);
  const auto k = f.marketKeys_.count(kind) ? f.marketKeys_[kind] : Key();
  // This is the distance between two key records in codes, 60 bytes for kind 1101 and 76 for the
  // others. The compared text is only the part of the record that the kind's key selects.
  const int keySize = kind == 1101 ? 60 : 76;
  // The rows are indexed by their key text once, as a layer would; a key gives every row it holds (one
  // snapshot per option, several indicator rows per option), in row order.
  auto text = [&](const char* p) { return std::string(p, strnlen(p, static_cast<size_t>(k.len))); };
  std::unordered_map<std::string, std::vector<int>>& index = r.index;
  // Built on the first keyed read and kept with the rows. Code that changes the rows or the key
  // selection has to clear this flag together with the index.
  if (!r.indexed) {
    for (int j = 0; j < r.count; ++j)
      index[text(r.bytes.data() + static_cast<size_t>(j) * r.size + k.recOffset)].push_back(j);
    r.indexed = true;
  }
  std::vector<int> picked;  // rows in key order, copied once into the caller's buffer
  picked.reserve(static_cast<size_t>(codeCount));
  // Results follow the order of the keys, not of the rows. With rows A, B, A and keys B, A the
  // picked row numbers are 1, 0, 2. An unknown key adds nothing and a repeated key adds its rows
  // again, so count can be below or above codeCount.
  for (int i = 0; i < codeCount; ++i) {
    auto found = index.find(text(codes + static_cast<size_t>(i) * keySize + k.keyOffset));
    if (found != index.end()) picked.insert(picked.end(), found->second.begin(), found->second.end());
  }
  const int n = static_cast<int>(picked.size());
  const long long bytes = static_cast<long long>(n) * r.size;
  // The caller's buffer is reused when it is large enough. Three rows of 100 bytes into a 200-byte
  // buffer replace it with one of 300, so the buffer must come from new char[]. When nothing
  // matches, the buffer stays as it is and the call succeeds with count 0.
  if (n > 0 && (!rows || bufferBytes < bytes)) {
    delete[] rows;
    rows = new char[static_cast<size_t>(bytes)];
  }
  for (int i = 0; i < n; ++i)
    std::memcpy(rows + static_cast<size_t>(i) * r.size, r.bytes.data() + static_cast<size_t>(picked[i]) * r.size,
                static_cast<size_t>(r.size));
  count = n;
  return 0;
}

int CKR_EngineFakes::TradeServers(CKRZIVeravServerAccountInfo*& out, int& count, int id) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_TRADE_SERVERS, fail)) return fail;
  std::vector<const TradeServer*> picked;
  for (const auto& s : f.tradeServers_)
    if (id == 0 || s.id == id) picked.push_back(&s);
  if (id != 0 && picked.empty()) return -1;
  // For the full list the caller's previous list is released first, so out and count must agree on
  // entry. For a single id the old pointer is simply overwritten and stays the caller's to free.
  if (id == 0) {
    int n = count;
    KR_KitFreeTradeAccounts(out, n);
  }
  // The trailing parentheses zero the elements, so the single placeholder of an empty list holds
  // null row pointers.
  out = new CKRZIVeravServerAccountInfo[picked.empty() ? 1 : picked.size()]();
  for (size_t i = 0; i < picked.size(); ++i) {
    const TradeServer& s = *picked[i];
    CKRZIVeravServerAccountInfo& e = out[i];
    e.nServerId = s.id;
    e.nKind = s.kind;
    // Derived from the block size: 488 bytes of login rows are 2 logins. With none the row pointer
    // is null; otherwise each entry gets its own copy, so the caller never points into the fake's
    // storage.
    e.nLoginCount = static_cast<int>(s.login.size() / 244);
    e.pLoginRows = e.nLoginCount ? new char[s.login.size()] : nullptr;
    if (e.pLoginRows) std::memcpy(e.pLoginRows, s.login.data(), s.login.size());
    e.nHolderCount = static_cast<int>(s.holders.size() / 119);
    e.pHolderRows = e.nHolderCount ? new char[s.holders.size()] : nullptr;
    if (e.pHolderRows) std::memcpy(e.pHolderRows, s.holders.data(), s.holders.size());
    e.pItems = nullptr;
    e.nItemCount = 0;
  }
  count = static_cast<int>(picked.size());
  return 0;
}

int CKR_EngineFakes::TradeState(int id, int& state) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_TRADE_STATE, fail)) return fail;
  for (const auto& s : f.tradeServers_)
    if (s.id == id) {
      // A dropped link gives state 0 while the server is still known, which differs from the -1 of
      // a server that was ended.
      const bool dropped = std::find(f.droppedLinks_.begin(), f.droppedLinks_.end(), id) != f.droppedLinks_.end();
      return state = dropped ? 0 : 1;
    }
  return -1;
}

int CKR_EngineFakes::TradeSend(int id, char* head, char* body) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_TRADE_SEND, fail)) return fail;
  if (!head || !f.KnownTrade(id)) return -1;
  f.tradeRequests_.push_back(RecordOf(id, head, body));
  // Drawn from the same counter as the pipe sends, so a pack id is unique across both. It is
  // written into the caller's head after the request was recorded, so the recorded head still
  // shows the value that was passed in.
  const int64_t packId = f.nextPackId_++;
  std::memcpy(head + offsetof(__KR_ReqHead_Normal, nPackId), &packId, sizeof packId);
  return static_cast<int>(packId);
}

int CKR_EngineFakes::TradeAnswer(int id, char* head, int group, char*& buf, int& count, int bufLen) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_TRADE_ANSWER, fail)) return fail;
  if (!head || group < 0 || group > 4 || !f.KnownTrade(id)) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  // Reads the store that AnswerPipe fills, so the rows of a pipe answer can be fetched here too.
  // An unknown pack id returns -2, apart from the -1 for a bad argument or unknown server.
  auto it = f.pipeAnswers_.find(h.nPackId);
  if (it == f.pipeAnswers_.end()) return -2;
  const Rows& r = it->second.groups[group];
  return KR_KitCopyRows(buf, count, bufLen, r.bytes.data(), r.count, r.size);
}

int CKR_EngineFakes::TradeRows(int id, int funNo, char*& buf, int& count, int bufLen) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_TRADE_ROWS, fail)) return fail;
  auto it = f.tradeRows_.find({id, funNo});
  if (it == f.tradeRows_.end()) return -1;
  const Rows& r = it->second;
  return KR_KitCopyRows(buf, count, bufLen, r.bytes.data(), r.count, r.size);
}

int CKR_EngineFakes::DefaultParam(void*& buffer, int& count, int bufferBytes) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_DEFAULT_PARAM, fail)) return fail;
  char* b = static_cast<char*>(buffer);
  const int r = KR_KitCopyRows(b, count, bufferBytes, f.defaultParams_.bytes.data(), f.defaultParams_.count, 880);
  // The copy may have replaced the buffer, so the local pointer has to be handed back; the cast
  // copy exists because a void pointer cannot bind to the char*& parameter.
  buffer = b;
  return r;
}

int CKR_EngineFakes::WindContTrade(void*& buffer, int& count, int bufferBytes) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_WIND_CONT, fail)) return fail;
  if (!f.windContSet_) return -1;
  char* b = static_cast<char*>(buffer);
  const int r = KR_KitCopyRows(b, count, bufferBytes, f.windCont_.bytes.data(), f.windCont_.count, 25);
  buffer = b;
  return r;
}

int CKR_EngineFakes::PipeSendFn(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts,
                                int nCounts, int*, int) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  PipeSend s;
  s.wnd = notify;
  s.funNo = funNo;
  s.msg = answerMsg;
  s.server = server;
  s.count = count;
  // A scripted failure comes first, then a dropped link, then an unknown server. Each of these is
  // still recorded with its result, so PipeSendCount includes refused sends, but only an accepted
  // send uses up a pack id.
  if (f.Enter(KR_FAKE_PIPE_SEND, fail)) {
    s.result = fail;
  } else if (std::find(f.droppedLinks_.begin(), f.droppedLinks_.end(), server) != f.droppedLinks_.end()) {
    s.result = -1;
  } else {
    s.result = f.KnownTrade(server) ? static_cast<int>(f.nextPackId_++) : -1;
  }
  // Row size: the one of the 140200 order rows unless the caller gives group sizes.
  int rowSize = funNo == 140200 ? 338 : funNo == 140201 ? 402 : funNo == 110200 ? 344 : funNo == 110201 ? 408 : 0;
  // The first group's count replaces count for the row copy only; the recorded count keeps the
  // value passed as the argument.
  if (counts && nCounts > 0) count = counts[0];
  // Two rows of function 140200 are kept as 676 bytes. A function without a row size here is
  // recorded with no rows.
  if (rows && rowSize > 0 && count > 0) s.rows.assign(rows, rows + static_cast<size_t>(count) * rowSize);
  f.pipeSends_.push_back(std::move(s));
  // Set after the record is in the list and still under the lock, which is the order WaitPipeSends
  // relies on.
  SetEvent(f.sendEvent_);
  return f.pipeSends_.back().result;
}

int CKR_EngineFakes::PipeAnswerFn(int, int, char*& buffer, int& count, int bytesHeld, int part, __int64 packId) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_PIPE_ANSWER, fail)) {
    // A failed fetch clears count but leaves the buffer, so a caller that loops over count sees no
    // stale rows.
    count = 0;
    return fail;
  }
  auto it = f.pipeAnswers_.find(packId);
  // The range and lookup tests must stay ahead of the group access, which relies on both. A group
  // without rows is reported as -1, just like an unknown pack id.
  if (part < 0 || part > 4 || it == f.pipeAnswers_.end() || it->second.groups[part].count == 0) {
    count = 0;
    return -1;
  }
  const Rows& r = it->second.groups[part];
  return KR_KitCopyRows(buffer, count, bytesHeld, r.bytes.data(), r.count, r.size);
}

int CKR_EngineFakes::Risk(const char* basicInfo, int quantity, int side, char* message, int messageSize, __int64 unit,
                          __int64 reserved) {
  CKR_EngineFakes& f = Get();
  std::lock_guard<std::mutex> g(f.mx_);
  int fail = 0;
  if (f.Enter(KR_FAKE_RISK, fail)) return fail;
  RiskCall c;
  // Reads a fixed 220 bytes, so a non-null basicInfo must be at least that long; a null one is
  // recorded as empty.
  if (basicInfo) c.basicInfo.assign(basicInfo, basicInfo + 220);
  c.quantity = quantity;
  c.side = side;
  c.messageSize = messageSize;
  c.unit = unit;
  c.reserved = reserved;
  f.riskCalls_.push_back(std::move(c));
  if (message && messageSize > 0) {
    // The text is cut to fit and always terminated: a messageSize of 8 keeps at most 7 bytes. A
    // null message or a size of 0 skips the text, and the scripted result is returned either way.
    std::strncpy(message, f.riskText_.c_str(), static_cast<size_t>(messageSize) - 1);
    message[messageSize - 1] = 0;
  }
  return f.riskResult_;
}
