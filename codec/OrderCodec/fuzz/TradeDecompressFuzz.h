// The body shared by the trade frame fuzz targets: a frame that decodes with result 0 must compress again
// (from the decoded head and the rows of its sets) to a frame that decodes to a result of the same head and
// size, and that result must come back byte for byte from one more pass. (The first pass may change values
// the wire cannot carry as decoded: a double is sent at its field's decimals, and a first-row amount at or
// below the threshold of its layout is not sent.) Room of a result that the rows do not use stays zero.
//
// Frame: a type with Head, Decompress(char**, int*, const char*, int), Used(head) (the bytes the head and
// its rows take) and Compress(char**, int*, const Head&, const char* result) (0 when coded).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tradefuzz {

// Decodes frame; on result 0 returns the result bytes (the rows' room only) in out.
template <class Frame>
bool Decode(const char* frame, int length, std::vector<char>* out) {
    char* result = nullptr;
    int n = 0;
    const int r = Frame::Decompress(&result, &n, frame, length);
    if (r < 0 && result != nullptr) abort();
    if (r != 0 || result == nullptr) {
        delete[] result;
        return false;
    }
    typename Frame::Head head;
    std::memcpy(&head, result, sizeof head);
    const int64_t used = Frame::Used(head);
    if (used > n) abort();
    for (int64_t i = used; i < n; ++i)
        if (result[i] != 0) abort();
    out->assign(result, result + used);
    delete[] result;
    return true;
}

template <class Frame>
std::vector<char> Recode(const std::vector<char>& decoded) {
    typename Frame::Head head;
    std::memcpy(&head, decoded.data(), sizeof head);
    char* frame = nullptr;
    int length = 0;
    if (Frame::Compress(&frame, &length, head, decoded.data()) != 0) abort();
    std::vector<char> again;
    if (!Decode<Frame>(frame, length, &again)) abort();
    delete[] frame;
    return again;
}

template <class Frame>
int Run(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<char> frame(data, data + size);  // exact size: reads past it are caught
    std::vector<char> first;
    if (!Decode<Frame>(frame.data(), static_cast<int>(frame.size()), &first)) return 0;
    const std::vector<char> second = Recode<Frame>(first);
    if (second.size() != first.size() || std::memcmp(second.data(), first.data(), sizeof(typename Frame::Head)) != 0)
        abort();
    if (Recode<Frame>(second) != second) abort();
    return 0;
}

}  // namespace tradefuzz
