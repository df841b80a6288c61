// Fuzz target of KRMDCenter_AnsData_Decompress.
#include "FeedCodec.h"
#include "MarketDecompressFuzz.h"

static int Recompress(const char* result, int len, char** out, int* outLen) {
    KR_struMarketAnsFrameHead head;
    std::memcpy(&head, result, sizeof head);
    if (head.nHeadSize > len) abort();
    // 1 tells Cycle that the number is not codable by design, which ends the run without an abort.
    if (FeedBodySets(head.nFunNo, true) < 0) return 1;
    const char* rows[3];
    size_t off = size_t(head.nHeadSize);
    for (int k = 0; k < 3; ++k) {
        rows[k] = result + off;
        // Advances only over announced sets; the pointers of later ones stay at the end of the
        // rows, where nothing should be read.
        if (k < head.nItemGroups) off += size_t(head.nItemCount[k]) * size_t(head.nItemSize[k]);
    }
    return KRMDCenter_AnsData_Compress(out, outLen, 0, &head, rows[0], rows[1], rows[2]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return marketfuzz::Run(data, size, &KRMDCenter_AnsData_Decompress, &Recompress);
}
