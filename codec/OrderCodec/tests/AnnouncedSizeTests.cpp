// Frames and journal entries that announce more than their rows can fill: refused before anything the size
// of the announcement is allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CodecTestKit.h"

using kit::Bytes;

namespace {

constexpr int kFn = 140303;  // one set; its decoder fills records of the layout's size

// Both sizes are taken from the codec's own tables, so the cases stay exactly at the limit when a
// layout changes. Requests are looked up through the shape used for decompression.
int RecordSize() { return kr::trade::FindReqBody(kFn)->decompressShape->set[0].recordSize; }
int AnsRecordSize() { return kr::trade::FindAnsBody(kFn)->shape->set[0].recordSize; }

// A set of `rows` empty rows (every field absent) behind its field-count word.
Bytes EmptyRows(int rows) {
    // The word in front is a field count of 0, which is enough because none of the rows carries a
    // field.
    Bytes b = {0, 0, 0, 0};
    b.insert(b.end(), static_cast<size_t>(rows), 0);  // each a zero length prefix
    return b;
}

}  // namespace

// Builds frames by hand, since head, leading length U and body have to disagree. An honest U is
// the head plus count times size: 72 + 2 * rec for two request rows, 156 + 3 * ans for three
// answer rows.
TEST(AnnouncedSize, TradeFramesThatAnnounceMoreThanTheirRowsAreRefused) {
    const int rec = RecordSize();
    const int ans = AnsRecordSize();
    // With a record size of 0 the honest and the inflated frames would announce the same length
    // and the cases would prove nothing.
    ASSERT_GT(rec, 0);
    ASSERT_GT(ans, 0);
    // Where a number has no body decoder, the frame's bytes still limit the rows: two zero bytes
    // are enough for 2 rows of 64, while 4000 rows with no bytes behind the head are refused.
    struct Case {
        const char* what;
        std::function<Bytes()> frame;
        bool answer;
        int rc;
        int resultLength;  // for an accepted frame
    } cases[] = {
        {"request rows as announced", [&] { return kit::RawReqFrame(72 + 2 * rec, kit::ReqHead(kFn, 2, rec), EmptyRows(2)); },
         false, KR_TRADE_OK, 72 + 2 * rec},
        {"request U above its rows",
         [&] { return kit::RawReqFrame(72 + 2 * rec + 1, kit::ReqHead(kFn, 2, rec), EmptyRows(2)); }, false,
         KR_TRADE_E_MALFORMED, 0},
        {"request count beyond the frame's bytes",
         [&] { return kit::RawReqFrame(72 + 100000 * rec, kit::ReqHead(kFn, 100000, rec), EmptyRows(2)); }, false,
         KR_TRADE_E_MALFORMED, 0},
        {"request record size beyond what the decoder fills",
         [&] { return kit::RawReqFrame(72 + 2 * 1000000, kit::ReqHead(kFn, 2, 1000000), EmptyRows(2)); }, false,
         KR_TRADE_E_MALFORMED, 0},
        {"request without a body decoder, rows beyond the frame",
         [&] { return kit::RawReqFrame(72 + 4000 * 64, kit::ReqHead(123456, 4000, 64), Bytes{}); }, false,
         KR_TRADE_E_MALFORMED, 0},
        {"request without a body decoder, rows within the frame",
         [&] { return kit::RawReqFrame(72 + 2 * 64, kit::ReqHead(123456, 2, 64), Bytes{0, 0}); }, false,
         KR_TRADE_NO_BODY_DECODER, 72 + 2 * 64},
        {"answer rows as announced",
         [&] {
             const int counts[3] = {3, 0, 0}, sizes[3] = {ans, 0, 0};
             return kit::RawAnsFrame(156 + 3 * ans, kit::AnsHead(kFn, 1, counts, sizes), EmptyRows(3));
         },
         true, KR_TRADE_OK, 156 + 3 * ans},
        {"answer count beyond the frame's bytes",
         [&] {
             // U agrees with the count here, so the only thing wrong is that three row bytes
             // cannot hold 50000 rows; even an empty row costs one byte.
             const int counts[3] = {50000, 0, 0}, sizes[3] = {ans, 0, 0};
             return kit::RawAnsFrame(156 + 50000 * ans, kit::AnsHead(kFn, 1, counts, sizes), EmptyRows(3));
         },
         true, KR_TRADE_E_MALFORMED, 0},
        {"answer record size beyond what the decoder fills",
         [&] {
             // One row is really present and U matches, which leaves the row size as the sole
             // reason to refuse.
             const int counts[3] = {1, 0, 0}, sizes[3] = {1000000, 0, 0};
             return kit::RawAnsFrame(156 + 1000000, kit::AnsHead(kFn, 1, counts, sizes), EmptyRows(1));
         },
         true, KR_TRADE_E_MALFORMED, 0},
        {"answer set its body does not carry: zero rows as announced",
         [&] {
             // Set 2 announces 3 * 500 = 1500 bytes although this number has one set and the body
             // holds only its single row. The frame is accepted, and the result is longer by those
             // 1500 bytes.
             const int counts[3] = {1, 3, 0}, sizes[3] = {ans, 500, 0};
             return kit::RawAnsFrame(156 + ans + 1500, kit::AnsHead(kFn, 2, counts, sizes), EmptyRows(1));
         },
         true, KR_TRADE_OK, 156 + ans + 1500},
    };
    for (const Case& c : cases) {
        Bytes result;
        const Bytes f = c.frame();
        const int rc = c.answer ? kit::DecompressAns(f, &result) : kit::DecompressReq(f, &result);
        EXPECT_EQ(c.rc, rc) << c.what;
        // A refused frame leaves no buffer; an accepted one is exactly as large as its rows.
        EXPECT_EQ(static_cast<size_t>(c.resultLength), result.size()) << c.what;
    }
}

// Writes each entry with the ordinary compress calls, which are expected to take the inflated
// sizes as they come; refusing them is left to the reading side.
TEST(AnnouncedSize, JournalEntriesThatAnnounceMoreThanTheirCodersFillAreRefused) {
    const int rec = RecordSize();
    // dataRc counts only if the head was accepted. In the third case the loop moves on after the
    // head, so its dataRc is never compared.
    struct Case {
        const char* what;
        int journalSize;
        int recordSize;
        int headRc;
        int dataRc;
    } cases[] = {
        {"plain entry", 160, rec, KR_JOURNAL_OK, KR_JOURNAL_OK},
        {"record larger than its coder fills", 160, rec * 50, KR_JOURNAL_OK, KR_JOURNAL_E_MALFORMED},
        {"journal head larger than the heads' bound", 100000, rec, KR_JOURNAL_E_MALFORMED, KR_JOURNAL_OK},
    };
    for (const Case& c : cases) {
        CTradeJournalInfo j;
        std::memset(&j, 0, sizeof j);
        j.nHeadSize = c.journalSize;
        KR_struTradeFrameHead head = kit::ReqHead(kFn, 1, c.recordSize);
        // The record always has its true size, rec. Only the size in the request head is inflated,
        // by a factor of 50 in the second case.
        const Bytes record = kit::NoiseRecords(1, rec, 3);
        // The compress calls take no capacity, so the buffer covers the largest heads, one record
        // and the extra bytes a row may need, and is cut to the real length afterwards.
        Bytes file(KR_JOURNAL_MAX_HEADS + static_cast<size_t>(rec) + KR_JOURNAL_MAX_ROW_EXTRA, 0);
        // Zero counts make this the first entry of a file, so the field-count words are written;
        // the reading side starts from zeros for the same reason.
        int words[2] = {0, 0}, word = 0, n1 = 0, n2 = 0;
        ASSERT_EQ(0, TradeJournal_Head_Compress(reinterpret_cast<char*>(file.data()), &n1, &j, &head, nullptr, words));
        ASSERT_EQ(0, TradeJournal_Data_Compress(reinterpret_cast<char*>(file.data()) + n1, &n2, kFn,
                                                reinterpret_cast<const char*>(record.data()), nullptr, &word));
        file.resize(static_cast<size_t>(n1 + n2));

        // Outputs as large as the heads and the record claim, so that only the announcement decides.
        Bytes heads(static_cast<size_t>(c.journalSize) + 72, 0);
        char* o = reinterpret_cast<char*>(heads.data());
        const char* in = reinterpret_cast<const char*>(file.data());
        // Starts at -1 so that the 0 expected after a refusal must have been stored by the call.
        int produced = -1;
        int rwords[2] = {0, 0};
        // The length passed covers the record too. The call stops behind its two rows and leaves
        // in at the record, where the data call carries on.
        EXPECT_EQ(c.headRc, TradeJournal_Head_Decompress(&o, &produced, &in, nullptr, rwords, n1 + n2,
                                                         static_cast<int>(heads.size())))
            << c.what;
        if (c.headRc != KR_JOURNAL_OK) {
            EXPECT_EQ(0, produced) << c.what;
            continue;
        }
        Bytes out(static_cast<size_t>(c.recordSize), 0);
        char* d = reinterpret_cast<char*>(out.data());
        int rword = 0;
        produced = -1;
        // Uses the head built above, not the decoded one, and n2 as length because in has already
        // moved past the n1 bytes of the heads.
        EXPECT_EQ(c.dataRc, TradeJournal_Data_Decompress(&d, &produced, &head, &in, nullptr, &rword,
                                                         n2, static_cast<int>(out.size())))
            << c.what;
        EXPECT_EQ(c.dataRc == KR_JOURNAL_OK ? c.recordSize : 0, produced) << c.what;
    }
}
