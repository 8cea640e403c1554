/*
 * Shows the announcements of one run or merge as rows and keeps the subscribed clients in step
 * with them. Build resolves the owner from its id, attaches to it and to the timer, and ends in a
 * full reload. Later notifications from the owner either reload everything or collect the
 * differences in m_changes and send them. The timer path refills rows whose recent mark has
 * flipped. The owner is looked up by id at each use, so no container pointer outlives a call.
 */
#include "server/views/AnnouncementView.h"

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Merge.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

namespace {

constexpr int64_t kSecondMicros = 1000000;
constexpr uint8_t kNoDateTime = 0x04;
constexpr uint8_t kHighPriority = 0x02;

}  // namespace

// The row keeps a pointer to the view's clock member, not the function it holds, so a clock set
// later also governs rows already made.
CAnnouncementViewRow::CAnnouncementViewRow(const CParameters& viewParameters, CBaseAnnouncement& announcement,
                                           const AnnouncementClock& clock)
    : CObjectViewRow(announcement.m_id, announcement, viewParameters), m_clock(&clock)
{
}

bool CAnnouncementViewRow::IsRecentAt(int64_t second) const
{
    // An announcement stamped at 10.5 s has its limit at 70.5 s: it is still recent at second 70
    // and no longer at 71.
    return second * kSecondMicros < m_object->m_timestamp + kRecentMicros;
}

void CAnnouncementViewRow::FillCells(CBaseDataCommInterface&)
{
    const CBaseAnnouncement& a = *m_object;
    // The clock is cut to whole seconds as in the timer update, so both judge by the same rule.
    // The result is stored because the timer update compares against it.
    m_recent = IsRecentAt((*m_clock)() / kSecondMicros);
    const uint8_t attribute = m_recent ? kRecent : 0;
    Clear();
    SetValue(0);
    WriteDWordCell(a.m_id, 0);
    char date[kDateTextSize] = {};
    char time[kDateTextSize] = {};
    if ((a.m_flags & kNoDateTime) == 0) {
        // Times of the shared clock, which runs in local time: broken down without a zone shift.
        const int64_t seconds = a.m_timestamp / kSecondMicros;
        if (IsStandardizedDates()) {
            FormatUserDateTime(date, sizeof date, "%d-%m-%Y", seconds, true);
            FormatTime(time, sizeof time, a.m_timestamp, false, 0, false);
        } else {
            FormatUserDateTime(date, sizeof date, "%x", seconds, true);
            FormatUserDateTime(time, sizeof time, "%X", seconds, true);
        }
    }
    // Both cells carry the full timestamp and differ only in their text. They are written even
    // when the texts are empty, which keeps the later cells under their columns.
    WriteTimeCell(a.m_timestamp, attribute, 0, date);
    WriteTimeCell(a.m_timestamp, attribute, 0, time);
    WriteStringCell(
        TranslateDataText((a.m_flags & CAnnouncementView::kOfficial) != 0 ? "lgLabel_Official" : "lgLabel_RaceControl"),
        attribute);
    WriteStringCell(a.m_text, attribute);
    WriteDWordCell((a.m_flags & kHighPriority) != 0 ? 3 : 0, attribute);
}

CAnnouncementView::CAnnouncementView(CBaseModule& module, CBaseDataCommInterface& data, uint8_t kindMask)
    : CBaseView(module, data), m_mask(kindMask), m_clock(&GetCurrentTimeMicros)
{
}

bool CAnnouncementView::IsListed(uint8_t flags) const
{
    // With mask 2, flags 0 fail this test but pass the one below, while flags 0x03 are listed
    // under either single-kind mask.
    if (m_mask == kAllKinds || (flags & m_mask) != 0)
        return true;
    return (m_mask & kRaceControl) != 0 && (flags & kOfficial) == 0;
}

CBaseAnnouncementContainer* CAnnouncementView::Container() const
{
    if ((m_ownerId & CBaseRun::kRunIdBit) != 0) {
        CBaseRun* run = m_data.GetRun(m_ownerId);
        return run != nullptr ? run->GetAnnouncementContainer() : nullptr;
    }
    // The cast gives null both for a missing merge and for one that is not a CMerge, so callers
    // need one null check.
    const auto* merge = dynamic_cast<const CMerge*>(m_data.GetMerge(m_ownerId));
    return merge != nullptr ? merge->GetAnnouncements() : nullptr;
}

bool CAnnouncementView::Build()
{
    uint32_t id = 0xFFFFFFFF;
    GetParameters().GetUInt("UniqueID", id);
    CAnnouncementsSubject* owner = nullptr;
    if ((id & CBaseRun::kRunIdBit) != 0)
        owner = m_data.GetRun(id);
    else if ((id & CBaseMerge::kMergeIdBit) != 0)
        owner = m_data.GetMerge(id);
    // An id with neither bit, or one the store does not know, fails here before anything is
    // attached or any column is added.
    if (owner == nullptr)
        return false;
    m_ownerId = id;
    LinkObserver(static_cast<CTimerObserver*>(this), static_cast<CTimerSubject*>(&m_data));
    AttachSubject(owner);
    // The columns follow the order in which FillCells writes its six cells; a change to one needs
    // the same change in the other.
    AddColumn(kCellDWord, "lgHeader_UniqueID", 40, 1, false, false);
    AddColumn(kCellZTLTime, "lgHeader_Date", 130, 0, true, false);
    AddColumn(kCellZTLTime, "lgHeader_Time", 130, 0, true, false);
    AddColumn(kCellString, "lgHeader_Type", 80, 0, false, false);
    AddColumn(kCellString, "lgHeader_Text", 600, 0, true, false);
    AddColumn(kCellDWord, "lgHeader_Priority", 60, 0, false, false);
    SetInfoText(0, TranslateDataText("lgTitle_Announcements"));
    // Has to be set before the reload below, since Update returns at once while it is false.
    m_built = true;
    Update(kRowsAll, nullptr, 0, 0);
    return true;
}

std::unique_ptr<CAnnouncementViewRow> CAnnouncementView::MakeRow(CBaseAnnouncement& announcement)
{
    return std::make_unique<CAnnouncementViewRow>(GetParameters(), announcement, m_clock);
}

void CAnnouncementView::AddListedRows()
{
    CBaseAnnouncementContainer* container = Container();
    if (container == nullptr)
        return;
    for (CBaseAnnouncement* a = container->GetFirst(); a != nullptr; a = container->GetNext())
        if (IsListed(a->m_flags))
            AddRow(MakeRow(*a))->FillCells(m_data);
}

void CAnnouncementView::Update(int action, CAnnouncementsSubject*, int, int)
{
    CBaseAnnouncementContainer* container = Container();
    if (!m_built)
        return;
    if (action == kRowsAll) {
        // The whole list anew, all of it to the clients: they keep only what a 0x8024 carries.
        DeleteAllRows();
        AddListedRows();
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    if (container == nullptr)
        return;
    // Filter and row factory are the ones a full reload uses, so a changed announcement is judged
    // by the same listing rule.
    m_changes.Collect<CAnnouncementViewRow>(
        *this, m_data, action, container->GetChanged(), container->GetDeleted(),
        [this](const CBaseAnnouncement& a) { return IsListed(a.m_flags); },
        [this](CBaseAnnouncement& a) { return MakeRow(a); });
    m_changes.Send(*this, {kRowsRemoved, kRowsChanged, kRowsAdded});
}

void CAnnouncementView::SubjectGone(CAnnouncementsSubject*)
{
    // The rows show announcements that were the owner's: none of them may be read again.
    m_ownerId = 0xFFFFFFFF;
    // The pending changes can hold plain pointers to rows, so they are dropped before the rows are
    // deleted.
    m_changes.Clear();
    DeleteAllRows();
    // An empty complete set makes the clients drop their rows too.
    if (m_built && GetClientCount() > 0)
        SendToClients(CreateRowsMessage(kRowsAll, {}, nullptr));
}

void CAnnouncementView::Update(CTimerSubject*)
{
    if (Container() == nullptr)
        return;
    const int64_t now = m_clock() / kSecondMicros;
    // Further timer steps within the same second end here, so the rows are scanned at most once
    // per clock second.
    if (now == m_lastSecond)
        return;
    m_lastSecond = now;
    for (const auto& held : GetRows()) {
        auto* row = static_cast<CAnnouncementViewRow*>(held.get());
        if (row->IsRecentAt(now) != row->m_recent) {
            // The refill also renews m_recent, which keeps the row from being sent again every
            // second.
            row->FillCells(m_data);
            m_changes.changed.push_back(row);
        }
    }
    m_changes.Send(*this);
}

}  // namespace ravelo
