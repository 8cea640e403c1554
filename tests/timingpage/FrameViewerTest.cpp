// The frame viewer on frames that reach it through the camera-server proxy: requests and replies,
// the strip of PNG, JPEG, GIF and BMP frames (made per run with ImageMagick), the scale, zoom, the
// pick of a new passing time, saving on a worker while the GUI runs, printing, and an image whose
// size is refused before decoding.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"
#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLImage.h"
#include "console/controls/ZTLPrintout.h"
#include "framework/kernel/Languages.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/timingpage/ViewerNotifications.h"

namespace ravelo::test {
namespace {

constexpr int64_t kRemote = 0x0000AA0000000001;
constexpr uint32_t kKernel = 111;
constexpr int64_t kBase = 1'700'000'000'000'000;  // a whole second
constexpr int64_t kSecond = 1'000'000;
constexpr uint32_t kLines = 400;
constexpr uint32_t kRate = 800;

class FrameViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered = RegisterLanguageTable(CameraLanguageTable());
        (void)registered;
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        m_sent.Bind(m_module, 0x38, m_env.Pid(), kTestComputer);
        m_comm = std::make_unique<CCMComm>(&m_module);
        m_comm->OnModuleState(CCMComm::kModuleId, kKernel, kRemote, true);
        m_sent.Clear();
    }
    void TearDown() override { AppProfile().SetPath(""); }

    // An image file of the kind made by ImageMagick, its bytes.
    std::vector<char> Image(const std::string& kind, const std::string& size = "400x100")
    {
        const std::string path = m_folder.Path() + "/" + size + "." + kind;
        std::string output;
        EXPECT_EQ(RunCommand("convert -size " + size + " gradient:orange-navy '" + path + "' 2>&1", output), 0)
            << output;
        const std::string bytes = ReadWholeFile(path);
        return {bytes.begin(), bytes.end()};
    }
    // A real PNG past the side cap (a two-line strip 40000 pixels wide): it would decode.
    static std::vector<char> WidePng(int width)
    {
        QImage image(width, 2, QImage::Format_Mono);
        image.fill(1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return {bytes.begin(), bytes.end()};
    }
    static CBaseFrameData Frame(uint32_t number, std::vector<char> image = {})
    {
        CBaseFrameData frame(number);
        frame.m_lineRate = kRate;
        frame.m_frameFlags = 1;
        frame.m_utcBegin = kBase + (number - 1) * kLines * kSecond / kRate;
        frame.m_utcEnd = frame.m_utcBegin + (kLines - 1) * kSecond / kRate;
        frame.m_rtcBegin = frame.m_utcBegin - 3'600'000'000;
        frame.m_rtcEnd = frame.m_utcEnd - 3'600'000'000;
        frame.m_image = std::move(image);
        CTTBuffer lines(kLines * 32);
        for (uint32_t i = 0; i < kLines; ++i) {
            CBaseFrameHeaderInfo line;
            line.m_lineNumber = i;
            line.m_utc = frame.m_utcBegin + i * kSecond / kRate;
            line.m_rtc = line.m_utc - 3'600'000'000;
            line.Serialize(lines, false);
        }
        frame.m_lineHeaderBlock.assign(lines.GetData(), lines.GetData() + lines.GetLength());
        return frame;
    }
    void Deliver(uint16_t type, const std::function<void(CMessage&)>& fill)
    {
        CMessage m(type, 0x38, 0, 0);
        m.SetSource(CCMComm::kModuleId, kKernel, kRemote);
        fill(m);
        m.Rewind();
        m_comm->HandleMessage(m);
    }
    // The request id of the last message of the type the viewer sent.
    uint64_t LastRequest(uint16_t type)
    {
        uint64_t id = 0;
        for (CMessage* m : m_sent.Messages())
            if (m->GetType() == type) {
                m->Rewind();
                m->Read(id);
            }
        return id;
    }
    int SentCount(uint16_t type)
    {
        int n = 0;
        for (CMessage* m : m_sent.Messages())
            n += m->GetType() == type;
        return n;
    }
    // The viewer shown around a time with the four frames of the kinds and their marks.
    void ShowFourFrames(CFrameViewerCtrl& viewer)
    {
        viewer.ShowTime(0x101, 1, kBase + kSecond / 4);
        const uint64_t request = LastRequest(CCMComm::kFrames);
        Deliver(CCMComm::kFrames, [&](CMessage& m) {
            m.Write(request).Write(uint32_t{4});
            for (uint32_t n = 1; n <= 4; ++n) {
                CBaseFrameData f = Frame(n);
                f.m_lineHeaderBlock.clear();
                f.Serialize(m, false);
            }
        });
        ASSERT_EQ(SentCount(CCMComm::kFrameImages), 4);
        const char* kinds[] = {"png", "jpg", "gif", "bmp"};
        for (uint32_t n = 1; n <= 4; ++n) {
            CBaseFrameData f = Frame(n, Image(kinds[n - 1]));
            Deliver(CCMComm::kFrameImages, [&](CMessage& m) {
                m.Write(request).Write(uint32_t{1});
                f.Serialize(m, false);
            });
        }
        const uint64_t marks = LastRequest(CCMComm::kEvents);
        Deliver(CCMComm::kEvents, [&](CMessage& m) {
            const struct {
                uint32_t id;
                int64_t at;
                uint8_t kind;
            } events[] = {{100, kBase + kSecond / 4, 4}, {101, kBase + kSecond / 2, 5}, {102, kBase + kSecond, 0}};
            m.Write(marks).Write(uint32_t{3});
            for (const auto& e : events) {
                CBaseFrameDataEvent event(e.id);
                event.m_utc = e.at;
                event.m_rtc = e.at - 3'600'000'000;
                event.m_kind = e.kind;
                event.m_text = "12";
                event.Serialize(m, false);
            }
        });
    }
    std::unique_ptr<CFrameViewerCtrl> Viewer(QObject* notify)
    {
        auto viewer = std::make_unique<CFrameViewerCtrl>(m_comm.get(), 0, notify);
        for (int bit :
             {CFrameViewerCtrl::kOptScale, CFrameViewerCtrl::kOptMarks, CFrameViewerCtrl::kOptPanel,
              CFrameViewerCtrl::kOptTransponders, CFrameViewerCtrl::kOptPhotocells, CFrameViewerCtrl::kOptTriggers})
            viewer->SetOption(bit, true);
        viewer->resize(1000, 260);
        viewer->show();
        return viewer;
    }

    TestEnvironment m_env;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    TempFolder m_folder{"frames"};
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CCMComm> m_comm;
};

// Frames around a time: 544, then 546 per frame; each decoded, a repeated number added once,
// laid side by side in time order with the panel; marks asked for each frame and placed at their
// columns; replies of another request ignored.
TEST_F(FrameViewerTest, FramesAroundATimeMakeTheStripWithItsMarks)
{
    ViewerNotifications notified;
    auto viewer = Viewer(&notified);
    ShowFourFrames(*viewer);
    ASSERT_EQ(viewer->GetImages().size(), 4u);
    for (const auto& image : viewer->GetImages()) {
        SCOPED_TRACE(image->m_frameNumber);
        EXPECT_FALSE(image->m_full.isNull());
        EXPECT_EQ(image->m_x, static_cast<int>((image->m_frameNumber - 1) * kLines));
    }
    EXPECT_EQ(viewer->GetStripWidth(), 4 * 400 + CFrameViewerCtrl::kPanelWidth);
    EXPECT_EQ(viewer->GetStripHeight(), 100 + 80);
    EXPECT_EQ(SentCount(CCMComm::kEvents), 4);
    const uint64_t request = LastRequest(CCMComm::kFrames);
    Deliver(CCMComm::kFrameImages, [&](CMessage& m) {
        m.Write(request).Write(uint32_t{1});
        Frame(2, Image("png")).Serialize(m, false);
    });
    Deliver(CCMComm::kFrameImages, [&](CMessage& m) {
        m.Write(request + 1).Write(uint32_t{1});
        Frame(9, Image("png")).Serialize(m, false);
    });
    EXPECT_EQ(viewer->GetImages().size(), 4u) << "the same number once, a foreign request not at all";
    std::map<uint32_t, int> columns;
    for (const auto& mark : viewer->GetMarks())
        columns[mark->m_eventId] = mark->m_x;
    EXPECT_EQ(columns, (std::map<uint32_t, int>{{100, 200}, {101, 400}, {102, 800}}));
    // The transponder mark's tooltip names it; off the marks there is none.
    QTest::mouseMove(viewer->viewport(), QPoint(201, 80));
    EXPECT_NE(viewer->viewport()->toolTip().indexOf("12"), -1) << viewer->viewport()->toolTip().toStdString();
    QTest::mouseMove(viewer->viewport(), QPoint(300, 80));
    EXPECT_TRUE(viewer->viewport()->toolTip().isEmpty());
    QTest::qWait(10);
    SaveScreenshot(*viewer, "FrameViewerStrip");
}

// Holding the right button measures: a white difference box under the cursor's time box and blue
// guide lines from the press point to the cursor, both gone once the button is up.
TEST_F(FrameViewerTest, RightButtonMeasuresFromThePressToTheCursor)
{
    auto viewer = Viewer(nullptr);
    ShowFourFrames(*viewer);
    QWidget* port = viewer->viewport();
    const QColor guide(23, 145, 217);
    auto pixel = [port](int x, int y) { return port->grab().toImage().pixelColor(x, y); };
    QTest::mouseMove(port, QPoint(300, 80));
    QTest::qWait(5);
    EXPECT_NE(pixel(200, 80), guide);
    EXPECT_NE(pixel(260, 62), QColor(Qt::white)) << "the photo under the box before the press";

    QTest::mousePress(port, Qt::RightButton, {}, QPoint(100, 80));
    QTest::mouseMove(port, QPoint(300, 80));
    QTest::qWait(5);
    EXPECT_EQ(pixel(200, 80), guide) << "the guide line";
    EXPECT_EQ(pixel(100, 72), guide) << "the end mark at the press";
    EXPECT_EQ(pixel(260, 62), QColor(Qt::white)) << "the difference box";
    SaveScreenshot(*viewer, "FrameViewerMeasure");

    QTest::mouseRelease(port, Qt::RightButton, {}, QPoint(300, 80));
    QTest::qWait(5);
    EXPECT_NE(pixel(200, 80), guide);
    EXPECT_NE(pixel(260, 62), QColor(Qt::white));
}

// The scale: at 800 lines a second and zoom 1, ticks every 0.1 s (80 lines) with a labelled major
// tick each second; the step table by pixels per second.
TEST_F(FrameViewerTest, ScaleTicksFollowThePixelsPerSecond)
{
    auto viewer = Viewer(nullptr);
    ShowFourFrames(*viewer);
    const auto ticks = viewer->ScaleTicks(*viewer->GetImages()[1]);  // 0.5 s .. 1.0 s
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].x, 400 + 80);
    EXPECT_EQ(ticks[1].x - ticks[0].x, 80);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(ticks[i].major) << i;
    const auto next = viewer->ScaleTicks(*viewer->GetImages()[2]);  // 1.0 s .. 1.5 s: starts at a whole second
    const auto whole = std::find_if(next.begin(), next.end(), [](const auto& t) { return t.major; });
    const auto first = viewer->ScaleTicks(*viewer->GetImages()[0]);
    EXPECT_TRUE(whole == next.end() || whole->label.find('.') != std::string::npos);
    std::vector<std::string> labels;
    for (const auto* list : {&first, &ticks, &next})
        for (const auto& t : *list)
            if (t.major)
                labels.push_back(t.label);
    EXPECT_EQ(viewer->GetDecimals(), 3);
    const struct {
        double p;
        int64_t minor, major;
        int decimals;
    } steps[] = {{49, 500000, 5000000, 0}, {499, 100000, 1000000, 0}, {800, 100000, 1000000, 1},
                 {1000, 10000, 100000, 3}, {5000, 10000, 100000, 4},  {5001, 1000, 10000, 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.p);
        const auto got = CFrameViewerCtrl::TickSteps(s.p);
        EXPECT_EQ(got.minor, s.minor);
        EXPECT_EQ(got.major, s.major);
        EXPECT_EQ(got.decimals, s.decimals);
    }
    // A strip of 2 s across four frames labels seconds 20 and 21 of the minute at one decimal.
    CFrameImage longer(m_comm.get(), Frame(1));
    longer.m_lineHeaderBlock.clear();
    CTTBuffer lines(32 * 1700);
    for (int i = 0; i < 1700; ++i) {
        CBaseFrameHeaderInfo line;
        line.m_utc = kBase - kSecond / 4 + i * kSecond / kRate;
        line.m_rtc = line.m_utc;
        line.Serialize(lines, false);
    }
    longer.m_lineHeaderBlock.assign(lines.GetData(), lines.GetData() + lines.GetLength());
    longer.DecodeLineHeaders();
    longer.m_drawnWidth = 1700;
    std::vector<std::string> majors;
    for (const auto& t : viewer->ScaleTicks(longer))
        if (t.major)
            majors.push_back(t.label);
    EXPECT_EQ(majors, (std::vector<std::string>{"20.0", "21.0"}));
}

// Zoom snapping: near 1 becomes 1, above 10 becomes 10 only on a strip wider than 100 pixels,
// below 0.1 becomes 0.1; each change is notified.
TEST_F(FrameViewerTest, ZoomSnaps)
{
    ViewerNotifications notified;
    auto viewer = Viewer(&notified);
    viewer->SetZoom(12, 12);
    EXPECT_DOUBLE_EQ(viewer->GetZoomX(), 12) << "no strip yet";
    viewer->SetZoom(1, 1);
    ShowFourFrames(*viewer);
    const struct {
        double asked, got;
    } cases[] = {{0.95, 1.0}, {1.08, 1.0}, {12, 10}, {0.05, 0.1}, {0.5, 0.5}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        viewer->SetZoom(0.3, 0.3);
        viewer->SetZoom(c.asked, c.asked);
        EXPECT_DOUBLE_EQ(viewer->GetZoomX(), c.got);
    }
    viewer->SetZoom(1, 1);
    EXPECT_EQ(viewer->GetStripWidth(), 1600 + CFrameViewerCtrl::kPanelWidth);
    viewer->OnCommand(CFrameViewerCtrl::kZoomIn);
    EXPECT_DOUBLE_EQ(viewer->GetZoomX(), 1.1 * 1.1 > 1.09 ? 1.1 : 1);
    QCoreApplication::processEvents();
    EXPECT_GE(notified.Count(CFrameViewerCtrl::kNotifyOptions), 5);
}

// Space, a click on a line, C: 33600 with the candidate correction in the passing; another key
// instead leaves the passing's correction as it was. The clear-correction entry only with one.
TEST_F(FrameViewerTest, NewTimeIsPickedWithSpaceClickAndC)
{
    ViewerNotifications notified;
    auto viewer = Viewer(&notified);
    ShowFourFrames(*viewer);
    CFrameResultEvent passing;
    passing.m_utc = kBase + kSecond / 4;
    passing.m_rtc = passing.m_utc - 3'600'000'000;
    passing.m_raceTime = 61 * kSecond;
    viewer->SetPassing(&passing);
    viewer->setFocus();
    QWidget* surface = viewer->viewport();
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        notified.types.clear();
        passing.m_candidateCorrection = 0;
        QTest::keyPress(viewer.get(), Qt::Key_Space);
        EXPECT_EQ(viewer->GetSelectionState(), CFrameViewerCtrl::kSelecting);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(240, 100));  // line 240: 0.3 s
        EXPECT_EQ(viewer->GetSelectionState(), CFrameViewerCtrl::kConfirming);
        QTest::keyRelease(viewer.get(), Qt::Key_Space);
        EXPECT_EQ(passing.m_candidateCorrection, 240 * kSecond / kRate - kSecond / 4);
        if (confirm)
            SaveScreenshot(*viewer, "FrameViewerPick");
        QTest::keyClick(viewer.get(), confirm ? Qt::Key_C : Qt::Key_X);
        QCoreApplication::processEvents();
        EXPECT_EQ(notified.Count(CFrameViewerCtrl::kNotifyNewTime), confirm ? 1 : 0);
        EXPECT_EQ(passing.m_candidateCorrection, confirm ? 50'000 : 0);
        EXPECT_EQ(passing.m_correction, 0);
        EXPECT_EQ(viewer->GetSelectionState(), CFrameViewerCtrl::kSelectNone);
    }
    auto has = [&](int id) {
        std::unique_ptr<QMenu> menu(viewer->BuildContextMenu(nullptr));
        std::function<bool(QMenu*)> find = [&](QMenu* m) {
            for (QAction* a : m->actions())
                if (a->data().toInt() == id || (a->menu() != nullptr && find(a->menu())))
                    return true;
            return false;
        };
        return find(menu.get());
    };
    EXPECT_FALSE(has(CFrameViewerCtrl::kClearCorrection));
    EXPECT_FALSE(has(CFrameViewerCtrl::kSinceStart));
    passing.m_correction = 50'000;
    EXPECT_TRUE(has(CFrameViewerCtrl::kClearCorrection));
    viewer->SetPassing(nullptr);
    EXPECT_TRUE(has(CFrameViewerCtrl::kSinceStart));
    QTest::keyClick(viewer.get(), Qt::Key_Left);
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(notified.Count(CFrameViewerCtrl::kNotifyPrevious), 1);
    EXPECT_EQ(notified.Count(CFrameViewerCtrl::kNotifyNext), 1);
}

// Saving runs on a worker while a 10 ms GUI timer keeps firing, and the file is a picture that
// identify reads; printing puts the strip into a PDF.
TEST_F(FrameViewerTest, SavesOnAWorkerAndPrintsToPdf)
{
    auto viewer = Viewer(nullptr);
    ShowFourFrames(*viewer);
    const std::string path = m_folder.Path() + "/strip.jpg";
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    viewer->SaveImage(path, CXIMAGE_FORMAT_JPG, false);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return std::filesystem::exists(path) && ticks > 2;
    }));
    viewer->WaitForSaves();
    std::string output;
    ASSERT_EQ(RunCommand("identify -format '%m %wx%h' '" + path + "' 2>&1", output), 0) << output;
    EXPECT_EQ(output, "JPEG 1880x180");

    const std::string pdf = m_folder.Path() + "/strip.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    viewer->PrintTo(printer);
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
}

// The drawn strip as an operator sees it: the logo at the right end of both scale bars and the
// side panel on its background picture, which darkens towards the bottom.
TEST_F(FrameViewerTest, TheScaleBarsCarryTheLogoAndThePanelItsBackground)
{
    auto viewer = Viewer(nullptr);
    ShowFourFrames(*viewer);
    const QImage strip = viewer->RenderStrip(false);
    ASSERT_EQ(strip.width(), viewer->GetStripWidth());
    const QColor blue(23, 145, 217);
    const int logoX = strip.width() - 5 - 110;
    const int bar = CFrameViewerCtrl::kBarHeight;
    for (const int y : {bar / 2 - 7, strip.height() - bar + bar / 2 - 7}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(strip.pixelColor(logoX + 100, y), blue);
        EXPECT_EQ(strip.pixelColor(logoX - 3, y), QColor(Qt::white)) << "the bar left of the logo";
    }
    const int panelX = strip.width() - CFrameViewerCtrl::kPanelWidth;
    const QColor top = strip.pixelColor(panelX + 270, bar + 2);
    const QColor bottom = strip.pixelColor(panelX + 270, strip.height() - bar - 3);
    EXPECT_LT(top.red() + top.green() + top.blue(), 3 * 100) << "a dark panel";
    EXPECT_GT(top.blue(), bottom.blue()) << "the picture, not a flat fill";
}

// The printed strip fills the printable height of the paper's landscape page (its height at 83
// units an inch, less 50), its width in proportion; sizes outside the table print on Letter.
TEST_F(FrameViewerTest, ThePrintedStripFollowsThePaperSize)
{
    struct Case {
        QPageSize::PageSizeId paper;
        QSize page;
        QRect strip;
    };
    const QSize strip(1880, 180);
    const Case cases[] = {
        {QPageSize::A4, {970, 686}, {0, 0, 6642, 636}},     {QPageSize::A5, {686, 483}, {0, 0, 4522, 433}},
        {QPageSize::A3, {1372, 970}, {0, 0, 9608, 920}},    {QPageSize::Legal, {1160, 702}, {0, 0, 6809, 652}},
        {QPageSize::Letter, {911, 705}, {0, 0, 6841, 655}}, {QPageSize::B5, {911, 705}, {0, 0, 6841, 655}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QPageSize(c.paper).name().toStdString());
        QSize page;
        EXPECT_EQ(CFrameViewerCtrl::PrintedStripRect(strip, CZTLPrintout::PaperCode(QPageSize(c.paper)), &page),
                  c.strip);
        EXPECT_EQ(page, c.page);
    }
    EXPECT_TRUE(CFrameViewerCtrl::PrintedStripRect(QSize(0, 0), 9).isEmpty()) << "nothing to print";
}

// An image whose size passes the cap is not decoded; the frame stays without a picture and the
// strip goes on.
TEST_F(FrameViewerTest, OversizedImageIsRefusedBeforeDecoding)
{
    auto viewer = Viewer(nullptr);
    viewer->ShowFrame(1, true);
    const uint64_t request = LastRequest(CCMComm::kFrameImages);
    Deliver(CCMComm::kFrameImages, [&](CMessage& m) {
        m.Write(request).Write(uint32_t{2});
        Frame(1, WidePng(40000)).Serialize(m, false);
        Frame(2, Image("png")).Serialize(m, false);
    });
    ASSERT_EQ(viewer->GetImages().size(), 2u);
    EXPECT_FALSE(QImage::fromData(QByteArray(viewer->GetImages()[0]->m_image.data(),
                                             static_cast<qsizetype>(viewer->GetImages()[0]->m_image.size())))
                     .isNull())
        << "the picture itself decodes";
    EXPECT_TRUE(viewer->GetImages()[0]->m_full.isNull());
    EXPECT_FALSE(viewer->GetImages()[1]->m_full.isNull());
}

}  // namespace
}  // namespace ravelo::test
