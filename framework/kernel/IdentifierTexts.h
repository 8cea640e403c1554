#pragma once
// Texts of the system's numeric identifiers: transponder numbers with code
// letters, transponder ids, decoder and adapter hardware addresses, version
// numbers and a short machine identifier.
//
// The buffer forms write at most size - 1 characters and a zero and return
// buffer; a size of 0 writes nothing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ravelo {

// Transponder numbers are the low 29 bits of the value. Below 0x6000000 they
// are plain decimals; from there on "LLL-sssss": three of the code letters
// "CFGHKLNPRSTVWXZ" for (n - 0x6000000) / 100000 and the five-digit serial,
// a leading 'C' dropped.
char* FormatTransponderNumber(char* buffer, size_t size, uint32_t number);
char16_t* FormatTransponderNumberW(char16_t* buffer, size_t size, uint32_t number);
// Reads what FormatTransponderNumber writes (case and the dash optional, the
// dropped 'C' may be given); anything else as a decimal number (0 for none).
uint32_t ParseTransponderNumber(const char* text);
uint32_t ParseTransponderNumberW(const char16_t* text);

// "P" + three code letters + "-sssss" when a bit of 0x1A000000 is set (from
// the low 24 bits), else the decimal id.
char* FormatTransponderId(char* buffer, size_t size, uint32_t id);

// "02-7A-3C-XX-XX-XX" (or without dashes) of the 24-bit decoder id.
char* FormatDecoderMac(char* buffer, size_t size, uint32_t decoderId, bool dashes);

// The 48-bit address, its first byte in the lowest bits of low, the last two
// in high: "XX-XX-XX-XX-XX-XX" or without dashes.
char* FormatMacAddress(char* buffer, size_t size, uint32_t low, uint16_t high, bool dashes);

constexpr int64_t kNoBuild = 0x7FFFFFFFFFFFFFFF;
// "major.minor.revision" of bits 31-24, 23-16, 15-0, then " build <hex>"
// unless build is kNoBuild.
std::string FormatVersion(uint32_t version, int64_t build = kNoBuild);

// Eight letters identifying this installation, from the system volume's
// serial and the system folder's time (platform/VolumeInfo.h). A serial that
// cannot be read counts as 0x50542134; a folder time that cannot be read, or a
// FAT system volume, uses the serial for both halves.
std::string MachineIdText();
// The letter rule of MachineIdText: letters 1-4 from the serial, 5-8 from
// the time's low half, each block offset by a letter chosen by a mod 10
// (the serial for the first, the high half for the second).
std::string MachineIdTextFrom(uint32_t volumeSerial, uint32_t timeLow, uint32_t timeHigh);

// True when the system volume's file system is FAT.
bool IsFatVolume();

}  // namespace ravelo
