#pragma once
// Decoders, statuses and a track for the decoder-widget tests, written as the decoder manager
// would report them: a decoder copy made field by field, its record bytes as module 3 writes them
// (server/connectors/DecoderRecords.h), and messages of module 3 for a client.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMPort.h"
#include "server/connectors/DecoderRecords.h"

namespace ravelo::test {

struct DecoderSpec {
    uint32_t id = 1;
    bool connected = true;
    uint32_t port = 1;  // kDMNone: none
    uint32_t timeline = 1;
    uint32_t type = 3;
    std::string name = "Decoder";
    uint32_t ip = 0x0A01A8C0;  // 192.168.1.10
    bool present = true;
    bool hidden = false;
    uint8_t kind = 0;
    uint8_t timeSource = 0;
};

inline CDMDecoder MakeDecoder(const DecoderSpec& s)
{
    CDMDecoder d(s.id);
    d.m_connected = s.connected ? 1 : 0;
    d.m_portId = s.port;
    d.m_timelineId = s.timeline;
    d.m_decoderType = s.type;
    d.m_name = s.name;
    d.m_ipAddress = s.ip;
    d.m_enabled = s.present ? 1 : 0;
    d.m_value11 = s.hidden ? 1 : 0;
    d.m_notConfigured = s.kind;
    d.m_sync.m_method = s.timeSource;
    d.m_deviceId = 0x100000 + s.id;
    d.m_version = "4.2";
    return d;
}

// A status: gps, ntp and clock flag bytes, problem bits, noise, satellites.
inline CDMStatus MakeStatus(uint32_t decoder, uint8_t gps, uint8_t ntp, uint8_t clock, uint32_t problems,
                            uint16_t noise = 20, uint8_t satellites = 255)
{
    CDMStatus s;
    s.m_decoderId = decoder;
    s.m_syncState1 = gps;
    s.m_syncState2 = ntp;
    s.m_value5 = clock;
    s.m_flags = problems;
    s.m_noise = noise;
    s.m_satellites = satellites;
    return s;
}

// A track with timelines of the given ids, order = place, short names "T<id>".
inline std::unique_ptr<CBaseTrack> MakeTrack(const std::vector<uint32_t>& ids)
{
    auto track = std::make_unique<CBaseTrack>();
    track->m_id = 1;
    track->m_name = "Circuit";
    uint8_t order = 0;
    for (uint32_t id : ids) {
        auto* t = new CBaseTimeline();
        t->m_id = id;
        t->m_order = order++;
        t->m_name = "Timeline " + std::to_string(id);
        t->m_shortName = "T" + std::to_string(id);
        t->m_xPos = 10.0 + 20 * order;
        t->m_yPos = 20.0 + 15 * order;
        track->m_timelinesById.SetAt(id, t);
        track->m_timelines.Add(t);
    }
    return track;
}

// Payload of 64: the decoders, then the time base with its timebase decoder.
inline std::string DecoderListPayload(const std::vector<CDMDecoder>& decoders, uint32_t timebase = 0xFFFFFFFF)
{
    CTTBuffer b(256);
    b.Write(static_cast<uint32_t>(decoders.size()));
    for (const CDMDecoder& d : decoders) {
        WriteDecoderRecord(b, d);
        WriteDecoderExtraRecord(b, d);
    }
    b.Write(uint8_t{0}).Write(timebase).Write(int32_t{3600}).WriteText("1 GMT");
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

// Payload of 65 or 66: one decoder record.
inline std::string DecoderPayload(const CDMDecoder& d)
{
    CTTBuffer b(256);
    WriteDecoderRecord(b, d);
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

inline std::string PortListPayload(const std::vector<CDMPort>& ports)
{
    CTTBuffer b(128);
    b.Write(static_cast<uint32_t>(ports.size()));
    for (const CDMPort& p : ports)
        p.WriteFullForm(b);
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

inline std::string StatusPayload(const CDMStatus& s)
{
    CTTBuffer b(32);
    s.Write(b);
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

inline CDMPort MakePort(uint32_t id, const std::string& host, uint32_t active = 1)
{
    CDMPort p(id);
    p.m_type = CDMPort::kTypeTcp;
    p.m_host = host;
    p.m_active = active;
    return p;
}

}  // namespace ravelo::test
