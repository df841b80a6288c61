// The market-data center's moving market: standing requests of prices (1101-1104, 1106-1109), option
// indicators (1105) and the option ranking (1303), answered at once and then pushed after every step of the
// model with the rows of the contracts that moved (the ranking re-ranked every step). A standing request is
// kept per (connection, function, tag, request class); a newer one replaces the older. The indicators of
// the pricing kernel (PeerPricing) move with the option's and the underlying's prices.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "KrHeads.h"
#include "KrPeerMarket.h"
#include "KrPeerPricing.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "ToolBox.h"

namespace {

enum { kSessionStart = 93000000, kStepMs = 500 };

struct Standing {
  __int64 packId;
  std::vector<int> contracts;     // prices and indicators
  KRMD_struRankingReq query;      // the ranking
  // Per position in contracts: the slot of its contract (a contract listed twice has one slot). Per slot:
  // the price its last rows carried (when any went out) and its instrument in the market's list (-1:
  // unknown), resolved for the market's generation.
  std::vector<int> slot;
  std::vector<long long> sent;
  std::vector<char> hasSent;
  std::vector<int> at;
  int generation = -1;
};

// One answer frame, made under the market's lock and sent after it is released.
struct Frame {
  __int64 conn = 0, packId = 0;
  KR_struMarketAnsFrameHead head;
  std::vector<char> rows;
};

// The frames of one push, in sending order; their buffers are kept from push to push.
class Frames {
 public:
  Frame& Open(__int64 conn, __int64 packId, int funNo) {
    if (m_used == m_list.size()) m_list.emplace_back();
    Frame& f = m_list[m_used++];
    f.conn = conn;
    f.packId = packId;
    std::memset(&f.head, 0, sizeof f.head);
    f.head.nFunNo = funNo;
    f.rows.clear();
    return f;
  }
  void SendAll() {
    for (size_t i = 0; i < m_used; ++i) {
      Frame& f = m_list[i];
      KR_PeerSendMarket(f.conn, f.packId, f.head, f.rows.empty() ? nullptr : f.rows.data());
    }
    m_used = 0;
  }

 private:
  std::deque<Frame> m_list;  // a deque: a frame being filled stays where it is while the next opens
  size_t m_used = 0;
};

struct Prices {
  std::mutex mx;
  std::map<std::tuple<__int64, int, int, int>, Standing> standing;  // (connection, function, tag, class)
  long long steps = 0;
  int alone = 0;  // each contract in a frame of its own
  int stamp = 0;  // the step number in the 1104 rows' int at 212
  Frames pushes;  // used under mx
  // Contract number -> place in the market's instruments (the last of a number), for one generation.
  std::unordered_map<int, int> places;
  int placesGeneration = -1;
  std::set<std::string> withheld;  // codes left out of every price answer and push (a test's partial answers)
};

Prices& P() {
  static Prices* p = new Prices();  // kept for the process: connections may outlive a peer
  return *p;
}

bool Served(int funNo) {
  return (funNo >= 1101 && funNo <= 1109) || funNo == 1303;
}

// The session time of a step count: 09:30:00.000 plus a fixed time per step (HHMMSSmmm).
int SessionTime(long long steps) {
  long long ms = 9LL * 3600000 + 30LL * 60000 + steps * kStepMs;
  ms %= 24LL * 3600000;
  return int(ms / 3600000 * 10000000 + ms / 60000 % 60 * 100000 + ms % 60000);
}

long long Volume(const PeerInstrument& s, long long steps) {
  return steps * (s.contractNo % 7 + 1) * 10;
}

void Put(std::vector<char>& out, const void* p, size_t n) {
  out.insert(out.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
}

// The two ints the second price source's rows carry after the first source's row.
void PutSecondSource(std::vector<char>& out, const PeerInstrument& s, long long steps) {
  const int32_t extra[2] = {int32_t(s.last / s.tick), int32_t(steps)};
  Put(out, extra, sizeof extra);
}

// The option market's phase as the price rows carry it: the phase character and the Shenzhen suspension
// flag (a command of the tests; continuous trading, not suspended, by default), then two fixed characters.
struct PhaseState {
  std::mutex mx;
  char phase = 'T', suspended = '0';
};
PhaseState& Phase() {
  static PhaseState* p = new PhaseState();  // kept for the process, as the other market controls
  return *p;
}
void OptionPhase(const PeerInstrument&, char status[4]) {
  PhaseState& p = Phase();
  std::lock_guard<std::mutex> lock(p.mx);
  status[0] = p.phase;
  status[1] = p.suspended;
  status[2] = '1';
  status[3] = '1';
}

// An option's open interest as its price rows and its ranking values carry it.
long long OpenInterest(const PeerInstrument& s) { return 1000 + s.contractNo % 97 * 10; }

// One row of a price function for an instrument, appended to out.
void PriceRow(int funNo, const PeerInstrument& s, long long steps, int stamp, std::vector<char>& out) {
  const int time = SessionTime(steps);
  const long long vol = Volume(s, steps);
  const uint32_t high = uint32_t(std::max(s.prevClose, s.last)), low = uint32_t(std::min(s.prevClose, s.last));
  switch (funNo) {
    case 1104:
    case 1109: {
      KRMD_struOptionPrice r;
      std::memset(&r, 0, sizeof r);
      r.nContractNo = s.contractNo;
      r.nTime = time;
      r.iOpenInterest = OpenInterest(s);
      r.iTotalVolume = vol;
      r.dTotalAmount = double(vol) * double(s.last) * s.unit / 10000.0;
      r.nPreSettlePrice = uint32_t(s.prevClose);
      r.nOpenPrice = uint32_t(s.prevClose);
      r.nHighPrice = high;
      r.nLowPrice = low;
      r.nLastPrice = uint32_t(s.last);
      for (int i = 0; i < 5; ++i) {
        r.arrnBidPrice[i] = s.bookBid[i] > 0 ? uint32_t(std::max(s.Bid() - i * s.tick, 0LL)) : 0;
        r.arriBidVolume[i] = s.bookBid[i];
        r.arrnAskPrice[i] = s.bookAsk[i] > 0 ? uint32_t(s.Ask() + i * s.tick) : 0;
        r.arriAskVolume[i] = s.bookAsk[i];
      }
      OptionPhase(s, r.arrcStatus);
      r.nPrice208 = uint32_t(s.upper);
      r.nPrice212 = uint32_t(s.lower);
      if (stamp) r.nPrice204 = uint32_t(steps);
      Put(out, &r, funNo == 1104 ? sizeof r : 204);  // the second source's row is the first 204 bytes
      return;
    }
    case 1103:
    case 1108: {
      KRMD_struFuturePrice r;
      std::memset(&r, 0, sizeof r);
      r.nContractNo = s.contractNo;
      r.nTime = time;
      r.nRefPrice = uint32_t(s.prevClose);
      r.arrnPrice64[0] = uint32_t(s.prevClose);
      r.arrnPrice64[1] = high;
      r.arrnPrice64[2] = low;
      r.arrnPrice64[3] = uint32_t(s.last);
      r.iQuantity80 = vol;
      for (int i = 0; i < 5; ++i) {
        r.arrnLadder1[i] = uint32_t(std::max(s.Bid() - i * s.tick, 0LL));
        r.arrnVolume1[i] = uint32_t(5 * (i + 1));
        r.arrnLadder2[i] = uint32_t(s.Ask() + i * s.tick);
        r.arrnVolume2[i] = uint32_t(6 * (i + 1));
      }
      Put(out, &r, sizeof r);
      if (funNo == 1108) PutSecondSource(out, s, steps);
      return;
    }
    case 1101:
    case 1106: {
      KRMD_struStockPrice r;
      std::memset(&r, 0, sizeof r);
      r.nContractNo = s.contractNo;
      r.nTime = time;
      r.nRefPrice = uint32_t(s.prevClose);
      r.nOpenPrice = uint32_t(s.prevClose);
      r.nHighPrice = high;
      r.nLowPrice = low;
      r.nLastPrice = uint32_t(s.last);
      for (int i = 0; i < 10; ++i) {
        r.arrnAskPrice[i] = uint32_t(std::min(s.Ask() + i * s.tick, s.upper));
        r.arrnAskVolume[i] = uint32_t(100 * (i + 1));
        r.arrnBidPrice[i] = uint32_t(std::max(s.Bid() - i * s.tick, s.lower));
        r.arrnBidVolume[i] = uint32_t(200 * (i + 1));
      }
      r.iTotalVolume = vol * 100;
      r.dTotalAmount = double(r.iTotalVolume) * double(s.last) / 10000.0;
      r.nHighLimitPrice = uint32_t(s.upper);
      r.nLowLimitPrice = uint32_t(s.lower);
      Put(out, &r, sizeof r);
      if (funNo == 1106) PutSecondSource(out, s, steps);
      return;
    }
    case 1102:
    case 1107: {
      KRMD_struStockBrief r;
      std::memset(&r, 0, sizeof r);
      r.nValue0 = s.contractNo;
      r.nTime = time;
      r.nRefPrice = uint32_t(s.prevClose);
      r.arrnPrice[0] = uint32_t(s.prevClose);
      r.arrnPrice[1] = high;
      r.arrnPrice[2] = low;
      r.arrnPrice[3] = uint32_t(s.last);
      r.iQuantity = vol * 100;
      r.dAmount = double(r.iQuantity) * double(s.last) / 10000.0;
      Put(out, &r, sizeof r);
      if (funNo == 1107) PutSecondSource(out, s, steps);
      return;
    }
    default:
      return;
  }
}

// The indicator values the kernel does not serve (and the ranking's field 11), derived from the price.
int64_t IndicatorValue(const PeerInstrument& s, int field) {
  return int64_t(s.last) * (field + 1) + (s.strike % 10000) + field;
}

// The peer's trading date: the configured one, else today.
int TradingDate(const KR_PeerCore& c) {
  int date = c.cfg.tradingDate;
  if (date <= 0) KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}

// The kernel's inputs of an option at the market's prices (S: the underlying's last price, 0 when the
// underlying is not in the market).
krkernel::KrPeerOptionInputs KernelInputs(const CKR_PeerMarket& m, const PeerInstrument& s, int tradingDate) {
  krkernel::KrPeerOptionInputs in;
  const PeerInstrument* u = m.Find(s.underlying);
  in.kind = s.callPut == '0' ? 0 : 1;
  in.T = krkernel::KrPeerYears(s.expireDate, tradingDate);
  in.S = u ? double(u->last) / 10000.0 : 0.0;
  in.K = double(s.strike) / 10000.0;
  in.r = krkernel::KR_PEER_RATE;
  in.vol = krkernel::KrPeerModelVolatility(s.underlying.c_str());
  in.last = double(s.last) / 10000.0;
  return in;
}

// What an indicator row set depends on: the option's and the underlying's last prices.
long long IndicatorKey(const CKR_PeerMarket& m, const PeerInstrument& s) {
  const PeerInstrument* u = m.Find(s.underlying);
  return s.last * 1000003LL + (u ? u->last : 0);
}

// The 14 indicator rows of an option (ids 601..610, 616..619 as fields 0..13).
void IndicatorRows(const CKR_PeerMarket& m, const PeerInstrument& s, int tradingDate, std::vector<char>& out) {
  const krkernel::KrPeerOptionInputs in = KernelInputs(m, s, tradingDate);
  for (int fld = 0; fld < 14; ++fld) {
    long long v = 0;
    if (!krkernel::KrPeerKernelIndicator(fld, in, &v)) v = IndicatorValue(s, fld);
    const KRMD_struOptionIndex r = {s.contractNo, fld, v};
    Put(out, &r, sizeof r);
  }
}

int RowSize(int funNo) {
  switch (funNo) {
    case 1101:
      return 264;
    case 1102:
      return 44;
    case 1103:
      return 220;
    case 1104:
      return 216;
    case 1105:
      return 16;
    case 1106:
      return 272;
    case 1107:
      return 52;
    case 1108:
      return 228;
    case 1109:
      return 204;
    default:
      return 0;
  }
}

// Completes the head of a frame of one function's rows.
void CloseRows(Frame& f) {
  const int size = RowSize(f.head.nFunNo);
  f.head.nItemGroups = 1;
  f.head.nItemCount[0] = int(f.rows.size() / size_t(size));
  f.head.nItemSize[0] = size;
}

// The option contracts ordered by the query's field (descending or not): 0 the contract code, 9 the bid, 10
// the ask, any other field the last price; ties keep the chain order.
std::vector<const PeerInstrument*> Ranked(const std::vector<const PeerInstrument*>& options, int field,
                                          bool descending) {
  std::vector<const PeerInstrument*> ranked = options;
  if (field == 0) {
    std::stable_sort(ranked.begin(), ranked.end(), [&](const PeerInstrument* a, const PeerInstrument* b) {
      return descending ? a->code > b->code : a->code < b->code;
    });
    return ranked;
  }
  auto key = [field](const PeerInstrument* s) { return field == 9 ? s->Bid() : field == 10 ? s->Ask() : s->last; };
  std::stable_sort(ranked.begin(), ranked.end(), [&](const PeerInstrument* a, const PeerInstrument* b) {
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
  return ranked;
}

// The ranking page of a query: option contracts ordered by the field's value (order 1: descending), from
// the first rank for count rows; values of the last, bid, ask and one indicator field for each, and the
// price fields a watch list shows beside them (previous settlement, open, high, low, the first bid and ask
// volumes, open interest) as the price rows carry them.
void RankingFrame(Frame& f, const KRMD_struRankingReq& q, const std::vector<const PeerInstrument*>& ranked) {
  const int first = std::max(q.nFirstRank, 1) - 1, count = std::max(q.nRowCount, 0);
  std::vector<int32_t> numbers;
  std::vector<KRMD_struRanking> values;
  for (int i = first; i < int(ranked.size()) && i < first + count; ++i) {
    const PeerInstrument& s = *ranked[size_t(i)];
    numbers.push_back(s.contractNo);
    values.push_back({s.contractNo, 3, s.last});
    values.push_back({s.contractNo, 9, s.Bid()});
    values.push_back({s.contractNo, 10, s.Ask()});
    values.push_back({s.contractNo, 11, IndicatorValue(s, 11)});
    values.push_back({s.contractNo, 4, s.prevClose});
    values.push_back({s.contractNo, 5, s.prevClose});
    values.push_back({s.contractNo, 7, std::max(s.prevClose, s.last)});
    values.push_back({s.contractNo, 8, std::min(s.prevClose, s.last)});
    values.push_back({s.contractNo, 12, s.bookBid[0]});
    values.push_back({s.contractNo, 13, s.bookAsk[0]});
    values.push_back({s.contractNo, 18, OpenInterest(s)});
  }
  Put(f.rows, numbers.data(), numbers.size() * 4);
  Put(f.rows, values.data(), values.size() * sizeof(KRMD_struRanking));
  f.head.nItemGroups = 2;
  f.head.nItemCount[0] = int(numbers.size());
  f.head.nItemSize[0] = 4;
  f.head.nItemCount[1] = int(values.size());
  f.head.nItemSize[1] = sizeof(KRMD_struRanking);
}

// The orders of the options the queries ask for, each made once a push.
class Rankings {
 public:
  explicit Rankings(const CKR_PeerMarket& m) : m_market(m) {}
  const std::vector<const PeerInstrument*>& Get(const KRMD_struRankingReq& q) {
    const int field = q.nSortFieldId == 0 || q.nSortFieldId == 9 || q.nSortFieldId == 10 ? q.nSortFieldId : 3;
    const bool descending = q.nOrder == 1;
    auto it = m_ranked.find({field, descending});
    if (it != m_ranked.end()) return it->second;
    if (!m_haveOptions) m_options = m_market.Options();
    m_haveOptions = true;
    return m_ranked[{field, descending}] = Ranked(m_options, field, descending);
  }

 private:
  const CKR_PeerMarket& m_market;
  std::vector<const PeerInstrument*> m_options;
  std::map<std::pair<int, bool>, std::vector<const PeerInstrument*>> m_ranked;
  bool m_haveOptions = false;
};

// Slots of a request's contracts: one per contract, whichever position lists it first.
void Slot(Standing& st) {
  std::unordered_map<int, int> slots;
  st.slot.resize(st.contracts.size());
  for (size_t i = 0; i < st.contracts.size(); ++i) {
    auto e = slots.emplace(st.contracts[i], int(slots.size()));
    st.slot[i] = e.first->second;
  }
  st.sent.assign(slots.size(), 0);
  st.hasSent.assign(slots.size(), 0);
  st.at.assign(slots.size(), -1);
  st.generation = -1;
}

// The request's slots against the market's instruments, when the market was built again since.
void Resolve(Prices& p, Standing& st, const CKR_PeerMarket& m) {
  if (st.generation == m.Generation()) return;
  if (p.placesGeneration != m.Generation()) {
    p.places.clear();
    const std::vector<PeerInstrument>& items = m.Instruments();
    for (size_t i = 0; i < items.size(); ++i) p.places[items[i].contractNo] = int(i);
    p.placesGeneration = m.Generation();
  }
  for (size_t i = 0; i < st.contracts.size(); ++i) {
    auto it = p.places.find(st.contracts[i]);
    st.at[size_t(st.slot[i])] = it == p.places.end() ? -1 : it->second;
  }
  st.generation = m.Generation();
}

// The rows of a standing request's contracts: all of them (movedOnly false) or those whose price moved since
// the request's last rows, in frames as the push mode says.
void ContractFrames(Prices& p, Frames& out, __int64 conn, Standing& st, int funNo, const CKR_PeerMarket& m,
                    bool movedOnly, long long steps, int alone, int stamp, int tradingDate) {
  Resolve(p, st, m);
  const std::vector<PeerInstrument>& items = m.Instruments();
  const size_t rowBytes = size_t(funNo == 1105 ? 14 * sizeof(KRMD_struOptionIndex) : RowSize(funNo));
  Frame* f = nullptr;
  for (size_t i = 0; i < st.contracts.size(); ++i) {
    const size_t k = size_t(st.slot[i]);
    if (st.at[k] < 0) continue;
    const PeerInstrument& s = items[size_t(st.at[k])];
    if (!p.withheld.empty() && p.withheld.count(s.code)) continue;  // as if not moved: sent once released
    const long long key = funNo == 1105 ? IndicatorKey(m, s) : s.last;
    if (movedOnly && st.hasSent[k] && st.sent[k] == key) continue;
    st.sent[k] = key;
    st.hasSent[k] = 1;
    if (!f) {
      f = &out.Open(conn, st.packId, funNo);
      if (!alone) f->rows.reserve(rowBytes * st.contracts.size());
    }
    if (funNo == 1105) {
      IndicatorRows(m, s, tradingDate, f->rows);
    } else {
      PriceRow(funNo, s, steps, stamp, f->rows);
    }
    if (alone) {
      CloseRows(*f);
      f = nullptr;
    }
  }
  if (f)
    CloseRows(*f);
  else if (!movedOnly && !alone)
    CloseRows(out.Open(conn, st.packId, funNo));  // the answer of a request none of whose contracts is known
}

}  // namespace

bool PeerServeMarketPrices(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  if (!Served(req.nFunNo)) return false;
  const int size = req.nItemGroups >= 1 ? req.nItemSize[0] : 0;
  const int64_t count = req.nItemGroups >= 1 ? std::max(req.nItemCount[0], 0) : 0;
  if (count * size > int64_t(len) - int64_t(sizeof req)) {
    PeerMarketError(c, connId, packId, req.nFunNo, KR_PEER_ERR_MALFORMED, "请求的行超出了数据");
    return true;
  }
  Standing st;
  st.packId = packId;
  std::memset(&st.query, 0, sizeof st.query);
  const char* rows = frame + sizeof req;
  if (req.nFunNo == 1303) {
    if (size != int(sizeof(KRMD_struRankingReq)) || count < 1) {
      PeerMarketError(c, connId, packId, 1303, KR_PEER_ERR_MALFORMED, "排名请求没有查询行");
      return true;
    }
    std::memcpy(&st.query, rows, sizeof st.query);
  } else {
    if (size != 4) {
      PeerMarketError(c, connId, packId, req.nFunNo, KR_PEER_ERR_MALFORMED, "请求行不是合约号");
      return true;
    }
    for (int64_t i = 0; i < count; ++i) {
      int32_t n;
      std::memcpy(&n, rows + i * 4, 4);
      st.contracts.push_back(n);
    }
  }
  Slot(st);
  Prices& p = P();
  std::lock_guard<std::mutex> plock(p.mx);
  Standing& kept = p.standing[std::make_tuple(connId, req.nFunNo, int(req.cTag), req.nReqClass)];
  kept = std::move(st);
  // The current rows at once.
  Frames out;
  {
    std::lock_guard<std::mutex> lock(c.broker.mx);
    if (req.nFunNo == 1303) {
      Rankings rankings(c.broker.market);
      RankingFrame(out.Open(connId, packId, 1303), kept.query, rankings.Get(kept.query));
    } else {
      ContractFrames(p, out, connId, kept, req.nFunNo, c.broker.market, false, p.steps, 0, p.stamp, TradingDate(c));
    }
  }
  out.SendAll();
  return true;
}

void PeerPushMarketStep(KR_PeerCore& c, int steps) {
  Prices& p = P();
  std::lock_guard<std::mutex> plock(p.mx);
  p.steps += steps;
  const std::vector<__int64> clients = KR_PeerClients();
  const std::set<__int64> alive(clients.begin(), clients.end());
  const int tradingDate = TradingDate(c);
  {
    // The frames are made from the market under its lock and sent after it is released.
    std::lock_guard<std::mutex> lock(c.broker.mx);
    Rankings rankings(c.broker.market);
    // The rankings first, then the prices and indicators.
    for (int pass = 0; pass < 2; ++pass) {
      for (auto it = p.standing.begin(); it != p.standing.end();) {
        const __int64 conn = std::get<0>(it->first);
        if (!alive.count(conn)) {
          it = p.standing.erase(it);  // its connection is gone
          continue;
        }
        const int funNo = std::get<1>(it->first);
        Standing& st = it->second;
        if (funNo == 1303 && pass == 0)  // the tag comes back with the pack id
          RankingFrame(p.pushes.Open(conn, st.packId, 1303), st.query, rankings.Get(st.query));
        else if (funNo != 1303 && pass == 1)
          ContractFrames(p, p.pushes, conn, st, funNo, c.broker.market, true, p.steps, p.alone, p.stamp,
                         tradingDate);
        ++it;
      }
    }
  }
  p.pushes.SendAll();
}

void KR_PeerWithholdQuote(const char* code, int on) {
  Prices& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  if (!code) {
    p.withheld.clear();
    return;
  }
  if (on)
    p.withheld.insert(code);
  else
    p.withheld.erase(code);
}

void KR_PeerSetPushMode(int alone, int stamp) {
  Prices& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  p.alone = alone;
  p.stamp = stamp;
}

int KR_PeerStandingCount(int funNo) {
  Prices& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  int n = 0;
  for (const auto& e : p.standing)
    if (funNo == 0 || std::get<1>(e.first) == funNo) ++n;
  return n;
}

long long KR_PeerSessionSteps() {
  Prices& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  return p.steps;
}

bool PeerIndicatorInputs(KR_PeerCore& c, const char* code, krkernel::KrPeerOptionInputs* out) {
  const int date = TradingDate(c);
  std::lock_guard<std::mutex> lock(c.broker.mx);
  const PeerInstrument* s = code ? c.broker.market.Find(code) : nullptr;
  if (!s || s->kind != KR_INSTR_OPTION) return false;
  if (out) *out = KernelInputs(c.broker.market, *s, date);
  return true;
}

void KR_PeerSetOptionPhase(char phase, char suspended) {
  PhaseState& p = Phase();
  std::lock_guard<std::mutex> lock(p.mx);
  p.phase = phase;
  p.suspended = suspended;
}
