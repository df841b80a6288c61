// The body of the row-set fuzz targets: one input is
// [selector][field count][rows, each behind a row length prefix], decoded as
// one set by the layout the selector picks, each row against the previous
// decoded row. Each coded row is held in room of its exact size (ExactRoom)
// and each record has an allocation of exactly its size, so AddressSanitizer
// reports a read past a row or a write past a record. For layouts that code
// losslessly, every row decoded with the full field count must code back to
// bytes that decode to the same row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "RowCore.h"
#include "RowLayout.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace kr {
namespace row {
namespace fuzzing {

// Room for byte strings of up to `capacity` bytes, one at a time, each as exact as an allocation of its own
// size: the bytes lie at the start of one allocation and, under AddressSanitizer, the room behind them is
// poisoned, so a read before or past them is reported. One allocation per input instead of one per row.
class ExactRoom {
public:
    explicit ExactRoom(size_t capacity) : buf_(capacity ? capacity : 1), cap_(buf_.size()) {
        ASAN_POISON_MEMORY_REGION(buf_.data(), cap_);
    }
    ~ExactRoom() { ASAN_UNPOISON_MEMORY_REGION(buf_.data(), cap_); }
    ExactRoom(const ExactRoom&) = delete;
    ExactRoom& operator=(const ExactRoom&) = delete;

    // Copies n bytes (n <= capacity) into the room; what lay there before is gone.
    unsigned char* Hold(const unsigned char* bytes, size_t n) {
        ASAN_UNPOISON_MEMORY_REGION(buf_.data(), cap_);
        if (n != 0) std::memcpy(buf_.data(), bytes, n);
        ASAN_POISON_MEMORY_REGION(buf_.data() + n, cap_ - n);
        return buf_.data();
    }

private:
    std::vector<unsigned char> buf_;
    size_t cap_;
};

struct RowTarget {
    int size;        // record bytes
    int fieldCount;  // the layout's fields
    int maxEncoded;  // most bytes one coded row may take
    bool lossless;   // no doubles: decode(encode(row)) gives the row back
    RowEncoderFn enc;
    RowDecoderFn dec;
};

// The buffers of one layout, each allocated at its exact size once and kept for the process: redzones stand
// behind a kept allocation as behind a new one. Seven fresh allocations per input cost a target more under
// AddressSanitizer (the fill of each, its quarantine, fresh pages) than decoding most of its row sets.
struct LayoutRoom {
    explicit LayoutRoom(const RowTarget& t)
        : prev(static_cast<size_t>(t.size), 0),
          cur(static_cast<size_t>(t.size), 0),
          again(static_cast<size_t>(t.size), 0),
          buf(static_cast<size_t>(t.maxEncoded), 0),
          wire(static_cast<size_t>(t.maxEncoded)) {}
    std::vector<unsigned char> prev, cur, again, buf;
    ExactRoom wire;
};

// The rooms of one target's layouts (slot per layout) and the room its rows are copied into, which grows with
// the longest input seen. One fuzz target per process, one input at a time.
struct RowSetRooms {
    std::vector<std::unique_ptr<LayoutRoom>> layouts;
    std::unique_ptr<ExactRoom> rows;
    size_t rowsCapacity = 0;

    // Every layout's room is made on the first input, so that later inputs allocate nothing the fuzzer's
    // leak check would have to look at again.
    LayoutRoom& For(size_t index, const RowTarget* targets, size_t count) {
        if (layouts.size() != count) {
            layouts.clear();
            for (size_t i = 0; i < count; ++i) layouts.emplace_back(new LayoutRoom(targets[i]));
        }
        return *layouts[index];
    }
    ExactRoom& Rows(size_t capacity) {
        if (!rows || rowsCapacity < capacity) {
            rows.reset();
            rows.reset(new ExactRoom(capacity));
            rowsCapacity = capacity;
        }
        return *rows;
    }
};

inline RowSetRooms& Rooms() {
    static RowSetRooms rooms;
    return rooms;
}

// `chainBit`: when set, the selector's high bit decodes the first row against
// a zeroed previous row instead of none (for coders that take a previous head).
// The row length prefixes are read where the fuzzer put the input (an
// allocation of its exact size); each row is copied into an exact room.
inline int RunRowSet(const uint8_t* data, size_t size, const RowTarget* targets, size_t targetCount,
                     int fieldCountModulo, bool chainBit = false) {
    if (size < 2) return 0;
    const size_t index = data[0] % targetCount;
    const RowTarget& t = targets[index];
    const bool chain = chainBit && (data[0] & 0x80) != 0;
    const int fc = data[1] % fieldCountModulo;
    const unsigned char* p = data + 2;
    const unsigned char* end = data + size;

    const size_t rec = static_cast<size_t>(t.size);
    LayoutRoom& room = Rooms().For(index, targets, targetCount);
    ExactRoom& rowRoom = Rooms().Rows(size - 2);
    std::vector<unsigned char>& prev = room.prev;
    std::vector<unsigned char>& cur = room.cur;
    std::vector<unsigned char>& again = room.again;
    std::vector<unsigned char>& buf = room.buf;
    // memset, not std::fill: under the fuzzer's instrumentation a fill loop checks and counts every byte.
    std::memset(prev.data(), 0, rec);
    bool first = true;
    const unsigned char* row = nullptr;
    int rowLen = 0;
    while (NextPrefixedRow(p, end, &row, &rowLen)) {
        const unsigned char* exact = rowRoom.Hold(row, static_cast<size_t>(rowLen));
        std::memset(cur.data(), 0, rec);
        const void* pv = (first && !chain) ? nullptr : prev.data();
        const int rc = t.dec(cur.data(), pv, exact, rowLen, fc);
        if (rc != 0 && rc != kRowMalformed) std::abort();
        if (rc == 0 && t.lossless && fc >= t.fieldCount) {
            std::memset(buf.data(), 0, buf.size());
            unsigned char* w = buf.data();
            int len = 0;
            t.enc(cur.data(), pv, &w, &len, nullptr);
            if (len > t.maxEncoded || w - buf.data() != len) std::abort();
            const unsigned char* wire = room.wire.Hold(buf.data(), static_cast<size_t>(len));
            std::memset(again.data(), 0, rec);
            if (t.dec(again.data(), pv, wire, len, t.fieldCount) != 0) std::abort();
            if (std::memcmp(again.data(), cur.data(), rec) != 0) std::abort();
        }
        prev.swap(cur);
        first = false;
    }
    return 0;
}

}  // namespace fuzzing
}  // namespace row
}  // namespace kr
