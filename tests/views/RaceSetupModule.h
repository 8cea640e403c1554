#pragma once
// A console client that sets a race up on a server through module 5: a track whose timeline
// ids are the track simulator's loop codes, an event and a race on it, numbered competitors with
// transponders from 1001, the green flag, the start and the stop; and SetUpRace, which takes a
// console through those steps. Every change is noted in the journal (TheJournal).

#include <string>

#include "framework/data/BaseCompetitor.h"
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

// Commands, each committed with its number as context: "track" (1: track "Sim"; the data manager
// announces a new track without context), "timelines" (2: the simulator's codes on the track),
// "event" (3: event "Sim" on the track), "run" (4: race "Race" of the event), "competitors" (7:
// the race's competitors followed, numbers 1 to the count given), "start" (5: the run starts),
// "green" (8: the green flag), "stop" (6: the active run stops); any other is noted as
// "done <command>".
class RaceSetupModule : public RMClientModule {
public:
    explicit RaceSetupModule(int competitors) : m_competitorCount(competitors) {}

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
    CBaseRun* Race()
    {
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->m_name == "Race")
                return r;
        return nullptr;
    }
    void Run(const std::string& line) override
    {
        CData& data = Data();
        if (line == "track") {
            data.NewTrack(nullptr)->m_name = "Sim";
            data.Commit(1, 0);
        } else if (line == "timelines" && Track() != nullptr) {
            for (uint32_t code : kTimelineCodes) {
                CModifyTimeline* timeline = Track()->NewTimeline();
                timeline->m_id = code;
                timeline->m_name = "T" + std::to_string(code);
                if (code == kTimelineStartFinish)
                    timeline->m_flags = CBaseTimeline::kFlagLapCounter;
            }
            data.Commit(2, 0);
            Note("done timelines");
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
        } else if (line == "competitors" && dynamic_cast<CRun*>(Race()) != nullptr) {
            CRun* race = dynamic_cast<CRun*>(Race());
            race->AddObserver(&m_competitors);
            for (int k = 1; k <= m_competitorCount; ++k) {
                CModifyCompetitor* c = race->NewCompetitor();
                c->m_number = std::to_string(k);
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            race->Commit(7, 0);
        } else if (line == "green" && dynamic_cast<CRun*>(Race()) != nullptr) {
            // The race director's green flag, before the first crossing.
            CRun* race = dynamic_cast<CRun*>(Race());
            CModifyPassing* flag = race->NewPassing();
            flag->m_bits = CBasePassing::kKindFlag;
            flag->m_passingBits = 1;
            flag->m_calculatedBits = 1;
            flag->m_timelineId = kTimelineStartFinish;
            flag->SetTime(kGreenFlagTime);
            race->Commit(8, 0);
            Note("done green");
        } else if (line == "start" && Race() != nullptr) {
            data.ModifyRun(Race())->m_flags |= CBaseRun::kFlagActive;
            data.Commit(5, 0);
        } else if (line == "stop" && data.GetActiveRun() != nullptr) {
            data.ModifyRun(data.GetActiveRun())->m_flags &= ~CBaseRun::kFlagActive;
            data.Commit(6, 0);
        } else {
            Note("done " + line);
        }
    }

private:
    int m_competitorCount;
    SetupJournal m_journal;
    CompetitorsJournal m_competitors;
};

// The console linked to the server at the kernel port, through "track" to "start", each step
// waiting for its change to come back; false when one does not within the time.
inline bool SetUpRace(SClientConsole& console, uint16_t kernelPort, std::chrono::milliseconds timeout = 20s)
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
