/*
 * Builds the text rows that stand above and below a printed list, from the id in "UniqueID" and
 * the other view parameters. The high bits of the id choose between a run, a merge and an event;
 * from there the event, its root and the root's track are looked up, and a lookup that finds
 * nothing leaves empty text instead of dropping a row. The header is written once in Build(),
 * while the footer writes its last row again before its rows are sent.
 */
#include "server/views/PrintViews.h"

#include <cstdio>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTViewCell.h"
#include "platform/UserClock.h"
#include "server/results/LapRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

// Bit 31 alone: read as a signed id it is -2147483648, so the header reaches it through its branch
// for events.
constexpr uint32_t kCompetitorDatabase = 0x80000000;
constexpr size_t kInfoLimit = 254;
constexpr size_t kLabelLimit = 127;
constexpr size_t kProductLimit = 127;

// Takes the text by value, so the cut is made in a copy and the caller's string stays whole.
std::string Limited(std::string text, size_t limit)
{
    CutUtf8(text, limit);
    return text;
}

// The keys come as a reference to an array of exactly three, so a list of another length does not
// compile. WriteCells() writes three cells to match.
void AddTextColumns(CBaseView& view, const char* const (&keys)[3])
{
    const uint8_t alignments[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i)
        view.AddColumn(kCellString, keys[i], 150, alignments[i], false, false);
}

// The event's root and the root's track.
struct SEventChain {
    CBaseEvent* event = nullptr;
    CBaseEvent* root = nullptr;
    CBaseTrack* track = nullptr;
};

// Each lookup runs only if the one before it found something. Without the event all three pointers
// are null; with a root but no track only the track is null.
SEventChain ChainOf(CBaseDataCommInterface& data, uint32_t eventId)
{
    SEventChain chain;
    chain.event = data.GetEvent(eventId);
    chain.root = chain.event != nullptr ? data.GetRootEvent(chain.event) : nullptr;
    chain.track = chain.root != nullptr ? data.GetTrack(chain.root->m_trackId) : nullptr;
    return chain;
}

std::string CompactTime(int64_t time)
{
    char text[CBaseViewRow::kNumberTextSize] = {};
    FormatTime(text, sizeof text, time, true, 0, false);
    return text;
}

}  // namespace

void CPrintViewRow::WriteCells(const std::string& first, const std::string& second, const std::string& third,
                               bool firstMarked, bool secondMarked, bool thirdMarked)
{
    // Cleared first because the footer's last row is written more than once. The cells then follow
    // in the order of the three columns.
    Clear();
    WriteStringCell(first, firstMarked ? kMarked : 0);
    WriteStringCell(second, secondMarked ? kMarked : 0);
    WriteStringCell(third, thirdMarked ? kMarked : 0);
}

// --- Header --------------------------------------------------------------------------------

void CPrintHeaderViewRow::FillEventCells(const CBaseEvent* root)
{
    // Without a root the name stays empty, but the row is still written, so the rows below it keep
    // their places.
    std::string name;
    if (root != nullptr)
        name = root->m_id == kCompetitorDatabase ? TranslateDataText("lgLabel_Competitor_Database") : root->m_name;
    WriteCells(name, {}, {}, true, false, false);
}

void CPrintHeaderViewRow::FillTrackCells(const CBaseEvent* event, const CBaseTrack* track)
{
    // The two cells are filled independently: an event without a track still shows its name.
    std::string text;
    if (track != nullptr)
        text = track->m_name + " " + FormatThreeDecimals(track->m_length) + " " +
               TranslateDataText(track->IsMiles() ? "lgCombo_Miles" : "lgCombo_Km");
    WriteCells({}, event != nullptr ? event->m_name : std::string(), text, false, true, true);
}

void CPrintHeaderViewRow::FillRunCells(const CBaseRun* run)
{
    std::string name;
    char date[kDateTextSize] = {};
    if (run != nullptr) {
        name = run->m_name;
        // Five past two in the afternoon is shown as 02:05 PM or as 14:05, depending on the user's
        // clock setting.
        FormatUserDateTime(date, sizeof date, platform::UserUsesTwelveHourClock() ? "%x %I:%M %p" : "%x %H:%M",
                           run->m_dateTime, false);
    }
    WriteCells({}, name, date, false, true, true);
}

void CPrintHeaderViewRow::FillRaceInfoCells(const CBaseRun* run, const CParameters& viewParameters)
{
    int leadLap = 0;
    viewParameters.GetInt("LeadLap", leadLap);
    std::string classFilter;
    std::string report;
    viewParameters.GetString("ClassFilter", classFilter);
    viewParameters.GetString("Report", report);
    std::string text;
    // With LeadLap 12 and the class "GT" the text is the translated label followed by ": 12 (GT)".
    // A LeadLap of 0 or below falls through to the report. The first three branches do not read
    // the run, so they also work when it is null.
    if (leadLap >= 1) {
        text = TranslateDataText("lgLabel_Result_Of_Lap") + ": " + std::to_string(leadLap);
        if (!classFilter.empty())
            text += " (" + classFilter + ")";
        text = Limited(std::move(text), kInfoLimit);
    } else if (!report.empty()) {
        text = Limited(classFilter.empty() ? report : report + " (" + classFilter + ")", kInfoLimit);
    } else if (!classFilter.empty()) {
        text = Limited(classFilter, kInfoLimit);
    } else if (run != nullptr) {
        static constexpr const char* kTypes[] = {"lgLabel_Practice", "lgLabel_Qualify", "lgLabel_Race"};
        // Types 0, 1 and 2 index the labels; the test keeps a higher type from reading past the
        // array.
        text = Limited(TranslateDataText(run->m_type < 3 ? kTypes[run->m_type] : "lgLabel_Unknown"), kLabelLimit);
        const bool laps = run->m_raceDistance != CBaseRun::kNoDistance;
        const bool time = run->m_raceTime != CBaseRun::kNoTime;
        std::string finish;
        // Made even when the run has no distance, but used only in the branches where laps is
        // true.
        const std::string lapsText = std::to_string(run->m_raceDistance) + " " + TranslateDataText("lgLabel_Laps");
        // With both limits set, the text holds the time, a joining word and the laps, and the
        // finish method picks the word. With neither, finish stays empty and the run type stands
        // alone.
        if (time && laps)
            finish =
                " (" + CompactTime(run->m_raceTime) + " " +
                TranslateDataText(run->m_finishMethod == CBaseRun::kFinishTimeAndLaps ? "lgLabel_And" : "lgLabel_Or") +
                " " + lapsText + ")";
        else if (time)
            finish = " (" + CompactTime(run->m_raceTime) + " " + TranslateDataText("lgLabel_Time") + ")";
        else if (laps)
            finish = " (" + lapsText + ")";
        // Label, finish condition and start time are cut separately, so a long label cannot push
        // the later parts out.
        text += Limited(std::move(finish), kLabelLimit);
        // Only a table that is built (watched by someone) knows its start.
        const auto* table = dynamic_cast<const CResultTable*>(run);
        if (table != nullptr && table->GetStartRow() != nullptr) {
            char start[CBaseViewRow::kNumberTextSize] = {};
            FormatTime(start, sizeof start, table->GetStartRow()->GetTimeOfDay(), false, 0, false);
            text += Limited(" " + TranslateDataText("lgLabel_Started_at") + " " + start, kInfoLimit);
        }
    }
    WriteCells({}, text, {}, false, true, false);
}

void CPrintHeaderViewRow::FillEmptyCells() { WriteCells({}, {}, {}, false, false, false); }

CPrintHeaderViewRow& CPrintHeaderView::NewRow()
{
    // The id is the number of rows before this one is added, so the first row gets 0 and the
    // fourth 3. The cast relies on AddRow() returning the row it was handed.
    return *static_cast<CPrintHeaderViewRow*>(
        AddRow(std::make_unique<CPrintHeaderViewRow>(static_cast<uint32_t>(GetRows().size()))));
}

bool CPrintHeaderView::Build()
{
    int32_t id = 0;
    GetParameters().GetInt("UniqueID", id);
    static constexpr const char* kKeys[3] = {"lgHeader_Value1", "lgHeader_Value2", "lgHeader_Value3"};
    AddTextColumns(*this, kKeys);
    // The unsigned copy serves the bit tests and lookups, the signed id the test for bit 31, which
    // makes it negative.
    const uint32_t bits = static_cast<uint32_t>(id);
    // An id such as 0x40000005 has bit 30 set and is a run. If the run is not found, the four rows
    // are added all the same.
    if ((bits & CBaseRun::kRunIdBit) != 0) {
        const CBaseRun* run = m_data.GetRun(bits);
        const SEventChain chain = ChainOf(m_data, run != nullptr ? run->m_eventId : CBaseEvent::kNone);
        NewRow().FillEventCells(chain.root);
        NewRow().FillTrackCells(chain.event, chain.track);
        NewRow().FillRunCells(run);
        NewRow().FillRaceInfoCells(run, GetParameters());
    } else if ((bits & CBaseMerge::kMergeIdBit) != 0) {
        const CBaseMerge* merge = m_data.GetMerge(bits);
        const SEventChain chain = ChainOf(m_data, merge != nullptr ? merge->m_eventId : CBaseEvent::kNone);
        NewRow().FillEventCells(chain.root);
        NewRow().FillTrackCells(chain.event, chain.track);
        NewRow().WriteCells({}, merge != nullptr ? merge->m_name : std::string(), {}, false, true, false);
        // Keeps the header at four rows, as many as a run has.
        NewRow().FillEmptyCells();
    } else if (id < 0) {
        const SEventChain chain = ChainOf(m_data, bits);
        NewRow().FillEventCells(chain.root);
        NewRow().FillTrackCells(chain.event, chain.track);
        NewRow().FillEmptyCells();
        NewRow().FillEmptyCells();
    }
    return true;
}

// --- Footer --------------------------------------------------------------------------------

bool CPrintFooterView::Build()
{
    int32_t id = 0;
    GetParameters().GetInt("UniqueID", id);
    const uint32_t bits = static_cast<uint32_t>(id);
    // Stays kNone when the run or merge is not found or the id is of no known kind. The footer
    // still gets its five rows then, unlike the header, which has none for an unknown kind of id.
    uint32_t eventId = CBaseEvent::kNone;
    if ((bits & CBaseRun::kRunIdBit) != 0) {
        if (const CBaseRun* run = m_data.GetRun(bits))
            eventId = run->m_eventId;
    } else if (id < 0) {
        eventId = bits;
    } else if ((bits & CBaseMerge::kMergeIdBit) != 0) {
        if (const CBaseMerge* merge = m_data.GetMerge(bits))
            eventId = merge->m_eventId;
    }
    const CBaseEvent* root = ChainOf(m_data, eventId).root;
    // Checks for a missing root in one place, so the loop below can ask for its lines without a
    // test.
    const auto line = [root](int index) { return root != nullptr ? root->GetTextLine(index) : std::string(); };
    static constexpr const char* kKeys[3] = {"lgFooter_Value1", "lgFooter_Value2", "lgFooter_Value3"};
    AddTextColumns(*this, kKeys);
    const std::string product = g_pPackage != nullptr ? Limited(g_pPackage->GetProductName(), kProductLimit) : "";
    const int lines[4] = {CBaseEvent::kLineFooter1, CBaseEvent::kLineFooter2, CBaseEvent::kLineFooter3,
                          CBaseEvent::kLineFooter4};
    // The product name goes into the third cell of row 0 only; the footer lines fill the middle
    // cells.
    for (uint32_t row = 0; row < 4; ++row) {
        auto made = std::make_unique<CPrintViewRow>(row);
        made->WriteCells({}, line(lines[row]), row == 0 ? product : std::string(), false, true, false);
        AddRow(std::move(made));
    }
    // SendRows() finds this row by its id 4, so the two numbers must change together.
    auto printed = std::make_unique<CPrintViewRow>(4);
    WritePrinted(*printed);
    AddRow(std::move(printed));
    return true;
}

// Reads the clock at each call and changes only the row passed in, so it can be const.
void CPrintFooterView::WritePrinted(CPrintViewRow& row) const
{
    // The package clock runs in local time: its seconds are broken down without a zone shift, in
    // the user's locale for this text only.
    char now[CBaseViewRow::kDateTextSize] = {};
    FormatUserDateTime(now, sizeof now, "%c", GetCurrentTimeSeconds(), true);
    row.WriteCells(TranslateDataText("lgLabel_Printed") + " " + now, {}, {}, true, false, false);
}

void CPrintFooterView::SendRows(const CClient& client)
{
    // The row must be rewritten before the base class sends the rows, or the client would get the
    // time of an earlier call. A missing row is skipped, since the cast of null gives null.
    if (auto* printed = dynamic_cast<CPrintViewRow*>(FindRow(4)))
        WritePrinted(*printed);
    CBaseView::SendRows(client);
}

}  // namespace ravelo
