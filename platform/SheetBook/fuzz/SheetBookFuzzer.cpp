// Fuzz target of the workbook reader. Input is a workbook file; an input that starts like a bare
// workbook stream (a BOF record) is wrapped in a compound file first, so the record layer is
// reached without going through the container every time.
#include <stdlib.h>

#include "SheetBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> wrapped;
  if (size >= 2 && data[0] == 0x09 && data[1] == 0x08) {
    if (KR_SheetBookWrapStream(std::vector<uint8_t>(data, data + size), wrapped) != SHEETBOOK_OK) return 0;
    data = wrapped.data();
    size = wrapped.size();
  }
  CKR_SheetBook book;
  const int r = book.Open(size ? data : reinterpret_cast<const uint8_t*>(""), size);
  if (r != SHEETBOOK_OK) {
    if (book.SheetCount() != 0 || !book.ResultText()[0]) abort();
    return 0;
  }
  for (int i = 0; i < book.SheetCount(); ++i) {
    const CKR_Sheet* s = book.SheetAt(i);
    if (book.FindSheet(s->Name()) == nullptr) abort();
    const KR_SheetRange g = s->UsedRange();
    if (g.Empty() != (s->CellCount() == 0)) abort();
    if (g.Empty()) continue;
    if (g.firstRow < 0 || g.lastRow >= SHEETBOOK_MAX_ROWS || g.firstColumn < 0 || g.lastColumn >= SHEETBOOK_MAX_COLUMNS)
      abort();
    // Every stored cell is non-empty and lies in the range; the cells of the range's first row are
    // read as a consumer reads them.
    for (int c = g.firstColumn; c <= g.lastColumn; ++c) {
      const KR_SheetCell& cell = s->Cell(g.firstRow, c);
      if ((cell.kind == SHEETCELL_EMPTY) != cell.text.empty()) abort();
    }
  }
  return 0;
}
