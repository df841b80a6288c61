// Row coders: Futures login, bill, contract, order, cancel and maximum-quantity rows (130100-130202).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecFutureOrder.h"

namespace kr {
namespace records {

using namespace kr::row;

// Five fields; the encoder stores the field count 6 (one bitmap byte).
using LayoutTradeReq130100 = Layout<CKRFutureReqFun0100, 6,
    Chr<0>,                                  // 0     cLoginType
    I32<1>,                                  // 1     nMarket
    Txt<5, 8>,                               // 2     szBranchOffice
    Txt<13, 39>,                             // 3     szAccount
    Txt<52, 32>>;                            // 4     szPassword

using LayoutTradeAns130100 = Layout<CKRFutureAnsFun0100, 11,
    Common<0>,                               // 0-7   Common
    Txt<220, 24>,                            // 8     szAnswerText
    Chr<244>,                                // 9     cFlag
    I32<245, Delta<20130101>>>;              // 10    nDate

// Decoder only: the answer body coder of 130100 codes set-3 rows itself (with
// this layout's Encode), field count 1; the number runs as differences from 100000.
using LayoutTradeAns130100Set3 = Layout<CKRFutureAnsFun0100Set3, 1,
    I32<0, Delta<100000>>>;                  // 0     nNumber

using LayoutTradeReq130120 = Layout<CKRFutureReqFun0120, 9,
    Common<0>,                               // 0-7   Common
    I32<220, Delta<20130101>>>;              // 8     nBillDate

using LayoutTradeReq130121 = Layout<CKRFutureReqFun0121, 10,
    Common<0>,                               // 0-7   Common
    I32<220, Delta<20130101>>,               // 8     nDate
    I32<224, Delta<93000>>>;                 // 9     nTime

using LayoutTradeReq130122 = Layout<CKRFutureReqFun0122, 16,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    I32<224>,                                // 9     nMarket
    Txt<228, 24>,                            // 10    szContract
    Chr<252>,                                // 11    cDirection
    I32<253>,                                // 12    nRowCount
    Triple<257>>;                            // 13-15 szPosition

using LayoutTradeAns130122 = Layout<CKRFutureAnsFun0122, 13,
    I32<0>,                                  // 0     nInteger1
    Txt<4, 24>,                              // 1     szContractCode
    Txt<28, 40>,                             // 2     szContractName
    Triple<68>,                              // 3-5   szPosition
    Chr<108>,                                // 6     cFlag
    I32<109>,                                // 7     nInteger2
    Dbl<113, 3>,                             // 8     dDecimal1
    I64<121>,                                // 9     llLong1
    I64<129>,                                // 10    llLong2
    Dbl<137, 3>,                             // 11    dDecimal2
    Dbl<145, 3>>;                            // 12    dDecimal3

// Bits 0-16 (bytes 0-329), shared by the futures order and maximum-quantity requests.
template <class Rec, int N, class... Tail>
using FutureOrderRequestLayout = Layout<Rec, N,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nMarket
    Txt<224, 16>,                            // 9     szTradeCode
    Txt<240, 32>,                            // 10    szSeat
    Txt<272, 24>,                            // 11    szContract
    Txt<296, 24>,                            // 12    szBatchNo
    I32<320>,                                // 13    nTradeType
    Chr<324>,                                // 14    cOpenClose
    Chr<325>,                                // 15    cHedgeFlag
    I32<326>,                                // 16    nPriceType
    Tail...>;

using LayoutTradeReq130200 = FutureOrderRequestLayout<CKRFutureReqFun0200, 19,
    I64<330, Const<100>>,                    // 17    llQuantity
    I64<338, Const<80000>>>;                 // 18    llPrice

using LayoutTradeAns130200 = Layout<CKRFutureAnsFun0200, 13,
    I32<0>,                                  // 0     nInteger1
    Txt<4, 96>,                              // 1     szResultMsg
    Txt<100, 24>,                            // 2     szOrderNo
    Txt<124, 24>,                            // 3     szRefText2
    I32<148>,                                // 4     nMarket
    Txt<152, 16>,                            // 5     szTradeCode
    Txt<168, 24>,                            // 6     szContract
    I32<192>,                                // 7     nTradeType
    Chr<196>,                                // 8     cOpenClose
    Chr<197>,                                // 9     cHedgeFlag
    I32<198>,                                // 10    nPriceType
    I64<202, Const<100>>,                    // 11    llQuantity
    I64<210, Const<80000>>>;                 // 12    llPrice

using LayoutTradeReq130201 = Layout<CKRFutureReqFun0201, 24,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nMarket
    Txt<224, 16>,                            // 9     szTradeCode
    Txt<240, 32>,                            // 10    szSeat
    Txt<272, 24>,                            // 11    szContract
    Txt<296, 24>,                            // 12    szOrderNo
    Txt<320, 24>,                            // 13    szDeclareNo
    Txt<344, 24>,                            // 14    szBatchNo
    I32<368>,                                // 15    nTradeType
    Chr<372>,                                // 16    cOpenClose
    Chr<373>,                                // 17    cHedgeFlag
    I32<374>,                                // 18    nPriceType
    I32<378, Delta<20130101>>,               // 19    nOrderDate
    I32<382, Delta<93000>>,                  // 20    nOrderTime
    I64<386, Const<100>>,                    // 21    llQuantity
    I64<394, Const<80000>>,                  // 22    llPrice
    I64<402, Const<100>>>;                   // 23    llFilledQty

using LayoutTradeReq130202 = FutureOrderRequestLayout<CKRFutureReqFun0202, 18,
    I64<330, Const<80000>>>;                 // 17    llPrice

using LayoutTradeAns130202 = Layout<CKRFutureAnsFun0202, 12,
    I32<0>,                                  // 0     nInteger1
    Txt<4, 96>,                              // 1     szResultMsg
    I64<100>,                                // 2     llMaxQuantity
    Txt<108, 24>,                            // 3     szRefText
    I32<132>,                                // 4     nMarket
    Txt<136, 16>,                            // 5     szTradeCode
    Txt<152, 24>,                            // 6     szContract
    I32<176>,                                // 7     nTradeType
    Chr<180>,                                // 8     cOpenClose
    Chr<181>,                                // 9     cHedgeFlag
    I32<182>,                                // 10    nPriceType
    I64<186, Const<80000>>>;                 // 11    llPrice

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq130100);
KR_DECLARE_ROW_CODERS(TradeAns130100);
KR_DECLARE_ROW_DECODER(TradeAns130100Set3);
KR_DECLARE_ROW_CODERS(TradeReq130120);
KR_DECLARE_ROW_CODERS(TradeReq130121);
KR_DECLARE_ROW_CODERS(TradeReq130122);
KR_DECLARE_ROW_CODERS(TradeAns130122);
KR_DECLARE_ROW_CODERS(TradeReq130200);
KR_DECLARE_ROW_CODERS(TradeAns130200);
KR_DECLARE_ROW_CODERS(TradeReq130201);
KR_DECLARE_ROW_CODERS(TradeReq130202);
KR_DECLARE_ROW_CODERS(TradeAns130202);
