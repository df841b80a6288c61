// Fuzzes the row decoders of the option covered, exercise, 140506-140508,
// combination and fee functions, as the body decoders and the journal call
// them.
//
// Input: [selector][field count][rows, each behind a row length prefix].
// The rows are decoded as one set into a zero-filled array, each against the
// previous decoded row, from exact-size copies of the input. For layouts
// without doubles (which keep only their decimals) every decoded row must
// code back to bytes that decode to the same row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TradeRecComboMarginCoders.h"
#include "TradeRecComboStrategyCoders.h"
#include "TradeRecOptionExerciseCoders.h"
#include "TradeRecOptionExtraCoders.h"
#include "TradeRecOptionFeeCoders.h"
#include "TradeRecOptionHistoryCoders.h"

using namespace kr::records;

namespace {

struct Target {
    int size;
    int fieldCount;
    int maxEncoded;
    bool lossless;
    RowEncoderFn enc;
    RowDecoderFn dec;
};

#define KR_TARGET(L, lossless, name) \
    { L::kRecordSize, L::kFieldCount, L::kMaxEncoded, lossless, Encode##name, Decode##name }

const Target kTargets[] = {
    KR_TARGET(LayoutTradeAns140307, true, TradeAns140307),
    KR_TARGET(LayoutTradeAns140309, true, TradeAns140309),
    KR_TARGET(LayoutTradeAns140308, false, TradeAns140308),
    KR_TARGET(LayoutTradeReq140320, true, TradeReq140320),
    KR_TARGET(LayoutTradeReq140322, true, TradeReq140322),
    KR_TARGET(LayoutTradeReq140500, false, TradeReq140500),
    KR_TARGET(LayoutTradeAns140500, false, TradeAns140500),
    KR_TARGET(LayoutTradeReq140501, false, TradeReq140501),
    KR_TARGET(LayoutTradeReq140503, true, TradeReq140503),
    KR_TARGET(LayoutTradeAns140503, false, TradeAns140503),
    KR_TARGET(LayoutTradeReq140504, true, TradeReq140504),
    KR_TARGET(LayoutTradeAns140504, true, TradeAns140504),
    KR_TARGET(LayoutTradeAns140505, false, TradeAns140505),
    KR_TARGET(LayoutTradeAns140506, true, TradeAns140506),
    KR_TARGET(LayoutTradeAns140506Set2, true, TradeAns140506Set2),
    KR_TARGET(LayoutTradeAns140506Set3, false, TradeAns140506Set3),
    KR_TARGET(LayoutTradeReq140507, true, TradeReq140507),
    KR_TARGET(LayoutTradeAns140507, false, TradeAns140507),
    KR_TARGET(LayoutTradeReq140508, false, TradeReq140508),
    KR_TARGET(LayoutTradeReq140509, true, TradeReq140509),
    KR_TARGET(LayoutTradeAns140509, false, TradeAns140509),
    KR_TARGET(LayoutTradeReq140510, true, TradeReq140510),
    KR_TARGET(LayoutTradeAns140510, false, TradeAns140510),
    KR_TARGET(LayoutTradeReq140511, true, TradeReq140511),
    KR_TARGET(LayoutTradeReq140512, true, TradeReq140512),
    KR_TARGET(LayoutTradeAns140512, false, TradeAns140512),
    KR_TARGET(LayoutTradeReq140513, true, TradeReq140513),
    KR_TARGET(LayoutTradeAns140513, false, TradeAns140513),
    KR_TARGET(LayoutTradeReq140514, true, TradeReq140514),
    KR_TARGET(LayoutTradeAns140514, false, TradeAns140514),
    KR_TARGET(LayoutTradeReq140515, true, TradeReq140515),
    KR_TARGET(LayoutTradeAns140515, true, TradeAns140515),
};

#undef KR_TARGET

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Target& t = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const int fc = data[1] % 56;
    std::vector<unsigned char> in(data + 2, data + size);
    const unsigned char* p = in.data();
    const unsigned char* end = in.data() + in.size();

    std::vector<unsigned char> prev(static_cast<size_t>(t.size), 0), cur(static_cast<size_t>(t.size), 0);
    bool first = true;
    const unsigned char* row = nullptr;
    int rowLen = 0;
    while (NextPrefixedRow(p, end, &row, &rowLen)) {
        std::vector<unsigned char> exact(row, row + rowLen);
        std::fill(cur.begin(), cur.end(), 0);
        const void* pv = first ? nullptr : prev.data();
        const int rc = t.dec(cur.data(), pv, exact.data(), rowLen, fc);
        if (rc != 0 && rc != kRowMalformed) std::abort();
        if (rc == 0 && t.lossless && fc >= t.fieldCount) {
            std::vector<unsigned char> buf(static_cast<size_t>(t.maxEncoded), 0);
            unsigned char* w = buf.data();
            int len = 0;
            t.enc(cur.data(), pv, &w, &len, nullptr);
            if (len > t.maxEncoded || w - buf.data() != len) std::abort();
            std::vector<unsigned char> wire(buf.begin(), buf.begin() + len);
            std::vector<unsigned char> again(static_cast<size_t>(t.size), 0);
            if (t.dec(again.data(), pv, wire.data(), len, t.fieldCount) != 0) std::abort();
            if (std::memcmp(again.data(), cur.data(), static_cast<size_t>(t.size)) != 0) std::abort();
        }
        prev.swap(cur);
        first = false;
    }
    return 0;
}
