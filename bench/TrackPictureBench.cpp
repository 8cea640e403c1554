// The track setup dialog's picture path for a 4000 x 3000 JPEG: decode, resample to 400 pixels
// high and encode as BMP in memory. Baseline in the same run: QImage::scaled of the same decoded
// image alone. A plain program: medians in milliseconds, and the ratio.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

#include "Libraries/SetupPage/TrackSetupDialog.h"
#include "bench/BenchSupport.h"

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A photo-like picture: gradients and shapes, so that the JPEG is not trivially small.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 0xFF);
    }
    {
        QPainter painter(&photo);
        painter.setPen(QPen(QColor(90, 90, 100), 120));
        painter.drawEllipse(400, 400, 3200, 2200);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    const QImage decoded = QImage::fromData(jpeg, "JPG");

    constexpr int kRounds = 9;
    std::vector<double> path;
    std::vector<double> scaled;
    size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        path.push_back(Millis([&] { bytes = static_cast<size_t>(TrackPictureBmp(jpeg).size()); }));
        scaled.push_back(Millis([&] {
            const QImage small =
                decoded.scaled(4000 * 400 / 3000, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            bytes += static_cast<size_t>(small.width()) == 0 ? 1 : 0;
        }));
    }
    const double pathMs = Median(path);
    const double scaledMs = Median(scaled);
    std::printf("track picture: 4000 x 3000 JPEG of %lld bytes, %d rounds (median ms)\n",
                static_cast<long long>(jpeg.size()), kRounds);
    std::printf("  decode, resample to 533 x 400, BMP in memory (%zu bytes): %.1f\n", bytes, pathMs);
    std::printf("  baseline: QImage::scaled of the decoded image alone:         %.1f\n", scaledMs);
    std::printf("  ratio: %.2f\n", scaledMs > 0 ? pathMs / scaledMs : 0.0);
    return 0;
}
