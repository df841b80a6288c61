// Row coders: Futures fund, position, order and fill query rows (130301-130306).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecFutureQuery.h"

namespace kr {
namespace records {

using namespace kr::row;

using LayoutTradeAns130301 = Layout<CKRFutureAnsFun0301, 14,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    Chr<40>,                                 // 3     cFlag1
    Chr<41>,                                 // 4     cFlag2
    Dbl<42, 3>,                              // 5     dFundFigure1
    Dbl<50, 3>,                              // 6     dFundFigure2
    Dbl<58, 3>,                              // 7     dFundFigure3
    Dbl<66, 3>,                              // 8     dFundFigure4
    Dbl<74, 3>,                              // 9     dFundFigure5
    Dbl<82, 3>,                              // 10    dFundFigure6
    Dbl<90, 3>,                              // 11    dFundFigure7
    Dbl<98, 3>,                              // 12    dFundFigure8
    Dbl<106, 3>>;                            // 13    dFundFigure9

using LayoutTradeReq130302 = Layout<CKRFutureReqFun0302, 17,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    I32<224>,                                // 9     nMarket
    Txt<228, 16>,                            // 10    szTradeCode
    Txt<244, 24>,                            // 11    szContract
    Chr<268>,                                // 12    cDirection
    I32<269>,                                // 13    nRowCount
    Triple<273>>;                            // 14-16 szPosition

using LayoutTradeAns130302 = Layout<CKRFutureAnsFun0302, 23,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    I32<40>,                                 // 3     nMarket
    Txt<44, 16>,                             // 4     szTradeCode
    Txt<60, 24>,                             // 5     szContractCode
    Txt<84, 40>,                             // 6     szContractName
    Triple<124>,                             // 7-9   szPosition
    Chr<164>,                                // 10    cFlag1
    I32<165>,                                // 11    nInteger
    Chr<169>,                                // 12    cFlag2
    I64<170>,                                // 13    llLong1
    I64<178>,                                // 14    llLong2
    I64<186>,                                // 15    llLong3
    I64<194>,                                // 16    llLong4
    I64<202>,                                // 17    llLong5
    I64<210>,                                // 18    llLong6
    Dbl<218, 3>,                             // 19    dDecimal1
    Dbl<226, 3>,                             // 20    dDecimal2
    Dbl<234, 3>,                             // 21    dDecimal3
    Dbl<242, 3>>;                            // 22    dDecimal4

using LayoutTradeReq130303 = Layout<CKRFutureReqFun0303, 18,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    I32<224>,                                // 9     nMarket
    Txt<228, 16>,                            // 10    szTradeCode
    Txt<244, 24>,                            // 11    szContract
    Txt<268, 24>,                            // 12    szOrderNo
    Chr<292>,                                // 13    cDirection
    I32<293>,                                // 14    nRowCount
    Triple<297>>;                            // 15-17 szPosition

// Bits 0-13 (bytes 0-267), shared by the futures order and fill answers.
template <class Rec, int N, class... Tail>
using OrderFillLayout = Layout<Rec, N,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    I32<40>,                                 // 3     nMarket
    Txt<44, 16>,                             // 4     szTradeCode
    Txt<60, 32>,                             // 5     szSeat
    Txt<92, 24>,                             // 6     szContractCode
    Txt<116, 40>,                            // 7     szContractName
    Triple<156>,                             // 8-10  szPosition
    Txt<196, 24>,                            // 11    szOrderNo
    Txt<220, 24>,                            // 12    szDeclareNo
    Txt<244, 24>,                            // 13    szBatchNo
    Tail...>;

using LayoutTradeAns130303 = OrderFillLayout<CKRFutureAnsFun0303, 28,
    Chr<268>,                                // 14    cFlag
    Chr<269>,                                // 15    cOrderStatus
    I32<270>,                                // 16    nTradeType
    Chr<274>,                                // 17    cOpenClose
    Chr<275>,                                // 18    cHedgeFlag
    I32<276>,                                // 19    nPriceType
    I32<280, Delta<20130101>>,               // 20    nOrderDate
    I32<284, Delta<93000>>,                  // 21    nOrderTime
    I64<288, Const<100>>,                    // 22    llOrderQty
    I64<296, Const<80000>>,                  // 23    llOrderPrice
    I64<304, Const<100>>,                    // 24    llFilledQty
    I64<312, SameRow<296>>,                  // 25    llAvgFillPrice
    I64<320>,                                // 26    llCancelledQty
    Dbl<328, 3>>;                            // 27    dDecimal

using LayoutTradeAns130305 = OrderFillLayout<CKRFutureAnsFun0305, 29,
    Txt<268, 24>,                            // 14    szRefText4
    Chr<292>,                                // 15    cFlag
    Chr<293>,                                // 16    cFillStatus
    I32<294>,                                // 17    nTradeType
    Chr<298>,                                // 18    cOpenClose
    Chr<299>,                                // 19    cHedgeFlag
    I32<300>,                                // 20    nPriceType
    I32<304, Delta<20130101>>,               // 21    nDate
    I32<308, Delta<93000>>,                  // 22    nTime
    I64<312, Const<100>>,                    // 23    llOrderQty
    I64<320, Const<80000>>,                  // 24    llOrderPrice
    I64<328, Const<100>>,                    // 25    llFillQty
    I64<336, SameRow<320>>,                  // 26    llFillPrice
    I64<344>,                                // 27    llCancelledQty
    Dbl<352, 3>>;                            // 28    dDecimal

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns130301);
KR_DECLARE_ROW_CODERS(TradeReq130302);
KR_DECLARE_ROW_CODERS(TradeAns130302);
KR_DECLARE_ROW_CODERS(TradeReq130303);
KR_DECLARE_ROW_CODERS(TradeAns130303);
KR_DECLARE_ROW_CODERS(TradeAns130305);
