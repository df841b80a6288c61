// Field lists of the market-data-center heads and rows, in presence-bit
// order (RowLayout.h and KrMarketRowCoder.h tell the descriptors).
#pragma once

#include "FeedRows.h"
#include "KrHeads.h"
#include "KrMarketRowCoder.h"

namespace feed {

using namespace krmkt;

// Repeated groups of one table line each.
#define KR_I32x4(o) I32<o>, I32<o + 4>, I32<o + 8>, I32<o + 12>
// The argument is the offset of the group's first element, and each macro adds the element steps.
// Arguments are pasted without parentheses, which works for sums such as o + 16, but a > in one
// would close the template list.
#define KR_I32x5(o) KR_I32x4(o), I32<o + 16>
// The second half starts 16 bytes on, behind four int32, so the group spans 32 bytes.
#define KR_I32x8(o) KR_I32x4(o), KR_I32x4(o + 16)
// Steps of 32 bytes match the span of KR_I32x8. The group takes 128 bytes and 32 presence bits:
// the one at 184 in AnsFun2000 ends at 312, where the second begins.
#define KR_I32x32(o) KR_I32x8(o), KR_I32x8(o + 32), KR_I32x8(o + 64), KR_I32x8(o + 96)
#define KR_U32x5(o) U32<o>, U32<o + 4>, U32<o + 8>, U32<o + 12>, U32<o + 16>
// Ten values span 40 bytes; in StockPrice the group at 72 therefore ends at 112, where the next
// Ladder starts.
#define KR_U32x10(o) KR_U32x5(o), KR_U32x5(o + 20)
// The step is 8 bytes here. Using KR_U32x5 in its place would describe the wrong bytes yet still
// count five fields, so a check of the count alone would pass.
#define KR_I64x5(o) I64<o>, I64<o + 8>, I64<o + 16>, I64<o + 24>, I64<o + 32>
// Six doubles span 48 bytes: in ETFInfo from 60 up to the I32 at 108.
#define KR_DBLx6(o) MDbl<o>, MDbl<o + 8>, MDbl<o + 16>, MDbl<o + 24>, MDbl<o + 32>, MDbl<o + 40>

// ---- heads ----------------------------------------------------------------

// Request head, 19 fields.
using ReqHead = Layout<KR_struMarketFrameHead, 19, I32<0, Delta<196>>, I32<4>, I32<8>, I32<12>, KR_I32x5(16),
                       KR_I32x5(36), Chr<56>, I64<57>, Date<65>, Time<69>, I32<73>>;
// Answer head, 20 fields.
using AnsHead = Layout<KR_struMarketAnsFrameHead, 20, I32<0, Delta<196>>, I32<4>, I32<8>, I64<12>, I32<20>,
                       Txt<24, 128>, I32<152, Delta<1>>, KR_I32x5(156), KR_I32x5(176), Date<196>, Time<200>,
                       Chr<204>>;

// ---- request rows ---------------------------------------------------------

using LoginReq = Layout<KRMD_struLoginReq, 4, Txt<0, 16>, Txt<16, 32>, I32<48>, I32<52>>;
using ReqParam = Layout<KRMD_struReqParam, 1, I32<0>>;
using CodeListInfo = Layout<KRMD_struCodeListInfo, 2, I32<0>, I32<4>>;
using TickReq = Layout<KRMD_struTickReq, 3, I32<0>, Time<4>, I32<8>>;
using ReqFun102 = Layout<KRMD_struReqFun102, 3, I32<0>, I32<4>, Time<8>>;
using RankingReq = Layout<KRMD_struRankingReq, 4, KR_I32x4(0)>;
using ReqFun2000 = Layout<KRMD_struReqFun2000, 3, Txt<0, 16>, Txt<16, 32>, Txt<48, 200>>;
using ReqFun9001 = Layout<KRMD_struReqFun9001, 2, I32<0>, I64<4>>;
using FileReq = Layout<KRMD_struFileReq, 4, I32<0>, Txt<4, 50>, I32<54>, I32<58>>;

// ---- answer rows: codes, logins, ETF lists and basic information ----------

using SecurityCode = Layout<KRMD_struSecurityCode, 7, I32<0>, I32<4>, Txt<8, 16>, Txt<24, 24>, Txt<48, 32>,
                            Flag<80>, I32<81>>;
using LoginAns = Layout<KRMD_struLoginAns, 38, Txt<0, 128>, I32<128>, I32<132>, I32<136>, Date<140>, I32<144>,
                        KR_I32x32(148)>;
using IntRow = Layout<KRMD_struIntRow, 1, I32<0>>;
using ETFInfo = Layout<KRMD_struETFInfo, 17, Chr<0>, Txt<1, 24>, I32<25>, Txt<29, 16>, Chr<45>, Chr<46>, Chr<47>,
                       Date<48>, Date<52>, I32<56>, KR_DBLx6(60), I32<108>>;
using ETFBasket = Layout<KRMD_struETFBasket, 6, Txt<0, 24>, Txt<24, 32>, I32<56>, Chr<60>, MDbl<61>, MDbl<69>>;

// Field list shared by the undated and the dated row; o is where the block starts. The reference
// offsets of the Rel fields must carry o as well: with o = 4 the first RelI32 becomes <114, 110>,
// and 110 is where Date<o + 106> lands. The block holds 39 fields in 220 bytes, so in
// DatedBasicInfo the field behind it sits at 4 + 220 = 224. A field added here changes the counts
// of both layouts and that offset.
#define KR_BASICINFO(o)                                                                                            \
    Txt<o + 0, 16>, Txt<o + 16, 24>, Txt<o + 40, 24>, Txt<o + 64, 8>, Txt<o + 72, 16>, Txt<o + 88, 4>, Chr<o + 92>, \
        Chr<o + 93>, I64<o + 94>, U32<o + 102>, Date<o + 106>, RelI32<o + 110, o + 106>,                            \
        RelI32<o + 114, o + 110>, RelI32<o + 118, o + 110>, RelI32<o + 122, o + 110>, Chr<o + 126>, I64<o + 127>,  \
        U32<o + 135>, RelU32<o + 139, o + 135>, U32<o + 143>, Chr<o + 147>, RelU32<o + 148, o + 135>,              \
        RelU32<o + 152, o + 135>, MDbl<o + 156>, I32<o + 164>, I32<o + 168>, KR_I64x5(o + 172), Chr0<o + 212>,      \
        Chr0<o + 213>, Chr0<o + 214>, Chr0<o + 215>, Chr0<o + 216>, Chr0<o + 217>, Chr0<o + 218>, Chr0<o + 219>
using OptionBasicInfo = Layout<KRMD_struOptionBasicInfo, 39, KR_BASICINFO(0)>;
using DatedBasicInfo = Layout<KRMD_struDatedBasicInfo, 41, Date<0>, KR_BASICINFO(4), U32<224>>;

// ---- answer rows: prices, ticks, rankings and statistics -------------------

using StockPrice = Layout<KRMD_struStockPrice, 62, I32<0>, Time<4>, I32<8>, U32<12>, RelU32<16, 12>, RelU32<20, 12>,
                          RelU32<24, 12>, RelU32<28, 12>, Ladder<32, 28, 10>, KR_U32x10(72), Ladder<112, 28, 10>,
                          KR_U32x10(152), U32<192>, I64<196>, MDbl<204>, I64<212>, I64<220>, RelU32<228, 28>,
                          RelU32<232, 28>, I32<236>, I32<240>, RelU32<244, 12>, RelU32<248, 12>, U32<252>,
                          U32<256>, U32<260>>;
using OptionPrice = Layout<KRMD_struOptionPrice, 46, I32<0>, Time<4>, I64<8>, I64<16>, MDbl<24>, U32<32>,
                           RelU32<36, 32>, RelU32<40, 32>, I64<44>, RelU32<52, 32>, RelU32<56, 32>, RelU32<60, 32>,
                           Ladder<64, 60, 5>, KR_I64x5(84), Ladder<124, 60, 5>, KR_I64x5(144), RelU32<184, 32>,
                           Status<188, int32_t>, I64<196>, RelU32<204, 32>, RelU32<208, 32>, RelU32<212, 32>>;
using FuturePrice = Layout<KRMD_struFuturePrice, 41, I32<0>, Time<4>, Txt<8, 9>, Txt<17, 31>, U32<48>, U32<52>,
                           MDbl<56>, RelU32<64, 52>, RelU32<68, 52>, RelU32<72, 52>, RelU32<76, 52>, I64<80>,
                           MDbl<88>, MDbl<96>, RelU32<104, 52>, RelU32<108, 52>, RelU32<112, 52>, RelU32<116, 52>,
                           MDbl<120>, MDbl<128>, Ladder<136, 76, 5>, KR_U32x5(156), Ladder<176, 76, 5>,
                           KR_U32x5(196), RelU32<216, 52>>;
using AnsFun20 = Layout<KRMD_struAnsFun20, 43, I32<0>, Date<4>, Time<8>, I64<12>, I64<20>, MDbl<28>, U32<36>,
                        RelU32<40, 36>, RelU32<44, 36>, I64<48>, RelU32<56, 36>, RelU32<60, 36>, RelU32<64, 36>,
                        Ladder<68, 64, 5>, KR_I64x5(88), Ladder<128, 64, 5>, KR_I64x5(148), RelU32<188, 36>,
                        Status<192, uint32_t>>;
using StockBrief = Layout<KRMD_struStockBrief, 9, I32<0>, Time<4>, U32<8>, RelU32<12, 8>, RelU32<16, 8>,
                          RelU32<20, 8>, RelU32<24, 8>, I64<28>, MDbl<36>>;
using OptionIndex = Layout<KRMD_struOptionIndex, 3, I32<0>, I32<4>, I64<8>>;
using StockTick = Layout<KRMD_struStockTick, 14, I32<0>, Time<4>, I32<8>, U32<12>, RelU32<16, 12>, RelU32<20, 12>,
                         RelU32<24, 12>, RelU32<28, 12>, I64<32>, MDbl<40>, I64<48>, I64<56>, U32<64>, U32<68>>;
using FutureTick = Layout<KRMD_struFutureTick, 15, I32<0>, Time<4>, U32<8>, U32<12>, MDbl<16>, RelU32<24, 12>,
                          RelU32<28, 12>, RelU32<32, 12>, RelU32<36, 12>, I64<40>, MDbl<48>, MDbl<56>,
                          RelU32<64, 12>, RelU32<68, 12>, RelU32<72, 12>>;
using OptionTick = Layout<KRMD_struOptionTick, 22, I32<0>, Time<4>, I64<8>, I64<16>, MDbl<24>, U32<32>,
                          RelU32<36, 32>, RelU32<40, 32>, I64<44>, RelU32<52, 32>, RelU32<56, 32>, RelU32<60, 32>,
                          RelU32<64, 32>, Status<68, int32_t>>;
using Ranking = Layout<KRMD_struRanking, 3, I32<0>, I32<4>, I64<8>>;
using StatValue = Layout<KRMD_struStatValue, 1, I64<0>>;
using ClosePrice = Layout<KRMD_struClosePrice, 10, Date<0>, U32<4>, RelU32<8, 4>, RelU32<12, 4>, RelU32<16, 4>,
                          RelU32<20, 4>, I64<24>, MDbl<32>, U32<40>, I32<44>>;

// ---- answer rows: operation files and the other kinds ----------------------

using FileInfo = Layout<KRMD_struFileInfo, 2, I32<0>, I64<4>>;
using FileName = Layout<KRMD_struFileName, 3, Txt<0, 50>, I32<50>, I32<54>>;
using FileBlock = Layout<KRMD_struFileBlock, 2, I32<0>, Block<4, 0>>;
using FileVersion = Layout<KRMD_struFileVersion, 3, I32<0>, I64<4>, I64<12>>;
using FileEntry = Layout<KRMD_struFileEntry, 6, I32<0>, I32<4>, Txt<8, 50>, I32<58>, I32<62>, Txt<66, 128>>;
using AnsFun2 = Layout<KRMD_struAnsFun2, 1, Time<0>>;
using AnsFun2000 = Layout<KRMD_struAnsFun2000, 69, Txt<0, 128>, Txt<128, 16>, Txt<144, 32>, I32<176>, I32<180>,
                          KR_I32x32(184), KR_I32x32(312)>;
using AnsFun2101 = Layout<KRMD_struAnsFun2101, 3, I32<0>, Date<4>, I32<8>>;
using AnsFun2101Item = Layout<KRMD_struAnsFun2101Item, 5, I32<0>, I32<4>, Txt<8, 16>, Txt<24, 24>, Txt<48, 32>>;
using AnsFun2300 = Layout<KRMD_struAnsFun2300, 3, I32<0>, Time<4>, Txt<8, 128>>;
using AnsFun2301 = Layout<KRMD_struAnsFun2301, 3, I32<0>, Date<4>, RelI32<8, 4>>;

// Every field list covers its record's coded bytes and uses all its bits.
template <class L>
constexpr bool Full() {
    // Encoder and decoder bits are counted apart, and both must equal the number declared as
    // Layout's second argument. A descriptor added without raising that number, or one whose two
    // directions use different numbers of bits, stops the build instead of shifting the presence
    // bits of the fields behind it.
    return L::kEncodedBits == L::kFieldCount && L::kDecodedBits == L::kFieldCount;
}
// The heads end at 73 + 4 = 77 and 204 + 1 = 205 bytes. An I64 at offset 57 needs a packed record;
// with natural alignment the struct would no longer match these offsets.
static_assert(Full<ReqHead>() && Full<AnsHead>() && ReqHead::kCoversRecord && AnsHead::kCoversRecord, "");
// These compare counts only: a missing or doubled descriptor is caught, a wrong offset among the
// right number of fields is not.
static_assert(Full<LoginReq>() && Full<TickReq>() && Full<ReqFun102>() && Full<RankingReq>(), "");
// Txt takes an offset and a width, so the texts of ReqFun2000 start at 0, 16 and 48 and end at
// 248.
static_assert(Full<ReqFun2000>() && Full<ReqFun9001>() && Full<FileReq>() && Full<CodeListInfo>(), "");
// Measured against a named coded size instead of the record: the last field, an I32 at 81, ends at
// byte 85.
static_assert(Full<SecurityCode>() && Extent<SecurityCode>() == KRMD_SECURITYCODE_CODED_SIZE, "");
// LoginAns adds up as 6 single fields and the group of 32, giving 38; ETFInfo as 11 and 6, giving
// 17.
static_assert(Full<LoginAns>() && LoginAns::kCoversRecord && Full<ETFInfo>() && ETFInfo::kCoversRecord, "");
static_assert(Full<ETFBasket>() && ETFBasket::kCoversRecord, "");
static_assert(Full<OptionBasicInfo>() && OptionBasicInfo::kCoversRecord, "");
// One date, the 39 shared fields and one trailing U32 make 41.
static_assert(Full<DatedBasicInfo>() && DatedBasicInfo::kCoversRecord, "");
// A Ladder uses one bit per level: two ladders and two U32 groups of 10 give 40, and 22 single
// fields bring the total to 62.
static_assert(Full<StockPrice>() && StockPrice::kCoversRecord, "");
// The 17 single fields and four groups of five give 37, so Status accounts for the other 9 of the
// 46 bits, although only 8 bytes lie between 188 and the I64 at 196.
static_assert(Full<OptionPrice>() && OptionPrice::kCoversRecord, "");
// Both ladders refer to the field at 76, which itself refers to 52; the list keeps each reference
// ahead of the fields that use it.
static_assert(Full<FuturePrice>() && FuturePrice::kCoversRecord, "");
// Up to Status this is OptionPrice with a Date inserted at 4, so offsets and references are 4
// higher, such as 36 for 32 and 64 for 60. The two lists share no macro, so a change to one must
// be repeated by hand.
static_assert(Full<AnsFun20>() && AnsFun20::kCoversRecord, "");
static_assert(Full<StockBrief>() && StockBrief::kCoversRecord && Full<StockTick>() && StockTick::kCoversRecord, "");
static_assert(Full<FutureTick>() && FutureTick::kCoversRecord, "");
// 13 single fields and the 9 bits of Status make 22.
static_assert(Full<OptionTick>() && OptionTick::kCoversRecord, "");
// Block counts as one field whatever its length, so FileBlock needs 2 bits.
static_assert(Full<ClosePrice>() && ClosePrice::kCoversRecord && Full<FileBlock>() && FileBlock::kCoversRecord, "");
static_assert(Full<FileName>() && Full<FileVersion>() && Full<FileEntry>() && FileEntry::kCoversRecord, "");
// AnsFun2000 has 5 single fields and two groups of 32, together 69.
static_assert(Full<AnsFun2000>() && AnsFun2000::kCoversRecord && Full<AnsFun2101Item>(), "");
static_assert(Full<AnsFun2300>() && Full<AnsFun2301>() && Full<AnsFun2101>(), "");

}  // namespace feed
