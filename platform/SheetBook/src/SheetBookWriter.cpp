// Writes simple workbooks: globals (BOF, CODEPAGE, one BOUNDSHEET per sheet, the shared strings),
// then each sheet with DIMENSIONS, LABELSST and NUMBER cells, wrapped in a compound file.
#include "SheetBookInternal.h"

using namespace sheetbook;

namespace {

// The most data bytes that a BIFF8 record may carry; longer content goes on in CONTINUE records.
const size_t kMaxRecordData = 8224;

// The text flag decides which of the two values is written.
struct WriterCell {
  bool text = false;
  double number = 0;
  std::u16string value;
};

struct WriterSheet {
  std::u16string name;
  std::map<uint32_t, WriterCell> cells;  // key: row * 256 + column
};

// The length field has 16 bits, so data must stay below 65536 bytes; longer content has to be
// split before it gets here.
void Record(std::vector<uint8_t>& out, uint16_t type, const std::vector<uint8_t>& data) {
  Put16(out, type);
  Put16(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// The kind is 0x0005 for the globals and 0x0010 for a worksheet. The version 0x0600 is the one the
// reader's CheckBof demands.
std::vector<uint8_t> Bof(uint16_t kind) {
  std::vector<uint8_t> d;
  Put16(d, 0x0600);
  Put16(d, kind);
  Put16(d, 0x0DBB);  // build
  Put16(d, 1996);    // year
  Put32(d, 0);
  Put32(d, 0x0006);  // lowest version that reads the file: BIFF8
  return d;
}

// The shared strings, uncompressed UTF-16, in an SST record and as many CONTINUE records as
// needed. A string header never straddles two records; characters that do are preceded in the
// next record by their option byte.
void SharedStrings(std::vector<uint8_t>& out, const std::vector<std::u16string>& strings, uint32_t total) {
  std::vector<std::vector<uint8_t>> recs(1);
  Put32(recs[0], total);
  Put32(recs[0], static_cast<uint32_t>(strings.size()));
  for (const std::u16string& s : strings) {
    // Asks for three header bytes plus one character, so a header is not left alone at a record's
    // end. With 8220 bytes used, four remain, fewer than five, and the string starts a new record.
    // No option byte is put there, since the header brings its own flags.
    if (kMaxRecordData - recs.back().size() < 3 + (s.empty() ? 0 : 2)) recs.emplace_back();
    Put16(recs.back(), static_cast<uint32_t>(s.size()));
    recs.back().push_back(0x01);
    size_t i = 0;
    while (i < s.size()) {
      // An odd last byte stays unused, as a character may not be cut. Example: 5000 characters as
      // the first string start after 11 bytes, 4106 fit, one byte is left over, and the other 894
      // follow an option byte in the next record.
      if (kMaxRecordData - recs.back().size() < 2) {
        recs.emplace_back();
        recs.back().push_back(0x01);
      }
      size_t room = (kMaxRecordData - recs.back().size()) / 2;
      for (; room > 0 && i < s.size(); --room, ++i) Put16(recs.back(), s[i]);
    }
  }
  for (size_t i = 0; i < recs.size(); ++i) Record(out, i == 0 ? REC_SST : REC_CONTINUE, recs[i]);
}

}  // namespace

struct CKR_SheetBookWriter::Impl {
  std::vector<WriterSheet> sheets;
};

CKR_SheetBookWriter::CKR_SheetBookWriter() : m_impl(new Impl) {}
CKR_SheetBookWriter::~CKR_SheetBookWriter() {
  delete m_impl;
}

// Returns the new sheet's index for use in SetText and SetNumber, or -1. The length limit and the
// refused characters are Excel's rules for sheet names.
int CKR_SheetBookWriter::AddSheet(const std::u16string& name) {
  if (name.empty() || name.size() > 31) return -1;
  for (char16_t c : name)
    if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') return -1;
  m_impl->sheets.push_back(WriterSheet{name, {}});
  return static_cast<int>(m_impl->sheets.size() - 1);
}

// Creates the cell if it is not there yet, so call it only when a value will be stored. Null means
// a bad sheet index or a position outside the grid.
static WriterCell* WriterCellAt(std::vector<WriterSheet>& sheets, int sheet, int row, int column) {
  if (sheet < 0 || size_t(sheet) >= sheets.size() || row < 0 || row >= SHEETBOOK_MAX_ROWS || column < 0 ||
      column >= SHEETBOOK_MAX_COLUMNS)
    return nullptr;
  return &sheets[size_t(sheet)].cells[uint32_t(row) * SHEETBOOK_MAX_COLUMNS + uint32_t(column)];
}

int CKR_SheetBookWriter::SetText(int sheet, int row, int column, const std::u16string& text) {
  // Checked before the cell is looked up, so a refused text does not leave an empty cell behind.
  // 32767 is Excel's limit for the text of one cell.
  if (text.size() > 32767) return SHEETBOOK_E_ARGUMENT;
  WriterCell* c = WriterCellAt(m_impl->sheets, sheet, row, column);
  if (!c) return SHEETBOOK_E_ARGUMENT;
  c->text = true;
  c->value = text;
  return SHEETBOOK_OK;
}

int CKR_SheetBookWriter::SetNumber(int sheet, int row, int column, double value) {
  WriterCell* c = WriterCellAt(m_impl->sheets, sheet, row, column);
  if (!c) return SHEETBOOK_E_ARGUMENT;
  c->text = false;
  c->number = value;
  // Drops a text set earlier; the last value set for a cell is the one saved.
  c->value.clear();
  return SHEETBOOK_OK;
}

// Builds the stream in memory. The globals come first but need the sheets' offsets, so those are
// written as zero and patched when each sheet begins. The result is that of wrapping the stream.
int CKR_SheetBookWriter::Save(std::vector<uint8_t>& file) const {
  // Shared strings, each text once.
  std::vector<std::u16string> strings;
  std::map<std::u16string, uint32_t> index;
  // Counts uses, not distinct texts: cells "a", "b", "a" give a total of 3 and two strings.
  uint32_t total = 0;
  for (const WriterSheet& s : m_impl->sheets)
    for (const auto& c : s.cells)
      if (c.second.text) {
        ++total;
        // The insertion succeeds just for a new text, which keeps each stored index equal to the
        // text's position in strings.
        if (index.emplace(c.second.value, static_cast<uint32_t>(strings.size())).second)
          strings.push_back(c.second.value);
      }

  std::vector<uint8_t> stream;
  Record(stream, REC_BOF, Bof(0x0005));
  Record(stream, REC_CODEPAGE, {0xB0, 0x04});  // 1200: UTF-16
  std::vector<size_t> offsetAt;
  for (const WriterSheet& s : m_impl->sheets) {
    std::vector<uint8_t> d;
    Put32(d, 0);     // patched below
    d.push_back(0);  // visible
    d.push_back(0);  // worksheet
    d.push_back(static_cast<uint8_t>(s.name.size()));
    d.push_back(0x01);
    for (char16_t c : s.name) Put16(d, c);
    // Taken before the record is appended: the offset field is the first data field, four header
    // bytes further on.
    offsetAt.push_back(stream.size() + 4);
    Record(stream, REC_BOUNDSHEET, d);
  }
  SharedStrings(stream, strings, total);
  Record(stream, REC_EOF, {});

  for (size_t i = 0; i < m_impl->sheets.size(); ++i) {
    const WriterSheet& s = m_impl->sheets[i];
    // Positions are stored rather than pointers because the growing stream may move its buffer.
    // This must come before the sheet's BOF, which is where the offset has to point.
    Set32(stream.data() + offsetAt[i], static_cast<uint32_t>(stream.size()));
    Record(stream, REC_BOF, Bof(0x0010));
    uint32_t firstRow = 0, lastRow = 0;
    uint16_t firstCol = 0, lastCol = 0;
    if (!s.cells.empty()) {
      // The starts begin past the grid so that the first cell lowers them; an empty sheet keeps
      // zeros throughout.
      firstRow = SHEETBOOK_MAX_ROWS;
      firstCol = SHEETBOOK_MAX_COLUMNS;
      for (const auto& c : s.cells) {
        const uint32_t row = c.first / SHEETBOOK_MAX_COLUMNS;
        const uint16_t col = static_cast<uint16_t>(c.first % SHEETBOOK_MAX_COLUMNS);
        firstRow = std::min(firstRow, row);
        // The ends are exclusive: cells in rows 2 to 4 are written as 2 and 5.
        lastRow = std::max(lastRow, row + 1);
        firstCol = std::min(firstCol, col);
        lastCol = std::max<uint16_t>(lastCol, static_cast<uint16_t>(col + 1));
      }
    }
    std::vector<uint8_t> dim;
    Put32(dim, firstRow);
    Put32(dim, lastRow);
    Put16(dim, firstCol);
    Put16(dim, lastCol);
    Put16(dim, 0);
    Record(stream, REC_DIMENSIONS, dim);
    // Map order writes the cells row by row, and by column within a row.
    for (const auto& c : s.cells) {
      std::vector<uint8_t> d;
      Put16(d, c.first / SHEETBOOK_MAX_COLUMNS);
      Put16(d, c.first % SHEETBOOK_MAX_COLUMNS);
      Put16(d, 0);  // cell format 0: General
      if (c.second.text) {
        // The first pass entered each text, so this lookup finds it and adds nothing.
        Put32(d, index[c.second.value]);
        Record(stream, REC_LABELSST, d);
      } else {
        PutDouble(d, c.second.number);
        Record(stream, REC_NUMBER, d);
      }
    }
    Record(stream, REC_EOF, {});
  }
  return KR_SheetBookWrapStream(stream, file);
}
