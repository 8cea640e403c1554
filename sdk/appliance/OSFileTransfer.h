#pragma once
// The two file-transfer records of the OS manager's client, looked up by a 64-bit transfer key:
// an upload reads its local file chunk by chunk, a download writes a temporary file that Close
// moves to its final path. Both estimate their rate over a window of the last 40 chunks.
//
// Threads: the thread that pumps the SDK object.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quelto {

// The rate and remaining time of a transfer from its last 40 chunks (time in µs, byte count).
class CTransferRateWindow {
public:
    static constexpr size_t kSamples = 40;
    static constexpr int64_t kUnknown = 0x7FFFFFFFFFFFFFFF;

    // Records a chunk at now (µs); returns the remaining time in µs, or -1 while the rate is 0.
    int64_t Update(uint32_t bytes, int64_t now, uint64_t bytesLeft);

    uint32_t GetRate() const { return m_rate; }
    int64_t GetRemainingTime() const { return m_remaining; }

private:
    struct SSample {
        int64_t time = 0;
        uint32_t bytes = 0;
    };
    std::array<SSample, kSamples> m_samples{};
    size_t m_next = 0;
    uint32_t m_rate = 0;
    int64_t m_remaining = kUnknown;
};

// What the two records share: the key, the sizes and the rate.
class COSFileTransfer {
public:
    COSFileTransfer(int64_t key, uint64_t totalSize) : m_key(key), m_totalSize(totalSize) {}
    virtual ~COSFileTransfer() = default;

    // A chunk of bytes now; the remaining time in µs, or -1 while the rate is 0.
    int64_t UpdateRate(uint32_t bytes);

    int64_t m_key;
    uint64_t m_totalSize;
    uint64_t m_transferred = 0;
    CTransferRateWindow m_window;
};

// Closes the file when it is still open.
class COSFileUpload : public COSFileTransfer {
public:
    // Opens path for reading; totalSize is what the appliance is to receive.
    COSFileUpload(int64_t key, const std::string& path, uint64_t totalSize, uint32_t chunkSize);
    ~COSFileUpload() override;
    COSFileUpload(const COSFileUpload&) = delete;
    COSFileUpload& operator=(const COSFileUpload&) = delete;

    // length bytes of the file into buffer; false (nothing counted) when the file is closed, the
    // chunk runs past the total size or fewer bytes were read.
    bool ReadChunk(uint8_t* buffer, uint32_t length);
    bool IsOpen() const { return m_file != nullptr; }

    uint32_t m_chunkSize;

private:
    std::FILE* m_file;
};

// An unfinished download (the file still open) leaves no temporary file behind.
class COSFileDownload : public COSFileTransfer {
public:
    // Creates the temporary file for writing.
    COSFileDownload(int64_t key, uint64_t totalSize, const std::string& temporaryPath, const std::string& finalPath);
    ~COSFileDownload() override;
    COSFileDownload(const COSFileDownload&) = delete;
    COSFileDownload& operator=(const COSFileDownload&) = delete;

    // false (nothing counted) when the file is closed, the chunk runs past the total size or the
    // write falls short.
    bool WriteChunk(const uint8_t* data, uint32_t length);
    // Closes the file and moves it to the final path; false when it was not open or did not move.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }

    std::string m_temporaryPath;
    std::string m_finalPath;

private:
    std::FILE* m_file;
};

}  // namespace quelto
