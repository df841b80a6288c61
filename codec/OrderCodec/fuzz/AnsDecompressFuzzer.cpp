// Fuzzes KRTrade_AnsData_Decompress with whole frames. A frame that decodes with result 0 must compress
// again (from the decoded head and the rows of its sets) to a frame that decodes to the same result.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OrderCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> frame(data, data + size);
    char* result = nullptr;
    int length = 0;
    const int r = KRTrade_AnsData_Decompress(&result, &length, frame.data(), static_cast<int>(frame.size()));
    if (r < 0 && result != nullptr) abort();
    if (r != KR_TRADE_OK || result == nullptr) {
        delete[] result;
        return 0;
    }
    KR_struTradeAnsFrameHead head;
    std::memcpy(&head, result, sizeof head);
    const char* sets[3] = {nullptr, nullptr, nullptr};
    int64_t used = head.headSize;
    for (int k = 0; k < 3 && k < head.setCount; ++k) {
        sets[k] = result + used;
        used += static_cast<int64_t>(head.rowCount[k]) * head.rowSize[k];
    }
    if (used > length) abort();
    for (int64_t i = used; i < length; ++i)
        if (result[i] != 0) abort();

    char* again = nullptr;
    int againLength = 0;
    if (KRTrade_AnsData_Compress(&again, &againLength, 0, &head, sets[0], sets[1], sets[2]) != KR_TRADE_OK) abort();
    char* back = nullptr;
    int backLength = 0;
    if (KRTrade_AnsData_Decompress(&back, &backLength, again, againLength) != KR_TRADE_OK) abort();
    if (backLength != used || std::memcmp(back, result, static_cast<size_t>(used)) != 0) abort();
    delete[] back;
    delete[] again;
    delete[] result;
    return 0;
}
