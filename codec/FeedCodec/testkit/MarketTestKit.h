// Helpers the market codec tests share: frames the exports hand back, head
// builders, the rows of a frame and seeds kept for the fuzz targets.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "KrMarketFrame.h"

namespace krmkt {
namespace testkit {

using Wire = std::vector<unsigned char>;

// A buffer an export allocated with new[]; freed when the holder goes.
struct Frame {
    char* p = nullptr;
    int len = 0;
    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { delete[] p; }
    const unsigned char* u() const { return reinterpret_cast<const unsigned char*>(p); }
};

inline Wire Int32Code(int32_t v) {
    unsigned char b[8];
    int n = PackCore_Quick_Encode_INT32(b, v);
    return Wire(b, b + n);
}
inline Wire UInt32Code(uint32_t v) {
    unsigned char b[8];
    int n = PackCore_Quick_Encode_UINT32(b, v);
    return Wire(b, b + n);
}

// A 205-byte answer head of the market services with its item groups.
inline KR_struMarketAnsFrameHead AnsHead(int funNo, int groups, std::initializer_list<std::pair<int, int>> sets,
                                         int32_t time = 145959000) {
    KR_struMarketAnsFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nServiceType = 1000000;
    h.nFunNo = funNo;
    h.nItemGroups = groups;
    h.nDate = 20240105;
    h.nTime = time;
    h.cFlag = '0';
    int i = 0;
    for (auto& s : sets) {
        h.nItemCount[i] = s.first;
        h.nItemSize[i] = s.second;
        ++i;
    }
    return h;
}

// The head row of a frame: its bytes after the prefix at 8.
inline Wire HeadRow(const Frame& f, const unsigned char** after = nullptr) {
    const unsigned char* p = f.u() + 8;
    const unsigned char* row;
    int len;
    EXPECT_TRUE(NextPrefixedRow(p, f.u() + f.len, &row, &len));
    if (after) *after = p;
    return Wire(row, row + len);
}

// Rows of one set starting at p: the field-count word, then each row's bytes.
inline std::vector<Wire> SetRowsAt(const unsigned char*& p, const unsigned char* end, int count,
                                   int32_t* fc = nullptr) {
    int32_t word = 0;
    EXPECT_TRUE(ReadWord(p, end, &word));
    if (fc) *fc = word;
    std::vector<Wire> rows;
    for (int i = 0; i < count; ++i) {
        const unsigned char* row;
        int len;
        EXPECT_TRUE(NextPrefixedRow(p, end, &row, &len));
        rows.emplace_back(row, row + len);
    }
    return rows;
}

// One row coded by a layout against the row before it.
template <class Lay>
Wire RowBytes(const void* row, const void* prev) {
    unsigned char buf[Lay::kMaxEncoded + 8];
    unsigned char* c = buf;
    int len = 0;
    Lay::Encode(row, prev, &c, &len, nullptr);
    return Wire(buf, buf + len);
}

// A frame written straight from a head layout (for heads the exports refuse).
template <class HeadLay, class H>
std::vector<char> RawFrame(const H& head, int32_t U, int headFields) {
    std::vector<unsigned char> buf(8 + WorstRow<HeadLay>() + 16, 0);
    Body none{0, {}};
    SetRows s{};
    int len = WriteFrame<HeadLay>(buf.data(), U, &head, none, s);
    PutWord(buf.data() + 4, headFields);
    return std::vector<char>(buf.begin(), buf.begin() + len);
}

// Presence bit i of a coded row (seven bits to a byte, high bit first).
inline bool Bit(const Wire& row, int i) { return (row[i / 7] & (0x40 >> (i % 7))) != 0; }

// With KR_FUZZ_SEEDS set to a folder, the round trips keep their frames there
// as seeds of the fuzz targets (<folder>/<target>/<name>).
inline void KeepSeed(const char* target, const std::string& name, const char* frame, int len) {
    const char* dir = std::getenv("KR_FUZZ_SEEDS");
    if (dir == nullptr) return;
    std::string path = std::string(dir) + "/" + target + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(frame, 1, size_t(len), f);
        std::fclose(f);
    }
}

}  // namespace testkit
}  // namespace krmkt
