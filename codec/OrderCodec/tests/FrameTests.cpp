// Frames, body coders and dispatch of the trade codec, through the exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "CodecTestKit.h"
#include "TradeInlineCoders.h"

using kit::At;
using kit::BodyOf;
using kit::Bytes;
using kr::trade::AnsDispatch;
using kr::trade::BodyShape;
using kr::trade::FindAnsBody;
using kr::trade::FindReqBody;
using kr::trade::KnownFunctionNumbers;
using kr::trade::kNoBodyFunction;
using kr::trade::ReqDispatch;

namespace {

// Runs trade request and answer frames through compression and decompression and checks result
// codes, exact body bytes and decoded rows. A typical test builds a head and records, compresses
// them, cuts out the body with BodyOf and decompresses the frame again; some patch a frame by hand
// to show the reader input the writer would not produce. A request result is a 72-byte head
// followed by its rows, an answer result a 156-byte head followed by up to three sets. A body
// starts with a little-endian field-count word, then holds one length-prefixed row per record.
// Tests share only the optional seed folder.
int32_t Word(const unsigned char* p) { return kr::row::GetWord(p); }

// Writes a frame into the seed folder named by KR_ORDERCODEC_SEEDS, for the fuzzers' corpora.
void Seed(const char* fuzzer, const std::string& name, const Bytes& frame) {
    // Without the variable no file is written, so an ordinary test run leaves nothing behind.
    const char* dir = std::getenv("KR_ORDERCODEC_SEEDS");
    if (dir == nullptr) return;
    // The folder for the fuzzer must exist already: ofstream creates no directories, and a failed
    // open or write is not reported here.
    std::ofstream(std::string(dir) + "/" + fuzzer + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
}

}  // namespace

TEST(TradeDispatch, BothDirectionsKnowTheSameNinetyFiveNumbers) {
    const int* numbers = nullptr;
    const int n = KnownFunctionNumbers(&numbers);
    ASSERT_EQ(95, n);
    std::set<int> compressBodies, decompressBodies, answerBodies;
    for (int i = 0; i < n; ++i) {
        if (numbers[i] == kNoBodyFunction) continue;
        const ReqDispatch* r = FindReqBody(numbers[i]);
        const AnsDispatch* a = FindAnsBody(numbers[i]);
        // These stop the test rather than just record a failure, because both pointers are
        // dereferenced right below.
        ASSERT_NE(nullptr, r) << numbers[i];
        ASSERT_NE(nullptr, a) << numbers[i];
        compressBodies.insert(reinterpret_cast<intptr_t>(r->compress));
        decompressBodies.insert(reinterpret_cast<intptr_t>(r->decompress));
        answerBodies.insert(reinterpret_cast<intptr_t>(a->compress));
    }
    // Several numbers share one body, so there are fewer distinct bodies than numbers. Giving a
    // number a body of its own, or merging two, means adjusting these counts.
    EXPECT_EQ(60u, compressBodies.size());
    EXPECT_EQ(61u, decompressBodies.size());
    EXPECT_EQ(73u, answerBodies.size());
    // The head-only number is in the list of known numbers, yet neither direction has a body for
    // it; the loops over all numbers therefore test for it before they look up a body.
    EXPECT_EQ(nullptr, FindReqBody(kNoBodyFunction));
    EXPECT_EQ(nullptr, FindAnsBody(140999));
    // 140506 goes out through the 110103 body and comes back through its own.
    EXPECT_EQ(FindReqBody(140506)->compress, FindReqBody(110103)->compress);
    EXPECT_NE(FindReqBody(140506)->decompress, FindReqBody(110103)->decompress);
}

// Every function number, both directions, with several rows per set: a decoded result compressed again
// decodes to exactly the same bytes.
TEST(TradeRoundTrip, EveryRequestNumber) {
    const int* numbers = nullptr;
    const int n = KnownFunctionNumbers(&numbers);
    for (int i = 0; i < n; ++i) {
        const int fn = numbers[i];
        SCOPED_TRACE(fn);
        // The head-only number has no shape to take a record size from, so any size will do; its
        // result still has room for four rows of 40 bytes after the head.
        int size = 40;
        if (fn != kNoBodyFunction) {
            const ReqDispatch* d = FindReqBody(fn);
            // One record size in the head serves both directions, and the two bodies of a number
            // can have different layouts. The larger size gives the compressor enough to read and
            // the decompressor enough room to write.
            size = std::max(kit::SetSize(d->compressShape->set[0]), kit::SetSize(d->decompressShape->set[0]));
        }
        // The number is also the noise seed, so each number gets its own rows and a failure can be
        // repeated.
        const Bytes records = kit::NoiseRecords(4, size, static_cast<uint64_t>(fn));
        Bytes frame, r1, frame2, r2;
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(fn, 4, size), records.data(), &frame));
        ASSERT_EQ(0, kit::DecompressReq(frame, &r1));
        ASSERT_EQ(72u + 4u * size, r1.size());
        ASSERT_EQ(fn, At<int32_t>(r1, 60));
        // The second pass starts from decoded rows, not from the noise. Fields that never travel
        // come back as zero, so the noise itself need not survive; what was decoded once must.
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(fn, 4, size), r1.data() + 72, &frame2));
        ASSERT_EQ(0, kit::DecompressReq(frame2, &r2));
        EXPECT_EQ(r1, r2);
        if (fn != kNoBodyFunction) {
            // The rows carried something: the first record is not left at zero.
            EXPECT_NE(Bytes(static_cast<size_t>(size), 0), Bytes(r1.begin() + 72, r1.begin() + 72 + size));
            Seed("ReqDecompressFuzzer", std::to_string(fn), frame2);
        }
    }
}

TEST(TradeRoundTrip, EveryAnswerNumber) {
    const int* numbers = nullptr;
    const int n = KnownFunctionNumbers(&numbers);
    for (int i = 0; i < n; ++i) {
        const int fn = numbers[i];
        SCOPED_TRACE(fn);
        int sets = 1;
        // Sets the number does not use keep count 0 and size 0, so they add nothing to the noise,
        // the offsets or the expected size below.
        int counts[3] = {3, 0, 0};
        int sizes[3] = {40, 0, 0};
        if (fn != kNoBodyFunction) {
            const BodyShape* shape = FindAnsBody(fn)->shape;
            sets = shape->sets;
            for (int k = 0; k < sets; ++k) {
                counts[k] = 3;
                sizes[k] = kit::SetSize(shape->set[k]);
            }
        }
        const Bytes s1 = kit::NoiseRecords(counts[0], sizes[0], fn);
        // A different seed for each set keeps the sets apart, so rows decoded into the wrong set
        // would show.
        const Bytes s2 = kit::NoiseRecords(counts[1], sizes[1], fn + 1);
        const Bytes s3 = kit::NoiseRecords(counts[2], sizes[2], fn + 2);
        const KR_struTradeAnsFrameHead head = kit::AnsHead(fn, sets, counts, sizes);
        Bytes frame, r1, frame2, r2;
        ASSERT_EQ(0, kit::CompressAns(head, s1.data(), s2.data(), s3.data(), &frame));
        ASSERT_EQ(0, kit::DecompressAns(frame, &r1));
        // The sets lie back to back after the head: set 2 starts rows1 bytes after set 1, and set
        // 3 a further rows2 bytes on. The same offsets feed the second compression straight from
        // r1.
        const size_t rows1 = static_cast<size_t>(counts[0]) * sizes[0];
        const size_t rows2 = static_cast<size_t>(counts[1]) * sizes[1];
        ASSERT_EQ(156u + rows1 + rows2 + static_cast<size_t>(counts[2]) * sizes[2], r1.size());
        const unsigned char* rows = r1.data() + 156;
        ASSERT_EQ(0, kit::CompressAns(head, rows, rows + rows1, rows + rows1 + rows2, &frame2));
        ASSERT_EQ(0, kit::DecompressAns(frame2, &r2));
        EXPECT_EQ(r1, r2);
        if (fn != kNoBodyFunction) {
            EXPECT_NE(Bytes(static_cast<size_t>(sizes[0]), 0), Bytes(rows, rows + sizes[0]));
            Seed("AnsDecompressFuzzer", std::to_string(fn), frame2);
        }
    }
}

// Shows the smallest row. Each bitmap byte holds seven fields, from 0x40 for the first down to
// 0x01, and 0x80 marks the last bitmap byte. Mode 0 is the default and leaves a bare 0x80; mode 2
// sets the first field's bit, giving 0xC0, and adds the value.
TEST(TradeRequestBody, ConnectionInformationRows) {
    struct Case {
        int32_t mode;
        Bytes body;
    } cases[] = {
        {0, {0x01, 0, 0, 0, 0x01, 0x80}},
        {2, {0x01, 0, 0, 0, 0x02, 0xC0, 0x04}},  // INT32 of 2 is one byte (zigzag 4)
    };
    for (const Case& c : cases) {
        Bytes frame, result;
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(999998, 1, 4), &c.mode, &frame));
        EXPECT_EQ(c.body, BodyOf(frame));
        ASSERT_EQ(0, kit::DecompressReq(frame, &result));
        EXPECT_EQ(c.mode, At<int32_t>(result, 72));
    }
}

TEST(TradeRequestBody, ServerInformationSecondRowCarriesOnlyTheChange) {
    const int32_t recs[6] = {1, 2, 3, 1, 2, 4};
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(999999, 2, 12), recs, &frame));
    // Row 1 is 4 bytes long: 0xF0 flags fields 1 to 3, and 1, 2, 3 travel as zigzag 2, 4, 6. Row 2
    // is 2 bytes long: 0x90 flags only the third field, and 0x08 is the new value 4 itself, not
    // the difference of 1, which would be 0x02.
    const Bytes expect = {0x03, 0, 0, 0, 0x04, 0xF0, 0x02, 0x04, 0x06, 0x02, 0x90, 0x08};
    EXPECT_EQ(expect, BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ(0, std::memcmp(recs, result.data() + 72, sizeof recs));
}

TEST(TradeRequestBody, DefaultAndRepeatedRowsAreBareBitmaps) {
    // A login row at its defaults, then the same row again: both bare bitmaps behind one-byte prefixes.
    CKRStockReqFun0100 rows[2];
    std::memset(rows, 0, sizeof rows);
    // The default of this field is the character '0', not a zero byte. The decoder has to put it
    // back, as the last two checks confirm.
    rows[0].cLoginType = rows[1].cLoginType = '0';
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(110100, 2, sizeof(CKRStockReqFun0100)), rows, &frame));
    EXPECT_EQ((Bytes{0x05, 0, 0, 0, 0x01, 0x80, 0x01, 0x80}), BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ('0', result[72]);
    EXPECT_EQ('0', result[72 + sizeof(CKRStockReqFun0100)]);
}

TEST(TradeRequestBody, LoginTrailingFieldsNeverTravel) {
    CKRStockReqFun0100 rec;
    std::memset(&rec, 0, sizeof rec);
    rec.cLoginType = '1';
    std::strcpy(rec.szAccount, "880012");
    std::strcpy(rec.szPassword, "secret");
    std::strcpy(rec.szExtText1, "ext1");
    rec.nExtNumber = 9;
    std::strcpy(rec.szExtText2, "ext2");
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(110100, 1, sizeof rec), &rec, &frame));
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    CKRStockReqFun0100 back;
    std::memcpy(&back, result.data() + 72, sizeof back);
    // The first 84 bytes are what the login body carries. The three fields checked after them were
    // filled in above and must still come back as zero.
    EXPECT_EQ(0, std::memcmp(&rec, &back, 84));
    EXPECT_EQ(0, back.szExtText1[0]);
    EXPECT_EQ(0, back.nExtNumber);
    EXPECT_EQ(0, back.szExtText2[0]);
}

// Pins the count word each number announces and the bitmap width that goes with it. At seven
// fields to a byte, 6 fields need one byte, 11 need two and 19 need three.
TEST(TradeRequestBody, FieldCountWordsBeyondTheCodedFields) {
    struct Case {
        int fn;
        int size;
        int32_t word;
        int bitmapBytes;
        int charAt;  // a character field whose default is '0', or -1
    } cases[] = {{130100, 84, 6, 1, 0}, {140504, 272, 19, 3, -1}, {110406, 222, 11, 2, -1}, {140400, 241, 11, 2, 224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        Bytes rec(static_cast<size_t>(c.size), 0);
        // An all-zero record would not be a default row here, because a zero byte differs from the
        // default '0' and would be sent.
        if (c.charAt >= 0) rec[static_cast<size_t>(c.charAt)] = '0';
        Bytes frame;
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(c.fn, 1, c.size), rec.data(), &frame));
        const Bytes body = BodyOf(frame);
        EXPECT_EQ(c.word, Word(body.data()));
        // Fatal, because the next check uses the width as an index: the prefix is at 4, so the
        // last bitmap byte is at 4 plus the width. There 0x80 alone means no field was flagged.
        ASSERT_EQ(c.bitmapBytes, body[4]);  // row length: the bare bitmap
        EXPECT_EQ(0x80, body[4 + c.bitmapBytes]);
    }
}

// The four numbers must produce the same bytes for the same rows. The changed number 11 travels as
// its own value, zigzag 22 or 0x16, not as the difference from 10.
TEST(TradeRequestBody, BasketQueryAndItsTwinsShareOneLayout) {
    CKRStockReqFun0103 rows[2];
    std::memset(rows, 0, sizeof rows);
    rows[0].nMode = 3;
    rows[0].nNumber = 10;
    rows[1] = rows[0];
    rows[1].nNumber = 11;
    for (int fn : {110103, 110300, 130300, 140506}) {
        SCOPED_TRACE(fn);
        Bytes frame, result;
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(fn, 2, sizeof(CKRStockReqFun0103)), rows, &frame));
        const Bytes body = BodyOf(frame);
        EXPECT_EQ(10, Word(body.data()));
        // Second row: prefix, 2 bitmap bytes with only bit 9 (0x10 of the second byte) set, the id.
        const size_t second = 4 + 1 + body[4];
        EXPECT_EQ((Bytes{0x03, 0x00, 0x90, 0x16}), Bytes(body.begin() + second, body.end()));
        ASSERT_EQ(0, kit::DecompressReq(frame, &result));
        EXPECT_EQ(0, std::memcmp(rows, result.data() + 72, sizeof rows));
    }
}

// An amount in a first row is sent only when it is positive and not negligible. Zero, 0.000005 and
// -3.5 all leave the bit clear and decode as 0.0, so a negative amount in a first row does not
// survive the trip.
TEST(TradeRequestBody, FirstRowAmountThreshold) {
    struct Case {
        double amount;
        bool sent;
        double back;
    } cases[] = {{0.000005, false, 0.0}, {-3.5, false, 0.0}, {0.0, false, 0.0}, {0.01, true, 0.01},
                 {1234.56, true, 1234.56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        CKROptionReqFun0508 rec;
        std::memset(&rec, 0, sizeof rec);
        // Keeps the currency at its default.
        rec.cCurrency = '0';
        rec.dAmount = c.amount;
        Bytes frame, result;
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(140508, 1, sizeof rec), &rec, &frame));
        const Bytes body = BodyOf(frame);
        EXPECT_EQ(c.sent, (body[6] & 0x08) != 0);  // bit 10: second bitmap byte, mask 0x08
        ASSERT_EQ(0, kit::DecompressReq(frame, &result));
        EXPECT_DOUBLE_EQ(c.back, At<double>(result, 72 + 222));
    }
}

// Dates and times travel as differences, and a first row is measured against fixed starting
// values. 20130102 sends +1, zigzag 0x02, so the starting date is 20130101; time 93000 sends
// nothing, so it is the starting time. The second row is measured against the first: its date is
// unchanged and its time is +1.
TEST(TradeRequestBody, FuturesBillDatesAndTimesAsDifferences) {
    CKRFutureReqFun0121 rows[2];
    std::memset(rows, 0, sizeof rows);
    rows[0].nDate = 20130102;
    rows[0].nTime = 93000;
    rows[1] = rows[0];
    rows[1].nTime = 93001;
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(130121, 2, sizeof(CKRFutureReqFun0121)), rows, &frame));
    const Bytes body = BodyOf(frame);
    EXPECT_EQ((Bytes{0x03, 0x00, 0xA0, 0x02}), Bytes(body.begin() + 4, body.begin() + 8));  // date +1 only
    EXPECT_EQ((Bytes{0x03, 0x00, 0x90, 0x02}), Bytes(body.begin() + 8, body.end()));        // time +1 only
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ(0, std::memcmp(rows, result.data() + 72, sizeof rows));
}

TEST(TradeRequestBody, AllocationRowsResendUnchangedValues) {
    CKRStockReqFun0404 rows[2];
    std::memset(rows, 0, sizeof rows);
    rows[0].cSelect1 = 1;
    rows[0].cSelect2 = '2';
    rows[0].dAmount = 100.5;
    rows[1] = rows[0];
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(110404, 2, sizeof(CKRStockReqFun0404)), rows, &frame));
    const Bytes body = BodyOf(frame);
    const size_t second = 4 + 1 + body[4];
    // The rows are identical, so an ordinary body would send a bare bitmap here. This one flags
    // three fields again: 0xB8 is the end mark 0x80 plus 0x20, 0x10 and 0x08. The index skips the
    // prefix and the first bitmap byte.
    EXPECT_EQ(0xB8, body[second + 2]) << "bits 8, 9 and 10 again in the second row";
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ(0, std::memcmp(rows, result.data() + 72, sizeof rows));
}

TEST(TradeRequestBody, RowsMoveWhenThePrefixWidens) {
    // 110104 rows: the first short, the second long enough for a two-byte prefix, the third short again.
    CKRStockReqFun0104 rows[3];
    std::memset(rows, 0, sizeof rows);
    // A flag of 1 is the default for this layout, which is why the first row below is nothing but
    // its bitmap.
    for (auto& r : rows) r.cFlag = 1;
    std::memset(rows[1].szText1, 'a', 32);
    std::memset(rows[1].szText2, 'b', 32);
    std::memset(rows[1].szText3, 'c', 32);
    // Together the texts come to 296 characters, well past the 127 that a one-byte prefix can
    // express.
    std::memset(rows[1].Common, 'x', 200);
    rows[2].cFlag = '1';
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(110104, 3, sizeof(CKRStockReqFun0104)), rows, &frame));
    const Bytes body = BodyOf(frame);
    EXPECT_EQ(12, Word(body.data()));
    EXPECT_EQ(0x02, body[4]);                    // row 1: bare two-byte bitmap
    const size_t r2 = 4 + 1 + 2;
    EXPECT_NE(0, body[r2] & 0x80);               // row 2: two-byte prefix
    // The prefix holds seven bits per byte, low bits first, with 0x80 meaning another byte
    // follows. A length of 300 would be 0xAC 0x02: 0x2C is 44, plus 2 times 128.
    const size_t len2 = (body[r2] & 0x7F) | (static_cast<size_t>(body[r2 + 1]) << 7);
    const size_t r3 = r2 + 2 + len2;
    ASSERT_LT(r3, body.size());
    // Row 3 is the last one, so its prefix must equal exactly the bytes left after it. A row 2
    // stored at the wrong place after its prefix grew would break this.
    EXPECT_EQ(body.size() - r3 - 1, body[r3]);   // row 3: back to one byte
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ(0, std::memcmp(rows, result.data() + 72, sizeof rows));
}

TEST(TradeRequestBody, ReaderFieldCountsAboveAndBelowItsOwn) {
    // A sender that knows three fields of 999998 rows; this reader knows one and steps over the rest.
    const Bytes frame = {
        0x4C, 0, 0, 0, 0x0B, 0, 0, 0,                       // U = 72 + 4, head field-count word 11
        0x00,                                               // head row prefix, patched below
    };
    Bytes head;
    {
        Bytes f;
        const int32_t rec[2] = {7, 8};
        ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(999998, 2, 4), rec, &f));
        // Keeps everything before the body: the result size word, the head's field-count word, the
        // one-byte head prefix at offset 8 and the head row, whose length that prefix gives.
        head.assign(f.begin(), f.begin() + 9 + f[8]);
    }
    Bytes wider = head;
    const Bytes body = {0x03, 0, 0, 0,                       // three fields announced
                        0x04, 0xE0, 0x0E, 0x02, 0x04,        // row 1: 7, 1, 2
                        0x02, 0xC0, 0x10};                   // row 2: 8
    wider.insert(wider.end(), body.begin(), body.end());
    Bytes result;
    // The reader takes the one field it knows and uses the row length to reach the next row. Were
    // it to go on from where its own decoding stopped, the second record would not come out as 8.
    ASSERT_EQ(0, kit::DecompressReq(wider, &result));
    EXPECT_EQ(7, At<int32_t>(result, 72));
    EXPECT_EQ(8, At<int32_t>(result, 76));
    (void)frame;

    // A 999999 sender that announces two fields: the third keeps zero, even where the row carries it.
    const int32_t recs[3] = {1, 2, 3};
    Bytes f;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(999999, 1, 12), recs, &f));
    const size_t bodyAt = 9 + f[8];
    // Lowers only the count, from 3 to 2; the row bytes still flag and carry the third value.
    f[bodyAt] = 2;
    ASSERT_EQ(0, kit::DecompressReq(f, &result));
    EXPECT_EQ(1, At<int32_t>(result, 72));
    EXPECT_EQ(2, At<int32_t>(result, 76));
    EXPECT_EQ(0, At<int32_t>(result, 80));
}

TEST(TradeRequestFrame, CountZeroAndHeadOnlyNumber) {
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(140200, 0, 338), nullptr, &frame));
    // With no rows the count word itself is written as 0, not as the layout's field count.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    EXPECT_EQ(72u, result.size());

    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(kNoBodyFunction, 0, 0), nullptr, &frame));
    // The head-only number has no count word either: its frame ends with the head.
    EXPECT_TRUE(BodyOf(frame).empty());
    ASSERT_EQ(0, kit::DecompressReq(frame, &result));
    ASSERT_EQ(72u, result.size());
    EXPECT_EQ(kNoBodyFunction, At<int32_t>(result, 60));
}

// Calls the export directly to see the reserve: 16 zeroed bytes in front of the frame, left out of
// the returned length. The first word of the frame is the result size, 72 plus 4.
TEST(TradeRequestFrame, ReserveIsZeroAndNotCounted) {
    const int32_t mode = 5;
    char* buf = nullptr;
    int len = 0;
    KR_struTradeFrameHead h = kit::ReqHead(999998, 1, 4);
    ASSERT_EQ(0, KRTrade_ReqData_Compress(&buf, &len, 16, &h, reinterpret_cast<const char*>(&mode)));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0, buf[i]);
    EXPECT_EQ(76, Word(reinterpret_cast<unsigned char*>(buf) + 16));
    Bytes result;
    ASSERT_EQ(0, kit::DecompressReq(Bytes(buf + 16, buf + 16 + len), &result));
    EXPECT_EQ(5, At<int32_t>(result, 72));
    // The buffer comes from the export and belongs to the caller, who must release it with
    // delete[].
    delete[] buf;
}

TEST(TradeRequestFrame, CompressResults) {
    // 400 bytes cover one record of the sizes used here. The 300000-row case names far more than
    // that, so it has to be refused before the rows are read.
    const Bytes rec(400, 0);
    struct Case {
        const char* what;
        KR_struTradeFrameHead head;
        const void* records;
        int result;
    } cases[] = {
        {"unknown number", kit::ReqHead(140999, 1, 400), rec.data(), KR_TRADE_E_NO_BODY},
        {"negative count", kit::ReqHead(140200, -1, 338), rec.data(), KR_TRADE_E_BAD_HEAD},
        {"negative size", kit::ReqHead(140200, 1, -338), rec.data(), KR_TRADE_E_BAD_HEAD},
        {"record shorter than the layout", kit::ReqHead(140200, 1, 100), rec.data(), KR_TRADE_E_BAD_HEAD},
        {"records missing", kit::ReqHead(140200, 1, 338), nullptr, KR_TRADE_E_BAD_HEAD},
        {"above the bound", kit::ReqHead(140200, 300000, 338), rec.data(), KR_TRADE_E_BAD_HEAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from values no result would have, to prove that a refused call sets the buffer to
        // null and the length to 0.
        char* buf = reinterpret_cast<char*>(1);
        int len = 99;
        KR_struTradeFrameHead h = c.head;
        EXPECT_EQ(c.result, KRTrade_ReqData_Compress(&buf, &len, 0, &h, static_cast<const char*>(c.records)));
        EXPECT_EQ(nullptr, buf);
        EXPECT_EQ(0, len);
    }
}

TEST(TradeRequestFrame, DecompressResults) {
    Bytes good;
    const int32_t recs[3] = {1, 2, 3};
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(999999, 1, 12), recs, &good));
    const Bytes body = BodyOf(good);
    // Replaces only the result size in the first word; the head and body stay those of a frame
    // that needs 72 + 12 = 84 bytes.
    auto withU = [&](int32_t u) {
        Bytes f = good;
        kr::row::PutWord(f.data(), u);
        return f;
    };
    Bytes eightFields = good;
    // The word at offset 4 is the head's own field count, normally 11. With 8 announced, the
    // function number is among the fields left at zero, so no body decoder is found, though a
    // result of full size still comes back.
    kr::row::PutWord(eightFields.data() + 4, 8);
    KR_struTradeFrameHead bigHead = kit::ReqHead(999999, 1, 12);
    // A head larger than the 72 known bytes moves the rows: they start at 100, so one 12-byte row
    // needs 112. A size of 60 would put the rows inside the head and is refused.
    bigHead.nHeadSize = 100;
    KR_struTradeFrameHead smallHead = kit::ReqHead(999999, 1, 12);
    smallHead.nHeadSize = 60;

    struct Case {
        const char* what;
        Bytes frame;
        int result;
        size_t resultSize;
    } cases[] = {
        {"good", good, KR_TRADE_OK, 84},
        {"size zero", withU(0), KR_TRADE_OK, 0},
        {"negative size", withU(-5), KR_TRADE_E_NEGATIVE, 0},
        {"below the head fields", withU(40), KR_TRADE_E_SHORT, 0},
        {"head alone", withU(72), KR_TRADE_HEAD_ONLY, 72},
        {"rows past the result", withU(80), KR_TRADE_E_MALFORMED, 0},
        {"above the bound", withU(KR_TRADE_MAX_RESULT + 1), KR_TRADE_E_MALFORMED, 0},
        {"head of eight fields: number 0", eightFields, KR_TRADE_NO_BODY_DECODER, 84},
        {"unknown number", kit::RawReqFrame(84, kit::ReqHead(140999, 1, 12), body), KR_TRADE_NO_BODY_DECODER, 84},
        {"larger head", kit::RawReqFrame(112, bigHead, body), KR_TRADE_OK, 112},
        {"head size over the head", kit::RawReqFrame(84, smallHead, body), KR_TRADE_E_MALFORMED, 0},
        {"U below the head size", kit::RawReqFrame(90, bigHead, body), KR_TRADE_E_SHORT, 0},
        {"record smaller than the decoder writes", kit::RawReqFrame(82, kit::ReqHead(999999, 1, 10), body),
         KR_TRADE_E_MALFORMED, 0},
        {"negative count", kit::RawReqFrame(84, kit::ReqHead(999999, -1, 12), body), KR_TRADE_E_MALFORMED, 0},
        {"empty", Bytes{}, KR_TRADE_E_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes result;
        EXPECT_EQ(c.result, kit::DecompressReq(c.frame, &result));
        // Refused frames leave no partial result, while a missing body decoder still returns the
        // full 84 bytes.
        EXPECT_EQ(c.resultSize, result.size());
    }
    Bytes result;
    ASSERT_EQ(KR_TRADE_OK, kit::DecompressReq(kit::RawReqFrame(112, bigHead, body), &result));
    EXPECT_EQ(3, At<int32_t>(result, 100 + 8)) << "rows start at the head size";
    // The gap between the known 72 bytes and the announced 100 is filled with zeros.
    EXPECT_EQ(Bytes(28, 0), Bytes(result.begin() + 72, result.begin() + 100));
}

TEST(TradeRequestFrame, EveryTruncationIsRefused) {
    const Bytes records = kit::NoiseRecords(3, 338, 1);
    Bytes frame;
    ASSERT_EQ(0, kit::CompressReq(kit::ReqHead(140200, 3, 338), records.data(), &frame));
    Seed("ReqDecompressFuzzer", "order3", frame);
    // Starts with no bytes at all and stops one short of the whole frame, so a cut falls in each
    // part: size word, head, count word, prefixes and rows.
    for (size_t n = 0; n < frame.size(); ++n) {
        Bytes result;
        const int r = kit::DecompressReq(Bytes(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(n)), &result);
        EXPECT_LT(r, 0) << n;
        EXPECT_TRUE(result.empty());
    }
}
