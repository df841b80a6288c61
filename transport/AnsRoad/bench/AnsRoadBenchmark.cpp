// One-row price answers (function 1104) through cut, queue, dispatch and a counting sink, beside a bare
// pointer queue with one consumer thread; and the join of k parts of one standing answer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "KrAnsRoad.h"

namespace {

const int kRow = 216;

KR_AnsRowSizes Sizes(int funNo) {
  if (funNo == 1104) return {true, {kRow, 0, 0, 0, 0}};
  return {false, {0, 0, 0, 0, 0}};
}

struct Counter {
  std::mutex mx;
  std::condition_variable cv;
  int64_t n = 0;
  void Add(int64_t k) {
    std::lock_guard<std::mutex> l(mx);
    n += k;
    cv.notify_all();
  }
  void WaitFor(int64_t want) {
    std::unique_lock<std::mutex> l(mx);
    cv.wait(l, [&] { return n >= want; });
  }
};

__KR_AnsHead_Normal PriceHead(int64_t packId, int rows) {
  __KR_AnsHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 205;
  h.nServiceType = 1000000;
  h.nFunNo = 1104;
  h.nPackId = packId;
  h.nItemGroups = 1;
  h.nItemCount[0] = rows;
  h.nItemSize[0] = kRow;
  return h;
}

void BM_AnsRoadOneQueue(benchmark::State& state) {
  Counter sink;
  KR_AnsRoadPolicy pol;
  pol.secondPairTypes = {1000000};
  pol.cutTypes = {1000000};
  pol.rowSizes = &Sizes;
  pol.deliverOwn = [&](KR_struAnsPack* p) { sink.Add(p->pHead->nItemCount[0]); };
  CKR_AnsRoad road(pol);
  road.Start();
  std::vector<char> row(kRow, 7);
  char* rows[5] = {row.data(), nullptr, nullptr, nullptr, nullptr};
  const int kBatch = 10000;
  int64_t sent = 0, packId = 1;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      __KR_AnsHead_Normal h = PriceHead(packId++, 1);  // every answer its own pack id: nothing joins
      road.Receive(nullptr, 1, &h, rows);
    }
    sent += kBatch;
    sink.WaitFor(sent);
  }
  state.SetItemsProcessed(sent);
  road.Stop();
}
BENCHMARK(BM_AnsRoadOneQueue)->UseRealTime();

// The same traffic through a bare queue: a head copy and one row array per answer, handed over by
// pointer to one consumer that frees them.
void BM_BarePointerQueue(benchmark::State& state) {
  std::mutex mx;
  std::condition_variable cv;
  std::vector<char*> list;
  bool stop = false;
  Counter sink;
  std::thread consumer([&] {
    std::vector<char*> batch;
    for (;;) {
      {
        std::unique_lock<std::mutex> l(mx);
        cv.wait(l, [&] { return stop || !list.empty(); });
        if (stop) return;
        batch.swap(list);
      }
      for (char* p : batch) {
        char* arr;
        std::memcpy(&arr, p + 208, sizeof arr);
        delete[] arr;
        delete[] p;
      }
      sink.Add(int64_t(batch.size()));
      batch.clear();
    }
  });
  std::vector<char> row(kRow, 7);
  const int kBatch = 10000;
  int64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      char* p = new char[216];
      __KR_AnsHead_Normal h = PriceHead(i, 1);
      std::memcpy(p, &h, 205);
      char* arr = new char[kRow];
      std::memcpy(arr, row.data(), kRow);
      std::memcpy(p + 208, &arr, sizeof arr);
      std::lock_guard<std::mutex> l(mx);
      list.push_back(p);
      if (list.size() == 1) cv.notify_one();
    }
    sent += kBatch;
    sink.WaitFor(sent);
  }
  state.SetItemsProcessed(sent);
  {
    std::lock_guard<std::mutex> l(mx);
    stop = true;
    cv.notify_one();
  }
  consumer.join();
  for (char* p : list) delete[] p;
}
BENCHMARK(BM_BarePointerQueue)->UseRealTime();

// k parts of one answer (one row each) meet in one batch: a gate answer holds the dispatch thread while
// they are queued. Reported per part.
void BM_AnsRoadJoinParts(benchmark::State& state) {
  const int k = int(state.range(0));
  std::mutex gateMx;
  std::condition_variable gateCv;
  bool open = false, held = false;
  Counter sink;
  KR_AnsRoadPolicy pol;
  pol.secondPairTypes = {1000000};
  pol.cutTypes = {1000000};
  pol.rowSizes = &Sizes;
  pol.joinGroups = 5;
  pol.deliverOwn = [&](KR_struAnsPack* p) {
    if (p->pHead->nPackId == 0) {  // the gate
      std::unique_lock<std::mutex> l(gateMx);
      held = true;
      gateCv.notify_all();
      gateCv.wait(l, [&] { return open; });
      return;
    }
    sink.Add(p->pHead->nItemCount[0]);
  };
  CKR_AnsRoad road(pol);
  road.Start();
  std::vector<char> row(kRow, 7);
  char* rows[5] = {row.data(), nullptr, nullptr, nullptr, nullptr};
  int64_t done = 0, packId = 1;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::lock_guard<std::mutex> l(gateMx);
      open = held = false;
    }
    __KR_AnsHead_Normal gate = PriceHead(0, 1);
    road.Receive(nullptr, 1, &gate, rows);
    {
      std::unique_lock<std::mutex> l(gateMx);
      gateCv.wait(l, [&] { return held; });
    }
    __KR_AnsHead_Normal h = PriceHead(packId++, 1);
    for (int i = 0; i < k; ++i) road.Receive(nullptr, 1, &h, rows);
    state.ResumeTiming();
    {
      std::lock_guard<std::mutex> l(gateMx);
      open = true;
      gateCv.notify_all();
    }
    done += k;
    sink.WaitFor(done);
  }
  state.SetItemsProcessed(done);
  road.Stop();
}
BENCHMARK(BM_AnsRoadJoinParts)->Arg(10)->Arg(10000)->UseRealTime();

}  // namespace
