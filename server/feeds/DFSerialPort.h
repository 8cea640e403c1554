#pragma once
// The serial port of a feed (COM1 to COM31): a queue of records, at most one
// per 32-bit key, that a writer thread writes one at a time, lowest key
// first. Open, Close, the queueing operations and the status run on the
// feed's module thread; the writer thread lives exactly while the port is
// open. COMn is the device node that the module setting
// "SerialDevices/COMn" names (default /dev/ttyS<n-1>).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Socket.h"
#include "server/feeds/RateSamples.h"

namespace ravelo {

class CBaseModule;
class CTTBuffer;

// The device node of COMn for the module.
std::string ComPortDevicePath(CBaseModule& module, int port);

class CDFSerialPort {
public:
    // name begins the port's log texts ("[Strevon]").
    CDFSerialPort(CBaseModule& module, std::string name);
    ~CDFSerialPort();
    CDFSerialPort(const CDFSerialPort&) = delete;
    CDFSerialPort& operator=(const CDFSerialPort&) = delete;

    // Parity code 0 none, 1 even, 2 odd, 3 mark, 4 space; stop-bits code 0
    // one, 1 one and a half (two are used, with a log line), 2 two. Closes
    // what is open first; a failure is logged and leaves the port closed.
    bool Open(int port, uint32_t baudRate, uint8_t parity, uint8_t dataBits, uint8_t stopBits);
    // Discards the waiting records and what the device still holds to send.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Queue when the port is open; extra is not used.
    void QueueIfOpen(uint32_t key, uint32_t extra, const std::string& text);
    // A text waiting under the key is replaced; an empty text is ignored.
    void Queue(uint32_t key, uint32_t extra, const std::string& text);
    // Discards the waiting records and what the device still holds to send.
    void ClearQueue();
    // Drops the waiting records whose keys lie in first..last.
    void RemoveKeys(uint32_t first, uint32_t last);
    // While more than maxWaiting bytes wait, drops the lowest waiting key in
    // first..last.
    void TrimKeys(uint32_t maxWaiting, uint32_t first, uint32_t last);

    // u32 each: the port number (0 while closed), waiting bytes, bytes
    // written since the open, rate; each call is a rate sample.
    void WriteStatus(CTTBuffer& out);

    uint32_t GetWaitingBytes();
    uint32_t GetWrittenBytes() const { return m_written.load(); }

private:
    void WriterThread();
    void WriteRecord(const std::string& text);
    void StopWriter();
    void LogPortError(const std::string& text);
    void Log(const char* key, const std::string& text);

    CBaseModule& m_module;
    std::string m_name;
    uint8_t m_port = 0;
    // Set before the writer starts and cleared after it ended.
    int m_fd = -1;

    // Guards the queue, the waiting bytes and the stop request.
    std::mutex m_lock;
    std::condition_variable m_data;
    std::map<uint32_t, std::string> m_queue;
    uint32_t m_waiting = 0;
    bool m_stopping = false;
    // Releases a write that waits for the line.
    platform::CSocketWake m_stop;
    std::thread m_writer;

    // Written by the writer, read by the status.
    std::atomic<uint32_t> m_written{0};
    std::atomic<uint32_t> m_sampleBytes{0};
    CRateSamples m_rates;
};

}  // namespace ravelo
