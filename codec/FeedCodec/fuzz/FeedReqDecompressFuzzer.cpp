// Fuzz target of KRMDCenter_ReqData_Decompress.
#include "FeedCodec.h"
#include "MarketDecompressFuzz.h"

static int Recompress(const char* result, int len, char** out, int* outLen) {
    KR_struMarketFrameHead head;
    std::memcpy(&head, result, sizeof head);
    if (head.nHeadSize > len) abort();
    if (FeedBodySets(head.nFunNo, false) < 0) return 1;
    return KRMDCenter_ReqData_Compress(out, outLen, 0, &head, result + head.nHeadSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return marketfuzz::Run(data, size, &KRMDCenter_ReqData_Decompress, &Recompress);
}
