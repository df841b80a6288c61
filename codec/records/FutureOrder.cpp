// Row coders: Futures login, bill, contract, order, cancel and maximum-quantity rows (130100-130202).
#include "TradeRecFutureOrderCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeReq130100, LayoutTradeReq130100);
KR_DEFINE_ROW_CODERS(TradeAns130100, LayoutTradeAns130100);
KR_DEFINE_ROW_DECODER(TradeAns130100Set3, LayoutTradeAns130100Set3);
KR_DEFINE_ROW_CODERS(TradeReq130120, LayoutTradeReq130120);
KR_DEFINE_ROW_CODERS(TradeReq130121, LayoutTradeReq130121);
KR_DEFINE_ROW_CODERS(TradeReq130122, LayoutTradeReq130122);
KR_DEFINE_ROW_CODERS(TradeAns130122, LayoutTradeAns130122);
KR_DEFINE_ROW_CODERS(TradeReq130200, LayoutTradeReq130200);
KR_DEFINE_ROW_CODERS(TradeAns130200, LayoutTradeAns130200);
KR_DEFINE_ROW_CODERS(TradeReq130201, LayoutTradeReq130201);
KR_DEFINE_ROW_CODERS(TradeReq130202, LayoutTradeReq130202);
KR_DEFINE_ROW_CODERS(TradeAns130202, LayoutTradeAns130202);

static_assert(LayoutTradeReq130100::kEncodedBits == 5 && LayoutTradeReq130100::kCoversRecord, "CKRFutureReqFun0100: 5 presence bits cover the record");
static_assert(LayoutTradeAns130100::kEncodedBits == 11 && LayoutTradeAns130100::kCoversRecord, "CKRFutureAnsFun0100: 11 presence bits cover the record");
static_assert(LayoutTradeAns130100Set3::kEncodedBits == 1 && LayoutTradeAns130100Set3::kCoversRecord, "CKRFutureAnsFun0100Set3: 1 presence bits cover the record");
static_assert(LayoutTradeReq130120::kEncodedBits == 9 && LayoutTradeReq130120::kCoversRecord, "CKRFutureReqFun0120: 9 presence bits cover the record");
static_assert(LayoutTradeReq130121::kEncodedBits == 10 && LayoutTradeReq130121::kCoversRecord, "CKRFutureReqFun0121: 10 presence bits cover the record");
static_assert(LayoutTradeReq130122::kEncodedBits == 16 && LayoutTradeReq130122::kCoversRecord, "CKRFutureReqFun0122: 16 presence bits cover the record");
static_assert(LayoutTradeAns130122::kEncodedBits == 13 && LayoutTradeAns130122::kCoversRecord, "CKRFutureAnsFun0122: 13 presence bits cover the record");
static_assert(LayoutTradeReq130200::kEncodedBits == 19 && LayoutTradeReq130200::kCoversRecord, "CKRFutureReqFun0200: 19 presence bits cover the record");
static_assert(LayoutTradeAns130200::kEncodedBits == 13 && LayoutTradeAns130200::kCoversRecord, "CKRFutureAnsFun0200: 13 presence bits cover the record");
static_assert(LayoutTradeReq130201::kEncodedBits == 24 && LayoutTradeReq130201::kCoversRecord, "CKRFutureReqFun0201: 24 presence bits cover the record");
static_assert(LayoutTradeReq130202::kEncodedBits == 18 && LayoutTradeReq130202::kCoversRecord, "CKRFutureReqFun0202: 18 presence bits cover the record");
static_assert(LayoutTradeAns130202::kEncodedBits == 12 && LayoutTradeAns130202::kCoversRecord, "CKRFutureAnsFun0202: 12 presence bits cover the record");
