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

#include "RowSetFuzzing.h"
#include "TradeRecComboMarginCoders.h"
#include "TradeRecComboStrategyCoders.h"
#include "TradeRecOptionExerciseCoders.h"
#include "TradeRecOptionExtraCoders.h"
#include "TradeRecOptionFeeCoders.h"
#include "TradeRecOptionHistoryCoders.h"

using namespace kr::records;
using kr::row::fuzzing::RowTarget;
using kr::row::fuzzing::RunRowSet;

namespace {

#define KR_TARGET(L, lossless, name) \
    { L::kRecordSize, L::kFieldCount, L::kMaxEncoded, lossless, Encode##name, Decode##name }

const RowTarget kTargets[] = {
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
    return RunRowSet(data, size, kTargets, sizeof(kTargets) / sizeof(kTargets[0]), 56);
}
