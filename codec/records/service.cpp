// Row coders of the service request rows 999997-999999 and the connection-information answer.
#include "TradeRecServiceCoders.h"

using namespace kr::records;

// Small service rows get their coders here, each from a layout whose flag count and record
// coverage are checked when the code is compiled.
static_assert(LayoutTradeReq999997::kEncodedBits == 4, "TradeReq999997: presence bits");
static_assert(LayoutTradeReq999997::kCoversRecord, "TradeReq999997: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq999997, LayoutTradeReq999997);

// Even a single field needs a whole bitmap byte, because flags are packed seven to a byte.
static_assert(LayoutTradeReq999998::kEncodedBits == 1, "TradeReq999998: presence bits");
static_assert(LayoutTradeReq999998::kCoversRecord, "TradeReq999998: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq999998, LayoutTradeReq999998);

// Eight flags are one more than a byte holds, so this answer starts with two bitmap bytes.
static_assert(LayoutTradeAns999998::kEncodedBits == 8, "TradeAns999998: presence bits");
static_assert(LayoutTradeAns999998::kCoversRecord, "TradeAns999998: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns999998, LayoutTradeAns999998);

static_assert(LayoutTradeReq999999::kEncodedBits == 3, "TradeReq999999: presence bits");
static_assert(LayoutTradeReq999999::kCoversRecord, "TradeReq999999: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq999999, LayoutTradeReq999999);
