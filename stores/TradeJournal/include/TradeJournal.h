// TradeJournal: the table of trade function numbers and the trade journal file.
//
// The five TRADEJOURNALBASE_* functions keep no state and may be called from any thread. CTradeJournalBase
// serves one journal file on one thread; a closed object is not opened again (a second file takes a new
// object).
#pragma once

#include "KrExport.h"
#include "KrHeads.h"
#include "TradeInline.h"
#include "TradeJournalFile.h"

#ifdef TRADEJOURNAL_BUILD
#define TRADEJOURNAL_API KR_DLL_EXPORT
#else
#define TRADEJOURNAL_API KR_DLL_IMPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Fills the buffer with zero bytes and copies the name of the number (GBK), at most size - 1 bytes; the
// buffer stays empty for a number not in the table. Always 0.
TRADEJOURNAL_API int TRADEJOURNALBASE_GetFuncNameByID(int functionNo, char* buffer, int size);
// Request and answer record sizes of the table; 0 when the table gives none.
TRADEJOURNAL_API int TRADEJOURNALBASE_GetReqSizeByFuncID(int functionNo);
TRADEJOURNAL_API int TRADEJOURNALBASE_GetAnsSizeByFuncID(int functionNo);
// 1 trade action, 2 query or information request, 3 login kind, 0 not in the table.
TRADEJOURNAL_API int TRADEJOURNALBASE_GetFuncTypeByID(int functionNo);
// The detail text of a request record, at most size - 1 bytes in the zeroed buffer; passwords show as
// "******". -1 for a null record (or a null buffer or a size below 1), the buffer untouched; else 0.
TRADEJOURNAL_API int TRADEJOURNALBASE_GetReqDetailByID(int functionNo, char* record, char* buffer, int size);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(_WIN32)

class TRADEJOURNAL_API CTradeJournalBase {
public:
    CTradeJournalBase();
    ~CTradeJournalBase();
    CTradeJournalBase(const CTradeJournalBase&) = delete;
    CTradeJournalBase& operator=(const CTradeJournalBase&) = delete;

    // mode 0 read an existing journal; 2 start a new journal (an existing file is emptied); 1 open for
    // writing without a head. 0; -1 null path; -2 other mode; -3 the file cannot be opened; -4 the head could
    // not be read or written, or is not a journal head (the object is closed).
    int Open(int mode, char* path, int compressKind, int encrypt, char* keyText, char* text, int value1,
             int value2, int entryCapacity);
    int Close();
    int GetFileSize();
    int GetRecordCount();
    // One compressed entry; request is the frame head directly followed by its record. Passwords are
    // journalled as "******". 0; -1 no journal open for writing; -2 a null argument or heads of other sizes;
    // -3 uncompressed journal; -4 the file write failed (the entry is not counted).
    int WriteRecord(CTradeJournalInfo* entryHead, char* request);
    // One uncompressed entry (whole 8-byte blocks when encrypted). 0; -1; -2; -3 compressed journal; -4.
    int WriteRecord(char* data, int length);
    // The next entry into buffer (new[] of GetEntrySize() bytes when null): entry head, frame head, record.
    // 0; -1 no journal open for reading; -2 not compressed; -3 no memory; -4 the entry is torn or malformed,
    // or none is left.
    int GetNextRecord(char*& buffer);
    // Writes name_ext.ext beside the journal: fixed-size uncompressed entries, encrypted with a fresh key.
    // 0; -1; -2 not compressed; -3 no memory; -4 the copy could not be written.
    int ConvertToNoCompressFile();

    // Bytes of a decompressed entry; 1 when the file shows an interrupted last write, else 0.
    int GetEntrySize();
    int IsTorn();

private:
    struct Impl;
    Impl* m_pImpl;
};

#endif
