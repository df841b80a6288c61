// Row coders: Credit repayment, collateral transfer and debt query rows (120200-120204).
#include "TradeRecCreditRepayCoders.h"

using namespace kr::records;

// Binds each row name to its layout; the macro turns the pair into the Encode and Decode functions
// that callers use under that row name. The definitions do not depend on one another, so their
// order is free. The asserts that follow are checked while compiling, so a layout whose bit count
// changes, or that leaves a record byte out, stops the build before any row is coded with it.
KR_DEFINE_ROW_CODERS(TradeReq120200, LayoutTradeReq120200);
KR_DEFINE_ROW_CODERS(TradeAns120200, LayoutTradeAns120200);
KR_DEFINE_ROW_CODERS(TradeReq120201, LayoutTradeReq120201);
// This answer row gets a decoder and no encoder under its own name. A caller that has to code it,
// as the fuzz table does, uses LayoutTradeAns120201::Encode instead.
KR_DEFINE_ROW_DECODER(TradeAns120201, LayoutTradeAns120201);
KR_DEFINE_ROW_CODERS(TradeReq120202, LayoutTradeReq120202);
KR_DEFINE_ROW_CODERS(TradeAns120202, LayoutTradeAns120202);
KR_DEFINE_ROW_CODERS(TradeReq120203, LayoutTradeReq120203);
KR_DEFINE_ROW_CODERS(TradeReq120204, LayoutTradeReq120204);

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeReq120200::kEncodedBits == 16 && LayoutTradeReq120200::kCoversRecord, "bits and record");
// Both conditions share one message, so a failure does not tell which one broke: compare
// kEncodedBits with 10 first, then look for an uncoded byte.
static_assert(LayoutTradeAns120200::kEncodedBits == 10 && LayoutTradeAns120200::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq120201::kEncodedBits == 13 && LayoutTradeReq120201::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns120201::kEncodedBits == 8 && LayoutTradeAns120201::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq120202::kEncodedBits == 19 && LayoutTradeReq120202::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns120202::kEncodedBits == 12 && LayoutTradeAns120202::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq120203::kEncodedBits == 13 && LayoutTradeReq120203::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq120204::kEncodedBits == 9 && LayoutTradeReq120204::kCoversRecord, "bits and record");
