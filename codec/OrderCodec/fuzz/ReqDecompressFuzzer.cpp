// Fuzzes KRTrade_ReqData_Decompress with whole frames. A frame that decodes with result 0 must compress
// again (from the decoded head and records) to a frame that decodes to the same result.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OrderCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> frame(data, data + size);  // exact size: reads past it are caught
    char* result = nullptr;
    int length = 0;
    const int r = KRTrade_ReqData_Decompress(&result, &length, frame.data(), static_cast<int>(frame.size()));
    if (r < 0 && result != nullptr) abort();
    if (r != KR_TRADE_OK || result == nullptr) {
        delete[] result;
        return 0;
    }
    KR_struTradeFrameHead head;
    std::memcpy(&head, result, sizeof head);
    const int64_t used = static_cast<int64_t>(head.nHeadSize) + static_cast<int64_t>(head.nRecCount) * head.nRecSize;
    if (used > length) abort();
    for (int64_t i = used; i < length; ++i)
        if (result[i] != 0) abort();  // room the rows do not use stays zero

    char* again = nullptr;
    int againLength = 0;
    if (KRTrade_ReqData_Compress(&again, &againLength, 0, &head, result + head.nHeadSize) != KR_TRADE_OK) abort();
    char* back = nullptr;
    int backLength = 0;
    if (KRTrade_ReqData_Decompress(&back, &backLength, again, againLength) != KR_TRADE_OK) abort();
    if (backLength != used || std::memcmp(back, result, static_cast<size_t>(used)) != 0) abort();
    delete[] back;
    delete[] again;
    delete[] result;
    return 0;
}
