// Settings files assembled byte by byte from the file layout, independent of the writer: a 192-byte head
// (size, thirteen count/size pairs, the mark at 108), then the record sections with those of head entries
// 8, 9 and 10 in reverse order.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace tradeset_image {

// Record sizes by head entry, as the file format fixes them.
const int kSize[13] = {880, 50, 25, 64, 50, 57, 57, 66, 56, 66, 50, 46, 56};
// The order of the sections in the file.
const int kSectionOrder[13] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 9, 8, 11, 12};
const char kMark[] = "KRDervDeskSetDataFile20130726";

inline void Put32(std::vector<unsigned char>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

inline int32_t Get32(const unsigned char* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// One head entry and its section: count records of size bytes, back to back.
struct Section {
  int count = 0;
  int size = 0;
  std::vector<unsigned char> bytes;
};

// The byte that fills byte i of record r of head entry e in the test patterns.
inline unsigned char Pattern(int e, int r, int i) {
  return static_cast<unsigned char>(e * 17 + r * 5 + i % 7 + 1);
}

// count records of the given size for head entry e, each byte from Pattern.
inline Section Patterned(int e, int count, int size) {
  Section s;
  s.count = count;
  s.size = size;
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < size; ++i) s.bytes.push_back(Pattern(e, r, i));
  return s;
}

inline std::vector<unsigned char> Image(const Section (&sections)[13]) {
  std::vector<unsigned char> b(192, 0);
  Put32(b, 0, 192);
  for (int e = 0; e < 13; ++e) {
    Put32(b, 4 + 8 * e, sections[e].count);
    Put32(b, 8 + 8 * e, sections[e].size);
  }
  memcpy(&b[108], kMark, sizeof(kMark) - 1);
  for (int e : kSectionOrder) b.insert(b.end(), sections[e].bytes.begin(), sections[e].bytes.end());
  return b;
}

// Every entry with its current size; the entries listed get patterned records, the rest none.
inline std::vector<unsigned char> PatternedImage(const std::vector<std::pair<int, int>>& counts) {
  Section s[13];
  for (int e = 0; e < 13; ++e) s[e] = Patterned(e, 0, kSize[e]);
  for (const auto& c : counts) s[c.first] = Patterned(c.first, c.second, kSize[c.first]);
  return Image(s);
}

}  // namespace tradeset_image
