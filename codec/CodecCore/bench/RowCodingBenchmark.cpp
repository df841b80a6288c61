// Row coding of a 20-field record (an order-query answer row), first rows and
// later rows, beside a plain memcpy of the same records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "RowLayout.h"

using namespace kr::row;

namespace {

#pragma pack(push, 1)
// Times the row coder on 1000 generated order rows and sets it beside a memcpy of the same
// records. Rows builds the table once and the benchmarks share it read-only. EncodeAll packs the
// coded rows back to back and keeps their lengths in a separate array, which Decode needs to step
// from row to row. A flag chooses whether rows are coded alone or against their predecessor, and
// both directions must use the same choice. Decode finally compares its output with the table.
struct QueryRow {
    char branch[8];      // 0
    char customer[16];   // 8
    char fund[16];       // 24
    char orderNo[24];    // 40
    char code[24];       // 64
    char name[32];       // 88
    int32_t market;      // 120
    int32_t tradeType;   // 124
    int32_t date;        // 128
    int32_t time;        // 132
    int64_t quantity;    // 136
    int64_t price;       // 144
    int64_t fillPrice;   // 152
    int64_t fillQty;     // 160
    double amount;       // 168
    double fee;          // 176
    char status;         // 184
    char openClose;      // 185
    char holder[16];     // 186
};
#pragma pack(pop)

using QueryLayout = Layout<QueryRow, 20, Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, Txt<40, 24>, SecCode<64>, Txt<88, 32>,
                           I32<120>, I32<124>, I32<128, Delta<20130101>>, I32<132, Delta<93000>>,
                           I64<136, Const<100>>, I64<144, Const<80000>>, I64<152, SameRow<144>>,
                           I64<160, Const<100>>, Dbl<168, 3>, Dbl<176, 3>, Chr<184>, Chr<185>, Txt<186, 16>>;
// Decode compares whole 202-byte records, so a byte that no field codes would come back as zero
// whatever the source held.
static_assert(QueryLayout::kCoversRecord, "the benchmark record is coded whole");

constexpr int kRows = 1000;

// Built on the first call from a fixed seed, so repeated runs code the same rows.
const std::vector<QueryRow>& Rows() {
    static const std::vector<QueryRow> rows = [] {
        std::vector<QueryRow> v(kRows);
        uint64_t s = 12345;
        static const char* const kCodes[] = {"10007211", "10007212", "10007305", "10007306", "90002113"};
        for (int i = 0; i < kRows; ++i) {
            QueryRow& r = v[i];
            // Text tails must be zero: the decoder writes zeros behind a terminator, and Decode
            // compares those bytes too.
            std::memset(&r, 0, sizeof r);
            std::strcpy(r.branch, "0101");
            std::strcpy(r.customer, "880012345678");
            std::strcpy(r.fund, "880012345678");
            std::snprintf(r.orderNo, sizeof r.orderNo, "%d", 2026031200 + i);
            std::strcpy(r.code, kCodes[detail::NextRandom(s) % 5]);
            std::strcpy(r.name, "50ETF购3月2800");
            r.market = 1;
            r.tradeType = 1 + static_cast<int32_t>(detail::NextRandom(s) % 2);
            r.date = 20260312;
            // Row 0 equals the Delta base 93000 and sends no time. Row 3 holds 93021: coded alone
            // it sends 21, against row 2 it sends 7.
            r.time = 93000 + i * 7;
            r.quantity = 10 * static_cast<int64_t>(1 + detail::NextRandom(s) % 20);
            r.price = 1000 + static_cast<int64_t>(detail::NextRandom(s) % 3000);
            // SameRow<144> sends nothing when the two prices match, and -10 otherwise.
            r.fillPrice = detail::NextRandom(s) % 3 ? r.price : r.price - 10;
            r.fillQty = detail::NextRandom(s) % 2 ? r.quantity : 0;
            // As fillQty is a multiple of 10, three decimals suffice for Dbl<168, 3>: 10 * 1234 /
            // 10000 is 1.234.
            r.amount = static_cast<double>(r.fillQty * r.fillPrice) / 10000.0 * 10000.0 / 10000.0;
            r.fee = r.fillQty ? 1.7 * static_cast<double>(r.fillQty) : 0.0;
            r.status = r.fillQty ? '8' : '2';
            r.openClose = '0';
            std::strcpy(r.holder, "A123456789");
        }
        return v;
    }();
    return rows;
}

// Encodes all rows, each first (no previous row) or against the row before.
int EncodeAll(std::vector<unsigned char>& out, std::vector<int>& lens, bool later) {
    const std::vector<QueryRow>& rows = Rows();
    unsigned char* cur = out.data();
    int total = 0;
    for (int i = 0; i < kRows; ++i) {
        // The coder adds to this count, so it has to start at zero for each row.
        int len = 0;
        // Row 0 has no predecessor and is coded as a first row in both modes.
        QueryLayout::Encode(&rows[i], later && i ? &rows[i - 1] : nullptr, &cur, &len, nullptr);
        lens[i] = len;
        total += len;
    }
    return total;
}

void Encode(benchmark::State& state, bool later) {
    // The coder does not check for space, so the buffer holds the worst case for all rows.
    std::vector<unsigned char> out(static_cast<size_t>(QueryLayout::kMaxEncoded) * kRows);
    std::vector<int> lens(kRows);
    int wire = 0;
    for (auto _ : state) {
        wire = EncodeAll(out, lens, later);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // Counts record bytes rather than coded bytes, so the rate compares directly with the memcpy
    // benchmark.
    state.SetBytesProcessed(state.iterations() * kRows * static_cast<int64_t>(sizeof(QueryRow)));
    state.counters["wire_bytes_per_row"] = static_cast<double>(wire) / kRows;
}

void Decode(benchmark::State& state, bool later) {
    std::vector<unsigned char> wire(static_cast<size_t>(QueryLayout::kMaxEncoded) * kRows);
    std::vector<int> lens(kRows);
    const int total = EncodeAll(wire, lens, later);
    std::vector<QueryRow> out(kRows);
    for (auto _ : state) {
        // Keeps the previous iteration's output from passing the final comparison; its cost is
        // part of the timing.
        std::memset(out.data(), 0, out.size() * sizeof(QueryRow));
        const unsigned char* p = wire.data();
        for (int i = 0; i < kRows; ++i) {
            // The reference is the row just decoded, so rows must go in order and an error can
            // carry into later ones. The 19 descriptors use 20 presence bits, as the security code
            // takes two; passing all 20 selects the decoder's compile-time bit positions.
            QueryLayout::Decode(&out[i], later && i ? &out[i - 1] : nullptr, p, lens[i], 20);
            p += lens[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(out.data(), Rows().data(), out.size() * sizeof(QueryRow)) != 0) state.SkipWithError("mismatch");
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * kRows * static_cast<int64_t>(sizeof(QueryRow)));
    state.counters["wire_bytes_per_row"] = static_cast<double>(total) / kRows;
}

void BM_EncodeFirstRows(benchmark::State& s) { Encode(s, false); }
void BM_EncodeLaterRows(benchmark::State& s) { Encode(s, true); }
void BM_DecodeFirstRows(benchmark::State& s) { Decode(s, false); }
void BM_DecodeLaterRows(benchmark::State& s) { Decode(s, true); }

void BM_MemcpyRows(benchmark::State& state) {
    const std::vector<QueryRow>& rows = Rows();
    std::vector<QueryRow> out(kRows);
    for (auto _ : state) {
        // Copies row by row to match the coders' unit of work.
        for (int i = 0; i < kRows; ++i) std::memcpy(&out[i], &rows[i], sizeof(QueryRow));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * kRows * static_cast<int64_t>(sizeof(QueryRow)));
}

}  // namespace

BENCHMARK(BM_MemcpyRows);
BENCHMARK(BM_EncodeFirstRows);
BENCHMARK(BM_EncodeLaterRows);
BENCHMARK(BM_DecodeFirstRows);
BENCHMARK(BM_DecodeLaterRows);
