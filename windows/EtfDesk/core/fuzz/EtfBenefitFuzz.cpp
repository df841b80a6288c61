/*
 * Parses arbitrary bytes as fee text and aborts on an out-of-range count, a non-finite value or an
 * empty rewrite.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KrEtfPricing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Zeroed because values the reader cannot read keep what they held, and all 24 are checked
    // below.
    float values[2][etfdesk::kFeeCount] = {};
    const int read = etfdesk::ReadBenefitText(std::string(reinterpret_cast<const char*>(data), size), values);
    if (read < 0 || read > 2 * etfdesk::kFeeCount) std::abort();
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < etfdesk::kFeeCount; ++i)
            if (!std::isfinite(values[m][i])) std::abort();
    // The writer takes whatever the reader produced.
    if (etfdesk::WriteBenefitText(values).empty()) std::abort();
    return 0;
}
