#pragma once
// A simulation core on the multiloop track on a fake clock, laid out in an 800 x 600 view, with a
// race that has run for a while; the page logic drives it as the page's timers would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TrackSimSupport.h"

namespace ravelo::test {

class SimulatorFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        QtTestApp();
        for (const LanguageTable& table : {ViewLanguageTable(), WidgetsLanguageTable(), SimulatorLanguageTable()})
            RegisterLanguageTable(table);
        m_core = std::make_unique<CTSCore>(m_sink, m_profile, m_clock);
        m_core->SetFixedSeed(7);
        m_core->TrackFileName(m_core->m_trackType) =
            std::string(RAVELO_SOURCE_DIR) + "/Libraries/DecoderPage/tracks/multiloop.ttt";
        m_sim = std::make_unique<CTrackSimulatorModel>(*m_core);
        m_sim->Open();
        ASSERT_FALSE(m_core->m_mainPoints.empty());
        m_core->SetViewSize(kWidth, kHeight);
        m_core->FitTrack(kWidth, kHeight);
        m_sim->Start();
        m_sim->RunOnFakeClock(m_clock, 20'000'000);
    }

    // The layout at another scale, the competitors placed on it.
    void AtScale(double scale)
    {
        m_core->m_scale = scale;
        m_core->LayoutTrack();
        MoveAll();
    }
    void MoveAll()
    {
        m_clock.Advance(1);
        for (const auto& c : m_core->m_competitors)
            c->Move();
    }
    CTSCompetitor& Competitor(size_t i) { return static_cast<CTSCompetitor&>(*m_core->m_competitors[i]); }

    FakePassingSink m_sink;
    CTSMemoryProfile m_profile;
    CTSFakeClock m_clock;
    std::unique_ptr<CTSCore> m_core;
    std::unique_ptr<CTrackSimulatorModel> m_sim;
};

}  // namespace ravelo::test
