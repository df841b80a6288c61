// The bytes of local order files: what a file gives, for every way it can fail to fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "LocalOrderFile.h"

namespace {

// Checks in memory, without touching the disk, how local order files are built and parsed. One
// test pins down the 116-byte head and gets the same rows back from the parser. The other builds a
// well-formed file for each case, patches its head or length, and checks the result code, the
// count and the row bytes. The parser is given kToday as its day, so no clock is involved.
const int kToday = 20261212;

// Row i starts with the digit '0' + i and is otherwise fill, so rows read at the wrong stride are
// noticed. Counts above 10 would run past the digits. With a size of 0 the vector is empty, and
// the size check in the loop prevents a write into it.
std::vector<char> FilledRows(int count, int size, char fill) {
  std::vector<char> r(static_cast<size_t>(count) * size, fill);
  for (int i = 0; i < count && size > 0; ++i) r[static_cast<size_t>(i) * size] = static_cast<char>('0' + i);
  return r;
}

TEST(LocalOrderFile, HeadBytesAndRoundTrip) {
  std::vector<char> rows = FilledRows(2, 216, 'x');
  std::vector<char> file = KR_BuildLocalOrderFile(kToday, 2, 216, rows.data());
  ASSERT_EQ(116u + 2 * 216, file.size());
  KR_struLocalTradeHead h;
  std::memcpy(&h, file.data(), sizeof h);
  EXPECT_EQ(kToday, h.nDate);
  EXPECT_EQ(116, h.nHeadSize);
  EXPECT_EQ(2, h.nCount);
  EXPECT_EQ(216, h.nRowSize);
  EXPECT_EQ(std::string("KRTRADELOCALDATA20150304"), std::string(h.szMark));
  EXPECT_EQ(std::string(84 - 24, '\0'), std::string(h.szMark + 24, 84 - 24));
  // Bytes 4 to 11 and 16 to 23 lie outside the fields checked above and have to be written as
  // zeros.
  EXPECT_EQ(std::string(8, '\0'), std::string(file.data() + 4, 8));
  EXPECT_EQ(std::string(8, '\0'), std::string(file.data() + 16, 8));
  std::vector<char> back;
  int count = -1;
  EXPECT_EQ(KR_LOCALFILE_ROWS, KR_ParseLocalOrderFile(file.data(), file.size(), kToday, 216, back, count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(rows, back);
}

TEST(LocalOrderFile, WhatEachFileGives) {
  struct {
    const char* name;
    int date, count, storedSize, headSize;
    int cutBytes;  // taken off the end (negative: added)
    int result, expectCount;
  } cases[] = {
      {"today's rows", kToday, 3, 216, 116, 0, KR_LOCALFILE_ROWS, 3},
      {"shorter stored rows are padded", kToday, 2, 200, 116, 0, KR_LOCALFILE_ROWS, 2},
      {"longer stored rows are cut", kToday, 2, 300, 116, 0, KR_LOCALFILE_ROWS, 2},
      {"bytes after the rows are left alone", kToday, 1, 216, 116, -500, KR_LOCALFILE_ROWS, 1},
      {"no rows", kToday, 0, 216, 116, 0, KR_LOCALFILE_ROWS, 0},
      {"a negative count", kToday, -4, 216, 116, 0, KR_LOCALFILE_ROWS, 0},
      {"another day", kToday - 1, 2, 216, 116, 0, KR_LOCALFILE_OTHERDAY, 0},
      {"another head size", kToday, 2, 216, 120, 0, KR_LOCALFILE_OTHERHEAD, 0},
      {"one byte missing", kToday, 2, 216, 116, 1, KR_LOCALFILE_NOFIT, 0},
      {"a row size of 0", kToday, 2, 0, 116, 0, KR_LOCALFILE_NOFIT, 0},
      {"a row size beyond 4096", kToday, 1, 4097, 116, 0, KR_LOCALFILE_NOFIT, 0},
      {"a count of 2^31-1", kToday, 0x7FFFFFFF, 216, 116, 0, KR_LOCALFILE_NOFIT, 0},
      {"shorter than a head", kToday, 0, 216, 116, 116 - 20, KR_LOCALFILE_SHORT, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is built with a count it can really hold, and the table's count is patched into the
    // head afterwards. For -4 and 0x7FFFFFFF no rows are stored, so nothing is allocated for the
    // claimed number.
    const int stored = c.count > 0 && c.count < 1000 ? c.count : 0;
    std::vector<char> rows = FilledRows(stored, c.storedSize, 'f');
    std::vector<char> file = KR_BuildLocalOrderFile(c.date, stored, c.storedSize, rows.data());
    KR_struLocalTradeHead h;
    std::memcpy(&h, file.data(), sizeof h);
    h.nCount = c.count;
    h.nHeadSize = c.headSize;
    std::memcpy(file.data(), &h, sizeof h);
    // In the "shorter than a head" case, 96 bytes come off a bare 116-byte head and leave 20.
    if (c.cutBytes > 0) file.resize(file.size() - c.cutBytes);
    // Subtracting a negative number makes the file grow: -500 takes the one-row file from 332 to
    // 832 bytes.
    if (c.cutBytes < 0) file.resize(file.size() - c.cutBytes, 'z');
    std::vector<char> out;
    int count = -1;
    EXPECT_EQ(c.result, KR_ParseLocalOrderFile(file.data(), file.size(), kToday, 216, out, count));
    EXPECT_EQ(c.expectCount, count);
    if (c.expectCount > 0) {
      ASSERT_EQ(static_cast<size_t>(c.expectCount) * 216, out.size());
      // Stored rows of 200 bytes keep them all and gain 16 zeros; rows of 300 keep their first
      // 216, and the next row is still found 300 bytes further on.
      const int kept = std::min(c.storedSize, 216);
      for (int i = 0; i < c.expectCount; ++i) {
        EXPECT_EQ(static_cast<char>('0' + i), out[static_cast<size_t>(i) * 216]);
        EXPECT_EQ(std::string(kept - 1, 'f'), std::string(&out[static_cast<size_t>(i) * 216 + 1], kept - 1));
        EXPECT_EQ(std::string(216 - kept, '\0'), std::string(&out[static_cast<size_t>(i) * 216 + kept], 216 - kept));
      }
    }
  }
  std::vector<char> out;
  int count = -1;
  EXPECT_EQ(KR_LOCALFILE_SHORT, KR_ParseLocalOrderFile(nullptr, 0, kToday, 216, out, count));
  EXPECT_EQ(0, count);
}

}  // namespace
