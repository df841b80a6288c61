// CipherBox: triple DES (three-key EDE, ECB) over whole 8-byte blocks, in place
// or from one buffer into another.
#pragma once

#include "KrExport.h"

#ifdef CIPHERBOX_BUILD
#define CIPHERBOX_API KR_DLL_EXPORT
#else
#define CIPHERBOX_API KR_DLL_IMPORT
#endif

enum {
    KR_DES_MODE_3DES = 24,  // desMode: a 24-byte key, three DES keys
    KR_DES_BLOCK = 8,       // blockMode: 8-byte blocks
};

class CIPHERBOX_API CipherBox {
public:
    CipherBox();
    ~CipherBox();

    // keyText: the key is exactly its first 24 bytes (0 bytes included), so the
    // caller passes at least 24 readable bytes. len: a positive multiple of 8.
    // in may equal out. Result 0; -1 for bad arguments (null pointers, len <= 0
    // or not a multiple of 8, desMode other than 24, blockMode other than 8) or
    // a cipher failure, with out left as it was.
    // An object holds no state: one object may be used from several threads.
    int D3desEncrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                     int blockMode);
    int D3desDecrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                     int blockMode);

    int D3desEncrypt(const char* keyText, int desMode, const char* in, char* out, int len, int blockMode) {
        return D3desEncrypt(keyText, desMode, reinterpret_cast<const unsigned char*>(in),
                            reinterpret_cast<unsigned char*>(out), len, blockMode);
    }
    int D3desDecrypt(const char* keyText, int desMode, const char* in, char* out, int len, int blockMode) {
        return D3desDecrypt(keyText, desMode, reinterpret_cast<const unsigned char*>(in),
                            reinterpret_cast<unsigned char*>(out), len, blockMode);
    }

private:
    CipherBox(const CipherBox&) = delete;
    CipherBox& operator=(const CipherBox&) = delete;
};

// The same triple DES for a caller that ciphers many short pieces under one key: the key is set up once
// and kept (set up again only when the 24 bytes passed differ), where CipherBox sets it up for every
// call, which costs more than ciphering a few blocks; it also decrypts long buffers faster. Arguments and
// results as CipherBox's, the same bytes out. An object holds the key set up: one thread at a time.
class CIPHERBOX_API CipherBoxKeyed {
public:
    CipherBoxKeyed();
    ~CipherBoxKeyed();

    int D3desEncrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                     int blockMode);
    int D3desDecrypt(const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
                     int blockMode);

private:
    CipherBoxKeyed(const CipherBoxKeyed&) = delete;
    CipherBoxKeyed& operator=(const CipherBoxKeyed&) = delete;
    int Run(bool encrypt, const char* keyText, int desMode, const unsigned char* in, unsigned char* out, int len,
            int blockMode);
    // [0] encrypts (ECB), [1] decrypts (CBC, undone to ECB: the library decrypts CBC several blocks at a
    // time, ECB one by one), each with its key set up, or null.
    void* handle_[2];
    unsigned char key_[2][24];
    unsigned char* scratch_;  // the ciphertext being decrypted
    int scratchSize_;
};
