// Fuzz target of KRMarket_ReqData_Decompress.
#include "../../FeedCodec/fuzz/MarketDecompressFuzz.h"
#include "TickCodec.h"

// Compresses a decompressed request again for marketfuzz::Run. The rows are taken from behind the
// head, so a head size beyond the result aborts before they are read.
static int Recompress(const char* result, int len, char** out, int* outLen) {
    KR_struMarketReqHead head;
    std::memcpy(&head, result, sizeof head);
    if (head.nHeadSize > len) abort();
    return KRMarket_ReqData_Compress(out, outLen, 0, &head, result + head.nHeadSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return marketfuzz::Run(data, size, &KRMarket_ReqData_Decompress, &Recompress);
}
