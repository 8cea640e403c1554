#pragma once
// Facts about the system volume that identify this installation.
//
// Linux has no volume serial or system-folder creation time of the kind the
// identifier texts are built from; both are taken from the installation's
// machine id (/etc/machine-id, else /var/lib/dbus/machine-id: 32 hex digits,
// written once when the system is installed), read as four 32-bit words w0..w3
// (w0 from the first eight digits).

#include <cstdint>
#include <string>

namespace ravelo::platform {

// The system volume's serial number: w0. False when no machine id is readable.
bool ReadSystemVolumeSerial(uint32_t& serial);

// The creation time of the system folder as its low and high 32-bit halves:
// w1 and w2. False when no machine id is readable.
bool ReadSystemFolderTime(uint32_t& low, uint32_t& high);

// The file-system name of the system volume (the mount at "/"): "FAT" for a
// vfat or msdos mount, else the mount's type as the kernel names it ("ext4",
// "overlay" ...); empty when it cannot be read.
std::string ReadSystemVolumeFileSystem();

// Parses a machine id text (32 hex digits, a trailing newline allowed) into
// its four words. False for any other text.
bool ParseMachineId(const std::string& text, uint32_t words[4]);

}  // namespace ravelo::platform

#include "platform/Expected.h"

namespace ravelo::platform {

// The file system that holds path (statfs): "FAT" for a FAT volume (vfat, msdos), else the
// file system's magic number as "0x%lx". Fails when path cannot be queried.
Expected<std::string> ReadFileSystemOf(const std::string& path);

}  // namespace ravelo::platform
