// Row coders: Stock statement, delivery-note and trading-centre allocation rows (110402-110407).
//
// Each layout below is the field list of one row record in presence-bit order;
// the row core expands it into the straight-line encoder and decoder named
// after the function number (Encode/DecodeTradeReq..., Encode/DecodeTradeAns...).
// Body coders that code a layout's rows themselves use Layout::Encode and
// Layout::Decode of the same list.
#pragma once

#include "RowLayout.h"
#include "TradeRecStockStatement.h"

namespace kr {
namespace records {

using namespace kr::row;

using LayoutTradeReq110402 = Layout<CKRStockReqFun0402, 20,
    Common<0>,                               // 0-7   Common
    I32<220>,                                // 8     nQueryMode
    I32<224>,                                // 9     nMarket
    Txt<228, 16>,                            // 10    szHolderAccount
    SecCode<244>,                            // 11-12 szSecCode
    I32<268, Delta<20130101>>,               // 13    nStartDate
    I32<272, SameRow<268>>,                  // 14    nEndDate
    Chr<276>,                                // 15    cDirection
    I32<277>,                                // 16    nRowCount
    Triple<281>>;                            // 17-19 szPosition

// Bits 0-26 (bytes 0-344), shared by the statement line and the delivery note.
template <class Rec, int N, class... Tail>
using StatementLineLayout = Layout<Rec, N,
    Txt<0, 8>,                               // 0     szAccText1
    Txt<8, 16>,                              // 1     szAccText2
    Txt<24, 16>,                             // 2     szAccText3
    I32<40>,                                 // 3     nMarket
    Txt<44, 16>,                             // 4     szHolderAccount
    Txt<60, 32>,                             // 5     szText1
    SecCode<92>,                             // 6-7   szSecCode
    Txt<116, 24>,                            // 8     szSecName
    Triple<140>,                             // 9-11  szPosition
    Txt<180, 24>,                            // 12    szRefText1
    Txt<204, 24>,                            // 13    szRefText2
    Txt<228, 24>,                            // 14    szRefText3
    Chr<252>,                                // 15    cFlag
    I32<253>,                                // 16    nInteger1
    I32<257>,                                // 17    nInteger2
    I32<261>,                                // 18    nInteger3
    Txt<265, 32>,                            // 19    szText2
    I32<297, Delta<20130101>>,               // 20    nDate
    I32<301, Delta<93000>>,                  // 21    nTime
    I64<305, Const<100>>,                    // 22    llQuantity
    I64<313, Const<80000>>,                  // 23    llPrice
    I64<321, Const<100>>,                    // 24    llQuantity2
    I64<329, SameRow<313>>,                  // 25    llPrice2
    Dbl<337, 3>,                             // 26    dAmount1
    Tail...>;

using LayoutTradeAns110402 = StatementLineLayout<CKRStockAnsFun0402, 29,
    Dbl<345, 3>,                             // 27    dAmount2
    I64<353>>;                               // 28    llLargeInt

using LayoutTradeAns110403 = StatementLineLayout<CKRStockAnsFun0403, 35,
    I32<345>,                                // 27    nInteger4
    Dbl<349, 3>,                             // 28    dAmount2
    Dbl<357, 3>,                             // 29    dAmount3
    I64<365>,                                // 30    llLargeInt
    Dbl<373, 3>,                             // 31    dAmount4
    Dbl<381, 3>,                             // 32    dAmount5
    Dbl<389, 3>,                             // 33    dAmount6
    Dbl<397, 3>>;                            // 34    dAmount7

// Allocation rows: every field non-zero (non-empty) or changed is sent, first-row
// defaults are 0 (characters the NUL byte), absent texts copy up to their terminator.
using LayoutTradeReq110405 = Layout<CKRStockReqFun0405, 16,
    Common<0>,                               // 0-7   Common
    Typed<220, kTypedChar>,                  // 8     cAllocDirection
    Typed<221, kTypedInt32>,                 // 9     nMarket
    Typed<225, kTypedText, 16>,              // 10    szHolderAccount
    SecCode<241>,                            // 11-12 szSecCode
    Typed<265, kTypedText, 24>,              // 13    szText
    Typed<289, kTypedInt64>,                 // 14    llQuantity
    Typed<297, kTypedChar>>;                 // 15    cFlag

// Ten fields; the encoder stores the field count 11 (two bitmap bytes, bit 10 never set).
using LayoutTradeAns110406 = Layout<CKRStockAnsFun0406, 11,
    Typed<0, kTypedChar>,                    // 0     cLeading
    Typed<1, kTypedText, 8>,                 // 1     szText1
    Typed<9, kTypedText, 16>,                // 2     szText2
    Typed<25, kTypedText, 16>,               // 3     szText3
    Typed<41, kTypedChar>,                   // 4     cCurrency
    Typed<42, kTypedDouble, 0, 3>,           // 5     dAvailable
    Typed<50, kTypedDouble, 0, 3>,           // 6     dAmount2
    Typed<58, kTypedDouble, 0, 3>,           // 7     dAmount3
    Typed<66, kTypedDouble, 0, 3>,           // 8     dAmount4
    Typed<74, kTypedDouble, 0, 3>>;          // 9     dAmount5

using LayoutTradeReq110407 = Layout<CKRStockReqFun0407, 15,
    Common<0>,                               // 0-7   Common
    Typed<220, kTypedInt32>,                 // 8     nInteger
    Typed<224, kTypedChar>,                  // 9     cAllocDirection
    Typed<225, kTypedInt32>,                 // 10    nMarket
    Typed<229, kTypedText, 16>,              // 11    szHolderAccount
    SecCode<245>,                            // 12-13 szSecCode
    Typed<269, kTypedText, 24>>;             // 14    szText

using LayoutTradeAns110407 = Layout<CKRStockAnsFun0407, 21,
    Typed<0, kTypedChar>,                    // 0     cLeading
    Typed<1, kTypedText, 8>,                 // 1     szText1
    Typed<9, kTypedText, 16>,                // 2     szText2
    Typed<25, kTypedText, 16>,               // 3     szText3
    Typed<41, kTypedInt32>,                  // 4     nInteger
    Typed<45, kTypedText, 16>,               // 5     szText4
    SecCode<61>,                             // 6-7   szSecCode
    Typed<85, kTypedText, 24>,               // 8     szSecName
    Triple<109>,                             // 9-11  szPosition
    Typed<149, kTypedChar>,                  // 12    cFlag
    Typed<150, kTypedInt64>,                 // 13    llQuantity1
    Typed<158, kTypedInt64>,                 // 14    llTransferableQty
    Typed<166, kTypedInt64>,                 // 15    llQuantity3
    Typed<174, kTypedInt64>,                 // 16    llQuantity4
    Typed<182, kTypedInt64>,                 // 17    llQuantity5
    Typed<190, kTypedDouble, 0, 4>,          // 18    dAmount1
    Typed<198, kTypedDouble, 0, 3>,          // 19    dAmount2
    Typed<206, kTypedDouble, 0, 3>>;         // 20    dAmount3

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq110402);
KR_DECLARE_ROW_CODERS(TradeAns110402);
KR_DECLARE_ROW_CODERS(TradeAns110403);
KR_DECLARE_ROW_CODERS(TradeReq110405);
KR_DECLARE_ROW_CODERS(TradeAns110406);
KR_DECLARE_ROW_CODERS(TradeReq110407);
KR_DECLARE_ROW_CODERS(TradeAns110407);
