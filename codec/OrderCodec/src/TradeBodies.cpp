// The body coders of the trade frames and the tables that pick them by function number.
//
// A body is one record set (requests) or up to three (answers). Each set is a raw field-count word and the
// set's rows, each a PackCore UINT32 length prefix and a row coded against the row before it in the same set
// (the first against the layout's defaults). The rows are written in place behind a prefix slot as wide as
// the prefix written last, and moved only when the prefix turns out wider or narrower.
#include <algorithm>
#include <cstring>

#include "RecordSet.h"
#include "TradeCodec.h"
#include "TradeInlineCoders.h"
#include "TradeRecComboMarginCoders.h"
#include "TradeRecComboStrategyCoders.h"
#include "TradeRecCreditQueryCoders.h"
#include "TradeRecCreditRepayCoders.h"
#include "TradeRecFutureOrderCoders.h"
#include "TradeRecFutureQueryCoders.h"
#include "TradeRecOptionBankCoders.h"
#include "TradeRecOptionExerciseCoders.h"
#include "TradeRecOptionExtraCoders.h"
#include "TradeRecOptionFeeCoders.h"
#include "TradeRecOptionHistoryCoders.h"
#include "TradeRecOptionOrderCoders.h"
#include "TradeRecOptionQueryCoders.h"
#include "TradeRecServiceCoders.h"
#include "TradeRecStockOrderCoders.h"
#include "TradeRecStockQueryCoders.h"
#include "TradeRecStockStatementCoders.h"

namespace kr {
namespace trade {

using namespace kr::row;

namespace {

// Bytes of a record that a field list covers: up to the end of its last field.
template <class L>
constexpr int Extent() {
    // The end of the last field is its offset plus its width, which is the whole extent as long as
    // a layout lists its fields in rising offset order. For InlineReq110100 the last field is
    // Txt<52, 32>, so the extent is 52 + 32 = 84 bytes. A layout without fields gives 0 and never
    // indexes the placement arrays at -1.
    return L::kFields == 0 ? 0 : L::kPlacement.off[L::kFields - 1] + L::kPlacement.wid[L::kFields - 1];
}

// Codes one row of a set: by the set's encoder, or as a bare bitmap whose array is not read.
struct SetRowCoder {
    // Held by reference, so the SetCoder must outlive this object. The shapes in this file are
    // static, and a SetRowCoder lives no longer than the PutSet or TakeSet call it is made for.
    const SetCoder& s;
    int size;
    int operator()(const void* rec, const void* prev, unsigned char** c, int* rowLen, void* word) const {
        // The encoder does the whole job when there is one: row bytes, cursor, row length and
        // field-count word. The branch below has to leave the same four results behind.
        if (s.encode != nullptr) return s.encode(rec, prev, c, rowLen, word);
        // A bare row still needs its field count in the word, since the reader takes that word
        // before the rows. The record and the row before are not touched, so both may be null
        // here.
        PutWord(word, s.bareFields);
        *rowLen = BeginRow(*c, s.bareFields).len;
        *c += *rowLen;
        // A bare row has no value that could be refused, so it cannot fail.
        return 0;
    }
    // The decoding overload tries the decoder that takes the record size first, then the plain
    // one. The two overloads differ in their parameter lists, which lets one object serve both
    // PutSet and TakeSet.
    int operator()(void* out, const void* prev, const unsigned char* row, int rowLen, int fieldCount) const {
        // The size handed on is the record size from the head, not one fixed by the layout, so the
        // decoder can tell how much room the receiver's record has.
        if (s.decodeSized != nullptr) return s.decodeSized(out, prev, row, rowLen, fieldCount, size);
        if (s.decode != nullptr) return s.decode(out, prev, row, rowLen, fieldCount);
        // With no decoder the row counts as read and its output stays as it was cleared. This is
        // how the third set of the 110100 answer comes back as zero records.
        return 0;
    }
};

// Writes one set (its field-count word and count rows) at p. W is the width of the prefix written last in
// this body (1 before the first row).
void WriteSet(const SetCoder& s, unsigned char*& p, int& frameLength, const char* records, int count, int size,
              int& W) {
    // Kept because PutSet returns the new end of the set, and the difference is what the frame
    // grows by.
    unsigned char* start = p;
    // A null array goes in for a bare set, so a caller's pointer for it is not used. A negative
    // count from the head becomes 0 before it can reach PutSet. No end of the buffer is passed, so
    // the room for the worst case must exist before this call. W is handed on so that the next set
    // starts with the prefix width this one ended with.
    p = PutSet(p, s.encode != nullptr ? records : nullptr, count > 0 ? count : 0, static_cast<size_t>(size), W,
               SetRowCoder{s, size});
    // Counts the field-count word, the length prefixes and the rows together. For example, a
    // cursor that moves from offset 40 to offset 65 adds 25.
    frameLength += static_cast<int>(p - start);
}

// Reads one set: its field-count word and count rows into dest at a stride of size, each row cleared before
// it is decoded.
bool ReadSet(const SetCoder& s, const unsigned char*& p, const unsigned char* end, unsigned char* dest, int count,
             int size) {
    // TakeSet moves p past the set, so the next set of an answer is read from where this one
    // ended. Cleared wraps the row coder and gets the stride, the decoder's own record size and
    // the field count from which the decoder fills its record. Without a plain decoder that field
    // count is kNeverFills, because nothing then promises to overwrite the old bytes.
    return TakeSet(p, end, dest, count, static_cast<size_t>(size),
                   Cleared(SetRowCoder{s, size}, static_cast<size_t>(size), static_cast<size_t>(s.recordSize),
                           s.decode != nullptr ? s.fillsFrom : kNeverFills));
}

}  // namespace

// Writes the single set of a request with the count and record size of the head. The cursor and
// the frame length are the caller's own variables and are advanced in place.
int CompressReqBody(const BodyShape& shape, unsigned char*& cursor, int& frameLength,
                    const KR_struTradeFrameHead& head, const char* records) {
    // One byte is the first guess for the prefix width. It starts afresh with each body, so the
    // bytes of a frame do not depend on frames coded earlier.
    int W = 1;
    WriteSet(shape.set[0], cursor, frameLength, records, head.nRecCount, head.nRecSize, W);
    return 0;
}

// Reads the single set of a request into dest, one record every nRecSize bytes. The caller must
// have sized dest for nRecCount records of that size.
int DecompressReqBody(const BodyShape& shape, const unsigned char* body, const unsigned char* end,
                      unsigned char* dest, const KR_struTradeFrameHead& head) {
    const int count = head.nRecCount;
    // A request without records succeeds before the body is looked at, so not even a field-count
    // word has to be there. A negative count takes the same way out and never reaches the
    // conversions to size_t.
    if (count <= 0) return 0;
    const unsigned char* p = body;
    // The read position is local and is dropped afterwards, so this function reports whether the
    // rows could be read and not where they ended.
    return ReadSet(shape.set[0], p, end, dest, count, head.nRecSize) ? 0 : -1;
}

// Writes the sets one behind another with no separator; the reader finds the start of a set from
// the end of the one before it. The order of the sets is therefore part of the wire form.
int CompressAnsBody(const BodyShape& shape, unsigned char*& cursor, int& frameLength,
                    const KR_struTradeAnsFrameHead& head, const char* set1, const char* set2, const char* set3) {
    // Puts the three arguments under an index, so that array k goes with coder k, row count k and
    // row size k.
    const char* arrays[3] = {set1, set2, set3};
    // Declared outside the loop so that the prefix width carries over from the last row of one set
    // to the first row of the next.
    int W = 1;
    // The smaller of the two counts wins. A head with set count 3 on function number 110300, whose
    // shape has one set, writes one set; a set count of 1 on 110100, whose shape has three, also
    // writes one. The cast gives std::min two operands of the same type.
    const int sets = std::min(static_cast<int>(head.setCount), shape.sets);
    for (int k = 0; k < sets; ++k) WriteSet(shape.set[k], cursor, frameLength, arrays[k], head.rowCount[k], head.rowSize[k], W);
    return 0;
}

// Rebuilds the record sets one behind another in dest, in the order of the head. The sets that the
// head announces and those that the shape can code are counted apart, because the first decide the
// layout of the result and the second what is read from the wire.
int DecompressAnsBody(const BodyShape& shape, const unsigned char* body, const unsigned char* end,
                      unsigned char* dest, const KR_struTradeAnsFrameHead& head) {
    const unsigned char* p = body;
    // Limited to 3, the largest number of sets a BodyShape can hold, which also bounds the index
    // into the head's row counts and row sizes.
    const int announced = std::min(static_cast<int>(head.setCount), 3);
    // Must be the same minimum that CompressAnsBody takes, or the reader would look for a set that
    // the writer left out.
    const int sets = std::min(announced, shape.sets);
    for (int k = 0; k < announced; ++k) {
        // A negative row count is taken as 0, so it neither moves dest backwards nor turns into a
        // huge size in the memset. Unlike a request without records, an answer set of 0 rows still
        // goes through ReadSet.
        const int count = head.rowCount[k] > 0 ? head.rowCount[k] : 0;
        const int size = head.rowSize[k];
        if (k >= sets) {
            // The head gives this set room in the result, so the room is zeroed and p stays where
            // it is. With set count 3 on 110300, set 1 is read and the places of sets 2 and 3 are
            // cleared.
            std::memset(dest, 0, static_cast<size_t>(count) * static_cast<size_t>(size));  // not on the wire
        } else if (!ReadSet(shape.set[k], p, end, dest, count, size)) {
            // Stops at the first bad set. The sets before it are already in dest and the later
            // ones are not yet cleared, so the caller must not use dest after -1.
            return -1;
        }
        // The next set begins right behind this one, with no padding. With row counts 2, 0, 1 and
        // row sizes 100, 50, 8, set 1 starts at 0, set 2 at 200 and set 3 also at 200. The cast
        // makes the product a ptrdiff_t instead of an int.
        dest += static_cast<ptrdiff_t>(count) * size;
    }
    return 0;
}

}  // namespace trade
}  // namespace kr

using kr::trade::BodyShape;
using kr::trade::Extent;
using kr::trade::SetCoder;
namespace rec = kr::records;
namespace inl = kr::trade;

// A set coded by a family's record coder pair.
#define KR_REC(S)                                                                                      \
    (SetCoder{&Encode##S, &Decode##S, nullptr, Extent<rec::Layout##S>(), Extent<rec::Layout##S>(), \
              rec::Layout##S::kMaxEncoded, 0, rec::Layout##S::kRecordSize, rec::Layout##S::kFillsFrom})
// A set coded by the body coder itself.
#define KR_INL(S)                                                                                              \
    (SetCoder{&EncodeInline##S, &DecodeInline##S, nullptr, Extent<inl::Inline##S>(), Extent<inl::Inline##S>(), \
              inl::Inline##S::kMaxEncoded, 0, inl::Inline##S::kRecordSize, inl::Inline##S::kFillsFrom})
// Encoder and decoder from different places, over the same field list.
#define KR_MIX(ENC, ENCL, DEC, DECL) \
    (SetCoder{&ENC, &DEC, nullptr, Extent<ENCL>(), Extent<DECL>(), ENCL::kMaxEncoded, 0, DECL::kRecordSize, \
              DECL::kFillsFrom})

// Defines the shape and the named function together, so the dispatch table can point at both by
// the same number. The set coder arguments stand in parentheses because the preprocessor would
// otherwise split them at the commas inside their braces. The two unused places of the shape are
// zero-initialised, and the set count of 1 keeps them out of use.
#define KR_REQ_COMPRESS(N, SETC)                                                          \
    static const BodyShape kReqEnc##N = {1, {SETC}};                                      \
    KR_DECLARE_REQ_BODY_COMPRESS(N) {                                                     \
        return kr::trade::CompressReqBody(kReqEnc##N, cursor, frameLength, head, records); \
    }
// Kept apart from the compressing half because two numbers need it alone: 110100 reads with
// another field list than it writes, and 140506 has a decoder here but borrows its encoder from
// 110103.
#define KR_REQ_DECOMPRESS(N, SETC)                                                    \
    static const BodyShape kReqDec##N = {1, {SETC}};                                  \
    KR_DECLARE_REQ_BODY_DECOMPRESS(N) {                                               \
        return kr::trade::DecompressReqBody(kReqDec##N, body, end, dest, head);       \
    }
// Gives both directions the same SetCoder expression, but as two separate objects, kReqEnc and
// kReqDec, which the dispatch entry points at separately.
#define KR_REQ_BODY(N, SETC) \
    KR_REQ_COMPRESS(N, SETC) \
    KR_REQ_DECOMPRESS(N, SETC)

// An answer has one shape for both directions, so a set added to it changes writer and reader
// together. SHAPE is a whole BodyShape in parentheses, which lets a login pass three sets through
// one macro argument.
#define KR_ANS_BODY_SHAPE(N, SHAPE)                                                                           \
    static const BodyShape kAns##N = SHAPE;                                                                   \
    int CompressTradeAnsBody##N(unsigned char*& cursor, int& frameLength, const KR_struTradeAnsFrameHead& head, \
                                const char* set1, const char* set2, const char* set3) {                      \
        return kr::trade::CompressAnsBody(kAns##N, cursor, frameLength, head, set1, set2, set3);              \
    }                                                                                                         \
    int DecompressTradeAnsBody##N(const unsigned char* body, const unsigned char* end, unsigned char* dest,    \
                                  const KR_struTradeAnsFrameHead& head) {                                     \
        return kr::trade::DecompressAnsBody(kAns##N, body, end, dest, head);                                  \
    }
// The form for answers with a single record set. Whatever set count the head carries, such a shape
// writes at most one set.
#define KR_ANS_BODY(N, SETC) KR_ANS_BODY_SHAPE(N, (BodyShape{1, {SETC}}))

// ---------------------------------------------------------------------------
// Request bodies.

// The login: five fields written here; the family's decoder also knows three further fields of the record
// and restores them only when the field-count word announces them.
KR_REQ_COMPRESS(110100, (SetCoder{&EncodeInlineReq110100, nullptr, nullptr, Extent<inl::InlineReq110100>(), 0,
                                  inl::InlineReq110100::kMaxEncoded, 0, 0}))
KR_REQ_DECOMPRESS(110100, (SetCoder{nullptr, nullptr, &DecodeTradeReq110100, 0, rec::kLoginReqCodedSize,
                                    rec::LayoutTradeReq110100::kMaxEncoded, 0, 0}))
KR_REQ_BODY(110101, KR_INL(Req110101))
KR_REQ_BODY(110102, KR_INL(Req110102))
KR_REQ_BODY(110103, KR_INL(Req110103))
KR_REQ_BODY(110104, KR_INL(Req110104))
KR_REQ_BODY(110200, KR_REC(TradeReq110200))
KR_REQ_BODY(110201, KR_REC(TradeReq110201))
KR_REQ_BODY(110202, KR_REC(TradeReq110202))
KR_REQ_BODY(110301, KR_INL(Req110301))
KR_REQ_BODY(110302, KR_REC(TradeReq110302))
KR_REQ_BODY(110303, KR_REC(TradeReq110303))
KR_REQ_BODY(110402, KR_REC(TradeReq110402))
KR_REQ_BODY(110404, KR_INL(Req110404))
KR_REQ_BODY(110405, KR_REC(TradeReq110405))
KR_REQ_BODY(110406, KR_INL(Req110406))
KR_REQ_BODY(110407, KR_REC(TradeReq110407))
KR_REQ_BODY(120200, KR_REC(TradeReq120200))
KR_REQ_BODY(120201, KR_MIX(EncodeTradeReq120201, rec::LayoutTradeReq120201, DecodeInlineReq120201,
                           inl::InlineReq120201))
KR_REQ_BODY(120202, KR_REC(TradeReq120202))
KR_REQ_BODY(120203, KR_INL(Req120203))
KR_REQ_BODY(120204, KR_INL(Req120204))
KR_REQ_BODY(120303, KR_REC(TradeReq120303))
KR_REQ_BODY(130100, KR_INL(Req130100))
KR_REQ_BODY(130120, KR_INL(Req130120))
KR_REQ_BODY(130121, KR_INL(Req130121))
KR_REQ_BODY(130122, KR_REC(TradeReq130122))
KR_REQ_BODY(130200, KR_REC(TradeReq130200))
KR_REQ_BODY(130201, KR_REC(TradeReq130201))
KR_REQ_BODY(130202, KR_REC(TradeReq130202))
KR_REQ_BODY(130302, KR_REC(TradeReq130302))
KR_REQ_BODY(130303, KR_REC(TradeReq130303))
KR_REQ_BODY(140122, KR_REC(TradeReq140122))
KR_REQ_BODY(140200, KR_REC(TradeReq140200))
KR_REQ_BODY(140201, KR_REC(TradeReq140201))
KR_REQ_BODY(140202, KR_REC(TradeReq140202))
KR_REQ_BODY(140203, KR_REC(TradeReq140203))
KR_REQ_BODY(140204, KR_REC(TradeReq140204))
KR_REQ_BODY(140302, KR_REC(TradeReq140302))
KR_REQ_BODY(140303, KR_REC(TradeReq140303))
KR_REQ_BODY(140320, KR_REC(TradeReq140320))
KR_REQ_BODY(140322, KR_REC(TradeReq140322))
KR_REQ_BODY(140400, KR_INL(Req140400))
KR_REQ_BODY(140402, KR_REC(TradeReq140402))
KR_REQ_BODY(140403, KR_MIX(EncodeTradeReq140403, rec::LayoutTradeReq140403, DecodeInlineReq140403,
                           inl::InlineReq140403))
KR_REQ_BODY(140500, KR_REC(TradeReq140500))
KR_REQ_BODY(140501, KR_REC(TradeReq140501))
KR_REQ_BODY(140503, KR_REC(TradeReq140503))
KR_REQ_BODY(140504, KR_INL(Req140504))
// Compressed by the 110103 body coder; read back by its own decoder with the same field list.
KR_REQ_DECOMPRESS(140506, KR_INL(Req110103))
KR_REQ_BODY(140507, KR_REC(TradeReq140507))
KR_REQ_BODY(140508, KR_INL(Req140508))
KR_REQ_BODY(140509, KR_REC(TradeReq140509))
KR_REQ_BODY(140510, KR_REC(TradeReq140510))
KR_REQ_BODY(140511, KR_REC(TradeReq140511))
KR_REQ_BODY(140512, KR_REC(TradeReq140512))
KR_REQ_BODY(140513, KR_REC(TradeReq140513))
KR_REQ_BODY(140514, KR_REC(TradeReq140514))
KR_REQ_BODY(140515, KR_REC(TradeReq140515))
KR_REQ_BODY(999997, KR_INL(Req999997))
KR_REQ_BODY(999998, KR_INL(Req999998))
KR_REQ_BODY(999999, KR_INL(Req999999))

// ---------------------------------------------------------------------------
// Answer bodies.

// The login: the account block, the shareholder accounts in the layout of 110300, and a third set of bare
// rows (field-count word 10, no field) whose array is never read.
KR_ANS_BODY_SHAPE(110100, (BodyShape{3, {KR_REC(TradeAns110100), KR_REC(TradeAns110300),
                                         SetCoder{nullptr, nullptr, nullptr, 0, 0, kr::row::BitmapBytes(10), 10, 0}}}))
KR_ANS_BODY(110101, KR_INL(Ans110101))
KR_ANS_BODY(110102, KR_INL(Ans110102))
KR_ANS_BODY(110103, KR_INL(Ans110103))
KR_ANS_BODY(110104, KR_INL(Ans110104))
KR_ANS_BODY(110200, KR_REC(TradeAns110200))
KR_ANS_BODY(110201, KR_INL(Ans110201))
KR_ANS_BODY(110202, KR_REC(TradeAns110202))
KR_ANS_BODY(110300, KR_REC(TradeAns110300))
KR_ANS_BODY(110301, KR_REC(TradeAns110301))
KR_ANS_BODY(110302, KR_REC(TradeAns110302))
KR_ANS_BODY(110303, KR_REC(TradeAns110303))
KR_ANS_BODY(110305, KR_REC(TradeAns110305))
KR_ANS_BODY(110402, KR_REC(TradeAns110402))
KR_ANS_BODY(110403, KR_REC(TradeAns110403))
KR_ANS_BODY(110404, KR_INL(Ans110404))
KR_ANS_BODY(110406, KR_REC(TradeAns110406))
KR_ANS_BODY(110407, KR_REC(TradeAns110407))
KR_ANS_BODY(120200, KR_REC(TradeAns120200))
KR_ANS_BODY(120201, KR_MIX(EncodeInlineAns120201, inl::InlineAns120201, DecodeTradeAns120201,
                           rec::LayoutTradeAns120201))
KR_ANS_BODY(120202, KR_REC(TradeAns120202))
KR_ANS_BODY(120203, KR_INL(Ans120203))
KR_ANS_BODY(120204, KR_INL(Ans120204))
KR_ANS_BODY(120300, KR_REC(TradeAns120300))
KR_ANS_BODY(120301, KR_INL(Ans120301))
KR_ANS_BODY(120302, KR_REC(TradeAns120302))
KR_ANS_BODY(120303, KR_REC(TradeAns120303))
KR_ANS_BODY(120305, KR_REC(TradeAns120305))
// The futures login: set 3 is written here as differences from 100000 and read by the family's decoder.
KR_ANS_BODY_SHAPE(130100, (BodyShape{3, {KR_REC(TradeAns130100), KR_REC(TradeAns110300),
                                         KR_MIX(EncodeInlineAns130100Set3, inl::InlineAns130100Set3,
                                                DecodeTradeAns130100Set3, rec::LayoutTradeAns130100Set3)}}))
KR_ANS_BODY(130120, KR_INL(Ans130120))
KR_ANS_BODY(130121, KR_INL(Ans130121))
KR_ANS_BODY(130122, KR_REC(TradeAns130122))
KR_ANS_BODY(130200, KR_REC(TradeAns130200))
KR_ANS_BODY(130202, KR_REC(TradeAns130202))
KR_ANS_BODY(130301, KR_REC(TradeAns130301))
KR_ANS_BODY(130302, KR_REC(TradeAns130302))
KR_ANS_BODY(130303, KR_REC(TradeAns130303))
KR_ANS_BODY(130305, KR_REC(TradeAns130305))
KR_ANS_BODY(140122, KR_REC(TradeAns140122))
KR_ANS_BODY(140200, KR_REC(TradeAns140200))
KR_ANS_BODY(140202, KR_REC(TradeAns140202))
KR_ANS_BODY(140203, KR_REC(TradeAns140203))
KR_ANS_BODY(140204, KR_REC(TradeAns140204))
KR_ANS_BODY(140301, KR_REC(TradeAns140301))
KR_ANS_BODY(140302, KR_REC(TradeAns140302))
KR_ANS_BODY(140303, KR_REC(TradeAns140303))
KR_ANS_BODY(140305, KR_REC(TradeAns140305))
KR_ANS_BODY(140307, KR_REC(TradeAns140307))
KR_ANS_BODY(140308, KR_REC(TradeAns140308))
KR_ANS_BODY(140309, KR_REC(TradeAns140309))
KR_ANS_BODY(140310, KR_INL(Ans140310))
KR_ANS_BODY(140400, KR_REC(TradeAns140400))
KR_ANS_BODY(140401, KR_INL(Ans140401))
KR_ANS_BODY(140402, KR_REC(TradeAns140402))
KR_ANS_BODY(140403, KR_REC(TradeAns140403))
KR_ANS_BODY(140500, KR_REC(TradeAns140500))
KR_ANS_BODY(140502, KR_INL(Ans140502))
KR_ANS_BODY(140503, KR_REC(TradeAns140503))
KR_ANS_BODY(140504, KR_REC(TradeAns140504))
KR_ANS_BODY(140505, KR_REC(TradeAns140505))
KR_ANS_BODY_SHAPE(140506, (BodyShape{3, {KR_REC(TradeAns140506), KR_REC(TradeAns140506Set2),
                                         KR_REC(TradeAns140506Set3)}}))
KR_ANS_BODY(140507, KR_REC(TradeAns140507))
KR_ANS_BODY(140508, KR_INL(Ans140508))
KR_ANS_BODY(140509, KR_REC(TradeAns140509))
KR_ANS_BODY(140510, KR_REC(TradeAns140510))
KR_ANS_BODY(140511, KR_INL(Ans140511))
KR_ANS_BODY(140512, KR_REC(TradeAns140512))
KR_ANS_BODY(140513, KR_REC(TradeAns140513))
KR_ANS_BODY(140514, KR_REC(TradeAns140514))
KR_ANS_BODY(140515, KR_REC(TradeAns140515))
KR_ANS_BODY(999997, KR_INL(Ans999997))
KR_ANS_BODY(999998, KR_REC(TradeAns999998))
KR_ANS_BODY(999999, KR_INL(Ans999999))

// ---------------------------------------------------------------------------
// Dispatch.

namespace kr {
namespace trade {
namespace {

// F is the number looked up, C the body that compresses and D the body that decompresses. The
// names are pasted together, so a number without the matching body definition above does not
// compile. The entry for 140506 becomes CompressTradeReqBody110103 with kReqEnc110103 and
// DecompressTradeReqBody140506 with kReqDec140506.
#define KR_REQ(F, C, D) ReqDispatch{F, &CompressTradeReqBody##C, &DecompressTradeReqBody##D, &kReqEnc##C, &kReqDec##D}
// The usual case, where one body serves both directions. F and B differ when numbers share a
// layout, as with 110304, 110305 and 110306, which all use body 110303.
#define KR_REQ1(F, B) KR_REQ(F, B, B)

// Sorted by function number.
const ReqDispatch kReqTable[] = {
    KR_REQ1(110100, 110100), KR_REQ1(110101, 110101), KR_REQ1(110102, 110102), KR_REQ1(110103, 110103),
    KR_REQ1(110104, 110104), KR_REQ1(110200, 110200), KR_REQ1(110201, 110201), KR_REQ1(110202, 110202),
    KR_REQ1(110300, 110103), KR_REQ1(110301, 110301), KR_REQ1(110302, 110302), KR_REQ1(110303, 110303),
    KR_REQ1(110304, 110303), KR_REQ1(110305, 110303), KR_REQ1(110306, 110303), KR_REQ1(110402, 110402),
    KR_REQ1(110403, 110402), KR_REQ1(110404, 110404), KR_REQ1(110405, 110405), KR_REQ1(110406, 110406),
    KR_REQ1(110407, 110407), KR_REQ1(120200, 120200), KR_REQ1(120201, 120201), KR_REQ1(120202, 120202),
    KR_REQ1(120203, 120203), KR_REQ1(120204, 120204), KR_REQ1(120300, 110102), KR_REQ1(120301, 110102),
    KR_REQ1(120302, 110301), KR_REQ1(120303, 120303), KR_REQ1(120304, 120303), KR_REQ1(120305, 110302),
    KR_REQ1(130100, 130100), KR_REQ1(130101, 110101), KR_REQ1(130120, 130120), KR_REQ1(130121, 130121),
    KR_REQ1(130122, 130122), KR_REQ1(130200, 130200), KR_REQ1(130201, 130201), KR_REQ1(130202, 130202),
    KR_REQ1(130300, 110103), KR_REQ1(130301, 110301), KR_REQ1(130302, 130302), KR_REQ1(130303, 130303),
    KR_REQ1(130304, 130303), KR_REQ1(130305, 130303), KR_REQ1(130306, 130303), KR_REQ1(140122, 140122),
    KR_REQ1(140200, 140200), KR_REQ1(140201, 140201), KR_REQ1(140202, 140202), KR_REQ1(140203, 140203),
    KR_REQ1(140204, 140204), KR_REQ1(140301, 110301), KR_REQ1(140302, 140302), KR_REQ1(140303, 140303),
    KR_REQ1(140304, 140303), KR_REQ1(140305, 140303), KR_REQ1(140306, 140303), KR_REQ1(140307, 110302),
    KR_REQ1(140308, 140302), KR_REQ1(140309, 110302), KR_REQ1(140310, 110301), KR_REQ1(140320, 140320),
    KR_REQ1(140321, 140320), KR_REQ1(140322, 140322), KR_REQ1(140400, 140400), KR_REQ1(140401, 140400),
    KR_REQ1(140402, 140402), KR_REQ1(140403, 140403), KR_REQ1(140500, 140500), KR_REQ1(140501, 140501),
    KR_REQ1(140502, 140501), KR_REQ1(140503, 140503), KR_REQ1(140504, 140504), KR_REQ1(140505, 140302),
    KR_REQ(140506, 110103, 140506), KR_REQ1(140507, 140507), KR_REQ1(140508, 140508), KR_REQ1(140509, 140509),
    KR_REQ1(140510, 140510), KR_REQ1(140511, 140511), KR_REQ1(140512, 140512), KR_REQ1(140513, 140513),
    KR_REQ1(140514, 140514), KR_REQ1(140515, 140515), KR_REQ1(990000, 140303), KR_REQ1(990001, 140303),
    KR_REQ1(990002, 110303), KR_REQ1(990003, 110303), KR_REQ1(990004, 110302), KR_REQ1(999997, 999997),
    KR_REQ1(999998, 999998), KR_REQ1(999999, 999999),
};

// F is the number looked up and B the body that serves it in both directions, so 140322 is coded
// by body 140308.
#define KR_ANS(F, B) AnsDispatch{F, &CompressTradeAnsBody##B, &DecompressTradeAnsBody##B, &kAns##B}

// The entries must stay in increasing order, because FindIn searches by halves and would miss a
// number out of place. Sharing differs from the request table: request 110305 uses body 110303,
// while answer 110305 has a body of its own. A new number belongs in both tables, since the list
// of known numbers is built from the requests.
const AnsDispatch kAnsTable[] = {
    KR_ANS(110100, 110100), KR_ANS(110101, 110101), KR_ANS(110102, 110102), KR_ANS(110103, 110103),
    KR_ANS(110104, 110104), KR_ANS(110200, 110200), KR_ANS(110201, 110201), KR_ANS(110202, 110202),
    KR_ANS(110300, 110300), KR_ANS(110301, 110301), KR_ANS(110302, 110302), KR_ANS(110303, 110303),
    KR_ANS(110304, 110303), KR_ANS(110305, 110305), KR_ANS(110306, 110305), KR_ANS(110402, 110402),
    KR_ANS(110403, 110403), KR_ANS(110404, 110404), KR_ANS(110405, 110404), KR_ANS(110406, 110406),
    KR_ANS(110407, 110407), KR_ANS(120200, 120200), KR_ANS(120201, 120201), KR_ANS(120202, 120202),
    KR_ANS(120203, 120203), KR_ANS(120204, 120204), KR_ANS(120300, 120300), KR_ANS(120301, 120301),
    KR_ANS(120302, 120302), KR_ANS(120303, 120303), KR_ANS(120304, 120303), KR_ANS(120305, 120305),
    KR_ANS(130100, 130100), KR_ANS(130101, 110101), KR_ANS(130120, 130120), KR_ANS(130121, 130121),
    KR_ANS(130122, 130122), KR_ANS(130200, 130200), KR_ANS(130201, 110201), KR_ANS(130202, 130202),
    KR_ANS(130300, 110300), KR_ANS(130301, 130301), KR_ANS(130302, 130302), KR_ANS(130303, 130303),
    KR_ANS(130304, 130303), KR_ANS(130305, 130305), KR_ANS(130306, 130305), KR_ANS(140122, 140122),
    KR_ANS(140200, 140200), KR_ANS(140201, 110201), KR_ANS(140202, 140202), KR_ANS(140203, 140203),
    KR_ANS(140204, 140204), KR_ANS(140301, 140301), KR_ANS(140302, 140302), KR_ANS(140303, 140303),
    KR_ANS(140304, 140303), KR_ANS(140305, 140305), KR_ANS(140306, 140305), KR_ANS(140307, 140307),
    KR_ANS(140308, 140308), KR_ANS(140309, 140309), KR_ANS(140310, 140310), KR_ANS(140320, 140303),
    KR_ANS(140321, 140305), KR_ANS(140322, 140308), KR_ANS(140400, 140400), KR_ANS(140401, 140401),
    KR_ANS(140402, 140402), KR_ANS(140403, 140403), KR_ANS(140500, 140500), KR_ANS(140501, 140500),
    KR_ANS(140502, 140502), KR_ANS(140503, 140503), KR_ANS(140504, 140504), KR_ANS(140505, 140505),
    KR_ANS(140506, 140506), KR_ANS(140507, 140507), KR_ANS(140508, 140508), KR_ANS(140509, 140509),
    KR_ANS(140510, 140510), KR_ANS(140511, 140511), KR_ANS(140512, 140512), KR_ANS(140513, 140513),
    KR_ANS(140514, 140514), KR_ANS(140515, 140515), KR_ANS(990000, 140303), KR_ANS(990001, 140305),
    KR_ANS(990002, 110303), KR_ANS(990003, 110305), KR_ANS(990004, 110302), KR_ANS(999997, 999997),
    KR_ANS(999998, 999998), KR_ANS(999999, 999999),
};

// Shared lookup for the three tables. It needs an element type with a functionNo member and
// entries sorted by it; the array length is deduced, so adding an entry needs no change here.
template <class T, size_t n>
const T* FindIn(const T (&table)[n], int functionNo) {
    // Finds the first entry whose number is not below the one wanted, which is either the match or
    // the place where it would stand.
    const T* it = std::lower_bound(table, table + n, functionNo,
                                   [](const T& e, int f) { return e.functionNo < f; });
    // The end test comes first because a number above 999999 leaves no entry to look at. For
    // 110105 the search stops at 110200, the numbers differ and the result is null, so a near miss
    // never picks a neighbour's coder.
    return it != table + n && it->functionNo == functionNo ? it : nullptr;
}

// Every number of the tables, 100003 first.
struct NumberList {
    // One place more than the request table has entries, for 100003. The answer table is not
    // consulted; at present it holds the same numbers.
    int n[1 + sizeof(kReqTable) / sizeof(kReqTable[0])];
    NumberList() {
        // 100003 lies below 110100, the first number of the table, so putting it in front keeps
        // the list in increasing order.
        n[0] = kNoBodyFunction;
        // Shifted by one place behind 100003. The order of the list is simply the order of the
        // table.
        for (size_t i = 0; i < sizeof(kReqTable) / sizeof(kReqTable[0]); ++i) n[i + 1] = kReqTable[i].functionNo;
    }
};

// The journal's record coders: the request record coders of the families, keyed by every number that
// shares a layout. 100003, 110104 and 110404 to 110407 have none: their entries carry an empty row.
#define KR_JNL(F, S) JournalCoder{F, KR_REC(TradeReq##S)}
// Searched by halves like the dispatch tables, so the order of the entries matters. The login has
// its own entry because its encoder here is the family's, over LayoutTradeReq110100Coded, and not
// the five-field one of the request body. Its decoder sits in the place of the one that takes the
// record size, which is why the plain decoder is null and the fixed record size is 0.
const JournalCoder kJournalTable[] = {
    JournalCoder{110100, SetCoder{&EncodeTradeReq110100, nullptr, &DecodeTradeReq110100,
                                  Extent<rec::LayoutTradeReq110100Coded>(), rec::kLoginReqCodedSize,
                                  rec::LayoutTradeReq110100Coded::kMaxEncoded, 0, 0}},
    KR_JNL(110101, 110101), KR_JNL(110102, 110102), KR_JNL(110103, 110103), KR_JNL(110200, 110200),
    KR_JNL(110201, 110201), KR_JNL(110202, 110202), KR_JNL(110300, 110103), KR_JNL(110301, 110301),
    KR_JNL(110302, 110302), KR_JNL(110303, 110303), KR_JNL(110304, 110303), KR_JNL(110305, 110303),
    KR_JNL(110306, 110303), KR_JNL(110402, 110402), KR_JNL(110403, 110402), KR_JNL(120200, 120200),
    KR_JNL(120201, 120201), KR_JNL(120202, 120202), KR_JNL(120203, 120203), KR_JNL(120204, 120204),
    KR_JNL(120300, 110102), KR_JNL(120301, 110102), KR_JNL(120302, 110301), KR_JNL(120303, 120303),
    KR_JNL(120304, 120303), KR_JNL(120305, 110302), KR_JNL(130100, 130100), KR_JNL(130101, 110101),
    KR_JNL(130120, 130120), KR_JNL(130121, 130121), KR_JNL(130122, 130122), KR_JNL(130200, 130200),
    KR_JNL(130201, 130201), KR_JNL(130202, 130202), KR_JNL(130300, 110103), KR_JNL(130301, 110301),
    KR_JNL(130302, 130302), KR_JNL(130303, 130303), KR_JNL(130304, 130303), KR_JNL(130305, 130303),
    KR_JNL(130306, 130303), KR_JNL(140122, 140122), KR_JNL(140200, 140200), KR_JNL(140201, 140201),
    KR_JNL(140202, 140202), KR_JNL(140203, 140203), KR_JNL(140204, 140204), KR_JNL(140301, 110301),
    KR_JNL(140302, 140302), KR_JNL(140303, 140303), KR_JNL(140304, 140303), KR_JNL(140305, 140303),
    KR_JNL(140306, 140303), KR_JNL(140307, 110302), KR_JNL(140308, 140302), KR_JNL(140309, 110302),
    KR_JNL(140310, 110301), KR_JNL(140320, 140320), KR_JNL(140321, 140320), KR_JNL(140322, 140322),
    KR_JNL(140400, 140400), KR_JNL(140401, 140400), KR_JNL(140402, 140402), KR_JNL(140403, 140403),
    KR_JNL(140500, 140500), KR_JNL(140501, 140501), KR_JNL(140502, 140501), KR_JNL(140503, 140503),
    // 140504 and 140508 are read back with the field lists their request body decoders read.
    JournalCoder{140504, KR_MIX(EncodeTradeReq140504, rec::LayoutTradeReq140504, DecodeInlineReq140504,
                                inl::InlineReq140504)},
    KR_JNL(140505, 140302), KR_JNL(140506, 110103), KR_JNL(140507, 140507),
    JournalCoder{140508, KR_MIX(EncodeTradeReq140508, rec::LayoutTradeReq140508, DecodeInlineReq140508,
                                inl::InlineReq140508)},
    KR_JNL(140509, 140509), KR_JNL(140510, 140510), KR_JNL(140511, 140511), KR_JNL(140512, 140512),
    KR_JNL(140513, 140513), KR_JNL(140514, 140514), KR_JNL(140515, 140515), KR_JNL(990000, 140303),
    KR_JNL(990001, 140303), KR_JNL(990002, 110303), KR_JNL(990003, 110303), KR_JNL(990004, 110302),
    KR_JNL(999997, 999997), KR_JNL(999998, 999998), KR_JNL(999999, 999999),
};

}  // namespace

// A null result is a normal answer here, as for 110104, which has a request body but no journal
// coder. A found entry belongs to the static table and must not be freed.
const JournalCoder* FindJournalCoder(int functionNo) { return FindIn(kJournalTable, functionNo); }

// The entry found carries separate shapes for the two directions, so code that sizes a buffer must
// take the one for its own direction.
const ReqDispatch* FindReqBody(int functionNo) { return FindIn(kReqTable, functionNo); }
// The entry found has a single shape, valid for compressing and decompressing alike.
const AnsDispatch* FindAnsBody(int functionNo) { return FindIn(kAnsTable, functionNo); }

// Hands out a pointer to a shared list and returns its length. The numbers pointer is written
// without a test, so it must not be null.
int KnownFunctionNumbers(const int** numbers) {
    // Built on the first call and kept until the program ends, so the pointer stays valid and
    // repeated calls give the same one.
    static const NumberList list;
    *numbers = list.n;
    // The length comes from the array type, so it follows the table: 94 request entries and 100003
    // make 95.
    return static_cast<int>(sizeof(list.n) / sizeof(list.n[0]));
}

}  // namespace trade
}  // namespace kr
