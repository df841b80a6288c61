// Fuzzes the row decoders of the stock statement and allocation, credit,
// option bank and futures layouts.
//
// Input: [selector][field count][rows, each behind a row length prefix]. The
// rows are decoded as one set, each against the previous decoded row, from an
// exact-size copy into an exact-size record, so any read or write outside
// either is caught. For layouts without doubles every decoded row must code
// back to bytes that decode to the same row.
#include <cstdint>

#include "RowSetFuzzing.h"
#include "TradeRecCreditQueryCoders.h"
#include "TradeRecCreditRepayCoders.h"
#include "TradeRecFutureOrderCoders.h"
#include "TradeRecFutureQueryCoders.h"
#include "TradeRecOptionBankCoders.h"
#include "TradeRecStockStatementCoders.h"

using namespace kr::records;
using kr::row::fuzzing::RowTarget;
using kr::row::fuzzing::RunRowSet;

namespace {

// Runs fuzz input through the statement, credit, option bank and futures coders by way of one
// table. The macro builds an entry from the layout's own constants, so record size, field count
// and encoded limit follow the layout when it changes. The libFuzzer entry point hands the input
// and the table to RunRowSet, which does the work. Encoder and decoder are separate arguments
// because two rows have no named encoder. The macro takes lossless last but stores it before the
// functions, in the member order of RowTarget.
#define KR_TARGET(L, enc, dec, lossless) {L::kRecordSize, L::kFieldCount, L::kMaxEncoded, lossless, enc, dec}

// Each row states whether a decoded record must survive coding and decoding again. Use true only
// for a layout without doubles: a double keeps only its decimals, so a correct coder could fail
// the comparison. TradeAns120201 and TradeAns130100Set3 pass the Encode of their layout, since
// their rows define only a decoder. The selector in the input refers to this table, so reordering
// entries can make a saved input reach another layout.
const RowTarget kTargets[] = {
    KR_TARGET(LayoutTradeReq110402, EncodeTradeReq110402, DecodeTradeReq110402, true),
    KR_TARGET(LayoutTradeAns110402, EncodeTradeAns110402, DecodeTradeAns110402, false),
    KR_TARGET(LayoutTradeAns110403, EncodeTradeAns110403, DecodeTradeAns110403, false),
    KR_TARGET(LayoutTradeReq110405, EncodeTradeReq110405, DecodeTradeReq110405, true),
    KR_TARGET(LayoutTradeAns110406, EncodeTradeAns110406, DecodeTradeAns110406, false),
    KR_TARGET(LayoutTradeReq110407, EncodeTradeReq110407, DecodeTradeReq110407, true),
    KR_TARGET(LayoutTradeAns110407, EncodeTradeAns110407, DecodeTradeAns110407, false),
    KR_TARGET(LayoutTradeReq120200, EncodeTradeReq120200, DecodeTradeReq120200, true),
    KR_TARGET(LayoutTradeAns120200, EncodeTradeAns120200, DecodeTradeAns120200, true),
    KR_TARGET(LayoutTradeReq120201, EncodeTradeReq120201, DecodeTradeReq120201, false),
    KR_TARGET(LayoutTradeAns120201, LayoutTradeAns120201::Encode, DecodeTradeAns120201, false),
    KR_TARGET(LayoutTradeReq120202, EncodeTradeReq120202, DecodeTradeReq120202, true),
    KR_TARGET(LayoutTradeAns120202, EncodeTradeAns120202, DecodeTradeAns120202, true),
    KR_TARGET(LayoutTradeReq120203, EncodeTradeReq120203, DecodeTradeReq120203, true),
    KR_TARGET(LayoutTradeReq120204, EncodeTradeReq120204, DecodeTradeReq120204, true),
    KR_TARGET(LayoutTradeReq140400, EncodeTradeReq140400, DecodeTradeReq140400, true),
    KR_TARGET(LayoutTradeAns140400, EncodeTradeAns140400, DecodeTradeAns140400, true),
    KR_TARGET(LayoutTradeReq140402, EncodeTradeReq140402, DecodeTradeReq140402, false),
    KR_TARGET(LayoutTradeAns140402, EncodeTradeAns140402, DecodeTradeAns140402, false),
    KR_TARGET(LayoutTradeReq140403, EncodeTradeReq140403, DecodeTradeReq140403, true),
    KR_TARGET(LayoutTradeAns140403, EncodeTradeAns140403, DecodeTradeAns140403, false),
    KR_TARGET(LayoutTradeAns120300, EncodeTradeAns120300, DecodeTradeAns120300, false),
    KR_TARGET(LayoutTradeAns120302, EncodeTradeAns120302, DecodeTradeAns120302, false),
    KR_TARGET(LayoutTradeReq120303, EncodeTradeReq120303, DecodeTradeReq120303, true),
    KR_TARGET(LayoutTradeAns120303, EncodeTradeAns120303, DecodeTradeAns120303, false),
    KR_TARGET(LayoutTradeAns120305, EncodeTradeAns120305, DecodeTradeAns120305, false),
    KR_TARGET(LayoutTradeReq130100, EncodeTradeReq130100, DecodeTradeReq130100, true),
    KR_TARGET(LayoutTradeAns130100, EncodeTradeAns130100, DecodeTradeAns130100, true),
    KR_TARGET(LayoutTradeAns130100Set3, LayoutTradeAns130100Set3::Encode, DecodeTradeAns130100Set3, true),
    KR_TARGET(LayoutTradeReq130120, EncodeTradeReq130120, DecodeTradeReq130120, true),
    KR_TARGET(LayoutTradeReq130121, EncodeTradeReq130121, DecodeTradeReq130121, true),
    KR_TARGET(LayoutTradeReq130122, EncodeTradeReq130122, DecodeTradeReq130122, true),
    KR_TARGET(LayoutTradeAns130122, EncodeTradeAns130122, DecodeTradeAns130122, false),
    KR_TARGET(LayoutTradeReq130200, EncodeTradeReq130200, DecodeTradeReq130200, true),
    KR_TARGET(LayoutTradeAns130200, EncodeTradeAns130200, DecodeTradeAns130200, true),
    KR_TARGET(LayoutTradeReq130201, EncodeTradeReq130201, DecodeTradeReq130201, true),
    KR_TARGET(LayoutTradeReq130202, EncodeTradeReq130202, DecodeTradeReq130202, true),
    KR_TARGET(LayoutTradeAns130202, EncodeTradeAns130202, DecodeTradeAns130202, true),
    KR_TARGET(LayoutTradeAns130301, EncodeTradeAns130301, DecodeTradeAns130301, false),
    KR_TARGET(LayoutTradeReq130302, EncodeTradeReq130302, DecodeTradeReq130302, true),
    KR_TARGET(LayoutTradeAns130302, EncodeTradeAns130302, DecodeTradeAns130302, false),
    KR_TARGET(LayoutTradeReq130303, EncodeTradeReq130303, DecodeTradeReq130303, true),
    KR_TARGET(LayoutTradeAns130303, EncodeTradeAns130303, DecodeTradeAns130303, false),
    KR_TARGET(LayoutTradeAns130305, EncodeTradeAns130305, DecodeTradeAns130305, false),
};

}  // namespace

// C linkage keeps the name unmangled, which libFuzzer needs to find the function. Input arrives
// with no length check here, and libFuzzer may pass an empty one, so RunRowSet receives sizes down
// to 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The entry count comes from the array itself, 44 at present, so a new row in the table is
    // picked up without an edit here. That works only while kTargets is an array; for a pointer
    // the division would give a wrong count. The result of RunRowSet goes back to libFuzzer
    // unchanged.
    return RunRowSet(data, size, kTargets, sizeof(kTargets) / sizeof(kTargets[0]), 48);
}
