// Row coders of the combination functions 140511 and 140512 and of the
// combination strategy list (140513). Every plain field is a typed field, as
// in the combination-margin rows.
#pragma once

#include "RowLayout.h"
#include "TradeRecComboStrategy.h"

namespace kr {
namespace records {
using namespace kr::row;

// Request of 140511.
using LayoutTradeReq140511 = Layout<CKROptionReqFun0511, 24,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedText, 32>,        // 8-9
    Typed<256, kTypedText, 16>, Typed<272, kTypedText, 40>,     // 10-11
    Typed<312, kTypedText, 16>, Typed<328, kTypedText, 16>,     // 12-13
    Typed<344, kTypedText, 16>, Typed<360, kTypedText, 16>,     // 14-15
    Typed<376, kTypedChar>, Typed<377, kTypedChar>,             // 16-17
    Typed<378, kTypedChar>, Typed<379, kTypedChar>,             // 18-19
    Typed<380, kTypedChar>, Typed<381, kTypedChar>,             // 20-21
    Typed<382, kTypedChar>, Typed<383, kTypedText, 40>>;        // 22-23

// Request of 140512.
using LayoutTradeReq140512 = Layout<CKROptionReqFun0512, 17,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedText, 32>,        // 8-9
    Typed<256, kTypedInt32>, Typed<260, kTypedInt32>,           // 10-11
    SecCode<264>,                                               // 12-13
    Typed<288, kTypedText, 16>, Typed<304, kTypedChar>,         // 14-15
    Typed<305, kTypedText, 16>>;                                // 16

// Answer of 140512.
using LayoutTradeAns140512 = Layout<CKROptionAnsFun0512, 33,
    Typed<0, kTypedText, 8>, Typed<8, kTypedText, 16>,          // 0-1
    Typed<24, kTypedText, 24>, Typed<48, kTypedText, 16>,       // 2-3
    Typed<64, kTypedInt32>, Typed<68, kTypedText, 16>,          // 4-5
    Typed<84, kTypedText, 32>,                                  // 6
    SecCode<116>,                                               // 7-8
    Typed<140, kTypedText, 24>, Typed<164, kTypedText, 16>,     // 9-10
    Typed<180, kTypedText, 24>, Typed<204, kTypedText, 40>,     // 11-12
    Triple<244>,                                                // 13-15
    Typed<284, kTypedText, 24>, Typed<308, kTypedChar>,         // 16-17
    Typed<309, kTypedText, 16>, Typed<325, kTypedText, 64>,     // 18-19
    Typed<389, kTypedText, 32>, Typed<421, kTypedInt32>,        // 20-21
    Typed<425, kTypedChar>, Typed<426, kTypedText, 32>,         // 22-23
    Typed<458, kTypedInt32>, Typed<462, kTypedInt32>,           // 24-25
    Typed<466, kTypedInt64>, Typed<474, kTypedInt64>,           // 26-27
    Typed<482, kTypedDouble, 0, 3>, Typed<490, kTypedDouble, 0, 3>,  // 28-29
    Typed<498, kTypedText, 40>, Typed<538, kTypedText, 40>,     // 30-31
    Typed<578, kTypedText, 128>>;                               // 32

// Request of 140513.
using LayoutTradeReq140513 = Layout<CKROptionReqFun0513, 14,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedText, 32>,        // 8-9
    Typed<256, kTypedText, 16>, Typed<272, kTypedText, 40>,     // 10-11
    Typed<312, kTypedInt32>, Typed<316, kTypedChar>>;           // 12-13

// The seven fields of one 21-byte group of a strategy row at offset B.
#define KR_STRATEGY_GROUP(B)                                                            \
    Typed<(B), kTypedChar>, Typed<(B) + 1, kTypedChar>, Typed<(B) + 2, kTypedChar>,     \
        Typed<(B) + 3, kTypedChar>, Typed<(B) + 4, kTypedDouble, 0, 3>,                 \
        Typed<(B) + 12, kTypedDouble, 0, 3>, Typed<(B) + 20, kTypedChar>

// Answer of 140513: 36 in the field-count word, 35 bits used.
using LayoutTradeAns140513 = Layout<CKROptionAnsFun0513, 36,
    Typed<0, kTypedText, 16>, Typed<16, kTypedText, 40>,        // 0-1
    Typed<56, kTypedText, 64>, Typed<120, kTypedInt32>,         // 2-3
    Typed<124, kTypedChar>, Typed<125, kTypedInt32>,            // 4-5
    Typed<129, kTypedText, 64>,                                 // 6
    KR_STRATEGY_GROUP(193),                                     // 7-13
    KR_STRATEGY_GROUP(214),                                     // 14-20
    KR_STRATEGY_GROUP(235),                                     // 21-27
    KR_STRATEGY_GROUP(256)>;                                    // 28-34

#undef KR_STRATEGY_GROUP

}  // namespace records
}  // namespace kr

// The argument matches the layout alias above without its Layout prefix, so the two names have to
// stay in step. The 24 fields of this row take bits 0-23 in list order. Common<0> takes eight bits
// for bytes 0-219 and each typed field takes one, so inserting a field shifts the bit of every
// later one and changes what the other side reads.
KR_DECLARE_ROW_CODERS(TradeReq140511);
// Bits and list entries do not run one to one here: SecCode<264> is one entry but takes bits 12
// and 13 for bytes 264-287. The text at 288 is therefore bit 14, and the count is 17. Counting
// entries instead of bits would give too small a number.
KR_DECLARE_ROW_CODERS(TradeReq140512);
// Offsets are written by hand and leave no gaps: Triple<244> covers 40 bytes with bits 13-15, so
// the next text starts at 284. The long at 466 is not on an 8-byte boundary, so the record has to
// stay packed for these offsets to hold.
KR_DECLARE_ROW_CODERS(TradeAns140512);
// Bits 8-11 sit at the same offsets as in the 140511 request, up to byte 311; from 312 on the two
// differ, so the lists cannot be swapped.
KR_DECLARE_ROW_CODERS(TradeReq140513);
// Each group is 21 bytes and seven bits, so the bases step 193, 214, 235, 256 and the row ends at
// byte 277. The last group's closing flag is at 256 + 20 = 276, bit 34. A field added to the group
// would move all later bases and bits.
KR_DECLARE_ROW_CODERS(TradeAns140513);
