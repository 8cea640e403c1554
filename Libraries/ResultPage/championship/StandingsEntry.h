#pragma once
// One line of a championship's standings: the competitor records of the rounds that the
// championship's duplicate rule joins, one points group per record, each with an item per scored
// result. Groups and items refer into the rounds, which own what they point at. The entry keeps
// the counts of its records' identifying fields, so that its most common values need no recount.
//
// Threads: the console's window thread only.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "Libraries/ResultPage/championship/Round.h"

namespace ravelo::Championship {

class CPointsItem {
public:
    // The row's points; 0 for a disqualified row when asked.
    double GetPoints(bool disqualifiedAsZero) const;
    const std::string& GetPositionText() const;
    int GetPosition() const { return PositionOf(GetPositionText()); }

    CResultRow* row = nullptr;
    CResult* result = nullptr;
    int32_t valid = 1;  // 0: dropped
};

class CPointsGroup {
public:
    CPointsItem* FindItemForResult(const CResult* result) const;
    CPointsItem* GetLastItem() const;
    // The record's round position; empty (and -1) without a round.
    std::string GetPositionText() const;
    int GetPosition() const;
    CCursorList<CPointsItem>& Items() { return m_items; }
    const CCursorList<CPointsItem>& Items() const { return m_items; }

    int32_t valid = 1;  // 0: the round is dropped
    CCompetitor* competitor = nullptr;
    CRound* round = nullptr;
    double total = 0;

private:
    CCursorList<CPointsItem> m_items;
};

class CStandingsEntry {
public:
    CStandingsEntry();

    // A group for the record of the round; its fields count for the most common values.
    CPointsGroup* AddGroup(CCompetitor* record, CRound* round);
    CPointsGroup* GetFirstGroup() { return m_groups.GetFirst(); }
    CPointsGroup* GetNextGroup() { return m_groups.GetNext(); }
    int GetGroupCount() const { return m_groups.GetCount(); }
    const CCursorList<CPointsGroup>& Groups() const { return m_groups; }
    CPointsGroup* GetGroupForRound(const CRound* round) const;
    CPointsGroup* GetLastGroup() const { return m_groups.Get(m_groups.GetCount() - 1); }

    // The most common text of the field among the records (bytes compared; on equal counts the
    // first in byte order); empty without groups.
    std::string GetNo() const { return MostCommon(kNo); }
    std::string GetClass() const { return MostCommon(kClass); }
    std::string GetFirstName() const { return MostCommon(kFirstName); }
    std::string GetLastName() const { return MostCommon(kLastName); }
    std::string GetDriverRegistration() const { return MostCommon(kDriverRegistration); }
    std::string GetFullName() const;
    double GetNetPoints(bool net) const { return net ? total - dropped : total; }

    double total = 0;
    double dropped = 0;
    int32_t position = 0;
    double gapToLeader = 0;
    double gapToPrevious = 0;
    int32_t decidedByRule = 0;
    int32_t tied = 0;
    std::map<int, int> runPlaces;    // place 1, 2, 3: how often
    std::map<int, int> roundPlaces;  // place 1, 2, 3: how often
    double bestRound = 0;
    double worstRound = std::ldexp(1.0, 63);

private:
    enum EField { kNo, kClass, kFirstName, kLastName, kDriverRegistration, kFieldCount };
    std::string MostCommon(EField field) const;

    CCursorList<CPointsGroup> m_groups;
    std::map<std::string, int> m_counts[kFieldCount];
};

}  // namespace ravelo::Championship
