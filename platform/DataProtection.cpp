/*
 * Turns a text into one self-contained marked string and back with OpenSSL's EVP calls.
 * ProtectText makes the key file when it cannot read one, while UnprotectText only reads it, since
 * a fresh key could open nothing stored earlier. Both rely on the same buffer layout, nonce in the
 * first 12 bytes, then cipher text, then the tag in the last 16, so they must change together. No
 * key is kept between calls; it comes from its file each time.
 */
#include "platform/DataProtection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace ravelo::platform {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

// Succeeds only when all 32 bytes arrive; of a longer file just the first 32 count.
bool ReadKey(const std::string& path, Key& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    return n == static_cast<ssize_t>(key.size());
}

// The install's key; made on first use, readable by the owner only.
bool LoadOrCreateKey(const std::string& path, Key& key)
{
    if (ReadKey(path, key))
        return true;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return false;
    // O_EXCL makes this fail when the file exists, so a key already there is never overwritten;
    // that would leave the texts protected under it unreadable.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return ReadKey(path, key);  // another process made it first
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::fchmod(fd, 0600);
    ::close(fd);
    return written;
}

struct SCipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, SCipherFree>;

std::string Base64(const std::vector<unsigned char>& bytes)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 28 bytes need 4 * 10 + 1 = 41, and the resize then cuts the text to
    // 40.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<unsigned char>> FromBase64(const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts padding as data: 28 bytes stored as 40 characters ending in "==" come
    // back as 30, and the loop takes off 2. The tag is found from the end of the buffer, so the
    // size must be exact.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i)
        --size;  // the padding decodes to zero bytes
    out.resize(size);
    return out;
}

}  // namespace

std::string ProtectText(const std::string& keyFile, const std::string& plain, const char* prefix)
{
    Key key{};
    if (!LoadOrCreateKey(keyFile, key))
        return {};
    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    // GCM must not use a nonce twice under one key, so each call draws a new one; the same text
    // therefore gives a different result each time.
    if (RAND_bytes(out.data(), kNonceSize) != 1)
        return {};
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    // GCM cipher text is as long as the plain text, which puts the tag at 12 + plain.size(). The
    // tag can be fetched only after the final step.
    if (c == nullptr || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1 ||
        EVP_EncryptUpdate(c.get(), out.data() + kNonceSize, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), out.data() + kNonceSize + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + kNonceSize + plain.size()) != 1)
        return {};
    return prefix + Base64(out);
}

std::optional<std::string> UnprotectText(const std::string& keyFile, const std::string& stored, const char* prefix)
{
    const size_t marked = std::strlen(prefix);
    if (stored.compare(0, marked, prefix) != 0)
        return stored;
    const auto bytes = FromBase64(stored.substr(marked));
    Key key{};
    // The shortest valid form is 28 bytes, an empty text; the check also keeps the subtraction
    // below from wrapping around.
    if (!bytes || bytes->size() < kNonceSize + kTagSize || !ReadKey(keyFile, key))
        return std::nullopt;
    const size_t size = bytes->size() - kNonceSize - kTagSize;
    std::vector<unsigned char> tag(bytes->end() - kTagSize, bytes->end());
    std::string plain(size, '\0');
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    // The final step compares the tag, so it has to be set before. Until that succeeds, plain
    // holds unverified bytes and must not be returned.
    if (c == nullptr || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes->data()) != 1 ||
        EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, bytes->data() + kNonceSize,
                          static_cast<int>(size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace ravelo::platform
