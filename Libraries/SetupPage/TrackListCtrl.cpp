/*
 * Shows the store's tracks in a list that holds only pointers to them and builds each cell's text
 * on request. SetContext comes first, as it sets the store and defines the columns; Fill then
 * links the observer and loads the rows, and later notifications add or remove rows through
 * Update. The pointers are not owned, so a track that leaves the store has to leave the list as
 * well.
 */
#include "Libraries/SetupPage/TrackListCtrl.h"

#include <QHideEvent>

#include <algorithm>
#include <cstdio>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

// The order of the rows is tied to the case numbers in GetCellText, so a new column has to be
// added in both places.
const struct {
    const char* name;
    const char* caption;
    int width;
    int format;
} kColumns[] = {
    {"lgHeader_Name", "lgHeader_Name", 130, LVCFMT_LEFT},
    {"lgHeader_Venue", "lgHeader_Venue", 70, LVCFMT_LEFT},
    {"lgHeader_Length", "lgHeader_Length", 50, LVCFMT_RIGHT},
    {"lgLabel_Units", "lgLabel_Units", 60, LVCFMT_LEFT},
    {"lgHeader_Photo_TimeOut", "lgHeader_Photo_TimeOut", 70, LVCFMT_RIGHT},
    {"lgHeader_Photo_Sep", "lgHeader_Photo_Sep", 70, LVCFMT_RIGHT},
    {"lgHeader_Has_Order", "lgobsLabel_HasOrder", 60, LVCFMT_LEFT},
    {"lgHeader_Is_Active", "lgobsLabel_IsActive", 50, LVCFMT_LEFT},
};

std::string Fixed3(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.3lf", value);
    return text;
}

bool Listable(const CBaseTrack* track)
{
    return track != nullptr && !track->IsTemplate() && !track->IsDeleted() &&
           (track->m_flags & CTrackListCtrl::kFlagWorkingCopy) == 0;
}

}  // namespace

CTrackListCtrl::CTrackListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

CTrackListCtrl::~CTrackListCtrl()
{
    if (m_data != nullptr)
        UnlinkObserver(this, m_data);
}

void CTrackListCtrl::SetContext(CData* data)
{
    m_data = data;
    RemoveAllColumns();
    // Table widths count fifths of an average character: 130 at 7 pixels a character gives 182.
    // The minimum of 5 keeps a column from getting narrower than its table value.
    const int charWidth = std::max(5, fontMetrics().averageCharWidth());
    unsigned long key = 1;
    for (const auto& column : kColumns) {
        DefineColumn(key, SetupPageText(column.caption), column.name, "", column.format, column.width * charWidth / 5,
                     true);
        ShowColumn(key++);
    }
    // Loaded after the columns exist, under the same name that hideEvent saves them with.
    LoadColumnSettings(kColumnsName);
}

int CTrackListCtrl::FindActiveTrackId(CData& data)
{
    // With several active events the last one decides; -1 stands for none.
    int id = -1;
    for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent())
        if (e->IsActive() && !e->IsDeleted() && !e->IsTemplate())
            id = static_cast<int>(e->m_trackId);
    return id;
}

void CTrackListCtrl::Fill()
{
    if (m_data == nullptr)
        return;
    // Update does not look the active track up again, so the last column follows a change of event
    // at the next Fill.
    m_activeTrackId = FindActiveTrackId(*m_data);
    LinkObserver(this, m_data);
    Update(0, nullptr, 0, 0);
}

bool CTrackListCtrl::Listed(const CBaseTrack* track) const
{
    return std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end();
}

void CTrackListCtrl::Remove(const CBaseTrack* track)
{
    std::erase(m_tracks, track);
    SetItemCount(static_cast<int>(m_tracks.size()));
    viewport()->update();
}

void CTrackListCtrl::Update(int action, CBaseTrack* track, int, int)
{
    // Working copies never enter the list.
    if (action != 0 && (track == nullptr || (track->m_flags & kFlagWorkingCopy) != 0))
        return;
    // Action 0 reads the whole store again and needs no track, which is why Fill can pass null.
    if (action == 0) {
        m_tracks.clear();
        for (CBaseTrack* t = m_data->GetFirstTrack(); t != nullptr; t = m_data->GetNextTrack())
            if (Listable(t))
                if (auto* held = dynamic_cast<CTrack*>(t))
                    m_tracks.push_back(held);
        SetItemCount(static_cast<int>(m_tracks.size()));
    } else if (action == 1) {
        // A track announced twice still gets one row.
        if (Listable(track) && !Listed(track))
            if (auto* held = dynamic_cast<CTrack*>(track))
                m_tracks.push_back(held);
        SetItemCount(static_cast<int>(m_tracks.size()));
    } else if (action == 2 && track->IsDeleted() && Listed(track)) {
        Remove(track);
    } else if (action == 3) {
        Remove(track);
    }
    viewport()->update();
}

CTrack* CTrackListCtrl::GetTrackAt(int row) const
{
    // A row outside the list gives null, so GetSelectedTrack and GetCellText need no range check
    // of their own.
    return row >= 0 && row < static_cast<int>(m_tracks.size()) ? m_tracks[static_cast<size_t>(row)] : nullptr;
}

CTrack* CTrackListCtrl::GetSelectedTrack() const { return GetTrackAt(GetNextSelectedItem(-1)); }

std::string CTrackListCtrl::GetCellText(int row, int column) const
{
    const CTrack* t = GetTrackAt(row);
    if (t == nullptr)
        return {};
    switch (column) {
    case 0:
        return t->m_name;
    case 1:
        return t->m_venue;
    case 2:
        return Fixed3(t->m_length);
    case 3:
        return SetupPageText(t->IsMiles() ? "lgCombo_Miles" : "lgCombo_Km");
    case 4:
        // Held in thousandths and shown with three decimals: 400 becomes "0.400".
        return Fixed3(t->m_photocellTimeout / 1000.0);
    case 5:
        return Fixed3(t->m_photocellSeparation / 1000.0);
    case 6:
        return SetupPageText(t->m_intermediatePositions != 0 ? "lgLabel_Yes" : "lgLabel_No");
    case 7:
        return static_cast<int>(t->m_id) == m_activeTrackId ? SetupPageText("lgLabel_Yes") : std::string();
    default:
        return {};
    }
}

int CTrackListCtrl::GetDispInfo(LVITEMW* item) const
{
    // Column keys start at 1 and the cases in GetCellText at 0. Going by the key rather than the
    // position keeps each text with its column.
    item->pszText =
        QString::fromStdString(GetCellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem)) - 1));
    return 1;
}

void CTrackListCtrl::hideEvent(QHideEvent* event)
{
    SaveColumnSettings(kColumnsName);
    CZTLListCtrl::hideEvent(event);
}

}  // namespace ravelo
