// Row coders of the option fund, position, order and fill query rows (140301-140306, 990000, 990001).
// The layouts are the field lists the coders are generated from; callers
// size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionQuery.h"

namespace kr {
namespace records {
using namespace kr::row;

// CKROptionAnsFun0301
using LayoutTradeAns140301 = Layout<CKROptionAnsFun0301, 17,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szFundAccount
    Chr<40>,                       // 3 cCurrency
    Chr<41>,                       // 4 cCode2
    Dbl<42, 3>,                    // 5 dAvailable
    Dbl<50, 3>,                    // 6 dWithdrawable
    Dbl<58, 3>,                    // 7 dAmount3
    Dbl<66, 3>,                    // 8 dOptionMarketValue
    Dbl<74, 3>,                    // 9 dAmount5
    Dbl<82, 3>,                    // 10 dDynamicEquity
    Dbl<90, 3>,                    // 11 dAmount7
    Dbl<98, 3>,                    // 12 dAmount8
    Dbl<106, 3>,                   // 13 dMarginFrozen
    Dbl<114, 3>,                   // 14 dAmount10
    Dbl<122, 6>,                   // 15 dRiskDegree1
    Dbl<130, 6>>;                  // 16 dRiskDegree2

// CKROptionReqFun0302
using LayoutTradeReq140302 = Layout<CKROptionReqFun0302, 18,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nQueryMode
    I32<224>,                      // 9 nMarket
    Txt<228, 16>,                  // 10 szHolderAccount
    Txt<244, 16>,                  // 11 szContractCode
    Chr<260>,                      // 12 cPositionKind
    Chr<261>,                      // 13 cDirection
    I32<262>,                      // 14 nRowCount
    Triple<266>>;                  // 15-17 szPosition

// CKROptionAnsFun0302
using LayoutTradeAns140302 = Layout<CKROptionAnsFun0302, 33,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szFundAccount
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 16>,                   // 5 szContractCode
    Txt<76, 24>,                   // 6 szTradeCode
    Txt<100, 40>,                  // 7 szContractName
    SecCode<140>,                  // 8-9 szSecCode
    Txt<164, 24>,                  // 10 szUnderlyingName
    Triple<188>,                   // 11-13 szPosition
    Chr<228>,                      // 14 cCode1
    Chr<229>,                      // 15 cCode2
    Chr<230>,                      // 16 cPositionSide
    I64<231>,                      // 17 llPrevPosition
    I64<239>,                      // 18 llQuantity2
    I64<247>,                      // 19 llAvailable
    I64<255>,                      // 20 llTotalPosition
    I64<263>,                      // 21 llQuantity5
    I64<271>,                      // 22 llQuantity6
    I64<279>,                      // 23 llCurPrice
    I64<287>,                      // 24 llOpenedToday
    I64<295>,                      // 25 llClosedToday
    Dbl<303, 3>,                   // 26 dAmount1
    Dbl<311, 3>,                   // 27 dMargin
    I64<319, Const<80000>>,        // 28 llCostPrice
    Dbl<327, 3>,                   // 29 dContractCost
    Dbl<335, 3>,                   // 30 dMarketValue
    Dbl<343, 3>,                   // 31 dFloatProfit
    Dbl<351, 3>>;                  // 32 dExerciseProfit

// CKROptionReqFun0303
using LayoutTradeReq140303 = Layout<CKROptionReqFun0303, 20,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nQueryMode
    I32<224>,                      // 9 nMarket
    Txt<228, 16>,                  // 10 szHolderAccount
    Txt<244, 16>,                  // 11 szContractCode
    SecCode<260>,                  // 12-13 szSecCode
    Txt<284, 24>,                  // 14 szOrderNo
    Chr<308>,                      // 15 cDirection
    I32<309>,                      // 16 nRowCount
    Triple<313>>;                  // 17-19 szPosition

// CKROptionAnsFun0303
using LayoutTradeAns140303 = Layout<CKROptionAnsFun0303, 33,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szFundAccount
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 32>,                   // 5 szSeat
    Txt<92, 16>,                   // 6 szContractCode
    Txt<108, 24>,                  // 7 szTradeCode
    Txt<132, 40>,                  // 8 szContractName
    SecCode<172>,                  // 9-10 szSecCode
    Txt<196, 24>,                  // 11 szUnderlyingName
    Triple<220>,                   // 12-14 szPosition
    Txt<260, 24>,                  // 15 szOrderNo
    Txt<284, 24>,                  // 16 szDeclareNo
    Txt<308, 24>,                  // 17 szBatchNo
    Chr<332>,                      // 18 cCode
    Chr<333>,                      // 19 cOrderStatus
    I32<334>,                      // 20 nTradeType
    Chr<338>,                      // 21 cOpenClose
    Chr<339>,                      // 22 cCovered
    I32<340>,                      // 23 nPriceType
    I32<344, Delta<20130101>>,     // 24 nOrderDate
    I32<348, Delta<93000>>,        // 25 nOrderTime
    I64<352, Const<100>>,          // 26 llOrderQty
    I64<360, Const<80000>>,        // 27 llOrderPrice
    I64<368, Const<100>>,          // 28 llFilledQty
    I64<376, SameRow<360>>,        // 29 llAvgPrice
    I64<384>,                      // 30 llCancelledQty
    Dbl<392, 3>,                   // 31 dAmount
    Txt<400, 64>>;                 // 32 szRemark

// CKROptionAnsFun0306
using LayoutTradeAns140305 = Layout<CKROptionAnsFun0306, 33,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szFundAccount
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 32>,                   // 5 szSeat
    Txt<92, 16>,                   // 6 szContractCode
    Txt<108, 24>,                  // 7 szTradeCode
    Txt<132, 40>,                  // 8 szContractName
    SecCode<172>,                  // 9-10 szSecCode
    Txt<196, 24>,                  // 11 szUnderlyingName
    Triple<220>,                   // 12-14 szPosition
    Txt<260, 24>,                  // 15 szOrderNo
    Txt<284, 24>,                  // 16 szDeclareNo
    Txt<308, 24>,                  // 17 szBatchNo
    Txt<332, 24>,                  // 18 szFillNo
    Chr<356>,                      // 19 cCode
    Chr<357>,                      // 20 cFillStatus
    I32<358>,                      // 21 nTradeType
    Chr<362>,                      // 22 cOpenClose
    Chr<363>,                      // 23 cCovered
    I32<364>,                      // 24 nPriceType
    I32<368, Delta<20130101>>,     // 25 nFillDate
    I32<372, Delta<93000>>,        // 26 nFillTime
    I64<376, Const<100>>,          // 27 llOrderQty
    I64<384, Const<80000>>,        // 28 llOrderPrice
    I64<392, Const<100>>,          // 29 llFilledQty
    I64<400, SameRow<384>>,        // 30 llAvgPrice
    I64<408>,                      // 31 llCancelledQty
    Dbl<416, 3>>;                  // 32 dAmount

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns140301);
KR_DECLARE_ROW_CODERS(TradeReq140302);
KR_DECLARE_ROW_CODERS(TradeAns140302);
KR_DECLARE_ROW_CODERS(TradeReq140303);
KR_DECLARE_ROW_CODERS(TradeAns140303);
KR_DECLARE_ROW_CODERS(TradeAns140305);
