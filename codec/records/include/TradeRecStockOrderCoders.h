// Row coders of the stock login, logout, list query, order, cancel and maximum-quantity rows (1101xx, 1102xx).
// The layouts are the field lists the coders are generated from; callers
// size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecStockOrder.h"

namespace kr {
namespace records {
using namespace kr::row;

// CKRStockReqFun0100: the encoder codes the first 84 bytes (five fields);
// the three trailing fields are known to the decoder only.
using LayoutTradeReq110100 = Layout<CKRStockReqFun0100, 5,
    Chr<0>,                        // 0 cLoginType
    I32<1>,                        // 1 nMarket
    Txt<5, 8>,                     // 2 szBranch
    Txt<13, 39>,                   // 3 szAccount
    Txt<52, 32>,                   // 4 szPassword
    DecodeOnly<Txt<84, 32>>,       // 5 szExtText1
    DecodeOnly<I32<116, Dflt<1>>>, // 6 nExtNumber
    DecodeOnly<Txt<120, 32>>>;     // 7 szExtText2

// The login row as far as every sender codes it: the first 84 bytes (the
// journal's record size of 110100).
constexpr int kLoginReqCodedSize = 84;
using LayoutTradeReq110100Coded = Layout<Bytes<kLoginReqCodedSize>, 5,
    Chr<0>, I32<1>, Txt<5, 8>, Txt<13, 39>, Txt<52, 32>>;

// CKRStockAnsFun0100
using LayoutTradeAns110100 = Layout<CKRStockAnsFun0100, 9,
    Common<0>,                     // 0-7 Common
    Txt<220, 24>>;                 // 8 szAnsText

// CKRStockReqFun0101
using LayoutTradeReq110101 = Layout<CKRStockReqFun0101, 8,
    Common<0>>;                    // 0-7 Common

// CKRStockReqFun0102
using LayoutTradeReq110102 = Layout<CKRStockReqFun0102, 17,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMode
    I32<224>,                      // 9 nMarket
    SecCode<228>,                  // 10-11 szSecCode
    Chr<252>,                      // 12 cDirection
    I32<253>,                      // 13 nRowCount
    Triple<257>>;                  // 14-16 szPosition

// CKRStockReqFun0103
using LayoutTradeReq110103 = Layout<CKRStockReqFun0103, 10,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMode
    I32<224>>;                     // 9 nNumber

// CKRStockReqFun0200
using LayoutTradeReq110200 = Layout<CKRStockReqFun0200, 18,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    SecCode<272>,                  // 11-12 szSecCode
    Txt<296, 24>,                  // 13 szBatchNo
    I32<320>,                      // 14 nTradeType
    I32<324>,                      // 15 nPriceType
    I64<328, Const<100>>,          // 16 llQuantity
    I64<336, Const<80000>>>;       // 17 llPrice

// CKRStockAnsFun0200
using LayoutTradeAns110200 = Layout<CKRStockAnsFun0200, 12,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    Txt<100, 24>,                  // 2 szOrderNo
    Txt<124, 24>,                  // 3 szBatchNo
    I32<148>,                      // 4 nMarket
    Txt<152, 16>,                  // 5 szHolderAccount
    SecCode<168>,                  // 6-7 szSecCode
    I32<192>,                      // 8 nTradeType
    I32<196>,                      // 9 nPriceType
    I64<200, Const<100>>,          // 10 llQuantity
    I64<208, Const<80000>>>;       // 11 llPrice

// CKRStockReqFun0201
using LayoutTradeReq110201 = Layout<CKRStockReqFun0201, 23,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    SecCode<272>,                  // 11-12 szSecCode
    Txt<296, 24>,                  // 13 szOrderNo
    Txt<320, 24>,                  // 14 szDeclareNo
    Txt<344, 24>,                  // 15 szBatchNo
    I32<368>,                      // 16 nTradeType
    I32<372>,                      // 17 nPriceType
    I32<376, Delta<20130101>>,     // 18 nOrderDate
    I32<380, Delta<93000>>,        // 19 nOrderTime
    I64<384, Const<100>>,          // 20 llQuantity
    I64<392, Const<80000>>,        // 21 llPrice
    I64<400, Const<100>>>;         // 22 llFilledQuantity

// CKRStockReqFun0202
using LayoutTradeReq110202 = Layout<CKRStockReqFun0202, 17,
    Common<0>,                     // 0-7 Common
    I32<220>,                      // 8 nMarket
    Txt<224, 16>,                  // 9 szHolderAccount
    Txt<240, 32>,                  // 10 szSeat
    SecCode<272>,                  // 11-12 szSecCode
    Txt<296, 24>,                  // 13 szBatchNo
    I32<320>,                      // 14 nTradeType
    I32<324>,                      // 15 nPriceType
    I64<328, Const<80000>>>;       // 16 llPrice

// CKRStockAnsFun0202
using LayoutTradeAns110202 = Layout<CKRStockAnsFun0202, 11,
    I32<0>,                        // 0 nResult
    Txt<4, 96>,                    // 1 szErrText
    I64<100>,                      // 2 llMaxQuantity
    Txt<108, 24>,                  // 3 szBatchNo
    I32<132>,                      // 4 nMarket
    Txt<136, 16>,                  // 5 szHolderAccount
    SecCode<152>,                  // 6-7 szSecCode
    I32<176>,                      // 8 nTradeType
    I32<180>,                      // 9 nPriceType
    I64<184, Const<80000>>>;       // 10 llPrice

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_ENCODER(TradeReq110100);
// The login request decoder takes the byte size of the output rows (the
// frame's record size): the three trailing fields (offsets 84-151) are read
// only into rows of the full 152 bytes; smaller rows get the five coded fields
// (84 bytes), and rows below 84 bytes are not written at all (kRowMalformed).
int DecodeTradeReq110100(void* out, const void* prev, const unsigned char* data, int length, int fieldCount,
                         int recordSize);
KR_DECLARE_ROW_CODERS(TradeAns110100);
KR_DECLARE_ROW_CODERS(TradeReq110101);
KR_DECLARE_ROW_CODERS(TradeReq110102);
KR_DECLARE_ROW_CODERS(TradeReq110103);
KR_DECLARE_ROW_CODERS(TradeReq110200);
KR_DECLARE_ROW_CODERS(TradeAns110200);
KR_DECLARE_ROW_CODERS(TradeReq110201);
KR_DECLARE_ROW_CODERS(TradeReq110202);
KR_DECLARE_ROW_CODERS(TradeAns110202);
