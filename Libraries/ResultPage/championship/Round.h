#pragma once
// One round of a championship: its scored results (typically one run each) and one record per
// competitor with a row per result. Texts are UTF-8 bytes; positions are kept as text and read
// as leading digits, an empty position as -1. Lists keep their insertion order and are walked
// with a cursor of the owning object (one walk per list at a time).
//
// Threads: the console's window thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ravelo {
class CXmlDocument;
}

namespace ravelo::Championship {

// A position text as a number: leading digits (blanks and a sign before them); an empty text -1.
int PositionOf(const std::string& text);
// Points as the documents write them: the short number form ("%g", "0" near zero).
std::string PointsText(double value);

// An owning list with a cursor: "first" resets it, "next" advances; none at the end.
template <typename T>
class CCursorList {
public:
    T* Add()
    {
        m_items.push_back(std::make_unique<T>());
        return m_items.back().get();
    }
    // Deletes the item; false when it is not in the list.
    bool Remove(const T* item)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].get() != item)
                continue;
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            if (m_cursor > i)
                --m_cursor;
            return true;
        }
        return false;
    }
    void Clear()
    {
        m_items.clear();
        m_cursor = 0;
    }
    T* GetFirst()
    {
        m_cursor = 0;
        return GetNext();
    }
    T* GetNext() { return m_cursor < m_items.size() ? m_items[m_cursor++].get() : nullptr; }
    T* Get(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
    }
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::vector<std::unique_ptr<T>>& Items() { return m_items; }
    const std::vector<std::unique_ptr<T>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<T>> m_items;
    size_t m_cursor = 0;
};

// One scored result of a round; result rows refer to it by id.
class CResult {
public:
    // At the current "result" element; an empty short name is the name's first two characters.
    void ReadXml(CXmlDocument& document);
    void WriteXml(CXmlDocument& document) const;

    int32_t id = -1;
    std::string name;
    std::string shortname;  // the column caption
};

// A competitor's row for one result of the round.
class CResultRow {
public:
    // At the current "resultrow" element; "qualified" absent, empty or -1 reads as 1.
    void ReadXml(CXmlDocument& document);
    void WriteXml(CXmlDocument& document) const;

    std::string name;
    int32_t id = -1;  // the CResult's
    double points = 0;
    std::string position;
    std::string comments;
    int32_t qualified = 1;  // 0: disqualified

    int GetPosition() const { return PositionOf(position); }
};

// One competitor's record in one round.
class CCompetitor {
public:
    // At the current "competitor" element, with its "resultrow" elements.
    void ReadXml(CXmlDocument& document);
    void WriteXml(CXmlDocument& document) const;

    CResultRow* FindResultRow(int32_t resultId) const;
    // The row of the result, appended with the defaults when there is none.
    CResultRow* GetOrAddResultRow(int32_t resultId);
    int GetPosition() const { return PositionOf(position); }
    CCursorList<CResultRow>& Rows() { return m_rows; }
    const CCursorList<CResultRow>& Rows() const { return m_rows; }

    std::string firstname;
    std::string lastname;
    std::string registration;
    std::string driverregistration;
    std::string no;
    std::string classname;  // the record's "class"
    std::string transponder;
    std::string position;
    int32_t tiesolver = 0;  // the manual tie order, 0: none

private:
    CCursorList<CResultRow> m_rows;
};

class CRound {
public:
    // Becomes a copy of other, as its stored form holds it (index included).
    void CopyFrom(const CRound& other);
    // At the current "round" element: its results, then the competitors after the last result.
    void ReadXml(CXmlDocument& document);
    // Adds a "round" element after the current one, with its results and competitors inside.
    void WriteXml(CXmlDocument& document) const;

    CCompetitor* AddCompetitor() { return m_competitors.Add(); }
    void RemoveCompetitor(const CCompetitor* record) { m_competitors.Remove(record); }
    CCompetitor* GetFirstCompetitor() { return m_competitors.GetFirst(); }
    // With a record: the one after it (none for the last or an absent one); without: the cursor's next.
    CCompetitor* GetNextCompetitor(const CCompetitor* record = nullptr);
    // The one before (none for the first); the last one for an absent record.
    CCompetitor* GetPreviousCompetitor(const CCompetitor* record) const;
    int GetCompetitorCount() const { return m_competitors.GetCount(); }
    // Deletes the records of other classes (bytes compared); when any went, the rest are ordered
    // by place and renumbered from 1, records without a place keeping none.
    void KeepClasses(const std::vector<std::string>& classes);

    CResult* AddResult() { return m_results.Add(); }
    CResult* GetResult(int index) const { return m_results.Get(index); }
    int GetResultCount() const { return m_results.GetCount(); }
    CResult* GetFirstResult() { return m_results.GetFirst(); }
    CResult* GetNextResult() { return m_results.GetNext(); }
    CCursorList<CCompetitor>& Competitors() { return m_competitors; }
    const CCursorList<CCompetitor>& Competitors() const { return m_competitors; }
    const CCursorList<CResult>& Results() const { return m_results; }

    std::string name;
    std::string importdate;
    std::string date;
    std::string date_iso_8601;
    std::string description;
    int index = 0;  // 1 for the first round; not stored

private:
    CCursorList<CCompetitor> m_competitors;
    CCursorList<CResult> m_results;
};

// How a round is listed: its name, and where another round of its championship has the same
// name (two runs of one event) the names of its results after it, so that the two differ.
std::string RoundLabel(const CRound& round, bool nameShared);
// The labels of a championship's rounds, in their order.
std::vector<std::string> RoundLabels(const std::vector<const CRound*>& rounds);

}  // namespace ravelo::Championship
