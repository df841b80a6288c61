/*
 * Lays out option records as a board of calls on the left, strikes in the middle and puts on the
 * right. Data runs one way: GroupByUnderlying sorts the records by underlying, MonthsOf and
 * HeaderMonths give the columns, StrikeRows gives the rows, and CellOf and RecordAt translate
 * between a record and its cell. Groups hold pointers into the caller's array, so that array must
 * outlive them and stay in place. Strike rows and cell lookups must use the same Variant, because
 * a strike is matched by its printed text.
 */
#include "KrOptionBoard.h"
#include "KrQueryKitCore.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace krboard {

// The search stops at width, so a field filled to its last byte with no zero gives all width
// characters.
std::string FieldText(const char* field, int width) {
  const void* end = memchr(field, 0, (size_t)width);
  return std::string(field, end ? (size_t)((const char*)end - field) : (size_t)width);
}

bool HasBoardCode(Rec r) {
  return TradeCode(r).size() >= (size_t)kMinTradeCode;
}

std::string MonthOf(Rec r) {
  std::string code = TradeCode(r);
  // In 510050C2403M02500 the month is characters 7 to 10, "2403"; a code under 11 characters gives
  // an empty month.
  return code.size() >= 11 ? code.substr(7, 4) : std::string();
}

char LetterOf(Rec r) {
  return r->szTradeCode[11];
}

bool IsCallCode(Rec r) {
  return r->szTradeCode[6] == 'C';
}

std::string StrikeText(Rec r, Variant v) {
  uint32_t strike;
  memcpy(&strike, &r->nExercisePrice, sizeof strike);
  const char* type = r->szUnderlyingType;
  // The two variants pass different kind sets, so one record can print with four decimals in one
  // and three in the other.
  const bool four = krquery::FourDecimalKind(type, v == Variant::Dialog ? krquery::kEbsOrThirty : krquery::kEbsOnly);
  char buf[64];
  // The small addend lifts halves that binary fractions may hold slightly too low: 23455 becomes
  // 2.345505 and prints as "2.346" with three decimals, or "2.3455" with four.
  snprintf(buf, sizeof buf, four ? "%.4f" : "%.3f", strike / 10000.0 + 0.000005);
  return buf;
}

void WipeOffRepeat(std::vector<std::string>& items) {
  std::vector<std::string> kept;
  for (const std::string& s : items)
    if (std::find(kept.begin(), kept.end(), s) == kept.end()) kept.push_back(s);
  items.swap(kept);
}

static std::string PriceText(const KR_struExercisePrice& row) {
  return FieldText(row.szExercisePrice, 40);
}

// Returns false and leaves out untouched when rows is empty. Otherwise the first of equal rows
// survives, and a row that arrives with nRepeat set is dropped. Equality covers all 40 text bytes,
// so the bytes after the terminator must match too, which RowOf ensures by zeroing the row.
bool WipeOffRepeatAndSort(const std::vector<KR_struExercisePrice>& rows, std::vector<KR_struExercisePrice>& out) {
  if (rows.empty()) return false;
  std::vector<KR_struExercisePrice> work(rows);
  for (size_t i = 0; i < work.size(); ++i)
    for (size_t j = i + 1; j < work.size(); ++j)
      if (memcmp(work[i].szExercisePrice, work[j].szExercisePrice, 40) == 0 &&
          work[i].cContractFlag == work[j].cContractFlag && work[i].nRepeat == work[j].nRepeat)
        work[j].nRepeat = 1;
  out.clear();
  for (const KR_struExercisePrice& r : work)
    if (r.nRepeat == 0) out.push_back(r);
  // Compares numbers, since as text "10.000" would come before "9.500". The stable sort keeps
  // equal prices with different contract letters in first-seen order.
  std::stable_sort(out.begin(), out.end(), [](const KR_struExercisePrice& a, const KR_struExercisePrice& b) {
    // reads-no-entry: the board's own strike texts, only to sort them
    return strtod(PriceText(a).c_str(), nullptr) < strtod(PriceText(b).c_str(), nullptr);
  });
  return true;
}

void SortStrings(std::vector<std::string>& items, int ascending) {
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    size_t pick = i;
    for (size_t j = i + 1; j < items.size(); ++j)
      if (ascending ? items[j] < items[pick] : items[pick] < items[j]) pick = j;
    std::swap(items[i], items[pick]);
  }
}

// A null list gives no groups. Only records with too short a code count as skipped; those left out
// for an empty name do not.
std::vector<Underlying> GroupByUnderlying(const KRMD_struOptionBasicInfo* list, int count, bool skipEmpty,
                                          int* skipped) {
  std::vector<Underlying> groups;
  int dropped = 0;
  for (int i = 0; list && i < count; ++i) {
    Rec r = &list[i];
    if (!HasBoardCode(r)) {
      ++dropped;
      continue;
    }
    std::string name = UnderlyingName(r);
    if (skipEmpty && name.empty()) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Underlying& u) { return u.name == name; });
    if (it == groups.end()) {
      groups.push_back({name, {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      it = groups.end() - 1;
    }
    it->records.push_back(r);
  }
  if (skipped) *skipped = dropped;
  return groups;
}

const Underlying* FindUnderlying(const std::vector<Underlying>& groups, const std::string& name) {
  for (const Underlying& u : groups)
    if (u.name == name) return &u;
  return nullptr;
}

std::vector<std::string> MonthsOf(const std::vector<Rec>& records) {
  std::vector<std::string> months;
  for (Rec r : records) months.push_back(MonthOf(r));
  WipeOffRepeat(months);
  return months;
}

// Months 2403, 2404, 2406, 2409 give 2409, 2406, 2404, 2403 on the left and 2403 to 2409 on the
// right, so the nearest month borders the strikes on both sides.
bool HeaderMonths(const std::vector<std::string>& months, std::vector<std::string>& headers) {
  if (months.size() != (size_t)kMonths) return false;
  std::vector<std::string> down(months), up(months);
  SortStrings(down, 0);
  SortStrings(up, 1);
  headers.assign(kColumns, std::string());
  for (int i = 0; i < kMonths; ++i) {
    headers[i] = down[i];
    headers[kStrikeColumn + 1 + i] = up[i];
  }
  return true;
}

static KR_struExercisePrice RowOf(Rec r, Variant v) {
  KR_struExercisePrice row;
  memset(&row, 0, sizeof row);
  std::string text = StrikeText(r, v);
  memcpy(row.szExercisePrice, text.c_str(), std::min(text.size(), sizeof row.szExercisePrice - 1));
  row.cContractFlag = LetterOf(r);
  return row;
}

std::vector<KR_struExercisePrice> StrikeRows(const std::vector<Rec>& records, Variant v) {
  std::vector<KR_struExercisePrice> rows, out;
  for (Rec r : records) rows.push_back(RowOf(r, v));
  WipeOffRepeatAndSort(rows, out);
  return out;
}

std::string StrikeCellText(const KR_struExercisePrice& row) {
  std::string text = PriceText(row);
  if (row.cContractFlag != 'M' && row.cContractFlag != 0) text += row.cContractFlag;
  return text;
}

static int StrikeRowOf(Rec r, const std::vector<KR_struExercisePrice>& strikes, Variant v) {
  KR_struExercisePrice mine = RowOf(r, v);
  for (size_t i = 0; i < strikes.size(); ++i)
    if (memcmp(strikes[i].szExercisePrice, mine.szExercisePrice, 40) == 0 &&
        strikes[i].cContractFlag == mine.cContractFlag)
      return (int)i + kFixedRows;
  return -1;
}

std::pair<int, int> CellOf(Rec r, const std::vector<std::string>& headers,
                           const std::vector<KR_struExercisePrice>& strikes, Variant v) {
  std::string month = MonthOf(r);
  int col = -1;
  bool call = IsCallCode(r);
  if (v == Variant::Window) {
    // The window places a record by its call/put flag, as its clicks match it.
    if (r->cCallOrPut != 'C' && r->cCallOrPut != 'P') return {-1, -1};
    call = r->cCallOrPut == 'C';
  }
  // Each month heads one column in either half, so the half is fixed before the month is searched.
  int first = call ? 0 : kStrikeColumn + 1;
  int last = call ? kStrikeColumn : (int)headers.size();
  for (int c = first; c < last && c < (int)headers.size(); ++c)
    if (headers[c] == month) {
      col = c;
      break;
    }
  int row = StrikeRowOf(r, strikes, v);
  if (row < 0 || col < 0) return {-1, -1};
  return {row, col};
}

// The reverse of CellOf, but the side is matched by cCallOrPut in both variants. When several
// records share a cell, the first in the list is returned.
Rec RecordAt(int row, int column, const std::vector<Rec>& records, const std::vector<std::string>& headers,
             const std::vector<KR_struExercisePrice>& strikes, Variant v) {
  int index = row - kFixedRows;
  if (index < 0 || index >= (int)strikes.size() || column < 0 || column >= (int)headers.size() ||
      column == kStrikeColumn)
    return nullptr;
  char side = column < kStrikeColumn ? 'C' : 'P';
  for (Rec r : records) {
    if (r->cCallOrPut != side || headers[column] != MonthOf(r)) continue;
    if (StrikeRowOf(r, strikes, v) == row) return r;
  }
  return nullptr;
}

}  // namespace krboard
