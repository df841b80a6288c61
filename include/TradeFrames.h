// Records of the trade codec's frames that are not part of the request head.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The answer head of the trade protocol as the trade codec codes and returns it.
// The rows of set 1 start at headSize in a decompressed answer; the bytes between
// the end of this record and that offset are zero.
struct KR_struTradeAnsFrameHead {
    int32_t headSize;      // 0
    int64_t requestId;     // 4   the transport writes the pack id of the matching request over it
    int32_t date;          // 12  yyyymmdd
    int32_t time;          // 16  HHMMSSmmm
    int32_t reserved;      // 20  not read by the client
    int32_t funcNo;        // 24
    int32_t resultCode;    // 28
    char resultText[96];   // 32  zero-terminated
    int32_t setCount;      // 128 record sets 1..3 are coded
    int32_t rowCount[3];   // 132
    int32_t rowSize[3];    // 144
};

#pragma pack(pop)

static_assert(sizeof(KR_struTradeAnsFrameHead) == 156, "trade answer head is 156 bytes");
static_assert(offsetof(KR_struTradeAnsFrameHead, funcNo) == 24, "function number at 24");
static_assert(offsetof(KR_struTradeAnsFrameHead, resultText) == 32, "result text at 32");
static_assert(offsetof(KR_struTradeAnsFrameHead, setCount) == 128, "set count at 128");
static_assert(offsetof(KR_struTradeAnsFrameHead, rowCount) == 132, "row counts at 132");
static_assert(offsetof(KR_struTradeAnsFrameHead, rowSize) == 144, "row sizes at 144");
