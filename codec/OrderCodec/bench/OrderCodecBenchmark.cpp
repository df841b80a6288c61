// Compress and decompress of a 5,000-row option order-query answer (140303) and of a 50-row option order
// request (140200), beside a memcpy of the decompressed bytes. Counters: wire MB/s (frame bytes per second)
// and ns per row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "OrderCodec.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace {

// Xorshift generator: the state must not be zero, since zero stays zero for good. A fixed seed
// gives the same rows on each run, so timings of different builds cover the same data.
uint64_t Next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// Copies at most width - 1 characters into a field cleared beforehand, so the text is always
// terminated and the bytes behind it are zero: a width of 8 keeps up to 7 characters.
void Text(char* dst, size_t width, const char* text) {
    std::memset(dst, 0, width);
    std::strncpy(dst, text, width - 1);
}

// Order rows of one account as a query returns them: the same account texts, a few contracts, rising
// order numbers and times, prices and quantities that vary.
std::vector<char> OrderRows(int count) {
    std::vector<char> rows(static_cast<size_t>(count) * sizeof(CKROptionAnsFun0303), 0);
    uint64_t s = 88172645463325252ull;
    for (int i = 0; i < count; ++i) {
        CKROptionAnsFun0303 r;
        // The struct is copied out as raw bytes below, so padding and fields not set here have to
        // be cleared first.
        std::memset(&r, 0, sizeof r);
        Text(r.szAccText1, 8, "0001");
        Text(r.szAccText2, 16, "A880012345");
        Text(r.szFundAccount, 16, "880012345");
        r.nMarket = 1;
        Text(r.szHolderAccount, 16, "A123456789");
        Text(r.szSeat, 32, "12345");
        // One of 36 contracts. As 4 and 9 share no factor, each number gives its own pair of month
        // and strike: 13 gives code 10003113, month 3 + 1 = 4 and strike 2500 + 50 * 4 = 2700.
        const int contract = static_cast<int>(Next(s) % 36);
        std::snprintf(r.szContractCode, 16, "100%05d", 3100 + contract);
        std::snprintf(r.szTradeCode, 24, "510050C%02dM0%04d", 3 + contract % 4, 2500 + 50 * (contract % 9));
        std::snprintf(r.szContractName, 40, "50ETF购%d月%d", 3 + contract % 4, 2500 + 50 * (contract % 9));
        Text(r.szSecCode, 24, "510050");
        Text(r.szUnderlyingName, 24, "50ETF");
        std::snprintf(r.szOrderNo, 24, "%d", 100000 + i);
        std::snprintf(r.szDeclareNo, 24, "D%08d", 5000 + i);
        r.cCode = '0';
        r.cOrderStatus = static_cast<char>('0' + Next(s) % 9);
        r.nTradeType = 1 + static_cast<int>(Next(s) % 2);
        r.cOpenClose = Next(s) % 2 ? 'O' : 'C';
        r.cCovered = '0';
        r.nPriceType = 1;
        r.nOrderDate = 20260312;
        // Rises by one every ten rows, so neighbours mostly repeat it: rows 0 to 9 have 93000, row
        // 10 has 93001.
        r.nOrderTime = 93000 + i / 10;
        r.llOrderQty = 1 + static_cast<int64_t>(Next(s) % 20);
        r.llOrderPrice = 1000 + static_cast<int64_t>(Next(s) % 3000);
        // Either the whole order is filled or nothing is; in the second case the average price and
        // the amount below become 0 too.
        r.llFilledQty = Next(s) % 2 ? r.llOrderQty : 0;
        r.llAvgPrice = r.llFilledQty ? r.llOrderPrice : 0;
        r.dAmount = static_cast<double>(r.llFilledQty * r.llAvgPrice) / 10000.0 * 10000;
        std::memcpy(rows.data() + static_cast<size_t>(i) * sizeof r, &r, sizeof r);
    }
    return rows;
}

// Both values are per iteration, and the library scales them by the iterations and divides by the
// time. The row counter is inverted to give time per row: 5,000 rows in 100 microseconds are
// 0.000005 / 0.0001 = 0.05, inverted 20 ns.
void CountBytes(benchmark::State& state, int64_t wire, int rows) {
    state.counters["wire_MB/s"] =
        benchmark::Counter(static_cast<double>(wire) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(rows) * 1e-9,
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

KR_struTradeAnsFrameHead AnsHead(int count) {
    KR_struTradeAnsFrameHead h;
    // Leaves the counts and sizes of sets 2 and 3 at zero, so the two null sets passed with this
    // head announce no rows.
    std::memset(&h, 0, sizeof h);
    h.headSize = 156;
    h.funcNo = 140303;
    h.setCount = 1;
    h.rowCount[0] = count;
    // OrderRows places the rows at a stride of sizeof(CKROptionAnsFun0303), so this number has to
    // stay equal to that size or the encoder would step through them wrongly.
    h.rowSize[0] = 464;
    return h;
}

struct AnsFixture {
    int count;
    std::vector<char> rows;
    std::vector<char> frame;
    int resultLength = 0;
    explicit AnsFixture(int n) : count(n), rows(OrderRows(n)) {
        KR_struTradeAnsFrameHead h = AnsHead(n);
        char* buf = nullptr;
        int len = 0;
        KRTrade_AnsData_Compress(&buf, &len, 0, &h, rows.data(), nullptr, nullptr);
        // Keeps a copy of the frame, because the export's buffer belongs to the caller and is
        // freed right after.
        frame.assign(buf, buf + len);
        delete[] buf;
        // Head plus rows, 156 + 5000 * 464 = 2,320,156 bytes for the shared answer; the memcpy
        // benchmark copies this many.
        resultLength = 156 + n * 464;
    }
};

const AnsFixture& Answer() {
    // Built on the first call and then shared, so the rows are made and compressed once, ahead of
    // the timed loops.
    static const AnsFixture f(5000);
    return f;
}

void BM_AnswerDecompress(benchmark::State& state) {
    const AnsFixture& f = Answer();
    for (auto _ : state) {
        char* out = nullptr;
        int len = 0;
        KRTrade_AnsData_Decompress(&out, &len, f.frame.data(), static_cast<int>(f.frame.size()));
        benchmark::DoNotOptimize(out);
        // Freed inside the loop, so the time covers one allocation and one release per pass, as it
        // does in the memcpy benchmark.
        delete[] out;
    }
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
    state.counters["frame_bytes"] = static_cast<double>(f.frame.size());
}

void BM_AnswerCompress(benchmark::State& state) {
    const AnsFixture& f = Answer();
    // One head serves all passes; it is a local of its own because the export takes a pointer to a
    // non-const head.
    KR_struTradeAnsFrameHead h = AnsHead(f.count);
    for (auto _ : state) {
        char* buf = nullptr;
        int len = 0;
        KRTrade_AnsData_Compress(&buf, &len, 0, &h, f.rows.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(buf);
        delete[] buf;
    }
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
}

void BM_AnswerMemcpy(benchmark::State& state) {
    const AnsFixture& f = Answer();
    std::vector<char> src(static_cast<size_t>(f.resultLength), 1);
    for (auto _ : state) {
        char* out = new char[static_cast<size_t>(f.resultLength)];
        std::memcpy(out, src.data(), src.size());
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    // Counts the frame's bytes and not the bytes copied, so this rate can be set directly beside
    // that of the decompression.
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
}

struct ReqFixture {
    int count = 50;
    std::vector<char> rows;
    std::vector<char> frame;
    KR_struTradeFrameHead head;
    // The 50 here has to match count: the loop below writes count records into this room, and a
    // larger count alone would run past its end.
    ReqFixture() : rows(static_cast<size_t>(50) * sizeof(CKROptionReqFun0200), 0) {
        uint64_t s = 7;
        for (int i = 0; i < count; ++i) {
            CKROptionReqFun0200 r;
            std::memset(&r, 0, sizeof r);
            // Common is filled at fixed offsets: fields of 8, 16, 16 and 32 bytes lie end to end
            // up to 72, bytes 72 to 87 stay zero, and the last text takes 64 bytes from 88 on.
            Text(r.Common, 8, "0001");
            Text(r.Common + 8, 16, "A880012345");
            Text(r.Common + 24, 16, "880012345");
            Text(r.Common + 40, 32, "******");
            Text(r.Common + 88, 64, "00163E0A1B2C");
            r.nMarket = 1;
            Text(r.szHolderAccount, 16, "A123456789");
            Text(r.szSeat, 32, "12345");
            // Three contract codes take turns, so neighbouring records differ here and mostly in
            // the price, while the other fields repeat.
            std::snprintf(r.szContractCode, 16, "100%05d", 3100 + i % 3);
            r.nTradeType = 1;
            r.cOpenClose = 'O';
            r.cCovered = '0';
            r.nPriceType = 1;
            r.llQuantity = 10;
            r.llPrice = 1000 + static_cast<int64_t>(Next(s) % 50);
            std::memcpy(rows.data() + static_cast<size_t>(i) * sizeof r, &r, sizeof r);
        }
        std::memset(&head, 0, sizeof head);
        head.nHeadSize = 72;
        head.nFunNo = 140200;
        head.nRecCount = count;
        head.nRecSize = sizeof(CKROptionReqFun0200);
        char* buf = nullptr;
        int len = 0;
        KRTrade_ReqData_Compress(&buf, &len, 0, &head, rows.data());
        frame.assign(buf, buf + len);
        delete[] buf;
    }
};

const ReqFixture& Request() {
    static const ReqFixture f;
    return f;
}

void BM_RequestCompress(benchmark::State& state) {
    const ReqFixture& f = Request();
    // The shared fixture is const and the export wants a non-const head, hence the copy.
    KR_struTradeFrameHead h = f.head;
    for (auto _ : state) {
        char* buf = nullptr;
        int len = 0;
        KRTrade_ReqData_Compress(&buf, &len, 0, &h, f.rows.data());
        benchmark::DoNotOptimize(buf);
        delete[] buf;
    }
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
}

void BM_RequestDecompress(benchmark::State& state) {
    const ReqFixture& f = Request();
    for (auto _ : state) {
        char* out = nullptr;
        int len = 0;
        KRTrade_ReqData_Decompress(&out, &len, f.frame.data(), static_cast<int>(f.frame.size()));
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
    state.counters["frame_bytes"] = static_cast<double>(f.frame.size());
}

void BM_RequestMemcpy(benchmark::State& state) {
    const ReqFixture& f = Request();
    // The length of the decompressed request, a head of 72 bytes and the records behind it.
    const size_t n = 72 + f.rows.size();
    std::vector<char> src(n, 1);
    for (auto _ : state) {
        char* out = new char[n];
        std::memcpy(out, src.data(), n);
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    CountBytes(state, static_cast<int64_t>(f.frame.size()), f.count);
}

}  // namespace

// Each memcpy stands behind the two codec runs it is the yardstick for.
BENCHMARK(BM_AnswerDecompress);
BENCHMARK(BM_AnswerCompress);
BENCHMARK(BM_AnswerMemcpy);
BENCHMARK(BM_RequestDecompress);
BENCHMARK(BM_RequestCompress);
BENCHMARK(BM_RequestMemcpy);
BENCHMARK_MAIN();
