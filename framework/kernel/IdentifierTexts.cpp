#include "framework/kernel/IdentifierTexts.h"

#include <charconv>
#include <cstring>

#include "framework/kernel/TextConversion.h"
#include "platform/VolumeInfo.h"

namespace ravelo {

namespace {

constexpr char kCodeLetters[] = "CFGHKLNPRSTVWXZ";
constexpr uint32_t kCodedBase = 0x6000000;
constexpr uint32_t kNumberMask = 0x1FFFFFFF;
constexpr uint32_t kTransponderIdBits = 0x1A000000;
constexpr uint32_t kDefaultSerial = 0x50542134;

char* CopyToBuffer(char* buffer, size_t size, const std::string& text)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return buffer;
}

std::string Decimal(uint64_t value, int width = 1)
{
    char digits[24];
    char* last = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, last);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string CodeLetters(uint32_t code)
{
    std::string letters;
    letters.push_back(kCodeLetters[(code / 225) % 15]);
    letters.push_back(kCodeLetters[(code / 15) % 15]);
    letters.push_back(kCodeLetters[code % 15]);
    return letters;
}

int CodeLetterIndex(char c)
{
    const char* hit = c != '\0' ? std::strchr(kCodeLetters, c) : nullptr;
    return hit != nullptr ? static_cast<int>(hit - kCodeLetters) : -1;
}

std::string Hex2(uint32_t byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    return std::string{kHex[(byte >> 4) & 0xF], kHex[byte & 0xF]};
}

std::string JoinBytes(const uint32_t* bytes, int count, bool dashes)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && dashes)
            text.push_back('-');
        text += Hex2(bytes[i]);
    }
    return text;
}

std::string TransponderNumberText(uint32_t number)
{
    number &= kNumberMask;
    if (number < kCodedBase)
        return Decimal(number);
    uint32_t v = number - kCodedBase;
    std::string letters = CodeLetters(v / 100000);
    if (letters[0] == 'C')
        letters.erase(0, 1);
    return letters + "-" + Decimal(v % 100000, 5);
}

}  // namespace

char* FormatTransponderNumber(char* buffer, size_t size, uint32_t number)
{
    return CopyToBuffer(buffer, size, TransponderNumberText(number));
}

char16_t* FormatTransponderNumberW(char16_t* buffer, size_t size, uint32_t number)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    std::string text = TransponderNumberText(number);  // ASCII only
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char16_t>(text[i]);
    buffer[length] = 0;
    return buffer;
}

uint32_t ParseTransponderNumber(const char* text)
{
    std::string given = text != nullptr ? text : "";
    if (given.size() < 4)
        return ParseUnsignedWholeNumber(given);
    std::string copy = given;
    MakeUpper(copy);
    size_t dash = copy.find('-');
    if (dash != std::string::npos)
        copy.erase(dash, 1);
    if (copy.size() == 7)
        copy.insert(0, 1, 'C');
    int i = CodeLetterIndex(copy[0]);
    int j = copy.size() > 1 ? CodeLetterIndex(copy[1]) : -1;
    int k = copy.size() > 2 ? CodeLetterIndex(copy[2]) : -1;
    if (i < 0 || j < 0 || k < 0)
        return ParseUnsignedWholeNumber(given);
    uint32_t code = static_cast<uint32_t>(i * 225 + j * 15 + k);
    return code * 100000u + ParseUnsignedWholeNumber(copy.substr(3)) + kCodedBase;
}

uint32_t ParseTransponderNumberW(const char16_t* text)
{
    std::string narrow = WideToUtf8(text);
    return ParseTransponderNumber(narrow.c_str());
}

char* FormatTransponderId(char* buffer, size_t size, uint32_t id)
{
    if ((id & kTransponderIdBits) == 0)
        return CopyToBuffer(buffer, size, Decimal(id));
    uint32_t low24 = id & 0xFFFFFF;
    return CopyToBuffer(buffer, size, "P" + CodeLetters(low24 / 100000) + "-" + Decimal(low24 % 100000, 5));
}

char* FormatDecoderMac(char* buffer, size_t size, uint32_t decoderId, bool dashes)
{
    // clang-format off
    const uint32_t bytes[6] = {
        0x02, 0x7A, 0x3C, (decoderId >> 16) & 0xFF, (decoderId >> 8) & 0xFF, decoderId & 0xFF};
    return CopyToBuffer(buffer, size, JoinBytes(bytes, 6, dashes));
}

char* FormatMacAddress(char* buffer, size_t size, uint32_t low, uint16_t high, bool dashes) {
    const uint32_t bytes[6] = {low & 0xFF,
                               (low >> 8) & 0xFF,
                               (low >> 16) & 0xFF,
                               (low >> 24) & 0xFF,
                               static_cast<uint32_t>(high & 0xFF),
                               static_cast<uint32_t>(high >> 8)};
    return CopyToBuffer(buffer, size, JoinBytes(bytes, 6, dashes));
}

std::string FormatVersion(uint32_t version, int64_t build) {
    std::string text =
        Decimal(version >> 24) + "." + Decimal((version >> 16) & 0xFF) + "." + Decimal(version & 0xFFFF);
    if (build != kNoBuild) {
        char hex[20];
        char* last = std::to_chars(hex, hex + sizeof hex, static_cast<uint64_t>(build), 16).ptr;
        text += " build ";
        text.append(hex, last);
    }
    // clang-format on
    return text;
}

std::string MachineIdTextFrom(uint32_t volumeSerial, uint32_t timeLow, uint32_t timeHigh)
{
    std::string letters;
    char a = static_cast<char>('A' + volumeSerial % 10);
    for (int i = 0; i < 4; ++i)
        letters.push_back(static_cast<char>(a + ((volumeSerial >> (8 * i)) & 0x0F)));
    char b = static_cast<char>('A' + timeHigh % 10);
    for (int i = 0; i < 4; ++i)
        letters.push_back(static_cast<char>(b + ((timeLow >> (8 * i)) & 0x0F)));
    return letters;
}

std::string MachineIdText()
{
    uint32_t serial = 0;
    if (!platform::ReadSystemVolumeSerial(serial))
        serial = kDefaultSerial;
    uint32_t low = serial, high = serial;
    if (IsFatVolume() || !platform::ReadSystemFolderTime(low, high))
        low = high = serial;
    return MachineIdTextFrom(serial, low, high);
}

bool IsFatVolume()
{
    std::string name = platform::ReadSystemVolumeFileSystem();
    return name == "fat" || name == "fat32" || name == "FAT" || name == "FAT32";
}

}  // namespace ravelo
