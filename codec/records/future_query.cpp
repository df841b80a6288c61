// Row coders: Futures fund, position, order and fill query rows (130301-130306).
#include "TradeRecFutureQueryCoders.h"

using namespace kr::rec;

// Makes the futures query row functions from the kr::rec layouts. Functions 130301 and 130305 have
// only an answer row here, while 130302 and 130303 have both directions.
KR_DEFINE_ROW_CODERS(TradeAns130301, LayoutFutureAns0301);
KR_DEFINE_ROW_CODERS(TradeReq130302, LayoutFutureReq0302);
KR_DEFINE_ROW_CODERS(TradeAns130302, LayoutFutureAns0302);
KR_DEFINE_ROW_CODERS(TradeReq130303, LayoutFutureReq0303);
KR_DEFINE_ROW_CODERS(TradeAns130303, LayoutFutureAns0303);
KR_DEFINE_ROW_CODERS(TradeAns130305, LayoutFutureAns0305);

// Coverage is settled at compile time, so a record that grows without a matching field is caught
// before any row is coded.
static_assert(LayoutFutureAns0301::kCoversRecord, "CKRFutureAnsFun0301: every byte is a field");
static_assert(LayoutFutureReq0302::kCoversRecord, "CKRFutureReqFun0302: every byte is a field");
static_assert(LayoutFutureAns0302::kCoversRecord, "CKRFutureAnsFun0302: every byte is a field");
static_assert(LayoutFutureReq0303::kCoversRecord, "CKRFutureReqFun0303: every byte is a field");
static_assert(LayoutFutureAns0303::kCoversRecord, "CKRFutureAnsFun0303: every byte is a field");
static_assert(LayoutFutureAns0305::kCoversRecord, "CKRFutureAnsFun0305: every byte is a field");
