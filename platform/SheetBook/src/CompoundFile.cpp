// The compound file around a workbook: header, DIFAT, FAT, directory, mini FAT and
// mini stream, read with every sector number and length checked against the file.
#include "SheetBookInternal.h"

namespace sheetbook {
namespace {

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
const size_t kHeaderBytes = 512;
const size_t kDirEntryBytes = 128;

// An entry of type 0 keeps these defaults, so it has no links, an ended chain and no size.
struct DirEntry {
  std::u16string name;
  uint8_t type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
  uint32_t left = SECT_FREE, right = SECT_FREE, child = SECT_FREE;
  uint32_t start = SECT_END;
  uint64_t size = 0;
};

// Reads one workbook stream out of a compound file held in memory. The order in Read matters: the
// header sets the sector size and count that SectorBytes checks against, ReadFat fills the table
// that ReadChain follows, and ReadDirectory fills the entries that FindWorkbook and ReadMini use.
// The object borrows the caller's bytes, which must outlive it.
class Compound {
 public:
  Compound(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // Use the stream only after SHEETBOOK_OK: a chain that breaks midway can leave it partly filled.
  int Read(std::vector<uint8_t>& stream) {
    // A bare BIFF2 to BIFF4 file (no compound file around it) starts with its BOF record.
    if (m_size >= 4 && m_data[0] == 0x09 && (m_data[1] == 0x00 || m_data[1] == 0x02 || m_data[1] == 0x04))
      return SHEETBOOK_E_OLD_FORMAT;
    // The signature decides what a short input is: 100 bytes that start with it are a cut compound
    // file, anything else is not a workbook.
    if (m_size < kHeaderBytes)
      return m_size >= 8 && memcmp(m_data, kSignature, 8) == 0 ? SHEETBOOK_E_TRUNCATED : SHEETBOOK_E_NOT_WORKBOOK;
    if (memcmp(m_data, kSignature, 8) != 0) return SHEETBOOK_E_NOT_WORKBOOK;
    const uint16_t major = Le16(m_data + 26);
    const uint16_t shift = Le16(m_data + 30);
    if (Le16(m_data + 28) != 0xFFFE) return SHEETBOOK_E_NOT_WORKBOOK;
    // The shift gives the sector size, 512 bytes for version 3 and 4096 for version 4; other
    // pairings are refused.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return SHEETBOOK_E_NOT_WORKBOOK;
    // A shift of 6 means mini sectors of 64 bytes, the size that ReadMini has built in.
    if (Le16(m_data + 32) != 6) return SHEETBOOK_E_NOT_WORKBOOK;
    m_major = major;
    m_sector = size_t(1) << shift;
    // This also keeps the subtraction in the count below from wrapping. A version 3 file of 1300
    // bytes has 788 after its header, which counts as two sectors, the second with just 276 bytes.
    if (m_size < m_sector) return SHEETBOOK_E_TRUNCATED;  // a version 4 header fills its whole sector
    // Sectors that start inside the file; the last one may be cut short.
    m_sectorCount = (m_size - m_sector + m_sector - 1) / m_sector;

    int r = ReadFat();
    if (r != SHEETBOOK_OK) return r;
    std::vector<uint8_t> dirBytes;
    const uint32_t dirStart = Le32(m_data + 48);
    if (dirStart >= m_fat.size()) return SHEETBOOK_E_BAD_DIRECTORY;
    r = ReadChain(dirStart, UINT64_MAX, dirBytes);
    if (r != SHEETBOOK_OK) return r;
    r = ReadDirectory(dirBytes);
    if (r != SHEETBOOK_OK) return r;

    const DirEntry* workbook = nullptr;
    r = FindWorkbook(workbook);
    if (r != SHEETBOOK_OK) return r;

    // The limit comes from the file's header. With 4096, a stream of 4095 bytes is read from the
    // mini stream and one of 4096 from ordinary sectors.
    const uint32_t cutoff = Le32(m_data + 56);
    // A stream whose first sector lies beyond the file is a broken entry, not a cut file.
    if (workbook->size > 0 && workbook->size >= cutoff && workbook->start >= m_fat.size())
      return SHEETBOOK_E_BAD_DIRECTORY;
    if (workbook->size < cutoff) {
      r = ReadMini(workbook->start, workbook->size, stream);
    } else {
      r = ReadChain(workbook->start, workbook->size, stream);
    }
    return r;
  }

 private:
  // Sector 0 starts after the header, which takes up one whole sector, hence the + 1. Passing a
  // smaller want lets a caller use the front of a last sector that is cut short. The pointer
  // refers to the input itself and is set only on success.
  bool SectorBytes(uint32_t sect, size_t want, const uint8_t*& p) const {
    if (sect > SECT_MAX || sect >= m_sectorCount) return false;
    const size_t off = (size_t(sect) + 1) * m_sector;
    if (off > m_size || m_size - off < want) return false;
    p = m_data + off;
    return true;
  }

  // Builds m_fat as one flat table in which entry i names the sector that follows sector i. The
  // first 109 FAT sector numbers are in the header, and any more come from the DIFAT chain.
  int ReadFat() {
    const uint32_t fatSectors = Le32(m_data + 44);
    // Each FAT sector describes sector/4 sectors; more FAT sectors than sectors in the file cannot be.
    if (fatSectors > m_sectorCount) return SHEETBOOK_E_BAD_CHAIN;
    std::vector<uint32_t> list;
    for (uint32_t i = 0; i < 109 && list.size() < fatSectors; ++i) list.push_back(Le32(m_data + 76 + 4 * i));
    uint32_t difat = Le32(m_data + 68);
    std::vector<bool> seen(m_sectorCount, false);
    // The last entry of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors, not 128.
    const size_t perDifat = m_sector / 4 - 1;
    while (list.size() < fatSectors) {
      const uint8_t* p = nullptr;
      if (difat == SECT_END || difat == SECT_FREE) return SHEETBOOK_E_BAD_CHAIN;
      if (!SectorBytes(difat, m_sector, p)) return SectorOutside(difat);
      // Without this check a DIFAT chain that loops would keep filling the list with the same
      // sectors again.
      if (seen[difat]) return SHEETBOOK_E_BAD_CHAIN;
      seen[difat] = true;
      for (size_t i = 0; i < perDifat && list.size() < fatSectors; ++i) list.push_back(Le32(p + 4 * i));
      difat = Le32(p + 4 * perDifat);
    }
    m_fat.clear();
    m_fat.reserve(list.size() * (m_sector / 4));
    // The list order must be kept, since the position in m_fat is the sector number. With 512-byte
    // sectors, sector 300 is entry 44 of the third FAT sector.
    for (uint32_t s : list) {
      const uint8_t* p = nullptr;
      if (!SectorBytes(s, m_sector, p)) {
        // A FAT sector that is cut at the end of the file still gives its whole entries.
        if (s <= SECT_MAX && s < m_sectorCount) {
          const size_t off = (size_t(s) + 1) * m_sector;
          for (size_t i = 0; off + 4 * i + 4 <= m_size; ++i) m_fat.push_back(Le32(m_data + off + 4 * i));
          continue;
        }
        return SectorOutside(s);
      }
      for (size_t i = 0; i < m_sector / 4; ++i) m_fat.push_back(Le32(p + 4 * i));
    }
    return SHEETBOOK_OK;
  }

  // Tells a cut file from a broken chain: an ordinary number past the last sector is truncation,
  // while a special mark or a sector that does start inside the file is a bad chain.
  int SectorOutside(uint32_t sect) const {
    return sect <= SECT_MAX && sect >= m_sectorCount ? SHEETBOOK_E_TRUNCATED : SHEETBOOK_E_BAD_CHAIN;
  }

  // Follows a chain of the FAT from start and copies up to `want` bytes (UINT64_MAX: the whole
  // chain). A chain that loops, leaves the file or ends before `want` bytes is an error.
  int ReadChain(uint32_t start, uint64_t want, std::vector<uint8_t>& out) const {
    out.clear();
    if (want != UINT64_MAX && want > m_size) return SHEETBOOK_E_TRUNCATED;
    if (want != UINT64_MAX) out.reserve(static_cast<size_t>(want));  // no larger than the file: checked above
    std::vector<bool> seen(m_sectorCount, false);
    uint32_t sect = start;
    while (want == UINT64_MAX || out.size() < want) {
      if (sect == SECT_END) {
        if (want == UINT64_MAX) break;
        return SHEETBOOK_E_BAD_CHAIN;
      }
      if (sect > SECT_MAX) return SHEETBOOK_E_BAD_CHAIN;
      if (sect >= m_sectorCount) return SHEETBOOK_E_TRUNCATED;
      // Visiting a sector at most once ends any loop and keeps the output no larger than the file.
      if (seen[sect]) return SHEETBOOK_E_BAD_CHAIN;
      seen[sect] = true;
      size_t take = m_sector;
      // The last piece may be partial: 4100 bytes in 512-byte sectors are eight full sectors and 4
      // bytes of a ninth.
      if (want != UINT64_MAX && want - out.size() < take) take = static_cast<size_t>(want - out.size());
      const uint8_t* p = nullptr;
      if (!SectorBytes(sect, take, p)) return SHEETBOOK_E_TRUNCATED;
      out.insert(out.end(), p, p + take);
      // Even the last sector needs an entry in the FAT, but once enough bytes are copied its
      // successor is not looked at, so a chain longer than the stream is accepted.
      if (sect >= m_fat.size()) return SHEETBOOK_E_BAD_CHAIN;
      sect = m_fat[sect];
    }
    return SHEETBOOK_OK;
  }

  int ReadDirectory(const std::vector<uint8_t>& bytes) {
    const size_t count = bytes.size() / kDirEntryBytes;
    if (count == 0) return SHEETBOOK_E_BAD_DIRECTORY;
    m_dir.assign(count, DirEntry());
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = bytes.data() + i * kDirEntryBytes;
      DirEntry& d = m_dir[i];
      d.type = e[66];
      // Unused entries keep their place, because the left, right and child links are indexes into
      // this table.
      if (d.type == 0) continue;
      const uint16_t nameBytes = Le16(e + 64);
      if (nameBytes > 64 || nameBytes % 2 != 0) return SHEETBOOK_E_BAD_DIRECTORY;
      for (uint16_t k = 0; k + 2 <= nameBytes; k += 2) {
        const char16_t c = Le16(e + k);
        if (c == 0) break;
        d.name.push_back(c);
      }
      d.left = Le32(e + 68);
      d.right = Le32(e + 72);
      d.child = Le32(e + 76);
      d.start = Le32(e + 116);
      d.size = Le32(e + 120);
      // In version 3 the upper half of the size is ignored.
      if (m_major == 4) d.size |= static_cast<uint64_t>(Le32(e + 124)) << 32;
    }
    // FindWorkbook and ReadMini both take entry 0 as the root without checking again.
    if (m_dir[0].type != 5) return SHEETBOOK_E_BAD_DIRECTORY;
    return SHEETBOOK_OK;
  }

  // Folds only the letters a to z, so "WORKBOOK" matches but no other script is case-folded.
  static bool SameName(const std::u16string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      char16_t c = a[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 'a' + 'A');
      char u = b[i];
      if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
      if (c != static_cast<char16_t>(static_cast<unsigned char>(u))) return false;
    }
    return true;
  }

  // Walks the root storage's children (a tree of left and right siblings) for the workbook stream.
  int FindWorkbook(const DirEntry*& found) {
    std::vector<bool> seen(m_dir.size(), false);
    // An explicit stack instead of recursion, so a tree that is one long line of siblings cannot
    // exhaust the call stack. Children of nested storages are not pushed, so a "Workbook" inside
    // one is not found.
    std::vector<uint32_t> todo;
    const DirEntry* oldBook = nullptr;
    if (m_dir[0].child != SECT_FREE) todo.push_back(m_dir[0].child);
    while (!todo.empty()) {
      const uint32_t i = todo.back();
      todo.pop_back();
      // An entry reached twice means a loop or a shared branch; refusing it bounds the walk by the
      // number of entries.
      if (i >= m_dir.size() || seen[i]) return SHEETBOOK_E_BAD_DIRECTORY;
      seen[i] = true;
      const DirEntry& d = m_dir[i];
      if (d.type == 0 || d.type == 5) return SHEETBOOK_E_BAD_DIRECTORY;
      if (d.type == 2 && SameName(d.name, "Workbook")) found = &d;
      if (d.type == 2 && SameName(d.name, "Book")) oldBook = &d;
      if (d.left != SECT_FREE) todo.push_back(d.left);
      if (d.right != SECT_FREE) todo.push_back(d.right);
    }
    // Judged only after the whole walk, so a file with both streams opens by its "Workbook"
    // whichever comes first. The caller must pass found as null.
    if (found) return SHEETBOOK_OK;
    return oldBook ? SHEETBOOK_E_OLD_FORMAT : SHEETBOOK_E_NO_WORKBOOK;
  }

  // A stream below the cutoff lives in the mini stream, in 64-byte sectors chained by the mini FAT.
  int ReadMini(uint32_t start, uint64_t want, std::vector<uint8_t>& out) const {
    out.clear();
    std::vector<uint8_t> miniStream, miniFatBytes;
    // The root entry's own start and size describe the mini stream, which is an ordinary FAT
    // chain.
    int r = ReadChain(m_dir[0].start, m_dir[0].size, miniStream);
    if (r != SHEETBOOK_OK) return r;
    r = ReadChain(Le32(m_data + 60), UINT64_MAX, miniFatBytes);
    if (r != SHEETBOOK_OK) return r;
    const size_t miniCount = miniStream.size() / 64;
    std::vector<bool> seen(miniCount, false);
    uint32_t sect = start;
    if (want > 0 && start >= miniCount) return SHEETBOOK_E_BAD_DIRECTORY;
    while (out.size() < want) {
      // This bound keeps the copy below inside miniStream. Mini sector 3, for instance, starts at
      // byte 192 and has its link at byte 12 of the mini FAT.
      if (sect >= miniCount) return SHEETBOOK_E_BAD_CHAIN;
      if (seen[sect]) return SHEETBOOK_E_BAD_CHAIN;
      seen[sect] = true;
      size_t take = 64;
      if (want - out.size() < take) take = static_cast<size_t>(want - out.size());
      out.insert(out.end(), miniStream.begin() + size_t(sect) * 64, miniStream.begin() + size_t(sect) * 64 + take);
      if (size_t(sect) * 4 + 4 > miniFatBytes.size()) return SHEETBOOK_E_BAD_CHAIN;
      sect = Le32(miniFatBytes.data() + size_t(sect) * 4);
    }
    return SHEETBOOK_OK;
  }

  const uint8_t* m_data;
  size_t m_size;
  uint16_t m_major = 3;
  size_t m_sector = 512;
  size_t m_sectorCount = 0;
  std::vector<uint32_t> m_fat;
  std::vector<DirEntry> m_dir;
};

}  // namespace

// The stream is a copy, so the input may be released after the call.
int ReadWorkbookStream(const uint8_t* data, size_t size, std::vector<uint8_t>& stream) {
  Compound c(data, size);
  return c.Read(stream);
}

}  // namespace sheetbook

// Writes the stream into a version 3 file: the FAT sectors first, then one directory sector
// (root and "Workbook"), then the stream's sectors in order.
int KR_SheetBookWrapStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file) {
  using namespace sheetbook;
  const size_t sector = 512;
  // Padding to the 4096 cutoff written in the header keeps even a tiny stream in ordinary sectors,
  // so no mini stream or mini FAT has to be built.
  const size_t streamBytes = stream.size() < 4096 ? 4096 : stream.size();
  const size_t streamSectors = (streamBytes + sector - 1) / sector;
  // The FAT has to describe its own sectors too, so the count is raised until it fits. With 127
  // stream sectors one FAT sector is too few: 1 + 1 + 127 is 129 entries and it holds 128.
  size_t fatSectors = 1;
  while (fatSectors * (sector / 4) < fatSectors + 1 + streamSectors) ++fatSectors;
  // All FAT sectors must fit the header's list, as no DIFAT sectors are written. That allows 13842
  // stream sectors.
  if (fatSectors > 109) return SHEETBOOK_E_TOO_LARGE;
  const size_t total = fatSectors + 1 + streamSectors;
  // The extra sector is the header. The zero fill also supplies the padding behind a short stream.
  file.assign((total + 1) * sector, 0);
  uint8_t* h = file.data();
  memcpy(h, kSignature, 8);
  auto set16 = [](uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  set16(h + 24, 0x003E);
  set16(h + 26, 3);
  set16(h + 28, 0xFFFE);
  set16(h + 30, 9);
  set16(h + 32, 6);
  Set32(h + 44, static_cast<uint32_t>(fatSectors));
  // The FAT takes sectors 0 to fatSectors - 1, so the directory's sector number equals their
  // count.
  Set32(h + 48, static_cast<uint32_t>(fatSectors));
  Set32(h + 56, 4096);
  Set32(h + 60, SECT_END);
  Set32(h + 68, SECT_END);
  for (size_t i = 0; i < 109; ++i) Set32(h + 76 + 4 * i, i < fatSectors ? static_cast<uint32_t>(i) : SECT_FREE);

  uint8_t* fat = file.data() + sector;
  // For a minimal file of ten sectors, entry 0 marks the FAT, entry 1 ends the directory, entries
  // 2 to 8 each point to the next and entry 9 ends the stream.
  for (size_t i = 0; i < fatSectors * (sector / 4); ++i) {
    uint32_t v = SECT_FREE;
    if (i < fatSectors)
      v = SECT_FAT;
    else if (i == fatSectors)
      v = SECT_END;
    else if (i < total)
      v = i + 1 < total ? static_cast<uint32_t>(i + 1) : SECT_END;
    Set32(fat + 4 * i, v);
  }

  uint8_t* dir = file.data() + (fatSectors + 1) * sector;
  auto entry = [&](uint8_t* e, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    size_t n = strlen(name);
    for (size_t k = 0; k < n; ++k) set16(e + 2 * k, static_cast<uint8_t>(name[k]));
    // The length counts the terminating zero: "Workbook" gives 18 bytes.
    set16(e + 64, static_cast<uint16_t>(2 * (n + 1)));
    e[66] = type;
    e[67] = 1;  // black
    Set32(e + 68, SECT_FREE);
    Set32(e + 72, SECT_FREE);
    Set32(e + 76, child);
    Set32(e + 116, start);
    Set32(e + 120, size);
  };
  entry(dir, "Root Entry", 5, 1, SECT_END, 0);
  // The size recorded is the padded one, so a reader gets the zero bytes as part of the stream.
  entry(dir + 128, "Workbook", 2, SECT_FREE, static_cast<uint32_t>(fatSectors + 1), static_cast<uint32_t>(streamBytes));
  // Zero in a link field would name entry 0, the root, so the unused entries get the free mark
  // instead.
  for (int k = 2; k < 4; ++k) {
    Set32(dir + 128 * k + 68, SECT_FREE);
    Set32(dir + 128 * k + 72, SECT_FREE);
    Set32(dir + 128 * k + 76, SECT_FREE);
  }
  // An empty vector may give a null pointer, which memcpy does not allow even for zero bytes.
  if (!stream.empty()) memcpy(file.data() + (fatSectors + 2) * sector, stream.data(), stream.size());
  return SHEETBOOK_OK;
}
