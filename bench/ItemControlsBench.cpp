// The console's item controls, each figure beside its baseline from the same round:
//   one paint of the seven-segment counter showing "12:34" (unlit segments, off-screen surface)
//   -  beside QPainter::drawText of "12:34" in a font of the same height;
//   a full paint of a 200-item owner-drawn list box  -  beside a QListWidget of the same texts;
//   the longest gap of a 10 ms timer while the connection list looks up a name no resolver knows
//   -  beside the longest gap of the same timer on an idle loop for as long.
//
//   ItemControlsBench [--rounds N]

#include <algorithm>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/DC.h"
#include "console/controls/EventWait.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLConnectionListBox.h"
#include "console/controls/ZTLCounter.h"
#include "console/controls/ZTLListBox.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr int kPaints = 200;
constexpr int kItems = 200;

class CTextItem : public CZTLListBoxItem {
public:
    explicit CTextItem(int id) : m_id(id), m_text("Competitor " + std::to_string(id)) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool) override
    {
        dc->FillSolidRect(QRect(left, top, right - left, bottom - top),
                          GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(left + 4, top + 2, QString::fromStdString(m_text));
    }
    int GetId() override { return m_id; }
    int64_t GetSortKey() override { return m_id; }
    int GetHeight() override { return 20; }
    const std::string& Text() const { return m_text; }

private:
    int m_id;
    std::string m_text;
};

void CounterRound(CReport& report)
{
    CZTLCounter counter;
    counter.resize(300, 100);
    counter.SetText("12:34");
    QImage target(counter.size(), QImage::Format_RGB32);
    int64_t start = NowNs();
    for (int i = 0; i < kPaints; ++i)
        counter.render(&target);
    const double ours = (NowNs() - start) / 1e3 / kPaints;
    QFont font;
    font.setPixelSize(100);
    start = NowNs();
    for (int i = 0; i < kPaints; ++i) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::black);
        painter.setFont(font);
        painter.setPen(QColor(200, 0, 0));
        painter.drawText(target.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("12:34"));
    }
    const double bare = (NowNs() - start) / 1e3 / kPaints;
    report.Add("counter paint of 12:34", "us", EBetter::kLower, "drawText of 12:34", ours, bare);
}

void ListBoxRound(CReport& report)
{
    CZTLListBox box;
    QListWidget plain;
    for (int i = 0; i < kItems; ++i) {
        auto* item = new CTextItem(i);
        plain.addItem(QString::fromStdString(item->Text()));
        box.AddItem(item);
    }
    // Tall enough to show every entry at once.
    box.resize(300, kItems * 20 + 4);
    plain.resize(box.size());
    box.show();
    plain.show();
    QImage target(box.size(), QImage::Format_RGB32);
    constexpr int paints = 20;
    int64_t start = NowNs();
    for (int i = 0; i < paints; ++i)
        box.render(&target);
    const double ours = (NowNs() - start) / 1e6 / paints;
    start = NowNs();
    for (int i = 0; i < paints; ++i)
        plain.render(&target);
    const double bare = (NowNs() - start) / 1e6 / paints;
    report.Add("full paint, 200-item list box", "ms", EBetter::kLower, "QListWidget of the texts", ours, bare);
}

// The longest gap between ticks of a 10 ms timer while work runs on the loop.
qint64 LongestGap(const std::function<void()>& work)
{
    qint64 longest = 0;
    QElapsedTimer gap;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    timer.start(10);
    work();
    return std::max(longest, gap.elapsed());
}

void StallRound(CReport& report)
{
    CZTLConnectionListBox list;
    list.AddManualEntry(231, "Other server", "Type its name", 5100);
    list.GetEdit()->setText(QStringLiteral("no-such-timing-host.invalid"));
    QElapsedTimer clock;
    clock.start();
    const qint64 ours = LongestGap([&] {
        uint32_t address = 0;
        uint16_t port = 0;
        (void)list.GetSelectedAddress(address, port);
    });
    const int took = static_cast<int>(std::max<qint64>(clock.elapsed(), 50));
    const qint64 bare = LongestGap([&] { WaitProcessingEvents(took, [] { return false; }); });
    report.Add("loop stall, unresolvable name", "ms", EBetter::kLower, "idle loop as long", static_cast<double>(ours),
               static_cast<double>(bare));
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::CUITheme theme;
    theme.Build();
    ravelo::g_pUITheme = &theme;
    ravelo::bench::CReport report("The console's item controls");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::CounterRound(report);
        ravelo::test::ListBoxRound(report);
        ravelo::test::StallRound(report);
    }
    report.Print();
    ravelo::g_pUITheme = nullptr;
    return 0;
}
