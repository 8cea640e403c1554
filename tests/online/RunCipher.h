#pragma once
// A package key and alphabet made fresh for each test run, as a deployment's settings give them,
// so that no test carries a fixed cipher.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Libraries/Online/PackageWriter.h"

namespace ravelo::test {

struct SRunCipher {
    std::string m_hexKey;
    std::string m_alphabet;
    SPackageCipher m_cipher;

    SRunCipher()
    {
        std::random_device random;
        std::mt19937 generator(random());
        static const char kDigits[] = "0123456789ABCDEF";
        for (int i = 0; i < 32; ++i)
            m_hexKey += kDigits[generator() % 16];
        std::string printable;
        for (char c = '!'; c <= '~'; ++c)
            if (c != '=')
                printable += c;
        std::shuffle(printable.begin(), printable.end(), generator);
        m_alphabet = printable.substr(0, 64);
        EXPECT_TRUE(ParsePackageCipher(m_hexKey, m_alphabet, m_cipher));
    }
};

}  // namespace ravelo::test
