/*
 * Prices orders from market snapshots, values an ETF basket against the ETF itself, and builds the
 * rows of the basket lists. Prices are integers in units of 1/10000, while the valuation sums are
 * doubles in whole currency. Callers first build the code indexes, which keep positions or
 * pointers into the callers' arrays, so those arrays must stay alive and in place while the
 * indexes are used. The valuation and the row builders then look up each code and pass its
 * snapshot to the pricing functions, which fall back to the last price or the previous close when
 * the book gives nothing. The fee text conversion and the request head at the end stand on their
 * own.
 */
#include "KrEtfPricing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

namespace etfdesk {

namespace {

// Asks Wants before formatting, so an unwanted level costs no formatting. A line is cut at 159
// characters, and the format must take exactly one string.
void Say(PriceLog* log, int level, const char* format, const char* text) {
    if (!log || !log->Wants(level)) return;
    char line[160];
    std::snprintf(line, sizeof line, format, text);
    log->Line(level, line);
}
void SayInt(PriceLog* log, int level, const char* format, int value) {
    if (!log || !log->Wants(level)) return;
    char line[160];
    std::snprintf(line, sizeof line, format, value);
    log->Line(level, line);
}
// A code field as a bounded text: at most 24 bytes, stopping at the terminator.
std::string CodeText(const char* code) {
    // A code that fills all 24 bytes has no terminator, so the length is bounded rather than
    // searched for freely.
    if (!code) return std::string();
    return std::string(code, strnlen(code, 24));
}

// Expects a mode already checked by GetPrice, since the last lines use it to index the ten levels.
// A result of 0 means no price and sends GetPrice to the last price.
uint32_t LevelPrice(const Snapshot& s, int mode, const PriceParam& p) {
    if (mode == kPriceAuto) {
        const uint32_t* prices;
        const uint32_t* volumes;
        if (p.nSide == kSideBasketBuy) {
            prices = s.arrnAskPrice;
            volumes = s.arrnAskVolume;
        } else if (p.nSide == kSideBasketSell) {
            prices = s.arrnBidPrice;
            volumes = s.arrnBidVolume;
        } else {
            return 0;
        }
        int64_t total = 0;
        for (int level = 0; level < 10; ++level) {
            total += volumes[level];
            // The volume must exceed the quantity, not just reach it: with volumes 100 and 200, a
            // quantity of 100 already gives the second level's price. If ten levels do not
            // suffice, the tenth price is used.
            if (total > p.nQuantity) return prices[level];
        }
        return prices[9];
    }
    if (mode == kPriceUpperLimit) return uint32_t(s.nUpperLimit);
    if (mode == kPriceLowerLimit) return uint32_t(s.nLowerLimit);
    if (mode == kPriceLast) return uint32_t(s.nLastPrice);
    // Ask modes count down to kPriceAsk1 and bid modes count up from kPriceBid1, so both
    // differences give 0 for the first level. The limit and last modes must be handled before
    // this, as they would give a wrong index.
    if (mode <= kPriceAsk1) return s.arrnAskPrice[kPriceAsk1 - mode];
    return s.arrnBidPrice[mode - kPriceBid1];
}

}  // namespace

// Tries the price of the mode, then the last price, then the previous close, and finally holds the
// result within the limits. The result is still 0 if none of these has a price.
uint32_t GetPrice(const Snapshot& s, const PriceParam& p, PriceLog* log) {
    uint32_t price;
    const int mode = p.nPrice;
    if (mode < 0 || mode > kPriceModeLast) {
        SayInt(log, kLevelWarning, "错误的盘口类型 priceType: %d", mode);
        price = uint32_t(s.nLastPrice);
    } else {
        const uint32_t level = LevelPrice(s, mode, p);
        if (level != 0 && p.nTicks == 0) {
            price = level;
        } else if (level != 0 && s.nDecimals <= 4) {
            // Whole steps (10000 down to 1): the moved price is exact in integers.
            static const int64_t kWholeStep[] = {10000, 1000, 100, 10, 1};
            // Decimals of 0 or below count as 3, a step of 10. A level of 12340 moved by -2 ticks
            // gives 12320, and with 2 decimals it would give 12140. The sum is made in 64 bits and
            // then limited to the unsigned 32-bit range.
            const int64_t moved = int64_t(level) + int64_t(p.nTicks) * kWholeStep[s.nDecimals > 0 ? s.nDecimals : 3];
            price = moved <= 0 ? 0u : moved >= 4294967295ll ? 4294967295u : uint32_t(moved);
        } else if (level != 0) {
            // Beyond four decimals a step is smaller than one price unit, so it needs doubles, and
            // the cast drops the remainder: at 5 decimals, 15 ticks move 12340 to 12341.5, which
            // becomes 12341.
            static const double kStep[] = {10000, 1000, 100, 10, 1, 0.1, 0.01, 0.001, 0.0001};
            const int decimals = s.nDecimals > 0 ? s.nDecimals : 3;
            const double step = decimals <= 8 ? kStep[decimals] : std::pow(10.0, 4 - decimals);
            const double moved = p.nTicks == 0 ? double(level) : double(level) + double(p.nTicks) * step;
            // A price moved below nothing is no price: the previous close stands in, as for 0.
            price = moved <= 0 ? 0u : moved >= 4294967295.0 ? 4294967295u : uint32_t(moved);
        } else {
            price = uint32_t(s.nLastPrice);
        }
    }
    // Reached with 0 both when the last price is missing and when the ticks moved the price down
    // to nothing.
    if (price == 0) price = uint32_t(s.nPreClose);
    // A limit of 0 is a snapshot without that limit, not a limit at 0.
    const uint32_t upper = uint32_t(s.nUpperLimit), lower = uint32_t(s.nLowerLimit);
    if (upper != 0 && price > upper) price = upper;
    if (lower != 0 && price < lower) price = lower;
    return price;
}

// Fills the quantity level by level and returns shares times price units. For 250 shares with
// volumes 100 and 200 at 12340 and 12350 it is 1234000 + 1852500 = 3086500, an amount of 308.65.
int64_t GetMarketValue(const PriceParam& p, const Snapshot& s) {
    int64_t left = p.nQuantity > 0 ? p.nQuantity : 0;
    int64_t sum = 0;
    const uint32_t* prices = nullptr;
    const uint32_t* volumes = nullptr;
    if (p.nSide == kSideBasketBuy) {
        prices = s.arrnAskPrice;
        volumes = s.arrnAskVolume;
    } else if (p.nSide == kSideBasketSell) {
        prices = s.arrnBidPrice;
        volumes = s.arrnBidVolume;
    }
    if (prices) {
        int level = 0;
        // A level whose volume equals what is left ends the walk, and the line after the loop
        // values the rest there. Past the tenth level, the remainder is valued at the tenth price.
        while (level < 10 && left > int64_t(volumes[level])) {
            sum += int64_t(volumes[level]) * prices[level];
            left -= volumes[level];
            ++level;
        }
        sum += left * int64_t(prices[level < 10 ? level : 9]);
    }
    // With no book side chosen, or a book without volumes and prices, left is still the whole
    // quantity and is valued at the last price or the previous close.
    if (sum == 0) {
        const uint32_t last = uint32_t(s.nLastPrice);
        sum = left * int64_t(last != 0 ? last : uint32_t(s.nPreClose));
    }
    return sum;
}

// ---- CodeIndex ----------------------------------------------------------------------------------

namespace {
// A code text of up to 24 bytes, stopping at the terminator, as a zero-padded key.
void KeyOfText(const char* code, uint64_t (&key)[3]) {
    // The buffer is zeroed first so that bytes after the terminator never enter the key; equal
    // codes then give equal words.
    char bytes[24] = {};
    std::memcpy(bytes, code, strnlen(code, 24));
    std::memcpy(key, bytes, sizeof key);
}
// The same key from a whole 24-byte field, read as three words: the bytes from the first zero byte on
// are cleared (the lowest bit of the zero-byte mask marks the first zero byte exactly).
void KeyOfField(const char* field24, uint64_t (&key)[3]) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Reads all 24 bytes whatever they hold, so the pointer must lead to a full field. A shorter
    // terminated string has to go through KeyOfText instead.
    std::memcpy(key, field24, sizeof key);
    bool ended = false;
    for (int i = 0; i < 3; ++i) {
        if (ended) {
            key[i] = 0;
            continue;
        }
        const uint64_t w = key[i];
        const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
        if (zeros) {
            // For a code of six characters the lowest mask bit is 55, and 55 / 8 gives byte 6; the
            // mask then keeps the low 48 bits.
            const int first = __builtin_ctzll(zeros) / 8;
            key[i] = first == 0 ? 0 : w & ((uint64_t(1) << (first * 8)) - 1);
            ended = true;
        }
    }
#else
    KeyOfText(field24, key);
#endif
}
}  // namespace

uint32_t CodeIndex::Hash(const uint64_t (&w)[3]) {
    // Three words of the zero-padded key mixed.
    uint64_t h = w[0] * 0x9E3779B97F4A7C15ull + w[1] * 0xC2B2AE3D27D4EB4Full + w[2] * 0x165667B19E3779F9ull;
    // AddKey and FindKey use only the low bits of the hash, so the high bits are folded down into
    // them.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return uint32_t(h);
}

void CodeIndex::Clear() {
    slots_.clear();
    count_ = 0;
}

// The table size is a power of two, because the probing masks instead of dividing, and at least
// twice the count plus 2. A count of 10 needs 22 and gets 32. A table that is large enough already
// is left as it is.
void CodeIndex::Reserve(int count) {
    size_t want = 16;
    while (want < size_t(count) * 2 + 2) want *= 2;
    if (slots_.size() >= want) return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(want, Slot());
    for (Slot& s : slots_) s.used = false;
    count_ = 0;
    // A slot's place depends on the table size, so the used entries are inserted anew instead of
    // being copied. The new table has room for them, so AddKey does not grow it again here.
    for (const Slot& s : old)
        if (s.used) AddKey(s.key, s.position);
}

void CodeIndex::Grow() { Reserve(count_ + 1); }

void CodeIndex::Add(const char* code, int position) {
    if (!code) return;
    uint64_t key[3];
    KeyOfText(code, key);
    AddKey(key, position);
}

void CodeIndex::AddKey(const uint64_t (&key)[3], int position) {
    // Growing before the insert keeps at least half of the slots free. The probing loops here and
    // in FindKey have no other bound: they end because a free slot exists.
    if (slots_.size() < size_t(count_) * 2 + 2 || slots_.empty()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (!s.used) {
            s.key[0] = key[0];
            s.key[1] = key[1];
            s.key[2] = key[2];
            s.position = position;
            s.used = true;
            ++count_;
            return;
        }
        if (s.key[0] == key[0] && s.key[1] == key[1] && s.key[2] == key[2]) return;  // the first position stays
    }
}

// Needs a table with slots, as the mask of an empty one would be all ones. Both callers return
// early when count_ is 0. Entries are never removed singly, so the first free slot proves that the
// key is absent.
int CodeIndex::FindKey(const uint64_t (&key)[3]) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.used) return -1;
        if (s.key[0] == key[0] && s.key[1] == key[1] && s.key[2] == key[2]) return s.position;
    }
}

int CodeIndex::Find(const char* code) const {
    // Counted before the early return, so questions to an empty index are included.
    if (counting_) ++lookups_;
    if (count_ == 0 || !code) return -1;
    uint64_t key[3];
    KeyOfText(code, key);
    return FindKey(key);
}

// For codes held in a full 24-byte field; for a plain terminated string use Find, which stops
// reading at the terminator.
int CodeIndex::FindField(const char* field24) const {
    if (counting_) ++lookups_;
    if (count_ == 0 || !field24) return -1;
    uint64_t key[3];
    KeyOfField(field24, key);
    return FindKey(key);
}

void SnapshotIndex::Build(const Snapshot* basket, int basketCount, const Snapshot* other, int otherCount) {
    // Keeps the callers' pointers and copies no snapshot. Prices may change in place, but a
    // changed code or a moved array needs a new Build.
    basket_ = basketCount > 0 ? basket : nullptr;
    basketCount_ = basket_ ? basketCount : 0;
    other_ = otherCount > 0 ? other : nullptr;
    const int others = other_ ? otherCount : 0;
    index_.Clear();
    index_.Reserve(basketCount_ + others);
    // Both arrays share one run of positions: with 50 basket snapshots, position 50 is other_[0].
    // The basket goes in first, and since the index keeps the first position of a code, its
    // snapshot wins when a code is in both.
    for (int i = 0; i < basketCount_; ++i) index_.Add(basket_[i].szCode, i);
    for (int i = 0; i < others; ++i) index_.Add(other_[i].szCode, basketCount_ + i);
}

const Snapshot* SnapshotIndex::Find(const char* code) const {
    const int at = index_.Find(code);
    if (at < 0) return nullptr;
    return at < basketCount_ ? &basket_[at] : &other_[at - basketCount_];
}

const Snapshot* SnapshotIndex::FindField(const char* field24) const {
    const int at = index_.FindField(field24);
    if (at < 0) return nullptr;
    return at < basketCount_ ? &basket_[at] : &other_[at - basketCount_];
}

namespace {

// The answer of a price question once the snapshot is looked up (null: not found).
int64_t AskSnapshot(const Snapshot* s, const char* code, const PriceParam& p, bool value, PriceLog* log) {
    // The order of the checks matters: a question of the wrong kind returns p.nPrice, the mode
    // itself, even without a snapshot. Only a proper question with no snapshot is logged as not
    // found and gives 0.
    if (p.nSide != kSideBasketBuy && p.nSide != kSideBasketSell) {
        Say(log, kLevelWarning, "%s", "非篮子买卖不用查盘口价");
        return p.nPrice;
    }
    if (value && p.nPrice != kPriceAuto) {
        Say(log, kLevelWarning, "%s", "非自动盘口不用计算市值");
        return p.nPrice;
    }
    if (!s) {
        Say(log, kLevelWarning, "找不到对应代码盘口信息, Code: %s", CodeText(code).c_str());
        return 0;
    }
    return value ? GetMarketValue(p, *s) : int64_t(GetPrice(*s, p, log));
}

}  // namespace

int64_t GetPriceByCode(const SnapshotIndex& index, const char* code, const PriceParam& p, bool value, PriceLog* log) {
    // Questions that AskSnapshot refuses skip the lookup. Passing null is harmless there because
    // this condition mirrors the two checks made before the snapshot is tested, so both places
    // must change together.
    if ((p.nSide != kSideBasketBuy && p.nSide != kSideBasketSell) || (value && p.nPrice != kPriceAuto))
        return AskSnapshot(nullptr, code, p, value, log);
    return AskSnapshot(index.Find(code), code, p, value, log);
}

double LineTransferFee(int64_t quantity, double ratePerMille) {
    // A fee above 0 and up to 1 is raised to 1, while an exact 0 stays 0, so a rate of 0 brings no
    // minimum. 100000 shares at 0.001 per mille come to 0.1 and cost 1; 5000000 shares cost 5.
    const double t = double(quantity) * ratePerMille / 1000.0;
    if (t == 0) return 0;
    if (t > 0 && t <= 1) return 1;
    return t;
}

// ---- valuation ----------------------------------------------------------------------------------

bool IsCashSubstituted(char flag) { return flag >= '2' && flag <= '5'; }

namespace {
// code: a 24-byte code field.
bool IsExcluded(const CodeIndex* excluded, const char* code) {
    return excluded && excluded->Size() > 0 && excluded->FindField(code) >= 0;
}
}  // namespace

namespace {

// The price a question in mode 3 without ticks gives: the last price, else the previous close, within
// the limits that are there (GetPrice's steps for that mode, without its mode and tick handling).
inline uint32_t LastPriceOf(const Snapshot& s) {
    // Repeats the fallback and the limits of GetPrice, so a change to either there has to be made
    // here too.
    uint32_t price = uint32_t(s.nLastPrice);
    if (price == 0) price = uint32_t(s.nPreClose);
    const uint32_t upper = uint32_t(s.nUpperLimit), lower = uint32_t(s.nLowerLimit);
    if (upper != 0 && price > upper) price = upper;
    if (lower != 0 && price < lower) price = lower;
    return price;
}

// The checks before a side is valued: -1 for a code outside the ETF list, 0 with nothing to value
// (no record, no snapshots, a creation unit of 0 or below), 1 to value. Logs as one side's call does.
int CheckSide(int side, const ValuationInput& in, PriceLog* log) {
    if (!in.listed || (side != 0 && side != 1)) {
        Say(log, kLevelWarning, "错误的etf代码,Code: %s", CodeText(in.etfCode).c_str());
        return -1;
    }
    if (!in.record || !in.snapshots) return 0;
    if (in.record->nCreationUnit <= 0) {
        SayInt(log, kLevelWarning, "ETF最小申赎单位错误: %d", in.record->nCreationUnit);
        return 0;
    }
    return 1;
}

// One pass over the basket rows summing the wanted sides (index 0 discount, 1 premium): each row's
// snapshot is looked up once for both. Each side's sums are added in the order a single side's pass
// adds them, so the figures are those of valuing the sides one at a time.
void ValueSidesPass(const ValuationInput& in, const bool (&want)[2], EtfResult (&result)[2], EtfSums (&z)[2],
                    PriceLog* log) {
    const KRMD_struETFInfo& rec = *in.record;
    const int unitShares = rec.nCreationUnit;
    const double U = unitShares;
    const double K = rec.dEstimatedCash;
    const int rowCount = in.rows ? in.rowCount : 0;
    // Messages that concern both sides are logged once per wanted side, as two separate calls
    // would do.
    const int sides = int(want[0]) + int(want[1]);
    if (rec.nBasketCount != rowCount)
        for (int k = 0; k < sides; ++k) SayInt(log, kLevelInfo, "篮子成分数与记录不符,按现有成分计算: %d", rowCount);
    const float* f = in.fees;
    const bool debug = log && log->Wants(kLevelDebug);
    const bool anyExcluded = in.excluded && in.excluded->Size() > 0;

    PriceParam q[2];
    double lineRate[2];
    int components[2] = {rowCount, rowCount};
    const Snapshot* etf = in.snapshots->Find(in.etfCode);
    for (int side = 0; side < 2; ++side) {
        if (!want[side]) continue;
        const bool premium = side == 1;
        // Side 1 buys the basket and values the ETF at its first bid; side 0 sells the basket and
        // values the ETF at its first ask.
        q[side].nSide = premium ? kSideBasketBuy : kSideBasketSell;
        q[side].nTicks = 0;
        q[side].nQuantity = unitShares;
        q[side].nPrice = premium ? kPriceBid1 : kPriceAsk1;
        // Uses the first-level mode set just above, then the mode is switched to automatic for the
        // basket rows. Without an ETF snapshot the price is 0, and so is E.
        z[side].E = double(AskSnapshot(etf, in.etfCode, q[side], false, log)) / 10000.0 * U;
        q[side].nPrice = kPriceAuto;
        lineRate[side] = premium ? f[10] : f[11];
    }

    for (int i = 0; i < rowCount; ++i) {
        const KRMD_struETFBasket& row = in.rows[i];
        const int qty = row.nQuantity;
        double m[2] = {0, 0};
        int64_t unit = 0;
        // A cash row needs no snapshot. Its amount is taken as it stands, not multiplied by the
        // quantity, and goes into A and D; the quantity still counts in C, but nothing is added to
        // B or G.
        if (IsCashSubstituted(row.cSubstituteFlag)) {
            for (int side = 0; side < 2; ++side) {
                if (!want[side]) continue;
                z[side].C += qty;
                m[side] = row.dSubstituteCash;
                z[side].D += m[side];
                --components[side];
            }
        } else {
            const Snapshot* s = in.snapshots->FindField(row.szStockCode);
            if (s) {
                unit = LastPriceOf(*s);
            } else {
                for (int k = 0; k < sides; ++k)
                    Say(log, kLevelWarning, "找不到对应代码盘口信息, Code: %s", CodeText(row.szStockCode).c_str());
            }
            // The value at the last price is the same for both sides, so it is computed once per
            // row.
            const double atLast = double(unit) / 10000.0 * qty;
            const bool excluded = anyExcluded && in.excluded->FindField(row.szStockCode) >= 0;
            for (int side = 0; side < 2; ++side) {
                if (!want[side]) continue;
                EtfSums& t = z[side];
                t.C += qty;
                // An excluded row enters A and F at its last price but not B or G, so it bears no
                // trading fee, and it is no longer counted as a component.
                if (excluded) {
                    m[side] = atLast;
                    t.F += m[side];
                    --components[side];
                } else {
                    // F takes the last price while B takes the cost of walking the book. That is
                    // why the IOPV below, built on F, can differ from the basket value built on A.
                    t.F += atLast;
                    q[side].nQuantity = qty;
                    m[side] = double(s ? GetMarketValue(q[side], *s) : 0) / 10000.0;
                    t.B += m[side];
                    t.G += LineTransferFee(qty, lineRate[side]);
                }
            }
        }
        for (int side = 0; side < 2; ++side) {
            if (!want[side]) continue;
            z[side].A += m[side];
            if (debug) {
                char line[200];
                // raw-number: a debug line of the log, never shown
                std::snprintf(line, sizeof line, "\t代码\t%s\t单价\t%d\t总价\t%f", CodeText(row.szStockCode).c_str(),
                              int(unit), m[side]);
                log->Line(kLevelDebug, line);
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (!want[side]) continue;
        const EtfSums& t = z[side];
        EtfResult& r = result[side];
        r.nComponents = components[side];
        // A and K are amounts for one creation unit, so dividing by U gives a figure per share:
        // 2990000 + 10000 over 1000000 shares is 3.0.
        r.dBasketPerShare = (t.A + K) / U;
        r.dIopv = (K + t.F + t.D) / U;
        r.dOrderValue = double(in.units) * (t.A + K);
        // Side 1 gains the ETF amount less the basket, side 0 the reverse, and both then subtract
        // fees. The rates are per mille, applied to E, to the traded amount B, to the shares U and
        // to the quantity C; G is an amount already.
        if (side == 1)
            r.dProfit = t.E - (t.A + K) - t.E * f[5] / 1000.0 - ((double(f[0]) + f[2]) * t.B / 1000.0 + t.G) -
                        U * f[6] / 1000.0 - t.C * f[8] / 1000.0;
        else
            r.dProfit = (t.A + K) - t.E - t.E * f[4] / 1000.0 - ((double(f[1]) + f[3]) * t.B / 1000.0 + t.G) -
                        U * f[7] / 1000.0 - t.C * f[9] / 1000.0;
    }
}

}  // namespace

int ValueSide(int side, const ValuationInput& in, EtfResult& result, EtfSums* sums, PriceLog* log) {
    // The outputs are cleared before the checks, so a refused call leaves no earlier figures
    // behind. The return value 0 covers both a valued side and nothing to value.
    result = EtfResult();
    if (sums) *sums = EtfSums();
    const int check = CheckSide(side, in, log);
    if (check <= 0) return check;
    bool want[2] = {side == 0, side == 1};
    EtfResult results[2];
    EtfSums z[2];
    ValueSidesPass(in, want, results, z, log);
    result = results[side];
    if (sums) *sums = z[side];
    return 0;
}

// Both sides are checked before the decision so that each logs its own message. If either fails,
// neither is valued and the results stay cleared. A non-null sums must point at two elements.
int ValueSides(const ValuationInput& in, EtfResult (&results)[2], EtfSums* sums, PriceLog* log) {
    results[0] = results[1] = EtfResult();
    if (sums) sums[0] = sums[1] = EtfSums();
    const int check0 = CheckSide(0, in, log);
    const int check1 = CheckSide(1, in, log);
    if (check0 <= 0 || check1 <= 0) return check0 < 0 || check1 < 0 ? -1 : 0;
    const bool want[2] = {true, true};
    EtfSums z[2];
    ValueSidesPass(in, want, results, z, log);
    if (sums) {
        sums[0] = z[0];
        sums[1] = z[1];
    }
    return 0;
}

// ---- basket rows --------------------------------------------------------------------------------

void RowStatusAndChange(ListParam& row) {
    const Snapshot& s = row.snapshot;
    const uint32_t last = uint32_t(s.nLastPrice);
    const uint32_t upper = uint32_t(s.nUpperLimit), lower = uint32_t(s.nLowerLimit);
    const uint32_t ask1 = s.arrnAskVolume[0], bid1 = s.arrnBidVolume[0];
    // A row is marked at a limit only if the first level on the opposite side is empty as well.
    // Without a last price, volume on either first level still makes the row normal.
    if (last != 0) {
        // As for prices, a limit of 0 is no limit.
        if (upper != 0 && last >= upper && ask1 == 0)
            row.nStatus = kRowUpperNoAsk;
        else if (lower != 0 && last <= lower && bid1 == 0)
            row.nStatus = kRowLowerNoBid;
        else
            row.nStatus = kRowNormal;
    } else {
        row.nStatus = (ask1 > 0 || bid1 > 0) ? kRowNormal : kRowNoTrade;
    }
    // Needs the status set above, and a previous close of 0 would be a division by zero. A move
    // from 10000 to 10500 gives 5.
    if (s.nPreClose != 0 && row.nStatus != kRowNoTrade)
        row.dChange = (double(s.nLastPrice) - double(s.nPreClose)) / double(s.nPreClose) * 100.0;
    else
        row.dChange = 0;
}

// The row builders copy the snapshot and then clear the bytes from sizeof(Snapshot) on. With the
// snapshot at another offset, that clearing would hit the wrong fields.
static_assert(offsetof(ListParam, snapshot) == 0, "a row starts with its snapshot");

namespace {
// Quantities are never negative in a row, and one too large for an int is held at INT_MAX instead
// of wrapping.
int ToInt(int64_t v) { return v > INT_MAX ? INT_MAX : v < 0 ? 0 : int(v); }
}  // namespace

void RowQuantitiesAndPrices(ListParam& row, const KRMD_struETFBasket* basketRow, bool excluded,
                            const PriceParam& buy, const PriceParam& sell, int units, PriceLog* log) {
    // FillPosition and RowStatusAndChange must have run before, because the status and the
    // available and sellable quantities are read here. A null basket row leaves the row untouched.
    if (!basketRow) return;
    // One factor is widened first, so the product is formed in 64 bits.
    const int64_t need = int64_t(basketRow->nQuantity) * units;
    const char flag = basketRow->cSubstituteFlag;
    if (IsCashSubstituted(flag)) {
        row.dCashValue += double(units) * basketRow->dSubstituteCash;
        row.nUntraded = need;
    } else if (excluded) {
        row.nUntraded = need;
    } else {
        row.nUntraded = 0;
    }
    int64_t buyQty = 0, sellQty = 0;
    if ((flag == '0' || flag == '1') && !excluded && row.nStatus != kRowNoTrade) {
        buyQty = need;
        // With bFlag set, only what is missing is bought: a need of 1000 with 300 available leaves
        // 700. Without it, the whole need is bought.
        if (buy.bFlag) buyQty = need - row.nAvailable > 0 ? need - row.nAvailable : 0;
        // A buy leaves in whole lots: rounded here, so the row shows and the confirmation names what is sent.
        buyQty = BuyLotQuantity(buyQty);
        sellQty = need;
        // With bFlag set, the sale is limited to what can be sold, and a negative sellable
        // quantity counts as 0.
        if (sell.bFlag) sellQty = std::max<int64_t>(0, std::min(need, row.nSellable));
    }
    row.nBuyQuantity = ToInt(buyQty);
    row.nSellQuantity = ToInt(sellQty);
    // Works on a copy, so the caller's settings stay as they are. The quantity must be set before
    // GetPrice, since the automatic mode picks its level by it.
    PriceParam p = buy;
    p.nSide = kSideBasketBuy;
    p.nQuantity = row.nBuyQuantity;
    row.nBuyPrice = int(GetPrice(row.snapshot, p, log));
    p = sell;
    p.nSide = kSideBasketSell;
    p.nQuantity = row.nSellQuantity;
    row.nSellPrice = int(GetPrice(row.snapshot, p, log));
}

int BuildBasketRows(const Snapshot* snapshots, int count, const KRMD_struETFBasket* rows,
                    const CodeIndex& basketIndex, const CodeIndex* excluded, const PriceParam& buy,
                    const PriceParam& sell, int units, RowFiller* filler, std::vector<ListParam>& out,
                    PriceLog* log) {
    // Gives one row per snapshot, in the same order. The positions in basketIndex are used
    // directly on rows, so that index must have been built from this very array.
    out.clear();
    if (!rows || !snapshots || count <= 0) return 0;
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        ListParam& row = out[size_t(i)];
        // The snapshot copied, everything after it cleared (one pass over the row's bytes).
        std::memcpy(&row.snapshot, &snapshots[i], sizeof(Snapshot));
        std::memset(reinterpret_cast<char*>(&row) + sizeof(Snapshot), 0, sizeof row - sizeof(Snapshot));
        // The position comes first because the quantities below depend on it, and the status comes
        // before them for the same reason.
        if (filler) filler->FillPosition(row);
        RowStatusAndChange(row);
        const int at = basketIndex.FindField(row.snapshot.szCode);
        // A snapshot outside the basket keeps its row, with position and status but without
        // quantities and prices.
        if (at < 0) continue;
        RowQuantitiesAndPrices(row, &rows[at], IsExcluded(excluded, row.snapshot.szCode), buy, sell, units, log);
    }
    return count;
}

int64_t BuyLotQuantity(int64_t quantity) {
    // Rounds to the nearest hundred with halves going up: 149 gives 100, 150 gives 200, and 49
    // gives 0, so a small need may lead to no buy at all.
    if (quantity <= 0) return 0;
    const int64_t rest = quantity % 100;
    return rest >= 50 ? quantity - rest + 100 : quantity - rest;
}

namespace {
// A snapshot that carries no price at all (as a market reset leaves it).
bool Unpriced(const Snapshot& s) {
    return s.nLastPrice == 0 && s.nPreClose == 0 && s.arrnAskPrice[0] == 0 && s.arrnBidPrice[0] == 0;
}
}  // namespace

int BuildConstituentRows(const KRMD_struETFBasket* rows, int rowCount, const SnapshotIndex& snapshots,
                         const char* etfCode, const CodeIndex* excluded, const PriceParam& buy, const PriceParam& sell,
                         int units, RowFiller* filler, std::vector<ListParam>& out, std::vector<std::string>* unpriced,
                         PriceLog* log) {
    // Goes by the basket records rather than the snapshots. A record without a snapshot gets no
    // row, so a row's position need not match its record's.
    out.clear();
    if (unpriced) unpriced->clear();
    if (!rows || rowCount <= 0) return 0;
    out.reserve(size_t(rowCount) + 1);
    for (int i = 0; i < rowCount; ++i) {
        const KRMD_struETFBasket& b = rows[i];
        const bool skipped = IsExcluded(excluded, b.szStockCode);
        // Only codes that could be ordered are reported as unpriced; cash rows, excluded codes and
        // a unit count of 0 are left out of that list.
        const bool trades = (b.cSubstituteFlag == '0' || b.cSubstituteFlag == '1') && !skipped && units > 0;
        const Snapshot* s = snapshots.FindField(b.szStockCode);
        if (!s) {
            if (trades && unpriced) unpriced->push_back(CodeText(b.szStockCode));
            continue;
        }
        // The code is reported, but its row is still built, unlike the case without a snapshot.
        if (trades && unpriced && Unpriced(*s)) unpriced->push_back(CodeText(b.szStockCode));
        out.emplace_back();
        ListParam& row = out.back();
        std::memcpy(&row.snapshot, s, sizeof(Snapshot));
        std::memset(reinterpret_cast<char*>(&row) + sizeof(Snapshot), 0, sizeof row - sizeof(Snapshot));
        if (filler) filler->FillPosition(row);
        RowStatusAndChange(row);
        RowQuantitiesAndPrices(row, &b, skipped, buy, sell, units, log);
    }
    // The ETF itself comes last, with position and status only, so the returned count can be one
    // above rowCount.
    if (etfCode && *etfCode) {
        if (const Snapshot* s = snapshots.Find(etfCode)) {
            out.emplace_back();
            ListParam& row = out.back();
            std::memcpy(&row.snapshot, s, sizeof(Snapshot));
            std::memset(reinterpret_cast<char*>(&row) + sizeof(Snapshot), 0, sizeof row - sizeof(Snapshot));
            if (filler) filler->FillPosition(row);
            RowStatusAndChange(row);
        }
    }
    return int(out.size());
}

// ---- fee file -----------------------------------------------------------------------------------

const int kBenefitOrder[kFeeCount] = {2, 4, 6, 8, 7, 9, 5, 3, 0, 10, 1, 11};

std::string WriteBenefitText(const float (&markets)[2][kFeeCount]) {
    std::ostringstream os;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the
    // program's locale is; the reader sets the same one.
    os.imbue(std::locale::classic());
    for (int m = 0; m < 2; ++m) {
        // raw-number: the fee file's record, read back by ReadBenefitText
        for (int i = 0; i < kFeeCount; ++i) os << markets[m][kBenefitOrder[i]] << ' ';
        os << "\r\n";
    }
    return os.str();
}

// Puts the figures back through kBenefitOrder, so the first one goes to index 2. Reading stops at
// the first figure that is missing or not finite; those before it are already stored and the rest
// keep their values. A full text returns twice kFeeCount.
int ReadBenefitText(const std::string& text, float (&markets)[2][kFeeCount]) {
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    int read = 0;
    for (int m = 0; m < 2; ++m) {
        for (int i = 0; i < kFeeCount; ++i) {
            float v = 0;
            // reads-no-entry: the fee file's figures, checked finite
            if (!(is >> v) || !std::isfinite(v)) return read;
            markets[m][kBenefitOrder[i]] = v;
            ++read;
        }
    }
    return read;
}

}  // namespace etfdesk

namespace etfdesk {
namespace {
// Copies the bytes because offsets such as 17 are not aligned for an int. The value lands in the
// machine's own byte order.
void PutInt(char* out, int at, int32_t v) { std::memcpy(out + at, &v, 4); }
}  // namespace

void BuildMarketRequestHead(char* out, int funNo, int count, int rowSize, int subKind, long date, long time) {
    // Clears the whole head first, so the bytes between the fields are 0. The caller must supply
    // kReqHeadSize bytes, and the last field ends at byte 97.
    std::memset(out, 0, kReqHeadSize);
    PutInt(out, 0, kReqHeadSize);
    PutInt(out, 4, 1000000);
    PutInt(out, 8, funNo);
    out[12] = char(subKind);
    PutInt(out, 17, count);
    PutInt(out, 37, rowSize);
    PutInt(out, 69, kMarketNoticeMsg);
    PutInt(out, 85, int32_t(date));
    PutInt(out, 89, int32_t(time));
    PutInt(out, 93, 2000000);
}
}  // namespace etfdesk
