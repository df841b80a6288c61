// Row coders: Credit account query rows (120300-120305).
#include "TradeRecCreditQueryCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeAns120300, LayoutTradeAns120300);
KR_DEFINE_ROW_CODERS(TradeAns120302, LayoutTradeAns120302);
KR_DEFINE_ROW_CODERS(TradeReq120303, LayoutTradeReq120303);
KR_DEFINE_ROW_CODERS(TradeAns120303, LayoutTradeAns120303);
KR_DEFINE_ROW_CODERS(TradeAns120305, LayoutTradeAns120305);

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeAns120300::kEncodedBits == 11 && LayoutTradeAns120300::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns120302::kEncodedBits == 20 && LayoutTradeAns120302::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq120303::kEncodedBits == 22 && LayoutTradeReq120303::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns120303::kEncodedBits == 21 && LayoutTradeAns120303::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns120305::kEncodedBits == 25 && LayoutTradeAns120305::kCoversRecord, "bits and record");
