// Row coders: Futures login, bill, contract, order, cancel and maximum-quantity rows (130100-130202).
#include "TradeRecFutureOrderCoders.h"

using namespace kr::records;

// Makes the named row functions for the futures session, order and cancel records by pairing each
// row name with the layout that describes its bytes. A request and its answer are separate rows
// with separate layouts, so changing one leaves the other as it was. The asserts fix the
// presence-bit count of each layout and demand full coverage of the record, which turns an
// accidental layout change into a compile error.
KR_DEFINE_ROW_CODERS(TradeReq130100, LayoutTradeReq130100);
KR_DEFINE_ROW_CODERS(TradeAns130100, LayoutTradeAns130100);
// The third record set of answer 130100 is a row of its own with its own layout. It is
// decode-only, so the fuzz table takes its encoder from the layout.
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

// Each layout uses the presence bits of its table and codes every byte of its record.
static_assert(LayoutTradeReq130100::kEncodedBits == 5 && LayoutTradeReq130100::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130100::kEncodedBits == 11 && LayoutTradeAns130100::kCoversRecord, "bits and record");
// A single presence bit serves the whole row here, against 11 for the first set of the same
// answer, so the two layouts cannot stand in for each other.
static_assert(LayoutTradeAns130100Set3::kEncodedBits == 1 && LayoutTradeAns130100Set3::kCoversRecord,
              "bits and record");
static_assert(LayoutTradeReq130120::kEncodedBits == 9 && LayoutTradeReq130120::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130121::kEncodedBits == 10 && LayoutTradeReq130121::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130122::kEncodedBits == 16 && LayoutTradeReq130122::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130122::kEncodedBits == 13 && LayoutTradeAns130122::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130200::kEncodedBits == 19 && LayoutTradeReq130200::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130200::kEncodedBits == 13 && LayoutTradeAns130200::kCoversRecord, "bits and record");
// This is the widest row of the group. Giving the layout one more field with its own presence bit
// would make the count 25 and fail this line, so the number has to change together with the
// layout.
static_assert(LayoutTradeReq130201::kEncodedBits == 24 && LayoutTradeReq130201::kCoversRecord, "bits and record");
static_assert(LayoutTradeReq130202::kEncodedBits == 18 && LayoutTradeReq130202::kCoversRecord, "bits and record");
static_assert(LayoutTradeAns130202::kEncodedBits == 12 && LayoutTradeAns130202::kCoversRecord, "bits and record");
