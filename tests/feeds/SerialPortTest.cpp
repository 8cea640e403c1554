// The feeds' serial ports on socat pseudo-terminal pairs: record order and
// replacement while the line is busy, line settings, failures.

#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include "FeedStreams.h"
#include "platform/SerialLine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using SerialPortTest = FeedStreamsTest;

// A waiting record is replaced by a later one whose first three numbers match. Both records with
// 3, 2, 7 share a key, so "$F first" vanishes, while 3, 2, 8 is a key of its own and "$F other"
// stays.
TEST_F(SerialPortTest, RecordsWithOneKeyWhileTheLineIsBusyGiveOnlyTheLast)
{
    CDFSerialPort& port = m_multiloop->GetSerialPort();
    MakeLineBusy(port);
    m_multiloop->Send(3, 2, 7, 0, "$F first\r\n");
    m_multiloop->Send(3, 2, 7, 0, "$F second\r\n");
    m_multiloop->Send(3, 2, 8, 0, "$F other\r\n");
    // Counted before anything is read from the other end, while both records still wait: 11 bytes
    // for "$F second" and 10 for "$F other" with their line ends, 21 in all. The filler that keeps
    // the line busy is not part of this number.
    EXPECT_EQ(port.GetWaitingBytes(), std::string("$F second\r\n$F other\r\n").size());
    const std::string expected = kFiller + "$F second\r\n$F other\r\n";
    const std::string got = m_multiloopPty->Read(expected.size());
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure prints only what follows the filler. The
    // std::min keeps substr from throwing when fewer bytes than the filler arrived.
    EXPECT_TRUE(got == expected) << "tail: " << got.substr(std::min(got.size(), kFiller.size()));
    // A replaced record that went out late after all would show up here.
    EXPECT_EQ(m_multiloopPty->ReadMore(100ms), "");
}

// The first argument of Send is the kind, and a lower kind leaves first. Within one kind the order
// of sending holds. In the third case "b1;" comes after a record of kind 2 and so begins a new
// resend, which drops the waiting "a1;" and "a2;"; "r1;" and "r2;" follow each other directly and
// both stay.
TEST_F(SerialPortTest, StrevonRecordsLeaveByKindThenInSendOrder)
{
    struct SCase {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> sent;
        std::string expected;
    };
    // clang-format off
    const SCase cases[] = {
        {"flag overtakes data", {{2, "d1;"}, {2, "d2;"}, {1, "flag;"}, {2, "d3;"}}, "flag;d1;d2;d3;"},
        {"data overtakes resend", {{3, "r1;"}, {3, "r2;"}, {2, "d1;"}}, "d1;r1;r2;"},
        {"a new resend replaces the waiting one", {{3, "a1;"}, {3, "a2;"}, {2, "d;"}, {3, "b1;"}, {3, "b2;"}},
         "d;b1;b2;"},
    };
    // clang-format on
    CDFSerialPort& port = m_strevon->GetSerialPort();
    // All cases share one port, so each must leave the line drained. The empty ReadMore at the end
    // of a case shows that nothing is carried into the next.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLineBusy(port);
        for (const auto& [kind, text] : c.sent)
            m_strevon->Send(kind, text);
        const std::string got = m_strevonPty->Read(kFiller.size() + c.expected.size());
        // Without the whole filler the substr below could throw, so a short read ends the test
        // here.
        ASSERT_GE(got.size(), kFiller.size());
        EXPECT_EQ(got.substr(kFiller.size()), c.expected);
        EXPECT_EQ(m_strevonPty->ReadMore(100ms), "");
    }
}

// The data record is the oldest of all and must still survive: the cap is met by dropping records
// of kind 3, from the oldest on.
TEST_F(SerialPortTest, StrevonBacklogIsCappedOldestResendFirst)
{
    CDFSerialPort& port = m_strevon->GetSerialPort();
    MakeLineBusy(port);
    m_strevon->Send(2, "data;");
    const std::string record(1000, 'r');
    // Each record has 1002 bytes, so the loop offers 100200. The digit before the semicolon runs
    // from 0 to 9, and the last record, i = 99, ends in "9;".
    for (int i = 0; i < 100; ++i)
        m_strevon->Send(3, record + std::to_string(i % 10) + ";");
    EXPECT_LE(port.GetWaitingBytes(), COutputStreamStrevon::kMaxSerialBacklog);
    // GetWaitingBytes is evaluated before Read begins to drain the line, so filler and backlog
    // together are exactly what is still to come.
    const std::string got = m_strevonPty->Read(kFiller.size() + port.GetWaitingBytes());
    ASSERT_GT(got.size(), kFiller.size());
    const std::string tail = got.substr(kFiller.size());
    EXPECT_EQ(tail.substr(0, 5), "data;");
    // The newest resend record is there.
    EXPECT_EQ(tail.substr(tail.size() - 2), "9;");
}

struct SLineCase {
    uint8_t parity;
    uint8_t dataBits;
    // A code, not a count: 0 means one stop bit, 1 and 2 both end up as two.
    uint8_t stopBits;
    tcflag_t expectedFlags;  // of CSIZE, CSTOPB, PARENB, PARODD, CMSPAR
    // Set for code 1 only, where the port logs that two stop bits are used in its place.
    bool logsStopBits;
};

// What a pseudo-terminal keeps of the format bits: it forces 8 data bits and
// clears the parity bit.
constexpr tcflag_t kPtyKeeps = CSTOPB | PARODD | CMSPAR;

// Line settings belong to the terminal and not to a descriptor, so a second open sees what the
// port has set. O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK
// keeps the open from waiting for a carrier.
tcflag_t LineFlags(const std::string& device, speed_t& speed, termios& all)
{
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    // A failed open is only recorded by EXPECT_GE and the function goes on. Zeroing first means
    // the caller then gets zeros and not the settings of an earlier case.
    all = termios{};
    ::tcgetattr(fd, &all);
    ::close(fd);
    speed = ::cfgetospeed(&all);
    return all.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
}

// Each of these flags would alter or hold back bytes: IXON swallows the XON and XOFF characters,
// ICRNL, INLCR and OPOST can rewrite line ends, ICANON waits for a whole line. CLOCAL must be set
// so that modem control lines are ignored.
void ExpectRawWithoutFlowControl(const termios& t)
{
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice)
{
    speed_t speed = 0;
    termios all{};
    // These are the settings the fixture opened the port with, before any case below changes them.
    EXPECT_EQ(LineFlags(m_multiloopPty->Device(), speed, all), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(speed, static_cast<speed_t>(B9600));
    ExpectRawWithoutFlowControl(all);

    // clang-format off
    const SLineCase cases[] = {
        {0, 8, 0, CS8, false},
        {1, 7, 2, CS7 | PARENB | CSTOPB, false},
        {2, 8, 0, CS8 | PARENB | PARODD, false},
        {3, 7, 0, CS7 | PARENB | PARODD | CMSPAR, false},
        {4, 7, 0, CS7 | PARENB | CMSPAR, false},
        {0, 8, 1, CS8 | CSTOPB, true},
    };
    // clang-format on
    CDFSerialPort& port = m_multiloop->GetSerialPort();
    for (const SLineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "parity " << int(c.parity) << ", stop code " << int(c.stopBits));
        m_module.ClearLog();
        platform::SSerialLine line;
        line.parity = static_cast<platform::ESerialParity>(c.parity);
        line.dataBits = c.dataBits;
        line.stopBits = c.stopBits == 0 ? 1 : 2;
        // The full set of flags can be checked only on the function's result. For parity 1, 7 data
        // bits and code 2 that is CS7, PARENB and CSTOPB, of which the device check below can see
        // CSTOPB alone.
        EXPECT_EQ(platform::SerialFormatFlags(line).value_or(0), c.expectedFlags);
        // The port is still open from the fixture or from the previous case, so Open must also
        // apply new settings to an open port.
        ASSERT_TRUE(port.Open(2, 38400, c.parity, c.dataBits, c.stopBits));
        EXPECT_EQ(LineFlags(m_multiloopPty->Device(), speed, all) & kPtyKeeps, c.expectedFlags & kPtyKeeps);
        EXPECT_EQ(speed, static_cast<speed_t>(B38400));
        ExpectRawWithoutFlowControl(all);
        EXPECT_EQ(m_module.CountLog("openport", "two are used"), c.logsStopBits ? 1u : 0u);
    }
}

TEST_F(SerialPortTest, SettingsBlockReopensThePortWithNewLineSettings)
{
    CTTBuffer block(256);
    m_multiloop->WriteSettings(block);
    const std::string path = m_folder.File("block.bin");
    int status = -1;
    // The version bytes are handed over as hex because they need not be printable. The loop
    // variable is unsigned so that a byte from 0x80 on still prints as two digits.
    const std::string version = "hex:" + [&] {
        std::string hex;
        for (unsigned char c : m_multiloop->GetVersionInfo()) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        return hex;
    }();
    // TCPIPPort repeats the port in use, so only the serial settings differ and the server has no
    // reason to restart.
    RunHelper({"python3", HelperPath("feed_blocks.py"), "build", "multiloop-in", path, "Enable=1", "ComPort=2",
               "Baudrate=19200", "Parity=1", "Databits=7", "Stopbits=2", "TCPIPPort=" + std::to_string(MultiloopPort()),
               "VersionInfo=" + version, "StartOfRecord=$", "RecordSeparator=hex:a6", "UseDefRecordSeparator=1",
               "UseMilliseconds=1", "SendEvents=1", "HRepeatRate=1"},
              status);
    ASSERT_EQ(status, 0);
    const std::string bytes = ReadFile(path);
    CTTBuffer in(static_cast<uint32_t>(bytes.size()));
    in.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the buffer's position at the end; ReadSettings has to start at the first
    // byte.
    in.Rewind();
    m_module.ClearLog();
    ASSERT_TRUE(m_multiloop->ReadSettings(in));
    EXPECT_EQ(m_module.CountLog("closeport", "[Multiloop] Closing COM2."), 1u);
    EXPECT_EQ(m_module.CountLog("openport", "[Multiloop] Opening COM2, 19200 baud."), 1u);
    speed_t speed = 0;
    termios all{};
    // 7E2: the pseudo-terminal shows the two stop bits (see kPtyKeeps).
    EXPECT_EQ(LineFlags(m_multiloopPty->Device(), speed, all) & kPtyKeeps, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(speed, static_cast<speed_t>(B19200));
    ExpectRawWithoutFlowControl(all);
    // The server was not touched.
    EXPECT_EQ(m_module.CountLog("tcpserverstop"), 0u);
}

TEST_F(SerialPortTest, MissingDeviceIsLoggedAndLeavesThePortClosed)
{
    m_module.Set("SerialDevices/COM9", m_folder.File("no-such-device"));
    CDFSerialPort& port = m_strevon->GetSerialPort();
    m_module.ClearLog();
    EXPECT_FALSE(port.Open(9, 9600, 0, 8, 0));
    EXPECT_EQ(m_module.CountLog("openport", "[Strevon] Opening COM9, 9600 baud."), 1u);
    EXPECT_EQ(
        m_module.CountLog("porterror", "[Strevon] Error: " + m_folder.File("no-such-device") + " - Cannot open port."),
        1u);
    EXPECT_FALSE(port.IsOpen());
    // A record sent to a closed port is dropped, not kept for a later opening.
    m_strevon->Send(2, "lost");
    EXPECT_EQ(port.GetWaitingBytes(), 0u);
    EXPECT_EQ(ReadStatus(*m_strevon).serialPort, 0u);
}

// The start-up probe of the COM ports opens each device: one that opens, one that refuses this
// user and one another program holds exclusively are there; a name without a device is not.
TEST(SerialProbeTest, ADeviceCountsWhenItOpensIsRefusedOrIsHeld)
{
    TempFolder folder("serial-probe");
    // The probe may run as another user, who needs search permission on the folder to reach the
    // files in it.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    // Two pseudo-terminals, their device ends open to everybody.
    int masters[2] = {-1, -1};
    std::string devices[2];
    for (int i = 0; i < 2; ++i) {
        // The masters stay open until the end of the test, because a pseudo-terminal's device end
        // goes away with its master.
        masters[i] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(masters[i], 0);
        ASSERT_EQ(::grantpt(masters[i]), 0);
        ASSERT_EQ(::unlockpt(masters[i]), 0);
        // ptsname may return the same static buffer on each call, so the name is copied into a
        // string at once.
        devices[i] = ::ptsname(masters[i]);
        ASSERT_EQ(::chmod(devices[i].c_str(), 0666), 0);
    }
    const std::string& terminal = devices[0];
    const std::string& held = devices[1];
    // The holder's exclusive open: others get EBUSY (a process with administrator rights would
    // not, so the probe below runs as another user when the test is root).
    const int holder = ::open(held.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    const std::string refused = folder.File("refused");
    WriteWholeFile(refused, "");
    // With mode 0 the open fails with EACCES for any user without administrator rights.
    ASSERT_EQ(::chmod(refused.c_str(), 0), 0);
    ASSERT_EQ(::mkdir(folder.File("folder").c_str(), 0755), 0);

    struct SCase {
        std::string path;
        bool present;
    } cases[] = {
        {terminal, true},
        {"/dev/null", true},
        {held, true},
        {refused, true},
        {folder.File("missing"), false},
        {folder.File("folder"), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        ChildProcess probe(
            [&] {
                // The order matters: after setuid the process could no longer drop its groups or
                // change its group id. The '!' matches neither expected answer, so a failed change
                // of user fails the case.
                if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                    return '!';
                return platform::ProbeSerialDevice(c.path) ? '+' : '-';
            },
            false);
        EXPECT_EQ(probe.WaitReport(), c.present ? '+' : '-');
    }
    ::close(holder);
    for (const int master : masters)
        ::close(master);
}

TEST_F(SerialPortTest, ClosingDiscardsWaitingRecords)
{
    CDFSerialPort& port = m_multiloop->GetSerialPort();
    MakeLineBusy(port);
    m_multiloop->Send(1, 1, 1, 0, "waiting");
    EXPECT_GT(port.GetWaitingBytes(), 0u);
    // The status shows the number of the open COM port, here 2, and 0 once the port is closed.
    EXPECT_EQ(ReadStatus(*m_multiloop).serialPort, 2u);
    port.Close();
    EXPECT_EQ(port.GetWaitingBytes(), 0u);
    EXPECT_EQ(ReadStatus(*m_multiloop).serialPort, 0u);
    EXPECT_EQ(m_module.CountLog("closeport", "[Multiloop] Closing COM2."), 1u);
}

}  // namespace
}  // namespace ravelo::test
