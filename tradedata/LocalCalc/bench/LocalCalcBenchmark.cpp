// A day of fills through each calculator: 5,000 fills arriving in answers of 50, beside the same
// answers through a calculator whose duplicate test is off; and one answer into a calculator that
// already holds 500 and 5,000 fills.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CalcRows.h"

using namespace calc_rows;

namespace {

const int kDay = 5000;
// Must divide kDay and every held count given to AnswersAt, because Answers only makes full
// answers; 5,000 fills give 100 answers.
const int kAnswer = 50;
const int kOrders = 200;  // a day's orders; the fills are spread over them

// The handed-back rows are only kept from being optimized away, not recorded, so bookkeeping stays
// out of the timings; t0 null means no T+0 list.
KR_CalcEnv QuietEnv() {
  Recorder r;
  KR_CalcEnv env = r.env;
  env.handBack = [](int, const __KR_AnsHead_Normal& head, const char* rows, int) {
    benchmark::DoNotOptimize(head.nItemCount[0]);
    benchmark::DoNotOptimize(rows);
  };
  env.t0 = nullptr;
  return env;
}

// A day's fills cut into answers of 50; row(i) makes fill i.
template <class R, class Make>
std::vector<KR_CalcItem> Answers(int funNo, int fills, Make row) {
  std::vector<KR_CalcItem> out;
  // The inner loop does not stop at fills, so a count that is no multiple of 50 is rounded up: 120
  // would give 150 rows.
  for (int a = 0; a < fills; a += kAnswer) {
    std::vector<R> rows;
    for (int i = a; i < a + kAnswer; ++i) rows.push_back(row(i));
    out.push_back(Answer(funNo, 1, rows));
  }
  return out;
}

// Contracts cycle through the 144 numbers StartedCalc loads as yesterday's rows, 10000001 to
// 10000144. Each fill number is used once, F100000 upwards, so the answers hold no repeated fill.
std::vector<KR_CalcItem> OptionAnswers(int fills) {
  return Answers<CKROptionAnsFun0306>(140306, fills, [](int i) {
    char contract[16], fill[24];
    std::snprintf(contract, sizeof contract, "%d", 10000001 + i % 144);
    std::snprintf(fill, sizeof fill, "F%d", 100000 + i);
    return OptFill(contract, 1 + i % 2, '0', 1 + i % 3, 1000 + i % 50, fill, 93000000 + i * 10);
  });
}

// Code and order number share i % kOrders, so each fill matches an order and a holding made by
// StartedCalc: fill 205 is F100205 on code 600005, order O5. A day puts 25 fills on each order.
std::vector<KR_CalcItem> StockAnswers(int fills) {
  return Answers<CKRStockAnsFun0306>(110306, fills, [](int i) {
    char code[8], order[24], fill[24];
    std::snprintf(code, sizeof code, "6%05d", i % kOrders);
    std::snprintf(order, sizeof order, "O%d", i % kOrders);
    std::snprintf(fill, sizeof fill, "F%d", 100000 + i);
    return StkFill(code, 1, 100, 1000 + i % 7, order, fill, 1, 1000000);
  });
}

template <class Calc>
Calc StartedCalc(bool dedupe, const KR_CalcEnv& env);

template <>
CKR_OptionPosCalc StartedCalc<CKR_OptionPosCalc>(bool dedupe, const KR_CalcEnv& env) {
  CKR_OptionPosCalc c(dedupe);
  std::vector<CKROptionAnsFun0505> y;
  for (int i = 0; i < 144; ++i) {
    char contract[16];
    std::snprintf(contract, sizeof contract, "%d", 10000001 + i);
    y.push_back(Yesterday(contract, '0', 100, 1000));
  }
  c.Process(Answer(140505, 1, y), env);
  // An answer without rows goes in here so that the first fill answer a calculator gets is not a
  // measured one.
  c.Process(Answer<CKROptionAnsFun0306>(140306, 1, {}), env);
  return c;
}

template <>
CKR_StockCalc StartedCalc<CKR_StockCalc>(bool dedupe, const KR_CalcEnv& env) {
  CKR_StockCalc c(dedupe);
  std::vector<CKRStockAnsFun0302> holds;
  std::vector<CKRStockAnsFun0303> orders;
  for (int i = 0; i < kOrders; ++i) {
    char code[8], order[24];
    std::snprintf(code, sizeof code, "6%05d", i);
    std::snprintf(order, sizeof order, "O%d", i);
    holds.push_back(Hold(code, 1000, 1000));
    orders.push_back(StkOrder(code, 1, 1000000, order));
  }
  // Holdings and orders go in before any fill, one of each for all 200 codes that StockAnswers
  // uses.
  c.Process(Answer(110302, 1, holds), env);
  c.Process(Answer(110303, 1, orders), env);
  c.Process(Answer<CKRStockAnsFun0306>(110306, 1, {}), env);
  return c;
}

template <class Calc>
void Day(benchmark::State& state, const std::vector<KR_CalcItem>& answers, bool dedupe) {
  const KR_CalcEnv env = QuietEnv();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh calculator for each pass: one that had run the day before would already hold these
    // fills, and its duplicate test would meet nothing but repeats.
    Calc c = StartedCalc<Calc>(dedupe, env);
    state.ResumeTiming();
    for (const KR_CalcItem& a : answers) c.Process(a, env);
    benchmark::DoNotOptimize(c.StoredFills());
  }
  // Counts fills, not answers, so the rate is fills per second; the answers passed in must hold
  // kDay fills.
  state.SetItemsProcessed(state.iterations() * kDay);
}

void BM_OptionDay(benchmark::State& s) {
  Day<CKR_OptionPosCalc>(s, OptionAnswers(kDay), true);
}
// The same answers as BM_OptionDay, so the difference between the two is the cost of the duplicate
// test.
void BM_OptionDayNoDedupe(benchmark::State& s) {
  Day<CKR_OptionPosCalc>(s, OptionAnswers(kDay), false);
}
void BM_StockDay(benchmark::State& s) {
  Day<CKR_StockCalc>(s, StockAnswers(kDay), true);
}
void BM_StockDayNoDedupe(benchmark::State& s) {
  Day<CKR_StockCalc>(s, StockAnswers(kDay), false);
}
BENCHMARK(BM_OptionDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionDayNoDedupe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockDayNoDedupe)->Unit(benchmark::kMillisecond);

// Answers of 50 new fills into a calculator already holding range(0) fills: the time per answer over
// the next ten answers (the calculator is built up again, untimed, for every iteration, so that its
// arrays grow as they do over a day). The machines are shared: the minimum is the figure to read.
const int kTimedAnswers = 10;

template <class Calc>
void AnswersAt(benchmark::State& state, std::vector<KR_CalcItem> (*make)(int)) {
  // Must be a multiple of kAnswer. For 500, 1,000 fills make 20 answers: 0 to 9 fill the
  // calculator untimed and 10 to 19 are timed. For 5,000, answers 100 to 109 are timed.
  const int held = static_cast<int>(state.range(0));
  const KR_CalcEnv env = QuietEnv();
  const std::vector<KR_CalcItem> answers = make(held + kTimedAnswers * kAnswer);
  const size_t first = static_cast<size_t>(held / kAnswer);
  for (auto _ : state) {
    Calc c = StartedCalc<Calc>(true, env);
    for (size_t i = 0; i < first; ++i) c.Process(answers[i], env);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = first; i < answers.size(); ++i) c.Process(answers[i], env);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(c.StoredFills());
    // Reports the mean for one answer, so ten answers in 2 ms count as 200 microseconds; the item
    // count below is therefore kAnswer per iteration. It takes effect through UseManualTime at
    // registration.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kTimedAnswers);
  }
  state.SetItemsProcessed(state.iterations() * kAnswer);
}

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void BM_OptionAnswerAt(benchmark::State& s) {
  AnswersAt<CKR_OptionPosCalc>(s, &OptionAnswers);
}
void BM_StockAnswerAt(benchmark::State& s) {
  AnswersAt<CKR_StockCalc>(s, &StockAnswers);
}
// The iteration count is fixed because the untimed build-up would otherwise be repeated until the
// short manual times added up to the library's minimum. "min" is the lowest of 30 repetitions,
// each itself the mean of 3 iterations.
BENCHMARK(BM_OptionAnswerAt)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(3)
    ->Repetitions(30)
    ->UseManualTime()
    ->ComputeStatistics("min", Min)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockAnswerAt)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(3)
    ->Repetitions(30)
    ->UseManualTime()
    ->ComputeStatistics("min", Min)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
