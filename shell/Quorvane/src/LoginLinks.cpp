// The login dialog's links to the real libraries.
#include "KrLoginLinks.h"

#include "KrTradePipe.h"
#include "KrWindowHub.h"

// Passes the login dialog's calls straight on to the trade and market libraries, one library
// function for each call, adding only fixed arguments. No state is held here, so results, server
// ids and error codes come back exactly as the library gave them. The trade and market halves
// mirror each other: create a server, test speed and fetch the rows, ask for state and accounts,
// end the server. The request calls then use the id that a create call returned.
int CKR_LoginLinks::TradeCreate(int kind, CKRZIVeravServerInfo* list, int count, int preferred) {
  return KR_ZIVeravCreateServer(kind, list, count, preferred);
}
int CKR_LoginLinks::TradeEnd(int id) {
  return KR_ZIVeravEndServer(id);
}
int CKR_LoginLinks::TradeState(int id, int& state) {
  return KR_ZIVeravGetServerState(id, state);
}
int CKR_LoginLinks::TradeAccounts(CKRZIVeravServerAccountInfo*& list, int& count) {
  return KR_ZIVeravGetServerAccoutInfo(list, count, 0);
}
int CKR_LoginLinks::TradeSpeed(CKRZIVeravServerInfo* list, int count, char* head) {
  return KR_ZIVeravSpeedServer(list, count, head);
}
// Called with the head of a speed answer that has already arrived, not with the request head. The
// caller releases rows with delete[], as OnSpeedAns does.
int CKR_LoginLinks::TradeSpeedRows(char* head, char*& rows, int& count) {
  return KR_ZIVeravGetAnsData(0, head, 0, rows, count, 0);
}
int CKR_LoginLinks::TradeLink(int id, CKRZIVeravServerInfo& entry) {
  return KR_ZIVeravGetLinkServer(id, entry);
}
int CKR_LoginLinks::TradeMaintain(int kind, int* funNos, int count) {
  return KR_ZIVeravSetAutoMaintian(kind, funNos, count);
}
int CKR_LoginLinks::MarketCreate(int kind, CKRRADorivuServerInfo* list, int count, int preferred) {
  return KR_RADorivuCreateServer(kind, list, count, preferred);
}
int CKR_LoginLinks::MarketSpeed(CKRRADorivuServerInfo* list, int count, char* head) {
  return KR_RADorivuSpeedServer(list, count, head);
}
int CKR_LoginLinks::MarketSpeedRows(char* head, char*& rows, int& count) {
  return KR_RADorivuGetAnsData(0, head, 0, rows, count);
}
int CKR_LoginLinks::MarketEnd(int handle) {
  return KR_RADorivuEndServer(handle);
}
int CKR_LoginLinks::MarketState(int handle, int& state) {
  return KR_RADorivuGetServerState(handle, state);
}
int CKR_LoginLinks::MarketAccounts(CKRRADorivuServerAccountInfo*& list, int& count) {
  return KR_RADorivuGetServerAccoutInfo(list, count, 0);
}
int CKR_LoginLinks::MarketLink(int handle, CKRRADorivuServerInfo& entry) {
  return KR_RADorivuGetLinkServer(handle, entry);
}
int CKR_LoginLinks::Send(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts,
                         int nCounts, int* sizes, int nSizes) {
  return KR_SendRequest(notify, funNo, answerMsg, server, rows, count, counts, nCounts, sizes, nSizes);
}
// Both buffer and count are filled through references; the login code starts them at nullptr and 0
// and releases the buffer with delete[].
int CKR_LoginLinks::GetAns(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part, __int64 packId) {
  return KR_GetAns(funNo, server, buffer, count, bytesHeld, part, packId);
}
int CKR_LoginLinks::SetLoginAccount(const char* account) {
  return KR_OnSetLoginAccInfo(account);
}
int CKR_LoginLinks::HubInit() {
  return KR_Init();
}

// The static local is built on the first call and lives until the program ends, so callers share
// one object and must not delete it.
CKR_LoginLinks* CKR_LoginLinks::Default() {
  static CKR_LoginLinks links;
  return &links;
}

CKR_TimerSource* CKR_TimerSource::Default() {
  static CKR_TimerSource source;
  return &source;
}
