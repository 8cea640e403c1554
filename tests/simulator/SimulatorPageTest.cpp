// The simulation console's page offscreen: the toolbar's pictures, the speed-factor buttons and
// label, the frame rate the load check chooses, the settings question while a race runs, and the
// race drawn at two sizes.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "Libraries/DecoderPage/simulator/TrackSimulatorDialog.h"
#include "console/controls/ZTLButton.h"
#include "console/resources/Resources.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/views/ViewLanguageTexts.h"
#include "platform/MessageBox.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TrackSimSupport.h"

namespace ravelo::test {
namespace {

// A page on a fake clock; the result-manager client only has to be there for the page to draw.
class SimulatorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        for (const LanguageTable& table : {ViewLanguageTable(), WidgetsLanguageTable(), SimulatorLanguageTable()})
            RegisterLanguageTable(table);
        m_profile.WriteProfileInt(CTSCore::kSection, "TrackType", 2);
        m_page =
            std::make_unique<CTrackSimulatorDialog>(reinterpret_cast<CRMComm*>(&m_sink), m_sink, m_profile, m_clock);
        m_page->Core().SetFixedSeed(7);
        m_page->Core().TrackFileName(2) =
            std::string(RAVELO_SOURCE_DIR) + "/Libraries/DecoderPage/tracks/multiloop.ttt";
        m_page->resize(900, 600);
        m_page->Create();
        m_page->show();
        ASSERT_FALSE(m_page->Core().m_mainPoints.empty());
    }
    void TearDown() override { platform::SetMessageBoxHandler({}); }
    void Click(int id) { QTest::mouseClick(m_page->GetDlgItem<QPushButton>(id), Qt::LeftButton); }
    // A frame of the frame timer a little later, so the field follows the last fit.
    void Frame()
    {
        m_clock.Advance(1000);
        m_page->Model().OnTimer(CTrackSimulatorModel::kTimerFrame);
    }
    QString SpeedLabel() const { return m_page->GetDlgItem<QLabel>(CTrackSimulatorDialog::kSpeedLabel)->text(); }

    FakePassingSink m_sink;
    CTSMemoryProfile m_profile;
    CTSFakeClock m_clock;
    std::unique_ptr<CTrackSimulatorDialog> m_page;
};

TEST_F(SimulatorPageTest, FasterAndSlowerStepThePowersOfTwoFromAQuarterToFour)
{
    EXPECT_EQ(SpeedLabel(), "Speed factor:1.00");
    struct SCase {
        int button;
        const char* labels[3];
    } cases[] = {{CTrackSimulatorDialog::kFaster, {"Speed factor:2.00", "Speed factor:4.00", "Speed factor:4.00"}},
                 {CTrackSimulatorDialog::kSlower, {"Speed factor:2.00", "Speed factor:1.00", "Speed factor:0.50"}},
                 {CTrackSimulatorDialog::kSlower, {"Speed factor:0.25", "Speed factor:0.25", "Speed factor:0.25"}}};
    for (const SCase& c : cases)
        for (const char* label : c.labels) {
            Click(c.button);
            EXPECT_EQ(SpeedLabel(), label);
        }
}

// Each button shows its own picture centred on its face: the first opaque pixel of the picture
// is found where the button draws it.
TEST_F(SimulatorPageTest, TheToolbarButtonsShowTheirPictures)
{
    const struct {
        int button;
        unsigned picture;
    } cases[] = {
        {CTrackSimulatorDialog::kSettings, 15006}, {CTrackSimulatorDialog::kStart, 15005},
        {CTrackSimulatorDialog::kReset, 15004},    {CTrackSimulatorDialog::kPause, 15007},
        {CTrackSimulatorDialog::kFaster, 15002},   {CTrackSimulatorDialog::kSlower, 15003},
        {CTrackSimulatorDialog::kSpeeds, 15051},   {CTrackSimulatorDialog::kTimelines, 15044},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const QImage picture = LoadResourceImage(EResourceKind::kPng, c.picture).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull());
        auto* button = m_page->GetDlgItem<CZTLButton>(c.button);
        EXPECT_TRUE(button->text().isEmpty());
        const QImage face = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPoint opaque(-1, -1);
        for (int y = 0; y < picture.height() && opaque.x() < 0; ++y)
            for (int x = 0; x < picture.width() && opaque.x() < 0; ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    opaque = QPoint(x, y);
        ASSERT_GE(opaque.x(), 0);
        const QPoint at((face.width() - picture.width()) / 2 + opaque.x(),
                        (face.height() - picture.height()) / 2 + opaque.y());
        // Drawn through the picture's alpha blend: a channel may round by one.
        const QRgb drawn = face.pixel(at), want = picture.pixel(opaque);
        EXPECT_LE(std::abs(qRed(drawn) - qRed(want)) + std::abs(qGreen(drawn) - qGreen(want)) +
                      std::abs(qBlue(drawn) - qBlue(want)),
                  3)
            << QColor(drawn).name().toStdString() << " for " << QColor(want).name().toStdString();
    }
}

TEST_F(SimulatorPageTest, TheLoadCheckChangesTheFrameRate)
{
    EXPECT_EQ(m_page->FramePeriod(), 40);
    struct SCase {
        int rate;
        int want;
    } cases[] = {{10, 11}, {11, 1}, {25, 15}, {50, 40}};
    uint64_t time = 1'000'000'000;
    m_page->OnLoadCheck(time);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.rate);
        m_page->Core().m_frameRate = c.rate;
        m_page->Model().OnPainted();
        time += 8'000'000;  // 80 % of one processor over the second
        m_page->OnLoadCheck(time);
        EXPECT_EQ(m_page->Core().m_frameRate, c.want);
        EXPECT_EQ(m_page->FramePeriod(), 1000 / c.want);
    }
    // Without a painted frame since the last check nothing changes.
    time += 8'000'000;
    m_page->OnLoadCheck(time);
    EXPECT_EQ(m_page->Core().m_frameRate, 40);
}

TEST_F(SimulatorPageTest, SettingsWhileTheRaceRunsAskFirstAndNoLeavesTheRace)
{
    Click(CTrackSimulatorDialog::kStart);
    ASSERT_EQ(m_page->Core().m_running, 1);
    EXPECT_TRUE(m_page->GetDlgItem<CZTLButton>(CTrackSimulatorDialog::kStart)->IsLatched());
    m_page->Model().RunOnFakeClock(m_clock, 30'000'000);
    const auto laps = m_page->Core().m_standings.front()->m_laps;
    std::string asked;
    platform::SetMessageBoxHandler([&asked](const std::string& text, const std::string&, uint32_t type) {
        asked = text;
        EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
        return IDNO;
    });
    Click(CTrackSimulatorDialog::kSettings);
    EXPECT_EQ(asked, "Stop the race?");
    EXPECT_EQ(m_page->Core().m_running, 1);
    EXPECT_EQ(m_page->Core().m_standings.front()->m_laps, laps);
    Frame();
    SaveScreenshot(*m_page, "simulator_page");
    m_page->resize(500, 350);
    Frame();
    SaveScreenshot(*m_page, "simulator_page_small");

    // Reset stops it; a second Reset changes nothing but the buttons.
    Click(CTrackSimulatorDialog::kReset);
    EXPECT_EQ(m_page->Core().m_running, 0);
    EXPECT_FALSE(m_page->GetDlgItem<CZTLButton>(CTrackSimulatorDialog::kStart)->IsLatched());
    Click(CTrackSimulatorDialog::kReset);
    EXPECT_EQ(m_page->Core().m_running, 0);
}

}  // namespace
}  // namespace ravelo::test
