// Row coders of the combination functions 140511 and 140512 and the strategy list.
#include "TradeRecComboStrategyCoders.h"

using namespace kr::records;

// Binds the layouts of 140511, 140512 and 140513 to their row coders, each behind checks of its
// bit count and coverage. Together they catch different slips: a field split in two still covers
// the record but changes the count, while a field made too short keeps the count but leaves bytes
// uncoded.
static_assert(LayoutTradeReq140511::kEncodedBits == 24, "TradeReq140511: presence bits");
static_assert(LayoutTradeReq140511::kCoversRecord, "TradeReq140511: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140511, LayoutTradeReq140511);

static_assert(LayoutTradeReq140512::kEncodedBits == 17, "TradeReq140512: presence bits");
static_assert(LayoutTradeReq140512::kCoversRecord, "TradeReq140512: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140512, LayoutTradeReq140512);

static_assert(LayoutTradeAns140512::kEncodedBits == 33, "TradeAns140512: presence bits");
static_assert(LayoutTradeAns140512::kCoversRecord, "TradeAns140512: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140512, LayoutTradeAns140512);

// The 14 bits are for the request alone; the answer below has 35.
static_assert(LayoutTradeReq140513::kEncodedBits == 14, "TradeReq140513: presence bits");
static_assert(LayoutTradeReq140513::kCoversRecord, "TradeReq140513: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140513, LayoutTradeReq140513);

static_assert(LayoutTradeAns140513::kEncodedBits == 35, "TradeAns140513: presence bits");
static_assert(LayoutTradeAns140513::kCoversRecord, "TradeAns140513: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140513, LayoutTradeAns140513);
