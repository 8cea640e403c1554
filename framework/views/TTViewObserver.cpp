/*
 * Keeps the observer's half of a two-way link: m_views here and the view's own observers change
 * together. A view under destruction comes in through ForgetView, which changes this side alone.
 */
#include "framework/views/TTViewObserver.h"

#include <algorithm>

#include "framework/views/TTView.h"

namespace ravelo {

CTTViewObserver::~CTTViewObserver()
{
    // The loop walks a local list, so changes to m_views during RemoveObserver cannot upset it.
    const std::vector<CTTView*> views = std::move(m_views);
    m_views.clear();
    for (CTTView* view : views)
        view->RemoveObserver(this);
}

void CTTViewObserver::AttachView(CTTView* view)
{
    if (view == nullptr)
        return;
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
    view->AddObserver(this);
}

void CTTViewObserver::DetachView(CTTView* view)
{
    if (view == nullptr)
        return;
    std::erase(m_views, view);
    view->RemoveObserver(this);
}

void CTTViewObserver::ForgetView(CTTView* view)
{
    std::erase(m_views, view);
    if (view != nullptr)
        OnViewDeleted(*view);
}

}  // namespace ravelo
