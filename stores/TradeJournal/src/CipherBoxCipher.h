// The journal's cipher in the Windows build: CipherBox's triple DES, in place, with the 24-byte key.
#pragma once

#include "CipherBox.h"
#include "JournalCore.h"

namespace kr {
namespace journal {

class CipherBoxCipher : public JournalCipher {
public:
    bool Encrypt(const char* key, char* data, int length) override {
        return box_.D3desEncrypt(key, KR_DES_MODE_3DES, data, data, length, KR_DES_BLOCK) == 0;
    }
    bool Decrypt(const char* key, char* data, int length) override {
        return box_.D3desDecrypt(key, KR_DES_MODE_3DES, data, data, length, KR_DES_BLOCK) == 0;
    }

private:
    CipherBox box_;
};

}  // namespace journal
}  // namespace kr
