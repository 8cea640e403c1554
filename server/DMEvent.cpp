/*
 * Turns an event into its file record and back, and passes client requests on to the event's
 * competitors. Read sets the id, which is also the key of the stored competitors, before it
 * converts old texts. CDMStoredObject reaches the competitor container through the overridden
 * child methods. Changes to competitors call SetModified, while a change to the event's own values
 * leaves that to the caller.
 */
#include "server/DMEvent.h"

#include "framework/data/DataMessages.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMFieldList.h"
#include "server/DMOwner.h"
#include "server/DMTextConversion.h"

namespace ravelo {

void CDMEvent::NormaliseSportCode(std::string& sport)
{
    // The code is compared as a number, and one that is neither 1 nor 13 stays untouched, so a
    // second run changes nothing: 996 remains 996.
    const int32_t code = ParseWholeNumber(sport);
    if (code == 1)
        sport = "996";
    else if (code == 13)
        sport = "999";
}

void CDMEvent::ConvertToUtf8(uint32_t version)
{
    LogConversionToUtf8(m_owner, "Event", version, m_id);
    for (std::string* text : {&m_name, &m_shortName, &m_description})
        ConvertTextToUtf8(*text);
    ConvertTextsToUtf8(m_textLines);
    RewriteStoredValue();
}

CDMEvent::CDMEvent(CDMOwner& owner, const CDMFieldList* competitorFields, bool uniqueTransponders)
    : CDMStoredObject(owner, "event", kEventIdBit), m_competitorFields(competitorFields), m_unique(uniqueTransponders)
{
}

CDMEvent::CDMEvent(CDMOwner& owner, uint32_t id, const CDMFieldList* competitorFields, bool uniqueTransponders)
    : CDMEvent(owner, competitorFields, uniqueTransponders)
{
    SetId(id);
}

// The call belongs here because the overrides of this class can no longer be reached once the base
// destructors run.
CDMEvent::~CDMEvent() { DeleteChildren(); }

void CDMEvent::SetId(uint32_t id)
{
    m_id = id | kEventIdBit;
    SetObjectId(m_id);
}

bool CDMEvent::Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* eventFields)
{
    if (version < kFirstRecordVersion)
        return ReadOldRecord(buffer, version, eventFields);
    uint32_t reserved = 0;
    buffer.Read(m_id)
        .Read(reserved)
        .Read(m_flags)
        .Read(m_trackId)
        .Read(m_parentId)
        .ReadText(m_name)
        .ReadText(m_shortName)
        .ReadText(m_description)
        .Read(m_startDate)
        .Read(m_endDate)
        .Read(reserved);
    listio::ReadTexts(buffer, m_textLines);
    // One test after all the reads covers the whole record, so nothing below works on half-read
    // values.
    if (buffer.IsReadFailed())
        return false;
    if (m_textLines.size() > static_cast<size_t>(kLineSport))
        NormaliseSportCode(m_textLines[kLineSport]);
    if (eventFields != nullptr)
        eventFields->FitValues(m_textLines);
    // The raw id went straight into m_id; this call adds the owner bit and sets the storage key,
    // which has to be in place before ConvertToUtf8 rewrites the stored value.
    SetId(m_id);
    // kNone marks an event without a parent and is left alone; other parent ids get the same owner
    // bit as m_id, so that the two compare equal.
    if (m_parentId != kNone)
        m_parentId |= kEventIdBit;
    if (version < kUtf8DataVersion)
        ConvertToUtf8(version);
    return true;
}

void CDMEvent::Write(CTTBuffer& buffer) const
{
    // The order and widths have to match Read field by field; the two zeros fill the places that
    // Read discards.
    buffer.Write(m_id)
        .Write(static_cast<uint32_t>(0))
        .Write(m_flags)
        .Write(m_trackId)
        .Write(m_parentId)
        .WriteText(m_name)
        .WriteText(m_shortName)
        .WriteText(m_description)
        .Write(m_startDate)
        .Write(m_endDate)
        .Write(static_cast<uint32_t>(0));
    listio::WriteTexts(buffer, m_textLines);
}

CDMCompetitorContainer* CDMEvent::GetCompetitors() const { return static_cast<CDMCompetitorContainer*>(m_competitors); }

void CDMEvent::CreateChildren()
{
    // The container gets the id as it stands now, so SetId has to come first.
    SetCompetitorContainer(new CDMCompetitorContainer(m_id, m_owner, m_competitorFields, m_unique));
}

void CDMEvent::DeleteChildren() { DeleteCompetitorContainer(); }

bool CDMEvent::ReadChildren(CTTBuffer& value, uint32_t version) { return GetCompetitors()->Load(value, version); }

void CDMEvent::WriteChildren(CTTBuffer& value) const { GetCompetitors()->Write(value); }

CMessage* CDMEvent::OnMessage(CMessage& message)
{
    switch (message.GetType()) {
    case EVENT_SUBSCRIBE: {
        Subscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
        auto* reply = new CMessage(EVENT_SUBSCRIBE, message);
        reply->Write(m_id);
        // Without a loaded container the reply ends after the id.
        if (CDMCompetitorContainer* competitors = GetCompetitors())
            competitors->WriteToBuffer(*reply);
        return reply;
    }
    case EVENT_UNSUBSCRIBE:
        Unsubscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
        return nullptr;
    case COMPETITOR_ADD:
    case COMPETITOR_MODIFY:
    case COMPETITOR_DELETE:
        // A change that arrives while no competitors are in memory is dropped, and the event is
        // not marked modified.
        if (CDMCompetitorContainer* competitors = GetCompetitors()) {
            competitors->ApplyChange(message);
            SetModified();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

void CDMEvent::AddCompetitor(CDMCompetitor* competitor)
{
    GetCompetitors()->AddAndFlush(competitor);
    SetModified();
}

void CDMEvent::ModifyCompetitor(CDMCompetitor* competitor)
{
    GetCompetitors()->ModifyAndFlush(competitor);
    SetModified();
}

void CDMEvent::SendEventModified()
{
    CMessage message(EVENT_MODIFY, 0, 0, 0);
    Serialize(message, false);
    m_owner.Broadcast(message);
}

void CDMEvent::RemoveEventValue(int index)
{
    // An index outside the list is ignored: with three values, 1 removes the second and 3 removes
    // nothing.
    if (index >= 0 && static_cast<size_t>(index) < m_textLines.size())
        m_textLines.erase(m_textLines.begin() + index);
}

void CDMEvent::AppendFieldValue(const std::string& text)
{
    if (CDMCompetitorContainer* competitors = GetCompetitors()) {
        competitors->AppendFieldValue(text);
        SetModified();
    }
}

void CDMEvent::RemoveFieldValue(int index)
{
    if (CDMCompetitorContainer* competitors = GetCompetitors()) {
        competitors->RemoveFieldValue(index);
        SetModified();
    }
}

}  // namespace ravelo
