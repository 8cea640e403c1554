/*
 * Decodes the camera server's messages into box records and passes each decoded body to the
 * observers attached to that box. The container owns its boxes through m_boxes, while m_ordered
 * and m_changed hold plain pointers into it, so the lists are emptied before the map. ReadList
 * builds the set of boxes, and ReadChanges updates known ones and asks for the list, which goes
 * out once until Clear resets the flag.
 */
#include "Libraries/TimingPage/camera/CameraBox.h"

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CCameraBox::~CCameraBox() { DetachAllObservers(this); }

bool CCameraBox::HandleMessage(CMessage& message)
{
    switch (message.GetType()) {
    case 515:
    case 516: {
        CBaseFrameData frame;
        frame.Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        const bool setup = message.GetType() == 515;
        Walk([&](CCameraBoxObserver* o) { setup ? o->OnSetupImage(frame) : o->OnTimingImage(frame); });
        return true;
    }
    case 518: {
        uint32_t value = 0;
        std::string text;
        message.Read(value).ReadText(text);
        if (message.IsReadFailed())
            return false;
        Walk([&](CCameraBoxObserver* o) { o->OnText(value, text); });
        return true;
    }
    case 519: {
        CBaseCameraStatus status;
        status.Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        // Stored only after a complete read, so a short body keeps the previous status, and before
        // the walk, so GetStatus already returns the new one inside OnStatus.
        m_status = status;
        Walk([&](CCameraBoxObserver* o) { o->OnStatus(m_status); });
        return true;
    }
    default:
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(message.GetType()),
                   static_cast<unsigned>(message.GetSourceModule()), static_cast<unsigned>(message.GetDestModule()));
        // An unknown type still counts as handled; false is kept for bodies that end early.
        return true;
    }
}

CCameraBoxObserver::~CCameraBoxObserver() { UnlinkAllSubjects(this); }

void CCameraBoxObserver::AttachBox(CCameraBox* box)
{
    if (box != nullptr)
        box->AddObserver(this);
}

void CCameraBoxObserver::DetachBox(CCameraBox* box)
{
    if (box != nullptr)
        box->RemoveObserver(this);
}

void CCameraBoxContainer::Clear()
{
    m_ordered.clear();
    m_changed.clear();
    m_boxes.clear();
    m_requested = false;
}

CCameraBox* CCameraBoxContainer::FindBox(int64_t id) const
{
    const auto found = m_boxes.find(id);
    return found == m_boxes.end() ? nullptr : found->second.get();
}

void CCameraBoxContainer::RequestList()
{
    if (m_requested || m_descriptor.module == nullptr || !m_descriptor.enabled)
        return;
    // Set before sending, so a nested call returns at the check above.
    m_requested = true;
    auto* message =
        new CMessage(m_descriptor.messageBase, m_descriptor.sourceModule, m_descriptor.kernel, m_descriptor.computer);
    if (m_descriptor.parameter != -1)
        message->Write(m_descriptor.parameter);
    m_descriptor.module->SendMessage(message);
}

bool CCameraBoxContainer::ReadList(CMessage& message, bool replace)
{
    if (replace) {
        m_ordered.clear();
        m_changed.clear();
        m_boxes.clear();
        // With a parameter in use, a full list carries an int32 ahead of the count. It must be
        // read here or it would be taken for the count; its value is not compared.
        if (m_descriptor.parameter != -1) {
            int32_t echo = 0;
            message.Read(echo);
        }
    }
    uint32_t count = 0;
    message.Read(count);
    // Each entry needs 8 bytes of id plus the smallest body. Dividing the remaining size avoids
    // the overflow that multiplying a huge count could cause. A count of 0 passes.
    if (message.IsReadFailed() || count > message.GetRemaining() / (8 + CBaseCameraBox::kMinBodySize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t id = 0;
        message.Read(id);
        auto box = std::make_unique<CCameraBox>(id);
        box->Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        // try_emplace leaves box unmoved when the id exists, so the branch below can still copy
        // from it. Only the base record is copied, which keeps the observers and status.
        const auto [at, added] = m_boxes.try_emplace(id, std::move(box));
        if (!added) {
            // A repeated id in one list: the later body wins, the box keeps its place.
            *static_cast<CBaseCameraBox*>(at->second.get()) = static_cast<const CBaseCameraBox&>(*box);
            continue;
        }
        m_ordered.push_back(at->second.get());
        m_changed.push_back(at->second.get());
    }
    return true;
}

bool CCameraBoxContainer::ReadChanges(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    if (message.IsReadFailed() || count > message.GetRemaining() / (8 + CBaseCameraBox::kMinBodySize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t id = 0;
        message.Read(id);
        RequestList();
        CCameraBox* box = FindBox(id);
        if (box != nullptr) {
            box->Serialize(message, true);
            m_changed.push_back(box);
        } else {
            // The unknown box's body must still be consumed, or the next id would be read from its
            // middle.
            CBaseCameraBox scratch(id);
            scratch.Serialize(message, true);
        }
        if (message.IsReadFailed())
            return false;
    }
    return true;
}

}  // namespace ravelo
