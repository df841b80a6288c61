// Fuzz target of KRMarket_AnsData_Decompress.
#include "../../FeedCodec/fuzz/MarketDecompressFuzz.h"
#include "TickCodec.h"

// Rebuilds a frame from a decompressed answer so that marketfuzz::Run can exercise both
// directions. The second set starts right behind the first, at count times size; a head size
// beyond the result aborts, which the fuzzer reports.
static int Recompress(const char* result, int len, char** out, int* outLen) {
    KR_struMarketAnsFrameHead head;
    std::memcpy(&head, result, sizeof head);
    if (head.nHeadSize > len) abort();
    const char* rows2 = result + head.nHeadSize;
    if (head.nItemGroups >= 1) rows2 += size_t(head.nItemCount[0]) * size_t(head.nItemSize[0]);
    return KRMarket_AnsData_Compress(out, outLen, 0, &head, result + head.nHeadSize, rows2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return marketfuzz::Run(data, size, &KRMarket_AnsData_Decompress, &Recompress);
}
