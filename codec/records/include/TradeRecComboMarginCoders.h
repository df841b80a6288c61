// Row coders of the combination-margin order (140509) and the combination
// position query (140510). Every plain field is a typed field: sent whenever
// it is not zero and whenever it changed; on a set's first row an absent
// field is zero (the empty text), on later rows the previous row's value,
// texts copied up to their terminator.
#pragma once

#include "RowLayout.h"
#include "TradeRecComboMargin.h"

namespace kr {
namespace records {
using namespace kr::row;

// Request of 140509: 28 in the field-count word, 27 bits used.
using LayoutTradeReq140509 = Layout<CKROptionReqFun0509, 28,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedText, 32>,        // 8-9
    Typed<256, kTypedText, 16>, Typed<272, kTypedText, 40>,     // 10-11
    Typed<312, kTypedText, 16>, Typed<328, kTypedText, 16>,     // 12-13
    Typed<344, kTypedText, 16>, Typed<360, kTypedText, 16>,     // 14-15
    Typed<376, kTypedChar>, Typed<377, kTypedChar>,             // 16-17
    Typed<378, kTypedInt64>, Typed<386, kTypedInt64>,           // 18-19
    Typed<394, kTypedChar>, Typed<395, kTypedChar>,             // 20-21
    Typed<396, kTypedChar>, Typed<397, kTypedChar>,             // 22-23
    Typed<398, kTypedChar>, Typed<399, kTypedChar>,             // 24-25
    Typed<400, kTypedText, 40>>;                                // 26

// Answer of 140509: 38 in the field-count word, 37 bits used.
using LayoutTradeAns140509 = Layout<CKROptionAnsFun0509, 38,
    Typed<0, kTypedInt32>, Typed<4, kTypedText, 96>,            // 0-1
    Typed<100, kTypedText, 24>, Typed<124, kTypedText, 8>,      // 2-3
    Typed<132, kTypedText, 16>, Typed<148, kTypedText, 16>,     // 4-5
    Typed<164, kTypedInt32>, Typed<168, kTypedText, 16>,        // 6-7
    Typed<184, kTypedText, 32>, Typed<216, kTypedText, 24>,     // 8-9
    Typed<240, kTypedText, 40>, Typed<280, kTypedText, 24>,     // 10-11
    Typed<304, kTypedChar>, Typed<305, kTypedChar>,             // 12-13
    Typed<306, kTypedChar>, Typed<307, kTypedInt32>,            // 14-15
    Typed<311, kTypedText, 16>, Typed<327, kTypedText, 16>,     // 16-17
    Typed<343, kTypedText, 16>, Typed<359, kTypedText, 16>,     // 18-19
    Typed<375, kTypedInt64>, Typed<383, kTypedInt64>,           // 20-21
    Typed<391, kTypedChar>, Typed<392, kTypedChar>,             // 22-23
    Typed<393, kTypedChar>, Typed<394, kTypedInt32>,            // 24-25
    Typed<398, kTypedInt32>,                                    // 26
    Typed<402, kTypedDouble, 0, 3>, Typed<410, kTypedDouble, 0, 3>,  // 27-28
    Typed<418, kTypedChar>, Typed<419, kTypedChar>,             // 29-30
    Typed<420, kTypedChar>, Typed<421, kTypedChar>,             // 31-32
    Typed<422, kTypedInt32>, Typed<426, kTypedInt32>,           // 33-34
    Typed<430, kTypedText, 16>, Typed<446, kTypedText, 40>>;    // 35-36

// Request of 140510: 16 in the field-count word, 15 bits used.
using LayoutTradeReq140510 = Layout<CKROptionReqFun0510, 16,
    Common<0>,                                                  // 0-7
    Typed<220, kTypedInt32>, Typed<224, kTypedInt32>,           // 8-9
    Typed<228, kTypedText, 32>, Typed<260, kTypedChar>,         // 10-11
    Typed<261, kTypedText, 16>, Typed<277, kTypedText, 16>,     // 12-13
    Typed<293, kTypedText, 40>>;                                // 14

// Answer of 140510.
using LayoutTradeAns140510 = Layout<CKROptionAnsFun0510, 27,
    Typed<0, kTypedText, 8>, Typed<8, kTypedText, 16>,          // 0-1
    Typed<24, kTypedText, 16>, Typed<40, kTypedInt32>,          // 2-3
    SecCode<44>,                                                // 4-5
    Typed<68, kTypedText, 24>, Typed<92, kTypedText, 40>,       // 6-7
    Typed<132, kTypedText, 16>, Typed<148, kTypedText, 40>,     // 8-9
    Typed<188, kTypedText, 16>, Typed<204, kTypedText, 16>,     // 10-11
    Typed<220, kTypedText, 16>, Typed<236, kTypedText, 16>,     // 12-13
    Typed<252, kTypedDouble, 0, 3>, Typed<260, kTypedInt32>,    // 14-15
    Typed<264, kTypedChar>, Typed<265, kTypedInt64>,            // 16-17
    Typed<273, kTypedChar>, Typed<274, kTypedChar>,             // 18-19
    Typed<275, kTypedChar>, Typed<276, kTypedChar>,             // 20-21
    Typed<277, kTypedChar>,                                     // 22
    Typed<278, kTypedInt64>, Typed<286, kTypedInt64>,           // 23-24
    Typed<294, kTypedInt64>, Typed<302, kTypedInt64>>;          // 25-26

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq140509);
KR_DECLARE_ROW_CODERS(TradeAns140509);
KR_DECLARE_ROW_CODERS(TradeReq140510);
KR_DECLARE_ROW_CODERS(TradeAns140510);
