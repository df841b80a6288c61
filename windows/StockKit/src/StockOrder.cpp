// The stock order road's server helpers. See KrStockKit.h.
#include "KrQuoteStore.h"
#include "KrStockKit.h"
#include "KrQueryKitCore.h"
#include "KrServerHeld.h"

// The list is handed back even when no server matches, so the caller frees it in either case. It
// is set to null before the query without being released, so a list from an earlier call must be
// freed first.
int KrStockFindTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int* index, int kinds,
                           bool loggedInOnly) {
  if (index) *index = -1;
  list = nullptr;
  count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0 || !list) return -1;
  for (int i = 0; i < count; ++i)
    if ((list[i].nKind == KRZIVERAV_STOCK || (kinds == kStockOrCreditServer && list[i].nKind == KRZIVERAV_CREDIT)) &&
        (!loggedInOnly || list[i].nLoginCount > 0)) {
      // The position is into the list just returned and means nothing for a later one.
      if (index) *index = i;
      return list[i].nServerId;
    }
  return -1;
}

bool KrStockTradeServerStale(int serverId, bool loggedIn) {
  return KrHeldServerStale(serverId, &KR_ZIVeravGetServerState, loggedIn);
}

int KrStockHoldMarketServer(int held) {
  return KrHeldServerStale(held, &KR_RADorivuGetServerState) ? KrStockFindMarketServer() : held;
}

// An empty string means trading may go on. A failed query and an unlinked server give different
// texts.
std::string KrStockTradeServerRefusal(int serverId) {
  int state = -1;
  if (KR_ZIVeravGetServerState(serverId, state) == -1) return "获取交易服务器连接状态失败,禁止任何相关交易操作";
  if (!krquery::ServerLinked(state)) return "尚未连接交易服务器,禁止任何相关交易操作";
  return std::string();
}

std::string KrStockMarketServerRefusal(int handle) {
  int state = -1;
  if (KR_RADorivuGetServerState(handle, state) == -1) return "获取行情服务器连接状态失败,禁止任何相关交易操作";
  if (!krquery::ServerLinked(state)) return "尚未连接行情服务器,禁止任何相关交易操作";
  return std::string();
}

std::vector<CKRDCM_struStockMarketCode> KrStockCodeList(int marketServer) {
  std::vector<CKRDCM_struStockMarketCode> codes;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(marketServer, 1010, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0) {
    const CKRDCM_struStockMarketCode* r = reinterpret_cast<const CKRDCM_struStockMarketCode*>(rows);
    codes.assign(r, r + count);
  }
  // The records were copied by assign, so the buffer can go. This also runs after a failed read,
  // where a null pointer is harmless to delete[].
  delete[] rows;
  return codes;
}

bool KrStockHoldMarket(int& server, std::vector<CKRDCM_struStockMarketCode>& codes) {
  const int market = KrStockHoldMarketServer(server);
  if (market == server) {
    // The list is filled again, but the result stays false because the server is the same.
    if (server >= 0 && codes.empty()) codes = KrStockCodeList(server);
    return false;
  }
  server = market;
  if (server < 0) return false;
  std::vector<CKRDCM_struStockMarketCode> read = KrStockCodeList(server);
  // An empty read leaves the caller's earlier codes in place instead of blanking them.
  if (!read.empty()) codes.swap(read);
  return true;
}

int KrStockFindMarketServer() {
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  int handle = -1;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list)
    for (int i = 0; i < count; ++i)
      if (list[i].nType == 10211) {
        handle = list[i].nHandle;
        break;
      }
  // The handle was copied out by value, so it outlives the list.
  delete[] list;
  return handle;
}
