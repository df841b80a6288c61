// Fuzzes the row decoders of the stock statement and allocation, credit,
// option bank and futures layouts.
//
// Input: [selector][field count][rows, each behind a row length prefix]. The
// rows are decoded as one set, each against the previous decoded row, from an
// exact-size copy into an exact-size record, so any read or write outside
// either is caught. For layouts without doubles every decoded row must code
// back to bytes that decode to the same row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TradeRecCreditQueryCoders.h"
#include "TradeRecCreditRepayCoders.h"
#include "TradeRecFutureOrderCoders.h"
#include "TradeRecFutureQueryCoders.h"
#include "TradeRecOptionBankCoders.h"
#include "TradeRecStockStatementCoders.h"

using namespace kr::records;

namespace {

struct Target {
    int size;
    int fieldCount;
    bool lossless;
    RowEncoderFn enc;
    RowDecoderFn dec;
};

const Target kTargets[] = {
    {LayoutTradeReq110402::kRecordSize, LayoutTradeReq110402::kFieldCount, true, EncodeTradeReq110402, DecodeTradeReq110402},
    {LayoutTradeAns110402::kRecordSize, LayoutTradeAns110402::kFieldCount, false, EncodeTradeAns110402, DecodeTradeAns110402},
    {LayoutTradeAns110403::kRecordSize, LayoutTradeAns110403::kFieldCount, false, EncodeTradeAns110403, DecodeTradeAns110403},
    {LayoutTradeReq110405::kRecordSize, LayoutTradeReq110405::kFieldCount, true, EncodeTradeReq110405, DecodeTradeReq110405},
    {LayoutTradeAns110406::kRecordSize, LayoutTradeAns110406::kFieldCount, false, EncodeTradeAns110406, DecodeTradeAns110406},
    {LayoutTradeReq110407::kRecordSize, LayoutTradeReq110407::kFieldCount, true, EncodeTradeReq110407, DecodeTradeReq110407},
    {LayoutTradeAns110407::kRecordSize, LayoutTradeAns110407::kFieldCount, false, EncodeTradeAns110407, DecodeTradeAns110407},
    {LayoutTradeReq120200::kRecordSize, LayoutTradeReq120200::kFieldCount, true, EncodeTradeReq120200, DecodeTradeReq120200},
    {LayoutTradeAns120200::kRecordSize, LayoutTradeAns120200::kFieldCount, true, EncodeTradeAns120200, DecodeTradeAns120200},
    {LayoutTradeReq120201::kRecordSize, LayoutTradeReq120201::kFieldCount, false, EncodeTradeReq120201, DecodeTradeReq120201},
    {LayoutTradeAns120201::kRecordSize, LayoutTradeAns120201::kFieldCount, false, LayoutTradeAns120201::Encode, DecodeTradeAns120201},
    {LayoutTradeReq120202::kRecordSize, LayoutTradeReq120202::kFieldCount, true, EncodeTradeReq120202, DecodeTradeReq120202},
    {LayoutTradeAns120202::kRecordSize, LayoutTradeAns120202::kFieldCount, true, EncodeTradeAns120202, DecodeTradeAns120202},
    {LayoutTradeReq120203::kRecordSize, LayoutTradeReq120203::kFieldCount, true, EncodeTradeReq120203, DecodeTradeReq120203},
    {LayoutTradeReq120204::kRecordSize, LayoutTradeReq120204::kFieldCount, true, EncodeTradeReq120204, DecodeTradeReq120204},
    {LayoutTradeReq140400::kRecordSize, LayoutTradeReq140400::kFieldCount, true, EncodeTradeReq140400, DecodeTradeReq140400},
    {LayoutTradeAns140400::kRecordSize, LayoutTradeAns140400::kFieldCount, true, EncodeTradeAns140400, DecodeTradeAns140400},
    {LayoutTradeReq140402::kRecordSize, LayoutTradeReq140402::kFieldCount, false, EncodeTradeReq140402, DecodeTradeReq140402},
    {LayoutTradeAns140402::kRecordSize, LayoutTradeAns140402::kFieldCount, false, EncodeTradeAns140402, DecodeTradeAns140402},
    {LayoutTradeReq140403::kRecordSize, LayoutTradeReq140403::kFieldCount, true, EncodeTradeReq140403, DecodeTradeReq140403},
    {LayoutTradeAns140403::kRecordSize, LayoutTradeAns140403::kFieldCount, false, EncodeTradeAns140403, DecodeTradeAns140403},
    {LayoutTradeAns120300::kRecordSize, LayoutTradeAns120300::kFieldCount, false, EncodeTradeAns120300, DecodeTradeAns120300},
    {LayoutTradeAns120302::kRecordSize, LayoutTradeAns120302::kFieldCount, false, EncodeTradeAns120302, DecodeTradeAns120302},
    {LayoutTradeReq120303::kRecordSize, LayoutTradeReq120303::kFieldCount, true, EncodeTradeReq120303, DecodeTradeReq120303},
    {LayoutTradeAns120303::kRecordSize, LayoutTradeAns120303::kFieldCount, false, EncodeTradeAns120303, DecodeTradeAns120303},
    {LayoutTradeAns120305::kRecordSize, LayoutTradeAns120305::kFieldCount, false, EncodeTradeAns120305, DecodeTradeAns120305},
    {LayoutTradeReq130100::kRecordSize, LayoutTradeReq130100::kFieldCount, true, EncodeTradeReq130100, DecodeTradeReq130100},
    {LayoutTradeAns130100::kRecordSize, LayoutTradeAns130100::kFieldCount, true, EncodeTradeAns130100, DecodeTradeAns130100},
    {LayoutTradeAns130100Set3::kRecordSize, LayoutTradeAns130100Set3::kFieldCount, true, LayoutTradeAns130100Set3::Encode, DecodeTradeAns130100Set3},
    {LayoutTradeReq130120::kRecordSize, LayoutTradeReq130120::kFieldCount, true, EncodeTradeReq130120, DecodeTradeReq130120},
    {LayoutTradeReq130121::kRecordSize, LayoutTradeReq130121::kFieldCount, true, EncodeTradeReq130121, DecodeTradeReq130121},
    {LayoutTradeReq130122::kRecordSize, LayoutTradeReq130122::kFieldCount, true, EncodeTradeReq130122, DecodeTradeReq130122},
    {LayoutTradeAns130122::kRecordSize, LayoutTradeAns130122::kFieldCount, false, EncodeTradeAns130122, DecodeTradeAns130122},
    {LayoutTradeReq130200::kRecordSize, LayoutTradeReq130200::kFieldCount, true, EncodeTradeReq130200, DecodeTradeReq130200},
    {LayoutTradeAns130200::kRecordSize, LayoutTradeAns130200::kFieldCount, true, EncodeTradeAns130200, DecodeTradeAns130200},
    {LayoutTradeReq130201::kRecordSize, LayoutTradeReq130201::kFieldCount, true, EncodeTradeReq130201, DecodeTradeReq130201},
    {LayoutTradeReq130202::kRecordSize, LayoutTradeReq130202::kFieldCount, true, EncodeTradeReq130202, DecodeTradeReq130202},
    {LayoutTradeAns130202::kRecordSize, LayoutTradeAns130202::kFieldCount, true, EncodeTradeAns130202, DecodeTradeAns130202},
    {LayoutTradeAns130301::kRecordSize, LayoutTradeAns130301::kFieldCount, false, EncodeTradeAns130301, DecodeTradeAns130301},
    {LayoutTradeReq130302::kRecordSize, LayoutTradeReq130302::kFieldCount, true, EncodeTradeReq130302, DecodeTradeReq130302},
    {LayoutTradeAns130302::kRecordSize, LayoutTradeAns130302::kFieldCount, false, EncodeTradeAns130302, DecodeTradeAns130302},
    {LayoutTradeReq130303::kRecordSize, LayoutTradeReq130303::kFieldCount, true, EncodeTradeReq130303, DecodeTradeReq130303},
    {LayoutTradeAns130303::kRecordSize, LayoutTradeAns130303::kFieldCount, false, EncodeTradeAns130303, DecodeTradeAns130303},
    {LayoutTradeAns130305::kRecordSize, LayoutTradeAns130305::kFieldCount, false, EncodeTradeAns130305, DecodeTradeAns130305},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Target& t = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const int fc = data[1] % 48;
    std::vector<unsigned char> in(data + 2, data + size);
    const unsigned char* p = in.data();
    const unsigned char* end = in.data() + in.size();

    std::vector<unsigned char> prev(static_cast<size_t>(t.size), 0);
    bool first = true;
    const unsigned char* row = nullptr;
    int rowLen = 0;
    while (NextPrefixedRow(p, end, &row, &rowLen)) {
        std::vector<unsigned char> exact(row, row + rowLen);
        std::vector<unsigned char> cur(static_cast<size_t>(t.size), 0);
        const void* pv = first ? nullptr : prev.data();
        const int rc = t.dec(cur.data(), pv, exact.data(), rowLen, fc);
        if (rc != 0 && rc != kRowMalformed) std::abort();
        if (rc == 0 && t.lossless && fc >= t.fieldCount) {
            std::vector<unsigned char> buf(static_cast<size_t>(t.size) * 2 + 64, 0);
            unsigned char* w = buf.data();
            int len = 0;
            t.enc(cur.data(), pv, &w, &len, nullptr);
            if (len > static_cast<int>(buf.size()) || w - buf.data() != len) std::abort();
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
