/*
 * AddGroup builds an entry record by record and raises a tally for each of the record's
 * identifying texts, which MostCommon later reads to pick the text to show. Look-ups by round or
 * result compare addresses, so a caller must pass the very object that the group or item refers
 * to. A missing row, round or competitor gives zero points, an empty text or position -1, and a
 * look-up without a match gives null.
 */
#include "Libraries/ResultPage/championship/StandingsEntry.h"

namespace ravelo::Championship {

double CPointsItem::GetPoints(bool disqualifiedAsZero) const
{
    if (row == nullptr || (disqualifiedAsZero && row->qualified == 0))
        return 0;
    return row->points;
}

const std::string& CPointsItem::GetPositionText() const
{
    // Static because the method returns a reference, which must stay valid after the call when
    // there is no row.
    static const std::string kNone;
    return row != nullptr ? row->position : kNone;
}

CPointsItem* CPointsGroup::FindItemForResult(const CResult* result) const
{
    for (const auto& item : m_items.Items())
        if (item->result == result)
            return item.get();
    return nullptr;
}

CPointsItem* CPointsGroup::GetLastItem() const { return m_items.Get(m_items.GetCount() - 1); }

std::string CPointsGroup::GetPositionText() const
{
    return round != nullptr && competitor != nullptr ? competitor->position : std::string();
}

int CPointsGroup::GetPosition() const { return round != nullptr ? PositionOf(GetPositionText()) : -1; }

// The places 1 to 3 exist from the start with count 0, so a walk over either map meets them even
// without a podium.
CStandingsEntry::CStandingsEntry() : runPlaces{{1, 0}, {2, 0}, {3, 0}}, roundPlaces{{1, 0}, {2, 0}, {3, 0}} {}

CPointsGroup* CStandingsEntry::AddGroup(CCompetitor* record, CRound* round)
{
    CPointsGroup* group = m_groups.Add();
    group->competitor = record;
    group->round = round;
    if (record != nullptr) {
        // A text not seen before starts at 0 and becomes 1. The tally copies the text, so a later
        // change to the record is not counted.
        ++m_counts[kNo][record->no];
        ++m_counts[kClass][record->classname];
        ++m_counts[kFirstName][record->firstname];
        ++m_counts[kLastName][record->lastname];
        ++m_counts[kDriverRegistration][record->driverregistration];
    }
    return group;
}

CPointsGroup* CStandingsEntry::GetGroupForRound(const CRound* round) const
{
    for (const auto& group : m_groups.Items())
        if (group->round == round)
            return group.get();
    return nullptr;
}

std::string CStandingsEntry::MostCommon(EField field) const
{
    const std::string* best = nullptr;
    int count = 0;
    // The map walks in byte order: a later text wins only with a higher count.
    for (const auto& [text, n] : m_counts[field]) {
        if (n > count) {
            best = &text;
            count = n;
        }
    }
    return best != nullptr ? *best : std::string();
}

std::string CStandingsEntry::GetFullName() const
{
    const std::string first = GetFirstName();
    // Without a first name the last name stands alone, with no leading space.
    return first.empty() ? GetLastName() : first + " " + GetLastName();
}

}  // namespace ravelo::Championship
