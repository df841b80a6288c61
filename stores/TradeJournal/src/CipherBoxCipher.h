// The journal's cipher in the Windows build: CipherBox's triple DES, in place, with the 24-byte key. The key
// is set up once and kept (a writer ciphers each entry's few blocks on its own); conversion reads under one
// key and writes under another, hence one keyed cipher per direction.
#pragma once

#include "CipherBox.h"
#include "JournalCore.h"

namespace kr {
namespace journal {

class CipherBoxCipher : public JournalCipher {
public:
    bool Encrypt(const char* key, char* data, int length) override {
        unsigned char* p = reinterpret_cast<unsigned char*>(data);
        return encrypt_.D3desEncrypt(key, KR_DES_MODE_3DES, p, p, length, KR_DES_BLOCK) == 0;
    }
    bool Decrypt(const char* key, char* data, int length) override {
        unsigned char* p = reinterpret_cast<unsigned char*>(data);
        return decrypt_.D3desDecrypt(key, KR_DES_MODE_3DES, p, p, length, KR_DES_BLOCK) == 0;
    }

private:
    CipherBoxKeyed encrypt_;
    CipherBoxKeyed decrypt_;
};

}  // namespace journal
}  // namespace kr
