// Builders for the tests: BIFF8 records and workbook streams by hand, and compound files of
// both versions with or without mini stream, independent of the library's writer.
#pragma once

#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "SheetBook.h"

namespace sheetbook_test {

// Builds test workbooks from the bytes up and converts text between UTF-8 and UTF-16 for
// comparing. Rec appends little-endian records to a byte run; BiffBook gathers global records and
// one Rec per sheet, and its Stream() joins them and then fills in where each sheet starts. The
// stream goes into a compound file either through Wrap, which calls the library, or through
// BuildCompound, which lays out the sectors itself. The builders mostly write what they are told
// without checking it, so tests can also make damaged input.
inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // U+4E0A becomes E4 B8 8A. A surrogate half also lands here and gets three bytes of its own,
      // so characters beyond the first plane do not come out as valid UTF-8.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// UTF-8 without surrogates (the fixtures hold no characters beyond the first plane).
inline std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      out.push_back(char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
      i += 2;
    } else if (i + 2 < s.size()) {
      // Any lead byte not taken above is read as the start of three bytes, and the continuation
      // bytes are not checked.
      out.push_back(char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
      i += 3;
    } else {
      // A sequence cut off at the end of the input is dropped, and what was converted before it is
      // returned.
      break;
    }
  }
  return out;
}

// Appends the low 16 bits, low byte first, and drops the rest: 0x0203 becomes 03 02.
inline void P16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
inline void P32(std::vector<uint8_t>& o, uint32_t v) {
  P16(o, v & 0xFFFF);
  P16(o, v >> 16);
}
// Copies the bit pattern and writes it low half first, so the bytes do not depend on the host's
// byte order. 1.0 becomes six zero bytes, then F0 3F.
inline void PDouble(std::vector<uint8_t>& o, double d) {
  uint64_t b;
  memcpy(&b, &d, 8);
  P32(o, uint32_t(b));
  P32(o, uint32_t(b >> 32));
}
// There is no bounds check: off + 3 must lie inside the vector.
inline uint32_t Le32At(const std::vector<uint8_t>& v, size_t off) {
  return uint32_t(v[off]) | uint32_t(v[off + 1]) << 8 | uint32_t(v[off + 2]) << 16 | uint32_t(v[off + 3]) << 24;
}
// Overwrites four existing bytes and does not grow the vector, so the field must have been written
// before.
inline void SetLe32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = uint8_t(x >> (8 * i));
}
// Writes characters only; the count and the width flag before them are the caller's task. The
// narrow form keeps the low byte, so it suits characters below 0x100.
inline void Chars(std::vector<uint8_t>& o, const std::u16string& s, bool wide) {
  for (char16_t c : s) {
    if (wide)
      P16(o, c);
    else
      o.push_back(uint8_t(c));
  }
}

// A run of records.
struct Rec {
  std::vector<uint8_t> b;
  // Type, length, data. The length field has 16 bits and long data is not split into CONTINUE
  // records, so d must stay below 65536 bytes.
  void Raw(uint16_t type, const std::vector<uint8_t>& d) {
    P16(b, type);
    P16(b, uint32_t(d.size()));
    b.insert(b.end(), d.begin(), d.end());
  }
  static std::vector<uint8_t> Head(uint16_t r, uint16_t c, uint16_t xf) {
    std::vector<uint8_t> d;
    P16(d, r);
    P16(d, c);
    P16(d, xf);
    return d;
  }
  // xf is an index into the workbook's XF records, counted from 0 in the order of the BiffBook::Xf
  // calls.
  void Number(uint16_t r, uint16_t c, uint16_t xf, double v) {
    auto d = Head(r, c, xf);
    PDouble(d, v);
    Raw(0x0203, d);
  }
  // i counts from 0 in the shared string table and is not checked, so a test can point past the
  // table's end.
  void LabelSst(uint16_t r, uint16_t c, uint32_t i) {
    auto d = Head(r, c, 0);
    P32(d, i);
    Raw(0x00FD, d);
  }
  // Bit 0 of rk divides by 100 and bit 1 marks an integer in the upper 30 bits; otherwise those
  // bits are the top of a double. 0x0E9A is 3738, with bit 1 set, and 3738 >> 2 is 934.
  void Rk(uint16_t r, uint16_t c, uint32_t rk) {
    auto d = Head(r, c, 0);
    P32(d, rk);
    Raw(0x027E, d);
  }
  void MulRk(uint16_t r, uint16_t first, std::initializer_list<uint32_t> rks) {
    std::vector<uint8_t> d;
    P16(d, r);
    P16(d, first);
    for (uint32_t rk : rks) {
      P16(d, 0);
      P32(d, rk);
    }
    // The record ends with its last column: three values from column 1 give 3. The list must not
    // be empty, or this would fall before the first column.
    P16(d, uint32_t(first + rks.size() - 1));
    Raw(0x00BD, d);
  }
  void Label(uint16_t r, uint16_t c, const std::u16string& s, bool wide) {
    auto d = Head(r, c, 0);
    P16(d, uint32_t(s.size()));
    d.push_back(wide ? 1 : 0);
    Chars(d, s, wide);
    Raw(0x0204, d);
  }
  // The 25-byte body of a formula cell. The expression is the constant 1 whatever the cached
  // value, so a test that sees another value knows it came from the cache.
  static std::vector<uint8_t> Formula(uint16_t r, uint16_t c, const uint8_t value[8]) {
    auto d = Head(r, c, 0);
    d.insert(d.end(), value, value + 8);
    P16(d, 0);  // options
    P32(d, 0);
    P16(d, 3);          // three bytes of parsed expression
    d.push_back(0x1E);  // an integer constant
    P16(d, 1);
    return d;
  }
  void FormulaNumber(uint16_t r, uint16_t c, double v) {
    std::vector<uint8_t> val;
    PDouble(val, v);
    Raw(0x0006, Formula(r, c, val.data()));
  }
  // FF FF in the last two bytes says the result is not a double. The first byte then gives its
  // type: 0 text, 1 boolean, 2 error, 3 empty text; v is the boolean or the error code.
  void FormulaSpecial(uint16_t r, uint16_t c, uint8_t type, uint8_t v) {
    const uint8_t val[8] = {type, 0, v, 0, 0, 0, 0xFF, 0xFF};
    Raw(0x0006, Formula(r, c, val));
  }
  // A text result: the formula, a shared-formula record between, and the text in a STRING record
  // that continues into a CONTINUE record.
  void FormulaString(uint16_t r, uint16_t c, const std::u16string& s, bool shrfmlaBetween) {
    FormulaSpecial(r, c, 0, 0);
    if (shrfmlaBetween) Raw(0x04BC, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const size_t half = s.size() / 2;
    std::vector<uint8_t> d;
    // The count covers the whole text although only the first half follows here; a text of four
    // characters is split two and two.
    P16(d, uint32_t(s.size()));
    d.push_back(1);
    Chars(d, s.substr(0, half), true);
    Raw(0x0207, d);
    // Text that goes on in a CONTINUE starts with a new width flag, here 1 for 16-bit characters.
    std::vector<uint8_t> k{1};
    Chars(k, s.substr(half), true);
    Raw(0x003C, k);
  }
  void BoolErr(uint16_t r, uint16_t c, uint8_t v, bool err) {
    auto d = Head(r, c, 0);
    d.push_back(v);
    d.push_back(err ? 1 : 0);
    Raw(0x0205, d);
  }
  void Blank(uint16_t r, uint16_t c) { Raw(0x0201, Head(r, c, 0)); }
  void MulBlank(uint16_t r, uint16_t first, uint16_t last) {
    std::vector<uint8_t> d;
    P16(d, r);
    P16(d, first);
    // An int counter, because a 16-bit one would wrap and loop forever if last were 65535.
    for (int i = first; i <= last; ++i) P16(d, 0);
    P16(d, last);
    Raw(0x00BE, d);
  }
  // r1 and c1 are one past the last row and column, so 65536 and 256 are the largest that fit a
  // BIFF8 sheet.
  void Dimensions(uint32_t r0, uint32_t r1, uint16_t c0, uint16_t c1) {
    std::vector<uint8_t> d;
    P32(d, r0);
    P32(d, r1);
    P16(d, c0);
    P16(d, c1);
    P16(d, 0);
    Raw(0x0200, d);
  }
  // An embedded chart substream whose label must not reach the sheet.
  void Chart(const std::u16string& s) {
    std::vector<uint8_t> bof;
    P16(bof, 0x0600);
    P16(bof, 0x0020);
    P32(bof, 0);
    P32(bof, 0);
    P32(bof, 0);
    Raw(0x0809, bof);
    // Uses row 0, column 0 so that a reader which fails to skip the chart would put this text into
    // the sheet's own first cell.
    Label(0, 0, s, true);
    Raw(0x000A, {});
  }
};

// A workbook stream: globals, then the sheets.
class BiffBook {
 public:
  // Changes the BOF of the globals only; the sheets' BOF records stay at 0x0600.
  void Version(uint16_t v) { m_version = v; }
  void Format(uint16_t index, const std::u16string& f) {
    std::vector<uint8_t> d;
    P16(d, index);
    P16(d, uint32_t(f.size()));
    d.push_back(0);
    Chars(d, f, false);
    m_globals.Raw(0x041E, d);
  }
  // Only the number format is set; the other fields of the 20-byte record are zero. The first call
  // defines index 0, the next index 1, and so on.
  void Xf(uint16_t format) {
    std::vector<uint8_t> d;
    P16(d, 0);
    P16(d, format);
    d.resize(20, 0);
    m_globals.Raw(0x00E0, d);
  }
  // Writes a length field that need not match the zero bytes after it: actual 2 with declared 5000
  // makes a record that runs past the stream.
  void Raw(uint16_t type, uint16_t actual, uint16_t declared) {
    P16(m_globals.b, type);
    P16(m_globals.b, declared);
    m_globals.b.resize(m_globals.b.size() + actual, 0);
  }
  // A table of `declared` unique strings holding only the ones given.
  void SstRaw(uint32_t declared, std::initializer_list<std::u16string> strings) {
    std::vector<uint8_t> d;
    P32(d, declared);
    P32(d, declared);
    for (const auto& s : strings) {
      P16(d, uint32_t(s.size()));
      d.push_back(0);
      Chars(d, s, false);
    }
    m_globals.Raw(0x00FC, d);
  }
  // "abc"; "xy上海z" switching from 8-bit to 16-bit characters in a CONTINUE; "深圳"; and "rich"
  // with two formatting runs and six extra bytes that cross into a second CONTINUE.
  void SstSplit() {
    std::vector<uint8_t> sst;
    P32(sst, 4);
    P32(sst, 4);
    P16(sst, 3);
    sst.push_back(0);
    Chars(sst, u"abc", false);
    P16(sst, 5);
    sst.push_back(0);
    Chars(sst, u"xy", false);
    // The record ends after two of the five characters that the second string announces.
    m_globals.Raw(0x00FC, sst);
    std::vector<uint8_t> c1{1};
    Chars(c1, u"上海z", true);
    P16(c1, 2);
    c1.push_back(1);
    Chars(c1, u"深圳", true);
    P16(c1, 4);
    // Flag 0x0C means formatting runs (8) and extra bytes (4) with 8-bit characters. Their counts,
    // 2 runs and 6 bytes, come before the text, and the data itself after it.
    c1.push_back(0x0C);
    P16(c1, 2);
    P32(c1, 6);
    Chars(c1, u"rich", false);
    P32(c1, 0x00010000);  // first run
    m_globals.Raw(0x003C, c1);
    std::vector<uint8_t> c2;
    // This CONTINUE begins between runs and not inside characters, so it has no width flag.
    P32(c2, 0x00020002);  // second run
    c2.insert(c2.end(), {1, 2, 3, 4, 5, 6});
    m_globals.Raw(0x003C, c2);
  }
  void Sheet(const std::u16string& name, const Rec& body) { m_sheets.push_back({name, body, 0}); }
  // An off of 0 or 1 would be taken for one of the special values of fixedOffset.
  void SheetAtOffset(const std::u16string& name, uint32_t off) { m_sheets.push_back({name, Rec(), off}); }
  void SheetSameAsFirst(const std::u16string& name) { m_sheets.push_back({name, Rec(), 1}); }

  // Works in two passes, because a sheet's offset is known only after every BOUNDSHEET record has
  // been written. The first pass notes where each offset field lies, the second appends the sheets
  // and patches the fields.
  std::vector<uint8_t> Stream() const {
    Rec out;
    std::vector<uint8_t> bof;
    P16(bof, m_version);
    P16(bof, 0x0005);
    P32(bof, 0);
    P32(bof, 0);
    P32(bof, 0);
    out.Raw(0x0809, bof);
    out.b.insert(out.b.end(), m_globals.b.begin(), m_globals.b.end());
    std::vector<size_t> at;
    for (const auto& s : m_sheets) {
      std::vector<uint8_t> d;
      P32(d, s.fixedOffset);
      d.push_back(0);
      d.push_back(0);
      d.push_back(uint8_t(s.name.size()));
      d.push_back(1);
      Chars(d, s.name, true);
      // The offset is the first field of the record's data, so 4 skips just the type and the
      // length.
      at.push_back(out.b.size() + 4);
      out.Raw(0x0085, d);
    }
    out.Raw(0x000A, {});
    uint32_t first = 0;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
      const auto& s = m_sheets[i];
      if (s.fixedOffset == 1) {
        SetLe32(out.b, at[i], first);
        continue;
      }
      // The offset given by the test was already written in the first pass, and no substream
      // belongs to it.
      if (s.fixedOffset != 0) continue;
      // Set only when the first sheet has its own substream; otherwise sheets that refer to it get
      // offset 0.
      if (i == 0) first = uint32_t(out.b.size());
      SetLe32(out.b, at[i], uint32_t(out.b.size()));
      std::vector<uint8_t> sb;
      P16(sb, 0x0600);
      P16(sb, 0x0010);
      P32(sb, 0);
      P32(sb, 0);
      P32(sb, 0);
      out.Raw(0x0809, sb);
      out.b.insert(out.b.end(), s.body.b.begin(), s.body.b.end());
      out.Raw(0x000A, {});
    }
    return out.b;
  }

 private:
  struct SheetDef {
    std::u16string name;
    Rec body;
    uint32_t fixedOffset;  // 0: its own substream; 1: the first sheet's; else that offset
  };
  uint16_t m_version = 0x0600;
  Rec m_globals;
  std::vector<SheetDef> m_sheets;
};

inline std::vector<uint8_t> Wrap(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> f;
  KR_SheetBookWrapStream(stream, f);
  return f;
}

struct CompoundOptions {
  int shift;  // 9: version 3, 512-byte sectors; 12: version 4, 4096-byte sectors
  bool mini;  // the stream (below 4096 bytes) in the mini stream
};

// A compound file laid out as FAT sectors, DIFAT sectors, directory, then either the mini stream
// and mini FAT or the stream itself.
inline std::vector<uint8_t> BuildCompound(std::vector<uint8_t> stream, CompoundOptions o) {
  const size_t S = size_t(1) << o.shift;
  const uint32_t END = 0xFFFFFFFE, FREE = 0xFFFFFFFF;
  // Readers look for streams below the 4096-byte cutoff in the mini stream, so a short one is
  // padded to stay in ordinary sectors. streamSize is taken after the padding.
  if (!o.mini && stream.size() < 4096) stream.resize(4096, 0);
  const uint32_t streamSize = uint32_t(stream.size());
  std::vector<uint8_t> dir(S, 0);
  std::vector<std::vector<uint8_t>> chunks;  // laid out in order after the directory
  std::vector<uint8_t> miniFat;
  if (o.mini) {
    std::vector<uint8_t> ms = stream;
    // Rounds up to whole 64-byte mini sectors: 100 bytes become 128, whose mini FAT chain is 1,
    // END.
    ms.resize((ms.size() + 63) / 64 * 64, 0);
    const size_t n = ms.size() / 64;
    for (size_t i = 0; i < n; ++i) P32(miniFat, i + 1 < n ? uint32_t(i + 1) : END);
    while (miniFat.size() % S) P32(miniFat, FREE);
    // The order matters: starts[0] and starts[1] are read below as the mini stream and the mini
    // FAT.
    chunks.push_back(ms);
    chunks.push_back(miniFat);
  } else {
    chunks.push_back(stream);
  }
  auto sectorsOf = [&](size_t bytes) { return (bytes + S - 1) / S; };
  size_t D = 1;
  for (auto& c : chunks) D += sectorsOf(c.size());
  // A DIFAT sector gives up its last slot to the number of the next one, so 512 bytes list 127 FAT
  // sectors.
  const size_t perFat = S / 4, perDifat = S / 4 - 1;
  size_t F = 1, X = 0;
  // The FAT also has to cover its own and the DIFAT sectors, so both counts are recomputed until
  // they settle. With D = 14338 and 512-byte sectors, 1 and 0 become 113 and 1, which the next
  // round confirms.
  for (;;) {
    size_t f = (D + F + X + perFat - 1) / perFat;
    size_t x = f > 109 ? (f - 109 + perDifat - 1) / perDifat : 0;
    if (f == F && x == X) break;
    F = f;
    X = x;
  }
  const size_t total = F + X + D;
  std::vector<uint32_t> fat(F * perFat, FREE);
  for (size_t i = 0; i < F; ++i) fat[i] = 0xFFFFFFFD;
  for (size_t i = 0; i < X; ++i) fat[F + i] = 0xFFFFFFFC;
  const size_t dirSect = F + X;
  fat[dirSect] = END;
  std::vector<size_t> starts;
  size_t next = dirSect + 1;
  for (auto& c : chunks) {
    const size_t n = sectorsOf(c.size());
    starts.push_back(next);
    // Eight sectors from sector 2 on give entries 2 to 8 the next number and entry 9 END.
    for (size_t i = 0; i < n; ++i) fat[next + i] = i + 1 < n ? uint32_t(next + i + 1) : END;
    next += n;
  }
  // One sector more than total, because the header takes up a full sector, in version 4 as well.
  std::vector<uint8_t> file((total + 1) * S, 0);
  static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  memcpy(file.data(), sig, 8);
  auto s16 = [&](size_t off, uint16_t v) {
    file[off] = uint8_t(v);
    file[off + 1] = uint8_t(v >> 8);
  };
  s16(24, 0x3E);
  s16(26, o.shift == 9 ? 3 : 4);
  s16(28, 0xFFFE);
  s16(30, uint16_t(o.shift));
  s16(32, 6);
  // The number of directory sectors, which version 3 requires to be zero.
  SetLe32(file, 40, o.shift == 9 ? 0 : 1);
  SetLe32(file, 44, uint32_t(F));
  SetLe32(file, 48, uint32_t(dirSect));
  SetLe32(file, 56, 4096);
  SetLe32(file, 60, o.mini ? uint32_t(starts[1]) : END);
  SetLe32(file, 64, o.mini ? uint32_t(sectorsOf(miniFat.size())) : 0);
  SetLe32(file, 68, X ? uint32_t(F) : END);
  SetLe32(file, 72, uint32_t(X));
  // FAT sectors come first in the file, so the i-th one is sector i. The header has room for 109
  // of them.
  for (size_t i = 0; i < 109; ++i) SetLe32(file, 76 + 4 * i, i < F ? uint32_t(i) : FREE);
  auto sectorAt = [&](size_t s) { return (s + 1) * S; };
  for (size_t i = 0; i < F; ++i)
    for (size_t k = 0; k < perFat; ++k) SetLe32(file, sectorAt(i) + 4 * k, fat[i * perFat + k]);
  // Goes on where the header stopped. With 113 FAT sectors the one DIFAT sector lists 109 to 112,
  // then 123 free slots and END.
  size_t listed = 109;
  for (size_t x = 0; x < X; ++x) {
    const size_t at = sectorAt(F + x);
    for (size_t k = 0; k < perDifat; ++k, ++listed) SetLe32(file, at + 4 * k, listed < F ? uint32_t(listed) : FREE);
    SetLe32(file, at + 4 * perDifat, x + 1 < X ? uint32_t(F + x + 1) : END);
  }
  auto entry = [&](size_t e, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    const size_t at = e * 128;
    size_t n = strlen(name);
    for (size_t k = 0; k < n; ++k) {
      dir[at + 2 * k] = uint8_t(name[k]);
      dir[at + 2 * k + 1] = 0;
    }
    // The name's length in bytes with its terminator: "Workbook" gives 18.
    dir[at + 64] = uint8_t(2 * (n + 1));
    dir[at + 66] = type;
    dir[at + 67] = 1;
    SetLe32(dir, at + 68, FREE);
    SetLe32(dir, at + 72, FREE);
    SetLe32(dir, at + 76, child);
    SetLe32(dir, at + 116, start);
    SetLe32(dir, at + 120, size);
  };
  // The root entry's start and size describe the mini stream, with the size after padding. In that
  // case the workbook's own start is a mini sector number, 0.
  entry(0, "Root Entry", 5, 1, o.mini ? uint32_t(starts[0]) : END, o.mini ? uint32_t(chunks[0].size()) : 0);
  entry(1, "Workbook", 2, FREE, o.mini ? 0 : uint32_t(starts[0]), streamSize);
  memcpy(file.data() + sectorAt(dirSect), dir.data(), S);
  for (size_t i = 0; i < chunks.size(); ++i)
    memcpy(file.data() + sectorAt(starts[i]), chunks[i].data(), chunks[i].size());
  return file;
}

}  // namespace sheetbook_test
