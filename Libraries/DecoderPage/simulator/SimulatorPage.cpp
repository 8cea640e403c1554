/*
 * Connects the track simulator to the console by registering its texts and a factory for its page.
 * The page's sinks, profile and clock are bundled in a base class that is built ahead of the
 * dialog using them. The factory yields a null page when there is no result-manager client; the
 * decoder-manager client is optional.
 */
#include "Libraries/DecoderPage/simulator/SimulatorPage.h"

#include <memory>
#include <optional>
#include <string>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSDecoderManagerSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TSResultManagerSink.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "Libraries/DecoderPage/simulator/TrackSimulatorDialog.h"
#include "console/controls/Profile.h"
#include "console/shell/PageFactories.h"

namespace ravelo {

namespace {

class CAppTSProfile : public CTSProfile {
public:
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) override
    {
        return AppProfile().GetProfileInt(section, key, defaultValue);
    }
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override
    {
        AppProfile().WriteProfileInt(section, key, value);
    }
};

// What the page's core uses; built before the page, which is built on it.
struct SSimulatorServices {
    SSimulatorServices(CRMComm& rm, CDMComm* dm) : m_passings(rm)
    {
        // Without a decoder manager the optional stays empty and Sink() falls back to the plain
        // passing sink.
        if (dm != nullptr)
            m_withManual.emplace(m_passings, *dm);
    }
    CTSPassingSink& Sink() { return m_withManual ? static_cast<CTSPassingSink&>(*m_withManual) : m_passings; }

    // Must stay declared before m_withManual, which is built on it and has to be destroyed first.
    CTSResultManagerSink m_passings;
    std::optional<CTSDecoderManagerSink> m_withManual;
    CAppTSProfile m_profile;
    CTSPackageClock m_clock;
};

// The order of the bases matters: the services are built before the dialog that receives them and
// destroyed after it.
class CConsoleSimulatorPage : private SSimulatorServices, public CTrackSimulatorDialog {
public:
    CConsoleSimulatorPage(CRMComm& rm, CDMComm* dm)
        : SSimulatorServices(rm, dm), CTrackSimulatorDialog(&rm, Sink(), m_profile, m_clock)
    {
        Core().ExtractBuiltInTracks();
    }
};

}  // namespace

void RegisterSimulatorPage()
{
    RegisterLanguageTable(SimulatorLanguageTable());
    RegisterPageFactory(EPageKind::kTrackSimulator, [](const SPageServices& services) {
        // Both branches need the same pointer type for the conditional to compile.
        return services.rmComm != nullptr ? std::make_unique<CConsoleSimulatorPage>(*services.rmComm, services.dmComm)
                                          : std::unique_ptr<CConsoleSimulatorPage>();
    });
}

}  // namespace ravelo
