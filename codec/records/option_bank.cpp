// Row coders: Option bank account and bank transfer rows (140400-140403).
#include "TradeRecOptionBankCoders.h"

using namespace kr::rec;

// Each line here ties one option bank row to the layout that codes it, so a change to how a row is
// coded belongs in its layout, not here.
KR_DEFINE_ROW_CODERS(TradeReq140400, LayoutOptionReq0400);
KR_DEFINE_ROW_CODERS(TradeAns140400, LayoutOptionAns0400);
KR_DEFINE_ROW_CODERS(TradeReq140402, LayoutOptionReq0402);
KR_DEFINE_ROW_CODERS(TradeAns140402, LayoutOptionAns0402);
KR_DEFINE_ROW_CODERS(TradeReq140403, LayoutOptionReq0403);
KR_DEFINE_ROW_CODERS(TradeAns140403, LayoutOptionAns0403);

// The build stops if a layout leaves any record byte without a field, so a member added to a
// record must also be added to its layout.
static_assert(LayoutOptionReq0400::kCoversRecord, "CKROptionReqFun0400: every byte is a field");
static_assert(LayoutOptionAns0400::kCoversRecord, "CKROptionAnsFun0400: every byte is a field");
static_assert(LayoutOptionReq0402::kCoversRecord, "CKROptionReqFun0402: every byte is a field");
static_assert(LayoutOptionAns0402::kCoversRecord, "CKROptionAnsFun0402: every byte is a field");
static_assert(LayoutOptionReq0403::kCoversRecord, "CKROptionReqFun0403: every byte is a field");
static_assert(LayoutOptionAns0403::kCoversRecord, "CKROptionAnsFun0403: every byte is a field");
