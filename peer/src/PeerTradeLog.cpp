// The log of the trade servers' requests (KrPeerTrade.h): one entry per decoded request, before it is
// served, with its rows; the passwords of a login row and of a bank transfer row are masked before they are kept.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "KrPeerTrade.h"
#include "PeerInternal.h"
#include "TradeRecOptionBank.h"
#include "TradeRecStockOrder.h"

namespace {

struct Entry {
  KR_PeerTradeRequest head;
  std::vector<char> rows;
};

struct TradeLog {
  std::mutex mx;
  std::condition_variable logged;
  std::vector<Entry> entries;
};

TradeLog& L() {
  static TradeLog* l = new TradeLog();  // kept for the process: connections may outlive a peer
  return *l;
}

int CountLoggedLocked(const TradeLog& l, int funNo) {
  if (funNo == 0) return int(l.entries.size());
  return int(std::count_if(l.entries.begin(), l.entries.end(), [&](const Entry& e) { return e.head.funNo == funNo; }));
}

// The login rows of every account kind keep the password at the same place.
bool IsLogin(int funNo) {
  return funNo == 110100 || funNo == 120100 || funNo == 130100 || funNo == 140100;
}

// Writes "******" over the password field at..at+n of every row (rows too short to hold it are wiped
// from at to their end).
void Mask(std::vector<char>& rows, int count, int size, size_t at, size_t n) {
  for (int r = 0; r < count && size > 0; ++r) {
    const size_t base = static_cast<size_t>(r) * size;
    if (static_cast<size_t>(size) <= at) break;
    const size_t len = std::min(n, static_cast<size_t>(size) - at);
    std::memset(rows.data() + base + at, 0, len);
    std::memcpy(rows.data() + base + at, "******", std::min<size_t>(6, len));
  }
}

}  // namespace

void PeerLogTradeRequest(__int64 connId, int service, int funNo, int count, int size, const char* rows) {
  Entry e;
  e.head.funNo = funNo;
  e.head.service = service;
  e.head.connId = connId;
  e.head.rowCount = count;
  e.head.rowSize = size;
  if (rows && count > 0 && size > 0) e.rows.assign(rows, rows + static_cast<size_t>(count) * size);
  if (IsLogin(funNo)) Mask(e.rows, count, size, offsetof(CKRStockReqFun0100, szPassword),
                           sizeof(CKRStockReqFun0100::szPassword));
  if (funNo == 140402) {
    Mask(e.rows, count, size, offsetof(CKROptionReqFun0402, szBankPassword), sizeof(CKROptionReqFun0402::szBankPassword));
    Mask(e.rows, count, size, offsetof(CKROptionReqFun0402, szFundPassword), sizeof(CKROptionReqFun0402::szFundPassword));
  }
  TradeLog& l = L();
  {
    std::lock_guard<std::mutex> lock(l.mx);
    l.entries.push_back(std::move(e));
  }
  l.logged.notify_all();
}

int KR_PeerTradeRequestCount(int funNo) {
  TradeLog& l = L();
  std::lock_guard<std::mutex> lock(l.mx);
  return CountLoggedLocked(l, funNo);
}

BOOL KR_PeerWaitTradeRequests(int funNo, int n, int ms) {
  TradeLog& l = L();
  std::unique_lock<std::mutex> lock(l.mx);
  return l.logged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return CountLoggedLocked(l, funNo) >= n; }) ? TRUE
                                                                                                             : FALSE;
}

int KR_PeerGetTradeRequest(int funNo, int index, KR_PeerTradeRequest* out, char* rows, int size) {
  TradeLog& l = L();
  std::lock_guard<std::mutex> lock(l.mx);
  for (const Entry& e : l.entries) {
    if (funNo != 0 && e.head.funNo != funNo) continue;
    if (index-- != 0) continue;
    if (out) *out = e.head;
    if (rows && size > 0) std::memcpy(rows, e.rows.data(), std::min<size_t>(size_t(size), e.rows.size()));
    return int(e.rows.size());
  }
  return -1;
}

void KR_PeerResetTradeLog() {
  TradeLog& l = L();
  std::lock_guard<std::mutex> lock(l.mx);
  l.entries.clear();
}
