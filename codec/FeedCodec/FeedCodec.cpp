// Frames, heads and body dispatch of the market-data-center codec.
#include "FeedCodec.h"

#include <cstring>

#include "FeedLayouts.h"
#include "KrMarketFrame.h"

using namespace krmkt;

namespace {

constexpr size_t kReqHeadBytes = sizeof(KR_struMarketFrameHead);
constexpr size_t kAnsHeadBytes = sizeof(KR_struMarketAnsFrameHead);

// One-int32 rows are read the way DecodeMDCenterIntRow reads them.
bool DecodeIntSet(const unsigned char*& cur, const unsigned char* end, unsigned char* out, int32_t count,
                  int32_t stride)
{
    return TakeSet(cur, end, out, count, size_t(stride),
                   Cleared([](void* dst, const void* prev, const unsigned char* row, int len, int fc) {
                       return DecodeMDCenterIntRow(reinterpret_cast<const char*>(row), len,
                                                   static_cast<const char*>(prev), fc, static_cast<char*>(dst));
                   }, size_t(stride)));
}

template <class Lay>
constexpr SetCoder Set() { return MakeSet<Lay>(); }
// Encoding goes through the generic row layout; only the decoder is replaced by the hand-written
// one, so the two must keep agreeing on the format.
constexpr SetCoder IntSet() { return {WorstRow<feed::IntRow>(), 4, &EncodeSet<feed::IntRow>, &DecodeIntSet, 4}; }

// ---- request bodies -------------------------------------------------------

constexpr Body kHeadOnly{0, {}};
// In each body the position of a set is its index into the head's nItemCount and nItemSize, and
// also the order in which sets lie in the data. Reordering entries changes the frame format.
constexpr Body kReqLogin{1, {Set<feed::LoginReq>()}};
constexpr Body kReqFun102{1, {Set<feed::ReqFun102>()}};
constexpr Body kReqParam{1, {IntSet()}};
constexpr Body kReqParam2{2, {IntSet(), IntSet()}};
constexpr Body kReqTick{1, {Set<feed::TickReq>()}};
constexpr Body kReqRanking{1, {Set<feed::RankingReq>()}};
constexpr Body kReqFun2000{1, {Set<feed::ReqFun2000>()}};
constexpr Body kReqCodeParam{2, {Set<feed::CodeListInfo>(), IntSet()}};
constexpr Body kReqFileStore{3, {Set<feed::FileInfo>(), Set<feed::FileReq>(), Set<feed::FileBlock>()}};
constexpr Body kReqFun9001{1, {Set<feed::ReqFun9001>()}};

// Tells two cases apart that callers treat differently: kHeadOnly is a known function without row
// sets, nullptr a function not listed here. Compression refuses the latter, decompression still
// hands back its head. A function's request and answer are listed separately and often differ, so
// a new number needs an entry in both finders.
const Body* FindReqBody(int funNo)
{
    switch (funNo) {
    case 2: case 10: case 20: case 101: case 1030: case 1031: case 2002: case 2300: case 2301: case 2302:
        return &kHeadOnly;
    case 100: return &kReqLogin;
    case 102: case 2100: return &kReqFun102;
    case 1010: case 1011: case 1012: case 1032: case 1101: case 1102: case 1103: case 1104: case 1105:
    case 2101: case 2102: case 3100: case 3101:
        return &kReqParam;
    case 1034: case 1310: return &kReqParam2;
    case 1200: case 1201: case 1202: case 1203: return &kReqTick;
    case 1300: case 1301: case 1302: case 1303: return &kReqRanking;
    case 2000: return &kReqFun2000;
    case 2200: case 3200: return &kReqCodeParam;
    case 3102: return &kReqFileStore;
    case 9001: return &kReqFun9001;
    default: return nullptr;
    }
}

// ---- answer bodies --------------------------------------------------------

constexpr Body kAnsFun2{1, {Set<feed::AnsFun2>()}};
constexpr Body kAnsFun20{1, {Set<feed::AnsFun20>()}};
constexpr Body kAnsLogin{1, {Set<feed::LoginAns>()}};
constexpr Body kAnsCodeList{2, {Set<feed::CodeListInfo>(), Set<feed::SecurityCode>()}};
constexpr Body kAnsInt{1, {IntSet()}};
constexpr Body kAnsETF{3, {Set<feed::ETFInfo>(), IntSet(), Set<feed::ETFBasket>()}};
constexpr Body kAnsBasicInfo{1, {Set<feed::OptionBasicInfo>()}};
constexpr Body kAnsFileInfo{1, {Set<feed::FileInfo>()}};
constexpr Body kAnsStockPrice{1, {Set<feed::StockPrice>()}};
constexpr Body kAnsStockBrief{1, {Set<feed::StockBrief>()}};
constexpr Body kAnsFuturePrice{1, {Set<feed::FuturePrice>()}};
constexpr Body kAnsOptionPrice{1, {Set<feed::OptionPrice>()}};
constexpr Body kAnsOptionIndex{1, {Set<feed::OptionIndex>()}};
constexpr Body kAnsStockTick{1, {Set<feed::StockTick>()}};
constexpr Body kAnsFutureTick{1, {Set<feed::FutureTick>()}};
constexpr Body kAnsOptionTick{1, {Set<feed::OptionTick>()}};
constexpr Body kAnsRanking{2, {IntSet(), Set<feed::Ranking>()}};
constexpr Body kAnsStatistics{3, {IntSet(), IntSet(), Set<feed::StatValue>()}};
constexpr Body kAnsFun2000{1, {Set<feed::AnsFun2000>()}};
constexpr Body kAnsFun2101{2, {Set<feed::AnsFun2101>(), Set<feed::AnsFun2101Item>()}};
constexpr Body kAnsFun2102{2, {Set<feed::AnsFun2101>(), Set<feed::DatedBasicInfo>()}};
constexpr Body kAnsFun2300{1, {Set<feed::AnsFun2300>()}};
constexpr Body kAnsFun2301{1, {Set<feed::AnsFun2301>()}};
constexpr Body kAnsFileFetch{3, {Set<feed::FileInfo>(), Set<feed::FileName>(), Set<feed::FileBlock>()}};
constexpr Body kAnsFileStore{2, {Set<feed::FileVersion>(), Set<feed::FileEntry>()}};
constexpr Body kAnsClosePrice{2, {IntSet(), Set<feed::ClosePrice>()}};

// Same contract as FindReqBody. The shapes are independent of the request's: function 2 has a bare
// request head but one answer set, and function 102 the reverse.
const Body* FindAnsBody(int funNo)
{
    switch (funNo) {
    case 10: case 101: case 102: case 2002: case 2100: case 2200: case 2302: case 9001:
        return &kHeadOnly;
    case 2: return &kAnsFun2;
    case 20: return &kAnsFun20;
    case 100: return &kAnsLogin;
    case 1010: case 1011: case 1012: return &kAnsCodeList;
    case 1030: return &kAnsInt;
    case 1031: return &kAnsETF;
    case 1032: return &kAnsBasicInfo;
    case 1034: case 3100: return &kAnsFileInfo;
    case 1101: return &kAnsStockPrice;
    // 1201 is asked for with the tick request but answered with the same rows as 1102.
    case 1102: case 1201: return &kAnsStockBrief;
    case 1103: return &kAnsFuturePrice;
    case 1104: return &kAnsOptionPrice;
    case 1105: return &kAnsOptionIndex;
    case 1200: return &kAnsStockTick;
    case 1202: return &kAnsFutureTick;
    case 1203: return &kAnsOptionTick;
    case 1300: case 1301: case 1302: case 1303: return &kAnsRanking;
    case 1310: return &kAnsStatistics;
    case 2000: return &kAnsFun2000;
    case 2101: return &kAnsFun2101;
    case 2102: return &kAnsFun2102;
    case 2300: return &kAnsFun2300;
    case 2301: return &kAnsFun2301;
    case 3101: return &kAnsFileFetch;
    case 3102: return &kAnsFileStore;
    case 3200: return &kAnsClosePrice;
    default: return nullptr;
    }
}

int Min(int a, int b) { return a < b ? a : b; }

bool ResultSize(int32_t headSize, int32_t groups, const int32_t* count, const int32_t* size, int64_t& total)
{
    // The qualifier is needed, because the local function of the same name hides the one in krmkt.
    // The group count is held to 0 to 5, so a head announcing 9 groups reads five entries of count
    // and size, and one announcing -1 reads none.
    return krmkt::ResultSize(headSize, Min(groups < 0 ? 0 : groups, 5), count, size, KRMD_MAX_FRAME_BYTES, total);
}

// The common tail of both decompressors, once the head is decoded and U
// checked: allocates the result and reads the sets. fault, when given, learns
// why a frame is refused.
int Decompress(char** out, int* outLen, int32_t U, const void* head, size_t headBytes, int32_t headSize,
               int32_t groups, const int32_t* count, const int32_t* size, const unsigned char* cur,
               const unsigned char* end,
               const Body* (*find)(int), int funNo, bool request, int headPrefixWidth,
               KR_struCodecFault* fault = nullptr)
{
    // need is the size the head's own counts ask for, U the size the frame announces. Callers pass
    // *outLen as U, so success leaves *outLen as it is and the refusals below set it to 0.
    int64_t need;
    if (!ResultSize(headSize, groups, count, size, need)) {
        *outLen = 0;
        Refuse(fault, KR_CODEC_FAULT_COUNT);
        return KRMD_ERR_MALFORMED;
    }
    // A result larger than announced is refused unless U is exactly the head size, which stands
    // for a head sent without its rows. With a head size of 196 and a need of 4196, a U of 196
    // goes on and a U of 3000 is refused. Past this point need > U therefore implies U ==
    // headSize.
    if (U != headSize && need > U) {
        *outLen = 0;
        Refuse(fault, KR_CODEC_FAULT_COUNT, -1, need);
        return KRMD_ERR_MALFORMED;
    }
    // The head alone: U is the head size, or a request frame that ends with a
    // few zero bytes behind its head row.
    bool headAlone = need > U;
    // Only requests get this second test. A frame that ends right behind its head row has rest 0,
    // so the loop does not run and it counts as head alone. With up to eight bytes left, the first
    // headPrefixWidth of them decide; a nonzero one among them means there is a body to decode.
    if (!headAlone && request) {
        ptrdiff_t rest = end - cur;
        if (rest <= 8) {
            bool zero = true;
            for (ptrdiff_t i = 0; i < rest && i < headPrefixWidth; ++i) zero = zero && cur[i] == 0;
            headAlone = zero;
        }
    }
    const int sets = Min(groups < 0 ? 0 : groups, 5);
    // Stands ahead of the allocations, so a frame refused here never costs a buffer of U bytes.
    // find may give null for an unlisted function, and that null is passed on.
    if (U != headSize && !Fillable(U, headSize, find(funNo), sets, count, size, end - cur, fault)) {
        *outLen = 0;
        return KRMD_ERR_MALFORMED;
    }
    const Body* body = headAlone ? nullptr : find(funNo);
    // Two outcomes share this buffer: a head alone, and a function without a known body. Both
    // return the head followed by zeros up to U.
    if (headAlone || !body) {
        char* buf = NewBytes(size_t(U));
        if (!buf) {
            *outLen = 0;
            Refuse(fault, KR_CODEC_FAULT_MEMORY, -1, U);
            return KRMD_ERR_FUNCTION;
        }
        std::memset(buf, 0, size_t(U));
        std::memcpy(buf, head, headBytes);
        *out = buf;
        // An unlisted function is reported through its own code but still delivers the buffer, so
        // callers must release it here as well.
        if (!headAlone) {
            Refuse(fault, KR_CODEC_FAULT_UNKNOWN);
            return KRMD_UNLISTED;
        }
        if (need > U) Refuse(fault, KR_CODEC_FAULT_HEAD_ONLY);
        // need > U means the head announces rows that were not delivered; otherwise the head is
        // the complete result.
        return need > U ? KRMD_HEAD_ONLY : KRMD_OK;
    }
    // Sets beyond what the body knows are not decoded, and a head announcing fewer groups than the
    // body has leaves the later sets out. With three known sets and two groups, n is 2.
    const int n = Min(body->nsets, groups < 0 ? 0 : groups);
    // Gives the index of a set whose row size is too small, or a negative number. It has to run
    // before DecodeResult: the int32 row decoder, for one, writes four bytes per row whatever row
    // size the head names.
    const int narrow = NarrowSet(*body, n, count, size);
    if (narrow >= 0) {
        *outLen = 0;
        Refuse(fault, KR_CODEC_FAULT_NARROW, narrow, body->sets[narrow].extent);
        return KRMD_ERR_MALFORMED;
    }
    // DecodeResult returns null for two reasons, and this flag separates them: lack of memory
    // becomes KRMD_ERR_FUNCTION, undecodable rows become KRMD_ERR_MALFORMED.
    bool noMemory = false;
    char* buf = DecodeResult(U, head, headBytes, headSize, *body, n, count, size, cur, end, &noMemory);
    if (!buf) {
        *outLen = 0;
        Refuse(fault, noMemory ? KR_CODEC_FAULT_MEMORY : KR_CODEC_FAULT_BODY, -1, noMemory ? U : 0);
        return noMemory ? KRMD_ERR_FUNCTION : KRMD_ERR_MALFORMED;
    }
    *out = buf;
    return KRMD_OK;
}

// Decompresses an answer frame; fault, when given, learns the head's numbers
// and why the frame is refused.
int DecompressAns(char** out, int* outLen, const char* in, int inLen, KR_struCodecFault* fault)
{
    // Cleared first so that nothing from an earlier use of the struct survives.
    if (fault) std::memset(fault, 0, sizeof *fault);
    KR_struMarketAnsFrameHead head;
    const unsigned char* cur = nullptr;
    // Filled by the head read but not used further: the zero-tail test is for requests only, so
    // Decompress gets 0 as width.
    int pw = 1;
    int rc = ReadFrameHead<feed::AnsHead>(in, inLen, int(kAnsHeadBytes), KRMD_MAX_FRAME_BYTES, out, outLen, head,
                                          &cur, &pw, fault);
    if (fault) {
        fault->funNo = head.nFunNo;
        fault->groups = head.nItemGroups;
        std::memcpy(fault->counts, head.nItemCount, sizeof fault->counts);
        std::memcpy(fault->sizes, head.nItemSize, sizeof fault->sizes);
    }
    // 1 is the internal signal that the head was read and the body is still to come. Other codes
    // are already the final result and pass through unchanged.
    if (rc == 1)
        rc = Decompress(out, outLen, *outLen, &head, kAnsHeadBytes, head.nHeadSize, head.nItemGroups,
                        head.nItemCount, head.nItemSize, cur, reinterpret_cast<const unsigned char*>(in) + inLen,
                        &FindAnsBody, head.nFunNo, false, 0, fault);
    if (fault) fault->result = rc;
    return rc;
}

// Both compress exports: checks the head, picks the body and writes the frame.
// rows holds one array per set, or (backToBack) all sets in rows[0].
template <class HeadLay, class Head>
int CompressExport(char** out, int* outLen, int reserve, const Head* head, const Body* (*find)(int),
                   const char* const* rows, bool backToBack)
{
    // Without both out pointers nothing can be reported, so nothing is written. Once they are
    // known to be there they are reset, and each later refusal in this function leaves null and 0
    // behind.
    if (!out || !outLen) return KRMD_ERR_SHORT;
    *out = nullptr;
    *outLen = 0;
    if (!head) return KRMD_ERR_SHORT;
    int64_t total;
    // The declared head size may exceed the struct but not fall short of it. The counts are
    // checked before they are used for the offsets below.
    if (head->nHeadSize < int32_t(sizeof *head) ||
        !ResultSize(head->nHeadSize, head->nItemGroups, head->nItemCount, head->nItemSize, total))
        return KRMD_ERR_SHORT;
    const Body* body = find(head->nFunNo);
    if (!body) return KRMD_ERR_FUNCTION;
    SetRows s{};
    // No body has more than three sets, so the index k stays within the three-element pointer
    // arrays that the exports pass.
    s.n = Min(body->nsets, head->nItemGroups < 0 ? 0 : head->nItemGroups);
    size_t off = 0;
    for (int k = 0; k < s.n; ++k) {
        s.count[k] = head->nItemCount[k];
        s.size[k] = head->nItemSize[k];
        if (backToBack) {
            s.rows[k] = rows[0] ? rows[0] + off : nullptr;
            // Set k starts behind all rows of the sets before it: with 2 rows of 4 bytes in set 0,
            // set 1 starts at byte 8. The product is taken in size_t, so it is not computed in
            // 32-bit int.
            off += size_t(s.count[k]) * size_t(s.size[k]);
        } else {
            s.rows[k] = rows[k];
        }
    }
    // A negative reserve counts as none.
    return CompressFrame<HeadLay>(out, outLen, reserve < 0 ? 0 : reserve, head, int32_t(total), *body, s);
}

}  // namespace

int DecodeMDCenterIntRow(const char* row, int len, const char* prevRow, int fieldCount, char* outRow)
{
    // A sender that announced no fields leaves outRow untouched and still counts as success; this
    // is decided before len is looked at.
    if (fieldCount < 1) return 0;
    if (len < 0) return -1;
    RowReader r = BeginRead(reinterpret_cast<const unsigned char*>(row), len, fieldCount);
    int32_t v = 0;
    // A present value is taken as it stands, not as a difference. After a previous 7, a set bit
    // with 9 gives 9 and a clear bit gives 7; a clear bit on a first row gives 0.
    if (ReadPresenceBit(r)) {
        if (packcore::DecodeInt32(r.cur, r.end, &v) < 0) return -1;
    } else if (prevRow) {
        std::memcpy(&v, prevRow, 4);
    }
    // Copied bytewise because row sizes from the head need not keep outRow aligned for an int32.
    std::memcpy(outRow, &v, 4);
    return 0;
}

// Gives 0 for a function that consists of its head and -1 for an unlisted one, so the two must not
// be lumped together. Function 102 gives 1 as a request and 0 as an answer.
int FeedBodySets(int funNo, bool answer)
{
    const Body* b = answer ? FindAnsBody(funNo) : FindReqBody(funNo);
    return b ? b->nsets : -1;
}

extern "C" {

int KRMDCenter_ReqData_Compress(char** out, int* outLen, int reserve, KR_struMarketFrameHead* head, const char* rows)
{
    // All sets lie back to back behind rows, so only the first entry is read; CompressExport works
    // out the other starts from the counts and sizes in the head.
    const char* sets[3] = {rows, nullptr, nullptr};
    return CompressExport<feed::ReqHead>(out, outLen, reserve, head, &FindReqBody, sets, true);
}

int KRMDCenter_AnsData_Compress(char** out, int* outLen, int reserve, KR_struMarketAnsFrameHead* head,
                                const char* rows1, const char* rows2, const char* rows3)
{
    // Here each set has its own array, in the order of the answer body. Arrays past the number of
    // sets in use are ignored.
    const char* sets[3] = {rows1, rows2, rows3};
    return CompressExport<feed::AnsHead>(out, outLen, reserve, head, &FindAnsBody, sets, false);
}

int KRMDCenter_ReqData_Decompress(char** out, int* outLen, const char* in, int inLen)
{
    if (!out || !outLen) return KRMD_ERR_MALFORMED;
    KR_struMarketFrameHead head;
    const unsigned char* cur = nullptr;
    int pw = 1;
    const int rc = ReadFrameHead<feed::ReqHead>(in, inLen, int(kReqHeadBytes), KRMD_MAX_FRAME_BYTES, out, outLen,
                                                head, &cur, &pw);
    // Only 1 means that a body remains to be read.
    if (rc != 1) return rc;
    // pw, set while the head was read, tells Decompress how many of the remaining bytes must be
    // zero for a request to count as head alone.
    return Decompress(out, outLen, *outLen, &head, kReqHeadBytes, head.nHeadSize, head.nItemGroups,
                      head.nItemCount, head.nItemSize, cur, reinterpret_cast<const unsigned char*>(in) + inLen,
                      &FindReqBody, head.nFunNo, true, pw);
}

int KRMDCenter_AnsData_Decompress(char** out, int* outLen, const char* in, int inLen)
{
    if (!out || !outLen) return KRMD_ERR_MALFORMED;
    return DecompressAns(out, outLen, in, inLen, nullptr);
}

int KRMDCenter_AnsData_Fault(const char* in, int inLen, KR_struCodecFault* fault)
{
    // Starts as null so that the delete below is valid when no result was produced.
    char* out = nullptr;
    int outLen = 0;
    // Runs the complete decompression, so the code returned is the one
    // KRMDCenter_AnsData_Decompress gives for the same frame, at the same cost in time and memory.
    // The decoded result is dropped and only the diagnosis is kept. With a null fault just the
    // code comes back.
    const int rc = DecompressAns(&out, &outLen, in, inLen, fault);
    delete[] out;
    return rc;
}

}  // extern "C"
