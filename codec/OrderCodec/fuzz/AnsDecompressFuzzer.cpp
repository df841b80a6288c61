// Fuzzes KRTrade_AnsData_Decompress with whole frames (oracle in TradeDecompressFuzz.h).
#include "OrderCodec.h"
#include "TradeDecompressFuzz.h"

namespace {

struct AnsFrame {
    using Head = KR_struTradeAnsFrameHead;
    static int Decompress(char** result, int* n, const char* frame, int length) {
        return KRTrade_AnsData_Decompress(result, n, frame, length);
    }
    // Sums the head and up to three sets in 64 bits, since a product of two int fields may not fit
    // an int. The caller aborts if the sum exceeds the result's length.
    static int64_t Used(const Head& h) {
        int64_t used = h.headSize;
        for (int k = 0; k < 3 && k < h.setCount; ++k) used += static_cast<int64_t>(h.rowCount[k]) * h.rowSize[k];
        return used;
    }
    static int Compress(char** frame, int* length, const Head& head, const char* result) {
        const char* sets[3] = {nullptr, nullptr, nullptr};
        int64_t at = head.headSize;
        // The sets lie directly behind one another, so each starts where the rows before it end;
        // sets beyond setCount stay null.
        for (int k = 0; k < 3 && k < head.setCount; ++k) {
            sets[k] = result + at;
            at += static_cast<int64_t>(head.rowCount[k]) * head.rowSize[k];
        }
        // The export takes a non-const head, so it gets a copy.
        Head h = head;
        return KRTrade_AnsData_Compress(frame, length, 0, &h, sets[0], sets[1], sets[2]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tradefuzz::Run<AnsFrame>(data, size);
}
