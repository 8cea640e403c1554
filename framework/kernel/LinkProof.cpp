/*
 * Makes the nonce, key and MAC of the password challenge and compares the answers. LinkProofKey's
 * result keys MakeLinkProof, and two proofs match only when both calls get the same nonce and the
 * same client and server identities, in that order. A failure comes back as an empty vector, or as
 * Unexpected from LinkProofKey; an empty nonce or key then gives an empty proof, which
 * LinkProofsEqual refuses.
 */
#include "framework/kernel/LinkProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "framework/kernel/PasswordVerifier.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// Keeps a proof for this purpose from ever matching a MAC made for another.
constexpr const char* kProofLabel = "ravelo kernel link proof 2";

}  // namespace

std::vector<char> MakeLinkNonce()
{
    std::vector<char> nonce(kLinkNonceSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return {};
    return nonce;
}

Expected<std::vector<char>> LinkProofKey(const std::string& root, const std::vector<char>& salt, uint32_t iterations)
{
    if (root.empty())
        return Unexpected("no password");
    // Text that parses as a verifier is used as one and never tried as a password. Its key is
    // already derived, so it cannot be converted to another salt or iteration count.
    if (const std::optional<SPasswordVerifier> verifier = SPasswordVerifier::FromText(root)) {
        if (verifier->salt == salt && verifier->iterations == iterations)
            return verifier->key;
        return Unexpected("the verifier was made with another salt");
    }
    return DerivePasswordKey(root, salt, iterations);
}

std::vector<char> MakeLinkProof(const std::vector<char>& key, const std::vector<char>& nonce, int64_t clientComputer,
                                uint32_t clientKernel, int64_t serverComputer, uint32_t serverKernel)
{
    if (nonce.size() != kLinkNonceSize || key.empty())
        return {};
    CTTBuffer data(128);
    data.WriteText(kProofLabel);
    data.WriteBlock(nonce);
    data.Write(clientComputer).Write(clientKernel).Write(serverComputer).Write(serverKernel);

    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.GetData(), data.GetLength(), mac, &length) ==
            nullptr ||
        length != kLinkProofSize)
        return {};
    std::vector<char> proof(reinterpret_cast<char*>(mac), reinterpret_cast<char*>(mac) + length);
    // OPENSSL_cleanse, because a plain memset of a dying buffer may be optimised away.
    OPENSSL_cleanse(mac, sizeof mac);
    return proof;
}

bool LinkProofsEqual(const std::vector<char>& expected, const std::vector<char>& given)
{
    // Checked first, since the comparison reads kLinkProofSize bytes from both.
    if (expected.size() != kLinkProofSize || given.size() != kLinkProofSize)
        return false;
    return CRYPTO_memcmp(expected.data(), given.data(), kLinkProofSize) == 0;
}

}  // namespace ravelo
