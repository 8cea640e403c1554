// The remote password at rest and in the link proof: PBKDF2-HMAC-SHA-256 as the standard has it,
// the text form of a verifier and what does not read as one, and the key a program proves with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/LinkProof.h"
#include "framework/kernel/PasswordVerifier.h"
#include "tests/support/RemotePassword.h"

namespace ravelo::test {
namespace {

std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

std::string Hex(const std::vector<char>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        text += kDigits[static_cast<unsigned char>(c) >> 4];
        text += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

struct DeriveCase {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* key;  // the first 32 bytes of the RFC 7914 test vector
};

class PasswordKeyTest : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(PasswordKeyTest, IsPbkdf2HmacSha256)
{
    const DeriveCase& c = GetParam();
    const Expected<std::vector<char>> key = DerivePasswordKey(c.password, Bytes(c.salt), c.iterations);
    ASSERT_TRUE(key) << key.error().text;
    EXPECT_EQ(Hex(*key), c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc7914, PasswordKeyTest,
    ::testing::Values(
        DeriveCase{"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        DeriveCase{"Password", "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"}));

TEST(PasswordVerifierTest, ReadsBackAsWrittenAndVerifiesOnlyItsPassword)
{
    const Expected<SPasswordVerifier> made = MakePasswordVerifier("Tr0ub4dor&3", kTestIterations);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->salt.size(), SPasswordVerifier::kSaltSize);
    const std::string text = made->ToText();
    EXPECT_EQ(text.rfind("$pbkdf2-sha256$1000$", 0), 0u) << text;
    EXPECT_EQ(text.find("Tr0ub4dor"), std::string::npos);
    const auto read = SPasswordVerifier::FromText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->iterations, kTestIterations);
    EXPECT_EQ(read->salt, made->salt);
    EXPECT_EQ(read->key, made->key);
    EXPECT_TRUE(IsVerifierOf(text, "Tr0ub4dor&3"));
    EXPECT_FALSE(IsVerifierOf(text, "Tr0ub4dor&4"));
    // A fresh salt each time: two verifiers of one password differ.
    EXPECT_NE(TestVerifierText("same"), TestVerifierText("same"));
    EXPECT_EQ(VerifierTextOf("").value_or("(failed)"), "");
}

struct TextCase {
    const char* name;
    const char* text;
};

class PlainPasswordTest : public ::testing::TestWithParam<TextCase> {};

// Anything but a whole verifier is an older plain password.
TEST_P(PlainPasswordTest, IsNoVerifier) { EXPECT_FALSE(SPasswordVerifier::FromText(GetParam().text)); }

const std::string kKey(64, 'a');

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainPasswordTest,
    ::testing::Values(
        TextCase{"Empty", ""}, TextCase{"Plain", "oldpass"}, TextCase{"MarkerOnly", "$pbkdf2-sha256$"},
        TextCase{"NoKey", "$pbkdf2-sha256$1000$00112233"},
        TextCase{"ZeroIterations",
                 "$pbkdf2-sha256$0$0011$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        TextCase{"TooManyIterations",
                 "$pbkdf2-sha256$10000001$0011$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        TextCase{"SignedIterations",
                 "$pbkdf2-sha256$-5$0011$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        TextCase{"OddSalt", "$pbkdf2-sha256$1000$001$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        TextCase{"NotHex", "$pbkdf2-sha256$1000$00zz$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        TextCase{"ShortKey", "$pbkdf2-sha256$1000$0011$aaaa"},
        TextCase{"OtherHash",
                 "$pbkdf2-sha1$1000$0011$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}),
    [](const auto& info) { return std::string(info.param.name); });

// The key a program answers with: derived from its password, or its own verifier's when that was
// made with the challenge's salt; the proof made with it is the one the server expects.
TEST(LinkProofTest, APasswordOrTheMatchingVerifierGivesTheServersKey)
{
    const Expected<SPasswordVerifier> server = MakePasswordVerifier("secret", kTestIterations);
    ASSERT_TRUE(server);
    const std::vector<char> nonce = MakeLinkNonce();
    ASSERT_EQ(nonce.size(), kLinkNonceSize);
    const std::vector<char> expected = MakeLinkProof(server->key, nonce, 1, 2, 3, 4);
    ASSERT_EQ(expected.size(), kLinkProofSize);

    struct Case {
        const char* name;
        std::string root;
        bool keyed;
        bool accepted;
    };
    const std::string otherSalt = TestVerifierText("secret");
    for (const Case& c :
         {Case{"password", "secret", true, true}, Case{"wrong password", "secre7", true, false},
          Case{"own verifier", server->ToText(), true, true}, Case{"verifier of another salt", otherSalt, false, false},
          Case{"no password", "", false, false}}) {
        SCOPED_TRACE(c.name);
        const Expected<std::vector<char>> key = LinkProofKey(c.root, server->salt, server->iterations);
        ASSERT_EQ(static_cast<bool>(key), c.keyed);
        if (key) {
            EXPECT_EQ(LinkProofsEqual(expected, MakeLinkProof(*key, nonce, 1, 2, 3, 4)), c.accepted);
        }
    }
    // The proof is bound to both ends.
    EXPECT_FALSE(LinkProofsEqual(expected, MakeLinkProof(server->key, nonce, 1, 2, 3, 5)));
    // A hostile server cannot make a program derive for minutes.
    EXPECT_FALSE(LinkProofKey("secret", server->salt, SPasswordVerifier::kMaxIterations + 1));
}

}  // namespace
}  // namespace ravelo::test
