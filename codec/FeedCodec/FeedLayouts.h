// Field lists of the market-data-center heads and rows, in coding order. Each
// entry is one presence bit; see KrMarketRowCoder.h for the codings.
#pragma once

#include "FeedRows.h"
#include "KrMarketRowCoder.h"

namespace feed {

using namespace krmkt;

#define KR_LAYOUT(Name, ...)                                   \
    constexpr Field k##Name[] = {__VA_ARGS__};                 \
    using Name = Layout<k##Name, sizeof(k##Name) / sizeof(Field)>

// Repeated groups.
#define KR_I32x5(o) I32(o), I32(o + 4), I32(o + 8), I32(o + 12), I32(o + 16)
#define KR_I32x8(o) KR_I32x5(o), I32(o + 20), I32(o + 24), I32(o + 28)
#define KR_I32x32(o) KR_I32x8(o), KR_I32x8(o + 32), KR_I32x8(o + 64), KR_I32x8(o + 96)
#define KR_U32x5(o) U32(o), U32(o + 4), U32(o + 8), U32(o + 12), U32(o + 16)
#define KR_U32x10(o) KR_U32x5(o), KR_U32x5(o + 20)
#define KR_I64x5(o) I64(o), I64(o + 8), I64(o + 16), I64(o + 24), I64(o + 32)
#define KR_CHRx8(o) Chr(o, 0), Chr(o + 1, 0), Chr(o + 2, 0), Chr(o + 3, 0), \
                    Chr(o + 4, 0), Chr(o + 5, 0), Chr(o + 6, 0), Chr(o + 7, 0)
#define KR_LADDER5(o, x) Ladder(o, x, 0), Ladder(o + 4, x, 1), Ladder(o + 8, x, 2), \
                         Ladder(o + 12, x, 3), Ladder(o + 16, x, 4)
#define KR_LADDER10(o, x) KR_LADDER5(o, x), Ladder(o + 20, x, 5), Ladder(o + 24, x, 6), \
                          Ladder(o + 28, x, 7), Ladder(o + 32, x, 8), Ladder(o + 36, x, 9)

// ---- heads ----------------------------------------------------------------

// Request head (77 bytes as the transport fills it), 19 fields.
KR_LAYOUT(ReqHead, Delta(0, 196), I32(4), I32(8), I32(12), KR_I32x5(16), KR_I32x5(36), Chr(56, '0'),
          I64(57), Date(65), Time(69), I32(73));
// Answer head (205 bytes), 20 fields.
KR_LAYOUT(AnsHead, Delta(0, 196), I32(4), I32(8), I64(12), I32(20), Txt(24, 128), Delta(152, 1),
          KR_I32x5(156), KR_I32x5(176), Date(196), Time(200), Chr(204, '0'));

// ---- request rows ---------------------------------------------------------

KR_LAYOUT(LoginReq, Txt(0, 16), Txt(16, 32), I32(48), I32(52));
KR_LAYOUT(IntRow, I32(0));  // KRMD_struReqParam and KRMD_struIntRow
KR_LAYOUT(CodeListInfo, I32(0), I32(4));
KR_LAYOUT(TickReq, I32(0), Time(4), I32(8));
KR_LAYOUT(ReqFun102, I32(0), I32(4), Time(8));
KR_LAYOUT(RankingReq, I32(0), I32(4), I32(8), I32(12));
KR_LAYOUT(ReqFun2000, Txt(0, 16), Txt(16, 32), Txt(48, 200));
KR_LAYOUT(ReqFun9001, I32(0), I64(4));
KR_LAYOUT(FileReq, I32(0), Txt(4, 50), I32(54), I32(58));

// ---- answer rows: codes, logins, ETF lists and basic information ----------

KR_LAYOUT(SecurityCode, I32(0), I32(4), Txt(8, 16), Txt(24, 24), Txt(48, 32), Flag(80), I32(81));
KR_LAYOUT(LoginAns, Txt(0, 128), I32(128), I32(132), I32(136), Date(140), I32(144), KR_I32x32(148));
KR_LAYOUT(ETFInfo, Chr(0, '0'), Txt(1, 24), I32(25), Txt(29, 16), Chr(45, '0'), Chr(46, '0'), Chr(47, '0'),
          Date(48), Date(52), I32(56), Dbl(60), Dbl(68), Dbl(76), Dbl(84), Dbl(92), Dbl(100), I32(108));
KR_LAYOUT(ETFBasket, Txt(0, 24), Txt(24, 32), I32(56), Chr(60, '0'), Dbl(61), Dbl(69));

#define KR_BASICINFO(o)                                                                                  \
    Txt(o + 0, 16), Txt(o + 16, 24), Txt(o + 40, 24), Txt(o + 64, 8), Txt(o + 72, 16), Txt(o + 88, 4),   \
        Chr(o + 92, '0'), Chr(o + 93, '0'), I64(o + 94), U32(o + 102), Date(o + 106),                    \
        RelI32(o + 110, o + 106), RelI32(o + 114, o + 110), RelI32(o + 118, o + 110),                    \
        RelI32(o + 122, o + 110), Chr(o + 126, '0'), I64(o + 127), U32(o + 135),                         \
        RelU32(o + 139, o + 135), U32(o + 143), Chr(o + 147, '0'), RelU32(o + 148, o + 135),             \
        RelU32(o + 152, o + 135), Dbl(o + 156), I32(o + 164), I32(o + 168), I64(o + 172), I64(o + 180),  \
        I64(o + 188), I64(o + 196), I64(o + 204), KR_CHRx8(o + 212)
KR_LAYOUT(OptionBasicInfo, KR_BASICINFO(0));
KR_LAYOUT(DatedBasicInfo, Date(0), KR_BASICINFO(4), U32(224));

// ---- answer rows: prices, ticks, rankings and statistics -------------------

KR_LAYOUT(StockPrice, I32(0), Time(4), I32(8), U32(12), RelU32(16, 12), RelU32(20, 12), RelU32(24, 12),
          RelU32(28, 12), KR_LADDER10(32, 28), KR_U32x10(72), KR_LADDER10(112, 28), KR_U32x10(152), U32(192),
          I64(196), Dbl(204), I64(212), I64(220), RelU32(228, 28), RelU32(232, 28), I32(236), I32(240),
          RelU32(244, 12), RelU32(248, 12), U32(252), U32(256), U32(260));
KR_LAYOUT(OptionPrice, I32(0), Time(4), I64(8), I64(16), Dbl(24), U32(32), RelU32(36, 32), RelU32(40, 32),
          I64(44), RelU32(52, 32), RelU32(56, 32), RelU32(60, 32), KR_LADDER5(64, 60), KR_I64x5(84),
          KR_LADDER5(124, 60), KR_I64x5(144), RelU32(184, 32), KR_CHRx8(188), I32(192), I64(196),
          RelU32(204, 32), RelU32(208, 32), RelU32(212, 32));
KR_LAYOUT(FuturePrice, I32(0), Time(4), Txt(8, 9), Txt(17, 31), U32(48), U32(52), Dbl(56), RelU32(64, 52),
          RelU32(68, 52), RelU32(72, 52), RelU32(76, 52), I64(80), Dbl(88), Dbl(96), RelU32(104, 52),
          RelU32(108, 52), RelU32(112, 52), RelU32(116, 52), Dbl(120), Dbl(128), KR_LADDER5(136, 76),
          KR_U32x5(156), KR_LADDER5(176, 76), KR_U32x5(196), RelU32(216, 52));
KR_LAYOUT(AnsFun20, I32(0), Date(4), Time(8), I64(12), I64(20), Dbl(28), U32(36), RelU32(40, 36),
          RelU32(44, 36), I64(48), RelU32(56, 36), RelU32(60, 36), RelU32(64, 36), KR_LADDER5(68, 64),
          KR_I64x5(88), KR_LADDER5(128, 64), KR_I64x5(148), RelU32(188, 36), KR_CHRx8(192), U32(196));
KR_LAYOUT(StockBrief, I32(0), Time(4), U32(8), RelU32(12, 8), RelU32(16, 8), RelU32(20, 8), RelU32(24, 8),
          I64(28), Dbl(36));
KR_LAYOUT(IndexRow, I32(0), I32(4), I64(8));  // KRMD_struOptionIndex and KRMD_struRanking
KR_LAYOUT(StockTick, I32(0), Time(4), I32(8), U32(12), RelU32(16, 12), RelU32(20, 12), RelU32(24, 12),
          RelU32(28, 12), I64(32), Dbl(40), I64(48), I64(56), U32(64), U32(68));
KR_LAYOUT(FutureTick, I32(0), Time(4), U32(8), U32(12), Dbl(16), RelU32(24, 12), RelU32(28, 12),
          RelU32(32, 12), RelU32(36, 12), I64(40), Dbl(48), Dbl(56), RelU32(64, 12), RelU32(68, 12),
          RelU32(72, 12));
KR_LAYOUT(OptionTick, I32(0), Time(4), I64(8), I64(16), Dbl(24), U32(32), RelU32(36, 32), RelU32(40, 32),
          I64(44), RelU32(52, 32), RelU32(56, 32), RelU32(60, 32), RelU32(64, 32), KR_CHRx8(68), I32(72));
KR_LAYOUT(StatValue, I64(0));
KR_LAYOUT(ClosePrice, Date(0), U32(4), RelU32(8, 4), RelU32(12, 4), RelU32(16, 4), RelU32(20, 4), I64(24),
          Dbl(32), U32(40), I32(44));

// ---- answer rows: operation files and the other kinds ----------------------

KR_LAYOUT(FileInfo, I32(0), I64(4));
KR_LAYOUT(FileName, Txt(0, 50), I32(50), I32(54));
KR_LAYOUT(FileBlock, I32(0), Block(4, 0));
KR_LAYOUT(FileVersion, I32(0), I64(4), I64(12));
KR_LAYOUT(FileEntry, I32(0), I32(4), Txt(8, 50), I32(58), I32(62), Txt(66, 128));
KR_LAYOUT(AnsFun2, Time(0));
KR_LAYOUT(AnsFun2000, Txt(0, 128), Txt(128, 16), Txt(144, 32), I32(176), I32(180), KR_I32x32(184),
          KR_I32x32(312));
KR_LAYOUT(AnsFun2101, I32(0), Date(4), I32(8));
KR_LAYOUT(AnsFun2101Item, I32(0), I32(4), Txt(8, 16), Txt(24, 24), Txt(48, 32));
KR_LAYOUT(AnsFun2300, I32(0), Time(4), Txt(8, 128));
KR_LAYOUT(AnsFun2301, I32(0), Date(4), RelI32(8, 4));

// Field counts and extents as the protocol states them.
static_assert(ReqHead::count == 19 && AnsHead::count == 20, "");
static_assert(LoginReq::count == 4 && TickReq::count == 3 && ReqFun102::count == 3, "");
static_assert(RankingReq::count == 4 && ReqFun2000::count == 3 && ReqFun9001::count == 2, "");
static_assert(FileReq::count == 4 && FileReq::extent == sizeof(KRMD_struFileReq), "");
static_assert(SecurityCode::count == 7 && SecurityCode::extent == KRMD_SECURITYCODE_CODED_SIZE, "");
static_assert(LoginAns::count == 38 && LoginAns::extent == sizeof(KRMD_struLoginAns), "");
static_assert(ETFInfo::count == 17 && ETFInfo::extent == sizeof(KRMD_struETFInfo), "");
static_assert(ETFBasket::count == 6 && ETFBasket::extent == sizeof(KRMD_struETFBasket), "");
static_assert(OptionBasicInfo::count == 39 && OptionBasicInfo::extent == sizeof(KRMD_struOptionBasicInfo), "");
static_assert(DatedBasicInfo::count == 41 && DatedBasicInfo::extent == sizeof(KRMD_struDatedBasicInfo), "");
static_assert(StockPrice::count == 62 && StockPrice::extent == sizeof(KRMD_struStockPrice), "");
static_assert(OptionPrice::count == 46 && OptionPrice::extent == sizeof(KRMD_struOptionPrice), "");
static_assert(FuturePrice::count == 41 && FuturePrice::extent == sizeof(KRMD_struFuturePrice), "");
static_assert(AnsFun20::count == 43 && AnsFun20::extent == sizeof(KRMD_struAnsFun20), "");
static_assert(StockBrief::count == 9 && StockBrief::extent == sizeof(KRMD_struStockBrief), "");
static_assert(IndexRow::extent == sizeof(KRMD_struOptionIndex) && IndexRow::extent == sizeof(KRMD_struRanking), "");
static_assert(StockTick::count == 14 && StockTick::extent == sizeof(KRMD_struStockTick), "");
static_assert(FutureTick::count == 15 && FutureTick::extent == sizeof(KRMD_struFutureTick), "");
static_assert(OptionTick::count == 22 && OptionTick::extent == sizeof(KRMD_struOptionTick), "");
static_assert(ClosePrice::count == 10 && ClosePrice::extent == sizeof(KRMD_struClosePrice), "");
static_assert(FileBlock::extent == sizeof(KRMD_struFileBlock) && FileName::extent == sizeof(KRMD_struFileName), "");
static_assert(FileVersion::extent == sizeof(KRMD_struFileVersion) && FileEntry::count == 6, "");
static_assert(FileEntry::extent == sizeof(KRMD_struFileEntry), "");
static_assert(AnsFun2000::count == 69 && AnsFun2000::extent == sizeof(KRMD_struAnsFun2000), "");
static_assert(AnsFun2101Item::extent == sizeof(KRMD_struAnsFun2101Item), "");
static_assert(AnsFun2300::extent == sizeof(KRMD_struAnsFun2300) && AnsFun2301::extent == 12, "");

}  // namespace feed
