// Reads arbitrary bytes as a journal file: the head checks, the recovery record, the read window and every
// counted entry, then the conversion of what reads back. Nothing may read or write out of bounds, and a
// journal that opens reads its entries in order until the first that fails, which stops the reading.
#include <cstdint>
#include <cstring>

#include "JournalTestKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jkit::MemoryStorage storage;
    jkit::TestCipher cipher;
    storage.files["j.log"] = std::make_shared<jkit::Bytes>(data, data + size);
    kr::journal::JournalCore r(storage, cipher);
    if (r.Open(0, "j.log", 0, 0, nullptr, nullptr, 0, 0, 0) != 0) return 0;
    const int count = std::min(r.GetRecordCount(), 4096);
    char* entry = nullptr;
    int read = 0;
    for (; read < count; ++read)
        if (r.GetNextRecord(entry) != 0) break;
    if (read < count && r.GetNextRecord(entry) != kr::journal::kDamaged) __builtin_trap();
    delete[] entry;
    if (count <= 256) r.ConvertToNoCompressFile();
    return 0;
}
