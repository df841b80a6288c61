// The journal entry codec: a journal head, the request head and the request's record, each coded against
// the entry before it, with each row's field count written once per file.
#include <cstring>

#include "OrderCodec.h"
#include "RecordSet.h"
#include "TradeCodec.h"
#include "TradeHeadCoder.h"

namespace kr {
namespace trade {

using namespace kr::row;

// The journal head: times 2 to 5 always against the time before them in the same entry.
using JournalHeadLayout = Layout<CTradeJournalInfo, 17,
    I32<0, Delta<196>>,            // 0 own size
    I32<4, Delta<93000>>,          // 1
    I32<8, SameRow<4>>,            // 2
    I32<12, SameRow<8>>,           // 3
    I32<16, SameRow<12>>,          // 4
    I32<20, SameRow<16>>,          // 5
    I32<24>, I32<28>, I32<32>,     // 6-8
    Txt<36, 96>,                   // 9
    I32<132, FirstMinus<1>>,       // 10
    I32<136>, I32<140>, I32<144>,  // 11-13
    I32<148>, I32<152>, I32<156>>; // 14-16

// Kept apart from the 17 in the layout, so that adding or dropping a field there fails to compile
// until this number is changed as well.
constexpr int kJournalHeadFields = 17;
// The last field starts at offset 156 and takes four bytes, so the struct has to end at 160;
// padding or a new member would move offsets that the layout spells out by hand.
static_assert(sizeof(CTradeJournalInfo) == 160, "journal head");
static_assert(JournalHeadLayout::kFieldCount == kJournalHeadFields, "journal head fields");

namespace {

// Codes one row behind a one-byte prefix slot at p, against the caller's previous row; a field-count word in
// front of it when *countWord is 0.
template <class EncodeRow>
void PutEntryRow(unsigned char*& p, int& length, int* countWord, const void* record, const void* prev,
                 EncodeRow&& encodeRow) {
    // The row coder wants somewhere to put its field count on each call. Once the caller knows the
    // count, it lands here and adds no bytes to the output.
    int32_t scratch = 0;
    void* word = &scratch;
    unsigned char* start = p;
    // Zero stands for "no word written yet". The word's place is remembered before p moves past
    // it, because the count is only known after the row has been coded.
    if (*countWord == 0) {
        word = p;
        p = PutSetWord(p);
    }
    int prefixWidth = 1;
    p = PutRows(p, word, static_cast<const char*>(record), 1, 0, prev, prefixWidth, encodeRow);
    // Measured from start, so the four-byte word counts too when this call wrote one. Adding
    // rather than assigning lets two rows share one length.
    length += static_cast<int>(p - start);
    // The count is handed back only when the word went into the output. If it reads back as 0, the
    // caller's word stays 0 and the next call puts a word in front again.
    if (word != &scratch) *countWord = GetWord(word);
}

// Reads the field-count word (when the caller has none yet) and the next row into out, against the caller's
// previous row.
template <class DecodeRow>
bool TakeEntryRow(const unsigned char*& p, const unsigned char* end, int32_t* countWord, void* out,
                  const void* prev, DecodeRow&& decodeRow) {
    // Mirrors PutEntryRow: a word is read exactly when the caller's count is 0. Reader and writer
    // must therefore both start a file with zero counts and carry them on from entry to entry, or
    // the reader takes row bytes for a word.
    if (*countWord == 0 && !ReadWord(p, end, countWord)) return false;
    return TakeRows(p, end, *countWord, static_cast<unsigned char*>(out), 1, 0, prev, decodeRow);
}

}  // namespace

// Writes two rows back to back, journal head first, and returns their joint length. prevHeads
// holds the previous journal head at 0 and the previous request head at 1; countWords uses the
// same order. There is no capacity argument, so the caller must provide enough room beforehand.
int JournalHeadCompress(char* output, int* length, CTradeJournalInfo* journalHead,
                               KR_struTradeFrameHead* requestHead, void** prevHeads, int* countWords) {
    if (output == nullptr || length == nullptr || journalHead == nullptr || requestHead == nullptr ||
        countWords == nullptr)
        return KR_JOURNAL_E_ARGS;
    // A null prevHeads marks an entry with nothing before it; both rows are then coded without a
    // previous row.
    const void* prevJournal = prevHeads != nullptr ? prevHeads[0] : nullptr;
    const void* prevRequest = prevHeads != nullptr ? prevHeads[1] : nullptr;
    unsigned char* p = reinterpret_cast<unsigned char*>(output);
    int len = 0;
    PutEntryRow(p, len, &countWords[0], journalHead, prevJournal, LayoutRows<JournalHeadLayout>());
    PutEntryRow(p, len, &countWords[1], requestHead, prevRequest,
                [](const void* head, const void* prev, unsigned char** c, int* rowLen, void* word) {
                    return EncodeTradeReqHead(word, rowLen, c, head, prev);
                });
    *length = len;
    return KR_JOURNAL_OK;
}

int JournalDataCompress(char* output, int* length, int functionNo, const char* record,
                               const char* prevRecord, int* countWord) {
    if (output == nullptr || length == nullptr || countWord == nullptr) return KR_JOURNAL_E_ARGS;
    const JournalCoder* j = FindJournalCoder(functionNo);
    // A missing record is refused only if there is a coder that would read it. A function number
    // without a coder may come with a null record.
    if (j != nullptr && record == nullptr) return KR_JOURNAL_E_ARGS;
    unsigned char* p = reinterpret_cast<unsigned char*>(output);
    int len = 0;
    PutEntryRow(p, len, countWord, record, prevRecord,
                [j](const void* rec, const void* prev, unsigned char** c, int* rowLen, void* word) {
                    // Without a coder the row adds no content, but it still goes through
                    // PutEntryRow, so JournalDataDecompress can step over the entry with the same
                    // calls.
                    return j != nullptr ? j->coder.encode(rec, prev, c, rowLen, word) : 0;
                });
    *length = len;
    return KR_JOURNAL_OK;
}

// Decodes both heads into locals, checks the sizes they announce and only then writes output.
// Input, output and count words move on success alone, so after a malformed entry the caller still
// stands at its start, with produced at 0.
int JournalHeadDecompress(char** output, int* produced, const char** input, void** prevHeads,
                                 int* countWords, int inputLength, int outputCapacity) {
    if (output == nullptr || *output == nullptr || produced == nullptr || input == nullptr || *input == nullptr ||
        countWords == nullptr)
        return KR_JOURNAL_E_ARGS;
    *produced = 0;
    // A negative length would put end before p and make the bounds checks of the row readers
    // meaningless.
    if (inputLength < 0 || outputCapacity < 0) return KR_JOURNAL_E_MALFORMED;
    const void* prevJournal = prevHeads != nullptr ? prevHeads[0] : nullptr;
    const void* prevRequest = prevHeads != nullptr ? prevHeads[1] : nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*input);
    const unsigned char* end = p + inputLength;
    // Worked on as copies, because the first row may succeed and set its count before the second
    // one fails.
    int32_t words[2] = {countWords[0], countWords[1]};

    CTradeJournalInfo journal;
    std::memset(&journal, 0, sizeof journal);
    if (!TakeEntryRow(p, end, &words[0], &journal, prevJournal, LayoutRows<JournalHeadLayout>()))
        return KR_JOURNAL_E_MALFORMED;
    KR_struTradeFrameHead request;
    std::memset(&request, 0, sizeof request);
    if (!TakeEntryRow(p, end, &words[1], &request, prevRequest,
                      [](void* out, const void* prev, const unsigned char* row, int rowLen, int fieldCount) {
                          return DecodeTradeReqHead(row, rowLen, fieldCount, out, prev) != 0 ? -1 : 0;
                      }))
        return KR_JOURNAL_E_MALFORMED;

    // Each head takes the bytes its own size says, never fewer than its fields.
    const int64_t journalSize = journal.nHeadSize;
    // Summed in 64 bits: an announced size of 2147483647 plus 72 would overflow an int and could
    // slip under the limits below.
    const int64_t requestSize = request.nHeadSize;
    if (journalSize < static_cast<int64_t>(sizeof journal) || requestSize < kTradeReqHeadSize ||
        journalSize + requestSize > outputCapacity || journalSize + requestSize > KR_JOURNAL_MAX_HEADS)
        return KR_JOURNAL_E_MALFORMED;
    char* o = *output;
    // Clears the gap behind each struct as well. With a journal size of 200, bytes 160 to 199 stay
    // zero and the request head starts at 200.
    std::memset(o, 0, static_cast<size_t>(journalSize + requestSize));
    std::memcpy(o, &journal, sizeof journal);
    std::memcpy(o + journalSize, &request, sizeof request);

    countWords[0] = words[0];
    countWords[1] = words[1];
    *input = reinterpret_cast<const char*>(p);
    *output = o + journalSize + requestSize;
    *produced = static_cast<int>(journalSize + requestSize);
    return KR_JOURNAL_OK;
}

// Reads the record that follows the heads. The function number and record size come from
// requestHead, so the entry's heads have to be decoded first. The row is decoded straight into
// output: a failure may leave part of a record there, although the pointers and the count word
// have not moved.
int JournalDataDecompress(char** output, int* produced, const KR_struTradeFrameHead* requestHead,
                                 const char** input, const char* prevRecord, int* countWord, int inputLength,
                                 int outputCapacity) {
    if (output == nullptr || *output == nullptr || produced == nullptr || requestHead == nullptr ||
        input == nullptr || *input == nullptr || countWord == nullptr)
        return KR_JOURNAL_E_ARGS;
    *produced = 0;
    const int32_t functionNo = requestHead->nFunNo;
    const int32_t size = requestHead->nRecSize;
    if (inputLength < 0 || size < 0 || size > outputCapacity) return KR_JOURNAL_E_MALFORMED;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*input);
    const unsigned char* end = p + inputLength;
    int32_t word = *countWord;
    const JournalCoder* j = FindJournalCoder(functionNo);
    // The decoder writes up to decodeExtent bytes whatever the head says, so a smaller announced
    // size would let it run past the record. A recordSize of 0 switches off the upper limit that
    // follows and leaves outputCapacity as the only one.
    if (j != nullptr && size < j->coder.decodeExtent) return KR_JOURNAL_E_MALFORMED;
    // A record larger than what its coder fills is not believed.
    if (j != nullptr && j->coder.recordSize > 0 &&
        size > (j->coder.recordSize > j->coder.decodeExtent ? j->coder.recordSize : j->coder.decodeExtent))
        return KR_JOURNAL_E_MALFORMED;
    if (!TakeEntryRow(p, end, &word, *output, prevRecord,
                      [j, size](void* out, const void* prev, const unsigned char* row, int rowLen, int fieldCount) {
                          if (j == nullptr) return 0;
                          const SetCoder& s = j->coder;
                          // A coder with a sized variant is given the announced record size too;
                          // the plain one relies on the extent check above.
                          const int r = s.decodeSized != nullptr
                                            ? s.decodeSized(out, prev, row, rowLen, fieldCount, size)
                                            : s.decode(out, prev, row, rowLen, fieldCount);
                          return r != 0 ? -1 : 0;
                      }))
        return KR_JOURNAL_E_MALFORMED;
    *countWord = word;
    *input = reinterpret_cast<const char*>(p);
    *produced = size;
    return KR_JOURNAL_OK;
}

}  // namespace trade
}  // namespace kr
