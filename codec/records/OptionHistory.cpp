// Row coders of the option covered-position, exercise-assignment, covered-shortage and history queries.
#include "TradeRecOptionHistoryCoders.h"

using namespace kr::records;

// Makes the coders for the option position and history rows after checking each layout against its
// bit count and record size. The groups are independent, so a row can be added or moved without
// regard to its neighbours.
static_assert(LayoutTradeAns140307::kEncodedBits == 14, "TradeAns140307: presence bits");
static_assert(LayoutTradeAns140307::kCoversRecord, "TradeAns140307: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140307, LayoutTradeAns140307);

// Row 140309 stands before 140308; the order has no effect, since each macro use names its own row
// and layout.
static_assert(LayoutTradeAns140309::kEncodedBits == 15, "TradeAns140309: presence bits");
static_assert(LayoutTradeAns140309::kCoversRecord, "TradeAns140309: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140309, LayoutTradeAns140309);

// Of the rows here, this is the one the fuzz table marks as not lossless, so it is decoded there
// without the round-trip comparison.
static_assert(LayoutTradeAns140308::kEncodedBits == 25, "TradeAns140308: presence bits");
static_assert(LayoutTradeAns140308::kCoversRecord, "TradeAns140308: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140308, LayoutTradeAns140308);

static_assert(LayoutTradeReq140320::kEncodedBits == 22, "TradeReq140320: presence bits");
static_assert(LayoutTradeReq140320::kCoversRecord, "TradeReq140320: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140320, LayoutTradeReq140320);

static_assert(LayoutTradeReq140322::kEncodedBits == 20, "TradeReq140322: presence bits");
static_assert(LayoutTradeReq140322::kCoversRecord, "TradeReq140322: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140322, LayoutTradeReq140322);
