// The workbook stream: globals (code page, sheets, shared strings, number formats) and the
// cell records of each sheet, read into displayed texts.
#include <math.h>

#include "SheetBookInternal.h"

using namespace sheetbook;

namespace {

// Sheets are numbered in 16 bits inside a workbook.
const size_t kMaxSheets = 65535;

// One record of the stream. The data pointer refers into the stream's own buffer, so a Record
// stays usable as long as that vector is neither changed nor destroyed.
struct Record {
  uint16_t type;
  const uint8_t* data;
  size_t length;
};

// Walks the records of a stream from an offset; a record that runs past the stream is an error.
class RecordCursor {
 public:
  // Keeps a reference to the stream, not a copy. Starting offsets must not exceed the stream size,
  // because PeekType subtracts the position from the size without a check of its own.
  RecordCursor(const std::vector<uint8_t>& s, size_t pos) : m_s(s), m_pos(pos) {}
  // 1: a record, 0: end of the stream, <0: error code.
  int Next(Record& r) {
    if (m_pos >= m_s.size()) return 0;
    // A record header is four bytes: 16-bit type, then 16-bit length. One to three leftover bytes
    // cannot be a header and count as damage, unlike a stream that ends exactly on a record
    // boundary.
    if (m_s.size() - m_pos < 4) return -SHEETBOOK_E_BAD_RECORD;
    r.type = Le16(&m_s[m_pos]);
    r.length = Le16(&m_s[m_pos + 2]);
    // Compared as remaining bytes against length. The check above guarantees at least four bytes,
    // so the unsigned subtraction cannot wrap.
    if (m_s.size() - m_pos - 4 < r.length) return -SHEETBOOK_E_BAD_RECORD;
    // Formed from data() rather than by indexing, since an empty record at the very end of the
    // stream gives an offset equal to the size.
    r.data = m_s.data() + m_pos + 4;
    m_pos += 4 + r.length;
    return 1;
  }
  // Looks at the next type without moving, so that callers can gather CONTINUE records and leave
  // any other record for the main loop. The -1 for a missing header equals no 16-bit type.
  int PeekType() const { return m_s.size() - m_pos >= 4 ? Le16(&m_s[m_pos]) : -1; }
  size_t Pos() const { return m_pos; }

 private:
  const std::vector<uint8_t>& m_s;
  size_t m_pos;
};

// Reads across a record and its CONTINUE records. Characters of a string that cross into the next
// record are preceded there by one option byte that restates their width.
class Segments {
 public:
  // Stores the pointer and length only; the bytes must outlive this object. Segments have to be
  // added in stream order.
  void Add(const uint8_t* p, size_t n) { m_segs.push_back({p, n}); }
  // Copies n bytes, crossing segment borders as plain data without an option byte. A null out just
  // advances. On false the position has moved and out may be partly filled.
  bool Bytes(size_t n, uint8_t* out) {
    while (n > 0) {
      // Settle steps over used-up and empty segments first, so the take below is at least one byte
      // and the loop progresses.
      if (!Settle()) return false;
      size_t take = std::min(n, m_segs[m_i].second - m_off);
      if (out) {
        memcpy(out, m_segs[m_i].first + m_off, take);
        out += take;
      }
      m_off += take;
      n -= take;
    }
    return true;
  }
  // The count is 64 bits wide because the caller's sum of formatting runs and extra data can
  // exceed 32 bits.
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (!Settle()) return false;
      size_t take = static_cast<size_t>(std::min<uint64_t>(n, m_segs[m_i].second - m_off));
      m_off += take;
      n -= take;
    }
    return true;
  }
  // Does not use Settle, because crossing a border inside a string consumes an option byte.
  // Example: five wide characters with four bytes left in the segment give two characters; if the
  // next segment starts with option byte 0, the other three are read as single bytes. A count of
  // zero touches nothing, so an empty string at a segment's end leaves the next segment untouched.
  bool Chars(size_t count, bool wide, std::u16string& out) {
    out.clear();
    while (count > 0) {
      if (m_i < m_segs.size() && m_off >= m_segs[m_i].second) {
        ++m_i;
        m_off = 0;
        // The next segment must hold at least its option byte. An empty one fails here, while
        // Settle would have skipped it.
        if (m_i >= m_segs.size() || m_segs[m_i].second < 1) return false;
        wide = (m_segs[m_i].first[0] & 1) != 0;
        m_off = 1;
        continue;
      }
      if (m_i >= m_segs.size()) return false;
      const size_t left = m_segs[m_i].second - m_off;
      const uint8_t* p = m_segs[m_i].first + m_off;
      if (wide) {
        size_t n = std::min(count, left / 2);
        if (n == 0) return false;  // a character cut between records
        for (size_t k = 0; k < n; ++k) out.push_back(static_cast<char16_t>(Le16(p + 2 * k)));
        m_off += 2 * n;
        count -= n;
      } else {
        size_t n = std::min(count, left);
        // A narrow character is the low byte of a UTF-16 unit whose high byte is zero, so it
        // widens directly to U+0000..U+00FF.
        for (size_t k = 0; k < n; ++k) out.push_back(p[k]);
        m_off += n;
        count -= n;
      }
    }
    return true;
  }
  // An XLUnicodeString (16-bit count) or its 8-bit-count short form, without rich text or extras.
  bool String(bool shortCount, std::u16string& out) {
    // The header is the count, one or two bytes, followed by one flag byte whose lowest bit
    // selects 16-bit characters.
    uint8_t h[3];
    if (!Bytes(shortCount ? 2 : 3, h)) return false;
    size_t cch = shortCount ? h[0] : Le16(h);
    uint8_t flags = shortCount ? h[1] : h[2];
    return Chars(cch, (flags & 1) != 0, out);
  }

 private:
  // Moves to the next unread byte. The loop, rather than a single step, is what passes over
  // several empty segments in a row. False means the segments are exhausted.
  bool Settle() {
    while (m_i < m_segs.size() && m_off >= m_segs[m_i].second) {
      ++m_i;
      m_off = 0;
    }
    return m_i < m_segs.size();
  }
  std::vector<std::pair<const uint8_t*, size_t>> m_segs;
  // Read position: segment index and byte offset in it. The offset may rest at a segment's end
  // until the next read decides how to cross.
  size_t m_i = 0, m_off = 0;
};

// Folds a-z only; other characters, accented or Chinese ones included, must match exactly.
bool SameAsciiCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char16_t>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char16_t>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// "0", "0.0", "0.00", ... give their decimals; any other format is shown as General (-1).
int FixedDecimals(const std::u16string& f) {
  // "0" gives 0 and "0.00" has four characters, so it gives 2. "0.", "0%" and "0.0%" all give -1.
  if (f.empty() || f[0] != '0') return -1;
  if (f.size() == 1) return 0;
  if (f[1] != '.' || f.size() < 3) return -1;
  for (size_t i = 2; i < f.size(); ++i)
    if (f[i] != '0') return -1;
  return static_cast<int>(f.size() - 2);
}

// Codes without a case of their own are shown as #N/A.
const char16_t* ErrorValueText(uint8_t code) {
  switch (code) {
    case 0x00:
      return u"#NULL!";
    case 0x07:
      return u"#DIV/0!";
    case 0x0F:
      return u"#VALUE!";
    case 0x17:
      return u"#REF!";
    case 0x1D:
      return u"#NAME?";
    case 0x24:
      return u"#NUM!";
    default:
      return u"#N/A";
  }
}

// Unpacks a 32-bit packed number. Bit 1 selects a 30-bit integer over the top of a double, and bit
// 0 asks for division by 100. Example: 4939 is 1234 * 4 + 3, so both bits are set and the result
// is 1234 / 100 = 12.34.
double RkValue(uint32_t rk) {
  double v;
  if (rk & 2) {
    // The shift is done on the signed type to keep negative values: 0xFFFFFFFE is -2 and becomes
    // -1.
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    // The upper 30 bits are the top of an IEEE double and the other 34 bits are zero. Example:
    // 0x3FF00000 becomes 1.0.
    uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

// What a BOUNDSHEET record says of a sheet; the offset counts from the start of the workbook
// stream.
struct SheetEntry {
  uint32_t offset;
  std::u16string name;
};

// Globals has to run before Sheet, because the cells refer by index to the strings and formats it
// collects. One reader serves all sheets of a workbook, which lets m_parsed add up across the
// calls.
class BookReader {
 public:
  explicit BookReader(const std::vector<uint8_t>& s) : m_s(s) {}

  // Appends to sheets in record order and leaves codePage alone if the stream has no CODEPAGE
  // record. Stops at the first error, so the outputs may then be partly filled.
  int Globals(int& codePage, std::vector<SheetEntry>& sheets) {
    RecordCursor cur(m_s, 0);
    Record r;
    int n = cur.Next(r);
    if (n < 0) return -n;
    if (n == 0) return SHEETBOOK_E_BAD_RECORD;
    int bof = CheckBof(r);
    if (bof != SHEETBOOK_OK) return bof;
    for (;;) {
      n = cur.Next(r);
      if (n < 0) return -n;
      // A stream that ends on a record boundary without an EOF record is accepted as the end of
      // the globals.
      if (n == 0 || r.type == REC_EOF) break;
      switch (r.type) {
        case REC_FILEPASS:
          return SHEETBOOK_E_ENCRYPTED;
        case REC_CODEPAGE:
          if (r.length < 2) return SHEETBOOK_E_BAD_RECORD;
          codePage = Le16(r.data);
          break;
        case REC_BOUNDSHEET: {
          // Four bytes of offset, two of state and kind, and at least two of name header. State
          // and kind are not looked at, so hidden sheets are listed like visible ones.
          if (r.length < 8) return SHEETBOOK_E_BAD_RECORD;
          if (sheets.size() >= kMaxSheets) return SHEETBOOK_E_LIMIT;
          Segments seg;
          seg.Add(r.data + 6, r.length - 6);
          SheetEntry e;
          e.offset = Le32(r.data);
          if (!seg.String(true, e.name)) return SHEETBOOK_E_BAD_RECORD;
          // Ensures that the cursor made later in Sheet starts inside the stream.
          if (e.offset >= m_s.size()) return SHEETBOOK_E_BAD_RECORD;
          sheets.push_back(e);
          break;
        }
        case REC_FORMAT: {
          if (r.length < 5) return SHEETBOOK_E_BAD_RECORD;
          Segments seg;
          seg.Add(r.data + 2, r.length - 2);
          std::u16string f;
          if (!seg.String(false, f)) return SHEETBOOK_E_BAD_RECORD;
          // A later FORMAT record with the same identifier replaces the earlier one.
          m_formats[Le16(r.data)] = FixedDecimals(f);
          break;
        }
        case REC_XF:
          if (r.length < 4) return SHEETBOOK_E_BAD_RECORD;
          // The position in this vector is the format number that cells carry, so each XF record
          // must add exactly one entry. A short record is therefore an error and not skipped.
          m_xfFormat.push_back(Le16(r.data + 2));
          break;
        case REC_SST: {
          Segments seg;
          seg.Add(r.data, r.length);
          // The CONTINUE records are gathered before parsing because a string may cross from one
          // to the next. Reusing r is harmless, as the segments already hold the pointers.
          while (cur.PeekType() == REC_CONTINUE) {
            if ((n = cur.Next(r)) < 0) return -n;
            seg.Add(r.data, r.length);
          }
          int sst = ReadStrings(seg);
          if (sst != SHEETBOOK_OK) return sst;
          break;
        }
        default:
          break;
      }
    }
    return SHEETBOOK_OK;
  }

  // Reads the cells of one sheet's substream into the sheet.
  int Sheet(uint32_t offset, CKR_Sheet::Impl& sheet) {
    RecordCursor cur(m_s, offset);
    Record r;
    int n = cur.Next(r);
    if (n < 0) return -n;
    // Only the record type is checked here; the version was checked on the globals.
    if (n == 0 || r.type != REC_BOF) return SHEETBOOK_E_BAD_RECORD;
    // Counts open BOF records, so the EOF of an embedded chart does not end the sheet.
    int depth = 1;
    // Set by a formula whose result is text, until the STRING record with that text arrives;
    // pendingKey is the cell that waits for it.
    bool pendingString = false;
    uint32_t pendingKey = 0;
    while (depth > 0) {
      n = cur.Next(r);
      if (n < 0) return -n;
      if (n == 0) break;
      if (r.type == REC_BOF) {
        ++depth;
        continue;
      }
      if (r.type == REC_EOF) {
        --depth;
        continue;
      }
      if (depth > 1) continue;  // an embedded chart or object: nothing of it is read
      // A STRING record that no formula waits for falls through to Cell, which ignores it.
      if (r.type == REC_STRING && pendingString) {
        Segments seg;
        seg.Add(r.data, r.length);
        while (cur.PeekType() == REC_CONTINUE) {
          if ((n = cur.Next(r)) < 0) return -n;
          seg.Add(r.data, r.length);
        }
        std::u16string text;
        if (!seg.String(false, text)) return SHEETBOOK_E_BAD_RECORD;
        pendingString = false;
        PutText(sheet, pendingKey, text);
        // Set after PutText, which clears the flag. The test for empty text matters: PutText has
        // erased that cell, and operator[] would create it again.
        if (!text.empty()) sheet.cells[pendingKey].formula = true;
        continue;
      }
      int c = Cell(r, sheet, pendingString, pendingKey);
      if (c != SHEETBOOK_OK) return c;
    }
    // Adds the bytes walked in this substream, nested ones included. Example: in a stream of 1000
    // bytes, two entries pointing at the same 600-byte sheet add up to 1200 and fail at the
    // second.
    m_parsed += cur.Pos() - offset;
    // Substreams of an honest workbook do not overlap; more bytes than the stream holds means
    // sheets that point into each other.
    if (m_parsed > m_s.size()) return SHEETBOOK_E_BAD_RECORD;
    return SHEETBOOK_OK;
  }

 private:
  // BIFF2 to BIFF4 have their own BOF identifiers. Later versions share one, so the version word
  // is needed to tell BIFF5 (0x0500) from BIFF8 (0x0600).
  static int CheckBof(const Record& r) {
    if (r.type == REC_BOF_BIFF2 || r.type == REC_BOF_BIFF3 || r.type == REC_BOF_BIFF4) return SHEETBOOK_E_OLD_FORMAT;
    if (r.type != REC_BOF || r.length < 4) return SHEETBOOK_E_BAD_RECORD;
    if (Le16(r.data) < 0x0600) return SHEETBOOK_E_OLD_FORMAT;
    return SHEETBOOK_OK;
  }

  // Each entry is a 3-byte header, an optional run count, an optional extra size, the characters,
  // then the run and extra data. The optional sizes stand before the characters, so both must be
  // read first to know how much to skip afterwards.
  int ReadStrings(Segments& seg) {
    uint8_t h[8];
    if (!seg.Bytes(8, h)) return SHEETBOOK_E_BAD_RECORD;
    const uint32_t unique = Le32(h + 4);
    if (unique > SHEETBOOK_MAX_STRINGS) return SHEETBOOK_E_LIMIT;
    m_strings.clear();
    // A string takes at least three header bytes, so the stream size bounds the reservation
    // whatever the count claims: a 9000-byte stream reserves at most 3001 entries.
    m_strings.reserve(std::min<size_t>(unique, m_s.size() / 3 + 1));
    for (uint32_t i = 0; i < unique; ++i) {
      uint8_t sh[3];
      if (!seg.Bytes(3, sh)) return SHEETBOOK_E_BAD_STRINGS;
      const size_t cch = Le16(sh);
      const uint8_t flags = sh[2];
      uint16_t runs = 0;
      uint32_t ext = 0;
      uint8_t tmp[4];
      if (flags & 0x08) {
        if (!seg.Bytes(2, tmp)) return SHEETBOOK_E_BAD_STRINGS;
        runs = Le16(tmp);
      }
      if (flags & 0x04) {
        if (!seg.Bytes(4, tmp)) return SHEETBOOK_E_BAD_STRINGS;
        ext = Le32(tmp);
      }
      std::u16string text;
      if (!seg.Chars(cch, (flags & 1) != 0, text)) return SHEETBOOK_E_BAD_STRINGS;
      // Formatting runs take four bytes each. Two runs and 20 extra bytes skip 28; missing this
      // would read the next header from the wrong place.
      if (!seg.Skip(uint64_t(runs) * 4 + ext)) return SHEETBOOK_E_BAD_STRINGS;
      m_strings.push_back(std::move(text));
    }
    return SHEETBOOK_OK;
  }

  // Maps a cell's format number to a decimal count, -1 being General. Formats defined in the file
  // win over the built-in ones, and an unknown format number falls back to General.
  int Decimals(uint16_t xf) const {
    if (xf >= m_xfFormat.size()) return -1;
    const uint16_t fmt = m_xfFormat[xf];
    auto it = m_formats.find(fmt);
    if (it != m_formats.end()) return it->second;
    if (fmt == 1) return 0;  // built-in "0"
    if (fmt == 2) return 2;  // built-in "0.00"
    return -1;
  }

  // An empty text removes the cell, so the map holds non-empty cells only and CellCount and the
  // used range ignore it. For repeated records of a cell, the last one wins.
  static void PutText(CKR_Sheet::Impl& sheet, uint32_t key, const std::u16string& text) {
    if (text.empty()) {
      sheet.cells.erase(key);
      return;
    }
    // This may be a cell that an earlier record filled, so every field is set anew.
    KR_SheetCell& c = sheet.cells[key];
    c.kind = SHEETCELL_TEXT;
    c.formula = false;
    c.number = 0;
    c.text = text;
  }

  // Clears the formula flag; the FORMULA case sets it again afterwards. A value that is not finite
  // keeps the number kind but shows #NUM!.
  void PutNumber(CKR_Sheet::Impl& sheet, uint32_t key, double v, uint16_t xf) {
    KR_SheetCell& c = sheet.cells[key];
    c.kind = SHEETCELL_NUMBER;
    c.formula = false;
    c.number = v;
    c.text = NumberText(v, Decimals(xf));
  }

  // The raw byte stays in number: error code 7 is shown as #DIV/0! and stored as 7.
  static void PutBoolErr(CKR_Sheet::Impl& sheet, uint32_t key, uint8_t value, bool error) {
    KR_SheetCell& c = sheet.cells[key];
    c.kind = error ? SHEETCELL_ERROR : SHEETCELL_BOOLEAN;
    c.formula = false;
    c.number = value;
    c.text = error ? ErrorValueText(value) : (value ? u"TRUE" : u"FALSE");
  }

  // Reads row and column from the first four bytes of a cell record. Row 2, column 3 gives 2 * 256
  // + 3 = 515. The column check keeps keys unique, since column 256 of row 0 would share its key
  // with column 0 of row 1.
  static int Key(const uint8_t* p, uint32_t& key) {
    const uint16_t row = Le16(p), col = Le16(p + 2);
    if (col >= SHEETBOOK_MAX_COLUMNS) return SHEETBOOK_E_LIMIT;
    key = uint32_t(row) * SHEETBOOK_MAX_COLUMNS + col;
    return SHEETBOOK_OK;
  }

  // Handles one record at the sheet's own level. Lengths are checked before any field is read, and
  // the two pending arguments carry a text formula over to the STRING record that Sheet handles.
  int Cell(const Record& r, CKR_Sheet::Impl& sheet, bool& pendingString, uint32_t& pendingKey) {
    uint32_t key = 0;
    int k;
    switch (r.type) {
      case REC_DIMENSIONS:
        if (r.length < 12) return SHEETBOOK_E_BAD_RECORD;
        // These ends are exclusive, so equality with the limit is allowed. They are checked but
        // not kept; the used range comes from the cells themselves.
        if (Le32(r.data + 4) > SHEETBOOK_MAX_ROWS || Le16(r.data + 10) > SHEETBOOK_MAX_COLUMNS)
          return SHEETBOOK_E_LIMIT;
        return SHEETBOOK_OK;
      case REC_LABELSST: {
        if (r.length < 10) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        const uint32_t isst = Le32(r.data + 6);
        if (isst >= m_strings.size()) return SHEETBOOK_E_BAD_STRINGS;
        PutText(sheet, key, m_strings[isst]);
        return SHEETBOOK_OK;
      }
      case REC_LABEL:
      case REC_RSTRING: {
        // Six bytes of row, column and format, then a 3-byte string header. Formatting runs that
        // follow the text of an RSTRING stay unread.
        if (r.length < 9) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        Segments seg;
        seg.Add(r.data + 6, r.length - 6);
        std::u16string text;
        if (!seg.String(false, text)) return SHEETBOOK_E_BAD_RECORD;
        PutText(sheet, key, text);
        return SHEETBOOK_OK;
      }
      case REC_NUMBER:
        if (r.length < 14) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        PutNumber(sheet, key, LeDouble(r.data + 6), Le16(r.data + 4));
        return SHEETBOOK_OK;
      case REC_RK:
        if (r.length < 10) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        PutNumber(sheet, key, RkValue(Le32(r.data + 6)), Le16(r.data + 4));
        return SHEETBOOK_OK;
      case REC_MULRK: {
        // Row and first column, then six bytes per cell (format and packed number), then the last
        // column. Columns 3 to 5 therefore need 4 + 18 + 2 = 24 bytes.
        if (r.length < 6 || (r.length - 6) % 6 != 0) return SHEETBOOK_E_BAD_RECORD;
        const size_t n = (r.length - 6) / 6;
        const uint16_t row = Le16(r.data), first = Le16(r.data + 2);
        const uint16_t last = Le16(r.data + r.length - 2);
        // The column span must agree with the cell count taken from the length. A run of no cells
        // is rejected too.
        if (last < first || size_t(last - first + 1) != n) return SHEETBOOK_E_BAD_RECORD;
        if (last >= SHEETBOOK_MAX_COLUMNS) return SHEETBOOK_E_LIMIT;
        for (size_t i = 0; i < n; ++i) {
          const uint8_t* p = r.data + 4 + 6 * i;
          PutNumber(sheet, uint32_t(row) * SHEETBOOK_MAX_COLUMNS + first + i, RkValue(Le32(p + 2)), Le16(p));
        }
        return SHEETBOOK_OK;
      }
      case REC_FORMULA: {
        if (r.length < 20) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        const uint8_t* v = r.data + 6;
        // A new formula drops a text still awaited by the previous one. Other cell records leave
        // the wait in place, so records may stand between a formula and its STRING.
        pendingString = false;
        // A double with its top 16 bits set is a NaN, so that pattern marks a result that is no
        // number, and the first byte then tells its type.
        if (Le16(v + 6) != 0xFFFF) {
          PutNumber(sheet, key, LeDouble(v), Le16(r.data + 4));
        } else if (v[0] == 0) {  // the text follows in a STRING record
          pendingString = true;
          pendingKey = key;
          // Returns before the formula flag is set; Sheet sets it once the text is there.
          return SHEETBOOK_OK;
        } else if (v[0] == 1 || v[0] == 2) {
          PutBoolErr(sheet, key, v[2], v[0] == 2);
        } else {
          sheet.cells.erase(key);  // an empty text
          return SHEETBOOK_OK;
        }
        // Must follow the Put calls, as both clear the flag.
        sheet.cells[key].formula = true;
        return SHEETBOOK_OK;
      }
      case REC_BOOLERR:
        if (r.length < 8) return SHEETBOOK_E_BAD_RECORD;
        if ((k = Key(r.data, key)) != SHEETBOOK_OK) return k;
        PutBoolErr(sheet, key, r.data[6], r.data[7] != 0);
        return SHEETBOOK_OK;
      default:
        return SHEETBOOK_OK;  // BLANK, MULBLANK and every record that holds no value
    }
  }

  // Refers to the caller's stream, which has to outlive the reader.
  const std::vector<uint8_t>& m_s;
  std::vector<std::u16string> m_strings;
  std::vector<uint16_t> m_xfFormat;
  // Format identifier to decimals, -1 for a format shown as General.
  std::map<uint16_t, int> m_formats;
  size_t m_parsed = 0;
};

// One shared cell lets lookups return a reference without adding an entry for a missing cell.
const KR_SheetCell& EmptyCell() {
  static const KR_SheetCell empty;
  return empty;
}

}  // namespace

CKR_Sheet::CKR_Sheet() : m_impl(new Impl) {}
CKR_Sheet::~CKR_Sheet() {
  delete m_impl;
}
// Each sheet owns its Impl and deletes it, so copying must duplicate the contents and not the
// pointer.
CKR_Sheet::CKR_Sheet(const CKR_Sheet& o) : m_impl(new Impl(*o.m_impl)) {}
CKR_Sheet& CKR_Sheet::operator=(const CKR_Sheet& o) {
  if (this != &o) *m_impl = *o.m_impl;
  return *this;
}
const std::u16string& CKR_Sheet::Name() const {
  return m_impl->name;
}
KR_SheetRange CKR_Sheet::UsedRange() const {
  return m_impl->range;
}
size_t CKR_Sheet::CellCount() const {
  return m_impl->cells.size();
}
// Positions outside the grid and cells without a value both give the shared empty cell, never an
// error.
const KR_SheetCell& CKR_Sheet::Cell(int row, int column) const {
  if (row < 0 || row >= SHEETBOOK_MAX_ROWS || column < 0 || column >= SHEETBOOK_MAX_COLUMNS) return EmptyCell();
  auto it = m_impl->cells.find(uint32_t(row) * SHEETBOOK_MAX_COLUMNS + uint32_t(column));
  return it == m_impl->cells.end() ? EmptyCell() : it->second;
}

CKR_SheetBook::CKR_SheetBook() {}
CKR_SheetBook::~CKR_SheetBook() {}

// The result is both returned and kept in m_result. Old sheets are dropped first, so a failed Open
// leaves the book empty.
int CKR_SheetBook::Open(const void* data, size_t size) {
  m_sheets.clear();
  m_codePage = 0;
  if (!data) return m_result = SHEETBOOK_E_ARGUMENT;
  if (size > SHEETBOOK_MAX_INPUT) return m_result = SHEETBOOK_E_TOO_LARGE;
  std::vector<uint8_t> stream;
  int r = ReadWorkbookStream(static_cast<const uint8_t*>(data), size, stream);
  if (r != SHEETBOOK_OK) return m_result = r;

  BookReader book(stream);
  std::vector<SheetEntry> entries;
  int codePage = 0;
  r = book.Globals(codePage, entries);
  if (r != SHEETBOOK_OK) return m_result = r;
  // Filled locally and swapped in at the end, so an error in a later sheet does not expose the
  // earlier ones.
  std::vector<CKR_Sheet> sheets(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    CKR_Sheet::Impl& s = *sheets[i].m_impl;
    s.name = entries[i].name;
    r = book.Sheet(entries[i].offset, s);
    if (r != SHEETBOOK_OK) return m_result = r;
    // A sheet without cells keeps the default range.
    if (!s.cells.empty()) {
      KR_SheetRange& g = s.range;
      // Start values beyond any position, so the first cell replaces them. Keys 515 and 1025 are
      // row 2, column 3 and row 4, column 1, which gives rows 2..4 and columns 1..3.
      g.firstRow = g.firstColumn = SHEETBOOK_MAX_COLUMNS * SHEETBOOK_MAX_ROWS;
      g.lastRow = g.lastColumn = -1;
      for (const auto& c : s.cells) {
        const int row = static_cast<int>(c.first / SHEETBOOK_MAX_COLUMNS);
        const int col = static_cast<int>(c.first % SHEETBOOK_MAX_COLUMNS);
        g.firstRow = std::min(g.firstRow, row);
        g.lastRow = std::max(g.lastRow, row);
        g.firstColumn = std::min(g.firstColumn, col);
        g.lastColumn = std::max(g.lastColumn, col);
      }
    }
  }
  m_sheets.swap(sheets);
  m_codePage = codePage;
  return m_result = SHEETBOOK_OK;
}

// The pointer is into m_sheets and ends with the next Open or the book itself.
const CKR_Sheet* CKR_SheetBook::SheetAt(int index) const {
  return index >= 0 && index < SheetCount() ? &m_sheets[size_t(index)] : nullptr;
}

// Returns the first match in workbook order, or null.
const CKR_Sheet* CKR_SheetBook::FindSheet(const std::u16string& name) const {
  for (const CKR_Sheet& s : m_sheets)
    if (SameAsciiCase(s.Name(), name)) return &s;
  return nullptr;
}

const char16_t* CKR_SheetBook::ResultText(int result) {
  switch (result) {
    case SHEETBOOK_OK:
      return u"成功";
    case SHEETBOOK_E_ARGUMENT:
      return u"参数无效";
    case SHEETBOOK_E_TOO_LARGE:
      return u"工作簿文件过大";
    case SHEETBOOK_E_NOT_WORKBOOK:
      return u"不是Excel工作簿文件";
    case SHEETBOOK_E_TRUNCATED:
      return u"工作簿文件不完整";
    case SHEETBOOK_E_BAD_CHAIN:
      return u"工作簿文件的扇区链损坏";
    case SHEETBOOK_E_BAD_DIRECTORY:
      return u"工作簿文件的目录损坏";
    case SHEETBOOK_E_NO_WORKBOOK:
      return u"文件中没有工作簿数据";
    case SHEETBOOK_E_OLD_FORMAT:
      return u"不支持Excel 97以前的工作簿格式";
    case SHEETBOOK_E_ENCRYPTED:
      return u"工作簿已加密，无法读取";
    case SHEETBOOK_E_BAD_RECORD:
      return u"工作簿记录损坏";
    case SHEETBOOK_E_BAD_STRINGS:
      return u"工作簿的共享字符串表损坏";
    case SHEETBOOK_E_LIMIT:
      return u"工作簿的行数、列数或字符串数超出限制";
    case SHEETBOOK_E_NO_SHEET:
      return u"工作簿中没有该工作表";
    default:
      return u"未知错误";
  }
}
