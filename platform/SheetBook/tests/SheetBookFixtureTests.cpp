// Workbooks made by other writers (fixtures/make_fixtures.sh) read into the texts of their CSV
// sources, cell for cell.
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetBook.h"
#include "SheetBookFixtures.h"
#include "SheetBookTestKit.h"

using namespace sheetbook_test;

namespace {

// The table ends with an entry whose name is null.
const SheetBookFixture* FindFixture(const std::string& name) {
  for (const SheetBookFixture* f = kSheetBookFixtures; f->name; ++f)
    if (name == f->name) return f;
  return nullptr;
}

// One expected cell. A negative kind means a formula, for which the test checks the formula flag
// instead of the kind.
struct Expected {
  int row, col;
  int kind;
  std::u16string shown;
};

// The cells of a CSV source in the notation of make_fixtures.py.
std::vector<Expected> ReadSource(const SheetBookFixture& csv) {
  std::vector<Expected> cells;
  // Built with an explicit size, as fixture data is bytes and not a terminated string.
  std::istringstream in(std::string(reinterpret_cast<const char*>(csv.data), csv.size));
  std::string line;
  for (int row = 0; std::getline(in, line); ++row) {
    // getline removes the line feed only, so a CRLF source would keep its carriage return in the
    // last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string f;
    for (int col = 0; std::getline(fields, f, ','); ++col) {
      // An empty field expects no cell but still counts as a column.
      if (f.empty()) continue;
      Expected e{row, col, SHEETCELL_TEXT, Utf16(f)};
      // Text after the bar is what the cell shows: "#1.5|1.50" expects the number to appear as
      // 1.50, while "#42" expects 42. Fields are split at each comma without quoting, so a text
      // cannot contain one.
      const size_t bar = f.find('|');
      if (f[0] == '#') {
        e.kind = SHEETCELL_NUMBER;
        e.shown = Utf16(bar == std::string::npos ? f.substr(1) : f.substr(bar + 1));
      } else if (f[0] == '=') {
        e.kind = -1;  // a formula: its result's kind follows from the shown text
        e.shown = Utf16(f.substr(bar + 1));
      } else if (f[0] == '?') {
        e.kind = SHEETCELL_BOOLEAN;
        e.shown = Utf16(f.substr(1));
      }
      cells.push_back(e);
    }
  }
  return cells;
}

// The sheet names are in workbook order, which also numbers the sources: the second sheet of
// "plate" is compared with plate-2.csv.
struct Book {
  const char* name;
  std::vector<std::u16string> sheets;
};

const Book kBooks[] = {
    {"plate", {u"sheet1", u"sheet2", u"说明"}},
    {"layout", {u"Sheet1", u"Sheet2"}},
};
struct Writer {
  const char* name;
  bool storesFormulaResults;  // xlwt stores none: its formula cells read as empty
};
const Writer kWriters[] = {{"xlwt", false}, {"gnumeric", true}};

// Runs each book from each writer through Open, then checks names, cells, cell count and used
// range. A failed ASSERT ends the whole test, a failed EXPECT lets it go on to the next cell.
TEST(SheetBookFixtures, OtherWritersReadIntoTheirSources) {
  for (const Book& b : kBooks) {
    for (const Writer& writer : kWriters) {
      const std::string file = std::string(b.name) + "-" + writer.name + ".xls";
      SCOPED_TRACE(file);
      const SheetBookFixture* xls = FindFixture(file);
      ASSERT_NE(nullptr, xls);
      CKR_SheetBook book;
      ASSERT_EQ(SHEETBOOK_OK, book.Open(xls->data, xls->size)) << Utf8(book.ResultText());
      ASSERT_EQ(int(b.sheets.size()), book.SheetCount());
      for (size_t n = 0; n < b.sheets.size(); ++n) {
        SCOPED_TRACE(Utf8(b.sheets[n]));
        EXPECT_EQ(b.sheets[n], book.SheetAt(int(n))->Name());
        const CKR_Sheet* sheet = book.FindSheet(b.sheets[n]);
        // Lookup by name and by index must give the very same object, not just equal contents.
        ASSERT_EQ(book.SheetAt(int(n)), sheet);
        const SheetBookFixture* csv = FindFixture(std::string(b.name) + "-" + std::to_string(n + 1) + ".csv");
        ASSERT_NE(nullptr, csv);
        std::vector<Expected> cells = ReadSource(*csv);
        if (!writer.storesFormulaResults) {
          // The formula cells stay in the list as expected empties, so the test also proves that
          // the reader shows nothing for them.
          for (Expected& e : cells)
            if (e.kind < 0) e = Expected{e.row, e.col, SHEETCELL_EMPTY, u""};
        }
        size_t nonEmpty = 0;
        KR_SheetRange want;
        // Larger than any 16-bit row or column, so the first expected cell replaces it.
        want.firstRow = want.firstColumn = 1 << 20;
        for (const Expected& e : cells) {
          const KR_SheetCell& got = sheet->Cell(e.row, e.col);
          EXPECT_EQ(Utf8(e.shown), Utf8(got.text)) << "row " << e.row << " column " << e.col;
          if (e.kind >= 0) {
            EXPECT_EQ(e.kind, got.kind) << "row " << e.row << " column " << e.col;
          } else {
            EXPECT_TRUE(got.formula) << "row " << e.row << " column " << e.col;
          }
          // Expected empties were compared above but must not count as cells or widen the range.
          if (e.kind == SHEETCELL_EMPTY) continue;
          ++nonEmpty;
          want.firstRow = std::min(want.firstRow, e.row);
          want.lastRow = std::max(want.lastRow, e.row);
          want.firstColumn = std::min(want.firstColumn, e.col);
          want.lastColumn = std::max(want.lastColumn, e.col);
        }
        // The loop visits expected positions only; the count is what reveals a cell that the
        // source does not have.
        EXPECT_EQ(nonEmpty, sheet->CellCount());
        const KR_SheetRange got = sheet->UsedRange();
        EXPECT_EQ(want.firstRow, got.firstRow);
        EXPECT_EQ(want.lastRow, got.lastRow);
        EXPECT_EQ(want.firstColumn, got.firstColumn);
        EXPECT_EQ(want.lastColumn, got.lastColumn);
      }
    }
  }
}

}  // namespace
