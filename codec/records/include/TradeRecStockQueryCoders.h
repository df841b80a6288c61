// Row coders of the stock shareholder-account, fund, position, order and fill query rows (1103xx, 990002-990004).
// The layouts are the field lists the coders are generated from; callers
// size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecStockQuery.h"

namespace kr {
namespace records {
using namespace kr::row;

// CKRStockAnsFun0300
using LayoutTradeAns110300 = Layout<CKRStockAnsFun0300, 10,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szAccText3
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 24>,                   // 5 szText
    Txt<84, 32>,                   // 6 szSeat
    Chr<116>,                      // 7 cFlag1
    Chr<117>,                      // 8 cFlag2
    Chr<118>>;                     // 9 cFlag3

// CKRStockReqFun0301
using LayoutTradeReq110301 = Layout<CKRStockReqFun0301, 10,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nQueryMode
    Chr<224>>;                     // 9 cCurrency

// CKRStockAnsFun0301
using LayoutTradeAns110301 = Layout<CKRStockAnsFun0301, 12,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szAccText3
    Chr<40>,                       // 3 cCurrency
    Chr<41>,                       // 4 cFlag
    Dbl<42, 3>,                    // 5 dAvailable
    Dbl<50, 3>,                    // 6 dAmount2
    Dbl<58, 3>,                    // 7 dAmount3
    Dbl<66, 3>,                    // 8 dMarketValue
    Dbl<74, 3>,                    // 9 dAmount5
    Dbl<82, 3>,                    // 10 dTotalAssets
    Dbl<90, 3>>;                   // 11 dAmount7

// CKRStockReqFun0302
using LayoutTradeReq110302 = Layout<CKRStockReqFun0302, 18,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nQueryMode
    I32<224>,                      // 9 nMarket
    Txt<228, 16>,                  // 10 szHolderAccount
    SecCode<244>,                  // 11-12 szSecCode
    Chr<268>,                      // 13 cDirection
    I32<269>,                      // 14 nRowCount
    Triple<273>>;                  // 15-17 szPosition

// CKRStockAnsFun0302
using LayoutTradeAns110302 = Layout<CKRStockAnsFun0302, 23,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szAccText3
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    SecCode<60>,                   // 5-6 szSecCode
    Txt<84, 24>,                   // 7 szSecName
    Triple<108>,                   // 8-10 szPosition
    Chr<148>,                      // 11 cFlag
    I64<149>,                      // 12 llShareBalance
    I64<157>,                      // 13 llSellable
    I64<165>,                      // 14 llCreateRedeem
    I64<173>,                      // 15 llHolding
    I64<181>,                      // 16 llFrozen
    I64<189, Const<80000>>,        // 17 llCostPrice
    I64<197, SameRow<189>>,        // 18 llPrice2
    Dbl<205, 3>,                   // 19 dAmount1
    Dbl<213, 3>,                   // 20 dMarketValue
    Dbl<221, 3>,                   // 21 dFloatProfit
    Dbl<229, 3>>;                  // 22 dAmount4

// CKRStockReqFun0303
using LayoutTradeReq110303 = Layout<CKRStockReqFun0303, 19,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nQueryMode
    I32<224>,                      // 9 nMarket
    Txt<228, 16>,                  // 10 szHolderAccount
    SecCode<244>,                  // 11-12 szSecCode
    Txt<268, 24>,                  // 13 szOrderNo
    Chr<292>,                      // 14 cDirection
    I32<293>,                      // 15 nRowCount
    Triple<297>>;                  // 16-18 szPosition

// CKRStockAnsFun0303
using LayoutTradeAns110303 = Layout<CKRStockAnsFun0303, 27,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szAccText3
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 32>,                   // 5 szText1
    SecCode<92>,                   // 6-7 szSecCode
    Txt<116, 24>,                  // 8 szSecName
    Triple<140>,                   // 9-11 szPosition
    Txt<180, 24>,                  // 12 szOrderNo
    Txt<204, 24>,                  // 13 szText2
    Txt<228, 24>,                  // 14 szText3
    Chr<252>,                      // 15 cFlag
    Chr<253>,                      // 16 cOrderStatus
    I32<254>,                      // 17 nKind
    I32<258>,                      // 18 nInteger
    I32<262, Delta<20130101>>,     // 19 nDate
    I32<266, Delta<93000>>,        // 20 nTime
    I64<270, Const<100>>,          // 21 llOrderQty
    I64<278, Const<80000>>,        // 22 llOrderPrice
    I64<286, Const<100>>,          // 23 llFilledQty
    I64<294, SameRow<278>>,        // 24 llAvgPrice
    I64<302>,                      // 25 llCancelledQty
    Dbl<310, 3>>;                  // 26 dAmount

// CKRStockAnsFun0306
using LayoutTradeAns110305 = Layout<CKRStockAnsFun0306, 28,
    Txt<0, 8>,                     // 0 szAccText1
    Txt<8, 16>,                    // 1 szAccText2
    Txt<24, 16>,                   // 2 szAccText3
    I32<40>,                       // 3 nMarket
    Txt<44, 16>,                   // 4 szHolderAccount
    Txt<60, 32>,                   // 5 szText1
    SecCode<92>,                   // 6-7 szSecCode
    Txt<116, 24>,                  // 8 szSecName
    Triple<140>,                   // 9-11 szPosition
    Txt<180, 24>,                  // 12 szOrderNo
    Txt<204, 24>,                  // 13 szText2
    Txt<228, 24>,                  // 14 szText3
    Txt<252, 24>,                  // 15 szText4
    Chr<276>,                      // 16 cFlag
    Chr<277>,                      // 17 cFillStatus
    I32<278>,                      // 18 nKind
    I32<282>,                      // 19 nInteger
    I32<286, Delta<20130101>>,     // 20 nDate
    I32<290, Delta<93000>>,        // 21 nTime
    I64<294, Const<100>>,          // 22 llOrderQty
    I64<302, Const<80000>>,        // 23 llOrderPrice
    I64<310, Const<100>>,          // 24 llFillQty
    I64<318, SameRow<302>>,        // 25 llFillPrice
    I64<326>,                      // 26 llCancelledQty
    Dbl<334, 3>>;                  // 27 dAmount

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns110300);
KR_DECLARE_ROW_CODERS(TradeReq110301);
KR_DECLARE_ROW_CODERS(TradeAns110301);
KR_DECLARE_ROW_CODERS(TradeReq110302);
KR_DECLARE_ROW_CODERS(TradeAns110302);
KR_DECLARE_ROW_CODERS(TradeReq110303);
KR_DECLARE_ROW_CODERS(TradeAns110303);
KR_DECLARE_ROW_CODERS(TradeAns110305);
