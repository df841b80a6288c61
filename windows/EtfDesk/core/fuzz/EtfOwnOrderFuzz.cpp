#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KrEtfTradeRules.h"

// The own-order file's reader over any bytes: bounded numbers, and what it read writes and reads back
// the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = 1765760000;
    std::vector<std::string> numbers;
    const int result = etfdesk::ReadOwnOrderText(text, now, numbers);
    if (result < -1 || result > 1) std::abort();
    if (result != 0 && !numbers.empty()) std::abort();
    if (numbers.size() > etfdesk::kOwnOrderMaxCount) std::abort();
    for (const std::string& n : numbers)
        if (n.empty() || n.size() > etfdesk::kOrderNoMax) std::abort();
    if (result == 0) {
        std::vector<std::string> again;
        if (etfdesk::ReadOwnOrderText(etfdesk::WriteOwnOrderText(now, numbers), now, again) != 0 || again != numbers)
            std::abort();
    }
    return 0;
}
