// The option account's exercise assignments (140308) and covered shortages (140309): rows the tests set per
// account, answered to the account logged in on the connection in the 291- and 173-byte layouts.
#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "PeerCore.h"
#include "TradeRecOptionHistory.h"

namespace {

// Each value picks one of the core's historyRows maps, so the two kinds of rows for one account
// never mix.
enum { kAssignments = 0, kShortages = 1 };

// Keeps rows of one kind for an account, stamped with the account's texts.
template <class Row>
bool SetRows(KR_PeerCore* c, int which, const char* account, const Row* rows, int n) {
  // A null rows pointer is accepted only with n of 0. That call keeps an empty list, which clears
  // what the account had.
  if (!c || !account || n < 0 || (n > 0 && !rows)) return false;
  std::vector<char> kept;
  {
    // The broker's lock ends with this block, before cmdMx is taken, so the two are not held
    // together here.
    std::lock_guard<std::mutex> lock(c->broker.mx);
    PeerAccount* acc = c->broker.Find(account);
    if (!acc) return false;
    for (int i = 0; i < n; ++i) {
      Row r = rows[i];
      // The stamp goes on a copy; the caller's array stays as it was.
      PeerBroker::AccountTexts(*acc, r.szAccountText1, r.szAccountText2, r.szFundAccount);
      // A holder account the test filled in is kept; a blank one becomes the account's holder for
      // the row's market.
      if (!r.szShareholderAccount[0])
        PeerCopyText(r.szShareholderAccount, sizeof r.szShareholderAccount, c->broker.HolderOf(*acc, r.nMarket).c_str());
      const char* p = reinterpret_cast<const char*>(&r);
      // Rows are kept as plain bytes, so ServeHistory must read a kind back with the same Row
      // type.
      kept.insert(kept.end(), p, p + sizeof r);
    }
  }
  std::lock_guard<std::mutex> lock(c->cmdMx);
  // The new list replaces the old one whole, nothing is appended.
  c->historyRows[which][account].swap(kept);
  return true;
}

template <class Row>
void ServeHistory(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a, int which) {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(c.broker.mx);
    int err = 0;
    PeerAccount* acc = c.broker.Session(q.connId, q.row, q.row ? q.rowSize : 0, &err);
    if (!acc) {
      PeerError(a, q.funNo, err, err == KR_PEER_ERR_MALFORMED ? "请求记录不完整" : "账号未在本连接登录");
      return;
    }
    if (acc->kind != KR_PEER_OPTION) {
      PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
      return;
    }
    // The id is copied out because acc may be used only under the broker's lock, which ends here.
    id = acc->id;
  }
  a.funNo = q.funNo;
  std::lock_guard<std::mutex> lock(c.cmdMx);
  auto it = c.historyRows[which].find(id);
  // No rows is not an error: the answer goes out with its function number and no set.
  if (it == c.historyRows[which].end() || it->second.empty()) return;
  a.setCount = 1;
  a.sizes[0] = sizeof(Row);
  a.rows[0] = it->second;
  // The count follows from the bytes: 582 bytes of 291-byte rows make 2.
  a.counts[0] = (int)(it->second.size() / sizeof(Row));
}

void ServeAssignments(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeHistory<CKROptionAnsFun0308>(c, q, a, kAssignments);
}
void ServeShortages(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeHistory<CKROptionAnsFun0309>(c, q, a, kShortages);
}

const KR_PeerHandlerEntry kHistoryRowHandlers[] = {
    {140308, KR_PEER_ON_TRADE, &ServeAssignments},
    {140309, KR_PEER_ON_TRADE, &ServeShortages},
};
const KR_PeerHandlerRegistrar kHistoryRowReg(kHistoryRowHandlers);

}  // namespace

bool CKR_TestPeer::SetExerciseAssignments(const char* account, const CKROptionAnsFun0308* rows, int n) {
  return SetRows(m_core, kAssignments, account, rows, n);
}

bool CKR_TestPeer::SetCoveredShortages(const char* account, const CKROptionAnsFun0309* rows, int n) {
  return SetRows(m_core, kShortages, account, rows, n);
}
