/*
 * Packs the view's rows into a protobuf envelope and returns it serialized. Id, time and text come
 * from the row's columns, while the type needs a lookup by id in the run's announcement container.
 * Without a run the rows are still walked, with run id 0 and the type left unset.
 */
#include "Libraries/DistributionPage/AppFeed/AnnouncementPBView.h"

#include "RaveloViewAnnouncement.pb.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/Run.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// A mask on m_flags, so other bits do not matter: 0x06 matches, 0x04 does not.
constexpr uint8_t kRaceControlBit = 0x02;

}  // namespace

AnnouncementPBView::AnnouncementPBView(CRMComm* client) : BasePBView(client, kViewName) {}

std::vector<uint8_t> AnnouncementPBView::Build()
{
    RaveloViews::View envelope;
    RaveloViewAnnouncement::AnnouncementView* view = envelope.mutable_announcement_view();
    view->set_run_id(GetRun() != nullptr ? GetRun()->m_id : 0);
    const CBaseAnnouncementContainer* held = GetRun() != nullptr ? GetRun()->GetAnnouncementContainer() : nullptr;
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        if (row->GetId() == CTTViewRow::kNoId)
            continue;
        RaveloViewAnnouncement::AnnouncementViewRow* out = view->add_announcement_row();
        out->set_announcement_id(GetValueUInt(*row, "lgHeader_UniqueID"));
        out->set_time_of_day(GetValueInt64(*row, "lgHeader_Time"));
        // Reads back the id set above, so it must follow set_announcement_id. A null result only
        // leaves the type unset; the row is still sent.
        const CBaseAnnouncement* announcement =
            held != nullptr ? held->GetAnnouncement(out->announcement_id()) : nullptr;
        if (announcement != nullptr && (announcement->m_flags & kRaceControlBit) != 0)
            out->set_announcement_type(RaveloBaseEnums::AT_RACE_CONTROL);
        if (auto text = GetValueString(*row, "lgHeader_Text"))
            out->set_message(std::move(*text));
    }
    return Serialize(envelope);
}

}  // namespace ravelo
