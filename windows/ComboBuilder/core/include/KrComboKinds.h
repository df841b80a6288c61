// The builder's strategy kinds and how their legs are placed on the T-quote board, without windows: the
// kinds as a table, the strike list and its order, a model of the board's leg cells, the five strike
// pickers, the preset of every kind with its fall-backs, and the rules that move a leg when a leg cell is
// clicked. Every function changes only the board model handed to it; the window reads the chosen cells and
// the changed cell states back and applies them to its grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krbuilder {

// ---- leg columns and cell states -------------------------------------------------------------------------
// The four leg columns of a board row, in the board's order: the call's "卖" and "买", the put's "买" and "卖".
enum LegSlot { kLegSC = 0, kLegBC = 1, kLegBP = 2, kLegSP = 3, kLegSlots = 4 };
// Leg cell states.
const int kCellFree = 0;
const int kCellGreyed = 0x100;
const int kCellChosen = 0x400;
// The custom kind.
const int kKindCustom = 990;

// The grid column of a leg slot on a board with callColumns call-side columns (SC c, BC c+1, strike c+2,
// BP c+3, SP c+4); the slot of a grid column, -1 for the strike column and the data columns.
int LegColumn(int slot, int callColumns);
int LegSlotOfColumn(int column, int callColumns);
// The side a leg slot trades: 1 sell (SC, SP), 0 buy (BC, BP); whether it is the call side.
int LegSideOfSlot(int slot);
bool IsCallSlot(int slot);
// The slot on the other side of the same strike (SC and BC, BP and SP swap).
int OtherSideSlot(int slot);

// ---- the kinds ---------------------------------------------------------------------------------------------
enum StrikePicker {
  kPickNone = 0,
  kPickAtOrAbove,  // PickStrikeAtOrAbove
  kPickAbove,      // PickStrikeAbove
  kPickAtOrBelow,  // PickStrikeAtOrBelow
  kPickBelow,      // PickStrikeBelow
  kPickStraddle,   // PickStraddleStrike
};
enum KindFallBack {
  kFallBackNone = 0,   // the custom kind
  kFallBackSingle,     // kinds 1 to 4: the failed leg goes to row m
  kFallBackStraddle,   // kinds 6 and 8: first to the highest strike, then to the lowest
  kFallBackSpread,     // kinds 9 to 12: upper and lower leg on neighbouring strikes
};
struct KindLeg {
  int slot;    // LegSlot
  int picker;  // StrikePicker
};
struct StrategyKind {
  int code;
  int button;         // the button's command id
  const char* name;   // the button's caption and the kind title
  const char* image;  // under .\config\icon\ (the folder is the caller's)
  int legCount;
  KindLeg legs[2];    // in the order the legs are added to the leg list
  bool greyed[kLegSlots];  // leg columns greyed whole by the preset
  int fallBack;       // KindFallBack
  int upper, lower;   // spreads: the legs[] index of the upper and the lower leg; -1 otherwise
  bool upperFirst;    // spreads: whose failure is handled first
  // Pair rule of the slot clicks (kinds 6, 8 to 12): strike(high) > strike(low), or >= when orEqual.
  int pairHigh, pairLow;  // LegSlot, -1 for single legs and the custom kind
  bool orEqual;
};
extern const StrategyKind kStrategyKinds[11];
// The kind of a code (1-4, 6, 8-12, 990), null for any other code.
const StrategyKind* FindStrategyKind(int code);
// The kind of a button command id (7038-7045, 7094-7096), null for any other id.
const StrategyKind* FindStrategyKindByButton(int button);

// ---- the strike list ---------------------------------------------------------------------------------------
#pragma pack(push, 1)
// One row of the strike list, 45 bytes.
struct KR_struStrikeRow {
  char szStrike[40];  // 0: the strike as "%.3f" or "%.4f"
  char cFlag;         // 40: character 11 of the trade code; 'M' a standard contract
  int32_t nDuplicate; // 41: 1 while the row repeats an earlier row
};
#pragma pack(pop)
static_assert(sizeof(KR_struStrikeRow) == 45, "strike row");
static_assert(offsetof(KR_struStrikeRow, cFlag) == 40, "");
static_assert(offsetof(KR_struStrikeRow, nDuplicate) == 41, "");

// The strike text of a strike in 1/10000 yuan: strike / 10000 + 0.000005 as "%.4f" (the contract kinds "EBS"
// and "30") or "%.3f".
std::string StrikeText(int64_t strike, bool fourDecimals);
// A strike text's value: its number (read within the 40 bytes) plus 0.0000005, times 10000, truncated.
int64_t StrikeValue(const KR_struStrikeRow& row);
// The strike rows' order: by strike value, lowest first when ascending, highest first otherwise.
bool StrikeRowBefore(const KR_struStrikeRow& a, const KR_struStrikeRow& b, bool ascending);
// Marks every row of rows that repeats an earlier row (the same 40-byte text and flag) and returns the
// others sorted (stable: equal strikes keep their order) with their marks 0.
std::vector<KR_struStrikeRow> SortStrikeList(std::vector<KR_struStrikeRow>& rows, bool ascending);

// ---- the board model ---------------------------------------------------------------------------------------
struct BoardCell {
  int row = -1;
  int column = -1;
  bool Valid() const { return row >= 0 && column >= 0; }
};
struct CellChange {
  int row;
  int column;
  int state;
};
// The T-quote board as the pickers see it: the strike list in board order, the grid's shape, the leg cells'
// states of every data row, the underlying's price and the four leg cells.
class LegBoard {
 public:
  // strikes and standard: one entry per strike-list entry, in the board's order (data row fixedRows + i).
  LegBoard(const std::vector<int64_t>& strikes, const std::vector<bool>& standard, bool ascending,
           int callColumns, int putColumns, int fixedRows = 1);

  // The grid's shape when it differs from the strike list (tests of the refused cases): rows counts the
  // fixed rows; exists false is a board without a grid.
  void SetGridShape(int rows, int columns, int middleColumns, bool exists);
  // The underlying's last price (x 10000); without a quote the pickers take fixed rows.
  void SetQuote(int64_t price) { price_ = price, hasQuote_ = true; }
  void ClearQuote() { hasQuote_ = false; }

  int Rows() const { return rows_; }  // fixed rows included
  int FixedRows() const { return fixedRows_; }
  int CallColumns() const { return callColumns_; }
  bool Ascending() const { return ascending_; }
  int StrikeCount() const { return int(strikes_.size()); }
  // The strike and flag of a data row (grid row); 0 / false outside the data rows.
  int64_t StrikeAt(int row) const;
  bool StandardAt(int row) const;
  bool IsDataRow(int row) const { return row >= fixedRows_ && row < rows_ && row - fixedRows_ < StrikeCount(); }

  int State(int row, int slot) const;        // kCellGreyed outside the data rows
  void SetState(int row, int slot, int state);  // data rows only
  // Every cell whose state differs from what it was at construction (or the last TakeChanges), row by row.
  std::vector<CellChange> Changes() const;
  std::vector<CellChange> TakeChanges();

  BoardCell legs[kLegSlots];  // the four leg cells

  // What the pickers and the preset need of the grid.
  bool GridExists() const { return exists_; }
  bool PresetShapeOk() const;   // call and put columns, five middle columns, a row, columns adding up
  bool PickerShapeOk() const;   // the grid exists and its data rows are as many as the strikes
  int MiddleRow() const { return rows_ / 2; }  // m
  int HighestRow() const;  // the highest strike's row (last row ascending, first data row descending)
  int LowestRow() const;
  int StepTowardHigher() const { return ascending_ ? 1 : -1; }

  int64_t price_ = 0;
  bool hasQuote_ = false;

 private:
  std::vector<int64_t> strikes_;
  std::vector<bool> standard_;
  bool ascending_;
  int callColumns_, putColumns_, fixedRows_;
  int rows_, columns_, middleColumns_;
  bool exists_ = true;
  std::vector<int> states_, original_;  // (row - fixedRows) * 4 + slot
};

// The five pickers on one leg slot's column: the chosen grid row, -2 when none was chosen, -1 (nothing
// changed) when the grid does not exist or its data rows are not as many as the strikes.
int PickStrikeAtOrAbove(LegBoard& board, int slot);
int PickStrikeAbove(LegBoard& board, int slot);
int PickStrikeAtOrBelow(LegBoard& board, int slot);
int PickStrikeBelow(LegBoard& board, int slot);
int PickStraddleStrike(LegBoard& board, int slot);
int PickStrike(LegBoard& board, int picker, int slot);

// A kind's preset: false when the grid does not have the expected shape (nothing changed). Otherwise the
// leg cells are chosen (fall-backs included) and added is the slots of the valid leg cells in the order the
// legs go to the leg list.
bool ApplyKindPreset(LegBoard& board, int kind, std::vector<int>* added = nullptr);

// A click on a leg cell under a kind (choose: the cell asked to be chosen; false: unchosen, custom kind
// only). Returns whether anything changed; the board's states and leg cells follow the kind's rule.
bool SelectLegCell(LegBoard& board, int kind, BoardCell cell, bool choose);

}  // namespace krbuilder
