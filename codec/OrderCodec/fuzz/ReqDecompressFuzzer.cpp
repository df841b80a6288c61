// Fuzzes KRTrade_ReqData_Decompress with whole frames (oracle in TradeDecompressFuzz.h).
#include "OrderCodec.h"
#include "TradeDecompressFuzz.h"

namespace {

struct ReqFrame {
    using Head = KR_struTradeFrameHead;
    static int Decompress(char** result, int* n, const char* frame, int length) {
        return KRTrade_ReqData_Decompress(result, n, frame, length);
    }
    // Widened before multiplying, as count times size may not fit an int: 70,000 records of 40,000
    // bytes are 2,800,000,000.
    static int64_t Used(const Head& h) {
        return static_cast<int64_t>(h.nHeadSize) + static_cast<int64_t>(h.nRecCount) * h.nRecSize;
    }
    // A request has a single run of records, starting at the head size the decoded head itself
    // gives; the export works on a copy of that head.
    static int Compress(char** frame, int* length, const Head& head, const char* result) {
        Head h = head;
        return KRTrade_ReqData_Compress(frame, length, 0, &h, result + h.nHeadSize);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tradefuzz::Run<ReqFrame>(data, size);
}
