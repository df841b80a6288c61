// Row coders: Futures fund, position, order and fill query rows (130301-130306).
#include "TradeRecFutureQueryCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeAns130301, LayoutTradeAns130301);
KR_DEFINE_ROW_CODERS(TradeReq130302, LayoutTradeReq130302);
KR_DEFINE_ROW_CODERS(TradeAns130302, LayoutTradeAns130302);
KR_DEFINE_ROW_CODERS(TradeReq130303, LayoutTradeReq130303);
KR_DEFINE_ROW_CODERS(TradeAns130303, LayoutTradeAns130303);
KR_DEFINE_ROW_CODERS(TradeAns130305, LayoutTradeAns130305);

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeAns130301::kEncodedBits == 14 && LayoutTradeAns130301::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130302::kEncodedBits == 17 && LayoutTradeReq130302::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130302::kEncodedBits == 23 && LayoutTradeAns130302::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130303::kEncodedBits == 18 && LayoutTradeReq130303::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130303::kEncodedBits == 28 && LayoutTradeAns130303::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130305::kEncodedBits == 29 && LayoutTradeAns130305::kCoversRecord, "bits and record");
