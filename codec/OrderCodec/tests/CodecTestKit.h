// Helpers of the trade codec tests: frames as byte vectors, records of every function number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "OrderCodec.h"
#include "TradeCodec.h"
#include "TradeHeadCoder.h"

namespace kit {

using Bytes = std::vector<unsigned char>;

inline KR_struTradeFrameHead ReqHead(int functionNo, int count, int size) {
    KR_struTradeFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 72;
    h.nDate = 20260312;
    h.nTime = 101530250;
    std::memcpy(h.szMac, "00163E0A1B2C", 12);
    h.nFunNo = functionNo;
    h.nRecCount = count;
    h.nRecSize = size;
    return h;
}

inline KR_struTradeAnsFrameHead AnsHead(int functionNo, int sets, const int* counts, const int* sizes) {
    KR_struTradeAnsFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.headSize = 156;
    h.requestId = 77;
    h.date = 20260312;
    h.time = 101530250;
    h.funcNo = functionNo;
    h.setCount = sets;
    for (int k = 0; k < 3; ++k) {
        h.rowCount[k] = counts != nullptr ? counts[k] : 0;
        h.rowSize[k] = sizes != nullptr ? sizes[k] : 0;
    }
    return h;
}

// Compresses a request; the frame without the reserve.
inline int CompressReq(const KR_struTradeFrameHead& head, const void* records, Bytes* frame, int reserve = 0) {
    char* buf = nullptr;
    int len = -1;
    KR_struTradeFrameHead h = head;
    const int r = KRTrade_ReqData_Compress(&buf, &len, reserve, &h, static_cast<const char*>(records));
    frame->clear();
    if (buf != nullptr) {
        frame->assign(buf + reserve, buf + reserve + len);
        delete[] buf;
    }
    return r;
}

inline int CompressAns(const KR_struTradeAnsFrameHead& head, const void* s1, const void* s2, const void* s3,
                       Bytes* frame) {
    char* buf = nullptr;
    int len = -1;
    KR_struTradeAnsFrameHead h = head;
    const int r = KRTrade_AnsData_Compress(&buf, &len, 0, &h, static_cast<const char*>(s1),
                                           static_cast<const char*>(s2), static_cast<const char*>(s3));
    frame->clear();
    if (buf != nullptr) {
        frame->assign(buf, buf + len);
        delete[] buf;
    }
    return r;
}

// Decompresses; the result bytes (empty when no buffer came back).
inline int DecompressReq(const Bytes& frame, Bytes* result) {
    char* out = nullptr;
    int len = -1;
    const int r = KRTrade_ReqData_Decompress(&out, &len, reinterpret_cast<const char*>(frame.data()),
                                             static_cast<int>(frame.size()));
    result->clear();
    if (out != nullptr) {
        result->assign(out, out + len);
        delete[] out;
    }
    return r;
}

inline int DecompressAns(const Bytes& frame, Bytes* result) {
    char* out = nullptr;
    int len = -1;
    const int r = KRTrade_AnsData_Decompress(&out, &len, reinterpret_cast<const char*>(frame.data()),
                                             static_cast<int>(frame.size()));
    result->clear();
    if (out != nullptr) {
        result->assign(out, out + len);
        delete[] out;
    }
    return r;
}

// A request frame from a head (coded as it is) and body bytes, with U as given.
inline Bytes RawReqFrame(int32_t U, const KR_struTradeFrameHead& head, const Bytes& body) {
    Bytes f(8 + 1 + 200, 0);
    kr::row::PutWord(f.data(), U);
    unsigned char* c = f.data() + 9;
    int len = 0;
    kr::row::EncodeTradeReqHead(f.data() + 4, &len, &c, &head, nullptr);
    f[8] = static_cast<unsigned char>(len);
    f.resize(9 + static_cast<size_t>(len));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

inline Bytes RawAnsFrame(int32_t U, const KR_struTradeAnsFrameHead& head, const Bytes& body) {
    Bytes f(8 + 1 + 300, 0);
    kr::row::PutWord(f.data(), U);
    unsigned char* c = f.data() + 9;
    int len = 0;
    kr::row::EncodeTradeAnsHead(f.data() + 4, &len, &c, &head);
    f[8] = static_cast<unsigned char>(len);
    f.resize(9 + static_cast<size_t>(len));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// The record size a set of a function number takes: what both of its coders need.
inline int SetSize(const kr::trade::SetCoder& s) {
    const int n = s.encodeExtent > s.decodeExtent ? s.encodeExtent : s.decodeExtent;
    return n > 0 ? n : 4;
}

// The bytes behind the head row of a frame (the head row's prefix is one byte in these tests).
inline Bytes BodyOf(const Bytes& frame) {
    const size_t start = 9 + frame.at(8);
    return Bytes(frame.begin() + static_cast<ptrdiff_t>(start), frame.end());
}

// A value of type T at byte offset off.
template <class T>
T At(const Bytes& b, size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

// Deterministic noise.
inline uint64_t Next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// count records of size bytes: record 0 noise, record 1 record 0 with a few bytes changed, record 2
// all zero, the rest noise; texts get terminators now and then, so that short texts occur too.
inline Bytes NoiseRecords(int count, int size, uint64_t seed) {
    Bytes b(static_cast<size_t>(count) * size, 0);
    uint64_t s = seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        unsigned char* r = b.data() + static_cast<size_t>(i) * size;
        if (i == 2) continue;
        if (i == 1) {
            std::memcpy(r, r - size, static_cast<size_t>(size));
            for (int k = 0; k < 4; ++k) r[Next(s) % size] ^= static_cast<unsigned char>(Next(s) | 1);
            continue;
        }
        for (int k = 0; k < size; ++k) {
            const uint64_t v = Next(s);
            r[k] = (v % 11 == 0) ? 0 : static_cast<unsigned char>(v >> 8);
        }
    }
    return b;
}

}  // namespace kit
