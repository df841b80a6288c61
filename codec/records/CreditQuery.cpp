// Row coders: Credit account query rows (120300-120305).
#include "TradeRecCreditQueryCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeAns120300, LayoutTradeAns120300);
KR_DEFINE_ROW_CODERS(TradeAns120302, LayoutTradeAns120302);
KR_DEFINE_ROW_CODERS(TradeReq120303, LayoutTradeReq120303);
KR_DEFINE_ROW_CODERS(TradeAns120303, LayoutTradeAns120303);
KR_DEFINE_ROW_CODERS(TradeAns120305, LayoutTradeAns120305);

static_assert(LayoutTradeAns120300::kEncodedBits == 11 && LayoutTradeAns120300::kCoversRecord, "CKRCreditAnsFun0300: 11 presence bits cover the record");
static_assert(LayoutTradeAns120302::kEncodedBits == 20 && LayoutTradeAns120302::kCoversRecord, "CKRCreditAnsFun0302: 20 presence bits cover the record");
static_assert(LayoutTradeReq120303::kEncodedBits == 22 && LayoutTradeReq120303::kCoversRecord, "CKRCreditReqFun0303: 22 presence bits cover the record");
static_assert(LayoutTradeAns120303::kEncodedBits == 21 && LayoutTradeAns120303::kCoversRecord, "CKRCreditAnsFun0303: 21 presence bits cover the record");
static_assert(LayoutTradeAns120305::kEncodedBits == 25 && LayoutTradeAns120305::kCoversRecord, "CKRCreditAnsFun0305: 25 presence bits cover the record");
