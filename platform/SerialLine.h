#pragma once
// Serial lines through termios: raw bytes, no flow control in either
// direction, DTR and RTS dropped. Every descriptor made here is non-blocking
// and close-on-exec; a write waits for the line together with a wake event,
// so that the writing thread can always be released.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Expected.h"

namespace ravelo::platform {

class CSocketWake;

enum class ESerialParity : uint8_t { kNone, kEven, kOdd, kMark, kSpace };

struct SSerialLine {
    uint32_t baudRate = 9600;
    ESerialParity parity = ESerialParity::kNone;
    uint8_t dataBits = 8;  // 5 to 8
    uint8_t stopBits = 1;  // 1 or 2
};

// Opens an existing device for writing; an advisory lock keeps a second
// program of this kind off it (EBUSY).
Expected<int> OpenSerialDevice(const std::string& path);
// Releases the lock and closes; -1 is ignored.
void CloseSerialDevice(int fd);
// Opens the device for reading and writing (an existing one only) and closes
// it again: present when that succeeds, or fails because the device is
// refused (EACCES) or held exclusively by another program (EBUSY); any other
// failure (no such file, no hardware behind the name, ...) means absent.
bool ProbeSerialDevice(const std::string& path);

// The line's speed, parity, data and stop bits.
Expected<SSerialLine> ReadSerialLine(int fd);
// Raw mode with the given speed, parity (mark and space through CMSPAR),
// data and stop bits. EINVAL for a speed termios has no constant for.
Expected<void> WriteSerialLine(int fd, const SSerialLine& line);
// The character-format bits of the termios control flags (CSIZE, CSTOPB,
// PARENB, PARODD, CMSPAR) that WriteSerialLine sets for the line. A
// pseudo-terminal keeps only some of them: it forces 8 data bits and no
// parity bit.
Expected<unsigned> SerialFormatFlags(const SSerialLine& line);
// No hardware or software flow control; DTR and RTS are dropped where the
// device has modem lines.
Expected<void> DisableFlowControl(int fd);
// Discards what waits in the transmit buffer.
void PurgeSerialOutput(int fd);

// Writes what the line takes before the deadline passes or wake is
// signalled: the number of bytes written (0 on time-out or wake).
Expected<size_t> WriteSerial(int fd, const void* data, size_t size, int timeoutMs, const CSocketWake& wake);

}  // namespace ravelo::platform
