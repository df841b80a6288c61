// A day of pushes into one tick store, beside a baseline store that grows by fixed steps (a new store
// gets N + 50 slots, a full one count + N + 10) and scans for its merge point from the first tick; and
// the hand-out of ten codes' ticks as 148-byte option records, the old way and by block copies, beside a
// memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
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

// The hand-out of state.range(0) codes of 30,000 held option ticks each (1 or 10: 4.4 or 44 MB of 148-byte
// records), the ticks picked by the maintained read's rule as the maintainers pick them. Into a kept array:
// record by record through KR_OptionTickData (the old way), by KR_WriteTickRecords, and a memcpy of the same
// bytes. Into a new array, freed after: the old way's zero-filled array, KR_WriteTickRecords' fresh array, and
// an allocation with a memcpy. Run with --benchmark_enable_random_interleaving=true and repetitions for
// figures taken in alternating blocks.
struct HandOut {
  std::vector<std::unique_ptr<CKR_TickStore>> stores;
  std::vector<KRMD_struSecurityCode> codes;
  std::vector<int> picks;
  size_t records = 0;
  explicit HandOut(int n) {
    const std::vector<char> day = DayTicks(30000);
    for (int k = 0; k < n; ++k) {
      stores.emplace_back(new CKR_TickStore());
      stores.back()->Assign(day.data(), 30000);
      KRMD_struSecurityCode code;
      std::memset(&code, 0, sizeof code);
      code.nContractNo = (10000001 + k) * 100 + 6;
      std::snprintf(code.szCode, sizeof code.szCode, "%d", 10000001 + k);
      std::snprintf(code.szSecurityCode, sizeof code.szSecurityCode, "510050C2703M0%d500", 2 + k);
      codes.push_back(code);
    }
    records = size_t(n) * 30000;
    picks.reserve(records);
  }
  size_t Bytes() const { return records * sizeof(CKRMD_struOptionTickData); }
  // The old way: the picks of every code, then one record at a time.
  void OldWay(char* out) {
    picks.clear();
    std::vector<size_t> firsts;
    for (auto& s : stores) {
      firsts.push_back(picks.size());
      KR_PickTicks(*s, 0, {KR_PICK_RISING_VOLUME, 0, 16}, picks);
    }
    firsts.push_back(picks.size());
    for (size_t k = 0; k < stores.size(); ++k)
      for (size_t i = firsts[k]; i < firsts[k + 1]; ++i)
        KR_OptionTickData(&codes[k], stores[k]->Row(picks[i]),
                          reinterpret_cast<CKRMD_struOptionTickData*>(out + i * sizeof(CKRMD_struOptionTickData)));
  }
  void Blocks(char* out, bool fresh) {
    picks.clear();
    for (size_t k = 0; k < stores.size(); ++k) {
      const size_t first = picks.size();
      KR_PickTicks(*stores[k], 0, {KR_PICK_RISING_VOLUME, 0, 16}, picks);
      KR_WriteTickRecords(KR_RECORD_OPTION, &codes[k], *stores[k], picks.data() + first, picks.size() - first, fresh,
                          out + first * sizeof(CKRMD_struOptionTickData));
    }
  }
};

void BM_HandOutKept_OldWay(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  std::vector<char> out(h.Bytes());
  for (auto _ : state) {
    h.OldWay(out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
void BM_HandOutKept_Blocks(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  std::vector<char> out(h.Bytes());
  for (auto _ : state) {
    h.Blocks(out.data(), false);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
void BM_HandOutKept_Memcpy(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  std::vector<char> src(h.Bytes()), dst(h.Bytes());
  h.Blocks(src.data(), true);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
void BM_HandOutNew_OldWay(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  for (auto _ : state) {
    char* out = new char[h.Bytes() + 10]();
    h.OldWay(out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    delete[] out;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
void BM_HandOutNew_Blocks(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  for (auto _ : state) {
    char* out = new char[h.Bytes() + 10];
    h.Blocks(out, true);
    std::memset(out + h.Bytes(), 0, 10);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    delete[] out;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
void BM_HandOutNew_AllocMemcpy(benchmark::State& state) {
  HandOut h(int(state.range(0)));
  std::vector<char> src(h.Bytes());
  h.Blocks(src.data(), true);
  for (auto _ : state) {
    char* out = new char[src.size()];
    std::memcpy(out, src.data(), src.size());
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    delete[] out;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.Bytes()));
}
BENCHMARK(BM_HandOutKept_OldWay)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutKept_Blocks)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutKept_Memcpy)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutNew_OldWay)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutNew_Blocks)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutNew_AllocMemcpy)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
