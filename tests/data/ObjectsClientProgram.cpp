// The console side of the data link tests of the store's concrete objects: a
// console program whose main module owns a data store with the concrete
// events, runs, merges, notifications and tracks, follows a data module, and
// writes to stdout what the store and the observers of its objects tell.
//
//   ObjectsClientProgram --type 3 [--follow <module>] [--connect port]
//
// Lines written besides those of StoreClientModule.h (observer lines are
// store log lines, see ChildObservers.h):
//   "count <run> passings=<n> competitors=<n|-> announcements=<n|->"
//   "competitor <owner> <id> <number>"
//   "applied <0|1>"  a layout file was loaded (1) and applied
// Commands on stdin (after the module id 56), ids in hex:
//   "observe <competitors|announcements|passings|rows|timelines|sections> <owner> <name>",
//   "unobserve <kind> <owner> <name>", "request <run>", "release <run>",
//   "count <run>", "competitor <owner> <id>",
//   "applytrack <path> <track> <0|1>" (the layout's file name is "Tracks\defaultsetup.xml").

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ChildObservers.h"
#include "StoreClientModule.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/TrackDefinition.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

SFollow g_follow;

uint32_t Id(std::istringstream& in)
{
    std::string text;
    in >> text;
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

class ObjectsModule : public StoreClientModule<CClientDataComm> {
public:
    ObjectsModule() : StoreClientModule(g_follow) {}
    // The observers leave before the store goes.
    ~ObjectsModule() override { m_watchers.clear(); }

private:
    void RunCommand(const std::string& verb, std::istringstream& in) override
    {
        if (verb == "observe" || verb == "unobserve") {
            std::string kind;
            in >> kind;
            const uint32_t owner = Id(in);
            std::string name;
            in >> name;
            Observe(verb == "observe", kind, owner, name);
        } else if (verb == "request" || verb == "release") {
            if (auto* run = dynamic_cast<CRun*>(Data().GetRun(Id(in))))
                verb == "request" ? run->RequestPassings() : run->ReleasePassings();
        } else if (verb == "count") {
            Count(Id(in));
        } else if (verb == "competitor") {
            const uint32_t owner = Id(in);
            const uint32_t id = Id(in);
            auto* run = dynamic_cast<CRun*>(Data().GetRun(owner));
            CBaseCompetitor* c = run && run->GetCompetitors() ? run->GetCompetitors()->GetCompetitor(id) : nullptr;
            Say("competitor " + HexId(owner) + " " + HexId(id) + " " + (c ? c->m_number : "none"));
        } else if (verb == "applytrack") {
            std::string path;
            in >> path;
            auto* track = dynamic_cast<CTrack*>(Data().GetTrack(Id(in)));
            int fields = 0;
            in >> fields;
            CTrackDefinition definition("Tracks\\defaultsetup.xml");
            const bool loaded = definition.Load(path);
            if (loaded)
                definition.ApplyToTrack(&Data(), track, fields != 0);
            Say(std::string("applied ") + (loaded ? "1" : "0"));
        }
    }

    void Observe(bool attach, const std::string& kind, uint32_t owner, const std::string& name)
    {
        std::unique_ptr<ChildObserver>& watcher = m_watchers[name];
        if (!watcher)
            watcher = std::make_unique<ChildObserver>(name);
        auto* run = dynamic_cast<CRun*>(Data().GetRun(owner));
        auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(owner));
        CCompetitorsSubject* competitors = run ? static_cast<CCompetitorsSubject*>(run) : nullptr;
        if (auto* event = dynamic_cast<Cevent*>(Data().GetEvent(owner)))
            competitors = event;
        CAnnouncementsSubject* announcements =
            run ? static_cast<CAnnouncementsSubject*>(run) : static_cast<CAnnouncementsSubject*>(merge);
        if (kind == "competitors" && competitors != nullptr) {
            attach ? watcher->CCompetitorsObserver::AttachSubject(competitors)
                   : watcher->CCompetitorsObserver::DetachSubject(competitors);
        } else if (kind == "announcements" && announcements != nullptr) {
            attach ? watcher->CAnnouncementsObserver::AttachSubject(announcements)
                   : watcher->CAnnouncementsObserver::DetachSubject(announcements);
        } else if (kind == "rows" && merge != nullptr) {
            attach ? watcher->CMergeRowsObserver::AttachSubject(merge)
                   : watcher->CMergeRowsObserver::DetachSubject(merge);
        } else if (kind == "passings" && run != nullptr) {
            attach ? LinkObserver(static_cast<CPassingsObserver*>(watcher.get()), run)
                   : UnlinkObserver(static_cast<CPassingsObserver*>(watcher.get()), run);
        } else if (CBaseTrack* track = Data().GetTrack(owner); track != nullptr && attach) {
            if (kind == "timelines")
                LinkObserver(static_cast<CTimelinesObserver*>(watcher.get()), track);
            else if (kind == "sections")
                LinkObserver(static_cast<CSectionsObserver*>(watcher.get()), track);
        }
    }

    void Count(uint32_t owner)
    {
        auto* run = dynamic_cast<CRun*>(Data().GetRun(owner));
        if (run == nullptr)
            return;
        const auto count = [](auto* container) { return container ? std::to_string(container->GetCount()) : "-"; };
        Say("count " + HexId(owner) + " passings=" + std::to_string(run->GetPassingCount()) +
            " competitors=" + count(run->GetCompetitors()) + " announcements=" + count(run->GetAnnouncements()));
    }

    std::map<std::string, std::unique_ptr<ChildObserver>> m_watchers;
};

CBaseModule* MakeClient() { return new ObjectsModule(); }

}  // namespace

int main(int argc, char** argv)
{
    const auto args = ParseArguments(argc, argv);
    g_follow.module = static_cast<uint16_t>(Number(args, "--follow", g_follow.module));
    return RunProgram(args, {kMainModule}, &MakeClient);
}
