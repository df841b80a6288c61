// OrderCodec: the codec of the trade protocol (service types 2000000 and 5000000) and of the trade-journal
// entries. Stateless; every export may be called from any thread.
//
// Every export allocates its one result with new[] into the caller's pointer; the caller frees it with
// delete[]. A buffer is handed out only with the results 0, 1 and 2 (a decompression whose decompressed
// size is 0 hands out none).
//
// Decompression takes the length of the received frame and never reads past it. The decompressed size and
// every count and size in a head are checked against the frame and against KR_TRADE_MAX_RESULT before
// anything is allocated or written; a frame that fails a check gives a negative result and no buffer.
#pragma once

#include "KrCodecFault.h"
#include "KrExport.h"
#include "KrHeads.h"
#include "TradeFrames.h"
#include "TradeInline.h"

#ifdef ORDERCODEC_BUILD
#define ORDERCODEC_API KR_DLL_EXPORT
#else
#define ORDERCODEC_API KR_DLL_IMPORT
#endif

// The largest decompressed result and the largest frame buffer the codec allocates: 64 MiB.
#define KR_TRADE_MAX_RESULT (64 * 1024 * 1024)

// Results of the four trade exports.
#define KR_TRADE_OK 0
#define KR_TRADE_HEAD_ONLY 1        // decompress: the result holds the head alone (rows announced, none sent)
#define KR_TRADE_NO_BODY_DECODER 2  // decompress: function number without a body decoder; the head is decoded
#define KR_TRADE_E_ALLOC (-1)       // compress: allocation failed
#define KR_TRADE_E_NO_BODY (-2)     // compress: function number without a body coder
#define KR_TRADE_E_BAD_HEAD (-3)    // compress: a negative count or size, a record size smaller than the rows
                                    // its coder reads, or a frame above the bound
#define KR_TRADE_E_NEGATIVE (-1)    // decompress: the decompressed size is negative
#define KR_TRADE_E_NOMEM (-2)       // decompress: allocation failed
#define KR_TRADE_E_SHORT (-3)       // decompress: the decompressed size is below the head
#define KR_TRADE_E_MALFORMED (-4)   // decompress: the frame is truncated or inconsistent

// Results of the four journal exports.
#define KR_JOURNAL_OK 0
#define KR_JOURNAL_E_ARGS (-1)       // a null pointer where one is needed
#define KR_JOURNAL_E_MALFORMED (-4)  // the entry runs past the input, or its heads or record do not fit the output

#ifdef __cplusplus
extern "C" {
#endif

// Compresses a trade request: the frame starts at *buffer + reserve and is *frameLength bytes long; the
// reserve bytes are zero. records: record count x record size bytes, as the head says.
ORDERCODEC_API int KRTrade_ReqData_Compress(char** buffer, int* frameLength, int reserve, KR_struTradeFrameHead* head,
                                            const char* records);
// Decompresses a trade request frame of frameLength bytes: the head at offset 0, the records from the head
// size on at a stride of the record size.
ORDERCODEC_API int KRTrade_ReqData_Decompress(char** result, int* resultLength, const char* frame, int frameLength);
// Compresses a trade answer with up to three row sets.
ORDERCODEC_API int KRTrade_AnsData_Compress(char** buffer, int* frameLength, int reserve,
                                            KR_struTradeAnsFrameHead* head, const char* set1, const char* set2,
                                            const char* set3);
// Decompresses a trade answer frame of frameLength bytes: the head at offset 0, then from the head size the
// rows of set 1, directly followed by those of set 2 and set 3, each at the row width its head announces. Rows
// announced wider than the record their decoder fills (a sender's record grown by fields the client does not
// know) are read at that width with the bytes behind the record zero, as far as twice the record (at least
// 256 bytes beyond it); rows narrower than what their decoder writes are refused (-4).
ORDERCODEC_API int KRTrade_AnsData_Decompress(char** result, int* resultLength, const char* frame, int frameLength);
// What a receiver logs and answers when KRTrade_AnsData_Decompress does not give 0: decodes the frame the same
// way, keeps nothing, and fills fault with the numbers of its head (function number, set count, row counts
// and widths, decompressed size; zero where the head could not be read) and the reason. Returns what
// KRTrade_AnsData_Decompress returns for the frame; a null fault only gives the result.
ORDERCODEC_API int KRTrade_AnsData_Fault(const char* frame, int frameLength, KR_struCodecFault* fault);

// Journal entries. The caller keeps, per journal file, the previous entry's two heads (prevHeads[0] the
// journal head, prevHeads[1] the request head, both null for the first entry) and two field-count words
// (zeroed when a file starts), and per function number the last record and its field-count word.
//
// Writes the journal head and the request head of an entry at output (room: see KR_JOURNAL_MAX_HEADS).
ORDERCODEC_API int TradeJournal_Head_Compress(char* output, int* length, CTradeJournalInfo* journalHead,
                                              KR_struTradeFrameHead* requestHead, void** prevHeads,
                                              int* countWords);
// Writes the record part of an entry (room: the record's size plus KR_JOURNAL_MAX_ROW_EXTRA is enough for
// every layout the codec knows).
ORDERCODEC_API int TradeJournal_Data_Compress(char* output, int* length, int functionNo, const char* record,
                                              const char* prevRecord, int* countWord);
// Decodes the two heads of an entry from *input (inputLength bytes readable) into *output (outputCapacity
// bytes writable): the journal head (its own size), directly followed by the request head (its head size).
// Advances *input and *output; *produced receives the bytes written.
ORDERCODEC_API int TradeJournal_Head_Decompress(char** output, int* produced, const char** input, void** prevHeads,
                                                int* countWords, int inputLength, int outputCapacity);
// Decodes the record of an entry whose request head is given into *output (outputCapacity bytes writable;
// *output is not moved). Advances *input; *produced receives the head's record size.
ORDERCODEC_API int TradeJournal_Data_Decompress(char** output, int* produced,
                                                const KR_struTradeFrameHead* requestHead, const char** input,
                                                const char* prevRecord, int* countWord, int inputLength,
                                                int outputCapacity);

#ifdef __cplusplus
}
#endif

// Worst-case bytes of the head part of a journal entry and the bytes a record row may take beyond its record.
#define KR_JOURNAL_MAX_HEADS 512
#define KR_JOURNAL_MAX_ROW_EXTRA 512
