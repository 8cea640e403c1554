/*
 * Turns one chart image record and its bytes into a message body or a set of named parameters, and
 * back. The read flag picks the direction in both methods. The pointer and the length change
 * together: they are null and zero without an image, or an owned copy and its size. A binary read
 * works on locals and commits at the end, while a parameter read writes the fields directly.
 */
#include "sdk/trackmodel/GMChartImage.h"

#include <cstring>

#include "sdk/core/Parameters.h"

namespace quelto {

void CGMChartImage::SetData(const void* data, uint32_t length)
{
    if (data == nullptr || length == 0) {
        m_data.reset();
        m_length = 0;
        return;
    }
    // The old buffer is freed by this assignment, before the copy, so data must not point into the
    // image's own bytes.
    m_data = std::make_unique_for_overwrite<uint8_t[]>(length);
    std::memcpy(m_data.get(), data, length);
    m_length = length;
}

void CGMChartImage::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(timecreatedutc).Write(requestid).Write(width).Write(height).Write(type);
        buffer.WriteBlock(m_reserved, sizeof m_reserved).Write(m_length);
        if (m_length != 0)
            buffer.WriteBlock(m_data.get(), m_length);
        return;
    }
    // Locals take the fields first, so an early return leaves the record untouched.
    int64_t created = 0;
    uint32_t request = 0, length = 0;
    uint16_t w = 0, h = 0;
    uint8_t kind = 0;
    uint8_t reserved[sizeof m_reserved] = {};
    buffer.Read(created).Read(request).Read(w).Read(h).Read(kind).ReadBlock(reserved, sizeof reserved).Read(length);
    if (buffer.IsReadFailed())
        return;
    // Checked before the bytes are allocated: the length comes from outside.
    if (length > buffer.GetRemaining()) {
        // Skipping one byte more than is left raises the read-failure flag: with 40 bytes left and
        // a length of 100, it skips 41.
        buffer.Skip(buffer.GetRemaining() + 1);
        return;
    }
    std::unique_ptr<uint8_t[]> bytes;
    if (length != 0) {
        bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
        buffer.ReadBlock(bytes.get(), length);
    }
    timecreatedutc = created;
    requestid = request;
    width = w;
    height = h;
    type = kind;
    std::memcpy(m_reserved, reserved, sizeof reserved);
    m_data = std::move(bytes);
    m_length = length;
}

void CGMChartImage::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read) {
        const uint64_t mask = parameters.GetFieldMask();
        if ((mask & 0x1) != 0)
            parameters.SetUInt("requestid", requestid);
        if ((mask & 0x2) != 0)
            parameters.SetUInt("type", type);
        if ((mask & 0x8) != 0)
            parameters.SetInt("width", width);
        if ((mask & 0x10) != 0)
            parameters.SetInt("height", height);
        if ((mask & 0x20) != 0)
            parameters.SetInt64("timecreatedutc", timecreatedutc);
        // A selected image without bytes gets no key at all, not an empty blob.
        if ((mask & 0x40) != 0 && m_length != 0)
            parameters.SetBlob("imagedata", std::make_unique<CParameters::Blob>(m_data.get(), m_data.get() + m_length));
        return;
    }
    parameters.GetUInt("requestid", requestid);
    parameters.GetUInt("type", type);
    parameters.GetUInt("width", width);
    parameters.GetUInt("height", height);
    parameters.GetInt64("timecreatedutc", timecreatedutc);
    // A missing or empty blob drops the bytes held.
    const CParameters::Blob* blob = parameters.GetBlob("imagedata");
    if (blob == nullptr || blob->empty())
        SetData(nullptr, 0);
    else
        SetData(blob->data(), static_cast<uint32_t>(blob->size()));
}

}  // namespace quelto
