// The option T-board's rows and columns. See KrQuoteBoardRows.h.
#include "KrQuoteBoardRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "KrCivilDate.h"
#include "KrGbkText.h"
#include "KrQueryKitCore.h"

namespace krtboard {

// Stops at the first zero or at the width, whichever comes first, so a field filled to its last
// byte with no terminator is read whole and no byte past it is touched.
std::string Field(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n]) ++n;
  return std::string(field, n);
}

bool FourDecimals(const KRMD_struOptionBasicInfo& r) { return krquery::FourDecimalKind(r.szUnderlyingType); }

std::string StrikeText(const KRMD_struOptionBasicInfo& r) {
  uint32_t strike;
  // Copied out by bytes, so the field needs no alignment inside the record.
  std::memcpy(&strike, &r.nExercisePrice, sizeof strike);
  char buf[64];
  // The strike counts ten-thousandths. The small addend makes a half round up: 12345 with three
  // decimals prints 1.235, where the binary value of 1.2345 alone might fall just short of the
  // half and print 1.234. With four decimals it is too small to change the text.
  std::snprintf(buf, sizeof buf, FourDecimals(r) ? "%.4f" : "%.3f", strike / 10000.0 + 0.0000005);
  return buf;
}

// The month is characters 7 to 10 of the trade code: "510050C2401M02500" gives "2401". A code
// shorter than 11 characters gives an empty month.
std::string MonthOf(const KRMD_struOptionBasicInfo& r) {
  const std::string code = Field(r.szTradeCode, sizeof r.szTradeCode);
  return code.size() >= 11 ? code.substr(7, 4) : std::string();
}

// Character 11 follows the month, the 'M' in "510050C2401M02500". It is read without a length
// check, so a shorter code padded with zeros gives a zero byte.
char AdjustOf(const KRMD_struOptionBasicInfo& r) { return r.szTradeCode[11]; }

// Strike text and contract letter together identify a board row, so contracts with equal strikes
// but different letters get separate entries. The entry is zeroed first and the copy leaves the
// last text byte alone, which keeps the text terminated.
KR_struExercisePrice StrikeEntry(const KRMD_struOptionBasicInfo& r) {
  KR_struExercisePrice e;
  std::memset(&e, 0, sizeof e);
  const std::string text = StrikeText(r);
  std::memcpy(e.szExercisePrice, text.data(), std::min(text.size(), sizeof e.szExercisePrice - 1));
  e.cContractFlag = AdjustOf(r);
  return e;
}

namespace {

// Reads a value from any address without needing alignment. The pointer carries no type, so the
// caller has to name a T exactly as wide as the field.
template <class T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Copies the narrower of the two widths and adds no terminator or padding; the rest of the target
// keeps what it held, which in FormRows is the zeros set at the start.
void CopyField(char* to, size_t toWidth, const char* from, size_t fromWidth) {
  std::memcpy(to, from, std::min(toWidth, fromWidth));
}

// A text field as a fixed-size key: its bytes up to the first zero (never past the field), the rest zero; the
// strike keys carry the contract letter after the 40 text bytes. Compared and hashed as whole words, so the
// indexes of one call allocate nothing per row.
template <size_t Words>
struct FixedKey {
  // Every byte takes part in comparing and hashing, so unused bytes must be zero; FillKey sees to
  // that.
  uint64_t w[Words];
  bool operator==(const FixedKey& o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
};
typedef FixedKey<3> CodeKey;    // 24-byte trade codes
typedef FixedKey<6> StrikeKey;  // 40-byte strike text, the letter at byte 40

template <size_t Words>
void FillKey(FixedKey<Words>& k, const char* text, size_t width) {
  // Clearing first and copying only up to the first zero keeps leftover bytes behind a terminator
  // out of the key. Otherwise two equal codes with different leftovers would not match.
  std::memset(k.w, 0, sizeof k.w);
  std::memcpy(k.w, text, strnlen(text, std::min(width, sizeof k.w)));
}
CodeKey CodeKeyOf(const char* code, size_t width) {
  CodeKey k;
  FillKey(k, code, width);
  return k;
}
StrikeKey StrikeKeyOf(const char* text, char flag) {
  StrikeKey k;
  FillKey(k, text, 40);
  // Byte 40 lies just behind the longest possible text, so the letter can never overwrite or be
  // mistaken for part of the strike.
  reinterpret_cast<char*>(k.w)[40] = flag;
  return k;
}
// The key of a record's strike entry: the text StrikeText gives ("%.4f" or "%.3f" of strike / 10000 +
// 0.0000005, which for a whole number of ten-thousandths is the exact value, the thousandths rounded half up)
// written with integer steps instead of a formatted double.
StrikeKey RecordStrikeKey(uint32_t strike, bool four, char flag) {
  // The text has to come out byte for byte as StrikeText writes it, because the row keys are built
  // from strike entries. A change to one format needs the same change in the other, or records
  // stop finding their rows.
  char text[40] = {};
  uint64_t whole, frac;
  int digits;
  if (four) {
    whole = strike / 10000, frac = strike % 10000, digits = 4;
  } else {
    // Widened to 64 bits so that adding 5 cannot wrap for strikes near the 32-bit limit. For 12345
    // this gives 1235 thousandths, so whole is 1, frac is 235 and the text is "1.235".
    const uint64_t thousandths = (uint64_t(strike) + 5) / 10;
    whole = thousandths / 1000, frac = thousandths % 1000, digits = 3;
  }
  char rev[24];
  int n = 0;
  // Digits come out lowest first and are turned round afterwards. The loop runs at least once, so
  // a strike below one still gets its "0" before the point.
  do {
    rev[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole);
  int at = 0;
  while (n) text[at++] = rev[--n];
  text[at++] = '.';
  // Filled from the right over a fixed number of digits, which keeps leading zeros: strike 500
  // with four decimals gives "0.0500".
  for (int d = digits - 1; d >= 0; --d) {
    text[at + d] = char('0' + frac % 10);
    frac /= 10;
  }
  return StrikeKeyOf(text, flag);
}
template <size_t Words>
size_t HashOf(const FixedKey<Words>& k) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t w : k.w) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  // The codes differ in their last bytes, which a product carries only upward: fold the high bits down.
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return size_t(h ^ (h >> 29));
}
// An open-addressing table from keys to small ints, sized for the expected entries of one call and doubled
// whenever it would be more than half full.
template <class Key>
class KeyTable {
 public:
  // Values must not be -1, since that marks an empty slot and is also what Find returns for an
  // absent key. FormRows stores only indexes from zero up.
  explicit KeyTable(size_t entries) { Reset(entries); }
  // The value held for the key; value is stored first when the key is new.
  int Insert(const Key& k, int value) {
    size_t i = HashOf(k) & mask_;
    // The search always ends, because the table is never more than half full and so has an empty
    // slot. Nothing is ever removed, so the first empty slot proves that the key is absent.
    while (vals_[i] != -1) {
      if (keys_[i] == k) return vals_[i];
      i = (i + 1) & mask_;
    }
    // Checked only once the key is known to be new, so repeated keys never make the table grow.
    // Growing changes the mask and moves the entries, which makes i stale; the insertion therefore
    // starts again.
    if ((count_ + 1) * 2 > vals_.size()) {
      Grow();
      return Insert(k, value);
    }
    keys_[i] = k;
    vals_[i] = value;
    ++count_;
    return value;
  }
  // -1 when absent.
  int Find(const Key& k) const {
    size_t i = HashOf(k) & mask_;
    while (vals_[i] != -1) {
      if (keys_[i] == k) return vals_[i];
      i = (i + 1) & mask_;
    }
    return -1;
  }

 private:
  // The capacity stays a power of two, so masking a hash with mask_ gives a valid slot. It is at
  // least 16 and at least twice the expected entries: 20 entries give 64 slots.
  void Reset(size_t entries) {
    size_t cap = 16;
    while (cap < entries * 2) cap <<= 1;
    keys_.assign(cap, Key());
    vals_.assign(cap, -1);
    mask_ = cap - 1;
    count_ = 0;
  }
  void Grow() {
    std::vector<Key> keys;
    std::vector<int> vals;
    keys.swap(keys_);
    vals.swap(vals_);
    // The old capacity is passed as the entry count, which doubles the table: 16 slots become 32.
    // Each entry is then inserted anew, since its slot depends on the mask.
    Reset(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
      if (vals[i] != -1) Insert(keys[i], vals[i]);
  }
  std::vector<Key> keys_;
  std::vector<int> vals_;
  size_t mask_ = 0, count_ = 0;
};

// Byte offset of an indicator's slot inside a half (the halves are packed: written through memcpy); -1 for
// an id the row has no slot for.
int IndicatorSlot(int id) {
  switch (id) {
    case 601: case 602: case 603: case 604: case 605:
      // These five ids are consecutive and map onto consecutive array elements: 603 lands on
      // element 2, 16 bytes past the start of iGreeks.
      return int(offsetof(KR_TBoardHalf, iGreeks) + (id - 601) * sizeof(int64_t));
    case 607: return int(offsetof(KR_TBoardHalf, iValue607));
    case 608: return int(offsetof(KR_TBoardHalf, iValue608));
    case 609: return int(offsetof(KR_TBoardHalf, iValue609));
    case 616: return int(offsetof(KR_TBoardHalf, iValue616));
    case 617: return int(offsetof(KR_TBoardHalf, iValue617));
    case 618: return int(offsetof(KR_TBoardHalf, iValue618));
    case 619: return int(offsetof(KR_TBoardHalf, iValue619));
  }
  return -1;
}

void FillSnapshot(KR_TBoardHalf& h, const KRMD_struOptionSnapshot& s, const KRMD_struOptionBasicInfo& r) {
  const uint32_t last = Load<uint32_t>(&s.nLastPrice), pre = Load<uint32_t>(&s.nRefPrice);
  h.iBid1 = Load<uint32_t>(&s.arrnSide1Price[0]);
  h.iAsk1 = Load<uint32_t>(&s.arrnSide2Price[0]);
  h.iOpenInterest = Load<int64_t>(&s.iOpenInterest);
  h.iHigh = Load<uint32_t>(&s.nHighPrice);
  h.iLow = Load<uint32_t>(&s.nLowPrice);
  h.iSettle = Load<uint32_t>(&s.nSettlePrice);
  // Replaces the value FormRows has just taken from the basic record, so the snapshot's reference
  // price wins when there is one.
  h.iPreSettle = pre;
  h.iBidVol1 = Load<int64_t>(&s.arriSide1Volume[0]);
  h.iAskVol1 = Load<int64_t>(&s.arriSide2Volume[0]);
  h.iLast = last;
  // A last price of zero shows no change; otherwise the row would read as a fall of 100 percent.
  if (last == 0) {
    h.dChange = h.dChangePct = 0;
  } else {
    // Subtracted as signed 64-bit numbers, because unsigned prices would wrap on a fall. With last
    // 1250 and pre 1000 the difference is 250, giving a change of 0.025 and 25 percent. A zero
    // reference price gives 0 percent instead of a division by zero.
    const double diff = double(int64_t(last) - int64_t(pre));
    h.dChange = diff / 10000.0;
    h.dChangePct = pre == 0 ? 0.0 : diff * 100.0 / double(pre);
  }
  // Wrapping difference: the two counts come from the server as they are.
  h.iOpenInterestChange = int64_t(uint64_t(h.iOpenInterest) - uint64_t(Load<int64_t>(&r.iPreOpenInterest)));
  h.iOpen = Load<uint32_t>(&s.nOpenPrice);
  h.iVolume = Load<int64_t>(&s.iTotalVolume);
}

}  // namespace

// Builds one row per strike entry, in the order of the entries, then lets each record find its row
// and fill the shared columns and its own half. Records are matched by strike and letter but not
// by month, so records of two months passed together would overwrite each other.
void FormRows(const FormInput& in, std::vector<KR_TBoardRow>& rows) {
  const size_t n = in.strikes ? in.strikes->size() : 0;
  rows.resize(n);
  // Old contents are wiped, so a half without a contract, or a row without any record, reads as
  // zeros. When there are no records the rows stay that way and none is marked at the money.
  if (n) std::memset(static_cast<void*>(rows.data()), 0, n * sizeof(KR_TBoardRow));
  if (!n || !in.records) return;

  // Indexes of this call: strike entry -> row, trade code -> first snapshot, trade code -> its indicators (in
  // their order, grouped by code through one counting pass).
  KeyTable<StrikeKey> rowOf(n);
  // If an entry occurs twice, Insert keeps the first row index, and the later row receives no
  // data.
  for (size_t i = 0; i < n; ++i)
    rowOf.Insert(StrikeKeyOf((*in.strikes)[i].szExercisePrice, (*in.strikes)[i].cContractFlag), int(i));
  const int nSnaps = std::max(in.snapshotCount, 0), nInds = std::max(in.indicatorCount, 0);
  KeyTable<CodeKey> snapOf{size_t(nSnaps)};
  for (int i = 0; i < nSnaps; ++i) snapOf.Insert(CodeKeyOf(in.snapshots[i].szTradeCode, sizeof in.snapshots[i].szTradeCode), i);
  // Only a starting size: indicators may cover more codes than there are snapshots, and the table
  // grows when they do.
  KeyTable<CodeKey> groupOf(size_t(std::min(nInds, nSnaps + 64)) + 16);
  std::vector<int> groupOfInd(static_cast<size_t>(nInds)), groupStart;
  int groups = 0;
  for (int i = 0; i < nInds; ++i) {
    // Indicator rows come in runs of one code: only a new code is looked up.
    const char* code = in.indicators[i].szCode;
    // The whole field is compared, including bytes behind a terminator. If only those differ, the
    // lookup below still finds the same group, so the shortcut affects speed and not the result.
    if (i > 0 && std::memcmp(code, in.indicators[i - 1].szCode, sizeof in.indicators[i].szCode) == 0) {
      groupOfInd[size_t(i)] = groupOfInd[size_t(i - 1)];
      continue;
    }
    // Insert hands back the proposed number only when the code is new; an older code returns its
    // earlier, smaller number and the group count stays.
    const int g = groupOf.Insert(CodeKeyOf(code, sizeof in.indicators[i].szCode), groups);
    if (g == groups) ++groups;
    groupOfInd[size_t(i)] = g;
  }
  groupStart.assign(size_t(groups) + 1, 0);
  // Each size is counted one place higher, so that the running sum turns sizes into start
  // positions: groups of 2 and 3 indicators give 0, 2, 5. Group g then occupies the places from
  // groupStart[g] up to, but not including, groupStart[g + 1].
  for (int i = 0; i < nInds; ++i) ++groupStart[size_t(groupOfInd[size_t(i)]) + 1];
  for (int g = 0; g < groups; ++g) groupStart[size_t(g) + 1] += groupStart[size_t(g)];
  std::vector<int> byGroup(static_cast<size_t>(nInds)), next(groupStart.begin(), groupStart.end() - 1);
  // Placed in input order, so if a code has the same indicator twice, the later value is written
  // last and stays.
  for (int i = 0; i < nInds; ++i) byGroup[size_t(next[size_t(groupOfInd[size_t(i)])]++)] = i;

  for (const KRMD_struOptionBasicInfo* r : *in.records) {
    const uint32_t strike = Load<uint32_t>(&r->nExercisePrice);
    const bool four = FourDecimals(*r);
    const char flag = AdjustOf(*r);
    const int at = rowOf.Find(RecordStrikeKey(strike, four, flag));
    // A record whose strike and letter are not among the entries has no row and is left out.
    if (at < 0) continue;
    KR_TBoardRow& row = rows[size_t(at)];
    row.iStrike = strike;
    row.cAdjust = flag;
    CopyField(row.szUnderlyingCode, sizeof row.szUnderlyingCode, r->szUnderlyingCode, sizeof r->szUnderlyingCode);
    CopyField(row.szUnderlyingName, sizeof row.szUnderlyingName, r->szUnderlyingName, sizeof r->szUnderlyingName);
    row.nFourDecimals = four ? 1 : 0;
    const bool call = r->cCallOrPut == 'C';
    // A record that is neither call nor put still fills the shared columns, but writes no contract
    // data to either half.
    if (call || r->cCallOrPut == 'P') {
      KR_TBoardHalf& h = call ? row.call : row.put;
      CopyField(h.szCode, sizeof h.szCode, r->szOptionCode, sizeof r->szOptionCode);
      CopyField(h.szTradeCode, sizeof h.szTradeCode, r->szTradeCode, sizeof r->szTradeCode);
      CopyField(h.szName, sizeof h.szName, r->szContractName, sizeof r->szContractName);
      h.iPreSettle = Load<uint32_t>(&r->nRefPrice);
      (call ? row.nCallExercise : row.nPutExercise) = Load<int32_t>(&r->nExerciseDate);
      (call ? row.nCallExpiry : row.nPutExpiry) = Load<int32_t>(&r->nExpireDate);
    }
    if (in.hasUnderlying) {
      // Positive means in the money. With the underlying at 26000 and a strike of 25000 the call
      // gets 1 and the put -1; an equal strike gives 0 for both.
      const int m = strike == in.underlyingLast ? 0 : (strike < in.underlyingLast ? 1 : -1);
      row.nCallMoneyness = m;
      row.nPutMoneyness = -m;
    }
    const CodeKey code = CodeKeyOf(r->szTradeCode, sizeof r->szTradeCode);
    const int s = snapOf.Find(code);
    // The half is chosen by character 6 of the snapshot's trade code, not by the record's call or
    // put field. This has to follow the copy of the basic data, whose reference price it replaces.
    if (s >= 0) FillSnapshot(in.snapshots[s].szTradeCode[6] == 'C' ? row.call : row.put, in.snapshots[s], *r);
    const int g = groups ? groupOf.Find(code) : -1;
    if (g >= 0)
      for (int k = groupStart[size_t(g)]; k < groupStart[size_t(g) + 1]; ++k) {
        const KRMD_struOptionIndicator* x = &in.indicators[byGroup[size_t(k)]];
        const int slot = IndicatorSlot(Load<int32_t>(&x->nIndicatorId));
        // Ids without a slot are skipped; adding -1 to the half's address would write in front of
        // it.
        if (slot >= 0)
          std::memcpy(reinterpret_cast<char*>(x->szCode[6] == 'C' ? &row.call : &row.put) + slot, &x->iValue, sizeof(int64_t));
      }
  }

  // The first row is the mark when there is no underlying price. Otherwise the nearest strike
  // wins, and on a tie the earlier row stays because the comparison is strict: at 25500, with
  // 25000 listed before 26000, the mark goes to 25000. A row that no record filled counts as
  // strike 0.
  size_t best = 0;
  if (in.hasUnderlying) {
    const double last = in.underlyingLast;
    for (size_t i = 1; i < n; ++i)
      if (std::fabs(double(rows[i].iStrike) - last) < std::fabs(double(rows[best].iStrike) - last)) best = i;
  }
  rows[best].nAtTheMoney = 1;
}

KRGRIDCTRL_HEAD Head(const char* title, int type, int offset, int size, int decimals, int width, int id, int align) {
  KRGRIDCTRL_HEAD h;
  // A title too long for the field is cut and still terminated.
  std::snprintf(h.szTitle, sizeof h.szTitle, "%s", title);
  h.nType = type;
  h.nOffset = offset;
  h.nSize = size;
  h.nDecimals = decimals;
  h.nWidth = width;
  h.nId = id;
  h.nShow = 1;
  h.nAlign = align;
  return h;
}

// The offset lies between the call columns, which end with 304, and the put columns, which start
// at 349. Id 37 is not used by any entry in SlotOf.
KRGRIDCTRL_HEAD MiddleHead() { return Head("C <行权价> P", kTypePrice, 308, 8, 4, 120, 37, 1); }

void DefaultHeads(std::vector<KRGRIDCTRL_HEAD>& call, std::vector<KRGRIDCTRL_HEAD>& put) {
  struct D {
    const char* name;
    int type, size, callOffset, putOffset, decimals, width, callId, putId, align;
  };
  // Offsets are literal byte positions in a board row, so a change of layout has to be carried
  // into this table and the one in SlotOf. Fields inside a half lie 349 bytes further on for the
  // put, as 96 and 445 show; the exercise dates at 304 and 641 are outside the halves and do not
  // follow that step.
  static const D kDefaults[] = {
      {"合约编码", kTypeText, 16, 0, 349, 0, 90, 0, 40, 5},   {"委买价", kTypePrice, 8, 96, 445, 4, 80, 9, 49, 1},
      {"委卖价", kTypePrice, 8, 104, 453, 4, 80, 10, 50, 1},  {"最新", kTypePrice, 8, 72, 421, 4, 80, 3, 43, 1},
      {"升跌", kTypeDouble, 8, 88, 437, 4, 80, 14, 54, 2},    {"涨幅%", kTypeDouble, 8, 80, 429, 2, 80, 2, 42, 2},
      {"持仓量", kTypeInt64, 8, 208, 557, 0, 80, 18, 58, 3},  {"成交量", kTypeInt64, 8, 280, 629, 0, 80, 16, 56, 3},
      {"仓差", kTypeInt64, 8, 216, 565, 0, 80, 21, 61, 3},    {"昨结", kTypePrice, 8, 168, 517, 4, 80, 4, 44, 3},
      {"开盘", kTypePrice, 8, 184, 533, 4, 80, 5, 45, 3},     {"最高", kTypePrice, 8, 192, 541, 4, 80, 7, 47, 1},
      {"最低", kTypePrice, 8, 200, 549, 4, 80, 8, 48, 1},     {"行权日", kTypeDate, 4, 304, 641, 0, 100, 22, 75, 3},
  };
  call.clear();
  put.clear();
  for (const D& d : kDefaults) {
    call.push_back(Head(d.name, d.type, d.callOffset, d.size, d.decimals, d.width, d.callId, d.align));
    put.push_back(Head(d.name, d.type, d.putOffset, d.size, d.decimals, d.width, d.putId, d.align));
  }
}

// Translates a saved column id into its size and its offset and id on either side: 601 becomes
// offset 128, id 24 for the call and offset 477, id 62 for the put. A null out only tests the id,
// and an unknown id leaves out untouched.
bool SlotOf(int savedId, Slot* out) {
  static const Slot kSlots[] = {
      {0, 16, 0, 0, 349, 40},      {1, 32, 40, 1, 389, 41},     {2, 8, 80, 2, 429, 42},      {3, 8, 72, 3, 421, 43},
      {4, 8, 168, 4, 517, 44},     {5, 8, 184, 5, 533, 45},     {6, 8, 176, 6, 525, 46},     {7, 8, 192, 7, 541, 47},
      {8, 8, 200, 8, 549, 48},     {9, 8, 96, 9, 445, 49},      {10, 8, 104, 10, 453, 50},   {12, 8, 112, 12, 461, 52},
      {13, 8, 120, 13, 469, 53},   {14, 8, 88, 14, 437, 54},    {16, 8, 280, 16, 629, 56},   {18, 8, 208, 18, 557, 58},
      {21, 8, 216, 21, 565, 61},   {601, 8, 128, 24, 477, 62},  {602, 8, 136, 25, 485, 63},  {603, 8, 144, 26, 493, 64},
      {604, 8, 152, 27, 501, 65},  {605, 8, 160, 28, 509, 66},  {607, 8, 264, 30, 613, 68},  {608, 8, 272, 31, 621, 69},
      {609, 8, 256, 32, 605, 70},  {611, 8, 321, 38, 321, 38},  {612, 16, 329, 39, 329, 39}, {613, 4, 304, 22, 641, 75},
      {615, 4, 300, 23, 637, 76},  {616, 8, 224, 33, 573, 71},  {617, 8, 232, 34, 581, 72},  {618, 8, 240, 35, 589, 73},
      {619, 8, 248, 36, 597, 74},
  };
  for (const Slot& s : kSlots)
    if (s.id == savedId) {
      if (out) *out = s;
      return true;
    }
  return false;
}

bool FillListHeads(const KRGRIDCTRL_HEAD* saved, int count, std::vector<KRGRIDCTRL_HEAD>& call,
                   std::vector<KRGRIDCTRL_HEAD>& put, std::vector<int>* skipped) {
  if (!saved || count < 1) return false;
  // Built in local lists and swapped in at the end, so a false return leaves the caller's heads as
  // they were. Unknown ids are still added to skipped in that case.
  std::vector<KRGRIDCTRL_HEAD> c, p;
  for (int i = 0; i < count && int(c.size()) < kMaxHeads; ++i) {
    Slot s;
    if (!SlotOf(saved[i].nId, &s)) {
      if (skipped) skipped->push_back(saved[i].nId);
      continue;
    }
    KRGRIDCTRL_HEAD h = saved[i];
    // The saved title may fill its field without a terminator, so one is forced.
    h.szTitle[sizeof h.szTitle - 1] = 0;
    // Size, offset and id come from the slot table and never from the saved head; title, type,
    // decimals, width and alignment are kept as saved.
    h.nSize = s.size;
    h.nOffset = s.callOffset;
    h.nId = s.callId;
    c.push_back(h);
    h.nOffset = s.putOffset;
    h.nId = s.putId;
    p.push_back(h);
  }
  if (c.empty()) return false;
  call.swap(c);
  put.swap(p);
  return true;
}

// The ids are the ones SlotOf understands, but the offsets describe another layout: the last price
// is at 48 here and at 72 in a board row. These heads therefore have to pass through FillListHeads
// before the board can use them.
std::vector<KRGRIDCTRL_HEAD> ChooserCatalogue() {
  struct C {
    const char* title;
    int type, offset, size, decimals, width, id, align;
  };
  static const C kCatalogue[] = {
      {"合约编码", 31006, 0, 16, 0, 90, 0, 5},     {"合约名称", 31006, 16, 32, 0, 160, 1, 5},
      {"最新", 31009, 48, 8, 4, 80, 3, 3},         {"涨幅(%)", 31004, 56, 8, 2, 80, 2, 2},
      {"升跌", 31004, 64, 8, 4, 80, 14, 2},        {"委买价", 31009, 72, 8, 4, 80, 9, 3},
      {"委卖价", 31009, 80, 8, 4, 80, 10, 3},      {"委买量", 31007, 88, 8, 0, 80, 12, 3},
      {"委卖量", 31007, 96, 8, 0, 80, 13, 3},      {"Delta", 31009, 104, 8, 4, 80, 601, 3},
      {"Theta", 31009, 112, 8, 4, 80, 602, 3},     {"Gamma", 31009, 120, 8, 4, 80, 603, 3},
      {"Vega", 31009, 128, 8, 4, 80, 604, 3},      {"Rho", 31009, 136, 8, 4, 80, 605, 3},
      {"昨结", 31009, 144, 8, 4, 80, 4, 3},        {"今结", 31009, 152, 8, 4, 80, 6, 3},
      {"开盘", 31009, 160, 8, 4, 80, 5, 3},        {"最高", 31009, 168, 8, 4, 80, 7, 3},
      {"最低", 31009, 176, 8, 4, 80, 8, 3},        {"持仓量", 31007, 184, 8, 0, 80, 18, 3},
      {"成交量", 31007, 192, 8, 0, 80, 16, 3},     {"仓差", 31007, 240, 8, 0, 80, 21, 3},
      {"标的代码", 31006, 200, 8, 0, 80, 611, 5},  {"标的名称", 31006, 208, 16, 0, 80, 612, 5},
      {"行权日", 31002, 236, 4, 0, 100, 613, 3},   {"到期日", 31002, 232, 4, 0, 100, 615, 3},
      {"溢价率", 31009, 248, 8, 4, 100, 616, 3},   {"内在价值", 31009, 256, 8, 4, 100, 617, 3},
      {"时间价值", 31009, 264, 8, 4, 100, 618, 3}, {"行权价值", 31009, 272, 8, 2, 100, 619, 3},
      {"理论价格", 31009, 280, 8, 4, 100, 609, 3}, {"波动率", 31009, 288, 8, 2, 80, 607, 3},
      {"隐含波动率", 31009, 296, 8, 2, 130, 608, 3},
  };
  std::vector<KRGRIDCTRL_HEAD> out;
  for (const C& c : kCatalogue) out.push_back(Head(c.title, c.type, c.offset, c.size, c.decimals, c.width, c.id, c.align));
  return out;
}

std::vector<KRGRIDCTRL_HEAD> ChooserDefaults() {
  // This list sets the order, not the catalogue, and gives the same columns in the same order as
  // DefaultHeads.
  static const int kIds[] = {0, 9, 10, 3, 14, 2, 18, 16, 21, 4, 5, 7, 8, 613};
  const std::vector<KRGRIDCTRL_HEAD> all = ChooserCatalogue();
  std::vector<KRGRIDCTRL_HEAD> out;
  for (int id : kIds)
    for (const KRGRIDCTRL_HEAD& h : all)
      if (h.nId == id) {
        out.push_back(h);
        // The catalogue aligns these prices with 3; DefaultHeads uses 1 for the same columns, so
        // the copy is adjusted to agree.
        if (id == 9 || id == 10 || id == 3 || id == 7 || id == 8) out.back().nAlign = 1;
      }
  return out;
}

// Gives -1 if either date cannot be converted, and 0 on the expiry day as well as after it.
int DaysLeftOrInvalid(int expiry, int today) {
  int64_t e = 0, t = 0;
  if (!KrCivilDate(expiry, e) || !KrCivilDate(today, t)) return -1;
  return e > t ? int(e - t) : 0;
}

// Folds the invalid case into 0, so a caller that must tell a bad date from an expired contract
// needs DaysLeftOrInvalid.
int DaysLeft(int expiry, int today) {
  const int days = DaysLeftOrInvalid(expiry, today);
  return days < 0 ? 0 : days;
}

// The search starts at the counter itself, so the number given last is reused once it is no longer
// open. With counter 3 and 3 and 4 open the result is 5. If every number is taken it returns -1
// and leaves the counter alone.
int NextFreeInstance(int& counter, const std::set<int64_t>& open) {
  int c = counter;
  for (int tries = 0; tries < kInstanceLimit; ++tries) {
    if (!open.count(c)) {
      counter = c;
      return c;
    }
    c = (c + 1) % kInstanceLimit;
  }
  return -1;
}

void CopyGbk(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  // Without this, width - 1 would wrap round to a huge length.
  if (!width) return;
  // One byte is held back, so the zeros written above always leave a terminator.
  std::memcpy(field, text.data(), KrGbkFitLength(text, width - 1));
}

KR_MarketQuoteSaveData SaveRecord(const std::string& underlying, const std::string& month) {
  KR_MarketQuoteSaveData r;
  // An empty text leaves the field as a new record has it, instead of clearing it through CopyGbk.
  if (!underlying.empty()) CopyGbk(r.szUnderlying, sizeof r.szUnderlying, underlying);
  if (!month.empty()) CopyGbk(r.szMonth, sizeof r.szMonth, month);
  return r;
}

// Groups the records by underlying name, in the order the names first appear. The lists point into
// basics, so that buffer must outlive the index. A null buffer gives an empty index.
void IndexUnderlyings(const char* basics, int count, UnderlyingIndex& out) {
  out.clear();
  for (int i = 0; basics && i < count; ++i) {
    const auto* r = reinterpret_cast<const KRMD_struOptionBasicInfo*>(basics + size_t(i) * sizeof(KRMD_struOptionBasicInfo));
    const std::string name = Field(r->szUnderlyingName, sizeof r->szUnderlyingName);
    std::vector<const KRMD_struOptionBasicInfo*>* list = nullptr;
    for (auto& e : out)
      if (e.first == name) list = &e.second;
    if (!list) {
      out.emplace_back(name, std::vector<const KRMD_struOptionBasicInfo*>());
      list = &out.back().second;
    }
    list->push_back(r);
  }
}

// Months keep the order of their first appearance and are not sorted. Codes too short to hold a
// month together add one empty entry.
std::vector<std::string> MonthsOf(const std::vector<const KRMD_struOptionBasicInfo*>& records) {
  std::vector<std::string> months;
  for (const auto* r : records) {
    const std::string m = MonthOf(*r);
    if (std::find(months.begin(), months.end(), m) == months.end()) months.push_back(m);
  }
  return months;
}

// Returns the first match as a pointer into codes, valid only as long as that buffer. The
// comparison is bounded by the field width, so a code that fills its field without a terminator
// can still match.
const CKRDCM_struOptionMarketCode* CodeOf(const char* codes, int count, const char* tradeCode) {
  for (int i = 0; codes && tradeCode && i < count; ++i) {
    const auto* c = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(codes) + i;
    if (std::strncmp(c->szTradeCode, tradeCode, sizeof c->szTradeCode) == 0) return c;
  }
  return nullptr;
}

}  // namespace krtboard
