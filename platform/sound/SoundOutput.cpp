/*
 * Plays a sound either through Qt's audio sink or into a WAV file laid out along real time.
 * OpenSoundOutput chooses between the two; the caller then uses Start, WaitPlayed and Stop on one
 * thread. For a device, Start sets the sound going and WaitPlayed runs an event loop and watches
 * the progress. For a file, Start only notes the time and the samples, and WaitPlayed does the
 * writing, so a sound that is never waited for leaves no trace in the file.
 */
#include "platform/sound/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include "platform/SteadyClock.h"

namespace ravelo::platform {

namespace {

constexpr int kBytesPerFrame = CSoundOutput::kChannels * 2;

// Lowest byte first, whatever the machine's own order: 44100 (0xAC44) in four bytes becomes 44 AC
// 00 00.
void PutLE(std::FILE* file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

// The samples go into the file at the frame of the time they start since the file was opened;
// the header is rewritten after each sound, so the file is whole at any time.
class CWavFileOutput : public CSoundOutput {
public:
    explicit CWavFileOutput(std::FILE* file) : m_file(file), m_opened(SteadyMicroseconds()) { WriteHeader(); }
    ~CWavFileOutput() override { std::fclose(m_file); }

    bool Start(const std::vector<int16_t>& frames) override
    {
        // Only the address is kept, so the vector must stay alive and unchanged until Stop or the
        // next Start.
        m_frames = &frames;
        m_started = SteadyMicroseconds();
        return true;
    }
    bool WaitPlayed(int64_t microseconds, int timeoutMs) override
    {
        const int64_t due = m_started + microseconds;
        // Sleeps to the end of the sound or the time-out, whichever is nearer: 500,000 µs asked
        // right after Start with a time-out of 200 ms sleeps 200 ms, returns false and writes
        // nothing.
        const int64_t waited = std::min<int64_t>(due - SteadyMicroseconds(), int64_t{timeoutMs} * 1000);
        if (waited > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(waited));
        if (SteadyMicroseconds() < due)
            return false;
        Write(microseconds);
        return true;
    }
    void Stop() override { m_frames = nullptr; }

private:
    void Write(int64_t microseconds)
    {
        if (m_frames == nullptr)
            return;
        // Time becomes a frame index: a start 2,000,000 µs after opening gives frame 88200, and
        // 100,000 µs of sound give 4410 frames, or fewer if the vector is shorter.
        const int64_t first = (m_started - m_opened) * kFramesPerSecond / 1000000;
        const int64_t count = std::min<int64_t>(microseconds * kFramesPerSecond / 1000000,
                                                static_cast<int64_t>(m_frames->size()) / kChannels);
        // Silence up to the start, unless the last sound still ran there.
        std::fseek(m_file, 0, SEEK_END);
        for (int64_t frame = m_written; frame < first; ++frame)
            PutLE(m_file, 0, kBytesPerFrame);
        // Frames already in the file are not overwritten: with m_written at 88300 and first at
        // 88200, the leading 100 frames of this sound are left out.
        const int64_t from = std::max(first, m_written);
        std::fseek(m_file, static_cast<long>(44 + from * kBytesPerFrame), SEEK_SET);
        const int16_t* data = m_frames->data() + (from - first) * kChannels;
        std::fwrite(data, kBytesPerFrame, static_cast<size_t>(std::max<int64_t>(first + count - from, 0)), m_file);
        m_written = std::max(m_written, first + count);
        WriteHeader();
        std::fflush(m_file);
    }
    void WriteHeader()
    {
        const auto data = static_cast<uint32_t>(m_written * kBytesPerFrame);
        std::fseek(m_file, 0, SEEK_SET);
        std::fwrite("RIFF", 1, 4, m_file);
        // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 make 36,
        // plus the samples.
        PutLE(m_file, 36 + data, 4);
        std::fwrite("WAVEfmt ", 1, 8, m_file);
        PutLE(m_file, 16, 4);
        PutLE(m_file, 1, 2);  // PCM
        PutLE(m_file, kChannels, 2);
        PutLE(m_file, kFramesPerSecond, 4);
        PutLE(m_file, kFramesPerSecond * kBytesPerFrame, 4);
        PutLE(m_file, kBytesPerFrame, 2);
        PutLE(m_file, 16, 2);
        std::fwrite("data", 1, 4, m_file);
        PutLE(m_file, data, 4);
    }

    std::FILE* m_file;
    int64_t m_opened;
    int64_t m_started = 0;
    int64_t m_written = 0;  // frames in the file
    const std::vector<int16_t>* m_frames = nullptr;
};

// The default audio output. The sink lives on the player's thread, whose waits run a local event
// loop so that the sink is fed.
class CDeviceOutput : public CSoundOutput {
public:
    explicit CDeviceOutput(QAudioDevice device) : m_device(std::move(device)) {}
    ~CDeviceOutput() override
    {
        Stop();
        // The sink goes first since it reads from the buffer; members die in reverse order of
        // declaration, which would take the buffer earlier.
        m_sink.reset();
    }

    bool Start(const std::vector<int16_t>& frames) override
    {
        if (m_sink == nullptr) {
            QAudioFormat format;
            format.setSampleRate(kFramesPerSecond);
            format.setChannelCount(kChannels);
            format.setSampleFormat(QAudioFormat::Int16);
            if (!m_device.isFormatSupported(format))
                return false;
            m_sink = std::make_unique<QAudioSink>(m_device, format);
        }
        if (m_buffer == nullptr)
            m_buffer = std::make_unique<QBuffer>();
        // QBuffer takes new data only while closed; setData copies the samples, so the caller's
        // vector is not needed after Start.
        m_buffer->close();
        m_buffer->setData(reinterpret_cast<const char*>(frames.data()),
                          static_cast<qsizetype>(frames.size() * sizeof(int16_t)));
        m_buffer->open(QIODevice::ReadOnly);
        m_sink->start(m_buffer.get());
        return m_sink->error() == QAudio::NoError;
    }
    bool WaitPlayed(int64_t microseconds, int timeoutMs) override
    {
        if (m_sink == nullptr)
            return false;
        QEventLoop loop;
        QTimer poll;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool played = false;
        // Runs every 2 ms inside loop.exec; played is set before the deadline is looked at, so a
        // sound done at the last tick still counts.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            played = m_sink->processedUSecs() >= microseconds;
            if (played || m_sink->error() != QAudio::NoError || std::chrono::steady_clock::now() >= deadline)
                loop.quit();
        });
        poll.start(2);
        loop.exec();
        return played;
    }
    void Stop() override
    {
        if (m_sink != nullptr)
            m_sink->stop();
    }

private:
    QAudioDevice m_device;
    // Both made on the player's thread, where they live.
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
};

}  // namespace

std::unique_ptr<CSoundOutput> OpenSoundOutput()
{
    const char* chosen = std::getenv(kEnvSoundOutput);
    if (chosen != nullptr && *chosen != '\0') {
        if (std::strcmp(chosen, "none") == 0)
            return nullptr;
        // Any other value is a path; an existing file there is emptied.
        std::FILE* file = std::fopen(chosen, "w+b");
        return file != nullptr ? std::make_unique<CWavFileOutput>(file) : nullptr;
    }
    // Qt's audio needs an application object; without one the program is treated as having no
    // device.
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return device.isNull() ? nullptr : std::make_unique<CDeviceOutput>(std::move(device));
}

}  // namespace ravelo::platform
