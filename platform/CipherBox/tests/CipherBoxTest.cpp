/*
 * Exercises triple-DES in 8-byte blocks: published answers, round trips, refused arguments and use
 * from several threads. Hex turns the table kKats into bytes for the tests of both CipherBox and
 * CipherBoxKeyed. The keyed test first checks itself against that table, then takes CipherBox's
 * output as the expected result for other keys and lengths. The tests share only constant data and
 * build their own objects, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CipherBox.h"

namespace {

// Takes two digits per byte, so "4E6F" gives 0x4E, 0x6F. An odd last digit is dropped, and a pair
// such as "zz" makes std::stoi throw.
std::vector<unsigned char> Hex(const char* hex) {
    std::vector<unsigned char> out;
    for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

struct Kat {
    const char* name;
    const char* key;  // 24 bytes in hex: K1 K2 K3
    // Whole blocks of 16 hex digits; the first entry has 48 digits, which makes 24 bytes or three
    // blocks.
    const char* plain;
    // Exactly as long as plain, because no padding is added.
    const char* cipher;
};

// Known answers: the three-key example of NIST SP 800-67, the FIPS 81 ECB
// example (three equal keys give single DES), the SP 800-20 variable-plaintext
// and variable-key first entries, and the all-zero key.
const Kat kKats[] = {
    {"SP 800-67 three keys", "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123",
     "5468652071756663" "6B2062726F776E20" "666F78206A756D70", "A826FD8CE53B855F" "CCE21C8112256FE6" "68D5C05DD9B6B900"},
    {"FIPS 81 ECB", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"SP 800-20 variable plaintext", "010101010101010101010101010101010101010101010101", "8000000000000000",
     "95F8A5E5DD31D900"},
    {"SP 800-20 variable key", "800101010101010180010101010101018001010101010101", "0000000000000000",
     "95A8D72813DAA94D"},
    {"all-zero key", "000000000000000000000000000000000000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
};

TEST(CipherBox, KnownAnswersBothDirectionsSeparateAndInPlace) {
    CipherBox box;
    for (const Kat& k : kKats) {
        std::vector<unsigned char> key = Hex(k.key), plain = Hex(k.plain), cipher = Hex(k.cipher);
        // Checked before the raw pointer is handed over: with a shorter vector the cipher would
        // read past its end.
        ASSERT_EQ(24u, key.size()) << k.name;
        const char* keyText = reinterpret_cast<const char*>(key.data());
        const int len = static_cast<int>(plain.size());

        std::vector<unsigned char> out(plain.size());
        ASSERT_EQ(0, box.D3desEncrypt(keyText, 24, plain.data(), out.data(), len, 8)) << k.name;
        EXPECT_EQ(cipher, out) << k.name;
        std::vector<unsigned char> back(plain.size());
        // Decrypts the output just produced, not the table's cipher, so a wrong encryption that
        // still reverses shows up in the comparison above only.
        ASSERT_EQ(0, box.D3desDecrypt(keyText, 24, out.data(), back.data(), len, 8)) << k.name;
        EXPECT_EQ(plain, back) << k.name;

        // Now input and output are the same pointer, so a block has to be read completely before
        // its result is stored.
        std::vector<unsigned char> buf = plain;
        ASSERT_EQ(0, box.D3desEncrypt(keyText, 24, buf.data(), buf.data(), len, 8)) << k.name;
        EXPECT_EQ(cipher, buf) << k.name;
        ASSERT_EQ(0, box.D3desDecrypt(keyText, 24, buf.data(), buf.data(), len, 8)) << k.name;
        EXPECT_EQ(plain, buf) << k.name;
    }
}

TEST(CipherBox, KeyIsTheFirst24BytesZerosIncluded) {
    // A 14-character text and an 8-digit date leave the last two key bytes 0;
    // what follows byte 24 must not matter, the bytes after a 0 must.
    char keyA[33] = {}, keyB[33] = {}, keyC[33] = {};
    // Copies 22 characters without the terminator; bytes 22 and 23 stay 0 from the initialiser.
    std::memcpy(keyA, "balancekeytext20261212", 22);
    std::memcpy(keyB, keyA, 24);
    std::memcpy(keyB + 24, "trailing", 8);
    std::memcpy(keyC, keyA, 24);
    // Byte 23 lies behind the 0 in byte 22, so a key read as text up to its first 0 would miss
    // this change.
    keyC[23] = 0x40;  // not the parity bit, which DES ignores

    char data[64];
    for (int i = 0; i < 64; ++i) data[i] = static_cast<char>(i * 37 + 5);
    CipherBox box;
    char a[64], b[64], c[64];
    ASSERT_EQ(0, box.D3desEncrypt(keyA, 24, data, a, 64, 8));
    ASSERT_EQ(0, box.D3desEncrypt(keyB, 24, data, b, 64, 8));
    ASSERT_EQ(0, box.D3desEncrypt(keyC, 24, data, c, 64, 8));
    EXPECT_EQ(0, std::memcmp(a, b, 64));
    EXPECT_NE(0, std::memcmp(a, c, 64));
    EXPECT_NE(0, std::memcmp(a, data, 64));
    // keyB undoes what keyA encrypted, which shows that the bytes past 24 do not count when
    // decrypting either.
    ASSERT_EQ(0, box.D3desDecrypt(keyB, 24, a, a, 64, 8));
    EXPECT_EQ(0, std::memcmp(a, data, 64));
}

TEST(CipherBox, AllZeroKeyRoundTripsLongBuffer) {
    const char zeroKey[33] = {};
    std::vector<char> data(4096), buf;
    // Mixing in the high bits keeps the 256-byte stretches from being copies of each other: index
    // 0 gives 0, index 256 gives 1.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i ^ (i >> 8));
    buf = data;
    CipherBox box;
    ASSERT_EQ(0, box.D3desEncrypt(zeroKey, 24, buf.data(), buf.data(), 4096, 8));
    EXPECT_NE(data, buf);
    ASSERT_EQ(0, box.D3desDecrypt(zeroKey, 24, buf.data(), buf.data(), 4096, 8));
    EXPECT_EQ(data, buf);
}

TEST(CipherBox, BadArgumentsFailAndLeaveOutputAlone) {
    const char key[33] = "0123456789abcdefghijklmn";
    unsigned char in[24] = {1, 2, 3}, out[24];
    // Each case spoils one argument of an otherwise valid call, so a missing -1 points at that
    // argument. The block mode case uses length 16, a multiple of both 8 and 16, to keep the
    // length out of question.
    struct Bad {
        const char* name;
        const char* key;
        const unsigned char* in;
        unsigned char* out;
        int len, desMode, blockMode;
    } cases[] = {
        {"null key", nullptr, in, out, 8, 24, 8},       {"null in", key, nullptr, out, 8, 24, 8},
        {"null out", key, in, nullptr, 8, 24, 8},       {"zero length", key, in, out, 0, 24, 8},
        {"negative length", key, in, out, -8, 24, 8},   {"partial block", key, in, out, 12, 24, 8},
        {"des mode 8", key, in, out, 8, 8, 8},          {"block mode 16", key, in, out, 16, 24, 16},
    };
    CipherBox box;
    for (const Bad& c : cases) {
        // Refilled for each case, so bytes written by one case cannot be blamed on the next.
        std::memset(out, 0xAB, sizeof out);
        EXPECT_EQ(-1, box.D3desEncrypt(c.key, c.desMode, c.in, c.out, c.len, c.blockMode)) << c.name;
        EXPECT_EQ(-1, box.D3desDecrypt(c.key, c.desMode, c.in, c.out, c.len, c.blockMode)) << c.name;
        for (unsigned char b : out) ASSERT_EQ(0xAB, b) << c.name;
    }
}

TEST(CipherBox, OneObjectServesSeveralThreads) {
    CipherBox box;
    std::vector<std::thread> threads;
    // One slot per thread: each thread writes only its own element, so no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads start.
        threads.emplace_back([&, t] {
            char key[33] = {};
            std::snprintf(key, sizeof key, "thread-key-%d-0123456789abcdef", t);
            for (int i = 0; i < 300; ++i) {
                char data[40], buf[40];
                for (int j = 0; j < 40; ++j) data[j] = static_cast<char>(t * 31 + i + j);
                std::memcpy(buf, data, 40);
                // The conditions run left to right and stop at the first failure, so a round
                // counts at most once. Ciphertext equal to the data is a failure too, or a call
                // that did nothing would pass.
                if (box.D3desEncrypt(key, 24, buf, buf, 40, 8) != 0 || std::memcmp(buf, data, 40) == 0 ||
                    box.D3desDecrypt(key, 24, buf, buf, 40, 8) != 0 || std::memcmp(buf, data, 40) != 0)
                    ++failures[t];
            }
        });
    }
    // The counters may be read only after every join, and destroying a thread that is still
    // joinable would terminate the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), failures);
}

// The keyed object keeps the key set up between calls: it must still follow every change of the key,
// including one in its last byte or after a failed call, in both directions.
unsigned char* U(char* p) { return reinterpret_cast<unsigned char*>(p); }

TEST(CipherBoxKeyed, KnownAnswersWhileTheKeyChangesBetweenCalls) {
    CipherBoxKeyed keyed;
    const unsigned char in[8] = {};
    unsigned char out[8];
    // The second pass returns to the first key right after the all-zero one, so keys used before
    // must be set up again correctly.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Kat& k : kKats) {
            std::vector<unsigned char> key = Hex(k.key), plain = Hex(k.plain), cipher = Hex(k.cipher);
            const char* keyText = reinterpret_cast<const char*>(key.data());
            const int len = static_cast<int>(plain.size());
            std::vector<unsigned char> buf = plain;
            ASSERT_EQ(0, keyed.D3desEncrypt(keyText, 24, buf.data(), buf.data(), len, 8)) << k.name;
            EXPECT_EQ(cipher, buf) << k.name;
            std::vector<unsigned char> back(plain.size());
            ASSERT_EQ(0, keyed.D3desDecrypt(keyText, 24, buf.data(), back.data(), len, 8)) << k.name;
            EXPECT_EQ(plain, back) << k.name;
            // A failed call between two keys changes nothing.
            EXPECT_EQ(-1, keyed.D3desEncrypt(keyText, 24, in, out, 12, 8)) << k.name;
            // As the last call for this key, it puts a refused call directly before the next key's
            // encryption.
            EXPECT_EQ(-1, keyed.D3desDecrypt(nullptr, 24, in, out, 8, 8)) << k.name;
        }
    }
    // Keys that differ in their last byte only, and what lies beyond byte 24 does not count.
    char keyA[33] = "balancekeytext20261212\x01\x02trail", keyC[33];
    std::memcpy(keyC, keyA, sizeof keyC);
    // Changes 0x02 to 0x40, which differ outside the lowest bit, so the two keys really encrypt
    // differently.
    keyC[23] = 0x40;
    char data[64];
    for (int i = 0; i < 64; ++i) data[i] = static_cast<char>(i * 37 + 5);
    CipherBox box;
    // Going back to keyA after keyC would expose a key setup left over from keyC.
    for (const char* key : {keyA, keyC, keyA}) {
        char expected[64], got[64];
        ASSERT_EQ(0, box.D3desEncrypt(key, 24, data, expected, 64, 8));
        ASSERT_EQ(0, keyed.D3desEncrypt(key, 24, U(data), U(got), 64, 8));
        EXPECT_EQ(0, std::memcmp(expected, got, 64)) << (key == keyA ? "A" : "C");
    }
    // Long buffers, in place and apart, decrypt as CipherBox does (every block on its own), for every
    // length from one block up.
    std::vector<char> plain(4096), expected(4096), got(4096), apart(4096);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 131 + (i >> 7));
    // These are 1, 2, 3, 5, 8, 25, 256 and 512 blocks; the odd counts leave a remainder if blocks
    // are handled in groups.
    for (int len : {8, 16, 24, 40, 64, 200, 2048, 4096}) {
        ASSERT_EQ(0, box.D3desEncrypt(keyA, 24, plain.data(), expected.data(), len, 8));
        // The in-place call overwrites got, while expected must keep the ciphertext for the
        // separate-buffer call and the final comparison.
        got = expected;
        ASSERT_EQ(0, keyed.D3desDecrypt(keyA, 24, U(got.data()), U(got.data()), len, 8)) << len;
        // Only the first len bytes are compared; what lies beyond was not decrypted in this round.
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + len, got.begin())) << len;
        ASSERT_EQ(0, keyed.D3desDecrypt(keyA, 24, U(expected.data()), U(apart.data()), len, 8)) << len;
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + len, apart.begin())) << len;
        // got holds plaintext at this point, so it can match expected only if this call wrote the
        // ciphertext.
        ASSERT_EQ(0, keyed.D3desEncrypt(keyA, 24, U(plain.data()), U(got.data()), len, 8)) << len;
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + len, got.begin())) << len;
    }
}

}  // namespace
