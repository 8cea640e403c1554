// RaveloConsole as it is (every page and dialog the program registers) with one more modal loop:
// once the setup page's event wizard is open on a fresh data folder, the dialog or question named
// by RAVELO_TEST_DIALOG opens over it through the command library, inside the wizard's loop. What
// opened goes into the journal (RAVELO_TEST_JOURNAL) as "modal <depth> <title of the top one>"; the program test
// then drops the link or stops the console while both loops are on the stack.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "console/controls/ZTLDialog.h"
#include "console/shell/ConsoleApp.h"
#include "console/shell/ConsoleProgram.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/DebugPrint.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"

namespace ravelo {
namespace {

void Journal(const std::string& line)
{
    if (const char* path = std::getenv("RAVELO_TEST_JOURNAL"))
        std::ofstream(path, std::ios::app) << line << "\n";
}

// The commands by the name the test gives, each on the fresh folder's data (no event yet).
const std::map<std::string, std::function<void(CDialogLib&)>>& Commands()
{
    static const std::map<std::string, std::function<void(CDialogLib&)>> commands = {
        {"eventwizard", [](CDialogLib&) {}},
        {"question",
         [](CDialogLib&) {
             platform::ShowMessageBox(QApplication::activeModalWidget(), "Go on?", "Question",
                                      MB_YESNO | MB_ICONQUESTION);
         }},
        {"cardriver", [](CDialogLib& l) { l.NewCompetitor(CDialogLib::kNoEvent, ""); }},
        {"groupwizard", [](CDialogLib& l) { l.NewGroup(CDialogLib::kNoEvent); }},
        {"run", [](CDialogLib& l) { l.EditRunDefaults(); }},
        {"importrun", [](CDialogLib& l) { l.ImportRun(CDialogLib::kNoEvent); }},
        {"exportrun", [](CDialogLib& l) { l.ExportRun(CDialogLib::kNoEvent); }},
        {"importcompetitor", [](CDialogLib& l) { l.ImportCompetitors(CDialogLib::kNoEvent); }},
        {"importhvtb", [](CDialogLib& l) { l.ImportHVTBCompetitors(CDialogLib::kNoEvent); }},
        {"exportcompetitor", [](CDialogLib& l) { l.ExportCompetitors(CDialogLib::kNoEvent, 0); }},
        {"merge", [](CDialogLib& l) { l.NewMerge(static_cast<int>(CDialogLib::kNoEvent), 0); }},
        {"startinggridwizard",
         [](CDialogLib& l) {
             uint32_t id = CDialogLib::kNoEvent;
             l.CreateStartingGrid(id);
         }},
        {"pointschemes", [](CDialogLib& l) { l.ShowPointSchemes(); }},
        {"pointswizard", [](CDialogLib& l) { l.ShowPointsWizard(0); }},
        {"generalsettings", [](CDialogLib& l) { l.ShowGeneralSettings(); }},
        {"notifications", [](CDialogLib& l) { l.ShowNotifications(); }},
        {"translation", [](CDialogLib& l) { l.NewTranslation(); }},
        {"translations", [](CDialogLib& l) { l.ShowTranslations(); }},
        {"uploadsettings", [](CDialogLib& l) { l.OpenUploadSettings(); }},
    };
    return commands;
}

// The modal windows open now.
int ModalDepth()
{
    int depth = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            ++depth;
    return depth;
}

void Drive()
{
    const char* name = std::getenv("RAVELO_TEST_DIALOG");
    if (name == nullptr)
        return;
    const auto command = Commands().find(name);
    if (command == Commands().end()) {
        Journal(std::string("unknown ") + name);
        return;
    }
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, command] {
        static int state = 0;
        if (state == 0 && CDialogLib::Instance() != nullptr && !CZTLDialog::GetOpenModalDialogs().empty()) {
            state = 1;
            Journal("wizard open");
            // Inside the wizard's loop, as a page's timer or command would run.
            QTimer::singleShot(0, [command] {
                Journal("opening " + command->first);
                command->second(*CDialogLib::Instance());
                Journal("returned " + command->first);
            });
        } else if (state == 1 && (command->first == "eventwizard" || ModalDepth() >= 2)) {
            state = 2;
            QWidget* top = QApplication::activeModalWidget();
            Journal("modal " + std::to_string(ModalDepth()) + " " +
                    (top != nullptr ? top->windowTitle().toStdString() : std::string("none")));
            poll->stop();
        }
    });
    poll->start();
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over.\n");
    std::signal(SIGPIPE, SIG_IGN);
    ravelo::SetDebugPrintConsole(false);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ravelo::RegisterConsoleProgram();
    int code = 0;
    {
        ravelo::CConsoleApp app(argc, argv, &signals);
        ravelo::Drive();
        code = app.Run();
    }
    return code;
}
