// The championship page's refresh of the standings of a 10 rounds x 200 competitors x 2 results
// season: the calculation, the page text, the page file and the browser's load of it until the
// page is complete - beside the calculation alone, in the same round.
//
//   ChampionshipPageBench [--rounds N]

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>

#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "bench/ChampionshipSeason.h"
#include "bench/QtBench.h"

namespace ravelo {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// The page shows the season, ties marked as the operator's page shows them.
void Round(CReport& report, CChampionshipPage& page, Championship::CChampionship& season)
{
    const int loads = page.GetBrowser()->GetLoadCount();
    const int64_t start = NowNs();
    page.RefreshStandings();
    while (page.GetBrowser()->GetLoadCount() == loads)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double refresh = (NowNs() - start) / 1e6;
    const int64_t alone = NowNs();
    season.Calculate();
    report.Add("page refresh 10 x 200 x 2", "ms", EBetter::kLower, "Calculate alone", refresh, (NowNs() - alone) / 1e6);
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    ravelo::bench::SQtBench<> bench(argc, argv);
    ravelo::RegisterChampionshipPage();
    ravelo::Championship::CChampionship season = ravelo::Championship::Season(10, 200, 2);
    season.name = "Season";
    QWidget frame;
    frame.resize(1400, 800);
    ravelo::CChampionshipPage page{ravelo::SPageServices{}};
    page.CreatePage(&frame);
    page.setGeometry(frame.rect());
    frame.show();
    page.ShowChampionship(&season);
    page.GetDisplayTies()->setChecked(true);
    ravelo::bench::CReport report("The championship page");
    // The first load starts the browser's processes; it is not a figure.
    ravelo::Round(report, page, season);
    ravelo::bench::CReport figures("The championship page");
    for (int r = 0; r < bench.arguments.rounds; ++r)
        ravelo::Round(figures, page, season);
    figures.Print();
    page.ShowChampionship(nullptr);
    return 0;
}
