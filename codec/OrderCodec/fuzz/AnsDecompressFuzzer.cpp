// Fuzzes KRTrade_AnsData_Decompress with whole frames. A frame that decodes with result 0 must compress
// again (from the decoded head and the rows of its sets) to a frame that decodes to a result of the same
// head and size, and that result must come back byte for byte from one more pass. (The first pass may
// change values the wire cannot carry as decoded: doubles are sent at their field's decimals.)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OrderCodec.h"

namespace {

bool Decode(const char* frame, int length, std::vector<char>* out) {
    char* result = nullptr;
    int n = 0;
    const int r = KRTrade_AnsData_Decompress(&result, &n, frame, length);
    if (r < 0 && result != nullptr) abort();
    if (r != KR_TRADE_OK || result == nullptr) {
        delete[] result;
        return false;
    }
    KR_struTradeAnsFrameHead head;
    std::memcpy(&head, result, sizeof head);
    int64_t used = head.headSize;
    for (int k = 0; k < 3 && k < head.setCount; ++k) used += static_cast<int64_t>(head.rowCount[k]) * head.rowSize[k];
    if (used > n) abort();
    for (int64_t i = used; i < n; ++i)
        if (result[i] != 0) abort();
    out->assign(result, result + used);
    delete[] result;
    return true;
}

std::vector<char> Recode(const std::vector<char>& decoded) {
    KR_struTradeAnsFrameHead head;
    std::memcpy(&head, decoded.data(), sizeof head);
    const char* sets[3] = {nullptr, nullptr, nullptr};
    int64_t at = head.headSize;
    for (int k = 0; k < 3 && k < head.setCount; ++k) {
        sets[k] = decoded.data() + at;
        at += static_cast<int64_t>(head.rowCount[k]) * head.rowSize[k];
    }
    char* frame = nullptr;
    int length = 0;
    if (KRTrade_AnsData_Compress(&frame, &length, 0, &head, sets[0], sets[1], sets[2]) != KR_TRADE_OK) abort();
    std::vector<char> again;
    if (!Decode(frame, length, &again)) abort();
    delete[] frame;
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<char> frame(data, data + size);
    std::vector<char> first;
    if (!Decode(frame.data(), static_cast<int>(frame.size()), &first)) return 0;
    const std::vector<char> second = Recode(first);
    if (second.size() != first.size() ||
        std::memcmp(second.data(), first.data(), sizeof(KR_struTradeAnsFrameHead)) != 0)
        abort();
    if (Recode(second) != second) abort();
    return 0;
}
