/*
 * Paints the state of one run, or the title of a merge, into a single list-box item and repaints
 * it on a timer. The box owns the links to the run, its view and the clock tick; the item keeps
 * borrowed pointers and reads the view's first row again at each draw. Init comes first, as it
 * creates the item and stores the comm. SetRun then opens and attaches the view, and OnViewOpened
 * binds it to the item. Close, OnViewDeleted and SubjectGone take the view pointer away from the
 * item, so that a later paint can't read it.
 */
#include "console/widgets/RMResultInfoBox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLPng.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// The largest int64 stands for "no time" in the time cells; it is tested before formatting.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
// A COLORREF keeps red in its low byte, so 0x0FE7FF is red 255, green 231, blue 15: yellow.
constexpr COLORREF kInk = 0x0FE7FF;
constexpr uint32_t kRunRunning = 0x2;
constexpr uint8_t kAnnouncementShown = 2;

// Indexed by EColumn, so both must keep the same order: kTimeToGo is 6 and finds
// "lgHeader_TimeToGo". A new column needs an entry in both, at the same place.
constexpr const char* kColumnKeys[CRMResultInfoItem::kColumnCount] = {"lgHeader_Flag",
                                                                      "lgHeader_FlagSpecial",
                                                                      "lgHeader_Event",
                                                                      "lgHeader_Run",
                                                                      "lgHeader_ElapsedTime",
                                                                      "lgHeader_Leader",
                                                                      "lgHeader_TimeToGo",
                                                                      "lgHeader_Best_Laptime",
                                                                      "lgHeader_BestLapBy",
                                                                      "lgHeader_NotQualifiedDescription",
                                                                      "lgHeader_TrackTemperature",
                                                                      "lgHeader_LapsToGo"};

std::string Time(int64_t time)
{
    char text[64] = "";
    FormatTime(text, sizeof text, time, true, 0, false);
    return text;
}

// Read anew at each draw, so the clock moves on as often as the box repaints.
std::string Clock()
{
    char text[64] = "";
    FormatTime(text, sizeof text, GetCurrentTimeMicros(), false, 0, false);
    return text;
}

// Works byte by byte; the unsigned char parameter keeps bytes above 127 from reaching tolower as
// negative values, which would be undefined.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string EventName(const CBaseEvent* event) { return event != nullptr ? event->GetName() : std::string(); }

}  // namespace

CRMResultInfoItem::CRMResultInfoItem(CZTLPng* const pictures[5], bool compact) : m_compact(compact)
{
    // A null array is accepted and leaves each picture null; Draw checks the pointer before use.
    // The pictures themselves are borrowed and must outlive the item.
    for (int i = 0; i < 5; ++i)
        m_pictures[i] = pictures != nullptr ? pictures[i] : nullptr;
    m_bigFont = QFont("DejaVu Sans");
    m_bigFont.setBold(true);
    // A cell height of 24 pixels: the character height is the rest below the cell's leading.
    m_bigFont.setPixelSize(20);
    std::fill(std::begin(m_columns), std::end(m_columns), -1);
}

// Column indexes belong to one view, so they are looked up again at each bind; a null view sets
// them to -1. The merge is dropped because Draw tests it before the run.
void CRMResultInfoItem::Bind(const CBaseRun* run, CTTView* view)
{
    m_view = view;
    m_run = run;
    m_merge = nullptr;
    for (int i = 0; i < kColumnCount; ++i)
        m_columns[i] = view != nullptr ? view->FindColumnIndex(kColumnKeys[i]) : -1;
}

// Also forgets the run, with null too: Close relies on this to clear both pointers in one call.
void CRMResultInfoItem::SetMerge(const CBaseMerge* merge)
{
    m_merge = merge;
    m_run = nullptr;
}

// Null without a view, without rows, or when the view lacks the column, so callers must test the
// result.
const CTTViewCell* CRMResultInfoItem::Cell(int column) const
{
    if (m_view == nullptr || m_view->GetOrderedRows().empty() || m_columns[column] < 0)
        return nullptr;
    return m_view->GetOrderedRows().front()->GetCell(m_columns[column]);
}

std::string CRMResultInfoItem::ElapsedText() const
{
    const CTTViewCell* cell = Cell(kElapsedTime);
    const int64_t elapsed = cell != nullptr ? cell->GetInt64() : kNoTime;
    return elapsed != kNoTime ? Time(elapsed) : "-";
}

// Joins time and laps when both are known, else shows the one there is. Negative laps count as
// unknown while 0 is shown, in the plural; 1 picks the singular key. With neither value the result
// is empty and Draw leaves the line out.
std::string CRMResultInfoItem::ToGoText() const
{
    const CTTViewCell* timeCell = Cell(kTimeToGo);
    const int64_t time = timeCell != nullptr ? timeCell->GetInt64() : kNoTime;
    std::string text = time != kNoTime ? Time(time) : std::string();
    const CTTViewCell* lapsCell = Cell(kLapsToGo);
    const int laps = lapsCell != nullptr ? lapsCell->GetInt() : -1;
    char line[256];
    if (laps >= 0) {
        if (!text.empty()) {
            std::snprintf(line, sizeof line, "%s %s %d %s", text.c_str(), TranslateKey("lgLabel_Or").c_str(), laps,
                          TranslateKey(laps == 1 ? "lgLabel_Lap" : "lgLabel_Laps").c_str());
            text = Lower(line);
        } else {
            std::snprintf(line, sizeof line, "%d %s", laps,
                          TranslateKey(laps == 1 ? "lgLabel_LapToGo" : "lgLabel_LapsToGo").c_str());
            text = Lower(line);
        }
    }
    if (text.empty())
        return text;
    const CTTViewCell* special = Cell(kFlagSpecial);
    // Reached only when a time or a lap count exists; the finished text then replaces it.
    if (special != nullptr && special->GetInt() == 2)
        text = TranslateKey("lgLabel_Finished");
    std::snprintf(line, sizeof line, "%s:  %s", TranslateKey("lgLabel_ToGo").c_str(), text.c_str());
    return line;
}

COLORREF CRMResultInfoItem::BarColor() const
{
    const CTTViewCell* flag = Cell(kFlag);
    const CTTViewCell* special = Cell(kFlagSpecial);
    const int kind = special != nullptr ? special->GetInt() : 0;
    // The bar is black unless the run is running and has a flag cell; special flags 2 and 3 black
    // it out as well.
    if (flag == nullptr || m_run == nullptr || (m_run->GetFlags() & kRunRunning) == 0 || kind == 2 || kind == 3)
        return 0x000000;
    switch (flag->GetInt()) {
    case 0:
        return 0xC52780;
    case 1:
        return 0x27B154;
    case 2:
    case 3:
        return 0x0FE7FF;
    case 4:
        return 0x3232DE;
    default:
        return 0x000000;
    }
}

int CRMResultInfoItem::Picture() const
{
    const CTTViewCell* flag = Cell(kFlag);
    const CTTViewCell* special = Cell(kFlagSpecial);
    const int kind = special != nullptr ? special->GetInt() : 0;
    // Tested before the running bit, so the finish picture also appears for a run that has stopped
    // or has no flag cell.
    if (kind == 2)
        return kFinish;
    if (flag == nullptr || kind == 3 || m_run == nullptr || (m_run->GetFlags() & kRunRunning) == 0)
        return kNoPicture;
    switch (flag->GetInt()) {
    case 0:
        return kWarmUp;
    case 1:
        return kGreen;
    case 2:
    case 3:
        return kYellow;
    case 4:
        return kRed;
    default:
        return kNoPicture;
    }
}

std::string CRMResultInfoItem::BannerText() const
{
    CBaseAnnouncementContainer* container = m_run != nullptr ? m_run->GetAnnouncementContainer() : nullptr;
    if (container == nullptr)
        return std::string();
    const CBaseAnnouncement* shown = nullptr;
    // The highest id among those with the shown bit wins: of ids 4, 7 and 9 with 9 not shown, the
    // text of 7 is returned. The container holds the walk's position, so the loop body must not
    // start another walk.
    for (const CBaseAnnouncement* a = container->GetFirst(); a != nullptr; a = container->GetNext())
        if ((a->m_flags & kAnnouncementShown) != 0 && (shown == nullptr || a->m_id > shown->m_id))
            shown = a;
    return shown != nullptr ? shown->GetText() : std::string();
}

void CRMResultInfoItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool, int, bool)
{
    // QRect built from two points includes both corners, hence the -1: from 0 to 10 gives a width
    // of 10, not 11.
    const auto rect = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    dc->FillSolidRect(rect(left, top, right, bottom), 0x000000);
    dc->SetBkColor(0x000000);
    dc->SetTextColor(kInk);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectFont(m_bigFont);
    const auto title = [&](const std::string& event, const std::string& name) {
        dc->TextOut(right - 100, top + 5, Utf8ToQString(Clock()));
        char text[512];
        std::snprintf(text, sizeof text, "%s - %s", event.c_str(), name.c_str());
        dc->TextOut(left + 10, top + 5, Utf8ToQString(text));
    };
    // A merge takes precedence over a run. The full form leaves the area black for it.
    if (m_merge != nullptr) {
        if (m_compact)
            title(m_mergeEvent, m_merge->GetName());
        return;
    }
    if (m_run == nullptr || m_view == nullptr) {
        if (m_compact) {
            dc->TextOut(left + 10, top + 5, Utf8ToQString(TranslateKey("lgHeader_No_Active_Run")));
            dc->TextOut(right - 100, top + 5, Utf8ToQString(Clock()));
        }
        return;
    }
    // A view that is open but has no row yet leaves the area black, without title or clock.
    if (m_view->GetOrderedRows().empty())
        return;
    if (m_compact) {
        title(EventName(m_run->GetEvent()), m_run->GetName());
        dc->FillSolidRect(rect(left, top + 35, right, top + 43), BarColor());
        return;
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s:  %s", TranslateKey("lgLabel_Elapsed").c_str(), ElapsedText().c_str());
    dc->TextOut(left + 60, top + 45, Utf8ToQString(line));
    // A reading of 255 hides the temperature line.
    if (const CTTViewCell* temperature = Cell(kTrackTemperature);
        temperature != nullptr && temperature->GetDouble() != 255) {
        char degrees[64] = "";
        if (CConversionHelper* helper = CConversionHelper::GetInstance())
            helper->FormatTemperature(degrees, sizeof degrees, temperature->GetDouble(), true);
        std::snprintf(line, sizeof line, "%s:  %s", TranslateKey("lgLabel_TrackTemperature").c_str(), degrees);
        // Right-aligned text ends 50 pixels before the edge, where the second flag picture begins.
        QRect box = rect(left, top + 45, right - 50, bottom);
        dc->DrawText(Utf8ToQString(line), box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
    const std::string toGo = ToGoText();
    if (!toGo.empty())
        dc->TextOut(left + 280, top + 45, Utf8ToQString(toGo));
    const int picture = Picture();
    // The picture number is used as an array index, so kNoPicture (-1) has to be ruled out first.
    if (picture != kNoPicture && m_pictures[picture] != nullptr) {
        m_pictures[picture]->Draw(dc, left + 10, top + 35);
        m_pictures[picture]->Draw(dc, right - 50, top + 35);
    }
    if (const CTTViewCell* best = Cell(kBestLaptime); best != nullptr && best->GetInt64() != kNoTime) {
        const CTTViewCell* by = Cell(kBestLapBy);
        std::snprintf(line, sizeof line, "%s: %s %s %s", TranslateKey("lgHeader_BestTm").c_str(), best->GetText(),
                      TranslateKey("lgLabel_by").c_str(), by != nullptr ? by->GetText() : "");
        dc->TextOut(left + 600, top + 35, Utf8ToQString(line));
    }
    if (const CTTViewCell* description = Cell(kNotQualifiedDescription))
        dc->TextOut(left + 600, top + 58, Utf8ToQString(description->GetText()));
    const std::string banner = BannerText();
    if (!banner.empty()) {
        // White replaces the ink colour from here on, so text in the normal colour must be drawn
        // above this point.
        dc->SetTextColor(0xFFFFFF);
        QRect box = rect(left, top, right, top + 24);
        dc->DrawText(Utf8ToQString(banner), box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Drawn last because it overlaps the lower two pixels of the banner's box, 22 to 24.
    dc->FillSolidRect(rect(left, top + 22, right, top + 30), 0x808080);
}

// --- Box -------------------------------------------------------------------------------------

CRMResultInfoBox::CRMResultInfoBox(QWidget* parent) : CZTLListBox(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { viewport()->update(); });
}

CRMResultInfoBox::~CRMResultInfoBox()
{
    // The item is deleted with the list, so the pointer is nulled before the view is detached: the
    // callbacks test m_item and must not find a deleted one.
    RemoveAllItems();
    m_item = nullptr;
    if (m_view != nullptr)
        DetachView(m_view);
    if (m_run != nullptr)
        static_cast<CAnnouncementsSubject*>(m_run)->RemoveObserver(this);
}

void CRMResultInfoBox::Init(CRMComm* comm, CZTLPng* const pictures[5], bool compact)
{
    m_comm = comm;
    m_item = new CRMResultInfoItem(pictures, compact);
    // The list box owns the item from here on; m_item is just a shortcut to it.
    AddItem(m_item);
    m_timer.start(200);
}

void CRMResultInfoBox::SetRun(CBaseRun* run)
{
    // Close needs the old m_run and m_view to deregister, so it must run before either is
    // replaced.
    Close();
    m_run = run;
    if (run == nullptr || m_comm == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->GetId());
    // m_view must be set before AttachView, since OnViewOpened ignores a view that isn't m_view.
    m_view = m_comm->GetView("lgView_RunInfo", false, parameters, 0);
    if (m_view != nullptr)
        AttachView(m_view);
    static_cast<CAnnouncementsSubject*>(run)->AddObserver(this);
}

void CRMResultInfoBox::SetMerge(const CBaseMerge* merge)
{
    Close();
    m_merge = merge;
    if (m_item != nullptr) {
        m_item->SetMerge(merge);
        // The event name is resolved once and kept as text, so the item needs no event pointer
        // while drawing.
        m_item->SetMergeEvent(merge != nullptr && m_comm != nullptr ? EventName(m_comm->GetEvent(merge->m_eventId))
                                                                    : std::string());
    }
    // A merge shows just its title and the clock, so one repaint a second is enough.
    m_timer.start(1000);
}

// Leaves the box with no run, merge or view, and does no harm when nothing is open. The run must
// be released as a subject before m_run is cleared below.
void CRMResultInfoBox::Close()
{
    if (m_view != nullptr) {
        DetachView(m_view);
        if (m_run != nullptr)
            static_cast<CAnnouncementsSubject*>(m_run)->RemoveObserver(this);
        if (m_item != nullptr)
            m_item->ClearView();
        m_view = nullptr;
        m_timer.stop();
    } else if (m_run != nullptr) {
        static_cast<CAnnouncementsSubject*>(m_run)->RemoveObserver(this);
    }
    m_run = nullptr;
    m_merge = nullptr;
    if (m_item != nullptr)
        m_item->SetMerge(nullptr);
    viewport()->update();
}

// The run is going away, so its pointer is dropped without calling it. Binding null makes the
// compact form show the no-active-run text.
void CRMResultInfoBox::SubjectGone(CAnnouncementsSubject*)
{
    if (m_view != nullptr)
        DetachView(m_view);
    m_view = nullptr;
    m_run = nullptr;
    if (m_item != nullptr) {
        m_item->ClearView();
        m_item->Bind(nullptr, nullptr);
    }
    viewport()->update();
}

// Gives the item the run and the view together; until then it has no view and shows no run data.
void CRMResultInfoBox::OnViewOpened(CTTView& view)
{
    if (&view == m_view && m_item != nullptr)
        m_item->Bind(m_run, &view);
}

// No values are copied here: the repaint reads the cells again.
void CRMResultInfoBox::OnViewUpdate(int, CTTView&) { viewport()->update(); }

// The view is already going, so it isn't detached. m_run stays set and observed, for Close or the
// destructor to release.
void CRMResultInfoBox::OnViewDeleted(CTTView& view)
{
    if (&view != m_view)
        return;
    m_view = nullptr;
    if (m_item != nullptr)
        m_item->ClearView();
}

}  // namespace ravelo
