// Row coders of the option functions 140506 to 140508.
#include "TradeRecOptionExtraCoders.h"

using namespace kr::records;

// Makes the row functions for answers and requests whose reply may consist of several record sets,
// each set being a row type with its own layout, bit count and coders. A caller therefore has to
// choose the coder by set as well as by function number, because the bits of one set have no
// meaning under the layout of another.
static_assert(LayoutTradeAns140506::kEncodedBits == 5, "TradeAns140506: presence bits");
static_assert(LayoutTradeAns140506::kCoversRecord, "TradeAns140506: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140506, LayoutTradeAns140506);

static_assert(LayoutTradeAns140506Set2::kEncodedBits == 2, "TradeAns140506Set2: presence bits");
static_assert(LayoutTradeAns140506Set2::kCoversRecord, "TradeAns140506Set2: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140506Set2, LayoutTradeAns140506Set2);

// The count of 45 equals that of TradeAns140507 below, but the layouts are separate types and each
// is checked alone. Equal counts do not show that the fields match.
static_assert(LayoutTradeAns140506Set3::kEncodedBits == 45, "TradeAns140506Set3: presence bits");
static_assert(LayoutTradeAns140506Set3::kCoversRecord, "TradeAns140506Set3: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140506Set3, LayoutTradeAns140506Set3);

static_assert(LayoutTradeReq140507::kEncodedBits == 19, "TradeReq140507: presence bits");
static_assert(LayoutTradeReq140507::kCoversRecord, "TradeReq140507: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140507, LayoutTradeReq140507);

// Changing this layout does not touch TradeAns140506Set3, so its 45 can move while the other
// stays.
static_assert(LayoutTradeAns140507::kEncodedBits == 45, "TradeAns140507: presence bits");
static_assert(LayoutTradeAns140507::kCoversRecord, "TradeAns140507: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140507, LayoutTradeAns140507);

static_assert(LayoutTradeReq140508::kEncodedBits == 11, "TradeReq140508: presence bits");
static_assert(LayoutTradeReq140508::kCoversRecord, "TradeReq140508: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140508, LayoutTradeReq140508);
