#pragma once
// The AES block cipher on OpenSSL, one 16-byte block at a time (no chaining): what the upload
// package's encryption needs. The key is held only as long as the object lives and is wiped
// when it goes.

#include <cstddef>
#include <cstdint>

#include <openssl/types.h>

namespace ravelo {

class CRijndael {
public:
    static constexpr size_t kBlockSize = 16;

    CRijndael();
    CRijndael(const CRijndael&) = delete;
    CRijndael& operator=(const CRijndael&) = delete;
    virtual ~CRijndael();

    // Keys of 16, 24 or 32 bytes (10, 12 or 14 rounds); false for another length or when the
    // cipher cannot be set up.
    bool MakeKey(const uint8_t* key, size_t keyLength);
    // One block in, one block out (in and out may be the same); false without a key.
    bool EncryptBlock(const uint8_t* in, uint8_t* out);
    bool DecryptBlock(const uint8_t* in, uint8_t* out);

private:
    bool Run(EVP_CIPHER_CTX* context, const uint8_t* in, uint8_t* out);

    EVP_CIPHER_CTX* m_encrypt = nullptr;
    EVP_CIPHER_CTX* m_decrypt = nullptr;
    bool m_keyed = false;
};

}  // namespace ravelo
