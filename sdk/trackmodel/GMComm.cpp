#include "sdk/trackmodel/GMComm.h"

#include <algorithm>
#include <memory>

#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

// -- CGMChartImage -------------------------------------------------------------------------------

void CGMChartImage::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.WriteBlock(&m_block, sizeof m_block).Write(static_cast<uint32_t>(m_data.size()));
        if (!m_data.empty())
            buffer.WriteBlock(m_data.data(), m_data.size());
        return;
    }
    ZEV::SGFXChartImageBlock block{};
    uint32_t length = 0;
    buffer.ReadBlock(&block, sizeof block).Read(length);
    // The count from outside sizes nothing before its bytes are there.
    if (buffer.IsReadFailed() || length > buffer.GetRemaining())
        return;
    std::vector<uint8_t> data(length);
    if (length > 0)
        buffer.ReadBlock(data.data(), length);
    if (buffer.IsReadFailed())
        return;
    m_block = block;
    m_data = std::move(data);
}

void CGMChartImage::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        parameters.GetUInt("requestid", m_block.requestid);
        parameters.GetUInt("type", m_block.type);
        parameters.GetUInt("width", m_block.width);
        parameters.GetUInt("height", m_block.height);
        parameters.GetInt64("timecreatedutc", m_block.timecreatedutc);
        const CParameters::Blob* blob = parameters.GetBlob("imagedata");
        if (blob == nullptr || blob->empty())
            m_data.clear();
        else
            m_data = *blob;
        return;
    }
    const uint64_t mask = parameters.GetFieldMask();
    if (mask & 0x1)
        parameters.SetUInt("requestid", m_block.requestid);
    if (mask & 0x2)
        parameters.SetUInt("type", m_block.type);
    if (mask & 0x8)
        parameters.SetInt("width", m_block.width);
    if (mask & 0x10)
        parameters.SetInt("height", m_block.height);
    if (mask & 0x20)
        parameters.SetInt64("timecreatedutc", m_block.timecreatedutc);
    if ((mask & 0x40) && !m_data.empty())
        parameters.SetBlob("imagedata", std::make_unique<CParameters::Blob>(m_data));
}

// -- CGMComm -------------------------------------------------------------------------------------

CGMCommObserver::~CGMCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
}

CGMComm::~CGMComm()
{
    m_connectionId = kNone;
    for (CGMCommObserver*& observer : m_observers) {
        if (observer != nullptr)
            observer->m_comm = nullptr;
        observer = nullptr;
    }
}

void CGMComm::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    switch (owned->GetId()) {
    case 0x2A0001:
        m_connectionId = owned->GetSourceAddress();
        Tell([](CGMCommObserver& o) { o.OnReady(); });
        return;
    case 0x2A0002:
        Reset();
        return;
    case 0x2A0003:
        m_connectionId = owned->GetSourceAddress();
        Tell([](CGMCommObserver& o) { o.OnRestart(); });
        Reset();
        return;
    case 0x2A0004:
    case 0x2A0006: {
        CGMChartImage image;
        image.Serialize(*owned, true);
        const uint32_t requestId = owned->GetRequestId();
        Tell([&](CGMCommObserver& o) { o.OnChartImage(requestId, image); });
        return;
    }
    default:
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", owned->GetId(), owned->GetSourceModule(),
                    owned->GetDestinationModule());
        return;
    }
}

void CGMComm::Reset()
{
    Tell([](CGMCommObserver& o) { o.OnReset(); });
    m_connectionId = kNone;
}

bool CGMComm::AddObserver(CGMCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    const auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    if (free == m_observers.end())
        return false;
    *free = observer;
    observer->m_comm = this;
    return true;
}

bool CGMComm::RemoveObserver(CGMCommObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (observer == nullptr || found == m_observers.end())
        return false;
    *found = nullptr;
    observer->m_comm = nullptr;
    return true;
}

}  // namespace quelto
