// The finish camera: decoding and scaling a 4000 x 1000 JPEG frame beside QImage's decode alone,
// and a frames request answered until the strip is painted beside the same reply reaching a bare
// Qt slot. A plain program; prints p50 and p99 of each beside its baseline.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <vector>

#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::bench {
namespace {

// The module is announced under this pair and the replies carry it as their source, so both places
// must use the same values.
constexpr int64_t kRemote = 0x0000AA0000000001;
constexpr uint32_t kKernel = 111;

// Encodes the test picture in memory at quality 90. White bars over the gradient give the decoder
// sharp edges as well as smooth areas; a width of 800 gets 22 bars, at x = 0, 37, ... 777.
std::vector<char> Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    for (int x = 0; x < width; x += 37)
        painter.fillRect(x, height / 3, 5, height / 3, Qt::white);
    // Painting ends before the save, so no painter is still active on the image when it is read.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return {bytes.begin(), bytes.end()};
}

// Builds a frame whose times follow from its number: frames begin 10 s apart and lines lie 1250 us
// apart, which matches the rate of 800 per second. With 600 lines the end is 599 * 1250 = 748750
// us after the beginning. At least one line is required, because lines - 1 is unsigned.
CBaseFrameData Frame(uint32_t number, std::vector<char> image, uint32_t lines)
{
    CBaseFrameData frame(number);
    frame.m_lineRate = 800;
    frame.m_frameFlags = 1;
    frame.m_utcBegin = 1'700'000'000'000'000 + number * 10'000'000LL;
    frame.m_utcEnd = frame.m_utcBegin + (lines - 1) * 1250;
    frame.m_rtcBegin = frame.m_utcBegin;
    frame.m_rtcEnd = frame.m_utcEnd;
    frame.m_image = std::move(image);
    CTTBuffer block(lines * 32);
    for (uint32_t i = 0; i < lines; ++i) {
        CBaseFrameHeaderInfo line;
        line.m_utc = frame.m_utcBegin + i * 1250;
        line.m_rtc = line.m_utc;
        line.Serialize(block, false);
    }
    frame.m_lineHeaderBlock.assign(block.GetData(), block.GetData() + block.GetLength());
    return frame;
}

void Print(const char* what, const std::vector<int64_t>& ns, const char* baseline, const std::vector<int64_t>& base)
{
    // The ratio compares the medians; the floor of 0.001 us keeps a zero baseline from dividing.
    std::printf("%-44s p50 %9.1f us  p99 %9.1f us | %-30s p50 %9.1f us  p99 %9.1f us | ratio %.1f\n", what,
                PercentileMicros(ns, 0.5), PercentileMicros(ns, 0.99), baseline, PercentileMicros(base, 0.5),
                PercentileMicros(base, 0.99), PercentileMicros(ns, 0.5) / std::max(PercentileMicros(base, 0.5), 0.001));
}

void DecodeAndScale(int rounds)
{
    const std::vector<char> jpeg = Jpeg(4000, 1000);
    std::vector<int64_t> ours, base;
    for (int i = 0; i < rounds * 10; ++i) {
        int64_t start = NowNs();
        const QImage plain =
            QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
        base.push_back(NowNs() - start);
        // Copying the JPEG into the frame stays outside both timings; the clock restarts once the
        // image object exists.
        CBaseFrameData frame(1);
        frame.m_image = jpeg;
        CFrameImage image(nullptr, frame);
        start = NowNs();
        image.Decode();
        image.Scale(0.5, 0.5);
        ours.push_back(NowNs() - start);
        if (plain.isNull() || image.m_scaled.isNull())
            std::printf("decode failed\n");
    }
    Print("decode + scale 4000x1000 JPEG to 50%", ours, "QImage decode alone", base);
}

// A bare observer: the reply parsed by the proxy reaches a Qt slot.
class SlotObserver : public QObject, public CCMCommObserver {
public:
    int64_t reached = 0;
    void OnFrameImages(uint64_t, const CameraFrames&) override
    {
        // A direct connection runs the lambda before invokeMethod returns, so the time is set by
        // the time the reply call comes back.
        QMetaObject::invokeMethod(
            this, [this] { reached = NowNs(); }, Qt::DirectConnection);
    }
};

void RequestToPaint(int rounds)
{
    test::TestEnvironment environment;
    test::OwnerModule module;
    test::SentMessages sent;
    sent.Bind(module, 0x38, environment.Pid(), test::kTestComputer);
    CCMComm comm(&module);
    comm.OnModuleState(CCMComm::kModuleId, kKernel, kRemote, true);
    const std::vector<char> jpeg = Jpeg(800, 600);
    // Writes the request id, the frame count and the frames, then rewinds so that the handler
    // reads from the start. The handler is called directly, without a queue.
    auto reply = [&](uint16_t type, uint64_t request, const std::vector<CBaseFrameData>& frames) {
        CMessage m(type, 0x38, 0, 0);
        m.SetSource(CCMComm::kModuleId, kKernel, kRemote);
        m.Write(request).Write(static_cast<uint32_t>(frames.size()));
        for (CBaseFrameData f : frames)
            f.Serialize(m, false);
        m.Rewind();
        comm.HandleMessage(m);
    };
    // The last message of the type wins; 0 means none was sent.
    auto lastRequest = [&](uint16_t type) {
        uint64_t id = 0;
        for (CMessage* m : sent.Messages())
            if (m->GetType() == type) {
                m->Rewind();
                m->Read(id);
            }
        return id;
    };
    CFrameViewerCtrl viewer(&comm, 0, nullptr);
    for (int bit : {CFrameViewerCtrl::kOptScale, CFrameViewerCtrl::kOptPanel, CFrameViewerCtrl::kOptTriggers})
        viewer.SetOption(bit, true);
    viewer.resize(1200, 700);
    // Shown before the loop, since repaint does nothing on a hidden widget.
    viewer.show();
    std::vector<int64_t> ours, base;
    for (int i = 0; i < rounds * 10; ++i) {
        // Leaves only this pass's messages for lastRequest to search.
        sent.Clear();
        const int64_t start = NowNs();
        // Asks for a time 100 us into one of five frames: pass 7 gives frame 2, 20 s after the
        // first.
        viewer.ShowTime(0x101, 1, 1'700'000'000'000'000 + (i % 5) * 10'000'000LL + 100);
        const uint64_t request = lastRequest(CCMComm::kFrames);
        CBaseFrameData announced = Frame(static_cast<uint32_t>(i % 5), {}, 600);
        // The first reply carries neither picture nor line headers; the second brings both.
        announced.m_lineHeaderBlock.clear();
        reply(CCMComm::kFrames, request, {announced});
        reply(CCMComm::kFrameImages, request, {Frame(static_cast<uint32_t>(i % 5), jpeg, 600)});
        // repaint draws before it returns, where update would only queue the painting past the end
        // of the timing.
        viewer.viewport()->repaint();
        ours.push_back(NowNs() - start);

        SlotObserver bare;
        bare.Attach(&comm);
        // The viewer is detached so that its work stays out of the baseline, and attached again
        // for the next pass.
        viewer.Detach(&comm);
        const int64_t from = NowNs();
        // Building and serializing the frame falls inside this timing, as it does in the one
        // above.
        reply(CCMComm::kFrameImages, 1, {Frame(1, jpeg, 600)});
        base.push_back(bare.reached - from);
        bare.Detach(&comm);
        viewer.Attach(&comm);
    }
    Print("request 544 -> 800x600 frame strip painted", ours, "reply 546 -> bare Qt slot", base);
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench<> bench(argc, argv);
    if (bench.arguments.Runs("decode"))
        ravelo::bench::DecodeAndScale(bench.arguments.rounds);
    if (bench.arguments.Runs("paint"))
        ravelo::bench::RequestToPaint(bench.arguments.rounds);
    return 0;
}
