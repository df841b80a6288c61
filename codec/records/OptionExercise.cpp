// Row coders of the automatic-exercise agreements, covered transferable quantities and yesterday's positions.
#include "TradeRecOptionExerciseCoders.h"

using namespace kr::records;

// Checks each layout and then makes its Encode and Decode functions, one row after another. The
// first assert of a group pins the number of presence bits, the second requires that no byte of
// the record is left uncoded. Since the two have separate messages, a failed build names both the
// row and the property that broke.
static_assert(LayoutTradeReq140500::kEncodedBits == 17, "TradeReq140500: presence bits");
static_assert(LayoutTradeReq140500::kCoversRecord, "TradeReq140500: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140500, LayoutTradeReq140500);

// The answer uses 11 bits where its request uses 17, so a field added to one side changes only
// that side's count.
static_assert(LayoutTradeAns140500::kEncodedBits == 11, "TradeAns140500: presence bits");
static_assert(LayoutTradeAns140500::kCoversRecord, "TradeAns140500: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140500, LayoutTradeAns140500);

// One bit more than the 17 of TradeReq140500: the two requests have separate layouts, and an edit
// to one has to be made in the other by hand if both need it.
static_assert(LayoutTradeReq140501::kEncodedBits == 18, "TradeReq140501: presence bits");
static_assert(LayoutTradeReq140501::kCoversRecord, "TradeReq140501: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140501, LayoutTradeReq140501);

static_assert(LayoutTradeReq140503::kEncodedBits == 19, "TradeReq140503: presence bits");
static_assert(LayoutTradeReq140503::kCoversRecord, "TradeReq140503: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140503, LayoutTradeReq140503);

static_assert(LayoutTradeAns140503::kEncodedBits == 22, "TradeAns140503: presence bits");
static_assert(LayoutTradeAns140503::kCoversRecord, "TradeAns140503: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140503, LayoutTradeAns140503);

static_assert(LayoutTradeReq140504::kEncodedBits == 14, "TradeReq140504: presence bits");
static_assert(LayoutTradeReq140504::kCoversRecord, "TradeReq140504: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140504, LayoutTradeReq140504);

// With 9 bits this is the smallest row here. The fuzz table marks it lossless, so decoding, coding
// and decoding again must give the same row.
static_assert(LayoutTradeAns140504::kEncodedBits == 9, "TradeAns140504: presence bits");
static_assert(LayoutTradeAns140504::kCoversRecord, "TradeAns140504: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140504, LayoutTradeAns140504);

// The fuzz table lists this 27-bit row as not lossless, so it is exempt from the check that a
// decoded row codes back to an equal one.
static_assert(LayoutTradeAns140505::kEncodedBits == 27, "TradeAns140505: presence bits");
static_assert(LayoutTradeAns140505::kCoversRecord, "TradeAns140505: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140505, LayoutTradeAns140505);
