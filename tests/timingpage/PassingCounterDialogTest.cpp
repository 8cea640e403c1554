// The passing monitor on a decoder-manager client fed module 3's messages: which raw passings
// count, the wrap after 99, the reset, and the beep per counted passing into the WAV sink or,
// without a device, the disabled box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/TimingPage/PassingCounterDialog.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLCounter.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "tests/decoderwidgets/DecoderSpecs.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

// Decoders 1 to 3 are announced to the client in SetUp; 9 is left out of that list on purpose, so
// its passings come from a decoder the client has no entry for.
constexpr uint32_t kFinishDecoder = 1;
constexpr uint32_t kPitDecoder = 2;
constexpr uint32_t kSplitDecoder = 3;
constexpr uint32_t kUnknownDecoder = 9;

// Gives each test a client that already knows three decoders, and a run it can hand to the dialog.
// A test sets the sound output first, then builds and creates its own dialog and feeds it through
// Passing().
class PassingCounterDialogTest : public DMCommFixture {
protected:
    void SetUp() override
    {
        QtTestApp();
        // SetUp runs for each test, but a static local is initialised once per process, so the
        // table is registered a single time.
        static const bool registered = RegisterLanguageTable(TimingLanguageTable());
        (void)registered;
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        // The settings go to the test's own folder, so a tick of the beep box changes no other
        // profile.
        AppProfile().SetPath(m_folder.Path() + "/Ravelo.ini");
        Register();
        // A passing carries just its decoder's id; the timeline that decides whether it counts
        // comes from this list, so the list has to arrive first.
        Deliver(DM_DECODER_LIST, [](CMessage& m) {
            const std::string payload =
                DecoderListPayload({MakeDecoder({.id = kFinishDecoder, .timeline = kTimelineStartFinish}),
                                    MakeDecoder({.id = kPitDecoder, .timeline = kTimelinePitStartFinish}),
                                    MakeDecoder({.id = kSplitDecoder, .timeline = 0x0201})});
            m.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        });
        m_run.m_flags |= CBaseRun::kFlagActive;
    }
    // Runs before the fixture's members are destroyed, so the profile has let go of the path by
    // the time m_folder goes.
    void TearDown() override { AppProfile().SetPath(""); }
    void Passing(uint32_t decoder)
    {
        Deliver(DM_PASSING, [decoder](CMessage& m) {
            CBasePassing p(++s_id);
            p.m_decoderId = decoder;
            p.m_transponder = 1001;
            p.Serialize(m, false);
        });
    }
    static std::string Shown(CPassingCounterDialog& d)
    {
        return d.GetDlgItem<CZTLCounter>(CPassingCounterDialog::kCounterId)->GetText();
    }

    // Static and never set back, so no two passings sent in this process share an id, even across
    // tests.
    static inline uint32_t s_id = 0;
    TempFolder m_folder{"counter"};
    // The dialog gets this run by pointer; as a fixture member it outlives the dialogs, which are
    // locals of the tests.
    CBaseRun m_run;
    CLanguages m_languages;
    // Declared after m_languages, so it is destroyed first and the global is released while the
    // object still exists.
    GlobalGuard<CLanguages, g_pLanguages> m_languagesGuard{&m_languages};
};

// Only start/finish passings during an active run count; a decoder the client does not know
// counts; 99 is followed by 0; the button resets.
TEST_F(PassingCounterDialogTest, StartFinishPassingsOfAnActiveRunCount)
{
    EnvironmentGuard output(platform::kEnvSoundOutput, "none");
    CPassingCounterDialog dialog(&m_module, &m_comm, nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(Shown(dialog), " 0");
    Passing(kFinishDecoder);
    EXPECT_EQ(dialog.GetCount(), 0) << "no active run";

    dialog.OnActiveRunChanged(&m_run);
    // The counts are running totals: the split passing leaves the 1 as it is, then the pit lane's
    // start/finish raises it to 2 and the unknown decoder to 3.
    const struct {
        uint32_t decoder;
        int count;
    } steps[] = {{kFinishDecoder, 1}, {kSplitDecoder, 1}, {kPitDecoder, 2}, {kUnknownDecoder, 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.decoder);
        Passing(s.decoder);
        EXPECT_EQ(dialog.GetCount(), s.count);
    }
    EXPECT_EQ(Shown(dialog), " 3");
    // The count stands at 3, so k from 3 to 98 sends 96 passings and ends at 99, the last value
    // before the wrap.
    for (int k = 3; k < 99; ++k)
        Passing(kFinishDecoder);
    EXPECT_EQ(Shown(dialog), "99");
    Passing(kFinishDecoder);
    EXPECT_EQ(Shown(dialog), " 0");
    Passing(kFinishDecoder);
    EXPECT_EQ(Shown(dialog), " 1");
    dialog.show();
    EXPECT_FALSE(SaveScreenshot(dialog, "passing_counter").empty());

    // The count is 1 here, so the 0 that follows can come only from the reset.
    dialog.GetDlgItem<QPushButton>(CPassingCounterDialog::kResetId)->click();
    EXPECT_EQ(dialog.GetCount(), 0);
    EXPECT_EQ(Shown(dialog), " 0");
    dialog.OnActiveRunChanged(nullptr);
    Passing(kFinishDecoder);
    EXPECT_EQ(dialog.GetCount(), 0);
}

// Without a device the beep box is disabled and cleared and the profile keeps its value; with the
// WAV sink every counted passing queues a beep and the box goes back to the profile.
TEST_F(PassingCounterDialogTest, TheBeepBoxFollowsTheDevice)
{
    // Written before any dialog exists, so that Create finds the beep switched on.
    AppProfile().WriteProfileInt("Operator", "BeepOnPassing", 1);
    {
        EnvironmentGuard output(platform::kEnvSoundOutput, "none");
        CPassingCounterDialog dialog(&m_module, &m_comm, nullptr);
        ASSERT_TRUE(dialog.Create());
        auto* box = dialog.GetDlgItem<QCheckBox>(CPassingCounterDialog::kBeepId);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(dialog.IsBeepReady());
        EXPECT_TRUE(m_sent.HasLogText("Could not initialize passing beep"));
        EXPECT_TRUE(m_sent.HasLogText("Failed to initialize direct sound"));
        dialog.show();
        EXPECT_FALSE(SaveScreenshot(dialog, "passing_counter_no_beep").empty());
    }
    // Read after the dialog's block has closed, so a write during its destruction would show too.
    // The default of 9 tells a missing entry from a stored 0 or 1.
    EXPECT_EQ(AppProfile().GetProfileInt("Operator", "BeepOnPassing", 9), 1) << "kept while the beep cannot work";

    EnvironmentGuard output(platform::kEnvSoundOutput, m_folder.Path() + "/beep.wav");
    {
        CPassingCounterDialog dialog(&m_module, &m_comm, nullptr);
        ASSERT_TRUE(dialog.Create());
        auto* box = dialog.GetDlgItem<QCheckBox>(CPassingCounterDialog::kBeepId);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        dialog.OnActiveRunChanged(&m_run);
        m_sent.Clear();
        // With the box ticked this passing counts and beeps, and the split passing does neither.
        // The click then clears the box, so the last passing raises the count to 2 silently.
        Passing(kFinishDecoder);
        Passing(kSplitDecoder);
        box->click();
        Passing(kFinishDecoder);
        EXPECT_EQ(dialog.GetCount(), 2);
        // Beeps are queued, not played within the call. With a 40 ms tone and starts about 85 ms
        // apart, 200 ms also leaves room for a wrong second beep to reach the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // One burst: the start/finish passing while the box was ticked.
    std::string bursts;
    EXPECT_EQ(RunCommand("python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/beep_bursts.py '" +
                             m_folder.Path() + "/beep.wav' 2>&1",
                         bursts),
              0);
    // The reader prints one line per burst, so the number of newlines is the number of beeps.
    EXPECT_EQ(std::count(bursts.begin(), bursts.end(), '\n'), 1) << bursts;
    // The click on the enabled box stored the 0, unlike the disabled box above, which left the 1
    // alone.
    EXPECT_EQ(AppProfile().GetProfileInt("Operator", "BeepOnPassing", 9), 0);
}

}  // namespace
}  // namespace ravelo::test
