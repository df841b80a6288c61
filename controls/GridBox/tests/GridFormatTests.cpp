// The record grids' cell texts by type code, over one field placed in a row record.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GridFormat.h"

namespace {

using namespace kr::grid;
using Bytes = std::vector<unsigned char>;

// The bytes are copied in the machine's own order, and T alone sets how many there are:
// Of<int32_t> gives 4, Of<int64_t> 8. The cases spell the type out because that count becomes the
// head's nSize.
template <class T>
Bytes Of(T v) {
  Bytes b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}
// strlen stops at the first zero, so Text("AB\0\0") yields only two bytes; that case states size 4
// and lets the zeroed row supply the other two.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

struct Case {
  const char* name;
  int type;
  Bytes field;  // placed at offset 8 of a 64-byte row; the head's size is the field's unless given
  int decimals;
  const char* text;
  CellKind kind;
  // -1 takes the length of field. 0 is a real size, which the row number cases pass because they
  // have no field.
  int size = -1;
  int gridRow = 1;
};

TEST(GridFormat, TypeCodesTable) {
  // Times are read as hhmmss, so 93005 needs its leading zero back. Prices are in ten-thousandths
  // whatever the decimals: 25000 is 2.5, shown as 2.500 at 3 decimals, and -40 is -0.004, which
  // rounds to 0.00 and must lose its sign. Sizes step by 1024, so 1536 KB is 1.50 M. The int64
  // value 9007199254740993 is 2^53 + 1, which a double cannot hold, so formatting it through a
  // double would fail. Decimals are held to 0 through 10: 99 gives ten digits, -3 gives none.
  const Case cases[] = {
      {"row number", 31000, {}, 0, "1", kCellText, 0, 1},
      {"row number 57", 31000, {}, 0, "57", kCellText, 0, 57},
      {"time", 31001, Of<int32_t>(93005), 0, "09:30:05", kCellText},
      {"time midnight", 31001, Of<int32_t>(0), 0, "00:00:00", kCellText},
      {"time other code", 31003, Of<int32_t>(235959), 0, "23:59:59", kCellText},
      {"date", 31002, Of<int32_t>(20150612), 0, "2015-06-12", kCellText},
      {"double", 31004, Of<double>(3.14159), 3, "3.142", kCellText},
      {"double no decimals", 31004, Of<double>(2.6), 0, "3", kCellText},
      {"double zero", 31004, Of<double>(0.0), 4, "0.0000", kCellText},
      {"double zero of 2 decimals", 31004, Of<double>(0.0), 2, "0.00", kCellText},
      {"double zero of no decimals", 31004, Of<double>(0.0), 0, "0", kCellText},
      {"double negative zero", 31004, Of<double>(-0.0), 3, "0.000", kCellText},
      {"double at the edge", 31004, Of<double>(0.00005), 4, "0.0000", kCellText},
      {"double just negative", 31004, Of<double>(-0.00005), 4, "0.0000", kCellText},
      {"double small", 31004, Of<double>(0.0001), 4, "0.0001", kCellText},
      {"double loss rounding to zero", 31004, Of<double>(-0.004), 2, "0.00", kCellText},
      {"double loss rounding to zero, no decimals", 31004, Of<double>(-0.3), 0, "0", kCellText},
      {"double smallest loss shown", 31004, Of<double>(-0.005001), 2, "-0.01", kCellText},
      {"price loss rounding to zero", 31009, Of<int64_t>(-40), 2, "0.00", kCellText},
      {"double loss keeps its sign", 31004, Of<double>(-1.5), 2, "-1.50", kCellText},
      {"double without its price (NaN)", 31004, Of<double>(std::numeric_limits<double>::quiet_NaN()), 2, "-", kCellText},
      {"double decimals bounded", 31004, Of<double>(1.25), 99, "1.2500000000", kCellText},
      {"double negative decimals", 31004, Of<double>(1.75), -3, "2", kCellText},
      {"int", 31005, Of<int32_t>(-42), 0, "-42", kCellText},
      {"text", 31006, Text("600000"), 0, "600000", kCellText},
      {"text filling its size", 31006, Text("ABCDEFGH"), 0, "ABCDEFGH", kCellText},
      {"text shorter than its size", 31006, Text("AB\0\0"), 0, "AB", kCellText, 4},
      {"int64", 31007, Of<int64_t>(9007199254740993LL), 0, "9007199254740993", kCellText},
      {"int64 negative", 31007, Of<int64_t>(-1), 0, "-1", kCellText},
      {"kilobytes", 31008, Of<int32_t>(500), 0, "500 KB", kCellText},
      {"kilobytes below a megabyte", 31008, Of<int32_t>(1023), 0, "1023 KB", kCellText},
      {"one megabyte", 31008, Of<int32_t>(1024), 0, "1.00 M", kCellText},
      {"megabytes", 31008, Of<int32_t>(1536), 0, "1.50 M", kCellText},
      {"two megabytes", 31008, Of<int32_t>(2048), 0, "2.00 M", kCellText},
      {"one gigabyte", 31008, Of<int32_t>(1048576), 0, "1.00 G", kCellText},
      {"one terabyte", 31008, Of<int32_t>(1073741824), 0, "1.00 T", kCellText},
      {"price of 8 bytes", 31009, Of<int64_t>(123456), 4, "12.3456", kCellText},
      {"price of 4 bytes", 31009, Of<int32_t>(25000), 3, "2.500", kCellText},
      {"price negative", 31009, Of<int64_t>(-5000), 2, "-0.50", kCellText},
      {"price of 4 bytes negative", 31009, Of<int32_t>(-25000), 1, "-2.5", kCellText},
      {"drawn by the cell", 31010, Of<int32_t>(7), 0, "", kCellEmpty},
      {"owner's code", 31013, Text("AB"), 0, "AB", kCellOwner},
      {"unknown code", 12345, Text("XYZ"), 0, "XYZ", kCellText},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    unsigned char row[64] = {};
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!k.field.empty()) std::memcpy(row + 8, k.field.data(), k.field.size());
    KRGRIDCTRL_HEAD head;
    head.nType = k.type;
    head.nOffset = 8;
    head.nSize = k.size >= 0 ? k.size : (int32_t)k.field.size();
    head.nDecimals = k.decimals;
    char out[KR_GRID_TEXT_CAP];
    // Filled with a visible character so that a text left unwritten or unterminated cannot pass as
    // the expected one, above all in the case that expects "".
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(k.kind, FormatCell(head, row, sizeof(row), k.gridRow, out, sizeof(out)));
    EXPECT_EQ(std::string(k.text), out);
  }
}

// Each bound is tried twice: as a text, where a field that does not fit must give an empty cell,
// and as a row number, which must ignore the same bad offset and size.
TEST(GridFormat, FieldsOutsideTheRowGiveEmptyCells) {
  unsigned char row[40];
  std::memset(row, 'A', sizeof(row));
  // 32 + 8 ends exactly at byte 40 and is accepted; 33 + 8 is one too many. 0x7FFFFFF0 + 0x20
  // exceeds the largest int, so a check that adds the two as ints could wrap negative and let the
  // field through.
  struct Bound {
    const char* name;
    int offset, size, rowSize;
    CellKind kind;
  } bounds[] = {
      {"inside, to the last byte", 32, 8, 40, kCellText},
      {"one byte past the row", 33, 8, 40, kCellEmpty},
      {"negative offset", -4, 8, 40, kCellEmpty},
      {"no size", 0, 0, 40, kCellEmpty},
      {"negative size", 0, -8, 40, kCellEmpty},
      {"size past the limit", 0, KR_GRID_FIELD_MAX + 1, 4096, kCellEmpty},
      {"offset and size overflowing", 0x7FFFFFF0, 0x20, 40, kCellEmpty},
      {"no row", 0, 8, 0, kCellEmpty},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.name);
    std::vector<unsigned char> big((size_t)std::max(b.rowSize, 1), 'B');
    // The 4096-byte case gets a buffer of that real size, so its size is refused for passing
    // KR_GRID_FIELD_MAX and not for passing the row.
    const unsigned char* data = b.rowSize <= (int)sizeof(row) ? row : big.data();
    KRGRIDCTRL_HEAD head;
    head.nType = 31006;
    head.nOffset = b.offset;
    head.nSize = b.size;
    char out[KR_GRID_TEXT_CAP];
    // A row size of 0 goes with a null pointer here, the way a missing row is passed.
    EXPECT_EQ(b.kind, FormatCell(head, b.rowSize ? data : nullptr, b.rowSize, 1, out, sizeof(out)));
    EXPECT_EQ(b.kind == kCellText ? std::string(8, 'A') : std::string(), out);
    // The row number stands without a field.
    head.nType = 31000;
    EXPECT_EQ(kCellText, FormatCell(head, data, b.rowSize, 9, out, sizeof(out)));
    EXPECT_STREQ("9", out);
  }
  // A field of the whole limit is still terminated.
  std::vector<unsigned char> full(KR_GRID_FIELD_MAX, 'C');
  // nOffset is not set: the row is exactly as long as the field, so the expected text depends on a
  // new head starting at offset 0.
  KRGRIDCTRL_HEAD head;
  head.nType = 31006;
  head.nSize = KR_GRID_FIELD_MAX;
  char out[KR_GRID_TEXT_CAP];
  EXPECT_EQ(kCellText, FormatCell(head, full.data(), (int)full.size(), 1, out, sizeof(out)));
  // Holds only while KR_GRID_TEXT_CAP is at least KR_GRID_FIELD_MAX + 1, leaving room for the
  // terminator.
  EXPECT_EQ(std::string(KR_GRID_FIELD_MAX, 'C'), out);
}

TEST(GridFormat, SmallOutputIsCutAndTerminated) {
  unsigned char row[16] = {'A', 'B', 'C', 'D', 'E', 'F'};
  KRGRIDCTRL_HEAD head;
  head.nType = 31006;
  head.nSize = 6;
  // Four bytes hold three characters and the terminator, so "ABCDEF" becomes "ABC" and "1.50 M"
  // becomes "1.5". A cut text still counts as kCellText.
  char out[4];
  EXPECT_EQ(kCellText, FormatCell(head, row, sizeof(row), 1, out, sizeof(out)));
  EXPECT_STREQ("ABC", out);
  head.nType = 31008;
  int32_t v = 1536;
  // Overwrites only the first four letters; nSize drops to 4 below so that the head covers just
  // the number.
  std::memcpy(row, &v, 4);
  head.nSize = 4;
  EXPECT_EQ(kCellText, FormatCell(head, row, sizeof(row), 1, out, sizeof(out)));
  EXPECT_STREQ("1.5", out);
}

// The field the owner's hook sees: the head's bytes in a zeroed buffer.
TEST(GridFormat, CopyFieldZeroesTheRest) {
  // Offset 4 and size 3 pick the values 5, 6 and 7, which differ from their neighbours, so a copy
  // shifted by one byte shows.
  unsigned char row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  KRGRIDCTRL_HEAD head;
  head.nOffset = 4;
  head.nSize = 3;
  char field[KR_GRID_FIELD_MAX + 1];
  // A nonzero fill makes each byte that CopyField fails to clear visible to the loop below.
  std::memset(field, 0x55, sizeof(field));
  ASSERT_TRUE(CopyField(head, row, sizeof(row), field));
  EXPECT_EQ(5, field[0]);
  EXPECT_EQ(7, field[2]);
  for (size_t i = 3; i < sizeof(field); ++i) ASSERT_EQ(0, field[i]) << i;
  // 10 + 3 ends at 13, past the 12-byte row. A refused copy must still zero the whole buffer, so
  // no bytes of an earlier field remain in it.
  head.nOffset = 10;
  std::memset(field, 0x55, sizeof(field));
  EXPECT_FALSE(CopyField(head, row, sizeof(row), field));
  for (char c : field) ASSERT_EQ(0, c);
}

}  // namespace
