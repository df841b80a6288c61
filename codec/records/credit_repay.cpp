// Row coders: Credit repayment, collateral transfer and debt query rows (120200-120204).
#include "TradeRecCreditRepayCoders.h"

using namespace kr::rec;

// Makes the credit repayment row functions from the kr::rec layouts, with the row names keeping
// the full function number and the layouts the last four digits. The asserts look at coverage
// alone, so they do not notice a changed presence-bit count.
KR_DEFINE_ROW_CODERS(TradeReq120200, LayoutCreditReq0200);
KR_DEFINE_ROW_CODERS(TradeAns120200, LayoutCreditAns0200);
KR_DEFINE_ROW_CODERS(TradeReq120201, LayoutCreditReq0201);
// Decode-only: this line provides no encoder for the answer.
KR_DEFINE_ROW_DECODER(TradeAns120201, LayoutCreditAns0201);
KR_DEFINE_ROW_CODERS(TradeReq120202, LayoutCreditReq0202);
KR_DEFINE_ROW_CODERS(TradeAns120202, LayoutCreditAns0202);
KR_DEFINE_ROW_CODERS(TradeReq120203, LayoutCreditReq0203);
KR_DEFINE_ROW_CODERS(TradeReq120204, LayoutCreditReq0204);

static_assert(LayoutCreditReq0200::kCoversRecord, "CKRCreditReqFun0200: every byte is a field");
static_assert(LayoutCreditAns0200::kCoversRecord, "CKRCreditAnsFun0200: every byte is a field");
static_assert(LayoutCreditReq0201::kCoversRecord, "CKRCreditReqFun0201: every byte is a field");
// The layout is held to full coverage although its row has only a decoder here, so no byte of a
// decoded record lacks a field.
static_assert(LayoutCreditAns0201::kCoversRecord, "CKRCreditAnsFun0201: every byte is a field");
static_assert(LayoutCreditReq0202::kCoversRecord, "CKRCreditReqFun0202: every byte is a field");
static_assert(LayoutCreditAns0202::kCoversRecord, "CKRCreditAnsFun0202: every byte is a field");
static_assert(LayoutCreditReq0203::kCoversRecord, "CKRCreditReqFun0203: every byte is a field");
static_assert(LayoutCreditReq0204::kCoversRecord, "CKRCreditReqFun0204: every byte is a field");
