/*
 * Copies arriving passings into a bounded queue and serves the rows of a virtual list from it.
 * Init defines the columns and then attaches to the client, whose batches reach OnPassings; there
 * they are filtered by timeline and kind, appended, and the oldest dropped. Painting goes the
 * other way: GetDispInfo turns a column position into a column id and asks GetCellText and
 * GetCellImage, which read the queue by row index. The followed track only supplies timeline
 * names, while the filter works on a stored timeline id.
 */
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"

#include <cstdio>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/ColumnWidth.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/DecoderLanguageTexts.h"

namespace ravelo {

namespace {

constexpr const char* kListName = "decoder_passings";

struct SPassingColumn {
    unsigned long id;
    const char* header;
    int format;
    int width;
};
constexpr SPassingColumn kColumns[] = {
    {0, "#", LVCFMT_LEFT, 25},
    {1, "lgHeader_TimeOfDay", LVCFMT_LEFT, 100},
    {2, "lgHeader_Car_Transponders", LVCFMT_RIGHT, 70},
    {3, "lgHeader_Timeline", LVCFMT_LEFT, 120},
    {4, "lgHeader_Quality", LVCFMT_CENTER, 60},
    {5, "lgHeader_Hits", LVCFMT_RIGHT, 40},
    {6, "lgHeader_Strength", LVCFMT_RIGHT, 40},
    {7, "lgHeader_Noise", LVCFMT_RIGHT, 40},
    {8, "RTC Time", LVCFMT_RIGHT, 100},
    {9, "RTC Diff", LVCFMT_RIGHT, 100},
    {10, "UTC Time", LVCFMT_RIGHT, 100},
    {11, "UTC Diff", LVCFMT_RIGHT, 100},
};
// Ids from here on exist only in the detailed form: the plain list gets columns 0 to 4, the
// detailed one all up to 11. Init stops at the first such id, so the table must stay sorted by id.
constexpr unsigned long kFirstDetail = 5;

bool IsDropped(const CBasePassing& p) { return p.GetKind() == CBasePassing::kKindDropped; }
// Photocell and external-start passings carry no transponder reading.
bool IsInput(const CBasePassing& p) { return p.GetKind() != CBasePassing::kKindTransponder; }

// Without a client the time has three decimals; a time that FormatTime cannot format becomes an
// empty cell.
std::string Time(int64_t time, const CDMComm* comm)
{
    // Ten-thousandths where the server's timing appliance gives them.
    const uint32_t decimals = comm != nullptr && comm->IsApplianceSource() ? 4 : 3;
    char text[64];
    return FormatTime(text, sizeof text, time, false, decimals, false) != nullptr ? std::string(text) : std::string();
}

}  // namespace

CDMPassingListCtrl::CDMPassingListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

// Column settings are saved only when Init received a client, because before that no columns were
// defined.
CDMPassingListCtrl::~CDMPassingListCtrl()
{
    DetachTrack();
    if (m_comm != nullptr) {
        SaveColumnSettings(kListName);
        DetachComm(m_comm);
    }
}

void CDMPassingListCtrl::Init(CDMComm* comm, bool details)
{
    m_comm = comm;
    m_details = details;
    m_timelineId = kAllTimelines;
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, 16534), 16, RGB(255, 0, 255));
    SetImageList(&m_images, LVSIL_SMALL);
    // A column is at least as wide as its caption, so that no caption is cut.
    const QFontMetrics metrics(font());
    for (const SPassingColumn& c : kColumns) {
        if (c.id >= kFirstDetail && !details)
            break;
        // A header starting with 'l' is a text key and is looked up; others, such as "#" or "RTC
        // Time", are shown literally. A new literal caption must therefore not start with a
        // lowercase l.
        const std::string caption = c.header[0] == 'l' ? DecoderWidgetText(c.header) : std::string(c.header);
        DefineColumn(c.id, caption, c.header, "", c.format, CaptionFittingWidth(metrics, caption, c.width), true);
    }
    LoadColumnSettings(kListName);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_INFOTIP);
    // Attached last, so that the columns and pictures are in place before notifications arrive.
    AttachComm(comm);
}

void CDMPassingListCtrl::DetachTrack()
{
    // The qualified call names the timelines subject, the same observer list SetTrack registers
    // with.
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
    m_track = nullptr;
}

void CDMPassingListCtrl::SetTrack(CBaseTrack* track, CBaseTimeline* timeline)
{
    // The old track is released first, so setting the same track again leaves a single
    // registration.
    DetachTrack();
    m_track = track;
    if (track != nullptr)
        track->CTimelinesSubject::AddObserver(this);
    // Only the id is kept, not the timeline pointer; a null timeline lets passings of every
    // timeline through.
    m_timelineId = timeline != nullptr ? timeline->m_id : kAllTimelines;
}

void CDMPassingListCtrl::OnPassings(CObjectVector<CBasePassing>* passings)
{
    for (int i = 0; i < passings->GetCount(); ++i) {
        const CBasePassing* p = passings->GetAt(static_cast<unsigned>(i));
        // Dropped passings are skipped even when no timeline filter is set.
        if ((m_timelineId != kAllTimelines && p->m_timelineId != m_timelineId) || IsDropped(*p))
            continue;
        m_passings.push_back(*p);
    }
    // Trimmed once per batch.
    while (m_passings.size() > kMaxPassings)
        m_passings.pop_front();
    const int count = static_cast<int>(m_passings.size());
    // Only a view that shows the newest rows follows them; one scrolled up stays where it is.
    const bool follow = GetTopIndex() + GetCountPerPage() > GetItemCount() - 2;
    // The follow decision above uses the old row count and so has to come before this call. With
    // 100 rows and 20 per page, a top row of 79 gives 99 > 98 and follows, while 78 gives 98 and
    // stays. An empty list always follows.
    SetItemCount(count);
    if (follow && count > 0)
        EnsureVisible(count - 1);
    // Once 500 rows are held, new passings shift the contents up while the count stays the same,
    // so the view needs an explicit repaint.
    viewport()->update();
}

// The column is the id from kColumns, not the position on screen.
std::string CDMPassingListCtrl::GetCellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_passings.size()))
        return {};
    const CBasePassing& p = m_passings[static_cast<size_t>(row)];
    char text[64];
    switch (column) {
    case 1:
        return Time(p.m_timeOfDay, m_comm);
    case 2:
        switch (p.GetKind()) {
        case CBasePassing::kKindTransponder:
            return FormatTransponderNumber(text, sizeof text, p.GetTransponder());
        case CBasePassing::kKindPhotocell1:
            return DecoderWidgetText("lgLabel_Photocell_1");
        case CBasePassing::kKindPhotocell2:
            return DecoderWidgetText("lgLabel_Photocell_2");
        case CBasePassing::kKindFlag:
            return DecoderWidgetText("lgLabel_External_Start");
        default:
            return {};
        }
    // With a track the name comes from its timeline, empty if the track has none with that id;
    // without a track the text is derived from the id alone.
    case 3:
        if (m_track != nullptr) {
            const CBaseTimeline* t = m_track->GetTimeline(p.m_timelineId);
            return t != nullptr ? t->GetName() : std::string();
        }
        return GetTimelineTypeText(p.m_timelineId);
    case 5:
    case 6:
    case 7:
        if (IsInput(p))
            return {};
        std::snprintf(text, sizeof text, "%d", column == 5 ? p.m_hits : column == 6 ? p.m_strength : p.m_noise);
        return text;
    case 8:
    case 9:
    case 10:
    case 11:
        if (IsInput(p))
            return {};
        return Time(column == 8    ? p.m_rtcTime
                    : column == 9  ? p.m_offsetTime
                    : column == 10 ? p.m_utcTime
                                   : p.m_utcOffsetTime,
                    m_comm);
    // Column 4 ends here because it shows only a picture, supplied by GetCellImage; column 0 has
    // no text either.
    default:
        return {};
    }
}

int CDMPassingListCtrl::GetCellImage(int row, int column) const
{
    if (column != 4 || row < 0 || row >= static_cast<int>(m_passings.size()))
        return -1;
    const CBasePassing& p = m_passings[static_cast<size_t>(row)];
    // Higher levels come first in the image strip: level 5 gives picture 0, level 2 gives picture
    // 3.
    return IsInput(p) ? -1 : 5 - p.GetCalculatedLevel();
}

int CDMPassingListCtrl::GetDispInfo(LVITEMW* item) const
{
    // The request carries a column position, while the cell methods switch on the id, so it is
    // translated first.
    const int column = static_cast<int>(GetColumnParam(item->iSubItem));
    item->pszText = QString::fromStdString(GetCellText(item->iItem, column));
    item->iImage = GetCellImage(item->iItem, column);
    // The image flag is set only for a real index; -1 leaves the cell without a picture.
    if (item->iImage >= 0)
        item->mask |= LVIF_IMAGE;
    return 1;
}

}  // namespace ravelo
