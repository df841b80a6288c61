// TickCodec: the codec of the market protocol (function numbers 20002 to
// 20013, 21005, 21006, 40002 to 40004). Stateless; every export allocates its
// one result with new[] into the caller's pointer, and the caller frees it with
// delete[]. The library is a UTF-16 build; the texts of its rows are 8-bit.
#pragma once

#include "FeedRows.h"
#include "KrExport.h"
#include "TickRows.h"

#ifdef TICKCODEC_BUILD
#define TICKCODEC_API KR_DLL_EXPORT
#else
#define TICKCODEC_API KR_DLL_IMPORT
#endif

// Results of the four exports.
enum {
    KRMK_OK = 0,
    KRMK_ERR_NEGATIVE = -1,    // compress: no memory; decompress: U negative
    KRMK_ERR_MEMORY = -2,      // decompress: no memory
    KRMK_ERR_HEAD = -3,        // compress: counts or sizes not usable; decompress: U below the head size
    KRMK_ERR_MALFORMED = -4,   // decompress: frame shorter than it says, or rows beyond U
};

constexpr int KRMK_MAX_FRAME_BYTES = 64 * 1024 * 1024;

extern "C" {

// Compresses a request: records holds the head's record count rows at the
// head's record size. A function number without rows gives the head alone.
// 0 done; -1 no memory; -3 a head size below 41, a negative or too large count
// or size, or a record size smaller than the rows of the number.
TICKCODEC_API int KRMarket_ReqData_Compress(char** out, int* outLen, int reserve, KR_struMarketReqHead* head,
                                            const char* records);

// Decompresses a request frame of inLen bytes into the 41-byte head and rows.
// 0 done (no buffer when U is 0); -1 U negative; -2 no memory; -3 U below the
// head size; -4 malformed frame.
TICKCODEC_API int KRMarket_ReqData_Decompress(char** out, int* outLen, const char* in, int inLen);

// Compresses an answer with up to two record sets. Results as for the request;
// a head size below 205 or an item-group count above 5 is refused with -3.
TICKCODEC_API int KRMarket_AnsData_Compress(char** out, int* outLen, int reserve, KR_struMarketAnsFrameHead* head,
                                            const char* rows1, const char* rows2);

// Decompresses an answer frame of inLen bytes into the 205-byte answer head
// and the rows. Results as for the request.
TICKCODEC_API int KRMarket_AnsData_Decompress(char** out, int* outLen, const char* in, int inLen);

}  // extern "C"
