// Row coders: Credit account query rows (120300-120305).
#include "TradeRecCreditQueryCoders.h"

using namespace kr::rec;

// Makes the coders of the credit query rows from layouts in kr::rec, where the layout names carry
// a short function number: row TradeAns120300 uses LayoutCreditAns0300.
KR_DEFINE_ROW_CODERS(TradeAns120300, LayoutCreditAns0300);
KR_DEFINE_ROW_CODERS(TradeAns120302, LayoutCreditAns0302);
KR_DEFINE_ROW_CODERS(TradeReq120303, LayoutCreditReq0303);
KR_DEFINE_ROW_CODERS(TradeAns120303, LayoutCreditAns0303);
KR_DEFINE_ROW_CODERS(TradeAns120305, LayoutCreditAns0305);

// The message names the record type. A member or padding byte that no field describes fails here.
static_assert(LayoutCreditAns0300::kCoversRecord, "CKRCreditAnsFun0300: every byte is a field");
static_assert(LayoutCreditAns0302::kCoversRecord, "CKRCreditAnsFun0302: every byte is a field");
static_assert(LayoutCreditReq0303::kCoversRecord, "CKRCreditReqFun0303: every byte is a field");
static_assert(LayoutCreditAns0303::kCoversRecord, "CKRCreditAnsFun0303: every byte is a field");
static_assert(LayoutCreditAns0305::kCoversRecord, "CKRCreditAnsFun0305: every byte is a field");
