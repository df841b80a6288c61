// Row coders of the combination-margin order and combination positions.
#include "TradeRecComboMarginCoders.h"

using namespace kr::records;

// Binds the layouts of the margin order and position rows to their coders, with two build checks
// in front of each. The bit count is part of the wire format, so a field added or dropped in a
// layout stops the build here until the number is changed on purpose.
static_assert(LayoutTradeReq140509::kEncodedBits == 27, "TradeReq140509: presence bits");
static_assert(LayoutTradeReq140509::kCoversRecord, "TradeReq140509: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140509, LayoutTradeReq140509);

// The answer has its own layout, with 37 bits against 27 in the request.
static_assert(LayoutTradeAns140509::kEncodedBits == 37, "TradeAns140509: presence bits");
static_assert(LayoutTradeAns140509::kCoversRecord, "TradeAns140509: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140509, LayoutTradeAns140509);

static_assert(LayoutTradeReq140510::kEncodedBits == 15, "TradeReq140510: presence bits");
static_assert(LayoutTradeReq140510::kCoversRecord, "TradeReq140510: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140510, LayoutTradeReq140510);

static_assert(LayoutTradeAns140510::kEncodedBits == 27, "TradeAns140510: presence bits");
static_assert(LayoutTradeAns140510::kCoversRecord, "TradeAns140510: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140510, LayoutTradeAns140510);
