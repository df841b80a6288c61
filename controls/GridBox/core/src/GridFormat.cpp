// The cell texts of the record grids by value type code.
#include "GridFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kr {
namespace grid {

namespace {

int32_t Int32Of(const char* field) {
  int32_t v;
  std::memcpy(&v, field, sizeof(v));
  return v;
}

int64_t Int64Of(const char* field) {
  int64_t v;
  std::memcpy(&v, field, sizeof(v));
  return v;
}

double DoubleOf(const char* field) {
  double v;
  std::memcpy(&v, field, sizeof(v));
  return v;
}

void Put(char* out, size_t cap, const char* text) {
  if (cap == 0) return;
  size_t n = std::strlen(text);
  if (n >= cap) n = cap - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

void PutInt(char* out, size_t cap, long long v) {
  char buf[32];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf) - 1, v);
  *r.ptr = 0;
  Put(out, cap, buf);
}

// Decimals kept in a sane range: a head from a file may hold anything.
int Decimals(const KRGRIDCTRL_HEAD& head) { return head.nDecimals < 0 ? 0 : head.nDecimals > 10 ? 10 : head.nDecimals; }

void PutFixed(char* out, size_t cap, double v, int decimals) {
  char buf[64];
  // Values beyond what fits in the buffer are shown in exponent form rather than cut.
  if (!(std::fabs(v) < 1e40)) {
    std::snprintf(buf, sizeof(buf), "%g", v);  // raw-number: beyond 1e40 no column's fixed form fits
  } else {
    std::snprintf(buf, sizeof(buf), "%.*f", decimals, v);
    // A small loss that rounds to zero at the column's decimals is a zero, not "-0.00".
    if (buf[0] == '-' && std::strspn(buf + 1, "0.") == std::strlen(buf + 1)) std::memmove(buf, buf + 1, std::strlen(buf));
  }
  Put(out, cap, buf);
}

}  // namespace

bool CopyField(const KRGRIDCTRL_HEAD& head, const void* row, int rowSize, char (&field)[KR_GRID_FIELD_MAX + 1]) {
  std::memset(field, 0, sizeof(field));
  if (!row || rowSize <= 0 || head.nSize <= 0 || head.nSize > KR_GRID_FIELD_MAX || head.nOffset < 0) return false;
  if ((int64_t)head.nOffset + head.nSize > rowSize) return false;
  std::memcpy(field, static_cast<const char*>(row) + head.nOffset, (size_t)head.nSize);
  return true;
}

CellKind FormatField(const KRGRIDCTRL_HEAD& head, const char (&field)[KR_GRID_FIELD_MAX + 1], int gridRow, char* out,
                     size_t cap) {
  if (cap == 0) return kCellEmpty;
  out[0] = 0;
  char buf[96];
  switch (head.nType) {
    case KR_GRIDTYPE_ROWNO:
      PutInt(out, cap, gridRow);
      return kCellText;
    case KR_GRIDTYPE_TIME:
    case KR_GRIDTYPE_TIME2: {
      int32_t v = Int32Of(field);
      std::snprintf(buf, sizeof(buf), "%.2d:%.2d:%.2d", (int)(v / 10000), (int)(v / 100 % 100), (int)(v % 100));
      Put(out, cap, buf);
      return kCellText;
    }
    case KR_GRIDTYPE_DATE: {
      int32_t v = Int32Of(field);
      std::snprintf(buf, sizeof(buf), "%d-%.2d-%.2d", (int)(v / 10000), (int)(v / 100 % 100), (int)(v % 100));
      Put(out, cap, buf);
      return kCellText;
    }
    case KR_GRIDTYPE_DOUBLE: {
      double v = DoubleOf(field);
      // Not a number: a figure its window could not work out (a price it needs has not come).
      if (std::isnan(v)) {
        Put(out, cap, "-");
        return kCellText;
      }
      // A zero (or a value within rounding of it) is an unsigned zero at the column's decimals.
      PutFixed(out, cap, std::fabs(v) <= 0.00005 ? 0.0 : v, Decimals(head));
      return kCellText;
    }
    case KR_GRIDTYPE_INT:
      PutInt(out, cap, Int32Of(field));
      return kCellText;
    case KR_GRIDTYPE_TEXT:
      Put(out, cap, field);
      return kCellText;
    case KR_GRIDTYPE_INT64:
      PutInt(out, cap, Int64Of(field));
      return kCellText;
    case KR_GRIDTYPE_KBYTES: {
      int32_t v = Int32Of(field);
      if (v < 1024)
        std::snprintf(buf, sizeof(buf), "%d KB", (int)v);
      else if (v < 1048576)
        std::snprintf(buf, sizeof(buf), "%.2f M", v / 1024.0);
      else if (v < 1073741824)
        std::snprintf(buf, sizeof(buf), "%.2f G", v / 1048576.0);
      else
        std::snprintf(buf, sizeof(buf), "%.2f T", v / 1073741824.0);
      Put(out, cap, buf);
      return kCellText;
    }
    case KR_GRIDTYPE_PRICE: {
      int64_t v = head.nSize == 4 ? (int64_t)Int32Of(field) : Int64Of(field);
      PutFixed(out, cap, (double)v / 10000.0, Decimals(head));
      return kCellText;
    }
    case KR_GRIDTYPE_NOTEXT:
      return kCellEmpty;
    default:
      Put(out, cap, field);
      return head.nType > KR_GRIDTYPE_NOTEXT ? kCellOwner : kCellText;
  }
}

CellKind FormatCell(const KRGRIDCTRL_HEAD& head, const void* row, int rowSize, int gridRow, char* out, size_t cap) {
  if (cap == 0) return kCellEmpty;
  out[0] = 0;
  char field[KR_GRID_FIELD_MAX + 1];
  bool inside = CopyField(head, row, rowSize, field);
  // The row number needs no field; every other code needs its field inside the row.
  if (head.nType == KR_GRIDTYPE_ROWNO) return FormatField(head, field, gridRow, out, cap);
  if (!inside) return kCellEmpty;
  return FormatField(head, field, gridRow, out, cap);
}

}  // namespace grid
}  // namespace kr
