// Row coders of the option fee query (140514) and the combination order
// query (140515). Every plain field is a typed field, as in the
// combination-margin rows.
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionFee.h"

namespace kr {
namespace records {
using namespace kr::row;

// Request of 140514.
using LayoutTradeReq140514 = Layout<CKROptionReqFun0514, 13,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedInt32>,           // 8-9
    Typed<228, kTypedText, 32>, Typed<260, kTypedInt32>,        // 10-11
    Typed<264, kTypedText, 16>>;                                // 12

// Answer of 140514: 26 in the field-count word, 22 bits used. Bytes 96-99
// and 156-163 are not coded and keep the caller's zero fill when decoded.
using LayoutTradeAns140514 = Layout<CKROptionAnsFun0514, 26,
    Typed<0, kTypedText, 16>, Typed<16, kTypedText, 32>,        // 0-1
    Typed<48, kTypedText, 16>, Typed<64, kTypedInt32>,          // 2-3
    Typed<68, kTypedInt32>, Typed<72, kTypedInt32>,             // 4-5
    Typed<76, kTypedInt32>, Typed<80, kTypedInt32>,             // 6-7
    Typed<84, kTypedInt32>, Typed<88, kTypedInt32>,             // 8-9
    Typed<92, kTypedInt32>,                                     // 10
    Typed<100, kTypedDouble, 0, 3>, Typed<108, kTypedDouble, 0, 3>,  // 11-12
    Typed<116, kTypedDouble, 0, 3>, Typed<124, kTypedDouble, 0, 3>,  // 13-14
    Typed<132, kTypedDouble, 0, 3>, Typed<140, kTypedDouble, 0, 3>,  // 15-16
    Typed<148, kTypedDouble, 0, 3>,                             // 17
    Typed<164, kTypedInt32>, Typed<168, kTypedText, 16>,        // 18-19
    SecCode<184>>;                                              // 20-21

// Request of 140515.
using LayoutTradeReq140515 = Layout<CKROptionReqFun0515, 20,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedInt32>,           // 8-9
    Typed<228, kTypedText, 16>, Typed<244, kTypedText, 16>,     // 10-11
    SecCode<260>,                                               // 12-13
    Typed<284, kTypedText, 24>, Typed<308, kTypedChar>,         // 14-15
    Typed<309, kTypedInt32>,                                    // 16
    Triple<313>>;                                               // 17-19

// The three texts of one 80-byte leg of a combination order row at offset B.
#define KR_COMBO_ORDER_LEG(B) \
    Typed<(B), kTypedText, 16>, Typed<(B) + 16, kTypedText, 24>, Typed<(B) + 40, kTypedText, 40>

// Answer of 140515.
using LayoutTradeAns140515 = Layout<CKROptionAnsFun0515, 45,
    Typed<0, kTypedText, 8>, Typed<8, kTypedText, 16>,          // 0-1
    Typed<24, kTypedText, 16>, Typed<40, kTypedInt32>,          // 2-3
    Typed<44, kTypedText, 32>, Typed<76, kTypedText, 16>,       // 4-5
    Typed<92, kTypedText, 40>,                                  // 6
    SecCode<132>,                                               // 7-8
    Typed<156, kTypedText, 24>,                                 // 9
    Triple<180>,                                                // 10-12
    Typed<220, kTypedText, 24>, Typed<244, kTypedText, 24>,     // 13-14
    Typed<268, kTypedText, 24>, Typed<292, kTypedChar>,         // 15-16
    Typed<293, kTypedChar>, Typed<294, kTypedInt64>,            // 17-18
    Typed<302, kTypedChar>, Typed<303, kTypedChar>,             // 19-20
    Typed<304, kTypedChar>, Typed<305, kTypedChar>,             // 21-22
    Typed<306, kTypedInt32>, Typed<310, kTypedText, 40>,        // 23-24
    KR_COMBO_ORDER_LEG(350), KR_COMBO_ORDER_LEG(430),           // 25-30
    KR_COMBO_ORDER_LEG(510), KR_COMBO_ORDER_LEG(590),           // 31-36
    Typed<670, kTypedChar>, Typed<671, kTypedChar>,             // 37-38
    Typed<672, kTypedChar>, Typed<673, kTypedChar>,             // 39-40
    Typed<674, kTypedInt32>, Typed<678, kTypedInt32>,           // 41-42
    Typed<682, kTypedInt64>, Typed<690, kTypedText, 64>>;       // 43-44

#undef KR_COMBO_ORDER_LEG

}  // namespace records
}  // namespace kr

// The macro is used at global scope, after both namespaces are closed, and its argument is a
// layout alias above without the Layout prefix, so the two names must stay in step. In this
// request the five fields after the common block follow one another without a gap: 220, 224, 228
// with 32 bytes, 260, and 264 with 16 bytes, ending at 280. Widening one of them moves every
// offset after it.
KR_DECLARE_ROW_CODERS(TradeReq140514);
// A field's place in the list sets its presence bit, so a field added in the middle renumbers all
// later bits, and encoder and decoder must change together. The code at 184 takes two bits, 20 and
// 21, which is why 21 list entries use 22 bits.
KR_DECLARE_ROW_CODERS(TradeAns140514);
// The bit count is larger than the number of entries: the common block takes 8 bits, the code at
// 260 takes 2 over its 24 bytes, and the triple at 313 takes 3. With the seven plain fields that
// gives 8 + 7 + 2 + 3 = 20.
KR_DECLARE_ROW_CODERS(TradeReq140515);
// The four legs start 80 bytes apart and take three bits each. The leg at 430 puts its texts at
// 430, 446 and 470, and the last one ends at 510, where the next leg begins; the fourth ends at
// 670, the offset of the next field. Numbers sit at unaligned offsets, such as the 64-bit one at
// 682, so the row struct has to be laid out without alignment padding.
KR_DECLARE_ROW_CODERS(TradeAns140515);
