/*
 * Encodes and decodes the 32-byte packet head byte by byte, and cuts a received stream into
 * packets inside one growable buffer. Unread bytes lie between begin_ and end_: Reserve makes room
 * behind end_, Commit moves end_ over what was written there, and Next checks the head at begin_
 * and steps past the packet once its body has arrived. Reserve may move or reallocate the buffer,
 * so a body pointer from Next must be finished with before more bytes are taken in.
 */
#include "SockFrame.h"

#include <cstring>

namespace {

void Put(unsigned char*& p, uint64_t v, int bytes) {
    // Shifting puts the low byte first whatever the host's byte order: the marker 0x5053524B goes
    // out as 4B 52 53 50.
    for (int i = 0; i < bytes; ++i) *p++ = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t Get(const unsigned char*& p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(*p++) << (8 * i);
    return v;
}

const size_t kInitialBuffer = 64u << 10;

}  // namespace

void KR_SockPackEncodeHead(const KR_SockPackHead& h, unsigned char* out) {
    unsigned char* p = out;
    Put(p, h.marker, 4);
    Put(p, h.version, 2);
    Put(p, h.flags, 2);
    Put(p, static_cast<uint32_t>(h.serviceType), 4);
    Put(p, static_cast<uint64_t>(h.packId), 8);
    Put(p, static_cast<uint32_t>(h.keyDate), 4);
    Put(p, static_cast<uint32_t>(h.rawLength), 4);
    Put(p, h.bodyLength, 4);
}

int KR_SockPackDecodeHead(const unsigned char* data, size_t size, KR_SockPackHead* out, uint32_t maxBody) {
    if (size < KR_SOCKPACK_HEAD_SIZE) return 0;
    const unsigned char* p = data;
    KR_SockPackHead h;
    h.marker = static_cast<uint32_t>(Get(p, 4));
    h.version = static_cast<uint16_t>(Get(p, 2));
    h.flags = static_cast<uint16_t>(Get(p, 2));
    h.serviceType = static_cast<int32_t>(static_cast<uint32_t>(Get(p, 4)));
    h.packId = static_cast<int64_t>(Get(p, 8));
    h.keyDate = static_cast<int32_t>(static_cast<uint32_t>(Get(p, 4)));
    h.rawLength = static_cast<int32_t>(static_cast<uint32_t>(Get(p, 4)));
    h.bodyLength = static_cast<uint32_t>(Get(p, 4));
    if (h.marker != KR_SOCKPACK_MARKER || h.version != KR_SOCKPACK_VERSION) return -1;
    if (h.flags & ~static_cast<uint16_t>(KR_SOCKPACK_COMPRESSED | KR_SOCKPACK_ENCRYPTED)) return -1;
    if (h.packId < 0 || h.keyDate < 0 || h.rawLength < 0) return -1;
    // A caller's maxBody can lower the limit but not raise it above KR_SOCKPACK_MAX_BODY.
    if (h.bodyLength > maxBody || h.bodyLength > KR_SOCKPACK_MAX_BODY) return -1;
    if (out) *out = h;
    return 1;
}

CKR_SockPackReader::CKR_SockPackReader(uint32_t maxBody)
    : maxBody_(maxBody < KR_SOCKPACK_MAX_BODY ? maxBody : static_cast<uint32_t>(KR_SOCKPACK_MAX_BODY)) {}

char* CKR_SockPackReader::Reserve(size_t want, size_t* room) {
    if (begin_ == end_) {
        begin_ = end_ = 0;
        // A buffer grown for one large packet goes back to its usual size.
        if (buf_.size() > 4 * kInitialBuffer) std::vector<char>().swap(buf_);
    }
    // Moving the unread bytes to the front wins back the space of consumed packets, so the buffer
    // grows only when that is not enough.
    if (buf_.size() - end_ < want && begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buf_.size() - end_ < want) {
        size_t size = buf_.empty() ? kInitialBuffer : buf_.size();
        while (size - end_ < want) size *= 2;
        buf_.resize(size);
    }
    if (room) *room = buf_.size() - end_;
    return buf_.data() + end_;
}

void CKR_SockPackReader::Commit(size_t n) {
    if (n > buf_.size() - end_) n = buf_.size() - end_;
    end_ += n;
}

void CKR_SockPackReader::Append(const void* data, size_t n) {
    size_t room = 0;
    char* p = Reserve(n, &room);
    std::memcpy(p, data, n);
    Commit(n);
}

int CKR_SockPackReader::Next(KR_SockPackHead* head, char** body) {
    if (failed_) return -1;
    const size_t avail = end_ - begin_;
    KR_SockPackHead h;
    int r = KR_SockPackDecodeHead(reinterpret_cast<const unsigned char*>(buf_.data()) + begin_, avail, &h, maxBody_);
    if (r < 0) {
        // Without a valid head the start of the next packet is unknown, so the failure is
        // permanent.
        failed_ = true;
        return -1;
    }
    // The r == 0 test must come first: with fewer than 32 bytes the unsigned subtraction would
    // wrap to a huge number.
    if (r == 0 || avail - KR_SOCKPACK_HEAD_SIZE < h.bodyLength) return 0;
    if (head) *head = h;
    if (body) *body = buf_.data() + begin_ + KR_SOCKPACK_HEAD_SIZE;
    begin_ += KR_SOCKPACK_HEAD_SIZE + h.bodyLength;
    return 1;
}
