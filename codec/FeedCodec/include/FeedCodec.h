// FeedCodec: the codec of the market-data-center protocol (service type
// 1000000). Stateless; every export allocates its one result with new[] into
// the caller's pointer, and the caller frees it with delete[].
#pragma once

#include "FeedRows.h"
#include "KrCodecFault.h"
#include "KrExport.h"
#include "KrHeads.h"

#ifdef FEEDCODEC_BUILD
#define FEEDCODEC_API KR_DLL_EXPORT
#else
#define FEEDCODEC_API KR_DLL_IMPORT
#endif

// Results of the four exports.
enum {
    KRMD_OK = 0,
    KRMD_HEAD_ONLY = 1,        // decompress: U equals the head size while rows are announced
    KRMD_UNLISTED = 2,         // decompress: function number without a body decoder
    KRMD_ERR_NEGATIVE = -1,    // compress: no memory; decompress: U negative
    KRMD_ERR_FUNCTION = -2,    // compress: unlisted function number; decompress: no memory
    KRMD_ERR_SHORT = -3,       // compress: head not usable; decompress: U below the head size
    KRMD_ERR_MALFORMED = -4,   // decompress: frame shorter than it says, or rows beyond U
};

// Largest decompressed size either direction accepts or produces.
constexpr int KRMD_MAX_FRAME_BYTES = 64 * 1024 * 1024;

extern "C" {

// Compresses a request: rows holds the rows of all record sets back to back.
// The buffer starts with reserve zero bytes; *outLen excludes them.
// 0 done; -1 no memory; -2 unlisted function number; -3 a head size below the
// head's own bytes, counts or sizes that are negative or too large, row sizes
// smaller than the rows of the number, or rows missing.
FEEDCODEC_API int KRMDCenter_ReqData_Compress(char** out, int* outLen, int reserve, KR_struMarketFrameHead* head,
                                              const char* rows);

// Decompresses a request frame of inLen bytes into the 77-byte head and rows.
// 0 done (no buffer when U is 0); 1 head alone; 2 unlisted number (head kept);
// -1 U negative; -2 no memory; -3 U below the head size; -4 malformed frame.
FEEDCODEC_API int KRMDCenter_ReqData_Decompress(char** out, int* outLen, const char* in, int inLen);

// Compresses an answer; rowsK holds the rows of record set K. Results as for
// the request.
FEEDCODEC_API int KRMDCenter_AnsData_Compress(char** out, int* outLen, int reserve, KR_struMarketAnsFrameHead* head,
                                              const char* rows1, const char* rows2, const char* rows3);

// Decompresses an answer frame of inLen bytes into the 205-byte answer head
// followed by the rows of its record sets, each at the row width the head
// announces. Rows wider than the record their decoder fills are read at that
// width with the bytes behind the record zero (up to twice the record, at
// least 256 bytes beyond it); rows narrower than the fields their decoder
// writes are refused. Results as for the request.
FEEDCODEC_API int KRMDCenter_AnsData_Decompress(char** out, int* outLen, const char* in, int inLen);

// What a receiver logs and answers when KRMDCenter_AnsData_Decompress does not
// give 0: decodes the frame the same way, keeps nothing, and fills fault with
// the numbers of its head (function number, item groups, row counts and
// widths, decompressed size; zero where the head could not be read) and the
// reason. Returns what KRMDCenter_AnsData_Decompress returns for the frame.
FEEDCODEC_API int KRMDCenter_AnsData_Fault(const char* in, int inLen, KR_struCodecFault* fault);

}  // extern "C"

// Reads a row that carries one int32 into outRow: the value after the presence
// bytes when field 0 is present, else the previous row's value (prevRow), else
// 0. A field count of 0 leaves the row untouched. Returns 0, or -1 when the
// value runs past the row.
FEEDCODEC_API int DecodeMDCenterIntRow(const char* row, int len, const char* prevRow, int fieldCount, char* outRow);

// What a function number carries after its head: -1 unlisted, 0 the head
// alone, otherwise the number of record sets of its body.
FEEDCODEC_API int FeedBodySets(int funNo, bool answer);
