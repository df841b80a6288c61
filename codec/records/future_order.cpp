// Row coders: Futures login, bill, contract, order, cancel and maximum-quantity rows (130100-130202).
#include "TradeRecFutureOrderCoders.h"

using namespace kr::rec;

// Makes the futures session and order row functions from the kr::rec layouts. The number in a
// layout name is the row number without its leading 13, so row 130202 pairs with 0202. Request and
// answer differ only in the Req or Ans part of the name, which makes the two arguments of each
// line worth comparing when a row is added.
KR_DEFINE_ROW_CODERS(TradeReq130100, LayoutFutureReq0100);
KR_DEFINE_ROW_CODERS(TradeAns130100, LayoutFutureAns0100);
// The suffix Set3 appears in both names and must agree, since 0100 also has a layout for another
// set.
KR_DEFINE_ROW_DECODER(TradeAns130100Set3, LayoutFutureAns0100Set3);
KR_DEFINE_ROW_CODERS(TradeReq130120, LayoutFutureReq0120);
KR_DEFINE_ROW_CODERS(TradeReq130121, LayoutFutureReq0121);
KR_DEFINE_ROW_CODERS(TradeReq130122, LayoutFutureReq0122);
KR_DEFINE_ROW_CODERS(TradeAns130122, LayoutFutureAns0122);
KR_DEFINE_ROW_CODERS(TradeReq130200, LayoutFutureReq0200);
KR_DEFINE_ROW_CODERS(TradeAns130200, LayoutFutureAns0200);
KR_DEFINE_ROW_CODERS(TradeReq130201, LayoutFutureReq0201);
KR_DEFINE_ROW_CODERS(TradeReq130202, LayoutFutureReq0202);
KR_DEFINE_ROW_CODERS(TradeAns130202, LayoutFutureAns0202);

static_assert(LayoutFutureReq0100::kCoversRecord, "CKRFutureReqFun0100: every byte is a field");
static_assert(LayoutFutureAns0100::kCoversRecord, "CKRFutureAnsFun0100: every byte is a field");
// This set is checked apart from LayoutFutureAns0100, because full coverage of one record says
// nothing about the other.
static_assert(LayoutFutureAns0100Set3::kCoversRecord, "CKRFutureAnsFun0100Set3: every byte is a field");
static_assert(LayoutFutureReq0120::kCoversRecord, "CKRFutureReqFun0120: every byte is a field");
static_assert(LayoutFutureReq0121::kCoversRecord, "CKRFutureReqFun0121: every byte is a field");
static_assert(LayoutFutureReq0122::kCoversRecord, "CKRFutureReqFun0122: every byte is a field");
static_assert(LayoutFutureAns0122::kCoversRecord, "CKRFutureAnsFun0122: every byte is a field");
static_assert(LayoutFutureReq0200::kCoversRecord, "CKRFutureReqFun0200: every byte is a field");
static_assert(LayoutFutureAns0200::kCoversRecord, "CKRFutureAnsFun0200: every byte is a field");
static_assert(LayoutFutureReq0201::kCoversRecord, "CKRFutureReqFun0201: every byte is a field");
static_assert(LayoutFutureReq0202::kCoversRecord, "CKRFutureReqFun0202: every byte is a field");
static_assert(LayoutFutureAns0202::kCoversRecord, "CKRFutureAnsFun0202: every byte is a field");
