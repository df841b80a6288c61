// Fuzzes the row decoders: the two trade heads, a layout with every kind of
// field, a layout of doubles and the row length prefixes.
//
// Input: [selector][field count][rows, each behind a row length prefix].
// The rows are decoded as one set, each against the previous decoded row, from
// an exact-size copy of the input. For layouts that code losslessly, every
// decoded row must code back to bytes that decode to the same row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RowCore.h"
#include "RowLayout.h"
#include "RowSetFuzzing.h"
#include "TradeHeadCoder.h"

using namespace kr::row;

namespace {

using AllKinds = Layout<Bytes<387>, 28, Chr<0>, Chr<1, Dflt<0>>, I32<2, Delta<20130101>>, I32<6, Delta<93000>>,
                        I64<10, Const<100>>, I64<18, Const<80000>>, I64<26, SameRow<18>>, I32<34, FirstMinus<1>>,
                        I64<38, Sticky>, Txt<46, 16, Sticky>, Bin<62, 12, true>, SecCode<74>, Triple<98>,
                        Typed<138, kTypedInt32>, Typed<142, kTypedText, 16>, Typed<158, kTypedChar>, Common<159>,
                        Txt<379, 8>>;
static_assert(AllKinds::kCoversRecord, "fuzz layout covers its record");

using Doubles = Layout<Bytes<40>, 5, Dbl<0, 2>, Dbl<8, 3, Sticky>, Dbl<16, 4, Dflt<>, 3>, Dbl<24, 6>,
                       Typed<32, kTypedDouble, 0, 4>>;

int EncReqHead(const void* row, const void* prev, unsigned char** cur, int* len, void* word) {
    return EncodeTradeReqHead(word, len, cur, row, prev);
}
int DecReqHead(void* out, const void* prev, const unsigned char* data, int length, int fc) {
    return DecodeTradeReqHead(data, length, fc, out, prev);
}
int EncAnsHead(const void* row, const void*, unsigned char** cur, int* len, void* word) {
    return EncodeTradeAnsHead(word, len, cur, row);
}
int DecAnsHead(void* out, const void*, const unsigned char* data, int length, int fc) {
    return DecodeTradeAnsHead(data, length, out, fc);
}

const fuzzing::RowTarget kTargets[] = {
    {kTradeReqHeadSize, kTradeReqHeadFields, 1024, true, EncReqHead, DecReqHead},
    {kTradeAnsHeadSize, kTradeAnsHeadFields, 1024, true, EncAnsHead, DecAnsHead},
    {AllKinds::kRecordSize, AllKinds::kFieldCount, 1024, true, AllKinds::Encode, AllKinds::Decode},
    {Doubles::kRecordSize, Doubles::kFieldCount, 1024, false, Doubles::Encode, Doubles::Decode},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunRowSet(data, size, kTargets, sizeof(kTargets) / sizeof(kTargets[0]), 40, true);
}
