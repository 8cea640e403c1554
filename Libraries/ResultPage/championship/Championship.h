#pragma once
// The console's model of one championship: its settings, its rounds and the standings entries a
// calculation fills. The option words name each setting's values in the championship's document
// and in its dialogs.
//
// Threads: the console's window thread only.

#include <cstdint>
#include <map>
#include <string>

#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/championship/StandingsEntry.h"
#include "platform/Expected.h"

namespace ravelo {
class CBaseModule;
class CRMComm;
class CXmlDocument;
}  // namespace ravelo

namespace ravelo::Championship {

class CChampionship {
public:
    static constexpr int32_t kNoEntity = -1;
    enum ESort { kMostPoints = 0, kLessPoints = 1 };
    enum ETie {
        kMostRunsWon = 0,
        kMostRoundsWon = 1,
        kLastRun = 2,
        kLastRound = 3,
        kPointsAllRounds = 4,
        kPointsLastRound = 5,
        kPointsLastRun = 6
    };
    enum EDuplicate { kDuplicateNo = 0, kDuplicateNoClass = 1, kDuplicateDriverRegistration = 2, kDuplicateName = 3 };
    enum EValidMethod { kValidAll = 0, kValidRuns = 1, kValidEvents = 2 };
    enum EViewMode { kViewEvent = 0, kViewRun = 1, kViewRunEvent = 2 };

    CChampionship(CBaseModule* module, CRMComm* comm, int32_t serial, int32_t entityId);

    // The whole championship into an empty document.
    void WriteXml(CXmlDocument& document) const;
    // Drops the rounds and standings, then reads the document; without a "championship" element
    // the settings stay. An absent or unknown option word leaves its option as it was.
    void ReadXml(CXmlDocument& document);

    // The word of a setting's value ("sort", "tie", "duplicate", "validmethod", "viewmode"); empty
    // for a value without one.
    const std::string& GetOptionWord(const std::string& setting, int32_t value) const;
    // The value of a word (case as written); false for a word the setting does not have.
    bool FindOptionValue(const std::string& setting, const std::string& word, int32_t& value) const;

    // Rebuilds the standings from the rounds: entries, totals, places, drops, the ranking, positions
    // (tie orders that a rule made needless are cleared) and gaps.
    void Calculate();
    // How a ranks against b: what decided it and which comes first.
    enum EDecided { kSame, kByPoints, kByRule, kByTieOrder, kByNumber };
    struct SRank {
        int order = 0;  // below 0: a first; above 0: b first; 0: no order
        EDecided by = kSame;
    };
    SRank Rank(const CStandingsEntry& a, const CStandingsEntry& b, bool descending) const;
    // Whether a ranks before b under the tie rule and the direction.
    bool CompareStandings(const CStandingsEntry& a, const CStandingsEntry& b, bool descending) const
    {
        return Rank(a, b, descending).order < 0;
    }

    // The standings for machines, as the last calculation left them: the XML declaration, then
    // "championship", "events" (rounds and results) and "competitors" (entries with their points,
    // places and drops per round and result, matched to the events by position).
    std::string GetStandingsXml();
    // The standings as an HTML page (UTF-8), as the last calculation left them: with the console's
    // "?action=" links or without, with tied places marked and "move up" links or without.
    std::string GetStandingsHtml(bool withConsoleLinks, bool showTies);
    // The page into the file at the UTF-8 path (truncated when it exists); the error names the path.
    [[nodiscard]] Expected<void> WriteStandingsHtml(const std::string& path, bool withConsoleLinks, bool showTies);
    // A round's columns on the standings page: 1 for round totals, one per result, both, or 0 for
    // a view mode without a word.
    int GetRoundColumns(const CRound& round) const;

    CRound* AddRound();
    // Appends a round built elsewhere (the new-round wizard's), numbered after the others.
    CRound* AddRound(std::unique_ptr<CRound> round);
    // 1 when the round was deleted, 0 when it is not one of this championship's.
    int RemoveRound(const CRound* round);
    CRound* GetRound(int index) const { return m_rounds.Get(index); }
    int GetRoundCount() const { return m_rounds.GetCount(); }
    CRound* GetFirstRound() { return m_rounds.GetFirst(); }
    CRound* GetNextRound() { return m_rounds.GetNext(); }
    void ClearRounds() { m_rounds.Clear(); }

    CStandingsEntry* GetFirstStanding() { return m_standings.GetFirst(); }
    CStandingsEntry* GetNextStanding() { return m_standings.GetNext(); }
    int GetStandingCount() const { return m_standings.GetCount(); }
    CStandingsEntry* GetStanding(int index) const { return m_standings.Get(index); }
    void ClearStandings() { m_standings.Clear(); }
    // The first entry the record belongs to by the duplicate rule, else a new one at the end.
    CStandingsEntry* FindOrAddStanding(const CCompetitor& record);
    // The entry at the 1-based place changes places with the one before; the entries with its net
    // points then get tie orders 1, 2, ... in the new order. Nothing for place 1 or past the end.
    void MoveStandingUp(int position);

    CBaseModule* m_pModule;
    CRMComm* m_pComm;
    int32_t entityId;
    int32_t serial;
    std::string id;
    std::string name;
    std::string season;
    std::string classname;  // the "class" text, kept as read
    int32_t sort = kMostPoints;
    int32_t tie = kMostRunsWon;
    int32_t duplicate = kDuplicateNoClass;
    int32_t validmethod = kValidAll;
    int32_t viewmode = kViewEvent;
    int32_t validcount = 0;
    bool dqaszero = false;
    std::string footer1;
    std::string footer2;
    std::string footer3;

private:
    class CEntryIndex;
    // One tie rule: below 0 a first, above 0 b first, 0 not separated.
    int ApplyRule(int rule, const CStandingsEntry& a, const CStandingsEntry& b, bool descending) const;
    void BuildEntries();
    void DropResults(CStandingsEntry& entry, bool descending) const;
    void SetTieFlags(bool descending);
    bool Belongs(const CCompetitor& record, const CStandingsEntry& entry) const;

    CCursorList<CRound> m_rounds;
    CCursorList<CStandingsEntry> m_standings;
    std::map<std::string, std::map<int32_t, std::string>> m_optionWords;
};

}  // namespace ravelo::Championship
