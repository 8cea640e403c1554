/*
 * Sends keyed text records out of a serial port from a writer thread of its own, so that callers
 * never wait for the line. Queue puts records into a map ordered by key, and the writer takes the
 * lowest key first; m_lock guards the map, its byte count and the stop flag. Open starts the
 * writer only after the line is set up, and Close joins it before the descriptor is closed. The
 * written-byte counters are atomic because the writer raises them while WriteStatus reads them.
 */
#include "server/feeds/DFSerialPort.h"

#include <algorithm>
#include <cstdio>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "platform/SerialLine.h"

namespace ravelo {

namespace {

// The device's write time-outs: a constant of one second and one second
// per byte, as the port is opened with.
constexpr int64_t kWriteTimeoutMs = 1000;

}  // namespace

std::string ComPortDevicePath(CBaseModule& module, int port)
{
    std::string path;
    // COM3 is looked up as SerialDevices/COM3, with /dev/ttyS2 as the default: COM numbers start
    // at 1, ttyS numbers at 0.
    module.GetSetting(FormatText("SerialDevices/COM%d", port), path, FormatText("/dev/ttyS%d", port - 1));
    return path;
}

CDFSerialPort::CDFSerialPort(CBaseModule& module, std::string name) : m_module(module), m_name(std::move(name)) {}

CDFSerialPort::~CDFSerialPort() { Close(); }

void CDFSerialPort::Log(const char* key, const std::string& text) { m_module.WriteLog(key, text, 100, 0); }

void CDFSerialPort::LogPortError(const std::string& text) { Log("porterror", m_name + " " + text); }

bool CDFSerialPort::Open(int port, uint32_t baudRate, uint8_t parity, uint8_t dataBits, uint8_t stopBits)
{
    // Open also serves as a reopen. The old writer must be gone before its descriptor is closed
    // below, because it uses m_fd without the lock.
    StopWriter();
    m_port = static_cast<uint8_t>(port);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.clear();
        m_waiting = 0;
    }
    m_written.store(0);
    m_sampleBytes.store(0);
    m_rates.Reset();
    if (m_fd >= 0) {
        platform::CloseSerialDevice(m_fd);
        m_fd = -1;
    }
    Log("openport", FormatText("%s Opening COM%d, %d baud.", m_name.c_str(), port, static_cast<int>(baudRate)));

    const std::string path = ComPortDevicePath(m_module, port);
    Expected<int> fd = platform::OpenSerialDevice(path);
    if (!fd) {
        LogPortError(FormatText("Error: %s - Cannot open port.", path.c_str()));
        return false;
    }
    // Used until m_fd is set: it closes the local descriptor and leaves m_fd at -1, so a failed
    // Open counts as a closed port with no writer.
    auto fail = [&](const char* what) {
        LogPortError(FormatText("Error: %s - %s", path.c_str(), what));
        platform::CloseSerialDevice(*fd);
        return false;
    };
    Expected<platform::SSerialLine> current = platform::ReadSerialLine(*fd);
    if (!current)
        return fail("GetCommState()");
    platform::SSerialLine line = *current;
    line.baudRate = baudRate;
    line.dataBits = dataBits;
    // Checked before the cast, so that only parity codes 0 to 4 become an ESerialParity.
    if (parity > 4 || stopBits > 2)
        return fail("SetCommState()");
    line.parity = static_cast<platform::ESerialParity>(parity);
    // The argument is a code, not a count: 0 gives one stop bit, 1 (one and a half) and 2 both
    // give two.
    line.stopBits = stopBits == 0 ? 1 : 2;
    if (stopBits == 1)
        Log("openport",
            FormatText("%s COM%d: one and a half stop bits are not available, two are used.", m_name.c_str(), port));
    if (!platform::WriteSerialLine(*fd, line))
        return fail("SetCommState()");
    // Only logged: the port is used even if flow control can't be turned off.
    if (!platform::DisableFlowControl(*fd))
        LogPortError("SetCommState()");
    platform::PurgeSerialOutput(*fd);

    m_fd = *fd;
    // StopWriter leaves both stop marks set. They are cleared before the thread starts, or the new
    // writer would end at once.
    m_stop.Reset();
    m_stopping = false;
    m_writer = std::thread([this] { WriterThread(); });
    return true;
}

void CDFSerialPort::Close()
{
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    if (m_fd < 0)
        return;
    Log("closeport", FormatText("%s Closing COM%d.", m_name.c_str(), static_cast<int>(m_port)));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.clear();
        m_waiting = 0;
    }
    // Joins the writer before the descriptor is closed; otherwise it could write to a number the
    // system has since given to another file.
    StopWriter();
    platform::PurgeSerialOutput(m_fd);
    platform::CloseSerialDevice(m_fd);
    m_fd = -1;
    m_written.store(0);
    m_sampleBytes.store(0);
}

void CDFSerialPort::StopWriter()
{
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock, so that the writer can't miss the wake-up between testing the flag
        // and starting to wait.
        m_stopping = true;
    }
    // Two signals for two places where the writer can be: m_stop goes to a write in progress,
    // m_data wakes a wait for records.
    m_stop.Signal();
    m_data.notify_all();
    m_writer.join();
}

void CDFSerialPort::QueueIfOpen(uint32_t key, uint32_t extra, const std::string& text)
{
    if (m_fd >= 0)
        Queue(key, extra, text);
}

void CDFSerialPort::Queue(uint32_t key, uint32_t /*extra*/, const std::string& text)
{
    // An empty text is ignored; it doesn't remove a record waiting under the same key.
    if (text.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A key holds one waiting record, and a newer text replaces the older. With 30 bytes
        // waiting, 10 of them under this key, a new text of 4 bytes takes m_waiting to 20 and then
        // to 24.
        auto [it, added] = m_queue.try_emplace(key, text);
        if (!added) {
            m_waiting -= static_cast<uint32_t>(it->second.size());
            it->second = text;
        }
        m_waiting += static_cast<uint32_t>(text.size());
    }
    m_data.notify_one();
}

void CDFSerialPort::ClearQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A record the writer has already taken is no longer in the map and isn't recalled by
        // this.
        m_queue.clear();
        m_waiting = 0;
    }
    platform::PurgeSerialOutput(m_fd);
}

void CDFSerialPort::RemoveKeys(uint32_t first, uint32_t last)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Both ends of the range are included.
    auto it = m_queue.lower_bound(first);
    while (it != m_queue.end() && it->first <= last) {
        m_waiting -= static_cast<uint32_t>(it->second.size());
        it = m_queue.erase(it);
    }
}

void CDFSerialPort::TrimKeys(uint32_t maxWaiting, uint32_t first, uint32_t last)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The limit applies to the whole queue, but only keys in the range are dropped, lowest first.
    // With 100 bytes waiting, a limit of 60 and three 30-byte records in range, two go (70, then
    // 40) and the third stays. The total can remain above the limit once the range is empty.
    for (auto it = m_queue.lower_bound(first); m_waiting > maxWaiting && it != m_queue.end() && it->first <= last;) {
        m_waiting -= static_cast<uint32_t>(it->second.size());
        it = m_queue.erase(it);
    }
}

uint32_t CDFSerialPort::GetWaitingBytes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting;
}

void CDFSerialPort::WriteStatus(CTTBuffer& out)
{
    // The exchange takes the count and zeroes it in one step, so bytes written meanwhile fall into
    // the next sample and none is counted twice.
    m_rates.Take(m_sampleBytes.exchange(0), CPackage::GetSteadyMicroseconds());
    out.Write(static_cast<uint32_t>(m_fd >= 0 ? m_port : 0));
    out.Write(GetWaitingBytes());
    out.Write(m_written.load());
    out.Write(m_rates.Rate());
}

void CDFSerialPort::WriterThread()
{
    for (;;) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_data.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is used, so records still waiting at a stop are not sent.
            if (m_stopping)
                return;
            auto lowest = m_queue.begin();
            text = std::move(lowest->second);
            m_queue.erase(lowest);
            // Uses the moved-to text, as the map's entry is gone by now. From here on, a new
            // record with the same key is queued beside this one instead of replacing it.
            m_waiting -= static_cast<uint32_t>(text.size());
        }
        // Called without the lock, so a slow line doesn't hold up Queue.
        WriteRecord(text);
    }
}

// The whole record goes out, however long; what the device still sends of
// the record before it is left alone. A failure or a line that takes nothing
// within the time-outs ends the record silently.
void CDFSerialPort::WriteRecord(const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const size_t rest = text.size() - done;
        // Worked out anew after each partial write: 20 bytes left allow 21,000 ms, 5 left allow
        // 6,000. The 64-bit product is capped so that a very long record can't overflow the int.
        const int timeoutMs =
            static_cast<int>(std::min<int64_t>(kWriteTimeoutMs * (static_cast<int64_t>(rest) + 1), INT32_MAX));
        Expected<size_t> written = platform::WriteSerial(m_fd, text.data() + done, rest, timeoutMs, m_stop);
        // The rest of this record is dropped, and the writer goes on to the next one.
        if (!written || *written == 0)
            return;
        done += *written;
        m_written.fetch_add(static_cast<uint32_t>(*written));
        m_sampleBytes.fetch_add(static_cast<uint32_t>(*written));
    }
}

}  // namespace ravelo
