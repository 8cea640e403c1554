/*
 * Exports the groups directly below one event, with their runs and competitors, as XML text, and
 * merges such a text into the groups of a chosen event. An import matches groups and runs by name
 * below their parent and competitors by registration, changes what it finds, adds the rest and
 * deletes nothing. The target and group ids are members that the outer steps set before the inner
 * ones select by them. The document's current element is shared in the same way, so a method that
 * enters an element has to leave it before it returns. Run dates travel with their distance in
 * days from the target event's start, so they can move with the new target.
 */
#include "server/DMGroupExchange.h"

#include <cerrno>
#include <cstdlib>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/XmlDocument.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;
// A run with either flag keeps its stored properties and date in an import; its competitors are
// still merged.
constexpr uint32_t kRunKeepsProperties = CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;

// The data manager's own subscription of an event or run for as long as its competitors are
// read or written; a subscription that was there before is left alone.
class COwnSubscription {
public:
    explicit COwnSubscription(CDMStoredObject& object)
        : m_object(object), m_added(object.Subscribe(CDataManager::kModuleId, 0, 0))
    {
    }
    ~COwnSubscription()
    {
        if (m_added)
            m_object.Unsubscribe(CDataManager::kModuleId, 0, 0);
    }
    // A copy would take the one subscription back twice.
    COwnSubscription(const COwnSubscription&) = delete;
    COwnSubscription& operator=(const COwnSubscription&) = delete;

private:
    CDMStoredObject& m_object;
    bool m_added;
};

// Adds "competitors" with one "competitor" per competitor of the container, in container order.
void WriteCompetitors(CXmlDocument& document, CDMCompetitorContainer* container)
{
    document.AddElementUtf8("competitors", "");
    document.EnterElement();
    // Without a container the element is still written, empty, and reads back as no change.
    if (container != nullptr) {
        CObjectMap<uint32_t, CBaseCompetitor>::Position at;
        CObjectMap<uint32_t, CBaseCompetitor>& competitors = container->GetCompetitors();
        for (CBaseCompetitor* c = competitors.GetFirst(at); c != nullptr; c = competitors.GetNext(at)) {
            document.AddElementUtf8("competitor", "");
            c->SerializeXml(document, false);
        }
    }
    document.LeaveElement();
}

// Reads the "competitor" children of the current "competitors" element into the container, each
// fitted to the general fields:
// the first competitor of the registration reads its element and is applied as changed, else a
// new one is added. A competitor without registration is skipped. True when anything changed.
bool ReadCompetitors(CXmlDocument& document, CDMCompetitorContainer* container, const CDMFieldList& fields)
{
    // Returning here needs no LeaveElement, because nothing was entered.
    if (container == nullptr || !document.EnterElement())
        return false;
    bool changed = false;
    while (document.FindElement(u"competitor")) {
        const std::string registration = document.GetAttributeText("registration");
        if (registration.empty())
            continue;
        // Either holds one value per general field, whatever the document carries.
        if (CBaseCompetitor* found = container->FindByRegistration(registration)) {
            found->SerializeXml(document, true);
            // With 3 general fields, a competitor read with 5 values loses the last 2, and one
            // read with a single value gets 2 empty ones. This has to come before the container
            // applies the change, so that it works with the fitted values.
            fields.FitValues(found->m_additional);
            container->ModifyAndFlush(static_cast<CDMCompetitor*>(found),
                                      CDMCompetitorContainer::ETakeover::kHoldersStay);
        } else {
            auto* added = new CDMCompetitor();
            // Cleared before the read, so whatever the read stores in the flags stands.
            added->m_flags &= static_cast<uint8_t>(~CBaseCompetitor::kFlagHidden);
            added->SerializeXml(document, true);
            fields.FitValues(added->m_additional);
            container->AddAndFlush(added, CDMCompetitorContainer::ETakeover::kHoldersStay);
        }
        // Set for each competitor that has a registration, even when the document held the same
        // values as before.
        changed = true;
    }
    document.LeaveElement();
    return changed;
}

}  // namespace

CDMGroupExchange::CDMGroupExchange(CDataManager& manager, CDMEventList& events, CDMRunList& runs)
    : m_manager(manager), m_events(events), m_runs(runs), m_document(std::make_unique<CXmlDocument>())
{
}

// Deleting the document through its unique_ptr needs the complete type, which is included here.
CDMGroupExchange::~CDMGroupExchange() = default;

// Counts calendar days, not full 24-hour spans: a run at 172810 (day 2) and an event start at
// 172790 (day 1) give 1, though only 20 seconds apart. The signed operands let a run before the
// event's start give a negative result.
int64_t CDMGroupExchange::EventDateDiff(uint32_t runDateTime, uint32_t eventStartDate)
{
    return static_cast<int64_t>(runDateTime / kSecondsPerDay) - static_cast<int64_t>(eventStartDate / kSecondsPerDay);
}

// Takes the day from the event's start plus diff and the time of day from the run. With diff 2, an
// event start of 864000 (day 10) and a run at 90000 (day 1, 3600 seconds in), the result is 12 *
// 86400 + 3600 = 1040400.
std::optional<uint32_t> CDMGroupExchange::ShiftedStart(int64_t diff, uint32_t eventStartDate, uint32_t runDateTime)
{
    // A 32-bit second count spans fewer than 50000 days: a diff beyond that is no shift at all.
    constexpr int64_t kMostDays = int64_t{UINT32_MAX} / kSecondsPerDay + 1;
    // The limit is 49711 days. It also keeps the multiplication below within 64 bits, since diff
    // may be any number the document's text can express.
    if (diff < -kMostDays || diff > kMostDays)
        return std::nullopt;
    const int64_t start = (diff + eventStartDate / kSecondsPerDay) * kSecondsPerDay + runDateTime % kSecondsPerDay;
    // A diff within the limit can still leave the range: -11 days from an event on day 10 falls on
    // day -1.
    if (start < 0 || start > int64_t{UINT32_MAX})
        return std::nullopt;
    return static_cast<uint32_t>(start);
}

CMessage* CDMGroupExchange::OnMessage(CMessage& request)
{
    switch (request.GetType()) {
    case RUN_FILE_IMPORT:
        return OnImport(request);
    case RUN_FILE_EXPORT:
        return OnExport(request);
    default:
        return nullptr;
    }
}

// --- Export ---------------------------------------------------------------------------

CMessage* CDMGroupExchange::OnExport(CMessage& request)
{
    request.Read(m_targetEventId);
    if (request.IsReadFailed() || m_events.Find(m_targetEventId) == nullptr)
        return nullptr;
    // A new document for each export, so nothing of an earlier request gets into the text.
    m_document = std::make_unique<CXmlDocument>();
    m_document->SetDocumentString(std::u16string());
    m_document->AddElementUtf8("groups", "");
    m_document->EnterElement();
    WriteGroups();
    m_document->LeaveElement();
    auto* reply = new CMessage(RUN_FILE_EXPORT, request);
    reply->Write(m_targetEventId);
    reply->WriteText(m_document->GetDocumentText());
    return reply;
}

void CDMGroupExchange::WriteGroups()
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* group = m_events.GetFirst(at); group != nullptr; group = m_events.GetNext(at)) {
        // Only direct children of the target are written; the sub-events of a group are not
        // followed.
        if (group->m_parentId != m_targetEventId || group->IsDeleted())
            continue;
        // WriteRuns selects the runs by this id, so it is set before the call.
        m_groupId = group->m_id;
        m_document->AddElementUtf8("group", "");
        // The qualified call bypasses any override and writes just the base class's properties. It
        // comes before EnterElement because they belong to the group element itself, where the
        // import looks for the name.
        group->CBaseEvent::SerializeXml(*m_document, false);
        m_document->EnterElement();
        WriteEventCompetitors(*group);
        WriteRuns();
        m_document->LeaveElement();
    }
}

void CDMGroupExchange::WriteEventCompetitors(CDMEvent& group)
{
    COwnSubscription subscription(group);
    WriteCompetitors(*m_document, group.GetCompetitors());
}

void CDMGroupExchange::WriteRuns()
{
    // Used below without a null test: OnExport has already found this event.
    const CDMEvent* target = m_events.Find(m_targetEventId);
    m_document->AddElementUtf8("runs", "");
    m_document->EnterElement();
    // Deleted runs are left out, as deleted groups are: the document carries no deleted state,
    // and an import would make them live runs again.
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        if (run->m_eventId != m_groupId || run->IsDeleted())
            continue;
        m_runId = run->GetId();
        m_document->AddElementUtf8("run", "");
        run->CBaseRun::SerializeXml(*m_document, false);
        // The distance is taken from the target event, not from the group, and the import adds it
        // to the start of its own target: a run 2 days after the old start lands 2 days after the
        // new one.
        m_document->SetAttributeText("eventdatediff",
                                     std::to_string(EventDateDiff(run->GetDateTime(), target->m_startDate)));
        m_document->EnterElement();
        WriteRunCompetitors(*run);
        m_document->LeaveElement();
    }
    m_document->LeaveElement();
}

void CDMGroupExchange::WriteRunCompetitors(CDMRun& run)
{
    COwnSubscription subscription(run);
    WriteCompetitors(*m_document, run.GetCompetitors());
}

// --- Import ---------------------------------------------------------------------------

CMessage* CDMGroupExchange::OnImport(CMessage& request)
{
    std::string text;
    request.Read(m_targetEventId).ReadText(text);
    // A deleted event, or one under a deleted parent, is refused as a missing one: its new groups
    // and runs would be orphans at the next start.
    if (request.IsReadFailed() || !m_events.IsChainSound(m_targetEventId))
        return nullptr;
    m_document = std::make_unique<CXmlDocument>();
    if (!m_document->SetDocumentUtf8(text) || !m_document->IsValid() || !m_document->FindElement(u"groups"))
        return nullptr;
    ReadGroups();
    // Saved once, after the whole document is read; with false, events that are not flagged
    // modified are saved too.
    m_events.Save(false);
    m_runs.Save(false);
    auto* reply = new CMessage(RUN_FILE_IMPORT, request);
    reply->Write(m_targetEventId);
    return reply;
}

void CDMGroupExchange::ReadGroups()
{
    m_document->EnterElement();
    while (m_document->FindElement(u"group")) {
        const std::string name = m_document->GetAttributeText("name");
        CDMEvent* group = m_events.FindEventByName(m_targetEventId, name);
        if (group == nullptr)
            group = m_events.NewEvent(m_targetEventId, name);
        group->CBaseEvent::SerializeXml(*m_document, true);
        // NewEvent has already broadcast a new group, before its properties were read, so clients
        // need this second message to get them.
        group->SendEventModified();
        m_groupId = group->m_id;
        m_document->EnterElement();
        // A null name matches any element, so runs and competitors may come in either order;
        // children with other names are passed over.
        while (m_document->FindElement(nullptr)) {
            const std::u16string child = m_document->GetNodeName();
            if (child == u"runs")
                ReadRuns();
            else if (child == u"competitors")
                ReadEventCompetitors(*group);
        }
        m_document->LeaveElement();
    }
    m_document->LeaveElement();
}

void CDMGroupExchange::ReadEventCompetitors(CDMEvent& group)
{
    COwnSubscription subscription(group);
    if (ReadCompetitors(*m_document, group.GetCompetitors(), m_manager.GetGeneralFields()))
        group.SetModified();
}

void CDMGroupExchange::ReadRuns()
{
    const CDMEvent* target = m_events.Find(m_targetEventId);
    m_document->EnterElement();
    // Any child counts as a run, whatever its element name.
    while (m_document->FindElement(nullptr)) {
        const std::string name = m_document->GetAttributeText("name");
        CDMRun* run = m_runs.FindRunByName(m_groupId, name);
        if (run == nullptr)
            run = m_runs.NewRun(m_groupId, name);
        run->m_eventId = m_groupId;
        if ((run->m_flags & kRunKeepsProperties) == 0) {
            run->CBaseRun::SerializeXml(*m_document, true);
            // Set again because the read above may replace it with an event id from the document.
            run->m_eventId = m_groupId;
            const std::string diff = m_document->GetAttributeText("eventdatediff");
            // A diff the shift cannot represent leaves the date as read.
            errno = 0;
            // strtoll does not reset errno on success, hence the reset before it. A text without
            // digits counts as 0 days, which puts the run on the target's start day.
            const long long days = diff.empty() ? 0 : std::strtoll(diff.c_str(), nullptr, 10);
            const std::optional<uint32_t> shifted = diff.empty() || errno == ERANGE
                                                        ? std::nullopt
                                                        : ShiftedStart(days, target->m_startDate, run->GetDateTime());
            if (shifted)
                run->SetDateTime(*shifted);
            // Follows the final event id and date, and precedes the message, so that the broadcast
            // shows the run as it will stay.
            run->ResolveEventAndTrack();
            run->SendRunModified();
        }
        m_runId = run->GetId();
        m_document->EnterElement();
        // Reached for runs that keep their properties as well.
        while (m_document->FindElement(u"competitors"))
            ReadRunCompetitors(*run);
        m_document->LeaveElement();
    }
    m_document->LeaveElement();
}

void CDMGroupExchange::ReadRunCompetitors(CDMRun& run)
{
    // Declared first, so it covers GetCompetitors, the reading and SetModified, and ends only when
    // the method returns.
    COwnSubscription subscription(run);
    if (ReadCompetitors(*m_document, run.GetCompetitors(), m_manager.GetGeneralFields()))
        run.SetModified();
}

}  // namespace ravelo
