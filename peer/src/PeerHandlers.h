// What the peer's servers share: the answer being built, the request a handler serves and the table of
// trade handlers by function number. A server behaviour is a handler registered here from its own file:
//
//   static const KR_PeerHandlerEntry kMine[] = {{110999, KR_PEER_ON_TRADE, &ServeMine}};
//   static const KR_PeerHandlerRegistrar kMineReg(kMine);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrTestPeer.h"

struct KR_PeerCore;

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

void PeerCopyText(char* dst, size_t size, const char* src);
// Turns the answer into an error answer without rows.
void PeerError(TradeAnswer& a, int funNo, int code, const char* text);

template <class T>
void PeerAddRow(TradeAnswer& a, int set, const T& row) {
  a.sizes[set] = sizeof(T);
  ++a.counts[set];
  const char* p = reinterpret_cast<const char*>(&row);
  a.rows[set].insert(a.rows[set].end(), p, p + sizeof(T));
  if (a.setCount < set + 1) a.setCount = set + 1;
}

// Makes the answer a success of one row with the text.
template <class T>
void PeerAnswerRow(TradeAnswer& a, int funNo, const char* text, const T& row) {
  a = TradeAnswer();
  a.funNo = funNo;
  PeerCopyText(a.text, sizeof a.text, text);
  PeerAddRow(a, 0, row);
}

// The fields a largest-quantity answer row (stock or option) echoes from its request, and its text.
template <class Row, class Req>
void PeerEchoMaxQuantity(Row& row, const Req& req, const char* text) {
  PeerCopyText(row.szErrText, sizeof row.szErrText, text);
  std::memcpy(row.szBatchNo, req.szBatchNo, sizeof row.szBatchNo);
  row.nMarket = req.nMarket;
  std::memcpy(row.szHolderAccount, req.szHolderAccount, sizeof row.szHolderAccount);
  row.nTradeType = req.nTradeType;
  row.nPriceType = req.nPriceType;
  row.llPrice = req.llPrice;
}

// One row of a trade request as a handler sees it.
struct PeerTradeRequest {
  __int64 connId;
  int service;  // 2000000, 3000000 or 5000000
  int funNo;
  const char* row;  // null for a request without rows
  int rowSize;
  // Copies the row into a zeroed record; false (and an error answer) when the row is shorter than need.
  template <class T>
  bool Read(T& out, TradeAnswer& a, size_t need = sizeof(T)) const {
    std::memset(&out, 0, sizeof out);
    if (!row || rowSize < static_cast<int>(need)) {
      PeerError(a, funNo, KR_PEER_ERR_MALFORMED, "请求记录不完整");
      return false;
    }
    std::memcpy(&out, row, rowSize < static_cast<int>(sizeof out) ? rowSize : sizeof out);
    return true;
  }
};

// Services a handler answers on.
enum { KR_PEER_ON_TRADE = 1, KR_PEER_ON_MANAGE = 2, KR_PEER_ON_BALANCE = 4 };

typedef void (*KR_PeerTradeHandler)(KR_PeerCore& core, const PeerTradeRequest& req, TradeAnswer& a);

struct KR_PeerHandlerEntry {
  int funNo;
  int services;  // KR_PEER_ON_* bits
  KR_PeerTradeHandler fn;
};

// Registers a table of handlers when the library loads. One handler per function number and service: a
// second registration of the same pair is ignored (and said on stderr).
struct KR_PeerHandlerRegistrar {
  template <size_t n>
  explicit KR_PeerHandlerRegistrar(const KR_PeerHandlerEntry (&entries)[n]) {
    Add(entries, n);
  }
  static void Add(const KR_PeerHandlerEntry* entries, size_t n);
};

// The handler of a function on a service; null when none is registered.
KR_PeerTradeHandler KR_PeerFindHandler(int funNo, int service);
