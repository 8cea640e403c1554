// One frame of the simulation console with 200 competitors on the multiloop track, painted into an
// 800 x 600 image, beside filling the same image with the background colour. A plain program.

#include <cstdio>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Libraries/DecoderPage/simulator/TrackDrawing.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/TrackSimRace.h"
#include "console/controls/DC.h"
#include "tests/support/TrackSimSupport.h"

int main(int argc, char** argv)
{
    using namespace ravelo;
    bench::SQtBench<> qt(argc, argv);
    test::FakePassingSink sink;
    bench::STrackSimRace race(sink, false);
    race.core.SetViewSize(800, 600);
    race.core.FitTrack(800, 600);
    race.core.m_scale = 0.5;  // arrows and loop labels drawn too
    race.core.LayoutTrack();
    race.Start();
    race.sim.RunOnFakeClock(race.clock, 60'000'000);
    QImage image(800, 600, QImage::Format_RGB32);
    bench::CReport report("The simulation console's frame, 200 competitors");
    for (int r = 0; r < qt.arguments.rounds; ++r) {
        const double fill = bench::Millis([&] { image.fill(QColor(29, 79, 116)); });
        const double frame = bench::Millis([&] {
            QPainter painter(&image);
            CDC dc(&painter);
            CTrackDrawing(race.core).Paint(dc, image.rect());
        });
        report.Add("frame of 200 competitors into an 800 x 600 image", "ms", bench::EBetter::kLower,
                   "filling the same image", frame, fill);
    }
    report.Print();
    if (race.core.m_competitors.size() != bench::kSimCompetitors) {
        std::fprintf(stderr, "%zu competitors\n", race.core.m_competitors.size());
        return 1;
    }
    return 0;
}
