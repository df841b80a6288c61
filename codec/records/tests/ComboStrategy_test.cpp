// The combination strategy list and the combination functions 140511 and
// 140512: typed fields sent again on every row, full-width texts, and the
// sender's field count.
#include "TradeRecComboStrategyCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

// Combination strategy rows are encoded as a set, compared with hand-built bytes or flag counts,
// and decoded again. The list tests share a helper that fills fields near both ends of the layout,
// so an error in field order shows up in the bytes. Other tests fill texts to their full width, or
// decode with a smaller field count than was encoded to see which fields vanish.
TEST(ComboStrategyRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq140511, EncodeTradeReq140511, DecodeTradeReq140511, 51101),
        KR_LAYOUT_CASE(R::LayoutTradeReq140512, EncodeTradeReq140512, DecodeTradeReq140512, 51201),
        KR_LAYOUT_CASE(R::LayoutTradeAns140512, EncodeTradeAns140512, DecodeTradeAns140512, 51202),
        KR_LAYOUT_CASE(R::LayoutTradeReq140513, EncodeTradeReq140513, DecodeTradeReq140513, 51301),
        KR_LAYOUT_CASE(R::LayoutTradeAns140513, EncodeTradeAns140513, DecodeTradeAns140513, 51302),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// Builds one zeroed row per code and gives all of them the same other fields, so rows with equal
// codes are identical.
std::vector<CKROptionAnsFun0513> Strategies(const std::vector<const char*>& codes) {
    std::vector<CKROptionAnsFun0513> rows(codes.size(), Zero<CKROptionAnsFun0513>());
    for (size_t i = 0; i < codes.size(); ++i) {
        SetText(rows[i].szStrategyCode, codes[i]);
        rows[i].nMinLegs = 2;
        rows[i].groups[0].cChars[0] = '1';
        // Group 4 holds the highest flags used here, 33 and 34, while group 1 supplies flag 7.
        // Zero groups in between must add no values.
        rows[i].groups[3].dAmount2 = 0.5;
        rows[i].groups[3].cChar5 = 'Z';
    }
    return rows;
}

TEST(ComboStrategyRows, StrategyListRepeatsItsFields) {
    // The equal pair shows that unchanged fields are sent again; the third row shows that a
    // changed code replaces the previous one.
    const std::vector<CKROptionAnsFun0513> rows = Strategies({"KS", "KS", "CNSJC"});
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140513>(EncodeTradeAns140513, rows);
    EXPECT_EQ(36, coded.word);
    // Strategy code (bit 1), minimum legs (5), group 1 char 1 (7), group 4
    // amount 2 (33) and char 5 (34, byte 4 under 0x02 and 0x01): on every row.
    const Bytes second = Cat({{0x22, 0x40, 0, 0, 0x03, 0x80}, Str("KS", 40), I32(2), {'1'}, Dbl(0.5, 3), {'Z'}});
    // Bits 1 and 5 give 0x20 + 0x02 = 0x22, and bit 7 opens the next byte as 0x40. Bit 35 is
    // unset, so the sixth byte holds only the end mark. The values follow in flag order.
    EXPECT_EQ(second, coded.rows[1]);
    // The first row has nothing before it, yet its bytes match the repeat, because a non-zero
    // typed field is sent either way.
    EXPECT_EQ(coded.rows[0], coded.rows[1]);
    const auto back = DecodeSet<CKROptionAnsFun0513>(DecodeTradeAns140513, coded.rows, 36);
    EXPECT_STREQ("KS", back[1].szStrategyCode);
    EXPECT_STREQ("CNSJC", back[2].szStrategyCode);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << i;
}

TEST(ComboStrategyRows, FullWidthTextsOnLaterRows) {
    std::vector<CKROptionAnsFun0513> rows = Strategies({"KS", "KS"});
    const std::string t63(63, 'q');
    SetText(rows[1].szText2, t63);  // 63 characters and the terminator
    // With the terminator, 39 characters fill all 40 bytes of the code. The long texts are on the
    // second row, so they must replace shorter ones from the first.
    SetText(rows[1].szStrategyCode, std::string(39, 'w'));
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140513>(EncodeTradeAns140513, rows);
    const auto back = DecodeSet<CKROptionAnsFun0513>(DecodeTradeAns140513, coded.rows, 36);
    // Building a string from the field reads up to the terminator, so the comparison also needs
    // that byte to come back in the right place.
    EXPECT_EQ(t63, std::string(back[1].szText2));
    EXPECT_EQ(std::string(39, 'w'), std::string(back[1].szStrategyCode));
    EXPECT_TRUE(SameBytes(rows[1], back[1]));
}

TEST(ComboStrategyRows, StrategyListRequestAsTheWindowSendsIt) {
    auto row = Zero<CKROptionReqFun0513>();
    SetText(row.Common + 40, 32, "branch");
    const Coded c = EncodeRow<R::LayoutTradeReq140513>(EncodeTradeReq140513, row, nullptr);
    EXPECT_EQ(14, c.word);
    // Bytes 40 to 71 of the common block are field 3, hence 0x40 >> 3 = 0x08. Fourteen flags fill
    // two bytes, and the second has nothing but the end mark.
    EXPECT_EQ(Cat({{0x08, 0x80}, Str("branch", 32)}), c.bytes);
}

TEST(ComboStrategyRows, LastFieldsFollowTheSendersCount) {
    std::vector<CKROptionReqFun0512> req(2, Zero<CKROptionReqFun0512>());
    SetText(req[0].szText3, "last");
    SetText(req[1].szText3, "last");
    const CodedSet reqCoded = EncodeSet<R::LayoutTradeReq140512>(EncodeTradeReq140512, req);
    EXPECT_EQ(17, reqCoded.word);
    EXPECT_STREQ("last", DecodeSet<CKROptionReqFun0512>(DecodeTradeReq140512, reqCoded.rows, 17)[1].szText3);
    // With a count of 16 the decoder stops after bit 15, so the text under bit 16 stays empty
    // although the row carries it.
    EXPECT_STREQ("", DecodeSet<CKROptionReqFun0512>(DecodeTradeReq140512, reqCoded.rows, 16)[1].szText3);

    std::vector<CKROptionAnsFun0512> ans(2, Zero<CKROptionAnsFun0512>());
    for (auto& r : ans) {
        SetText(r.szText1, "t1");
        SetText(r.szText16, "t16");
        SetText(r.szText17, "t17");
        // At 127 characters plus the terminator, this makes the last field a long one, so the cut
        // below has to skip a large value.
        SetText(r.szText18, std::string(127, 'r'));
    }
    const CodedSet ansCoded = EncodeSet<R::LayoutTradeAns140512>(EncodeTradeAns140512, ans);
    EXPECT_EQ(33, ansCoded.word);
    const auto full = DecodeSet<CKROptionAnsFun0512>(DecodeTradeAns140512, ansCoded.rows, 33);
    // Three fields fewer leaves out bits 30 to 32, which are texts 16, 17 and 18.
    const auto cut = DecodeSet<CKROptionAnsFun0512>(DecodeTradeAns140512, ansCoded.rows, 30);
    // The second row is checked as well, since a dropped field must not reappear there through the
    // row before it.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameBytes(ans[i], full[i]));
        EXPECT_STREQ("t1", cut[i].szText1);
        EXPECT_STREQ("", cut[i].szText16);
        EXPECT_STREQ("", cut[i].szText17);
        EXPECT_STREQ("", cut[i].szText18);
    }
}

}  // namespace
