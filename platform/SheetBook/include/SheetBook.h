// SheetBook: a bounded reader and a small writer of binary workbooks (.xls).
//
// The reader takes the bytes of a workbook file (a compound file, version 3 or 4,
// holding a "Workbook" stream of BIFF8 records) and gives its sheets with the
// displayed text of every cell as UTF-16. Nothing in a workbook is ever run:
// macros, links and embedded objects are skipped, only cell values are read.
//
// Every sector number, chain, length and count read from the file is checked
// against the bytes present before it is used; a failure is a result code with
// a text, never a read past the input. Caps: 64 MB of input, 65,536 rows,
// 256 columns, 1,000,000 shared strings.
//
// Displayed text: a text cell as stored; a number in the General format as its
// digits when it is whole, otherwise with up to 10 significant digits and no
// trailing zeros; fixed-decimal formats ("0", "0.00", ...) with their decimals;
// every other number format is shown as General. Booleans show as TRUE/FALSE,
// error values as "#DIV/0!" and the like.
//
// The writer makes simple workbooks (text and number cells in named sheets) in a
// version 3 compound file; the peer and the tests use it.
//
// Portable C++, no platform header. A CKR_SheetBook is not shared between threads
// while it is being opened; reading a loaded one from several threads is safe.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "KrExport.h"

#ifdef SHEETBOOK_BUILD
#define SHEETBOOK_API KR_DLL_EXPORT
#else
#define SHEETBOOK_API KR_DLL_IMPORT
#endif

// Result codes (0 is success).
enum KR_SheetBookResult {
  SHEETBOOK_OK = 0,
  SHEETBOOK_E_ARGUMENT = 1,       // null data, bad sheet or cell position, text too long for the writer
  SHEETBOOK_E_TOO_LARGE = 2,      // input over 64 MB, or a workbook too large to write
  SHEETBOOK_E_NOT_WORKBOOK = 3,   // no compound file signature, or an unknown header version
  SHEETBOOK_E_TRUNCATED = 4,      // the file ends before a header, sector or stream it declares
  SHEETBOOK_E_BAD_CHAIN = 5,      // a sector chain loops, leaves the file or is shorter than its stream
  SHEETBOOK_E_BAD_DIRECTORY = 6,  // a directory entry is malformed or points outside the file
  SHEETBOOK_E_NO_WORKBOOK = 7,    // no "Workbook" stream
  SHEETBOOK_E_OLD_FORMAT = 8,     // a workbook older than BIFF8
  SHEETBOOK_E_ENCRYPTED = 9,      // a password-protected (encrypted) workbook
  SHEETBOOK_E_BAD_RECORD = 10,    // a record runs past its stream or its fields do not fit it
  SHEETBOOK_E_BAD_STRINGS = 11,   // the shared-string table holds fewer strings than it declares
  SHEETBOOK_E_LIMIT = 12,         // rows, columns or shared strings beyond the caps
  SHEETBOOK_E_NO_SHEET = 13,      // no sheet of that name
};

enum KR_SheetCellKind {
  SHEETCELL_EMPTY = 0,
  SHEETCELL_TEXT = 1,
  SHEETCELL_NUMBER = 2,
  SHEETCELL_BOOLEAN = 3,
  SHEETCELL_ERROR = 4,
};

#define SHEETBOOK_MAX_INPUT (64u * 1024u * 1024u)
#define SHEETBOOK_MAX_ROWS 65536
#define SHEETBOOK_MAX_COLUMNS 256
#define SHEETBOOK_MAX_STRINGS 1000000

// One cell: its kind, the value as read and the text it is displayed with.
struct KR_SheetCell {
  int kind = SHEETCELL_EMPTY;
  double number = 0;     // numbers; 1/0 for booleans; the error code for errors
  std::u16string text;   // the displayed text (empty for an empty cell)
  bool formula = false;  // the value is a formula's stored result
};

// A sheet's used range: the first and last row and column (0-based, inclusive) of its
// non-empty cells.
struct KR_SheetRange {
  int firstRow = 0;
  int lastRow = -1;
  int firstColumn = 0;
  int lastColumn = -1;
  bool Empty() const { return lastRow < firstRow; }
};

class SHEETBOOK_API CKR_Sheet {
 public:
  CKR_Sheet();
  ~CKR_Sheet();
  CKR_Sheet(const CKR_Sheet&);
  CKR_Sheet& operator=(const CKR_Sheet&);

  const std::u16string& Name() const;
  KR_SheetRange UsedRange() const;
  // The cell at an absolute 0-based row and column; an empty cell outside the sheet's cells.
  const KR_SheetCell& Cell(int row, int column) const;
  std::u16string Text(int row, int column) const { return Cell(row, column).text; }
  size_t CellCount() const;

  struct Impl;  // the library's own

 private:
  friend class CKR_SheetBook;
  Impl* m_impl;
};

class SHEETBOOK_API CKR_SheetBook {
 public:
  CKR_SheetBook();
  ~CKR_SheetBook();
  CKR_SheetBook(const CKR_SheetBook&) = delete;
  CKR_SheetBook& operator=(const CKR_SheetBook&) = delete;

  // Reads a workbook from bytes. On failure the book is left empty and the code and
  // its text say why.
  int Open(const void* data, size_t size);
  int Result() const { return m_result; }
  // A short Chinese text for the last result.
  const char16_t* ResultText() const { return ResultText(m_result); }
  static const char16_t* ResultText(int result);

  // The code page the workbook declares (1200 for UTF-16), 0 when it declares none.
  int CodePage() const { return m_codePage; }
  int SheetCount() const { return static_cast<int>(m_sheets.size()); }
  const CKR_Sheet* SheetAt(int index) const;
  // The sheet of that name, compared ASCII case-insensitively ("sheet1" finds "Sheet1").
  const CKR_Sheet* FindSheet(const std::u16string& name) const;

 private:
  int m_result = SHEETBOOK_OK;
  int m_codePage = 0;
  std::vector<CKR_Sheet> m_sheets;
};

// Writes simple workbooks: named sheets of text and number cells.
class SHEETBOOK_API CKR_SheetBookWriter {
 public:
  CKR_SheetBookWriter();
  ~CKR_SheetBookWriter();
  CKR_SheetBookWriter(const CKR_SheetBookWriter&) = delete;
  CKR_SheetBookWriter& operator=(const CKR_SheetBookWriter&) = delete;

  // Adds a sheet (1 to 31 characters, none of []:*?/\) and gives its index, or -1.
  int AddSheet(const std::u16string& name);
  // A cell of a sheet at a 0-based row (< 65,536) and column (< 256); a later value
  // replaces an earlier one. Texts hold at most 32,767 characters.
  int SetText(int sheet, int row, int column, const std::u16string& text);
  int SetNumber(int sheet, int row, int column, double value);
  // The whole file.
  int Save(std::vector<uint8_t>& file) const;

 private:
  struct Impl;
  Impl* m_impl;
};

// Wraps a ready "Workbook" stream (BIFF records) in a version 3 compound file. The stream
// is padded with zero bytes to 4096 bytes when it is shorter. Fails with
// SHEETBOOK_E_TOO_LARGE for streams that need more than the header's FAT list.
SHEETBOOK_API int KR_SheetBookWrapStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file);
