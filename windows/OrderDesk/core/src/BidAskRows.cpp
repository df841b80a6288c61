// The option bid/ask window's rows and geometry.
#include "KrBidAskRows.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace krbook {

namespace {
// The order must follow the rows, because RowLabel indexes with row - kFirstRow: row 10 reads
// entry 5, "最 新".
const char* const kLabels[] = {"卖 ⑤", "卖 ④", "卖 ③", "卖 ②", "卖 ①", "最 新",
                               "买 ①", "买 ②", "买 ③", "买 ④", "买 ⑤"};
}  // namespace

const char* RowLabel(int row) { return row >= kFirstRow && row <= kLastRow ? kLabels[row - kFirstRow] : ""; }

int PriceCodeOfRow(int row) {
  if (row >= kFirstRow && row < kLastPriceRow) return kLastPriceRow - 1 - row;  // 5 -> 4 .. 9 -> 0
  if (row == kLastPriceRow) return kCodeLast;
  if (row > kLastPriceRow && row <= kLastRow) return 10 + row - kLastPriceRow - 1;  // 11 -> 10 .. 15 -> 14
  return kCodeNone;
}

bool RowFigures(const KRMD_struOptionSnapshot& s, int row, uint32_t& price, int64_t& volume) {
  if (row >= kFirstRow && row < kLastPriceRow) {
    // The ask arrays start at the level next to the last price, so the index falls as the row goes
    // down: row 5 reads index 4, row 9 index 0.
    const int level = kLastPriceRow - 1 - row;  // ask level - 1
    price = s.arrnSide2Price[level];
    volume = s.arriSide2Volume[level];
    return true;
  }
  if (row == kLastPriceRow) {
    price = s.nLastPrice;
    volume = s.iTotalVolume;
    return true;
  }
  if (row > kLastPriceRow && row <= kLastRow) {
    const int level = row - kLastPriceRow - 1;
    price = s.arrnSide1Price[level];
    volume = s.arriSide1Volume[level];
    return true;
  }
  // price and volume keep the caller's values here.
  return false;
}

// Rows are cy + 9 pixels apart: with top 0 and cy 12, row 5 has its text at 12 and row 6 at 33.
int RowTextTop(int top, int cy, int row) { return top + 12 + (row - kFirstRow) * (cy + 9); }

std::vector<Box> RowBoxes(int left, int top, int right, int bottom, int cy) {
  // Sized so that the row number is the index; the slots outside rows 5 to 15 stay empty boxes.
  std::vector<Box> rows(kRowSlots);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const int y = RowTextTop(top, cy, row);
    const int rowBottom = y + cy + 8;
    // Each row lies lower than the one before, so the first that does not fit ends the loop.
    if (rowBottom >= bottom - 8) break;
    // A box ends one pixel above the next row's box, and a point on that line belongs to no row.
    rows[row] = {left, y - 1, right, rowBottom - 1};
  }
  return rows;
}

void FooterBoxes(int right, int bottom, Box& up, Box& down) {
  up = {0, bottom - 28, right / 2, bottom};
  // Starts 10 pixels left of the middle: with right 200 the halves are 0-100 and 90-200, and
  // CodeAt settles x 95 by testing up first.
  down = {right / 2 - 10, bottom - 28, right, bottom};
}

int RowAt(const std::vector<Box>& rows, int x, int y) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].Empty() && rows[i].Contains(x, y)) return int(i);
  return -1;
}

int CodeAt(const std::vector<Box>& rows, const Box& up, const Box& down, int x, int y) {
  const int row = RowAt(rows, x, y);
  if (row >= 0) return PriceCodeOfRow(row);
  if (!up.Empty() && up.Contains(x, y)) return kCodeLimitUp;
  if (!down.Empty() && down.Contains(x, y)) return kCodeLimitDown;
  return kCodeNone;
}

std::string PriceText(uint32_t price, int decimals) {
  if (price == 0) return std::string();
  // Decimals above 8 also fall back to 4, so a price of 12345 with 9 decimals reads "1.2345".
  const int d = decimals > 0 && decimals <= 8 ? decimals : 4;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", d, double(price) / 10000.0);
  return buf;
}

std::string VolumeText(int64_t volume) {
  // A low half with its top bit set turns negative and gives an empty text.
  const int32_t low = int32_t(uint32_t(uint64_t(volume) & 0xFFFFFFFFu));
  if (low <= 0) return std::string();
  return std::to_string(low);
}

int Compare(uint32_t price, uint32_t settlement) { return price > settlement ? 1 : price < settlement ? -1 : 0; }

bool LimitPrices(const KRMD_struOptionBasicInfo* rows, int count, const KRMD_struOptionSnapshot& s, uint32_t& up,
                 uint32_t& down) {
  up = down = 0;
  // strnlen stops at the array's size, so a field filled without a terminator is not read past its
  // end.
  const auto field = [](const char* p, size_t n) { return std::string(p, strnlen(p, n)); };
  const std::string code = field(s.szCode, sizeof s.szCode), name = field(s.szName, sizeof s.szName);
  // Null rows skip the loop and leave both limits 0.
  for (int i = 0; rows && i < count; ++i) {
    const KRMD_struOptionBasicInfo& b = rows[i];
    if (field(b.szOptionCode, sizeof b.szOptionCode) == code &&
        field(b.szContractName, sizeof b.szContractName) == name) {
      up = b.nHighLimitPrice;
      down = b.nLowLimitPrice;
      return true;
    }
  }
  return false;
}

}  // namespace krbook
