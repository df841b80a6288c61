// Feeds arbitrary bytes, in chunks whose size the first byte picks, through the
// packet reader and checks each packet it yields against its own head.
#include <cstdint>
#include <cstring>

#include "SockFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t chunk = data[0] % 97 + 1;
    ++data;
    --size;
    CKR_SockPackReader reader(1u << 20);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        reader.Append(data + at, n);
        KR_SockPackHead h;
        char* body = nullptr;
        int r;
        while ((r = reader.Next(&h, &body)) == 1) {
            unsigned char wire[KR_SOCKPACK_HEAD_SIZE];
            KR_SockPackEncodeHead(h, wire);
            KR_SockPackHead again;
            if (KR_SockPackDecodeHead(wire, sizeof wire, &again) != 1 || std::memcmp(&h, &again, sizeof h) != 0)
                __builtin_trap();
            if (h.bodyLength > (1u << 20)) __builtin_trap();
            volatile unsigned char sum = 0;
            for (uint32_t i = 0; i < h.bodyLength; ++i) sum = sum + static_cast<unsigned char>(body[i]);
            if (h.bodyLength) body[0] = 0;  // bodies are the caller's to change
        }
        if (r < 0) {
            if (!reader.Failed()) __builtin_trap();
            return 0;
        }
    }
    return 0;
}
