// Answer frames: the three-set answers, set counts, the self-coded rows and malformed frames.
#include <gtest/gtest.h>

#include "CodecTestKit.h"
#include "TradeInlineCoders.h"

using kit::At;
using kit::BodyOf;
using kit::Bytes;

// Set 3 of this login answer sends its row count's worth of rows but no values: the input is all
// 0x55, yet the result holds zeros.
TEST(TradeAnswer, LoginSetThreeIsBareRows) {
    const int counts[3] = {1, 2, 3};
    const int sizes[3] = {244, 119, 4};
    const Bytes s1 = kit::NoiseRecords(1, 244, 1);
    const Bytes s2 = kit::NoiseRecords(2, 119, 2);
    const Bytes s3(12, 0x55);  // never read
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(110100, 3, counts, sizes), s1.data(), s2.data(), s3.data(), &frame));
    // A field count of 10, then three equal rows: two bytes follow each prefix, a bitmap with no
    // field set. A bitmap byte covers seven fields, so ten fields take two bytes, and 0x80 marks
    // the last.
    const Bytes tail = {0x0A, 0, 0, 0, 0x02, 0x00, 0x80, 0x02, 0x00, 0x80, 0x02, 0x00, 0x80};
    const Bytes body = BodyOf(frame);
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(tail, Bytes(body.end() - static_cast<ptrdiff_t>(tail.size()), body.end()));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    // The head, one row of 244, two of 119 and three of 4 bytes. Set 3 gets its room even though
    // its values were not sent.
    ASSERT_EQ(156u + 244 + 238 + 12, result.size());
    EXPECT_EQ(Bytes(12, 0), Bytes(result.end() - 12, result.end()));
}

// Each value is coded as the difference to the row before. 100005 - 100000 = 5 is stored as 0x0A
// and 100003 - 100005 = -2 as 0x03: a positive number is doubled, a negative one becomes twice its
// magnitude less one. The first row sends nothing because 100000 is what the field starts from.
TEST(TradeAnswer, FuturesLoginSetThreeAsDifferences) {
    const int counts[3] = {0, 0, 3};
    const int sizes[3] = {249, 119, 4};
    const int32_t s3[3] = {100000, 100005, 100003};
    Bytes frame, result;
    // Sets 1 and 2 have no rows, so null is accepted for their records; each still puts its
    // four-byte word into the body.
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(130100, 3, counts, sizes), nullptr, nullptr, s3, &frame));
    const Bytes expect = {0, 0, 0, 0,                    // set 1: no rows
                          0, 0, 0, 0,                    // set 2: no rows
                          0x01, 0, 0, 0,                 // set 3: one field
                          0x01, 0x80,                    // 100000: nothing
                          0x02, 0xC0, 0x0A,              // +5
                          0x02, 0xC0, 0x03};             // -2
    EXPECT_EQ(expect, BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    ASSERT_EQ(156u + 12, result.size());
    EXPECT_EQ(0, std::memcmp(s3, result.data() + 156, sizeof s3));
}

TEST(TradeAnswer, SetCounts) {
    // A one-set layout (140511) under set counts 0, 1, 2 and 3: only set 1 is ever written; the room the
    // head gives the other sets stays zero.
    const int counts[3] = {2, 1, 1};
    const int sizes[3] = {16, 8, 8};
    const int64_t rows[4] = {5, 6, 5, 6};
    // Not zero on purpose: if set 2 or 3 were written after all, 0x77 would show up in the body or
    // in the room that must be zero.
    const Bytes other(8, 0x77);
    for (int sets : {0, 1, 2, 3}) {
        SCOPED_TRACE(sets);
        Bytes frame, result;
        ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140511, sets, counts, sizes), rows, other.data(), other.data(),
                                      &frame));
        const Bytes body = BodyOf(frame);
        // With any set, the body is the field count 2 and then two rows of three bytes each: 0xE0
        // is the end marker plus both field bits, 0x0A and 0x0C are 5 and 6 doubled.
        if (sets == 0) {
            EXPECT_TRUE(body.empty());
        } else {
            // Both rows carry both values again (sent whenever not zero).
            EXPECT_EQ((Bytes{0x02, 0, 0, 0, 0x03, 0xE0, 0x0A, 0x0C, 0x03, 0xE0, 0x0A, 0x0C}), body);
        }
        ASSERT_EQ(0, kit::DecompressAns(frame, &result));
        // Gives 0, 32, 40 and 48 bytes for set counts 0 to 3: two rows of 16, then one row of 8
        // for each further set.
        const size_t room = sets == 0 ? 0 : 32u + (sets >= 2 ? 8 : 0) + (sets >= 3 ? 8 : 0);
        ASSERT_EQ(156u + room, result.size());
        if (sets > 0) {
            EXPECT_EQ(0, std::memcmp(rows, result.data() + 156, 32));
        }
        // The start is capped at 32 bytes behind the head, so with a set count of 0 both sides are
        // empty ranges and the iterator does not pass the end.
        EXPECT_EQ(Bytes(room > 32 ? room - 32 : 0, 0), Bytes(result.begin() + 156 + std::min<size_t>(room, 32),
                                                              result.end()));
    }
}

TEST(TradeAnswer, EmptySetKeepsItsWordAndLaterSetsStartOver) {
    // 140506: set 1 empty, sets 2 and 3 with rows; each set's first row is coded against nothing.
    const int counts[3] = {0, 1, 2};
    const int sizes[3] = {48, 32772, 481};
    const Bytes s2 = kit::NoiseRecords(1, 32772, 3);
    const Bytes s3 = kit::NoiseRecords(2, 481, 4);
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140506, 3, counts, sizes), nullptr, s2.data(), s3.data(), &frame));
    const Bytes body = BodyOf(frame);
    // An empty set consists of its word alone, so the word of set 2 follows directly at offset 4.
    EXPECT_EQ(0, kr::row::GetWord(body.data()));
    EXPECT_EQ(2, kr::row::GetWord(body.data() + 4));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    // Checks that decoding is stable: the decoded records are compressed and decoded once more and
    // must come out the same. They are not compared with the noise they came from. As set 1 is
    // empty, set 2 starts at 156 and set 3 at 156 + 32772.
    Bytes again;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140506, 3, counts, sizes), nullptr, result.data() + 156,
                                  result.data() + 156 + 32772, &again));
    Bytes result2;
    ASSERT_EQ(0, kit::DecompressAns(again, &result2));
    EXPECT_EQ(result, result2);
}

TEST(TradeAnswer, CancelAnswerRows) {
    CKRStockAnsFun0201 rows[2];
    std::memset(rows, 0, sizeof rows);
    rows[0].nResult = -1;
    std::strcpy(rows[0].szErrText, "no such order");
    std::strcpy(rows[0].szText1, "A1");
    // The second row repeats the first except for szText2, so just that one field should be sent.
    rows[1] = rows[0];
    std::strcpy(rows[1].szText2, "B2");
    const int counts[3] = {2, 0, 0};
    const int sizes[3] = {172, 0, 0};
    for (int fn : {110201, 130201, 140201}) {
        SCOPED_TRACE(fn);
        Bytes frame, result;
        ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(fn, 1, counts, sizes), rows, nullptr, nullptr, &frame));
        const Bytes body = BodyOf(frame);
        EXPECT_EQ(5, kr::row::GetWord(body.data()));
        // Skips the word, the first row's prefix and its content. This holds while that row is
        // short enough for a one-byte prefix.
        const size_t second = 4 + 1 + body[4];
        // Four bytes follow the prefix: 0x88 is the end marker plus the bit of the fourth field,
        // then the text with its terminator. Field bits run downwards from 0x40.
        EXPECT_EQ((Bytes{0x04, 0x88, 'B', '2', 0}), Bytes(body.begin() + second, body.end()));
        ASSERT_EQ(0, kit::DecompressAns(frame, &result));
        EXPECT_EQ(0, std::memcmp(rows, result.data() + 156, sizeof rows));
    }
}

TEST(TradeAnswer, CharacterDefaults) {
    // A first row whose characters hold the default '0' sends none of them; the NUL byte is sent.
    CKRServiceAnsFun9999 rec;
    std::memset(&rec, 0, sizeof rec);
    rec.cCode = '0';
    const int counts[3] = {1, 0, 0};
    const int sizes[3] = {145, 0, 0};
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(999999, 1, counts, sizes), &rec, nullptr, nullptr, &frame));
    // Six fields, none sent: the row is just its bitmap with the end marker.
    EXPECT_EQ((Bytes{0x06, 0, 0, 0, 0x01, 0x80}), BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    // The character was not in the frame, so the decoder must have filled in the default; offset 8
    // is its place within the record, behind the 156 bytes of head.
    EXPECT_EQ('0', result[156 + 8]);
    rec.cCode = 0;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(999999, 1, counts, sizes), &rec, nullptr, nullptr, &frame));
    // 0x90 is the end marker plus the third field's bit, followed by the character as a plain
    // byte. Zero differs from the default '0' and so cannot be left out.
    EXPECT_EQ((Bytes{0x06, 0, 0, 0, 0x02, 0x90, 0x00}), BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    EXPECT_EQ(0, result[156 + 8]);

    // 110104: the flag defaults to the byte 1.
    CKRStockAnsFun0104 flag;
    std::memset(&flag, 0, sizeof flag);
    // Equal to this field's default, so again only the marker is sent. Leaving the flag at 0 would
    // put a byte into the row.
    flag.cFlag = 1;
    const int fsizes[3] = {101, 0, 0};
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(110104, 1, counts, fsizes), &flag, nullptr, nullptr, &frame));
    EXPECT_EQ((Bytes{0x03, 0, 0, 0, 0x01, 0x80}), BodyOf(frame));
    ASSERT_EQ(0, kit::DecompressAns(frame, &result));
    EXPECT_EQ(1, result[156]);
}

TEST(TradeAnswer, OrderQueryExampleLayout) {
    const int counts[3] = {2, 0, 0};
    const int sizes[3] = {464, 0, 0};
    const Bytes rows = kit::NoiseRecords(2, 464, 5);
    Bytes frame, result;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140303, 1, counts, sizes), rows.data(), nullptr, nullptr, &frame));
    const Bytes body = BodyOf(frame);
    EXPECT_EQ(33, kr::row::GetWord(body.data()));
    // Row 1: its prefix, then a five-byte bitmap whose fifth byte alone carries the marker.
    const size_t width = (body[4] & 0x80) ? 2 : 1;
    const unsigned char* bitmap = body.data() + 4 + width;
    // 33 fields at seven to a byte need five bytes. The first four must not carry the marker, or a
    // reader would stop early and take the rest of the bitmap for values.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, bitmap[i] & 0x80);
    EXPECT_NE(0, bitmap[4] & 0x80);
}

TEST(TradeAnswer, DecompressResults) {
    const int counts[3] = {1, 0, 0};
    const int sizes[3] = {16, 0, 0};
    const int64_t row[2] = {1, 2};
    Bytes good;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140511, 1, counts, sizes), row, nullptr, nullptr, &good));
    const Bytes body = BodyOf(good);
    // Overwrites just the leading length word, so head and body stay valid and the result depends
    // on U alone. For this frame the honest value is 156 + 16 = 172; 160 leaves four bytes for a
    // row of 16.
    auto withU = [&](int32_t u) {
        Bytes f = good;
        kr::row::PutWord(f.data(), u);
        return f;
    };
    const int negative[3] = {-1, 0, 0};
    // Ten bytes are fewer than the 16 the decoder writes per row. The frame using it has U = 166,
    // in keeping with the head, so the row size is what gets refused.
    const int small[3] = {10, 0, 0};
    // Together with wide this announces 16 + 1000 * 8 bytes, hence 8172 with the head. The layout
    // has one set, so the thousand rows need no bytes in the body.
    const int many[3] = {1, 1000, 0};
    const int wide[3] = {16, 8, 0};
    const int login[3] = {0, 2, 0};
    const int loginSizes[3] = {244, 119, 0};
    struct Case {
        const char* what;
        Bytes frame;
        int result;
        size_t resultSize;
    } cases[] = {
        {"good", good, KR_TRADE_OK, 172},
        {"head alone", withU(156), KR_TRADE_HEAD_ONLY, 156},
        {"below the head fields", withU(100), KR_TRADE_E_SHORT, 0},
        {"rows past the result", withU(160), KR_TRADE_E_MALFORMED, 0},
        {"unknown number", kit::RawAnsFrame(172, kit::AnsHead(140999, 1, counts, sizes), body),
         KR_TRADE_NO_BODY_DECODER, 172},
        {"negative count", kit::RawAnsFrame(172, kit::AnsHead(140511, 1, negative, sizes), body),
         KR_TRADE_E_MALFORMED, 0},
        {"row smaller than the decoder writes", kit::RawAnsFrame(166, kit::AnsHead(140511, 1, counts, small), body),
         KR_TRADE_E_MALFORMED, 0},
        {"set 2 rows beyond a one-set layout", kit::RawAnsFrame(8172, kit::AnsHead(140511, 2, many, wide), body),
         KR_TRADE_OK, 8172},
        {"set count 2 with set 2 missing", kit::RawAnsFrame(638, kit::AnsHead(110100, 2, login, loginSizes), Bytes{0, 0, 0, 0}),
         KR_TRADE_E_MALFORMED, 0},
        {"truncated", Bytes(good.begin(), good.end() - 1), KR_TRADE_E_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes result;
        EXPECT_EQ(c.result, kit::DecompressAns(c.frame, &result));
        EXPECT_EQ(c.resultSize, result.size());
    }
}

// The failures a caller can cause: a number without a body coder, a negative row count and a row
// size of 8 where the coder needs 16.
TEST(TradeAnswer, CompressResults) {
    const int counts[3] = {1, 0, 0};
    const int sizes[3] = {16, 0, 0};
    const int neg[3] = {-2, 0, 0};
    const int64_t row[2] = {1, 2};
    Bytes frame;
    EXPECT_EQ(KR_TRADE_E_NO_BODY, kit::CompressAns(kit::AnsHead(140999, 1, counts, sizes), row, nullptr, nullptr, &frame));
    EXPECT_EQ(KR_TRADE_E_BAD_HEAD, kit::CompressAns(kit::AnsHead(140511, 1, neg, sizes), row, nullptr, nullptr, &frame));
    const int shortSizes[3] = {8, 0, 0};
    EXPECT_EQ(KR_TRADE_E_BAD_HEAD,
              kit::CompressAns(kit::AnsHead(140511, 1, counts, shortSizes), row, nullptr, nullptr, &frame));
    // Set count 0: the head row alone, whatever the counts say.
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140511, 0, counts, sizes), nullptr, nullptr, nullptr, &frame));
    EXPECT_TRUE(BodyOf(frame).empty());
    // 100003: head only.
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(100003, 1, counts, sizes), row, nullptr, nullptr, &frame));
    EXPECT_TRUE(BodyOf(frame).empty());
    Bytes result;
    EXPECT_EQ(0, kit::DecompressAns(frame, &result));
    // The body is empty, but the head announces one row of 16 bytes, and decompression still makes
    // room for it: 156 + 16.
    EXPECT_EQ(172u, result.size());
}
