// A day of pushes into one tick store, beside a baseline store that grows by fixed steps (a new store
// gets N + 50 slots, a full one count + N + 10) and scans for its merge point from the first tick; and
// the copy-out of a day's ticks into the 148-byte option records beside a memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "KrTickStore.h"

namespace {

const int kSlot = KR_TICK_SLOT;

// Ticks 3 s apart from 09:30, each with its cumulative volume.
std::vector<char> DayTicks(int n) {
  std::vector<char> rows(size_t(n) * kSlot, 0);
  int ms = (9 * 3600 + 30 * 60) * 1000;
  for (int i = 0; i < n; ++i, ms += 3000) {
    const int s = ms / 1000;
    const int32_t t = ((s / 3600) * 10000 + (s / 60 % 60) * 100 + s % 60) * 1000 + ms % 1000;
    const int64_t volume = 10 * int64_t(i);
    std::memcpy(&rows[size_t(i) * kSlot + 4], &t, 4);
    std::memcpy(&rows[size_t(i) * kSlot + 16], &volume, 8);
  }
  return rows;
}

int32_t TimeOf(const char* row) {
  int32_t t;
  std::memcpy(&t, row + 4, 4);
  return t;
}

// The baseline: fixed growth steps, a linear scan for the last held tick not later than the push.
struct BaselineStore {
  std::unique_ptr<char[]> rows;
  int count = 0, capacity = 0;
  uint64_t moved = 0;
  void Grow(int slots) {
    std::unique_ptr<char[]> next(new char[size_t(slots) * kSlot]());
    if (rows) std::memcpy(next.get(), rows.get(), size_t(count) * kSlot);
    moved += uint64_t(count) * kSlot;
    rows = std::move(next);
    capacity = slots;
  }
  void Merge(const char* push, int n) {
    if (!rows) {
      Grow(n + 50);
      std::memcpy(rows.get(), push, size_t(n) * kSlot);
      count = n;
      return;
    }
    const int32_t t0 = TimeOf(push);
    if (TimeOf(rows.get() + size_t(count - 1) * kSlot) >= TimeOf(push + size_t(n - 1) * kSlot)) return;
    int i = 0;
    for (; i < count; ++i) {
      if (TimeOf(rows.get() + size_t(i) * kSlot) > t0) continue;
      if (i == count - 1 || TimeOf(rows.get() + size_t(i + 1) * kSlot) > t0) break;
    }
    if (i == count) return;
    if (capacity <= n + 1 + i) Grow(count + n + 10);
    const int at = TimeOf(rows.get() + size_t(i) * kSlot) == t0 ? i : i + 1;
    std::memcpy(rows.get() + size_t(at) * kSlot, push, size_t(n) * kSlot);
    count = at + n;
  }
};

// A day of pushes of `per` ticks each; counters: the bytes growth moved per byte of the final store.
template <class Store>
void Fill(benchmark::State& state, int total, int per) {
  const std::vector<char> day = DayTicks(total);
  double ratio = 0;
  for (auto _ : state) {
    Store s;
    for (int i = 0; i < total; i += per) {
      if constexpr (std::is_same<Store, BaselineStore>::value)
        s.Merge(&day[size_t(i) * kSlot], per);
      else
        s.Merge(&day[size_t(i) * kSlot], per, KR_MERGE_OVERWRITE_EQUAL);
    }
    uint64_t moved;
    if constexpr (std::is_same<Store, BaselineStore>::value)
      moved = s.moved;
    else
      moved = s.BytesMoved();
    ratio = double(moved) / (double(total) * kSlot);
    benchmark::DoNotOptimize(s);
  }
  state.counters["moved_per_store_byte"] = ratio;
  state.counters["per_push"] = benchmark::Counter(
      double(total / per), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Store_30000_OneTickPushes(benchmark::State& s) {
  Fill<CKR_TickStore>(s, 30000, 1);
}
void BM_Baseline_30000_OneTickPushes(benchmark::State& s) {
  Fill<BaselineStore>(s, 30000, 1);
}
void BM_Store_3000_TenTickPushes(benchmark::State& s) {
  Fill<CKR_TickStore>(s, 30000, 10);
}
void BM_Baseline_3000_TenTickPushes(benchmark::State& s) {
  Fill<BaselineStore>(s, 30000, 10);
}
BENCHMARK(BM_Store_30000_OneTickPushes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_30000_OneTickPushes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_3000_TenTickPushes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_3000_TenTickPushes)->Unit(benchmark::kMillisecond);

// One push merged into a store of state.range(0) held ticks (the push lands on the last tick's time,
// then the store is cut back), so the time per push shows how the merge point is found.
template <class Store>
void MergeAt(benchmark::State& state) {
  const int held = int(state.range(0));
  const std::vector<char> day = DayTicks(held + 1);
  Store s;
  if constexpr (std::is_same<Store, BaselineStore>::value) {
    s.Merge(day.data(), held);
    s.Grow(held + 64);
  } else {
    s.Assign(day.data(), held);
  }
  std::vector<char> push(day.end() - 2 * kSlot, day.end());  // the last held tick again, and a new one
  for (auto _ : state) {
    if constexpr (std::is_same<Store, BaselineStore>::value) {
      s.Merge(push.data(), 2);
      s.count = held;
    } else {
      s.Merge(push.data(), 2, KR_MERGE_OVERWRITE_EQUAL);
      s.CutTo(held);
    }
  }
}
void BM_Store_MergeAt(benchmark::State& s) {
  MergeAt<CKR_TickStore>(s);
}
void BM_Baseline_MergeAt(benchmark::State& s) {
  MergeAt<BaselineStore>(s);
}
BENCHMARK(BM_Store_MergeAt)->Arg(1000)->Arg(10000)->Arg(30000);
BENCHMARK(BM_Baseline_MergeAt)->Arg(1000)->Arg(10000)->Arg(30000);

// 30,000 held option ticks handed out as 148-byte records, beside a memcpy of the same output bytes.
void BM_CopyOut_30000_OptionRecords(benchmark::State& state) {
  const std::vector<char> day = DayTicks(30000);
  CKR_TickStore s;
  s.Assign(day.data(), 30000);
  KRMD_struSecurityCode code;
  std::memset(&code, 0, sizeof code);
  code.nContractNo = 1000000106;
  std::memcpy(code.szCode, "10000001", 8);
  std::memcpy(code.szSecurityCode, "510050C2703M02500", 17);
  std::vector<CKRMD_struOptionTickData> out(30000);
  std::vector<int> picked;
  picked.reserve(30000);
  for (auto _ : state) {
    picked.clear();
    KR_PickTicks(s, 0, {KR_PICK_ALL, 0, 0}, picked);
    for (size_t i = 0; i < picked.size(); ++i) KR_OptionTickData(&code, s.Row(picked[i]), &out[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * sizeof out[0]));
}
void BM_Memcpy_30000_OptionRecordBytes(benchmark::State& state) {
  std::vector<char> src(30000 * sizeof(CKRMD_struOptionTickData), 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_CopyOut_30000_OptionRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_30000_OptionRecordBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
