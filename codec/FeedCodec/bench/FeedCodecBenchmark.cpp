// Decoding and encoding of a 1104 answer of 400 option prices and a 1203
// answer of 10,000 option ticks, beside a memcpy of the decompressed bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "FeedCodec.h"

namespace {

// Xorshift generator that advances the caller's state in place. A state of zero would stay zero,
// so seeds must be nonzero; the fixed seeds below give the same rows on each run.
uint64_t Next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// 400 option contracts near the money: prices around their previous
// settlement, five levels a tick apart, volumes and amounts.
std::vector<KRMD_struOptionPrice> OptionPrices(int n) {
    std::vector<KRMD_struOptionPrice> rows(n);
    uint64_t s = 88172645463325252ull;
    for (int i = 0; i < n; ++i) {
        KRMD_struOptionPrice& r = rows[i];
        // The row is later handed over as raw bytes, so whatever is not assigned below, such as
        // the rest of arrcStatus, has to be zero.
        std::memset(&r, 0, sizeof r);
        r.nContractNo = 10006000 + i;
        r.nTime = 145957000 + int32_t(Next(s) % 3000);
        r.iOpenInterest = int64_t(Next(s) % 200000);
        r.iTotalVolume = int64_t(Next(s) % 500000);
        r.dTotalAmount = double(Next(s) % 1000000000) / 100.0;
        // Gives 500 to 50490 in steps of 10. The lowest bid below is at least 500 - 40 = 460, so
        // the unsigned subtractions cannot wrap.
        r.nPreSettlePrice = 500 + uint32_t(Next(s) % 5000) * 10;
        r.nOpenPrice = r.nPreSettlePrice + uint32_t(Next(s) % 50) * 10;
        r.nPrice40 = r.nPreSettlePrice;
        r.nHighPrice = r.nOpenPrice + 100;
        r.nLowPrice = r.nOpenPrice - 50;
        // At most 90 above the open, which keeps it under nHighPrice, the open plus 100.
        r.nLastPrice = r.nOpenPrice + uint32_t(Next(s) % 10) * 10;
        for (int k = 0; k < 5; ++k) {
            // Level 0 bids at the last price and asks 10 above it; level 4 stands at -40 and +50.
            r.arrnBidPrice[k] = r.nLastPrice - 10 * uint32_t(k);
            r.arrnAskPrice[k] = r.nLastPrice + 10 * uint32_t(k + 1);
            r.arriBidVolume[k] = int64_t(Next(s) % 100);
            r.arriAskVolume[k] = int64_t(Next(s) % 100);
        }
        r.nSettlePrice = r.nPreSettlePrice;
        r.arrcStatus[0] = 'T';
        r.arrcStatus[1] = '0';
        r.nPrice204 = r.nPreSettlePrice * 2;
        r.nPrice208 = 10;
    }
    return rows;
}

// One option's trading day: 10,000 ticks, the price walking by ticks.
std::vector<KRMD_struOptionTick> OptionTicks(int n) {
    std::vector<KRMD_struOptionTick> rows(n);
    uint64_t s = 2463534242ull;
    uint32_t last = 2350;
    int64_t volume = 0, oi = 120000;
    double amount = 0;
    int32_t t = 93000000;
    for (int i = 0; i < n; ++i) {
        KRMD_struOptionTick& r = rows[i];
        std::memset(&r, 0, sizeof r);
        r.nContractNo = 10006001;
        // Adds 1000 to 2999, so times strictly rise from row to row.
        t += 1000 + int32_t(Next(s) % 2000);
        r.nTime = t;
        // The cast comes before the subtraction: 0 - 1 in uint64_t would wrap instead of giving
        // -1.
        const int step = int(Next(s) % 3) - 1;
        last = uint32_t(int(last) + 10 * step);
        const int64_t traded = int64_t(Next(s) % 20);
        volume += traded;
        oi += int64_t(Next(s) % 5) - 2;
        // Running sum like volume: 3 traded at 2350 add 7050.
        amount += double(traded) * last;
        r.iOpenInterest = oi;
        r.iTotalVolume = volume;
        r.dTotalAmount = amount;
        // These values stay the same in all rows, while time, volume and price move, so the codec
        // meets both repeating and changing fields.
        r.nPreSettlePrice = 2300;
        r.nOpenPrice = 2320;
        r.nPrice40 = 2300;
        r.nPrice52 = 2400;
        r.nPrice56 = 2200;
        r.nLastPrice = last;
        r.nPrice64 = 2300;
        r.arrcStatus[0] = 'T';
    }
    return rows;
}

// One prepared answer, shared read-only by the decode, encode and memcpy runs: raw rows, the head
// describing them and the compressed frame.
struct Case {
    std::vector<char> rows;
    KR_struMarketAnsFrameHead head;
    std::vector<char> frame;
    int count;
};

// Builds the head from the row type and count, then compresses once to obtain the frame that
// Decode reads.
template <class Row>
Case Make(int funNo, const std::vector<Row>& rows) {
    Case c;
    c.count = int(rows.size());
    c.rows.assign(reinterpret_cast<const char*>(rows.data()),
                  reinterpret_cast<const char*>(rows.data() + rows.size()));
    std::memset(&c.head, 0, sizeof c.head);
    c.head.nHeadSize = 205;
    c.head.nServiceType = 1000000;
    c.head.nFunNo = funNo;
    c.head.nItemGroups = 1;
    // Only set 0 is filled; the memset leaves the other counts zero, which goes with the null row
    // pointers passed below.
    c.head.nItemCount[0] = c.count;
    c.head.nItemSize[0] = int32_t(sizeof(Row));
    c.head.cFlag = '0';
    char* out = nullptr;
    int len = 0;
    if (KRMDCenter_AnsData_Compress(&out, &len, 0, &c.head, c.rows.data(), nullptr, nullptr) != 0) abort();
    // The frame is copied because the export's buffer belongs to the caller and is freed right
    // after.
    c.frame.assign(out, out + len);
    delete[] out;
    return c;
}

const Case& Prices() {
    // Built on the first call and kept. The call is evaluated before the timed loop starts, so
    // preparing the rows is not measured.
    static Case c = Make(1104, OptionPrices(400));
    return c;
}
const Case& Ticks() {
    static Case c = Make(1203, OptionTicks(10000));
    return c;
}

void Report(benchmark::State& st, const Case& c) {
    // kIsRate divides by the elapsed time, so totals over all iterations are passed.
    st.counters["wire_MB/s"] = benchmark::Counter(double(c.frame.size()) * double(st.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
    st.counters["rows/s"] = benchmark::Counter(double(c.count) * double(st.iterations()),
                                               benchmark::Counter::kIsRate);
    st.counters["wire_bytes"] = double(c.frame.size());
    // Counts decompressed bytes, head included, in all three kinds of run, so their throughputs
    // compare directly.
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(c.rows.size() + 205));
}

void Decode(benchmark::State& st, const Case& c) {
    for (auto _ : st) {
        char* out = nullptr;
        int len = 0;
        // Any nonzero result aborts, including the positive ones, so a head without rows is never
        // timed as a decode.
        if (KRMDCenter_AnsData_Decompress(&out, &len, c.frame.data(), int(c.frame.size())) != 0) abort();
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    Report(st, c);
}

void Encode(benchmark::State& st, const Case& c) {
    for (auto _ : st) {
        char* out = nullptr;
        int len = 0;
        // The export takes a non-const head, so each iteration passes its own copy and the shared
        // Case stays unchanged.
        KR_struMarketAnsFrameHead h = c.head;
        if (KRMDCenter_AnsData_Compress(&out, &len, 0, &h, c.rows.data(), nullptr, nullptr) != 0) abort();
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    Report(st, c);
}

// The same decompressed bytes copied into a fresh buffer.
void Memcpy(benchmark::State& st, const Case& c) {
    for (auto _ : st) {
        // Allocates and frees inside the loop, as the decode run does, so both carry that cost.
        char* out = new char[c.rows.size() + 205];
        std::memcpy(out, &c.head, 205);
        std::memcpy(out + 205, c.rows.data(), c.rows.size());
        benchmark::DoNotOptimize(out);
        // Makes the copied bytes count as observed, so the compiler cannot drop the memcpy.
        benchmark::ClobberMemory();
        delete[] out;
    }
    Report(st, c);
}

void BM_Decode1104x400(benchmark::State& st) { Decode(st, Prices()); }
void BM_Encode1104x400(benchmark::State& st) { Encode(st, Prices()); }
void BM_Memcpy1104x400(benchmark::State& st) { Memcpy(st, Prices()); }
void BM_Decode1203x10000(benchmark::State& st) { Decode(st, Ticks()); }
void BM_Encode1203x10000(benchmark::State& st) { Encode(st, Ticks()); }
void BM_Memcpy1203x10000(benchmark::State& st) { Memcpy(st, Ticks()); }

BENCHMARK(BM_Decode1104x400);
BENCHMARK(BM_Encode1104x400);
BENCHMARK(BM_Memcpy1104x400);
BENCHMARK(BM_Decode1203x10000);
BENCHMARK(BM_Encode1203x10000);
BENCHMARK(BM_Memcpy1203x10000);

}  // namespace
