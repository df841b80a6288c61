// Field lists of the market protocol's heads and rows, in presence-bit order
// (RowLayout.h and KrMarketRowCoder.h tell the descriptors).
#pragma once

#include "FeedRows.h"
#include "KrMarketRowCoder.h"
#include "TickRows.h"

namespace tick {

using namespace krmkt;

// The run macros expand to bare comma-separated descriptors, so each element takes its own
// presence bit in list order. KR_TICK_I32x5(156) gives int32 fields at 156, 160, 164, 168 and 172,
// and the next run can start at 176. Arguments stand in sums without parentheses, so pass a plain
// number or a sum.
#define KR_TICK_I32x5(o) I32<o>, I32<o + 4>, I32<o + 8>, I32<o + 12>, I32<o + 16>
#define KR_TICK_U32x10(o) U32<o>, U32<o + 4>, U32<o + 8>, U32<o + 12>, U32<o + 16>, \
                          U32<o + 20>, U32<o + 24>, U32<o + 28>, U32<o + 32>, U32<o + 36>
// The second argument p is the offset of the base field in the same row. The base must stand
// earlier in the list, since the decoder needs its value before it can rebuild these four.
#define KR_TICK_REL4(o, p) RelU32<o, p>, RelU32<o + 4, p>, RelU32<o + 8, p>, RelU32<o + 12, p>
// Ten relative fields made of 4 + 4 + 2: the second group starts 16 bytes on and the last two
// stand at o + 32 and o + 36, 40 bytes in all.
#define KR_TICK_REL10(o, p) KR_TICK_REL4(o, p), KR_TICK_REL4(o + 16, p), RelU32<o + 32, p>, RelU32<o + 36, p>
// These are 64-bit fields, so the step is 8 and a run takes 40 bytes: KR_TICK_Q5(204, 88) ends at
// 244, where the next int32 run of Ans40004 begins.
#define KR_TICK_Q5(o, q) RelI64<o, q>, RelI64<o + 8, q>, RelI64<o + 16, q>, RelI64<o + 24, q>, RelI64<o + 32, q>
#define KR_TICK_DBL5(o) MDbl<o>, MDbl<o + 8>, MDbl<o + 16>, MDbl<o + 24>, MDbl<o + 32>
#define KR_TICK_DBL10(o) KR_TICK_DBL5(o), KR_TICK_DBL5(o + 40)
// Five groups of ten doubles, 80 bytes apart, make 400 bytes. In Ans20003 they start at 320 and
// end at 720.
#define KR_TICK_DBL50(o) KR_TICK_DBL10(o), KR_TICK_DBL10(o + 80), KR_TICK_DBL10(o + 160), \
                         KR_TICK_DBL10(o + 240), KR_TICK_DBL10(o + 320)

// ---- heads ----------------------------------------------------------------

// Request head, 41 bytes, 10 fields.
using ReqHead = Layout<KR_struMarketReqHead, 10, I32<0, Delta<196>>, I32<4>, I32<8, Delta<100000>>, I32<12>,
                       I32<16, Delta<1>>, Chr<20>, I64<21>, Date<29>, Time<33>, I32<37>>;
// Answer head: the market-data-center answer head, with the function number
// coded against 100000.
using AnsHead = Layout<KR_struMarketAnsFrameHead, 20, I32<0, Delta<196>>, I32<4>, I32<8, Delta<100000>>, I64<12>,
                       I32<20>, Txt<24, 128>, I32<152, Delta<1>>, KR_TICK_I32x5(156), KR_TICK_I32x5(176), Date<196>,
                       Time<200>, Chr<204>>;

// ---- request rows ---------------------------------------------------------

using ReqTextInt = Layout<KRMK_struReqTextInt, 2, Txt<0, 16>, I32<16>>;
using ReqTextIntTimes = Layout<KRMK_struReqTextIntTimes, 4, Txt<0, 16>, I32<16>, Time<20>, Time<24>>;
using ReqInt = Layout<KRMK_struReqInt, 1, I32<0>>;
using ReqLongTextInt = Layout<KRMK_struReqLongTextInt, 2, Txt<0, 32>, I32<32>>;

// ---- answer rows ----------------------------------------------------------

using Ans20002 = Layout<KRMK_struAns20002, 9, I32<0>, I32<4>, Txt<8, 16>, Txt<24, 32>, I32<56>, I32<60>, Chr<64>,
                        Chr<65>, I64<66>>;
using Ans20003 = Layout<KRMK_struAns20003, 114, I32<0>, Date<4>, Time<8>, I32<12>, Txt<16, 16>, Txt<32, 32>, I32<64>,
                        I32<68>, U32<72>, KR_TICK_REL4(76, 72), KR_TICK_REL10(92, 72), KR_TICK_U32x10(132),
                        KR_TICK_REL10(172, 72), KR_TICK_U32x10(212), U32<252>, I64<256>, MDbl<264>, I64<272>,
                        I64<280>, RelU32<288, 72>, I32<296>, I32<300>, RelU32<304, 72>, RelU32<308, 72>, Txt<312, 8>,
                        KR_TICK_DBL50(320)>;
using Ans20005 = Layout<KRMK_struAns20005, 18, Date<0>, Time<4>, Txt<8, 16>, Txt<24, 32>, I32<56>, I32<60>, U32<64>,
                        KR_TICK_REL4(68, 64), U32<84>, I64<88>, MDbl<96>, I64<104>, I64<112>, RelU32<120, 64>,
                        RelU32<124, 64>>;
using Ans20011 = Layout<KRMK_struAns20011, 17, Chr<0>, Txt<1, 16>, I32<17>, Txt<21, 16>, Chr<37>, Chr<38>, Chr<39>,
                        Date<40>, Date<44>, I32<48>, KR_TICK_DBL5(52), MDbl<92>, I32<100>>;
using Ans20011Set2 = Layout<KRMK_struAns20011Set2, 6, Txt<0, 16>, Txt<16, 24>, I32<40>, Chr<44>, MDbl<45>, MDbl<53>>;
using Ans20013 = Layout<KRMK_struAns20013, 1, I32<0>>;
using Ans21005 = Layout<KRMK_struAns21005, 3, Txt<0, 16>, I32<16>, I32<20>>;
using Ans21006 = Layout<KRMK_struAns21006, 2, I32<0>, I32<4>>;
// Q, the int64 at 88, is coded before the fields at 72 and 80 that refer to it.
using Ans40004 = Layout<KRMK_struAns40004, 63, Date<0>, Txt<4, 32>, I32<36>, Txt<40, 32>,
                        Ordered<72, 96, I64<88>, RelI64<72, 88>, RelI64<80, 88>>, MDbl<96>, RelI64<104, 88>,
                        RelI64<112, 88>, RelI64<120, 88>, I32<128>, MDbl<132>, MDbl<140>, RelI64<148, 88>,
                        RelI64<156, 88>, RelI64<164, 88>, RelI64<172, 88>, MDbl<180>, MDbl<188>, I32<196>, I32<200>,
                        KR_TICK_Q5(204, 88), KR_TICK_I32x5(244), KR_TICK_Q5(264, 88), KR_TICK_I32x5(304),
                        RelI64<324, 88>, KR_TICK_DBL10(332), KR_TICK_DBL10(412)>;

// Compares the presence bits used by the encoder and by the decoder with the declared field count.
// If either side handled fewer or more fields, later bits would shift and the two would disagree
// on the frame, so the build stops instead.
template <class L>
constexpr bool Full() {
    return L::kEncodedBits == L::kFieldCount && L::kDecodedBits == L::kFieldCount;
}
static_assert(Full<ReqHead>() && ReqHead::kCoversRecord && Full<AnsHead>() && AnsHead::kCoversRecord, "");
static_assert(Full<ReqTextInt>() && Full<ReqTextIntTimes>() && Full<ReqInt>() && Full<ReqLongTextInt>(), "");
static_assert(ReqTextIntTimes::kCoversRecord && ReqLongTextInt::kCoversRecord, "");
// The int64 at 66 is not aligned, so this holds only for a packed record of 66 + 8 = 74 bytes.
static_assert(Full<Ans20002>() && Ans20002::kCoversRecord, "");
// No descriptor names bytes 292 to 295, between the field at 288 and the one at 296, so full
// coverage cannot be asserted here. The extent of the list is compared with the record size
// instead.
static_assert(Full<Ans20003>() && Extent<Ans20003>() == int(sizeof(KRMK_struAns20003)), "");
static_assert(Full<Ans20005>() && Ans20005::kCoversRecord, "");
static_assert(Full<Ans20011>() && Ans20011::kCoversRecord, "");
static_assert(Full<Ans20011Set2>() && Ans20011Set2::kCoversRecord, "");
static_assert(Full<Ans20013>() && Full<Ans21005>() && Ans21005::kCoversRecord && Full<Ans21006>(), "");
// The Ordered group counts as three fields although it is one entry in the list; with it the count
// comes to 63.
static_assert(Full<Ans40004>() && Ans40004::kCoversRecord, "");

}  // namespace tick
