#pragma once
// The run-information writer of the scoreboard feed: the initialisation
// record "$I", the flag record "$F" (from the run-information row while the
// followed run is active, from the clock at most once a second while it is
// not), the run "$B", track name and length "$E", competitor "$A" and
// "$COMP" and class "$C" records. It observes the followed run's
// "lgView_RunInfo", "lgView_Competitors" and "lgView_Results" views and
// sends a record only when its text changed since the last one sent for the
// same record, competitor or class. A class is numbered when it is first
// met, and its "$C" goes out before the record that first uses the number.
//
// Writes to the stream of the race and qualifying writer, and asks that
// writer to repeat a competitor's lines after the competitor's record
// changed.
//
// Thread: the data-feed module's thread (views and timer); no locks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/kernel/ThreadCheck.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseRun;
class COutputStreamStrevon;
class CRMComm;
class CStrevRaceQual;
class CTTView;
class CTTViewRow;

// The flag letter of a run-information row: flag type 0 warm-up "U", 1
// green "G", 2 and 3 yellow "Y", 4 red "R"; the special flags 1 white "W",
// 2 finish "K", 3 extra "C" win over the type; anything else ' '.
char StrevFlagLetter(int32_t flagType, int32_t specialFlag);

// The first and last name fields: the two names when each is empty or
// occurs in the name text (case-sensitive), else "" and the name text.
struct SStrevNames {
    std::string first;
    std::string last;
};
SStrevNames StrevNameFields(const std::string& first, const std::string& last, const std::string& name);

class CStrevInfoBase : public CTTViewObserver {
public:
    static constexpr size_t kAdditionalBytes = 50;

    // Writes to raceQual's stream; sends nothing yet.
    CStrevInfoBase(CRMComm& comm, CStrevRaceQual& raceQual);
    // Leaves the views; sends nothing.
    ~CStrevInfoBase() override;

    // Reset ("$I"); for a run id the three views are opened and observed,
    // then the run is taken. Views that have their rows report them at once.
    void OpenRun(uint32_t runId);
    // Leaves the views, forgets the run, then Reset ("$I").
    void CloseRun();
    // Forgets the last records, the stored competitor and class records and
    // the class numbering, then sends "$I".
    void Reset();
    void WriteRecordI();
    // The idle "$F" when the clock's second moved on.
    void IdleTick();
    // A full refresh when one is pending here or in the race and qualifying
    // writer: "$I", ResendAll, then the position lines.
    void FlushPending();
    // Kind 3: every "$C", then "$B", every "$A", every "$COMP" (ascending
    // competitor id), the track name and the track length "$E". "$C" comes
    // first so that a client that joins here knows every class number
    // before it is used.
    void ResendAll();

    // The class's number, from 1 in the order met; a new class sends its
    // "$C" at once.
    std::string ClassNumber(const std::string& className);

    virtual bool IsLegacyMode() const { return false; }
    uint32_t GetRunId() const { return m_runId; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

protected:
    virtual std::string WriteIdleFlagRecord(const std::string& timeOfDay) const;
    virtual std::string DefaultLapsToGo() const { return "0"; }
    virtual std::string DefaultTimeToGo() const { return "00:00:00"; }
    virtual std::string DefaultFlagName() const { return "      "; }
    virtual std::string WriteRecordF(const CTTViewRow& row) const;
    // Six characters.
    virtual std::string FlagName(char letter) const;
    virtual std::string FormatLapsToGo(int32_t value) const;
    virtual void SendFlagRecord(const std::string& text);
    virtual std::string WriteRecordB(const CTTViewRow& row) const;
    virtual void SendRunRecord(const std::string& text);
    virtual std::string WriteRecordE(const CTTViewRow& row) const;
    virtual void SendTrackNameRecord(const std::string& text);
    virtual std::string WriteRecordELength(const CTTViewRow& row) const;
    virtual void SendTrackLengthRecord(const std::string& text);
    virtual std::string WriteRecordA(const CTTViewRow& row);
    virtual bool SendCompetitorRecord(const CTTViewRow& row);
    virtual std::string WriteRecordCOMP(const CTTViewRow& row);
    virtual bool SendCompetitorCompRecord(const CTTViewRow& row);
    virtual std::string WriteRecordC(int number, const std::string& className) const;

    // -1, or 0 in a run with a lap distance and a race time.
    bool IsNoLapsToGo(int32_t value) const;
    // Null while no run is followed or the client no longer holds it.
    CBaseRun* FollowedRun() const;

private:
    struct SResultColumns {
        int regNumber = -1, number = -1, transponders = -1, firstName = -1, lastName = -1, name = -1, additional0 = -1,
            additional1 = -1, className = -1, hidden = -1;
    };
    struct SRunInfoColumns {
        int lapsToGo = -1, timeToGo = -1, timeOfDay = -1, elapsed = -1, flag = -1, flagSpecial = -1, run = -1,
            track = -1, length = -1;
    };

    void UpdateRunInfo(int code, CTTView& view);
    void UpdateResults(int code, CTTView& view);
    void UpdateCompetitors(CTTView& view);
    void SendCompetitor(const CTTViewRow& row);
    // Drops a competitor's stored records; true when there were any.
    bool DropCompetitor(uint32_t id);
    void SendIfChanged(std::string& last, const std::string& text, uint32_t kind);
    bool StoreAndSend(std::map<uint32_t, std::string>& stored, uint32_t id, const std::string& text);
    void DetachAll();

    CRMComm& m_comm;                 // not owned
    CStrevRaceQual& m_raceQual;      // not owned
    COutputStreamStrevon& m_stream;  // not owned, the race and qualifying writer's
    uint32_t m_runId = 0xFFFFFFFF;
    bool m_haveRun = false;
    CTTView* m_runInfo = nullptr;  // the three views, not owned
    CTTView* m_competitors = nullptr;
    CTTView* m_results = nullptr;
    SRunInfoColumns m_infoColumns;
    SResultColumns m_resultColumns;

    std::string m_lastF;
    std::string m_lastB;
    std::string m_lastTrack;
    std::string m_lastLength;
    int64_t m_lastTimeOfDay = -1;  // whole seconds in µs, shared by both "$F" forms
    std::map<uint32_t, std::string> m_storedA;
    std::map<uint32_t, std::string> m_storedCOMP;
    std::vector<std::string> m_classes;
    std::map<int, std::string> m_storedC;
    int m_lastUpdateType = -1;
    bool m_refreshPending = false;
    bool m_justOpened = false;
    [[no_unique_address]] CThreadCheck m_thread;  // the data-feed module's
};

}  // namespace ravelo
