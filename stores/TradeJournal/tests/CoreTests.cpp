// The journal core over memory files: the file's bytes, round trips, torn writes and damaged heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "JournalTestKit.h"

using jkit::Bytes;
using jkit::MemoryStorage;
using jkit::Request;
using jkit::RequestMaker;
using jkit::TestCipher;
using kr::journal::JournalCore;

namespace {

// Drives JournalCore over storage in memory, where the tests can compare, damage or cut off the
// journal's bytes. Requests from RequestMaker go through WriteRecord into a Journal's storage; a
// new core on that storage reads them back, and the result is compared with what jkit::Expected
// gives for the request. Writer and reader share only the storage and cipher, so what is read
// comes from the file's bytes and not from the writer's state. Seeded makers repeat their stream,
// which lets a test rebuild the same journal many times.
const char kPath[] = "D:\\journal\\a.log";
// The 24 characters fill the head's key field at offset 276 exactly. The array is not const
// because Open takes the key as a plain char pointer.
char kKey[] = "0123456789abcdefghijklmn";

// Cores work on these two members in place, so a Journal has to outlive each core made from it.
struct Journal {
    MemoryStorage storage;
    TestCipher cipher;
};

// Mode 2 starts the journal afresh, and the 1 after the path asks for compressed entries. The
// capacity goes into the head at 264, the text at 340, and 11 and 22 at 372 and 376.
int OpenWriter(JournalCore& j, bool encrypt, int capacity = 4096) {
    return j.Open(2, kPath, 1, encrypt ? 1 : 0, kKey, const_cast<char*>("text"), 11, 22, capacity);
}

// Copied with memcpy since the offset need not suit an int's alignment. There is no bounds check:
// at + 4 must lie within b.
int32_t I32(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Reads every counted entry of the journal at kPath; the result of the read after the last one in *after.
std::vector<Bytes> ReadAll(Journal& s, int* after = nullptr, int* torn = nullptr) {
    JournalCore r(s.storage, s.cipher);
    std::vector<Bytes> out;
    EXPECT_EQ(0, r.Open(0, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
    if (torn != nullptr) *torn = r.IsTorn();
    for (int i = 0; i < r.GetRecordCount(); ++i) {
        // A null pointer makes GetNextRecord supply the buffer, which then belongs to this loop
        // and is freed with delete[] on both ways out.
        char* p = nullptr;
        const int rc = r.GetNextRecord(p);
        EXPECT_EQ(0, rc) << "entry " << i;
        if (rc != 0) {
            delete[] p;
            break;
        }
        // An entry is a head of headSize bytes, a 72-byte frame head whose last four bytes give
        // the record's size, then the record. With a 160-byte head and a 338-byte record, the size
        // is read at 228 and the entry ends at 570.
        int32_t headSize, recSize;
        std::memcpy(&headSize, p, 4);
        std::memcpy(&recSize, p + headSize + 68, 4);
        out.emplace_back(p, p + headSize + 72 + recSize);
        delete[] p;
    }
    // One read more than the head counts, to see how the reader answers when no entry is left.
    if (after != nullptr) {
        char* p = nullptr;
        *after = r.GetNextRecord(p);
        delete[] p;
    }
    return out;
}

// With KR_TRADEJOURNAL_SEEDS set, journals of the tests are kept as seeds of the reader's fuzz target.
void SaveSeed(const std::string& name, const Bytes& file) {
    const char* dir = std::getenv("KR_TRADEJOURNAL_SEEDS");
    if (dir == nullptr) return;
    std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
    // A seed that can't be written is skipped silently, so a wrong folder doesn't fail a test.
    if (f == nullptr) return;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {
    Journal s;
    JournalCore w(s.storage, s.cipher);
    ASSERT_EQ(0, OpenWriter(w, false, 500));
    Bytes f = s.storage[kPath];
    ASSERT_EQ(1024u, f.size());
    // The head is built by hand from zeros, so the comparison also proves that bytes not set below
    // are zero in the file.
    Bytes expect(1024, 0);
    std::memcpy(expect.data(), kr::journal::kTitle, std::strlen(kr::journal::kTitle));
    // The mark stands one byte behind the title's ending zero. A title of 62 characters puts it at
    // 63, just before the numbers at 64, which is why the length is checked below.
    expect[std::strlen(kr::journal::kTitle) + 1] = 0x1A;
    // Six numbers from 64 on; the last three are the offsets of the data (1024), the info block
    // (256) and the counters (768).
    const int32_t fixed[] = {77234, 120921364, 856, 1024, 256, 768};
    std::memcpy(expect.data() + 64, fixed, sizeof fixed);
    // From 256 on: the compressed flag, the head allowance of 160, the capacity passed to Open,
    // and at 272 the encryption flag, 0 here.
    const int32_t info[] = {1, 160, 500, 1, 0};
    std::memcpy(expect.data() + 256, info, sizeof info);
    // The key is stored even though this journal is not encrypted.
    std::memcpy(expect.data() + 276, kKey, 24);
    std::memcpy(expect.data() + 340, "text", 4);
    const int32_t values[] = {11, 22};
    std::memcpy(expect.data() + 372, values, sizeof values);
    std::memcpy(expect.data() + 1016, "KRTRDLOG", 8);
    EXPECT_EQ(expect, f);
    EXPECT_LE(std::strlen(kr::journal::kTitle), 62u);

    RequestMaker m(1);
    Request q = m.Make(140200, 1);
    ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
    f = s.storage[kPath];
    // The write position counts from the start of the data, not of the file, so the file's length
    // is 1024 more.
    const int32_t write = I32(f, 768);
    EXPECT_EQ(static_cast<size_t>(1024 + write), f.size());
    EXPECT_GT(write, 0);
    // The entry has 160 + 72 + 338 = 570 bytes uncoded; staying below that shows that it was
    // compressed.
    EXPECT_LT(write, 160 + 72 + 338);
    // A plain journal has no encrypted blocks, so its aligned position stays 0 however much is
    // written.
    EXPECT_EQ(0, I32(f, 772));
    EXPECT_EQ(160 + 72 + 338, I32(f, 776));
    // The largest entry is counted without its head: 72 + 338 = 410.
    EXPECT_EQ(72 + 338, I32(f, 780));
    EXPECT_EQ(1, I32(f, 784));
    // A finished write leaves nothing in the head's unused bytes.
    EXPECT_EQ(Bytes(228, 0), Bytes(f.begin() + 788, f.begin() + 1016));
    // A write changes nothing in front of the counters at 768.
    EXPECT_EQ(Bytes(expect.begin(), expect.begin() + 768), Bytes(f.begin(), f.begin() + 768));
}

TEST(JournalCore, EncryptedEntryRewritesTheTailAsWholeBlocks) {
    // The same entries into a plain and an encrypted journal: the encrypted file holds the plain one's
    // bytes, whole blocks encrypted up to the aligned position and the tail behind it in the clear.
    Journal plain, enc;
    JournalCore wp(plain.storage, plain.cipher), we(enc.storage, enc.cipher);
    ASSERT_EQ(0, OpenWriter(wp, false));
    ASSERT_EQ(0, OpenWriter(we, true));
    RequestMaker m(2);
    bool sawExample = false;
    // A mixed stream. Where the tail is 3 bytes long, the next entry is, when one can be found, a variant of
    // the entry before that codes to 13 bytes (its length measured on a copy of the journal so far).
    std::vector<Request> written;
    // An entry's coded length depends on the entries before it, so the whole stream is replayed
    // into a throwaway plain journal and only the growth from the candidate is measured. Requests
    // are copied because WriteRecord takes pointers it could write through.
    auto lengthAfter = [&written](Request cand) {
        Journal t;
        JournalCore w(t.storage, t.cipher);
        OpenWriter(w, false);
        for (Request r : written) w.WriteRecord(&r.info, r.Data());
        const int32_t at = w.Head().nWritePos;
        w.WriteRecord(&cand.info, cand.Data());
        return w.Head().nWritePos - at;
    };
    for (int i = 0; i < 400 && !sawExample; ++i) {
        Request q = m.Next(i);
        // Waiting for 20 entries also guarantees that written.back() below has an entry to return.
        if (i >= 20 && we.Head().nWritePos - we.Head().nAlignedPos == 3) {
            // Each mask is a non-empty choice of the five fields below. Mask 5, for example, is 1
            // + 4 and adds d to nNumber1 and nNumber3 only.
            for (int mask = 1; mask < 32; ++mask) {
                for (int d : {1, 200, 70000}) {
                    Request v = written.back();
                    // A request's data begins with the frame head, so its time and date can be
                    // changed in place.
                    auto* h = reinterpret_cast<KR_struTradeFrameHead*>(v.Data());
                    int32_t* fields[] = {&v.info.nNumber1, &v.info.nNumber2, &v.info.nNumber3, &h->nTime, &h->nDate};
                    for (int f = 0; f < 5; ++f)
                        if (mask & (1 << f)) *fields[f] += d;
                    if (lengthAfter(v) == 13) {
                        q = v;
                        // The break leaves only the loop over d; setting the mask to 32 ends the
                        // outer loop as well.
                        mask = 32;
                        break;
                    }
                }
            }
        }
        // Each entry that goes into the two journals has to be listed here too, or lengthAfter
        // would measure against a different history.
        written.push_back(q);
        // A copy, since the writes below move the writer's head.
        const KR_struJournalFileHead before = we.Head();
        const int32_t plainBefore = wp.Head().nWritePos;
        ASSERT_EQ(0, wp.WriteRecord(&q.info, q.Data()));
        ASSERT_EQ(0, we.WriteRecord(&q.info, q.Data()));
        // Both journals code an entry alike, so the plain one's growth gives the length for both.
        const int entryLen = wp.Head().nWritePos - plainBefore;
        const KR_struJournalFileHead& after = we.Head();
        const int tail = before.nWritePos - before.nAlignedPos;
        ASSERT_EQ(wp.Head().nWritePos, after.nWritePos);
        // Clearing the low three bits rounds down to a block of 8: a write position of 29 gives
        // 24, with 5 bytes left in the clear.
        ASSERT_EQ(after.nWritePos & ~7, after.nAlignedPos);
        // The old tail is encrypted together with the new bytes. A tail of 3 and an entry of 12
        // make 15, so the position moves by 8 and 7 bytes stay plain.
        ASSERT_EQ(before.nAlignedPos + ((tail + entryLen) & ~7), after.nAlignedPos);
        if (tail == 3 && entryLen == 13) {
            // 3 tail bytes and 13 new ones: 16 encrypted bytes from the old aligned position.
            sawExample = true;
            EXPECT_EQ(before.nAlignedPos + 16, after.nAlignedPos);
            // The same 16 bytes from the plain file, encrypted on their own, must equal the
            // encrypted file's. That holds only if a block's result does not depend on the blocks
            // before it.
            Bytes block(plain.storage[kPath].begin() + 1024 + before.nAlignedPos,
                        plain.storage[kPath].begin() + 1024 + before.nAlignedPos + 16);
            enc.cipher.Encrypt(kKey, block.data(), 16);
            EXPECT_EQ(block, Bytes(enc.storage[kPath].begin() + 1024 + before.nAlignedPos,
                                   enc.storage[kPath].begin() + 1024 + before.nAlignedPos + 16));
        }
    }
    EXPECT_TRUE(sawExample) << "no entry of 13 bytes behind a 3-byte tail in the stream";
    const Bytes& pf = plain.storage[kPath];
    EXPECT_EQ(Bytes(pf.begin() + 1024, pf.end()), jkit::PlainData(enc.storage[kPath], enc.cipher));
    // Without this check, a journal that was never encrypted would pass the comparison above.
    EXPECT_NE(Bytes(pf.begin() + 1024, pf.end()),
              Bytes(enc.storage[kPath].begin() + 1024, enc.storage[kPath].end()));
}

TEST(JournalCore, RoundTripsAndConversion) {
    struct Case {
        bool encrypt;
        int entries;
    } cases[] = {{false, 1}, {true, 1}, {false, 7}, {true, 9}, {false, 10000}, {true, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "encrypt " << c.encrypt << ", " << c.entries << " entries");
        Journal s;
        std::vector<Bytes> expected;
        {
            // The inner scope ends the writer before the journal is read.
            JournalCore w(s.storage, s.cipher);
            ASSERT_EQ(0, OpenWriter(w, c.encrypt));
            RequestMaker m(static_cast<uint32_t>(c.entries));
            for (int i = 0; i < c.entries; ++i) {
                Request q = m.Next(i);
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
                expected.push_back(jkit::Expected(q));
            }
            EXPECT_EQ(c.entries, w.GetRecordCount());
        }
        // Both start at values the checks below reject, so a result that was never set shows up as
        // a failure.
        int after = 0, torn = 1;
        const std::vector<Bytes> got = ReadAll(s, &after, &torn);
        ASSERT_EQ(expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(expected[i], got[i]) << "entry " << i;
        EXPECT_EQ(kr::journal::kDamaged, after) << "no entry behind the last";
        // Only the small journals become seeds; those of 10,000 entries are left out.
        if (c.entries < 100) SaveSeed((c.encrypt ? "encrypted" : "plain") + std::to_string(c.entries), s.storage[kPath]);
        EXPECT_EQ(0, torn);

        // The uncompressed copy: fixed-size entries under a fresh key of its own.
        JournalCore r(s.storage, s.cipher);
        ASSERT_EQ(0, r.Open(0, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
        // The size every entry takes in the converted copy, 160 bytes of head allowance included.
        const int L = r.GetEntrySize();
        ASSERT_EQ(0, r.ConvertToNoCompressFile());
        const Bytes& copy = s.storage["D:\\journal\\a_ext.log"];
        if (c.entries < 100) SaveSeed("converted" + std::to_string(c.entries), copy);
        ASSERT_EQ(static_cast<size_t>(1024 + static_cast<int64_t>(L) * c.entries), copy.size());
        KR_struJournalFileHead h;
        std::memcpy(&h, copy.data(), sizeof h);
        EXPECT_EQ(0, h.nCompressKind);
        EXPECT_EQ(0, h.nCompressed);
        // The copy is encrypted even when its source was plain.
        EXPECT_EQ(1, h.nEncrypt);
        EXPECT_EQ(L - 160, h.nEntryCapacity);
        EXPECT_EQ(c.entries, h.nCount);
        EXPECT_EQ(0, std::strcmp("text", h.szText));
        // The copy must not carry the source's key, and none of its 24 key bytes may be 255.
        EXPECT_NE(0, std::memcmp(h.szKey, kKey, 24));
        for (int k = 0; k < 24; ++k) EXPECT_NE(255, static_cast<unsigned char>(h.szKey[k]));
        const Bytes data = jkit::PlainData(copy, s.cipher);
        for (int i = 0; i < c.entries; ++i) {
            // Entry i starts at i * L, and a shorter one is filled up with zeros. An entry of 570
            // bytes in slots of 576 would end in 6 zeros.
            Bytes e = expected[static_cast<size_t>(i)];
            e.resize(static_cast<size_t>(L), 0);
            ASSERT_EQ(e, Bytes(data.begin() + static_cast<int64_t>(i) * L, data.begin() + static_cast<int64_t>(i + 1) * L))
                << "converted entry " << i;
        }
    }
}

TEST(JournalCore, PasswordsNeverReachTheFile) {
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt);
        Journal s;
        RequestMaker m(3);
        std::vector<Bytes> expected;
        {
            JournalCore w(s.storage, s.cipher);
            ASSERT_EQ(0, OpenWriter(w, encrypt));
            int i = 0;
            for (int fn : {110100, 140200, 130100, 140402, 140402, 110100, 140201, 120100, 140100}) {
                Request q = m.Make(fn, i++);
                // WriteRecord gets a pointer into the request itself, so masking done in place
                // would show against this copy.
                const Bytes original = q.request;
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
                EXPECT_EQ(original, q.request) << "the caller's request is left as it was";
                expected.push_back(jkit::Expected(q));
            }
        }
        JournalCore r(s.storage, s.cipher);
        ASSERT_EQ(0, r.Open(0, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
        // The converted copy is written from the journal's entries, so it is searched for
        // passwords as well.
        ASSERT_EQ(0, r.ConvertToNoCompressFile());
        for (const char* file : {kPath, "D:\\journal\\a_ext.log"}) {
            const Bytes& f = s.storage[file];
            // Both forms are searched, since a password inside encrypted blocks would not be found
            // in the stored bytes.
            const Bytes clear = jkit::PlainData(f, s.cipher);
            for (const char* pw : {jkit::kLoginPassword, jkit::kBankPassword, jkit::kFundPassword}) {
                EXPECT_FALSE(jkit::Contains(f, pw)) << file << " " << pw;
                EXPECT_FALSE(jkit::Contains(clear, pw)) << file << " " << pw;
            }
        }
        const std::vector<Bytes> got = ReadAll(s);
        ASSERT_EQ(expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(expected[i], got[i]);
        // The login's password field reads back masked and zero-filled (the credit and option logins' entries
        // carry no record row, so nothing of theirs reads back).
        EXPECT_EQ(0, std::memcmp(got[0].data() + 232 + 52, "******\0\0", 8));
        for (size_t login : {7, 8}) EXPECT_FALSE(jkit::Contains(got[login], jkit::kLoginPassword)) << login;
        // Entry 3 is a 140402 request, whose record has two password fields, at 281 and 313. The
        // 232 in front is the 160-byte head plus the 72-byte frame head.
        EXPECT_EQ(0, std::memcmp(got[3].data() + 232 + 281, "******\0\0", 8));
        EXPECT_EQ(0, std::memcmp(got[3].data() + 232 + 313, "******\0\0", 8));
    }
}

// The record the journal keeps of every login, whichever account kind logs in (stock, credit, futures,
// option: the password at 52 in each), holds "******" where the password was, zero behind it.
TEST(JournalCore, EveryLoginKindsRecordIsMasked) {
    RequestMaker m(5);
    for (int fn : {110100, 120100, 130100, 140100}) {
        SCOPED_TRACE(fn);
        Request q = m.Make(fn, 0);
        // MaskPasswords takes the record alone, so the frame head in front of it is left out.
        Bytes rec(q.request.begin() + sizeof(KR_struTradeFrameHead), q.request.end());
        // The password has to be there first, or its absence after masking would prove nothing.
        ASSERT_TRUE(jkit::Contains(rec, jkit::kLoginPassword));
        EXPECT_EQ(1, kr::journal::MaskPasswords(fn, rec.data(), static_cast<int>(rec.size())));
        EXPECT_FALSE(jkit::Contains(rec, jkit::kLoginPassword));
        EXPECT_EQ(0, std::memcmp(rec.data() + 52, "******\0\0", 8));
    }
}

TEST(JournalCore, TornLastWriteLosesOnlyThatEntry) {
    // Journals whose last entry starts behind a tail of 0, 3 and 7 plain bytes (encrypted) or anywhere
    // (plain); the writer is stopped after k bytes of that entry's writes, for every k.
    struct Case {
        bool encrypt;
        int tail;  // -1: whatever the stream gives
    } cases[] = {{false, -1}, {true, 0}, {true, 3}, {true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "encrypt " << c.encrypt << " tail " << c.tail);
        // Find how many entries lead to the wanted tail.
        int lead = 0;
        {
            Journal s;
            JournalCore w(s.storage, s.cipher);
            ASSERT_EQ(0, OpenWriter(w, c.encrypt));
            RequestMaker m(5);
            // At least three entries come first, then as many as it takes to reach the wanted
            // tail. The limit of 500 ends a search that finds none, and the assertion below
            // reports it.
            for (lead = 0; lead < 500; ++lead) {
                const int t = w.Head().nWritePos - w.Head().nAlignedPos;
                if (lead >= 3 && (c.tail < 0 || t == c.tail)) break;
                Request q = m.Next(lead);
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
            }
            ASSERT_LT(lead, 500);
        }
        // The total is unknown until the first pass has written the entry without a limit. Each
        // later pass rebuilds the journal and stops the entry after k bytes, up to k == total,
        // where the write succeeds.
        int64_t total = -1;
        int sameTail = 0;  // trailing bytes of the counters block that the entry leaves as they were
        for (int64_t k = 0; total < 0 || k <= total; ++k) {
            SCOPED_TRACE(k);
            Journal s;
            std::vector<Bytes> expected;
            JournalCore w(s.storage, s.cipher);
            ASSERT_EQ(0, OpenWriter(w, c.encrypt));
            // The same seed as in the search above, so the same entries lead to the same tail.
            RequestMaker m(5);
            for (int i = 0; i < lead; ++i) {
                Request q = m.Next(i);
                ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
                expected.push_back(jkit::Expected(q));
            }
            Request last = m.Next(lead);
            const int64_t before = s.storage.written;
            const KR_struJournalFileHead headBefore = w.Head();
            // The limit is set only now, so that the journal's head and the leading entries are
            // written whole.
            if (total >= 0) s.storage.writeBudget = k;
            const int rc = w.WriteRecord(&last.info, last.Data());
            if (total < 0) {
                total = s.storage.written - before;  // first pass: how many bytes the entry writes
                // The counters are five ints, 20 bytes, and the entry count is the last. Going
                // from 3 to 4 changes only its lowest byte, so sameTail is 3: the file already
                // holds the new counters 17 bytes into the last write, which is k = total - 71.
                const char* a = reinterpret_cast<const char*>(&headBefore.nWritePos);
                const char* b = reinterpret_cast<const char*>(&w.Head().nWritePos);
                while (sameTail < 20 && a[19 - sameTail] == b[19 - sameTail]) ++sameTail;
                ASSERT_EQ(0, rc);
                continue;
            }
            const bool complete = k == total;
            // The reader has the entry once the file holds its counters: the last write stores them first,
            // then clears the 68-byte recovery record behind them.
            const bool counted = k >= total - 68 - sameTail;
            if (k == total / 2 || k == total - 10)
                SaveSeed("torn" + std::to_string(c.encrypt) + "-" + std::to_string(c.tail) + "-" + std::to_string(k),
                         s.storage[kPath]);
            // A write that is cut off at any byte is reported to the caller, even when the file
            // already holds the new counters.
            EXPECT_EQ(complete ? 0 : kr::journal::kDamaged, rc);
            if (complete) expected.push_back(jkit::Expected(last));
            EXPECT_EQ(static_cast<int>(expected.size()), w.GetRecordCount()) << "a failed write is not counted";

            int after = 0, torn = 0;
            std::vector<Bytes> readable = expected;
            // In this range the writer reports failure but a reader finds the entry, because its
            // data and counters are complete and only the recovery record is not yet cleared.
            if (counted && !complete) readable.push_back(jkit::Expected(last));
            const std::vector<Bytes> got = ReadAll(s, &after, &torn);
            ASSERT_EQ(readable.size(), got.size());
            for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(readable[i], got[i]) << "entry " << i;
            EXPECT_EQ(kr::journal::kDamaged, after);
            // The journal shows as torn until the recovery record is fully cleared, so also while
            // the last entry is already readable.
            EXPECT_EQ(k > 0 && !complete ? 1 : 0, torn);

            // The writer carries on from what it counted: the next entry lands where the torn one began.
            s.storage.writeBudget = -1;
            // The writer is not reopened. Its own counters did not move on failure, so this entry
            // overwrites the torn one, and the torn one must be gone from the list read below.
            Request next = m.Next(lead + 1);
            ASSERT_EQ(0, w.WriteRecord(&next.info, next.Data()));
            expected.push_back(jkit::Expected(next));
            const std::vector<Bytes> again = ReadAll(s);
            ASSERT_EQ(expected.size(), again.size());
            for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(expected[i], again[i]) << "entry " << i;
        }
        EXPECT_GT(total, 0);
    }
    // A journal started again over a torn one holds nothing of it.
    Journal s;
    {
        JournalCore w(s.storage, s.cipher);
        ASSERT_EQ(0, OpenWriter(w, true));
        RequestMaker m(6);
        for (int i = 0; i < 5; ++i) {
            Request q = m.Next(i);
            ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
        }
        // 100 bytes run out inside the entry: the counters and recovery record alone take 20 + 68
        // = 88.
        s.storage.writeBudget = 100;
        Request q = m.Next(5);
        EXPECT_EQ(kr::journal::kDamaged, w.WriteRecord(&q.info, q.Data()));
    }
    s.storage.writeBudget = -1;
    JournalCore w(s.storage, s.cipher);
    // Opening in mode 2 cuts the file back to its 1024-byte head, which drops the entries and the
    // recovery record together.
    ASSERT_EQ(0, OpenWriter(w, true));
    EXPECT_EQ(1024u, s.storage[kPath].size());
    int torn = 1;
    EXPECT_TRUE(ReadAll(s, nullptr, &torn).empty());
    EXPECT_EQ(0, torn);
}

TEST(JournalCore, DamagedHeadsAreRefusedAndEntriesNeverReadPastTheFile) {
    Journal base;
    {
        JournalCore w(base.storage, base.cipher);
        ASSERT_EQ(0, OpenWriter(w, true));
        RequestMaker m(8);
        for (int i = 0; i < 20; ++i) {
            Request q = m.Next(i);
            ASSERT_EQ(0, w.WriteRecord(&q.info, q.Data()));
        }
    }
    const Bytes good = base.storage[kPath];
    const int32_t write = I32(good, 768);
    // Each case overwrites one four-byte field of a good head, so a refusal can be put down to
    // that field.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        bool refused;  // else: open, and reading stops with -4 somewhere
    } cases[] = {
        {"title", 0, 0x41414141, true},
        {"format 1", 64, 77235, true},
        {"format 2", 68, 1, true},
        {"format 3", 72, 857, true},
        {"data offset", 76, 1000, true},
        {"info offset", 80, 0, true},
        {"counters offset", 84, 1024, true},
        {"compressed flag", 256, 0, true},
        {"head allowance", 260, 1 << 20, true},
        {"encryption flag", 272, 2, true},
        {"write position beyond the file", 768, write + 1, true},
        {"negative write position", 768, -8, true},
        {"aligned beyond the write position", 772, write + 8, true},
        {"aligned off a block", 772, (write & ~7) - 3, true},
        {"largest beyond the bound", 780, 64 * 1024 + 1, true},
        {"negative largest", 780, -1, true},
        {"count beyond the data", 784, write + 1, true},
        {"negative count", 784, -1, true},
        {"more entries counted than written", 784, 25, false},
        {"largest too small for the entries", 780, 100, false},
        {"write position short of the entries", 768, write - 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal s;
        // Every case gets its own copy of the good file, so no damage carries over to the next.
        s.storage.files[kPath] = std::make_shared<Bytes>(good);
        std::memcpy(s.storage[kPath].data() + c.at, &c.value, 4);
        if (c.at == 768) {  // keep the tail consistent so only the position is wrong
            // Rounds down to a whole block between 0 and the real write position: -8 gives 0, and
            // 991 gives 984.
            const int32_t aligned = std::max(0, std::min(c.value, write) & ~7);
            std::memcpy(s.storage[kPath].data() + 772, &aligned, 4);
        }
        JournalCore r(s.storage, s.cipher);
        const int rc = r.Open(0, kPath, 0, 0, nullptr, nullptr, 0, 0, 0);
        if (c.refused) {
            EXPECT_EQ(kr::journal::kDamaged, rc);
            EXPECT_EQ(0, r.GetFileSize()) << "a refused journal leaves the object closed";
            continue;
        }
        ASSERT_EQ(0, rc);
        int ok = 0, result = 0;
        for (int i = 0; i < r.GetRecordCount(); ++i) {
            char* p = nullptr;
            result = r.GetNextRecord(p);
            delete[] p;
            // Stops at the first failure and keeps its result, which the check below needs.
            if (result != 0) break;
            ++ok;
        }
        EXPECT_EQ(kr::journal::kDamaged, result);
        // Only 20 entries were written, so a head that counts 25 must not yield a 21st.
        EXPECT_LE(ok, 20);
        char* p = nullptr;
        EXPECT_EQ(kr::journal::kDamaged, r.GetNextRecord(p)) << "reading stays stopped";
        delete[] p;
    }
    // A file cut short of its head, and no file at all.
    Journal s;
    // 1000 bytes are fewer than the head's 1024, so the file is refused as damaged; a missing file
    // gives -3 instead.
    s.storage.files[kPath] = std::make_shared<Bytes>(good.begin(), good.begin() + 1000);
    JournalCore r(s.storage, s.cipher);
    EXPECT_EQ(kr::journal::kDamaged, r.Open(0, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
    JournalCore none(s.storage, s.cipher);
    EXPECT_EQ(-3, none.Open(0, "D:\\missing.log", 0, 0, nullptr, nullptr, 0, 0, 0));
}

TEST(JournalCore, ResultsOfWrongUse) {
    Journal s;
    RequestMaker m(9);
    Request q = m.Make(140200, 1);
    char raw[16] = {1, 2, 3};
    char* p = nullptr;
    // Opening.
    JournalCore a(s.storage, s.cipher);
    // A failed Open leaves the object usable: the same one is opened as a writer further down.
    // After Close it can't be opened again.
    EXPECT_EQ(-1, a.Open(0, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(-2, a.Open(3, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(-2, a.Open(-1, kPath, 0, 0, nullptr, nullptr, 0, 0, 0));
    // Nothing open.
    EXPECT_EQ(-1, a.WriteRecord(&q.info, q.Data()));
    EXPECT_EQ(-1, a.WriteRecord(raw, 16));
    EXPECT_EQ(-1, a.GetNextRecord(p));
    EXPECT_EQ(-1, a.ConvertToNoCompressFile());
    EXPECT_EQ(0, a.GetFileSize());
    // A compressed journal.
    ASSERT_EQ(0, OpenWriter(a, false));
    EXPECT_EQ(-2, a.WriteRecord(nullptr, q.Data()));
    EXPECT_EQ(-2, a.WriteRecord(&q.info, nullptr));
    // The form that takes raw bytes belongs to uncompressed journals and the one with info and
    // data to compressed ones; each gives -3 on the other kind.
    EXPECT_EQ(-3, a.WriteRecord(raw, 16));
    EXPECT_EQ(-1, a.GetNextRecord(p)) << "a writer does not read";
    Request bad = q;
    // 196 is more than the 160 bytes the journal allows for an entry's head.
    bad.info.nHeadSize = 196;
    EXPECT_EQ(-2, a.WriteRecord(&bad.info, bad.Data()));
    bad = q;
    // 70000 is beyond the bound of 65536 that a journal's head is held to for its largest entry.
    reinterpret_cast<KR_struTradeFrameHead*>(bad.Data())->nRecSize = 70000;
    EXPECT_EQ(-2, a.WriteRecord(&bad.info, bad.Data()));
    // Refused entries leave the count as it was.
    EXPECT_EQ(0, a.GetRecordCount());
    EXPECT_EQ(0, a.Close());
    EXPECT_EQ(-3, a.Open(2, kPath, 1, 0, nullptr, nullptr, 0, 0, 0)) << "a closed object is done";
    // An uncompressed journal.
    JournalCore b(s.storage, s.cipher);
    ASSERT_EQ(0, b.Open(2, "D:\\raw.log", 0, 1, kKey, nullptr, 0, 0, 16));
    EXPECT_EQ(-3, b.WriteRecord(&q.info, q.Data()));
    EXPECT_EQ(-2, b.WriteRecord(raw, 0));
    EXPECT_EQ(-2, b.WriteRecord(nullptr, 16));
    // 12 is not a multiple of the 8-byte block, while the 16 below is two blocks.
    EXPECT_EQ(-2, b.WriteRecord(raw, 12)) << "encrypted entries are whole blocks";
    EXPECT_EQ(0, b.WriteRecord(raw, 16));
    EXPECT_EQ(1, b.GetRecordCount());
    EXPECT_EQ(-2, b.ConvertToNoCompressFile());
    JournalCore c(s.storage, s.cipher);
    // The writer b still has this journal open, and a reader can open it all the same.
    ASSERT_EQ(0, c.Open(0, "D:\\raw.log", 0, 0, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(-2, c.GetNextRecord(p));
    // The pointer has been null since the start, so none of the failed reads above handed out a
    // buffer.
    EXPECT_EQ(nullptr, p);
    // Mode 1: a file without a head takes no entries.
    JournalCore d(s.storage, s.cipher);
    // Mode 1 opens the file although it has no journal head; only the writes fail, with -1 in both
    // forms.
    ASSERT_EQ(0, d.Open(1, "D:\\plain.bin", 0, 0, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(-1, d.WriteRecord(&q.info, q.Data()));
    EXPECT_EQ(-1, d.WriteRecord(raw, 16));
}

TEST(JournalCore, ConvertedPathKeepsFolderAndGbkNames) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a.log", "a_ext.log"},
        {"D:\\data\\a.log", "D:\\data\\a_ext.log"},
        {"D:\\data.old\\journal", "D:\\data.old\\journal_ext"},
        {"D:\\data\\a.b.log", "D:\\data\\a.b_ext.log"},
        {"C:a.log", "C:a_ext.log"},
        // "\x95\x5C" is one GBK character whose second byte is a backslash.
        {"D:\\x.y\\\x95\x5C.log", "D:\\x.y\\\x95\x5C_ext.log"},
        {"D:\\x\\\x95\x5Cname", "D:\\x\\\x95\x5Cname_ext"},
    };
    // The suffix goes before the last dot of the file name, or at the end when the name has none.
    // In D:\data.old\journal the only dot is in the folder, so the result ends in journal_ext.
    for (const auto& c : cases) EXPECT_EQ(c.out, kr::journal::ConvertedPath(c.in)) << c.in;
}
