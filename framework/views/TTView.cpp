#include "framework/views/TTView.h"

#include <algorithm>
#include <set>
#include <utility>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

namespace {

// Registers a notification's walk position with its view for as long as the walk lasts.
class CWalkRegistration {
public:
    CWalkRegistration(std::vector<size_t*>& walks, size_t& position) : m_walks(walks), m_position(&position)
    {
        m_walks.push_back(m_position);
    }
    ~CWalkRegistration() { std::erase(m_walks, m_position); }
    CWalkRegistration(const CWalkRegistration&) = delete;
    CWalkRegistration& operator=(const CWalkRegistration&) = delete;

private:
    std::vector<size_t*>& m_walks;
    size_t* m_position;
};

// Reads the id of each of count rows and hands it to read, which reads the
// rest of the row; stops at the first failed read, so a count from the
// message only bounds the loop.
template <class F>
void ReadRows(CTTBuffer& buffer, uint32_t count, F&& read)
{
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t id = 0;
        buffer.Read(id);
        if (buffer.IsReadFailed())
            return;
        read(id);
    }
}

}  // namespace

CTTView::CTTView(std::string name, uint32_t id, bool isPrivate, uint32_t grouping, bool rawRows,
                 const CParameters& parameters)
    : m_name(std::move(name)),
      m_id(id),
      m_parameters(parameters),
      m_private(isPrivate),
      m_grouping(grouping),
      m_rawRows(rawRows)
{
}

CTTView::~CTTView()
{
    m_parameters.Reset();
    Clear();
    const std::vector<CTTViewObserver*> observers = std::move(m_observers);
    m_observers.clear();
    for (CTTViewObserver* observer : observers)
        observer->ForgetView(this);
}

// --- Observers -----------------------------------------------------------------------

template <class F>
void CTTView::ForEachObserver(F&& call)
{
    // The position moves back when an observer leaves during the walk, so
    // that every remaining observer is called once.
    size_t i = 0;
    CWalkRegistration registration(m_walks, i);
    for (; i < m_observers.size(); ++i)
        call(*m_observers[i]);
}

void CTTView::NotifyChanging(int code)
{
    ForEachObserver([&](CTTViewObserver& observer) { observer.OnViewChanging(code, *this); });
}

void CTTView::NotifyChanged(int code)
{
    ForEachObserver([&](CTTViewObserver& observer) { observer.OnViewUpdate(code, *this); });
}

void CTTView::AddObserver(CTTViewObserver* observer)
{
    if (observer == nullptr)
        return;
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
    if (!m_columns.empty()) {
        observer->OnViewOpened(*this);
        observer->OnViewUpdate(kNotifyWholeRowSet, *this);
    }
}

void CTTView::RemoveObserver(CTTViewObserver* observer)
{
    const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) {
        const size_t index = static_cast<size_t>(it - m_observers.begin());
        m_observers.erase(it);
        // Unsigned wrap-around is intended: a walk at 0 goes on at 0.
        for (size_t* walk : m_walks) {
            if (index <= *walk)
                --*walk;
        }
    }
    if (m_observers.empty()) {
        Clear();
        m_parameters.Reset();
        m_name.clear();
        m_waiting = false;
    }
}

// --- Layout and information texts ----------------------------------------------------

void CTTView::Clear()
{
    m_ordered.clear();
    m_changed.clear();
    m_removed.clear();
    m_separators.clear();
    m_rows.clear();
    m_templateRow.reset();
    m_columns.clear();
    m_groups.clear();
    m_infoTexts.clear();
}

void CTTView::RefuseLayout(const char* reason, uint32_t value)
{
    Clear();
    DebugPrint("View \"%s\" (%u): layout refused, %s %u\n", m_name.c_str(), m_id, reason, value);
}

void CTTView::SerializeLayout(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_groups.size()));
        for (const auto& group : m_groups)
            group->Serialize(buffer, false);
        buffer.Write(static_cast<uint32_t>(m_columns.size()));
        for (const auto& column : m_columns)
            column->Serialize(buffer, false);
        return;
    }
    Clear();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto group = std::make_unique<CTTColumnGroup>();
        group->Serialize(buffer, true);
        m_groups.push_back(std::move(group));
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto column = std::make_unique<CTTColumn>();
        column->Serialize(buffer, true);
        // Rows of a column without a cell kind could not be read in step.
        if (column->GetType() >= kCellTypeCount) {
            RefuseLayout("column type", column->GetType());
            return;
        }
        m_columns.push_back(std::move(column));
    }
    if (buffer.IsReadFailed()) {
        RefuseLayout("cut short after columns:", static_cast<uint32_t>(m_columns.size()));
        return;
    }
    m_templateRow = std::make_unique<CTTViewRow>(CTTViewRow::kNoId, m_rawRows);
    for (const auto& column : m_columns)
        m_templateRow->AddCell(CreateViewCell(column->GetType()));
    ResolveFilterColumns();
    if (!m_sortKey.empty())
        m_sortIndex = FindColumnIndex(m_sortKey);
    ForEachObserver([&](CTTViewObserver& observer) { observer.OnViewOpened(*this); });
}

void CTTView::SerializeInfo(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_infoTexts.size()));
        for (const auto& [key, text] : m_infoTexts)
            buffer.Write(key).WriteText(text).WriteText(text);
        return;
    }
    m_infoTexts.clear();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        int32_t key = 0;
        std::string text;
        buffer.Read(key).ReadText(text);
        buffer.ReadText(nullptr, 0);  // the repeated text
        if (buffer.IsReadFailed())
            break;
        m_infoTexts[key] = std::move(text);
    }
}

void CTTView::Serialize(CTTBuffer& buffer, bool read)
{
    SerializeInfo(buffer, read);
    SerializeRows(buffer, read);
}

void CTTView::WriteKey(CTTBuffer& buffer) const
{
    buffer.WriteText(m_name).Write(m_id);
    m_parameters.Write(buffer);
}

// --- Rows ------------------------------------------------------------------------------

std::unique_ptr<CTTViewRow> CTTView::NewRow(uint32_t id) const
{
    auto row = std::make_unique<CTTViewRow>(id, m_rawRows);
    row->FillFromTemplate(*m_templateRow);
    return row;
}

void CTTView::SkipRow(CTTBuffer& buffer) const { NewRow(CTTViewRow::kNoId)->Serialize(buffer, true); }

void CTTView::TakeOutOfOrdered(const CTTViewRow* row)
{
    const auto it = std::find(m_ordered.begin(), m_ordered.end(), row);
    if (it != m_ordered.end())
        m_ordered.erase(it);
}

bool CTTView::IsOrdered(const CTTViewRow* row) const
{
    return std::find(m_ordered.begin(), m_ordered.end(), row) != m_ordered.end();
}

CTTViewRow* CTTView::FindRow(uint32_t id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second.get();
}

void CTTView::SerializeRows(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_rows.size()));
        for (const auto& entry : m_rows)
            entry.second->Serialize(buffer, false);
        return;
    }
    m_waiting = false;
    if (m_observers.empty() || !m_templateRow)
        return;
    RemoveSeparatorRows();
    NotifyChanging(kNotifyWholeRowSet);
    if (!m_templateRow)
        return;  // the last observer left during the notification
    std::set<uint32_t> leftover;
    for (const auto& entry : m_rows)
        leftover.insert(leftover.end(), entry.first);
    uint32_t count = 0;
    buffer.Read(count);
    ReadRows(buffer, count, [&](uint32_t id) {
        CTTViewRow* row = FindRow(id);
        if (row == nullptr) {
            auto created = NewRow(id);
            created->Serialize(buffer, true);
            if (buffer.IsReadFailed())
                return;
            row = created.get();
            m_rows.emplace(id, std::move(created));
            m_ordered.push_back(row);
        } else {
            leftover.erase(id);
            row->Serialize(buffer, true);
        }
        m_changed.push_back(row);
    });
    // A set cut short says nothing about the rows it did not reach: they stay.
    if (!buffer.IsReadFailed()) {
        for (uint32_t id : leftover) {
            TakeOutOfOrdered(FindRow(id));
            m_rows.erase(id);
        }
    }
    Sort();
    if (m_filterActive && m_private) {
        ResolveFilterColumns();
        for (const auto& entry : m_rows)
            m_changed.push_back(entry.second.get());
        ApplyFilter();
        m_changed.clear();
    }
    ApplyFilter();
    InsertSeparatorRows();
    NotifyChanged(kNotifyWholeRowSet);
    m_changed.clear();
    // Separator rows given up here are gone with the old table: observers rebuild from the ordered rows.
    m_removed.clear();
}

bool CTTView::BeginRowMessage(CTTBuffer& buffer, int code, uint32_t& count)
{
    NotifyChanging(code);
    if (!m_templateRow)
        return false;  // the last observer left during the notification
    SerializeInfo(buffer, true);
    RemoveSeparatorRows();
    count = 0;
    buffer.Read(count);
    return true;
}

void CTTView::ReportRemovedRows()
{
    if (m_removed.empty())
        return;
    NotifyChanged(kNotifyRowsRemoved);
    m_removed.clear();
}

void CTTView::ApplyAddedRows(CTTBuffer& buffer)
{
    if (m_observers.empty() || !m_templateRow || m_waiting)
        return;
    uint32_t count = 0;
    if (!BeginRowMessage(buffer, kNotifyRowsAdded, count))
        return;
    // Rows the view holds already: read over and reported as changed, so that
    // the map keeps one row per id and the ordered list only rows of the map.
    std::vector<CTTViewRow*> reread;
    ReadRows(buffer, count, [&](uint32_t id) {
        if (CTTViewRow* held = FindRow(id)) {
            held->Serialize(buffer, true);
            if (std::find(reread.begin(), reread.end(), held) == reread.end())
                reread.push_back(held);
            return;
        }
        auto row = NewRow(id);
        row->Serialize(buffer, true);
        if (buffer.IsReadFailed())
            return;
        CTTViewRow* added = row.get();
        m_rows.emplace(id, std::move(row));
        m_ordered.push_back(added);
        m_changed.push_back(added);
    });
    Sort();
    ApplyFilter();
    SortRows(reread);
    FilterRows(reread);
    InsertSeparatorRows();
    NotifyChanged(kNotifyRowsAdded);
    m_changed.clear();
    if (!reread.empty() && m_templateRow) {
        m_changed = std::move(reread);
        NotifyChanged(kNotifyRowsChanged);
        m_changed.clear();
    }
    ReportRemovedRows();
}

void CTTView::ApplyChangedRows(CTTBuffer& buffer)
{
    if (m_observers.empty() || !m_templateRow || m_waiting)
        return;
    uint32_t count = 0;
    if (!BeginRowMessage(buffer, kNotifyRowsChanged, count))
        return;
    ReadRows(buffer, count, [&](uint32_t id) {
        if (CTTViewRow* held = FindRow(id)) {
            held->Serialize(buffer, true);
            m_changed.push_back(held);
        } else {
            SkipRow(buffer);
        }
    });
    Sort();
    ApplyFilter();
    InsertSeparatorRows();
    if (!m_changed.empty()) {
        NotifyChanged(kNotifyRowsChanged);
        m_changed.clear();
    }
    ReportRemovedRows();
}

void CTTView::ApplyRemovedRows(CTTBuffer& buffer)
{
    if (m_observers.empty() || !m_templateRow)
        return;
    uint32_t count = 0;
    if (!BeginRowMessage(buffer, kNotifyRowsRemoved, count))
        return;
    ReadRows(buffer, count, [&](uint32_t id) {
        const auto it = m_rows.find(id);
        if (it == m_rows.end()) {
            SkipRow(buffer);
            return;
        }
        it->second->Serialize(buffer, true);
        TakeOutOfOrdered(it->second.get());
        m_removed.push_back(std::move(it->second));
        m_rows.erase(it);
    });
    InsertSeparatorRows();
    if (!m_changed.empty()) {
        NotifyChanged(kNotifyRowsChanged);
        m_changed.clear();
    }
    ReportRemovedRows();
}

// --- Group separator rows ----------------------------------------------------------------

void CTTView::RemoveSeparatorRows()
{
    if (m_separators.empty())
        return;
    std::erase_if(m_ordered, [this](const CTTViewRow* row) {
        return row->GetId() == CTTViewRow::kNoId &&
               std::any_of(m_separators.begin(), m_separators.end(),
                           [row](const std::unique_ptr<CTTViewRow>& separator) { return separator.get() == row; });
    });
}

void CTTView::InsertSeparatorRows()
{
    if (m_grouping == 0 || m_infoTexts.empty() || !m_templateRow)
        return;
    const size_t wanted = 2 * m_infoTexts.size();
    while (m_separators.size() < wanted)
        m_separators.push_back(NewRow(CTTViewRow::kNoId));
    if (m_separators.size() > wanted) {
        const auto surplus = static_cast<std::ptrdiff_t>(m_separators.size() - wanted);
        for (auto it = m_separators.begin(); it != m_separators.begin() + surplus; ++it)
            m_removed.push_back(std::move(*it));
        m_separators.erase(m_separators.begin(), m_separators.begin() + surplus);
    }
    for (const auto& separator : m_separators)
        m_changed.push_back(separator.get());

    // Before each run of one group: an empty line and the group's header,
    // while pairs are left; a group without an information text gets none.
    std::vector<CTTViewRow*> ordered;
    ordered.reserve(m_ordered.size() + wanted);
    uint32_t previous = CTTViewRow::kNoGroup;
    size_t next = 0;
    for (CTTViewRow* row : m_ordered) {
        const uint32_t group = row->GetGroup();
        if (group != previous) {
            if (next < wanted && m_infoTexts.count(static_cast<int32_t>(group)) != 0) {
                CTTViewRow* blank = m_separators[next++].get();
                CTTViewRow* header = m_separators[next++].get();
                blank->SetGroup(CTTViewRow::kNoGroup);
                header->SetGroup(group);
                ordered.push_back(blank);
                ordered.push_back(header);
            }
            previous = group;
        }
        ordered.push_back(row);
    }
    m_ordered.swap(ordered);
}

// --- Lookups --------------------------------------------------------------------------------

const CTTColumn* CTTView::FindColumn(std::string_view key) const
{
    for (const auto& column : m_columns) {
        if (column->GetKey() == key)
            return column.get();
    }
    return nullptr;
}

int CTTView::FindColumnIndex(std::string_view key) const
{
    const CTTColumn* column = FindColumn(key);
    return column == nullptr ? -1 : static_cast<int>(column->GetId());
}

const CTTColumn* CTTView::GetColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

const CTTColumnGroup* CTTView::GetColumnGroup(int index) const
{
    if (index < 0 || index >= GetColumnGroupCount())
        return nullptr;
    return m_groups[static_cast<size_t>(index)].get();
}

CTTViewCell* CTTView::GetCell(const CTTViewRow& row, std::string_view key) const
{
    const int index = FindColumnIndex(key);
    return index < 0 ? nullptr : row.GetCell(index);
}

const std::string& CTTView::GetInfoText(int32_t key) const
{
    static const std::string kNone;
    const auto it = m_infoTexts.find(key);
    return it == m_infoTexts.end() ? kNone : it->second;
}

}  // namespace ravelo
