// The market-data center's moving market: standing requests of prices (1101-1104, 1106-1109), option
// indicators (1105) and the option ranking (1303), answered at once and then pushed after every step of the
// model with the rows of the contracts that moved (the ranking re-ranked every step). A standing request is
// kept per (connection, function, tag, request class); a newer one replaces the older.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "KrHeads.h"
#include "KrPeerMarket.h"
#include "PeerCore.h"
#include "PeerInternal.h"

namespace {

enum { kSessionStart = 93000000, kStepMs = 500 };

struct Standing {
  __int64 packId;
  std::vector<int> contracts;     // prices and indicators
  KRMD_struRankingReq query;      // the ranking
  std::map<int, long long> sent;  // contract number -> the price its last rows carried
};

struct Prices {
  std::mutex mx;
  std::map<std::tuple<__int64, int, int, int>, Standing> standing;  // (connection, function, tag, class)
  long long steps = 0;
  int alone = 0;  // each contract in a frame of its own
  int stamp = 0;  // the step number in the 1104 rows' int at 212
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
      r.iOpenInterest = 1000 + s.contractNo % 97 * 10;
      r.iTotalVolume = vol;
      r.dTotalAmount = double(vol) * double(s.last) * s.unit / 10000.0;
      r.nPreSettlePrice = uint32_t(s.prevClose);
      r.nOpenPrice = uint32_t(s.prevClose);
      r.nHighPrice = high;
      r.nLowPrice = low;
      r.nLastPrice = uint32_t(s.last);
      for (int i = 0; i < 5; ++i) {
        r.arrnBidPrice[i] = uint32_t(std::max(s.Bid() - i * s.tick, 0LL));
        r.arriBidVolume[i] = 10 * (i + 1);
        r.arrnAskPrice[i] = uint32_t(s.Ask() + i * s.tick);
        r.arriAskVolume[i] = 20 * (i + 1);
      }
      std::memcpy(r.arrcStatus, "T111", 4);
      if (stamp) r.nPrice212 = uint32_t(steps);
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

// The 14 indicator values of an option, derived from its price.
int64_t IndicatorValue(const PeerInstrument& s, int field) {
  return int64_t(s.last) * (field + 1) + (s.strike % 10000) + field;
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

void SendRows(__int64 conn, __int64 packId, int funNo, const std::vector<char>& rows) {
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = funNo;
  head.nItemGroups = 1;
  head.nItemCount[0] = int(rows.size() / size_t(RowSize(funNo)));
  head.nItemSize[0] = RowSize(funNo);
  KR_PeerSendMarket(conn, packId, head, rows.empty() ? nullptr : rows.data());
}

// The ranking page of a query: option contracts ordered by the field's value (order 1: descending), from
// the first rank for count rows; values of the last, bid, ask and one indicator field for each.
void SendRanking(__int64 conn, __int64 packId, const KRMD_struRankingReq& q,
                 const std::vector<const PeerInstrument*>& options) {
  std::vector<const PeerInstrument*> ranked = options;
  const bool descending = q.nOrder == 1;
  std::stable_sort(ranked.begin(), ranked.end(), [&](const PeerInstrument* a, const PeerInstrument* b) {
    return descending ? a->last > b->last : a->last < b->last;
  });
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
  }
  std::vector<char> rows;
  Put(rows, numbers.data(), numbers.size() * 4);
  Put(rows, values.data(), values.size() * sizeof(KRMD_struRanking));
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = 1303;
  head.nItemGroups = 2;
  head.nItemCount[0] = int(numbers.size());
  head.nItemSize[0] = 4;
  head.nItemCount[1] = int(values.size());
  head.nItemSize[1] = sizeof(KRMD_struRanking);
  KR_PeerSendMarket(conn, packId, head, rows.empty() ? nullptr : rows.data());
}

// The rows of a standing request's contracts: all of them (movedOnly false) or those whose price moved since
// the request's last rows, in frames as the push mode says.
void SendContracts(__int64 conn, Standing& st, int funNo, const std::map<int, const PeerInstrument*>& byNumber,
                   bool movedOnly, long long steps, int alone, int stamp) {
  std::vector<char> rows;
  for (int c : st.contracts) {
    auto it = byNumber.find(c);
    if (it == byNumber.end()) continue;
    const PeerInstrument& s = *it->second;
    auto sent = st.sent.find(c);
    if (movedOnly && sent != st.sent.end() && sent->second == s.last) continue;
    st.sent[c] = s.last;
    if (funNo == 1105) {
      for (int f = 0; f < 14; ++f) {
        const KRMD_struOptionIndex r = {s.contractNo, f, IndicatorValue(s, f)};
        Put(rows, &r, sizeof r);
      }
    } else {
      PriceRow(funNo, s, steps, stamp, rows);
    }
    if (alone) {
      SendRows(conn, st.packId, funNo, rows);
      rows.clear();
    }
  }
  if (!rows.empty() || (!movedOnly && !alone)) SendRows(conn, st.packId, funNo, rows);
}

std::map<int, const PeerInstrument*> ByNumber(const CKR_PeerMarket& m) {
  std::map<int, const PeerInstrument*> out;
  for (const PeerInstrument& s : m.Instruments()) out[s.contractNo] = &s;
  return out;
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
  Prices& p = P();
  std::lock_guard<std::mutex> plock(p.mx);
  Standing& kept = p.standing[std::make_tuple(connId, req.nFunNo, int(req.cTag), req.nReqClass)];
  kept = st;
  // The current rows at once.
  std::lock_guard<std::mutex> lock(c.broker.mx);
  if (req.nFunNo == 1303)
    SendRanking(connId, packId, kept.query, c.broker.market.Options());
  else
    SendContracts(connId, kept, req.nFunNo, ByNumber(c.broker.market), false, p.steps, 0, p.stamp);
  return true;
}

void PeerPushMarketStep(KR_PeerCore& c, int steps) {
  Prices& p = P();
  std::lock_guard<std::mutex> plock(p.mx);
  p.steps += steps;
  const std::vector<__int64> clients = KR_PeerClients();
  const std::set<__int64> alive(clients.begin(), clients.end());
  std::lock_guard<std::mutex> lock(c.broker.mx);
  const auto byNumber = ByNumber(c.broker.market);
  const std::vector<const PeerInstrument*> options = c.broker.market.Options();
  // The rankings first, then the prices and indicators.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = p.standing.begin(); it != p.standing.end();) {
      const __int64 conn = std::get<0>(it->first);
      if (!alive.count(conn)) {
        it = p.standing.erase(it);  // its connection is gone
        continue;
      }
      const int funNo = std::get<1>(it->first);
      if (funNo == 1303 && pass == 0)
        SendRanking(conn, it->second.packId, it->second.query, options);  // the tag comes back with the pack id
      else if (funNo != 1303 && pass == 1)
        SendContracts(conn, it->second, funNo, byNumber, true, p.steps, p.alone, p.stamp);
      ++it;
    }
  }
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
