// The contract-list edition of the query list: its cell texts and its menu.
#include <cstdio>
#include <cstring>

#include "KrQueryContractEdition.h"
#include "KrQueryKitCore.h"

namespace krquery {

namespace {

// The field's first bytes (up to 4) as a little-endian 32-bit value; what lies outside the record is zero.
int32_t EditionInt(const char* record, int recordSize, int offset, int length) {
  unsigned char b[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < length; ++i)
    if (record && offset >= 0 && offset + i < recordSize) b[i] = (unsigned char)record[offset + i];
  // Each byte is widened to unsigned 32 bits before its shift, so a top byte of 0x80 or more never
  // shifts into a sign bit. Bytes 1F 00 00 00 give 31.
  return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

char EditionChar(const char* record, int recordSize, int offset, int length) {
  return record && length > 0 && offset >= 0 && offset < recordSize ? record[offset] : 0;
}

struct Text {
  int value;
  const char* text;
};
template <size_t N>
const char* TextOf(const Text (&table)[N], int value) {
  for (const Text& t : table)
    if (t.value == value) return t.text;
  // The empty text doubles as "not in the table"; case 31201 relies on it to fall back to the
  // kit's texts.
  return "";
}

// The business kinds this edition names its own way; the others read as in the kit's coded texts.
const Text kEditionBusinessKinds[] = {{1, "普通买入"}, {2, "普通卖出"}, {31, "认购行权"},
                                      {32, "认沽行权"}, {33, "证券锁定"}, {34, "证券解锁"}};
const Text kSides[] = {{1, "买"}, {2, "卖"}};
const Text kSideWords[] = {{1, "买入"}, {2, "卖出"}};
const Text kCovered[] = {{'0', "风险仓"}, {'1', "备兑仓"}};
const Text kPositionSides[] = {{'0', "买"}, {'1', "卖"}, {'2', "卖"}};
const Text kCallPut[] = {{'0', "认购"}, {'1', "认沽"}};

}  // namespace

bool FormatContractEditionCell(int code, const char* record, int recordSize, int offset, int length, Cell& out) {
  // A code outside the edition's range leaves out untouched.
  if (code < kFirstEditionCode || code > kLastEditionCode) return false;
  // Clears text and colour left from the cell's earlier use; cases that set nothing then show an
  // empty cell.
  out = Cell();
  const int value = EditionInt(record, recordSize, offset, length);
  const char ch = EditionChar(record, recordSize, offset, length);
  char buf[64];
  switch (code) {
    case 31201:
      out.text = TextOf(kEditionBusinessKinds, value);
      if (out.text.empty()) out.text = BusinessKindText(value);
      break;
    case 31202: out.text = FillKindText(ch); break;
    // The test is against the zero byte, so the character '0' reads as 是.
    case 31203: out.text = OrderStatusText(ch); break;
    case 31204: out.text = TextOf(kSides, value); break;
    case 31205: out.text = TextOf(kSideWords, value); break;
    case 31206:
    case 31207: out.text = ch != 0 ? "是" : "否"; break;
    case 31208: out.text = TextOf(kCovered, ch); break;
    case 31209: out.text = TextOf(kPositionSides, ch); break;
    // A known code with no text here: the cell stays empty and the result is still true.
    case 31210: break;
    case 31211:
    case 31213:
      // The date is one decimal number: 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100
      // = 3 and 20240315 % 100 = 15, without leading zeros. Zero or a negative value leaves the
      // cell empty.
      if (value > 0) {
        std::snprintf(buf, sizeof buf, "%d年%d月%d日", value / 10000, value / 100 % 100, value % 100);
        out.text = buf;
      }
      break;
    case 31212:
      // A negative day count shows as 0日.
      std::snprintf(buf, sizeof buf, "%d日", value >= 0 ? value : 0);
      out.text = buf;
      break;
    case 31214: out.text = TextOf(kCallPut, ch); break;
  }
  return true;
}

std::vector<MenuItem> ContractEditionMenu(int kind) {
  std::vector<MenuItem> items = {{kCmdCopy, "复制"}};
  if (kind == kEditionContractKind || kind == kEditionRiskKind) items.push_back({kCmdEditionRefresh, "刷新"});
  return items;
}

}  // namespace krquery
