/*
 * Places the legs of an option strategy on a board of strikes and keeps them consistent while the
 * user clicks. A table gives each kind its leg columns, the rule that picks their strikes, a
 * fallback and the order its two strikes must keep. ApplyKindPreset runs the pickers over a
 * LegBoard, which holds one state per strike row and leg column, and uses the fallback where a
 * picker finds no strike. SelectLegCell then moves single legs under the same table's rules. Both
 * write to the board, and TakeChanges hands over the cells that differ since the last call.
 */
#include "KrComboKinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace krbuilder {

// ---- leg columns -------------------------------------------------------------------------------------------

namespace {
// Offset 2, the middle of the five centre columns, belongs to no leg. With 3 call columns the legs
// are in columns 3, 4, 6 and 7, and LegSlotOfColumn returns -1 for column 5.
const int kSlotOffset[kLegSlots] = {0, 1, 3, 4};
}  // namespace

int LegColumn(int slot, int callColumns) {
  return slot >= 0 && slot < kLegSlots ? callColumns + kSlotOffset[slot] : -1;
}

int LegSlotOfColumn(int column, int callColumns) {
  for (int s = 0; s < kLegSlots; ++s)
    if (column == callColumns + kSlotOffset[s]) return s;
  return -1;
}

int LegSideOfSlot(int slot) { return slot == kLegSC || slot == kLegSP ? 1 : 0; }
bool IsCallSlot(int slot) { return slot == kLegSC || slot == kLegBC; }

// Swaps the side and keeps the option type: a call slot maps to the other call slot, a put slot to
// the other put slot.
int OtherSideSlot(int slot) {
  switch (slot) {
    case kLegSC: return kLegBC;
    case kLegBC: return kLegSC;
    case kLegBP: return kLegSP;
    case kLegSP: return kLegBP;
    default: return -1;
  }
}

// ---- the kinds ---------------------------------------------------------------------------------------------

//  code button name image                legs                                              greyed SC BC BP SP
const StrategyKind kStrategyKinds[11] = {
    {1, 7038, "大涨", "kanzhang.png", 1, {{kLegBC, kPickAtOrAbove}, {-1, kPickNone}}, {true, false, true, true},
     kFallBackSingle, -1, -1, false, -1, -1, false},
    {2, 7039, "不跌", "budie.png", 1, {{kLegSP, kPickAtOrBelow}, {-1, kPickNone}}, {true, true, true, false},
     kFallBackSingle, -1, -1, false, -1, -1, false},
    {3, 7040, "大跌", "kandie.png", 1, {{kLegBP, kPickAtOrBelow}, {-1, kPickNone}}, {true, true, false, true},
     kFallBackSingle, -1, -1, false, -1, -1, false},
    {4, 7041, "不涨", "buzhang.png", 1, {{kLegSC, kPickAtOrAbove}, {-1, kPickNone}}, {false, true, true, true},
     kFallBackSingle, -1, -1, false, -1, -1, false},
    {6, 7042, "不涨不跌", "panzheng.png", 2, {{kLegSC, kPickStraddle}, {kLegSP, kPickStraddle}},
     {false, true, true, false}, kFallBackStraddle, -1, -1, false, kLegSC, kLegSP, true},
    {8, 7043, "大涨大跌", "tupo.png", 2, {{kLegBC, kPickStraddle}, {kLegBP, kPickStraddle}},
     {true, false, false, true}, kFallBackStraddle, -1, -1, false, kLegBC, kLegBP, true},
    {9, 7094, "小涨", "wenzhangC.png", 2, {{kLegSC, kPickAbove}, {kLegBC, kPickBelow}}, {false, false, true, true},
     kFallBackSpread, 0, 1, true, kLegSC, kLegBC, false},
    {10, 7044, "可能不跌", "wenzhangP.png", 2, {{kLegSP, kPickAbove}, {kLegBP, kPickBelow}},
     {true, true, false, false}, kFallBackSpread, 0, 1, false, kLegSP, kLegBP, false},
    {11, 7096, "可能不涨", "wendieC.png", 2, {{kLegSC, kPickBelow}, {kLegBC, kPickAbove}},
     {false, false, true, true}, kFallBackSpread, 1, 0, true, kLegBC, kLegSC, false},
    {12, 7095, "小跌", "wendieP.png", 2, {{kLegSP, kPickBelow}, {kLegBP, kPickAbove}}, {true, true, false, false},
     kFallBackSpread, 1, 0, true, kLegBP, kLegSP, false},
    {kKindCustom, 7045, "自定义", "zidingyi.png", 0, {{-1, kPickNone}, {-1, kPickNone}},
     {false, false, false, false}, kFallBackNone, -1, -1, false, -1, -1, false},
};

// Compares codes instead of indexing, because codes are not table positions: 5 and 7 do not occur.
// An unknown code gives null, which callers have to check.
const StrategyKind* FindStrategyKind(int code) {
  for (const StrategyKind& k : kStrategyKinds)
    if (k.code == code) return &k;
  return nullptr;
}

const StrategyKind* FindStrategyKindByButton(int button) {
  for (const StrategyKind& k : kStrategyKinds)
    if (k.button == button) return &k;
  return nullptr;
}

// ---- the strike list ---------------------------------------------------------------------------------------

std::string StrikeText(int64_t strike, bool fourDecimals) {
  // Strikes are whole numbers of 1/10000. The small addition makes a half in the fourth decimal
  // round up in the three-decimal text: 23455 becomes 2.345505 and prints as "2.346".
  char text[64];
  std::snprintf(text, sizeof text, fourDecimals ? "%.4f" : "%.3f", double(strike) / 10000.0 + 0.000005);
  return text;
}

int64_t StrikeValue(const KR_struStrikeRow& row) {
  // Copied into a buffer one byte longer, since the field may be full and strtod needs a
  // terminator.
  char text[sizeof row.szStrike + 1] = {};
  std::memcpy(text, row.szStrike, sizeof row.szStrike);
  // reads-no-entry: the strike text of the server's strike row
  const double v = (std::strtod(text, nullptr) + 0.0000005) * 10000.0;
  // A text beyond any strike is held at the ends of the range rather than converted past them.
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  // The conversion drops the fraction. The 0.0000005 added above keeps a text such as "2.3" from
  // landing one unit low when its double is slightly under 23000. A text that is not a number ends
  // as 0.
  return int64_t(v);
}

bool StrikeRowBefore(const KR_struStrikeRow& a, const KR_struStrikeRow& b, bool ascending) {
  const int64_t x = StrikeValue(a), y = StrikeValue(b);
  return ascending ? x < y : x > y;
}

// Also writes to the caller's rows: each gets its duplicate mark. The first of several equal rows
// is kept. Equality is by flag and text and not by value, so "2.5" and "2.50" both stay, and the
// stable sort leaves them in their original order.
std::vector<KR_struStrikeRow> SortStrikeList(std::vector<KR_struStrikeRow>& rows, bool ascending) {
  std::vector<KR_struStrikeRow> list;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].nDuplicate = 0;
    for (size_t j = 0; j < i; ++j) {
      // Comparing with unmarked rows is enough, because a marked row has an equal unmarked one
      // before it.
      if (rows[j].nDuplicate == 0 && rows[j].cFlag == rows[i].cFlag &&
          std::strncmp(rows[j].szStrike, rows[i].szStrike, sizeof rows[i].szStrike) == 0) {
        rows[i].nDuplicate = 1;
        break;
      }
    }
    if (rows[i].nDuplicate == 0) list.push_back(rows[i]);
  }
  // Values are read once, not at every comparison.
  std::vector<std::pair<int64_t, size_t>> keyed;
  keyed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(StrikeValue(list[i]), i);
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const std::pair<int64_t, size_t>& a,
                                                           const std::pair<int64_t, size_t>& b) {
    return ascending ? a.first < b.first : a.first > b.first;
  });
  std::vector<KR_struStrikeRow> sorted;
  sorted.reserve(list.size());
  for (const auto& k : keyed) sorted.push_back(list[k.second]);
  return sorted;
}

// ---- the board model ---------------------------------------------------------------------------------------

LegBoard::LegBoard(const std::vector<int64_t>& strikes, const std::vector<bool>& standard, bool ascending,
                   int callColumns, int putColumns, int fixedRows)
    : strikes_(strikes),
      standard_(standard),
      ascending_(ascending),
      callColumns_(callColumns),
      putColumns_(putColumns),
      fixedRows_(fixedRows > 0 ? fixedRows : 0),
      rows_(fixedRows_ + int(strikes.size())),
      columns_(callColumns + 5 + putColumns),
      middleColumns_(5) {
  // Brought to the length of the strikes so that StandardAt can use one index for both lists.
  // Strikes without a flag count as not standard.
  standard_.resize(strikes_.size(), false);
  states_.assign(strikes_.size() * kLegSlots, kCellFree);
  original_ = states_;
}

void LegBoard::SetGridShape(int rows, int columns, int middleColumns, bool exists) {
  rows_ = rows;
  columns_ = columns;
  middleColumns_ = middleColumns;
  exists_ = exists;
  const int data = std::max(rows_ - fixedRows_, 0);
  // States are kept by index and new rows start free. The strikes do not change, so the data rows
  // may no longer match them, which PickerShapeOk tests. Resetting the baseline drops changes that
  // were not yet taken.
  states_.resize(size_t(data) * kLegSlots, kCellFree);
  original_ = states_;
}

int64_t LegBoard::StrikeAt(int row) const {
  // Rows are counted with the fixed header rows, strikes without them. A row that has no strike
  // gives 0.
  const int i = row - fixedRows_;
  return i >= 0 && i < StrikeCount() ? strikes_[size_t(i)] : 0;
}

bool LegBoard::StandardAt(int row) const {
  const int i = row - fixedRows_;
  return i >= 0 && i < StrikeCount() && standard_[size_t(i)];
}

int LegBoard::State(int row, int slot) const {
  // Outside the data rows a cell reads as greyed, and SelectLegCell refuses greyed cells. SetState
  // ignores the same positions, so callers may pass a row beyond the board.
  if (row < fixedRows_ || row >= rows_ || slot < 0 || slot >= kLegSlots) return kCellGreyed;
  return states_[size_t(row - fixedRows_) * kLegSlots + size_t(slot)];
}

void LegBoard::SetState(int row, int slot, int state) {
  if (row < fixedRows_ || row >= rows_ || slot < 0 || slot >= kLegSlots) return;
  states_[size_t(row - fixedRows_) * kLegSlots + size_t(slot)] = state;
}

// Lists the cells that differ from the baseline, row by row, with board rows and columns in place
// of indexes. It leaves the baseline alone; TakeChanges moves it, so the same change is not handed
// out twice.
std::vector<CellChange> LegBoard::Changes() const {
  std::vector<CellChange> out;
  for (size_t i = 0; i < states_.size(); ++i)
    if (i >= original_.size() || states_[i] != original_[i])
      out.push_back(CellChange{fixedRows_ + int(i / kLegSlots), LegColumn(int(i % kLegSlots), callColumns_), states_[i]});
  return out;
}

std::vector<CellChange> LegBoard::TakeChanges() {
  std::vector<CellChange> out = Changes();
  original_ = states_;
  return out;
}

// The leg offsets go up to 4 within the centre block, so a preset needs exactly five centre
// columns and a total width that adds up.
bool LegBoard::PresetShapeOk() const {
  return exists_ && callColumns_ >= 1 && middleColumns_ == 5 && putColumns_ >= 1 && rows_ >= 1 &&
         columns_ == callColumns_ + 5 + putColumns_;
}

bool LegBoard::PickerShapeOk() const { return exists_ && rows_ - fixedRows_ == StrikeCount(); }

// On an ascending board the highest strike is in the last row, otherwise in the first data row.
// Without data rows the result can lie outside them, which Place handles.
int LegBoard::HighestRow() const { return ascending_ ? rows_ - 1 : fixedRows_; }
int LegBoard::LowestRow() const { return ascending_ ? fixedRows_ : rows_ - 1; }

// ---- the pickers -------------------------------------------------------------------------------------------

namespace {

enum Test { kAtOrAbove, kAbove, kAtOrBelow, kBelow };

bool Qualifies(Test t, int64_t strike, int64_t price) {
  switch (t) {
    case kAtOrAbove: return strike >= price;
    case kAbove: return strike > price;
    case kAtOrBelow: return strike <= price;
    default: return strike < price;
  }
}

// One scan of a leg column: rows before the choice get passed, the chosen row kCellChosen, rows after it
// after. noQuoteRow qualifies when there is no quote.
int Scan(LegBoard& b, int slot, Test test, bool lowestFirst, int passed, int after, int noQuoteRow) {
  // Returns -1 without touching the column when the board or slot does not fit, and -2 after
  // painting the whole column as passed when no row qualified. ApplyKindPreset treats both as a
  // failed leg.
  if (!b.PickerShapeOk() || slot < 0 || slot >= kLegSlots) return -1;
  // Starting from the low end means top down on an ascending board and bottom up on a descending
  // one. The first hit is therefore the qualifying strike nearest to the price: strikes 2.0, 2.1,
  // 2.2 with price 2.15 and "at or above" choose 2.2.
  const bool topDown = lowestFirst == b.Ascending();
  const int first = topDown ? b.FixedRows() : b.Rows() - 1;
  const int step = topDown ? 1 : -1;
  int chosen = -2;
  for (int r = first; r >= b.FixedRows() && r < b.Rows(); r += step) {
    if (chosen >= 0) {
      b.SetState(r, slot, after);
      continue;
    }
    // With a quote only standard contracts qualify. Without one the given row is taken whatever
    // its contract is.
    const bool q = b.hasQuote_ ? b.StandardAt(r) && Qualifies(test, b.StrikeAt(r), b.price_) : r == noQuoteRow;
    if (q) {
      chosen = r;
      b.SetState(r, slot, kCellChosen);
    } else {
      b.SetState(r, slot, passed);
    }
  }
  return chosen;
}

int TowardHigher(const LegBoard& b) { return b.MiddleRow() + b.StepTowardHigher(); }

}  // namespace

int PickStrikeAtOrAbove(LegBoard& b, int slot) { return Scan(b, slot, kAtOrAbove, true, kCellFree, kCellFree, b.MiddleRow()); }
// The rows passed on the way are greyed, not freed, so the user cannot later move this leg to a
// strike at or below the price. PickStrikeBelow does the same on the other side.
int PickStrikeAbove(LegBoard& b, int slot) { return Scan(b, slot, kAbove, true, kCellGreyed, kCellFree, TowardHigher(b)); }
int PickStrikeAtOrBelow(LegBoard& b, int slot) {
  return Scan(b, slot, kAtOrBelow, false, kCellFree, kCellFree, b.MiddleRow());
}
int PickStrikeBelow(LegBoard& b, int slot) { return Scan(b, slot, kBelow, false, kCellGreyed, kCellFree, b.MiddleRow()); }
int PickStraddleStrike(LegBoard& b, int slot) {
  // Both legs use the same test and so land on the same strike. Lower strikes are greyed for the
  // call and higher ones for the put: strikes 2.0, 2.1, 2.2 with price 2.05 choose 2.1 twice, with
  // the 2.0 call and the 2.2 put greyed. The call strike thus cannot fall below the put strike.
  const bool call = IsCallSlot(slot);
  return Scan(b, slot, kAtOrAbove, true, call ? kCellGreyed : kCellFree, call ? kCellFree : kCellGreyed,
              TowardHigher(b));
}

int PickStrike(LegBoard& b, int picker, int slot) {
  switch (picker) {
    case kPickAtOrAbove: return PickStrikeAtOrAbove(b, slot);
    case kPickAbove: return PickStrikeAbove(b, slot);
    case kPickAtOrBelow: return PickStrikeAtOrBelow(b, slot);
    case kPickBelow: return PickStrikeBelow(b, slot);
    case kPickStraddle: return PickStraddleStrike(b, slot);
    default: return -1;
  }
}

// ---- the preset --------------------------------------------------------------------------------------------

namespace {

bool IsDataRowOf(const LegBoard& b, int row) { return row >= b.FixedRows() && row < b.Rows(); }

// The leg of slot on row (kCellChosen), every other data cell of its column others. A row outside the data
// rows (a board of too few rows) leaves the leg unset and the column as others says.
void Place(LegBoard& b, int slot, int row, int others) {
  const bool valid = IsDataRowOf(b, row);
  for (int r = b.FixedRows(); r < b.Rows(); ++r) b.SetState(r, slot, valid && r == row ? kCellChosen : others);
  // Cell states and the legs entry are set together, since SelectLegCell finds the current strike
  // through legs.
  b.legs[slot] = valid ? BoardCell{row, LegColumn(slot, b.CallColumns())} : BoardCell{};
}

// A spread leg's failure: the failed leg on the extreme strike (its column greyed elsewhere), the other leg
// on the neighbouring strike, its cell at the extreme greyed.
void SpreadFallBack(LegBoard& b, int failedSlot, int extremeRow, int otherSlot, int otherRow) {
  // The single cell is greyed last because Place has just freed the whole column. It has to be
  // greyed since the two legs of a spread may not share a strike.
  Place(b, failedSlot, extremeRow, kCellGreyed);
  Place(b, otherSlot, otherRow, kCellFree);
  b.SetState(extremeRow, otherSlot, kCellGreyed);
}

}  // namespace

// An unknown kind or a board of the wrong shape returns false and leaves the board as it was, with
// the added list already emptied. Otherwise it returns true, even if a leg found no room.
bool ApplyKindPreset(LegBoard& b, int kind, std::vector<int>* added) {
  if (added) added->clear();
  const StrategyKind* k = FindStrategyKind(kind);
  if (!k || !b.PresetShapeOk()) return false;
  // Leg cells of other kinds do not carry over: only this kind's legs are placed and added.
  for (BoardCell& c : b.legs) c = BoardCell();
  if (k->code == kKindCustom) {
    for (int s = 0; s < kLegSlots; ++s)
      for (int r = b.FixedRows(); r < b.Rows(); ++r) b.SetState(r, s, kCellFree);
    return true;
  }
  // An unused leg keeps -2 and so looks failed, but the fallback of a one-leg kind tests the first
  // leg alone.
  int result[2] = {-2, -2};
  for (int s = 0; s < kLegSlots; ++s) {
    int leg = -1;
    for (int i = 0; i < k->legCount; ++i)
      if (k->legs[i].slot == s) leg = i;
    if (leg < 0) {
      if (k->greyed[s])
        for (int r = b.FixedRows(); r < b.Rows(); ++r) b.SetState(r, s, kCellGreyed);
      continue;
    }
    result[leg] = PickStrike(b, k->legs[leg].picker, s);
    if (result[leg] >= 0) b.legs[s] = BoardCell{result[leg], LegColumn(s, b.CallColumns())};
  }
  const bool failed[2] = {result[0] < 0, result[1] < 0};
  // A fallback repaints whole columns, so it must come after the picking loop has finished with
  // all slots.
  switch (k->fallBack) {
    case kFallBackSingle:
      if (failed[0]) Place(b, k->legs[0].slot, b.MiddleRow(), kCellFree);
      break;
    // The two blocks run in turn and each places both legs, so when both legs have failed the
    // second block decides.
    case kFallBackStraddle: {
      const int first = k->legs[0].slot, second = k->legs[1].slot;
      if (failed[0]) {
        Place(b, first, b.HighestRow(), kCellGreyed);
        Place(b, second, b.HighestRow(), kCellFree);
      }
      if (failed[1]) {
        Place(b, second, b.LowestRow(), kCellGreyed);
        Place(b, first, b.LowestRow(), kCellFree);
      }
      break;
    }
    case kFallBackSpread: {
      const int upper = k->legs[k->upper].slot, lower = k->legs[k->lower].slot;
      const int towardHigher = b.StepTowardHigher();
      // The table says which leg is handled first, and the later one overwrites the earlier when
      // both have failed. Kind 10 has upperFirst false, so its lower leg goes first and the upper
      // leg has the last word.
      for (int pass = 0; pass < 2; ++pass) {
        const bool upperTurn = (pass == 0) == k->upperFirst;
        if (upperTurn && failed[k->upper])
          SpreadFallBack(b, upper, b.HighestRow(), lower, b.HighestRow() - towardHigher);
        if (!upperTurn && failed[k->lower])
          SpreadFallBack(b, lower, b.LowestRow(), upper, b.LowestRow() + towardHigher);
      }
      break;
    }
    default:
      break;
  }
  // Reported in the table's leg order. On a board with a single strike the neighbouring row of a
  // spread does not exist, so that leg is not valid and is not reported.
  if (added)
    for (int i = 0; i < k->legCount; ++i)
      if (b.legs[k->legs[i].slot].Valid()) added->push_back(k->legs[i].slot);
  return true;
}

// ---- slot rules --------------------------------------------------------------------------------------------

namespace {

// Whether the strikes of the pair keep the kind's rule, given the strike of slot a and of the other leg.
bool KeepsPair(const StrategyKind& k, int a, int64_t strikeA, int64_t strikeOther) {
  // Slot a may be either leg; the strikes are first sorted into the table's high and low roles. A
  // spread with both strikes at 2.1 fails, while a straddle, which has orEqual set, passes.
  const int64_t high = a == k.pairHigh ? strikeA : strikeOther;
  const int64_t low = a == k.pairHigh ? strikeOther : strikeA;
  return k.orEqual ? high >= low : high > low;
}

}  // namespace

// Returns true when the board was changed. Refusals return false before any cell is written, so a
// caller can ignore them without undoing anything.
bool SelectLegCell(LegBoard& b, int kind, BoardCell cell, bool choose) {
  const StrategyKind* k = FindStrategyKind(kind);
  const int slot = LegSlotOfColumn(cell.column, b.CallColumns());
  if (!k || slot < 0 || !IsDataRowOf(b, cell.row)) return false;
  const int state = b.State(cell.row, slot);
  if (k->code == kKindCustom) {
    // A custom board allows several chosen cells in a column and does not keep them in legs. A
    // click that would change nothing is refused.
    if (choose == (state == kCellChosen) || state == kCellGreyed) return false;
    b.SetState(cell.row, slot, choose ? kCellChosen : kCellFree);
    return true;
  }
  if (state == kCellGreyed) return false;  // greyed cells take no clicks
  if (k->legCount == 1) {
    if (slot != k->legs[0].slot) return false;
    BoardCell& leg = b.legs[slot];
    if (!choose) {
      if (state != kCellChosen) return false;
      b.SetState(cell.row, slot, kCellFree);
      leg = BoardCell();
      return true;
    }
    // The old cell is freed first, so that a one-leg kind never shows two chosen cells.
    if (leg.Valid() && leg.row != cell.row) b.SetState(leg.row, slot, kCellFree);
    b.SetState(cell.row, slot, kCellChosen);
    leg = BoardCell{cell.row, cell.column};
    return true;
  }
  // A pair: only choosing, in one of its two columns, once both legs are placed.
  if (!choose || (slot != k->pairHigh && slot != k->pairLow)) return false;
  // The partner's strike is the fixed side of the check; the clicked cell is tested against it
  // before anything is painted.
  const int other = slot == k->pairHigh ? k->pairLow : k->pairHigh;
  if (!b.legs[slot].Valid() || !b.legs[other].Valid()) return false;
  const int64_t otherStrike = b.StrikeAt(b.legs[other].row);
  if (!KeepsPair(*k, slot, b.StrikeAt(cell.row), otherStrike)) return false;
  // First the clicked column is repainted against the partner's strike, then the partner's column
  // against the new one. For kind 9 on 2.0 to 2.3 with the BC leg at 2.1, choosing 2.3 for SC
  // greys SC at 2.0 and 2.1, frees 2.2, and greys BC at 2.3.
  for (int r = b.FixedRows(); r < b.Rows(); ++r) {
    if (!KeepsPair(*k, slot, b.StrikeAt(r), otherStrike))
      b.SetState(r, slot, kCellGreyed);
    else
      b.SetState(r, slot, r == cell.row ? kCellChosen : kCellFree);
  }
  b.legs[slot] = BoardCell{cell.row, cell.column};
  const int64_t moved = b.StrikeAt(cell.row);
  for (int r = b.FixedRows(); r < b.Rows(); ++r) {
    if (r == b.legs[other].row) continue;  // its chosen cell stays
    if (!KeepsPair(*k, slot, moved, b.StrikeAt(r)))
      b.SetState(r, other, kCellGreyed);
    else if (b.State(r, other) == kCellGreyed)
      b.SetState(r, other, kCellFree);
  }
  return true;
}

}  // namespace krbuilder
