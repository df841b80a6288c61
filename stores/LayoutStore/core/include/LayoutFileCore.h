// The bytes of a saved window settings file: a 12-byte head {12, count, record size}, then the records.
// Bytes in, records out: the file I/O is the caller's. Reading never trusts the head: a head size other than 12
// or a record size of 0 or less reads as no records, a count is bounded by the whole records the bytes hold, a
// stored record longer than the kind's gives its first bytes and the reading steps by the stored size, a shorter
// one leaves the rest of the record zero. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kr {
namespace layout {

const int kHeadSize = 12;
const int kTrendRecordSize = 52;
// The records of one read never take more memory than this; a file that would is read as holding none.
const size_t kMaxRecordBytes = 32u * 1024u * 1024u;

enum ParseResult {
  kRecords = 0,    // count records (count may be 0 when the head says so)
  kNoHead,         // fewer than 12 bytes: an empty file
  kBadHeadSize,    // head size other than 12
  kBadRecordSize,  // record size 0 or less
  kNoCount,        // count 0 or less
  kCut,            // fewer whole records than the head promises: those present
  kTooLarge,       // the records would need more than kMaxRecordBytes
};

struct Records {
  int count = 0;
  std::vector<unsigned char> bytes;  // count records of the kind's size, zero-tailed
};

// Reads every record of a file into records of kindSize bytes.
ParseResult ParseFile(const unsigned char* data, size_t size, size_t kindSize, Records& out);

// Whether a file of size bytes that ParseFile read with result r is damaged, a state no write leaves: a head
// cut short, a head no records are read from, a negative count, fewer whole records than the head counts,
// or more records than a read takes. An empty file (a read creates a missing file so) and a head counting
// no records are sound.
bool IsDamaged(const unsigned char* data, size_t size, ParseResult r);
// The records a file's head counts (0 without a whole head).
int PromisedCount(const unsigned char* data, size_t size);

// A whole file: head {12, count, recordSize} and count records of recordSize bytes. A count below 0 counts 0.
std::vector<unsigned char> BuildFile(const void* records, int count, size_t recordSize);

// A head {12, any count, 52}: the only head the trend operations take; any other file holds no trend records.
bool IsTrendFile(const unsigned char* data, size_t size);

// Whole 52-byte trend records from offset 12 to the end of the bytes, whatever the head counts.
std::vector<unsigned char> TrendRecordsInFile(const unsigned char* data, size_t size);

// The trend file after appending count records: the stored whole records, then the new ones, under a head
// counting them all.
std::vector<unsigned char> TrendAppend(const unsigned char* data, size_t size, const void* records, int count);

// Record number index (0-based, in file order) among the first scanLimit 52-byte records of a file whose head
// counts at least one. False when there is none.
bool TrendFind(const unsigned char* data, size_t size, int index, int scanLimit, unsigned char* out52);

// The records that stay when the first record matching target (the texts at 0 and 24, each compared up to its
// NUL within 24 bytes) is dropped; every other record is kept in order. kept receives their count.
std::vector<unsigned char> TrendDelete(const unsigned char* data, size_t size, const unsigned char* target52, int& kept,
                                       bool& found);

}  // namespace layout
}  // namespace kr
