// Tick histories of the peer's market and the standing tick requests (1200 stocks, 1201 compact index ticks, 1202
// futures, 1203 options). The day starts with an opening tick of every instrument at 09:30:00; each step of the walk
// moves the simulated clock by 3 s and adds a tick to every instrument whose price moved, until 15:00:00 (6,600
// steps); later steps add none until a new day. A tick request is answered with the ticks after its since time,
// sampled by its interval (the first tick of each interval; 0 takes every tick), and then with each new tick as it
// happens, under the request's own pack id, until the client asks again for that code.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "KrHeads.h"
#include "KrPeerMarket.h"
#include "PeerCore.h"
#include "PeerInternal.h"

namespace {

const int kOpenMs = (9 * 3600 + 30 * 60) * 1000;
const int kStepMs = 3000;
const int kCloseMs = 15 * 3600 * 1000;  // the day's last tick; later steps add none

struct History {
  int funNo = 1200;  // the function whose rows it holds
  int slot = 72;
  std::vector<char> rows;
  std::vector<int32_t> times;
  long long last = 0, open = 0, high = 0, low = 0;
  int64_t volume = 0;
  double amount = 0;
};

struct TickStanding {
  __int64 conn, packId;
  int funNo, code, period;
  int32_t sent;  // time of the last tick sent
  int bucket;    // interval of the last tick sent
};

struct TickBook {
  std::mutex mx;
  int clockMs = kOpenMs;
  std::map<int, History> history;  // contract number -> the day's ticks
  std::vector<TickStanding> standing;
};

TickBook& Book() {
  static TickBook* b = new TickBook();  // kept for the life of the process: connections may outlive a peer
  return *b;
}

int32_t TimeOfDay(int ms) {
  const int s = ms / 1000;
  return ((s / 3600) * 10000 + (s / 60 % 60) * 100 + s % 60) * 1000 + ms % 1000;
}

int SecondOfDay(int32_t t) {
  const int s = t / 1000;
  return (s / 10000) * 3600 + (s / 100 % 100) * 60 + s % 100;
}

int FunOf(const PeerInstrument& s) {
  switch (s.kind) {
    case KR_INSTR_OPTION:
      return 1203;
    case KR_INSTR_FUTURE:
      return 1202;
    default:
      return s.snapshotType == 1 ? 1201 : 1200;
  }
}

int SlotOf(int funNo) {
  return funNo == 1200 ? 72 : funNo == 1201 ? 44 : 76;
}

// The instrument's tick at the clock's time into its history.
void AddTick(History& h, const PeerInstrument& s, int32_t time) {
  const long long move = h.last ? std::llabs(s.last - h.last) / std::max(s.tick, 1LL) : 0;
  const int64_t qty = (move + 1) * (s.kind == KR_INSTR_STOCK || s.kind == KR_INSTR_INDEX ? 100 : 1);
  h.last = s.last;
  if (!h.open) h.open = h.high = h.low = s.last;
  h.high = std::max(h.high, s.last);
  h.low = std::min(h.low, s.last);
  h.volume += qty;
  h.amount += double(qty) * double(s.last) / 10000.0 * (s.kind == KR_INSTR_OPTION ? s.unit : 1);
  std::vector<char> row(size_t(h.slot), 0);
  char* r = row.data();
  const uint32_t ref = uint32_t(s.prevClose), open = uint32_t(h.open), high = uint32_t(h.high), low = uint32_t(h.low),
                 last = uint32_t(s.last);
  switch (h.funNo) {
    case 1203: {
      KRMD_struOptionTick t;
      std::memset(&t, 0, sizeof t);
      t.nContractNo = s.contractNo;
      t.nTime = time;
      t.iOpenInterest = 1000 + h.volume / 2;
      t.iTotalVolume = h.volume;
      t.dTotalAmount = h.amount;
      t.nPreSettlePrice = ref;
      t.nOpenPrice = open;
      t.nPrice52 = high;
      t.nPrice56 = low;
      t.nLastPrice = last;
      t.arrcStatus[0] = 'T';
      std::memcpy(r, &t, sizeof t);
      break;
    }
    case 1202: {
      KRMD_struFutureTick t;
      std::memset(&t, 0, sizeof t);
      t.nContractNo = s.contractNo;
      t.nTime = time;
      t.nRefPrice = ref;
      t.arrnPrice24[0] = open;
      t.arrnPrice24[1] = high;
      t.arrnPrice24[2] = low;
      t.arrnPrice24[3] = last;
      t.iValue40 = h.volume;
      t.dValue48 = h.amount;
      t.arrnPrice64[0] = uint32_t(s.Bid());
      t.arrnPrice64[1] = uint32_t(s.Ask());
      std::memcpy(r, &t, sizeof t);
      break;
    }
    case 1201: {
      KRMD_struStockBrief t;
      std::memset(&t, 0, sizeof t);
      t.nValue0 = s.contractNo;
      t.nTime = time;
      t.nRefPrice = ref;
      t.arrnPrice[0] = open;
      t.arrnPrice[1] = high;
      t.arrnPrice[2] = low;
      t.arrnPrice[3] = last;
      t.iQuantity = h.volume;
      t.dAmount = h.amount;
      std::memcpy(r, &t, sizeof t);
      break;
    }
    default: {
      KRMD_struStockTick t;
      std::memset(&t, 0, sizeof t);
      t.nContractNo = s.contractNo;
      t.nTime = time;
      t.nRefPrice = ref;
      t.nOpenPrice = open;
      t.nPrice20 = high;
      t.nPrice24 = low;
      t.nLastPrice = last;
      t.iTotalVolume = h.volume;
      t.dTotalAmount = h.amount;
      t.nValue64 = uint32_t(s.Bid());
      t.nValue68 = uint32_t(s.Ask());
      std::memcpy(r, &t, sizeof t);
      break;
    }
  }
  h.rows.insert(h.rows.end(), row.begin(), row.end());
  h.times.push_back(time);
}

// Rows of h after `after` sampled by the interval, continuing from the subscription's last interval.
std::vector<char> Sample(const History& h, int32_t after, int period, int& bucket, int32_t& sent) {
  std::vector<char> out;
  const size_t from = size_t(std::upper_bound(h.times.begin(), h.times.end(), after) - h.times.begin());
  for (size_t i = from; i < h.times.size(); ++i) {
    if (period > 0) {
      const int b = SecondOfDay(h.times[i]) / period;
      if (b <= bucket) continue;
      bucket = b;
    }
    out.insert(out.end(), h.rows.begin() + i * h.slot, h.rows.begin() + (i + 1) * h.slot);
    sent = h.times[i];
  }
  return out;
}

struct Outgoing {
  __int64 conn, packId;
  int funNo, slot;
  std::vector<char> rows;
};

void SendTicks(std::vector<Outgoing>& out) {
  for (Outgoing& o : out)
    KR_PeerSendMarketRows(o.conn, o.packId, o.funNo, o.rows.data(), int(o.rows.size() / size_t(o.slot)), o.slot);
}

void OpenDay(TickBook& b, const CKR_PeerMarket& market) {
  b.clockMs = kOpenMs;
  b.history.clear();
  for (const PeerInstrument& s : market.Instruments()) {
    History& h = b.history[s.contractNo];
    h.funNo = FunOf(s);
    h.slot = SlotOf(h.funNo);
    AddTick(h, s, TimeOfDay(b.clockMs));
  }
}

}  // namespace

void PeerTicksOpenDay(KR_PeerCore& c, bool keepStanding) {
  TickBook& b = Book();
  std::lock_guard<std::mutex> lock(b.mx);
  OpenDay(b, c.broker.market);  // the caller holds the broker's lock
  if (!keepStanding) b.standing.clear();
  for (TickStanding& s : b.standing) {
    s.sent = 0;
    s.bucket = -1;
  }
}

void PeerTicksRecordStep(KR_PeerCore& c) {
  TickBook& b = Book();
  std::lock_guard<std::mutex> lock(b.mx);
  if (b.clockMs + kStepMs > kCloseMs) return;  // closed: the histories stay as they are until a new day
  b.clockMs += kStepMs;
  const int32_t now = TimeOfDay(b.clockMs);
  for (const PeerInstrument& s : c.broker.market.Instruments()) {
    auto it = b.history.find(s.contractNo);
    if (it == b.history.end()) continue;
    if (it->second.last != s.last) AddTick(it->second, s, now);
  }
}

void PeerTicksPushNew() {
  TickBook& b = Book();
  std::vector<Outgoing> out;
  const std::vector<__int64> clients = KR_PeerClients();
  {
    std::lock_guard<std::mutex> lock(b.mx);
    // Standing requests of connections that went are forgotten.
    b.standing.erase(std::remove_if(b.standing.begin(), b.standing.end(),
                                    [&](const TickStanding& s) {
                                      return std::find(clients.begin(), clients.end(), s.conn) == clients.end();
                                    }),
                     b.standing.end());
    for (TickStanding& s : b.standing) {
      auto h = b.history.find(s.code);
      if (h == b.history.end()) continue;
      std::vector<char> rows = Sample(h->second, s.sent, s.period, s.bucket, s.sent);
      if (!rows.empty()) out.push_back({s.conn, s.packId, h->second.funNo, h->second.slot, std::move(rows)});
    }
  }
  SendTicks(out);
}

bool PeerServeMarketTicks(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  const int funNo = req.nFunNo;
  if (funNo < 1200 || funNo > 1203) return false;
  const int64_t size = req.nItemGroups >= 1 ? req.nItemSize[0] : 0;
  if (req.nItemCount[0] < 1 || size < int64_t(sizeof(KRMD_struTickReq)) || int64_t(sizeof req) + size > int64_t(len)) {
    PeerMarketError(c, connId, packId, funNo, KR_PEER_ERR_MALFORMED, "分笔请求没有代码");
    return true;
  }
  KRMD_struTickReq row;
  std::memcpy(&row, frame + sizeof req, sizeof row);
  int rowFun = 0;
  {
    std::lock_guard<std::mutex> lock(c.broker.mx);
    for (const PeerInstrument& s : c.broker.market.Instruments())
      if (s.contractNo == row.nContractNo) rowFun = FunOf(s);
  }
  // 1200 and 1201 both name stocks; the rows are those of the instrument's form.
  const bool fits = rowFun == funNo || ((funNo == 1200 || funNo == 1201) && (rowFun == 1200 || rowFun == 1201));
  if (!fits) {
    PeerMarketError(c, connId, packId, funNo, KR_PEER_ERR_MALFORMED, "分笔请求的合约不存在");
    return true;
  }
  TickBook& b = Book();
  std::vector<Outgoing> out;
  {
    std::lock_guard<std::mutex> lock(b.mx);
    // The code's earlier request on this connection is replaced.
    b.standing.erase(std::remove_if(b.standing.begin(), b.standing.end(),
                                    [&](const TickStanding& s) { return s.conn == connId && s.code == row.nContractNo; }),
                     b.standing.end());
    TickStanding s{connId, packId, rowFun, row.nContractNo, std::max(row.nPeriod, 0), row.nFromTime, -1};
    auto h = b.history.find(row.nContractNo);
    if (h != b.history.end()) {
      std::vector<char> rows = Sample(h->second, row.nFromTime, s.period, s.bucket, s.sent);
      if (!rows.empty()) out.push_back({connId, packId, rowFun, h->second.slot, std::move(rows)});
    }
    b.standing.push_back(s);
  }
  SendTicks(out);
  return true;
}

int KR_PeerTickCount(int contractNo) {
  TickBook& b = Book();
  std::lock_guard<std::mutex> lock(b.mx);
  auto h = b.history.find(contractNo);
  return h == b.history.end() ? 0 : int(h->second.times.size());
}

int KR_PeerLastTickTime(int contractNo) {
  TickBook& b = Book();
  std::lock_guard<std::mutex> lock(b.mx);
  auto h = b.history.find(contractNo);
  return h == b.history.end() || h->second.times.empty() ? 0 : h->second.times.back();
}
