// Host only: every fixture and workbooks of the writer read also with libfreexl, a second reader
// written elsewhere, and its values compared with SheetBook's cell for cell.
#include <freexl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetBook.h"
#include "SheetBookFixtures.h"
#include "SheetBookTestKit.h"

using namespace sheetbook_test;

namespace {

// libfreexl reads from a path only.
class TempFile {
 public:
  // Writes the bytes to a fresh file under /tmp and keeps its path. When mkstemp fails the path
  // stays empty, which callers have to check before using it.
  explicit TempFile(const unsigned char* data, size_t size) {
    // mkstemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char name[] = "/tmp/SheetBookXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    m_path = name;
    FILE* f = fdopen(fd, "wb");
    if (f) {
      fwrite(data, 1, size, f);
      fclose(f);
    }
  }
  ~TempFile() {
    // An empty path means no file was created, so there is nothing to remove. The destructor also
    // runs when an ASSERT returns early from the comparison.
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Opens the same bytes with both readers and walks the grid that libfreexl reports. It has to
// return void because the ASSERT macros return from the function; the trace adds the workbook's
// name to each failure message.
void CompareWithFreexl(const std::string& what, const unsigned char* data, size_t size) {
  SCOPED_TRACE(what);
  CKR_SheetBook book;
  ASSERT_EQ(SHEETBOOK_OK, book.Open(data, size));
  TempFile file(data, size);
  ASSERT_FALSE(file.Path().empty());
  const void* xl = nullptr;
  ASSERT_EQ(FREEXL_OK, freexl_open(file.Path().c_str(), &xl));
  unsigned int sheets = 0;
  ASSERT_EQ(FREEXL_OK, freexl_get_info(xl, FREEXL_BIFF_SHEET_COUNT, &sheets));
  ASSERT_EQ(unsigned(book.SheetCount()), sheets);
  size_t compared = 0, formulas = 0;
  for (unsigned short s = 0; s < sheets; ++s) {
    const CKR_Sheet* sheet = book.SheetAt(s);
    const char* name = nullptr;
    ASSERT_EQ(FREEXL_OK, freexl_get_worksheet_name(xl, s, &name));
    EXPECT_EQ(std::string(name), Utf8(sheet->Name()));
    ASSERT_EQ(FREEXL_OK, freexl_select_active_worksheet(xl, s));
    unsigned int rows = 0;
    unsigned short cols = 0;
    ASSERT_EQ(FREEXL_OK, freexl_worksheet_dimensions(xl, &rows, &cols));
    const KR_SheetRange used = sheet->UsedRange();
    // The last row and column are inclusive while libfreexl gives counts, hence less-than. The
    // loop below visits just libfreexl's grid, so without this check a cell that SheetBook places
    // outside it would go unnoticed.
    if (!used.Empty()) {
      EXPECT_LT(unsigned(used.lastRow), rows);
      EXPECT_LT(unsigned(used.lastColumn), unsigned(cols));
    }
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        ASSERT_EQ(FREEXL_OK, freexl_get_cell_value(xl, r, c, &v));
        const KR_SheetCell& ours = sheet->Cell(int(r), c);
        const std::string at = Utf8(sheet->Name()) + " row " + std::to_string(r) + " column " + std::to_string(c);
        switch (v.type) {
          case FREEXL_CELL_NULL:
            // libfreexl reads no formula results; every other cell it leaves empty is empty here.
            if (ours.formula) {
              ++formulas;
              // Goes on to the next column and skips the count below, so formula cells do not pass
              // as compared.
              continue;
            }
            EXPECT_EQ(SHEETCELL_EMPTY, ours.kind) << at << " " << Utf8(ours.text);
            break;
          // libfreexl has no boolean cell type and hands such cells over as integers, so both
          // kinds are accepted and the number decides.
          case FREEXL_CELL_INT:
            EXPECT_TRUE(ours.kind == SHEETCELL_NUMBER || ours.kind == SHEETCELL_BOOLEAN) << at;
            EXPECT_EQ(double(v.value.int_value), ours.number) << at;
            break;
          case FREEXL_CELL_DOUBLE:
            EXPECT_EQ(SHEETCELL_NUMBER, ours.kind) << at;
            // Compared without a tolerance: a difference in the last bit fails.
            EXPECT_EQ(v.value.double_value, ours.number) << at;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            // SheetBook reports a text of no characters as an empty cell, not as a text cell.
            if (v.value.text_value[0] == 0) {
              EXPECT_EQ(SHEETCELL_EMPTY, ours.kind) << at;
            } else {
              EXPECT_EQ(SHEETCELL_TEXT, ours.kind) << at;
              EXPECT_EQ(std::string(v.value.text_value), Utf8(ours.text)) << at;
            }
            break;
          default:
            ADD_FAILURE() << at << ": a date cell, which no workbook here holds";
        }
        ++compared;
      }
    }
  }
  freexl_close(xl);
  // Without this, a workbook in which both readers find nothing would pass.
  EXPECT_GT(compared, 0u);
  EXPECT_LE(formulas, 4u);  // the few formula cells of the fixtures, not whole sheets
}

TEST(SheetBookFreexl, FixturesAgree) {
  int books = 0;
  for (const SheetBookFixture* f = kSheetBookFixtures; f->name; ++f) {
    const std::string name = f->name;
    // The length test comes first because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive, so a name ending in ".XLS" is skipped.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xls") != 0) continue;
    CompareWithFreexl(name, f->data, f->size);
    ++books;
  }
  // Keeps the test from passing when the table is empty or its names no longer match.
  EXPECT_GE(books, 4);
}

TEST(SheetBookFreexl, WriterWorkbooksAgree) {
  struct Book {
    const char* what;
    int sheets, rows, cols;
  };
  const Book books[] = {{"one small sheet", 1, 3, 2}, {"three sheets", 3, 40, 6}, {"long table", 2, 1600, 4}};
  for (const Book& b : books) {
    CKR_SheetBookWriter w;
    for (int s = 0; s < b.sheets; ++s)
      ASSERT_EQ(s, w.AddSheet(s == 0 ? u"sheet1" : u"页" + std::u16string(1, char16_t(u'0' + s))));
    for (int s = 0; s < b.sheets; ++s)
      for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c) {
          // The holes run along diagonals: in sheet 0, row 0 has its first at column 4 and row 1
          // at column 3. The 3 by 2 book has none, since its largest sum is 3.
          if ((r + c + s) % 5 == 4) continue;  // some holes
          if (c % 2 == 0) {
            // With fewer than seven columns, r * 7 + c differs for each cell of a sheet but
            // repeats between sheets, so sheets share texts.
            ASSERT_EQ(SHEETBOOK_OK, w.SetText(s, r, c, u"证券" + Utf16(std::to_string(r * 7 + c))));
          } else {
            // Gives negative, whole and fractional values, which a double holds exactly: row 0
            // column 1 is -999, row 801 column 1 is 2.25.
            ASSERT_EQ(SHEETBOOK_OK, w.SetNumber(s, r, c, (r - 800) * 1.25 + c));
          }
        }
    std::vector<uint8_t> file;
    ASSERT_EQ(SHEETBOOK_OK, w.Save(file));
    CompareWithFreexl(b.what, file.data(), file.size());
  }
}

}  // namespace
