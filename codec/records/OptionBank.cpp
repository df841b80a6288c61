// Row coders: Option bank account and bank transfer rows (140400-140403).
#include "TradeRecOptionBankCoders.h"

using namespace kr::records;

KR_DEFINE_ROW_CODERS(TradeReq140400, LayoutTradeReq140400);
KR_DEFINE_ROW_CODERS(TradeAns140400, LayoutTradeAns140400);
KR_DEFINE_ROW_CODERS(TradeReq140402, LayoutTradeReq140402);
KR_DEFINE_ROW_CODERS(TradeAns140402, LayoutTradeAns140402);
KR_DEFINE_ROW_CODERS(TradeReq140403, LayoutTradeReq140403);
KR_DEFINE_ROW_CODERS(TradeAns140403, LayoutTradeAns140403);

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeReq140400::kEncodedBits == 11 && LayoutTradeReq140400::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns140400::kEncodedBits == 9 && LayoutTradeAns140400::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq140402::kEncodedBits == 17 && LayoutTradeReq140402::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns140402::kEncodedBits == 12 && LayoutTradeAns140402::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq140403::kEncodedBits == 13 && LayoutTradeReq140403::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns140403::kEncodedBits == 17 && LayoutTradeAns140403::kCoversRecord, "bits and record");
