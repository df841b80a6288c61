// Frames, heads and body dispatch of the market protocol codec.
#include "TickCodec.h"

#include <cstring>

#include "KrMarketFrame.h"
#include "TickLayouts.h"

using namespace krmkt;

// The named row coders of the answers that have a coder of their own.
KR_DECLARE_ROW_CODERS(MarketAns20003);
KR_DECLARE_ROW_CODERS(MarketAns20005);
KR_DECLARE_ROW_CODERS(MarketAns20011);
// Function 20011 answers with two sets of different layouts, so each set has its own named coders.
KR_DECLARE_ROW_CODERS(MarketAns20011Set2);
KR_DECLARE_ROW_CODERS(MarketAns21005);
KR_DECLARE_ROW_CODERS(MarketAns40004);
// For 20002 only a decoder is declared and defined under a name, unlike the answers above, which
// get both directions.
KR_DECLARE_ROW_DECODER(MarketAns20002);
KR_DEFINE_ROW_CODERS(MarketAns20003, tick::Ans20003);
KR_DEFINE_ROW_CODERS(MarketAns20005, tick::Ans20005);
KR_DEFINE_ROW_CODERS(MarketAns20011, tick::Ans20011);
KR_DEFINE_ROW_CODERS(MarketAns20011Set2, tick::Ans20011Set2);
KR_DEFINE_ROW_CODERS(MarketAns21005, tick::Ans21005);
KR_DEFINE_ROW_CODERS(MarketAns40004, tick::Ans40004);
KR_DEFINE_ROW_DECODER(MarketAns20002, tick::Ans20002);

namespace {

// The sizes are kept as int so that a negative head size compares as too small. Against an
// unsigned sizeof it would turn into a huge value and pass.
constexpr int kReqHeadBytes = int(sizeof(KR_struMarketReqHead));
constexpr int kAnsHeadBytes = int(sizeof(KR_struMarketAnsFrameHead));

// Turns a row layout into its coder entry at compile time, so the body tables below are constants
// and need no set-up before the first call.
template <class Lay>
constexpr SetCoder Set() { return MakeSet<Lay>(); }

// Request bodies: one set of record count rows at the head's record size.
constexpr Body kHeadOnly{0, {}};
constexpr Body kReqBody20003{1, {Set<tick::ReqTextInt>()}};
constexpr Body kReqBody21005{1, {Set<tick::ReqTextIntTimes>()}};
constexpr Body kReqBody21006{1, {Set<tick::ReqInt>()}};
constexpr Body kReqBody40002{1, {Set<tick::ReqLongTextInt>()}};

// Picks the row layout by function number. Functions that share a request form share one table,
// and a number not listed gets kHeadOnly, whose zero sets mean that no rows are coded. The
// reference is to a constant of this namespace, so it stays valid.
const Body& CompressMarketReqBody(int funNo)
{
    switch (funNo) {
    case 20003: case 20004: case 20005: case 20011: return kReqBody20003;
    case 21005: return kReqBody21005;
    case 21006: return kReqBody21006;
    case 40002: case 40003: case 40004: return kReqBody40002;
    default: return kHeadOnly;
    }
}
// Decoding uses the very table of encoding, so a layout changed for one direction changes for the
// other as well.
const Body& DecompressMarketReqBody(int funNo) { return CompressMarketReqBody(funNo); }

// Answer bodies: at most two sets.
constexpr Body kAnsBody20002{1, {Set<tick::Ans20002>()}};
constexpr Body kAnsBody20003{1, {Set<tick::Ans20003>()}};
constexpr Body kAnsBody20005{1, {Set<tick::Ans20005>()}};
constexpr Body kAnsBody20011{2, {Set<tick::Ans20011>(), Set<tick::Ans20011Set2>()}};
constexpr Body kAnsBody20013{1, {Set<tick::Ans20013>()}};
// The second set of 21005 has the row layout of the 20005 answer, so a change to tick::Ans20005
// affects both functions.
constexpr Body kAnsBody21005{2, {Set<tick::Ans21005>(), Set<tick::Ans20005>()}};
constexpr Body kAnsBody21006{1, {Set<tick::Ans21006>()}};
constexpr Body kAnsBody40004{1, {Set<tick::Ans40004>()}};

// The listed functions differ from those of the requests: 20002 and 20013 have rows only in the
// answer, while 40002 and 40003 have them only in the request and fall to the head alone here.
const Body& CompressMarketAnsBody(int funNo)
{
    switch (funNo) {
    case 20002: return kAnsBody20002;
    case 20003: case 20004: return kAnsBody20003;
    case 20005: return kAnsBody20005;
    case 20011: case 20012: return kAnsBody20011;
    case 20013: return kAnsBody20013;
    case 21005: return kAnsBody21005;
    case 21006: return kAnsBody21006;
    case 40004: return kAnsBody40004;
    default: return kHeadOnly;
    }
}
const Body& DecompressMarketAnsBody(int funNo) { return CompressMarketAnsBody(funNo); }

int CompressMarketReq(char** out, int* outLen, int reserve, const KR_struMarketReqHead& head, const char* records)
{
    int64_t U;
    const int32_t count = head.nRecordCount, size = head.nRecordSize;
    // ResultSize has to accept the count and size against the frame limit first, because U is
    // narrowed from 64 to 32 bits when the frame is made.
    if (head.nHeadSize < kReqHeadBytes || !ResultSize(head.nHeadSize, 1, &count, &size, KRMK_MAX_FRAME_BYTES, U))
        return KRMK_ERR_HEAD;
    const Body& body = CompressMarketReqBody(head.nFunNo);
    SetRows s{};
    // For a function without a row layout this is 0, so the records are not coded even though
    // their pointer and count are filled in below.
    s.n = body.nsets;
    s.rows[0] = records;
    s.count[0] = count;
    s.size[0] = size;
    return CompressFrame<tick::ReqHead>(out, outLen, reserve, &head, int32_t(U), body, s);
}

int CompressMarketAns(char** out, int* outLen, int reserve, const KR_struMarketAnsFrameHead& head, const char* rows1,
                      const char* rows2)
{
    int64_t U;
    // The group count is tested first, so ResultSize never gets more than five groups. A negative
    // count is taken as none.
    if (head.nHeadSize < kAnsHeadBytes || head.nItemGroups > 5 ||
        !ResultSize(head.nHeadSize, head.nItemGroups < 0 ? 0 : head.nItemGroups, head.nItemCount, head.nItemSize,
                    KRMK_MAX_FRAME_BYTES, U))
        return KRMK_ERR_HEAD;
    const Body& body = CompressMarketAnsBody(head.nFunNo);
    SetRows s{};
    // The smaller of the layouts known and the groups announced: 21005 with one group codes one
    // set, and three groups under a two-set body code two.
    s.n = body.nsets < head.nItemGroups ? body.nsets : (head.nItemGroups < 0 ? 0 : head.nItemGroups);
    // Two pointers suffice because no answer body above has more than two sets. A body with a
    // third would make the loop index past this array.
    const char* rows[2] = {rows1, rows2};
    for (int k = 0; k < s.n; ++k) {
        s.rows[k] = rows[k];
        s.count[k] = head.nItemCount[k];
        s.size[k] = head.nItemSize[k];
    }
    return CompressFrame<tick::AnsHead>(out, outLen, reserve, &head, int32_t(U), body, s);
}

// Allocates the result, copies the head and reads the body's first n sets.
int DecodeFrameBody(char** out, int* outLen, const void* head, int headBytes, int32_t headSize, const Body& body,
                    int n, const int32_t* count, const int32_t* size, int64_t need, const unsigned char* cur,
                    const unsigned char* end)
{
    // outLen carries the announced decoded size in, as left by ReadFrameHead, so it is read before
    // a failure path resets it to 0.
    const int32_t U = *outLen;
    // The head and the rows it announces must fit in the announced size. A larger announced size
    // is not refused here.
    if (need > U) {
        *outLen = 0;
        return KRMK_ERR_MALFORMED;
    }
    bool noMemory = false;
    // A null result has two causes, and noMemory tells a failed allocation from a body that does
    // not decode.
    char* buf = DecodeResult(U, head, size_t(headBytes), headSize, body, n, count, size, cur, end, &noMemory);
    if (buf == nullptr) {
        *outLen = 0;
        return noMemory ? KRMK_ERR_MEMORY : KRMK_ERR_MALFORMED;
    }
    *out = buf;
    // out receives the buffer only on this path, after the whole body was decoded.
    return KRMK_OK;
}

int DecompressMarketReq(char** out, int* outLen, const char* in, int inLen)
{
    KR_struMarketReqHead head;
    const unsigned char* cur = nullptr;
    int pw;
    const int rc = ReadFrameHead<tick::ReqHead>(in, inLen, kReqHeadBytes, KRMK_MAX_FRAME_BYTES, out, outLen, head,
                                                &cur, &pw);
    // 1 means that the head was read and the body is still to come. Any other value is already the
    // final result and goes to the caller unchanged.
    if (rc != 1) return rc;
    // A request has a single set, so the two locals stand in for the one-element arrays that the
    // shared helpers take.
    const int32_t count = head.nRecordCount, size = head.nRecordSize;
    int64_t need;
    if (!ResultSize(head.nHeadSize, 1, &count, &size, KRMK_MAX_FRAME_BYTES, need)) {
        *outLen = 0;
        return KRMK_ERR_MALFORMED;
    }
    const Body& body = DecompressMarketReqBody(head.nFunNo);
    // Compares what the head announces with the input bytes left behind it, before DecodeFrameBody
    // has a buffer allocated for the announced size.
    if (!Fillable(*outLen, head.nHeadSize, &body, 1, &count, &size,
                  reinterpret_cast<const unsigned char*>(in) + inLen - cur)) {
        *outLen = 0;
        return KRMK_ERR_MALFORMED;
    }
    // With a head-only body nsets is 0, so no row set is decoded from what follows the head.
    return DecodeFrameBody(out, outLen, &head, kReqHeadBytes, head.nHeadSize, body, body.nsets, &count, &size, need,
                           cur, reinterpret_cast<const unsigned char*>(in) + inLen);
}

int DecompressMarketAns(char** out, int* outLen, const char* in, int inLen)
{
    KR_struMarketAnsFrameHead head;
    const unsigned char* cur = nullptr;
    int pw;
    const int rc = ReadFrameHead<tick::AnsHead>(in, inLen, kAnsHeadBytes, KRMK_MAX_FRAME_BYTES, out, outLen, head,
                                                &cur, &pw);
    if (rc != 1) return rc;
    const int groups = head.nItemGroups < 0 ? 0 : head.nItemGroups;
    int64_t need;
    // More than five groups are refused before the count and size arrays are walked.
    if (groups > 5 ||
        !ResultSize(head.nHeadSize, groups, head.nItemCount, head.nItemSize, KRMK_MAX_FRAME_BYTES, need)) {
        *outLen = 0;
        return KRMK_ERR_MALFORMED;
    }
    const Body& body = DecompressMarketAnsBody(head.nFunNo);
    // Only the first n sets are decoded, while the size checks cover all announced groups: with
    // three groups and a two-set body, the third counts towards need but has no decoder.
    const int n = body.nsets < groups ? body.nsets : groups;
    if (!Fillable(*outLen, head.nHeadSize, &body, groups, head.nItemCount, head.nItemSize,
                  reinterpret_cast<const unsigned char*>(in) + inLen - cur)) {
        *outLen = 0;
        return KRMK_ERR_MALFORMED;
    }
    return DecodeFrameBody(out, outLen, &head, kAnsHeadBytes, head.nHeadSize, body, n, head.nItemCount,
                           head.nItemSize, need, cur, reinterpret_cast<const unsigned char*>(in) + inLen);
}

}  // namespace

extern "C" {

// The outputs are cleared before the head is checked, so a caller that gets an error for a null
// head finds a null buffer and length 0. A negative reserve is taken as 0.
int KRMarket_ReqData_Compress(char** out, int* outLen, int reserve, KR_struMarketReqHead* head, const char* records)
{
    if (out == nullptr || outLen == nullptr) return KRMK_ERR_HEAD;
    *out = nullptr;
    *outLen = 0;
    if (head == nullptr) return KRMK_ERR_HEAD;
    return CompressMarketReq(out, outLen, reserve < 0 ? 0 : reserve, *head, records);
}

int KRMarket_ReqData_Decompress(char** out, int* outLen, const char* in, int inLen)
{
    // A null output pointer is reported as a malformed frame here, but as a head error by the
    // compressing exports.
    if (out == nullptr || outLen == nullptr) return KRMK_ERR_MALFORMED;
    return DecompressMarketReq(out, outLen, in, inLen);
}

int KRMarket_AnsData_Compress(char** out, int* outLen, int reserve, KR_struMarketAnsFrameHead* head,
                              const char* rows1, const char* rows2)
{
    if (out == nullptr || outLen == nullptr) return KRMK_ERR_HEAD;
    *out = nullptr;
    *outLen = 0;
    // Tested before the call because the head is passed on by reference, which must not be formed
    // from a null pointer.
    if (head == nullptr) return KRMK_ERR_HEAD;
    return CompressMarketAns(out, outLen, reserve < 0 ? 0 : reserve, *head, rows1, rows2);
}

int KRMarket_AnsData_Decompress(char** out, int* outLen, const char* in, int inLen)
{
    if (out == nullptr || outLen == nullptr) return KRMK_ERR_MALFORMED;
    // Results pass through unchanged, so the caller also sees the codes with which ReadFrameHead
    // ended early.
    return DecompressMarketAns(out, outLen, in, inLen);
}

}  // extern "C"
