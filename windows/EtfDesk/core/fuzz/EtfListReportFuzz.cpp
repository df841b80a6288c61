// The creation/redemption list report over any record and constituent rows as the market data layer
// hands them over: texts that fill their fields without a terminator, any doubles, any counts. The
// report never reads past what it was given, always ends with its separator and holds one line per
// row it may show.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KrEtfSettingRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(KRMD_struETFInfo)) return 0;
    KRMD_struETFInfo info;
    std::memcpy(&info, data, sizeof info);
    const size_t held = (size - sizeof info) / sizeof(KRMD_struETFBasket);
    // Exactly the rows given, on the heap, so a read past them is caught.
    std::vector<KRMD_struETFBasket> rows(held);
    if (held) std::memcpy(rows.data(), data + sizeof info, held * sizeof(KRMD_struETFBasket));
    const std::string text = etfdesk::EtfListReport(info, held ? rows.data() : nullptr, held);
    const std::string line(161, '-');
    if (text.size() < line.size() || text.compare(text.size() - line.size(), line.size(), line) != 0) std::abort();
    // Row lines: the lines after the column heads, less the closing separator (countable when no text
    // of the record or the rows holds a line break of its own).
    auto breaks = [](const char* p, size_t n) { return std::memchr(p, '\n', n) || std::memchr(p, '\r', n); };
    bool plain = !breaks(info.szETFCode, sizeof info.szETFCode);
    for (const KRMD_struETFBasket& r : rows)
        plain = plain && !breaks(r.szStockCode, sizeof r.szStockCode) && !breaks(r.szStockName, sizeof r.szStockName);
    if (!plain) return 0;
    const size_t heads = text.find("\r\n", text.rfind(line + "\r\n", text.size() - line.size() - 1) + line.size() + 2);
    if (heads == std::string::npos) std::abort();
    size_t lines = 0;
    for (size_t at = heads + 2; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    const size_t shown = info.nBasketCount > 0 ? std::min(size_t(info.nBasketCount), held) : 0;
    if (lines != shown) std::abort();
    return 0;
}
