// What an account's books at the test peer hold, as the window tests read them after an order or a cancel: the
// books, the orders, their numbers, one order by its number, the orders not among numbers seen before. Header
// only.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "KrTestPeer.h"

inline KR_PeerBooks KrPeerBooksOf(const CKR_TestPeer& peer, const std::string& account) {
  KR_PeerBooks b;
  peer.ReadBooks(account.c_str(), &b);
  return b;
}

inline std::vector<KR_PeerOrderInfo> KrPeerOrdersOf(const CKR_TestPeer& peer, const std::string& account) {
  return KrPeerBooksOf(peer, account).orders;
}

// The numbers of the books' orders, in the books' order.
inline std::vector<std::string> KrPeerOrderNumbers(const KR_PeerBooks& books) {
  std::vector<std::string> v;
  for (const KR_PeerOrderInfo& o : books.orders) v.push_back(o.orderNo);
  return v;
}

// The order of this number (an empty record, orderNo "", when the books hold none).
inline KR_PeerOrderInfo KrPeerOrderOf(const CKR_TestPeer& peer, const std::string& account, const std::string& no) {
  for (const KR_PeerOrderInfo& o : KrPeerOrdersOf(peer, account))
    if (o.orderNo == no) return o;
  return KR_PeerOrderInfo{};
}

// The orders of the books whose numbers are not among known, in the books' order.
inline std::vector<KR_PeerOrderInfo> KrPeerNewOrders(const CKR_TestPeer& peer, const std::string& account,
                                                     const std::vector<std::string>& known) {
  std::vector<KR_PeerOrderInfo> v;
  for (const KR_PeerOrderInfo& o : KrPeerOrdersOf(peer, account))
    if (std::find(known.begin(), known.end(), o.orderNo) == known.end()) v.push_back(o);
  return v;
}
