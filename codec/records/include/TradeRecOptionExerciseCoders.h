// Row coders of the automatic-exercise agreements (140500-140503), the
// covered transferable-quantity query (140504) and yesterday's option
// positions (140505).
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionHistoryCoders.h"

namespace kr {
namespace records {
using namespace kr::row;

// Request of 140500.
using LayoutTradeReq140500 = Layout<CKROptionReqFun0500, 17,
    Common<0>,                                                  // 0-7
    I32<220>, Txt<224, 16>, Txt<240, 32>, Txt<272, 16>,         // 8-11
    Txt<288, 24>, I32<312>, I32<316>, Dbl<320, 6>, I64<328>>;   // 12-16

// Answer of 140500 and 140501.
using LayoutTradeAns140500 = Layout<CKROptionAnsFun0500, 11,
    I32<0>, Txt<4, 96>, Txt<100, 24>, Txt<124, 24>,             // 0-3
    I32<148>, Txt<152, 16>, Txt<168, 16>,                       // 4-6
    I32<184>, I32<188>, Dbl<192, 6>, I64<200>>;                 // 7-10

// Request of 140501 and 140502.
using LayoutTradeReq140501 = Layout<CKROptionReqFun0501, 18,
    Common<0>,                                                  // 0-7
    I32<220>, Txt<224, 16>, Txt<240, 32>, Txt<272, 16>,         // 8-11
    Txt<288, 24>, Txt<312, 24>,                                 // 12-13
    I32<336>, I32<340>, Dbl<344, 6>, I64<352>>;                 // 14-17

// Request of 140503.
using LayoutTradeReq140503 = Layout<CKROptionReqFun0503, 19,
    Common<0>,                                                  // 0-7
    I32<220>, I32<224>, Txt<228, 16>, Txt<244, 16>,             // 8-11
    Txt<260, 24>, I32<284>, Chr<288>, I32<289>,                 // 12-15
    Triple<293>>;                                               // 16-18

// Answer of 140503.
using LayoutTradeAns140503 = Layout<CKROptionAnsFun0503, 22,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, I32<40>, Txt<44, 16>,   // 0-4
    Txt<60, 32>, Txt<92, 16>, Txt<108, 24>, Txt<132, 40>,       // 5-8
    Triple<172>,                                                // 9-11
    Txt<212, 24>, Txt<236, 24>, Chr<260>, I32<261>,             // 12-15
    I32<265, Delta<20130101>>,                                  // 16 date
    I32<269, Delta<93000>>,                                     // 17 time
    I32<273>, Dbl<277, 6>, I64<285>,                            // 18-20
    I32<293, Delta<20130101>>>;                                 // 21 exercise date

// Request of 140504: 19 in the field-count word, 14 bits used.
using LayoutTradeReq140504 = Layout<CKROptionReqFun0504, 19,
    Common<0>,                                                  // 0-7
    I32<220>, I32<224>, I32<228>, Txt<232, 16>,                 // 8-11
    SecCode<248>>;                                              // 12-13

// Answer of 140504: 12 in the field-count word, 9 bits used.
using LayoutTradeAns140504 = Layout<CKROptionAnsFun0504, 12,
    Txt<0, 16>, Txt<16, 16>, I32<32>, Txt<36, 16>,              // 0-3
    SecCode<52>,                                                // 4-5
    Txt<76, 24>, I32<100>, I64<104>>;                           // 6-8

// Answer of 140505: 33 in the field-count word, 27 bits used. The amounts
// at 263 and 271 go with 4 decimals on a set's first row, 3 after it.
using LayoutTradeAns140505 = Layout<CKROptionAnsFun0505, 33,
    KR_OPTION_POSITION_HEAD,                                    // 0-16
    I64<231>, I64<239>, I64<247>, I64<255>,                     // 17-20
    Dbl<263, 4, Dflt<>, 3>, Dbl<271, 4, Dflt<>, 3>,             // 21-22
    I64<279, Const<80000>>,                                     // 23 cost price
    Dbl<287, 3>, Dbl<295, 3>, Dbl<303, 3>>;                     // 24-26

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq140500);
KR_DECLARE_ROW_CODERS(TradeAns140500);
KR_DECLARE_ROW_CODERS(TradeReq140501);
KR_DECLARE_ROW_CODERS(TradeReq140503);
KR_DECLARE_ROW_CODERS(TradeAns140503);
// The request body coder of 140504 codes its rows itself; these two serve
// the trade journal, which writes and reads those rows back.
KR_DECLARE_ROW_CODERS(TradeReq140504);
KR_DECLARE_ROW_CODERS(TradeAns140504);
KR_DECLARE_ROW_CODERS(TradeAns140505);
