/*
 * Turns the rows of a run info, results, schedule or announcements view into XML. SetRun fills the
 * attribute map, fetches the view for a run and attaches to it; OnViewOpened caches where each
 * column sits, and OnNotifyData rebuilds the text from the rows. Results stay in m_tableText,
 * while the other views are wrapped in a page and handed to m_writer. The run info page also takes
 * in the text of m_linkedTable, if one is set.
 */
#include "Libraries/Online/RDSServerTable.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// m_viewName is compared with these names to pick the columns, attributes, sort order and file of
// a table, so a new view needs a branch in each of those places.
constexpr const char* kRunInfo = "lgView_RunInfo";
constexpr const char* kResults = "lgView_Results";
constexpr const char* kSchedule = "lgView_EventSchedule";
constexpr const char* kAnnouncements = "lgView_Announcements";

// Both column texts leave the results element open; BuildTable adds the rows and the closing tag.
constexpr const char* kAnnouncementColumns = "<results><columns date=\"Date\" time=\"Time\" text=\"Announcement\" />";
constexpr const char* kScheduleColumns =
    "<results><columns datetime=\"Date\" runname=\"Run\" groupname=\"Group\" runtype=\"Type\" />";

using SAttribute = std::pair<const char*, const char*>;

// In each pair the first text is the XML name and the second the key by which the view's column is
// found.
constexpr SAttribute kAnnouncementAttributes[] = {
    {"date", "lgHeader_Date"}, {"time", "lgHeader_Time"}, {"text", "lgHeader_Text"}};

constexpr SAttribute kScheduleAttributes[] = {{"datetime", "lgHeader_DateTime"},
                                              {"groupname", "lgHeader_Group"},
                                              {"runname", "lgHeader_Name"},
                                              {"runtype", "lgHeader_Type"}};

// Run info has no columns element: BuildLabels writes each entry as a label of its own. Only
// "flag" takes its value from RunInfoFlag instead of the column's text.
constexpr SAttribute kRunInfoLabels[] = {{"trackname", "lgHeader_Track"},
                                         {"tracklength", "lgHeader_Length"},
                                         {"eventname", "lgHeader_ParentEvent"},
                                         {"groupname", "lgHeader_Event"},
                                         {"runname", "lgHeader_Run"},
                                         {"runtype", "lgHeader_RunType"},
                                         {"flag", "lgHeader_Flag"},
                                         {"timeofday", "lgHeader_TimeOfDay"},
                                         {"timetogo", "lgHeader_TimeToGo"},
                                         {"racetime", "lgHeader_ElapsedTime"},
                                         {"laps", "lgHeader_Laps"},
                                         {"lapstogo", "lgHeader_LapsToGo"},
                                         {"leader", "lgHeader_Leader"},
                                         {"leaderavgspeed", "lgHeader_AvgSpeed"},
                                         {"leadermargin", "lgLabel_Margin_of_Victory"},
                                         {"bestlapby", "lgHeader_BestLapBy"},
                                         {"bestlaptime", "lgHeader_Best_Laptime"}};

// The numbered attributes, additional1 to additional8 and the section times, are not listed here;
// FillAttributeMap adds them in loops.
constexpr SAttribute kResultAttributes[] = {{"position", "lgHeader_Pos"},
                                            {"positioninclass", "lgHeader_PosInClass"},
                                            {"no", "lgHeader_No"},
                                            {"class", "lgHeader_Class"},
                                            {"fullname", "lgHeader_Name"},
                                            {"firstname", "lgHeader_First_Name"},
                                            {"lastname", "lgHeader_Last_Name"},
                                            {"marker", "lgHeader_Marker"},
                                            {"averagetime", "lgHeader_AvgTm"},
                                            {"lasttime", "lgHeader_LastTm"},
                                            {"secondlasttime", "lgHeader_2ndLastTm"},
                                            {"thirdlasttime", "lgHeader_3thLastTm"},
                                            {"lastspeed", "lgHeader_LastSpd"},
                                            {"laps", "lgHeader_Laps"},
                                            {"totaltime", "lgHeader_TotalTm"},
                                            {"averagespeed", "lgHeader_AvgSpeed"},
                                            {"difference", "lgHeader_Diff"},
                                            {"gap", "lgHeader_Gap"},
                                            {"transponder", "lgHeader_Car_Transponders"},
                                            {"regnumber", "lgHeader_Driver_RegNumber"},
                                            {"besttime", "lgHeader_BestTm"},
                                            {"bestspeed", "lgHeader_BestSpd"},
                                            {"bestinlap", "lgHeader_In_Lap"},
                                            {"secondbesttime", "lgHeader_2nd_Best"},
                                            {"secondbestspeed", "lgHeader_2nd_Spd"},
                                            {"secondbestinlap", "lgHeader_2nd_Lap"},
                                            {"nopitstops", "lgHeader_NoPitsStops"},
                                            {"lastpitstop", "lgHeader_LastPitLap"},
                                            {"sincepit", "lgHeader_SincePit"},
                                            {"lasttimeofday", "lgHeader_LastPassingTime"},
                                            {"lasttimeline", "lgHeader_LastPassingTimeline"}};

// The readers' names of the result attributes; the pit attribute is "lastpitlap" here while the
// rows carry it as "lastpitstop".
std::string ResultColumns()
{
    std::string text =
        "<results><columns marker=\"Marker\" position=\"Position\" positioninclass=\"Position in class\" "
        "no=\"Competitornumber\" transponder=\"Transponder number\" regnumber=\"Registration number\" "
        "firstname=\"First name\" lastname=\"Last name\" fullname=\"Fullname\" class=\"Class\" "
        "additional1=\"Additional field 1\" additional2=\"Additional field 2\" additional3=\"Additional field 3\" "
        "additional4=\"Additional field 4\" additional5=\"Additional field 5\" additional6=\"Additional field 6\" "
        "additional7=\"Additional field 7\" additional8=\"Additional field 8\" laps=\"Laps\" lasttime=\"Last time\" "
        "secondlasttime=\"Second Last time\" thirdlasttime=\"Third Last time\" averagetime=\"Average time\" "
        "totaltime=\"Total time\" difference=\"Diff.\" gap=\"Gap\" lastspeed=\"Last speed\" "
        "averagespeed=\"Average speed\" besttime=\"Best time\" bestspeed=\"Best speed\" bestinlap=\"Best lap\" "
        "secondbesttime=\"2nd best time\" secondbestspeed=\"2nd Best speed\" secondbestinlap=\"2nd Best lap\" "
        "nopitstops=\"No Pit Stops\" lastpitlap=\"Last Pit Lap\" sincepit=\"Since Pit\" "
        "lasttimeofday=\"Last Passing Time\" lasttimeline=\"Last Passing Timeline\" ";
    // Names count from 0 and captions from 1: section0 is captioned "Section time 1" and section9
    // "Section time 10".
    for (int i = 0; i < 10; ++i)
        text += "section" + std::to_string(i) + "=\"Section time " + std::to_string(i + 1) + "\" ";
    for (int i = 0; i < 10; ++i)
        text += "bestsection" + std::to_string(i) + "=\"Best Section time " + std::to_string(i + 1) + "\" ";
    text += "/>";
    return text;
}

// The texts are built on the first call and kept, so the returned reference stays valid. Any name
// other than results and announcements gets the schedule columns; run info does not come here,
// since OnNotifyData sends it to BuildLabels.
const std::string& ColumnsLiteral(const std::string& viewName)
{
    static const std::string results = ResultColumns();
    static const std::string announcements = kAnnouncementColumns;
    static const std::string schedule = kScheduleColumns;
    return viewName == kResults ? results : viewName == kAnnouncements ? announcements : schedule;
}

// The first number in the flag text; -1 without one.
int32_t FlagNumber(const char* text)
{
    // Whatever stands before the first digit is skipped, a sign too: "Flag 2" gives 2 and "-1"
    // gives 1. The text must not be null.
    for (; *text != 0; ++text) {
        if (std::isdigit(static_cast<unsigned char>(*text)))
            return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    return -1;
}

}  // namespace

CRDSServerTable::CRDSServerTable(CRMComm* rmComm, std::string viewName)
    : m_rmComm(rmComm), m_viewName(std::move(viewName)), m_writer(rmComm)
{
}

// Detached so that the view does not go on notifying an object that is gone.
CRDSServerTable::~CRDSServerTable() { DetachView(m_view); }

const char* CRDSServerTable::GetFileName() const
{
    if (m_viewName == kRunInfo)
        return "current.xml";
    if (m_viewName == kSchedule)
        return "schedule.xml";
    if (m_viewName == kAnnouncements)
        return "announcements.xml";
    return "";
}

// The order of the tests matters: no active run or special 3 gives none, special 2 gives finish
// whatever the flag is, and only special 0 or 1 lets the flag choose. Special 0 with flag 3 reads
// yellow, special 2 with flag 3 reads finish, and a missing flag, passed as -1, reads none.
const char* CRDSServerTable::FlagWord(int32_t special, int32_t flag, bool activeRun)
{
    if (!activeRun || special == 3)
        return "none";
    if (special == 2)
        return "finish";
    // Values outside the known states read as no flag.
    if (special != 0 && special != 1)
        return "none";
    switch (flag) {
    case 0:
        return "warmup";
    case 1:
        return "green";
    case 2:
    case 3:
        return "yellow";
    case 4:
        return "red";
    default:
        return "none";
    }
}

// Entries are assigned by name, so a repeated SetRun writes over them instead of adding more.
void CRDSServerTable::FillAttributeMap()
{
    auto fill = [this](const auto& table) {
        for (const SAttribute& entry : table)
            m_attributes[entry.first] = entry.second;
    };
    if (m_viewName == kAnnouncements) {
        fill(kAnnouncementAttributes);
    } else if (m_viewName == kSchedule) {
        fill(kScheduleAttributes);
    } else if (m_viewName == kRunInfo) {
        fill(kRunInfoLabels);
    } else if (m_viewName == kResults) {
        fill(kResultAttributes);
        // The XML counts the additional fields from 1 and the view's keys from 0: additional1
        // reads lgHeader_CarAdditional0 and additional8 reads lgHeader_CarAdditional7. The section
        // names below use the same index on both sides.
        for (int i = 0; i < 8; ++i)
            m_attributes["additional" + std::to_string(i + 1)] = "lgHeader_CarAdditional" + std::to_string(i);
        for (int i = 0; i < 10; ++i) {
            m_attributes["section" + std::to_string(i)] = "lgHeader_Sec_Tm_" + std::to_string(i);
            m_attributes["bestsection" + std::to_string(i)] = "lgHeader_SecBest_Tm_" + std::to_string(i);
        }
    }
}

// A null run or a missing rmComm returns before the detach, so the current view stays attached.
void CRDSServerTable::SetRun(CBaseRun* run)
{
    if (run == nullptr || m_rmComm == nullptr)
        return;
    DetachView(m_view);
    m_view = nullptr;
    // Needed before the view is attached: OnViewOpened goes through this map to find the columns,
    // and with an empty map the rows would have no attributes.
    FillAttributeMap();
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->GetId());
    parameters.SetInt("DoNotShowDoublePositions", 1);
    m_view = m_rmComm->GetView(m_viewName, false, parameters, 0);
    if (m_view == nullptr)
        return;
    // The sort decides the order of the rows in the XML, as BuildTable follows GetOrderedRows. Run
    // info and the schedule keep the view's own order.
    if (m_viewName == kAnnouncements)
        m_view->SetSortColumn("lgHeader_UniqueID", true);
    else if (m_viewName == kResults)
        m_view->SetSortColumn("lgHeader_Pos", true);
    AttachView(m_view);
}

void CRDSServerTable::OnViewOpened(CTTView& view)
{
    // Positions belong to one view, so those of an earlier one are dropped. A negative position is
    // stored too and tells CellText that the column is missing.
    m_columnIndex.clear();
    for (const auto& [name, key] : m_attributes)
        m_columnIndex[key] = view.FindColumnIndex(key);
}

// A missing column or cell gives an empty text and not an error, so the attribute still appears
// and each row carries the same set of names.
std::string CRDSServerTable::CellText(const CTTViewRow& row, const std::string& key) const
{
    const auto found = m_columnIndex.find(key);
    if (found == m_columnIndex.end() || found->second < 0)
        return {};
    const CTTViewCell* cell = row.GetCell(found->second);
    return cell != nullptr ? XmlValue(cell->GetText()) : std::string();
}

// The cells are looked up in the view by key, since lgHeader_FlagSpecial is not in the attribute
// map and so has no cached position. A missing special cell counts as 0 and a missing flag cell as
// -1, which together read none.
std::string CRDSServerTable::RunInfoFlag(const CTTViewRow& row) const
{
    const CTTViewCell* special = m_view != nullptr ? m_view->GetCell(row, "lgHeader_FlagSpecial") : nullptr;
    const CTTViewCell* flag = m_view != nullptr ? m_view->GetCell(row, "lgHeader_Flag") : nullptr;
    const bool active = m_rmComm != nullptr && m_rmComm->GetActiveRun() != nullptr;
    return FlagWord(special != nullptr ? special->GetInt() : 0, flag != nullptr ? FlagNumber(flag->GetText()) : -1,
                    active);
}

void CRDSServerTable::BuildTable(const CTTView& view)
{
    // The assignment throws away the earlier text, so each call gives a full table. A view without
    // rows still yields the columns and the closing tag.
    m_tableText = ColumnsLiteral(m_viewName);
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        m_tableText += "<result ";
        for (const auto& [name, key] : m_attributes) {
            m_tableText += name;
            m_tableText += "=\"";
            m_tableText += CellText(*row, key);
            m_tableText += "\" ";
        }
        m_tableText += "/>";
    }
    m_tableText += "</results>";
}

void CRDSServerTable::BuildLabels(const CTTView& view, std::string& page) const
{
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        for (const auto& [name, key] : m_attributes) {
            page += "<label type=\"";
            page += name;
            page += "\">";
            // The flag column's text holds a number; the page gets a word such as green in its
            // place.
            page += name == "flag" ? RunInfoFlag(*row) : CellText(*row, key);
            page += "</label>";
        }
    }
    // The linked table's text follows the labels inside the same page; without a link the page
    // holds the labels alone.
    if (m_linkedTable != nullptr)
        page += m_linkedTable->GetTableText();
}

void CRDSServerTable::OnNotifyData(int, CTTView* view)
{
    if (!m_enabled || view == nullptr)
        return;
    // Results are only kept as text and no page is written for them, which is why GetFileName has
    // no name for this view.
    if (m_viewName == kResults) {
        BuildTable(*view);
        return;
    }
    const std::string user = m_rmComm != nullptr ? m_rmComm->GetParameter("QueltoU") : std::string();
    // The account name is escaped like every value: a quote in it would end the attribute.
    std::string page = "<resultspage user=\"" + XmlValue(user) + "\" view=\"" + m_viewName + "\">";
    if (m_viewName == kRunInfo) {
        BuildLabels(*view, page);
    } else {
        BuildTable(*view);
        page += m_tableText;
    }
    page += "</resultspage>";
    // The whole page is handed over at each notice; it is not compared with the page before.
    m_writer.Write(m_folder, GetFileName(), page);
}

}  // namespace ravelo
