// The finish and passing photo windows on a result-manager client fed module 5's lap rows and a
// camera-server proxy: which camera, base and time a passing asks for, the tabs by the hello's
// value, the correction committed (±1 µs on the passing's own line), the finish list's one
// competitor, and the export of a corrected finish.

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <filesystem>

#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/WaitUntil.h"
#include "tests/timingpage/CameraHello.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr int64_t kRemote = 0x0000AA0000000001;
constexpr uint32_t kKernel = 111;
constexpr uint32_t kFinish = 2u << 19;
constexpr int64_t kUtc = 1'700'000'000'250'000;
constexpr size_t kMarkerOffset = 81;

class PhotosDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        static const bool registered = RegisterLanguageTable(CameraLanguageTable());
        (void)registered;
        OperatorDialogFixture::SetUp();
        m_camera = std::make_unique<CCMComm>(&m_module);
        m_camera->OnModuleState(CCMComm::kModuleId, kKernel, kRemote, true);
    }
    void Hello(uint32_t value) { SendCameraHello(*m_camera, kKernel, kRemote, value); }
    template <typename T>
    void Open(T& dialog)
    {
        dialog.Initialize(&m_module, &Comm(), m_camera.get(), nullptr, nullptr, nullptr);
        dialog.Create();
        dialog.SetRun(&Run());
        Competitors({{1, "7", "F1"}, {2, "8", "F1"}});
        SRMLapRowFields finish;
        finish.m_competitorId = 1;
        finish.m_flags = kFinish;
        finish.m_lapCount = 10;
        finish.m_elapsedTime = 601 * kOneSecond;
        finish.m_passingTime = 10 * 3600 * kOneSecond + 123'457;
        finish.m_timeA = kUtc - 3'600'000'000;
        finish.m_timeB = kUtc;
        SRMLapRowFields lap = finish;
        lap.m_flags = 0;
        lap.m_competitorId = 2;
        lap.m_timeB = 0;  // no UTC: looked up by its RTC time
        lap.m_passingTime = 10 * 3600 * kOneSecond + 123'452;
        Rows(RM_LAPVIEW_ALL_ROWS, {{41, finish}, {42, lap}});
        Clear();
    }
    // Camera, base and time of the frame requests sent.
    std::vector<std::tuple<uint32_t, uint32_t, int64_t>> FrameRequests() const
    {
        std::vector<std::tuple<uint32_t, uint32_t, int64_t>> out;
        for (const CMessage* m : Sent(CCMComm::kFrames)) {
            if (m->GetDestModule() != CCMComm::kModuleId)
                continue;
            uint32_t camera = 0, base = 0;
            int64_t time = 0;
            std::memcpy(&camera, m->GetData() + 8, 4);
            std::memcpy(&base, m->GetData() + 12, 4);
            std::memcpy(&time, m->GetData() + 16, 8);
            out.emplace_back(camera, base, time);
        }
        return out;
    }
    std::vector<int32_t> SentCorrections() const
    {
        std::vector<int32_t> out;
        for (const CMessage* m : Sent(RM_LAPVIEW_CHANGED_ROWS)) {
            int32_t marker = 0;
            std::memcpy(&marker, m->GetData() + 8 + kMarkerOffset, 4);
            out.push_back(marker);
        }
        return out;
    }
    void Confirm(CPhotosDialog& dialog, int64_t candidate)
    {
        const_cast<CFrameResultEvent&>(dialog.GetPassingEvent()).m_candidateCorrection = candidate;
        QCoreApplication::postEvent(&dialog, new QEvent(static_cast<QEvent::Type>(CFrameViewerCtrl::kNotifyNewTime)));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CCMComm> m_camera;
};

// A passing asks the finish camera for its UTC time, one without UTC for its RTC time; the backup
// camera's tab only with a hello value other than 0; the legend names the competitor and lap.
TEST_F(PhotosDialogTest, PassingPhotoAsksForItsCameraAndTime)
{
    for (const uint32_t value : {0u, 1u}) {
        SCOPED_TRACE(value);
        Hello(value);
        CPassingPhotosDialog dialog;
        Open(dialog);
        EXPECT_EQ(dialog.GetTabs()->count(), value == 0 ? 1 : 2);
        dialog.ShowPassingPhoto(41);
        dialog.ShowPassingPhoto(41);
        dialog.ShowPassingPhoto(42);
        EXPECT_EQ(FrameRequests(), (std::vector<std::tuple<uint32_t, uint32_t, int64_t>>{
                                       {0x101, 1, kUtc}, {0x101, 0, kUtc - 3'600'000'000}}));
        if (value != 0) {
            Clear();
            dialog.GetTabs()->setCurrentIndex(1);
            EXPECT_EQ(FrameRequests(),
                      (std::vector<std::tuple<uint32_t, uint32_t, int64_t>>{{0x1000101, 0, kUtc - 3'600'000'000}}));
            dialog.resize(1024, 500);
            dialog.show();
            QTest::qWait(20);
            SaveScreenshot(dialog, "PassingPhotos");
        }
        Clear();
        dialog.ShowPassingPhoto(99);
        EXPECT_EQ(dialog.GetShownPassing(), nullptr);
    }
}

// A picked time is committed as the passing's correction; a pick on its own line stores ±1 µs by
// the last digit of its time of day; the same correction again sends nothing; clearing sends 0.
TEST_F(PhotosDialogTest, CorrectionsAreCommitted)
{
    Hello(0);
    CPassingPhotosDialog dialog;
    Open(dialog);
    dialog.ShowPassingPhoto(41);  // time of day ...457: -1
    Confirm(dialog, 0);
    dialog.ShowPassingPhoto(42);  // ...452: +1
    Confirm(dialog, 0);
    Confirm(dialog, 37'500);
    EXPECT_EQ(SentCorrections(), (std::vector<int32_t>{-1, 1, 37'500}));
    Clear();
    SRMLapRowFields changed;
    changed.m_competitorId = 2;
    changed.m_lapCount = 10;
    changed.m_timeA = kUtc - 3'600'000'000;
    changed.m_marker = 37'500;
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{42, changed}});
    Confirm(dialog, 37'500);
    EXPECT_TRUE(SentCorrections().empty()) << "already the passing's correction";
    QCoreApplication::postEvent(&dialog,
                                new QEvent(static_cast<QEvent::Type>(CFrameViewerCtrl::kNotifyClearCorrection)));
    QCoreApplication::processEvents();
    EXPECT_EQ(SentCorrections(), std::vector<int32_t>{0});
}

// A corrected finish with export on writes "event-run-number.jpg" into the export folder; a
// passing that is no finish writes nothing; a path too long for the system is refused with a
// message, not cut short.
TEST_F(PhotosDialogTest, FinishPhotosExportACorrectedFinish)
{
    Hello(0);
    const std::string folder = m_env.DataFolder() + "/exports";
    std::filesystem::create_directories(folder);
    AppProfile().WriteProfileInt("camera", "autoexport", 1);
    AppProfile().WriteProfileString("camera", "exportdirectory", folder);
    CFinishPhotosDialog dialog;
    Open(dialog);
    dialog.ShowFinishPhoto(41);
    const std::string path = dialog.ExportPath();
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + "/");
    EXPECT_EQ(name.substr(name.size() - 6), "-7.jpg") << name;
    EXPECT_EQ(std::count(name.begin(), name.end(), '-'), 2) << name;
    SRMLapRowFields changed;
    changed.m_competitorId = 1;
    changed.m_flags = kFinish;
    changed.m_lapCount = 10;
    changed.m_timeB = kUtc;
    changed.m_marker = 40'000;
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{41, changed}});
    auto* frame = static_cast<CCameraFrameDialog*>(dialog.GetFrameDialog()->GetDialog());
    frame->GetViewer()->WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::string output;
    EXPECT_EQ(RunCommand("identify -format '%m' '" + path + "' 2>&1", output), 0) << output;
    EXPECT_EQ(output, "JPEG");
    std::filesystem::remove(path);
    changed.m_flags = 0;
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{41, changed}});
    frame->GetViewer()->WaitForSaves();
    EXPECT_FALSE(std::filesystem::exists(path)) << "not a finish any more";

    std::string asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        asked = text;
        return IDOK;
    });
    const std::string deep = folder + "/" + std::string(600, 'd');
    dialog.GetDlgItem<QLineEdit>(CFinishPhotosDialog::kFolderId)->setText(QString::fromStdString(deep));
    changed.m_flags = kFinish;
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{41, changed}});
    frame->GetViewer()->WaitForSaves();
    platform::SetMessageBoxHandler({});
    EXPECT_FALSE(asked.empty()) << "the operator is told";
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + name));
}

// The finish window as the operator sees it: the white band with the camera-server box across
// the top and the line under it, image 15 before a competitor with a corrected finish (none
// before one without) and the folder button on white.
TEST_F(PhotosDialogTest, TheFinishWindowDrawsItsBandAndMarksCorrectedFinishes)
{
    Hello(0);
    CFinishPhotosDialog dialog;
    Open(dialog);
    dialog.resize(1100, 600);
    dialog.show();
    static const CViewWriter results({{"lgHeader_Pos", kCellString},
                                      {"lgHeader_No", kCellString},
                                      {"lgHeader_Name", kCellString},
                                      {"lgHeader_TotalTm", kCellZTLTime},
                                      {"lgHeader_IsFinished", kCellString},
                                      {"lgHeader_Finish_Correction", kCellZTLTime}});
    CTTView* view = dialog.GetList()->GetOpenView();
    ASSERT_NE(view, nullptr);
    results.ApplyLayout(*view);
    results.ApplyWhole(*view, {},
                       {{1, 0, {"1", "7", "Driver 7", "601000000", "1", "40000"}, 0},
                        {2, 0, {"2", "8", "Driver 8", "602000000", "1", "0"}, 1}});
    dialog.GetList()->RedrawVisibleRows();
    QCoreApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    SaveScreenshot(dialog, "CameraFinishPhotosBand");

    const QWidget* band = dialog.findChild<QWidget*>(QString::number(CPhotosDialog::kHeaderBandId));
    const QWidget* line = dialog.findChild<QWidget*>(QString::number(CPhotosDialog::kSeparatorId));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(band->width(), dialog.width()) << "the band runs across the window";
    EXPECT_EQ(line->width(), dialog.width());
    EXPECT_EQ(shot.pixelColor(band->mapTo(&dialog, QPoint(2, 2))), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(band->mapTo(&dialog, QPoint(band->width() - 3, band->height() - 3))), QColor(Qt::white));
    // The sunken line: a dark pixel across its middle, on the window's own face colour.
    const QPoint middle = line->mapTo(&dialog, QPoint(line->width() / 2, line->height() / 2));
    bool dark = false;
    for (int dy = -2; dy <= 2; ++dy)
        dark = dark || shot.pixelColor(middle + QPoint(0, dy)).lightness() < 200;
    EXPECT_TRUE(dark);

    // The corrected finish's orange mark, and none on the other row.
    CFinishListCtrl* list = dialog.GetList();
    const auto orangeIn = [&](int item) {
        const QRect cell = list->GetItemRect(item);
        int orange = 0;
        for (int x = cell.left(); x < cell.left() + 20; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = shot.pixelColor(list->viewport()->mapTo(&dialog, QPoint(x, y)));
                orange += c.red() > 200 && c.green() > 90 && c.green() < 150 && c.blue() < 60 ? 1 : 0;
            }
        return orange;
    };
    EXPECT_GT(orangeIn(0), 10);
    EXPECT_EQ(orangeIn(1), 0);

    const QWidget* browse = dialog.GetDlgItem<QWidget>(CFinishPhotosDialog::kBrowseId);
    EXPECT_EQ(shot.pixelColor(browse->mapTo(&dialog, QPoint(4, browse->height() / 2))), QColor(Qt::white));
}

}  // namespace
}  // namespace ravelo::test
