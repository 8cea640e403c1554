// The competitor import's creation through the real RaveloServer on the loopback (a fresh data
// folder, private ports): CreateCompetitors of 2,000 rows read from a CP1252 file into a new
// group, timed from the call until a second console holds all of them. Baseline in the same run:
// a bare client of the same console committing the same 2,000 competitors with the same fields
// straight from the rows, awaited the same way. The second console is this program run again
// with --reader (its own process and link): it holds every group as it arrives, prints "held
// <group>" once the group's list is in and "full <group> <ns>" with the monotonic clock's time at
// which it holds all of them, then "fields <group> <digest>" of their fields, the same for both
// ways or the run fails. A plain program: the rounds alternate; it prints each round, the
// medians and the ratio.
//
//   ImportServerBench [--rounds N]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Wizards/ImportCompetitor.h"
#include "bench/BenchSupport.h"
#include "bench/CompetitorFileText.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::bench {
namespace {

using namespace ravelo::test;

constexpr int kRows = 2000;

// Commands besides the race set-up: "group <name>" (a group of that name under the event, context
// 9); "hold <name>" (an import targeting the group, so the client holds its competitors; notes
// "held <name> 0|1"); "import" (CreateCompetitors of the file's rows into the held group); "bare"
// (the same competitors committed by the client itself). Each notes "done <command>".
class BenchModule : public RaceSetupModule {
public:
    // The competitors of the held group in this console's client; -1 when none is held.
    int HeldCount() { return m_import ? m_comm->GetCompetitorCount(m_import->m_targetOwner) : -1; }

    // The reader's part, between the kernel's messages: every new group under the event held,
    // its list's arrival and its last competitor printed. True once a group "end" has come.
    bool Watch()
    {
        const CBaseEvent* parent = Event();
        if (parent == nullptr)
            return false;
        const uint32_t parentId = parent->m_id;
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent()) {
            if (e->m_parentId != parentId)
                continue;
            if (e->m_name == "end")
                return true;
            SWatched& watched = m_watched[e->m_name];
            if (!watched.import) {
                watched.import = std::make_unique<CImportCompetitor>();
                watched.import->m_targetOwner = e->m_id;
                watched.import->SetContext(m_comm.get(), nullptr);
            }
        }
        for (auto& [name, watched] : m_watched) {
            if (!watched.held && watched.import->IsTargetHeld()) {
                watched.held = true;
                std::printf("held %s\n", name.c_str());
                std::fflush(stdout);
            }
            if (watched.held && !watched.full && m_comm->GetCompetitorCount(watched.import->m_targetOwner) == kRows) {
                watched.full = true;
                const long long at = NowNs();
                std::printf("full %s %lld\nfields %s %zx\n", name.c_str(), at, name.c_str(),
                            FieldsDigest(watched.import->m_targetOwner));
                std::fflush(stdout);
            }
        }
        return false;
    }

private:
    // A hash of the owner's competitors' fields, in number order: the same for a group the import
    // made and one the bare client made when both carry the same competitors.
    size_t FieldsDigest(uint32_t owner)
    {
        std::map<int, std::string> lines;
        for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr;
             c = m_comm->GetNextCompetitor(owner)) {
            std::string line = c->m_class + "|" + c->m_firstName + "|" + c->m_lastName + "|" + c->m_name + "|" +
                               c->m_registration + "|" + c->m_driverRegistration + "|" +
                               std::to_string(c->GetTransponderCount() > 0 ? c->GetTransponder(0) : 0) + "|" +
                               std::to_string(c->GetMainTransponder());
            for (int i = 0; i < CBaseCompetitor::kAdditionalFields; ++i)
                line += "|" + c->GetAdditionalField(i);
            lines[std::atoi(c->m_number.c_str())] = line;
        }
        std::string all;
        for (const auto& [number, line] : lines)
            all += std::to_string(number) + ":" + line + "\n";
        return std::hash<std::string>()(all);
    }

    void Run(const std::string& line) override
    {
        const std::string verb = line.substr(0, line.find(' '));
        const std::string name = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
        if (RunSetupCommand(line)) {
            return;
        } else if (verb == "group" && Event() != nullptr) {
            CModifyEvent* group = Data().NewEvent(nullptr);
            group->m_name = name;
            group->m_parentId = Event()->m_id;
            group->m_trackId = Event()->m_trackId;
            Data().Commit(9, 0);
        } else if (verb == "hold") {
            if (!m_import || m_held != name)
                for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                    if (e->m_name == name) {
                        m_import = std::make_unique<CImportCompetitor>();
                        m_import->m_targetOwner = e->m_id;
                        m_import->SetContext(m_comm.get(), nullptr);
                        m_import->m_codePage = 1252;
                        if (!m_import->ReadCompetitorText(CompetitorFileText(kRows)))
                            Note("not read");
                        m_held = name;
                        break;
                    }
            Note("held " + name + " " + (m_import && m_held == name && m_import->IsTargetHeld() ? "1" : "0"));
        } else if (verb == "import" && m_import) {
            if (!m_import->CreateCompetitors())
                Note("not created");
        } else if (verb == "bare" && m_import) {
            Bare();
        }
        Note("done " + line);
    }

    // The fields by the file's column order, as the rows hold them.
    void Bare()
    {
        const uint32_t owner = m_import->m_targetOwner;
        const auto& rows = m_import->Rows();
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string>& f = rows[r]->fields;
            CModifyCompetitor* c = m_comm->NewCompetitor(owner);
            c->m_number = f[0];
            c->m_class = f[1];
            c->m_firstName = f[2];
            c->m_lastName = f[3];
            c->UpdateName();
            c->m_registration = f[4];
            c->m_driverRegistration = f[5];
            c->SetTransponder(0, static_cast<uint32_t>(std::stoul(f[6])));
            for (int n = 0; n < CBaseCompetitor::kAdditionalFields; ++n)
                c->SetAdditional(n, f[8 + static_cast<size_t>(n)]);
            c->SetMainTransponder(static_cast<uint32_t>(std::stoul(f[16])));
        }
        m_comm->Commit(0, 0);
    }

    std::unique_ptr<CImportCompetitor> m_import;
    std::string m_held;
    struct SWatched {
        std::unique_ptr<CImportCompetitor> import;
        bool held = false;
        bool full = false;
    };
    std::map<std::string, SWatched> m_watched;  // the reader's groups by name
};

BenchModule* g_console = nullptr;
CBaseModule* MakeConsole() { return g_console = new BenchModule(); }

// The console linked to the server at the port; false when its data set did not come.
bool Link(SClientConsole& console, uint16_t port)
{
    console.kernel.Kernel().OpenConnection(Loopback(), port);
    return console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait);
}

// The second console: watches until the group "end" comes.
int Reader(uint16_t port)
{
    SClientConsole reader(0x38, &MakeConsole, 1);
    if (!Link(reader, port))
        return 1;
    return reader.kernel.Host().RunUntil([] { return g_console->Watch(); }, std::chrono::minutes(30)) ? 0 : 1;
}

// Repeats the command on the console until it notes the text.
bool Until(SClientConsole& console, const std::string& command, const std::string& note)
{
    return console.kernel.Host().RunUntil(
        [&] {
            TheJournal().Clear();
            console.Command(command);
            return console.kernel.WaitFor(note, 1s);
        },
        60s);
}

// What the reader printed after "<what> <group> " (its time for the group's last competitor, or
// its fields' digest); empty when nothing came yet.
std::string Printed(const ChildProgram& reader, const std::string& what, const std::string& group)
{
    const std::string out = reader.Out();
    const std::string mark = what + " " + group + " ";
    const size_t at = out.find(mark);
    const size_t end = at == std::string::npos ? at : out.find('\n', at);
    return end == std::string::npos ? std::string() : out.substr(at + mark.size(), end - at - mark.size());
}

// One round of a way ("import" or "bare") into a new group: the milliseconds from the command
// until the reader holds every competitor; a negative value when a step failed.
double Round(SClientConsole& importer, const ChildProgram& reader, const std::string& how, const std::string& group)
{
    importer.Command("group " + group);
    if (!importer.kernel.WaitFor("event 1 " + group + " ctx 9 0", 30s) ||
        !Until(importer, "hold " + group, "held " + group + " 1") || !reader.WaitOut("held " + group + "\n", 30s)) {
        std::fprintf(stderr, "the group %s was not held\n", group.c_str());
        return -1;
    }
    TheJournal().Clear();
    const int64_t start = NowNs();
    importer.Command(how);
    int64_t full = 0;
    if (!importer.kernel.WaitFor("done " + how, 30s) || TheJournal().Has("not created") ||
        !WaitUntil([&] { return (full = std::atoll(Printed(reader, "full", group).c_str())) != 0; }, 120s)) {
        std::fprintf(stderr, "%s into %s: the reader did not hold every competitor\n", how.c_str(), group.c_str());
        return -1;
    }
    // The importer's own copy of the change comes back before the next round begins.
    if (!importer.kernel.Host().RunUntil([] { return g_console->HeldCount() == kRows; }, 60s))
        return -1;
    return static_cast<double>(full - start) / 1e6;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::min(50, std::atoi(argv[i + 1])));
        else if (std::string(argv[i]) == "--reader")
            return Reader(static_cast<uint16_t>(std::atoi(argv[i + 1])));
    }
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    if (StartServerListening(environment, server, "server", {}, {{"RAVELO_DEBUG_LOG", ""}}) !=
            ServerStart::kListening ||
        !WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) {
        std::fprintf(stderr, "the server did not start: %s\n", server->Err().c_str());
        return 1;
    }
    SClientConsole importer(0x38, &MakeConsole, 1);
    if (!Link(importer, environment.kernelPort)) {
        std::fprintf(stderr, "no link\n");
        return 1;
    }
    importer.Command("track");
    importer.kernel.WaitFor("track 1 Sim ctx 0 0", kProgramWait);
    importer.Command("event");
    if (!importer.kernel.WaitFor("event 1 Sim ctx 3 0", kProgramWait)) {
        std::fprintf(stderr, "no event\n");
        return 1;
    }
    ChildProgram reader(environment, std::filesystem::read_symlink("/proc/self/exe").string(), "reader",
                        {"--reader", std::to_string(environment.kernelPort)}, {{"RAVELO_DEBUG_LOG", ""}});
    std::vector<double> imported;
    std::vector<double> bare;
    for (int round = 1; round <= rounds; ++round) {
        const double a = Round(importer, reader, "import", "I" + std::to_string(round));
        const double b = Round(importer, reader, "bare", "B" + std::to_string(round));
        const bool same = reader.WaitOut("fields B" + std::to_string(round) + " ") &&
                          Printed(reader, "fields", "I" + std::to_string(round)) ==
                              Printed(reader, "fields", "B" + std::to_string(round));
        if (!same)
            std::fprintf(stderr, "round %d: the import and the bare client made different competitors\n", round);
        if (a < 0 || b < 0 || !same) {
            std::fprintf(stderr, "the reader said:\n%s%s\n", reader.Out().c_str(), reader.Err().c_str());
            return 1;
        }
        imported.push_back(a);
        bare.push_back(b);
        std::printf("  round %d: CreateCompetitors %.1f ms, bare client %.1f ms\n", round, a, b);
    }
    importer.Command("group end");
    importer.kernel.WaitFor("event 1 end ctx 9 0", kProgramWait);
    const int readerCode = reader.WaitExit(kProgramWait);
    if (readerCode != 0)
        std::fprintf(stderr, "the reader ended with %d:\n%s\n", readerCode, reader.Err().c_str());
    const double importMs = Median(imported);
    const double bareMs = Median(bare);
    std::printf(
        "%d competitors from a CP1252 file into a new group until a second console holds them, %d rounds "
        "(median ms)\n",
        kRows, rounds);
    std::printf("  CreateCompetitors:                                %.1f (%.0f competitors/s)\n", importMs,
                kRows / importMs * 1000.0);
    std::printf("  baseline: the same change set from a bare client: %.1f (%.0f competitors/s)\n", bareMs,
                kRows / bareMs * 1000.0);
    std::printf("  ratio: %.2f\n", bareMs > 0 ? importMs / bareMs : 0.0);
    server->Signal(SIGTERM);
    server->WaitExit(kProgramWait);
    return readerCode == 0 ? 0 : 1;
}
