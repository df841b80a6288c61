// Row coders of the option fee query and combination order query.
#include "TradeRecOptionFeeCoders.h"

using namespace kr::records;

// Checks the layouts of the fee and combination order rows and makes their coders; one answer row
// is deliberately asserted to have uncoded bytes, while the others must cover their whole record.
static_assert(LayoutTradeReq140514::kEncodedBits == 13, "TradeReq140514: presence bits");
static_assert(LayoutTradeReq140514::kCoversRecord, "TradeReq140514: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140514, LayoutTradeReq140514);

static_assert(LayoutTradeAns140514::kEncodedBits == 22, "TradeAns140514: presence bits");
// The assert is negated: 4 bytes at 96-99 and 8 at 156-163, 12 in all, belong to the record but to
// no coded field. If a layout change covers them, this line fails and has to be turned round.
static_assert(!LayoutTradeAns140514::kCoversRecord, "TradeAns140514: bytes 96-99 and 156-163 stay uncoded");
KR_DEFINE_ROW_CODERS(TradeAns140514, LayoutTradeAns140514);

static_assert(LayoutTradeReq140515::kEncodedBits == 20, "TradeReq140515: presence bits");
static_assert(LayoutTradeReq140515::kCoversRecord, "TradeReq140515: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140515, LayoutTradeReq140515);

static_assert(LayoutTradeAns140515::kEncodedBits == 45, "TradeAns140515: presence bits");
static_assert(LayoutTradeAns140515::kCoversRecord, "TradeAns140515: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140515, LayoutTradeAns140515);
