// The passing details window on a result-manager client fed module 5's lap rows: the fifteen lines
// by row kind, the manager loading the clicked row, a shown row the lap view drops or reloads, and
// the picture button that follows the camera-server proxy.

#include <gtest/gtest.h>

#include <QPushButton>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/PassingDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "framework/views/RMMessages.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kTen = 10LL * 3600 * 1000000;  // 10:00:00
constexpr uint32_t kPit = CRMLapViewRow::kFlagPit;
constexpr uint32_t kRedState = 4u << 16;
constexpr int64_t kCameraPc = 0x0000AA0000000001;
constexpr uint32_t kCameraKernel = 111;
constexpr int64_t kUtc = 1'700'000'000'250'000;

class PassingDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        static const bool registered = RegisterLanguageTable(ViewLanguageTable());
        (void)registered;
        OperatorDialogFixture::SetUp();
    }
    void Open(CPassingDialog& dialog, CTimingManager* manager = nullptr)
    {
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, manager, nullptr);
        dialog.Create();
        dialog.SetRun(&Run());
        Competitors({{1, "7", "F1"}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    // A row of competitor 7 on lap 3 with every field set.
    static SRMLapRowFields Row(uint32_t kind, uint32_t flags = 0)
    {
        SRMLapRowFields f;
        f.m_competitorId = kind == CRMLapViewRow::kKindFlag ? 0xFFFFFFFF : 1;
        f.m_flags = (kind << 2) | flags;
        f.m_transponder = 1001;
        f.m_backupTransponder = 2002;
        f.m_hits = 42;
        f.m_strength = 120;
        f.m_noise = 9;
        f.m_lapCount = 3;
        f.m_lead = 1;
        f.m_lapTime = 61500000;
        f.m_passingTime = kTen + 181500000;
        f.m_elapsedTime = 181500000;
        f.m_photocellTime = kTen + 181400000;
        f.m_backupPassingTime = kTen + 181600000;
        return f;
    }
    static std::vector<std::string> Values(const CPassingDialog& dialog)
    {
        std::vector<std::string> out;
        for (int line = 0; line < CPassingInfoListCtrl::kLines; ++line)
            out.push_back(dialog.GetList()->GetItemTextUTF8(line, 1));
        return out;
    }
};

// The values by row kind: a flag row has only its name (the flag's text, translated by the
// program's data texts), laps, lead and time; a manual passing no
// hits, strength or transponders; a passing in the pits its laps after "P "; the elapsed time goes
// under a red flag.
TEST_F(PassingDialogTest, TheLinesShowWhatTheRowKindHas)
{
    using V = std::vector<std::string>;
    const struct {
        const char* name;
        SRMLapRowFields row;
        V values;
    } cases[] = {
        {"a decoder passing", Row(CRMLapViewRow::kKindTransponder),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"a manual passing", Row(CRMLapViewRow::kKindManual),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "", "", "9", "10:03:01.4", "", "10:03:01.6",
           ""}},
        {"in the pits",
         [] {
             SRMLapRowFields f = Row(CRMLapViewRow::kKindTransponder, kPit);
             f.m_lapCount = 12;
             return f;
         }(),
         V{"7", "Driver 7", "P 12", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"under a red flag", Row(CRMLapViewRow::kKindTransponder, kRedState),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"a flag row", Row(CRMLapViewRow::kKindFlag),
         V{"", "lgLabel_Warmup_Flag", "3", "1", "", "", "", "10:03:01.5", "", "", "", "", "", "", ""}},
        {"no times",
         [] {
             SRMLapRowFields f = Row(CRMLapViewRow::kKindTransponder);
             f.m_elapsedTime = f.m_photocellTime = f.m_backupPassingTime = SRMLapRowFields::kNoTime;
             return f;
         }(),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "", "10:03:01.5", "42", "120", "9", "", "1001", "", "2002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPassingDialog dialog;
        Open(dialog);
        Rows(RM_LAPVIEW_NEW_ROW, {{50, c.row}});
        dialog.ShowPassing(50);
        ASSERT_NE(dialog.GetShownRow(), nullptr);
        EXPECT_EQ(Values(dialog), c.values);
        EXPECT_EQ(dialog.GetList()->GetItemTextUTF8(7, 0), "Passing Tm");
        if (std::string(c.name) == "a decoder passing") {
            dialog.show();
            EXPECT_FALSE(SaveScreenshot(dialog, "passing_dialog").empty());
        }
    }
}

// The manager loads the clicked row and raises the window only when asked; the shown row removed
// or cleared empties the lines, a reload of the whole view shows the reloaded row.
TEST_F(PassingDialogTest, TheShownRowFollowsTheLapView)
{
    CTimingManager manager(&m_module, &Comm(), nullptr, nullptr, nullptr);
    auto* dialog = dynamic_cast<CPassingDialog*>(manager.AddComponent(std::make_unique<CPassingDialog>()));
    dialog->Create();
    manager.SetRun(&Run());
    Competitors({{1, "7", "F1"}});
    Rows(RM_LAPVIEW_ALL_ROWS, {{50, Row(CRMLapViewRow::kKindTransponder)}, {51, Row(CRMLapViewRow::kKindFlag)}});
    CRMLapView* view = Comm().FindLapView(kRun);
    ASSERT_NE(view, nullptr);

    manager.ShowPassingDetails(view->FindRow(50), false);
    EXPECT_EQ(dialog->GetShownRow(), view->FindRow(50));
    EXPECT_FALSE(dialog->isVisible()) << "a click loads the row without raising";
    manager.ShowPassingDetails(view->FindRow(51), true);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Values(*dialog)[2], "3");

    manager.ShowPassingDetails(view->FindRow(50), false);
    SRMLapRowFields reloaded = Row(CRMLapViewRow::kKindTransponder);
    reloaded.m_lapCount = 4;
    Rows(RM_LAPVIEW_ALL_ROWS, {{50, reloaded}, {51, Row(CRMLapViewRow::kKindFlag)}});
    EXPECT_EQ(dialog->GetShownRow(), view->FindRow(50));
    EXPECT_EQ(Values(*dialog)[2], "4");

    // The whole list again without the shown row.
    Rows(RM_LAPVIEW_ROW_SYNC, {{51, Row(CRMLapViewRow::kKindFlag)}});
    EXPECT_EQ(dialog->GetShownRow(), nullptr);
    EXPECT_EQ(Values(*dialog), std::vector<std::string>(CPassingInfoListCtrl::kLines));

    manager.ShowPassingDetails(view->FindRow(51), false);
    ASSERT_NE(dialog->GetShownRow(), nullptr);
    Comm().ResetLapView(kRun);
    EXPECT_EQ(dialog->GetShownRow(), nullptr);

    manager.ClearRun();
    EXPECT_FALSE(dialog->isVisible());
    dialog->ShowPassing(50);
    EXPECT_EQ(dialog->GetShownRow(), nullptr) << "no lap view, nothing shown";
}

// The picture button shows only while the camera server is linked; a shown row asks the finish
// camera for its UTC time (its RTC time without one) and the button waits, disabled, until the
// server reports frames for that row; a click opens the passing photo with the camera and shows
// the details again without it.
TEST_F(PassingDialogTest, TheCameraButtonWaitsForFramesOfTheShownRow)
{
    CCMComm camera(&m_module);
    camera.OnModuleState(CCMComm::kModuleId, kCameraKernel, kCameraPc, true);
    CTimingManager manager(&m_module, &Comm(), &camera, nullptr, nullptr);
    auto* dialog = dynamic_cast<CPassingDialog*>(manager.AddComponent(std::make_unique<CPassingDialog>()));
    auto* photos = dynamic_cast<CPassingPhotosDialog*>(manager.AddComponent(std::make_unique<CPassingPhotosDialog>()));
    dialog->Create();
    auto* button = dialog->GetDlgItem<QPushButton>(CPassingDialog::kCameraId);
    EXPECT_FALSE(button->isVisibleTo(dialog)) << "no camera server yet";

    manager.SetRun(&Run());
    Competitors({{1, "7", "F1"}});
    SRMLapRowFields withUtc = Row(CRMLapViewRow::kKindTransponder);
    withUtc.m_timeA = kUtc - 3'600'000'000;
    withUtc.m_timeB = kUtc;
    SRMLapRowFields rtcOnly = withUtc;
    rtcOnly.m_timeB = 0;
    Rows(RM_LAPVIEW_ALL_ROWS, {{50, withUtc}, {51, rtcOnly}});
    CRMLapView* view = Comm().FindLapView(kRun);
    ASSERT_NE(view, nullptr);
    dialog->ShowPassing(50);
    EXPECT_TRUE(Sent(CCMComm::kFrames).empty()) << "nothing asked while the server is not linked";

    auto deliver = [&](uint16_t type, const std::function<void(CMessage&)>& fill) {
        CMessage m(type, 0x38, 0, 0);
        m.SetSource(CCMComm::kModuleId, kCameraKernel, kCameraPc);
        fill(m);
        m.Rewind();
        camera.HandleMessage(m);
    };
    deliver(0, [](CMessage& m) {
        m.WriteText("Finish PC").WriteText("").Write(uint8_t{9}).Write(uint32_t{0x0500007F}).Write(uint32_t{0});
        m.WriteText("");
        for (int i = 0; i < 9; ++i)
            m.Write(uint32_t{0});
    });
    ASSERT_TRUE(camera.IsConnected());
    EXPECT_TRUE(button->isVisibleTo(dialog));

    auto requests = [&] {
        std::vector<std::tuple<uint64_t, uint32_t, uint32_t, int64_t>> out;
        for (const CMessage* m : Sent(CCMComm::kFrames)) {
            uint64_t id = 0;
            uint32_t cam = 0, base = 0;
            int64_t time = 0;
            std::memcpy(&id, m->GetData(), 8);
            std::memcpy(&cam, m->GetData() + 8, 4);
            std::memcpy(&base, m->GetData() + 12, 4);
            std::memcpy(&time, m->GetData() + 16, 8);
            out.emplace_back(id, cam, base, time);
        }
        return out;
    };
    auto frames = [&](uint64_t request, uint32_t count) {
        deliver(CCMComm::kFrames, [&](CMessage& m) {
            m.Write(request).Write(count);
            for (uint32_t n = 1; n <= count; ++n)
                CBaseFrameData(n).Serialize(m, false);
        });
    };
    Clear();
    dialog->ShowPassing(51);
    EXPECT_FALSE(button->isEnabled());
    dialog->ShowPassing(50);
    using Request = std::tuple<uint64_t, uint32_t, uint32_t, int64_t>;
    EXPECT_EQ(requests(), (std::vector<Request>{{51, 0x101, 0, kUtc - 3'600'000'000}, {50, 0x101, 1, kUtc}}));
    const struct {
        const char* name;
        uint64_t request;
        uint32_t count;
        bool enabled;
    } reports[] = {
        {"frames of another row", 51, 2, false},
        {"no frames of the shown row", 50, 0, false},
        {"frames of the shown row", 50, 1, true},
        {"a later report without frames", 50, 0, false},
        {"frames again", 50, 3, true},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        frames(r.request, r.count);
        EXPECT_EQ(button->isEnabled(), r.enabled);
    }
    dialog->show();
    EXPECT_FALSE(SaveScreenshot(*dialog, "passing_dialog_camera").empty());

    button->click();
    EXPECT_TRUE(photos->isVisible());
    EXPECT_EQ(photos->GetShownPassing(), view->FindRow(50));

    camera.OnModuleState(CCMComm::kModuleId, kCameraKernel, kCameraPc, false);
    EXPECT_FALSE(camera.IsConnected());
    EXPECT_FALSE(button->isVisibleTo(dialog));
    // Without the camera the manager hands the row back to the details window.
    photos->hide();
    manager.ShowPassing(view->FindRow(51));
    EXPECT_FALSE(photos->isVisible());
    EXPECT_EQ(dialog->GetShownRow(), view->FindRow(51));
}

}  // namespace
}  // namespace ravelo::test
