#include "CipherBox.h"

#include <windows.h>

#include <gcrypt.h>

#include <cstring>
#include <mutex>

namespace {

bool InitGcrypt() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION)) return;
        // Keys live in caller memory; secure memory would only add warnings.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ready = true;
    });
    return ready;
}

int Run(bool encrypt, const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
        int blockMode) {
    if (!keyText || !in || !out) return -1;
    if (desMode != KR_DES_MODE_3DES || blockMode != KR_DES_BLOCK) return -1;
    if (len <= 0 || len % KR_DES_BLOCK != 0) return -1;
    if (!InitGcrypt()) return -1;

    gcry_cipher_hd_t hd = nullptr;
    if (gcry_cipher_open(&hd, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_ECB, 0) != 0) return -1;
    // The all-zero key of the unkeyed service types is weak: allow it. The
    // library still reports it as weak when setting it, yet uses it.
    gcry_cipher_ctl(hd, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    unsigned char key[24];
    std::memcpy(key, keyText, sizeof key);
    gcry_error_t err = gcry_cipher_setkey(hd, key, sizeof key);
    SecureZeroMemory(key, sizeof key);
    if (err != 0 && gcry_err_code(err) != GPG_ERR_WEAK_KEY) {
        gcry_cipher_close(hd);
        return -1;
    }
    // Work in place on out, so that overlapping buffers are handled too.
    const size_t n = static_cast<size_t>(len);
    if (in != out) std::memmove(out, in, n);
    err = encrypt ? gcry_cipher_encrypt(hd, out, n, nullptr, 0) : gcry_cipher_decrypt(hd, out, n, nullptr, 0);
    gcry_cipher_close(hd);
    return err == 0 ? 0 : -1;
}

}  // namespace

CipherBox::CipherBox() = default;
CipherBox::~CipherBox() = default;

int CipherBox::D3desEncrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                            int blockMode) {
    return Run(true, keyText, desMode, in, out, len, blockMode);
}

int CipherBox::D3desDecrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                            int blockMode) {
    return Run(false, keyText, desMode, in, out, len, blockMode);
}
