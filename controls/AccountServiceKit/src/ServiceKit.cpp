// Registration, the bound account, one-row requests, answers, log lines and the module state scope.
#include <cstring>

#include "CrashDump.h"
#include "KrAccountServiceKit.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "LogSink.h"

namespace {
// Binds an account of one trade type from the trade layer's records, sends requests for it and
// reads the answers. Bound() keeps the layer's calls in one static that the account objects share,
// so KR_BindServiceKit must run before Bind or Hold can find a record. An account keeps the
// records it read and the index of the first of its kind; the server id, common block and holder
// row of a request come from there. KrServiceSend passes the row to the pipe, and
// CKR_ServiceAnswer must take the answer's head before it can fetch the rows.
KR_ServiceKitCalls& Bound() {
  static KR_ServiceKitCalls calls;
  return calls;
}

// Whether the trade data layer holds a login of the server's account now (its records read afresh).
bool LoggedInNow(int server) {
  // Read into a local vector so that an account's own records, and pointers into them, stay as
  // they are.
  std::vector<KrServiceAccountEntry> now;
  if (server <= 0 || !Bound().ReadAccounts || !Bound().ReadAccounts(&now)) return false;
  for (const KrServiceAccountEntry& e : now)
    if (e.server == server) return !e.login.empty();
  return false;
}
}  // namespace

int KrServiceRegister(const char* library, HMODULE module, CRuntimeClass* cls) {
  const krservice::PlugInRow* row = krservice::PlugInOf(library);
  if (!row) return -1;
  const int hub = KR_RegistWndInfo(row->group, row->wndId, 1, row->title, row->title, module, cls, nullptr);
  return krservice::RegistResult(*row, hub);
}

// False covers both an unknown library and one whose row asks for no crash dump filter, so it is
// not by itself an error.
bool KrServiceAppInit(const char* library) {
  const krservice::PlugInRow* row = krservice::PlugInOf(library);
  if (!row || !row->crashDump) return false;
  KR_InstallCrashDumpFilter();
  return true;
}

// Replaces the whole table of calls. To change one call, start from the copy KR_ServiceKitBound
// returns.
void KR_BindServiceKit(const KR_ServiceKitCalls& calls) { Bound() = calls; }

KR_ServiceKitCalls KR_ServiceKitBound() { return Bound(); }

// ---- the bound account

CKR_ServiceAccount::CKR_ServiceAccount(int tradeType) : m_nTradeType(tradeType), m_nIndex(-1), m_nServer(-1) {}

// Repeated calls are cheap: records are read only while none are held. An empty reading is
// therefore tried again next time, but records without the wanted kind stay until Release or
// Rebind.
bool CKR_ServiceAccount::Bind() {
  if (m_entries.empty()) {
    m_nIndex = -1;
    m_nServer = -1;
    if (!Bound().ReadAccounts || !Bound().ReadAccounts(&m_entries)) m_entries.clear();
  }
  if (!m_entries.empty() && m_nIndex == -1) {
    std::vector<int> kinds;
    for (const KrServiceAccountEntry& e : m_entries) kinds.push_back(e.kind);
    // Kinds {10114, 10111, 10111} with trade type 10111 give index 1; the later record of that
    // kind is not used.
    m_nIndex = krservice::FirstOfKind(kinds.data(), static_cast<int>(kinds.size()), m_nTradeType);
    if (m_nIndex >= 0) m_nServer = m_entries[m_nIndex].server;
  }
  return m_nIndex >= 0;
}

bool CKR_ServiceAccount::Rebind() {
  Release();
  return Bind();
}

// Call before using the account for a request. False can still leave a server bound, one whose
// account has not logged in, so test the result and not the server id.
bool CKR_ServiceAccount::Hold() {
  // The login of the records held too: records read before the login carry no common block.
  const auto heldLogin = [this] { return m_nIndex >= 0 && !m_entries[m_nIndex].login.empty(); };
  // The layer is read afresh only when the held record has a login; otherwise && stops first.
  if (!KrHeldServerStale(m_nServer, Bound().ServerState, heldLogin() && LoggedInNow(m_nServer))) return true;
  Rebind();
  return heldLogin();
}

void CKR_ServiceAccount::Release() {
  m_entries.clear();
  m_nIndex = -1;
  m_nServer = -1;
}

void CKR_ServiceAccount::CommonBlock(char out[krservice::kCommonSize]) const {
  if (m_nIndex < 0) {
    std::memset(out, 0, krservice::kCommonSize);
    return;
  }
  const std::vector<char>& login = m_entries[m_nIndex].login;
  const int rows = static_cast<int>(login.size() / krservice::kLoginRowSize);
  krservice::CommonBlock(rows > 0 ? login.data() : nullptr, rows, out);
}

// The row returned points into the held records: Release, Rebind or a Hold that binds again ends
// its life.
const char* CKR_ServiceAccount::HolderRow(int market, int* index) const {
  if (index) *index = -1;
  if (m_nIndex < 0) return nullptr;
  const std::vector<char>& h = m_entries[m_nIndex].holders;
  const int at = krservice::HolderRowOf(h.data(), static_cast<int>(h.size() / krservice::kHolderRowSize), market);
  if (at < 0) return nullptr;
  if (index) *index = at;
  return h.data() + static_cast<size_t>(at) * krservice::kHolderRowSize;
}

// ---- requests and answers

bool KrServiceSend(HWND wnd, int funNo, int server, const void* row, int rowSize, int shape) {
  if (!row || rowSize <= 0) return false;
  // Only the first slot describes a row; the other four stay zero for the five-array shape. n sets
  // how many slots the pipe is given, and with 0 both arrays go as null.
  int counts[5] = {1, 0, 0, 0, 0};
  int sizes[5] = {rowSize, 0, 0, 0, 0};
  const int n = shape == KR_SERVICE_ARRAYS_5 ? 5 : shape == KR_SERVICE_ARRAYS_1 ? 1 : 0;
  // Without arrays the pipe takes the row size from its table of functions: the row must be of that size.
  char* bytes = const_cast<char*>(static_cast<const char*>(row));  // the pipe only reads the row
  const int r = KR_SendRequest(wnd, funNo, krservice::kAnswerMessage, server, bytes, 1, n ? counts : nullptr, n,
                               n ? sizes : nullptr, n);
  return krservice::Sent(r);
}

CKR_ServiceAnswer::CKR_ServiceAnswer() : m_pRows(nullptr), m_nCount(0), m_nBytes(0) {}

CKR_ServiceAnswer::~CKR_ServiceAnswer() { Release(); }

bool CKR_ServiceAnswer::TakeHead(WPARAM wParam) {
  if (!wParam) return false;
  char copy[krservice::kAnsHeadSize];
  // The head is copied out, so the memory behind wParam is needed only during this call.
  std::memcpy(copy, reinterpret_cast<const void*>(wParam), sizeof copy);
  return krservice::ReadAnsHead(copy, sizeof copy, m_head);
}

int CKR_ServiceAnswer::Fetch(int server, int rowSize, int part) {
  m_nCount = 0;
  int count = 0;
  // Uses the function number and pack id of the head taken before. A nonzero return or no rows
  // counts as an empty answer.
  if (KR_GetAns(m_head.funNo, server, m_pRows, count, m_nBytes, part, m_head.packId) != 0 || !m_pRows) count = 0;
  if (count < 0) count = 0;
  if (m_pRows && rowSize > 0 && count * rowSize > m_nBytes) m_nBytes = count * rowSize;
  m_nCount = count;
  return count;
}

void CKR_ServiceAnswer::Release() {
  delete[] m_pRows;
  m_pRows = nullptr;
  m_nCount = 0;
  m_nBytes = 0;
}

// ---- market requests

bool KrServiceSendMarketRequest(HWND wnd, int server, int kind, const void* codes, int count, int size, int logModule,
                                const char* caller, int line) {
  // Arguments that fail the check below keep -1 and so take the same logged failure path as a
  // refused send.
  int r = -1;
  if (codes && count > 0 && size > 0) {
    __KR_ReqHead_Normal head = KrQueryMarketHead(kind, count, size, wnd);
    r = KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head),
                               const_cast<char*>(static_cast<const char*>(codes)), nullptr, nullptr, nullptr, nullptr);
  }
  if (r >= 0) return true;
  const std::string text = krservice::MarketFailureLine(kind, caller, line);
  // An empty text means this kind has no failure line, and nothing is logged.
  if (!text.empty()) KrServiceLog(logModule, 6, text.c_str());
  return false;
}

// ---- logging and module state

void KrServiceLog(int module, int level, const char* text) { KR_AddLogInfo(module, level, "%s", text ? text : ""); }

// The module state is switched until the destructor puts the previous one back, so scopes must end
// in the reverse order of their start.
CKR_ServiceModuleScope::CKR_ServiceModuleScope(AFX_MODULE_STATE* state) : m_pState(new AFX_MAINTAIN_STATE2(state)) {}

CKR_ServiceModuleScope::~CKR_ServiceModuleScope() { delete m_pState; }
