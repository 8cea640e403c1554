/*
 * Finds or makes views and keeps them in a map ordered by id that is their sole owner; callers get
 * plain pointers that hold until the view is deleted. GetView searches the map and passes a miss
 * to the virtual CreateView. Both delete paths empty the map before a view's destructor runs,
 * because observers told of it can call back into this list.
 */
#include "framework/views/TTViewList.h"

#include "framework/kernel/Parameters.h"

namespace ravelo {

CTTViewList::CTTViewList() = default;

// Deletes while m_views is still alive, so an observer's lookup meets an empty list, not a map
// under destruction.
CTTViewList::~CTTViewList() { DeleteAllViews(); }

CTTView* CTTViewList::GetView(const std::string& name, bool isPrivate, const CParameters& parameters, uint32_t grouping)
{
    // Private requests skip the search, so two with the same name and parameters get two views.
    if (!isPrivate) {
        for (const auto& [id, view] : m_views) {
            if (view->GetName() == name && view->HasSameParameters(parameters) && !view->IsPrivate() &&
                view->GetGrouping() == grouping)
                return view.get();
        }
    }
    // After 2^32 views the counter wraps; ids still in use are passed over.
    while (m_views.count(m_nextId) != 0)
        ++m_nextId;
    const uint32_t id = m_nextId++;
    CTTView* view =
        m_views.emplace(id, CreateView(name, id, isPrivate, parameters, grouping, false)).first->second.get();
    return view;
}

CTTView* CTTViewList::GetView(const std::string& name, bool isPrivate, uint32_t grouping)
{
    return GetView(name, isPrivate, CParameters(), grouping);
}

std::unique_ptr<CTTView> CTTViewList::CreateView(const std::string& name, uint32_t id, bool isPrivate,
                                                 const CParameters& parameters, uint32_t grouping, bool rawRows)
{
    return std::make_unique<CTTView>(name, id, isPrivate, grouping, rawRows, parameters);
}

bool CTTViewList::IsAnyViewWaiting() const
{
    for (const auto& entry : m_views) {
        if (entry.second->IsWaiting())
            return true;
    }
    return false;
}

void CTTViewList::DeleteAllViews()
{
    // Taken out first: an observer told of a deleted view may ask this list again.
    std::map<uint32_t, std::unique_ptr<CTTView>> views = std::move(m_views);
    // A moved-from map is valid but not promised to be empty, so the clear makes sure of it.
    m_views.clear();
    for (auto& entry : views)
        entry.second.reset();
}

void CTTViewList::DeleteView(uint32_t id)
{
    const auto it = m_views.find(id);
    if (it == m_views.end())
        return;
    // Out of the list first, as DeleteAllViews does.
    std::unique_ptr<CTTView> view = std::move(it->second);
    m_views.erase(it);
    view.reset();
}

CTTView* CTTViewList::FindView(uint32_t id) const
{
    const auto it = m_views.find(id);
    return it == m_views.end() ? nullptr : it->second.get();
}

}  // namespace ravelo
