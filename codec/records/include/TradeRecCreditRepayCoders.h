// Row coders: Credit repayment, collateral transfer and debt query rows (120200-120204).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecCreditRepay.h"

namespace kr {
namespace records {

using namespace kr::row;

// Bits 0-12 (bytes 0-295), shared by the securities repayment, collateral
// transfer and securities-loan debt requests.
template <class Rec, int N, class... Tail>
using CreditSecurityRequestLayout = Layout<Rec, N,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nMarket
    Txt<224, 16>,                            // 9     szHolderAccount
    Txt<240, 32>,                            // 10    szSeat
    SecCode<272>,                            // 11-12 szSecCode
    Tail...>;

using LayoutTradeReq120200 = CreditSecurityRequestLayout<CKRCreditReqFun0200, 16,
    Txt<296, 24>,                            // 13    szBatchNo
    Chr<320>,                                // 14    cRepayMode
    I64<321, Const<100>>>;                   // 15    llQuantity

// Bits 0-7 (bytes 0-191), shared by the securities repayment and collateral
// transfer answers.
template <class Rec, int N, class... Tail>
using CreditResultLayout = Layout<Rec, N,
    I32<0>,                                  // 0     nResult
    Txt<4, 96>,                              // 1     szResultMsg
    Txt<100, 24>,                            // 2     szOrderNo
    Txt<124, 24>,                            // 3     szBatchNo
    I32<148>,                                // 4     nMarket
    Txt<152, 16>,                            // 5     szHolderAccount
    SecCode<168>,                            // 6-7   szSecCode
    Tail...>;

using LayoutTradeAns120200 = CreditResultLayout<CKRCreditAnsFun0200, 10,
    Chr<192>,                                // 8     cRepayMode
    I64<193, Const<100>>>;                   // 9     llQuantity

using LayoutTradeReq120201 = Layout<CKRCreditReqFun0201, 13,
    Common<0>,                               // 0-7   Common
    Chr<220>,                                // 8     cCurrency
    I32<221>,                                // 9     nMarket
    Txt<225, 16>,                            // 10    szHolderAccount
    Chr<241>,                                // 11    cRepayMode
    Dbl<242, 3>>;                            // 12    dAmount

// Decoder only: the answer body coder of 120201 codes these rows itself (with
// this layout's Encode), field count 8.
using LayoutTradeAns120201 = Layout<CKRCreditAnsFun0201, 8,
    I32<0>,                                  // 0     nResult
    Txt<4, 96>,                              // 1     szResultMsg
    Txt<100, 24>,                            // 2     szOrderNo
    Chr<124>,                                // 3     cCurrency
    I32<125>,                                // 4     nMarket
    Txt<129, 16>,                            // 5     szHolderAccount
    Chr<145>,                                // 6     cRepayMode
    Dbl<146, 3>>;                            // 7     dAmount

using LayoutTradeReq120202 = CreditSecurityRequestLayout<CKRCreditReqFun0202, 19,
    Txt<296, 24>,                            // 13    szBatchNo
    I32<320>,                                // 14    nTradeType
    I64<324, Const<100>>,                    // 15    llQuantity
    Txt<332, 16>,                            // 16    szCpFundAccount
    Txt<348, 16>,                            // 17    szCpHolderAccount
    Txt<364, 32>>;                           // 18    szCpSeat

using LayoutTradeAns120202 = CreditResultLayout<CKRCreditAnsFun0202, 12,
    I32<192>,                                // 8     nTradeType
    I64<196, Const<100>>,                    // 9     llQuantity
    Txt<204, 16>,                            // 10    szCpFundAccount
    Txt<220, 16>>;                           // 11    szCpHolderAccount

using LayoutTradeReq120203 = CreditSecurityRequestLayout<CKRCreditReqFun0203, 13>;

using LayoutTradeReq120204 = Layout<CKRCreditReqFun0204, 9,
    Common<0>,                               // 0-7   Common
    Chr<220>>;                               // 8     cCurrency

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq120200);
KR_DECLARE_ROW_CODERS(TradeAns120200);
KR_DECLARE_ROW_CODERS(TradeReq120201);
KR_DECLARE_ROW_DECODER(TradeAns120201);
KR_DECLARE_ROW_CODERS(TradeReq120202);
KR_DECLARE_ROW_CODERS(TradeAns120202);
KR_DECLARE_ROW_CODERS(TradeReq120203);
KR_DECLARE_ROW_CODERS(TradeReq120204);
