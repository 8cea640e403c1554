#pragma once
// The decoder widgets offscreen on a decoder-manager client of the test thread: the client is fed
// module 3's messages as its owner would hand them over, its requests are recorded, message boxes
// answer Yes and are noted, the dialog opener notes what it was asked to open.

#include <memory>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "console/controls/UITheme.h"
#include "platform/MessageBox.h"
#include "tests/decoderwidgets/DecoderSpecs.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {

class RecordingOpener : public CDecoderDialogOpener {
public:
    void OpenDecoderSettings(CDMComm*, uint32_t id, CBaseTrack*, QWidget*) override
    {
        opened.push_back("settings " + std::to_string(id));
    }
    void OpenDecoderDisplay(CDMComm*, uint32_t id, CBaseTrack*, QWidget*) override
    {
        opened.push_back("display " + std::to_string(id));
    }
    void OpenDecoderPassings(CDMComm*, CBaseTrack*, uint32_t timelineId, QWidget*) override
    {
        opened.push_back("passings " + (timelineId != kDMNone ? std::to_string(timelineId) : std::string("all")));
    }
    void OpenDecoderWizard(CDMComm*, int64_t id, CBaseTrack*, CBaseTimeline* timeline) override
    {
        opened.push_back("wizard " + std::to_string(id) + " " +
                         (timeline != nullptr ? std::to_string(timeline->m_id) : std::string("none")));
    }
    std::vector<std::string> opened;
};

class WidgetFixture : public DMCommFixture {
protected:
    WidgetFixture()
    {
        QtTestApp();
        m_theme.Build();
        g_pUITheme = &m_theme;
        CDecoderDialogOpener::Install(&m_opener);
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_boxes.push_back(caption + ": " + text);
            return m_answer;
        });
        Register();
    }
    ~WidgetFixture() override
    {
        platform::SetMessageBoxHandler({});
        CDecoderDialogOpener::Install(nullptr);
        g_pUITheme = nullptr;
    }

    void Send(uint16_t type, const std::string& payload)
    {
        Deliver(type, [&](CMessage& m) { m.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size())); });
    }
    void SendDecoders(const std::vector<CDMDecoder>& decoders, uint32_t timebase = 0xFFFFFFFF)
    {
        Send(DM_DECODER_LIST, DecoderListPayload(decoders, timebase));
    }
    // Requests since the last Clear as "<type> <payload hex>".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        const std::vector<uint16_t> types = Types();
        const std::vector<std::string> payloads = Payloads();
        for (size_t i = 0; i < types.size(); ++i)
            out.push_back(std::to_string(types[i]) + " " + payloads[i]);
        return out;
    }
    static std::string U32(uint32_t v) { return Hex(reinterpret_cast<const uint8_t*>(&v), 4); }

    CUITheme m_theme;
    RecordingOpener m_opener;
    std::vector<std::string> m_boxes;
    int m_answer = IDYES;
};

}  // namespace ravelo::test
