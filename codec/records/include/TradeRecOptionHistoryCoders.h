// Row coders of the option covered-position (140307), exercise-assignment
// (140308, 140322), covered-shortage (140309) and history (140320-140322)
// queries. The layouts are the field lists the coders are generated from;
// callers size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionHistory.h"

namespace kr {
namespace records {
using namespace kr::row;

// Answer of 140307.
using LayoutTradeAns140307 = Layout<CKROptionAnsFun0307, 14,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, I32<40>, Txt<44, 16>,   // 0-4
    SecCode<60>,                                                // 5-6
    Txt<84, 24>,                                                // 7
    Triple<108>,                                                // 8-10
    Chr<148>, I64<149>, I64<157>>;                              // 11-13

// Answer of 140309: the 140307 fields and one more quantity.
using LayoutTradeAns140309 = Layout<CKROptionAnsFun0309, 15,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, I32<40>, Txt<44, 16>,   // 0-4
    SecCode<60>,                                                // 5-6
    Txt<84, 24>,                                                // 7
    Triple<108>,                                                // 8-10
    Chr<148>, I64<149>, I64<157>, I64<165>>;                    // 11-14

// Bits 0-16 (offsets 0-230) of the option position rows: account texts,
// market, shareholder account, contract code, trading code and name,
// underlying code and name, position string, two code characters and the
// position side. The exercise-assignment row and yesterday's position row
// both open with them.
#define KR_OPTION_POSITION_HEAD                                                                  \
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, I32<40>, Txt<44, 16>, Txt<60, 16>, Txt<76, 24>,        \
        Txt<100, 40>, SecCode<140>, Txt<164, 24>, Triple<188>, Chr<228>, Chr<229>, Chr<230>

// Answer of 140308 and 140322.
using LayoutTradeAns140308 = Layout<CKROptionAnsFun0308, 25,
    KR_OPTION_POSITION_HEAD,                                    // 0-16
    I32<231, Delta<20130101>>,                                  // 17 date
    I64<235>,                                                   // 18
    I64<243, Const<80000>>,                                     // 19 strike price
    I64<251>, Dbl<259, 3>, Dbl<267, 3>, I64<275>, Dbl<283, 3>>; // 20-24

// Request of 140320 and 140321.
using LayoutTradeReq140320 = Layout<CKROptionReqFun0320, 22,
    Common<0>,                                                  // 0-7
    I32<220>, I32<224>, Txt<228, 16>, Txt<244, 16>,             // 8-11
    SecCode<260>,                                               // 12-13
    Txt<284, 24>,                                               // 14
    I32<308, Delta<20130101>>,                                  // 15 start date
    I32<312, SameRow<308>>,                                     // 16 end date
    Chr<316>, I32<317>,                                         // 17-18
    Triple<321>>;                                               // 19-21

// Request of 140322.
using LayoutTradeReq140322 = Layout<CKROptionReqFun0322, 20,
    Common<0>,                                                  // 0-7
    I32<220>, I32<224>, Txt<228, 16>, Txt<244, 16>, Chr<260>,   // 8-12
    I32<261, Delta<20130101>>,                                  // 13 start date
    I32<265, SameRow<261>>,                                     // 14 end date
    Chr<269>, I32<270>,                                         // 15-16
    Triple<274>>;                                               // 17-19

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns140307);
KR_DECLARE_ROW_CODERS(TradeAns140309);
KR_DECLARE_ROW_CODERS(TradeAns140308);
KR_DECLARE_ROW_CODERS(TradeReq140320);
KR_DECLARE_ROW_CODERS(TradeReq140322);
