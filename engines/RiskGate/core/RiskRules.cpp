// The risk rules and contract warnings (see KrRiskRules.h).
#include "KrRiskRules.h"

#include "KrCivilDate.h"
#include "KrFormat.h"
#include "KrGbkText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A fixed text field as a string (up to its zero).
std::string Field(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}

// An empty first field never matches, so two records that both leave a code blank are not taken
// for the same contract. The widths bound the reads, since a code that fills its field has no
// terminating zero.
bool SameText(const char* a, size_t wa, const char* b, size_t wb) {
  const std::string x = Field(a, wa);
  return !x.empty() && x == Field(b, wb);
}

// The basic record to judge: the caller's, or the layer's one when the caller holds only the code.
const KRMD_struOptionBasicInfo* Resolve(const char* basic, KR_RiskSource& source) {
  // A null record or an empty code ends here as unknown. Any other caller must own all 220 bytes,
  // because the code-only test scans to the end of the record.
  if (!basic || !basic[0]) return nullptr;
  if (!KR_RiskCodeOnly(basic)) return reinterpret_cast<const KRMD_struOptionBasicInfo*>(basic);
  // The 17th byte stays zero, so a code using all 16 characters is still terminated.
  char code[17] = {};
  std::memcpy(code, basic, 16);
  return source.FindBasic(code);
}

// Either code is enough for a match, so a position row that fills in just one of the two is still
// recognised.
bool PositionOf(const CKROptionAnsFun0302& p, const KRMD_struOptionBasicInfo& b) {
  return SameText(p.szContractCode, sizeof p.szContractCode, b.szOptionCode, sizeof b.szOptionCode) ||
         SameText(p.szTradeCode, sizeof p.szTradeCode, b.szTradeCode, sizeof b.szTradeCode);
}

bool LongSide(char s) {
  return s == '0';
}
bool ShortSide(char s) {
  return s == '1' || s == '2';
}

// Out of the money beyond kind 8's thresholds (value / 100 percent of the strike).
bool DeepOut(const KRMD_struOptionBasicInfo& b, int64_t price, const KR_RiskLimits& limits) {
  const int64_t strike = b.nExercisePrice;
  // Tests present rather than on, so the contract warning still works from the stored thresholds
  // while the rule is switched off. The price check tests the switch itself.
  if (price <= 0 || strike <= 0 || !limits.kind[8].present) return false;
  // Cross-multiplied to stay in integers. With strike 30000 and value1 1000 (10 percent), price
  // 26000 gives 40,000,000 > 30,000,000 and is deep out. Price 27000 gives equality and is not.
  if (b.cCallOrPut == 'C') return (strike - price) * 10000 > limits.kind[8].value1 * strike;
  if (b.cCallOrPut == 'P') return (price - strike) * 10000 > static_cast<int64_t>(limits.kind[8].value2) * strike;
  return false;
}

bool ValidDate(int v, int64_t& serial) { return KrCivilDate(v, serial); }

int64_t Weekdays(int64_t from, int64_t to) {  // Monday-to-Friday days in [from, to)
  if (to <= from) return 0;
  // 1970-01-01 was a Thursday: weekday index (Monday 0) of serial s is (s + 3) mod 7.
  auto before = [](int64_t s) {  // weekdays in [0, s) counted from a Monday-aligned origin
    // Shifting by 3 moves the origin back to Monday 1969-12-29. The count for Thursday serial 0 up
    // to Monday serial 4 is before(4) - before(0) = 5 - 3 = 2, Thursday and Friday.
    const int64_t shifted = s + 3;
    const int64_t weeks = shifted / 7, rest = shifted % 7;
    // A rest of 6 means the partial week already includes Saturday, which must not raise the count
    // above 5.
    return weeks * 5 + (rest < 5 ? rest : 5);
  };
  return before(to) - before(from);
}

}  // namespace

KR_RiskLimits KR_RiskLimits::From(const KR_struWindContTrade* records, int count) {
  KR_RiskLimits l;
  for (int i = 0; records && i < count; ++i) {
    KR_struWindContTrade r;
    // Copied out bytewise, so the settings buffer need not be aligned for the record type.
    std::memcpy(&r, reinterpret_cast<const char*>(records) + static_cast<size_t>(i) * sizeof r, sizeof r);
    // The range test must come first, as kind indexes the array. The first record of a kind wins
    // even when it is switched off, so a later enabled duplicate has no effect.
    if (r.kind < 0 || r.kind > 9 || l.kind[r.kind].present) continue;
    l.kind[r.kind].present = true;
    l.kind[r.kind].on = r.enabled != 0;
    l.kind[r.kind].value1 = r.value1;
    l.kind[r.kind].value2 = r.value2;
  }
  return l;
}

// Kinds 8 and 9 are left out because the price check and the contract warnings apply them. A false
// result lets the order check pass before it touches the account.
bool KR_RiskLimits::AnyOrderRuleOn() const {
  for (int k = 0; k <= 7; ++k)
    if (kind[k].on) return true;
  return false;
}

bool KR_RiskCodeOnly(const char* basic) {
  for (int i = 16; i < 220; ++i)
    if (basic[i]) return false;
  return true;
}

int KR_RiskWeekdaysLeft(int today, int last) {
  int64_t a = 0, b = 0;
  if (!ValidDate(today, a) || !ValidDate(last, b)) return -1;
  // Adding 1 to both ends turns "after today, through last" into the half-open range Weekdays
  // expects. From a Friday to the next Monday the range is Saturday up to Tuesday, which holds one
  // weekday.
  return static_cast<int>(Weekdays(a + 1, b + 1));
}

void KR_RiskPutText(const std::string& text, char* message, int size) {
  if (!message || size <= 0) return;
  // One byte is kept for the terminator, so a size of 1 yields just the empty string.
  const size_t n = KrGbkFitLength(text, static_cast<size_t>(size) - 1);
  std::memcpy(message, text.data(), n);
  message[n] = 0;
}

int KR_RiskCheckOrder(const char* basic, int quantity, int side, int64_t unit, const KR_RiskLimits& limits,
                      KR_RiskSource& source, std::string& text) {
  text.clear();
  // Side and quantity are judged before the contract is looked up, so a bad argument gives 0 with
  // a text even for an unknown contract.
  if (side != 1 && side != 2) {
    text = KrFormat("委托方向无效(%d),禁止委托下单!", side);
    return KR_RISK_REFUSED;
  }
  if (quantity <= 0) {
    text = KrFormat("委托数量无效(%d),禁止委托下单!", quantity);
    return KR_RISK_REFUSED;
  }
  const KRMD_struOptionBasicInfo* b = Resolve(basic, source);
  if (!b) return KR_RISK_NO_CONTRACT;
  (void)unit;  // the limits count contracts and yuan: no rule of ours needs the contract unit
  if (!limits.AnyOrderRuleOn()) return KR_RISK_PASS;
  const bool buy = side == 1;
  const std::string code = Field(b->szOptionCode, sizeof b->szOptionCode);
  const bool account = source.HasAccount();

  // The opening part: what the available opposite positions of the contract cannot close.
  const CKROptionAnsFun0302* pos = nullptr;
  int nPos = 0;
  // Without an account no position is read, closable stays 0 and the whole order counts as
  // opening.
  if (account) source.Positions(pos, nPos);
  int64_t closable = 0;
  for (int i = 0; pos && i < nPos; ++i)
    if (PositionOf(pos[i], *b) && (buy ? ShortSide(pos[i].cPositionSide) : LongSide(pos[i].cPositionSide)))
      closable += pos[i].llAvailable > 0 ? pos[i].llAvailable : 0;
  // Buying 10 with 6 short contracts available leaves 4 to open, and the rules below weigh those
  // 4. Buying 5 leaves 0 and passes at once, which is how closing stays free of every limit.
  const int64_t open = quantity > closable ? quantity - closable : 0;
  if (open <= 0) return KR_RISK_PASS;

  // This limit needs no account, so it also holds when nobody is logged in.
  if (limits.On(6) && open > limits.kind[6].value1) {
    text = KrFormat("合约%s单笔开仓%lld张超过风控上限%lld张,禁止开仓!", code.c_str(), static_cast<long long>(open),
                    static_cast<long long>(limits.kind[6].value1));
    return KR_RISK_REFUSED;
  }
  if (account && (limits.On(4) || limits.On(5))) {
    const CKROptionAnsFun0303* ord = nullptr;
    int nOrd = 0;
    source.Orders(ord, nOrd);
    // The limit is reached, not exceeded: with a limit of 100, the opening after 99 orders passes
    // and the one after 100 is refused.
    if (limits.On(4) && nOrd >= limits.kind[4].value1) {
      text = KrFormat("当日委托%d笔已达风控上限%lld笔,禁止开仓!", nOrd, static_cast<long long>(limits.kind[4].value1));
      return KR_RISK_REFUSED;
    }
    if (limits.On(5)) {
      int cancels = 0;
      // Counts orders that have a cancelled quantity, not the contracts cancelled; a partly
      // cancelled order adds one.
      for (int i = 0; ord && i < nOrd; ++i) cancels += ord[i].llCancelledQty > 0;
      if (cancels >= limits.kind[5].value1) {
        text = KrFormat("当日撤单%d笔已达风控上限%lld笔,禁止开仓!", cancels,
                        static_cast<long long>(limits.kind[5].value1));
        return KR_RISK_REFUSED;
      }
    }
  }
  if (account && (limits.On(1) || limits.On(2) || limits.On(7))) {
    int64_t sideHeld = 0, allHeld = 0;
    const std::string underlying = Field(b->szUnderlyingCode, sizeof b->szUnderlyingCode);
    for (int i = 0; pos && i < nPos; ++i) {
      const int64_t q = pos[i].llTotalPosition > 0 ? pos[i].llTotalPosition : 0;
      allHeld += q;
      // The reverse of the closable test above: a buy adds to the long side, so long positions are
      // summed here. allHeld takes both sides and all underlyings.
      const bool onSide = buy ? LongSide(pos[i].cPositionSide) : ShortSide(pos[i].cPositionSide);
      if (onSide && !underlying.empty() && Field(pos[i].szSecCode, sizeof pos[i].szSecCode) == underlying)
        sideHeld += q;
    }
    static const char* const kNames[] = {"", "单边持仓", "投机持仓"};
    // Kinds 1 and 2 compare the same sum, each with its own limit and its own wording. Holding 40
    // and opening 4 passes a limit of 44 and is refused at 43.
    for (int k = 1; k <= 2; ++k)
      if (limits.On(k) && sideHeld + open > limits.kind[k].value1) {
        text = KrFormat("标的%s%s%lld张加开仓%lld张超过风控上限%lld张,禁止开仓!", underlying.c_str(), kNames[k],
                        static_cast<long long>(sideHeld), static_cast<long long>(open),
                        static_cast<long long>(limits.kind[k].value1));
        return KR_RISK_REFUSED;
      }
    if (limits.On(7) && allHeld + open > limits.kind[7].value1) {
      text = KrFormat("总持仓%lld张加开仓%lld张超过风控上限%lld张,禁止开仓!", static_cast<long long>(allHeld),
                      static_cast<long long>(open), static_cast<long long>(limits.kind[7].value1));
      return KR_RISK_REFUSED;
    }
  }
  // Kind 3 concerns buys and kind 0 sells, so funds are requested only when the rule of the
  // order's own side is on.
  if (account && ((buy && limits.On(3)) || (!buy && limits.On(0)))) {
    const CKROptionAnsFun0301* funds = nullptr;
    int nFunds = 0;
    source.Funds(funds, nFunds);
    // Only the first funds row is judged; with no row the rule is skipped and the order passes.
    if (funds && nFunds > 0) {
      if (buy && funds[0].dOptionMarketValue > static_cast<double>(limits.kind[3].value1)) {
        text = KrFormat("买入期权资金%.2f元超过风控上限%lld元,禁止买入开仓!", funds[0].dOptionMarketValue,
                        static_cast<long long>(limits.kind[3].value1));
        return KR_RISK_REFUSED;
      }
      if (!buy && funds[0].dAvailable < static_cast<double>(limits.kind[0].value1)) {
        text = KrFormat("可用资金%.2f元低于风控下限%lld元,禁止保证金开仓!", funds[0].dAvailable,
                        static_cast<long long>(limits.kind[0].value1));
        // This rule comes last, so -2 also tells the caller that no other switched-on rule refused
        // the order.
        return KR_RISK_MARGIN_ONLY;
      }
    }
  }
  return KR_RISK_PASS;
}

int KR_RiskCheckPrice(const char* basic, int64_t underlyingPrice, const KR_RiskLimits& limits, KR_RiskSource& source,
                      std::string& text) {
  text.clear();
  const KRMD_struOptionBasicInfo* b = Resolve(basic, source);
  if (!b) return KR_RISK_NO_CONTRACT;
  // Both tests need no account data, so positions are read only for an opening that would
  // otherwise be refused.
  if (!limits.On(8) || !DeepOut(*b, underlyingPrice, limits)) return KR_RISK_PASS;
  // A held position of the contract may always be traded (closed or added to).
  if (source.HasAccount()) {
    const CKROptionAnsFun0302* pos = nullptr;
    int nPos = 0;
    source.Positions(pos, nPos);
    for (int i = 0; pos && i < nPos; ++i)
      if (PositionOf(pos[i], *b) && pos[i].llTotalPosition > 0) return KR_RISK_PASS;
  }
  // Prices are stored times 10000, so 30000 is shown as 3.0000.
  const double strike = b->nExercisePrice / 10000.0;
  const double price = static_cast<double>(underlyingPrice) / 10000.0;
  text = KrFormat("合约%s严重价外(行权价%.4f,标的价%.4f),禁止开仓!",
                  Field(b->szOptionCode, sizeof b->szOptionCode).c_str(), strike, price);
  return KR_RISK_REFUSED;
}

int KR_RiskContractKinds(const char* basic, int64_t underlyingPrice, const KR_RiskLimits& limits, int today,
                         KR_RiskSource& source, int& kinds) {
  kinds = 0;
  const KRMD_struOptionBasicInfo* b = Resolve(basic, source);
  if (!b) return -1;
  int k = 0;
  if (DeepOut(*b, underlyingPrice, limits)) k |= KR_CONTRACT_DEEP_OUT;
  if (reinterpret_cast<const char*>(b)[215] == '1') k |= KR_CONTRACT_ADJUSTED;
  if (limits.kind[9].present) {
    int32_t lastDay = 0;  // the last trading day, YYYYMMDD
    // Offset 110 is not a multiple of four, so the date is copied out instead of read through an
    // int pointer.
    std::memcpy(&lastDay, reinterpret_cast<const char*>(b) + 110, sizeof lastDay);
    const int left = KR_RiskWeekdaysLeft(today, lastDay);
    // An invalid date gives -1 and sets no bit. A last day already past gives 0 and does set it,
    // provided value1 is not negative. Like kind 8, kind 9 only has to be present.
    if (left >= 0 && left <= limits.kind[9].value1) k |= KR_CONTRACT_NEAR_END;
  }
  kinds = k;
  return 0;
}

int CKR_RiskReminds::Get(const char* code) const {
  std::lock_guard<std::mutex> g(mx_);
  // The key is the code alone, so a full record and a zeroed one holding just the code reach the
  // same entry. The pointer must not be null.
  auto it = words_.find(Field(code, 16));
  return it == words_.end() ? KR_CONTRACT_ALL : it->second;
}

void CKR_RiskReminds::Set(const char* code, int word) {
  std::lock_guard<std::mutex> g(mx_);
  // Replaces an earlier word; entries are not removed, so the table grows by one for each new
  // contract.
  words_[Field(code, 16)] = word;
}
