// Fuzzes TradeJournal_Head_Decompress and TradeJournal_Data_Decompress with a stream of entries, read in
// order with the reader's memory of previous heads, records and count words. The entries read must code
// again, with a fresh writer's memory, to a stream that reads back to entries of the same heads and sizes,
// and a second pass must give those back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "OrderCodec.h"

namespace {

using Buf = std::vector<char>;

struct Memory {
    Buf prevJournal, prevRequest;
    int words[2] = {0, 0};
    std::map<int, std::pair<Buf, int>> last;
    void* prev[2] = {nullptr, nullptr};
    void** Prev() {
        prev[0] = prevJournal.empty() ? nullptr : prevJournal.data();
        prev[1] = prevRequest.empty() ? nullptr : prevRequest.data();
        return prev;
    }
};

constexpr int kCapacity = 1 << 17;

// Reads entries until the input ends or an entry fails. Each entry's buffer is sized from its heads: the
// heads are read into room for the largest heads an entry may have, the record into room for the record
// size its request head gives.
std::vector<Buf> ReadAll(const Buf& in) {
    std::vector<Buf> entries;
    Memory m;
    const char* p = in.data();
    const char* end = in.data() + in.size();
    while (p < end && entries.size() < 64) {
        Buf entry(KR_JOURNAL_MAX_HEADS);
        char* out = entry.data();
        int produced = 0;
        if (TradeJournal_Head_Decompress(&out, &produced, &p, m.Prev(), m.words, static_cast<int>(end - p),
                                         KR_JOURNAL_MAX_HEADS) != 0)
            break;
        const int heads = produced;
        KR_struTradeFrameHead head;
        std::memcpy(&head, entry.data() + heads - static_cast<int>(sizeof head), sizeof head);
        if (head.nRecSize < 0 || head.nRecSize > kCapacity - heads) break;
        entry.resize(static_cast<size_t>(heads + head.nRecSize));
        out = entry.data() + heads;
        auto& last = m.last[head.nFunNo];
        // The previous record must hold the bytes the decoder compares with.
        if (!last.first.empty() && static_cast<int>(last.first.size()) < head.nRecSize) break;
        if (TradeJournal_Data_Decompress(&out, &produced, &head, &p, last.first.empty() ? nullptr : last.first.data(),
                                         &last.second, static_cast<int>(end - p), head.nRecSize) != 0)
            break;
        m.prevJournal.assign(entry.data(), entry.data() + sizeof(CTradeJournalInfo));
        m.prevRequest.assign(entry.data() + heads - sizeof head, entry.data() + heads);
        last.first.assign(out, out + produced);
        entry.resize(static_cast<size_t>(heads + produced));
        entries.push_back(entry);
    }
    return entries;
}

// Writes the entries again with a fresh writer's memory, as far as they have the plain head sizes (the
// writer's heads are records); *written receives the entries written.
Buf WriteAll(const std::vector<Buf>& entries, std::vector<Buf>* written) {
    Memory w;
    Buf stream;
    written->clear();
    for (const Buf& e : entries) {
        CTradeJournalInfo journal;
        KR_struTradeFrameHead head;
        std::memcpy(&journal, e.data(), sizeof journal);
        if (journal.nHeadSize != static_cast<int>(sizeof journal)) break;
        std::memcpy(&head, e.data() + sizeof journal, sizeof head);
        if (head.nHeadSize != static_cast<int>(sizeof head)) break;
        const char* record = e.data() + sizeof journal + sizeof head;
        const int recordSize = head.nRecSize;
        auto& last = w.last[head.nFunNo];
        if (!last.first.empty() && static_cast<int>(last.first.size()) < recordSize) break;
        Buf out(KR_JOURNAL_MAX_HEADS + recordSize + KR_JOURNAL_MAX_ROW_EXTRA, 0);
        int n1 = 0, n2 = 0;
        if (TradeJournal_Head_Compress(out.data(), &n1, &journal, &head, w.Prev(), w.words) != 0) abort();
        if (TradeJournal_Data_Compress(out.data() + n1, &n2, head.nFunNo, record,
                                       last.first.empty() ? nullptr : last.first.data(), &last.second) != 0)
            abort();
        stream.insert(stream.end(), out.begin(), out.begin() + n1 + n2);
        w.prevJournal.assign(e.data(), e.data() + sizeof journal);
        w.prevRequest.assign(e.data() + sizeof journal, e.data() + sizeof journal + sizeof head);
        last.first.assign(record, record + recordSize);
        written->push_back(e);
    }
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const Buf in(data, data + size);
    const std::vector<Buf> entries = ReadAll(in);
    if (entries.empty()) return 0;

    // Written again and read back, the entries keep their heads and sizes; the records may change where the
    // wire cannot carry a decoded value (a double beyond its field's decimals, a first-row amount at or
    // below its layout's threshold). One more pass must give them back byte for byte.
    std::vector<Buf> written;
    const std::vector<Buf> first = ReadAll(WriteAll(entries, &written));
    if (first.size() != written.size()) abort();
    const size_t heads = sizeof(CTradeJournalInfo) + sizeof(KR_struTradeFrameHead);
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].size() != written[i].size() || std::memcmp(first[i].data(), written[i].data(), heads) != 0)
            abort();
    std::vector<Buf> written2;
    const std::vector<Buf> second = ReadAll(WriteAll(first, &written2));
    if (second != first) abort();
    return 0;
}
