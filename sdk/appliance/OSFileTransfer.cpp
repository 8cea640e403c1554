#include "sdk/appliance/OSFileTransfer.h"

#include <algorithm>

#include "sdk/core/Clocks.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

int64_t CTransferRateWindow::Update(uint32_t bytes, int64_t now, uint64_t bytesLeft)
{
    m_samples[m_next] = {now, bytes};
    m_next = (m_next + 1) % kSamples;
    uint64_t sum = 0;
    int64_t earliest = 0;
    int64_t latest = 0;
    bool timed = false;
    for (const SSample& s : m_samples) {
        sum += s.bytes;
        if (s.time == 0)
            continue;
        earliest = timed ? std::min(earliest, s.time) : s.time;
        latest = timed ? std::max(latest, s.time) : s.time;
        timed = true;
    }
    const int64_t span = timed ? latest - earliest : 0;
    m_rate = span > 0 ? static_cast<uint32_t>(static_cast<double>(sum) / static_cast<double>(span) * 1000000.0) : 0;
    if (m_rate == 0) {
        m_remaining = kUnknown;
        return -1;
    }
    m_remaining = static_cast<int64_t>(bytesLeft / m_rate * 1000000);
    return m_remaining;
}

COSFileUpload::COSFileUpload(int64_t key, const std::string& path, uint64_t totalSize, uint32_t chunkSize)
    : COSFileTransfer(key, totalSize), m_chunkSize(chunkSize), m_file(std::fopen(path.c_str(), "rb"))
{
}

COSFileUpload::~COSFileUpload()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool COSFileUpload::ReadChunk(uint8_t* buffer, uint32_t length)
{
    if (m_file == nullptr || m_transferred + length > m_totalSize)
        return false;
    if (std::fread(buffer, 1, length, m_file) != length)
        return false;
    m_transferred += length;
    UpdateRate(length);
    return true;
}

COSFileDownload::COSFileDownload(int64_t key, uint64_t totalSize, const std::string& temporaryPath,
                                 const std::string& finalPath)
    : COSFileTransfer(key, totalSize),
      m_temporaryPath(temporaryPath),
      m_finalPath(finalPath),
      m_file(std::fopen(temporaryPath.c_str(), "wb"))
{
}

COSFileDownload::~COSFileDownload()
{
    if (m_file == nullptr)
        return;
    std::fclose(m_file);
    RemoveFile(m_temporaryPath);
}

bool COSFileDownload::WriteChunk(const uint8_t* data, uint32_t length)
{
    // A chunk past the announced size is refused like a short write: the file never grows beyond
    // what the appliance said it sends.
    if (m_file == nullptr || m_transferred + length > m_totalSize)
        return false;
    if (std::fwrite(data, 1, length, m_file) != length)
        return false;
    m_transferred += length;
    UpdateRate(length);
    return true;
}

bool COSFileDownload::Close()
{
    if (m_file == nullptr)
        return false;
    const bool flushed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed) {
        RemoveFile(m_temporaryPath);
        return false;
    }
    return RenameFile(m_temporaryPath, m_finalPath) == 0;
}

int64_t COSFileTransfer::UpdateRate(uint32_t bytes)
{
    return m_window.Update(bytes, GetSystemUTC(), m_totalSize - std::min(m_transferred, m_totalSize));
}

}  // namespace quelto
