// A day of option fills arriving in answers of 50: the merge with its duplicate index and the change
// test of the order rows, beside a plain append of the same rows; and one answer merged into 500 and
// into 5,000 held fills.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "QueryRows.h"

namespace {

const int kRowSize = 424;  // an option fill row
const int kDay = 5000;
const int kAnswer = 50;

// Fills with distinct keys (contract at 92, market at 40, fill time at 372, order and fill numbers at
// 260 and 332), the rest of each row as a server fills it.
const std::vector<char>& DayRows() {
  static const std::vector<char> rows = [] {
    std::vector<char> v(static_cast<size_t>(kDay + kAnswer) * kRowSize, 'r');
    for (int i = 0; i < kDay + kAnswer; ++i) {
      char* r = v.data() + static_cast<size_t>(i) * kRowSize;
      std::snprintf(r + 92, 16, "%d", 10000001 + i % 144);
      const int market = 12;
      std::memcpy(r + 40, &market, 4);
      const int time = 93000000 + i * 10;
      std::memcpy(r + 372, &time, 4);
      std::snprintf(r + 260, 24, "O%d", 1000 + i);
      std::snprintf(r + 332, 24, "F%d", 5000 + i);
    }
    return v;
  }();
  return rows;
}

void BM_DayOfFillsMerged(benchmark::State& state) {
  const std::vector<char>& rows = DayRows();
  const KR_RowFields key = KR_QueryFields(140306);
  for (auto _ : state) {
    CKR_FillBook book;
    book.Reserve(kDay, kRowSize);  // one allocation for the day on both sides
    for (int a = 0; a < kDay; a += kAnswer) book.Merge(rows.data() + static_cast<size_t>(a) * kRowSize, kAnswer, kRowSize, key);
    benchmark::DoNotOptimize(book.Count());
  }
  state.SetItemsProcessed(state.iterations() * kDay);
}
BENCHMARK(BM_DayOfFillsMerged)->Unit(benchmark::kMillisecond);

void BM_DayOfFillsAppended(benchmark::State& state) {
  const std::vector<char>& rows = DayRows();
  for (auto _ : state) {
    std::vector<char> held;
    held.reserve(static_cast<size_t>(kDay) * kRowSize);
    for (int a = 0; a < kDay; a += kAnswer) {
      const char* p = rows.data() + static_cast<size_t>(a) * kRowSize;
      held.insert(held.end(), p, p + static_cast<size_t>(kAnswer) * kRowSize);
    }
    benchmark::DoNotOptimize(held.data());
  }
  state.SetItemsProcessed(state.iterations() * kDay);
}
BENCHMARK(BM_DayOfFillsAppended)->Unit(benchmark::kMillisecond);

// One answer of 50 new fills merged into a book that already holds range(0) fills.
void BM_OneAnswerIntoHeldFills(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  const std::vector<char>& rows = DayRows();
  const KR_RowFields key = KR_QueryFields(140306);
  CKR_FillBook base;
  base.Merge(rows.data(), held, kRowSize, key);
  const char* answer = rows.data() + static_cast<size_t>(kDay) * kRowSize;
  // One book for all rounds, set back to the held fills between them: no allocation or release of the
  // held rows falls inside the timed merge (the heap's state would decide what that costs).
  CKR_FillBook book;
  for (auto _ : state) {
    state.PauseTiming();
    book = base;
    book.Reserve(kAnswer, kRowSize);  // a book that has room, as a day's book mostly has
    state.ResumeTiming();
    benchmark::DoNotOptimize(book.Merge(answer, kAnswer, kRowSize, key));
  }
}
BENCHMARK(BM_OneAnswerIntoHeldFills)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The change test of 5,000 order rows that did not change (every row is looked for).
void BM_ChangeTestOfUnchangedRows(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int size = 464;
  std::vector<char> rows(static_cast<size_t>(n) * size, 0);
  for (int i = 0; i < n; ++i) std::memcpy(rows.data() + static_cast<size_t>(i) * size + 348, &i, 4);
  const KR_RowFields f = KR_QueryFields(140303);
  CKR_RowSnapshot snap;
  snap.Changed(rows.data(), n, size, f);
  for (auto _ : state) benchmark::DoNotOptimize(snap.Changed(rows.data(), n, size, f));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChangeTestOfUnchangedRows)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
