/*
 * Ties a table view's subscription at the result manager to its observer count. The base class
 * keeps the observer list; the overrides compare its size before and after the call and send a
 * message only when it goes from none to one or from one to none.
 */
#include "framework/views/RMView.h"

#include "framework/kernel/Message.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"

namespace ravelo {

CRMView::CRMView(std::string name, uint32_t id, bool isPrivate, const CParameters& parameters, uint32_t grouping,
                 bool rawRows, CRMData& data)
    : CTTView(std::move(name), id, isPrivate, grouping, rawRows, parameters), m_data(data)
{
}

void CRMView::AddObserver(CTTViewObserver* observer)
{
    const size_t before = GetObservers().size();
    CTTView::AddObserver(observer);
    // Looking at the size afterwards means a call that added nothing sends nothing.
    if (before == 0 && GetObservers().size() == 1)
        SendKey(RM_VIEW_SUBSCRIBE);
}

void CRMView::RemoveObserver(CTTViewObserver* observer)
{
    const size_t before = GetObservers().size();
    CTTView::RemoveObserver(observer);
    // Only the observer that leaves last ends the subscription, once.
    if (before == 1 && GetObservers().empty())
        SendKey(RM_VIEW_CLOSE);
}

void CRMView::SendKey(uint16_t type)
{
    std::unique_ptr<CMessage> message = m_data.CreateMessage(type);
    WriteKey(*message);
    m_data.Send(std::move(message));
}

}  // namespace ravelo
