// The two heads of the trade protocol as rows.
//
// Request head (KR_struTradeFrameHead, 72 bytes), 11 fields, 2 bitmap bytes:
//   0 head size      int32 at 0   against 196        4 station address 12 bytes at 20 (always sent against the defaults)
//   1 request id     int64 at 4   against 0          5 MAC address text 16 at 32
//   2 date           int32 at 12  against 20130101   6 route text 8 at 48
//   3 time of day    int32 at 16  against 93000000   7 request class int32 at 56
//   8 function number int32 at 60 against 100000     9 record count int32 at 64 against 1
//  10 record size    int32 at 68
// Against the defaults a field is sent when it differs from its default, as its
// difference from the default. Against a previous head (the journal) a field is
// sent when it differs from the previous head's, the numbers of fields 0 to 3
// and 8 as differences from it, the others as they are.
//
// Answer head (KR_struTradeAnsFrameHead, 156 bytes), 15 fields, 3 bitmap bytes,
// always against the defaults: head size (196), request id, date (20130101),
// time (93000000), the int at 20, function number (100000), result code,
// result text 96, record-set count (1), three row counts, three row sizes.
#pragma once

#include "RowCore.h"

namespace kr {
namespace row {

constexpr int kTradeReqHeadFields = 11;
constexpr int kTradeAnsHeadFields = 15;
constexpr int kTradeReqHeadSize = 72;
constexpr int kTradeAnsHeadSize = 156;

// Worst-case widths of the head rows (bitmap included).
extern const int kTradeReqHeadMaxRow;
extern const int kTradeAnsHeadMaxRow;

// Writes the head row at *cursor, stores 11 (15) in the field-count word (a raw
// int32 at that address; null: not stored), adds the row's bytes to *rowLen and
// advances *cursor. prevHead: null codes against the defaults. Returns 0.
int EncodeTradeReqHead(void* fieldCountWord, int* rowLen, unsigned char** cursor, const void* head,
                       const void* prevHead);
int EncodeTradeAnsHead(void* fieldCountWord, int* rowLen, unsigned char** cursor, const void* head);

// Fills the head from the row [row, row + rowLen), reading fields only below
// the sender's field count; absent fields take the defaults or, with a previous
// head, its values; fields at or past the count are left as they are. Returns
// 0, or kRowMalformed when a value ran past the row.
int DecodeTradeReqHead(const unsigned char* row, int rowLen, int fieldCount, void* head, const void* prevHead);
int DecodeTradeAnsHead(const unsigned char* row, int rowLen, void* head, int fieldCount);

}  // namespace row
}  // namespace kr
