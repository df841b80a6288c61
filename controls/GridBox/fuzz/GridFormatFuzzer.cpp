// A column head and a row record from arbitrary bytes: the formatter reads nothing outside the row and
// always leaves a terminated text within its output.
#include <cstdint>
#include <cstring>
#include <vector>

#include "GridFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(KRGRIDCTRL_HEAD) + 4) return 0;
  KRGRIDCTRL_HEAD head;
  std::memcpy(&head, data, sizeof(head));
  int32_t gridRow;
  std::memcpy(&gridRow, data + sizeof(head), 4);
  // The row in a buffer of its own size, so a read past it is caught.
  std::vector<uint8_t> row(data + sizeof(head) + 4, data + size);
  const size_t caps[] = {kr::grid::KR_GRID_TEXT_CAP, 5, 1};
  for (size_t cap : caps) {
    std::vector<char> out(cap, 'x');
    kr::grid::CellKind kind =
        kr::grid::FormatCell(head, row.empty() ? nullptr : row.data(), (int)row.size(), gridRow, out.data(), cap);
    if (std::memchr(out.data(), 0, cap) == nullptr) __builtin_trap();
    if (kind == kr::grid::kCellEmpty && out[0] != 0) __builtin_trap();
  }
  return 0;
}
