// The four frame operations of the trade codec.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "KrCodecFault.h"
#include "OrderCodec.h"
#include "RecordSet.h"
#include "TradeCodec.h"
#include "TradeHeadCoder.h"

namespace kr {
namespace trade {

using namespace kr::row;

namespace {

// Room a frame needs behind the reserve for the head row and the body blocks of the given sets, in the worst
// case of the coding (every field present at its widest, every prefix 5 bytes).
int64_t WorstFrame(int headMaxRow, const BodyShape* shape, int sets, const int32_t* counts) {
    int64_t room = 4 + 4 + PACKCORE_MAX_UINT32 + headMaxRow;
    for (int k = 0; shape != nullptr && k < sets && k < shape->sets; ++k) {
        room += 4;
        if (counts[k] > 0) room += static_cast<int64_t>(counts[k]) * (PACKCORE_MAX_UINT32 + shape->set[k].maxRow);
    }
    return room;
}

// Whether the caller's records of one set can be read by its encoder.
bool SetReadable(const SetCoder& s, int32_t count, int32_t size, const char* records) {
    if (count <= 0) return true;
    if (s.encode == nullptr) return true;  // bare rows: the array is not read
    return records != nullptr && size >= s.encodeExtent;
}

// Whether the decoder of one set writes its rows inside their stride of the result.
bool SetWritable(const SetCoder& s, int32_t count, int32_t size) {
    if (count <= 0) return true;
    if (s.decode == nullptr && s.decodeSized == nullptr) return true;  // stepped over
    return size >= s.decodeExtent;
}

// Why a frame is refused: the reason (KR_CODEC_FAULT_*), the set at fault (-1: the frame as a whole) and the
// bytes that set needed.
struct Refusal {
    int reason;
    int set;
    int64_t needed;
};

// The most a frame can fill behind its head: per record set at most one row for each byte left behind the
// head row (a coded row takes at least its one-byte prefix), each row as wide as the head says up to the
// widest stride believed for the record the set's decoder fills (a wider row counts as that record), and as
// the head says where the number has no decoder for the set, or its decoder takes any size. A set that the
// number's body does not carry on the wire is never sent, so its rows (zero) are taken as announced. why,
// when given, receives the first set whose rows were counted short, and how: the reason a frame announcing
// more than the total is refused.
int64_t FillableRows(int sets, const int32_t* counts, const int32_t* sizes, const BodyShape* shape, int64_t left,
                     Refusal* why = nullptr) {
    int64_t total = 0;
    for (int k = 0; k < sets; ++k) {
        const bool carried = shape == nullptr || k < shape->sets;
        const int64_t rows = !carried || counts[k] < left ? counts[k] : left;
        int64_t size = sizes[k];
        if (shape != nullptr && k < shape->sets) {
            const SetCoder& s = shape->set[k];
            const int64_t filled = s.recordSize > s.decodeExtent ? s.recordSize : s.decodeExtent;
            const int64_t widest = WidestRowStride(filled);
            if (s.recordSize > 0 && size > widest) {
                size = filled;
                if (why != nullptr && why->reason == KR_CODEC_FAULT_NONE) *why = {KR_CODEC_FAULT_WIDE, k, widest};
            }
        }
        if (rows < counts[k] && why != nullptr && why->reason == KR_CODEC_FAULT_NONE)
            *why = {KR_CODEC_FAULT_ROWS, k, left};
        if (rows > 0 && size > 0) total += rows * size;
    }
    return total;
}

// Allocates the frame buffer of bytes bytes; zeroes the reserve.
char* NewFrame(int64_t bytes, int reserve) {
    char* buf = new (std::nothrow) char[static_cast<size_t>(bytes)];
    if (buf != nullptr && reserve > 0) std::memset(buf, 0, static_cast<size_t>(reserve));
    return buf;
}

// Writes U, the head row (behind its field-count word and prefix) at buf + reserve; returns the cursor.
template <class EncodeHead>
unsigned char* WriteHeadRow(char* buf, int reserve, int32_t U, int& frameLength, EncodeHead encodeHead) {
    unsigned char* base = reinterpret_cast<unsigned char*>(buf + reserve);
    PutWord(base, U);
    PutWord(base + 4, 0);
    unsigned char* slot = base + 8;
    unsigned char* cursor = slot + 1;
    int rowLen = 0;
    encodeHead(base + 4, &rowLen, &cursor);
    const int width = FinishPrefixedRow(slot, 1, rowLen);
    frameLength = 8 + width + rowLen;
    return slot + width + rowLen;
}

// Reads U and the head row of a frame; the head is decoded into head (zero-filled, headBytes long).
// Returns 0 with body set behind the head row, or a negative result.
template <class DecodeHead>
int ReadHeadRow(const char* frame, int frameLength, int headFields, int32_t* U, const unsigned char** body,
                DecodeHead decodeHead) {
    if (frame == nullptr || frameLength < 4) return KR_TRADE_E_MALFORMED;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(frame);
    const unsigned char* end = p + frameLength;
    *U = GetWord(p);
    if (*U < 0) return KR_TRADE_E_NEGATIVE;
    if (*U == 0) return KR_TRADE_OK;
    if (*U > kMaxResult) return KR_TRADE_E_MALFORMED;
    // The head is written at offset 0 of the result: a result smaller than the head's fields cannot hold it.
    if (*U < headFields) return KR_TRADE_E_SHORT;
    p += 4;
    int32_t fieldCount = 0;
    const unsigned char* row = nullptr;
    int rowLen = 0;
    if (!ReadWord(p, end, &fieldCount) || !NextPrefixedRow(p, end, &row, &rowLen)) return KR_TRADE_E_MALFORMED;
    if (decodeHead(row, rowLen, fieldCount) != 0) return KR_TRADE_E_MALFORMED;
    *body = p;
    return KR_TRADE_OK;
}

constexpr int64_t kFrameSlack = 8;
constexpr int64_t kUncheckedRows = 64 * 1024;

// Allocates the frame buffer (the larger of the usual allowance and the worst case of the coding), writes
// U, the head row and the body, and zeroes a few bytes behind the frame.
template <class EncodeHead, class EncodeBody>
int EmitFrame(char** buffer, int* frameLength, int reserve, int64_t U, int64_t worst, int64_t allowance,
              EncodeHead encodeHead, EncodeBody encodeBody) {
    const int64_t bytes = reserve + (worst > allowance ? worst : allowance);
    if (bytes > 2LL * kMaxResult) return KR_TRADE_E_BAD_HEAD;
    char* buf = NewFrame(bytes, reserve);
    if (buf == nullptr) return KR_TRADE_E_ALLOC;
    int length = 0;
    unsigned char* cursor = WriteHeadRow(buf, reserve, static_cast<int32_t>(U), length, encodeHead);
    encodeBody(cursor, length);
    // A few zero bytes behind the frame, not the whole worst-case room.
    const int64_t used = reserve + static_cast<int64_t>(length);
    std::memset(buf + used, 0, static_cast<size_t>(std::min<int64_t>(bytes - used, kFrameSlack)));
    *buffer = buf;
    *frameLength = length;
    return KR_TRADE_OK;
}

// Allocates the U-byte result with the decoded head at 0 and lets the body decoder fill the rows. known:
// the number has a body decoder or is the one without rows; hasBody: the body decoder is to run.
template <class DecodeBody>
int EmitResult(char** result, int* resultLength, int32_t U, const void* head, size_t headBytes, int32_t headSize,
               int64_t bodyEnd, bool headOnly, bool known, bool hasBody, DecodeBody decodeBody) {
    char* out = new (std::nothrow) char[static_cast<size_t>(U)];
    if (out == nullptr) return KR_TRADE_E_NOMEM;
    // A body decoder leaves no byte of its rows [headSize, bodyEnd) unwritten: only the rest is cleared.
    const bool bodyFills = !headOnly && known && hasBody;
    if (bodyFills) {
        std::memset(out, 0, static_cast<size_t>(headSize));
        std::memset(out + bodyEnd, 0, static_cast<size_t>(U - bodyEnd));
    } else {
        std::memset(out, 0, static_cast<size_t>(U));
    }
    std::memcpy(out, head, headBytes);
    int status = KR_TRADE_OK;
    if (headOnly) {
        status = KR_TRADE_HEAD_ONLY;
    } else if (!known) {
        status = KR_TRADE_NO_BODY_DECODER;
    } else if (hasBody && decodeBody(reinterpret_cast<unsigned char*>(out)) != 0) {
        delete[] out;
        return KR_TRADE_E_MALFORMED;
    }
    *result = out;
    if (resultLength != nullptr) *resultLength = U;
    return status;
}

}  // namespace

int CompressTradeReq(char** buffer, int* frameLength, int reserve, const KR_struTradeFrameHead* head,
                     const char* records) {
    if (buffer == nullptr || frameLength == nullptr) return KR_TRADE_E_BAD_HEAD;
    *buffer = nullptr;
    *frameLength = 0;
    if (head == nullptr) return KR_TRADE_E_BAD_HEAD;
    if (reserve < 0) reserve = 0;
    const int32_t functionNo = head->nFunNo;
    const int32_t count = head->nRecCount;
    const int32_t size = head->nRecSize;
    const ReqDispatch* d = nullptr;
    if (functionNo != kNoBodyFunction) {
        d = FindReqBody(functionNo);
        if (d == nullptr) return KR_TRADE_E_NO_BODY;
    }
    if (count < 0 || size < 0) return KR_TRADE_E_BAD_HEAD;
    const int64_t U = static_cast<int64_t>(head->nHeadSize) + static_cast<int64_t>(count) * size;
    if (U < 0 || U > kMaxResult || reserve > kMaxResult) return KR_TRADE_E_BAD_HEAD;
    if (d != nullptr && !SetReadable(d->compressShape->set[0], count, size, records)) return KR_TRADE_E_BAD_HEAD;

    const int32_t counts[1] = {count};
    const int64_t worst = WorstFrame(kTradeReqHeadMaxRow, d != nullptr ? d->compressShape : nullptr, 1, counts);
    const int64_t allowance = U + 16LL * count + 116;
    return EmitFrame(
        buffer, frameLength, reserve, U, worst, allowance,
        [head](void* word, int* rowLen, unsigned char** c) { EncodeTradeReqHead(word, rowLen, c, head, nullptr); },
        [&](unsigned char*& cursor, int& length) {
            if (d != nullptr) d->compress(cursor, length, *head, records);
        });
}

namespace {

// Sum of count x size over the sets the head's set count covers; false when one of them is negative.
bool AnsRows(const KR_struTradeAnsFrameHead& head, int64_t* rows) {
    *rows = 0;
    const int sets = head.setCount < 3 ? static_cast<int>(head.setCount) : 3;
    for (int k = 0; k < sets; ++k) {
        const int32_t count = head.rowCount[k];
        const int32_t size = head.rowSize[k];
        if (count < 0 || size < 0) return false;
        *rows += static_cast<int64_t>(count) * size;
    }
    return true;
}

// Whether the decoder of one set writes its rows inside their stride; otherwise why the frame is refused.
bool SetWritable(const SetCoder& s, int k, int32_t count, int32_t size, Refusal* why) {
    if (SetWritable(s, count, size)) return true;
    *why = {KR_CODEC_FAULT_NARROW, k, s.decodeExtent};
    return false;
}

// What the two decompressors differ in: the head, its decoder, the record sets it announces and the body
// coder of its function number.
struct ReqFrame {
    using Head = KR_struTradeFrameHead;
    using Dispatch = ReqDispatch;
    static constexpr int kHeadFields = kTradeReqHeadSize;
    static int DecodeHead(const unsigned char* row, int rowLen, int fieldCount, Head* head) {
        return DecodeTradeReqHead(row, rowLen, fieldCount, head, nullptr);
    }
    static int32_t HeadSize(const Head& h) { return h.nHeadSize; }
    static int32_t FunctionNo(const Head& h) { return h.nFunNo; }
    static bool Rows(const Head& h, int64_t* rows) {
        if (h.nRecCount < 0 || h.nRecSize < 0) return false;
        *rows = static_cast<int64_t>(h.nRecCount) * h.nRecSize;
        return true;
    }
    static const Dispatch* Find(int functionNo) { return FindReqBody(functionNo); }
    static bool Writable(const Dispatch& d, const Head& h, Refusal* why) {
        return SetWritable(d.decompressShape->set[0], 0, h.nRecCount, h.nRecSize, why);
    }
    static int64_t Fillable(const Dispatch* d, const Head& h, int64_t left, Refusal* why) {
        return FillableRows(1, &h.nRecCount, &h.nRecSize, d != nullptr ? d->decompressShape : nullptr, left, why);
    }
    static bool HasBody(const Dispatch*, const Head&) { return true; }
    static void Describe(const Head& h, KR_struCodecFault* f) {
        f->funNo = h.nFunNo;
        f->groups = 1;
        f->counts[0] = h.nRecCount;
        f->sizes[0] = h.nRecSize;
    }
};

struct AnsFrame {
    using Head = KR_struTradeAnsFrameHead;
    using Dispatch = AnsDispatch;
    static constexpr int kHeadFields = kTradeAnsHeadSize;
    static int DecodeHead(const unsigned char* row, int rowLen, int fieldCount, Head* head) {
        return DecodeTradeAnsHead(row, rowLen, head, fieldCount);
    }
    static int32_t HeadSize(const Head& h) { return h.headSize; }
    static int32_t FunctionNo(const Head& h) { return h.funcNo; }
    static bool Rows(const Head& h, int64_t* rows) { return AnsRows(h, rows); }
    static const Dispatch* Find(int functionNo) { return FindAnsBody(functionNo); }
    static bool Writable(const Dispatch& d, const Head& h, Refusal* why) {
        const int sets = h.setCount < 3 ? static_cast<int>(h.setCount) : 3;
        for (int k = 0; k < sets && k < d.shape->sets; ++k)
            if (!SetWritable(d.shape->set[k], k, h.rowCount[k], h.rowSize[k], why)) return false;
        return true;
    }
    static bool HasBody(const Dispatch*, const Head& h) { return h.setCount >= 1; }
    static int64_t Fillable(const Dispatch* d, const Head& h, int64_t left, Refusal* why) {
        const int sets = h.setCount < 3 ? static_cast<int>(h.setCount) : 3;
        return FillableRows(sets, h.rowCount, h.rowSize, d != nullptr ? d->shape : nullptr, left, why);
    }
    static void Describe(const Head& h, KR_struCodecFault* f) {
        f->funNo = h.funcNo;
        f->groups = h.setCount;
        for (int k = 0; k < 3; ++k) {
            f->counts[k] = h.rowCount[k];
            f->sizes[k] = h.rowSize[k];
        }
    }
};

// Gives the result and, when the caller asks, why: the reason, the set at fault and what it needed.
int Result(int result, KR_struCodecFault* fault, Refusal why) {
    if (fault != nullptr) {
        fault->result = result;
        fault->reason = why.reason;
        fault->set = why.set;
        fault->needed = why.needed > INT32_MAX ? INT32_MAX : static_cast<int>(why.needed);
    }
    return result;
}

// Reads U and the head, checks the head's sizes against U, picks the body decoder and lets it fill the
// result. fault, when given, learns the decoded head's numbers and why the frame was refused.
template <class F>
int DecompressFrame(const char* frame, int frameLength, char** result, int* resultLength,
                    KR_struCodecFault* fault = nullptr) {
    if (fault != nullptr) std::memset(fault, 0, sizeof *fault);
    if (result == nullptr) return Result(KR_TRADE_E_MALFORMED, fault, {KR_CODEC_FAULT_HEAD, -1, 0});
    *result = nullptr;
    if (resultLength != nullptr) *resultLength = 0;
    typename F::Head head;
    std::memset(&head, 0, sizeof head);
    int32_t U = 0;
    const unsigned char* body = nullptr;
    const int r = ReadHeadRow(frame, frameLength, F::kHeadFields, &U, &body,
                              [&head](const unsigned char* row, int rowLen, int fieldCount) {
                                  return F::DecodeHead(row, rowLen, fieldCount, &head);
                              });
    if (fault != nullptr) {
        fault->decoded = U;
        F::Describe(head, fault);
    }
    if (r != KR_TRADE_OK) {
        const bool size = r != KR_TRADE_E_MALFORMED || U > kMaxResult;
        return Result(r, fault, {size ? KR_CODEC_FAULT_SIZE : KR_CODEC_FAULT_HEAD, -1, F::kHeadFields});
    }
    if (U == 0) return Result(r, fault, {KR_CODEC_FAULT_NONE, -1, 0});
    const int32_t headSize = F::HeadSize(head);
    // The rows would lie over the head.
    if (headSize < F::kHeadFields) return Result(KR_TRADE_E_MALFORMED, fault, {KR_CODEC_FAULT_SIZE, -1, F::kHeadFields});
    if (U < headSize) return Result(KR_TRADE_E_SHORT, fault, {KR_CODEC_FAULT_SIZE, -1, headSize});
    int64_t rows = 0;
    if (!F::Rows(head, &rows)) return Result(KR_TRADE_E_MALFORMED, fault, {KR_CODEC_FAULT_COUNT, -1, 0});
    const bool headOnly = U == headSize && rows > 0;
    if (!headOnly && static_cast<int64_t>(headSize) + rows > U)
        return Result(KR_TRADE_E_MALFORMED, fault, {KR_CODEC_FAULT_COUNT, -1, headSize + rows});

    const int32_t functionNo = F::FunctionNo(head);
    const typename F::Dispatch* d = nullptr;
    Refusal why = {KR_CODEC_FAULT_NONE, -1, 0};
    if (!headOnly && functionNo != kNoBodyFunction) {
        d = F::Find(functionNo);
        if (d != nullptr && !F::Writable(*d, head, &why)) return Result(KR_TRADE_E_MALFORMED, fault, why);
    }

    // Checked before anything is allocated: a size the rows of this frame cannot fill is not believed. The
    // number without rows never sends them (its rows are zero as announced); the rows of a number without
    // a body decoder are not read, so its result may take up to kUncheckedRows zero bytes behind the head.
    const unsigned char* end = reinterpret_cast<const unsigned char*>(frame) + frameLength;
    if (!headOnly && functionNo != kNoBodyFunction) {
        int64_t fillable = F::Fillable(d, head, end - body, &why);
        if (d == nullptr && fillable < kUncheckedRows) fillable = kUncheckedRows;
        if (U > static_cast<int64_t>(headSize) + fillable) {
            if (why.reason == KR_CODEC_FAULT_NONE) why = {KR_CODEC_FAULT_COUNT, -1, headSize + fillable};
            return Result(KR_TRADE_E_MALFORMED, fault, why);
        }
    }
    const int status =
        EmitResult(result, resultLength, U, &head, sizeof head, headSize, headSize + rows, headOnly,
                   d != nullptr || functionNo == kNoBodyFunction, d != nullptr && F::HasBody(d, head),
                   [&](unsigned char* out) { return d->decompress(body, end, out + headSize, head); });
    switch (status) {
        case KR_TRADE_OK: why = {KR_CODEC_FAULT_NONE, -1, 0}; break;
        case KR_TRADE_HEAD_ONLY: why = {KR_CODEC_FAULT_HEAD_ONLY, -1, 0}; break;
        case KR_TRADE_NO_BODY_DECODER: why = {KR_CODEC_FAULT_UNKNOWN, -1, 0}; break;
        case KR_TRADE_E_NOMEM: why = {KR_CODEC_FAULT_MEMORY, -1, U}; break;
        default: why = {KR_CODEC_FAULT_BODY, -1, 0}; break;
    }
    return Result(status, fault, why);
}

}  // namespace

int CompressTradeAns(char** buffer, int* frameLength, int reserve, const KR_struTradeAnsFrameHead* head,
                     const char* set1, const char* set2, const char* set3) {
    if (buffer == nullptr || frameLength == nullptr) return KR_TRADE_E_BAD_HEAD;
    *buffer = nullptr;
    *frameLength = 0;
    if (head == nullptr) return KR_TRADE_E_BAD_HEAD;
    if (reserve < 0) reserve = 0;
    const int32_t functionNo = head->funcNo;
    const AnsDispatch* d = nullptr;
    if (functionNo != kNoBodyFunction) {
        d = FindAnsBody(functionNo);
        if (d == nullptr) return KR_TRADE_E_NO_BODY;
    }
    int64_t rows = 0;
    if (!AnsRows(*head, &rows)) return KR_TRADE_E_BAD_HEAD;
    const int64_t U = static_cast<int64_t>(head->headSize) + rows;
    if (U < 0 || U > kMaxResult || reserve > kMaxResult) return KR_TRADE_E_BAD_HEAD;
    const int sets = head->setCount < 3 ? static_cast<int>(head->setCount) : 3;
    const char* arrays[3] = {set1, set2, set3};
    int32_t counts[3] = {0, 0, 0};
    int64_t allRows = 0;
    for (int k = 0; k < sets; ++k) {
        counts[k] = head->rowCount[k];
        allRows += counts[k];
        if (d != nullptr && k < d->shape->sets &&
            !SetReadable(d->shape->set[k], counts[k], head->rowSize[k], arrays[k]))
            return KR_TRADE_E_BAD_HEAD;
    }
    const int64_t worst = WorstFrame(kTradeAnsHeadMaxRow, d != nullptr ? d->shape : nullptr, sets, counts);
    const int64_t allowance = U + 16 * allRows + 116;
    return EmitFrame(
        buffer, frameLength, reserve, U, worst, allowance,
        [head](void* word, int* rowLen, unsigned char** c) { EncodeTradeAnsHead(word, rowLen, c, head); },
        [&](unsigned char*& cursor, int& length) {
            if (d != nullptr) d->compress(cursor, length, *head, set1, set2, set3);
        });
}

int DecompressTradeReq(const char* frame, int frameLength, char** result, int* resultLength) {
    return DecompressFrame<ReqFrame>(frame, frameLength, result, resultLength);
}

int DecompressTradeAns(const char* frame, int frameLength, char** result, int* resultLength) {
    return DecompressFrame<AnsFrame>(frame, frameLength, result, resultLength);
}

int ExplainTradeAns(const char* frame, int frameLength, KR_struCodecFault* fault) {
    char* result = nullptr;
    int length = 0;
    const int r = DecompressFrame<AnsFrame>(frame, frameLength, &result, &length, fault);
    delete[] result;
    return r;
}

}  // namespace trade
}  // namespace kr
