// Row coders of the option contract query, order, cancel, maximum-quantity and covered-transfer rows (140122, 140200-140204).
// The layouts are the field lists the coders are generated from; callers
// size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionOrder.h"

namespace kr {
namespace records {
using namespace kr::row;

// CKROptionReqFun0122
using LayoutTradeReq140122 = Layout<CKROptionReqFun0122, 19,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMode
    I32<224>,                      // 9 nMarket
    Txt<228, 16>,                  // 10 szContractCode
    SecCode<244>,                  // 11-12 szSecCode
    Chr<268>,                      // 13 cOptionKind
    Chr<269>,                      // 14 cDirection
    I32<270>,                      // 15 nRowCount
    Triple<274>>;                  // 16-18 szPosition

// CKROptionAnsFun0122
using LayoutTradeAns140122 = Layout<CKROptionAnsFun0122, 35,
    I32<0>,                        // 0 nLeading
    Txt<4, 16>,                    // 1 szContractCode
    Txt<20, 24>,                   // 2 szTradeCode
    Txt<44, 40>,                   // 3 szContractName
    Chr<84>,                       // 4 cCallPut
    SecCode<85>,                   // 5-6 szSecCode
    Txt<109, 24>,                  // 7 szUnderlying
    Chr<133>,                      // 8 cFlag1
    Triple<134>,                   // 9-11 szPosition
    Chr<174>,                      // 12 cFlag2
    I32<175>,                      // 13 nContractUnit
    I32<179>,                      // 14 nNumber
    I32<183, Delta<20130101>>,     // 15 nDeliveryDate
    I32<187, Delta<20130101>>,     // 16 nLastTradeDate
    I32<191, Delta<20130101>>,     // 17 nExpireDate
    I32<195, Delta<20130101>>,     // 18 nExerciseDate
    I64<199, Const<80000>>,        // 19 llRefPrice
    I64<207, Const<80000>>,        // 20 llPrice2
    I64<215, SameRow<199>>,        // 21 llPrice3
    I64<223, SameRow<199>>,        // 22 llPrice4
    I64<231, Const<80000>>,        // 23 llPrice5
    Dbl<239, 3>,                   // 24 dRatio
    I64<247>,                      // 25 llMarketMaxQty
    I64<255>,                      // 26 llMarketMinQty
    I64<263>,                      // 27 llLimitMaxQty
    I64<271>,                      // 28 llLimitMinQty
    Chr<279>,                      // 29 cStatus[0]
    Chr<280>,                      // 30 cStatus[1]
    Chr<281>,                      // 31 cStatus[2]
    Chr<282>,                      // 32 cStatus[3]
    Chr<283>,                      // 33 cStatus[4]
    Chr<284>>;                     // 34 cStatus[5]

// CKROptionReqFun0200
using LayoutTradeReq140200 = Layout<CKROptionReqFun0200, 19,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    Txt<272, 16>,                  // 11 szContractCode
    Txt<288, 24>,                  // 12 szBatchNo
    I32<312>,                      // 13 nTradeType
    Chr<316>,                      // 14 cOpenClose
    Chr<317>,                      // 15 cCovered
    I32<318>,                      // 16 nPriceType
    I64<322, Const<100>>,          // 17 llQuantity
    I64<330, Const<80000>>>;       // 18 llPrice

// CKROptionAnsFun0200
using LayoutTradeAns140200 = Layout<CKROptionAnsFun0200, 13,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    Txt<100, 24>,                  // 2 szOrderNo
    Txt<124, 24>,                  // 3 szBatchNo
    I32<148>,                      // 4 nMarket
    Txt<152, 16>,                  // 5 szHolderAccount
    Txt<168, 16>,                  // 6 szContractCode
    I32<184>,                      // 7 nTradeType
    Chr<188>,                      // 8 cOpenClose
    Chr<189>,                      // 9 cCovered
    I32<190>,                      // 10 nPriceType
    I64<194, Const<100>>,          // 11 llQuantity
    I64<202, Const<80000>>>;       // 12 llPrice

// CKROptionReqFun0201
using LayoutTradeReq140201 = Layout<CKROptionReqFun0201, 24,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    Txt<272, 16>,                  // 11 szContractCode
    Txt<288, 24>,                  // 12 szOrderNo
    Txt<312, 24>,                  // 13 szDeclareNo
    Txt<336, 24>,                  // 14 szBatchNo
    I32<360>,                      // 15 nTradeType
    Chr<364>,                      // 16 cOpenClose
    Chr<365>,                      // 17 cCovered
    I32<366>,                      // 18 nPriceType
    I32<370, Delta<20130101>>,     // 19 nOrderDate
    I32<374, Delta<93000>>,        // 20 nOrderTime
    I64<378, Const<100>>,          // 21 llQuantity
    I64<386, Const<80000>>,        // 22 llPrice
    I64<394, Const<100>>>;         // 23 llFilledQuantity

// CKROptionReqFun0202
using LayoutTradeReq140202 = Layout<CKROptionReqFun0202, 18,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    Txt<272, 16>,                  // 11 szContractCode
    Txt<288, 24>,                  // 12 szBatchNo
    I32<312>,                      // 13 nTradeType
    Chr<316>,                      // 14 cOpenClose
    Chr<317>,                      // 15 cCovered
    I32<318>,                      // 16 nPriceType
    I64<322, Const<80000>>>;       // 17 llPrice

// CKROptionAnsFun0202
using LayoutTradeAns140202 = Layout<CKROptionAnsFun0202, 12,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    I64<100>,                      // 2 llMaxQuantity
    Txt<108, 24>,                  // 3 szBatchNo
    I32<132>,                      // 4 nMarket
    Txt<136, 16>,                  // 5 szHolderAccount
    Txt<152, 16>,                  // 6 szContractCode
    I32<168>,                      // 7 nTradeType
    Chr<172>,                      // 8 cOpenClose
    Chr<173>,                      // 9 cCovered
    I32<174>,                      // 10 nPriceType
    I64<178, Const<80000>>>;       // 11 llPrice

// CKROptionReqFun0203
using LayoutTradeReq140203 = Layout<CKROptionReqFun0203, 20,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    Txt<272, 16>,                  // 11 szContractCode
    SecCode<288>,                  // 12-13 szSecCode
    Txt<312, 24>,                  // 14 szBatchNo
    I32<336>,                      // 15 nTradeType
    I64<340, Const<100>>,          // 16 llQuantity
    Txt<348, 16>,                  // 17 szPeerFundAccount
    Txt<364, 16>,                  // 18 szPeerHolderAccount
    Txt<380, 32>>;                 // 19 szPeerSeat

// CKROptionAnsFun0203
using LayoutTradeAns140203 = Layout<CKROptionAnsFun0203, 13,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    Txt<100, 24>,                  // 2 szOrderNo
    Txt<124, 24>,                  // 3 szBatchNo
    I32<148>,                      // 4 nMarket
    Txt<152, 16>,                  // 5 szHolderAccount
    Txt<168, 16>,                  // 6 szContractCode
    SecCode<184>,                  // 7-8 szSecCode
    I32<208>,                      // 9 nTradeType
    I64<212, Const<100>>,          // 10 llQuantity
    Txt<220, 16>,                  // 11 szPeerFundAccount
    Txt<236, 16>>;                 // 12 szPeerHolderAccount

// CKROptionReqFun0204
using LayoutTradeReq140204 = Layout<CKROptionReqFun0204, 19,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    Txt<272, 16>,                  // 11 szContractCode
    SecCode<288>,                  // 12-13 szSecCode
    Txt<312, 24>,                  // 14 szBatchNo
    I32<336>,                      // 15 nTradeType
    Txt<340, 16>,                  // 16 szPeerFundAccount
    Txt<356, 16>,                  // 17 szPeerHolderAccount
    Txt<372, 32>>;                 // 18 szPeerSeat

// CKROptionAnsFun0204
using LayoutTradeAns140204 = Layout<CKROptionAnsFun0204, 12,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    I64<100>,                      // 2 llAvailQuantity
    Txt<108, 24>,                  // 3 szBatchNo
    I32<132>,                      // 4 nMarket
    Txt<136, 16>,                  // 5 szHolderAccount
    Txt<152, 16>,                  // 6 szContractCode
    SecCode<168>,                  // 7-8 szSecCode
    I32<192>,                      // 9 nTradeType
    Txt<196, 16>,                  // 10 szPeerFundAccount
    Txt<212, 16>>;                 // 11 szPeerHolderAccount

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq140122);
KR_DECLARE_ROW_CODERS(TradeAns140122);
KR_DECLARE_ROW_CODERS(TradeReq140200);
KR_DECLARE_ROW_CODERS(TradeAns140200);
KR_DECLARE_ROW_CODERS(TradeReq140201);
KR_DECLARE_ROW_CODERS(TradeReq140202);
KR_DECLARE_ROW_CODERS(TradeAns140202);
KR_DECLARE_ROW_CODERS(TradeReq140203);
KR_DECLARE_ROW_CODERS(TradeAns140203);
KR_DECLARE_ROW_CODERS(TradeReq140204);
KR_DECLARE_ROW_CODERS(TradeAns140204);
