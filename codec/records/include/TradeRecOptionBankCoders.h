// Row coders: Option bank account and bank transfer rows (140400-140403).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionBank.h"

namespace kr {
namespace records {

using namespace kr::row;

// Bits 0-10 (bytes 0-240), shared by the bank account and transfer history requests.
template <class Rec, int N, class... Tail>
using BankQueryLayout = Layout<Rec, N,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    Chr<224>,                                // 9     cCurrency
    Txt<225, 16>,                            // 10    szBankCode
    Tail...>;

using LayoutTradeReq140400 = BankQueryLayout<CKROptionReqFun0400, 11>;

using LayoutTradeAns140400 = Layout<CKROptionAnsFun0400, 9,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    Txt<40, 16>,                             // 3     szBankCode
    Txt<56, 64>,                             // 4     szBankName
    Txt<120, 32>,                            // 5     szBankAccount
    Chr<152>,                                // 6     cCurrency
    I32<153>,                                // 7     nBankType
    I32<157>>;                               // 8     nInitDirection

using LayoutTradeReq140402 = Layout<CKROptionReqFun0402, 17,
    Common<0>,                               // 0-7   Common
    Txt<220, 16>,                            // 8     szBankCode
    Txt<236, 32>,                            // 9     szBankAccount
    Chr<268>,                                // 10    cCurrency
    I32<269>,                                // 11    nBankType
    I32<273>,                                // 12    nInitDirection
    I32<277>,                                // 13    nOperationType
    Txt<281, 32>,                            // 14    szBankPassword
    Txt<313, 32>,                            // 15    szFundPassword
    Dbl<345, 3>>;                            // 16    dTransferAmount

using LayoutTradeAns140402 = Layout<CKROptionAnsFun0402, 12,
    I32<0>,                                  // 0     nResult
    Txt<4, 96>,                              // 1     szResultMsg
    Txt<100, 24>,                            // 2     szRefNo
    Dbl<124, 3>,                             // 3     dAmount
    Txt<132, 256>,                           // 4     szRemark
    Txt<388, 16>,                            // 5     szBankCode
    Txt<404, 32>,                            // 6     szBankAccount
    Chr<436>,                                // 7     cCurrency
    I32<437>,                                // 8     nBankType
    I32<441>,                                // 9     nInitDirection
    I32<445>,                                // 10    nOperationType
    Dbl<449, 3>>;                            // 11    dTransferAmount

using LayoutTradeReq140403 = BankQueryLayout<CKROptionReqFun0403, 13,
    I32<241>,                                // 11    nInteger1
    I32<245>>;                               // 12    nInteger2

using LayoutTradeAns140403 = Layout<CKROptionAnsFun0403, 17,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    Txt<40, 16>,                             // 3     szBankCode
    Txt<56, 64>,                             // 4     szBankName
    Txt<120, 32>,                            // 5     szBankAccount
    Txt<152, 24>,                            // 6     szSerialNo
    Chr<176>,                                // 7     cCurrency
    I32<177>,                                // 8     nBankType
    I32<181>,                                // 9     nInitDirection
    I32<185>,                                // 10    nOperationType
    I32<189, Delta<20130101>>,               // 11    nDate
    I32<193, Delta<93000>>,                  // 12    nTime
    Dbl<197, 3>,                             // 13    dTransferAmount
    Dbl<205, 3>,                             // 14    dBankBalance
    I32<213>,                                // 15    nResult
    Txt<217, 256>>;                          // 16    szRemark

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq140400);
KR_DECLARE_ROW_CODERS(TradeAns140400);
KR_DECLARE_ROW_CODERS(TradeReq140402);
KR_DECLARE_ROW_CODERS(TradeAns140402);
KR_DECLARE_ROW_CODERS(TradeReq140403);
KR_DECLARE_ROW_CODERS(TradeAns140403);
