// Row coders of the stock login, logout, list query, order, cancel and maximum-quantity rows (1101xx, 1102xx).
#include "TradeRecStockOrderCoders.h"

using namespace kr::records;

// Stock login, order and query rows get their coders here, and almost all take one layout for both
// directions. The exception is 110100, whose record has a full view and a shorter coded view. Its
// encoder works from the shorter view, while its decoder picks a view by the size of the caller's
// record.
static_assert(LayoutTradeReq110100::kEncodedBits == 5, "TradeReq110100: presence bits");
// The decoder knows eight fields but only five are encoded, so the full view can read three more
// than this side writes.
static_assert(LayoutTradeReq110100::kDecodedBits == 8, "TradeReq110100: decoder fields");
static_assert(LayoutTradeReq110100::kCoversRecord, "TradeReq110100: every byte of the record is decoded");
static_assert(LayoutTradeReq110100Coded::kCoversRecord, "TradeReq110100: the coded part");
// Equal maximum sizes guard against a field being added to or widened in one view alone. This
// compares sizes, not the fields one by one.
static_assert(LayoutTradeReq110100Coded::kMaxEncoded == LayoutTradeReq110100::kMaxEncoded,
              "TradeReq110100: both views code the same fields");
// Only the encoder is generated for this row, because the decoder has to choose between two record
// sizes.
KR_DEFINE_ROW_ENCODER(TradeReq110100, LayoutTradeReq110100Coded);

int DecodeTradeReq110100(void* out, const void* prev, const unsigned char* data, int length, int fieldCount,
                         int recordSize)
{
    // The larger view is tested first. In the other order a full-size record would already pass
    // the smaller test, and its three extra fields would not be decoded.
    if (recordSize >= LayoutTradeReq110100::kRecordSize)
        return LayoutTradeReq110100::Decode(out, prev, data, length, fieldCount);
    // A size between the two views also lands here, so a record too small for the full view is
    // decoded through the shorter one.
    if (recordSize >= LayoutTradeReq110100Coded::kRecordSize)
        return LayoutTradeReq110100Coded::Decode(out, prev, data, length, fieldCount);
    // A record smaller than both views is refused before either decoder runs, so nothing is
    // written to out.
    return kRowMalformed;
}

static_assert(LayoutTradeAns110100::kEncodedBits == 9, "TradeAns110100: presence bits");
static_assert(LayoutTradeAns110100::kCoversRecord, "TradeAns110100: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110100, LayoutTradeAns110100);

static_assert(LayoutTradeReq110101::kEncodedBits == 8, "TradeReq110101: presence bits");
static_assert(LayoutTradeReq110101::kCoversRecord, "TradeReq110101: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110101, LayoutTradeReq110101);

static_assert(LayoutTradeReq110102::kEncodedBits == 17, "TradeReq110102: presence bits");
static_assert(LayoutTradeReq110102::kCoversRecord, "TradeReq110102: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110102, LayoutTradeReq110102);

static_assert(LayoutTradeReq110103::kEncodedBits == 10, "TradeReq110103: presence bits");
static_assert(LayoutTradeReq110103::kCoversRecord, "TradeReq110103: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110103, LayoutTradeReq110103);

static_assert(LayoutTradeReq110200::kEncodedBits == 18, "TradeReq110200: presence bits");
static_assert(LayoutTradeReq110200::kCoversRecord, "TradeReq110200: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110200, LayoutTradeReq110200);

static_assert(LayoutTradeAns110200::kEncodedBits == 12, "TradeAns110200: presence bits");
static_assert(LayoutTradeAns110200::kCoversRecord, "TradeAns110200: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110200, LayoutTradeAns110200);

static_assert(LayoutTradeReq110201::kEncodedBits == 23, "TradeReq110201: presence bits");
static_assert(LayoutTradeReq110201::kCoversRecord, "TradeReq110201: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110201, LayoutTradeReq110201);

static_assert(LayoutTradeReq110202::kEncodedBits == 17, "TradeReq110202: presence bits");
static_assert(LayoutTradeReq110202::kCoversRecord, "TradeReq110202: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeReq110202, LayoutTradeReq110202);

static_assert(LayoutTradeAns110202::kEncodedBits == 11, "TradeAns110202: presence bits");
static_assert(LayoutTradeAns110202::kCoversRecord, "TradeAns110202: every byte of the record is coded");
KR_DEFINE_ROW_CODERS(TradeAns110202, LayoutTradeAns110202);
