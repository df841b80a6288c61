// Row coders: Credit account query rows (120300-120305).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecCreditQuery.h"

namespace kr {
namespace records {

using namespace kr::row;

using LayoutTradeAns120300 = Layout<CKRCreditAnsFun0300, 11,
    I32<0>,                                  // 0     nMarket
    SecCode<4>,                              // 1-2   szSecCode
    Txt<28, 24>,                             // 3     szSecName
    Triple<52>,                              // 4-6   szPosition
    I32<92>,                                 // 7     nInteger
    Dbl<96, 4>,                              // 8     dAmount1
    Dbl<104, 4>,                             // 9     dAmount2
    Dbl<112, 4>>;                            // 10    dAmount3

using LayoutTradeAns120302 = Layout<CKRCreditAnsFun0302, 20,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    Chr<40>,                                 // 3     cCurrency
    Dbl<41, 3>,                              // 4     dAvailable
    Dbl<49, 3>,                              // 5     dAmount2
    Dbl<57, 3>,                              // 6     dAmount3
    Dbl<65, 3>,                              // 7     dAmount4
    Dbl<73, 3>,                              // 8     dAmount5
    Dbl<81, 3>,                              // 9     dAmount6
    Dbl<89, 3>,                              // 10    dAmount7
    Dbl<97, 3>,                              // 11    dAmount8
    Dbl<105, 3>,                             // 12    dAmount9
    Dbl<113, 3>,                             // 13    dAmount10
    Dbl<121, 3>,                             // 14    dAmount11
    Dbl<129, 3>,                             // 15    dAmount12
    Dbl<137, 3>,                             // 16    dAmount13
    Dbl<145, 3>,                             // 17    dAmount14
    Dbl<153, 3>,                             // 18    dAmount15
    Dbl<161, 3>>;                            // 19    dAmount16

using LayoutTradeReq120303 = Layout<CKRCreditReqFun0303, 22,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    I32<224>,                                // 9     nMarket
    Txt<228, 16>,                            // 10    szHolderAccount
    SecCode<244>,                            // 11-12 szSecCode
    Txt<268, 24>,                            // 13    szOrderNo
    Chr<292>,                                // 14    cDebtStatus
    I32<293, Delta<20130101>>,               // 15    nStartDate
    I32<297, SameRow<293>>,                  // 16    nEndDate
    Chr<301>,                                // 17    cDirection
    I32<302>,                                // 18    nRowCount
    Triple<306>>;                            // 19-21 szPosition

using LayoutTradeAns120303 = Layout<CKRCreditAnsFun0303, 21,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    I32<40>,                                 // 3     nMarket
    Txt<44, 16>,                             // 4     szHolderAccount
    Txt<60, 32>,                             // 5     szText1
    SecCode<92>,                             // 6-7   szSecCode
    Txt<116, 24>,                            // 8     szSecName
    Triple<140>,                             // 9-11  szPosition
    Txt<180, 24>,                            // 12    szOrderNo
    Txt<204, 24>,                            // 13    szText2
    Chr<228>,                                // 14    cFlag1
    Chr<229>,                                // 15    cFlag2
    I32<230, Delta<20130101>>,               // 16    nDate
    I64<234>,                                // 17    llInteger1
    Dbl<242, 3>,                             // 18    dAmount1
    I64<250>,                                // 19    llInteger2
    Dbl<258, 3>>;                            // 20    dAmount2

using LayoutTradeAns120305 = Layout<CKRCreditAnsFun0305, 25,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    I32<40>,                                 // 3     nMarket
    Txt<44, 16>,                             // 4     szHolderAccount
    SecCode<60>,                             // 5-6   szSecCode
    Txt<84, 24>,                             // 7     szSecName
    Triple<108>,                             // 8-10  szPosition
    Chr<148>,                                // 11    cFlag
    I64<149>,                                // 12    llShareBalance
    I64<157>,                                // 13    llSellableQty
    I64<165>,                                // 14    llCreateRedeemQty
    I64<173>,                                // 15    llHoldingQty
    I64<181>,                                // 16    llFrozenQty
    I64<189, Const<80000>>,                  // 17    llCostPrice
    I64<197, SameRow<189>>,                  // 18    llPrice2
    Dbl<205, 3>,                             // 19    dAmount1
    Dbl<213, 3>,                             // 20    dMarketValue
    Dbl<221, 3>,                             // 21    dFloatProfit
    Dbl<229, 3>,                             // 22    dAmount4
    Chr<237>,                                // 23    cFlag2
    Dbl<238, 4>>;                            // 24    dAmount5

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns120300);
KR_DECLARE_ROW_CODERS(TradeAns120302);
KR_DECLARE_ROW_CODERS(TradeReq120303);
KR_DECLARE_ROW_CODERS(TradeAns120303);
KR_DECLARE_ROW_CODERS(TradeAns120305);
