// Registry array values as stored bytes: whatever decodes must encode back to the same bytes.
#include "LmgRegCodec.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int32_t> ints;
    if (lmg::DecodeIntArray(data, size, ints)) {
        std::vector<uint8_t> again = lmg::EncodeIntArray(ints);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) abort();
    }
    std::vector<std::string> texts;
    if (lmg::DecodeStringArray(data, size, texts)) {
        std::vector<uint8_t> again;
        if (!lmg::EncodeStringArray(texts, again)) abort();
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) abort();
    }
    return 0;
}
