// Row coders of the option contract query, order, cancel, maximum-quantity and covered-transfer rows (140122, 140200-140204).
#include "TradeRecOptionOrderCoders.h"

using namespace kr::records;

// Coders for option order rows and their relatives are generated here, with a separate layout for
// each row and direction. Two compile-time checks stand before each pair of coders: one fixes the
// number of presence flags, the other demands that the layout account for the whole record. The
// flag count matters to both ends of the link, because a flag's position says which field's value
// follows.
static_assert(LayoutTradeReq140122::kEncodedBits == 19, "TradeReq140122: presence bits");
// A record byte outside every field would be lost between sender and receiver, so a new record
// member fails the build here until the layout codes it.
static_assert(LayoutTradeReq140122::kCoversRecord, "TradeReq140122: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140122, LayoutTradeReq140122);

// Flags are packed seven to a byte, so 35 of them fill exactly five bytes. A 36th would add a
// sixth byte to each coded row.
static_assert(LayoutTradeAns140122::kEncodedBits == 35, "TradeAns140122: presence bits");
static_assert(LayoutTradeAns140122::kCoversRecord, "TradeAns140122: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140122, LayoutTradeAns140122);

static_assert(LayoutTradeReq140200::kEncodedBits == 19, "TradeReq140200: presence bits");
static_assert(LayoutTradeReq140200::kCoversRecord, "TradeReq140200: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140200, LayoutTradeReq140200);

static_assert(LayoutTradeAns140200::kEncodedBits == 13, "TradeAns140200: presence bits");
static_assert(LayoutTradeAns140200::kCoversRecord, "TradeAns140200: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140200, LayoutTradeAns140200);

// These 24 flags need four bytes, since three hold only 21. The 19 flags of 140200 fit in three.
static_assert(LayoutTradeReq140201::kEncodedBits == 24, "TradeReq140201: presence bits");
static_assert(LayoutTradeReq140201::kCoversRecord, "TradeReq140201: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140201, LayoutTradeReq140201);

static_assert(LayoutTradeReq140202::kEncodedBits == 18, "TradeReq140202: presence bits");
static_assert(LayoutTradeReq140202::kCoversRecord, "TradeReq140202: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140202, LayoutTradeReq140202);

static_assert(LayoutTradeAns140202::kEncodedBits == 12, "TradeAns140202: presence bits");
static_assert(LayoutTradeAns140202::kCoversRecord, "TradeAns140202: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140202, LayoutTradeAns140202);

static_assert(LayoutTradeReq140203::kEncodedBits == 20, "TradeReq140203: presence bits");
static_assert(LayoutTradeReq140203::kCoversRecord, "TradeReq140203: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140203, LayoutTradeReq140203);

// Thirteen flags take two bytes, which have room for one more before the row's bitmap grows.
static_assert(LayoutTradeAns140203::kEncodedBits == 13, "TradeAns140203: presence bits");
static_assert(LayoutTradeAns140203::kCoversRecord, "TradeAns140203: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140203, LayoutTradeAns140203);

static_assert(LayoutTradeReq140204::kEncodedBits == 19, "TradeReq140204: presence bits");
static_assert(LayoutTradeReq140204::kCoversRecord, "TradeReq140204: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq140204, LayoutTradeReq140204);

static_assert(LayoutTradeAns140204::kEncodedBits == 12, "TradeAns140204: presence bits");
static_assert(LayoutTradeAns140204::kCoversRecord, "TradeAns140204: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns140204, LayoutTradeAns140204);
