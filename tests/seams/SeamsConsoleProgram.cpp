// An operator's console for the seam tests: its main module's result-manager client follows a
// RaveloServer on the loopback, changes what a console changes and tells on stdout what its store
// and its views hold. Two of them on one server show what a second console reads of the first's
// changes.
//
//   SeamsConsoleProgram --type 3 --modules 56 --connect <server kernel port>
//
// Commands (stdin "56 <command>"): those of the race set-up (RaceSetupModule: "track", "event",
// "run", "start", "stop", "timelines"), and
//   "newrun <name>"                 a race of event "Sim"
//   "follow <run>"                  the run's passings asked for; "passings <run> <count>" at
//                                   every change of them
//   "passings <run> <count> <tx>"   that many passings of the transponder committed to the run
//   "merge <name> <run>,<run>..."   a best-lap merge of the runs
//   "open <key> <view> <k>=<v>;..." a view of module 5 (UniqueID given as a run or merge name:
//                                   "run:<name>", "merge:<name>"); "columns <key> sources <n>:
//                                   <keys...>" after every layout (n: the per-run best columns), "cells <key> <texts...>" after every
//                                   update (the cells of the first row, '|' between them)
//   "competitor <run> <number> <transponders> [-]"  a competitor of the run with the
//                                   comma-separated transponder values (0 kept) and registration
//                                   "R<number>" (none with "-")
//   "groupadd <run> <number> <last name>"  as the competitor editor saves a new competitor of the
//                                   run that is also added to the run's group: the group followed
//                                   only while saving, so its list has not arrived yet
//   "group <run>"                   notes "group <run> [<number>:<last name>,...]" of the run's
//                                   group once its list is held ("group <run> loading" before)
//   "transponders <run> <number>"   notes "transponders <number> [<values>]"
//   "competitors <run>"             notes "competitors <run> [<numbers>]" in the store's order
//   "flags <run>"                   notes "flags <run> active <0|1> results <0|1>"
//   "activate"                      event "Sim" becomes the active event
//   "check"                         the system setup page's timeline-order check of event "Sim"
//   "report"                        "positions <p>,<p>,... mark <mark>": the lap positions of track
//                                   "Sim"'s timelines in walk order and its order mark
// Every command ends with "done <command>". The client's own notices: "subscribed", "ready",
// "reset"; the store's: "track|event|run <action> <name> ctx <lo> <hi>", "merge <action> <name>
// runs <count>".

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/SetupPage/SystemSetupPage.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMCommObserver.h"
#include "framework/views/RMGroupAdditions.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"
#include "tests/data/DataProgram.h"
#include "tests/views/RaceSetupModule.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

std::string Joined(const std::vector<std::string>& parts, char separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : std::string(1, separator)) + part;
    return text;
}

// Notes a view's columns at each layout and its first row's cells at each update.
class ViewNotes : public CTTViewObserver {
public:
    explicit ViewNotes(std::string key) : m_key(std::move(key)) {}
    void OnViewOpened(CTTView& view) override
    {
        std::vector<std::string> keys;
        int sources = 0;
        for (int i = 0; i < view.GetColumnCount(); ++i) {
            keys.push_back(view.GetColumn(i)->GetKey());
            sources += keys.back().starts_with("lgHeader_RunNameBest") ? 1 : 0;
        }
        Note("columns " + m_key + " sources " + std::to_string(sources) + ": " + Joined(keys, ' '));
    }
    void OnViewUpdate(int, CTTView& view) override
    {
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            if (row->GetId() == CTTViewRow::kNoId)
                continue;
            std::vector<std::string> texts;
            for (int i = 0; i < view.GetColumnCount(); ++i) {
                const CTTViewCell* cell = row->GetCell(i);
                texts.push_back(cell != nullptr ? cell->GetText() : "");
            }
            Note("cells " + m_key + " " + Joined(texts, '|'));
            return;
        }
    }

private:
    std::string m_key;
};

// Notes "passings <run> <count>" at every change of a run's passings.
class PassingNotes : public CPassingsObserver {
public:
    explicit PassingNotes(CRun& run) : m_run(run), m_name(run.m_name) {}
    void Update(int, CObjectVector<CBasePassing>*, int, int) override
    {
        Note("passings " + m_name + " " + std::to_string(m_run.GetPassingCount()));
    }

private:
    CRun& m_run;
    std::string m_name;
};

// Notes "merge <action> <name> runs <count>" at every change of a merge.
class MergeNotes : public CMergesObserver {
public:
    void Update(int action, CBaseMerge* merge, int, int) override
    {
        if (merge != nullptr)
            Note("merge " + std::to_string(action) + " " + merge->m_name + " runs " +
                 std::to_string(merge->GetRunCount()));
    }
};

class SeamsConsole : public RaceSetupModule, private CRMCommObserver {
public:
    ~SeamsConsole() override { DetachComm(m_comm.get()); }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        AttachComm(m_comm.get());
        Data().CMergesSubject::AddObserver(&m_mergeNotes);
        Flush();
    }
    CMessage* HandleMessage(CMessage* msg) override
    {
        CMessage* reply = RaceSetupModule::HandleMessage(msg);
        Flush();
        return reply;
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        Flush();
    }

private:
    void OnSubscribed() override { Note("subscribed"); }
    void OnReady() override { Note("ready"); }
    void OnReset() override
    {
        Note("reset");
        m_views.clear();
        m_passingNotes.clear();
        m_followed.clear();
    }

    // The journal's new entries as lines on stdout.
    void Flush()
    {
        const std::vector<std::string> entries = TheJournal().Entries();
        for (; m_said < entries.size(); ++m_said)
            Say(entries[m_said]);
    }

    void Run(const std::string& line) override
    {
        if (!RunSetupCommand(line) && !(line == "timelines" && AddSimulatorTimelines()))
            RunSeamCommand(line);
        Note("done " + line);
    }

    void RunSeamCommand(const std::string& line)
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "newrun" && Event() != nullptr) {
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            in >> run->m_name;
            run->m_eventId = Event()->m_id;
            run->m_type = CBaseRun::kTypeRace;
            Data().Commit(4, 0);
        } else if (verb == "follow") {
            std::string name;
            in >> name;
            if (auto* run = dynamic_cast<CRun*>(RunNamed(name))) {
                auto& notes = m_passingNotes[name];
                notes = std::make_unique<PassingNotes>(*run);
                run->CPassingsSubject::AddObserver(notes.get());
                m_comm->RequestRunPassings(run->m_id);
            }
        } else if (verb == "passings") {
            std::string name;
            int count = 0;
            uint32_t transponder = 0;
            in >> name >> count >> transponder;
            if (auto* run = dynamic_cast<CRun*>(RunNamed(name))) {
                for (int i = 0; i < count; ++i) {
                    CModifyPassing* passing = run->NewPassing();
                    passing->m_transponder = transponder;
                    passing->m_timelineId = kTimelineStartFinish;
                    passing->SetTime(kGreenFlagTime + (i + 1) * 60'000'000LL);
                }
                run->Commit(9, 0);
            }
        } else if (verb == "merge") {
            std::string name;
            std::string runs;
            in >> name >> runs;
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(CMergeDefinition::kNoId, Event()->m_id);
            definition.SetName(name);
            definition.SetType(CMergeDefinition::kTypeBestLap);
            std::istringstream list(runs);
            for (std::string run; std::getline(list, run, ',');)
                if (CBaseRun* found = RunNamed(run))
                    definition.AddItem(found->m_id);
            definition.Commit(10, 0);
        } else if (verb == "open") {
            std::string key;
            std::string name;
            std::string entries;
            in >> key >> name >> entries;
            CTTView* view = m_comm->GetView(name, false, ParametersOf(entries), 0);
            auto& notes = m_views[key];
            notes = std::make_unique<ViewNotes>(key);
            notes->AttachView(view);
        } else if (verb == "competitor") {
            std::string name;
            std::string number;
            std::string transponders;
            std::string registration;
            in >> name >> number >> transponders >> registration;
            if (auto* run = dynamic_cast<CRun*>(RunNamed(name))) {
                FollowCompetitorsOf(*run);
                CModifyCompetitor* c = run->NewCompetitor();
                if (c == nullptr)
                    return;
                c->m_number = number;
                c->m_registration = registration == "-" ? std::string() : "R" + number;
                std::istringstream list(transponders);
                for (std::string value; std::getline(list, value, ',');)
                    c->m_transponders.push_back(static_cast<uint32_t>(std::stoul(value)));
                run->Commit(11, 0);
            }
        } else if (verb == "groupadd") {
            std::string name;
            std::string number;
            std::string last;
            in >> name >> number >> last;
            auto* run = dynamic_cast<CRun*>(RunNamed(name));
            CBaseEvent* group = run != nullptr ? Data().GetEvent(run->m_eventId) : nullptr;
            if (group == nullptr)
                return;
            FollowCompetitorsOf(*run);
            CCompetitorsObserver editor;
            editor.AttachSubject(group);
            if (CModifyCompetitor* c = run->NewCompetitor()) {
                c->m_number = number;
                c->m_registration = "R" + number;
                c->m_lastName = last;
                if (!m_groupAdditions)
                    m_groupAdditions = std::make_unique<CRMGroupAdditions>(m_comm.get());
                m_groupAdditions->Add(group->m_id, *c);
            }
            m_comm->Commit(11, 0);
        } else if (verb == "group") {
            std::string name;
            in >> name;
            CBaseRun* run = RunNamed(name);
            CBaseEvent* group = run != nullptr ? Data().GetEvent(run->m_eventId) : nullptr;
            if (group == nullptr)
                return;
            m_groupFollower.AttachSubject(group);
            const CBaseCompetitorContainer* list = group->GetCompetitorContainer();
            if (list == nullptr || !list->IsLoaded()) {
                Note("group " + name + " loading");
                return;
            }
            std::vector<std::string> entries;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(group->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(group->m_id))
                entries.push_back(c->m_number + ":" + c->m_lastName);
            Note("group " + name + " [" + Joined(entries, ',') + "]");
        } else if (verb == "transponders") {
            std::string name;
            std::string number;
            in >> name >> number;
            CBaseRun* run = RunNamed(name);
            if (auto* held = dynamic_cast<CRun*>(run))
                FollowCompetitorsOf(*held);
            for (CBaseCompetitor* c = run != nullptr ? m_comm->GetFirstCompetitor(run->m_id) : nullptr; c != nullptr;
                 c = m_comm->GetNextCompetitor(run->m_id)) {
                if (c->m_number != number)
                    continue;
                std::vector<std::string> values;
                for (uint32_t value : c->m_transponders)
                    values.push_back(std::to_string(value));
                Note("transponders " + number + " [" + Joined(values, ',') + "]");
            }
        } else if (verb == "competitors") {
            std::string name;
            in >> name;
            CBaseRun* run = RunNamed(name);
            if (auto* held = dynamic_cast<CRun*>(run))
                FollowCompetitorsOf(*held);
            std::vector<std::string> numbers;
            for (CBaseCompetitor* c = run != nullptr ? m_comm->GetFirstCompetitor(run->m_id) : nullptr; c != nullptr;
                 c = m_comm->GetNextCompetitor(run->m_id))
                numbers.push_back(c->m_number);
            Note("competitors " + name + " [" + Joined(numbers, ',') + "]");
        } else if (verb == "flags") {
            std::string name;
            in >> name;
            if (CBaseRun* run = RunNamed(name))
                Note("flags " + name + " active " + std::to_string(run->IsActive() ? 1 : 0) + " results " +
                     std::to_string((run->m_flags & CBaseRun::kFlagHasResults) != 0 ? 1 : 0));
        } else if (verb == "activate" && Event() != nullptr) {
            Data().ModifyEvent(Event())->m_flags |= CBaseEvent::kFlagActive;
            Data().Commit(12, 0);
        } else if (verb == "check") {
            CheckTimelineOrder(Data(), Event());
        } else if (verb == "report" && Track() != nullptr) {
            std::vector<std::string> positions;
            for (const CBaseTimeline* t = Track()->GetFirstTimeline(); t != nullptr; t = Track()->GetNextTimeline())
                positions.push_back(std::to_string(t->m_overallOrder));
            Note("positions " + Joined(positions, ',') + " mark " + std::to_string(Track()->m_intermediatePositions));
        }
    }

    // Following a run's competitors brings them into the store.
    void FollowCompetitorsOf(CRun& run)
    {
        if (m_followed.insert(run.m_name).second)
            run.AddObserver(&m_competitors);
    }

    // "a=1;run:Race" style entries; a value "run:<name>" or "merge:<name>" is that object's id.
    CParameters ParametersOf(const std::string& entries)
    {
        CParameters parameters;
        std::istringstream in(entries);
        for (std::string entry; std::getline(in, entry, ';');) {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = entry.substr(0, equals);
            const std::string value = entry.substr(equals + 1);
            if (value.starts_with("run:")) {
                if (CBaseRun* run = RunNamed(value.substr(4)))
                    parameters.SetUInt(key, run->m_id);
            } else if (value.starts_with("merge:")) {
                for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
                    if (m->m_name == value.substr(6))
                        parameters.SetUInt(key, m->m_id);
            } else {
                parameters.SetString(key, value);
            }
        }
        return parameters;
    }

    size_t m_said = 0;
    MergeNotes m_mergeNotes;
    std::set<std::string> m_followed;  // runs whose competitors are followed
    CCompetitorsObserver m_groupFollower;
    std::unique_ptr<CRMGroupAdditions> m_groupAdditions;  // made with the first addition
    std::map<std::string, std::unique_ptr<ViewNotes>> m_views;
    std::map<std::string, std::unique_ptr<PassingNotes>> m_passingNotes;
};

CBaseModule* MakeConsole() { return new SeamsConsole(); }

}  // namespace

int main(int argc, char** argv) { return RunProgram(ParseArguments(argc, argv), {kMainModule}, &MakeConsole); }
