// Fuzz target of the stock, option, service and query row decoders: the first
// input byte picks a decoder, the second the sender's field count, then rows
// follow as a length byte and that many bytes, decoded as one record set.
// Each coded row lies in a buffer of its exact size and each output record in
// an allocation of exactly the record size, so AddressSanitizer reports any
// read past a row or write past a record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "TradeRecOptionOrderCoders.h"
#include "TradeRecOptionQueryCoders.h"
#include "TradeRecServiceCoders.h"
#include "TradeRecStockOrderCoders.h"
#include "TradeRecStockQueryCoders.h"

namespace {

using Decoder = int (*)(void*, const void*, const unsigned char*, int, int, int);

template <kr::row::RowDecoderFn F>
int Plain(void* out, const void* prev, const unsigned char* data, int length, int fieldCount, int) {
    return F(out, prev, data, length, fieldCount);
}

struct Entry {
    Decoder dec;
    int recordSize;
};

#define KR_PLAIN(Name, Rec) {Plain<Decode##Name>, static_cast<int>(sizeof(Rec))}
const Entry kEntries[] = {
    {DecodeTradeReq110100, static_cast<int>(sizeof(CKRStockReqFun0100))},
    {DecodeTradeReq110100, 84},
    {DecodeTradeReq110100, 120},
    KR_PLAIN(TradeAns110100, CKRStockAnsFun0100),
    KR_PLAIN(TradeReq110101, CKRStockReqFun0101),
    KR_PLAIN(TradeReq110102, CKRStockReqFun0102),
    KR_PLAIN(TradeReq110103, CKRStockReqFun0103),
    KR_PLAIN(TradeReq110200, CKRStockReqFun0200),
    KR_PLAIN(TradeAns110200, CKRStockAnsFun0200),
    KR_PLAIN(TradeReq110201, CKRStockReqFun0201),
    KR_PLAIN(TradeReq110202, CKRStockReqFun0202),
    KR_PLAIN(TradeAns110202, CKRStockAnsFun0202),
    KR_PLAIN(TradeReq140122, CKROptionReqFun0122),
    KR_PLAIN(TradeAns140122, CKROptionAnsFun0122),
    KR_PLAIN(TradeReq140200, CKROptionReqFun0200),
    KR_PLAIN(TradeAns140200, CKROptionAnsFun0200),
    KR_PLAIN(TradeReq140201, CKROptionReqFun0201),
    KR_PLAIN(TradeReq140202, CKROptionReqFun0202),
    KR_PLAIN(TradeAns140202, CKROptionAnsFun0202),
    KR_PLAIN(TradeReq140203, CKROptionReqFun0203),
    KR_PLAIN(TradeAns140203, CKROptionAnsFun0203),
    KR_PLAIN(TradeReq140204, CKROptionReqFun0204),
    KR_PLAIN(TradeAns140204, CKROptionAnsFun0204),
    KR_PLAIN(TradeReq999997, CKRServiceReqFun9997),
    KR_PLAIN(TradeReq999998, CKRServiceReqFun9998),
    KR_PLAIN(TradeAns999998, CKRServiceAnsFun9998),
    KR_PLAIN(TradeReq999999, CKRServiceReqFun9999),
    KR_PLAIN(TradeAns110300, CKRStockAnsFun0300),
    KR_PLAIN(TradeReq110301, CKRStockReqFun0301),
    KR_PLAIN(TradeAns110301, CKRStockAnsFun0301),
    KR_PLAIN(TradeReq110302, CKRStockReqFun0302),
    KR_PLAIN(TradeAns110302, CKRStockAnsFun0302),
    KR_PLAIN(TradeReq110303, CKRStockReqFun0303),
    KR_PLAIN(TradeAns110303, CKRStockAnsFun0303),
    KR_PLAIN(TradeAns110305, CKRStockAnsFun0306),
    KR_PLAIN(TradeAns140301, CKROptionAnsFun0301),
    KR_PLAIN(TradeReq140302, CKROptionReqFun0302),
    KR_PLAIN(TradeAns140302, CKROptionAnsFun0302),
    KR_PLAIN(TradeReq140303, CKROptionReqFun0303),
    KR_PLAIN(TradeAns140303, CKROptionAnsFun0303),
    KR_PLAIN(TradeAns140305, CKROptionAnsFun0306),
};
#undef KR_PLAIN

constexpr int kMaxRows = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Entry& e = kEntries[data[0] % (sizeof kEntries / sizeof kEntries[0])];
    const int fieldCount = data[1] % 48;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    std::vector<std::unique_ptr<unsigned char[]>> rows;
    for (int i = 0; i < kMaxRows && p < end; ++i) {
        size_t len = *p++;
        if (len > static_cast<size_t>(end - p)) len = static_cast<size_t>(end - p);
        std::unique_ptr<unsigned char[]> wire(new unsigned char[len ? len : 1]);
        if (len) std::memcpy(wire.get(), p, len);
        p += len;
        std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<size_t>(e.recordSize)]());
        e.dec(out.get(), rows.empty() ? nullptr : rows.back().get(), wire.get(), static_cast<int>(len), fieldCount,
              e.recordSize);
        rows.push_back(std::move(out));
    }
    return 0;
}
