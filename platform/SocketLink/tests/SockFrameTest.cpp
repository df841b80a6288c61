/*
 * Checks the packet head codec and the reader that cuts packets out of a byte stream, without any
 * socket. Head builds a head and Packet turns it into its 32 wire bytes plus a body, so the reader
 * is fed what the encoder makes. The first test pins the encoder to a fixed byte table, which is
 * what lets the later tests build their input with it. Decoder and reader share one set of
 * results: 1 for a good head or packet, 0 when more bytes are needed, -1 for a bad head.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SockFrame.h"

namespace {

// Since h starts without an initialiser and heads are compared with memcmp, a field added to the
// struct has to be set here as well.
KR_SockPackHead Head(int32_t service, int64_t packId, uint16_t flags, int32_t date, int32_t raw, uint32_t body) {
    KR_SockPackHead h;
    h.marker = KR_SOCKPACK_MARKER;
    h.version = KR_SOCKPACK_VERSION;
    h.flags = flags;
    h.serviceType = service;
    h.packId = packId;
    h.keyDate = date;
    h.rawLength = raw;
    h.bodyLength = body;
    return h;
}

// The body is appended as it is and h.bodyLength is not derived from it, so a test can declare a
// length that the bytes do not match.
std::string Packet(const KR_SockPackHead& h, const std::string& body) {
    unsigned char head[32];
    KR_SockPackEncodeHead(h, head);
    return std::string(reinterpret_cast<char*>(head), 32) + body;
}

TEST(SockFrame, HeadIsLittleEndianOnTheWire) {
    KR_SockPackHead h = Head(2000000, 0x0102030405060708LL, KR_SOCKPACK_ENCRYPTED | KR_SOCKPACK_COMPRESSED, 20261212,
                             177, 0x00010203);
    unsigned char wire[32];
    KR_SockPackEncodeHead(h, wire);
    // Low byte first: 2000000 is 0x001E8480 and goes out as 80 84 1E 00. The pack id has eight
    // different bytes, so any swap shows.
    const unsigned char expected[32] = {
        'K',  'R',  'S',  'P',                           // marker
        0x01, 0x00,                                      // version
        0x03, 0x00,                                      // flags
        0x80, 0x84, 0x1E, 0x00,                          // 2000000
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // pack id
        0x5C, 0x29, 0x35, 0x01,                          // 20261212
        0xB1, 0x00, 0x00, 0x00,                          // raw length 177
        0x03, 0x02, 0x01, 0x00,                          // body length
    };
    EXPECT_EQ(0, std::memcmp(expected, wire, 32));
    KR_SockPackHead back;
    ASSERT_EQ(1, KR_SockPackDecodeHead(wire, 32, &back));
    EXPECT_EQ(0, std::memcmp(&h, &back, sizeof h));
}

TEST(SockFrame, DecodeRejectsBadHeads) {
    // Each case spoils one byte. Fields are little-endian, so the last byte of a field holds its
    // sign: the pack id fills bytes 12 to 19, and 0x80 at 19 makes it negative. 0x02 at 31 turns
    // the body length 100 into 33554532.
    struct Case {
        const char* name;
        size_t offset;  // byte to change in a valid head
        unsigned char value;
        int expected;
    } cases[] = {
        {"marker", 0, 'X', -1},
        {"version 2", 4, 2, -1},
        {"version high byte", 5, 1, -1},
        {"unknown flag", 6, 4, -1},
        {"flag high byte", 7, 0x80, -1},
        {"negative pack id", 19, 0x80, -1},
        {"negative key date", 23, 0x80, -1},
        {"negative raw length", 27, 0xFF, -1},
        {"body over bound", 31, 0x02, -1},
        {"service type is free", 11, 0xFF, 1},
    };
    KR_SockPackHead good = Head(1000000, 5, 0, 20261212, 77, 100);
    unsigned char wire[32];
    for (const Case& c : cases) {
        // Encoded afresh in each round, so that the byte spoilt by one case does not carry over
        // into the next.
        KR_SockPackEncodeHead(good, wire);
        wire[c.offset] = c.value;
        EXPECT_EQ(c.expected, KR_SockPackDecodeHead(wire, 32, nullptr)) << c.name;
    }
    KR_SockPackEncodeHead(good, wire);
    // A cut-off head is not an error: every length from 0 to 31 must ask for more bytes.
    for (size_t n = 0; n < 32; ++n) EXPECT_EQ(0, KR_SockPackDecodeHead(wire, n, nullptr)) << n;
    // A bound of the caller's choosing.
    EXPECT_EQ(1, KR_SockPackDecodeHead(wire, 32, nullptr, 100));
    // The bound is inclusive: a body of 100 passes with bound 100 and fails with 99.
    EXPECT_EQ(-1, KR_SockPackDecodeHead(wire, 32, nullptr, 99));
}

TEST(SockFrame, ReaderCutsAStreamFedByteByByteOrAllAtOnce) {
    std::string big(300000, '\0');
    // 131 is odd, so the bytes run through all 256 values before they repeat (7, 138, 13, ...),
    // and a lost or shifted piece shows in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + 7);
    const std::vector<std::pair<KR_SockPackHead, std::string>> packets = {
        {Head(1000000, 1, 0, 20261212, 5, 5), "hello"},
        {Head(2000000, 2, KR_SOCKPACK_ENCRYPTED, 20261212, 0, 0), ""},
        {Head(3000000, 3, KR_SOCKPACK_COMPRESSED, 20261213, 300000, 300000), big},
        {Head(5000000, 4, 3, 0, 8, 8), std::string("\0\1\2\3\4\5\6\7", 8)},
    };
    std::string stream;
    for (const auto& p : packets) stream += Packet(p.first, p.second);

    // The stream is 300141 bytes long. Steps of 1 and 7 cut heads and bodies in odd places, and
    // the last step hands over all four packets in one call.
    for (size_t step : {size_t(1), size_t(7), size_t(4096), stream.size()}) {
        CKR_SockPackReader reader;
        size_t got = 0;
        for (size_t at = 0; at < stream.size(); at += step) {
            size_t n = std::min(step, stream.size() - at);
            if (step == 4096) {  // receive straight into the reader
                size_t room = 0;
                char* p = reader.Reserve(n, &room);
                ASSERT_GE(room, n);
                std::memcpy(p, stream.data() + at, n);
                reader.Commit(n);
            } else {
                reader.Append(stream.data() + at, n);
            }
            KR_SockPackHead h;
            char* body = nullptr;
            int r;
            // One append can complete several packets, so Next is called until it returns 0.
            while ((r = reader.Next(&h, &body)) == 1) {
                ASSERT_LT(got, packets.size());
                EXPECT_EQ(0, std::memcmp(&packets[got].first, &h, sizeof h)) << step << " " << got;
                EXPECT_EQ(packets[got].second, std::string(body, h.bodyLength)) << step << " " << got;
                if (h.bodyLength) body[0] ^= 1;  // bodies are writable
                ++got;
            }
            ASSERT_EQ(0, r);
        }
        EXPECT_EQ(packets.size(), got) << step;
        EXPECT_EQ(0u, reader.Buffered());
    }
}

TEST(SockFrame, ReaderStopsForGoodAtABadHead) {
    std::string stream = Packet(Head(1000000, 1, 0, 20261212, 2, 2), "ok");
    std::string bad = Packet(Head(1000000, 2, 0, 20261212, 2, 2), "no");
    bad[0] = 'X';
    // A good packet follows the bad one, so a reader that skipped ahead to the next marker would
    // return 1 below instead of -1.
    stream += bad + Packet(Head(1000000, 3, 0, 20261212, 2, 2), "ok");
    CKR_SockPackReader reader;
    reader.Append(stream.data(), stream.size());
    KR_SockPackHead h;
    char* body;
    ASSERT_EQ(1, reader.Next(&h, &body));
    const int64_t firstId = h.packId;
    EXPECT_EQ(1, firstId);
    EXPECT_EQ(-1, reader.Next(&h, &body));
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(-1, reader.Next(&h, &body));

    // A declared body over the reader's bound fails before any body arrives.
    CKR_SockPackReader small(1024);
    std::string head = Packet(Head(1000000, 1, 0, 20261212, 0, 1025), "");
    small.Append(head.data(), head.size());
    EXPECT_EQ(-1, small.Next(&h, &body));
}

}  // namespace
