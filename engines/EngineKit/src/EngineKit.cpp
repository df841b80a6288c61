// The engines' table of outside calls, its unbound forms and the buffer-contract helpers.
#include "KrEngineKit.h"

#include <cstring>

namespace {

int NoMarketServers(CKRRADorivuServerAccountInfo*&, int&, int) {
  return -1;
}
int NoMarketState(int, int&) {
  return -1;
}
int NoMarketSend(int, char*, char*, char*, char*, char*, char*) {
  return -1;
}
int NoMarketAnswer(int, char*, int, char*&, int&) {
  return -1;
}
int NoMarketRows(int, int, char*&, int&, int, char*, int, KR_ENUM_TICKDATA) {
  return -1;
}
int NoEtfInfo(int, char*, char*&, char*&, int) {
  return -1;
}
int NoTradeServers(CKRZIVeravServerAccountInfo*&, int&, int) {
  return -1;
}
int NoTradeState(int, int&) {
  return -1;
}
int NoTradeSend(int, char*, char*) {
  return -1;
}
int NoTradeAnswer(int, char*, int, char*&, int&, int) {
  return -1;
}
int NoTradeRows(int, int, char*&, int&, int) {
  return -1;
}
int NoDefaultParam(void*&, int&, int) {
  return -1;
}
int NoWindContTrade(void*&, int&, int) {
  return -1;
}
int NoPipeSend(HWND, int, UINT, int, char*, int, int*, int, int*, int) {
  return -1;
}
int NoPipeAnswer(int, int, char*&, int&, int, int, __int64) {
  return -1;
}
// Refuses with 0 rather than -1, since the check accepts only above 0; an order therefore cannot
// pass while no risk check is bound.
int NoRiskGate(const char*, int, int, char* message, int messageSize, __int64, __int64) {
  static const char kText[] = "风控检查不可用,禁止委托下单!";
  if (message && messageSize > 0) {
    // n counts the terminating zero. With a messageSize of 10, n is 10: nine bytes of text stay
    // and message[9] becomes the zero.
    const size_t n = sizeof kText <= static_cast<size_t>(messageSize) ? sizeof kText : static_cast<size_t>(messageSize);
    std::memcpy(message, kText, n);
    message[n - 1] = 0;
  }
  return 0;
}

// Built on first use, so the table is already filled when another file's static initializer calls
// KR_Kit().
KR_EngineCalls& Table() {
  static KR_EngineCalls calls = KR_UnboundEngineCalls();
  return calls;
}

// Both arguments must have the same pointer type, so most mixed-up pairs fail to compile; the two
// GetServerState entries share a signature and would not.
template <class F>
void Take(F& to, F from) {
  if (from) to = from;
}

}  // namespace

// c starts uninitialized: a field added to KR_EngineCalls needs a line here and a Take in
// KR_BindEngineKit.
KR_EngineCalls KR_UnboundEngineCalls() {
  KR_EngineCalls c;
  c.RADorivuGetServerAccoutInfo = NoMarketServers;
  c.RADorivuGetServerState = NoMarketState;
  c.RADorivuSendReqData = NoMarketSend;
  c.RADorivuGetAnsData = NoMarketAnswer;
  c.RADorivuGetMaintianData = NoMarketRows;
  c.RADorivuETFInfo = NoEtfInfo;
  c.ZIVeravGetServerAccoutInfo = NoTradeServers;
  c.ZIVeravGetServerState = NoTradeState;
  c.ZIVeravSendReqData = NoTradeSend;
  c.ZIVeravGetAnsData = NoTradeAnswer;
  c.ZIVeravGetMaintianData = NoTradeRows;
  c.GetDefaultParam = NoDefaultParam;
  c.GetWindContTrade = NoWindContTrade;
  c.SendRequest = NoPipeSend;
  c.GetAns = NoPipeAnswer;
  c.JudgeRiskControl = NoRiskGate;
  return c;
}

KR_EngineCalls& KR_Kit() {
  return Table();
}

void KR_BindEngineKit(const KR_EngineCalls& calls) {
  // Starts from the unbound forms, not the current table, so a second binding drops entries it
  // leaves null. To change one entry, copy KR_Kit(), edit the copy and bind that.
  KR_EngineCalls t = KR_UnboundEngineCalls();
  Take(t.RADorivuGetServerAccoutInfo, calls.RADorivuGetServerAccoutInfo);
  Take(t.RADorivuGetServerState, calls.RADorivuGetServerState);
  Take(t.RADorivuSendReqData, calls.RADorivuSendReqData);
  Take(t.RADorivuGetAnsData, calls.RADorivuGetAnsData);
  Take(t.RADorivuGetMaintianData, calls.RADorivuGetMaintianData);
  Take(t.RADorivuETFInfo, calls.RADorivuETFInfo);
  Take(t.ZIVeravGetServerAccoutInfo, calls.ZIVeravGetServerAccoutInfo);
  Take(t.ZIVeravGetServerState, calls.ZIVeravGetServerState);
  Take(t.ZIVeravSendReqData, calls.ZIVeravSendReqData);
  Take(t.ZIVeravGetAnsData, calls.ZIVeravGetAnsData);
  Take(t.ZIVeravGetMaintianData, calls.ZIVeravGetMaintianData);
  Take(t.GetDefaultParam, calls.GetDefaultParam);
  Take(t.GetWindContTrade, calls.GetWindContTrade);
  Take(t.SendRequest, calls.SendRequest);
  Take(t.GetAns, calls.GetAns);
  Take(t.JudgeRiskControl, calls.JudgeRiskControl);
  // Overwrites the table in place without a lock: references from KR_Kit() stay valid, but binding
  // belongs before other threads make calls.
  Table() = t;
}

int KR_KitCopyRows(char*& buffer, int& count, int heldBytes, const void* rows, int n, int recSize) {
  if (n < 0) n = 0;
  // Widened before multiplying, as n * recSize can exceed an int.
  const long long bytes = static_cast<long long>(n) * recSize;
  // Three rows of 220 bytes need 660: a 700-byte buffer is reused, a 500-byte one replaced. With n
  // 0 the caller keeps its buffer and only count changes.
  if (n > 0 && (!buffer || heldBytes < bytes)) {
    // rows must not point into buffer, which is freed before the copy.
    delete[] buffer;
    buffer = new char[static_cast<size_t>(bytes)];
  }
  if (n > 0) std::memcpy(buffer, rows, static_cast<size_t>(bytes));
  count = n;
  return 0;
}

void KR_KitFreeTradeAccounts(CKRZIVeravServerAccountInfo*& entries, int& count) {
  if (entries) {
    // count must be the number of entries handed out, as it alone bounds the loop.
    for (int i = 0; i < count; ++i) {
      delete[] entries[i].pLoginRows;
      delete[] entries[i].pHolderRows;
      delete[] entries[i].pItems;
    }
    delete[] entries;
  }
  // Clearing both makes a repeated call harmless.
  entries = nullptr;
  count = 0;
}
