// The peer's broker: accounts, orders, matching, cancels and the fill streams.
#include <winsock2.h>
#include <windows.h>

#include "PeerBroker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PeerHandlers.h"
#include "PeerInternal.h"
#include "PeerRows.h"
#include "ToolBox.h"
#include "TradeRecFutureQuery.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// Keeps each account's money and positions in step with its orders. PlaceOrder numbers an order,
// has Check validate it and freeze funds or quantity, then fills it or leaves it resting;
// MatchResting retries resting orders as prices move. Fill turns frozen amounts into positions,
// margin and cash, and Release returns what will never fill. Both rely on the freeze price, margin
// and side that Check stored in the order. The methods take no lock themselves; handlers such as
// those for banks hold mx around their work on an account.
bool IsMarketPrice(int priceType) {
  return (priceType >= 2 && priceType <= 6) || priceType == 8;
}

// The position an option order works on: covered '2'; buy to open or sell to close a long '0'; sell to
// open or buy to close a short '1'. 0 for trade types without one.
char OptionSide(int tradeType, char openClose, char covered) {
  if (tradeType != 1 && tradeType != 2) return 0;
  // Covered is tested first, so it wins over both direction and open or close.
  if (covered == '1') return '2';
  if (tradeType == 1) return openClose == '0' ? '0' : '1';
  return openClose == '0' ? '1' : '0';
}

bool Opens(const PeerOrder& o) {
  return o.openClose == '0';
}

}  // namespace

// Cuts text that is too long and still ends it with a zero byte. A null source writes an empty
// string.
void PeerCopyText(char* dst, size_t size, const char* src) {
  std::snprintf(dst, size, "%s", src ? src : "");
}

void PeerError(TradeAnswer& a, int funNo, int code, const char* text) {
  // Replaces the whole answer, so whatever the handler had put into it before is dropped.
  a = TradeAnswer();
  a.funNo = funNo;
  a.result = code;
  PeerCopyText(a.text, sizeof a.text, text);
}

// The sizes are fixed here, not passed in: the buffers must hold at least 8, 16 and 16 bytes.
void PeerBroker::AccountTexts(const PeerAccount& acc, char* t1, char* t2, char* t3) {
  PeerCopyText(t1, 8, "0001");
  PeerCopyText(t2, 16, acc.id.c_str());
  PeerCopyText(t3, 16, acc.id.c_str());
}

void PeerBroker::OptionTexts(const std::string& code, char* contract, char* trade, char* name, char* under,
                             char* underName) const {
  PeerCopyText(contract, 16, code.c_str());
  const PeerInstrument* s = market.Find(code);
  // For an unknown code only the contract text is written. Callers must clear the other buffers
  // beforehand, or old bytes stay in them.
  if (!s) return;
  PeerCopyText(trade, 24, s->tradeCode.c_str());
  PeerCopyText(name, 40, s->name.c_str());
  PeerCopyText(under, 24, s->underlying.c_str());
  if (const PeerInstrument* u = market.Find(s->underlying)) PeerCopyText(underName, 24, u->name.c_str());
}

int PeerBroker::Today() const {
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}

int PeerBroker::NowHms() const {
  int time = 0;
  KRComBaseTool_GetDateMillTime(nullptr, &time);
  // Division drops the last three digits, so 93015250 becomes 93015.
  return time / 1000;
}

void PeerBroker::PositionText(char* dst, size_t size, int number) {
  // Clearing the whole field first leaves no old bytes behind the text. The ten digits and the
  // terminator need 11 bytes.
  std::memset(dst, 0, size);
  std::snprintf(dst, size, "%010d", number);
}

// Reverses PositionText: "0000000012" gives 12. An empty text, a character other than a digit or a
// number too large gives 0.
int PeerBroker::PositionNumber(const char* text, size_t size) {
  long long n = 0;
  size_t i = 0;
  for (; i < size && text[i]; ++i) {
    // The size test comes before the multiplication. At most 100000000 passes, so the result can't
    // exceed 1000000009 and fits an int.
    if (text[i] < '0' || text[i] > '9' || n > 100000000) return 0;
    n = n * 10 + (text[i] - '0');
  }
  return static_cast<int>(n);
}

void PeerBroker::Build(const KR_PeerConfig& cfg) {
  std::vector<PeerUnderlying> under;
  if (cfg.underlyings[0]) CKR_PeerMarket::ParseUnderlyings(cfg.underlyings, &under);
  // The market is built before the accounts because each holding is looked up in it below.
  market.Build(cfg.seed, under, cfg.strikes);
  // A basket file's securities join the market before the accounts, whose holdings may name them.
  etfFile.reset();
  etfFileNote.clear();
  if (cfg.etfBasketFile[0]) {
    const std::string path(cfg.etfBasketFile, strnlen(cfg.etfBasketFile, sizeof cfg.etfBasketFile));
    PeerLoadEtfBasketFile(*this, path.c_str());
  }
  accounts.clear();
  byId.clear();
  sessions.clear();
  m_resting.clear();
  // Both counters start at 1, so the first order is numbered 100001 and the first fill record
  // 500001.
  nextOrder = nextFill = 1;
  refuseAny = false;
  refuseAccounts.clear();
  // Limits the configured count to between 0 and 8, so a negative or oversized value can't run the
  // loop past that.
  const int n = std::min(std::max(cfg.accountCount, 0), 8);
  for (int i = 0; i < n; ++i) {
    const KR_PeerAccountConfig& c = cfg.accounts[i];
    PeerAccount acc;
    acc.id.assign(c.account, strnlen(c.account, sizeof c.account));
    // Accounts without an id are skipped, and of two with the same id the first one stays.
    if (acc.id.empty() || byId.count(acc.id)) continue;
    acc.kind = c.kind;
    acc.password.assign(c.password, strnlen(c.password, sizeof c.password));
    // An account without a password of its own takes the common one of the configuration.
    if (acc.password.empty()) acc.password.assign(cfg.password, strnlen(cfg.password, sizeof cfg.password));
    acc.stockPart.assign(c.stockPart, strnlen(c.stockPart, sizeof c.stockPart));
    acc.holderlessMarket = c.holderlessMarket;
    acc.available = c.funds;
    for (int h = 0; h < std::min(std::max(c.holdingCount, 0), 8); ++h) {
      const KR_PeerHoldingConfig& hc = c.holdings[h];
      PeerPosition p;
      p.code.assign(hc.code, strnlen(hc.code, sizeof hc.code));
      // A holding whose code the market doesn't know is left out, so the lookup below can't return
      // null.
      if (!market.Find(p.code) || hc.quantity <= 0) continue;
      p.side = hc.side ? hc.side : '0';
      // Configured holdings count as held since yesterday, so they can all be sold at once.
      p.total = p.available = p.yesterday = p.createRedeem = hc.quantity;
      p.avgCost = static_cast<double>(hc.costPrice);
      p.costPrice = hc.costPrice;
      const PeerInstrument* s = market.Find(p.code);
      // Margin is added for futures and for option positions on a side other than '0'. It isn't
      // taken from the configured funds, which stay wholly available.
      if (p.side != '0' && s->kind == KR_INSTR_OPTION) p.margin = OptionMargin(*s) * p.total;
      if (s->kind == KR_INSTR_FUTURE) p.margin = Value(*s, p.total, hc.costPrice) / 10;
      acc.margin += p.margin;
      acc.positions.push_back(p);
    }
    acc.yesterday = acc.positions;
    // The index is taken before the push, when the size equals the position the account is about
    // to get.
    byId[acc.id] = accounts.size();
    accounts.push_back(acc);
  }
  // Links are resolved in a second pass because the stock account may be listed after the option
  // account that names it. A link to a missing account or one of another kind is cleared.
  for (auto& acc : accounts) {
    if (acc.kind != KR_PEER_OPTION || acc.stockPart.empty()) continue;
    PeerAccount* part = Find(acc.stockPart);
    if (part && part->kind == KR_PEER_STOCK)
      part->isStockPart = true;
    else
      acc.stockPart.clear();
  }
}

// The map holds indexes, so growth of the vector while building does no harm. The returned pointer
// lasts only until the accounts are built again.
PeerAccount* PeerBroker::Find(const std::string& id) {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : &accounts[it->second];
}

// Each error code is set before the test it belongs to, so a failing test just returns null. The
// account must be among those logged in on this connection.
PeerAccount* PeerBroker::Session(__int64 connId, const char* block, int blockSize, int* error) {
  *error = KR_PEER_ERR_MALFORMED;
  if (!block || blockSize < 220) return nullptr;
  // The account id sits at byte 24 of the block and takes up to 16 bytes, well inside the 220
  // required above.
  const std::string id(block + 24, strnlen(block + 24, 16));
  *error = KR_PEER_ERR_NOT_LOGGED;
  auto s = sessions.find(connId);
  if (s == sessions.end() || !s->second.count(id)) return nullptr;
  *error = 0;
  return Find(id);
}

// A position is identified by code and side together, so a long and a short in the same contract
// stay apart. Creating one may move the vector, which makes earlier pointers into this account's
// positions invalid.
PeerPosition* PeerBroker::Position(PeerAccount& acc, const std::string& code, char side, bool create) {
  for (auto& p : acc.positions)
    if (p.code == code && p.side == side) return &p;
  if (!create) return nullptr;
  PeerPosition p;
  p.code = code;
  p.side = side;
  acc.positions.push_back(p);
  return &acc.positions.back();
}

std::string PeerBroker::HolderOf(const PeerAccount& acc, int marketNo) const {
  char letter = 'A';
  switch (marketNo) {
    case KR_PEER_TRADE_SZ:
      letter = '0';
      break;
    case 11:
      letter = 'C';
      break;
    case 12:
      letter = 'B';
      break;
    case 5:
      letter = 'F';
      break;
    default:
      break;
  }
  char text[16];
  // Gives a letter and nine digits: account 88001234 with the default letter becomes "A088001234".
  // Ids that don't start with a number count as 0.
  std::snprintf(text, sizeof text, "%c%09ld", letter, std::strtol(acc.id.c_str(), nullptr, 10) % 1000000000L);
  return text;
}

// Prices are whole numbers in ten-thousandths. Two contracts at 500 with a unit of 10000 are worth
// 2 * 500 / 10000 * 10000 = 1000.
double PeerBroker::Value(const PeerInstrument& s, long long quantity, long long price) const {
  return static_cast<double>(quantity) * static_cast<double>(price) / 10000.0 * s.unit;
}

double PeerBroker::OptionMargin(const PeerInstrument& s) const { return market.OptionMargin(s); }

// Validates an order and freezes what it needs. Null when accepted.
const char* PeerBroker::Check(PeerAccount& acc, PeerOrder& o, const PeerInstrument* s) {
  if (!s) return "证券代码不存在";
  // A stock row names its market: a code is traded on its own exchange only, as a broker's server checks.
  if (o.askedMarket && s->kind == KR_INSTR_STOCK && o.askedMarket != s->market) return "证券代码与市场不符";
  const bool optionKinds = o.tradeType == KR_OPT_TRADE_EXERCISE1 || o.tradeType == KR_OPT_TRADE_EXERCISE2;
  if (acc.kind == KR_PEER_OPTION) {
    if (s->kind != KR_INSTR_OPTION) return "不是期权合约";
  } else if (acc.kind == KR_PEER_FUTURE) {
    if (s->kind != KR_INSTR_FUTURE) return "不是期货合约";
  } else if (s->kind != KR_INSTR_STOCK) {
    return "不是证券代码";
  }
  // A credit account's kinds: 11 margin buy and 13 buy to return buy, 12 short sale and 14 sell to repay sell.
  if (acc.kind == KR_PEER_CREDIT && o.tradeType >= 11 && o.tradeType <= 14 && !o.creditKind) {
    // The credit kind moves to its own field and the trade type becomes a plain buy or sell, so
    // later code needs to look at creditKind only where borrowing differs.
    o.creditKind = o.tradeType;
    o.tradeType = o.tradeType == 11 || o.tradeType == 13 ? 1 : 2;
  }
  if (o.tradeType != 1 && o.tradeType != 2 && !(acc.kind == KR_PEER_OPTION && optionKinds)) return "不支持的买卖类别";
  if (o.creditKind == 12 || o.creditKind == 13) {
    if (o.quantity <= 0) return "委托数量必须大于0";
    // Counting first avoids operator[] adding an empty debt entry for a code that was never
    // borrowed.
    const long long owed = acc.owed.count(o.code) ? acc.owed[o.code] : 0;
    if (o.creditKind == 12 && o.quantity > KR_PEER_LENDABLE - owed) return "可融券数量不足";
    if (o.creditKind == 13 && o.quantity > owed) return "需还券数量不足";
  }
  if (o.quantity <= 0) return "委托数量必须大于0";
  // Stock price type 7 (best five levels, the rest to a limit) trades at the market as 2-6 do.
  const bool stockKinds = acc.kind != KR_PEER_OPTION && acc.kind != KR_PEER_FUTURE;
  // Exercise orders are never market orders, whatever price type they carry, and they skip the
  // price limits below too.
  o.market = !optionKinds && (IsMarketPrice(o.priceType) || (stockKinds && o.priceType == 7));
  if (!o.market && !optionKinds) {
    if (o.price <= 0) return "委托价格必须大于0";
    if (o.price > s->upper || o.price < s->lower) return "委托价格超出涨跌停限制";
  }
  const bool buy = o.tradeType == 1;
  // This price stays with the order. Fill and Release must use the same one, or they would give
  // back a different amount than was frozen.
  o.freezePrice = o.market ? (buy ? s->Ask() : s->Bid()) : o.price;
  if (o.market && buy && acc.kind == KR_PEER_OPTION) o.freezePrice = OptionMarketFreeze(*s, o.quantity);
  if (optionKinds) {
    // Asked before anything is frozen, so a refusal leaves the position as it was.
    if (const char* r = ExerciseRefusal(*s, o.tradeType)) return r;
    // Exercise: freezes the long until the day ends.
    PeerPosition* p = Position(acc, o.code, '0', false);
    if (!p || p->available < o.quantity) return "可行权数量不足";
    o.posSide = '0';
    p->available -= o.quantity;
    p->frozen += o.quantity;
    return nullptr;
  }
  // For futures, a sell that closes has both comparisons false, so they are equal and the side is
  // the long '0'. A sell that opens gives the short '1'.
  if (acc.kind == KR_PEER_OPTION)
    o.posSide = OptionSide(o.tradeType, o.openClose, o.covered);
  else if (acc.kind == KR_PEER_FUTURE)
    o.posSide = (buy == (o.openClose == '0')) ? '0' : '1';
  else
    o.posSide = '0';
  // Stock orders have no open or close, so a buy opens and a sell closes.
  const bool opening = acc.kind == KR_PEER_OPTION || acc.kind == KR_PEER_FUTURE ? Opens(o) : buy;
  if (opening) {
    double need = 0;
    if (acc.kind == KR_PEER_FUTURE) {
      // A tenth of one contract's value is kept per contract, so partial fills and cancels can
      // each move their share.
      o.marginEach = Value(*s, 1, o.freezePrice) / 10;
      need = o.marginEach * o.quantity;
    } else if (acc.kind == KR_PEER_OPTION && o.posSide == '1') {
      // Writing an option freezes margin only. The premium is credited by Fill.
      o.marginEach = OptionMargin(*s);
      need = o.marginEach * o.quantity;
    } else if (acc.kind == KR_PEER_OPTION && o.posSide == '2') {
      // Covered writing is backed by shares in the linked stock account: 3 contracts with a unit
      // of 10000 freeze 30000 shares there and no cash.
      PeerAccount* part = Find(acc.stockPart);
      PeerPosition* u = part ? Position(*part, s->underlying, '0', false) : nullptr;
      const long long units = o.quantity * s->unit;
      if (!u || u->available < units) return "备兑标的证券不足";
      u->available -= units;
      u->frozen += units;
    } else {
      need = Value(*s, o.quantity, o.freezePrice);
    }
    // The small allowance keeps rounding in the doubles from refusing an order that uses up all
    // funds.
    if (need > acc.available + 1e-6) {
      if (acc.kind == KR_PEER_OPTION && o.posSide == '2') {
        // The shares were frozen before this test, so a refusal must hand them back.
        PeerPosition* u = Position(*Find(acc.stockPart), s->underlying, '0', false);
        u->available += o.quantity * s->unit;
        u->frozen -= o.quantity * s->unit;
      }
      return "可用资金不足";
    }
    acc.available -= need;
    acc.frozen += need;
    return nullptr;
  }
  if (o.creditKind == 12) return nullptr;  // a short sale borrows: no position is frozen
  PeerPosition* p = Position(acc, o.code, o.posSide, false);
  if (!p || p->available < o.quantity)
    return acc.kind == KR_PEER_STOCK || acc.kind == KR_PEER_CREDIT ? "可卖股份不足" : "可平仓数量不足";
  if (buy && acc.kind == KR_PEER_OPTION) {  // buying to close an option: the premium is frozen
    // Funds are tested before either side is changed, so this refusal has nothing to undo.
    const double need = Value(*s, o.quantity, o.freezePrice);
    if (need > acc.available + 1e-6) return "可用资金不足";
    acc.available -= need;
    acc.frozen += need;
  }
  // Moves the quantity from available to frozen, so a second order can't sell the same holding.
  p->available -= o.quantity;
  p->frozen += o.quantity;
  return nullptr;
}

// The order gets its number, time and place before the check, so a refused order is kept too, with
// status invalid and a fill record of its own. The refusal text is returned, and null means
// accepted.
const char* PeerBroker::PlaceOrder(PeerAccount& acc, PeerOrder& o) {
  const PeerInstrument* s = market.Find(o.code);
  o.orderNo = std::to_string(100000 + nextOrder++);
  o.date = Today();
  o.time = NowHms();
  o.seq = static_cast<int>(acc.orders.size()) + 1;
  const char* refusal = Check(acc, o, s);
  // The index is stored before the push. Both branches below push the order, so the entry points
  // to it.
  acc.orderIndex[o.orderNo] = acc.orders.size();
  if (refusal) {
    o.status = KR_ORDER_STATUS_INVALID;
    acc.orders.push_back(o);
    AddFillRecord(acc, o, PeerFillEvent{KR_FILL_STATUS_INVALID, 0, 0, 0});
    return refusal;
  }
  o.status = KR_ORDER_STATUS_REPORTED;
  acc.orders.push_back(o);
  // From here on the stored copy is the one that counts: fills update it, not the caller's order.
  PeerOrder& placed = acc.orders.back();
  const bool exercise = o.tradeType != 1 && o.tradeType != 2;
  // An exercise order isn't matched. It stays reported, holding its frozen contracts, until it is
  // cancelled or the day ends.
  if (exercise) return nullptr;
  if (acc.kind == KR_PEER_OPTION && placed.priceType != KR_OPT_PRICE_LIMIT) {
    MatchOptionOrder(acc, placed, *s);
    return nullptr;
  }
  if (placed.market) {
    Fill(acc, placed, placed.quantity, placed.tradeType == 1 ? s->Ask() : s->Bid());
    return nullptr;
  }
  // A buy trades against the ask and a sell against the bid. A buy limited to 10200 with the ask
  // at 10100 fills at 10100, and Fill returns the difference from the funds frozen at 10200.
  const long long cross = placed.tradeType == 1 ? s->Ask() : s->Bid();
  if (placed.tradeType == 1 ? cross <= placed.price : cross >= placed.price) {
    Fill(acc, placed, placed.quantity, cross);
  } else {
    placed.resting = true;
    // Indexes are stored because later orders may move the vector. The subtraction needs acc to be
    // an element of accounts, not a copy.
    m_resting.emplace_back(&acc - accounts.data(), acc.orders.size() - 1);
  }
  return nullptr;
}

// Books a fill of f at price p. It may run several times for one order, so each amount is worked
// out for f alone and not for the whole order.
void PeerBroker::Fill(PeerAccount& acc, PeerOrder& o, long long f, long long p) {
  const PeerInstrument* s = market.Find(o.code);
  if (!s || f <= 0) return;
  const bool buy = o.tradeType == 1;
  const bool opening = acc.kind == KR_PEER_OPTION || acc.kind == KR_PEER_FUTURE ? Opens(o) : buy;
  const double value = Value(*s, f, p);
  if (o.creditKind == 12 || o.creditKind == 13) {
    // A short sale owes the shares sold and is paid; a buy to return pays and owes fewer shares.
    long long& owed = acc.owed[o.code];
    if (o.creditKind == 12) {
      owed += f;
      acc.available += value;
    } else {
      // Takes out what was frozen for f and returns what the actual price left over: 1020 frozen
      // and 1010 paid gives back 10.
      const double frozen = Value(*s, f, o.freezePrice);
      acc.frozen -= frozen;
      acc.available += frozen - value;
      owed = std::max(0LL, owed - f);
    }
  } else if (opening) {
    PeerPosition* pos = Position(acc, o.code, o.posSide, true);
    if (acc.kind == KR_PEER_FUTURE || (acc.kind == KR_PEER_OPTION && o.posSide == '1')) {
      // The margin only changes its label, from frozen to in use. Available funds already paid it
      // when the order was placed.
      const double m = o.marginEach * f;
      acc.frozen -= m;
      acc.margin += m;
      pos->margin += m;
      if (acc.kind == KR_PEER_OPTION) acc.available += value;  // the premium received
    } else if (acc.kind == KR_PEER_OPTION && o.posSide == '2') {
      acc.available += value;
    } else {
      const double frozen = Value(*s, f, o.freezePrice);
      acc.frozen -= frozen;
      acc.available += frozen - value;
    }
    // Weighted average cost, rounded half up into the cost price.
    const long long before = pos->total;
    if (acc.kind == KR_PEER_STOCK || acc.kind == KR_PEER_CREDIT) {
      pos->total += f;
      pos->createRedeem += f;
      // Shares bought today can't be sold until NewDay makes them available, unless the instrument
      // allows same-day trading.
      if (s->t0) pos->available += f;
    } else {
      pos->total += f;
      pos->available += f;
      pos->openedToday += f;
    }
    if (pos->total > 0) {
      // Holding 100 at 10000 and adding 200 at 10001 gives an average near 10000.67, so the cost
      // price becomes 10001.
      pos->avgCost = (static_cast<double>(before) * pos->avgCost + static_cast<double>(p * f) + 0.00000005) /
                     static_cast<double>(pos->total);
      pos->costPrice = static_cast<long long>(pos->avgCost + 0.5);
    }
  } else {
    PeerPosition* pos = Position(acc, o.code, o.posSide, true);
    const long long before = pos->total;
    // A closing order holds its whole quantity frozen while it can still be cancelled; each fill takes its
    // quantity from the available one as well, and the frozen quantity comes back when the order is done.
    pos->available -= f;
    // Take 15 held and a closing order of 10, leaving 5 available and 10 frozen. A fill of 4 makes
    // 1 available, the last 6 makes -5, and the 10 coming back leaves 5, equal to the new total.
    if (o.filled + f >= o.quantity) {
      pos->frozen -= o.quantity;
      pos->available += o.quantity;
    }
    pos->total = std::max(0LL, pos->total - f);
    if (acc.kind == KR_PEER_STOCK || acc.kind == KR_PEER_CREDIT) {
      pos->createRedeem = std::min(pos->createRedeem, pos->total);
      acc.available += value;
    } else {
      pos->closedToday += f;
      // Margin is released in proportion to the quantity held before this fill: closing 1 of 3
      // with 900 of margin frees 300.
      double released = before > 0 ? pos->margin * static_cast<double>(f) / static_cast<double>(before) : 0;
      pos->margin -= released;
      acc.margin -= released;
      if (acc.kind == KR_PEER_FUTURE) {
        // A long gains when the price is above the average cost and a short when it is below. Two
        // contracts with a unit of 300, bought at 35000000 and sold at 35100000, gain 6000.
        const double gain = (pos->side == '0' ? 1 : -1) * (Value(*s, f, p) - f * pos->avgCost / 10000.0 * s->unit);
        acc.available += released + gain;
      } else if (buy) {  // buying to close pays the premium frozen at order time
        const double frozen = Value(*s, f, o.freezePrice);
        acc.frozen -= frozen;
        acc.available += frozen - value + released;
        // Closing a covered position frees the shares in the linked stock account that backed
        // these contracts.
        if (pos->side == '2') {
          PeerAccount* part = Find(acc.stockPart);
          PeerPosition* u = part ? Position(*part, s->underlying, '0', false) : nullptr;
          if (u) {
            u->frozen -= f * s->unit;
            u->available += f * s->unit;
          }
        }
      } else {
        acc.available += value;
      }
    }
    // An emptied position stays in the list, with its cost reset, until NewDay drops it.
    if (pos->total == 0) {
      pos->avgCost = 0;
      pos->costPrice = 0;
    }
  }
  // Must run before filled is raised, since it weighs the old average by the old quantity. 100 at
  // 10000 and then 300 at 10200 give 10150.
  o.avgPrice =
      (o.avgPrice * static_cast<double>(o.filled) + static_cast<double>(p) * f) / static_cast<double>(o.filled + f);
  o.filled += f;
  o.amount += value;
  o.status = o.filled >= o.quantity ? KR_ORDER_STATUS_FILLED : KR_ORDER_STATUS_PART_FILLED;
  if (o.filled >= o.quantity) o.resting = false;
  AddFillRecord(acc, o, PeerFillEvent{KR_FILL_STATUS_NORMAL, f, p, 0});
}

// Gives back what an order still holds for quantity q that will never fill.
void PeerBroker::Release(PeerAccount& acc, PeerOrder& o, long long q) {
  const PeerInstrument* s = market.Find(o.code);
  if (!s || q <= 0) return;
  const bool exercise = o.tradeType != 1 && o.tradeType != 2;
  const bool buy = o.tradeType == 1;
  const bool opening = !exercise && (acc.kind == KR_PEER_OPTION || acc.kind == KR_PEER_FUTURE ? Opens(o) : buy);
  if (o.creditKind == 12) return;  // a short sale froze nothing
  if (opening) {
    double back = 0;
    // Orders with margin get it back per contract. Covered orders froze no cash, so back stays 0
    // for them, and the others return the value at their freeze price.
    if (o.marginEach > 0)
      back = o.marginEach * q;
    else if (!(acc.kind == KR_PEER_OPTION && o.posSide == '2'))
      back = Value(*s, q, o.freezePrice);
    acc.frozen -= back;
    acc.available += back;
    if (acc.kind == KR_PEER_OPTION && o.posSide == '2') {
      PeerAccount* part = Find(acc.stockPart);
      PeerPosition* u = part ? Position(*part, s->underlying, '0', false) : nullptr;
      if (u) {
        u->frozen -= q * s->unit;
        u->available += q * s->unit;
      }
    }
    return;
  }
  if (buy && !exercise && acc.kind == KR_PEER_OPTION) {
    const double back = Value(*s, q, o.freezePrice);
    acc.frozen -= back;
    acc.available += back;
  }
  if (PeerPosition* p = Position(acc, o.code, o.posSide, false)) {  // the whole order quantity was frozen
    // Not just q: earlier fills came out of the available quantity. With 10 held and 4 of 10
    // filled, available is -4, and adding 10 gives 6, the remaining total.
    p->frozen -= o.quantity;
    p->available += o.quantity;
  }
}

// Works only on orders that are still open; otherwise the returned text names the reason and
// cancelled isn't set.
const char* PeerBroker::Cancel(PeerAccount& acc, const std::string& orderNo, PeerOrder** cancelled) {
  auto it = acc.orderIndex.find(orderNo);
  if (it == acc.orderIndex.end()) return "委托不存在";
  PeerOrder& o = acc.orders[it->second];
  switch (o.status) {
    case KR_ORDER_STATUS_FILLED:
      return "委托已成交，不能撤单";
    case KR_ORDER_STATUS_CANCELLED:
    case KR_ORDER_STATUS_PART_CANCELLED:
      return "委托已撤单";
    case KR_ORDER_STATUS_INVALID:
      return "废单不能撤单";
    default:
      break;
  }
  // Only the unfilled rest is cancelled. For 10 ordered and 4 filled, 6 is released and the status
  // becomes part cancelled.
  const long long q = o.quantity - o.filled;
  Release(acc, o, q);
  o.cancelled = q;
  // The entry in m_resting stays behind, and MatchResting drops it when it sees this flag off.
  o.resting = false;
  o.status = o.filled > 0 ? KR_ORDER_STATUS_PART_CANCELLED : KR_ORDER_STATUS_CANCELLED;
  AddFillRecord(acc, o, PeerFillEvent{KR_FILL_STATUS_CANCEL, 0, 0, q});
  *cancelled = &o;
  return nullptr;
}

// Orders still resting are gathered in a second list while the first is being walked, in the same
// order, and the lists are swapped at the end.
void PeerBroker::MatchResting() {
  std::vector<std::pair<size_t, size_t>> still;
  for (const auto& r : m_resting) {
    PeerAccount& acc = accounts[r.first];
    PeerOrder& o = acc.orders[r.second];
    if (!o.resting) continue;
    const PeerInstrument* s = market.Find(o.code);
    // The instrument needs no null check, because Check refuses orders for unknown codes before
    // they can rest.
    const long long cross = o.tradeType == 1 ? s->Ask() : s->Bid();
    if (o.market)
      MatchRestingMarket(acc, o, *s);
    else if (o.tradeType == 1 ? cross <= o.price : cross >= o.price)
      Fill(acc, o, o.quantity - o.filled, cross);
    if (o.resting) still.push_back(r);
  }
  m_resting.swap(still);
}

void PeerBroker::NewDay() {
  market.NewDay();
  // The entries are indexes into the order lists cleared below, so they must not outlive them.
  m_resting.clear();
  for (auto& acc : accounts) {
    // Open orders lapse: whatever they froze comes back.
    for (auto& o : acc.orders) {
      // Only open orders still hold something. Release works from the freeze price and margin kept
      // in the order, so the new day's prices don't change the amount of cash returned.
      if (o.status == KR_ORDER_STATUS_REPORTED || o.status == KR_ORDER_STATUS_PART_FILLED)
        Release(acc, o, o.quantity - o.filled);
    }
    acc.orders.clear();
    acc.orderIndex.clear();
    acc.fills.clear();
    std::vector<PeerPosition> kept;
    for (auto& p : acc.positions) {
      // Positions emptied during the day go here. The rest become wholly available, including
      // shares bought today.
      if (p.total <= 0) continue;
      p.available = p.total;
      p.frozen = 0;
      p.yesterday = p.total;
      p.createRedeem = p.total;
      p.openedToday = p.closedToday = 0;
      kept.push_back(p);
    }
    acc.positions = kept;
    acc.yesterday = kept;
    // Whatever is still in frozen goes back as well, so the day starts with nothing frozen.
    acc.available += acc.frozen;
    acc.frozen = 0;
  }
}

// Appends one row of raw bytes to the account's fill stream, in the record layout of its kind.
// Refusals and cancels go through here too, with a fill quantity of 0.
void PeerBroker::AddFillRecord(PeerAccount& acc, const PeerOrder& o, const PeerFillEvent& e) {
  const PeerInstrument* s = market.Find(o.code);
  const int seq = static_cast<int>(acc.fills.size()) + 1;
  const std::string fillNo = std::to_string(500000 + nextFill++);
  // A refused order may name an unknown code. The market then comes from the order itself, and the
  // amount is 0.
  const int marketNo = s ? s->market : o.tradeMarket;
  const int date = Today(), time = NowHms();
  std::string row;
  if (acc.kind == KR_PEER_OPTION) {
    CKROptionAnsFun0306 r;
    // The row is copied out byte by byte, so fields that aren't set and padding have to be zero.
    std::memset(&r, 0, sizeof r);
    PeerOptionHead(*this, acc, o.code, marketNo, seq, r);
    PeerOrderTexts(o, r, r.szDeclareNo, r.szBatchNo);
    PeerCopyText(r.szFillNo, sizeof r.szFillNo, fillNo.c_str());
    r.cCode = '0';
    r.cFillStatus = e.fillStatus;
    r.nTradeType = o.ShownKind();
    r.cOpenClose = o.openClose;
    r.cCovered = o.covered;
    r.nPriceType = o.priceType;
    r.nFillDate = date;
    r.nFillTime = time;
    r.llFilledQty = e.quantity;
    r.llAvgPrice = e.price;
    r.llCancelledQty = e.cancelled;
    r.dAmount = s ? Value(*s, e.quantity, e.price) : 0;
    row.assign(reinterpret_cast<char*>(&r), sizeof r);
  } else if (acc.kind == KR_PEER_FUTURE) {
    CKRFutureAnsFun0305 r;
    std::memset(&r, 0, sizeof r);
    PeerFutureHead(*this, acc, o.code, s, marketNo, seq, r);
    PeerOrderTexts(o, r, r.szRefText2, r.szRefText3);
    PeerCopyText(r.szRefText4, sizeof r.szRefText4, fillNo.c_str());
    r.cFlag = '0';
    r.cFillStatus = e.fillStatus;
    r.nTradeType = o.ShownKind();
    r.cOpenClose = o.openClose;
    r.cHedgeFlag = '0';
    r.nPriceType = o.priceType;
    r.nDate = date;
    r.nTime = time;
    r.llFillQty = e.quantity;
    r.llFillPrice = e.price;
    r.llCancelledQty = e.cancelled;
    r.dDecimal = s ? Value(*s, e.quantity, e.price) : 0;
    row.assign(reinterpret_cast<char*>(&r), sizeof r);
  } else {
    CKRStockAnsFun0306 r;
    std::memset(&r, 0, sizeof r);
    PeerStockHead(*this, acc, o.code, s, marketNo, seq, r);
    PeerOrderTexts(o, r, r.szText2, r.szText3);
    PeerCopyText(r.szText4, sizeof r.szText4, fillNo.c_str());
    r.cFlag = '0';
    r.cFillStatus = e.fillStatus;
    r.nKind = o.ShownKind();
    r.nInteger = o.priceType;
    r.nDate = date;
    r.nTime = time;
    r.llFillQty = e.quantity;
    r.llFillPrice = e.price;
    r.llCancelledQty = e.cancelled;
    r.dAmount = s ? Value(*s, e.quantity, e.price) : 0;
    row.assign(reinterpret_cast<char*>(&r), sizeof r);
  }
  acc.fills.push_back(row);
}

// Copies the account's books into b, so the result doesn't change with later trading. The lists
// are cleared first, which lets a caller use the same object again.
void PeerReadBooks(const PeerAccount& acc, KR_PeerBooks* b) {
  b->kind = acc.kind;
  b->available = acc.available;
  b->frozen = acc.frozen;
  b->margin = acc.margin;
  b->positions.clear();
  for (const auto& p : acc.positions)
    b->positions.push_back(KR_PeerPositionInfo{p.code, p.side, p.total, p.available, p.frozen, p.yesterday,
                                               p.openedToday, p.closedToday, p.createRedeem, p.costPrice});
  b->orders.clear();
  for (const auto& o : acc.orders)
    b->orders.push_back(KR_PeerOrderInfo{o.orderNo, o.code, o.status, o.ShownKind(), o.openClose, o.covered, o.quantity,
                                         o.price, o.filled, o.cancelled});
  b->fillRecords = static_cast<int>(acc.fills.size());
}
