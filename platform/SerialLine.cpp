/*
 * Opens a serial device, sets its line and writes raw bytes to it. The descriptor from
 * OpenSerialDevice is the only state; the caller passes it to the other calls and finally to
 * CloseSerialDevice. WriteSerialLine and DisableFlowControl each read the current termios
 * settings, change their own bits and write them back, so neither undoes the other. WriteSerial
 * tries the write first and polls only when the line takes nothing.
 */
#include "platform/SerialLine.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Socket.h"

namespace ravelo::platform {

namespace {

Unexpected SystemError()
{
    const int code = errno;
    return Unexpected(code, std::strerror(code));
}

struct SSpeed {
    uint32_t rate;
    speed_t constant;
};

// clang-format off
constexpr SSpeed kSpeeds[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};
// clang-format on

bool SpeedConstant(uint32_t rate, speed_t& constant)
{
    for (const SSpeed& s : kSpeeds)
        if (s.rate == rate) {
            constant = s.constant;
            return true;
        }
    return false;
}

// Gives 0 for a constant that is not in the table, so ReadSerialLine can report a baudRate that
// WriteSerialLine refuses.
uint32_t SpeedRate(speed_t constant)
{
    for (const SSpeed& s : kSpeeds)
        if (s.constant == constant)
            return s.rate;
    return 0;
}

}  // namespace

Expected<int> OpenSerialDevice(const std::string& path)
{
    // O_NONBLOCK keeps open from waiting for a carrier and makes a full line show as EAGAIN in
    // WriteSerial; O_NOCTTY keeps the device from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemError();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Unexpected(EBUSY, std::strerror(EBUSY));
    }
    return fd;
}

// Unlocking explicitly frees the device even while a duplicate of the descriptor, such as one a
// forked child inherited, is still open.
void CloseSerialDevice(int fd)
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

bool ProbeSerialDevice(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EBUSY;
    ::close(fd);
    return true;
}

Expected<SSerialLine> ReadSerialLine(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return SystemError();
    SSerialLine line;
    line.baudRate = SpeedRate(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        line.dataBits = 5;
        break;
    case CS6:
        line.dataBits = 6;
        break;
    case CS7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    line.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1;
    // CMSPAR turns parity into a fixed bit, and PARODD then picks its value: set for mark, clear
    // for space. Without CMSPAR the same flag picks odd or even.
    if ((t.c_cflag & PARENB) == 0)
        line.parity = ESerialParity::kNone;
    else if ((t.c_cflag & CMSPAR) != 0)
        line.parity = (t.c_cflag & PARODD) != 0 ? ESerialParity::kMark : ESerialParity::kSpace;
    else
        line.parity = (t.c_cflag & PARODD) != 0 ? ESerialParity::kOdd : ESerialParity::kEven;
    return line;
}

Expected<unsigned> SerialFormatFlags(const SSerialLine& line)
{
    // The range check also guards the table index below: 7 data bits give kSizes[2], CS7, and with
    // even parity and 2 stop bits the result is CS7 | CSTOPB | PARENB.
    if (line.dataBits < 5 || line.dataBits > 8 || (line.stopBits != 1 && line.stopBits != 2))
        return Unexpected(EINVAL, std::strerror(EINVAL));
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tcflag_t flags = kSizes[line.dataBits - 5];
    if (line.stopBits == 2)
        flags |= CSTOPB;
    switch (line.parity) {
    case ESerialParity::kNone:
        break;
    case ESerialParity::kEven:
        flags |= PARENB;
        break;
    case ESerialParity::kOdd:
        flags |= PARENB | PARODD;
        break;
    case ESerialParity::kMark:
        flags |= PARENB | CMSPAR | PARODD;
        break;
    case ESerialParity::kSpace:
        flags |= PARENB | CMSPAR;
        break;
    default:
        return Unexpected(EINVAL, std::strerror(EINVAL));
    }
    return static_cast<unsigned>(flags);
}

Expected<void> WriteSerialLine(int fd, const SSerialLine& line)
{
    // Format and speed are checked before the device is touched, so a refused line leaves its
    // settings as they were.
    speed_t speed = 0;
    Expected<unsigned> format = SerialFormatFlags(line);
    if (!format)
        return Unexpected(format.error());
    if (!SpeedConstant(line.baudRate, speed))
        return Unexpected(EINVAL, std::strerror(EINVAL));
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return SystemError();
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // cfmakeraw has set CS8 and cleared PARENB, so the format goes in after it; the old size, stop
    // and parity bits are cleared first because OR alone would mix them with the new.
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    t.c_cflag |= CLOCAL | CREAD | static_cast<tcflag_t>(*format);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return SystemError();
    return {};
}

Expected<void> DisableFlowControl(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return SystemError();
    // cfmakeraw in WriteSerialLine clears IXON but leaves CRTSCTS, IXOFF and IXANY, which are
    // cleared here.
    t.c_cflag &= ~CRTSCTS;
    t.c_cflag |= CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return SystemError();
    // A pseudo-terminal has no modem lines; that is no failure.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return {};
}

void PurgeSerialOutput(int fd)
{
    if (fd >= 0)
        ::tcflush(fd, TCOFLUSH);
}

Expected<size_t> WriteSerial(int fd, const void* data, size_t size, int timeoutMs, const CSocketWake& wake)
{
    for (;;) {
        // May take fewer than size bytes; the caller passes the rest in another call.
        const ssize_t written = ::write(fd, data, size);
        if (written >= 0)
            return static_cast<size_t>(written);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return SystemError();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake.Handle(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return SystemError();
        // The wake wins even when the line became writable at the same moment, so the writer is
        // released without another write.
        if (ready == 0 || fds[1].revents != 0)
            return size_t{0};
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0)
            return Unexpected(EIO, std::strerror(EIO));
    }
}

}  // namespace ravelo::platform
