// Row coders of the option fund, position, order and fill query rows (140301-140306, 990000, 990001).
#include "TradeRecOptionQueryCoders.h"

using namespace kr::records;

// Coders for option query rows are generated here, each from its own layout and only after the
// layout has passed two compile-time checks. A changed flag count breaks the build, so a field
// cannot be added to or dropped from the coded form unnoticed.
static_assert(LayoutTradeAns140301::kEncodedBits == 17, "TradeAns140301: presence bits");
static_assert(LayoutTradeAns140301::kCoversRecord, "TradeAns140301: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140301, LayoutTradeAns140301);

static_assert(LayoutTradeReq140302::kEncodedBits == 18, "TradeReq140302: presence bits");
static_assert(LayoutTradeReq140302::kCoversRecord, "TradeReq140302: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140302, LayoutTradeReq140302);

// At seven flags to a byte, 33 flags need five bytes and leave two places free.
static_assert(LayoutTradeAns140302::kEncodedBits == 33, "TradeAns140302: presence bits");
static_assert(LayoutTradeAns140302::kCoversRecord, "TradeAns140302: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140302, LayoutTradeAns140302);

static_assert(LayoutTradeReq140303::kEncodedBits == 20, "TradeReq140303: presence bits");
static_assert(LayoutTradeReq140303::kCoversRecord, "TradeReq140303: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140303, LayoutTradeReq140303);

// The count equals that of 140302, but this is a separate layout. Equal counts do not make the two
// rows' fields interchangeable.
static_assert(LayoutTradeAns140303::kEncodedBits == 33, "TradeAns140303: presence bits");
static_assert(LayoutTradeAns140303::kCoversRecord, "TradeAns140303: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140303, LayoutTradeAns140303);

static_assert(LayoutTradeAns140305::kEncodedBits == 33, "TradeAns140305: presence bits");
static_assert(LayoutTradeAns140305::kCoversRecord, "TradeAns140305: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140305, LayoutTradeAns140305);
