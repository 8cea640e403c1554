// A layout of 250 timelines and 250 sections in the real RaveloServer's "Tracks/" folder, put on a
// new track through the track configuration item: from the commit until the timelines pane and
// the section list of a console show all of it. Baseline in the same run: the same layout read
// by the layout code and applied with ApplyToTrack from a plain client onto a new track, until
// its store holds the same. A plain program: medians of each, and the ratio.

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TrackConfigurationItem.h"
#include "bench/BenchSupport.h"
#include "framework/data/TrackDefinition.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "tests/setuppage/TrackListHosts.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::bench {
namespace {

using namespace ravelo::test;

constexpr int kCount = 250;
constexpr int kRounds = 15;

// 0x101 and 249 intermediates of kind 10; a section between each pair and one back over the line.
std::string BigLayout()
{
    const auto kind = [](int i) { return i == 0 ? std::pair<int, int>{1, 1} : std::pair<int, int>{10, i}; };
    std::string xml = "<tracklayout name=\"Big\">\n  <timelines>\n";
    for (int i = 0; i < kCount; ++i)
        xml += "    <timeline type=\"" + std::to_string(kind(i).first) + "\" index=\"" +
               std::to_string(kind(i).second) + "\" name=\"T" + std::to_string(i) + "\" shortname=\"T" +
               std::to_string(i) + "\"/>\n";
    xml += "  </timelines>\n  <sections>\n";
    for (int i = 0; i < kCount; ++i) {
        const auto entry = kind(i);
        const auto exit = kind((i + 1) % kCount);
        xml += "    <section entrytype=\"" + std::to_string(entry.first) + "\" entryindex=\"" +
               std::to_string(entry.second) + "\" exittype=\"" + std::to_string(exit.first) + "\" exitindex=\"" +
               std::to_string(exit.second) + "\" name=\"S" + std::to_string(i) + "\" shortname=\"S" +
               std::to_string(i) + "\"/>\n";
    }
    return xml + "  </sections>\n</tracklayout>\n";
}

// Commands: "item <name>" (the item reads "Tracks\\big.xml" and commits it onto a new track of
// the name; the pane and the section list follow that track once it arrives), "plain <name>" (a
// new track of the name gets the layout through ApplyToTrack once it arrives).
class BenchModule : public FileRaceModule, public CTrackConfigurationCallback, public CTracksObserver {
public:
    void OnInitialize() override
    {
        FileRaceModule::OnInitialize();
        Data().CTracksSubject::AddObserver(this);
    }
    void OnConfigurationChanged() override
    {
        if (m_item->GetLayouts().empty())
            return;
        m_item->SelectLayout(m_item->GetLayouts().front().get());
        m_started = NowNs();
        m_item->Commit();
    }
    void Update(int action, CBaseTrack* track, int, int) override
    {
        if (action != 1 || track == nullptr || track->m_name != m_name)
            return;
        auto* added = dynamic_cast<CTrack*>(Data().GetTrack(track->m_id));
        if (m_plain)
            m_layout.ApplyToTrack(&Data(), added, false);
        else
            m_hosts = std::make_unique<Hosts>(Data(), *added);
        m_track = added;
    }

    // Forgets the last round's track before the next command is sent (the module runs on this
    // thread, between the kernel's events).
    void Reset()
    {
        m_track = nullptr;
        m_hosts.reset();
    }
    // Once everything shows: the nanoseconds since the start.
    int64_t Done() const
    {
        if (m_track == nullptr)
            return 0;
        const bool shown = m_plain ? m_track->GetTimelineCount() == kCount && m_track->GetSectionCount() == kCount
                                   : m_hosts != nullptr &&
                                         m_hosts->pane.pane.GetTrackList()->GetTimelines().size() == kCount &&
                                         m_hosts->sections.list.GetSectionCount() == kCount;
        return shown ? NowNs() - m_started : 0;
    }

private:
    struct Hosts {
        Hosts(CData& data, CTrack& track) : pane(data, track), sections(data, track) {}
        TimelinesPaneHost pane;
        SectionListHost sections;
    };
    void Run(const std::string& line) override
    {
        m_plain = line.starts_with("plain ");
        m_name = line.substr(line.find(' ') + 1);
        if (m_plain) {
            m_layout.Parse(m_xml);
            m_started = NowNs();
            Data().NewTrack(nullptr)->m_name = m_name;
            Data().Commit(0, 0);
        } else {
            m_item = std::make_unique<CTrackConfigurationItem>();
            m_item->m_name = m_name;
            m_item->AddCallback(this);
            m_item->Initialize(&m_files, &Data(), "Tracks\\big.xml");
        }
    }

    std::unique_ptr<CTrackConfigurationItem> m_item;
    std::unique_ptr<Hosts> m_hosts;
    CTrackDefinition m_layout{"Tracks\\big.xml"};
    std::string m_name;
    bool m_plain = false;
    int64_t m_started = 0;
    CTrack* m_track = nullptr;

public:
    static inline std::string m_xml;
};

BenchModule* g_module = nullptr;
CBaseModule* MakeModule() { return g_module = new BenchModule(); }

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterLanguageTable(SetupPageLanguageTable());
    RegisterFrameworkLanguageTables();
    ServerEnvironment environment;
    std::filesystem::create_directories(environment.DataFolder() + "Tracks");
    BenchModule::m_xml = BigLayout();
    WriteWholeFile(environment.DataFolder() + "Tracks/big.xml", BenchModule::m_xml);
    std::unique_ptr<ChildProgram> server;
    if (StartServerListening(environment, server, "server") != ServerStart::kListening ||
        !WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) {
        std::fprintf(stderr, "the server did not start: %s\n", server->Err().c_str());
        return 1;
    }
    SClientConsole console(0x38, &MakeModule, 1);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    if (!console.kernel.WaitFor("track 0 - ctx 0 0")) {
        std::fprintf(stderr, "no link\n");
        return 1;
    }
    std::vector<double> item;
    std::vector<double> plain;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* how : {"item", "plain"}) {
            g_module->Reset();
            console.Command(std::string(how) + " " + how + std::to_string(round));
            int64_t ns = 0;
            if (!console.kernel.Host().RunUntil([&] { return (ns = g_module->Done()) > 0; }, 60s)) {
                std::fprintf(stderr, "%s round %d did not finish\n", how, round);
                return 1;
            }
            (std::string(how) == "item" ? item : plain).push_back(static_cast<double>(ns) / 1e6);
        }
    }
    for (size_t i = 0; i < item.size(); ++i)
        std::printf("  round %zu: item %.1f ms, plain %.1f ms\n", i, item[i], plain[i]);
    const double itemMs = Median(item);
    const double plainMs = Median(plain);
    std::printf("layout of %d timelines and %d sections onto a new track, %d rounds (median ms)\n", kCount, kCount,
                kRounds);
    std::printf("  through the configuration item until the pane and section list show it: %.1f\n", itemMs);
    std::printf("  baseline: ApplyToTrack from a plain client until its store holds it:     %.1f\n", plainMs);
    std::printf("  ratio: %.2f\n", plainMs > 0 ? itemMs / plainMs : 0.0);
    server->Signal(SIGTERM);
    server->WaitExit(kProgramWait);
    return 0;
}
