#pragma once
// The multiloop feed's stream (feed "Multiloop"), also the base of the RIS
// stream. A record's serial key is built from its kind, subkind and id, so a
// newer state of the same record replaces one the line has not carried yet;
// TCP clients get every record.

#include <array>

#include "server/feeds/OutputStream.h"

namespace ravelo {

class COutputStreamMLFeed : public COutputStream {
public:
    static constexpr size_t kRateCount = 10;
    // Record indexes in the order the rates are stored and sent:
    // H, F, V, E, A, R, T, C, S, I.
    static constexpr std::array<size_t, kRateCount> kRateOrder = {0, 4, 9, 3, 1, 6, 8, 2, 7, 5};

    COutputStreamMLFeed(CBaseModule& module, std::string section, std::string feedName, uint16_t tcpPort);

    void LoadSettings() override;
    void SaveSettings() override;
    bool ReadSettings(CTTBuffer& in) override;
    void WriteSettings(CTTBuffer& out) override;

    // Nothing while disabled; extra is not used.
    void Send(uint32_t kind, uint32_t subkind, uint32_t id, uint32_t extra, const std::string& text);

    uint32_t GetUseMilliseconds() const { return m_useMilliseconds; }
    uint32_t GetSendEvents() const { return m_sendEvents; }
    uint32_t GetSendDriverID() const { return m_sendDriverID; }
    // Seconds; 0 for an index outside 0 to 9.
    uint32_t GetRepeatRate(size_t index) const { return index < kRateCount ? m_rates[index] : 0; }
    void ResetRepeatRates();
    // The ten rates in the stored order.
    void WriteRepeatRates(CTTBuffer& out);

    // Set when a console changes the separators of an enabled stream; the
    // feed reads and clears it.
    uint32_t GetSeparatorsChanged() const { return m_separatorsChanged; }
    void ClearSeparatorsChanged() { m_separatorsChanged = 0; }

    // The rate's setting key ("HRepeatRate") of an index.
    static std::string RateKey(size_t index);

private:
    uint32_t m_useMilliseconds = 1;
    uint32_t m_sendEvents = 1;
    uint32_t m_sendDriverID = 0;
    std::array<uint32_t, kRateCount> m_rates{};
    uint32_t m_separatorsChanged = 0;
};

}  // namespace ravelo
