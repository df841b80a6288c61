// The request and answer heads of the trade protocol as rows.
#include "TradeHeadCoder.h"

#include "KrHeads.h"
#include "RowLayout.h"
#include "TradeFrames.h"

namespace kr {
namespace row {

namespace {

using ReqHead = Layout<KR_struTradeFrameHead, kTradeReqHeadFields,
                       I32<0, Delta<196>>,          // head size
                       I64<4, Delta<0>>,            // request id
                       I32<12, Delta<20130101>>,    // date
                       I32<16, Delta<93000000>>,    // time of day
                       Bin<20, 12, true>,           // station address: always in a frame
                       Txt<32, 16>,                 // MAC address text
                       Txt<48, 8>,                  // route text
                       I32<56>,                     // request class
                       I32<60, Delta<100000>>,      // function number
                       I32<64, FirstMinus<1>>,      // record count
                       I32<68>>;                    // record size
static_assert(ReqHead::kCoversRecord, "the request head's fields cover its 72 bytes");

using AnsHead = Layout<KR_struTradeAnsFrameHead, kTradeAnsHeadFields,
                       I32<0, Delta<196>>,          // head size
                       I64<4>,                      // request identifier
                       I32<12, Delta<20130101>>,    // date
                       I32<16, Delta<93000000>>,    // time of day
                       I32<20>,                     // not read by the client
                       I32<24, Delta<100000>>,      // function number
                       I32<28>,                     // result code
                       Txt<32, 96>,                 // result text
                       I32<128, Delta<1>>,          // record-set count
                       I32<132>, I32<136>, I32<140>,  // row counts of sets 1..3
                       I32<144>, I32<148>, I32<152>>; // row sizes of sets 1..3
static_assert(AnsHead::kCoversRecord, "the answer head's fields cover its 156 bytes");

}  // namespace

const int kTradeReqHeadMaxRow = ReqHead::kMaxEncoded;
const int kTradeAnsHeadMaxRow = AnsHead::kMaxEncoded;

int EncodeTradeReqHead(void* fieldCountWord, int* rowLen, unsigned char** cursor, const void* head,
                       const void* prevHead) {
    return ReqHead::Encode(head, prevHead, cursor, rowLen, fieldCountWord);
}

int DecodeTradeReqHead(const unsigned char* row, int rowLen, int fieldCount, void* head, const void* prevHead) {
    return ReqHead::Decode(head, prevHead, row, rowLen, fieldCount);
}

int EncodeTradeAnsHead(void* fieldCountWord, int* rowLen, unsigned char** cursor, const void* head) {
    return AnsHead::Encode(head, nullptr, cursor, rowLen, fieldCountWord);
}

int DecodeTradeAnsHead(const unsigned char* row, int rowLen, void* head, int fieldCount) {
    return AnsHead::Decode(head, nullptr, row, rowLen, fieldCount);
}

}  // namespace row
}  // namespace kr
