#pragma once
// A console's client module that sets a race up on a server through module 5, as a console
// does, and notes in the journal what the console's store hears of it. Commands, each
// committed with its number as context: "track" (1: track "Sim"; the data manager announces
// a new track without context), "event" (3: event "Sim" on the track), "run" (4: race "Race"
// of the event), "start" (5: the race becomes the active run),
// "stop" (6: the active run stops). A module that derives takes the other commands.
//
// Thread: its module's thread, like the result-manager client it holds.

#include <string>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/data/Track.h"
#include "framework/views/RMData.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {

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

}  // namespace ravelo::test
