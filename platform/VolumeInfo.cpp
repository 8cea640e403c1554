/*
 * Reads facts about the installation from system text files and statfs. The serial and the folder
 * time are both slices of one machine id, which is read and parsed afresh at each call, so they
 * stay constant as long as that file does. The file-system queries do not use it: one searches the
 * mount table for "/", the other asks the kernel about a given path.
 */
#include "platform/VolumeInfo.h"

#include "platform/HexText.h"

#include <fstream>
#include <sstream>

namespace ravelo::platform {

namespace {

bool ReadMachineId(uint32_t words[4])
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that opens but does not parse, such as an empty one, leads on to the next path.
        if (ParseMachineId(text, words))
            return true;
    }
    return false;
}

}  // namespace

bool ParseMachineId(const std::string& text, uint32_t words[4])
{
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r'))
        digits.pop_back();
    if (digits.size() != 32)
        return false;
    for (int w = 0; w < 4; ++w) {
        uint32_t value = 0;
        for (int i = 0; i < 8; ++i) {
            int v = HexDigitValue(digits[static_cast<size_t>(w * 8 + i)]);
            // Words before a bad digit are already stored, so the array has meaning only after
            // true.
            if (v < 0)
                return false;
            // The first digit ends up in the highest four bits: "0123abcd" becomes 0x0123ABCD.
            value = (value << 4) | static_cast<uint32_t>(v);
        }
        words[w] = value;
    }
    return true;
}

bool ReadSystemVolumeSerial(uint32_t& serial)
{
    uint32_t words[4];
    if (!ReadMachineId(words))
        return false;
    serial = words[0];
    return true;
}

bool ReadSystemFolderTime(uint32_t& low, uint32_t& high)
{
    uint32_t words[4];
    if (!ReadMachineId(words))
        return false;
    low = words[1];
    high = words[2];
    return true;
}

std::string ReadSystemVolumeFileSystem()
{
    // The last mount at "/" is the one in effect.
    std::ifstream in("/proc/self/mounts");
    std::string line, type;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        // The kernel writes a space inside a name as \040, so splitting at blanks keeps the fields
        // in place.
        if (fields >> device >> mountPoint >> fsType && mountPoint == "/")
            type = fsType;
    }
    if (type == "vfat" || type == "msdos" || type == "fat")
        return "FAT";
    return type;
}

}  // namespace ravelo::platform

#include <sys/statfs.h>

#include <cerrno>
#include <cstdio>

namespace ravelo::platform {

Expected<std::string> ReadFileSystemOf(const std::string& path)
{
    constexpr long kMsdosMagic = 0x4d44;
    struct statfs facts {};
    if (::statfs(path.c_str(), &facts) != 0)
        return Unexpected(errno, "statfs " + path);
    if (static_cast<long>(facts.f_type) == kMsdosMagic)
        return std::string("FAT");
    // Room for "0x", 16 digits and the end mark, 19 bytes in all; ext4 gives "0xef53".
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(facts.f_type));
    return std::string(text);
}

}  // namespace ravelo::platform
