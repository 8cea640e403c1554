#pragma once
// The scoreboard feed's stream (feed "Strevon"). Records have a kind: 1 flag
// and clock records, 2 records of changed data, 3 the records of a full
// resend. On the serial line a record of a lower kind overtakes waiting
// records of a higher kind; records of one kind keep their order. TCP
// clients get every record at once, in send order.

#include "server/feeds/OutputStream.h"

namespace ravelo {

class COutputStreamStrevon : public COutputStream {
public:
    // Bytes that may wait for the serial line: over it, the oldest resend
    // records are dropped first, then the oldest data records.
    static constexpr uint32_t kMaxSerialBacklog = 32768;

    COutputStreamStrevon(CBaseModule& module, std::string section, std::string feedName, uint16_t tcpPort);

    void LoadSettings() override;
    void SaveSettings() override;
    bool ReadSettings(CTTBuffer& in) override;
    void WriteSettings(CTTBuffer& out) override;

    // While on hold only kind 1 goes out. A kind-3 record after a record of
    // another kind begins a new full resend: the kind-3 records still
    // waiting for the serial line are dropped, since the new resend carries
    // their newer state.
    void Send(uint32_t kind, const std::string& text);
    void SetHold(uint32_t hold) { m_hold = hold; }
    uint32_t GetHold() const { return m_hold; }

    uint32_t GetNumberOfLines() const { return m_numberOfLines; }
    uint32_t GetEnableSP() const { return m_enableSP; }
    uint32_t GetEnableSR() const { return m_enableSR; }
    uint32_t GetCorEnable() const { return m_corEnable; }

private:
    uint32_t m_enableSP = 0;
    uint32_t m_enableSR = 0;
    uint32_t m_corEnable = 0;
    uint32_t m_numberOfLines = 75;
    uint32_t m_hold = 0;
    uint32_t m_lastKind = 0;
};

}  // namespace ravelo
