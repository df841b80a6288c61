// The journal entry codec: heads and records coded against the entry before, field counts once per file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "CodecTestKit.h"
#include "TradeRecOptionOrderCoders.h"

using kit::Bytes;

namespace {

CTradeJournalInfo JournalHead(int t) {
    CTradeJournalInfo j;
    std::memset(&j, 0, sizeof j);
    j.nHeadSize = sizeof j;
    j.nTime1 = t;
    j.nTime2 = t + 1;
    j.nTime3 = t + 1;
    j.nTime4 = t + 3;
    j.nTime5 = t + 3;
    j.nNumber1 = 7;
    std::strcpy(j.szText, "下单");
    j.nSetCount = 1;
    return j;
}

// One journal file's worth of writer or reader memory.
struct Memory {
    Bytes prevJournal, prevRequest;
    int words[2] = {0, 0};
    std::map<int, std::pair<Bytes, int>> last;  // function number -> last record, its count word
    void* prev[2] = {nullptr, nullptr};
    void** Prev() {
        prev[0] = prevJournal.empty() ? nullptr : prevJournal.data();
        prev[1] = prevRequest.empty() ? nullptr : prevRequest.data();
        return prev;
    }
};

struct Entry {
    CTradeJournalInfo journal;
    KR_struTradeFrameHead head;
    Bytes record;
};

Bytes Write(Memory& m, Entry& e) {
    Bytes out(KR_JOURNAL_MAX_HEADS + e.record.size() + KR_JOURNAL_MAX_ROW_EXTRA, 0xEE);
    int n1 = -1, n2 = -1;
    EXPECT_EQ(0, TradeJournal_Head_Compress(reinterpret_cast<char*>(out.data()), &n1, &e.journal, &e.head, m.Prev(),
                                            m.words));
    auto& last = m.last[e.head.nFunNo];
    EXPECT_EQ(0, TradeJournal_Data_Compress(reinterpret_cast<char*>(out.data()) + n1, &n2, e.head.nFunNo,
                                            reinterpret_cast<const char*>(e.record.data()),
                                            last.first.empty() ? nullptr
                                                               : reinterpret_cast<const char*>(last.first.data()),
                                            &last.second));
    out.resize(static_cast<size_t>(n1 + n2));
    m.prevJournal.assign(reinterpret_cast<unsigned char*>(&e.journal),
                         reinterpret_cast<unsigned char*>(&e.journal) + sizeof e.journal);
    m.prevRequest.assign(reinterpret_cast<unsigned char*>(&e.head),
                         reinterpret_cast<unsigned char*>(&e.head) + sizeof e.head);
    last.first = e.record;
    return out;
}

// Reads one entry at *in; returns the decoded journal head, request head and record bytes.
int Read(Memory& m, const Bytes& file, size_t* at, Bytes* entry) {
    entry->assign(4096 + 65536, 0);
    char* out = reinterpret_cast<char*>(entry->data());
    const char* in = reinterpret_cast<const char*>(file.data()) + *at;
    int produced = 0;
    const int cap = static_cast<int>(entry->size());
    int r = TradeJournal_Head_Decompress(&out, &produced, &in, m.Prev(), m.words,
                                         static_cast<int>(file.size() - *at), cap);
    if (r != 0) return r;
    const int heads = produced;
    KR_struTradeFrameHead head;
    std::memcpy(&head, entry->data() + heads - 72, sizeof head);
    auto& last = m.last[head.nFunNo];
    const char* before = reinterpret_cast<const char*>(file.data());
    r = TradeJournal_Data_Decompress(&out, &produced, &head, &in,
                                     last.first.empty() ? nullptr : reinterpret_cast<const char*>(last.first.data()),
                                     &last.second, static_cast<int>(file.size() - (in - before)), cap - heads);
    if (r != 0) return r;
    m.prevJournal.assign(entry->data(), entry->data() + sizeof(CTradeJournalInfo));
    m.prevRequest.assign(entry->data() + heads - 72, entry->data() + heads);
    last.first.assign(entry->data() + heads, entry->data() + heads + produced);
    entry->resize(static_cast<size_t>(heads + produced));
    *at = static_cast<size_t>(in - before);
    return 0;
}

Entry MakeEntry(int fn, int size, uint64_t seed, int t) {
    Entry e;
    e.journal = JournalHead(t);
    e.head = kit::ReqHead(fn, 1, size);
    e.record = kit::NoiseRecords(1, size, seed);
    return e;
}

}  // namespace

TEST(TradeJournal, FieldCountWordsOncePerFile) {
    Memory w;
    Entry a = MakeEntry(140200, 338, 1, 93000);
    const Bytes first = Write(w, a);
    EXPECT_EQ(17, kr::row::GetWord(first.data()));
    EXPECT_EQ(17, w.words[0]);
    EXPECT_EQ(11, w.words[1]);
    EXPECT_EQ(w.last[140200].second, kr::records::LayoutTradeReq140200::kFieldCount);
    Entry b = MakeEntry(140200, 338, 2, 93001);
    const Bytes second = Write(w, b);
    Entry c = MakeEntry(140201, 402, 3, 93002);
    // Times 2 to 5 always travel as differences from the time before them; equal times send nothing.
    c.journal.nTime2 = c.journal.nTime3 = c.journal.nTime4 = c.journal.nTime5 = c.journal.nTime1;
    const Bytes third = Write(w, c);

    // Second entry: journal row, request row, record row, no words. The journal head row leads.
    EXPECT_NE(17, kr::row::GetWord(second.data()));
    // An entry whose heads equal the previous ones: bare bitmaps of 3 and 2 bytes.
    Entry d = c;
    d.record = kit::NoiseRecords(1, 402, 9);
    const Bytes fourth = Write(w, d);
    EXPECT_EQ((Bytes{0x03, 0x00, 0x00, 0x80, 0x02, 0x00, 0x80}), Bytes(fourth.begin(), fourth.begin() + 7));

    Memory r;
    Bytes file = first;
    for (const Bytes* p : {&second, &third, &fourth}) file.insert(file.end(), p->begin(), p->end());
    size_t at = 0;
    for (const Entry* e : {&a, &b, &c, &d}) {
        Bytes entry;
        ASSERT_EQ(0, Read(r, file, &at, &entry));
        ASSERT_EQ(160u + 72u + e->record.size(), entry.size());
        EXPECT_EQ(0, std::memcmp(&e->journal, entry.data(), 160));
        EXPECT_EQ(0, std::memcmp(&e->head, entry.data() + 160, 72));
    }
    EXPECT_EQ(file.size(), at);
    // The first entry of 140201 carried its record word.
    EXPECT_EQ(r.last[140201].second, w.last[140201].second);
}

TEST(TradeJournal, ChainedTimesAndStationAddress) {
    Memory w;
    Entry e = MakeEntry(999998, 4, 1, 93000);
    e.journal.nTime2 = e.journal.nTime3 = e.journal.nTime4 = e.journal.nTime5 = e.journal.nTime1;
    e.journal.nNumber1 = 0;
    e.journal.szText[0] = 0;
    e.journal.nHeadSize = 196;
    e.head = kit::ReqHead(999998, 1, 4);
    e.head.nHeadSize = 196;
    e.head.nDate = 20130101;
    e.head.nTime = 93000000;
    e.head.szMac[0] = 0;
    e.head.nFunNo = 100000;
    const Bytes out = Write(w, e);
    // Journal head: every field at its default (times 2-5 equal time 1): a bare 3-byte bitmap.
    EXPECT_EQ((Bytes{0x11, 0, 0, 0, 0x03, 0x00, 0x00, 0x80}), Bytes(out.begin(), out.begin() + 8));
    // Request head: only the station address (field 4) and the record size travel in a first entry.
    EXPECT_EQ((Bytes{0x0B, 0, 0, 0}), Bytes(out.begin() + 8, out.begin() + 12));
    EXPECT_EQ(0x04, out[13] & 0x04) << "field 4 sent although all zero";
}

TEST(TradeJournal, EveryRequestNumberRoundTrips) {
    const int* numbers = nullptr;
    const int n = kr::trade::KnownFunctionNumbers(&numbers);
    Memory w;
    Bytes file;
    std::vector<Entry> entries;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i) {
            const int fn = numbers[i];
            const kr::trade::JournalCoder* j = kr::trade::FindJournalCoder(fn);
            const int size = j != nullptr ? kit::SetSize(j->coder) : 40;
            if (j != nullptr) {
                // The record row fits the room the header promises.
                EXPECT_LE(4 + PACKCORE_MAX_UINT32 + j->coder.maxRow - size, KR_JOURNAL_MAX_ROW_EXTRA) << fn;
            }
            entries.push_back(MakeEntry(fn, size, static_cast<uint64_t>(fn + round), 93000 + i));
            const Bytes out = Write(w, entries.back());
            file.insert(file.end(), out.begin(), out.end());
        }
    }
    // The fuzzer's seeds: the same two rounds, four numbers to a file, so that every number is seeded with a
    // first entry and one coded against it (the fuzzer reads at most 64 entries of an input: of one file of
    // every number, it read the first 64 numbers' first entries only) and each input stays small.
    const char* dir = std::getenv("KR_ORDERCODEC_SEEDS");
    for (int first = 0; dir != nullptr && first < n; first += 4) {
        Memory ws;
        Bytes seed;
        for (int round = 0; round < 2; ++round) {
            for (int i = first; i < n && i < first + 4; ++i) {
                Entry e = entries[static_cast<size_t>(round * n + i)];
                const Bytes out = Write(ws, e);
                seed.insert(seed.end(), out.begin(), out.end());
            }
        }
        std::ofstream(std::string(dir) + "/JournalDecompressFuzzer/numbers-" + std::to_string(numbers[first]),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }

    // Decode the file; then re-encode what came out and decode again: the same entries.
    Memory r;
    size_t at = 0;
    std::vector<Bytes> decoded;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.head.nFunNo);
        Bytes entry;
        ASSERT_EQ(0, Read(r, file, &at, &entry));
        EXPECT_EQ(0, std::memcmp(&e.head, entry.data() + 160, 72));
        decoded.push_back(entry);
    }
    Memory w2, r2;
    Bytes file2;
    for (const Bytes& d : decoded) {
        Entry e;
        std::memcpy(&e.journal, d.data(), 160);
        std::memcpy(&e.head, d.data() + 160, 72);
        e.record.assign(d.begin() + 232, d.end());
        const Bytes out = Write(w2, e);
        file2.insert(file2.end(), out.begin(), out.end());
    }
    at = 0;
    for (const Bytes& d : decoded) {
        Bytes entry;
        ASSERT_EQ(0, Read(r2, file2, &at, &entry));
        EXPECT_EQ(d, entry);
    }
    // A record without a coder (110404) leaves the caller's buffer as it was: zero here.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].head.nFunNo == 110404) {
            EXPECT_EQ(Bytes(40, 0), Bytes(decoded[i].begin() + 232, decoded[i].end()));
        } else if (entries[i].head.nFunNo == 140510) {
            EXPECT_NE(Bytes(decoded[i].size() - 232, 0), Bytes(decoded[i].begin() + 232, decoded[i].end()));
        }
    }
}

TEST(TradeJournal, MalformedEntriesAreRefused) {
    Memory w;
    Entry e = MakeEntry(140303, 353, 4, 93000);
    const Bytes file = Write(w, e);
    // Every truncation fails, and so does an output too small for the heads or the record.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        Memory r;
        const Bytes part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
        size_t at = 0;
        Bytes entry;
        EXPECT_LT(Read(r, part, &at, &entry), 0) << cut;
    }
    Memory r;
    Bytes out(200, 0);
    char* o = reinterpret_cast<char*>(out.data());
    const char* in = reinterpret_cast<const char*>(file.data());
    int produced = 0;
    EXPECT_EQ(KR_JOURNAL_E_MALFORMED, TradeJournal_Head_Decompress(&o, &produced, &in, r.Prev(), r.words,
                                                                  static_cast<int>(file.size()), 200));
    Memory r2;
    out.assign(232 + 100, 0);
    o = reinterpret_cast<char*>(out.data());
    ASSERT_EQ(0, TradeJournal_Head_Decompress(&o, &produced, &in, r2.Prev(), r2.words, static_cast<int>(file.size()),
                                              static_cast<int>(out.size())));
    KR_struTradeFrameHead head;
    std::memcpy(&head, out.data() + 160, 72);
    int word = 0;
    EXPECT_EQ(KR_JOURNAL_E_MALFORMED,
              TradeJournal_Data_Decompress(&o, &produced, &head, &in, nullptr, &word,
                                           static_cast<int>(file.size()) - static_cast<int>(in - reinterpret_cast<const char*>(file.data())), 100));
    // A record size below what the decoder writes is refused.
    head.nRecSize = 20;
    word = 0;
    Bytes big(400, 0);
    o = reinterpret_cast<char*>(big.data());
    EXPECT_EQ(KR_JOURNAL_E_MALFORMED,
              TradeJournal_Data_Decompress(&o, &produced, &head, &in, nullptr, &word,
                                           static_cast<int>(file.size()) - static_cast<int>(in - reinterpret_cast<const char*>(file.data())), 400));
}
