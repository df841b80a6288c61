/*
 * Runs triple DES over whole 8-byte blocks through libgcrypt, which is set up once per process on
 * the first call with valid arguments. Both classes go through the same argument check, key setup
 * and block helpers. CipherBox opens and closes a cipher handle within each call, so its objects
 * share nothing between calls. CipherBoxKeyed keeps one handle per direction with the key it was
 * opened for, and decrypts through CBC with a scratch copy of the ciphertext.
 */
#include "CipherBox.h"

#include <windows.h>

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <new>

namespace {

// A failed version check is final: the once flag is spent, so later calls return false without
// trying again.
bool InitGcrypt() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION)) return;
        // Keys live in caller memory; secure memory would only add warnings.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        // Ends the library's setup, so options such as the one above must be set before it.
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ready = true;
    });
    return ready;
}

// The len <= 0 test is needed beside the remainder test, since 0 and -8 both leave remainder 0; a
// len of 20 leaves 4 and is refused. The library is set up last, only for arguments that pass.
bool ValidArguments(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                    int blockMode) {
    if (!keyText || !in || !out) return false;
    if (desMode != KR_DES_MODE_3DES || blockMode != KR_DES_BLOCK) return false;
    if (len <= 0 || len % KR_DES_BLOCK != 0) return false;
    return InitGcrypt();
}

// A triple-DES ECB cipher with the first 24 bytes of keyText set, or null.
gcry_cipher_hd_t OpenKeyed(const char* keyText, int mode = GCRY_CIPHER_MODE_ECB) {
    gcry_cipher_hd_t hd = nullptr;
    if (gcry_cipher_open(&hd, GCRY_CIPHER_3DES, mode, 0) != 0) return nullptr;
    // The all-zero key of the unkeyed service types is weak: allow it. The
    // library still reports it as weak when setting it, yet uses it.
    gcry_cipher_ctl(hd, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    unsigned char key[24];
    std::memcpy(key, keyText, sizeof key);
    gcry_error_t err = gcry_cipher_setkey(hd, key, sizeof key);
    // The local key copy is wiped on success and failure alike, with a call the compiler may not
    // drop.
    SecureZeroMemory(key, sizeof key);
    if (err != 0 && gcry_err_code(err) != GPG_ERR_WEAK_KEY) {
        gcry_cipher_close(hd);
        return nullptr;
    }
    // The caller owns the handle and must close it.
    return hd;
}

int Cipher(gcry_cipher_hd_t hd, bool encrypt, const unsigned char* in, unsigned char* out, int len) {
    // Work in place on out, so that overlapping buffers are handled too.
    const size_t n = static_cast<size_t>(len);
    if (in != out) std::memmove(out, in, n);
    const gcry_error_t err =
        encrypt ? gcry_cipher_encrypt(hd, out, n, nullptr, 0) : gcry_cipher_decrypt(hd, out, n, nullptr, 0);
    return err == 0 ? 0 : -1;
}

int Run(bool encrypt, const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
        int blockMode) {
    if (!ValidArguments(keyText, desMode, in, out, len, blockMode)) return -1;
    gcry_cipher_hd_t hd = OpenKeyed(keyText);
    if (hd == nullptr) return -1;
    const int r = Cipher(hd, encrypt, in, out, len);
    gcry_cipher_close(hd);
    return r;
}

}  // namespace

CipherBox::CipherBox() = default;
CipherBox::~CipherBox() = default;

int CipherBox::D3desEncrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                            int blockMode) {
    // CipherBox has no Run member, so this reaches the function in the unnamed namespace; in
    // CipherBoxKeyed the same name means the member.
    return Run(true, keyText, desMode, in, out, len, blockMode);
}

int CipherBox::D3desDecrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                            int blockMode) {
    return Run(false, keyText, desMode, in, out, len, blockMode);
}

CipherBoxKeyed::CipherBoxKeyed() : handle_{nullptr, nullptr}, scratch_(nullptr), scratchSize_(0) {
    std::memset(key_, 0, sizeof key_);
}

CipherBoxKeyed::~CipherBoxKeyed() {
    for (void* h : handle_)
        if (h != nullptr) gcry_cipher_close(static_cast<gcry_cipher_hd_t>(h));
    SecureZeroMemory(key_, sizeof key_);
    delete[] scratch_;
}

int CipherBoxKeyed::Run(bool encrypt, const char* keyText, int desMode, const unsigned char* in, unsigned char* out,
                        int len, int blockMode) {
    if (!ValidArguments(keyText, desMode, in, out, len, blockMode)) return -1;
    const int k = encrypt ? 0 : 1;
    // The null test must come first: key_ starts zero-filled, so comparing alone could match a key
    // with no handle open.
    if (handle_[k] == nullptr || std::memcmp(key_[k], keyText, sizeof key_[k]) != 0) {
        if (handle_[k] != nullptr) gcry_cipher_close(static_cast<gcry_cipher_hd_t>(handle_[k]));
        handle_[k] = OpenKeyed(keyText, encrypt ? GCRY_CIPHER_MODE_ECB : GCRY_CIPHER_MODE_CBC);
        // key_ is updated only after a successful open; after a failure the null handle makes the
        // next call try again.
        if (handle_[k] == nullptr) return -1;
        std::memcpy(key_[k], keyText, sizeof key_[k]);
    }
    gcry_cipher_hd_t hd = static_cast<gcry_cipher_hd_t>(handle_[k]);
    if (encrypt) return Cipher(hd, true, in, out, len);
    // CBC from a zero IV gives D(C0), D(C1) ^ C0, D(C2) ^ C1, ...: XOR each block with the ciphertext
    // block before it to have ECB's D(Ci).
    if (scratchSize_ < len) {
        delete[] scratch_;
        scratch_ = new (std::nothrow) unsigned char[static_cast<size_t>(len)];
        scratchSize_ = scratch_ != nullptr ? len : 0;
        if (scratch_ == nullptr) return -1;
    }
    std::memcpy(scratch_, in, static_cast<size_t>(len));  // in may be out
    const unsigned char zero[KR_DES_BLOCK] = {};
    // The handle outlives the call, so the IV must be reset each time or chaining would continue
    // from the previous buffer.
    if (gcry_cipher_setiv(hd, zero, sizeof zero) != 0) return -1;
    if (gcry_cipher_decrypt(hd, out, static_cast<size_t>(len), scratch_, static_cast<size_t>(len)) != 0) return -1;
    // For len 24, i runs from 8 to 23: out[8] takes scratch_[0] and out[23] takes scratch_[15].
    // The first block needs no change because its IV was zero.
    for (int i = KR_DES_BLOCK; i < len; ++i) out[i] ^= scratch_[i - KR_DES_BLOCK];
    return 0;
}

int CipherBoxKeyed::D3desEncrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out,
                                 int len, int blockMode) {
    return Run(true, keyText, desMode, in, out, len, blockMode);
}

int CipherBoxKeyed::D3desDecrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out,
                                 int len, int blockMode) {
    return Run(false, keyText, desMode, in, out, len, blockMode);
}
