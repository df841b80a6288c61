// Inside the trade codec: the four frame operations, the body coders picked by function number, and the
// journal entry coders. The exports of OrderCodec.h pass their arguments on to these.
//
// Frame of a request (from buffer + reserve):
//   int32 U (decompressed size) | int32 11 | head row prefix | head row | int32 field count | rows...
// Frame of an answer: the same with the answer head (field-count word 15) and one block (field-count word
// and rows) per record set that the head's set count covers and the function number's layout has.
// Each row is a PackCore UINT32 length prefix and a row of RowCore.h.
#pragma once

#include <cstdint>

#include "KrCodecFault.h"
#include "KrHeads.h"
#include "RowLayout.h"
#include "TradeFrames.h"
#include "TradeInline.h"

namespace kr {
namespace trade {

constexpr int kMaxResult = 64 * 1024 * 1024;
constexpr int kNoBodyFunction = 100003;  // head only, both ways

// How one record set of a function number is coded.
struct SetCoder {
    kr::row::RowEncoderFn encode;  // null: rows of a bare bitmap of bareFields fields, the array not read
    kr::row::RowDecoderFn decode;  // null: rows are stepped over
    // Decoder that also takes the record size (the 110100 login request); used instead of decode.
    int (*decodeSized)(void* out, const void* prev, const unsigned char* data, int length, int fieldCount,
                       int recordSize);
    int encodeExtent;  // bytes of each record the encoder reads
    int decodeExtent;  // bytes of each record the decoder writes
    int maxRow;        // worst-case width of one row, bitmap included
    int bareFields;    // field count of the bare rows (encode null)
    int recordSize;    // bytes of the record the decoder fills; 0: as large as the head says (no decoder, or
                       // one that takes the record size)
    // The sender's field count from which the decoder writes every byte of its record (Layout::kFillsFrom):
    // only the bytes of a row's stride behind the record are then cleared before it.
    int fillsFrom = kr::row::kNeverFills;
};

// A body: one set for requests, up to three for answers.
struct BodyShape {
    int sets;
    SetCoder set[3];
};

// The body coders. Compress: writes the body at cursor, advances it and adds every byte to frameLength;
// returns 0. Decompress: reads the body from [body, end) into dest (the result from the head size on, sized
// by the frame reader for the head's counts and sizes) and leaves every byte of it that no row fills zero;
// returns 0, or -1 when a row or a field-count word runs past end or a row is malformed.
using ReqBodyEncoder = int (*)(unsigned char*& cursor, int& frameLength, const KR_struTradeFrameHead& head,
                               const char* records);
using ReqBodyDecoder = int (*)(const unsigned char* body, const unsigned char* end, unsigned char* dest,
                               const KR_struTradeFrameHead& head);
using AnsBodyEncoder = int (*)(unsigned char*& cursor, int& frameLength, const KR_struTradeAnsFrameHead& head,
                               const char* set1, const char* set2, const char* set3);
using AnsBodyDecoder = int (*)(const unsigned char* body, const unsigned char* end, unsigned char* dest,
                               const KR_struTradeAnsFrameHead& head);

struct ReqDispatch {
    int functionNo;
    ReqBodyEncoder compress;
    ReqBodyDecoder decompress;
    const BodyShape* compressShape;
    const BodyShape* decompressShape;
};
struct AnsDispatch {
    int functionNo;
    AnsBodyEncoder compress;
    AnsBodyDecoder decompress;
    const BodyShape* shape;
};

// The dispatch tables (exact match on the whole function number; null for a number without a body coder,
// 100003 included).
const ReqDispatch* FindReqBody(int functionNo);
const AnsDispatch* FindAnsBody(int functionNo);
// Every function number of the tables, in increasing order (100003 included), for tests and tools.
int KnownFunctionNumbers(const int** numbers);

// The generic body coders that the named ones call.
int CompressReqBody(const BodyShape& shape, unsigned char*& cursor, int& frameLength,
                    const KR_struTradeFrameHead& head, const char* records);
int DecompressReqBody(const BodyShape& shape, const unsigned char* body, const unsigned char* end,
                      unsigned char* dest, const KR_struTradeFrameHead& head);
int CompressAnsBody(const BodyShape& shape, unsigned char*& cursor, int& frameLength,
                    const KR_struTradeAnsFrameHead& head, const char* set1, const char* set2, const char* set3);
int DecompressAnsBody(const BodyShape& shape, const unsigned char* body, const unsigned char* end,
                      unsigned char* dest, const KR_struTradeAnsFrameHead& head);

// The frame operations (results as in OrderCodec.h).
int CompressTradeReq(char** buffer, int* frameLength, int reserve, const KR_struTradeFrameHead* head,
                     const char* records);
int DecompressTradeReq(const char* frame, int frameLength, char** result, int* resultLength);
int CompressTradeAns(char** buffer, int* frameLength, int reserve, const KR_struTradeAnsFrameHead* head,
                     const char* set1, const char* set2, const char* set3);
int DecompressTradeAns(const char* frame, int frameLength, char** result, int* resultLength);
// Decompresses an answer frame as DecompressTradeAns does, keeps no result, and tells in fault what the head
// announced and why the frame would be refused. Returns DecompressTradeAns's result.
int ExplainTradeAns(const char* frame, int frameLength, KR_struCodecFault* fault);

// The journal's record coders by function number (null: no record coder for that number).
struct JournalCoder {
    int functionNo;
    SetCoder coder;
};
const JournalCoder* FindJournalCoder(int functionNo);

// The journal entry coders (arguments and results as the TradeJournal_* exports of OrderCodec.h).
int JournalHeadCompress(char* output, int* length, CTradeJournalInfo* journalHead,
                        KR_struTradeFrameHead* requestHead, void** prevHeads, int* countWords);
int JournalDataCompress(char* output, int* length, int functionNo, const char* record, const char* prevRecord,
                        int* countWord);
int JournalHeadDecompress(char** output, int* produced, const char** input, void** prevHeads, int* countWords,
                          int inputLength, int outputCapacity);
int JournalDataDecompress(char** output, int* produced, const KR_struTradeFrameHead* requestHead,
                          const char** input, const char* prevRecord, int* countWord, int inputLength,
                          int outputCapacity);

}  // namespace trade
}  // namespace kr

// The named body coders, after the lowest function number each serves.
#define KR_DECLARE_REQ_BODY_COMPRESS(N)                                                                \
    int CompressTradeReqBody##N(unsigned char*& cursor, int& frameLength, const KR_struTradeFrameHead& head, \
                                const char* records)
#define KR_DECLARE_REQ_BODY_DECOMPRESS(N)                                                           \
    int DecompressTradeReqBody##N(const unsigned char* body, const unsigned char* end, unsigned char* dest, \
                                  const KR_struTradeFrameHead& head)
#define KR_DECLARE_ANS_BODY(N)                                                                                   \
    int CompressTradeAnsBody##N(unsigned char*& cursor, int& frameLength, const KR_struTradeAnsFrameHead& head, \
                                const char* set1, const char* set2, const char* set3);                          \
    int DecompressTradeAnsBody##N(const unsigned char* body, const unsigned char* end, unsigned char* dest,      \
                                  const KR_struTradeAnsFrameHead& head)
