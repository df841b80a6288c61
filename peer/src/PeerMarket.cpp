// The peer's market model.
#include "PeerMarket.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Rounds to the nearest tick, a half upwards: 27505 with tick 10 gives 27510. Meant for values
// from zero up, as division truncates towards zero, and tick must not be 0.
long long RoundToTick(long long v, long long tick) {
  return (v + tick / 2) / tick * tick;
}

// Fills the fields common to everything but options. Futures and the index start from it too and
// then override kind, unit or market-data identity. The limits stay 0 until SetLimits runs.
PeerInstrument Stock(const char* code, const char* name, int market, long long close, long long tick, bool t0) {
  PeerInstrument s;
  s.code = code;
  s.name = name;
  s.market = market;
  s.prevClose = s.last = close;
  s.tick = tick;
  s.t0 = t0;
  s.mdMarket = market == KR_PEER_TRADE_SZ ? 0 : 1;  // Shenzhen securities are market-data market 0
  // 600000 in Shanghai becomes 60000001 and 159919 in Shenzhen 15991900. A code that starts with a
  // letter reads as 0, so futures set their own number.
  s.contractNo = std::atoi(code) * 100 + s.mdMarket;
  return s;
}

// Shared by all markets of the process, so two markets never show the same generation; atomic
// because they may be built on different threads.
std::atomic<int> g_builds{0};

// The output mixing of splitmix64 without its state: equal input gives equal output, which makes
// it usable as a hash of seed and code.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void CKR_PeerMarket::SetLimits(PeerInstrument& s) {
  if (s.kind == KR_INSTR_OPTION) {
    s.upper = s.prevClose + 5000;  // half a yuan above the close
    s.lower = s.tick;
  } else {
    // Ten percent each way: a close of 25000 with tick 10 gives 27500 and 22500.
    s.upper = RoundToTick(s.prevClose * 11 / 10, s.tick);
    // At least one tick, so a very low close cannot bring the lower limit to 0.
    s.lower = std::max(s.tick, RoundToTick(s.prevClose * 9 / 10, s.tick));
  }
  s.last = std::min(std::max(s.last, s.lower), s.upper);
}

// Fills out only when every part parses, so a malformed text leaves the caller's list untouched.
bool CKR_PeerMarket::ParseUnderlyings(const char* text, std::vector<PeerUnderlying>* out) {
  std::vector<PeerUnderlying> list;
  const std::string all = text ? text : "";
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    const std::string part = all.substr(at, end - at);
    at = end + 1;
    // Empty parts are skipped, which allows a trailing semicolon.
    if (part.empty()) continue;
    char code[16] = {}, name[16] = {}, kind[8] = {};
    long long close = 0, step = 0, tick = 1;
    int market = 0;
    const int got = std::sscanf(part.c_str(), "%15[^:]:%15[^:]:%lld:%lld:%d:%7[^:]:%lld", code, name, &close, &step,
                                &market, kind, &tick);
    // The parsed count must match the fields present, so an extra field or an unreadable optional
    // one refuses the part. "510050:50ETF:25000:500:6" has four colons and five fields.
    const long fields = std::count(part.begin(), part.end(), ':') + 1;
    if (got < 5 || got != fields || close <= 0 || step <= 0 || (market != 6 && market != 7) ||
        std::strlen(code) != 6 || tick <= 0 || step % tick != 0)
      return false;
    PeerUnderlying u;
    if (got >= 6) u.kindText = kind;
    u.optionTick = tick;
    u.code = code;
    u.shortName = name;
    u.close = close;
    u.step = step;
    u.mdMarket = market;
    list.push_back(u);
  }
  if (list.empty()) return false;
  if (out) *out = list;
  return true;
}

void CKR_PeerMarket::Build(unsigned int seed, const std::vector<PeerUnderlying>& underlyings, int strikes) {
  m_generation = ++g_builds;
  m_items.clear();
  m_index.clear();
  m_codeRevision = 0;
  // The built instruments and the added ones get separate states from the one seed, so draws for
  // one do not shift the other.
  m_state = 0x9E3779B97F4A7C15ull ^ seed;
  m_seed = seed;
  m_addedState = Mix(seed ^ 0x5DEECE66Dull);
  // Funds and stocks. 511880 trades T+0.
  m_items.push_back(Stock("510050", "50ETF", KR_PEER_TRADE_SH, 25000, 10, false));
  m_items.push_back(Stock("159919", "300ETF", KR_PEER_TRADE_SZ, 40000, 10, false));
  m_items.push_back(Stock("600000", "浦发银行", KR_PEER_TRADE_SH, 100000, 100, false));
  m_items.push_back(Stock("600036", "招商银行", KR_PEER_TRADE_SH, 300000, 100, false));
  m_items.push_back(Stock("000001", "平安银行", KR_PEER_TRADE_SZ, 120000, 100, false));
  m_items.push_back(Stock("511880", "银华日利", KR_PEER_TRADE_SH, 1000000, 10, true));
  // Futures, market 2: contract numbers of their own range.
  const struct {
    const char* code;
    const char* name;
    long long close;
  } futures[] = {{"IF2703", "沪深300指数2703", 40000000}, {"IH2703", "上证50指数2703", 26000000}};
  int futureNo = 0;
  for (const auto& f : futures) {
    PeerInstrument s = Stock(f.code, f.name, 5, f.close, 2000, true);
    s.kind = KR_INSTR_FUTURE;
    s.unit = 300;
    s.mdMarket = 2;
    // Gives 90000102 and 90000202.
    s.contractNo = (900001 + futureNo++) * 100 + s.mdMarket;
    m_items.push_back(s);
  }
  // Option chains: four expiries by the strikes around each underlying's close, calls and puts. The
  // last put of the first chain is an adjusted contract (letter 'A'). By default the first chain is
  // Shanghai's 510050 (options on market-data market 6, trade market 12) and the second Shenzhen's 159919
  // (market-data market 7, trade market 11): an option's trade market follows its market-data market.
  static const int kExpiry[4] = {20270127, 20270224, 20270324, 20270623};
  static const char* kMonth[4] = {"1月", "2月", "3月", "6月"};
  std::vector<PeerUnderlying> under = underlyings;
  if (under.empty()) ParseUnderlyings(kDefaultUnderlyings, &under);
  const int nStrikes = strikes >= 1 ? strikes : 9;
  int number = 10000001;
  for (size_t ui = 0; ui < under.size(); ++ui) {
    const PeerUnderlying& u = under[ui];
    for (int e = 0; e < 4; ++e) {
      for (int k = 0; k < nStrikes; ++k) {
        // Strikes are centred on the close: 25000 with step 500 and nine strikes runs from 23000
        // to 27000. The floor of one step keeps strikes positive when many are asked for.
        const long long strike = std::max(u.step, u.close + (k - nStrikes / 2) * u.step);
        for (int cp = 0; cp < 2; ++cp) {
          PeerInstrument s;
          s.kind = KR_INSTR_OPTION;
          s.code = std::to_string(number++);
          s.market = u.mdMarket == 7 ? 11 : 12;
          s.mdMarket = u.mdMarket;
          s.contractNo = std::atoi(s.code.c_str()) * 100 + u.mdMarket;
          s.underlying = u.code;
          s.callPut = cp == 0 ? '0' : '1';
          s.expireDate = kExpiry[e];
          s.strike = strike;
          s.unit = 10000;
          s.tick = u.optionTick;
          s.kindText = u.kindText;
          const bool adjusted = ui == 0 && e == 3 && k == nStrikes - 1 && cp == 1;
          // The trading code takes year and month from the expiry and a tenth of the strike: the
          // 510050 call of 20270127 at 23000 is 510050C2701M02300.
          char text[64];
          std::snprintf(text, sizeof text, "%s%c%04d%c%05lld", u.code.c_str(), cp == 0 ? 'C' : 'P',
                        kExpiry[e] / 100 % 10000, adjusted ? 'A' : 'M', strike / 10);
          s.tradeCode = text;
          std::snprintf(text, sizeof text, "%s%s%s%lld%s", u.shortName.c_str(), cp == 0 ? "购" : "沽", kMonth[e],
                        strike / 10, adjusted ? "A" : "");
          s.name = text;
          const long long intrinsic = std::max(0LL, cp == 0 ? u.close - strike : strike - u.close);
          // Intrinsic value plus a time value growing with expiry, cut down to a tick: with the
          // close at 25000, the 23000 call starts at 2300 in the first expiry and 2900 in the
          // last.
          s.prevClose = s.last = (intrinsic + 300 + 200 * e) / s.tick * s.tick;
          m_items.push_back(s);
        }
      }
    }
  }
  // An index quoted in the compact form (after the chains: the options keep their numbers' walk).
  PeerInstrument index = Stock("000300", "沪深300", KR_PEER_TRADE_SH, 40000000, 100, false);
  index.kind = KR_INSTR_INDEX;
  index.snapshotType = 1;
  m_items.push_back(index);
  for (auto& s : m_items) SetLimits(s);
  // The index holds positions, not pointers, so it stays right when AddSecurity makes the vector
  // grow.
  for (size_t i = 0; i < m_items.size(); ++i) m_index[m_items[i].code] = i;
  // Step uses this to tell built instruments from those added later.
  m_builtCount = m_items.size();
}

bool CKR_PeerMarket::AddSecurity(const std::string& code, const std::string& name, int mdMarket, long long close) {
  if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos || m_index.count(code))
    return false;
  // The leading digits decide fund or stock, and with it the tick and the range of a seeded price.
  const bool fund = code[0] == '5' || code.compare(0, 2, "15") == 0 || code.compare(0, 2, "16") == 0;
  const long long tick = fund ? 10 : 100;
  if (close <= 0) {
    // Seeded from the peer's seed and the code: funds 1 to 5 yuan, stocks 5 to 50 yuan.
    const uint64_t h = Mix(m_seed * 1000003ull + uint64_t(std::atoi(code.c_str())));
    close = fund ? 10000 + static_cast<long long>(h % 4001) * 10 : 50000 + static_cast<long long>(h % 4501) * 100;
  }
  // Rounded to the tick and never below one tick: a stock given as 12345 becomes 12300.
  close = std::max(tick, (close + tick / 2) / tick * tick);
  PeerInstrument s = Stock(code.c_str(), name.empty() ? code.c_str() : name.c_str(), PeerTradeMarketOf(mdMarket),
                           close, tick, false);
  SetLimits(s);
  // Taken before the push, the size is the new instrument's position.
  m_index[s.code] = m_items.size();
  m_items.push_back(s);
  // Growing the vector may move the instruments, so pointers from Find or Options taken earlier
  // must be looked up again; the new generation tells holders so.
  m_generation = ++g_builds;
  return true;
}

uint64_t CKR_PeerMarket::NextAdded() {
  return Mix(m_addedState += 0x9E3779B97F4A7C15ull);
}

uint64_t CKR_PeerMarket::Next() {
  // splitmix64: a small generator whose sequence depends on the seed alone.
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void CKR_PeerMarket::Step(int n) {
  for (int i = 0; i < n; ++i) {
    for (size_t k = 0; k < m_items.size(); ++k) {
      PeerInstrument& s = m_items[k];
      // Maps a draw to -2..+2: a draw of 7 leaves 2 after the modulo and moves the price by 0.
      // Each instrument takes one draw per step even when a limit stops it, so price changes by
      // tests do not shift later draws.
      const long long move = static_cast<long long>((k < m_builtCount ? Next() : NextAdded()) % 5) - 2;
      s.last = std::min(std::max(s.last + move * s.tick, s.lower), s.upper);
    }
  }
}

bool CKR_PeerMarket::SetPrice(const std::string& code, long long last) {
  auto it = m_index.find(code);
  if (it == m_index.end()) return false;
  PeerInstrument& s = m_items[it->second];
  // Clamped but not rounded to the tick, and no draw is used.
  s.last = std::min(std::max(last, s.lower), s.upper);
  return true;
}

bool CKR_PeerMarket::SetOptionStatus(const std::string& code, const char status[4], int exerciseDate,
                                     int deliveryDate, int expireDate) {
  auto it = m_index.find(code);
  if (it == m_index.end() || m_items[it->second].kind != KR_INSTR_OPTION) return false;
  PeerInstrument& s = m_items[it->second];
  // Copies exactly four characters; status is not a terminated string.
  std::memcpy(s.status, status, sizeof s.status);
  if (exerciseDate) s.exerciseDate = exerciseDate;
  if (deliveryDate) s.deliveryDate = deliveryDate;
  if (expireDate) s.expireDate = expireDate;
  return true;
}

void CKR_PeerMarket::NewDay() {
  for (auto& s : m_items) {
    // The close must move first, because SetLimits works from prevClose. Limits given through
    // SetOptionLimits are replaced here as well.
    s.prevClose = s.last;
    SetLimits(s);
  }
}

// The pointer looks into the vector and holds only until the next Build or AddSecurity.
const PeerInstrument* CKR_PeerMarket::Find(const std::string& code) const {
  auto it = m_index.find(code);
  return it == m_index.end() ? nullptr : &m_items[it->second];
}

std::vector<const PeerInstrument*> CKR_PeerMarket::Options() const {
  std::vector<const PeerInstrument*> r;
  for (const auto& s : m_items)
    if (s.kind == KR_INSTR_OPTION) r.push_back(&s);
  return r;
}

bool CKR_PeerMarket::SetOptionLimits(const std::string& code, long long upper, long long lower, long long prevSettle) {
  auto it = m_index.find(code);
  if (it == m_index.end() || m_items[it->second].kind != KR_INSTR_OPTION || lower <= 0 || upper < lower) return false;
  PeerInstrument& s = m_items[it->second];
  s.upper = upper;
  s.lower = lower;
  // Zero or less keeps the old close. A new one also changes OptionMargin, which starts from
  // prevClose.
  if (prevSettle > 0) s.prevClose = prevSettle;
  s.last = std::min(std::max(s.last, s.lower), s.upper);
  return true;
}
