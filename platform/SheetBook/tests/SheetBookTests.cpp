// SheetBook: round trips through the writer, hand-built workbook streams that the writer never
// makes, compound files of both versions with mini stream and DIFAT sectors, and damaged input.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetBook.h"
#include "SheetBookTestKit.h"

using namespace sheetbook_test;

namespace {

// Checks SheetBook by building workbook bytes in memory, opening them and comparing cells by kind,
// number and displayed text. The bytes come from the library's writer, or from BiffBook and Rec
// wrapped into a compound file, so reader faults show even where the writer would hide them. Most
// tests are driven by a table whose entries serve both for building the input and for checking the
// result. The last test starts from one good file and changes single fields or cuts it, expecting
// a particular result code.
int OpenBytes(CKR_SheetBook& book, const std::vector<uint8_t>& bytes) {
  return book.Open(bytes.data(), bytes.size());
}

TEST(SheetBookWriter, RoundTripCellForCell) {
  struct Cell {
    int sheet, row, col;
    bool text;
    std::u16string value;
    double number;
    const char* shown;
  };
  // The same table writes the workbook and checks it. 1/3 is displayed with ten digits while its
  // number must come back exactly, so text and number are compared separately.
  const Cell cells[] = {
      {0, 0, 0, true, u"代码", 0, u8"代码"},
      {0, 0, 1, true, u"名称", 0, u8"名称"},
      {0, 1, 0, false, u"", 510050, "510050"},
      {0, 1, 1, true, u"上证50ETF", 0, u8"上证50ETF"},
      {0, 2, 0, true, u"000001", 0, "000001"},
      {0, 2, 1, false, u"", -0.25, "-0.25"},
      {0, 3, 2, false, u"", 1.0 / 3, "0.3333333333"},
      {1, 4, 3, true, u"SH", 0, "SH"},
      {1, 1500, 255, false, u"", 2.5e20, "2.5E+20"},
      {2, 7, 5, true, u"代码", 0, u8"代码"},  // a text shared with the first sheet
  };
  CKR_SheetBookWriter w;
  ASSERT_EQ(0, w.AddSheet(u"sheet1"));
  ASSERT_EQ(1, w.AddSheet(u"Sheet2"));
  ASSERT_EQ(2, w.AddSheet(u"第三页"));
  for (const Cell& c : cells) {
    ASSERT_EQ(SHEETBOOK_OK,
              c.text ? w.SetText(c.sheet, c.row, c.col, c.value) : w.SetNumber(c.sheet, c.row, c.col, c.number));
  }
  std::vector<uint8_t> file;
  ASSERT_EQ(SHEETBOOK_OK, w.Save(file));

  CKR_SheetBook book;
  ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, file)) << Utf8(book.ResultText());
  ASSERT_EQ(3, book.SheetCount());
  // 1200 is the code page number of UTF-16.
  EXPECT_EQ(1200, book.CodePage());
  size_t perSheet[3] = {0, 0, 0};
  for (const Cell& c : cells) {
    const CKR_Sheet* s = book.SheetAt(c.sheet);
    ASSERT_NE(nullptr, s);
    const KR_SheetCell& got = s->Cell(c.row, c.col);
    EXPECT_EQ(c.shown, Utf8(got.text)) << c.sheet << ":" << c.row << "," << c.col;
    EXPECT_EQ(c.text ? SHEETCELL_TEXT : SHEETCELL_NUMBER, got.kind);
    if (!c.text) {
      EXPECT_EQ(c.number, got.number);
    }
    ++perSheet[c.sheet];
  }
  // Finds cells that the reader adds on its own: the table puts 7, 2 and 1 cells into the three
  // sheets.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(perSheet[i], book.SheetAt(i)->CellCount()) << i;

  // Names ASCII case-insensitively; the used range of the non-empty cells.
  ASSERT_EQ(book.SheetAt(1), book.FindSheet(u"SHEET2"));
  ASSERT_EQ(book.SheetAt(0), book.FindSheet(u"Sheet1"));
  EXPECT_EQ(nullptr, book.FindSheet(u"sheet4"));
  // The range includes its corners; the cells at (4, 3) and (1500, 255) span it.
  const KR_SheetRange r = book.SheetAt(1)->UsedRange();
  EXPECT_EQ(4, r.firstRow);
  EXPECT_EQ(1500, r.lastRow);
  EXPECT_EQ(3, r.firstColumn);
  EXPECT_EQ(255, r.lastColumn);
  // A hole inside the range and a position outside any sheet both give an empty cell rather than a
  // failure.
  EXPECT_TRUE(book.SheetAt(1)->Cell(2, 3).text.empty());
  EXPECT_TRUE(book.SheetAt(1)->Cell(-1, 300).text.empty());
}

TEST(SheetBookWriter, LongSharedStringTableCrossesRecords) {
  // Enough texts that the table needs CONTINUE records, and one text longer than a record.
  CKR_SheetBookWriter w;
  ASSERT_EQ(0, w.AddSheet(u"sheet1"));
  std::vector<std::u16string> texts;
  // The last character, 0x4E00 + i, makes each text different, so no two can share a table entry.
  // The repeated middle part varies the length, which moves the points where records break.
  for (int i = 0; i < 3000; ++i)
    texts.push_back(u"名称" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i % 7, u'码') +
                    std::u16string(1, char16_t(0x4E00 + i)));
  // 9000 characters take 18000 bytes in UTF-16, more than two full BIFF8 records of 8224 bytes.
  texts.push_back(std::u16string(9000, u'长'));
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(SHEETBOOK_OK, w.SetText(0, int(i), 1, texts[i]));
  std::vector<uint8_t> file;
  ASSERT_EQ(SHEETBOOK_OK, w.Save(file));
  CKR_SheetBook book;
  ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, file));
  const CKR_Sheet* s = book.FindSheet(u"sheet1");
  ASSERT_NE(nullptr, s);
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i], s->Text(int(i), 1)) << i;
}

TEST(SheetBookWriter, RefusesWhatItCannotWrite) {
  CKR_SheetBookWriter w;
  // Three bad names: empty, one character over the limit of 31, and one with a slash.
  EXPECT_EQ(-1, w.AddSheet(u""));
  EXPECT_EQ(-1, w.AddSheet(std::u16string(32, u'a')));
  EXPECT_EQ(-1, w.AddSheet(u"a/b"));
  // The refused names took no index, so the first accepted sheet is still 0.
  ASSERT_EQ(0, w.AddSheet(u"s"));
  // Each call goes one step past a limit: one sheet exists, rows end at 65535, columns at 255, and
  // a text holds up to 32767 characters.
  EXPECT_EQ(SHEETBOOK_E_ARGUMENT, w.SetText(1, 0, 0, u"x"));
  EXPECT_EQ(SHEETBOOK_E_ARGUMENT, w.SetText(0, 65536, 0, u"x"));
  EXPECT_EQ(SHEETBOOK_E_ARGUMENT, w.SetNumber(0, 0, 256, 1));
  EXPECT_EQ(SHEETBOOK_E_ARGUMENT, w.SetText(0, 0, 0, std::u16string(32768, u'x')));
}

// Number texts in the General format and in fixed-decimal formats.
TEST(SheetBookReader, DisplayedNumberTexts) {
  struct Case {
    double value;
    int format;  // index into the formats below; 0 General
    const char* shown;
  };
  // In General, fractions are shown with ten significant digits, so 123456.789012345 ends as
  // 123456.789, but a fifteen-digit integer stays whole. 1.5e-7 and 1e20 switch to an exponent. A
  // result that rounds to zero loses its minus sign.
  const Case cases[] = {
      {3, 0, "3"},
      {-42, 0, "-42"},
      {600036, 0, "600036"},
      {123456789012345.0, 0, "123456789012345"},
      {3.5, 0, "3.5"},
      {2.0 / 3, 0, "0.6666666667"},
      {123456.789012345, 0, "123456.789"},
      {0.1 + 0.2, 0, "0.3"},
      {0.00001234, 0, "0.00001234"},
      {1.5e-7, 0, "1.5E-07"},
      {1e20, 0, "1E+20"},
      {-0.0, 0, "0"},
      {3.14159, 1, "3"},
      {3.14159, 2, "3.14"},
      {2.5, 3, "2.500"},
      {-0.001, 2, "0.00"},
      {1234.5678, 4, "1234.5678"},  // "#,##0.00" is shown as General
      {0.5, 5, "0.5"},              // "0%" likewise
      {7, 6, "7.0"},                // "0.0" from its FORMAT record
  };
  BiffBook b;
  b.Format(164, u"0.000");
  b.Format(165, u"0.0");
  // The order of these calls defines the indexes 0 to 6 that the cases use as format; moving one
  // changes what the cases test.
  b.Xf(0);    // General
  b.Xf(1);    // built-in "0"
  b.Xf(2);    // built-in "0.00"
  b.Xf(164);  // "0.000"
  b.Xf(4);    // built-in "#,##0.00"
  b.Xf(9);    // built-in "0%"
  b.Xf(165);  // "0.0"
  Rec sheet;
  // Case i goes to row i of column 0, and the loop below reads it back from there.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    sheet.Number(uint16_t(i), 0, uint16_t(cases[i].format), cases[i].value);
  b.Sheet(u"sheet1", sheet);
  CKR_SheetBook book;
  ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, Wrap(b.Stream())));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].shown, Utf8(book.SheetAt(0)->Text(int(i), 0)))
        << cases[i].value << " format " << cases[i].format;
}

// Records the writer never makes: RK, MULRK, LABEL, formulas with their cached results, BOOLERR,
// blanks, compressed and rich strings split across CONTINUE, an embedded chart substream.
TEST(SheetBookReader, CellRecordsOfOtherWriters) {
  BiffBook b;
  // The cell builders without an xf argument write index 0, which is this General entry.
  b.Xf(0);
  // Shared strings: a compressed one, one whose characters switch to UTF-16 in a CONTINUE, and a
  // rich one with extra bytes that also cross into the next record.
  b.SstSplit();
  Rec s;
  // The indexes follow the order of SstSplit: "abc", "xy上海z", "深圳", "rich". A string read with the
  // wrong length would shift the ones after it.
  s.LabelSst(0, 0, 0);
  s.LabelSst(0, 1, 1);
  s.LabelSst(0, 2, 2);
  s.LabelSst(0, 3, 3);
  s.Rk(1, 0, 0x00000E9A);         // integer 934
  s.Rk(1, 1, (12345u << 2) | 3);  // 123.45
  s.Rk(1, 2, 0x3FF00000u);        // 1.0 as a cut double
  s.Rk(1, 3, 0x3FF00001u);        // 1.0 / 100
  // Fills columns 1 to 3 with 10, -7 and 3.125. The last has both low bits clear, so it is the top
  // of a double: 1.5625 times 2.
  s.MulRk(2, 1, {0x0000000Au << 2 | 2, (uint32_t(-7) << 2) | 2, 0x40090000u});
  s.Label(3, 0, u"标签", true);
  s.Label(3, 1, u"plain", false);
  s.FormulaNumber(4, 0, 42.5);
  // The shared-formula record lies between the formula and its text, so the reader must not expect
  // the STRING record to follow directly.
  s.FormulaString(4, 1, u"公式文本", /*shrfmlaBetween=*/true);
  s.FormulaSpecial(4, 2, 1, 1);     // TRUE
  s.FormulaSpecial(4, 3, 2, 0x07);  // #DIV/0!
  s.FormulaSpecial(4, 4, 3, 0);     // empty text
  s.BoolErr(5, 0, 0, false);
  s.BoolErr(5, 1, 0x2A, true);
  s.Blank(6, 7);
  s.MulBlank(7, 0, 9);
  s.Chart(u"图表里的文字");
  // Comes after the chart's EOF record: a reader that took that for the end of the sheet would
  // lose this cell.
  s.LabelSst(8, 200, 0);
  b.Sheet(u"Sheet1", s);
  // An empty body gives a sheet with just its BOF and EOF records, which is checked for an empty
  // range at the end.
  b.Sheet(u"chart", Rec());

  CKR_SheetBook book;
  ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, Wrap(b.Stream()))) << Utf8(book.ResultText());
  ASSERT_EQ(2, book.SheetCount());
  const CKR_Sheet* sh = book.FindSheet(u"sheet1");
  ASSERT_NE(nullptr, sh);
  struct Want {
    int row, col;
    int kind;
    const char* shown;
  };
  const Want wants[] = {
      {0, 0, SHEETCELL_TEXT, "abc"},      {0, 1, SHEETCELL_TEXT, u8"xy上海z"}, {0, 2, SHEETCELL_TEXT, u8"深圳"},
      {0, 3, SHEETCELL_TEXT, "rich"},     {1, 0, SHEETCELL_NUMBER, "934"},     {1, 1, SHEETCELL_NUMBER, "123.45"},
      {1, 2, SHEETCELL_NUMBER, "1"},      {1, 3, SHEETCELL_NUMBER, "0.01"},    {2, 1, SHEETCELL_NUMBER, "10"},
      {2, 2, SHEETCELL_NUMBER, "-7"},     {2, 3, SHEETCELL_NUMBER, "3.125"},   {3, 0, SHEETCELL_TEXT, u8"标签"},
      {3, 1, SHEETCELL_TEXT, "plain"},    {4, 0, SHEETCELL_NUMBER, "42.5"},    {4, 1, SHEETCELL_TEXT, u8"公式文本"},
      {4, 2, SHEETCELL_BOOLEAN, "TRUE"},  {4, 3, SHEETCELL_ERROR, "#DIV/0!"},  {4, 4, SHEETCELL_EMPTY, ""},
      {5, 0, SHEETCELL_BOOLEAN, "FALSE"}, {5, 1, SHEETCELL_ERROR, "#N/A"},     {6, 7, SHEETCELL_EMPTY, ""},
      {7, 5, SHEETCELL_EMPTY, ""},        {8, 200, SHEETCELL_TEXT, "abc"},
  };
  for (const Want& w : wants) {
    const KR_SheetCell& c = sh->Cell(w.row, w.col);
    // Columns 0 to 3 of row 4 carry the formula mark. The formula at (4, 4) has empty text as its
    // result and reads as a plain empty cell.
    EXPECT_EQ(w.row == 4 && w.col < 4, c.formula) << w.row << "," << w.col;
    EXPECT_EQ(w.kind, c.kind) << w.row << "," << w.col;
    EXPECT_EQ(w.shown, Utf8(c.text)) << w.row << "," << w.col;
  }
  // 23 entries less the three expected to be empty, (4, 4), (6, 7) and (7, 5), leave 20.
  EXPECT_EQ(sizeof wants / sizeof wants[0] - 3, sh->CellCount());  // nothing of the chart, blanks or empty text
  const KR_SheetRange r = sh->UsedRange();
  EXPECT_EQ(0, r.firstRow);
  EXPECT_EQ(8, r.lastRow);
  EXPECT_EQ(0, r.firstColumn);
  // Column 200 comes from the cell after the chart; the blanks do not count towards the range.
  EXPECT_EQ(200, r.lastColumn);
  EXPECT_TRUE(book.SheetAt(1)->UsedRange().Empty());
}

// Both compound file versions, the workbook in the mini stream, and FAT lists that need DIFAT sectors.
TEST(SheetBookReader, CompoundFileLayouts) {
  BiffBook b;
  Rec s;
  // No XF record is added in this test, so index 0 refers to nothing, and the number must still be
  // displayed as in General.
  s.Number(2, 3, 0, 510300);
  b.Sheet(u"sheet1", s);
  const std::vector<uint8_t> small = b.Stream();
  std::vector<uint8_t> big = small;
  // The added zeros follow the last sheet's EOF, so the content stays the same. 109 FAT sectors
  // cover 13952 sectors, and this stream alone needs 14337.
  big.resize(7u * 1024 * 1024 + 5);  // 109 FAT sectors of 512 bytes do not cover this
  struct Case {
    const char* what;
    CompoundOptions o;
    const std::vector<uint8_t>* stream;
  };
  const Case cases[] = {
      {"version 3", {9, false}, &small},
      {"version 4", {12, false}, &small},
      {"version 3, mini stream", {9, true}, &small},
      {"version 4, mini stream", {12, true}, &small},
      {"version 3, DIFAT sectors", {9, false}, &big},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = BuildCompound(*c.stream, c.o);
    CKR_SheetBook book;
    ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, file)) << c.what << ": " << Utf8(book.ResultText());
    EXPECT_EQ("510300", Utf8(book.FindSheet(u"sheet1")->Text(2, 3))) << c.what;
  }
  // Offset 72 of the header holds the number of DIFAT sectors.
  EXPECT_GT(Le32At(BuildCompound(big, {9, false}), 72), 0u);  // the big case really has DIFAT sectors
}

// Damaged input: each gives its code and leaves the book empty; under ASan nothing is read past the
// input and nothing leaks.
TEST(SheetBookReader, MalformedInput) {
  CKR_SheetBookWriter w;
  ASSERT_EQ(0, w.AddSheet(u"sheet1"));
  for (int i = 0; i < 400; ++i) ASSERT_EQ(SHEETBOOK_OK, w.SetText(0, i, 0, u"文字" + std::u16string(i % 13, u'x')));
  std::vector<uint8_t> good;
  ASSERT_EQ(SHEETBOOK_OK, w.Save(good));
  // Offset 44 of the header holds the number of FAT sectors.
  const uint32_t fatSectors = Le32At(good, 44);
  const uint32_t firstStream = fatSectors + 1;  // the writer's layout: FAT, directory, stream
  // Skips the header and the FAT sectors, each 512 bytes long. Entry 0 at dir is the root and
  // entry 1 at dir + 128 the workbook stream.
  const size_t dir = (size_t(fatSectors) + 1) * 512;

  // n must not exceed the size of the good file.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  // Changes one field in a copy, so the cases do not affect each other.
  auto patch32 = [&](size_t off, uint32_t v) {
    std::vector<uint8_t> f = good;
    SetLe32(f, off, v);
    return f;
  };
  // Takes a plain function pointer, so the lambdas passed in must not capture anything.
  auto biff = [](void (*build)(BiffBook&)) {
    BiffBook b;
    build(b);
    return Wrap(b.Stream());
  };
  auto oneSheet = [](void (*fill)(Rec&)) {
    BiffBook b;
    Rec s;
    fill(s);
    b.Sheet(u"s", s);
    return Wrap(b.Stream());
  };

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
  };
  // FAT entry n lies at 512 + 4 * n, so sending the stream's second sector back to its first makes
  // a loop. In a directory entry, 68 and 72 are the siblings, 76 the child, 116 the start and 120
  // the size. The value at 24 keeps the minor version 0x3E and sets the major one to 5.
  std::vector<Case> cases = {
      {"empty", {}, SHEETBOOK_E_NOT_WORKBOOK},
      {"text file", std::vector<uint8_t>(600, 'a'), SHEETBOOK_E_NOT_WORKBOOK},
      {"cut in the header", cut(300), SHEETBOOK_E_TRUNCATED},
      {"cut after the directory", cut(dir + 512), SHEETBOOK_E_TRUNCATED},
      {"cut inside the stream", cut(good.size() - 700), SHEETBOOK_E_TRUNCATED},
      {"bad version", patch32(24, 0x0005003E), SHEETBOOK_E_NOT_WORKBOOK},
      {"FAT chain loops", patch32(512 + 4 * (firstStream + 1), firstStream), SHEETBOOK_E_BAD_CHAIN},
      {"FAT chain ends early", patch32(512 + 4 * (firstStream + 1), 0xFFFFFFFE), SHEETBOOK_E_BAD_CHAIN},
      {"FAT sector outside the file", patch32(76, 90000), SHEETBOOK_E_TRUNCATED},
      {"too many FAT sectors", patch32(44, 100000), SHEETBOOK_E_BAD_CHAIN},
      {"directory sector outside", patch32(48, 0x00FFFFFF), SHEETBOOK_E_BAD_DIRECTORY},
      {"stream starts outside the file", patch32(dir + 128 + 116, 50000), SHEETBOOK_E_BAD_DIRECTORY},
      {"stream longer than the file", patch32(dir + 128 + 120, 0x7FFFFFFF), SHEETBOOK_E_TRUNCATED},
      {"sibling outside the directory", patch32(dir + 128 + 68, 77), SHEETBOOK_E_BAD_DIRECTORY},
      {"sibling loop", patch32(dir + 128 + 72, 1), SHEETBOOK_E_BAD_DIRECTORY},
      {"no workbook stream", patch32(dir + 76, 0xFFFFFFFF), SHEETBOOK_E_NO_WORKBOOK},
      {"string count above the strings", biff([](BiffBook& b) {
         // Five strings are declared and two are present, so the table ends early.
         b.SstRaw(5, {u"a", u"b"});
       }),
       SHEETBOOK_E_BAD_STRINGS},
      {"string count above the cap", biff([](BiffBook& b) { b.SstRaw(1000001, {}); }), SHEETBOOK_E_LIMIT},
      {"string index above the table", biff([](BiffBook& b) {
         b.SstRaw(1, {u"a"});
         Rec s;
         // Index 1 in a table of one string, whose last valid index is 0.
         s.LabelSst(0, 0, 1);
         b.Sheet(u"s", s);
       }),
       SHEETBOOK_E_BAD_STRINGS},
      {"rows beyond the cap", oneSheet([](Rec& s) { s.Dimensions(0, 65537, 0, 2); }), SHEETBOOK_E_LIMIT},
      {"columns beyond the cap", oneSheet([](Rec& s) { s.Dimensions(0, 10, 0, 257); }), SHEETBOOK_E_LIMIT},
      {"cell column beyond the cap", oneSheet([](Rec& s) { s.Number(0, 256, 0, 1); }), SHEETBOOK_E_LIMIT},
      {"record length past the stream", biff([](BiffBook& b) { b.Raw(0x0042, 2, 5000); }), SHEETBOOK_E_BAD_RECORD},
      {"sheet offset past the stream", biff([](BiffBook& b) { b.SheetAtOffset(u"s", 0x7FFFFFF0); }),
       SHEETBOOK_E_BAD_RECORD},
      {"sheets that point into each other", biff([](BiffBook& b) {
         Rec s;
         // 150 cells of 18 bytes make one run of 2700 bytes, and the eight sheets added below
         // point to that same run.
         for (int i = 0; i < 150; ++i) s.Number(uint16_t(i), 0, 0, i);
         b.Sheet(u"s", s);
         for (int i = 0; i < 8; ++i) b.SheetSameAsFirst(u"again");
       }),
       SHEETBOOK_E_BAD_RECORD},
      {"MULRK of the wrong length", oneSheet([](Rec& s) {
         // One value lies between first column 1 and last column 5, although five columns would
         // need five values.
         s.Raw(0x00BD, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0});
       }),
       SHEETBOOK_E_BAD_RECORD},
      {"encrypted", biff([](BiffBook& b) { b.Raw(0x002F, 6, 6); }), SHEETBOOK_E_ENCRYPTED},
      {"BIFF5", biff([](BiffBook& b) { b.Version(0x0500); }), SHEETBOOK_E_OLD_FORMAT},
      {"BIFF4", Wrap({0x09, 0x04, 0x06, 0x00, 0, 0, 0x10, 0, 0, 0}), SHEETBOOK_E_OLD_FORMAT},
      {"no BOF", Wrap({0x0A, 0x00, 0x00, 0x00}), SHEETBOOK_E_BAD_RECORD},
      {"bare BIFF3 file", {0x09, 0x02, 0x06, 0x00, 0, 0, 0x10, 0, 0, 0}, SHEETBOOK_E_OLD_FORMAT},
      {"more sheets than a workbook numbers", biff([](BiffBook& b) {
         // None of these sheets has a substream of its own, so their offsets are all 0; the
         // expected code is the one for limits, not the one for a bad record.
         for (int i = 0; i < 65536; ++i) b.SheetSameAsFirst(u"s");
       }),
       SHEETBOOK_E_LIMIT},
  };
  for (Case& c : cases) {
    CKR_SheetBook book;
    // The bytes live in a buffer of their exact size, so ASan sees any read past the input.
    std::vector<uint8_t> exact(c.bytes);
    exact.shrink_to_fit();
    // data() of an empty vector may be null, and Open answers a null pointer with
    // SHEETBOOK_E_ARGUMENT. The dummy's address lets the empty case test the zero length instead.
    const uint8_t dummy = 0;
    const int got = book.Open(exact.empty() ? &dummy : exact.data(), exact.size());
    EXPECT_EQ(c.code, got) << c.what << ": " << Utf8(book.ResultText());
    // The code that Open returns must also be the one the book keeps.
    EXPECT_EQ(c.code, book.Result()) << c.what;
    EXPECT_EQ(0, book.SheetCount()) << c.what;
    EXPECT_STRNE("", Utf8(book.ResultText()).c_str());
  }

  // Every cut of a good file before the end of its stream fails cleanly.
  const size_t streamEnd = (size_t(firstStream) + 1) * 512 + Le32At(good, dir + 128 + 120);
  // 97 shares no factor with the sector size of 512, so the cuts fall at changing places within
  // the sectors. The first cut leaves no bytes at all.
  for (size_t n = 0; n < streamEnd; n += 97) {
    std::vector<uint8_t> part(good.begin(), good.begin() + n);
    CKR_SheetBook book;
    const uint8_t dummy = 0;
    book.Open(part.empty() ? &dummy : part.data(), part.size());
    EXPECT_NE(SHEETBOOK_OK, book.Result()) << n;
  }
  // One book serves all the calls below, so each Open also has to replace the state that the one
  // before left.
  CKR_SheetBook book;
  EXPECT_EQ(SHEETBOOK_E_ARGUMENT, book.Open(nullptr, 10));
  // One byte over the limit. The zeros have no valid signature either, so this code shows that the
  // size is judged before the content.
  std::vector<uint8_t> huge(SHEETBOOK_MAX_INPUT + 1, 0);
  EXPECT_EQ(SHEETBOOK_E_TOO_LARGE, OpenBytes(book, huge));
  // A failed open after a good one leaves nothing of the earlier book.
  ASSERT_EQ(SHEETBOOK_OK, OpenBytes(book, good));
  EXPECT_EQ(1, book.SheetCount());
  EXPECT_EQ(SHEETBOOK_E_TRUNCATED, OpenBytes(book, cut(good.size() - 700)));
  EXPECT_EQ(0, book.SheetCount());
}

}  // namespace
