// Row coders: Stock statement, delivery-note and trading-centre allocation rows (110402-110407).
#include "TradeRecStockStatementCoders.h"

using namespace kr::rec;

// Each stock statement row is bound here to the layout that codes it. Requests and answers have
// separate layouts even under the same number, as with 110402 and 110407.
KR_DEFINE_ROW_CODERS(TradeReq110402, LayoutStockReq0402);
KR_DEFINE_ROW_CODERS(TradeAns110402, LayoutStockAns0402);
KR_DEFINE_ROW_CODERS(TradeAns110403, LayoutStockAns0403);
KR_DEFINE_ROW_CODERS(TradeReq110405, LayoutStockReq0405);
KR_DEFINE_ROW_CODERS(TradeAns110406, LayoutStockAns0406);
KR_DEFINE_ROW_CODERS(TradeReq110407, LayoutStockReq0407);
KR_DEFINE_ROW_CODERS(TradeAns110407, LayoutStockAns0407);

// These checks look at the layouts alone: they prove that no record byte is left out, but not that
// a row above is paired with the right layout.
static_assert(LayoutStockReq0402::kCoversRecord, "CKRStockReqFun0402: every byte is a field");
static_assert(LayoutStockAns0402::kCoversRecord, "CKRStockAnsFun0402: every byte is a field");
static_assert(LayoutStockAns0403::kCoversRecord, "CKRStockAnsFun0403: every byte is a field");
static_assert(LayoutStockReq0405::kCoversRecord, "CKRStockReqFun0405: every byte is a field");
static_assert(LayoutStockAns0406::kCoversRecord, "CKRStockAnsFun0406: every byte is a field");
static_assert(LayoutStockReq0407::kCoversRecord, "CKRStockReqFun0407: every byte is a field");
static_assert(LayoutStockAns0407::kCoversRecord, "CKRStockAnsFun0407: every byte is a field");
