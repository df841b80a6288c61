// Option orders of the price types other than the plain limit, matched against the five levels of the
// contract's book as the market data shows them (the levels' volumes are seen again by every order; the
// model does not take them away):
//   limit FOK (9)      the levels at or better than the price hold the whole quantity: it fills at once,
//                      level by level; else the whole order is cancelled;
//   market FOK (6)     the same over all five levels;
//   market FAK (4),
//   five-level FAK (5) fills what the five levels hold, the rest is cancelled;
//   market GFD (8)     fills what the levels hold, the rest rests and takes the book again with each move
//                      of the market until it is filled, cancelled or the day ends;
//   best other (2)     fills at the other side's best level up to its volume, the rest rests as a limit at
//                      that price; cancelled whole when that side is empty;
//   best own (3)       rests as a limit at its own side's best price (fills when the market crosses it);
//                      cancelled whole when that side is empty.
// Levels outside the price limits are not traded. A cancelled remainder is a fill record of kind '1'.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "PeerCore.h"
#include "TradeRecOptionOrder.h"

namespace {

struct Level {
  long long price, volume;
};

// One side of the book in trading order (asks upward from ask 1, bids downward from bid 1).
std::vector<Level> Side(const PeerInstrument& s, bool asks) {
  std::vector<Level> out;
  for (int i = 0; i < 5; ++i) {
    const long long volume = asks ? s.bookAsk[i] : s.bookBid[i];
    const long long price = asks ? s.Ask() + i * s.tick : s.Bid() - i * s.tick;
    if (volume <= 0 || price <= 0 || price < s.lower || price > s.upper) continue;
    out.push_back(Level{price, volume});
  }
  return out;
}

// The levels a buy (asks) or sell (bids) may take at the limit price (0: any price).
std::vector<Level> Reachable(const PeerInstrument& s, bool buy, long long limit) {
  std::vector<Level> out;
  for (const Level& l : Side(s, buy))
    if (limit <= 0 || (buy ? l.price <= limit : l.price >= limit)) out.push_back(l);
  return out;
}

long long BookVolume(const std::vector<Level>& levels) {
  long long n = 0;
  for (const Level& l : levels) n += l.volume;
  return n;
}

}  // namespace

long long PeerBroker::OptionMarketFreeze(const PeerInstrument& s, long long quantity) {
  const std::vector<Level> asks = Side(s, true);
  if (asks.empty()) return s.Ask();
  long long seen = 0;
  for (const Level& l : asks) {
    seen += l.volume;
    if (seen >= quantity) return l.price;
  }
  return asks.back().price;
}

void PeerBroker::MatchOptionOrder(PeerAccount& acc, PeerOrder& o, const PeerInstrument& s) {
  const bool buy = o.tradeType == 1;
  auto take = [&](const std::vector<Level>& levels) {
    for (const Level& l : levels) {
      const long long open = o.quantity - o.filled;
      if (open <= 0) break;
      Fill(acc, o, std::min(open, l.volume), l.price);
    }
  };
  auto cancelRest = [&] {
    PeerOrder* done = nullptr;
    if (o.filled < o.quantity) Cancel(acc, o.orderNo, &done);
  };
  auto rest = [&] {
    o.resting = true;
    m_resting.emplace_back(&acc - accounts.data(), static_cast<size_t>(&o - acc.orders.data()));
  };
  switch (o.priceType) {
    case KR_OPT_PRICE_LIMIT_FOK:
    case KR_OPT_PRICE_MARKET_FOK: {
      const std::vector<Level> levels = Reachable(s, buy, o.priceType == KR_OPT_PRICE_LIMIT_FOK ? o.price : 0);
      if (BookVolume(levels) >= o.quantity) take(levels);
      cancelRest();
      return;
    }
    case KR_OPT_PRICE_MARKET_FAK:
    case KR_OPT_PRICE_FIVE_FAK:
      take(Reachable(s, buy, 0));
      cancelRest();
      return;
    case KR_OPT_PRICE_MARKET_DAY:
      take(Reachable(s, buy, 0));
      if (o.filled < o.quantity) rest();
      return;
    case KR_OPT_PRICE_BEST_OTHER:
    case KR_OPT_PRICE_BEST_OWN: {
      const bool other = o.priceType == KR_OPT_PRICE_BEST_OTHER;
      const std::vector<Level> side = Side(s, other ? buy : !buy);
      if (side.empty()) return cancelRest();
      // From here on the order is a limit order at the best price.
      o.market = false;
      o.price = side[0].price;
      if (other) take(std::vector<Level>(1, side[0]));
      if (o.filled < o.quantity) rest();  // an own-side best price never crosses the other side
      return;
    }
    default:
      break;
  }
}

void PeerBroker::MatchRestingMarket(PeerAccount& acc, PeerOrder& o, const PeerInstrument& s) {
  for (const Level& l : Reachable(s, o.tradeType == 1, 0)) {
    const long long open = o.quantity - o.filled;
    if (open <= 0) break;
    Fill(acc, o, std::min(open, l.volume), l.price);
  }
}

bool CKR_PeerMarket::SetOptionBook(const std::string& code, const long long bid[5], const long long ask[5]) {
  auto it = m_index.find(code);
  if (it == m_index.end() || m_items[it->second].kind != KR_INSTR_OPTION) return false;
  const PeerInstrument built;
  for (int i = 0; i < 5; ++i)
    if ((bid && bid[i] < 0) || (ask && ask[i] < 0)) return false;
  PeerInstrument& s = m_items[it->second];
  for (int i = 0; i < 5; ++i) {
    s.bookBid[i] = bid ? bid[i] : built.bookBid[i];
    s.bookAsk[i] = ask ? ask[i] : built.bookAsk[i];
  }
  return true;
}

int CKR_TestPeer::SetOptionBook(const char* code, const long long bid[5], const long long ask[5]) {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  if (!code || !b.market.SetOptionBook(code, bid, ask)) return -1;
  b.MatchResting();
  return 0;
}
