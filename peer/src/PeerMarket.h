// The peer's market: one deterministic model every server of the peer reads. ETF underlyings (two by
// default) with option chains of four expiries by nine strikes (both configurable), a handful of stocks
// (one on the T+0 list), an index and futures; prices in 1/10000 yuan move by a seeded random walk, one
// tick at a time. Every instrument also has its market-data identity: the market number of the market-data
// center (0 Shenzhen and 1 Shanghai securities, 2 futures, 6 and 7 options), its contract number (the
// code's number times 100 plus that market) and its code texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum { KR_INSTR_STOCK = 1, KR_INSTR_OPTION = 2, KR_INSTR_FUTURE = 3, KR_INSTR_INDEX = 4 };

// Market codes of the stock trade records: 1 Shenzhen A ("深A"), 2 Shanghai A ("沪A"). The market-data
// centre numbers the same exchanges 0 (Shenzhen) and 1 (Shanghai).
enum { KR_PEER_TRADE_SZ = 1, KR_PEER_TRADE_SH = 2 };
inline int PeerTradeMarketOf(int mdMarket) { return mdMarket == 1 ? KR_PEER_TRADE_SH : KR_PEER_TRADE_SZ; }

// One underlying of the option chains.
struct PeerUnderlying {
  std::string code, shortName;
  long long close = 0, step = 0;  // 1/10000 yuan: its price and the distance between strikes
  int mdMarket = 6;               // the options' market number
  std::string kindText = "EBS";   // the options' underlying kind text (basic information; "EBS" and "30": 4 decimals)
  long long optionTick = 1;       // the options' price tick, 1/10000 yuan
};

struct PeerInstrument {
  std::string code;  // security, option contract number or futures contract
  std::string name;
  int kind = KR_INSTR_STOCK;
  int market = KR_PEER_TRADE_SH;  // trade market code: 1 Shenzhen, 2 Shanghai, 12 Shanghai and 11 Shenzhen
                                  // options, 5 futures
  bool t0 = false;  // bought today, sellable today
  // Options.
  std::string tradeCode;   // contract trading code
  std::string underlying;  // underlying security code
  std::string kindText;    // the underlying's kind text of the basic information
  char callPut = '0';
  int expireDate = 0;
  long long strike = 0;
  int unit = 1;  // units per contract (options 10000, futures multiplier)
  // Option basic information set by tests: the status characters 213-216 (suspended, near expiry, adjusted,
  // listing) and the exercise and delivery dates (0: the expiry date).
  char status[4] = {'0', '0', '0', '0'};
  int exerciseDate = 0, deliveryDate = 0;
  // Prices.
  long long tick = 100;
  long long prevClose = 0, last = 0, upper = 0, lower = 0;

  // Market-data identity.
  int mdMarket = 1;
  int contractNo = 0;
  int snapshotType = 0;  // 1: an index quoted in the compact form

  // Options: the volumes of the five bid and ask levels (bid 1 first) the book shows; 0 leaves a level empty.
  long long bookBid[5] = {10, 20, 30, 40, 50};
  long long bookAsk[5] = {20, 40, 60, 80, 100};

  long long Bid() const { return last - tick >= lower ? last - tick : lower; }
  long long Ask() const { return last + tick <= upper ? last + tick : upper; }
};

// The default chains: Shanghai's 510050 (options on market-data market 6, trade market 12) and Shenzhen's
// 159919 (market 7, trade market 11).
constexpr const char kDefaultUnderlyings[] = "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7";

class CKR_PeerMarket {
 public:
  // Builds the instruments and seeds the walk. Without underlyings the two default ones; strikes below 1
  // mean nine.
  void Build(unsigned int seed, const std::vector<PeerUnderlying>& underlyings = {}, int strikes = 0);
  // Parses "code:name:close:step:market[:kind[:tick]];..." (prices in 1/10000 yuan; kind the options'
  // underlying kind text, "EBS" when left out; tick the options' price tick, 1 when left out). False when a
  // part is malformed.
  static bool ParseUnderlyings(const char* text, std::vector<PeerUnderlying>* out);
  // The code lists change: the first row of every list gets a new name. The number of renewals so far.
  int RenewCodes() { return ++m_codeRevision; }
  int CodeRevision() const { return m_codeRevision; }
  // n steps of the walk: every instrument, in a fixed order, moves by -2..+2 ticks within its limits.
  void Step(int n);
  // Sets the last price within the limits. False for an unknown code.
  bool SetPrice(const std::string& code, long long last);
  // Closing prices become the previous closes; limits follow them.
  void NewDay();
  // An option's status characters 213-216 and its dates in the basic information (a date of 0 keeps the
  // contract's own). False for an unknown option.
  bool SetOptionStatus(const std::string& code, const char status[4], int exerciseDate, int deliveryDate,
                       int expireDate);
  // An option's price limits and previous settlement price (1/10000 yuan); the last price is kept within the
  // new limits. False for an unknown option or limits that are not upper >= lower > 0.
  bool SetOptionLimits(const std::string& code, long long upper, long long lower, long long prevSettle);

  // An option's five bid and ask volumes (null: the built-in ones). False for an unknown option or a negative
  // volume.
  bool SetOptionBook(const std::string& code, const long long bid[5], const long long ask[5]);

  // Changes with every Build (unique in the process): what was resolved against the instruments before
  // holds while it stays the same.
  int Generation() const { return m_generation; }

  // Adds a stock or fund the model lacks (an ETF or a constituent of a basket file): trade market by the
  // market-data market (1 Shanghai, 0 Shenzhen; PeerTradeMarketOf), price in 1/10000 yuan (0: seeded from
  // the code), ticks of 0.001 yuan for funds and 0.01 for stocks. Added instruments walk on a generator of
  // their own, so the model's own prices move as without them; the generation changes. False when the code
  // is known or not a six-digit code.
  bool AddSecurity(const std::string& code, const std::string& name, int mdMarket, long long close);

  const PeerInstrument* Find(const std::string& code) const;
  // The margin of one short contract of an option, in yuan: the option's previous close plus 12% of its
  // underlying's last price, both per unit (1/10000 yuan over the 10000 units of a contract). What the broker
  // charges for a short and what the basic information carries as the contract's margin.
  double OptionMargin(const PeerInstrument& s) const {
    const PeerInstrument* u = Find(s.underlying);
    return static_cast<double>(s.prevClose) + (u ? static_cast<double>(u->last) * 12 / 100 : 0);
  }
  const std::vector<PeerInstrument>& Instruments() const { return m_items; }
  // The option contracts in chain order (underlying, expiry, strike, call before put).
  std::vector<const PeerInstrument*> Options() const;

 private:
  uint64_t Next();
  uint64_t NextAdded();
  static void SetLimits(PeerInstrument& s);

  std::vector<PeerInstrument> m_items;
  std::map<std::string, size_t> m_index;
  uint64_t m_state = 0;
  uint64_t m_addedState = 0;  // the walk of the added securities
  uint64_t m_seed = 0;
  size_t m_builtCount = 0;    // instruments of the model itself; added ones follow
  int m_codeRevision = 0;
  int m_generation = 0;
};
