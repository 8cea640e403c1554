// RaveloConsole with test pages and test dialogs registered through the page and dialog factories,
// for the program tests. Each page writes what happens to it into the journal file
// (RAVELO_TEST_JOURNAL); the page of the registration kind runs the steps of RAVELO_TEST_SCRIPT
// (";"-separated) once the pages have started, on the real data of the server it linked to.
//
//   track T | event E T [P] | run R E | merge M E [results] | deletemerge M | activate R | delete E | groupmenu E | dump | shot NAME |
//   list | listhide KEY | listsave | listexport PATH | listshot NAME |
//   profile S K V | autoupload | whatisnew [tick] | cardriver | notifications | command ID | param NAME | setparam NAME VALUE | backup DIR | restore DIR | restart | modals | state | shutdown | wait MS

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "console/controls/Profile.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/ConsoleApp.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/shell/PageFactories.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"

namespace ravelo {
namespace {

void Journal(const std::string& line)
{
    const char* path = std::getenv("RAVELO_TEST_JOURNAL");
    if (path == nullptr)
        return;
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

bool& WhatIsNewTicked()
{
    static bool ticked = false;
    return ticked;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The script outlives the pages: a restart removes them while it runs.
class ScriptRunner {
public:
    explicit ScriptRunner(const SPageServices& services) : m_services(services) {}

private:
    CData& Data() { return *m_services.rmComm->GetData(); }
    CBaseEvent* Event(const std::string& name)
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->GetName() == name)
                return e;
        return nullptr;
    }
    CBaseTrack* Track(const std::string& name)
    {
        for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
            if (t->GetName() == name)
                return t;
        return nullptr;
    }
    CBaseMerge* Merge(const std::string& name)
    {
        for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
            if (m->GetName() == name)
                return m;
        return nullptr;
    }
    CBaseRun* Run(const std::string& name)
    {
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->GetName() == name)
                return r;
        return nullptr;
    }

public:
    void StartScript()
    {
        platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, uint32_t type) {
            std::string flat = text;
            for (size_t at = flat.find("\r\n"); at != std::string::npos; at = flat.find("\r\n"))
                flat.replace(at, 2, "|");
            Journal("box " + caption + ": " + flat);
            return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
        });
        m_steps = Split(std::getenv("RAVELO_TEST_SCRIPT"), ';');
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Tick(); });
        m_timer->start(50);
    }

    // One step at a time: a step runs when the one before is done.
    void Tick()
    {
        ++m_ticks;
        if (m_waitFor) {
            if (!m_waitFor() && ++m_waited < 200)
                return;
            if (m_waited >= 200)
                Journal("timeout " + m_steps[m_next - 1]);
            m_waitFor = nullptr;
        }
        if (m_next >= m_steps.size()) {
            m_timer->stop();
            return;
        }
        m_waited = 0;
        const std::string step = m_steps[m_next++];
        const std::vector<std::string> a = Split(step, ' ');
        Journal("step " + step);
        if (a[0] == "track") {
            Data().NewTrack(nullptr)->m_name = a[1];
            Data().Commit(0, 0);
            m_waitFor = [this, name = a[1]] { return Track(name) != nullptr; };
        } else if (a[0] == "event") {
            CModifyEvent* event = Data().NewEvent(nullptr);
            event->m_name = a[1];
            event->m_trackId = Track(a[2]) != nullptr ? Track(a[2])->m_id : CBaseEvent::kNone;
            event->m_parentId = a.size() > 3 ? Event(a[3])->m_id : CBaseEvent::kNone;
            Data().Commit(0, 0);
            m_waitFor = [this, name = a[1]] { return Event(name) != nullptr; };
        } else if (a[0] == "eventdate" || a[0] == "eventactive") {
            // An event's start date (seconds) or its active flag, as an operator's edit sets them.
            CModifyEvent* event = Data().ModifyEvent(Event(a[1]));
            if (a[0] == "eventdate")
                event->m_startDate = static_cast<uint32_t>(std::stoul(a[2]));
            else
                event->m_flags |= CBaseEvent::kFlagActive;
            Data().Commit(0, 0);
            m_waitFor = [this, name = a[1], date = a[0] == "eventdate" ? std::stoul(a[2]) : 0ul] {
                const CBaseEvent* e = Event(name);
                return e != nullptr && (date != 0 ? e->m_startDate == date : e->IsActive());
            };
        } else if (a[0] == "run") {
            CModifyRun* run = Data().NewRun(nullptr);
            run->SetName(a[1]);
            run->m_eventId = Event(a[2])->m_id;
            Data().Commit(0, 0);
            m_waitFor = [this, name = a[1]] { return Run(name) != nullptr; };
        } else if (a[0] == "activate") {
            CModifyRun* run = Data().ModifyRun(Run(a[1]));
            run->m_flags |= CBaseRun::kFlagActive;
            Data().Commit(0, 0);
            m_waitFor = [this] { return Data().GetActiveRun() != nullptr; };
        } else if (a[0] == "merge") {
            CModifyMerge* merge = Data().NewMerge(nullptr);
            merge->m_name = a[1];
            merge->m_eventId = Event(a[2])->m_id;
            if (a.size() > 3)
                merge->m_flags |= 0x04;
            Data().Commit(0, 0);
            m_waitFor = [this, name = a[1]] { return Merge(name) != nullptr; };
        } else if (a[0] == "deletemerge") {
            CDialogLib::Instance()->DeleteMerge(Merge(a[1])->m_id);
            const int start = m_ticks;
            m_waitFor = [this, start, name = a[1]] { return Merge(name)->IsDeleted() || m_ticks - start > 40; };
        } else if (a[0] == "delete") {
            CDialogLib::Instance()->DeleteEventOrGroup(Event(a[1])->m_id);
            const int start = m_ticks;
            m_waitFor = [this, start] { return m_ticks - start > 20; };
        } else if (a[0] == "groupmenu") {
            CDialogLib::PopupMenuHandler() = [](CZTLMenu& menu) -> unsigned {
                std::string items;
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    const CZTLMenuData* item = menu.GetItem(i);
                    items += " " + std::to_string(item->m_nCommand) + "=" + item->m_pszText.toStdString();
                }
                Journal("menu" + items);
                // The title item: no group chosen.
                return CDialogLib::kSelectGroupCommand;
            };
            const bool chosen = CDialogLib::Instance()->NewRunInGroup(Event(a[1])->m_id);
            Journal(std::string("groupmenu ") + (chosen ? "true" : "false"));
        } else if (a[0] == "dump") {
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                Journal("event " + e->GetName() + (e->IsDeleted() ? " deleted" : " kept"));
            for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
                Journal("merge " + m->GetName() + (m->IsDeleted() ? " deleted" : " kept"));
            for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                Journal("track " + t->GetName() + (t->IsDeleted() ? " deleted" : " kept"));
        } else if (a[0] == "shot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && ConsoleMainWindow() != nullptr)
                ConsoleMainWindow()->GetWindow()->grab().save(
                    QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "command") {
            ConsoleMainWindow()->PostCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "list") {
            // A report list of the server's events, its columns from the profile.
            // Gone with the application's loop: the runner outlives the application.
            delete m_list.data();
            m_list = new CZTLListCtrl();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_list.data(),
                             [list = m_list] { delete list.data(); });
            m_list->DefineColumn(1, "Event", "lgHeader_Event", "", LVCFMT_LEFT, 160, true);
            m_list->DefineColumn(2, "Track", "lgHeader_Track", "", LVCFMT_LEFT, 120, true);
            m_list->DefineColumn(3, "Id", "lgHeader_ID", "", LVCFMT_RIGHT, 100, true);
            m_list->LoadColumnSettings("TestEvents");
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent()) {
                const int row = m_list->InsertItemUTF8(m_list->GetItemCount(), "", -1);
                for (int column = 0; column < m_list->GetColumnCount(); ++column) {
                    const unsigned long key = m_list->GetColumnParam(column);
                    const CBaseTrack* track = nullptr;
                    for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                        if (t->m_id == e->m_trackId)
                            track = t;
                    const std::string text = key == 1   ? e->GetName()
                                             : key == 2 ? (track != nullptr ? track->GetName() : std::string())
                                                        : std::to_string(e->m_id);
                    m_list->SetItemTextUTF8(row, column, text.c_str());
                }
            }
            m_list->resize(420, 200);
            m_list->show();
            std::string shown;
            for (int column : m_list->GetVisibleColumns())
                shown += " " + std::to_string(m_list->GetColumnParam(column));
            Journal("list columns" + shown);
            Journal("list rows " + std::to_string(m_list->GetItemCount()));
        } else if (a[0] == "listhide") {
            m_list->HideColumn(std::stoul(a[1]));
        } else if (a[0] == "listsave") {
            m_list->SaveColumnSettings("TestEvents");
        } else if (a[0] == "listexport") {
            Journal(std::string("listexport ") + (m_list->WriteCsv(a[1]) ? "true" : "false"));
        } else if (a[0] == "listshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_list->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "param") {
            const int64_t value = m_services.rmComm->GetInt64Parameter(a[1]);
            Journal("param " + a[1] + " " + (value == INT64_MAX ? std::string("absent") : std::to_string(value)));
        } else if (a[0] == "setparam") {
            m_services.rmComm->SetInt64Parameter(a[1], std::stoll(a[2]));
        } else if (a[0] == "profile") {
            AppProfile().WriteProfileInt(a[1], a[2], std::stoi(a[3]));
        } else if (a[0] == "autoupload") {
            CDialogLib::Instance()->AutoUploadIfEnabled(11, 22);
        } else if (a[0] == "whatisnew") {
            // The next what's-new dialog is ticked "do not show again" when asked.
            WhatIsNewTicked() = a.size() > 1 && a[1] == "tick";
            CDialogLib::Instance()->ShowWhatIsNewOnce();
        } else if (a[0] == "notifications") {
            // The header's notification button, as clicked.
            auto* child =
                dynamic_cast<CFrameLibraryChildWnd*>(ConsoleMainWindow()->GetMdiArea()->subWindowList().value(0));
            if (child != nullptr && child->GetContainer()->GetNotificationButton()->isVisible())
                child->GetContainer()->GetNotificationButton()->OnClick();
        } else if (a[0] == "cardriver") {
            CDialogLib::Instance()->OpenCarDriverDialog(7, 70, false);
            CDialogLib::Instance()->NewCompetitor(0x80000000, "12");
            Journal("queue after " + std::to_string(CDialogLib::Instance()->GetCarDriverQueue().size()));
        } else if (a[0] == "backup") {
            Data().RequestBackup(a[1]);
        } else if (a[0] == "restore") {
            Data().RequestRestore(a[1], 0, 1252);
        } else if (a[0] == "restart") {
            m_services.module->SendMessage(new CMessage(2, 0x38, 0, 0));
        } else if (a[0] == "modals") {
            // Two modal dialogs, the second opened from within the first.
            QTimer::singleShot(0, [] {
                CZTLDialog first(0, ConsoleMainWindow()->GetWindow());
                QTimer::singleShot(100, [] {
                    CZTLDialog second(0, ConsoleMainWindow()->GetWindow());
                    Journal("modal second open");
                    second.DoModal();
                    Journal("modal second closed");
                });
                Journal("modal first open");
                first.DoModal();
                Journal("modal first closed");
            });
        } else if (a[0] == "state") {
            Journal(std::string("fullscreen ") + (g_pConsoleApp->IsFullScreen() ? "on" : "off"));
        } else if (a[0] == "shutdown") {
            g_pConsoleApp->GetKernelThread()->RequestShutdown(0);
        } else if (a[0] == "wait") {
            const int start = m_ticks;
            const int ticks = std::stoi(a[1]) / 50;
            m_waitFor = [this, start, ticks] { return m_ticks - start >= ticks; };
        }
    }

    SPageServices m_services;
    QPointer<CZTLListCtrl> m_list;
    std::vector<std::string> m_steps;
    size_t m_next = 0;
    std::unique_ptr<QTimer> m_timer;
    std::function<bool()> m_waitFor;
    int m_waited = 0;
    int m_ticks = 0;
};

class TestPage : public CFrameLibraryPage {
public:
    TestPage(std::string caption, int number, const SPageServices& services)
        : m_caption(std::move(caption)), m_number(number), m_services(services)
    {
        RegisterDialogTemplate(static_cast<unsigned>(GetDialogId()), [](CZTLDialog& d) {
            auto* column = new QVBoxLayout(&d);
            auto* label = new QLabel(&d);
            label->setObjectName(QStringLiteral("1000"));
            column->addWidget(label);
        });
        Journal("page " + m_caption);
    }
    ~TestPage() override { Journal("gone " + m_caption); }
    int GetDialogId() const override { return 17300 + m_number; }
    int GetButtonPictureId() const override { return 17000; }
    std::string GetCaption() const override { return m_caption; }
    bool OnInitDialog() override
    {
        CFrameLibraryPage::OnInitDialog();
        GetDlgItem<QLabel>(1000)->setText(QString::fromStdString(m_caption + " page"));
        return true;
    }
    void OnStart() override
    {
        Journal("start " + m_caption);
        static std::unique_ptr<ScriptRunner> runner;
        if (m_number == 2 && !runner && std::getenv("RAVELO_TEST_SCRIPT") != nullptr) {
            runner = std::make_unique<ScriptRunner>(m_services);
            runner->StartScript();
        }
    }
    void SelectEvent(CBaseEvent* event) override
    {
        Journal("select " + m_caption + " " + (event != nullptr ? event->GetName() : std::string("none")));
    }
    bool CanClose() override
    {
        const char* refuse = std::getenv("RAVELO_TEST_REFUSE_CLOSE");
        const bool can = refuse == nullptr || m_caption != refuse;
        Journal("canclose " + m_caption + (can ? " yes" : " no"));
        return can;
    }

    std::string m_caption;
    int m_number;
    SPageServices m_services;
};

void RegisterTestPages()
{
    const struct {
        EPageKind kind;
        const char* caption;
    } pages[] = {
        {EPageKind::kSystemSetup, "Setup"}, {EPageKind::kRegistration, "Registration"},
        {EPageKind::kTiming, "Timing"},     {EPageKind::kDistribution, "Distribution"},
        {EPageKind::kResult, "Results"},    {EPageKind::kChampionship, "Championships"},
        {EPageKind::kReplay, "Replay"},     {EPageKind::kAnnouncer, "Announcer"},
    };
    int number = 1;
    for (const auto& page : pages) {
        const std::string caption = page.caption;
        const int n = number++;
        RegisterPageFactory(page.kind, [caption, n](const SPageServices& services) {
            return std::make_unique<TestPage>(caption, n, services);
        });
    }
    RegisterDialogFactory(EDialogKind::kNotifications, [](CDialogLib&, const SDialogRequest&) {
        Journal("dialog notifications");
        return SDialogResult{};
    });
    RegisterDialogFactory(EDialogKind::kWhatIsNew, [](CDialogLib&, const SDialogRequest&) {
        Journal("dialog whatisnew");
        SDialogResult result;
        result.code = IDOK;
        result.flag = WhatIsNewTicked();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kAutoUpload, [](CDialogLib&, const SDialogRequest& request) {
        Journal("dialog autoupload run " + std::to_string(request.id) + " event " + std::to_string(request.id2));
        return SDialogResult{};
    });
    // While open, another request comes in: it is not remembered.
    RegisterDialogFactory(EDialogKind::kCarDriver, [](CDialogLib& library, const SDialogRequest& request) {
        std::string queue;
        for (const SCarDriverRequest& r : request.carDriverQueue)
            queue += " " + std::to_string(r.kind) + ":" + std::to_string(r.value1) + ":" + std::to_string(r.value2) +
                     ":" + r.text;
        Journal("dialog cardriver" + queue);
        library.OpenCarDriverDialog(8, 80, false);
        Journal("queue while open " + std::to_string(library.GetCarDriverQueue().size()));
        SDialogResult result;
        result.code = IDOK;
        return result;
    });
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over.\n");
    std::signal(SIGPIPE, SIG_IGN);
    ravelo::RegisterTestPages();
    int code = 0;
    {
        ravelo::CConsoleApp app(argc, argv, &signals);
        code = app.Run();
    }
    return code;
}
