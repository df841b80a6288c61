// Fuzzes KRTrade_ReqData_Decompress with whole frames. A frame that decodes with result 0 must compress
// again (from the decoded head and records) to a frame that decodes to a result of the same head and size;
// and that result must be a fixed point: compressed and decoded once more it comes back byte for byte. (The
// first pass may change values the wire cannot carry as decoded: a double is sent at its field's decimals,
// and a first-row amount at or below the threshold of its layout is not sent.)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OrderCodec.h"

namespace {

// Decodes frame; on result 0 returns the result bytes (the rows' room only) in out.
bool Decode(const char* frame, int length, std::vector<char>* out) {
    char* result = nullptr;
    int n = 0;
    const int r = KRTrade_ReqData_Decompress(&result, &n, frame, length);
    if (r < 0 && result != nullptr) abort();
    if (r != KR_TRADE_OK || result == nullptr) {
        delete[] result;
        return false;
    }
    KR_struTradeFrameHead head;
    std::memcpy(&head, result, sizeof head);
    const int64_t used = static_cast<int64_t>(head.nHeadSize) + static_cast<int64_t>(head.nRecCount) * head.nRecSize;
    if (used > n) abort();
    for (int64_t i = used; i < n; ++i)
        if (result[i] != 0) abort();  // room the rows do not use stays zero
    out->assign(result, result + used);
    delete[] result;
    return true;
}

std::vector<char> Recode(const std::vector<char>& decoded) {
    KR_struTradeFrameHead head;
    std::memcpy(&head, decoded.data(), sizeof head);
    char* frame = nullptr;
    int length = 0;
    if (KRTrade_ReqData_Compress(&frame, &length, 0, &head, decoded.data() + head.nHeadSize) != KR_TRADE_OK) abort();
    std::vector<char> again;
    if (!Decode(frame, length, &again)) abort();
    delete[] frame;
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<char> frame(data, data + size);  // exact size: reads past it are caught
    std::vector<char> first;
    if (!Decode(frame.data(), static_cast<int>(frame.size()), &first)) return 0;
    const std::vector<char> second = Recode(first);
    if (second.size() != first.size() || std::memcmp(second.data(), first.data(), sizeof(KR_struTradeFrameHead)) != 0)
        abort();
    if (Recode(second) != second) abort();
    return 0;
}
