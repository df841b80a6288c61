// The builder's T-quote board rows and columns. See KrComboTQuote.h.
#include "KrComboTQuote.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace krbuilder {

namespace {

// Builds the rows, lists and column heads of the T-quote board, with calls and puts on either side
// of the strike. BuildTQuoteRows hands the input to krtboard::FormRows, clears the fields this
// board does not use, then has ComputeBarRatios store a bar ratio in both halves of each row.
// Figures are reached by byte offset: one offset serves the call half, and adding kPutShift gives
// the put half. The column functions translate between show-settings field ids and the ids and
// offsets the grid uses.
template <class T>
T LoadAt(const void* base, size_t at) {
  T v;
  std::memcpy(&v, static_cast<const char*>(base) + at, sizeof v);
  return v;
}
// Copies bytes instead of casting the pointer, because put figures can lie at odd offsets: the
// default put heads use 445 where the call side uses 96. T sets how many bytes are overwritten.
template <class T>
void StoreAt(void* base, size_t at, T v) {
  std::memcpy(static_cast<char*>(base) + at, &v, sizeof v);
}

// What the bar table says about a field: where its figure sits in the call half, and how the maximum is
// taken.
enum BarKind { kBarNone, kBarDouble, kBarLargest, kBarLargestMagnitude };
// An offset of -1 comes with kBarNone, so the kind has to be tested before the offset is used.
struct BarField {
  int offset;
  BarKind kind;
};
// Ids 0 and 1, the code and name columns, have no case here and so give no bar, like an unknown
// id.
BarField BarFieldOf(int id) {
  switch (id) {
    case 2: return {80, kBarDouble};
    case 14: return {88, kBarDouble};
    case 3: return {72, kBarLargest};
    case 4: return {168, kBarLargest};
    case 5: return {184, kBarLargest};
    case 6: return {176, kBarLargest};
    case 7: return {192, kBarLargest};
    case 8: return {200, kBarLargest};
    case 9: return {96, kBarLargest};
    case 10: return {104, kBarLargest};
    case 12: return {112, kBarLargest};
    case 13: return {120, kBarLargest};
    case 18: return {208, kBarLargest};
    case 21: return {216, kBarLargestMagnitude};
    // Five consecutive eight-byte figures: 603 gives 128 + 2 * 8 = 144.
    case 601: case 602: case 603: case 604: case 605: return {128 + (id - 601) * 8, kBarLargestMagnitude};
    case 607: return {264, kBarLargestMagnitude};
    case 608: return {272, kBarLargestMagnitude};
    case 609: return {256, kBarLargestMagnitude};
    case 616: return {224, kBarLargestMagnitude};
    case 617: return {232, kBarLargestMagnitude};
    case 618: return {240, kBarLargestMagnitude};
    case 619: return {248, kBarLargestMagnitude};
  }
  return {-1, kBarNone};
}

// Bytes the shared T-board row fills for other boards (volume, moneyness, dates, the at-the-money mark):
// the builder's row leaves them zero.
void ClearForeignFields(KR_struTQuoteRow& r) {
  r.call.iVolume = 0;
  r.put.iVolume = 0;
  r.nCallMoneyness = r.nCallExpiry = r.nCallExercise = 0;
  r.nPutMoneyness = r.nPutExpiry = r.nPutExercise = 0;
  r.nAtTheMoney = 0;
  std::memset(r.zero288, 0, sizeof r.zero288);
  std::memset(r.zero645, 0, sizeof r.zero645);
}

}  // namespace

// Reads what ComputeBarRatios stored, so it has a meaning for a bar field only after that has run
// on the rows.
double CallBarRatio(const KR_struTQuoteRow& row) { return LoadAt<double>(&row, kCallBarAt); }
double PutBarRatio(const KR_struTQuoteRow& row) { return LoadAt<double>(&row, kPutBarAt); }

// Any of the input pointers may be null: missing strikes or records become empty lists, and
// missing prices or figures get a count of 0. The order matters, since the ratios need the maximum
// over finished rows.
void BuildTQuoteRows(const TQuoteInput& in, std::vector<KR_struTQuoteRow>& rows) {
  // The shared former takes the strike entries in its own (same-sized) record.
  std::vector<KR_struExercisePrice> strikes;
  if (in.strikes) {
    strikes.resize(in.strikes->size());
    for (size_t i = 0; i < strikes.size(); ++i) {
      // Clears the entry first so that the members not copied below are zero.
      std::memset(&strikes[i], 0, sizeof strikes[i]);
      std::memcpy(strikes[i].szExercisePrice, (*in.strikes)[i].szStrike, sizeof strikes[i].szExercisePrice);
      // The copy takes a fixed number of bytes, so the terminator is forced here.
      strikes[i].szExercisePrice[sizeof strikes[i].szExercisePrice - 1] = 0;
      strikes[i].cContractFlag = (*in.strikes)[i].cFlag;
    }
  }
  // Static, so the address put into the form input stays valid when no records are given.
  static const std::vector<const KRMD_struOptionBasicInfo*> kNone;
  krtboard::FormInput f;
  f.strikes = &strikes;
  f.records = in.records ? in.records : &kNone;
  f.snapshots = in.prices;
  // A negative count is treated as 0.
  f.snapshotCount = in.prices ? std::max(in.priceCount, 0) : 0;
  f.indicators = in.figures;
  f.indicatorCount = in.figures ? std::max(in.figureCount, 0) : 0;
  krtboard::FormRows(f, rows);
  for (KR_struTQuoteRow& r : rows) ClearForeignFields(r);
  // The result is ignored: with a column that has no bar, the ratio bytes are simply not written
  // here.
  ComputeBarRatios(rows, in.barColumn);
}

// The first pass finds one maximum over calls and puts together, so both sides share a scale; the
// second divides by it. For field 21 with a call of 50 and a put of -200 the maximum is 200, and
// the ratios are 0.2500005 and -0.9999995. Returns false, with the rows untouched, when the field
// has no bar.
bool ComputeBarRatios(std::vector<KR_struTQuoteRow>& rows, int fieldId) {
  const BarField b = BarFieldOf(fieldId);
  if (b.kind == kBarNone) return false;
  const size_t halves[2] = {0, size_t(kPutShift)};
  const size_t ratioAt[2] = {size_t(kCallBarAt), size_t(kPutBarAt)};
  if (b.kind == kBarDouble) {
    double most = 0;
    for (const KR_struTQuoteRow& r : rows)
      for (size_t h : halves) most = std::max(most, std::fabs(LoadAt<double>(&r, h + b.offset)));
    // A maximum below 0.0000001 gives zero ratios, which avoids dividing by nothing.
    for (KR_struTQuoteRow& r : rows)
      for (int s = 0; s < 2; ++s)
        StoreAt<double>(&r, ratioAt[s], most < 0.0000001 ? 0.0 : LoadAt<double>(&r, halves[s] + b.offset) / most + 0.0000005);
    return true;
  }
  // Lets the first figure seed the maximum, so a column of negative figures is not measured
  // against the starting 0.
  bool any = false;
  int64_t most = 0;
  for (const KR_struTQuoteRow& r : rows)
    for (size_t h : halves) {
      int64_t v = LoadAt<int64_t>(&r, h + b.offset);
      // INT64_MIN has no positive counterpart and negating it would overflow, so INT64_MAX stands
      // in.
      if (b.kind == kBarLargestMagnitude) v = v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v;
      if (!any || v > most) most = v;
      any = true;
    }
  for (KR_struTQuoteRow& r : rows)
    for (int s = 0; s < 2; ++s)
      StoreAt<double>(&r, ratioAt[s],
                      most == 0 ? 0.0 : double(LoadAt<int64_t>(&r, halves[s] + b.offset)) / double(most) + 0.0000005);
  return true;
}

// Keeps the input order and returns the same pointers, so the records must outlive the result. An
// empty month returns nothing, otherwise it would match records whose own month is empty.
std::vector<const KRMD_struOptionBasicInfo*> MonthRecords(const std::vector<const KRMD_struOptionBasicInfo*>& records,
                                                          const std::string& month) {
  std::vector<const KRMD_struOptionBasicInfo*> out;
  if (month.empty()) return out;
  for (const KRMD_struOptionBasicInfo* r : records)
    if (r && krtboard::MonthOf(*r) == month) out.push_back(r);
  return out;
}

// The set removes duplicates and sorts by plain string comparison; null records and empty months
// are left out.
std::vector<std::string> SortedMonths(const std::vector<const KRMD_struOptionBasicInfo*>& records) {
  std::set<std::string> months;
  for (const KRMD_struOptionBasicInfo* r : records) {
    if (!r) continue;
    const std::string m = krtboard::MonthOf(*r);
    if (!m.empty()) months.insert(m);
  }
  return std::vector<std::string>(months.begin(), months.end());
}

// Makes one row per non-null record, so a strike that several records share enters SortStrikeList
// several times.
std::vector<KR_struStrikeRow> StrikeRowsOf(const std::vector<const KRMD_struOptionBasicInfo*>& records, bool ascending) {
  std::vector<KR_struStrikeRow> rows;
  for (const KRMD_struOptionBasicInfo* r : records) {
    if (!r) continue;
    KR_struStrikeRow s;
    std::memset(&s, 0, sizeof s);
    // The price is loaded as four unsigned bytes through LoadAt, which asks nothing of the
    // record's alignment.
    const std::string text = StrikeText(LoadAt<uint32_t>(r, offsetof(KRMD_struOptionBasicInfo, nExercisePrice)),
                                        krtboard::FourDecimals(*r));
    // Longer text is cut to leave one byte, and the memset above makes that byte the terminator.
    std::memcpy(s.szStrike, text.data(), std::min(text.size(), sizeof s.szStrike - 1));
    s.cFlag = krtboard::AdjustOf(*r);
    rows.push_back(s);
  }
  return SortStrikeList(rows, ascending);
}

// ---- columns ----------------------------------------------------------------------------------------------

bool IsBoardField(int id) {
  // The same 28 ids are listed in FieldOfColumn and in the show settings' table, so a new field
  // has to be added in all three.
  return (id >= 0 && id <= 10) || id == 12 || id == 13 || id == 14 || id == 18 || id == 21 || (id >= 601 && id <= 605) ||
         (id >= 607 && id <= 609) || (id >= 616 && id <= 619);
}

// Replaces field ids by the column ids of the given side, in place, and fills offset and size. The
// default heads show the pairing for 溢价率, field 616: column 33 among the calls and 71 among the
// puts.
void MapShowColumns(bool callSide, KRGRIDCTRL_HEAD* heads, int count) {
  if (!heads) return;
  for (int i = 0; i < count; ++i) {
    KRGRIDCTRL_HEAD& h = heads[i];
    krtboard::Slot s;
    // The shared slot table holds the same places (and a few fields of other boards, which stay as they are).
    if (!IsBoardField(h.nId) || !krtboard::SlotOf(h.nId, &s)) continue;
    h.nId = callSide ? s.callId : s.putId;
    h.nOffset = callSide ? s.callOffset : s.putOffset;
    h.nSize = s.size;
  }
}

// The reverse of MapShowColumns for either side, by trying each field in turn. The -1 for an
// unmatched column can go to ComputeBarRatios, which then returns false.
int FieldOfColumn(int columnId) {
  for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 18, 21, 601, 602, 603, 604, 605, 607, 608, 609, 616, 617, 618, 619}) {
    krtboard::Slot s;
    if (krtboard::SlotOf(id, &s) && (s.callId == columnId || s.putId == columnId)) return id;
  }
  return -1;
}

// The widths add up to 4 * 25 + 100 = 200, the amount SetBoardColumnWidths sets aside for the
// middle, so the two must change together.
std::vector<KRGRIDCTRL_HEAD> MiddleBoardHeads() {
  using krtboard::Head;
  return {Head("卖", 31010, 0, 0, 0, 25, 77, 0), Head("买", 31010, 0, 0, 0, 25, 77, 0),
          Head("行权价", 31009, 308, 8, 4, 100, 37, 3), Head("买", 31010, 0, 0, 0, 25, 77, 0),
          Head("卖", 31010, 0, 0, 0, 25, 77, 0)};
}

// The put columns mirror the call columns outward from the strike, and each reads 349 bytes beyond
// its call twin, as 573 does against 224.
void SetDefaultBoardColumns(std::vector<KRGRIDCTRL_HEAD>& call, std::vector<KRGRIDCTRL_HEAD>& middle,
                            std::vector<KRGRIDCTRL_HEAD>& put) {
  using krtboard::Head;
  call = {Head("委买价", 31009, 96, 8, 4, 60, 9, 1), Head("委卖价", 31009, 104, 8, 4, 60, 10, 1),
          Head("持仓量", 31007, 208, 8, 0, 60, 18, 1), Head("溢价率", 31009, 224, 8, 4, 60, 33, 1)};
  put = {Head("溢价率", 31009, 573, 8, 4, 60, 71, 1), Head("持仓量", 31007, 557, 8, 0, 60, 58, 1),
         Head("委卖价", 31009, 453, 8, 4, 60, 50, 1), Head("委买价", 31009, 445, 8, 4, 60, 49, 1)};
  middle = MiddleBoardHeads();
}

// Turns a saved record into the heads of both sides. Ids still have to be field ids when the
// unknown ones are blanked, so MapShowColumns comes afterwards.
void ShowSetBoardHeads(const KR_SelfHelpShowSet& record, std::vector<KRGRIDCTRL_HEAD>& call,
                       std::vector<KRGRIDCTRL_HEAD>& put) {
  const int calls = std::min(std::max(record.nFirstCount, 0), 40);
  const int puts = std::min(std::max(record.nSecondCount, 0), 40);
  call.assign(record.first, record.first + calls);
  put.assign(record.second, record.second + puts);
  // A setting of 1 reverses the put side, so that equal selections mirror each other around the
  // strike.
  if (record.nSetting1 == 1) std::reverse(put.begin(), put.end());
  // A head read from the file whose id has no place in the row reads nothing (its offset and size would be
  // the file's own).
  for (auto* side : {&call, &put})
    for (KRGRIDCTRL_HEAD& h : *side) {
      // The title comes from the record and may lack a terminator.
      h.szTitle[sizeof h.szTitle - 1] = 0;
      if (!IsBoardField(h.nId)) h.nOffset = h.nSize = 0;
    }
  MapShowColumns(true, call.data(), int(call.size()));
  MapShowColumns(false, put.data(), int(put.size()));
  // A side without columns gets one placeholder head, because SetBoardColumnWidths gives no widths
  // for a side with fewer than one column.
  if (call.empty()) {
    KRGRIDCTRL_HEAD h;
    h.nId = kEmptyCallHeadId;
    call.push_back(h);
  }
  if (put.empty()) {
    KRGRIDCTRL_HEAD h;
    h.nId = kEmptyPutHeadId;
    put.push_back(h);
  }
}

int ShowSetFontSize(const KR_SelfHelpShowSet& record) { return record.nNumber < 1 ? 15 : record.nNumber; }

// Returns the call widths followed by the put widths, without the middle columns. For a board of
// 1005 with 4 calls and 3 puts, half is 402: the calls get 101, 101, 100, 100 and the puts 134
// each. The leftover pixels go to the first columns, and a board narrower than 200 yields zero
// widths.
std::vector<int> SetBoardColumnWidths(int boardWidth, int calls, int puts) {
  std::vector<int> widths;
  if (boardWidth <= 0 || calls < 1 || puts < 1) return widths;
  const int half = std::max(0, (boardWidth - 200) / 2);
  for (int side = 0; side < 2; ++side) {
    const int n = side == 0 ? calls : puts;
    for (int i = 0; i < n; ++i) widths.push_back(half / n + (i < half % n ? 1 : 0));
  }
  return widths;
}

}  // namespace krbuilder
