// Row coders: Stock statement, delivery-note and trading-centre allocation rows (110402-110407).
#include "TradeRecStockStatementCoders.h"

using namespace kr::records;

// Gives the statement and allocation rows their Encode and Decode functions, each built from the
// layout named beside it. Some function numbers have only a request row or only an answer row
// here, so a request cannot be assumed to have a matching answer coder. Compile-time checks then
// hold each layout to its bit count and record.
KR_DEFINE_ROW_CODERS(TradeReq110402, LayoutTradeReq110402);
KR_DEFINE_ROW_CODERS(TradeAns110402, LayoutTradeAns110402);
KR_DEFINE_ROW_CODERS(TradeAns110403, LayoutTradeAns110403);
KR_DEFINE_ROW_CODERS(TradeReq110405, LayoutTradeReq110405);
KR_DEFINE_ROW_CODERS(TradeAns110406, LayoutTradeAns110406);
KR_DEFINE_ROW_CODERS(TradeReq110407, LayoutTradeReq110407);
KR_DEFINE_ROW_CODERS(TradeAns110407, LayoutTradeAns110407);

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeReq110402::kEncodedBits == 20 && LayoutTradeReq110402::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns110402::kEncodedBits == 29 && LayoutTradeAns110402::kCoversRecord, "bits and record");
// At 35 bits the presence flags of this row no longer fit a 32-bit integer, so code that handles
// them must not assume that width.
static_assert(LayoutTradeAns110403::kEncodedBits == 35 && LayoutTradeAns110403::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq110405::kEncodedBits == 16 && LayoutTradeReq110405::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns110406::kEncodedBits == 10 && LayoutTradeAns110406::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq110407::kEncodedBits == 15 && LayoutTradeReq110407::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns110407::kEncodedBits == 21 && LayoutTradeAns110407::kCoversRecord, "bits and record");
