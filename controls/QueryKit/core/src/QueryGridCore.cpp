// The query grid's portable rules.
#include "KrQueryGridCore.h"

#include <algorithm>
#include <cstring>

namespace krquery {

namespace {

struct GridCode {
  int value;
  const char* text;
  uint32_t colour;  // 0: the cell's own
};

// A coded text of the shared tables, in the colour given (0: the cell's own); false for an unknown code.
bool CodedCell(const char* text, uint32_t colour, Cell& out) {
  // The text lookups answer an unknown code with an empty string, not null, so testing the first
  // character is enough. On that path out is not written: GridCodedText hands back whatever the
  // caller had in it, while BuilderCodedText has cleared it beforehand.
  if (!*text) return false;
  out.text = text;
  out.coloured = colour != 0;
  out.colour = colour;
  return true;
}

// The business kinds that buy show red, those that sell green.
uint32_t BusinessColour(int kind) {
  if (kind == 1 || kind == 11 || kind == 13) return kGridRed;
  if (kind == 2 || kind == 12 || kind == 14) return kGridGreen;
  return 0;
}

// Takes the first row whose value matches and leaves out unwritten when none does. N comes from
// the array itself, so a longer table needs no change here.
template <size_t N>
bool Find(const GridCode (&table)[N], int value, Cell& out) {
  for (const GridCode& c : table)
    if (c.value == value) {
      out.text = c.text;
      out.coloured = c.colour != 0;
      out.colour = c.colour;
      return true;
    }
  return false;
}

}  // namespace

bool GridCodedText(int code, const char* field, size_t size, Cell& out) {
  int32_t number = 0;
  // Copies at most four bytes into a zeroed number, so a field shorter than an int is read without
  // running past its end, and memcpy puts no alignment demand on the field. A missing field counts
  // as 0.
  if (field) std::memcpy(&number, field, std::min(size, sizeof number));
  // The cast through unsigned char keeps bytes from 0x80 up positive, so they cannot turn into
  // negative codes in the lookups.
  const int character = field && size > 0 ? (unsigned char)field[0] : 0;
  switch (code) {
    case kGridBusinessKind: return CodedCell(BusinessKindText(number), BusinessColour(number), out);
    case kGridOrderStatus: return CodedCell(OrderStatusText(character), 0, out);
    case kGridMarket: return CodedCell(StockMarketText(number), 0, out);
    case kGridFillKind: return CodedCell(FillKindText(character), 0, out);
    default: return false;
  }
}

// The second value repeats the id of the kind's own "刷新" entry in the menu before it, so the two
// must change together. Kinds not listed get an empty menu and 0.
GridKind GridKindOf(int kind) {
  switch (kind) {
    case 1: return {{{kGridCmdCopy, "复制"}, {32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}}, 32501, true};
    case 2: return {{{32506, "刷新"}, {kGridCmdCopy, "复制"}}, 32506, false};
    case 3: return {{{32507, "刷新"}}, 32507, false};
    case 4: return {{{32508, "刷新"}, {kGridCmdCopy, "复制"}}, 32508, false};
    case 8: return {{{32518, "刷新"}, {kGridCmdCopy, "复制"}}, 32518, false};
    default: return {{}, 0, false};
  }
}

int GridKeyRow(int step, int highlight, int rows, int fixed) {
  if (rows <= fixed) return -1;
  const int first = fixed, last = rows - 1;
  // Stepping back wraps from the first data row, or from no highlight, to the last row. The min
  // pulls in a highlight left beyond the end: with 5 rows and 1 fixed, 1 gives 4, 3 gives 2, and a
  // stale 9 gives min(9, 5) - 1 = 4.
  if (step < 0) return highlight < first || highlight == first ? last : std::min(highlight, last + 1) - 1;
  if (highlight < first) return first;
  return highlight + 1 > rows - fixed ? first : highlight + 1;
}

GridSort GridHeadingClick(bool valid, int column, bool sortOnClick, int sortColumn, bool ascending) {
  if (!valid || column == 0 || !sortOnClick) return {false, sortColumn, ascending};
  // A click on the column already sorted flips the direction, and a click on another column keeps
  // the direction in force. Sorted ascending on 3, a click on 3 gives 3 descending, while a click
  // on 5 gives 5 ascending.
  return {true, column, column == sortColumn ? !ascending : ascending};
}

}  // namespace krquery

// ---- the strategy builder's form ----------------------------------------------------------------------------

namespace krquery {

namespace {

const GridCode kBuilderPositions[] = {{'0', "权利仓", 0}, {'1', "义务仓", 0}, {'2', "备兑仓", 0}};

char RowChar(const char* record, size_t recordSize, size_t at) {
  return record && at < recordSize ? record[at] : 0;
}

// Codes 31022-31024: the side's text from the row's open/close and covered characters.
bool SideText(int side, char openClose, char covered, const char* sellIndent, Cell& out) {
  out.coloured = false;
  const char* word = krquery::SideWord(side, openClose, covered, krquery::kShortWords);
  if (!*word) return false;
  // Only sells are indented. Sides 31 to 34 also have words, but they keep the cell's own colour
  // because the test below covers sides 1 and 2 alone.
  out.text = side == 2 ? std::string(sellIndent) + word : std::string(word);
  if (side == 1 || side == 2) {
    out.coloured = true;
    out.colour = side == 1 ? kGridRed : kBuilderGreen;
  }
  return true;
}

}  // namespace

bool BuilderCodedText(int code, const char* field, size_t size, const char* record, size_t recordSize, Cell& out) {
  int32_t number = 0;
  if (field) std::memcpy(&number, field, std::min(size, sizeof number));
  const int character = field && size > 0 ? (unsigned char)field[0] : 0;
  out = Cell();
  switch (code) {
    // The result of the lookup is dropped on purpose of the return value: a known column with an
    // unknown character is still handled, as a blank cell. The side columns below return false
    // instead when SideWord has no word.
    case kBuilderFillKind: CodedCell(FillKindText(character), 0, out); return true;
    case kBuilderOrderState: CodedCell(OrderStatusText(character), 0, out); return true;
    case kBuilderPositionKind: Find(kBuilderPositions, character, out); return true;
    case kBuilderSideChar:
      if (character == '0') out = Cell{"买", true, kGridRed};
      else if (character == '1' || character == '2') out = Cell{"      卖", true, kBuilderGreen};
      return true;
    case kBuilderFillSide:
      // The side number is in the field itself, but its wording also needs two neighbouring bytes
      // of the same row: open/close at 362 and covered at 363 here, 338 and 339 in the order rows.
      // RowChar gives 0 where the record is too short.
      return SideText(number, RowChar(record, recordSize, 362), RowChar(record, recordSize, 363), "    ", out);
    case kBuilderOrderSide:
      return SideText(number, RowChar(record, recordSize, 338), RowChar(record, recordSize, 339), "    ", out);
    case kBuilderOrderSideWide:
      return SideText(number, RowChar(record, recordSize, 338), RowChar(record, recordSize, 339), "      ", out);
    default: return false;
  }
}

// Returns null for types without a name, limit type 1 among them, so the result must be tested
// before it is used as text.
const char* BuilderPriceTypeName(int priceType) {
  switch (priceType) {
    case 2: return "对方最优";
    case 3: return "本方最优";
    case 4: return "市价FAK";
    case 5: return "五档FAK";
    case 6: return "市价FOK";
    case 8: return "市价GFD";
    default: return nullptr;
  }
}

std::vector<MenuItem> BuilderGridMenu(int kind) {
  std::vector<MenuItem> menu = {{kGridCmdCopy, "复制"}};
  switch (kind) {
    case 1:
      menu.insert(menu.end(), {{32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}, {32504, "追单"}, {32505, "全追"}});
      break;
    case 2: menu.push_back({32506, "刷新"}); break;
    case 3: menu.push_back({32507, "刷新"}); break;
    case 4: menu.insert(menu.end(), {{32508, "刷新"}, {32509, "平仓"}, {32510, "全平"}}); break;
    case 5: menu.insert(menu.end(), {{32511, "刷新"}, {32512, "撤单"}, {32513, "全撤"}}); break;
    case 6: menu.push_back({32514, "刷新"}); break;
    case 7: menu.push_back({32515, "刷新"}); break;
    default: break;
  }
  return menu;
}

// Kind 1 excludes both its first and last column, kinds 2 and 3 the last, kind 4 the first. With
// 10 columns, kind 1 therefore sorts on 1 to 8 and kind 2 on 0 to 8.
bool BuilderColumnSorts(int kind, int column, int columnCount) {
  const bool last = column == columnCount - 1;
  switch (kind) {
    case 1: return column != 0 && !last;
    case 2:
    case 3: return !last;
    case 4: return column != 0;
    default: return true;
  }
}

}  // namespace krquery
