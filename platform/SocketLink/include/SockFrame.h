// Packet framing on the socket: a fixed 32-byte little-endian head followed by
// a body of bounded length. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct KR_SockPackHead {
    uint32_t marker;      // KR_SOCKPACK_MARKER
    uint16_t version;     // KR_SOCKPACK_VERSION
    uint16_t flags;       // KR_SOCKPACK_COMPRESSED | KR_SOCKPACK_ENCRYPTED, no other bit
    int32_t serviceType;  // service type of the body
    int64_t packId;       // >= 0; an answer carries the pack id of its request
    int32_t keyDate;      // >= 0; yyyymmdd the body's key was built with
    int32_t rawLength;    // >= 0; body size before compression as the sender reports it
    uint32_t bodyLength;  // <= KR_SOCKPACK_MAX_BODY
};
#pragma pack(pop)
static_assert(sizeof(KR_SockPackHead) == 32, "packet head size");
static_assert(offsetof(KR_SockPackHead, serviceType) == 8, "packet head layout");
static_assert(offsetof(KR_SockPackHead, packId) == 12, "packet head layout");
static_assert(offsetof(KR_SockPackHead, keyDate) == 20, "packet head layout");
static_assert(offsetof(KR_SockPackHead, rawLength) == 24, "packet head layout");
static_assert(offsetof(KR_SockPackHead, bodyLength) == 28, "packet head layout");

enum : uint32_t {
    KR_SOCKPACK_HEAD_SIZE = 32,
    KR_SOCKPACK_MARKER = 0x5053524Bu,  // "KRSP" as it appears on the wire
    KR_SOCKPACK_VERSION = 1,
    KR_SOCKPACK_COMPRESSED = 1,
    KR_SOCKPACK_ENCRYPTED = 2,
    KR_SOCKPACK_MAX_BODY = 32u << 20,
};

// Writes the head in wire order (little-endian) into out[0..31].
void KR_SockPackEncodeHead(const KR_SockPackHead& head, unsigned char* out);

// Reads a head from size bytes at data. 1: *head is a valid head; 0: fewer
// than 32 bytes; -1: not a head of this format (marker, version, unknown flag,
// negative pack id, date or raw length, body over maxBody).
int KR_SockPackDecodeHead(const unsigned char* data, size_t size, KR_SockPackHead* head,
                          uint32_t maxBody = KR_SOCKPACK_MAX_BODY);

// Cuts a received byte stream into packets. Bytes go in through Reserve and
// Commit (receive straight into the reader) or Append.
class CKR_SockPackReader {
public:
    explicit CKR_SockPackReader(uint32_t maxBody = KR_SOCKPACK_MAX_BODY);

    // Space for at least `want` more bytes; *room gets the space available.
    char* Reserve(size_t want, size_t* room);
    void Commit(size_t n);
    void Append(const void* data, size_t n);

    // 1: the next packet, *body pointing at its bodyLength bytes inside the
    // reader (writable; valid until the next call on the reader); 0: more bytes
    // needed; -1: the stream holds a bad head (the reader stays failed).
    int Next(KR_SockPackHead* head, char** body);

    bool Failed() const { return failed_; }
    size_t Buffered() const { return end_ - begin_; }

private:
    std::vector<char> buf_;
    size_t begin_ = 0, end_ = 0;
    uint32_t maxBody_;
    bool failed_ = false;
};
