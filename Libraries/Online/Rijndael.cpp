#include "Libraries/Online/Rijndael.h"

#include <openssl/evp.h>

namespace ravelo {

namespace {

const EVP_CIPHER* CipherFor(size_t keyLength)
{
    switch (keyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

}  // namespace

CRijndael::CRijndael() : m_encrypt(EVP_CIPHER_CTX_new()), m_decrypt(EVP_CIPHER_CTX_new()) {}

CRijndael::~CRijndael()
{
    // Freeing a context cleanses its key schedule.
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

bool CRijndael::MakeKey(const uint8_t* key, size_t keyLength)
{
    m_keyed = false;
    const EVP_CIPHER* cipher = CipherFor(keyLength);
    if (cipher == nullptr || key == nullptr || m_encrypt == nullptr || m_decrypt == nullptr)
        return false;
    if (EVP_EncryptInit_ex(m_encrypt, cipher, nullptr, key, nullptr) != 1 ||
        EVP_DecryptInit_ex(m_decrypt, cipher, nullptr, key, nullptr) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(m_encrypt, 0);
    EVP_CIPHER_CTX_set_padding(m_decrypt, 0);
    m_keyed = true;
    return true;
}

bool CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) { return Run(m_encrypt, in, out); }

bool CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) { return Run(m_decrypt, in, out); }

bool CRijndael::Run(EVP_CIPHER_CTX* context, const uint8_t* in, uint8_t* out)
{
    if (!m_keyed)
        return false;
    // ECB without padding: one block in gives exactly one block out, no state carried over.
    uint8_t block[kBlockSize];
    int written = 0;
    if (EVP_CipherUpdate(context, block, &written, in, static_cast<int>(kBlockSize)) != 1 ||
        written != static_cast<int>(kBlockSize))
        return false;
    for (size_t i = 0; i < kBlockSize; ++i)
        out[i] = block[i];
    return true;
}

}  // namespace ravelo
