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
#include <memory>

namespace tradefuzz {

// A decoded result as the export handed it back: the buffer and the bytes its head and rows take.
struct Result {
    std::unique_ptr<char[]> bytes;
    int64_t used = 0;
    bool operator==(const Result& o) const {
        return used == o.used && std::memcmp(bytes.get(), o.bytes.get(), static_cast<size_t>(used)) == 0;
    }
};

// Decodes frame; on result 0 keeps the result (the rows' room only) in out.
template <class Frame>
bool Decode(const char* frame, int length, Result* out) {
    char* result = nullptr;
    int n = 0;
    const int r = Frame::Decompress(&result, &n, frame, length);
    std::unique_ptr<char[]> kept(result);
    if (r < 0 && result != nullptr) abort();
    if (r != 0 || result == nullptr) return false;
    typename Frame::Head head;
    std::memcpy(&head, result, sizeof head);
    const int64_t used = Frame::Used(head);
    if (used > n) abort();
    for (int64_t i = used; i < n; ++i)
        if (result[i] != 0) abort();
    // Rows are compressed again from a buffer of exactly their bytes, so a read past them is caught.
    if (used < n) {
        std::unique_ptr<char[]> exact(new char[static_cast<size_t>(used)]);
        std::memcpy(exact.get(), result, static_cast<size_t>(used));
        kept = std::move(exact);
    }
    out->bytes = std::move(kept);
    out->used = used;
    return true;
}

// Compresses a decoded result again and decodes that. False when the encoder refuses the rows' stride: a
// decoder may take records shorter than its encoder reads (the login request's decoder fills as much of
// the record as the head gives it), and after a successful decode that is the only head the encoder can
// refuse (counts and sizes are not negative, the size is within the limit).
template <class Frame>
bool Recode(const Result& decoded, Result* again) {
    typename Frame::Head head;
    std::memcpy(&head, decoded.bytes.get(), sizeof head);
    char* frame = nullptr;
    int length = 0;
    const int r = Frame::Compress(&frame, &length, head, decoded.bytes.get());
    std::unique_ptr<char[]> kept(frame);
    if (r == KR_TRADE_E_BAD_HEAD && frame == nullptr) return false;
    if (r != 0) abort();
    if (!Decode<Frame>(frame, length, again)) abort();
    return true;
}

// libFuzzer hands over a copy of exactly the input's size, so a read past the frame is caught as it is.
template <class Frame>
int Run(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Result first;
    if (!Decode<Frame>(reinterpret_cast<const char*>(data), static_cast<int>(size), &first)) return 0;
    Result second;
    if (!Recode<Frame>(first, &second)) return 0;
    if (second.used != first.used ||
        std::memcmp(second.bytes.get(), first.bytes.get(), sizeof(typename Frame::Head)) != 0)
        abort();
    Result third;
    if (!Recode<Frame>(second, &third) || !(third == second)) abort();
    return 0;
}

}  // namespace tradefuzz
