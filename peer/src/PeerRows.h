// The heads that the peer's account rows share: who the row belongs to, what it trades, where it stands in
// its stream, and which order it speaks of. The three row families name these fields apart, so there is one
// filler a family; the caller passes the market (each answer has its own default for an unknown code).
#pragma once

#include <cstddef>
#include <string>

#include "PeerBroker.h"
#include "PeerHandlers.h"

// Stock rows: holder account, security code and name.
template <class R>
void PeerStockHead(const PeerBroker& b, const PeerAccount& acc, const std::string& code, const PeerInstrument* s,
                   int market, int seq, R& r) {
  PeerBroker::AccountTexts(acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.nMarket = market;
  PeerCopyText(r.szHolderAccount, sizeof r.szHolderAccount, b.HolderOf(acc, market).c_str());
  PeerCopyText(r.szSecCode, sizeof r.szSecCode, code.c_str());
  if (s) PeerCopyText(r.szSecName, sizeof r.szSecName, s->name.c_str());
  PeerBroker::PositionText(r.szPosition, sizeof r.szPosition, seq);
}

// Option rows: fund account, holder account and the contract's texts with its underlying.
template <class R>
void PeerOptionHead(const PeerBroker& b, const PeerAccount& acc, const std::string& code, int market, int seq, R& r) {
  PeerBroker::AccountTexts(acc, r.szAccText1, r.szAccText2, r.szFundAccount);
  r.nMarket = market;
  PeerCopyText(r.szHolderAccount, sizeof r.szHolderAccount, b.HolderOf(acc, market).c_str());
  b.OptionTexts(code, r.szContractCode, r.szTradeCode, r.szContractName, r.szSecCode, r.szUnderlyingName);
  PeerBroker::PositionText(r.szPosition, sizeof r.szPosition, seq);
}

// Futures rows: trading code, contract code and name.
template <class R>
void PeerFutureHead(const PeerBroker& b, const PeerAccount& acc, const std::string& code, const PeerInstrument* s,
                    int market, int seq, R& r) {
  PeerBroker::AccountTexts(acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.nMarket = market;
  PeerCopyText(r.szTradeCode, sizeof r.szTradeCode, b.HolderOf(acc, market).c_str());
  PeerCopyText(r.szContractCode, sizeof r.szContractCode, code.c_str());
  if (s) PeerCopyText(r.szContractName, sizeof r.szContractName, s->name.c_str());
  PeerBroker::PositionText(r.szPosition, sizeof r.szPosition, seq);
}

// The order a row speaks of: its number (twice: as ordered and as declared), its batch, and what was asked.
template <class R, size_t N2, size_t N3>
void PeerOrderTexts(const PeerOrder& o, R& r, char (&declared)[N2], char (&batch)[N3]) {
  PeerCopyText(r.szOrderNo, sizeof r.szOrderNo, o.orderNo.c_str());
  PeerCopyText(declared, N2, o.orderNo.c_str());
  PeerCopyText(batch, N3, o.batchNo.c_str());
  r.llOrderQty = o.quantity;
  r.llOrderPrice = o.price;
}
