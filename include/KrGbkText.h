// GBK text cut to a number of bytes without splitting a two-byte character. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <string>

// The length of the longest prefix of text that fits in room bytes and ends between characters: a lead byte
// (0x81-0xFE) with a byte after it starts a two-byte character, which is kept or dropped whole.
inline size_t KrGbkFitLength(const std::string& text, size_t room) {
  size_t n = 0;
  while (n < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    const size_t step = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  return n;
}
