#pragma once
// A console's client module that sets a race up on a server through module 5, as a console
// does, and notes in the journal what the console's store hears of it. Commands, each
// committed with its number as context: "track" (1: track "Sim"; the data manager announces
// a new track without context), "event" (3: event "Sim" on the track), "run" (4: race "Race"
// of the event), "start" (5: the race becomes the active run),
// "stop" (6: the active run stops). A module that derives takes the other commands; the
// track simulator's race is made of three more pieces: its timelines, numbered competitors and
// the green flag. SetUpRace takes a console through the set-up of such a race.
//
// Thread: its module's thread, like the result-manager client it holds.

#include <chrono>
#include <string>
#include <utility>

#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/data/Track.h"
#include "framework/views/RMData.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {

// The timeline ids the simulator's loops give as codes; 0x0101 is the lap counter.
inline constexpr uint32_t kTimelineCodes[] = {0x0101, 0x0401, 0x0A01, 0x0A02, 0x0A03, 0x0501, 0x0601, 0x0102};
// The transponder of competitor number k is kFirstTransponder - 1 + k.
inline constexpr uint32_t kFirstTransponder = 1001;
// The green flag's time of day: the simulator's fake clock starts at 1 s.
inline constexpr int64_t kGreenFlagTime = 1000000;

inline void Note(const std::string& line) { TheJournal().Add(line); }

// Notes the console store's changes as "<track|event|run> <action> <name> ctx <lo> <hi>", a run
// with "active 0|1" before its context.
class SetupJournal : public CTracksObserver, public CEventsObserver, public CRunsObserver {
public:
    void Update(int action, CBaseTrack* track, int ctx1, int ctx2) override
    {
        Note("track " + Line(action, track != nullptr ? track->m_name : "-", ctx1, ctx2));
    }
    void Update(int action, CBaseEvent* event, int ctx1, int ctx2) override
    {
        Note("event " + Line(action, event != nullptr ? event->m_name : "-", ctx1, ctx2));
    }
    void Update(int action, CBaseRun* run, int ctx1, int ctx2) override
    {
        if (run != nullptr)
            Note("run " + Line(action, run->m_name + " active " + (run->IsActive() ? "1" : "0"), ctx1, ctx2));
    }

private:
    static std::string Line(int action, const std::string& name, int ctx1, int ctx2)
    {
        return std::to_string(action) + " " + name + " ctx " + std::to_string(ctx1) + " " + std::to_string(ctx2);
    }
};

// Follows the run's competitors: notes "competitors <action> ctx <lo>".
class CompetitorsJournal : public CCompetitorsObserver {
public:
    void Update(int action, CCompetitorsSubject*, int ctx1, int) override
    {
        Note("competitors " + std::to_string(action) + " ctx " + std::to_string(ctx1));
    }
};

class RaceSetupModule : public RMClientModule {
public:
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        CData& data = Data();
        data.CTracksSubject::AddObserver(&m_journal);
        data.CEventsSubject::AddObserver(&m_journal);
        data.CRunsSubject::AddObserver(&m_journal);
    }

protected:
    CData& Data() { return *m_comm->GetRMData().GetData(); }
    CTrack* Track()
    {
        for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
            if (t->m_name == "Sim")
                return dynamic_cast<CTrack*>(t);
        return nullptr;
    }
    CBaseEvent* Event()
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_name == "Sim")
                return e;
        return nullptr;
    }
    CBaseRun* RunNamed(const std::string& name)
    {
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->m_name == name)
                return r;
        return nullptr;
    }
    CBaseRun* Race() { return RunNamed("Race"); }
    CRun* RaceRun() { return dynamic_cast<CRun*>(Race()); }

    // Carries out a command of the list above; false for any other, or one whose objects are
    // not there yet.
    bool RunSetupCommand(const std::string& line)
    {
        CData& data = Data();
        if (line == "track") {
            data.NewTrack(nullptr)->m_name = "Sim";
            data.Commit(1, 0);
        } else if (line == "event" && Track() != nullptr) {
            CModifyEvent* event = data.NewEvent(nullptr);
            event->m_name = "Sim";
            event->m_trackId = Track()->m_id;
            data.Commit(3, 0);
        } else if (line == "run" && Event() != nullptr) {
            CModifyRun* run = data.NewRun(data.GetDefaultRun());
            run->m_name = "Race";
            run->m_eventId = Event()->m_id;
            run->m_type = CBaseRun::kTypeRace;
            data.Commit(4, 0);
        } else if (line == "start" && Race() != nullptr) {
            data.ModifyRun(Race())->m_flags |= CBaseRun::kFlagActive;
            data.Commit(5, 0);
        } else if (line == "stop" && data.GetActiveRun() != nullptr) {
            data.ModifyRun(data.GetActiveRun())->m_flags &= ~CBaseRun::kFlagActive;
            data.Commit(6, 0);
        } else {
            return false;
        }
        return true;
    }
    // The simulator's codes as the track's timelines, 0x0101 the lap counter (2); notes "done
    // timelines".
    bool AddSimulatorTimelines()
    {
        if (Track() == nullptr)
            return false;
        for (uint32_t code : kTimelineCodes) {
            CModifyTimeline* timeline = Track()->NewTimeline();
            timeline->m_id = code;
            timeline->m_name = "T" + std::to_string(code);
            if (code == kTimelineStartFinish)
                timeline->m_flags = CBaseTimeline::kFlagLapCounter;
        }
        Data().Commit(2, 0);
        Note("done timelines");
        return true;
    }
    // The race's competitors followed and numbers first to count added, with transponders from
    // kFirstTransponder (7).
    bool AddNumberedCompetitors(int count, bool named = false, int first = 1)
    {
        if (!FollowCompetitors())
            return false;
        for (int k = first; k <= count; ++k) {
            CModifyCompetitor* c = RaceRun()->NewCompetitor();
            c->m_number = std::to_string(k);
            if (named) {
                c->m_firstName = "Driver";
                c->m_lastName = std::to_string(k);
                c->m_name = "Driver " + std::to_string(k);
            }
            c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
        }
        RaceRun()->Commit(7, 0);
        return true;
    }
    // The race director's green flag at the time (kGreenFlagTime unless told) in the run (the race
    // unless told), before the first crossing (8); notes "done green".
    bool GiveGreenFlag(int64_t time = kGreenFlagTime, CRun* run = nullptr)
    {
        if (run == nullptr)
            run = RaceRun();
        if (run == nullptr)
            return false;
        CModifyPassing* flag = run->NewPassing();
        flag->m_bits = CBasePassing::kKindFlag;
        flag->m_passingBits = 1;
        flag->m_calculatedBits = 1;
        flag->m_timelineId = kTimelineStartFinish;
        flag->SetTime(time);
        run->Commit(8, 0);
        Note("done green");
        return true;
    }
    // Follows the race's competitors: their changes are noted.
    bool FollowCompetitors()
    {
        CRun* race = RaceRun();
        if (race == nullptr)
            return false;
        race->AddObserver(&m_competitors);
        return true;
    }

    SetupJournal m_journal;
    CompetitorsJournal m_competitors;
};

// The race console of the whole-program tests: the set-up commands, "timelines", "competitors"
// (numbers 1 to 10) and "green"; any other is noted as "done <command>".
class SimulatorRaceModule : public RaceSetupModule {
protected:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(10)) || (line == "green" && GiveGreenFlag()))
            return;
        Note("done " + line);
    }
};

// The console linked to the server at the kernel port, through "track", "timelines", "event",
// "run", "competitors" and "start" (the module's commands for its timelines and competitors),
// each step waiting for its change to come back; false when one does not within the time.
inline bool SetUpRace(SClientConsole& console, uint16_t kernelPort, std::chrono::milliseconds timeout = kProgramWait)
{
    console.kernel.Kernel().OpenConnection(Loopback(), kernelPort);
    if (!console.kernel.WaitFor("track 0 - ctx 0 0", timeout))
        return false;
    const std::pair<const char*, const char*> steps[] = {
        {"track", "track 1 Sim ctx 0 0"},       {"timelines", "done timelines"},
        {"event", "event 1 Sim ctx 3 0"},       {"run", "run 1 Race active 0 ctx 4 0"},
        {"competitors", "competitors 1 ctx 7"}, {"start", "run 2 Race active 1 ctx 5 0"},
    };
    for (const auto& [command, change] : steps) {
        console.Command(command);
        if (!console.kernel.WaitFor(change, timeout))
            return false;
    }
    return true;
}

}  // namespace ravelo::test
