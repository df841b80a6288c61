#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KrPeerBasketFile.h"

// The basket file's reader over any bytes: a refusal leaves the list alone; a list read is within its
// bounds, and what the writer makes of it reads back and writes the same text again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    krpeer::KrPeerBasketList list;
    std::string why;
    const int line = krpeer::KrReadPeerBasketText(text, &list, &why);
    if (line < 0) std::abort();
    if (line > 0) {
        if (!list.etfs.empty() || why.empty()) std::abort();
        return 0;
    }
    if (list.etfs.empty() || list.etfs.size() > krpeer::kBasketMaxEtfs) std::abort();
    for (const krpeer::KrPeerBasketEtf& e : list.etfs) {
        if (e.rows.size() > krpeer::kBasketMaxRows || e.record.nBasketCount != int32_t(e.rows.size())) std::abort();
        if (e.record.nCreationUnit <= 0 || strnlen(e.record.szETFCode, sizeof e.record.szETFCode) != 6) std::abort();
        for (const krpeer::KrPeerBasketStock& s : e.rows)
            if (s.row.nQuantity < 0 || s.row.cSubstituteFlag < '0' || s.row.cSubstituteFlag > '5') std::abort();
    }
    const std::string written = krpeer::KrWritePeerBasketText(list);
    krpeer::KrPeerBasketList again;
    if (krpeer::KrReadPeerBasketText(written, &again, nullptr) != 0) std::abort();
    if (again.etfs.size() != list.etfs.size()) std::abort();
    if (krpeer::KrWritePeerBasketText(again) != written) std::abort();
    return 0;
}
