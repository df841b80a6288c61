// Fuzzes TradeJournal_Head_Decompress and TradeJournal_Data_Decompress with a stream of entries, read in
// order with the reader's memory of previous heads, records and count words. The entries read must code
// again, with a fresh writer's memory, to a stream that reads back to entries of the same heads and sizes,
// and a second pass must give those back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OrderCodec.h"

namespace {

using Buf = std::vector<char>;

constexpr size_t kMaxEntries = 64;

// The memory of a reader or writer: the previous entry's heads and, per function number, the last record
// and its field-count word. The heads and records point into entries the caller keeps unchanged meanwhile.
// An input has at most kMaxEntries entries, so as many function numbers; they are kept in place.
struct Memory {
    const char* prev[2] = {nullptr, nullptr};
    int words[2] = {0, 0};
    struct Last {
        int functionNo = 0;
        const char* record = nullptr;
        int size = 0;
        int word = 0;
    };
    Last last[kMaxEntries];
    size_t numbers = 0;
    void** Prev() { return const_cast<void**>(reinterpret_cast<const void* const*>(prev)); }
    Last& For(int functionNo) {
        for (size_t i = 0; i < numbers; ++i)
            if (last[i].functionNo == functionNo) return last[i];
        last[numbers].functionNo = functionNo;
        return last[numbers++];
    }
};

constexpr int kCapacity = 1 << 17;

// Reads entries until the input ends or an entry fails. Each entry's buffer is sized from its heads: the
// heads are read into room for the largest heads an entry may have, then the entry takes exactly the heads
// and the record size its request head gives, and the record is decoded into that room.
std::vector<Buf> ReadAll(const char* p, const char* end) {
    std::vector<Buf> entries;
    entries.reserve(kMaxEntries);
    Memory m;
    char headRoom[KR_JOURNAL_MAX_HEADS];
    while (p < end && entries.size() < kMaxEntries) {
        char* out = headRoom;
        int produced = 0;
        if (TradeJournal_Head_Decompress(&out, &produced, &p, m.Prev(), m.words, static_cast<int>(end - p),
                                         KR_JOURNAL_MAX_HEADS) != 0)
            break;
        const int heads = produced;
        CTradeJournalInfo journal;
        std::memcpy(&journal, headRoom, sizeof journal);
        KR_struTradeFrameHead head;
        std::memcpy(&head, headRoom + journal.nHeadSize, sizeof head);
        if (head.nRecSize < 0 || head.nRecSize > kCapacity - heads) break;
        Memory::Last& last = m.For(head.nFunNo);
        // The previous record must hold the bytes the decoder compares with.
        if (last.record != nullptr && last.size < head.nRecSize) break;
        Buf entry(static_cast<size_t>(heads + head.nRecSize));
        std::memcpy(entry.data(), headRoom, static_cast<size_t>(heads));
        out = entry.data() + heads;
        int word = last.word;
        if (TradeJournal_Data_Decompress(&out, &produced, &head, &p, last.record, &word, static_cast<int>(end - p),
                                         head.nRecSize) != 0)
            break;
        entry.resize(static_cast<size_t>(heads + produced));
        entries.push_back(std::move(entry));
        const Buf& kept = entries.back();
        m.prev[0] = kept.data();
        m.prev[1] = kept.data() + journal.nHeadSize;
        last.record = kept.data() + heads;
        last.size = produced;
        last.word = word;
    }
    return entries;
}

// Writes the entries again with a fresh writer's memory, as far as they have the plain head sizes (the
// writer's heads are records); *written receives how many entries were written.
Buf WriteAll(const std::vector<Buf>& entries, size_t* written) {
    Memory w;
    Buf stream, out;
    *written = 0;
    for (const Buf& e : entries) {
        CTradeJournalInfo journal;
        KR_struTradeFrameHead head;
        std::memcpy(&journal, e.data(), sizeof journal);
        if (journal.nHeadSize != static_cast<int>(sizeof journal)) break;
        std::memcpy(&head, e.data() + sizeof journal, sizeof head);
        if (head.nHeadSize != static_cast<int>(sizeof head)) break;
        const char* record = e.data() + sizeof journal + sizeof head;
        const int recordSize = head.nRecSize;
        Memory::Last& last = w.For(head.nFunNo);
        if (last.record != nullptr && last.size < recordSize) break;
        out.assign(KR_JOURNAL_MAX_HEADS + static_cast<size_t>(recordSize) + KR_JOURNAL_MAX_ROW_EXTRA, 0);
        int n1 = 0, n2 = 0;
        if (TradeJournal_Head_Compress(out.data(), &n1, &journal, &head, w.Prev(), w.words) != 0) abort();
        if (TradeJournal_Data_Compress(out.data() + n1, &n2, head.nFunNo, record, last.record, &last.word) != 0)
            abort();
        stream.insert(stream.end(), out.begin(), out.begin() + n1 + n2);
        w.prev[0] = e.data();
        w.prev[1] = e.data() + sizeof journal;
        last.record = record;
        last.size = recordSize;
        ++*written;
    }
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // libFuzzer hands over a copy of exactly the input's size, so a read past the input is caught as it is.
    const char* in = reinterpret_cast<const char*>(data);
    const std::vector<Buf> entries = ReadAll(in, in + size);
    if (entries.empty()) return 0;

    // Written again and read back, the entries keep their heads and sizes; the records may change where the
    // wire cannot carry a decoded value (a double beyond its field's decimals, a first-row amount at or
    // below its layout's threshold). One more pass must give them back byte for byte.
    size_t written = 0;
    const Buf stream1 = WriteAll(entries, &written);
    const std::vector<Buf> first = ReadAll(stream1.data(), stream1.data() + stream1.size());
    if (first.size() != written) abort();
    const size_t heads = sizeof(CTradeJournalInfo) + sizeof(KR_struTradeFrameHead);
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].size() != entries[i].size() || std::memcmp(first[i].data(), entries[i].data(), heads) != 0)
            abort();
    size_t written2 = 0;
    const Buf stream2 = WriteAll(first, &written2);
    const std::vector<Buf> second = ReadAll(stream2.data(), stream2.data() + stream2.size());
    if (second != first) abort();
    return 0;
}
