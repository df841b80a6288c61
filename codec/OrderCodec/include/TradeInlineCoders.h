// Row layouts that the trade body coders code themselves, without a record coder of their family.
//
// Requests: 110100 (encoder side: the five fields of the first 84 bytes), 130100, 110101, 110102, 110103
// (also 110300, 130300, 140506), 110104, 110301, 110404, 110406, 120201 (decoder side), 120203, 120204,
// 130120, 130121, 140400, 140403 (decoder side), 140504, 140508, 999997, 999998, 999999.
// Answers: 110101, 110102, 110103, 110104, 110201, 110404, 120201 (encoder side), 120203, 120204, 120301,
// 130120, 130121, 140310, 140401, 140502, 140508, 140511, 999997, 999999, and set 3 of 130100 (encoder side).
//
// Where a family already keeps the same field list for its journal coders, the list is shared, so the wire
// form cannot drift between the body coders and the journal. Each layout is callable as a record coder:
// EncodeInlineReq110104(row, prev, &cursor, &byteCount, fieldCountWord) and
// DecodeInlineReq110104(out, prev, data, length, fieldCount), with the contract of RowLayout.h.
#pragma once

#include "RowLayout.h"
#include "TradeInline.h"
#include "TradeRecCreditRepayCoders.h"
#include "TradeRecFutureOrderCoders.h"
#include "TradeRecOptionBankCoders.h"
#include "TradeRecOptionExerciseCoders.h"
#include "TradeRecOptionExtraCoders.h"
#include "TradeRecServiceCoders.h"
#include "TradeRecStockOrderCoders.h"
#include "TradeRecStockQueryCoders.h"

namespace kr {
namespace trade {

using namespace kr::row;
namespace rec = kr::records;

// ---------------------------------------------------------------------------
// Requests.

// 110100 as the body coder writes it: five fields, field-count word 5.
using InlineReq110100 = Layout<CKRStockReqFun0100, 5, Chr<0>, I32<1>, Txt<5, 8>, Txt<13, 39>, Txt<52, 32>>;
// 130100: the same five fields behind a field-count word of 6.
using InlineReq130100 = rec::LayoutTradeReq130100;
using InlineReq110101 = rec::LayoutTradeReq110101;
using InlineReq110102 = rec::LayoutTradeReq110102;
using InlineReq110103 = rec::LayoutTradeReq110103;
using InlineReq110104 = Layout<CKRStockReqFun0104, 12,
    Common<0>,                     // 0-7
    Txt<220, 32>,                  // 8
    Txt<252, 32>,                  // 9
    Txt<284, 32>,                  // 10
    Chr<316, Dflt<1>>>;            // 11 the byte 1 by default
using InlineReq110301 = rec::LayoutTradeReq110301;
using InlineReq110404 = Layout<CKRStockReqFun0404, 11,
    Common<0>,                     // 0-7
    Chr<220, Sticky>,              // 8 sent whenever not NUL
    Chr<221, Sticky>,              // 9
    Dbl<222, 3, Sticky>>;          // 10 sent whenever not 0
using InlineReq110406 = Layout<CKRStockReqFun0406, 11,
    Common<0>,                     // 0-7
    Chr<220, Sticky>,              // 8
    Chr<221, Sticky>>;             // 9; bit 10 is never present
using InlineReq120201 = rec::LayoutTradeReq120201;
using InlineReq120203 = rec::LayoutTradeReq120203;
using InlineReq120204 = rec::LayoutTradeReq120204;
using InlineReq130120 = rec::LayoutTradeReq130120;
using InlineReq130121 = rec::LayoutTradeReq130121;
using InlineReq140400 = rec::LayoutTradeReq140400;
using InlineReq140403 = rec::LayoutTradeReq140403;
using InlineReq140504 = rec::LayoutTradeReq140504;
using InlineReq140508 = rec::LayoutTradeReq140508;
using InlineReq999997 = rec::LayoutTradeReq999997;
using InlineReq999998 = rec::LayoutTradeReq999998;
using InlineReq999999 = rec::LayoutTradeReq999999;

// ---------------------------------------------------------------------------
// Answers.

using InlineAns110101 = Layout<CKRStockAnsFun0101, 8, Common<0>>;
using InlineAns110102 = Layout<CKRStockAnsFun0102, 10,
    Triple<0>,                     // 0-2
    I32<40>,                       // 3
    SecCode<44>,                   // 4-5
    SecCode<68>,                   // 6-7
    Txt<92, 24>,                   // 8
    I32<116>>;                     // 9
using InlineAns110103 = Layout<CKRStockAnsFun0103, 7,
    I32<0>, Txt<4, 48>, I32<52>,   // 0-2
    SecCode<56>,                   // 3-4
    Txt<80, 24>,                   // 5
    I64<104>>;                     // 6
using InlineAns110104 = Layout<CKRStockAnsFun0104, 3, Chr<0, Dflt<1>>, I32<1>, Txt<5, 96>>;
// The cancel answer of 110201, 130201 and 140201.
using InlineAns110201 = Layout<CKRStockAnsFun0201, 5, I32<0>, Txt<4, 96>, Txt<100, 24>, Txt<124, 24>, Txt<148, 24>>;
// 110404 and 110405: result and message sent whenever set.
using InlineAns110404 = Layout<CKRStockAnsFun0404, 2, I32<0, Sticky>, Txt<4, 96, Sticky>>;
using InlineAns120201 = rec::LayoutTradeAns120201;
using InlineAns120203 = Layout<CKRCreditAnsFun0203, 6,
    I32<0>, Txt<4, 16>,            // 0-1
    SecCode<20>,                   // 2-3
    I64<44>, I64<52>>;             // 4-5
using InlineAns120204 = Layout<CKRCreditAnsFun0204, 3, Chr<0>, Dbl<1, 3>, Dbl<9, 3>>;
using InlineAns120301 = Layout<CKRCreditAnsFun0301, 8,
    I32<0>,                        // 0
    SecCode<4>,                    // 1-2
    Txt<28, 24>,                   // 3
    Triple<52>,                    // 4-6
    I64<92>>;                      // 7
using InlineAns130120 = Layout<CKRFutureAnsFun0120, 6,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>,
    I32<40, Delta<20130101>>,      // 3 date
    I32<44>,
    Txt<48, 32768>>;
using InlineAns130121 = Layout<CKRFutureAnsFun0121, 1, I32<0, Delta<20130101>>>;
// Set 3 of the 130100 answer: one int32 as differences from 100000, then from the row before.
using InlineAns130100Set3 = rec::LayoutTradeAns130100Set3;
using InlineAns140310 = Layout<CKROptionAnsFun0310, 6,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, Chr<40>, Chr<41>, Dbl<42, 3>>;
using InlineAns140401 = Layout<CKROptionAnsFun0401, 4, Txt<0, 16>, Chr<16>, I32<17>, I32<21>>;
using InlineAns140502 = Layout<CKROptionAnsFun0502, 4, I32<0>, Txt<4, 96>, Txt<100, 24>, Txt<124, 24>>;
using InlineAns140508 = Layout<CKROptionAnsFun0508, 2, I32<0>, Txt<4, 96>>;
using InlineAns140511 = Layout<CKROptionAnsFun0511, 2, I64<0, Sticky>, I64<8, Sticky>>;
using InlineAns999997 = Layout<CKRServiceAnsFun9997, 6,
    I32<0>, I32<4>, I32<8>, I32<12>, Txt<16, 1024>, Txt<1040, 64>>;
using InlineAns999999 = Layout<CKRServiceAnsFun9999, 6,
    I32<0>, I32<4>, Chr<8>, Txt<9, 128>, I32<137>, I32<141>>;

}  // namespace trade
}  // namespace kr

// The callable coders of the layouts above.
KR_DECLARE_ROW_ENCODER(InlineReq110100);
KR_DECLARE_ROW_CODERS(InlineReq130100);
KR_DECLARE_ROW_CODERS(InlineReq110101);
KR_DECLARE_ROW_CODERS(InlineReq110102);
KR_DECLARE_ROW_CODERS(InlineReq110103);
KR_DECLARE_ROW_CODERS(InlineReq110104);
KR_DECLARE_ROW_CODERS(InlineReq110301);
KR_DECLARE_ROW_CODERS(InlineReq110404);
KR_DECLARE_ROW_CODERS(InlineReq110406);
KR_DECLARE_ROW_DECODER(InlineReq120201);
KR_DECLARE_ROW_CODERS(InlineReq120203);
KR_DECLARE_ROW_CODERS(InlineReq120204);
KR_DECLARE_ROW_CODERS(InlineReq130120);
KR_DECLARE_ROW_CODERS(InlineReq130121);
KR_DECLARE_ROW_CODERS(InlineReq140400);
KR_DECLARE_ROW_DECODER(InlineReq140403);
KR_DECLARE_ROW_CODERS(InlineReq140504);
KR_DECLARE_ROW_CODERS(InlineReq140508);
KR_DECLARE_ROW_CODERS(InlineReq999997);
KR_DECLARE_ROW_CODERS(InlineReq999998);
KR_DECLARE_ROW_CODERS(InlineReq999999);

KR_DECLARE_ROW_CODERS(InlineAns110101);
KR_DECLARE_ROW_CODERS(InlineAns110102);
KR_DECLARE_ROW_CODERS(InlineAns110103);
KR_DECLARE_ROW_CODERS(InlineAns110104);
KR_DECLARE_ROW_CODERS(InlineAns110201);
KR_DECLARE_ROW_CODERS(InlineAns110404);
KR_DECLARE_ROW_ENCODER(InlineAns120201);
KR_DECLARE_ROW_CODERS(InlineAns120203);
KR_DECLARE_ROW_CODERS(InlineAns120204);
KR_DECLARE_ROW_CODERS(InlineAns120301);
KR_DECLARE_ROW_CODERS(InlineAns130120);
KR_DECLARE_ROW_CODERS(InlineAns130121);
KR_DECLARE_ROW_ENCODER(InlineAns130100Set3);
KR_DECLARE_ROW_CODERS(InlineAns140310);
KR_DECLARE_ROW_CODERS(InlineAns140401);
KR_DECLARE_ROW_CODERS(InlineAns140502);
KR_DECLARE_ROW_CODERS(InlineAns140508);
KR_DECLARE_ROW_CODERS(InlineAns140511);
KR_DECLARE_ROW_CODERS(InlineAns999997);
KR_DECLARE_ROW_CODERS(InlineAns999999);
