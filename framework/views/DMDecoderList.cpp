/*
 * Applies the decoder manager's messages to a local set of decoders and tells the observers of
 * m_comm about the result. Each handler reads the decoder id first, finds or makes the decoder,
 * lets it read the rest of the message and notifies only afterwards, so that observers see the new
 * values. Local edits take the opposite path: ModifyDecoder puts a copy on the change set and
 * Commit sends it, while the held decoder keeps its values until a message from the manager
 * changes them.
 */
#include "framework/views/DMDecoderList.h"

#include <memory>

#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"

namespace ravelo {

CDMDecoderList::CDMDecoderList(CDMComm* comm) : m_comm(comm) {}

CDMDecoderList::~CDMDecoderList() { Clear(); }

void CDMDecoderList::Clear()
{
    // The arrival order goes first because its pointers refer to decoders that the owning map
    // deletes on the next line.
    m_arrival.Clear();
    m_decoders.RemoveAll();
}

CDMDecoder* CDMDecoderList::GetAt(int index)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return index < 0 ? nullptr : m_arrival.GetAt(static_cast<unsigned>(index));
}

CDMDecoder* CDMDecoderList::Obtain(uint32_t id, bool& made)
{
    made = false;
    if (CDMDecoder* held = m_decoders.Lookup(id))
        return held;
    made = true;
    auto decoder = std::make_unique<CDMDecoder>(id);
    CDMDecoder* stored = decoder.get();
    // Ownership passes to the map here; the arrival order gets the plain pointer.
    m_decoders.SetAt(id, decoder.release());
    m_arrival.Add(stored);
    return stored;
}

void CDMDecoderList::Discard(CDMDecoder* decoder)
{
    m_arrival.Remove(decoder);
    // RemoveKey only takes the entry out, so the delete is still needed, and it comes last because
    // the key is read from the decoder.
    m_decoders.RemoveKey(decoder->m_id);
    delete decoder;
}

void CDMDecoderList::OnDecoderMessage(CMessage& message)
{
    switch (message.GetType()) {
    case DM_DECODER_LIST:
        OnDecoderList(message);
        break;
    case DM_DECODER_ADD:
        OnDecoderAdded(message);
        break;
    case DM_DECODER_MODIFY:
        OnDecoderModified(message);
        break;
    case DM_DECODER_SYNC:
        OnDecoderSync(message);
        break;
    default:
        break;
    }
}

void CDMDecoderList::OnDecoderList(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        if (message.IsReadFailed())
            break;
        bool made = false;
        CDMDecoder* decoder = Obtain(id, made);
        // An entry is a full form followed by a sync block. If either is cut short, a decoder made
        // for this entry is taken out again, but one held before stays.
        if (!decoder->ReadFullForm(message) || !decoder->ReadSyncBlock(message)) {
            if (made)
                Discard(decoder);
            break;
        }
    }
    // The time base follows the last entry, so it can be read only when every entry before it was
    // complete.
    if (!message.IsReadFailed())
        m_comm->ReadTimeBase(message);
    // Sent for a shortened list too: if the third of three entries is cut off, the first two
    // remain and observers still hear of the load.
    m_comm->Notify([](CDMCommObserver* o) { o->OnDecodersLoaded(); });
}

void CDMDecoderList::OnDecoderAdded(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    bool made = false;
    // An id already held is read into the same object and is still announced as added.
    CDMDecoder* decoder = Obtain(id, made);
    if (!decoder->ReadFullForm(message)) {
        if (made)
            Discard(decoder);
        return;
    }
    m_comm->Notify([&](CDMCommObserver* o) { o->OnDecoderAdded(decoder); });
}

void CDMDecoderList::OnDecoderModified(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CDMDecoder* decoder = message.IsReadFailed() ? nullptr : m_decoders.Lookup(id);
    if (decoder == nullptr)
        return;
    // ReadFullForm overwrites the decoder in place, so the old values are saved first, for the
    // comparison and for the observers.
    const uint32_t timeline = decoder->m_timelineId;
    const uint32_t secondTimeline = decoder->m_secondTimelineId;
    const uint32_t port = decoder->m_portId;
    if (!decoder->ReadFullForm(message))
        return;
    // A new port counts as a change of both timelines. If the port goes from 1 to 2 while the
    // timeline stays 5, observers still get the timeline notification, with 5 as the old value.
    const bool portChanged = decoder->m_portId != port;
    const bool timelineChanged = portChanged || decoder->m_timelineId != timeline;
    const bool secondChanged = portChanged || decoder->m_secondTimelineId != secondTimeline;
    m_comm->Notify([&](CDMCommObserver* o) { o->OnDecoderChanged(decoder); });
    // An observer may have emptied the mirror meanwhile.
    if (timelineChanged && (decoder = m_decoders.Lookup(id)) != nullptr)
        m_comm->Notify([&](CDMCommObserver* o) { o->OnDecoderTimelineChanged(decoder, timeline); });
    if (secondChanged && (decoder = m_decoders.Lookup(id)) != nullptr)
        m_comm->Notify([&](CDMCommObserver* o) { o->OnDecoderSecondTimelineChanged(decoder, secondTimeline); });
}

void CDMDecoderList::OnDecoderSync(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CDMDecoder* decoder = message.IsReadFailed() ? nullptr : m_decoders.Lookup(id);
    if (decoder != nullptr && decoder->ReadSyncBlock(message))
        m_comm->Notify([&](CDMCommObserver* o) { o->OnDecoderSyncChanged(decoder); });
}

void CDMDecoderList::OnStatus(const CDMStatus& status)
{
    if (CDMDecoder* decoder = m_decoders.Lookup(status.m_decoderId))
        decoder->AddStatus(status);
}

CModifyDecoder* CDMDecoderList::ModifyDecoder(uint32_t id)
{
    const CDMDecoder* decoder = m_decoders.Lookup(id);
    return decoder == nullptr ? nullptr : m_changes.AddModified(std::make_unique<CModifyDecoder>(*decoder));
}

void CDMDecoderList::Commit()
{
    CObjectVector<CModifyDecoder>& changed = m_changes.GetModifyList();
    for (int i = 0; i < changed.GetCount(); ++i) {
        std::unique_ptr<CMessage> message = m_comm->NewRequest(DM_DECODER_MODIFY);
        changed.GetAt(static_cast<unsigned>(i))->WriteSettings(*message);
        m_comm->Send(std::move(message));
    }
    // Emptied only after the loop, since changed refers to the list inside m_changes.
    m_changes.Clear();
}

}  // namespace ravelo
