// The decoder display and the timeline check offscreen on a client fed module 3's messages: the
// display polls at 20 a second, shows the picture of its own decoder at four times its size after
// the trip through hundredths of a millimetre, keeps the last picture against bad data, and its
// keys press the decoder's; the check shows one timeline's decoders and passings.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "Libraries/DecoderPage/widgets/DMDecoderDisplayCtrl.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderDisplayDialog.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

// A w x h PNG: black text-like bars on a pale green display.
std::vector<char> DisplayPng(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 230, 160));
    QPainter painter(&image);
    for (int x = 2; x + 3 < w; x += 5)
        painter.fillRect(x, 3, 3, h - 6, Qt::black);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<char>(bytes.begin(), bytes.end());
}

class DecoderDisplayDialogTest : public DialogFixture {
protected:
    void Decoder(bool connected = true)
    {
        SendDecoders({MakeDecoder({.id = 1, .connected = connected, .type = 4, .name = "AMB"}),
                      MakeDecoder({.id = 2, .name = "Other"})});
        Clear();
    }
    void Picture(uint32_t decoder, const std::vector<char>& bytes)
    {
        CTTBuffer b(64 + bytes.size());
        b.Write(decoder).WriteBlock(bytes);
        Send(DM_DECODER_DISPLAY_DATA, std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()));
    }
    std::string Keys(uint32_t id, uint32_t select, uint32_t enter) const
    {
        return "112 " + U32(id) + U32(select) + U32(enter);
    }
    int Count(const std::string& request) const
    {
        const std::vector<std::string> sent = Requests();
        return static_cast<int>(std::count(sent.begin(), sent.end(), request));
    }
};

TEST_F(DecoderDisplayDialogTest, TheDisplayPollsTwentyTimesASecondAndShowsItsDecodersPictureFourTimesEnlarged)
{
    Decoder();
    CDecoderDisplayDialog dialog(&m_comm, *m_comm.GetDecoder(1), nullptr, nullptr);
    dialog.Create();
    dialog.show();
    CDMDecoderDisplayCtrl* display = dialog.GetPage()->GetDisplay();
    ASSERT_TRUE(display->IsPolling());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Display of AMB");
    Clear();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(2000);
    const int expected = static_cast<int>(clock.elapsed() / CDMDecoderDisplayCtrl::kPollMs);
    EXPECT_NEAR(Count(Keys(1, 0, 0)), expected, 2);
    EXPECT_EQ(Count(Keys(1, 0, 0)), static_cast<int>(Requests().size()));

    // 64 x 16 pixels are 1693 x 423 hundredths of a millimetre, 63 x 15 pixels again.
    Picture(2, DisplayPng(64, 16));
    EXPECT_TRUE(display->GetPicture().isNull());  // another decoder's
    Picture(1, DisplayPng(64, 16));
    EXPECT_EQ(display->GetPicture().size(), QSize(252, 60));
    SaveScreenshot(dialog, "decoder_display");
    // Data that is no picture, or a picture too large to read, keeps the last one.
    for (const std::vector<char>& bad : {std::vector<char>{'x', 'y'}, DisplayPng(2048, 1024)}) {
        Picture(1, bad);
        EXPECT_EQ(display->GetPicture().size(), QSize(252, 60));
    }

    Clear();
    QTest::mouseClick(dialog.GetPage()->GetDlgItem<QPushButton>(16596), Qt::LeftButton);
    QTest::mouseClick(dialog.GetPage()->GetDlgItem<QPushButton>(16601), Qt::LeftButton);
    EXPECT_EQ(Count(Keys(1, 1, 0)), 1);
    EXPECT_EQ(Count(Keys(1, 0, 1)), 1);
    dialog.done(IDOK);
}

TEST_F(DecoderDisplayDialogTest, TheKeysOfADecoderNotConnectedSendNothingWhileThePollingGoesOn)
{
    Decoder(false);
    CDecoderDisplayDialog dialog(&m_comm, *m_comm.GetDecoder(1), nullptr, nullptr);
    dialog.Create();
    dialog.show();
    dialog.GetPage()->PressKeys(1, 0);
    dialog.GetPage()->PressKeys(0, 1);
    EXPECT_EQ(Count(Keys(1, 1, 0)) + Count(Keys(1, 0, 1)), 0);
    QTest::qWait(200);
    EXPECT_GT(Count(Keys(1, 0, 0)), 0);
    EXPECT_EQ(CDecoderDisplayDialog::HeaderPicture(4), 16511u);
    EXPECT_EQ(CDecoderDisplayDialog::HeaderPicture(9), 16509u);
    EXPECT_EQ(CDecoderDisplayDialog::HeaderPicture(7), 16513u);
    dialog.done(IDOK);
}

TEST_F(DecoderDisplayDialogTest, TheTimelineCheckShowsTheTimelinesPassingsAndNamesIt)
{
    Decoder();
    std::unique_ptr<CBaseTrack> track = MakeTrack({1, 2});
    {
        CDecoderPassingDialog without(&m_comm, nullptr, kDMNone, nullptr);
        without.Create();
        without.show();
        EXPECT_EQ(without.GetPage()->GetSubtitle(), "The decoders of ?? and the passings they report.");
        without.done(IDOK);
    }
    CDecoderPassingDialog dialog(&m_comm, track.get(), 1, nullptr);
    dialog.Create();
    dialog.show();
    EXPECT_EQ(dialog.GetPage()->GetSubtitle(), "The decoders of Timeline 1 and the passings they report.");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Check timeline");
    std::vector<CBasePassing> batch;
    for (uint32_t timeline : {1u, 2u}) {
        CBasePassing& p = batch.emplace_back(timeline);
        p.m_transponder = 4000 + timeline;
        p.m_timelineId = timeline;
        p.SetTime(int64_t{36000} * 1000000);
    }
    SendPassings(batch);
    CDMPassingListCtrl* passings = dialog.GetPage()->GetPassings();
    ASSERT_EQ(passings->GetItemCount(), 1);
    EXPECT_EQ(passings->GetCellText(0, 2), "4001");
    SaveScreenshot(dialog, "decoder_passing_check");
    dialog.done(IDOK);
}

// The track goes with the data under the open timeline check: the page names no timeline and its
// lists let go of the track, and passings that come afterwards are shown without it.
TEST_F(DecoderDisplayDialogTest, TheTimelineCheckOutlivesItsTrack)
{
    Decoder();
    std::unique_ptr<CBaseTrack> track = MakeTrack({1, 2});
    CDecoderPassingDialog dialog(&m_comm, track.get(), 1, nullptr);
    dialog.Create();
    dialog.show();
    track.reset();
    EXPECT_EQ(dialog.GetPage()->GetSubtitle(), "The decoders of ?? and the passings they report.");
    CBasePassing passing(1);
    passing.m_transponder = 4001;
    passing.m_timelineId = 1;
    passing.SetTime(int64_t{36000} * 1000000);
    SendPassings({passing});
    dialog.GetPage()->GetTimelines()->Refill();
    dialog.done(IDOK);
}

}  // namespace
}  // namespace ravelo::test
