// Row coders: Futures fund, position, order and fill query rows (130301-130306).
#include "TradeRecFutureQueryCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeAns130301, LayoutTradeAns130301);
KR_DEFINE_ROW_CODERS(TradeReq130302, LayoutTradeReq130302);
KR_DEFINE_ROW_CODERS(TradeAns130302, LayoutTradeAns130302);
KR_DEFINE_ROW_CODERS(TradeReq130303, LayoutTradeReq130303);
KR_DEFINE_ROW_CODERS(TradeAns130303, LayoutTradeAns130303);
KR_DEFINE_ROW_CODERS(TradeAns130305, LayoutTradeAns130305);

static_assert(LayoutTradeAns130301::kEncodedBits == 14 && LayoutTradeAns130301::kCoversRecord, "CKRFutureAnsFun0301: 14 presence bits cover the record");
static_assert(LayoutTradeReq130302::kEncodedBits == 17 && LayoutTradeReq130302::kCoversRecord, "CKRFutureReqFun0302: 17 presence bits cover the record");
static_assert(LayoutTradeAns130302::kEncodedBits == 23 && LayoutTradeAns130302::kCoversRecord, "CKRFutureAnsFun0302: 23 presence bits cover the record");
static_assert(LayoutTradeReq130303::kEncodedBits == 18 && LayoutTradeReq130303::kCoversRecord, "CKRFutureReqFun0303: 18 presence bits cover the record");
static_assert(LayoutTradeAns130303::kEncodedBits == 28 && LayoutTradeAns130303::kCoversRecord, "CKRFutureAnsFun0303: 28 presence bits cover the record");
static_assert(LayoutTradeAns130305::kEncodedBits == 29 && LayoutTradeAns130305::kCoversRecord, "CKRFutureAnsFun0305: 29 presence bits cover the record");
