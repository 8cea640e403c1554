#include "Libraries/ResultPage/championship/Round.h"

#include <algorithm>

#include "framework/kernel/TextConversion.h"

namespace ravelo::Championship {

int PositionOf(const std::string& text) { return text.empty() ? -1 : ParseWholeNumber(text); }

CResultRow* CCompetitor::FindResultRow(int32_t resultId) const
{
    for (const auto& row : m_rows.Items())
        if (row->id == resultId)
            return row.get();
    return nullptr;
}

CResultRow* CCompetitor::GetOrAddResultRow(int32_t resultId)
{
    if (CResultRow* row = FindResultRow(resultId))
        return row;
    CResultRow* row = m_rows.Add();
    row->id = resultId;
    return row;
}

CCompetitor* CRound::GetNextCompetitor(const CCompetitor* record)
{
    if (record == nullptr)
        return m_competitors.GetNext();
    const int index = m_competitors.IndexOf(record);
    return index < 0 ? nullptr : m_competitors.Get(index + 1);
}

CCompetitor* CRound::GetPreviousCompetitor(const CCompetitor* record) const
{
    const int index = m_competitors.IndexOf(record);
    if (index < 0)
        return m_competitors.Get(m_competitors.GetCount() - 1);
    return m_competitors.Get(index - 1);
}

void CRound::KeepClasses(const std::vector<std::string>& classes)
{
    auto& records = m_competitors.Items();
    const size_t before = records.size();
    std::erase_if(records, [&](const std::unique_ptr<CCompetitor>& record) {
        return std::find(classes.begin(), classes.end(), record->classname) == classes.end();
    });
    if (records.size() == before)
        return;
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        const int pa = a->GetPosition();
        const int pb = b->GetPosition();
        if ((pa > 0) != (pb > 0))
            return pa > 0;
        return pa > 0 && pa < pb;
    });
    int counter = 1;
    for (auto& record : records) {
        if (record->GetPosition() != -1)
            record->position = std::to_string(counter);
        ++counter;
    }
}

}  // namespace ravelo::Championship
