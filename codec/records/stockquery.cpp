// Row coders of the stock shareholder-account, fund, position, order and fill query rows (1103xx, 990002-990004).
#include "TradeRecStockQueryCoders.h"

using namespace kr::records;

// Coders for stock account, fund, position, order and fill queries are generated here from one
// layout per row and direction. The checks before each pair make the build fail when a flag count
// changes or a record byte has no field. Whoever changes a layout must therefore update the count
// here on purpose, and both ends of the link must use the same field order.
static_assert(LayoutTradeAns110300::kEncodedBits == 10, "TradeAns110300: presence bits");
static_assert(LayoutTradeAns110300::kCoversRecord, "TradeAns110300: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110300, LayoutTradeAns110300);

static_assert(LayoutTradeReq110301::kEncodedBits == 10, "TradeReq110301: presence bits");
static_assert(LayoutTradeReq110301::kCoversRecord, "TradeReq110301: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110301, LayoutTradeReq110301);

static_assert(LayoutTradeAns110301::kEncodedBits == 12, "TradeAns110301: presence bits");
static_assert(LayoutTradeAns110301::kCoversRecord, "TradeAns110301: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110301, LayoutTradeAns110301);

static_assert(LayoutTradeReq110302::kEncodedBits == 18, "TradeReq110302: presence bits");
static_assert(LayoutTradeReq110302::kCoversRecord, "TradeReq110302: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110302, LayoutTradeReq110302);

// Flags are packed seven to a byte, so 23 of them need four bytes, while the 18 of the matching
// request fit in three.
static_assert(LayoutTradeAns110302::kEncodedBits == 23, "TradeAns110302: presence bits");
static_assert(LayoutTradeAns110302::kCoversRecord, "TradeAns110302: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110302, LayoutTradeAns110302);

static_assert(LayoutTradeReq110303::kEncodedBits == 19, "TradeReq110303: presence bits");
static_assert(LayoutTradeReq110303::kCoversRecord, "TradeReq110303: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110303, LayoutTradeReq110303);

static_assert(LayoutTradeAns110303::kEncodedBits == 27, "TradeAns110303: presence bits");
static_assert(LayoutTradeAns110303::kCoversRecord, "TradeAns110303: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110303, LayoutTradeAns110303);

// With 28 flags the four bitmap bytes are full. One more field would lengthen each coded row by a
// byte, whereas 110303 with its 27 still has one place left.
static_assert(LayoutTradeAns110305::kEncodedBits == 28, "TradeAns110305: presence bits");
static_assert(LayoutTradeAns110305::kCoversRecord, "TradeAns110305: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110305, LayoutTradeAns110305);
