#pragma once
// The settings page that binds the eight inputs of one I/O terminal to race flags. The settings
// live in the decoder manager: asked for (325) when the page opens, sent back (324) on OK only
// while the decoder manager is linked to its N6 server; otherwise the page is read-only.
// GUI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Libraries/SetupPage/settings/SettingsPage.h"
#include "framework/views/DMCommObserver.h"

class QComboBox;

namespace ravelo {

class CDMComm;

class IOEventsPage : public CSettingsPage, private CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 11452;
    static constexpr int kGroupId = 11454;
    static constexpr int kTerminalId = 11453;
    static constexpr int kRestrictId = 11455;
    static constexpr int kFirstChannelId = 100;
    static constexpr int kChannels = 8;
    static constexpr uint32_t kNoTerminal = 0xFFFFFFFF;

    IOEventsPage(CDMComm* comm, QWidget* parent = nullptr);
    ~IOEventsPage() override;
    bool OnInitDialog() override;
    bool OnApply() override;
    QComboBox* GetChannelList(int channel) const { return m_channels[static_cast<size_t>(channel)]; }

private:
    void OnIOEventSettings(uint32_t terminalId, uint32_t enabled, const std::array<uint32_t, 8>& functions) override;
    void OnConnectionState(uint32_t state) override;
    void OnConnectionSettings(const std::string&, const std::string&, const std::string&, const std::string&,
                              uint32_t connected, uint32_t, uint32_t) override;
    void OnIOTerminalsLoaded() override;
    void OnIOTerminalAdded(CDMIOTerminal* terminal) override;
    void OnIOTerminalChanged(CDMIOTerminal* terminal) override;
    void OnIOTerminalRemoved(CDMIOTerminal* terminal) override;

    bool Connected() const;
    void FillTerminals();
    void Enable(bool connected, uint32_t terminalId);

    CDMComm* m_comm;
    std::vector<QComboBox*> m_channels;  // children of the page
    // The settings as the server last sent them; nothing is sent before they came.
    struct SRead {
        uint32_t terminal;
        uint32_t enabled;
        std::array<uint32_t, 8> functions;
    };
    std::optional<SRead> m_read;
};

}  // namespace ravelo
