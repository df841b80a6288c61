// The exports: each passes its arguments on to its frame operation or journal entry coder.
#include "OrderCodec.h"
#include "TradeCodec.h"

// The head arrives through a writable pointer but goes on as a pointer to const, and the
// compressor's result is returned unchanged.
int KRTrade_ReqData_Compress(char** buffer, int* frameLength, int reserve, KR_struTradeFrameHead* head,
                             const char* records) {
    return kr::trade::CompressTradeReq(buffer, frameLength, reserve, head, records);
}

int KRTrade_ReqData_Decompress(char** result, int* resultLength, const char* frame, int frameLength) {
    // The order of the pairs changes here: the export takes the result pair first, the frame
    // operation takes the frame pair first.
    return kr::trade::DecompressTradeReq(frame, frameLength, result, resultLength);
}

int KRTrade_AnsData_Compress(char** buffer, int* frameLength, int reserve, KR_struTradeAnsFrameHead* head,
                             const char* set1, const char* set2, const char* set3) {
    // The position of a set picks its coder and its row count in the head, so set1 to set3 must
    // keep their order.
    return kr::trade::CompressTradeAns(buffer, frameLength, reserve, head, set1, set2, set3);
}

int KRTrade_AnsData_Decompress(char** result, int* resultLength, const char* frame, int frameLength) {
    // The pairs change places here as they do for requests.
    return kr::trade::DecompressTradeAns(frame, frameLength, result, resultLength);
}

int KRTrade_AnsData_Fault(const char* frame, int frameLength, KR_struCodecFault* fault) {
    // The frame is decompressed for its verdict alone, so no result buffer comes back to the
    // caller.
    return kr::trade::ExplainTradeAns(frame, frameLength, fault);
}

int TradeJournal_Head_Compress(char* output, int* length, CTradeJournalInfo* journalHead,
                               KR_struTradeFrameHead* requestHead, void** prevHeads, int* countWords) {
    return kr::trade::JournalHeadCompress(output, length, journalHead, requestHead, prevHeads, countWords);
}

int TradeJournal_Data_Compress(char* output, int* length, int functionNo, const char* record,
                               const char* prevRecord, int* countWord) {
    // The function number is an argument of its own here because no request head is passed.
    return kr::trade::JournalDataCompress(output, length, functionNo, record, prevRecord, countWord);
}

int TradeJournal_Head_Decompress(char** output, int* produced, const char** input, void** prevHeads,
                                 int* countWords, int inputLength, int outputCapacity) {
    return kr::trade::JournalHeadDecompress(output, produced, input, prevHeads, countWords, inputLength,
                                            outputCapacity);
}

int TradeJournal_Data_Decompress(char** output, int* produced, const KR_struTradeFrameHead* requestHead,
                                 const char** input, const char* prevRecord, int* countWord, int inputLength,
                                 int outputCapacity) {
    // The request head stands where the compressing side takes a bare function number.
    return kr::trade::JournalDataDecompress(output, produced, requestHead, input, prevRecord, countWord,
                                            inputLength, outputCapacity);
}
