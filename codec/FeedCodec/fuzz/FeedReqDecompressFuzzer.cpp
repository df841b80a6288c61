// Fuzz target of KRMDCenter_ReqData_Decompress.
#include "FeedCodec.h"
#include "MarketDecompressFuzz.h"

static int Recompress(const char* result, int len, char** out, int* outLen) {
    KR_struMarketFrameHead head;
    std::memcpy(&head, result, sizeof head);
    if (head.nHeadSize > len) abort();
    if (FeedBodySets(head.nFunNo, false) < 0) return 1;
    const int rc = KRMDCenter_ReqData_Compress(out, outLen, 0, &head, result + head.nHeadSize);
    if (rc == KRMD_ERR_SHORT) {
        // A frame that ends behind its head decodes to the head alone, whatever
        // rows its head announces; such a head need not be codable.
        for (int i = head.nHeadSize; i < len; ++i)
            if (result[i] != 0) return rc;
        return 1;
    }
    return rc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return marketfuzz::Run(data, size, &KRMDCenter_ReqData_Decompress, &Recompress);
}
