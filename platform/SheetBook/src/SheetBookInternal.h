// Internal pieces shared by the reader and the writer.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SheetBook.h"

namespace sheetbook {

// Assembles the value from single bytes, so neither the machine's byte order nor alignment
// matters: 34 12 gives 0x1234. The caller must have checked that the bytes exist.
inline uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uint8_t* p) {
  // Widened before shifting, because a top byte of 0x80 or more shifted as an int would reach the
  // sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline double LeDouble(const uint8_t* p) {
  uint64_t bits = static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
  double d;
  // Copying the bits is the defined way to view an integer as a double.
  memcpy(&d, &bits, sizeof d);
  return d;
}
// Keeps the low 16 bits and drops the rest silently, so callers must pass values that fit.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void PutDouble(std::vector<uint8_t>& out, double d) {
  uint64_t bits;
  memcpy(&bits, &d, sizeof bits);
  Put32(out, static_cast<uint32_t>(bits));
  Put32(out, static_cast<uint32_t>(bits >> 32));
}
// Overwrites four existing bytes, for fields whose value is known only after later data has been
// written.
inline void Set32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Compound file: finds the "Workbook" stream and copies it out.
int ReadWorkbookStream(const uint8_t* data, size_t size, std::vector<uint8_t>& stream);

// Displayed text of a number: decimals < 0 is the General format, else a fixed-decimal format.
std::u16string NumberText(double value, int decimals);

// Record identifiers of the workbook stream.
enum : uint16_t {
  REC_FORMULA = 0x0006,
  REC_EOF = 0x000A,
  REC_FILEPASS = 0x002F,
  REC_CONTINUE = 0x003C,
  REC_CODEPAGE = 0x0042,
  REC_BOUNDSHEET = 0x0085,
  REC_MULRK = 0x00BD,
  REC_MULBLANK = 0x00BE,
  REC_RSTRING = 0x00D6,
  REC_XF = 0x00E0,
  REC_SST = 0x00FC,
  REC_LABELSST = 0x00FD,
  REC_DIMENSIONS = 0x0200,
  REC_BLANK = 0x0201,
  REC_NUMBER = 0x0203,
  REC_LABEL = 0x0204,
  REC_BOOLERR = 0x0205,
  REC_STRING = 0x0207,
  REC_RK = 0x027E,
  REC_FORMAT = 0x041E,
  REC_BOF = 0x0809,
  REC_BOF_BIFF2 = 0x0009,
  REC_BOF_BIFF3 = 0x0209,
  REC_BOF_BIFF4 = 0x0409,
};

// Values above SECT_MAX are markers in a compound file's sector tables, not sector numbers.
const uint32_t SECT_FREE = 0xFFFFFFFFu;
const uint32_t SECT_END = 0xFFFFFFFEu;
const uint32_t SECT_FAT = 0xFFFFFFFDu;
const uint32_t SECT_DIFAT = 0xFFFFFFFCu;
const uint32_t SECT_MAX = 0xFFFFFFFAu;

}  // namespace sheetbook

// The map is sorted by key, so iteration runs row by row. The range is not updated with the cells;
// Open computes it once a sheet is read.
struct CKR_Sheet::Impl {
  std::u16string name;
  std::map<uint32_t, KR_SheetCell> cells;  // key: row * 256 + column
  KR_SheetRange range;
};
