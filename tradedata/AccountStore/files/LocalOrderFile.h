// The local order file's bytes: a 116-byte head and count rows. Portable (no Windows header): the
// layer reads and writes the file, this part decodes and encodes what is in it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#pragma pack(push, 1)
// Head of a local order file.
struct KR_struLocalTradeHead {
  int32_t nDate;       // yyyymmdd, the local date when written
  char zero4[8];
  int32_t nHeadSize;   // 116
  char zero16[8];
  int32_t nCount;      // rows that follow
  int32_t nRowSize;    // 216 stock, 218 future, 210 option
  char szMark[84];     // "KRTRADELOCALDATA20150304", zero-filled
};
#pragma pack(pop)
static_assert(sizeof(KR_struLocalTradeHead) == 116, "local order file head is 116 bytes");
static_assert(offsetof(KR_struLocalTradeHead, nHeadSize) == 12, "");
static_assert(offsetof(KR_struLocalTradeHead, nCount) == 24, "");
static_assert(offsetof(KR_struLocalTradeHead, nRowSize) == 28, "");
static_assert(offsetof(KR_struLocalTradeHead, szMark) == 32, "");

// What a file's bytes gave.
enum KR_LocalFileResult {
  KR_LOCALFILE_ROWS = 0,        // today's rows (count may be 0)
  KR_LOCALFILE_OTHERHEAD = 1,   // a head of another size: no rows
  KR_LOCALFILE_OTHERDAY = 2,    // another day's file: no rows
  KR_LOCALFILE_SHORT = 3,       // shorter than a head: no rows
  KR_LOCALFILE_NOFIT = 4,       // row size (1..4096) or count do not fit the length: no rows
};

// Decodes the bytes of a file. rows := count rows of rowSize bytes, each the first min(stored size,
// rowSize) bytes of a stored row, padded with zeros; count := their number (0 unless ROWS).
int KR_ParseLocalOrderFile(const char* data, size_t len, int today, int rowSize, std::vector<char>& rows, int& count);

// The bytes of a file of date with count rows of rowSize bytes.
std::vector<char> KR_BuildLocalOrderFile(int date, int count, int rowSize, const char* rows);
