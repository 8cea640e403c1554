// RaveloConsole whose setup page holds the decoder widgets on the console's own decoder-manager
// client: the decoder list (timeline view), the reconnect list box, the timeline list box and the
// track overview, over a track of three timelines (ids 1, 2, 3). It writes what the widgets show
// into the journal (RAVELO_TEST_JOURNAL) and runs the steps of RAVELO_TEST_SCRIPT (";"-separated):
//
//   rows N          wait until the decoder list has N rows
//   decoders N      wait until the client holds N decoders
//   dump            "list <id>/<key-2 text colour>/<timeline text> ...", "box <ids>", "timelines <rows>"
//   select ROW      select a row of the decoder list
//   command ID      run a command of the decoder list
//   tlselect ID     select the timeline box's row of decoder ID; tlcommand ID runs a command there
//   drop ID TL      drop decoder ID as text on the overview's marker of timeline TL
//   shot NAME       the page into RAVELO_TEST_SHOTS/NAME.png
//   empty           wait until every widget is empty, then "empty"
//   the steps of every test console's script (tests/support/ScriptSteps.h: until, journal, wait)
//   open ID         the decoder list's command ID, run after the step (a dialog opened by it runs
//                   its own loop while the script goes on)
//   dialog          wait until a decoder dialog is open
//   dlgtext PAGE CONTROL TEXT   type TEXT into a control of the dialog's page PAGE (its tab index)
//   dlgshot NAME    the open dialog into RAVELO_TEST_SHOTS/NAME.png
//   dlgok           the open dialog's OK
//   checksystem     open the check-system wizard on the track (its own loop, as with "open")
//   checktx NUMBER  type the test transponder and go on to the overview
//   checked TL      wait until the overview confirms timeline TL, then "checked <TL>"
//   checkpassings N wait until the overview lists N passings, then "checkpassings <N>"
//   decoder ID GATE wait until the client's decoder ID has gate time GATE (0: any), then
//                   "decoder <id> gate <ms> squelch <n> timeline <id>"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>

#include "Libraries/DecoderPage/widgets/CheckSystemDialog.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "RaveloConsole/ConsoleApp.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/BaseModule.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo {
namespace {

using test::ScriptJournal;

constexpr int kPageTemplate = 17390;

std::unique_ptr<CBaseTrack> MakeTrack()
{
    auto track = std::make_unique<CBaseTrack>();
    track->m_id = 1;
    track->m_name = "Circuit";
    const double places[3][2] = {{20, 30}, {60, 20}, {70, 70}};
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* t = new CBaseTimeline();
        t->m_id = id;
        t->m_order = static_cast<uint8_t>(id - 1);
        t->m_name = "Timeline " + std::to_string(id);
        t->m_shortName = "T" + std::to_string(id);
        t->m_xPos = places[id - 1][0];
        t->m_yPos = places[id - 1][1];
        track->m_timelinesById.SetAt(id, t);
        track->m_timelines.Add(t);
    }
    return track;
}

class DecoderWidgetsPage : public CFrameLibraryPage {
public:
    explicit DecoderWidgetsPage(const SPageServices& services) : m_services(services), m_track(MakeTrack())
    {
        RegisterDialogTemplate(kPageTemplate, [](CZTLDialog& d) { new QGridLayout(&d); });
    }
    ~DecoderWidgetsPage() override { m_script.Stop(); }

    int GetDialogId() const override { return kPageTemplate; }
    int GetButtonPictureId() const override { return 17000; }
    std::string GetCaption() const override { return "Decoders"; }

    bool OnInitDialog() override
    {
        CFrameLibraryPage::OnInitDialog();
        auto* grid = static_cast<QGridLayout*>(layout());
        m_list = new CDMDecoderListCtrl(this);
        m_list->Initialize(m_services.dmComm, 4, false);
        m_list->SetTrack(m_track.get());
        m_box = new CDMDecoderListBox(this);
        m_box->Initialize(m_services.dmComm, std::vector<uint8_t>{0}, 3, "");
        m_timelines = new CDMTimelineListBox(this);
        m_timelines->Initialize(m_services.dmComm, nullptr);
        m_timelines->SetTrack(m_track.get(), nullptr);
        m_overview = new CDMTrackOverview(1, this);
        m_overview->SetTrack(m_services.wfComm, m_services.dmComm, nullptr, false);
        m_overview->ShowTrack(m_track.get());
        grid->addWidget(m_list, 0, 0, 1, 2);
        grid->addWidget(m_timelines, 1, 0);
        grid->addWidget(m_box, 1, 1);
        grid->addWidget(m_overview, 2, 0, 1, 2);
        m_list->setMinimumHeight(120);
        m_timelines->setMinimumSize(460, 300);
        m_overview->setMinimumHeight(320);
        return true;
    }

    void OnStart() override
    {
        ScriptJournal("start");
        platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, uint32_t) {
            ScriptJournal("box " + caption + ": " + text);
            return IDYES;
        });
        m_script.Start();
    }

private:
    bool Empty() const
    {
        bool overviewEmpty = true;
        for (const auto& item : m_overview->GetItems())
            overviewEmpty = overviewEmpty && item->GetDecoderIds().empty();
        return m_list->GetItemCount() == 0 && m_box->GetCount() == 0 && m_timelines->FindItem(1) == nullptr &&
               m_timelines->FindItem(2) == nullptr && m_timelines->FindItem(3) == nullptr && overviewEmpty;
    }

    static CCheckSystemDialog* OpenCheck()
    {
        for (CZTLDialog* dialog : CZTLDialog::GetOpenModalDialogs())
            if (auto* check = dynamic_cast<CCheckSystemDialog*>(dialog))
                return check;
        return nullptr;
    }

    static CDecoderSettingsDialog* OpenSettings()
    {
        for (CZTLDialog* dialog : CZTLDialog::GetOpenModalDialogs())
            if (auto* settings = dynamic_cast<CDecoderSettingsDialog*>(dialog))
                return settings;
        return nullptr;
    }

    void Dump()
    {
        std::string line = "list";
        for (int row = 0; row < m_list->GetItemCount(); ++row) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "%06X", m_list->GetCellColors(row, 2).text);
            line +=
                " " + std::to_string(m_list->GetRowKey(row)) + "/" + colour + "/" + m_list->GetCellText(row, 31).text;
        }
        ScriptJournal(line);
        line = "box";
        for (int i = 0; i < m_box->GetCount(); ++i)
            line += " " + std::to_string(m_box->GetItem(i)->GetId());
        ScriptJournal(line);
        line = "timelines";
        for (int i = 0; i < m_timelines->GetCount(); ++i) {
            const bool decoder = dynamic_cast<CDMDecoderTimelineItem*>(m_timelines->GetItem(i)) != nullptr;
            line += std::string(" ") + (decoder ? "d" : "t") + std::to_string(m_timelines->GetItem(i)->GetId());
            if (auto* item = dynamic_cast<CDMDecoderTimelineItem*>(m_timelines->GetItem(i));
                item && item->GetLoopTrigger())
                line += "+trigger";
        }
        ScriptJournal(line);
        line = "markers";
        for (const auto& item : m_overview->GetItems()) {
            line += " " + std::to_string(item->m_id) + ":";
            for (uint32_t id : item->GetDecoderIds())
                line += std::to_string(id) + ",";
        }
        ScriptJournal(line);
    }

    void Step(const std::vector<std::string>& a)
    {
        if (a[0] == "rows") {
            const int rows = std::stoi(a[1]);
            m_script.WaitFor([this, rows] { return m_list->GetItemCount() == rows; });
        } else if (a[0] == "decoders") {
            const int count = std::stoi(a[1]);
            m_script.WaitFor([this, count] { return m_services.dmComm->GetDecoderCount() == count; });
        } else if (a[0] == "dump") {
            Dump();
        } else if (a[0] == "select") {
            m_list->SetSelectedRows({std::stoi(a[1])});
        } else if (a[0] == "command") {
            m_list->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "tlselect") {
            for (int i = 0; i < m_timelines->GetCount(); ++i)
                if (dynamic_cast<CDMDecoderTimelineItem*>(m_timelines->GetItem(i)) != nullptr &&
                    m_timelines->GetItem(i)->GetId() == std::stoi(a[1]))
                    m_timelines->SetCurSel(i);
        } else if (a[0] == "tlcommand") {
            m_timelines->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "drop") {
            const CDMTrackItem* marker = m_overview->FindItem(static_cast<uint32_t>(std::stoul(a[2])));
            const bool taken =
                marker != nullptr && m_overview->DropText(QString::fromStdString(a[1]), marker->GetRect().center());
            ScriptJournal(std::string("drop ") + (taken ? "taken" : "refused"));
        } else if (a[0] == "shot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "empty") {
            m_script.WaitFor([this] { return Empty() && (ScriptJournal("empty"), true); });
        } else if (a[0] == "open") {
            const unsigned command = static_cast<unsigned>(std::stoul(a[1]));
            QTimer::singleShot(0, this, [this, command] { m_list->OnCommand(command); });
        } else if (a[0] == "dialog") {
            m_script.WaitFor([] { return OpenSettings() != nullptr; });
        } else if (a[0] == "dlgtext") {
            if (CDecoderSettingsDialog* dialog = OpenSettings()) {
                dialog->GetTabs()->setCurrentIndex(std::stoi(a[1]));
                auto* page = static_cast<CZTLDialog*>(dialog->GetShownPage());
                if (auto* edit = page->GetDlgItem<QLineEdit>(std::stoi(a[2])))
                    edit->setText(QString::fromStdString(a[3]));
            }
        } else if (a[0] == "checksystem") {
            QTimer::singleShot(0, this,
                               [this] { ShowCheckSystemWizard(m_services.module, m_services.dmComm, m_track.get()); });
            m_script.WaitFor([] { return OpenCheck() != nullptr; });
        } else if (a[0] == "checktx") {
            if (CCheckSystemDialog* wizard = OpenCheck()) {
                wizard->GetCurrentPage()
                    ->GetDlgItem<QLineEdit>(CCheckGeneralPage::kTransponder)
                    ->setText(QString::fromStdString(a[1]));
                wizard->Next(true);
            }
        } else if (a[0] == "checked") {
            const uint32_t timeline = static_cast<uint32_t>(std::stoul(a[1]));
            m_script.WaitFor([timeline] {
                CCheckSystemDialog* wizard = OpenCheck();
                auto* page = wizard != nullptr ? dynamic_cast<CCheckPage*>(wizard->GetCurrentPage()) : nullptr;
                if (page == nullptr)
                    return false;
                CDMTimelineListBox* box = page->GetTimelines();
                for (int i = 0; i < box->GetCount(); ++i)
                    if (auto* item = dynamic_cast<CDMDecoderTimelineItem*>(box->GetItem(i));
                        item != nullptr && item->GetTimelineId() == timeline && item->IsConfirmed()) {
                        ScriptJournal("checked " + std::to_string(timeline));
                        return true;
                    }
                return false;
            });
        } else if (a[0] == "checkpassings") {
            const int count = std::stoi(a[1]);
            m_script.WaitFor([count] {
                CCheckSystemDialog* wizard = OpenCheck();
                auto* page = wizard != nullptr ? dynamic_cast<CCheckPage*>(wizard->GetCurrentPage()) : nullptr;
                if (page == nullptr || page->GetPassings() == nullptr || page->GetPassings()->GetItemCount() < count)
                    return false;
                ScriptJournal("checkpassings " + std::to_string(count));
                return true;
            });
        } else if (a[0] == "dlgshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (CDecoderSettingsDialog* dialog = OpenSettings(); dialog != nullptr && folder != nullptr)
                dialog->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "dlgok") {
            if (CDecoderSettingsDialog* dialog = OpenSettings())
                dialog->OnOK();
        } else if (a[0] == "decoder") {
            const uint32_t id = static_cast<uint32_t>(std::stoul(a[1]));
            const uint32_t gate = static_cast<uint32_t>(std::stoul(a[2]));
            m_script.WaitFor([this, id, gate] {
                const CDMDecoder* d = m_services.dmComm->GetDecoder(id);
                if (d == nullptr || (gate != 0 && d->m_gateTime != gate))
                    return false;
                ScriptJournal("decoder " + std::to_string(id) + " gate " + std::to_string(d->m_gateTime) + " squelch " +
                              std::to_string(d->m_squelch) + " timeline " + std::to_string(d->m_timelineId));
                return true;
            });
        }
    }

    SPageServices m_services;
    std::unique_ptr<CBaseTrack> m_track;
    CDMDecoderListCtrl* m_list = nullptr;
    CDMDecoderListBox* m_box = nullptr;
    CDMTimelineListBox* m_timelines = nullptr;
    CDMTrackOverview* m_overview = nullptr;
    test::CScriptSteps m_script{60000, [this](const std::vector<std::string>& words) { Step(words); }};
};

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over.\n");
    std::signal(SIGPIPE, SIG_IGN);
    ravelo::InstallDecoderDialogs();
    ravelo::RegisterPageFactory(ravelo::EPageKind::kSystemSetup, [](const ravelo::SPageServices& services) {
        return std::make_unique<ravelo::DecoderWidgetsPage>(services);
    });
    int code = 0;
    {
        ravelo::CConsoleApp app(argc, argv, &signals);
        code = app.Run();
    }
    return code;
}
