// The option board's rules, shared by the selection dialog and the chooser window: one underlying at a
// time, its strikes in the middle column (4), the calls of four expiry months left (latest outermost) and
// the puts right (nearest next to the strikes). Everything here works on the 220-byte basic-information
// records as they come from the market data layer; texts are read within their field widths.
// Portable: no Windows header.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "FeedRows.h"

#pragma pack(push, 1)
// One strike row of the board.
struct KR_struExercisePrice {
  char szExercisePrice[40];  // strike text, zero-terminated
  char cContractFlag;        // trade code character 11: 'M' standard, another letter adjusted
  int nRepeat;               // 1 marks a later duplicate while the list is reduced
};
#pragma pack(pop)

namespace krboard {

constexpr int kColumns = 9;
constexpr int kStrikeColumn = 4;
constexpr int kFixedRows = 1;
constexpr int kMonths = 4;
constexpr int kMinTradeCode = 12;  // a trade code shorter than this has no month or contract letter

// Which strike format: the dialog prints four decimals for types "EBS" and "30", the window only for "EBS".
enum class Variant { Dialog, Window };

typedef const KRMD_struOptionBasicInfo* Rec;

// A text field up to its first zero byte, never past its width.
std::string FieldText(const char* field, int width);
inline std::string TradeCode(Rec r) {
  return FieldText(r->szTradeCode, sizeof r->szTradeCode);
}
inline std::string ContractName(Rec r) {
  return FieldText(r->szContractName, sizeof r->szContractName);
}
inline std::string UnderlyingName(Rec r) {
  return FieldText(r->szUnderlyingName, sizeof r->szUnderlyingName);
}
// True when the trade code carries side, month and contract letter.
bool HasBoardCode(Rec r);
// Trade code characters 7 to 10 (YYMM), character 11 and character 6 == 'C'.
std::string MonthOf(Rec r);
char LetterOf(Rec r);
bool IsCallCode(Rec r);
// Strike / 10000 printed with four or three decimals by the contract type and the variant.
std::string StrikeText(Rec r, Variant v);

// Keeps the first occurrence of each string, in order.
void WipeOffRepeat(std::vector<std::string>& items);
// Drops later rows equal in strike text and letter to an earlier one and sorts the rest by the numeric
// value of the strike (stable for equal values). Empty input leaves `out` untouched; FALSE then.
bool WipeOffRepeatAndSort(const std::vector<KR_struExercisePrice>& rows, std::vector<KR_struExercisePrice>& out);
// Selection sort of strings, ascending when `ascending` is non-zero.
void SortStrings(std::vector<std::string>& items, int ascending);

// The records of one underlying, in list order.
struct Underlying {
  std::string name;
  std::vector<Rec> records;
};
// Groups records by underlying name in first-seen order. Records whose trade code is too short are left
// out and counted in *skipped. Empty names are left out when skipEmpty is set.
std::vector<Underlying> GroupByUnderlying(const KRMD_struOptionBasicInfo* list, int count, bool skipEmpty,
                                          int* skipped = nullptr);
const Underlying* FindUnderlying(const std::vector<Underlying>& groups, const std::string& name);

// Expiry months of the records, first-seen order.
std::vector<std::string> MonthsOf(const std::vector<Rec>& records);
// The nine header texts for exactly four months (latest to nearest at 0..3, nearest to latest at 5..8,
// column 4 empty); false for another count.
bool HeaderMonths(const std::vector<std::string>& months, std::vector<std::string>& headers);
// One strike row per record, reduced and sorted.
std::vector<KR_struExercisePrice> StrikeRows(const std::vector<Rec>& records, Variant v);
// The text shown in the strike column: the strike, then the letter unless it is 'M'.
std::string StrikeCellText(const KR_struExercisePrice& row);

// The grid cell (row counted with the fixed row) of a record, or (-1, -1). The column side: the dialog
// takes the trade code's seventh character ('C' calls, else puts); the window takes the call/put flag at
// byte 93 ('C' calls, 'P' puts, no cell for another flag), the flag its clicks match (RecordAt).
// Decision: the two sources disagree only on a malformed record; each variant follows its own window's
// rule, and the window's placement and clicks then agree.
std::pair<int, int> CellOf(Rec r, const std::vector<std::string>& headers,
                           const std::vector<KR_struExercisePrice>& strikes, Variant v);
// The record shown in a clicked cell, or null (fixed row, strike column, a cell without a contract).
Rec RecordAt(int row, int column, const std::vector<Rec>& records, const std::vector<std::string>& headers,
             const std::vector<KR_struExercisePrice>& strikes, Variant v);

}  // namespace krboard
