// The timeline and section editors run modally in a console on the real RaveloServer, answered as
// an operator does: what they show of the server's track (small units, time-outs, roles), what OK
// writes, read back by a console that links afterwards, and the result manager's views dropped
// when a section's time-and-speed choice changes.
#include <limits>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/SetupPage/DMTimelinesDialog.h"
#include "Libraries/SetupPage/EventWizardDialog.h"
#include "Libraries/SetupPage/SectionDialog.h"
#include "Libraries/SetupPage/SectionListCtrl.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineDialog.h"
#include "Libraries/SetupPage/TimelineListCtrl.h"
#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "Libraries/SetupPage/TimelineWizardDialog.h"
#include "Libraries/SetupPage/TrackConfigurationItem.h"
#include "Libraries/SetupPage/TrackListCtrl.h"
#include "Libraries/SetupPage/TrackRecords.h"
#include "Libraries/SetupPage/TrackRecordsDialog.h"
#include "Libraries/SetupPage/TrackSetupDialog.h"
#include "Libraries/SetupPage/TracksDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/data/Track.h"
#include "framework/kernel/Package.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "platform/MessageBox.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/setuppage/TrackListHosts.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Xmllint.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kSetupModule = 0x38;
using T = CBaseTimeline;
using S = CBaseSection;

// What the test does in the next editor once it is open.
std::function<void(CZTLDialog*)> g_answer;
// Hands the console's kernel notifications to its modules while a wizard waits for the server (a
// console's window loop does so between its events).
std::function<void()> g_pump;
// The console module's file client, for a test that waits until its answers are in.
CWFComm* g_files = nullptr;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Commands: those of the race set-up; "miles" / "km" (the track's unit and length, 7); "lines
// <id>:<flags>:<order>:<distance> ..." (new timelines, 8); "section <unique id> <entry> <exit>
// <length> <flags>" (9); "timeline <id | new> <in pits>" and "section dialog <unique id>
// <new | edit>" (the editor run modally with g_answer; notes "closed <result>"); "report" (notes
// every timeline and section of the track); "on <name>" (the commands above work on that track
// from here on, Sim unless told); "timelines", "competitors", "green" (the simulator's race);
// "passings" (notes "passings <the race's crossings>"); "results" (notes "results <0 | 1>", the
// race's has-results flag); "id <name>" (notes "id <name> <the track's id>"); "gone" (the track
// deleted, as another console does); any other is noted as "done <command>".
class EditorModule : public FileRaceModule, public CTrackConfigurationCallback {
public:
    // The track of the name the commands work on, never a working copy nor a deleted one.
    CTrack* Track()
    {
        for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
            if (t->m_name == m_on && (t->m_flags & (CBaseTrack::kFlagDeleted | CTrackListCtrl::kFlagWorkingCopy)) == 0)
                return dynamic_cast<CTrack*>(t);
        return nullptr;
    }
    // The layout list, each "<file>:<timelines>" in the item's order, and the selected one.
    void OnConfigurationChanged() override
    {
        std::string line = "layouts";
        for (const auto& layout : m_item->GetLayouts())
            line += " " + layout->GetFile() + ":" + std::to_string(layout->GetTimelineCount());
        Note(line);
        NoteSelected();
    }

private:
    void NoteSelected()
    {
        const CTrackDefinition* selected = m_item->GetSelectedLayout();
        Note("selected " +
             (selected != nullptr ? selected->GetFile() + ":" + std::to_string(selected->GetTimelineCount())
                                  : std::string("none")) +
             " direction " + std::to_string(m_item->GetDirection()));
    }
    // "item new | edit [edit only]" makes an item for a new track "Oval" or for Sim, asking for
    // the layouts; "item file <name>" one without a file client that creates the track of the name
    // from a file; "item direction <n>", "item select <file>", "item settings <separation>
    // <timeout>" (applied), "item commit", "item affects"; "item save <path>" writes the selected
    // layout.
    void RunItem(std::istringstream& in)
    {
        std::string what;
        in >> what;
        if (what == "new" || what == "edit") {
            std::string only;
            in >> only;
            m_item = std::make_unique<CTrackConfigurationItem>();
            if (what == "edit")
                m_item->SetTrackId(static_cast<int32_t>(Track()->m_id));
            m_item->SetEditOnly(only == "only");
            m_item->m_name = what == "new" ? "Oval" : "Sim";
            m_item->AddCallback(this);
            m_item->Initialize(&m_files, &Data(), "");
        } else if (what == "file") {
            m_item = std::make_unique<CTrackConfigurationItem>();
            m_item->SetEditOnly(true);
            m_item->Initialize(nullptr, &Data(), "");
            in >> m_item->m_name;
            m_item->CreateTrackFromFile();
        } else if (what == "direction") {
            int direction = 0;
            in >> direction;
            m_item->SetDirection(direction);
            NoteSelected();
        } else if (what == "select") {
            std::string file;
            in >> file;
            m_item->SelectLayout(m_item->FindLayout(file));
            NoteSelected();
        } else if (what == "settings") {
            in >> m_item->m_photocellSeparation >> m_item->m_photocellTimeout;
            m_item->ApplySettings();
        } else if (what == "commit") {
            m_item->Commit();
        } else if (what == "affects") {
            Note("affects " + std::to_string(m_item->LayoutChangeAffectsResults()));
        } else if (what == "save") {
            std::string path;
            in >> path;
            Note("saved " + std::to_string(m_item->GetSelectedLayout()->Save(path)));
        }
        Note("item done " + what);
    }
    // Runs the dialog modally with g_answer, the kernel's notifications handed on meanwhile.
    int RunModal(CZTLDialog& dialog)
    {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [] { g_pump(); });
        pump.start(5);
        g_files = &m_files;
        WhenOpen<CZTLDialog>(g_answer);
        return dialog.DoModal();
    }
    // "event new" / "event edit <name>": the event wizard answered by g_answer, noting "event closed
    // <result> event <id> track <id>"; "event add <name> <begin seconds> <sim | none> <line 3>" adds
    // an event on Sim or on a track the store does not hold.
    void RunEvent(const std::string& line)
    {
        std::istringstream in(line.substr(6));
        std::string what;
        in >> what;
        if (what == "add") {
            std::string name;
            std::string track;
            std::string sport;
            uint32_t begin = 0;
            in >> name >> begin >> track >> sport;
            CModifyEvent* event = Data().NewEvent(nullptr);
            event->m_name = name;
            event->m_startDate = begin;
            event->m_endDate = begin;
            event->m_trackId = track == "sim" ? Track()->m_id : 0x7FFF;
            event->SetTextLine(CBaseEvent::kLineSport, sport == "-" ? std::string() : sport);
            Data().Commit(0, 0);
            Note("done event add " + name);
            return;
        }
        int32_t id = CEventItem::kNone;
        if (what == "edit") {
            std::string name;
            std::getline(in >> std::ws, name);
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                if (e->m_name == name)
                    id = static_cast<int32_t>(e->m_id);
        }
        CEventWizardDialog wizard(&m_files, &Data(), nullptr, id);
        const int result = RunModal(wizard);
        Note("event closed " + std::to_string(result) + " event " + std::to_string(wizard.GetItem().m_eventId) +
             " track " + std::to_string(wizard.GetItem().m_trackId));
    }
    // "record <class> <seconds>" adds a record to Sim; "records rename <from> <to>", "records zero
    // <class>", "records twice <class> <seconds>" edit the working list loaded from Sim, then apply it.
    void RunRecords(const std::string& line)
    {
        std::istringstream in(line);
        std::string verb;
        std::string what;
        in >> verb;
        if (verb == "record") {
            double seconds = 0;
            CModifyTrackRecord* r = Track()->NewTrackRecord();
            in >> r->m_class >> seconds;
            r->m_lapTime = static_cast<int64_t>(seconds * 1e6 + 0.5);
            r->m_date = 0;
            Data().Commit(11, 0);
            return;
        }
        CTrackRecords records;
        records.SetContext(&Data(), Track()->m_id);
        records.Load();
        in >> what;
        std::string name;
        in >> name;
        for (int i = 0; i < records.GetCount(); ++i) {
            STrackRecordEntry* r = records.GetAt(i);
            if (r->m_class != name)
                continue;
            if (what == "rename")
                in >> r->m_class;
            else if (what == "zero")
                r->m_lapTime = 0;
        }
        if (what == "twice") {
            double seconds = 0;
            in >> seconds;
            for (int k = 0; k < 2; ++k) {
                STrackRecordEntry* r = records.AddNew(0);
                r->m_class = name;
                r->m_lapTime = static_cast<int64_t>((seconds + k) * 1e6);
            }
        }
        records.Apply();
        Note("done " + line);
    }
    // The race's own commands; false for any other.
    bool RunRaceCommand(const std::string& line)
    {
        if (line == "timelines")
            return AddSimulatorTimelines();
        if (line == "competitors")
            return AddNumberedCompetitors(3);
        if (line == "green")
            return GiveGreenFlag();
        CRun* race = RaceRun();
        if (line == "passings" && race != nullptr) {
            // Asked again until the answer holds what module 3 sent meanwhile.
            int crossings = 0;
            for (CBasePassing* p = race->GetFirstPassing(); p != nullptr; p = race->GetNextPassing())
                crossings += p->m_transponder != 0 ? 1 : 0;
            if (race->ArePassingsLoaded())
                race->ReleasePassings();
            race->RequestPassings();
            Note("passings " + std::to_string(crossings));
            return true;
        }
        if (line == "results" && race != nullptr) {
            Note(std::string("results ") + ((race->m_flags & CBaseRun::kFlagHasResults) != 0 ? "1" : "0"));
            return true;
        }
        return false;
    }
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || RunRaceCommand(line))
            return;
        if (line.starts_with("on ")) {
            m_on = line.substr(3);
            Note("done " + line);
            return;
        }
        if (line.starts_with("id ")) {
            for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                if (t->m_name == line.substr(3) && (t->m_flags & CTrackListCtrl::kFlagWorkingCopy) == 0)
                    Note(line + " " + std::to_string(t->m_id));
            Note("done " + line);
            return;
        }
        if (line.starts_with("wizard ")) {
            // "wizard new | edit | edit only": the track wizard for a new track or for Sim, answered
            // by g_answer; notes "wizard closed <result> track <id of the item's track>".
            const bool edit = line.starts_with("wizard edit");
            CTimelineWizardDialog wizard(&m_files, &Data(), line == "wizard edit only",
                                         edit ? static_cast<int32_t>(Track()->m_id) : CTrackConfigurationItem::kNone,
                                         CTrackConfigurationItem::kNone);
            const int result = RunModal(wizard);
            Note("wizard closed " + std::to_string(result) + " track " + std::to_string(wizard.GetItem().GetTrackId()));
            return;
        }
        if (line.starts_with("event ")) {
            RunEvent(line);
            return;
        }
        if (line == "records dialog") {
            CTrackRecordsDialog dialog;
            dialog.SetDataClient(&Data(), Track()->m_id);
            Note("records closed " + std::to_string(RunModal(dialog)));
            return;
        }
        if (line.starts_with("record ") || line.starts_with("records ")) {
            RunRecords(line);
            return;
        }
        if (line.starts_with("database ")) {
            // "database <class> <hidden 0 | 1> ...": competitors of those classes into the
            // competitor database, followed from here on.
            auto* database = dynamic_cast<Cevent*>(Data().GetEvent(0x80000000));
            if (database == nullptr) {
                Note("no database");
                return;
            }
            database->AddObserver(&m_database);
            std::istringstream in(line.substr(9));
            std::string name;
            int hidden = 0;
            while (in >> name >> hidden) {
                CModifyCompetitor* c = database->NewCompetitor();
                c->m_class = name;
                c->m_lastName = "Driver " + name;
                if (hidden != 0)
                    c->m_flags = static_cast<uint8_t>(c->m_flags | CBaseCompetitor::kFlagHidden);
            }
            database->Commit(12, 0);
            Note("done database");
            return;
        }
        if (line == "manager") {
            // The track manager, answered by g_answer; notes "manager closed <result>".
            CTracksDialog dialog(&Data(), &m_files);
            Note("manager closed " + std::to_string(RunModal(dialog)));
            return;
        }
        if (line == "setup") {
            // The track setup dialog on Sim, answered by g_answer; notes "setup closed <result>".
            CTrackSetupDialog dialog(&Data(), &m_files, Track());
            Note("setup closed " + std::to_string(RunModal(dialog)));
            return;
        }
        if (line.starts_with("item ")) {
            std::istringstream in(line.substr(5));
            RunItem(in);
            return;
        }
        if (line.starts_with("named ")) {
            Data().NewTrack(nullptr)->m_name = line.substr(6);
            Data().Commit(0, 0);
            Note("done " + line);
            return;
        }
        CTrack* track = Track();
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (track == nullptr) {
            Note("no track for " + line);
        } else if (verb == "miles" || verb == "km") {
            CModifyTrack* copy = Data().ModifyTrack(track);
            copy->m_flags = static_cast<uint8_t>(verb == "miles" ? copy->m_flags | CBaseTrack::kFlagMiles
                                                                 : copy->m_flags & ~CBaseTrack::kFlagMiles);
            in >> copy->m_length;
            Data().Commit(7, 0);
        } else if (verb == "lines") {
            for (std::string item; in >> item;) {
                unsigned id = 0;
                unsigned flags = 0;
                unsigned order = 0;
                double distance = 0;
                std::sscanf(item.c_str(), "%x:%x:%u:%lf", &id, &flags, &order, &distance);
                CModifyTimeline* t = track->NewTimeline();
                t->m_id = id;
                t->m_flags = static_cast<uint8_t>(flags);
                t->m_order = static_cast<uint8_t>(order);
                t->m_distanceFromSf = distance;
                t->m_name = "T" + item.substr(0, item.find(':'));
                t->m_shortName = item.substr(0, 3);
            }
            Data().Commit(8, 0);
        } else if (verb == "gone") {
            Data().ModifyTrack(track)->m_flags |= CBaseTrack::kFlagDeleted;
            Data().Commit(13, 0);
        } else if (verb == "drop") {
            // "drop <id>": the timeline deleted, as another console does.
            unsigned id = 0;
            in >> std::hex >> id;
            if (CBaseTimeline* t = track->FindTimeline(id)) {
                track->DeleteTimeline(t);
                Data().Commit(10, 0);
            }
        } else if (verb == "section" && line.find("dialog") == std::string::npos) {
            CModifySection* s = track->NewSection();
            unsigned uid = 0;
            unsigned flags = 0;
            in >> uid >> std::hex >> s->m_entryTimelineId >> s->m_exitTimelineId >> std::dec >> s->m_length >>
                std::hex >> flags;
            s->m_uniqueId = static_cast<uint8_t>(uid);
            s->m_flags = static_cast<uint8_t>(flags);
            s->m_name = "S" + std::to_string(uid);
            s->m_shortName = "S" + std::to_string(uid);
            Data().Commit(9, 0);
        } else if (verb == "timeline") {
            std::string which;
            int inPits = 0;
            in >> which >> inPits;
            const CBaseTimeline* timeline =
                which == "new" ? nullptr : track->FindTimeline(static_cast<unsigned>(std::stoul(which, nullptr, 16)));
            CTimelineDialog dialog;
            dialog.SetContext(&Data());
            dialog.Setup(track, timeline, inPits != 0, 255, 0, 0);
            WhenOpen<CZTLDialog>(g_answer);
            Note("closed " + std::to_string(dialog.DoModal()));
        } else if (verb == "section") {
            std::string dialogWord;
            int uid = 0;
            std::string mode;
            in >> dialogWord >> uid >> mode;
            const CBaseSection* section = nullptr;
            for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
                if (s->m_uniqueId == uid)
                    section = s;
            CSectionDialog dialog;
            dialog.Setup(&Data(), track, mode == "new" ? nullptr : section, mode == "new" ? uid : -1);
            WhenOpen<CZTLDialog>(g_answer);
            Note("closed " + std::to_string(dialog.DoModal()));
        } else if (verb == "list") {
            // "list" makes the list, "list rows" notes its rows, "list <command> <row>" runs a
            // menu command on the row.
            std::string what;
            int row = -1;
            in >> what >> row;
            if (what.empty()) {
                m_list = std::make_unique<SectionListHost>(Data(), *track);
            } else if (what == "rows") {
                Note("rows " + std::to_string(m_list->list.GetSectionCount()));
                for (int r = 0; r < m_list->list.GetSectionCount(); ++r) {
                    std::string cells;
                    for (int c = 0; c < 9; ++c)
                        cells += (c > 0 ? "|" : "") + m_list->list.GetCellText(r, c);
                    Note("row " + cells);
                }
                SaveScreenshot(m_list->list, "section_list");
            } else {
                m_list->list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                // Only add and edit open an editor: an answer left waiting would take a later one.
                if (what == "34000" || what == "34001")
                    WhenOpen<CZTLDialog>(g_answer);
                m_list->list.OnCommand(static_cast<unsigned>(std::stoul(what)));
                Note("listed " + line);
            }
        } else if (verb == "pane") {
            RunPane(in, *track);
        } else if (verb == "report") {
            // "report [<track name>]": the children of the track the commands work on, or those of
            // the track of the name (not a working copy of it).
            std::string name;
            std::getline(in >> std::ws, name);
            for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr && !name.empty(); t = Data().GetNextTrack())
                if (t->m_name == name && (t->m_flags & CTrackListCtrl::kFlagWorkingCopy) == 0)
                    track = dynamic_cast<CTrack*>(t);
            Note("report begins");
            for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline()) {
                Note("timeline " + Hex(t->m_id) + " " + t->m_name + "/" + t->m_shortName + " flags " + Hex(t->m_flags) +
                     " order " + std::to_string(t->m_order) + " distance " + Number(t->m_distanceFromSf));
                Note("position " + Hex(t->m_id) + " " + Number(t->m_xPos) + " " + Number(t->m_yPos));
            }
            for (const CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
                Note("section " + std::to_string(s->m_uniqueId) + " " + s->m_name + "/" + s->m_shortName + " flags " +
                     Hex(s->m_flags) + " " + Hex(s->m_entryTimelineId) + "-" + Hex(s->m_exitTimelineId) + " length " +
                     Number(s->m_length) + " timeout " +
                     (s->m_stopTimeout == S::kNoTime ? std::string("none") : std::to_string(s->m_stopTimeout)));
            for (CBaseTrackRecord* r = track->GetFirstTrackRecord(); r != nullptr; r = track->GetNextTrackRecord())
                Note("record " + r->m_class + " " + CTrackRecords::FormatLapTime(r->m_lapTime));
            for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                Note("held " + t->m_name + " flags " + Hex(t->m_flags) + " separation " +
                     std::to_string(t->m_photocellSeparation) + " timeout " + std::to_string(t->m_photocellTimeout) +
                     " layout " + t->m_layoutFile + " picture " + t->m_pictureFile + " timelines " +
                     std::to_string(t->GetTimelineCount()) + " sections " + std::to_string(t->GetSectionCount()));
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent()) {
                CBaseTrack* on = Data().GetTrack(e->m_trackId);
                std::string lines;
                for (int i = 0; i <= CBaseEvent::kLineFooter4; ++i)
                    lines += (i > 0 ? "|" : "") + e->GetTextLine(i);
                Note("event " + e->m_name + " flags " + Hex(e->m_flags) + " track " +
                     (on != nullptr ? on->m_name : std::string("??")) + " lines " + lines);
            }
            Note("report ends");
        } else {
            Note("done " + line);
        }
    }
    // "pane" makes the pane; "pane rows" notes both lists ("<list> <short>|<order>|<position>") and
    // the track's order mark; "pane drag <from list> <row> <over list> <row>"; "pane apply" waits
    // for the blinking button and clicks it; "pane <command> <list> <row>" runs a menu command.
    void RunPane(std::istringstream& in, CTrack& track)
    {
        // The console's GUI loop runs between kernel events: the pane's queued calls land first.
        QCoreApplication::processEvents();
        std::string what;
        in >> what;
        if (what.empty()) {
            m_pane = std::make_unique<TimelinesPaneHost>(Data(), track);
            Note("pane made");
        } else if (what == "rows") {
            for (const std::string which : {"track", "pit"}) {
                CTimelineListCtrl& list = m_pane->List(which);
                for (int r = 0; r < static_cast<int>(list.GetTimelines().size()); ++r)
                    Note("pane row " + which + " " + list.GetCellText(r, 0) + "|" + list.GetCellText(r, 3) + "|" +
                         list.GetCellText(r, 4) + "|" +
                         std::to_string(CTimelineListCtrl::GetImageIndex(*list.GetTimelineAt(r))));
            }
            Note("pane mark " + std::to_string(track.m_intermediatePositions));
            SaveScreenshot(m_pane->pane, "timelines_pane");
            Note("pane rows done");
        } else if (what == "drag") {
            std::string from;
            std::string over;
            int row = 0;
            int to = 0;
            in >> from >> row >> over >> to;
            CTimelineListCtrl& source = m_pane->List(from);
            CTimelineListCtrl& target = m_pane->List(over);
            source.OnBeginDrag(row);
            const QPoint screen = target.viewport()->mapToGlobal(target.GetItemRect(to).center());
            const int moved = target.OnDragOver(&source, screen.x(), screen.y());
            const QCursor* cursor = QApplication::overrideCursor();
            Note("pane dragged " + std::to_string(moved) + " cursor " +
                 std::to_string(cursor != nullptr ? cursor->shape() : -1));
            target.OnDrop(&source);
            RestoreCursor();
        } else if (what == "apply") {
            CZTLButton* apply = m_pane->pane.GetApplyButton();
            const COLORREF before = apply->GetColor(2);
            const bool shown =
                QTest::qWaitFor([&] { return apply->isVisible() && apply->GetColor(2) != before; }, 5000);
            Note("pane apply " + std::to_string(shown) + " blinking " + std::to_string(m_pane->pane.IsBlinking()));
            QTest::mouseClick(apply, Qt::LeftButton);
            Note("pane applied hidden " + std::to_string(apply->isHidden()) + " blinking " +
                 std::to_string(m_pane->pane.IsBlinking()));
        } else {
            std::string which;
            int row = -1;
            in >> which >> row;
            CTimelineListCtrl& list = m_pane->List(which);
            list.SelectAll(false);
            if (row >= 0)
                list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            if (what == "34000" || what == "34001" || what == "34002")
                WhenOpen<CZTLDialog>(g_answer);
            list.OnCommand(static_cast<unsigned>(std::stoul(what)));
            Note("listed pane " + what);
        }
    }
    std::unique_ptr<TimelinesPaneHost> m_pane;
    std::unique_ptr<SectionListHost> m_list;
    std::unique_ptr<CTrackConfigurationItem> m_item;
    CompetitorsJournal m_database;
    std::string m_on = "Sim";
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }
};

CBaseModule* MakeEditorModule() { return new EditorModule(); }

// The lines of the newest complete report.
std::vector<std::string> LastReport()
{
    std::vector<std::string> lines;
    std::vector<std::string> current;
    bool in = false;
    for (const std::string& entry : TheJournal().Entries()) {
        if (entry == "report begins") {
            current.clear();
            in = true;
        } else if (entry == "report ends" && in) {
            lines = current;
            in = false;
        } else if (in &&
                   (entry.starts_with("timeline ") || entry.starts_with("section ") || entry.starts_with("held ") ||
                    entry.starts_with("record ") || entry.starts_with("event ") || entry.starts_with("position "))) {
            current.push_back(entry);
        }
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

template <typename W>
W* Control(CZTLDialog* dialog, int id)
{
    W* control = dialog->GetDlgItem<W>(id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void Type(CZTLDialog* dialog, int id, const QString& text)
{
    auto* edit = Control<QLineEdit>(dialog, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

class TrackEditorsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered =
            RegisterLanguageTable(SetupPageLanguageTable()) && RegisterLanguageTable(ControlsLanguageTable()) &&
            RegisterLanguageTable(WidgetsLanguageTable()) && RegisterLanguageTable(RegistrationLanguageTable()) &&
            RegisterLanguageTable(PrintingLanguageTable());
        (void)registered;
        RegisterFrameworkLanguageTables();
        m_languages.Init("/nonexistent/");
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_shown.push_back(caption + ": " + text);
            return IDOK;
        });
        PrepareServer();
        ASSERT_EQ(StartServerListening(m_environment, m_server, "server"), ServerStart::kListening) << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait)) << m_server->Err();
        ServerStarted();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Link());
        m_console->Command("track");
        ASSERT_TRUE(m_console->kernel.WaitFor("track 1 Sim ctx 0 0"));
    }
    void TearDown() override
    {
        g_answer = nullptr;
        platform::SetMessageBoxHandler({});
        m_console.reset();
        StopServer();
    }
    // What the data folder needs before the server starts, and what links to it before a console.
    virtual void PrepareServer() {}
    virtual void ServerStarted() {}
    void StopServer() { EndProgram(m_server); }
    // A console of its own linked at the port (the server's unless told), its store loaded.
    bool Link(uint16_t port = 0)
    {
        m_console.reset();
        TheJournal().Clear();
        m_console = std::make_unique<SClientConsole>(kSetupModule, &MakeEditorModule, 1);
        m_console->kernel.Kernel().OpenConnection(Loopback(), port != 0 ? port : m_environment.kernelPort);
        // Another process's answer: on a loaded machine a link (through a relay too) takes more than
        // the in-process wait.
        return m_console->kernel.WaitFor("track 0 - ctx 0 0", kProgramWait) || (ADD_FAILURE() << "no link", false);
    }
    // The data-folder checker's lines on the stopped server's folder.
    std::vector<std::string> CheckedFolder()
    {
        StopServer();
        std::string output;
        RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_environment.DataFolder() + "' --dump 2>&1",
                   output);
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool Step(const std::string& command, const std::string& note)
    {
        m_console->Command(command);
        if (m_console->kernel.WaitFor(note))
            return true;
        const auto entries = TheJournal().Entries();
        std::string tail;
        for (size_t i = entries.size() > 8 ? entries.size() - 8 : 0; i < entries.size(); ++i)
            tail += "\n  " + entries[i];
        ADD_FAILURE() << "after " << command << ":" << tail;
        return false;
    }
    // Runs the command and waits for one more of the note than there was before.
    bool Again(const std::string& command, const std::string& note)
    {
        const int before = SClientConsole::Count(note);
        m_console->Command(command);
        return m_console->WaitCount(note, before + 1) || (ADD_FAILURE() << command << ": no " << note, false);
    }
    // Runs the command and waits for the line in the console's report.
    bool Until(const std::string& command, const std::string& line, const std::string& report = "report")
    {
        m_console->Command(command);
        return WaitUntil(
                   [&] {
                       m_console->Command(report);
                       m_console->kernel.WaitFor("report ends", std::chrono::milliseconds(200));
                       return Has(LastReport(), line);
                   },
                   kProgramWait) ||
               (ADD_FAILURE() << ::testing::PrintToString(LastReport()), false);
    }
    // Runs an editor with the answer; its result.
    std::string Edit(const std::string& command, std::function<void(CZTLDialog*)> answer)
    {
        g_answer = std::move(answer);
        const size_t before = TheJournal().Entries().size();
        m_console->Command(command);
        std::string closed;
        m_console->kernel.Host().RunUntil(
            [&] {
                const auto entries = TheJournal().Entries();
                for (size_t i = before; i < entries.size(); ++i)
                    if (entries[i].starts_with("closed ") || entries[i].starts_with("listed "))
                        closed = entries[i];
                return !closed.empty();
            },
            kProgramWait);
        return closed;
    }
    // What a console linking now reads of the track.
    std::vector<std::string> ReadBack(const std::string& report = "report")
    {
        m_console.reset();
        TheJournal().Clear();
        SClientConsole reader(kSetupModule, &MakeEditorModule);
        reader.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        if (!reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait))
            return {"no link"};
        reader.Command(report);
        if (!reader.kernel.WaitFor("report ends"))
            return {"no report"};
        return LastReport();
    }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    ServerEnvironment m_environment;
    std::vector<std::string> m_shown;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<SClientConsole> m_console;
};

TEST_F(TrackEditorsServerTest, TimelinesAreEditedInInchesAndNewOnesTakeTheNextFreeIdOfTheirKind)
{
    ASSERT_TRUE(Step("miles 1", "track 2 Sim ctx 7 0"));
    ASSERT_TRUE(
        Until("lines 101:3:0:0 A01:1:1:0.25 401:6:2:0 402:4:3:0", "timeline 402 T402/402 flags 4 order 3 distance 0"));
    using D = CTimelineDialog;
    // An existing track timeline: a quarter mile is 15840 inches; 31680 typed is half a mile.
    EXPECT_EQ(Edit("timeline A01 0",
                   [](CZTLDialog* d) {
                       EXPECT_EQ(Control<QLineEdit>(d, D::kDistance)->text(), "15840");
                       EXPECT_EQ(Control<QLabel>(d, D::kUnit)->text(), "inches");
                       EXPECT_EQ(Control<QLineEdit>(d, D::kName)->text(), "TA01");
                       EXPECT_EQ(Control<QComboBox>(d, D::kType)->count(), 2);
                       EXPECT_FALSE(Control<QWidget>(d, D::kFirstAfterPitOut)->isHidden());
                       EXPECT_TRUE(Control<QWidget>(d, D::kPitCounter)->isHidden());
                       Type(d, D::kDistance, "31680");
                       Type(d, D::kName, "Bridge");
                       Control<QComboBox>(d, D::kFirstAfterPitOut)->setCurrentIndex(1);
                       Control<QComboBox>(d, D::kSendToFeed)->setCurrentIndex(0);
                       SaveScreenshot(*d, "timeline_dialog_edit");
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    // A new pit lap counter beside pit start/finish 0x401 and 0x402 is 0x403; OK waits for both names.
    EXPECT_EQ(Edit("timeline new 1",
                   [](CZTLDialog* d) {
                       auto* ok = Control<QWidget>(d, IDOK);
                       EXPECT_FALSE(ok->isEnabled());
                       EXPECT_EQ(Control<QComboBox>(d, D::kType)->count(), 4);
                       EXPECT_TRUE(Control<QWidget>(d, D::kFirstAfterPitOut)->isHidden());
                       EXPECT_FALSE(Control<QWidget>(d, D::kPitCounter)->isHidden());
                       Type(d, D::kName, "Pit line");
                       EXPECT_FALSE(ok->isEnabled());
                       Type(d, D::kShortName, "PL");
                       EXPECT_TRUE(ok->isEnabled());
                       Type(d, D::kDistance, "12x");
                       Control<QComboBox>(d, D::kType)->setCurrentIndex(1);
                       Control<QComboBox>(d, D::kPitCounter)->setCurrentIndex(1);
                       SaveScreenshot(*d, "timeline_dialog_new_pit");
                       QTest::mouseClick(ok, Qt::LeftButton);
                   }),
              "closed 1");
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, "timeline A01 Bridge/A01 flags 20 order 1 distance 0.5")) << ::testing::PrintToString(held);
    // In pits, lap counter and pit counter; "12x" reads as its digits, 12 inches. The server
    // places the order.
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const std::string& line) {
        return line.starts_with("timeline 403 Pit line/PL flags 87 order ") &&
               line.ends_with(" distance " + Number(12.0 / 63360));
    })) << ::testing::PrintToString(held);
}

TEST_F(TrackEditorsServerTest, SectionsTakeTheirLengthFromTheTimelinesAndTheirTimeoutInSeconds)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.3 A02:1:2:0.5 A03:1:3:0.7 A04:1:4:0.9 A05:1:5:1.2",
                      "timeline A05 TA05/A05 flags 1 order 5 distance 1.2"));
    ASSERT_TRUE(Until("section 1 101 A01 0.123456 3", "section 1 S1/S1 flags 3 101-A01 length 0.123456 timeout none"));
    const auto reloads = [] { return SClientConsole::Count("track 0 - ctx 0 0"); };
    const int linked = reloads();
    using D = CSectionDialog;
    // Shown in centimetres; OK without touching the length keeps what is shown.
    EXPECT_EQ(Edit("section dialog 1 edit",
                   [](CZTLDialog* d) {
                       EXPECT_EQ(Control<QLineEdit>(d, D::kLength)->text(), "12346");
                       EXPECT_EQ(Control<QLabel>(d, D::kUnit)->text(), "centimeters");
                       EXPECT_EQ(Control<QLineEdit>(d, D::kTimeout)->text(), "0");
                       EXPECT_EQ(Control<QComboBox>(d, D::kShow)->currentIndex(), 1);
                       EXPECT_EQ(Control<QComboBox>(d, D::kEntry)->currentText(), "T101   (101)");
                       EXPECT_EQ(Control<QComboBox>(d, D::kExit)->currentText(), "TA01   (A01)");
                       Control<QComboBox>(d, D::kShow)->setCurrentIndex(0);
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    ASSERT_TRUE(Until("mark", "section 1 S1/S1 flags 1 101-A01 length 0.12346 timeout none"));
    // Speed to time changed no time-and-speed column: the views stay. Time to time and speed does.
    EXPECT_EQ(reloads(), linked);
    EXPECT_EQ(Edit("section dialog 1 edit",
                   [](CZTLDialog* d) {
                       Control<QComboBox>(d, D::kShow)->setCurrentIndex(2);
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    EXPECT_TRUE(m_console->WaitCount("track 0 - ctx 0 0", linked + 1));
    ASSERT_TRUE(Until("mark", "section 1 S1/S1 flags 11 101-A01 length 0.12346 timeout none"));
    EXPECT_EQ(reloads(), linked + 1);

    // A new section: no entry is refused with the message; the entry at order 5 and the exit at
    // order 1 run over the line, 2.0 - 0.9 = 1.1 km; the same timeline twice leaves the length.
    EXPECT_EQ(Edit("section dialog 2 new",
                   [this](CZTLDialog* d) {
                       auto* ok = Control<QWidget>(d, IDOK);
                       EXPECT_FALSE(ok->isEnabled());
                       EXPECT_EQ(Control<QComboBox>(d, D::kEntry)->currentIndex(), -1);
                       EXPECT_EQ(Control<QComboBox>(d, D::kEntry)->count(), 6);
                       Type(d, D::kName, "Back straight");
                       Type(d, D::kShortName, "BS");
                       QTest::mouseClick(ok, Qt::LeftButton);
                       EXPECT_TRUE(d->isVisible());
                       EXPECT_EQ(m_shown, std::vector<std::string>{"Timeline Error: You must select an entry "
                                                                   "timeline from the entry timeline box."});
                       Control<QComboBox>(d, D::kEntry)->setCurrentIndex(5);
                       QTest::mouseClick(ok, Qt::LeftButton);
                       EXPECT_EQ(m_shown.size(), 2u);
                       Control<QComboBox>(d, D::kExit)->setCurrentIndex(1);
                       EXPECT_EQ(Control<QLineEdit>(d, D::kLength)->text(), "110000");
                       Control<QComboBox>(d, D::kExit)->setCurrentIndex(5);
                       EXPECT_EQ(Control<QLineEdit>(d, D::kLength)->text(), "110000");
                       Control<QComboBox>(d, D::kExit)->setCurrentIndex(1);
                       Type(d, D::kTimeout, "3000");
                       EXPECT_EQ(Control<QSpinBox>(d, D::kTimeoutSpin)->value(), 1000);
                       Control<QComboBox>(d, D::kBestLap)->setCurrentIndex(1);
                       SaveScreenshot(*d, "section_dialog_new");
                       QTest::mouseClick(ok, Qt::LeftButton);
                   }),
              "closed 1");
    ASSERT_TRUE(Until("mark", "section 2 Back straight/BS flags 5 A05-A01 length 1.1 timeout 3000000000"));
    // A time-out of 0 is none, and shows as 0 again.
    EXPECT_EQ(Edit("section dialog 2 edit",
                   [](CZTLDialog* d) {
                       EXPECT_EQ(Control<QLineEdit>(d, D::kTimeout)->text(), "3000");
                       Type(d, D::kTimeout, "0");
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    ASSERT_TRUE(Until("mark", "section 2 Back straight/BS flags 5 A05-A01 length 1.1 timeout none"));
    EXPECT_EQ(Edit("section dialog 2 edit",
                   [](CZTLDialog* d) {
                       EXPECT_EQ(Control<QLineEdit>(d, D::kTimeout)->text(), "0");
                       Type(d, D::kTimeout, "3000");
                       SaveScreenshot(*d, "section_dialog_edit");
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    // A time-out a section cannot hold is refused at the field; the longest one is kept and shown.
    m_shown.clear();
    EXPECT_EQ(Edit("section dialog 2 edit",
                   [this](CZTLDialog* d) {
                       for (const char* refused : {"2147483648", "9999999999"}) {
                           Type(d, D::kTimeout, refused);
                           QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                           EXPECT_TRUE(d->isVisible()) << refused;
                       }
                       Type(d, D::kTimeout, "2147483647");
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    EXPECT_EQ(m_shown,
              std::vector<std::string>(2, "Section time-out: The time-out must be between 0 and 2147483647 seconds."));
    ASSERT_TRUE(Until("mark", "section 2 Back straight/BS flags 5 A05-A01 length 1.1 timeout 2147483647000000"));
    EXPECT_EQ(Edit("section dialog 2 edit",
                   [](CZTLDialog* d) {
                       EXPECT_EQ(Control<QLineEdit>(d, D::kTimeout)->text(), "2147483647");
                       Type(d, D::kTimeout, "3000");
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "closed 1");
    ASSERT_TRUE(Until("mark", "section 2 Back straight/BS flags 5 A05-A01 length 1.1 timeout 3000000000"));
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, "section 2 Back straight/BS flags 5 A05-A01 length 1.1 timeout 3000000000"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "section 1 S1/S1 flags 11 101-A01 length 0.12346 timeout none"))
        << ::testing::PrintToString(held);
}

TEST_F(TrackEditorsServerTest, TheSectionListFollowsTheServersSectionsAndItsMenuEditsThem)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.3", "timeline A01 TA01/A01 flags 1 order 1 distance 0.3"));
    ASSERT_TRUE(Until("section 1 101 A01 0.25 3", "section 1 S1/S1 flags 3 101-A01 length 0.25 timeout none"));
    ASSERT_TRUE(Until("section 7 A01 101 1.75 5", "section 7 S7/S7 flags 5 A01-101 length 1.75 timeout none"));
    std::vector<std::string> seen;
    const auto rows = [this, &seen](const std::vector<std::string>& expected) {
        return WaitUntil(
                   [&] {
                       const size_t before = TheJournal().Entries().size();
                       m_console->Command("list rows");
                       m_console->kernel.WaitFor("rows " + std::to_string(expected.size()),
                                                 std::chrono::milliseconds(200));
                       // The newest listing alone: an earlier one may come late.
                       seen.clear();
                       const auto entries = TheJournal().Entries();
                       size_t start = entries.size();
                       for (size_t i = before; i < entries.size(); ++i)
                           if (entries[i].starts_with("rows "))
                               start = i;
                       for (size_t i = start + 1; i < entries.size() && entries[i].starts_with("row "); ++i)
                           seen.push_back(entries[i].substr(4));
                       return seen == expected;
                   },
                   kProgramWait) ||
               (ADD_FAILURE() << ::testing::PrintToString(seen), false);
    };
    m_console->Command("list");
    // In the server's order: a new section goes first.
    ASSERT_TRUE(rows({"S7|S7|TA01|T101|175000|-|-|Best lap|1", "S1|S1|T101|TA01|25000|-|Yes||2"}));
    // Add takes one above the largest unique id; the new section comes back into the list.
    EXPECT_EQ(Edit("list 34000 -1",
                   [](CZTLDialog* d) {
                       Type(d, CSectionDialog::kName, "Pit lane");
                       Type(d, CSectionDialog::kShortName, "PL");
                       Type(d, CSectionDialog::kTimeout, "90");
                       Control<QComboBox>(d, CSectionDialog::kEntry)->setCurrentIndex(0);
                       Control<QComboBox>(d, CSectionDialog::kExit)->setCurrentIndex(0);
                       Control<QComboBox>(d, CSectionDialog::kPitInOut)->setCurrentIndex(1);
                       QTest::mouseClick(Control<QWidget>(d, IDOK), Qt::LeftButton);
                   }),
              "listed list 34000 -1");
    ASSERT_TRUE(rows({"S7|S7|TA01|T101|175000|-|-|Best lap|1", "PL|Pit lane|T101|T101|0|90|-|Pit in/out|2",
                      "S1|S1|T101|TA01|25000|-|Yes||3"}));
    // Delete goes at once, without a question.
    m_console->Command("list 34002 2");
    ASSERT_TRUE(rows({"S7|S7|TA01|T101|175000|-|-|Best lap|1", "PL|Pit lane|T101|T101|0|90|-|Pit in/out|2"}));
    const std::vector<std::string> held = ReadBack();
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const std::string& l) { return l.starts_with("section "); }),
              2)
        << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "section 8 Pit lane/PL flags 9 101-101 length 0 timeout 90000000"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(m_shown.empty()) << ::testing::PrintToString(m_shown);
}

TEST_F(TrackEditorsServerTest, TheTimelinesPaneReordersByDragAndChecksTheRolesAtTheServer)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    // Track: start/finish, A01, A02 (LastBeforePitIn), A03 (FirstAfterPitOut); pits: PitIn, the
    // pit lap counter, PitOut.
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.3 A02:41:2:0.6 A03:21:3:0.9 401:C:4:0 403:7:5:0 402:14:6:0",
                      "timeline 402 T402/402 flags 14 order 6 distance 0"));
    ASSERT_TRUE(Until("section 1 A01 A02 0.3 1", "section 1 S1/S1 flags 1 A01-A02 length 0.3 timeout none"));
    ASSERT_TRUE(Until("section 2 A02 A03 0.3 1", "section 2 S2/S2 flags 1 A02-A03 length 0.3 timeout none"));
    std::vector<std::string> seen;
    const auto rows = [this, &seen](const std::vector<std::string>& expected) {
        return WaitUntil(
                   [&] {
                       const size_t before = TheJournal().Entries().size();
                       m_console->Command("pane rows");
                       m_console->kernel.WaitFor("pane rows done", std::chrono::milliseconds(200));
                       seen.clear();
                       const auto entries = TheJournal().Entries();
                       // One listing: an earlier one that came late is left out.
                       for (size_t i = before; i < entries.size(); ++i) {
                           if (entries[i] == "pane rows done") {
                               if (!seen.empty() && seen.back().starts_with("mark "))
                                   break;
                               seen.clear();
                           } else if (entries[i].starts_with("pane row ") || entries[i].starts_with("pane mark ")) {
                               seen.push_back(entries[i].substr(5));
                           }
                       }
                       return seen == expected;
                   },
                   kProgramWait) ||
               (ADD_FAILURE() << ::testing::PrintToString(seen), false);
    };
    // The host hears the status once the GUI loop has run.
    const auto heard = [this](const std::string& status) {
        return WaitUntil(
            [&] {
                m_console->Command("pane rows");
                m_console->kernel.WaitFor("pane rows done", std::chrono::milliseconds(200));
                return SClientConsole::Count("pane status 1 " + status) == 1;
            },
            kProgramWait);
    };
    ASSERT_TRUE(Step("pane", "pane made"));
    // Shown as stored: orders, no lap positions yet, the pictures by role.
    ASSERT_TRUE(rows({"row track 101|1|--|0", "row track A01|2|--|6", "row track A02|3|--|3", "row track A03|4|--|2",
                      "row pit 401|5|--|4", "row pit 403|6|--|0", "row pit 402|7|--|5", "mark 0"}));

    // A row dragged over the other list changes nothing and shows the no-drop cursor; within its
    // own list it moves and Apply blinks until pressed.
    ASSERT_TRUE(Step("pane drag track 1 pit 0", "pane dragged 0 cursor " + std::to_string(Qt::ForbiddenCursor)));
    ASSERT_TRUE(Step("pane drag track 1 track 3", "pane dragged 1 cursor -1"));
    ASSERT_TRUE(Step("pane apply", "pane applied hidden 1 blinking 0"));
    EXPECT_EQ(SClientConsole::Count("pane apply 1 blinking 1"), 1);
    // The check passes: every timeline renumbered as displayed, lap positions with PitIn and PitOut
    // after the LastBeforePitIn (the pit counter beside start/finish), the track marked ordered,
    // and the host hears nothing (the status stays 0).
    ASSERT_TRUE(rows({"row track 101|1|0|0", "row track A02|2|1|3", "row track A03|3|4|2", "row track A01|4|5|6",
                      "row pit 401|5|2|4", "row pit 403|6|0|0", "row pit 402|7|3|5", "mark 1"}));
    EXPECT_EQ(SClientConsole::Count("pane status 1 9"), 0);

    // A second PitIn from the menu breaks the check: 1149 reaches the host, the track is marked
    // not ordered, the orders are still written and the lap positions cleared.
    ASSERT_TRUE(Step("pane 34009 pit 2", "listed pane 34009"));
    ASSERT_TRUE(heard("9"));
    ASSERT_TRUE(rows({"row track 101|1|--|0", "row track A02|2|--|3", "row track A03|3|--|2", "row track A01|4|--|6",
                      "row pit 401|5|--|4", "row pit 403|6|--|0", "row pit 402|7|--|4", "mark 0"}));
    ASSERT_TRUE(Step("pane 34009 pit 2", "listed pane 34009"));
    ASSERT_TRUE(heard("0"));

    // Deleting A02, the exit of S1 and the entry of S2: once the server confirms, one question per
    // section in the track's order (the server puts the newer S2 first). Yes deletes S2; No opens
    // the editor on S1.
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        return asked.size() == 3 ? IDNO : IDYES;
    });
    std::string edited;
    g_answer = [&edited](CZTLDialog* d) {
        edited = Control<QLineEdit>(d, CSectionDialog::kName)->text().toStdString();
        d->OnCancel();
    };
    ASSERT_TRUE(Step("pane 34002 track 1", "listed pane 34002"));
    ASSERT_TRUE(m_console->kernel.Host().RunUntil([&] { return !edited.empty(); }, kProgramWait))
        << ::testing::PrintToString(asked);
    const std::string question =
        "Delete Section: A timeline was deleted that is used in a section. Select yes to to delete the section or no "
        "to edit the section.";
    EXPECT_EQ(asked,
              (std::vector<std::string>{"Delete Timeline: Are you sure you want to delete TA02?", question, question}));
    EXPECT_EQ(edited, "S1");
    // The check after the removal misses the LastBeforePitIn.
    ASSERT_TRUE(heard("5"));
    ASSERT_TRUE(rows({"row track 101|1|--|0", "row track A03|2|--|2", "row track A01|3|--|6", "row pit 401|4|--|4",
                      "row pit 403|5|--|0", "row pit 402|6|--|5", "mark 0"}));
    const std::vector<std::string> held = ReadBack();
    EXPECT_FALSE(std::any_of(held.begin(), held.end(), [](const std::string& l) {
        return l.starts_with("timeline A02 ") || l.starts_with("section 2 ");
    })) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "timeline A01 TA01/A01 flags 1 order 2 distance 0.3")) << ::testing::PrintToString(held);
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const std::string& l) { return l.starts_with("section 1 "); }))
        << ::testing::PrintToString(held);
}

// --- Layouts of the server's "Tracks/" folder configured onto tracks ---------------------------

// A layout file: start/finish 0x101 and count - 1 intermediates 0xA01..., a section between each
// pair in order.
std::string LayoutXml(const std::string& name, const std::string& direction, int count)
{
    std::string xml = "<tracklayout name=\"" + name + "\"" +
                      (direction.empty() ? std::string() : " direction=\"" + direction + "\"") + " picturefilename=\"" +
                      name + ".png\">\n  <timelines>\n";
    const auto kind = [](int i) {
        return i == 0 ? std::string("type=\"1\" index=\"1\"") : "type=\"10\" index=\"" + std::to_string(i) + "\"";
    };
    for (int i = 0; i < count; ++i)
        xml += "    <timeline " + kind(i) + " name=\"L" + std::to_string(i) + "\" shortname=\"L" + std::to_string(i) +
               "\" lapcounter=\"" + (i == 0 ? "1" : "0") + "\"/>\n";
    xml += "  </timelines>\n  <sections>\n";
    for (int i = 0; i + 1 < count; ++i) {
        const std::string entry = kind(i);
        const std::string exit = kind(i + 1);
        xml += "    <section entry" + entry.substr(0, entry.find(' ')) + " entry" + entry.substr(entry.find(' ') + 1) +
               " exit" + exit.substr(0, exit.find(' ')) + " exit" + exit.substr(exit.find(' ') + 1) + " name=\"Z" +
               std::to_string(i) + "\" shortname=\"Z" + std::to_string(i) + "\"/>\n";
    }
    return xml + "  </sections>\n</tracklayout>\n";
}

// Files that are no layout, each named for what is wrong with it.
std::vector<std::pair<std::string, std::string>> BadLayoutFiles()
{
    const std::string good =
        ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml");
    // One section more than a track holds.
    std::string many =
        "<tracklayout name=\"Many\"><timelines><timeline type=\"1\" index=\"1\"/><timeline "
        "type=\"10\" index=\"1\"/></timelines><sections>";
    for (int i = 0; i < 256; ++i)
        many += "<section entrytype=\"1\" entryindex=\"1\" exittype=\"10\" exitindex=\"1\"/>";
    many += "</sections></tracklayout>";
    return {
        {"truncated.xml", good.substr(0, good.find("<timeline type=\"10\"") + 40)},
        {"wrongroot.xml",
         "<trackdefinition><timelines><timeline type=\"1\" index=\"1\"/></timelines></trackdefinition>"},
        {"notutf8.xml",
         "<tracklayout name=\"\xFF\xFE\"><timelines><timeline type=\"1\" index=\"1\"/></timelines></tracklayout>"},
        {"huge.xml",
         "<tracklayout name=\"Huge\"><timelines><timeline type=\"1\" index=\"1\"/></timelines></tracklayout><!--" +
             std::string(50u << 20, 'x') + "-->"},
        {"sections256.xml", many},
        {"twice.xml",
         "<tracklayout name=\"Twice\"><timelines><timeline type=\"1\" index=\"1\"/><timeline "
         "type=\"10\" index=\"1\"/><timeline type=\"1\" index=\"1\"/></timelines></tracklayout>"},
    };
}

// What the console says of each file of BadLayoutFiles.
std::string BadLayoutReason(const std::string& name)
{
    if (name == "huge.xml")
        return "it is too large for a track layout file";
    if (name == "sections256.xml")
        return "it has more than 255 sections, the most a track holds";
    if (name == "twice.xml")
        return "it has timeline type 1 index 1 more than once";
    return "it is not a track layout file";
}

class TrackLayoutsServerTest : public TrackEditorsServerTest {
protected:
    void SetUp() override
    {
        TrackEditorsServerTest::SetUp();
        m_tracks = m_environment.DataFolder() + "Tracks/";
        std::filesystem::create_directories(m_tracks + "folder.xml");
    }
    void Put(const std::string& name, const std::string& bytes) { WriteWholeFile(m_tracks + name, bytes); }
    std::string m_tracks;
};

TEST_F(TrackLayoutsServerTest, TheReadableLayoutsAreListedByDirectionAndANewTrackTakesTheChosenOne)
{
    Put("defaultsetup.xml",
        ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml"));
    Put("oval.xml", LayoutXml("Oval", "clockwise", 2));
    Put("CCW_oval.xml", LayoutXml("Oval", "counterclockwise", 3));
    Put("road.xml", LayoutXml("Road", "", 2));
    Put("notes.txt", LayoutXml("Notes", "", 2));
    for (const auto& [name, bytes] : BadLayoutFiles())
        Put(name, bytes);

    // Fewer timelines first, then by name; the files that are no layout are left out and the
    // default layout is chosen for a new track.
    ASSERT_TRUE(Step("item new", "item done new"));
    ASSERT_TRUE(m_console->kernel.WaitFor(
        "layouts Tracks\\oval.xml:2 Tracks\\road.xml:2 Tracks\\CCW_oval.xml:3 Tracks\\defaultsetup.xml:4"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected Tracks\\defaultsetup.xml:4 direction 1"));
    // The other direction is the "ccw_" file beside it, whatever its letter case; a layout
    // without one stays, with the direction noted.
    struct Turn {
        const char* command;
        const char* selected;
    };
    for (const Turn& turn :
         {Turn{"item select Tracks\\oval.xml", "selected Tracks\\oval.xml:2 direction 1"},
          Turn{"item direction 2", "selected Tracks\\CCW_oval.xml:3 direction 2"},
          Turn{"item direction 1", "selected Tracks\\oval.xml:2 direction 1"},
          Turn{"item select Tracks\\road.xml", "selected Tracks\\road.xml:2 direction 1"},
          Turn{"item direction 2", "selected Tracks\\road.xml:2 direction 2"},
          Turn{"item select Tracks\\defaultsetup.xml", "selected Tracks\\defaultsetup.xml:4 direction 1"}})
        EXPECT_TRUE(Again(turn.command, turn.selected));

    // A track of another name announced first is not taken for the new one.
    ASSERT_TRUE(Step("named Other", "done named Other"));
    ASSERT_TRUE(Step("item commit", "item done commit"));
    ASSERT_TRUE(Until("mark",
                      "held Oval flags 0 separation 20 timeout 0 layout Tracks\\defaultsetup.xml picture "
                      "Tracks\\oval.png timelines 4 sections 3"));
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held,
                    "held Oval flags 0 separation 20 timeout 0 layout Tracks\\defaultsetup.xml picture "
                    "Tracks\\oval.png timelines 4 sections 3"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "held Other flags 0 separation 20 timeout 0 layout  picture  timelines 0 sections 0"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(m_shown.empty()) << ::testing::PrintToString(m_shown);
}

// A fresh data folder holds the default layout the server installs: a new track takes it.
TEST_F(TrackLayoutsServerTest, AFreshDataFolderOffersTheDefaultLayoutAndANewTrackTakesIt)
{
    ASSERT_TRUE(std::filesystem::exists(m_tracks + "defaulttrack.png"));
    ASSERT_TRUE(Step("item new", "item done new"));
    ASSERT_TRUE(m_console->kernel.WaitFor("layouts Tracks\\defaultsetup.xml:1"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected Tracks\\defaultsetup.xml:1 direction 1"));
}

TEST_F(TrackLayoutsServerTest, AnEmptyFolderCompletesAtOnceWithNothingChosen)
{
    // The operator removed the installed layout.
    for (const char* file : {"defaultsetup.xml", "defaulttrack.png"})
        std::filesystem::remove(m_tracks + file);
    ASSERT_TRUE(Step("item new", "item done new"));
    ASSERT_TRUE(m_console->kernel.WaitFor("layouts"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected none direction 0"));
}

TEST_F(TrackLayoutsServerTest, AnExistingTracksOwnLayoutWinsAndItsPhotocellSettingsAreClamped)
{
    Put("oval.xml", LayoutXml("Oval", "clockwise", 2));
    Put("defaultsetup.xml", LayoutXml("Default", "", 4));
    ASSERT_TRUE(Step("item edit", "item done edit"));
    // Sim has no layout yet: its own, empty, is chosen.
    ASSERT_TRUE(m_console->kernel.WaitFor("selected :0 direction 0"));
    ASSERT_TRUE(Step("item select Tracks\\oval.xml", "selected Tracks\\oval.xml:2 direction 1"));
    ASSERT_TRUE(Step("item commit", "item done commit"));
    ASSERT_TRUE(Until("mark",
                      "held Sim flags 0 separation 20 timeout 0 layout Tracks\\oval.xml picture "
                      "Tracks\\Oval.png timelines 2 sections 1"));
    // A timeline added since: the track's own layout is chosen over its file's.
    ASSERT_TRUE(Until("lines A05:1:2:0.5", "timeline A05 TA05/A05 flags 1 order 2 distance 0.5"));
    ASSERT_TRUE(Step("item edit", "item done edit"));
    ASSERT_TRUE(m_console->kernel.WaitFor("layouts Tracks\\oval.xml:2 Tracks\\oval.xml:3 Tracks\\defaultsetup.xml:4"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected Tracks\\oval.xml:3 direction 0"));
    // Written by the layout code, a well-formed file that the list takes as a layout.
    const std::string saved = m_tracks + "saved.xml";
    ASSERT_TRUE(Step("item save " + saved, "saved 0"));
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(saved, messages)) << messages;
    }

    // Edit only: the photocell settings clamped by the track, the layout left as it is.
    struct Setting {
        const char* typed;
        const char* stored;
    };
    for (const Setting& s :
         {Setting{"100 150", "separation 100 timeout 400"}, Setting{"100 0", "separation 100 timeout 0"},
          Setting{"5 300", "separation 20 timeout 400"}, Setting{"700 500", "separation 700 timeout 700"}}) {
        ASSERT_TRUE(Again("item edit only", "item done edit"));
        EXPECT_TRUE(Until(std::string("item settings ") + s.typed,
                          std::string("held Sim flags 0 ") + s.stored +
                              " layout Tracks\\oval.xml picture Tracks\\Oval.png timelines 3 sections 1"))
            << s.typed;
    }
    ASSERT_TRUE(Step("item new", "item done new"));
    ASSERT_TRUE(m_console->kernel.WaitFor("layouts Tracks\\oval.xml:2 Tracks\\saved.xml:3 Tracks\\defaultsetup.xml:4"));

    // A layout that drops timelines matters only once a run on the track has results: none has.
    ASSERT_TRUE(Step("event", "event 1 Sim ctx 3 0"));
    ASSERT_TRUE(Step("run", "run 1 Race active 0 ctx 4 0"));
    ASSERT_TRUE(Step("item edit", "item done edit"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected Tracks\\oval.xml:3 direction 0"));
    struct Change {
        const char* select;
        const char* affects;
    };
    const Change changes[] = {{"item select Tracks\\oval.xml", "affects 0"},
                              {"item select Tracks\\saved.xml", "affects 0"},
                              {"item select Tracks\\defaultsetup.xml", "affects 0"}};
    for (const Change& c : changes) {
        ASSERT_TRUE(Again(c.select, "item done select"));
        EXPECT_TRUE(Again("item affects", c.affects)) << c.select;
    }
}

TEST_F(TrackLayoutsServerTest, ATrackFromAFileTakesOnlyALayoutTheOperatorChose)
{
    // The file dialog is the console's own, on its computer's data folder.
    const std::string local = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Tracks/";
    std::filesystem::create_directories(local);
    std::vector<std::pair<std::string, std::string>> files = BadLayoutFiles();
    for (const auto& [name, bytes] : files)
        WriteWholeFile(local + name, bytes);
    WriteWholeFile(local + "defaultsetup.xml",
                   ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml"));

    // Cancelled, or a file that is no layout (said so, with its name): the new track is deleted
    // and holds nothing.
    files.insert(files.begin(), {"", ""});
    int k = 0;
    for (const auto& [name, bytes] : files) {
        const std::string track = "File" + std::to_string(++k);
        m_shown.clear();
        const std::string path = local + name;
        WhenOpen<QFileDialog>([&, path](QFileDialog* dialog) {
            if (name.empty()) {
                SaveScreenshot(*dialog, "track_file_dialog");
                dialog->reject();
            } else {
                ChooseFile(dialog, path);
            }
        });
        EXPECT_TRUE(Until("item file " + track,
                          "held " + track + " flags 1 separation 20 timeout 0 layout  picture  timelines 0 sections 0"))
            << name;
        if (name.empty()) {
            EXPECT_TRUE(m_shown.empty()) << ::testing::PrintToString(m_shown);
        } else {
            ASSERT_EQ(m_shown.size(), 1u) << name;
            EXPECT_TRUE(
                m_shown[0].starts_with("Open Track Configuration: The track configuration file could not be "
                                       "loaded, nothing was changed:\n" +
                                       path + ": " + BadLayoutReason(name)))
                << m_shown[0];
        }
    }
    // A layout: the track takes its timelines, sections and fields, and the layout file's name in
    // the data folder.
    // A track of another name announced first is not taken for the new one.
    ASSERT_TRUE(Step("named Other", "done named Other"));
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, local + "defaultsetup.xml"); });
    const std::string made =
        "held Oval Speedway flags 2 separation 20 timeout 0 layout Tracks\\defaultsetup.xml "
        "picture Tracks\\oval.png timelines 4 sections 3";
    ASSERT_TRUE(Until("item file FileGood", made));
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, made)) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "held Other flags 0 separation 20 timeout 0 layout  picture  timelines 0 sections 0"))
        << ::testing::PrintToString(held);
}

// --- The track wizard -------------------------------------------------------------------------

class TrackWizardServerTest : public TrackLayoutsServerTest {
protected:
    void SetUp() override
    {
        TrackLayoutsServerTest::SetUp();
        g_pump = [this] { m_console->kernel.Host().Drain(); };
    }
    void TearDown() override
    {
        g_pump = nullptr;
        TrackLayoutsServerTest::TearDown();
    }
    // Runs the modal window of the command with the answer; its "<word> closed ..." note.
    template <typename D>
    std::string Modal(const std::string& command, const std::string& word, std::function<void(D*)> answer)
    {
        g_answer = [answer](CZTLDialog* d) { answer(static_cast<D*>(d)); };
        const size_t before = TheJournal().Entries().size();
        m_console->Command(command);
        std::string closed;
        m_console->kernel.Host().RunUntil(
            [&] {
                const auto entries = TheJournal().Entries();
                for (size_t i = before; i < entries.size(); ++i)
                    if (entries[i].starts_with(word + " closed "))
                        closed = entries[i];
                return !closed.empty();
            },
            kProgramWait);
        return closed;
    }
    std::string Run(const std::string& command, std::function<void(CZTLWizardDialog*)> answer)
    {
        return Modal<CZTLWizardDialog>(command, "wizard", std::move(answer));
    }
};

template <typename W = QWidget>
W* PageControl(CZTLWizardDialog* w, int id)
{
    W* control = w->GetCurrentPage()->GetDlgItem<W>(id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void Next(CZTLWizardDialog* w) { QTest::mouseClick(w->GetDlgItem(CZTLWizardDialog::ID_NEXT), Qt::LeftButton); }

// Presses Next page by page until the wizard has finished: a press while the wizard's poll still
// holds Next disabled is lost, so each waits for the button. A wizard still open at the end is
// cancelled, so that a failure ends the modal loop instead of hanging in it.
bool FinishWizard(CZTLWizardDialog* w)
{
    QWidget* next = w->GetDlgItem(CZTLWizardDialog::ID_NEXT);
    const bool finished = QTest::qWaitFor(
        [&] {
            if (w->isVisible() && next->isEnabled())
                Next(w);
            return !w->isVisible();
        },
        30000);
    if (!finished)
        w->EndDialog(IDCANCEL);
    return finished;
}

std::vector<std::string> ComboRows(QComboBox* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back((list->currentIndex() == i ? "*" : "") + list->itemText(i).toStdString());
    return rows;
}

TEST_F(TrackWizardServerTest, ANewTrackIsSetUpPageByPageFromALayout)
{
    Put("defaultsetup.xml",
        ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml"));
    Put("oval.xml", LayoutXml("Oval", "clockwise", 2));
    Put("CCW_oval.xml", LayoutXml("Oval", "counterclockwise", 3));
    Put("nosections.xml", LayoutXml("No sections", "", 1));
    QImage picture(480, 240, QImage::Format_RGB32);
    picture.fill(QColor(80, 160, 80));
    {
        QPainter painter(&picture);
        painter.setPen(QPen(QColor(90, 90, 100), 28));
        painter.drawEllipse(40, 30, 400, 180);
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(m_tracks + "oval.png")));
    using TP = CTimelineTrackPage;
    using LP = CTimelineGeneralPage;
    using SP = CTimelineSectionPage;
    std::vector<std::string> pages;
    const std::string result = Run("wizard new", [&](CZTLWizardDialog* w) {
        const auto page = [&] { return std::string(typeid(*w->GetCurrentPage()).name()); };
        // Details: a new track's defaults; photocells off disables their fields.
        EXPECT_EQ(PageControl<QLineEdit>(w, TP::kName)->text(), "New Track");
        EXPECT_EQ(PageControl<QLineEdit>(w, TP::kSeparation)->text(), "100");
        EXPECT_EQ(PageControl<QLineEdit>(w, TP::kTimeout)->text(), "2000");
        EXPECT_FALSE(PageControl<QCheckBox>(w, TP::kUsePhotocells)->isChecked());
        EXPECT_FALSE(PageControl(w, TP::kTimeout)->isEnabled());
        EXPECT_TRUE(PageControl(w, TP::kDirection)->isHidden());
        PageControl<QLineEdit>(w, TP::kName)->clear();
        EXPECT_FALSE(w->GetDlgItem(CZTLWizardDialog::ID_NEXT)->isEnabled());
        QTest::keyClicks(PageControl<QLineEdit>(w, TP::kName), "Wizard Oval");
        // A length that is no number keeps the wizard on the page, with its message.
        PageControl<QLineEdit>(w, TP::kLength)->setText("abc");
        Next(w);
        EXPECT_EQ(page(), typeid(TP).name());
        EXPECT_EQ(m_shown,
                  std::vector<std::string>{"Length Required: The track length must be a number, for example 1.25."});
        m_shown.clear();
        PageControl<QLineEdit>(w, TP::kLength)->setText("1.5");
        PageControl<QComboBox>(w, TP::kUnit)->setCurrentIndex(1);
        // The layouts have arrived: the default one is clockwise.
        EXPECT_TRUE(QTest::qWaitFor([&] { return PageControl<QCheckBox>(w, TP::kDirection)->isChecked(); }, 5000));
        SaveScreenshot(*w, "track_wizard_details");
        Next(w);

        // Layout: clockwise and either-way layouts under their timeline counts.
        auto* list = PageControl<QComboBox>(w, LP::kList);
        EXPECT_EQ(ComboRows(list), (std::vector<std::string>{"1 Timeline", "No sections", "2 Timelines", "Oval",
                                                             "4 Timelines", "*Oval Speedway"}));
        // The preview: the layout's picture with a marker per timeline.
        EXPECT_TRUE(QTest::qWaitFor([] { return g_files->GetPendingCount() == 0; }, 5000));
        QCoreApplication::processEvents();
        SaveScreenshot(*w, "track_wizard_layout");
        // A group row is no choice: the selection snaps back.
        list->setCurrentIndex(2);
        Q_EMIT list->activated(2);
        EXPECT_EQ(list->currentIndex(), 5);
        auto* direction = PageControl<QPushButton>(w, LP::kDirectionButton);
        QTest::mouseClick(direction, Qt::LeftButton);
        EXPECT_EQ(direction->text(), "Show Clockwise Tracks");
        EXPECT_EQ(ComboRows(list), (std::vector<std::string>{"1 Timeline", "*No sections", "3 Timelines", "Oval"}));
        QTest::mouseClick(direction, Qt::LeftButton);
        // Without sections the sections page is passed over, forward and back.
        list->setCurrentIndex(1);
        Q_EMIT list->activated(1);
        Next(w);
        pages.push_back(page());
        QTest::mouseClick(w->GetDlgItem(CZTLWizardDialog::ID_BACK), Qt::LeftButton);
        pages.push_back(page());
        list->setCurrentIndex(5);
        Q_EMIT list->activated(5);
        Next(w);
        pages.push_back(page());

        // Sections: a speed display needs a length.
        QTreeWidget* rows = static_cast<SP*>(w->GetCurrentPage())->List();
        EXPECT_EQ(rows->topLevelItemCount(), 3);
        EXPECT_EQ(PageControl<QLabel>(w, SP::kUnit)->text(), "Miles");
        rows->setCurrentItem(rows->topLevelItem(1));
        EXPECT_EQ(PageControl<QLineEdit>(w, SP::kName)->text(), "Sector 2");
        PageControl<QComboBox>(w, SP::kDisplay)->setCurrentIndex(1);
        SaveScreenshot(*w, "track_wizard_sections");
        Next(w);
        EXPECT_EQ(m_shown, std::vector<std::string>{"Length Required: Specify the length of section Sector 2 to "
                                                    "display its speed."});
        // What is not a length is refused the same way; a decimal comma is a length.
        QTest::keyClicks(PageControl<QLineEdit>(w, SP::kLength), "\b\b\b\b\b\b\b0.8x");
        Next(w);
        EXPECT_EQ(m_shown.size(), 2u);
        QTest::keyClicks(PageControl<QLineEdit>(w, SP::kLength), "\b\b\b\b0,8");
        Next(w);
        pages.push_back(page());
        SaveScreenshot(*w, "track_wizard_apply");
        EXPECT_EQ(PageControl<QTreeWidget>(w, CTimelineFinishPage::kTimelines)->topLevelItemCount(), 4);
        EXPECT_EQ(PageControl<QTreeWidget>(w, CTimelineFinishPage::kSections)->topLevelItemCount(), 3);
        // Next creates the track; the last page closes the wizard once the server has it.
        Next(w);
        pages.push_back(page());
        SaveScreenshot(*w, "track_wizard_create");
    });
    EXPECT_TRUE(result.starts_with("wizard closed 1 track ")) << result;
    EXPECT_NE(result, "wizard closed 1 track -1");
    const auto name = [](const char* page) { return std::string(page); };
    EXPECT_EQ(pages, (std::vector<std::string>{typeid(CTimelineFinishPage).name(), typeid(LP).name(), typeid(SP).name(),
                                               typeid(CTimelineFinishPage).name(), typeid(CTimelineCreatePage).name()}))
        << name("pages");
    const std::vector<std::string> held = ReadBack("report Wizard Oval");
    EXPECT_TRUE(Has(held,
                    "held Wizard Oval flags 2 separation 100 timeout 0 layout Tracks\\defaultsetup.xml picture "
                    "Tracks\\oval.png timelines 4 sections 3"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const std::string& l) {
        return l.starts_with("section ") && l.find(" Sector 2/S2 flags 7 ") != std::string::npos &&
               l.find(" length 0.8 ") != std::string::npos;
    })) << ::testing::PrintToString(held);
}

TEST_F(TrackWizardServerTest, TheEditOnlyWizardIsOnePageThatAppliesAtOnce)
{
    using TP = CTimelineTrackPage;
    ASSERT_TRUE(Step("item edit only", "item done edit"));
    ASSERT_TRUE(Until("item settings 150 3000",
                      "held Sim flags 0 separation 150 timeout 3000 layout  picture  "
                      "timelines 0 sections 0"));
    const std::string closed = Run("wizard edit only", [](CZTLWizardDialog* w) {
        EXPECT_EQ(w->GetPageCount(), 1);
        EXPECT_EQ(static_cast<QPushButton*>(w->GetDlgItem(CZTLWizardDialog::ID_NEXT))->text(), "OK");
        EXPECT_EQ(PageControl<QLineEdit>(w, TP::kName)->text(), "Sim");
        EXPECT_EQ(PageControl<QLineEdit>(w, TP::kTimeout)->text(), "3000");
        EXPECT_TRUE(PageControl<QCheckBox>(w, TP::kUsePhotocells)->isChecked());
        PageControl<QLineEdit>(w, TP::kVenue)->setText("Zolder");
        // Unchecked photocells store no time-out, whatever the edit shows.
        PageControl<QCheckBox>(w, TP::kUsePhotocells)->setChecked(false);
        EXPECT_FALSE(PageControl(w, TP::kSeparation)->isEnabled());
        SaveScreenshot(*w, "track_wizard_edit_only");
        Next(w);
    });
    EXPECT_TRUE(closed.starts_with("wizard closed 1 track ")) << closed;
    ASSERT_TRUE(Until("mark", "held Sim flags 0 separation 150 timeout 0 layout  picture  timelines 0 sections 0"));
}

// --- The event wizard ------------------------------------------------------------------------

// Goes through the track wizard for a new track of the name from the default layout.
void AnswerTrackWizard(const std::string& name)
{
    WhenOpen<CTimelineWizardDialog>([name](CTimelineWizardDialog* w) {
        auto* edit = PageControl<QLineEdit>(w, CTimelineTrackPage::kName);
        edit->setText(QString::fromStdString(name));
        Next(w);
        EXPECT_TRUE(QTest::qWaitFor([] { return g_files->GetPendingCount() == 0; }, 5000));
        EXPECT_TRUE(FinishWizard(w));
    });
}

std::string PageName(CZTLWizardDialog* w) { return typeid(*w->GetCurrentPage()).name(); }

TEST_F(TrackWizardServerTest, ANewEventWithANewTrackReachesASecondConsoleAsTheActiveEvent)
{
    Put("defaultsetup.xml",
        ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml"));
    using GP = CEventGeneralPage;
    using TP = CEventSimpleTrackPage;
    std::vector<std::string> pages;
    int64_t passedMs = -1;
    const std::string closed = Modal<CZTLWizardDialog>("event new", "event", [&](CZTLWizardDialog* w) {
        EXPECT_EQ(w->windowTitle(), "Event Wizard");
        EXPECT_EQ(w->GetPageCount(), 4);
        // Details: the defaults; an empty name cannot leave the page.
        auto* name = PageControl<QLineEdit>(w, GP::kName);
        EXPECT_EQ(name->text(), "New Event");
        EXPECT_EQ(PageControl<QLineEdit>(w, GP::kFooter1)->text(), "Chief Timekeeper");
        EXPECT_EQ(PageControl<QLineEdit>(w, GP::kFooter2)->text(), "Race Director");
        auto* sport = PageControl<QComboBox>(w, GP::kSport);
        EXPECT_EQ(sport->count(), 13);
        EXPECT_EQ(sport->currentText(), "Car Racing");
        EXPECT_EQ(sport->itemText(0), "Bicycle Racing");
        name->clear();
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->GetDlgItem(CZTLWizardDialog::ID_NEXT)->isEnabled());
        Next(w);
        EXPECT_EQ(PageName(w), typeid(GP).name());
        QTest::keyClicks(name, "Spring Cup");
        sport->setCurrentIndex(sport->findText("Motocross"));
        PageControl<QLineEdit>(w, GP::kFooter1)->setText("Ann Chief");
        PageControl<QLineEdit>(w, GP::kFooter3)->setText("Third line");
        PageControl<QLineEdit>(w, GP::kFooter4)->setText("Fourth line");
        // The end date pulls an earlier begin along.
        auto* begin = PageControl<QDateTimeEdit>(w, GP::kBegin);
        auto* end = PageControl<QDateTimeEdit>(w, GP::kEnd);
        end->setDateTime(begin->dateTime().addDays(-2));
        EXPECT_EQ(begin->dateTime(), end->dateTime());
        // Dates the store cannot hold are kept in the field and refused at it; the first and last
        // dates it can hold are taken.
        const QDateTime kept = begin->dateTime();
        struct SDate {
            QDate date;
            bool taken;
        };
        const SDate dates[] = {
            {QDate(1960, 6, 1), false}, {QDate(1969, 12, 31), false}, {QDate(1970, 1, 1), true},
            {QDate(2106, 2, 7), true},  {QDate(2106, 2, 8), false},   {QDate(2110, 1, 1), false},
        };
        for (const SDate& d : dates) {
            for (QDateTimeEdit* field : {begin, end}) {
                SCOPED_TRACE(d.date.toString(Qt::ISODate).toStdString() + (field == begin ? " begin" : " end"));
                end->setDateTime(kept);
                begin->setDateTime(kept);
                field->setDateTime(QDateTime(d.date, QTime(12, 0)));
                EXPECT_EQ(field->date(), d.date);
                m_shown.clear();
                Next(w);
                if (d.taken) {
                    EXPECT_TRUE(m_shown.empty()) << ::testing::PrintToString(m_shown);
                    EXPECT_EQ(PageName(w), typeid(TP).name());
                    w->Back();
                    continue;
                }
                EXPECT_EQ(m_shown, std::vector<std::string>{
                                       "Event Wizard: The date must be between 1970-01-01 and 2106-02-07."});
                EXPECT_EQ(PageName(w), typeid(GP).name());
                // The other field may have been dragged along: the focus is on the first refused.
                EXPECT_EQ(w->focusWidget(), begin->date() == d.date ? begin : end);
            }
        }
        end->setDateTime(kept);
        begin->setDateTime(kept);
        SaveScreenshot(*w, "event_wizard_details");
        Next(w);

        // Track: Sim's event is no row yet (the store holds no earlier event); a new track.
        pages.push_back(PageName(w));
        EXPECT_TRUE(PageControl<QRadioButton>(w, TP::kNewTrack)->isChecked());
        EXPECT_FALSE(PageControl(w, TP::kSelector)->isEnabled());
        SaveScreenshot(*w, "event_wizard_track");
        AnswerTrackWizard("Cup Track");
        Next(w);
        // The track wizard made a track: the existing-track page is passed over by itself.
        QElapsedTimer passing;
        passing.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return PageName(w) == typeid(CEventFinishPage).name(); }, 2000));
        passedMs = passing.elapsed();
        pages.push_back(PageName(w));
        // Finish waits for the server's event; neither Back nor Cancel.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->GetDlgItem(CZTLWizardDialog::ID_NEXT)->isEnabled(); }, 5000));
        EXPECT_FALSE(w->GetDlgItem(CZTLWizardDialog::ID_BACK)->isEnabled());
        SaveScreenshot(*w, "event_wizard_finish");
        Next(w);
    });
    EXPECT_TRUE(closed.starts_with("event closed 1 event ")) << closed;
    EXPECT_EQ(closed.find(" event -1 "), std::string::npos) << closed;
    EXPECT_EQ(pages, (std::vector<std::string>{typeid(TP).name(), typeid(CEventFinishPage).name()}));
    EXPECT_LT(passedMs, 1000);
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(
        Has(held, "event Spring Cup flags 2 track Cup Track lines Ann Chief|Race Director|Third line|2|Fourth line"))
        << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held,
                    "held Cup Track flags 0 separation 100 timeout 0 layout Tracks\\defaultsetup.xml picture "
                    "Tracks\\oval.png timelines 4 sections 3"))
        << ::testing::PrintToString(held);
}

TEST_F(TrackWizardServerTest, EarlierEventsAreListedByYearAndAnEditKeepsCarRacingForAnEmptySport)
{
    ASSERT_TRUE(Step("event add Beta 1700000000 none -", "done event add Beta"));
    ASSERT_TRUE(Step("event add Alpha 1700000000 sim 2", "done event add Alpha"));
    ASSERT_TRUE(Until("event add Older 1600000000 sim 4", "event Older flags 0 track Sim lines |||4|"));
    using TP = CEventSimpleTrackPage;
    std::vector<std::string> stayed;
    const std::string cancelled = Modal<CZTLWizardDialog>("event new", "event", [&](CZTLWizardDialog* w) {
        Next(w);
        auto* selector = PageControl<QComboBox>(w, TP::kSelector);
        // Latest first, one date by name, a heading per year; a track the store lacks is "??".
        EXPECT_EQ(ComboRows(selector),
                  (std::vector<std::string>{"*2023", "Sim - Alpha [11/14/23]", "?? - Beta [11/14/23]", "2020",
                                            "Sim - Older [09/13/20]"}));
        PageControl<QRadioButton>(w, TP::kPreviousTrack)->click();
        EXPECT_TRUE(selector->isEnabled());
        // Neither a heading nor an event without a track is a template: the page stays.
        for (int row : {0, 2, 3}) {
            selector->setCurrentIndex(row);
            Next(w);
            stayed.push_back(PageName(w) == typeid(TP).name() ? "stays" : "moves");
        }
        selector->setCurrentIndex(1);
        SaveScreenshot(*w, "event_wizard_previous_track");
        // An existing track: the list waits for a choice.
        PageControl<QRadioButton>(w, TP::kExistingTrack)->click();
        Next(w);
        EXPECT_EQ(PageName(w), typeid(CEventAdvancedTrackPage).name());
        QTest::qWait(300);
        EXPECT_EQ(PageName(w), typeid(CEventAdvancedTrackPage).name());
        EXPECT_FALSE(w->GetDlgItem(CZTLWizardDialog::ID_NEXT)->isEnabled());
        SaveScreenshot(*w, "event_wizard_existing_track");
        w->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(cancelled, "event closed 2 event -1 track -1");
    EXPECT_EQ(stayed, (std::vector<std::string>{"stays", "stays", "stays"}));

    using GP = CEventGeneralPage;
    const std::string edited = Modal<CZTLWizardDialog>("event edit Beta", "event", [&](CZTLWizardDialog* w) {
        EXPECT_EQ(w->GetPageCount(), 1);
        EXPECT_EQ(w->windowTitle(), "Edit Event");
        EXPECT_EQ(static_cast<QPushButton*>(w->GetDlgItem(CZTLWizardDialog::ID_NEXT))->text(), "OK");
        EXPECT_EQ(PageControl<QLineEdit>(w, GP::kName)->text(), "Beta");
        EXPECT_EQ(PageControl<QComboBox>(w, GP::kSport)->currentText(), "Car Racing");
        PageControl<QLineEdit>(w, GP::kFooter4)->setText("Edited");
        SaveScreenshot(*w, "event_wizard_edit");
        Next(w);
    });
    EXPECT_TRUE(edited.starts_with("event closed 1 event ")) << edited;
    const std::vector<std::string> held = ReadBack();
    // The footers are the event's own (none), the empty sport line is written as car racing.
    EXPECT_TRUE(Has(held, "event Beta flags 2 track ?? lines |||3|Edited")) << ::testing::PrintToString(held);
}

// --- A layout change on a track whose race has results ---------------------------------------

// Module 3 is a stand-in that sends the decoders' crossings, as the decoder manager does.
class TrackResultsServerTest : public TrackWizardServerTest {
protected:
    void PrepareServer() override { EnableKorConnection(m_environment); }
    void ServerStarted() override
    {
        m_decoder = StartDecoderStandIn(m_environment.kernelPort);
        ASSERT_NE(m_decoder, nullptr);
    }
    void TearDown() override
    {
        TrackWizardServerTest::TearDown();
        m_decoder.reset();
    }
    // Chooses the layout of the caption on the wizard's layout page; its row, or -1.
    static int Choose(CZTLWizardDialog* w, const QString& caption)
    {
        auto* list = PageControl<QComboBox>(w, CTimelineGeneralPage::kList);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->findText(caption) >= 0; }, 5000)) << caption.toStdString();
        const int row = list->findText(caption);
        list->setCurrentIndex(row);
        Q_EMIT list->activated(row);
        return row;
    }
    std::unique_ptr<PeerProcess> m_decoder;
};

TEST_F(TrackResultsServerTest, ALayoutChangeIsRefusedDuringTheRaceAndAskedAboutOnceItHasResults)
{
    Put("road.xml", LayoutXml("Road", "", 2));
    // The simulator's race on Sim (eight timelines), its three competitors' crossings from module 3.
    for (const auto& [command, change] :
         {std::pair{"timelines", "done timelines"}, std::pair{"event", "event 1 Sim ctx 3 0"},
          std::pair{"run", "run 1 Race active 0 ctx 4 0"}, std::pair{"competitors", "competitors 1 ctx 7"},
          std::pair{"start", "run 2 Race active 1 ctx 5 0"}, std::pair{"green", "done green"}})
        ASSERT_TRUE(Step(command, change));
    std::vector<std::pair<uint32_t, int64_t>> crossings;
    for (uint32_t k = 0; k < 3; ++k)
        crossings.emplace_back(kFirstTransponder + k, kGreenFlagTime + 60'000'000 + k * 100'000);
    ASSERT_TRUE(
        m_decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(WaitUntil(
        [&] {
            m_console->Command("passings");
            return m_console->kernel.WaitFor("passings 3", std::chrono::milliseconds(200));
        },
        kProgramWait));

    std::vector<std::string> asked;
    int answer = IDNO;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        return answer;
    });
    // While the race runs on the track its layout stays: the choice is refused and snaps back.
    int before = -2;
    int after = -2;
    const std::string refused = Run("wizard edit", [&](CZTLWizardDialog* w) {
        Next(w);
        auto* list = PageControl<QComboBox>(w, CTimelineGeneralPage::kList);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->findText("Road") >= 0; }, 5000))
            << PageName(w) << ::testing::PrintToString(ComboRows(list)) << ::testing::PrintToString(asked);
        before = list->currentIndex();
        EXPECT_NE(Choose(w, "Road"), before);
        after = list->currentIndex();
        EXPECT_TRUE(QTest::qWaitFor([] { return g_files->GetPendingCount() == 0; }, 5000));
        QCoreApplication::processEvents();
        SaveScreenshot(*w, "track_wizard_layout_refused");
        w->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(refused.starts_with("wizard closed 2 ")) << refused;
    EXPECT_EQ(after, before);
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Change Track Configuration: It is not possible to change the track configuration while "
                         "there is an active run on the track. Stop the run to change the track configuration."}));

    // Stopped, the race has results: a layout that drops timelines affects them, the track's own
    // timelines saved as a layout do not.
    ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            m_console->Command("results");
            return m_console->kernel.WaitFor("results 1", std::chrono::milliseconds(200));
        },
        kProgramWait));
    ASSERT_TRUE(Step("item edit", "item done edit"));
    ASSERT_TRUE(m_console->kernel.WaitFor("selected :8 direction 0"));
    ASSERT_TRUE(Step("item save " + m_tracks + "eight.xml", "saved 0"));
    ASSERT_TRUE(Again("item edit", "item done edit"));
    ASSERT_TRUE(m_console->WaitCount("selected :8 direction 0", 2));
    struct Change {
        const char* select;
        const char* affects;
    };
    for (const Change& c :
         {Change{"item select Tracks\\road.xml", "affects 1"}, Change{"item select Tracks\\eight.xml", "affects 0"}}) {
        ASSERT_TRUE(Again(c.select, "item done select"));
        EXPECT_TRUE(Again("item affects", c.affects)) << c.select;
    }

    // The wizard asks: No stays on the layout page, Yes goes on; a section's display changed on the
    // way drops the result views, whose clients reload.
    asked.clear();
    const int linked = SClientConsole::Count("track 0 - ctx 0 0");
    std::vector<std::string> pages;
    const std::string applied = Run("wizard edit", [&](CZTLWizardDialog* w) {
        Next(w);
        Choose(w, "Road");
        Next(w);
        pages.push_back(PageName(w));
        answer = IDYES;
        Next(w);
        pages.push_back(PageName(w));
        PageControl<QComboBox>(w, CTimelineSectionPage::kDisplay)->setCurrentIndex(2);
        Next(w);
        pages.push_back(PageName(w));
        Next(w);
    });
    EXPECT_TRUE(applied.starts_with("wizard closed 1 ")) << applied;
    const std::string question =
        "Change Track Configuration: This layout removes timelines or sections used by runs "
        "with results. Do you want to change the track configuration?";
    EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
    EXPECT_EQ(pages, (std::vector<std::string>{typeid(CTimelineGeneralPage).name(), typeid(CTimelineSectionPage).name(),
                                               typeid(CTimelineFinishPage).name()}));
    // The layout and the display each drop the views: a slow client may reload once for both.
    EXPECT_TRUE(m_console->kernel.Host().RunUntil([&] { return SClientConsole::Count("track 0 - ctx 0 0") > linked; },
                                                  kProgramWait));
    const std::string held =
        "held Sim flags 0 separation 20 timeout 0 layout Tracks\\road.xml picture Tracks\\Road.png "
        "timelines 2 sections 1";
    ASSERT_TRUE(Until("mark", held));
    // Counted once the store shows the new layout: the second pass must add none.
    const int reloaded = SClientConsole::Count("track 0 - ctx 0 0");

    // Through the wizard again without a change: nothing is asked and the views stay.
    asked.clear();
    const std::string again = Run("wizard edit", [&](CZTLWizardDialog* w) { EXPECT_TRUE(FinishWizard(w)); });
    EXPECT_TRUE(again.starts_with("wizard closed 1 ")) << again;
    EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
    ASSERT_TRUE(Until("mark", held));
    // The first pass's second reload may still come after it was counted: at most two in all then.
    if (reloaded >= linked + 2)
        EXPECT_EQ(SClientConsole::Count("track 0 - ctx 0 0"), reloaded);
    else
        EXPECT_LE(SClientConsole::Count("track 0 - ctx 0 0"), linked + 2);
    const std::vector<std::string> back = ReadBack();
    EXPECT_TRUE(Has(back, held)) << ::testing::PrintToString(back);
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [](const std::string& l) {
        return l.starts_with("section ") && l.find(" Z0/Z0 flags 11 ") != std::string::npos;
    })) << ::testing::PrintToString(back);
}

// --- The track setup dialog -------------------------------------------------------------------

TEST(TrackPictureTest, PicturesAreStoredAtMost400PixelsHighAndLayoutsSavedAsXml)
{
    QtTestApp();
    struct Size {
        QSize given;
        QSize stored;
    };
    for (const Size& s : {Size{{1200, 900}, {533, 400}}, Size{{300, 200}, {300, 200}}, Size{{50, 1000}, {20, 400}}}) {
        QImage image(s.given, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_EQ(ResampleTrackPicture(image).size(), s.stored) << s.given.width();
    }
    EXPECT_TRUE(TrackPictureBmp(QByteArray("no picture")).isEmpty());
    struct Path {
        const char* chosen;
        const char* saved;
    };
    for (const Path& p : {Path{"/x/mytrack", "/x/mytrack.xml"}, Path{"/x/mytrack.XML", "/x/mytrack.XML.xml"},
                          Path{"/x/mytrack.xml", "/x/mytrack.xml"}, Path{"/x/my.xml.bak", "/x/my.xml.bak"}})
        EXPECT_EQ(LayoutSavePath(p.chosen), p.saved);
}

class TrackSetupServerTest : public TrackWizardServerTest {
protected:
    std::string Setup(std::function<void(CTrackSetupDialog*)> answer)
    {
        return Modal<CTrackSetupDialog>("setup", "setup", std::move(answer));
    }
};

TEST_F(TrackSetupServerTest, APictureReachesTheServerAsBmpAndTheLayoutIsSavedFromTheTrack)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    ASSERT_TRUE(
        Until("lines 101:3:0:0 A01:1:1:0.5 401:C:2:0 402:14:3:0", "timeline 402 T402/402 flags 14 order 3 distance 0"));
    // A 1200 x 900 photo, red on the left and blue on the right.
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    {
        QPainter painter(&photo);
        painter.fillRect(600, 0, 600, 900, QColor(40, 60, 200));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPG", 95));
    const std::string saved = m_tracks + "mytrack";
    std::string status;
    int lastStatus = -1;
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        return IDYES;
    });
    const std::string closed = Setup([&](CTrackSetupDialog* d) {
        EXPECT_GE(d->minimumWidth(), 800);
        EXPECT_GE(d->minimumHeight(), 600);
        EXPECT_EQ(d->GetDlgItem<QLabel>(CTrackSetupDialog::kTitle)->text(), "Advanced setup for Sim");
        EXPECT_EQ(d->GetDlgItem<QLabel>(CTrackSetupDialog::kSubtitle)->text(), "Length: 2.00000 Kilometers");
        EXPECT_TRUE(d->SendPicture(jpeg));
        // The overview follows the track's new picture once the server has both.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return g_files->GetPendingCount() == 0 && std::filesystem::exists(m_tracks + "background1.bmp"); },
            5000));
        // A timeline deleted through the task bar (asked first): the order check's status after the
        // removal reaches the status line.
        CTimelineListCtrl* list = d->GetPane()->GetTrackList();
        list->SelectAll(false);
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        d->OnCommand(CTrackSetupDialog::kDeleteTrackTimeline);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !d->GetDlgItem<QLabel>(CTrackSetupDialog::kStatus)->text().isEmpty(); }, 5000));
        status = d->GetDlgItem<QLabel>(CTrackSetupDialog::kStatus)->text().toStdString();
        lastStatus = d->GetPane()->GetLastStatus();
        EXPECT_TRUE(QTest::qWaitFor([] { return g_files->GetPendingCount() == 0; }, 2000));
        QCoreApplication::processEvents();
        SaveScreenshot(*d, "track_setup_dialog");
        // Saved to a name without ".xml": the extension is added.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, saved); });
        d->OnCommand(CTrackSetupDialog::kSaveLayout);
        d->OnOK();
    });
    EXPECT_EQ(closed, "setup closed 1");
    EXPECT_NE(lastStatus, 0);
    EXPECT_EQ(status, GetReorderStatusText(static_cast<ReorderStatus>(lastStatus)));
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), "Delete Timeline: Are you sure you want to delete TA01?") !=
                asked.end())
        << ::testing::PrintToString(asked);
    // Read by an independent reader and by ImageMagick: 533 x 400, red at the left, blue at the right.
    const std::string bmp = m_tracks + "background1.bmp";
    std::string probe;
    EXPECT_EQ(
        RunCommand("python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/bmp_probe.py '" + bmp + "' 100 200",
                   probe),
        0);
    EXPECT_TRUE(probe.starts_with("BM 533 400 ")) << probe;
    const auto near = [](const std::string& line, int r, int g, int b) {
        int pr = 0;
        int pg = 0;
        int pb = 0;
        std::sscanf(line.substr(line.rfind(' ') + 1).c_str(), "%d,%d,%d", &pr, &pg, &pb);
        return std::abs(pr - r) < 24 && std::abs(pg - g) < 24 && std::abs(pb - b) < 24;
    };
    EXPECT_TRUE(near(probe, 200, 40, 40)) << probe;
    EXPECT_EQ(
        RunCommand("python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/bmp_probe.py '" + bmp + "' 450 200",
                   probe),
        0);
    EXPECT_TRUE(near(probe, 40, 60, 200)) << probe;
    std::string identified;
    if (RunCommand("identify -format '%m %wx%h' '" + bmp + "' 2>&1", identified) == 0) {
        EXPECT_EQ(identified.substr(0, 3) + identified.substr(identified.find(' ')), "BMP 533x400") << identified;
    }
    ASSERT_TRUE(Until("mark",
                      "held Sim flags 0 separation 20 timeout 0 layout  picture Tracks\\background1.bmp "
                      "timelines 3 sections 0"));
    std::string messages;
    if (HaveXmllint()) {
        EXPECT_TRUE(XmllintAccepts(saved + ".xml", messages)) << messages;
    }
    CTrackDefinition back("Tracks\\mytrack.xml");
    ASSERT_TRUE(back.Load(saved + ".xml"));
    EXPECT_EQ(back.GetTimelineCount(), 3);
}

// The link goes while the section editor is open over the setup: the data store frees the track,
// and the editor and the setup dialog let go of it and are cancelled, the editor first.
TEST_F(TrackSetupServerTest, ALostLinkUnderTheSectionEditorCancelsItAndTheSetup)
{
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.5", "timeline A01 TA01/A01 flags 1 order 1 distance 0.5"));
    bool editorCancelled = false;
    const std::string closed = Setup([&](CTrackSetupDialog* d) {
        QPointer<CTrackSetupDialog> setup = d;
        WhenOpen<CSectionDialog>([&](CSectionDialog* editor) {
            QPointer<CSectionDialog> open = editor;
            StopServer();
            editorCancelled = QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }, 20000);
            if (!editorCancelled && open)
                static_cast<QDialog*>(open.data())->reject();
        });
        d->OnCommand(CTrackSetupDialog::kAddSection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return setup.isNull() || !setup->isVisible(); }, 20000));
    });
    EXPECT_TRUE(editorCancelled);
    EXPECT_EQ(closed, "setup closed 2");
}

// Under the timeline lists' own editor (a new timeline, one edited) and their delete question: the
// link goes and the data store frees the track, or the edited timeline is deleted elsewhere. The
// editor is cancelled, a Yes to the question deletes nothing, and with the track gone the setup is
// cancelled too.
struct STimelineEditorCase {
    const char* what;
    int command;
    bool question;  // the delete question, else the editor
    bool linkLost;  // else the timeline deleted elsewhere
};

void PrintTo(const STimelineEditorCase& c, std::ostream* out) { *out << c.what; }

class TimelineEditorsUnderAChange : public TrackSetupServerTest,
                                    public ::testing::WithParamInterface<STimelineEditorCase> {};

TEST_P(TimelineEditorsUnderAChange, CancelTheEditorOrFindNothingToDelete)
{
    const STimelineEditorCase& c = GetParam();
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.5", "timeline A01 TA01/A01 flags 1 order 1 distance 0.5"));
    const auto change = [&](CTrackSetupDialog* d) {
        if (c.linkLost) {
            StopServer();
            return QTest::qWaitFor([&] { return d->GetPane()->GetTrack() == nullptr; }, 20000);
        }
        m_console->Command("drop A01");
        return QTest::qWaitFor([&] { return d->GetPane()->GetTrackList()->GetTimelines().size() == 1; }, 20000);
    };
    bool changed = false;
    bool editorCancelled = false;
    const std::string closed = Setup([&](CTrackSetupDialog* d) {
        QPointer<CTrackSetupDialog> setup = d;
        CTimelineListCtrl* timelines = d->GetPane()->GetTrackList();
        EXPECT_TRUE(QTest::qWaitFor([&] { return timelines->GetTimelines().size() == 2; }, 5000));
        // A01 is the second of the racing line.
        timelines->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        if (c.question) {
            platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
                changed = change(d);
                return IDYES;
            });
        } else {
            WhenOpen<CTimelineDialog>([&](CTimelineDialog* editor) {
                QPointer<CTimelineDialog> open = editor;
                changed = change(d);
                editorCancelled = QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }, 20000);
                if (!editorCancelled && open)
                    static_cast<QDialog*>(open.data())->reject();
            });
        }
        d->OnCommand(c.command);
        if (c.linkLost) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return setup.isNull() || !setup->isVisible(); }, 20000));
        } else {
            EXPECT_EQ(timelines->GetTimelines().size(), 1u);
            d->OnCancel();
        }
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(editorCancelled, !c.question);
    EXPECT_EQ(closed, "setup closed 2");
    if (!c.linkLost) {
        // The other timeline is left alone.
        ASSERT_TRUE(Until("mark", "held Sim flags 0 separation 20 timeout 0 layout  picture  timelines 1 sections 0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    TrackSetupServerTest, TimelineEditorsUnderAChange,
    ::testing::Values(
        STimelineEditorCase{"NewOnALostLink", CTrackSetupDialog::kAddTrackTimeline, false, true},
        STimelineEditorCase{"EditedOnALostLink", CTrackSetupDialog::kEditTrackTimeline, false, true},
        STimelineEditorCase{"DeletedOnALostLink", CTrackSetupDialog::kDeleteTrackTimeline, true, true},
        STimelineEditorCase{"EditedDeletedElsewhere", CTrackSetupDialog::kEditTrackTimeline, false, false},
        STimelineEditorCase{"DeletedDeletedElsewhere", CTrackSetupDialog::kDeleteTrackTimeline, true, false}),
    [](const ::testing::TestParamInfo<STimelineEditorCase>& info) { return std::string(info.param.what); });

// The order check's lap-counter warning (the racing line starts with a timeline that counts no
// laps) while the link goes, or while another console deletes the track: after OK the pane finds
// no track and checks nothing, and the setup is cancelled.
class TimelineOrderWarningUnderAChange : public TrackSetupServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TimelineOrderWarningUnderAChange, FindsTheTrackGoneAfterOK)
{
    const bool linkLost = GetParam();
    ASSERT_TRUE(Until("lines 101:1:0:0 A01:3:1:0.5", "timeline A01 TA01/A01 flags 3 order 1 distance 0.5"));
    std::string warned;
    bool changed = false;
    const std::string closed = Setup([&](CTrackSetupDialog* d) {
        QPointer<CTrackSetupDialog> setup = d;
        platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
            warned = text;
            if (linkLost)
                StopServer();
            else
                m_console->Command("gone");
            changed = QTest::qWaitFor([&] { return setup.isNull() || setup->GetPane()->GetTrack() == nullptr; }, 20000);
            return IDOK;
        });
        d->GetPane()->OnApplyChanges();
        EXPECT_TRUE(QTest::qWaitFor([&] { return setup.isNull() || !setup->isVisible(); }, 20000));
        platform::SetMessageBoxHandler(nullptr);
    });
    EXPECT_EQ(warned.rfind("The first timeline", 0), 0u) << warned;
    EXPECT_TRUE(changed);
    EXPECT_EQ(closed, "setup closed 2");
}

INSTANTIATE_TEST_SUITE_P(TrackSetupServerTest, TimelineOrderWarningUnderAChange, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LinkLost" : "TrackDeletedElsewhere");
                         });

TEST_F(TrackSetupServerTest, AMarkerDraggedOnTheOverviewStaysWhereItWasDropped)
{
    ASSERT_TRUE(Until("lines 101:3:0:0 A01:1:1:0.5", "timeline A01 TA01/A01 flags 1 order 1 distance 0.5"));
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(QColor(80, 160, 80));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    double x = -1;
    double y = -1;
    const std::string closed = Setup([&](CTrackSetupDialog* d) {
        CDMTrackOverview* overview = d->GetOverview();
        EXPECT_TRUE(d->SendPicture(png));
        // The track's new picture, not the error picture of a track without one.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage& shown = overview->GetPicture();
                return g_files->GetPendingCount() == 0 && !shown.isNull() &&
                       shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(80, 160, 80) &&
                       overview->FindItem(0xA01) != nullptr;
            },
            5000));
        QCoreApplication::processEvents();
        CDMTrackItem* marker = overview->FindItem(0xA01);
        ASSERT_NE(marker, nullptr);
        // Grabbed at its middle and dropped at two thirds across and half down the picture.
        const QPoint from = marker->GetRect().center();
        const QPoint to(overview->width() * 2 / 3, overview->height() / 2);
        QTest::mousePress(overview, Qt::LeftButton, {}, from);
        QTest::mouseMove(overview, (from + to) / 2);
        QTest::mouseMove(overview, to);
        QTest::mouseRelease(overview, Qt::LeftButton, {}, to);
        EXPECT_TRUE(overview->GetItemPosition(0xA01, x, y));
        SaveScreenshot(*d, "track_setup_dialog_marker");
        d->OnOK();
    });
    EXPECT_EQ(closed, "setup closed 1");
    // In per cent of the picture, which is larger than the overview shows: away from the corner
    // the marker started in, short of two thirds across and half down.
    EXPECT_GT(x, 10);
    EXPECT_LT(x, 67);
    EXPECT_GT(y, 10);
    EXPECT_LT(y, 50);
    const std::string stored = "position A01 " + Number(x) + " " + Number(y);
    ASSERT_TRUE(Until("mark", stored));
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, stored)) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "position 101 0 0")) << ::testing::PrintToString(held);
}

// --- The track manager ------------------------------------------------------------------------

class TrackManagerServerTest : public TrackSetupServerTest {
protected:
    std::string Manage(std::function<void(CTracksDialog*)> answer)
    {
        return Modal<CTracksDialog>("manager", "manager", std::move(answer));
    }
    // Edits Sim on a working copy: the setup dialog deletes the copy's third timeline when asked to,
    // then closes with the button given.
    bool EditSim(CTracksDialog* d, bool dropOne, int button, std::vector<std::string>& rows)
    {
        return EditTrack(d, "Sim", dropOne, button, rows);
    }
    // The same on the track of the name; rename also renames the copy's first timeline "Renamed" in
    // the timeline editor; beforeClose runs just before the button.
    bool EditTrack(CTracksDialog* d, const std::string& name, bool dropOne, int button, std::vector<std::string>& rows,
                   bool rename = false, std::function<void()> beforeClose = {}, int clicks = 1)
    {
        auto closed = std::make_shared<bool>(false);
        CTrackListCtrl* list = d->GetList();
        int row = -1;
        for (int r = 0; r < list->GetTrackCount(); ++r) {
            rows.push_back(list->GetCellText(r, 0) + "|" + list->GetCellText(r, 2) + "|" + list->GetCellText(r, 7));
            if (list->GetCellText(r, 0) == name)
                row = r;
        }
        EXPECT_GE(row, 0) << name;
        // The operator clicks the row: Edit comes on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(row).center());
        EXPECT_TRUE(d->GetDlgItem(CTracksDialog::kEdit)->isEnabled());
        WhenOpen<CTrackSetupDialog>([dropOne, button, closed, rename, beforeClose](CTrackSetupDialog* setup) {
            CTimelineListCtrl* timelines = setup->GetPane()->GetTrackList();
            // The copy holds the source's timelines, in their stored order.
            EXPECT_TRUE(QTest::qWaitFor([&] { return timelines->GetTimelines().size() == 3; }, 5000));
            if (dropOne) {
                timelines->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                setup->OnCommand(CTrackSetupDialog::kDeleteTrackTimeline);
                EXPECT_TRUE(QTest::qWaitFor([&] { return timelines->GetTimelines().size() == 2; }, 5000));
            }
            if (rename) {
                timelines->SelectAll(false);
                timelines->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                WhenOpen<CTimelineDialog>([](CTimelineDialog* editor) {
                    Type(editor, CTimelineDialog::kName, "Renamed");
                    QTest::mouseClick(Control<QWidget>(editor, IDOK), Qt::LeftButton);
                });
                setup->OnCommand(CTrackSetupDialog::kEditTrackTimeline);
                EXPECT_TRUE(QTest::qWaitFor([&] { return timelines->GetCellText(0, 1) == "Renamed"; }, 5000));
            }
            if (beforeClose)
                beforeClose();
            *closed = true;
            if (button == IDOK)
                setup->OnOK();
            else
                setup->OnCancel();
        });
        for (int click = 0; click < clicks; ++click)
            QTest::mouseClick(d->GetDlgItem(CTracksDialog::kEdit), Qt::LeftButton);
        // Done once the setup dialog has closed and the copy is written back or dropped.
        return QTest::qWaitFor([&] { return *closed && QApplication::activeModalWidget() == d; }, 10000);
    }
};

TEST_F(TrackManagerServerTest, ATrackIsEditedOnAWorkingCopyThatIsWrittenBackOrDropped)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    // Stored in the order B, A, C.
    ASSERT_TRUE(
        Until("lines A02:1:0:0.2 A01:1:1:0.1 A03:1:2:0.3", "timeline A03 TA03/A03 flags 1 order 2 distance 0.3"));
    ASSERT_TRUE(Until("section 4 A02 A01 0.1 1", "section 4 S4/S4 flags 1 A02-A01 length 0.1 timeout none"));
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        return IDYES;
    });
    // Cancel: the copy goes, the source keeps everything.
    std::vector<std::string> rows;
    bool shown = false;
    EXPECT_EQ(Manage([&](CTracksDialog* d) {
                  SaveScreenshot(*d, "track_manager");
                  shown = EditSim(d, true, IDCANCEL, rows);
                  d->OnOK();
              }),
              "manager closed 1");
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows, std::vector<std::string>{"Sim|2.000|"});
    ASSERT_TRUE(Until("mark", "held Sim flags 5 separation 20 timeout 0 layout  picture  timelines 2 sections 1"));
    EXPECT_TRUE(Has(LastReport(), "held Sim flags 0 separation 20 timeout 0 layout  picture  timelines 3 sections 1"));

    // OK: the source keeps its id and takes the copy's timelines (one dropped) and its section.
    ASSERT_TRUE(Step("id Sim", "done id Sim"));
    uint32_t sourceId = 0;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.starts_with("id Sim "))
            sourceId = static_cast<uint32_t>(std::stoul(entry.substr(7)));
    EXPECT_EQ(Manage([&](CTracksDialog* d) {
                  rows.clear();
                  EXPECT_TRUE(EditSim(d, true, IDOK, rows));
                  d->OnOK();
              }),
              "manager closed 1");
    EXPECT_EQ(rows, std::vector<std::string>{"Sim|2.000|"});
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, "held Sim flags 0 separation 20 timeout 0 layout  picture  timelines 2 sections 1"))
        << ::testing::PrintToString(held);
    EXPECT_EQ(
        std::count_if(held.begin(), held.end(), [](const std::string& l) { return l.starts_with("held Sim flags 5"); }),
        2)
        << ::testing::PrintToString(held);
    EXPECT_FALSE(std::any_of(held.begin(), held.end(), [](const std::string& l) {
        return l.starts_with("timeline A03 ");
    })) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "section 4 S4/S4 flags 1 A02-A01 length 0.1 timeout none")) << ::testing::PrintToString(held);

    // The server's "Tracks.data", read by the independent checker: Sim under the id it had, with
    // the copy's two timelines and its section; beside the template no other track is kept.
    const std::vector<std::string> checked = CheckedFolder();
    const std::string all = ::testing::PrintToString(checked);
    EXPECT_FALSE(std::any_of(checked.begin(), checked.end(), [](const std::string& l) {
        return l.starts_with("FAIL");
    })) << all;
    EXPECT_TRUE(Has(checked, "ok Tracks.data: 2 tracks, version 0x050D0000")) << all;
    EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [](const std::string& l) {
        return l.starts_with("Tracks.data track id=0 ") &&
               l.find(" name=Def@ult Track Properties ") != std::string::npos;
    })) << all;
    char owner[32];
    std::snprintf(owner, sizeof owner, "Tracks.data track 0x%08X ", sourceId);
    const auto stored = [&](const std::string& prefix) {
        return std::count_if(checked.begin(), checked.end(),
                             [&](const std::string& l) { return l.starts_with(std::string(owner) + prefix); });
    };
    EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [&](const std::string& l) {
        return l.starts_with("Tracks.data track id=" + std::to_string(sourceId) + " ") &&
               l.find(" name=Sim ") != std::string::npos;
    })) << all;
    EXPECT_EQ(stored("timeline "), 2) << all;
    EXPECT_EQ(stored("timeline id=2563 "), 0) << all;
    EXPECT_EQ(stored("section uniqueid=4 "), 1) << all;
}

// Edit clicked again before the server has echoed the first working copy makes no second copy:
// one setup dialog on the one copy, which Cancel drops; the server holds no working copy after.
TEST_F(TrackManagerServerTest, ASecondEditBeforeTheCopyArrivesMakesNoSecondCopy)
{
    ASSERT_TRUE(Step("km 2", "track 2 Sim ctx 7 0"));
    ASSERT_TRUE(
        Until("lines A02:1:0:0.2 A01:1:1:0.1 A03:1:2:0.3", "timeline A03 TA03/A03 flags 1 order 2 distance 0.3"));
    std::vector<std::string> rows;
    EXPECT_EQ(Manage([&](CTracksDialog* d) {
                  EXPECT_TRUE(EditTrack(d, "Sim", false, IDCANCEL, rows, false, {}, 2));
                  d->OnOK();
              }),
              "manager closed 1");
    ASSERT_TRUE(Until("mark", "held Sim flags 5 separation 20 timeout 0 layout  picture  timelines 3 sections 0"));
    const std::vector<std::string> held = ReadBack();
    const auto count = [&](const std::string& prefix) {
        return std::count_if(held.begin(), held.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };
    EXPECT_EQ(count("held Sim flags 5 "), 1) << ::testing::PrintToString(held);
    EXPECT_EQ(count("held Sim flags 4 "), 0) << ::testing::PrintToString(held);
    EXPECT_EQ(count("held Sim flags 0 "), 1) << ::testing::PrintToString(held);
}

TEST_F(TrackManagerServerTest, TheActiveRunsTrackIsNeitherEditedNorDeleted)
{
    ASSERT_TRUE(Step("event", "event 1 Sim ctx 3 0"));
    ASSERT_TRUE(Step("run", "run 1 Race active 0 ctx 4 0"));
    ASSERT_TRUE(Step("start", "run 2 Race active 1 ctx 5 0"));
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        return IDYES;
    });
    EXPECT_EQ(Manage([&](CTracksDialog* d) {
                  d->GetList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                  d->OnEdit();
                  d->OnDelete();
                  d->OnOK();
              }),
              "manager closed 1");
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Edit Track: It is not possible to change the track configuration while there is an active "
                         "run on the track. Stop the run to change the track configuration.",
                         "Delete Track: Delete Sim? Warning: This will also delete all Events on this Track!",
                         "Unable to Delete Track: Unable to delete this track. Note: Make sure there is no running "
                         "run on this track."}));
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, "held Sim flags 0 separation 20 timeout 0 layout  picture  timelines 0 sections 0"))
        << ::testing::PrintToString(held);
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const std::string& l) { return l.starts_with("held Sim "); }),
              1);
}

TEST_F(TrackManagerServerTest, ALinkCutDuringTheWriteBackLeavesTheSourceEveryTimelineAndSectionTheCopyKept)
{
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDYES; });
    // A track of the name, stored in the order A02, A01, A03, with a section from A02 to A01.
    const auto build = [&](const std::string& name) {
        return Step("named " + name, "track 1 " + name + " ctx 0 0") && Step("on " + name, "done on " + name) &&
               Until("lines A02:1:0:0.2 A01:1:1:0.1 A03:1:2:0.3",
                     "timeline A03 TA03/A03 flags 1 order 2 distance 0.3") &&
               Until("section 4 A02 A01 0.1 1", "section 4 S4/S4 flags 1 A02-A01 length 0.1 timeout none");
    };
    // Edits the track through a relay from another console: the copy drops A03 and renames A02;
    // the relay counts the console's frames from OK on and cuts the link after the cut-th. The
    // frames counted, or -1.
    const auto edit = [&](const std::string& name, int cut) {
        RecordingRelay relay(m_environment.kernelPort);
        if (!Link(relay.Port()))
            return -1;
        std::vector<std::string> rows;
        const std::string closed = Manage([&](CTracksDialog* d) {
            EXPECT_TRUE(EditTrack(d, name, true, IDOK, rows, true, [&] { relay.CutAfter(cut); }));
            d->OnOK();
        });
        EXPECT_EQ(closed, "manager closed 1");
        m_console.reset();
        EXPECT_TRUE(WaitUntil([&] { return relay.Ended(); }, kProgramWait));
        EXPECT_EQ(relay.WasCut(), cut > 0) << cut;
        return relay.CountedFrames();
    };
    // What a console linking afterwards holds of the track.
    const auto held = [&](const std::string& name) {
        if (!Link() || !Step("on " + name, "done on " + name) || !Step("report", "report ends"))
            return std::vector<std::string>{"no report"};
        return LastReport();
    };
    const auto has = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };

    // Not cut: the source holds the copy's values and the copy is gone.
    ASSERT_TRUE(build("Whole"));
    const int frames = edit("Whole", 0);
    std::vector<std::string> whole = held("Whole");
    EXPECT_TRUE(Has(whole, "timeline A02 Renamed/A02 flags 1 order 0 distance 0.2")) << ::testing::PrintToString(whole);
    EXPECT_TRUE(has(whole, "timeline A01 TA01/A01 ")) << ::testing::PrintToString(whole);
    EXPECT_FALSE(has(whole, "timeline A03 ")) << ::testing::PrintToString(whole);
    EXPECT_TRUE(has(whole, "section 4 S4/S4 ")) << ::testing::PrintToString(whole);
    EXPECT_FALSE(has(whole, "held Whole flags 4 ")) << ::testing::PrintToString(whole);
    ASSERT_GT(frames, 0);

    // Cut after each frame of that sequence: every timeline and section the copy kept is there,
    // A02 under its old name or its new one.
    for (int cut = 1; cut <= frames; ++cut) {
        SCOPED_TRACE("cut after frame " + std::to_string(cut) + " of " + std::to_string(frames));
        const std::string name = "Cut" + std::to_string(cut);
        ASSERT_TRUE(build(name));
        ASSERT_GE(edit(name, cut), cut);
        const std::vector<std::string> lines = held(name);
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_TRUE(has(lines, "timeline A02 TA02/A02 ") || has(lines, "timeline A02 Renamed/A02 ")) << all;
        EXPECT_TRUE(has(lines, "timeline A01 TA01/A01 ")) << all;
        EXPECT_TRUE(has(lines, "section 4 S4/S4 flags 1 A02-A01 ")) << all;
    }
}

// --- Track records -------------------------------------------------------------------------------

TEST_F(TrackEditorsServerTest, TheWorkingRecordsReplaceTheTracksByClass)
{
    ASSERT_TRUE(Until("record A 83.4", "record A 0:01:23.4"));
    ASSERT_TRUE(Until("record C 70", "record C 0:01:10.0"));
    // A renamed class: A goes, B comes with A's time.
    ASSERT_TRUE(Until("records rename A B", "record B 0:01:23.4"));
    EXPECT_FALSE(Has(LastReport(), "record A 0:01:23.4"));
    // A record left at 0 is dropped, and the track's record of its class deleted.
    ASSERT_TRUE(Until("records zero C", "record B 0:01:23.4"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            m_console->Command("report");
            m_console->kernel.WaitFor("report ends", std::chrono::milliseconds(200));
            return !Has(LastReport(), "record C 0:01:10.0");
        },
        kProgramWait));
    // Two working records of a new class: two records of it.
    ASSERT_TRUE(Until("records twice D 50", "record D 0:00:51.0"));
    const std::vector<std::string> held = ReadBack();
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const std::string& l) { return l.starts_with("record "); }), 3)
        << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "record D 0:00:50.0")) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "record B 0:01:23.4")) << ::testing::PrintToString(held);
}

TEST_F(TrackManagerServerTest, TheRecordsDialogEditsAWorkingListThatCloseApplies)
{
    ASSERT_TRUE(Until("record A 83.4", "record A 0:01:23.4"));
    // The database's classes: twice Pro, once Karts, and a hidden competitor's class left out.
    ASSERT_TRUE(Again("database Pro 0 Karts 0 Pro 0 Secret 1", "done database"));
    ASSERT_TRUE(m_console->WaitCount("competitors 1 ctx 12", 1));
    const std::string latin1 = m_environment.root + "/records-latin1.xml";
    WriteWholeFile(latin1, "<TRACKRECORDS><RECORD class=\"J\xFCrgen\" laptime=\"0:01:00.0\"/></TRACKRECORDS>");
    const std::string printed = m_environment.root + "/records.pdf";
    using D = CTrackRecordsDialog;
    const std::string closed = Modal<D>("records dialog", "records", [&](D* d) {
        ASSERT_EQ(d->List()->GetItemCount(), 1);
        EXPECT_EQ(d->List()->GetItemTextUTF8(0, 0), "1:23.4");
        EXPECT_FALSE(d->GetDlgItem(D::kClass)->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->GetClassItems().size() == 2; }, 5000));
        EXPECT_EQ(d->GetClassItems(), (std::vector<std::string>{"Karts", "Pro"}));
        // A refused file says why and leaves the list.
        d->Import(latin1);
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_TRUE(m_shown[0].find("it is not UTF-8 text") != std::string::npos) << m_shown[0];
        EXPECT_EQ(d->List()->GetItemCount(), 1);
        // A new record: its class picked from the box and its lap time typed in.
        d->OnCommand(D::kNew);
        EXPECT_TRUE(d->GetDlgItem(D::kClass)->isEnabled());
        d->GetDlgItem<CZTLDateTimeCtrl>(D::kLapTime)->SetTime(61500000);
        auto* box = d->GetDlgItem<QComboBox>(D::kClass);
        box->setCurrentIndex(box->findText("Karts"));
        EXPECT_EQ(d->List()->GetItemTextUTF8(1, 0), "1:01.5");
        EXPECT_EQ(d->List()->GetItemTextUTF8(1, 1), "Karts");
        SaveScreenshot(*d, "track_records_dialog");
        // Print goes through the print dialog, here into a PDF file, all rows rather than the
        // selected one.
        WhenOpen<QPrintDialog>([&](QPrintDialog* dialog) {
            EXPECT_EQ(dialog->printRange(), QAbstractPrintDialog::Selection);
            auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
            ASSERT_NE(all, nullptr);
            all->setChecked(true);
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QString::fromStdString(printed));
            dialog->accept();
        });
        d->OnCommand(D::kPrint);
        d->OnOK();
    });
    EXPECT_EQ(closed, "records closed 1");
    ASSERT_TRUE(std::filesystem::exists(printed));
    std::string text;
    if (RunCommand("pdftotext -layout '" + printed + "' - 2>&1", text) == 0) {
        for (const char* piece : {"Time", "Class", "1:23.4", "A", "1:01.5", "Karts"})
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    }
    const std::vector<std::string> held = ReadBack();
    EXPECT_TRUE(Has(held, "record A 0:01:23.4")) << ::testing::PrintToString(held);
    EXPECT_TRUE(Has(held, "record Karts 0:01:01.5")) << ::testing::PrintToString(held);
}

}  // namespace
}  // namespace ravelo::test
