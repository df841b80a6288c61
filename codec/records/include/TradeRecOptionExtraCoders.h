// Row coders of the option functions 140506 (three record sets), 140507
// (paged query) and 140508 (fund allocation between the main and the fast
// trading system).
#pragma once

#include "RowLayout.h"
#include "TradeRecOptionExtra.h"

namespace kr {
namespace records {

// The first-row rule of the 140508 amount: on a set's first row the amount
// is sent only when it is above 0.000005 (zero, dust and negative amounts stay
// absent and come back as 0); on later rows it is sent when it changed.
struct AmountAboveOnFirstRow {};
constexpr double kFirstRowMinAmount = 5e-06;

}  // namespace records

namespace row {
namespace detail {
template <>
struct RuleOps<kr::records::AmountAboveOnFirstRow, double> {
    static bool PresentFirst(double v, const unsigned char*) { return v > kr::records::kFirstRowMinAmount; }
    static double SentFirst(double v, const unsigned char*) { return v; }
    static double RestoreFirst(double d, const unsigned char*) { return d; }
    static double AbsentFirst(const unsigned char*) { return 0.0; }
    static bool PresentNext(double v, double p, const unsigned char*) { return v != p; }
    static double SentNext(double v, double, const unsigned char*) { return v; }
    static double RestoreNext(double d, double, const unsigned char*) { return d; }
    static double AbsentNext(double p, const unsigned char*) { return p; }
};
}  // namespace detail
}  // namespace row

namespace records {
using namespace kr::row;

// Answer of 140506, set 1: number 1 goes as it is on a set's first row and
// as the difference to the previous row after it.
using LayoutTradeAns140506 = Layout<CKROptionAnsFun0506, 5,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>,                         // 0-2
    I32<40, Delta<0>>, I32<44>>;                                // 3-4

// Answer of 140506, set 2: a 32772-byte row with one text of up to 32767
// characters; an unchanged text is copied whole from the previous row.
using LayoutTradeAns140506Set2 = Layout<CKROptionAnsFun0506Set2, 2,
    I32<0>, Txt<4, 32768>>;

// Answer of 140506, set 3. Market and number 1 default to 12 and 5 on a
// set's first row; amounts 1 and 2 go with 3 decimals on the first row and
// 4 after it. Every other number is sent on a first row when it is not zero,
// negative values included.
using LayoutTradeAns140506Set3 = Layout<CKROptionAnsFun0506Set3, 45,
    Txt<0, 8>, Txt<8, 16>, Txt<24, 16>,                         // 0-2
    I32<40, Dflt<12>>, I32<44, Dflt<5>>,                        // 3-4
    Txt<48, 32>, Txt<80, 16>, Txt<96, 16>, Txt<112, 64>,        // 5-8
    Txt<176, 16>, Txt<192, 24>, Txt<216, 40>,                   // 9-11
    Triple<256>,                                                // 12-14
    Chr<296>, I32<297>, I32<301>,                               // 15-17
    Dbl<305, 3, Dflt<>, 4>, Dbl<313, 3, Dflt<>, 4>,             // 18-19
    I64<321>,                                                   // 20
    Dbl<329, 4>, Dbl<337, 4>, Dbl<345, 4>, Dbl<353, 4>,         // 21-24
    Dbl<361, 4>, Dbl<369, 4>, Dbl<377, 4>, Dbl<385, 4>,         // 25-28
    Dbl<393, 4>, Dbl<401, 4>, Dbl<409, 4>, Dbl<417, 4>,         // 29-32
    Dbl<425, 4>, Dbl<433, 4>,                                   // 33-34
    I32<441>, I32<445>, I32<449>, I32<453>, I32<457>,           // 35-39
    I32<461>, I32<465>, I32<469>, I32<473>, I32<477>>;          // 40-44

// Request of 140507.
using LayoutTradeReq140507 = Layout<CKROptionReqFun0507, 19,
    Common<0>,                                                  // 0-7
    I32<220>, I32<224>, Txt<228, 16>, Txt<244, 16>,             // 8-11
    I32<260>, I32<264>, Chr<268>, I32<269>,                     // 12-15
    Triple<273>>;                                               // 16-18

// Answer of 140507: every plain field is a typed field (sent whenever it is
// not zero, and when it changed); texts absent on a later row are copied up
// to their terminator.
using LayoutTradeAns140507 = Layout<CKROptionAnsFun0507, 45,
    Typed<0, kTypedText, 8>, Typed<8, kTypedText, 16>,          // 0-1
    Typed<24, kTypedText, 16>, Typed<40, kTypedInt32>,          // 2-3
    Typed<44, kTypedText, 16>, Typed<60, kTypedText, 32>,       // 4-5
    SecCode<92>,                                                // 6-7
    Typed<116, kTypedText, 24>, Typed<140, kTypedText, 16>,     // 8-9
    Typed<156, kTypedText, 24>, Typed<180, kTypedText, 40>,     // 10-11
    Triple<220>,                                                // 12-14
    Typed<260, kTypedText, 24>, Typed<284, kTypedText, 24>,     // 15-16
    Typed<308, kTypedText, 24>,                                 // 17
    Typed<332, kTypedChar>, Typed<333, kTypedInt32>,            // 18-19
    Typed<337, kTypedChar>, Typed<338, kTypedChar>,             // 20-21
    Typed<339, kTypedInt32>, Typed<343, kTypedInt32>,           // 22-23
    Typed<347, kTypedText, 32>,                                 // 24
    Typed<379, kTypedInt32>, Typed<383, kTypedInt32>,           // 25-26
    Typed<387, kTypedInt64>, Typed<395, kTypedInt64>,           // 27-28
    Typed<403, kTypedInt64>, Typed<411, kTypedInt64>,           // 29-30
    Typed<419, kTypedInt64>,                                    // 31
    Typed<427, kTypedDouble, 0, 3>, Typed<435, kTypedDouble, 0, 3>,  // 32-33
    Typed<443, kTypedInt32>,                                    // 34
    Typed<447, kTypedDouble, 0, 3>, Typed<455, kTypedDouble, 0, 3>,  // 35-36
    Typed<463, kTypedInt64>,                                    // 37
    Typed<471, kTypedDouble, 0, 4>, Typed<479, kTypedDouble, 0, 4>,  // 38-39
    Typed<487, kTypedDouble, 0, 4>, Typed<495, kTypedDouble, 0, 4>,  // 40-41
    Typed<503, kTypedDouble, 0, 4>, Typed<511, kTypedDouble, 0, 4>,  // 42-43
    Typed<519, kTypedText, 128>>;                               // 44

// Request of 140508: direction defaults to the NUL byte, currency to '0'.
using LayoutTradeReq140508 = Layout<CKROptionReqFun0508, 11,
    Common<0>,                                                  // 0-7
    Chr<220, Dflt<0>>, Chr<221>,                                // 8-9
    Dbl<222, 2, AmountAboveOnFirstRow>>;                        // 10

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeAns140506);
KR_DECLARE_ROW_CODERS(TradeAns140506Set2);
KR_DECLARE_ROW_CODERS(TradeAns140506Set3);
KR_DECLARE_ROW_CODERS(TradeReq140507);
KR_DECLARE_ROW_CODERS(TradeAns140507);
// The request body coder of 140508 codes its rows itself; these serve the
// trade journal, which writes and reads those rows back.
KR_DECLARE_ROW_CODERS(TradeReq140508);
